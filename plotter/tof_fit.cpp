/*
 * Runs the time-of-flight peak fit from its parameter dialog to the results put back in the
 * plotter's state. The dialog copies the state into its grids, and on OK the readers store the
 * cells in the state and pack them into the setup's parameter record. The run takes that record,
 * writes its report, fits, and unpacks the fitted words into the state, so it needs a dialog that
 * returned 0 and peak entries still selected as they were then. A dispatcher at the end picks this
 * fit or the 2theta one from the scattering variable of profile 1.
 */
#include "plotter/tof_fit.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

using orbelin::fitting::Fit_Parameters;
using orbelin::messages::Error_Message_Box;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// These ids tie the dialog's definition to the code that fills and reads it, and the tests script
// the controls by the same numbers.
constexpr int Cycles = 1051, IRF_Name = 1035, Load_IRF = 1050, Dtt = 1631, Background_Grid = 1052,
              Global_Grid = 1053, Peaks_Grid = 1630;

int flag(bool on) { return on ? 1 : 0; }

// The six shift words and seven flags of an entry, in the grid's order.
std::array<float*, 6> values_of(Fit_Peak& p) {
  return {&p.position, &p.height, &p.half_x, &p.half_y, &p.fwhm, &p.further};
}
// Flag 0 selects the peak, and flag c + 1 belongs to word c of values_of; for example word 4
// (fwhm, the beta shift) goes with flag 5, further_values[1]. Both arrays point into the entry
// passed in, so writing through them changes the state itself.
std::array<int*, 7> flags_of(Fit_Peak& p) {
  return {&p.refine[0], &p.refine[1], &p.refine[2], &p.refine[3],
          &p.further_values[0], &p.further_values[1], &p.further_values[2]};
}

// Each background point takes three columns (x, height, flag) and each profile value two (value,
// flag), all in row 1. Sig-0 is k = 4, hence value column 9 and flag column 10. read_globals uses
// the same arithmetic, so the two must change together.
void fill_globals(const Plotter_State& st) {
  const Peak_Fit_Globals& g = st.Peak_Fit;
  guikit::Put_Real(Dtt, g.dtt, "(G12.3)");
  for (int i = 0; i < 2; ++i) {
    const Fit_Point& b = st.Fit_Range[static_cast<std::size_t>(i)];
    guikit::Grid_Put_Real(Background_Grid, 1, 1 + 3 * i, b.x);
    guikit::Grid_Put_Real(Background_Grid, 1, 2 + 3 * i, b.y);
    guikit::Grid_Put_Check(Background_Grid, 1, 3 + 3 * i, g.background_flags[static_cast<std::size_t>(i)] != 0);
  }
  for (int k = 0; k < 6; ++k) {
    guikit::Grid_Put_Real(Global_Grid, 1, 1 + 2 * k, g.profile[static_cast<std::size_t>(k)]);
    guikit::Grid_Put_Check(Global_Grid, 1, 2 + 2 * k, g.profile_flags[static_cast<std::size_t>(k)] != 0);
  }
}

// The grid keeps at least five rows however few the peaks. Column 1 is the selection; word c then
// sits in column 2 + 2c and its flag in 3 + 2c, thirteen columns in all.
void fill_peaks(Plotter_State& st) {
  const int n = st.Fit_Peak_Count;
  const int rows = std::max(n, 5);
  guikit::Grid_Rows(Peaks_Grid, rows);
  // Only the first thirty rows are given a number as label, even when there are more peaks.
  for (int r = 1; r <= std::min(rows, 30); ++r) guikit::Grid_Label_Row(Peaks_Grid, r, std::to_string(r));
  for (int j = 0; j < n; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    const int r = j + 1;
    const auto v = values_of(p);
    const auto f = flags_of(p);
    guikit::Grid_Put_Check(Peaks_Grid, r, 1, *f[0] != 0);
    for (int c = 0; c < 6; ++c) {
      guikit::Grid_Put_Real(Peaks_Grid, r, 2 + 2 * c, *v[static_cast<std::size_t>(c)], c == 0 ? "(G14.4)" : "(G12.3)");
      guikit::Grid_Put_Check(Peaks_Grid, r, 3 + 2 * c, *f[static_cast<std::size_t>(c + 1)] != 0);
    }
  }
  // Rows with no peak behind them are locked: with three peaks, rows 4 and 5. With five or more
  // peaks the loop does nothing.
  for (int r = n + 1; r <= 5; ++r)
    for (int c = 1; c <= 13; ++c) guikit::Grid_Cell_State(Peaks_Grid, r, c, guikit::Field_State::Read_Only);
}

