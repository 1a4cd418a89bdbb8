/*
 * Moves, scales and normalizes the loaded profiles in place, and edits the wavelengths of the
 * first one. The offset and the two scaling commands share one grid dialog loop, which hands back
 * the chosen rows and up to three numbers; in manual mode they return 0 without touching the data
 * and leave the selection to their caller. Shifting and normalizing act on the whole list and
 * recompute limits from the points. The shift steps stay in the state between calls, because a new
 * shift is applied as the difference from the last one.
 */
#include "plotter/profile_transforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;

// Holds what sets the three grid dialogs apart. Position k means the same quantity in fields, in
// the labels of the definition and in the values handed back by the loop, so the three must keep
// the same order.
struct Grid_Dialog {
  int dialog, grid;
  std::array<int, 3> fields;  // 0: unused
  int manual_box;
  const char* nothing_chosen;
};
constexpr Grid_Dialog Offset_Spec{Offset_Dialog, 1340, {1341, 1342, 0}, 1343,
                                  "No files have been selected for offset/align. Operation cancelled"};
constexpr Grid_Dialog Scale_X_Spec{Scale_X_Dialog, 1416, {1418, 1419, 1420}, 1417,
                                   "No files have been selected for scaling X. Operation cancelled"};
constexpr Grid_Dialog Scale_Y_Spec{Scale_Y_Dialog, 1412, {1413, 1414, 1415}, 1411,
                                   "No files have been selected for scaling Y. Operation cancelled"};

struct Tube {
  const char* anode;
  float k_alpha1, k_alpha2, k_beta;
};
// Wavelengths in ångström. The position counted from 1 is the anode number, and the drop-down
// lists the anodes in the same order behind "User define": Cu is anode 3 and option 4. A new tube
// has to go into both lists at the same place.
constexpr std::array<Tube, 7> Tube_Lines = {{{"Cr", 2.28988f, 2.29428f, 2.08480f},
                                             {"Fe", 1.93631f, 1.94043f, 1.75650f},
                                             {"Cu", 1.54059f, 1.54431f, 1.39220f},
                                             {"Mo", 0.70932f, 0.71360f, 0.63225f},
                                             {"Ag", 0.55942f, 0.56380f, 0.49708f},
                                             {"Co", 1.78919f, 1.79321f, 1.62083f},
                                             {"Ni", 1.65805f, 1.66199f, 1.50017f}}};
// Shown in the fourth row whatever the anode is; OK does not read that row back.
constexpr float Tungsten_L_Alpha1 = 1.4763f;
constexpr int Anode_List = 1712, Lines_Grid = 1713;

// Kinds that the grid dialogs never hand back as selected: their check box is locked, "Select all"
// passes over them and OK tests them once more.
bool fixed_kind(const Profile_File_Record& r) {
  const std::string kind = Profile_Kind(r);
  return kind == "PRF" || kind == "MONO";
}

