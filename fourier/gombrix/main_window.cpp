#include "fourier/gombrix/main_window.h"

#include <algorithm>
#include <fstream>

#include "fourier/gombrix/fourier_input.h"
#include "fourier/gombrix/input_dialog.h"
#include "fourier/gombrix/main_menu.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/map_text.h"
#include "fourier/gombrix/ombrix_run.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "guikit/dialogs.h"
#include "guikit/hardcopy.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

using orbelin::text::Adjust_Left;
using orbelin::text::Lower_Case;
using orbelin::text::Trim_Right;

void Error_Box(Gombrix& g, std::string_view message) {
  orbelin::messages::Error_Message_Box(message);
  g.input.error_flag = true;
}

// The steps shared by the argument and the Open command: the folder and the
// name of `code`, the existence of the file and its kind by extension.
void Open_Name(Gombrix& g) {
  Input_State& in = g.input;
  Fourier_Map& m = g.map;
  const auto sep = in.code.rfind(g.settings.dir_sep);
  if (sep != std::string::npos) {
    in.working_folder = in.code.substr(0, sep);
    in.code = in.code.substr(sep + 1);
  }
  const auto first_dot = in.code.find('.');
  if (first_dot != std::string::npos) {
    m.input_file = orbelin::text::Adjust_Left(in.code);
    in.code = in.code.substr(0, first_dot);
  } else {
    m.input_file = orbelin::text::Adjust_Left(in.code) + ".inp";
  }
  const std::string full = orbelin::text::Adjust_Left(in.working_folder).empty()
                               ? m.input_file
                               : orbelin::text::Adjust_Left(in.working_folder) + g.settings.dir_sep + m.input_file;
  if (!guikit::File_Exists(full)) {
    Error_Box(g, "Input Control File Not Found");
    m.input_file.clear();
    in.code.clear();
    in.working_folder = guikit::Current_Folder();
    return;
  }
  in.working_folder = guikit::Current_Folder();
  const auto dot = m.input_file.find('.');
  const std::string extension = Lower_Case(m.input_file.substr(dot + 1, 3));
  if (extension == "inp") {
    m.input_kind = 0;
  } else if (extension == "bin") {
    m.input_kind = 1;
    m.binary_file = m.input_file;
    m.input_file.clear();
  } else if (extension == "asc" || extension == "map") {
    m.input_kind = extension == "asc" ? 2 : 3;
    m.map_file = m.input_file;
    m.input_file.clear();
  } else {
    Error_Box(g, "Input file type is unknown");
    m.input_file.clear();
  }
}

void After_Plot(Gombrix& g) {
  if (g.settings.os_kind == "UNIX") Draw_Title_Screen(g);
}

// The job of the Fourier input file just opened, read into the editor's
// fields; false (with the error box) when it cannot be opened or holds a
// malformed line.
bool Read_Opened_Input(Gombrix& g) {
  orbelin::text::Text_Input file(g.map.input_file);
  if (!file) {
    Error_Box(g, "Error opening the input file");
    return false;
  }
  Read_Fourier_Input(g, file);
  return !g.input.error_flag;
}

// What the Open command clears before it reads the chosen file, kept so
// that an open that fails gives the session back as it was: the job with
// its names and edits (the map's grids stay where they are: nothing is
// read into them before the file proved readable).
class Kept_Session {
 public:
  explicit Kept_Session(Gombrix& g)
      : input_(g.input), argument_(g.argument), metafile_(g.metafile_name), postscript_(g.postscript_name),
        settings_changed_(g.settings.settings_changed) {
    Swap_Grids(g.map);
    map_ = g.map;
    Swap_Grids(g.map);
  }
  void Restore(Gombrix& g) {
    Swap_Grids(g.map);
    g.map = std::move(map_);
    Swap_Grids(g.map);
    g.input = input_;
    g.input.error_flag = true;
    g.argument = argument_;
    g.metafile_name = metafile_;
    g.postscript_name = postscript_;
    g.settings.settings_changed = settings_changed_;
  }