// The OK button up to the end of the global grid; false with the dialog
// kept open after the error box of the group in error.
bool read_globals(Plotter_State& st, Peak_Fit_Setup& s) {
  // The state is updated cell by cell, even on a pass that ends in an error, while the record
  // receives a group only after all its cells have been read without one. A second press of OK
  // therefore starts from the good cells already stored.
  Peak_Fit_Globals& g = st.Peak_Fit;
  auto& rec = s.record;
  guikit::Info_Error();
  st.Fit_Cycles = static_cast<int>(guikit::Get_Integer(Cycles));
  s.conditions.n_cycles = st.Fit_Cycles;
  g.dtt = static_cast<float>(guikit::Get_Real(Dtt));
  // The result is dropped here: only the cells read through the lambda below count towards bad.
  guikit::Info_Error();
  bool bad = false;
  // A cell in error keeps the value it had.
  auto cell = [&bad](int grid, int column, float& value) {
    const auto v = static_cast<float>(guikit::Grid_Get_Real(grid, 1, column));
    if (guikit::Info_Error() != 0)
      bad = true;
    else
      value = v;
  };
  for (int i = 0; i < 2; ++i) {
    Fit_Point& b = st.Fit_Range[static_cast<std::size_t>(i)];
    cell(Background_Grid, 1 + 3 * i, b.x);
    cell(Background_Grid, 2 + 3 * i, b.y);
    g.background_flags[static_cast<std::size_t>(i)] = flag(guikit::Grid_Get_Check(Background_Grid, 1, 3 + 3 * i));
  }
  if (bad) {
    Error_Message_Box("Background values were undefined! Please check it!");
    return false;
  }
  // Two background points fix the layout of the record: words 0 to 5 are the profile values, 6 and
  // 7 the heights, and the peaks start at 8. The x values are not parameters; they stay in
  // Fit_Range, where the run takes them.
  s.nb = 2;
  for (std::size_t i = 0; i < 2; ++i) {
    rec.value[6 + i] = st.Fit_Range[i].y;
    rec.code[6 + i] = static_cast<std::int16_t>(g.background_flags[i]);
  }
  for (std::size_t k = 0; k < 6; ++k) {
    cell(Global_Grid, 1 + 2 * static_cast<int>(k), g.profile[k]);
    g.profile_flags[k] = flag(guikit::Grid_Get_Check(Global_Grid, 1, 2 + 2 * static_cast<int>(k)));
  }
  if (bad) {
    Error_Message_Box("Profiles values were undefined! Please check it!");
    return false;
  }
  for (std::size_t k = 0; k < 6; ++k) {
    rec.value[k] = g.profile[k];
    rec.code[k] = static_cast<std::int16_t>(g.profile_flags[k]);
  }
  return true;
}

// Two passes: the first brings the grid into the peak entries, the second packs the selected
// entries into the record without gaps. Packing has to come second because an entry with a bad
// cell loses its selection in the first pass.
void read_peaks(Plotter_State& st, Peak_Fit_Setup& s) {
  auto& rec = s.record;
  for (int j = 0; j < st.Fit_Peak_Count; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    const int r = j + 1;
    // The six words are collected here first, so that one bad cell leaves the whole entry as it
    // was instead of half updated.
    std::array<float, 6> v{};
    bool bad = false;
    for (int c = 0; c < 6; ++c) {
      v[static_cast<std::size_t>(c)] = static_cast<float>(guikit::Grid_Get_Real(Peaks_Grid, r, 2 + 2 * c));
      bad = bad || guikit::Info_Error() != 0;
    }
    const auto flags = flags_of(p);
    if (bad) {
      // The peak is left out; its words keep their values.
      Error_Message_Box(" Error in the Peak parameters on line: " + Write_I(r, 2) + "!");
      for (int* f : flags) *f = 0;
      continue;
    }
    const auto values = values_of(p);
    for (std::size_t c = 0; c < 6; ++c) *values[c] = v[c];
    *flags[0] = flag(guikit::Grid_Get_Check(Peaks_Grid, r, 1));
    for (int c = 0; c < 6; ++c)
      *flags[static_cast<std::size_t>(c + 1)] = flag(guikit::Grid_Get_Check(Peaks_Grid, r, 3 + 2 * c));
  }
  int np = 0;
  for (int j = 0; j < st.Fit_Peak_Count; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    if (p.refine[0] == 0) continue;
    // np counts only the selected peaks, and is raised after its use. With nb = 2 the first
    // selected peak starts at word 8 and the next at 14, whatever their rows in the grid.
    const auto b = static_cast<std::size_t>(s.nb + 6 + 6 * np++);
    const auto values = values_of(p);
    const auto flags = flags_of(p);
    for (std::size_t c = 0; c < 6; ++c) {
      rec.value[b + c] = *values[c];
      rec.code[b + c] = static_cast<std::int16_t>(*flags[c + 1]);
    }
  }
  // The count and names can be set only now, when the number of selected peaks is known.
  rec.n_par = TOF_Parameter_Count(s.nb, np);
  Set_TOF_Parameter_Names(rec, s.nb, np);
}

}  // namespace

