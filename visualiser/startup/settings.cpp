#include "visualiser/startup/settings.h"

#include <fstream>
#include <sstream>
#include <string>

#include "guikit/system.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace visualiser::startup {

namespace text = orbelin::text;

namespace {

constexpr std::size_t Folder_Length = 150;

// The name of the settings file; `reading` picks the read spelling.
std::string Settings_Name(state::Quendra_State& st, bool reading, bool make_folder) {
  const std::string sep = st.Path_Sep;
  if (st.OS_Kind == "UNIX") {
    const std::string folder = guikit::Environment("HOME") + sep + ".zxq";
    if (make_folder && !guikit::Folder_Exists(folder)) guikit::Make_Folder(folder);
    return folder + sep + "qndv.set";
  }
  const std::string name = reading ? "QndV.set" : "qndv.set";
  const std::string suite(text::Trim_Right(st.Suite_Folder));
  return suite.empty() ? name : suite + sep + name;
}

}  // namespace

void LOAD_SETTINGS_QNDV(state::Quendra_State& st) {
  st.Suite_Folder = guikit::Environment("QUORVANE");
  st.OS_Kind = guikit::OS_Kind() == "WIND" ? "WIND" : "UNIX";
  st.Path_Sep = std::string(1, guikit::Path_Separator());
  st.Settings_File = Settings_Name(st, true, false);
  st.Work_Folder = guikit::Current_Folder();
  std::ifstream in(st.Settings_File);
  if (!in) return;
  std::string record;
  while (std::getline(in, record)) {
    if (!record.empty() && record.back() == '\r') record.pop_back();
    // Whole lines and values: the folder written is read back however long.
    const std::string line = text::Adjust_Left(record);
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    if (text::Lower_Case(line.substr(0, 5)) != "lastd") continue;
    const std::size_t equals = line.find('=');
    std::string value =
        equals == std::string::npos ? "" : text::Adjust_Left(line.substr(equals + 1));
    value = std::string(text::Trim_Right(value));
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
  st.Last_Folder = guikit::Current_Folder();
  // The file is replaced only once the new text is whole on disk.
  std::ostringstream out;
  out << "! Last Working Directory \n"
      << "  LastDirectory = " << text::Trim_Right(st.Last_Folder) << '\n'
      << "   \n";
  std::string reason;
  if (text::Replace_File(st.Settings_File, out.str(), reason) != text::Replace_Outcome::Done)
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1,
                        "The settings file " + st.Settings_File + " could not be written: " + reason, "Quendra");
  if (!text::Trim_Right(st.Work_Folder).empty()) guikit::Change_Folder(st.Work_Folder);
}

}  // namespace visualiser::startup
