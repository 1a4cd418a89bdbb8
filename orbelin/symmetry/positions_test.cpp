#include "orbelin/symmetry/positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/wyckoff_table.h"

namespace orbelin::symmetry {
namespace {

Spg_Record Group(const char* symbol) {
  Spg_Record spg;
  Set_SpaceGroup(symbol, spg);
  EXPECT_FALSE(Symm_Error.flag) << symbol << ": " << Symm_Error.message;
  return spg;
}

TEST(Positions, GeneralAndSpecialPositionsOfP21c) {
  const Spg_Record spg = Group("P 21/c");
  const Vec3F general{0.1f, 0.2f, 0.3f};
  EXPECT_EQ(Site_Multiplicity(general, spg), 4);
  EXPECT_FLOAT_EQ(Site_Occupancy_Ratio(general, spg), 1.0f);
  int n = 0;
  std::vector<Vec3F> xx;
  std::vector<int> ptr;
  Equivalent_Positions(general, spg, n, xx, &ptr);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ptr, (std::vector<int>{1, 2, 3, 4}));

  const Vec3F origin{0.0f, 0.0f, 0.0f};
  EXPECT_EQ(Site_Multiplicity(origin, spg), 2);
  EXPECT_FLOAT_EQ(Site_Occupancy_Ratio(origin, spg), 0.5f);
  std::vector<int> idx;
  std::vector<Vec3F> tr;
  Site_Symmetry_Ops(origin, spg, n, idx, tr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(idx, (std::vector<int>{1, 3}));
  EXPECT_EQ(spg.Sym_Op[2].Rot, (Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(tr[1], (Vec3F{0.0f, 0.0f, 0.0f}));
  // Far outside the cell the same operators hold the site, with the shifts
  // its images need.
  Site_Symmetry_Ops({0.0f, 0.0f, 5.0f}, spg, n, idx, tr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(idx, (std::vector<int>{1, 3}));
  EXPECT_EQ(tr[1], (Vec3F{0.0f, 0.0f, 10.0f}));
}

TEST(Positions, SiteMultiplicityWithSummedTolerance) {
  // 1/3, 2/3 written with four decimals: the images of the site 2d of
  // P -3 m 1 differ by about 1e-4 per axis, so they count apart within
  // Global_Tolerance and as the one site within 0.001.
  const Spg_Record spg = Group("P -3 m 1");
  const Vec3F rounded{0.3333f, 0.6667f, 0.2675f};
  EXPECT_EQ(Site_Multiplicity(rounded, spg), 6);
  EXPECT_EQ(Site_Multiplicity(rounded, spg, 0.001f), 2);
  EXPECT_EQ(Site_Multiplicity({1.0f / 3.0f, 2.0f / 3.0f, 0.2675f}, spg), 2);
  // A general position keeps its multiplicity under the tolerance, and a
  // centred group counts its centring copies as before.
  EXPECT_EQ(Site_Multiplicity({0.1f, 0.25f, 0.3f}, spg, 0.001f), 12);
  const Spg_Record c2c = Group("C 2/c");
  EXPECT_EQ(Site_Multiplicity({0.1f, 0.2f, 0.3f}, c2c, 0.001f), 8);
  EXPECT_EQ(Site_Multiplicity({0.0f, 0.0f, 0.0f}, c2c, 0.001f), 4);
  // Images apart by more than the summed tolerance stay apart.
  EXPECT_EQ(Site_Multiplicity({0.3323f, 0.6677f, 0.2675f}, spg, 0.001f), 6);
}

TEST(Positions, CentredGroupAndCentredOutput) {
  const Spg_Record spg = Group("C 2/c");
  const Vec3F general{0.1f, 0.2f, 0.3f};
  int n = 0;
  std::vector<Vec3F> xx;
  Equivalent_Positions(general, spg, n, xx);
  EXPECT_EQ(n, 8);
  Equivalent_Positions(general, spg, n, xx, nullptr, true);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Site_Multiplicity(general, spg), 8);

  const Spg_Record p1 = Group("P 1");
  Equivalent_Positions({0.75f, 0.5f, 0.25f}, p1, n, xx, nullptr, false, true);
  EXPECT_FLOAT_EQ(xx[0][0], -0.25f);
  EXPECT_FLOAT_EQ(xx[0][1], -0.5f);
  EXPECT_FLOAT_EQ(xx[0][2], 0.25f);
  std::vector<int> idx;
  std::vector<Vec3F> tr;
  Site_Symmetry_Ops({0.0f, 0.0f, 1.0f}, p1, n, idx, tr);
  EXPECT_EQ(n, 1);
}

TEST(Positions, OrbitsUnderASubgroup) {
  const Spg_Record spg = Group("P 21/c");
  int n = 0;
  std::vector<Vec3F> xx;
  std::vector<int> orb;
  const std::vector<int> identity{1, 0};
  Equivalent_Positions_Ops({0.1f, 0.2f, 0.3f}, spg, identity, n, xx, orb);
  EXPECT_EQ(orb, (std::vector<int>{1, 2, 3, 4}));
  // Under {1, inversion} the four positions form two orbits.
  const std::vector<int> centre{1, 3};
  Equivalent_Positions_Ops({0.1f, 0.2f, 0.3f}, spg, centre, n, xx, orb);
  EXPECT_EQ(orb, (std::vector<int>{1, 2, 1, 2}));
}

// The position of a Wyckoff text ("x,2x,1/4") at a general value p of its
// parameters.
Vec3F Point_Of(const std::string& text, const Vec3F& p = {0.1234f, 0.2718f, 0.3589f}) {
  Mat3I w{};
  Vec3F t{};
  int start = 1;
  Parse_SymOp_Text(text, start, w, &t, false);
  Vec3F x{};
  for (int i = 0; i < 3; ++i) {
    x[i] = t[i];
    for (int j = 0; j < 3; ++j) x[i] += static_cast<float>(w[i][j]) * p[j];
  }
  return x;
}

TEST(Positions, WyckoffMultiplicitiesOfEverySettingWithWyckoffData) {
  tables::Build_Settings_Table();
  tables::Build_Wyckoff_Table();
  int settings_with_rows = 0;
  for (const tables::Settings_Type& row : tables::Settings_Table) {
    const int w = tables::Wyckoff_Row_Of(row.HM_Symbol);
    if (w == 0) continue;
    ++settings_with_rows;
    Spg_Record spg;
    Set_SpaceGroup(std::string(row.Hall_Symbol), spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << row.Hall_Symbol;
    const tables::Wyckoff_Type& wy = tables::Wyckoff_Table[w - 1];
    ASSERT_EQ(spg.Num_Wyckoff, wy.Num_Special) << row.HM_Symbol;
    for (int l = 0; l < spg.Num_Wyckoff; ++l) {
      const Wyckoff_Position& pos = spg.Wyckoff[l];
      const Vec3F x = Point_Of(pos.Orbit_Text[0]);
      EXPECT_EQ(Site_Multiplicity(x, spg), pos.Multiplicity)
          << row.HM_Symbol << " position " << static_cast<char>('a' + l) << " "
          << pos.Orbit_Text[0];
      EXPECT_LT(pos.Multiplicity, spg.Multiplicity) << row.HM_Symbol << " " << pos.Orbit_Text[0];
    }
    EXPECT_EQ(Site_Multiplicity({0.1234f, 0.2718f, 0.3589f}, spg), spg.Multiplicity);
  }
  EXPECT_GE(settings_with_rows, 273);
}

// Every special position of every setting with Wyckoff data, moved off it
// by 0 to 0.002 along the axes and diagonals: the multiplicity of its site as
// a file writes it (and within the summed tolerance of the readers) is the
// group's order over a stabiliser, the multiplicity of one of the group's
// sites, and up to 0.0004 off (within what three decimals leave) the
// position's own.  (Counted image by image, images near a 3-fold axis that
// lie within the tolerance of the position but not of one another gave 24
// in R -3 c, whose sites hold 6, 12, 18 or 36.)
TEST(Positions, APositionNearASpecialOneCountsAsASiteOfTheGroup) {
  tables::Build_Settings_Table();
  tables::Build_Wyckoff_Table();
  const std::array<Vec3F, 7> directions = {
      Vec3F{1, 0, 0}, Vec3F{0, 1, 0}, Vec3F{0, 0, 1}, Vec3F{1, 1, 0}, Vec3F{1, -1, 0}, Vec3F{1, 1, 1}, Vec3F{1, -1, 1}};
  int positions = 0, faults = 0;
  for (const tables::Settings_Type& row : tables::Settings_Table) {
    const int w = tables::Wyckoff_Row_Of(row.HM_Symbol);
    if (w == 0) continue;
    Spg_Record spg;
    Set_SpaceGroup(std::string(row.Hall_Symbol), spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << row.Hall_Symbol;
    std::vector<int> sites{spg.Multiplicity};
    for (int l = 0; l < spg.Num_Wyckoff; ++l) sites.push_back(spg.Wyckoff[l].Multiplicity);
    for (int l = 0; l < spg.Num_Wyckoff; ++l) {
      const Wyckoff_Position& pos = spg.Wyckoff[l];
      // Parameters 0.003 or more from every 24th of the cell (0.1234 is
      // within 0.0016 of 1/8: x,1/8,1/8 of F d -3 m there is also near the
      // site 1/8,1/8,1/8).
      const Vec3F x = Point_Of(pos.Orbit_Text[0], {0.1537f, 0.2863f, 0.3719f});
      ++positions;
      for (const Vec3F& u : directions)
        for (int step = 0; step <= 20; ++step) {
          const float t = 0.0001f * static_cast<float>(step);
          const Vec3F y{x[0] + t * u[0], x[1] + t * u[1], x[2] + t * u[2]};
          const int written = Written_Site_Multiplicity(y, spg), summed = Site_Multiplicity(y, spg, 0.001f);
          const bool fault = std::find(sites.begin(), sites.end(), written) == sites.end() ||
                             std::find(sites.begin(), sites.end(), summed) == sites.end() ||
                             spg.Multiplicity % written != 0 || (step <= 4 && written != pos.Multiplicity);
          if (fault && ++faults <= 10)
            ADD_FAILURE() << row.HM_Symbol << " position " << static_cast<char>('a' + l) << " " << pos.Orbit_Text[0]
                          << " (multiplicity " << pos.Multiplicity << " of " << spg.Multiplicity << ") moved by "
                          << t << " along " << u[0] << "," << u[1] << "," << u[2] << ": " << written << " as written, "
                          << summed << " within the summed tolerance";
        }
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(positions, 1500);
}

}  // namespace
}  // namespace orbelin::symmetry
