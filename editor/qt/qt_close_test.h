#pragma once
// The way out of a Qt test whose step found nothing to act on: every
// visible top-level window is closed, dialogs, message boxes and the
// program's windows alike, again every 50 ms for `rounds` rounds, so that
// whatever loop the test waits in ends (a window whose close asks a question
// gets its question closed in a later round) and the test fails instead of
// hanging.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace editor::testing {

inline void Close_Every_Window(int rounds = 100) {
  QTimer::singleShot(50, [rounds] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    if (rounds > 0) Close_Every_Window(rounds - 1);
  });
}

}  // namespace editor::testing
