#pragma once
// The Wyckoff table: for 273 space-group settings, keyed by Hermann-Mauguin
// symbol, the special Wyckoff positions in letter order (the general position
// is never listed), one representative coordinate triplet each, written as an
// operator text ("0,y,1/2", "x,2x,1/4").  Monoclinic keys are the short
// unique-axis-b symbols ("P 21/C", "A 2/M").
#include <array>
#include <span>
#include <string_view>

namespace orbelin::tables {

struct Wyckoff_Type {
  static constexpr int max_special = 26;
  std::string_view HM_Symbol;  // key, at most 12 characters, capitals
  int Num_Special = 0;         // 0..26
  // Text i is the triplet of the position with letter 'a' + i; texts at and
  // beyond Num_Special are empty.
  std::span<const std::string_view> Special_Pos;  // always 26 texts
};

inline constexpr int Wyckoff_Table_Rows = 273;

// The state of the Wyckoff table module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Wyckoff_Table_Module_State {
  // Row k (1..273) is Wyckoff_Table[k - 1]; empty while not built.  The rows
  // are constant data of the library: the table is a view of them that no
  // reader can change, so a build only makes them available.
  // Release_Wyckoff_Table (standard_generators.h) empties it.
  std::span<const Wyckoff_Type> Wyckoff_Table;
};
inline Wyckoff_Table_Module_State Wyckoff_Table_Module;
inline std::span<const Wyckoff_Type>& Wyckoff_Table = Wyckoff_Table_Module.Wyckoff_Table;

// Makes the 273 rows available (a no-op when they are).
void Build_Wyckoff_Table();

// Row (1..273) of the setting whose Hermann-Mauguin symbol is `hm_symbol`,
// 0 when none.  The first 12 characters of the symbol (trailing blanks
// ignored) are compared with the keys, case included.  A monoclinic setting
// written with its full unique-axis-b symbol ("P 1 21/C 1", as the settings
// table gives it for a group found by number or Hall symbol) finds the row of
// its short symbol ("P 21/C").  Does not build the table; 0 when the table is
// not allocated.
int Wyckoff_Row_Of(std::string_view hm_symbol);

namespace detail {
struct Wyckoff_Data_Row {
  std::string_view HM_Symbol;
  int Num_Special;
  std::string_view Special_Pos[Wyckoff_Type::max_special];
};
extern const Wyckoff_Data_Row Wyckoff_Table_Data[Wyckoff_Table_Rows];
// The rows of Wyckoff_Table_Data as Wyckoff_Type, constant data.
extern const std::array<Wyckoff_Type, Wyckoff_Table_Rows> Wyckoff_Table_View;
}  // namespace detail

}  // namespace orbelin::tables
