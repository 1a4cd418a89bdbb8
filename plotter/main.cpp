// Drevant, the pattern plotter: sets up its window, opens a file named on
// the command line and runs until the user leaves it.
#include <iostream>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "guikit/guikit.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/fault.h"
#include "plotter/main_window.h"

int main(int argc, char** argv) {
#if defined(__SSE__) || defined(__x86_64__)
  // Denormal results are flushed to zero for the whole run.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#endif
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  auto st = std::make_unique<plotter::Plotter_State>();
  // The detector mode's state lives for the whole run: a second visit finds
  // the numors of the first.
  auto detector = std::make_unique<plotter::detector2d::Detector2D_State>();
  st->Detector2D_Mode = [&detector](plotter::Plotter_State& s) {
    plotter::detector2d::Detector2D_Mode(s, *detector);
  };
  try {
    plotter::Plotter_Startup(*st, guikit::Command_Arguments());
    plotter::Plotter_Event_Loop(*st);
  } catch (const plotter::Plotter_Stop& stop) {
    std::cerr << stop.what() << '\n';
    return 1;
  }
  guikit::Close_Window(guikit::Main_Window);
  return 0;
}
