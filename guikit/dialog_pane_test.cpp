#include "guikit/dialog_pane.h"

#include <gtest/gtest.h>

#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

void define_panel() {
  Define_Dialog({300,
                 "Panel",
                 0,
                 0,
                 {
                     {.id = 10, .kind = Control::Integer, .format = "(I5)"},
                     {.id = 11, .kind = Control::Push_Button, .label = "Read"},
                 }});
}

TEST(DialogPane, HostedDialogSendsItsEventsAndEndsWithItsWindow) {
  Script& s = Use_Scripted_Backend();
  define_panel();
  int w = Open_Child({.title = "Split", .width = 1000, .height = 650});
  auto panes = Split_Window(w, Split::Side_By_Side, {3, 7}, {Content::Canvas, Content::Canvas});
  ASSERT_EQ(panes.size(), 2u);
  ASSERT_TRUE(Dialog_Load(300, w));
  EXPECT_EQ(Dialog_Pane(300), 0);
  ASSERT_TRUE(Dialog_In_Pane(300, panes[0]));
  EXPECT_EQ(Dialog_Pane(300), panes[0]);
  EXPECT_TRUE(Dialog_Visible(300));

  // The user types into the hosted field and presses its button: the loop
  // sees a push button of the dialog, the field holds the typed value.
  s.Button(300, 11, {{10, "42"}});
  Event e = Next_Event();
  EXPECT_EQ(e.kind, Event_Kind::Push_Button);
  EXPECT_EQ(e.window, 300);
  EXPECT_EQ(e.values[0], 11);
  Dialog_Select(300);
  EXPECT_EQ(Get_Integer(10), 42);

  // The drawing pane stays a drawing target beside the panel.
  Select_Target(panes[1]);
  Draw_Line(0, 0, 1, 1);
  EXPECT_FALSE(s.drawing.empty());

  Close_Window(w);
  EXPECT_EQ(Dialog_Pane(300), 0);
  EXPECT_TRUE(Dialog_Loaded(300));
}

TEST(DialogPane, RefusesWhatIsNoPaneOrNoLoadedDialog) {
  Use_Scripted_Backend();
  define_panel();
  int w = Open_Child({.title = "Plain"});
  auto panes = Split_Window(w, Split::Stacked, {1, 1}, {});
  EXPECT_FALSE(Dialog_In_Pane(300, panes[0]));  // not loaded
  ASSERT_TRUE(Dialog_Load(300, w));
  EXPECT_FALSE(Dialog_In_Pane(300, w));  // a window, not a pane
  EXPECT_FALSE(Dialog_In_Pane(300, 9999));
  EXPECT_EQ(Dialog_Pane(300), 0);
}

}  // namespace
}  // namespace guikit
