#include "orbelin/symmetry/adp_constraints.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

using Codes = std::array<int, 6>;
using Mults = std::array<float, 6>;

TEST(BetaConstraints, SingleRotations) {
  struct Case {
    std::string text;
    Codes codes;
    Mults mults;
  };
  const Case cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"-x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 1}},
      // Four-fold axis: b22 = b11, and b12, b13, b23 all zero.
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      // Three-fold axis on hexagonal axes: b11 = b22 = 2 b12, b13 = b23 = 0.
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      {"y,-x+y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // Six-fold axis.
      {"x-y,x,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // Three-fold axis along the body diagonal: every relation refers to a
      // free parameter directly.
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      // Two-fold axis along [110].
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
      // Coefficients of two digits (no crystal's rotation, but the reader
      // takes them): the exact elimination stays within its 64 bits and
      // leaves b33 alone.
      {"90x+90y,90y,z", {1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Codes codes;
    Mults mults;
    Beta_Constraints_From_Text(c.text, codes, mults);
    EXPECT_FALSE(Symm_Error) << c.text;
    EXPECT_EQ(codes, c.codes) << c.text;
    for (int q = 0; q < 6; ++q)
      EXPECT_FLOAT_EQ(mults[q], c.mults[q]) << c.text << " parameter " << q + 1;
  }
}

TEST(BetaConstraints, ZeroMatrixAndUnreadableText) {
  Codes codes;
  Mults mults;
  Beta_Constraints_From_Rot(Mat3I{}, codes, mults);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(codes, (Codes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mults, (Mults{0, 0, 0, 0, 0, 0}));
  codes.fill(7);
  Beta_Constraints_From_Text("x,q,z", codes, mults);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(codes, (Codes{7, 7, 7, 7, 7, 7}));
}

// Each parameter either free, zero, or a multiple of one free parameter.
std::array<double, 6> Constrained_Tensor(const Codes& codes, const Mults& mults,
                                         std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.1, 1.0);
  std::array<double, 6> free{};
  for (double& f : free) f = u(rng);
  std::array<double, 6> b{};
  for (int q = 0; q < 6; ++q) b[q] = mults[q] * free[codes[q] - 1];
  return b;
}

// (R beta R^T)_ij for the parameters in the order b11 b22 b33 b12 b13 b23.
bool Invariant(const Mat3I& r, const std::array<double, 6>& b) {
  const double m[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += r[i][k] * r[j][l] * m[k][l];
      if (std::fabs(s - m[i][j]) > 1e-9) return false;
    }
  return true;
}

// Dimension of the invariant symmetric tensors: the mean character of the
// symmetric square, (tr(R)^2 + tr(R^2)) / 2.
int Invariant_Dimension(const std::set<Mat3I>& rots) {
  int sum = 0;
  for (const Mat3I& r : rots) {
    int t = r[0][0] + r[1][1] + r[2][2];
    int t2 = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) t2 += r[i][k] * r[k][i];
    sum += (t * t + t2) / 2;
  }
  return sum / static_cast<int>(rots.size());
}

TEST(BetaConstraints, EverySiteOfTrigonalHexagonalAndCubicGroups) {
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<float> u(0.05f, 0.45f);
  int sites = 0;
  for (int n = 143; n <= 230; ++n) {
    Spg_Record g;
    Set_SpaceGroup(std::to_string(n), g);
    ASSERT_FALSE(Symm_Error) << n;
    std::vector<std::string> positions{"x,y,z"};
    for (int w = 0; w < g.Num_Wyckoff; ++w)
      positions.push_back(g.Wyckoff[static_cast<std::size_t>(w)].Orbit_Text[0]);
    for (const std::string& text : positions) {
      Sym_Operator map;
      Parse_SymOp_Text(text, map, false);
      ASSERT_FALSE(Symm_Error) << n << " " << text;
      const Vec3F point = Apply_Sym_Op(map, Vec3F{u(rng), u(rng), u(rng)});
      int count = 0;
      std::vector<int> idx;
      std::vector<Vec3F> shifts;
      Site_Symmetry_Ops(point, g, count, idx, shifts);
      std::set<Mat3I> distinct;
      std::vector<Mat3I> rots;
      for (int k = 0; k < count; ++k) {
        rots.push_back(
            g.Sym_Op[static_cast<std::size_t>(idx[static_cast<std::size_t>(k)] - 1)].Rot);
        distinct.insert(rots.back());
      }
      Codes codes;
      Mults mults;
      Beta_Constraints_From_Rots(rots, codes, mults);
      ASSERT_FALSE(Symm_Error) << n << " " << text;
      int nfree = 0;
      for (int q = 0; q < 6; ++q) {
        ASSERT_GE(codes[q], 1);
        // A parameter that is not fixed at zero follows a free one.
        if (mults[q] != 0.0f) {
          EXPECT_EQ(codes[codes[q] - 1], codes[q]) << n << " " << text;
          EXPECT_FLOAT_EQ(mults[codes[q] - 1], 1.0f) << n << " " << text;
        }
        if (codes[q] == q + 1 && mults[q] == 1.0f) ++nfree;
      }
      EXPECT_EQ(nfree, Invariant_Dimension(distinct)) << n << " " << text;
      const std::array<double, 6> beta = Constrained_Tensor(codes, mults, rng);
      for (const Mat3I& r : distinct) EXPECT_TRUE(Invariant(r, beta)) << n << " " << text;
      ++sites;
    }
  }
  EXPECT_GT(sites, 500);
}

}  // namespace
}  // namespace orbelin::symmetry
