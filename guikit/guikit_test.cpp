/*
 * Drives the kit through its public calls without a screen and checks what a program would see.
 * Each test first selects a backend: the scripted one answers from queues that the test fills and
 * logs calls, the console one answers with defaults. The Script reference serves both ends, since
 * answers are pushed into it before a call and the log is read from it afterwards. Windows, menus
 * and the last button are shared state of the kit, so the order of calls within a test matters.
 */
#include "guikit/guikit.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

TEST(ScriptedBackend, AnswersFromQueueThenDefault) {
  Script& s = Use_Scripted_Backend();
  // One answer for two boxes: the first call uses it up, and the second falls back to its own
  // default argument, Button_Yes.
  s.buttons = {Button_No};
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes, "Go on?", "Title");
  EXPECT_EQ(Last_Button(), Button_No);
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes, "Again?", "");
  EXPECT_EQ(Last_Button(), Button_Yes);
  ASSERT_EQ(s.calls.size(), 2u);
  EXPECT_EQ(s.calls[0].operation, "message_box");
  // The log holds the button set, icon and default button as plain numbers: Buttons_Yes_No is 3,
  // Icon_Question 2, Button_Yes 1.
  EXPECT_EQ(s.calls[0].numbers, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(s.calls[0].texts, (std::vector<std::string>{"Go on?", "Title"}));
}

TEST(ScriptedBackend, EditorTextOnlyInWindowsWithAnEditor) {
  Script& s = Use_Scripted_Backend();
  int with = Open_Child_Window("A", 100);
  int without = Open_Child_Window("B", 100);
  EXPECT_NE(with, without);
  Attach_Text_Editor(with, 4, 8);
  Append_Editor_Text(with, "one\r\n");
  Append_Editor_Text(without, "lost\r\n");
  Append_Editor_Text(with, "two\r\n");
  EXPECT_EQ(s.editor_text[with], "one\r\ntwo\r\n");
  EXPECT_EQ(s.editor_text[without], "");
  EXPECT_EQ(Text_Of(with), "one\r\ntwo\r\n");
  Close_Child_Window(with);
  // Closing ends the appending but not the script's copy of the text, which still holds the two
  // earlier lines.
  Append_Editor_Text(with, "after close\r\n");
  EXPECT_EQ(s.editor_text[with], "one\r\ntwo\r\n");
}

TEST(ConsoleBackend, AnswersTheDefaultButton) {
  Use_Console_Backend();
  testing::internal::CaptureStderr();
  // The default here is No (2), so a backend that merely answered 1 would fail. The box goes to
  // stderr, which has to be captured before the call.
  Message_Box(Buttons_Yes_No, Icon_Stop, Button_No, "Stop now?", "Question");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Last_Button(), Button_No);
  EXPECT_NE(err.find("Stop now?"), std::string::npos);
  EXPECT_NE(err.find("Question"), std::string::npos);
}

TEST(ConsoleBackend, CancelsChoosersAndModalDialogsAndHasNoEvents) {
  Use_Console_Backend();
  EXPECT_FALSE(Select_File({File_Mode::Open, "All|*.*|", "Open", ""}).ok);
  EXPECT_EQ(Last_Button(), Button_Cancel);
  EXPECT_FALSE(Select_Colour(Rgb(1, 2, 3)).has_value());
  // Button 1 is the only control, so the 2 that Dialog_Show returns cannot come from a press: it
  // is the answer of a cancelled dialog.
  Define_Dialog({7, "D", 0, 0, {{.id = 1, .kind = Control::Push_Button, .label = "OK"}}});
  ASSERT_TRUE(Dialog_Load(7));
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 2);
  // Even a waiting call comes back with None here; if it blocked, the test would hang.
  EXPECT_EQ(Next_Event(true).kind, Event_Kind::None);
}