// The column order built here is the one that the fill and read functions compute their column
// numbers from. A column added or moved in a grid needs the same change in both of them.
void Define_TOF_Fit_Dialog() {
  using guikit::Column_Kind;
  using guikit::Control;
  guikit::Dialog_Spec d{TOF_Fit_Dialog_Id, "Starting parameters for TOF data profile fitting procedure", 0, 0, {}};
  auto grid = [](int id, std::vector<guikit::Grid_Column> columns, int rows, int box) {
    guikit::Control_Spec c{id, Control::Grid, "", box};
    c.columns = std::move(columns);
    c.rows = rows;
    return c;
  };
  // One check column is reused after every refinable value; the peaks' "Use" column has its own
  // heading because it selects the peak and refines nothing.
  const guikit::Grid_Column check{guikit::Refine_Heading, Column_Kind::Check, 3};
  auto real = [](const char* label, const char* format = "") {
    return guikit::Grid_Column{label, Column_Kind::Real, 12, format};
  };
  guikit::Control_Spec cycles{Cycles, Control::Spin, "Number of Cycles:"};
  cycles.minimum = 0;
  cycles.maximum = 1000;
  guikit::Control_Spec dtt{Dtt, Control::Real, "d to TOF Coeff:"};
  dtt.format = "(G12.3)";
  d.controls = {cycles, {1036, Control::Group, "IRF  File"}, {IRF_Name, Control::Text, "", 1036},
                {Load_IRF, Control::Push_Button, "Load IRF file"}, dtt,
                {1037, Control::Group, "Background Information"}};
  d.controls.push_back(
      grid(Background_Grid, {real("Xmin"), real("Ymin"), check, real("X max"), real("Y max"), check}, 1, 1037));
  d.controls.push_back({1038, Control::Group, "Global Profile Parameters"});
  std::vector<guikit::Grid_Column> globals;
  for (const char* n : {"Alpha", "Beta", "Sig_2", "Sig_1", "Sig_0", "Eta"}) {
    globals.push_back(real(n));
    globals.push_back(check);
  }
  d.controls.push_back(grid(Global_Grid, globals, 1, 1038));
  d.controls.push_back({1039, Control::Group, "Peaks Parameters"});
  std::vector<guikit::Grid_Column> peaks{{"Use", Column_Kind::Check, 3}, real("TOF_Position", "(G14.4)"), check};
  for (const char* n : {"Intensity", "Shift Sigma", "Shift Alpha", "Shift Beta", "Shift Eta"}) {
    peaks.push_back(real(n, "(G12.3)"));
    peaks.push_back(check);
  }
  d.controls.push_back(grid(Peaks_Grid, peaks, 5, 1039));
  d.controls.push_back({1, Control::Push_Button, "OK"});
  d.controls.push_back({2, Control::Push_Button, "Cancel"});
  guikit::Define_Dialog(d);
}

