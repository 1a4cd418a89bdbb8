/*
 * Builds the start-up configuration in two steps that must run in order. init_configure sets the
 * texts, programs and separator from the system kind; init_directories then uses that kind and
 * separator to find folders and read the small settings files. The second step can change the
 * process's current folder, and it may run again on the same configuration, since it clears its
 * earlier results first. An impossible system or version text ends in Fault, while a missing
 * folder or unreadable file only shows a message box.
 */
#include "plotter/config.h"

#include <fstream>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/fault.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The cut comes before the trim, so blanks left at the end by the cut go too. A text shorter than
// the width is taken whole.
std::string cut(std::string_view text, std::size_t width) {
  return std::string(Trim_Right(text.substr(0, width)));
}

// One whole line of a text file, CR dropped: a folder path is kept however
// long it is.
bool read_line(std::ifstream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  return true;
}

bool blank(std::string_view text) { return Trim_Right(text).empty(); }

// Takes off one separator at most: "/suite/" becomes "/suite". Callers add the separator
// themselves when they build a path, so leaving it would double it.
void drop_final_separator(std::string& folder, char sep) {
  folder = std::string(Trim_Right(folder));
  if (!folder.empty() && folder.back() == sep) folder.pop_back();
}

void cannot_open(std::string_view name) {
  orbelin::messages::Error_Message_Box("The file: " + std::string(name) + ", cannot be opened!");
}

}  // namespace

std::string Preferences_File_Name(std::string_view version_text) {
  const std::size_t p = version_text.rfind('.');
  // A point in first place is refused too, because the name needs the character before it and
  // version_text[p - 1] would lie outside the text.
  if (p == std::string_view::npos || p == 0)
    Fault("Fault: /dvr_initialize/init_configure/03 bad setfilename");
  std::string after(version_text.substr(p + 1, 2));
  // Pads a short ending, so that "1.5" still yields two characters after the first digit: "5" and
  // a blank.
  after.resize(2, ' ');
  return "dvplot" + std::string(1, version_text[p - 1]) + after + ".set";
}

void init_configure(Plotter_Config& config) {
  init_configure(config, guikit::OS_Kind(), guikit::OS_Name());
}

// Leaves the suite, settings and last-used folders alone; those belong to init_directories.
void init_configure(Plotter_Config& c, std::string_view os_family, std::string_view os_name) {
  c.program_title = "Drevant";
  c.version_text = "Version: 0.50";
  c.version_date = orbelin::text::Release_Date();
  c.about_line1 = "a Powder Diffraction graphic tool";
  c.about_line2 = "for Windows, Linux and MacOS";
  c.web_site = "https://www.quorvane.org/drevant";
  c.download_page = "https://www.quorvane.org/download";
  c.window_width = 800;
  c.window_height = 500;
  c.colour_1 = guikit::Rgb(130, 200, 130);
  c.colour_2 = guikit::Rgb(0, 0, 255);
  c.confirm_exit = true;

  // Only the first three letters count, so "WIND" matches here, while the Unix family must match
  // in full.
  if (os_family.substr(0, 3) == "WIN") {
    c.os_kind = "WIND";
  } else if (os_family == "UNIX") {
    c.os_kind = os_name.substr(0, 3) == "LIN" ? "LINU" : "MACO";
  } else {
    Fault("Fault: Unknown Operating System ");
  }
  c.line_end = "\r\n";
  c.cif_viewer.clear();
  c.ps_viewer.clear();
  if (c.os_kind == "WIND") {
    c.dir_sep = '\\';
    c.editor = "notepad.exe";
    c.file_manager = "explorer.exe";
    c.web_browser = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
    c.pdf_reader.clear();
    c.compressor = "7zFM";
    c.terminal = "cmd.exe";
    c.console_prefix = "cmd /t:0e /c";
    // The position is the meaning: readers index this array in the order given in config.h, so
    // both lists must keep the same twelve places.
    c.suite_programs = {"wqvrn.exe",    "tolvex.exe",   "vellmar.exe", "gbravik.exe",
                        "gsomneth.exe", "gombrix.exe",  "wondrel06.exe", "trovik.exe",
                        "wtreor90.exe", "Praxet",       "wito15.exe",  "Sarnoth"};
  } else {
    const bool linux_kind = c.os_kind == "LINU";
    c.dir_sep = '/';
    c.editor = linux_kind ? "gedit" : "bbedit";
    c.file_manager = linux_kind ? "konqueror" : "open .";
    c.web_browser = linux_kind ? "firefox" : "open -a firefox";
    c.pdf_reader = linux_kind ? "acroread" : "open -a acroread";
    c.compressor = linux_kind ? "gzip" : "";
    c.terminal = "xterm";
    c.console_prefix = "xterm -e";
    // The suite's own programs by the names its build gives them.
    c.suite_programs = {"wqvrn",    "tolvex",  "vellmar",  "bravik",  "somneth",  "gombrix",
                        "ondrel06", "trovik",  "treor90",  "praxet",  "ito15",    "sarnoth"};
  }
  // Taken here because init_directories may later move to the last working folder, after which the
  // start folder could no longer be asked for.
  c.start_dir = guikit::Current_Folder();
  // Needs version_text, set above: "Version: 0.50" gives "0" and "50", hence "dvplot050.set".
  c.prefs_file = Preferences_File_Name(c.version_text);
  c.recent_list_file = "drevant.mlf";
  c.last_files.fill("-");
}

