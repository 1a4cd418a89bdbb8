/*
 * Sets the plot's axis titles and matching menu state for a named X space, and runs the two
 * dialogs that edit each profile's pair of conversion values. Both dialogs go through
 * run_conversion_dialog, which copies the values into a grid and writes them back to the patterns
 * only on "OK". The control ids declared at the top tie the dialog definitions to that loop, so
 * the two must change together.
 */
#include "plotter/axis_titles.h"

#include <string>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/plot_modes.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The micro and angstrom signs of the Western code page, in UTF-8.
constexpr const char* Micro = "\xC2\xB5";
constexpr const char* Angstrom = "\xC3\x85";

constexpr int Wavelength_Dialog = 129, Wavelength_Grid = 1305, Wavelength_Field = 1327;
constexpr int Dtt_Dialog = 135, Dtt_Grid = 1318, Dtt1_Field = 1306, Dtt2_Field = 1307;
// Both dialogs use this id, as they do 1 for "OK" and 2 for "Cancel"; the event's window tells
// them apart.
constexpr int Set_All = 1328;

// What differs between the two dialogs, so that one loop can serve both.
struct Conversion_Dialog {
  int dialog, grid;
  int field1, field2;  // field2 0: only the first value has a field
};

// Loads the dialog with one row per profile, runs its own wait for its
// three buttons and takes the grid back on "OK".
int run_conversion_dialog(Plotter_State& st, const Conversion_Dialog& d) {
  guikit::Dialog_Load(d.dialog);
  guikit::Grid_Rows(d.grid, st.nperfiles);
  // Row i stands for profile i, both counted from 1; reading back on "OK" relies on the same
  // match.
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Put_Text(d.grid, i, 1, st.record(i).file_name);
    guikit::Grid_Put_Real(d.grid, i, 2, st.pattern(i).conversion[0]);
    guikit::Grid_Put_Real(d.grid, i, 3, st.pattern(i).conversion[1]);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // Events of other kinds or from other windows are dropped here; only "OK" and "Cancel" leave
    // the loop.
    if (e.kind != guikit::Event_Kind::Push_Button || e.window != d.dialog) continue;
    guikit::Dialog_Select(d.dialog);
    const int button = e.values[0];
    // "Set all" changes grid cells only, so a later "Cancel" still discards it. Without a second
    // field, column 3 keeps each profile's own value.
    if (button == Set_All) {
      const double v1 = guikit::Get_Real(d.field1);
      const double v2 = d.field2 != 0 ? guikit::Get_Real(d.field2) : 0.0;
      for (int i = 1; i <= st.nperfiles; ++i) {
        guikit::Grid_Put_Real(d.grid, i, 2, v1);
        if (d.field2 != 0) guikit::Grid_Put_Real(d.grid, i, 3, v2);
      }
    } else if (button == 1) {
      // Both columns are stored, including single cells edited by hand, and narrowed to the float
      // that the pattern holds.
      for (int i = 1; i <= st.nperfiles; ++i) {
        st.pattern(i).conversion[0] = static_cast<float>(guikit::Grid_Get_Real(d.grid, i, 2));
        st.pattern(i).conversion[1] = static_cast<float>(guikit::Grid_Get_Real(d.grid, i, 3));
      }
      guikit::Dialog_Unload(d.dialog);
      return 0;
    } else if (button == 2) {
      guikit::Dialog_Unload(d.dialog);
      // -1 reports a cancel, with the patterns untouched; 0 above reports that values were stored.
      return -1;
    }
  }
}

}  // namespace

