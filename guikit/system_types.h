#pragma once
// The result of a started process of system.h, shared with the kit's model
// (backend.h).  Programs include system.h.
#include <string>

namespace guikit {

struct Process_Result {
  bool started = false;
  int exit_status = 0;  // when waited for: the exit code, 128 + n for a signal n
  std::string error{};    // why it did not start
};

}  // namespace guikit
