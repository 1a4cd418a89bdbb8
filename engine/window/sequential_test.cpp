#include "engine/window/sequential.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run/run_files.h"
#include "engine/window/main_window.h"
#include "engine/window/window_test_support_test.h"
#include "guikit/dialogs.h"

namespace engine::window {
namespace {

namespace fs = std::filesystem;
using testing::Window_Test;

// A run driver that runs nothing but writes the files named in `writes`
// (each holding its name) as a run writes its outputs: the data files of
// the runs are recorded; the job's model gets `phases` phases.
struct Series_Runs {
  std::vector<std::string> data;
  std::vector<bool> window_option;
  std::vector<std::string> writes;
  int phases = 1;
  void install(Shell& shell) {
    shell.Run_Driver = [this](run::Run_Context& rc, std::optional<int> option) {
      data.push_back(rc.Data_File[0] + rc.Data_Ext[0]);
      window_option.push_back(option.has_value());
      rc.Model.Nph = phases;
      rc.Model.NPATT = 1;
      for (const std::string& name : writes) {
        run::Output_File out(rc, name, {});
        *out << name;
      }
    };
  }
};

TEST(SequentialCommand, ItemsOfTheCommandText) {
  const auto s = Parse_Series("x data.xy 1 3 y n Y 5 -temp  temps.txt");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Code, "x");
  EXPECT_EQ(s->Data_Code, "data");
  EXPECT_EQ(s->Data_Ext, ".xy");
  EXPECT_EQ(s->First, 1);
  EXPECT_EQ(s->Last, 3);
  EXPECT_TRUE(s->Save_Prf);
  EXPECT_FALSE(s->Save_Hkl);
  EXPECT_TRUE(s->Save_Mic);
  EXPECT_FALSE(s->Save_Dis);
  EXPECT_EQ(s->Start_Count, 5);
  EXPECT_TRUE(s->Temperature_Given);
  EXPECT_EQ(s->Temperature_File, "temps.txt");
  const auto plain = Parse_Series("x yy 10 1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Data_Ext, ".dat");
  EXPECT_FALSE(plain->Save_Prf);
  EXPECT_TRUE(Parse_Series("x run_multi_pattern 1 2")->Multi_Pattern);
  for (const char* bad : {"x", "x yy", "x yy 1", "x yy a b"}) EXPECT_FALSE(Parse_Series(bad)) << bad;
  EXPECT_EQ(Series_Number(0, 0), "0");
  EXPECT_EQ(Series_Number(7, 3), "007");
  EXPECT_EQ(Series_Number(1234, 3), "1234");
}

TEST(SequentialSeries, NameFormsAndDirections) {
  struct Case {
    const char* command;
    std::vector<const char*> files;
    std::vector<std::string> runs;
    const char* numbers = "";  // the log's line of the numbers, when it matters
  } cases[] = {
      {"x yy 1 3", {"yy1.dat", "yy3.dat"}, {"yy1.dat", "yy3.dat"}, "    between  numbers    1 and    3\n"},
      {"x yy.xy 3 1", {"yy1.xy", "yy2.xy", "yy3.xy"}, {"yy3.xy", "yy2.xy", "yy1.xy"}},
      {"x yy 9 10", {"yy009.dat", "yy010.dat"}, {"yy009.dat", "yy010.dat"}},
      {"x yy 0 1", {"yy0.dat", "yy1.dat"}, {"yy0.dat", "yy1.dat"}},  // 0 is written "0"
      // A dot in a folder's name is no extension's.
      {"x scan.2026/yy 1 2", {"scan.2026/yy1.dat", "scan.2026/yy2.dat"}, {"scan.2026/yy1.dat", "scan.2026/yy2.dat"}},
      {"x ./yy.xy 1 1", {"yy1.xy"}, {"./yy1.xy"}},
      // Numbers wider than their 4 columns are written whole.
      {"x yy 123456 123457", {"yy123456.dat", "yy123457.dat"}, {"yy123456.dat", "yy123457.dat"},
       "    between  numbers 123456 and 123457\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Window_Test t;
    t.dir.write("x.pcr", "x\n");
    for (const char* f : c.files) {
      fs::create_directories((t.dir.path / f).parent_path());
      t.dir.write(f, "");
    }
    Series_Runs runs;
    runs.install(t.shell);
    Start_Up(t.shell, {});
    Run_Sequential(t.shell, c.command);
    EXPECT_EQ(runs.data, c.runs);
    EXPECT_TRUE(std::none_of(runs.window_option.begin(), runs.window_option.end(), [](bool b) { return b; }));
    EXPECT_EQ(t.dir.read("x_init_save.pcr"), "x\n");
    EXPECT_NE(t.pane_text().find(" => Normal end...Details in x.log file"), std::string::npos);
    EXPECT_NE(t.dir.read("x.log").find(c.numbers), std::string::npos) << t.dir.read("x.log");
  }
}

TEST(SequentialSeries, RefusedSeries) {
  Window_Test t;
  t.dir.write("x.pcr", "x\n");
  t.dir.write("yy1.dat", "");
  Series_Runs runs;
  runs.install(t.shell);
  Start_Up(t.shell, {});
  // Negative numbers, and names of no form found: an error box, no run.
  Run_Sequential(t.shell, "x yy -1 1");
  Run_Sequential(t.shell, "x zz 1 2");
  EXPECT_TRUE(runs.data.empty());
  const auto boxes = t.script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].texts[0], "Abnormal end... Numbers of data files cannot be negative: -1 to 1");
  EXPECT_EQ(boxes[1].texts[0], "Abnormal end... Illegal format of data files' names!: zz01");
  EXPECT_NE(t.pane_text().find(" =>  Initial file name: zz1.dat"), std::string::npos);
  // The rule of the names, said after each refusal.
  EXPECT_NE(t.pane_text().find(" => The data files of a series are named by the data-file code"), std::string::npos)
      << t.pane_text();
  EXPECT_NE(t.pane_text().find(" => No data file zz1.dat, nor zz01.dat to zz00000001.dat is there"), std::string::npos);
  // A command without the numbers ends the program after the stop box.
  EXPECT_THROW(Run_Sequential(t.shell, "x yy"), run::Program_Stop);
  EXPECT_NE(t.pane_text().find("  ==> Error in command line! cmd_line=x yy"), std::string::npos);
  EXPECT_EQ(t.script.Calls("message_box").back().texts[0], "Quorvane stopped!");
}

// A control file named as a data file that is not the series' last: its
// listing and summary (always kept) and the results asked for would be the
// files of every later run, so the series is refused, from the command
// line and from the dialog; with that data file last it runs.
TEST(SequentialSeries, ResultsUnderTheNamesOfTheRunsOwnFilesAreRefused) {
  const std::string box =
      "Abnormal end... The results kept for yy1.dat (yy1.prf, yy1.out, yy1.sum) have the names of files that every run of "
      "yy1.pcr writes: the later runs of the series would write over them; give the control file a code that is no "
      "data file's name (nor one followed by \"_\")";
  Window_Test t;
  t.dir.write("yy1.pcr", "x\n");
  t.dir.write("yy1.dat", "");
  t.dir.write("yy2.dat", "");
  Series_Runs runs;
  runs.install(t.shell);
  Start_Up(t.shell, {});
  Run_Sequential(t.shell, "yy1 yy 1 2 y");
  t.script.Answer(Sequential_Dialog, 1, {{1007, "yy1"}, {1009, "yy"}, {1014, "1"}, {1015, "2"}, {1017, "1"}});
  t.script.Menu(Cmd_Sequential);
  t.script.Menu(Cmd_Load);
  t.script.Menu(Cmd_Exit);
  while (Dispatch_Event(t.shell, guikit::Next_Event(true))) {
  }
  EXPECT_TRUE(runs.data.empty());
  const auto boxes = t.script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) EXPECT_EQ(b.texts[0], box);
  EXPECT_FALSE(t.dir.exists("yy1.log"));
  Run_Sequential(t.shell, "yy1 yy 2 1 y");
  EXPECT_EQ(runs.data, (std::vector<std::string>{"yy2.dat", "yy1.dat"}));
  EXPECT_TRUE(t.script.problems.empty()) << t.script.problems.front();
}

