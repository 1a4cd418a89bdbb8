/*
 * Drives the kit from both ends and checks that they agree: kit calls on one side, real Qt
 * widgets, mouse clicks and key strokes on the other. A test defines menus, toolbars or dialogs
 * first, opens a window, then reaches the widget behind a handle through the accessors of the
 * backend header. What the program puts is read from the widget, and what the user does is read
 * back through Next_Event or a Get call. Calls that block, such as Message_Box or a modal
 * Dialog_Show, need their user actions scheduled beforehand, because those run inside the nested
 * event loop. All tests share one fixture, which renews the kit before each of them.
 */
#include "guikit/qt/qt_backend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdlib>

#include "guikit/backend.h"
#include "guikit/dialog_pane.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace guikit {
namespace {

// The aliases further down (QtWindows, QtCanvas, QtDialogs, QtText) name this same class, so their
// tests are listed as separate suites but share one set-up.
class Qt_Kit_Test : public testing::Test {
 protected:
  // Runs before each test, so the handles, definitions and queued events of one test are not
  // relied on by the next.
  void SetUp() override { Fresh_Qt_Kit(); }
};

// Finds the menu entry that carries a command number in its data, searching the window's menus at
// every depth. Entries that open a submenu are passed over, and toolbar buttons are not looked at.
// The window must be open, since its widget is used without a check; an unknown command gives
// nullptr.
QAction* action(int window, int command) {
  for (QMenu* menu : Qt_Window(window)->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (a->data().toInt() == command && !a->menu()) return a;
  return nullptr;
}

using QtWindows = Qt_Kit_Test;

// The second toolbar position shows one bar at a time beside the window's
// own; its buttons post their commands and follow the menu's states.
TEST_F(QtWindows, SecondToolbarIsExchangedAndItsButtonsFollowTheMenu) {
  // The command 40105 is in this menu and also on toolbar 30112, while 40118 and 40119 of toolbar
  // 30113 are in no menu. The test needs both cases: a button that mirrors a menu item and one
  // that holds a state of its own.
  Define_Menu(30011, {{0, 0, "&View"}, {1, 40105, "Observed", "", false}});
  Define_Toolbar(30111, "", {{40007, "Open"}, {0}, {40113, "Exit"}});
  Define_Toolbar(30112, "", {{40105, "Observed", "Observed reflections", -1, true}});
  Define_Toolbar(30113, "", {{40118, "Rotate"}, {40119, "Zoom", "", -1, true}});
  Open_Main_Window({"Viewer", 400, 300, -1, -1, 30011, 30111, {}});
  // Discards what opening the window queued, so that a later Next_Event meets only what the test
  // itself caused.
  Drain_Events();
  // Looks the bars up afresh on each use, because an exchange may replace the bar and its actions;
  // a pointer kept from before an exchange must not be used after it.
  auto bars = [] { return Qt_Window(0)->findChildren<QToolBar*>(); };
  // Collects the button texts of all bars in order, leaving separators out: the {0} entry of
  // toolbar 30111 therefore does not show between "Open" and "Exit".
  auto bar_texts = [&] {
    std::vector<std::string> texts;
    for (QToolBar* bar : bars())
      for (QAction* a : bar->actions())
        if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return texts;
  };
  EXPECT_EQ(bars().size(), 1);
  Set_Second_Toolbar(0, 30112);
  EXPECT_EQ(Second_Toolbar(0), 30112);
  EXPECT_EQ(bar_texts(), (std::vector<std::string>{"Open", "Exit", "Observed"}));
  Menu_Set_Checked(40105, true);
  // The second bar is the last one found, so back() is the exchanged bar and front() its only
  // button.
  QAction* observed = bars().back()->actions().front();
  EXPECT_TRUE(observed->isChecked());
  Set_Second_Toolbar(0, 30113);
  EXPECT_EQ(bar_texts(), (std::vector<std::string>{"Open", "Exit", "Rotate", "Zoom"}));
  // A command of the toolbar alone keeps its check mark across the exchange.
  Menu_Set_Checked(40119, true);
  EXPECT_TRUE(bars().back()->actions().back()->isChecked());
  // Swapping 30113 out and in again is the real check: the mark of 40119 has no menu item to be
  // read from, so the kit has to remember it while the bar is away.
  Set_Second_Toolbar(0, 30112);
  Set_Second_Toolbar(0, 30113);
  EXPECT_TRUE(bars().back()->actions().back()->isChecked());
  bars().back()->actions().back()->trigger();
  const Event e = Next_Event(false);
  EXPECT_EQ(e.kind, Event_Kind::Menu_Select);
  EXPECT_EQ(e.values[0], 40119);
  // Toolbar number 0 takes the bar away, leaving only the window's own.
  Set_Second_Toolbar(0, 0);
  EXPECT_EQ(bars().size(), 1);
  // The window's own bar is exchanged in its place.
  Set_Toolbar(0, 30113);
  EXPECT_EQ(bar_texts(), (std::vector<std::string>{"Rotate", "Zoom"}));
  Set_Toolbar(0, 0);
  EXPECT_EQ(bars().size(), 0);
}

TEST_F(QtWindows, MenuItemsFollowTheKitAndTheirTriggersBecomeEvents) {
  Define_Menu(30001, {{0, 0, "&File"},
                      {1, 40001, "&Load"},
                      {1, 40003, "&Run"},
                      {0, 0, "&Mode"},
                      {1, 40005, "&Sequential"},
                      {1, 40006, "&Normal", "", true}});
  Open_Main_Window({"Quorvane Program", 400, 300, -1, -1, 30001, 0, {70, 30}});
  Drain_Events();
  // Stops here if the menu was not built, since the following lines use the action without a
  // check.
  ASSERT_NE(action(0, 40005), nullptr);
  EXPECT_FALSE(action(0, 40005)->isChecked());
  EXPECT_TRUE(action(0, 40006)->isChecked());
  Menu_Set_Checked(40005, true);
  Menu_Set_Enabled(40003, false);
  Menu_Set_Text(40001, "&Open");
  EXPECT_TRUE(action(0, 40005)->isChecked());
  EXPECT_FALSE(action(0, 40003)->isEnabled());
  EXPECT_EQ(action(0, 40001)->text(), "&Open");
  // A user's choice is an event; the check mark stays the program's.
  action(0, 40006)->trigger();
  Event e = Next_Event();
  EXPECT_EQ(e.kind, Event_Kind::Menu_Select);
  EXPECT_EQ(e.values[0], 40006);
  // Qt flips a checkable action by itself when it is triggered, so "Normal", checked before, would
  // now be unchecked. The backend has to put the mark back, since only Menu_Set_Checked may change
  // it.
  EXPECT_TRUE(action(0, 40006)->isChecked());
  // Parts are counted from 1: the window was opened with two parts, {70, 30}, so 2 is the last
  // one, and its label is found under the object name "part2".
  Status_Bar_Text(Main_Window, 2, "Chi2: 1.23");
  auto* part = Qt_Window(0)->findChild<QLabel*>("part2");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->text(), "Chi2: 1.23");
  Set_Window_Title(Main_Window, "Quorvane Program - x.pcr");
  EXPECT_EQ(Qt_Window(0)->windowTitle(), "Quorvane Program - x.pcr");
  // The close button asks the program; the window stays until it closes it.
  Qt_Window(0)->close();
  // QWidget::close asks the widget first, and the backend turns that into an event and refuses the
  // closing. Only Close_Window below removes the window, after which its handle gives nullptr.
  EXPECT_EQ(Next_Event().kind, Event_Kind::Close_Request);
  EXPECT_TRUE(Qt_Window(0)->isVisible());
  Close_Window(Main_Window);
  EXPECT_EQ(Qt_Window(0), nullptr);
}

// A key shown after a tab in a menu text ("&Open\tCtrl+O") is the item's
// shortcut: the key typed in the window chooses the item, as long as the
// item is enabled, also after the program has changed the text.
TEST_F(QtWindows, TheShortcutAMenuItemShowsChoosesIt) {
  Define_Menu(30002, {{0, 0, "&File"}, {1, 40007, "&Open\tCtrl+O"}, {1, 40008, "&Save\tCtrl+S"}});
  Open_Main_Window({"Viewer", 400, 300, -1, -1, 30002, 0, {}});
  QWidget* frame = Qt_Window(Main_Window);
  ASSERT_NE(frame, nullptr);
  frame->activateWindow();
  // Qt delivers a shortcut only in the active window, so the key strokes below would be lost if
  // they were sent before the activation has taken effect.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  Drain_Events();
  // The part after the tab is taken off the shown text and becomes the key: "&Open\tCtrl+O" leaves
  // "&Open".
  EXPECT_EQ(action(0, 40007)->text(), "&Open");
  QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
  Event e = Next_Event(false);
  EXPECT_EQ(e.kind, Event_Kind::Menu_Select);
  EXPECT_EQ(e.values[0], 40007);
  // The new text brings its own key part, so the shortcut has to be set again together with the
  // text.
  Menu_Set_Text(40008, "&Save all\tCtrl+S");
  QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
  e = Next_Event(false);
  EXPECT_EQ(e.kind, Event_Kind::Menu_Select);
  EXPECT_EQ(e.values[0], 40008);
  Menu_Set_Enabled(40007, false);
  QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
  // With false the call comes back with None when nothing is queued, which is how the tests prove
  // that no event was sent.
  EXPECT_EQ(Next_Event(false).kind, Event_Kind::None);
}

TEST_F(QtWindows, ToolbarButtonsWithoutAMenuItemFollowTheKit) {
  Define_Toolbar(30102, "", {{40072, "2D", "Contour 2D", -1, true}, {40033, "Exit", "Exit"}});
  // Menu number 0 means no menu, so the states set below can only reach the toolbar's own actions.
  Open_Main_Window({"Plot", 400, 300, -1, -1, 0, 30102});
  QAction* contour = nullptr;
  QAction* exit = nullptr;
  // Searches all actions of the window rather than its menus, which is why the helper for menu
  // entries is of no use here.
  for (QAction* a : Qt_Window(0)->findChildren<QAction*>()) {
    if (a->data().toInt() == 40072) contour = a;
    if (a->data().toInt() == 40033) exit = a;
  }
  ASSERT_NE(contour, nullptr);
  ASSERT_NE(exit, nullptr);
  Menu_Set_Checked(40072, true);
  Menu_Set_Enabled(40033, false);
  EXPECT_TRUE(contour->isChecked());
  EXPECT_FALSE(exit->isEnabled());
}

TEST_F(QtWindows, BoxesReturnTheButtonTheUserPressed) {
  Open_Main_Window({"Main", 300, 200});
  // Must be scheduled before Message_Box, which does not return until the box is closed; the timer
  // fires inside the box's own event loop, when the box is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Overwrite x.pcr?");
    EXPECT_EQ(box->windowTitle(), "Question");
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes, "Overwrite x.pcr?", "Question");
  EXPECT_EQ(Last_Button(), Button_No);
  // Return takes the default button.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
  // The third argument names the default button. Cancel is chosen here, although it is the last of
  // the three, so that the result shows the argument was obeyed.
  Message_Box(Buttons_Yes_No_Cancel, Icon_Exclamation, Button_Cancel, "Save?", "");
  EXPECT_EQ(Last_Button(), Button_Cancel);
}

