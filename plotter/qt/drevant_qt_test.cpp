// Drevant on the Qt backend (offscreen): the engine's profile file drawn in
// the main window, and real mouse events on it that reach the zoom through
// the window's pixels and units.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "plotter/qt/scratch_test.h"
#include "plotter/commands.h"
#include "plotter/efficiency.h"
#include "plotter/excluded_regions.h"
#include "plotter/graph2d.h"
#include "plotter/graphics_export.h"
#include "plotter/main_window.h"
#include "plotter/open_files.h"

namespace plotter {
namespace {


// The events that Qt queued, handed to the main window as the event loop
// hands them.
void Dispatch(Plotter_State& st) {
  QApplication::processEvents();
  for (guikit::Event e = guikit::Next_Event(false); e.kind != guikit::Event_Kind::None;
       e = guikit::Next_Event(false)) {
    st.Event_Message = e;
    st.Event_Window = e.window;
    if (e.window == guikit::Main_Window) Ihand_WinRoot(st);
  }
}

// A fresh kit with drevant started on the corundum profile in a 900 x 600
// window, its start's boxes answered and its first messages handled.
std::unique_ptr<Plotter_State> Started_On_Corundum() {
  guikit::Fresh_Qt_Kit();
  Boxes_Answered boxes;
  auto st = std::make_unique<Plotter_State>();
  Plotter_Startup(*st, {std::string(QUORVANE_TESTDATA) + "/corundum.prf", "900", "600"});
  Dispatch(*st);
  return st;
}

TEST(DrevantQt, ARealDragOverTheProfileZoomsToTheDraggedRange) {
  Scratch scratch;
  auto st = Started_On_Corundum();
  ASSERT_EQ(st->nperfiles, 1);
  ASSERT_EQ(st->Plot_Mode, Plot_Mode::Single);
  const float x0 = st->Plot_XMin, x1 = st->Plot_XMax;
  ASSERT_LT(x0, x1);
  QWidget* canvas = guikit::Qt_Content(guikit::Main_Window);
  ASSERT_NE(canvas, nullptr);
  const int w = canvas->width(), h = canvas->height();
  // From 30 % to 60 % of the canvas across, inside the graph's frame
  // (15 % to 85 % of the window): the zoom keeps that share of the range.
  const QPoint from(w * 3 / 10, h * 4 / 10), to(w * 6 / 10, h * 6 / 10);
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  Dispatch(*st);
  QTest::mouseMove(canvas, to);
  Dispatch(*st);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  Dispatch(*st);
  const auto expected = [&](double fraction) {
    return x0 + (fraction - 0.15) / 0.70 * (x1 - x0);
  };
  const double pixel = (x1 - x0) / (0.7 * w);
  EXPECT_NEAR(st->Plot_XMin, expected(0.3), 3 * pixel);
  EXPECT_NEAR(st->Plot_XMax, expected(0.6), 3 * pixel);
  guikit::Close_Window(guikit::Main_Window);
}

// The graph exported as the user does it (File > Save Graphic: the PNG
// format, the file, the options at their 1200 x 800): the title stays inside
// the picture, clear of both edges, and spans more than a third of it.
TEST(DrevantQt, APngExportKeepsTheTitleInsideThePicture) {
  Scratch scratch;
  guikit::Fresh_Qt_Kit();
  auto st = std::make_unique<Plotter_State>();
  Plotter_State& s = *st;
  {
    Boxes_Answered boxes;  // the start-up's box of the missing preferences
    Plotter_Startup(s, {std::string(QUORVANE_TESTDATA) + "/corundum.prf", "900", "600"});
  }
  Dispatch(s);
  ASSERT_EQ(s.nperfiles, 1);
  s.prefs.confirm_exit = false;
  const std::string png = (scratch.path / "graph.png").string();
  guikit::Scenario run;
  run.Step("Save Graphic", [] { return guikit::Click_Command(guikit::Main_Window, cmd::Save_Graphic); });
  run.Step("the PNG format", [] {
    QWidget* d = guikit::Qt_Dialog(Export_Format_Dialog);
    if (!d || !d->isVisible()) return false;
    for (QRadioButton* b : d->findChildren<QRadioButton*>())
      if (b->text().toStdString() == "BMP, PCX or PNG") QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return guikit::Click_Dialog_Button(Export_Format_Dialog, "OK");
  });
  run.Step("the file", [&] { return guikit::Type_Into_Chooser(png); });
  run.Step("the options as they are", [] { return guikit::Click_Modal_Button("OK"); });
  run.Step("exit", [&] { return fs::exists(png) && guikit::Click_Command(guikit::Main_Window, cmd::Exit); });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  const QImage picture(QString::fromStdString(png));
  ASSERT_EQ(picture.size(), QSize(1200, 800));
  // The title's row band: above the graph's frame (the top 15 %), in the
  // title's colour (dark red).
  const QRgb title_colour = qRgb(128, 0, 64);
  int left = picture.width(), right = -1;
  for (int y = 0; y < picture.height() * 15 / 100; ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      if (std::abs(qRed(c) - qRed(title_colour)) < 60 && qGreen(c) < 90 && std::abs(qBlue(c) - qBlue(title_colour)) < 60) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_GE(right, 0) << "no title drawn";
  EXPECT_GT(left, 2) << "the title is cut at the left edge";
  EXPECT_LT(right, picture.width() - 3) << "the title is cut at the right edge";
  EXPECT_GT(right - left, picture.width() / 3);
}

// The main window's menu item with the text, "" when there is none.
QAction* Menu_Item(const QString& text) {
  auto* frame = qobject_cast<QMainWindow*>(guikit::Qt_Window(guikit::Main_Window));
  if (!frame) return nullptr;
  for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text().remove('&') == text) return a;
  return nullptr;
}

// Runs `step` on the dialog once it is shown (within the deadline of a
// state) and says whether it was; a dialog still open a deadline later is
// left with its own Return or Close button (so that a failing test ends)
// and said so.  The tries are timed on the Dialog_Seen: they end with it.
struct Dialog_Seen {
  bool shown = false, stayed = false;
  QObject owner;
};
void On_Dialog(int dialog, std::function<void(QWidget*)> step, Dialog_Seen* seen,
               int tries = guikit::State_Deadline_Tries) {
  QTimer::singleShot(50, &seen->owner, [=] {
    QWidget* d = guikit::Qt_Dialog(dialog);
    if (!d || !d->isVisible()) {
      if (tries > 0) On_Dialog(dialog, step, seen, tries - 1);
      return;
    }
    seen->shown = true;
    step(d);
    QTimer::singleShot(static_cast<int>(guikit::State_Deadline_Seconds * 1000), &seen->owner,
                       [=, still = QPointer<QWidget>(d)] {
      if (!still || !still->isVisible()) return;
      seen->stayed = true;
      for (QPushButton* b : still->findChildren<QPushButton*>())
        if (b->text() == "Return" || b->text() == "Close") QTest::mouseClick(b, Qt::LeftButton);
    });
  });
}

// Escape and the window's close button end "Admin. Excluded Regions" and
// "Multiply Y / Shift X" as their Return and Close buttons do, and the main
// window's menus take commands again afterwards (they once stayed with the
// dialog's loop, which never ended).
TEST(DrevantQt, EscapeAndTheCloseButtonEndTheDialogsOfTheMenus) {
  Scratch scratch;
  auto st = Started_On_Corundum();
  ASSERT_EQ(st->nperfiles, 1);
  const auto escape = [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); };
  const auto close_button = [](QWidget* d) {
    QCloseEvent e;
    QApplication::sendEvent(d, &e);
  };
  struct Case {
    const char* item;
    int dialog;
    std::function<void(QWidget*)> act;
  } cases[] = {{"Admin excluded regions", Admin_Regions_Dialog, escape},
               {"Multiply Y / Shift X / Normalize", Multiply_Shift_Dialog, escape},
               {"Admin excluded regions", Admin_Regions_Dialog, close_button},
               {"Multiply Y / Shift X / Normalize", Multiply_Shift_Dialog, close_button}};
  for (const Case& c : cases) {
    QAction* item = Menu_Item(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    Dialog_Seen seen;
    On_Dialog(c.dialog, c.act, &seen);
    item->trigger();
    Dispatch(*st);  // the dialog's own loop runs inside, until the dialog ends
    EXPECT_TRUE(seen.shown) << c.item;
    EXPECT_FALSE(seen.stayed) << c.item;
    EXPECT_EQ(guikit::Qt_Dialog(c.dialog), nullptr) << c.item;
  }
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace
}  // namespace plotter
