// A series with a temperature file (the item "-temp" of the command), run
// by the built program in every form its command takes: typed with every
// item, as the plotter's Sequential command writes it (no final-prompt
// character), the name glued to "-temp".  A file that is not there, is no
// file or is not named, and one that does not give every data file of the
// series its temperature (the layouts a user tries first, an unreadable
// value, an empty file), is said on the screen, naming the file and its
// line, and no file of the series is run: the runs would take the
// temperatures of their data files, and the one line that says so would go
// to a listing the series deletes.  Windows line ends, tabs, comments and a
// byte-order mark are read as everywhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// PbSO4 over yy1.dat and yy2.dat, two cycles, with the sequential summary
// (Rpa -3), whose PARVAL lines give the temperature of every run.
struct PbSO4_Series {
  Scratch_Folder dir;
  PbSO4_Series() {
    const fs::path from = testing::Examples_Folder() / "pbso4";
    std::string pcr = Read_Text(from / "pbso4.pcr");
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"Rpa Sym Sho\n   0   1   0   0", "Rpa Sym Sho\n   0   1   0  -3"},
                               {"\n  20  0.10", "\n   2  0.10"}}) {
      const std::size_t at = pcr.find(a);
      EXPECT_NE(at, std::string::npos) << a;
      if (at != std::string::npos) pcr.replace(at, a.size(), b);
    }
    dir.write("pbso4.pcr", pcr);
    for (const char* data : {"yy1.dat", "yy2.dat"}) fs::copy_file(from / "pbso4.dat", dir.path / data);
  }
  testing::Console_Outcome run(const std::vector<std::string>& args) const {
    return testing::Run_Program(dir.folder(), args);
  }
  std::vector<float> temperatures() const {
    std::vector<float> t;
    std::istringstream seq(dir.read("pbso4.seq"));
    for (std::string line; std::getline(seq, line);) {
      if (line.rfind("PARVAL", 0) != 0) continue;
      std::istringstream s(line.substr(6));
      int count = 0;
      float v = 0.0f;
      if (s >> count >> v) t.push_back(v);
    }
    return t;
  }
};

const std::vector<std::string> Typed = {"seq", "pbso4", "yy", "1", "2", "nnnnn", "n", "0"};
const std::vector<std::string> Plotters = {"cyc", "pbso4", "yy", "1", "2", "N", "N", "N", "N", "N"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(SequentialTemperature, AFileThatCannotBeReadStopsTheSeriesBeforeItStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {with(Typed, {"-temp", "nosuch.txt"}), " => The temperature file nosuch.txt cannot be read: No such file or directory"},
      {with(Plotters, {"-temp", "nosuch.txt"}), " => The temperature file nosuch.txt cannot be read: No such file or directory"},
      {with(Typed, {"-tempnosuch.txt"}), " => The temperature file nosuch.txt cannot be read: No such file or directory"},
      {with(Typed, {"-temp", "temps"}), " => The temperature file temps is a folder, not a file"},
      {with(Typed, {"-temp"}), " => No temperature file is named after -temp"},
      {with(Plotters, {"-temp"}), " => No temperature file is named after -temp"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args.back());
    PbSO4_Series s;
    fs::create_directory(s.dir.path / "temps");
    const testing::Console_Outcome o = s.run(k.args);
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(k.said + "\n => No file of the series is run"), std::string::npos) << o.screen;
    EXPECT_EQ(o.screen.find("Normal end"), std::string::npos) << o.screen;
    EXPECT_FALSE(s.dir.exists("pbso4.log"));
    EXPECT_FALSE(s.dir.exists("pbso4.seq"));
  }
}

// The temperature file named in every form is read by every run.
TEST(SequentialTemperature, EveryFormOfTheCommandReadsTheFile) {
  for (const std::vector<std::string>& args :
       {with(Typed, {"-temp", "temps.txt"}), with(Typed, {"-temptemps.txt"}), with(Plotters, {"-temp", "temps.txt"}),
        with(Plotters, {"-temptemps.txt"}), with(Typed, {"-temp", "my temps.txt"})}) {
    SCOPED_TRACE(args.back());
    PbSO4_Series s;
    s.dir.write(args.back().rfind("my", 0) == 0 ? "my temps.txt" : "temps.txt",
                "yy1.dat  TSAMP  10.5\nyy2.dat  TSAMP  295.0\n");
    const testing::Console_Outcome o = s.run(args);
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Number of processed files:     2"), std::string::npos) << o.screen;
    EXPECT_EQ(s.temperatures(), (std::vector<float>{10.5f, 295.0f}));
  }
}

