#pragma once
// The standard generators of the 230 space groups: one row per group in the
// standard setting (unique axis b, cell choice 1; origin choice 2;
// rhombohedral groups on hexagonal axes), the centring translations first and
// the inversion last for the centrosymmetric groups.  Also the release
// operations of the setting-transformation and Wyckoff tables.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "orbelin/math/error_state.h"

namespace orbelin::tables {

inline constexpr int Standard_Generators_Rows = 230;

// The state of the standard-generator table (and the error state of the
// space-group tables) module: one instance for the program, reached through
// the names below; orbelin::Owned_State (math/module_state.h) gives a run or a
// test its own.
struct Standard_Generators_Module_State {
  // Error state of the settings tables.  Only Standard_Group_Generators sets it;
  // it clears the flag (not the message) on entry.
  Error_State Spg_Tables_Error;
  // Row n (1..230) is Standard_Generators_Table[n - 1]: the short symbol padded
  // to 10 columns, ":", a blank and the generators separated by "; " (the rows
  // of 227 and 228 partly by ";" alone), without trailing blanks.
  std::array<std::string_view, Standard_Generators_Rows> Standard_Generators_Table{};
  bool Standard_Generators_Built = false;
};
inline Standard_Generators_Module_State Standard_Generators_Module;
inline Error_State& Spg_Tables_Error = Standard_Generators_Module.Spg_Tables_Error;
inline std::array<std::string_view, Standard_Generators_Rows>& Standard_Generators_Table =
    Standard_Generators_Module.Standard_Generators_Table;
inline bool& Standard_Generators_Built = Standard_Generators_Module.Standard_Generators_Built;

// Fills the 230 rows and sets Standard_Generators_Built.
void Build_Standard_Generators_Table();

// Finds a group by number or by short Hermann-Mauguin symbol and gives its
// generators: on success `generators` receives columns 12-120 of the row (the
// blank of column 12, then the generators), cut to `length` characters and
// without trailing blanks.
//
// A text that begins (after blanks) with a whole number, ended by a blank, a
// comma, a slash or the end, selects the group by number; a number outside
// 1..230 gives the generators of group 1 (" x,y,z") and fails.  Any other text
// is a symbol: each row's symbol, in capitals and cut or padded with blanks to
// the length of `group`, is compared with `group` in capitals, so letter case
// and trailing blanks do not matter but leading blanks and the blanks between
// the parts do.  A text shorter than a symbol finds the first row whose symbol
// begins with it ("P 2" finds group 3): pass the symbol padded to 20
// characters to match whole symbols only.  An unknown symbol or a blank text
// fails and leaves `generators` unchanged.  A failure sets Spg_Tables_Error
// to " Error in the symbol or number of the space group".
void Standard_Group_Generators(std::string_view group, std::string& generators,
                               std::size_t length = std::string::npos);

// Free the setting-transformation table and the Wyckoff table when they are
// allocated; do nothing otherwise.  The next build allocates them again.
void Release_Setting_Transf_Table();
void Release_Wyckoff_Table();

namespace detail {
extern const std::string_view Standard_Generators_Data[Standard_Generators_Rows];
}  // namespace detail

}  // namespace orbelin::tables