// A main window with a menu and toolbar declared from tables, as a program
// declares them.
void open_main() {
  Define_Menu(30001, {
                         {0, 0, "&File"},
                         {1, 40001, "&Load", "Load a control file"},
                         {1, 40003, "&Run"},
                         {1, 0, ""},
                         {1, 40004, "E&xit"},
                         {0, 0, "&Mode"},
                         {1, 40005, "&Sequential"},
                         {1, 40006, "&Normal", "", true},
                     });
  Define_Toolbar(1, "", {{40001, "Load", "Load"}, {0}, {40003, "Run", "Run"}});
  Open_Main_Window({"Quorvane Program", 640, 480, -1, -1, 30001, 1, {60, 40}});
}

TEST(Menus, ToolbarButtonsWithoutAMenuItemKeepTheirOwnStates) {
  Use_Scripted_Backend();
  Define_Toolbar(2, "", {{40010, "2D", "Contour", -1, true}, {0}, {40011, "Exit", "Exit"}});
  Open_Main_Window({"Plot", 640, 480, -1, -1, 0, 2});
  EXPECT_TRUE(Menu_Enabled(40010));
  EXPECT_FALSE(Menu_Checked(40010));
  Menu_Set_Checked(40010, true);
  Menu_Set_Enabled(40011, false);
  EXPECT_TRUE(Menu_Checked(40010));
  EXPECT_FALSE(Menu_Enabled(40011));
  EXPECT_FALSE(Menu_Enabled(40012));  // no such button
  // A new toolbar starts its buttons afresh.
  Open_Main_Window({"Plot", 640, 480, -1, -1, 0, 2});
  EXPECT_FALSE(Menu_Checked(40010));
  EXPECT_TRUE(Menu_Enabled(40011));
}

TEST(Menus, StatesTextsAndInsertedItemsBelongToTheWindowsMenu) {
  Script& s = Use_Scripted_Backend();
  open_main();
  EXPECT_TRUE(Menu_Checked(40006));
  EXPECT_FALSE(Menu_Checked(40005));
  EXPECT_TRUE(Menu_Enabled(40003));
  Menu_Set_Checked(40005, true);
  Menu_Set_Checked(40006, false);
  Menu_Set_Enabled(40003, false);
  Menu_Set_Text(40001, "&Open");
  EXPECT_TRUE(Menu_Checked(40005));
  EXPECT_FALSE(Menu_Checked(40006));
  EXPECT_FALSE(Menu_Enabled(40003));
  EXPECT_EQ(Menu_Text(40001), "&Open");
  // The declared table is untouched: a second window starts from it.
  int child = Open_Child({"Other", 0, 0, -1, -1, 30001});
  EXPECT_TRUE(Menu_Checked(40006));
  Select_Window(Main_Window);
  EXPECT_FALSE(Menu_Checked(40006));
  // A last-files list: items inserted after an item, at its level.
  Menu_Insert(40004, {0, 41001, "1 a.pcr"});
  // Chaining each insertion to the previous item keeps the list in order; inserting both after
  // 40004 would put the second file above the first.
  Menu_Insert(41001, {0, 41002, "2 b.pcr"});
  const auto& items = Window_Of(Main_Window)->menu_items;
  auto at = [&](int command) {
    return std::find_if(items.begin(), items.end(), [&](auto& m) { return m.command == command; }) -
           items.begin();
  };
  EXPECT_EQ(at(41001), at(40004) + 1);
  EXPECT_EQ(at(41002), at(41001) + 1);
  EXPECT_EQ(items[static_cast<std::size_t>(at(41001))].level, 1);
  Menu_Remove(41001);
  EXPECT_EQ(at(41002), at(40004) + 1);
  // Unknown commands change nothing and read as off.
  Menu_Set_Checked(12345, true);
  EXPECT_FALSE(Menu_Checked(12345));
  // Two calls above plus the one for the unknown 12345: a call is logged even when it changes
  // nothing, while reading a state adds nothing under this name.
  EXPECT_EQ(s.Calls("menu_checked").size(), 3u);
  Close_Window(child);
}

