/*
 * Turns push-button and field-change events of the open dialogs into changes of the session state,
 * then redraws the plot after a field change. Both handlers take the event from st.Event_Message,
 * so it must be stored there before they run. The dynamic cell works through the dialog itself: a
 * step writes the new values into the value fields, and DYNAMICCELL_GETDIALOGVALUES then reads the
 * dialog back. Grid rows count from 1 while the state arrays count from 0, and loops over cells or
 * planes are capped at the array limits.
 */
#include "visualiser/events/dialog_events.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "visualiser/plot/settings_dialogs.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/reciprocal/cell_search.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace w = visualiser::window;
using namespace visualiser::plot;
using orbelin::Vec3I;

namespace {

// Gives 6, the array size, when the field is not among the six; callers test for less than 6
// before they use the result as an index.
std::size_t Index_Of(const std::array<int, 6>& fields, int field) {
  return static_cast<std::size_t>(std::find(fields.begin(), fields.end(), field) - fields.begin());
}

// Each index is padded to four places, so 1, 0, -2 between round brackets gives "(   1   0  -2)"
// and the grid entries line up.
std::string Indices(const char* open, const Vec3I& v, const char* close) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%4d%4d%4d%s", open, v[0], v[1], v[2], close);
  return buffer;
}

}  // namespace

// A bar that the crystal system ties to another parameter, such as b in a tetragonal cell, changes
// nothing here. An unknown system name matches no case and leaves the cell as it is.
void Dynamic_Cell_Step(state::Quendra_State& st, int k, int t) {
  const std::string& system = st.Dyn_Crystal_System;
  auto set = [&](int p) {
    const std::size_t i = static_cast<std::size_t>(p);
    // A zero divisor counts as 100, which avoids a division by zero. With reference 4, t = 50 and
    // divisor 100 the value is 4 * 1.5 = 6.
    const float divisor = st.Dyn_Percent[i] != 0 ? st.Dyn_Percent[i] : 100.0f;
    st.Dyn_Cell[i] = st.Dyn_Cell_Ref[i] * (static_cast<float>(t) / divisor + 1.0f);
    gk::Put_Real(Field_Dyn_Value[i], st.Dyn_Cell[i]);
  };
  // The tied parameter is computed from its own reference and divisor, not copied from the leading
  // one.
  auto follow = [&](int p) {
    gk::Put_Trackbar(Field_Dyn_Bar[static_cast<std::size_t>(p)], t);
    set(p);
  };
  const bool triclinic = system == "Triclinic", monoclinic = system == "Monoclinic",
             orthorhombic = system == "Orthorhombic", cubic = system == "Cubic",
             axial = system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal";
  // Must come before the switch, because set and follow write to fields of this dialog.
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  switch (k) {
    case 0:
      if (triclinic || monoclinic || orthorhombic) set(0);
      if (axial) set(0), follow(1);
      if (cubic) set(0), follow(1), follow(2);
      break;
    case 1:
      if (triclinic || monoclinic || orthorhombic) set(1);
      break;
    case 2:
      if (triclinic || monoclinic || orthorhombic || axial) set(2);
      break;
    case 3:
    case 5:
      if (triclinic) set(k);
      break;
    case 4:
      if (triclinic || monoclinic) set(4);
      break;
    default: break;
  }
}

// Moving the reference together with the bar keeps the value unchanged: at t = 0 the factor in
// Dynamic_Cell_Step is 1. Toggling the box therefore never makes the cell jump.
void Dynamic_Cell_Fine(state::Quendra_State& st, int k) {
  const std::size_t i = static_cast<std::size_t>(k);
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  st.Dyn_Cell_Ref[i] = st.Dyn_Cell[i];
  gk::Put_Trackbar(Field_Dyn_Bar[i], 0);
  const bool length = k < 3;
  std::string range = "100%";
  if (gk::Get_Check(Field_Dyn_Fine[i])) {
    // For a length, t = 100 now gives 100 / 1000 = 0.1, a tenth of the reference.
    st.Dyn_Percent[i] = length ? 1000.0f : 200.0f;
    range = length ? "10%" : "20%";
  } else {
    st.Dyn_Percent[i] = 100.0f;
  }
  gk::Put_Text(Field_Dyn_Low[i], "-" + range);
  gk::Put_Text(Field_Dyn_High[i], "+" + range);
}