// What a shown message box lays out: its width, its lines and its text.
struct Shown_Box {
  // Width of the whole box in pixels, with icon and margins; it stays 0 when the box was never
  // seen.
  int width = 0;
  std::vector<std::string> lines;
  std::string text;
};

// The box of `message` as the user meets it, once it is shown, closed with
// the Return key.
Shown_Box Show_Box(const std::string& message) {
  Shown_Box shown;
  Scenario run;
  // The step answers false as long as the box is not visible, and has then read and pressed
  // nothing. Measuring earlier would give sizes from before the layout.
  run.Step("the box shown, then Return", [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    // Everything is copied out before Return is sent, because the box cannot be relied on once it
    // is closed.
    shown.width = box->width();
    shown.text = box->text().toStdString();
    shown.lines = Qt_Box_Lines(box);
    QTest::keyClick(box, Qt::Key_Return);
    return true;
  });
  // Started before the blocking call below, for the same reason as a timer: the step has to run
  // while the box is open.
  run.Start();
  Message_Box(Buttons_OK, Icon_Information, 1, message, "Information Message");
  EXPECT_TRUE(run.Done()) << run.Report();
  return shown;
}

// A box is about as wide as its text, up to a width it keeps to on the
// screen: a short message stands on one line in a narrow box, a sentence
// of a dozen words on at most two lines.  Its lines break at blanks only,
// so that each path stands whole on a line ("kept as" is not followed by a
// lone "/", a hyphen of a path is no break) and a leading " =>" stays with
// the word after it; what the box holds as its text is the message as
// given.
TEST_F(QtWindows, ABoxIsAboutAsWideAsItsTextAndKeepsEachPathWholeOnALine) {
  Open_Main_Window({"Main", 300, 200});
  const QFontMetrics fm(QApplication::font());
  auto text_width = [&](const std::string& t) { return fm.horizontalAdvance(QString::fromStdString(t)); };

  const Shown_Box interrupted = Show_Box("Program interrupted");
  EXPECT_EQ(interrupted.lines, (std::vector<std::string>{"Program interrupted"}));
  // The 200 pixels leave room for the icon and margins around the one line of text.
  EXPECT_LT(interrupted.width, text_width("Program interrupted") + 200);

  const std::string firefox = "Unable to start firefox: firefox was not found beside this program or along PATH";
  const Shown_Box missing = Show_Box(firefox);
  EXPECT_GE(missing.lines.size(), 1u);
  EXPECT_LE(missing.lines.size(), 2u) << missing.width;
  // Two lines at most have to hold the whole sentence, so the box must be wider than half of its
  // length on one line.
  EXPECT_GT(missing.width, text_width(firefox) / 2);

  const std::string copy = "/tmp/quorvane_user_data/experiments_of_december/lead_sulfate_anglesite/pbso4.pcr";
  // Cutting the last four characters and adding ".pcr" gives the same path again, so the message
  // names the file twice. Only the second mention ends in ".bak", and that is the one searched for
  // below.
  const std::string kept = " => " + copy.substr(0, copy.size() - 4) + ".pcr is replaced: the old file is kept as " +
                           copy + ".bak";
  const std::string guide = "/home/someone/quorvane-2026/build/rel/bin/docs/user-guide.md";
  const std::string question = "The help page index.htm was not found: looked for /home/someone/quorvane-2026/"
                               "build/rel/bin/tolvex_htman/index.htm\n\nShow the user's guide " +
                               guide + " instead?";
  for (const auto& [message, path] : {std::pair{kept, copy + ".bak"}, std::pair{question, guide}}) {
    const Shown_Box box = Show_Box(message);
    // The line breaks belong to the display only: text() still gives the message without added
    // breaks.
    EXPECT_EQ(box.text, message);
    ASSERT_GE(box.lines.size(), 2u) << message;
    EXPECT_NE(box.lines.front(), " =>");
    std::string joined;
    bool whole = false;
    for (const std::string& l : box.lines) {
      // A line ending in a slash or hyphen would mean a path was cut there. The empty test comes
      // first because back() must not be called on an empty string, and the question holds a blank
      // line.
      EXPECT_TRUE(l.empty() || (l.back() != '/' && l.back() != '-')) << l;
      whole = whole || l.find(path) != std::string::npos;
      joined += l + "|";
    }
    EXPECT_TRUE(whole) << joined;
  }

  // A blank line of the message is one blank line of the box.
  EXPECT_EQ(Show_Box("The run ended.\n\nIts files are kept.").lines,
            (std::vector<std::string>{"The run ended.", "", "Its files are kept."}));
}

