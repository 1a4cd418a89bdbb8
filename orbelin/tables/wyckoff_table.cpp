#include "orbelin/tables/wyckoff_table.h"

#include <string>

#include "orbelin/text/string_utilities.h"
#include "orbelin/text/symbol_index.h"

namespace orbelin::tables {

void Build_Wyckoff_Table() {
  if (Wyckoff_Table.empty()) Wyckoff_Table = std::span<const Wyckoff_Type>(detail::Wyckoff_Table_View);
}

namespace {

int find_key(std::string_view key) {
  if (Wyckoff_Table.empty()) return 0;
  // The keys are unique: one look-up in an index.
  auto key_of = [](int k) { return detail::Wyckoff_Table_Data[k].HM_Symbol; };
  static text::Lazy_Symbol_Index<1024> rows;
  return rows.Find(key, Wyckoff_Table_Rows, key_of) + 1;
}

// "P 1 21/C 1" -> "P 21/C": the short form of a full unique-axis-b symbol
// (lattice letter, "1", middle part, "1"); empty for any other symbol.
std::string short_monoclinic(std::string_view s) {
  if (s.size() < 7 || s[1] != ' ' || s.substr(2, 2) != "1 " || s.substr(s.size() - 2) != " 1")
    return {};
  std::string_view middle = s.substr(4, s.size() - 6);
  if (middle.empty() || middle.find(' ') != std::string_view::npos) return {};
  std::string r(1, s[0]);
  r += ' ';
  r += middle;
  return r;
}

}  // namespace

int Wyckoff_Row_Of(std::string_view hm_symbol) {
  std::string_view key = text::Trim_Right(hm_symbol.substr(0, 12));
  if (key.empty()) return 0;
  if (int row = find_key(key)) return row;
  std::string short_key = short_monoclinic(key);
  return short_key.empty() ? 0 : find_key(short_key);
}

}  // namespace orbelin::tables
