// The conditions report of the run: the data files and title, the
// conditions of every pattern (with the intensity-correction files and the
// numerical profile), the global linear restraints, the input/output options
// with the .rpa record, the cycles, the background points and excluded
// regions, and the scattering data of every pattern.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/profile/peak_functions.h"
#include "engine/model/flag_codes.h"
#include "engine/refine/codewords.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/species.h"
#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup {
namespace detail {

using orbelin::text::Trim_Right;
using orbelin::text::Write_Formatted;
using model::Pattern_Record;

namespace {

// The stream pointer is dereferenced without a null check, so the run file must be open first.
// Both readers below call Open_Run_File and stop_on_open_failure before they ask for the channel.
std::fstream& channel(Run_Context& rc, int ch) { return *run::Channel_Stream(rc, ch); }

// Stops on a read failure of a file the set-up reads, naming its line.
[[noreturn]] void read_failure(Run_Context& rc, const List_File& f, std::string_view what) {
  // An empty last item is reported as the end of the file. Otherwise the item is quoted, so that
  // the user can find the text that could not be read.
  run::Write_Msg(rc, " => Error reading " + std::string(what) + " in file " + f.name() + ", line " +
                         std::to_string(f.line_number()) +
                         (f.last_item().empty() ? std::string(": end of file")
                                                : ": item \"" + f.last_item() + "\""));
  // Control must not come back from stop: this function is declared [[noreturn]], and its callers
  // carry on after the call as if the value had been read.
  stop(rc, " Error reading file: " + f.name());
}

// Stops on a numerical profile whose abscissae or angles do not increase
// (the profile calculation looks them up in ascending order).
void require_ascending(Run_Context& rc, const std::string& file, const std::vector<float>& v,
                       const std::vector<int>& lines, std::string_view what) {
  // The loop starts at the second value, so an empty or one-value list passes. The vector lines
  // must run parallel to v, because lines[i] gives the line on which v[i] was read.
  for (std::size_t i = 1; i < v.size(); ++i) {
    // Equal neighbours are refused as well as falling ones. Two equal abscissae would give an
    // interval of zero width, and the slope of the first interval is later divided by that width.
    if (v[i] > v[i - 1]) continue;
    run::Write_Msg(rc, " => Error in the numerical profile of file " + file + ", line " +
                           std::to_string(lines[i]) + ": the " + std::string(what) + " " +
                           std::to_string(i + 1) + " does not increase");
    stop(rc, " Error reading file: " + file);
  }
}

// Below its first abscissa the numerical profile extends its first
// interval linearly; a first interval that rises takes that line below zero
// somewhere before the edge of the peak range (u = -Wdt), and the
// calculated pattern with it.  Said once, on the screen and in the
// listing, with the file, the abscissae where it happens and the lowest
// value there against the profile's highest (the profile keeps the rule).
void warn_negative_extension(Run_Context& rc, const std::string& file, const profile::Numerical_Shape_Tables& tb,
                             float wdt) {
  // Nothing is extended when the profile already reaches the edge, that is when its first abscissa
  // is at or below -Wdt. Fewer than two abscissae leave no first interval. Without a profile the
  // value table is empty, and the search for its maximum below would have nothing to point at.
  if (tb.U.size() < 2 || tb.T.empty() || !(tb.U[0] > -wdt)) return;
  // du is above zero here because Read_Numerical_Profile runs require_ascending on the abscissae
  // before it fills the tables and calls this function.
  const float u0 = tb.U[0], du = tb.U[1] - tb.U[0];
  // Both start at their neutral values: zero at the far edge, from which it can only move up
  // towards u0, and lowest at 0, so that a profile which stays positive leaves it unchanged.
  float zero = -wdt, lowest = 0.0f;
  for (int j = 1; j <= static_cast<int>(tb.T.size()); ++j) {
    const float A = tb.value(1, j), slope = (tb.value(2, j) - A) / du;
    // The first interval's line is followed down to u = -Wdt. With u0 = -5, values 0.01 at -5 and
    // 0.03 at -4, and Wdt = 8, the slope is 0.02 and the value at the edge is 0.01 - 3*0.02 =
    // -0.05.
    const float at_edge = A + (-wdt - u0) * slope;
    if (!(at_edge < 0.0f)) continue;
    // A rising line crosses zero at u0 - A/slope, which is -5 - 0.5 = -5.5 for the numbers above.
    // If the slope is not positive, a negative edge value means that A is negative already, so the
    // range starts at u0 itself. The maximum keeps the crossing nearest to the first abscissa
    // among the profiles.
    zero = std::max(zero, slope > 0.0f ? u0 - A / slope : u0);
    lowest = std::min(lowest, at_edge);
  }
  // A line that stays within a ten-thousandth of the profile's height of
  // zero is the tail of the profile, not a fault.
  const float highest = *std::max_element(tb.V.begin(), tb.V.end());
  // The limit scales with the profile's height: with a highest value of 1, -0.05 gives the warning
  // and -0.00005 does not. If no profile went negative, lowest is still 0 and the function ends
  // here too.
  if (!(lowest < -1.0e-4f * std::fabs(highest))) return;
  auto num = [](float v) { return std::string(orbelin::text::Trim(orbelin::text::Write_G(v, 14, 5))); };
  const std::string text = " => WARNING: the numerical profile of " + file + " is extended below its first abscissa " +
                           num(u0) + " along its first interval, and is negative from u = " + num(zero) +
                           " down to u = " + num(-wdt) + " (the edge of the peak range): " + num(lowest) +
                           " there, against its highest value " + num(highest);
  run::Write_Msg(rc, text);
  put(rc, listing, text);
}

// The numerical peak profile, read once for the first pattern with Npr 8,
// and the tables of the profile calculation filled from it: the abscissae
// u = Delta/H of the points, one angle per profile (its value read before
// the points) and, of the two values of a profile at a point, the first
// as the profile's value there.
void Read_Numerical_Profile(Run_Context& rc, int n) {
  Numerical_Profile& np = Setup_Data(rc).Profile;
  // The profile is shared by the whole run. A later pattern that asks for the numerical shape
  // finds this flag set and uses the tables already filled.
  if (np.Read) return;
  run::Open_Run_File(rc, 20, n, 0);
  stop_on_open_failure(rc);
  std::fstream& in = channel(rc, 24);
  // The reader is built while the stream is open and the channel is closed before the first value
  // is taken. The order of these two statements matters, and it relies on List_File not needing
  // the open stream once it is constructed.
  List_File f(in, rc.Run_File_Name);
  run::Close_Channel(rc, run::Shape_Channel);
  // The first record is passed over unread; the two counts are looked for after it.
  f.skip_records(1);
  int npts = 0, m = 0;
  if (!f.next(npts) || !f.next(m)) read_failure(rc, f, "the number of points and profiles");
  if (npts > model::NPR) stop(rc, " => Too many points in numerical profile!");
  // Both counts are checked before they size a vector, since a negative count cast to size_t would
  // ask for an enormous allocation. Zero is accepted for either: the arrays stay empty, and
  // warn_negative_extension returns at once on them.
  if (m < 0 || m > model::INPR || npts < 0) read_failure(rc, f, "the number of points and profiles");
  np.n = npts;
  np.m = m;
  np.Values.assign(static_cast<std::size_t>(m), 0.0f);
  std::vector<int> angle_lines, point_lines;
  // The line of each angle is kept beside its value, so that the check of the order, made after
  // the whole file has been read, can still name the place.
  for (float& v : np.Values) {
    if (!f.next(v)) read_failure(rc, f, "the profile values");
    angle_lines.push_back(f.line_number());
  }
  f.end_record();
  np.X.assign(static_cast<std::size_t>(npts), 0.0f);
  // Y is indexed by point first and by profile second, which is the order of the file: one
  // abscissa followed by a pair of values for each profile.
  np.Y.assign(static_cast<std::size_t>(npts),
              std::vector<std::array<float, 2>>(static_cast<std::size_t>(m)));
  for (int i = 0; i < npts; ++i) {
    if (!f.next(np.X[static_cast<std::size_t>(i)])) read_failure(rc, f, "a profile point");
    point_lines.push_back(f.line_number());
    for (auto& pair : np.Y[static_cast<std::size_t>(i)])
      if (!f.next(pair[0]) || !f.next(pair[1])) read_failure(rc, f, "a profile point");
    f.end_record();
  }
  // The checks come before the tables are filled, so the shared tables of the profile calculation
  // do not receive an unordered profile.
  require_ascending(rc, f.name(), np.Values, angle_lines, "angle of profile");
  require_ascending(rc, f.name(), np.X, point_lines, "abscissa of point");
  np.Read = true;
  profile::Numerical_Shape_Tables& tb = profile::Peak_Shapes(rc).Shapes;
  tb.U = np.X;
  tb.T = np.Values;
  // V is one flat array with the points of a profile next to each other. Point i of profile j,
  // both counted from 0, is at i + npts*j: with 100 points, the third point of the second profile
  // is V[102].
  tb.V.assign(static_cast<std::size_t>(npts) * static_cast<std::size_t>(m), 0.0f);
  for (std::size_t j = 0; j < static_cast<std::size_t>(m); ++j)
    for (std::size_t i = 0; i < static_cast<std::size_t>(npts); ++i) tb.V[i + tb.U.size() * j] = np.Y[i][j][0];
  // This must follow the filling of V, because the warning reads the values of the first two
  // points and the highest value from the tables.
  warn_negative_extension(rc, f.name(), tb, rc.Model.pattern(n).Wdt);
}

// Chooses the listing text for the background. The codes with a fixed meaning are tested first;
// whatever is left is a number of points, joined by cubic splines if the code is negative and by
// straight lines if it is positive.
std::string background_line(const Pattern_Record& p) {
  const int nba = p.Nba;
  // The model keeps the size of Nba and its sign apart, and the named codes are signed, so the two
  // are joined again before comparing. A stored 40 with sign -1 becomes -40; if that matches no
  // named code, the text speaks of cubic splines between 40 points.
  const bool minus = p.Nba_Sign == -1;
  const int code = minus ? -nba : nba;  // the control file's Nba
  if (code == model::nba::Polynomial) return " => Background refined by polynomial function";
  if (code == model::nba::Debye_Polynomial)
    return " => Background refined by Debye-like and Polynomial functions";
  if (code == model::nba::Background_File) return " => Background read from file";
  if (minus) {
    switch (code) {
      case model::nba::Fourier_Filter:
        return " => Background adjusted by Fourier filtering ";
      case model::nba::Polynomial_12:
        return " => Background adjusted by 12-terms polynomial function ";
      case model::nba::Fourier_Cosine:
        return " => Background adjusted by 12/18-terms cosine Fourier series ";
      case model::nba::Chebyshev:
        return " => Background adjusted by 24-terms Chebychev polynomials ";
      default:
        return Write_Formatted(
            "(A,I4,A)",
            {" => Background interpolated by cubic splines between the ", nba, " points given"});
    }
  }
  return Write_Formatted(
      "(A,I4,A)", {" => Background linearly interpolated between the ", nba, " points given"});
}

// The diffraction geometry of an X-ray pattern (by Ilo) and the abscissa
// variable (by Uni), each to the listing and the summary.
void geometry_and_abscissa_lines(Run_Context& rc, int n) {
  const Pattern_Record& p = rc.Model.pattern(n);
  // The flag is set by Pattern_Conditions, which must do so before calling this function. For a
  // pattern without it no geometry line is written, whatever its Ilo.
  if (Setup_Data(rc).pattern(n).Xray_Pattern == 1) {
    switch (p.Ilo) {
      case model::ilo::Bragg_Brentano: both(rc, "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"); break;
      case model::ilo::No_Lorentz_Polarisation: both(rc, "    Lorentz-Polarisation not applied: profile LP-corrected"); break;
      case model::ilo::Flat_Plate_PSD: both(rc, "    Flat plate with PSD"); break;
      case model::ilo::Transmission: both(rc, "    Transmission Geometry (Flat Sample)"); break;
      case model::ilo::Debye_Scherrer: both(rc, "    Debye-Scherrer Geometry (X-rays)"); break;
      case model::ilo::Synchrotron: both(rc, "    Synchrotron Debye-Scherrer Geometry"); break;
      default: break;
    }
  }
  // A Uni without a case here adds no line to the report.
  switch (p.Uni) {
    case model::uni::Time_Of_Flight: both(rc, " => Abcisa variable is T.O.F. in microsecs"); break;
    case model::uni::Energy: both(rc, " => Abcisa variable is Energy in Kev"); break;
    case model::uni::Q: both(rc, " => Abcisa variable is Q in recipr. Angstr"); break;
    case model::uni::Inverse_D: both(rc, " => Abcisa variable is S in recipr. Angstr"); break;
    default: break;
  }
}

// The data-format line of a pattern (Ins 1 to 12, -4, -11).
std::string data_format_text(int ins) {
  switch (ins) {
    case 1: return " => Data in Nx01,Nx03 (QXV) format for pattern:";
    case 2: return " => Data in Nx02(QXV) format, Step=0.2 in 2theta for pattern:";
    case 3: return " => Data in Nx02,Nx13 format for pattern:";
    case 4:
    case -4: return " => Data in BNBL(Synchrotron) format for pattern:";
    case 5: return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6: return " => Data in Nx01,Nx03 format as prepared by Nx01(Nx03)SUM for pattern:";
    case 7: return " => Data in Nx05,Nx13L format for pattern:";
    case 8: return " => Data in DMC format at Wurenlingen for pattern:";
    case 9: return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10: return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11: return " => Variable time data collection (format as LHPM) for pattern:";
    case 12: return " => Data read from GSAS file for pattern:";
    // The empty text tells the caller that the format is unknown. Input_Output_Options handles Ins
    // 0 before it calls, so free format does not come out as invalid.
    default: return {};
  }
}

// The instrument lines of a constant-wavelength pattern: wavelengths and
// their ratio, the monochromator (and the polarisation of the synchrotron
// format), the asymmetry limit and the absorption correction.
void instrument_lines(Run_Context& rc, const Pattern_Record& p) {
  // Called for patterns whose Uni is not above zero. The other patterns get a single line with the
  // absorption type instead.
  bothf(rc, "(A,2F8.5)", {" => Wavelengths: ", p.Lambda1, p.Lambda2});
  putf(rc, listing, "(A,F8.4)", {" => Alpha2/Alpha1 ratio: ", p.Ratio});
  if (p.Ratio_Negative) put(rc, listing, " => Different U,V,W parameters for Lambda(2) will be read");
  bothf(rc, "(A,F8.4)", {" => Cos(Monochromator angle)= ", p.Cthm});
  // The test is for Ins 4 exactly; format -4 shares the text of the data-format line but gets no
  // polarisation line.
  if (p.Ins == 4) bothf(rc, "(A,F8.4)", {" => Polarization= ", p.Rpolarz});
  putf(rc, listing, "(A,F8.3,A)", {" => Asymmetry correction for angles lower than ", p.AsyLim, " degrees"});
  bothf(rc, "(A,2F8.4)", {" => Absorption correction (AC), muR-eff = ", p.muR, p.muR2});
  // A muR of a millionth or less counts as no absorption, so the formula is not named although the
  // zero values have been listed.
  if (p.muR > 1.0e-6f) {
    switch (p.Iabscor) {
      case 1: both(rc, " => AC : Transmission geometry (STOE)"); break;
      case 2: both(rc, " => AC : Cylinder Debye-Scherrer (Hewat formula)"); break;
      case 4: both(rc, " => AC : Cylinder Debye-Scherrer (A.L. Lobanov & L. Alte da Veiga formula)"); break;
      default: break;
    }
  }
}

// Describes the weighting scheme chosen by Iwg. The flag profile picks the wording for a
// point-by-point fit of a powder pattern; without it the texts speak of integrated intensities.
void weighting_lines(Run_Context& rc, int n, bool profile) {
  const Pattern_Record& p = rc.Model.pattern(n);
  run::Weighting_Record w;
  // WGHT counts patterns from 1 and may hold fewer entries than there are patterns. A pattern
  // without an entry is reported with the default values of Weighting_Record rather than read past
  // the end.
  if (static_cast<int>(rc.Arrays.WGHT.data.size()) >= n) w = rc.Arrays.WGHT(n);
  const float* c = w.Values;  // a, b, c, d, e, f
  switch (p.Iwg) {
    case model::iwg::Maximum_Likelihood:
      put(rc, listing,
          profile ? " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"
                  : " => Same weights for all reflections will be applied, using average variance");
      return;
    case model::iwg::Unit: {
      put(rc, listing,
          profile ? " => Unit weights will be applied"
                  : " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)");
      // The weights of the fit are not those of the figures: said where the
      // figures are read.
      const std::string line =
          " => Iwg 2 for pattern " + std::to_string(n) +
          (profile ? ": the fit weighs each point by w = 1/(1 + (0.2*(2*ycal+yobs)/3)^2); Rwp, Rexp, Chi2 "
                     "and the standard deviations take unit weights (w = 1)"
                   : ": the fit weighs each reflection by w = 1/(Variance(Fo^2) + 0.01*P^2), P = (Fo^2+2*Fc^2)/3; "
                     "RF2w, Chi2(Intens) and the standard deviations take w = 1/(Variance(Fo^2) + 0.04*P^2)");
      put(rc, listing, line);
      run::Write_Msg(rc, line);
      return;
    }
    case model::iwg::Weight_File:
      // The profile form has no angle-dependent factor and no sine term, so the coefficients c and
      // e, at indices 2 and 4, are left out of both the heading and the values.
      if (profile) {
        put(rc, listing, " => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        put(rc, listing, "    with P = f*max(0,yobs)+(1-f)*ycal");
        putf(rc, listing, "(/,A)",
             {"    User=gigen weighting coefficients:   a        b        d        f"});
        putf(rc, listing, "(A,4F9.4)",
             {"    WGHT                            ", c[0], c[1], c[3], c[5]});
      } else {
        put(rc, listing,
            " => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + "
            "e*sin(theta)/Lambda ]");
        put(rc, listing, "    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        put(rc, listing, "    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        put(rc, listing, "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        putf(rc, listing, "(/,A)",
             {"    User=gigen weighting coefficients:   a        b        c        d        e  "
              "      f"});
        putf(rc, listing, "(A,6F9.4)",
             {"    WGHT                            ", c[0], c[1], c[2], c[3], c[4], c[5]});
      }
      return;
    default:
      put(rc, listing, " => Conventional weights: w=1.0/Variance(yobs)");
  }
}

// Writes the opening lines for radiation other than measured X-rays, which the caller deals with
// itself. A Job that matches neither branch gets nothing here; the calculated X-ray and neutron
// patterns are announced later in Pattern_Conditions.
void radiation_banner(Run_Context& rc, const Pattern_Record& p) {
  const int cry = rc.Model.Cry;
  auto banner = [&](std::string_view text) { both(rc, text); };
  // The absolute value lets a code and its negative share the general banner; the signed Job is
  // then looked at again for the time-of-flight line.
  if (std::abs(p.Job) == model::job::Neutron) {
    banner(
        cry != model::cry::Refinement || p.Int
            ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) "
              "data or Flipping Ratios"
            : " => Global Refinement of neutron powder data ");
    if (model::job::Is_TOF(p.Job)) banner(" => Neutron Time-Of-Flight data");
  } else if (std::abs(p.Job) == model::job::Electron) {
    banner(cry != model::cry::Refinement ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                    : " => Global Refinement of Electron diffraction data ");
    if (p.Job == model::job::Electron_Calculation) banner(" => Calculation of Electron Diffraction structure factors");
  }
}

// The species of a pattern whose factors are tables for linear
// interpolation: each table listed in place of the coefficient list.
void Write_Tabulated_Scattering_Factors(Run_Context& rc, int n) {
  const Pattern_Record& p = rc.Model.pattern(n);
  put(rc, listing, "");
  put(rc, listing, "     *(Tables for Linear Interpolation)*");
  put(rc, listing, "");
  // Nsc is negative for tabulated factors, hence the absolute value. The smaller of the declared
  // count and the stored entries keeps the loop within Scatt.
  const int ns = std::min(std::abs(p.Nsc), static_cast<int>(p.Scatt.size()));
  for (int k = 0; k < ns; ++k) {
    const model::Scattering_Factor_Entry& e = p.Scatt[static_cast<std::size_t>(k)];
    putf(rc, listing, "(A,A,A,F10.6,A,F10.6)", {" => For ", e.Name, " Dfp=", e.Value1, " Dfpp=", e.Value2});
    put(rc, listing, " =>  R*=1000/d       F(R*)   ");
    put(rc, listing, "");
    for (const auto& point : e.Table) putf(rc, listing, "(4X,F10.5,4X,F10.5)", {point[0], point[1]});
    put(rc, listing, " ");
  }
}

// An electron-diffraction pattern: the factors come from the Mott formula,
// so the species carry no anomalous dispersion for the rest of the run.
void Clear_Electron_Dispersion(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  put(rc, listing, " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
  put(rc, listing, "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
  // The dispersion terms exist twice, in the entries that are listed and in the species records.
  // Both copies are cleared so that the listing written after this call agrees with what the
  // species hold.
  for (model::Scattering_Factor_Entry& e : p.Scatt) e.Value1 = e.Value2 = 0.0f;
  for (model::Species_Record& s : p.Species) s.Dfp = s.Dfpp = 0.0f;
}

}  // namespace

// The pattern's .cor file: point pairs (Cor 1) or the coefficients of a
// correction function (Cor 2).
}  // namespace detail

// Fills the pattern's correction curve from its file. The meaning of X and Y depends on Cor: a
// table stores the two numbers of a pair in X and Y, while a correction function stores its
// coefficients in Y and, in mode 2, their deviations in X.
void Read_Correction_File(run::Run_Context& rc, int n) {
  using namespace detail;
  Pattern_Record& p = rc.Model.pattern(n);
  run::Open_Run_File(rc, 21, n, 0);
  stop_on_open_failure(rc);
  List_File f(channel(rc, 25), rc.Run_File_Name);
  run::Close_Channel(rc, run::Correction_Channel);
  model::Correction_Curve& t = p.Correction;
  if (p.Cor == model::cor::Table) {
    // Count is also the number of pairs stored so far, so it starts at 0 and grows once a complete
    // pair is in place. The loop ends after NPRC pairs even if the file goes on.
    t.Count = 0;
    for (int k = 0; k < model::NPRC; ++k) {
      float a = 0.0f, b = 0.0f;
      if (f.at_end()) break;
      if (!f.next(a)) {
        // A failed read without a bad item means that the data ended, for example after trailing
        // blank lines, and closes the table normally. An item that is not a number stops the run.
        if (!f.bad()) break;
        read_failure(rc, f, "a correction pair");
      }
      // Once the first number of a pair is there the second must follow; here the end of the file
      // is an error too.
      if (!f.next(b)) read_failure(rc, f, "a correction pair");
      f.end_record();
      t.X[static_cast<std::size_t>(k)] = a;
      t.Y[static_cast<std::size_t>(k)] = b;
      ++t.Count;
    }
  } else if (p.Cor == model::cor::Empirical) {
    f.skip_records(1);
    int mode = 0, function = 0, count = 0;
    if (!f.next(mode) || !f.next(function) || !f.next(count))
      read_failure(rc, f, "the correction mode, function and number of values");
    f.end_record();
    // The count is tested before the loops below, which use it to index X and Y.
    if (count > model::NPRC) {
      run::Write_Msg(rc, " => More than 150 correction values in file " + f.name() + ", line " +
                             std::to_string(f.line_number()));
      stop(rc, " Too many values in the *.cor file ");
    }
    t.Mark1 = mode;
    t.Mark2 = function;
    // A negative count is stored as 0, so the loops read nothing.
    t.Count = std::max(count, 0);
    // Mode 1 takes one number per coefficient and mode 2 a coefficient followed by its deviation.
    // Another mode reads no coefficients.
    if (mode == 1) {
      for (int k = 0; k < t.Count; ++k)
        if (!f.next(t.Y[static_cast<std::size_t>(k)])) read_failure(rc, f, "a correction value");
    } else if (mode == 2) {
      for (int k = 0; k < t.Count; ++k)
        if (!f.next(t.Y[static_cast<std::size_t>(k)]) || !f.next(t.X[static_cast<std::size_t>(k)]))
          read_failure(rc, f, "a correction value and its deviation");
    }
  }
}

namespace detail {

// Reports the conditions of the patterns and, on the way, prepares state for later steps: it reads
// the profile and correction files and sets Bac_Background and Xray_Pattern.
// Background_Points_And_Regions and Cycles_And_Scattering read these flags, so this function has
// to run before them.
void Pattern_Conditions(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  // A. Data files.
  for (int i = 1; i <= m.NPATT; ++i) {
    std::string name = Data_Name(rc, i);
    if (name.empty()) name = " ";
    const std::string line = Write_Formatted(
        "(A,A,T40,A,F7.4)",
        {" => DAT file code: ", name, " -> Relative contribution:", m.pattern(i).W_PAT});
    both(rc, line);
  }
  // B. Title.
  const std::string title = Title_Text(m);
  put(rc, summary, " => Title:" + title);
  // C. Conditions of each pattern.
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    Pattern_Setup& ps = st.pattern(i);
    // The pattern's code or a phase's own code in it may ask for the shape.
    bool numerical = p.Npr == model::npr::Numerical;
    // A phase counts here if it contributes to the pattern. The shape code of a phase with
    // Contribution 0 does not by itself make the run need a profile file.
    for (int k = 1; k <= m.Nph; ++k)
      numerical = numerical || (m.phase_pattern(k, i).Contribution != 0 && m.phase_pattern(k, i).Npr == model::npr::Numerical);
    if (numerical) Read_Numerical_Profile(rc, i);
    if (p.Cor != model::cor::None) Read_Correction_File(rc, i);
    // Three settings mark a .bac background: the positive background-file code, and the negative
    // codes for Fourier filtering and for the 12-term polynomial. The flag serves the test just
    // below and later suppresses the list of background points.
    ps.Bac_Background =
        (p.Nba == model::nba::Background_File && p.Nba_Sign == 1) ||
        (p.Nba_Sign == -1 && (-p.Nba == model::nba::Fourier_Filter || -p.Nba == model::nba::Polynomial_12));
    // The end of run would write the background, difference or XYDATA file
    // over the .bac file this run reads its background from.
    if (ps.Bac_Background && p.Ppl >= 2 && p.Ppl <= 4) {
      run::Write_Msg(rc, " => Pattern " + std::to_string(i) + ": Ppl = " + std::to_string(p.Ppl) +
                             " writes the pattern's .bac file, which is its input background here");
      stop(rc, " Ppl 2, 3 or 4 with a background read from a .bac file ");
    }
    bothf(rc, "(/,A,I3,/)", {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", i});
    if (p.Job == model::job::X_Ray) {
      ps.Xray_Pattern = 1;
      both(rc, m.Cry != model::cry::Refinement || p.Int
                   ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or "
                     "Monochromatic)"
                   : " => Global Refinement of X-ray powder diffraction data");
      if (p.Uni == model::uni::Energy) both(rc, " => Energy Dispersive X-ray data");
    } else {
      radiation_banner(rc, p);
    }
    if (p.Cor != model::cor::None) both(rc, " => Intensities corrections in file *.cor");
    // The rest describes a powder pattern. Runs in another mode have their radiation and
    // correction lines by now and leave the loop here.
    if (m.Cry != model::cry::Refinement) continue;
    if (p.Job == model::job::X_Ray_Calculation) {
      // The flag must be set before geometry_and_abscissa_lines, or a calculated X-ray pattern
      // would lose its geometry line. It also decides on the low-angle scale factor line in
      // Cycles_And_Scattering.
      ps.Xray_Pattern = 1;
      put(rc, listing, " => Pattern calculation, X-ray");
    }
    geometry_and_abscissa_lines(rc, i);
    if (std::abs(p.Job) == model::job::Neutron_Calculation) put(rc, listing, " => Pattern calculation, Neutrons");
    if (std::abs(p.Job) > model::job::Electron) stop(rc, " Invalid JOBTYP ");
    putf(rc, listing, "(A,A,/)", {" => Title:", title});
    putf(rc, listing, "(A,I4,/,A,I4,/,A,I4)",
         {" => Number of phases: ", m.Nph, " => Number of excluded regions: ", p.Nex,
          " => Number of scattering factors supplied: ", std::abs(p.Nsc)});
    switch (p.Nor) {
      case model::nor::Modified_March:
        put(rc, listing, " => March-Dollase model for preferred orientation");
        break;
      case model::nor::March_Dollase_Multiaxial:
        put(rc, listing, " => Multi-axial March-Dollase model for preferred orientation");
        break;
      case model::nor::March_Dollase_Numeric:
        put(rc, listing, " => Multi-axial March-Dollase-Wright model for preferred orientation");
        break;
      default:
        break;
    }
    // Cry is known to be Refinement at this point, so the argument comes down to whether the
    // pattern holds a profile or integrated intensities.
    weighting_lines(rc, i, m.Cry == model::cry::Refinement && !p.Int);
    // Integrated intensities have neither a background nor a peak profile, so the remaining lines
    // do not apply to them.
    if (p.Int) continue;
    put(rc, listing,
        " => Asymmetry correction as in J.-F. Berar & G. Baldinozzi, J. Appl. Cryst. 26, "
        "128-129 (1993)");
    put(rc, listing, background_line(p));
    bothf(rc, "(A,I4,A)", {" => The ", p.Npr, "th default profile function was selected"});
    if (p.Npr >= model::npr::Tripled_Pseudo_Voigt && p.Npr <= model::npr::TOF_Moderator) Profile_Description(rc, i);
  }
}

// Writes the formula of the selected profile function to the listing. For the shapes that involve
// axial divergence it also prepares the quadrature tables, so the call is more than a report and
// cannot be dropped with the text.
void Profile_Description(Run_Context& rc, int n) {
  const Pattern_Record& p = rc.Model.pattern(n);
  auto lines = [&](std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) put(rc, listing, t);
  };
  auto axial = [&] {
    lines({"    This function is convoluted with asymmetry due to axial ",
           "    divergence as formulated by: ",
           "    L.W. Finger, D.E. Cox & A.P. Jephcoat, J. Appl. Cryst. 27, 892-900 (1994)",
           "    and using the method of:",
           "    Gauss-Legendre quadrature of the axial-divergence convolution integral",
           "    The computation was adapted from the published routine of the same authors",
           "    (J. Appl. Cryst. 27, 892-900, 1994)"});
  };
  // The tables are global to the math library. The flag avoids filling them again when a second
  // pattern uses one of these shapes.
  auto tables = [] {
    if (!orbelin::math::Gauss_Legendre_Set) orbelin::math::Set_Gauss_Legendre_Tables();
  };
  switch (p.Npr) {
    case model::npr::Tripled_Pseudo_Voigt:
      lines({" => Tripled pseudo-Voigt function (ETA unique)",
             "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ",
             "          D = Shp1*tan(theta)      ", "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case model::npr::Pseudo_Voigt:
      lines({" => Pseudo-Voigt function (ETA variable)",
             "                 X-parameter correspond to: ETA=ETA0+X*2theta",
             "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case model::npr::Pearson_VII:
      lines({" => Normalized Pearson VII (m exponent variable)",
             "                 X and Y parameters correspond to:",
             "                m=m0+100*X/2theta+10000*Y/2theta**2 "});
      break;
    case model::npr::TCH_Pseudo_Voigt:
      if (p.Uni == model::uni::Time_Of_Flight) {
        lines({" => T-C-H Pseudo-Voigt function for Time-of-flight",
               "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      } else {
        lines({" => T-C-H Pseudo-Voigt function "});
        axial();
      }
      put(rc, listing, "");
      // This stands outside the branch on Uni, so the tables are also prepared for the
      // time-of-flight variant, although that one does not list the axial-divergence text.
      tables();
      break;
    case model::npr::Numerical:
      lines({" => Numerical profile provided by user in file GLOBAL.SHP"});
      break;
    case model::npr::TOF_Back_To_Back:
    case model::npr::TOF_Epithermal_Thermal:
      lines({" => T.O.F Profile Function #1 ",
             "    Decay double Exponential convoluted with pseudo-Voigt:",
             "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
             "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "});
      break;
    case model::npr::Split_Pseudo_Voigt:
      lines({" => Split pseudo-Voigt function ",
             "    For x<=0 eta and FWHM (H) are different than for x>0",
             "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
             "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
             "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
             "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"});
      break;
    case model::npr::Axial_Pseudo_Voigt:
      lines({" => Pseudo-Voigt function (ETA variable)",
             "                 X-parameter correspond to: ETA=ETA0+X*2theta",
             "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"});
      axial();
      put(rc, listing, "");
      tables();
      break;
    case model::npr::TOF_Moderator:
      lines({" => T.O.F Profile Function #3 ",
             "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
             "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    default:
      break;
  }
}

// Serves two places of the report: the call with after_restraints false announces a Monte Carlo
// search, the one with true a simulated annealing. In other modes, or with the other value of the
// flag, it does nothing.
void Run_Mode_Counts(Run_Context& rc, bool after_restraints) {
  const model::PCR_Model& m = rc.Model;
  if (!after_restraints && m.Cry == model::cry::Monte_Carlo) {
    bothf(rc, "(A,I3,A)", {" => Montecarlo search for a number of ", m.Nre, " parameters"});
    // A search without free parameters has nothing to vary, so the run ends. The count has been
    // written by then and shows the reason in the report.
    if (m.Nre == 0) stop(rc, "Montecarlo search for 0 parameters???");
  }
  if (after_restraints && m.Cry == model::cry::Annealing) {
    bothf(rc, "(A,I3,A)", {" => Simulated Annealing for a number of ", m.Nre, " parameters"});
    if (m.Nre == 0) stop(rc, "Simulated Annealing for 0 parameters???");
  }
}

// Lists the restraints as sums of coefficient times parameter number, followed by the target value
// and its sigma. It changes nothing in the model, and without restraints not even the heading
// appears.
void Linear_Restraints(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  if (m.NLI <= 0) return;
  putf(rc, listing, "(/,A,/)", {" ==>  GLOBAL LINEAR RESTRAINTS"});
  putf(rc, listing, "(A,I2,A)",
       {" =>  A set of ", m.NLI, " linear restraints have been provided:"});
  // The loop keeps to both the declared number and the stored restraints, so a shorter list is not
  // overrun.
  for (int k = 1; k <= m.NLI && k <= static_cast<int>(m.Restraints.size()); ++k) {
    const model::Linear_Restraint& r = m.Restraints[static_cast<std::size_t>(k - 1)];
    putf(rc, listing, "(A,A,A,I3,A)",
         {"    Restraint named: ", r.Id, " with ", r.N, " coefficients"});
    std::string line = " ";
    // At most ten terms are written, however large N is, and a negative N counts as none.
    for (int j = 0; j < std::clamp(r.N, 0, 10); ++j)
      line += Write_Formatted("(F8.4,A,I3,A)", {r.Coeff[static_cast<std::size_t>(j)], " * Par(",
                                                r.Param[static_cast<std::size_t>(j)], ") +"});
    std::string t(Trim_Right(line));
    // Each term ends in a plus sign, and the last one is turned into an arrow: "1.0000 * Par( 12)
    // + -1.0000 * Par( 13) +" becomes "1.0000 * Par( 12) + -1.0000 * Par( 13) ->", with the value
    // after it. Without terms the trimmed text is empty, and back() must not be called on it.
    if (!t.empty() && t.back() == '+') {
      t.back() = '-';
      t += '>';
    }
    putf(rc, listing, "(A,F10.5,A,F10.5)", {t, r.Value, "+/-", r.Sigma});
  }
}

// Opens the optional symmetry and .rpa files, writes the .rpa record of the options, and lists the
// output choices and data formats. Apart from setting Ls3 to zero for one-phase runs it leaves the
// model as it is.
void Input_Output_Options(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  // Any positive Sym opens the file, but the title is written to it further down only for Sym 1.
  if (m.Sym > 0) {
    run::Open_Run_File(rc, 3, 0, 0);
    stop_on_open_failure(rc);
  }
  if (m.Rpa > 0) {
    run::Open_Run_File(rc, 4, 0, 0);
    stop_on_open_failure(rc);
  }
  putf(rc, listing, "(/,A,/)", {" ==> INPUT/OUTPUT OPTIONS:"});
  const std::string title = Title_Text(m);
  if (m.Sym == 1) put(rc, sym_file, " " + title);
  if (m.Rpa > 0) {
    const int np = m.NPATT;
    auto rp = [&](std::string_view t) { put(rc, rpa_file, t); };
    auto rpf = [&](std::string_view f, std::initializer_list<Edit_Value> v) {
      putf(rc, rpa_file, f, v);
    };
    rp("TITL " + title);
    rp("FILES => PCR-file : " + std::string(Trim_Right(rc.Code)));
    std::string files = "FILES => DAT-files: ";
    for (int i = 1; i <= np; ++i) {
      // A new record starts before names 21, 42, 63 and so on. The first record thus holds 20
      // names after its label, and the following full ones 21 names without a label.
      if (i > 20 && (i - 21) % 21 == 0) {
        rp(files);
        files.clear();
      }
      std::string name = rc.Data_File[static_cast<std::size_t>(i - 1)];
      // Each name takes exactly 512 characters, padded with blanks or cut, so the names in a
      // record stand at fixed columns and blanks inside a name do no harm.
      name.resize(512, ' ');
      files += name;
    }
    rp(files);
    rp("DATE & TIME " + rc.Stamp_Line);
    rp("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
    rpf("(A,5(I5,3X))", {"GLB1 ", m.Nph, m.Dum, m.Ias, m.Nre, m.Cry});
    rp("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      rpf("(A,6(I5,3X))", {"GLB1 ", p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor});
    }
    rp("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      rpf("(A,6(I5,3X))", {"GLB2 ", p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor});
    }
    rp("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      // Mat, Pcr and NLI belong to the whole run and are repeated on the line of each pattern.
      rpf("(A,10(I4,2X))",
          {"OUT1 ", p.Ipr, p.Ppl, p.Ioc, m.Mat, m.Pcr, p.Ls1, p.Ls2, p.Ls3, m.NLI, p.Prf});
    }
    rp("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      rpf("(A,7(I4,2X))", {"OUT2 ", p.Ins, m.Rpa, m.Sym, p.Hkl, p.Fou, m.Sho, p.Ana});
    }
    // From here the options of the two blocks above are written again in a second layout: the
    // run-wide ones once, then those of each pattern split over two lines. The labels OUT1 and
    // OUT2 therefore occur with two sets of columns, and the REM line before them tells which set
    // applies.
    rp("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
    rpf("(A,6(I4,2X))", {"OUT1 ", m.Mat, m.Pcr, m.NLI, m.Rpa, m.Sym, m.Sho});
    rp("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      // The format allows for ten numbers and six are given; the output ends with the last value.
      rpf("(A,10(I4,2X))", {"OUT2 ", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3});
    }
    rp("REM  PL_PRF INSTR  JLKH JFOU  IANALY");
    for (int i = 1; i <= np; ++i) {
      const Pattern_Record& p = m.pattern(i);
      rpf("(A,10(I4,2X))", {"OUT3 ", p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana});
    }
  }
  // F. Output files of each pattern.
  if (m.Cry == model::cry::Refinement)
    for (int i = 1; i <= m.NPATT; ++i) {
      const Pattern_Record& p = m.pattern(i);
      if (p.Int) continue;
      if (p.Ipr != 0) put(rc, listing, " => Output Obs and Calc intensities on last cycle");
      if (p.Ppl == 1) put(rc, listing, " => Generate line printer plot");
      if (p.Ppl == 2) put(rc, listing, " => Generate bacground file *.bac");
      if (p.Ppl == 3) put(rc, listing, " => Difference curve in file *.bac ");
      if (p.Prf != 0) put(rc, listing, " => Generate file *.PRF for plot");
      if (p.Ioc != 0) put(rc, listing, " => Output Integrated Intensities");
      if (p.Ls1 != 0) put(rc, listing, " => Print reflection list");
    }
  // G. Global output options.
  if (m.Mat != 0 && m.NPARAM > 1) put(rc, listing, " => Output Correlation Matrix");
  if (m.Pcr != 0) put(rc, listing, " => Generate new input file *.PCR");
  // H. Data format and listings of each pattern.
  if (m.Cry != model::cry::Refinement) return;
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    if (p.Int) continue;
    if (p.Ins == 0) {
      bothf(rc, "(/,A,I3)", {" => Data supplied in free format for pattern:", i});
    } else if (const std::string text = data_format_text(p.Ins); !text.empty()) {
      bothf(rc, "(/,A,I3)", {text, i});
    } else {
      // An unknown format is noted in the summary alone and does not stop the run here.
      putf(rc, summary, "(A,I3)", {" => Invalid instr parameter for pattern:", i});
    }
    // With one phase there are no lists to merge, so the option is switched off in the model
    // itself and stays off for later steps. The .rpa record above was written before this and
    // still shows the value from the input.
    if (m.Nph == 1) p.Ls3 = 0;
    if (p.Ls3 != 0) put(rc, listing, " => Print merged reflection list");
    if (p.Ls2 == 1) put(rc, listing, " => Print corrected data");
    if (p.Ls2 == 4) put(rc, listing, " => Plot pattern at each cycle");
    if (p.Ana == 1) put(rc, summary, " => Analysis of refinement at the end");
    // A positive Uni means the abscissa is not a scattering angle at fixed wavelength, so
    // wavelengths, monochromator and asymmetry limit would say nothing about the pattern.
    if (p.Uni > 0)
      bothf(rc, "(A,I2)", {" => Absorption correction type:", p.Iabscor});
    else
      instrument_lines(rc, p);
    bothf(rc, "(A,F8.2)", {" => Base of peaks: 2.0*HW*", p.Wdt});
  }
}

// Gives the phrase for a background point that an excluded region holds fixed, or an empty string
// if the point lies in no region. Points count from 1, and k must not exceed the number of stored
// positions.
std::string Fixed_Background_Point(const model::PCR_Model& m, int n, int k) {
  const Pattern_Record& p = m.pattern(n);
  const float x = p.Bkg_Positions[static_cast<std::size_t>(k - 1)];
  const int r = p.Excluded_Region_Of(x);
  if (r < 0) return {};
  const auto& e = p.Excluded[static_cast<std::size_t>(r)];
  const std::string pattern = m.NPATT > 1 ? " of pattern " + std::to_string(n) : "";
  char text[200];
  // The position is compared exactly with the stored limits to tell a point on the edge from one
  // within. The result reads, for example, "background point 3 of pattern 2 at 25.00, on the limit
  // of excluded region 1 (20.00 to 25.00)"; the pattern is named when the run has more than one.
  std::snprintf(text, sizeof text, "background point %d%s at %.2f, %s excluded region %d (%.2f to %.2f)", k,
                pattern.c_str(), static_cast<double>(x), x == e[0] || x == e[1] ? "on the limit of" : "inside",
                r + 1, static_cast<double>(e[0]), static_cast<double>(e[1]));
  return text;
}

namespace {

// E. The background points of each pattern and its excluded regions: a
// point in a region (its limits included) is fixed.  A point the control
// file refines is said on the screen too, naming the region, and its
// codeword is kept for the control file written.
void Background_Points_And_Regions(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    if (p.Int) continue;
    // Nba may be larger than the number of stored positions, so the smaller number bounds the
    // loops over the points.
    const int npoints = std::min(p.Nba, static_cast<int>(p.Bkg_Positions.size()));
    // This list is written before the regions are applied, so it shows the codewords as they were
    // given, including those set to zero further down.
    if (p.Nba >= 6 && !st.pattern(i).Bac_Background) {
      std::vector<Edit_Value> v{" => Background ==> ", "    Position   Intensity"};
      for (int k = 1; k <= npoints; ++k) {
        v.emplace_back(p.Bkg_Positions[static_cast<std::size_t>(k - 1)]);
        v.emplace_back(p.background(k).value);
        v.emplace_back(p.background(k).code);
      }
      put(rc, listing, Write_Formatted("(A,/,A,/,20(3F12.2,/))", v));
      put(rc, listing, " ");
    }
    if (p.Nex <= 0) continue;
    if (p.Bkg_Refined && p.Nba > 0) {
      // The array runs parallel to the background points. Zero means that there is no codeword to
      // restore for the point; the array is made anew here, so nothing from before remains in it.
      p.Bkg_Fixed_Codes.assign(static_cast<std::size_t>(npoints), 0.0f);
      for (const auto& r : p.Excluded)
        for (int k = 1; k <= npoints; ++k) {
          const float pos = p.Bkg_Positions[static_cast<std::size_t>(k - 1)];
          if (!(r[0] <= pos && pos <= r[1])) continue;
          // The codeword is saved before it is cleared. Clearing it in the model is what keeps the
          // point out of the refinement.
          const float given = p.background(k).code;
          p.background(k).code = 0.0f;
          putf(rc, listing, "(2(A,F12.2))",
               {" => Background height fixed to", p.background(k).value, " at point (in excluded region): ", pos});
          // A point that was not refined needs no further note. The test also covers a point
          // shared by two regions: with 20 to 25 and 25 to 30, the point at 25 has its codeword
          // stored for the first region, and for the second it reads 0 and leaves the stored one
          // untouched.
          if (given == 0.0f) continue;
          p.Bkg_Fixed_Codes[static_cast<std::size_t>(k - 1)] = given;
          // A codeword of multiplier 0 (30.00) fixes the point wherever it
          // lies: kept for the control file written, but the region is no
          // cause to name.
          if (refine::Split_Codeword(given).multiplier == 0.0f) continue;
          char fixed[120], kept[200];
          std::snprintf(fixed, sizeof fixed, ", is fixed at %.2f in this run%s",
                        static_cast<double>(p.background(k).value),
                        pos == r[0] || pos == r[1] ? ": a point on a region's limit counts as inside it" : "");
          std::snprintf(kept, sizeof kept,
                        " => Its codeword %s is kept in the control file written%s: move the point into the fitted "
                        "range to refine it",
                        refine::Codeword_Text(given).c_str(), m.Aut ? " (numbered after the refined parameters)" : "");
          // The first sentence is joined from the phrase that names the region and the part built
          // above; the second tells the user how to get the point refined. Both go to the screen
          // and the listing.
          for (const std::string& line : {" => The " + Fixed_Background_Point(m, i, k) + fixed, std::string(kept)}) {
            run::Write_Msg(rc, line);
            put(rc, listing, line);
          }
        }
    }
    std::vector<Edit_Value> v{" => Excluded regions for Pattern#", i, "    From     to"};
    for (const auto& r : p.Excluded) {
      v.emplace_back(r[0]);
      v.emplace_back(r[1]);
    }
    put(rc, listing, Write_Formatted("(/,A,I3,/,A,/,20(2F12.4,/))", v));
  }
}

}  // namespace

// Settles the number of cycles and lists the relaxation factors, the background points and the
// scattering data. It also completes the species: names are put in lower case, table coefficients
// are copied into the entries, and dispersion is cleared for electrons.
void Cycles_And_Scattering(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  // A. Number of cycles: one for calculated patterns and global optimisation.
  for (int i = 1; i <= m.NPATT; ++i) {
    const int job = std::abs(m.pattern(i).Job);
    const bool measured = job <= model::job::Neutron || job == model::job::Electron;
    // NCY belongs to the whole run, so a single calculated pattern among measured ones is enough
    // to bring all of them down to one cycle.
    if (!measured || m.Cry >= model::cry::Monte_Carlo) m.NCY = 1;
  }
  putf(rc, listing, "(/,A,I4)", {" => Number of cycles: ", m.NCY});
  // B. Relaxation factors; C. convergence factor.
  if (m.Cry == model::cry::Refinement)
    putf(rc, listing, "(A,A,F5.2,/,A,F5.2,/,A,F5.2,/,A,F5.2)",
         {" => Relaxation factors ==>", "    for coordinates: ", m.R_at,
          " => for anisotropic temperature factors: ", m.R_an,
          " => for halfwidth/strain/size parameters: ", m.R_pr,
          " => for lattice constants and propagation vectors: ", m.R_gl});
  else
    putf(rc, listing, "(A,A,F5.2,/,A,F5.2)",
         {" => Relaxation factors ==>", "    for coordinates: ", m.R_at,
          " => for anisotropic temperature factors: ", m.R_an});
  if (m.Cry < model::cry::Monte_Carlo) putf(rc, listing, "(A,F6.1)", {" => EPS-value for convergence: ", m.Eps});
  // D. The low-angle scale factor of X-ray patterns.
  for (int i = 1; i <= m.NPATT; ++i) {
    const Pattern_Record& p = m.pattern(i);
    // The factor is reported for three geometries of X-ray patterns with a positive Sent0.
    // Xray_Pattern comes from Pattern_Conditions, which has to have run by now.
    if (!p.Int && p.Sent0 > 0.0f && (p.Ilo == model::ilo::Bragg_Brentano || p.Ilo == model::ilo::Synchrotron || p.Ilo == model::ilo::No_Lorentz_Polarisation) && st.pattern(i).Xray_Pattern == 1)
      putf(rc, listing, "(A,F8.2)",
           {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", p.Sent0});
  }
  // E. Background points and excluded regions.
  if (m.Cry == model::cry::Refinement) Background_Points_And_Regions(rc);
  // F. Scattering data.
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    if (p.Nsc == 0) continue;
    const int ns = std::min(std::abs(p.Nsc), static_cast<int>(p.Scatt.size()));
    const int job = std::abs(p.Job);
    const bool neutron = job == model::job::Neutron || job == model::job::Neutron_Calculation;
    // Sums the kinds of the listed species. For a neutron pattern a sum other than zero means that
    // at least one species brings form-factor coefficients, and the list of factors is then
    // written in place of the scattering lengths.
    int type_sum = 0;
    // The listed species as the control file gives them, before the atoms
    // are matched to them and before flag 2 completes them from the table.
    structure_factors::Load_Listed_Species(rc, i);
    for (int k = 1; k <= ns; ++k) {
      model::Scattering_Factor_Entry& e = p.Scatt[static_cast<std::size_t>(k - 1)];
      // The entry and its species record must keep the same name, so both get the lower-case form.
      // Species is indexed like Scatt here, which is why Load_Listed_Species has to come before
      // the loop.
      if (!neutron && e.Kind == 0) {
        orbelin::text::Lower_Case_InPlace(e.Name);
        p.Species[static_cast<std::size_t>(k - 1)].Name = e.Name;
      }
      if (e.Kind == 2) {
        // The table's coefficients are the entry's, as listed below.
        structure_factors::Check_Scattering_Coefficients(rc, k, i);
        const model::Species_Record& sp = p.Species[static_cast<std::size_t>(k - 1)];
        // Copying the nine coefficients back makes the listing below show the values found in the
        // table instead of what the entry held before.
        for (int c = 0; c < 9; ++c) e.Coeff[static_cast<std::size_t>(c)] = sp.Coef[static_cast<std::size_t>(c)];
      }
      type_sum += e.Kind;
    }
    if (p.Job == model::job::X_Ray || p.Job == model::job::X_Ray_Calculation || type_sum != 0 || job == model::job::Electron) {
      put(rc, listing, " => Scattering factors ==>");
      // A negative Nsc marks tabulated factors. Their tables replace the coefficient list, and the
      // pattern is finished with them.
      if (p.Nsc < 0) {
        Write_Tabulated_Scattering_Factors(rc, i);
        continue;
      }
      // This comes before the loop that lists the species, so Dfp and Dfpp appear there as zero
      // for electrons.
      if (job == model::job::Electron) Clear_Electron_Dispersion(rc, i);
      for (int k = 1; k <= ns; ++k) {
        const model::Scattering_Factor_Entry& e = p.Scatt[static_cast<std::size_t>(k - 1)];
        const auto& c = e.Coeff;
        putf(rc, listing,
             "(' -> For ',A,' Dfp=',F10.6,' Dfpp=',F10.6,/,'    Coefficients: ',9F10.6)",
             {e.Name, e.Value1, e.Value2, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
      }
    } else {
      put(rc, listing, " => Scattering lengths (real & imaginary parts) ==>");
      for (int k = 1; k <= ns; ++k) {
        model::Scattering_Factor_Entry& e = p.Scatt[static_cast<std::size_t>(k - 1)];
        putf(rc, listing, "(A,A,1X,2F10.6)", {"    For ", e.Name, e.Value1, e.Value2});
        // A scattering length does not change with angle, so the entry keeps its two parts and its
        // form-factor coefficients are set to zero.
        e.Coeff.fill(0.0f);
      }
    }
  }
  // G. Resolution reports; H. refined parameters.
  for (int i = 1; i <= m.NPATT; ++i)
    if (m.pattern(i).Res != model::res::None) data::Write_Resolution_Report(rc, i);
  putf(rc, listing, "(A,I5)", {" => Number of Least-Squares parameters varied: ", m.NPARAM});
}

}  // namespace detail
}  // namespace engine::setup
