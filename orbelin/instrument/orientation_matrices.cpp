/*
 * Builds UB by laying an orthonormal triad of the crystal onto one of the phi-axis frame, and
 * reads the cells back from UB^T UB. The two builders check their reflections and then share
 * ub_from_measured, which derives both phi-axis vectors from cell metric, wavelength and omega and
 * passes them to UB_From_Vector_Pairs. The builders report through ok and message, the matrix
 * routines through a code. Cell_from_UB goes the opposite way and can also print its results.
 */
#include "orbelin/instrument/orientation_matrices.h"

#include <cmath>
#include <ostream>

#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::instrument {

using geometry::vector3::Times;
using geometry::vector3::Transposed_Times;
using math::Acos_Deg;
using math::Asin_Deg;
using math::Cos_Deg;
using math::Sin_Deg;
using text::Write_F;

namespace {

// With g = GR this is the product of two reflections in reciprocal space, so the root of a
// vector's product with itself is its length d*: 0.2 for (1,0,0) of a cubic cell of 5.
float metric_dot(const Mat3F& g, const Vec3F& u, const Vec3F& v) {
  return geometry::vector3::Dot(u, Times(g, v));
}

// The phi-axis vector of a reflection of reciprocal length d_star and Bragg
// angle theta diffracting in the horizontal plane at crystal rotation omega.
Vec3F equatorial_vector(float d_star, float theta, float omega) {
  // The bracketed vector is the reflection in diffracting position; its zero z keeps it in the
  // horizontal plane. Turning it back by omega gives the vector in the frame of the phi axis.
  return Unapply_Phi({d_star * Cos_Deg(theta), -d_star * Sin_Deg(theta), 0.0f}, omega);
}

// UB from h_a measured at omega and h_b diffracting at omega + alpha +
// theta_b - theta_a; the vector pair is (h_first, h_second) in that order.
void ub_from_measured(float wave, const crystal::Cell_Type& cell, const Vec3F& first,
                      const Vec3F& second, bool second_measured, float omega, Mat3F& ub, bool& ok,
                      std::string& message) {
  const Vec3F& measured = second_measured ? second : first;
  const Vec3F& other = second_measured ? first : second;
  const float dm = std::sqrt(metric_dot(cell.GR, measured, measured));
  const float dx = std::sqrt(metric_dot(cell.GR, other, other));
  const float tm = Asin_Deg(0.5f * wave * dm), tx = Asin_Deg(0.5f * wave * dx);
  const float alpha = Acos_Deg(metric_dot(cell.GR, measured, other) / (dm * dx));
  const Vec3F um = equatorial_vector(dm, tm, omega);
  // A vector diffracting at omega has the azimuth omega - theta in the phi-axis frame. The
  // measured one thus lies at omega - tm and this one at omega + alpha + tx - tm - tx, exactly
  // alpha further on, as the cell demands.
  const Vec3F ux = equatorial_vector(dx, tx, omega + alpha + tx - tm);
  int code = 0;
  // Each phi-axis vector must stand at the place of its own reflection. Exchanging the vectors on
  // one side alone would match triads that do not belong together.
  if (second_measured)
    UB_From_Vector_Pairs(cell.BL_M, first, second, ux, um, ub, code);
  else
    UB_From_Vector_Pairs(cell.BL_M, first, second, um, ux, ub, code);
  if (code != 0) {
    ok = false;
    message = "Error in the calculation of UB-matrix ";
  }
}

// Lengths and angles of a metric tensor.
void cell_of_metric(const Mat3F& g, std::array<float, 6>& p) {
  for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] = std::sqrt(g[i][i]);
  // An off-diagonal element is the product of two lengths and the cosine between them, g[1][2] = b
  // c cos(alpha), so the lengths must be filled in first. The same steps serve a direct and a
  // reciprocal metric.
  p[3] = Acos_Deg(g[1][2] / (p[1] * p[2]));
  p[4] = Acos_Deg(g[2][0] / (p[2] * p[0]));
  p[5] = Acos_Deg(g[0][1] / (p[0] * p[1]));
}

}  // namespace

void UB_From_Vector_Pairs(const Mat3F& b, const Vec3F& h1, const Vec3F& h2, const Vec3F& u1,
                          const Vec3F& u2, Mat3F& ub, int& code) {
  Vec3F c1 = Times(b, h1), c2 = Times(b, h2);
  Vec3F p1 = u1, p2 = u2;
  Mat3F tc{}, tp{};
  int code_c = 0, code_p = 0;
  Orthonormal_Triad(c1, c2, tc, code_c);
  Orthonormal_Triad(p1, p2, tp, code_p);
  if (code_c != 0 || code_p != 0) {
    ub = {};
    code = -1;
    return;
  }
  // The triads are orthonormal, so the transpose of tc is its inverse and U carries the crystal
  // triad onto the phi-axis triad. As U^T U = 1, UB keeps the metric of B whatever lengths u1 and
  // u2 have.
  const Mat3F u = math::Matrix_Product_R(tp, math::Transpose_R(tc));
  ub = math::Matrix_Product_R(u, b);
  code = 0;
}

