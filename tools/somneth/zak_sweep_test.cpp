// Every standard space group at the centre and at the corners, edges and
// faces of the zone: the irreps form representations of G_k, the squared
// dimensions add up to the order of G_k / T, and the characters are
// orthonormal.
#include <gtest/gtest.h>

#include "orbelin/tables/standard_generators.h"
#include "tools/somneth/little_group.h"
#include "tools/somneth/run_fixture_test.h"

namespace tools::somneth::testing {
namespace {

TEST(ZakSweep, EveryStandardGroupAtHighSymmetryPoints) {
  const std::vector<Vec3F> ks = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {0.5f, 0.5f, 0},
                                 {0.5f, 0.5f, 0.5f}, {0, 0, 1}, {1, 0, 0}, {1.0f / 3, 1.0f / 3, 0},
                                 {0.5f, 0, 0.5f}, {0, 1, 0.5f}};
  for (int n = 1; n <= 230; ++n) {
    for (const Vec3F& k : ks) {
      Captured_Run c;
      try {
        Little_Group_Irreps(c.run, k, " X", std::to_string(n), false, std::nullopt);
      } catch (const Program_Stop&) {
        ADD_FAILURE() << "group " << n << " k " << k[0] << " " << k[1] << " " << k[2] << "\n" << c.console.str();
        continue;
      }
      const Gk_Irreps& gk = c.run.Gk;
      SCOPED_TRACE("group " + std::to_string(n) + " k " + std::to_string(k[0]) + " " +
                   std::to_string(k[1]) + " " + std::to_string(k[2]));
      EXPECT_EQ(Sum_Of_Squared_Dimensions(gk), gk.N_Gk_Ops);
      EXPECT_LT(Homomorphism_Deviation(gk, k), 1e-4);
      EXPECT_LT(Orthogonality_Deviation(gk), 1e-4);
    }
  }
}

}  // namespace
}  // namespace tools::somneth::testing
