/*
 * Runs the automatic search on profile 1 over the plot's x window and moves its result into the
 * plotter's tables. Each entry point first asks for the settings in a modal dialog, whose values
 * live in the shared search module and so reappear in the next dialog. The three plain searches go
 * through one common routine and report by return code and message. The preparation of a fit uses
 * the same dialog and search but shows its own boxes, and also sets the fitting range and the
 * starting values of the peaks. Limits are checked before a table is replaced, so a refused result
 * leaves the old one in place.
 */
#include "plotter/search_dialogs.h"

#include <algorithm>

#include "guikit/dialogs.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/patterns/pattern_operations.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/calc/peak_search.h"

namespace plotter {

namespace {

// The four peak type buttons take consecutive identifiers from Single_Peaks on; ask_settings and
// Define_Search_Dialogs both count from it.
constexpr int Peak_Threshold = 1356, Shoulder_Threshold = 1357, Bkg_Threshold = 1358, Iterations = 1359,
              Single_Peaks = 1020;

enum class Search { Peaks, Satellites, Background };

// The dialog of the settings; false after Cancel.
bool ask_settings(Search_Parameters& s, bool peaks) {
  // The dialogs are defined on first use, so callers need no set-up call.
  if (guikit::Dialog_Description(Peak_Search_Dialog) == nullptr) Define_Search_Dialogs();
  const int dialog = peaks ? Peak_Search_Dialog : Background_Search_Dialog;
  guikit::Dialog_Load(dialog);
  if (peaks) {
    guikit::Put_Real(Peak_Threshold, s.peak_threshold);
    guikit::Put_Real(Shoulder_Threshold, s.shoulder_threshold);
    // Types 2 to 4 select the buttons 1021 to 1023; any other value falls back to the first,
    // single peaks. Type 3, for instance, gives 1020 + 2 = 1022.
    guikit::Put_Radio(Single_Peaks + (s.peak_type >= 2 && s.peak_type <= 4 ? s.peak_type - 1 : 0));
  }
  guikit::Put_Real(Bkg_Threshold, s.bkg_threshold);
  guikit::Put_Integer(Iterations, s.iterations);
  const bool ok = guikit::Dialog_Show(guikit::Dialog_Mode::Modal) == 1;
  // The fields are read back only after OK, so Cancel keeps the earlier settings. The reading has
  // to come before the unload below.
  if (ok) {
    if (peaks) {
      s.peak_threshold = static_cast<float>(guikit::Get_Real(Peak_Threshold));
      s.shoulder_threshold = static_cast<float>(guikit::Get_Real(Shoulder_Threshold));
      // The radio group answers with the position of the pressed button, counted from 1, which is
      // the peak type itself. The lower bound of 1 covers an answer of 0.
      s.peak_type = std::max(1, guikit::Get_Radio(Single_Peaks));
    }
    s.bkg_threshold = static_cast<float>(guikit::Get_Real(Bkg_Threshold));
    s.iterations = static_cast<int>(guikit::Get_Integer(Iterations));
  }
  guikit::Dialog_Unload(dialog);
  return ok;
}

// The common path of the three searches: settings, search, limit check, then the table. The
// accepted settings stay in the module even if a later step returns -1.
int run(Plotter_State& st, Search kind, std::string& message) {
  message = " ";
  Search_Module& m = st.Search;
  if (!ask_settings(m.params, kind != Search::Background)) {
    message = "Cancelled";
    return -1;
  }
  // Only a peak search may change the fit's peak type and wavelengths; a satellite search shows
  // the same buttons but leaves the fit alone.
  if (kind == Search::Peaks) {
    st.Peak_Type = m.params.peak_type;
    Set_Fit_Wavelengths(st, m.params.peak_type);
  }
  if (st.nperfiles < 1) {
    message = "No profile is loaded";
    return -1;
  }
  Search_Result r;
  // The search tells its kinds apart by this word; a blank stands for the plain peak search.
  const char* mode = kind == Search::Background ? "background" : kind == Search::Satellites ? "satellites" : " ";
  Auto_Search_Profile(m, st.pattern(1), st.Plot_XMin, st.Plot_XMax, mode, r);
  if (m.error) {
    message = std::string(orbelin::text::Trim_Right(m.message));
    return -1;
  }
  if (kind == Search::Background) {
    // Tested before the table is cleared, so that more than 300 points leave the old background
    // untouched.
    if (r.count > 300) {
      message = "Max num. points for background";
      return -1;
    }
    st.Background_Points.clear();
    for (int k = 0; k < r.count; ++k)
      st.Background_Points.push_back({r.x[static_cast<std::size_t>(k)], r.y[static_cast<std::size_t>(k)]});
    return 0;
  }
  // Points the refinement leaves out are no peaks to mark: a residual
  // there (a satellite search's) is no peak the model failed to fit.
  std::vector<Detected_Peak> found;
  // The peaks are gathered in a local list first, which lets the limit below refuse them without
  // harm to the table in the state.
  for (int k = 0; k < r.count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!In_Excluded_Region(st.record(1), r.x[i])) found.push_back({r.x[i], r.y[i], r.bgr[i]});
  }
  // Counted after the excluded regions are taken out: 210 hits with 15 of them excluded leave 195
  // and pass.
  if (found.size() > 200) {
    message = "Maximum number of peaks reached!";
    return -1;
  }
  st.Detected_Peaks = std::move(found);
  return 0;
}

}  // namespace

