// The pattern passes of the set-up: the global parameters of every pattern,
// its measured points read and corrected or the abscissae of a calculated
// pattern built, the point limits, the additional background profiles, the
// background of every point and the anode index.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/data/pattern_data.h"
#include "engine/refine/background.h"
#include "engine/run/dimension_file.h"
#include "engine/model/flag_codes.h"
#include "engine/run/index.h"
#include "engine/run/point_index.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/math/splines.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::setup {

using detail::List_File;
using detail::listing;
using detail::put;
using detail::putf;
using detail::stop;
using orbelin::text::Trim_Right;
using orbelin::text::Write_Formatted;
using model::Pattern_Record;
using run::Run_Context;

namespace {

using run::U;

float B(const Pattern_Record& p, int k) { return p.background(k).value; }

// Index of the point at abscissa v (run::Point_Index) within 1..NPTS.
int point_at(const Run_Context& rc, int n, float v) {
  // The upper bound is at least 1, because std::clamp needs its bounds in order and an empty
  // pattern would otherwise give 1 and 0.
  return std::clamp(run::Point_Index(rc, n, v), 1, std::max(rc.Model.pattern(n).NPTS, 1));
}

// The .bac file of the pattern as the point background.
void background_from_file(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  auto& bk = rc.Arrays.BK;
  run::Open_Run_File(rc, 12, n, 1);
  // Must come before the stream is dereferenced below: a failed open ends the set-up here.
  detail::stop_on_open_failure(rc);
  const std::string name = rc.Run_File_Name;
  List_File f(*run::Channel_Stream(rc, run::Background_Channel), name);
  run::Close_Channel(rc, run::Background_Channel);
  std::string line;
  // The first line is a heading in both layouts and is passed over.
  if (!f.next_line(line)) stop(rc, " End of file *.BAC ");
  // With a constant step the file is a plain run of values, one for each point in order, however
  // they are spread over the lines. A file with too few values stops the set-up.
  if (p.Const_Step == 1) {
    for (int i = 1; i <= p.NPTS; ++i) {
      float v = 0.0f;
      if (!f.next(v)) {
        // A failed read has two causes: bad() marks an item that is not a number, otherwise the
        // file has ended.
        if (!f.bad()) stop(rc, " End of file *.BAC ");
        run::Write_Msg(rc, " => Error reading the background of point " + std::to_string(i) +
                               " in file " + name + ", line " + std::to_string(f.line_number()) +
                               ": \"" + f.last_item() + "\"");
        stop(rc, " Error reading file *.BAC ");
      }
      bk(U(i), U(n)) = v;
    }
    return;
  }
  // Without a constant step each line gives an abscissa and a background. The lines are matched to
  // the points by their order alone; the abscissa read is not compared with that of the point. i
  // counts accepted lines, so comments and blank lines do not shift the match.
  int i = 0;
  while (i < p.NPTS && f.next_line(line)) {
    const std::string t = orbelin::text::Adjust_Left(line);
    if (t.empty() || t.front() == '!') continue;
    float v[2] = {0.0f, 0.0f};
    int count = 0;
    if (!orbelin::text::Read_List(t, v, count)) {
      run::Write_Msg(rc, " => Background reading ended at line " + std::to_string(f.line_number()) +
                             " of file " + name + " after " + std::to_string(i) + " points");
      // Unlike the constant-step branch, an unreadable line or an early end is no stop here: the
      // points not reached keep what BK already held.
      break;
    }
    bk(U(++i), U(n)) = v[1];
  }
}

}  // namespace