 private:
  void Swap_Grids(Fourier_Map& m) {
    std::swap(m.rho, rho_);
    std::swap(m.rho_closed, rho_closed_);
  }
  Input_State input_;
  Fourier_Map map_;
  orbelin::contour::Rho_Map rho_, rho_closed_;
  std::string argument_, metafile_, postscript_;
  bool settings_changed_;
};

// The file opened, in the status bar, and the commands on it.
void Show_Opened_File(Gombrix& g) {
  const Fourier_Map& m = g.map;
  const std::string& shown = m.input_kind == 0 ? m.input_file : m.input_kind == 1 ? m.binary_file : m.map_file;
  guikit::Status_Bar_Text(guikit::Main_Window, 2, "File: " + shown);
  guikit::Menu_Set_Enabled(Popup_Edit, true);
  guikit::Menu_Set_Enabled(Popup_Calculations, true);
}

void Main_Handlers(Commands& t) {
  t.Handle(Cmd_Open, [](Gombrix& g, int) {
    Open_Input(g);
    if (!g.input.error_flag && g.map.input_kind >= 1 && g.map.input_kind <= 3) {
      Plot_Window(g);
      After_Plot(g);
    }
  });
  t.Handle(Cmd_New, [](Gombrix& g, int) { New_Input(g); });
  t.Handle(Cmd_Title, [](Gombrix& g, int) { Edit_Page_Command(g, -1); });
  static constexpr std::pair<int, int> Pages[] = {
      {Cmd_Data_Files, Page_Data_Files}, {Cmd_Cell, Page_Cell},        {Cmd_Space_Group, Page_Space_Group},
      {Cmd_Atoms, Page_Atoms},           {Cmd_List, Page_List},        {Cmd_Procedure, Page_Fourier},
      {Cmd_Reflections, Page_Reflections}, {Cmd_Peaks, Page_Peaks}};
  for (const auto& [command, page] : Pages) {
    const int p = page;
    t.Handle(command, [p](Gombrix& g, int) { Edit_Page_Command(g, p); });
  }
  t.Handle(Cmd_Save, [](Gombrix& g, int) { Write_Fourier_Input(g); });
  t.Handle(Cmd_Print, [](Gombrix& g, int) { Print_File(g); });
  t.Handle(Cmd_Run, [](Gombrix& g, int) {
    Run_Ombrix(g);
    if (g.input.run_done) {
      Load_Binary_Map(g);
      if (!g.input.error_flag) Plot_Window(g);
      After_Plot(g);
    }
  });
  t.Handle(Cmd_Output, [](Gombrix& g, int) { View_Output(g); });
  t.Handle(Cmd_Plot, [](Gombrix& g, int) {
    Plot_Window(g);
    After_Plot(g);
  });
  t.Handle(Cmd_Help, [](Gombrix& g, int) { Show_Help_File(g); });
  t.Handle(Cmd_About, [](Gombrix& g, int) { Show_About_Box(g); });
  t.Handle({Cmd_Exit, Cmd_Quit}, [](Gombrix& g, int) {
    Exit_Sequence(g);
    g.program_ends = true;
  });
}

}  // namespace

const Commands& Main_Commands() {
  static const Commands table = [] {
    Commands t;
    Declare_Main_Rows(t);
    Main_Handlers(t);
    return t;
  }();
  return table;
}

void View_Output(Gombrix& g) {
  Input_State& in = g.input;
  if (in.output_window == 0) in.output_window = -1;
  std::string name = Name_With_Tail(g.map.input_file, "fout");
  bool by_name = true;
  if (!guikit::File_Exists(name)) name = Name_With_Tail(g.map.input_file, "out");
  if (!guikit::File_Exists(name)) {
    guikit::File_Request request;
    request.filter = "Fourier Output |*.out;*.fout|";
    request.title = "Load Output Fourier File";
    request.change_folder = true;
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (!choice.ok) return;
    name = choice.path;
    by_name = false;
  }
  (void)by_name;  // the kit's viewer shows both alike
  if (in.output_window < 0 || !guikit::Window_Open(in.output_window)) {
    in.output_window = guikit::Open_Text_Window("View of calculations", name, false);
  } else {
    guikit::Load_Text_File(in.output_window, name);
  }
  in.output_file = name;
}

