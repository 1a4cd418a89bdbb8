// wqvrn: the windowed refinement engine.
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/window/main_window.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"

int main(int argc, char** argv) {
#if defined(__SSE__) || defined(__x86_64__)
  // Denormal results are flushed to zero.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#endif
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  engine::window::Shell shell;
  return engine::window::Engine_Main(shell, guikit::Command_Arguments());
}
