// Series of the bundled examples run by the built program in a process of
// its own, as a user runs them: a control file named as its first data file
// (every copy of a run's results onto itself), a run that fails on a
// pattern without reflections, runs that do not converge, runs that stop
// the series (a data file that cannot be read, more points than MaxPOINT, an
// output that cannot be opened), and the numbers of the data files (from 0,
// zero-padded, negative, of no file).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/outputs/outputs.h"
#include "engine/profile/microstructure.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/file_replace.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using Edits = std::vector<std::pair<std::string, std::string>>;

// A bundled example's control file with the edits made (each must be found).
std::string Edited(const std::string& example, const Edits& edits) {
  std::string pcr = Read_Text(testing::Examples_Folder() / example / (example + ".pcr"));
  for (const auto& [from, to] : edits) {
    const std::size_t at = pcr.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pcr.replace(at, from.size(), to);
  }
  return pcr;
}

fs::path Example_File(const std::string& example, const std::string& file) {
  return testing::Examples_Folder() / example / file;
}

// Corundum refined over yy1.dat with a resolution file (Res 1: the
// micro-structure file).
const Edits Corundum_With_Resolution = {
    {"   1   7   0   0   0   0   0   0   0   0   0   0   0   0", "   1   7   0   0   0   0   0   0   1   0   0   0   0   0"},
    {"corundum.dat\n", "yy1.dat\ncw.irf\n"}};
const char* Resolution_Text = "corundum resolution\n0.0 0.0 0.002 0.0 0.0 0.0\n";

// Corundum also with its size and strain files (Jvi 5) and its distances and
// bond-valence sums (Jdi 3, the species of the atoms).
Edits Corundum_With_Every_Phase_File() {
  Edits e = Corundum_With_Resolution;
  const Edits more = {
      {"   2   0   0   0   0   0   0           0.0000   0   0",
       "   2   0   0   0   0   0   0           0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
       "   5   3   0   0   0   0      0"},
      {"0.33333   0   0   0    0", "0.33333   0   0   0    1"},
      {"0.50000   0   0   0    0", "0.50000   0   0   0    2"},
      {"R -3 c                   <--Space group symbol",
       "! Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.0000   1.0000  BVS\n"
       "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
       "       1           1             0.00\nAL+3\nO-2\n!\nR -3 c                   <--Space group symbol"}};
  e.insert(e.end(), more.begin(), more.end());
  return e;
}

// Corundum as a profile matching (Jbt 2: the phase's reflection file), its
// scale fixed and the codewords after it renumbered.
Edits Corundum_Profile_Matching() {
  Edits e = Corundum_With_Resolution;
  const Edits more = {
      {"   2   0   0   0   0   0   0           0.0000   0   0", "   2   0   0   2   0   0   0           0.0000   0   0"},
      {"      15    !Number of refined parameters", "      10    !Number of refined parameters"},
      {"       51.00      0.000", "        0.00      0.000"},
      {"     61.000     71.000     81.000      0.000     91.000", "     51.000     61.000     71.000      0.000     81.000"},
      {"  101.00000  101.00000  111.00000", "   91.00000   91.00000  101.00000"}};
  e.insert(e.end(), more.begin(), more.end());
  return e;
}

