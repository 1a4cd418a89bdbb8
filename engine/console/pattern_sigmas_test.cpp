// The standard deviations of a refinement of several patterns, by the
// console program: the covariance is scaled by the weighted residuals of all
// the observations over N - P, so that the same observations give the same
// standard deviations however they are split in patterns, and twice the
// observations of one model give them divided by sqrt(2).
//
// Fixtures: testdata/pbso4_twice.pcr (the bundled PbSO4 pattern given as two
// patterns of one model, every parameter shared); testdata/sx_runs.* (a
// simulated neutron single crystal measured in three runs,
// tools/gen/sx_runs_fixture.py: the runs in the code column of one file,
// each run in a file of its own for sx_runs3.pcr, and the refinement of
// cctbx's small-molecule least squares of the same data from the same
// start).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/refined_values_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

using testing::Refined;
using testing::Refined_Parameters;
using testing::Replaced_Once;

struct Refinement_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  std::map<std::string, Refined> p;
  // Copies `files` (name in the folder, source) and runs `code`.
  Refinement_Run(const std::vector<std::pair<std::string, fs::path>>& files, const std::string& code) {
    for (const auto& [name, source] : files) dir.write(name, Read_Text(source));
    o = testing::Run_Console(dir.folder(), {code});
    p = Refined_Parameters(dir.read(code + ".out"));
  }
};

