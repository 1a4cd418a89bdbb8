/*
 * Checks both configuration steps against the scripted kit, so message boxes are recorded instead
 * of shown. The first test passes system names directly and needs no folders. The others share a
 * fixture that points HOME and QUORVANE at temporary folders, writes settings files there and runs
 * init_directories, often several times on one configuration. Environment and current folder
 * belong to the whole process, so these tests cannot run side by side in one process.
 */
#include "plotter/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "guikit/scripted_backend.h"
#include "guikit/system.h"
#include "plotter/exit_procedure.h"
#include "plotter/fault.h"
#include "plotter/state.h"
#include "plotter/calc/test_support_test.h"

namespace plotter {
namespace {

using testing::Temp_Folder;

TEST(Config, SetsTheProgramsAndTextsOfEachSystem) {
  guikit::Use_Scripted_Backend();
  struct Case {
    const char* family;
    const char* name;
    const char* kind;
    char sep;
    const char* editor;
    const char* engine;
    const char* compressor;
  };
  // The macOS row has an empty compressor, which is the expected value and not a gap in the table.
  const Case cases[] = {{"WIND", "", "WIND", '\\', "notepad.exe", "wqvrn.exe", "7zFM"},
                        {"UNIX", "LIN", "LINU", '/', "gedit", "wqvrn", "gzip"},
                        {"UNIX", "MAC", "MACO", '/', "bbedit", "wqvrn", ""}};
  for (const Case& c : cases) {
    Plotter_Config config;
    init_configure(config, c.family, c.name);
    EXPECT_EQ(config.os_kind, c.kind);
    EXPECT_EQ(config.dir_sep, c.sep);
    EXPECT_EQ(config.editor, c.editor);
    EXPECT_EQ(config.suite_programs[0], c.engine);
    EXPECT_EQ(config.compressor, c.compressor);
    EXPECT_EQ(config.prefs_file, "dvplot050.set");
    EXPECT_EQ(config.line_end, "\r\n");
    EXPECT_EQ(config.window_width, 800);
    EXPECT_EQ(config.last_files[4], "-");
    EXPECT_TRUE(config.confirm_exit);
  }
  Plotter_Config config;
  // A family that is neither Windows nor Unix must stop the plotter; Fault shows up here as the
  // exception Plotter_Stop.
  EXPECT_THROW(init_configure(config, "VMS", ""), Plotter_Stop);
  EXPECT_EQ(Preferences_File_Name("Version: 1.23"), "dvplot123.set");
  // There is no point in this text, so no name can be formed.
  EXPECT_THROW(Preferences_File_Name("Version 1"), Plotter_Stop);
}

// The settings files below a home folder with a suite folder beside it;
// restores the environment and the current folder at the end.
class ConfigFolders : public ::testing::Test {
 protected:
  // Both folders must exist before init_directories looks for them. The Linux set-up is chosen
  // whatever the host, which makes the separator "/" and the settings folder $HOME/.zxq.
  void SetUp() override {
    guikit::Use_Scripted_Backend();
    start_ = std::filesystem::current_path();
    home_ = t_.path() + "/home";
    suite_ = t_.path() + "/suite";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(suite_);
    setenv("HOME", home_.c_str(), 1);
    // The final "/" is deliberate input: the tests expect suite_dir without it.
    setenv("QUORVANE", (suite_ + "/").c_str(), 1);
    init_configure(config_, "UNIX", "LIN");
  }
  void TearDown() override {
    // Moves out of the temporary folder before t_ is destroyed, since a test may have made a
    // folder below it the current one.
    std::filesystem::current_path(start_);
    if (saved_home_) setenv("HOME", saved_home_->c_str(), 1);
    unsetenv("QUORVANE");
  }
  // Makes the settings folder itself, so a test can place a file there before the first
  // init_directories call.
  std::string settings(std::string_view name, std::string_view text) {
    std::filesystem::create_directories(home_ + "/.zxq");
    return t_.file("home/.zxq/" + std::string(name), text);
  }

