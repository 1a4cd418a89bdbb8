#include "engine/refine/normal_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/refine/dense_kernels.h"
#include "engine/refine/test_support_test.h"

namespace engine::refine {
namespace {

using testing::Fixture_Matrix;
using testing::read_fixture;
using testing::Test_Context;

// Restores the processor's choice of kernels at the end of a test.
struct Kernel_Choice {
  bool saved = detail::Vector_Kernels_In_Use();
  ~Kernel_Choice() { detail::Use_Vector_Kernels(saved); }
};

// The accumulated sums equal direct double sums over the rows, with either
// kernel, for a size that fills no strip and rows that span several blocks.
TEST(NormalAccumulator, BlockSumsEqualDirectSumsWithBothKernels) {
  Kernel_Choice keep;
  for (bool vector : {false, true}) {
    detail::Use_Vector_Kernels(vector);
    for (int n : {1, 4, 13}) {
      std::mt19937 gen(7u + static_cast<unsigned>(n));
      std::uniform_real_distribution<float> u(-3.0f, 3.0f);
      const int rows = 2 * Normal_Accumulator::block_rows + 37;
      std::vector<double> a(static_cast<std::size_t>(n * n), 0.0), b(static_cast<std::size_t>(n), 0.0);
      double chi = 0.0;
      Normal_Accumulator acc;
      acc.Reset(n);
      for (int k = 0; k < rows; ++k) {
        std::vector<float> d(static_cast<std::size_t>(n));
        for (float& x : d) x = u(gen);
        const double w = k % 11 == 0 ? 0.0 : 0.5 + 0.01 * k;  // some rows weightless
        const double r = u(gen);
        acc.Add_Row(std::span<const float>(d), w, r);
        if (w == 0.0) continue;
        chi += w * r * r;
        for (int i = 0; i < n; ++i) {
          b[static_cast<std::size_t>(i)] += w * r * d[static_cast<std::size_t>(i)];
          for (int j = i; j < n; ++j)
            a[static_cast<std::size_t>(i * n + j)] +=
                w * d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)];
        }
      }
      acc.Flush();
      for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(acc.Vector(i), b[static_cast<std::size_t>(i - 1)], 1e-9 * rows) << n << vector;
        for (int j = i; j <= n; ++j)
          EXPECT_NEAR(acc.Matrix(i, j), a[static_cast<std::size_t>((i - 1) * n + j - 1)], 1e-9 * rows)
              << i << "," << j << " n=" << n << " vector=" << vector;
      }
      EXPECT_NEAR(acc.Residual_Sum(), chi, 1e-9 * rows);
    }
  }
}

