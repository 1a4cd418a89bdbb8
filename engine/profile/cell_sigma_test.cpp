#include "engine/profile/cell_sigma.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/profile/test_support_test.h"

namespace engine::profile {
namespace {

using testing::read_rows;
using testing::Test_Context;

// Sets the coefficients of phase 1 in pattern 1 with parameter numbers
// 1..6 (0 where `fixed`) and multipliers 1.
void set_coeffs(Test_Context& t, const std::array<double, 6>& c, std::array<int, 6> numbers = {1, 2, 3, 4, 5, 6}) {
  auto& pp = t.rc.Model.phase_pattern(1, 1);
  for (int i = 0; i < 6; ++i) {
    auto& s = pp.slot(model::Phase_Slot::Cell_A + i);
    s.value = static_cast<float>(c[static_cast<std::size_t>(i)]);
    s.number = numbers[static_cast<std::size_t>(i)];
    s.code = 1.0f;
  }
}

// Values against cctbx's cell of the direct metric, standard deviations
// against the numpy Jacobian of the cell by the coefficients.
TEST(CellSigmaTest, AgainstCctbxAndNumpyJacobian) {
  for (const auto& r : read_rows("cell_sigma.tsv")) {
    Test_Context t;
    set_coeffs(t, {r[0], r[1], r[2], r[3], r[4], r[5]});
    std::size_t k = 12;
    for (std::size_t i = 1; i <= 6; ++i)
      for (std::size_t j = i; j <= 6; ++j) {
        t.rc.Arrays.RJAC(i, j) = static_cast<float>(r[k]);
        t.rc.Arrays.RJAC(j, i) = static_cast<float>(r[k]);
        ++k;
      }
    Cell_Covariance cov{};
    std::array<float, 6> cell{};
    ASSERT_TRUE(Covariance_Sigma(t.rc, 1, cov, cell, 1));
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(cell[i], r[6 + i], 2e-5 * r[6 + i]) << i;
      // Equal lengths give a the sigma of b.
      const double expected = i == 0 && r[6] == r[7] ? r[34] : r[33 + i];
      EXPECT_NEAR(cov[i][i], expected, 2e-3 * expected + 1e-9) << "sigma " << i << " of cell " << r[6];
    }
    EXPECT_FLOAT_EQ(cov[0][1], static_cast<float>(r[13]));  // off-diagonal: V
  }
}

TEST(CellSigmaTest, EdgeCases) {
  // A cubic cell through one coefficient: three lengths, three right angles
  // with sigma 0, and sigma(a) set equal to sigma(b).
  {
    Test_Context t;
    const double A = 1.0 / 16.0;
    set_coeffs(t, {A, A, A, 0, 0, 0}, {1, 1, 1, 0, 0, 0});
    t.rc.Arrays.RJAC(1, 1) = 1e-8f;
    Cell_Covariance cov{};
    std::array<float, 6> cell{};
    ASSERT_TRUE(Covariance_Sigma(t.rc, 1, cov, cell, 1));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cell[static_cast<std::size_t>(i)], 4.0f);
    for (int i = 3; i < 6; ++i) {
      EXPECT_FLOAT_EQ(cell[static_cast<std::size_t>(i)], 90.0f);
      EXPECT_EQ(cov[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)], 0.0f);
    }
    EXPECT_GT(cov[0][0], 0.0f);
    EXPECT_EQ(cov[0][0], cov[1][1]);
  }
  // Nothing refined: every sigma 0; a hexagonal cell has gamma 120.
  {
    Test_Context t;
    const double a = 1.0 / (6.0 * 6.0 * 0.75);
    set_coeffs(t, {a, a, 1.0 / 81.0, 0, 0, a}, {0, 0, 0, 0, 0, 0});
    Cell_Covariance cov{};
    std::array<float, 6> cell{};
    ASSERT_TRUE(Covariance_Sigma(t.rc, 1, cov, cell, 1));
    EXPECT_NEAR(cell[0], 6.0f, 1e-5f);
    EXPECT_NEAR(cell[2], 9.0f, 1e-5f);
    EXPECT_NEAR(cell[5], 120.0f, 1e-4f);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(cov[i][i], 0.0f);
  }
  // An obtuse angle is 180 minus the acute one of the opposite sign of E.
  {
    Test_Context t;
    set_coeffs(t, {0.04, 0.03, 0.02, 0, 0.01, 0});
    t.rc.Arrays.RJAC(5, 5) = 1e-8f;
    Cell_Covariance c1{}, c2{};
    std::array<float, 6> obtuse{}, acute{};
    Covariance_Sigma(t.rc, 1, c1, obtuse, 1);
    set_coeffs(t, {0.04, 0.03, 0.02, 0, -0.01, 0});
    Covariance_Sigma(t.rc, 1, c2, acute, 1);
    EXPECT_GT(obtuse[4], 90.0f);
    EXPECT_NEAR(obtuse[4], 180.0f - acute[4], 1e-4f);
    EXPECT_FLOAT_EQ(c1[4][4], c2[4][4]);
  }
  // Degenerate coefficients: the cell is reported undefined.
  {
    Test_Context t;
    testing::Scratch_Folder dir;
    t.open_listing(dir.folder() + "x.out");
    set_coeffs(t, {0, 0, 0, 0, 0, 0});
    Cell_Covariance cov{};
    std::array<float, 6> cell{};
    EXPECT_FALSE(Covariance_Sigma(t.rc, 1, cov, cell, 1));
    for (float v : cell) EXPECT_EQ(v, 0.0f);
    EXPECT_NE(t.listing().find("The cell of phase 1 in pattern 1 is undefined"), std::string::npos);
  }
}

}  // namespace
}  // namespace engine::profile
