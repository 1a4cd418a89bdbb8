// What the kit promises a program, held on both backends alike: the
// scripted backend of the programs' tests and the Qt backend a user sees.
// Each test runs once on each; on Qt the user's side is read from the
// widgets and pixels, with real key events where the input matters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "guikit/commands.h"
#include "guikit/dialog_layout.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

enum class Side { Scripted, Qt };

// Starts each test on a new backend of the side it is run for. A test body is written once and
// branches on qt() where the user's side must be read from widgets instead of from the model or
// the script.
class Kit_Contract : public testing::TestWithParam<Side> {
 protected:
  void SetUp() override {
    if (qt())
      Fresh_Qt_Kit();
    else
      Use_Scripted_Backend();
  }
  bool qt() const { return GetParam() == Side::Qt; }

  // The caption the user sees for a field.
  std::string shown_caption(int dialog, int field) {
    // The scripted side has no widgets, so the kit's own answer is taken. On Qt the places a user
    // could read are tried in order: the caption label beside the field, a button's own text, a
    // label's own text.
    if (!qt()) return Field_Caption(dialog, field);
    // A caption that exists but is not visible gives "(hidden)", which equals no expected label,
    // so it fails like a missing one. Where there is no caption the cast gives null and the next
    // place is tried.
    if (auto* label = qobject_cast<QLabel*>(Qt_Caption(dialog, field)))
      return label->isVisible() ? label->text().toStdString() : "(hidden)";
    if (auto* button = qobject_cast<QAbstractButton*>(Qt_Field(dialog, field)))
      return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(Qt_Field(dialog, field))) return label->text().toStdString();
    return {};
  }

  // The changes reported while the loop runs now.
  std::vector<std::string> reported(int dialog, int field) {
    std::vector<std::string> out;
    if (qt()) QApplication::processEvents();
    // The scripted side may wait for its next event; the Qt side must not, since its pump would
    // block for as long as a window is open and nothing is posted.
    for (Event e = Next_Event(!qt()); e.kind != Event_Kind::None && e.kind != Event_Kind::Close_Request;
         e = Next_Event(!qt()))
      if (e.kind == Event_Kind::Field_Changed && e.window == dialog && e.values[0] == field) {
        // Get_Text reads the selected dialog, so the dialog is selected first. The text read is
        // the field's value now, not one carried by the event: a caller that wants to see passing
        // values must call this after each key.
        Dialog_Select(dialog);
        out.push_back(Get_Text(field));
      }
    return out;
  }
};

constexpr int D = 901;

TEST_P(Kit_Contract, EveryLabelledFieldShowsItsLabel) {
  Dialog_Spec d{D, "Cell", 0, 0, {}};
  // Field 9 has no label of its own; the Label control 8 declared before it, "Wavelength", must
  // stand as its caption.
  d.controls = {{1, Control::Text, "Title"},          {2, Control::Integer, "NCY"},
                {3, Control::Real, "a (Å)"},          {4, Control::Spin, "Count"},
                {5, Control::Real_Spin, "Step"},      {6, Control::Drop_Down, "Space group"},
                {7, Control::List, "Phases"},         {8, Control::Label, "Wavelength"},
                {9, Control::Real, ""},               {10, Control::Check, "Refine"},
                {11, Control::Real, "b"},             {12, Control::Push_Button, "Close"}};
  // Index 10 counts from 0 and is the control with id 11.
  d.controls[10].same_row = true;  // b beside Refine
  Define_Dialog(d);
  Dialog_Load(D);
  Dialog_Show(Dialog_Mode::Modeless);
  if (qt()) Drain_Events();
  for (const Control_Spec& c : d.controls) {
    const std::string expected = c.id == 9 ? "Wavelength" : c.label;
    EXPECT_EQ(shown_caption(D, c.id), expected) << "field " << c.id;
  }
  if (qt()) {
    // Rows, not one column of bare boxes: b sits beside Refine.
    QWidget* refine = Qt_Field(D, 10);
    QWidget* b = Qt_Field(D, 11);
    // The middles are compared, not the tops, since a check box and an entry field may differ in
    // height; 4 pixels are allowed between them.
    EXPECT_NEAR(refine->mapToGlobal(QPoint(0, refine->height() / 2)).y(),
                b->mapToGlobal(QPoint(0, b->height() / 2)).y(), 4);
  }
  Dialog_Unload(D);
}

