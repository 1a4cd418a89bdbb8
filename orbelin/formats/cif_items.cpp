/*
 * Reads single data items out of CIF text held in memory. Each reader scans the given range afresh
 * with Scan_Cif, looks its item up by name, turns the value into one line of text or one number
 * with its uncertainty, and moves `start` to the place where it was found. No state is kept
 * between calls except through `start`, so a caller that passes the same variable on to another
 * reader skips whatever stands before that line. Results are set to their defaults or cleared when
 * nothing usable is found.
 */
#include "orbelin/formats/cif_items.h"

#include <cctype>
#include <cmath>

#include "orbelin/formats/cif_scan.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// The first item of the names, in order of preference.
const Cif_Item* Item_Of(const Cif_Scan& scan, std::initializer_list<std::string_view> names) {
  // Presence decides here, not content: an older name that is present with a blank value is still
  // returned, and the later names are not tried.
  for (std::string_view name : names)
    if (const Cif_Item* item = scan.Item(name)) return item;
  return nullptr;
}

// A text field as one line: its lines joined by blanks.
std::string One_Line(std::string_view text) {
  std::string out;
  // Each line break or tab becomes exactly one blank; runs are not collapsed, so a line that
  // begins with a blank leaves two in the result.
  for (char c : text) out += (c == '\n' || c == '\t') ? ' ' : c;
  return text::Adjust_Left(out);
}

// The text of an item's value: the content of a quoted value or of a text
// field, the rest of the line for an unquoted one; blank for ? and . .
std::string Item_Text(const Cif_Item* item) {
  // A null item gives blank text, so a non-blank result also proves that the pointer is valid; the
  // readers rely on this when they use item->line afterwards.
  if (!item || !item->has_value || Cif_Null(item->value)) return "";
  if (item->value.text_field) return One_Line(item->value.text);
  if (item->value.quoted) return text::Adjust_Left(item->value.text);
  // The raw rest of the line keeps an unquoted value with blanks in it whole, where item->value
  // would not be enough.
  return item->raw;
}

// The number of an item with exactly one value.
bool One_Number(const Cif_Item* item, float& value, float& sigma) {
  if (!item || !item->has_value || item->count != 1 || item->value.text_field) return false;
  std::array<float, 2> v{}, s{};
  int n = 0;
  const bool ok = text::detail::Values_Sigma_From_Line(item->value.text, v, s, n).ok() && n == 1;
  // value and sigma are written only on success, so a failed read leaves the caller's variables as
  // they were.
  if (!ok) return false;
  value = v[0];
  sigma = s[0];
  return true;
}

}  // namespace

void Read_Cif_Cell(std::span<const std::string> lines, int& start, int end,
                   std::array<float, 6>& cell, std::array<float, 6>* sigma) {
  cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> s{};
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  static constexpr std::array<std::string_view, 6> names = {
      "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
      "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (std::size_t k = 0; k < 6; ++k) {
    const Cif_Item* item = scan.Item(names[k]);
    float v = 0.0f, u = 0.0f;
    // The six items stand alone: an unreadable length keeps its 1 and sigma 0 while the others are
    // still taken.
    if (!One_Number(item, v, u)) continue;
    cell[k] = v;
    s[k] = u;
    // Only a readable gamma moves `start`; with the other five read and gamma absent, it stays
    // where it was.
    if (k == 5) start = item->line;
  }
  if (sigma) *sigma = s;
}

void Read_Cif_ChemName(std::span<const std::string> lines, int& start, int end, std::string& name) {
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  for (std::string_view tag : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const Cif_Item* item = scan.Item(tag);
    // The name is overwritten on each pass, so when neither tag has text it ends up blank.
    name = Item_Text(item);
    if (!name.empty()) {
      start = item->line;
      return;
    }
  }
}

void Read_Cif_Formula(std::span<const std::string> lines, int& start, int end, int& count,
                      std::vector<std::string>& symbols, std::vector<float>* numbers) {
  count = 0;
  symbols.clear();
  if (numbers) numbers->clear();
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item = scan.Item("_chemical_formula_sum");
  std::string formula = Item_Text(item);
  if (formula.empty()) return;
  start = item->line;
  for (;;) {
    // The loop ends because each call cuts a word off `formula` until none is left.
    const std::string word = text::Cut_First_Word(formula);
    if (word.empty()) break;
    std::size_t k = 0;
    while (k < word.size() && std::isalpha(static_cast<unsigned char>(word[k]))) ++k;
    if (k == 0) continue;  // a charge or a stray number
    float number = 1.0f;
    if (k < word.size()) {
      std::array<float, 2> v{};
      std::array<int, 2> iv{};
      int n = 0;
      // A tail that does not read as exactly one number gives 0, while a missing tail keeps 1:
      // "Fe2" gives 2, "O" gives 1.
      number = (text::detail::GETNUM(word.substr(k), v, iv, n).ok() && n == 1) ? v[0] : 0.0f;
    }
    symbols.push_back(word.substr(0, k));
    // Pushed together with the symbol, so both vectors keep the same length and order.
    if (numbers) numbers->push_back(number);
  }
  count = static_cast<int>(symbols.size());
}