// Loads the extra profiles of pattern n into the shared Background_Profiles state, from which
// Pattern_Background later adds them, weighted by their coefficients. NPTS must be final before
// the call, since it sizes the profiles and sets how many values are read.
void Read_Background_Profiles(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  auto& all = rc.State<refine::Background_Profiles>().Profiles;
  // Grows the list without shrinking it, so profiles already read for other patterns stay in
  // place.
  if (all.size() < U(n)) all.resize(U(n));
  const int count = std::clamp(p.Add_Bkg_Count, 0, 10);
  auto& profiles = all[U(n - 1)];
  // Replaces whatever an earlier call left for this pattern. The zeros matter: a point whose line
  // cannot be read in the Ins = 10 layout keeps this value.
  profiles.assign(U(count), std::vector<float>(U(std::max(p.NPTS, 0)), 0.0f));
  // Counts the storage in bytes: 2 profiles of 3000 points at 4 bytes each add 24000.
  rc.Memory_Total +=
      static_cast<long long>(count) * std::max(p.NPTS, 0) * static_cast<long long>(sizeof(float));
  std::vector<std::string> names;
  for (int j = 1; j <= count; ++j) {
    const std::string code(Trim_Right(p.Add_Bkg_Names[U(j - 1)]));
    // A given name gets the ending .bac; a blank one falls back on the data file's name and the
    // profile number, so data file "abc" and j = 2 give abc_2.bac.
    std::string name = !code.empty() ? code + ".bac"
                                     : std::string(Trim_Right(rc.Data_File[U(n - 1)])) + "_" +
                                           std::to_string(j) + ".bac";
    names.push_back(name);
    orbelin::text::Text_Input in(run::Run_Path(rc, name));
    if (!in) {
      run::Write_Msg(rc, " Error opening the file: " + name);
      stop(rc, " Error opening additional background file: " + name);
    }
    List_File f(in, name);
    std::vector<float>& prof = profiles[U(j - 1)];
    // This layout has six heading records and then one line for each point, of which the second
    // number is the background.
    if (p.Ins == 10) {
      f.skip_records(6);
      for (int i = 1; i <= p.NPTS; ++i) {
        std::string line;
        float v[2] = {0.0f, 0.0f};
        int got = 0;
        if (!f.next_line(line) || !orbelin::text::Read_List(line, v, got)) {
          run::Write_Msg(
              rc, Write_Formatted("(A,I6)", {" Read background has been nullified at point: ", i}));
          // The point keeps its zero and reading goes on, so a file that ends early gives one
          // message for each point left.
          continue;
        }
        prof[U(i - 1)] = v[1];
      }
    } else {
      // Other layouts have one heading record and then bare values in point order. Here a bad or
      // absent value stops the set-up instead of giving a zero.
      f.skip_records(1);
      for (int i = 1; i <= p.NPTS; ++i)
        if (!f.next(prof[U(i - 1)])) {
          run::Write_Msg(rc, " Error reading background profile in the file: " + name);
          run::Write_Msg(
              rc, " => Line " + std::to_string(f.line_number()) + ", point " + std::to_string(i) +
                      (f.last_item().empty() ? ": end of file" : ": \"" + f.last_item() + "\""));
          stop(rc, " Error reading background profile in the file: " + name);
        }
    }
  }
  putf(rc, listing, "(/,A,I2)", {" => Additional background profiles read : ", count});
  put(rc, listing, "    Coefficients of the linear combination and codes : ");
  std::vector<orbelin::text::Edit_Value> c, k;
  for (int j = 1; j <= count; ++j) {
    // The coefficient and its refinement code share a slot; profile j uses slot Add_Bkg + (j - 1),
    // as in Pattern_Background.
    c.emplace_back(p.slot(model::Pattern_Slot::Add_Bkg + (j - 1)).value);
    k.emplace_back(p.slot(model::Pattern_Slot::Add_Bkg + (j - 1)).code);
  }
  put(rc, listing, Write_Formatted("(10F12.4)", c));
  put(rc, listing, Write_Formatted("(10F12.4)", k));
  put(rc, listing, "");
  for (int j = 1; j <= count; ++j)
    putf(rc, listing, "(A,I1,A,A)",
         {"    Background profile #", j, " read from file: ", names[U(j - 1)]});
  put(rc, listing, " ");
}

