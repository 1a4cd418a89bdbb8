// A refined spline background (Nba -6, its points with codewords) as the
// user meets it: the bundled PbSO4 example with its polynomial replaced by
// six spline points, refined by the console program, and the control file
// that run writes run again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// The example with Nba -6: six points refined with the numbers of the
// polynomial's three coefficients and three new ones (32 parameters), and
// Ias 1, so that a run started from the values another ended with computes
// its peaks' ranges as that one's last cycle did.
std::string spline_example() {
  std::string pcr = Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.pcr");
  pcr = testing::Replaced(pcr, "   1   0   0   0   0   0   0\n!Job", "   1   0   1   0   0   0   0\n!Job");
  pcr = testing::Replaced(pcr, "   0   7   0   0   0   0", "   0   7  -6   0   0   0");
  pcr = testing::Replaced(pcr, "   0.000   0.000\n!\n      29    !Number of refined parameters",
                          "   0.000   0.000\n"
                          "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n"
                          "       10.0000       130.0000       21.00\n"
                          "       30.0000       130.0000       31.00\n"
                          "       50.0000       130.0000       41.00\n"
                          "       70.0000       130.0000      301.00\n"
                          "       95.0000       130.0000      311.00\n"
                          "      120.0000       130.0000      321.00\n"
                          "!\n      32    !Number of refined parameters");
  return testing::Replaced(pcr,
                           "!   Background coefficients/codes  for Pattern#  1\n"
                           "     135.000       0.000       0.000       0.000       0.000       0.000\n"
                           "       21.00       31.00       41.00        0.00        0.00        0.00\n",
                           "");
}

// The heights and codewords of the background points of a control file.
std::vector<std::string> point_fields(const std::string& pcr) {
  std::vector<std::string> out;
  const std::vector<std::string> lines = testing::Lines_Of(pcr);
  for (std::size_t i = testing::Line_Of(pcr, "!2Theta/TOF/E(Kev)"); i > 0 && i < lines.size(); ++i) {
    if (lines[i].rfind('!', 0) == 0) break;
    std::istringstream w(lines[i]);
    std::string x, height, code;
    w >> x >> height >> code;
    out.push_back(height + " " + code);
  }
  return out;
}

// The written file holds the points with their codewords: run again, it
// refines the same 32 parameters from where the first run ended.  (Written
// without codewords, the rerun stopped on the count: "Hole in the matrix".)
TEST(SplineBackground, ARefinedSplineBackgroundRunsAgainFromWhereItEnded) {
  Scratch_Folder dir;
  fs::copy_file(testing::Examples_Folder() / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  dir.write("pbso4.pcr", spline_example());
  const testing::Console_Outcome first = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(first.status, 0) << first.screen;
  ASSERT_NE(first.screen.find("Convergence reached"), std::string::npos) << first.screen;
  const std::string written = dir.read("pbso4.pcr");
  const std::vector<std::string> points = point_fields(written);
  ASSERT_EQ(points.size(), 6u) << written;
  const char* codes[] = {"21.00", "31.00", "41.00", "301.00", "311.00", "321.00"};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(points[k].substr(points[k].find(' ') + 1), codes[k]) << written;

  const testing::Console_Outcome next = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(next.status, 0) << next.screen;
  EXPECT_NE(dir.read("pbso4.sum").find(" => No. of fitted parameters:   32"), std::string::npos);
  const std::vector<double> ended = testing::Cycle_Chi2s(first.screen), started = testing::Cycle_Chi2s(next.screen);
  ASSERT_FALSE(ended.empty());
  ASSERT_FALSE(started.empty());
  // The first cycle of a run stands within 0.2 % of the converged end of the
  // run it starts from (1.0816 for 1.0806), as a rerun of the example does.
  EXPECT_NEAR(started.front(), ended.back(), 2e-3 * ended.back()) << next.screen;
  EXPECT_EQ(point_fields(dir.read("pbso4.pcr")).size(), 6u);
}

}  // namespace
}  // namespace engine::console
