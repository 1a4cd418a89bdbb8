// The axial-divergence ratios S_L and D_L refined together, on the corundum
// pattern simulated with S_L 0.045 and D_L 0.015 (testdata/axial.*,
// tools/gen/axial_divergence_pattern.py), read by the control-file reader:
// the derivative columns of the two ratios against central differences of
// the calculated pattern, and their equality where S_L = D_L, where the
// profile is symmetric in the two ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/read_pattern_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// The control file of the pattern with only S_L and D_L refined (parameters
// 1 and 2), at the given values, the other parameters at those the
// pattern was made with.
std::string ratios_only(const std::string& sl, const std::string& dl, int cycles = 1,
                        const std::string& codes = "    11.00    21.00") {
  return "Al2O3 (corundum), simulated neutron pattern with axial divergence\n"
         "NPATT      1       1 <- Flags\nW_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\naxial.dat\n"
         "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0  10   0   0   0\n"
         "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
         " 1.594000 1.594000  0.00000   80.000 10.0000  0.0000  0.0000   90.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" + std::string(cycles < 10 ? "   " : "  ") + std::to_string(cycles) +
         "  0.10  1.00  1.00  1.00  1.00\n"
         "    18.0000   0.020000    62.0000   0.000   0.000\n!\n"
         "       " + std::string(codes == "    11.00    11.00" ? "1" : "2") + "    !Number of refined parameters\n!\n"
         "  0.03000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "     400.000     -30.000      20.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "Al2O3\n!\n   2   0   0   0   0   0   0           0.0000   0   0\n 1\n"
         "   0   7    1      0      0\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
         "R -3 c                   <--Space group symbol\n"
         "Al     Al     0.00000  0.00000  0.35216  0.31000   0.33333   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00      0.00\n"
         "O      O      0.30624  0.00000  0.25000  0.33000   0.50000   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00      0.00\n"
         "   1.073000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "       0.00      0.000     0.000     0.000     0.000     0.000\n"
         "   0.020000  -0.020000   0.010000   0.000000   0.020000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   4.758900   4.758900  12.991000  90.000000  90.000000 120.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  " + sl + "  " + dl + "\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00" + codes + "\n";
}

// The pattern read and set up from the control file, in a folder of its own.
struct Axial_Run : testing::Read_Pattern {
  explicit Axial_Run(const std::string& pcr)
      : Read_Pattern("axial", pcr, {{"axial.dat", Read_Text(fs::path(QUORVANE_TESTDATA) / "axial.dat")}}) {}
  model::Param_Slot& ratio(int k) {
    return rc.Model.phase_pattern(1, 1).slot(k == 0 ? model::Phase_Slot::S_L : model::Phase_Slot::D_L);
  }
};

// Away from S_L = D_L the two columns follow central differences of the
// calculated pattern (within 1e-3 of the largest derivative, steps that
// keep every reflection's quadrature rule), as the unit tests of the
// profile sums check on a model made by hand; at S_L = D_L they are equal.
TEST(AxialDivergence, RatioDerivativesThroughTheReader) {
  struct Case {
    const char *sl, *dl;
  };
  for (const Case& k : {Case{"0.04500", "0.01500"}, Case{"0.05000", "0.02000"}, Case{"0.03500", "0.01200"}, Case{"0.01500", "0.04500"},
                        Case{"0.03000", "0.03000"}}) {
    SCOPED_TRACE(std::string(k.sl) + " " + k.dl);
    Axial_Run a(ratios_only(k.sl, k.dl));
    ASSERT_EQ(a.rc.Model.NPARAM, 2);
    std::vector<std::vector<double>> d;
    const std::vector<double> y0 = a.pattern(&d);
    if (std::string(k.sl) == k.dl) {
      double largest = 0, worst = 0;
      for (const auto& row : d) {
        largest = std::max(largest, std::fabs(row[0]));
        worst = std::max(worst, std::fabs(row[0] - row[1]));
      }
      EXPECT_GT(largest, 0.0);
      EXPECT_LE(worst, 1e-4 * largest);
      continue;
    }
    for (int p = 0; p < 2; ++p) {
      model::Param_Slot& s = a.ratio(p);
      const float v0 = s.value, h = 5e-5f;
      s.value = v0 + h;
      const std::vector<double> up = a.pattern(nullptr);
      s.value = v0 - h;
      const std::vector<double> down = a.pattern(nullptr);
      s.value = v0;
      double largest = 0, worst = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < y0.size(); ++i) {
        largest = std::max(largest, std::fabs(d[i][static_cast<std::size_t>(p)]));
        const double diff = std::fabs((up[i] - down[i]) / (2.0 * h) - d[i][static_cast<std::size_t>(p)]);
        if (diff > worst) {
          worst = diff;
          at = i;
        }
      }
      EXPECT_GT(largest, 0.0) << p;
      EXPECT_LE(worst, 1e-3 * largest) << (p == 0 ? "S_L" : "D_L") << " at point " << at + 1 << ": "
                                       << d[at][static_cast<std::size_t>(p)] << " against "
                                       << (up[at] - down[at]) / (2.0 * h) << ", largest " << largest;
    }
  }
}

