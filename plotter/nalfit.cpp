/*
 * Fits a group of peaks in the first pattern, from the starting values in a dialog to the redrawn
 * plot. Nalfit_Dialog fills its grids from the plotter state, and on OK read_back copies them into
 * the state and into the parameter record of the setup. Run_Nalfit works from that record, so it
 * needs a dialog that returned false before it. It writes a report, fits, draws the result and
 * puts the fitted values back into the state. The record's order binds these steps: ratio in slot
 * 0, asymmetry in 1 and 2, profile in 3 to 8, background from 9, then four slots per selected
 * peak.
 */
#include "plotter/nalfit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/fitting/marquardt.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/math/voigt_widths.h"
#include "plotter/graph2d.h"
#include "plotter/irf_file.h"
#include "plotter/calc/nalfit_model.h"

namespace plotter {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Run_None heads three consecutive ids, because the dialog definition numbers its radio buttons
// Run_None + i. 1622 and 1623 are therefore taken.
constexpr int Cycles = 1612, Run_None = 1621, Run_IRF = 1622, Background_Grid = 1624, Wavelength_Grid = 1614,
              Profile_Grid = 1615, Asymmetry_Grid = 1619, Peaks_Grid = 1625, IRF_Name = 1632, Load_IRF = 1050;

// Flag of a grid cell as the record keeps it.
int flag(bool on) { return on ? 1 : 0; }

// Shows the settings in the four one-row grids, both when the dialog opens and after a resolution
// file is loaded. The column numbers must match those in read_back and the column lists in
// Define_Nalfit_Dialog.
void fill_globals(const Plotter_State& st) {
  const Peak_Fit_Globals& g = st.Peak_Fit;
  for (int i = 0; i < 2; ++i) {
    // Each background limit takes three columns, x, y and flag: limit 0 fills 1 to 3 and limit 1
    // fills 4 to 6.
    const Fit_Point& b = st.Fit_Range[static_cast<std::size_t>(i)];
    guikit::Grid_Put_Real(Background_Grid, 1, 1 + 3 * i, b.x);
    guikit::Grid_Put_Real(Background_Grid, 1, 2 + 3 * i, b.y);
    guikit::Grid_Put_Check(Background_Grid, 1, 3 + 3 * i, g.background_flags[static_cast<std::size_t>(i)] != 0);
  }
  guikit::Grid_Put_Real(Wavelength_Grid, 1, 1, g.lambda1);
  guikit::Grid_Put_Real(Wavelength_Grid, 1, 2, g.lambda2);
  guikit::Grid_Put_Real(Wavelength_Grid, 1, 3, g.ratio);
  guikit::Grid_Put_Check(Wavelength_Grid, 1, 4, g.ratio_flag != 0);
  for (int k = 0; k < 6; ++k) {
    // Values and flags alternate, so parameter k = 2 (W) has its value in column 5 and its flag in
    // column 6.
    guikit::Grid_Put_Real(Profile_Grid, 1, 1 + 2 * k, g.profile[static_cast<std::size_t>(k)]);
    guikit::Grid_Put_Check(Profile_Grid, 1, 2 + 2 * k, g.profile_flags[static_cast<std::size_t>(k)] != 0);
  }
  guikit::Grid_Put_Real(Asymmetry_Grid, 1, 1, g.S_L);
  guikit::Grid_Put_Check(Asymmetry_Grid, 1, 2, g.asymmetry_flags[0] != 0);
  guikit::Grid_Put_Real(Asymmetry_Grid, 1, 3, g.D_L);
  guikit::Grid_Put_Check(Asymmetry_Grid, 1, 4, g.asymmetry_flags[1] != 0);
}

// Lists the peaks one to a row, with at least five rows so that a short list still fills the grid.
// Row r shows entry r - 1 of Fit_Peaks, an offset that read_back relies on.
void fill_peaks(const Plotter_State& st) {
  const int n = st.Fit_Peak_Count;
  const int rows = std::max(n, 5);
  guikit::Grid_Rows(Peaks_Grid, rows);
  for (int r = 1; r <= std::min(rows, 30); ++r) guikit::Grid_Label_Row(Peaks_Grid, r, std::to_string(r));
  for (int j = 0; j < n; ++j) {
    const Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    const int r = j + 1;
    guikit::Grid_Put_Check(Peaks_Grid, r, 1, p.refine[0] != 0);
    guikit::Grid_Put_Real(Peaks_Grid, r, 2, p.position, "(F10.2)");
    guikit::Grid_Put_Check(Peaks_Grid, r, 3, p.refine[1] != 0);
    guikit::Grid_Put_Real(Peaks_Grid, r, 4, p.height * Nalfit_Area_Factor * p.fwhm, "(F10.2)");
    // The grid shows an integrated intensity, while the list holds a peak height. Height times
    // FWHM times the area factor converts one to the other, and Run_Nalfit divides by the same
    // product at its end.
    guikit::Grid_Put_Check(Peaks_Grid, r, 5, p.refine[2] != 0);
    guikit::Grid_Put_Real(Peaks_Grid, r, 6, p.fwhm, "(F10.3)");
    guikit::Grid_Put_Check(Peaks_Grid, r, 7, p.refine[3] != 0);
    guikit::Grid_Put_Real(Peaks_Grid, r, 8, p.further, "(F10.3)");
    // The flag of the last column is kept in further_values[0], since the four refine entries are
    // taken by use, position, intensity and FWHM.
    guikit::Grid_Put_Check(Peaks_Grid, r, 9, p.further_values[0] != 0);
  }
  // Rows without a peak are locked, because read_back visits just the first Fit_Peak_Count rows.
  // With three peaks these are rows 4 and 5; with five or more the loop does nothing.
  for (int r = n + 1; r <= 5; ++r)
    for (int c = 1; c <= 9; ++c) guikit::Grid_Cell_State(Peaks_Grid, r, c, guikit::Field_State::Read_Only);
}

// Reads the resolution file chosen by the button into the settings.
void load_irf(Plotter_State& st) {
  IRF_Record irf;
  if (!Choose_IRF_File(Nalfit_Dialog_Id, IRF_Name, "Drevant: CWL Fitting Procedure", irf)) return;
  Peak_Fit_Globals& g = st.Peak_Fit;
  if (irf.present[IRF_Record::Wave]) {
    g.lambda1 = irf.wavelengths[0];
    g.lambda2 = irf.wavelengths[1];
    g.ratio = irf.wavelengths[2];
  }
  if (irf.present[IRF_Record::Asym]) {
    g.S_L = irf.asym[0];
    g.D_L = irf.asym[1];
  }
  if (irf.present[IRF_Record::Six_Table]) {
    // The line holds U, V, W, X, Eta0 and Z.
    const auto& t = irf.six_table[0];
    // The settings keep U, V, W, Z, Eta0 and X, the order of the profile grid, so the fourth and
    // sixth values change places: Z comes from t[5] and X from t[3].
    g.profile = {t[0], t[1], t[2], t[5], t[4], t[3]};
  }
  fill_globals(st);
}

// Reads the grids into the settings and the record; false after the error
// box of the first group in error.
bool read_back(Plotter_State& st, Peak_Fit_Setup& s) {
  Peak_Fit_Globals& g = st.Peak_Fit;
  auto& rec = s.record;
  st.Fit_Cycles = static_cast<int>(guikit::Get_Integer(Cycles));
  s.conditions.n_cycles = st.Fit_Cycles;
  // The radio value counts the buttons from 1, so 2 is "Create .IRF File".
  s.write_resolution_file = guikit::Get_Radio(Run_None) == 2;
  auto fail = [](const char* message) {
    Error_Message_Box(message);
    return false;
  };
  // Called for its effect, with the result dropped: an error still pending from an earlier read,
  // such as the cycle count, would otherwise be reported as a background error. The later checks
  // likewise count on a call clearing what it returns.
  guikit::Info_Error();
  {
    float v[4];
    // Columns 3 and 6 hold the check boxes and are read separately below.
    const int cols[4] = {1, 2, 4, 5};
    for (int k = 0; k < 4; ++k) v[k] = static_cast<float>(guikit::Grid_Get_Real(Background_Grid, 1, cols[k]));
    if (guikit::Info_Error() != 0) return fail(" Error in the limits of Background definitions!");
    st.Fit_Range[0].x = v[0];
    st.Fit_Range[0].y = v[1];
    st.Fit_Range[1].x = v[2];
    st.Fit_Range[1].y = v[3];
    for (int i = 0; i < 2; ++i) {
      const auto u = static_cast<std::size_t>(i);
      g.background_flags[u] = flag(guikit::Grid_Get_Check(Background_Grid, 1, 3 + 3 * i));
      // A code of 0 holds a parameter fixed; any other value makes it a free parameter of the fit.
      rec.code[9 + u] = static_cast<std::int16_t>(g.background_flags[u]);
    }
    rec.value[9] = v[1];
    rec.value[10] = v[3];
    // Two background points occupy slots 9 and 10, which puts the first peak at slot nb + 9 = 11.
    s.nb = 2;
  }
  {
    const float l1 = static_cast<float>(guikit::Grid_Get_Real(Wavelength_Grid, 1, 1));
    const float l2 = static_cast<float>(guikit::Grid_Get_Real(Wavelength_Grid, 1, 2));
    const float ratio = static_cast<float>(guikit::Grid_Get_Real(Wavelength_Grid, 1, 3));
    if (guikit::Info_Error() != 0) return fail(" Error in the wavelength fields!");
    g.lambda1 = l1;
    g.lambda2 = l2;
    g.ratio = ratio;
    g.ratio_flag = flag(guikit::Grid_Get_Check(Wavelength_Grid, 1, 4));
    rec.code[0] = static_cast<std::int16_t>(g.ratio_flag);
    rec.value[0] = ratio;
    // The fit receives the wavelengths as a quotient: 1.5406 and 1.5444, for example, give about
    // 1.0025.
    s.lambda_ratio = l2 / l1;
  }
  {
    std::array<float, 6> v{};
    for (int k = 0; k < 6; ++k)
      v[static_cast<std::size_t>(k)] = static_cast<float>(guikit::Grid_Get_Real(Profile_Grid, 1, 1 + 2 * k));
    if (guikit::Info_Error() != 0) return fail(" Errors in the Profiles parameters!");
    g.profile = v;
    for (std::size_t k = 0; k < 6; ++k) {
      g.profile_flags[k] = flag(guikit::Grid_Get_Check(Profile_Grid, 1, 2 + 2 * static_cast<int>(k)));
      // Grid order and record order agree here, so parameter k goes to slot 3 + k, from U in slot
      // 3 to X in slot 8.
      rec.code[3 + k] = static_cast<std::int16_t>(g.profile_flags[k]);
      rec.value[3 + k] = v[k];
    }
  }
  {
    const float sl = static_cast<float>(guikit::Grid_Get_Real(Asymmetry_Grid, 1, 1));
    const float dl = static_cast<float>(guikit::Grid_Get_Real(Asymmetry_Grid, 1, 3));
    if (guikit::Info_Error() != 0) return fail(" Errors in the Asymmetry parameters!");
    g.S_L = sl;
    g.D_L = dl;
    g.asymmetry_flags = {flag(guikit::Grid_Get_Check(Asymmetry_Grid, 1, 2)),
                         flag(guikit::Grid_Get_Check(Asymmetry_Grid, 1, 4))};
    rec.code[1] = static_cast<std::int16_t>(g.asymmetry_flags[0]);
    rec.code[2] = static_cast<std::int16_t>(g.asymmetry_flags[1]);
    rec.value[1] = sl;
    rec.value[2] = dl;
  }
  for (int j = 0; j < st.Fit_Peak_Count; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    const int r = j + 1;
    const float pos = static_cast<float>(guikit::Grid_Get_Real(Peaks_Grid, r, 2));
    const float intensity = static_cast<float>(guikit::Grid_Get_Real(Peaks_Grid, r, 4));
    const float fwhm = static_cast<float>(guikit::Grid_Get_Real(Peaks_Grid, r, 6));
    const float eta = static_cast<float>(guikit::Grid_Get_Real(Peaks_Grid, r, 8));
    // Checked once per row, so that the message can name the row. Clearing refine[0] takes the
    // peak out of the selection, and the remaining rows are still read.
    if (guikit::Info_Error() != 0) {
      Error_Message_Box(" Error in the Peak parameters on line: " + Write_I(r, 2) + "!");
      p.refine = {0, 0, 0, 0};
      p.further_values = {0, 0, 0};
      continue;
    }
    p.position = pos;
    // From here until the end of Run_Nalfit, height holds the integrated intensity from the grid,
    // the quantity that goes into the record.
    p.height = intensity;
    p.fwhm = fwhm;
    p.further = eta;
    for (int c = 0; c < 4; ++c)
      p.refine[static_cast<std::size_t>(c)] = flag(guikit::Grid_Get_Check(Peaks_Grid, r, 1 + 2 * c));
    p.further_values[0] = flag(guikit::Grid_Get_Check(Peaks_Grid, r, 9));
  }
  // The peak part of the vector: the selected entries in list order.
  int np = 0;
  for (int j = 0; j < st.Fit_Peak_Count; ++j) {
    const Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    // Unselected peaks leave no gap, since np counts the selected ones alone. With peaks 1 and 3
    // selected, their blocks start at slots 11 and 15.
    if (p.refine[0] == 0) continue;
    const auto b = static_cast<std::size_t>(s.nb + 9 + 4 * np);
    rec.value[b] = p.position;
    rec.value[b + 1] = p.height;
    rec.value[b + 2] = p.fwhm;
    rec.value[b + 3] = p.further;
    // The flags are shifted by one against the values, because refine[0] is the selection itself
    // and not the code of a parameter.
    rec.code[b] = static_cast<std::int16_t>(p.refine[1]);
    rec.code[b + 1] = static_cast<std::int16_t>(p.refine[2]);
    rec.code[b + 2] = static_cast<std::int16_t>(p.refine[3]);
    rec.code[b + 3] = static_cast<std::int16_t>(p.further_values[0]);
    ++np;
  }
  // The count and the names depend on nb and np, so they are set after the last peak is placed.
  rec.n_par = Nalfit_Parameter_Count(s.nb, np);
  Set_Nalfit_Parameter_Names(rec, s.nb, np);
  return true;
}

}  // namespace

