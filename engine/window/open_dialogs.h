#pragma once
// The command Load in normal mode: the control file chosen (an updated
// control file x.new replaces x.pcr only when the user agrees, and the old
// x.pcr is kept as x.pcr.bak), the control file's first lines looked into,
// and the data file of pattern 1 settled by the data-file search or chosen.
#include <optional>
#include <string>

#include "engine/window/window_shell.h"

namespace engine::window {

// 0 when the job may run, -1 when the user cancelled a dialog.
int Choose_Job_Files(Shell& shell);

// The data file of pattern 1: the given name (with or without extension)
// when it exists, else the code's data file of the first extension found,
// else the one the user chooses (blank when cancelled); false when the user
// cancelled.
bool Data_File_Search(Shell& shell, const std::optional<std::string>& argument);

}  // namespace engine::window