void Print_File(Gombrix&) {
  guikit::File_Request request;
  request.filter = "Fourier files|*.inp;*.out;*.fout|";
  request.title = "Print Fourier Files";
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return;
  guikit::Print_Text_File(choice.path);
}

void Open_Argument_File(Gombrix& g) {
  g.input.error_flag = false;
  Open_Name(g);
}

void Open_Input(Gombrix& g) {
  Input_State& in = g.input;
  guikit::File_Request request;
  // A first start has no working folder yet: the current one.
  request.initial = guikit::Path_In(in.working_folder);
  request.filter = "Fourier Input File|*.inp;*.bin;*.asc;*.map|";
  request.title = "Load Input File";
  request.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) {
    in.working_folder.clear();
    in.cancelled = true;
    // The cancel mark keeps the Fourier program from running until a job
    // is opened, made or edited again: its button says so by being off.
    guikit::Menu_Set_Enabled(Cmd_Run, false);
    Draw_Title_Screen(g);
    return;
  }
  Kept_Session kept(g);
  Init_Map_State(g);
  in.code = Adjust_Left(choice.path);
  in.error_flag = false;
  Open_Name(g);
  Fourier_Map& m = g.map;
  if (!in.error_flag) {
    guikit::Change_Folder(in.working_folder);
    const std::string& file = m.input_kind == 0 ? m.input_file : m.input_kind == 1 ? m.binary_file : m.map_file;
    static constexpr const char* Messages[] = {"Error opening the input file", "Error opening the binary file",
                                               "Error opening the ASC file", "Error opening the MAP file"};
    if (!guikit::File_Exists(file)) Error_Box(g, std::string(Messages[std::clamp(m.input_kind, 0, 3)]) + ": " + file);
  }
  // A Fourier input file is read before the view is reset: one that cannot
  // be read leaves the job that was open, its view and its menus as they were.
  if (!in.error_flag && m.input_kind == 0) Read_Opened_Input(g);
  if (in.error_flag) {
    kept.Restore(g);
    Draw_Title_Screen(g);
    return;
  }
  Reset_View_State(g);
  Draw_Title_Screen(g);
  switch (m.input_kind) {
    case 0: {
      guikit::Menu_Set_Enabled(Cmd_Run, true);
      guikit::Menu_Set_Enabled(Cmd_Plot, false);
      break;
    }
    case 1: {
      if (g.map_in.is_open()) g.map_in.close();
      g.map_in.clear();
      g.map_in.open(m.binary_file, std::ios::binary);
      if (!g.map_in) {
        Error_Box(g, Binary_Open_Message(m.binary_file));
        return;
      }
      Read_Map_Header(g, g.map_in);
      if (!in.error_flag) Allocate_Map_Grids(g);
      if (!in.error_flag) Read_Map_Density(g, g.map_in);
      if (!in.error_flag) Read_Map_Peaks(g, g.map_in);
      g.map_in.close();
      if (in.error_flag) return;
      guikit::Menu_Set_Enabled(Cmd_Run, false);
      guikit::Menu_Set_Enabled(Cmd_Plot, true);
      break;
    }
    default:
      // An ASCII map is shown from the binary map of its name stem; a
      // MAP-format map is converted into a binary map file first.
      if (m.input_kind == 3) {
        m.binary_file = Imported_Binary_Name(m.map_file);
        Import_Map_File(g);
        if (in.error_flag) return;
      }
      Load_Binary_Map(g);
      if (in.error_flag) return;
      break;
  }
  Show_Opened_File(g);
}

void New_Input(Gombrix& g) {
  Input_State& in = g.input;
  Fourier_Map& m = g.map;
  in.cancelled = false;
  Input_Data_Dialog(g);
  Draw_Title_Screen(g);
  if (in.cancelled) return;
  if (!orbelin::text::Adjust_Left(in.working_folder).empty()) guikit::Change_Folder(orbelin::text::Adjust_Left(in.working_folder));
  const auto dot = in.code.find('.');
  m.input_file = dot != std::string::npos ? in.code.substr(0, dot + 1) + "inp" : orbelin::text::Adjust_Left(in.code) + ".inp";
  m.input_kind = 0;
  Write_Fourier_Input(g);
  if (in.error_flag || in.cancelled) return;
  guikit::Status_Bar_Text(guikit::Main_Window, 2, "File: " + orbelin::text::Adjust_Left(m.input_file));
  for (int id : {Popup_Edit, Popup_Calculations, Cmd_Run}) guikit::Menu_Set_Enabled(id, true);
}