void init_directories(Plotter_Config& c) {
  const char sep = c.dir_sep;
  // A suite folder already set and existing is kept; the environment is asked only otherwise. A
  // second call therefore does not look at QUORVANE again while the folder stands.
  if (blank(c.suite_dir) || !guikit::Folder_Exists(Trim_Right(c.suite_dir))) {
    c.suite_dir = cut(guikit::Environment("QUORVANE"), 512);
    if (blank(c.suite_dir) || !guikit::Folder_Exists(c.suite_dir)) {
      guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1,
                          "Quorvane path not found...", "Warning");
      c.suite_dir.clear();
    }
  }
  if (c.os_kind == "WIND") {
    c.settings_dir = c.suite_dir;
  } else {
    // Without HOME the settings folder is ".zxq" below the root.
    c.settings_dir = guikit::Home_Settings_Folder(sep, true);
  }
  c.last_dir.clear();
  c.engine_last_file.clear();
  c.engine_last_data.clear();
  // Without a suite folder no settings file is read, even where the settings folder under HOME
  // exists.
  if (blank(c.suite_dir)) return;
  drop_final_separator(c.suite_dir, sep);
  drop_final_separator(c.settings_dir, sep);
  auto path = [&](std::string_view name) { return c.settings_dir + sep + std::string(name); };

  std::string line;
  // The existence of zvq.set alone decides the branch. If it has no LASTD key, last_dir stays
  // empty and drevant.dir is not consulted.
  if (const std::string zvq = path("zvq.set"); guikit::File_Exists(zvq)) {
    orbelin::text::Text_Input in(zvq);
    if (!in.is_open()) return cannot_open("zvq.set");
    while (read_line(in, line)) {
      line = orbelin::text::Adjust_Left(line);
      if (blank(line) || line[0] == '!') continue;
      // Five letters in any case are enough after the left shift, so "  LastDirectory = /x"
      // matches. The first match wins because the loop stops there.
      if (orbelin::text::Upper_Case(line.substr(0, 5)) != "LASTD") continue;
      c.last_dir = guikit::Settings_Value(line);
      if (!c.last_dir.empty()) guikit::Change_Folder(c.last_dir);
      break;
    }
  } else if (const std::string dir = path("drevant.dir"); guikit::File_Exists(dir)) {
    // This stream only tests that the file opens; Read_Last_Folder gets the path and does the
    // reading.
    std::ifstream in(dir);
    if (!in.is_open()) return cannot_open("drevant.dir");
    c.last_dir = guikit::Read_Last_Folder(dir);
    if (!c.last_dir.empty()) guikit::Change_Folder(c.last_dir);
  }

  if (const std::string qdir = path("quorvane.dir"); guikit::File_Exists(qdir)) {
    orbelin::text::Text_Input in(qdir);
    if (!in.is_open()) return cannot_open("quorvane.dir");
    std::string line1, line2;
    read_line(in, line1);
    // The second line names the control file, so without it the folder on the first line is of no
    // use and the result is empty.
    if (!read_line(in, line2) || blank(line2)) {
      c.engine_last_file.clear();
    } else if (line2.find(sep) != std::string::npos) {
      // A separator in the second line marks a full path, and the first line is then ignored.
      c.engine_last_file = std::string(Trim_Right(line2));
    } else {
      // Joined as they stand: "/data/" and "sample" give "/data/sample", so the first line has to
      // bring its own final separator.
      c.engine_last_file = std::string(Trim_Right(line1)) + std::string(Trim_Right(line2));
    }
  }
}

}  // namespace plotter