// A path wider than the widest box the screen allows breaks after its
// slashes: every line fits in the box and the path reads whole across the
// lines, up to the kept copy's name (the path stood alone on a line cut at
// the box's edge, the name of the .bak hidden).
TEST_F(QtWindows, APathTooWideForTheBoxBreaksAfterItsSlashes) {
  Open_Main_Window({"Main", 300, 200});
  const QFontMetrics fm(QApplication::font());
  std::string path = "/tmp";
  // Thirty folders of 29 characters each, with the slash, make a path of 888 characters in all
  // without a single blank, so breaking at blanks alone cannot help.
  for (int k = 1; k <= 30; ++k) path += "/experiments_of_the_year_" + std::to_string(2000 + k);
  path += "/pbso4.pcr.bak";
  const Shown_Box box = Show_Box(" => pbso4.pcr is replaced: the old file is kept as " + path);
  ASSERT_GE(box.lines.size(), 3u);
  std::string joined;
  for (const std::string& l : box.lines) {
    EXPECT_LT(fm.horizontalAdvance(QString::fromStdString(l)), box.width) << l;
    // Joined without a separator: breaks after a slash take no character away, so the path must be
    // found unbroken in the result.
    joined += l;
  }
  EXPECT_NE(joined.find(path), std::string::npos) << joined;
  EXPECT_EQ(box.lines.back().substr(box.lines.back().size() - 13), "pbso4.pcr.bak");
  // Leaves out the first line, which holds the words before the path, and the last, which ends in
  // the file name. At least three lines were required above, so one or more lines are checked
  // here.
  for (std::size_t k = 1; k + 1 < box.lines.size(); ++k) EXPECT_EQ(box.lines[k].back(), '/') << box.lines[k];
}