// The console program on the control file in a folder of its own.
struct Console_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  explicit Console_Run(const std::string& pcr) {
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial.dat", dir.path / "axial.dat");
    dir.write("axial.pcr", pcr);
    o = testing::Run_Console(dir.folder(), {"axial"});
  }
};

// Refined as two parameters from equal values the two ratios make the
// matrix singular by the model's symmetry, and the run says so; refined as
// one (one codeword) they move together and the run ends normally.
TEST(AxialDivergence, EqualRatiosRefinedApartAreSaidToBeSingular) {
  const std::string said =
      " => S_L and D_L of phase 1 in pattern 1 are refined as two parameters at equal values (0.03): the profile is"
      " symmetric in them, so their derivatives are equal there and the normal matrix is singular";
  {
    Console_Run r(ratios_only("0.03000", "0.03000", 5));
    EXPECT_NE(r.o.status, 0);
    EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
    EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
    // The stop names the parameter that depends on the others.
    EXPECT_NE(r.o.screen.find(" ==> Singular matrix!!, problem with DL_asym_ph1_pat1 no.:"), std::string::npos)
        << r.o.screen;
    EXPECT_NE(r.dir.read("axial.out").find(" ==> Singular matrix!!, problem with parameter no.:    2 ->DL_asym_ph1_pat1"),
              std::string::npos);
  }
  Console_Run one(ratios_only("0.03000", "0.03000", 5, "    11.00    11.00"));
  EXPECT_EQ(one.o.status, 0) << one.o.screen;
  EXPECT_EQ(one.o.screen.find(" => S_L and D_L of phase"), std::string::npos);
}

// D_L freed from 0: below 1e-6 the profile takes the half difference and the
// half sum of the two ratios, which are equal there, so D_L cannot change
// the pattern; the run says so before the singular stop.
TEST(AxialDivergence, DLFreedFromZeroIsSaidToBeSingular) {
  const std::string said =
      " => D_L of phase 1 in pattern 1 is refined from 0: below 1e-06 the profile takes half the difference and"
      " half the sum of S_L and D_L, which are equal there, so D_L does not change the pattern and the normal"
      " matrix is singular; start D_L above 0";
  Console_Run r(ratios_only("0.04500", "0.00000", 5));
  EXPECT_NE(r.o.status, 0) << r.o.screen;
  EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
  EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
  Console_Run apart(ratios_only("0.04500", "0.01500", 2));
  EXPECT_EQ(apart.o.screen.find(" => D_L of phase"), std::string::npos) << apart.o.screen;
}

// With AsyLim 0 no peak is made asymmetric: the ratios cannot change the
// pattern, and the singular matrix they make names that setting and its line.
TEST(AxialDivergence, RatiosWithoutAsymmetricPeaksNameAsyLim) {
  std::string pcr = ratios_only("0.04500", "0.01500", 3);
  const std::string limit = "   90.00    0.0000";
  ASSERT_NE(pcr.find(limit), std::string::npos);
  pcr.replace(pcr.find(limit), limit.size(), "    0.00    0.0000");
  Console_Run r(pcr);
  EXPECT_NE(r.o.status, 0);
  const std::string said =
      " => SL_asym_ph1_pat1 cannot change the calculated pattern: no reflection of pattern 1 is below AsyLim"
      " (0 degrees, line 15 of axial.pcr), so no peak is made asymmetric";
  EXPECT_NE(r.o.screen.find(" ==> Singular matrix!!, problem with SL_asym_ph1_pat1 no.:"), std::string::npos)
      << r.o.screen;
  EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
  EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
}

