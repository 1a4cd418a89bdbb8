#include "editor/engine_run.h"

#include "editor/document.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor {

namespace {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;

std::string Name_Part(std::string_view path, char sep) {
  const std::size_t at = path.find_last_of(std::string{sep, '/'});
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string Without_Extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
    return std::string(path);
  return std::string(path.substr(0, dot));
}

constexpr int Text_Menu = 30002;

void Define_Text_Menu() {
  guikit::Define_Menu(Text_Menu, {{0, cmd::Text_File_Popup, "&File", "File"},
                                  {1, cmd::Text_Save, "&Save", "Save the text to its file"},
                                  {1, cmd::Text_Save_As, "Save &As...", "Save the text to another file"},
                                  {1, cmd::Text_Close, "&Close", "Close the text window"}});
}

// Writes the text window to `path`; an error box names a file that could
// not be written.
bool Save_Text(int window, const std::string& path) {
  if (guikit::Save_Text_File(window, path)) return true;
  orbelin::messages::Error_Message_Box("The file " + path + " could not be written");
  return false;
}

// The name a text is saved under: the save dialog's choice, or blank.
std::string Ask_Text_Name(const std::string& file) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Save;
  req.filter = "All Files|*.*|";
  req.title = "Save Text File";
  req.initial = file;
  const guikit::File_Choice choice = guikit::Select_File(req);
  return choice.ok ? choice.path : std::string();
}

// The kit's text window on a file (an empty one when there is none) until
// the user closes it; its File menu saves the text to the file or to
// another one, and closing it with unsaved changes asks whether to save
// them.  A scratch file (the model shown as a control file) is deleted
// afterwards: it cannot be saved in place.  A close request of the main
// window closes the text window and ends the program; the main window's
// Exit closes it as its own close does, and the main loop then carries out
// the Exit (one click ends the program).
void Show_In_Text_Window(Editor& ed, std::string file, bool scratch) {
  Define_Text_Menu();
  guikit::Window_Spec spec;
  spec.title = "External Tolvex Text Editor";
  spec.menu = Text_Menu;
  spec.content = guikit::Content::Text_Editor;
  const int window = guikit::Open_Child(spec);
  if (!file.empty() && guikit::File_Exists(file)) guikit::Load_Text_File(window, file);
  if (scratch) guikit::Menu_Set_Enabled(cmd::Text_Save, false);
  std::string kept = guikit::Text_Of(window);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) {
      if (!Confirm_Exit(ed)) continue;
      ed.Exit_Requested = true;
      break;
    }
    // The main window's Exit closes the text window as its own close does;
    // the main loop then carries it out.
    const bool closing = Main_Window_Ends_Loop(e) ||
                         (e.kind == guikit::Event_Kind::Close_Request && e.window == window) ||
                         (e.kind == guikit::Event_Kind::Menu_Select && e.window == window &&
                          e.values[0] == cmd::Text_Close);
    if (closing) {
      if (!scratch && guikit::Text_Of(window) != kept) {
        orbelin::messages::Question_Box("Save the changes to " + (file.empty() ? "a new file" : file) + "?");
        if (guikit::Last_Button() == guikit::Button_Yes) {
          if (file.empty()) file = Ask_Text_Name(file);
          if (!file.empty()) Save_Text(window, file);
        }
      }
      break;
    }
    if (e.kind != guikit::Event_Kind::Menu_Select || e.window != window) continue;
    std::string target = file;
    if (e.values[0] == cmd::Text_Save_As || (e.values[0] == cmd::Text_Save && file.empty()))
      target = Ask_Text_Name(file);
    else if (e.values[0] != cmd::Text_Save || scratch)
      continue;
    if (target.empty() || !Save_Text(window, target)) continue;
    if (!scratch || target != file) {
      file = target;
      scratch = false;
      guikit::Select_Window(window);
      guikit::Menu_Set_Enabled(cmd::Text_Save, true);
    }
    kept = guikit::Text_Of(window);
  }
  guikit::Close_Window(window);
}

// Shows a file in the external editor (waited for) or in the kit's text
// window.
void Show_File(Editor& ed, const std::string& file, bool scratch = false) {
  const std::string editor(Trim(ed.Settings.Editor));
  if (editor.empty()) {
    Show_In_Text_Window(ed, file, scratch);
    return;
  }
  std::vector<std::string> words = guikit::Split_Command_Line(editor);
  if (words.empty()) return;
  const std::string program = words.front();
  words.erase(words.begin());
  if (!file.empty()) words.push_back(file);
  guikit::Start(program, words, {}, true);
}

}  // namespace

std::string Run_File_Of(const Editor& ed, std::string_view extension) {
  const std::vector<std::string> found = Run_Files(ed, extension);
  return found.empty() ? std::string() : found.front();
}

