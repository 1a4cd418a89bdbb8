/*
 * Turns crystal quantities into Cartesian or rescaled ones, using the matrices, metrics and
 * lengths already stored in a cell. The functions keep no state: each works from its arguments and
 * returns a value, except the derivative table, which is filled in place. The tensor conversions
 * that need a cell share one set of factors, so each pair is an exact inverse up to rounding,
 * while B and U differ by a constant alone. Cell angles are in degrees and go through the degree
 * versions of sine and cosine.
 */
#include "orbelin/crystal/metrics.h"

#include <cmath>
#include <limits>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::crystal {

using math::Cos_Deg;
using math::Matrix_Vector_R;
using math::Sin_Deg;

namespace {

constexpr float two_pi2 = 19.739208f;
constexpr float eight_pi2 = 78.95683f;

}  // namespace

Vec3F Vector_To_Cartesian(std::string_view code, const Vec3F& v, const Cell_Type& cell) {
  // Only trailing blanks go. The comparisons take all-lower or all-upper codes, so " d" and "Bl"
  // fall through to the zero vector.
  code = text::Trim_Right(code);
  if (code == "d" || code == "D") return Matrix_Vector_R(cell.Cr_Orth_cel, v);
  if (code == "r" || code == "R")
    return Matrix_Vector_R(cell.Cr_Orth_cel, Matrix_Vector_R(cell.GR, v));
  if (code == "bl" || code == "BL") return Matrix_Vector_R(cell.BL_M, v);
  if (code == "bld" || code == "BLD")
    return Matrix_Vector_R(cell.BL_M, Matrix_Vector_R(cell.GD, v));
  return Vec3F{};
}

Vec3F Unit_Vector_To_Cartesian(std::string_view code, const Vec3F& v, const Cell_Type& cell) {
  Vec3F r = Vector_To_Cartesian(code, v, cell);
  const float n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  // A zero vector, which an unknown code also produces, skips the division and so never becomes
  // NaN.
  if (n > 0.0f)
    for (float& x : r) x /= n;
  return r;
}

// The relative variances of the lengths and angles are added as independent terms, and the root is
// scaled by the volume. With lengths 5, 6, 7 and uncertainties 0.01, 0.02, 0.005 the length part
// is 0.002^2 + 0.00333^2 + 0.00071^2.
float Cell_Volume_Sigma(const Cell_Type& cell) {
  const Vec3F& l = cell.Lengths;
  const Vec3F& sl = cell.Lengths_Sigma;
  const Vec3F& sang = cell.Angles_Sigma;
  const float slen = std::fabs(sl[0]) + std::fabs(sl[1]) + std::fabs(sl[2]);
  const float sa = std::fabs(sang[0]) + std::fabs(sang[1]) + std::fabs(sang[2]);
  if (slen < 1.0e-5f && sa < 1.0e-5f) return 0.0f;
  float s = (sl[0] / l[0]) * (sl[0] / l[0]) + (sl[1] / l[1]) * (sl[1] / l[1]) +
            (sl[2] / l[2]) * (sl[2] / l[2]);
  if (sa > 1.0e-5f) {
    const float ca = Cos_Deg(cell.Angles[0]), cb = Cos_Deg(cell.Angles[1]),
                cg = Cos_Deg(cell.Angles[2]);
    const float na = Sin_Deg(cell.Angles[0]), nb = Sin_Deg(cell.Angles[1]),
                ng = Sin_Deg(cell.Angles[2]);
    // D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg, the squared volume of a cell with unit edges. It
    // must not be zero, as it would be for a flat cell.
    const float d = (2.0f * ca * cb - cg) * cg + (1.0f - cb * cb - ca * ca);
    // dV/dalpha = V sin(alpha) (cos(alpha) - cos(beta) cos(gamma)) / D, so the
    // relative variance of each angle term carries D squared.
    auto u = [d](float sigma) {
      // Uncertainties are in degrees, but the derivative holds per radian.
      const double r = sigma * 0.017453292519943295;
      return static_cast<float>(r * r / (static_cast<double>(d) * d));
    };
    s += u(sang[0]) * na * na * (ca - cb * cg) * (ca - cb * cg) +
         u(sang[1]) * nb * nb * (cb - ca * cg) * (cb - ca * cg) +
         u(sang[2]) * ng * ng * (cg - ca * cb) * (cg - ca * cb);
  }
  return std::sqrt(s) * cell.Volume;
}