void Define_Search_Dialogs() {
  using guikit::Control;
  // Builds a number field with the common format of four decimals.
  auto real = [](int id, const char* label) {
    guikit::Control_Spec c{id, Control::Real, label};
    c.format = "(F10.4)";
    return c;
  };
  {
    guikit::Dialog_Spec d{Peak_Search_Dialog, "Peaks detection condition", 0, 0, {}};
    d.controls = {real(Peak_Threshold, ": peak_threshold"), real(Shoulder_Threshold, ": shoulder_threshold"),
                  real(Bkg_Threshold, ": bkg_threshold"), {Iterations, Control::Spin, ": Iterations"},
                  {1019, Control::Group, "Peak type"}};
    const char* types[] = {"Single peaks", "doublets: (Cu-Ka)", "doublets: (Mo-Ka)", "doublets: (Co-Ka)"};
    for (int i = 0; i < 4; ++i) {
      guikit::Control_Spec c{Single_Peaks + i, Control::Radio, types[i], 1019};
      // All four buttons name the first one as their group, so reading Single_Peaks gives the
      // choice of the whole group.
      c.radio_group = Single_Peaks;
      d.controls.push_back(c);
    }
    // Buttons 1 and 2 end the dialog; ask_settings takes the result 1 as OK and anything else as
    // Cancel.
    d.controls.push_back({1, Control::Push_Button, "OK"});
    d.controls.push_back({2, Control::Push_Button, "Cancel"});
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Background_Search_Dialog, "Background detect condition", 0, 0, {}};
  d.controls = {real(Bkg_Threshold, ": bkg_threshold"),
                {Iterations, Control::Spin, ": Iterations"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(d);
}

void Set_Fit_Wavelengths(Plotter_State& st, int peak_type) {
  Peak_Fit_Globals& g = st.Peak_Fit;
  switch (peak_type) {
    case 1: {
      // Without a profile there is no wavelength to take, and 0 is set instead.
      const float l = st.nperfiles >= 1 ? st.pattern(1).conversion[0] : 0.0f;
      // A single peak is expressed as a doublet whose two wavelengths coincide, with a ratio of 1.
      g.lambda1 = g.lambda2 = l;
      g.ratio = 1.0f;
      break;
    }
    case 2: g.lambda1 = 1.540599f, g.lambda2 = 1.54439f, g.ratio = 0.5f; break;
    case 3: g.lambda1 = 0.70926f, g.lambda2 = 0.71354f, g.ratio = 0.5f; break;
    case 4: g.lambda1 = 1.78892f, g.lambda2 = 1.79285f, g.ratio = 0.5f; break;
    default: g.lambda1 = g.lambda2 = 1.540599f, g.ratio = 1.0f; break;
  }
}

// Works in two stages: the range is stored first, then dialog and search supply the peaks. The
// range therefore stays set even when the dialog is cancelled or the search fails.
void Peaks_to_Fit(Plotter_State& st) {
  using orbelin::messages::Error_Message_Box;
  if (st.nperfiles < 1) {
    Error_Message_Box("No profile is loaded");
    return;
  }
  const Diffraction_Pattern& pat = st.pattern(1);
  // The fitting range: the window's limits with the intensities of the
  // points located there (the first and last points beyond the data).
  const int n = std::min(pat.n_points, static_cast<int>(std::min(pat.x.size(), pat.y.size())));
  auto height_at = [&](float x) {
    if (n < 1) return 0.0f;
    // The clamp makes a limit outside the data take the end point: with data from 10 to 30, a
    // window of 5 to 35 gets the first and the last intensity.
    const int j = std::clamp(orbelin::math::Locate_Sorted(pat.x, n, x), 0, n - 1);
    return pat.y[static_cast<std::size_t>(j)];
  };
  st.Fit_Range[0] = {st.Plot_XMin, height_at(st.Plot_XMin), true};
  st.Fit_Range[1] = {st.Plot_XMax, height_at(st.Plot_XMax), true};

  Search_Module& m = st.Search;
  if (!ask_settings(m.params, true)) return;
  st.Peak_Type = m.params.peak_type;
  Set_Fit_Wavelengths(st, m.params.peak_type);
  Search_Result r;
  Auto_Search_Profile(m, pat, st.Plot_XMin, st.Plot_XMax, " ", r);
  if (m.error) {
    Error_Message_Box(std::string(orbelin::text::Trim_Right(m.message)).substr(0, 80));
    return;
  }
  // Two limits apply in turn. More than 200 peaks are refused and the table stays; 101 to 200 are
  // accepted and cut to the first 100 below, with a message.
  if (r.count > 200) {
    Error_Message_Box("Maximum number of peaks reached!");
    return;
  }
  st.Detected_Peaks.clear();
  for (int k = 0; k < r.count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    st.Detected_Peaks.push_back({r.x[i], r.y[i], r.bgr[i]});
  }
  if (st.Detected_Peaks.size() > 100) {
    orbelin::messages::Info_Message_Box("The maximum number of peaks to fit was reached!");
    st.Detected_Peaks.resize(100);
  }
  const int count = static_cast<int>(st.Detected_Peaks.size());
  if (count == 0) return;
  // The table is only ever enlarged here; Fit_Peak_Count, set at the end, says how many entries
  // are in use.
  if (st.Fit_Peaks.size() < 100) st.Fit_Peaks.resize(100);
  // Lower case without outer blanks, so that "2THETA " is recognised too.
  const std::string var = orbelin::text::Lower_Case(orbelin::text::Trim(pat.scat_var));
  for (int j = 0; j < count; ++j) {
    const Detected_Peak& d = st.Detected_Peaks[static_cast<std::size_t>(j)];
    Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(j)];
    p.position = d.position;
    p.height = d.intensity;
    p.set = true;
    if (var == "2theta") {
      // The search gives position and heights but no width, so the first width is measured on the
      // profile itself.
      const float w = orbelin::patterns::Peak_FWHM(pat, d.position, d.intensity, d.background);
      p.fwhm = w;
      p.half_set = true;
      // The half-height point lies on the low side of the peak. With position 20, width 0.3,
      // intensity 1100 and background 100 it is x = 19.85 and y = 500 + 100 = 600.
      p.half_x = d.position - w / 2;
      p.half_y = (d.intensity - d.background) / 2 + d.background;
    } else if (var == "tof") {
      // No width is estimated on a time-of-flight profile; zeroing the fields removes one left by
      // an earlier 2theta search.
      p.half_x = p.half_y = p.fwhm = 0;
      p.half_set = false;
    }
  }
  st.Fit_Peak_Count = count;
}

int Auto_Search_Dialog(Plotter_State& st, std::string& message) { return run(st, Search::Peaks, message); }
int Satellites_Dialog(Plotter_State& st, std::string& message) { return run(st, Search::Satellites, message); }
int Background_Points_Dialog(Plotter_State& st, std::string& message) {
  return run(st, Search::Background, message);
}

}  // namespace plotter
