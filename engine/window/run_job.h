#pragma once
// The run of one job from the window: in normal mode the program banner in
// the text pane and the run driver with the window-run option; in sequential
// mode the series of the stored command.
#include "engine/window/window_shell.h"

namespace engine::window {

void Run_One_Job(Shell& shell);

}  // namespace engine::window
