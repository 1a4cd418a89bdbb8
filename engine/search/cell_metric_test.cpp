/*
 * Checks the vector routines against results worked by hand, and one oblique cell by a round trip.
 * Each comparison goes component by component with an absolute tolerance near single-precision
 * rounding. The spherical cases also cover Cell_Metric_A, whose in-plane axes are set by the angle
 * gamma alone.
 */
#include "engine/search/cell_metric.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/search/magnetic_frames.h"
#include "orbelin/crystal/cell.h"

namespace engine::search {
namespace {

void expect_near(const orbelin::Vec3F& got, const orbelin::Vec3F& want, const char* what) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2.0e-6f) << what << " component " << i;
}

TEST(CellMetric, SphericalVectorsOnCellAxes) {
  struct Row {
    float L, phi, theta, gamma;
    orbelin::Vec3F out;
    const char* what;
  };
  // The last row follows from unit vectors 120 degrees apart: their sum has length 1 and lies 60
  // degrees from a, so L = 1 gives components 1 and 1.
  const Row rows[] = {
      {2.0f, 0.0f, 90.0f, 90.0f, {2, 0, 0}, "along a"},
      {2.0f, 90.0f, 90.0f, 90.0f, {0, 2, 0}, "along b"},
      {2.0f, 37.0f, 0.0f, 75.0f, {0, 0, 2}, "along the normal, whatever phi"},
      {1.0f, 60.0f, 90.0f, 120.0f, {1, 1, 0}, "the bisector of a hexagonal a and b"},
  };
  for (const Row& r : rows) expect_near(Cell_Metric_A(r.L, r.phi, r.theta, r.gamma), r.out, r.what);

  const orbelin::Mat3F I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const float st = std::sin(0.7f), ct = std::cos(0.7f), sp = std::sin(1.1f), cp = std::cos(1.1f);
  // Degrees per radian: the expected vector is formed from radians, the routine takes degrees.
  const float deg = 57.29577951f;
  const orbelin::Vec3F cart{3.0f * st * cp, 3.0f * st * sp, 3.0f * ct};
  expect_near(Cell_Metric_B(3.0f, 1.1f * deg, 0.7f * deg, I, {1, 1, 1}), cart, "identity");
  const orbelin::Mat3F cubic{{{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}};
  expect_near(Cell_Metric_B(3.0f, 1.1f * deg, 0.7f * deg, cubic, {4, 4, 4}), cart, "cubic cell of edge 4");
  // An oblique cell: the components rebuild the Cartesian vector.
  orbelin::crystal::Cell_Type c;
  orbelin::crystal::Build_Crystal_Cell({5.1f, 6.2f, 7.3f}, {80.0f, 105.0f, 95.0f}, c);
  const orbelin::Vec3F m = Cell_Metric_B(3.0f, 1.1f * deg, 0.7f * deg, c.Orth_Cr_cel, c.Lengths);
  for (std::size_t i = 0; i < 3; ++i) {
    float v = 0.0f;
    // Dividing by the edge turns a component along a unit axis into a fractional one, which
    // Cr_Orth_cel takes back to Cartesian.
    for (std::size_t j = 0; j < 3; ++j) v += c.Cr_Orth_cel[i][j] * m[j] / c.Lengths[j];
    EXPECT_NEAR(v, cart[i], 2.0e-5f);
  }
}

TEST(CellMetric, OperatorsAndSettings) {
  const orbelin::Mat3F I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const orbelin::Vec3F v{0.1f, 0.2f, 0.3f}, t{0.5f, 0.5f, 0.0f};
  expect_near(Frac_To_Cart(I, v, t, 0), v, "a direction");
  expect_near(Frac_To_Cart(I, v, t, 1), {0.6f, 0.7f, 0.3f}, "a position");
  const orbelin::Mat3F R{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // the four-fold about c
  // R v = (-0.2, 0.1, 0.3), and adding t gives (0.3, 0.6, 0.3).
  expect_near(Frac_To_Cart(R, v, t, 1), {0.3f, 0.6f, 0.3f}, "the four-fold with a translation");
  // Orthonormal columns: the components of v - o in their frame.
  const float c = std::sqrt(0.5f);
  const orbelin::Mat3F Q{{{c, -c, 0}, {c, c, 0}, {0, 0, 1}}};
  orbelin::Vec3F w{1.0f, 2.0f, 3.0f};
  Setting_Change_Vector(Q, {0.5f, 0.5f, 0.5f}, w);
  // Here v - o = (0.5, 1.5, 2.5), projected on the columns (c, c, 0), (-c, c, 0) and (0, 0, 1) of
  // Q.
  expect_near(w, {(0.5f + 1.5f) * c, (-0.5f + 1.5f) * c, 2.5f}, "setting change");
}

}  // namespace
}  // namespace engine::search
