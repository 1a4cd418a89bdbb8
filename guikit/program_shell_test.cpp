/*
 * Checks the settings paths, the settings and last-folder files and the About box against real
 * files and a scripted backend that records calls instead of needing a user. The fixture points
 * HOME at a temporary folder for each test, so paths built from it stay away from the real home.
 * Tests then compare file contents with what was written and look up the recorded boxes through
 * script.
 */
#include "guikit/program_shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"
#include "orbelin/text/child_process_test.h"

namespace guikit {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with expected text also
// fails when the file is missing.
std::string Contents(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A home folder of its own, deep enough that its paths pass 80 characters.
class Program_Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &Use_Scripted_Backend();
    // The test's name and the process id keep apart tests that run at the same time.
    root = fs::temp_directory_path() /
           ("program_shell_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    home = root / std::string(60, 'h') / std::string(40, 'o');
    fs::create_directories(home);
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const char* h = std::getenv("HOME");
    old_home = h ? h : "";
    setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", old_home.c_str(), 1);
    fs::remove_all(root);
  }
  Script* script = nullptr;
  fs::path root, home;
  std::string old_home;
};

TEST_F(Program_Shell, SettingsPathsAreComposedWholeAndTheFolderMadeOnlyWhenAsked) {
  const std::string zxq = home.string() + "/.zxq";
  const std::string long_suite = "/" + std::string(90, 's') + "/suite";
  // The rows with unix_system false pass "/" as the separator too, so the Windows rule is checked
  // on any system.
  struct Case {
    bool unix_system;
    std::string suite, expected;
  };
  const Case cases[] = {
      {true, "/ignored", zxq + "/tool.set"},
      {false, "/suite/folder   ", "/suite/folder/tool.set"},
      {false, long_suite, long_suite + "/tool.set"},
      {false, "   ", "tool.set"},
      {false, "", "tool.set"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Settings_File_Path(c.unix_system, c.suite, "tool.set", '/', false), c.expected) << c.suite;
  }
  EXPECT_GT(zxq.size(), 100u);
  // Must come before the next call, which is the one that makes the folder; it shows that the
  // cases above, with make_folder false, left the disk alone.
  EXPECT_FALSE(fs::exists(zxq));
  EXPECT_EQ(Settings_File_Path(true, "", "tool.set", '/', true), zxq + "/tool.set");
  EXPECT_TRUE(fs::is_directory(zxq));
}

TEST_F(Program_Shell, KeyValuesAreTrimmedAtBothEndsAndALineWithoutEqualsHasNone) {
  EXPECT_EQ(Settings_Value("  LastDirectory =   /a b/c   "), "/a b/c");
  EXPECT_EQ(Settings_Value("Key=x=y"), "x=y");
  EXPECT_EQ(Settings_Value("Key = "), "");
  EXPECT_EQ(Settings_Value("LastDirectory /x"), "");
}

TEST_F(Program_Shell, ALongLastFolderIsWrittenAndReadBackWhole) {
  const fs::path file = home / ".tool_dir";
  EXPECT_EQ(Read_Last_Folder(file.string()), "");  // no file yet
  const std::string folder = "/" + std::string(120, 'w') + "/with blanks/" + std::string(90, 'x');
  ASSERT_TRUE(Write_Last_Folder(file.string(), folder + "   "));
  EXPECT_EQ(Contents(file), folder + "\n");
  EXPECT_EQ(Read_Last_Folder(file.string()), folder);
  // The unnamed stream closes the file at the end of the statement, so the text is on disk before
  // it is read back. This case has trailing blanks, a carriage return and a second line, none of
  // which may reach the result.
  std::ofstream(file) << folder << "  \r\nsecond line\n";
  EXPECT_EQ(Read_Last_Folder(file.string()), folder);
  std::ofstream(file) << "\xEF\xBB\xBF" << folder << "\n";  // a byte-order mark before it
  EXPECT_EQ(Read_Last_Folder(file.string()), folder);
  EXPECT_TRUE(script->Calls("message_box").empty());
}

TEST_F(Program_Shell, AFailedWriteIsToldAndKeepsTheOldFile) {
  // The parent folder does not exist, so the write fails without any change of permissions.
  const fs::path missing = root / "no such folder" / "tool.set";
  EXPECT_FALSE(Write_Settings_File(missing.string(), "new\n", "Tool"));
  EXPECT_FALSE(fs::exists(missing));
  const auto boxes = script->Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts.at(0),
            "The settings file " + missing.string() + " could not be written: No such file or directory");
  EXPECT_EQ(boxes[0].texts.at(1), "Tool");

  // A full disk: the file that exists stays as it was.
  const fs::path kept = home / "kept.set";
  // The old text, 5001 bytes, is much longer than the 217 bytes of the new one, so a partial
  // overwrite would show in the final comparison.
  const std::string old = std::string(5000, '!') + "\n";
  std::ofstream(kept) << old;
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        const bool written = Write_Settings_File(kept.string(), "LastDirectory = " + std::string(200, 'n') + "\n");
        const auto calls = script->Calls("message_box");
        // The outcome carries the result back as the status and the box's title as the console
        // text. The box from the first half of the test is already on record, so at least two are
        // needed before the last one counts.
        return orbelin::text::testing::Child_Outcome{written ? 1 : 0,
                                                     calls.size() < 2 ? "" : calls.back().texts.at(1)};
      },
      32);
  EXPECT_EQ(o.status, 0);
  // No title was passed to the call, so this is the default one.
  EXPECT_EQ(o.console, "Warning Message");
  EXPECT_EQ(Contents(kept), old);
}

TEST_F(Program_Shell, TheAboutBoxShowsItsTextsModalAndIsUnloadedWhenAsked) {
  Define_Dialog({9101, "About...", 0, 0,
                 {{11, Control::Label, ""}, {12, Control::Label, ""}, {1, Control::Push_Button, "OK"}}});
  // Kept loaded, so that the field texts can still be read after the box was shown.
  Show_About_Box(9101, {{11, "Program"}, {12, "Version 1.0"}}, 0, false);
  EXPECT_EQ(Get_Text(11), "Program");
  EXPECT_EQ(Get_Text(12), "Version 1.0");
  const auto shows = script->Calls("dialog_show");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].numbers.at(0), 9101);
  EXPECT_EQ(shows[0].numbers.at(1), static_cast<int>(Dialog_Mode::Modal));
  EXPECT_TRUE(Dialog_Loaded(9101));
  // Relies on the default arguments, under which the dialog is unloaded afterwards.
  Show_About_Box(9101, {{11, "Again"}});
  EXPECT_FALSE(Dialog_Loaded(9101));
}

}  // namespace
}  // namespace guikit
