#pragma once
// The console program run in this process on its arguments in a folder, as
// the tests of whole runs use it: the exit status and the screen; and the
// built program itself in a process of its own.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

#ifdef QUORVANE_QVRN
// The built program run in `folder` on its arguments, its input empty: the
// exit status (-1 when a signal ended it) and what it wrote on the screen.
inline Console_Outcome Run_Program(const std::string& folder, const std::vector<std::string>& args) {
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "cd " + quoted(folder) + " && " + quoted(QUORVANE_QVRN);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " < /dev/null > qvrn_screen.txt 2>&1";
  const int w = std::system(command.c_str());
  Console_Outcome o;
  o.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  o.screen = run::testing::Read_Text(folder + "qvrn_screen.txt");
  std::remove((folder + "qvrn_screen.txt").c_str());
  return o;
}
#endif

}  // namespace engine::console::testing
