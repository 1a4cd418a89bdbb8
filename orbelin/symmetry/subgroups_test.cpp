/*
 * Checks which subgroups Subgroups_By_Generators finds, in which order, and what it does when the
 * array is too small. Each test builds a parent with Group, passes an array and reads the first
 * count records; the order is that of the enumeration: lattice alone, single operators, then
 * pairs.
 */
#include "orbelin/symmetry/subgroups.h"

#include <gtest/gtest.h>

#include <vector>

#include "orbelin/symmetry/construction.h"

namespace orbelin::symmetry {
namespace {

Spg_Record Group(const char* symbol) {
  Spg_Record spg;
  Set_SpaceGroup(symbol, spg);
  EXPECT_FALSE(Symm_Error.flag) << symbol;
  return spg;
}

TEST(SubgroupsByGenerators, AcentricPrimitiveGroup) {
  std::vector<Spg_Record> subs(10);
  int count = 0;
  Subgroups_By_Generators(Group("P 2 2 2"), subs, count);
  // The empty generator list gives P 1, each twofold axis gives number 3, and the first pair gives
  // the whole group; the other pairs repeat it and are dropped.
  ASSERT_EQ(count, 5);
  EXPECT_EQ(subs[0].Number, 1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(subs[k].Number, 3) << subs[k].Hall_Symbol;
  EXPECT_EQ(subs[4].Number, 16);
  // A dropped duplicate is reset, so the slot after the last group is blank.
  EXPECT_EQ(subs[5].Multiplicity, 0);
}

TEST(SubgroupsByGenerators, CentricGroupAddsTheInversionVariants) {
  std::vector<Spg_Record> subs(10);
  int count = 0;
  Subgroups_By_Generators(Group("P -1"), subs, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(subs[0].Number, 1);
  EXPECT_EQ(subs[1].Number, 2);
  EXPECT_EQ(subs[1].Hall_Symbol, "-P 1");

  Subgroups_By_Generators(Group("P 2/m"), subs, count);
  std::vector<int> numbers;
  for (int k = 0; k < count; ++k) numbers.push_back(subs[k].Number);
  // Each new group is followed by its variant with the inversion: 1 then 2, 3 then 10. The mirror
  // adds 6, whose variant is 10 again.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 10, 6}));
}

TEST(SubgroupsByGenerators, CentredGroupKeepsItsLattice) {
  std::vector<Spg_Record> subs(40);
  int count = 0;
  Subgroups_By_Generators(Group("C 2/m"), subs, count);
  ASSERT_GT(count, 2);
  for (int k = 0; k < count; ++k) EXPECT_EQ(subs[k].Lattice_Letter, "C") << k;
}

TEST(SubgroupsByGenerators, FullArrayIsReported) {
  std::vector<Spg_Record> subs(3);
  int count = 0;
  Subgroups_By_Generators(Group("P 2 2 2"), subs, count);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(Symm_Error.flag);
  // P 1 takes the only slot, so its variant with the inversion finds no room.
  std::vector<Spg_Record> one(1);
  Subgroups_By_Generators(Group("P -1"), one, count);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(Symm_Error.flag);
}

}  // namespace
}  // namespace orbelin::symmetry