// The series' code is its first data file's name (yy1), or that name and a
// "_" (yy1_): each copy of a run's file then has its source as its target.
TEST(SequentialSeries, ACopyOntoItselfLeavesTheFileWhole) {
  struct Target {
    std::string name;
    orbelin::text::Own_Output_Test own;
  };
  struct Case {
    const char* what;
    std::string code;
    Edits edits;
    const char* flags;
    std::vector<Target> targets;
  };
  const std::vector<Case> cases = {
      {"profile, size and strain, distances",
       "yy1",
       Corundum_With_Every_Phase_File(),
       "ynyyn",
       {{"yy1.prf", run::Written_File_Test(11)},
        {"yy1_size_1.siz", profile::Size_Strain_File_Test()},
        {"yy1_strain_1.str", profile::Size_Strain_File_Test()},
        {"yy1_1.dis", outputs::Distance_File_Test()}}},
      {"reflections and micro-structure",
       "yy1_",
       Corundum_Profile_Matching(),
       "nyynn",
       {{"yy1_1.hkl", run::Written_File_Test(10)}, {"yy1_1.mic", run::Written_File_Test(24)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    dir.write(c.code + ".pcr", Edited("corundum", c.edits));
    dir.write("cw.irf", Resolution_Text);
    fs::copy_file(Example_File("corundum", "corundum.dat"), dir.path / "yy1.dat");
    const testing::Console_Outcome o = testing::Run_Program(dir.folder(), {"seq", c.code, "yy", "1", "1", c.flags, "n"});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Normal end"), std::string::npos) << o.screen;
    for (const Target& t : c.targets) {
      SCOPED_TRACE(t.name);
      const std::string text = dir.read(t.name);
      EXPECT_GT(text.size(), 100u);
      EXPECT_TRUE(t.own(text)) << text.substr(0, 400);
    }
  }
}

// A control file named as a data file of the series that is not its last:
// the results kept for that data file would be the files every later run
// writes, and with nothing kept the files of the code's name would still
// hold a later pattern under that data file's name: the series is refused
// before its first run, naming them.  Run last (a descending series), it
// runs.
TEST(SequentialSeries, ResultsKeptUnderTheNamesOfTheRunsFilesAreRefusedBeforeTheSeries) {
  struct Case {
    const char* what;
    std::string code;
    std::vector<std::string> items;
    std::string refusal;  // "" when the series runs
  };
  const std::string remedy = ": the later runs of the series would write over them; give the control file a code that "
                             "is no data file's name (nor one followed by \"_\")\n => No file of the series is run\n";
  const std::vector<Case> cases = {
      {"the profile of the first data file", "yy1", {"yy", "1", "2", "ynnnn", "n"},
       " => The results kept for yy1.dat (yy1.prf) have the names of files that every run of yy1.pcr writes" + remedy},
      {"the data files named with ./", "yy1", {"./yy", "1", "2", "ynyyn", "n"},
       " => The results kept for ./yy1.dat (./yy1.prf, ./yy1_strain_1.str, ./yy1_size_1.siz, ./yy1_1.dis) have the names of files "
       "that every run of yy1.pcr writes" + remedy},
      {"the reflections and micro-structure of the code with \"_\"", "yy1_", {"yy", "1", "2", "nyynn", "n"},
       " => The results kept for yy1.dat (yy1_1.hkl, yy1_1.mic) have the names of files that every run of yy1_.pcr "
       "writes" + remedy},
      {"the data file named as the code is run last", "yy1", {"yy", "2", "1", "ynnnn", "n"}, ""},
      // Nothing kept, the code's own profile and listing would still hold
      // the last pattern under the first one's name.
      {"nothing kept", "yy1", {"yy", "1", "2", "nnnnn", "n"},
       " => The control file yy1.pcr is named as the data file yy1.dat, which is not the last of the series: the files "
       "every run writes under its name (yy1.prf ...) would hold a later pattern under the name of yy1.dat; give the "
       "control file a code that is no data file's name\n => No file of the series is run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    const std::string pcr = Edited("pbso4", {{"\n  20  0.10", "\n   2  0.10"}});
    dir.write(c.code + ".pcr", pcr);
    fs::copy_file(Example_File("pbso4", "pbso4.dat"), dir.path / "yy1.dat");
    dir.write("yy2.dat", testing::Bundled_PbSO4_Pattern_Between(10.0, 100.0));
    std::vector<std::string> args = {"seq", c.code};
    args.insert(args.end(), c.items.begin(), c.items.end());
    const testing::Console_Outcome o = testing::Run_Program(dir.folder(), args);
    if (!c.refusal.empty()) {
      EXPECT_EQ(o.status, 1) << o.screen;
      EXPECT_NE(o.screen.find(c.refusal), std::string::npos) << o.screen;
      EXPECT_TRUE(dir.read(c.code + ".pcr") == pcr) << "the control file was rewritten";
      EXPECT_FALSE(dir.exists(c.code + ".log"));
      EXPECT_FALSE(dir.exists("yy1.prf"));
      continue;
    }
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Normal end"), std::string::npos) << o.screen;
    // Each data file's profile is its own: the two patterns differ.
    if (c.items[3] == "ynnnn") {
      EXPECT_NE(dir.read("yy1.prf"), dir.read("yy2.prf"));
    }
  }
}

// The two time-of-flight banks of one GSAS file refined together (testdata
// two_banks.*), a profile file for each, over three copies of the file:
// every run keeps the profile and the calculated pattern of each of its
// banks, under the run's data file and the bank's number, whether the
// series gives one data file for both banks (yy1.gsa ...) or the control
// file names them (yy_1.gsa for both, advanced by each run).  The last run
// leaves the control file naming the data files it read.
TEST(SequentialSeries, EveryPatternOfEveryRunKeepsItsFiles) {
  struct Case {
    const char* what;
    std::string named;                  // the control file's data files
    std::vector<std::string> data, items;
    std::vector<std::string> kept;      // per run, the name before "_1.prf"
  };
  const std::vector<Case> cases = {
      {"one data file for both banks", "two_banks.gsa", {"yy1.gsa", "yy2.gsa", "yy3.gsa"}, {"yy.gsa", "1", "3", "ynnny", "n"},
       {"yy1", "yy2", "yy3"}},
      {"the control file's data files", "yy_1.gsa", {"yy_1.gsa", "yy_2.gsa", "yy_3.gsa"},
       {"multi_pattern", "1", "3", "ynnny", "n"}, {"yy_1", "yy_2", "yy_3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "two_banks.pcr");
    for (const auto& [from, to] : Edits{{"   0   0   1   0   0   0   0  12   0   0   0\n   0   0   1   0   0   0   0  12",
                                         "   0   0   1   0   0   0   1  12   0   0   0\n   0   0   1   0   0   0   1  12"},
                                        {"\n  20  0.10", "\n   2  0.10"},
                                        {"two_banks.gsa\ntwo_banks.gsa\n", c.named + "\n" + c.named + "\n"}}) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    dir.write("tb.pcr", pcr);
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "two_banks.irf", dir.path / "two_banks.irf");
    for (const std::string& d : c.data) fs::copy_file(fs::path(QUORVANE_TESTDATA) / "two_banks.gsa", dir.path / d);
    std::vector<std::string> args = {"seq", "tb"};
    args.insert(args.end(), c.items.begin(), c.items.end());
    const testing::Console_Outcome o = testing::Run_Program(dir.folder(), args);
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Number of processed files:     3"), std::string::npos) << o.screen;
    // A bank's profile starts with its first point: bank 1 at 5500 with 284
    // counts, bank 2 at 5520 with 426.
    const std::string first_point[] = {"\n   5500.0000\t  284.00\t", "\n   5520.0000\t  426.00\t"};
    for (const std::string& run : c.kept)
      for (int bank : {1, 2}) {
        const std::string b = std::to_string(bank);
        SCOPED_TRACE(run + " bank " + b);
        const std::string prf = dir.read(run + "_" + b + ".prf");
        ASSERT_TRUE(run::Written_File_Test(11)(prf)) << prf.substr(0, 300);
        EXPECT_NE(prf.find(first_point[bank - 1]), std::string::npos) << prf.substr(0, 400);
        if (run == c.kept.back()) {
          EXPECT_EQ(prf, dir.read("tb_" + b + ".prf"));
        }
        EXPECT_NE(dir.read(run + "_" + b + ".calc").find("! Calculated pattern for data  file: " + run + "\n"),
                  std::string::npos);
      }
    const std::string after = dir.read("tb.pcr"), last = c.kept.back() + ".gsa";
    EXPECT_NE(after.find("\n" + last + "\n" + last + "\n"), std::string::npos) << after.substr(0, 800);
  }
}

// PbSO4 with `cycles` cycles over copies of its pattern; the data files
// given by name, their text made by `make` from the bundled pattern's.
struct PbSO4_Series {
  Scratch_Folder dir;
  std::string pattern = Read_Text(Example_File("pbso4", "pbso4.dat"));
  explicit PbSO4_Series(const char* cycles = "  20") {
    dir.write("pbso4.pcr", Edited("pbso4", {{"\n  20  0.10", std::string("\n") + cycles + "  0.10"}}));
  }
  void data(const std::string& name, const std::string& text) const { dir.write(name, text); }
  void data(const std::string& name) const { dir.write(name, pattern); }
  testing::Console_Outcome run(const std::vector<std::string>& items) const {
    std::vector<std::string> args = {"seq", "pbso4"};
    args.insert(args.end(), items.begin(), items.end());
    return testing::Run_Program(dir.folder(), args);
  }
};

// The control file named with its extension, as a single run takes it
// (qvrn pbso4.pcr): the series runs as with its code alone.  (It looked for
// pbso4.pcr.pcr and said that the series stopped at its first data file.)
TEST(SequentialSeries, AControlFileNamedWithItsExtensionRuns) {
  PbSO4_Series s("   2");
  for (const char* n : {"yy1.dat", "yy2.dat"}) s.data(n);
  for (const char* code : {"pbso4.pcr", "pbso4.PCR"}) {
    SCOPED_TRACE(code);
    const testing::Console_Outcome o = testing::Run_Program(s.dir.folder(), {"seq", code, "yy", "1", "2", "nnnnn", "n"});
    EXPECT_EQ(o.status, 0) << o.screen;
    for (const char* said : {"## Quorvane processing yy2.dat", " => Number of processed files:     2\n",
                             " => Normal end...Details in pbso4.log file"})
      EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
    EXPECT_FALSE(s.dir.exists(std::string(code) + ".log"));
  }
}

TEST(SequentialSeries, AFailedRunIsNamedWithItsReasonAndLeavesNoFileOfAnotherPattern) {
  PbSO4_Series s;
  s.data("yy1.dat");
  s.data("yy2.dat", testing::Bundled_PbSO4_Pattern_Between(10.0, 15.0));  // no reflection: a singular matrix
  s.data("yy3.dat");
  const testing::Console_Outcome o = s.run({"yy", "1", "3", "ynnnn", "n"});
  EXPECT_NE(o.status, 0) << o.screen;
  for (const char* said : {" => The run on yy2.dat failed:\n", "Singular matrix!!, problem with Zero_pat1", " => 1 of 3 runs failed: yy2.dat\n",
                           " => The series ended with errors"})
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
  EXPECT_EQ(o.screen.find("Normal end"), std::string::npos) << o.screen;
  EXPECT_FALSE(s.dir.exists("yy2.prf"));
  EXPECT_TRUE(s.dir.exists("yy1.prf"));
  EXPECT_TRUE(s.dir.exists("yy3.prf"));
}

TEST(SequentialSeries, RunsThatDidNotConvergeAreNamedAtTheEnd) {
  PbSO4_Series s("   4");
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) s.data(n);
  const testing::Console_Outcome o = s.run({"yy", "1", "3", "nnnnn", "n"});
  EXPECT_EQ(o.status, 0) << o.screen;
  // The later runs start from the first one's result and converge.
  EXPECT_NE(o.screen.find(" => 1 of 3 runs ended without convergence (at the cycle limit NCY): yy1.dat\n"
                          " => Normal end"),
            std::string::npos)
      << o.screen;
}

// PbSO4's pattern with its counts times `f`.
std::string PbSO4_Pattern_Scaled(double f) {
  std::istringstream in(Read_Text(Example_File("pbso4", "pbso4.dat")));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    double x = 0.0, y = 0.0, e = 0.0;
    if (n < 6 || !(std::istringstream(line) >> x >> y >> e)) {
      out += line + "\n";
      continue;
    }
    char row[64];
    std::snprintf(row, sizeof row, "%10.4f %12.1f %10.3f\n", x, y * f, e * std::sqrt(f));
    out += row;
  }
  return out;
}

// Relaxation factors of 3 make the fit overshoot: a run ends far above a
// cycle it passed.  Each such run (its last cycle's chi-square 10 or more
// times the lowest of its cycles, in the log) is said on the screen when it
// ends and at the end, and its block of the series file is marked; no other
// run is.  The end names every run of a list, however many.
TEST(SequentialSeries, RunsThatEndFarAboveTheirBestCycleAreSaidAndMarked) {
  PbSO4_Series s("   2");
  s.dir.write("pbso4.pcr",
              Edited("pbso4", {{"\n  20  0.10  1.00  1.00  1.00  1.00", "\n   2  0.10  3.00  3.00  3.00  3.00"},
                               {"Rpa Sym Sho\n   0   1   0   0", "Rpa Sym Sho\n   0   1   0  -3"}}));
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) s.data(n);
  const testing::Console_Outcome o = s.run({"yy", "1", "3", "nnnnn", "n"});
  // The chi-squares of each run's cycles, from its part of the log.
  std::vector<std::string> far;
  {
    std::istringstream log(s.dir.read("pbso4.log"));
    const std::string key = "    => Global user-weigthed Chi2 (Bragg contrib.): ";
    std::vector<double> chi2;
    int run = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.rfind(key, 0) == 0) chi2.push_back(std::stod(line.substr(key.size())));
      if (line != std::string(80, '-')) continue;
      ++run;
      ASSERT_FALSE(chi2.empty());
      if (chi2.back() >= 10.0 * *std::min_element(chi2.begin(), chi2.end())) far.push_back("yy" + std::to_string(run) + ".dat");
      chi2.clear();
    }
    ASSERT_EQ(run, 3) << o.screen;
  }
  ASSERT_FALSE(far.empty()) << "no run overshot";
  ASSERT_LT(far.size(), 3u) << "every run overshot";
  std::string named;
  for (const std::string& f : far) named += (named.empty() ? "" : ", ") + f;
  EXPECT_NE(o.screen.find(" of 3 runs ended 10 or more times above the lowest Chi2 of their cycles (marked in pbso4.seq): " +
                          named + "\n"),
            std::string::npos)
      << o.screen;
  const std::string seq = s.dir.read("pbso4.seq");
  for (const char* data : {"yy1", "yy2", "yy3"}) {
    SCOPED_TRACE(data);
    const bool is_far = std::find(far.begin(), far.end(), std::string(data) + ".dat") != far.end();
    EXPECT_EQ(o.screen.find(" => The run on " + std::string(data) + ".dat ended far above its best cycle: the final Chi2 (") !=
                  std::string::npos,
              is_far)
        << o.screen;
    const std::size_t at = seq.find("NEW_REFINEMENT       " + std::string(data) + "\n");
    ASSERT_NE(at, std::string::npos);
    const std::size_t next = seq.find("NEW_REFINEMENT", at + 1);
    const std::size_t mark = seq.find("\nWARNING: the final Chi2 (", at);
    EXPECT_EQ(mark != std::string::npos && mark < next, is_far);
  }

  // Seven runs of two cycles, each on a pattern of another scale than the
  // one before, none converged: every one is named.
  PbSO4_Series seven("   2");
  std::string all;
  for (int n = 1; n <= 7; ++n) {
    seven.data("yy" + std::to_string(n) + ".dat", PbSO4_Pattern_Scaled(n % 2 == 1 ? 1.5 : 1.0));
    all += (n == 1 ? "" : ", ") + std::string("yy") + std::to_string(n) + ".dat";
  }
  const testing::Console_Outcome o7 = seven.run({"yy", "1", "7", "nnnnn", "n"});
  EXPECT_NE(o7.screen.find(" => 7 of 7 runs ended without convergence (at the cycle limit NCY): " + all + "\n"), std::string::npos)
      << o7.screen;
}