void Edit_Page_Command(Gombrix& g, int page) {
  g.input.cancelled = false;
  Input_Data_Dialog(g, page);
  if (g.input.cancelled) {
    // The job is as it was: the Fourier program can still run it (the mark
    // is for a file that was not opened).
    g.input.cancelled = false;
    if (g.map.input_kind == 0 && !orbelin::text::Trim(g.map.input_file).empty()) guikit::Menu_Set_Enabled(Cmd_Run, true);
    return;
  }
  if (!g.input.modified) return;
  if (page > 0) guikit::Menu_Set_Enabled(Cmd_Plot, false);
  for (int id : {Cmd_Run, Cmd_Save, Cmd_Print}) guikit::Menu_Set_Enabled(id, true);
}

void Exit_Sequence(Gombrix& g) {
  if (g.input.modified) {
    orbelin::messages::Question_Box("Do you want to save the last modifications?");
    if (guikit::Last_Button() == guikit::Button_Yes) Write_Fourier_Input(g);
  }
  if (g.settings.settings_changed) {
    orbelin::messages::Question_Box("Do you want to save the present settings?");
    if (guikit::Last_Button() == guikit::Button_Yes) Save_Settings_File(g, "GOMBRIX");
  }
  Last_Folder_File(g, "write");
  guikit::Close_Window(guikit::Main_Window);
}

bool Dispatch_Event(Gombrix& g, const guikit::Event& e) {
  using guikit::Event_Kind;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      // Identifiers of no command are ignored.
      Main_Commands().Run(g, e.values[0]);
      return !g.program_ends;
    case Event_Kind::Push_Button:
      if (e.values[0] == 9) Open_Help(g);
      return true;
    case Event_Kind::Expose:
      if (e.window == guikit::Main_Window) Draw_Title_Screen(g);
      return true;
    case Event_Kind::Resize:
      if (e.window == guikit::Main_Window) {
        guikit::Select_Window(guikit::Main_Window);
        Clear_Graphics_Area();
        Draw_Title_Screen(g);
      }
      return true;
    case Event_Kind::Close_Request:
      if (e.window == guikit::Main_Window) {
        Exit_Sequence(g);
        return false;
      }
      guikit::Close_Window(e.window);
      if (e.window == g.input.output_window) g.input.output_window = -1;
      return true;
    default: return true;
  }
}

int Gombrix_Main(Gombrix& g) {
  Init_Map_State(g);
  Start_Up(g);
  const std::vector<std::string> args = guikit::Command_Arguments();
  if (!args.empty()) g.input.code = args[0].substr(0, Name_Length);
  if (!orbelin::text::Adjust_Left(g.input.code).empty()) {
    Open_Argument_File(g);
    // An input file is read into the job as File > Open reads it: its dialogs
    // show what it holds, and it can be run again.
    if (!g.input.error_flag && g.map.input_kind == 0 && Read_Opened_Input(g)) {
      guikit::Menu_Set_Enabled(Cmd_Run, true);
      Show_Opened_File(g);
    }
    if (!g.input.error_flag && g.map.input_kind == 3) {
      g.map.binary_file = Imported_Binary_Name(g.map.map_file);
      Import_Map_File(g);
    }
    if (!g.input.error_flag) Load_Binary_Map(g);
    if (!g.input.error_flag) {
      Show_Opened_File(g);
      Plot_Window(g);
    }
    After_Plot(g);
  } else {
    Last_Folder_File(g, "r");
    Draw_Title_Screen(g);
  }
  while (Dispatch_Event(g, guikit::Next_Event(true))) {
  }
  return 0;
}

}  // namespace fourier::gombrix
