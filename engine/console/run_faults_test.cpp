// The whole program on copies of the corundum example under conditions that
// make a run fail: its exit status, the control file it leaves and the
// messages that name the cause.  The runs that need a limit of the process
// (a file-size limit standing for a full disk, another user) run in a child
// process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

fs::path example(const std::string& file) {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
         "corundum" / file;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The corundum example in a scratch folder, with its control file changed
// by `edit` (each pair: a text of the file and its replacement).
using Edits = std::vector<std::pair<std::string, std::string>>;
struct Corundum {
  Scratch_Folder dir;
  std::string pcr;
  explicit Corundum(const Edits& edit = {}) {
    pcr = read_file(example("corundum.pcr"));
    for (const auto& [from, to] : edit) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write("corundum.pcr", pcr);
    fs::copy_file(example("corundum.dat"), dir.path / "corundum.dat");
  }
  fs::path path(const std::string& name) const { return dir.path / name; }
  // Replaces the text `from` of the data file by `to`.
  void edit_data(const std::string& from, const std::string& to) const {
    std::string data = read_file(path("corundum.dat"));
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) data.replace(at, from.size(), to);
    dir.write("corundum.dat", data);
  }
};

struct Outcome {
  int status = -1;
  std::string console;
};

// The program on `args` in `folder`, in this process.
Outcome run_here(const fs::path& folder, const std::vector<std::string>& args) {
  run::testing::Captured_Context c;
  c.rc.Work_Folder = folder.string() + "/";
  Outcome o;
  try {
    o.status = Console_Main(c.rc, args, Engine_Job_Hooks());
  } catch (const run::Program_Stop& s) {
    o.status = s.status;
  }
  o.console = c.text();
  return o;
}

// The same in a child process whose files cannot grow beyond `limit` bytes
// (writes beyond it fail with EFBIG, as on a full disk) and, with `as_other`,
// that runs as another user when this one is the superuser.
Outcome run_in_child(const fs::path& folder, const std::vector<std::string>& args,
                     rlim_t limit = RLIM_INFINITY, bool as_other = false) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    if (as_other && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    const Outcome o = run_here(folder, args);
    const std::string text = std::to_string(o.status) + "\n" + o.console;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Outcome o;
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || text.empty()) return o;
  const std::size_t eol = text.find('\n');
  o.status = std::stoi(text.substr(0, eol));
  o.console = text.substr(eol + 1);
  return o;
}

