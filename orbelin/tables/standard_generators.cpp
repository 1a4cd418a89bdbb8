#include "orbelin/tables/standard_generators.h"

#include <algorithm>
#include <optional>

#include "orbelin/tables/setting_transf_table.h"
#include "orbelin/tables/wyckoff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::tables {

void Build_Standard_Generators_Table() {
  std::copy(std::begin(detail::Standard_Generators_Data),
            std::end(detail::Standard_Generators_Data), Standard_Generators_Table.begin());
  Standard_Generators_Built = true;
}

namespace {

constexpr std::size_t symbol_columns = 10;
constexpr std::size_t generators_column = 11;  // 0-based: the blank of column 12

// Letters a-z only, as the symbol comparison turns them into capitals.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A free-format read of one integer: leading blanks skipped, the item ended
// by a blank, a comma, a slash or the end of the text.  No value when the
// text does not begin with a whole number.
std::optional<long> leading_integer(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  std::size_t end = s.find_first_of(" ,/", i);
  std::string_view item = s.substr(i, end == std::string_view::npos ? s.npos : end - i);
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  if (item.empty() || item.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

void give(int number, std::string& generators, std::size_t length) {
  std::string_view row = Standard_Generators_Table[number - 1];
  std::string text(row.size() > generators_column ? row.substr(generators_column) : "");
  if (text.size() > length) text.resize(length);
  generators = text::Trim_Right(text);
}

// The row's symbol in capitals, cut or padded with blanks to the length of
// the group text, equals the group text in capitals.
bool symbol_matches(std::string_view row, std::string_view group) {
  std::string_view symbol = row.substr(0, symbol_columns);
  for (std::size_t i = 0; i < group.size(); ++i) {
    char r = i < symbol.size() ? upper(symbol[i]) : ' ';
    if (r != upper(group[i])) return false;
  }
  return true;
}

void fail() { Spg_Tables_Error.set(" Error in the symbol or number of the space group"); }

}  // namespace

void Standard_Group_Generators(std::string_view group, std::string& generators,
                               std::size_t length) {
  Spg_Tables_Error.flag = false;
  if (!Standard_Generators_Built) Build_Standard_Generators_Table();

  if (std::optional<long> n = leading_integer(group)) {
    if (*n >= 1 && *n <= Standard_Generators_Rows) {
      give(static_cast<int>(*n), generators, length);
    } else {
      give(1, generators, length);
      fail();
    }
    return;
  }

  // A blank text is no symbol (and would otherwise equal a row cut to it).
  if (group.find_first_not_of(' ') == std::string_view::npos) {
    fail();
    return;
  }
  for (int n = 1; n <= Standard_Generators_Rows; ++n) {
    if (symbol_matches(Standard_Generators_Table[n - 1], group)) {
      give(n, generators, length);
      return;
    }
  }
  fail();
}

void Release_Setting_Transf_Table() {
  Setting_Transf_Table.clear();
  Setting_Transf_Table.shrink_to_fit();
}

void Release_Wyckoff_Table() { Wyckoff_Table = {}; }

}  // namespace orbelin::tables
