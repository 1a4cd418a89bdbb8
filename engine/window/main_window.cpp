#include "engine/window/main_window.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "engine/window/live_plot.h"
#include "engine/window/open_dialogs.h"
#include "engine/window/run_job.h"
#include "engine/window/sequential.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::window {

using orbelin::text::Adjust_Left;
using orbelin::text::Lower_Case;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

namespace {

void with_separator(std::string& folder, char sep) {
  if (!folder.empty() && folder.back() != sep) folder += sep;
}

bool absolute_path(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  // A drive letter.
  return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

void set_mode(Shell& shell, int mode) {
  shell.rc.Sequential_Mode = mode;
  guikit::Select_Window(guikit::Main_Window);
  guikit::Menu_Set_Checked(Cmd_Sequential, mode != 0);
  guikit::Menu_Set_Checked(Cmd_Normal, mode == 0);
}

// Writes the working folder and the code as the last-folder file's two
// lines.  The file is replaced whole (a failed write leaves it as it was),
// and a blank working folder (no job settled one yet) leaves the folder the
// file already holds.
void record_last_folder(const Shell& shell) {
  if (!shell.Last_Folder_Held || Trim(shell.rc.Work_Folder).empty()) return;
  std::string reason;
  orbelin::text::Replace_File(shell.Last_Folder_File,
                              std::string(Trim(shell.rc.Work_Folder)) + '\n' + std::string(Trim(shell.rc.Code)) + '\n',
                              reason);
}

// Whether the last-folder file can be written (made empty when missing).
// Its content stays until a Run or the exit rewrites it: a run that ends
// the program on a bad control file leaves the folder recorded before.
bool last_folder_writable(const std::string& path) {
  return static_cast<bool>(std::ofstream(path, std::ios::app));
}

// The control file named on the command line: its folder and code, the
// pre-scan of its first lines and the data-file search.
void command_line_job(Shell& shell, const std::vector<std::string>& args) {
  run::Run_Context& rc = shell.rc;
  std::string a = args[0];
  const std::size_t q1 = a.find('"'), q2 = a.rfind('"');
  if (q1 != std::string::npos) a = q2 > q1 ? a.substr(q1 + 1, q2 - q1 - 1) : a.substr(q1 + 1);
  a = std::string(Trim_Right(a));
  // A relative name is taken in the current folder, an absolute one as it
  // is given.
  const std::string joined = absolute_path(a) ? a : std::string(Trim_Right(rc.Work_Folder)) + a;
  run::Split_Path(rc, joined, rc.Code, rc.Work_Folder);
  guikit::Change_Folder(Trim_Right(rc.Work_Folder));
  const std::size_t dot = rc.Code.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = rc.Code.substr(dot + 1, 3);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") rc.Code.resize(dot);
  }
  rc.Multi_Pattern = false;
  {
    orbelin::text::Text_Input in(run::Run_Path(rc, rc.Code + ".pcr"));
    if (!in) {
      run::Error_Box(rc, "! Error opening the " + rc.Code + ".pcr" + " file !");
    } else {
      std::string line;
      for (int k = 0; k < 10 && std::getline(in, line); ++k) {
        if (line.find("NPATT") != std::string::npos) {
          rc.Multi_Pattern = true;
          break;
        }
        if (line.find("!Job") != std::string::npos) {
          if (!std::getline(in, line)) break;
          ++k;
          int job = 0;
          if (run::Read_Free_Form(line, job) && (std::abs(job) == model::job::X_Ray_Calculation || std::abs(job) == model::job::Neutron_Calculation)) {
            rc.Data_File[0] = rc.Code;
            rc.Multi_Pattern = true;
            break;
          }
        }
      }
    }
  }
  if (!rc.Multi_Pattern)
    Data_File_Search(shell, args.size() > 1 ? std::optional<std::string>(args[1]) : std::nullopt);
  set_mode(shell, 0);
  Run_One_Job(shell);
}

// The editor on the current control file, when a job has run; a start that
// fails is reported with the program and where it was looked for.
void Edit_PCR(Shell& shell) {
  if (!shell.Job_Done) return;
  // The editor gets the file as one argument: names with blanks or shell
  // characters reach it unchanged.
  const std::string file = std::string(Trim_Right(shell.rc.Code)) + ".pcr";
  const guikit::Process_Result r = guikit::Start(shell.Editor_Program, {file}, {}, false);
  if (!r.started) run::Error_Box(shell.rc, "The control-file editor could not be started for " + file + ". " + r.error);
}

}  // namespace

const Commands& Main_Commands() {
  static const Commands table = [] {
    Commands t;
    t.Add({Cmd_Load, "&Load", "", "Open a PCR file and run it"});
    t.Add({Cmd_Edit_PCR, "&Edit PCR", "", "Edit the current PCR file"});
    t.Add({0, "&Mode"});
    t.Add({Cmd_Sequential, "&Mode|&Sequential", "", "Sequential runs over numbered data files", true});
    t.Add({Cmd_Normal, "&Mode|&Normal", "", "One run of a PCR file", true, true});
    t.Add({Cmd_Run, "&Run", "", "Run the current PCR file again"});
    t.Add({Cmd_Exit, "E&xit", "", "Leave the program"});
    t.Handle(Cmd_Load, [](Shell& shell, int) {
      run::Run_Context& rc = shell.rc;
      if (rc.Sequential_Mode == 0) {
        if (Choose_Job_Files(shell) == 0) Run_One_Job(shell);
      } else {
        rc.Sequential_Command.clear();
        Run_One_Job(shell);
      }
      shell.Job_Done = true;
    });
    t.Handle(Cmd_Edit_PCR, [](Shell& shell, int) { Edit_PCR(shell); });
    t.Handle(Cmd_Sequential, [](Shell& shell, int) { set_mode(shell, 1); });
    t.Handle(Cmd_Normal, [](Shell& shell, int) { set_mode(shell, 0); });
    t.Handle(Cmd_Run, [](Shell& shell, int) {
      record_last_folder(shell);
      Run_One_Job(shell);
    });
    t.Handle(Cmd_Exit, [](Shell& shell, int) { shell.Exit_Requested = true; });
    return t;
  }();
  return table;
}

