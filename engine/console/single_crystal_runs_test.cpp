// What a run of single-crystal intensities says of the reflections it does
// not fit as the file gives them, by the console program on the simulated
// crystal measured in three runs (testdata/sx_runs.*,
// tools/gen/sx_runs_fixture.py: the run of each reflection in the code
// column; sx_runs.pcr gives the three runs one scale, Sc1 to Sc3 with one
// codeword, and keeps the negative observations with Rmub -99).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path Data(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The crystal's run with the control file through `edit`: the screen, the
// listing and the refined values by parameter name (the last cycle's).
struct Crystal_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  std::string out;
  std::map<std::string, double> values;
  explicit Crystal_Run(const std::string& pcr) {
    dir.write("sx_runs.pcr", pcr);
    dir.write("sx_runs.int", Read_Text(Data("sx_runs.int")));
    o = testing::Run_Console(dir.folder(), {"sx_runs"});
    out = dir.read("sx_runs.out");
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const std::size_t colon = line.find(" : "), pm = line.find("( +/-");
      if (line.find("->  Parameter number") == std::string::npos || colon == std::string::npos || pm == std::string::npos)
        continue;
      std::istringstream f(line.substr(colon + 3, pm - colon - 3));
      std::string name;
      double v = 0.0;
      if (f >> name >> v) values[name] = v;
    }
  }
};

const std::string Scales = "    3.000       3.000       3.000       0.000       0.000       0.000\n"
                           "    11.00       11.00       11.00        0.00        0.00        0.00\n";

// The code column holds a reflection's scale group (a run or a batch, 1 to
// 24: Sc1 to Sc24).  Codes whose scale the control file leaves at 0 and
// does not refine share Sc1, value and codeword, and are said: the fit is
// that of the scales tied by hand.  A code with its own scale keeps it.
// (Their reflections were calculated 0 without a word.)
TEST(SingleCrystalRuns, CodesWithoutAScaleOfTheirOwnShareSc1AndAreSaid) {
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const Crystal_Run tied(pcr);
  ASSERT_EQ(tied.o.status, 0) << tied.o.screen;
  ASSERT_EQ(tied.values.size(), 13u);
  struct Case {
    const char* what;
    std::string scales, line;
  };
  const Case cases[] = {
      {"Sc2 and Sc3 left at 0",
       "    3.000       0.000       0.000       0.000       0.000       0.000\n"
       "    11.00        0.00        0.00        0.00        0.00        0.00\n",
       " => Warning: 288 reflections of pattern 1, phase 1 carry the codes 2, 3, whose scales Sc2, Sc3 the "
       "control file leaves at 0: they take Sc1, its value and codeword; give a code its own scale and codeword "
       "to refine a scale per code\n"},
      {"Sc2 tied by hand, Sc3 left at 0",
       "    3.000       3.000       0.000       0.000       0.000       0.000\n"
       "    11.00       11.00        0.00        0.00        0.00        0.00\n",
       " => Warning: 144 reflections of pattern 1, phase 1 carry the code 3, whose scale Sc3 the control file "
       "leaves at 0: they take Sc1, its value and codeword; give a code its own scale and codeword to refine a "
       "scale per code\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Crystal_Run r(Replaced(pcr, Scales, c.scales));
    ASSERT_EQ(r.o.status, 0) << r.o.screen;
    EXPECT_NE(r.o.screen.find(c.line), std::string::npos) << r.o.screen;
    EXPECT_NE(r.out.find(c.line), std::string::npos);
    ASSERT_EQ(r.values.size(), tied.values.size());
    for (const auto& [name, v] : tied.values) EXPECT_NEAR(r.values.at(name), v, 1e-6 * std::fabs(v) + 1e-7) << name;
    // The written control file shows the scales the codes took.
    EXPECT_NE(r.dir.read("sx_runs.new").find("       11.00       11.00       11.00        0.00"), std::string::npos);
  }
  EXPECT_EQ(tied.o.screen.find("whose scale"), std::string::npos);
}

// The observations below Rmub sigma (with the default Rmub 0, the negative
// ones) are left out of the fit and the R factors: the screen and the
// listing say how many and by which field, and a negative Rmub keeps them.
// (Nothing said it; the listing's count of observed reflections was the
// only trace.)
TEST(SingleCrystalRuns, ObservationsBelowTheThresholdAreCountedAndANegativeRmubKeepsThem) {
  int negative = 0, all = 0;
  {
    std::istringstream in(Read_Text(Data("sx_runs.int")));
    std::string line;
    for (int k = 0; std::getline(in, line); ++k) {
      if (k < 3) continue;
      std::istringstream s(line);
      int h, kk, l;
      double f2;
      if (!(s >> h >> kk >> l >> f2)) continue;
      ++all;
      if (f2 < 0.0) ++negative;
    }
  }
  ASSERT_GT(negative, 0);
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const std::string kept = "  0.000  0.000  1.000  1.000  0.000-99.000  0.000\n";
  const Crystal_Run left_out(Replaced(pcr, kept, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"));
  const Crystal_Run in(pcr);
  ASSERT_EQ(left_out.o.status, 0) << left_out.o.screen;
  ASSERT_EQ(in.o.status, 0) << in.o.screen;
  const std::string line = " => Warning: " + std::to_string(negative) + " of the " + std::to_string(all) +
                           " reflections of sx_runs.int (phase 1, pattern 1) lie below Rmub*sigma(F2) (Rmub 0.00 on "
                           "the phase's \"Rmua Rmub Rmuc\" line of the pattern): they are left out of the fit and the "
                           "R factors; a negative Rmub (-99) keeps them\n";
  EXPECT_NE(left_out.o.screen.find(line), std::string::npos) << left_out.o.screen;
  EXPECT_NE(left_out.out.find(line), std::string::npos);
  EXPECT_NE(left_out.out.find(" -> Nobserv (I>n*sigma): " + std::string(6 - std::to_string(all - negative).size(), ' ') +
                              std::to_string(all - negative)),
            std::string::npos);
  EXPECT_EQ(in.o.screen.find("lie below Rmub*sigma"), std::string::npos) << in.o.screen;
  EXPECT_NE(in.out.find(" -> Nobserv (I>n*sigma): " + std::string(6 - std::to_string(all).size(), ' ') + std::to_string(all)),
            std::string::npos);
}

}  // namespace
}  // namespace engine::console
