#pragma once
// Magnetic form-factor coefficients of the radial integrals <j0>, <j2>, <j4>
// and <j6> of the magnetic ions, one array per integral.  A row gives
// T(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D; <j0> = T and
// <jl> = s^2 T for l = 2, 4, 6.
//
// An ion is found by its key in J0_Form_Table only; its <j2> and <j4> rows
// are the same row number (rows 1..95), its <j6> row is the row number - 57
// (rows 58..95).
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::tables {

struct Magnetic_FF_Row {
  std::string Key;  // 4 characters, upper case, blank-padded ("MFE3", "MV3 ")
  float A = 0, a = 0, B = 0, b = 0, C = 0, c = 0, D = 0;
};

// The state of the magnetic form-factor tables module: one instance for the
// program, reached through the names below; orbelin::Owned_State
// (math/module_state.h) gives a run or a test its own.
struct Magnetic_FF_Table_Module_State {
  // Rows 1..n at positions 0..n-1; each empty when not allocated.
  std::vector<Magnetic_FF_Row> J0_Form_Table;  // 117 rows
  std::vector<Magnetic_FF_Row> J2_Form_Table;  // 96 rows
  std::vector<Magnetic_FF_Row> J4_Form_Table;  // 96 rows
  std::vector<Magnetic_FF_Row> J6_Form_Table;  // 38 rows
};
inline Magnetic_FF_Table_Module_State Magnetic_FF_Table_Module;
inline std::vector<Magnetic_FF_Row>& J0_Form_Table = Magnetic_FF_Table_Module.J0_Form_Table;
inline std::vector<Magnetic_FF_Row>& J2_Form_Table = Magnetic_FF_Table_Module.J2_Form_Table;
inline std::vector<Magnetic_FF_Row>& J4_Form_Table = Magnetic_FF_Table_Module.J4_Form_Table;
inline std::vector<Magnetic_FF_Row>& J6_Form_Table = Magnetic_FF_Table_Module.J6_Form_Table;

inline constexpr int J0_Rows = 117, J2_Rows = 96, J4_Rows = 96, J6_Rows = 38;

void Build_Magnetic_FF_Table();
void Release_Magnetic_FF_Table();

// The readers' look-up: the row (1..117) of the first key of J0_Form_Table
// equal to the four characters of `key` exactly (case and blanks count, a
// shorter key is blank-padded), 0 when none.
int Magnetic_FF_Row_Of(std::string_view key);
// Row numbers of the <j2>/<j4> and <j6> rows of the ion found at J0 row r,
// 0 when it has none.
int J2_J4_Row_Of(int j0_row);
int J6_Row_Of(int j0_row);

// <j0>(s) of a J0 row and <jl>(s) of a J2, J4 or J6 row.
float J0_Value(const Magnetic_FF_Row& row, float s);
float Jl_Value(const Magnetic_FF_Row& row, float s);

namespace detail {
extern const Magnetic_FF_Row J0_Form_Table_Data[J0_Rows];
extern const Magnetic_FF_Row J2_Form_Table_Data[J2_Rows];
extern const Magnetic_FF_Row J4_Form_Table_Data[J4_Rows];
extern const Magnetic_FF_Row J6_Form_Table_Data[J6_Rows];
}  // namespace detail

}  // namespace orbelin::tables
