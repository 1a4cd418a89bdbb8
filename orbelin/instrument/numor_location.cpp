/*
 * Keeps the folders in which numors are looked for and finds the file of a given numor, expanding
 * a compressed copy when there is no plain one. The setters store a folder closed by a separator,
 * together with a flag telling whether it exists; Find_Numor_File builds its candidates from these
 * and from the names given by Cycle_Directory_Name. Expanded copies go into one private folder,
 * which lasts until the program exits or Reset_Numor_Location is called, so a path to such a copy
 * must not be used after that. All this state is global and shared by the functions.
 */
#include "orbelin/instrument/numor_location.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "orbelin/instrument/numor_blocks.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/instrument/numor_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/work_directory.h"

// POSIX leaves the declaration of environ to the program. It hands our environment to the
// archiver.
extern char** environ;

namespace orbelin::instrument {

namespace fs = std::filesystem;
using support::Fail;

namespace {

constexpr std::size_t path_room = 512;
constexpr const char* default_command = "7z e -y -so";

// The path without trailing blanks, cut to 512 characters, with the
// platform's separator appended unless it ends with "/" or "\"; blank stays
// blank.
std::string closed(std::string_view path) {
  std::string s(text::Trim_Right(path).substr(0, path_room));
  if (s.empty()) return s;
  if (s.back() != '/' && s.back() != '\\') s += static_cast<char>(fs::path::preferred_separator);
  return s;
}

// A blank path counts as absent, and the error code overload turns a failed query into false
// instead of an exception.
bool folder_exists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// An unset variable and a blank one both give an empty string, so callers need only one test.
std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(text::Trim_Right(std::string_view(v).substr(0, path_room)))
           : std::string();
}

// The private folder of expanded copies: created on first use under the
// temporary folder, readable by its owner only, removed at exit.
struct Private_Folder {
  std::string path;
  ~Private_Folder() { remove(); }
  // Clearing the path lets a later make() create a new folder. Errors are dropped because this
  // also runs in the destructor, which must not throw.
  void remove() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
    path.clear();
  }
  // Reuses the folder while it still exists; if something has deleted it, a new one is made.
  bool make(const std::string& base) {
    if (!path.empty() && folder_exists(path)) return true;
    path.clear();
    std::string tmpl = (fs::path(base) / "quorvane-numors-XXXXXX").string();
    // mkdtemp replaces the six X in place and creates the folder with access for the owner only,
    // so the name is taken from tmpl afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) return false;
    path = tmpl;
    return true;
  }
};
// A function-local static is built on first use and destroyed at normal exit, which removes the
// folder and the copies in it.
Private_Folder& private_folder() {
  static Private_Folder folder;
  return folder;
}

// True when the candidate, lexically normalised, lies inside the folder.
bool inside(const fs::path& folder, const fs::path& candidate) {
  // Compares whole path components after "." and ".." are resolved in the text. With the folder
  // "/d/", the candidate "/d/../x/1" becomes "/x/1" and is refused at "x".
  const fs::path base = folder.lexically_normal();
  const fs::path c = candidate.lexically_normal();
  auto b = base.begin(), e = base.end();
  auto k = c.begin();
  for (; b != e; ++b, ++k) {
    if (b->empty()) continue;  // the trailing separator of the folder
    if (k == c.end() || *k != *b) return false;
  }
  for (; k != c.end(); ++k)
    if (*k == "..") return false;
  return true;
}

