/*
 * Brings the plotter from its command line to an open window and then feeds it events. Start-up
 * fills the configuration, copies parts of it into the preferences, lets a preferences file
 * replace them, opens the window and only then loads a file given as argument. The loop stores the
 * event in the shared state, where the handlers find it, and picks the handler by window number.
 * The main window's handler ends the loop by returning false, either after a command that sets
 * Leaving or after a close request that Exit_Plotter accepts.
 */
#include "plotter/main_window.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/about.h"
#include "plotter/axis_titles.h"
#include "plotter/buffer_files.h"
#include "plotter/command_table.h"
#include "plotter/data_formats.h"
#include "plotter/excluded_regions.h"
#include "plotter/exit_procedure.h"
#include "plotter/fault.h"
#include "plotter/generic_graphics.h"
#include "plotter/graph2d.h"
#include "plotter/graphics_export.h"
#include "plotter/hkl_gen.h"
#include "plotter/last_files.h"
#include "plotter/model3d.h"
#include "plotter/mouse.h"
#include "plotter/mouse_edit.h"
#include "plotter/multi_graphs.h"
#include "plotter/open_files.h"
#include "plotter/outside_programs.h"
#include "plotter/plot_modes.h"
#include "plotter/preferences_dialog.h"
#include "plotter/preferences_file.h"
#include "plotter/profile_commands.h"
#include "plotter/profile_transforms.h"
#include "plotter/quick_view.h"
#include "plotter/redraw.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

void define_clipboard_dialog() {
  guikit::Dialog_Spec d{Clipboard_Dialog, "Drevant ClipBoard", 0, 0, {}};
  d.controls = {{Clipboard_Text, guikit::Control::Text_Block, ""},
                {Clipboard_Clear, guikit::Control::Push_Button, "Clear"},
                {Clipboard_Close, guikit::Control::Push_Button, "Close"}};
  guikit::Define_Dialog(d);
}

// The window size of a command-line argument, or the fallback.
int size_argument(const std::string& text, int fallback) {
  // The whole trimmed text has to be a number that fits an int: "700" gives 700, while "abc",
  // "70x" and an empty text give the fallback. Zero and negative numbers pass; start-up replaces
  // them when it fills in the window's size.
  const std::string t(orbelin::text::Trim(text.substr(0, 30)));
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return fallback;
  return v;
}

// The path of the preferences file, empty when none exists.
std::string find_preferences(const Plotter_State& st) {
  // The order of the places decides, as the first existing file wins: with "WIND" a file in the
  // current folder hides one in the suite's folder. Other systems have a single candidate.
  const Plotter_Config& c = st.config;
  std::vector<std::string> places;
  if (c.os_kind == "WIND") {
    places.push_back(guikit::Current_Folder() + c.dir_sep + c.prefs_file);
    if (!c.suite_dir.empty()) places.push_back(c.suite_dir + c.dir_sep + c.prefs_file);
  } else {
    places.push_back(guikit::Settings_File_Path(true, "", c.prefs_file, c.dir_sep, false));
  }
  for (const std::string& p : places)
    if (guikit::File_Exists(p)) return p;
  return {};
}

// The data-file endings a file named on the command line may have.
constexpr const char* Command_Line_Data_Endings[] = {"dat", "xys", "xy", "uxd", "xrdml", "csv", "xye", "udf"};

// What the command line can open, for a file it cannot: the file, then the
// endings, then where the other formats are opened.
std::string command_line_endings(const std::string& name) {
  std::string text = "The file " + name + " cannot be opened from the command line, which opens profile files (.prf) and data files (";
  // The message is built from the array that the opener tests against, so the two cannot disagree.
  // The comparison is one of pointers and picks out the first element, which gets no comma before
  // it.
  for (const char* e : Command_Line_Data_Endings) text += std::string(e == Command_Line_Data_Endings[0] ? "." : ", .") + e;
  return text + ").\rOther patterns open through File > Open Pattern file, which asks for their format; "
                "buffer files through File > Open Buffer file.";
}

void open_command_line_file(Plotter_State& st, const std::string& start_folder) {
  // A relative name belongs to the folder the program was started in, and start-up may have moved
  // to another one since, so this has to come before the name is used.
  guikit::Change_Folder(start_folder);
  const std::string& name = st.Command_Line_File;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "ERROR: Unkown Data File format\r" + command_line_endings(name), "Drevant");
    return;
  }
  // At most six characters after the last dot count, in lower case, so CORUNDUM.PRF is taken as
  // prf. A name that ends in a dot gives an empty ending and gets the message below.
  const std::string ext = orbelin::text::Lower_Case(name.substr(dot + 1, 6));
  if (ext == "prf") {
    Open_Prf_File(st, name);
    Plot_ReMake(st);
  } else if (std::find(std::begin(Command_Line_Data_Endings), std::end(Command_Line_Data_Endings), ext) !=
             std::end(Command_Line_Data_Endings)) {
    Open_Data_Files(st, name);
    Plot_ReMake(st);
  } else {
    // Said rather than left on the title screen without a word.
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1, command_line_endings(name), "Drevant");
  }
}

}  // namespace

