/*
 * Checks that the settings survive the way from file to editor state and back, and that the tools
 * reach the menu. The tests either put a file in place with the fixture's Write or let
 * Write_Settings make it, then look at the fields that Read_Settings fills. A second, fresh Editor
 * is used for reading back, so its values can come only from the file. The last test makes the
 * write fail in a child process and looks at the message and the old file.
 */
#include "editor/settings.h"

#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "guikit/guikit.h"
#include "orbelin/text/child_process_test.h"

namespace editor {
namespace {

using testing::Editor_Test;
namespace fs = std::filesystem;

class Editor_Settings_File : public Editor_Test {
 protected:
  // Must name the same file as Settings_Path does on Unix, or the tests would write one file and
  // read another.
  fs::path File() const { return root / "home" / ".zxq" / "tolvex.set"; }
  void Write(const std::string& text) {
    fs::create_directories(File().parent_path());
    // The stream is a temporary, so the text is flushed and closed when the statement ends, before
    // a following read.
    std::ofstream(File()) << text;
  }
};

TEST_F(Editor_Settings_File, KeysAreReadExactlyAndToolsAreCutAtTen) {
  std::string text =
      "! comment\n"
      "Editor=vim\n"
      "editor = ignored\n"
      "  Quorvane = /opt/q/qvrn\n"
      "   Browser = firefox\n"
      "  Tools Defined = myprog -v Text= My Program\n"
      "  Tools Defined = other\n"
      "  Tools without an equals sign\n";
  // Two valid tools stand above, so tool3 to tool10 fill the ten places and tool11 ends the read
  // before LastDirectory. The line without an equals sign takes no place.
  for (int k = 3; k <= 12; ++k) text += "  Tools Defined = tool" + std::to_string(k) + "\n";
  text += "  LastDirectory = /never/read\n";
  Write(text);
  Read_Settings(*ed);
  const Editor_Settings& s = ed->Settings;
  // The lower-case "editor" line comes later and would have replaced "vim" if case were ignored.
  EXPECT_EQ(s.Editor, "vim");
  EXPECT_EQ(s.Engine, "/opt/q/qvrn");
  EXPECT_EQ(s.Browser, "firefox");
  EXPECT_EQ(ed->Doc.Last_Directory, "");
  ASSERT_EQ(s.Tools.size(), 10u);
  EXPECT_EQ(s.Tools[0].command_line, "myprog -v");
  EXPECT_EQ(s.Tools[0].text, "My Program");
  EXPECT_EQ(s.Tools[1].command_line, "other");
  EXPECT_EQ(s.Tools[1].text, "other");
  EXPECT_EQ(s.Tools[0].command, 40043);
  EXPECT_EQ(s.Tools[1].command, 40145);
  EXPECT_EQ(s.Tools[9].command, 40153);
  EXPECT_EQ(s.Help_Folder.substr(s.Help_Folder.size() - 14), "/tolvex_htman/");
  // A file that an editor began with a byte-order mark: its first key read.
  Write("\xEF\xBB\xBF" "Editor=emacs\n");
  // If the three bytes of the mark stayed in the line, its first five characters would not be
  // "Edito" and the editor would stay empty.
  Read_Settings(*ed);
  EXPECT_EQ(ed->Settings.Editor, "emacs");
}

TEST_F(Editor_Settings_File, NoFileGivesTheDefaultEngineAndTheExitWritesTheFile) {
  Read_Settings(*ed);
  EXPECT_EQ(ed->Settings.Engine, "qvrn");
  EXPECT_TRUE(ed->Settings.Tools.empty());
  // The fields are the command number, the label and the command line; the file holds the last two
  // the other way round.
  ed->Settings.Tools.push_back(User_Tool{40043, "Viewer", "view -a"});
  ASSERT_TRUE(Write_Settings(*ed));  // ~/.zxq is made
  EXPECT_EQ(testing::Read_Text(File()),
            "! External ASCII Editor for Tolvex\n  Editor = \n \n"
            "! Executable Quorvane program\n  Quorvane = qvrn\n \n"
            "! Browser for Linux version\n  Browser = \n \n"
            "! Last Directory Worked\n  LastDirectory = " + root.string() + "\n \n"
            "! External Programs\n  Tools Defined = view -a Text= Viewer\n \n");
  Editor again;
  Read_Settings(again);
  EXPECT_EQ(again.Doc.Last_Directory, root.string());
  ASSERT_EQ(again.Settings.Tools.size(), 1u);
  EXPECT_EQ(again.Settings.Tools[0].text, "Viewer");
}

// A folder below `root` whose path is at least 150 characters long.
fs::path Deep_Folder(const fs::path& root) {
  // Each pass adds a separator and 32 characters, so a root of 20 characters takes four passes:
  // 53, 86, 119, 152. The blanks in the name also show that values are not split at them.
  fs::path p = root;
  while (p.string().size() < 150) p /= "a folder with a rather long name";
  fs::create_directories(p);
  return p;
}

// What the file keeps is read back whole, however long: the last folder,
// the engine and editor programs and a tool's command line.
TEST_F(Editor_Settings_File, LongFolderPathsAreReadBackWhole) {
  const fs::path deep = Deep_Folder(root);
  const std::string program = (deep / "viewer").string();
  Read_Settings(*ed);
  ed->Settings.Engine = (deep / "qvrn").string();
  ed->Settings.Editor = program;
  ed->Settings.Tools.push_back(User_Tool{40043, "Viewer", program + " -a"});
  // Write_Settings stores the process's current folder, so the change has to come before it.
  fs::current_path(deep);
  ASSERT_TRUE(Write_Settings(*ed));
  Editor again;
  Read_Settings(again);
  EXPECT_EQ(again.Doc.Last_Directory, deep.string());
  EXPECT_EQ(again.Settings.Engine, (deep / "qvrn").string());
  EXPECT_EQ(again.Settings.Editor, program);
  ASSERT_EQ(again.Settings.Tools.size(), 1u);
  EXPECT_EQ(again.Settings.Tools[0].command_line, program + " -a");
  EXPECT_EQ(again.Settings.Tools[0].text, "Viewer");
  // The suite folder names the help pages, however long.
  const char* suite = std::getenv("QUORVANE");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string old_suite = suite ? suite : "";
  setenv("QUORVANE", deep.c_str(), 1);
  Read_Settings(again);
  if (suite)
    setenv("QUORVANE", old_suite.c_str(), 1);
  else
    unsetenv("QUORVANE");
  EXPECT_EQ(again.Settings.Help_Folder, (deep / "tolvex_htman").string() + "/");
}

TEST_F(Editor_Settings_File, ToolsBecomeItemsOfTheUserDefinedMenu) {
  Write("  Tools Defined = one Text= One\n  Tools Defined = two Text= Two\n  Tools Defined = three\n");
  Read_Settings(*ed);
  Open_Main_Window(*ed);
  Build_User_Tools_Menu(*ed);
  EXPECT_EQ(guikit::Menu_Text(40043), "One");
  EXPECT_EQ(guikit::Menu_Text(40145), "Two");
  // The third tool has no "Text=", so its command line serves as the label.
  EXPECT_EQ(guikit::Menu_Text(40146), "three");
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::User_Popup));

  // An editor without tools must switch off the submenu that the lines above have just found
  // enabled.
  Editor none;
  Build_User_Tools_Menu(none);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::User_Popup));
}

// A write that fails (a file-size limit standing for a full disk) says so
// and leaves the old file whole, however long.
TEST_F(Editor_Settings_File, AFailedWriteIsToldAndKeepsTheOldFile) {
  // The two lines and the run of marks make 35 + 15 + 5001 = 5051 bytes, so a file cut short would
  // not compare equal.
  const std::string old = "! External ASCII Editor for Tolvex\n  Editor = vim\n" + std::string(5000, '!') + "\n";
  Write(old);
  // The limit is meant for the child alone; its outcome carries back 0 for a written file or 1 for
  // a failed one, and the text of the last box.
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        const bool written = Write_Settings(*ed);
        const std::vector<std::string> boxes = Boxes();
        return orbelin::text::testing::Child_Outcome{written ? 0 : 1, boxes.empty() ? "" : boxes.back()};
      },
      64);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "The settings file " + File().string() + " could not be written: File too large");
  EXPECT_EQ(testing::Read_Text(File()), old);
}

}  // namespace
}  // namespace editor
