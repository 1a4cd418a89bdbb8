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

// One phase of the first test as literal input. metric holds 1/a^2, 1/b^2, 1/c^2 and three zeros,
// copied in sequence into the slots from Cell_A on. eta0_or_X7 and X_or_Y7 change their target
// with code: code 7 puts them in the slots X and Y, the others in Shape1 and X. The trailing
// fields default to 0, so the phases of codes 5 and 7 can leave them out.
struct Phase_Model {
  int code;
  float scale;
  std::array<float, 6> metric;
  float U, V, W, IG, eta0_or_X7, X_or_Y7;
  std::array<float, 4> asy;
  std::vector<std::pair<std::array<int, 3>, float>> refl;
  float Ur = 0, Vr = 0, Wr = 0, etar0 = 0, Xr = 0;
};

// A constant-wavelength pattern of Cu K-alpha1 from 20 degrees on.
void cw_pattern(model::Pattern_Record& p, float step, int npts, float wdt, float asy_lim) {
  p.Uni = 0;
  p.Job = 0;
  p.Lambda1 = p.Lambda2 = 1.5406f;
  p.Const_Step = 1;
  p.Thmin = 20.0f;
  p.Step = step;
  p.NPTS = npts;
  // The last point, not one step past it: 1501 points of 0.02 end at 20 + 0.02 * 1500 = 50
  // degrees, 1001 points of 0.04 at 60.
  p.Thmax = 20.0f + step * static_cast<float>(npts - 1);
  p.Wdt = wdt;
  p.AsyLim = asy_lim;
}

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
  // An assertion that ends the test, because the loops below index the rows up to NPTS = 1501.
  ASSERT_EQ(expected.size(), 1501u);
  Test_Context t{1, 3, 10, 1600, 64, 64};
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  cw_pattern(p, 0.02f, 1501, 30.0f, 40.0f);
  p.slot(model::Pattern_Slot::Zero).value = 0.01f;
  p.slot(model::Pattern_Slot::SyCos).value = 0.005f;
  p.slot(model::Pattern_Slot::SySin).value = -0.004f;
  auto& w = t.rc.Arrays;
  // The abscissae are column 0 of the fixture instead of Thmin plus steps, so both sums are taken
  // at the same angles. Column 1 holds the intensities compared at the end.
  for (int i = 1; i <= p.NPTS; ++i) {
    w.TXV(static_cast<std::size_t>(i), 1) = static_cast<float>(expected[static_cast<std::size_t>(i - 1)][0]);
    w.VAR(static_cast<std::size_t>(i), 1) = 1.0f;
  }
  // r is not reset between phases: it numbers 4 + 7 + 5 = 16 reflections in one list, phase after
  // phase and so not yet by angle.
  int r = 0;
  for (int k = 1; k <= 3; ++k) {
    const Phase_Model& ph = phases[static_cast<std::size_t>(k - 1)];
    t.rc.Model.phase(k).Jbt = 2;
    model::Phase_Pattern_Record& q = t.rc.Model.phase_pattern(k, 1);
    q.Contribution = 1;
    q.Npr = ph.code;
    q.Reflection_Count = static_cast<int>(ph.refl.size());
    q.slot(model::Phase_Slot::Scale).value = ph.scale;
    for (int j = 0; j < 6; ++j) q.slot(model::Phase_Slot::Cell_A + j).value = ph.metric[static_cast<std::size_t>(j)];
    q.slot(model::Phase_Slot::U).value = ph.U;
    q.slot(model::Phase_Slot::V).value = ph.V;
    q.slot(model::Phase_Slot::W).value = ph.W;
    q.slot(model::Phase_Slot::GauSiz).value = ph.IG;
    if (ph.code == 7) {
      q.slot(model::Phase_Slot::X).value = ph.eta0_or_X7;
      q.slot(model::Phase_Slot::Y).value = ph.X_or_Y7;
    } else {
      q.slot(model::Phase_Slot::Shape1).value = ph.eta0_or_X7;
      q.slot(model::Phase_Slot::X).value = ph.X_or_Y7;
    }
    q.slot(model::Phase_Slot::Asy1).value = ph.asy[0];
    q.slot(model::Phase_Slot::Asy2).value = ph.asy[1];
    q.slot(model::Phase_Slot::Asy3).value = ph.asy[2];
    q.slot(model::Phase_Slot::Asy4).value = ph.asy[3];
    q.slot(model::Phase_Slot::Ur).value = ph.Ur;
    q.slot(model::Phase_Slot::Vr).value = ph.Vr;
    q.slot(model::Phase_Slot::Wr).value = ph.Wr;
    q.slot(model::Phase_Slot::Etar0).value = ph.etar0;
    q.slot(model::Phase_Slot::Xr).value = ph.Xr;
    for (const auto& [hkl, f2] : ph.refl) {
      const auto R = static_cast<std::size_t>(++r);
      // The phase number k travels in the code next to the indices, since the row number alone
      // does not tell the phase.
      w.IREFS(R, 1) = run::Reflection_Code{k, 1, hkl[0], hkl[1], hkl[2]}.Encode();
      w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f;
      w.FF(R, 1) = f2;
    }
  }
  // Reset and Prepare_Profile_State both get 0 parameters, which makes this a pass without
  // derivatives.
  refine::Normal_Equations(t.rc).Reset(0);
  Prepare_Profile_State(t.rc, 0);
  bool g = false, l = false;
  for (int j = 1; j <= r; ++j) Calc_Reflections_CW(t.rc, j, 1, g, l);
  // The phases' reflections are put into one increasing order.
  Order_Reflections(t.rc, 1, p.NPTS);
  // The test never writes Position itself, so this also reads what the calls above stored. Equal
  // neighbours are allowed, as reflections of different phases may coincide.
  for (int j = 2; j <= r; ++j)
    EXPECT_LE(w.REFS(static_cast<std::size_t>(j - 1), model::Refs_Column::Position, 1), w.REFS(static_cast<std::size_t>(j), model::Refs_Column::Position, 1));
  Pattern_Pass(t.rc, 1, g, l);
  EXPECT_FALSE(g || l);
  // The tolerance is absolute, 0.2 % of the highest expected point: with a peak of 1000 each point
  // may differ by 2, in the tails as well as at the top.
  double peak = 0.0;
  for (const auto& e : expected) peak = std::max(peak, e[1]);
  for (int i = 1; i <= p.NPTS; ++i)
    EXPECT_NEAR(w.YC(static_cast<std::size_t>(i), 1), expected[static_cast<std::size_t>(i - 1)][1], 2e-3 * peak)
        << "2theta " << expected[static_cast<std::size_t>(i - 1)][0];
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// A pass without derivatives sums the symmetric pseudo-Voigts of code 7
// from the terms it keeps for them, in runs round the ring of slots; the
// general evaluation of a pass with derivatives must give the same
// numbers, bit for bit, when code-7 reflections and reflections of the
// general evaluation (code 5) alternate and the ring of 8 slots wraps
// round many times over the pattern.
TEST(Pattern_Values, ValuePassEqualsTheGeneralEvaluation) {
  Test_Context t{1, 2, 10, 1200, 200, 8};
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  cw_pattern(p, 0.04f, 1001, 5.0f, 0.0f);
  auto& w = t.rc.Arrays;
  for (int i = 1; i <= p.NPTS; ++i) {
    const auto I = static_cast<std::size_t>(i);
    w.TXV(I, 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
    w.VAR(I, 1) = 1.0f;
    w.Y(I, 1) = 1.0f;
  }
  // Two different cubic edges make the lines of the code-7 phase (6.05) and the code-5 phase
  // (7.43) fall between one another.
  const float a[2] = {6.05f, 7.43f};
  const int codes[2] = {7, 5};
  struct Line {
    float tth;
    int phase;
    std::array<int, 3> hkl;
  };
  std::vector<Line> lines;
  for (int k = 1; k <= 2; ++k) {
    t.rc.Model.phase(k).Jbt = 2;
    model::Phase_Pattern_Record& q = t.rc.Model.phase_pattern(k, 1);
    q.Contribution = 1;
    q.Npr = codes[k - 1];
    q.slot(model::Phase_Slot::Scale).value = k == 1 ? 1.3f : 0.7f;
    const float g = 1.0f / (a[k - 1] * a[k - 1]);
    for (int j = 0; j < 3; ++j) q.slot(model::Phase_Slot::Cell_A + j).value = g;
    q.slot(model::Phase_Slot::U).value = 0.01f;
    q.slot(model::Phase_Slot::V).value = -0.004f;
    q.slot(model::Phase_Slot::W).value = 0.006f;
    if (k == 1) {
      q.slot(model::Phase_Slot::X).value = 0.02f;
      q.slot(model::Phase_Slot::Y).value = 0.01f;
    } else {
      q.slot(model::Phase_Slot::Shape1).value = 0.4f;
    }
    // h >= kk >= l takes one index triple from each set of cubic permutations. Indices up to 5 are
    // enough: at 58 degrees the larger cell reaches h^2 + k^2 + l^2 of about 21.9, below 5^2.
    // Triples such as 300 and 221 share the sum 9 and stay as two lines at one angle.
    for (int h = 0; h <= 5; ++h)
      for (int kk = 0; kk <= h; ++kk)
        for (int l = 0; l <= kk; ++l) {
          // Bragg's law, sin(theta) = lambda / (2 d) with 1/d^2 = (h^2 + k^2 + l^2) g. For 200 and
          // a = 6.05, s = 0.2546 and tth = 29.5 degrees, which is kept; 100 gives 14.6 and is
          // dropped.
          const double s = 1.5406 * std::sqrt((h * h + kk * kk + l * l) * static_cast<double>(g)) / 2.0;
          // 000 gives s = 0 and is no reflection; from s = 1 on there is no angle to compute.
          if (s <= 0.0 || s >= 1.0) continue;
          const double tth = 2.0 * std::asin(s) * 57.29577951308232;
          // Positions stay 2 degrees inside both ends of the 20 to 60 degree pattern.
          if (tth > 22.0 && tth < 58.0) lines.push_back({static_cast<float>(tth), k, {h, kk, l}});
        }
  }
  // Sorting by angle mixes the two phases, which the test needs for the two kinds of evaluation to
  // alternate.
  std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.tth < y.tth; });
  const int nref = static_cast<int>(lines.size());
  ASSERT_GT(nref, 24);  // the ring of 8 wraps round at least three times
  for (int r = 1; r <= nref; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const Line& e = lines[R - 1];
    w.IREFS(R, 1) = run::Reflection_Code{e.phase, 1, e.hkl[0], e.hkl[1], e.hkl[2]}.Encode();
    w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f;
    // Each line gets its own strength (107, 114, 121, ...), so terms taken from the wrong slot
    // would change the sum.
    w.FF(R, 1) = 100.0f + 7.0f * static_cast<float>(r);
    w.CORR(R, 1) = 1.0f;
  }
  // The phases are interleaved in the list, so their reflections are counted by phase and not
  // taken from index ranges.
  t.rc.Model.phase_pattern(1, 1).Reflection_Count = static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [](const Line& e) { return e.phase == 1; }));
  t.rc.Model.phase_pattern(2, 1).Reflection_Count = nref - t.rc.Model.phase_pattern(1, 1).Reflection_Count;
  // An excluded region within the peaks.
  p.Nex = 1;
  p.Excluded = {{{30.0f, 31.0f}}};
  // One complete calculation with n parameters. It repeats the whole sequence of reset,
  // preparation, reflections, ordering and summation, so a pass does not lean on the previous
  // one's state. The pattern is returned as a copy because the next pass writes YC again.
  const auto pass = [&](int n, int job = 0) {
    p.Job = job;
    t.rc.Model.NPARAM = n;
    refine::Normal_Equations(t.rc).Reset(n);
    Prepare_Profile_State(t.rc, n);
    bool g = false, l = false;
    for (int r = 1; r <= nref; ++r) Calc_Reflections_CW(t.rc, r, 1, g, l);
    Order_Reflections(t.rc, 1, p.NPTS);
    Pattern_Pass(t.rc, 1, g, l);
    std::vector<float> y(static_cast<std::size_t>(p.NPTS));
    for (int i = 1; i <= p.NPTS; ++i) y[static_cast<std::size_t>(i - 1)] = w.YC(static_cast<std::size_t>(i), 1);
    return y;
  };
  const std::vector<float> value = pass(0);
  const auto& kept = Profile(t.rc).values;
  // Shows that the first pass really filled the kept terms; otherwise the comparison below could
  // hold with both passes taking the general evaluation. It stands before the next pass, since
  // kept is a reference to live state.
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const Value_Terms& v) { return v.key != 0; }));
  // With the scale of phase 2 refined the pass takes the general evaluation.
  model::Param_Slot& scale = t.rc.Model.phase_pattern(2, 1).slot(model::Phase_Slot::Scale);
  // Only the parameter number and code change, not the scale's value, so the calculated pattern
  // must stay the same. The number 1 matches the single parameter of pass(1).
  scale.number = 1;
  scale.code = 1.0f;
  const std::vector<float> general = pass(1);
  // A calculation (Job 2) sums reflection by reflection, each point's terms
  // in the same order.
  scale.number = 0;
  const std::vector<float> calculation = pass(0, 2);
  double peak = 0.0;
  for (int i = 0; i < p.NPTS; ++i) {
    peak = std::max(peak, static_cast<double>(value[static_cast<std::size_t>(i)]));
    // Exact equality on purpose: a tolerance would hide a changed order of summation or a
    // differently rounded term. The points of the excluded region are compared too.
    ASSERT_EQ(value[static_cast<std::size_t>(i)], general[static_cast<std::size_t>(i)]) << "point " << i + 1;
    ASSERT_EQ(value[static_cast<std::size_t>(i)], calculation[static_cast<std::size_t>(i)]) << "point " << i + 1;
  }
  // Three patterns of zeros would also be equal; this makes sure there were peaks to compare.
  EXPECT_GT(peak, 100.0);
}

}  // namespace
}  // namespace engine::profile
