// The kit's dialog check on small dialogs (a bare field is reported, a field
// named by its caption or its row heading is not; a grid column without a
// heading and a drop-down's choice cut short are reported), and what Escape and a
// dialog window's close button do, with real key and close events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>

#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_test_support.h"

namespace guikit {
namespace {

using C = Control_Spec;

// A dialog of one container holding `controls` and an OK button.
std::vector<std::string> problems_of(std::vector<Control_Spec> controls) {
  // Dialog 700 is defined anew on each call, so the kit is started fresh first and nothing of the
  // case before remains.
  Fresh_Qt_Kit();
  controls.push_back({1, Control::Push_Button, "OK"});
  Define_Dialog({700, "Check", 0, 0, controls});
  return Check_Dialogs({700});
}

// Takes the control by value and hands it back, so that a case can wrap a braced control in place.
// The flag puts the control in the row of the one declared before it.
C beside(C c) {
  c.same_row = true;
  return c;
}

// Gives a control its own place and size, which makes a case a dialog of placed controls: its
// captions are then found by position, left of the field or above it, and not by the order of a
// row.
C at(C c, int x, int y, int w, int h) {
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}

TEST(DialogCheckQt, ReportsAControlThatNeitherACaptionNorARowHeadingNames) {
  // The whole line is compared, so the dialog's number, its quoted title and the wording are all
  // part of what the check promises. The control under test has id 10 in each case; the ids around
  // it serve as captions, headings or neighbours.
  const std::string bare = "dialog 700 \"Check\": field 10: no caption or row heading";
  struct Case {
    const char* what;
    std::vector<Control_Spec> controls;
    // Whether the line above must be among the problems; a false case guards against reporting a
    // field that is named.
    bool reported;
  } cases[] = {
      {"a field without caption", {{10, Control::Real, ""}}, true},
      {"a field with its caption", {{10, Control::Real, "Shift"}}, false},
      {"a field after a Label", {{9, Control::Label, "Shift"}, {10, Control::Real, ""}}, false},
      {"a swatch alone", {{10, Control::Label, "    "}, beside({11, Control::Push_Button, "Color"})}, true},
      {"a swatch headed by its row's label",
       {{9, Control::Label, "Title"}, beside({10, Control::Label, "    "}), beside({11, Control::Push_Button, "C"})},
       false},
      {"lists after a swatch and its button",
       {{12, Control::Label, "    "}, beside({11, Control::Push_Button, "Color"}), beside({10, Control::Drop_Down, ""})},
       true},
      {"lists of a row headed by a label",
       {{9, Control::Label, "Scale X"}, beside({12, Control::Label, "    "}),
        beside({11, Control::Push_Button, "Color"}), beside({10, Control::Drop_Down, ""})},
       false},
      {"a swatch after the check box that heads its row",
       {{11, Control::Check, "Show regions"}, beside({10, Control::Label, "    "})},
       false},
      {"the second column of a row, headed by its own label",
       {{8, Control::Label, "1"}, beside({7, Control::Label, "    "}), beside({9, Control::Label, "2"}),
        beside({10, Control::Label, "    "})},
       false},
      {"the one field of a titled group", {{9, Control::Group, "Title"}, {10, Control::Text, "", 9}}, false},
      {"the second of two fields of a titled group",
       {{9, Control::Group, "Title"}, {11, Control::Text, "", 9}, {10, Control::Text, "", 9}},
       true},
      {"a placed field with a label left of it",
       {at({9, Control::Label, "Shift"}, 4, 4, 40, 10), at({10, Control::Real, ""}, 50, 4, 40, 12),
        at({1, Control::Push_Button, "OK"}, 4, 30, 40, 14)},
       false},
      {"a placed field with a label above it",
       {at({9, Control::Label, "Shift"}, 4, 4, 40, 8), at({10, Control::Real, ""}, 4, 14, 40, 12),
        at({1, Control::Push_Button, "OK"}, 4, 30, 40, 14)},
       false},
      {"a placed field alone",
       {at({10, Control::Real, ""}, 50, 4, 40, 12), at({1, Control::Push_Button, "OK"}, 4, 30, 40, 14)},
       true},
  };
  // A case asks for the presence or absence of this one line, so another problem in the same small
  // dialog does not decide its result.
  for (const Case& c : cases) {
    const std::vector<std::string> problems = problems_of(c.controls);
    const bool reported = std::find(problems.begin(), problems.end(), bare) != problems.end();
    EXPECT_EQ(reported, c.reported) << c.what;
  }
}

// A grid with a caption of its own, so that a case differs from the next in its column headings
// alone.
C grid(std::vector<Grid_Column> columns) {
  C c{10, Control::Grid, "Values"};
  c.columns = std::move(columns);
  c.rows = 2;
  return c;
}

// The long choice stands first in the list and the width is the caller's: the same text must fit
// at 260 and be cut at 60. The list starts at 50, clear of the label that runs from 4 to 44.
C drop_down(int width) {
  C c = at({10, Control::Drop_Down, ""}, 50, 4, width, 12);
  c.items = {"Automatically generated from the Space Group symbol", "Read"};
  return c;
}

TEST(DialogCheckQt, ReportsAnUnheadedGridColumnAndAChoiceCutShort) {
  // Columns are counted from 1 in the message: of the columns "Name" and "", the second is
  // reported as column 2.
  const std::string unheaded = "dialog 700 \"Check\": field 10: grid column 2 has no heading";
  const std::string cut_choice =
      "dialog 700 \"Check\": choice \"Automatically generated from the Space Group symbol\" cut short";
  // Closes the placed cases. Its id 1 is also what the loop below looks for to tell a complete
  // dialog from a bare list of controls.
  const C ok = at({1, Control::Push_Button, "OK"}, 4, 30, 40, 14);
  struct Case {
    const char* what;
    std::vector<Control_Spec> controls;
    std::string problem;
    bool reported;
  } cases[] = {
      {"a grid of headed columns", {grid({{"Name"}, {"Value", Column_Kind::Real}})}, unheaded, false},
      {"a grid whose second column has no heading", {grid({{"Name"}, {"", Column_Kind::Real}})}, unheaded, true},
      {"a drop-down list as wide as its choice", {at({9, Control::Label, "List"}, 4, 4, 40, 10), drop_down(260), ok},
       cut_choice, false},
      {"a drop-down list narrower than its choice", {at({9, Control::Label, "List"}, 4, 4, 40, 10), drop_down(60), ok},
       cut_choice, true},
  };
  for (const Case& c : cases) {
    // A placed dialog as declared, its OK button placed too.
    std::vector<std::string> problems;
    // A case ending in button 1 is shown as declared; problems_of would append a second button 1
    // without a place. The grid cases end in field 10 and get their OK button there.
    if (c.controls.back().id == 1) {
      Fresh_Qt_Kit();
      Define_Dialog({700, "Check", 0, 0, c.controls});
      problems = Check_Dialogs({700});
    } else {
      problems = problems_of(c.controls);
    }
    const bool reported = std::find(problems.begin(), problems.end(), c.problem) != problems.end();
    // The problems found are printed with a failure, since a changed wording and a missing report
    // look the same in `reported`.
    EXPECT_EQ(reported, c.reported) << c.what << "\n" << ::testing::PrintToString(problems);
  }
}

// A dialog not modal, shown; `act` done to it; the first event it reports.
Event reported_after(std::vector<Control_Spec> buttons, const std::function<void(QWidget*)>& act) {
  Fresh_Qt_Kit();
  Open_Main_Window({"Main", 300, 200});
  // The text field goes in front of the case's buttons so that there is a field for the Escape key
  // to be typed into.
  buttons.insert(buttons.begin(), {10, Control::Text, "Name"});
  Define_Dialog({701, "Close me", 0, 0, buttons});
  Dialog_Load(701);
  Dialog_Show(Dialog_Mode::Semi_Modeless);
  // The events of opening and showing are taken out first; what is read after `act` is then its
  // doing.
  Drain_Events();
  act(Qt_Dialog(701));
  QApplication::processEvents();
  // Read without waiting: if the act reported nothing the test fails on the event's kind instead
  // of hanging. Expose and Resize are passed over, as they come from the window and not from the
  // act.
  Event e = Next_Event(false);
  while (e.kind == Event_Kind::Expose || e.kind == Event_Kind::Resize) e = Next_Event(false);
  Dialog_Unload(701);
  return e;
}

// The key is sent to the text field, not to the dialog, so it must find its way up from the field
// as a user's key does. The unused `d` gives both acts one signature, which the braced list in the
// test needs to deduce its type.
void escape(QWidget* d) { QTest::keyClick(Qt_Field(701, 10), Qt::Key_Escape), (void)d; }
void close_button(QWidget* d) {
  // What the window manager sends when the user clicks the title bar's close button.
  QCloseEvent e;
  // sendEvent delivers the event before it returns and does not take ownership of it, so an event
  // on the stack will do.
  QApplication::sendEvent(d, &e);
}

TEST(DialogCloseQt, EscapeAndTheCloseButtonPressTheDialogsCancelOrClose) {
  struct Case {
    const char* what;
    std::vector<Control_Spec> buttons;
    // The id of the button the program must be told of, whichever of the two acts was done.
    int pressed;
  } cases[] = {
      {"Cancel is button 2", {{1, Control::Push_Button, "OK"}, {2, Control::Push_Button, "Cancel"}}, 2},
      {"a Close button", {{1532, Control::Push_Button, "Apply"}, {1533, Control::Push_Button, "Close"}}, 1533},
      {"a Return button", {{1, Control::Push_Button, "Return"}, {1324, Control::Push_Button, "Insert"}}, 1},
      {"a Close button of more words", {{1257, Control::Push_Button, "Close Light Control"}}, 1257},
      {"no such button: 2, as a closed window gave", {{5, Control::Push_Button, "Go"}}, 2},
  };
  for (const Case& c : cases)
    for (auto act : {escape, close_button}) {
      const Event e = reported_after(c.buttons, act);
      // The program sees an ordinary button press: the dialog in `window`, the button's id in
      // values[0]. It needs no branch of its own for Escape or the close button.
      EXPECT_EQ(e.kind, Event_Kind::Push_Button) << c.what;
      EXPECT_EQ(e.window, 701) << c.what;
      EXPECT_EQ(e.values[0], c.pressed) << c.what;
    }
}

TEST(DialogCloseQt, AModalDialogEndsWithItsCloseButtonAndADisabledOneIsNotPressed) {
  Fresh_Qt_Kit();
  Open_Main_Window({"Main", 300, 200});
  Define_Dialog({702, "Modal", 0, 0, {{10, Control::Text, "Name"}, {1, Control::Push_Button, "Return"}}});
  Dialog_Load(702);
  // A modal show returns when the dialog ends, so the key has to be queued before the call; the
  // timer fires once the dialog's own event loop runs.
  QTimer::singleShot(0, [] { QTest::keyClick(Qt_Field(702, 10), Qt::Key_Escape); });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  // Shown a second time without loading it again: ending a modal dialog hides it and leaves it
  // loaded.
  QTimer::singleShot(0, [] { Qt_Dialog(702)->close(); });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  // A Return the program has disabled is not pressed by Escape either.
  Set_Field_State(1, Field_State::Disabled);
  bool still_open = false;
  // All in one callback, inside the modal loop: Escape is tried, the dialog's state noted, then
  // the button enabled and clicked. Without that last click the show below would not return.
  QTimer::singleShot(0, [&still_open] {
    QTest::keyClick(Qt_Field(702, 10), Qt::Key_Escape);
    still_open = Qt_Dialog(702)->isVisible();
    Set_Field_State(1, Field_State::Enabled);
    QTest::mouseClick(Qt_Field(702, 1), Qt::LeftButton);
  });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  // The result 1 alone proves little, as an Escape that wrongly pressed Return would give it too;
  // the noted visibility tells the two apart.
  EXPECT_TRUE(still_open);
  Dialog_Unload(702);
}

}  // namespace
}  // namespace guikit
