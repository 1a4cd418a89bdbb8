#pragma once
// The "Input Data" dialog: the title of the job and eight pages (data files,
// cell, space group, Fourier calculation, atoms, reflections, peak search,
// output lists) that edit the job GOmbrix writes into a Fourier input file.
#include <array>
#include <optional>
#include <string_view>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Input = 116;
inline constexpr int Page_Data_Files = 102, Page_Cell = 103, Page_Space_Group = 104, Page_Fourier = 106,
                     Page_Atoms = 118, Page_Reflections = 115, Page_Peaks = 109, Page_List = 105;
inline constexpr int Field_Title = 1147, Field_Tabs = 1002;
// Data files.
inline constexpr int Field_Code = 1028, Field_Work_Folder = 1078, Button_Change_Folder = 1082,
                     Field_Output_File = 1049, Field_Binary_Box = 1063;
// Cell: a, b, c, alpha, beta, gamma.
inline constexpr int Field_Cell_First = 1008;
// Space group.
inline constexpr int Radio_Group_Number = 1021, Radio_Group_HM = 1022, Radio_Group_Hall = 1023,
                     Field_Group_Number = 1020, Field_HM_List = 1017, Field_Hall_List = 1018;
// Fourier calculation.
inline constexpr int Field_Synthesis = 1016, Field_F000 = 1014, Field_Scale = 1015, Radio_Grid_Automatic = 1019,
                     Radio_Grid_User = 1024, Field_Nx = 1025, Field_Ny = 1026, Field_Nz = 1027;
// Atoms.  The two pages' Browse buttons are told apart by their ids; the
// dialog sends both to the page shown.
inline constexpr int Radio_No_Atoms = 1003, Radio_Atoms_File = 1004, Radio_Atoms_List = 1005,
                     Field_Atoms_File = 1006, Button_Browse_Atoms = 1271, Field_Atom_Count = 1268,
                     Field_Atom_Grid = 1007;
// Reflections: the file, the nine columns (h, k, l, Fo, Fc, SFo, Ph, A, B)
// and the limits.
inline constexpr int Field_Reflections_File = 1050, Button_Browse_Reflections = 1272, Field_S_Min = 1077,
                     Field_S_Max = 1149, Field_Sigma_Cut = 1150;
inline constexpr std::array<int, 9> Field_Columns{1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
// Peaks and lists.
inline constexpr int Field_Scan_Box = 1031, Field_Peak_Count = 1030, Field_Peaks_File = 1123;
inline constexpr int Field_List_Atoms = 1064, Field_Geometry = 1118, Field_D_Min = 1119, Field_D_Max = 1122,
                     Field_Angle_D_Max = 1126;

// Runs the dialog.  Without a page the fields start blank (the New command);
// with one (-1: the title only, else a page id) they show the present job and
// that page.  OK checks every page and stores the fields in the job; a page
// that fails its check keeps the dialog open.  Cancel sets `cancelled`.
void Input_Data_Dialog(Gombrix& g, std::optional<int> page = std::nullopt);

// One page of the dialog: the mode word's first letter (after left
// adjustment, any case) says what to do: "init", "write", "read", "button",
// "modify" (with the field changed).
void Data_Files_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Cell_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Space_Group_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Fourier_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Atoms_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Reflections_Page(Gombrix& g, std::string_view mode, int changed = 0);
void Peaks_Page(Gombrix& g, std::string_view mode, int changed = 0);
void List_Page(Gombrix& g, std::string_view mode, int changed = 0);

}  // namespace fourier::gombrix