void Read_Cif_Hall(std::span<const std::string> lines, int& start, int end, std::string& hall) {
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item =
      Item_Of(scan, {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"});
  hall = Item_Text(item);
  if (!hall.empty()) start = item->line;
}

std::string Cif_HM_Suffix(std::string_view symbol) {
  // Trailing blanks must go first, because the tests below look at the last two characters.
  std::string s(text::Trim_Right(symbol));
  const std::size_t L = s.size();
  // Shorter symbols have no second-last character, and L - 2 would wrap around.
  if (L < 2) return s;
  const char c1 = static_cast<char>(std::toupper(static_cast<unsigned char>(s[L - 1])));
  const char c2 = static_cast<char>(std::toupper(static_cast<unsigned char>(s[L - 2])));
  if (c1 == '1') {
    // "F d -3 m S1" becomes "F d -3 m :1"; the blank before the colon stays.
    if (c2 == 'S' || c2 == 'Z') return s.substr(0, L - 2) + ":1";
    return s;
  }
  if (c1 == 'S' || c1 == 'Z') {
    if (c2 == 'H') return std::string(text::Trim_Right(s.substr(0, L - 2)));
    if (c2 == 'R') return s.substr(0, L - 2) + ":R";
    return std::string(text::Trim_Right(s.substr(0, L - 1)));
  }
  if (c1 == 'R') {
    if (c2 == 'H') return std::string(text::Trim_Right(s.substr(0, L - 2)));
    // Without this test "R -3 m :R" would gain a second colon and end in "::R".
    if (c2 == ':') return s;
    return s.substr(0, L - 1) + ":R";
  }
  return s;
}

void Read_Cif_HM(std::span<const std::string> lines, int& start, int end, std::string& symbol) {
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item =
      Item_Of(scan, {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"});
  symbol = Item_Text(item);
  if (symbol.empty()) return;
  start = item->line;
  symbol = Cif_HM_Suffix(symbol);
}

void Read_Cif_Wavelength(std::span<const std::string> lines, int& start, int end,
                         float& wavelength) {
  wavelength = 0.71073f;
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item = scan.Item("_diffrn_radiation_wavelength");
  float v = 0.0f, s = 0.0f;
  // On failure both the default wavelength and `start` stand.
  if (!One_Number(item, v, s)) return;
  wavelength = v;
  start = item->line;
}

void Read_Cif_SymOps(std::span<const std::string> lines, int& start, int end,
                     std::vector<std::string>& ops) {
  ops.clear();
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  for (std::string_view tag : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
    if (const Cif_Loop* loop = scan.Loop(tag)) {
      const int column = loop->Column(tag);
      for (const auto& row : loop->rows) {
        const Cif_Value& v = row[static_cast<std::size_t>(column)];
        // Null entries are dropped, so there can be fewer operators than loop rows.
        if (Cif_Null(v)) continue;
        ops.push_back(v.text_field ? One_Line(v.text) : text::Adjust_Left(v.text));
      }
      // A loop that yields no operator falls through to the single item of the same tag, then to
      // the next tag.
      if (!ops.empty()) {
        // For a loop, `start` becomes the loop's first_line, not the line of an operator.
        start = loop->first_line;
        return;
      }
    }
    if (const Cif_Item* item = scan.Item(tag)) {
      // A quoted operator is taken directly, without the null test of Item_Text; an unquoted one
      // such as x, y, z goes through it to keep its blanks.
      const std::string op = item->has_value && item->value.quoted
                                 ? text::Adjust_Left(item->value.text)
                                 : Item_Text(item);
      if (!op.empty()) {
        ops.push_back(op);
        start = item->line;
        return;
      }
    }
  }
}

void Read_Cif_Title(std::span<const std::string> lines, int& start, int end, std::string& title) {
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item = scan.Item("_publ_section_title");
  title = Item_Text(item);
  // Catches a title whose text is just a question mark but was not treated as null.
  if (title == "?") title.clear();
  if (!title.empty()) start = item->line;
}

void Read_Cif_Z(std::span<const std::string> lines, int& start, int end, int& z) {
  z = 0;
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Item* item = scan.Item("_cell_formula_units_Z");
  float v = 0.0f, s = 0.0f;
  if (!One_Number(item, v, s)) return;
  // Rounds to the nearest integer, halves away from zero, rather than cutting the fraction: 3.9
  // gives 4.
  z = static_cast<int>(std::lround(v));
  start = item->line;
}

}  // namespace orbelin::formats
