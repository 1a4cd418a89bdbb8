#include "engine/window/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/window/window_test_support_test.h"
#include "guikit/dialogs.h"
#include "guikit/system.h"

namespace engine::window {
namespace {

namespace fs = std::filesystem;
using testing::Window_Test;

// A run driver that runs nothing: the job's code and data file are kept.
struct Recorded_Jobs {
  std::vector<std::string> jobs;
  std::vector<bool> window_option;
  void install(Shell& shell) {
    shell.Run_Driver = [this](run::Run_Context& rc, std::optional<int> option) {
      jobs.push_back(rc.Code + "|" + rc.Data_File[0] + rc.Data_Ext[0]);
      window_option.push_back(option.has_value());
    };
  }
};

TEST(MessageWindow, LinesTakeTheWindowsForm) {
  Window_Test t;
  Start_Up(t.shell, {});
  run::Run_Context& rc = t.shell.rc;
  run::Write_Msg(rc, "");
  run::Write_Msg(rc, "=> as it is");
  run::Write_Msg(rc, std::string("Word") + std::string(508, ' '));
  run::Write_Msg_Num(rc, "=a", 7, 0.0f, 1);
  run::Write_Msg_Num(rc, " count", 12, 0.5f, 3);
  run::Write_Msg_Num(rc, " big", 0, 12346.0f, 2);
  run::Append_Pane_Line(rc, "pane   ");
  EXPECT_EQ(t.pane(), (std::vector<std::string>{"", "=> as it is", " =>Word", "   =a       7",
                                                 " => count      12and   0.5000", " => big  0.1235E+05", "pane"}));
  // Boxes: the stop box and the error box with their titles and icons.
  t.script.buttons = {1, 1};
  run::Error_Box(rc, "! Error opening the x.pcr file !  ");
  EXPECT_THROW(run::Stop_Warning_Box(rc, "QUORVANE INTERRUPTED", 1), run::Program_Stop);
  const auto boxes = t.script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].texts, (std::vector<std::string>{"! Error opening the x.pcr file !", "Error Message"}));
  EXPECT_EQ(boxes[0].numbers[1], guikit::Icon_Exclamation);
  EXPECT_EQ(boxes[1].texts[1], "Stop/Warning Box");
  EXPECT_EQ(boxes[1].numbers[1], guikit::Icon_Stop);
}

TEST(StartUp, WindowFactorOfTheDimensionFile) {
  Window_Test t;
  struct Case {
    const char* text;
    float factor;
  } cases[] = {{"MaxPOINT 100\nshorten = 0.5\nshorten=0.9\n", 0.5f},
               {"shorten = abc\n", 0.7f},
               {"shorten 0.5\n", 0.7f},
               {"nothing\n", 0.7f}};
  for (const Case& c : cases) {
    t.dir.write("quorvane.dim", c.text);
    EXPECT_FLOAT_EQ(Read_Window_Factor((t.dir.path / "quorvane.dim").string(), 0.7f), c.factor) << c.text;
  }
  t.dir.write("quorvane.dim", "shorten = 0.5\n");
  Start_Up(t.shell, {});
  const auto opened = guikit::Window_Size(guikit::Main_Window);
  EXPECT_EQ(opened.width, t.script.screen_width / 2);
  EXPECT_EQ(opened.height, t.script.screen_height / 2);
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "Quorvane Program");
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Normal));
  EXPECT_FALSE(guikit::Menu_Checked(Cmd_Sequential));
}

TEST(StartUp, LastFolderFileIsReadAndRewrittenAtExit) {
  Window_Test t;
  const fs::path work = t.dir.path / "work";
  fs::create_directory(work);
  t.dir.write(".quorvane_dir", work.string() + "\nold\n");
  Recorded_Jobs jobs;
  jobs.install(t.shell);
  t.script.Menu(Cmd_Run);
  t.script.Close();
  EXPECT_EQ(Engine_Main(t.shell, {}), 0);
  EXPECT_EQ(t.shell.rc.Work_Folder, work.string() + "/");
  EXPECT_EQ(fs::current_path(), work);
  // Run before any job runs the code held (blank) and records the folder.
  EXPECT_EQ(jobs.jobs, std::vector<std::string>{"|"});
  EXPECT_EQ(t.dir.read(".quorvane_dir"), work.string() + "/\n\n");
  // Without the file, it is made in the home folder and filled at exit.
  Window_Test u;
  Recorded_Jobs none;
  none.install(u.shell);
  u.script.Close();
  Engine_Main(u.shell, {});
  // No job settled a folder: the file made at start stays empty rather than
  // holding two blank lines.
  EXPECT_EQ(u.dir.read(".quorvane_dir"), "");
}

// A run from the command line that ends the program on a bad control file
// leaves the last-folder file as it was before the start (the file is
// rewritten only at Run and at exit, which such a run never reaches).
TEST(StartUp, ARunThatEndsTheProgramKeepsTheLastFolder) {
  Window_Test t;
  const fs::path work = t.dir.path / "work";
  fs::create_directory(work);
  t.dir.write(".quorvane_dir", work.string() + "/\ngood\n");
  t.dir.write("bad.pcr", "bad\n!Job\n   0\nnot a control file\n");
  t.dir.write("bad.dat", "");
  t.script.buttons = {1, 1, 1, 1};
  EXPECT_THROW(Start_Up(t.shell, {"bad"}), run::Program_Stop);
  EXPECT_FALSE(t.script.Calls("message_box").empty());
  EXPECT_EQ(t.dir.read(".quorvane_dir"), work.string() + "/\ngood\n");
  // The next start opens in that folder, and its exit keeps it.
  Window_Test u;
  u.dir.write(".quorvane_dir", work.string() + "/\ngood\n");
  u.script.Close();
  Engine_Main(u.shell, {});
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_EQ(u.dir.read(".quorvane_dir"), work.string() + "/\n\n");
}