// A pattern made by the console program's calculation mode with S_L = D_L
// (0.031; the corundum model of the control file, background 400), with the
// counts' deviations, read back as data: the ratios refined as two
// parameters from 0.035 and 0.027 go towards each other, and their split is
// held at 2 % of their sum, said once, with the cause and the remedy: the
// run converges to the pattern.  Started within that share (0.0311 and
// 0.0309) the matrix is singular at the first cycle, and the cause and the
// remedy are said before the stop.  (The split halved on towards 0, and
// within about 1 % of the sum the run stopped singular on D_L, the cycles
// before it lost, with no word of why.)
TEST(AxialDivergence, RatiosTheDataWantEqualAreHeldApart) {
  std::string made;
  {
    std::string calc = ratios_only("0.03100", "0.03100", 1, "    11.00    11.00");
    auto edit = [&](std::string& t, const std::string& from, const std::string& to) {
      const std::size_t at = t.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      t.replace(at, from.size(), to);
    };
    edit(calc, "     400.000     -30.000      20.000", "     400.000       0.000       0.000");
    edit(calc, "\n   1   7   0   0", "\n   3   7   0   0");
    edit(calc, "   0   0   1   0   0   0   0  10", "   0   0   1   0   0   0   1  10");
    Console_Run c(calc);
    ASSERT_EQ(c.o.status, 0) << c.o.screen;
    // The calculated counts, eight to a line after five heading lines.
    std::istringstream prf(c.dir.read("axial.prf"));
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(prf, line);
    made = "made with S_L = D_L = 0.031\n!\n!\n!\n!\n!\n";
    double y = 0;
    char row[64];
    for (int i = 0; i < 2201 && prf >> y; ++i) {
      std::snprintf(row, sizeof row, "%9.3f%12.2f%10.3f\n", 18.0 + 0.02 * i, y, std::sqrt(std::max(y, 1.0)));
      made += row;
    }
  }
  auto refined = [&](const char* sl, const char* dl, Scratch_Folder& dir) {
    std::string pcr = ratios_only(sl, dl, 20);
    pcr.replace(pcr.find("     400.000     -30.000      20.000"), 36, "     400.000       0.000       0.000");
    dir.write("axial.dat", made);
    dir.write("axial.pcr", pcr);
    return testing::Run_Console(dir.folder(), {"axial"});
  };
  {
    Scratch_Folder dir;
    const testing::Console_Outcome o = refined("0.03500", "0.02700", dir);
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
    const std::string held = " => S_L and D_L of phase 1 in pattern 1 are held apart at S_L - D_L = 0.00124 (2 % of"
                             " their sum): the data ask for S_L = D_L, where their derivatives, refined as two"
                             " parameters, are equal and the normal matrix is singular; give both one codeword to"
                             " refine them as one\n";
    const std::size_t at = o.screen.find(held);
    EXPECT_NE(at, std::string::npos) << o.screen;
    EXPECT_EQ(o.screen.find(held, at + 1), std::string::npos);
    EXPECT_NE(dir.read("axial.out").find(held), std::string::npos);
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    EXPECT_LT(std::stod(o.screen.substr(o.screen.rfind(key) + key.size())), 0.01);
  }
  Scratch_Folder dir;
  const testing::Console_Outcome o = refined("0.03110", "0.03090", dir);
  EXPECT_NE(o.status, 0);
  const std::string said = " => S_L and D_L of phase 1 in pattern 1 are refined as two parameters from nearly equal"
                           " values (0.0311 and 0.0309): their derivatives are nearly equal there and the normal"
                           " matrix may be singular; give both one codeword to refine them as one, or start them"
                           " apart";
  const std::size_t at = o.screen.find(said);
  EXPECT_NE(at, std::string::npos) << o.screen;
  EXPECT_LT(at, o.screen.find("Singular matrix!!"));
}