// The common part of the three grid dialogs; values gets the value fields.
int run_grid_dialog(Plotter_State& st, const Grid_Dialog& d, bool& manual, std::vector<int>& selected,
                    std::array<float, 3>& values, std::string& message) {
  // One call defines all the dialogs of this group, so looking for this one is enough.
  if (guikit::Dialog_Description(d.dialog) == nullptr) Define_Profile_Transform_Dialogs();
  manual = true;
  guikit::Dialog_Load(d.dialog);
  guikit::Grid_Rows(d.grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Label_Row(d.grid, i, std::to_string(i));
    guikit::Grid_Put_Text(d.grid, i, 1, std::string(Trim_Right(st.record(i).file_name)));
    guikit::Grid_Put_Text(d.grid, i, 2, Profile_Kind(st.record(i)));
    guikit::Grid_Put_Check(d.grid, i, 3, false);
    if (fixed_kind(st.record(i))) guikit::Grid_Cell_State(d.grid, i, 3, guikit::Field_State::Read_Only);
  }
  // The value fields start disabled to agree with the manual box, which starts checked.
  for (int f : d.fields)
    if (f != 0) guikit::Set_Field_State(f, guikit::Field_State::Disabled);
  guikit::Put_Check(d.manual_box, true);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  int status = -1;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // The dialog is semi-modeless, so the plot behind it can be uncovered while this loop takes
    // the events, and it has to be redrawn from here.
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != d.dialog) continue;
    // The field calls below name a control but no dialog, so this one is made current first.
    guikit::Dialog_Select(d.dialog);
    if (e.kind == guikit::Event_Kind::Close_Request) {
      message = "Cancelled";
      break;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed && e.values[0] == d.manual_box) {
      manual = guikit::Get_Check(d.manual_box);
      for (int f : d.fields)
        if (f != 0) guikit::Set_Field_State(f, manual ? guikit::Field_State::Disabled : guikit::Field_State::Enabled);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    const int button = e.values[0];
    if (button == 1332 || button == 1333) {
      for (int i = 1; i <= st.nperfiles; ++i)
        guikit::Grid_Put_Check(d.grid, i, 3, button == 1332 && !fixed_kind(st.record(i)));
      continue;
    }
    if (button == 2) {
      message = "Cancelled";
      break;
    }
    if (button != 1) continue;
    manual = guikit::Get_Check(d.manual_box);
    // Filled only on OK, with one entry per profile at index i - 1. Rows 1 and 3 checked out of
    // three give {1, 0, 1}. After a cancel the caller's vector is unchanged.
    selected.assign(static_cast<std::size_t>(st.nperfiles), 0);
    bool any = false;
    for (int i = 1; i <= st.nperfiles; ++i)
      if (!fixed_kind(st.record(i)) && guikit::Grid_Get_Check(d.grid, i, 3)) {
        selected[static_cast<std::size_t>(i - 1)] = 1;
        any = true;
      }
    // OK with no row checked ends the dialog instead of waiting for another try, and status is
    // still -1.
    if (!any) {
      message = d.nothing_chosen;
      break;
    }
    // Also read in manual mode, where the callers ignore the numbers. A field number of 0 has no
    // control behind it and yields 0.
    for (std::size_t k = 0; k < 3; ++k)
      values[k] = d.fields[k] != 0 ? static_cast<float>(guikit::Get_Real(d.fields[k])) : 0.0f;
    status = 0;
    break;
  }
  // Every way out of the loop passes here, so the change reports are switched off and the dialog
  // is unloaded after a cancel as well.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(d.dialog);
  return status;
}

// Recomputes the limits over the points that count. If there are none, the minimum stays at the
// largest float and the maximum at its negative. x_too is false where the x values have not
// changed.
void limits_from_points(Diffraction_Pattern& p, bool x_too) {
  constexpr float big = std::numeric_limits<float>::max();
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(p.n_points, 0)), p.y.size());
  if (x_too) {
    p.x_min = big;
    p.x_max = -big;
    for (std::size_t i = 0; i < std::min(n, p.x.size()); ++i) {
      p.x_min = std::min(p.x_min, p.x[i]);
      p.x_max = std::max(p.x_max, p.x[i]);
    }
  }
  p.y_min = big;
  p.y_max = -big;
  for (std::size_t i = 0; i < n; ++i) {
    p.y_min = std::min(p.y_min, p.y[i]);
    p.y_max = std::max(p.y_max, p.y[i]);
  }
}

// The smaller of n_points and the vector's length counts, so the loops stay inside the vector:
// n_points 5 with 3 values gives 3. A negative n_points counts as 0.
std::size_t point_count(const Diffraction_Pattern& p, const std::vector<float>& v) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(p.n_points, 0)), v.size());
}

