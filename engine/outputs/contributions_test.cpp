/*
 * Runs Write_Phase_Contributions on a small hand-filled pattern and reads its file back as
 * numbers. A stand-alone box-shaped profile replaces the real one, so the expected sums can be
 * worked out by hand. The same data go through both background settings and both file layouts,
 * with a fresh context and folder for each combination.
 */
#include "engine/outputs/contributions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/refine/test_support_test.h"

namespace engine::outputs {
namespace {

// Two phases whose reflections overlap: only the requested phase's peaks
// are summed; Ipr 2 leaves the background out; a constant step gives whole
// numbers ten to a line, tabulated abscissae four decimals.
TEST(Contributions, OnlyThePhasesOwnReflections) {
  for (int ipr : {2, 3}) {
    for (int step : {1, 0}) {
      refine::testing::Test_Context t(1, 2, 20, 50, 20);
      refine::testing::Scratch_Folder dir;
      t.rc.Work_Folder = dir.folder();
      t.rc.Code = "ctr";
      auto& m = t.rc.Model;
      auto& p = m.pattern(1);
      auto& w = t.rc.Arrays;
      p.Ipr = ipr;
      p.NPTS = 12;
      p.Const_Step = step;
      p.Thmin = 10.0f;
      p.Step = 0.5f;
      p.Thmax = 15.5f;
      // Shifts the range in the constant-step heading from 10.0 and 15.5 to 9.9 and 15.4.
      p.slot(model::Pattern_Slot::Zero).value = 0.1f;  // zero
      m.phase(2).Name = "Second";
      m.phase_pattern(2, 1).slot(model::Phase_Slot::Scale).value = 2.0f;
      for (int r = 1; r <= 3; ++r) {
        const auto R = static_cast<std::size_t>(r);
        // Only reflection 2 belongs to phase 2; 1 and 3 are phase 1's and lie in the same point
        // ranges.
        w.IREFS(R, 1) = run::Reflection_Code{r == 2 ? 2 : 1, 1, r, 0, 0}.Encode();
        // The factors 10, 20 and 30 differ, so a reflection of the wrong phase would change the
        // sum.
        w.REFS(R, model::Refs_Column::Factor, 1) = 10.0f * float(r);
        w.FF(R, 1) = 1.5f;
        w.CORR(R, 1) = 1.0f;
      }
      for (int i = 1; i <= 12; ++i) {
        const auto I = static_cast<std::size_t>(i);
        w.TXV(I, 1) = 10.0f + 0.5f * float(i - 1);
        w.BK(I, 1) = 100.0f;
        // The first two points have no reflections and must come out as background alone.
        w.KR(I, 1) = i <= 2 ? run::Point_Reflections{0, 0, false} : run::Point_Reflections{1, 3, false};
      }
      // An excluded point still has to appear in the file, with no peak share.
      w.KR(12, 1).Excluded = true;
      // The box for reflection r is centred at 12 + r, so that of reflection 2 is at 14 and
      // overlaps its neighbours' at 13 and 15.
      const auto profile = [](run::Run_Context&, int, int slot, float x) {
        return std::abs(x - 12.0f - float(slot)) < 1.0f ? 0.25f : 0.0f;
      };
      Write_Phase_Contributions(t.rc, 1, 2, profile);
      const std::string text = dir.read(step == 1 ? "ctr2.sub" : "ctr2.sub");
      std::istringstream in(text);
      std::string head;
      std::getline(in, head);
      std::vector<double> values;
      if (step == 1) {
        EXPECT_EQ(head, "    9.9000  0.500000   15.4000   ! Phase No:   2 Second");
        double v;
        while (in >> v) values.push_back(v);
      } else {
        EXPECT_EQ(head, "! Phase No:   2 Second");
        double x, v;
        while (in >> x >> v) values.push_back(v);
      }
      // Extraction skips line breaks, so the count holds whether the values stand ten to a line or
      // one pair to a line.
      ASSERT_EQ(values.size(), 12u) << text;
      const double bk = ipr == 2 ? 0.0 : 100.0;
      for (int i = 1; i <= 12; ++i) {
        // The limit is strict: 13.0 and 15.0 are out, which leaves points 8, 9 and 10 at 13.5,
        // 14.0 and 14.5.
        const float x = 10.0f + 0.5f * float(i - 1);
        // Reflection 2 (phase 2) reaches the points within 1 of 14.
        const bool peak = i >= 3 && i <= 11 && std::abs(x - 14.0f) < 1.0f;
        // A peak point holds 15, or 115 with the background; both are whole, so the rounded layout
        // meets the same tolerance.
        EXPECT_NEAR(values[static_cast<std::size_t>(i - 1)], bk + (peak ? 2.0 * 20.0 * 1.5 * 0.25 : 0.0), 1e-4) << i;
      }
      EXPECT_NE(t.text().find(" Contribution to Yi for phase:       2"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace engine::outputs
