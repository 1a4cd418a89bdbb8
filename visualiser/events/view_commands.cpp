/*
 * Turns menu and toolbar commands into changes of the shared state followed by a redraw.
 * Add_View_Handlers registers the handlers; those that change which reflections are listed go
 * through REDO_PLOT_2D or REDO_PLOT_3D, while pure display switches only draw again. Menu marks
 * are kept in step with the state, and some handlers read the mark to decide whether there is
 * anything to do. Plot_2D and Plot_3D say which display is on, and To_2D and To_3D set them
 * together with the toolbar and the off-screen picture.
 */
#include "visualiser/events/view_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/plot/crystal_dialogs.h"
#include "visualiser/plot/plane_drawing.h"
#include "visualiser/plot/settings_dialogs.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/reciprocal/cell_search.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace w = visualiser::window;
using orbelin::Vec3F;

namespace {

// The order counts: position k belongs to view direction k + 1, with the user's view last.
constexpr std::array<int, 4> View_Commands = {w::Cmd_View_A, w::Cmd_View_B, w::Cmd_View_C,
                                              w::Cmd_View_User};
// The position of a command here is also its index in st.Mouse_Mode, so both orders must agree.
constexpr std::array<int, 4> Mouse_Commands = {w::Cmd_Rotate_XY, w::Cmd_Rotate_Z, w::Cmd_Translate,
                                               w::Cmd_Zoom};

void Redraw(Session& s) {
  gk::Select_Target(gk::Main_Window);
  if (s.st.Plot_3D)
    plot::DRAW_PLOT_3D(s.st);
  else
    plot::DRAW_PLOT(s.st);
}

void View_Along(Session& s, int direction) {
  auto& st = s.st;
  // Direction 1, 2 or 3 picks the two reciprocal axes that span the plane: direction 1 takes
  // planes[0], the vectors (0 1 0) and (0 0 1), so the first index is the one that stays fixed in
  // a layer.
  static const std::array<std::array<std::array<float, 3>, 2>, 3> planes = {
      {{{{0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 1, 0}}}}};
  st.Plane_Vectors = planes[static_cast<std::size_t>(direction - 1)];
  st.View_Direction = direction;
  // The user's view sits at k = 3, which direction - 1 never reaches, so its mark is cleared here.
  for (int k = 0; k < 4; ++k) gk::Menu_Set_Checked(View_Commands[k], k == direction - 1);
  for (int c : {w::Cmd_Layer_Up, w::Cmd_Layer_Down, w::Cmd_Rec_Cell}) gk::Menu_Set_Enabled(c, true);
  REDO_PLOT_2D(s);
}

// A toggle reads its own mark: on when it was off.
bool Toggle(int command) {
  const bool on = !gk::Menu_Checked(command);
  gk::Menu_Set_Checked(command, on);
  return on;
}

void Mouse_Mode(Session& s, int mode) {
  for (int k = 0; k < 4; ++k) {
    s.st.Mouse_Mode[static_cast<std::size_t>(k)] = k == mode;
    gk::Menu_Set_Checked(Mouse_Commands[static_cast<std::size_t>(k)], k == mode);
  }
}

void To_2D(Session& s) {
  auto& st = s.st;
  if (st.Bitmap_3D > 0) gk::Bitmap_Destroy(st.Bitmap_3D);
  // Zero tells New_Bitmap that there is no picture to free; a stale number would be destroyed
  // twice.
  st.Bitmap_3D = 0;
  st.Plot_2D = true;
  st.Plot_3D = false;
  gk::Menu_Set_Checked(w::Cmd_View_2D, true);
  gk::Menu_Set_Checked(w::Cmd_View_3D, false);
  gk::Set_Second_Toolbar(gk::Main_Window, w::Plane_Toolbar);
  Observed_On(st, false);
  gk::Select_Target(gk::Main_Window);
  plot::INIT_DISPLAY();
  REDO_PLOT_2D(s);
}

void To_3D(Session& s) {
  auto& st = s.st;
  st.Plot_2D = false;
  st.Plot_3D = true;
  gk::Menu_Set_Checked(w::Cmd_View_2D, false);
  gk::Menu_Set_Checked(w::Cmd_View_3D, true);
  gk::Set_Second_Toolbar(gk::Main_Window, w::View3D_Toolbar);
  st.Mouse_Mode[0] = true;
  gk::Menu_Set_Checked(w::Cmd_Rotate_XY, true);
  reciprocal::LIST_REFLEC_3D(st.Recip);
  reciprocal::RECIP_CELL_3D(st.Recip);
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  New_Bitmap(st);
  Observed_On(st, false);
  plot::DRAW_PLOT_3D(st);
}

void Redo(Session& s) {
  if (s.st.Plot_2D)
    REDO_PLOT_2D(s);
  else if (s.st.Plot_3D)
    REDO_PLOT_3D(s);
}

// The drawn cells back to their size before the zooms.
void Undo_Zoom(state::Quendra_State& st) {
  // Dividing by the factor reverses the zooms: an axis of 0.25 zoomed by 1.1 to 0.275 returns to
  // 0.25. A factor of 0 would divide by zero, so the axes are then left alone. Setting the factor
  // to 1 makes a second call harmless.
  if (st.Zoom_Factor != 0.0f)
    for (auto& cell : st.Recip.Cell_Vectors_View)
      for (auto& v : cell)
        for (auto& c : v) c /= st.Zoom_Factor;
  st.Zoom_Factor = 1.0f;
}

void User_View(Session& s) {
  auto& st = s.st;
  // Chosen again while marked, the command leaves the user's view for direction 3; View_Along also
  // enables the layer and cell commands that are disabled below.
  if (gk::Menu_Checked(w::Cmd_View_User)) {
    gk::Menu_Set_Checked(w::Cmd_View_User, false);
    View_Along(s, 3);
    return;
  }
  for (int c : {w::Cmd_View_A, w::Cmd_View_B, w::Cmd_View_C, w::Cmd_Rec_Cell})
    gk::Menu_Set_Checked(c, false);
  gk::Menu_Set_Checked(w::Cmd_View_User, true);
  gk::Menu_Set_Enabled(w::Cmd_Layer_Up, false);
  gk::Menu_Set_Enabled(w::Cmd_Layer_Down, false);
  st.Plot_Cell[0] = false;
  gk::Menu_Set_Enabled(w::Cmd_Rec_Cell, false);
  // Only a result of 0 replaces the plane by the two basis vectors of the zone and lists its
  // reflections; otherwise the plane held before is drawn again.
  if (plot::VIEW_ZONE_AXIS(st) == 0) {
    st.Plane_Vectors = {
        {{float(st.Zone_Basis_1[0]), float(st.Zone_Basis_1[1]), float(st.Zone_Basis_1[2])},
         {float(st.Zone_Basis_2[0]), float(st.Zone_Basis_2[1]), float(st.Zone_Basis_2[2])}}};
    const auto& pv = st.Plane_Vectors;
    reciprocal::LIST_REFLEC_PLANE(st.Recip, {pv[0][0], pv[0][1], pv[0][2]},
                                  {pv[1][0], pv[1][1], pv[1][2]}, st.Recip.D_Min);
    if (st.Recip.Error_Flag) return;
  }
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  plot::DRAW_PLOT(st);
}

// The cell search: the cell found becomes the crystal cell of the status
// bar and of the display, which is built on it again, and is shown to the
// user (the search's report goes to the console).  Spots made from the
// job's reflections take their indices in the found cell; when these differ
// from the job's, the job's space group no longer describes them, and P 1
// takes its place until the user chooses the group of the found cell.
void Determine_Cell(Session& s) {
  auto& st = s.st;
  if (st.Plot_2D && st.Recip.Spots.N_Spots == 0 && st.Recip.Obs_Reflections.NRef > 0) {
    // The plane's view has not made the observed reflections its spots, as
    // the 3-D view does: they are made here, the plane's lists kept.
    const auto reflections = st.Recip.Gen_Reflections;
    const auto cartesian = st.Recip.Gen_Cartesian;
    // This call replaces the generated lists, hence the copies taken before it and put back after
    // it.
    reciprocal::LIST_REFLEC_3D(st.Recip);
    st.Recip.Gen_Reflections = reflections;
    st.Recip.Gen_Cartesian = cartesian;
  }
  // Asked before the search, because the search gives the spots new indices.
  const bool observed = reciprocal::Spots_Are_Observed(st.Recip);
  if (!reciprocal::SEARCH_SHORTEST_VECTORS(st.Recip, s.console)) {
    orbelin::messages::Error_Message_Box(" Problem! The unit cell has not been determined! \n" +
                                         reciprocal::Search_Failure_Reason(st.Recip));
    return;
  }
  const auto& cell = st.Recip.Display_Cells[0];
  char text[256];
  std::snprintf(text, sizeof text,
                "Unit cell determined from the spots:\n\n"
                "a = %.4f   b = %.4f   c = %.4f\nalpha = %.3f   beta = %.3f   gamma = %.3f\n\n%s\nR factor: %.4f",
                cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2],
                st.Recip.Found_Cell_Type.c_str(), st.Recip.Found_R);
  std::string said = text;
  if (observed && reciprocal::Reindex_Observed(st.Recip)) {
    // The symbol is copied before Set_SpaceGroup overwrites st.SpG, since the message names the
    // old group.
    const std::string old_group(orbelin::text::Trim(st.SpG.HM_Symbol));
    orbelin::symmetry::Set_SpaceGroup("P 1", st.SpG);
    said += "\n\nThe reflections are indexed in this cell; the space group " + old_group +
            " of the job's cell is replaced by P 1 (Settings > Change Space Group chooses the group of this cell).";
    w::WRITE_SPGR_STATUSBAR(st.SpG);
  }
  w::WRITE_CELL_STATUSBAR(cell);
  if (st.Plot_2D) {
    REDO_PLOT_2D(s);
  } else if (st.Plot_3D) {
    // The spots keep the indices the search gave them; the cell axes follow.
    reciprocal::RECIP_CELL_3D(st.Recip);
    gk::Select_Target(gk::Main_Window);
    plot::DRAW_PLOT_3D(st);
  }
  // Shown last, so the status bar and the display already carry the new cell while the user reads.
  orbelin::messages::Info_Message_Box(said);
}

