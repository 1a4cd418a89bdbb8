/*
 * Checks the decomposition, the rank, the dependence test and the small helpers against reference
 * data and hand-worked cases. check_decomposition is shared by both precisions: it decomposes a
 * copy, then multiplies the factors back together and compares with the input. Math_Error is
 * shared state that the decomposition and dependence calls clear on entry, so an assertion on it
 * has to come before the next such call.
 */
#include "orbelin/math/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "orbelin/math/linalg_reference_test.h"
#include "orbelin/math/tolerance.h"

namespace orbelin::math {
namespace {

// Checks A = U diag(w) V^T, the orthonormal columns of V (and of U when
// m >= n), non-negative w, and w against the descending reference values.
template <class T>
void check_decomposition(const Matrix<T>& a, const std::vector<double>& ref, double tol) {
  const std::size_t m = a.rows(), n = a.cols();
  // The decomposition overwrites its first argument with U, so it gets a copy and a stays
  // available for the comparison with the product.
  Matrix<T> u = a;
  std::vector<T> w(n);
  Matrix<T> v(n, n);
  if constexpr (std::is_same_v<T, double>)
    SVDcmp_dp(u, w, v);
  else
    SVDcmp_sp(u, w, v);
  // A failed ASSERT returns from this helper only; the caller's loop still goes on to its next
  // matrix.
  ASSERT_FALSE(Math_Error.flag) << Math_Error.message;
  for (T x : w) EXPECT_GE(x, T(0));
  // The singular values come unsorted while ref is descending. Only a copy is sorted, because w[k]
  // must stay paired with column k of u and v in the product below.
  std::vector<T> sorted = w;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // Errors in A and w scale with the largest singular value, so tol is relative to ref[0].
  const double scale = ref.empty() ? 1.0 : ref[0];
  for (std::size_t i = 0; i < n; ++i) {
    // ref may hold fewer than n values; the rest must be zero. With two values for a 2 x 3 matrix,
    // the third singular value is compared with 0.
    const double want = i < ref.size() ? ref[i] : 0.0;
    EXPECT_NEAR(sorted[i], want, tol * scale) << "singular value " << i;
  }
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double s = 0;
      // Summing in double keeps the rounding of the check itself out of the single-precision
      // comparison.
      for (std::size_t k = 0; k < n; ++k) s += double(u(i, k)) * w[k] * v(j, k);
      EXPECT_NEAR(s, a(i, j), tol * scale) << "A(" << i << "," << j << ")";
    }
  for (std::size_t p = 0; p < n; ++p)
    for (std::size_t q = 0; q < n; ++q) {
      double vv = 0, uu = 0;
      for (std::size_t k = 0; k < n; ++k) vv += double(v(k, p)) * v(k, q);
      for (std::size_t k = 0; k < m; ++k) uu += double(u(k, p)) * u(k, q);
      EXPECT_NEAR(vv, p == q ? 1.0 : 0.0, tol) << "V columns " << p << "," << q;
      // With m < n, the n columns of U lie in a space of m dimensions and cannot all be
      // orthonormal.
      if (m >= n) {
        EXPECT_NEAR(uu, p == q ? 1.0 : 0.0, tol) << "U columns " << p << "," << q;
      }
    }
}

TEST(SVDcmp, MatchesReferenceSingularValues) {
  const auto cases = testing::Read_Reference("svd_reference.txt");
  // Without this count, an empty set of cases would pass the loop unnoticed.
  ASSERT_EQ(cases.size(), 6u);
  for (const auto& [name, rec] : cases) {
    SCOPED_TRACE(name);
    const auto& sv = rec.at("sv").values;
    check_decomposition(rec.at("a").matrix<double>(), sv, 1e-12);
    check_decomposition(rec.at("a").matrix<float>(), sv, 5e-6);
    EXPECT_EQ(Matrix_Rank_dp(rec.at("a").matrix<double>(), 1e-6), int(rec.at("rank").values[0]));
  }
}

TEST(SVDcmp, ZeroMatrixGivesIdentityFactors) {
  for (auto [m, n] : {std::pair{4, 3}, std::pair{2, 3}, std::pair{3, 3}}) {
    Matrix<double> a(m, n);
    // The 5.0 fill makes any element of w or v that is not written show up.
    std::vector<double> w(n, 5.0);
    Matrix<double> v(n, n, 5.0);
    SVDcmp_dp(a, w, v);
    EXPECT_FALSE(Math_Error.flag);
    EXPECT_EQ(w, std::vector<double>(n, 0.0));
    EXPECT_EQ(v, Matrix<double>::identity(n));
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) EXPECT_EQ(a(i, j), i == j ? 1.0 : 0.0) << m << "x" << n;
  }
}

