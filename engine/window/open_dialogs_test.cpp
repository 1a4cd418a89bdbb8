#include "engine/window/open_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/window/main_window.h"
#include "engine/window/window_test_support_test.h"

namespace engine::window {
namespace {

using testing::Window_Test;

const char* const plain_pcr = "title\n!Nph\n 1\n!Job Npr\n   0   5\n";

TEST(ChooseJobFiles, DataFileByTheControlFilesFirstLines) {
  struct Case {
    const char* pcr;
    std::vector<const char*> files;
    const char* data;  // Data_File + Data_Ext
  } cases[] = {
      {"t\n!Job\n   2   5\n", {}, "x"},              // a calculation: no data file
      {"t\n! c\n  -3   5\n", {}, "x"},
      {"t\nNPATT 2 1 1\nW_PAT 1 1\n!Job\n 0\n", {}, "x"},  // multi-pattern
      {plain_pcr, {"x1.int"}, "x.int"},
      {plain_pcr, {"x.xys", "x.csv"}, "x.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcr);
    Window_Test t;
    Start_Up(t.shell, {});
    t.dir.write("x.pcr", c.pcr);
    for (const char* f : c.files) t.dir.write(f, "");
    t.script.File((t.dir.path / "x.pcr").string());
    EXPECT_EQ(Choose_Job_Files(t.shell), 0);
    EXPECT_EQ(t.shell.rc.Code, "x");
    EXPECT_EQ(t.shell.rc.Work_Folder, t.dir.folder());
    EXPECT_EQ(t.shell.rc.Data_File[0] + t.shell.rc.Data_Ext[0], c.data);
    EXPECT_EQ(t.script.Calls("select_file").size(), 1u);
  }
}

TEST(ChooseJobFiles, DialogsAndTheirCancels) {
  Window_Test t;
  Start_Up(t.shell, {});
  t.dir.write("x.pcr", plain_pcr);
  // The control-file dialog: its title, filter and initial folder.
  t.script.files.push_back(guikit::File_Choice{});
  EXPECT_EQ(Choose_Job_Files(t.shell), -1);
  const auto first = t.script.Calls("select_file");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(std::find(first[0].texts.begin(), first[0].texts.end(), "Select input PCR file"), first[0].texts.end());
  EXPECT_NE(std::find(first[0].texts.begin(), first[0].texts.end(), "PCR files|*.pcr;*.new|"), first[0].texts.end());
  // No data file next to it: the data-file dialog, chosen elsewhere.
  t.script.File((t.dir.path / "x.pcr").string());
  t.script.File("/data/run7.xrdml");
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.shell.rc.Data_File[0], "/data/run7");
  EXPECT_EQ(t.shell.rc.Data_Ext[0], ".xrdml");
  EXPECT_EQ(t.shell.rc.Work_Folder, t.dir.folder());
  t.script.File((t.dir.path / "x.pcr").string());
  t.script.File((t.dir.path / "obs.dat").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.shell.rc.Data_File[0], "obs");
  // Cancelled: the whole Load is.
  t.script.File((t.dir.path / "x.pcr").string());
  t.script.files.push_back(guikit::File_Choice{});
  EXPECT_EQ(Choose_Job_Files(t.shell), -1);
  EXPECT_EQ(t.shell.rc.Data_File[0], "");
  // An unreadable control file: the box, and the search still runs.
  t.dir.write("bad.pcr", "");
  t.dir.write("bad.dat", "");
  t.script.File((t.dir.path / "bad.pcr").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  const auto boxes = t.script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts[0], "! Error reading the bad.pcr file !");
  EXPECT_EQ(t.shell.rc.Data_Ext[0], ".dat");
}

TEST(ChooseJobFiles, UpdatedControlFileReplacesThePcrOnlyWhenTheUserAgrees) {
  Window_Test t;
  Start_Up(t.shell, {});
  t.dir.write("x.pcr", "old\n!Job\n 2\n");
  t.dir.write("x.new", "new\n!Job\n 2\n");
  // No: nothing is copied and the Load is cancelled.
  t.script.buttons.push_back(guikit::Button_No);
  t.script.File((t.dir.path / "x.new").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), -1);
  EXPECT_EQ(t.dir.read("x.pcr"), "old\n!Job\n 2\n");
  // Yes: the old file is kept as x.pcr.bak and the job runs on x.pcr.
  t.script.buttons.push_back(guikit::Button_Yes);
  t.script.File((t.dir.path / "x.new").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.dir.read("x.pcr"), "new\n!Job\n 2\n");
  EXPECT_EQ(t.dir.read("x.pcr.bak"), "old\n!Job\n 2\n");
  EXPECT_EQ(t.shell.rc.Code, "x");
  // Once more, over an x.pcr of the user's edited since: the first copy
  // stays, this one is the next numbered copy.
  t.dir.write("x.pcr", "edited\n!Job\n 2\n");
  t.script.buttons.push_back(guikit::Button_Yes);
  t.script.File((t.dir.path / "x.new").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.dir.read("x.pcr.bak"), "old\n!Job\n 2\n");
  EXPECT_EQ(t.dir.read("x.pcr.bak.2"), "edited\n!Job\n 2\n");
  // The copy replaces x.pcr whole (a new file renamed over it), never
  // writing into the old one: a second name of the old file keeps it.
  std::filesystem::create_hard_link(t.dir.path / "x.pcr", t.dir.path / "x_second_name.pcr");
  t.dir.write("x.new", "newer\n!Job\n 2\n");
  t.script.buttons.push_back(guikit::Button_Yes);
  t.script.File((t.dir.path / "x.new").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.dir.read("x.pcr"), "newer\n!Job\n 2\n");
  EXPECT_EQ(t.dir.read("x_second_name.pcr"), "new\n!Job\n 2\n");
  // Without an x.pcr there is nothing to ask about; "New" is no update.
  t.dir.write("y.new", "y\n!Job\n 2\n");
  t.script.File((t.dir.path / "y.new").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_EQ(t.dir.read("y.pcr"), "y\n!Job\n 2\n");
  EXPECT_EQ(t.script.Calls("message_box").size(), 4u);
  t.dir.write("z.New", "z\n!Job\n 2\n");
  t.script.File((t.dir.path / "z.New").string());
  EXPECT_EQ(Choose_Job_Files(t.shell), 0);
  EXPECT_FALSE(t.dir.exists("z.pcr"));
  EXPECT_EQ(t.shell.rc.Code, "z");
}

}  // namespace
}  // namespace engine::window
