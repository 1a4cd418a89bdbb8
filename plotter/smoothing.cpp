/*
 * Runs both smoothing commands through one shared dialog and does the arithmetic of the two
 * filters. The menu entry points differ only in the Kind they hand to run(), which fills the
 * dialog, waits in its own event loop, reads the fields and picks the target: the suitable
 * profiles among all, profile 1 in place, or a copy appended to the table. Profiles are changed
 * directly in the shared Plotter_State, and none is touched until OK was pressed and the value
 * passed its range check.
 */
#include "plotter/smoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/efficiency.h"
#include "orbelin/math/real_fft.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;

constexpr int Prompt = 1329, Value_Field = 1282, First_Profile = 1020, All_Profiles = 1021, New_Copy = 1330,
              Efficiency_Box = 1647;

enum class Kind { Polynomial, Fourier };

// The polynomial filter takes any kind but PRF and MONO, the Fourier filter DATA and SMOO alone,
// so a smoothed copy can be smoothed again by either.
bool suits(Kind kind, const Profile_File_Record& r) {
  const std::string k = Profile_Kind(r);
  return kind == Kind::Polynomial ? k != "PRF" && k != "MONO" : k == "DATA" || k == "SMOO";
}

void smooth(Kind kind, Diffraction_Pattern& p, float pts) {
  // The smaller of n_points and the length of y rules, so neither filter reads past the values
  // held. The Fourier branch needs three points because FFT_Smooth fills each end from its inner
  // neighbour.
  const int n = std::min(p.n_points, static_cast<int>(p.y.size()));
  if (kind == Kind::Polynomial)
    Smooth_Five_Points(std::span(p.y).first(static_cast<std::size_t>(std::max(n, 0))));
  else if (n >= 3)
    FFT_Smooth(p.y, n, pts);
}

void run(Plotter_State& st, Kind kind) {
  if (st.nperfiles < 1) return;
  if (guikit::Dialog_Description(Smoothing_Dialog) == nullptr) Define_Smoothing_Dialog();
  guikit::Dialog_Load(Smoothing_Dialog);
  guikit::Put_Text(Prompt, kind == Kind::Polynomial ? "Select order polynomial" : "No. points for Fourier window");
  guikit::Put_Integer(Value_Field, 5);
  guikit::Put_Radio(First_Profile);
  const bool single = st.Plot_Mode == Plot_Mode::Single;
  for (int f : {First_Profile, All_Profiles})
    guikit::Set_Field_State(f, single ? guikit::Field_State::Disabled : guikit::Field_State::Enabled);
  // The five-point filter has fixed weights and ignores the number; the 5 put in above still has
  // to pass the 1 to 20 check after the loop.
  if (kind == Kind::Polynomial) {
    guikit::Set_Field_State(Value_Field, guikit::Field_State::Disabled);
    guikit::Set_Field_State(Efficiency_Box, guikit::Field_State::Disabled);
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // This loop takes the events while the dialog is up, so the main graph must be redrawn from
    // here when it is uncovered.
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Smoothing_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    guikit::Dialog_Select(Smoothing_Dialog);
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == First_Profile || e.values[0] == All_Profiles)
        guikit::Set_Field_State(New_Copy, guikit::Get_Radio(First_Profile) == 1 ? guikit::Field_State::Enabled
                                                                               : guikit::Field_State::Disabled);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    if (e.values[0] == 2) break;
    if (e.values[0] == 1) {
      ok = true;
      break;
    }
  }
  const long value = guikit::Get_Integer(Value_Field);
  const bool all = guikit::Get_Radio(First_Profile) == 2;
  const bool copy = guikit::Get_Check(New_Copy);
  const bool efficiency = kind == Kind::Fourier && guikit::Get_Check(Efficiency_Box);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Smoothing_Dialog);
  if (!ok) return;
  if (value < 1 || value > (kind == Kind::Polynomial ? 20 : 250)) {
    Error_Message_Box("Incorrect value of parameter ");
    return;
  }
  const auto pts = static_cast<float>(value);
  if (all) {
    for (int i = 1; i <= st.nperfiles; ++i) {
      if (suits(kind, st.record(i))) {
        smooth(kind, st.pattern(i), pts);
        continue;
      }
      Error_Message_Box("Profile " + std::string(Trim_Right(st.record(i).file_name)) + '\r' +
                        (kind == Kind::Polynomial ? "is of PRF type. It will be ignored"
                                                  : "is not of DATA type. It will be ignored"));
    }
    return;
  }
  if (!suits(kind, st.record(1))) {
    Error_Message_Box("Operation not permitted over this profile type");
    return;
  }
  if (!copy) {
    smooth(kind, st.pattern(1), pts);
    return;
  }
  if (st.nperfiles >= Max_Profiles) {
    Error_Message_Box("The maximum number of profiles has been attained!");
    return;
  }
  // Profile numbers are 1-based, so the raised count is also the number of the new last entry:
  // with 3 profiles loaded, the copy becomes profile 4.
  const int slot = ++st.nperfiles;
  Copy_Diffraction_Pattern(st.pattern(1), st.pattern(slot));
  Copy_Profile_File_Record(st.record(1), st.record(slot));
  Diffraction_Pattern& p = st.pattern(slot);
  Profile_File_Record& r = st.record(slot);
  smooth(kind, p, pts);
  Set_Profile_Kind(r, "SMOO", Profile_Format(st.record(1)));
  // The title needs the source's name, which the copied record holds only until the next statement
  // replaces it.
  p.title = ("Smoothing Fourier of " + std::string(Trim_Right(r.file_name))).substr(0, Diffraction_Pattern::title_length);
  r.file_name = "<smoothing>";
  if (efficiency) {
    const Diffraction_Pattern& raw = st.pattern(1);
    const auto n = static_cast<std::size_t>(std::max(0, std::min(raw.n_points, static_cast<int>(raw.y.size()))));
    std::vector<float> shifts(n, 0.0f), ratio(n, 1.0f);
    // Points whose smoothed value is not positive keep the ratio 1; otherwise raw 12 over smoothed
    // 10 gives 1.2.
    for (std::size_t i = 0; i < n; ++i)
      if (p.y[i] > 0) ratio[i] = raw.y[i] / p.y[i];
    if (!Write_Efficiency_File("drevant.eff", shifts, ratio))
      Error_Message_Box("Unable to write the file drevant.eff");
  }
}

}  // namespace