void Define_Main_Menu() { Main_Commands().Define_Menu(Main_Menu); }

float Read_Window_Factor(const std::string& path, float factor) {
  orbelin::text::Text_Input in(path);
  std::string line;
  while (orbelin::text::Read_Text_Line(in, line)) {
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return factor;
    float value = 0;
    return run::Read_Free_Form(std::string_view(line).substr(eq + 1), value) ? value : 0.7f;
  }
  return factor;
}

void Start_Up(Shell& shell, const std::vector<std::string>& args) {
  run::Run_Context& rc = shell.rc;
  rc.Message_Channel = run::Console_Channel;
  rc.Sequential_Command.clear();
  for (std::string& e : rc.Data_Ext) e.clear();
  shell.Window_Factor = 0.7f;
  rc.OS_Kind = guikit::OS_Kind();
  rc.OS_Name = guikit::OS_Name();
  if (rc.OS_Kind != "WIND") rc.OS_Kind = "UNIX";
  rc.Path_Sep = guikit::Path_Separator();
  rc.Suite_Folder = std::string(Trim(guikit::Environment(rc.OS_Kind == "WIND" ? "QUORVANE" : "HOME")));
  with_separator(rc.Suite_Folder, rc.Path_Sep);
  shell.Last_Folder_File = rc.Suite_Folder + (rc.OS_Kind == "WIND" ? "quorvane.dir" : ".quorvane_dir");
  shell.Dimension_File = rc.Suite_Folder + "quorvane.dim";
  shell.Window_Factor = Read_Window_Factor(shell.Dimension_File, shell.Window_Factor);

  // The working folder.
  if (!args.empty()) {
    rc.Work_Folder = guikit::Current_Folder();
    with_separator(rc.Work_Folder, rc.Path_Sep);
    shell.Last_Folder_Held = last_folder_writable(shell.Last_Folder_File);
  } else {
    rc.Work_Folder.clear();
    std::error_code ec;
    if (std::filesystem::exists(shell.Last_Folder_File, ec)) {
      shell.Last_Folder_Held = static_cast<bool>(std::ifstream(shell.Last_Folder_File));
      rc.Work_Folder = Adjust_Left(guikit::Read_Last_Folder(shell.Last_Folder_File));
      with_separator(rc.Work_Folder, rc.Path_Sep);
    } else {
      shell.Last_Folder_Held = last_folder_writable(shell.Last_Folder_File);
    }
  }
  if (!rc.Work_Folder.empty()) guikit::Change_Folder(Trim_Right(rc.Work_Folder));

  // The main window: two panes of equal share, the messages and the plot.
  Define_Main_Menu();
  Define_Sequential_Dialog();
  guikit::Window_Spec spec;
  spec.title = "Quorvane Program";
  spec.width = static_cast<int>(std::lround(guikit::Screen_Width() * static_cast<double>(shell.Window_Factor)));
  spec.height = static_cast<int>(std::lround(guikit::Screen_Height() * static_cast<double>(shell.Window_Factor)));
  spec.menu = Main_Menu;
  guikit::Open_Main_Window(spec);
  const std::vector<int> panes = guikit::Split_Window(guikit::Main_Window, guikit::Split::Stacked, {1024, 1024},
                                                      {guikit::Content::Text_View, guikit::Content::Canvas});
  shell.Text_Pane = panes.at(0);
  shell.Plot_Pane = panes.at(1);
  guikit::Select_Window(guikit::Main_Window);
  set_mode(shell, 0);
  rc.Data_File[0].clear();
  rc.Data_Ext[0].clear();
  run::Run_Context& shell_rc = shell.rc;
  Install_Window_Services(shell, shell_rc);

  if (args.empty()) return;
  if (Lower_Case(std::string(Trim(args[0])).substr(0, 3)) == "cyc" ||
      Lower_Case(std::string(Trim(args[0])).substr(0, 3)) == "seq") {
    std::string command;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (!command.empty()) command += ' ';
      command += std::string(Trim(args[i]));
    }
    rc.Sequential_Command = Adjust_Left(command);
    set_mode(shell, 1);
    if (rc.Sequential_Command.find("multi_pattern") != std::string::npos) rc.Multi_Pattern = true;
    Install_Window_Services(shell, rc);
    Plot_Clear(shell);
    Run_Sequential(shell, rc.Sequential_Command);
  } else {
    command_line_job(shell, args);
  }
  shell.Job_Done = true;
}

bool Dispatch_Event(Shell& shell, const guikit::Event& e) {
  using guikit::Event_Kind;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      // Command number 40002 and any other are ignored.
      Main_Commands().Run(shell, e.values[0]);
      return !shell.Exit_Requested;
    case Event_Kind::Close_Request:
      return e.window != guikit::Main_Window;
    default:
      Plot_Event(shell, e);
      return true;
  }
}

void Exit_Sequence(Shell& shell) {
  record_last_folder(shell);
  guikit::Close_Window(guikit::Main_Window);
}

int Engine_Main(Shell& shell, const std::vector<std::string>& args) {
  Start_Up(shell, args);
  while (Dispatch_Event(shell, guikit::Next_Event(true))) {
  }
  Exit_Sequence(shell);
  return 0;
}

}  // namespace engine::window
