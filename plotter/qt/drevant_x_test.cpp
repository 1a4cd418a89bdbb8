// Drevant as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own event loop runs while real mouse and
// key events open the bundled profile through the toolbar and the file
// dialog, zoom into it with a drag, open the text editor and close it; the
// main picture is then compared with a golden image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "guikit/qt/qt_test_support.h"
#include "plotter/qt/scratch_test.h"
#include "plotter/commands.h"
#include "plotter/main_window.h"

namespace plotter {
namespace {


// The toolbar button of a command in the main window.
QToolButton* Button(int command) {
  for (QToolBar* bar : guikit::Qt_Window(guikit::Main_Window)->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->data().toInt() == command) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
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

TEST(DrevantX, OpenTheProfileZoomAndCloseTheEditorAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  guikit::Fresh_Qt_Kit();
  auto st = std::make_unique<Plotter_State>();
  Plotter_State& s = *st;
  // The two boxes of a start without preferences: Enter closes each.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      if (!qobject_cast<QFileDialog*>(box)) QTest::keyClick(box, Qt::Key_Return);
  });
  boxes.start(100);
  Plotter_Startup(s, {});
  boxes.stop();
  s.prefs.internal_editor = true;
  s.prefs.confirm_exit = false;
  const std::string prf = std::string(QUORVANE_TESTDATA) + "/corundum.prf";
  QImage picture;
  Script_Of_Steps steps({
      [] {  // the PRF button of the toolbar
        QToolButton* b = Button(cmd::Open_Prf);
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // the file dialog: the path typed, then Enter
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return false;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return false;
        name->setFocus();
        QTest::keyClicks(name, QString::fromStdString(prf));
        QTest::keyClick(name, Qt::Key_Return);
        return true;
      },
      [&] {  // a drag over the middle of the graph zooms into it
        if (s.nperfiles != 1) return false;
        QWidget* canvas = guikit::Qt_Content(guikit::Main_Window);
        const int w = canvas->width(), h = canvas->height();
        const QPoint from(w * 35 / 100, h / 2), to(w * 55 / 100, h * 6 / 10);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        return true;
      },
      [&] {  // the text editor's button opens the editor window
        QToolButton* b = Button(cmd::Text_Editor);
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      },
      [&] {  // its close button closes it alone
        QWidget* editor = guikit::Qt_Window(s.Editor_Window);
        if (!editor || !editor->isVisible()) return false;
        editor->close();
        return true;
      },
      [&] {
        if (guikit::Qt_Window(s.Editor_Window)) return false;
        picture = guikit::Qt_Picture(guikit::Main_Window);
        QTest::mouseClick(Button(cmd::Exit), Qt::LeftButton);
        return true;
      },
  });
  Plotter_Event_Loop(s);
  ASSERT_TRUE(steps.done());
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_LT(s.Plot_XMax - s.Plot_XMin, 0.5f * (s.Data_XMax - s.Data_XMin));
  ASSERT_FALSE(picture.isNull());
  guikit::Expect_Like_Golden(picture, "drevant_corundum_zoomed.png");
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace
}  // namespace plotter
