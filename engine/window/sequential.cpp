#include "engine/window/sequential.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/run/boxes.h"
#include "engine/run/listing_fields.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace engine::window {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_G;

namespace {

constexpr int log_channel = run::Log_Channel;
constexpr std::string_view program = orbelin::text::Program_Version;

int digits_of(int n) { return static_cast<int>(std::to_string(n).size()); }

void log_line(run::Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, log_channel)) *s << line << '\n';
}


}  // namespace

void Define_Sequential_Dialog() {
  using guikit::Control;
  guikit::Dialog_Spec d{Sequential_Dialog, "Quorvane Sequential Options", 0, 0, {}};
  auto add = [&](int id, Control kind, std::string label, int container = 0) {
    guikit::Control_Spec c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    c.container = container;
    d.controls.push_back(c);
    return &d.controls.back();
  };
  add(1010, Control::Group, "Starting PCR File");
  add(1007, Control::Text, "", 1010);
  add(1002, Control::Push_Button, "Browse", 1010);
  add(1006, Control::Group, "Data File Code");
  add(1009, Control::Text, "", 1006);
  add(1008, Control::Label, "Extension:", 1006);
  add(1011, Control::Text, "", 1006);
  add(1012, Control::Label, "First:", 1006);
  add(1014, Control::Spin, "", 1006)->minimum = 0;
  add(1013, Control::Label, "Last:", 1006);
  add(1015, Control::Spin, "", 1006)->minimum = 0;
  add(1016, Control::Group, "Options");
  add(1017, Control::Check, "Save PRF files", 1016);
  add(1018, Control::Check, "Save HKL files of each phase", 1016);
  add(1019, Control::Check, "Save MIC/STR/SIZ files of each phase", 1016);
  add(1020, Control::Check, "Save DIS files of each phase", 1016);
  add(1001, Control::Check, "Save CALC files", 1016);
  add(1021, Control::Label, "Temperature file:", 1016);
  add(1022, Control::Text, "", 1016);
  add(1, Control::Push_Button, "OK");
  add(2, Control::Push_Button, "Cancel");
  guikit::Define_Dialog(d);
}

std::optional<Series> Sequential_Options_Dialog() {
  if (!guikit::Dialog_Description(Sequential_Dialog)) Define_Sequential_Dialog();
  guikit::Dialog_Load(Sequential_Dialog);
  for (;;) {
    const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
    if (button == 1002) {
      guikit::Put_Text(1007, "");
      guikit::File_Request req;
      req.title = "Select PCR file";
      req.filter = "Starting PCR File (*.pcr)|*.pcr|";
      const guikit::File_Choice c = guikit::Select_File(req);
      guikit::Dialog_Select(Sequential_Dialog);
      if (c.ok) {
        std::string name = c.path;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        guikit::Put_Text(1007, name);
      }
      continue;
    }
    if (button != 1) {
      guikit::Dialog_Unload(Sequential_Dialog);
      return std::nullopt;
    }
    Series s;
    s.Code = std::string(Trim(guikit::Get_Text(1007)));
    s.Data_Code = std::string(Trim(guikit::Get_Text(1009)));
    s.Data_Ext = std::string(Trim(guikit::Get_Text(1011))).substr(0, 6);
    s.First = static_cast<int>(guikit::Get_Integer(1014));
    s.Last = static_cast<int>(guikit::Get_Integer(1015));
    s.Save_Prf = guikit::Get_Check(1017);
    s.Save_Hkl = guikit::Get_Check(1018);
    s.Save_Mic = guikit::Get_Check(1019);
    s.Save_Dis = guikit::Get_Check(1020);
    s.Save_Calc = guikit::Get_Check(1001);
    // The temperature file, as "-temp" names it to the command.
    s.Temperature_File = std::string(Trim(guikit::Get_Text(1022)));
    s.Temperature_Given = !s.Temperature_File.empty();
    guikit::Dialog_Unload(Sequential_Dialog);
    return s;
  }
}

