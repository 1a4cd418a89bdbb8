/*
 * Builds small synthetic patterns, writes them in the older and the current layout, and checks the
 * text against golden files, exact lines or recomputed numbers. The helpers older and current call
 * the two public writers and hand them the pattern's largest intensity, from which the decimals
 * and the scale follow. The helper current also sets Prf, and the writer may change it, so some
 * tests read it back afterwards. The last test goes the whole way round: it computes agreement
 * factors in the engine, writes the profile, parses it and derives the factors again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "engine/refine/agreement.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// Two phases on a short 2theta pattern: three reflections (one of the
// second wavelength, one satellite of phase 2's vector), an excluded region
// whose limits fall on points, and instrumental shifts.
void two_phase_pattern(Output_Run& r) {
  model::PCR_Model& m = r.rc.Model;
  m.Title = "PbSO4 test pattern";
  m.phase(1).Symbol = "P n m a";
  m.phase_pattern(1, 1).Phase_Cell = {8.4797f, 5.3980f, 6.9597f, 90.0f, 90.0f, 90.0f};
  // The writers count vectors by the size of this list, so resizing it is enough for phase 2 to
  // show one vector.
  m.phase(2).Vectors.resize(1);
  m.phase(2).Vectors[0].K = {0.5f, 0.0f, 0.25f};
  model::Pattern_Record& p = r.pattern();
  p.Lambda1 = 1.5406f;
  p.Lambda2 = 1.5444f;
  p.slot(model::Pattern_Slot::Zero).value = 0.012f;
  p.slot(model::Pattern_Slot::SyCos).value = 0.001f;
  p.slot(model::Pattern_Slot::SySin).value = -0.002f;
  // Points start at 20.0 in steps of 0.5, so points 11 and 12 are the excluded ones and get a zero
  // difference in the current layout.
  p.Excluded = {{25.0f, 25.5f}};
  p.Nex = 1;
  r.points(
      1, 12, 20.0f, 0.5f, [](float x) { return 100.0f + 800.0f * std::exp(-(x - 21.0f) * (x - 21.0f)); },
      [](float x) { return 95.0f + 820.0f * std::exp(-(x - 21.02f) * (x - 21.02f)); },
      [](float x) { return 95.0f - 0.5f * (x - 20.0f); });
  r.reflection(1, 1, 1, 1, 1, 1, 1, 21.0f, 4.2280f);
  r.reflection(1, 2, 1, 2, 2, 0, 0, 21.06f, 4.2399f);
  r.reflection(1, 3, 2, 1, 1, 0, -1, 24.5f, 3.6300f, 1);
}

// Takes the maximum over observed and calculated values, excluded points included; a pattern
// without points gives 0.
float largest(Output_Run& r) {
  float y = 0.0f;
  for (int i = 1; i <= r.pattern().NPTS; ++i) {
    const auto I = static_cast<std::size_t>(i);
    y = std::max({y, r.rc.Arrays.Y(I, 1), r.rc.Arrays.YC(I, 1)});
  }
  return y;
}

std::string older(Output_Run& r, int nk, int nref) {
  std::ostringstream out;
  Write_Cell_Header_File(r.rc, out, 1, nk, nref, r.pattern().slot(model::Pattern_Slot::Zero).value, largest(r));
  return out.str();
}
// Write_Obs_Calc_Listing takes nref before nk, the reverse of Write_Cell_Header_File. Both are
// ints, so the compiler would not notice a swap.
std::string current(Output_Run& r, int prf, int nk, int nref, float bkmin) {
  // The writer reads the form from the pattern, so Prf has to be set before the call.
  r.pattern().Prf = prf;
  std::ostringstream out;
  Write_Obs_Calc_Listing(r.rc, out, 1, nref, nk, bkmin, largest(r));
  return out.str();
}

TEST(ProfileFile, LayoutsMatchTheirRecords) {
  Output_Run r(2);
  two_phase_pattern(r);
  testing::expect_golden(older(r, 1, 3), "two_phase_older.prf");
  // The background minimum is taken as given, not derived: 89.5 lowers the background column by
  // 22.375 at scale 1.
  testing::expect_golden(current(r, 3, 1, 3, 89.5f), "two_phase_form3.prf");
  testing::expect_golden(current(r, -3, 1, 3, 89.5f), "two_phase_form-3.prf");
  EXPECT_EQ(r.pattern().Prf, -3);  // three reflections beside twelve points
}

TEST(ProfileFile, TitleDropsCommAndNamesCellAndGroup) {
  Output_Run r(1);
  // The prefix and the trailing blanks must both go. The four blanks before CELL in the expected
  // line are two from the join and two that open the cell text.
  r.rc.Model.Title = "COMMAnglesite   ";
  r.rc.Model.phase(1).Symbol = "P n m a";
  r.rc.Model.phase_pattern(1, 1).Phase_Cell = {8.48f, 5.398f, 6.96f, 90.0f, 90.0f, 120.0f};
  EXPECT_EQ(Profile_Title_Line(r.rc),
            "Anglesite    CELL:    8.48000   5.39800   6.96000   90.0000   90.0000  120.0000"
            "   SPGR: P n m a");
}

TEST(ProfileFile, ScaleAndDecimalsFollowTheLargestIntensity) {
  struct Case {
    float ymax;
    double b;
    int current_decimals, older_decimals;
  };
  // The values sit on both sides of the limits. 1.0e7 shows that the bound is strict: one step
  // gives exactly 1.0e6, which is still too large, so b becomes 0.01.
  for (const Case& c : {Case{99.99f, 1.0, 4, 4}, Case{100.0f, 1.0, 3, 3}, Case{9999.0f, 1.0, 2, 2},
                        Case{99999.0f, 1.0, 1, 1}, Case{2.5e5f, 1.0, 0, 0}, Case{2.5e6f, 0.1, 0, 0},
                        Case{2.5e7f, 0.01, 0, 0}, Case{5.0e6f, 0.1, 0, 0}, Case{1.0e7f, 0.01, 0, 0}}) {
    const Profile_Scale s = Current_Layout_Scale(c.ymax);
    EXPECT_DOUBLE_EQ(s.b, c.b) << c.ymax;
    EXPECT_LT(s.A, 1.0e6) << c.ymax;
    EXPECT_EQ(s.decimals, c.current_decimals) << c.ymax;
    EXPECT_EQ(Older_Layout_Decimals(c.ymax), c.older_decimals) << c.ymax;
  }
}

TEST(ProfileFile, MoreThanEightPhasesTakeTwoCountRecords) {
  // Eight phases are the last case with a single count record, nine the first with two.
  for (int nph : {8, 9}) {
    Output_Run r(nph);
    r.points(1, 2, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 9.0f; },
             [](float) { return 1.0f; });
    for (int k = 1; k <= nph; ++k) r.reflection(1, k, k, 1, k, 0, 0, 10.0f, 2.0f);
    const auto old_lines = lines_of(older(r, 0, nph));
    const auto cur_lines = lines_of(current(r, 3, 0, nph, 1.0f));
    if (nph == 8) {
      // Four lines come before the counts in the older layout: title, layout code, range and head
      // reals. The eight reflection counts are followed by the eight vector counts.
      EXPECT_EQ(old_lines[4], "    1    1    1    1    1    1    1    1    0    0    0    0    0    0    0    0");
      EXPECT_EQ(old_lines[5].size(), 8u * 2);  // the observed profile follows
      // The current layout has two lines before its counts, uses six columns in form 3 and ends
      // with the number of excluded regions, here the seventeenth value.
      EXPECT_EQ(cur_lines[2], "     1     1     1     1     1     1     1     1     0     0     0     0     0     0     0     0     0");
    } else {
      EXPECT_EQ(old_lines[4], "    1    1    1    1    1    1    1    1    0    0    0    0    0    0    0    0");
      EXPECT_EQ(old_lines[5], "    1    0");
      EXPECT_EQ(cur_lines[2], "     1     1     1     1     1     1     1     1     0     0     0     0     0     0     0     0");
      // The ninth phase has one reflection and no vectors; the last 0 is again the number of
      // regions.
      EXPECT_EQ(cur_lines[3], "     1     0     0");
    }
  }
}

TEST(ProfileFile, OlderLayoutWithoutReflectionsOrVectors) {
  Output_Run r(1);
  r.points(1, 3, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 9.0f; },
           [](float) { return 1.0f; });
  const auto lines = lines_of(older(r, 0, 0));
  // Five head lines, one row for each profile, two empty rows and the region count make ten. A
  // list with no reflections still takes up a line, which keeps later lines in place.
  ASSERT_EQ(lines.size(), 10u);  // head, two profiles, empty code and position lines, regions
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "       0");
  // One vector with nk = 1 adds two lines at the end, even though there are no reflections to
  // index.
  r.rc.Model.phase(1).Vectors.resize(1);
  const auto with_vector = lines_of(older(r, 1, 0));
  ASSERT_EQ(with_vector.size(), 12u);  // the vector line and an empty index line
  EXPECT_EQ(with_vector[10], "   0.00000   0.00000   0.00000");
  EXPECT_EQ(with_vector[11], "");
}

// Codes of phase 16 are eleven characters wide: the older layout would
// write them as asterisks, so the pattern is written in the current layout.
TEST(ProfileFile, PhaseSixteenGoesIntoTheCurrentLayout) {
  Output_Run r(16);
  r.points(1, 4, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 9.0f; },
           [](float) { return 1.0f; });
  // The phase 9 code fits the older layout; the phase 16 one alone moves both reflections to the
  // current layout.
  r.reflection(1, 1, 9, 1, 1, 2, -3, 10.1f, 2.0f);
  r.reflection(1, 2, 16, 2, -4, 0, 5, 10.2f, 1.9f);
  const std::string text = older(r, 0, 2);
  const auto lines = lines_of(text);
  EXPECT_EQ(text.find('*'), std::string::npos);
  // The second line of an older file starts with the layout code, so its absence shows that the
  // other layout was written.
  EXPECT_NE(lines[1].rfind("3111", 0), 0u);
  ASSERT_GE(lines.size(), 2u);
  // Tick heights of phases 9 and 16 with T = trunc(10 / 16) = 0, decoded indices.
  EXPECT_NE(lines[lines.size() - 2].find("\t(  1  2 -3)\t  0  1"), std::string::npos);
  // The last columns are the vector index 0 and wavelength 2, so the decoding of the wide code is
  // checked along with its negative index.
  EXPECT_NE(lines.back().find("\t( -4  0  5)\t  0  2"), std::string::npos);
  EXPECT_NE(r.console.str().find("current layout"), std::string::npos);
}

TEST(ProfileFile, FormMinusThreeWithMoreReflectionsThanPointsBecomesThree) {
  // Four points make 4 the largest count that form -3 can hold and 5 the first that forces form 3.
  for (int nref : {4, 5}) {
    Output_Run r(1);
    r.points(1, 4, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 9.0f; },
             [](float) { return 1.0f; });
    for (int j = 1; j <= nref; ++j) r.reflection(1, j, 1, 1, j, 0, 0, 10.0f + 0.05f * j, 2.0f);
    const auto lines = lines_of(current(r, -3, 0, nref, 1.0f));
    EXPECT_EQ(r.pattern().Prf, nref == 4 ? -3 : 3);
    // With no vectors and no regions the column header comes straight after title, head and
    // counts.
    const auto& header = lines[3];
    EXPECT_EQ(header.find("Bragg") != std::string::npos, nref == 4);
    // Form -3: four lines carrying points and reflections; form 3: four point
    // lines and five reflection lines.
    EXPECT_EQ(lines.size(), nref == 4 ? 4u + 4u : 4u + 4u + 5u);
  }
}

TEST(ProfileFile, FormMinusThreeLastLinesCarryOnlyPoints) {
  Output_Run r(1);
  r.points(1, 4, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 9.0f; },
           [](float) { return 1.0f; });
  for (int j = 1; j <= 3; ++j) r.reflection(1, j, 1, 1, j, 0, 0, 10.0f + 0.05f * j, 2.0f);
  const auto lines = lines_of(current(r, -3, 0, 3, 1.0f));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::count(lines[6].begin(), lines[6].end(), '\t'), 8);
  EXPECT_EQ(std::count(lines[7].begin(), lines[7].end(), '\t'), 4);
}

// The agreement factors recomputed from the profile file: Yobs, Ycal and the
// background are read back from the point lines and the excluded points
// left out, with weights 1/Yobs as the pattern's variances are its counts.
TEST(ProfileFile, AgreementRecomputedFromTheFileMatchesTheEngine) {
  Output_Run r(1, 1, 700, 60);
  model::Pattern_Record& p = r.pattern();
  // The last point lies near 31.98, so the region cuts off the end of the pattern.
  p.Excluded = {{31.0f, 32.0f}};
  auto peak = [](float x, float c, float h) { return h * std::exp(-2.0f * (x - c) * (x - c)); };
  // Observed values are rounded to whole counts, so the file's two decimals hold them exactly. The
  // calculated profile has the peaks only; the background is added further down.
  r.points(
      1, 600, 20.0f, 0.02f,
      [&](float x) { return std::round(200.0f + peak(x, 25.0f, 900.0f) + peak(x, 29.0f, 400.0f) + 7.0f * std::sin(5.0f * x)); },
      [&](float x) { return peak(x, 25.01f, 880.0f) + peak(x, 29.0f, 410.0f); },
      [](float x) { return 200.0f - 0.3f * (x - 20.0f); });
  r.rc.Model.NPARAM = 7;
  for (int i = 1; i <= p.NPTS; ++i) {
    auto& kr = r.rc.Arrays.KR(static_cast<std::size_t>(i), 1);
    const float x = r.rc.Arrays.TXV(static_cast<std::size_t>(i), 1);
    // Points within 1.5 of a peak are given the reflection range 1 to 2, the others 0 to 0.
    const bool bragg = std::abs(x - 25.0f) < 1.5f || std::abs(x - 29.0f) < 1.5f;
    kr.First = bragg ? 1 : 0;
    kr.Last = bragg ? 2 : 0;
  }
  r.reflection(1, 1, 1, 1, 1, 0, 0, 25.0f, 3.5f);
  r.reflection(1, 2, 1, 1, 1, 1, 0, 29.0f, 3.1f);
  refine::Scor_Correction(r.rc, 1, 0, 0);
  refine::Pattern_Fit_Indicators(r.rc, 1);
  // The engine's result is copied before the loop below adds the background to YC, since the
  // indicators were computed with YC holding the peaks alone.
  const refine::Pattern_Agreement engine = r.rc.State<refine::Agreement_State>().of(1);
  // The final output adds the background into the calculated profile.
  float bkmin = 1e30f;
  for (int i = 1; i <= p.NPTS; ++i) {
    const auto I = static_cast<std::size_t>(i);
    r.rc.Arrays.YC(I, 1) += r.rc.Arrays.BK(I, 1);
    bkmin = std::min(bkmin, r.rc.Arrays.BK(I, 1));
  }
  const std::string text = current(r, 3, 0, 2, bkmin);
  const Profile_Scale sc = Current_Layout_Scale(largest(r));
  // The sums below use the file's numbers as raw counts, and the weights 1/Yobs would be wrong if
  // the intensities had been scaled down.
  ASSERT_DOUBLE_EQ(sc.b, 1.0);
  std::istringstream in(text);
  std::string line;
  // With nk = 0 there is no vector line, so five reads end exactly before the first point.
  for (int i = 0; i < 5; ++i) std::getline(in, line);  // head, counts, region, column header
  double sum_dif = 0, sum_obs = 0, S = 0, sum_wobs2 = 0;
  int n = 0;
  for (int i = 1; i <= p.NPTS; ++i) {
    std::getline(in, line);
    std::istringstream f(line);
    double x, yo, yc, dshift, bshift;
    f >> x >> yo >> yc >> dshift >> bshift;
    // The file gives x to four decimals, so the limits are widened a little to keep points on an
    // edge inside the region.
    if (x >= 31.0 - 1e-4 && x <= 32.0 + 1e-4) continue;
    const double d = yo - yc, w = 1.0 / std::max(yo, 1.0);
    ++n;
    sum_dif += std::abs(d);
    sum_obs += yo;
    S += w * d * d;
    sum_wobs2 += w * yo * yo;
    // The maximum is a whole count here, so A / 4 is a multiple of 0.25 and adds no rounding of
    // its own at two decimals. That lets the tolerance be tighter than the last printed digit.
    EXPECT_NEAR(dshift, d - sc.A / 4.0, 2e-3) << line;
  }
  // The count must agree first: one point more or less would show that file and engine exclude
  // different points, and would also shift chi2.
  EXPECT_EQ(n, engine.all.N);
  const double Rp = 100.0 * sum_dif / sum_obs, Rwp = 100.0 * std::sqrt(S / sum_wobs2);
  // The 7 is the NPARAM set above and has to change with it.
  const double chi2 = S / (n - 7);
  EXPECT_NEAR(Rp, engine.all.Rp, 2e-4 * engine.all.Rp);
  EXPECT_NEAR(Rwp, engine.all.Rwp, 2e-4 * engine.all.Rwp);
  EXPECT_NEAR(chi2, engine.all.Chi2, 2e-4 * engine.all.Chi2);
}

}  // namespace
}  // namespace engine::outputs
