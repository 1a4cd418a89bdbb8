/*
 * Fills, frees and searches the four coefficient arrays and evaluates their rows. A search needs a
 * build first; it scans J0_Form_Table, and its 1-based result is turned into the row numbers of
 * the other arrays by arithmetic, with 0 carried through as not found.
 */
#include "orbelin/tables/magnetic_ff_table.h"

#include <cmath>

namespace orbelin::tables {

void Build_Magnetic_FF_Table() {
  // Every call rewrites every row of the four arrays.
  J0_Form_Table.assign(std::begin(detail::J0_Form_Table_Data),
                       std::end(detail::J0_Form_Table_Data));
  J2_Form_Table.assign(std::begin(detail::J2_Form_Table_Data),
                       std::end(detail::J2_Form_Table_Data));
  J4_Form_Table.assign(std::begin(detail::J4_Form_Table_Data),
                       std::end(detail::J4_Form_Table_Data));
  J6_Form_Table.assign(std::begin(detail::J6_Form_Table_Data),
                       std::end(detail::J6_Form_Table_Data));
}

void Release_Magnetic_FF_Table() {
  for (auto* t : {&J0_Form_Table, &J2_Form_Table, &J4_Form_Table, &J6_Form_Table}) {
    t->clear();
    t->shrink_to_fit();
  }
}

int Magnetic_FF_Row_Of(std::string_view key) {
  // Without this test the resize below would cut "MFE3X" to "MFE3" and report a match.
  if (key.size() > 4) return 0;
  std::string k(key);
  k.resize(4, ' ');
  int rows = static_cast<int>(J0_Form_Table.size());
  for (int i = 0; i < rows && i < J0_Rows; ++i)
    if (J0_Form_Table[i].Key == k) return i + 1;
  return 0;
}

int J2_J4_Row_Of(int j0_row) { return (j0_row >= 1 && j0_row <= 95) ? j0_row : 0; }
// Row 58 gives 1 and row 95 gives 38, the last J6 row.
int J6_Row_Of(int j0_row) { return (j0_row >= 58 && j0_row <= 95) ? j0_row - 57 : 0; }

float J0_Value(const Magnetic_FF_Row& r, float s) {
  float s2 = s * s;
  return r.A * std::exp(-r.a * s2) + r.B * std::exp(-r.b * s2) + r.C * std::exp(-r.c * s2) +
         r.D;
}

float Jl_Value(const Magnetic_FF_Row& r, float s) { return s * s * J0_Value(r, s); }

}  // namespace orbelin::tables
