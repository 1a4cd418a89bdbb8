/*
 * Corrects loaded profiles in two ways: point by point from an efficiency file, or with one shift
 * and one multiplier per profile chosen in a dialog. The file way adds the shift to x and divides
 * y by the efficiency, while the dialog multiplies y, so saving from the dialog writes reciprocals
 * of the multipliers. Each Apply changes the patterns in place and also adds to running totals in
 * Plotter_State, which outlive the dialog and are what Save writes.
 */
#include "plotter/efficiency.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The tests press these buttons and edit the grid by literal number, so a changed value here has
// to be changed there too.
constexpr int Grid = 1527, X_Shift_Field = 1530, Set_X_Shift = 1528, Y_Mult_Field = 1531,
              Set_Y_Mult = 1529, Target_Field = 1666, Set_Normalize = 1665, Select_All = 1332,
              Deselect_All = 1333, Apply = 1532, Save = 1534, Close = 1533;

}  // namespace

void Define_Efficiency_Dialog() {
  using guikit::Column_Kind;
  using guikit::Control;
  guikit::Dialog_Spec d{Multiply_Shift_Dialog, "Multiply Y / Shift X", 0, 0, {}};
  guikit::Control_Spec grid{Grid, Control::Grid, ""};
  // The column order is fixed by use: Multiply_Shift_Profiles addresses the tick as column 2, the
  // shift as 3 and the multiplier as 4.
  grid.columns = {{"Filename", Column_Kind::Label, 30},
                  {"Sel", Column_Kind::Check, 4},
                  {"X-Shift", Column_Kind::Real, 10, "(F10.4)"},
                  {"Y-Multiplier", Column_Kind::Real, 10, "(F10.4)"}};
  auto real = [](int id, const char* label) {
    guikit::Control_Spec c{id, Control::Real, label};
    c.format = "(F10.4)";
    return c;
  };
  // Each value field with the button that uses it beside it.
  auto beside = [](guikit::Control_Spec c) {
    c.same_row = true;
    return c;
  };
  d.controls = {{1008, Control::Label, "Multiply-Y / Shift-X patterns by user given values"},
                grid,
                real(X_Shift_Field, "X-Shift"),
                beside({Set_X_Shift, Control::Push_Button, "Set X-Shift"}),
                real(Y_Mult_Field, "Y-Multiplier"),
                beside({Set_Y_Mult, Control::Push_Button, "Set Y-Multiplier"}),
                real(Target_Field, "Given value"),
                beside({Set_Normalize, Control::Push_Button, "Set Y-Multipliers to normalize maxima to the given value"}),
                {Select_All, Control::Push_Button, "Selec. All"},
                {Deselect_All, Control::Push_Button, "Deselec. All"},
                {Apply, Control::Push_Button, "Apply"},
                {Save, Control::Push_Button, "Save Shifts/Mult"},
                {Close, Control::Push_Button, "Close"}};
  guikit::Define_Dialog(d);
}

// Writes as many lines as the shorter span has entries, numbered from 1, and replaces an existing
// file. Empty spans give an empty file.
bool Write_Efficiency_File(const std::string& path, std::span<const float> shifts,
                           std::span<const float> efficiencies) {
  using orbelin::text::Write_F;
  std::ofstream out(path, std::ios::trunc);
  if (!out.is_open()) return false;
  for (std::size_t i = 0; i < std::min(shifts.size(), efficiencies.size()); ++i)
    out << orbelin::text::Write_I(static_cast<long long>(i) + 1, 5) << Write_F(shifts[i], 14, 5)
        << Write_F(efficiencies[i], 14, 5) << '\n';
  return static_cast<bool>(out);
}

bool Read_Efficiency_Values(const std::string& path, int n, std::vector<float>& shifts,
                            std::vector<float>& efficiencies) {
  // The defaults are filled in before the file is opened, so both vectors have n entries even when
  // the function returns false. A negative n counts as 0.
  const auto size = static_cast<std::size_t>(std::max(n, 0));
  shifts.assign(size, 0.0f);
  efficiencies.assign(size, 1.0f);
  orbelin::text::Text_Input in(path);
  if (!in.is_open()) return false;
  // A record of index, shift and efficiency may run over several lines;
  // reading ends at the first record that cannot be read.  Indices outside
  // 1 to n are passed over.
  for (int record = 0; record < n; ++record) {
    // Cleared for each record, so a value the read leaves untouched is 0 and not the one from the
    // record before.
    std::array<float, 3> v{};
    int count = 0;
    if (!orbelin::text::Read_List_Records(in, v, count)) break;
    // The index is read as a real number along with the other two, hence the rounding. When an
    // index occurs twice the later record wins, and a record passed over still counts towards the
    // n that are read.
    const long k = std::lround(v[0]);
    if (k < 1 || k > n) continue;
    shifts[static_cast<std::size_t>(k - 1)] = v[1];
    efficiencies[static_cast<std::size_t>(k - 1)] = v[2];
  }
  // Runs after all records so that callers can divide by every entry: 0 and negative values become
  // 1 as well.
  for (float& e : efficiencies)
    if (e < 1e-4f) e = 1.0f;
  return true;
}

