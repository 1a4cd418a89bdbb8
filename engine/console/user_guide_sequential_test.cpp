// The user's guide on a series of many patterns (docs/user-guide.md,
// section 17): the bundled PbSO4 example run by the built program over three
// copies of its pattern with a temperature file; the output flags the
// series writes into the control file, the opening lines of a block of
// code.seq and the temperatures there, the blocks a second series appends,
// a temperature file without a line for one data file, and the screen of a
// series with a run that fails.
#include <gtest/gtest.h>

#include <algorithm>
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
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

// The bundled example as a user sets it for a series, with the symmetry
// file and the reflection list asked for (Sym 1, Hkl 1), over yy1.dat to
// yy3.dat.
struct Guide_Series {
  Scratch_Folder dir;
  Guide_Series() {
    const fs::path example = testing::Guide_Source_Root() / "examples" / "pbso4";
    std::string pcr = run::testing::Read_Text(example / "pbso4.pcr");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Sho\n   0   1   0   0   0   0", "Sho\n   0   1   0   0   1   0"},
                                   {"Ana\n   0   0   1   0   0   0   1  10   0", "Ana\n   0   0   1   0   0   0   1  10   1"}}) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write("pbso4.pcr", pcr);
    for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) fs::copy_file(example / "pbso4.dat", dir.path / n);
  }
  testing::Console_Outcome run(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"seq", "pbso4", "yy", "1", "3", "nnnnn", "n"};
    args.insert(args.end(), more.begin(), more.end());
    return testing::Run_Program(dir.folder(), args);
  }
  // The two lines of output flags of the control file, with their heads.
  std::string flag_lines() const {
    const std::vector<std::string> ls = Lines_Of(dir.read("pbso4.pcr"));
    std::string out;
    for (const char* head : {"!Mat Pcr NLI Rpa Sym Sho", "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana"}) {
      const std::size_t at = testing::Line_Of(dir.read("pbso4.pcr"), head);
      EXPECT_GT(at, 0u) << head;
      if (at > 0 && at < ls.size()) out += ls[at - 1] + "\n" + ls[at] + "\n";
    }
    return out;
  }
};

// The blocks of a series file.
std::size_t Blocks_Of(const std::string& seq) {
  const std::vector<std::string> ls = Lines_Of(seq);
  return static_cast<std::size_t>(
      std::count_if(ls.begin(), ls.end(), [](const std::string& l) { return l.rfind("NEW_REFINEMENT", 0) == 0; }));
}