TEST_P(Kit_Contract, AFieldReportsItsChangeWhenCommittedUnlessContinuous) {
  Dialog_Spec d{D, "Regions", 0, 0, {}};
  Control_Spec count{1, Control::Spin, "Number of regions"};
  count.minimum = 0;
  count.maximum = 100;
  Control_Spec filter{2, Control::Text, "Filter"};
  // The one setting that matters between the two fields: the filter reports while it is typed, the
  // count when it is committed.
  filter.continuous = true;
  d.controls = {count, filter, {3, Control::Push_Button, "Close"}};
  Define_Dialog(d);
  Dialog_Load(D);
  Dialog_Show(Dialog_Mode::Modeless);
  if (qt()) Drain_Events();
  // What the loop is told while the user types a text and presses Enter.
  auto type = [&](int field, const std::string& text) {
    // The script types the whole text in one call, and what it reports must still equal what
    // single keys give on Qt.
    if (!qt()) {
      Current_Script().Type(D, field, text);
      return reported(D, field);
    }
    QWidget* w = Qt_Field(D, field);
    w->activateWindow();
    w->setFocus();
    // The digits typed then replace the number shown instead of joining it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) spin->selectAll();
    std::vector<std::string> seen;
    // Changes are collected after each key, because `reported` reads the field's present text:
    // collected at the end, "P" could not be told from "Pb".
    for (char ch : text) {
      QTest::keyClick(w, ch);
      for (const std::string& v : reported(D, field)) seen.push_back(v);
    }
    QTest::keyClick(w, Qt::Key_Return);
    for (const std::string& v : reported(D, field)) seen.push_back(v);
    return seen;
  };
  // "14" in a count is one change to 14, never a passing 1.
  EXPECT_EQ(type(1, "14"), (std::vector<std::string>{"14"}));
  // Two characters give two changes, and the Enter that follows adds no third.
  EXPECT_EQ(type(2, "Pb"), (std::vector<std::string>{"P", "Pb"}));
  Dialog_Unload(D);
}

constexpr int Menu = 30901, Bar = 30902;

// Opens a window with one command of each sort: plain, checkable, with a tip alone, and with
// neither text nor tip. The menu and toolbar are defined under their numbers first, as the
// window's spec refers to them by number.
void Open_With_Commands() {
  Command_Table<int> t;
  t.Add({40001, "&File|&Open", "", "Open a file"});
  t.Add({40002, "&File|Show &grid", "Grid", "", true});
  t.Separator("&File");
  t.Add({40003, "&File|E&xit", "Exit"});
  t.Add({40004, "", "", "Zoom in"});   // a button with a tip only
  t.Add({40005, "", "", ""});          // neither text nor tip
  t.Define_Menu(Menu);
  // The 0 is a separator. The order here is the toolbar's own, with 40003 after the two commands
  // that have no menu text.
  t.Define_Toolbar(Bar, "", {40001, 40002, 0, 40004, 40005, 40003});
  Window_Spec spec;
  spec.title = "Contract";
  spec.width = 500;
  spec.height = 300;
  spec.menu = Menu;
  spec.toolbar = Bar;
  Open_Main_Window(spec);
}

TEST_P(Kit_Contract, OnlyCheckableMenuItemsShowACheckBox) {
  Open_With_Commands();
  std::vector<std::pair<int, bool>> boxes;
  if (qt()) {
    Drain_Events();
    auto* frame = static_cast<QMainWindow*>(Qt_Window(Main_Window));
    // Qt keeps the command's number in the action's data. Separators are left out, as are the
    // model's entries of command 0 on the other side, so that both sides give the same list.
    for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (!a->isSeparator()) boxes.push_back({a->data().toInt(), a->isCheckable()});
  } else {
    for (const Menu_Item& m : Window_Of(Main_Window)->menu_items)
      if (m.command != 0) boxes.push_back({m.command, m.checkable});
  }
  EXPECT_EQ(boxes, (std::vector<std::pair<int, bool>>{{40001, false}, {40002, true}, {40003, false}}));
  // A plain command checked by the program becomes a switch.
  Menu_Set_Checked(40003, true);
  // On Qt the action must have gained a box and also show it checked; the model alone would not
  // prove what the user sees.
  const bool exit_box = qt() ? [] {
    for (QMenu* m : static_cast<QMainWindow*>(Qt_Window(Main_Window))->menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->data().toInt() == 40003) return a->isCheckable() && a->isChecked();
    return false;
  }()
                             : Menu_Checked(40003);
  EXPECT_TRUE(exit_box);
  Close_Window(Main_Window);
}