namespace {

// A series whose control file is named with its folder runs in that folder,
// as a control file loaded for one run does: the data files are looked for
// there and the results written there.  A data-file code whose own folder is
// another is refused, naming both (the error shown; false).
bool Work_In_Control_Folder(run::Run_Context& rc, Series& s) {
  std::string name, folder;
  run::Split_Path(rc, s.Code, name, folder);
  if (folder.empty()) return true;
  const std::string target = run::Run_Path(rc, folder);
  std::string data_name, data_folder;
  run::Split_Path(rc, s.Data_Code, data_name, data_folder);
  if (!data_folder.empty()) {
    if (!orbelin::text::Same_File(run::Run_Path(rc, data_folder), target)) {
      run::Error_Box(rc, "Abnormal end... The control file " + name + ".pcr is in the folder " + target +
                             " and the data files " + data_name + "... in the folder " +
                             run::Run_Path(rc, data_folder) +
                             ": a series runs in one folder; put the data files beside the control file");
      return false;
    }
    s.Data_Code = data_name;
  }
  rc.Work_Folder = target;
  if (rc.Work_Folder.back() != '/' && rc.Work_Folder.back() != '\\') rc.Work_Folder.push_back(rc.Path_Sep);
  s.Code = name;
  guikit::Change_Folder(Trim_Right(rc.Work_Folder));
  return true;
}

// The series of the command line, or of the options dialog without one,
// both taken alike: in the control file's folder, the temperature file
// checked, the starting control file saved once.  Nothing when the run
// ends there (its message written).
std::optional<Series> Series_Of(run::Run_Context& rc, const std::string& cmd) {
  std::optional<Series> parsed;
  if (Trim(cmd).empty()) {
    parsed = Sequential_Options_Dialog();
    if (!parsed) {
      run::Write_Msg(rc, "  Sequential run of Quorvane cancelled! ");
      return std::nullopt;
    }
    Series& s = *parsed;
    s.Code = job::Series_Control_Code(s.Code);
    s.Multi_Pattern = s.Data_Code.find("multi_pattern") != std::string::npos;
    if (s.Data_Ext.empty()) s.Data_Ext = ".dat";
    if (s.Data_Ext.front() != '.') s.Data_Ext.insert(0, 1, '.');
    if (s.Code.empty()) return std::nullopt;
  } else {
    parsed = Parse_Series(cmd);
    if (!parsed) {
      run::Write_Msg(rc, "  ==> Error in command line! cmd_line=" + cmd);
      run::Stop_Warning_Box(rc, "Quorvane stopped!", 1);
      return std::nullopt;
    }
  }
  if (!Work_In_Control_Folder(rc, *parsed)) return std::nullopt;
  // A temperature file that cannot give every run its temperature would
  // leave the runs with the temperatures of their data files: the series is
  // not started.
  if (const std::vector<std::string> faults =
          job::Temperature_File_Faults(rc, *parsed, job::Series_Name_Width(rc, *parsed));
      !faults.empty()) {
    std::string text = "Abnormal end...";
    for (const std::string& fault : faults) text += (text.back() == '.' ? " " : "\n") + fault;
    run::Error_Box(rc, text);
    return std::nullopt;
  }
  rc.Code = parsed->Code;
  // The starting control file is kept once: an earlier save (of an
  // earlier series) is not overwritten.
  const std::string save = parsed->Code + "_init_save.pcr";
  std::string reason;
  if (!job::Series_File_Exists(rc, save) && !run::Copy_Run_File(rc, parsed->Code + ".pcr", save, {}, reason))
    run::Write_Msg(rc, " => The starting control file " + parsed->Code + ".pcr could not be saved as " + save + ": " +
                           reason);
  return parsed;
}

// The head of the log file and of the messages.
void Write_Heads(run::Run_Context& rc, const Series& s) {
  const std::string stars = "   **********************************************************";
  for (const std::string& line :
       {std::string(), std::string(), "     " + stars, orbelin::text::Program_Banner_Line(8),
        "     " + stars,
        std::string("           Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                Refinement of X-ray and/or Neutron Data"),
        std::string("             (Multi_Pattern: Windows-version - Sequential mode)"),
        std::string(), std::string("                          L O G   F I L E"), std::string(),
        std::string()})
    log_line(rc, line);
  log_line(rc, " => Analysis of data files of code: " + s.Data_Code);
  log_line(rc, "    between  numbers " + run::Field_I(s.First, 4) + " and " + run::Field_I(s.Last, 4));
  log_line(rc, " => The code of the starting *.pcr file is:" + s.Code);

  rc.Message_Channel = run::Console_Channel;
  for (const std::string& line : std::initializer_list<std::string>{
           " ", "        **********************************************************",
           orbelin::text::Program_Banner_Line(8),
           "        **********************************************************",
           "                       M U L T I -- P A T T E R N",
           "            Rietveld, Profile Matching & Integrated Intensity",
           "                 Refinement of X-ray and/or Neutron Data",
           "                           Sequential Mode", " "})
    run::Write_Msg(rc, line);
}

// The name form: the number's own digits (0), else zeros in front up to the
// width that names an existing file.  Nothing when no width does (the
// error shown).
std::optional<int> Name_Width(run::Run_Context& rc, const Series& s, const std::string& cmd) {
  const int width = job::Series_Name_Width(rc, s);
  if (width >= 0) return width;
  const int low = std::min(s.First, s.Last);
  const std::string plain = s.Data_Code + Series_Number(low, 0);
  const int shortest = digits_of(low) < 8 ? digits_of(low) + 1 : 8;
  const std::string tried =
      digits_of(low) < 8 ? s.Data_Code + Series_Number(low, shortest) : s.Data_Code + "00000000";
  if (!cmd.empty()) run::Write_Msg(rc, "  Command line: " + cmd);
  run::Write_Msg(rc, "  Initial file name: " + plain + s.Data_Ext);
  run::Write_Msg(rc, " " + job::Series_Name_Rule(s));
  run::Error_Box(rc, "Abnormal end... Illegal format of data files' names!: " + tried);
  return std::nullopt;
}

// A line of the series, as it is, in the text pane and in the log.
void pane_and_log(run::Run_Context& rc, const std::string& line) {
  run::Append_Pane_Line(rc, line);
  log_line(rc, line);
}

// What the series asks of the window: each run a job of the shell with its
// messages in the log, its line in the text pane, and what went wrong (a
// run that failed, a file step that failed) in the pane and the log.
job::Series_Calls Window_Calls(Shell& shell) {
  job::Series_Calls calls;
  calls.Run = [&shell](run::Run_Context&, const std::function<void(run::Run_Context&)>& prepare,
                       bool&) -> run::Run_Context& {
    Run_Job_Context(shell, std::nullopt, prepare);
    return *shell.Last_Job;
  };
  calls.Result_Line = [&shell](const std::string& head, float chi2) {
    run::Run_Context& rc = shell.rc;
    rc.Message_Channel = run::Console_Channel;
    run::Write_Msg(rc, head + ": Chi2 = " + Write_G(chi2, 12, 3));
    rc.Message_Channel = log_channel;
  };
  calls.Say = [&shell](const std::string& line) { pane_and_log(shell.rc, line); };
  calls.File_Failure = [&shell](job::Series_File_Step step, const std::string& from,
                                const std::string& to, const std::string& reason) {
    if (step == job::Series_File_Step::Keep)
      pane_and_log(shell.rc, " => Cannot keep " + from + " as " + to + ": " + reason + "; " + from + " is left");
    else if (step == job::Series_File_Step::Copy)
      pane_and_log(shell.rc, " => Cannot copy " + from + " to " + to + ": " + reason);
    else
      pane_and_log(shell.rc, " => Cannot delete " + from + ": " + reason);
    return true;
  };
  calls.Keep_Listings = true;
  return calls;
}

}  // namespace

