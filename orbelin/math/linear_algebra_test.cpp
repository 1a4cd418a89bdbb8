/*
 * Runs the dense linear algebra on small matrices with results known by hand, and the two
 * diagonalisations also on cases from eigen_reference.txt. Results that rounding cannot disturb
 * are compared exactly, others by residual, orthonormality or tolerance, since eigenvectors are
 * fixed only up to sign or phase. Math_Error is one state shared by the tests, so a check of it
 * has to follow directly on the call it concerns.
 */
#include "orbelin/math/linear_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orbelin/math/linalg_reference_test.h"
#include "orbelin/math/tolerance.h"

namespace orbelin::math {
namespace {

// The list is read row by row with no check against its end, so it must hold at least rows x cols
// values.
Matrix<float> make(std::size_t rows, std::size_t cols, std::initializer_list<float> values) {
  Matrix<float> m(rows, cols);
  auto it = values.begin();
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) m(i, j) = *it++;
  return m;
}

// Largest |(a v - e v)(i)| over the eigenpairs, for a symmetric a.
float eigen_residual(const Matrix<float>& a, const std::vector<float>& e, const Matrix<float>& v) {
  const std::size_t n = a.rows();
  float worst = 0.0f;
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      // The sum runs in double, so the residual shows the error of the float eigenpairs and not
      // that of the check itself.
      double av = 0.0;
      for (std::size_t j = 0; j < n; ++j) av += double(a(i, j)) * v(j, k);
      worst = std::max(worst, float(std::fabs(av - double(e[k]) * v(i, k))));
    }
  return worst;
}

