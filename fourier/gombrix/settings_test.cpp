#include "fourier/gombrix/settings.h"

#include <filesystem>
#include <fstream>

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/test_support_test.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/child_process_test.h"

namespace fourier::gombrix {
namespace {

using guikit::Palette_Colour;
using guikit::Rgb;

class Settings : public Session_Test {
 protected:
  void Start() {
    Init_Map_State(g);
    Start_Up(g);
  }
  int Level_Palette(int level) const { return Palette_Colour(196 + level); }
};

TEST_F(Settings, StartUpOpensTheWindowWithItsDateMenusAndColourSetOne) {
  Start();
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "GOmbrix Program");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), "Date:  5- 3-2014");
  for (int id : {Popup_Edit, Popup_Calculations, Cmd_Plot, Cmd_Save, Cmd_Run, Cmd_Output})
    EXPECT_FALSE(guikit::Menu_Enabled(id)) << id;
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Open));
  EXPECT_EQ(Level_Palette(1), Rgb(128, 255, 255));
  EXPECT_EQ(Level_Palette(20), Rgb(254, 240, 73));
  EXPECT_EQ(g.settings.level_line[19], (std::array<int, 3>{216, 0, 1}));
  EXPECT_EQ(g.settings.settings_file, Path(".zxq/gombrix.set"));
  // Without a settings file the background and foreground keep the kit's.
  EXPECT_EQ(Palette_Colour(0), Rgb(0, 0, 0));
  EXPECT_EQ(Palette_Colour(120), Rgb(120, 120, 120));
}

TEST_F(Settings, SavedSettingsAreReadBackInEachLevelMode) {
  Start();
  g.settings.background_rgb = Rgb(255, 255, 255);
  g.settings.foreground_rgb = Rgb(1, 2, 3);
  g.settings.level_colour_mode = 3;
  for (int k = 0; k < Max_Levels; ++k) {
    g.settings.level_rgb[static_cast<std::size_t>(k)] = {k, 2 * k, 255 - k};
    g.settings.level_line[static_cast<std::size_t>(k)] = {197 + k, 1 + k % 4, 1 + k % 5};
  }
  g.settings.browser = "firefox";
  Save_Settings_File(g, "GOMBRIX");
  const std::string text = Read(".zxq/gombrix.set");
  EXPECT_EQ(text.substr(0, 99),
            "!---- Background /Foreground ----!\n"
            "            16777215              197121\n"
            "!---- Levels ----!\n  3\n");
  EXPECT_NE(text.find("\n       16711680    1    1\n"), std::string::npos);  // level 1: (0, 0, 255)
  EXPECT_NE(text.find("\n  Browser = firefox" + std::string(143, ' ') + "\n \n"), std::string::npos);

  Gombrix again;
  again.clock = g.clock;
  Init_Map_State(again);
  Start_Up(again);
  EXPECT_EQ(again.settings.level_colour_mode, 3);
  EXPECT_EQ(again.settings.level_rgb, g.settings.level_rgb);
  EXPECT_EQ(again.settings.level_line, g.settings.level_line);
  EXPECT_EQ(again.settings.browser, "firefox");
  EXPECT_EQ(Palette_Colour(0), Rgb(255, 255, 255));
  EXPECT_EQ(Palette_Colour(120), Rgb(1, 2, 3));
  EXPECT_EQ(Level_Palette(2), Rgb(1, 2, 254));

  // Mode 2 takes the second set; mode 1 leaves the palette as the start set it.
  Write(".zxq/gombrix.set", "!c\n 1 2\n!\n2\n");
  Start();
  EXPECT_EQ(Level_Palette(1), Rgb(68, 120, 57));
  Write(".zxq/gombrix.set", "!c\n0 0\n!\n1\n");
  Start();
  EXPECT_EQ(Level_Palette(1), Rgb(128, 255, 255));
  // A byte-order mark before the file's first line.
  Write(".zxq/gombrix.set", "\xEF\xBB\xBF" + text);
  Start();
  EXPECT_EQ(Palette_Colour(0), Rgb(255, 255, 255));
  EXPECT_EQ(Palette_Colour(120), Rgb(1, 2, 3));
}

TEST_F(Settings, ReadingIsForgivingAndKeepsWhatItDoesNotFind) {
  // A mode line of two numbers leaves the mode; a comment after the mode
  // line is read as the first level line; the file ends early.
  Write(".zxq/gombrix.set", "!---- c\n 255\n!---- Levels\n 2 7\n!comment 3 4\n 2 5\n");
  Start();
  EXPECT_EQ(g.settings.level_colour_mode, 1);
  EXPECT_EQ(g.settings.level_line[0], (std::array<int, 3>{197, 0, 0}));  // the comment has no number
  EXPECT_EQ(g.settings.level_line[1], (std::array<int, 3>{198, 2, 5}));
  EXPECT_EQ(g.settings.level_line[2], (std::array<int, 3>{199, 0, 1}));
  EXPECT_EQ(Palette_Colour(0), 255);  // one number: the foreground is 0
  EXPECT_EQ(Palette_Colour(120), 0);
  // A file without a colour line makes both colours black.
  Write(".zxq/gombrix.set", "! only comments\n");
  Start();
  EXPECT_EQ(Palette_Colour(120), 0);
}

