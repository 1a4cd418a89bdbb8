#include "engine/refine/site_constraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "engine/refine/codewords.h"
#include "orbelin/symmetry/construction.h"

namespace engine::refine {
namespace {

using orbelin::Mat3I;
using orbelin::Vec3F;
using orbelin::symmetry::Spg_Record;

Spg_Record group(const std::string& symbol) {
  Spg_Record g;
  orbelin::symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(orbelin::symmetry::Symm_Error) << symbol;
  return g;
}

std::vector<Mat3I> rotations(const Spg_Record& g, const Site_Operators& s) {
  std::vector<Mat3I> r;
  for (std::size_t k = 1; k < s.ops.size(); ++k) r.push_back(g.Sym_Op[static_cast<std::size_t>(s.ops[k] - 1)].Rot);
  return r;
}

// The parameters the codewords stand for: number -> the coefficients of
// the places that follow it.
template <std::size_t N>
std::map<int, std::array<float, N>> parameters(const std::array<float, N>& codes) {
  std::map<int, std::array<float, N>> p;
  for (std::size_t i = 0; i < N; ++i) {
    const Codeword_Parts c = Split_Codeword(codes[i]);
    if (c.number == 0 || c.multiplier == 0.0f) continue;
    p[c.number][i] = c.multiplier;
  }
  return p;
}

bool vector_invariant(const std::vector<Mat3I>& rots, const std::array<float, 3>& v) {
  for (const Mat3I& R : rots)
    for (int i = 0; i < 3; ++i) {
      float s = 0.0f;
      for (int j = 0; j < 3; ++j) s += float(R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) * v[static_cast<std::size_t>(j)];
      if (std::abs(s - v[static_cast<std::size_t>(i)]) > 1e-5f) return false;
    }
  return true;
}

bool tensor_invariant(const std::vector<Mat3I>& rots, const std::array<float, 6>& t) {
  static constexpr int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  float b[3][3];
  for (int k = 0; k < 6; ++k) b[ij[k][0]][ij[k][1]] = b[ij[k][1]][ij[k][0]] = t[static_cast<std::size_t>(k)];
  for (const Mat3I& R : rots)
    for (int k = 0; k < 6; ++k) {
      float s = 0.0f;
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          s += float(R[static_cast<std::size_t>(ij[k][0])][static_cast<std::size_t>(p)] *
                     R[static_cast<std::size_t>(ij[k][1])][static_cast<std::size_t>(q)]) *
               b[p][q];
      if (std::abs(s - t[static_cast<std::size_t>(k)]) > 1e-4f * (1.0f + std::abs(s))) return false;
    }
  return true;
}

// A point of every Wyckoff position of the library's table: as many free
// coordinates and betas as cctbx's site_symmetry finds, and every parameter
// direction (and the constrained tensor) invariant under the site's
// operators.  QUORVANE_LIST_SITES=1 lists the sites where the exact
// relations replaced those of the symbols or of the table.
TEST(SiteConstraints, EveryWyckoffPositionAgreesWithCctbx) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/site_constraints.txt");
  ASSERT_TRUE(in.good());
  const bool list = std::getenv("QUORVANE_LIST_SITES") != nullptr;
  std::map<std::string, Spg_Record> groups;
  std::string line;
  int rows = 0, exact_pos = 0, exact_beta = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string hm;
    Vec3F x{};
    int npos = 0, nadp = 0;
    s >> hm >> x[0] >> x[1] >> x[2] >> npos >> nadp;
    for (char& c : hm)
      if (c == '_') c = ' ';
    if (!groups.count(hm)) groups[hm] = group(hm);
    const Spg_Record& g = groups[hm];
    const Site_Operators site = Site_Operators_Of(x, g);
    const auto rots = rotations(g, site);
    ++rows;

    int lcode = 0;
    std::array<float, 3> pc = {1.0f, 1.0f, 1.0f};
    const auto po = Get_atompos_ctr(x, g, lcode, pc, &site);
    const auto pp = parameters(pc);
    EXPECT_EQ(static_cast<int>(pp.size()), npos) << hm << " at " << x[0] << "," << x[1] << "," << x[2];
    for (const auto& [n, v] : pp) EXPECT_TRUE(vector_invariant(rots, v)) << hm << " parameter " << n;

