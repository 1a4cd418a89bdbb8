/*
 * Runs the dialogs that act on the table of loaded profiles: deleting, sorting, choosing what is
 * shown and playing the profiles one after another. Each dialog procedure loads its dialog, fills
 * it from the Plotter_State and then loops over events until it is closed, redrawing the main
 * window when that is exposed. Changes go straight into the state, and the pattern and companion
 * record of a profile are moved together. Profile numbers and grid rows count from 1, the
 * underlying vectors from 0. The dialog descriptions are defined together, the first time one of
 * them is needed.
 */
#include "plotter/profile_table.h"

#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/buffer_files.h"
#include "plotter/fault.h"
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

constexpr int Delete_Grid = 1220, Delete_All_On = 1409, Delete_All_Off = 1410;
constexpr int Sort_Grid = 1290, Sort_Temperature = 1022, Sort_Custom = 1023, Order_Ascending = 1229,
              Sort_Apply = 1320;
constexpr int Show_Grid = 1033, Prf_Group = 1032, Show_Ycalc = 1040, Show_Difference = 1042,
              Show_Reflections = 1044, Show_All_On = 1043, Show_All_Off = 1408, Save_Buffer_Command = 40009;
constexpr int Play_Button = 1348, Rewind_Button = 1350, Stop_Button = 1349, Close_Button = 1351,
              Step_Button = 1354, Play_Progress = 1221, Speed_Bar = 1347, Auto_Repeat = 1353,
              Reverse_Box = 1355, Profile_Label = 1315, Title_Label = 1352, Play_Timer = 1;

// The semi-modeless dialogs leave the main window visible, so their loops must redraw it
// themselves when it is uncovered.
bool expose(const guikit::Event& e) {
  return e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window;
}

// Writes the sort grid from the current table order, so it has to be called again after the
// profiles have moved. Column 4 takes values by position, and rows beyond the end of values get 0.
void fill_sort_rows(const Plotter_State& st, std::span<const float> values) {
  guikit::Grid_Rows(Sort_Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    guikit::Grid_Label_Row(Sort_Grid, i, std::to_string(i));
    guikit::Grid_Put_Text(Sort_Grid, i, 1, orbelin::text::Trim_Right_String(st.records[k].file_name));
    guikit::Grid_Put_Text(Sort_Grid, i, 2, orbelin::text::Trim_Right_String(st.patterns[k].title));
    guikit::Grid_Put_Real(Sort_Grid, i, 3, st.patterns[k].t_sample);
    guikit::Grid_Put_Real(Sort_Grid, i, 4, k < values.size() ? values[k] : 0.0f);
  }
}

}  // namespace

// Gives the number of the profile to play after k, or 0 when the end is reached without
// repetition. With n = 5, going forward from 5 gives 1 with repetition and 0 without; going in
// reverse from 1 gives 5 or 0.
int Next_Play_Profile(int k, int n, bool repeat, bool reverse) {
  const int next = reverse ? k - 1 : k + 1;
  if (next >= 1 && next <= n) return next;
  return repeat ? (reverse ? n : 1) : 0;
}

// The speed is in tenths of a profile per second: 2 gives 5000 ms, 10 gives 1000 ms and 40 gives
// 250 ms. The guard avoids a division by zero.
int Play_Delay_Milliseconds(int speed) { return speed > 0 ? 10000 / speed : 10000; }

