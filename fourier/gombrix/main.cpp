// GOmbrix: the windowed Fourier-map program.
#include "fourier/gombrix/main_window.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  // Must come before Gombrix_Main, which takes the first argument as the file to open at start.
  guikit::Set_Command_Line(argc, argv);
  fourier::gombrix::Gombrix g;
  return fourier::gombrix::Gombrix_Main(g);
}
