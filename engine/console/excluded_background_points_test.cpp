// Background points in an excluded region, its limits included, as the
// user meets them: dalmeno's template of the MnF2 magnetic CIF with the
// guide's edits, its first and last points put on the limits of the
// template's excluded regions (0 to 2 and, moved, 140 to 180 degrees), run
// by the console program on the bundled pattern.  The run fixes such a
// point; it says so on the screen and in the listing naming the point and
// the region, keeps the point's codeword in the control file it writes, and
// a numbering that only such a point carries (Aut 0) is named as the cause
// of the holes of the matrix.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/mnf2_template_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

// The template with the guide's edits and these, in a folder with the
// pattern.
std::string edited_template(const Scratch_Folder& dir, const std::vector<testing::Template_Edit>& more) {
  std::ostringstream said;
  std::string pcr = testing::Mnf2_Template(dir, said);
  EXPECT_FALSE(pcr.empty()) << said.str();
  testing::Apply_Template_Edits(pcr, testing::Magnetic_Template_Edits());
  testing::Apply_Template_Edits(pcr, more);
  const fs::path source = fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path();
  fs::copy_file(source / "examples" / "mnf2" / "mnf2.dat", dir.path / "mnf2.dat");
  return pcr;
}

// The codewords of the background points of a control file.
std::vector<std::string> point_codewords(const std::string& pcr) {
  std::vector<std::string> codes;
  const std::vector<std::string> lines = testing::Lines_Of(pcr);
  for (std::size_t i = testing::Line_Of(pcr, "!2Theta/TOF/E(Kev)"); i > 0 && i < lines.size(); ++i) {
    std::istringstream w(lines[i]);
    std::string x, height, code;
    if (lines[i].rfind('!', 0) == 0 || !(w >> x >> height >> code)) break;
    codes.push_back(code);
  }
  return codes;
}

const testing::Template_Edit first_on_limit{"", "     10.00             300.00        31.00",
                                            "      2.00             300.00        31.00"};
const testing::Template_Edit last_on_limit{"", "    135.00             300.00        81.00",
                                           "    140.00             300.00        81.00"};
const testing::Template_Edit numbered_by_hand{"",
                                              "   1   7   2   6   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1",
                                              "   1   7   2   6   2   0   1   0   0   0   0   0   0   0   0   0   0   0   0"};

TEST(ExcludedBackgroundPoints, APointOnARegionsLimitIsFixedSaidAndItsCodewordKept) {
  Scratch_Folder dir;
  dir.write("mnf2.pcr", edited_template(dir, {first_on_limit, last_on_limit}));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::vector<std::string> said = {
      " => The background point 1 at 2.00, on the limit of excluded region 1 (0.00 to 2.00), is fixed at 300.00 in "
      "this run: a point on a region's limit counts as inside it",
      " => Its codeword 31.00 is kept in the control file written (numbered after the refined parameters): move the "
      "point into the fitted range to refine it",
      " => The background point 6 at 140.00, on the limit of excluded region 2 (140.00 to 180.00), is fixed at "
      "300.00 in this run: a point on a region's limit counts as inside it",
      " => Its codeword 81.00 is kept in the control file written (numbered after the refined parameters): move the "
      "point into the fitted range to refine it"};
  const std::string listing = dir.read("mnf2.out");
  for (const std::string& line : said) {
    EXPECT_NE(o.screen.find(line + "\n"), std::string::npos) << line << "\n" << o.screen;
    EXPECT_NE(listing.find(line + "\n"), std::string::npos) << line;
  }
  EXPECT_NE(listing.find(" => Background height fixed to      300.00 at point (in excluded region):         2.00\n"),
            std::string::npos);
  EXPECT_NE(dir.read("mnf2.sum").find(" => No. of fitted parameters:    7"), std::string::npos);
  // Aut 1 numbers the 7 refined parameters 1 to 7: the two fixed points
  // follow them, so that moved into the fitted range they refine again.
  const std::string written = dir.read("mnf2.pcr");
  EXPECT_EQ(point_codewords(written), (std::vector<std::string>{"81.00", "41.00", "51.00", "61.00", "71.00", "91.00"}))
      << written;

  // Numbered by hand, the numbers only those points carry are holes of the
  // matrix, named with their cause.
  Scratch_Folder by_hand;
  by_hand.write("mnf2.pcr", edited_template(by_hand, {first_on_limit, last_on_limit, numbered_by_hand}));
  const testing::Console_Outcome h = testing::Run_Console(by_hand.folder(), {"mnf2"});
  EXPECT_NE(h.status, 0);
  for (const char* line :
       {" => Parameter 3 is refined only by the background point 1 at 2.00, on the limit of excluded region 1 (0.00 "
        "to 2.00), which fixes it: move the point into the fitted range, or renumber the codewords and lower the "
        "count\n",
        " => Parameter 8 is refined only by the background point 6 at 140.00, on the limit of excluded region 2 "
        "(140.00 to 180.00), which fixes it: move the point into the fitted range, or renumber the codewords and "
        "lower the count\n"})
    EXPECT_NE(h.screen.find(line), std::string::npos) << line << "\n" << h.screen;
  EXPECT_EQ(h.screen.find("a multiplier of 0"), std::string::npos) << h.screen;
}

