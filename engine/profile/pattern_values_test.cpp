// The calculated profile of a three-phase constant-wavelength pattern
// (profile codes 5, 7 and 11, asymmetry factor, zero and displacements)
// against a numpy sum of the same formulas
// (tools/gen/profile_pattern_fixture.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/profile/test_support_test.h"
#include "engine/refine/normal_equations.h"

namespace engine::profile {
namespace {

using testing::read_rows;
using testing::Test_Context;

struct Phase_Model {
  int code;
  float scale;
  std::array<float, 6> metric;
  float U, V, W, IG, eta0_or_X7, X_or_Y7;
  std::array<float, 4> asy;
  std::vector<std::pair<std::array<int, 3>, float>> refl;
  float Ur = 0, Vr = 0, Wr = 0, etar0 = 0, Xr = 0;
};

TEST(Pattern_Values, ThreePhasesMatchTheNumpySum) {
  const std::vector<Phase_Model> phases{
      {5, 0.8f, {1 / (4.05f * 4.05f), 1 / (4.05f * 4.05f), 1 / (4.05f * 4.05f), 0, 0, 0}, 0.02f, -0.01f,
       0.01f, 0.0f, 0.3f, 0.005f, {0.05f, 0.01f, 0.0f, 0.0f},
       {{{1, 0, 0}, 300.0f}, {{1, 1, 0}, 500.0f}, {{1, 1, 1}, 200.0f}, {{2, 0, 0}, 400.0f}}},
      {7, 1.2f, {1 / (3.6f * 3.6f), 1 / (3.6f * 3.6f), 1 / (5.1f * 5.1f), 0, 0, 0}, 0.01f, -0.005f,
       0.008f, 0.001f, 0.02f, 0.03f, {0.03f, 0.0f, 0.02f, 0.01f},
       {{{0, 0, 1}, 150.0f}, {{1, 0, 0}, 250.0f}, {{1, 0, 1}, 600.0f}, {{1, 1, 0}, 350.0f},
        {{0, 0, 2}, 120.0f}, {{1, 1, 1}, 280.0f}, {{1, 0, 2}, 90.0f}}},
      {11, 0.5f, {1 / (5.2f * 5.2f), 1 / (5.5f * 5.5f), 1 / (6.0f * 6.0f), 0, 0, 0}, 0.015f, -0.004f,
       0.012f, 0.0f, 0.4f, 0.002f, {0.0f, 0.0f, 0.0f, 0.0f},
       {{{1, 1, 0}, 400.0f}, {{0, 1, 1}, 300.0f}, {{1, 1, 1}, 500.0f}, {{2, 0, 0}, 200.0f},
        {{0, 2, 1}, 250.0f}},
       0.03f, -0.01f, 0.02f, 0.6f, 0.001f}};
  const auto expected = read_rows("three_phase_cw.tsv");
  ASSERT_EQ(expected.size(), 1501u);
  Test_Context t{1, 3, 10, 1600, 64, 64};
  run::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Uni = 0;
  p.Job = 0;
  p.Lambda1 = p.Lambda2 = 1.5406f;
  p.Const_Step = 1;
  p.Thmin = 20.0f;
  p.Step = 0.02f;
  p.NPTS = 1501;
  p.Thmax = 50.0f;
  p.Wdt = 30.0f;
  p.AsyLim = 40.0f;
  p.slot(run::Pattern_Slot::Zero).value = 0.01f;
  p.slot(run::Pattern_Slot::SyCos).value = 0.005f;
  p.slot(run::Pattern_Slot::SySin).value = -0.004f;
  auto& w = t.rc.Arrays;
  for (int i = 1; i <= p.NPTS; ++i) {
    w.TXV(static_cast<std::size_t>(i), 1) = static_cast<float>(expected[static_cast<std::size_t>(i - 1)][0]);
    w.VAR(static_cast<std::size_t>(i), 1) = 1.0f;
  }
  int r = 0;
  for (int k = 1; k <= 3; ++k) {
    const Phase_Model& ph = phases[static_cast<std::size_t>(k - 1)];
    t.rc.Model.phase(k).Jbt = 2;
    run::Phase_Pattern_Record& q = t.rc.Model.phase_pattern(k, 1);
    q.Contribution = 1;
    q.Npr = ph.code;
    q.Reflection_Count = static_cast<int>(ph.refl.size());
    q.slot(run::Phase_Slot::Scale).value = ph.scale;
    for (int j = 0; j < 6; ++j) q.slot(run::Phase_Slot::Cell_A + j).value = ph.metric[static_cast<std::size_t>(j)];
    q.slot(run::Phase_Slot::U).value = ph.U;
    q.slot(run::Phase_Slot::V).value = ph.V;
    q.slot(run::Phase_Slot::W).value = ph.W;
    q.slot(run::Phase_Slot::GauSiz).value = ph.IG;
    if (ph.code == 7) {
      q.slot(run::Phase_Slot::X).value = ph.eta0_or_X7;
      q.slot(run::Phase_Slot::Y).value = ph.X_or_Y7;
    } else {
      q.slot(run::Phase_Slot::Shape1).value = ph.eta0_or_X7;
      q.slot(run::Phase_Slot::X).value = ph.X_or_Y7;
    }
    q.slot(run::Phase_Slot::Asy1).value = ph.asy[0];
    q.slot(run::Phase_Slot::Asy2).value = ph.asy[1];
    q.slot(run::Phase_Slot::Asy3).value = ph.asy[2];
    q.slot(run::Phase_Slot::Asy4).value = ph.asy[3];
    q.slot(run::Phase_Slot::Ur).value = ph.Ur;
    q.slot(run::Phase_Slot::Vr).value = ph.Vr;
    q.slot(run::Phase_Slot::Wr).value = ph.Wr;
    q.slot(run::Phase_Slot::Etar0).value = ph.etar0;
    q.slot(run::Phase_Slot::Xr).value = ph.Xr;
    for (const auto& [hkl, f2] : ph.refl) {
      const auto R = static_cast<std::size_t>(++r);
      w.IREFS(R, 1) = run::Reflection_Code{k, 1, hkl[0], hkl[1], hkl[2]}.Encode();
      w.REFS(R, run::Refs_Column::Factor, 1) = 1.0f;
      w.FF(R, 1) = f2;
    }
  }
  refine::Normal_Equations(t.rc).Reset(0);
  Prepare_Profile_State(t.rc, 0);
  bool g = false, l = false;
  for (int j = 1; j <= r; ++j) Calc_Reflections_CW(t.rc, j, 1, g, l);
  // The phases' reflections are put into one increasing order.
  Order_Reflections(t.rc, 1, p.NPTS);
  for (int j = 2; j <= r; ++j)
    EXPECT_LE(w.REFS(static_cast<std::size_t>(j - 1), run::Refs_Column::Position, 1), w.REFS(static_cast<std::size_t>(j), run::Refs_Column::Position, 1));
  Pattern_Pass(t.rc, 1, g, l);
  EXPECT_FALSE(g || l);
  double peak = 0.0;
  for (const auto& e : expected) peak = std::max(peak, e[1]);
  for (int i = 1; i <= p.NPTS; ++i)
    EXPECT_NEAR(w.YC(static_cast<std::size_t>(i), 1), expected[static_cast<std::size_t>(i - 1)][1], 2e-3 * peak)
        << "2theta " << expected[static_cast<std::size_t>(i - 1)][0];
}

}  // namespace
}  // namespace engine::profile