TEST_P(Kit_Contract, ToolbarButtonsShowTheirText) {
  Open_With_Commands();
  std::vector<std::string> captions;
  if (qt()) {
    Drain_Events();
    QToolBar* bar = Qt_Window(Main_Window)->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      // A missing button stops the test here, before its text is read through a null pointer.
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible());
      captions.push_back(button->text().toStdString());
    }
  } else {
    for (int c : {40001, 40002, 40004, 40005, 40003}) captions.push_back(Toolbar_Caption(Main_Window, c));
  }
  // The caption is the button text, else the tip, else the number: 40001 has no button text and
  // shows its tip "Open a file", 40002 shows "Grid", 40004 shows its tip, and 40005, with neither,
  // shows "40005".
  EXPECT_EQ(captions, (std::vector<std::string>{"Open a file", "Grid", "Zoom in", "40005", "Exit"}));
  Close_Window(Main_Window);
}

TEST_P(Kit_Contract, DrawingIsClippedToTheFrameWhenAsked) {
  Window_Spec spec;
  spec.width = 200;
  spec.height = 200;
  Open_Main_Window(spec);
  if (qt()) Drain_Events();
  // The whole window is cleared to white first, so that red found later can only come from the
  // line.
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Background(White);
  Clear_Area();
  // The middle half of the 200 pixel window, 50 to 150, with units 0 to 1 across it. The line from
  // -0.5 to 1.5 would thus run from pixel 0 to 200 if it were not clipped.
  Set_Area(0.25, 0.25, 0.75, 0.75);
  Set_Units(0, 0, 1, 1);
  Set_Clip(true);
  Set_Colour(Red);
  Set_Line_Width(8);
  Draw_Line(-0.5, 0.5, 1.5, 0.5);  // across the whole window
  Set_Clip(false);
  if (qt()) {
    const QImage p = Qt_Picture(Main_Window);
    // Limits instead of exact values, so that smoothed edges do not decide the result.
    auto red = [&](int x, int y) { return qRed(p.pixel(x, y)) > 200 && qGreen(p.pixel(x, y)) < 80; };
    const int mid = p.height() / 2;
    // At a width of 200 the samples are pixel 100 inside the frame and pixels 20 and 180 outside
    // it.
    EXPECT_TRUE(red(p.width() / 2, mid));
    EXPECT_FALSE(red(p.width() / 10, mid));
    EXPECT_FALSE(red(p.width() * 9 / 10, mid));
  } else {
    const auto& log = Current_Script().drawing;
    auto at = std::find(log.begin(), log.end(), "clip on");
    ASSERT_NE(at, log.end());
    // Searched from "clip on" onward, so the order counts: a line drawn before clipping was set
    // would not be found.
    EXPECT_NE(std::find(at, log.end(), "polyline -0.5 0.5 1.5 0.5"), log.end());
    // The command keeps the clip state it was drawn with, although clipping has been turned off
    // again since.
    EXPECT_EQ(Window_Of(Main_Window)->commands.back().att.clip, true);
  }
  Close_Window(Main_Window);
}

// Runs the suite once for each side and names the runs, so that a failure says which backend broke
// the promise.
INSTANTIATE_TEST_SUITE_P(Both, Kit_Contract, testing::Values(Side::Scripted, Side::Qt),
                         [](const testing::TestParamInfo<Side>& i) {
                           return i.param == Side::Qt ? std::string("Qt") : std::string("Scripted");
                         });

}  // namespace
}  // namespace guikit
