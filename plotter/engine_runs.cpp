#include "plotter/engine_runs.h"

#include <cstdio>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/axis_titles.h"
#include "plotter/graph2d.h"
#include "plotter/plot_modes.h"
#include "plotter/profile_file.h"
#include "plotter/redraw.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

// Fields of the sequential-job dialog.
constexpr int Pcr_Code = 1326, Select_Pcr = 1400, Data_Code = 1407, First_Number = 1401,
              Last_Number = 1402, Temperature_File = 1674, Select_Temperature = 1711;
constexpr int Save_Flags[5] = {1403, 1404, 1405, 1406, 1710};

// The name after its last separator.
std::string without_folder(std::string_view name, char sep) {
  const std::size_t at = name.rfind(sep);
  return std::string(at == std::string_view::npos ? name : name.substr(at + 1));
}

// The position of the extension's point: the last "." after the last
// separator, npos when the name has none.
std::size_t extension_point(std::string_view name, char sep) {
  const std::size_t dot = name.rfind('.');
  const std::size_t s = name.find_last_of(std::string{sep, '/'});
  if (dot == std::string_view::npos || (s != std::string_view::npos && dot < s))
    return std::string_view::npos;
  return dot;
}

// Whether the head of the control file names its own data files: a file of
// several patterns ("NPATT" in its first four lines) or a job code of
// absolute value 2 or 3 (the line after "!Job" in its first six).  false
// when the file cannot be read.
bool names_own_data(const std::string& path) {
  orbelin::text::Text_Input in(path);
  if (!in) return false;
  std::string line;
  for (int i = 0; i < 4 && std::getline(in, line); ++i)
    if (line.substr(0, 256).find("NPATT") != std::string::npos) return true;
  in.clear();
  in.seekg(0);
  orbelin::text::Skip_Byte_Order_Mark(in);
  for (int i = 0; i < 6 && std::getline(in, line); ++i) {
    if (line.substr(0, 256).find("!Job") == std::string::npos) continue;
    if (++i > 6 || !std::getline(in, line)) break;
    int job = 0;
    if (std::sscanf(line.c_str(), " %d", &job) == 1 && (job == 2 || job == -2 || job == 3 || job == -3))
      return true;
  }
  return false;
}

// Reads the profile file of a run into a new slot: 0 when read; -1 with
// the slot given back and Run_Failure saying why otherwise (the caller's
// one box says it).
int load_run_profile(Plotter_State& st, const std::string& file) {
  st.Run_Profile = file;
  if (st.nperfiles >= Max_Profiles) {
    st.Run_Failure = "The maximum number of profiles has been attained!";
    return -1;
  }
  ++st.nperfiles;
  int status = -1;
  std::string message;
  Read_Profile_File(file, st.pattern(st.nperfiles), st.record(st.nperfiles), status, message,
                    st.config.dir_sep);
  if (status != 0) {
    // The reader's message names the file and the line it stopped at.
    st.Run_Failure = message.substr(0, 8) == "ERROR 00" ? "The run wrote no profile: " + file + " was not found"
                                                       : "Unknown PRF Format: " + message;
    --st.nperfiles;
    return -1;
  }
  return 0;
}

// Starts a program given by a command prefix (words) and its arguments,
// waiting for it to end: blank when it ran, else why it could not start.
std::string start_waiting(const std::string& program, const std::vector<std::string>& args) {
  const guikit::Process_Result r = guikit::Start(program, args, {}, true);
  return r.started ? std::string() : r.error;
}

// A console program (the first of `args`) run in the terminal of the
// console prefix, waited for: blank when it ran, else why it could not.
std::string run_with_prefix(std::string_view prefix, std::vector<std::string> args) {
  if (args.empty()) return {};
  const std::string program = args.front();
  args.erase(args.begin());
  const guikit::Process_Result r = guikit::Start_Console_Program(program, args, {}, true, prefix);
  return r.started ? std::string() : r.error;
}

// After a single run: the new profile in slot 1 shown alone, or the error.
void show_run_result(Plotter_State& st, int status) {
  if (status == 0) {
    Enter_Mode_Single(st);
    st.PRF_Loaded = true;
    std::string message;
    if (Setup_XSpace(st, st.pattern(1), st.record(1), message) != 0)
      Error_Message_Box(message.substr(0, 200));
  } else if (status != Run_Cancelled) {
    Error_Message_Box(Run_Load_Error(st));
  }
  Plot_ReMake(st);
}

}  // namespace