TEST(Windows, StatusBarPanesAndTitles) {
  Use_Scripted_Backend();
  open_main();
  Status_Bar_Text(Main_Window, 2, "Cycle 3");
  // Parts count from 1 and the bar was opened with two, {60, 40}, so this text is dropped.
  Status_Bar_Text(Main_Window, 3, "no such part");
  EXPECT_EQ(Status_Text(Main_Window, 2), "Cycle 3");
  EXPECT_EQ(Status_Text(Main_Window, 1), "");
  EXPECT_EQ(Status_Text(Main_Window, 3), "");
  Status_Bar_Parts(Main_Window, {45, 15, 15, 15, 10});
  Status_Bar_Text(Main_Window, 5, "Model 3D");
  EXPECT_EQ(Status_Text(Main_Window, 5), "Model 3D");

  // Equal weights share the width, 640 / 2 = 320 each, while side-by-side panes keep the full
  // height of 480.
  auto panes = Split_Window(Main_Window, Split::Side_By_Side, {1024, 1024},
                            {Content::Text_View, Content::Canvas});
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(Window_Size(panes[0]).width, 320);
  EXPECT_EQ(Window_Size(panes[1]).height, 480);
  // The text pane takes appended lines, the canvas pane does not.
  Append_Text(panes[0], "line\r\n");
  Append_Text(panes[1], "lost\r\n");
  EXPECT_EQ(Text_Of(panes[0]), "line\r\n");
  EXPECT_EQ(Text_Of(panes[1]), "");
  Set_Window_Title(Main_Window, "New");
  EXPECT_EQ(Window_Title(Main_Window), "New");
  // The second toolbar position: recorded when it changes, 0 without a bar.
  EXPECT_EQ(Second_Toolbar(Main_Window), 0);
  Set_Second_Toolbar(Main_Window, 30102);
  Set_Second_Toolbar(Main_Window, 30102);
  EXPECT_EQ(Second_Toolbar(Main_Window), 30102);
  EXPECT_EQ(Current_Script().Calls("second_toolbar").size(), 1u);
  EXPECT_EQ(Second_Toolbar(77), 0);
  // The own toolbar is exchanged the same way.
  const int own = Window_Toolbar(Main_Window);
  Set_Toolbar(Main_Window, 30104);
  Set_Toolbar(Main_Window, 30104);
  EXPECT_EQ(Window_Toolbar(Main_Window), 30104);
  EXPECT_EQ(Current_Script().Calls("toolbar").size(), 1u);
  Set_Toolbar(Main_Window, own);
  // The pointer shape belongs to its window; an unknown window is an arrow.
  EXPECT_EQ(Cursor_Of(Main_Window), Cursor_Shape::Arrow);
  Set_Cursor(Main_Window, Cursor_Shape::Cross_Hair);
  Set_Cursor(77, Cursor_Shape::Move);
  EXPECT_EQ(Cursor_Of(Main_Window), Cursor_Shape::Cross_Hair);
  EXPECT_EQ(Cursor_Of(77), Cursor_Shape::Arrow);
  // A command of toolbar buttons alone keeps its states.
  Define_Toolbar(30103, "", {{40119, "Zoom"}});
  EXPECT_FALSE(Menu_Checked(40119));
  Menu_Set_Checked(40119, true);
  Menu_Set_Enabled(40119, true);
  EXPECT_TRUE(Menu_Checked(40119));
  EXPECT_TRUE(Menu_Enabled(40119));
  Menu_Set_Checked(40119, false);
  EXPECT_FALSE(Menu_Checked(40119));
  Close_Window(Main_Window);
  EXPECT_FALSE(Window_Open(panes[0]));
}