TEST_F(Settings, LastFolderComesFromTheToolbarFileFirst) {
  Write("a/x", "");
  Write("b/x", "");
  Start();
  std::filesystem::current_path(folder_ / "a");
  Last_Folder_File(g, " Write");
  EXPECT_EQ(Read(".gombrix_dir"), Path("a") + "\n");
  std::filesystem::current_path(folder_);
  Last_Folder_File(g);
  EXPECT_EQ(std::filesystem::current_path(), folder_ / "a");
  // The toolbar's LastD wins; a blank value is passed over.
  Write(".zxq/zvq.set", "Other = 1\nLastD =    \nLastD = " + Path("b") + "\n");
  Last_Folder_File(g, "read");
  EXPECT_EQ(std::filesystem::current_path(), folder_ / "b");
  // On Windows without either variable nothing is read or written.
  g.settings.os_kind = "WIND";
  std::filesystem::remove(Path(".gombrix_dir"));
  Last_Folder_File(g, "w");
  EXPECT_FALSE(std::filesystem::exists(Path("b/gombrix.dir")));
  // With GOMBRIX unset the Windows settings go to the current folder.
  Save_Settings_File(g, "GOMBRIX");
  EXPECT_TRUE(std::filesystem::exists(Path("b/gombrix.set")));
}

// A long folder path is read back whole: the last folder and the browser
// of the settings file.
TEST_F(Settings, LongPathsAreReadBackWhole) {
  std::string deep = "a";
  while (Path(deep).size() < 160) deep += "/a folder with a rather long name";
  Write(deep + "/x", "");
  Start();
  std::filesystem::current_path(Path(deep));
  Last_Folder_File(g, "w");
  std::filesystem::current_path(folder_);
  Last_Folder_File(g, "r");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(Path(deep)));
  const std::string browser = Path(deep) + "/browser";
  g.settings.browser = browser;
  Save_Settings_File(g, "QUORVANE");
  g.settings.browser.clear();
  Read_Settings_File(g, g.settings.settings_file);
  EXPECT_EQ(g.settings.browser, browser);
}

TEST_F(Settings, AboutHelpTitleAndViewReset) {
  Start();
  script_->dialogs.push_back({Dialog_About, {}, 1});
  Show_About_Box(g);
  ASSERT_EQ(script_->Calls("dialog_show").size(), 1u);
  // Help: nothing without a suite folder, the HTML page with one; a suite
  // without the page names it and offers the user's guide.
  Show_Help_File(g);
  const std::filesystem::path suite = std::filesystem::current_path() / "suite";
  std::filesystem::create_directories(suite / "Html");
  std::filesystem::create_directories(suite / "docs");
  std::ofstream(suite / "docs" / "user-guide.md") << "# Guide\n";
  g.settings.suite_folder = suite.string();
  g.settings.browser.clear();
  Show_Help_File(g);
  ASSERT_EQ(script_->started.size(), 1u);
  EXPECT_EQ(script_->started[0].args, (std::vector<std::string>{(suite / "docs" / "user-guide.md").string()}));
  EXPECT_EQ(script_->Calls("message_box").back().texts.front(),
            "The help page fourier.html was not found: looked for " + (suite / "Html" / "fourier.html").string() +
                " (in the suite folder, which QUORVANE names)\n\nShow the user's guide " +
                (suite / "docs" / "user-guide.md").string() + " instead?");
  std::ofstream(suite / "Html" / "fourier.html") << "<html></html>\n";
  Show_Help_File(g);
  ASSERT_EQ(script_->started.size(), 2u);
  EXPECT_EQ(script_->started[1].args, (std::vector<std::string>{(suite / "Html" / "fourier.html").string()}));
  script_->drawing.clear();
  Draw_Title_Screen(g);
  bool title = false;
  for (const auto& line : script_->drawing) title = title || line.find("GOmbrix Program 04.06") != std::string::npos;
  EXPECT_TRUE(title);
  g.view.view_mode = 4;
  g.view.layer_z = 7;
  g.view.view_angles = {0, 0};
  g.map.oblique = {true, true, true};
  Reset_View_State(g);
  EXPECT_EQ(g.view.view_mode, 1);
  EXPECT_EQ(g.view.layer_z, 1);
  EXPECT_EQ(g.view.view_angles, (std::array<float, 2>{-90.0f, 22.5f}));
  EXPECT_EQ(g.map.oblique, (std::array<bool, 3>{}));
}

// A write that fails (a file-size limit standing for a full disk) says so
// and leaves the old file whole.
TEST_F(Settings, AFailedWriteIsToldAndKeepsTheOldFile) {
  Start();
  Save_Settings_File(g, "GOMBRIX");
  const std::string old = Read(".zxq/gombrix.set") + std::string(5000, '!') + "\n";
  std::ofstream(Path(".zxq/gombrix.set")) << old;
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        Save_Settings_File(g, "GOMBRIX");
        const std::vector<std::string> boxes = Boxes();
        return orbelin::text::testing::Child_Outcome{0, boxes.empty() ? "" : boxes.back()};
      },
      32);
  EXPECT_EQ(o.console, "The settings file " + Path(".zxq/gombrix.set") + " could not be written: File too large");
  EXPECT_EQ(Read(".zxq/gombrix.set"), old);
}

}  // namespace
}  // namespace fourier::gombrix