// Fills BK for the points of pattern n from the model that the signed Nba selects: a polynomial, a
// cosine series, Chebyshev polynomials, a file, or interpolation between given points. Additional
// profiles are then added on top. It needs the abscissae in TXV, NPTS and, for the extra profiles,
// an earlier Read_Background_Profiles.
void Pattern_Background(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  auto& bk = rc.Arrays.BK;
  // Points beyond the rows of BK are left out, so the loops below stay within the array.
  const int npts = std::min(p.NPTS, static_cast<int>(bk.rows));
  auto x = [&](int i) { return rc.Arrays.TXV(U(i), U(n)); };
  // Returns a reference, so that b(i) can be assigned and added to.
  auto b = [&](int i) -> float& { return bk(U(i), U(n)); };
  const bool minus = p.Nba_Sign == -1;
  const int nba = p.Nba;
  const int code = minus ? -nba : nba;  // the control file's Nba
  if (nba == model::nba::Polynomial || code == model::nba::Debye_Polynomial || code == model::nba::Polynomial_12) {
    // Bkpos is a divisor in the reduced variable t, so zero is refused before the loop.
    if (p.Bkpos == 0.0f) {
      run::Write_Msg(rc, " => The origin of the background polynomial (Bkpos) of pattern " +
                             std::to_string(n) + " is zero");
      stop(rc, " Bkpos must not be zero for a polynomial background ");
    }
    for (int i = 1; i <= npts; ++i) {
      const float xi = x(i);
      // t is the relative distance from the origin: with Bkpos = 40, x = 60 gives 0.5 and x = 40
      // gives 0, where the power series is reduced to its first coefficient.
      const float t = xi / p.Bkpos - 1.0f;
      // Powers of t built one from the other.
      float s = B(p, 1), tp = 1.0f;
      for (int k = 2; k <= 9; ++k) {
        tp *= t;
        s += B(p, k) * tp;
      }
      // Coefficients 10 to 12 belong to 1/x, 1/x^2 and 1/x^3. They are left out at x = 0, where
      // the division is impossible.
      if (xi != 0.0f) {
        const float r = 1.0f / xi;
        s += B(p, 10) * r + B(p, 11) * r * r + B(p, 12) * r * r * r;
      }
      b(i) = s;
    }
    if (code == model::nba::Debye_Polynomial) {
      for (int i = 1; i <= npts; ++i) {
        // This is q = 4 pi sin(theta) / lambda, with x as 2theta in degrees: half of it is theta,
        // and 0.017453292 turns degrees into radians. For x = 60 and Lambda1 = 1.5, q = 12.566 *
        // 0.5 / 1.5 = 4.189. A zero wavelength gives q = 0 instead of a division by zero.
        const float q = p.Lambda1 != 0.0f
                            ? 12.566370f * std::sin(x(i) * 0.5f * 0.017453292f) / p.Lambda1
                            : 0.0f;
        for (int k = 1; k <= 6; ++k) {
          // Coefficients 13 to 18 are the amplitudes and 19 to 24 the distances that multiply q.
          // Each term is added to the polynomial already in b(i).
          const float a = B(p, 18 + k) * q;
          // sin(a)/a tends to 1 as a goes to 0, so for a tiny argument the amplitude is added
          // whole and 0/0 is avoided.
          b(i) += std::abs(a) < 1.0e-4f ? B(p, 12 + k) : B(p, 12 + k) * std::sin(a) / a;
        }
      }
    }
  } else if (code == model::nba::Fourier_Cosine) {
    // Times of flight are scaled so that Thmax falls on 180 degrees: with Thmax = 20000, x = 5000
    // becomes 45 degrees. Other abscissae are used as degrees directly.
    const float s = p.Uni == model::uni::Time_Of_Flight && p.Thmax != 0.0f ? 180.0f / p.Thmax : 1.0f;
    for (int i = 1; i <= npts; ++i) {
      float v = B(p, 1);
      // A constant and 17 cosines, 18 coefficients in all, the same number that
      // Pattern_Model_Lines lists for this model.
      for (int k = 1; k <= 17; ++k)
        v += B(p, k + 1) * std::cos(static_cast<float>(k) * x(i) * s * 0.017453292f);
      b(i) = v;
    }
  } else if (code == model::nba::Chebyshev) {
    const float span = p.Thmax - p.Thmin, mid = 0.5f * (p.Thmax + p.Thmin);
    for (int i = 1; i <= npts; ++i) {
      // Maps the range onto -1 to 1: with Thmin = 10 and Thmax = 150, x = 115 gives 2 * 35 / 140 =
      // 0.5. The clamp holds std::acos within its domain when rounding or an outlying point passes
      // the limits, and a range of zero width gives 0.
      const float u = span != 0.0f ? std::clamp(2.0f * (x(i) - mid) / span, -1.0f, 1.0f) : 0.0f;
      // The Chebyshev polynomial of order k at u equals cos(k * acos(u)), so a single arc cosine
      // for each point serves all the orders.
      const float theta = std::acos(u);
      float v = B(p, 1);
      for (int k = 1; k <= 23; ++k) v += B(p, k + 1) * std::cos(static_cast<float>(k) * theta);
      b(i) = v;
    }
  } else if (Setup_Data(rc).pattern(n).Bac_Background) {
    // Chosen by the set-up's own flag, after the series models have been ruled out. The values go
    // into BK as read: the coefficients a, b, c, d that Pattern_Model_Lines lists are not applied
    // here.
    background_from_file(rc, n);
  } else if (nba >= 2 && npts >= 1) {
    // Interpolation between the background points.
    int N = std::min(nba, static_cast<int>(p.Bkg_Positions.size()));
    if (N < 1) return;
    // Working copies, because an end point may be appended below and the model must not gain it.
    std::vector<float> P(p.Bkg_Positions.begin(), p.Bkg_Positions.begin() + N), H;
    for (int k = 1; k <= N; ++k) H.push_back(B(p, k));
    // The spline needs the negative sign and at least 6 points; fewer points are joined by
    // straight lines whatever the sign.
    const bool spline = minus && nba >= 6;
    int j0 = 1;
    // When the first background point lies inside the range, the points up to it take its height
    // and the interpolation starts from j0. Otherwise j0 stays 1. The two methods differ only when
    // the positions are equal.
    if (spline ? P.front() > p.Thmin : P.front() >= p.Thmin) {
      j0 = point_at(rc, n, P.front());
      for (int i = 1; i <= j0; ++i) b(i) = H.front();
    }
    // The last height is carried flat to the end of the range by an extra point at Thmax. N has to
    // grow with P and H, since both interpolations use it as their length.
    if (spline ? p.Thmax > P.back() : P.back() <= p.Thmax) {
      P.push_back(p.Thmax);
      H.push_back(H.back());
      ++N;
    }
    if (spline) {
      std::vector<float> d2(U(N), 0.0f);
      orbelin::math::Spline_Setup(P, H, N, 9.9e32f, 9.9e32f, d2);
      for (int i = j0; i <= npts; ++i) b(i) = orbelin::math::Spline_Value(P, H, d2, N, x(i));
    } else {
      int k = 2;  // the segment's right point, kept from point to point
      for (int i = j0; i <= npts; ++i) {
        // Finds the first background point strictly to the right of x. The search resumes near the
        // previous segment, which relies on abscissae that do not decrease from point to point.
        int r = std::max(k, 2);
        while (r <= N && !(P[U(r - 1)] > x(i))) ++r;
        // No background point lies to the right, so nothing is written for this point; the last
        // one is filled after the loop.
        if (r > N) continue;
        const float dx = P[U(r - 1)] - P[U(r - 2)];
        // Two positions closer than 1.0e-4 are treated as level, which avoids dividing by almost
        // nothing.
        const float slope = std::abs(dx) > 1.0e-4f ? (H[U(r - 1)] - H[U(r - 2)]) / dx : 0.0f;
        // A straight line from the left point: with positions 10, 30, 60 and heights 100, 80, 50,
        // x = 35 finds r = 3, the slope is -30 / 30 = -1 and the background 80 - 5 = 75.
        b(i) = H[U(r - 2)] + (x(i) - P[U(r - 2)]) * slope;
        k = r - 1;
      }
      // A last point exactly at Thmax has no background point strictly to its right and was passed
      // over by the loop, so it takes its neighbour's value.
      if (npts >= 2) b(npts) = b(npts - 1);
    }
  }
  // Applies to whichever model filled BK above. The same values of MORE make Pattern_Points read
  // the profiles.
  if (p.MORE == 2 || p.MORE == 3) {
    const auto& all = rc.State<refine::Background_Profiles>().Profiles;
    // The state may hold fewer patterns than n when no profiles were read for this one; there is
    // then nothing to add.
    if (U(n) <= all.size()) {
      const auto& profiles = all[U(n - 1)];
      for (int j = 1; j <= static_cast<int>(profiles.size()); ++j) {
        const float c = p.slot(model::Pattern_Slot::Add_Bkg + (j - 1)).value;
        const auto& prof = profiles[U(j - 1)];
        for (int i = 1; i <= std::min(npts, static_cast<int>(prof.size())); ++i)
          b(i) += c * prof[U(i - 1)];
      }
    }
  }
}