TEST(CommandLine, ControlFileNamesAndDataFileSearch) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
    std::string job;  // code|data file
  } cases[] = {
      {{"Test.PCR"}, {"Test.pcr", "Test.xys"}, "Test|Test.xys"},
      {{"Test.pCr"}, {"Test.pCr.pcr", "Test.pCr.dat"}, "Test.pCr|Test.pCr.dat"},
      {{"\"my run\"", "obs.xy"}, {"my run.pcr", "obs.xy", "my run.dat"}, "my run|obs.xy"},
      {{"x", "missing"}, {"x.pcr", "x1.int"}, "x|x.int"},
      {{"multi"}, {"multi.pcr"}, "multi|"},
      {{"calc"}, {"calc.pcr"}, "calc|calc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Window_Test t;
    for (const std::string& f : c.files) t.dir.write(f, "title\n!Job Npr\n   0   5\n");
    t.dir.write("multi.pcr", "title\nNPATT 2 1 1\n");
    t.dir.write("calc.pcr", "title\n!Nph\n   1\n!Job Npr\n  -3   5\n");
    Recorded_Jobs jobs;
    jobs.install(t.shell);
    Start_Up(t.shell, c.args);
    ASSERT_EQ(jobs.jobs.size(), 1u);
    EXPECT_EQ(jobs.jobs[0], c.job);
    EXPECT_TRUE(jobs.window_option[0]);
    EXPECT_TRUE(t.script.Calls("select_file").empty());
    EXPECT_TRUE(t.shell.Job_Done);
  }
}

TEST(CommandLine, AbsolutePathIsKeptAndAMissingFileIsReported) {
  Window_Test t;
  const fs::path other = t.dir.path / "elsewhere";
  fs::create_directory(other);
  std::ofstream(other / "abs.pcr") << "t\n!Job\n 0\n";
  std::ofstream(other / "abs.dat") << "";
  Recorded_Jobs jobs;
  jobs.install(t.shell);
  Start_Up(t.shell, {(other / "abs.pcr").string()});
  EXPECT_EQ(t.shell.rc.Work_Folder, other.string() + "/");
  EXPECT_EQ(jobs.jobs, std::vector<std::string>{"abs|abs.dat"});
  // A control file that does not open: the box, and the job still starts
  // after the data-file dialog (cancelled here).
  Window_Test u;
  Recorded_Jobs more;
  more.install(u.shell);
  u.script.files.push_back(guikit::File_Choice{});
  Start_Up(u.shell, {"none"});
  const auto boxes = u.script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts[0], "! Error opening the none.pcr file !");
  EXPECT_EQ(more.jobs, std::vector<std::string>{"none|"});
}

TEST(MainMenu, ModesEditAndLoad) {
  Window_Test t;
  t.dir.write("a.pcr", "t\n!Job\n 0\n");
  t.dir.write("a.dat", "");
  Recorded_Jobs jobs;
  jobs.install(t.shell);
  t.script.Menu(Cmd_Edit_PCR);  // before any job: nothing
  t.script.Menu(Cmd_Load);
  t.script.File((t.dir.path / "a.pcr").string());
  t.script.Menu(Cmd_Edit_PCR);
  t.script.Menu(Cmd_Sequential);
  t.script.Menu(40002);
  t.script.Menu(Cmd_Exit);
  Start_Up(t.shell, {});
  while (Dispatch_Event(t.shell, guikit::Next_Event(true))) {
  }
  EXPECT_EQ(jobs.jobs, std::vector<std::string>{"a|a.dat"});
  ASSERT_EQ(t.script.started.size(), 1u);
  EXPECT_EQ(t.script.started[0].program, "tolvex");
  EXPECT_EQ(t.script.started[0].args, std::vector<std::string>{"a.pcr"});
  EXPECT_FALSE(t.script.started[0].wait);
  EXPECT_EQ(t.shell.rc.Sequential_Mode, 1);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Sequential));
  EXPECT_FALSE(guikit::Menu_Checked(Cmd_Normal));
  Exit_Sequence(t.shell);
  EXPECT_EQ(t.dir.read(".quorvane_dir"), t.dir.folder() + "\na\n");
}

// Every command of the menu has a handler and every handled command a menu
// item.
TEST(MainMenu, TheMenuAndItsHandlersAgree) { EXPECT_EQ(Main_Commands().Check(), std::vector<std::string>{}); }

// An editor that cannot be started is named with where it was looked for.
TEST(MainMenu, AnEditorThatCannotBeStartedIsNamed) {
  Window_Test t;
  guikit::Backend b = guikit::Current_Backend();
  b.start = [](const std::string& program, const std::vector<std::string>&, const std::string&, bool) {
    return guikit::Process_Result{false, 0, "Program not found: " + program + " (looked for in /x/bin)"};
  };
  guikit::Set_Backend(b);
  t.dir.write("a.pcr", "t\n!Job\n 0\n");
  t.dir.write("a.dat", "");
  Recorded_Jobs jobs;
  jobs.install(t.shell);
  t.script.Menu(Cmd_Load);
  t.script.File((t.dir.path / "a.pcr").string());
  t.script.Menu(Cmd_Edit_PCR);
  t.script.Menu(Cmd_Exit);
  Start_Up(t.shell, {});
  while (Dispatch_Event(t.shell, guikit::Next_Event(true))) {
  }
  std::string shown;
  for (const auto& c : t.script.Calls("message_box")) shown += c.texts.at(0) + "\n";
  EXPECT_NE(shown.find("a.pcr"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Program not found: tolvex (looked for in /x/bin)"), std::string::npos) << shown;
}

}  // namespace
}  // namespace engine::window