TEST(UserGuide, SequentialSeries) {
  Guide_Series s;
  const std::string temps = "! sample temperatures of the scan\nyy1.dat  TSAMP  10.0\nyy2.dat  TSAMP  150.0\nyy3.dat  TSAMP  295.0\n";
  Expect_Guide_Block("seq-temperature-file", Fenced(temps));
  s.dir.write("temps.txt", temps);
  const std::string before = s.flag_lines();
  const testing::Console_Outcome o = s.run({"-temp", "temps.txt"});
  ASSERT_EQ(o.status, 0) << o.screen;
  Expect_Guide_Block("seq-control-flags", Fenced("before the series:\n" + before + "after it:\n" + s.flag_lines()));

  // The opening lines of the first block, and the temperatures of the three.
  const std::string seq = s.dir.read("pbso4.seq");
  const std::vector<std::string> ls = Lines_Of(seq);
  ASSERT_GT(ls.size(), 5u);
  Expect_Guide_Block("seq-block-head", Fenced(ls[0] + "\n" + ls[1] + "\n" + ls[2] + "\n" + ls[3] + "\n" + ls[4]));
  std::vector<float> t;
  for (const std::string& l : ls)
    if (l.rfind("PARVAL", 0) == 0) {
      std::istringstream w(l.substr(6));
      int count = 0;
      float v = 0.0f;
      if (w >> count >> v) t.push_back(v);
    }
  EXPECT_EQ(t, (std::vector<float>{10.0f, 150.0f, 295.0f}));
  // The parameters' lines: the number glued to the name.
  EXPECT_NE(seq.find("\n    11Cell_A_ph1_pat1 "), std::string::npos) << seq;
  // A second series appends its three blocks.
  EXPECT_EQ(Blocks_Of(seq), 3u);
  ASSERT_EQ(s.run({"-temp", "temps.txt"}).status, 0);
  EXPECT_EQ(Blocks_Of(s.dir.read("pbso4.seq")), 6u);

  // A temperature file without a line for yy3.dat: said before the series.
  Guide_Series missing;
  missing.dir.write("temps.txt", "yy1.dat  TSAMP  10.0\nyy2.dat  TSAMP  150.0\n");
  const testing::Console_Outcome refused = missing.run({"-temp", "temps.txt"});
  EXPECT_EQ(refused.status, 1) << refused.screen;
  EXPECT_FALSE(missing.dir.exists("pbso4.log"));
  std::string said;
  for (const std::string& l : Lines_Of(refused.screen))
    if (l.rfind(" => ", 0) == 0 && l.find(" END") == std::string::npos) said += l + "\n";
  Expect_Guide_Block("seq-temperature-fault", Fenced(said));

  // A run that fails: the pattern of yy2.dat has no reflection.
  Guide_Series failing;
  failing.dir.write("yy2.dat", testing::Bundled_PbSO4_Pattern_Between(10.0, 15.0));
  const testing::Console_Outcome failed = failing.run();
  EXPECT_EQ(failed.status, 1) << failed.screen;
  std::string end;
  bool from = false;
  for (const std::string& l : Lines_Of(failed.screen)) {
    from = from || l.rfind(" => The run on", 0) == 0;
    if (from && !testing::Trimmed(l).empty() && l.find("## Quorvane processing") == std::string::npos &&
        l.find(" END") == std::string::npos)
      end += l + "\n";
  }
  Expect_Guide_Block("seq-failed-run", Fenced(end));
}