// Numbered by hand without holes (each fixed point tied to a point that
// refines): the run ends, and the control file written holds the codewords
// as the user gave them.  A point inside a region is named so.
TEST(ExcludedBackgroundPoints, NumberedByHandTheWrittenFileKeepsTheUsersCodewords) {
  Scratch_Folder dir;
  dir.write("mnf2.pcr", edited_template(dir, {{"", "     10.00             300.00        31.00",
                                               "      2.00             300.00        41.00"},
                                              {"", "    100.00             300.00        71.00",
                                               "    100.00             300.00        31.00"},
                                              {"", "    135.00             300.00        81.00",
                                               "    150.00             300.00        31.00"},
                                              {"", "   0.00   91.00", "   0.00   71.00"},
                                              {"", "       9      !Number", "       7      !Number"},
                                              numbered_by_hand}));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" => The background point 6 at 150.00, inside excluded region 2 (140.00 to 180.00), is "
                          "fixed at 300.00 in this run\n => Its codeword 31.00 is kept in the control file written: "
                          "move the point into the fitted range to refine it\n"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(dir.read("mnf2.sum").find(" => No. of fitted parameters:    7"), std::string::npos);
  EXPECT_EQ(point_codewords(dir.read("mnf2.pcr")),
            (std::vector<std::string>{"41.00", "41.00", "51.00", "61.00", "31.00", "31.00"}));
}


// A point in a region whose codeword has a multiplier of 0 (30.00) is fixed
// by its codeword wherever it lies: nothing is said of the region, the
// control file written keeps a codeword of multiplier 0 (numbered after the
// refined parameters under Aut 1), and numbered by hand a number that only
// it carries is a hole named by its multiplier.  (The run said to move the
// point into the fitted range to refine it, which would refine nothing, and
// named the region as the cause of the hole.)
TEST(ExcludedBackgroundPoints, APointWhoseCodewordFixesItIsLeftAsItIs) {
  const testing::Template_Edit fixed_on_limit{"", "     10.00             300.00        31.00",
                                              "      2.00             300.00        30.00"};
  Scratch_Folder dir;
  dir.write("mnf2.pcr", edited_template(dir, {fixed_on_limit}));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_EQ(o.screen.find(" => The background point 1 "), std::string::npos) << o.screen;
  EXPECT_EQ(o.screen.find(" => Its codeword "), std::string::npos) << o.screen;
  // Aut 1 numbers the 8 refined parameters 1 to 8: 9, of multiplier 0.
  EXPECT_NE(dir.read("mnf2.sum").find(" => No. of fitted parameters:    8"), std::string::npos);
  EXPECT_EQ(point_codewords(dir.read("mnf2.pcr")).at(0), "90.00");

  Scratch_Folder by_hand;
  by_hand.write("mnf2.pcr", edited_template(by_hand, {fixed_on_limit, numbered_by_hand}));
  const testing::Console_Outcome h = testing::Run_Console(by_hand.folder(), {"mnf2"});
  EXPECT_NE(h.status, 0);
  EXPECT_NE(h.screen.find("    => Hole in the matrix!, missing element:       3\n"), std::string::npos) << h.screen;
  EXPECT_EQ(h.screen.find(" => Parameter 3 is refined only by the background point"), std::string::npos) << h.screen;
  EXPECT_NE(h.screen.find("(a multiplier of 0, as in 290.00, fixes its place)"), std::string::npos) << h.screen;
}


}  // namespace
}  // namespace engine::console
