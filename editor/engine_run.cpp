#include "editor/engine_run.h"

#include "editor/document.h"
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

// Shows a file in the external editor (waited for) or in the kit's text
// window until the user closes it.
void Show_File(Editor& ed, const std::string& file) {
  const std::string editor(Trim(ed.Settings.Editor));
  if (!editor.empty()) {
    std::vector<std::string> words = guikit::Split_Command_Line(editor);
    if (words.empty()) return;
    const std::string program = words.front();
    words.erase(words.begin());
    if (!file.empty()) words.push_back(file);
    guikit::Start(program, words, {}, true);
    return;
  }
  const int window = guikit::Open_Text_Window("External Tolvex Text Editor", file, true);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Close_Request && (e.window == window || e.window == guikit::Main_Window))
      break;
  }
  guikit::Close_Window(window);
}

}  // namespace

std::string Run_File_Of(const Editor& ed, std::string_view extension) {
  const std::string code = Name_Part(Trim_Right(ed.Doc.Current_Code), ed.Settings.Separator);
  const std::vector<std::string> found =
      guikit::List_Files(code + "*." + std::string(extension));
  return found.empty() ? std::string() : found.front();
}

void Run_Engine(Editor& ed) {
  std::string name(Trim_Right(ed.Doc.Current_Code));
  if (name.empty()) {
    guikit::File_Request req;
    req.mode = guikit::File_Mode::Open;
    req.filter = "Quorvane Input File|*.pcr|";
    req.title = "Quorvane Files (PCR)";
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
      !ed.rc.Model.Patterns.empty() && std::abs(ed.rc.Model.pattern(1).Job) <= 1) {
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
  const guikit::Process_Result r = guikit::Start(engine, args, {}, true);
  if (!r.started)
    orbelin::messages::Error_Message_Box("The program " + engine + " could not be started: " + r.error);
  orbelin::messages::Question_Box("Re-load PCR File?");
  if (guikit::Last_Button() == guikit::Button_Yes) Open_Current_Code(ed);
}

void View_Run_File(Editor& ed, std::string_view extension) {
  Show_File(ed, Run_File_Of(ed, extension));
}

void Edit_Unsaved_Model(Editor& ed) {
  const std::string file = guikit::Current_Folder() + ed.Settings.Separator + "Unsaved.pcr";
  const File_Stamp stamp = ed.Doc.Known_File_Stamp;
  const bool saved = ed.Doc.Saved_Flag;
  if (Write_Model_File(ed, file, false)) Show_File(ed, file);
  ed.Doc.Known_File_Stamp = stamp;
  ed.Doc.Saved_Flag = saved;
  guikit::Delete_File(file);
}

void Print_File(Editor&) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Open;
  req.filter = "Quorvane Files|*.pcr;*.out|";
  req.title = "Print Quorvane Files";
  const guikit::File_Choice choice = guikit::Select_File(req);
  if (!choice.ok || choice.path.empty()) return;
  guikit::Print_Text_File(choice.path);
}

void Start_Program(Editor&, std::string_view command_line) {
  std::vector<std::string> words = guikit::Split_Command_Line(command_line);
  if (words.empty()) return;
  const std::string program = words.front();
  words.erase(words.begin());
  const guikit::Process_Result r = guikit::Start(program, words, {}, false);
  if (!r.started)
    orbelin::messages::Error_Message_Box("The program " + program + " could not be started: " + r.error);
}

}  // namespace editor
