#pragma once
// X-ray scattering-factor coefficients of 214 atoms and ions:
// fx(s) = sum a(i) exp(-b(i) s^2) + c, s = sin(theta)/lambda.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::tables {

struct Xray_FF_Row {
  std::string Key;  // 4 characters, lower case, blank-padded ("fe+3", "h   ")
  int Z = 0;        // atomic number (1 for "d" and "ze")
  std::array<float, 4> a{};
  std::array<float, 4> b{};  // Angstrom^2
  float c = 0;
};

inline constexpr int Xray_FF_Table_Rows = 214;

// The state of the X-ray scattering-factor table module: one instance for the
// program, reached through the names below; orbelin::Owned_State
// (math/module_state.h) gives a run or a test its own.
struct Xray_FF_Table_Module_State {
  // Rows 1..214 at positions 0..213; empty when not allocated.
  std::vector<Xray_FF_Row> Xray_FF_Table;
};
inline Xray_FF_Table_Module_State Xray_FF_Table_Module;
inline std::vector<Xray_FF_Row>& Xray_FF_Table = Xray_FF_Table_Module.Xray_FF_Table;

void Build_Xray_FF_Table();
void Release_Xray_FF_Table();

// The readers' look-up: letters turned to lower case, leading blanks moved to
// the end, blank-padded to 4 characters and compared whole with the keys of
// rows 1..214; the row number of the first equal key, 0 when none.  Reads the
// table as it stands (it must be built).
int Xray_FF_Row_Of(std::string_view species);

// fx(s) and f(0) of a row.
float Xray_Form_Factor(const Xray_FF_Row& row, float s);
float Xray_Form_Factor_Zero(const Xray_FF_Row& row);
// Electron scattering factor by the Mott-Bethe formula,
// fe(s) = 0.023934 (Z - fx(s)) / s^2.  It is not defined at s = 0: there the
// result is false, fe is 0 and Chemical_Tables_Error says so.
bool Electron_Form_Factor(const Xray_FF_Row& row, float s, float& fe);

namespace detail {
extern const Xray_FF_Row Xray_FF_Table_Data[Xray_FF_Table_Rows];
}

}  // namespace orbelin::tables