void Define_Engine_Run_Dialogs() {
  using guikit::Control;
  guikit::Dialog_Spec d{Sequential_Job_Dialog, "Sequential mode of Quorvane:", 0, 0, {}};
  d.controls.push_back({Pcr_Code, Control::Text, "Enter PCR filename :"});
  d.controls.push_back({Select_Pcr, Control::Push_Button, "Select PCR file"});
  d.controls.push_back({Data_Code, Control::Text, "Data file code [.ext] :"});
  d.controls.push_back({First_Number, Control::Spin, "Enter first number :"});
  d.controls.push_back({Last_Number, Control::Spin, "Enter last number :"});
  d.controls.push_back({Save_Flags[0], Control::Check, "Save PRF files"});
  d.controls.push_back({Save_Flags[1], Control::Check, "Save HKL files"});
  d.controls.push_back({Save_Flags[2], Control::Check, "Save MIC/SIZ/STR files"});
  d.controls.push_back({Save_Flags[3], Control::Check, "Save DIS files"});
  d.controls.push_back({Save_Flags[4], Control::Check, "Generate CALC files"});
  d.controls.push_back({Temperature_File, Control::Text, "File with temperatures (if needed)"});
  d.controls.push_back({Select_Temperature, Control::Push_Button, "Select Temperature file"});
  d.controls.push_back({1, Control::Push_Button, "OK"});
  d.controls.push_back({2, Control::Push_Button, "Cancel"});
  guikit::Define_Dialog(d);
}

int Sequential_Run_Dialog(Plotter_State& st, std::string& args, std::string& message) {
  if (guikit::Dialog_Description(Sequential_Job_Dialog) == nullptr) Define_Engine_Run_Dialogs();
  guikit::Dialog_Load(Sequential_Job_Dialog);
  guikit::Put_Integer(First_Number, 1);
  guikit::Put_Integer(Last_Number, 2);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    const bool cancel = e.window == Sequential_Job_Dialog &&
                        (e.kind == guikit::Event_Kind::Close_Request ||
                         (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == 2));
    if (cancel) {
      guikit::Dialog_Unload(Sequential_Job_Dialog);
      message = "Cancelled";
      return -1;
    }
    if (e.kind != guikit::Event_Kind::Push_Button || e.window != Sequential_Job_Dialog) continue;
    guikit::Dialog_Select(Sequential_Job_Dialog);
    const int button = e.values[0];
    if (button == Select_Pcr) {
      guikit::File_Request request;
      request.title = "Select PCR file";
      request.filter = "Input PCR File (*.pcr)|*.pcr|";
      const guikit::File_Choice choice = guikit::Select_File(request);
      guikit::Dialog_Select(Sequential_Job_Dialog);
      if (!choice.ok) continue;
      std::string name = choice.path.substr(0, 200);
      if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
      guikit::Put_Text(Pcr_Code, name);
    } else if (button == Select_Temperature) {
      guikit::File_Request request;
      request.title = "Select Temperature file";
      request.filter = "Input temp File |*.*|";
      const guikit::File_Choice choice = guikit::Select_File(request);
      guikit::Dialog_Select(Sequential_Job_Dialog);
      if (!choice.ok) continue;
      std::string name = choice.path;
      if (const std::size_t bs = name.rfind('\\'); bs != std::string::npos) name.erase(0, bs + 1);
      guikit::Put_Text(Temperature_File, name);
    } else if (button == 1) {
      break;
    }
  }
  // Each piece is appended to the text so far without its trailing blanks.
  auto add = [&](const std::string& piece) { args = orbelin::text::Trim_Right_String(args) + piece; };
  char number[32];
  args = "cyc";
  add(" " + orbelin::text::Trim_Right_String(guikit::Get_Text(Pcr_Code)));
  add(" " + orbelin::text::Trim_Right_String(guikit::Get_Text(Data_Code)));
  std::snprintf(number, sizeof number, "%6ld", guikit::Get_Integer(First_Number));
  add(std::string(" ") + number);
  std::snprintf(number, sizeof number, "%6ld", guikit::Get_Integer(Last_Number));
  add(std::string(" ") + number);
  for (int flag : Save_Flags) add(guikit::Get_Check(flag) ? " Y" : " N");
  const std::string temperatures = orbelin::text::Trim_Right_String(guikit::Get_Text(Temperature_File));
  if (!Trim(temperatures).empty()) add(" -temp " + temperatures);
  message.clear();
  guikit::Dialog_Unload(Sequential_Job_Dialog);
  return 0;
}