void UB_From_Two_Reflections(float wave, const crystal::Cell_Type& cell, const Vec3F& h1,
                             const Vec3F& h2, float omega, Mat3F& ub, bool& ok,
                             std::string& message) {
  ok = true;
  message = " ";
  // Parallel indices such as (1,0,0) and (2,0,0) span no plane. On this return ub keeps the
  // caller's value, whereas a failed triad sets it to zero.
  if (math::Proportional_Vectors_R(h1, h2, 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  ub_from_measured(wave, cell, h1, h2, true, omega, ub, ok, message);
}

void UB_From_Zone_And_Reflection(float wave, const crystal::Cell_Type& cell,
                                 crystal::Zone_Basis& zone, const Vec3F& h, float omega, Mat3F& ub,
                                 bool& ok, std::string& message) {
  ok = true;
  message = " ";
  const Vec3I axis = zone.Zone_Axis;
  const Vec3F uvw{static_cast<float>(axis[0]), static_cast<float>(axis[1]),
                  static_cast<float>(axis[2])};
  // The zone law h u + k v + l w = 0: for the axis [0 0 1], (1,1,0) gives 0 and passes, (1,0,1)
  // gives 1 and is refused. The margin leaves room for rounding in real indices.
  if (std::fabs(geometry::vector3::Dot(h, uvw)) > 0.01f) {
    ok = false;
    message = "The given reflection: ";
    for (float x : h) message += Write_F(x, 8, 3);
    message += " is not perpendicular to: ";
    for (float x : uvw) message += Write_F(x, 8, 3);
    return;
  }
  bool found = false;
  crystal::Integer_Vector_Search(1.0f, axis, cell, zone, found);
  if (!found) {
    ok = false;
    message = "Error in the calculation of reflection plane ";
    return;
  }
  auto as_real = [](const Vec3I& v) {
    return Vec3F{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  };
  Vec3F h2 = as_real(zone.Basis_1);
  // Two independent vectors of the zone cannot both be parallel to h, so one exchange is enough to
  // get a usable pair.
  if (math::Proportional_Vectors_R(h2, h, 3)) h2 = as_real(zone.Basis_2);
  ub_from_measured(wave, cell, h, h2, false, omega, ub, ok, message);
}

void Cell_from_UB(const Mat3F& ub, std::ostream* out, std::array<float, 6>* direct,
                  std::array<float, 6>* reciprocal, int* code) {
  const Mat3F gr = math::Matrix_Product_R(math::Transpose_R(ub), ub);
  // The determinant is judged against the product of the diagonal, which makes the test
  // independent of the cell's size: the ratio is 1 for orthogonal axes and falls to 0 as they
  // become coplanar. The negated comparison also catches NaN.
  const float det = math::Det3_R(gr);
  std::array<float, 6> dcell{}, rcell{};
  // GR of a UB without three independent columns has no inverse: no cell.
  const bool singular =
      !(det > 1.0e-12f * gr[0][0] * gr[1][1] * gr[2][2]) || !std::isfinite(det) || det <= 0.0f;
  if (!singular) {
    cell_of_metric(gr, rcell);
    cell_of_metric(math::Inverse3_Adjugate(gr), dcell);
  }
  if (code) *code = singular ? 1 : 0;
  if (direct) *direct = dcell;
  if (reciprocal) *reciprocal = rcell;
  if (!out) return;
  std::ostream& o = *out;
  o << "\n => Parameters deduced from the UB matrix \n";
  o << " => Direct     cell dimensions: ";
  for (int i = 0; i < 3; ++i) o << Write_F(dcell[static_cast<std::size_t>(i)], 12, 5);
  o << "    ";
  for (int i = 3; i < 6; ++i) o << Write_F(dcell[static_cast<std::size_t>(i)], 9, 4);
  o << "\n => Reciprocal cell dimensions: ";
  for (int i = 0; i < 3; ++i) o << Write_F(rcell[static_cast<std::size_t>(i)], 12, 8);
  o << "    ";
  for (int i = 3; i < 6; ++i) o << Write_F(rcell[static_cast<std::size_t>(i)], 9, 4);
  o << "\n\n =>  Inverse of UB-Matrix \n\n";
  o << "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)\n";
  const Mat3F inv = math::Inverse3_Adjugate(ub);
  const char* heads[] = {"          H", "          K", "          L"};
  for (int i = 0; i < 3; ++i) {
    o << heads[i];
    for (int j = 0; j < 3; ++j) o << Write_F(inv[i][j], 14, 8);
    o << '\n';
  }
  float angles[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Component i of reciprocal axis j over the length of that axis is the cosine between it and
      // diffractometer axis i. For UB = 0.2 times the unit matrix this is 1 on the diagonal (0
      // degrees) and 0 elsewhere (90 degrees). A zero length can give 0/0, a NaN that the
      // comparison with 1 would let through, hence the separate test.
      const float x = ub[i][j] / rcell[static_cast<std::size_t>(j)];
      // A cosine above 1 (rounding, or a zero axis) gets the error line; its
      // angle is Acos_Deg's, 0, never a value left from an earlier report.
      if (x > 1.0f || std::isnan(x))
        o << " Error x >1.0! Values of x,ub,acal: " << text::Write_E(x, 12, 4)
          << text::Write_E(ub[i][j], 12, 4)
          << text::Write_E(dcell[static_cast<std::size_t>(i)], 12, 4) << '\n';
      angles[i][j] = std::isnan(x) ? 0.0f : Acos_Deg(x);
    }
  o << "\n    With all diffractometer angles set to 0, the angles between the \n";
  o << "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...\n";
  const char* rows[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                        "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 0; i < 3; ++i) {
    o << rows[i];
    for (int j = 0; j < 3; ++j) o << Write_F(angles[i][j], 12, 4);
    o << ")\n";
  }
}

}  // namespace orbelin::instrument