// Anode 0 blanks the three K lines for the user's own entries; otherwise anode must be a position
// in Tube_Lines counted from 1.
void fill_tube_rows(int anode) {
  for (int row = 1; row <= 3; ++row) {
    if (anode == 0) {
      guikit::Grid_Put_Text(Lines_Grid, row, 1, "");
      continue;
    }
    const Tube& t = Tube_Lines[static_cast<std::size_t>(anode - 1)];
    guikit::Grid_Put_Real(Lines_Grid, row, 1, row == 1 ? t.k_alpha1 : row == 2 ? t.k_alpha2 : t.k_beta);
  }
  guikit::Grid_Put_Real(Lines_Grid, 4, 1, Tungsten_L_Alpha1);
  guikit::Grid_Cell_State(Lines_Grid, 4, 1, guikit::Field_State::Read_Only);
}

}  // namespace

void Define_Profile_Transform_Dialogs() {
  using guikit::Column_Kind;
  using guikit::Control;
  // The check box has to stay the third column, since the event loop reads and writes it by that
  // number. A field number of 0 adds no control, and its label goes unused.
  auto grid_dialog = [](const Grid_Dialog& g, const char* title, std::array<const char*, 3> labels,
                        const char* manual_label, const char* format) {
    guikit::Dialog_Spec d{g.dialog, title, 0, 0, {}};
    guikit::Control_Spec grid{g.grid, Control::Grid, ""};
    grid.columns = {{"Filename", Column_Kind::Label, 30}, {"Type", Column_Kind::Label, 10},
                    {"Sel", Column_Kind::Check, 4}};
    d.controls.push_back(grid);
    d.controls.push_back({1330, Control::Label, "PRF type profiles can't be selected"});
    for (std::size_t k = 0; k < 3; ++k)
      if (g.fields[k] != 0) {
        guikit::Control_Spec c{g.fields[k], Control::Real, labels[k]};
        c.format = format;
        d.controls.push_back(c);
      }
    d.controls.push_back({g.manual_box, Control::Check, manual_label});
    d.controls.push_back({1332, Control::Push_Button, "Select all"});
    d.controls.push_back({1333, Control::Push_Button, "Deselect all"});
    d.controls.push_back({1, Control::Push_Button, "OK"});
    d.controls.push_back({2, Control::Push_Button, "Cancel"});
    guikit::Define_Dialog(d);
  };
  grid_dialog(Offset_Spec, "Offset/Align profiles", {"Offset X", "Offset Y", ""}, "Align manually from graphic",
              "(F10.4)");
  grid_dialog(Scale_X_Spec, "Scaling X profiles", {"X reference (fixe) :", "Present X value :", "New X value :"},
              "Scaling X manually from graphic", "(F12.1)");
  grid_dialog(Scale_Y_Spec, "Scaling Y profiles", {"Y reference (fixe) :", "Present Y value :", "New Y value :"},
              "Scaling Y manually from graphic", "(F12.1)");
  {
    guikit::Dialog_Spec d{Shift_Dialog, "Shift profiles", 0, 0, {}};
    // Two rows, new and last values, of the x and y shifts side by side.
    auto beside = [](guikit::Control_Spec c) {
      c.same_row = true;
      return c;
    };
    d.controls = {{1338, Control::Label, "New value"},
                  {1334, Control::Real, "Shift X"},
                  beside({1335, Control::Real, "Shift Y"}),
                  {1339, Control::Label, "Last value"},
                  {1336, Control::Real, ""},
                  beside({1337, Control::Real, ""}),
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"}};
    guikit::Define_Dialog(d);
  }
  {
    guikit::Dialog_Spec d{Normalize_Dialog, "Normalize Profiles (Same Monitor)", 0, 0, {}};
    d.controls = {{1345, Control::Real, "Average Monitor:"},
                  {1346, Control::Real, "Normalization Monitor:"},
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"}};
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Spectral_Lines_Dialog, "Wavelengths for Spectral Lines", 0, 0, {}};
  guikit::Control_Spec anodes{Anode_List, Control::Drop_Down, "Wavelength:"};
  anodes.items = {"User define", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"};
  guikit::Control_Spec grid{Lines_Grid, Control::Grid, ""};
  grid.columns = {{"Wavelength", Column_Kind::Real, 10, "(f8.5)"}};
  grid.rows = 4;
  d.controls = {anodes, grid, {1, Control::Push_Button, "OK"}, {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(d);
}

// The limits move by the same amounts as the points, which saves a new pass over them. The
// excluded ranges are intervals in x and take dx, so they go on covering the same points.
void Offset_Profile(Diffraction_Pattern& p, Profile_File_Record& r, float dx, float dy) {
  for (float& x : p.x) x += dx;
  for (float& y : p.y) y += dy;
  p.x_min += dx;
  p.x_max += dx;
  p.y_min += dy;
  p.y_max += dy;
  for (int k = 0; k < r.nexcl; ++k) {
    r.excl_min[static_cast<std::size_t>(k)] += dx;
    r.excl_max[static_cast<std::size_t>(k)] += dx;
  }
}

// Linear map that leaves x0 in place and takes x1 to x2. With x0 = 10, x1 = 20 and x2 = 30, m is 2
// and c is -10, so 10 stays, 15 becomes 20 and 20 becomes 30. Equal x0 and x1 would divide by
// zero; then nothing changes and the result is false.
bool Scale_X_Profile(Diffraction_Pattern& p, Profile_File_Record& r, float x0, float x1, float x2) {
  if (x1 == x0) return false;
  const float m = (x2 - x0) / (x1 - x0), c = x0 * (x1 - x2) / (x1 - x0);
  for (std::size_t i = 0; i < point_count(p, p.x); ++i) p.x[i] = p.x[i] * m + c;
  p.x_min = p.x_min * m + c;
  p.x_max = p.x_max * m + c;
  for (int k = 0; k < r.nexcl; ++k) {
    auto& lo = r.excl_min[static_cast<std::size_t>(k)];
    auto& hi = r.excl_max[static_cast<std::size_t>(k)];
    lo = lo * m + c;
    hi = hi * m + c;
  }
  return true;
}

// The same map along y: y0 = 100, y1 = 300 and y2 = 200 give m = 0.5 and c = 50, so 100 stays and
// 300 becomes 200. It needs no record because the excluded ranges lie along x.
bool Scale_Y_Profile(Diffraction_Pattern& p, float y0, float y1, float y2) {
  if (y1 == y0) return false;
  const float m = (y2 - y0) / (y1 - y0), c = y0 * (y1 - y2) / (y1 - y0);
  for (std::size_t i = 0; i < point_count(p, p.y); ++i) p.y[i] = p.y[i] * m + c;
  p.y_min = p.y_min * m + c;
  p.y_max = p.y_max * m + c;
  return true;
}

// Returns -1 with message set after a cancel or an empty selection. A 0 with manual on means only
// that rows were chosen.
int Offset_Align_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message) {
  std::array<float, 3> v{};
  if (run_grid_dialog(st, Offset_Spec, manual, selected, v, message) != 0) return -1;
  if (manual) return 0;
  for (int i = 1; i <= st.nperfiles; ++i)
    if (selected[static_cast<std::size_t>(i - 1)] == 1) Offset_Profile(st.pattern(i), st.record(i), v[0], v[1]);
  return 0;
}

int Scale_X_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message) {
  std::array<float, 3> v{};
  if (run_grid_dialog(st, Scale_X_Spec, manual, selected, v, message) != 0) return -1;
  if (manual) return 0;
  // Comes after the manual return, since the numbers in disabled fields play no part there.
  // Refusing equal values here gives the user a reason and lets the loop below ignore the result
  // of Scale_X_Profile.
  if (v[1] == v[0]) {
    message = "The present X value must differ from the X reference";
    return -1;
  }
  for (int i = 1; i <= st.nperfiles; ++i)
    if (selected[static_cast<std::size_t>(i - 1)] == 1) Scale_X_Profile(st.pattern(i), st.record(i), v[0], v[1], v[2]);
  return 0;
}

int Scale_Y_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message) {
  std::array<float, 3> v{};
  if (run_grid_dialog(st, Scale_Y_Spec, manual, selected, v, message) != 0) return -1;
  if (manual) return 0;
  // Refused before the first profile is scaled, so a bad entry leaves the whole selection as it
  // was.
  if (v[1] == v[0]) {
    message = "The present Y value must differ from the Y reference";
    return -1;
  }
  for (int i = 1; i <= st.nperfiles; ++i)
    if (selected[static_cast<std::size_t>(i - 1)] == 1) Scale_Y_Profile(st.pattern(i), v[0], v[1], v[2]);
  return 0;
}

int Shift_Profiles(Plotter_State& st, std::string& message) {
  if (st.PRF_Loaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return -1;
  }
  if (guikit::Dialog_Description(Shift_Dialog) == nullptr) Define_Profile_Transform_Dialogs();
  guikit::Dialog_Load(Shift_Dialog);
  guikit::Put_Real(1334, st.Shift_Step_X);
  guikit::Put_Real(1335, st.Shift_Step_Y);
  guikit::Put_Real(1336, st.Shift_Step_X);
  guikit::Put_Real(1337, st.Shift_Step_Y);
  guikit::Set_Field_State(1336, guikit::Field_State::Read_Only);
  guikit::Set_Field_State(1337, guikit::Field_State::Read_Only);
  if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
    guikit::Dialog_Unload(Shift_Dialog);
    message = "Cancelled";
    return -1;
  }
  const auto sx = static_cast<float>(guikit::Get_Real(1334)), sy = static_cast<float>(guikit::Get_Real(1335));
  guikit::Dialog_Unload(Shift_Dialog);
  // Only the change against the last step is applied. With a last step of 2 and a new one of 5, dx
  // is 3: the third profile moves by 6, which with its earlier 4 makes 10, twice the new step. The
  // first profile stays where it is.
  const float dx = sx - st.Shift_Step_X, dy = sy - st.Shift_Step_Y;
  for (int k = 1; k <= st.nperfiles; ++k) {
    Diffraction_Pattern& p = st.pattern(k);
    Profile_File_Record& r = st.record(k);
    const float fx = static_cast<float>(k - 1) * dx, fy = static_cast<float>(k - 1) * dy;
    for (float& x : p.x) x += fx;
    for (float& y : p.y) y += fy;
    for (int j = 0; j < r.nexcl; ++j) {
      r.excl_min[static_cast<std::size_t>(j)] += fx;
      r.excl_max[static_cast<std::size_t>(j)] += fx;
    }
    limits_from_points(p, true);
  }
  // Kept for the next call, which subtracts them; entering 0 then takes the shift back, apart from
  // rounding. A cancel returns earlier and leaves both steps alone.
  st.Shift_Step_X = sx;
  st.Shift_Step_Y = sy;
  return 0;
}

int Normalize_Profiles(Plotter_State& st, std::string& message) {
  if (st.PRF_Loaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return -1;
  }
  if (!st.Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return -1;
  }
  double sum = 0;
  for (int k = 1; k <= st.nperfiles; ++k) {
    // Each monitor is a divisor further down, so all of them are checked before any pattern is
    // changed.
    if (st.pattern(k).monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return -1;
    }
    sum += st.pattern(k).monitor;
  }
  // The inner bound avoids a division by zero for an empty list.
  const float average = std::max(1.0f, static_cast<float>(sum / std::max(st.nperfiles, 1)));
  if (guikit::Dialog_Description(Normalize_Dialog) == nullptr) Define_Profile_Transform_Dialogs();
  guikit::Dialog_Load(Normalize_Dialog);
  guikit::Put_Real(1345, average);
  guikit::Put_Real(1346, average);
  if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
    guikit::Dialog_Unload(Normalize_Dialog);
    message = "Cancelled";
    return -1;
  }
  // Only this field is read back; whatever is typed over the average has no effect.
  float monitor = static_cast<float>(guikit::Get_Real(1346));
  guikit::Dialog_Unload(Normalize_Dialog);
  // An entry below 1, zero included, falls back to the average.
  if (monitor < 1.0f) monitor = average;
  for (int k = 1; k <= st.nperfiles; ++k) {
    Diffraction_Pattern& p = st.pattern(k);
    // With monitors of 100 and 300 and a target of 200, the factors are 2 and 2/3.
    const float f = monitor / p.monitor;
    for (std::size_t i = 0; i < point_count(p, p.y); ++i) p.y[i] *= f;
    limits_from_points(p, false);
  }
  return 0;
}

