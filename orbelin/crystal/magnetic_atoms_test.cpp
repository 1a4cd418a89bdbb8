/*
 * Checks that allocating a magnetic atom list resets its field settings on each call unless the
 * call supplies them, that releasing it keeps those settings, and that clearing a record restores
 * its starting values.
 */
#include "orbelin/crystal/magnetic_atoms.h"

#include <gtest/gtest.h>

namespace orbelin::crystal {
namespace {

TEST(MagneticAtomList, FieldDefaultsAndDirection) {
  Magnetic_Atom_List list;
  Allocate_Magnetic_Atom_List(2, list);
  EXPECT_EQ(list.Count, 2);
  EXPECT_FALSE(list.Field_Applied);
  EXPECT_EQ(list.Field_Value, 0.0f);
  EXPECT_EQ(list.Field_Dir, (Vec3F{0, 0, 1}));
  const Vec3F dir{1, 1, 0};
  // The same list is reused from call to call, so a setting left over from an earlier call would
  // show up here. A direction alone is stored but does not count as an applied field.
  Allocate_Magnetic_Atom_List(1, list, std::nullopt, &dir);
  EXPECT_FALSE(list.Field_Applied);
  EXPECT_EQ(list.Field_Dir, dir);
  Allocate_Magnetic_Atom_List(1, list, 2.5f);
  EXPECT_TRUE(list.Field_Applied);
  EXPECT_EQ(list.Field_Value, 2.5f);
  EXPECT_EQ(list.Field_Dir, (Vec3F{0, 0, 1}));
  Allocate_Magnetic_Atom_List(0, list, 1.0f, &dir);
  EXPECT_TRUE(list.Atoms.empty());
  // A negative count acts as zero.
  Allocate_Magnetic_Atom_List(-4, list);
  EXPECT_EQ(list.Count, 0);
  Allocate_Magnetic_Atom_List(3, list, 1.0f, &dir);
  Release_Magnetic_Atom_List(list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(list.Atoms.empty());
  EXPECT_TRUE(list.Field_Applied);
  EXPECT_EQ(list.Field_Dir, dir);
}

TEST(MagneticAtomRecord, ClearedValues) {
  Magnetic_Atom_Record a;
  // Other values go in first, so the checks below cannot pass on the defaults alone.
  a.Label = "Mn1";
  a.Coef_Count = 3;
  a.Basis_Coef[11][11] = 1;
  a.Chi_Kind = "aniso";
  Clear_Magnetic_Atom_Record(a);
  EXPECT_EQ(a.Thermal_Kind, "isotr");
  EXPECT_EQ(a.Tensor_Kind, "none");
  EXPECT_EQ(a.Chi_Kind, "none");
  EXPECT_EQ(a.Wyckoff_Letter, '.');
  EXPECT_EQ(a.Mult, 1);
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.Label, "");
  EXPECT_EQ(a.Info, "");
  EXPECT_EQ(a.Coef_Count, 0);
  EXPECT_EQ(a.Basis_Coef[11][11], 0.0f);
}

}  // namespace
}  // namespace orbelin::crystal