    std::array<float, 6> beta = {0.011f, 0.013f, 0.017f, 0.002f, 0.003f, 0.005f};
    std::array<float, 6> bc = {1, 1, 1, 1, 1, 1};
    lcode = 0;
    const auto bo = get_atombet_ctr(x, beta, g, lcode, bc, &site);
    const auto bp = parameters(bc);
    EXPECT_EQ(static_cast<int>(bp.size()), nadp) << hm << " at " << x[0] << "," << x[1] << "," << x[2];
    for (const auto& [n, t] : bp) EXPECT_TRUE(tensor_invariant(rots, t)) << hm << " beta parameter " << n;
    EXPECT_TRUE(tensor_invariant(rots, beta)) << hm;
    exact_pos += po.exact_relations ? 1 : 0;
    exact_beta += bo.exact_relations ? 1 : 0;
    if (list && (po.exact_relations || bo.exact_relations))
      std::cout << "exact " << (po.exact_relations ? "xyz " : "") << (bo.exact_relations ? "beta " : "")
                << hm << " " << x[0] << " " << x[1] << " " << x[2] << "\n";
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(rows, 2000);
  if (list) std::cout << "exact positions " << exact_pos << ", betas " << exact_beta << "\n";
}

// The relations of the symbols on the sites the codewords name.
TEST(SiteConstraints, PositionalCodewords) {
  struct Case {
    const char* group;
    Vec3F x;
    std::array<float, 3> in, out;
  };
  const Case cases[] = {
      // A mirror x,-x,z: y follows x with -1.
      {"P -4 2 M", {0.2f, 0.8f, 0.3f}, {21.0f, 0.0f, 31.0f}, {21.0f, -21.0f, 31.0f}},
      // A mirror x,2x,z: y follows x with 2.
      {"P -6 M 2", {0.2f, 0.4f, 0.3f}, {21.0f, 31.0f, 41.0f}, {21.0f, 22.0f, 41.0f}},
      // An inversion centre: all fixed, numbers given or not.
      {"P -1", {0.5f, 0.0f, 0.5f}, {21.0f, 31.0f, 41.0f}, {0.0f, 0.0f, 0.0f}},
      // The inversion point of -3: all fixed.
      {"R -3", {0.0f, 0.0f, 0.5f}, {21.0f, 31.0f, 41.0f}, {0.0f, 0.0f, 0.0f}},
      // A general position: a codeword without number gets Maximum_Lcode + 1.
      {"P 21/C", {0.1f, 0.2f, 0.3f}, {0.5f, 21.0f, 0.0f}, {50.5f, 21.0f, 0.0f}},
      // x,x,x: y and z follow x.
      {"P 2 3", {0.2f, 0.2f, 0.2f}, {21.0f, 31.0f, 41.0f}, {21.0f, 21.0f, 21.0f}},
  };
  for (const Case& c : cases) {
    const Spg_Record g = group(c.group);
    int lcode = 4;
    std::array<float, 3> codes = c.in;
    Get_atompos_ctr(c.x, g, lcode, codes);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(codes[static_cast<std::size_t>(i)], c.out[static_cast<std::size_t>(i)]) << c.group << " " << i;
  }
}

TEST(SiteConstraints, BetaCodewords) {
  struct Case {
    const char* group;
    Vec3F x;
    std::array<float, 6> in, out;
  };
  const Case cases[] = {
      // A site on a 4-fold axis: beta22 follows beta11, the rest of the
      // off-diagonal zero.
      {"P 4/M M M", {0.0f, 0.0f, 0.3f}, {21, 31, 41, 51, 61, 71}, {21, 21, 41, 0, 0, 0}},
      // A 6-fold axis: beta12 = beta11 / 2.
      {"P 6/M M M", {0.0f, 0.0f, 0.3f}, {21, 31, 41, 51, 61, 71}, {21, 21, 41, 20.5f, 0, 0}},
      // A general position: the factor 1 replaces the multiplier 1.5.
      {"P 1", {0.1f, 0.2f, 0.3f}, {21.5f, 31, 41, 51, 61, 71}, {21, 31, 41, 51, 61, 71}},
      // beta11 fixed, beta22 tied to it: refined with a number still to come.
      {"P 4/M M M", {0.0f, 0.0f, 0.3f}, {0, 31, 41, 0, 0, 0}, {0, 1, 41, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Spg_Record g = group(c.group);
    int lcode = 7;
    std::array<float, 6> codes = c.in;
    std::array<float, 6> b = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
    get_atombet_ctr(c.x, b, g, lcode, codes);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(codes[static_cast<std::size_t>(i)], c.out[static_cast<std::size_t>(i)]) << c.group << " " << i;
  }
  // Codewords all 0: nothing changes, values included.
  const Spg_Record g = group("P 4/M M M");
  int lcode = 0;
  std::array<float, 6> codes{};
  std::array<float, 6> b = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  const auto saved = b;
  get_atombet_ctr({0.0f, 0.0f, 0.3f}, b, g, lcode, codes);
  EXPECT_EQ(b, saved);
  EXPECT_EQ(lcode, 0);
}

}  // namespace
}  // namespace engine::refine