TEST(SequentialTemperature, AFileThatDoesNotGiveEveryDataFileItsTemperatureStopsTheSeries) {
  const std::string layout =
      " => Each data file of the series needs a line of the temperature file with its name and extension, the "
      "keyword TSAMP (in capitals) and the temperature, as in \"yy1.dat  TSAMP  295.0\"\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", " => The temperature file temps.txt is empty\n"},
      {"\n  \n", " => The temperature file temps.txt is empty\n"},
      {"yy1.dat  TSAMP  10.5\n", " => The temperature file temps.txt gives no temperature for yy2.dat\n" + layout},
      {"yy1.dat  tsamp  10.5\nyy2.dat  tsamp  295.0\n",
       " => The temperature file temps.txt gives no temperature for yy1.dat, yy2.dat (line 1 names yy1.dat without the "
       "keyword TSAMP)\n" + layout},
      {"yy1.dat  TSAMP=10.5\nyy2.dat  TSAMP  295.0\n",
       " => The temperature file temps.txt, line 1: the temperature of yy1.dat after TSAMP cannot be read: "
       "\"yy1.dat  TSAMP=10.5\" (\"=10.5\" is not one number)\n" + layout},
      {"yy1.dat  TSAMP  10.5\nyy2.dat  TSAMP  2x95\n",
       " => The temperature file temps.txt, line 2: the temperature of yy2.dat after TSAMP cannot be read: "
       "\"yy2.dat  TSAMP  2x95\" (\"2x95\" is not one number)\n" + layout},
      {"yy1.dat  TSAMP  6,778\nyy2.dat  TSAMP  295.0\n",
       " => The temperature file temps.txt, line 1: the temperature of yy1.dat after TSAMP cannot be read: "
       "\"yy1.dat  TSAMP  6,778\" (\"6,778\" has a decimal comma: write 6.778)\n" + layout},
      {"yy1.dat  TSAMP  10.5\nyy2.dat  TSAMP  295.0\nyy1.dat  TSAMP  20.0\n",
       " => The temperature file temps.txt, line 3: the temperature of yy1.dat after TSAMP cannot be read: "
       "\"yy1.dat  TSAMP  20.0\" (a second line for yy1.dat; the first is line 1)\n" + layout},
      {"yy1.dat  TSAMP  -5.0\nyy2.dat  TSAMP  295.0\n",
       " => The temperature file temps.txt, line 1: the temperature of yy1.dat after TSAMP cannot be read: "
       "\"yy1.dat  TSAMP  -5.0\" (\"-5.0\" is below 0 K)\n" + layout},
      {"xyy1.dat  TSAMP  10.5\nyy2.dat  TSAMP  295.0\n",
       " => The temperature file temps.txt gives no temperature for yy1.dat\n" + layout},
      {"6.778\n7.0\n", " => The temperature file temps.txt gives no temperature for yy1.dat, yy2.dat\n" + layout},
      {"yy1 6.778\nyy2 7.0\n", " => The temperature file temps.txt gives no temperature for yy1.dat, yy2.dat\n" + layout},
      {"yy1.dat 6.778\nyy2.dat 7.0\n",
       " => The temperature file temps.txt gives no temperature for yy1.dat, yy2.dat (line 1 names yy1.dat without the "
       "keyword TSAMP)\n" + layout},
  };
  for (const auto& [text, said] : cases) {
    SCOPED_TRACE(text);
    for (const std::vector<std::string>& args : {with(Typed, {"-temp", "temps.txt"}), with(Plotters, {"-temp", "temps.txt"})}) {
      PbSO4_Series s;
      s.dir.write("temps.txt", text);
      const testing::Console_Outcome o = s.run(args);
      EXPECT_NE(o.status, 0) << o.screen;
      EXPECT_NE(o.screen.find(said + " => No file of the series is run\n"), std::string::npos) << o.screen;
      EXPECT_FALSE(s.dir.exists("pbso4.log"));
      EXPECT_FALSE(s.dir.exists("pbso4.seq"));
    }
  }
}

