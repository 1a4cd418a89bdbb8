// The text reader of Halvorn's magnetic space-group database on arbitrary
// text: it must report a bad value, a count beyond its capacity or the end
// of the text, never read past its tables.
// Links: tools_halvorn
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/halvorn/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::halvorn::Magnetic_Group_Database db;
  std::string message;
  tools::halvorn::Read_Database_Text(std::string_view(reinterpret_cast<const char*>(data), size), db,
                                     message);
  return 0;
}
