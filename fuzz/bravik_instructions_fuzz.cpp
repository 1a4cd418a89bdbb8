// Bravik's instruction lines (distance limits, tolerance, map, parameter
// lines and flags) on arbitrary text, one line at a time.
// Links: tools_bravik
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/bravik/instructions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  tools::bravik::Bravik_Settings settings;
  for (std::string line; std::getline(in, line);) tools::bravik::Apply_Instruction_Line(line, settings);
  for (const std::string& p : settings.bvpar)
    if (p.size() > 80) __builtin_trap();
  return 0;
}
