#include "engine/console/console_main.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <ostream>

#include "engine/console/command_line.h"
#include "engine/console/engine_services.h"
#include "engine/job/run_driver.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using run::Run_Context;

namespace {

constexpr int log_channel = run::Log_Channel;

void banner(Run_Context& rc) {
  const char* platform = rc.OS_Name == "WIN"   ? "                 (Multi_Pattern: WindowsConsole-version)"
                         : rc.OS_Name == "LIN" ? "                     (Multi_Pattern: Linux-version)"
                         : rc.OS_Name == "MAC" ? "                     (Multi_Pattern: MacIntosh-version)"
                         : rc.OS_Name == "SOL" ? "                     (Multi_Pattern: Solaris-version)"
                                               : "                     (Multi_Pattern: generic-version)";
  for (const std::string& line : std::initializer_list<std::string>{
           "        **********************************************************",
           orbelin::text::Program_Banner_Line(8),
           "        **********************************************************",
           "                       M U L T I -- P A T T E R N                ",
           "            Rietveld, Profile Matching & Integrated Intensity",
           "                 Refinement of X-ray and/or Neutron Data", platform, " "})
    run::Write_Msg(rc, line);
}

// The closing line, into the current message channel (the log when one is
// open).
int finish(Run_Context& rc, int status) {
  run::Write_Msg(rc, " END ");
  run::Console_Output(rc).flush();
  for (auto& [number, stream] : rc.Channels)
    if (stream) stream->flush();
  // The log of the run is closed with its check.
  if (rc.Written_Channels.count(log_channel) != 0) run::Close_Channel(rc, log_channel);
  return status == 0 ? rc.Job_Status : status;
}

// One job on the shell's code and data file, in a context of its own; its
// exit status.
int run_job(Run_Context& rc, const Job_Hooks& hooks) {
  Run_Context job = run::Next_Job_Context(rc);
  if (hooks.Prepare) hooks.Prepare(job);
  if (hooks.Run) hooks.Run(job);
  rc.Data_File[0] = job.Data_File[0];
  rc.Data_Ext[0] = job.Data_Ext[0];
  run::Write_Msg(rc, " ");
  run::Write_Msg(rc, " => Data Files : ");
  for (int p = 1; p <= job.Model.NPATT; ++p)
    run::Write_Msg(rc, "            - " +
                           std::string(Trim_Right(job.Data_File[static_cast<std::size_t>(p - 1)])) +
                           std::string(Trim_Right(job.Data_Ext[static_cast<std::size_t>(p - 1)])));
  run::Write_Msg(rc, " => PCR  File  : " + std::string(Trim_Right(job.Code)));
  return job.Job_Status;
}

// An argument that looks like an option ("-h", "--help", "-v"): a code or a
// data file so named would be opened as "--help.pcr".  A negative number
// ("-1") is no option.
bool looks_like_option(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

// Whether some argument is an option the program does not take.  The only
// one it takes is the sequential job's "-temp", whose next argument is the
// temperature file, whatever its name, unless the name follows "-temp" in
// the same argument ("-temptemps.txt").
bool has_refused_option(std::span<const std::string> args) {
  const bool sequential = Is_Sequential(Join_Arguments(args));
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (sequential && args[i].rfind("-temp", 0) == 0) {
      if (args[i] == "-temp") ++i;
      continue;
    }
    if (looks_like_option(args[i])) return true;
  }
  return false;
}

// The log of a job run from the command line that an earlier run wrote:
// the banner's lines, as message lines, open it.
orbelin::text::Own_Output_Test Job_Log_Test() {
  const std::string stars = " =>         " + std::string(58, '*');
  return orbelin::text::Line_By_Line_Test({{stars}, {" =>         ** PROGRAM {*} **"}, {stars}});
}

int sequential(Run_Context& rc, const std::string& rest, const Job_Hooks& hooks) {
  rc.Sequential_Mode = 1;
  return finish(rc, Sequential_Driver(rc, rest, hooks));
}

}  // namespace

Job_Hooks Engine_Job_Hooks() {
  Job_Hooks h;
  h.Prepare = [](Run_Context& rc) { Install_Engine_Services(rc); };
  h.Run = [](Run_Context& rc) { job::Run_PCR_Job(rc, 0); };
  return h;
}

int Console_Main(Run_Context& rc, std::span<const std::string> args, const Job_Hooks& hooks) {
  rc.Message_Channel = run::Console_Channel;
  if (has_refused_option(args)) {
    run::Console_Output(rc) << "Usage: qvrn code [data [lprompt | log stem]]\n"
                            << "       qvrn seq|cyc [the items of a sequential job]\n"
                            << "       qvrn            (asks for the code)\n"
                            << std::flush;
    return 2;
  }
  const std::string command = Join_Arguments(args);
  if (!command.empty() && Is_Sequential(command))
    return sequential(rc, Sequential_Rest(command), hooks);

  bool from_command_line = false, prompt_at_end = false;
  if (!command.empty()) {
    const Single_Job job = Parse_Single_Job(command);
    rc.Code = job.Code;
    rc.Data_File[0] = job.Data;
    rc.Data_Ext[0] = job.Data_Ext;
    prompt_at_end = job.Prompt_At_End;
    if (!job.Log_Name.empty()) {
      banner(rc);
      run::Write_Msg(rc, "                       PCR file: " + job.Code + ".pcr");
      run::Write_Msg(rc, "                       DAT file: " + job.Data +
                             (job.Data_Ext.empty() ? std::string(".dat") : job.Data_Ext));
      run::Write_Msg(rc, "    Quorvane log-output in file: " + job.Log_Name);
      run::Output_File log(rc, job.Log_Name,
                           run::Output_Form{}
                               .said(" => The log file " + job.Log_Name + " cannot be written")
                               .told_by(Job_Log_Test()));
      if (!log.is_open()) return 1;
      log.to_channel(log_channel);
      rc.Message_Channel = log_channel;
    }
    banner(rc);
    from_command_line = true;
  }

  int status = 0;
  for (;;) {
    if (!from_command_line) {
      banner(rc);
      run::Console_Output(rc) << "  ==> Give the code of the files (xx for xx.pcr): " << std::flush;
      const std::string code(Trim(run::Read_Console_Line(rc)));
      if (code.empty()) run::Stop_Warning_Box(rc, "  No input file has been provided! ", 1);
      if (Is_Sequential(code)) return sequential(rc, std::string(), hooks);
      rc.Code = code;
      rc.Data_File[0].clear();
      rc.Data_Ext[0].clear();
    }
    rc.Sequential_Mode = 0;
    rc.Processed_Count = 0;
    char answer = 's';
    while (answer == 's' || answer == 'S') {
      status = std::max(status, run_job(rc, hooks));
      if (from_command_line) {
        answer = 'q';
        break;
      }
      run::Console_Output(rc) << " => Do you want to continue (<cr>=N)? \n"
                              << "         (s:same, a:another problem): " << std::flush;
      const std::string reply(Trim(run::Read_Console_Line(rc)));
      answer = reply.empty() ? 'n' : reply.front();
    }
    if (answer != 'a' && answer != 'A') break;
  }

  if (prompt_at_end) {
    run::Console_Output(rc) << "  ==> Please press <Enter> to finish ...  " << std::flush;
    run::Read_Console_Line(rc);
  }
  return finish(rc, status);
}

}  // namespace engine::console
