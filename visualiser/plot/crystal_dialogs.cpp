/*
 * Shows five modal dialogs and carries what the user confirms into the shared Quendra_State.
 * Declare_Crystal_Dialogs registers the layouts first; each dialog function then loads its layout,
 * puts the current values into the fields, waits in Show and reads the fields back only after OK.
 * A cell or space group that the crystallographic library refuses brings up a message box, and a
 * saved value replaces it. The cell dialog also rebuilds the reciprocal vectors, because the 3-D
 * view depends on them. Each path ends by unloading the dialog.
 */
#include "visualiser/plot/crystal_dialogs.h"

#include <array>
#include <cstdio>
#include <string>

#include "guikit/dialogs.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/window/main_window.h"

namespace visualiser::plot {

namespace gk = guikit;
namespace text = orbelin::text;
using orbelin::crystal::Cell_Type;

namespace {

// These ids tie the layouts declared below to the reads and writes in the dialog functions, so
// both sides must use the same constant.
constexpr int Field_Cell_1 = 1042, Field_Cell_2 = 1043, Field_Cell_3 = 1045, Field_Multiple = 1044;
constexpr int Field_Group = 1039;
constexpr int Field_Dmin = 1040, Field_Dmax = 1065, Field_Lambda = 1041;
constexpr int Field_Limits = 1063, Field_Default = 1064;
constexpr int Field_Zone = 1034;

// One typed line read as numbers. Only the first `count` entries come from the line, so callers
// compare count with what they need before they use the arrays.
struct Numbers {
  std::array<float, 12> reals{};
  std::array<int, 12> integers{};
  int count = 0;
};

// Both arrays are filled from the same line: the cell dialog takes the reals, the zone axis the
// integers.
Numbers Numbers_Of(const std::string& line) {
  Numbers n;
  text::GETNUM(line, n.reals, n.integers, n.count);
  return n;
}

// Three fields of 11 and three of 10 characters make 63, which fits the buffer with its end mark.
// The text is parsed again after OK, so the widths must leave blanks between the numbers, as they
// do for lengths below 10000. OK without an edit therefore rebuilds the cell from these rounded
// digits.
std::string Cell_Text(const Cell_Type& c) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%11.5f%11.5f%11.5f%10.3f%10.3f%10.3f", c.Lengths[0],
                c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]);
  return buffer;
}

// Builds the cell from six numbers; on a refusal the box and the fallback.
void Build(const Numbers& n, Cell_Type& cell, const Cell_Type& fallback) {
  orbelin::crystal::Build_Crystal_Cell({n.reals[0], n.reals[1], n.reals[2]},
                                       {n.reals[3], n.reals[4], n.reals[5]}, cell);
  // The flag is shared by the whole library, so it is tested right after the build, before another
  // cell can change it.
  if (orbelin::crystal::Crystal_Metrics_Error.flag) {
    orbelin::messages::Error_Message_Box(orbelin::crystal::Crystal_Metrics_Error.message);
    cell = fallback;
  }
}

// Blocks until the dialog closes. Button 1 is the OK of every layout here; any other result counts
// as a cancel.
int Show() {
  const int button = gk::Dialog_Show(gk::Dialog_Mode::Modal);
  return button == 1 ? 0 : -1;
}

// Uses the D_Min now in the state, which must be non-zero and already updated: 0.8 gives -1.25 to
// 1.25 on all three axes.
void Set_Default_Limits(state::Quendra_State& st) {
  for (auto& axis : st.Recip.Xyz_Limits) axis = {-1.0f / st.Recip.D_Min, 1.0f / st.Recip.D_Min};
}

}  // namespace