// In the 2-D display only the flag changes. In the 3-D display it is also copied to Plot_Cell[0],
// and the dialog of the cells opens and closes with it.
void Reciprocal_Cell(Session& s, int command) {
  auto& st = s.st;
  st.Show_Rec_Cell = Toggle(command);
  if (st.Plot_3D) {
    st.Plot_Cell[0] = st.Show_Rec_Cell;
    if (st.Show_Rec_Cell) {
      st.Dialog_Cells_Open = true;
      plot::DIALOG_RECIP_CELLS(st);
    } else if (st.Dialog_Cells_Open) {
      // Clearing the flag with the unload keeps a later switch-off from unloading the dialog
      // twice.
      gk::Dialog_Unload(plot::Recip_Cells_Dialog);
      st.Dialog_Cells_Open = false;
    }
  }
  Redraw(s);
}

void Resolution_Circles(Session& s) {
  auto& st = s.st;
  // Kept from before the dialog, which can change D_Min: a change from 1.00 to 1.05 exceeds 0.01
  // and rebuilds the list, an unchanged value just draws the plot again.
  const float d_min = st.Recip.D_Min;
  plot::DIALOG_RESOLUTION_CIRCLES(st);
  if (std::fabs(st.Recip.D_Min - d_min) > 0.01f) {
    REDO_PLOT_2D(s);
    return;
  }
  gk::Select_Target(gk::Main_Window);
  plot::DRAW_PLOT(st);
}

}  // namespace

