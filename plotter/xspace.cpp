/*
 * Brings profiles measured against different abscissas into one shared x-space, with d as the hub
 * between angle, time of flight, Q and s. Setup_XSpace compares one new profile with the present
 * space and accepts it, converts it through d or refuses it with a message. Convert_XSpace builds
 * a chain of one or two conversion steps and runs it over each loaded profile. The steps change a
 * profile's points, reflection positions, excluded regions and limits together, using the
 * profile's own conversion values. Those values must be checked before a step out of 2theta or
 * TOF, because the steps themselves do not test them.
 */
#include "plotter/xspace.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <cmath>
#include <limits>
#include <vector>

#include "guikit/dialogs.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/axis_titles.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The general abscissas.
constexpr std::array<std::string_view, 6> General = {"Lambda",      "Energy", "Temperature",
                                                     "Frequency",   "Time",   "Distance"};

bool general(std::string_view v) { return std::find(General.begin(), General.end(), v) != General.end(); }

// One refused pairing of present space and file variable. Setup_XSpace joins the two text parts
// with a carriage return, so they show as two lines of one message.
struct Refusal {
  std::string_view present, file;  // file "G" for a general abscissa
  std::string_view first, second;
};

// The d-space, q-space and s-space rows have no 2theta or TOF entry, because Setup_XSpace converts
// such files before it searches this table. The mono/mono row is needed because equal names are
// otherwise accepted.
constexpr Refusal Refusals[] = {
    {"2theta", "TOF", "Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables "},
    {"2theta", "mono", "Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted"},
    {"2theta", "G", "Present Space: 2theta, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"TOF", "2theta", "Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables"},
    {"TOF", "mono", "Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted"},
    {"TOF", "G", "Present Space: TOF, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"mono", "2theta", "Present space: Integrated Intensity, file in 2theta,", "conversion of xspace is not permitted"},
    {"mono", "TOF", "Present space: Integrated Intensity, file in TOF,", "conversion of xspace is not permitted"},
    {"mono", "mono", "Present space: Integrated Intensity, file type Integrated Intensity,", "only one profile of type Integrated Intensity can be plotted at same time"},
    {"mono", "G", "Present Space: Integrated Intensity, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"d-space", "mono", "Present space: d-spacing, file type Integrated Intensity,", "only a single Integrated Intensity type is allowed at the same time"},
    {"d-space", "G", "Present Space: d-spacing, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"q-space", "mono", "Present Space: q-space, file type Integrated Intensity ,", "only one profile of type Integrated Intensity is allowed at same time"},
    {"q-space", "G", "Present Space: q-space, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"s-space", "mono", "Present Space: s-space, file type Integrated Intensity,", "only one Integrated Intensity pattern is allowed at the same time"},
    {"s-space", "G", "Present Space: s-space, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
};

constexpr double Two_Pi = 6.283185307179586;
// The field numbers tie Define_XSpace_Dialogs to ask_values: both must use the same ones, or
// values would be put into and read from controls that the dialog does not have.
constexpr int Lambda_Dialog = 124, Dtt_Value_Dialog = 134, Name_Field = 1315, Lambda_Field = 1314,
              Dtt1_Field = 1316, Dtt2_Field = 1317;

double sin_deg(double x) { return std::sin(x * Two_Pi / 360.0); }
// The arc-sine in degrees, +90 or -90 beyond 1 or -1.
double asin_deg(double x) {
  // A d shorter than half the wavelength gives a sine above 1, for which std::asin returns NaN.
  // With lambda 1.54 and d 0.5 the ratio is 1.54, so 90 is returned and the scattering angle
  // becomes 180.
  if (x > 1) return 90;
  if (x < -1) return -90;
  return std::asin(x) * 360.0 / Two_Pi;
}

// An empty array gives an inverted range, the minimum at the largest float and the maximum at its
// negative, so a later min/max comparison with real data replaces both.
void set_limits(Diffraction_Pattern& p) {
  constexpr float big = std::numeric_limits<float>::max();
  p.x_min = p.x.empty() ? big : *std::min_element(p.x.begin(), p.x.end());
  p.x_max = p.x.empty() ? -big : *std::max_element(p.x.begin(), p.x.end());
  p.y_min = p.y.empty() ? big : *std::min_element(p.y.begin(), p.y.end());
  p.y_max = p.y.empty() ? -big : *std::max_element(p.y.begin(), p.y.end());
}

// The number of points that may be indexed in x: the declared count, cut to the stored size, with
// a negative count taken as 0.
std::size_t points(const Diffraction_Pattern& p) {
  return std::min(p.x.size(), static_cast<std::size_t>(std::max(0, p.n_points)));
}

// Reports and deletes excluded region k (0-based) of a profile.
void drop_region(Profile_File_Record& r, int k) {
  orbelin::messages::Error_Message_Box("The excluded region No. " + orbelin::text::Write_I(k + 1, 3) +
                                       " of\r" + std::string(Trim_Right(r.file_name)) +
                                       " contains an invalid value.\rThis excluded region will be deleted");
  // Closes the gap by moving later regions down one place. With three regions and k = 0, regions 1
  // and 2 move to 0 and 1 and nexcl becomes 2; the arrays keep their size, so entries from nexcl
  // on are stale and must not be read.
  for (int j = k; j + 1 < r.nexcl; ++j) {
    r.excl_min[static_cast<std::size_t>(j)] = r.excl_min[static_cast<std::size_t>(j + 1)];
    r.excl_max[static_cast<std::size_t>(j)] = r.excl_max[static_cast<std::size_t>(j + 1)];
  }
  --r.nexcl;
}

// A conversion f of every reflection position and every region, the
// bounds of a region swapped by reversing conversions; with
// `positive_regions`, a region with a bound not above 0 is deleted.
template <class F>
void convert_reflections_and_regions(Profile_File_Record& r, F&& f, bool reverses,
                                     bool positive_regions) {
  // Positions are changed in place and keep their order in the list, even under a reversing
  // conversion, so an index still means the same reflection.
  if (r.refl_pos)
    for (float& pos : *r.refl_pos) pos = static_cast<float>(f(pos));
  // Runs from the last region down because drop_region shifts the later ones into slot k. Those
  // are converted already; an upward loop would skip the region shifted in. The number reported
  // for a dropped region is also still its original one.
  for (int k = r.nexcl - 1; k >= 0; --k) {
    float& lo = r.excl_min[static_cast<std::size_t>(k)];
    float& hi = r.excl_max[static_cast<std::size_t>(k)];
    if (positive_regions && (lo <= 0 || hi <= 0)) {
      drop_region(r, k);
      continue;
    }
    // Both results are computed before either bound is stored, since lo and hi refer to the record
    // itself. With lambda 1.54 the angles 30 and 50 give d 2.975 and 1.822, so the swap stores
    // 1.822 as the lower bound and 2.975 as the upper.
    const float a = static_cast<float>(f(lo)), b = static_cast<float>(f(hi));
    lo = reverses ? b : a;
    hi = reverses ? a : b;
  }
}

// A conversion f of every x as well; reversing conversions reverse the
// order of the points.
template <class F>
void convert(Diffraction_Pattern& p, Profile_File_Record& r, F&& f, bool reverses,
             bool positive_regions = false) {
  const std::size_t n = points(p);
  for (std::size_t i = 0; i < n; ++i) p.x[i] = static_cast<float>(f(p.x[i]));
  convert_reflections_and_regions(r, f, reverses, positive_regions);
  // A falling function such as 1/d turns ascending x into descending x. Reversing the points
  // restores the ascending order, and the other arrays move with x so that each intensity stays
  // with its point.
  if (reverses) Reverse_Pattern_Order(p);
  set_limits(p);
}

// The d of a time of flight with TOF = t1 d + t2 d^2.
double tof_to_d(double tof, double t1, double t2) {
  // Without a quadratic term the relation is a straight line, and the division by 2a further down
  // would be a division by zero.
  if (std::fabs(t2) <= 1e-6) return tof / t1;
  // Substituting u = t1 d turns the relation into a u^2 + u - tof = 0, which is why the root is
  // divided by t1 at the end. The size of a then decides whether the quadratic is solved: t1 =
  // 10000 and t2 = 10 give a = 1e-7, so the linear form is used.
  const double a = t2 / (t1 * t1);
  if (std::fabs(a) <= 1e-6) return tof / t1;
  const double c = -tof;
  // Beyond the largest time of flight a negative dtt2 can give, the d of
  // that largest time is taken.
  const double w = std::sqrt(std::max(0.0, 1 - 4 * a * c));
  // One of the two numerators subtracts nearly equal numbers when a is small and loses digits. The
  // root of larger magnitude is therefore kept and the other recomputed from the product of the
  // roots, c / a. For t1 = 1000, t2 = 10 and tof = 2040, w is 1.04 and r2 is -102000, so r1 =
  // -2.04e8 / -102000 = 2000 and d = 2.
  double r1 = (w - 1) / (2 * a), r2 = (-1 - w) / (2 * a);
  if (std::fabs(r1) > std::fabs(r2)) {
    r2 = c / a / r1;
  } else {
    r1 = c / a / r2;
  }
  // With a positive a only r1 is positive. With a negative a both roots can be positive, and r1 is
  // the shorter one: t2 = -10 and tof = 1960 give 2000 and 98000, hence d = 2.
  return (r1 > 0 ? r1 : r2) / t1;
}

// Asks for a profile's wavelength (or dtt1 and dtt2) in its load-time
// dialog; false when cancelled.
bool ask_values(Diffraction_Pattern& p, const Profile_File_Record& r, bool dtt) {
  // The dtt flag must select the same dialog and fields throughout this function, since
  // conversion[0] holds dtt1 for a TOF profile and the wavelength for a 2theta one.
  const int dialog = dtt ? Dtt_Value_Dialog : Lambda_Dialog;
  guikit::Dialog_Load(dialog);
  guikit::Put_Text(Name_Field, Trim_Right(r.file_name));
  if (dtt) {
    guikit::Put_Real(Dtt1_Field, p.conversion[0]);
    guikit::Put_Real(Dtt2_Field, p.conversion[1]);
  } else {
    guikit::Put_Real(Lambda_Field, p.conversion[0]);
  }
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // The fields are read back before the dialog is unloaded and whatever button was pressed, so a
  // cancelled dialog also writes to the conversion values. The caller refuses the profile in that
  // case.
  if (dtt) {
    p.conversion[0] = static_cast<float>(guikit::Get_Real(Dtt1_Field));
    p.conversion[1] = static_cast<float>(guikit::Get_Real(Dtt2_Field));
  } else {
    p.conversion[0] = static_cast<float>(guikit::Get_Real(Lambda_Field));
  }
  guikit::Dialog_Unload(dialog);
  // Button 1 is the OK control of both dialogs; any other result counts as cancelled.
  return button == 1;
}

// The check of a loaded profile's conversion values, asked once when it
// fails, then the conversion into d.
int to_d_on_load(Diffraction_Pattern& p, Profile_File_Record& r, bool tof, std::string& message) {
  // A failing check writes its own text to message. The second failure below relies on this and
  // returns without setting one, while a first failure that is then corrected leaves its text
  // behind for Setup_XSpace to replace.
  auto check = [&] { return tof ? Check_Dtt1(p, r, message) : Check_Lambda(p, r, message); };
  if (check() != 0) {
    if (!ask_values(p, r, tof)) {
      message = "Load profile cancelled";
      return -1;
    }
    if (check() != 0) return -1;
  }
  if (tof) {
    Convert_TOF_To_D(p, r);
  } else {
    Convert_2Theta_To_D(p, r);
  }
  return 0;
}

// Checks the conversion values of all profiles, numbered from 1, and opens the grid for editing
// them when one fails. The values are checked again afterwards, because closing the grid does not
// prove that they are valid.
int check_all(Plotter_State& st, std::string& message, bool dtt) {
  std::string m;
  // The single-profile checks write to the scratch string m, so their texts do not overwrite the
  // message built for the caller.
  auto check = [&](int i) {
    return dtt ? Check_Dtt1(st.pattern(i), st.record(i), m) : Check_Lambda(st.pattern(i), st.record(i), m);
  };
  bool all = true;
  // One failure is enough to need the grid, so this pass stops there. The pass after the grid
  // visits each profile, because its message lists the file names that still fail.
  for (int i = 1; i <= st.nperfiles && all; ++i) all = check(i) == 0;
  if (all) return 0;
  if ((dtt ? Run_Dtt_Grid(st) : Run_Wavelength_Grid(st)) != 0) {
    message = "Conversion of xspace cancelled";
    return -1;
  }
  message = dtt ? "Invalid values of ddt1/dtt2 found for:\r" : "Invalid value of wavelength found in:\r";
  int flag = 0;
  for (int i = 1; i <= st.nperfiles; ++i)
    if (check(i) != 0) {
      flag = -1;
      message += std::string(Trim_Right(st.record(i).file_name)) + '\r';
    }
  return flag;
}

}  // namespace

// The push buttons are numbered 1 for OK and 2 for Cancel, which ask_values depends on when it
// compares the result with 1.
void Define_XSpace_Dialogs() {
  using guikit::Control;
  guikit::Dialog_Spec l{Lambda_Dialog, "Set lambda to...", 0, 0, {}};
  l.controls = {{Name_Field, Control::Text, "Filename :"},
                {Lambda_Field, Control::Real, "Lambda :", 0, 0, 0, 0, 0, "(F10.5)", 0, 50},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(l);
  guikit::Dialog_Spec d{Dtt_Value_Dialog, "Set dtt1/dtt2 to...", 0, 0, {}};
  d.controls = {{Name_Field, Control::Text, "Filename :"},
                {Dtt1_Field, Control::Real, "dtt1 :", 0, 0, 0, 0, 0, "(F12.4)"},
                {Dtt2_Field, Control::Real, "dtt2 :", 0, 0, 0, 0, 0, "(F12.6)"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(d);
}

int Check_Lambda(const Diffraction_Pattern& p, const Profile_File_Record& r, std::string& message) {
  // Written as a test for the good case, so that a NaN, which compares false, is refused along
  // with zero and negative values.
  if (p.conversion[0] > 0) return 0;
  message = "lambda<=0 - Value incorrect for " + std::string(Trim_Right(r.file_name)) +
            "\rOperation cancelled.";
  return -1;
}

int Check_Dtt1(const Diffraction_Pattern& p, const Profile_File_Record& r, std::string& message) {
  if (p.conversion[0] >= 0) return 0;
  message = "vtt1 < 0 - Value incorrect for " + std::string(Trim_Right(r.file_name)) +
            "\rOperation cancelled.";
  return -1;
}

int Check_All_Wavelengths(Plotter_State& st, std::string& message) { return check_all(st, message, false); }
int Check_All_Dtt(Plotter_State& st, std::string& message) { return check_all(st, message, true); }

void Reverse_Pattern_Order(Diffraction_Pattern& p) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, p.n_points));
  // A zero or negative count leaves the pattern untouched.
  if (n < 1) return;
  // Every per-point array follows its point (the background and the point
  // counts too, so that they stay with their x after a reversal).
  const auto reverse = [n](auto& v) {
    // An array with fewer than n entries, such as an empty optional one, is skipped, since
    // reversing up to n would run past its end. Entries beyond n stay where they are.
    if (v.size() >= n) std::reverse(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  };
  for (auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.background}) reverse(*v);
  for (auto* v : {&p.status, &p.n_contrib}) reverse(*v);
}

// Does the work of convert() with its own point loop, because points at or below 0 have no d of
// their own and must borrow one. Such a point loses its angle for good: converting back gives it
// the angle of its neighbour.
void Convert_2Theta_To_D(Diffraction_Pattern& p, Profile_File_Record& r) {
  const double lambda = p.conversion[0];
  // Bragg's law with x as the full scattering angle, hence the half: lambda 1.54 and x = 20 give
  // 1.54 / (2 sin 10) = 4.434.
  auto d_of = [lambda](double x) { return lambda / (2 * sin_deg(x / 2)); };
  // A point at or below 0 takes the d of the point after it.
  const std::size_t n = points(p);
  // Walking backwards lets next carry the d of the following point. Angles 0, 20, 40, 60 with
  // lambda 1.54 become 4.434, 4.434, 2.251, 1.54 before the reversal. A point at or below 0 with
  // no positive angle after it gets 0.
  double next = 0;
  for (std::size_t i = n; i-- > 0;) {
    if (p.x[i] > 0) next = d_of(p.x[i]);
    p.x[i] = static_cast<float>(next);
  }
  // Regions cannot borrow a value as points do, so one with a bound at or below 0 is reported and
  // deleted.
  convert_reflections_and_regions(r, d_of, true, true);
  Reverse_Pattern_Order(p);
  set_limits(p);
}

void Convert_D_To_2Theta(Diffraction_Pattern& p, Profile_File_Record& r) {
  const double lambda = p.conversion[0];
  convert(p, r, [lambda](double d) { return 2 * asin_deg(lambda / (2 * d)); }, true);
}

void Convert_TOF_To_D(Diffraction_Pattern& p, Profile_File_Record& r) {
  const double t1 = p.conversion[0], t2 = p.conversion[1];
  // The points are not reversed, since a longer time of flight means a larger d; regions with a
  // bound at or below 0 are deleted.
  convert(p, r, [t1, t2](double tof) { return tof_to_d(tof, t1, t2); }, false, true);
}

void Convert_D_To_TOF(Diffraction_Pattern& p, Profile_File_Record& r) {
  const double t1 = p.conversion[0], t2 = p.conversion[1];
  // The product form of t1 d + t2 d^2: d = 2 with t1 = 1000 and t2 = 10 gives 2 * (20 + 1000) =
  // 2040.
  convert(p, r, [t1, t2](double d) { return d * (t2 * d + t1); }, false);
}

void Convert_D_To_S(Diffraction_Pattern& p, Profile_File_Record& r) {
  convert(p, r, [](double d) { return 1 / d; }, true);
}
void Convert_S_To_D(Diffraction_Pattern& p, Profile_File_Record& r) {
  convert(p, r, [](double s) { return 1 / s; }, true);
}
void Convert_D_To_Q(Diffraction_Pattern& p, Profile_File_Record& r) {
  convert(p, r, [](double d) { return Two_Pi / d; }, true);
}
void Convert_Q_To_D(Diffraction_Pattern& p, Profile_File_Record& r) {
  convert(p, r, [](double q) { return Two_Pi / q; }, true);
}
void Convert_S_To_Q(Diffraction_Pattern& p, Profile_File_Record& r) {
  // Q and s differ only by the factor 2 pi, so the order of points and region bounds stays as it
  // is.
  convert(p, r, [](double s) { return Two_Pi * s; }, false);
}
void Convert_Q_To_S(Diffraction_Pattern& p, Profile_File_Record& r) {
  convert(p, r, [](double q) { return q / Two_Pi; }, false);
}

// The tests run from general to specific: unknown names, first profile, same space, convertible
// file, and then the refusals. The order matters, because the refusal search assumes that the
// accepted pairings have already returned.
int Setup_XSpace(Plotter_State& st, Diffraction_Pattern& pattern, Profile_File_Record& record,
                 std::string& message) {
  // Trailing blanks are removed so that padded names still match the literals below; the
  // comparison remains case-sensitive.
  const std::string file(Trim_Right(pattern.scat_var));
  const std::string present(Trim_Right(st.Present_XSpace));
  const bool known_file = file == "2theta" || file == "TOF" || file == "mono" || general(file);
  const bool known_present = present == "----" || present == "2theta" || present == "TOF" ||
                             present == "mono" || present == "d-space" || present == "q-space" ||
                             present == "s-space" || general(present);
  if (!known_present) {
    message = "Drevant in unknown X-space ";
    return -1;
  }
  if (!known_file) {
    message = "Unknown scattering variable: " + file;
    return -1;
  }
  // The marker "----" stands for no profile yet, so any known file variable is accepted, mono and
  // the general ones included.
  if (present == "----") {
    Set_Axis_Titles(st, file);
    message = "noerror";
    return 0;
  }
  // A second mono profile must not be accepted here; it falls through to the mono/mono row of
  // Refusals.
  if (file == present && file != "mono") {
    message = "noerror";
    return 0;
  }
  const bool reciprocal = present == "d-space" || present == "q-space" || present == "s-space";
  if (reciprocal && (file == "2theta" || file == "TOF")) {
    // The load-time check may write an error that the user then corrects in the dialog. The
    // caller's text is put back after success, so that the corrected error is not reported.
    const std::string given = message;
    if (to_d_on_load(pattern, record, file == "TOF", message) != 0) return -1;
    message = given;
    // The profile is in d at this point, so d-space needs no further step.
    if (present == "q-space") Convert_D_To_Q(pattern, record);
    if (present == "s-space") Convert_D_To_S(pattern, record);
    return 0;
  }
  // The six general names share the table key "G", which lets one row per present space cover them
  // all.
  const std::string_view file_class = general(file) ? "G" : std::string_view(file);
  for (const Refusal& r : Refusals)
    if (r.present == present && r.file == file_class) {
      message = std::string(r.first) + '\r' + std::string(r.second);
      return -1;
    }
  // A general abscissa joins nothing but itself.
  const std::string first = file == "2theta" ? "Present space: " + present + ", file in 2Theta,"
                            : file == "TOF"  ? "Present space: " + present + ", file in TOF,"
                            : file == "mono" ? "Present Space: " + present + ", file type Integrated Intensity "
                                             : "Present Space: " + present + ", file type General Abcisa ";
  message = first + '\r' + "It is not possible to merge different x-spaces";
  return -1;
}

// Each refusal returns before the loop at the end, so the profiles are either all converted or all
// left with their points unchanged.
int Convert_XSpace(Plotter_State& st, std::string_view target_name, std::string& message) {
  const std::string target(Trim_Right(target_name));
  const std::string present(Trim_Right(st.Present_XSpace));
  if (target == present) {
    message = "Same xspace...";
    return -1;
  }
  // In d, Q or s, profiles that began as 2theta and as TOF can lie side by side. Their conversion
  // values mean different things, so no single way back fits them all.
  if ((target == "2theta" || target == "TOF") && st.Mixed_Scattering_Variables) {
    message = "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
    return -1;
  }
  using Step = void (*)(Diffraction_Pattern&, Profile_File_Record&);
  // The steps in order of use; each takes the profile in the space where the one before left it.
  // From 2theta to q-space the chain is Convert_2Theta_To_D, then Convert_D_To_Q.
  std::vector<Step> chain;
  const bool known = target == "2theta" || target == "TOF" || target == "d-space" ||
                     target == "q-space" || target == "s-space";
  if (!known) {
    message = "Unknown Xspace target";
    return -1;
  }
  if (present == "mono") {
    message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
    return -1;
  }
  if (present == "2theta" || present == "TOF") {
    const bool tof = present == "TOF";
    if (target == "2theta" || target == "TOF") {
      message = tof ? "Fault in Drevant: Impossible to convert TOF -> 2theta"
                    : "Fault in Drevant: Impossible to convert 2theta -> TOF";
      return -1;
    }
    // This may open the grid and change conversion values, so it has to come before the first
    // step, which divides by or multiplies with them.
    if ((tof ? Check_All_Dtt(st, message) : Check_All_Wavelengths(st, message)) != 0) return -1;
    chain.push_back(tof ? Convert_TOF_To_D : Convert_2Theta_To_D);
    if (target == "q-space") chain.push_back(Convert_D_To_Q);
    if (target == "s-space") chain.push_back(Convert_D_To_S);
  } else if (present == "d-space" || present == "q-space" || present == "s-space") {
    // Q and s convert directly into each other by a factor, which avoids two reciprocals and two
    // reversals through d.
    if (present == "q-space" && target == "s-space") {
      chain.push_back(Convert_Q_To_S);
    } else if (present == "s-space" && target == "q-space") {
      chain.push_back(Convert_S_To_Q);
    } else {
      // The first half leads to d and the second leads away from it; a profile already in d gets
      // only the second. A step back into the starting space cannot be added, since equal names
      // returned at the top.
      if (present == "q-space") chain.push_back(Convert_Q_To_D);
      if (present == "s-space") chain.push_back(Convert_S_To_D);
      if (target == "2theta") chain.push_back(Convert_D_To_2Theta);
      if (target == "TOF") chain.push_back(Convert_D_To_TOF);
      if (target == "q-space") chain.push_back(Convert_D_To_Q);
      if (target == "s-space") chain.push_back(Convert_D_To_S);
    }
  } else {
    // A general abscissa and the empty marker "----" end here, as neither has a relation to d.
    message = std::string(target == "q-space" ? "Drevant in unknown xspace  : " : "Drevant in unknown xspace : ") +
              present;
    return -1;
  }
  for (int i = 1; i <= st.nperfiles; ++i)
    for (Step step : chain) step(st.pattern(i), st.record(i));
  // The new space is recorded through this call, not by an assignment here, so it must follow the
  // conversion: until then Present_XSpace names the space the points were in.
  Set_Axis_Titles(st, target);
  return 0;
}

}  // namespace plotter