void Define_Plotter_Resources() {
  // Has to run before the main window opens, because the window's specification refers to the menu
  // and the toolbar by their numbers.
  Define_Main_Menu_And_Toolbars();
  define_clipboard_dialog();
  Define_About_Dialog();
  Define_Format_Dialog();
  Define_Conversion_Dialogs();
  Define_XSpace_Dialogs();
  Define_Excluded_Region_Dialogs();
  Define_HKL_Gen_Dialogs();
  Define_Preferences_Dialog();
  Define_QuickView_Resources();
  Define_Export_Dialog();
  Define_Generic_Resources();
  Define_Sequential_Dialog();
  Define_Model3D_Resources();
}

void Plotter_Startup(Plotter_State& st, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::string f = args[0].substr(0, 256);
    // Quotes become blanks, which the trim then removes: "CORUNDUM.PRF" in quotes ends up without
    // them. The closing quote is looked for in front of trailing blanks, and the npos test covers
    // an argument of nothing but blanks.
    if (!f.empty() && f.front() == '"') f.front() = ' ';
    const std::size_t last = f.find_last_not_of(' ');
    if (last != std::string::npos && f[last] == '"') f[last] = ' ';
    st.Command_Line_File = std::string(orbelin::text::Trim(f));
  }
  Define_Plotter_Resources();
  Install_Profile_Runners(st);
  init_configure(st.config);
  // These copies need the configuration filled by init_configure. They are starting values that
  // the preferences file, read further down, may replace.
  st.prefs.default_window_width = st.config.window_width;
  st.prefs.default_window_height = st.config.window_height;
  st.prefs.window_background = st.config.colour_1;
  st.prefs.window_foreground = st.config.colour_2;
  st.prefs.confirm_exit = st.config.confirm_exit;
  st.prefs.text_editor = st.config.editor;
  st.prefs.web_browser = st.config.web_browser;
  st.prefs.pdf_reader = st.config.pdf_reader;
  st.prefs.archiver = st.config.compressor;
  st.prefs.engine_executable = st.config.suite_programs[0];
  st.prefs.console_prefix = st.config.console_prefix;
  int width = st.prefs.default_window_width, height = st.prefs.default_window_height;
  // The two sizes count only as a pair; with a file and a width alone the configured size stays.
  if (args.size() >= 3) {
    width = size_argument(args[1], width);
    height = size_argument(args[2], height);
  }
  // Read before the folders are set up, since that step can make the last working folder the
  // current one. The command-line file is later looked up from here.
  const std::string start_folder = guikit::Current_Folder();
  init_directories(st.config);
  st.prefs.suite_folder = st.config.suite_dir;
  Set_Default_Plot_Preferences(st.prefs);
  st.Preferences_Path = find_preferences(st);
  const bool found = !st.Preferences_Path.empty();
  // Starts as a failure, so a missing file and a file that could not be read both end in the
  // default plot preferences below.
  int status = -1;
  std::string reason;
  if (found) {
    Read_Preferences_File(st.Preferences_Path, st.prefs, status, reason);
    if (status == 0) {
      // After a successful read the size in the preferences takes the place of the one worked out
      // so far, including numbers from the command line.
      width = st.prefs.default_window_width;
      height = st.prefs.default_window_height;
    }
  }
  if (status != 0) Set_Default_Plot_Preferences(st.prefs);
  const std::string title = std::string(Trim_Right(st.config.program_title)) + " " +
                            std::string(Trim_Right(st.config.version_text)) + "-" +
                            std::string(orbelin::text::Release_Year);
  guikit::Window_Spec spec;
  spec.title = title;
  // A size below 1 becomes eight tenths of the screen, such as 1536 on a screen 1920 wide. The
  // multiplication goes first because 8 / 10 alone is 0 in whole numbers.
  spec.width = width >= 1 ? width : guikit::Screen_Width() * 8 / 10;
  spec.height = height >= 1 ? height : guikit::Screen_Height() * 8 / 10;
  spec.menu = Main_Menu;
  spec.toolbar = Toolbar_None;
  spec.status_parts = {45, 15, 15, 15, 10};
  guikit::Open_Main_Window(spec);
  guikit::Select_Window(guikit::Main_Window);
  // The list has to be in the state before the menu entries are made from it.
  Read_Last_Files(st);
  Update_Last_Files_Menu(st);
  // A missing file is told apart from an unreadable one, since only the second has a reason to
  // show. Both messages wait until the main window is open.
  if (!found) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "WARNING: No preferences file.\rDefault preferences will be used\r"
                        "Go to <Options> menu, click on <Preferences>\r"
                        "and then on <Save global preferences>",
                        "Loading preferences file");
  } else if (status != 0) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "ERROR: loading preferences file.\r" + std::string(Trim_Right(reason)) +
                            "\rDefault preferences will be used",
                        "Loading preferences file");
  }
  Draw_Title_Screen(st);
  Clear_All_Profiles(st);
  Enter_Mode_None(st);
  Draw_Title_Screen(st);
  guikit::Select_Window(guikit::Main_Window);
  // Comes last: the window is open, the mode is reset, and the stored list of last files is
  // already loaded, so a name that opening adds to it is not overwritten by the reading.
  if (!st.Command_Line_File.empty()) open_command_line_file(st, start_folder);
}