// Divides the intensities of pattern n by an empirical curve C(x) and carries the uncertainty of
// the curve into the variances. It changes Y and VAR in place, so a second call would correct the
// data twice.
void Apply_Intensity_Correction(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  const model::Correction_Curve& t = p.Correction;
  // Works only on a curve given by coefficients, with Mark2 choosing a polynomial (1) or an
  // exponential form (2). Other corrections leave the data untouched.
  if (p.Cor != model::cor::Empirical || t.Mark1 != 2 || (t.Mark2 != 1 && t.Mark2 != 2)) return;
  const int nc = std::clamp(t.Count, 0, model::NPRC);
  // Coefficient k is in Y and its standard deviation in X. Both read as zero beyond the count
  // given, so the fixed formulas below can name coefficients that were not supplied.
  auto a = [&](int k) { return k <= nc ? static_cast<double>(t.Y[U(k - 1)]) : 0.0; };
  auto s = [&](int k) { return k <= nc ? static_cast<double>(t.X[U(k - 1)]) : 0.0; };
  auto& w = rc.Arrays;
  for (int i = 1; i <= p.NPTS; ++i) {
    const double x = w.TXV(U(i), U(n));
    double C = 0.0, S = 0.0;
    if (t.Mark2 == 1) {
      // xp holds x to the power k - 1, so C is a(1) + a(2) x + a(3) x^2 and so on; with a = 1 and
      // 0.01, x = 50 gives 1.5. The coefficients are taken as independent, so their variances add,
      // each times the square of its power.
      double xp = 1.0;
      for (int k = 1; k <= nc; ++k) {
        C += a(k) * xp;
        S += s(k) * s(k) * xp * xp;
        xp *= x;
      }
    } else {
      // Only the exponential form divides by powers of x; the polynomial accepts an abscissa of 0.
      if (x == 0.0) {
        run::Write_Msg(rc,
                       " => The exponential intensity correction is undefined at abscissa 0"
                       " (point " +
                           std::to_string(i) + " of pattern " + std::to_string(n) + ")");
        stop(rc, " Intensity correction undefined at a point ");
      }
      // Common factor exp(-a3 / x^2) / x^5 of the main term, computed once because C and S both
      // use it.
      const double e0 = std::exp(-a(3) / (x * x)) / std::pow(x, 5);
      C = a(1) + a(2) * e0;
      S = s(1) * s(1) + e0 * e0 * (s(2) * s(2) - s(3) * s(3) * a(2) * a(2) / (x * x));
      // Further Gaussian terms: only pairs whose both coefficients were given.
      for (int j = 1; 2 * j + 3 <= nc; ++j) {
        const double e = std::exp(-a(2 * j + 3) * x * x);
        C += a(2 * j + 2) * e;
        S += e * e * (s(2 * j + 2) * s(2 * j + 2) - (a(2 * j + 2) * x) * (a(2 * j + 2) * x));
      }
    }
    // C is a divisor below, so an exact zero stops the set-up, naming the point.
    if (C == 0.0) {
      run::Write_Msg(rc, " => The intensity correction is zero at point " + std::to_string(i) +
                             " of pattern " + std::to_string(n));
      stop(rc, " Intensity correction zero at a point ");
    }
    // y' = y / C: var(y') = var(y) / C^2 + y^2 var(C) / C^4.
    const double y = w.Y(U(i), U(n));
    w.VAR(U(i), U(n)) =
        static_cast<float>(w.VAR(U(i), U(n)) / (C * C) + y * y * S / (C * C * C * C));
    w.Y(U(i), U(n)) = static_cast<float>(y / C);
  }
}

// Collects the lines for Find_Temperature_Line, whose line numbers are positions in this list;
// blank lines are therefore kept as well.
std::vector<std::string> Read_Temperature_Lines(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; orbelin::text::Read_Text_Line(in, line);) {
    // Text after column 132 is dropped, so a name or a TSAMP beyond it is not found.
    if (line.size() > 132) line.resize(132);
    lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// The characters that may bound a file name: blanks, tabs and either kind of quote.
bool name_edge(char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; }

// Whether the line names the file `key` whole: not inside a longer name
// (xyy1.dat holds yy1.dat), a folder before it allowed.
bool names_whole(std::string_view line, std::string_view key) {
  // Later occurrences are tried as well, because the first may sit inside a longer name: in
  // "xyy1.dat yy1.dat" the key yy1.dat fails at position 1 and is accepted at position 9.
  for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    // A slash of either kind is accepted in front of the name but not behind it, so a folder of
    // the same name does not count.
    const bool starts = at == 0 || name_edge(line[at - 1]) || line[at - 1] == '/' || line[at - 1] == '\\';
    const std::size_t end = at + key.size();
    if (starts && (end == line.size() || name_edge(line[end]))) return true;
  }
  return false;
}