TEST(SequentialSeries, ARunThatStopsEndsTheSeriesWithItsReasonOnTheScreen) {
  struct Case {
    const char* what;
    std::string at;       // the data file that stops the series
    std::string reason;   // part of the reason said
  };
  const std::vector<Case> cases = {
      {"a data file that cannot be read", "yy2.dat", "file yy2.dat, line 8, field point 2 (x, y, sigma)"},
      {"more points than MaxPOINT", "yy2.dat", "Program can handle 8000 points, 11001 points were input"},
      {"an output that cannot be opened", "yy1.dat", "Error opening file: pbso4.sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PbSO4_Series s("   2");
    s.data("yy1.dat");
    s.data("yy3.dat");
    const std::string what = c.what;
    if (what == "a data file that cannot be read") {
      std::string bad = s.pattern;
      bad.replace(bad.find("   10.0200        215.0"), 23, "   10.0200        abc  ");
      s.data("yy2.dat", bad);
    } else if (what == "more points than MaxPOINT") {
      std::string fine = s.pattern;
      fine.replace(fine.find("2  0.0200"), 9, "2  0.0100");  // the points regridded at half the step
      s.data("yy2.dat", fine);
      s.dir.write("quorvane.dim", "MaxPOINT= 8000 !\n");
    } else {
      s.data("yy2.dat");
      fs::create_directory(s.dir.path / "pbso4.sum");
    }
    const testing::Console_Outcome o = s.run({"yy", "1", "3", "nnnnn", "n"});
    EXPECT_NE(o.status, 0) << o.screen;
    const std::string head = " => The series stopped at " + c.at + ":\n";
    const std::size_t at = o.screen.find(head);
    ASSERT_NE(at, std::string::npos) << o.screen;
    EXPECT_NE(o.screen.find(c.reason, at), std::string::npos) << o.screen;
    EXPECT_NE(o.screen.find(" => The series stopped at " + c.at + " (why above): the data files after it are not run"),
              std::string::npos)
        << o.screen;
    EXPECT_EQ(o.screen.find("processing yy3.dat"), std::string::npos) << o.screen;
    EXPECT_EQ(o.screen.find("Normal end"), std::string::npos) << o.screen;
  }
}

// A data file of the series that is there but cannot be opened (no read
// permission) stops the series naming that file, as the series gives it,
// and the system's reason.  Run as another user than root, whom no
// permission stops.
TEST(SequentialSeries, ADataFileThatCannotBeOpenedIsNamedWithItsReason) {
  PbSO4_Series s("   2");
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) s.data(n);
  std::string runner;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv to run as another user";
    runner = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    fs::permissions(s.dir.path, fs::perms::all);
    for (const auto& e : fs::directory_iterator(s.dir.path))
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
  fs::permissions(s.dir.path / "yy2.dat", fs::perms::none);
  std::vector<std::string> args = {"seq", "pbso4", "yy", "1", "3", "nnnnn", "n"};
  const testing::Console_Outcome o = testing::Run_Program(s.dir.folder(), args, runner);
  EXPECT_NE(o.status, 0) << o.screen;
  for (const char* said : {" => The series stopped at yy2.dat:\n", "==> The data file yy2.dat cannot be read: Permission denied\n",
                           " => The series stopped at yy2.dat (why above)"})
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
  EXPECT_EQ(o.screen.find("CODEFIL"), std::string::npos) << o.screen;
}

