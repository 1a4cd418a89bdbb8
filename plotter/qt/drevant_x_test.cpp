// Drevant as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own event loop runs while real mouse and
// key events open the bundled profile through the toolbar and the file
// dialog, zoom into it with a drag, open the text editor and close it; the
// main picture is then compared with a golden image.  Ext. Applications >
// Run Somneth starts the console program in the terminal of the console
// prefix.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "plotter/qt/scratch_test.h"
#include "plotter/commands.h"
#include "plotter/main_window.h"

namespace plotter {
namespace {

// A fresh kit with drevant started without preferences: Enter closes each
// of the two boxes of such a start.
std::unique_ptr<Plotter_State> Started_Without_Preferences() {
  guikit::Fresh_Qt_Kit();
  auto st = std::make_unique<Plotter_State>();
  Boxes_Answered boxes;
  Plotter_Startup(*st, {});
  return st;
}

TEST(DrevantX, OpenTheProfileZoomAndCloseTheEditorAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.internal_editor = true;
  s.prefs.confirm_exit = false;
  const std::string prf = std::string(QUORVANE_TESTDATA) + "/corundum.prf";
  QImage picture;
  guikit::Scenario run;
  run.Step("the PRF button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open_Prf); });
  run.Step("the file chosen", [&] { return guikit::Type_Into_Chooser(prf); });
  run.Step("a drag over the middle of the graph zooms into it", [&] {
    if (s.nperfiles != 1) return false;
    QWidget* canvas = guikit::Qt_Content(guikit::Main_Window);
    const int w = canvas->width(), h = canvas->height();
    const QPoint from(w * 35 / 100, h / 2), to(w * 55 / 100, h * 6 / 10);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    return true;
  });
  run.Step("the text editor's button opens the editor window",
           [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Text_Editor); });
  run.Step("its close button closes it alone", [&] {
    QWidget* editor = guikit::Qt_Window(s.Editor_Window);
    if (!editor || !editor->isVisible()) return false;
    editor->close();
    return true;
  });
  run.Step("the picture, then Exit", [&] {
    if (guikit::Qt_Window(s.Editor_Window)) return false;
    picture = guikit::Qt_Picture(guikit::Main_Window);
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
  });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_LT(s.Plot_XMax - s.Plot_XMin, 0.5f * (s.Data_XMax - s.Data_XMin));
  ASSERT_FALSE(picture.isNull());
  guikit::Expect_Like_Golden(picture, "drevant_corundum_zoomed.png");
  guikit::Close_Window(guikit::Main_Window);
}

// The menu item Run Somneth, picked with the mouse: the terminal of the
// console prefix (here a script that notes what it was asked to run) is
// started with the suite's somneth, which asks for its code there.
TEST(DrevantX, RunSomnethStartsItInATerminal) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path somneth = scratch.path / "suite" / "somneth";
  const fs::path terminal = scratch.path / "terminal";
  const fs::path noted = scratch.path / "terminal_ran";
  std::ofstream(somneth) << "#!/bin/sh\nexit 0\n";
  std::ofstream(terminal) << "#!/bin/sh\necho \"$@\" > " << noted.string() << "\n";
  for (const fs::path& p : {somneth, terminal}) fs::permissions(p, fs::perms::owner_all);
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.console_prefix = terminal.string();
  guikit::Scenario run;
  run.Step("Ext. Applications > Run Somneth", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Somneth); });
  run.Step("the terminal runs somneth, then Exit", [&] {
    return fs::exists(noted) && fs::file_size(noted) > 0 && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
  });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  std::ifstream in(noted);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, somneth.string());
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace
}  // namespace plotter