TEST(Events, QueuedEventsNestedLoopsAndSwitchedOffKinds) {
  Script& s = Use_Scripted_Backend();
  open_main();
  Define_Dialog({101, "Options", 0, 0,
                 {{.id = 1007, .kind = Control::Text},
                  {.id = 1002, .kind = Control::Push_Button, .label = "Browse"},
                  {.id = 1, .kind = Control::Push_Button, .label = "OK"}}});
  // Both loops below draw on this one sequence: the menu choice opens the dialog, the nested loop
  // takes the two button events, and the mouse press and 40004 are left for the outer loop.
  s.Mouse(Event_Kind::Mouse_Move, 0, 1, 2);
  s.Menu(40001);
  s.Button(101, 1002);
  // The press carries the field's new content, so field 1007 reads x once this event has been
  // delivered.
  s.Button(101, 1, {{1007, "x"}});
  s.Mouse(Event_Kind::Mouse_Down, 1, 0.25, 0.5);
  s.Menu(40004);
  // Switched off after the move was queued: an event already waiting is withheld too, so no move
  // entry appears in the result.
  Report_Events(Event_Kind::Mouse_Move, false);
  std::vector<std::string> seen;
  bool done = false;
  while (!done) {
    Event e = Next_Event();
    switch (e.kind) {
      case Event_Kind::Menu_Select:
        if (e.values[0] == 40004) {
          done = true;
        } else {
          // A dialog with its own loop inside the menu handler.
          Dialog_Load(101);
          Dialog_Show(Dialog_Mode::Semi_Modeless);
          for (;;) {
            Event d = Next_Event();
            // Whatever is not a button of this dialog is discarded here, not handed back to the
            // outer loop.
            if (d.kind != Event_Kind::Push_Button || d.window != 101) continue;
            seen.push_back("button " + std::to_string(d.values[0]));
            // Leaving at button 1 matters, because another turn would swallow the mouse press
            // meant for the outer loop.
            if (d.values[0] == 1) break;
          }
          seen.push_back("field " + Get_Text(1007));
          Dialog_Unload();
        }
        break;
      case Event_Kind::Mouse_Down:
        // std::to_string prints six decimals, hence 0.250000 in the expected list.
        seen.push_back("mouse " + std::to_string(e.values[0]) + " " + std::to_string(e.x));
        break;
      case Event_Kind::Mouse_Move:
        seen.push_back("move");
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"button 1002", "button 1", "field x",
                                            "mouse 1 0.250000"}));
  EXPECT_TRUE(s.problems.empty());
  EXPECT_EQ(Next_Event(false).kind, Event_Kind::None);
}

TEST(Events, AnExhaustedScriptClosesTheWindowThenStopsAWaitingLoop) {
  Script& s = Use_Scripted_Backend();
  Event e = Next_Event();
  EXPECT_EQ(e.kind, Event_Kind::Close_Request);
  EXPECT_EQ(s.exhausted, 1);
  // The loop has no exit of its own; only the exception keeps a wait for events that never come
  // from hanging the test run.
  EXPECT_THROW(
      {
        for (;;) Next_Event();
      },
      std::runtime_error);
}

TEST(Choosers, AnswersInOrderThenCancel) {
  Script& s = Use_Scripted_Backend();
  s.File("/tmp/x.pcr");
  // An empty answer stands for the user cancelling the chooser.
  s.files.push_back({});
  s.colours.push_back(Rgb(10, 20, 30));
  File_Choice c = Select_File({File_Mode::Open, "PCR files|*.pcr;*.new|", "Select input PCR file", "x"});
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.path, "/tmp/x.pcr");
  EXPECT_EQ(Last_Button(), Button_OK);
  EXPECT_FALSE(Select_File({}).ok);
  EXPECT_EQ(Last_Button(), Button_Cancel);
  EXPECT_EQ(Select_Colour(0), Rgb(10, 20, 30));
  auto call = s.Calls("select_file").front();
  // Logged as title, filter, initial name, which is not the order of the request's fields: there
  // the filter precedes the title.
  EXPECT_EQ(call.texts, (std::vector<std::string>{"Select input PCR file", "PCR files|*.pcr;*.new|", "x"}));
  // Only the pattern halves of the pairs are kept, split at the semicolons with the blank after
  // them removed.
  EXPECT_EQ(Filter_Patterns("Data files|*.dat; *.xys; *.uxd|All|*.*|"),
            (std::vector<std::string>{"*.dat", "*.xys", "*.uxd", "*.*"}));
}

}  // namespace
}  // namespace guikit
