#pragma once
// Helpers of the Qt tests: a fresh kit on the Qt backend, the draining of
// start-up events, the wait for a state, a picture drawn the same way in
// every test and the comparison with golden images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/qt/qt_backend.h"

namespace guikit {

inline void Fresh_Qt_Kit() {
  static int argc = 1;
  static char name[] = "guikit_qt_tests";
  static char* argv[] = {name, nullptr};
  Use_Qt_Backend(argc, argv);
}

// How long a test on real events waits for a state it needs (a window
// mapped, a menu shown, a command taken, a text set, a file written) before
// it fails: a loaded machine's X server and event loop answer late, and a
// test that passes waits only until the state comes.  Tests wait for states,
// never for a time.
inline constexpr double State_Deadline_Seconds = 60;
// The tries of a step retried every 50 ms within the deadline.
inline constexpr int State_Deadline_Tries = static_cast<int>(State_Deadline_Seconds * 20);

// Handles the events until `state` holds, for at most State_Deadline_Seconds;
// whether it holds.
inline bool Wait_For_State(const std::function<bool()>& state) {
  return QTest::qWaitFor(state, static_cast<int>(State_Deadline_Seconds * 1000));
}

// Handles what showing the windows queued (expose, resize).
inline void Drain_Events() {
  QApplication::processEvents();
  while (Next_Event(false).kind != Event_Kind::None) {
  }
}

// Lines, a filled polygon, a hatched rectangle, a circle, markers and an
// arrow over the whole target in units 0..1: no text, so that renderers with
// other fonts draw the same.
inline void Draw_Test_Picture() {
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Background(White);
  Clear_Area();
  Set_Colour(Rgb(0, 128, 0));
  Set_Fill(Fill::Solid);
  double px[] = {0.1, 0.4, 0.25}, py[] = {0.1, 0.1, 0.45};
  Draw_Polygon(px, py);
  Set_Fill(Fill::Outline);
  Set_Colour(Blue);
  Set_Line_Width(3);
  Draw_Circle(0.7, 0.3, 0.15);
  Set_Line_Width(1);
  Set_Colour(Black);
  Set_Line_Style(Line_Style::Dashed);
  Draw_Line(0.05, 0.6, 0.95, 0.6);
  Set_Line_Style(Line_Style::Solid);
  Set_Colour(Red);
  Set_Marker(Marker::Filled_Circle, 0.03);
  double mx[] = {0.1, 0.3, 0.5, 0.7, 0.9}, my[] = {0.75, 0.8, 0.7, 0.78, 0.72};
  Draw_Markers(mx, my);
  Set_Colour(Black);
  Draw_Polyline(mx, my);
  Set_Fill(Fill::Solid);
  Set_Colour(Rgb(255, 200, 0));
  Draw_Rectangle(0.55, 0.05, 0.95, 0.12);
  Set_Fill(Fill::Outline);
  Set_Colour(Magenta);
  Draw_Arrow(0.45, 0.5, 0.6, 0.45);
}

// The share of pixels whose colour differs by more than `threshold` in a
// channel; 1 when the sizes differ.
inline double Differing_Share(const QImage& a, const QImage& b, int threshold) {
  if (a.size() != b.size()) return 1;
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
          std::abs(qBlue(p) - qBlue(q)) > threshold)
        ++differing;
    }
  return static_cast<double>(differing) / (static_cast<double>(x.width()) * x.height());
}

// Compares a picture with a golden image of testdata/ (at most 0.5 % of the
// pixels off by more than 48 in a channel).  With QUORVANE_UPDATE_GOLDEN set
// the golden image is written instead.
inline void Expect_Like_Golden(const QImage& picture, const std::string& name) {
  std::string path = std::string(QUORVANE_TESTDATA) + "/" + name;
  if (std::getenv("QUORVANE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    return;
  }
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << path;
  double share = Differing_Share(picture, golden, 48);
  EXPECT_LE(share, 0.005) << name << ": " << share * 100 << " % of the pixels differ";
}

// The fields of a loaded dialog that `area` (the pane or window showing it)
// does not show whole across, or with `down` also up and down: one line
// each, "field 1002 cut: 250..420 shown in 0..300".
inline std::vector<std::string> Fields_Cut(int dialog, QWidget* area, bool down = false) {
  std::vector<std::string> out;
  const Dialog_Spec* spec = Dialog_Description(dialog);
  if (!spec || !area) return {"dialog " + std::to_string(dialog) + " not shown"};
  for (const Control_Spec& c : spec->controls) {
    QWidget* w = Qt_Field(dialog, c.id);
    if (!w || !w->isVisible() || c.kind == Control::Page) continue;
    const QRect r(w->mapTo(area->window(), QPoint(0, 0)), w->size());
    const QRect a(area->mapTo(area->window(), QPoint(0, 0)), area->size());
    const bool across = r.left() >= a.left() && r.right() <= a.right();
    const bool upright = r.top() >= a.top() && r.bottom() <= a.bottom();
    if (!across || (down && !upright))
      out.push_back("field " + std::to_string(c.id) + " cut: " + std::to_string(r.left()) + ".." +
                    std::to_string(r.right()) + " x " + std::to_string(r.top()) + ".." + std::to_string(r.bottom()) +
                    " shown in " + std::to_string(a.left()) + ".." + std::to_string(a.right()) + " x " +
                    std::to_string(a.top()) + ".." + std::to_string(a.bottom()));
  }
  return out;
}

}  // namespace guikit
