// Tolvex's window under a private X server (run_with_xvfb).  Help > Manual
// picked with the mouse: the suite holds no help pages, so the box names the
// page and where it was looked for and offers the user's guide, which Yes
// shows with the desktop's viewer; without a viewer it opens in the
// program's own text window, which its close button closes.  A window that the X server makes 420 x 300 pixels (no window
// manager keeps it larger) reaches its seven buttons through its scroll
// bars, and a real click on the last one is taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

// The rectangle of a widget in the coordinates of `area`.
QRect In(QWidget* w, QWidget* area) { return QRect(w->mapTo(area, QPoint(0, 0)), w->size()); }

TEST(TolvexWindowX, TheManualOffersTheUsersGuideShownWithoutAViewerInTheProgramsOwnWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  // The suite folder as the build and the install make it: the guide in
  // docs/, no help pages.
  fs::create_directories(scratch.path / "suite" / "docs");
  fs::copy_file(testing::Source_Root() / "docs" / "user-guide.md", scratch.path / "suite" / "docs" / "user-guide.md");
  // The desktop's viewer: a script that notes the file it was given.
  const fs::path bin = scratch.path / "bin", noted = scratch.path / "viewer_ran";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" > " << noted.string() << "\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string old_path = guikit::Environment("PATH");
  setenv("PATH", bin.c_str(), 1);

  guikit::Fresh_Qt_Kit();
  static char name[] = "tolvex";
  static char* argv[] = {name, nullptr};
  guikit::Set_Command_Line(1, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  std::vector<std::string> boxes;
  const auto answer = [&](const char* button) {
    return [&boxes, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return false;
      boxes.push_back(box->text().toStdString());
      return guikit::Click_Modal_Button(button);
    };
  };
  guikit::Scenario run;
  run.Step("Help > Manual", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Manual); });
  run.Step("Yes: the user's guide", answer("Yes"));
  run.Step("the viewer shows it; no viewer left", [&] {
    if (!fs::exists(noted)) return false;
    fs::remove(bin / "xdg-open");
    return true;
  });
  run.Step("Help > Manual again", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Manual); });
  run.Step("Yes again", answer("Yes"));
  int window = 0;
  std::string shown;
  const std::string guide = (scratch.path / "suite" / "docs" / "user-guide.md").string();
  run.Step("the guide in a window of the program's own",
           [&] { return guikit::Close_Text_Window_Titled(guide, window, shown); });
  run.Step("its close button closed it; Exit", [&] {
    QApplication::processEvents();
    if (guikit::Window_Open(window)) return false;
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "The help page index.htm was not found: looked for " +
                          (scratch.path / "suite" / "tolvex_htman" / "index.htm").string() +
                          " (in the suite folder, which QUORVANE names)\n\nShow the user's guide " + guide +
                          " instead?");
  std::ifstream in(noted);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, guide);
  EXPECT_EQ(boxes[1], boxes[0]);
  std::ifstream text(guide);
  EXPECT_EQ(shown, std::string(std::istreambuf_iterator<char>(text), {}));
}

TEST(TolvexWindowX, AWindowOf420x300ReachesItsButtonsThroughItsScrollBars) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  Open_Main_Window(*ed);
  QWidget* window = guikit::Qt_Window(guikit::Main_Window);
  QWidget* main = guikit::Qt_Dialog(cmd::Main_Dialog);
  ASSERT_NE(main, nullptr);
  auto* scroll = qobject_cast<QScrollArea*>(main->parentWidget() ? main->parentWidget()->parentWidget() : nullptr);
  ASSERT_NE(scroll, nullptr);
  window->show();
  QApplication::processEvents();
  // The X server makes the window 420 x 300, as a user's tool does on a
  // screen without a window manager (nothing holds it to its least size).
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  const uint32_t size[] = {420, 300};
  xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(window->winId()),
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(x11->connection());
  // The server's new size reaches the window, its layout puts the scroll
  // area within it, and the scroll bars show where the dialog overflows
  // the view.
  ASSERT_TRUE(guikit::Wait_For_State([&] {
    const QSize view = scroll->viewport()->size(), content = scroll->widget()->size();
    return window->width() == 420 && window->height() == 300 && window->rect().contains(In(scroll, window)) &&
           scroll->horizontalScrollBar()->isVisible() == (content.width() > view.width()) &&
           scroll->verticalScrollBar()->isVisible() == (content.height() > view.height());
  })) << window->width() << " x " << window->height();
  QWidget* view = scroll->viewport();
  const int buttons[] = {cmd::General, cmd::Patterns, cmd::Phases, cmd::Refinement, cmd::Constraints,
                         cmd::Restraints, cmd::Output};
  for (int b : buttons) {
    QWidget* button = guikit::Qt_Field(cmd::Main_Dialog, b);
    ASSERT_NE(button, nullptr);
    // Out of view, the scroll bars bring it in, as a user drags them.
    if (!view->rect().contains(In(button, view))) {
      const QRect at = In(button, view);
      if (at.right() > view->width()) {
        ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible()) << b << ": out of view, no scroll bar across";
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() + at.right() - view->width() + 4);
      }
      if (at.bottom() > view->height()) {
        ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << b << ": out of view, no scroll bar down";
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + at.bottom() - view->height() + 4);
      }
      QApplication::processEvents();
    }
    EXPECT_TRUE(view->rect().contains(In(button, view))) << b << " still out of view";
  }
  // The last button, scrolled into view, takes a real click.
  QWidget* output = guikit::Qt_Field(cmd::Main_Dialog, cmd::Output);
  guikit::Drain_Events();
  QTest::mouseClick(output, Qt::LeftButton, {}, output->rect().center());
  QApplication::processEvents();
  bool clicked = false;
  for (guikit::Event e = guikit::Next_Event(false); e.kind != guikit::Event_Kind::None; e = guikit::Next_Event(false))
    clicked = clicked || (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == cmd::Output);
  EXPECT_TRUE(clicked);
  guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace
}  // namespace editor