TEST(SequentialSeries, ResultCopiesKeepEveryDigitOfThePhaseNumber) {
  Window_Test t;
  t.dir.write("x.pcr", "x\n");
  t.dir.write("yy1.dat", "");
  Series_Runs runs;
  runs.writes = {"x.prf", "x12.hkl", "x_strain_12.str", "x_3.dis", "x.out", "x.sum"};
  runs.phases = 12;
  runs.install(t.shell);
  Start_Up(t.shell, {});
  Run_Sequential(t.shell, "x yy 1 1 yyyy");
  EXPECT_EQ(t.dir.read("yy1.prf"), "x.prf");
  EXPECT_EQ(t.dir.read("yy1_12.hkl"), "x12.hkl");
  EXPECT_EQ(t.dir.read("yy1_strain_12.str"), "x_strain_12.str");
  EXPECT_EQ(t.dir.read("yy1_3.dis"), "x_3.dis");
  // The run's listing and summary are kept under the data file's name.
  EXPECT_EQ(t.dir.read("yy1.out"), "x.out");
  EXPECT_EQ(t.dir.read("yy1.sum"), "x.sum");
  EXPECT_FALSE(t.dir.exists("x.out"));
}

TEST(SequentialSeries, OptionsDialog) {
  Window_Test t;
  t.dir.write("x.pcr", "x\n");
  t.dir.write("run2.dat", "");
  Series_Runs runs;
  runs.install(t.shell);
  Start_Up(t.shell, {});
  // Browse fills the code; OK with an empty extension takes ".dat".
  t.script.Answer(Sequential_Dialog, 1002);
  t.script.File((t.dir.path / "x.pcr").string());
  t.script.Answer(Sequential_Dialog, 1, {{1009, "run"}, {1014, "2"}, {1015, "2"}, {1017, "1"}});
  t.script.Menu(Cmd_Sequential);
  t.script.Menu(Cmd_Load);
  // Cancelled the next time.
  t.script.Answer(Sequential_Dialog, 2);
  t.script.Menu(Cmd_Load);
  t.script.Menu(Cmd_Exit);
  while (Dispatch_Event(t.shell, guikit::Next_Event(true))) {
  }
  EXPECT_EQ(runs.data, std::vector<std::string>{"run2.dat"});
  // The starting control file is kept, as a command's series keeps it.
  EXPECT_EQ(t.dir.read("x_init_save.pcr"), "x\n");
  EXPECT_NE(t.pane_text().find(" =>  Sequential run of Quorvane cancelled!"), std::string::npos);
  EXPECT_TRUE(t.script.problems.empty()) << t.script.problems.front();
}