using QtCanvas = Qt_Kit_Test;

TEST_F(QtCanvas, RealMouseAndKeyEventsArriveInUserUnits) {
  Open_Main_Window({"Plot", 400, 300});
  Drain_Events();
  Set_Area(0.15, 0.15, 0.85, 0.85);
  Set_Units(10, 0, 20, 100);
  QWidget* c = Qt_Content(0);
  ASSERT_NE(c, nullptr);
  // The pixel positions below are worked out for exactly this size, so another size would make
  // them meaningless.
  ASSERT_EQ(c->size(), QSize(400, 300));
  // The area runs from 0.15 to 0.85 of the canvas, which is 60 to 340 pixels across and 45 to 255
  // down. Qt counts y downwards and the kit upwards, so pixel (60, 255) is the lower left corner,
  // (10, 0) in user units.
  QTest::mousePress(c, Qt::LeftButton, {}, QPoint(60, 255));
  Event down = Next_Event();
  EXPECT_EQ(down.kind, Event_Kind::Mouse_Down);
  EXPECT_EQ(down.values[0], 1);
  EXPECT_NEAR(down.x, 10, 1e-9);
  EXPECT_NEAR(down.y, 0, 1e-9);
  QTest::mouseMove(c, QPoint(200, 150));
  Event move = Next_Event();
  EXPECT_EQ(move.kind, Event_Kind::Mouse_Move);
  EXPECT_NEAR(move.x, 15, 1e-9);
  EXPECT_NEAR(move.y, 50, 1e-9);
  QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(340, 45));
  Event up = Next_Event();
  EXPECT_EQ(up.kind, Event_Kind::Mouse_Up);
  EXPECT_NEAR(up.x, 20, 1e-9);
  EXPECT_NEAR(up.y, 100, 1e-9);
  QTest::mouseClick(c, Qt::RightButton, {}, QPoint(200, 150));
  // The first event of the click is the press, with 2 for the right button; the release is dropped
  // by the drain that follows.
  EXPECT_EQ(Next_Event().values[0], 2);
  Drain_Events();
  QTest::keyClick(c, Qt::Key_A);
  QTest::keyClick(c, Qt::Key_Left);
  // Qt names the key by its capital letter, but without Shift the program receives the typed
  // character, a small a. Keys without a character arrive as the kit's own codes.
  EXPECT_EQ(Next_Event().values[0], 'a');
  EXPECT_EQ(Next_Event().values[0], Key_Left);
  // Switched-off moves are not reported.
  Report_Events(Event_Kind::Mouse_Move, false);
  QTest::mouseMove(c, QPoint(100, 100));
  EXPECT_EQ(Next_Event(false).kind, Event_Kind::None);
  Report_Events(Event_Kind::Mouse_Move, true);
}

