/*
 * Computes the background of a profile pattern and keeps it in the pattern's column of the shared
 * array BK. Refresh_Background overwrites that column from the current coefficients, whatever the
 * kind of background, and does not consult Background_Refresh_Flag itself, so the flag has to be
 * asked first. Background_At_Point then reads the column: as it stands for a computed model, or as
 * a raw curve to be shifted and scaled for one read from a file. Background_Fourier_Filter adds to
 * what BK already holds instead of replacing it. Warn_Chebyshev_Range only reports and changes no
 * background.
 */
#include "engine/refine/background.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/refine/fourier_filter.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "orbelin/math/svd.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::refine {

using model::Pattern_Record;
using orbelin::text::Trim;
using orbelin::text::Write_F;
using run::Run_Context;

namespace {

constexpr float deg = 3.14159265358979f / 180.0f;
constexpr float four_pi = 12.566371f, two_pi = 6.2831855f;

float coefficient(const Pattern_Record& p, int k) { return p.background(k).value; }

std::span<const float> abscissae(const Run_Context& rc, int n) {
  // TXV is stored column by column, so the points of one pattern are contiguous and a plain span
  // covers them. A negative NPTS gives an empty span.
  const auto& t = rc.Arrays.TXV;
  return std::span<const float>(&t.data[(static_cast<std::size_t>(n) - 1) * t.rows],
                                static_cast<std::size_t>(std::max(rc.Model.pattern(n).NPTS, 0)));
}

// Four lanes of single-precision values: the arithmetic on them is that of
// each lane alone.
using Lanes = float __attribute__((vector_size(16)));

// The condition number of the normal matrix of the Chebyshev terms `terms`
// (degrees) at the abscissae x, the variable normalised over [lo, hi], the
// matrix scaled to a unit diagonal: the ratio of its largest to its smallest
// eigenvalue, the singular values of the symmetric matrix in double
// precision.  Infinite when the smallest is not above 1e-16 of the largest.
double chebyshev_condition(const std::vector<float>& x, const std::vector<int>& terms, float lo, float hi) {
  const std::size_t n = terms.size();
  orbelin::Matrix<double> g(n, n, 0.0), v(n, n, 0.0);
  std::vector<double> row(n), w(n, 0.0);
  const double mid = 0.5 * (static_cast<double>(lo) + hi), span = static_cast<double>(hi) - lo;
  for (float xi : x) {
    // Clamped because acos is defined on [-1, 1] only; a range of zero width puts every point at
    // 0.
    const double t = std::clamp(span != 0.0 ? 2.0 * (xi - mid) / span : 0.0, -1.0, 1.0);
    const double th = std::acos(t);
    // cos(j acos t) is the Chebyshev polynomial of degree j at t, so no recurrence is needed.
    for (std::size_t j = 0; j < n; ++j) row[j] = std::cos(terms[j] * th);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k <= j; ++k) g(j, k) += row[j] * row[k];
  }
  // Dividing by the norms of both terms leaves only their dependence on each other in the matrix:
  // a product of 6 between terms of norms 2 and 3 becomes 1, fully dependent. A term of norm 0
  // keeps a row of zeros, which ends as an infinite condition number.
  std::vector<double> d(n);
  for (std::size_t j = 0; j < n; ++j) d[j] = std::sqrt(g(j, j));
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k <= j; ++k) {
      const double s = d[j] > 0.0 && d[k] > 0.0 ? g(j, k) / (d[j] * d[k]) : 0.0;
      g(j, k) = g(k, j) = s;
    }
  orbelin::math::SVDcmp_dp(g, w, v);
  if (orbelin::math::Math_Error.flag) return std::numeric_limits<double>::infinity();
  const double largest = *std::max_element(w.begin(), w.end()), smallest = *std::min_element(w.begin(), w.end());
  // Written as a negated comparison so that a NaN also counts as singular.
  if (!(smallest > 1.0e-16 * largest)) return std::numeric_limits<double>::infinity();
  return largest / smallest;
}

}  // namespace

float Chebyshev_Variable(const Pattern_Record& p, float x) {
  // Despite its name, half holds the full width, hence the factor 2 below. With a range of 10 to
  // 110, x = 35 gives 2 (35 - 60) / 100 = -0.5.
  const float mid = 0.5f * (p.Thmin + p.Thmax), half = p.Thmax - p.Thmin;
  return std::clamp(half != 0.0f ? 2.0f * (x - mid) / half : 0.0f, -1.0f, 1.0f);
}

