// Every standard space group at the centre and at the corners, edges and
// faces of the zone: the irreps form representations of G_k, the squared
// dimensions add up to the order of G_k / T, and the characters are
// orthonormal.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/somneth/little_group.h"
#include "tools/somneth/run_fixture_test.h"

namespace tools::somneth::testing {
namespace {

TEST(ZakSweep, EveryStandardGroupAtHighSymmetryPoints) {
  // Centre, faces, edges and corners of the zone of every centring, and the
  // K point of the hexagonal zone.
  const std::vector<Vec3F> ks = {{0, 0, 0},    {0.5f, 0, 0},       {0, 0, 0.5f}, {0.5f, 0.5f, 0},
                                 {0.5f, 0.5f, 0.5f}, {0, 0, 1}, {1.0f / 3, 1.0f / 3, 0}, {0, 1, 0.5f}};
  for (int n = 1; n <= 230; ++n) {
    Coset_Data cd;
    std::ostringstream out;
    Group_Setup_Error err;
    Coset_Representatives(cd, out, std::to_string(n), false, std::nullopt, err);
    ASSERT_FALSE(err.failed) << "group " << n;
    for (const Vec3F& k : ks) {
      SCOPED_TRACE("group " + std::to_string(n) + " k " + std::to_string(k[0]) + " " +
                   std::to_string(k[1]) + " " + std::to_string(k[2]));
      const Gk_Chain ch = Select_Little_Group(k, cd.Cosets, cd.Spg.Lattice_Symbol);
      ASSERT_TRUE(ch.Complete);
      const Zak_Result z = Zak_Irreps(k, ch.Chain, ch.Ops);
      ASSERT_FALSE(z.Failed) << z.Error;
      Gk_Irreps gk;
      Store_Little_Group(ch, z, gk);
      EXPECT_EQ(gk.N_Gk_Ops, ch.Order);
      EXPECT_EQ(Sum_Of_Squared_Dimensions(gk), gk.N_Gk_Ops);
      EXPECT_LT(Homomorphism_Deviation(gk, k), 1e-4);
      EXPECT_LT(Orthogonality_Deviation(gk), 1e-4);
    }
  }
}

}  // namespace
}  // namespace tools::somneth::testing
