#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/open_files.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Cursor_Shape;
using guikit::Event_Kind;
using testing::Shell;
using testing::Testdata;

using Commands = Shell;

void Command(Plotter_State& st, int c) {
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {c}};
  Ihand_WinRoot(st);
}

std::string Status1() { return guikit::Status_Text(guikit::Main_Window, 1); }

TEST_F(Commands, CopyProfileAppendsACopyOfTheFirst) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  ASSERT_EQ(st.nperfiles, 1);
  Plot_ReMake(st);
  Command(st, cmd::Copy_Profile);
  ASSERT_EQ(st.nperfiles, 2);
  EXPECT_EQ(st.pattern(2).title, "Copy of corundum.prf");
  EXPECT_EQ(st.record(2).file_name, "<copy>");
  EXPECT_EQ(Profile_Kind(st.record(2)), "COPY");
  EXPECT_EQ(st.pattern(2).y, st.pattern(1).y);
}

TEST_F(Commands, TheCalculationToolsAndTheirSwitches) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  Plot_ReMake(st);
  Command(st, cmd::Fit_Enable);
  EXPECT_EQ(st.Plot_Mode, "calculation");
  EXPECT_EQ(st.Calc_Tool, 1);
  EXPECT_EQ(Status1(), "Select the range for fitting procedure on two Background points");
  st.Fit_Range[0].set = true;
  guikit::Menu_Set_Checked(cmd::Fit_Auto, true);
  Command(st, cmd::Fit_Clear);
  EXPECT_FALSE(st.Fit_Range[0].set);
  EXPECT_FALSE(guikit::Menu_Checked(cmd::Fit_Auto));

  Command(st, cmd::Peaks_Enable);
  EXPECT_EQ(st.Calc_Tool, 2);
  EXPECT_EQ(Status1(), "Peaks allocation: ");
  Command(st, cmd::Peaks_Delete);
  EXPECT_TRUE(st.Peak_Delete_On);
  EXPECT_FALSE(st.Peak_Insert_On);
  EXPECT_EQ(guikit::Cursor_Of(guikit::Main_Window), Cursor_Shape::Cross_Hair);
  EXPECT_EQ(Status1(), "Peaks allocation: Delete peak");
  st.Detected_Peaks = {{30, 1, 1}};
  Command(st, cmd::Peaks_Clear);
  EXPECT_TRUE(st.Detected_Peaks.empty());
  Command(st, cmd::Peaks_Disable);
  EXPECT_EQ(st.Plot_Mode, "single");
  EXPECT_EQ(st.Calc_Tool, 0);
  EXPECT_EQ(guikit::Cursor_Of(guikit::Main_Window), Cursor_Shape::Arrow);

  Command(st, cmd::Background_Enable);
  Command(st, cmd::Background_Insert);
  EXPECT_TRUE(st.Background_Insert_On);
  EXPECT_EQ(Status1(), "Background allocation: Insert point");
  // A click inside the graph inserts a point; in the mode "none" the mouse does nothing.
  const double wx = 600, wy = 400;
  for (Event_Kind k : {Event_Kind::Mouse_Move, Event_Kind::Mouse_Down, Event_Kind::Mouse_Up}) {
    st.Event_Message = guikit::Event{k, guikit::Main_Window, {k == Event_Kind::Mouse_Move ? 0 : 1}, wx, wy};
    Ihand_WinRoot(st);
  }
  EXPECT_EQ(st.Background_Points.size(), 1u);
  Command(st, cmd::Reset);
  EXPECT_EQ(st.Plot_Mode, "none");
  st.MoveMode = 9;  // ignored: no handler in the mode "none"
  st.Event_Message = guikit::Event{Event_Kind::Mouse_Down, guikit::Main_Window, {1}, wx, wy};
  EXPECT_TRUE(Ihand_WinRoot(st));
}

TEST_F(Commands, SpectralLinesSwitchTheirSubmenu) {
  Plotter_State& st = Start();
  Command(st, cmd::Spectral_On);
  EXPECT_TRUE(st.Spectral_Lines_On);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Spectral_On));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Spectral_K_Beta));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::Spectral_Lines));
  Command(st, cmd::Spectral_K_Beta);
  Command(st, cmd::Spectral_K_Alpha1);
  Command(st, cmd::Spectral_K_Alpha1);
  EXPECT_EQ(st.Spectral_Line_Shown, (std::array<int, 4>{0, 0, 1, 0}));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::Spectral_K_Beta));
  Command(st, cmd::Spectral_Off);
  EXPECT_FALSE(st.Spectral_Lines_On);
  EXPECT_EQ(st.Spectral_Line_Shown, (std::array<int, 4>{}));
  EXPECT_FALSE(guikit::Menu_Checked(cmd::Spectral_K_Beta));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Spectral_K_Beta));
}

}  // namespace
}  // namespace plotter