// A name that matches no branch is still stored in Present_XSpace and leaves the menu items
// cleared and disabled, while both titles keep their earlier text.
void Set_Axis_Titles(Plotter_State& st, std::string_view name, bool from_prf) {
  using namespace cmd;
  // Cut to 20 characters and then trimmed, so a blank-padded name such as "TOF   " still equals
  // "TOF" below.
  const std::string n(Trim_Right(name.substr(0, 20)));
  st.Present_XSpace = n;
  guikit::Select_Window(guikit::Main_Window);
  for (int c : {X_2Theta, X_TOF, X_D, X_Q, X_S}) guikit::Menu_Set_Checked(c, false);
  // Everything is switched off first, so each branch names only what it turns on. Going from
  // "2theta" to "TOF", for example, disables Change_Wavelength here and then enables Change_Dtt.
  for (int c : {X_D, X_Q, X_S, Change_Wavelength, Change_Dtt}) guikit::Menu_Set_Enabled(c, false);
  const std::string intensity = "Intensity (arb. units)";
  // `checked` 0 means that no X-space item gets a mark; `on` lists the commands to enable.
  auto titles = [&](std::string x, std::string y, int checked, std::initializer_list<int> on) {
    st.XAxis_Title = std::move(x);
    st.YAxis_Title = std::move(y);
    if (checked != 0) guikit::Menu_Set_Checked(checked, true);
    for (int c : on) guikit::Menu_Set_Enabled(c, true);
  };
  if (n == "2theta") {
    titles("2theta (deg)", intensity, X_2Theta, {X_D, X_Q, X_S, Change_Wavelength});
  } else if (n == "TOF") {
    titles(std::string("TOF (") + Micro + "sec)", intensity, X_TOF, {X_D, X_Q, X_S, Change_Dtt});
  } else if (n == "mono") {
    titles("sin(theta)/lambda", "Fcalc. - Fobs.", 0, {});
  } else if (n == "d-space") {
    // The d, Q and s spaces can be switched among themselves, but neither conversion dialog is
    // offered from them.
    titles(std::string("d-spacing (") + Angstrom + ")", intensity, X_D, {X_D, X_Q, X_S});
  } else if (n == "q-space") {
    titles(std::string("Q (") + Angstrom + "-1)", intensity, X_Q, {X_D, X_Q, X_S});
  } else if (n == "s-space") {
    titles(std::string("s (") + Angstrom + "-1)", intensity, X_S, {X_D, X_Q, X_S});
  } else if (n == "Lambda") {
    titles("Lambda", "F(Lambda)", 0, {});
  } else if (n == "Energy") {
    titles("Energy", "F(Energy).", 0, {});
  } else if (n == "Frequency") {
    titles("Frequency", "F(Frequency)", 0, {});
  } else if (n == "Temperature") {
    titles("Temperature", "F(Temperature)", 0, {});
  } else if (n == "Time") {
    titles("Time", "F(time)", 0, {});
  } else if (n == "Distance") {
    // The only branch that looks at from_prf: the Y title then shows G(R) scaled by 1000.
    titles("Distance(R) (Angstroms)", from_prf ? "G(R) x 1000" : "G(R)", 0, {});
  }
}

void Define_Conversion_Dialogs() {
  using guikit::Column_Kind;
  using guikit::Control;
  // Column order matters: the dialog loop addresses file, first value and second value as columns
  // 1, 2 and 3.
  const std::vector<guikit::Grid_Column> wavelength_columns = {
      {"File", Column_Kind::Text, 30}, {"Lambda1", Column_Kind::Real, 10, "(F10.5)"},
      {"Lambda2", Column_Kind::Real, 10, "(F10.5)"}};
  guikit::Dialog_Spec w{Wavelength_Dialog, "Convert Xspace", 0, 0, {}};
  w.controls = {{1, Control::Label, "Set wavelength"},
                {Wavelength_Grid, Control::Grid, ""},
                {Wavelength_Field, Control::Real, "Lambda", 0, 0, 0, 0, 0, "(F10.4)"},
                {Set_All, Control::Push_Button, "Set all"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  // Replaces the label's initial id 1, which the "OK" button also carries.
  w.controls[0].id = 1301;
  w.controls[1].columns = wavelength_columns;
  guikit::Define_Dialog(w);
  guikit::Dialog_Spec d{Dtt_Dialog, "Convert Xspace from TOF", 0, 0, {}};
  // The grid comes first here, so its columns go to controls[0]; in the wavelength dialog the
  // label precedes it and they go to controls[1].
  d.controls = {{Dtt_Grid, Control::Grid, ""},
                {Dtt1_Field, Control::Real, "dtt1", 0, 0, 0, 0, 0, "(F10.2)"},
                {Dtt2_Field, Control::Real, "dtt2", 0, 0, 0, 0, 0, "(F10.4)"},
                {Set_All, Control::Push_Button, "Set all"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  d.controls[0].columns = {{"File", Column_Kind::Text, 30},
                           {"dtt1", Column_Kind::Real, 10, "(F10.2)"},
                           {"dtt2", Column_Kind::Real, 10, "(F10.4)"}};
  guikit::Define_Dialog(d);
}

int Run_Wavelength_Grid(Plotter_State& st) { return Edit_Wavelengths(st); }
int Run_Dtt_Grid(Plotter_State& st) { return Edit_Dtt_Values(st); }

int Edit_Wavelengths(Plotter_State& st) {
  // The final 0 says there is no second entry field: "Set all" fills Lambda1 only, and Lambda2 is
  // edited in the grid.
  return run_conversion_dialog(st, {Wavelength_Dialog, Wavelength_Grid, Wavelength_Field, 0});
}

int Edit_Dtt_Values(Plotter_State& st) {
  return run_conversion_dialog(st, {Dtt_Dialog, Dtt_Grid, Dtt1_Field, Dtt2_Field});
}

}  // namespace plotter
