// The Metropolis rule of the annealing: the frequency of accepted rises
// against exp(-dE / T), and the Boltzmann average of a seeded walk on a
// cost with two levels.
#include "engine/search/annealing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::search {
namespace {

TEST(Metropolis, AcceptsRisesWithTheBoltzmannProbability) {
  run::Run_Context rc;
  rc.Random.seed(2024u);
  struct Case {
    float dE, T;
  };
  for (const Case& c : {Case{0.5f, 1.0f}, Case{2.0f, 1.0f}, Case{1.0f, 0.25f}, Case{-3.0f, 0.1f}, Case{100.0f, 1.0f}}) {
    const int n = 40000;
    int taken = 0;
    for (int i = 0; i < n; ++i) taken += Metropolis_Accept(rc, c.dE, c.T) ? 1 : 0;
    const double p = c.dE <= 0.0f ? 1.0 : (c.dE / c.T > 88.7228f ? 0.0 : std::exp(-c.dE / c.T));
    const double sd = std::sqrt(p * (1.0 - p) / n);
    EXPECT_NEAR(static_cast<double>(taken) / n, p, 5.0 * sd + 1.0e-9) << c.dE << " at " << c.T;
  }
}

// A walk between two states of costs 0 and 1 (a move proposes the other
// state): at T the time spent in the upper state is the Boltzmann
// 1 / (1 + exp(1 / T)).
TEST(Metropolis, WalkSpendsTheBoltzmannFractionInTheUpperState) {
  run::Run_Context rc;
  rc.Random.seed(39u);
  for (float T : {0.5f, 1.0f, 3.0f}) {
    int state = 0, upper = 0;
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
      const float dE = state == 0 ? 1.0f : -1.0f;
      if (Metropolis_Accept(rc, dE, T)) state = 1 - state;
      upper += state;
    }
    const double expected = 1.0 / (1.0 + std::exp(1.0 / T));
    EXPECT_NEAR(static_cast<double>(upper) / n, expected, 0.01) << "T " << T;
  }
}

}  // namespace
}  // namespace engine::search
