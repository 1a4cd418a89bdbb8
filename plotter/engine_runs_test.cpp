#include "plotter/engine_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "guikit/system.h"
#include "plotter/command_table.h"
#include "plotter/commands.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using testing::Testdata;

std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The console programs and the terminal of the console prefix on PATH (the
// scripted backend records the starts; the programs are only looked for).
class EngineRuns : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    const std::filesystem::path bin = std::filesystem::path(folder_.path()) / "bin";
    std::filesystem::create_directories(bin);
    for (const char* name : {"xterm", "qvrn", "sarnoth"}) {
      std::ofstream(bin / name) << "#!/bin/sh\n";
      std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    }
    old_path_ = guikit::Environment("PATH");
    setenv("PATH", bin.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    Shell::TearDown();
  }
  std::string old_path_;
};

TEST_F(EngineRuns, SequentialDialogBuildsTheArgumentsAndCancelKeepsThem) {
  Plotter_State& st = Start();
  struct Case {
    std::vector<guikit::Field_Set> sets;
    std::string temperature_pick;  // chosen through the button, when not blank
    const char* args;
  };
  const Case cases[] = {
      {{{1326, "abc"}, {1407, "dat"}, {1402, "25"}, {1403, "1"}}, "",
       "cyc abc dat      1     25 Y N N N N"},
      // Blank fields leave no double blanks; the temperature file loses the
      // folder up to its last backslash.
      {{{1326, "abc"}, {1404, "1"}, {1710, "1"}}, "C:\\runs\\temps.txt",
       "cyc abc      1      2 N Y N N Y -temp temps.txt"},
  };
  for (const Case& c : cases) {
    if (!c.temperature_pick.empty()) {
      script().File(c.temperature_pick);
      script().Button(Sequential_Job_Dialog, 1711);
    }
    script().Button(Sequential_Job_Dialog, 1, c.sets);
    std::string args = "old", message = "x";
    EXPECT_EQ(Sequential_Run_Dialog(st, args, message), 0);
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(message, "");
  }
  script().File(folder_.path() + "/series/run.pcr");
  script().Button(Sequential_Job_Dialog, 1400);
  script().Button(Sequential_Job_Dialog, 1);
  std::string args, message;
  ASSERT_EQ(Sequential_Run_Dialog(st, args, message), 0);
  EXPECT_EQ(args, "cyc " + folder_.path() + "/series/run      1      2 N N N N N");

  script().Button(Sequential_Job_Dialog, 2, {{1326, "abc"}});
  args = "kept";
  EXPECT_EQ(Sequential_Run_Dialog(st, args, message), -1);
  EXPECT_EQ(args, "kept");
  EXPECT_EQ(message, "Cancelled");
}