// Store adds to RJAC's upper triangle and VX, leaving the lower triangle and
// whatever a calculator put there directly.
TEST(NormalAccumulator, StoreAddsToTheUpperTriangleAndVector) {
  Test_Context t;
  auto& w = t.rc.Arrays;
  Normal_Accumulator& acc = Normal_Equations(t.rc);
  acc.Reset(2);
  const std::vector<double> d = {1.0, 2.0};
  acc.Add_Row(std::span<const double>(d), 4.0, 0.5);
  w.RJAC(1, 1) = 1.0f;
  w.VX(2) = 3.0f;
  acc.Store(w);
  EXPECT_FLOAT_EQ(w.RJAC(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(w.RJAC(1, 2), 8.0f);
  EXPECT_FLOAT_EQ(w.RJAC(2, 2), 16.0f);
  EXPECT_FLOAT_EQ(w.RJAC(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(w.VX(1), 2.0f);
  EXPECT_FLOAT_EQ(w.VX(2), 7.0f);
  EXPECT_EQ(&acc, &Normal_Equations(t.rc));
}

// Fills RJAC and VX from a fixture case through the accumulator.
int accumulate_case(Test_Context& t, const std::map<std::string, Fixture_Matrix>& c) {
  const Fixture_Matrix& jac = c.at("jac");
  const int n = jac.cols;
  Normal_Accumulator& acc = Normal_Equations(t.rc);
  acc.Reset(n);
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int k = 0; k < jac.rows; ++k) {
    for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = static_cast<float>(jac(k, i));
    acc.Add_Row(std::span<const float>(d), c.at("w").v[static_cast<std::size_t>(k)],
                c.at("r").v[static_cast<std::size_t>(k)]);
  }
  acc.Store(t.rc.Arrays);
  for (int i = 1; i <= n; ++i) t.rc.Arrays.NAMPAR(i) = "P" + std::to_string(i);
  return n;
}

// The undamped solution against numpy's lstsq of the weighted Jacobian, the
// covariance against inv() times the covariance scale, the condition number against
// cond(A, inf); scaled columns and a near-dependent pair included.
TEST(SolveNormalEquations, AgreesWithNumpyOnWeightedLinearProblems) {
  const auto fx = read_fixture("normal_equations.txt");
  ASSERT_EQ(fx.size(), 3u);
  for (const auto& [name, c] : fx) {
    for (float scale : {0.4f, 2.5f}) {
      Test_Context t;
      const int n = accumulate_case(t, c);
      const Fixture_Matrix& shift = c.at("shift");
      // A history of the same signs accepts every shift whole.
      std::vector<float> history(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) history[static_cast<std::size_t>(i)] = shift.v[static_cast<std::size_t>(i)] < 0 ? -1.0f : 1.0f;
      float cond = 0.0f;
      ASSERT_EQ(Solve_Normal_Equations(t.rc, n, scale, history, cond), Solve_Result::Solved);
      const double tol = name == "correlated" ? 2e-3 : 2e-4;
      const Fixture_Matrix& inv = c.at("inverse");
      double scale_inv = 0.0;
      for (double v : inv.v) scale_inv = std::max(scale_inv, std::abs(v));
      for (int i = 1; i <= n; ++i) {
        const double s = shift.v[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(t.rc.Arrays.VX(i), s, tol * (std::abs(s) + 1e-3)) << name << " shift " << i;
        EXPECT_FLOAT_EQ(history[static_cast<std::size_t>(i - 1)], t.rc.Arrays.VX(i));
        for (int j = 1; j <= n; ++j) {
          const double e = inv(i - 1, j - 1) * double(scale);
          EXPECT_NEAR(t.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)), e,
                      tol * double(scale) * scale_inv)
              << name << " inverse " << i << "," << j;
        }
      }
      const double ce = c.at("cond").v[0];
      EXPECT_NEAR(cond, ce, (name == "correlated" ? 2e-3 : 1e-3) * ce) << name;
    }
  }
}

// The covariance scale of the cycle's observations: for one set of
// multiplier 1 max(1, chi2); a set given twice (each of weight 1/2, as the
// pattern weights are normalised) half of it, as twice the observations of
// one model; a weight multiplier common to every set changes nothing; a set
// of weight 0 (W_PAT 0) counts no observation.
TEST(CovarianceScale, TakesEveryObservationOverTheDegreesOfFreedom) {
  struct Case {
    const char* name;
    std::vector<Observation_Set> sets;
    int nparam;
    double scale;
  };
  const Case cases[] = {
      {"one set", {{1.0, 300.0, 110}}, 10, 3.0},
      {"one set below chi2 1", {{1.0, 50.0, 110}}, 10, 1.0},
      {"the set twice", {{0.5, 300.0, 110}, {0.5, 300.0, 110}}, 10, 300.0 / 210.0},
      {"the set twice below chi2 1", {{0.5, 50.0, 110}, {0.5, 50.0, 110}}, 10, 0.5},
      {"a common multiplier", {{4.0, 300.0, 110}}, 10, 12.0},
      {"two sets", {{0.25, 400.0, 100}, {0.75, 80.0, 40}}, 20, (100.0 + 60.0) / 120.0},
      {"a second set of weight 0", {{1.0, 300.0, 110}, {0.0, 300.0, 110}}, 10, 3.0},
      {"no degrees of freedom", {{1.0, 30.0, 5}}, 8, 30.0},
      {"nothing observed", {}, 3, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Covariance_Scale(c.sets, c.nparam), c.scale, 1e-12) << c.name;
}

// Damping of oscillating shifts: a shift that reverses the sign of the last
// applied one with at least 0.75 of its size is halved; the shift left (whole
// or halved) becomes the history.  Before the first shift (history 0) there
// is no direction to reverse: negative shifts are applied whole, as positive
// ones are.  (Halving every negative first-cycle shift and keeping the last
// accepted shift as the history makes the Fourier-filtered background run of
// Examples.FourierFilteredBackgroundFromTheExampleStart diverge.)
TEST(SolveNormalEquations, DampsOscillatingShifts) {
  struct Case {
    float v, h, shift, history;
  };
  const Case cases[] = {
      {2.0f, 0.0f, 2.0f, 2.0f},        // first cycle, positive: whole
      {-2.0f, 0.0f, -2.0f, -2.0f},     // first cycle, negative: whole too
      {-1.0f, 1.0f, -0.5f, -0.5f},     // reversal of equal size: halved, recorded halved
      {-0.5f, 1.0f, -0.5f, -0.5f},     // reversal below 0.75: accepted
      {-0.75f, 1.0f, -0.375f, -0.375f},  // exactly 0.75: halved
      {3.0f, 1.0f, 3.0f, 3.0f},        // same sign: accepted
      {1.0f, -2.0f, 1.0f, 1.0f},       // small reversal: accepted
      {2.0f, -2.0f, 1.0f, 1.0f},       // reversal from negative: halved
      {0.0f, -1.0f, 0.0f, 0.0f},       // no shift: nothing to damp
  };
  const int n = static_cast<int>(std::size(cases));
  Test_Context t;
  auto& w = t.rc.Arrays;
  std::vector<float> history;
  for (int k = 1; k <= n; ++k) {
    w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)) = 2.0f;
    w.VX(k) = 2.0f * cases[k - 1].v;
    history.push_back(cases[k - 1].h);
  }
  float cond = 0.0f;
  ASSERT_EQ(Solve_Normal_Equations(t.rc, n, 1.0f, history, cond), Solve_Result::Solved);
  for (int k = 1; k <= n; ++k) {
    EXPECT_FLOAT_EQ(w.VX(k), cases[k - 1].shift) << k;
    EXPECT_FLOAT_EQ(history[static_cast<std::size_t>(k - 1)], cases[k - 1].history) << k;
  }
  EXPECT_FLOAT_EQ(cond, 1.0f);
}

TEST(SolveNormalEquations, OneParameterAndNone) {
  Test_Context t;
  auto& w = t.rc.Arrays;
  w.RJAC(1, 1) = 4.0f;
  w.VX(1) = 2.0f;
  std::vector<float> history(1, 0.0f);
  float cond = -1.0f;
  ASSERT_EQ(Solve_Normal_Equations(t.rc, 1, 3.0f, history, cond), Solve_Result::Solved);
  EXPECT_FLOAT_EQ(w.RJAC(1, 1), 0.75f);  // scale / d
  EXPECT_FLOAT_EQ(w.VX(1), 0.5f);
  EXPECT_FLOAT_EQ(cond, 1.0f);
  cond = -1.0f;
  ASSERT_EQ(Solve_Normal_Equations(t.rc, 0, 3.0f, history, cond), Solve_Result::Solved);
  EXPECT_FLOAT_EQ(cond, -1.0f);
  EXPECT_TRUE(t.text().empty());
}

// A parameter without derivatives stops the cycles at the diagonal test and
// is named; two equal parameters pass it and stop the program in the
// elimination.
TEST(SolveNormalEquations, ZeroAndDuplicatedColumnsTakeTheirPaths) {
  Test_Context t;
  testing::Scratch_Folder f;
  t.open_listing(f.folder() + "x.out");
  auto& w = t.rc.Arrays;
  Normal_Accumulator& acc = Normal_Equations(t.rc);
  acc.Reset(3);
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> d = {1.0 + k, 0.0, 2.0 - k};
    acc.Add_Row(std::span<const double>(d), 1.0, 0.1 * k);
  }
  acc.Store(w);
  w.NAMPAR(2) = "Scale_ph1_pat1";
  std::vector<float> history(3, 0.0f);
  float cond = 0.0f;
  EXPECT_EQ(Solve_Normal_Equations(t.rc, 3, 1.0f, history, cond), Solve_Result::Singular_Diagonal);
  EXPECT_NE(t.text().find(" ==> Singular matrix!!, problem with Scale_ph1_pat1 no.:       2"),
            std::string::npos)
      << t.text();
  EXPECT_NE(t.text().find("Singular Matrix!!"), std::string::npos);
  EXPECT_NE(t.listing().find(" ==> Singular matrix!!, problem with parameter no.:    2 ->Scale_ph1_pat1"),
            std::string::npos)
      << t.listing();

  Test_Context u;
  u.open_listing(f.folder() + "y.out");
  acc = Normal_Accumulator();
  Normal_Accumulator& a2 = Normal_Equations(u.rc);
  a2.Reset(3);
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> d = {1.0 + k, 2.0 - k, 2.0 - k};
    a2.Add_Row(std::span<const double>(d), 1.0, 0.1 * k);
  }
  a2.Store(u.rc.Arrays);
  EXPECT_THROW(Solve_Normal_Equations(u.rc, 3, 1.0f, history, cond), run::Program_Stop);
  EXPECT_NE(u.text().find(" Singular matrix!!, fix some parameters!"), std::string::npos);
  EXPECT_NE(u.listing().find(" ==> Singular matrix!!, fix some parameters!"), std::string::npos);
}

