// Tolvex's dialogs on the Qt backend (offscreen): every labelled control
// shows its label and every dialog fits a screen of 1280 x 800; a count
// typed into a count field on the keyboard sizes its grid once, keeping the
// rows the user has; the text window of a run's file saves what is typed
// into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/engine_run.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/dialogs.h"
#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_test_support.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `step` while the loop of a dialog or window runs, again every 50 ms
// until it returns true.  A step that never succeeds fails the test and
// closes the open dialogs, so that the loop waiting for them ends.
void While_Open(std::function<bool()> step, int tries = 100) {
  QTimer::singleShot(50, [step, tries] {
    if (step()) return;
    if (tries > 0) {
      While_Open(step, tries - 1);
      return;
    }
    ADD_FAILURE() << "a step found nothing to act on in 5 s: the open dialogs are closed";
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->close();
  });
}

TEST(TolvexDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  Define_Main_Dialogs();
  dialogs::Define_Editor_Dialogs();
  for (const std::string& problem : guikit::Check_Dialogs()) ADD_FAILURE() << problem;
}

// Typing "14" into the count of excluded regions and leaving the field: the
// grid gets its 14 rows at once, and region 2 keeps its limits (a report of
// every keystroke made it one row first and wiped region 2).
TEST(TolvexDialogsQt, ACountTypedOnTheKeyboardKeepsTheRowsAbove) {
  Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  engine::run::Pattern_Record& p = ed->rc.Model.pattern(1);
  p.Nex = 2;
  p.Excluded.assign(2, {});
  p.Excluded[0] = {0.0f, 5.0f};
  p.Excluded[1] = {10.0f, 12.5f};
  int rows_seen = 0;
  std::string region2_low, region2_high;
  While_Open([&] {
    QWidget* spin = guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Spin_Count);
    auto* table = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Grid_Regions));
    if (!spin || !table || !spin->isVisible()) return false;
    auto* box = qobject_cast<QSpinBox*>(spin);
    if (!box) box = spin->findChild<QSpinBox*>();
    if (!box) return false;
    // Tab moves the focus only in the active window (an X server has no
    // window manager here to make it so).
    if (!box->isActiveWindow()) {
      box->activateWindow();
      return false;
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // One key at a time, the dialog's loop running in between as it does
    // while a person types; then Tab to the grid, which enters the count.
    QTest::keyClick(box, Qt::Key_1);
    While_Open([box] {
      QTest::keyClick(box, Qt::Key_4);
      While_Open([box] {
        QTest::keyClick(box, Qt::Key_Tab);
        return true;
      });
      return true;
    });
    // What the loop made of it, seen on the next turn.
    While_Open([&, table] {
      if (table->rowCount() != 14) return false;
      rows_seen = table->rowCount();
      region2_low = table->item(1, 0) ? table->item(1, 0)->text().toStdString() : "";
      region2_high = table->item(1, 1) ? table->item(1, 1)->text().toStdString() : "";
      QWidget* dialog = guikit::Qt_Dialog(dialogs::Excluded_Dialog_Id);
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Cancel") QTest::mouseClick(b, Qt::LeftButton);
      return true;
    });
    return true;
  });
  int pattern = 1;
  dialogs::Excluded_Regions_Dialog(*ed, pattern);
  EXPECT_EQ(rows_seen, 14);
  EXPECT_EQ(region2_low, "10.00");
  EXPECT_EQ(region2_high, "12.50");
  EXPECT_EQ(p.Nex, 2);  // cancelled
}

// The text window of a run's file: what is typed into it is saved by its
// File menu's Save, picked with the keyboard.
TEST(TolvexDialogsQt, TheTextWindowSavesWhatIsTypedIntoIt) {
  Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  Open_Main_Window(*ed);
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  std::ofstream(scratch.path / "run.out") << "listing\n";
  bool typed = false;
  While_Open([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->windowTitle() != "External Tolvex Text Editor") continue;
      auto* text = w->findChild<QPlainTextEdit*>();
      if (!text) return false;
      if (!w->isActiveWindow()) {
        w->activateWindow();
        return false;
      }
      text->setFocus();
      QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClicks(text, "a note");
      // Alt+F opens the File menu, S picks Save.
      QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
      typed = true;
      While_Open([] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu) return false;
        QTest::keyClick(menu, Qt::Key_S);
        return true;
      });
      While_Open([w] {
        if (QApplication::activePopupWidget()) return false;
        w->close();
        return true;
      });
      return true;
    }
    return false;
  });
  View_Run_File(*ed, "out");
  EXPECT_TRUE(typed);
  EXPECT_EQ(Read_Text(scratch.path / "run.out"), "listing\na note");
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace
}  // namespace editor