// The temperature after TSAMP: one number (a word of its own: a unit may
// follow after a blank), at least 0 K.  Empty when it is one, else why not.
std::string read_temperature(std::string_view text, float& value) {
  // Isolates the first word after any blanks: " 300 K" yields "300", whereas "300K" is judged as a
  // whole.
  std::size_t from = 0;
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  std::size_t to = from;
  while (to < text.size() && text[to] != ' ' && text[to] != '\t') ++to;
  const std::string_view word = text.substr(from, to - from);
  if (word.empty()) return "no number follows TSAMP";
  double v = 0.0;
  // The bound of 3.0e38 lies just under the largest float, so the narrowing below cannot overflow.
  // Infinities and not-a-number are refused too.
  if (!orbelin::text::Parse_Real(word, v) || !std::isfinite(v) || std::fabs(v) > 3.0e38) {
    // A comma with something before it and a digit after it gets its own explanation: "12,5" is
    // answered with the advice to write 12.5, while "12," gets the general message.
    const std::size_t comma = word.find(',');
    if (comma != std::string_view::npos && comma > 0 && comma + 1 < word.size() &&
        std::isdigit(static_cast<unsigned char>(word[comma + 1])) != 0) {
      std::string point(word);
      point[comma] = '.';
      return "\"" + std::string(word) + "\" has a decimal comma: write " + point;
    }
    return "\"" + std::string(word) + "\" is not one number";
  }
  // Zero itself is accepted. value is written only after all the tests, so a refused text leaves
  // the caller's number unchanged.
  if (v < 0.0) return "\"" + std::string(word) + "\" is below 0 K";
  value = static_cast<float>(v);
  return "";
}

}  // namespace

// Looks for the single line that gives the temperature of the data file key. A Line of 0 means
// that none was found; with a Line above 0, Read tells whether Value can be used and Fault says
// why not.
Temperature_Line Find_Temperature_Line(const std::vector<std::string>& lines, std::string_view key) {
  Temperature_Line t;
  // std::string_view::find reports an empty key at position 0 of any text, so lines that do not
  // name the file could be taken for its own.
  if (key.empty()) return t;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t at = line.find("TSAMP");
    // Both the word TSAMP and the whole file name have to be on the line; their order does not
    // matter.
    if (at == std::string::npos || !names_whole(line, key)) continue;
    // The scan goes on after the first match just to detect a second one.
    if (t.Line > 0) {
      // One temperature for one file: a second line is refused, whatever
      // it gives.
      t.Read = false;
      // The message quotes the first line's number, so it must be built before t.Line is moved to
      // the second.
      t.Fault = "a second line for " + std::string(key) + "; the first is line " + std::to_string(t.Line);
      t.Line = static_cast<int>(i) + 1;
      return t;
    }
    t.Line = static_cast<int>(i) + 1;
    // The text starts 5 characters on, right after the word TSAMP.
    t.Fault = read_temperature(std::string_view(line).substr(at + 5), t.Value);
    t.Read = t.Fault.empty();
  }
  return t;
}

namespace detail {

// Reads the points of pattern n, corrects them and then settles their variances. The order
// matters: the intensity correction works on the variances as read, and the weighting options act
// on its result. The range is listed last, with the values the reading left.
void Read_Measured_Pattern(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  run::Write_Msg(rc, Write_Formatted("(A,I2)", {" => Reading intensity file of pattern ", n}) +
                         "  " + Data_Name(rc, n));
  data::Read_Pattern_Data(rc, n);
  Apply_Intensity_Correction(rc, n);
  // Profile code 1 is exchanged for -3 when the step is not constant. The test follows the reading
  // of the data.
  if (p.Const_Step == 0 && p.Prf == 1) p.Prf = -3;
  // Unit weights overwrite the variances, including what Apply_Intensity_Correction has just
  // propagated into them; set any earlier, they would be rescaled by it.
  if (p.Iwg == model::iwg::Unit)
    for (int i = 1; i <= std::min(p.NPTS, static_cast<int>(rc.Arrays.VAR.rows)); ++i)
      rc.Arrays.VAR(U(i), U(n)) = 1.0f;
  if (p.Iwg == model::iwg::Weight_File && !p.Int) Apply_Variance_Correction(rc, n);
  if (p.Ste > 1)
    putf(rc, listing, "(A,I2)",
         {" => The number of data points has been reduced by a factor of ", p.Ste});
  if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
    const bool tof = p.Uni == model::uni::Time_Of_Flight;
    put(rc, summary,
        tof ? " ==> T.O.F. range, and number of points:"
            : " ==> Energy range, and number of points:");
    put(rc, listing,
        tof ? " ==> T.O.F. range, and number of points:"
            : " ==> Energy range, and number of points:");
    const std::string v =
        Write_Formatted("(2(A,F14.6),/,A,I6)",
                        {tof ? "    TOFmin: " : "   Emin: ", p.Thmin,
                         tof ? "  TOFmax: " : "  Emax: ", p.Thmax, "    No. of points: ", p.NPTS});
    put(rc, summary, v);
    put(rc, listing, v);
  } else {
    put(rc, summary, " ==> Angular range, step and number of points:");
    put(rc, listing, " ==> Angular range, step and number of points:");
    const std::string v =
        Write_Formatted("(3(A,F14.6),A,I6)", {"     2Thmin: ", p.Thmin, "  2Thmax: ", p.Thmax,
                                              "  Step: ", p.Step, "  No. of points: ", p.NPTS});
    put(rc, summary, v);
    put(rc, listing, v);
  }
}