// Describes the four dialogs to the toolkit. The procedures below address controls and grid
// columns by number, so a column inserted here shifts the indices used in their Grid_Put and
// Grid_Get calls.
void Define_Profile_Table_Dialogs() {
  using guikit::Column_Kind;
  using guikit::Control;
  // A radio group is known by the number of its first button, 1020 for the sort key and
  // Order_Ascending for the order.
  auto radio = [](int id, const char* label, int group) {
    guikit::Control_Spec c{id, Control::Radio, label};
    c.radio_group = group;
    return c;
  };
  {
    guikit::Dialog_Spec d{Delete_Dialog, "Delete profiles", 0, 0, {}};
    guikit::Control_Spec grid{Delete_Grid, Control::Grid, ""};
    grid.columns = {{"Filename", Column_Kind::Label, 30}, {"Del", Column_Kind::Check, 4},
                    {"Type", Column_Kind::Label, 10},     {"Scat Var", Column_Kind::Label, 10},
                    {"Title", Column_Kind::Label, 40}};
    d.controls = {grid,
                  {Delete_All_On, Control::Push_Button, "Select all"},
                  {Delete_All_Off, Control::Push_Button, "Deselect all"},
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"}};
    guikit::Define_Dialog(d);
  }
  {
    guikit::Dialog_Spec d{Sort_Dialog, "Sorting profiles", 0, 0, {}};
    guikit::Control_Spec grid{Sort_Grid, Control::Grid, ""};
    grid.columns = {{"Filename", Column_Kind::Label, 30},
                    {"Title", Column_Kind::Label, 40},
                    {"Temp", Column_Kind::Real, 10, "(F10.3)"},
                    {"Custom", Column_Kind::Real, 10, "(F10.3)"}};
    // The order of the radio buttons matters, since the selection is read back as a position:
    // "Custom field" is the fourth of its group, and Ascending and Descending are 1 and 2, the
    // order codes of Sort_Profiles_by_Value.
    d.controls = {{1019, Control::Group, "Sorting by"},
                  radio(1020, "Filename", 1020),
                  radio(1021, "Title", 1020),
                  radio(Sort_Temperature, "Temperature", 1020),
                  radio(Sort_Custom, "Custom field", 1020),
                  {1228, Control::Group, "Order"},
                  radio(Order_Ascending, "Ascending", Order_Ascending),
                  radio(1291, "Descending", Order_Ascending),
                  grid,
                  {Sort_Apply, Control::Push_Button, "Apply"},
                  {1, Control::Push_Button, "Return"}};
    guikit::Define_Dialog(d);
  }
  {
    guikit::Dialog_Spec d{Show_Dialog, "GRAPH SHOW", 0, 0, {}};
    guikit::Control_Spec grid{Show_Grid, Control::Grid, ""};
    grid.columns = {{"Filename", Column_Kind::Label, 30}, {"Type", Column_Kind::Label, 10},
                    {"Show", Column_Kind::Check, 5},      {"Title", Column_Kind::Label, 40}};
    d.controls = {{Prf_Group, Control::Group, "File PRF loaded : <<< none >>> "},
                  {Show_Ycalc, Control::Check, "Y calc.", Prf_Group},
                  {Show_Difference, Control::Check, "Y obs. - Y calc.", Prf_Group},
                  {Show_Reflections, Control::Check, "Reflexions", Prf_Group},
                  grid,
                  {Show_All_On, Control::Push_Button, "Select all"},
                  {Show_All_Off, Control::Push_Button, "Deselect all"},
                  {Save_Buffer_Command, Control::Push_Button, "Save Buffer file..."},
                  {1, Control::Push_Button, "Apply"},
                  {2, Control::Push_Button, "Return"}};
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Play_Dialog, "Playing control", 0, 0, {}};
  guikit::Control_Spec speed{Speed_Bar, Control::Trackbar, "Speed"};
  // The same range is set again when the dialog is loaded in Play_Profiles. Its ends correspond to
  // the labels 0.2 and 4, in profiles per second.
  speed.minimum = 2;
  speed.maximum = 40;
  guikit::Control_Spec progress{Play_Progress, Control::Progress, ""};
  d.controls = {{Play_Button, Control::Push_Button, "Play"},
                {Rewind_Button, Control::Push_Button, "Rewind"},
                {Stop_Button, Control::Push_Button, "Stop"},
                {Close_Button, Control::Push_Button, "Close"},
                {Step_Button, Control::Push_Button, "Step"},
                progress,
                speed,
                {1356, Control::Label, "0.2"},
                {1357, Control::Label, "4"},
                {Auto_Repeat, Control::Check, "Auto repeat"},
                {Reverse_Box, Control::Check, "Reverse"},
                {1314, Control::Label, "Profile :"},
                {Profile_Label, Control::Label, ""},
                {1316, Control::Label, "Title :"},
                {Title_Label, Control::Label, ""}};
  guikit::Define_Dialog(d);
}

// Lets the user mark profiles, asks for confirmation and removes the marked ones. Nothing in the
// table changes before the answer is Yes; the marks live in the grid until OK is pressed.
void Remove_Profiles(Plotter_State& st) {
  if (st.nperfiles == 0) return;
  if (guikit::Dialog_Description(Delete_Dialog) == nullptr) Define_Profile_Table_Dialogs();
  guikit::Dialog_Load(Delete_Dialog);
  guikit::Grid_Rows(Delete_Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Label_Row(Delete_Grid, i, std::to_string(i));
    guikit::Grid_Put_Text(Delete_Grid, i, 1, orbelin::text::Trim_Right_String(st.record(i).file_name));
    guikit::Grid_Put_Check(Delete_Grid, i, 2, false);
    guikit::Grid_Put_Text(Delete_Grid, i, 3, Profile_Kind(st.record(i)));
    guikit::Grid_Put_Text(Delete_Grid, i, 4, orbelin::text::Trim_Right_String(st.pattern(i).scat_var));
    guikit::Grid_Put_Text(Delete_Grid, i, 5, orbelin::text::Trim_Right_String(st.pattern(i).title));
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (expose(e)) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Delete_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Delete_Dialog);
    const int button = e.values[0];
    if (button == Delete_All_On || button == Delete_All_Off) {
      // Only the check marks change here; the table is touched after OK and the confirmation.
      for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Check(Delete_Grid, i, 2, button == Delete_All_On);
      continue;
    }
    if (button == 2) break;
    if (button != 1) continue;
    // The marks are copied out of the grid because they must travel with the profiles during the
    // exchanges below, while the grid rows stay put.
    std::vector<bool> marked(static_cast<std::size_t>(st.nperfiles));
    int count = 0;
    std::string list;
    for (int i = 1; i <= st.nperfiles; ++i)
      if (guikit::Grid_Get_Check(Delete_Grid, i, 2)) {
        marked[static_cast<std::size_t>(i - 1)] = true;
        ++count;
        list += orbelin::text::Trim_Right_String(st.record(i).file_name) + '\r';
      }
    // OK without a mark closes the dialog like Cancel.
    if (count == 0) break;
    std::string text = "The following profiles will be delete:\r\r" + list + "\rAre you sure?";
    if (text.size() > 500) text.resize(500);
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Exclamation, 2, text, "Warning");
    // Any other answer goes back to the dialog, with the marks still set.
    if (guikit::Last_Button() != guikit::Button_Yes) continue;
    // When the whole table goes, it is cleared in one step and the plotter leaves its plot mode,
    // since nothing remains to draw.
    if (count == st.nperfiles) {
      Clear_All_Profiles(st);
      Enter_Mode_None(st);
      break;
    }
    // The marked profiles move to the end, the others keep their order.
    const int n = st.nperfiles;
    // With a and c marked among a, b, c, d, the first pass gives b, a, d, c and the second b, d,
    // a, c. A marked profile is exchanged only with an unmarked one behind it, so the kept
    // profiles never overtake each other.
    for (int pass = 0; pass < n; ++pass)
      for (int k = 1; k < n; ++k) {
        const auto a = static_cast<std::size_t>(k - 1), b = static_cast<std::size_t>(k);
        if (marked[a] && !marked[b]) {
          Swap_Diffraction_Patterns(st.patterns[a], st.patterns[b]);
          Swap_Profile_File_Records(st.records[a], st.records[b]);
          marked[a] = false;
          marked[b] = true;
        }
      }
    st.nperfiles -= count;
    // The loop needs the old count n, as nperfiles has already been lowered. In the example above
    // slots 3 and 4 are reset, which releases the arrays of the removed profiles.
    for (int i = st.nperfiles + 1; i <= n; ++i) {
      Init_Diffraction_Pattern(st.pattern(i));
      Init_Profile_File_Record(st.record(i));
    }
    break;
  }
  guikit::Dialog_Unload(Delete_Dialog);
}

