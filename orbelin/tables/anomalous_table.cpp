/*
 * Keeps the f' and f'' table in memory and reads single terms from it by atomic number or by
 * symbol. Both look-ups zero their outputs, find a row and leave the column check and the reading
 * to terms_of_row, which builds the table if needed. A successful look-up does not clear an
 * earlier report in Chemical_Tables_Error.
 */
#include "orbelin/tables/anomalous_table.h"

#include <cctype>
#include <cmath>

#include "orbelin/tables/element_table.h"

namespace orbelin::tables {

void Build_Anomalous_Table() {
  Anomalous_Table.assign(std::begin(detail::Anomalous_Table_Data),
                         std::end(detail::Anomalous_Table_Data));
}

void Release_Anomalous_Table() {
  Anomalous_Table.clear();
  Anomalous_Table.shrink_to_fit();
}

int Anomalous_Column_By_Threshold(float lambda) {
  static constexpr float thresholds[4] = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
  // The margin decides the column: 1.2 becomes 1.3, which exceeds only the last threshold,
  // 0.70926, and gives 4.
  float l = lambda + 0.1f;
  for (int k = 0; k < 4; ++k)
    if (thresholds[k] < l) return k + 1;
  return 5;
}

int Anomalous_Column_Nearest(float lambda) {
  int best = 1;
  float dist = std::fabs(lambda - Xray_Wavelength_Table[0].Kalpha1);
  // Only the first five anodes have a column; CO and NI, further down the wavelength table, are
  // not candidates.
  for (int k = 2; k <= 5; ++k) {
    float d = std::fabs(lambda - Xray_Wavelength_Table[k - 1].Kalpha1);
    if (d < dist) {
      dist = d;
      best = k;
    }
  }
  return best;
}

namespace {

// The row must already be in 1..98. On a bad column fp and fpp are not touched, so callers zero
// them first.
bool terms_of_row(int row, int column, float& fp, float& fpp) {
  if (column < 1 || column > 5) {
    Chemical_Tables_Error.set("Anomalous-scattering column out of range 1 to 5: " +
                              std::to_string(column));
    return false;
  }
  if (Anomalous_Table.empty()) Build_Anomalous_Table();
  fp = Anomalous_Table[row - 1].Dfp[column - 1];
  fpp = Anomalous_Table[row - 1].Dfpp[column - 1];
  return true;
}

}  // namespace

bool Anomalous_Terms_Of_Z(int z, int column, float& fp, float& fpp) {
  fp = fpp = 0.0f;
  // Row 98 exists but is not element 98, hence >= and not >.
  if (z < 1 || z >= Anomalous_Table_Rows) {
    Chemical_Tables_Error.set("No anomalous-scattering terms tabulated for atomic number " +
                              std::to_string(z) + ": f' = f'' = 0 taken");
    return false;
  }
  return terms_of_row(z, column, fp, fpp);
}

bool Anomalous_Terms_Of_Symbol(std::string_view symbol, int column, float& fp, float& fpp) {
  fp = fpp = 0.0f;
  // The normalisation of the element look-ups: " Fe", "Fe3+" and "FE" all give "fe".
  std::string key = Element_Key(symbol);
  // Element_Key gives upper case, while the symbols of this table are lower case.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The loop below runs over a fixed number of rows, so the table must be filled before it.
  if (Anomalous_Table.empty()) Build_Anomalous_Table();
  // Row 98 ("ze") is reached by the zero scatterer's own symbol only: its zero
  // terms are right for a species that scatters nothing.
  for (int row = 1; row <= Anomalous_Table_Rows; ++row)
    if (Anomalous_Table[row - 1].Symbol == key) return terms_of_row(row, column, fp, fpp);
  Chemical_Tables_Error.set("No anomalous-scattering terms tabulated for \"" +
                            std::string(symbol) + "\": f' = f'' = 0 taken");
  return false;
}

}  // namespace orbelin::tables