// Takes the sample temperature from an external file when one is asked for, then holds the number
// of points against the limits. Too many points stop the run at once; too large a Fourier
// transform is only noted.
void Pattern_Checks(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  Setup_State& st = Setup_Data(rc);
  if (st.Temperature_From_File) {
    const std::string file(Trim_Right(st.Temperature_File));
    put(rc, listing, " => Trying to read temperature in the external file: " + file);
    orbelin::text::Text_Input in(run::Run_Path(rc, file));
    // The line is looked up by the name of the pattern's data file, so one temperature file can
    // serve several patterns.
    const Temperature_Line t = Find_Temperature_Line(Read_Temperature_Lines(in), Data_Name(rc, n));
    const bool ok = t.Line > 0 && t.Read;
    // Tsamp changes only after a complete success; otherwise the value it already had remains in
    // use, as the message below says.
    if (ok) p.Tsamp = t.Value;
    if (ok) {
      putf(rc, listing, "(A,I3,A,F8.2)", {" => The temperature of pattern ", n, " is ", p.Tsamp});
    } else {
      putf(rc, listing, "(A,I3,A)",
           {" => Unable to read the temperature of pattern ", n, ":  " + file});
      const std::string data = Data_Name(rc, n) + " (pattern " + std::to_string(n) + ")";
      // Faults are collected in the set-up state rather than stopping here. The text tells apart a
      // line that was found but is unusable, with its reason, and a file with no line for these
      // data.
      st.Temperature_Faults.push_back(
          (t.Line > 0 ? "The temperature file " + file + ", line " + std::to_string(t.Line) +
                            ": the temperature of " + data + " after TSAMP cannot be read (" + t.Fault + ")"
                      : "The temperature file " + file + " gives no temperature for " + data) +
          ": the data file's own, " + std::string(orbelin::text::Trim(orbelin::text::Write_F(p.Tsamp, 12, 2))) + ", is taken");
    }
  }
  // The limit as given is what the messages quote and what the Fourier size is compared with; the
  // stop on NPTS goes by the limit in rc.Dims.
  const int maxp = run::Given_Limits(rc).MaxPOINT;
  // For a calculated pattern this check runs before its abscissae are written, and so keeps that
  // loop within the arrays.
  if (p.NPTS > rc.Dims.MaxPOINT) {
    putf(rc, listing, "(A,I5,A,/,5X,I5,A)",
         {" => Program can handle only", maxp, " points", p.NPTS, " points were input"});
    run::Write_Msg(rc, " Too many data points NPTS>MaxPOINT!");
    run::Write_Raise_Limit(rc, "MaxPOINT", p.NPTS);
    stop(rc, " Too many data points ");
  }
  if (p.Nba_Sign == -1 && -p.Nba == model::nba::Fourier_Filter) {
    // The points of the file, also when only MaxPOINT of them were kept.
    const auto& beyond = data::Data_State(rc).Points_Beyond_Limit;
    const long long npts = beyond.count(n) != 0 ? beyond.at(n).count : p.NPTS;
    const long long w = std::lround(p.FWINDOW);
    // The transform needs a power of two not below twice the points plus the window: 3000 points
    // and a window of 100 need 6200, so M doubles up to 8192. The 64-bit type leaves room for
    // counts that would overflow an int when doubled.
    const long long t = 2 * (npts + w);
    long long M = 2;
    while (M < t) M *= 2;
    // Zero means that the transform fits. It is reset first, so a size noted by an earlier call
    // does not linger.
    st.pattern(n).Fourier_Points = 0;
    if (M > maxp) {
      // The message routine is handed an int, so a larger count is shown as the greatest int
      // instead of wrapping round.
      run::Write_Msg_Num(rc, " Too many data points for Fourier filtering, NPTS= ",
                         static_cast<int>(std::min<long long>(npts, 2147483647)), 0.0f, 1);
      run::Write_Msg_Num(rc, "                                          FWINDOW= ", 0, p.FWINDOW,
                         2);
      run::Write_Msg_Num(rc, " Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ",
                         static_cast<int>(std::min<long long>(M, 2147483647)), 0.0f, 1);
      run::Write_Msg_Num(rc, " M(2^k) should be less than ", maxp, 0.0f, 1);
      // The transform is made in the cycles: the stop waits for the count of
      // the reflections, to name all the point arrays need.
      st.pattern(n).Fourier_Points = M;
      run::Note_Limit_Need(rc, "MaxPOINT", M, false);
    }
  }
}

