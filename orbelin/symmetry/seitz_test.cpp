// The unreduced product and the inverse of exact operators.
#include "orbelin/symmetry/seitz.h"

#include <gtest/gtest.h>

namespace orbelin::symmetry {
namespace {

TEST(SeitzOperators, InverseAndUnreducedProductKeepTheLatticeTranslation) {
  const Seitz_Operator four{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 6}};
  const Seitz_Operator inv = Seitz_Inverse(four);
  EXPECT_EQ(inv.rot, (Mat3I{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}));
  EXPECT_EQ(inv.tr, (Vec3I{0, 0, -6}));  // not brought into 0..23
  EXPECT_EQ(Seitz_Product_Unreduced(four, inv), Identity_Operator);
  // Four turns by 1/4 along z: a whole lattice vector, kept as 24; the
  // reduced product drops it.
  Seitz_Operator p = Identity_Operator;
  for (int n = 0; n < 4; ++n) p = Seitz_Product_Unreduced(four, p);
  EXPECT_EQ(p.rot, Identity_Rotation);
  EXPECT_EQ(p.tr, (Vec3I{0, 0, 24}));
  EXPECT_EQ(Seitz_Product(four, Seitz_Product(four, Seitz_Product(four, four))), Identity_Operator);
  // An improper operator with a translation off the axes: x -> -y+1/2, x, -z+1/3.
  const Seitz_Operator m{{{{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}, {12, 0, 8}};
  EXPECT_EQ(Seitz_Product_Unreduced(m, Seitz_Inverse(m)), Identity_Operator);
  EXPECT_EQ(Seitz_Product_Unreduced(Seitz_Inverse(m), m), Identity_Operator);
  // A singular matrix has no inverse.
  EXPECT_EQ(Seitz_Inverse({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {1, 2, 3}}), Seitz_Operator{});
}

}  // namespace
}  // namespace orbelin::symmetry
