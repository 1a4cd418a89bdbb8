// Trovik's satellite-file reader and the echo of what it read, on arbitrary
// text.
// Links: tools_trovik
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/trovik/satellites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  tools::trovik::Search_Setup setup;
  tools::trovik::Satellite_List list;
  std::string message;
  if (tools::trovik::Read_Satellite_Lines(lines, setup, list, message)) {
    std::ostringstream out, console;
    tools::trovik::Write_Echo(setup, list, out, console);
  }
  return 0;
}
