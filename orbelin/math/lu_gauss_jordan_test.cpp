/*
 * Checks the LU solver on factors made by LU_Factorize and against Invert_Matrix_R, and the
 * in-place inversion against hand-worked inverses, the product with the input and singular blocks
 * that must come back unchanged.
 */
#include "orbelin/math/lu_gauss_jordan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orbelin/math/linear_algebra.h"
#include "orbelin/math/tolerance.h"

namespace orbelin::math {
namespace {

Matrix<float> make(std::size_t n, std::initializer_list<float> values) {
  Matrix<float> m(n, n);
  auto it = values.begin();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) m(i, j) = *it++;
  return m;
}

TEST(LU_Back_Substitute, SolvesFromTheFactors) {
  // The zero at (0, 0) forces a row exchange, so the solution is right only if indx is applied.
  // Multiplying x out gives b = (-3.5, 5, 3).
  const Matrix<float> a = make(3, {0, 2, 1, 1, -1, 3, 4, 1, -2});
  Matrix<float> lu = a;
  float d = 0;
  bool singular = true;
  std::vector<int> indx;
  LU_Factorize(lu, d, singular, &indx);
  ASSERT_FALSE(singular);

  const std::vector<float> x{1.5f, -2.0f, 0.5f};
  std::vector<float> b(3);
  for (int i = 0; i < 3; ++i) b[i] = a(i, 0) * x[0] + a(i, 1) * x[1] + a(i, 2) * x[2];
  LU_Back_Substitute(lu, indx, b);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-6f);

  // A unit vector gives the column of the inverse; a zero vector gives zero.
  Matrix<float> inv;
  Invert_Matrix_R(a, inv, singular);
  for (int j = 0; j < 3; ++j) {
    std::vector<float> e(3, 0.0f);
    e[j] = 1.0f;
    LU_Back_Substitute(lu, indx, e);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(e[i], inv(i, j));
  }
  std::vector<float> zero(3, 0.0f);
  LU_Back_Substitute(lu, indx, zero);
  EXPECT_EQ(zero, std::vector<float>(3, 0.0f));
}

TEST(Gauss_Jordan_Invert, InvertsTheLeadingBlockOnly) {
  // Largest element off the diagonal: both interchanges and their undoing run.
  Matrix<float> a(3, 3, 9.0f);
  a(0, 0) = 1;
  a(0, 1) = 4;
  a(1, 0) = 2;
  a(1, 1) = 3;
  Gauss_Jordan_Invert(a, 2);
  EXPECT_FALSE(Math_Error.flag);
  // inverse of [[1, 4], [2, 3]] = [[-3, 4], [2, -1]] / 5
  EXPECT_NEAR(a(0, 0), -0.6f, 1e-6f);
  EXPECT_NEAR(a(0, 1), 0.8f, 1e-6f);
  EXPECT_NEAR(a(1, 0), 0.4f, 1e-6f);
  EXPECT_NEAR(a(1, 1), -0.2f, 1e-6f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a(2, k), 9.0f);
    EXPECT_EQ(a(k, 2), 9.0f);
  }
}

TEST(Gauss_Jordan_Invert, IdentityPermutationAndGeneralMatrix) {
  // Ties go to the last element, so the first pivot is the 1 in the bottom right corner, and rows
  // and columns are exchanged even for the identity.
  Matrix<float> id = Matrix<float>::identity(4);
  Gauss_Jordan_Invert(id, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(id(i, j), i == j ? 1.0f : 0.0f);

  // A permutation matrix comes back as its transpose.
  const Matrix<float> p = make(3, {0, 1, 0, 0, 0, 1, 1, 0, 0});
  // The last of the equal ones, at (2, 0), is the first pivot, so rows 0 and 2 are exchanged.
  // Pivots of magnitude 1 allow an exact comparison.
  Matrix<float> q = p;
  Gauss_Jordan_Invert(q, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(q(i, j), p(j, i));

  const Matrix<float> a = make(4, {4, -2, 1, 0.5f, 3, 6, -4, 2, 2, 1, 8, -3, -1, 0.25f, 2, 5});
  Matrix<float> b = a;
  Gauss_Jordan_Invert(b, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5f);
    }

  Matrix<float> empty;
  Gauss_Jordan_Invert(empty, 0);
  EXPECT_TRUE(empty.empty());
}

TEST(Gauss_Jordan_Invert, SingularMatrixIsReportedAndLeftUnchanged) {
  // {1, 2, 2, 4} pivots on 4 and leaves 1 - 2 * 2 / 4 = 0. In the last case 1e-39 is a non-zero
  // pivot, but its reciprocal 1e39 exceeds the float range, which ends near 3.4e38.
  for (const Matrix<float>& singular :
       {make(2, {1, 2, 2, 4}), make(2, {0, 0, 0, 0}), make(3, {2, 4, 6, 1, 2, 3, 0, 1, 1}),
        make(2, {1e-39f, 0, 0, 1})}) {
    Matrix<float> a = singular;
    Gauss_Jordan_Invert(a, static_cast<int>(a.rows()));
    EXPECT_TRUE(Math_Error.flag);
    EXPECT_EQ(Math_Error.message, " Gauss_Jordan_Invert: singular matrix");
    EXPECT_EQ(a, singular);
  }
  // The flag still stands from the loop, so this also shows that it is cleared on entry.
  Matrix<float> ok = make(1, {2});
  Gauss_Jordan_Invert(ok, 1);
  EXPECT_FALSE(Math_Error.flag);
  EXPECT_EQ(ok(0, 0), 0.5f);
}

}  // namespace
}  // namespace orbelin::math
