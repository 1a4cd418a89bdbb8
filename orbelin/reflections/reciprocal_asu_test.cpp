#include "orbelin/reflections/reciprocal_asu.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "orbelin/reflections/reference_settings_test_support.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"

namespace orbelin::reflections {
namespace {

using testing::Group;

// The orbit of h under the Laue group of spg (point operations and the
// inversion), as a sorted set.
std::set<Vec3I> Laue_Orbit(const Vec3I& h, const symmetry::Spg_Record& spg) {
  std::set<Vec3I> orbit;
  for (int i = 0; i < spg.Num_Ops; ++i) {
    const Vec3I p = Hkl_Rotate(h, spg.Sym_Op[static_cast<std::size_t>(i)]);
    orbit.insert(p);
    orbit.insert({-p[0], -p[1], -p[2]});
  }
  return orbit;
}

TEST(ReciprocalAsu, ExactlyOneMemberOfEveryOrbitPassesInEverySetting) {
  for (const auto& r : testing::Reference_Settings()) {
    const symmetry::Spg_Record spg = testing::Group_From_Hall(r.hall);
    ASSERT_GT(spg.Num_Ops, 0) << r.hall;
    std::set<std::set<Vec3I>> done;
    for (int h = -5; h <= 5; ++h)
      for (int k = -5; k <= 5; ++k)
        for (int l = -5; l <= 5; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const std::set<Vec3I> orbit = Laue_Orbit({h, k, l}, spg);
          if (!done.insert(orbit).second) continue;
          int passing = 0;
          Vec3I rep{};
          for (const Vec3I& m : orbit)
            if (Hkl_Asym_Unit_Test(m, spg) == m) {
              ++passing;
              rep = m;
            }
          ASSERT_EQ(passing, 1) << r.hall << " (" << spg.Laue_Class << ") orbit of " << h << " "
                                << k << " " << l;
          // Every member, and its negative, leads to that representative.
          for (const Vec3I& m : orbit) {
            ASSERT_EQ(Hkl_To_Asym_Unit(m, spg), rep) << r.hall << " " << m[0] << m[1] << m[2];
            const Vec3I t = Hkl_Asym_Unit_Test(m, spg);
            ASSERT_TRUE(t == Vec3I{} || t == rep) << r.hall;
          }
        }
  }
}

// A group without a standard number (a setting outside the table, a group
// built from generators) is tested by its Laue class: its unit must still
// hold one member of every orbit, whatever the unique axis of a monoclinic
// group, and the unique lists must be complete.
TEST(ReciprocalAsu, GroupsWithoutNumberKeepOneMemberOfEveryOrbit) {
  for (const auto& r : testing::Reference_Settings()) {
    symmetry::Spg_Record spg = testing::Group_From_Hall(r.hall);
    spg.Number = 0;
    std::set<std::set<Vec3I>> done;
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const std::set<Vec3I> orbit = Laue_Orbit({h, k, l}, spg);
          if (!done.insert(orbit).second) continue;
          int passing = 0;
          for (const Vec3I& m : orbit)
            if (Hkl_Asym_Unit_Test(m, spg) == m) ++passing;
          ASSERT_EQ(passing, 1) << r.hall << " (" << spg.Laue_Class << ") orbit of " << h << " "
                                << k << " " << l;
        }
    const Cell_Type cell = testing::Cell(r.lengths, r.angles);
    std::vector<Hkl_Record> list(5000);
    int n = 0;
    Generate_Hkl_List(cell, spg, true, 0.0f, static_cast<float>(0.5 / r.d_min), n, list);
    int total = 0;
    for (int i = 0; i < n; ++i) total += list[static_cast<std::size_t>(i)].Mult;
    ASSERT_EQ(n, r.n_friedel) << r.hall << " (" << spg.Laue_Class << ")";
    ASSERT_EQ(total, r.n_full) << r.hall;
  }
}

// A monoclinic group whose two-fold lies along a + b (P 1 2/m 1 in the basis
// a, a + b, c): no class test applies to it, and the unit by orbit holds one
// member of every orbit.
TEST(ReciprocalAsu, TwofoldOffTheCellAxes) {
  symmetry::Spg_Record spg = Group("P 1 2/m 1");
  spg.Number = 0;
  const Mat3I m{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}, inverse{{{1, -1, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (symmetry::Sym_Operator& op : spg.Sym_Op) {
    Mat3I r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) r[i][j] += inverse[i][p] * op.Rot[p][q] * m[q][j];
    op.Rot = r;
  }
  ASSERT_EQ(spg.Laue_Class, "2/m");
  std::set<std::set<Vec3I>> done;
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const std::set<Vec3I> orbit = Laue_Orbit({h, k, l}, spg);
        ASSERT_EQ(orbit.size() % 2, 0u);
        if (!done.insert(orbit).second) continue;
        int passing = 0;
        for (const Vec3I& mem : orbit)
          if (Hkl_Asym_Unit_Test(mem, spg) == mem) ++passing;
        ASSERT_EQ(passing, 1) << h << " " << k << " " << l;
        for (const Vec3I& mem : orbit) ASSERT_TRUE(orbit.count(Hkl_To_Asym_Unit(mem, spg)));
      }
}

TEST(ReciprocalAsu, ClassTests) {
  struct Case {
    const char* what;
    Vec3I in, out;
  };
  const Vec3I zero{0, 0, 0};
  EXPECT_EQ(Asu_Test_Triclinic(zero), zero);
  EXPECT_EQ(Asu_Test_Triclinic({-1, 2, -3}), (Vec3I{1, -2, 3}));
  EXPECT_EQ(Asu_Test_Monoclinic({-1, 0, 2}), (Vec3I{-1, 0, 2}));
  EXPECT_EQ(Asu_Test_Monoclinic({1, 0, -2}, " B"), (Vec3I{-1, 0, 2}));
  EXPECT_EQ(Asu_Test_Monoclinic({2, -1, 0}, "b"), zero);
  EXPECT_EQ(Asu_Test_Monoclinic({1, 2, 3}, "x"), zero);
  EXPECT_EQ(Asu_Test_Monoclinic({1, -2, 3}, "a"), (Vec3I{1, -2, 3}));
  EXPECT_EQ(Asu_Test_Monoclinic({1, 2, -3}, "a"), zero);
  EXPECT_EQ(Asu_Test_Tetragonal({1, 2, 3}, "4/mmm"), zero);
  EXPECT_EQ(Asu_Test_Tetragonal({2, 1, 3}, "4/MMM"), (Vec3I{2, 1, 3}));
  EXPECT_EQ(Asu_Test_Cubic({3, 2, 1}, "M-3M"), (Vec3I{3, 2, 1}));
  EXPECT_EQ(Asu_Test_Cubic({3, 2, 1}, "  m-3m"), (Vec3I{3, 2, 1}));
  EXPECT_EQ(Asu_Test_Cubic({3, 2, 1}, ""), zero);
  EXPECT_EQ(Asu_Test_Hexagonal({3, 2, 1}, "6/mm"), zero);
  // 3 4 1 and 4 3 -1 are equivalent in -3m: only the first lies in the unit.
  EXPECT_EQ(Asu_Test_Trigonal({3, 4, 1}, "-3m"), (Vec3I{3, 4, 1}));
  EXPECT_EQ(Asu_Test_Trigonal({4, 3, -1}, "-3m"), zero);
  EXPECT_EQ(Asu_Test_Trigonal({4, 3, 0}, "-3m"), (Vec3I{4, 3, 0}));
  EXPECT_EQ(Asu_Test_Trigonal({3, 4, 0}, "-3m"), zero);
}

TEST(ReciprocalAsu, RepresentativesByGroup) {
  EXPECT_EQ(Hkl_To_Asym_Unit({-1, 2, -3}, Group("P -1")), (Vec3I{1, -2, 3}));
  EXPECT_EQ(Hkl_To_Asym_Unit({0, -1, 0}, Group("P 1")), (Vec3I{0, 1, 0}));
  EXPECT_EQ(Hkl_To_Asym_Unit({0, 0, 0}, Group("P 1")), (Vec3I{0, 0, 0}));
  const symmetry::Spg_Record p21c = Group("P 1 21/c 1");
  EXPECT_EQ(Hkl_Asym_Unit_Test({2, -1, 0}, p21c), (Vec3I{0, 0, 0}));
  EXPECT_EQ(Hkl_To_Asym_Unit({2, -1, 0}, p21c), (Vec3I{2, 1, 0}));
  EXPECT_EQ(Hkl_To_Asym_Unit({-1, 2, -3}, Group("P m m m")), (Vec3I{1, 2, 3}));
  EXPECT_EQ(Hkl_To_Asym_Unit({1, 2, 3}, Group("P 4/m m m")), (Vec3I{2, 1, 3}));
  // Unique axis from the setting code.
  const symmetry::Spg_Record c_axis = Group("P 1 1 21/b");
  ASSERT_EQ(Monoclinic_Unique_Axis(c_axis), 'c');
  const symmetry::Spg_Record minus_c = Group("P 1 1 21/a");
  EXPECT_EQ(Monoclinic_Unique_Axis(minus_c), 'c') << minus_c.Setting_Choice;
  symmetry::Spg_Record blank = p21c;
  blank.Setting_Choice = "";
  EXPECT_EQ(Monoclinic_Unique_Axis(blank), 'b');
  EXPECT_EQ(Monoclinic_Unique_Axis(Group("P 21/b 1 1")), 'a');
}

TEST(ReciprocalAsu, GroupWithoutNumberUsesItsLaueClass) {
  symmetry::Spg_Record spg = Group("P 4/m m m");
  spg.Number = 0;
  EXPECT_EQ(Hkl_Asym_Unit_Test({2, 1, 3}, spg), (Vec3I{2, 1, 3}));
  spg.Laue_Class = "4/MMM";  // the Laue-class path compares case-sensitively
  EXPECT_EQ(Hkl_Asym_Unit_Test({2, 1, 3}, spg), (Vec3I{0, 0, 0}));
  // No test applies: the image under the last reduced operator comes back.
  const Vec3I last = Hkl_Rotate({2, 1, 3}, spg.Sym_Op[static_cast<std::size_t>(spg.Num_Ops - 1)]);
  EXPECT_EQ(Hkl_To_Asym_Unit({2, 1, 3}, spg), last);
  // The symmetry module's names of -3m, m-3 and m-3m are understood.
  symmetry::Spg_Record trig = Group("P -3 m 1");
  trig.Number = 0;
  EXPECT_EQ(Hkl_Asym_Unit_Test({3, 4, 1}, trig), (Vec3I{3, 4, 1}));
}

}  // namespace
}  // namespace orbelin::reflections
