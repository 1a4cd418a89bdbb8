#include "visualiser/startup/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "guikit/scripted_backend.h"
#include "guikit/system.h"
#include "orbelin/text/child_process_test.h"
#include "orbelin/text/text_variants_test.h"

namespace visualiser::startup {
namespace {

namespace fs = std::filesystem;

// A home folder and a start folder of their own; the settings live in
// HOME/.zxq on this system.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    guikit::Use_Scripted_Backend();
    root = fs::temp_directory_path() /
           ("quendra_set_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(root / "home");
    fs::create_directories(root / "start");
    fs::create_directories(root / "work" / "jobs");
    const char* home = std::getenv("HOME");
    old_home = home ? home : "";
    setenv("HOME", (root / "home").c_str(), 1);
    old_folder = fs::current_path();
    fs::current_path(root / "start");
  }
  void TearDown() override {
    fs::current_path(old_folder);
    setenv("HOME", old_home.c_str(), 1);
    fs::remove_all(root);
  }
  fs::path root, old_folder;
  std::string old_home;
  state::Quendra_State st;
};

TEST_F(Settings, TheLastFolderIsRestoredAndSavedAtTheEnd) {
  if (guikit::OS_Kind() != "UNIX") GTEST_SKIP() << "the settings live in the suite folder";
  // Missing file: the program stays where it started.
  LOAD_SETTINGS_QNDV(st);
  EXPECT_EQ(fs::current_path(), root / "start");
  EXPECT_EQ(st.Settings_File, (root / "home" / ".zxq" / "qndv.set").string());

  // Exit writes the file, also when nothing was opened, and goes back home.
  fs::current_path(root / "work");
  SAVE_SETTINGS_QNDV(st);
  EXPECT_EQ(fs::current_path(), root / "start");
  std::ifstream in(root / "home" / ".zxq" / "qndv.set");
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  EXPECT_EQ(l1, "! Last Working Directory ");
  EXPECT_EQ(l2, "  LastDirectory = " + (root / "work").string());
  EXPECT_EQ(l3, "   ");

  state::Quendra_State next;
  LOAD_SETTINGS_QNDV(next);
  EXPECT_EQ(fs::current_path(), root / "work");
  EXPECT_EQ(next.Work_Folder, (root / "start").string());
}

// The last folder is read back whole however long its path is.
TEST_F(Settings, ALongLastFolderIsRestoredWhole) {
  if (guikit::OS_Kind() != "UNIX") GTEST_SKIP() << "the settings live in the suite folder";
  fs::path deep = root / "work";
  while (deep.string().size() < 150) deep /= "a folder with a rather long name";
  fs::create_directories(deep);
  LOAD_SETTINGS_QNDV(st);
  fs::current_path(deep);
  SAVE_SETTINGS_QNDV(st);
  fs::current_path(deep.parent_path());
  state::Quendra_State next;
  LOAD_SETTINGS_QNDV(next);
  EXPECT_EQ(next.Last_Folder, deep.string());
  EXPECT_EQ(fs::current_path(), deep);
}

// The file as the program writes it, in each form users write it (tabs
// between and after fields, a line that starts with a tab, a byte-order
// mark, Windows line ends): its last folder is restored.
TEST_F(Settings, TheFileInEachFormUsersWriteItRestoresItsFolder) {
  if (guikit::OS_Kind() != "UNIX") GTEST_SKIP() << "the settings live in the suite folder";
  LOAD_SETTINGS_QNDV(st);
  fs::current_path(root / "work" / "jobs");
  SAVE_SETTINGS_QNDV(st);
  std::ifstream in(root / "home" / ".zxq" / "qndv.set");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    std::ofstream(root / "home" / ".zxq" / "qndv.set", std::ios::binary) << v.text;
    fs::current_path(root / "start");
    state::Quendra_State next;
    LOAD_SETTINGS_QNDV(next);
    EXPECT_EQ(next.Last_Folder, (root / "work" / "jobs").string());
    EXPECT_EQ(fs::current_path(), root / "work" / "jobs");
  }
}

TEST_F(Settings, KeysInAnyCaseAndTheLastOneWins) {
  if (guikit::OS_Kind() != "UNIX") GTEST_SKIP() << "the settings live in the suite folder";
  fs::create_directories(root / "home" / ".zxq");
  std::ofstream(root / "home" / ".zxq" / "qndv.set")
      << "! comment\n\n   LASTDIRECTORY = " << (root / "start").string() << "\n"
      << "lastdir=" << (root / "work").string() << "   \n";
  LOAD_SETTINGS_QNDV(st);
  EXPECT_EQ(fs::current_path(), root / "work");
  EXPECT_EQ(st.Last_Folder, (root / "work").string());
  // The key on the first line after a byte-order mark.
  std::ofstream(root / "home" / ".zxq" / "qndv.set") << "\xEF\xBB\xBFLastDirectory = " << (root / "start").string() << "\n";
  state::Quendra_State next;
  LOAD_SETTINGS_QNDV(next);
  EXPECT_EQ(next.Last_Folder, (root / "start").string());
}

TEST_F(Settings, TheArgumentGivesOnlyTheFolder) {
  const std::string job = (root / "work" / "jobs" / "garnet.qrl").string();
  const char* argv[] = {"quendra", job.c_str(), "ignored"};
  guikit::Set_Command_Line(3, argv);
  LINE_ARGUMENTS(st);
  EXPECT_EQ(fs::current_path(), root / "work" / "jobs");
  EXPECT_EQ(st.Arg_Folder, (root / "work" / "jobs").string());
  EXPECT_EQ(st.File_Code, "garnet.qrl");
  EXPECT_EQ(st.Input_File, "");

  const char* bare[] = {"quendra", "garnet.qrl"};
  guikit::Set_Command_Line(2, bare);
  LINE_ARGUMENTS(st);
  EXPECT_EQ(st.Arg_Folder, "");
  EXPECT_EQ(st.File_Code, "garnet.qrl");
  guikit::Set_Command_Line(1, bare);
}

// A write that fails (a file-size limit standing for a full disk) says so
// and leaves the old file whole.
TEST_F(Settings, AFailedWriteIsToldAndKeepsTheOldFile) {
  if (guikit::OS_Kind() != "UNIX") GTEST_SKIP() << "the settings live in the suite folder";
  LOAD_SETTINGS_QNDV(st);
  const std::string old = "! Last Working Directory \n  LastDirectory = " + (root / "work").string() + "\n" +
                          std::string(5000, '!') + "\n";
  fs::create_directories(root / "home" / ".zxq");
  std::ofstream(root / "home" / ".zxq" / "qndv.set") << old;
  guikit::Script& script = guikit::Use_Scripted_Backend();
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        SAVE_SETTINGS_QNDV(st);
        const auto boxes = script.Calls("message_box");
        return orbelin::text::testing::Child_Outcome{0, boxes.empty() ? "" : boxes.back().texts.at(0)};
      },
      32);
  EXPECT_EQ(o.console, "The settings file " + (root / "home" / ".zxq" / "qndv.set").string() +
                           " could not be written: File too large");
  std::ifstream in(root / "home" / ".zxq" / "qndv.set");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
}

}  // namespace
}  // namespace visualiser::startup
