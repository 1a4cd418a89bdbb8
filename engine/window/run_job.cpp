/*
 * Runs jobs for the window: a single one directly, or a series through Run_Sequential, whose runs
 * come back to Run_Job_Context. A job works in its own context, made from the shell's, with
 * services that send its lines, boxes, plot refreshes and stop polls to the window. The shell
 * keeps that context as Last_Job after the run, until the next job replaces it.
 */
#include "engine/window/run_job.h"

#include "engine/job/run_driver.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/stop_request.h"
#include "engine/window/live_plot.h"
#include "engine/window/sequential.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/program_version.h"

namespace engine::window {

Shell::Shell() {
  rc.Message_Channel = run::Console_Channel;
  rc.Console_In = &No_Console;
  Run_Driver = [](run::Run_Context& job, std::optional<int> window_option) {
    job::Run_PCR_Job(job, 0, window_option);
  };
}

void Pane_Line(Shell& shell, std::string_view line) {
  std::string text(line);
  text += '\n';
  guikit::Append_Text(shell.Text_Pane, text);
}

// The lambdas hold the shell by reference, so it must outlive every context given these services.
void Install_Window_Services(Shell& shell, run::Run_Context& rc) {
  run::Run_Services& s = rc.Services;
  s.Pane_Line = [&shell](std::string_view line) { Pane_Line(shell, line); };
  s.Show_Box = [](std::string_view text, std::string_view title, bool stop_icon) {
    guikit::Message_Box(guikit::Buttons_OK, stop_icon ? guikit::Icon_Stop : guikit::Icon_Exclamation,
                        guikit::Button_OK, text, title);
  };
  s.Plot_Refresh = [&shell](run::Run_Context& job, int cycle) { Plot_Refresh(shell, job, cycle); };
  // The handler is copied here, so a later change of Stop_Request reaches only contexts set up
  // after it. It gets the cycle by reference and can end the run by raising it past the last, to
  // NCY + 1.
  if (shell.Stop_Request)
    s.Check_Stop_Request = shell.Stop_Request;
  else
    s.Check_Stop_Request = [](run::Run_Context& job, int& cycle) { run::Check_Stop_Request(job, cycle); };
}

void Run_Job_Context(Shell& shell, std::optional<int> window_option,
                     const std::function<void(run::Run_Context&)>& prepare) {
  auto job = std::make_unique<run::Run_Context>(run::Next_Job_Context(shell.rc));
  Install_Window_Services(shell, *job);
  // Comes after the services are installed, so prepare can replace them.
  if (prepare) prepare(*job);
  // The job's context is the plot's from its first refresh on.
  shell.Last_Job.reset();
  // Stays valid after the move below, which hands over the pointer and leaves the context where it
  // is.
  run::Run_Context& j = *job;
  shell.Last_Job = std::move(job);
  guikit::Busy_Cursor(true);
  shell.Run_Driver(j, window_option);
  guikit::Busy_Cursor(false);
  // The driver changes only the job's context, so the first pattern's data file name and extension
  // are carried back to the shell's.
  shell.rc.Data_File[0] = j.Data_File[0];
  shell.rc.Data_Ext[0] = j.Data_Ext[0];
}

void Run_One_Job(Shell& shell) {
  run::Run_Context& rc = shell.rc;
  Install_Window_Services(shell, rc);
  Plot_Clear(shell);
  if (rc.Sequential_Mode != 0) {
    // Run_Sequential puts the series' own flag in place during the runs and restores this one
    // afterwards.
    if (rc.Sequential_Command.find("multi_pattern") != std::string::npos) rc.Multi_Pattern = true;
    Run_Sequential(shell, rc.Sequential_Command);
    shell.Plot.New_Job = true;
    return;
  }
  // Stays null on other systems, and the banner is then one line shorter: 8 lines instead of 9
  // before the run's own.
  const char* system = nullptr;
  if (rc.OS_Kind == "WIND")
    system = "              (Multi_Pattern: Windows-version)";
  else if (rc.OS_Kind == "UNIX" && rc.OS_Name == "LIN")
    system = "              (Multi_Pattern:  Linux-version)";
  else if (rc.OS_Kind == "UNIX" && rc.OS_Name == "MAC")
    system = "              (Multi_Pattern:  MAC OS-version)";
  for (const std::string& line : std::initializer_list<std::string>{
           " ", "  **********************************************************",
           orbelin::text::Program_Banner_Line(2),
           "  **********************************************************",
           "                  M U L T I -- P A T T E R N",
           "       Rietveld, Profile Matching & Integrated Intensity",
           "           Refinement of X-ray and/or Neutron Data"})
    run::Write_Msg(rc, line);
  if (system != nullptr) run::Write_Msg(rc, system);
  run::Write_Msg(rc, " ");
  rc.Processed_Count = 0;
  Run_Job_Context(shell, 1);
  shell.Plot.New_Job = true;
}

}  // namespace engine::window
