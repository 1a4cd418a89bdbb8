#pragma once
// The console program run in this process on its arguments in a folder, as
// the tests of whole runs use it: the exit status and the screen.
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/engine_services.h"
#include "engine/run/test_support_test.h"

namespace engine::console::testing {

struct Console_Outcome {
  int status = -1;
  std::string screen;
};

// `folder` ends with its separator ("dir/").
inline Console_Outcome Run_Console(const std::string& folder, const std::vector<std::string>& args) {
  run::testing::Captured_Context c;
  c.rc.Work_Folder = folder;
  Console_Outcome o;
  try {
    o.status = Console_Main(c.rc, args, Engine_Job_Hooks());
  } catch (const run::Program_Stop& s) {
    o.status = s.status;
  }
  o.screen = c.text();
  return o;
}

}  // namespace engine::console::testing