// Runs the archiver on the compressed file with its standard output into
// `output`; false with Instrm_Error set when it cannot run, fails or writes
// nothing.
bool expand(const std::string& compressed, const std::string& output) {
  std::vector<std::string> words(64);
  int count = 0;
  text::Split_Words(Decompress_Command, words, count);
  if (text::String_Error.flag || count < 1)
    return Fail(" The decompress command cannot be split into words: " +
                std::string(text::Trim_Right(Decompress_Command)));
  words.resize(static_cast<std::size_t>(count));
  // Added after the split as one argument, so blanks in the file name do not break it. No shell is
  // involved, so its characters have no special meaning.
  words.push_back(compressed);
  std::vector<char*> argv;
  // argv points into words, which must not change until the spawn is done.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // O_TRUNC lets a repeated request overwrite the earlier copy, and mode 0600 keeps the file to
  // its owner.
  const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(" The expanded numor file cannot be created: " + output);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty standard input the archiver cannot wait for an answer from the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicate on descriptor 1 stays open in the child, while fd itself is closed there by
  // O_CLOEXEC.
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  // Called on each failure below, so that no empty or partial file stays under the name of a
  // numor.
  const auto discard = [&] {
    std::error_code ec;
    fs::remove(output, ec);
  };
  if (spawned != 0) {
    discard();
    return Fail(" The archiver cannot be started: " + words.front());
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated. Any other error sets status to -1,
  // reported below as "no exit status".
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      status = -1;
      break;
    }
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    discard();
    const std::string how = status != -1 && WIFEXITED(status)
                                ? "status " + std::to_string(WEXITSTATUS(status))
                                : std::string("no exit status");
    return Fail(" The archiver failed (" + how + ") expanding " + compressed);
  }
  std::error_code ec;
  // If the size cannot be read, file_size returns the largest value, not 0, so ec has to be tested
  // too.
  if (fs::file_size(output, ec) == 0 || ec) {
    discard();
    return Fail(" The archiver wrote nothing expanding " + compressed);
  }
  return true;
}

// The last three characters of year (four digits) and cycle (one digit).
std::string cycle_name(int year, int cycle) {
  // Year 2014 and cycle 3 give "20143" and so "143"; the two-digit year 14 gives "00143" and the
  // same name.
  const std::string s = text::Write_I(year, 4, 4) + text::Write_I(cycle, 1);
  return s.substr(s.size() - 3);
}

}  // namespace

void Reset_Numor_Location() {
  Data_Directory.clear();
  Data_Directory_Exists = false;
  Temp_Directory.clear();
  Temp_Directory_Exists = false;
  Numor_Directory.clear();
  Numor_Directory_Exists = false;
  Geometry_Directory.clear();
  Geometry_Directory_Exists = false;
  Cycle_Text.clear();
  Decompress_Command.clear();
  Cycle_State = {};
  Cycle_Clock = nullptr;
  private_folder().remove();
}

// A blank path is accepted and means the current folder: Data_Directory stays empty, and the paths
// built on it are relative.
void Set_Data_Directory(std::string_view path) {
  Init_Err_Instrm();
  if (text::Trim_Right(path).empty()) {
    Data_Directory.clear();
    Data_Directory_Exists = true;
    return;
  }
  Data_Directory = closed(path);
  Data_Directory_Exists = folder_exists(Data_Directory);
  if (!Data_Directory_Exists)
    Fail("The QXV directory: '" + std::string(text::Trim_Right(Data_Directory)) +
         "' doesn't exist");
}

// Unlike Set_Data_Directory this reports no error; only the flag tells whether the folder exists.
void Set_Data_Directory_From_Env() {
  Data_Directory = closed(environment("QXVDATA"));
  Data_Directory_Exists = folder_exists(Data_Directory);
}

// The first variable that is not blank decides, even if its folder does not exist; the system's
// own choice is used only when all three are blank.
void Set_Temp_Directory() {
  std::string t = environment("TEMP");
  if (t.empty()) t = environment("TMP");
  if (t.empty()) t = environment("USERPROFILE");
  if (t.empty()) {
    std::error_code ec;
    t = fs::temp_directory_path(ec).string();
  }
  Temp_Directory = closed(t);
  Temp_Directory_Exists = folder_exists(Temp_Directory);
}

void Set_Default_Data_Directory() {
  Set_Data_Directory_From_Env();
  Set_Temp_Directory();
}

bool Instrument_Folder(std::string_view instrument, std::string& folder) {
  folder = text::Lower_Case(text::Adjust_Left(instrument));
  bool ok = !folder.empty();
  // These characters exclude separators and dots, so the name stays a single path component and
  // cannot lead to another folder.
  for (char c : folder)
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
  if (!ok)
    return Fail(" Invalid instrument name: '" + std::string(text::Trim_Right(instrument)) +
                "' (only letters, digits, '_' and '-')");
  return true;
}