void EVENTO_PUSHBUTTON(Session& s) {
  auto& st = s.st;
  const gk::Event& e = st.Event_Message;
  const int dialog = e.window;
  switch (e.values[0]) {
    case 1:
    case 2:
    case Button_Exit:
      gk::Dialog_Unload(dialog);
      if (dialog == Ed_Angles_Dialog) st.Dialog_ED_Open = false;
      if (dialog == Recip_Cells_Dialog) {
        st.Dialog_Cells_Open = false;
        gk::Menu_Set_Checked(w::Cmd_Rec_Cell, false);
        st.Show_Rec_Cell = false;
        // Cells frozen in the dialog become movable again once it is gone; entries beyond the
        // displayed cells keep their flags.
        for (int i = 0; i < std::min(st.Recip.N_Display_Cells, reciprocal::Max_Display_Cells); ++i)
          st.Move_Cell[static_cast<std::size_t>(i)] = true;
      }
      break;
    case Button_Calculate_Cell:
      if (reciprocal::SEARCH_SHORTEST_VECTORS(st.Recip, s.console)) {
        gk::Dialog_Select(Ed_Angles_Dialog);
        for (int i = 1; i <= std::min(st.Recip.N_Ed_Planes, reciprocal::Max_Ed_Planes); ++i) {
          const auto& p = st.Recip.Ed_Planes[static_cast<std::size_t>(i - 1)];
          // An inactive plane keeps whatever its row showed before.
          if (!p.active) continue;
          gk::Grid_Put_Text(Field_Ed_Grid, i, 5, Indices("(", p.u1_hkl, ")  ") + Indices("(", p.u2_hkl, ")"));
          gk::Grid_Put_Text(Field_Ed_Grid, i, 6, Indices("[", st.Recip.Zone_Axes[static_cast<std::size_t>(i - 1)], "]"));
        }
      } else {
        orbelin::messages::Error_Message_Box(" Problem! The unit cell has not been determined! \n" +
                                             reciprocal::Search_Failure_Reason(st.Recip));
      }
      break;
    default: break;
  }
}

void EVENTO_FIELDCHANGED(Session& s) {
  auto& st = s.st;
  const gk::Event& e = st.Event_Message;
  // An event whose first two values differ is dropped entirely, without a redraw.
  if (e.values[0] != e.values[1]) return;
  const int field = e.values[0];
  const int cells = std::min(st.Recip.N_Display_Cells, reciprocal::Max_Display_Cells);
  gk::Dialog_Select(e.window);
  if (e.window == Recip_Cells_Dialog && (field == Field_Plot_Cells || field == Field_Move_Cells)) {
    auto& flags = field == Field_Plot_Cells ? st.Plot_Cell : st.Move_Cell;
    // These grids have one row with a column for each cell, so column i belongs to cell i - 1 of
    // the array.
    for (int i = 1; i <= cells; ++i) flags[static_cast<std::size_t>(i - 1)] = gk::Grid_Get_Check(field, 1, i);
  } else if (e.window == Recip_Cells_Dialog && field == Field_Cell_Ranges) {
    READ_DIALOG_RECIP_CELLS(st);
  } else if (e.window == Ed_Angles_Dialog && (field == Field_Check_All || field == Field_Uncheck_All || field == Field_Ed_Grid)) {
    const int n = std::min(st.Recip.N_Ed_Planes, reciprocal::Max_Ed_Planes);
    if (field == Field_Check_All && gk::Get_Check(Field_Check_All)) {
      // The two boxes exclude each other: ticking one clears the other before the plane rows are
      // set.
      gk::Put_Check(Field_Uncheck_All, false);
      for (int i = 1; i <= n; ++i) gk::Grid_Put_Check(Field_Ed_Grid, i, 3, true);
    } else if (field == Field_Uncheck_All && gk::Get_Check(Field_Uncheck_All)) {
      gk::Put_Check(Field_Check_All, false);
      for (int i = 1; i <= n; ++i) gk::Grid_Put_Check(Field_Ed_Grid, i, 3, false);
      // The result is dropped here so that the test below concerns the plane number just read and
      // not an earlier error.
      gk::Info_Error();
      const long plane = gk::Get_Integer(Field_Plane_Number);
      if (gk::Info_Error() == gk::Error_None && plane >= 1 && plane <= n)
        gk::Grid_Put_Check(Field_Ed_Grid, static_cast<int>(plane), 3, true);
    }
    // Has to follow the box changes above, since it takes the planes from the dialog as it now
    // stands.
    READ_DIALOG_ED_ANGLES(st, s.console);
  } else if (e.window == Dynamic_Cell_Dialog && field == Field_Dyn_Group) {
    std::string message;
    DYNAMICCELL_GETDIALOGVALUES(st, message);
    // The layout depends on the crystal system, so the group is read first and the fields are
    // arranged afterwards.
    DYNAMICCELL_CONFIGDIALOG(st);
  } else if (e.window == Dynamic_Cell_Dialog && Index_Of(Field_Dyn_Bar, field) < 6) {
    const int k = static_cast<int>(Index_Of(Field_Dyn_Bar, field));
    // The step fills the value fields before they are read back; in the other order the cell would
    // lag one bar movement behind.
    Dynamic_Cell_Step(st, k, gk::Get_Trackbar(field));
    std::string message;
    DYNAMICCELL_GETDIALOGVALUES(st, message);
  } else if (e.window == Dynamic_Cell_Dialog && Index_Of(Field_Dyn_Fine, field) < 6) {
    Dynamic_Cell_Fine(st, static_cast<int>(Index_Of(Field_Dyn_Fine, field)));
  }
  // Reached for an unmatched field too, so such an event still redraws the plot.
  gk::Select_Target(gk::Main_Window);
  DRAW_PLOT_3D(st);
}

}  // namespace visualiser::events