  Temp_Folder t_;
  std::filesystem::path start_;
  std::string home_, suite_;
  // Member initialisers run at construction, before SetUp, so this still sees the HOME that SetUp
  // then overwrites.
  std::optional<std::string> saved_home_ =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  Plotter_Config config_;
};

TEST_F(ConfigFolders, MakesTheSettingsFolderAndTakesTheLastFolderFromTheToolbar) {
  const std::string work = t_.path() + "/run1";
  std::filesystem::create_directories(work);
  // With no settings files yet, this run shows that the settings folder is made and that the suite
  // folder loses its final separator.
  init_directories(config_);
  EXPECT_EQ(config_.suite_dir, suite_);
  EXPECT_EQ(config_.settings_dir, home_ + "/.zxq");
  EXPECT_TRUE(std::filesystem::is_directory(config_.settings_dir));

  // One file covers a comment, an empty line, an indented key in mixed case and a later second
  // key, which must not replace the first.
  settings("zvq.set", "! comment\n\n  LastDirectory = " + work + "\nLASTDIR=/elsewhere\n");
  // Names a different folder, so the check below fails if drevant.dir were preferred to zvq.set.
  settings("drevant.dir", t_.path() + "\n");
  init_directories(config_);
  EXPECT_EQ(config_.last_dir, work);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(work));
  EXPECT_TRUE(guikit::Current_Script().Calls("message_box").empty());
  // The key on the first line after a byte-order mark.
  std::filesystem::current_path(start_);
  // The mark's three bytes stand before the key; if they were kept, the line would not begin with
  // LASTD and last_dir would be empty.
  settings("zvq.set", "\xEF\xBB\xBFLastDirectory = " + work + "\n");
  init_directories(config_);
  EXPECT_EQ(config_.last_dir, work);
}

TEST_F(ConfigFolders, WithoutALastDirectoryKeyTheToolbarFileStillHidesDrevantDir) {
  settings("zvq.set", "Other = 1\n");
  settings("drevant.dir", t_.path() + "\n");
  init_directories(config_);
  EXPECT_TRUE(config_.last_dir.empty());
  // No folder was found, so the current folder must not have moved.
  EXPECT_EQ(std::filesystem::current_path(), start_);

  // With zvq.set gone, the same drevant.dir now takes effect.
  std::filesystem::remove(home_ + "/.zxq/zvq.set");
  init_directories(config_);
  EXPECT_EQ(config_.last_dir, t_.path());
}

TEST_F(ConfigFolders, TakesTheEnginesLastFileFromItsFolderFile) {
  struct Case {
    const char* text;
    const char* file;
  };
  // In turn: a bare name joined to the folder, a full path that replaces it, a missing second line
  // and a blank one. One configuration serves all four, so the empty results also show that the
  // previous name is cleared.
  const Case cases[] = {{"/data/\nsample\n", "/data/sample"},
                        {"/data/\n/other/x.pcr\n", "/other/x.pcr"},
                        {"/data/\n", ""},
                        {"/data/\n   \n", ""}};
  for (const Case& c : cases) {
    settings("quorvane.dir", c.text);
    init_directories(config_);
    EXPECT_EQ(config_.engine_last_file, c.file) << c.text;
  }
}

// Long folder paths are read back whole: the last folder of the toolbar's
// file and of drevant.dir (as the exit writes it), and the engine's last
// control file.
TEST_F(ConfigFolders, LongFolderPathsAreReadWhole) {
  // Whole names are added until the path has at least 160 characters.
  std::string deep = t_.path() + "/run";
  while (deep.size() < 160) deep += "/a folder with a rather long name";
  std::filesystem::create_directories(deep);
  settings("zvq.set", "  LastDirectory = " + deep + "\n");
  init_directories(config_);
  EXPECT_EQ(config_.last_dir, deep);
  // Removed because it would hide the drevant.dir that the exit is about to write.
  std::filesystem::remove(home_ + "/.zxq/zvq.set");
  // The exit records the current folder, so the long path has to be current when Exit_Plotter
  // runs.
  std::filesystem::current_path(deep);
  Plotter_State st;
  st.config = config_;
  st.config.start_dir = t_.path();  // the list of recent files goes there
  // Without this the exit would depend on the answer to a confirmation question.
  st.prefs.confirm_exit = false;
  ASSERT_TRUE(Exit_Plotter(st));
  std::filesystem::current_path(start_);
  config_.last_dir.clear();
  init_directories(config_);
  EXPECT_EQ(config_.last_dir, deep);
  settings("quorvane.dir", "/data/\n" + deep + "/sample.pcr\n");
  init_directories(config_);
  EXPECT_EQ(config_.engine_last_file, deep + "/sample.pcr");
}

TEST_F(ConfigFolders, AMissingSuiteFolderWarnsOnceAndReadsNoSettingsFile) {
  // init_configure leaves suite_dir empty, so with the variable gone there is no other source for
  // the folder.
  unsetenv("QUORVANE");
  // A valid file is present, so an empty engine_last_file proves that it was not read.
  settings("quorvane.dir", "/data/\nsample\n");
  init_directories(config_);
  EXPECT_TRUE(config_.suite_dir.empty());
  EXPECT_TRUE(config_.engine_last_file.empty());
  const auto boxes = guikit::Current_Script().Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts, (std::vector<std::string>{"Quorvane path not found...", "Warning"}));
}

}  // namespace
}  // namespace plotter