void Add_View_Handlers(Commands& t) {
  t.Handle({w::Cmd_View_A, w::Cmd_View_B, w::Cmd_View_C}, [](Session& s, int command) {
    if (gk::Menu_Checked(command)) return;
    View_Along(s, command == w::Cmd_View_A ? 1 : command == w::Cmd_View_B ? 2 : 3);
  });
  t.Handle({w::Cmd_Layer_Up, w::Cmd_Layer_Down}, [](Session& s, int command) {
    auto& st = s.st;
    const int d = st.View_Direction;
    if (d >= 1 && d <= 3) {
      auto& layer = st.Recip.Layer[static_cast<std::size_t>(d - 1)];
      const auto& range = st.Recip.Layer_Range[static_cast<std::size_t>(d - 1)];
      // The layer stops at the ends of its range: at 3 in a range of -3 to 3, up gives min(4, 3) =
      // 3.
      layer = command == w::Cmd_Layer_Up ? std::min(layer + 1, range[1]) : std::max(layer - 1, range[0]);
    }
    Redraw(s);
  });
  t.Handle({w::Cmd_I_Obs, w::Cmd_I_Calc, w::Cmd_I_Diff}, [](Session& s, int command) {
    s.st.Recip.Intensity_Mode = command == w::Cmd_I_Obs ? 0 : command == w::Cmd_I_Calc ? 1 : 2;
    for (int c : {w::Cmd_I_Obs, w::Cmd_I_Calc, w::Cmd_I_Diff}) gk::Menu_Set_Checked(c, c == command);
    gk::Select_Target(gk::Main_Window);
    plot::DRAW_PLOT(s.st);
  });
  // The conditional yields a reference to one of the two flags, so the assignment stores the new
  // mark in the flag that belongs to the command.
  t.Handle({w::Cmd_Show_Resolution, w::Cmd_Absences}, [](Session& s, int command) {
    (command == w::Cmd_Show_Resolution ? s.st.Show_Resolution : s.st.Show_Absences) = Toggle(command);
    gk::Select_Target(gk::Main_Window);
    plot::DRAW_PLOT(s.st);
  });
  t.Handle(w::Cmd_Observed, [](Session& s, int command) {
    s.st.Show_Observed = Toggle(command);
    Redraw(s);
  });
  t.Handle(w::Cmd_Rec_Cell, [](Session& s, int command) { Reciprocal_Cell(s, command); });
  t.Handle(w::Cmd_Res_Circles, [](Session& s, int) { Resolution_Circles(s); });
  t.Handle(w::Cmd_Dynamic_Cell, [](Session& s, int) { plot::DIALOG_DYNAMIC_CELL(s.st); });
  t.Handle(w::Cmd_ED_Angles, [](Session& s, int) {
    plot::DIALOG_ED_ANGLES(s.st);
    s.st.Dialog_ED_Open = true;
  });
  t.Handle(w::Cmd_Determine_Cell, [](Session& s, int) { Determine_Cell(s); });
  t.Handle(w::Cmd_View_2D, [](Session& s, int command) {
    if (!gk::Menu_Checked(command)) To_2D(s);
  });
  t.Handle(w::Cmd_View_3D, [](Session& s, int command) {
    if (!gk::Menu_Checked(command)) To_3D(s);
  });
  t.Handle({w::Cmd_Rotate_XY, w::Cmd_Rotate_Z, w::Cmd_Translate, w::Cmd_Zoom}, [](Session& s, int command) {
    if (gk::Menu_Checked(command)) return;
    // The search always succeeds, as the handler is registered for the same four commands that
    // Mouse_Commands holds.
    const auto it = std::find(Mouse_Commands.begin(), Mouse_Commands.end(), command);
    Mouse_Mode(s, static_cast<int>(it - Mouse_Commands.begin()));
  });
  t.Handle(w::Cmd_View_User, [](Session& s, int) { User_View(s); });
  t.Handle(w::Cmd_Unit_Cells, [](Session& s, int) {
    if (plot::DIALOG_CELL(s.st) == 0) Redo(s);
  });
  t.Handle(w::Cmd_Space_Group, [](Session& s, int) {
    if (plot::DIALOG_SPACEGROUP(s.st) == 0) Redo(s);
  });
  t.Handle({w::Cmd_D_Min, w::Cmd_XYZ_Limits}, [](Session& s, int command) {
    const int result = command == w::Cmd_D_Min ? plot::DIALOG_DMIN(s.st) : plot::DIALOG_LIMITS_XYZ(s.st);
    // The zoom is undone whatever the dialog returned; the lists are rebuilt only on 0.
    Undo_Zoom(s.st);
    if (result == 0) Redo(s);
  });
  t.Handle(w::Cmd_New_Centre, [](Session& s, int) {
    // Back to the x-y rotation with no shift; turns and zoom are left as they are.
    Mouse_Mode(s, 0);
    s.st.Shift_3D = {0.0f, 0.0f};
    gk::Select_Target(gk::Main_Window);
    plot::DRAW_PLOT_3D(s.st);
  });
}

}  // namespace visualiser::events