// Runs on a control file: the engine is not started by the scripted kit,
// so the profile file the engine would write is put there beforehand.
TEST_F(EngineRuns, SingleRunPassesTheDataFileByTheControlFilesHead) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path() + "/my runs";
  std::filesystem::create_directories(dir);
  const std::string prf = Read_All(Testdata("corundum.prf"));
  std::ofstream(dir + "/cor.dat") << "data\n";
  std::ofstream(dir + "/cor.pcr") << "title\n!Job\n   0   5\n";
  std::ofstream(dir + "/cor.prf") << prf;
  std::ofstream(dir + "/multi.pcr") << "title\n! Files\n NPATT 2 1 1\n";
  std::ofstream(dir + "/multi_1.prf") << prf;
  std::ofstream(dir + "/sim.pcr") << "title\n!Job Npr\n  -3   5\n";
  std::ofstream(dir + "/sim.prf") << prf;
  std::ofstream(dir + "/run 1.new") << "title\n!Job\n   0\n";
  std::ofstream(dir + "/run 1.int") << "data\n";
  std::ofstream(dir + "/run 1.prf") << prf;

  struct Case {
    const char* chosen;
    std::vector<std::string> args;
    const char* last_file;
  };
  const Case cases[] = {
      {"cor.pcr", {"cor", "cor"}, "cor.pcr"},
      {"multi.pcr", {"multi"}, "multi.pcr"},
      {"sim.pcr", {"sim"}, "sim.pcr"},
      // A .new file is copied over the .pcr the engine reads; the blank
      // stays inside one argument.
      {"run 1.new", {"run 1", "run 1"}, "run 1.pcr"},
  };
  for (const Case& c : cases) {
    script().started.clear();
    st.nperfiles = 0;
    script().File(dir + "/" + c.chosen);
    ASSERT_EQ(Run_Engine_On_Pcr(st), 0) << c.chosen;
    EXPECT_EQ(st.nperfiles, 1);
    EXPECT_EQ(st.config.engine_last_file, c.last_file);
    ASSERT_EQ(script().started.size(), 1u);
    EXPECT_EQ(script().started[0].program, "wqvrn");
    EXPECT_EQ(script().started[0].args, c.args) << c.chosen;
    EXPECT_EQ(std::filesystem::current_path().string(), dir);
  }
  EXPECT_EQ(Read_All(dir + "/run 1.pcr"), "title\n!Job\n   0\n");
  EXPECT_EQ(st.config.engine_last_data, dir + "/run 1.int");
  EXPECT_TRUE(Boxes().empty());

  // A console engine runs inside the console with the prompt at the end;
  // a control file without data files of its code asks for one.
  // The preferences' engine and console prefix decide, not the start-up's.
  st.prefs.engine_executable = "qvrn";
  st.prefs.console_prefix = "xterm -e";
  st.config.console_prefix = "konsole -e";
  std::ofstream(dir + "/lone.pcr") << "title\n";
  std::ofstream(dir + "/lone.prf") << prf;
  script().File(dir + "/lone.pcr");
  script().File(dir + "/other.xy");
  script().started.clear();
  ASSERT_EQ(Run_Engine_On_Pcr(st), 0);
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "xterm");
  EXPECT_EQ(script().started[0].args,
            (std::vector<std::string>{"-e", guikit::Find_Program("qvrn"), "lone", "other.xy", "lprompt"}));
  EXPECT_EQ(st.config.engine_last_data, dir + "/other.xy");

  // Cancelling the data file starts nothing.
  script().File(dir + "/lone.pcr");
  script().files.push_back(guikit::File_Choice{});
  script().started.clear();
  EXPECT_EQ(Run_Engine_On_Pcr(st), Run_Cancelled);
  EXPECT_TRUE(script().started.empty());
}

TEST_F(EngineRuns, AFailedRunGivesTheSlotBackAndSaysWhy) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path();
  std::ofstream(dir + "/gone.pcr") << "title\n";
  std::ofstream(dir + "/gone.dat") << "data\n";
  std::ofstream(dir + "/bad.pcr") << "title\n";
  std::ofstream(dir + "/bad.dat") << "data\n";
  std::ofstream(dir + "/bad.prf") << "title\nnot a count line\n";
  struct Case {
    const char* chosen;
    std::string box;
  };
  // Through the menu command: one box, the run's.
  st.Runners.engine = [](Plotter_State& s) { return Run_Engine_On_Pcr(s); };
  for (const Case& c : {Case{"gone.pcr", "The run wrote no profile: gone.prf was not found"},
                        Case{"bad.pcr", "Unknown PRF Format: Error in number of columns (file bad.prf, line 2)"}}) {
    script().calls.clear();
    script().File(dir + "/" + c.chosen);
    Main_Commands().Run(st, cmd::Run_Engine);
    EXPECT_EQ(st.nperfiles, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.chosen;
  }
}

TEST_F(EngineRuns, PairDistributionRunLoadsTheProfileNamedLikeItsInput) {
  Plotter_State& st = Start();
  std::ofstream(folder_.path() + "/ni.prf") << Read_All(Testdata("corundum.prf"));
  st.prefs.console_prefix = "xterm -e";
  st.config.console_prefix = "konsole -e";
  Command_Run_PDF(st, "/elsewhere/ni.qrl");
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "xterm");
  EXPECT_EQ(script().started[0].args,
            (std::vector<std::string>{"-e", guikit::Find_Program(st.config.suite_programs[11]), "ni.qrl"}));
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_TRUE(st.PRF_Loaded);
  EXPECT_EQ(st.record(1).file_name, "ni.prf");
  EXPECT_EQ(st.Present_XSpace, "2theta");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace plotter