TEST_F(QtCanvas, ExclusiveOrDrawnTwiceLeavesThePictureAsItWas) {
  Open_Main_Window({"Plot", 300, 200});
  Drain_Events();
  Draw_Test_Picture();
  QImage before = Qt_Picture(0);
  Set_Xor(true);
  Set_Colour(Red);
  Set_Line_Style(Line_Style::Dashed);
  Draw_Rectangle(0.2, 0.2, 0.7, 0.6);
  QImage drawn = Qt_Picture(0);
  // The second drawing has to hit exactly the same pixels as the first, dashes included, or traces
  // of the rectangle would stay.
  Draw_Rectangle(0.2, 0.2, 0.7, 0.6);
  Set_Xor(false);
  // Makes sure that the rectangle was drawn at all; otherwise the comparison after it would hold
  // for nothing done.
  EXPECT_NE(drawn, before);
  EXPECT_EQ(Qt_Picture(0), before);
}

TEST_F(QtCanvas, ThePictureMatchesItsGoldenImage) {
  Open_Main_Window({"Plot", 320, 240});
  Drain_Events();
  Draw_Test_Picture();
  Set_Colour(Black);
  Set_Font("Helvetica", Font_Style::Normal, 0.02, 0.06);
  Set_Justify(Justify::Centre);
  Draw_Text(0.5, 0.88, "Cycle: 3  Chi2: 1.25");
  Expect_Like_Golden(Qt_Picture(0), "canvas_picture.png");
}

TEST_F(QtCanvas, AResizedCanvasIsRepaintedFromItsDrawingCalls) {
  Open_Main_Window({"Plot", 300, 200});
  Drain_Events();
  Draw_Test_Picture();
  // Enlarges the frame by a difference, not to a fixed size, so that the canvas grows by the same
  // amount: 300 by 200 becomes 400 by 250.
  Qt_Window(0)->resize(Qt_Window(0)->size() + QSize(100, 50));
  QApplication::processEvents();
  Event e;
  // Other events may come before the resize, so they are skipped; None ends the loop if no resize
  // was sent.
  do e = Next_Event(false);
  while (e.kind != Event_Kind::Resize && e.kind != Event_Kind::None);
  ASSERT_EQ(e.kind, Event_Kind::Resize);
  EXPECT_EQ(e.values[0], 400);
  EXPECT_EQ(e.values[1], 250);
  EXPECT_EQ(Window_Size(0).width, 400);
  // The live picture must equal one rendered afresh from the recorded calls at the new size, so a
  // merely stretched old picture would fail.
  EXPECT_EQ(Qt_Picture(0), Qt_Render(0));
}

TEST_F(QtCanvas, BitmapsArePutIntoTheirTarget) {
  Open_Main_Window({"Plot", 300, 200});
  Drain_Events();
  int b = Bitmap_Create(300, 200);
  Select_Target(b);
  Draw_Test_Picture();
  QImage offscreen = Qt_Picture(b);
  // Drawing goes to the selected target alone, so the window is still white in its middle.
  EXPECT_EQ(Qt_Picture(0).pixel(150, 100), qRgb(255, 255, 255));
  Bitmap_Put(b, Main_Window);
  EXPECT_EQ(Qt_Picture(0), offscreen);
  // The put is also part of the window's recorded calls; without that, the bitmap would vanish at
  // the next repaint.
  EXPECT_EQ(Qt_Render(0), offscreen);
}

// Solid polygons that share an edge, as the cells of filled contour bands
// do, meet without a seam of the background between them.
TEST_F(QtCanvas, SolidPolygonsSharingAnEdgeMeetWithoutASeam) {
  Open_Main_Window({"Bands", 200, 200});
  Drain_Events();
  // With area and units both from 0 to 1, one unit is 200 pixels, so 0.503 falls at 100.6.
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Background(White);
  Clear_Area();
  Set_Fill(Fill::Solid);
  Set_Colour(Blue);
  // Two cells whose shared side falls inside a pixel column (x = 100.6).
  const double x1[] = {0.1, 0.503, 0.503, 0.1}, y1[] = {0.1, 0.1, 0.9, 0.9};
  const double x2[] = {0.503, 0.9, 0.9, 0.503}, y2[] = {0.1, 0.1, 0.9, 0.9};
  Draw_Polygon(x1, y1);
  Draw_Polygon(x2, y2);
  const QImage picture = Qt_Render(0).convertToFormat(QImage::Format_RGB32);
  // Plain edge smoothing would leave 0.4 of the white after the first cell and 0.4 × 0.6 = 0.24
  // after the second, a red value of about 61. The limit of 40 catches such a seam, and the rows
  // 40 to 160 stay inside the cells.
  for (int y = 40; y <= 160; y += 20) EXPECT_LT(qRed(picture.pixel(100, y)), 40) << y;
}

