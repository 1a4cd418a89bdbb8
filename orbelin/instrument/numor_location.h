#pragma once
// Where numor files are found: the data folder of the institute's archive,
// the numor folder of one instrument, the temporary folder where compressed
// numors are expanded, and the folder of instrument geometry files; the
// search of a numor in the archive and the expansion of a compressed copy.
//
// The archive below the data folder: a folder per reactor cycle (YYC, the
// last two digits of the year and the cycle 1..7) and the folders "data" and
// "data-1"; in each, a folder per instrument (lower case); for nx02, nx13,
// nx07, nx10, nx12 and nx11 one further folder "<instrument>_<second digit of
// the numor>"; the numor files named by six digits, compressed copies with
// ".Z".
//
// Safety: an instrument name holds only letters, digits, "_" and "-", and
// every candidate path stays inside the data folder; a compressed copy is
// expanded by running the archiver's words (Decompress_Command, then the
// compressed path) as a program, without a command interpreter, its standard
// output going into a file this module opens in a private folder under the
// temporary folder (removed at exit); a failing or silent archiver is an
// error.  No folder is built in: without QXVDATA there is no data folder.
//
// Folder texts end with the platform's separator once set and not blank.
// Failures go to Instrm_Error.  None of the existence tests touches the
// library's Work_Directory.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orbelin::instrument {

// The cycle walk: two-digit year and cycle number.
struct Cycle_State_Type {
  int year = 0;
  int cycle = 0;
};
// The state of the numor-location module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Numor_Location_Module_State {
  std::string Data_Directory;
  bool Data_Directory_Exists = false;
  std::string Temp_Directory;
  bool Temp_Directory_Exists = false;
  std::string Numor_Directory;
  bool Numor_Directory_Exists = false;
  std::string Geometry_Directory;  // blank: the current folder
  bool Geometry_Directory_Exists = false;
  std::string Cycle_Text;  // the cycle name last built by Set_Numor_Directory
  // The program and its first arguments that write the expanded content of a
  // compressed file (given after them) to standard output; words in double
  // quotes may hold blanks.  "7z e -y -so" when blank on first use.
  std::string Decompress_Command;
  Cycle_State_Type Cycle_State;
  // The year a cycle walk starts from; the local clock's year when empty.
  std::function<int()> Cycle_Clock;
};
inline Numor_Location_Module_State Numor_Location_Module;
inline std::string& Data_Directory = Numor_Location_Module.Data_Directory;
inline bool& Data_Directory_Exists = Numor_Location_Module.Data_Directory_Exists;
inline std::string& Temp_Directory = Numor_Location_Module.Temp_Directory;
inline bool& Temp_Directory_Exists = Numor_Location_Module.Temp_Directory_Exists;
inline std::string& Numor_Directory = Numor_Location_Module.Numor_Directory;
inline bool& Numor_Directory_Exists = Numor_Location_Module.Numor_Directory_Exists;
inline std::string& Geometry_Directory = Numor_Location_Module.Geometry_Directory;
inline bool& Geometry_Directory_Exists = Numor_Location_Module.Geometry_Directory_Exists;
inline std::string& Cycle_Text = Numor_Location_Module.Cycle_Text;
inline std::string& Decompress_Command = Numor_Location_Module.Decompress_Command;
inline Cycle_State_Type& Cycle_State = Numor_Location_Module.Cycle_State;
inline std::function<int()>& Cycle_Clock = Numor_Location_Module.Cycle_Clock;

// Every folder, flag, the command, the cycle state and the clock back to
// their state at program start; the private folder of expanded copies is
// removed.
void Reset_Numor_Location();

// Sets Data_Directory; a blank path gives a blank folder that counts as
// existing (the current folder).  A missing folder: "The QXV directory:
// '<path>' doesn't exist" (the folder is kept, the flag false).
void Set_Data_Directory(std::string_view path);
// Data_Directory from QXVDATA (blank, and not existing, when unset).
void Set_Data_Directory_From_Env();
// Temp_Directory from TEMP, else TMP, else USERPROFILE, else the system's
// temporary folder.
void Set_Temp_Directory();
// Set_Data_Directory_From_Env, then Set_Temp_Directory.
void Set_Default_Data_Directory();

// Numor_Directory from a working folder (used as given), or from the data
// folder, the cycle of year and cycle (both given) or "data", and the
// instrument folder (lower case).  Errors: "Provided working directory
// string is empty", "A working directory or an instrument name must be at
// least provided.", "An instrument name must be at least provided", an
// invalid instrument name, "The INSTRM directory: '<folder>' doesn't exist"
// (the folder then blank).
void Set_Numor_Directory(std::optional<std::string_view> work_dir = std::nullopt,
                         std::optional<std::string_view> instrument = std::nullopt,
                         std::optional<int> year = std::nullopt,
                         std::optional<int> cycle = std::nullopt);
// Geometry_Directory; without a path the current folder.  A missing folder:
// "The INSTRM Geometry directory doesn't exist, current directory assumed".
void Set_Geometry_Directory(std::optional<std::string_view> path = std::nullopt);

// The lower-case instrument folder name, or false (Instrm_Error set naming
// the name) when the name holds anything but letters, digits, "_" and "-".
bool Instrument_Folder(std::string_view instrument, std::string& folder);

// Searches numor (0..999999) of the instrument: with year and cycle their
// cycle folder first (plain, then ".Z"), then "data" and "data-1" (plain),
// then the cycle walk from cycle 7 of the current year back to year 73
// (plain, then ".Z").  path: the file to read (an expanded copy for a ".Z"
// file), blank when none; archive_path: the archive file found.  Sets the
// folders up from the environment until the data folder is found.  Clears
// Instrm_Error first; a numor found nowhere is no error, an invalid
// instrument name or a failed expansion is.
void Find_Numor_File(int numor, std::string_view instrument, std::string& path,
                     std::optional<int> year = std::nullopt,
                     std::optional<int> cycle = std::nullopt, std::string* archive_path = nullptr);

void Set_Decompress_Command(std::string_view command);

// The cycle folder name YYC of the walk: restart true starts at cycle 7 of
// the current year, false keeps the state, absent steps back one cycle;
// blank once the walk passes year 73.
void Cycle_Directory_Name(std::string& name, std::optional<bool> restart = std::nullopt);

// Lines before the first frame marker line (ten S), and the lines of the
// first frame, its marker included.  Errors: " The file <f> does not exist.",
// " <f> has no header.", " <f> has no frame.".  The file is closed again.
void Get_Header_Frame_Lines(const std::string& file, int& header_lines, int& frame_lines);

}  // namespace orbelin::instrument
