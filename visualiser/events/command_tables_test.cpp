#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "visualiser/events/editor_windows.h"
#include "visualiser/events/event_loop.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {
namespace {

namespace gk = guikit;
namespace w = visualiser::window;

// Every command of a menu or a toolbar has a handler, every handled command
// is in a menu or a toolbar, for the main window and the editor windows.
TEST(Quendra_Commands, MenusToolbarsAndHandlersAgree) {
  EXPECT_EQ(Main_Commands().Check(), std::vector<std::string>{});
  EXPECT_EQ(Editor_Commands().Check(), std::vector<std::string>{});
}

// The window shows what the tables declare: the menu items and the toolbars
// of both displays, and a command the user cannot reach is not picked.
TEST(Quendra_Commands, TheWindowIsBuiltFromTheTable) {
  gk::Use_Scripted_Backend();
  state::Quendra_State st;
  w::MAIN_WINDOW(st);
  for (const gk::Command& c : Main_Commands().Commands()) {
    if (c.id == 0) continue;
    SCOPED_TRACE(c.id);
    if (!c.menu.empty()) {
      EXPECT_FALSE(gk::Menu_Text(c.id).empty());
    }
  }
  for (int toolbar : {w::Main_Toolbar, w::Plane_Toolbar, w::View3D_Toolbar}) {
    const gk::Toolbar_Model* bar = gk::Toolbar_Of(toolbar);
    ASSERT_NE(bar, nullptr);
    for (const auto& b : bar->buttons) {
      if (b.command != 0) {
        EXPECT_TRUE(Main_Commands().Handled(b.command)) << b.command;
      }
    }
  }
  // The greyed help item cannot be picked.
  EXPECT_FALSE(gk::Command_Reachable(gk::Main_Window, w::Cmd_Help));
  EXPECT_TRUE(gk::Command_Reachable(gk::Main_Window, w::Cmd_Open));
}

}  // namespace
}  // namespace visualiser::events
