#pragma once
// The plotter's start-up configuration: fixed texts, window defaults, the
// operating-system kind with its folder separator, the outside programs of
// that system and the programs of the suite (init_configure), then the
// suite and settings folders, the last working folder and the control file
// the engine used last (init_directories).
#include <array>
#include <string>
#include <string_view>

namespace plotter {

struct Plotter_Config {
  std::string program_title{};
  std::string version_text{};
  std::string version_date{};
  std::string about_line1{};
  std::string about_line2{};
  std::string web_site{};
  std::string download_page{};
  int window_width = 0, window_height = 0;
  int colour_1 = 0, colour_2 = 0;
  bool confirm_exit = false;
  std::string os_kind{};  // "WIND", "LINU" or "MACO"
  char dir_sep = '/';
  std::string line_end{};
  std::string editor{}, file_manager{}, web_browser{}, pdf_reader{}, cif_viewer{}, ps_viewer{},
      compressor{}, terminal{};
  std::string console_prefix{};
  // The engine, Tolvex, Vellmar, GBravik, GSomneth, GOmbrix, Ondrel, Trovik,
  // treor90, Praxet, ito15 and Sarnoth, in this order.
  std::array<std::string, 12> suite_programs{};
  std::string start_dir{};
  std::string prefs_file{};
  std::string recent_list_file{};
  std::array<std::string, 5> last_files{};  // "-" marks an empty entry
  std::string suite_dir{};
  std::string settings_dir{};
  std::string last_dir{};
  std::string engine_last_file{};
  std::string engine_last_data{};
};

// Fills the fixed texts, the window defaults, the system's outside programs
// and the suite's programs, the start folder, the preferences-file name and
// the empty recent-files list.  The operating system is the kit's; the
// second form takes the kit's family ("WIND" or "UNIX") and, for the Unix
// family, its name ("LIN..." for Linux, anything else macOS).  Any other
// family is the fault "Fault: Unknown Operating System ".
void init_configure(Plotter_Config& config);
void init_configure(Plotter_Config& config, std::string_view os_family, std::string_view os_name);

// The preferences-file name from a version text: "dvplot" + the character
// before its last "." + the two after it + ".set" ("dvplot050.set" for
// "Version: 0.50").  A version without a point is the fault
// "Fault: /dvr_initialize/init_configure/03 bad setfilename".
std::string Preferences_File_Name(std::string_view version_text);

// Finds the suite folder (QUORVANE) and the settings folder (the suite
// folder on Windows, $HOME/.zxq elsewhere, made when missing), then, when
// the suite folder is known, the last working folder from zvq.set (its
// "LASTD" key) or else drevant.dir, changing to it, and the engine's last
// control file from quorvane.dir.  A settings file that exists but does not
// open is reported ("The file: zvq.set, cannot be opened!", ...) and ends
// the search.
void init_directories(Plotter_Config& config);

}  // namespace plotter