TEST(SequentialDialog, TableOfTheDialog) {
  Define_Sequential_Dialog();
  const guikit::Dialog_Spec* d = guikit::Dialog_Description(Sequential_Dialog);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title, "Quorvane Sequential Options");
  struct Row {
    int id;
    guikit::Control kind;
    const char* label;
  } rows[] = {{1010, guikit::Control::Group, "Starting PCR File"},
              {1007, guikit::Control::Text, ""},
              {1002, guikit::Control::Push_Button, "Browse"},
              {1006, guikit::Control::Group, "Data File Code"},
              {1009, guikit::Control::Text, ""},
              {1008, guikit::Control::Label, "Extension:"},
              {1011, guikit::Control::Text, ""},
              {1012, guikit::Control::Label, "First:"},
              {1014, guikit::Control::Spin, ""},
              {1013, guikit::Control::Label, "Last:"},
              {1015, guikit::Control::Spin, ""},
              {1016, guikit::Control::Group, "Options"},
              {1017, guikit::Control::Check, "Save PRF files"},
              {1018, guikit::Control::Check, "Save HKL files of each phase"},
              {1019, guikit::Control::Check, "Save MIC/STR/SIZ files of each phase"},
              {1020, guikit::Control::Check, "Save DIS files of each phase"},
              {1001, guikit::Control::Check, "Save CALC files"},
              {1021, guikit::Control::Label, "Temperature file:"},
              {1022, guikit::Control::Text, ""},
              {1, guikit::Control::Push_Button, "OK"},
              {2, guikit::Control::Push_Button, "Cancel"}};
  ASSERT_EQ(d->controls.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(d->controls[i].id, rows[i].id);
    EXPECT_EQ(d->controls[i].kind, rows[i].kind) << rows[i].id;
    EXPECT_EQ(d->controls[i].label, rows[i].label);
  }
}