void Fill_Sort_Grid(const Plotter_State& st, std::span<const float> values) { fill_sort_rows(st, values); }

// Sorts the table by temperature or by numbers typed into the Custom column. Each Apply sorts at
// once and leaves the dialog open, so closing it does not bring back the earlier order.
void Sort_Profiles_Dialog(Plotter_State& st) {
  if (st.nperfiles == 0) return;
  if (guikit::Dialog_Description(Sort_Dialog) == nullptr) Define_Profile_Table_Dialogs();
  const auto n = static_cast<std::size_t>(st.nperfiles);
  std::vector<float> keys(n), custom(n);
  // The custom values start as the row numbers, so sorting by them unedited and ascending keeps
  // the present order.
  for (std::size_t k = 0; k < n; ++k) custom[k] = static_cast<float>(k + 1);
  guikit::Dialog_Load(Sort_Dialog);
  // Filename and Title cannot be chosen: the sort takes float keys only.
  guikit::Set_Field_State(1020, guikit::Field_State::Disabled);
  guikit::Set_Field_State(1021, guikit::Field_State::Disabled);
  guikit::Put_Radio(Sort_Temperature);
  guikit::Put_Radio(Order_Ascending);
  fill_sort_rows(st, custom);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (expose(e)) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Sort_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Sort_Dialog);
    if (e.values[0] == 1 || e.values[0] == 2) break;
    if (e.values[0] != Sort_Apply) continue;
    const bool by_custom = guikit::Get_Radio(1020) == 4;
    // The keys come from the grid, not from the patterns, so edited cells count. A temperature
    // typed here serves this sort only, because the refill below writes t_sample again.
    for (std::size_t k = 0; k < n; ++k) {
      const int row = static_cast<int>(k) + 1;
      const auto temperature = static_cast<float>(guikit::Grid_Get_Real(Sort_Grid, row, 3));
      custom[k] = static_cast<float>(guikit::Grid_Get_Real(Sort_Grid, row, 4));
      keys[k] = by_custom ? custom[k] : temperature;
    }
    // The profile file shown keeps its marker through the sort: its point
    // array moves with it.
    const int prf = st.ProfilePRFactive;
    // The address of the x data serves as the profile's identity. Exchanging vectors by move hands
    // over their buffers, so the address stays the same while the index changes; a sort that
    // copied the arrays would break this. A marker outside 1 to nperfiles is left alone.
    const float* prf_points = prf >= 1 && prf <= st.nperfiles ? st.pattern(prf).x.data() : nullptr;
    // Only the loaded part of the tables takes part, so unused slots cannot be sorted in among the
    // profiles.
    Sort_Profiles_by_Value(guikit::Get_Radio(Order_Ascending), keys, std::span(st.patterns).first(n),
                           std::span(st.records).first(n));
    if (prf_points != nullptr)
      for (std::size_t k = 0; k < n; ++k)
        if (st.patterns[k].x.data() == prf_points) st.ProfilePRFactive = static_cast<int>(k) + 1;
    // Numbered afresh for the new order; the typed values have done their work.
    for (std::size_t k = 0; k < n; ++k) custom[k] = static_cast<float>(k + 1);
    fill_sort_rows(st, custom);
    Plot_by_Mode(st);
    // Plotting ran in between, and the control calls name a field but no dialog, so the dialog is
    // selected again.
    guikit::Dialog_Select(Sort_Dialog);
  }
  guikit::Dialog_Unload(Sort_Dialog);
}

