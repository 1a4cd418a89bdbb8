// The one QApplication of a Qt test binary, made before the tests run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "guikit/qt/qt_backend.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery at build time) needs no windows.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Widgets need no display: the offscreen platform unless one is named.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  guikit::Use_Qt_Backend(argc, argv);
  return RUN_ALL_TESTS();
}