// PbSO4's pattern at a quarter of its step (four times the points: its
// calculated pattern outgrows the listing).
std::string PbSO4_Pattern_At_A_Quarter_Step() {
  std::istringstream in(Read_Text(Example_File("pbso4", "pbso4.dat")));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (n < 6) {
      out += (n == 1 ? line.substr(0, line.rfind("0.0200")) + "0.0050" : line) + "\n";
      continue;
    }
    double x = 0.0, y = 0.0, e = 0.0;
    if (!(std::istringstream(line) >> x >> y >> e)) continue;
    for (int k = 0; k < 4; ++k) {
      char row[64];
      std::snprintf(row, sizeof row, "%10.4f %12.1f %10.3f\n", x + 0.005 * k, y, e);
      out += row;
    }
  }
  return out;
}

// A series killed while it writes a file of a data file's name (a file-size
// limit reached in the calculated pattern) leaves the file of the series
// before whole, and the next series clears what the killed one left; a
// result that cannot be copied (a folder under its name) leaves nothing
// there and counts its run among the failed ones.
TEST(SequentialSeries, FilesOfTheDataFilesAreReplacedOnlyWhenComplete) {
  PbSO4_Series s("   2");
  s.data("yy1.dat", PbSO4_Pattern_At_A_Quarter_Step());
  ASSERT_EQ(s.run({"yy", "1", "1", "nnnny", "n"}).status, 0);
  const std::string whole = s.dir.read("yy1.calc");
  ASSERT_GT(whole.size(), 150000u);
  const testing::Console_Outcome killed =
      testing::Run_Program(s.dir.folder(), {"seq", "pbso4", "yy", "1", "1", "nnnny", "n"}, "ulimit -f 100;");
  EXPECT_NE(killed.status, 0) << killed.screen;
  EXPECT_LT(s.dir.read("pbso4.out").size(), 102400u) << "the listing reached the limit first";
  EXPECT_TRUE(s.dir.read("yy1.calc") == whole) << "the calculated pattern was cut";
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(s.dir.path)) n += e.path().filename().string().rfind(".yy1.calc.", 0) == 0;
    return n;
  };
  EXPECT_EQ(temporaries(), 1);
  ASSERT_EQ(s.run({"yy", "1", "1", "nnnny", "n"}).status, 0);
  EXPECT_EQ(temporaries(), 0);

  s.data("yy2.dat");
  fs::create_directory(s.dir.path / "yy2.prf");
  const testing::Console_Outcome o = s.run({"yy", "1", "2", "ynnnn", "n"});
  EXPECT_NE(o.status, 0) << o.screen;
  for (const char* said : {" => Cannot copy pbso4.prf to yy2.prf: ", " => 1 of 2 runs failed: yy2.dat\n"})
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
  EXPECT_TRUE(fs::is_empty(s.dir.path / "yy2.prf"));
}

