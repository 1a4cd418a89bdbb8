/*
 * Tests both width conversions at their limits and at a mixed shape, and the root finder on its
 * own. The two methods are expected to give different widths for the same input.
 */
#include "orbelin/math/voigt_widths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace orbelin::math {
namespace {

TEST(VoigtWidths, ByIntegralBreadthsAtTheLimits) {
  float hg = 0, hl = 0;
  Voigt_Widths_From_PV(0.3f, 0.0f, hg, hl);
  // The breadth polynomials reach the pure shapes only approximately, hence the wide margin.
  EXPECT_NEAR(hg, 0.3f, 0.01f);
  EXPECT_NEAR(hl, 0.0f, 0.01f);
  Voigt_Widths_From_PV(0.3f, 1.0f, hg, hl);
  EXPECT_NEAR(hg, 0.0f, 0.01f);
  EXPECT_NEAR(hl, 0.3f, 0.01f);
}

TEST(VoigtWidths, ByInvertingTheFormulasAndTheRootFinder) {
  float HG = 0, HL = 0;
  ASSERT_TRUE(Voigt_Widths_By_TCH_Inversion(0.1f, 0.5f, HG, HL));
  EXPECT_NEAR(HL, 0.042216f, 2e-6f);
  EXPECT_NEAR(HG, 0.075334f, 2e-6f);
  ASSERT_TRUE(Voigt_Widths_By_TCH_Inversion(0.1f, 1.0f, HG, HL));
  EXPECT_NEAR(HL, 0.1f, 1e-6f);
  EXPECT_NEAR(HG, 0.0f, 1e-5f);
  // Each pair breaks one condition: eta above 1, eta below 1e-6, H below 1e-6.
  for (auto [H, eta] : {std::pair{0.1f, 1.01f}, {0.1f, 0.0f}, {1e-7f, 0.5f}})
    EXPECT_FALSE(Voigt_Widths_By_TCH_Inversion(H, eta, HG, HL)) << H << " " << eta;
  // Starts as true so that the false must come from the call; x * x + 1 is positive at both ends.
  bool bracketed = true;
  Brent_Root([](float x) { return x * x + 1; }, 0, 1, 1e-6f, bracketed);
  EXPECT_FALSE(bracketed);
  // The function is 1 at 0 and about -0.46 at 1, so the root is bracketed.
  EXPECT_NEAR(Brent_Root([](float x) { return std::cos(x) - x; }, 0, 1, 1e-7f, bracketed), 0.7390851f, 1e-6f);
  EXPECT_TRUE(bracketed);
}

// The two methods are two answers: a caller picks one by its name.
TEST(VoigtWidths, TheTwoMethodsDiffer) {
  float hg1 = 0, hl1 = 0, hg2 = 0, hl2 = 0;
  Voigt_Widths_From_PV(1.0f, 0.5f, hg1, hl1);
  ASSERT_TRUE(Voigt_Widths_By_TCH_Inversion(1.0f, 0.5f, hg2, hl2));
  EXPECT_NEAR(hg1, 0.738f, 1e-3f);
  EXPECT_NEAR(hl1, 0.436f, 1e-3f);
  EXPECT_NEAR(hg2, 0.753f, 1e-3f);
  EXPECT_NEAR(hl2, 0.422f, 1e-3f);
}

}  // namespace
}  // namespace orbelin::math
