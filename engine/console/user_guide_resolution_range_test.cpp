// The user's guide, section 22: the range of a pattern with a resolution
// file (Res 1), run by the console program on the bundled PbSO4 example with
// the guide's resolution file.  Without a THRG line the range line holds as
// it is; with one the screen says which value came from where, the points
// the data file gives set the range used, and the control file written at
// the end carries that range.
#include <gtest/gtest.h>

#include <filesystem>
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
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

// The guide's resolution file of the PbSO4 standard, with `range` (a THRG
// line, or nothing) after its wavelengths.
std::string resolution_file(const std::string& range) {
  return "PbSO4 as its own standard, Cu K-alpha1/K-alpha2, Bragg-Brentano ireso    1\n"
         "!         Lambda_1    Lambda_2    Ratio\n"
         "WAVE      1.54056     1.54439      0.5000\n" +
         range +
         "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
         "    0.010741   -0.014742    0.010036    0.029659    0.020041    0.000000\n";
}

// The bundled example with Res 1, the resolution file named after the data
// file and the phase's widths at 0, as section 22 makes it.
std::string next_sample_control_file() {
  std::string pcr = Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.pcr");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
       "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n"},
      {"pbso4.dat\n", "pbso4.dat\n!  Resolution file for Pattern#   1\npbso4.irf\n"},
      {"   0.014300  -0.012000   0.012000   0.021000   0.026000   0.000000   0.000000    0\n",
       "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0\n"},
  };
  for (const auto& [from, to] : edits) {
    const std::size_t at = pcr.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pcr.replace(at, from.size(), to);
  }
  return pcr;
}

struct Sample_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  explicit Sample_Run(const std::string& range) {
    dir.write("pbso4.pcr", next_sample_control_file());
    dir.write("pbso4.irf", resolution_file(range));
    fs::copy_file(testing::Examples_Folder() / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
    o = testing::Run_Console(dir.folder(), {"pbso4"});
  }
  // The screen's lines about the range.
  std::string range_lines() const {
    std::string said;
    for (const std::string& l : Lines_Of(o.screen))
      if (l.rfind(" => Pattern 1: the range", 0) == 0 || l.rfind(" => Warning: the range line", 0) == 0) said += l + "\n";
    return said;
  }
  // The range line of the control file written at the end, with its heading.
  std::string written_range() const {
    const std::vector<std::string> ls = Lines_Of(dir.read("pbso4.pcr"));
    for (std::size_t i = 0; i + 1 < ls.size(); ++i)
      if (ls[i].find("Thmin") != std::string::npos && ls[i].find("Thmax") != std::string::npos && ls[i][0] == '!')
        return ls[i] + "\n" + ls[i + 1] + "\n";
    return "(no range line)";
  }
};

TEST(UserGuide, TheRangeOfAPatternWithAResolutionFile) {
  const std::string listed = "2Thmin:      10.000000  2Thmax:     120.000000  Step:       0.020000  No. of points:   5501";
  // No THRG line: the range line (10 to 120 by 0.02) holds as it is.
  Sample_Run plain("");
  ASSERT_EQ(plain.o.status, 0) << plain.o.screen;
  EXPECT_EQ(plain.range_lines(), "") << plain.o.screen;
  EXPECT_NE(plain.dir.read("pbso4.out").find(listed), std::string::npos);
  // A THRG line from 15 to 100: the values the file gives, said; the points
  // of the x-y-sigma file are those of its range.
  Sample_Run thrg("THRG      15.000      0.0200    100.000\n");
  ASSERT_EQ(thrg.o.status, 0) << thrg.o.screen;
  Expect_Guide_Block("res-range", Fenced(thrg.range_lines()));
  EXPECT_NE(thrg.dir.read("pbso4.out").find(listed), std::string::npos);
  Expect_Guide_Block("res-range-written", Fenced(thrg.written_range()));
}

}  // namespace
}  // namespace engine::console