// The stand-alone inversion: any matrix (not symmetrised), its solution and
// condition number; n = 1 and n = 0.
TEST(InvertNormalMatrix, InvertsWithoutTheCycleSteps) {
  Test_Context t;
  // Column-major 3 x 3 with leading dimension 4.
  std::vector<float> m = {2, 1, 0, 9, 0, 3, 1, 9, 1, 0, 4, 9};
  std::vector<float> v = {3, 4, 5};
  float cond = 0.0f;
  Invert_Normal_Matrix(t.rc, m, 4, v, 3, cond);
  // A = [[2,0,1],[1,3,0],[0,1,4]], det 25.
  const double inv[3][3] = {{12 / 25.0, 1 / 25.0, -3 / 25.0},
                            {-4 / 25.0, 8 / 25.0, 1 / 25.0},
                            {1 / 25.0, -2 / 25.0, 6 / 25.0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[static_cast<std::size_t>(j * 4 + i)], inv[i][j], 1e-6);
  EXPECT_FLOAT_EQ(m[3], 9.0f);  // outside the block
  const double x[3] = {(36 + 4 - 15) / 25.0, (-12 + 32 + 5) / 25.0, (3 - 8 + 30) / 25.0};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[static_cast<std::size_t>(i)], x[i], 1e-6);
  EXPECT_NEAR(cond, 5.0 * 16.0 / 25.0, 1e-5);  // largest row sums 5 and 16/25
  std::vector<float> one = {4.0f}, b = {2.0f};
  Invert_Normal_Matrix(t.rc, one, 1, b, 1, cond);
  EXPECT_FLOAT_EQ(one[0], 0.25f);
  EXPECT_FLOAT_EQ(b[0], 0.5f);
  EXPECT_FLOAT_EQ(cond, 1.0f);
  Invert_Normal_Matrix(t.rc, one, 1, b, 0, cond);
  EXPECT_FLOAT_EQ(cond, 0.0f);
}