// Data files named by their numbers alone (435.dat, 436.dat), given to the
// series by their extension: the runs, their files kept under the data
// files' names, and a temperature file that gives each file another
// variable (an applied stress), which the series file holds where a
// series over temperature holds the temperature.
TEST(UserGuide, ASeriesOfFilesNamedByTheirNumbersAlone) {
  Scratch_Folder dir;
  const fs::path example = testing::Guide_Source_Root() / "examples" / "pbso4";
  fs::copy_file(example / "pbso4.pcr", dir.path / "pbso4.pcr");
  for (const char* n : {"435.dat", "436.dat"}) fs::copy_file(example / "pbso4.dat", dir.path / n);
  const std::string stresses = "! applied stress (MPa) of each pattern\n435.dat  TSAMP  0.0\n436.dat  TSAMP  150.0\n";
  dir.write("stress.txt", stresses);
  const testing::Console_Outcome o =
      testing::Run_Program(dir.folder(), {"seq", "pbso4", ".dat", "435", "436", "ynnnn", "n", "-temp", "stress.txt"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::string runs;
  for (const std::string& l : Lines_Of(o.screen))
    if (l.find("## Quorvane processing") != std::string::npos) runs += l + "\n";
  Expect_Guide_Block("seq-numbers-alone", Fenced(runs));
  EXPECT_TRUE(dir.exists("435.prf") && dir.exists("436.prf"));
  std::string parval;
  for (const std::string& l : Lines_Of(dir.read("pbso4.seq")))
    if (l.rfind("NEW_REFINEMENT", 0) == 0 || l.rfind("PARVAL", 0) == 0) parval += l + "\n";
  EXPECT_NE(parval.find("NEW_REFINEMENT       436"), std::string::npos) << parval;
  EXPECT_NE(parval.find("150.0000"), std::string::npos) << parval;
  Expect_Guide_Block("seq-stress", Fenced(stresses + "pbso4.seq:\n" + parval));
}

// The files a series of two banks read from one GSAS file keeps, and the
// same control file naming its data files (the testdata two_banks.*).
TEST(UserGuide, SequentialSeriesOfSeveralPatterns) {
  const fs::path testdata = testing::Guide_Source_Root() / "engine" / "console" / "testdata";
  std::string listed;
  for (const bool named : {false, true}) {
    Scratch_Folder dir;
    std::string pcr = run::testing::Read_Text(testdata / "two_banks.pcr");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"   0   0   1   0   0   0   0  12   0   0   0\n   0   0   1   0   0   0   0  12",
                                                                       "   0   0   1   0   0   0   1  12   0   0   0\n   0   0   1   0   0   0   1  12"},
                                   {"\n  20  0.10", "\n   2  0.10"},
                                   {"two_banks.gsa\ntwo_banks.gsa\n", named ? "yy_1.gsa\nyy_1.gsa\n" : "two_banks.gsa\ntwo_banks.gsa\n"}}) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    dir.write("tb.pcr", pcr);
    fs::copy_file(testdata / "two_banks.irf", dir.path / "two_banks.irf");
    for (const char* n : {"1", "2"})
      fs::copy_file(testdata / "two_banks.gsa", dir.path / ((named ? "yy_" : "yy") + std::string(n) + ".gsa"));
    const testing::Console_Outcome o = testing::Run_Program(
        dir.folder(), {"seq", "tb", named ? "multi_pattern" : "yy.gsa", "1", "2", "ynnny", "n"});
    ASSERT_EQ(o.status, 0) << o.screen;
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir.path)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("yy", 0) == 0 && (name.ends_with(".prf") || name.ends_with(".calc"))) kept.push_back(name);
    }
    std::sort(kept.begin(), kept.end());
    if (named) {
      EXPECT_EQ(kept, (std::vector<std::string>{"yy_1_1.calc", "yy_1_1.prf", "yy_1_2.calc", "yy_1_2.prf", "yy_2_1.calc",
                                                "yy_2_1.prf", "yy_2_2.calc", "yy_2_2.prf"}));
      EXPECT_NE(dir.read("tb.pcr").find("\nyy_2.gsa\nyy_2.gsa\n"), std::string::npos);
      continue;
    }
    ASSERT_EQ(kept.size(), 8u);
    for (std::size_t k = 0; k < kept.size(); ++k) listed += kept[k] + (k % 4 == 3 ? "\n" : "  ");
  }
  Expect_Guide_Block("seq-bank-files", Fenced(listed.substr(0, listed.size() - 1)));
}

// A series run again in its folder starts from the last pattern's values;
// the starting control file copied back starts it from the first model.
TEST(UserGuide, SequentialSeriesRunAgain) {
  Guide_Series s;
  const auto first_cycle = [&s] {
    const std::string key = "    => Global user-weigthed Chi2 (Bragg contrib.): ";
    for (const std::string& l : Lines_Of(s.dir.read("pbso4.log")))
      if (l.rfind(key, 0) == 0) return "Chi2 at cycle 1 " + testing::Trimmed(l.substr(key.size()));
    return std::string("no cycle");
  };
  const std::string start = s.dir.read("pbso4.pcr");
  ASSERT_EQ(s.run().status, 0);
  const std::string first = first_cycle();
  ASSERT_EQ(s.run().status, 0);
  const std::string again = first_cycle();
  s.dir.write("pbso4.pcr", start);
  ASSERT_EQ(s.run().status, 0);
  const std::string restarted = first_cycle();
  EXPECT_EQ(first, restarted);
  EXPECT_NE(first, again);
  Expect_Guide_Block("seq-rerun", Fenced("the first series:                  " + first + "\nrun again in its folder:           " +
                                         again + "\nafter pbso4_start.pcr copied back: " + restarted));
}

}  // namespace
}  // namespace engine::console
