/*
 * Carries the working folder from one run to the next through a small settings file, and lets a
 * command-line argument choose the folder instead. Loading records the start folder in Work_Folder
 * before it moves to the saved one; saving writes whatever folder is current and then returns to
 * Work_Folder. Loading must come first, since it also sets the system kind, separator and suite
 * folder from which the file name is built.
 */
#include "visualiser/startup/settings.h"

#include <fstream>
#include <sstream>
#include <string>

#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace visualiser::startup {

namespace text = orbelin::text;

namespace {

// Limits the folder taken from the command line, and an argument without a separator; folders from
// the settings file are not cut.
constexpr std::size_t Folder_Length = 150;

// The name of the settings file; `reading` picks the read spelling, which
// differs only in the suite folder.
std::string Settings_Name(const state::Quendra_State& st, bool reading, bool make_folder) {
  // Path_Sep must not be empty here, because at(0) throws on an empty string.
  const bool unix_system = st.OS_Kind == "UNIX";
  return guikit::Settings_File_Path(unix_system, st.Suite_Folder,
                                    reading && !unix_system ? "QndV.set" : "qndv.set", st.Path_Sep.at(0),
                                    make_folder);
}

}  // namespace

void LOAD_SETTINGS_QNDV(state::Quendra_State& st) {
  st.Suite_Folder = guikit::Environment("QUORVANE");
  st.OS_Kind = guikit::OS_Kind() == "WIND" ? "WIND" : "UNIX";
  st.Path_Sep = std::string(1, guikit::Path_Separator());
  st.Settings_File = Settings_Name(st, true, false);
  // Must be taken before the loop below changes the current folder, or saving would return to the
  // wrong place.
  st.Work_Folder = guikit::Current_Folder();
  orbelin::text::Text_Input in(st.Settings_File);
  // Without a file, Last_Folder and the current folder stay as they were.
  if (!in) return;
  std::string record;
  while (orbelin::text::Read_Text_Line(in, record)) {
    // Whole lines and values: the folder written is read back however long.
    const std::string line = text::Adjust_Left(record);
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    // Five letters decide, so "LASTDIRECTORY" and "lastdir" both match. The loop does not stop at
    // a match, so the last such line wins.
    if (text::Lower_Case(line.substr(0, 5)) != "lastd") continue;
    const std::string value = guikit::Settings_Value(line);
    st.Last_Folder = value;
    if (!value.empty()) guikit::Change_Folder(value);
  }
}

void LINE_ARGUMENTS(state::Quendra_State& st) {
  st.File_Code.clear();
  st.Arg_Folder.clear();
  st.Settings_File.clear();
  const auto args = guikit::Command_Arguments();
  if (args.empty()) return;
  const std::string& arg = args.front();
  // Splits at the last separator: "/work/jobs/garnet.qrl" gives the folder "/work/jobs" and the
  // name "garnet.qrl". Further arguments are ignored.
  const std::size_t at = arg.rfind(guikit::Path_Separator());
  if (at != std::string::npos) {
    st.Arg_Folder = arg.substr(0, std::min(at, Folder_Length));
    st.File_Code = arg.substr(at + 1);
  } else {
    st.File_Code = arg.substr(0, Folder_Length);
  }
  if (!text::Trim_Right(st.Arg_Folder).empty()) guikit::Change_Folder(st.Arg_Folder);
}

void SAVE_SETTINGS_QNDV(state::Quendra_State& st) {
  st.Settings_File = Settings_Name(st, false, true);
  // Read before the change back to Work_Folder below, which would otherwise be saved instead.
  st.Last_Folder = guikit::Current_Folder();
  // The file is replaced only once the new text is whole on disk.
  std::ostringstream out;
  out << "! Last Working Directory \n"
      << "  LastDirectory = " << text::Trim_Right(st.Last_Folder) << '\n'
      << "   \n";
  guikit::Write_Settings_File(st.Settings_File, out.str(), "Quendra");
  if (!text::Trim_Right(st.Work_Folder).empty()) guikit::Change_Folder(st.Work_Folder);
}

}  // namespace visualiser::startup