// Lets the user pick a resolution file, shows its path in the given field and reads it into irf.
// True means that the file was read without error; a cancelled choice blanks the field. The dialog
// is selected again after the file choice and after the read, so that this function and its caller
// write to the fields of that dialog.
bool Choose_IRF_File(int dialog, int name_field, std::string_view title, IRF_Record& irf) {
  guikit::File_Request request;
  request.filter = "Instrumental Resolution Files|*.irf|";
  request.title = std::string(title);
  const guikit::File_Choice choice = guikit::Select_File(request);
  guikit::Dialog_Select(dialog);
  if (!choice.ok) {
    guikit::Put_Text(name_field, " ");
    return false;
  }
  guikit::Put_Text(name_field, choice.path);
  std::string name(orbelin::text::Trim(choice.path));
  if (name.empty()) return false;
  // The reader is given the name without its extension. The ending is matched in either case, so
  // "LAB.IRF" becomes "LAB", while a name of just ".irf" stays as it is.
  if (name.size() > 4 && orbelin::text::Lower_Case(name.substr(name.size() - 4)) == ".irf")
    name.resize(name.size() - 4);
  int error = 0;
  Read_IRF_File(name, irf, error);
  guikit::Dialog_Select(dialog);
  return error == 0;
}

// Copies the points strictly between the two limits, so a point lying on a limit is left out.
// Show_Fitted_Profile repeats this test to put calculated values back on their points, so both
// must change together. If memory runs out, obs is emptied and false is returned.
bool Collect_Fit_Points(const Diffraction_Pattern& pat, float from, float to, Fit_Observations& obs) {
  // A negative n_points is raised to 0 before the cast, which would otherwise turn it into a huge
  // count. The minimum with both vector sizes keeps the indices in range.
  const std::size_t npts =
      std::min({static_cast<std::size_t>(std::max(0, pat.n_points)), pat.x.size(), pat.y.size()});
  obs = {};
  try {
    for (std::size_t i = 0; i < npts; ++i) {
      // Written as a negated condition, so an abscissa that is not a number is skipped as well.
      if (!(pat.x[i] > from && pat.x[i] < to)) continue;
      obs.x.push_back(pat.x[i]);
      obs.y.push_back(pat.y[i]);
      const float v = i < pat.sigma.size() ? pat.sigma[i] : 0.0f;
      // The weight is the reciprocal of the stored sigma value, so 4 gives 0.25. A missing, zero
      // or negative value gives weight 1 and avoids a division by zero.
      obs.w.push_back(v > 0 ? 1.0f / v : 1.0f);
    }
    obs.yc.assign(obs.x.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    obs = {};
    return false;
  }
  return true;
}

// Fits once, then repeats as long as convergence is not reached and the user agrees. The same
// record is passed each time, so a further round goes on from the values reached so far. Declining
// ends the loop without an error, and the caller uses the values as they stand.
void Run_Peak_Fit(const orbelin::fitting::Marquardt_Model& model, Fit_Observations& obs, Peak_Fit_Setup& s,
                  std::ostream& out) {
  orbelin::fitting::Fit_Data data;
  data.n_obs = static_cast<int>(obs.x.size());
  std::vector<std::string> messages;
  float chi2 = 0;
  auto fit = [&] {
    orbelin::fitting::Marquardt_Fit(model, obs.x, obs.y, obs.w, obs.yc, data, s.conditions, s.record, out, chi2,
                                    &messages);
  };
  fit();
  while (!s.conditions.converged) {
    orbelin::messages::Question_Box("Convergence not reached!. Do you want continue?");
    if (guikit::Last_Button() != 1) break;
    fit();
  }
}

// Stores the calculated curve in pattern 1, registers the fitted positions as reflections of one
// phase and redraws the pattern between the fit limits. obs must come from Collect_Fit_Points with
// the same pattern and limits, because its values are matched to points by counting alone.
void Show_Fitted_Profile(Plotter_State& st, const Fit_Observations& obs, float from, float to,
                         const std::vector<float>& positions) {
  Diffraction_Pattern& pat = st.pattern(1);
  const std::size_t npts =
      std::min({static_cast<std::size_t>(std::max(0, pat.n_points)), pat.x.size(), pat.y.size()});
  pat.ycalc.assign(npts, 0.0f);
  // k advances only on points inside the limits. Elsewhere the measured value is copied, which
  // makes the difference curve zero there.
  for (std::size_t i = 0, k = 0; i < npts; ++i)
    pat.ycalc[i] = pat.x[i] > from && pat.x[i] < to && k < obs.yc.size() ? obs.yc[k++] : pat.y[i];
  pat.ycalc_present = pat.ycalc_allocated = true;
  st.Profile_Has_Calc[0] = true;

  float ymin = std::numeric_limits<float>::max(), ymax = -ymin;
  for (std::size_t i = 0; i < obs.x.size(); ++i) {
    ymin = std::min({ymin, obs.y[i], obs.yc[i]});
    ymax = std::max({ymax, obs.y[i], obs.yc[i]});
  }
  // With no points the extremes would still be the largest float and its negative, and the range
  // below would be useless.
  if (obs.x.empty()) ymin = ymax = 0;
  const float R = ymax - ymin;
  const float D = 0.14f * R;
  st.Diff_Baseline = ymin - D;
  // For a range of 1000, D is 140: the tick marks run from 140 - 85 = 55 to 140 - 50 = 90, and the
  // difference baseline lies 140 below the lowest value.
  st.Tick_Bottom[0] = D - 17 * D / 28;
  st.Tick_Top[0] = D - 10 * D / 28;
  st.Show_Ycalc = st.Show_Ydiff = st.Show_Reflections = true;
  st.ProfilePRFactive = 1;
  Profile_File_Record& r = st.record(1);
  const std::size_t np = positions.size();
  r.nphases = 1;
  r.nrefl = static_cast<int>(np);
  // The reflection arrays run in parallel and must all have nrefl entries.
  r.refl_pos = positions;
  r.refl_phase = std::vector<int>(np, 1);
  r.refl_code = std::vector<int>(np, 0);
  r.refl_vk = std::vector<int>(np, 0);
  r.refl_label = std::vector<std::string>(np);
  st.Plot_XMin = from;
  st.Plot_XMax = to;
  // The wider margin below makes room for the difference curve. With values from 100 to 1100 the
  // plot runs from -200 to 1150, and the baseline is at -40.
  st.Plot_YMin = ymin - 0.3f * R;
  st.Plot_YMax = ymax + 0.05f * R;
  // The flag is raised for this drawing alone and then put back, so a fit does not leave the state
  // marked as having a loaded file.
  const bool loaded = st.PRF_Loaded;
  st.PRF_Loaded = true;
  plot_graph2d(st, 1, from, to, st.Plot_YMin, st.Plot_YMax);
  st.PRF_Loaded = loaded;
}

// Describes the controls without creating them; Nalfit_Dialog calls this when the description does
// not exist yet. Column order and ids are shared with fill_globals, fill_peaks and read_back, so a
// column added or moved here must be changed there too.
void Define_Nalfit_Dialog() {
  using guikit::Column_Kind;
  using guikit::Control;
  guikit::Dialog_Spec d{Nalfit_Dialog_Id, "Starting parameters for CWL data profile fitting procedure", 0, 0, {}};
  auto grid = [](int id, const char* group, std::vector<guikit::Grid_Column> columns, int rows, int box) {
    guikit::Control_Spec c{id, Control::Grid, group, box};
    c.columns = std::move(columns);
    c.rows = rows;
    return c;
  };
  const guikit::Grid_Column check{guikit::Refine_Heading, Column_Kind::Check, 3};
  auto real = [](const char* label) { return guikit::Grid_Column{label, Column_Kind::Real, 10}; };
  guikit::Control_Spec cycles{Cycles, Control::Spin, "Number of Cycles:"};
  cycles.minimum = 0;
  cycles.maximum = 1000;
  d.controls = {cycles, {1620, Control::Group, "IRF / IPC File"}};
  const char* runs[] = {"None", "Create .IRF File", "Create .IPC File"};
  for (int i = 0; i < 3; ++i) {
    guikit::Control_Spec c{Run_None + i, Control::Radio, runs[i], 1620};
    // The three buttons form one group named by its first id, which is why the selection is set
    // and read through Run_None.
    c.radio_group = Run_None;
    d.controls.push_back(c);
  }
  d.controls.push_back({1626, Control::Group, "Background Information"});
  d.controls.push_back(
      grid(Background_Grid, "", {real("Xmin"), real("Ymin"), check, real("X max"), real("Y max"), check}, 1, 1626));
  d.controls.push_back({1627, Control::Group, "Wavelength"});
  d.controls.push_back(
      grid(Wavelength_Grid, "", {real("Lambda1"), real("Lambda2"), real("I (Ka2/Ka1)"), check}, 1, 1627));
  d.controls.push_back({1628, Control::Group, "General Profile Parameters"});
  std::vector<guikit::Grid_Column> profile;
  for (const char* n : {"U", "V", "W", "Z", "Eta", "X"}) {
    profile.push_back(real(n));
    profile.push_back(check);
  }
  d.controls.push_back(grid(Profile_Grid, "", profile, 1, 1628));
  d.controls.push_back({1629, Control::Group, "Assymetry Parameters"});
  d.controls.push_back(grid(Asymmetry_Grid, "", {real("S_L"), check, real("D_L"), check}, 1, 1629));
  d.controls.push_back({1630, Control::Group, "Peaks Parameters"});
  auto fixed = [](const char* label, const char* format) {
    return guikit::Grid_Column{label, Column_Kind::Real, 10, format};
  };
  d.controls.push_back(grid(Peaks_Grid, "",
                            {{"Use", Column_Kind::Check, 3}, fixed("Position", "(F10.2)"), check, fixed("Intensity", "(F10.2)"), check,
                             fixed("Shift FWHM", "(F10.3)"), check, fixed("Shift ETA", "(F10.3)"), check},
                            5, 1630));
  d.controls.push_back({1631, Control::Group, "IRF  File"});
  d.controls.push_back({IRF_Name, Control::Text, "", 1631});
  d.controls.push_back({Load_IRF, Control::Push_Button, "Load IRF file"});
  // Nalfit_Dialog tests for these two ids: 1 accepts the grids and 2 leaves without reading them.
  d.controls.push_back({1, Control::Push_Button, "OK"});
  d.controls.push_back({2, Control::Push_Button, "Cancel"});
  // Side by side, so that the dialog fits the screen: the IRF choice beside
  // the cycles, its three buttons in a row, the wavelengths beside the
  // background, the IRF file beside the peaks.
  for (auto& c : d.controls)
    c.same_row = c.id == 1620 || c.id == Run_None + 1 || c.id == Run_None + 2 || c.id == 1627 || c.id == 1631;
  guikit::Define_Dialog(d);
}

// Returns true when no fit should follow: no background line or peak chosen, Cancel, a closed
// window or a global value that can't be read. False means that setup is filled and ready for
// Run_Nalfit.
bool Nalfit_Dialog(Plotter_State& st, Peak_Fit_Setup& setup) {
  if (!st.Fit_Range[0].set || !st.Fit_Range[1].set) {
    Error_Message_Box("ERROR: The background line is not yet selected!");
    return true;
  }
  if (st.Fit_Peak_Count == 0) {
    Error_Message_Box("ERROR: No peak has been selected!");
    return true;
  }
  if (guikit::Dialog_Description(Nalfit_Dialog_Id) == nullptr) Define_Nalfit_Dialog();
  guikit::Dialog_Load(Nalfit_Dialog_Id);
  guikit::Put_Integer(Cycles, st.Fit_Cycles);
  setup.write_resolution_file = false;
  guikit::Put_Radio(Run_None);
  fill_globals(st);
  fill_peaks(st);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Starts as true, so the exits by Close and Cancel need no assignment; only a successful
  // read_back makes it false.
  bool cancelled = true;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Nalfit_Dialog_Id) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    // The dialog is made current before its fields are used, as other events may have been handled
    // since it was shown.
    guikit::Dialog_Select(Nalfit_Dialog_Id);
    const int button = e.values[0];
    if (button == Load_IRF) {
      load_irf(st);
      continue;
    }
    if (button == 2) break;
    if (button != 1) continue;
    // The dialog closes whether or not the values could be read; in the second case read_back has
    // already shown its message.
    cancelled = !read_back(st, setup);
    break;
  }
  guikit::Dialog_Unload(Nalfit_Dialog_Id);
  return cancelled;
}