// A working directory takes precedence, and the other arguments are then ignored. Otherwise the
// folder is <data>/<cycle>/<instrument>, or <data>/data/<instrument> unless both year and cycle
// are given.
void Set_Numor_Directory(std::optional<std::string_view> work_dir,
                         std::optional<std::string_view> instrument, std::optional<int> year,
                         std::optional<int> cycle) {
  Init_Err_Instrm();
  if (work_dir) {
    Numor_Directory = closed(*work_dir);
    if (Numor_Directory.empty()) {
      Fail("Provided working directory string is empty");
      return;
    }
  } else {
    if (!instrument) {
      Fail("A working directory or an instrument name must be at least provided.");
      return;
    }
    if (text::Trim_Right(*instrument).empty()) {
      Fail("An instrument name must be at least provided");
      return;
    }
    std::string folder;
    if (!Instrument_Folder(*instrument, folder)) return;
    std::string middle = "data";
    if (year && cycle) {
      Cycle_Text = cycle_name(*year, *cycle);
      middle = Cycle_Text;
    }
    Numor_Directory = closed((fs::path(Data_Directory) / middle / folder).string());
  }
  Numor_Directory_Exists = folder_exists(Numor_Directory);
  if (!Numor_Directory_Exists) {
    Fail("The INSTRM directory: '" + std::string(text::Trim_Right(Numor_Directory)) +
         "' doesn't exist");
    // Cleared only after the message has used it.
    Numor_Directory.clear();
  }
}

// Without a path the current folder is meant: the name is empty and the flag is true. A folder
// that does not exist also leaves the name empty, but with the flag false and an error set.
void Set_Geometry_Directory(std::optional<std::string_view> path) {
  if (!path) {
    Geometry_Directory.clear();
    Geometry_Directory_Exists = true;
    return;
  }
  Geometry_Directory = closed(*path);
  Init_Err_Instrm();
  Geometry_Directory_Exists = folder_exists(Geometry_Directory);
  if (!Geometry_Directory_Exists) {
    Fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Geometry_Directory.clear();
  }
}

// A blank command is accepted here; Find_Numor_File then puts the default in its place.
void Set_Decompress_Command(std::string_view command) {
  Decompress_Command = std::string(command.substr(0, path_room));
}

// Steps back through the cycles, kept in Cycle_State between calls. True restarts at cycle 7 of
// the current year, no value goes one cycle back, and false repeats the current name. From 2014
// the names run 147, 146 ... 141, 137 ... 001, 997 ... 731, and then comes an empty one that ends
// the walk.
void Cycle_Directory_Name(std::string& name, std::optional<bool> restart) {
  if (restart && *restart) {
    const int year = Cycle_Clock ? Cycle_Clock() : text::Read_Clock().year;
    // The second remainder keeps the result in 0 to 99 even for a negative clock value: -1 gives
    // 99.
    Cycle_State.year = ((year % 100) + 100) % 100;
    Cycle_State.cycle = 7;
  } else if (!restart) {
    if (Cycle_State.cycle == 1) {
      Cycle_State.cycle = 7;
      Cycle_State.year = Cycle_State.year == 0 ? 99 : Cycle_State.year - 1;
    } else {
      --Cycle_State.cycle;
    }
  }
  name = Cycle_State.year == 72 ? std::string() : cycle_name(Cycle_State.year, Cycle_State.cycle);
}