TEST(LU_Factorize, ZeroRowIsSingularAndLeavesTheMatrix) {
  // Row 1 has no non-zero element and so no scale. d starts at 0 and singular at false, so both
  // must be written even on this early exit.
  Matrix<float> a = make(2, 2, {1, 2, 0, 0});
  const Matrix<float> before = a;
  float d = 0;
  bool singular = false;
  LU_Factorize(a, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(a, before);
}

TEST(LU_Factorize, InterchangesRowsAndCountsParity) {
  // Column 0 offers 0 and 1, so the rows are exchanged and d turns to -1. At the last step row 1
  // is its own pivot, hence indx = {1, 1}; the exchanged matrix is the identity, its own LU form.
  Matrix<float> a = make(2, 2, {0, 1, 1, 0});
  float d = 0;
  bool singular = true;
  std::vector<int> indx;
  LU_Factorize(a, d, singular, &indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(indx, (std::vector<int>{1, 1}));
  EXPECT_EQ(a, make(2, 2, {1, 0, 0, 1}));
}

TEST(LU_Factorize, EqualScaledCandidatesKeepTheUpperRow) {
  // Both rows have scale 1 and both candidates are 1. With row 0 kept, the multiplier is 1 and the
  // second pivot 1 - 1 * 0 = 1, so the factors equal the input; taking the lower row would give d
  // = -1.
  Matrix<float> a = make(2, 2, {1, 0, 1, 1});
  float d = 0;
  bool singular = true;
  std::vector<int> indx;
  LU_Factorize(a, d, singular, &indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(indx, (std::vector<int>{0, 1}));
  EXPECT_EQ(a, make(2, 2, {1, 0, 1, 1}));
}

TEST(LU_Factorize, VanishingPivotIsReplacedAndStops) {
  // Rows scale fine, but the second pivot vanishes after elimination.
  float d = 0;
  bool singular = false;
  // The scaled candidates tie, 1/2 against 2/4, so row 0 stays. The multiplier is 2 and the second
  // pivot 4 - 2 * 2 = 0, exact in float, which becomes 1e-20.
  Matrix<float> b = make(2, 2, {1, 2, 2, 4});
  LU_Factorize(b, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b(1, 1), 1.0e-20f);
}

TEST(Determinant, RealAndComplexForms) {
  struct Case {
    Matrix<float> a;
    int n;
    float det;
  };
  const Case cases[] = {
      {make(1, 1, {-2.5f}), 1, -2.5f},
      {make(2, 2, {0, 1, 1, 0}), 2, -1.0f},
      {make(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}), 3, 4.0f},
      {make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10}), 3, -3.0f},
      // Only the leading 2 x 2 block counts.
      {make(3, 3, {1, 2, 9, 3, 4, 9, 9, 9, 9}), 2, -2.0f},
      {make(2, 2, {1, 2, 2, 4}), 2, 0.0f},
  };
  // The determinant passes through logarithms of the pivots, so not even the 1 x 1 case is
  // expected to be exact; the tolerance is 4e-5 absolute.
  for (const auto& c : cases) EXPECT_NEAR(Determinant_R(c.a, c.n), c.det, 1e-5f * 4);

  Matrix<Complex> z(1, 1);
  // The embedding is [[3, -4], [4, 3]], with determinant 9 + 16 = 25, the square of |3 + 4i| = 5.
  z(0, 0) = Complex(3, 4);
  EXPECT_NEAR(Determinant_C(z, 1), 25.0f, 1e-4f);
  // det [[1, i], [2i, 1]] = 1 - i*2i = 3: the embedding gives 9.
  Matrix<Complex> w(2, 2);
  w(0, 0) = 1;
  w(0, 1) = Complex(0, 1);
  w(1, 0) = Complex(0, 2);
  w(1, 1) = 1;
  EXPECT_NEAR(Determinant_C(w, 2), 9.0f, 1e-4f);

  // Blocks (R, -I) over (I, R) of the leading block only.
  Matrix<Complex> big(3, 3, Complex(7, 7));
  // Distinct parts make a swapped block or a wrong sign visible: 2 + 6i at (0, 1) must give 2 at
  // (0, 1) and (2, 3), -6 at (0, 3) and 6 at (2, 1).
  big(0, 0) = Complex(1, 5);
  big(0, 1) = Complex(2, 6);
  big(1, 0) = Complex(3, 7);
  big(1, 1) = Complex(4, 8);
  EXPECT_EQ(Real_Embedding(big, 2),
            make(4, 4, {1, 2, -5, -6, 3, 4, -7, -8, 5, 6, 1, 2, 7, 8, 3, 4}));
}

TEST(Invert_Matrix_R, ProductWithInverseIsIdentity) {
  const Matrix<float> a = make(4, 4, {4, -2, 1, 0.5f, 3, 6, -4, 2, 2, 1, 8, -3, -1, 0.25f, 2, 5});
  Matrix<float> b;
  bool singular = true;
  std::vector<int> perm;
  Invert_Matrix_R(a, b, singular, &perm);
  ASSERT_FALSE(singular);
  EXPECT_EQ(perm.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      float s = 0;
      for (std::size_t k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
    }
}

TEST(Invert_Matrix_R, OneByOneAndSingularCases) {
  Matrix<float> b;
  bool singular = true;
  Invert_Matrix_R(make(1, 1, {4}), b, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(b(0, 0), 0.25f);

  // A pivot at the floor: singular, B holds the (untouched) matrix.
  Invert_Matrix_R(make(1, 1, {1e-21f}), b, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b(0, 0), 1e-21f);

  // Every pivot passes, but the determinant 1e-37 is at most 1e-36.
  std::vector<int> perm;
  // b is still 1 x 1 here and has to grow. A diagonal input equals its own LU factors and moves no
  // row, so b and perm can be compared exactly.
  Invert_Matrix_R(make(2, 2, {1e-18f, 0, 0, 1e-19f}), b, singular, &perm);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b, make(2, 2, {1e-18f, 0, 0, 1e-19f}));
  EXPECT_EQ(perm, (std::vector<int>{0, 1}));
}

TEST(Diagonalize_SYMM, DiagonalMatrixGivesOrderedUnitVectors) {
  const Matrix<float> a = make(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2});
  std::vector<float> e;
  Matrix<float> v;
  Diagonalize_SYMM(a, 3, e, &v);
  EXPECT_FALSE(Math_Error.flag);
  EXPECT_EQ(e, (std::vector<float>{3, 2, 1}));
  // unit_row[k] is the row where eigenvalue k stood on the diagonal: 3 in row 1, 2 in row 2, 1 in
  // row 0. Absolute values are compared because the sign of an eigenvector is free.
  const int unit_row[] = {1, 2, 0};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::fabs(v(i, k)), i == unit_row[k] ? 1.0f : 0.0f);

  std::vector<float> values_only;
  Diagonalize_SYMM(a, 3, values_only);
  EXPECT_EQ(values_only, e);
}

