#include "engine/refine/cell_constraints.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/refine/codewords.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/symmetry/adp_constraints.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/tables/settings_table.h"

namespace engine::refine {
namespace {

using testing::Test_Context;

// A context with one phase of the group, its cell codewords set.
struct Cell_Case : Test_Context {
  Current_Cell cell;
  explicit Cell_Case(const std::string& symbol, std::array<float, 6> codes = {11, 21, 31, 41, 51, 61}) {
    auto& ph = rc.Model.phase(1);
    orbelin::symmetry::Set_SpaceGroup(symbol, ph.Spg);
    ph.Laue = orbelin::symmetry::Laue_Symbol_Index(ph.Spg.Laue_Class);
    for (int k = 0; k < 6; ++k) code(k) = codes[static_cast<std::size_t>(k)];
    cell.Cell = {5.0f, 6.0f, 7.0f, 80.0f, 85.0f, 95.0f};
  }
  float& code(int k) { return rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_A + k).code; }
};

// For every setting of the table, the relations put on A..F agree with the
// exact constraints of a tensor invariant under the group's rotations (the
// reciprocal metric transforms as beta: A, B, C are G*11, G*22, G*33 and D,
// E, F twice G*23, G*13, G*12), and the constrained cell's metric is
// invariant under every rotation.
TEST(CellConstraints, EverySettingAgreesWithTheInvariantMetric) {
  orbelin::tables::Build_Settings_Table();
  ASSERT_EQ(orbelin::tables::Settings_Table.size(), 612u);
  // Beta components 11 22 33 12 13 23 for A..F, and the factor of each.
  const int beta_of[6] = {0, 1, 2, 5, 4, 3};
  const float scale[6] = {1, 1, 1, 2, 2, 2};
  int row = 0;
  for (const auto& s : orbelin::tables::Settings_Table) {
    ++row;
    Cell_Case t{std::string(s.HM_Symbol)};
    const auto& ph = t.rc.Model.phase(1);
    ASSERT_FALSE(ph.Spg.Sym_Op.empty()) << s.HM_Symbol;
    EXPECT_EQ(Cell_Laue_Index(ph.Laue), Cell_Laue_Index(s.Laue_Index)) << s.HM_Symbol;
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    std::vector<orbelin::Mat3I> rots;
    for (const auto& op : ph.Spg.Sym_Op) rots.push_back(op.Rot);
    std::array<int, 6> bc{};
    std::array<float, 6> bm{};
    orbelin::symmetry::Beta_Constraints_From_Rots(rots, bc, bm);
    ASSERT_FALSE(orbelin::symmetry::Symm_Error) << s.HM_Symbol;
    // Expected: X_k = r_k X_root(k), or fixed.
    std::array<int, 6> root{};
    std::array<float, 6> ratio{};
    for (int k = 0; k < 6; ++k) {
      const int b = beta_of[k];
      const int q = bc[static_cast<std::size_t>(b)] - 1;
      int kq = 0;
      while (beta_of[kq] != q) ++kq;
      root[static_cast<std::size_t>(k)] = bm[static_cast<std::size_t>(b)] == 0.0f ? -1 : kq;
      ratio[static_cast<std::size_t>(k)] = scale[k] / scale[kq] * bm[static_cast<std::size_t>(b)];
    }
    for (int k = 0; k < 6; ++k) {
      const Codeword_Parts pk = Split_Codeword(t.code(k));
      EXPECT_EQ(pk.number == 0, root[static_cast<std::size_t>(k)] < 0) << s.HM_Symbol << " slot " << k;
      for (int l = 0; l < 6; ++l) {
        const Codeword_Parts pl = Split_Codeword(t.code(l));
        if (pk.number == 0 || pl.number == 0) continue;
        const bool same = root[static_cast<std::size_t>(k)] == root[static_cast<std::size_t>(l)];
        EXPECT_EQ(pk.number == pl.number, same) << s.HM_Symbol << " " << k << "," << l;
        if (same && pk.number == pl.number) {
          EXPECT_FLOAT_EQ(pk.multiplier / pl.multiplier,
                          ratio[static_cast<std::size_t>(k)] / ratio[static_cast<std::size_t>(l)])
              << s.HM_Symbol << " " << k << "," << l;
        }
      }
    }
    const auto& G = ph.Cell.GD;
    for (const auto& R : rots)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float v = 0.0f;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
              v += float(R[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] * R[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)]) *
                   G[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)];
          EXPECT_NEAR(v, G[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], 2e-3f) << s.HM_Symbol;
        }
    // A..F are the reciprocal metric of the constrained cell.
    EXPECT_FLOAT_EQ(t.cell.Metric[0], ph.Cell.GR[0][0]);
    EXPECT_FLOAT_EQ(t.cell.Metric[3], 2.0f * ph.Cell.GR[1][2]);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(row, 612);
}

