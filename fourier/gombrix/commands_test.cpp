#include "fourier/gombrix/main_window.h"

#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/test_support_test.h"

namespace fourier::gombrix {
namespace {

// Every command of a menu or a toolbar has a handler and every handled
// command is in a menu or a toolbar, in the main window and the plot window.
TEST(Gombrix_Commands, MenusToolbarsAndHandlersAgree) {
  EXPECT_EQ(Main_Commands().Check(), std::vector<std::string>{});
  EXPECT_EQ(Plot_Commands().Check(), std::vector<std::string>{});
}

class Gombrix_Windows : public Session_Test {};

// The window shows the table: the Edit pages are reached through their
// popup once a file is open, the plot window's commands through its two
// toolbars, and the greyed perspective button not at all.
TEST_F(Gombrix_Windows, CommandsAreReachedThroughThePopupsAndToolbarsOfTheTable) {
  Init_Map_State(g);
  Start_Up(g);
  EXPECT_TRUE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Open));
  EXPECT_FALSE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Cell));  // Edit is greyed
  Write("pb.inp", "Titl pb\nCell 5 6 7 90 90 90\nEnd\n");
  script_->File(Path("pb.inp"));
  Open_Input(g);
  ASSERT_FALSE(g.input.error_flag);
  EXPECT_TRUE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Cell));
  EXPECT_TRUE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Run));

  Load_Map({5, 5, 5}, {90, 90, 90}, {4, 4, 4}, [](int i, int, int) { return i; });
  Enter_Plot_Window(g);
  for (int id : {Cmd_Fill_2D, Cmd_Legends, Cmd_Limits, Cmd_Leave_Plot})
    EXPECT_TRUE(guikit::Command_Reachable(guikit::Main_Window, id)) << id;
  EXPECT_FALSE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Perspective));
  EXPECT_FALSE(guikit::Command_Reachable(guikit::Main_Window, Cmd_Open));  // no menu in the plot window
}

}  // namespace
}  // namespace fourier::gombrix
