/*
 * Checks the index operations against tabulated multiplicities, hand-worked small cases and each
 * other. Groups are built from a Hall or Hermann-Mauguin symbol by the test support, then passed
 * to the functions under test. The integer and real variants follow different counting paths, so
 * several tests run both and expect the same answer. The remaining tests build their operator,
 * propagation vector, cell or reflection set directly.
 */
#include "orbelin/reflections/reflection_records.h"

#include <gtest/gtest.h>

#include "orbelin/reflections/reference_settings_test_support.h"

namespace orbelin::reflections {
namespace {

using testing::Group;
using testing::Group_From_Hall;

TEST(ReflectionRecords, MultiplicityOfEverySettingAgreesWithTheReference) {
  const auto& rows = testing::Reference_Settings();
  // Guards against a short or empty table, with which the loop below would pass without checking
  // much.
  ASSERT_GE(rows.size(), 600u);
  for (const auto& r : rows) {
    const Spg_Record spg = Group_From_Hall(r.hall);
    ASSERT_GT(spg.Multiplicity, 0) << r.hall;
    // Runs through 342 indices per setting, 0 0 0 being left out, each with and without Friedel's
    // law.
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          for (bool friedel : {false, true}) {
            ASSERT_EQ(Hkl_Mult({h, k, l}, spg, friedel), r.Mult(h, k, l, friedel))
                << r.hall << " " << h << " " << k << " " << l << " friedel " << friedel;
          }
        }
  }
}

TEST(ReflectionRecords, FriedelMatesAreMergedOnlyWhenAsked) {
  // 4mm without Friedel's law: 1 0 0 has four distinct images.
  const Spg_Record p4mm = Group("P 4 m m");
  EXPECT_EQ(Hkl_Mult({0, 0, 1}, p4mm, false), 1);
  EXPECT_EQ(Hkl_Mult({1, 0, 0}, p4mm, false), 4);
  EXPECT_EQ(Hkl_Mult({1, 0, 0}, p4mm, true), 4);
  // All operators of 4mm leave 0 0 1 in place, so there is one image, and merging pairs doubles it
  // to 2.
  EXPECT_EQ(Hkl_Mult({0, 0, 1}, p4mm, true), 2);
  const Spg_Record f432 = Group("F 4 3 2");
  // The six images are 2 0 0, 0 2 0, 0 0 2 and their negatives; with friedel they form three
  // pairs, again 6.
  EXPECT_EQ(Hkl_Mult({2, 0, 0}, f432, false), 6);
  EXPECT_EQ(Hkl_Mult({2, 0, 0}, f432, true), 6);
  // Centric groups count pairs whatever friedel says, also with the centre
  // off the origin.
  const Spg_Record fd3m = Group("F d -3 m:1");
  // Makes sure the group really exercises the code 0 branch of the centric test.
  ASSERT_EQ(fd3m.Centre_Code, 0);
  EXPECT_EQ(Hkl_Mult({2, 0, 0}, fd3m, false), 6);
  const Spg_Record p4mmm = Group("P 4/m m m");
  EXPECT_EQ(Hkl_Mult({0, 0, 1}, p4mmm, false), 2);
  EXPECT_EQ(Hkl_Mult({1, 0, 0}, p4mmm, false), 4);
  // A polar group: 1 1 1 in P 3 has three images, six with Friedel's law.
  const Spg_Record p3 = Group("P 3");
  // The real variant counts through the list of distinct images, not through the sorted array of
  // the integer one.
  EXPECT_EQ(Hkl_Mult_Real({1.0f, 1.0f, 1.0f}, p3, false), 3);
  EXPECT_EQ(Hkl_Mult_Real({1.0f, 1.0f, 1.0f}, p3, true), 6);
}

TEST(ReflectionRecords, EquivalentListMatchesTheMultiplicityAndHoldsEquivalents) {
  // The symbols cover both counting branches of the integer Hkl_Mult: P 63 m c has 12 operators
  // and is compared directly, F 4 3 2 has 24 and is sorted.
  for (const char* symbol : {"P 4 m m", "F 4 3 2", "P 21/c", "P -3 m 1", "P 63 m c", "I a -3 d"}) {
    const Spg_Record spg = Group(symbol);
    for (const Vec3I& h : {Vec3I{1, 0, 0}, Vec3I{1, 2, 3}, Vec3I{2, 2, 1}, Vec3I{0, 0, 4}})
      for (bool friedel : {false, true}) {
        int n = 0;
        std::vector<Vec3I> list;
        Hkl_Equivalent_List(h, spg, friedel, n, list);
        ASSERT_EQ(n, Hkl_Mult(h, spg, friedel)) << symbol;
        // Must stop the test on failure, as the loops below index list up to n.
        ASSERT_GE(list.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(list[0], h);
        for (int i = 0; i < n; ++i) {
          EXPECT_TRUE(Hkl_Equiv(h, list[i], spg, friedel)) << symbol;
          // Pairwise distinct entries, together with the matching count, show that no equivalent
          // is listed twice.
          for (int j = 0; j < i; ++j) EXPECT_NE(list[i], list[j]) << symbol;
        }
        for (std::size_t i = static_cast<std::size_t>(n); i < list.size(); ++i)
          EXPECT_EQ(list[i], (Vec3I{0, 0, 0}));
        int nr = 0;
        std::vector<Vec3F> real;
        // Repeats the count with real indices, where images are matched within the tolerance.
        Hkl_Equivalent_List_Real({float(h[0]), float(h[1]), float(h[2])}, spg, friedel, nr, real);
        EXPECT_EQ(nr, n);
      }
  }
}

TEST(ReflectionRecords, EquivalenceWithAndWithoutFriedel) {
  const Spg_Record p4mm = Group("P 4 m m");
  EXPECT_TRUE(Hkl_Equiv({1, 2, 3}, {1, 2, 3}, p4mm));
  // The fourfold axis takes 1 2 3 to -2 1 3, but no operator of 4mm changes the sign of l, so -1
  // -2 -3 needs friedel.
  EXPECT_TRUE(Hkl_Equiv({1, 2, 3}, {-2, 1, 3}, p4mm));
  EXPECT_FALSE(Hkl_Equiv({1, 2, 3}, {-1, -2, -3}, p4mm));
  EXPECT_TRUE(Hkl_Equiv({1, 2, 3}, {-1, -2, -3}, p4mm, true));
  // 4mm maps 1 0 0 onto -1 0 0 by itself.
  EXPECT_TRUE(Hkl_Equiv({1, 0, 0}, {-1, 0, 0}, p4mm));
  // Here the centre supplies the negative with friedel left at false.
  EXPECT_TRUE(Hkl_Equiv({1, 2, 3}, {-1, -2, -3}, Group("P -1")));
  // A difference of 0.00015 is within the tolerance of 0.0002, and 0.0003 in the next check is
  // outside.
  EXPECT_TRUE(Hkl_Equiv_Real({0.5f, 0.0f, 0.0f}, {0.0f, 0.50015f, 0.0f}, p4mm));
  EXPECT_FALSE(Hkl_Equiv_Real({0.5f, 0.0f, 0.0f}, {0.0f, 0.5003f, 0.0f}, p4mm));
}

TEST(ReflectionRecords, AllocateEmptiesAndClears) {
  Refl_Set set;
  Allocate_Refl_Set(set, 3);
  ASSERT_EQ(set.NRef, 3);
  ASSERT_EQ(set.Ref.size(), 3u);
  for (const Refl_Record& r : set.Ref) EXPECT_EQ(r, Refl_Record{});
  set.Ref[1].Fo = 5.0f;
  Allocate_Refl_Set(set);
  EXPECT_EQ(set.NRef, 0);
  EXPECT_TRUE(set.Ref.empty());
  // Fills the set first so that the call with 0 has something to empty.
  Allocate_Refl_Set(set, 2);
  Allocate_Refl_Set(set, 0);
  EXPECT_EQ(set.NRef, 0);
  EXPECT_TRUE(set.Ref.empty());
  // A negative size is not a count.
  Allocate_Refl_Set(set, -4);
  EXPECT_EQ(set.NRef, 0);
  EXPECT_TRUE(set.Ref.empty());
}

TEST(ReflectionRecords, OperatorPhases) {
  Sym_Operator op;
  // Swaps h and k and reverses l; with zero translation the phase must come through unchanged.
  op.Rot = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  op.Tr = {0.0f, 0.0f, 0.0f};
  Vec3I h_out{};
  float phase = 0.0f;
  Hkl_Op_Phase({1, 2, 3}, 45.0f, op, h_out, phase);
  EXPECT_EQ(h_out, (Vec3I{2, 1, -3}));
  EXPECT_FLOAT_EQ(phase, 45.0f);
  op.Tr = {0.5f, 0.0f, 0.0f};
  // h.t = 0.5 shifts the phase by -180, and 10 - 180 = -170 is brought back to 190.
  Hkl_Op_Phase({1, 0, 0}, 10.0f, op, h_out, phase);
  EXPECT_FLOAT_EQ(phase, 190.0f);
  op.Tr = {0.0f, 0.0f, 0.5f};
  Vec3F hr{};
  Hkl_Op_Phase_Real({0.0f, 0.0f, 50.0f}, 10.0f, op, hr, phase);
  EXPECT_LT(phase, 0.0f);  // phase - 360 * 25 + 3600 is negative and keeps its sign
  EXPECT_FLOAT_EQ(phase, -350.0f);
  // The translation still set in op has no effect on the indices.
  EXPECT_EQ(Hkl_Rotate({1, 2, 3}, op), (Vec3I{2, 1, -3}));
}

TEST(ReflectionRecords, AbsenceOfRealIndices) {
  const Spg_Record p21 = Group("P 1 1 21");
  EXPECT_TRUE(Is_Hkl_Absent_Real({0.0f, 0.0f, 1.0f}, p21));
  EXPECT_FALSE(Is_Hkl_Absent_Real({0.0f, 0.0f, 2.0f}, p21));
  const Spg_Record i222 = Group("I 2 2 2");
  // The body centring gives h.t = 0.5 for 1 0 0 but 1 for 1 1 0.
  EXPECT_TRUE(Is_Hkl_Absent_Real({1.0f, 0.0f, 0.0f}, i222));
  EXPECT_FALSE(Is_Hkl_Absent_Real({1.0f, 1.0f, 0.0f}, i222));
  // h.t is 0 for every operator, so 0 0 0 can't be absent.
  EXPECT_FALSE(Is_Hkl_Absent_Real({0.0f, 0.0f, 0.0f}, i222));
}

TEST(ReflectionRecords, ParityAgainstAPropagationVector) {
  K_Vector_Set k;
  k.N_Vec = 1;
  k.Active = true;
  k.Vec = {{0.0f, 0.0f, 0.5f}};
  EXPECT_TRUE(Hkl_K_Condition({0, 0, 1}, k));
  EXPECT_FALSE(Hkl_K_Condition({0, 0, 2}, k));
  k.Has_Fourth = true;
  // A fourth component of 0 switches to the integral test, so the two expectations swap.
  k.Fourth = {0.0f};
  EXPECT_FALSE(Hkl_K_Condition({0, 0, 1}, k));
  EXPECT_TRUE(Hkl_K_Condition({0, 0, 2}, k));
  k.Active = false;
  EXPECT_FALSE(Hkl_K_Condition({0, 0, 2}, k));
}

TEST(ReflectionRecords, SinThetaLambdaAndDirection) {
  const Cell_Type cubic = testing::Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  EXPECT_FLOAT_EQ(Hkl_Sin_Theta_Lambda_Int({0, 0, 0}, cubic), 0.0f);
  EXPECT_NEAR(Hkl_Sin_Theta_Lambda_Int({1, 1, 1}, cubic), 0.5f * std::sqrt(3.0f) / 4.0f, 1e-6);
  // With a = 3, d(100) is 2.598 and 1/(2d) is 0.19245.
  const Cell_Type hex = testing::Cell({3.0f, 3.0f, 5.0f}, {90.0f, 90.0f, 120.0f});
  // d(100) of a hexagonal cell is a sqrt(3)/2.
  EXPECT_NEAR(Hkl_Sin_Theta_Lambda({1.0f, 0.0f, 0.0f}, hex), 1.0f / (3.0f * std::sqrt(3.0f)), 1e-6);
  // 0 0 2 points along c, and normalising removes its length.
  const Vec3F c = Hkl_Reciprocal_Cart_Int({0, 0, 2}, hex);
  EXPECT_NEAR(c[0], 0.0f, 1e-6);
  EXPECT_NEAR(c[1], 0.0f, 1e-6);
  EXPECT_NEAR(c[2], 1.0f, 1e-6);
  // a* is perpendicular to b and c: along x when z is along c and y in bc.
  const Vec3F a = Hkl_Reciprocal_Cart({1.0f, 0.0f, 0.0f}, hex);
  EXPECT_NEAR(std::hypot(a[0], a[1], a[2]), 1.0f, 1e-6);
  EXPECT_NEAR(a[2], 0.0f, 1e-6);
}

}  // namespace
}  // namespace orbelin::reflections
