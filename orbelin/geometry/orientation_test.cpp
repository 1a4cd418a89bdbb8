/*
 * Tests the orientation routines mostly by round trip: a matrix is built from known angles, the
 * angles are extracted, and the matrix rebuilt from them is compared with the first. Comparing
 * matrices rather than angles matters at the poles, where different angle triples describe the
 * same rotation. Geometry_Error is shared by the whole program and keeps its flag, so tests that
 * read it call Reset_Geometry_Error first. Failure cases preset the outputs to recognisable values
 * and check that they survive.
 */
#include "orbelin/geometry/orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/crystal/metrics.h"
#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/algebra3d.h"

namespace orbelin::geometry {
namespace {

using math::Matrix_Product_R;
using testing::expect_matrix_near;
using testing::matrix_of;
using testing::read_table;

// Multiplies the elementary rotations instead of using a closed formula, so the sign convention is
// visible here. Angles are in degrees whatever unit the extractor was asked for; callers must
// therefore extract with "D" before rebuilding.
Mat3F omega_chi_phi_matrix(float omega, float chi, float phi) {
  return Matrix_Product_R(
      Matrix_Product_R(Rotation_Matrix_Z(-omega, "D"), Rotation_Matrix_Y(chi, "D")),
      Rotation_Matrix_Z(-phi, "D"));
}

TEST(PhiTheChi, AnglesRebuildEveryScipyMatrix) {
  for (const auto& r : read_table("rotations.tsv")) {
    const Mat3F m = matrix_of(r, 3);  // Rz Ry Rz
    float phi = 99, theta = 99, chi = 99;
    Reset_Geometry_Error();
    Get_PhiTheChi(m, phi, theta, chi, "D");
    ASSERT_FALSE(Geometry_Error.flag) << Geometry_Error.message;
    expect_matrix_near(Euler_Rotation_Matrix(phi, theta, chi, "D"), m, 2e-5,
                       "angles " + std::to_string(r[0]) + " " + std::to_string(r[1]));
    EXPECT_GE(theta, 0.0f);
    // The routine's single precision pi lies slightly above pi, so a half turn converts to about
    // 180.00002 degrees; the bound leaves room for that.
    EXPECT_LE(theta, 180.0001f);
  }
  float phi, theta, chi;
  Get_PhiTheChi(Euler_Rotation_Matrix(30, 40, 50, "D"), phi, theta, chi, "D");
  EXPECT_NEAR(phi, 30, 1e-3);
  EXPECT_NEAR(theta, 40, 1e-3);
  EXPECT_NEAR(chi, 50, 1e-3);
  // At theta 0 and 180 the whole z rotation goes to chi, sign included.
  Get_PhiTheChi(Rotation_Matrix_Z(-30, "D"), phi, theta, chi, "D");
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_NEAR(chi, -30, 1e-4);
  // With no mode text the results are in radians, although the matrix was built from degrees: -30
  // becomes about -0.5236.
  Get_PhiTheChi(Euler_Rotation_Matrix(0, 180, -30, "D"), phi, theta, chi);
  EXPECT_NEAR(theta, 3.141593f, 1e-6);
  EXPECT_NEAR(chi, -30 * 0.01745329f, 1e-5);
  Get_PhiTheChi(Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, phi, theta, chi);
  EXPECT_EQ(phi + theta + chi, 0.0f);
}

TEST(OmegaChiPhi, AnglesRebuildEveryMatrix) {
  float omega, chi, phi;
  Get_OmegaChiPhi(omega_chi_phi_matrix(20, 60, 70), omega, chi, phi, "d");
  EXPECT_NEAR(omega, 20, 1e-3);
  EXPECT_NEAR(chi, 60, 1e-3);
  EXPECT_NEAR(phi, 70, 1e-3);
  // Round trips, the degenerate chi 0 and chi 180 included.
  for (const auto& r : read_table("rotations.tsv")) {
    const Mat3F m = omega_chi_phi_matrix(static_cast<float>(r[0]), static_cast<float>(r[1]),
                                         static_cast<float>(r[2]));
    Reset_Geometry_Error();
    Get_OmegaChiPhi(m, omega, chi, phi, "D");
    ASSERT_FALSE(Geometry_Error.flag);
    expect_matrix_near(omega_chi_phi_matrix(omega, chi, phi), m, 2e-5,
                       "angles " + std::to_string(r[0]) + " " + std::to_string(r[1]));
  }
}

TEST(OrientationAngles, NonOrthogonalMatrixLeavesAnglesAndSetsError) {
  Mat3F m = Euler_Rotation_Matrix(10, 20, 30, "D");
  // Stretching the second column by 1.001 makes its squared length 1.002001, a deviation of about
  // 0.002 against the limit of 5e-5.
  for (int i = 0; i < 3; ++i) m[i][1] *= 1.001f;
  // Both extractors have the same signature, so one loop serves them. Default arguments are not
  // carried by a function pointer, hence the explicit mode in each call.
  struct Case {
    void (*call)(const Mat3F&, float&, float&, float&, std::string_view);
    const char* message;
  };
  for (const Case c :
       {Case{Get_PhiTheChi, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!"},
        Case{Get_OmegaChiPhi,
             " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!"}}) {
    Reset_Geometry_Error();
    float a = 1, b = 2, d = 3;
    c.call(m, a, b, d, "D");
    EXPECT_TRUE(Geometry_Error.flag);
    // The expected text has no trailing blank, while the text given to set ends with one.
    EXPECT_EQ(Geometry_Error.message, c.message);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(d, 3);
    // A later success does not clear the error state.
    c.call(Euler_Rotation_Matrix(10, 20, 30, "D"), a, b, d, "D");
    EXPECT_TRUE(Geometry_Error.flag);
  }
}

TEST(FrameOrientation, FrameOfThreePoints) {
  const crystal::Cell_Type cell = testing::cell_of({5, 6, 7}, {80, 95, 105});
  const Vec3F a{0.3f, 0.1f, 0.2f}, b{0.1f, 0.4f, 0.0f}, o{0.1f, 0.1f, 0.1f};
  float phi, theta, chi;
  Mat3F f{};
  Reset_Geometry_Error();
  Frame_Orientation_Angles(a, b, o, cell.Cr_Orth_cel, phi, theta, chi, &f, "D");
  ASSERT_FALSE(Geometry_Error.flag);
  // Repeats the conversion of the routine under test, differences first and then the cell matrix,
  // so za and vb are in the same Cartesian axes as the columns of f.
  const auto cart = [&](const Vec3F& p) {
    return math::Matrix_Vector_R(cell.Cr_Orth_cel, {p[0] - o[0], p[1] - o[1], p[2] - o[2]});
  };
  const Vec3F za = cart(a), vb = cart(b);
  const float la = std::hypot(za[0], za[1], za[2]);
  float xb = 0, yb = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(f[i][2], za[i] / la, 1e-6);  // z' along A - O
    xb += f[i][0] * vb[i];
    yb += f[i][1] * vb[i];
  }
  EXPECT_GT(xb, 0.0f);          // B on the side of x'
  EXPECT_NEAR(yb, 0.0f, 1e-5);  // y' normal to the plane
  // Orthogonality alone would accept a left-handed frame; a determinant of +1 is needed for Euler
  // angles to be able to rebuild it.
  EXPECT_NEAR(math::Det3_R(f), 1.0f, 1e-5);
  expect_matrix_near(Euler_Rotation_Matrix(phi, theta, chi, "D"), f, 2e-5);

  // Coincident or collinear points define no frame.
  for (const Vec3F bad : {o, Vec3F{0.5f, 0.1f, 0.3f}}) {
    Reset_Geometry_Error();
    float p1 = 1, p2 = 2, p3 = 3;
    Mat3F g{};
    Frame_Orientation_Angles(a, bad, o, cell.Cr_Orth_cel, p1, p2, p3, &g);
    EXPECT_TRUE(Geometry_Error.flag);
    EXPECT_EQ(p1 + p2 + p3, 6.0f);
    EXPECT_EQ(g, Mat3F{});
  }
  Reset_Geometry_Error();
  Frame_Orientation_Angles(o, b, o, cell.Cr_Orth_cel, phi, theta, chi);
  EXPECT_TRUE(Geometry_Error.flag);
}

TEST(RotationFrame, CarriesOneVectorOntoAnother) {
  Mat3F r{};
  Vec3F axis{9, 9, 9};
  float angle = 9;
  Get_Rotation_Frame({1, 0, 0}, {0, 1, 0}, r, &axis, &angle);
  EXPECT_EQ(axis, (Vec3F{0, 0, 1}));
  EXPECT_NEAR(angle, 90, 1e-5);
  expect_matrix_near(r, Rotation_Matrix_Z(90, "D"), 1e-6);
  // axis and angle still hold (0,0,1) and 90 from the call above, so the zeros expected below show
  // that the parallel branch resets them.
  Get_Rotation_Frame({1, 0, 0}, {-2, 0, 0}, r, &axis, &angle);
  expect_matrix_near(r, Mat3F{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 0);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vec3F{});
  Get_Rotation_Frame({1, 2, 3}, {2, 4, 6}, r);
  expect_matrix_near(r, Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0);
  // General vectors: R u / |u| = v / |v|.
  const Vec3F u{0.3f, -1.2f, 0.7f}, v{-0.5f, 0.4f, 2.0f};
  Get_Rotation_Frame(u, v, r, nullptr, &angle);
  // A rotation keeps the length of u, so R u equals v only in direction; each side is divided by
  // its own length before comparing.
  const Vec3F ru = math::Matrix_Vector_R(r, u);
  const float lu = std::hypot(u[0], u[1], u[2]), lv = std::hypot(v[0], v[1], v[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ru[i] / lu, v[i] / lv, 1e-5);
}

TEST(RotationAxisAngle, AngleAndAxis) {
  Vec3F axis{};
  float angle = 0;
  Rotation_Axis_Angle(Rotation_Matrix_Z(90, "D"), axis, angle);
  EXPECT_NEAR(angle, 90, 1e-4);
  EXPECT_NEAR(axis[0], 0, 1e-6);
  EXPECT_NEAR(axis[1], 0, 1e-6);
  // The third component is m[0][1] - m[1][0] = -1 - 1 = -2, that is -2 sin(90): opposite to +z and
  // not of unit length.
  EXPECT_NEAR(axis[2], -2, 1e-6);
  // Half turns: the axis comes from the diagonal, its direction kept also when
  // the first component vanishes.
  for (const Vec3F n : {Vec3F{1, 1, 0}, Vec3F{1, -2, 2}, Vec3F{0, 1, -1}, Vec3F{0, 0, 1}}) {
    const Mat3F m = crystal::Rotation_Matrix_Axis(n, 180);
    Rotation_Axis_Angle(m, axis, angle);
    // Near 180 degrees acos magnifies rounding: an error of 1e-7 in the cosine shifts the angle by
    // about 0.026 degrees, hence the wide tolerance.
    EXPECT_NEAR(angle, 180, 0.05);
    // A zero cross product accepts n and -n alike, which is right because both describe the same
    // half turn.
    const Vec3F c = math::Vector_Cross_R(axis, n);
    EXPECT_NEAR(std::hypot(c[0], c[1], c[2]), 0.0f, 1e-3) << n[0] << n[1] << n[2];
  }
}

}  // namespace
}  // namespace orbelin::geometry
