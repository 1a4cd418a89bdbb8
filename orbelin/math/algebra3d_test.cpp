/*
 * Checks the 3-D algebra functions against values worked out by hand, and by identities such as A
 * x inverse = unit matrix or A v = e v. Inputs with small integers and binary fractions are
 * compared exactly, while results that pass through roots or trigonometric functions get a
 * tolerance. The tolerance and error state under test are shared by the whole program, so the
 * fixture puts both back after each test.
 */
#include "orbelin/math/algebra3d.h"

#include <cmath>
#include <gtest/gtest.h>

namespace orbelin::math {
namespace {

constexpr double pi = 3.141592653589793;

class Algebra3DTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves a test early, so a changed tolerance or a raised error does
  // not reach the next test.
  void TearDown() override {
    Set_Default_Tolerance_3D();
    Init_Err_Math3D();
  }
};

void expect_near(const Vec3F& a, const Vec3F& b, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST_F(Algebra3DTest, MatrixProductsAndTranspose) {
  const Mat3I a{{{1, 2, 0}, {0, 1, -1}, {3, 0, 2}}};
  const Mat3I b{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(Matrix_Product_I(a, b), (Mat3I{{{-2, 1, 0}, {-1, 0, -1}, {0, 3, 2}}}));
  // The reversed product has a different result, so swapped factors would be noticed.
  EXPECT_EQ(Matrix_Product_I(b, a), (Mat3I{{{0, 1, -1}, {-1, -2, 0}, {3, 0, 2}}}));
  const Mat3F m{{{1.5f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.5f}, {4.0f, 1.0f, 0.0f}}};
  const Mat3F r{{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  EXPECT_EQ(Matrix_Product_R(m, r),
            (Mat3F{{{0.0f, 1.5f, 2.0f}, {1.0f, 0.0f, 0.5f}, {-1.0f, 4.0f, 0.0f}}}));
  // By rows: 1.5 - 2 = -0.5, -2 - 0.5 = -2.5 and 4 + 2 = 6.
  EXPECT_EQ(Matrix_Vector_R(m, {1.0f, 2.0f, -1.0f}), (Vec3F{-0.5f, -2.5f, 6.0f}));
  EXPECT_EQ(Transpose_R(m), (Mat3F{{{1.5f, 0.0f, 4.0f}, {0.0f, -1.0f, 1.0f}, {2.0f, 0.5f, 0.0f}}}));
}

TEST_F(Algebra3DTest, ProductsOfVectors) {
  EXPECT_EQ(Vector_Cross_I({1, 0, 0}, {0, 1, 0}), (Vec3I{0, 0, 1}));
  EXPECT_EQ(Vector_Cross_D({0, 1, 0}, {1, 0, 0}), (Vec3{0, 0, -1}));
  Vec3F v{1.0f, -2.0f, 3.0f}, w{0.5f, 4.0f, -1.0f};
  // The arguments are reversed on purpose: the matrix built from v gives w x v.
  EXPECT_EQ(Matrix_Vector_R(Cross_Matrix_R(v), w), Vector_Cross_R(w, v));
  // Complex members multiply without conjugation.
  Vec3C cu{Complex(0, 1), Complex(0, 0), Complex(0, 0)};
  Vec3C cv{Complex(0, 0), Complex(0, 1), Complex(0, 0)};
  // i times i is -1; with a conjugated factor it would be +1.
  EXPECT_EQ(Vector_Cross_C(cu, cv)[2], Complex(-1, 0));
  EXPECT_EQ(Tensor_Product_Z({ComplexDp(0, 1), 0, 0}, {ComplexDp(0, 1), 0, 0})[0][0],
            ComplexDp(-1, 0));
  Mat3I t = Tensor_Product_I({1, 2, 3}, {4, 5, 6});
  // 2 x 6 and 3 x 4. The transposed places hold 15 and 6, so exchanged indices would fail.
  EXPECT_EQ(t[1][2], 12);
  EXPECT_EQ(t[2][0], 12);
  EXPECT_EQ(Cross_Matrix_I({1, 2, 3})[0], (Vec3I{0, 3, -2}));
  EXPECT_EQ(Triple_Product_I({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(Triple_Product_R({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0f);
}

TEST_F(Algebra3DTest, DeterminantsAndAdjugateInverses) {
  EXPECT_EQ(Det3_I({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 1);
  // A repeated row gives 0, and the exchange of two rows in the next check gives -1.
  EXPECT_EQ(Det3_I({{{1, 2, 3}, {1, 2, 3}, {4, 5, 7}}}), 0);
  EXPECT_EQ(Det3_I({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}), -1);
  // Down the first column: 2 x (12 - 0) + 1 x (1 - 0) = 25.
  EXPECT_FLOAT_EQ(Det3_R({{{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}}), 25.0f);
  Mat3F a{{{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}};
  Mat3F inv = Inverse3_Adjugate(a);
  for (int i = 0; i < 3; ++i) {
    // A times column i of the inverse must be the unit vector i.
    Vec3F col{inv[0][i], inv[1][i], inv[2][i]};
    Vec3F e{};
    e[i] = 1.0f;
    expect_near(Matrix_Vector_R(a, col), e, 1e-6f);
  }
  // The second row is twice the first, so the determinant is 4 - 4 = 0 exactly and the zero matrix
  // comes back.
  EXPECT_EQ(Inverse3_Adjugate({{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}), Mat3F{});
  // Invertible on paper, but 1e-330 is below the range of a double and becomes 0.
  Mat3 tiny{{{1e-110, 0, 0}, {0, 1e-110, 0}, {0, 0, 1e-110}}};
  EXPECT_EQ(Inverse3_Adjugate_D(tiny), Mat3{});
  // The reciprocals land at transposed places: the 8 in row 2, column 0 becomes 0.125 in row 0,
  // column 2.
  Mat3 d = Inverse3_Adjugate_D({{{0, 2, 0}, {0, 0, 4}, {8, 0, 0}}});
  EXPECT_DOUBLE_EQ(d[0][2], 0.125);
  EXPECT_DOUBLE_EQ(d[1][0], 0.5);
  EXPECT_DOUBLE_EQ(d[2][1], 0.25);
}

TEST_F(Algebra3DTest, InvertMatrix3ReportsSingularMatrices) {
  Mat3F b{};
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int ifail = -1;
  Invert_Matrix3({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}}, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Math3D_Error.flag);
  EXPECT_EQ(b, (Mat3F{{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}}));

  // With a zero middle row only the cofactors of that row survive: (4,5,7) x (1,2,3) = (1,-5,3),
  // which the transposition puts in the middle column.
  Invert_Matrix3({{{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}}, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Math3D_Error.flag);
  EXPECT_EQ(Math3D_Error.message, "Singular Matrix: inversion imposible");
  // The undivided adjugate: B(i,j) = C(j,i); only the middle column survives.
  EXPECT_EQ(b, (Mat3F{{{0, 1, 0}, {0, -5, 0}, {0, 3, 0}}}));

  Invert_Matrix3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, b, ifail);
  EXPECT_FALSE(Math3D_Error.flag);  // cleared on entry
}

TEST_F(Algebra3DTest, AxisRotationsAreRightHanded) {
  // The three quarter turns follow the cycle x to y, y to z, z to x.
  expect_near(Rotate_Vector_Z({1, 0, 0}, 90.0f), {0, 1, 0}, 1e-7f);
  expect_near(Rotate_Vector_X({0, 1, 0}, 90.0f), {0, 0, 1}, 1e-7f);
  expect_near(Rotate_Vector_Y({0, 0, 1}, 90.0f), {1, 0, 0}, 1e-7f);
  expect_near(Rotate_Vector_Z({1, 1, 5}, -180.0f), {-1, -1, 5}, 1e-6f);
  EXPECT_FLOAT_EQ(Length_Transformed({{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}}, {1.5f, 0, 2}),
                  std::sqrt(9.0f + 4.0f));
}

TEST_F(Algebra3DTest, PlaneThroughPoints) {
  float a, b, c, d;
  Plane_Through_Points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
  EXPECT_EQ((Vec3F{a, b, c}), (Vec3F{0, 0, 1}));
  EXPECT_EQ(d, 0.0f);
  // All three points have z = 2. The normal is (0,0,3), not scaled to length 1, so d = -3 x 2 =
  // -6.
  Plane_Through_Points({0, 0, 2}, {1, 0, 2}, {0, 3, 2}, a, b, c, d);
  EXPECT_FLOAT_EQ(c, 3.0f);
  EXPECT_FLOAT_EQ(d, -6.0f);
}

TEST_F(Algebra3DTest, CylindricalCoordinates) {
  float rho, phi, z;
  // Below the default tolerance of 1e-5, so phi is exactly 0 while rho is still the length.
  Vector_To_Cylindrical({1e-6f, 0.0f, 3.0f}, rho, phi, z);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_FLOAT_EQ(rho, 1e-6f);
  EXPECT_EQ(z, 3.0f);
  Vector_To_Cylindrical({-1.0f, 1.0f, -2.0f}, rho, phi, z, "Degrees");
  EXPECT_FLOAT_EQ(phi, 135.0f);
  EXPECT_FLOAT_EQ(rho, std::sqrt(2.0f));
  // A larger tolerance treats a small vector as lying on the axis.
  Set_Tolerance_3D(0.1f);
  // With the default tolerance this vector would have the azimuth 45 degrees.
  Vector_To_Cylindrical({0.05f, 0.05f, 0.0f}, rho, phi, z, "d");
  EXPECT_EQ(phi, 0.0f);
  Set_Default_Tolerance_3D();

  Vec3F v;
  Vector_From_Cylindrical(2.0f, 90.0f, 1.0f, v, "deg");
  expect_near(v, {0, 2, 1}, 1e-6f);
  // The first letter is not a D, so the angle is taken as radians.
  Vector_From_Cylindrical(2.0f, static_cast<float>(pi), 1.0f, v, "radians");
  expect_near(v, {-2, 0, 1}, 1e-6f);

  double r, p, zz;
  Vector_To_Cylindrical_D({0.0, -3.0, 1.0}, r, p, zz, "D");
  EXPECT_NEAR(p, -90.0, 1e-12);
  Vec3 u;
  // Goes back from the numbers just computed, with the same mode, as a round trip.
  Vector_From_Cylindrical_D(r, p, zz, u, "D");
  EXPECT_NEAR(u[0], 0.0, 1e-12);
  EXPECT_NEAR(u[1], -3.0, 1e-12);
}

TEST_F(Algebra3DTest, SphericalCoordinates) {
  float r, theta, phi;
  // On the negative third axis theta is pi and phi has no meaning, so exactly 0 is expected.
  Vector_To_Spherical({0, 0, -2}, r, theta, phi);
  EXPECT_EQ(r, 2.0f);
  EXPECT_FLOAT_EQ(theta, static_cast<float>(pi));
  EXPECT_EQ(phi, 0.0f);
  Vector_To_Spherical({0, 0, -2}, r, theta, phi, "D");
  EXPECT_FLOAT_EQ(theta, 180.0f);
  Vector_To_Spherical({0, 0, 0}, r, theta, phi);
  EXPECT_EQ((Vec3F{r, theta, phi}), (Vec3F{0, 0, 0}));
  Vector_To_Spherical({0, 1, 1}, r, theta, phi, "d");
  EXPECT_FLOAT_EQ(theta, 45.0f);
  EXPECT_FLOAT_EQ(phi, 90.0f);

  Vec3F v;
  Vector_From_Spherical(1.0f, 90.0f, 90.0f, v, "d");
  expect_near(v, {0, 1, 0}, 1e-7f);
  // Without the mode the same numbers are radians.
  Vector_From_Spherical(1.0f, 90.0f, 90.0f, v);
  expect_near(v, {std::sin(90.0f) * std::cos(90.0f), std::sin(90.0f) * std::sin(90.0f),
                  std::cos(90.0f)},
              1e-6f);

  double rd, td, pd;
  // The squares 1 + 1 + 2 give r = 2, and the third component over r is 0.707, hence 45 degrees.
  Vector_To_Spherical_D({1.0, -1.0, std::sqrt(2.0)}, rd, td, pd, "D");
  EXPECT_NEAR(rd, 2.0, 1e-14);
  EXPECT_NEAR(td, 45.0, 1e-12);
  EXPECT_NEAR(pd, -45.0, 1e-12);
  Vec3 back;
  Vector_From_Spherical_D(rd, td, pd, back, "D");
  EXPECT_NEAR(back[2], std::sqrt(2.0), 1e-14);
}

TEST_F(Algebra3DTest, DiagonalizeKeepsDiagonalOrder) {
  Vec3F e;
  Mat3F v;
  // Distinct diagonal and no coupling: the pairs are all skipped, so order and axes are compared
  // exactly.
  Diagonalize_Sym3({{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, e, v);
  EXPECT_EQ(e, (Vec3F{1, 2, 3}));
  EXPECT_EQ(v, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_FALSE(Math3D_Error.flag);

  // Equal diagonal elements are rotated by 45 degrees: V is orthogonal but not
  // the identity, the eigenvalues stay.
  Diagonalize_Sym3({{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, e, v);
  expect_near(e, {2, 2, 2}, 1e-6f);
  EXPECT_NE(v, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_FALSE(Math3D_Error.flag);

  // Ends after one sweep through the test for a zero sum of squares, without an error.
  Diagonalize_Sym3(Mat3F{}, e, v);
  EXPECT_EQ(e, Vec3F{});
  EXPECT_FALSE(Math3D_Error.flag);
}

TEST_F(Algebra3DTest, DiagonalizeGivesEigenpairsReadingTheUpperTriangle) {
  // Only the upper triangle is read: the lower one holds rubbish here.
  Mat3F a{{{4, 1, -2}, {99, 2, 0.5f}, {-99, 7, 3}}};
  // The matrix the function should see, with the upper triangle mirrored; the eigenpairs are
  // checked against it.
  Mat3F sym{{{4, 1, -2}, {1, 2, 0.5f}, {-2, 0.5f, 3}}};
  Vec3F e;
  Mat3F v;
  Diagonalize_Sym3(a, e, v);
  ASSERT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  // The eigenvalues add up to the trace, 4 + 2 + 3 = 9. Their order is not fixed, so the single
  // values are checked through A v = e v.
  EXPECT_NEAR(e[0] + e[1] + e[2], 9.0f, 1e-5f);
  for (int i = 0; i < 3; ++i) {
    Vec3F col{v[0][i], v[1][i], v[2][i]};
    Vec3F av = Matrix_Vector_R(sym, col);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(av[k], e[i] * col[k], 1e-5f) << i << k;
    // Columns must be orthonormal: 1 with themselves and 0 with each other.
    for (int j = 0; j < 3; ++j) {
      float dot = v[0][i] * v[0][j] + v[1][i] * v[1][j] + v[2][i] * v[2][j];
      EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6f);
    }
  }
}

}  // namespace
}  // namespace orbelin::math