// The microabsorption, background-model and conversion-coefficient lines
// of pattern n, after its global parameters.
void Pattern_Model_Lines(Run_Context& rc, int n) {
  const Pattern_Record& p = rc.Model.pattern(n);
  using S = model::Pattern_Slot;
  // Appends a value and then its code, the order that the paired fields of the formats expect.
  auto vc = [&](S s, std::vector<Edit_Value>& v) {
    v.emplace_back(p.slot(s).value);
    v.emplace_back(p.slot(s).code);
  };
  // MORE = 1 stands for microabsorption, 2 for additional background profiles and 3 for both,
  // which is why 3 is tested here and again where the profiles are read.
  if ((p.MORE == 1 || p.MORE == 3) && (p.Ilo == model::ilo::Bragg_Brentano || p.Ilo == model::ilo::Synchrotron || p.Ilo == model::ilo::No_Lorentz_Polarisation)) {
    put(rc, summary, " => Microabsorption is refined");
    std::vector<Edit_Value> v{" => Microabsorption parameters P0,Cp,Tau: "};
    for (const S s : {S::P0_mabs, S::Cp_mabs, S::Tau_mabs}) vc(s, v);
    put(rc, listing, Write_Formatted("(A,3(F8.4,F8.2))", v));
  }
  // Six coefficients from k and their codes, in the value format given.
  auto six = [&](int k, std::string_view format) {
    std::vector<Edit_Value> v, c;
    for (int j = k; j < k + 6; ++j) {
      v.emplace_back(B(p, j));
      c.emplace_back(p.background(j).code);
    }
    put(rc, listing, Write_Formatted(format, v));
    put(rc, listing, Write_Formatted("(6F12.2)", c));
  };
  const bool minus = p.Nba_Sign == -1;
  const int code = minus ? -p.Nba : p.Nba;  // the control file's Nba
  if (code == model::nba::Fourier_Filter) bothf(rc, "(A,F8.2)", {" => Window for Fourier filtering :", p.FWINDOW});
  if (code == model::nba::Polynomial || code == model::nba::Polynomial_12) {
    std::vector<Edit_Value> v{" => Background parameters and codes ==>",
                              " => Origin of polynomial at 2theta/TOF/E(KeV): ", p.Bkpos, "  "};
    for (int k = 1; k <= 6; ++k) v.emplace_back(B(p, k));
    for (int k = 1; k <= 6; ++k) v.emplace_back(p.background(k).code);
    // Times of flight and energies need the wider field.
    put(rc, listing, Write_Formatted(p.Uni == model::uni::Two_Theta ? "(A,/,A,F8.3,A,/,6E12.5,/,6F12.2)" : "(A,/,A,F12.3,A,/,6E12.5,/,6F12.2)", v));
    // The longer polynomial continues with coefficients 7 to 12.
    if (code == model::nba::Polynomial_12) six(7, "(6G15.6)");
  } else if (code == model::nba::Fourier_Cosine) {
    put(rc, listing, " => Background parameters and codes for cosine Fourier series ==>");
    // Starts at 1, 7 and 13, which covers the 18 coefficients summed in Pattern_Background.
    for (int k = 1; k <= 13; k += 6) six(k, "(6G12.5)");
  } else if (code == model::nba::Chebyshev) {
    put(rc, listing, " => Background parameters and codes for Chebychev polynomials ==>");
    // Four groups, starting at 1, 7, 13 and 19, cover all 24 Chebyshev coefficients.
    for (int k = 1; k <= 19; k += 6) six(k, "(6F12.5)");
  } else if (code == model::nba::Debye_Polynomial) {
    // Each heading is paired with its first coefficient; 13 and 19 are where Pattern_Background
    // finds the amplitudes and the distances of the sin(a)/a terms.
    const std::pair<const char*, int> blocks[] = {{" => Background Polynomial parameters and codes ==>", 1},
                                                  {" => Background Bc(i) parameters and codes ==>", 13},
                                                  {" => Background D(i) parameters and codes ==>", 19}};
    for (const auto& [heading, k] : blocks) {
      put(rc, listing, heading);
      put(rc, listing, "");
      six(k, "(6G12.5)");
    }
  } else if (code == model::nba::Background_File) {
    putf(rc, listing, "(/,A,/,A,/)",
         {" => Background read from file and transformed according to:",
          "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b"});
    put(rc, listing, " => Background coefficients a,b,c,d and codes ==>");
    put(rc, listing, "");
    std::vector<Edit_Value> v, c;
    for (int j = 1; j <= 4; ++j) {
      v.emplace_back(B(p, j));
      c.emplace_back(p.background(j).code);
    }
    put(rc, listing, Write_Formatted("(10X,4F12.6)", v));
    put(rc, listing, Write_Formatted("(10X,4F12.2)", c));
  }
  if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
    // Time of flight and energy share the slots Dtt1 and Dtt2 and one format; only the wording
    // differs.
    const bool tof = p.Uni == model::uni::Time_Of_Flight;
    std::vector<Edit_Value> v{tof ? " => D-spacing to T.O.F. coefficient dtt1 and code: "
                                  : " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: "};
    vc(S::Dtt1, v);
    v.emplace_back(tof ? " => D-spacing to T.O.F. coefficient dtt2 and code: "
                       : " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ");
    vc(S::Dtt2, v);
    v.emplace_back(tof ? " => T.O.F. 2theta average detector angle      : "
                       : " => X-rays Energy Dispersive 2theta detector angle: ");
    v.emplace_back(p.Bank_Angle);
    put(rc, listing, Write_Formatted("(A,2F10.3,/,A,2F10.3,/,A,F10.3)", v));
    // This profile describes two neutron spectra, so the thermal one has a zero and coefficients
    // of its own, together with the position and width of the cross-over.
    if (tof && p.Npr == model::npr::TOF_Epithermal_Thermal) {
      std::vector<Edit_Value> t;
      const std::pair<const char*, S> rows[] = {{" => T.O.F. Zero for Thermal spectrum and code : ", S::Ztherm},
                                                {" => D-spacing to T.O.F. coefficient 1 and code: ", S::Dtt1t},
                                                {" => D-spacing to T.O.F. coefficient 2 and code: ", S::Dtt2t},
                                                {" => Cross-over position in s=1/d      and code: ", S::Xcross},
                                                {" => Width of the cross-over region    and code: ", S::Wcross}};
      for (const auto& [text, s] : rows) {
        t.emplace_back(text);
        vc(s, t);
      }
      std::string lines = Write_Formatted("(5(A,2F10.3,/))", t);
      // The repeated format ends its last row with a line break too; it is removed so that no
      // blank line follows the table.
      if (!lines.empty() && lines.back() == '\n') lines.pop_back();
      put(rc, listing, lines);
    }
  } else if (p.Debye_Scherrer_Geometry()) {
    // The slots SyCos and SySin are displacements in two directions in Debye-Scherrer geometry,
    // but displacement and transparency in the other branch. Only the heading tells which meaning
    // applies.
    putf(rc, listing, "(A,2F8.2,/,A,2F8.2)",
         {" => Perpendicular Displacement parameter and code: ", p.slot(S::SyCos).value, p.slot(S::SyCos).code,
          " => Parallel      Displacement parameter and code: ", p.slot(S::SySin).value, p.slot(S::SySin).code});
  } else {
    putf(rc, listing, "(A,2F8.2,/,A,2F8.2)",
         {" => Displacement peak-shift parameter and code: ", p.slot(S::SyCos).value, p.slot(S::SyCos).code,
          " => Transparency peak-shift parameter and code: ", p.slot(S::SySin).value, p.slot(S::SySin).code});
  }
}

