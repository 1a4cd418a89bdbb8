/*
 * Composes settings paths, reads and writes small settings files, and shows About boxes and help
 * documents, in free functions that keep no state of their own. Write_Last_Folder goes through
 * Write_Settings_File, so both report a failure in the same box. Show_Suite_Document falls back
 * from the wanted page to the user's guide, and show_with from a viewer to the kit's text window,
 * where allowed, and then to an error box.
 */
#include "guikit/program_shell.h"

#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace guikit {

using orbelin::text::Trim_Right;

std::string Home_Settings_Folder(char separator, bool make) {
  const std::string folder = Environment("HOME") + separator + ".zxq";
  if (make && !Folder_Exists(folder)) Make_Folder(folder);
  return folder;
}

std::string Settings_File_Path(bool unix_system, std::string_view suite_folder, std::string_view name,
                               char separator, bool make_folder) {
  if (unix_system) return Home_Settings_Folder(separator, make_folder) + separator + std::string(name);
  // Trimmed before the test, so a folder of blanks counts as empty and gives the bare name, not a
  // path that starts with the separator.
  const std::string suite(Trim_Right(suite_folder));
  return suite.empty() ? std::string(name) : suite + separator + std::string(name);
}

bool Write_Settings_File(const std::string& path, std::string_view text, std::string_view box_title) {
  std::string reason;
  if (orbelin::text::Replace_File(path, text, reason) == orbelin::text::Replace_Outcome::Done) return true;
  const std::string message = "The settings file " + path + " could not be written: " + reason;
  Message_Box(Buttons_OK, Icon_Exclamation, 1, Trim_Right(message), box_title);
  return false;
}

std::string Settings_Value(std::string_view line) {
  // Only the first "=" splits the line, so "Key=x=y" gives "x=y". When it is the last character,
  // the rest is empty.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return std::string(Trim_Right(orbelin::text::Adjust_Left(line.substr(eq + 1))));
}

std::string Read_Last_Folder(const std::string& path) {
  orbelin::text::Text_Input in(path);
  std::string line;
  if (!orbelin::text::Read_Text_Line(in, line)) return {};
  return std::string(Trim_Right(line));
}

bool Write_Last_Folder(const std::string& path, std::string_view folder, std::string_view box_title) {
  return Write_Settings_File(path, std::string(Trim_Right(folder)) + '\n', box_title);
}

void Show_About_Box(int dialog, const std::vector<About_Field>& fields, int parent, bool unload) {
  Dialog_Load(dialog, parent);
  // Put_Text names no dialog, so the fields are filled after the load and before the modal show.
  for (const About_Field& f : fields) Put_Text(f.first, f.second);
  Dialog_Show(Dialog_Mode::Modal);
  if (unload) Dialog_Unload(dialog);
}

namespace {

void error_box(const std::string& message) {
  Message_Box(Buttons_OK, Icon_Exclamation, 1, message, "Error Message");
}

// The file shown with the viewer; a viewer that is not there is named in
// one line (not with every folder it was looked for in).  With `own_window`
// a file whose viewer cannot be started (the one named, or the desktop's
// when none is) opens in the kit's own text window instead.
void show_with(const std::vector<std::string>& viewer, const std::string& path, bool own_window = false) {
#ifdef __APPLE__
  const char* desktop = "open";
#else
  const char* desktop = "xdg-open";
#endif
  Process_Result r;
  if (viewer.empty()) {
    r = Show_Document(path);
  } else {
    std::vector<std::string> args(viewer.begin() + 1, viewer.end());
    args.push_back(path);
    r = Start(viewer.front(), args, {}, false);
  }
  if (r.started) return;
  // A nonzero result counts as shown. The error below appears when this window fails too or was
  // not asked for.
  if (own_window && Show_Text_File(path, path) != 0) return;
  const std::string program = viewer.empty() ? std::string(desktop) : viewer.front();
  // The program is looked up only now, to choose the wording: one that cannot be found is named as
  // missing, otherwise the reason from the failed start is given.
  if (Find_Program(program).empty()) {
    // The insertion goes right behind the program's name, so it relies on Program_Missing
    // beginning its text with that name.
    error_box("The file " + path + " could not be shown: its viewer " +
              (viewer.empty() ? Program_Missing(program).insert(program.size(), " (the desktop's)")
                              : Program_Missing(program)));
  } else
    error_box("The file " + path + " could not be shown: " + r.error);
}

}  // namespace

void Show_Suite_Document(std::string_view suite_folder, std::string_view below,
                         const std::vector<std::string>& viewer, const std::vector<std::string>& guide_viewer) {
  const Suite_File page = Find_Suite_File(suite_folder, below);
  // Here only the guide itself may open in the kit's own window; for another document, a viewer
  // that does not start ends in the error box.
  if (!page.path.empty()) return show_with(viewer, page.path, below == User_Guide);
  const std::size_t slash = below.rfind('/');
  const std::string name(slash == std::string_view::npos ? below : below.substr(slash + 1));
  const std::string missing = "The help page " + name + " was not found: looked for " + page.places;
  const Suite_File guide = Find_Suite_File(suite_folder, User_Guide);
  if (guide.path.empty()) return error_box(missing + "\nThe user's guide is not there either: looked for " + guide.places);
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes,
              missing + "\n\nShow the user's guide " + guide.path + " instead?", "Help");
  // The answer comes from Last_Button, not from the Message_Box call, so no other box may come
  // between the two.
  if (Last_Button() == Button_Yes) show_with(guide_viewer, guide.path, true);
}

}  // namespace guikit
