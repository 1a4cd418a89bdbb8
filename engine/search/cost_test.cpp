// The cost of a configuration: overlap groups of powder data only, a weak
// observation dropping its group, the scale renormalisation, the
// chi-square's weights as in the normal equations, the profile-point R.
#include "engine/search/cost.h"

#include <gtest/gtest.h>

#include "engine/intensities/test_support_test.h"

namespace engine::search {
namespace {

using run::Phase_Slot;

struct Row {
  float fobs, sigma, ff;
};

// Phase 1 of a structure model the cost does not evaluate (its FF stay as
// set), the rows from slot 10 down, scale 1, no correction.
struct Cost_Job {
  intensities::testing::Job job{1, 10, 12};
  run::Run_Context& rc = job.rc;
  int lower = 0;
  explicit Cost_Job(const std::vector<Row>& rows, int ipow) {
    job.m.phase(1).Jbt = 2;
    job.pp().Irf = 4;
    job.pp().iPow = ipow;
    job.pp().Rmub = 0.5f;
    job.pp().slot(Phase_Slot::Scale).value = 1.0f;
    auto& A = rc.Arrays;
    int r = 10;
    for (const Row& row : rows) {
      const auto R = static_cast<std::size_t>(r);
      A.FOBS(R, 1) = row.fobs;
      A.SIGM(R, 1) = row.sigma;
      A.FF(R, 1) = row.ff;
      A.CORR(R, 1) = 1.0f;
      A.ICOD(R, 1) = 1;
      --r;
    }
    lower = r + 1;
  }
  float cost() { return Anneal_Cost(rc, 1, 1, 0, 10, lower, Observed_Sum(rc, 1, 1, 10, lower)); }
};

// Two negative observations and the one that closes their group, a weak
// one, a single one: in powder data the first three are one group; in
// single-crystal data the negative ones are observations of their own, too
// weak to fit.  The weak observation drops its calculated intensity.
TEST(AnnealCost, GroupsOverlapsOfPowderDataOnly) {
  const std::vector<Row> rows = {{-1, 1, 3}, {-1, 1, 4}, {10, 1, 2}, {0.1f, 1, 5}, {7, 1, 6}};
  struct Case {
    int ipow;
    float expected;
  };
  for (const Case& c : {Case{1, 100.0f * (1 + 1) / 17}, Case{0, 100.0f * (8 + 1) / 17}}) {
    Cost_Job j(rows, c.ipow);
    EXPECT_FLOAT_EQ(Observed_Sum(j.rc, 1, 1, 10, j.lower), 17.0f);
    EXPECT_FLOAT_EQ(j.cost(), c.expected) << "iPow " << c.ipow;
  }
}

TEST(AnnealCost, RenormalisedScaleMatchesTheObservedSum) {
  Cost_Job j({{10, 1, 4}, {20, 1, 6}}, 0);
  j.rc.Model.Nscalef = 1;
  j.job.pp().slot(Phase_Slot::Scale).value = 2.0f;
  const float E = j.cost();
  // Scale 2 * 30 / 20 = 3: calculated 12 and 18.
  EXPECT_FLOAT_EQ(j.job.pp().value(Phase_Slot::Scale), 3.0f);
  EXPECT_FLOAT_EQ(E, 100.0f * (2 + 2) / 30);
}

// The chi-square weighs by the normal equations' variance (Iwg 2: sigma^2 +
// 0.01 P^2, P = (Iobs + 2 Icalc) / 3) over N_obs - Nre.
TEST(AnnealCost, ChiSquareUsesTheNormalEquationsWeights) {
  Cost_Job j({{10, 1, 4}, {20, 2, 26}}, 0);
  j.rc.Model.pattern(1).Iwg = 2;
  j.job.pp().Int_Stats.Nobserv = 2;
  j.rc.Model.Nre = 1;
  Search_Cost(j.rc).Chi2 = true;
  const double P1 = (10 + 8) / 3.0, P2 = (20 + 52) / 3.0;
  const double expected = 36.0 / (1 + 0.01 * P1 * P1) + 36.0 / (4 + 0.01 * P2 * P2);
  EXPECT_NEAR(j.cost(), expected, 1e-5 * expected);
}

// Profile points: ycal = scale x the sum of the contributions x FF of their
// reflections; with Nscalef the sum of ycal is the observed sum.
TEST(AnnealCost, ProfilePointsGiveTheProfileR) {
  Cost_Job j({{0, 1, 2}, {0, 1, 3}}, 1);
  run::PCR_Model& m = j.rc.Model;
  m.pattern(1).Ipr = -1;
  run::SPR_Point a, b;
  a.yobs = 5;
  a.NRef_Count = 1;
  a.Slot_Last = 10;
  a.jLPC_x_Omega = {2.0f};
  b.yobs = 9;
  b.NRef_Count = 2;
  b.Slot_Last = 10;
  b.jLPC_x_Omega = {1.0f, 1.0f};
  m.SPR_Points = {a, b};
  m.Npoi = 2;
  m.Sum_Yobs = 14;
  // ycal 4 and 5.
  EXPECT_FLOAT_EQ(j.cost(), 100.0f * (1 + 4) / 14);
  EXPECT_FLOAT_EQ(m.SPR_Points[1].ycal, 5.0f);
  m.Nscalef = 1;
  j.cost();
  EXPECT_FLOAT_EQ(m.SPR_Points[0].ycal + m.SPR_Points[1].ycal, 14.0f);
}

}  // namespace
}  // namespace engine::search