// One rule for the numbers of the console's and the window's series: from
// 0 up, with their own digits or zero-padded; a refusal says the rule.
TEST(SequentialSeries, NumbersFromZeroRunAndARefusalSaysTheRule) {
  struct Case {
    std::vector<std::string> files, items;
    std::vector<std::string> said;
    int status;
  };
  const std::vector<Case> cases = {
      {{"yy0.dat", "yy1.dat"}, {"yy", "0", "1", "nnnnn", "n"}, {"processing yy0.dat", "processing yy1.dat"}, 0},
      {{"yy00.dat", "yy01.dat"}, {"yy", "0", "1", "nnnnn", "n"}, {"processing yy00.dat", "processing yy01.dat"}, 0},
      {{"yy1.dat"}, {"yy", "-1", "1", "nnnnn", "n"}, {" => Abnormal end... Numbers of data files cannot be negative: -1 to 1\n => The data files of a series are named "
        "by the data-file code, the number (0 or more"},
       1},
      {{"yy1.dat"},
       {"zz", "1", "2", "nnnnn", "n"},
       {" => Abnormal end... Illegal format of names of data files! \n => No data file zz1.dat, nor zz01.dat to "
        "zz00000001.dat is there: the data files of a series are named by the data-file code, the number (0 or more",
        "as zz1.dat or zz001.dat"},
       1},
      // Files named by their numbers alone, given with their number as the
      // code: the rule names the extension alone.
      {{"435.dat", "436.dat"},
       {"435.dat", "435", "436", "nnnnn", "n"},
       {"No data file 435435.dat", "files named by their numbers alone (435.dat) are given by their extension alone, .dat"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items[0] + " " + c.items[1] + " " + c.items[2]);
    PbSO4_Series s("   2");
    for (const std::string& f : c.files) s.data(f);
    const testing::Console_Outcome o = s.run(c.items);
    EXPECT_EQ(o.status, c.status) << o.screen;
    for (const std::string& said : c.said) EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
  }
}

}  // namespace
}  // namespace engine::console