// The push buttons must keep the ids 1 and 2, because Show recognises a confirmation by the value
// 1.
void Declare_Crystal_Dialogs() {
  using gk::Control;
  gk::Define_Dialog({Cell_Dialog,
                     "Unit Cell Parameters",
                     0,
                     0,
                     {{Field_Cell_1, Control::Text, "Cell Parameters (1)"},
                      {Field_Cell_2, Control::Text, "Cell Parameters (2)"},
                      {Field_Cell_3, Control::Text, "Cell Parameters (3)"},
                      {Field_Multiple, Control::Check,
                       "Use multiple unit cells for 3d representations. If not checked only the "
                       "first cell parameters are read."},
                      {1, Control::Push_Button, "OK"},
                      {2, Control::Push_Button, "Cancel"}}});
  gk::Define_Dialog({Space_Group_Dialog,
                     "Space Group",
                     0,
                     0,
                     {{Field_Group, Control::Text, "Space Group Symbol or number"},
                      {1, Control::Push_Button, "OK"},
                      {2, Control::Push_Button, "Cancel"}}});
  gk::Control_Spec dmin{Field_Dmin, Control::Real, "D_Min (Angstroms)"};
  dmin.format = "(F10.4)";
  gk::Control_Spec dmax{Field_Dmax, Control::Real, "D_Max (Angstroms)"};
  dmax.format = "(F10.4)";
  gk::Control_Spec lambda{Field_Lambda, Control::Real, "Wavelength"};
  lambda.format = "(F10.5)";
  gk::Define_Dialog(
      {Dmin_Dialog,
       "Resolution and Wavelength",
       0,
       0,
       {dmin, dmax, lambda, {1, Control::Push_Button, "OK"}, {2, Control::Push_Button, "Cancel"}}});
  gk::Control_Spec grid{Field_Limits, Control::Grid, "Limits"};
  grid.columns = {{"Minimum", gk::Column_Kind::Real, 12, "(F10.4)"},
                  {"Maximum", gk::Column_Kind::Real, 12, "(F10.4)"}};
  // One row for each Cartesian axis, matching the three pairs of Xyz_Limits.
  grid.rows = 3;
  gk::Define_Dialog(
      {Limits_Dialog,
       "XYZ Limits",
       0,
       0,
       {{2001, Control::Label,
         "Limits in reciprocal Angstrom along the Cartesian axes; by default -1/dmin and "
         "+1/dmin"},
        grid,
        {Field_Default, Control::Check, "Default Values"},
        {1, Control::Push_Button, "OK"},
        {2, Control::Push_Button, "Cancel"}}});
  gk::Define_Dialog({Zone_Axis_Dialog,
                     "Zone Axis Direction",
                     0,
                     0,
                     {{Field_Zone, Control::Text, "Direction [uvw]:"},
                      {1, Control::Push_Button, "OK"},
                      {2, Control::Push_Button, "Cancel"}}});
}

int DIALOG_CELL(state::Quendra_State& st) {
  auto& rs = st.Recip;
  gk::Dialog_Load(Cell_Dialog);
  gk::Put_Text(Field_Cell_1, Cell_Text(rs.Display_Cells[0]));
  // A copy, not a reference: Build writes into Display_Cells[0] itself, and the fallback must
  // still hold the old cell if that is refused.
  const Cell_Type first = rs.Display_Cells[0];
  if (rs.N_Display_Cells > 1) gk::Put_Text(Field_Cell_2, Cell_Text(rs.Display_Cells[1]));
  if (rs.N_Display_Cells > 2) gk::Put_Text(Field_Cell_3, Cell_Text(rs.Display_Cells[2]));
  const int result = Show();
  if (result == 0) {
    const bool multiple = gk::Get_Check(Field_Multiple);
    const std::string line(text::Trim_Right(gk::Get_Text(Field_Cell_1)));
    if (!line.empty()) {
      const Numbers n = Numbers_Of(line);
      // A short line leaves the cell as it was and the dialog still counts as confirmed; numbers
      // after the sixth are ignored.
      if (n.count < 6)
        orbelin::messages::Error_Message_Box(
            "6 real numbers should be given for the cell parameters");
      else
        Build(n, rs.Display_Cells[0], first);
    }
    if (multiple) {
      // Pairs of field id and cell number; numbers start at 1, so cell 2 is stored at index 1.
      const std::array<std::pair<int, int>, 2> more = {{{Field_Cell_2, 2}, {Field_Cell_3, 3}}};
      for (const auto& [field, number] : more) {
        const std::string t(text::Trim_Right(gk::Get_Text(field)));
        if (t.empty()) continue;
        const Numbers n = Numbers_Of(t);
        // Incomplete lines for the further cells are passed over without a box, unlike the first
        // cell.
        if (n.count < 6) continue;
        Build(n, rs.Display_Cells[static_cast<std::size_t>(number - 1)], first);
        // The count can only rise here: with three cells in use, reading cell 2 again leaves it at
        // 3.
        rs.N_Display_Cells = std::max(rs.N_Display_Cells, number);
      }
    }
  }
  // Runs after a cancel as well, then with unchanged cells. It has to follow the edits, since it
  // derives the reciprocal vectors from them.
  reciprocal::RECIP_CELL_3D(rs);
  window::WRITE_CELL_STATUSBAR(rs.Display_Cells[0]);
  gk::Dialog_Unload(Cell_Dialog);
  return result;
}

