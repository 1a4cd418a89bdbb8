/*
 * Turns a density map into a short list of distinct peaks. Search_Peaks_Rho rescales the map to
 * integers, walks a falling threshold over the grid points of the asymmetric unit, and passes each
 * local maximum through Refine_Peak_Position to Add_Unique_Peak. That last step moves the position
 * into the asymmetric unit and drops it when a listed peak already covers it. The running count
 * n_peaks and the matrix `peaks` carry the state between steps: only columns below n_peaks count
 * as listed. Because stronger peaks come first, the copy that stays is normally the strongest.
 */
#include "orbelin/contour/peak_search.h"

#include <algorithm>
#include <cmath>

#include "orbelin/geometry/primitives.h"

namespace orbelin::contour {

namespace {

Vec3F Reduce(const Vec3F& x) { return {Reduce_Fraction(x[0]), Reduce_Fraction(x[1]), Reduce_Fraction(x[2])}; }

// The first image under the operators that lies in the asymmetric unit
// (within 1e-5 above its upper limits); the image under the last operator
// when none does.
Vec3F To_Asymmetric_Unit(const Vec3F& x, const symmetry::Spg_Record& spg) {
  // Bounded by both the stated multiplicity and the operators held, so a short list is not
  // overrun. With no operators the loop is skipped and the reduced input comes back.
  const int n = std::min<int>(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  Vec3F image = Reduce(x);
  for (int s = 0; s < n; ++s) {
    image = Reduce(symmetry::Apply_Sym_Op(spg.Sym_Op[static_cast<std::size_t>(s)], x));
    bool inside = true;
    for (std::size_t a = 0; a < 3; ++a)
      inside = inside && spg.Asym_Unit[a][0] <= image[a] && image[a] <= spg.Asym_Unit[a][1] + 1e-5f;
    if (inside) return image;
  }
  return image;
}

// Distance from x to the nearest lattice image of y.
float Minimum_Image_Distance(const Vec3F& x, const Vec3F& y, const crystal::Cell_Type& cell) {
  Vec3F d{};
  // Rounding removes whole translations per axis: from 0.996 to 0.004 the difference -0.992
  // becomes 0.008, which is 0.08 angstrom on a 10 angstrom axis.
  for (std::size_t a = 0; a < 3; ++a) d[a] = y[a] - x[a] - std::round(y[a] - x[a]);
  float best = geometry::Distance_Primitive(x, {x[0] + d[0], x[1] + d[1], x[2] + d[2]}, cell);
  // In an oblique cell the nearest image may lie one translation further.
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        if (a == 0 && b == 0 && c == 0) continue;
        const Vec3F z{x[0] + d[0] + static_cast<float>(a), x[1] + d[1] + static_cast<float>(b),
                      x[2] + d[2] + static_cast<float>(c)};
        best = std::min(best, geometry::Distance_Primitive(x, z, cell));
      }
  return best;
}

// Compares x with every operator image of each listed peak, so x itself need not be expanded. The
// max(n, 1) below keeps one pass for a record without operators, which then compares against the
// listed position as it stands.
bool Is_Duplicate(const Vec3F& x, const symmetry::Spg_Record& spg, const crystal::Cell_Type& cell,
                  int n_peaks, const Matrix<float>& peaks) {
  const int n = std::min<int>(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  for (int p = 0; p < n_peaks; ++p) {
    const auto pp = static_cast<std::size_t>(p);
    const Vec3F listed{peaks(0, pp), peaks(1, pp), peaks(2, pp)};
    for (int s = 0; s < std::max(n, 1); ++s) {
      const Vec3F image =
          n > 0 ? Reduce(symmetry::Apply_Sym_Op(spg.Sym_Op[static_cast<std::size_t>(s)], listed)) : listed;
      if (Minimum_Image_Distance(x, image, cell) <= duplicate_distance) return true;
    }
  }
  return false;
}

void Store(Matrix<float>& peaks, int column, const Vec3F& x, float value) {
  const auto c = static_cast<std::size_t>(column);
  peaks(0, c) = x[0];
  peaks(1, c) = x[1];
  peaks(2, c) = x[2];
  peaks(3, c) = value;
}

// Index range of the search along one axis (0-based, unwrapped): a negative
// lower limit starts one grid step lower; the last index is at most n - 1.
std::array<int, 2> Search_Range(int n, float lo, float hi) {
  // For n = 8, limits 0 and 0.5 give 0..4, limits 0 and 1 give 0..7, and a lower limit of -0.25
  // gives -3. Callers must therefore accept negative indices.
  const int first = lo >= 0.0f ? static_cast<int>(std::lround(static_cast<float>(n) * lo))
                               : static_cast<int>(std::lround(static_cast<float>(n) * lo)) - 1;
  const int last = std::min(static_cast<int>(std::lround(static_cast<float>(n) * hi)), n - 1);
  return {first, last};
}

}  // namespace

Vec3F Refine_Peak_Position(const Scaled_Map& m, int i, int j, int k) {
  auto L = [&](int dx, int dy, int dz) {
    // Values below 1 are raised to 1, whose logarithm is 0. Zero and negative neighbours would
    // otherwise put infinities or NaN into the sums.
    return std::log(static_cast<float>(std::max(m.wrapped(i + dx, j + dy, k + dz), 1)));
  };
  const float l0 = L(0, 0, 0);
  // Sums over the 19 points; F the axis pairs, E the four-point planes.
  const float fx = L(-1, 0, 0) + L(1, 0, 0), fy = L(0, -1, 0) + L(0, 1, 0), fz = L(0, 0, -1) + L(0, 0, 1);
  float exy = 0, exz = 0, eyz = 0, sxy = 0, sxz = 0, syz = 0;
  float gx = L(1, 0, 0) - L(-1, 0, 0), gy = L(0, 1, 0) - L(0, -1, 0), gz = L(0, 0, 1) - L(0, 0, -1);
  for (int a : {-1, 1})
    for (int b : {-1, 1}) {
      const float lxy = L(a, b, 0), lxz = L(a, 0, b), lyz = L(0, a, b);
      exy += lxy;
      exz += lxz;
      eyz += lyz;
      sxy += static_cast<float>(a * b) * lxy;
      sxz += static_cast<float>(a * b) * lxz;
      syz += static_cast<float>(a * b) * lyz;
      // Every point off the centre plane of an axis adds its signed logarithm to that axis's
      // slope: two axis points and eight diagonal ones.
      gx += static_cast<float>(a) * (lxy + lxz);
      gy += static_cast<float>(b) * lxy + static_cast<float>(a) * lyz;
      gz += static_cast<float>(b) * (lxz + lyz);
    }
  // Least-squares slopes: the squared offsets along one axis sum to 10 over the 19 points, and the
  // squared products a * b in one plane sum to 4.
  const float bx = gx / 10.0f, by = gy / 10.0f, bz = gz / 10.0f;
  const float cxy = sxy / 4.0f, cxz = sxz / 4.0f, cyz = syz / 4.0f;
  // Second derivatives of the same fit. The weights cancel a constant map (2 - 10 - 24 + 40 - 8 =
  // 0), and for x * x / 2 they give (1 + 5 * 4) / 21 = 1.
  const float hxx = (fx - 10.0f * l0 - 6.0f * (fy + fz) + 5.0f * (exy + exz) - 2.0f * eyz) / 21.0f;
  const float hyy = (fy - 10.0f * l0 - 6.0f * (fx + fz) + 5.0f * (exy + eyz) - 2.0f * exz) / 21.0f;
  const float hzz = (fz - 10.0f * l0 - 6.0f * (fx + fy) + 5.0f * (exz + eyz) - 2.0f * exy) / 21.0f;
  // H d = -g by Cramer's rule.
  const Mat3F h{{{hxx, cxy, cxz}, {cxy, hyy, cyz}, {cxz, cyz, hzz}}};
  auto det = [](const Mat3F& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const float dh = det(h);
  Vec3F shift{0, 0, 0};
  // A singular matrix has no unique stationary point, so the shift stays zero and the grid point
  // itself is used.
  if (dh != 0.0f) {
    const Vec3F g{-bx, -by, -bz};
    bool ok = true;
    for (std::size_t c = 0; c < 3; ++c) {
      Mat3F hc = h;
      for (std::size_t r = 0; r < 3; ++r) hc[r][c] = g[r];
      shift[c] = det(hc) / dh;
      ok = ok && std::isfinite(shift[c]) && std::fabs(shift[c]) <= 1.0f;
    }
    // One component beyond a grid step, or not finite, discards all three, since the components
    // come from one joint solution.
    if (!ok) shift = {0, 0, 0};
  }
  const std::array<int, 3> n{m.nx, m.ny, m.nz}, idx{i, j, k};
  Vec3F x{};
  for (std::size_t a = 0; a < 3; ++a) {
    float v = Reduce_Fraction((static_cast<float>(idx[a]) + shift[a]) / static_cast<float>(n[a]));
    // Positions within 0.001 of either end of the cell become exactly 0, so 0.9995 and 0.0004 both
    // give 0 and the result stays below 1.
    if (std::fabs(v) < 0.001f) v = 0.0f;
    if (std::fabs(v - 1.0f) < 0.001f) v = 0.0f;
    x[a] = v;
  }
  return x;
}

bool Add_Unique_Peak(const std::array<float, 4>& peak, const symmetry::Spg_Record& spg,
                     const crystal::Cell_Type& cell, int& n_peaks, Matrix<float>& peaks) {
  const Vec3F x = To_Asymmetric_Unit({peak[0], peak[1], peak[2]}, spg);
  if (n_peaks > 0 && Is_Duplicate(x, spg, cell, n_peaks, peaks)) return false;
  // Grows by a single column and copies the old contents first, because the listed peaks are
  // needed by later duplicate tests.
  if (peaks.rows() < 4 || static_cast<int>(peaks.cols()) <= n_peaks) {
    Matrix<float> grown(std::max<std::size_t>(peaks.rows(), 4), static_cast<std::size_t>(n_peaks + 1));
    for (std::size_t r = 0; r < peaks.rows(); ++r)
      for (std::size_t c = 0; c < std::min(peaks.cols(), grown.cols()); ++c) grown(r, c) = peaks(r, c);
    peaks = std::move(grown);
  }
  Store(peaks, n_peaks, x, peak[3]);
  ++n_peaks;
  return true;
}

void Search_Peaks_Rho(const Rho_Map& rho, const symmetry::Spg_Record& spg,
                      const crystal::Cell_Type& cell, int& n_peaks, Matrix<float>& peaks,
                      bool absolute_value) {
  Contour_Error.clear();
  // n_peaks is both input and output: the wanted count is saved before the variable becomes the
  // running count. A negative request counts as zero.
  const int wanted = std::max(n_peaks, 0);
  n_peaks = 0;
  if (peaks.rows() < 4 || static_cast<int>(peaks.cols()) < wanted)
    peaks = Matrix<float>(std::max<std::size_t>(peaks.rows(), 4),
                          std::max(peaks.cols(), static_cast<std::size_t>(wanted)));
  std::fill(peaks.data(), peaks.data() + peaks.rows() * peaks.cols(), 0.0f);
  if (wanted == 0 || rho.nx <= 0 || rho.ny <= 0 || rho.nz <= 0) return;
  const auto [lo, hi] = std::minmax_element(rho.v.begin(), rho.v.end());
  // The largest magnitude of either sign, so a map running from -5 to 1 is scaled by 5 and its
  // maximum becomes 200 out of 1000.
  const float scale_by = std::max(*hi, -*lo);
  // A map without any magnitude has no peak.
  if (!(scale_by > 0.0f)) return;
  Scaled_Map scaled(rho.nx, rho.ny, rho.nz);
  for (std::size_t p = 0; p < rho.v.size(); ++p) {
    int s = static_cast<int>(std::lround(1000.0f * rho.v[p] / scale_by));
    // Folding the sign turns deep minima into maxima. Without it negative values stay negative and
    // never exceed a threshold, as the lowest one is 0.
    scaled.v[p] = absolute_value ? std::abs(s) : s;
  }
  const auto rx = Search_Range(rho.nx, spg.Asym_Unit[0][0], spg.Asym_Unit[0][1]);
  const auto ry = Search_Range(rho.ny, spg.Asym_Unit[1][0], spg.Asym_Unit[1][1]);
  const auto rz = Search_Range(rho.nz, spg.Asym_Unit[2][0], spg.Asym_Unit[2][1]);
  // Each pass rescans all points, and peaks listed earlier are turned away as duplicates. Within
  // one pass the grid order decides: 985 and 989 both first pass at 980, so 985 may be listed
  // ahead of 989.
  for (int threshold = 1000; threshold >= 0; threshold -= 10) {
    for (int k = rz[0]; k <= rz[1]; ++k)
      for (int j = ry[0]; j <= ry[1]; ++j)
        for (int i = rx[0]; i <= rx[1]; ++i) {
          const int v = scaled.wrapped(i, j, k);
          if (v <= threshold) continue;
          // Strictly above the 9 neighbours that precede the point in the
          // z, y, x order, at least equal to the 9 that follow it.
          bool candidate = true;
          for (int dz = -1; dz <= 1 && candidate; ++dz)
            for (int dy = -1; dy <= 1 && candidate; ++dy)
              for (int dx = -1; dx <= 1 && candidate; ++dx) {
                const int moved = (dx != 0) + (dy != 0) + (dz != 0);
                if (moved == 0 || moved == 3) continue;
                const int w = scaled.wrapped(i + dx, j + dy, k + dz);
                // The uneven comparison settles ties: of two equal neighbours along x, the one
                // with the lower index passes and the other fails, so a flat pair gives one
                // candidate instead of two or none.
                const bool before = dz < 0 || (dz == 0 && (dy < 0 || (dy == 0 && dx < 0)));
                candidate = before ? v > w : v >= w;
              }
          if (!candidate) continue;
          const Vec3F refined = Refine_Peak_Position(scaled, Grid3<int>::Wrap(i, rho.nx),
                                                     Grid3<int>::Wrap(j, rho.ny), Grid3<int>::Wrap(k, rho.nz));
          // Taken from the unscaled map, so the stored height keeps its sign and full precision.
          const float value = rho.wrapped(i, j, k);
          Add_Unique_Peak({refined[0], refined[1], refined[2], value}, spg, cell, n_peaks, peaks);
          if (n_peaks == wanted) return;
        }
  }
}

}  // namespace orbelin::contour
