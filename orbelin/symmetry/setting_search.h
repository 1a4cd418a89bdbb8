#pragma once
// Finding the row of the settings table that a space group is: by its
// Hermann-Mauguin symbol (normalised), by its Hall symbol, by its number, or
// by its operators, whatever the spelling of its symbols.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/tables/settings_table.h"

namespace orbelin::symmetry {

// A Hermann-Mauguin symbol in the form of the table: capitals, single
// blanks between its parts, no blank before or after a ":" and the setting
// suffix in capitals ("p n n n :1" gives "P N N N:1", "R 3 : h" gives
// "R 3:H").  Nothing is cut.
std::string Normalized_HM_Symbol(std::string_view symbol);

// The outcome of a look-up by Hermann-Mauguin symbol.
struct HM_Search {
  const tables::Settings_Type* row = nullptr;
  // The symbol names a tabulated group with a setting suffix (":1", ":2",
  // ":H", ":R" or another) that the table does not have for it.
  bool unknown_setting = false;
  // The symbol carries a setting suffix.
  bool suffix = false;
};

// The short symbol of a full Hermann-Mauguin symbol, normalised: each
// direction written as an axis over a plane keeps its plane alone ("P 4/m
// 2/m 2/m" gives "P 4/M M M", "P 21/b 21/n 21/m" "P B N M", "F 4/m -3 2/m"
// "F M -3 M", "P 63/m 2/m 2/c" "P 63/M M C"), except the principal axis of a
// tetragonal or hexagonal symbol; a setting suffix is kept.  Empty when the
// symbol has no such direction to shorten, and for the full monoclinic
// symbols, which the table holds ("P 1 21/c 1").
std::string Short_HM_Symbol(std::string_view symbol);
// Why a full Hermann-Mauguin symbol does not fit the group of its short
// symbol: the first axis it adds (over a plane the short symbol keeps) that
// is no axis of the group in that direction ("its axis along [100] is 21,
// not 2"; "it has no axis 3 along [100]").  Empty when every axis it
// adds is one of the group's; a direction of a centred lattice may have
// several (C m c m has both 2 and 21 along [100]), and any of them fits.
std::string Full_HM_Symbol_Misfit(std::string_view symbol, const Spg_Record& group);

// The first row whose symbol is the normalised symbol.  The table writes
// hexagonal axes and origin choice 2 without a suffix, so ":H" finds the bare
// row of a group that also has a ":R" row and ":2" the bare row of a group
// that also has a ":1" row.
HM_Search Settings_Row_By_HM(std::string_view symbol);
// The first row whose Hall symbol, in capitals, is the symbol's first 16
// characters in capitals (blanks at both ends ignored).
const tables::Settings_Type* Settings_Row_By_Hall(std::string_view symbol);
// The first row of the number.
const tables::Settings_Type* Settings_Row_By_Number(int number);
// 1-based position of the row in the table.
int Settings_Row_Index(const tables::Settings_Type* row);

// The whole operator list of a group (centring copies and products with the
// inversion included) as a comparable set: each operator packed into 64 bits,
// translations modulo 1, sorted.  Empty when an operator is no operator of a
// tabulated setting's form (a rotation entry outside -1..1, a translation
// that is no whole number of 24ths) or when the list repeats an operator.
using Operator_Set = std::vector<std::int64_t>;
Operator_Set Operator_Set_Of(std::span<const Sym_Operator> ops);
Operator_Set Operator_Set_Of(std::span<const Seitz_Operator> ops);
Operator_Set Operator_Set_Of(const Hall_Group& group);

// The first row whose group has exactly these operators.  The groups of the
// rows are built once, on the first call.
const tables::Settings_Type* Settings_Row_Of_Operators(const Operator_Set& set);
inline const tables::Settings_Type* Settings_Row_Of_Operators(std::span<const Sym_Operator> ops) {
  return Settings_Row_Of_Operators(Operator_Set_Of(ops));
}

}  // namespace orbelin::symmetry