int DIALOG_SPACEGROUP(state::Quendra_State& st) {
  // Set_SpaceGroup writes straight into st.SpG, so the whole record is saved to undo a refused
  // symbol.
  const orbelin::symmetry::Spg_Record kept = st.SpG;
  gk::Dialog_Load(Space_Group_Dialog);
  gk::Put_Text(Field_Group, st.SpG.HM_Symbol);
  const int result = Show();
  if (result == 0) {
    std::string symbol(text::Trim_Right(gk::Get_Text(Field_Group)));
    if (symbol.size() > 30) symbol.resize(30);
    // The second trim matters after the cut: a text that starts with 30 blanks is blank once
    // shortened, and a blank entry keeps the present group.
    if (!text::Trim_Right(symbol).empty()) {
      orbelin::symmetry::Set_SpaceGroup(symbol, st.SpG);
      if (orbelin::symmetry::Symm_Error.flag) {
        orbelin::messages::Error_Message_Box(orbelin::symmetry::Symm_Error.message);
        st.SpG = kept;
      }
    }
  }
  window::WRITE_SPGR_STATUSBAR(st.SpG);
  gk::Dialog_Unload(Space_Group_Dialog);
  return result;
}

int DIALOG_DMIN(state::Quendra_State& st) {
  auto& rs = st.Recip;
  gk::Dialog_Load(Dmin_Dialog);
  gk::Put_Real(Field_Dmin, rs.D_Min);
  gk::Put_Real(Field_Dmax, st.D_Max);
  gk::Put_Real(Field_Lambda, rs.Wavelength);
  const float old = rs.D_Min;
  const int result = Show();
  if (result == 0) {
    rs.D_Min = static_cast<float>(gk::Get_Real(Field_Dmin));
    st.D_Max = static_cast<float>(gk::Get_Real(Field_Dmax));
    rs.Wavelength = static_cast<float>(gk::Get_Real(Field_Lambda));
    // A smaller D_Min reaches further out, so the limits grow with it: from 0.8 to 0.5 they become
    // -2 to 2. When D_Min is raised or unchanged, limits set by the user stay.
    if (rs.D_Min < old) Set_Default_Limits(st);
  }
  gk::Dialog_Unload(Dmin_Dialog);
  return result;
}

int DIALOG_LIMITS_XYZ(state::Quendra_State& st) {
  auto& limits = st.Recip.Xyz_Limits;
  gk::Dialog_Load(Limits_Dialog);
  // Grid rows and columns count from 1, the array from 0, hence the added ones here and in the
  // reading loop.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) gk::Grid_Put_Real(Field_Limits, r + 1, c + 1, limits[r][c]);
  const int result = Show();
  if (result == 0) {
    // The check box wins over whatever stands in the grid.
    if (gk::Get_Check(Field_Default)) {
      Set_Default_Limits(st);
    } else {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
          limits[r][c] = static_cast<float>(gk::Grid_Get_Real(Field_Limits, r + 1, c + 1));
    }
  }
  gk::Dialog_Unload(Limits_Dialog);
  return result;
}

int VIEW_ZONE_AXIS(state::Quendra_State& st) {
  gk::Dialog_Load(Zone_Axis_Dialog);
  int result = Show();
  if (result == 0) {
    std::string line(text::Trim_Right(gk::Get_Text(Field_Zone)));
    if (line.size() > 40) line.resize(40);
    // An empty line gives a count of 0 and so ends as -1, like a line with fewer than three
    // numbers.
    const Numbers n = line.empty() ? Numbers{} : Numbers_Of(line);
    if (n.count < 3) {
      result = -1;
    } else {
      const orbelin::Vec3I uvw{n.integers[0], n.integers[1], n.integers[2]};
      orbelin::crystal::Zone_Basis zone;
      bool found = false;
      // Looks for two reflections that span the plane belonging to [uvw], using the first cell and
      // the current D_Min.
      orbelin::crystal::Integer_Vector_Search(st.Recip.D_Min, uvw, st.Recip.Display_Cells[0], zone,
                                              found);
      st.Zone_Axis = uvw;
      if (found) {
        st.Zone_Basis_1 = zone.Basis_1;
        st.Zone_Basis_2 = zone.Basis_2;
        // View 4 is the zone-axis view. It is switched on only together with a new basis; with no
        // plane found the former view and basis remain.
        st.View_Direction = 4;
        result = 0;
      } else {
        result = 1;
      }
    }
  }
  gk::Dialog_Unload(Zone_Axis_Dialog);
  return result;
}

}  // namespace visualiser::plot
