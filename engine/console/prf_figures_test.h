#pragma once
// The agreement figures of a run recomputed from the files it wrote: the
// points of its profile file (x, Yobs and the calculated profile with its
// background) and the excluded regions that file gives, with the variance
// of each point, against the figures the run's screen prints for the points
// it fits (the reliability factors of all non-excluded points).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace engine::console::testing {

// A pattern as the current layout of the profile file gives it (the older
// layout gives no difference column).
struct Prf_Pattern {
  std::vector<double> x, yobs, ycal, difference;
  std::vector<std::array<double, 2>> regions;
};

// The older layout of a pattern of constant step: the title, the line
// "3111 ..." and the range line (Thmax, Thmin, Step), the phase and point
// counts, the reflection counts of the phases (two lines with more than
// eight), the observed and the calculated profile (eight fields of 8 a
// line), the reflections' codes (eight fields of 10) and positions (ten of
// 8), the number of excluded regions and a line a region.
inline bool Read_Older_Prf(const std::vector<std::string>& lines, Prf_Pattern& out) {
  if (lines.size() < 6) return false;
  double thmax = 0, thmin = 0, step = 0;
  int phases = 0, points = 0;
  if (!(std::istringstream(lines[2]) >> thmax >> thmin >> step) || !(std::istringstream(lines[3]) >> phases >> points))
    return false;
  int reflections = 0;
  std::size_t at = 4;
  for (int first = 0; first < phases; first += 8, ++at) {
    std::istringstream c(lines[at]);
    for (int k = first, v = 0; k < std::min(phases, first + 8) && c >> v; ++k) reflections += v;
  }
  // n values of `width` columns, `per_line` a line, from line `at` on.
  auto fields = [&](int n, std::size_t width, int per_line, std::vector<double>& v) {
    const int rows = n > 0 ? (n + per_line - 1) / per_line : 1;
    for (int r = 0; r < rows; ++r, ++at) {
      if (at >= lines.size()) return false;
      for (int k = 0; k < per_line && r * per_line + k < n; ++k) {
        const std::string f = lines[at].substr(std::min(lines[at].size(), k * width), width);
        v.push_back(std::stod(f));
      }
    }
    return true;
  };
  out = {};
  std::vector<double> codes, positions;
  if (!fields(points, 8, 8, out.yobs) || !fields(points, 8, 8, out.ycal) || !fields(reflections, 10, 8, codes) ||
      !fields(reflections, 8, 10, positions) || at >= lines.size())
    return false;
  int regions = 0;
  if (!(std::istringstream(lines[at++]) >> regions)) return false;
  for (int k = 0; k < regions && at < lines.size(); ++k, ++at) {
    std::array<double, 2> r{};
    if (!(std::istringstream(lines[at]) >> r[0] >> r[1])) return false;
    out.regions.push_back(r);
  }
  for (int i = 0; i < points; ++i) out.x.push_back(thmin + i * step);
  return static_cast<int>(out.regions.size()) == regions;
}

// Either layout of the profile file.  The current (tab-separated) one: the
// title, the line of the phase and point counts (the number of points
// second), the line of reflection counts (the number of excluded regions
// last; two lines with more than eight phases), propagation vectors, the
// regions, the column heading (" 2Theta", " T.O.F." or " Energy"), then a
// line a point.
inline bool Read_Prf(const std::string& text, Prf_Pattern& out) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (lines.size() > 1 && lines[1].rfind("3111", 0) == 0) return Read_Older_Prf(lines, out);
  std::size_t head = 0;
  while (head < lines.size() && lines[head].rfind(" 2Theta\t", 0) != 0 && lines[head].rfind(" T.O.F.\t", 0) != 0 &&
         lines[head].rfind(" Energy\t", 0) != 0)
    ++head;
  if (head == lines.size() || lines.size() < 3) return false;
  int phases = 0, points = 0;
  if (!(std::istringstream(lines[1]) >> phases >> points)) return false;
  // The regions stand just before the heading; their count ends the line of
  // reflection counts (the line after the counts, or the one after it).
  const std::size_t counts = phases > 8 ? 3 : 2;
  std::istringstream c(lines[counts]);
  int regions = 0;
  for (int v = 0; c >> v;) regions = v;
  if (static_cast<int>(head) < regions) return false;
  out = {};
  for (std::size_t k = head - static_cast<std::size_t>(regions); k < head; ++k) {
    std::array<double, 2> r{};
    if (!(std::istringstream(lines[k]) >> r[0] >> r[1])) return false;
    out.regions.push_back(r);
  }
  for (int i = 0; i < points && head + 1 + static_cast<std::size_t>(i) < lines.size(); ++i) {
    std::istringstream f(lines[head + 1 + static_cast<std::size_t>(i)]);
    double x = 0, yo = 0, yc = 0, d = 0;
    if (!(f >> x >> yo >> yc >> d)) return false;
    out.x.push_back(x);
    out.yobs.push_back(yo);
    out.ycal.push_back(yc);
    out.difference.push_back(d);
  }
  return static_cast<int>(out.x.size()) == points;
}