TEST(Diagonalize_SYMM, MatchesReferenceEigenvalues) {
  int used = 0;
  for (const auto& [name, rec] : testing::Read_Reference("eigen_reference.txt")) {
    if (!rec.count("a")) continue;
    ++used;
    SCOPED_TRACE(name);
    const Matrix<float> a = rec.at("a").matrix<float>();
    const auto ref = rec.at("eig").vector<double>();
    const int n = static_cast<int>(a.rows());
    std::vector<float> e;
    Matrix<float> v;
    Diagonalize_SYMM(a, n, e, &v);
    EXPECT_FALSE(Math_Error.flag) << Math_Error.message;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(e[i], ref[i], 2e-5 * (1 + std::fabs(ref[i])));
    EXPECT_LT(eigen_residual(a, e, v), 5e-5f);
    for (int p = 0; p < n; ++p)
      for (int q = 0; q < n; ++q) {
        float s = 0;
        for (int i = 0; i < n; ++i) s += v(i, p) * v(i, q);
        EXPECT_NEAR(s, p == q ? 1.0f : 0.0f, 5e-6f);
      }
  }
  // Without this count a file with no matching record would let the test pass with nothing
  // checked.
  EXPECT_EQ(used, 2) << "reference cases read";
}

TEST(Diagonalize_SYMM, MatrixSmallerThanOrderIsReported) {
  std::vector<float> e(3, 7.0f);
  Diagonalize_SYMM(make(2, 2, {1, 0, 0, 1}), 3, e);
  EXPECT_TRUE(Math_Error.flag);
  EXPECT_EQ(Math_Error.message,
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(e, (std::vector<float>{0, 0, 0}));
}

TEST(Diagonalize_HERM, TwoByTwoAndReference) {
  Matrix<Complex> a(2, 2);
  a(0, 0) = 2;
  a(0, 1) = Complex(0, 1);
  a(1, 0) = Complex(0, -1);
  a(1, 1) = 2;
  std::vector<float> e;
  Diagonalize_HERM(a, 2, e);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[0], 3.0f, 1e-6f);
  EXPECT_NEAR(e[1], 1.0f, 1e-6f);

  int used = 0;
  for (const auto& [name, rec] : testing::Read_Reference("eigen_reference.txt")) {
    if (!rec.count("a_re")) continue;
    ++used;
    SCOPED_TRACE(name);
    const auto re = rec.at("a_re").matrix<float>();
    const auto im = rec.at("a_im").matrix<float>();
    const auto ref = rec.at("eig").vector<double>();
    const std::size_t n = re.rows();
    Matrix<Complex> h(n, n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) h(i, j) = Complex(re(i, j), im(i, j));
    Matrix<Complex> v;
    Diagonalize_HERM(h, static_cast<int>(n), e, &v);
    EXPECT_FALSE(Math_Error.flag);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_NEAR(e[k], ref[k], 2e-5 * (1 + std::fabs(ref[k])));
      float norm = 0;
      for (std::size_t i = 0; i < n; ++i) {
        Complex hv = 0;
        for (std::size_t j = 0; j < n; ++j) hv += h(i, j) * v(j, k);
        // The phase of a complex eigenvector is free, so the column is judged by H v = e v and its
        // unit norm, not against stored vectors.
        EXPECT_LT(std::abs(hv - e[k] * v(i, k)), 5e-5f);
        norm += std::norm(v(i, k));
      }
      EXPECT_NEAR(norm, 1.0f, 1e-5f);
    }
  }

  EXPECT_EQ(used, 1) << "reference cases read";

  Diagonalize_HERM(a, 3, e);
  EXPECT_EQ(Math_Error.message,
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
}

