/*
 * Builds a new profile at the end of the list from the y values of loaded ones, after a dialog has
 * picked the operands. Both operations check kinds, point counts and x values before anything is
 * appended, so a refusal leaves the profile count as it was. The arithmetic then changes y in a
 * copy of the first operand, and the y limits are taken last, from the finished values. What the
 * arithmetic does not touch, such as sigma, stays that of the first operand.
 */
#include "plotter/combine.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The test script addresses the grid and both lists by literal number (1331, 1226 and 1227), so a
// change here must be made there too.
constexpr int Caption = 1338, Grid = 1331, Select_All = 1332, Deselect_All = 1333, List_A = 1226,
              List_B = 1227;

// Profiles of these two kinds are never operands: the sum leaves them out even if ticked, the
// difference refuses them with a message.
bool fixed_kind(const Profile_File_Record& r) {
  const std::string k = Profile_Kind(r);
  return k == "PRF" || k == "MONO";
}

// The new profile: a copy of the first operand with the kind, title and
// label, its y limits from its values.
int append_copy(Plotter_State& st, int source, const char* kind, const std::string& title, const char* label,
                std::string& message) {
  // Checked before the count is raised, so a full table leaves the state untouched. Slots are
  // numbered from 1, which frees 0 to mean failure.
  if (st.nperfiles >= Max_Profiles) {
    message = "The maximum number of profiles has been attained!";
    return 0;
  }
  const int slot = ++st.nperfiles;
  Copy_Diffraction_Pattern(st.pattern(source), st.pattern(slot));
  Copy_Profile_File_Record(st.record(source), st.record(slot));
  Set_Profile_Kind(st.record(slot), kind, Profile_Format(st.record(source)));
  // The cut comes before the trim, so the blank that ends "Summation of profiles " is dropped.
  st.pattern(slot).title = orbelin::text::Trim_Right_String(title.substr(0, Diffraction_Pattern::title_length));
  st.record(slot).file_name = label;
  return slot;
}

// Has to run after the arithmetic, since the copied limits belong to the source. The maximum
// starts at -max because numeric_limits<float>::min() is the smallest positive normal value and
// would beat an all-negative profile.
void set_y_limits(Diffraction_Pattern& p) {
  p.y_min = std::numeric_limits<float>::max();
  p.y_max = -std::numeric_limits<float>::max();
  for (float y : p.y) {
    p.y_min = std::min(p.y_min, y);
    p.y_max = std::max(p.y_max, y);
  }
}

}  // namespace