using QtDialogs = Qt_Kit_Test;

// Shared by two tests, which rely on its field numbers: 1007, 1002 and the others are looked up by
// them, and buttons 1 and 2 are the answers OK and Cancel of a modal run.
void define_sequential_options() {
  Define_Dialog({101,
                 "Quorvane Sequential Options",
                 0,
                 0,
                 {
                     {.id = 1010, .kind = Control::Group, .label = "Starting PCR File"},
                     {.id = 1007, .kind = Control::Text, .container = 1010},
                     {.id = 1002, .kind = Control::Push_Button, .label = "Browse", .container = 1010},
                     {.id = 1012, .kind = Control::Label, .label = "First:"},
                     {.id = 1014, .kind = Control::Spin, .minimum = 0, .maximum = 99999},
                     {.id = 1017, .kind = Control::Check, .label = "Save PRF files"},
                     {.id = 1030, .kind = Control::Drop_Down, .items = {"Gauss", "Lorentz"}},
                     {.id = 1040, .kind = Control::Real, .format = "(F8.3)", .minimum = 0, .maximum = 1},
                     {.id = 1, .kind = Control::Push_Button, .label = "OK"},
                     {.id = 2, .kind = Control::Push_Button, .label = "Cancel"},
                 }});
}

TEST_F(QtDialogs, TypedKeysAndClicksReachTheModelAndPutsReachTheWidgets) {
  Open_Main_Window({"Main", 300, 200});
  define_sequential_options();
  ASSERT_TRUE(Dialog_Load(101));
  Dialog_Show(Dialog_Mode::Semi_Modeless);
  QApplication::processEvents();
  Drain_Events();
  auto* code = qobject_cast<QLineEdit*>(Qt_Field(101, 1007));
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(Qt_Dialog(101)->isAncestorOf(code));
  QTest::keyClicks(code, "pbso4");
  EXPECT_EQ(Get_Text(1007), "pbso4");
  Put_Text(1007, "other");
  EXPECT_EQ(code->text(), "other");
  // A check box clicked: its value and a change report.
  QTest::mouseClick(Qt_Field(101, 1017), Qt::LeftButton, {}, QPoint(4, Qt_Field(101, 1017)->height() / 2));
  // The click was aimed 4 pixels from the left edge, at the box itself, because the middle of a
  // wide check box may lie beyond its label, where Qt ignores clicks.
  EXPECT_TRUE(Get_Check(1017));
  Event changed = Next_Event();
  EXPECT_EQ(changed.kind, Event_Kind::Field_Changed);
  EXPECT_EQ(changed.window, 101);
  EXPECT_EQ(changed.values[0], 1017);
  // Spin and drop-down: program puts shown, user choices read.
  Put_Integer(1014, 12);
  EXPECT_EQ(qobject_cast<QSpinBox*>(Qt_Field(101, 1014))->value(), 12);
  qobject_cast<QComboBox*>(Qt_Field(101, 1030))->setCurrentIndex(1);
  // The kit counts options from 1 and Qt from 0, so index 1, "Lorentz", is read as 2.
  EXPECT_EQ(Get_Option(1030), 2);
  Put_Real(1040, 0.5);
  // The format F8.3 gives three decimals in a width of eight; the field shows them without the
  // leading blanks.
  EXPECT_EQ(qobject_cast<QLineEdit*>(Qt_Field(101, 1040))->text(), "0.500");
  Set_Field_State(1002, Field_State::Disabled);
  EXPECT_FALSE(Qt_Field(101, 1002)->isEnabled());
  Set_Field_State(1002, Field_State::Enabled);
  Drain_Events();
  // A push button of a dialog that is not modal is an event.
  QTest::mouseClick(Qt_Field(101, 1002), Qt::LeftButton);
  Event pressed = Next_Event();
  EXPECT_EQ(pressed.kind, Event_Kind::Push_Button);
  EXPECT_EQ(pressed.window, 101);
  EXPECT_EQ(pressed.values[0], 1002);
  Dialog_Unload(101);
  QApplication::processEvents();
  EXPECT_EQ(Qt_Dialog(101), nullptr);
}

