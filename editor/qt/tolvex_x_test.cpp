// Tolvex as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own start and event loop run while real
// mouse and key events open the bundled PbSO4 control file through the
// toolbar and the file dialog, view it in the text window and close that
// window, open the Patterns dialog from the main dialog and cancel it, and
// leave through the toolbar; the main dialog is then compared with a golden
// image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

// The toolbar button of a command in the main window.
QToolButton* Button(int command) {
  for (QToolBar* bar : guikit::Qt_Window(guikit::Main_Window)->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->data().toInt() == command) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
  return nullptr;
}

// The push button of a dialog that shows `text`.
QPushButton* Push_Button(int dialog, const QString& text) {
  QWidget* d = guikit::Qt_Dialog(dialog);
  if (!d || !d->isVisible()) return nullptr;
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == text && b->isVisible() && b->isEnabled()) return b;
  return nullptr;
}

QWidget* Text_Window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "External Tolvex Text Editor") return w;
  return nullptr;
}

// Steps run one after the other while the program's loop runs; a step
// returns false to be tried again a little later (a window not there yet).
class Script_Of_Steps {
 public:
  explicit Script_Of_Steps(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) { next(); }
  bool done() const { return at_ >= steps_.size(); }

 private:
  void next() {
    QTimer::singleShot(150, [this] {
      if (done()) return;
      if (++tries_ > 100) {
        ADD_FAILURE() << "step " << at_ << " never came to pass";
        at_ = steps_.size();
        if (QToolButton* exit = Button(cmd::Exit_Bar)) QTest::mouseClick(exit, Qt::LeftButton);
        return;
      }
      if (steps_[at_]()) {
        ++at_;
        tries_ = 0;
      }
      next();
    });
  }
  std::vector<std::function<bool()>> steps_;
  std::size_t at_ = 0;
  int tries_ = 0;
};

TEST(TolvexX, OpenTheExampleViewItAndOpenAMainDialogAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  guikit::Fresh_Qt_Kit();
  char name[] = "tolvex";
  char* argv[] = {name, nullptr};
  guikit::Set_Command_Line(1, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  const std::string pcr = (scratch.path / "runs" / "pbso4.pcr").string();
  bool viewed = false, patterns_shown = false;
  QImage picture;
  Script_Of_Steps steps({
      [] {  // the Open button of the toolbar
        QToolButton* b = Button(cmd::Open);
        if (!b || !b->isEnabled()) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // the file dialog: the path typed, then Enter
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return false;
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!field) return false;
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(pcr));
        QTest::keyClick(field, Qt::Key_Return);
        return true;
      },
      [&] {  // the file is open: its PCR button shows it in the text window
        QToolButton* b = Button(cmd::View_Pcr);
        if (ed->Doc.Current_Code.empty() || !b || !b->isEnabled()) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // the text window's close button closes it alone
        QWidget* w = Text_Window();
        if (!w) return false;
        viewed = true;
        w->close();
        return true;
      },
      [&] {  // the Patterns button of the main dialog
        if (Text_Window()) return false;
        QPushButton* b = Push_Button(cmd::Main_Dialog, "Patterns");
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // its Cancel
        QPushButton* b = Push_Button(dialogs::Patterns_Dialog_Id, "Cancel");
        if (!b) return false;
        patterns_shown = true;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // back in the main dialog: its picture, then Exit
        QWidget* d = guikit::Qt_Dialog(dialogs::Patterns_Dialog_Id);
        if (d && d->isVisible()) return false;
        QWidget* main = guikit::Qt_Dialog(cmd::Main_Dialog);
        if (!main) return false;
        picture = main->grab().toImage();
        QTest::mouseClick(Button(cmd::Exit_Bar), Qt::LeftButton);
        return true;
      },
  });
  Editor_Main(*ed);
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(ed->Doc.Current_Code, (scratch.path / "runs" / "pbso4").string());
  EXPECT_EQ(ed->rc.Model.NPATT, 1);
  EXPECT_TRUE(viewed);
  EXPECT_TRUE(patterns_shown);
  EXPECT_TRUE(fs::exists(scratch.path / ".zxq" / "tolvex.set"));
  ASSERT_FALSE(picture.isNull());
  guikit::Expect_Like_Golden(picture, "tolvex_main_pbso4.png");
}

}  // namespace
}  // namespace editor
