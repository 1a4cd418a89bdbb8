/*
 * Gives the kit its processes, paths and files, and reports failure through return values: false,
 * -1, an empty string or the error text of a Process_Result. Show_Document and
 * Start_Console_Program both lead to Start, which records the call and then uses the backend's own
 * start or, without one, forks in start_process. Find_Program is the lookup they share: a name
 * with a slash is a path, and another name is sought in this program's folder and then along PATH.
 * Suite files are found below the folder the caller names, or beside this program when that is
 * blank.
 */
#include "guikit/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "guikit/kit_state.h"

namespace fs = std::filesystem;

namespace guikit {

namespace {

// A static inside a function exists from its first use, whatever the order in which other static
// objects are built.
std::vector<std::string>& arguments() {
  static std::vector<std::string> a;
  return a;
}

fs::path path_of(std::string_view p) { return fs::path(std::string(p)); }

bool executable(const fs::path& p) {
  std::error_code ec;
  // The check for a regular file is needed because X_OK also succeeds on a folder that may be
  // searched.
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Writes all of a buffer to a descriptor (the child's report of a failed exec).
void write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // A write may take fewer bytes than asked, so the rest is offered again; on an error the child
    // has nowhere else to report and gives up.
    ssize_t k = ::write(fd, p, n);
    if (k <= 0) return;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

Process_Result start_process(const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder, bool wait) {
  Process_Result r;
  // Looked up before the fork, so a missing program is answered with the places searched and no
  // process is made.
  std::string exe = Find_Program(program);
  if (exe.empty()) {
    r.error = "Program not found: " + program + " (" + Program_Places(program) + ")";
    return r;
  }
  // The program sees the name as the caller gave it in argv[0], while execv gets the path that was
  // found.
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must not change from here until execv. Building them
  // before the fork also spares the child any allocation, which could block if another thread held
  // the allocator's lock.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child reports a failed chdir or exec through a pipe closed on exec.
  int report[2];
  // The pipe tells the two outcomes apart: a successful exec closes the write end and the parent
  // reads 0 bytes, while a failure sends the child's errno as one int.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    r.error = std::strerror(errno);
    return r;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    r.error = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return r;
  }
  if (pid == 0) {
    ::close(report[0]);
    if (!wait) {
      // A grandchild runs the program so that nobody has to collect it.
      pid_t inner = ::fork();
      if (inner < 0) {
        // Saved at once, since the write may change errno.
        int e = errno;
        write_all(report[1], &e, sizeof e);
        ::_exit(127);
      }
      // The middle process leaves immediately, so the waitpid below returns soon and the system
      // adopts the grandchild, which then starts a session of its own.
      if (inner > 0) ::_exit(0);
      ::setsid();
    }
    // Changed in the child, so the current folder of this program stays as it is.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      int e = errno;
      write_all(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execv(exe.c_str(), argv.data());
    int e = errno;
    write_all(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  // The read ends when every copy of the write end is closed, so the parent must have closed its
  // own first or it would wait for ever.
  int child_errno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // The direct child is collected in both modes: with wait it is the program itself, so this lasts
  // until it ends; without, it is the short-lived middle process.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof child_errno)) {
    r.error = "Cannot start " + exe + ": " + std::strerror(child_errno);
    return r;
  }
  r.started = true;
  if (wait) {
    if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
    // A program killed by signal 9 reports 137, the convention of shells.
    if (WIFSIGNALED(status)) r.exit_status = 128 + WTERMSIG(status);
  }
  return r;
}

}  // namespace

std::vector<std::string> Split_Command_Line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // "any" records that a word has begun, even an empty one: a "" b gives three words, the middle
  // one empty. Quotes may also stand inside a word: x"y z" gives the single word xy z. Blanks
  // alone separate words, and an unclosed quote takes the rest of the line.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

Process_Result Start(std::string_view program, const std::vector<std::string>& args,
                     std::string_view folder, bool wait) {
  std::vector<int> numbers{wait ? 1 : 0};
  std::vector<std::string> texts{std::string(program), std::string(folder)};
  texts.insert(texts.end(), args.begin(), args.end());
  Record("start", numbers, texts);
  const Backend& b = Kit().backend;
  // A backend with its own start replaces the real one completely; the scripted backend relies on
  // this to run nothing.
  if (b.start) return b.start(std::string(program), args, std::string(folder), wait);
  return start_process(std::string(program), args, std::string(folder), wait);
}

namespace {

// Terminals and the options that keep the window open when the program
// ends (so that its last messages can be read) and that run the command
// following them.
struct Known_Terminal {
  const char* name;
  std::vector<std::string> options;
};
// The order is the order of preference. Each list ends with the option that the command follows,
// so the program and its arguments can simply be appended.
const std::vector<Known_Terminal>& known_terminals() {
  static const std::vector<Known_Terminal> t = {
      {"xterm", {"-hold", "-e"}},          {"konsole", {"--hold", "-e"}},
      {"xfce4-terminal", {"--hold", "-x"}}, {"gnome-terminal", {"--wait", "--"}},
      {"x-terminal-emulator", {"-e"}},
  };
  return t;
}

}  // namespace

std::vector<std::string> Console_Terminal(std::string_view configured) {
  std::vector<std::string> words = Split_Command_Line(configured);
  // A configured terminal is used with the options written there and none added, so the setting
  // must include the one that introduces the command. If it is not found, the result is empty and
  // the known terminals are not tried.
  if (!words.empty()) return Find_Program(words.front()).empty() ? std::vector<std::string>{} : words;
  for (const Known_Terminal& t : known_terminals()) {
    if (Find_Program(t.name).empty()) continue;
    words = {t.name};
    words.insert(words.end(), t.options.begin(), t.options.end());
    return words;
  }
  return {};
}

Process_Result Start_Console_Program(std::string_view program, const std::vector<std::string>& args,
                                     std::string_view folder, bool wait, std::string_view terminal) {
  Process_Result r;
  // Resolved before any terminal opens, so a missing program comes back as an error and not as a
  // message inside a new window.
  const std::string exe = Find_Program(program);
  if (exe.empty()) {
    r.error = "Program not found: " + std::string(program) + " (" + Program_Places(program) + ")";
    return r;
  }
  std::vector<std::string> words = Console_Terminal(terminal);
  if (words.empty()) {
    // With no terminal window to be had, a program already attached to a terminal runs the command
    // right there.
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return Start(exe, args, folder, wait);
    // An empty result from Console_Terminal has two causes; splitting the setting again tells a
    // named terminal that is missing from none being installed.
    const std::vector<std::string> named = Split_Command_Line(terminal);
    if (!named.empty()) {
      r.error = "The terminal " + named.front() + " that the settings name to run " + std::string(program) +
                " in was not found (" + Program_Places(named.front()) + ")";
    } else {
      std::string names;
      for (const Known_Terminal& t : known_terminals()) names += std::string(names.empty() ? "" : ", ") + t.name;
      r.error = "No terminal window to run " + std::string(program) + " in was found (looked for " + names +
                " along PATH)";
    }
    return r;
  }
  const std::string term = words.front();
  // The first word becomes the program and the others its leading arguments: xterm gets -hold, -e,
  // the found path and then args. The result therefore describes the terminal's process.
  words.erase(words.begin());
  words.push_back(exe);
  words.insert(words.end(), args.begin(), args.end());
  return Start(term, words, folder, wait);
}

Process_Result Show_Document(std::string_view path) {
#ifdef __APPLE__
  return Start("open", {std::string(path)}, {}, false);
#else
  // Not waited for, so the result tells whether the opener started, not whether the document was
  // shown.
  return Start("xdg-open", {std::string(path)}, {}, false);
#endif
}

std::string Find_Program(std::string_view program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string_view::npos)
    return executable(path_of(program)) ? std::string(program) : std::string();
  // This folder comes before PATH, so programs installed together find each other first. An empty
  // answer means the folder is unknown, and PATH alone is searched.
  if (const std::string self = Program_Folder(); !self.empty()) {
    fs::path p = fs::path(self) / std::string(program);
    if (executable(p)) return p.string();
  }
  std::string path = Environment("PATH");
  std::size_t start = 0;
  // The comparison includes the end so that an empty last entry is visited: "/bin:" yields /bin
  // and then an empty entry, which by convention means the current folder.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    fs::path p = (dir.empty() ? fs::path(".") : fs::path(dir)) / std::string(program);
    if (executable(p)) return p.string();
    start = end + 1;
  }
  return {};
}

// Wording for error messages; it has to name the same places, in the same order, as Find_Program
// searches.
std::string Program_Places(std::string_view program) {
  if (program.find('/') != std::string_view::npos)
    return "no executable file " + std::string(program) +
           "; the suite's programs are looked for in the suite folder, which QUORVANE names";
  const std::string places = Program_Folder();
  const std::string path = Environment("PATH");
  return "looked for in " + (places.empty() ? std::string() : places + " (beside this program) and ") +
         "the folders of PATH: " + (path.empty() ? std::string("(empty)") : path);
}

std::string Program_Missing(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return std::string(program) + " is not an executable file";
  return std::string(program) + " was not found beside this program or along PATH";
}

std::string Program_Folder() {
  std::error_code ec;
  // Where this link cannot be read the result is empty, and callers treat that as an unknown
  // folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

namespace {

// The suite folder as named, without its trailing blanks; empty when blank.
std::string Named_Suite(std::string_view suite_folder) {
  std::string suite(suite_folder);
  while (!suite.empty() && suite.back() == ' ') suite.pop_back();
  return suite;
}

}  // namespace

std::string Suite_File_Path(std::string_view suite_folder, std::string_view below) {
  std::string suite = Named_Suite(suite_folder);
  if (suite.empty()) suite = Program_Folder();
  // The second part must be relative, because joining an absolute path would discard the suite
  // folder.
  return suite.empty() ? std::string() : (fs::path(suite) / std::string(below)).string();
}

Suite_File Find_Suite_File(std::string_view suite_folder, std::string_view below) {
  const bool named = !Named_Suite(suite_folder).empty();
  const std::string path = Suite_File_Path(suite_folder, below);
  Suite_File f;
  if (path.empty()) {
    f.places = "nowhere: QUORVANE, which names the suite folder, is not set";
    return f;
  }
  // The path is filled just when the file exists, while the places are filled either way, so an
  // empty path is the sign of failure and the text explains it.
  if (File_Exists(path)) f.path = path;
  f.places = path + (named ? " (in the suite folder, which QUORVANE names)"
                           : " (beside the program: QUORVANE, which names the suite folder, is not set)");
  return f;
}

std::string OS_Kind() { return "UNIX"; }

std::string OS_Name() {
#ifdef __APPLE__
  return "MAC";
#else
  return "LIN";
#endif
}

char Path_Separator() { return '/'; }

void Set_Command_Line(int argc, const char* const* argv) {
  // Cleared first, so a second call replaces the arguments; the program's own name in argv[0] is
  // left out.
  arguments().clear();
  for (int i = 1; i < argc; ++i) arguments().emplace_back(argv[i]);
}

std::vector<std::string> Command_Arguments() { return arguments(); }

// An unset variable and one set to nothing both give an empty string.
std::string Environment(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string Current_Folder() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

std::string Path_In(std::string_view folder, std::string_view name) {
  const std::size_t last = folder.find_last_not_of(' ');
  // A blank folder means the current one, and trailing blanks are dropped: "/tmp  " with "a.txt"
  // gives /tmp/a.txt.
  std::string start = last == std::string_view::npos ? Current_Folder() : std::string(folder.substr(0, last + 1));
  if (start.empty() || start.back() != Path_Separator()) start += Path_Separator();
  return start + std::string(name);
}

bool Change_Folder(std::string_view path) {
  std::error_code ec;
  fs::current_path(path_of(path), ec);
  return !ec;
}

bool Make_Folder(std::string_view path) {
  std::error_code ec;
  fs::create_directories(path_of(path), ec);
  // create_directories returns false for a folder that already exists, so the answer is taken from
  // the folder itself and an existing one counts as success.
  return fs::is_directory(path_of(path), ec);
}

bool File_Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(path_of(path), ec);
}

bool Folder_Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_directory(path_of(path), ec);
}

bool Copy_File(std::string_view from, std::string_view to, bool overwrite) {
  std::error_code ec;
  // Without overwrite, an existing target makes the copy fail and the result false.
  auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(path_of(from), path_of(to), options, ec) && !ec;
}

bool Delete_File(std::string_view path) {
  std::error_code ec;
  // Folders are refused here. A link to a regular file passes, and then the link is removed, not
  // the file it leads to.
  if (!fs::is_regular_file(path_of(path), ec)) return false;
  return fs::remove(path_of(path), ec);
}

long long File_Size(std::string_view path) {
  std::error_code ec;
  auto n = fs::file_size(path_of(path), ec);
  return ec ? -1 : static_cast<long long>(n);
}

long long File_Time(std::string_view path) {
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtime);
}

bool Read_Only(std::string_view path) {
  std::error_code ec;
  auto p = fs::status(path_of(path), ec).permissions();
  if (ec) return false;
  // Looks at the owner's write bit alone, not at whether this process could write; a file that
  // cannot be examined counts as not read-only.
  return (p & fs::perms::owner_write) == fs::perms::none;
}

bool Set_Read_Only(std::string_view path, bool read_only) {
  std::error_code ec;
  // Removing takes the write right from everyone, but adding gives it back to the owner alone:
  // mode 664 becomes 444 and then 644.
  auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (read_only)
    fs::permissions(path_of(path), write, fs::perm_options::remove, ec);
  else
    fs::permissions(path_of(path), fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

bool Wildcard_Match(std::string_view pattern, std::string_view name) {
  // Iterative match with backtracking over the last star.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes after it:
      // "*.txt" on "a.txt.txt" first stops at the inner .txt and then moves on to the final one.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> List_Files(std::string_view pattern, std::string_view folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be read gives an empty list, and an error on the way ends the list early.
  for (fs::directory_iterator it(path_of(folder), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (Wildcard_Match(pattern, name)) out.push_back(name);
  }
  // The system lists entries in no fixed order. Sorting goes by character code, so "B" comes
  // before "a".
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace guikit
