/*
 * Checks how a pattern record's arrays and flags change when it is allocated and when a mode
 * releases part of it, and which variance a count is given. Allocation reports through the shared
 * Pattern_Error, so the tests that look at it call Init_Err_Pattern first to drop what an earlier
 * step left. The mode test allocates a new record for each case, so no case sees arrays released
 * by the one before.
 */
#include "orbelin/patterns/pattern.h"

#include <gtest/gtest.h>

namespace orbelin::patterns {
namespace {

TEST(DiffractionPattern, AllocationReplacesEveryArray) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 3);
  // Values an allocation does not write, so that anything carried over into the second one fails
  // the loops below.
  p.y[1] = 5;
  p.status[2] = 7;
  Init_Err_Pattern();
  Allocate_Diffraction_Pattern(p, 5);
  EXPECT_FALSE(Pattern_Error.flag);
  EXPECT_EQ(p.n_points, 5);
  for (const auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.background}) {
    ASSERT_EQ(v->size(), 5u);
    for (float e : *v) EXPECT_EQ(e, 0.0f);
  }
  EXPECT_EQ(p.status, std::vector<int>(5, 1));
  EXPECT_EQ(p.n_contrib, std::vector<int>(5, 0));
  EXPECT_TRUE(p.y_present && p.y_allocated && p.ycalc_present && p.ycalc_allocated &&
              p.background_present && p.background_allocated && p.x_allocated && p.sigma_present &&
              p.sigma_allocated && p.status_allocated);
}

TEST(DiffractionPattern, ZeroPointsKeepsTheArrays) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 2);
  p.y = {3, 4};
  Init_Err_Pattern();
  Allocate_Diffraction_Pattern(p, 0);
  EXPECT_TRUE(Pattern_Error.flag);
  EXPECT_EQ(Pattern_Error.message, " Attempt to allocate Diffraction_Pattern with 0-dimension");
  EXPECT_EQ(p.n_points, 0);
  EXPECT_EQ(p.y, (std::vector<float>{3, 4}));
  Init_Err_Pattern();
  EXPECT_FALSE(Pattern_Error.flag);
  EXPECT_TRUE(Pattern_Error.message.empty());
}

TEST(DiffractionPattern, ModesReleaseArraysAndTheirFlags) {
  struct Case {
    const char* mode;
    bool sigma, status, ycalc;
  };
  // "data" and "DATAS  " show that letter case and trailing blanks do not matter; "DATASET" keeps
  // every array just as the empty mode does, so a name that merely begins like a known one is not
  // taken for it.
  const Case cases[] = {{"data", false, false, false}, {"DATAS  ", true, false, false},
                        {"RIETV", true, false, true},  {"GRAPH", true, true, false},
                        {"PRF", true, true, true},     {"", true, true, true},
                        {"DATASET", true, true, true}};
  for (const auto& c : cases) {
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 4);
    Set_Pattern_Mode(p, c.mode);
    EXPECT_EQ(p.x.size(), 4u) << c.mode;
    EXPECT_EQ(p.y.size(), 4u) << c.mode;
    EXPECT_EQ(p.n_contrib.size(), 4u) << c.mode;
    EXPECT_EQ(p.sigma.size() == 4, c.sigma) << c.mode;
    EXPECT_EQ(p.sigma_allocated && p.sigma_present, c.sigma) << c.mode;
    EXPECT_EQ(p.status.size() == 4, c.status) << c.mode;
    EXPECT_EQ(p.status_allocated, c.status) << c.mode;
    EXPECT_EQ(p.ycalc.size() == 4 && p.background.size() == 4, c.ycalc) << c.mode;
    EXPECT_EQ(p.ycalc_allocated && p.background_present, c.ycalc) << c.mode;
  }
}

TEST(DiffractionPattern, CountVarianceIsPositive) {
  EXPECT_EQ(Count_Variance(25.0f), 25.0f);
  EXPECT_EQ(Count_Variance(-5.0f), 5.0f);
  EXPECT_EQ(Count_Variance(0.0f), 1.0f);
  // A tiny count gives 1 as zero does, not its own magnitude.
  EXPECT_EQ(Count_Variance(1e-6f), 1.0f);
}

}  // namespace
}  // namespace orbelin::patterns
