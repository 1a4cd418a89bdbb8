/*
 * Builds a Cartesian frame from a cell's reciprocal metric and uses it to place lattice points,
 * observed spots and cell axes in one coordinate system. GET_RECIP_TO_CART supplies the matrix to
 * both list generators and to RECIP_CELL_3D, and everything is passed on through the shared
 * Reciprocal_Space. Each generator sizes its index box first and refuses it before touching a
 * table; otherwise it allocates for the whole box, keeps the points within the resolution limit
 * and trims the tables to the count. LIST_REFLEC_3D and RECIP_CELL_3D take (100) and (010) as
 * frame vectors, so their coordinates of the first display cell agree.
 */
#include "visualiser/reciprocal/lattice_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbelin/math/algebra3d.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/reflections/reflection_records.h"
#include "visualiser/reciprocal/metric.h"

namespace visualiser::reciprocal {

namespace math = orbelin::math;

namespace {

// Candidates for the third reflection that completes a frame, in the order
// they are tried.
constexpr std::array<Vec3F, 16> Third_Reflections = {{{1, 0, 0},
                                                      {0, 1, 0},
                                                      {0, 0, 1},
                                                      {1, 1, 0},
                                                      {1, 0, 1},
                                                      {0, 1, 1},
                                                      {-1, 1, 0},
                                                      {-1, 0, 1},
                                                      {0, -1, 1},
                                                      {1, 1, 1},
                                                      {-1, 1, 1},
                                                      {1, -1, 1},
                                                      {1, 1, -1},
                                                      {-1, -1, 1},
                                                      {-1, 1, -1},
                                                      {1, -1, -1}}};

constexpr char Zero_Message[] = "Number of estimated reflections was zero!";
constexpr char Too_Many_Message[] =
    "Too many reflections within d_min to be listed: give a larger d_min!";

// The half-width of the index range along a reciprocal length within 1/d_min:
// nint(s / length) + 1, or -1 when it cannot be formed (d_min not positive,
// a zero length, a box beyond the generators' limit).
long long Half_Range(float s, float length) {
  // Written as negated comparisons so that a NaN is refused along with zero and negative values.
  if (!(s > 0.0f) || !(length > 0.0f)) return -1;
  const double q = static_cast<double>(s) / length;
  // Tested before llround, whose result is unspecified for values that do not fit.
  if (!std::isfinite(q) || q > 1.0e7) return -1;
  // The extra step makes up for rounding down: s = 1 and length = 0.3 give q = 3.33, rounded to 3,
  // and a half-width of 4.
  return static_cast<long long>(std::llround(q)) + 1;
}

// The error of a refused box: nothing changes but the flag.
void Refuse(Reciprocal_Space& rs, bool too_many) {
  orbelin::messages::Error_Message_Box(too_many ? Too_Many_Message : Zero_Message);
  rs.Error_Flag = true;
}

Vec3F Scaled_Sum(float a, const Vec3F& u, float b, const Vec3F& v) {
  return {a * u[0] + b * v[0], a * u[1] + b * v[1], a * u[2] + b * v[2]};
}

Vec3I Nearest_Indices(const Vec3F& v) { return {Nint(v[0]), Nint(v[1]), Nint(v[2])}; }

}  // namespace

int Nint(float x) { return static_cast<int>(std::lround(x)); }

// Discards the old contents and treats a negative n as zero. N_Spots is not touched, so the caller
// has to set it.
void Spot_Table::Reallocate(int n) {
  const auto size = static_cast<std::size_t>(std::max(n, 0));
  Values.assign(size, std::array<float, 5>{});
  Inside.assign(size, false);
  Hkl.assign(size, Vec3I{});
}

Mat3F GET_RECIP_TO_CART(Reciprocal_Space& rs, const Vec3F& h1, const Vec3F& h2, float /*d_min*/,
                        const Cell_Type& cell) {
  const Mat3F& gr = cell.GR;
  // h1 and h2 must be non-zero and not parallel: s1, s2 and the sine of their angle are all
  // divisors below.
  const float s1 = Metric_Norm(h1, gr), s2 = Metric_Norm(h2, gr);
  float cos_phi = Metric_Dot(h1, gr, h2) / (s1 * s2);
  // Rounding can take the squared cosine just above 1, which would make the square root below NaN.
  const float cos2 = std::min(cos_phi * cos_phi, 1.0f);
  const float sin_phi = std::sqrt(1.0f - cos2);
  const Vec3F a{s1, 0.0f, 0.0f};
  const Vec3F b{s2 * cos_phi, s2 * sin_phi, 0.0f};
  rs.Spot_Radius = 0.7f * s1;

  // The third reflection: the first candidate that makes a volume with h1
  // and h2, turned round when it makes it on the other side.
  Vec3F h3 = Third_Reflections.back();
  float t = math::Triple_Product_R(h1, h2, h3);
  for (const Vec3F& candidate : Third_Reflections) {
    const float tc = math::Triple_Product_R(h1, h2, candidate);
    if (tc > 0.1f) {
      h3 = candidate;
      t = tc;
      break;
    }
    // Turning the candidate round keeps h1, h2, h3 right-handed, which the positive z3 below
    // relies on. With h1 = (1,0,0) and h2 = (0,-1,0) the first two candidates give 0 and (0,0,1)
    // gives -1, so h3 becomes (0,0,-1) and t becomes 1.
    if (-tc > 0.1f) {
      h3 = {-candidate[0], -candidate[1], -candidate[2]};
      t = -tc;
      break;
    }
  }
  const float x3 = Metric_Dot(h1, gr, h3) / s1;
  const float rec_volume = std::sqrt(std::max(math::Det3_R(gr), 0.0f));
  // Height is volume over base area: |t| reciprocal cells divided by the parallelogram of h1* and
  // h2*. For a cubic cell with a* = 0.2 the determinant is 0.000064, its root 0.008, and 0.008 /
  // 0.04 gives z3 = 0.2.
  const float z3 = std::fabs(t) * rec_volume / (s1 * s2 * sin_phi);
  // Solves h2* . h3* = b[0] x3 + b[1] y3 for y3, so x3 must be known first.
  const float y3 = (Metric_Dot(h2, gr, h3) - b[0] * x3) / b[1];

  // M H^T = C^T with the rows of C the Cartesian h1*, h2*, h3*.
  const Mat3F c_t{{{a[0], b[0], x3}, {a[1], b[1], y3}, {a[2], b[2], z3}}};
  const Mat3F h_t{{{h1[0], h2[0], h3[0]}, {h1[1], h2[1], h3[1]}, {h1[2], h2[2], h3[2]}}};
  return math::Matrix_Product_R(c_t, math::Inverse3_Adjugate(h_t));
}

void LIST_REFLEC_PLANE(Reciprocal_Space& rs, const Vec3F& h1, const Vec3F& h2, float d_min) {
  const Cell_Type& cell = rs.Display_Cells[0];
  const float s = 1.0f / d_min;
  const long long i_max = Half_Range(s, Metric_Norm(h1, cell.GR));
  const long long j_max = Half_Range(s, Metric_Norm(h2, cell.GR));
  if (i_max < 0 || j_max < 0) return Refuse(rs, false);
  // Cannot overflow: Half_Range caps each half-width near 1e7, so the product stays around 4e14.
  const long long n = (2 * i_max + 1) * (2 * j_max + 1);
  if (n > Max_Generated_Points) return Refuse(rs, true);

  // Formed only after the refusals, because the call overwrites Spot_Radius and a refused list
  // must leave it alone.
  const Mat3F m = GET_RECIP_TO_CART(rs, h1, h2, d_min, cell);
  orbelin::reflections::Allocate_Refl_Set(rs.Gen_Reflections, static_cast<int>(n));
  rs.Gen_Cartesian.assign(static_cast<std::size_t>(n), Vec3F{});
  int count = 0;
  for (long long i = -i_max; i <= i_max; ++i)
    for (long long j = -j_max; j <= j_max; ++j) {
      if (i == 0 && j == 0) continue;
      const Vec3F v = Scaled_Sum(static_cast<float>(i), h1, static_cast<float>(j), h2);
      const float length = Metric_Norm(v, cell.GR);
      if (!(length > 0.0f)) continue;
      const float d = 1.0f / length;
      if (d < d_min) continue;
      auto& r = rs.Gen_Reflections.Ref[static_cast<std::size_t>(count)];
      // The stored indices are rounded since h1 and h2 may be fractional; the position below uses
      // the unrounded vector.
      r.H = Nearest_Indices(v);
      r.S = d;
      rs.Gen_Cartesian[static_cast<std::size_t>(count)] = math::Matrix_Vector_R(m, v);
      ++count;
    }
  rs.Gen_Reflections.Ref.resize(static_cast<std::size_t>(count));
  rs.Gen_Reflections.NRef = count;
  rs.Gen_Cartesian.resize(static_cast<std::size_t>(count));
}

void LIST_REFLEC_3D(Reciprocal_Space& rs, const std::optional<Mat3F>& rotation) {
  const Cell_Type& cell = rs.Display_Cells[0];
  const float s = 1.0f / rs.D_Min;
  // The box comes from Rec_Lengths but the resolution test below from GR, so both must describe
  // the same cell.
  const long long h_max = Half_Range(s, cell.Rec_Lengths[0]);
  const long long k_max = Half_Range(s, cell.Rec_Lengths[1]);
  const long long l_max = Half_Range(s, cell.Rec_Lengths[2]);
  if (h_max < 0 || k_max < 0 || l_max < 0) return Refuse(rs, false);
  // Multiplied as doubles because three half-widths near 1e7 would give about 8e21, beyond long
  // long. Once the limit is passed, the count is small enough to convert back exactly.
  const double box = static_cast<double>(2 * h_max + 1) * static_cast<double>(2 * k_max + 1) *
                     static_cast<double>(2 * l_max + 1);
  if (box > static_cast<double>(Max_Generated_Points)) return Refuse(rs, true);

  const Mat3F m = GET_RECIP_TO_CART(rs, {1, 0, 0}, {0, 1, 0}, rs.D_Min, cell);
  const auto n = static_cast<std::size_t>(box);
  orbelin::reflections::Allocate_Refl_Set(rs.Gen_Reflections, static_cast<int>(n));
  rs.Gen_Cartesian.assign(n, Vec3F{});
  std::size_t count = 0;
  for (long long h = -h_max; h <= h_max; ++h)
    for (long long k = -k_max; k <= k_max; ++k)
      for (long long l = -l_max; l <= l_max; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3F v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        const float length = Metric_Norm(v, cell.GR);
        if (!(length > 0.0f) || 1.0f / length < rs.D_Min) continue;
        auto& r = rs.Gen_Reflections.Ref[count];
        r.H = {static_cast<int>(h), static_cast<int>(k), static_cast<int>(l)};
        // Holds 1/d, whereas LIST_REFLEC_PLANE stores d in the same field: a point at d = 2 has
        // 0.5 here and 2 there.
        r.S = length;
        rs.Gen_Cartesian[count] = math::Matrix_Vector_R(m, v);
        ++count;
      }
  rs.Gen_Reflections.Ref.resize(count);
  rs.Gen_Reflections.NRef = static_cast<int>(count);
  rs.Gen_Cartesian.resize(count);

  const int n_obs = rs.Obs_Reflections.NRef;
  // Without observed reflections the existing spot table and Measured_Count stay as they are.
  if (n_obs == 0) return;
  Spot_Table& spots = rs.Spots;
  spots.Reallocate(n_obs);
  for (int i = 0; i < n_obs; ++i) {
    const auto& r = rs.Obs_Reflections.Ref[static_cast<std::size_t>(i)];
    const auto u = static_cast<std::size_t>(i);
    Vec3F xyz = math::Matrix_Vector_R(m, To_Real(r.H));
    // Only the spots are turned; Gen_Cartesian stays in the unrotated frame.
    if (rotation) xyz = math::Matrix_Vector_R(*rotation, xyz);
    auto& v = spots.Values[u];
    v[0] = xyz[0];
    v[1] = xyz[1];
    v[2] = xyz[2];
    // An observed reflection keeps its sin(theta)/lambda, 1/(2d).
    v[4] = r.S > 0.0f ? 0.5f / r.S : 0.0f;
    v[3] = rs.Intensity_Mode == 1 ? r.Fc : rs.Intensity_Mode == 2 ? r.Aux1 : r.Fo;
    spots.Inside[u] = true;
    // Spot i comes from observed reflection i and keeps its indices, whatever the rotation.
    spots.Hkl[u] = r.H;
  }
  spots.N_Spots = n_obs;
  rs.Measured_Count = n_obs;
}

void REFLEC_OBS_LIMITS(Reciprocal_Space& rs) {
  // Cleared before the early return, so that limits from an earlier set do not survive an empty
  // one.
  rs.Layer_Range = {};
  rs.Layer = {};
  const int n = rs.Obs_Reflections.NRef;
  if (n <= 0) return;
  for (int d = 0; d < 3; ++d) {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int i = 0; i < n; ++i) {
      const int v = rs.Obs_Reflections.Ref[static_cast<std::size_t>(i)].H[d];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    rs.Layer_Range[d] = {lo, hi};
    // Starts at layer 0, or at the lowest index when that is positive: a range of -4 to 6 gives 0,
    // a range of 2 to 6 gives 2.
    rs.Layer[d] = std::max(lo, 0);
  }
}

void RECIP_CELL_3D(Reciprocal_Space& rs) {
  const int n = std::clamp(rs.N_Display_Cells, 0, Max_Display_Cells);
  for (int c = 0; c < n; ++c) {
    const Mat3F m = GET_RECIP_TO_CART(rs, {1, 0, 0}, {0, 1, 0}, rs.D_Min, rs.Display_Cells[c]);
    auto& vectors = rs.Cell_Vectors[c];
    vectors[0] = {0, 0, 0};
    // Entry 0 is the origin and entries 1 to 3 are the columns of m, the images of (100), (010)
    // and (001).
    for (int k = 0; k < 3; ++k) vectors[k + 1] = {m[0][k], m[1][k], m[2][k]};
    // Only the first cell defines the way back from Cartesian coordinates to indices, as it is
    // also the cell the generators list.
    if (c == 0) rs.Cart_To_Hkl = math::Inverse3_Adjugate(m);
  }
  // Replaces the whole view copy, so anything applied to it earlier is lost.
  rs.Cell_Vectors_View = rs.Cell_Vectors;
}

}  // namespace visualiser::reciprocal
