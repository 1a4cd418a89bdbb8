/*
 * Drives the main window code through a scripted GUI backend and checks what that backend then
 * reports: titles, status texts, menu labels and recorded calls. Each test installs the backend
 * before it touches the window code and builds its own state. Status bar parts 1, 3 and 5 hold
 * fixed labels, and the writers fill parts 2, 4 and 6 beside them.
 */
#include "visualiser/window/main_window.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"

namespace visualiser::window {
namespace {

TEST(Main_Window, OpensWithItsMenuToolbarAndLabelledStatusBar) {
  guikit::Script& script = guikit::Use_Scripted_Backend();
  state::Quendra_State st;
  // Starts from a value other than -1, so the check after the call shows that MAIN_WINDOW itself
  // resets it.
  st.Contour_Window = 4;
  MAIN_WINDOW(st);
  EXPECT_EQ(st.Contour_Window, -1);
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "Reciprocal Space Visualizer Program");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "Cell Parameters:");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), "Space group:");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 5), "HKL:");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 7), "");
  EXPECT_EQ(guikit::Menu_Text(Cmd_I_Diff), "( I_Obs - I_Calc)");
  EXPECT_EQ(guikit::Menu_Text(Cmd_Res_Circles), "Resolucion circles");
  EXPECT_EQ(guikit::Second_Toolbar(guikit::Main_Window), 0);
  // Stops the test here if the count differs, since the next line indexes the first call.
  ASSERT_EQ(script.Calls("open_window").size(), 1u);
  EXPECT_EQ(script.Calls("open_window")[0].numbers[4], Main_Toolbar);
  // A toolbar button and the menu item of one command are one command.
  const guikit::Toolbar_Model* bar = guikit::Toolbar_Of(View3D_Toolbar);
  ASSERT_NE(bar, nullptr);
  // Zoom has to stay the last button of this toolbar; one appended after it fails both checks.
  EXPECT_EQ(bar->buttons.back().command, Cmd_Zoom);
  EXPECT_EQ(bar->buttons.back().tip, "Zoom");
}

TEST(Main_Window, StatusBarWriters) {
  guikit::Use_Scripted_Backend();
  state::Quendra_State st;
  MAIN_WINDOW(st);
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({5.4321f, 5.4321f, 7.1234f}, {90, 90, 120}, cell);
  WRITE_CELL_STATUSBAR(cell);
  // Lengths take 12 columns with four decimals and angles 8 columns with two, so 5.4321 gets six
  // leading blanks and 120.00 gets two.
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2),
            "      5.4321      5.4321      7.1234   90.00   90.00  120.00");

  orbelin::symmetry::Spg_Record spg;
  // The Hermann-Mauguin symbol wins when present, then the Hall symbol, then "Unknown". Outer
  // blanks are trimmed: " -P 6c 2c" shows as "-P 6c 2c".
  const std::vector<std::tuple<std::string, std::string, std::string>> groups = {
      {" P 63/m m c ", "-P 6c 2c", "P 63/m m c"},
      {"", " -P 6c 2c", "-P 6c 2c"},
      {"", "", "Unknown"}};
  for (const auto& [hm, hall, shown] : groups) {
    spg.HM_Symbol = hm;
    spg.Hall_Symbol = hall;
    WRITE_SPGR_STATUSBAR(spg);
    EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 4), shown);
  }
  WRITE_HKL_STATUSBAR({1, -2, 0});
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 6), "1  -2  0");
  // Five-digit indices must appear whole, still parted by two blanks.
  WRITE_HKL_STATUSBAR({12345, -12345, 10});
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 6), "12345  -12345  10");
}

TEST(Main_Window, FileChooserGivesTheNameAndItsCode) {
  guikit::Script& script = guikit::Use_Scripted_Backend();
  state::Quendra_State st;
  // Only the last extension is cut, so garnet.ed.qrl gives garnet.ed; a name without a dot is its
  // own code.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/data/jobs/garnet.ed.qrl", "garnet.ed.qrl", "garnet.ed"},
      {"/data/jobs/garnet", "garnet", "garnet"}};
  for (const auto& [path, name, code] : cases) {
    script.File(path);
    SELECT_FILE(st);
    EXPECT_EQ(st.Input_File, name);
    EXPECT_EQ(st.File_Code, code);
  }
  script.files.push_back(guikit::File_Choice{});  // cancelled
  // Both fields still hold "garnet" from the loop, so a cancelled choice has to clear them.
  SELECT_FILE(st);
  EXPECT_EQ(st.Input_File, "");
  EXPECT_EQ(st.File_Code, "");
  const auto asked = script.Calls("select_file");
  ASSERT_FALSE(asked.empty());
  bool titled = false;
  // Accepts the title at any position among the recorded texts of the last call.
  for (const auto& t : asked.back().texts) titled |= t == "Quendra Files";
  EXPECT_TRUE(titled);
}

TEST(Main_Window, AboutBoxShowsVersionAndDate) {
  guikit::Script& script = guikit::Use_Scripted_Backend();
  state::Quendra_State st;
  MAIN_WINDOW(st);
  // The reply is queued before ABOUT shows the dialog.
  script.Answer(About_Dialog, 2);
  ABOUT();
  ASSERT_EQ(script.Calls("dialog_show").size(), 1u);
  EXPECT_EQ(script.Calls("dialog_show")[0].numbers[0], About_Dialog);
  EXPECT_EQ(guikit::Get_Text(About_Version_Field), "02.00");
  EXPECT_EQ(guikit::Get_Text(About_Date_Field), "Dec - 2026");
}

}  // namespace
}  // namespace visualiser::window
