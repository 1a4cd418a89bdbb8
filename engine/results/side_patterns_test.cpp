// The side patterns of the end of run: the .bac file by Ppl, its name, and
// the counting noise of a simulated pattern against the Poisson law.
#include "engine/results/side_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/results/end_of_run_fixture_test.h"
#include "engine/run/messages.h"

namespace engine::results {
namespace {

using testing::lines_of;
using testing::Run_Fixture;

// A pattern of n points from 10 degrees in steps of 0.25 with a flat
// background of 0.25 (normalised data), observed 2 + 0.01 j, calculated
// 1.5 (without the background yet).
void pattern(Run_Fixture& f, int n, int ppl) {
  // Thmin and Const_Step keep the fixture's values. The zero of 0.5 makes the first written
  // abscissa 10 - 0.5 = 9.5, and the profiles differ enough (0.25, about 2, 1.5) that a wrong term
  // shows in the results.
  model::Pattern_Record& p = f.m.pattern(1);
  p.NPTS = n;
  p.Step = 0.25f;
  p.Thmax = p.Thmin + 0.25f * static_cast<float>(n - 1);
  p.Ppl = ppl;
  p.Nba = 0;
  p.Bkpos = 40.0f;
  p.Tsamp = 295.0f;
  p.background(1).value = 0.25f;
  p.slot(model::Pattern_Slot::Zero).value = 0.5f;
  f.rc.Data_File[0] = "../elsewhere/sample";
  for (int j = 1; j <= n; ++j) {
    const auto J = static_cast<std::size_t>(j);
    f.rc.Arrays.TXV(J, 1) = p.Thmin + 0.25f * static_cast<float>(j - 1);
    f.rc.Arrays.BK(J, 1) = 0.25f;
    f.rc.Arrays.Y(J, 1) = 2.0f + 0.01f * static_cast<float>(j);
    f.rc.Arrays.YC(J, 1) = 1.5f;
    f.rc.Arrays.VAR(J, 1) = 4.0f;
  }
}

TEST(Side_Patterns, BackgroundDifferenceAndXydataFiles) {
  {
    SCOPED_TRACE("constant-step background of 25 points: reals ten to a line");
    Run_Fixture f;
    pattern(f, 25, 2);
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    const auto lines = lines_of(f.dir.read("job.bac"));
    ASSERT_EQ(lines.size(), 4u);
    // Thmax is 10 + 24 * 0.25 = 16, and less the zero of 0.5 it gives 15.5.
    EXPECT_EQ(lines[0].substr(0, 68),
              "        9.500000        0.250000       15.500000  Background of: job");
    // Three reals of width 16, the label of 17 characters and the padded code.
    EXPECT_EQ(lines[0].size(), 48u + 17u + 512u);
    // G14.6 prints 0.25 with four trailing blanks where an exponent would stand, so each value
    // fills 14 characters.
    EXPECT_EQ(lines[1], std::string(10 * 14, ' ').replace(0, 140, [] {
                std::string s;
                for (int i = 0; i < 10; ++i) s += "  0.250000    ";
                return s;
              }()));
    EXPECT_EQ(lines[3].size(), 5u * 14u);
  }
  {
    SCOPED_TRACE("difference of a pattern of variable step: x corrected by the zero");
    Run_Fixture f;
    pattern(f, 3, 3);
    f.m.pattern(1).Const_Step = 0;
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    const auto lines = lines_of(f.dir.read("job.bac"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 32), "!  Difference pattern for : job ");
    // 2.01 - 0.25 - 1.5
    EXPECT_EQ(lines[1], "        9.5000        0.2600");
    // Third point: 10.5 - 0.5 and 2.03 - 0.25 - 1.5.
    EXPECT_EQ(lines[3], "       10.0000        0.2800");
  }
  {
    SCOPED_TRACE("XYDATA: difference plus background with sigma");
    Run_Fixture f;
    pattern(f, 2, 4);
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    const auto lines = lines_of(f.dir.read("job.bac"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "XYDATA");
    EXPECT_EQ(lines[1].substr(0, 54), "Zero-corrected difference pattern + background of:job ");
    EXPECT_EQ(lines[2], "INTER   1.0  1.0  0      0.250000");
    EXPECT_EQ(lines[3], "TEMP      295.0000");
    EXPECT_EQ(lines[4], "2Theta/TOF/E(KeV)     Intensity         Sigma");
    EXPECT_EQ(lines[5], std::string(45, '-'));
    // 2.01 - 1.5 keeps the background in; sigma is the root of the variance 4.
    EXPECT_EQ(lines[6], "           9.5000          0.51          2.00");
  }
  {
    SCOPED_TRACE("any other Ppl writes nothing");
    Run_Fixture f;
    pattern(f, 2, 1);
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    EXPECT_FALSE(f.dir.exists("job.bac"));
  }
  {
    SCOPED_TRACE("when the code's name cannot be written: the data file's base name, here");
    Run_Fixture f;
    pattern(f, 2, 2);
    // The folder does not exist, so the open under this name fails and the base name of
    // Data_File[0] is used in the run's folder.
    f.rc.Code = "missing-folder/job";
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    EXPECT_TRUE(f.dir.exists("sample.bac"));
  }
  {
    SCOPED_TRACE("a longer file of an earlier run leaves no tail");
    Run_Fixture f;
    // Far longer than the new file, whose own text has no x, so any leftover would be found.
    f.dir.write("job.bac", std::string(5000, 'x') + "\n");
    pattern(f, 2, 2);
    ASSERT_TRUE(Write_Background_File(f.rc, 1));
    EXPECT_EQ(f.dir.read("job.bac").find('x'), std::string::npos);
  }
}

// The noise drawn at a mean: counts binned over mean +- 3 sigma (the tails
// pooled) and the chi-square against the Poisson probabilities, below the
// 0.999 quantile of its degrees of freedom.
TEST(Side_Patterns, CountingNoiseFollowsThePoissonLaw) {
  for (const float mean : {5.0f, 50.0f, 1000.0f}) {
    SCOPED_TRACE(mean);
    const int n = 20000;
    refine::testing::Test_Context f(1, 1, 40, n, 10);
    f.rc.Model.pattern(1).NPTS = n;
    for (int j = 1; j <= n; ++j) f.rc.Arrays.Y(static_cast<std::size_t>(j), 1) = mean;
    // A fixed seed repeats the same draws, so the statistical bound cannot fail by chance from one
    // run to the next.
    const int seed[2] = {12345, 678};
    run::Init_Random_Seed(f.rc, seed);
    Add_Counting_Noise(f.rc, 1);
    // Bins of width w from mean - 3 sd to mean + 3 sd, plus the two tails.
    const double sd = std::sqrt(mean);
    // Counts cannot be negative: at mean 5 the floor of 5 - 6.7 is -2, and lo becomes 0.
    const int lo = std::max(0, static_cast<int>(std::floor(mean - 3 * sd)));
    const int hi = static_cast<int>(std::ceil(mean + 3 * sd));
    const int w = std::max(1, (hi - lo) / 15);
    // Two tails and one more inner bin for the remainder of the division. At mean 1000, lo is 905,
    // hi 1095 and w 12, so there are 15 + 3 = 18 bins.
    const int nb = (hi - lo) / w + 3;
    std::vector<double> seen(static_cast<std::size_t>(nb), 0.0), want(static_cast<std::size_t>(nb), 0.0);
    auto bin = [&](int k) {
      if (k < lo) return 0;
      if (k >= lo + w * (nb - 2)) return nb - 1;
      return 1 + (k - lo) / w;
    };
    for (int j = 1; j <= n; ++j) {
      const float y = f.rc.Arrays.Y(static_cast<std::size_t>(j), 1);
      ASSERT_EQ(y, std::floor(y));
      seen[static_cast<std::size_t>(bin(static_cast<int>(y)))] += 1.0;
    }
    // The sum stops where the remaining probability is negligible against n, so the upper tail bin
    // is in effect complete.
    const double upper = mean + 12 * sd + 20;
    for (int k = 0; k <= upper; ++k) {
      // Logarithms keep mean^k and k! from overflowing at large k; lgamma(k + 1) is log k!.
      const double logp = k * std::log(static_cast<double>(mean)) - mean - std::lgamma(k + 1.0);
      want[static_cast<std::size_t>(bin(k))] += n * std::exp(logp);
    }
    double chi2 = 0.0;
    // Starts at -1 because the total of n draws is fixed: 13 bins used leave 12 degrees of
    // freedom.
    int dof = -1;
    for (int b = 0; b < nb; ++b) {
      // Chi-square is a poor approximation for bins with few expected counts, so these add neither
      // to the sum nor to dof.
      if (want[static_cast<std::size_t>(b)] < 5.0) continue;
      const double d = seen[static_cast<std::size_t>(b)] - want[static_cast<std::size_t>(b)];
      chi2 += d * d / want[static_cast<std::size_t>(b)];
      ++dof;
    }
    // The 0.999 quantile of chi-square: dof + 3.1 sqrt(2 dof) + 7 bounds it
    // for 5 to 25 degrees of freedom.
    EXPECT_LT(chi2, dof + 3.1 * std::sqrt(2.0 * dof) + 7.0) << "dof " << dof;
  }
}

TEST(Side_Patterns, SimulatedFileHeaderAndCounts) {
  Run_Fixture f;
  pattern(f, 9, 0);
  f.m.Title = "COMMSimulated test   ";
  for (int j = 1; j <= 9; ++j) f.rc.Arrays.Y(static_cast<std::size_t>(j), 1) = 10.5f * static_cast<float>(j);
  ASSERT_TRUE(Write_Simulated_Pattern(f.rc, 1));
  const auto lines = lines_of(f.dir.read("job.sim"));
  ASSERT_EQ(lines.size(), 3u);
  // The limits stand uncorrected, 10 and 10 + 8 * 0.25 = 12, although the zero is 0.5.
  EXPECT_EQ(lines[0], "       10.000000        0.250000       12.000000  Simulated test");
  // 31.5 becomes 32, and the ninth count, 94.5, opens a new line as 95.
  EXPECT_EQ(lines[1], "        11        21        32        42        53        63        74        84");
  EXPECT_EQ(lines[2], "        95");
}

}  // namespace
}  // namespace engine::results
