/*
 * Copies the constant coefficient rows into the shared table, finds a row by its species text, and
 * evaluates X-ray and electron scattering factors from a row. The table must be built before a
 * look-up; the factor functions need just the row they are given.
 */
#include "orbelin/tables/xray_ff_table.h"

#include <cctype>
#include <cmath>

#include "orbelin/tables/element_table.h"

namespace orbelin::tables {

void Build_Xray_FF_Table() {
  Xray_FF_Table.assign(std::begin(detail::Xray_FF_Table_Data),
                       std::end(detail::Xray_FF_Table_Data));
}

void Release_Xray_FF_Table() {
  Xray_FF_Table.clear();
  Xray_FF_Table.shrink_to_fit();
}

int Xray_FF_Row_Of(std::string_view species) {
  // The cut comes before the blanks are moved: " fe" becomes "fe  ", while "  fe+3" also becomes
  // "fe  " and loses its charge.
  std::string text(species.substr(0, 4));
  text.resize(4, ' ');
  std::size_t lead = text.find_first_not_of(' ');
  if (lead != std::string::npos && lead > 0) text = text.substr(lead) + std::string(lead, ' ');
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  int rows = static_cast<int>(Xray_FF_Table.size());
  for (int i = 0; i < rows && i < Xray_FF_Table_Rows; ++i)
    if (Xray_FF_Table[i].Key == text) return i + 1;
  return 0;
}

float Xray_Form_Factor(const Xray_FF_Row& row, float s) {
  float s2 = s * s;
  float f = row.c;
  for (int i = 0; i < 4; ++i) f += row.a[i] * std::exp(-row.b[i] * s2);
  return f;
}

float Xray_Form_Factor_Zero(const Xray_FF_Row& row) {
  return row.a[0] + row.a[1] + row.a[2] + row.a[3] + row.c;
}

bool Electron_Form_Factor(const Xray_FF_Row& row, float s, float& fe) {
  fe = 0.0f;
  float s2 = s * s;
  // Written as a negation so that a NaN is refused too.
  if (!(s2 > 0.0f)) {
    Chemical_Tables_Error.set("The electron scattering factor of \"" + row.Key +
                              "\" is not defined at s = 0");
    return false;
  }
  fe = 0.023934f * (static_cast<float>(row.Z) - Xray_Form_Factor(row, s)) / s2;
  return true;
}

}  // namespace orbelin::tables