void Run_Engine(Editor& ed) {
  std::string name(Trim_Right(ed.Doc.Current_Code));
  if (name.empty()) {
    guikit::File_Request req;
    req.mode = guikit::File_Mode::Open;
    req.filter = "Quorvane Input File|*.pcr|";
    req.title = "Quorvane Files (PCR)";
    req.initial = Dialog_Start(ed, "*.pcr");
    req.change_folder = true;
    const guikit::File_Choice choice = guikit::Select_File(req);
    if (!choice.ok || choice.path.empty()) return;
    name = Without_Extension(choice.path);
  }
  if (!ed.Doc.Saved_Flag) Save_Document(ed);
  std::string data;
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (ed.rc.Model.Single_Pattern_Form && !guikit::File_Exists(name + ".dat") &&
      !guikit::File_Exists(code + ".int") && !guikit::File_Exists(code + ".csv") &&
      !ed.rc.Model.Patterns.empty() && engine::model::job::Is_X_Ray_Or_Neutron_Data(ed.rc.Model.pattern(1).Job)) {
    guikit::File_Request req;
    req.mode = guikit::File_Mode::Open;
    req.filter = "Quorvane Data File|*.dat;*.int;*.csv|";
    req.title = "Quorvane Files (DAT, INT, etc)";
    const guikit::File_Choice choice = guikit::Select_File(req);
    if (choice.ok && !choice.path.empty()) data = Without_Extension(choice.path);
  }
  const char sep = ed.Settings.Separator;
  std::vector<std::string> args{Name_Part(name, sep)};
  data = Name_Part(Trim(data), sep);
  if (!data.empty()) args.push_back(data);
  const std::string engine(Trim(ed.Settings.Engine));
  // The engine runs in the control file's folder, where its names lead.
  const std::size_t at = name.find_last_of(std::string{sep, '/'});
  const std::string folder = at == std::string::npos ? std::string() : name.substr(0, at);
  // The console engine runs in a terminal of its own, where its report and
  // its questions are seen; the windowed one ("w" before its name) has its
  // own window.
  const bool windowed = !Name_Part(engine, sep).empty() && Name_Part(engine, sep).front() == 'w';
  const guikit::Process_Result r = windowed ? guikit::Start(engine, args, folder, true)
                                            : guikit::Start_Console_Program(engine, args, folder, true);
  if (!r.started)
    orbelin::messages::Error_Message_Box("The program " + engine + " could not be started: " + r.error);
  orbelin::messages::Question_Box("Re-load PCR File?", "Run finished");
  if (guikit::Last_Button() == guikit::Button_Yes) {
    Open_Current_Code(ed);
  } else if (!ed.Doc.Current_Code.empty()) {
    // The question is answered for this run: the control file the engine
    // rewrote is not asked about again as a change by another program.
    Note_Control_File_Seen(ed);
  }
}

void View_Run_File(Editor& ed, std::string_view extension) {
  Show_File(ed, Run_File_Of(ed, extension));
}

void Edit_Unsaved_Model(Editor& ed) {
  const std::string file = guikit::Current_Folder() + ed.Settings.Separator + "Unsaved.pcr";
  // The file a save would write; the document, and the model's Pcr that a
  // save makes 1, are left as they were.
  const File_Stamp stamp = ed.Doc.Known_File_Stamp;
  const bool saved = ed.Doc.Saved_Flag;
  const int pcr = ed.rc.Model.Pcr;
  if (Write_Model_File(ed, file, false)) Show_File(ed, file, true);
  ed.Doc.Known_File_Stamp = stamp;
  ed.Doc.Saved_Flag = saved;
  ed.rc.Model.Pcr = pcr;
  guikit::Delete_File(file);
}

void Print_File(Editor& ed) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Open;
  req.initial = Dialog_Start(ed);
  req.filter = "Quorvane Files|*.pcr;*.out|";
  req.title = "Print Quorvane Files";
  const guikit::File_Choice choice = guikit::Select_File(req);
  if (!choice.ok || choice.path.empty()) return;
  guikit::Print_Text_File(choice.path);
}

void Start_Program(Editor&, std::string_view command_line, bool console) {
  std::vector<std::string> words = guikit::Split_Command_Line(command_line);
  if (words.empty()) return;
  const std::string program = words.front();
  words.erase(words.begin());
  const guikit::Process_Result r = console ? guikit::Start_Console_Program(program, words, {}, false)
                                           : guikit::Start(program, words, {}, false);
  if (!r.started)
    orbelin::messages::Error_Message_Box("The program " + program + " could not be started: " + r.error);
}

}  // namespace editor