void Run_Sequential(Shell& shell, std::string_view command) {
  run::Run_Context& rc = shell.rc;
  rc.Code.clear();
  rc.Data_Ext[0].clear();
  rc.Processed_Count = 0;
  rc.Message_Channel = run::Console_Channel;
  const std::string cmd(Trim_Right(command));
  std::optional<Series> series = Series_Of(rc, cmd);
  if (!series) return;
  Series& s = *series;
  if (rc.Code.empty()) return;
  // Negative file numbers name no file: the series is refused.
  if (const std::string fault = job::Series_Numbers_Fault(s); !fault.empty()) {
    run::Write_Msg(rc, " " + job::Series_Name_Rule(s));
    run::Error_Box(rc, "Abnormal end... " + fault);
    return;
  }
  // Results (and listings) kept under the names of the runs' own files
  // would be written over by the later runs: the series is refused.
  if (const std::string fault = job::Series_Kept_Names_Fault(rc, s, job::Series_Name_Width(rc, s), true);
      !fault.empty()) {
    run::Error_Box(rc, "Abnormal end... " + fault);
    return;
  }
  rc.Processed_Count = s.Start_Count;

  // The log.
  run::Output_File log(rc, s.Code + ".log", run::Output_Form{}.told_by(job::Sequential_Log_Test()).flagged());
  if (!log.is_open()) {
    if (!log.not_kept()) run::Error_Box(rc, "The log file " + s.Code + ".log cannot be written");
    rc.Engine_Error.clear();
    return;
  }
  log.to_channel(log_channel);
  Write_Heads(rc, s);
  const std::optional<int> width = Name_Width(rc, s, cmd);
  if (!width) {
    run::Close_Channel(rc, log_channel);
    return;
  }
  const std::string dashes = "    " + std::string(76, '-');
  for (const std::string& line : {std::string("    "), dashes,
                                  "    -- Running " + std::string(program) + " in sequential mode ... ", dashes,
                                  std::string("    ")})
    run::Write_Msg(rc, line);
  if (!cmd.empty()) {
    run::Write_Msg(rc, "  Command line: " + cmd);
    run::Write_Msg(rc, "    ");
  }
  rc.Message_Channel = log_channel;
  rc.Sequential_Save_Calc = s.Save_Calc;
  rc.Sequential_Mode = 1;
  // The runs read the data files of the series, whatever control file the
  // window ran before: the mark of a multi-pattern series is the series' own.
  const bool multi_pattern = rc.Multi_Pattern;
  rc.Multi_Pattern = s.Multi_Pattern;

  const job::Series_Outcome outcome = job::Run_Series(rc, s, *width, Window_Calls(shell));
  rc.Multi_Pattern = multi_pattern;

  rc.Message_Channel = run::Console_Channel;
  if (rc.Processed_Count != s.Start_Count) {
    run::Write_Msg_Num(rc, " Number of processed files: ", rc.Processed_Count, 0.0f, 1);
  } else {
    run::Write_Msg(rc, " WARNING!: No file processed! Check the input code for data files! ");
  }
  for (const std::string& line : job::Series_End_Lines(outcome, s)) pane_and_log(rc, line);
  rc.Message_Channel = run::Console_Channel;
  if (outcome.failed())
    run::Write_Msg(rc, " => The series ended with errors (see above)...Details in " + s.Code + ".log file");
  else if (rc.Processed_Count != s.Start_Count)
    run::Write_Msg(rc, " => Normal end...Details in " + s.Code + ".log file");
  run::Close_Channel(rc, log_channel);
}

}  // namespace engine::window