// Returns the position in Tube_Lines counted from 1, or 0 if no tube fits; 1.5406 gives 3 for Cu.
// The K-alpha1 values lie more than 0.1 apart, so the tolerance of 0.01 lets at most one tube
// match.
int Tube_Anode_Of(float w) {
  // Written as a negation so that a NaN also ends here with 0.
  if (!(w > 0.05f)) return 0;
  for (std::size_t n = 0; n < Tube_Lines.size(); ++n)
    if (std::fabs(Tube_Lines[n].k_alpha1 - w) <= 0.01f) return static_cast<int>(n) + 1;
  return 0;
}

void Edit_Spectral_Lines(Plotter_State& st) {
  if (st.nperfiles < 1) return;
  if (guikit::Dialog_Description(Spectral_Lines_Dialog) == nullptr) Define_Profile_Transform_Dialogs();
  Diffraction_Pattern& p = st.patterns[0];
  guikit::Dialog_Load(Spectral_Lines_Dialog);
  guikit::Grid_Rows(Lines_Grid, 4);
  const char* rows[] = {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"};
  for (int r = 1; r <= 4; ++r) guikit::Grid_Label_Row(Lines_Grid, r, rows[r - 1]);
  const int anode = Tube_Anode_Of(p.conversion[0]);
  guikit::Put_Option(Anode_List, anode + 1);
  fill_tube_rows(anode);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Spectral_Lines_Dialog) continue;
    guikit::Dialog_Select(Spectral_Lines_Dialog);
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind == guikit::Event_Kind::Field_Changed && e.values[0] == Anode_List) {
      // Option 1 is "User define" and becomes anode 0. The lower bound keeps an option of 0 from
      // turning into a negative anode.
      fill_tube_rows(std::max(0, guikit::Get_Option(Anode_List) - 1));
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    if (e.values[0] == 2) break;
    if (e.values[0] != 1) continue;
    // The result is dropped on purpose: the call takes away an error left from before, so that the
    // check in the loop speaks for the cell just read.
    guikit::Info_Error();
    bool undefined = false;
    // Rows 1 to 3 belong to conversion slots 0, 1 and 3; slot 2 is not written here.
    const std::size_t slots[] = {0, 1, 3};
    for (int r = 1; r <= 3; ++r) {
      // A blank cell keeps the stored wavelength, so choosing "User define" and filling in one row
      // changes that one alone.
      if (std::string(Trim_Right(guikit::Grid_Get_Text(Lines_Grid, r, 1))).empty()) continue;
      const double v = guikit::Grid_Get_Real(Lines_Grid, r, 1);
      if (guikit::Info_Error() != guikit::Error_None) {
        undefined = true;
        continue;
      }
      p.conversion[slots[r - 1]] = static_cast<float>(v);
    }
    if (undefined) {
      Error_Message_Box("Some values were undefined");
      continue;
    }
    // The bound is the smallest normal float, so zero and negative values are refused. The test
    // looks at the stored values, and a blank cell over a stored zero is therefore refused too.
    if (p.conversion[0] <= 1.1754944e-38f || p.conversion[1] <= 1.1754944e-38f ||
        p.conversion[3] <= 1.1754944e-38f) {
      Error_Message_Box("One or more values were zeros!");
      continue;
    }
    break;
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Spectral_Lines_Dialog);
}

}  // namespace plotter