TEST(SVDcmp, IncompatibleShapesAreReportedAndNothingIsTouched) {
  Matrix<double> a(3, 2, 1.0);
  // Three slots for two columns: a w that is too long is rejected too, not just one that is too
  // short.
  std::vector<double> w(3, 7.0);
  Matrix<double> v(2, 2, 7.0);
  SVDcmp_dp(a, w, v);
  EXPECT_EQ(Math_Error.message,
            " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
  EXPECT_EQ(a, Matrix<double>(3, 2, 1.0));
  EXPECT_EQ(w, std::vector<double>(3, 7.0));

  Matrix<float> af(3, 2, 1.0f);
  std::vector<float> wf(2);
  // Here w fits and only v has the wrong shape, 3 x 2 instead of 2 x 2.
  Matrix<float> vf(3, 2);
  SVDcmp_sp(af, wf, vf);
  EXPECT_EQ(Math_Error.message,
            " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
  // af still holds all ones after the rejected call. Its singular values are sqrt(6) and 0, and
  // with a tolerance of 0 the second must come out as exactly 0.
  EXPECT_EQ(Matrix_Rank_sp(af, 0.0f), 1);

  // No columns: nothing to do, no error.
  Matrix<double> empty(3, 0);
  std::vector<double> w0;
  Matrix<double> v0;
  SVDcmp_dp(empty, w0, v0);
  EXPECT_FALSE(Math_Error.flag);
  EXPECT_EQ(Matrix_Rank_dp(empty, 0.0), 0);
}

TEST(SVDcmp, NonConvergenceIsReported) {
  // A NaN never lets the bidiagonal form split.
  Matrix<double> a(2, 2, 1.0);
  a(0, 1) = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> w(2);
  Matrix<double> v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_EQ(Math_Error.message, " => SVDcmp_dp: convergence not reached !");
  // A rank of 0 therefore does not by itself tell a failed decomposition from a zero matrix.
  EXPECT_EQ(Matrix_Rank_dp(a, 0.0), 0);
}

TEST(Matrix_Rank, ValueEqualToToleranceCountsAsZero) {
  // The matrix is diagonal, so its singular values are 2 and 0.5. Both are exact in binary, which
  // makes the comparison at equality meaningful.
  Matrix<double> a(2, 2);
  a(0, 0) = 2.0;
  a(1, 1) = 0.5;
  EXPECT_EQ(Matrix_Rank_dp(a, 0.5), 1);
  EXPECT_EQ(Matrix_Rank_dp(a, 0.4999), 2);
  Matrix<float> f(2, 2);
  f(0, 0) = 2.0f;
  f(1, 1) = 0.5f;
  EXPECT_EQ(Matrix_Rank_sp(f, 0.5f), 1);
}

Matrix<float> rows_of(std::initializer_list<std::vector<float>> rows) {
  // The first row sets the width, so the list must not be empty and no later row may be longer.
  Matrix<float> m(rows.size(), rows.begin()->size());
  std::size_t i = 0;
  for (const auto& r : rows) {
    for (std::size_t j = 0; j < r.size(); ++j) m(i, j) = r[j];
    ++i;
  }
  return m;
}

TEST(Linear_Dependent, RealForm) {
  // The row of nines counts only when nb is 3. The vector (0, 0, 0, 1) is thus independent with nb
  // = 2 but dependent with nb = 3.
  const Matrix<float> b = rows_of({{1, 0, 0, 0}, {0, 1, 1, 0}, {9, 9, 9, 9}});
  struct Case {
    std::vector<float> a;
    int na, nb, mb;
    bool dependent;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, 4, 2, 4, false},  // rows: independent of the first two rows
      {{2, 3, 3, 0}, 4, 2, 4, true},   // rows: 2 r1 + 3 r2
      {{0, 0, 0, 0}, 4, 2, 4, true},   // zero vector
      {{0, 0, 1, 0}, 4, 3, 4, false},  // three rows and a: rank 4
      {{0, 0, 0, 1}, 4, 3, 4, true},   // r3 - 9 r1 - 9 r2 = 9 a
      {{1, 2, 3}, 3, 3, 3, true},      // square block: row case, 4 vectors in 3-space
      {{1, 1, 7}, 3, 3, 2, false},     // columns (1,0,9), (0,1,9) and a
      {{1, 1, 18}, 3, 3, 2, true},     // a = c1 + c2
      {{1, 2}, 2, 2, 1, false},        // columns: (1, 0) of the 2 x 1 block, and a
      {{3, 0}, 2, 2, 1, true},         // a = 3 (1, 0)
  };
  for (const auto& c : cases)
    EXPECT_EQ(Linear_DependentR(c.a, c.na, b, c.nb, c.mb), c.dependent)
        << c.na << " " << c.nb << " " << c.mb;

  // Two equal rows make the set dependent whatever a is.
  const Matrix<float> twice = rows_of({{1, 2, 3}, {1, 2, 3}});
  // (0, 0, 1) is no multiple of (1, 2, 3), yet the three vectors have rank 2.
  EXPECT_TRUE(Linear_DependentR(std::vector<float>{0, 0, 1}, 3, twice, 2, 3));
  EXPECT_FALSE(Math_Error.flag);
}

TEST(Linear_Dependent, DimensionErrors) {
  const Matrix<int> b(2, 3, 1);
  const std::vector<int> a{1, 2, 3};
  // nb = 3 exceeds the 2 rows of b; the next call fails because na = 4 exceeds the 3 components of
  // a.
  EXPECT_TRUE(Linear_DependentI(a, 3, b, 3, 3));
  EXPECT_EQ(Math_Error.message, " Linear_DependentI: Error in dimension of input matrix or vector");
  EXPECT_TRUE(Linear_DependentI(a, 4, b, 2, 3));
  EXPECT_EQ(Math_Error.message, " Linear_DependentI: Error in dimension of input matrix or vector");
  // The sizes fit the storage, but na = 1 matches neither mb = 3 nor nb = 2, hence the other
  // message.
  EXPECT_TRUE(Linear_DependentI(a, 1, b, 2, 3));
  EXPECT_EQ(Math_Error.message,
            " Linear_DependentI: input dimension of vector incompatible with matrix");
  const Matrix<float> bf(2, 3, 1.0f);
  EXPECT_TRUE(Linear_DependentR(std::vector<float>{1}, 1, bf, 2, 3));
  EXPECT_EQ(Math_Error.message,
            " Linear_DependentR: input dimension of vector incompatible with matrix");
  const Matrix<Complex> bc(2, 3);
  EXPECT_TRUE(Linear_DependentC(std::vector<Complex>(4), 5, bc, 2, 3));
  EXPECT_EQ(Math_Error.message, " Linear_DependentC: Error in dimension of input matrix or vector");
  // A valid call clears the state.
  EXPECT_FALSE(Linear_DependentI(std::vector<int>{0, 0, 1}, 3, Matrix<int>(1, 3, 1), 1, 3));
  EXPECT_FALSE(Math_Error.flag);
}

TEST(Linear_Dependent, IntegerFormEntersThroughSinglePrecision) {
  Matrix<int> b(1, 2);
  b(0, 0) = 16777217;  // 2^24 + 1 rounds to 2^24 in single precision
  b(0, 1) = 1;
  // After rounding, the row equals a. In exact integers the determinant would be 1 in magnitude,
  // so the vectors would be independent.
  EXPECT_TRUE(Linear_DependentI(std::vector<int>{16777216, 1}, 2, b, 1, 2));
  EXPECT_FALSE(Linear_DependentI(std::vector<int>{1, 1}, 2, b, 1, 2));
}

TEST(Linear_Dependent, ComplexFormWorksOverTheComplexNumbers) {
  const Complex i(0, 1);
  Matrix<Complex> b(1, 3);
  b(0, 0) = 1;
  b(0, 1) = i;
  b(0, 2) = Complex(2, -1);
  // i times the row: dependent over C although not over R.
  EXPECT_TRUE(Linear_DependentC(std::vector<Complex>{i, -1.0f, i * Complex(2, -1)}, 3, b, 1, 3));
  // This is the complex conjugate of the row, so a stray conjugation would wrongly report
  // dependence.
  EXPECT_FALSE(Linear_DependentC(std::vector<Complex>{1, -i, Complex(2, 1)}, 3, b, 1, 3));
  EXPECT_FALSE(Math_Error.flag);

  // Columns: a 3 x 1 block and a vector of 3 components.
  Matrix<Complex> col(3, 1);
  col(0, 0) = 1;
  col(1, 0) = i;
  col(2, 0) = 2;
  // The vector is (1 + i) times the column (1, i, 2).
  EXPECT_TRUE(Linear_DependentC(std::vector<Complex>{Complex(1, 1), Complex(-1, 1), Complex(2, 2)},
                                3, col, 3, 1));
  EXPECT_FALSE(Linear_DependentC(std::vector<Complex>{1, 1, 1}, 3, col, 3, 1));
}

TEST(Safe_Hypot, AvoidsOverflowAndHandlesZero) {
  EXPECT_DOUBLE_EQ(Safe_Hypot_dp(3, -4), 5.0);
  EXPECT_DOUBLE_EQ(Safe_Hypot_dp(0, 0), 0.0);
  // Squaring 1e200 directly would give 1e400, beyond the double range.
  EXPECT_DOUBLE_EQ(Safe_Hypot_dp(1e200, 1e200), 1e200 * std::sqrt(2.0));
  EXPECT_FLOAT_EQ(Safe_Hypot_sp(3e30f, 4e30f), 5e30f);
  EXPECT_EQ(Safe_Hypot_sp(0.0f, 1e-39f), 0.0f);  // below the smallest normal number
}

TEST(Outer_Product, ElementsAreProducts) {
  const Matrix<double> r =
      Outer_Product_dp(std::vector<double>{1, 2}, std::vector<double>{3, 4, 5});
  ASSERT_EQ(r.rows(), 2u);
  ASSERT_EQ(r.cols(), 3u);
  // 2 * 5, at the last row and column; swapped indices would not fit this 2 x 3 result.
  EXPECT_EQ(r(1, 2), 10.0);
  EXPECT_EQ(r(0, 1), 4.0);
  EXPECT_TRUE(Outer_Product_sp(std::vector<float>{1, 2}, std::vector<float>{}).empty());
}

}  // namespace
}  // namespace orbelin::math