// The elimination one pivot after another, as written first: Gauss-Jordan
// with scaled partial pivoting, each row operation row += (-f) prow over the
// whole row (fused multiply-adds below the row's last multiple of 4 when the
// vector kernels are in use, as their row operation, a product and a sum
// otherwise).  The inverse (column-major n x n) and the solution.
void Row_By_Row_Inverse(const std::vector<double>& m, std::vector<double>& inv, std::vector<double>& x, int n,
                        bool vector) {
  const auto N = static_cast<std::size_t>(n);
  std::vector<double> a(N * N), b(N), s(N);
  std::vector<std::size_t> p(N);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) a[i * N + j] = m[j * N + i];
  for (std::size_t i = 0; i < N; ++i) b[i] = x[i];
  for (std::size_t i = 0; i < N; ++i) {
    double big = 0.0;
    for (std::size_t j = 0; j < N; ++j) big = std::max(big, std::abs(a[i * N + j]));
    s[i] = big > 0.0 ? big : 1.0;
    const double f = big > 0.0 ? 1.0 / big : 1.0;
    for (std::size_t j = 0; j < N; ++j) a[i * N + j] *= f;
    b[i] *= f;
    p[i] = i;
  }
  const std::size_t fused_below = vector ? N / 4 * 4 : 0;
  for (std::size_t k = 0; k < N; ++k) {
    std::size_t best = k;
    for (std::size_t i = k + 1; i < N; ++i)
      if (std::abs(a[p[i] * N + k]) > std::abs(a[p[best] * N + k])) best = i;
    std::swap(p[k], p[best]);
    double* prow = &a[p[k] * N];
    const double pinv = 1.0 / prow[k];
    prow[k] = 1.0;
    for (std::size_t j = 0; j < N; ++j) prow[j] *= pinv;
    b[p[k]] *= pinv;
    for (std::size_t r = 0; r < N; ++r) {
      double* row = &a[r * N];
      const double f = row[k];
      if (r == p[k] || f == 0.0) continue;
      row[k] = 0.0;
      for (std::size_t j = 0; j < N; ++j) row[j] = j < fused_below ? std::fma(-f, prow[j], row[j]) : row[j] + -f * prow[j];
      b[r] -= f * b[p[k]];
    }
  }
  inv.assign(N * N, 0.0);
  for (std::size_t k = 0; k < N; ++k) {
    x[k] = b[p[k]];
    for (std::size_t j = 0; j < N; ++j) inv[p[j] * N + k] = a[p[k] * N + j] / s[p[j]];
  }
}

