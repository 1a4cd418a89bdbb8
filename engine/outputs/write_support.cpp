#include "engine/outputs/write_support.h"

#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {

std::string Int_Fields(const std::vector<int>& values, int width) {
  std::string s;
  for (int v : values) s += orbelin::text::Write_I(v, width);
  return s;
}

void Write_Rows(std::ostream& out, int n, int per_line, const std::function<std::string(int)>& item) {
  if (n <= 0) {
    out << '\n';
    return;
  }
  for (int i = 1; i <= n; ++i) {
    out << item(i);
    if (i % per_line == 0 || i == n) out << '\n';
  }
}

}  // namespace engine::outputs