// Chooses which profiles are drawn and, for a loaded PRF file, which of its curves and marks.
// Unlike the other dialogs here, an empty table is reported as a fault instead of being passed
// over.
void ShowProfile_Config(Plotter_State& st) {
  if (st.nperfiles == 0) Fault("Fault /dvr_dialogs/ShowProfile_Config/017");
  if (guikit::Dialog_Description(Show_Dialog) == nullptr) Define_Profile_Table_Dialogs();
  guikit::Dialog_Load(Show_Dialog);
  guikit::Put_Text(Prf_Group, "File PRF loaded : <<< none >>> ");
  // The PRF controls start disabled and are enabled and filled only when there is an active PRF
  // profile to describe.
  for (int f : {Prf_Group, Show_Ycalc, Show_Difference, Show_Reflections})
    guikit::Set_Field_State(f, guikit::Field_State::Disabled);
  if (st.PRF_Loaded && st.ProfilePRFactive >= 1) {
    guikit::Put_Text(Prf_Group, "File PRF loaded : " + orbelin::text::Trim_Right_String(st.record(st.ProfilePRFactive).file_name) + " ");
    for (int f : {Prf_Group, Show_Ycalc, Show_Difference, Show_Reflections})
      guikit::Set_Field_State(f, guikit::Field_State::Enabled);
    guikit::Put_Check(Show_Ycalc, st.Show_Ycalc);
    guikit::Put_Check(Show_Difference, st.Show_Ydiff);
    guikit::Put_Check(Show_Reflections, st.Show_Reflections);
  }
  guikit::Grid_Rows(Show_Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Label_Row(Show_Grid, i, std::to_string(i));
    guikit::Grid_Put_Text(Show_Grid, i, 1, orbelin::text::Trim_Right_String(st.record(i).file_name));
    guikit::Grid_Put_Text(Show_Grid, i, 2, Profile_Kind(st.record(i)));
    guikit::Grid_Put_Check(Show_Grid, i, 3, st.Profile_Shown[static_cast<std::size_t>(i - 1)]);
    guikit::Grid_Put_Text(Show_Grid, i, 4, orbelin::text::Trim_Right_String(st.pattern(i).title));
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (expose(e)) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Show_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Show_Dialog);
    const int button = e.values[0];
    if (button == 2) break;
    if (button == 1) {
      // Without a loaded PRF the three boxes are disabled and were not filled from the state, so
      // reading them would overwrite the flags with values the user did not choose.
      if (st.PRF_Loaded) {
        st.Show_Ycalc = guikit::Get_Check(Show_Ycalc);
        st.Show_Ydiff = guikit::Get_Check(Show_Difference);
        st.Show_Reflections = guikit::Get_Check(Show_Reflections);
      }
      for (int i = 1; i <= st.nperfiles; ++i)
        st.Profile_Shown[static_cast<std::size_t>(i - 1)] = guikit::Grid_Get_Check(Show_Grid, i, 3);
      Plot_by_Mode(st);
    } else if (button == Show_All_On || button == Show_All_Off) {
      // State and grid are set together, so the choice holds even if the dialog is left with
      // Return; these buttons do not redraw the plot.
      for (int i = 1; i <= st.nperfiles; ++i) {
        st.Profile_Shown[static_cast<std::size_t>(i - 1)] = button == Show_All_On;
        guikit::Grid_Put_Check(Show_Grid, i, 3, button == Show_All_On);
      }
    } else if (button == Save_Buffer_Command) {
      Save_Buffer_File(st);
    }
    guikit::Dialog_Select(Show_Dialog);
  }
  guikit::Dialog_Unload(Show_Dialog);
}

