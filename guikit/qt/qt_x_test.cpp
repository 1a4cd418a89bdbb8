// The kit's dialogs on a real X server without a window manager (run under
// run_with_xvfb): nothing there activates a new window, so a dialog that
// did not take the keyboard itself would leave Escape to the window below
// until it was clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/qt/qt_test_support.h"

namespace guikit {
namespace {

constexpr int Dialog_Id = 301, Field_Name = 3011, Button_Cancel = 2;

void Define_Name_Dialog() {
  Define_Dialog({Dialog_Id,
                 "Name",
                 0,
                 0,
                 {
                     {.id = 3010, .kind = Control::Label, .label = "Name:"},
                     {.id = Field_Name, .kind = Control::Text},
                     {.id = 1, .kind = Control::Push_Button, .label = "OK"},
                     {.id = Button_Cancel, .kind = Control::Push_Button, .label = "Cancel"},
                 }});
}

// What the keyboard reaches once the dialog is shown, without a click: the
// active window and its focused widget.
struct Keyboard {
  QWidget* active = nullptr;
  QWidget* focus = nullptr;
};
Keyboard Keyboard_Once_Shown(QWidget* dialog) {
  (void)Wait_For_State([&] { return QApplication::activeWindow() == dialog; });
  return {QApplication::activeWindow(), QApplication::focusWidget()};
}

// A newly shown dialog, modal or not, is the active window with its first
// field focused, and Escape typed at once presses its Cancel.
TEST(QtDialogsX, AShownDialogTakesTheKeyboardAndEscapeClosesIt) {
  Fresh_Qt_Kit();
  Open_Main_Window({"Main", 300, 200});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Qt_Window(Main_Window)));
  Define_Name_Dialog();

  ASSERT_TRUE(Dialog_Load(Dialog_Id));
  Dialog_Show(Dialog_Mode::Modeless);
  const Keyboard modeless = Keyboard_Once_Shown(Qt_Dialog(Dialog_Id));
  EXPECT_EQ(modeless.active, Qt_Dialog(Dialog_Id));
  EXPECT_EQ(modeless.focus, Qt_Field(Dialog_Id, Field_Name));
  Drain_Events();  // the exposures of the windows shown
  if (modeless.active) QTest::keyClick(modeless.active, Qt::Key_Escape);
  const Event pressed = Next_Event(false);
  EXPECT_EQ(pressed.kind, Event_Kind::Push_Button);
  EXPECT_EQ(pressed.window, Dialog_Id);
  EXPECT_EQ(pressed.values[0], Button_Cancel);
  Dialog_Unload(Dialog_Id);
  QApplication::processEvents();

  // The modal dialog runs its own loop: Escape is typed from a timer at the
  // active window; a dialog that never became active, or that Escape left
  // open, is closed a deadline later with a button of no dialog, so that the
  // test ends.
  ASSERT_TRUE(Dialog_Load(Dialog_Id));
  Keyboard modal;
  QObject watch;  // its pending timer goes with the test
  QTimer::singleShot(0, &watch, [&] {
    modal = Keyboard_Once_Shown(Qt_Dialog(Dialog_Id));
    if (modal.active == Qt_Dialog(Dialog_Id)) QTest::keyClick(modal.active, Qt::Key_Escape);
    QTimer::singleShot(static_cast<int>(State_Deadline_Seconds * 1000), &watch, [] {
      if (auto* d = qobject_cast<QDialog*>(Qt_Dialog(Dialog_Id)); d && d->isVisible()) d->done(-1);
    });
  });
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), Button_Cancel);
  EXPECT_EQ(modal.active, Qt_Dialog(Dialog_Id));
  EXPECT_EQ(modal.focus, Qt_Field(Dialog_Id, Field_Name));
  Dialog_Unload(Dialog_Id);
  Close_Window(Main_Window);
  QApplication::processEvents();
}

}  // namespace
}  // namespace guikit