// A spin field given a value outside its range shows the nearest end of the
// range, and that is what the program reads back once the user has pressed
// OK without touching it (a count of 0 in a field of 1 to 1000 showed 1 and
// was read 0, and a value above the range was read 0 too); a range
// narrowed after the value takes it in the same way.
TEST_F(QtDialogs, ASpinFieldReadsBackTheValueItShows) {
  Open_Main_Window({"Main", 300, 200});
  Define_Dialog({102,
                 "Options",
                 0,
                 0,
                 {
                     {.id = 10, .kind = Control::Spin, .minimum = 1, .maximum = 1000},
                     {.id = 11, .kind = Control::Spin, .minimum = 0, .maximum = 1000},
                     {.id = 12, .kind = Control::Spin, .minimum = 0, .maximum = 100},
                     {.id = 13, .kind = Control::Real_Spin, .format = "(F6.2)", .minimum = 0.5, .maximum = 5},
                     {.id = 1, .kind = Control::Push_Button, .label = "OK"},
                 }});
  ASSERT_TRUE(Dialog_Load(102));
  Put_Integer(10, 0);
  Put_Integer(11, 5000);
  Put_Integer(12, 80);
  // The value 80 was valid when it was put; narrowing the range to 0 to 50 afterwards has to bring
  // it down to 50.
  Range_Integer(12, 0, 50);
  Put_Real(13, 0.25);
  std::vector<double> shown;
  QTimer::singleShot(0, [&] {
    for (int id : {10, 11, 12}) shown.push_back(qobject_cast<QSpinBox*>(Qt_Field(102, id))->value());
    shown.push_back(qobject_cast<QDoubleSpinBox*>(Qt_Field(102, 13))->value());
    QTest::mouseClick(Qt_Field(102, 1), Qt::LeftButton);
  });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  // The puts of 0, 5000, 80 and 0.25 have become 1, 1000, 50 and 0.5, the nearest ends of their
  // ranges.
  EXPECT_EQ(shown, (std::vector<double>{1, 1000, 50, 0.5}));
  ASSERT_EQ(shown.size(), 4u);
  std::vector<double> read;
  for (int id : {10, 11, 12}) read.push_back(static_cast<double>(Get_Integer(id)));
  read.push_back(Get_Real(13));
  EXPECT_EQ(Info_Error(), Error_None);
  // The user never touched the fields, so no change signal can have carried the corrected values
  // over; the model has to hold them already.
  EXPECT_EQ(read, shown);
  Dialog_Unload(102);
}

TEST_F(QtDialogs, AModalDialogReturnsTheButtonTheUserClicked) {
  Open_Main_Window({"Main", 300, 200});
  define_sequential_options();
  ASSERT_TRUE(Dialog_Load(101));
  QTimer::singleShot(0, [] {
    auto* real = qobject_cast<QLineEdit*>(Qt_Field(101, 1040));
    ASSERT_NE(real, nullptr);
    QTest::keyClicks(real, "0.25");
    QTest::mouseClick(Qt_Field(101, 1), Qt::LeftButton);
  });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  EXPECT_DOUBLE_EQ(Get_Real(1040), 0.25);
  EXPECT_EQ(Last_Button(), Button_OK);
  // Escape counts as pressing Cancel, so the result is 2. The dialog is shown a second time
  // without being loaded again.
  QTimer::singleShot(0, [] { QTest::keyClick(Qt_Dialog(101), Qt::Key_Escape); });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 2);
}

TEST_F(QtDialogs, GridCellsEditedInTheTableAndPutByTheProgram) {
  Open_Main_Window({"Main", 300, 200});
  Define_Dialog({300,
                 "Atoms",
                 0,
                 0,
                 {{.id = 5,
                   .kind = Control::Grid,
                   .columns = {{"Label", Column_Kind::Text, 6},
                               {"X", Column_Kind::Real, 10, "(F10.5)"},
                               {"Fix", Column_Kind::Check, 3},
                               {"Type", Column_Kind::Drop_Down, 6, "", {"iso", "aniso"}}},
                   .rows = 2}}});
  ASSERT_TRUE(Dialog_Load(300));
  // Kit rows and columns count from 1, row first, while the table counts from 0: cell (1, 2) here
  // is item(0, 1) below. The value is put before the dialog is shown and must still appear.
  Grid_Put_Real(5, 1, 2, 0.25);
  Dialog_Show(Dialog_Mode::Modeless);
  auto* t = qobject_cast<QTableWidget*>(Qt_Field(300, 5));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->item(0, 1)->text(), "0.25000");
  t->item(1, 1)->setText("0.75");
  EXPECT_DOUBLE_EQ(Grid_Get_Real(5, 2, 2), 0.75);
  t->item(1, 2)->setCheckState(Qt::Checked);
  EXPECT_TRUE(Grid_Get_Check(5, 2, 3));
  // Drop-down cells hold a combo box as their cell widget, so they are not reached through item()
  // like the text and check cells.
  qobject_cast<QComboBox*>(t->cellWidget(0, 3))->setCurrentIndex(1);
  EXPECT_EQ(Grid_Get_Option(5, 1, 4), 2);
  Grid_Put_Option(5, 2, 4, 2);
  EXPECT_EQ(qobject_cast<QComboBox*>(t->cellWidget(1, 3))->currentIndex(), 1);
  Grid_Cell_State(5, 1, 1, Field_State::Disabled);
  EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEnabled);
  Grid_Rows(5, 3);
  EXPECT_EQ(t->rowCount(), 3);
  // Rows 1 and 2 of the three are removed, leaving one.
  Grid_Delete_Rows(5, 1, 2);
  EXPECT_EQ(t->rowCount(), 1);
  Dialog_Unload(300);
}

