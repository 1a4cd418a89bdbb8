#pragma once
// The setting-transformation table: for each of the 230 space groups its
// Schoenflies label and the coordinate transformations from the standard
// setting to the settings of the conventions "ML", "KO", "BC" and "ZA".
// Each transformation is an operator text x' = M x + t that gives the
// coordinates in the convention's setting from those of the standard setting.
#include <string_view>
#include <vector>

namespace orbelin::tables {

// Fields without trailing blanks.  ML_Transf starts in its first position;
// the other three keep the blank that stands in the first position when the
// text has no leading minus (" x,y,z", "-2x+y,-x-y,z"), and for the KO texts
// of groups 38-41 and 57 a blank before the minus (" -z,y,x").
struct Setting_Transf_Type {
  std::string_view Label;      // 6: Schoenflies label, "C22_2v", "O10_h"
  std::string_view ML_Transf;  // 17
  std::string_view KO_Transf;  // 18
  std::string_view BC_Transf;  // 32
  std::string_view ZA_Transf;  // 18
};

inline constexpr int Setting_Transf_Rows = 230;

// The state of the setting-transformation table module: one instance for the
// program, reached through the names below; orbelin::Owned_State
// (math/module_state.h) gives a run or a test its own.
struct Setting_Transf_Table_Module_State {
  // Row n (1..230) is Setting_Transf_Table[n - 1]; empty while not allocated.
  // Release_Setting_Transf_Table (standard_generators.h) frees it.
  std::vector<Setting_Transf_Type> Setting_Transf_Table;
};
inline Setting_Transf_Table_Module_State Setting_Transf_Table_Module;
inline std::vector<Setting_Transf_Type>& Setting_Transf_Table =
    Setting_Transf_Table_Module.Setting_Transf_Table;

// Allocates the table when it is not allocated, then writes all 230 rows.
void Build_Setting_Transf_Table();

namespace detail {
extern const Setting_Transf_Type Setting_Transf_Data[Setting_Transf_Rows];
}  // namespace detail

}  // namespace orbelin::tables
