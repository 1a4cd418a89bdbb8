#pragma once
// Anomalous-dispersion corrections f' and f'' of the elements H to Bk (and an
// all-zero row "ze") at the K-alpha lines of the Cr, Fe, Cu, Mo and Ag anodes,
// and the characteristic wavelengths of seven anodes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::tables {

struct Anomalous_Row {
  std::string Symbol;          // 2 characters, lower case, blank-padded ("h ", "fe")
  std::array<float, 5> Dfp{};  // f' for Cr, Fe, Cu, Mo, Ag (columns 1..5 at 0..4)
  std::array<float, 5> Dfpp{};
};

inline constexpr int Anomalous_Table_Rows = 98;

// The state of the anomalous-dispersion table module: one instance for the
// program, reached through the names below; orbelin::Owned_State
// (math/module_state.h) gives a run or a test its own.
struct Anomalous_Table_Module_State {
  // Row n (atomic number n, 1..97; row 98 "ze") at position n - 1; empty when absent.
  std::vector<Anomalous_Row> Anomalous_Table;
};
inline Anomalous_Table_Module_State Anomalous_Table_Module;
inline std::vector<Anomalous_Row>& Anomalous_Table = Anomalous_Table_Module.Anomalous_Table;

void Build_Anomalous_Table();
void Release_Anomalous_Table();

struct Xray_Wavelength_Row {
  const char* Symbol;
  float Kalpha1, Kalpha2, Kbeta;  // Angstrom
};

inline constexpr std::array<Xray_Wavelength_Row, 7> Xray_Wavelength_Table{{
    {"CR", 2.28988f, 2.29428f, 2.0848f},
    {"FE", 1.93631f, 1.94043f, 1.7565f},
    {"CU", 1.54059f, 1.54431f, 1.3922f},
    {"MO", 0.70932f, 0.7136f, 0.63225f},
    {"AG", 0.55942f, 0.5638f, 0.49708f},
    {"CO", 1.78919f, 1.79321f, 1.62083f},
    {"NI", 1.65805f, 1.66199f, 1.50017f},
}};

// Column (1..5) the refinement engine takes for a wavelength: the first of the
// thresholds of Cr, Fe, Cu, Mo strictly below lambda + 0.1, else Ag.
int Anomalous_Column_By_Threshold(float lambda);
// Column (1..5) the structure-factor module takes: the anode whose K-alpha1 is
// nearest; equal distances keep the earlier column.
int Anomalous_Column_Nearest(float lambda);

// f' and f'' of atomic number z (1..97) in a column (1..5).  A number without
// a row of its own (98, whose row is the all-zero "ze", or any other) or a
// column outside 1..5 gives zero terms, false, and a report in
// Chemical_Tables_Error.  Builds the table when it is absent.
bool Anomalous_Terms_Of_Z(int z, int column, float& fp, float& fpp);
// The same by chemical symbol ("Fe", "FE", "O", "Fe3+"), normalised as the
// element look-ups do; "ZE" (the zero scatterer) finds the all-zero row 98
// without a report, any other symbol in no row ("D", "Cf") reports.
bool Anomalous_Terms_Of_Symbol(std::string_view symbol, int column, float& fp, float& fpp);

namespace detail {
extern const Anomalous_Row Anomalous_Table_Data[Anomalous_Table_Rows];
}

}  // namespace orbelin::tables