// The point (1-based) nearest the position v among the points x, a
// position half-way between two going to the upper one (as does one a
// hundredth of a step below half-way: a limit written half-way); 0 for a
// position more than half a step below the first point, n + 1 for one more
// than half a step above the last.
inline int Nearest_Point(const std::vector<double>& x, double v) {
  const std::size_t n = x.size();
  if (n < 2) return 1;
  const double lean = 0.01;  // of a step
  if (v < x[0]) return x[0] - v > (0.5 + lean) * (x[1] - x[0]) ? 0 : 1;
  if (v >= x[n - 1])
    return v - x[n - 1] >= (0.5 - lean) * (x[n - 1] - x[n - 2]) ? static_cast<int>(n) + 1 : static_cast<int>(n);
  std::size_t j = 0;
  while (!(x[j + 1] > v)) ++j;  // x[j] <= v < x[j + 1]
  return static_cast<int>(v - x[j] < (0.5 - lean) * (x[j + 1] - x[j]) ? j + 1 : j + 2);
}

// The points of the excluded regions: each region the points from the one
// nearest its low limit to the one nearest its high limit (a region whose
// high limit is not above the first point leaves none out).
inline std::vector<char> Region_Points(const Prf_Pattern& p) {
  std::vector<char> out(p.x.size(), 0);
  for (const auto& r : p.regions) {
    if (p.x.empty() || !(r[1] > p.x[0])) continue;
    const int a = std::max(Nearest_Point(p.x, r[0]), 1);
    const int b = std::min(Nearest_Point(p.x, r[1]), static_cast<int>(p.x.size()));
    for (int i = a; i <= b; ++i) out[static_cast<std::size_t>(i - 1)] = 1;
  }
  return out;
}

// Rp, Rwp, Rexp (per cent) and the chi-square, with the texts as printed
// (the screen prints no Rexp of these points).
struct Figures {
  double Rp = 0, Rwp = 0, Rexp = 0, chi2 = 0;
  std::string Rp_text, Rwp_text, chi2_text;
  int points = 0;
};

// The figures of the points that are not left out, with their variances
// and the run's number of parameters per pattern: chi-square
// sum(w D^2) / (N - P), Rexp sqrt((N - P) / sum(w y^2)).
inline Figures Recomputed(const Prf_Pattern& p, const std::vector<double>& variance, const std::vector<char>& left_out,
                          int parameters) {
  double dif = 0, obs = 0, S = 0, wobs = 0;
  Figures f;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    if (left_out[i] != 0) continue;
    const double D = p.yobs[i] - p.ycal[i], w = 1.0 / variance[i];
    dif += std::fabs(D);
    obs += p.yobs[i];
    S += w * D * D;
    wobs += w * p.yobs[i] * p.yobs[i];
    ++f.points;
  }
  f.Rp = 100.0 * dif / obs;
  f.Rwp = 100.0 * std::sqrt(S / wobs);
  f.chi2 = S / std::abs(f.points - parameters);
  f.Rexp = 100.0 * std::sqrt(std::abs(f.points - parameters) / wobs);
  return f;
}

// The figures of all points the run fits of pattern n that the screen
// prints last: the first of the last two " => R-Factors:" lines of the
// pattern (the second is that of the points with Bragg contributions).
inline Figures Printed(const std::string& screen, int pattern) {
  std::vector<std::string> found;
  std::istringstream in(screen);
  char tail[32];
  std::snprintf(tail, sizeof tail, "Patt#:%3d", pattern);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(" => R-Factors:", 0) == 0 && l.find(tail) != std::string::npos) found.push_back(l);
  Figures f;
  if (found.size() < 2) return f;
  std::istringstream w(found[found.size() - 2].substr(14));
  std::string chi;
  w >> f.Rp_text >> f.Rwp_text >> chi >> f.chi2_text;
  f.Rp = std::stod(f.Rp_text);
  f.Rwp = std::stod(f.Rwp_text);
  f.chi2 = std::stod(f.chi2_text);
  return f;
}

// Half a unit of the last digit of a printed number.
inline double Half_Last_Digit(const std::string& text) {
  const std::size_t dot = text.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  return 0.5 * std::pow(10.0, -decimals);
}

// The printed figures are the recomputed ones within their printed digits
// (and 0.1 % for the step of the last cycle after its pass).
inline void Expect_Printed_As_Recomputed(const Figures& printed, const Figures& recomputed, const std::string& what) {
  ASSERT_FALSE(printed.chi2_text.empty()) << what << ": no figures on the screen";
  const auto near = [&](double p, double r, const std::string& text, const char* name) {
    EXPECT_NEAR(p, r, Half_Last_Digit(text) + 1.0e-3 * std::fabs(r)) << what << ": " << name;
  };
  near(printed.Rp, recomputed.Rp, printed.Rp_text, "Rp");
  near(printed.Rwp, recomputed.Rwp, printed.Rwp_text, "Rwp");
  near(printed.chi2, recomputed.chi2, printed.chi2_text, "chi2");
}

}  // namespace engine::console::testing