// The elimination works on panels of columns, the rows' other columns
// taking a panel's row operations together; every element still takes the
// same operations in the same order as one pivot after another: the same
// numbers to the last bit, with either kernel, for sizes below, at and
// across the panel width, a row that needs no operation (a zero in the
// pivot column) included.
TEST(InvertNormalMatrix, PanelsRoundAsOnePivotAfterAnother) {
  Kernel_Choice keep;
  Test_Context t;
  for (bool vector : {false, true}) {
    detail::Use_Vector_Kernels(vector);
    for (int n : {2, 5, 31, 32, 33, 67, 130}) {
      std::mt19937 gen(11u + static_cast<unsigned>(n));
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      const auto N = static_cast<std::size_t>(n);
      std::vector<double> m(N * N), x(N);
      for (double& v : m) v = u(gen);
      for (std::size_t i = 0; i < N; ++i) m[i * N + i] += 4.0;
      // The last row zero but for its diagonal: no pivot before its own
      // changes it.
      for (std::size_t j = 0; j + 1 < N; ++j) m[j * N + N - 1] = 0.0;
      for (double& v : x) v = u(gen);
      std::vector<float> mf(N * N), xf(N);
      for (std::size_t i = 0; i < N * N; ++i) mf[i] = static_cast<float>(m[i]);
      for (std::size_t i = 0; i < N; ++i) xf[i] = static_cast<float>(x[i]);
      std::vector<double> md(mf.begin(), mf.end()), xd(xf.begin(), xf.end()), inv;
      Row_By_Row_Inverse(md, inv, xd, n, detail::Vector_Kernels_In_Use());
      float cond = 0.0f;
      Invert_Normal_Matrix(t.rc, mf, N, xf, n, cond);
      int differ = 0;
      for (std::size_t i = 0; i < N * N; ++i) differ += mf[i] != static_cast<float>(inv[i]);
      for (std::size_t i = 0; i < N; ++i) differ += xf[i] != static_cast<float>(xd[i]);
      EXPECT_EQ(differ, 0) << "n=" << n << " vector=" << vector;
    }
  }
}

}  // namespace
}  // namespace engine::refine
