/*
 * Builds, fills and reads the dialogs for resolution circles, electron-diffraction plane angles,
 * reciprocal cells and the dynamic unit cell. Declare_Settings_Dialogs registers all four once,
 * and each opening routine calls it first. The resolution dialog runs its own event loop and takes
 * over its entries on OK; the others open modeless, and a READ or GET routine carries their fields
 * into the state when called. Declarations, fillers and readers address the same ids, rows and
 * columns, so a changed layout has to be followed in all of them.
 */
#include "visualiser/plot/settings_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/measured_spots.h"
#include "visualiser/window/main_window.h"

namespace visualiser::plot {

namespace {

namespace gk = guikit;
using orbelin::Vec3F;
using gk::Control;
using gk::Field_State;

std::string Fixed(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

gk::Control_Spec Push(int id, const char* label) { return {.id = id, .kind = Control::Push_Button, .label = label}; }

// Which of a, b, c, alpha, beta, gamma a crystal system lets the user change.
std::array<bool, 6> Free_Parameters(const std::string& system) {
  if (system == "Triclinic") return {true, true, true, true, true, true};
  if (system == "Monoclinic") return {true, true, true, false, true, false};
  if (system == "Orthorhombic") return {true, true, true, false, false, false};
  // b follows a, and the angles are fixed in these systems. A parameter marked true has to be one
  // that Constrain_Dynamic_Cell leaves alone, or the user's entry would be overwritten.
  if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") return {true, false, true, false, false, false};
  if (system == "Cubic") return {true, false, false, false, false, false};
  return {};
}

bool Known_System(const std::string& system) {
  for (const char* s : {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"})
    if (system == s) return true;
  return false;
}

}  // namespace

// Changes the cell in place, with a as the leading length: Cubic turns 5, 6, 7, 80, 85, 95 into 5,
// 5, 5, 90, 90, 90. Triclinic and unknown names match no branch and leave all six values as they
// are.
void Constrain_Dynamic_Cell(const std::string& system, std::array<float, 6>& c) {
  if (system == "Monoclinic") {
    c[3] = c[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Tetragonal") {
    c[1] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    c[1] = c[0];
    c[3] = c[4] = 90.0f;
    c[5] = 120.0f;
  } else if (system == "Cubic") {
    c[1] = c[2] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  }
}

void Declare_Settings_Dialogs() {
  // The resolution dialog stands for all four: it is defined first, and once its description
  // exists the rest is skipped.
  if (gk::Dialog_Description(Res_Circles_Dialog)) return;
  {
    gk::Control_Spec grid{.id = Field_Res_Grid, .kind = Control::Grid, .label = ""};
    // Columns 1 to 5 serve circles 1 to 5, and columns 6 to 10 circles 6 to 10.
    // DIALOG_RESOLUTION_CIRCLES addresses them by number (tick 2 or 7, d 3 or 8, colour 4 or 9,
    // chooser 5 or 10), so a column added here shifts those numbers.
    for (int half = 0; half < 2; ++half) {
      // A circle: its number, drawn or not, its d, its colour and the box
      // that chooses the colour.
      grid.columns.push_back({"N", gk::Column_Kind::Label, 3});
      grid.columns.push_back({"Draw", gk::Column_Kind::Check, 4});
      grid.columns.push_back({"D", gk::Column_Kind::Real, 8, "(F8.4)"});
      grid.columns.push_back({"Color", gk::Column_Kind::Text, 6});
      grid.columns.push_back({"Choose", gk::Column_Kind::Check, 6});
    }
    grid.rows = 5;
    gk::Define_Dialog({Res_Circles_Dialog,
                       "Resolution Circles Plot",
                       0,
                       0,
                       {{.id = Field_Res_D_Min, .kind = Control::Real, .label = "Resolution d_min:", .format = "(F8.4)"},
                        grid,
                        Push(1, "OK"),
                        Push(2, "Cancel")}});
  }
  {
    gk::Control_Spec grid{.id = Field_Ed_Grid, .kind = Control::Grid, .label = ""};
    grid.columns = {{"Label of the Reciprocal Plane", gk::Column_Kind::Text, 30},
                    {"Basis Vectors", gk::Column_Kind::Text, 26},
                    {"Show", gk::Column_Kind::Check, 4},
                    {"Angle", gk::Column_Kind::Real, 8, "(F8.2)"},
                    {"Indices of basis vectors", gk::Column_Kind::Text, 34},
                    {"Zone Axis", gk::Column_Kind::Text, 16}};
    gk::Define_Dialog({Ed_Angles_Dialog,
                       "Angles between ED reciprocal planes",
                       0,
                       0,
                       {grid,
                        {.id = Field_Check_All, .kind = Control::Check, .label = "Check All"},
                        {.id = Field_Uncheck_All, .kind = Control::Check, .label = "UnCheck all except plane #"},
                        {.id = Field_Plane_Number, .kind = Control::Integer, .label = "", .same_row = true},
                        Push(Button_Calculate_Cell, "Calculate Cell"),
                        Push(Button_Exit, "Exit")}});
  }
  {
    gk::Control_Spec plot{.id = Field_Plot_Cells, .kind = Control::Grid, .label = "Plotting Units Cells"};
    gk::Control_Spec move{.id = Field_Move_Cells, .kind = Control::Grid, .label = "Movement Selection"};
    for (int c = 1; c <= reciprocal::Max_Display_Cells; ++c) {
      plot.columns.push_back({"Cell-" + std::to_string(c), gk::Column_Kind::Check, 6});
      move.columns.push_back({"Cell-" + std::to_string(c), gk::Column_Kind::Check, 6});
    }
    plot.rows = move.rows = 1;
    gk::Control_Spec ranges{.id = Field_Cell_Ranges, .kind = Control::Grid, .label = ""};
    ranges.columns = {{"X", gk::Column_Kind::Integer, 5}, {"Y", gk::Column_Kind::Integer, 5}, {"Z", gk::Column_Kind::Integer, 5}};
    // Two rows per cell, one for each of the two values Cell_Range holds per axis: rows 1 and 2
    // belong to cell 1, rows 5 and 6 to cell 3.
    ranges.rows = 6;
    gk::Define_Dialog({Recip_Cells_Dialog, "Reciprocal Cells Settings", 0, 0, {plot, move, ranges, Push(Button_Exit, "Exit")}});
  }
  {
    gk::Dialog_Spec d{Dynamic_Cell_Dialog, "Dynamic Change of Unit Cell", 0, 0, {}};
    d.controls.push_back({.id = Field_Dyn_Group, .kind = Control::Text, .label = "Space group :"});
    const char* names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    for (std::size_t k = 0; k < 6; ++k) {
      const bool length = k < 3;
      d.controls.push_back({.id = Field_Dyn_Low[k], .kind = Control::Label, .label = "-40%"});
      gk::Control_Spec bar{.id = Field_Dyn_Bar[k], .kind = Control::Trackbar, .label = names[k]};
      bar.minimum = -50, bar.maximum = 50, bar.step = 1;
      d.controls.push_back(bar);
      d.controls.push_back({.id = Field_Dyn_High[k], .kind = Control::Label, .label = "+40%"});
      gk::Control_Spec value{.id = Field_Dyn_Value[k], .kind = Control::Real, .label = ""};
      value.format = length ? "(F12.4)" : "(F10.3)";
      // The index decides the limits: a and b from 0.5, c from 0.00001, all up to 1000; angles
      // from 1 to 179, because at 0 or 180 degrees the cell would have no volume.
      value.minimum = length ? (k == 2 ? 0.00001 : 0.5) : 1.0;
      value.maximum = length ? 1000.0 : 179.0;
      d.controls.push_back(value);
      d.controls.push_back({.id = Field_Dyn_Fine[k], .kind = Control::Check, .label = "Fine"});
    }
    d.controls.push_back(Push(2, "Close"));
    gk::Define_Dialog(d);
  }
}

void DIALOG_RESOLUTION_CIRCLES(state::Quendra_State& st) {
  Declare_Settings_Dialogs();
  // Colour choices go to this copy and reach the state on OK alone, so Cancel and closing drop
  // them. Unused slots are copied too, so a circle ticked for the first time starts with its
  // stored colour.
  std::array<int, state::Max_Res_Circles> colour{};
  for (std::size_t k = 0; k < colour.size(); ++k) colour[k] = st.Res_Circles[k].colour;
  gk::Dialog_Load(Res_Circles_Dialog);
  gk::Put_Real(Field_Res_D_Min, st.Recip.D_Min);
  for (int r = 1; r <= 5; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", r);
    gk::Grid_Put_Text(Field_Res_Grid, r, 1, number);
    std::snprintf(number, sizeof number, "%2d", r + 5);
    gk::Grid_Put_Text(Field_Res_Grid, r, 6, number);
  }
  for (int k = 1; k <= std::min(st.Num_Res_Circles, state::Max_Res_Circles); ++k) {
    // Circle 7 goes to row 2 of the right half, with its tick in column 7, its d in 8 and its
    // colour in 9.
    const int row = k <= 5 ? k : k - 5, first = k <= 5 ? 2 : 7;
    gk::Grid_Put_Check(Field_Res_Grid, row, first, true);
    gk::Grid_Put_Real(Field_Res_Grid, row, first + 1, st.Res_Circles[static_cast<std::size_t>(k - 1)].d);
    gk::Grid_Cell_Colour(Field_Res_Grid, row, first + 2, -1, st.Res_Circles[static_cast<std::size_t>(k - 1)].colour);
  }
  gk::Dialog_Show(gk::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const gk::Event e = gk::Next_Event(true);
    // A close request of the main window ends the dialog too, and its entries are dropped as with
    // Cancel.
    if (e.kind == gk::Event_Kind::Close_Request && (e.window == Res_Circles_Dialog || e.window == gk::Main_Window)) {
      gk::Dialog_Unload(Res_Circles_Dialog);
      return;
    }
    if (e.window != Res_Circles_Dialog) continue;
    gk::Dialog_Select(Res_Circles_Dialog);
    if (e.kind == gk::Event_Kind::Push_Button && e.values[0] == 2) {
      gk::Dialog_Unload(Res_Circles_Dialog);
      return;
    }
    if (e.kind == gk::Event_Kind::Push_Button && e.values[0] == 1) {
      // The first Info_Error call takes away an error left from before, so the second tells of
      // this read alone. If the read failed, D_Min keeps its value.
      gk::Info_Error();
      const double d_min = gk::Get_Real(Field_Res_D_Min);
      if (gk::Info_Error() == gk::Error_None) st.Recip.D_Min = static_cast<float>(d_min);
      // The list is rebuilt from the ticked boxes and packed without gaps: with circle 7 alone
      // ticked, its colour comes from colour[6] and it becomes Res_Circles[0]. The colours must
      // come from the local copy, since entries of Res_Circles are overwritten on the way. A
      // ticked circle whose d cannot be read is left out.
      st.Num_Res_Circles = 0;
      for (int half = 0; half < 2; ++half)
        for (int r = 1; r <= 5; ++r) {
          const int check = half == 0 ? 2 : 7;
          if (!gk::Grid_Get_Check(Field_Res_Grid, r, check)) continue;
          gk::Info_Error();
          const double d = gk::Grid_Get_Real(Field_Res_Grid, r, check + 1);
          if (gk::Info_Error() != gk::Error_None) continue;
          st.Res_Circles[static_cast<std::size_t>(st.Num_Res_Circles)] = {colour[static_cast<std::size_t>(r - 1 + 5 * half)],
                                                                          static_cast<float>(d)};
          ++st.Num_Res_Circles;
        }
      gk::Dialog_Unload(Res_Circles_Dialog);
      return;
    }
    if (e.kind == gk::Event_Kind::Field_Changed && e.values[0] == Field_Res_Grid && e.values[2] >= 1 && e.values[2] <= 5) {
      // Row and column give the slot: row 2, column 10 is the right half, slot 1 + 5 = 6, the
      // chooser of circle 7.
      const int r = e.values[2], c = e.values[3];
      const int half = c >= 6 ? 1 : 0;
      const std::size_t slot = static_cast<std::size_t>(r - 1 + 5 * half);
      const int check = half ? 7 : 2, swatch = half ? 9 : 4, chooser = half ? 10 : 5;
      if (c == check) {
        gk::Grid_Cell_Colour(Field_Res_Grid, r, swatch, -1, gk::Grid_Get_Check(Field_Res_Grid, r, check) ? colour[slot] : -1);
      } else if (c == chooser) {
        // The box serves as a button: it is unticked at once, so that the next click can tick it
        // again.
        gk::Grid_Put_Check(Field_Res_Grid, r, chooser, false);
        if (const auto chosen = gk::Select_Colour(colour[slot])) {
          colour[slot] = *chosen;
          gk::Dialog_Select(Res_Circles_Dialog);
          gk::Grid_Cell_Colour(Field_Res_Grid, r, swatch, -1, *chosen);
        }
        gk::Dialog_Select(Res_Circles_Dialog);
      }
    }
  }
}

void DIALOG_ED_ANGLES(state::Quendra_State& st) {
  Declare_Settings_Dialogs();
  gk::Dialog_Load(Ed_Angles_Dialog);
  gk::Dialog_Select(Ed_Angles_Dialog);
  const int n = std::min(st.Recip.N_Ed_Planes, reciprocal::Max_Ed_Planes);
  gk::Grid_Rows(Field_Ed_Grid, n);
  for (int i = 1; i <= n; ++i) {
    const auto& p = st.Recip.Ed_Planes[static_cast<std::size_t>(i - 1)];
    // Labels may be fewer than planes; a plane without one gets an empty text.
    const std::string label = static_cast<std::size_t>(i - 1) < st.ED_Plane_Labels.size()
                                  ? orbelin::text::Trim_Right_String(st.ED_Plane_Labels[static_cast<std::size_t>(i - 1)])
                                  : std::string();
    gk::Grid_Put_Text(Field_Ed_Grid, i, 1, label);
    // Three fields of 8 characters fit the column's 26: modules 0.25 and 0.5 at 90 degrees appear
    // as 0.2500, 0.5000 and 90.00, each right-aligned in its field.
    gk::Grid_Put_Text(Field_Ed_Grid, i, 2, Fixed(p.u1_module, 8, 4) + Fixed(p.u2_module, 8, 4) + Fixed(p.angle_u1u2, 8, 2));
    gk::Grid_Put_Check(Field_Ed_Grid, i, 3, p.active);
    gk::Grid_Put_Real(Field_Ed_Grid, i, 4, p.ref_angle);
  }
  gk::Dialog_Show(gk::Dialog_Mode::Modeless);
}

void READ_DIALOG_ED_ANGLES(state::Quendra_State& st, std::ostream& console) {
  gk::Dialog_Select(Ed_Angles_Dialog);
  gk::Info_Error();
  const int n = std::min(st.Recip.N_Ed_Planes, reciprocal::Max_Ed_Planes);
  for (int i = 1; i <= n; ++i) {
    auto& p = st.Recip.Ed_Planes[static_cast<std::size_t>(i - 1)];
    // An unticked plane is switched off but keeps its ref_angle. A ticked one is switched on even
    // if its angle cannot be read, and then keeps the former value.
    if (!gk::Grid_Get_Check(Field_Ed_Grid, i, 3)) {
      p.active = false;
      continue;
    }
    p.active = true;
    gk::Info_Error();
    const double angle = gk::Grid_Get_Real(Field_Ed_Grid, i, 4);
    if (gk::Info_Error() == gk::Error_None) p.ref_angle = static_cast<float>(angle);
  }
  // GET_ROTMAT comes before GEN_CARTESIAN_ED, which is given Rot_Matrix along with the planes just
  // updated.
  GET_ROTMAT(st);
  reciprocal::GEN_CARTESIAN_ED(st.Recip, st.Recip.D_Min, console, st.Rot_Matrix);
}

void DIALOG_RECIP_CELLS(state::Quendra_State& st) {
  Declare_Settings_Dialogs();
  gk::Dialog_Load(Recip_Cells_Dialog);
  gk::Dialog_Select(Recip_Cells_Dialog);
  const int cells = std::min(st.Recip.N_Display_Cells, reciprocal::Max_Display_Cells);
  for (int i = 1; i <= cells; ++i) {
    gk::Grid_Put_Check(Field_Plot_Cells, 1, i, st.Plot_Cell[static_cast<std::size_t>(i - 1)]);
    gk::Grid_Put_Check(Field_Move_Cells, 1, i, st.Move_Cell[static_cast<std::size_t>(i - 1)]);
  }
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 6; ++r) {
      // Odd rows hold the first and even rows the second value of a pair: row 5 gives i = 3, m = 0
      // and row 6 gives i = 3, m = 1. READ_DIALOG_RECIP_CELLS repeats this mapping, so both have
      // to change together.
      const int i = (r + 1) / 2, m = r % 2 == 1 ? 0 : 1;
      gk::Grid_Put_Integer(Field_Cell_Ranges, r, c,
                           st.Cell_Range[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(m)]);
    }
  gk::Dialog_Show(gk::Dialog_Mode::Modeless);
}

void READ_DIALOG_RECIP_CELLS(state::Quendra_State& st) {
  gk::Dialog_Select(Recip_Cells_Dialog);
  gk::Info_Error();
  // Limits the reading to the ranges of the displayed cells: two cells mean rows 1 to 4. The ticks
  // for plotting and moving are not read here, and an entry that cannot be read leaves its stored
  // value.
  const int cells = std::min(st.Recip.N_Display_Cells, reciprocal::Max_Display_Cells);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2 * cells; ++r) {
      gk::Info_Error();
      const long v = gk::Grid_Get_Integer(Field_Cell_Ranges, r, c);
      if (gk::Info_Error() != gk::Error_None) continue;
      const int i = (r + 1) / 2, m = r % 2 == 1 ? 0 : 1;
      st.Cell_Range[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(m)] =
          static_cast<int>(v);
    }
}

void DIALOG_DYNAMIC_CELL(state::Quendra_State& st) {
  Declare_Settings_Dialogs();
  gk::Dialog_Load(Dynamic_Cell_Dialog);
  // DYNAMICCELL_INITVALUES copies the displayed cell into Dyn_Cell, and DYNAMICCELL_CONFIGDIALOG
  // then forces it to the crystal system; the other way round the copy would undo the constraint.
  DYNAMICCELL_INITVALUES(st);
  DYNAMICCELL_CONFIGDIALOG(st);
  gk::Dialog_Show(gk::Dialog_Mode::Modeless);
}

void DYNAMICCELL_PUTDIALOGVALUES(state::Quendra_State& st) {
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  gk::Put_Text(Field_Dyn_Group, orbelin::text::Trim_Right_String(st.SpG.HM_Symbol));
  const auto& cell = st.Recip.Display_Cells[0];
  for (std::size_t k = 0; k < 6; ++k)
    gk::Put_Real(Field_Dyn_Value[k], k < 3 ? cell.Lengths[k] : cell.Angles[k - 3]);
}

void DYNAMICCELL_INITVALUES(state::Quendra_State& st) {
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  for (std::size_t k = 0; k < 6; ++k) {
    gk::Put_Text(Field_Dyn_Low[k], "-100%");
    gk::Put_Text(Field_Dyn_High[k], "+100%");
    gk::Put_Check(Field_Dyn_Fine[k], false);
    st.Dyn_Percent[k] = 100.0f;
  }
  st.Dyn_Crystal_System = orbelin::text::Trim_Right_String(st.SpG.Crystal_System);
  DYNAMICCELL_PUTDIALOGVALUES(st);
  const auto& cell = st.Recip.Display_Cells[0];
  for (std::size_t k = 0; k < 6; ++k) st.Dyn_Cell[k] = k < 3 ? cell.Lengths[k] : cell.Angles[k - 3];
  // The reference is the cell as displayed, taken before DYNAMICCELL_CONFIGDIALOG constrains
  // Dyn_Cell.
  st.Dyn_Cell_Ref = st.Dyn_Cell;
}

void DYNAMICCELL_CONFIGDIALOG(state::Quendra_State& st) {
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  gk::Put_Text(Field_Dyn_Group, orbelin::text::Trim_Right_String(st.SpG.HM_Symbol));
  st.Dyn_Crystal_System = orbelin::text::Trim_Right_String(st.SpG.Crystal_System);
  for (std::size_t k = 0; k < 6; ++k) {
    // Bars and fine boxes are locked first, so an unknown crystal system, which returns early,
    // leaves none of them usable; a known one then frees its own parameters.
    gk::Set_Field_State(Field_Dyn_Bar[k], Field_State::Disabled);
    gk::Set_Field_State(Field_Dyn_Fine[k], Field_State::Read_Only);
  }
  if (!Known_System(st.Dyn_Crystal_System)) return;
  Constrain_Dynamic_Cell(st.Dyn_Crystal_System, st.Dyn_Cell);
  const std::array<bool, 6> free = Free_Parameters(st.Dyn_Crystal_System);
  for (std::size_t k = 0; k < 6; ++k) {
    gk::Set_Field_State(Field_Dyn_Value[k], free[k] ? Field_State::Enabled : Field_State::Read_Only);
    if (free[k]) {
      gk::Set_Field_State(Field_Dyn_Bar[k], Field_State::Enabled);
      gk::Set_Field_State(Field_Dyn_Fine[k], Field_State::Enabled);
    }
  }
}

bool DYNAMICCELL_GETDIALOGVALUES(state::Quendra_State& st, std::string& message) {
  message.clear();
  // Set_SpaceGroup writes straight into st.SpG, so the whole record is copied to restore it after
  // a refused symbol.
  const orbelin::symmetry::Spg_Record kept = st.SpG;
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  const std::string symbol = orbelin::text::Trim_Right_String(gk::Get_Text(Field_Dyn_Group).substr(0, 80));
  bool refused = false;
  if (!symbol.empty() && symbol != orbelin::text::Trim_Right_String(st.SpG.HM_Symbol)) {
    orbelin::symmetry::Set_SpaceGroup(symbol, st.SpG);
    if (orbelin::symmetry::Symm_Error.flag) {
      message = orbelin::symmetry::Symm_Error.message;
      orbelin::messages::Error_Message_Box(message);
      st.SpG = kept;
      // A refused symbol does not stop the routine: the cell is still read and rebuilt under the
      // former group's system, and the caller learns of the refusal from the result false and from
      // message.
      refused = true;
    }
  }
  st.Dyn_Crystal_System = orbelin::text::Trim_Right_String(st.SpG.Crystal_System);
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  for (std::size_t k = 0; k < 6; ++k) {
    gk::Info_Error();
    const double v = gk::Get_Real(Field_Dyn_Value[k]);
    if (gk::Info_Error() == gk::Error_None) st.Dyn_Cell[k] = static_cast<float>(v);
  }
  // Needed after the reading, since typed values may break the system: Tetragonal with a 5, b 6
  // and alpha 85 becomes b 5 and alpha 90. The cell is then built from the corrected values.
  Constrain_Dynamic_Cell(st.Dyn_Crystal_System, st.Dyn_Cell);
  const auto& c = st.Dyn_Cell;
  orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, st.Recip.Display_Cells[0]);
  reciprocal::RECIP_CELL_3D(st.Recip);
  // Cell 1 keeps the orientation the user turned it to.
  auto& view = st.Recip.Cell_Vectors_View[0];
  // Multiplies Base_Matrix by each of the vectors 1 to 3; entry 0 stays as it is. The product is
  // gathered in v because each component needs all three old ones: written in place, the second
  // row would already use a changed first component.
  for (std::size_t k = 1; k <= 3; ++k) {
    Vec3F v{};
    for (std::size_t i = 0; i < 3; ++i)
      v[i] = st.Base_Matrix[i][0] * view[k][0] + st.Base_Matrix[i][1] * view[k][1] + st.Base_Matrix[i][2] * view[k][2];
    view[k] = v;
  }
  // Cell_Vectors gets the turned vectors as well, so both arrays agree for cell 1.
  st.Recip.Cell_Vectors[0] = view;
  window::WRITE_CELL_STATUSBAR(st.Recip.Display_Cells[0]);
  return !refused;
}

}  // namespace visualiser::plot