// Runs the pattern passes in an order the later ones depend on: the points of all patterns first,
// then the additional profiles, sized by NPTS, then the background, which needs both, and last the
// anode index.
void Pattern_Points(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    // Integrated patterns have no points to set up and are passed over; Laue patterns go on, but
    // only to have their conditions written.
    if (p.Int && p.Uni != model::uni::Laue) continue;
    putf(rc, listing, "(/,A)", {" =>--------------------------->"});
    putf(rc, listing, "(A,I3)", {" =>------->  PATTERN number:", i});
    put(rc, listing, " =>--------------------------->");
    if (p.Uni == model::uni::Laue) {
      detail::Integrated_Pattern_Conditions(rc, i);
      continue;
    }
    putf(rc, listing, "(A,/,A,2F10.4)",
         {" => Global parameters and codes ==>", " => Zero-point: ", p.slot(model::Pattern_Slot::Zero).value,
          p.slot(model::Pattern_Slot::Zero).code});
    model::Param_Slot& lambda = p.slot(model::Pattern_Slot::Lambda);
    // A code above 0.5 marks the wavelength as refined, and the value must be a usable one. It is
    // set before the points are read and ahead of the background and anode passes, which use
    // Lambda1.
    if (lambda.code > 0.5f && lambda.value > 0.01f && p.Uni == model::uni::Two_Theta) {
      p.Set_Wavelength(lambda.value);
      put(rc, summary, " => Wavelength is refined");
      putf(rc, listing, "(A,F9.6,F8.2)", {" => Refined Wavelength: ", lambda.value, lambda.code});
    }
    Pattern_Model_Lines(rc, i);
    const int job = p.Job;
    if (job == model::job::X_Ray || job == model::job::Neutron || job == model::job::Neutron_TOF || job == model::job::Electron) {
      Read_Measured_Pattern(rc, i);
    } else {
      // A calculated pattern: the abscissae on a constant step, checked
      // before any point is written.
      if (!(p.Step > 0.0f) || !(p.Thmax >= p.Thmin)) {
        run::Write_Msg(rc, " => Calculated pattern " + std::to_string(i) +
                               ": the step must be positive and Thmax not below Thmin (Thmin " +
                               Write_Formatted("(F0.4)", {p.Thmin}) + ", Step " +
                               Write_Formatted("(F0.4)", {p.Step}) + ", Thmax " +
                               Write_Formatted("(F0.4)", {p.Thmax}) + ")");
        stop(rc, " Invalid range or step of a calculated pattern ");
      }
      // One is added for the first point and a half for rounding: from 10 to 10.1 in steps of 0.02
      // the result is about 6.5, cut to 6 points, the last at 10.1.
      const double count = static_cast<double>((p.Thmax - p.Thmin) / p.Step + 1.5f);
      p.Const_Step = 1;
      // Converting a double beyond the range of int is undefined, so a huge count is capped first
      // and then left to Pattern_Checks to refuse.
      p.NPTS = count > 2.0e9 ? 2000000000 : static_cast<int>(count);
      Pattern_Checks(rc, i);
      // Each abscissa is computed from its index rather than by adding the step repeatedly, so
      // rounding errors do not build up along the pattern.
      for (int j = 1; j <= p.NPTS; ++j)
        rc.Arrays.TXV(U(j), U(i)) = p.Thmin + static_cast<float>(j - 1) * p.Step;
      // Pattern_Checks has already run for this pattern; going on to the call below would repeat
      // its listing lines and temperature messages.
      continue;
    }
    Pattern_Checks(rc, i);
  }
  // A separate loop, as the profiles are sized by the NPTS that the loop above has settled.
  for (int i = 1; i <= m.NPATT; ++i) {
    Pattern_Record& p = m.pattern(i);
    if (!p.Int && (p.MORE == 2 || p.MORE == 3)) Read_Background_Profiles(rc, i);
  }
  // Comes after the profiles are loaded, because Pattern_Background adds them to the main
  // background.
  for (int i = 1; i <= m.NPATT; ++i)
    if (!m.pattern(i).Int) Pattern_Background(rc, i);
  for (int i = 1; i <= m.NPATT; ++i) {
    const Pattern_Record& p = m.pattern(i);
    Pattern_Setup& ps = st.pattern(i);
    // Zero stands for no anode and remains for neutron patterns. X-ray patterns, measured or
    // calculated, and electron patterns of either sign of Job get a column looked up from their
    // wavelength.
    ps.Anode_Index = 0;
    if (p.Job == model::job::X_Ray || p.Job == model::job::X_Ray_Calculation || std::abs(p.Job) == model::job::Electron) ps.Anode_Index = Anode_Column(p.Lambda1);
  }
}

}  // namespace detail
}  // namespace engine::setup