// Two patterns (testdata/axial_two.pcr: the simulated pattern twice, the
// ratios of the first held at the values it was made with, those of the
// second refined from 0.02, 0.01): the first cycle's solution would take the
// second's S_L below 0.  The steps of the pair are bounded (their sum and
// split by half the sum), a ratio still shifted below 0 goes half-way there,
// and the multipliers are kept, so that the pair goes on to the minimum (the
// simulated pair or its exchange: the profile is symmetric in the two) and
// the run converges, with no negative ratio in any cycle.  (Held at its value
// with its multiplier halved, S_L stayed there while D_L ran away, and the
// matrix became singular.)
TEST(AxialDivergence, ANegativeRatioIsDampedTowardsZero) {
  Scratch_Folder dir;
  for (const char* name : {"axial.dat", "axial2.dat"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial.dat", dir.path / name);
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial_two.pcr", dir.path / "axial_two.pcr");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"axial_two"});
  const std::string listing = dir.read("axial_two.out");
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  // Every cycle's values of the ratios (the listing's shape-parameter rows,
  // pattern 1 then pattern 2).
  double sl = 0, dl = 0;
  int rows = 0;
  for (std::size_t at = listing.find(" => Further shape parameters (S_L and D_L): \n"); at != std::string::npos;
       at = listing.find(" => Further shape parameters (S_L and D_L): \n", at + 1)) {
    std::istringstream v(listing.substr(listing.find('\n', at) + 1));
    double sl_shift = 0, sl_sigma = 0;
    ASSERT_TRUE(v >> sl >> sl_shift >> sl_sigma >> dl) << listing.substr(at, 200);
    EXPECT_GE(sl, 0.0);
    EXPECT_GE(dl, 0.0);
    ++rows;
  }
  EXPECT_GE(rows, 6);
  EXPECT_NEAR(std::min(sl, dl), 0.015, 0.003);
  EXPECT_NEAR(std::max(sl, dl), 0.045, 0.003);
}

// The measured PbSO4 neutron pattern (1.909 A; shared reference files,
// skipped without them), refined by the console program from two control
// files that refine the zero, U V W and Y, the cell, the atoms' positions
// and Biso and the scale with S_L alone, D_L 0: testdata/pbso4_neutron.pcr
// with three polynomial terms of background (chi-square 3.9, most of the
// misfit the background's) and testdata/pbso4_neutron_chebyshev.pcr with a
// 24-term Chebyshev background (2.87).  S_L and D_L freed together from
// starts on either side of S_L = D_L converge, with positive ratios, a
// chi-square within 1 % of S_L's alone, the sum of the two at S_L's alone
// and one split |S_L - D_L| (about 0.024; the profile is symmetric in the
// two, so a start may end at either (S_L, D_L) or its exchange).  The split
// is the part of the pair the data fix least: with a bound on the ratios'
// steps alone, from the first two starts of the first file the split went
// back and forth around the optimum to the last cycle, and from
// (0.105, 0.01) it crossed S_L = D_L twice and diverged.  From the far start
// (0.01, 0.15), with each ratio's step bounded by the sum of the two, the
// pair tripled at each cycle and U followed it (both files stopped singular,
// U at -44); the step of a ratio is now bounded by half its value, and the
// other shifts are re-solved for the ratios' step taken.
TEST(AxialDivergence, RatiosRefineTogetherOnTheMeasuredNeutronPattern) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.CWN");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.CWN is not there";
  struct Case {
    const char* file;
    double alone_below;  // the chi-square of S_L alone
    std::vector<std::pair<const char*, const char*>> starts;
  };
  const std::vector<Case> cases{
      {"pbso4_neutron.pcr", 4.0,
       {{"0.09000", "0.05000"}, {"0.12000", "0.03000"}, {"0.10500", "0.01000"}, {"0.01000", "0.15000"}}},
      {"pbso4_neutron_chebyshev.pcr", 3.0,
       {{"0.06000", "0.02000"}, {"0.10500", "0.01000"}, {"0.01000", "0.15000"}, {"0.09660", "0.10500"}}}};
  const std::string ratios = "  0.13870  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string start = Read_Text(fs::path(QUORVANE_TESTDATA) / c.file);
    ASSERT_NE(start.find(ratios), std::string::npos);
    auto run = [&](const std::string& sl, const std::string& dl, const std::string& codes) {
      Scratch_Folder dir;
      fs::copy_file(data, dir.path / "PBSO4.CWN");
      std::string pcr = start;
      pcr.replace(pcr.find(ratios), ratios.size(),
                  "  " + sl + "  " + dl + "\n     0.00     0.00     0.00     0.00     0.00     0.00" + codes);
      dir.write("n.pcr", pcr);
      const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"n"});
      EXPECT_EQ(o.status, 0) << o.screen;
      EXPECT_EQ(o.screen.find("Singular"), std::string::npos) << o.screen;
      const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
      const std::size_t at = o.screen.rfind(key);
      EXPECT_NE(at, std::string::npos);
      const std::string written = dir.read("n.pcr");
      const std::size_t line = written.rfind('\n', written.rfind("S_L      D_L\n")) + 1;
      std::istringstream v(written.substr(written.find('\n', line) + 1));
      std::vector<double> values(8);
      for (double& x : values) v >> x;
      const bool converged = o.screen.find("Convergence reached") != std::string::npos;
      return std::tuple<double, double, double, bool>{
          at == std::string::npos ? 1e9 : std::stod(o.screen.substr(at + key.size())), values[6], values[7],
          converged};
    };
    const double alone = std::get<0>(run("0.13870", "0.00000", "     1.00     0.00"));
    EXPECT_LT(alone, c.alone_below);
    std::vector<double> splits;
    for (const auto& [sl, dl] : c.starts) {
      SCOPED_TRACE(std::string(sl) + " " + dl);
      const auto [chi2, s, d, converged] = run(sl, dl, "     1.00     1.00");
      EXPECT_TRUE(converged);
      EXPECT_LT(chi2, 1.01 * alone);
      EXPECT_GT(s, 0.0);
      EXPECT_GT(d, 0.0);
      EXPECT_NEAR(s + d, 0.139, 0.01);
      splits.push_back(std::fabs(s - d));
    }
    EXPECT_LT(*std::max_element(splits.begin(), splits.end()) - *std::min_element(splits.begin(), splits.end()),
              0.004);
  }
}

}  // namespace
}  // namespace engine::console