int TOF_Fit_Dialog(Plotter_State& st, Peak_Fit_Setup& s) {
  if (!st.Fit_Range[0].set || !st.Fit_Range[1].set) {
    Error_Message_Box("ERROR: The background line is not yet selected!");
    return -1;
  }
  if (st.Fit_Peak_Count == 0) {
    Error_Message_Box("ERROR: No peak has been selected!");
    return -1;
  }
  // The dialog is defined on first use and the definition is kept for later calls.
  if (guikit::Dialog_Description(TOF_Fit_Dialog_Id) == nullptr) Define_TOF_Fit_Dialog();
  guikit::Dialog_Load(TOF_Fit_Dialog_Id);
  guikit::Put_Integer(Cycles, st.Fit_Cycles);
  fill_globals(st);
  s.nb = 2;
  fill_peaks(st);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Stays -1 on every way out of the loop except an OK whose values were read.
  int status = -1;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != TOF_Fit_Dialog_Id) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(TOF_Fit_Dialog_Id);
    const int button = e.values[0];
    if (button == Load_IRF) {
      IRF_Record irf;
      // With no file chosen the dialog simply goes on with the values it had.
      if (!Choose_IRF_File(TOF_Fit_Dialog_Id, IRF_Name, "Drevant: TOF Fitting Procedure", irf)) continue;
      Peak_Fit_Globals& g = st.Peak_Fit;
      // Only the parts the file holds are taken over. They go into the state at once as well as on
      // screen, so a later Cancel does not bring the old values back.
      if (irf.present[IRF_Record::D2tof]) {
        g.dtt = irf.d2tof[0];
        guikit::Put_Real(Dtt, g.dtt, "(G12.3)");
      }
      if (irf.present[IRF_Record::Sigma]) {
        for (std::size_t k = 0; k < 3; ++k) {
          // The three variance terms fill profile values 2 to 4, shown in grid columns 5, 7 and 9;
          // alpha, beta and eta are left alone.
          g.profile[2 + k] = irf.sigma[k];
          guikit::Grid_Put_Real(Global_Grid, 1, 5 + 2 * static_cast<int>(k), g.profile[2 + k]);
        }
      }
      continue;
    }
    if (button == 2) break;
    if (button != 1) continue;
    // A group in error has already shown its box; going on with the loop leaves the dialog open
    // for the user to correct it.
    if (!read_globals(st, s)) continue;
    read_peaks(st, s);
    status = 0;
    break;
  }
  guikit::Dialog_Unload(TOF_Fit_Dialog_Id);
  return status;
}