namespace {

// The factors f_ij with which beta_ij = k B_ij f_ij (f_ii = g_ii, f_12 = a* b*, ...).
Tensor6 beta_factors(const Cell_Type& cell) {
  // The mixed factors are plain products of reciprocal lengths, not the entries of GR, which would
  // also carry the cosine of the angle between the axes.
  const Vec3F& r = cell.Rec_Lengths;
  return {cell.GR[0][0], cell.GR[1][1], cell.GR[2][2], r[0] * r[1], r[0] * r[2], r[1] * r[2]};
}

}  // namespace

Tensor6 B_To_Beta(const Tensor6& b, const Cell_Type& cell) {
  const Tensor6 f = beta_factors(cell);
  Tensor6 r{};
  // The quarter is 2 pi^2 / 8 pi^2, from beta = 2 pi^2 f U and B = 8 pi^2 U. In a cubic cell of
  // edge 10, f_11 is 0.01, so B_11 = 1 gives 0.0025.
  for (int i = 0; i < 6; ++i) r[i] = 0.25f * b[i] * f[i];
  return r;
}

Tensor6 Beta_To_B(const Tensor6& beta, const Cell_Type& cell) {
  const Tensor6 f = beta_factors(cell);
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = 4.0f * beta[i] / f[i];
  return r;
}

Tensor6 Beta_To_U(const Tensor6& beta, const Cell_Type& cell) {
  const Tensor6 f = beta_factors(cell);
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = beta[i] / (two_pi2 * f[i]);
  return r;
}

Tensor6 U_To_Beta(const Tensor6& u, const Cell_Type& cell) {
  const Tensor6 f = beta_factors(cell);
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = u[i] * two_pi2 * f[i];
  return r;
}

Tensor6 B_To_U(const Tensor6& b) {
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = b[i] / eight_pi2;
  return r;
}

Tensor6 U_To_B(const Tensor6& u) {
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = u[i] * eight_pi2;
  return r;
}

Tensor6 Betas_From_Biso(float biso, const Cell_Type& cell) {
  const Mat3F& m = cell.Orth_Cr_cel;
  const float q = 0.25f * biso;
  // The rows of the inverse matrix are the reciprocal vectors, so these products form the
  // reciprocal metric, cosines included. An isotropic B therefore has mixed beta terms in an
  // oblique cell.
  auto mm = [&m](int i, int j) {
    return m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
  };
  return {q * mm(0, 0), q * mm(1, 1), q * mm(2, 2), q * mm(0, 1), q * mm(0, 2), q * mm(1, 2)};
}

Mat3F Rotation_Matrix_Axis(const Vec3F& axis, float angle, const Cell_Type* cell) {
  Vec3F v = cell ? Matrix_Vector_R(cell->Cr_Orth_cel, axis) : axis;
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The default z axis stays in force when the length is below the smallest normal float, where
  // dividing would be unreliable.
  Vec3F u{0.0f, 0.0f, 1.0f};
  if (n >= std::numeric_limits<float>::min()) u = {v[0] / n, v[1] / n, v[2] / n};
  // Rodrigues' formula: the symmetric part is c I + t u u^T and the antisymmetric part carries s.
  // For 90 degrees about z, r[0][1] = -1 and r[1][0] = 1, so x turns towards y.
  const float c = Cos_Deg(angle), s = Sin_Deg(angle), t = 1.0f - c;
  Mat3F r{};
  for (int i = 0; i < 3; ++i) r[i][i] = c + t * u[i] * u[i];
  r[0][1] = t * u[0] * u[1] - s * u[2];
  r[1][0] = t * u[0] * u[1] + s * u[2];
  r[0][2] = t * u[0] * u[2] + s * u[1];
  r[2][0] = t * u[0] * u[2] - s * u[1];
  r[1][2] = t * u[1] * u[2] - s * u[0];
  r[2][1] = t * u[1] * u[2] + s * u[0];
  return r;
}