void Define_Smoothing_Dialog() {
  using guikit::Control;
  guikit::Dialog_Spec d{Smoothing_Dialog, "Smoothing / filtering", 0, 0, {}};
  guikit::Control_Spec first{First_Profile, Control::Radio, "First profile", 1001};
  guikit::Control_Spec all{All_Profiles, Control::Radio, "All profiles", 1001};
  // Sharing one group makes Get_Radio(First_Profile) answer 1 for the first profile and 2 for all,
  // as run() expects.
  first.radio_group = all.radio_group = First_Profile;
  d.controls = {{Prompt, Control::Label, ""},
                {Value_Field, Control::Spin, ""},
                {1001, Control::Group, "Apply over"},
                first,
                all,
                {New_Copy, Control::Check, "Create a new smoothed profile"},
                {Efficiency_Box, Control::Check, "Efficiency file: Raw/Smoothed"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(d);
}

void Smooth_Polynomial(Plotter_State& st) { run(st, Kind::Polynomial); }
void Smooth_Fourier(Plotter_State& st) { run(st, Kind::Fourier); }

void Smooth_Five_Points(std::span<float> v, std::size_t stride) {
  if (stride == 0) return;
  const std::size_t n = (v.size() + stride - 1) / stride;
  if (n < 5) return;
  auto at = [&](std::size_t i) -> float& { return v[i * stride]; };
  // Results collect in w so that each sum reads raw neighbours, not already smoothed ones. The
  // weights add up to 35, so a constant stays as it is.
  std::vector<float> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = at(i);
  for (std::size_t i = 2; i + 2 < n; ++i)
    w[i] = (-3 * at(i - 2) + 12 * at(i - 1) + 17 * at(i) + 12 * at(i + 1) - 3 * at(i + 2)) / 35;
  for (std::size_t i = 0; i < n; ++i) at(i) = w[i];
}

void FFT_Smooth(std::span<float> y, int n, float pts) {
  if (n < 1) return;
  // The padding puts zeros between the data and its periodic repeat, which keeps the two ends from
  // mixing. With n = 64 and pts = 30 the target is 188 and m becomes 256.
  const auto target = static_cast<long>(2.0f * static_cast<float>(n) + 2.0f * pts);
  long m = 2;
  while (m < target) m *= 2;
  std::vector<float> w(static_cast<std::size_t>(m), 0.0f);
  std::copy_n(y.begin(), n, w.begin());
  const float c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  const auto length = static_cast<int>(m / 2);
  const auto l = static_cast<float>(length);
  orbelin::math::Real_FFT(w, length, 1);
  w[0] /= l;
  float fac = 1.0f;
  for (int j = 1; j < length; ++j) {
    const auto a = static_cast<std::size_t>(2 * j), b = a + 1;
    if (std::fabs(fac) <= 1e-8f) {
      w[a] = w[b] = 0.0f;
    } else {
      // The window 1 - (pts * j / m)^2 is cut at zero: for pts = 30 and m = 256 that happens at j
      // = 9, and from j = 10 the branch above clears the terms without computing it again.
      fac = std::max(0.0f, (1.0f - c * static_cast<float>(j) * static_cast<float>(j)) / l);
      w[a] *= fac;
      w[b] *= fac;
    }
  }
  // w[1] is the term of the highest frequency, j = m / 2, where c * j * j equals pts * pts / 4, so
  // a window of 2 or more removes it.
  w[1] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / l);
  orbelin::math::Real_FFT(w, length, -1);
  for (int j = 2; j <= n - 1; ++j) y[static_cast<std::size_t>(j - 1)] = 2.0f * w[static_cast<std::size_t>(j - 1)];
  y[0] = y[1];
  y[static_cast<std::size_t>(n - 1)] = y[static_cast<std::size_t>(n - 2)];
}

}  // namespace plotter