std::string Run_Load_Error(const Plotter_State& st) {
  if (!st.Run_Failure.empty()) return st.Run_Failure;
  const std::string file = orbelin::text::Trim_Right_String(st.Run_Profile);
  return "Error loading PRF file ..." + (file.empty() ? std::string() : " (file " + file + ")");
}

int Run_Engine_On_Pcr(Plotter_State& st) {
  Plotter_Config& c = st.config;
  st.Run_Profile.clear();
  st.Run_Failure.clear();
  const char sep = c.dir_sep;
  guikit::File_Request request;
  request.title = "Quorvane Program";
  request.filter = "Input PCR File|*.pcr;*.new|";
  request.initial = orbelin::text::Trim_Right_String(c.engine_last_file);
  // The engine receives the code without its folder and runs in the
  // current folder, which the dialog makes the control file's.
  request.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return Run_Cancelled;
  const std::string chosen = orbelin::text::Trim_Right_String(choice.path.substr(0, 256));
  if (!guikit::File_Exists(chosen)) {
    st.Run_Failure = "The file: " + chosen + " cannot be opened!";
    return -1;
  }
  const bool no_data = names_own_data(chosen);

  const std::size_t p = extension_point(chosen, sep);
  std::string code = chosen;
  if (p != std::string::npos) {
    const std::string extension = chosen.substr(p);
    if (extension.find("new") != std::string::npos || extension.find("NEW") != std::string::npos)
      guikit::Copy_File(chosen, chosen.substr(0, p + 1) + "pcr", true);
    code = chosen.substr(0, p);
  }

  std::string data;
  if (!no_data) {
    if (guikit::File_Exists(code + ".dat")) {
      data = code;
      c.engine_last_data = code + ".dat";
    } else if (guikit::File_Exists(code + ".int")) {
      data = code;
      c.engine_last_data = code + ".int";
    } else {
      guikit::File_Request dr;
      dr.title = "Quorvane Program";
      dr.filter =
          "Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";
      dr.initial = orbelin::text::Trim_Right_String(c.engine_last_data);
      dr.change_folder = true;
      const guikit::File_Choice d = guikit::Select_File(dr);
      if (!d.ok) return Run_Cancelled;
      data = orbelin::text::Trim_Right_String(d.path.substr(0, 256));
      c.engine_last_data = data;
    }
  }
  code = without_folder(code, sep);
  data = without_folder(data, sep);
  c.engine_last_file = code + ".pcr";
  std::string profile = code + ".prf";

  // The code and the data file are single arguments of their own (a name
  // with a blank stays one word); a blank data argument is left out.
  std::vector<std::string> args{code};
  if (!data.empty()) args.push_back(data);
  // The engine and the console prefix of the preferences.
  const std::string engine = orbelin::text::Trim_Right_String(st.prefs.engine_executable);
  const std::string base = without_folder(engine, sep);
  std::string not_started;
  if (!base.empty() && base.front() == 'w') {
    not_started = start_waiting(engine, args);
  } else {
    args.insert(args.begin(), engine);
    args.push_back("lprompt");
    not_started = run_with_prefix(st.prefs.console_prefix, args);
  }
  if (!not_started.empty()) {
    st.Run_Failure = not_started;
    return -1;
  }

  // A run of several patterns writes the first one's profile as code_1.prf.
  if (!guikit::File_Exists(profile) && guikit::File_Exists(code + "_1.prf")) profile = code + "_1.prf";
  return load_run_profile(st, profile);
}

int Run_PDF_Program(Plotter_State& st, std::string_view file) {
  st.Run_Profile.clear();
  st.Run_Failure.clear();
  const std::string name = without_folder(Trim_Right(file), st.config.dir_sep);
  const std::size_t p = extension_point(name, st.config.dir_sep);
  const std::string profile = (p == std::string::npos ? name : name.substr(0, p)) + ".prf";
  st.Run_Failure =
      run_with_prefix(st.prefs.console_prefix, {orbelin::text::Trim_Right_String(st.config.suite_programs[11]), name});
  if (!st.Run_Failure.empty() || load_run_profile(st, profile) != 0) return -1;
  Set_Axis_Titles(st, st.pattern(st.nperfiles).scat_var, true);
  return 0;
}

void Command_Run_PDF(Plotter_State& st, std::string_view file) {
  std::string name(Trim_Right(file));
  if (name.empty()) {
    guikit::File_Request request;
    request.title = "Select QRL file";
    request.filter = "Input QRL File (*.qrl)|*.qrl|";
    request.change_folder = true;
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (!choice.ok) return;
    name = choice.path;
  }
  Clear_All_Profiles(st);
  show_run_result(st, Run_PDF_Program(st, name));
}

}  // namespace plotter
