// Bravik's instruction lines (distance limits, tolerance, map, parameter
// lines and flags) on arbitrary text, one line at a time; then, when the
// text is a small structure (at most 12 atom lines, a map of at most 16
// divisions along each axis), the whole run on it in a scratch folder: the
// distances, the distributions, the distortions and the sums must end in
// time within the limits the run sets on its distance limits.
// Links: tools_bravik
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/bravik/instructions.h"
#include "tools/bravik/run.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const std::string& Scratch() {
  static const std::string folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "bravik_fuzz_XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  tools::bravik::Bravik_Settings settings;
  int atom_lines = 0;
  for (std::string line; std::getline(in, line);) {
    tools::bravik::Apply_Instruction_Line(line, settings);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && Lower(line.substr(first, 4)) == "atom") ++atom_lines;
  }
  for (const std::string& p : settings.bvpar)
    if (p.size() > 80) __builtin_trap();

  if (atom_lines > 12) return 0;
  for (int n : settings.map_divisions)
    if (settings.map && (n < 1 || n > 16)) return 0;
  const std::string code = Scratch() + "input";
  std::ofstream(code + ".qrl", std::ios::binary) << text;
  std::ostringstream screen;
  tools::bravik::Run_Bravik(code, code, screen);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Scratch(), ec))
    std::filesystem::remove(e.path(), ec);
  return 0;
}
