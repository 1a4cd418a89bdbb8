#pragma once
// The measured-data side of one pattern (dialog 300): the data file and its
// format, the radiation and whether the pattern is refined or calculated,
// the wavelengths (with the anodes of the laboratory tubes), the scattering
// variable with the range, and the peak-shape function.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Data_File_Dialog_Id = 300;

namespace data_file {
enum Field : int {
  Tabs = 1441,
  Page_File = 304,
  Page_Radiation = 303,
  Page_Shape = 109,
  Field_Name = 1099,
  Button_Browse = 1105,
  Radio_X_Ray = 1153,
  List_Anode = 1207,
  Field_Lambda1 = 1159,
  Field_Lambda2 = 1160,
  Field_Ratio = 1161,
  List_Shape = 1107,
  Radio_Code_Shp = 1286,
  Radio_Global_Shp = 1288,
  Radio_2Theta = 1162,
  Radio_TOF = 1163,
  Radio_Energy = 1164,
  Field_Min = 1165,
  Field_Max = 1166,
  Field_Step = 1167,
  Field_Wdt = 1168,
  Field_PSD = 1169,
  Label_Min = 1098,
  Label_Max = 1130,
};

}  // namespace data_file

// The fields the dialog shows for the pattern, with their model places (the
// data file's name is the run's, not the model's).
Bindings Data_File_Fields(const engine::model::PCR_Model& m, int pattern);

void Pattern_Data_File_Dialog(Editor& ed, int& pattern);

struct Anode {
  const char* name;
  double k_alpha1, k_alpha2, k_beta;
};
// List entries 2..8 of the wavelength list.
inline constexpr Anode Anode_Table[7] = {
    {"Cr", 2.28988, 2.29428, 2.08480}, {"Fe", 1.93631, 1.94043, 1.75650}, {"Cu", 1.54059, 1.54431, 1.39220},
    {"Mo", 0.70932, 0.71360, 0.63225}, {"Ag", 0.55942, 0.56380, 0.49708}, {"Co", 1.78919, 1.79321, 1.62083},
    {"Ni", 1.65805, 1.66199, 1.50017}};

// The list entry of a first wavelength: the anode whose K-alpha1 lies within
// 0.0001 of it, else 1 ("User Defined").
int Anode_Entry(double lambda1);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Data_File_Dialog();

}  // namespace editor::dialogs