TEST(RunFaults, RunsThatStopBeforeTheirResultsExitNonZero) {
  // An atom of zero occupancy whose B is refined: B has no derivative.
  Corundum c(Edits{{"0.68000   0.50000", "0.68000   0.00000"}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(o.console.find("Singular matrix!!, problem with X_O_ph1"), std::string::npos) << o.console;
  EXPECT_NE(o.status, 0);
  EXPECT_EQ(read_file(c.path("corundum.pcr")), c.pcr);
}

// A run whose files cannot all be written: every size limit below the size
// of some file of the run ends with that file named and a non-zero status,
// and the control file is the complete old one or the complete new one.
TEST(RunFaults, AFullDiskIsReportedAndKeepsTheControlFileWhole) {
  const std::vector<std::pair<std::string, std::string>> short_run = {{"  20  0.10", "   3  0.10"}};
  Corundum full(short_run);
  const Outcome whole = run_in_child(full.dir.path, {"corundum"});
  ASSERT_EQ(whole.status, 0) << whole.console;
  const std::string new_pcr = read_file(full.path("corundum.pcr"));
  std::map<std::string, std::uintmax_t> sizes;
  for (const auto& e : fs::directory_iterator(full.dir.path))
    if (e.path().filename() != "corundum.dat") sizes[e.path().filename().string()] = e.file_size();
  ASSERT_GE(sizes.size(), 4u);  // the control file, listing, summary and profile file
  std::vector<rlim_t> limits = {0, 512};
  for (const auto& [name, size] : sizes) limits.push_back(static_cast<rlim_t>(size - 1));
  for (const rlim_t limit : limits) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Corundum c(short_run);
    const Outcome o = run_in_child(c.dir.path, {"corundum"}, limit);
    EXPECT_NE(o.status, 0) << o.console;
    bool named = false;
    for (const auto& [name, size] : sizes)
      if (size > limit)
        named = named || o.console.find(" => Error writing file: " + name + ": File too large") !=
                             std::string::npos ||
                (name == "corundum.pcr" &&
                 o.console.find("The new parameters could not be written to the control file") !=
                     std::string::npos);
    EXPECT_TRUE(named) << o.console;
    const std::string left = read_file(c.path("corundum.pcr"));
    EXPECT_TRUE(left == c.pcr || left == new_pcr);
    for (const auto& e : fs::directory_iterator(c.dir.path))
      EXPECT_NE(e.path().filename().string().rfind(".corundum.pcr.", 0), 0u) << e.path();
  }
}

// The temporary files of a control-file replacement that was killed are
// removed by the next run of that control file, and only they.
TEST(RunFaults, StaleTemporariesOfTheControlFileAreRemoved) {
  Corundum c(Edits{{"  20  0.10", "   1  0.10"}});
  for (const char* name : {".corundum.pcr.a1B2c3", ".corundum.new.Zz9yY8"}) c.dir.write(name, "old");
  for (const char* name : {".corundum.pcr.a1B2c", ".corundum.pcr.a1B2c3d", ".other.pcr.a1B2c3",
                           "corundum.pcr.a1B2c3"})
    c.dir.write(name, "kept");
  fs::create_directory(c.path(".corundum.pcr.folder"));
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  EXPECT_FALSE(c.dir.exists(".corundum.pcr.a1B2c3"));
  EXPECT_FALSE(c.dir.exists(".corundum.new.Zz9yY8"));
  for (const char* name : {".corundum.pcr.a1B2c", ".corundum.pcr.a1B2c3d", ".other.pcr.a1B2c3",
                           "corundum.pcr.a1B2c3", ".corundum.pcr.folder"})
    EXPECT_TRUE(c.dir.exists(name)) << name;
}

// A control file that cannot be written is refused as such, before the run.
TEST(RunFaults, AReadOnlyControlFileIsRefusedByName) {
  Corundum c;
  fs::permissions(c.dir.path, fs::perms::all);
  fs::permissions(c.path("corundum.dat"), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(c.path("corundum.pcr"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Outcome o = run_in_child(c.dir.path, {"corundum"}, RLIM_INFINITY, true);
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.console.find(" => The control file corundum.pcr cannot be written (Permission denied)"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(read_file(c.path("corundum.pcr")), c.pcr);
}

// A data file that is no regular file is named for what it is.
TEST(RunFaults, ADataFileThatIsNoFileIsNamedForWhatItIs) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
      {"a character device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"a symbolic link that leads nowhere", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum c;
    fs::remove(c.path("corundum.dat"));
    k.make(c.path("corundum.dat"));
    const Outcome o = run_here(c.dir.path, {"corundum"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.console.find(std::string(" The data file: corundum.dat is ") + k.what),
              std::string::npos)
        << o.console;
  }
}

// Input values the run cannot use stop it before the cycles, naming the
// value and its place, with a non-zero status and the control file as it
// was.
TEST(RunFaults, UnusableInputValuesAreRefusedByName) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> pcr;  // edits of the control file
    std::pair<std::string, std::string> data;               // an edit of the data file
    std::vector<const char*> messages;
  };
  const std::vector<Case> cases = {
      {"a codeword too large for a parameter number",
       {{"  0.00000   11.00  0.00000", "  0.00000   21474836481.0  0.00000"}},
       {},
       {"Error in a code:", "Parameter: Zero"}},
      {"a codeword of 1e38", {{"  0.00000   11.00  0.00000", "  0.00000   1e38  0.00000"}}, {},
       {"Error in a code:", "Parameter: Zero"}},
      {"an absurd occupancy",
       {{"0.68000   0.50000", "0.68000   -2147483649"}},
       {},
       {" => Value out of range: Occ_O_ph1 = -2.147484e+09"}},
      {"a zero wavelength", {{" 1.594000 1.594000", " 0.000000 0.000000"}}, {},
       {" => Value out of range: the wavelength Lambda1 of pattern 1 = 0"}},
      {"a refined wavelength of zero",
       {{"0.000000    0.00   0", "0.000000  161.00   0"}, {"      15    !Number", "      16    !Number"}},
       {},
       {" => Value out of range: the refined wavelength of pattern 1 = 0"}},
      {"abscissae that do not increase",
       {},
       {"   10.0500        505.0", "    9.0500        505.0"},
       {"corundum.dat", "field x of point 2", "not above the one before it"}},
      {"an abscissa beyond 180 degrees",
       {},
       {"  150.0000        389.0", "  190.0000        389.0"},
       {" Abscissa out of range", "file corundum.dat, field abscissa of point 3401",
        "lies outside -180 < 2theta < 180 (data format Ins 10)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum c(k.pcr);
    if (!k.data.first.empty()) c.edit_data(k.data.first, k.data.second);
    const Outcome o = run_here(c.dir.path, {"corundum"});
    EXPECT_NE(o.status, 0);
    for (const char* m : k.messages) EXPECT_NE(o.console.find(m), std::string::npos) << m << "\n" << o.console;
    EXPECT_EQ(o.console.find("CYCLE:"), std::string::npos);
    EXPECT_EQ(read_file(c.path("corundum.pcr")), c.pcr);
  }
}

// Points with negative counts or sigmas not above 0 keep their weights and
// get one warning line; a window of peaks wider than the pattern covers it.
TEST(RunFaults, QuestionablePointsAndWindowsRunToTheEnd) {
  Corundum c(Edits{{"  20  0.10", "   1  0.10"}, {"80.000 10.0000", "80.000 1e30   "}});
  c.edit_data("   10.0500        505.0     22.472", "   10.0500         -5.0      0.000");
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  const std::string listing = read_file(c.path("corundum.out"));
  EXPECT_NE(listing.find(" => Warning: 1 points with a negative count or a sigma not above 0; "
                         "the first: file corundum.dat, line 8, x 10.0500, count -5.00000, sigma 0.00000"),
            std::string::npos)
      << listing.substr(listing.find("Reading Intensity"), 2000);
}

}  // namespace
}  // namespace engine::console
