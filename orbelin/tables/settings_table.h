#pragma once
// The space-group settings table: 612 settings of the 230 space-group types,
// each with its number, Hermann-Mauguin and Hall symbols, the indices of its
// Laue class and point group in the name lists of the symmetry module, a box
// that encloses an asymmetric unit (in 1/24 of the cell edges) and a setting
// code.  Row positions are part of the interface: rows are sorted by number,
// the first row of a number is the one a search by number returns, and each
// crystal system occupies one fixed block of rows.
//
// The table is read directly.  Searches scan rows 1..612 in order and take
// the first match; texts are stored without trailing blanks, so a search by
// symbol compares after padding both sides with blanks (or, equivalently,
// compares the trimmed texts).
#include <array>
#include <span>
#include <string_view>

namespace orbelin::tables {

struct Settings_Type {
  int Number = 0;                // space-group number, 1..230
  std::string_view HM_Symbol;    // at most 12 characters, capitals, ":1" / ":R" suffixes
  std::string_view Hall_Symbol;  // at most 16 characters, in Hall's own case
  int Laue_Index = 0;            // 1..16, position in Laue_Class_Names
  int PG_Index = 0;              // 1..41, position in Point_Group_Names
  // Lower x, y, z, then upper x, y, z, in twenty-fourths of the cell edges.
  std::array<int, 6> Asym_Limits{};
  std::string_view Setting_Code;  // at most 5 characters; empty where no code applies
};

inline constexpr int Settings_Table_Rows = 612;

// The state of the settings table module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Settings_Table_Module_State {
  // Row k (1..612) is Settings_Table[k - 1]; empty while not built.  The rows
  // are constant data of the library: the table is a view of them, which no
  // reader can change, so a build only makes them available.
  std::span<const Settings_Type> Settings_Table;
};
inline Settings_Table_Module_State Settings_Table_Module;
inline std::span<const Settings_Type>& Settings_Table = Settings_Table_Module.Settings_Table;

// Makes the 612 rows available (a no-op when they are).
void Build_Settings_Table();
// Empties the view; a later build makes the rows available again.  Does
// nothing when the table is not built.
void Release_Settings_Table();

// The first and last row (1-based) of each crystal system's block.
struct Settings_Block {
  int First;
  int Last;
};
inline constexpr Settings_Block Triclinic_Rows{1, 14};
inline constexpr Settings_Block Monoclinic_Rows{15, 162};
inline constexpr Settings_Block Orthorhombic_Rows{163, 409};
inline constexpr Settings_Block Tetragonal_Rows{410, 494};
inline constexpr Settings_Block Trigonal_Rows{495, 526};
inline constexpr Settings_Block Hexagonal_Rows{527, 553};
inline constexpr Settings_Block Cubic_Rows{554, 612};

// The rows whose setting is built from the row's Hall symbol when the group
// is found by its Hermann-Mauguin symbol.
inline constexpr std::array<int, 7> Hall_Path_Rows{211, 213, 215, 375, 429, 457, 463};

namespace detail {
extern const Settings_Type Settings_Table_Data[Settings_Table_Rows];
}  // namespace detail

}  // namespace orbelin::tables
