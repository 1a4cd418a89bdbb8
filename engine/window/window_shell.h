#pragma once
// The shell of the windowed engine wqvrn: its state (the shell's job fields,
// the window factor, the last-folder file, the panes and the live plot) and
// the hooks through which it reaches the run driver and the stop request.
// Every job runs in a context of its own made from the shell's fields; the
// last one is kept for the plot's window events.
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::window {

// Menu 30001 and its commands.
inline constexpr int Main_Menu = 30001;
inline constexpr int Cmd_Load = 40001, Cmd_Run = 40003, Cmd_Exit = 40004, Cmd_Sequential = 40005,
                     Cmd_Normal = 40006, Cmd_Edit_PCR = 40007;

// The live plot's limits and flags (live_plot.h draws with them).
struct Plot_State {
  float Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Ymargin = 0;
  bool Plot_Ready = false;  // the limits were computed once
  bool New_Job = false;     // set after every job: the next refresh recomputes them
  int Bitmap = 0;           // the kept picture of the plot pane, 0 none
  int Last_Cycle = 0;       // the cycle of the last drawing, for the label
  // The zoom rectangle: press and current point in the pane's area units.
  bool Dragging = false;
  double Press_X = 0, Press_Y = 0, Last_X = 0, Last_Y = 0;
};

struct Shell {
  Shell();
  run::Run_Context rc;  // the shell's job fields
  float Window_Factor = 0.7f;
  std::string Last_Folder_File;
  bool Last_Folder_Held = false;  // the file was opened at start and is rewritten
  std::string Dimension_File;
  bool Job_Done = false;
  bool Exit_Requested = false;  // set by Exit: the event loop ends
  // The control-file editor that Edit PCR starts (looked for beside wqvrn,
  // then along PATH).
  std::string Editor_Program = "tolvex";
  int Text_Pane = 0, Plot_Pane = 0;
  Plot_State Plot;
  // The context of the last job run (its model and arrays), for the plot's
  // window events; null before the first job.
  std::unique_ptr<run::Run_Context> Last_Job;

  // The run driver: job::Run_PCR_Job with the opening mode 0 and the
  // window-run option (1 for a single job, none in a sequential series).
  std::function<void(run::Run_Context&, std::optional<int> window_option)> Run_Driver;
  // The stop request polled between cycles; empty: the engine's stop-file
  // poll.
  std::function<void(run::Run_Context&, int& cycle)> Stop_Request;

  // The window has no console: answers asked of it are blank.
  std::istringstream No_Console;
};

// The services of a job run from the window: the message window (the text
// pane and the boxes), the live plot and the stop request.
void Install_Window_Services(Shell& shell, run::Run_Context& rc);

// A line of the text pane (the pane's text grows by the line and a line end).
void Pane_Line(Shell& shell, std::string_view line);

// Runs one job of the shell's fields in a context of its own (kept as
// Last_Job); the shell takes back the data file of pattern 1 it settled.
// `prepare` (when given) sets up the job's context before the run.
void Run_Job_Context(Shell& shell, std::optional<int> window_option,
                     const std::function<void(run::Run_Context&)>& prepare = {});

}  // namespace engine::window
