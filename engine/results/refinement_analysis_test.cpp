// The refinement analysis: effective numbers of reflections on synthetic
// reflection lists, the expected Rp against the Poisson law, the verdicts.
#include "engine/results/refinement_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/refine/agreement.h"
#include "engine/refine/test_support_test.h"
#include "engine/results/end_of_run.h"
#include "engine/run/messages.h"

namespace engine::results {
namespace {

// The phase is 1 or 2, since it indexes two-element tables less one; position and fwhm are in
// degrees 2theta.
struct Reflection {
  int phase;
  float position, fwhm;
};

// A 2theta pattern of n points from 10 degrees in steps of 0.1 (y 100,
// variance 100, ycalc 99), every point reached by every reflection; phase
// fractions by the intensities given.
struct Synthetic {
  // Members are built in this order and destroyed in reverse: rc and m refer into t, so t must
  // stand before them, and the folder outlives the context whose channel writes into it.
  refine::testing::Scratch_Folder dir;
  refine::testing::Test_Context t{1, 2, 40, 1200, 20};
  run::Run_Context& rc = t.rc;
  model::PCR_Model& m = t.rc.Model;

  // The intensities are one per phase, in phase order. With the default 1000 points the last lies
  // at 10 + 0.1 x 999 = 109.9 degrees, so a reflection placed above that is beyond the pattern.
  Synthetic(const std::vector<Reflection>& refl, std::array<float, 2> intensity = {1.0f, 0.0f}, int n = 1000) {
    rc.Work_Folder = dir.folder();
    rc.Code = "job";
    rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>(dir.folder() + "job.sum", std::ios::out | std::ios::trunc);
    model::Pattern_Record& p = m.pattern(1);
    p.NPTS = n;
    p.Thmin = 10.0f;
    p.Step = 0.1f;
    p.Thmax = 10.0f + 0.1f * static_cast<float>(n - 1);
    p.Const_Step = 1;
    p.Lambda1 = 1.5406f;
    p.Wdt = 4.0f;
    p.Ana = 1;
    auto& w = rc.Arrays;
    for (int i = 1; i <= n; ++i) {
      // Points count from 1 in the work arrays, hence the i - 1 in the abscissa: point 1 lies at
      // Thmin itself.
      const auto I = static_cast<std::size_t>(i);
      w.TXV(I, 1) = p.Thmin + 0.1f * static_cast<float>(i - 1);
      w.Y(I, 1) = 100.0f;
      w.VAR(I, 1) = 100.0f;
      w.YC(I, 1) = 99.0f;
      w.KR(I, 1) = {1, static_cast<int>(refl.size()), false};
    }
    int count[2] = {0, 0};
    for (std::size_t j = 0; j < refl.size(); ++j) {
      const auto J = j + 1;
      // The list index as the last field gives each reflection of the list a different code.
      w.IREFS(J, 1) = run::Reflection_Code{refl[j].phase, 1, 1, 0, static_cast<int>(j)}.Encode();
      w.REFS(J, model::Refs_Column::Position, 1) = refl[j].position;
      w.REFS(J, model::Refs_Column::Width, 1) = refl[j].fwhm;
      ++count[refl[j].phase - 1];
    }
    // Both phases are filled even when the list names only one; a phase without reflections gets
    // Contribution 0 and a count of 0.
    for (int k = 1; k <= 2; ++k) {
      m.phase_pattern(k, 1).Contribution = count[k - 1] > 0 ? 1 : 0;
      m.phase_pattern(k, 1).Reflection_Count = count[k - 1];
      m.phase_pattern(k, 1).Cell_Volume = 100.0f;
      m.phase(k).Nsym = 4;
      End_Of_Run(rc).analysis(1, k).SIo = intensity[static_cast<std::size_t>(k - 1)];
      End_Of_Run(rc).analysis(1, k).Bragg_R = 4.0f;
    }
    refine::Pattern_Agreement& a = rc.State<refine::Agreement_State>().of(1);
    a.bragg.SumYobs = 100.0 * n;
    // Half of SumYobs, so a factor relative to the net counts comes out twice the one relative to
    // all counts; the expected cRp check relies on this 2.
    a.bragg.SumYnet = 50.0 * n;
    a.bragg.Rp = 7.0f;
    a.bragg.Chi2 = 2.5f;
    a.bragg.N = n;
  }
  // The text is read back from the file on disk, so what the stream still buffers must be flushed
  // first.
  std::string summary() {
    rc.Channels[run::Summary_Channel]->flush();
    return dir.read("job.sum");
  }
};

TEST(Refinement_Analysis, EffectiveNumberOfReflections) {
  struct Case {
    const char* name;
    std::vector<Reflection> refl;
    std::array<float, 2> intensity;
    // Counts the reflections inside the pattern whole, whatever their overlap or phase fraction;
    // only Enref is reduced by these.
    int n_ind;
    std::array<double, 3> Enref;
  };
  // All widths are 0.2, so FWHM/2 is 0.1 and FWHM/4 is 0.05. A pair 0.04 apart overlaps by all
  // three criteria: 1 + 1/2 + 1/2 + 1 = 3. A pair 0.08 apart is resolved by the last criterion
  // alone, which gives 4 there. With fractions 0.7 and 0.3 the two lone reflections add up to 1.0.
  const std::vector<Case> cases = {
      {"no overlap", {{1, 20.0f, 0.2f}, {1, 30.0f, 0.2f}, {1, 40.0f, 0.2f}}, {1.0f, 0.0f}, 3, {3, 3, 3}},
      {"a pair within FWHM/4 counts 1/2 each",
       {{1, 20.0f, 0.2f}, {1, 30.0f, 0.2f}, {1, 30.04f, 0.2f}, {1, 40.0f, 0.2f}}, {1.0f, 0.0f}, 4, {3, 3, 3}},
      {"a pair within FWHM/2, not FWHM/4",
       {{1, 20.0f, 0.2f}, {1, 30.0f, 0.2f}, {1, 30.08f, 0.2f}, {1, 40.0f, 0.2f}}, {1.0f, 0.0f}, 4, {3, 3, 4}},
      {"a second phase of fraction 0.3 alone counts 0.3",
       {{1, 20.0f, 0.2f}, {2, 30.0f, 0.2f}}, {0.7f, 0.3f}, 2, {1.0, 1.0, 1.0}},
      {"a reflection beyond the last point is skipped",
       {{1, 20.0f, 0.2f}, {1, 30.0f, 0.2f}, {1, 115.0f, 0.2f}}, {1.0f, 0.0f}, 2, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Synthetic s(c.refl, c.intensity);
    const Refinement_Indicators r = Refinement_Analysis_Indicators(s.rc, 1);
    EXPECT_EQ(r.n_ind, c.n_ind);
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(r.Enref[static_cast<std::size_t>(p)], c.Enref[static_cast<std::size_t>(p)], 1e-6) << p;
    if (c.intensity[1] > 0.0f) {
      EXPECT_NEAR(r.phases[1].Enref[0], 0.3, 1e-6);
    }
    // Each case keeps at least one reflection inside the pattern, so the average exists and can be
    // dereferenced; 0.2 over the step 0.1 gives the ratio 2.
    EXPECT_NEAR(*r.average_fwhm, 0.2, 1e-6);
    EXPECT_NEAR(*r.fwhm_over_step, 2.0, 1e-5);
  }
}

// y = 100 with variance 100: the expected Rp is the mean |y - n| of
// Poisson draws n of mean 100 over y, E|X - 100| = 7.9589 from the law's
// probabilities (the sum below).
TEST(Refinement_Analysis, ExpectedRpOfPoissonCounts) {
  // With y = 100 the mean deviation in counts is also the Rp in percent, so the sum is compared
  // with it directly.
  double mad = 0.0;
  // The probability is formed from logarithms because 100^k and k! overflow a double at large k.
  // The standard deviation is 10, so stopping at 400, 30 deviations above the mean, loses nothing
  // that matters.
  for (int k = 0; k <= 400; ++k)
    mad += std::fabs(k - 100.0) * std::exp(k * std::log(100.0) - 100.0 - std::lgamma(k + 1.0));
  Synthetic s({{1, 20.0f, 0.2f}});
  const int seed[2] = {7, 11};
  // A fixed seed, set before the analysis draws its counts, makes the result repeat from run to
  // run; the tolerance of 0.6 is about three spreads.
  run::Init_Random_Seed(s.rc, seed);
  const Refinement_Indicators r = Refinement_Analysis_Indicators(s.rc, 1);
  // 1000 points: the mean deviation has a spread of about 0.19.
  EXPECT_NEAR(r.expected_Rp, mad, 0.6);
  // The ratio is SumYobs / SumYnet = 100 n / 50 n = 2.
  EXPECT_NEAR(r.expected_cRp, 2.0 * r.expected_Rp, 1e-9);
  // Quarters of 250 points, each 250 x (100 - 99).
  for (double q : r.region) EXPECT_NEAR(q, 250.0, 1e-6);
}

TEST(Refinement_Analysis, VerdictsByChiSquareBraggRAndRatios) {
  const std::vector<Reflection> five = {
      {1, 20.0f, 0.2f}, {1, 30.0f, 0.2f}, {1, 40.0f, 0.2f}, {1, 50.0f, 0.2f}, {1, 60.0f, 0.2f}};
  struct Case {
    const char* name;
    int reflections;
    float chi2, RB;
    std::function<void(model::PCR_Model&)> change;
    // The listed texts must appear in this order; the absent ones must appear nowhere in the
    // summary.
    std::vector<std::string> listed, absent;
  };
  const std::vector<Case> cases = {
      {"very good", 5, 2.5f, 4.0f, nullptr, {" => Your refinement seems to be very good!"}, {"WARNING!:"}},
      {"eclectic ratio below 4: no verdict for grade 10", 3, 2.5f, 4.0f, nullptr,
       {"  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint"}, {"Your refinement"}},
      {"chi2 12, R-Bragg 6", 5, 12.0f, 6.0f, nullptr,
       {"  Reduced Chi-square  TOO HIGH, the model is probably good but",
        "  Try to improve the peak shape model!"},
       {"Your refinement", "Please, check"}},
      {"chi2 too low", 5, 0.5f, 4.0f, nullptr,
       {"  Reduced Chi-square  TOO LOW, probably the standard deviations"}, {"Your refinement"}},
      {"high R-Bragg at low chi2", 5, 2.0f, 10.0f, nullptr,
       {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to"}, {}},
      {"one parameter as profile and atom codeword", 5, 2.5f, 4.0f,
       [](model::PCR_Model& m) {
         m.NPARAM = 1;
         m.phase_pattern(1, 1).slot(model::Phase_Slot::U).number = 1;
         // The list needs its entry before atom(1) is reached. Parameter 1 then drives both a
         // profile width term and an atom's codeword, which gives the count of 2 and the distinct
         // kinds.
         m.Atoms.resize(1);
         m.phase(1).Nat = 1;
         m.atom(1).Par[0].number = 1;
       },
       {"  -> The parameter:    1 appears   2 times", " => WARNING!!!  Parameter:    1 -> correlation of distinct kind",
        " => Please, check carefully what are you doing!"},
       {"very good"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Synthetic s(std::vector<Reflection>(five.begin(), five.begin() + c.reflections));
    // The constructor has already stored 2.5 and 4.0, so the case's values replace them afterwards
    // and before the analysis is written.
    s.rc.State<refine::Agreement_State>().of(1).bragg.Chi2 = c.chi2;
    End_Of_Run(s.rc).analysis(1, 1).Bragg_R = c.RB;
    if (c.change) c.change(s.m);
    Write_Refinement_Analysis(s.rc, 1);
    const std::string out = s.summary();
    // Each search starts where the previous match ended, which checks the order as well as the
    // presence of the lines.
    std::size_t at = 0;
    for (const std::string& l : c.listed) {
      const std::size_t f = out.find(l, at);
      // A missing line ends the whole test, later cases included, since no position would be left
      // to search on from.
      ASSERT_NE(f, std::string::npos) << l << "\n" << out;
      at = f + l.size();
    }
    for (const std::string& l : c.absent) EXPECT_EQ(out.find(l), std::string::npos) << l;
  }
}

TEST(Refinement_Analysis, UndefinedIndicatorsAndRecords) {
  // Every reflection beyond the points: nothing to average.
  Synthetic s({{1, 500.0f, 0.2f}});
  s.m.Rpa = 1;
  // The constructor opens the summary channel alone, so a test that reads the .rpa records opens
  // their channel itself.
  s.rc.Channels[run::Rpa_Channel] = std::make_shared<std::fstream>(s.dir.folder() + "job.rpa", std::ios::out | std::ios::trunc);
  s.m.Nph = 1;
  Write_Refinement_Analysis(s.rc, 1);
  const std::string out = s.summary();
  // An average over no reflections is printed as n/a in its column, while the counts are printed
  // as zeros.
  EXPECT_NE(out.find("    The average FWHM is:      n/a  Fwhm(av)/step =      n/a\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => Total number of \"independent\" reflections:      0\n"), std::string::npos);
  s.rc.Channels[run::Rpa_Channel]->flush();
  const std::string rpa = s.dir.read("job.rpa");
  EXPECT_NE(rpa.find("REFL     0    0.00    0.00    0.00\n"), std::string::npos) << rpa;
  // The leading line break requires the record to begin a line of its own after an earlier one.
  EXPECT_NE(rpa.find("\nSCOR1  "), std::string::npos) << rpa;
}

}  // namespace
}  // namespace engine::results