fs::path Data(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

// The bundled PbSO4 pattern given twice, as two patterns whose every
// parameter is shared, refines to the values of the pattern given once with
// standard deviations sqrt(2) smaller: twice the observations of one model.
// (Scaled by the sum of the patterns' chi-squares, they stayed those of one
// pattern: sigma(Biso Pb) 0.00999 against 0.01000.)  The second pattern
// given a weight W_PAT of 0 takes no part in the fit: the deviations are
// those of the pattern given once.  (Its points were counted in N - P: the
// deviations sqrt(2) too small.)
TEST(PatternSigmas, OnePatternGivenTwiceHasSqrt2SmallerDeviations) {
  const fs::path pbso4 = testing::Examples_Folder() / "pbso4";
  const Refinement_Run once({{"pbso4.pcr", pbso4 / "pbso4.pcr"}, {"pbso4.dat", pbso4 / "pbso4.dat"}}, "pbso4");
  ASSERT_EQ(once.o.status, 0) << once.o.screen;
  ASSERT_EQ(once.p.size(), 29u);
  struct Case {
    const char* weights;
    double ratio;
  };
  for (const Case& c : {Case{"W_PAT   1.000 1.000", 1.0 / std::sqrt(2.0)}, Case{"W_PAT   1.000 0.000", 1.0}}) {
    SCOPED_TRACE(c.weights);
    Scratch_Folder dir;
    dir.write("pbso4_twice.pcr", Replaced_Once(Read_Text(Data("pbso4_twice.pcr")), "W_PAT   1.000 1.000", c.weights));
    for (const char* name : {"pbso4.dat", "pbso4_again.dat"}) dir.write(name, Read_Text(pbso4 / "pbso4.dat"));
    const testing::Console_Outcome o = testing::Run_Program(dir.folder(), {"pbso4_twice"});
    ASSERT_EQ(o.status, 0) << o.screen;
    const std::map<std::string, Refined> twice = Refined_Parameters(dir.read("pbso4_twice.out"));
    ASSERT_EQ(twice.size(), once.p.size());
    for (const auto& [name, one] : once.p) {
      const auto two = twice.find(name);
      ASSERT_NE(two, twice.end()) << name;
      EXPECT_NEAR(two->second.value, one.value, 0.02 * one.sigma) << name;
      ASSERT_GT(one.sigma, 0.0) << name;
      EXPECT_NEAR(two->second.sigma / one.sigma, c.ratio, 0.005) << name;
    }
  }
}

// cctbx's refinement of the simulated single crystal (values, and standard
// deviations normalised by its goodness of fit), per atom: x, y, z, Biso.
std::map<std::string, std::vector<Refined>> Cctbx_Refinement() {
  std::map<std::string, std::vector<Refined>> r;
  std::istringstream in(Read_Text(Data("sx_runs_cctbx.txt")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string label;
    std::vector<Refined> v(4);
    if (line.empty() || line[0] == '#' || !(s >> label)) continue;
    bool read = true;
    for (Refined& x : v) read = read && static_cast<bool>(s >> x.value >> x.sigma);
    if (read) r[label] = v;
  }
  return r;
}

// The three runs of one crystal as three patterns sharing one scale refine
// to the values and standard deviations of the crystal's one file with its
// runs in the code column, and these are cctbx's (1 % of each deviation).
// (Scaled by the sum of the three patterns' chi-squares, every deviation of
// the three patterns was sqrt(3) times the one file's.)
TEST(PatternSigmas, ACrystalSplitInPatternsKeepsTheDeviationsOfCctbx) {
  const Refinement_Run one({{"sx_runs.pcr", Data("sx_runs.pcr")}, {"sx_runs.int", Data("sx_runs.int")}}, "sx_runs");
  const Refinement_Run three({{"sx_runs3.pcr", Data("sx_runs3.pcr")},
                   {"sx_run1.int", Data("sx_run1.int")},
                   {"sx_run2.int", Data("sx_run2.int")},
                   {"sx_run3.int", Data("sx_run3.int")}},
                  "sx_runs3");
  ASSERT_EQ(one.o.status, 0) << one.o.screen;
  ASSERT_EQ(three.o.status, 0) << three.o.screen;
  ASSERT_EQ(one.p.size(), 13u);
  ASSERT_EQ(three.p.size(), 13u);
  for (const auto& [name, x] : one.p) {
    const auto y = three.p.find(name);
    ASSERT_NE(y, three.p.end()) << name;
    EXPECT_NEAR(y->second.value, x.value, 1e-3 * x.sigma) << name;
    EXPECT_NEAR(y->second.sigma, x.sigma, 1e-4 * x.sigma) << name;
  }
  const auto cctbx = Cctbx_Refinement();
  ASSERT_EQ(cctbx.size(), 3u);
  for (const auto& [label, v] : cctbx) {
    const char* names[] = {"X_", "Y_", "Z_", "Biso_"};
    for (std::size_t k = 0; k < 4; ++k) {
      const std::string name = names[k] + label + "_ph1";
      const auto e = three.p.find(name);
      ASSERT_NE(e, three.p.end()) << name;
      EXPECT_NEAR(e->second.value, v[k].value, 0.05 * v[k].sigma) << name;
      EXPECT_NEAR(e->second.sigma, v[k].sigma, 0.01 * v[k].sigma) << name;
    }
  }
}

// With Iwg 2 the fit's weights are not those of the figures and of the
// scale of the standard deviations: the screen and the listing say which
// are which, for a powder pattern (the figures of unit weights) and for
// single-crystal intensities (the figures with 0.04 P^2 where the fit has
// 0.01 P^2); other weightings say nothing of it.
TEST(PatternSigmas, Iwg2SaysWhichWeightsTheFiguresAndDeviationsTake) {
  const fs::path pbso4 = testing::Examples_Folder() / "pbso4";
  const std::string powder_line = " => Iwg 2 for pattern 1: the fit weighs each point by w = 1/(1 + (0.2*(2*ycal+yobs)/3)^2); "
                                  "Rwp, Rexp, Chi2 and the standard deviations take unit weights (w = 1)";
  const std::string crystal_line =
      " => Iwg 2 for pattern 1: the fit weighs each reflection by w = 1/(Variance(Fo^2) + 0.01*P^2), "
      "P = (Fo^2+2*Fc^2)/3; RF2w, Chi2(Intens) and the standard deviations take w = 1/(Variance(Fo^2) + 0.04*P^2)";
  struct Case {
    const char* what;
    std::string pcr, data, data_source, line;
    int iwg;
  };
  const std::string powder_job = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string crystal_job = "   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1\n";
  for (const int iwg : {2, 0}) {
    const std::string iwg_text = std::to_string(iwg);
    const Case cases[] = {
        {"powder", Replaced_Once(Read_Text(pbso4 / "pbso4.pcr"), powder_job, "   0   7   0   0   0   0   " + iwg_text + "   0   0   0   0   0   0   0\n"),
         "pbso4.dat", (pbso4 / "pbso4.dat").string(), powder_line, iwg},
        {"single crystal",
         Replaced_Once(Read_Text(Data("sx_runs.pcr")), crystal_job,
                  "   1   0   0   0   0   0   " + iwg_text + "   0   0   0   0   0   0   1  !-> Patt#: 1\n"),
         "sx_runs.int", Data("sx_runs.int").string(), crystal_line, iwg},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", Iwg " + iwg_text);
      Scratch_Folder dir;
      const std::string code = c.data == "pbso4.dat" ? "pbso4" : "sx_runs";
      dir.write(code + ".pcr", c.pcr);
      dir.write(c.data, Read_Text(c.data_source));
      const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
      ASSERT_EQ(o.status, 0) << o.screen;
      const bool said = c.iwg == 2;
      EXPECT_EQ(o.screen.find(c.line + "\n") != std::string::npos, said) << o.screen;
      EXPECT_EQ(dir.read(code + ".out").find(c.line + "\n") != std::string::npos, said);
    }
  }
}

}  // namespace
}  // namespace engine::console