int Run_TOF_Fit(Plotter_State& st, Peak_Fit_Setup& s, std::string_view file_name) {
  using orbelin::fitting::Count_Free_Parameters;
  s.conditions.converged = false;
  s.conditions.corr_limit = 50;
  auto& rec = s.record;
  // Counts the selected entries again, since the setup does not carry the number; it has to match
  // what read_peaks packed, or the blocks below would be read at the wrong places.
  int np = 0;
  for (int j = 0; j < st.Fit_Peak_Count; ++j)
    if (st.Fit_Peaks[static_cast<std::size_t>(j)].refine[0] > 0) ++np;
  const float t_start = st.Fit_Range[0].x, t_end = st.Fit_Range[1].x;
  const std::vector<float> bx{t_start, t_end};
  const std::string code = Nalfit_Code(file_name);
  // The report is opened before any fitting, so a file that cannot be created ends the run with
  // the state untouched.
  std::ofstream out(code + "_pf.out", std::ios::trunc);
  if (!out) {
    Error_Message_Box("Error opening the file: " + code + "_pf.out");
    return 1;
  }
  Diffraction_Pattern& pat = st.pattern(1);
  const std::string rule = "            ------------------------------------ ";
  out << " \n" << rule << "\n              --- PROGRAM: TOF Peak Fitting ---\n" << rule << "\n";
  out << "\n => TITLE: " << pat.title << "\n";
  out << "\n => TOF range, peaks and cycles read \n";
  out << " => TOF(init)       : " << Write_F(t_start, 14, 3) << "\n";
  out << " => TOF(fin )       : " << Write_F(t_end, 14, 3) << "\n";
  out << " => Number of peaks : " << Write_I(np, 5) << "\n";
  out << " => Number of background points : " << Write_I(s.nb, 5) << "\n";
  out << " => Number of cycles: " << Write_I(s.conditions.n_cycles, 5) << "\n";
  // The free parameters are counted from the record's codes, after its length is set.
  rec.n_par = TOF_Parameter_Count(s.nb, np);
  s.conditions.n_free = Count_Free_Parameters(rec);
  out << "\n => Global parameters          Flag\n";
  const char* labels[] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                          " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (std::size_t k = 0; k < 6; ++k)
    out << labels[k] << Write_F(rec.value[k], 14, 6) << Write_I(rec.code[k], 3) << "\n";
  out << "\n => Background parameters\n      Scatt. Variable     Background  Flag\n";
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.nb); ++i)
    out << Write_F(bx[i], 18, 4) << Write_F(rec.value[6 + i], 18, 4) << Write_I(rec.code[6 + i], 4) << "\n";
  out << "\n    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags\n\n";
  for (int j = 0; j < np; ++j) {
    const auto b = static_cast<std::size_t>(s.nb + 6 + 6 * j);
    out << Write_F(rec.value[b], 14, 6) << Write_F(rec.value[b + 1], 14, 2);
    for (std::size_t k = 2; k < 6; ++k) out << Write_F(rec.value[b + k], 14, 6);
    out << "     ";
    for (std::size_t k = 0; k < 6; ++k) out << Write_I(rec.code[b + k], 2);
    out << "\n";
  }
  out << "\n => Total number of refined parameters: " << Write_I(s.conditions.n_free, 4) << "\n\n";

  Fit_Observations obs;
  // Nothing has been copied back at this point, so the state's starting values survive this error.
  if (!Collect_Fit_Points(pat, t_start, t_end, obs)) {
    Error_Message_Box("Error allocating Space for TOF Fitting Procedure!");
    return 1;
  }
  TOF_Peaks_Model model(rec, bx, st.Peak_Fit.dtt);
  Run_Peak_Fit([&model](int i, float xi, float& yi, std::span<const float> a,
                        std::span<float> d) { model(i, xi, yi, a, d); },
               obs, s, out);
  // Closing first flushes the buffered text, so the test below also catches a write that fails
  // only at the end.
  out.close();
  if (!out) {
    Error_Message_Box("Error writing the file: " + code + "_pf.out");
    return 1;
  }

  std::vector<float> positions;
  for (int j = 0; j < np; ++j) positions.push_back(rec.value[static_cast<std::size_t>(s.nb + 6 + 6 * j)]);
  Show_Fitted_Profile(st, obs, t_start, t_end, positions);

  // From here the fitted words replace the starting values, so the next opening of the dialog
  // shows the result. The x of the background points and the d to TOF coefficient are not among
  // the words put back.
  Peak_Fit_Globals& g = st.Peak_Fit;
  for (std::size_t k = 0; k < 6; ++k) g.profile[k] = rec.value[k];
  st.Fit_Range[0].y = rec.value[6];
  st.Fit_Range[1].y = rec.value[7];
  // j walks all entries and k only the selected ones, in the order read_peaks packed them. With
  // entries 0 and 2 selected, words 8 to 13 go to entry 0 and 14 to 19 to entry 2, while entry 1
  // keeps its values.
  for (int j = 0, k = 0; j < st.Fit_Peak_Count && k < np; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    if (p.refine[0] <= 0) continue;
    const auto b = static_cast<std::size_t>(s.nb + 6 + 6 * k++);
    const auto values = values_of(p);
    for (std::size_t c = 0; c < 6; ++c) *values[c] = rec.value[b + c];
  }
  return 0;
}

void Start_Peak_Fit(Plotter_State& st) {
  // Checked before profile 1 is looked at below.
  if (st.nperfiles < 1) {
    Error_Message_Box("Fitting procedure is not available for this type of data");
    return;
  }
  // Trimmed and lowered, so that a pattern marked "TOF" matches "tof".
  const std::string var = orbelin::text::Lower_Case(orbelin::text::Trim(st.pattern(1).scat_var));
  Peak_Fit_Setup setup;
  const std::string& name = st.record(1).file_name;
  if (var == "2theta") {
    if (!Nalfit_Dialog(st, setup)) Run_Nalfit(st, setup, name);
  } else if (var == "tof") {
    if (TOF_Fit_Dialog(st, setup) == 0) Run_TOF_Fit(st, setup, name);
  } else {
    Error_Message_Box("Fitting procedure is not available for this type of data");
  }
}

}  // namespace plotter