// Tries the given cycle first, then the folders "data" and "data-1", then all cycles from the
// newest back. A blank path on return means that nothing usable was found, which need not set an
// error.
void Find_Numor_File(int numor, std::string_view instrument, std::string& path,
                     std::optional<int> year, std::optional<int> cycle, std::string* archive_path) {
  Init_Err_Instrm();
  path.clear();
  if (archive_path) archive_path->clear();
  if (!Data_Directory_Exists) Set_Default_Data_Directory();
  // With a data folder that already exists the defaults are not loaded, so the temporary folder
  // must have been set before; otherwise the search ends here without an error.
  if (!Data_Directory_Exists || !Temp_Directory_Exists) return;
  if (text::Trim_Right(Decompress_Command).empty()) Decompress_Command = default_command;
  std::string I;
  if (!Instrument_Folder(std::string(text::Adjust_Left(instrument)).substr(0, 8), I)) return;
  // The file name has six digits, so larger numbers have no file.
  if (numor < 0 || numor > 999999) return;
  const std::string N = text::Write_I(numor, 6, 6);
  fs::path S;
  // These instruments have subfolders named after the second of the six digits: numor 12345 is
  // "012345" and lies in "nx02_1". For the others S stays empty and adds nothing to the path.
  for (const char* extra : {"nx02", "nx13", "nx07", "nx10", "nx12", "nx11"})
    if (I == extra) S = I + "_" + N.substr(1, 1);
  const fs::path D(Data_Directory);

  const auto found = [&](const fs::path& p) {
    if (!inside(D, p)) return false;
    // Noted before the file is tested; a later candidate overwrites it, and a search without
    // result clears it at the end.
    if (archive_path) *archive_path = p.string();
    if (!file_exists(p)) return false;
    path = p.string();
    return true;
  };
  // A compressed copy: expanded into the private folder as
  // <instrument>_<cycle>_<numor>.
  const auto expanded = [&](const fs::path& plain, const std::string& cycle_folder) {
    const fs::path z = plain.string() + ".Z";
    if (!inside(D, z) || !file_exists(z)) return false;
    if (archive_path) *archive_path = z.string();
    if (!private_folder().make(Temp_Directory)) {
      Fail(" The private folder for expanded numors cannot be created in " + Temp_Directory);
      // True means that the search is over, not that it succeeded: the compressed copy exists, so
      // older cycles must not be tried. The path stays blank and the error stays set.
      return true;
    }
    // The cycle is part of the name, so copies of one numor from different cycles do not overwrite
    // each other.
    const std::string out =
        (fs::path(private_folder().path) / (I + "_" + cycle_folder + "_" + N)).string();
    if (expand(z.string(), out)) path = out;
    return true;
  };

  if (year && cycle && *year >= 0 && *year <= 9999 && *cycle >= 0 && *cycle <= 9) {
    const std::string C = cycle_name(*year, *cycle);
    const fs::path p = D / C / I / S / N;
    if (found(p) || expanded(p, C)) return;
  }
  // Only plain files are looked for in these two folders.
  for (const char* folder : {"data", "data-1"})
    if (found(D / folder / I / S / N)) return;
  std::string C;
  Cycle_Directory_Name(C, true);
  while (!C.empty()) {
    const fs::path p = D / C / I / S / N;
    if (found(p) || expanded(p, C)) return;
    Cycle_Directory_Name(C);
  }
  path.clear();
  if (archive_path) archive_path->clear();
}

// Counts the lines before the first S marker, then those from this marker up to the next one or
// the end of the file. With 30 lines, a marker, 5 lines and another marker, the results are 30 and
// 6.
void Get_Header_Frame_Lines(const std::string& file, int& header_lines, int& frame_lines) {
  Init_Err_Instrm();
  header_lines = 0;
  frame_lines = 1;
  const std::string name(text::Trim_Right(file));
  text::Text_Input in(name);
  if (!file_exists(name) || !in) {
    Fail(" The file " + name + " does not exist.");
    return;
  }
  std::string line;
  bool marker = false;
  while (std::getline(in, line)) {
    if (Marker_Type(Numor_Line(line)) == Block_S) {
      marker = true;
      break;
    }
    ++header_lines;
  }
  // Also reached when the first line is itself a marker.
  if (header_lines == 0) {
    Fail(" " + name + " has no header.");
    return;
  }
  if (marker)
    while (std::getline(in, line)) {
      if (Marker_Type(Numor_Line(line)) == Block_S) break;
      ++frame_lines;
    }
  // The count starts at 1 for the marker line, so 1 means that no marker was found or that nothing
  // stands between it and the next.
  if (frame_lines == 1) Fail(" " + name + " has no frame.");
}

}  // namespace orbelin::instrument