// Defines both dialogs in one call, so whichever operation runs first also serves the other.
void Define_Combine_Dialogs() {
  using guikit::Column_Kind;
  using guikit::Control;
  {
    guikit::Dialog_Spec d{Sum_Average_Dialog, "Summation/Average of profiles", 0, 0, {}};
    guikit::Control_Spec grid{Grid, Control::Grid, ""};
    grid.columns = {{"Filename", Column_Kind::Label, 30}, {"Type", Column_Kind::Label, 10},
                    {"Points", Column_Kind::Label, 8},    {"Sel", Column_Kind::Check, 4}};
    d.controls = {{Caption, Control::Label, ""},
                  grid,
                  {Select_All, Control::Push_Button, "Selec. All"},
                  {Deselect_All, Control::Push_Button, "Deselec. All"},
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"}};
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Difference_Dialog, "Difference of profiles", 0, 0, {}};
  d.controls = {{List_A, Control::List, "Profile A"},
                {List_B, Control::List, "Profile B"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(d);
}

int Sum_Average_Profiles(Plotter_State& st, int mode, std::string& message) {
  if (guikit::Dialog_Description(Sum_Average_Dialog) == nullptr) Define_Combine_Dialogs();
  guikit::Dialog_Load(Sum_Average_Dialog);
  guikit::Put_Text(Caption, mode == 0 ? "Sum of profiles" : "Average of profiles");
  guikit::Grid_Rows(Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Put_Text(Grid, i, 1, orbelin::text::Trim_Right_String(st.record(i).file_name));
    guikit::Grid_Put_Text(Grid, i, 2, Profile_Kind(st.record(i)));
    guikit::Grid_Put_Text(Grid, i, 3, std::to_string(st.pattern(i).x.size()));
    guikit::Grid_Put_Check(Grid, i, 4, false);
    if (fixed_kind(st.record(i))) guikit::Grid_Cell_State(Grid, i, 4, guikit::Field_State::Read_Only);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Stays -1 on every way out of the loop except the one that completes the new profile.
  int status = -1;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // The dialog is semi-modeless, so events of other windows can arrive here; they are dropped.
    if (e.window != Sum_Average_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) {
      message = "Cancelled";
      break;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Sum_Average_Dialog);
    const int button = e.values[0];
    if (button == Select_All || button == Deselect_All) {
      for (int i = 1; i <= st.nperfiles; ++i)
        guikit::Grid_Put_Check(Grid, i, 4, button == Select_All && !fixed_kind(st.record(i)));
      continue;
    }
    if (button == 2) {
      message = "Cancelled";
      break;
    }
    if (button != 1) continue;
    std::vector<int> chosen;
    // Rows are read from the top, so the lowest ticked number becomes the first operand, whatever
    // the order of ticking.
    for (int i = 1; i <= st.nperfiles; ++i)
      if (!fixed_kind(st.record(i)) && guikit::Grid_Get_Check(Grid, i, 4)) chosen.push_back(i);
    if (chosen.empty()) {
      message = "ERROR: No profile selected to make sum/average";
      break;
    }
    if (chosen.size() == 1) {
      message = "ERROR: Only one profile selected to make sum/average";
      break;
    }
    const Diffraction_Pattern& first = st.pattern(chosen.front());
    bool fits = true;
    // Point counts are compared for the whole selection before any x value, so the size message
    // wins when both differ.
    for (std::size_t j = 1; j < chosen.size() && fits; ++j)
      if (st.pattern(chosen[j]).x.size() != first.x.size()) {
        message = "ERROR: The X step size of selected profiles are not equal";
        fits = false;
      }
    // The x values must be exactly equal: 3 against 3.0001 is refused.
    for (std::size_t j = 1; j < chosen.size() && fits; ++j)
      if (st.pattern(chosen[j]).x != first.x) {
        message = "ERROR: The points of selected profiles are at different positions ";
        fits = false;
      }
    if (!fits) break;
    const bool average = mode == 1;
    const int slot = append_copy(st, chosen.front(), average ? "AVER" : "SUMM",
                                 average ? "Average of profiles " : "Summation of profiles ",
                                 average ? "<Average>" : "<summation>", message);
    if (slot == 0) break;
    Diffraction_Pattern& p = st.pattern(slot);
    // Starts at 1 because the copy already holds the first operand's y.
    for (std::size_t j = 1; j < chosen.size(); ++j) {
      const std::vector<float>& y = st.pattern(chosen[j]).y;
      for (std::size_t i = 0; i < std::min(p.y.size(), y.size()); ++i) p.y[i] += y[i];
    }
    if (average)
      for (float& y : p.y) y /= static_cast<float>(chosen.size());
    set_y_limits(p);
    status = 0;
    break;
  }
  guikit::Dialog_Unload(Sum_Average_Dialog);
  return status;
}

int Difference_Profiles(Plotter_State& st, std::string& message) {
  if (guikit::Dialog_Description(Difference_Dialog) == nullptr) Define_Combine_Dialogs();
  std::vector<std::string> entries;
  // Five columns of number and ". " leave 13 of the 20 characters for the file name.
  for (int i = 1; i <= st.nperfiles; ++i)
    entries.push_back((orbelin::text::Write_I(i, 5) + ". " + orbelin::text::Trim_Right_String(st.record(i).file_name)).substr(0, 20));
  guikit::Dialog_Load(Difference_Dialog);
  guikit::Put_Options(List_A, entries, entries.empty() ? 0 : 1);
  guikit::Put_Options(List_B, entries, entries.empty() ? 0 : 1);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // The choices are read while the dialog is still loaded, before the button is looked at.
  const int a = guikit::Get_Option(List_A), b = guikit::Get_Option(List_B);
  guikit::Dialog_Unload(Difference_Dialog);
  if (button != 1) {
    message = "Cancelled";
    return -1;
  }
  // With no profiles both lists are set to option 0; an index outside 1 to nperfiles ends as a
  // cancel.
  if (a < 1 || a > st.nperfiles || b < 1 || b > st.nperfiles) {
    message = "Cancelled";
    return -1;
  }
  if (fixed_kind(st.record(a)) || fixed_kind(st.record(b))) {
    message = "Difference operation in PRF file is not permitted";
    return -1;
  }
  if (st.pattern(a).x.size() != st.pattern(b).x.size()) {
    message = "Size of selected profiles must be the same";
    return -1;
  }
  if (st.pattern(a).x != st.pattern(b).x) {
    message = "X arrays of each profiles are diferents";
    return -1;
  }
  const std::string title =
      "Difference of profiles: " + orbelin::text::Trim_Right_String(st.record(a).file_name) + " - " + orbelin::text::Trim_Right_String(st.record(b).file_name);
  const std::vector<float> yb = st.pattern(b).y;
  const int slot = append_copy(st, a, "DIFF", title, "<difference>", message);
  if (slot == 0) return -1;
  Diffraction_Pattern& p = st.pattern(slot);
  // Operand a is already in the copy, so only b is taken away: {2, 4, 3} - {1, 2, 3} gives {1, 2,
  // 0}.
  for (std::size_t i = 0; i < std::min(p.y.size(), yb.size()); ++i) p.y[i] -= yb[i];
  set_y_limits(p);
  return 0;
}

}  // namespace plotter
