#pragma once
// The dialogs that set up what the displays draw: the resolution circles of
// the plane drawing (semi-modal, with its own message loop), and the three
// dialogs that stay open beside the window — the visibility and reference
// angle of the electron-diffraction planes, the cells drawn and moved in the
// 3-D display with their index ranges, and the change of the first cell with
// track bars.  Their events come back through the event loop.
#include <ostream>
#include <string>

#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

inline constexpr int Res_Circles_Dialog = 103, Ed_Angles_Dialog = 112, Recip_Cells_Dialog = 106,
                     Dynamic_Cell_Dialog = 115;
// Resolution circles.
inline constexpr int Field_Res_D_Min = 1005, Field_Res_Grid = 1009;
// Electron-diffraction planes.
inline constexpr int Field_Ed_Grid = 1043, Field_Check_All = 1047, Field_Uncheck_All = 1048,
                     Field_Plane_Number = 1049, Button_Calculate_Cell = 1066, Button_Exit = 1037;
// Reciprocal cells.
inline constexpr int Field_Plot_Cells = 1035, Field_Move_Cells = 1036, Field_Cell_Ranges = 1046;
// Dynamic cell: the group, then per parameter a, b, c, alpha, beta, gamma
// the value field, the track bar, the "Fine" box and the two labels.
inline constexpr int Field_Dyn_Group = 1050;
inline constexpr std::array<int, 6> Field_Dyn_Value{1051, 1052, 1053, 1054, 1055, 1056};
inline constexpr std::array<int, 6> Field_Dyn_Bar{1057, 1058, 1059, 1060, 1061, 1062};
inline constexpr std::array<int, 6> Field_Dyn_Fine{1507, 1508, 1510, 1509, 1511, 1512};
inline constexpr std::array<int, 6> Field_Dyn_Low{1513, 1514, 1516, 1515, 1518, 1517};
inline constexpr std::array<int, 6> Field_Dyn_High{1524, 1523, 1522, 1521, 1520, 1519};

// Declares the four dialogs (once, before their first use).
void Declare_Settings_Dialogs();

// Runs the resolution circles dialog until OK or Cancel; OK sets D_Min and
// the circles in use (packed in row order, each with its row's colour).
void DIALOG_RESOLUTION_CIRCLES(state::Quendra_State& st);

void DIALOG_ED_ANGLES(state::Quendra_State& st);
// The grid back into the planes, then the rotation and the spots of the
// visible planes anew.
void READ_DIALOG_ED_ANGLES(state::Quendra_State& st, std::ostream& console);

void DIALOG_RECIP_CELLS(state::Quendra_State& st);
void READ_DIALOG_RECIP_CELLS(state::Quendra_State& st);

void DIALOG_DYNAMIC_CELL(state::Quendra_State& st);
void DYNAMICCELL_INITVALUES(state::Quendra_State& st);
void DYNAMICCELL_CONFIGDIALOG(state::Quendra_State& st);
void DYNAMICCELL_PUTDIALOGVALUES(state::Quendra_State& st);
// Reads the group and the six values, applies the crystal system's
// constraints and rebuilds the first cell and the 3-D cell vectors; false
// with `message` when the group typed is refused (the group is kept).
bool DYNAMICCELL_GETDIALOGVALUES(state::Quendra_State& st, std::string& message);

// The six values constrained by the crystal system's rules (a name outside
// the seven leaves them).
void Constrain_Dynamic_Cell(const std::string& system, std::array<float, 6>& cell);

}  // namespace visualiser::plot