void Plotter_Event_Loop(Plotter_State& st) {
  for (;;) {
    st.Event_Message = guikit::Next_Event(true);
    st.Event_Window = st.Event_Message.window;
    // A local copy, so the tests below compare the same number even when a handler changes the
    // state.
    const int w = st.Event_Window;
    // The main window is tested first and is the only one whose handler can end the loop.
    if (w == guikit::Main_Window && !Ihand_WinRoot(st)) return;
    if (w == st.Editor_Window) Ihand_Editor_Window(st);
    if (w == Clipboard_Dialog) Ihand_Clipboard_Dialog(st);
    if (w == HKL_Gen_Dialog) Cell_Dialog_Markers(st);
    // The window number is compared only while the quick view is marked as open.
    if (st.QuickView_Open && w == st.QuickView_Window) ihand_winqvprf(st);
  }
}

bool Ihand_WinRoot(Plotter_State& st) {
  using guikit::Event_Kind;
  const guikit::Event& e = st.Event_Message;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      // Commands without an entry in the table do nothing.
      Main_Commands().Run(st, e.values[0]);
      // Looked at after the command has run, so a command that sets Leaving ends the loop at once.
      return !st.Leaving;
    case Event_Kind::Mouse_Down:
    case Event_Kind::Mouse_Up:
    case Event_Kind::Mouse_Move: {
      // Plot mode and MoveMode together choose the mouse handler. In the calculation mode the zoom
      // handler runs whatever MoveMode holds; MoveMode matters only in the two profile modes. A
      // mode without a branch here, such as None, ignores the mouse and does not look at MoveMode
      // at all.
      const Plot_Mode mode = st.Plot_Mode;
      const bool profiles = mode == Plot_Mode::Single || mode == Plot_Mode::Multi;
      if (mode == Plot_Mode::Calculation || (profiles && st.MoveMode == 0)) {
        MouseMovement_Zoom(st);
      } else if (profiles && st.MoveMode == 1) {
        MouseMovement_DragPlot(st);
      } else if (mode == Plot_Mode::Graph2D_Contour) {
        MouseMovement_graph2dcontour(st);
      } else if (mode == Plot_Mode::Graph3D || mode == Plot_Mode::Graph3D_Surface) {
        MouseMovement_View3D(st);
      } else if (profiles) {
        // Values 0 and 1 were dealt with above, so the default is reached only by a value outside
        // 0 to 5.
        switch (st.MoveMode) {
          case 2: MouseMovement_SelExclReg(st); break;
          case 3: MouseMovement_OffsetAlign(st, st.Selection_List); break;
          case 4: MouseMovement_ScaleY(st, st.Selection_List); break;
          case 5: MouseMovement_ScaleX(st, st.Selection_List); break;
          default: Fault("Fault: /dvr_win_root/Ihand_WinRoot/17 Unknown MoveMode");
        }
      }
      return true;
    }
    case Event_Kind::Expose:
      Refresh_by_Mode(st);
      return true;
    case Event_Kind::Resize:
      Plot_by_Mode(st);
      return true;
    case Event_Kind::Close_Request:
      // Exit_Plotter reports leaving as true and this handler reports it as false, hence the
      // negation.
      return !Exit_Plotter(st);
    default:
      return true;
  }
}

void Ihand_Editor_Window(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  guikit::Select_Window(st.Editor_Window);
  if (e.kind == guikit::Event_Kind::Close_Request ||
      (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == 2))
    guikit::Close_Window(st.Editor_Window);
}

void Ihand_Clipboard_Dialog(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  if (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == Clipboard_Clear) {
    guikit::Dialog_Select(Clipboard_Dialog);
    // Clearing leaves one blank in the text block and keeps the dialog loaded.
    guikit::Put_Text(Clipboard_Text, " ");
  } else if ((e.kind == guikit::Event_Kind::Push_Button && e.values[0] == Clipboard_Close) ||
             e.kind == guikit::Event_Kind::Close_Request) {
    // Dialog_Unload names no dialog, so the clipboard has to be selected first. The flag is reset
    // along with it to keep the state in step with the screen.
    guikit::Dialog_Select(Clipboard_Dialog);
    guikit::Dialog_Unload();
    st.Clipboard_Open = false;
  }
}


}  // namespace plotter
