// The cost of a configuration: the groups of the annealing cost and of the
// Monte Carlo score, the scale renormalisation, the chi-square's weights and
// divisor, the profile-point R.
#include "engine/search/cost.h"

#include <gtest/gtest.h>

#include "engine/intensities/test_support_test.h"

namespace engine::search {
namespace {

using model::Phase_Slot;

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
// one, a single one.  The annealing cost: in powder data the first three
// are one group; in single-crystal data the negative ones are observations
// of their own; the weak one is compared with its own intensity.  The Monte
// Carlo score: every observation below Rmub sigma passes its calculated
// intensity on to the next one above it, the weak one's to the single one.
TEST(AnnealCost, GroupsOfTheAnnealingAndTheMonteCarloScores) {
  const std::vector<Row> rows = {{-1, 1, 3}, {-1, 1, 4}, {10, 1, 2}, {0.1f, 1, 5}, {7, 1, 6}};
  struct Case {
    bool monte_carlo;
    int ipow;
    float expected;
  };
  for (const Case& c : {Case{false, 1, 100.0f * (1 + 4.9f + 1) / 17}, Case{false, 0, 100.0f * (4 + 5 + 8 + 4.9f + 1) / 17},
                        Case{true, 1, 100.0f * (1 + 4) / 17}, Case{true, 0, 100.0f * (1 + 4) / 17}}) {
    Cost_Job j(rows, c.ipow);
    const float D = Observed_Sum(j.rc, 1, 1, 10, j.lower);
    EXPECT_FLOAT_EQ(D, 17.0f);
    const float E = c.monte_carlo ? Integrated_R(j.rc, 1, 1, 10, j.lower, D, 1.0f) : j.cost();
    EXPECT_NEAR(E, c.expected, 1e-5f * c.expected) << "Monte Carlo " << c.monte_carlo << " iPow " << c.ipow;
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

// The chi-square weighs by sigma^2 + 0.04 P^2 (Iwg 2, P = (Iobs + 2
// Icalc) / 3) over N_obs less the refined parameters of the phase's atoms
// (two atoms sharing parameter 1, one more: 2), not the searched ones (Nre).
TEST(AnnealCost, ChiSquareOverTheObservationsLessTheAtomsParameters) {
  Cost_Job j({{10, 1, 4}, {20, 2, 26}, {30, 1, 30}, {40, 1, 40}}, 0);
  model::PCR_Model& m = j.rc.Model;
  m.pattern(1).Iwg = 2;
  j.job.pp().Int_Stats.Nobserv = 4;
  m.Nre = 1;
  m.Atoms.resize(2);
  m.phase(1).Nat = 2;
  m.atom(1).slot(model::Atom_Column::X).number = 1;
  m.atom(2).slot(model::Atom_Column::X).number = 1;
  m.atom(2).slot(model::Atom_Column::Biso).number = 2;
  Search_Cost(j.rc).Chi2 = true;
  const double P1 = (10 + 8) / 3.0, P2 = (20 + 52) / 3.0;
  const double expected = (36.0 / (1 + 0.04 * P1 * P1) + 36.0 / (4 + 0.04 * P2 * P2)) / (4 - 2);
  EXPECT_NEAR(j.cost(), expected, 1e-5 * expected);
}

// Profile points: ycal = scale x the sum of the contributions x FF of their
// reflections; with Nscalef the sum of ycal is the observed sum.
TEST(AnnealCost, ProfilePointsGiveTheProfileR) {
  Cost_Job j({{0, 1, 2}, {0, 1, 3}}, 1);
  model::PCR_Model& m = j.rc.Model;
  m.pattern(1).Ipr = -1;
  model::SPR_Point a, b;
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