// A repeated eigenvalue occurs four times or more in the embedding, and its
// odd-numbered columns may stand for one complex vector twice (z and i z):
// the eigenvectors must still be orthonormal and span the eigenspace.
TEST(Diagonalize_HERM, RepeatedEigenvaluesGiveAnOrthonormalBasis) {
  // c I + s x x^H for a unit vector x: eigenvalue c + s once, c n - 1 times.
  auto rank_one = [](std::vector<Complex> x, float c, float s) {
    // x comes unnormalised, and norm holds |x| squared. For x = (1, i, 0), c = 1, s = 1 the norm
    // is 2, a(0, 0) = 1.5 and a(0, 1) = -i/2; the eigenvalues are 2 along x and 1 twice.
    const std::size_t n = x.size();
    float norm = 0;
    for (const Complex& z : x) norm += std::norm(z);
    Matrix<Complex> a(n, n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        a(i, j) = (i == j ? c : 0.0f) + s * x[i] * std::conj(x[j]) / norm;
    return a;
  };
  struct Case {
    Matrix<Complex> a;
    std::vector<float> e;
  };
  Matrix<Complex> unit(2, 2);
  unit(0, 0) = unit(1, 1) = 1;
  Matrix<Complex> diag(3, 3);
  diag(0, 0) = diag(1, 1) = 2;
  diag(2, 2) = 5;
  const Case cases[] = {
      {unit, {1, 1}},
      {diag, {5, 2, 2}},
      {rank_one({1, Complex(0, 1), 0}, 1, 1), {2, 1, 1}},
      {rank_one({Complex(1, 2), Complex(0, -1), 3, Complex(-1, 1)}, 4, -3), {4, 4, 4, 1}},
  };
  for (const Case& c : cases) {
    const std::size_t n = c.a.rows();
    SCOPED_TRACE(n);
    std::vector<float> e;
    Matrix<Complex> v;
    Diagonalize_HERM(c.a, static_cast<int>(n), e, &v);
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(e[k], c.e[k], 1e-5f);
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = 0; q < n; ++q) {
        // In the embedding z and i z are orthogonal real vectors, yet as complex ones their
        // product has modulus 1. The conjugated product over pairs p != q is what exposes such a
        // duplicate.
        Complex dot = 0;
        for (std::size_t i = 0; i < n; ++i) dot += std::conj(v(i, p)) * v(i, q);
        EXPECT_LT(std::abs(dot - Complex(p == q ? 1.0f : 0.0f)), 1e-5f) << p << "," << q;
      }
      for (std::size_t i = 0; i < n; ++i) {
        Complex av = 0;
        for (std::size_t j = 0; j < n; ++j) av += c.a(i, j) * v(j, p);
        EXPECT_LT(std::abs(av - e[p] * v(i, p)), 2e-5f) << "column " << p;
      }
    }
  }
}

