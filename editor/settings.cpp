/*
 * Reads the "key = value" lines of tolvex.set into the editor state, writes them back in the same
 * form and turns the user tools into menu items. Read_Settings first works out the system, the
 * suite folder and the separator, since Settings_Path builds the file's path from them;
 * Write_Settings relies on the same three. The read also numbers the tools' commands, which
 * Build_User_Tools_Menu uses, so the menu is built after it.
 */
#include "editor/settings.h"

#include <fstream>
#include <sstream>

#include "editor/document.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace editor {

namespace {

using orbelin::text::Trim_Left;
using orbelin::text::Trim_Right;

std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The text after the first "=" (the whole line without one), without the
// blanks around it.
std::string Value_Of(const std::string& line) {
  const std::size_t eq = line.find('=');
  return std::string(orbelin::text::Trim(eq == std::string::npos ? line : line.substr(eq + 1)));
}

}  // namespace

std::string Settings_Path(const Editor& ed) {
  const Editor_Settings& s = ed.Settings;
  return guikit::Settings_File_Path(s.OS_Kind != "WIND", s.Suite_Folder, "tolvex.set", s.Separator, false);
}

void Read_Settings(Editor& ed) {
  Editor_Settings& s = ed.Settings;
  s.Suite_Folder = guikit::Environment("QUORVANE");
  s.OS_Kind = guikit::OS_Kind() == "WIND" ? "WIND" : "UNIX";
  s.Separator = guikit::Path_Separator();
  // A second read starts from nothing: without the clearing, a key missing from the file would
  // keep its old value and the tools would pile up.
  s.Editor.clear();
  s.Engine.clear();
  s.Browser.clear();
  ed.Doc.Last_Directory.clear();
  s.Help_Folder.clear();
  s.Tools.clear();
  const std::string path = Settings_Path(ed);
  orbelin::text::Text_Input in(path);
  if (in) {
    std::string raw;
    while (orbelin::text::Read_Text_Line(in, raw)) {
      // Whole lines: a folder path is kept however long it is.
      const std::string line(Trim_Left(raw));
      if (line.empty() || line[0] == '!') continue;
      // "LastDirectory = /x" gives "LastD"; a line shorter than five characters gives a shorter
      // key that matches none.
      const std::string key = line.substr(0, 5);
      if (key == "Edito") {
        s.Editor = Value_Of(line);
      } else if (key == "Quorv") {
        s.Engine = Value_Of(line);
      } else if (key == "Brows") {
        s.Browser = Value_Of(line);
      } else if (key == "LastD") {
        ed.Doc.Last_Directory = Value_Of(line);
      } else if (key == "Tools") {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // An eleventh tool ends the whole read, so keys below it are not seen; Write_Settings puts
        // the tools last.
        if (s.Tools.size() >= 10) break;
        User_Tool tool;
        const std::size_t text_at = line.find("Text=");
        // Only a "Text=" that follows the "=" splits the line: " myprog -v Text= My Program" gives
        // the command "myprog -v" and the label "My Program". Without it the command, cut to 20
        // characters, is also the label.
        if (text_at != std::string::npos && text_at > eq) {
          tool.command_line = orbelin::text::Adjust_Left(line.substr(eq + 1, text_at - eq - 1));
          tool.text = Cut(std::string(orbelin::text::Trim(line.substr(text_at + 5))), 20);
        } else {
          tool.command_line = orbelin::text::Trim(line.substr(eq + 1));
          tool.text = Cut(tool.command_line, 20);
        }
        s.Tools.push_back(tool);
      }
    }
  } else {
    // The default is for a missing file only; a file without a Quorvane line leaves the engine
    // empty.
    s.Engine = s.OS_Kind == "WIND" ? "wqvrn" : "qvrn";
  }
  s.Help_Folder = std::string(Trim_Right(s.Suite_Folder)) + s.Separator + "tolvex_htman" + s.Separator;
  // The numbers jump after the first tool: index 1 gets 40143 + 1 + 1 = 40145, index 9 gets 40153.
  for (std::size_t k = 0; k < s.Tools.size(); ++k)
    s.Tools[k].command = k == 0 ? cmd::First_Tool : 40143 + static_cast<int>(k) + 1;
}

bool Write_Settings(Editor& ed) {
  Editor_Settings& s = ed.Settings;
  const std::string path =
      guikit::Settings_File_Path(s.OS_Kind != "WIND", s.Suite_Folder, "tolvex.set", s.Separator, true);
  if (Trim_Right(s.Engine).empty()) s.Engine = "wqvrn";
  // The process's current folder replaces whatever the file dialogs stored here.
  ed.Doc.Last_Directory = guikit::Current_Folder();
  // The file is replaced only once the new text is whole on disk.
  std::ostringstream out;
  auto value = [](const std::string& v) { return std::string(Trim_Right(v)); };
  out << "! External ASCII Editor for Tolvex\n"
      << "  Editor = " << value(s.Editor) << "\n \n"
      << "! Executable Quorvane program\n"
      << "  Quorvane = " << value(s.Engine) << "\n \n";
  if (s.OS_Kind == "UNIX")
    out << "! Browser for Linux version\n"
        << "  Browser = " << value(s.Browser) << "\n \n";
  out << "! Last Directory Worked\n"
      << "  LastDirectory = " << value(ed.Doc.Last_Directory) << "\n \n"
      << "! External Programs\n";
  for (const User_Tool& t : s.Tools)
    out << "  Tools Defined = " << value(t.command_line) << " Text= " << value(t.text) << "\n";
  out << " \n";
  return guikit::Write_Settings_File(path, out.str());
}

void Build_User_Tools_Menu(Editor& ed) {
  const std::vector<User_Tool>& tools = ed.Settings.Tools;
  if (tools.empty()) {
    guikit::Menu_Set_Enabled(cmd::User_Popup, false);
    return;
  }
  guikit::Menu_Set_Text(cmd::First_Tool, tools[0].text);
  // Items go in right after the first tool, so the last is inserted first: of three tools, index 2
  // and then index 1, which pushes index 2 down into its place. A single tool skips the loop.
  for (std::size_t k = tools.size(); k-- > 1;) {
    guikit::Menu_Item item;
    item.level = 2;
    item.command = tools[k].command;
    item.text = tools[k].text;
    guikit::Menu_Insert(cmd::First_Tool, item);
  }
}

}  // namespace editor
