/*
 * Loading turns a list of file names into profiles. The header lines are consumed first, then each
 * entry is read into the next profile slot, gets a fresh record and passes through Setup_XSpace.
 * One format answer serves the whole list, and st.nperfiles is both the count of profiles and the
 * index of the slot being filled, so a failure has to set it back. Saving walks the same records
 * and writes one line for each data profile.
 */
#include "plotter/buffer_files.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/patterns/read_pattern_file.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/last_files.h"
#include "plotter/data_formats.h"
#include "plotter/plot_modes.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;

// Gives false at the end of the input; a longer line is cut to its first 256 characters.
bool read_line(std::ifstream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  if (line.size() > 256) line.resize(256);
  return true;
}

}  // namespace

void Load_Buffer_File(Plotter_State& st, std::string_view name) {
  std::string path(Trim_Right(name.substr(0, 256)));
  if (path.empty()) {
    guikit::File_Request request;
    request.filter = "Buffer Data File (*.buf)|*.buf|";
    request.title = "Load Buffer Data File";
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (!choice.ok) return;
    path = choice.path;
  }
  if (!guikit::File_Exists(path)) {
    guikit::Message_Box(guikit::Buttons_OK_Cancel, guikit::Icon_Exclamation, 1,
                        "File doesn't exist...", "File doesn't exist");
    if (guikit::Last_Button() != guikit::Button_OK) return;
  }
  Add_To_Last_Files(st, path);
  Update_Last_Files_Menu(st);
  // The format is asked once, before the buffer is opened. An answer below 1 leaves the profiles
  // alone, but the last-files list has already been updated.
  const int format = Ask_Data_Format(st);
  if (format < 1) return;
  st.Data_Format = format;
  const char sep = st.config.dir_sep;
  const std::size_t s = path.rfind(sep);
  const std::string buffer_folder = s == std::string::npos ? std::string() : path.substr(0, s);
  orbelin::text::Text_Input in(path);
  if (!in.is_open()) return Error_Message_Box("Unable to read buffer file ");
  const int old_count = st.nperfiles;

  std::string line;
  bool data = false;
  // The loop ends on the first line that is no header, and that line stays in `line` as the first
  // entry of the data loop. A blank line or the end of the file leaves `data` false, so nothing is
  // loaded.
  while (read_line(in, line)) {
    const std::string left = orbelin::text::Adjust_Left(line);
    if (Trim_Right(left).empty()) break;
    if (left[0] == '!' || left[0] == '#') continue;
    if (left.rfind("COMMENT", 0) == 0) {
      // Position 8 skips the keyword and one separator: "COMMENT Cooling run" gives "Cooling run".
      // At most 50 characters are kept, and a later COMMENT or TITLE line replaces an earlier one.
      st.prefs.title_multi = std::string(Trim_Right(left.size() > 8 ? left.substr(8, 50) : ""));
      continue;
    }
    if (left.rfind("TITLE", 0) == 0) {
      st.prefs.title_multi = std::string(Trim_Right(left.size() > 6 ? left.substr(6, 50) : ""));
      continue;
    }
    data = true;
    break;
  }
  // Formats count from 1, the table from 0.
  const char* const format_name = Data_Formats[static_cast<std::size_t>(format - 1)].name;
  while (data) {
    // Checked before a slot is taken; the profiles read so far stay loaded.
    if (st.nperfiles + 1 > Max_Profiles) {
      Error_Message_Box("The maximum number of profiles has been attained!");
      return;
    }
    const std::string entry(Trim_Right(line));
    std::string folder, file;
    if (const std::size_t k = entry.rfind(sep); k != std::string::npos) {
      folder = entry.substr(0, k);
      file = orbelin::text::Adjust_Left(entry.substr(k + 1));
    } else {
      file = orbelin::text::Adjust_Left(entry);
    }
    // An entry with a folder is used as written: "/data/b.xy" splits into "/data" and "b.xy" for
    // the record but is opened whole.
    const std::string full = folder.empty() ? buffer_folder + sep + file : entry;
    std::cout << " Reading file: " << full << '\n';
    // The count grows before the read because pattern() and record() are addressed by the new
    // profile's number.
    ++st.nperfiles;
    Diffraction_Pattern& p = st.pattern(st.nperfiles);
    p = Diffraction_Pattern{};
    orbelin::patterns::Init_Err_Pattern();
    orbelin::patterns::Read_Pattern_File(full, p, format_name);
    if (orbelin::patterns::Pattern_Error.flag) {
      Error_Message_Box("ERROR Opening file: " + file + '\r' +
                        std::string(Trim_Right(orbelin::patterns::Pattern_Error.message)));
      // The profiles of this buffer are dropped; those loaded before stay.
      st.nperfiles = old_count;
      // Leaves the loop with the count back at old_count, so the flag set after the loop comes out
      // false.
      break;
    }
    orbelin::patterns::Set_Pattern_Mode(p, "DATA");
    Profile_File_Record& r = st.record(st.nperfiles);
    Init_Profile_File_Record(r);
    r.file_name = file.substr(0, Profile_File_Record::name_length);
    r.file_path = folder.substr(0, Profile_File_Record::name_length);
    Set_Profile_Kind(r, "DATA");
    r.refl_code = std::vector<int>{};
    r.refl_phase = std::vector<int>{};
    r.refl_pos = std::vector<float>{};
    r.refl_label = std::vector<std::string>{};
    std::string message;
    // A profile that fails here gives back only its own slot, and the next entry reuses it; a
    // failed read ends the whole load instead.
    if (Setup_XSpace(st, p, r, message) != 0) {
      Error_Message_Box(message.substr(0, 200));
      --st.nperfiles;
    }
    data = read_line(in, line) && !Trim_Right(line).empty();
  }
  // True only if no profile was loaded before and this buffer brought at least two.
  st.Uniform_Profiles = old_count == 0 && st.nperfiles >= 2;
}

void Save_Buffer_File(Plotter_State& st) {
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Save;
  request.title = "Save Buffer Data File";
  request.filter = "Buffer Data File (*.buf)|*.buf|";
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return;
  const std::string path = choice.path.substr(0, 200);
  if (guikit::File_Exists(path)) {
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Stop, 2,
                        "The file exist,\rDo you want overwrite it?", "Over Write BUF file?");
    if (guikit::Last_Button() != guikit::Button_Yes) return;
  }
  // Opening truncates the file, so the question about overwriting has to come first.
  std::ofstream out(path, std::ios::trunc);
  if (!out.is_open()) return Error_Message_Box("Unable to write buffer file!");
  for (int i = 1; i <= st.nperfiles; ++i) {
    const Profile_File_Record& r = st.record(i);
    if (Profile_Kind(r) != "DATA") continue;
    out << Trim_Right(r.file_path) << st.config.dir_sep << Trim_Right(r.file_name) << '\n';
  }
}

}  // namespace plotter
