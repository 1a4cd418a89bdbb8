// The eigen-analysis of a displacement tensor against numpy
// (tools/gen/u_eigen_fixture.py) and the cases of its layout.
#include "engine/results/u_eigen_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace engine::results {
namespace {

// The first three values are the cell lengths, the last three the angles in degrees. The 'A'
// setting is the one Setup_Rigid_Body_Groups also builds its cell with.
orbelin::crystal::Cell_Type cell_of(std::array<float, 6> c) {
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, 'A');
  return cell;
}

// getline drops the newline and gives no extra entry after a final one, so the line counts and
// indices asserted below count the printed lines, blank ones included.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// A triclinic tensor: eigenvalues, Uequiv, Bequiv, r.m.s. and angles as
// numpy gives them.
TEST(U_Eigen_Analysis, TriclinicAgainstNumpy) {
  std::ostringstream out;
  Write_U_Eigen_Analysis(out, cell_of({7.1f, 8.3f, 9.2f, 85, 100, 95}), {60, 45, 38, 6, -4, 3});
  const std::vector<std::string> l = lines_of(out.str());
  ASSERT_EQ(l.size(), 14u) << out.str();
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  const double want[3] = {0.011151, 0.015829, 0.020692};
  // Row q belongs to want[q]. The angles are folded into 0 to 90 degrees, so a printed angle has
  // to be folded before it is compared.
  const double angles[3][3] = {{53.020, 66.858, 54.555}, {61.271, 33.741, 89.678}, {50.353, 66.890, 35.447}};
  for (int k = 0; k < 3; ++k) {
    // The order in which the eigenvalues are printed is left open: each is matched by value. The
    // expected ones lie more than 0.004 apart, so the 2e-5 window fits one at most.
    const double lambda = std::stod(l[2 + k].substr(5, 10));
    int match = -1;
    for (int q = 0; q < 3; ++q)
      if (std::abs(lambda - want[q]) < 2e-5) match = q;
    ASSERT_GE(match, 0) << l[2 + k];
    const std::string& r = l[10 + k];
    EXPECT_NEAR(std::stod(r.substr(5, 10)), std::sqrt(want[match]), 2e-5) << r;
    for (int j = 0; j < 3; ++j) {
      const double a = std::stod(r.substr(29 + 11 * j, 11));
      // An eigenvector is fixed up to its sign, so an angle and its supplement describe the same
      // axis: 126.98 folds to 53.02.
      EXPECT_NEAR(std::min(a, 180.0 - a), angles[match][j], 0.02) << r;
    }
  }
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "    Isotropic temperature factor Uequiv(A**2):   0.0159");
  EXPECT_EQ(l[7], "    Isotropic temperature factor Bequiv(A**2):   1.2547");
  EXPECT_EQ(l[8], "");
  EXPECT_EQ(l[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  EXPECT_EQ(l[13], " ");
}

TEST(U_Eigen_Analysis, ZeroIsotropicAndNegativeTensors) {
  // Zero betas: zero everything, no message.
  std::ostringstream zero;
  Write_U_Eigen_Analysis(zero, cell_of({5, 5, 5, 90, 90, 90}), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(zero.str().find("non-positive"), std::string::npos);
  EXPECT_NE(zero.str().find("Bequiv(A**2):   0.0000\n"), std::string::npos);
  EXPECT_NE(zero.str().find("        0.00000          ----"), std::string::npos);
  // An isotropic B = 1.6 in a monoclinic cell: beta = B/4 G* (times 1e4).
  const orbelin::crystal::Cell_Type mono = cell_of({6.5f, 7.2f, 9.8f, 90, 100, 90});
  const double sb = std::sin(100 * M_PI / 180), cb = std::cos(100 * M_PI / 180);
  const double as = 1 / (6.5 * sb), bs = 1 / 7.2, cs = 1 / (9.8 * sb), cosbs = -cb;
  // B/4 scaled by 1e4 is 4000 here; the expected eigenvalue is B / 8 pi^2 = 1.6 / 78.957 = 0.02026
  // on all three axes.
  const float q = 1.6f / 4 * 1e4f;
  std::ostringstream iso;
  Write_U_Eigen_Analysis(iso, mono,
                         {static_cast<float>(q * as * as), static_cast<float>(q * bs * bs), static_cast<float>(q * cs * cs), 0,
                          static_cast<float>(q * as * cs * cosbs), 0});
  const std::vector<std::string> l = lines_of(iso.str());
  ASSERT_GE(l.size(), 8u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(l[2 + k].substr(5, 10)), 1.6 / (8 * M_PI * M_PI), 2e-5) << l[2 + k];
  EXPECT_EQ(l[7], "    Isotropic temperature factor Bequiv(A**2):   1.6000");
  // A negative second axis: one message, the equivalents, nothing more.
  std::ostringstream neg;
  // With right angles the axes do not mix, so the sign of b22 passes straight to one eigenvalue:
  // 25 x (-0.0020) / 19.739 = -0.0025.
  Write_U_Eigen_Analysis(neg, cell_of({5, 5, 5, 90, 90, 90}), {50, -20, 40, 0, 0, 0});
  const std::vector<std::string> n = lines_of(neg.str());
  ASSERT_EQ(n.size(), 11u) << neg.str();
  EXPECT_EQ(n[5], "");
  EXPECT_EQ(n[6], "   -> Matrix U non-positive definite! ");
  EXPECT_EQ(n[10], "");
  EXPECT_EQ(neg.str().find("R.M.S."), std::string::npos);
  // An axis along a of an orthogonal cell: 0, 90, 90 (or 180 for the opposite sign).
  std::ostringstream along;
  // The three eigenvalues differ (about 0.0101, 0.0055 and 0.0050), which fixes the axes along a,
  // b and c; equal ones would leave their directions free and the angles undefined.
  Write_U_Eigen_Analysis(along, cell_of({5, 6, 7, 90, 90, 90}), {80, 30, 20, 0, 0, 0});
  const std::string s = along.str();
  EXPECT_TRUE(s.find("     0.000     90.000     90.000") != std::string::npos ||
              s.find("   180.000     90.000     90.000") != std::string::npos)
      << s;
}

}  // namespace
}  // namespace engine::results