void Warn_Chebyshev_Range(Run_Context& rc, int n) {
  const Pattern_Record& p = rc.Model.pattern(n);
  if (model::nba::File_Value(p.Nba, p.Nba_Sign) != model::nba::Chebyshev || p.Excluded.empty()) return;
  std::vector<int> terms;
  // Coefficient k belongs to the term of degree k - 1; a number other than 0 marks it as refined.
  for (int k = 1; k <= 24; ++k)
    if (p.background(k).number != 0) terms.push_back(k - 1);
  std::vector<float> x;
  for (const float xi : abscissae(rc, n))
    if (std::none_of(p.Excluded.begin(), p.Excluded.end(), [&](const auto& e) { return xi >= e[0] && xi <= e[1]; }))
      x.push_back(xi);
  // With fewer points than terms the matrix is singular under either normalisation, so the
  // comparison below would tell nothing.
  if (terms.size() < 3 || x.size() < terms.size()) return;
  const float lo = *std::min_element(x.begin(), x.end()), hi = *std::max_element(x.begin(), x.end());
  // Nearly dependent for a single-precision normal matrix, and made so by
  // the normalisation rather than by the number of terms.
  const double here = chebyshev_condition(x, terms, p.Thmin, p.Thmax);
  const double fitted = chebyshev_condition(x, terms, lo, hi);
  // Both tests must hold: 1e7 against 1e3 warns, 1e7 against 1e6 does not, since there the terms
  // themselves are to blame. If both numbers are infinite the second test fails too, so fitted is
  // finite wherever it is printed.
  if (!(here > 1.0e6) || !(here > 100.0 * fitted)) return;
  char cond[64];
  if (std::isfinite(here))
    std::snprintf(cond, sizeof cond, "%.1E", here);
  else
    std::snprintf(cond, sizeof cond, "above 1E+16");
  char fit[32];
  std::snprintf(fit, sizeof fit, "%.3g", fitted);
  const std::string line =
      " => Warning: the " + std::to_string(terms.size()) + " refined Chebyshev background terms of pattern " +
      std::to_string(n) + " are fitted over " + std::string(Trim(Write_F(lo, 12, 4))) + " to " +
      std::string(Trim(Write_F(hi, 12, 4))) + " (the points outside the excluded regions) but normalised over the " +
      "pattern's range " + std::string(Trim(Write_F(p.Thmin, 12, 4))) + " to " +
      std::string(Trim(Write_F(p.Thmax, 12, 4))) + ": there they are nearly dependent (condition number of their "
      "normal matrix " + cond + ", " + fit + " if normalised over the fitted range) and the refinement may go "
      "singular or diverge; refine fewer terms, or cut the data file to the fitted range";
  run::Write_Msg(rc, line);
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

void Polynomial_Background(const float* x, float* yb, int npts, const std::array<float, 12>& c, float bkpos) {
  // Four points at a time; the last ones through a copy padded with 1s.
  for (int i = 0; i < npts; i += 4) {
    const int m = std::min(4, npts - i);
    // The 1s keep the divisions in unused lanes finite; those lanes are not copied out.
    Lanes t = {1.0f, 1.0f, 1.0f, 1.0f};
    if (m == 4)
      std::memcpy(&t, x + i, sizeof t);
    else
      for (int l = 0; l < m; ++l) t[l] = x[i + l];
    const Lanes xc = t < 0.1f ? Lanes{0.1f, 0.1f, 0.1f, 0.1f} : t;  // std::max(x, 0.1f)
    // With bkpos 0 only c[0] and the inverse terms contribute. With bkpos 40, x = 60 gives u =
    // 0.5, and the series starts c[0] + 0.5 c[1] + 0.25 c[2].
    const Lanes u = bkpos != 0.0f ? xc / bkpos - 1.0f : Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    Lanes s = {0.0f, 0.0f, 0.0f, 0.0f}, up = {1.0f, 1.0f, 1.0f, 1.0f};
    // The order of these additions fixes the rounding; the test compares the result bit for bit
    // with a one-point loop, so a Horner form would fail it.
    for (std::size_t k = 0; k < 9; ++k) {
      s += c[k] * up;
      up *= u;
    }
    s += c[9] / xc + c[10] / (xc * xc) + c[11] / (xc * xc * xc);
    if (m == 4)
      std::memcpy(yb + i, &s, sizeof s);
    else
      for (int l = 0; l < m; ++l) yb[i + l] = s[l];
  }
}

bool File_Background(const Pattern_Record& p) {
  return p.Nba == model::nba::Background_File && p.Nba_Sign == 1;
}

bool Background_Refresh_Flag(const Pattern_Record& p) {
  if (p.Nba == model::nba::Polynomial) return true;
  // The sign matters as much as the number: 5 given as -5 is the Chebyshev model, while a positive
  // 5 means five nodes, refreshed only if their heights are refined.
  const int nba = model::nba::File_Value(p.Nba, p.Nba_Sign);
  if (p.Nba_Sign == -1 && (nba == model::nba::Debye_Polynomial || nba == model::nba::Polynomial_12 ||
                           nba == model::nba::Fourier_Cosine || nba == model::nba::Chebyshev))
    return true;
  return p.Bkg_Refined;
}

float Background_At_Point(const Run_Context& rc, int i, int n, std::array<float, 4>& d) {
  const Pattern_Record& p = rc.Model.pattern(n);
  const auto& w = rc.Arrays;
  d = {0.0f, 0.0f, 0.0f, 0.0f};
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  if (!File_Background(p)) return w.BK(I, N);
  const float c1 = coefficient(p, 1), c2 = coefficient(p, 2), c3 = coefficient(p, 3),
              c4 = coefficient(p, 4);
  const int npts = p.NPTS;
  // No interval exists to interpolate in, so the single value serves as the curve and c3 and c4
  // have no effect.
  if (npts < 2) {
    d[0] = npts == 1 ? w.BK(1, N) : 0.0f;
    d[1] = 1.0f;
    return d[0] * c1 + c2;
  }
  const float t = w.TXV(I, N);
  const float xc = (1.0f + c3) * t + c4;
  // h is the fractional, 1-based point number at which the curve is read. With Thmin 10 and Step
  // 0.5, xc = 10.75 gives h = 2.5, halfway between points 2 and 3.
  float h = 1.0f, dh = 0.0f;  // dh: dh / dxc
  if (p.Const_Step == 1) {
    dh = 1.0f / p.Step;
    h = 1.0f + (xc - p.Thmin) * dh;
  } else if (i >= 2 && t != p.Thmin) {
    // Without a constant step the point's own number is scaled by the ratio of the abscissae, so
    // with c3 = c4 = 0 h comes back to i. Point 1 keeps h = 1 and dh = 0, and its value does not
    // depend on c3 or c4.
    dh = static_cast<float>(i - 1) / (t - p.Thmin);
    h = 1.0f + (xc - p.Thmin) * dh;
  } else if (i >= 2) {
    h = static_cast<float>(i);  // an abscissa equal to the first: no scaling
  }
  int j = static_cast<int>(h);
  // Only j is limited, not f, so positions beyond the ends extrapolate the end segment. With five
  // points, h = 6 gives j = 4 and f = 2: values 160 and 200 there yield 240.
  j = std::max(std::min(j, npts - 1), 1);
  const float f = h - static_cast<float>(j);
  const float b0 = w.BK(static_cast<std::size_t>(j), N), b1 = w.BK(static_cast<std::size_t>(j + 1), N);
  const float curve = b0 + (b1 - b0) * f;
  d[0] = curve;
  d[1] = 1.0f;
  // Set before d[2], which reuses it: xc changes by 1 per unit of c4 and by t per unit of c3.
  d[3] = c1 * (b1 - b0) * dh;  // by c4, through xc
  d[2] = d[3] * t;             // by c3
  return curve * c1 + c2;
}

float Background_At_Point(const Run_Context& rc, int i, int n) {
  std::array<float, 4> d{};
  return Background_At_Point(rc, i, n, d);
}

int Refresh_Background(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  auto& w = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  const int npts = std::min(p.NPTS, static_cast<int>(w.BK.rows));
  if (npts < 1) return 0;
  auto x = [&](int i) { return w.TXV(static_cast<std::size_t>(i), N); };
  auto yb = [&](int i) -> float& { return w.BK(static_cast<std::size_t>(i), N); };
  const int file_nba = model::nba::File_Value(p.Nba, p.Nba_Sign);
  // Refined nodes are tested before the model numbers, so they win whatever Nba says.
  if (p.Bkg_Refined && !p.Bkg_Positions.empty()) {
    // Linear interpolation between the nodes, flat before the first and,
    // through an extra node at Thmax, after the last.
    std::vector<float> pos(p.Bkg_Positions.begin(), p.Bkg_Positions.end());
    std::vector<float> hgt;
    for (std::size_t k = 0; k < pos.size(); ++k) hgt.push_back(p.background(static_cast<int>(k) + 1).value);
    // The copies take the extra node, so the pattern's own node list does not grow from cycle to
    // cycle.
    if (pos.back() <= p.Thmax) {
      pos.push_back(p.Thmax);
      hgt.push_back(hgt.back());
    }
    int m = 1;
    // Points before the first node get its height; the interpolation restarts at point m and
    // overwrites that one.
    if (pos.front() >= p.Thmin) m = std::max(run::Point_Index(rc, n, pos.front()), 1);
    for (int i = 1; i <= std::min(m, npts); ++i) yb(i) = hgt.front();
    const int nodes = static_cast<int>(pos.size());
    int r = 2;  // the right node of the interval (1-based)
    for (int i = m; i <= npts && nodes >= 2; ++i) {
      // The search resumes one node back from the last interval instead of at the start, which
      // relies on abscissae that increase. It stops at the last node, whose interval also serves
      // any point beyond it.
      r = std::max(r - 1, 2);
      while (r < nodes && !(pos[static_cast<std::size_t>(r - 1)] > x(i))) ++r;
      const auto j = static_cast<std::size_t>(r - 2);
      const float dx = pos[j + 1] - pos[j];
      // Nodes closer than 1e-4 would give a huge slope; the left height is held instead.
      const float slope = std::abs(dx) > 1.0e-4f ? (hgt[j + 1] - hgt[j]) / dx : 0.0f;
      yb(i) = hgt[j] + (x(i) - pos[j]) * slope;
    }
    // Reached only when the sole node lies above Thmax, as otherwise the extra node makes two.
    if (nodes == 1)
      for (int i = 1; i <= npts; ++i) yb(i) = hgt.front();
  } else if (file_nba == model::nba::Chebyshev) {
    for (int i = 1; i <= npts; ++i) {
      const float theta = std::acos(Chebyshev_Variable(p, x(i)));
      float s = coefficient(p, 1);
      for (int k = 1; k <= 23; ++k) s += coefficient(p, k + 1) * std::cos(static_cast<float>(k) * theta);
      yb(i) = s;
    }
  } else if (file_nba == model::nba::Fourier_Cosine) {
    // A time of flight is no angle, so it is scaled to make Thmax 180 degrees: at half of Thmax
    // the first cosine is cos 90 = 0. Other abscissae are taken as degrees directly.
    const float f = p.Uni == model::uni::Time_Of_Flight && p.Thmax != 0.0f ? 180.0f / p.Thmax : 1.0f;
    for (int i = 1; i <= npts; ++i) {
      float s = coefficient(p, 1);
      for (int k = 1; k <= 17; ++k)
        s += coefficient(p, k + 1) * std::cos(static_cast<float>(k) * f * x(i) * deg);
      yb(i) = s;
    }
  } else {
    // Every remaining kind starts from the twelve polynomial terms; the Debye-like terms are added
    // on top.
    std::array<float, 12> c{};
    for (int k = 1; k <= 12; ++k) c[static_cast<std::size_t>(k - 1)] = coefficient(p, k);
    Polynomial_Background(&w.TXV(1, N), &yb(1), npts, c, p.Bkpos);
    if (file_nba == model::nba::Debye_Polynomial) {
      for (int i = 1; i <= npts; ++i) {
        // q stays 0 where its divisor is 0 or the unit is not listed, and the point then keeps the
        // polynomial alone. For two-theta, 114.59156 is 360 / pi: it halves the angle and converts
        // it to radians in one division.
        float q = 0.0f;
        switch (p.Uni) {
          case model::uni::Two_Theta: q = p.Lambda1 != 0.0f ? four_pi * std::sin(x(i) / 114.59156f) / p.Lambda1 : 0.0f; break;
          case model::uni::Time_Of_Flight: q = x(i) != 0.0f ? two_pi * p.slot(model::Pattern_Slot::SyCos).value / x(i) : 0.0f; break;
          case model::uni::Energy: q = p.slot(model::Pattern_Slot::SyCos).value != 0.0f ? two_pi * x(i) / p.slot(model::Pattern_Slot::SyCos).value : 0.0f; break;
          case model::uni::Q: q = x(i); break;
          case model::uni::Inverse_D: q = x(i) / four_pi; break;
          default: break;
        }
        if (!(q > 0.0f)) continue;
        // Coefficients 13 to 18 are amplitudes, each paired with the distance six places later (19
        // to 24).
        for (int k = 1; k <= 6; ++k) {
          const float qr = q * coefficient(p, 18 + k);
          // sin(u)/u, 1 in the limit of a zero distance.
          yb(i) += coefficient(p, 12 + k) * (qr != 0.0f ? std::sin(qr) / qr : 1.0f);
        }
      }
    }
  }
  // Added before the clamp, so the limits apply to the total background. A pattern with no stored
  // profiles is passed over, and a profile shorter than the pattern adds nothing past its end.
  if (p.MORE == 2 || p.MORE == 3) {
    const auto& all = rc.State<Background_Profiles>().Profiles;
    if (N - 1 < all.size()) {
      const auto& profiles = all[N - 1];
      for (int k = 1; k <= std::min(p.Add_Bkg_Count, static_cast<int>(profiles.size())); ++k) {
        const auto& prof = profiles[static_cast<std::size_t>(k - 1)];
        const float c = p.slot(model::Pattern_Slot::Add_Bkg + (k - 1)).value;
        for (int i = 1; i <= std::min(npts, static_cast<int>(prof.size())); ++i)
          yb(i) += c * prof[static_cast<std::size_t>(i - 1)];
      }
    }
  }
  // Only values above the maximum are counted, and before they are zeroed: with a maximum of 120,
  // 130 becomes 0 and counts, -5 becomes 0 and does not. The maximum is taken over excluded points
  // too.
  int above = 0;
  if (model::job::Is_X_Ray_Or_Neutron_Data(p.Job)) {
    // The largest observed intensity of the pattern's own points.
    float ymax = -1e30f;
    for (int i = 1; i <= npts; ++i) ymax = std::max(ymax, w.Y(static_cast<std::size_t>(i), N));
    for (int i = 1; i <= npts; ++i) {
      if (yb(i) > ymax) ++above;
      if (yb(i) < 0.0f || yb(i) > ymax) yb(i) = 0.0f;
    }
  }
  return above;
}

void Background_Fourier_Filter(Run_Context& rc, int n, int m, float share) {
  Pattern_Record& p = rc.Model.pattern(n);
  auto& w = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  const int npts = p.NPTS;
  // A work array shorter than the pattern leaves BK unchanged.
  if (npts < 1 || m < npts) return;
  // The elements after the last point stay 0 as padding for the filter.
  std::vector<float> work(static_cast<std::size_t>(m), 0.0f);
  for (int i = 1; i <= npts; ++i) {
    const auto I = static_cast<std::size_t>(i);
    work[I - 1] = w.Y(I, N) - w.YC(I, N) - w.BK(I, N);
  }
  const std::vector<char> excluded = run::Excluded_Points(rc, n);
  for (int i = 1; i <= npts; ++i)
    if (excluded[static_cast<std::size_t>(i - 1)] != 0) work[static_cast<std::size_t>(i - 1)] = 0.0f;
  const int window = static_cast<int>(std::lround(p.FWINDOW));
  // The length is capped at m, the size of work. For 20 points and FWINDOW 2.4 the window rounds
  // to 2, giving 4 (2 + 20) = 88.
  Fourier_Filter(rc, work, 2 * npts, p.FWINDOW, std::min(4 * (window + npts), m));
  // Accumulates onto the same BK that was subtracted from the residual above, so a second call
  // filters only what the first left over. A share of 0.5 adds the filtered value once.
  for (int i = 1; i <= npts; ++i) w.BK(static_cast<std::size_t>(i), N) += share * 2.0f * work[static_cast<std::size_t>(i) - 1];
}

}  // namespace engine::refine
