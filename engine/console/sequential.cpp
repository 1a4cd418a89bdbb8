/*
 * Runs one control file over a series of numbered data files and reports on the console and in a
 * log. The job comes from the command text or, when that is blank, from questions at the console.
 * It is checked before the log is opened, so a series refused at that point leaves no new log
 * behind. The stepping from file to file is done by job::Run_Series, which calls back into lambdas
 * that make each run, check it and print its lines. These lambdas share the driver's locals by
 * reference: the last run's context and the data names of the run before.
 */
#include "engine/console/sequential.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/refine/agreement.h"
#include "engine/run/listing_fields.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

constexpr int log_channel = run::Log_Channel;
constexpr std::string_view program = orbelin::text::Program_Version;

bool yes(char c) { return c == 'y' || c == 'Y'; }

// The console and, once it is open, the log.
struct Output {
  // Both the console and the log are looked up through this context at each write, so lines reach
  // the log as soon as its channel is attached, with no change here.
  Run_Context& rc;
  std::ostream& console() { return run::Console_Output(rc); }
  void log_line(const std::string& line) {
    // Without a stream on the channel the line is dropped silently; text meant for the log must
    // come after to_channel.
    if (std::fstream* s = run::Channel_Stream(rc, log_channel)) *s << line << '\n';
  }
  void both(const std::string& line) {
    console() << line << '\n';
    log_line(line);
  }
};

std::string ask(Run_Context& rc, const std::string& prompt) {
  run::Console_Output(rc) << prompt << std::flush;
  return std::string(Trim(run::Read_Console_Line(rc)));
}

// The questions of a job given at the console.
std::optional<Sequential_Job> ask_job(Run_Context& rc) {
  Sequential_Job job;
  job.Code = ask(rc, "  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
  if (job.Code.empty()) return std::nullopt;
  std::string pad = job.Code;
  // Fills the default shown in the prompt to 17 columns: "pbso4" gets 12 blanks, while a longer
  // code is shown whole.
  if (pad.size() < 17) pad.resize(17, ' ');
  run::Console_Output(rc) << "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  \n";
  job.Data_Code = ask(rc, "                               (<cr> =" + pad + "): ");
  if (job.Data_Code.empty()) job.Data_Code = job.Code;
  // The pairs hold pointers into job, so one loop fills First and then Last.
  for (auto [prompt, value] : {std::pair{"  ==> Number of the starting *.dat file: ", &job.First},
                               std::pair{"  ==> Number of the     last *.dat file: ", &job.Last}}) {
    const std::string answer = ask(rc, prompt);
    std::string_view t = answer;
    // Only blanks may remain after the number; a missing number or trailing text refuses the whole
    // job, not just this answer.
    if (!job::Read_Series_Integer(t, *value) || !Trim(t).empty()) return std::nullopt;
  }
  // Enter alone gives an empty string, whose c_str()[0] is the terminating zero and so counts as
  // no. Only the first character matters: "Yes" and "y" are the same answer.
  job.Save_Prf = yes(ask(rc, "  ==> Do you want to save PRF files (<cr>=n)?: ").c_str()[0]);
  job.Save_Hkl =
      yes(ask(rc, "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ").c_str()[0]);
  job.Save_Mic = yes(
      ask(rc, "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ").c_str()[0]);
  job.Save_Dis =
      yes(ask(rc, "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ").c_str()[0]);
  return job;
}

void write_log_header(Output& out, const Run_Context& rc, const Sequential_Job& job) {
  const std::string stars = "   **********************************************************";
  std::string mode;
  if (rc.OS_Name == "WIN")
    mode = "           (WindowsConsole-version - Sequential mode)";
  else if (rc.OS_Name == "LIN")
    mode = "            (LinuxConsole-version - Sequential mode)";
  else if (rc.OS_Name == "MAC")
    mode = "           (MacOS Console-version - Sequential mode)";
  else
    mode = "                (Console-version - Sequential mode)";
  for (const std::string& line :
       {std::string(), std::string(), "     " + stars, orbelin::text::Program_Banner_Line(8),
        "     " + stars,
        std::string("                       M U L T I -- P A T T E R N                "),
        std::string("            Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                 Refinement of X-ray and/or Neutron Data"), "     " + mode,
        std::string(), std::string("                       L O G   F I L E"), std::string(),
        std::string()})
    out.log_line(line);
  out.log_line(" => Analysis of data files of code: " + job.Data_Code);
  out.log_line("    between  numbers " + run::Field_I(job.First, 4) + " and " + run::Field_I(job.Last, 4));
  out.log_line(" => The code of the starting *.pcr file is:" + job.Code);
}

// The data-file names of the patterns of a run, for the multi-pattern
// check.
std::vector<std::string> data_names(const Run_Context& job) {
  std::vector<std::string> names;
  // Patterns count from 1 but the arrays from 0, and an NPATT of 0 still gives one name. The
  // result is therefore never empty, which the multi-pattern check relies on.
  for (int p = 1; p <= std::max(job.Model.NPATT, 1); ++p)
    names.push_back(std::string(Trim_Right(job.Data_File[static_cast<std::size_t>(p - 1)])) +
                    std::string(Trim_Right(job.Data_Ext[static_cast<std::size_t>(p - 1)])));
  return names;
}

}  // namespace