// Gives the stem from which the output names are built: "run.a.dat" becomes "run.a", and the
// report is then "run.a_pf.out". A name without a dot, or with its last dot in front, is returned
// whole.
std::string Nalfit_Code(std::string_view file_name) {
  const std::string name(orbelin::text::Trim(file_name));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

namespace {

// The resolution-function list: appended to when it exists, else created
// with its header.
bool open_resolution_list(std::ofstream& out, const std::string& path, int np) {
  // Existence must be asked before opening, because opening creates the file and the header would
  // then never be written.
  const bool exists = std::filesystem::exists(path);
  out.open(path, exists ? std::ios::app : std::ios::out);
  if (!out) return false;
  if (!exists)
    out << "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L\n"
        << "     " << Write_I(np, 3) << "    <<<< Include number of points in the following list\n";
  return true;
}

}  // namespace

// Returns 0 after a completed run and 1 when an output file can't be opened, the report can't be
// written or memory runs out. Both output files are opened before the fit, so a bad path is
// reported before any calculation. On a return of 1 the fitted values are not copied back to the
// settings.
int Run_Nalfit(Plotter_State& st, Peak_Fit_Setup& s, std::string_view file_name) {
  using orbelin::fitting::Count_Free_Parameters;
  // Run_Peak_Fit loops on this flag, so a true left by an earlier run must not carry over.
  s.conditions.converged = false;
  s.conditions.corr_limit = 50;
  auto& rec = s.record;
  int np = 0;
  for (int j = 0; j < st.Fit_Peak_Count; ++j)
    if (st.Fit_Peaks[static_cast<std::size_t>(j)].refine[0] > 0) ++np;
  const float x_start = st.Fit_Range[0].x, x_end = st.Fit_Range[1].x;
  const std::vector<float> bx{x_start, x_end};
  const std::string code = Nalfit_Code(file_name);

  std::ofstream irf;
  if (s.write_resolution_file && !open_resolution_list(irf, code + "_pf.IRF", np)) {
    Error_Message_Box("Error opening the file: " + code + "_pf.IRF");
    return 1;
  }
  std::ofstream out(code + "_pf.out", std::ios::trunc);
  if (!out) {
    Error_Message_Box("Error opening the file: " + code + "_pf.out");
    return 1;
  }
  Diffraction_Pattern& pat = st.pattern(1);
  const Peak_Fit_Globals& g = st.Peak_Fit;
  const std::string rule = "            ------------------------------------ ";
  out << " \n \n" << rule << "\n                  --- PROGRAM: Nalfit ---\n" << rule << "\n";
  out << "\n => TITLE: " << pat.title << "\n";
  out << "\n => 2Theta range, peaks and cycles read \n";
  out << " => 2Theta(init)    : " << Write_F(x_start, 12, 6) << "\n";
  out << " => 2Theta(fin )    : " << Write_F(x_end, 12, 6) << "\n";
  out << " => Number of peaks : " << Write_I(np, 5) << "\n";
  out << " => Number of background points : " << Write_I(s.nb, 5) << "\n";
  out << " => Number of cycles: " << Write_I(s.conditions.n_cycles, 5) << "\n";
  out << " => Wave (A)               :" << Write_F(g.lambda1, 14, 6) << Write_F(g.lambda2, 14, 6) << "\n";
  out << "\n => Global parameters                 Flag\n";

  rec.n_par = Nalfit_Parameter_Count(s.nb, np);
  s.conditions.n_free = Count_Free_Parameters(rec);
  // Decided before D_L is cleared below. S_L = 0.02 with D_L = 0 gives asymmetry with zero_DL set;
  // with both at 0 there is no asymmetry.
  const bool asymmetry = rec.value[1] + rec.value[2] >= 1e-5f;
  const bool zero_DL = rec.value[2] <= 1e-5f;
  if (zero_DL) rec.value[2] = 0;
  auto value_line = [&](const char* label, std::size_t k) {
    out << label << Write_F(rec.value[k], 14, 6) << Write_I(rec.code[k], 3) << "\n";
  };
  value_line(" => Kalph2/Kalph1 ratio    :", 0);
  value_line(" => Asymmetry parameter S_L:", 1);
  value_line(" => Asymmetry parameter D_L:", 2);
  out << "\n      Profile Parameters for Pseudo-Voigt\n"
      << "        pV(x) = ETA* L(x) + (1-ETA)* G(x)\n"
      << "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT\n"
      << "    ETA  = Eta0 + X * 2T \n\n";
  const char* profile_labels[] = {" => Parameter  U           :", " => Parameter  V           :",
                                  " => Parameter  W           :", " => Parameter  Z           :",
                                  " => Parameter Eta0         :", " => Parameter  X           :"};
  for (std::size_t k = 0; k < 6; ++k) value_line(profile_labels[k], 3 + k);
  out << "\n => Background parameters\n      Scatt. Variable     Background  Flag\n";
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.nb); ++i)
    out << Write_F(bx[i], 18, 4) << Write_F(rec.value[9 + i], 18, 4) << Write_I(rec.code[9 + i], 4) << "\n";
  out << "\n      Position      Intensity      D-Gamma         D-Eta          Flags\n\n";
  // These np blocks follow the order of selection from read_back, so j counts selected peaks and
  // is not an index into Fit_Peaks.
  for (int j = 0; j < np; ++j) {
    const auto b = static_cast<std::size_t>(s.nb + 9 + 4 * j);
    out << Write_F(rec.value[b], 14, 6) << Write_F(rec.value[b + 1], 14, 2) << Write_F(rec.value[b + 2], 14, 6)
        << Write_F(rec.value[b + 3], 14, 6) << "     ";
    for (std::size_t k = 0; k < 4; ++k) out << Write_I(rec.code[b + k], 3);
    out << "\n";
  }
  out << "\n => Total number of refined parameters: " << Write_I(s.conditions.n_free, 4) << "\n\n";

  Fit_Observations obs;
  if (!Collect_Fit_Points(pat, x_start, x_end, obs)) {
    Error_Message_Box("Error allocating Space for Fitting Procedure!");
    return 1;
  }
  Nalfit_Model model(rec, bx, s.lambda_ratio, asymmetry, zero_DL);
  // The lambda holds the model by reference, so the line shapes computed during the fit remain in
  // this object and can be read from it afterwards.
  Run_Peak_Fit([&model](int i, float xi, float& yi, std::span<const float> a,
                        std::span<float> d) { model(i, xi, yi, a, d); },
               obs, s, out);
  out.close();
  // Buffered text may reach the disk only on closing, so the stream is tested after close and not
  // before.
  if (!out) {
    Error_Message_Box("Error writing the file: " + code + "_pf.out");
    return 1;
  }

  // The widths and mixing of every peak as the model computed them last,
  // for the fitted values.
  if (!obs.x.empty()) {
    std::vector<float> a;
    // The model takes the free parameters alone, packed in record order, so the same test on the
    // codes must be used as for the count. Codes 1, 0, 1 give a vector of the first and third
    // values.
    for (int k = 0; k < rec.n_par; ++k)
      if (rec.code[static_cast<std::size_t>(k)] != 0) a.push_back(rec.value[static_cast<std::size_t>(k)]);
    float y0 = 0;
    // The last call inside the fit may have used a rejected trial step, so one more evaluation
    // with the final values brings the lines up to date. The empty span asks for no derivatives.
    model(0, obs.x[0], y0, a, {});
  }
  if (irf.is_open()) {
    for (int j = 0; j < np && j < model.Peak_Count(); ++j) {
      const Nalfit_Line& L = model.Line(j, 0);
      irf << " " << Write_F(rec.value[static_cast<std::size_t>(s.nb + 9 + 4 * j)], 12, 6) << " ";
      float HG = 0, HL = 0;
      // If the FWHM and mixing can't be turned into Gaussian and Lorentzian widths, asterisks
      // stand in their place and the peak keeps its line in the list.
      if (orbelin::math::Voigt_Widths_By_TCH_Inversion(L.fwhm, L.eta, HG, HL))
        irf << Write_F(HG, 12, 6) << Write_F(HL, 12, 6);
      else
        irf << "    ******    ******";
      irf << Write_F(rec.value[1], 12, 6) << Write_F(rec.value[2], 12, 6) << "\n";
    }
    irf.close();
    // A failure here is only reported: the fit itself is complete, so its values are still drawn
    // and stored.
    if (!irf) Error_Message_Box("Error writing the file: " + code + "_pf.IRF");
  }

  std::vector<float> positions;
  for (int j = 0; j < np; ++j) positions.push_back(rec.value[static_cast<std::size_t>(s.nb + 9 + 4 * j)]);
  Show_Fitted_Profile(st, obs, x_start, x_end, positions);

  // The fitted values back into the settings and the list.
  Peak_Fit_Globals& gw = st.Peak_Fit;
  gw.ratio = rec.value[0];
  gw.S_L = rec.value[1];
  gw.D_L = rec.value[2];
  for (std::size_t k = 0; k < 6; ++k) gw.profile[k] = rec.value[3 + k];
  st.Fit_Range[0].y = rec.value[9];
  st.Fit_Range[1].y = rec.value[10];
  // Heights from the intensities over the FWHM word; a fitted peak whose
  // word is 0 takes its Kα1 line's FWHM instead, an entry with neither
  // keeps its intensity.
  auto height = [](float intensity, float fwhm) {
    return fwhm != 0 ? intensity / (fwhm * Nalfit_Area_Factor) : intensity;
  };
  // j walks the whole list and k the selected peaks. With peaks 1 and 3 selected, j = 2 meets k =
  // 1 and reads the block at slot 15.
  for (int j = 0, k = 0; j < st.Fit_Peak_Count; ++j) {
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    if (p.refine[0] > 0 && k < np) {
      const int fitted = k++;
      const auto b = static_cast<std::size_t>(s.nb + 9 + 4 * fitted);
      p.position = rec.value[b];
      p.fwhm = rec.value[b + 2];
      p.further = rec.value[b + 3];
      const float w = p.fwhm != 0 || fitted >= model.Peak_Count() ? p.fwhm : model.Line(fitted, 0).fwhm;
      p.height = height(rec.value[b + 1], w);
    } else {
      // Unselected peaks were not fitted, but read_back left an intensity in their height, so it
      // is converted back with their own FWHM.
      p.height = height(p.height, p.fwhm);
    }
  }
  return 0;
}

}  // namespace plotter