float Isotropic_From_Aniso(const Cell_Type& cell, const Tensor6& u) {
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float as = cell.Rec_Lengths[0], bs = cell.Rec_Lengths[1], cs = cell.Rec_Lengths[2];
  const float ca = Cos_Deg(cell.Angles[0]), cb = Cos_Deg(cell.Angles[1]),
              cg = Cos_Deg(cell.Angles[2]);
  // One third of the trace of the Cartesian tensor. Each mixed term counts twice by symmetry and
  // pairs with the angle between its two axes: 12 with gamma, 13 with beta, 23 with alpha. With
  // right angles a a* = 1, leaving the mean of the first three components.
  const float sum = a * a * as * as * u[0] + b * b * bs * bs * u[1] + c * c * cs * cs * u[2] +
                    2.0f * a * b * as * bs * cg * u[3] + 2.0f * a * c * as * cs * cb * u[4] +
                    2.0f * b * c * bs * cs * ca * u[5];
  return 0.33333334f * sum;
}

void Cr_Orth_Derivatives(const Cell_Type& cell, Cr_Orth_Derivative_Table& d,
                         std::optional<char> frame) {
  // Only entries that can be nonzero are assigned below, so the table must be cleared first.
  for (Mat3F& m : d) m = Mat3F{};
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float ca = Cos_Deg(cell.Angles[0]), cb = Cos_Deg(cell.Angles[1]),
              cg = Cos_Deg(cell.Angles[2]);
  const float sa = Sin_Deg(cell.Angles[0]), sb = Sin_Deg(cell.Angles[1]),
              sg = Sin_Deg(cell.Angles[2]);
  enum { da, db, dc, dal, dbe, dga };
  if (frame && (*frame == 'A' || *frame == 'a')) {
    // [a, b cg, c cb; 0, b sg, c p; 0, 0, c q], p = (ca - cb cg)/sg, q^2 = sb^2 - p^2.
    const float p = (ca - cb * cg) / sg;
    // Later terms divide by q, so the cell must have a real volume. Derivatives of q come from q
    // dq = sb cb dbeta - p dp.
    const float q = std::sqrt(sb * sb - p * p);
    const float p_al = -sa / sg;
    const float p_be = sb * cg / sg;
    const float p_ga = (cb - ca * cg) / (sg * sg);
    d[da][0][0] = 1.0f;
    d[db][0][1] = cg;
    d[db][1][1] = sg;
    d[dc][0][2] = cb;
    d[dc][1][2] = p;
    d[dc][2][2] = q;
    d[dal][1][2] = c * p_al;
    d[dal][2][2] = -c * p * p_al / q;
    d[dbe][0][2] = -c * sb;
    d[dbe][1][2] = c * p_be;
    d[dbe][2][2] = c * (sb * cb - p * p_be) / q;
    d[dga][0][1] = -b * sg;
    d[dga][1][1] = b * cg;
    d[dga][1][2] = c * p_ga;
    d[dga][2][2] = -c * p * p_ga / q;
  } else {
    // [a w, 0, 0; a u, b sa, 0; a cb, b ca, c], u = (cg - ca cb)/sa, w^2 = sb^2 - u^2.
    const float u = (cg - ca * cb) / sa;
    // Here w plays the part of q above, and u that of p, with the same need for a value above
    // zero.
    const float w = std::sqrt(sb * sb - u * u);
    const float u_al = (cb - ca * cg) / (sa * sa);
    const float u_be = ca * sb / sa;
    const float u_ga = -sg / sa;
    d[da][0][0] = w;
    d[da][1][0] = u;
    d[da][2][0] = cb;
    d[db][1][1] = sa;
    d[db][2][1] = ca;
    d[dc][2][2] = 1.0f;
    d[dal][0][0] = -a * u * u_al / w;
    d[dal][1][0] = a * u_al;
    d[dal][1][1] = b * ca;
    d[dal][2][1] = -b * sa;
    d[dbe][0][0] = a * (sb * cb - u * u_be) / w;
    d[dbe][1][0] = a * u_be;
    d[dbe][2][0] = -a * sb;
    d[dga][0][0] = -a * u * u_ga / w;
    d[dga][1][0] = a * u_ga;
  }
}

}  // namespace orbelin::crystal