TEST_F(QtDialogs, TreeSelectionsAndReadOnlyFields) {
  Open_Main_Window({"Main", 300, 200});
  Define_Dialog({240,
                 "Constraints",
                 0,
                 0,
                 {{.id = 1446, .kind = Control::Tree}, {.id = 1444, .kind = Control::Real, .format = "(F8.4)"}}});
  ASSERT_TRUE(Dialog_Load(240));
  Tree_Add(1446, 1, 0, "Scale_ph1  Factor: 1.00");
  // The second argument is the item's own number and the third its parent's: 1001 goes under 1,
  // and parent 0 above made item 1 a top-level one.
  Tree_Add(1446, 1001, 1, "Scale_ph2  Factor: 0.50");
  Tree_Expand(1446, 1, true);
  Dialog_Show(Dialog_Mode::Modeless);
  auto* tree = qobject_cast<QTreeWidget*>(Qt_Field(240, 1446));
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isExpanded());
  tree->setCurrentItem(root->child(0));
  EXPECT_EQ(Tree_Selected(1446), 1001);
  root->setExpanded(false);
  // Folding the branch in the widget must reach the kit too, although the program itself had
  // expanded it.
  EXPECT_FALSE(Tree_Expanded(1446, 1));
  Set_Field_State(1444, Field_State::Read_Only);
  auto* factor = qobject_cast<QLineEdit*>(Qt_Field(240, 1444));
  EXPECT_TRUE(factor->isReadOnly());
  // Read-only is not the same as disabled: the field refuses typing but stays enabled.
  EXPECT_TRUE(factor->isEnabled());
  Dialog_Unload(240);
}

using QtText = Qt_Kit_Test;

TEST_F(QtText, PaneLinesAndEditedTextsMeetTheModel) {
  Open_Main_Window({"Quorvane Program", 600, 300});
  auto panes = Split_Window(Main_Window, Split::Side_By_Side, {1024, 1024},
                            {Content::Text_View, Content::Canvas});
  ASSERT_EQ(panes.size(), 2u);
  Append_Text(panes[0], " => Reading the control file\r\n");
  Append_Text(panes[0], "  Cycle:    1\r\n");
  auto* pane = qobject_cast<QPlainTextEdit*>(Qt_Content(panes[0]));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isReadOnly());
  // Each "\r\n" becomes a single line end in the view, with no carriage return left over.
  EXPECT_EQ(pane->toPlainText(), " => Reading the control file\n  Cycle:    1\n");
  EXPECT_NE(Qt_Content(panes[1]), nullptr);
  // An editor window: what the user types is the window's text.
  int editor = Open_Child({"Edit", 300, 200, -1, -1, 0, 0, {}, Content::Text_Editor});
  auto* edit = qobject_cast<QPlainTextEdit*>(Qt_Content(editor));
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(Text_Of(editor), "abc");
  Set_Text(editor, "replaced");
  // Text goes both ways: typed keys are read by Text_Of, and Set_Text replaces the whole of what
  // was typed.
  EXPECT_EQ(edit->toPlainText(), "replaced");
}

TEST_F(QtText, DialogInAPaneSitsInTheSplitterAndSendsItsButtons) {
  Define_Dialog({250,
                 "Panel",
                 0,
                 0,
                 {{.id = 10, .kind = Control::Integer, .format = "(I5)"},
                  {.id = 11, .kind = Control::Push_Button, .label = "Read"}}});
  int w = Open_Child({"Split", 700, 400});
  auto panes = Split_Window(w, Split::Side_By_Side, {3, 7}, {Content::Canvas, Content::Canvas});
  ASSERT_TRUE(Dialog_Load(250, w));
  // The dialog is loaded for the window first and then moved into the pane, where it takes the
  // place of the canvas as the pane's content.
  ASSERT_TRUE(Dialog_In_Pane(250, panes[0]));
  QWidget* panel = Qt_Content(panes[0]);
  ASSERT_NE(panel, nullptr);
  // The panel has to be a direct child of the splitter and no window of its own, so that it is
  // sized along with the other pane.
  EXPECT_NE(qobject_cast<QSplitter*>(panel->parentWidget()), nullptr);
  EXPECT_FALSE(panel->isWindow());
  auto* read = qobject_cast<QPushButton*>(Qt_Field(250, 11));
  ASSERT_NE(read, nullptr);
  QTest::mouseClick(read, Qt::LeftButton);
  Event e;
  do e = Next_Event(false);
  while (e.kind != Event_Kind::None && e.kind != Event_Kind::Push_Button);
  EXPECT_EQ(e.kind, Event_Kind::Push_Button);
  EXPECT_EQ(e.window, 250);
  EXPECT_EQ(e.values[0], 11);
  EXPECT_NE(Qt_Content(panes[1]), nullptr);  // the drawing pane stays
  // The window is closed while the dialog is still loaded, so the unload after it works on a
  // dialog whose pane has already gone.
  Close_Window(w);
  Dialog_Unload(250);
}

}  // namespace
}  // namespace guikit
