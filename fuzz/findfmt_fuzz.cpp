// FindFMT and its callers' read: the first line of the input is the field
// descriptor, the rest the data file.  The first data line is also analysed
// as a line held in memory.  Whatever the input, FindFMT must keep its report
// within bounds, and a format it declares ready must be one the edit-
// descriptor reader accepts with one field per descriptor character, and
// its read may fail only on a number out of range.
// Links: orbelin_text
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"

using namespace orbelin::text;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

void read_with(const std::string& line, const std::string& descriptor, const std::string& format) {
  const auto& st = FreeFormat_Error;
  check(st.report_count >= 0 && st.report_count <= Free_Format_State::max_report_lines,
        "report count");
  for (const auto& r : st.report) check(r.size() <= Free_Format_State::report_length, "report width");
  if (st.error_code != 0) return;
  std::vector<int> ints(descriptor.size());
  std::vector<float> reals(descriptor.size());
  std::vector<std::string> words(descriptor.size());
  std::vector<Edit_Target> targets;
  for (std::size_t k = 0; k < descriptor.size(); ++k) {
    char c = descriptor[k];
    if (c == 'i' || c == 'I')
      targets.push_back(&ints[k]);
    else if (c == 'f' || c == 'F')
      targets.push_back(&reals[k]);
    else
      targets.push_back(&words[k]);
  }
  Edit_Format parsed;
  check(Parse_Edit_Format(format, parsed), "FindFMT wrote a format the reader refuses");
  Init_Err_Edit();
  if (Read_Formatted(line, format, targets)) return;
  check(Edit_Error.message.rfind("Error reading field", 0) == 0,
        "the format does not fit the descriptor");
  // FindFMT checks every character of a number, so the read can only fail on
  // a value out of range for its target: the field must be a well-formed
  // number.
  const std::string& m = Edit_Error.message;
  std::size_t open = m.find('\'');
  std::size_t close = m.rfind('\'');
  if (open == std::string::npos || close <= open + 1) return;
  std::string field;
  for (char c : m.substr(open + 1, close - open - 1))
    if (c != ' ') field += c;
  if (close - open - 1 >= 60) return;  // the message shows only 60 columns
  static const std::regex number("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eEdD][+-]?[0-9]+)?");
  check(std::regex_match(field, number), "FindFMT passed a field its read refuses");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t nl = input.find('\n');
  if (nl == std::string::npos || nl > 40) return 0;
  std::string descriptor = input.substr(0, nl);
  while (!descriptor.empty() && descriptor.back() == ' ') descriptor.pop_back();
  std::string rest = input.substr(nl + 1);

  // From a stream, line after line, until the end of the input.
  std::istringstream in(rest);
  Init_Free_Format_Reader();
  std::string line, format;
  for (int i = 0; i < 64; ++i) {
    FindFMT(&in, line, descriptor, format, nullptr, 120, 11);
    read_with(line, descriptor, format);
    if (FreeFormat_Error.error_code == -1) break;
  }

  // The first line as a line in memory.
  std::string memory = rest.substr(0, rest.find('\n'));
  Init_Free_Format_Reader();
  FindFMT(nullptr, memory, descriptor, format);
  read_with(memory, descriptor, format);
  return 0;
}