// Shows one profile at a time, by timer or by single steps. It borrows st.Profile_Shown and the
// profile styles for this and restores both after the loop, so leaving must go through break and
// not through a return.
void Play_Profiles(Plotter_State& st) {
  if (st.nperfiles == 0) return;
  if (guikit::Dialog_Description(Play_Dialog) == nullptr) Define_Profile_Table_Dialogs();
  const std::vector<bool> shown = st.Profile_Shown;
  const auto styles = st.prefs.profile_styles;
  // Every profile takes the first style, so that the look does not change from one picture to the
  // next.
  for (std::size_t k = 1; k < st.prefs.profile_styles.size(); ++k)
    st.prefs.profile_styles[k] = st.prefs.profile_styles[0];
  guikit::Dialog_Load(Play_Dialog);
  // The range runs from 1 to the number of profiles, so a profile number can be put on the bar
  // directly.
  guikit::Range_Progress(Play_Progress, 1, st.nperfiles);
  guikit::Range_Trackbar(Speed_Bar, 2, 40);
  guikit::Put_Trackbar(Speed_Bar, 10);
  guikit::Put_Check(Auto_Repeat, true);
  guikit::Put_Check(Reverse_Box, false);
  // Needed to hear of a moved speed bar while playing; switched off again at the end.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  int k = 1;
  bool playing = false;
  // Makes the given profile the only visible one, then updates the dialog and the plot. The
  // profile must lie between 1 and nperfiles.
  auto show = [&](int profile) {
    guikit::Dialog_Select(Play_Dialog);
    st.Profile_Shown.assign(Max_Profiles, false);
    st.Profile_Shown[static_cast<std::size_t>(profile - 1)] = true;
    guikit::Put_Progress(Play_Progress, profile);
    guikit::Put_Text(Profile_Label, orbelin::text::Trim_Right_String(st.record(profile).file_name));
    guikit::Put_Text(Title_Label, orbelin::text::Trim_Right_String(st.pattern(profile).title));
    Plot_by_Mode(st);
    guikit::Dialog_Select(Play_Dialog);
  };
  // Brings the dialog back to its idle state. It can be called when nothing is playing, as Rewind
  // does.
  auto stop = [&]() {
    guikit::Dialog_Select(Play_Dialog);
    guikit::Set_Field_State(Play_Button, guikit::Field_State::Enabled);
    guikit::Set_Field_State(Step_Button, guikit::Field_State::Enabled);
    guikit::Stop_Timer(Play_Timer);
    playing = false;
  };
  // The next profile; false at the end of the list without repetition.
  auto advance = [&]() {
    guikit::Dialog_Select(Play_Dialog);
    // Both boxes are read at each move, so a change of direction or repetition takes effect while
    // playing.
    const int next = Next_Play_Profile(k, st.nperfiles, guikit::Get_Check(Auto_Repeat), guikit::Get_Check(Reverse_Box));
    if (next == 0) return false;
    k = next;
    return true;
  };
  show(k);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (expose(e)) {
      Refresh_by_Mode(st);
      continue;
    }
    // Tested before the window filter, so a tick is handled whatever window the event names. At
    // the end of the list k is unchanged, and the last profile is simply drawn again.
    if (e.kind == guikit::Event_Kind::Timer && e.values[0] == Play_Timer) {
      if (!advance()) stop();
      show(k);
      continue;
    }
    if (e.window != Play_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    guikit::Dialog_Select(Play_Dialog);
    if (e.kind == guikit::Event_Kind::Field_Changed && e.values[0] == Speed_Bar) {
      // A running timer is started again with the new delay; when idle, the bar is read at the
      // next Play.
      if (playing) guikit::Start_Timer(Play_Timer, Play_Delay_Milliseconds(guikit::Get_Trackbar(Speed_Bar)), true);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    const int button = e.values[0];
    if (button == Close_Button || button == 2) break;
    if (button == Play_Button) {
      // Play and Step stay disabled while the timer runs, so a manual step cannot mix with the
      // timed ones.
      guikit::Set_Field_State(Play_Button, guikit::Field_State::Disabled);
      guikit::Set_Field_State(Step_Button, guikit::Field_State::Disabled);
      guikit::Start_Timer(Play_Timer, Play_Delay_Milliseconds(guikit::Get_Trackbar(Speed_Bar)), true);
      playing = true;
    } else if (button == Stop_Button) {
      stop();
    } else if (button == Rewind_Button) {
      stop();
      // Rewind goes to profile 1 even when Reverse is checked.
      k = 1;
      show(k);
    } else if (button == Step_Button) {
      // The result is not needed: at the end without repetition k stays, and the same profile is
      // shown again.
      advance();
      show(k);
    }
  }
  // The dialog can be closed while playing, so the timer is stopped here as well.
  guikit::Stop_Timer(Play_Timer);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Play_Dialog);
  st.Profile_Shown = shown;
  st.prefs.profile_styles = styles;
}

}  // namespace plotter