TEST(CellConstraints, Cases) {
  {  // Monoclinic, unique axis b: D and F fixed, alpha and gamma 90.
    Cell_Case t("P 1 21/C 1", {0, 31, 0, 41, 51, 61});
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    EXPECT_FLOAT_EQ(t.code(1), 31.0f);
    EXPECT_FLOAT_EQ(t.code(3), 0.0f);
    EXPECT_FLOAT_EQ(t.code(4), 51.0f);
    EXPECT_FLOAT_EQ(t.code(5), 0.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[3], 90.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[5], 90.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[4], 85.0f);
    EXPECT_TRUE(t.rc.Model.phase(1).Cell_Stored);
    // Only the first call keeps the cell.
    t.cell.Cell = {9, 9, 9, 90, 100, 90};
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    EXPECT_FLOAT_EQ(t.rc.Model.phase(1).Cell.Lengths[0], 5.0f);
  }
  {  // A setting code "-c..." names the unique axis c.
    Cell_Case t("P 1 1 2/M");
    t.rc.Model.phase(1).Spg.Setting_Choice = "-c1";
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    EXPECT_FLOAT_EQ(t.code(3), 0.0f);
    EXPECT_FLOAT_EQ(t.code(4), 0.0f);
    EXPECT_FLOAT_EQ(t.code(5), 61.0f);
  }
  {  // Cubic: B and C copy A; b and c take a.
    Cell_Case t("F M -3 M", {21, 0, 0, 0, 0, 0});
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    for (int k = 1; k < 3; ++k) EXPECT_FLOAT_EQ(t.code(k), 21.0f);
    for (int k = 3; k < 6; ++k) EXPECT_FLOAT_EQ(t.code(k), 0.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[1], 5.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[2], 5.0f);
    EXPECT_NEAR(t.cell.Metric[0], 1.0f / 25.0f, 1e-7f);
    EXPECT_NEAR(t.cell.Metric[3], 0.0f, 1e-7f);
  }
  {  // Hexagonal: F is A, gamma 120.
    Cell_Case t("P 6/M M M", {21, 0, 0, 0, 0, 0});
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
    EXPECT_FLOAT_EQ(t.code(1), 21.0f);
    EXPECT_FLOAT_EQ(t.code(5), 21.0f);
    EXPECT_FLOAT_EQ(t.cell.Cell[5], 120.0f);
    EXPECT_NEAR(t.cell.Metric[5], t.cell.Metric[0], 1e-6f);
  }
  {  // Rhombohedral axes with the counter: A numbered, D too small.
    Cell_Case t("R -3 M:R", {0.5f, 0, 0, 0, 0, 0});
    int counter = 7;
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell, counter);
    EXPECT_EQ(counter, 8);
    EXPECT_FLOAT_EQ(t.code(0), 81.0f);
    EXPECT_FLOAT_EQ(t.code(1), 81.0f);
    EXPECT_FLOAT_EQ(t.code(2), 81.0f);
    for (int k = 3; k < 6; ++k) EXPECT_FLOAT_EQ(t.code(k), 0.0f);
    EXPECT_FALSE(t.rc.Model.phase(1).Cell_Stored);  // the counter form builds no cell
    t.code(3) = 0.5f;
    Cell_Constraints_By_System(t.rc, 1, 1, t.cell, counter);
    EXPECT_FLOAT_EQ(t.code(3), 91.0f);
    EXPECT_FLOAT_EQ(t.code(5), 91.0f);
  }
  {  // m3 and m3m given by the file act as m-3 and m-3m.
    for (int laue : {15, 16}) {
      Cell_Case t("P M -3", {21, 31, 41, 51, 61, 71});
      t.rc.Model.phase(1).Laue = laue;
      Cell_Constraints_By_System(t.rc, 1, 1, t.cell);
      EXPECT_FLOAT_EQ(t.code(2), 21.0f);
      EXPECT_FLOAT_EQ(t.code(4), 0.0f);
      EXPECT_FLOAT_EQ(t.cell.Cell[3], 90.0f);
    }
  }
}

}  // namespace
}  // namespace engine::refine