// Exit status 2 means the command text or the answers were unusable; 1 covers a refused, failed or
// empty series and a log that cannot be opened; 0 needs at least one processed file and no
// failure.
int Sequential_Driver(Run_Context& rc, std::string_view text, const Job_Hooks& hooks) {
  Output out{rc};
  rc.Code.clear();
  rc.Data_Ext[0].clear();
  rc.Processed_Count = 0;
  // The job.
  std::optional<Sequential_Job> parsed;
  if (Trim(text).empty()) {
    parsed = ask_job(rc);
    if (!parsed) {
      out.console() << "  ==> Error in the answers: no control-file code or no whole numbers\n";
      return 2;
    }
  } else {
    parsed = Parse_Sequential_Job(text);
    if (!parsed) {
      out.console() << "  ==> Error in command line! cmd_line=" << Trim_Right(text) << '\n';
      return 2;
    }
  }
  Sequential_Job& job = *parsed;
  // A temperature file that cannot give every run its temperature would
  // leave the runs with the temperatures of their data files, results kept
  // under the names of the runs' own files would be written over by the
  // later runs: the series is not started.
  const int found_width = job::Series_Name_Width(rc, job);
  std::vector<std::string> faults = job::Temperature_File_Faults(rc, job, found_width);
  if (const std::string kept = job::Series_Kept_Names_Fault(rc, job, found_width, false); !kept.empty())
    faults.push_back(kept);
  // All faults are said together, on the console alone, since the log does not exist yet.
  if (!faults.empty()) {
    for (const std::string& fault : faults) out.console() << " => " << fault << '\n';
    out.console() << " => No file of the series is run\n";
    return 1;
  }
  rc.Code = job.Code;
  rc.Multi_Pattern = job.Multi_Pattern;
  rc.Sequential_Mode = 1;
  rc.Sequential_Save_Calc = job.Save_Calc;
  // The count continues from Start_Count, which is subtracted again at the end to learn how many
  // files this series processed.
  rc.Processed_Count = job.Start_Count;

  // The log.
  run::Output_File log(rc, job.Code + ".log",
                       run::Output_Form{}
                           .said(" => The log file " + job.Code + ".log cannot be written")
                           .told_by(job::Sequential_Log_Test()));
  if (!log.is_open()) return 1;
  // Must precede the header, which is written through the channel and nowhere else.
  log.to_channel(log_channel);
  rc.Message_Channel = log_channel;
  write_log_header(out, rc, job);
  out.console() << " \n\n";

  // The name form.
  const std::string numbers = job::Series_Numbers_Fault(job);
  // Names are searched only when the numbers are valid; -1 sends both kinds of fault into the one
  // branch below, where the text of numbers tells them apart.
  const int width = numbers.empty() ? job::Series_Name_Width(rc, job) : -1;
  if (width < 0) {
    out.both(numbers.empty() ? std::string(" => Abnormal end... Illegal format of names of data files! ")
                             : " => Abnormal end... " + numbers);
    out.both(" => " + job::Series_Name_Rule(job));
    out.console() << " => Press <Enter> to close this session ....\n";
    run::Read_Console_Line(rc);
    return 1;
  }
  const std::string dashes = "    " + std::string(76, '-');
  out.console() << "\n"
                << dashes << "\n    -- Running " << program << " in sequential mode ... \n"
                << dashes << "\n\n";

  // The runs, each in a context of its own; a run's stop ends the series,
  // not the program.
  struct Series_Stop {};
  // Owns the context that calls.Run returns by reference. It outlives the call, but the next run
  // replaces it, so such a reference holds only until then.
  std::unique_ptr<Run_Context> last;
  std::vector<std::string> previous_names;
  job::Series_Calls calls;
  calls.Run = [&](Run_Context& shell, const std::function<void(Run_Context&)>& prepare,
                  bool& stopped) -> Run_Context& {
    last = std::make_unique<Run_Context>(run::Next_Job_Context(shell));
    prepare(*last);
    if (hooks.Prepare) hooks.Prepare(*last);
    // Set after both preparations so that it replaces any handler they installed. Throwing unwinds
    // the run from whatever depth it stopped at, and the stop's own exit code is dropped.
    last->Stop = [](int) { throw Series_Stop{}; };
    try {
      if (hooks.Run) hooks.Run(*last);
    } catch (const Series_Stop&) {
      // The context is still returned after a stop, so the caller can read what the run left in
      // it.
      stopped = true;
    }
    return *last;
  };
  // Returns false to end the series. If one run read yy_1.gsa, the next must name something else,
  // such as yy_2.gsa; the same list again means the control file was not advanced.
  calls.Check = [&](const Run_Context& run_rc, bool& failed) {
    if (!job.Multi_Pattern) return true;
    std::vector<std::string> names = data_names(run_rc);
    // An empty previous list marks the first run, which has nothing to be compared with.
    if (!previous_names.empty() && names == previous_names) {
      out.both(" => The data files of the multi-pattern series did not advance (" +
               names.front() + " again): their names need a number after the last \"_\" and "
               "the control file must be rewritten in place (Pcr 1). Series stopped.");
      failed = true;
      return false;
    }
    previous_names = std::move(names);
    return true;
  };
  calls.Result_Line = [&](const std::string& head, float chi2) {
    out.console() << head << ": Chi2 = " << Write_F(chi2, 12, 3) << '\n';
  };
  calls.Say = [&](const std::string& line) { out.both(line); };
  // Reports the failure and returns true; the target name is used only for a copy.
  calls.File_Failure = [&](job::Series_File_Step step, const std::string& from,
                           const std::string& to, const std::string& reason) {
    if (step == job::Series_File_Step::Copy)
      out.both(" => Cannot copy " + from + " to " + to + ": " + reason);
    else
      out.both(" => Cannot delete " + from + ": " + reason);
    return true;
  };
  const job::Series_Outcome outcome = job::Run_Series(rc, job, width, calls);
  const bool failed = outcome.failed();

  // The end.
  out.console() << "\n\n    \n";
  // With a Start_Count of 10 and a final count of 13, 3 files were processed, though the line
  // below prints 13.
  const int processed = rc.Processed_Count - job.Start_Count;
  // The hint about the input code is left out when the series stopped at a file, because the cause
  // is then a different one.
  if (processed == 0 && outcome.Stopped_At.empty())
    out.console() << " => No file processed! Check the input code for data files! \n";
  out.console() << " => Number of processed files: " << Write_I(rc.Processed_Count, 5) << '\n';
  for (const std::string& line : job::Series_End_Lines(outcome, job)) out.both(line);
  // With nothing processed and no failure, neither closing line appears, yet the exit status is
  // still 1.
  if (failed)
    out.console() << " => The series ended with errors (see above)...Details in " << job.Code
                  << ".log file\n";
  else if (processed > 0)
    out.console() << " => Normal end...Details in " << job.Code << ".log file\n";
  if (job.Final_Prompt) {
    out.console() << " => Press <Enter> to close this session ....\n";
    run::Read_Console_Line(rc);
  }
  return failed || processed == 0 ? 1 : 0;
}

}  // namespace engine::console
