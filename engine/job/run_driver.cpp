#include "engine/job/run_driver.h"

#include <cstdlib>
#include <fstream>
#include <new>

#include "engine/control/read_pcr.h"
#include "engine/model/flag_codes.h"
#include "engine/outputs/final_output.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/allocation.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/annealing.h"
#include "engine/search/monte_carlo.h"
#include "engine/setup/setup.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/program_version.h"

namespace engine::job {

using run::Run_Context;

Job_Calls::Job_Calls()
    : Setup_Run_Conditions(setup::Setup_Run_Conditions),
      Simulated_Annealing_Run(search::Simulated_Annealing_Run),
      MonteCarlo_Search(search::MonteCarlo_Search),
      Final_Output([](Run_Context& rc) { outputs::Final_Output(rc); }) {}

namespace {

void both(Run_Context& rc, const std::string& line) {
  for (int ch : {7, 8})
    if (std::fstream* s = run::Channel_Stream(rc, ch)) *s << line << '\n';
}

void stop_on_open_error(Run_Context& rc) {
  if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
}

// " => START Date:" (or END) with the day, month and year and the time.
std::string date_line(Run_Context& rc, const std::string& head) {
  std::string date, time;
  run::Date_Time_Stamp(rc, date, time);
  return head + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) +
         "  Time => " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
}

// The reader's (or the set-up's) stored lines, the control file's name (with
// the line where the reader stopped) and the stop.
[[noreturn]] void stop_with_lines(Run_Context& rc, const std::string& title,
                                  const std::string& place) {
  const auto& st = orbelin::text::FreeFormat_Error;
  run::Write_Msg(rc, title);
  for (int i = 0; i < st.report_count && i < static_cast<int>(st.report.size()); ++i)
    run::Write_Msg(rc, st.report[static_cast<std::size_t>(i)]);
  run::Write_Msg(rc, place);
  run::Stop_Warning_Box(rc, " Program interrupted", 1);
  run::Stop_Program(rc, 1);
}

void run_job(Run_Context& rc, int from_new, std::optional<int> reader_option, const Job_Calls& calls) {
  // The temporary files of a replacement of this control file that was
  // killed before it ended.
  for (const char* ext : {".pcr", ".new"})
    orbelin::text::Remove_Stale_Temporaries(run::Run_Path(rc, rc.Code + ext));
  run::CPU_Time_Report(rc, 1);
  run::Open_Run_File(rc, from_new == 1 ? -1 : 1, 0, 0);
  stop_on_open_error(rc);
  const std::string control_file = rc.Code + (from_new == 1 ? ".new" : ".pcr");
  run::Open_Run_File(rc, 2, 0, 0);
  stop_on_open_error(rc);
  for (const std::string& line : std::initializer_list<std::string>{
           "        **********************************************************",
           orbelin::text::Program_Banner_Line(8),
           "        **********************************************************",
           "                       M U L T I -- P A T T E R N                 ",
           "            Rietveld, Profile Matching & Integrated Intensity     ",
           "                 Refinement of X-ray and/or Neutron Data"})
    both(rc, line);
  const std::string start = date_line(rc, " => START Date:");
  both(rc, rc.Stamp_Line);
  run::Write_Msg(rc, "");
  run::Write_Msg(rc, start);
  both(rc, " => PCR file code: " + rc.Code);
  run::Write_Msg(rc, " => Reading control file *.PCR ...");
  control::Read_PCR_File(rc, reader_option);
  stop_on_open_error(rc);
  // The symmetry constraints and phase commands of a model read in full.
  if (orbelin::text::FreeFormat_Error.error_code == 0) refine::Set_Phase_Symmetry_Constraints(rc);
  if (orbelin::text::FreeFormat_Error.error_code != 0)
    stop_with_lines(rc, " Error reading the PCR file:", control::Read_Failure_Place(control_file));
  // A control file that can only be read is not rewritten: the new
  // parameters go to the .new file, as with Pcr = 2.  A .new file that can
  // only be read and would be rewritten is refused before the run.
  if (!rc.Control_Read_Only.empty() && rc.Model.Pcr != 0) {
    const std::string head =
        " => The control file " + control_file + " cannot be written (" + rc.Control_Read_Only + ")";
    if (from_new == 1) {
      run::Write_Msg(rc, head + ": the run rewrites it at the end; make it writable or run a writable copy");
      run::Stop_Warning_Box(rc, " The control file cannot be written ", 1);
    }
    if (rc.Model.Pcr == 1) {
      rc.Model.Pcr = 2;
      const std::string line = head + ": the new parameters are written to " + rc.Code + ".new";
      run::Write_Msg(rc, line);
      both(rc, line);
    }
  }
  if (rc.Model.NPATT > 1) run::Open_Run_File(rc, 1000, 0, 0);
  calls.Setup_Run_Conditions(rc);
  stop_on_open_error(rc);
  if (orbelin::text::FreeFormat_Error.error_code > 0)
    stop_with_lines(rc, " Error during treating the content of the PCR file:", " => File: " + control_file);
  int abnormal = 0;
  switch (std::abs(rc.Model.Cry)) {
    case model::cry::Annealing:
      calls.Simulated_Annealing_Run(rc, rc.Model.Nre);
      break;
    case model::cry::Monte_Carlo:
      calls.MonteCarlo_Search(rc);
      break;
    default:
      Refinement_Cycles(rc, abnormal, rc.Model.NPARAM, calls.Cycles);
      break;
  }
  // A run that did not complete its cycles ends with a non-zero status.
  if (abnormal != 0) rc.Job_Status = 1;
  if (abnormal == 0) calls.Final_Output(rc);
  const refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
  if (!warn.Ext_Count_Text.empty()) {
    run::Write_Msg(rc, warn.Ext_Count_Text);
    both(rc, warn.Ext_Count_Text);
  }
  run::CPU_Time_Report(rc, 2);
  const std::string end = date_line(rc, " => END   Date:");
  both(rc, " => Run finished at: " + rc.Stamp_Line);
  run::Write_Msg(rc, "");
  run::Write_Msg(rc, end);
  // Every file of the run is closed with its check.
  run::Close_All_Channels(rc);
}

}  // namespace

void Run_PCR_Job(Run_Context& rc, int from_new, std::optional<int> reader_option,
                 const Job_Calls& calls) {
  Require_Front_End(rc);
  // A step that asks for more memory than the system gives the run ends it
  // as a failed allocation does, with what it wrote kept and the control
  // file as it was (the control file is written only at the end).
  try {
    run_job(rc, from_new, reader_option, calls);
  } catch (const std::bad_alloc&) {
    run::Report_Allocation_Failure(rc, "memory: the system gives the run no more", rc.Memory_Total);
  }
}

}  // namespace engine::job
