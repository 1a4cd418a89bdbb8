// The number readers of the text module: GETNUM, Values_Sigma_From_Line and
// the expression parsers, with small caller arrays.
// Links: orbelin_text
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

using namespace orbelin::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  std::array<float, 4> reals{}, sigmas{};
  std::array<int, 4> integers{};
  int n = -1;
  GETNUM(line, reals, integers, n);
  if (n < 0 || n > 4) std::abort();
  Values_Sigma_From_Line(line, reals, sigmas, n);
  if (n < 0 || n > 4) std::abort();
  orbelin::Mat3F m{};
  orbelin::Vec3F origin{};
  Parse_Setting_Text(line, m, origin);
  Parse_Three_Components(line, m, {'x', 'y', 'z'});
  std::array<std::string, 4> words;
  Split_Words(line, words, n);
  if (n < 0 || n > 4) std::abort();
  return 0;
}
