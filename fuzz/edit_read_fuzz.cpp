// The edit-descriptor module: the first line of the input is a format, the
// second a record.  The record is read with targets that suit the format's
// data descriptors, and values are written back through the same format.
// Links: orbelin_text
#include <cstdint>
#include <string>
#include <vector>

#include "orbelin/text/edit_descriptors.h"

using namespace orbelin::text;

namespace {

void data_codes(const std::vector<Edit_Item>& items, std::vector<char>& codes) {
  for (const auto& it : items) {
    for (int r = 0; r < it.repeat && codes.size() < 16; ++r) {
      if (it.code == '(')
        data_codes(it.group, codes);
      else if (it.code == 'I' || it.code == 'F' || it.code == 'E' || it.code == 'G' ||
               it.code == 'A')
        codes.push_back(it.code);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t nl = input.find('\n');
  if (nl == std::string::npos) return 0;
  std::string format = input.substr(0, nl);
  std::string record = input.substr(nl + 1);
  record = record.substr(0, record.find('\n'));

  Edit_Format parsed;
  if (!Parse_Edit_Format(format, parsed)) return 0;
  std::vector<char> codes;
  data_codes(parsed.items, codes);

  std::vector<long long> ints(codes.size());
  std::vector<double> reals(codes.size());
  std::vector<std::string> texts(codes.size());
  std::vector<Edit_Target> targets;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] == 'I')
      targets.push_back(&ints[k]);
    else if (codes[k] == 'A')
      targets.push_back(&texts[k]);
    else
      targets.push_back(&reals[k]);
  }
  Read_Formatted(record, format, targets);

  std::vector<Edit_Value> values;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] == 'I')
      values.emplace_back(ints[k]);
    else if (codes[k] == 'A')
      values.emplace_back(std::string_view(texts[k]));
    else
      values.emplace_back(reals[k]);
  }
  Write_Formatted(format, values);
  return 0;
}