TEST(Tridiagonalize, ReductionIsSimilarToTheInput) {
  const Matrix<float> a = make(4, 4, {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1});
  Matrix<float> q = a;
  std::vector<float> d(4), e(4), d2(4), e2(4);
  Tridiagonalize_Vectors(q, 4, d, e);
  // Each form overwrites its matrix, so the second works on a fresh copy of a.
  Matrix<float> w = a;
  Tridiagonalize_Values(w, 4, d2, e2);
  EXPECT_EQ(e[0], 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d[i], d2[i], 1e-5f);
    EXPECT_NEAR(e[i], e2[i], 1e-5f);
  }
  // Q^T a Q is the tridiagonal matrix of d and e.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float t = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t += q(i, r) * a(i, j) * q(j, c);
      float want = 0;
      if (r == c) want = d[r];
      // e[i] couples rows i-1 and i, so elements (0, 1) and (1, 0) are both e[1].
      if (c == r + 1) want = e[c];
      if (r == c + 1) want = e[r];
      EXPECT_NEAR(t, want, 2e-5f) << r << "," << c;
    }

  Matrix<float> one = make(1, 1, {5});
  std::vector<float> d1(1, -1), e1(1, -1);
  Tridiagonalize_Values(one, 1, d1, e1);
  EXPECT_EQ(d1[0], 5.0f);
  EXPECT_EQ(e1[0], 0.0f);
}

TEST(TQLI, OrderOneAndIterationLimit) {
  std::vector<float> d{7}, e{3};
  TQLI1(d, e, 1);
  EXPECT_EQ(d[0], 7.0f);
  EXPECT_EQ(e[0], 0.0f);
  EXPECT_FALSE(Math_Error.flag);

  // A NaN coupling never becomes negligible: the limit is reported and the
  // routine goes on.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> d2{1, 2}, e2{0, nan};
  TQLI1(d2, e2, 2);
  EXPECT_EQ(Math_Error.message, " Too many iterations in TQLI1");
  Matrix<float> z = Matrix<float>::identity(2);
  std::vector<float> d3{1, 2}, e3{0, nan};
  TQLI2(d3, e3, 2, z);
  EXPECT_EQ(Math_Error.message, " Too many iterations in TQLI2");
  // The next call clears the state on entry.
  std::vector<float> d4{1, 2}, e4{0, 1};
  TQLI1(d4, e4, 2);
  EXPECT_FALSE(Math_Error.flag);
}

TEST(Eigen_Sort, OrdersValuesAndOptionallyColumns) {
  // The first step swaps the 3 at position 3 with position 0, giving 3, 3, 2, 1; later steps find
  // their maximum in place. In the top row of v the tens digit repeats the value, so 31 ahead of
  // 30 shows which 3 came first.
  std::vector<float> d{1, 3, 2, 3};
  Matrix<float> v = make(2, 4, {10, 30, 20, 31, 11, 33, 22, 34});
  Eigen_Sort(d, v, 4, 1);
  EXPECT_EQ(d, (std::vector<float>{3, 3, 2, 1}));
  // The last of the equal maxima comes first.
  EXPECT_EQ(v, make(2, 4, {31, 30, 20, 10, 34, 33, 22, 11}));

  std::vector<float> d2{1, 3, 2};
  Matrix<float> v2 = make(1, 3, {1, 2, 3});
  Eigen_Sort(d2, v2, 3, 0);
  EXPECT_EQ(d2, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(v2, make(1, 3, {1, 2, 3}));
}

TEST(Counting_Sort_Index, StableByKey) {
  // Key 1 is at position 3, key 3 at 1 and key 5 at 0 and 2; the two fives keep their order from
  // idx_in.
  const std::vector<int> keys{5, 3, 5, 1};
  std::vector<int> out(4, -1);
  Counting_Sort_Index(keys, 4, std::vector<int>{0, 1, 2, 3}, out);
  EXPECT_EQ(out, (std::vector<int>{3, 1, 0, 2}));

  // A subset of the positions, in a given order; keys range over the whole array.
  std::vector<int> part(2, -1);
  // n counts the positions given, not the keys: positions 2 and 1 hold 5 and 3, so 1 comes first.
  Counting_Sort_Index(keys, 2, std::vector<int>{2, 1}, part);
  EXPECT_EQ(part, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace orbelin::math
