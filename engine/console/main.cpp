// qvrn: the console refinement engine.
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/console/console_main.h"

int main(int argc, char** argv) {
#if defined(__SSE__) || defined(__x86_64__)
  // Denormal results are flushed to zero.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::run::Run_Context rc;
  return engine::console::Console_Main(rc, args, engine::console::Engine_Job_Hooks());
}
