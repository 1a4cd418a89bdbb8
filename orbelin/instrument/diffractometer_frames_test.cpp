/*
 * Compares the rotations, angle reductions, triad and d-spacing functions with values worked out
 * by hand, and checks forward transformations by undoing them with the same angles. Failure codes
 * are tested together with what the outputs hold afterwards. The last test runs over the triclinic
 * cells of the four-circle fixture and ties the direct route from hkl to the route through the B
 * matrix.
 */
#include "orbelin/instrument/diffractometer_frames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/geometry_fixtures_test.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {
namespace {

using testing::expect_vector_near;

TEST(DiffractometerFrames, RotationsAndTheirInverses) {
  // Phi turns a vector by -a about z, X is the rotation about y, Psi about x.
  expect_vector_near(Apply_Phi({1, 0, 0}, 90.0f), {0, -1, 0}, 1e-6, "Phi");
  expect_vector_near(Unapply_Phi({1, 0, 0}, 90.0f), {0, 1, 0}, 1e-6, "Phi^T");
  const Vec3F x = geometry::vector3::Times(Chi_Rotation_Matrix(90.0f), {1, 0, 0});
  expect_vector_near(x, {0, 0, -1}, 1e-6, "X");
  const Vec3F p = geometry::vector3::Times(Psi_Rotation_Matrix(90.0f), {0, 1, 0});
  expect_vector_near(p, {0, 0, 1}, 1e-6, "Psi");

  const Vec3F z1{0.3f, -0.2f, 0.45f};
  expect_vector_near(Z1_From_Z4(Z4_From_Z1(z1, 33.0f, -71.0f, 142.0f), 33.0f, -71.0f, 142.0f), z1,
                     1e-6, "z4 and back");
  expect_vector_near(Unapply_Chi_Phi(Apply_Chi_Phi(z1, 12.0f, -99.0f), 12.0f, -99.0f), z1, 1e-6,
                     "z3 and back");
  // The four-circle vector is the detector vector at (2theta, 0) taken back
  // through the setting.
  const Vec3F a = Z1_From_Four_Circle(1.3f, 48.0f, 30.0f, 61.0f, -17.0f);
  const Vec3F b = Z1_From_Gamma_Omega(1.3f, 48.0f, 30.0f, 61.0f, -17.0f);
  expect_vector_near(a, b, 1e-6, "four circle");
  // cos 2theta = cos gamma cos nu on the detector sphere.
  const Vec3F z4 = Z4_From_Detector_Angles(1.5f, 40.0f, 25.0f);
  float d = 0, theta = 0;
  int code = 0;
  // |z4| = sqrt(2 - 2 cos g cos n) / lambda = 2 sin(theta) / lambda, so theta comes back from the
  // length alone. Here cos 40 cos 25 = 0.694, which makes 2theta about 46.0 degrees.
  D_Theta_From_Vector(1.5f, z4, d, theta, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(math::Cos_Deg(2 * theta), math::Cos_Deg(40.0f) * math::Cos_Deg(25.0f), 1e-6);
}

TEST(DiffractometerFrames, ReductionsBisectingAnglesAndTriads) {
  // 190 gives trunc(370 / 360) = 1 turn and so -170; 540 gives trunc(720 / 360) = 2 turns and so
  // -180. The two half turns swap sign.
  const std::pair<float, float> truncated[] = {{190, -170}, {180, -180}, {-180, 180},
                                               {-190, 170}, {45, 45},    {540, -180}};
  for (auto [a, r] : truncated) EXPECT_FLOAT_EQ(Truncate_Angle_180(a), r) << a;
  // The loop leaves both limits as they are, unlike the truncation, and takes -730 up by two turns
  // to -10.
  const std::pair<float, float> looped[] = {{190, -170}, {180, 180}, {-180, -180}, {-730, -10}};
  for (auto [a, r] : looped) EXPECT_FLOAT_EQ(Reduce_Angle_180(a), r) << a;

  float chi = 0, phi = 0;
  // The zero vector counts as z >= 0, so it gets chi +90 rather than an error.
  Chi_Phi_Of_Vector({0, 0, 0}, chi, phi);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  Chi_Phi_Of_Vector({0, 0, -1}, chi, phi);
  EXPECT_EQ(chi, -90.0f);
  Chi_Phi_Of_Vector({0, -1, 1}, chi, phi);
  EXPECT_FLOAT_EQ(phi, -90.0f);
  EXPECT_FLOAT_EQ(chi, 45.0f);

  Mat3F t{};
  t[0][0] = 7;
  int code = 0;
  Vec3F a{2, 0, 0}, b{4, 0, 0};
  Orthonormal_Triad(a, b, t, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(t[0][0], 7.0f);  // not written
  EXPECT_EQ(b, (Vec3F{0, 0, 0}));
  a = {0, 0, 0};
  Orthonormal_Triad(a, b, t, code);
  EXPECT_EQ(code, -1);
  // b less its part along a is (1, 0, 0), and a x b = (0, 0, -3) gives the last column (0, 0, -1).
  a = {0, 3, 0};
  b = {1, 1, 0};
  Orthonormal_Triad(a, b, t, code);
  ASSERT_EQ(code, 0);
  // Columns a/|a|, in-plane normal towards b, a x b.
  const Mat3F want = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t[i][j], want[i][j], 1e-6) << i << j;
}

TEST(DiffractometerFrames, DSpacingAndBraggAngle) {
  struct Case {
    float wave;
    Vec3F h;
    std::array<float, 6> cell;
    int code;
    float d, theta;
  } cases[] = {
      {1.0f, {1, 0, 0}, {5, 5, 5, 90, 90, 90}, 0, 5.0f, math::Asin_Deg(0.1f)},
      {1.0f, {1, 0, 0}, {5, 5, 5, 0, 0, 0}, -1, 0.0f, 0.0f},  // flat metric
      {1.0f, {0, 0, 0}, {5, 5, 5, 90, 90, 90}, 1, 0.0f, 0.0f},
      {20.0f, {1, 0, 0}, {5, 5, 5, 90, 90, 90}, 2, 5.0f, 0.0f},
  };
  // With the cell angles at 0 their cosines are 1 and the metric determinant vanishes. A wave of
  // 20 needs sin theta = 20 / (2 * 5) = 2, which no angle has, yet d = 5 is still returned.
  for (const Case& c : cases) {
    float d = -1, theta = -1;
    int code = 9;
    D_Theta_From_Hkl(c.wave, c.h, c.cell, d, theta, code);
    EXPECT_EQ(code, c.code) << c.wave;
    EXPECT_NEAR(d, c.d, 1e-5) << c.wave;
    EXPECT_NEAR(theta, c.theta, 1e-5) << c.wave;
  }
  float d = -1, theta = -1;
  int code = 9;
  D_Theta_From_Vector(1.0f, {0, 0, 5e-5f}, d, theta, code);
  EXPECT_EQ(code, 1);
  D_Theta_From_Vector(1.0f, {0, 0, 2.5f}, d, theta, code);
  EXPECT_EQ(code, 2);
  EXPECT_FLOAT_EQ(d, 0.4f);
  EXPECT_EQ(theta, 0.0f);
}

// Triclinic cells and reflections of the fixture: d-spacings as cctbx has
// them, and |B h| = 1/d with B the Busing-Levy matrix.
TEST(DiffractometerFrames, TriclinicDSpacingsAgreeWithCctbx) {
  const auto f = testing::load_four_circle();
  // Without this an empty fixture would pass, as the loop would check nothing.
  ASSERT_FALSE(f.crystals.empty());
  for (const auto& c : f.crystals) {
    crystal::Cell_Type cell;
    crystal::Build_Crystal_Cell({c.cell[0], c.cell[1], c.cell[2]},
                                {c.cell[3], c.cell[4], c.cell[5]}, cell);
    const Mat3F b = B_Matrix_From_Cell(cell);
    for (const auto& r : c.reflections) {
      float d = 0, theta = 0;
      int code = 9;
      D_Theta_From_Hkl(f.wave, r.h, c.cell, d, theta, code);
      EXPECT_EQ(code, 0);
      // Tolerances scale with the value: 2e-5 d for d and 2e-5 / d for 1/d are the same relative
      // error.
      EXPECT_NEAR(d, r.d, 2e-5 * r.d);
      EXPECT_NEAR(theta, 0.5 * r.settings[0][0], 2e-4);
      EXPECT_NEAR(geometry::vector3::Norm(geometry::vector3::Times(b, r.h)), 1.0 / r.d, 2e-5 / r.d);
    }
  }
}

}  // namespace
}  // namespace orbelin::instrument