// Without a temperature file, a run whose data file gives no temperature
// (its TEMP line taken out) is said at the end: the series file gives it 0 K.
TEST(SequentialTemperature, RunsWithoutATemperatureAreSaid) {
  PbSO4_Series s;
  std::string bare = s.dir.read("yy2.dat");
  bare.erase(bare.find("TEMP   295.0\n"), 13);
  s.dir.write("yy2.dat", bare);
  const testing::Console_Outcome o = s.run(Typed);
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" => No temperature was found for 1 of 2 runs: their data files give none and no temperature "
                          "file is named (-temp), so pbso4.seq gives them 0 K: yy2.dat\n"),
            std::string::npos)
      << o.screen;
  EXPECT_EQ(s.temperatures(), (std::vector<float>{295.0f, 0.0f}));
}

// The valid files users write: Windows line ends, tabs, comment lines, a
// byte-order mark, the unit after the value.
TEST(SequentialTemperature, TheValidFilesUsersWriteAreRead) {
  struct Case {
    std::string text;
    std::vector<float> temperatures;
  };
  const std::vector<Case> cases = {
      {"yy1.dat  TSAMP  10.5\r\nyy2.dat  TSAMP  295.0\r\n", {10.5f, 295.0f}},
      {"\xEF\xBB\xBF! my temperatures\nyy1.dat\tTSAMP\t10.5\n# yy2 below\nyy2.dat TSAMP 295.0 K\n", {10.5f, 295.0f}},
      // Names matched whole: a folder before one, another name that holds it.
      {"scans/yy1.dat  TSAMP  10.5\nxyy2.dat  TSAMP  3.0\n\"yy2.dat\"  TSAMP  295.0\n", {10.5f, 295.0f}},
      // Temperatures wider than their column are written whole.
      {"yy1.dat  TSAMP  0\nyy2.dat  TSAMP  1.5e8\n", {0.0f, 1.5e8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PbSO4_Series s;
    s.dir.write("temps.txt", c.text);
    const testing::Console_Outcome o = s.run(with(Typed, {"-temp", "temps.txt"}));
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(s.temperatures(), c.temperatures);
    EXPECT_EQ(s.dir.read("pbso4.seq").find('*'), std::string::npos);
  }
}

}  // namespace
}  // namespace engine::console

namespace engine::console {
namespace {

// A multi-pattern series names its data files in its control file, whose
// runs advance them: a run whose data file the temperature file does not
// give is said on the screen when it ends, and the series fails.
TEST(SequentialTemperature, AMultiPatternRunWithoutItsTemperatureIsSaid) {
  PbSO4_Series s;
  std::string pcr = s.dir.read("pbso4.pcr");
  pcr.replace(pcr.find("\npbso4.dat\n"), 11, "\nscan_1.dat\n");
  s.dir.write("pbso4.pcr", pcr);
  for (const char* data : {"scan_1.dat", "scan_2.dat"}) fs::copy_file(s.dir.path / "yy1.dat", s.dir.path / data);
  s.dir.write("temps.txt", "scan_1.dat  TSAMP  10.5\n");
  const testing::Console_Outcome o = s.run({"seq", "pbso4", "multi_pattern", "1", "2", "nnnnn", "n", "-temp", "temps.txt"});
  EXPECT_EQ(o.status, 1) << o.screen;
  for (const char* said :
       {" => The run on scan_2.dat failed:\n     => The temperature file temps.txt gives no temperature for scan_2.dat "
        "(pattern 1): the data file's own, 295.00, is taken\n",
        " => 1 of 2 runs failed: scan_2.dat\n"})
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
  EXPECT_EQ(o.screen.find("Normal end"), std::string::npos) << o.screen;
  EXPECT_EQ(s.temperatures(), (std::vector<float>{10.5f, 295.0f}));
}

}  // namespace
}  // namespace engine::console