int Read_Efficiency_File(Plotter_State& st, std::string& message) {
  int n = 0;
  // The longest profile sets the table's length, so one file serves all profiles and a shorter one
  // uses just the first entries.
  for (int p = 1; p <= st.nperfiles; ++p) n = std::max(n, st.pattern(p).n_points);
  if (st.nperfiles > 0 && n == 0) {
    message = "ERROR zero points in profiles!";
    return -1;
  }
  guikit::File_Request request;
  request.title = "Select Eff files to open";
  request.filter = "Input Efficiency File |*.eff;*.xy|";
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) {
    message = "Cancelled";
    return -1;
  }
  const std::string name(Trim_Right(choice.path));
  std::vector<float> shift, eff;
  if (!Read_Efficiency_Values(name, n, shift, eff)) {
    message = "ERROR opening the file " + name;
    return -1;
  }
  for (int p = 1; p <= st.nperfiles; ++p) {
    Diffraction_Pattern& d = st.pattern(p);
    // Takes the smallest of the declared count and the two vector lengths, which keeps k inside x
    // and y; as n is the largest n_points, k stays inside shift and eff too.
    const auto points = std::min({static_cast<std::size_t>(std::max(d.n_points, 0)), d.x.size(), d.y.size()});
    for (std::size_t k = 0; k < points; ++k) {
      d.x[k] += shift[k];
      d.y[k] /= eff[k];
    }
  }
  return 0;
}

// Runs its own event loop until Close, a close request or an Apply with nothing ticked; each of
// these leads to the unload at the end.
int Multiply_Shift_Profiles(Plotter_State& st, std::string& message) {
  if (guikit::Dialog_Description(Multiply_Shift_Dialog) == nullptr) Define_Efficiency_Dialog();
  guikit::Dialog_Load(Multiply_Shift_Dialog);
  guikit::Grid_Rows(Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Put_Text(Grid, i, 1, std::string(Trim_Right(st.record(i).file_name)));
    // Rows start unticked with shift 0 and multiplier 1, so a row that is ticked but not edited
    // leaves its profile unchanged.
    guikit::Grid_Put_Check(Grid, i, 2, false);
    guikit::Grid_Put_Real(Grid, i, 3, 0.0);
    guikit::Grid_Put_Real(Grid, i, 4, 1.0);
  }
  guikit::Put_Real(X_Shift_Field, 0.0);
  guikit::Put_Real(Y_Mult_Field, 1.0);
  guikit::Put_Real(Target_Field, 0.0);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  // Set ahead of the loop because both ways of closing leave it as it is; only an Apply without a
  // ticked row replaces it.
  message = "Cancelled";
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // The loop takes the main window's events while the dialog is open, so it has to redraw the
    // plot itself.
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Plot_by_Mode(st);
      continue;
    }
    if (e.window != Multiply_Shift_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Multiply_Shift_Dialog);
    const int button = e.values[0];
    if (button == Close) break;
    if (button == Set_X_Shift || button == Set_Y_Mult) {
      const double v = guikit::Get_Real(button == Set_X_Shift ? X_Shift_Field : Y_Mult_Field);
      // Fills the column in every row, ticked or not; the profiles change only on Apply.
      for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Real(Grid, i, button == Set_X_Shift ? 3 : 4, v);
    } else if (button == Set_Normalize) {
      const double v = guikit::Get_Real(Target_Field);
      // With a given value of 1000 and a y_max of 250 the multiplier becomes 4. Apply scales y_max
      // too, so pressing the button again afterwards gives 1.
      for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Real(Grid, i, 4, v / st.pattern(i).y_max);
    } else if (button == Select_All || button == Deselect_All) {
      for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Check(Grid, i, 2, button == Select_All);
    } else if (button == Apply) {
      bool any = false;
      for (int d = 1; d <= st.nperfiles; ++d) {
        if (!guikit::Grid_Get_Check(Grid, d, 2)) continue;
        any = true;
        const auto s = static_cast<float>(guikit::Grid_Get_Real(Grid, d, 3));
        const auto f = static_cast<float>(guikit::Grid_Get_Real(Grid, d, 4));
        Diffraction_Pattern& p = st.pattern(d);
        for (float& x : p.x) x += s;
        for (float& y : p.y) y *= f;
        // sigma grows with the square of the factor, as a variance does: a factor of 2 turns 4
        // into 16. The sign of the factor drops out.
        for (float& v : p.sigma) v *= f * f;
        p.y_min *= f;
        p.y_max *= f;
        // Shifts add up and multipliers multiply. The grid keeps its values after Apply, so a
        // second press with a shift of 0.1 moves x again and brings the total to 0.2. Profiles
        // count from 1, these arrays from 0.
        st.Profile_X_Shifts[static_cast<std::size_t>(d - 1)] += s;
        st.Profile_Y_Multipliers[static_cast<std::size_t>(d - 1)] *= f;
      }
      if (!any) {
        message = "ERROR: No profile selected to multiply";
        break;
      }
      Plot_by_Mode(st);
    } else if (button == Save) {
      const auto n = static_cast<std::size_t>(st.nperfiles);
      std::vector<float> eff(n);
      // The file holds divisors: a total multiplier of 4 is saved as 0.25.
      for (std::size_t i = 0; i < n; ++i) eff[i] = 1.0f / st.Profile_Y_Multipliers[i];
      if (!Write_Efficiency_File("drevant.eff", std::span(st.Profile_X_Shifts).first(n), eff))
        orbelin::messages::Error_Message_Box("Unable to write the file drevant.eff");
    }
  }
  guikit::Dialog_Unload(Multiply_Shift_Dialog);
  return -1;
}

}  // namespace plotter
