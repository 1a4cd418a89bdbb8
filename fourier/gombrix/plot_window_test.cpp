/*
 * Drives the plot window through the scripted session of Session_Test: events are handed straight
 * to Plot_Event or, in the last test, queued for the window's own loop. The assertions read the
 * state shared by all steps, namely g.view, the menu flags, the palette and the script's drawing
 * log. A test that calls Enter_Plot_Window itself runs no loop, so leaving is a separate call.
 */
#include "fourier/gombrix/plot_window.h"

#include "fourier/gombrix/main_window.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "guikit/graphics.h"
#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

class Plot : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Load_Map({5, 6, 7}, {90, 90, 90}, {4, 4, 4}, [](int i, int j, int k) { return (i + 4 * (j + 4 * k)) % 7; });
    g.map.title = "Fobs map";
  }
  // Builds the event of a chosen menu command; the command id travels in values[0].
  guikit::Event Command(int id) const {
    guikit::Event e;
    e.kind = guikit::Event_Kind::Menu_Select;
    e.values[0] = id;
    return e;
  }
};

TEST_F(Plot, EnteringDrawsTheViewInWhiteOnBlackAndLeavingRestoresTheMainWindow) {
  // Both commands are switched on before entering, so that finding them enabled after leaving
  // shows their state was brought back, while Popup_Edit and Cmd_Run stay off.
  guikit::Menu_Set_Enabled(Cmd_Plot, true);
  guikit::Menu_Set_Enabled(Cmd_Save, true);
  // Emptied first, so that what is found in the log afterwards was drawn by entering.
  script_->drawing.clear();
  Enter_Plot_Window(g);
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "GOmbrix Program: Fobs map");
  EXPECT_EQ(guikit::Palette_Colour(0), 0);
  EXPECT_EQ(guikit::Palette_Colour(120), guikit::White);
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Perspective));
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Contour_2D));
  EXPECT_GT(g.view.view_bitmap, 0);
  EXPECT_FALSE(script_->drawing.empty());  // drawn at once on Unix
  // A close request of the main window leaves the plot window only.
  guikit::Event close;
  close.kind = guikit::Event_Kind::Close_Request;
  // False only reports that the window is to be left; the restoring is done by Leave_Plot_Window,
  // which has to follow.
  EXPECT_FALSE(Plot_Event(g, close));
  Leave_Plot_Window(g);
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "GOmbrix Program");
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Plot));
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Save));
  EXPECT_FALSE(guikit::Menu_Enabled(Popup_Edit));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Run));
  EXPECT_EQ(g.view.view_bitmap, 0);
}

TEST_F(Plot, ModeSwitchesAxesLayersAndLegends) {
  Enter_Plot_Window(g);
  // The current mode again: nothing happens.
  script_->drawing.clear();
  Plot_Event(g, Command(Cmd_Contour_2D));
  EXPECT_TRUE(script_->drawing.empty());
  Plot_Event(g, Command(Cmd_Contour_3D));
  EXPECT_EQ(g.view.view_mode, 3);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Contour_3D));
  EXPECT_FALSE(guikit::Menu_Checked(Cmd_Contour_2D));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Pointer));
  // The surface is turned by dragging, so moves are reported in this mode even with the pointer
  // read-out off.
  EXPECT_TRUE(guikit::Reported(guikit::Event_Kind::Mouse_Move));
  Plot_Event(g, Command(Cmd_Fill_2D));
  EXPECT_FALSE(guikit::Reported(guikit::Event_Kind::Mouse_Move));
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Pointer));
  // Layers stay within 1 .. n + 1; the axis cycles and resets the sums.
  for (int i = 0; i < 6; ++i) Plot_Event(g, Command(Cmd_Layer_Up));
  // The view starts at layer 1 and the map has 4 steps, so six steps up would reach 7 but stop at
  // 4 + 1 = 5.
  EXPECT_EQ(g.view.layer_z, 5);
  g.view.layer_sum = true;
  Plot_Event(g, Command(Cmd_Layer_Down));
  EXPECT_EQ(g.view.layer_z, 4);
  EXPECT_FALSE(g.view.layer_sum);
  for (int axis : {2, 3, 1}) {
    Plot_Event(g, Command(Cmd_Next_Axis));
    EXPECT_EQ(g.view.section_axis, axis);
  }
  Plot_Event(g, Command(Cmd_Legends));
  EXPECT_TRUE(g.view.legends);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Legends));
  // The show runs through every layer and leaves the last one current.
  Plot_Event(g, Command(Cmd_Simulation));
  EXPECT_EQ(g.view.layer_z, 5);
  EXPECT_FALSE(g.view.legends);
}

TEST_F(Plot, WindowColoursComeFromTheChooser) {
  Enter_Plot_Window(g);
  // An empty answer stands for a cancelled chooser.
  script_->colours.push_back(std::nullopt);
  script_->drawing.clear();
  Plot_Event(g, Command(Cmd_Background));
  EXPECT_TRUE(script_->drawing.empty());  // cancelled with nothing changed: no redraw
  script_->colours.push_back(guikit::Rgb(10, 20, 30));
  Plot_Event(g, Command(Cmd_Foreground));
  EXPECT_EQ(guikit::Palette_Colour(120), guikit::Rgb(10, 20, 30));
  EXPECT_EQ(g.settings.foreground_rgb, guikit::Rgb(10, 20, 30));
  EXPECT_TRUE(g.settings.settings_changed);
  EXPECT_FALSE(script_->drawing.empty());
}

TEST_F(Plot, ThePlotCommandOfTheMainWindowRunsThePlotLoop) {
  // Both commands are queued beforehand because Dispatch_Event returns only when the plot loop has
  // ended; without the second one the loop would get no command to leave. Layer 2 afterwards shows
  // that the first was handled inside that loop.
  script_->Menu(Cmd_Layer_Up);
  script_->Menu(Cmd_Leave_Plot);
  EXPECT_TRUE(Dispatch_Event(g, Command(Cmd_Plot)));
  EXPECT_EQ(g.view.layer_z, 2);
  EXPECT_EQ(guikit::Window_Title(guikit::Main_Window), "GOmbrix Program");
}

}  // namespace
}  // namespace fourier::gombrix