// A temperature file that cannot be read stops the series before its first
// file: an error box names the file and why, and nothing of the series is
// written (no log, no copy of the starting control file).
TEST(SequentialSeries, ATemperatureFileThatCannotBeReadRunsNoFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"x yy 1 1 -temp nosuch.txt",
       "Abnormal end... The temperature file nosuch.txt cannot be read: No such file or directory"},
      {"x yy 1 1 y n -tempnosuch.txt",
       "Abnormal end... The temperature file nosuch.txt cannot be read: No such file or directory"},
      {"x yy 1 1 -temp", "Abnormal end... No temperature file is named after -temp"},
  };
  for (const auto& [command, box] : cases) {
    SCOPED_TRACE(command);
    Window_Test t;
    t.dir.write("x.pcr", "x\n");
    t.dir.write("yy1.dat", "");
    Series_Runs runs;
    runs.install(t.shell);
    Start_Up(t.shell, {});
    Run_Sequential(t.shell, command);
    EXPECT_TRUE(runs.data.empty());
    const auto boxes = t.script.Calls("message_box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].texts[0], box);
    EXPECT_FALSE(t.dir.exists("x.log"));
    EXPECT_FALSE(t.dir.exists("x_init_save.pcr"));
  }
  // The file there: the series runs.
  Window_Test t;
  t.dir.write("x.pcr", "x\n");
  t.dir.write("yy1.dat", "");
  t.dir.write("temps.txt", "yy1.dat TSAMP 10\n");
  Series_Runs runs;
  runs.install(t.shell);
  Start_Up(t.shell, {});
  Run_Sequential(t.shell, "x yy 1 1 -temptemps.txt");
  EXPECT_EQ(runs.data, std::vector<std::string>{"yy1.dat"});
}

// A listing whose copy fails stays under the code's name, said in the pane
// with the series' end; a series named as its data file keeps its listing
// and summary, which are their own copies.  A result file there that the
// run did not write (an earlier run's) is not copied under the data file's
// name.
TEST(SequentialSeries, AListingWhoseCopyFailsOrThatIsItsOwnCopyStays) {
  {
    Window_Test t;
    t.dir.write("x.pcr", "x\n");
    t.dir.write("yy1.dat", "");
    t.dir.write("x.prf", "an earlier run's profile\n");
    fs::create_directory(t.dir.path / "yy1.out");
    Series_Runs runs;
    runs.writes = {"x.out", "x.sum"};
    runs.install(t.shell);
    Start_Up(t.shell, {});
    Run_Sequential(t.shell, "x yy 1 1 y");
    EXPECT_EQ(t.dir.read("x.out"), "x.out");
    EXPECT_FALSE(t.dir.exists("x.sum"));
    EXPECT_EQ(t.dir.read("yy1.sum"), "x.sum");
    EXPECT_FALSE(t.dir.exists("yy1.prf"));
    const std::string pane = t.pane_text();
    EXPECT_NE(pane.find(" => Cannot keep x.out as yy1.out: "), std::string::npos) << pane;
    EXPECT_NE(pane.find(" => The series ended with errors (see above)...Details in x.log file"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Normal end"), std::string::npos) << pane;
  }
  Window_Test t;
  t.dir.write("yy1.pcr", "yy1\n");
  t.dir.write("yy1.dat", "");
  Series_Runs runs;
  runs.writes = {"yy1.out", "yy1.sum", "yy1.prf"};
  runs.install(t.shell);
  Start_Up(t.shell, {});
  Run_Sequential(t.shell, "yy1 yy 1 1 y");
  for (const char* f : {"yy1.out", "yy1.sum", "yy1.prf"}) EXPECT_EQ(t.dir.read(f), f);
  EXPECT_NE(t.pane_text().find(" => Normal end...Details in yy1.log file"), std::string::npos) << t.pane_text();
}

// The listing and summary kept under the data file's name, and the log,
// replace no file of the user's: each is kept as NAME.bak first.
TEST(SequentialSeries, KeptListingsAndTheLogKeepTheUsersFiles) {
  Window_Test t;
  t.dir.write("x.pcr", "x\n");
  t.dir.write("yy1.dat", "");
  const std::string users = "my notes on yy1\n";
  for (const char* f : {"yy1.out", "yy1.sum", "x.log"}) t.dir.write(f, users);
  Series_Runs runs;
  runs.writes = {"x.out", "x.sum"};
  runs.install(t.shell);
  Start_Up(t.shell, {});
  Run_Sequential(t.shell, "x yy 1 1");
  for (const char* f : {"yy1.out", "yy1.sum", "x.log"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(t.dir.read(std::string(f) + ".bak"), users);
    EXPECT_NE(t.pane_text().find(std::string(f) + " is replaced: the old file is kept as " + f + ".bak"),
              std::string::npos)
        << t.pane_text();
  }
  EXPECT_EQ(t.dir.read("yy1.out"), "x.out");
}

}  // namespace
}  // namespace engine::window
