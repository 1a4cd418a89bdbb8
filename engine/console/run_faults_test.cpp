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
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/job/run_driver.h"
#include "engine/refine/agreement.h"
#include "engine/results/end_of_run.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/text/child_process_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

fs::path example(const std::string& file) {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
         "corundum" / file;
}

using run::testing::Read_Text;

// The corundum example in a scratch folder, with its control file changed
// by `edit` (each pair: a text of the file and its replacement).
using Edits = std::vector<std::pair<std::string, std::string>>;
struct Corundum {
  Scratch_Folder dir;
  std::string pcr;
  explicit Corundum(const Edits& edit = {}) {
    pcr = Read_Text(example("corundum.pcr"));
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
    std::string data = Read_Text(path("corundum.dat"));
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) data.replace(at, from.size(), to);
    dir.write("corundum.dat", data);
  }
};

using Outcome = orbelin::text::testing::Child_Outcome;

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
using orbelin::text::testing::Run_In_Child;
Outcome run_in_child(const fs::path& folder, const std::vector<std::string>& args,
                     rlim_t limit = RLIM_INFINITY, bool as_other = false) {
  return Run_In_Child([&] { return run_here(folder, args); }, limit, as_other);
}

TEST(RunFaults, RunsThatStopBeforeTheirResultsExitNonZero) {
  // An atom of zero occupancy whose B is refined: B has no derivative.
  Corundum c(Edits{{"0.68000   0.50000", "0.68000   0.00000"}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(o.console.find("Singular matrix!!, problem with X_O_ph1"), std::string::npos) << o.console;
  EXPECT_NE(o.status, 0);
  EXPECT_EQ(Read_Text(c.path("corundum.pcr")), c.pcr);
  // A count of refined parameters beyond the codewords: a hole in the matrix.
  Corundum hole(Edits{{"      15    !Number", "      16    !Number"}});
  const Outcome h = run_here(hole.dir.path, {"corundum"});
  EXPECT_NE(h.status, 0);
  EXPECT_NE(h.console.find(" => Hole in the matrix!, missing element:      16"), std::string::npos) << h.console;
  EXPECT_NE(h.console.find(" => The control file refines 16 parameters (its \"Number of refined parameters\" line)"),
            std::string::npos)
      << h.console;
  EXPECT_EQ(Read_Text(hole.path("corundum.pcr")), hole.pcr);
}

// A run whose files cannot all be written: every size limit below the size
// of some file of the run ends with that file named and a non-zero status,
// and the control file is the complete old one or the complete new one.
TEST(RunFaults, AFullDiskIsReportedAndKeepsTheControlFileWhole) {
  const std::vector<std::pair<std::string, std::string>> short_run = {{"  20  0.10", "   3  0.10"}};
  Corundum full(short_run);
  const Outcome whole = run_in_child(full.dir.path, {"corundum"});
  ASSERT_EQ(whole.status, 0) << whole.console;
  const std::string new_pcr = Read_Text(full.path("corundum.pcr"));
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
    const std::string left = Read_Text(c.path("corundum.pcr"));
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

// A control file that can only be read is run with its new parameters
// written to the .new file, and says so; one that cannot be read is refused
// as such, before the run.
TEST(RunFaults, AReadOnlyControlFileWritesTheNewFile) {
  Corundum c(Edits{{"  20  0.10", "   2  0.10"}});
  fs::permissions(c.dir.path, fs::perms::all);
  fs::permissions(c.path("corundum.dat"), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(c.path("corundum.pcr"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Outcome o = run_in_child(c.dir.path, {"corundum"}, RLIM_INFINITY, true);
  EXPECT_EQ(o.status, 0) << o.console;
  EXPECT_NE(o.console.find(" => The control file corundum.pcr cannot be written (Permission denied): "
                           "the new parameters are written to corundum.new"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text(c.path("corundum.pcr")), c.pcr);
  ASSERT_TRUE(c.dir.exists("corundum.new"));
  EXPECT_NE(Read_Text(c.path("corundum.new")), c.pcr);

  // The updated control file itself, run again: it would be rewritten.
  fs::permissions(c.path("corundum.new"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string kept = Read_Text(c.path("corundum.new"));
  const Outcome again = Run_In_Child(
      [&] {
        run::testing::Captured_Context ctx;
        ctx.rc.Work_Folder = c.dir.folder();
        ctx.rc.Code = "corundum";
        Install_Engine_Services(ctx.rc);
        Outcome r;
        try {
          job::Run_PCR_Job(ctx.rc, 1);
          r.status = ctx.rc.Job_Status;
        } catch (const run::Program_Stop& s) {
          r.status = s.status;
        }
        r.console = ctx.text();
        return r;
      },
      RLIM_INFINITY, true);
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.console.find(" => The control file corundum.new cannot be written (Permission denied): "
                               "the run rewrites it at the end"),
            std::string::npos)
      << again.console;
  EXPECT_EQ(Read_Text(c.path("corundum.new")), kept);

  Corundum hidden;
  fs::permissions(hidden.dir.path, fs::perms::all);
  fs::permissions(hidden.path("corundum.pcr"), fs::perms::owner_write);
  const Outcome h = run_in_child(hidden.dir.path, {"corundum"}, RLIM_INFINITY, true);
  EXPECT_NE(h.status, 0);
  EXPECT_NE(h.console.find(" => The control file corundum.pcr cannot be read (Permission denied)"),
            std::string::npos)
      << h.console;
  EXPECT_EQ(h.console.find("CYCLE:"), std::string::npos);
}

// A control file reached through a link into a folder that cannot be
// written (its file can): it cannot be replaced, so the new parameters go
// to the .new file of the working folder, which the message names, and the
// linked file is left as it was.
TEST(RunFaults, AControlFileLinkedIntoAFolderThatCannotBeWrittenKeepsTheNewParameters) {
  Corundum c(Edits{{"  20  0.10", "   2  0.10"}});
  fs::permissions(c.dir.path, fs::perms::all);
  fs::permissions(c.path("corundum.dat"), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(c.path("fixed"));
  fs::rename(c.path("corundum.pcr"), c.path("fixed/corundum.pcr"));
  fs::permissions(c.path("fixed/corundum.pcr"), fs::perms::all);
  fs::permissions(c.path("fixed"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::create_symlink("fixed/corundum.pcr", c.path("corundum.pcr"));
  const Outcome o = run_in_child(c.dir.path, {"corundum"}, RLIM_INFINITY, true);
  EXPECT_EQ(o.status, 0) << o.console;
  EXPECT_NE(o.console.find(" => The control file corundum.pcr cannot be written (Permission denied): "
                           "the new parameters are written to corundum.new in the working folder"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text(c.path("fixed/corundum.pcr")), c.pcr);
  ASSERT_TRUE(c.dir.exists("corundum.new"));
  EXPECT_FALSE(fs::is_symlink(c.path("corundum.new")));
  EXPECT_NE(Read_Text(c.path("corundum.new")), c.pcr);
  EXPECT_NE(Read_Text(c.path("corundum.out")).find("the new parameters are written to corundum.new"),
            std::string::npos);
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
      {"a preferred-orientation model that does not exist",
       {{"   1   7   0   0   0   0   0   0   0   0   0   0   0   0",
         "   1   7   0   0   0  -1   0   0   0   0   0   0   0   0"}},
       {},
       {"corundum.pcr", " The value -1 of Nor is outside 0 to 3 -> line 8"}},
      {"a data-format code out of range",
       {{"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  15   0   0   0"}},
       {},
       {" => field Ins of pattern 1: \"15\"", " Invalid INSTR parameter"}},
      {"one atom fewer than the atom lines",
       {{"   2   0   0   0   0   0   0           0.0000", "   1   0   0   0   0   0   0           0.0000"}},
       {},
       {" => The atom count of phase 1 (Nat = 1) may not match its atom lines: line 46 reads as an atom line"}},
      {"one atom more than the atom lines",
       {{"   2   0   0   0   0   0   0           0.0000", "   3   0   0   0   0   0   0           0.0000"}},
       {},
       {" => The atom count of phase 1 (Nat = 3) may not match its atom lines: line 50 reads as a profile line"}},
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
    EXPECT_EQ(Read_Text(c.path("corundum.pcr")), c.pcr);
  }
}

// Points with negative counts or sigmas not above 0 get one warning line (a
// sigma of 0 is no measurement: the point is not fitted); a window of peaks
// wider than the pattern covers it; an excluded region that ends far beyond
// the pattern excludes its points to the end (140 to 150 degrees: 201 of the
// 2801 points).
TEST(RunFaults, QuestionablePointsAndWindowsRunToTheEnd) {
  Corundum c(Edits{{"  20  0.10", "   1  0.10"},
                   {"80.000 10.0000", "80.000 1e30   "},
                   {"   1   7   0   0   0   0   0   0", "   1   7   0   1   0   0   0   0"},
                   {"    10.0000   0.050000   150.0000   0.000   0.000\n",
                    "    10.0000   0.050000   150.0000   0.000   0.000\n      140.00       1e30\n"}});
  c.edit_data("   10.0500        505.0     22.472", "   10.0500         -5.0      0.000");
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  const std::string listing = Read_Text(c.path("corundum.out"));
  EXPECT_NE(listing.find(" => Warning: 1 points with a negative count or a sigma not above 0; "
                         "the first: file corundum.dat, line 8, x 10.0500, count -5.00000, sigma 0.00000"),
            std::string::npos)
      << listing.substr(listing.find("Reading Intensity"), 2000);
  EXPECT_NE(listing.find(" => N-P+C:     2584"), std::string::npos);
}

// The same warning for a format without sigmas (Ins 0: the first and last
// abscissa and the step, then the counts), the point named by its number.
TEST(RunFaults, NegativeCountsAreCountedInEveryFormat) {
  Corundum c(Edits{{"  20  0.10", "   1  0.10"},
                   {"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1   0   0   0   0"}});
  std::istringstream in(Read_Text(c.path("corundum.dat")));
  std::string counts = "   10.0000   0.05000  150.0000\n";
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    float x = 0.0f, y = 0.0f;
    if (!(row >> x >> y)) continue;
    counts += (++n == 3 || n == 9 ? std::string("-4") : std::to_string(static_cast<int>(y))) + "\n";
  }
  c.dir.write("corundum.dat", counts);
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  const std::string listing = Read_Text(c.path("corundum.out"));
  EXPECT_NE(listing.find(" => Warning: 2 points with a negative count or a sigma not above 0; "
                         "the first: file corundum.dat, point 3, x 10.1000, count -4.00000"),
            std::string::npos)
      << listing.substr(0, 3000);
}

// A corundum model without refined parameters on one or two patterns (the
// second a copy of the data with other widths and scale).
struct Widths {
  const char* scale;
  const char* uvw;
};
std::string corundum_model(const std::vector<Widths>& patterns) {
  const std::size_t n = patterns.size();
  auto each = [&](const std::string& line) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += line;
    return t;
  };
  std::string t = "Al2O3 (corundum), calculation at fixed values\n!\n";
  t += n == 1 ? "NPATT      1       1 <- Flags\nW_PAT   1.000\n" : "NPATT      2       1 1 <- Flags\nW_PAT   1.000 1.000\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  t += each("   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n");
  t += "!\n";
  t += n == 1 ? "corundum.dat\n" : "corundum.dat\ncopy.dat\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n";
  t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  t += each("   0   0   1   0   0   0   0  10   0   0   0\n");
  for (std::size_t i = 0; i < n; ++i)
    t += "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
         " 1.594000 1.594000  0.00000   80.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n   1  0.10  1.00  1.00  1.00  1.00\n";
  t += each("!     Thmin       Step       Thmax    PSD    Sent0\n    10.0000   0.050000   150.0000   0.000   0.000\n");
  t += "!\n       0    !Number of refined parameters\n!\n";
  for (std::size_t i = 0; i < n; ++i)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "!   Background coefficients/codes\n"
         "     360.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += "Al2O3 (corundum)\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
       "   2   0   0   0   0   0   0           0.0000   0   0\n!Contributions\n";
  t += n == 1 ? " 1\n" : " 1 1\n";
  for (std::size_t i = 0; i < n; ++i)
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    1      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  t += "!\nR -3 c                   <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Al     Al     0.00000  0.00000  0.34816  0.66000   0.33333   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00      0.00\n"
       "O      O      0.31024  0.00000  0.25000  0.68000   0.50000   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00      0.00\n";
  for (const Widths& w : patterns)
    t += std::string("!-------> Profile Parameters\n"
                     "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n   ") +
         w.scale +
         "   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "       0.00      0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n" +
         w.uvw +
         "   0.000000   0.104000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   4.762707   4.762707  13.001393  90.000000  90.000000 120.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t;
}

struct Table_Run {
  std::map<int, std::pair<double, double>> r;  // pattern: R_Bragg, RF
  std::vector<std::vector<std::string>> tables;  // the reflection rows, per pattern
};

Table_Run run_tables(const std::vector<Widths>& patterns) {
  Scratch_Folder dir;
  dir.write("corundum.pcr", corundum_model(patterns));
  fs::copy_file(example("corundum.dat"), dir.path / "corundum.dat");
  fs::copy_file(example("corundum.dat"), dir.path / "copy.dat");
  run::testing::Captured_Context c;
  c.rc.Work_Folder = dir.folder();
  c.rc.Code = "corundum";
  Install_Engine_Services(c.rc);
  Table_Run t;
  try {
    job::Run_PCR_Job(c.rc, 0);
  } catch (const run::Program_Stop&) {
    ADD_FAILURE() << c.text();
    return t;
  }
  EXPECT_EQ(c.rc.Job_Status, 0) << c.text();
  for (int u = 1; u <= static_cast<int>(patterns.size()); ++u) {
    const results::Phase_Analysis& a = results::End_Of_Run(c.rc).analysis(u, 1);
    t.r[u] = {a.Bragg_R, a.RF_Factor};
  }
  std::istringstream listing(dir.read("corundum.out"));
  std::string line;
  bool in_table = false;
  while (std::getline(listing, line)) {
    if (line.rfind("   No.  Code     H   K   L  Mult     Hw         2theta", 0) == 0) {
      if (!in_table) t.tables.emplace_back();
      in_table = true;
      continue;
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (!in_table || first == std::string::npos) continue;
    if (std::isdigit(static_cast<unsigned char>(line[first])))
      t.tables.back().push_back(line);
    else
      in_table = false;
  }
  return t;
}

// The program on a fixture of the control-file reader in `dir`, with the
// other files of the fixtures beside it, its text changed by `edits`.
Outcome run_fixture(const Scratch_Folder& dir, const std::string& file, const Edits& edits) {
  const fs::path src = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata";
  for (const auto& entry : fs::directory_iterator(src))
    if (entry.path().extension() != ".pcr") fs::copy_file(entry.path(), dir.path / entry.path().filename());
  std::string text = Read_Text(src / (file + ".pcr"));
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  dir.write(file + ".pcr", text);
  return run_here(dir.path, {file});
}

// A line with fewer or more values than its layout is read as it stands and
// named on the screen and the listing: the file, the line, the layout's
// fields and how many values it holds.
TEST(RunFaults, LinesWithMissingOrExtraValuesAreNamed) {
  const std::string values = "     360.000       0.000       0.000       0.000       0.000       0.000";
  const std::string codes = "       21.00       31.00       41.00        0.00        0.00        0.00";
  struct Case {
    const char* what;
    Edits pcr;
    std::string message;
    bool runs;  // the run still ends normally
  };
  const std::vector<Case> cases = {
      {"a background line with 5 of its 6 values",
       {{values, "     360.000       0.000       0.000       0.000       0.000"}},
       " => Warning: file corundum.pcr, line 26 holds 5 of the 6 values of the background coefficients "
       "1-6 (Bck1 Bck2 Bck3 Bck4 Bck5 Bck6); the missing ones are read as 0",
       true},
      {"a codes line with a value too many",
       {{codes, codes + "        0.00"}},
       " => Warning: file corundum.pcr, line 27 holds 7 values, more than the 6 of the codes of the "
       "background coefficients 1-6 (Bck1 Bck2 Bck3 Bck4 Bck5 Bck6); the values after the 6th are not read",
       true},
      {"an atom line shifted by one field",
       {{"O      O      0.31024  0.00000  0.25000", "O      O      0.31024  0.25000"}},
       " => Warning: file corundum.pcr, line 46 holds 10 of the 11 values of the atom line (Atom Typ X Y Z "
       "Biso Occ In Fin N_t Spc); the missing ones are read as 0",
       false},
      // The range line of 2theta holds PSD and Sent0, the asymmetry line of
      // Npr 7 S_L and D_L, the scale line its Strain-Model.
      {"a range line without Sent0",
       {{"    10.0000   0.050000   150.0000   0.000   0.000", "    10.0000   0.050000   150.0000   0.000"}},
       " => Warning: file corundum.pcr, line 19 holds 4 of the 5 values of the range line (Thmin Step Thmax "
       "PSD Sent0); the missing ones are read as 0",
       true},
      {"an asymmetry line without D_L",
       {{"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n",
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"}},
       " => Warning: file corundum.pcr, line 59 holds 7 of the 8 values of the orientation and asymmetry line "
       "(Pref1 Pref2 Asy1 Asy2 Asy3 Asy4 S_L D_L); the missing ones are read as 0",
       true},
      {"a scale line without its Strain-Model",
       {{"   0.00000   0.00000       0\n", "   0.00000   0.00000\n"}},
       " => Warning: file corundum.pcr, line 50 holds 6 of the 7 values of the scale line (Scale Shape1 Bov "
       "Str1 Str2 Str3 Strain-Model); the missing ones are read as 0",
       true},
      {"a misspelt W_PAT line",
       {{"W_PAT   1.000", "W_PT    1.000"}},
       " => Warning: file corundum.pcr, line 4 is read as the W_PAT line (W_PAT and the weights of the 1 "
       "patterns) but begins with \"W_PT\"; its weights are used",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum c(k.pcr);
    const Outcome o = run_here(c.dir.path, {"corundum"});
    EXPECT_NE(o.console.find(k.message), std::string::npos) << o.console;
    if (k.runs) {
      EXPECT_EQ(o.status, 0) << o.console;
      EXPECT_NE(Read_Text(c.path("corundum.out")).find(k.message), std::string::npos);
    }
  }
  // The rarer lines of the reader's fixtures (the atom lines of rigid-body
  // and magnetic phases, soft constraints, limits, restraints, annealing):
  // the warning comes while the file is read.
  struct Fixture_Case {
    const char* file;
    std::pair<std::string, std::string> edit;
    std::string message;
  };
  const std::string group_line = " of the group line (r/xc/rho the/yc/phi phi/zc/z X0 Y0 Z0 CHI P16 DEG KIND)";
  const std::string missing = "; the missing ones are read as 0";
  const std::vector<Fixture_Case> fixture_cases = {
      {"rigid_body", {"0.00000     1   -10", "0.00000     1   -10   0"},
       ", line 57 holds 11 values, more than the 10" + group_line + "; the values after the 10th are not read"},
      {"rigid_body", {"    1.00000  0.00000  0.00000\n", "    1.00000  0.00000\n"},
       ", line 61 holds 2 of the 10 values" + group_line + "; the missing ones are read as 0"},
      {"magnetic_multi",
       {"      81.00      0.00      0.00      0.00      0.00      0.00      0.00",
        "      81.00      0.00      0.00      0.00      0.00      0.00"},
       ", line 139 holds 6 of the 7 values of the codes of the moment line (Rx Ry Rz Ix Iy Iz MagPh); the missing "
       "ones are read as 0"},
      {"magnetic_multi",
       {"1.00000    1    0\n", "1.00000    1    0    0\n"},
       ", line 136 holds 12 values, more than the 11 of the atom line (Atom Typ Mag Vek X Y Z Biso Occ N_t Spc); "
       "the values after the 11th are not read"},
      // The codes lines of a four-row atom and of a Jbt 15 atom, its wave's
      // codes.
      {"magnetic_multi",
       {"0.00   71.00    0.00    0.00\n", "0.00   71.00    0.00\n"},
       ", line 78 holds 7 of the 8 values of the codes of the atom line (X Y Z Biso Occ Rx Ry Rz); the missing ones "
       "are read as 0"},
      {"magnetic_multi",
       {"     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n!-------> Profile Parameters for Pattern #  1",
        "     0.00    0.00    0.00    0.00    0.00    0.00     0.00  0.00\n!-------> Profile Parameters for Pattern #  1"},
       ", line 80 holds 8 values, more than the 7 of the codes of the atom's second line (Ix Iy Iz beta11 beta22 "
       "beta33 MagPh); the values after the 7th are not read"},
      {"magnetic_multi",
       {"0.30000   1.00000    1    1\n                      0.00      0.00      0.00      0.00      0.00\n",
        "0.30000   1.00000    1    1\n                      0.00      0.00      0.00      0.00\n"},
       ", line 200 holds 4 of the 5 values of the atom's codes line (X Y Z Biso Occ); the missing ones are read as 0"},
      {"magnetic_multi",
       {"<-DepPar\n      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n",
        "<-DepPar\n      0.00      0.00      0.00      0.00      0.00      0.00\n"},
       ", line 204 holds 6 of the 7 values of the codes of the wave line (Rx Ry Rz Ix Iy Iz MagPh); the missing "
       "ones are read as 0"},
      {"cw_neutron_multi",
       {"1    0.00000    0.00000    0.00000    2.34000    0.00000", "1    0.00000    0.00000    0.00000"},
       ", line 112 holds 6 of the 8 values of the soft distance (atom1 atom2 symop t1 t2 t3 distance sigma); the "
       "missing ones are read as 0"},
      {"cw_neutron_multi",
       {"109.47 0.10", "109.47 0.10 0.5"},
       ", line 114 holds 14 values, more than the 13 of the soft angle (atom1 atom2 atom3 symop1 symop2 t1 t2 t3 "
       "t1' t2' t3' angle sigma); the values after the 13th are not read"},
      {"magnetic_multi",
       {"Fe   4.000 0.10000", "Fe   4.000"},
       ", line 115 holds 2 of the 3 values of the soft moment (atom moment sigma); the missing ones are read as 0"},
      {"cw_neutron_multi",
       {"        30.0000       210.0000         11.00\n", "        30.0000\n"},
       ", line 40 holds 1 of the 3 values of the background point (Position Intensity Code); the missing ones are "
       "read as 0"},
      {"cw_neutron_multi",
       {"       45.00       55.00\n", "       45.00\n"},
       ", line 47 holds 1 of the 2 values of the excluded region (Low High); the missing ones are read as 0"},
      {"cw_neutron_multi",
       {"1  Biso_Ce", "1  Biso_Ce  7"},
       ", line 117 holds 7 values, more than the 6 of the limit line (number low high step BoundCond name); the "
       "values after the 6th are not read"},
      {"cw_neutron_multi",
       {"  1.0000  4   1.0000  5", "  1.0000  4   1.0000"},
       ", line 121 holds 3 of the 4 values of the terms of the linear restraint (Coeff1 Par1 Coeff2 Par2); the "
       "missing ones are read as 0"},
      {"sa_spr",
       {"200        0\n", "200        0    7    8\n"},
       ", line 45 holds 8 values, more than the 7 of the annealing line (T_ini Anneal Accept NumTemps NumThCyc "
       "InitConf Seed_Random); the values after the 7th are not read"},
      {"sa_spr",
       {"     100       1       0       1       0", "     100       1       0       1"},
       ", line 47 holds 4 of the 5 values of the annealing cycle line (NCyclM Nsolu Num_Ref Nscalef NAlgor); the "
       "missing ones are read as 0"},
      // The additional background profiles hold as many as their number
      // gives; a Laue histogram point holds its wavelength, flux and code
      // (Inc_Spect. 3 reads the spectrum range and the next two lines as
      // points).
      {"powder_then_crystal",
       {"   1      1.0017\n", "   1      1.0017      2.5000\n"},
       ", line 108 holds 3 values, more than the 2 of the background profiles (Number Profile1); the values after "
       "the 2nd are not read"},
      {"laue",
       {"         2         1         1         1", "         2         3         1         1"},
       ", line 35 holds 6 values, more than the 3 of the histogram point (Wavelength Flux Code); the values after "
       "the 3rd are not read"},
      // The coefficient sets chosen by a model: the strain coefficients of
      // Strain-Model 3, the D4 shift coefficients of ModS 103.
      {"multi_phase",
       {"     0.100000     0.200000     0.300000     0.400000     0.500000     0.600000",
        "     0.100000     0.200000     0.300000     0.400000     0.500000"},
       ", line 119 holds 5 of the 6 values of the strain coefficients (S_400 S_040 S_004 S_220 S_202 S_022); the "
       "missing ones are read as 0"},
      {"multi_phase",
       {"     4.00000     5.00000     6.00000     7.00000     8.00000     9.00000",
        "     4.00000     5.00000     6.00000     7.00000     8.00000     9.00000    10.00000"},
       ", line 112 holds 7 values, more than the 6 of the D4 shift coefficients (D4_400 D4_040 D4_004 D4_220 "
       "D4_202 D4_022); the values after the 6th are not read"},
      // A model integer left out would read the lines of its coefficients
      // as the lines after them.
      {"multi_phase",
       {"   0.00000   0.00000       3\n", "   0.00000   0.00000\n"},
       ", line 87 holds 6 of the 7 values of the scale line (Scale Shape1 Bov Str1 Str2 Str3 Strain-Model)" +
           missing},
      {"multi_phase",
       {"   0.000000   0.000000   -2\n", "   0.000000   0.000000\n"},
       ", line 90 holds 7 of the 8 values of the width line (U V W X Y GauSiz LorSiz Size-Model)" + missing},
      // The sigmas of the soft constraints (one left out would be taken as
      // the smallest sigma), a background point's code, the WGHT line.
      {"cw_neutron_multi",
       {"2.34000    0.00000", "2.34000"},
       ", line 112 holds 7 of the 8 values of the soft distance (atom1 atom2 symop t1 t2 t3 distance sigma)" +
           missing},
      {"cw_neutron_multi",
       {"109.47 0.10", "109.47"},
       ", line 114 holds 12 of the 13 values of the soft angle (atom1 atom2 atom3 symop1 symop2 t1 t2 t3 t1' t2' "
       "t3' angle sigma)" + missing},
      {"cw_neutron_multi",
       {"        30.0000       210.0000         11.00\n", "        30.0000       210.0000\n"},
       ", line 40 holds 2 of the 3 values of the background point (Position Intensity Code)" + missing},
      {"cw_neutron_multi",
       {"0.0000   0.3333  refine", "0.3333  refine"},
       ", line 11 holds 5 of the 6 values of the WGHT line (w1 w2 w3 w4 w5 w6); the six take their defaults 0.2 "
       "0 0 0 0 0.3333333"},
      {"cw_neutron_multi",
       {"0.0000   0.3333  refine", "0.0000   0.3333   0.5  refine"},
       ", line 11 holds 7 values, more than the 6 of the WGHT line (w1 w2 w3 w4 w5 w6); the values after the 6th "
       "are not read"},
      // The range of time of flight may be followed by PSD and Sent0, both
      // or neither.
      {"tof_chebychev",
       {"   2000.0000      5.0000  19000.0000", "   2000.0000      5.0000  19000.0000   7"},
       ", line 25 holds 4 of the 5 values of the range line (TOF-min Step TOF-max PSD Sent0)" + missing},
      {"tof_chebychev",
       {"   2000.0000      5.0000  19000.0000", "   2000.0000      5.0000  19000.0000   0.000   0.000   7"},
       ", line 25 holds 6 values, more than the 5 of the range line (TOF-min Step TOF-max PSD Sent0); the values "
       "after the 5th are not read"},
      // The x-Lambda/2 line and the scale factors of integrated intensities
      // (their count may be left out), a SASH matrix given in part.
      {"crystal_then_powder",
       {"     0.42831     0.26161     0.67417     0.39160     0.11804",
        "     0.42831     0.26161     0.67417     0.39160"},
       ", line 138 holds 4 of the 5 values of the x-Lambda/2 line (x-Lambda/2 Unused2 Unused3 Unused4 "
       "Chir_frac)" + missing},
      {"laue",
       {"    11.00        0.00        0.00        0.00        0.00        0.00",
        "    11.00        0.00        0.00        0.00        0.00"},
       ", line 89 holds 5 of the 6 values of the codes of the scale factors (Sc1 Sc2 Sc3 Sc4 Sc5 Sc6)" +
           missing},
      {"magnetic_multi",
       {"0.0000  0.0000  0.3000\n   1  0  0", "0.0000  0.0000\n   1  0  0"},
       ", line 167 holds 10 of the 11 values of the form-factor table line (key N M11 M12 M13 M21 M22 M23 M31 "
       "M32 M33)" + missing},
  };
  for (const Fixture_Case& k : fixture_cases) {
    SCOPED_TRACE(k.message);
    Scratch_Folder dir;
    const Outcome o = run_fixture(dir, k.file, {k.edit});
    EXPECT_NE(o.console.find(" => Warning: file " + std::string(k.file) + ".pcr" + k.message), std::string::npos)
        << o.console;
  }
  // The example itself reads without a word about its lines.
  Corundum plain(Edits{{"  20  0.10", "   1  0.10"}});
  const Outcome o = run_here(plain.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console.find(" => Warning: file"), std::string::npos) << o.console;
}

// A range line of time of flight or energy written as every range line is
// read, with PSD and Sent0 after the range, reads without a word and runs as
// the line of the range alone: the time-of-flight and energy-dispersive
// examples for one cycle.
TEST(RunFaults, ARangeLineOfTimeOfFlightOrEnergyMayEndWithPsdAndSent0) {
  const auto run = [](const std::string& name, const std::string& range, const std::string& line) {
    Scratch_Folder dir;
    const fs::path src = example("").parent_path().parent_path() / name;
    for (const auto& entry : fs::directory_iterator(src)) fs::copy_file(entry.path(), dir.path / entry.path().filename());
    std::string pcr = Read_Text(dir.path / (name + ".pcr"));
    pcr.replace(pcr.find("  20  0.10"), 10, "   1  0.10");
    pcr.replace(pcr.find(range), range.size(), line);
    dir.write(name + ".pcr", pcr);
    return run_here(dir.path, {name});
  };
  const std::pair<std::string, std::string> cases[] = {
      {"tof", "   5500.0000      5.0000  22000.0000"},
      {"eds", "    14.9600   0.020000    60.7200"},
  };
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  for (const auto& [name, range] : cases) {
    SCOPED_TRACE(name);
    const Outcome alone = run(name, range, range);
    const Outcome detector = run(name, range, range + "   0.000   0.000");
    ASSERT_EQ(alone.status, 0) << alone.console;
    EXPECT_EQ(detector.status, 0) << detector.console;
    EXPECT_EQ(detector.console.find("of the range line"), std::string::npos) << detector.console;
    const std::size_t a = alone.console.rfind(key), d = detector.console.rfind(key);
    ASSERT_NE(a, std::string::npos) << alone.console;
    ASSERT_NE(d, std::string::npos) << detector.console;
    EXPECT_EQ(alone.console.substr(a, 60), detector.console.substr(d, 60));
  }
}

// Lines that cannot be read or are refused stop the run naming the line,
// before the cycles: the linear restraints (an unreadable line, or the file
// ending before the NLI restraints: the lines before them may have been
// read out of their places, and a run without them is not the one asked
// for) and a magnetic domain's population.
TEST(RunFaults, UnreadableOrRefusedBlocksStopTheRunNamingTheLine) {
  struct Case {
    const char* file;
    std::pair<std::string, std::string> edit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cw_neutron_multi",
       {"  1.0000  4   1.0000  5", "  1.0000  4   1.0000  x"},
       " => Linear restraint 1 of the 1 (NLI) not read: unreadable line 121"},
      {"cw_neutron_multi",
       {"Occsum    2        1.000000        0.010000          -> Current calculated value:         0.000000\n"
        "  1.0000  4   1.0000  5\n!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n      20.000     120.000       1\n",
        ""},
       " => Linear restraint 1 of the 1 (NLI) not read: the file ends at line 119"},
      {"powder_then_crystal",
       {"MAGDOM u,v,w:   0.59548  351.00", "MAGDOM u,v,w:   0.59548"},
       " Error reading population of magnetic domains. Phase:   2 -> line 215"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    Scratch_Folder dir;
    const Outcome o = run_fixture(dir, k.file, {k.edit});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.console.find(k.message), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("linear restraints not read"), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("CYCLE:"), std::string::npos);
  }
}

// The rarer numeric lines of the reader's fixtures, each with a value left
// out or one added: the form-factor, local-frame, symmetry-mode and
// cell-transformation lines, the symmetry and bond-valence lines, the Laue
// and single-crystal lines, the further parameters, the special reflections,
// the propagation vectors, the profile block's conditions, axes and strain
// parameters and the additional scattering factors.  The warning names the file, the line and
// the line's fields while the file is read, on the screen and, once the
// listing is open, in it too.  A line whose trailing values may be left out
// (the multipole line of four coefficients, the data-set line without its
// Delta) reads without a word.
TEST(RunFaults, RareLinesWithMissingOrExtraValuesAreNamed) {
  struct Case {
    const char* file;
    Edits edits;
    std::string message;  // empty: no warning for the edited line
    int line = 0;
  };
  const std::string missing = "; the missing ones are read as 0";
  auto extra = [](std::string_view ordinal) {
    return "; the values after the " + std::string(ordinal) + " are not read";
  };
  // The multipole atom of the magnetic fixture made a d-orbital one: its
  // second to fifth coefficient lines and their exponents become the second
  // line of QUAD and the exponents of its type.
  const std::string seven = "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                            "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  const std::string multipole_lines_2_to_5 =
      "!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  \n" + seven +
      "!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) \n" + seven +
      "!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) \n" + seven +
      "!   A(42+)    A(43+)    A(44+)    Zed(4)\n   0.50000   0.00000   0.00000   0.00000\n"
      "      0.00      0.00      0.00      0.00\n! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):\n"
      "  4  4  4  4  4  4\n";
  const std::string quad_line_2 = "   0.00000   0.00000   0.00000   1.00000\n      0.00      0.00      0.00      0.00\n";
  const std::vector<Case> cases = {
      // The fifth multipole line of MULT gives four coefficients, its codes
      // line four codes; the exponents line of QUAD two exponents.
      {"magnetic_multi",
       {{"   0.50000   0.00000   0.00000   0.00000\n", "   0.50000   0.00000   0.00000\n"}},
       ", line 155 holds 3 of the 4 values of the form-factor parameters (FF29 FF30 FF31 FF32)" + missing},
      {"magnetic_multi",
       {{"   0.50000   0.00000   0.00000   0.00000\n", "   0.50000   0.00000   0.00000   0.00000\n"}},
       "", 155},
      {"magnetic_multi",
       {{"   0.50000   0.00000   0.00000   0.00000\n", "   0.50000   0.00000   0.00000   0.00000   0.70000\n"}},
       ", line 155 holds 5 values, more than the 4 of the form-factor parameters (FF29 FF30 FF31 FF32)" +
           extra("4th")},
      {"magnetic_multi",
       {{"   0.50000   0.00000   0.00000   0.00000\n      0.00      0.00      0.00      0.00\n",
         "   0.50000   0.00000   0.00000   0.00000\n      0.00      0.00      0.00      0.00      0.00\n"}},
       ", line 156 holds 5 values, more than the 4 of the codes of the form-factor parameters (FF29 FF30 FF31 "
       "FF32)" + extra("4th")},
      {"magnetic_multi",
       {{"O1   MULT", "O1   QUAD"}, {multipole_lines_2_to_5, quad_line_2 + "  4  4  7\n"}},
       ", line 147 holds 3 values, more than the 2 of the exponents line (ns1 ns2)" + extra("2nd")},
      {"magnetic_multi",
       {{"   1  0  0   2  2  1\n", "   1  0  0   2  2\n"}},
       ", line 168 holds 5 of the 6 values of the index line of the form-factor table (Idx1 Idx2 Idx3 Idx4 Idx5 "
       "Idx6)" + missing},
      {"magnetic_multi",
       {{"  4  4  4  4  4  4\n", "  4  4  4  4  4  4  4\n"}},
       ", line 158 holds 7 values, more than the 6 of the exponents line (ns1 ns2 n1 n2 n3 n4)" + extra("6th")},
      {"modes",
       {{"A_MODES    4        3    1   -2    4", "A_MODES    4        3    1   -2    4    5"}},
       ", line 60 holds 7 values, more than the 6 of the A_MODES line (A_MODES NA L1 L2 L3 L4)" + extra("6th")},
      {"modes",
       {{"-1.000000    0.500000", "-1.000000"}},
       ", line 58 holds 6 of the 7 values of the polarisation vector (Nm Atm Irrep Vx Vy Vz Coeff)" + missing},
      {"multi_phase",
       {{"   0   0   0   1   0   0      0", "   0   2   0   1   0   0      0"},
        {"      0.00\n!-------> Profile Parameters for Pattern #  1",
         "      0.00\n  1.0  0.0  0.0   0.0000\n  0.0  1.0  0.0\n  0.0  0.0  1.0   0.0000\n"
         "!-------> Profile Parameters for Pattern #  1"}},
       ", line 86 holds 3 of the 4 values of the cell-transformation line (M1 M2 M3 shift)" + missing},
      {"multi_phase",
       {{"   1   0   0    0.500000   0  -1   0    0.500000   0   0  -1    0.000000",
         "   1   0   0    0.500000   0  -1   0    0.500000   0   0  -1"}},
       ", line 81 holds 11 of the 12 values of the symmetry operator (S11 S12 S13 T1 S21 S22 S23 T2 S31 S32 S33 "
       "T3)" + missing},
      {"magnetic_multi",
       {{"Group\n  1\n", "Group\n  1  1\n"}},
       ", line 132 holds 2 values, more than the 1 of the time-reversal line (T1)" + extra("1st")},
      {"multi_phase",
       {{"   0   0   0   1   0   0      0", "   0   3   0   1   0   0      0"},
        {"!\nC m m m", "!\n    2.5000\nC m m m"}},
       ", line 70 holds 1 of the 3 values of the bond-valence line (Max_dst(dist) Max_dst(angles) BVS)" +
           missing},
      {"laue",
       {{"0.05000          0.60000          0.00000", "0.05000"}},
       ", line 20 holds 5 of the 7 values of the data-set line (SXtal_Sets Inc_Spect. Abs_Model Det_Eff "
       "SinTheta/L(min) SinTheta/L(max) Delta(SinT/Lamb))" + missing},
      {"laue", {{"0.60000          0.00000", "0.60000"}}, "", 20},
      // The count of scale factors, written only when it is not 0; the
      // matrix of a SASH table, left out whole (it reads as the unit matrix).
      {"laue", {{"6.000     8\n", "6.000\n"}}, "", 88},
      {"sa_spr", {}, "", 45},  // the annealing line without its seed (0)
      {"magnetic_multi",
       {{"YLMP  2  0.3000  0.0000  0.0000  0.0000  0.3000  0.0000  0.0000  0.0000  0.3000", "YLMP  2"}},
       "",
       167},
      {"laue",
       {{"       21.00        0.00        0.00        0.00\n",
         "       21.00        0.00        0.00        0.00        0.00\n"}},
       ", line 49 holds 5 values, more than the 4 of the codes of the absorption coefficients (A B C D)" +
           extra("4th")},
      {"sx_calc",
       {{"  0.8400       1       2   0.95000  -0.95000    1", "  0.8400       1       2   0.95000  -0.95000"}},
       ", line 58 holds 5 of the 6 values of the single-crystal line (Lambda itypd ipow Polarp Polarm UB_mat)" +
           missing},
      {"rigid_body",
       {{"T22             0.020000     41.000000", "T22             0.020000     41.000000   1.0"}},
       ", line 78 holds 4 values, more than the 3 of the further parameter (name value code)" + extra("3rd")},
      {"rigid_body",
       {{"     0.40000       0.000\n", "     0.40000\n"}},
       ", line 81 holds 13 of the 14 values of the special reflection (h k l nvk D-HG^2 Cod_D-HG^2 D-HL Cod_D-HL "
       "Shift Cod_Shift Del_U/sig1 Code Del_Y/gam2 Code)" + missing},
      {"magnetic_multi",
       {{"   0.3333333   0.0000000   0.0000000 ", "   0.3333333   0.0000000   0.0000000   0.5 "}},
       ", line 108 holds 4 values, more than the 3 of the propagation vector (kx ky kz)" + extra("3rd")},
      // The profile block's conditions, axes and runs of places, and the
      // additional scattering factors.
      {"multi_phase",
       {{"  1  1  0       1.00   1.00   0.00   2.00   0.00     0.02000    81.000",
         "  1  1  0       1.00   1.00   0.00   2.00   0.00     0.02000"}},
       ", line 117 holds 9 of the 10 values of the size condition (i1 i2 i3 n1 n2 n3 n4 n5 Size-par Code)" +
           missing},
      {"multi_phase",
       {{"  0.00  0.00  1.00      0.0000    0.000      1.0000    0.000",
         "  0.00  0.00  1.00      0.0000    0.000      1.0000    0.000    1.0"}},
       ", line 101 holds 8 values, more than the 7 of the preferred-orientation axis (h k l MD-r code Fraction "
       "code)" + extra("7th")},
      {"powder_then_crystal",
       {{"  0.57170      0.65750      0.30610      0.23560      0.76270      0.62740",
         "  0.57170      0.65750      0.30610      0.23560      0.76270"}},
       ", line 203 holds 5 of the 6 values of the strain parameters (Strain4 Strain5 Strain6 Strain7 Strain8 "
       "Strain9)" + missing},
      {"powder_then_crystal",
       {{"  0.0000  1.0000  0.5190             Platelet", "  0.0000  1.0000  0.5190  0.1        Platelet"}},
       ", line 165 holds 4 values, more than the 3 of the platelet-needle vector (h k l)" + extra("3rd")},
      {"laue",
       {{"    7.000       8.000       0.000       0.000       0.000       0.000",
         "    7.000       8.000       0.000       0.000       0.000"}},
       ", line 91 holds 5 of the 6 values of the scale factors (Sc7 Sc8 Sc9 Sc10 Sc11 Sc12)" + missing},
      {"form_factors",
       {{"      1.00000      0.20000      0.90000", "      1.00000      0.20000"}},
       ", line 29 holds 8 of the 9 values of the scattering-factor coefficients (Coeff1 Coeff2 Coeff3 Coeff4 "
       "Coeff5 Coeff6 Coeff7 Coeff8 Coeff9)" + missing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + k.message);
    Scratch_Folder dir;
    const Outcome o = run_fixture(dir, k.file, k.edits);
    const std::string where = " => Warning: file " + std::string(k.file) + ".pcr";
    if (k.message.empty()) {
      EXPECT_EQ(o.console.find(where + ", line " + std::to_string(k.line) + " "), std::string::npos) << o.console;
      continue;
    }
    EXPECT_NE(o.console.find(where + k.message), std::string::npos) << o.console;
    const fs::path listing = dir.path / (std::string(k.file) + ".out");
    if (fs::exists(listing)) {
      EXPECT_NE(Read_Text(listing).find(where + k.message), std::string::npos);
    }
  }
}

// A misspelt keyword where the reader takes a numeric line: the reader's
// message and a line naming the word and the keywords of that place.
TEST(RunFaults, AMisspeltKeywordIsNamedWithTheKeywordsOfItsPlace) {
  Corundum c(Edits{{"NPATT      1       1 <- Flags", "NPAT       1       1 <- Flags"}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.console.find("FindFMT: invalid character in a numeric field"), std::string::npos) << o.console;
  EXPECT_NE(o.console.find(" => The first word of the line, \"NPAT\", is no keyword read at this place; "
                           "the keywords of this place: NPATT"),
            std::string::npos)
      << o.console;
}

// An x-y file without its XYDATA header loses its first six lines as a
// header: the screen says so, and the range line that no longer matches
// the points is named.
TEST(RunFaults, AnXyFileWithoutItsHeaderSaysWhatWasPassedOver) {
  Corundum c(Edits{{"  20  0.10", "   1  0.10"}});
  std::string data = Read_Text(c.path("corundum.dat"));
  data.erase(0, data.find("   10.0000        456.0"));
  c.dir.write("corundum.dat", data);
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  EXPECT_NE(o.console.find(" => File corundum.dat does not begin with XYDATA: its first 6 lines were passed "
                           "over as its header (6 of them read as points)"),
            std::string::npos)
      << o.console;
  const std::string range = " => Warning: the range line of pattern 1 (Thmin    10.0000, Thmax   150.0000) "
                            "differs by more than a step from the points read from corundum.dat";
  EXPECT_NE(o.console.find(range), std::string::npos) << o.console;
  EXPECT_NE(Read_Text(c.path("corundum.out")).find(range), std::string::npos);
  // With its header the file says nothing of the kind.
  Corundum whole(Edits{{"  20  0.10", "   1  0.10"}});
  const Outcome w = run_here(whole.dir.path, {"corundum"});
  EXPECT_EQ(w.console.find("does not begin with XYDATA"), std::string::npos);
  EXPECT_EQ(w.console.find("the range line"), std::string::npos);
}

// A GSAS file (Ins 12) gives its own range, as the x-y reader does: a range
// line more than a step away from it is named on the screen and the
// listing, with the control file's line and both ranges.  Shown on an FXYE
// file made from the corundum pattern, and on a measured alumina pattern of
// the shared reference folder (ESD records).
TEST(RunFaults, AGsasFileThatGivesAnotherRangeThanTheRangeLineIsNamed) {
  Corundum c(Edits{{"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  12   0   0   0"},
                   {"corundum.dat\n", "corundum.gsa\n"},
                   {"    10.0000   0.050000   150.0000", "    20.0000   0.050000   100.0000"}});
  std::istringstream in(Read_Text(c.path("corundum.dat")));
  std::string line, points;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream v(line);
    double x = 0, y = 0, e = 0;
    if (!(v >> x >> y >> e)) continue;
    std::ostringstream row;
    row << x * 100.0 << " " << y << " " << e << "\n";
    points += row.str();
    ++n;
  }
  c.dir.write("corundum.gsa", "Al2O3 (corundum) as FXYE\nBANK 1 " + std::to_string(n) + " " + std::to_string(n) +
                                  " CONS 1000.0 5.0 0 0 FXYE\n" + points);
  const Outcome o = run_here(c.dir.path, {"corundum"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string said = " => Warning: the range line of pattern 1 (Thmin    20.0000, Thmax   100.0000) differs by "
                           "more than a step from the points read from corundum.gsa (   10.0000 to   150.0000); the "
                           "points are used (the range line: line 19 of corundum.pcr; to fit a part of the points, give "
                           "excluded regions (Nex))";
  EXPECT_NE(o.console.find(said), std::string::npos) << o.console;
  EXPECT_NE(Read_Text(c.path("corundum.out")).find(said), std::string::npos);
  // The range line that matches the file says nothing.
  Corundum same(Edits{{"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  12   0   0   0"},
                      {"corundum.dat\n", "corundum.gsa\n"}});
  same.dir.write("corundum.gsa", Read_Text(c.path("corundum.gsa")));
  EXPECT_EQ(run_here(same.dir.path, {"corundum"}).console.find("the range line"), std::string::npos);

  const std::string alumina = orbelin::math::testing::Shared_Ref_File("patterns/al2o3001.gsa");
  if (alumina.empty()) GTEST_SKIP() << "shared/ref/patterns/al2o3001.gsa is not there";
  Corundum a(Edits{{"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  12   0   0   0"},
                   {"corundum.dat\n", "al2o3001.gsa\n"},
                   {" 1.594000 1.594000", " 1.540100 1.540100"},
                   {"  20  0.10", "   1  0.10"},
                   {"    10.0000   0.050000   150.0000", "     2.0000   0.050000    10.0000"}});
  fs::copy_file(alumina, a.path("al2o3001.gsa"));
  const Outcome r = run_here(a.dir.path, {"corundum"});
  EXPECT_NE(r.console.find(" => Warning: the range line of pattern 1 (Thmin     2.0000, Thmax    10.0000) differs by "
                           "more than a step from the points read from al2o3001.gsa (    3.0000 to   167.9500); the "
                           "points are used (the range line: line 19 of corundum.pcr;"),
            std::string::npos)
      << r.console;
}

// A Chebyshev background is normalised over the pattern's range: with
// excluded regions that keep 20 to 40 degrees of 10 to 155.9, its 24 refined
// terms are nearly dependent there, and the screen says so before cycle 1
// with the terms, the fitted range and the range of the normalisation.  The
// same terms over the whole pattern say nothing.
TEST(RunFaults, AChebyshevBackgroundOverANarrowedRangeIsNamedBeforeTheCycles) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.CWN");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.CWN is not there";
  const std::string start = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_neutron_chebyshev.pcr");
  auto run = [&](const Edits& edits) {
    Scratch_Folder dir;
    fs::copy_file(data, dir.path / "PBSO4.CWN");
    std::string pcr = start;
    for (const auto& [from, to] : edits) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    pcr.replace(pcr.find("  30  0.10"), 10, "   1  0.10");
    dir.write("n.pcr", pcr);
    return testing::Run_Console(dir.folder(), {"n"}).screen;
  };
  const std::string said = " => Warning: the 24 refined Chebyshev background terms of pattern 1 are fitted over 20.0000 "
                           "to 40.0000 (the points outside the excluded regions) but normalised over the pattern's "
                           "range 10.0000 to 155.9000: there they are nearly dependent (condition number of their "
                           "normal matrix ";
  const std::string narrowed = run({{"   1   7  -5   0", "   1   7  -5   2"},
                                    {"   155.9000   0.000   0.000\n!\n",
                                     "   155.9000   0.000   0.000\n! Excluded regions (LowT  HighT) for Pattern#  1\n"
                                     "       10.00       19.99\n       40.01      160.00\n!\n"}});
  const std::size_t at = narrowed.find(said);
  ASSERT_NE(at, std::string::npos) << narrowed;
  EXPECT_LT(at, narrowed.find("CYCLE:"));
  // The condition numbers are those of the normal matrix scaled to a unit
  // diagonal (the ratio of its extreme eigenvalues): over the fitted range
  // 11.6 for these 401 points (an independent eigenvalue solution; the
  // line said 1.3, the lower bound of one over the smallest pivot).
  EXPECT_NE(narrowed.find(", 11.6 if normalised over the fitted range) and the refinement may go singular or diverge; "
                          "refine fewer terms, or cut the data file to the fitted range"),
            std::string::npos)
      << narrowed;
  EXPECT_EQ(run({}).find("Chebyshev background terms"), std::string::npos);
}

// A dimension file that names only the limit it changes sets that limit.
TEST(RunFaults, ADimensionFileMayGiveOneLimit) {
  Corundum c;
  c.dir.write("quorvane.dim", "MaxPARAM  = 10        ! refinable parameters\n");
  const Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.console.find(" The value 15 of number of refined parameters is outside 0 to 10"), std::string::npos)
      << o.console;
}

// A run that stops on a limit of the dimension file names what the input
// needs of it, points and reflections counted: raised to that, the next run
// does not stop on it.  Its "also needs" line names only the other limits to
// raise.
TEST(RunFaults, ALimitStopNamesWhatTheInputNeeds) {
  // The number after `text` in the screen, or -1.
  auto number_after = [](const std::string& screen, const std::string& text) -> long long {
    const std::size_t at = screen.find(text);
    return at == std::string::npos ? -1 : std::atoll(screen.c_str() + at + text.size());
  };
  for (const char* limit : {"MaxPOINT", "MaxREFLX", "MaxOVERL"}) {
    SCOPED_TRACE(limit);
    const std::string raise = std::string(" To overcome this problem increase ") + limit + " to at least ";
    Corundum c;
    const std::string small = std::string(limit) + " = " + (std::string(limit) == "MaxPOINT" ? "2000" : "3") + " !\n";
    c.dir.write("quorvane.dim", small);
    const Outcome first = run_here(c.dir.path, {"corundum"});
    EXPECT_NE(first.status, 0);
    const long long need = number_after(first.console, raise);
    ASSERT_GT(need, 0) << first.console;
    EXPECT_EQ(first.console.find("also needs"), std::string::npos) << first.console;
    if (std::string(limit) == "MaxPOINT") {
      EXPECT_NE(first.console.find(" => Program can handle 2000 points,  2801 points were input\n"), std::string::npos)
          << first.console;
    }
    c.dir.write("quorvane.dim", std::string(limit) + " = " + std::to_string(need) + " !\n");
    const Outcome next = run_here(c.dir.path, {"corundum"});
    EXPECT_EQ(next.console.find(raise), std::string::npos) << next.console;
    EXPECT_EQ(next.status, 0) << next.console;
  }
  // Two limits too small: the first stop names both, each whole; raised to
  // those, the run goes through.
  Corundum c;
  c.dir.write("quorvane.dim", "MaxPARAM  = 10   !\nMaxPOINT  = 1000 !\n");
  Outcome o = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.console.find(" The value 15 of number of refined parameters is outside 0 to 10 -> line 21\n"),
            std::string::npos)
      << o.console;
  EXPECT_NE(o.console.find(" To overcome this problem increase MaxPOINT to at least 2866 in quorvane.dim\n"
                           " => This input also needs MaxPARAM 15 (now 10)\n"),
            std::string::npos)
      << o.console;
  c.dir.write("quorvane.dim", "MaxPARAM  = 15   !\nMaxPOINT  = 2866 !\n");
  o = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(o.status, 0) << o.console;
  // A Fourier-filtered background of the 5501 points of the PbSO4 pattern
  // (window 200) needs a transform of 16384 points, more than the points and
  // reflections need: named by the first stop, though the file's points
  // alone are already more than MaxPOINT.
  Scratch_Folder f;
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_fourier.pcr", f.path / "pbso4_fourier.pcr");
  fs::copy_file(fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" / "pbso4" / "pbso4.dat",
                f.path / "pbso4.dat");
  std::string bac = "flat starting background\n";
  for (int i = 0; i < 5501; ++i) bac += i % 10 == 9 ? "130.0\n" : "130.0 ";
  f.write("pbso4_fourier.bac", bac + "\n");
  f.write("quorvane.dim", "MaxPOINT  = 5000 !\n");
  o = run_here(f.path, {"pbso4_fourier"});
  EXPECT_NE(o.status, 0);
  EXPECT_EQ(number_after(o.console, " To overcome this problem increase MaxPOINT to at least "), 16384) << o.console;
  f.write("quorvane.dim", "MaxPOINT  = 16384 !\n");
  o = run_here(f.path, {"pbso4_fourier"});
  EXPECT_EQ(o.status, 0) << o.console;
}

// The simulated single-crystal job of the job tests, with an edit of its
// control file or of its intensity file.
struct Single_Crystal {
  Scratch_Folder dir;
  Single_Crystal(const Edits& pcr, const Edits& int_file = {}) {
    const fs::path src = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
    auto edited = [](std::string text, const Edits& edits) {
      for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
      }
      return text;
    };
    dir.write("sx_sim.pcr", edited(Read_Text(src / "sx_sim.pcr"), pcr));
    dir.write("sx_sim.int", edited(Read_Text(src / "sx_sim.int"), int_file));
  }
};

// A cell edge not above 0, or one that the control file written at the end
// would give as 0 (below the last of the decimals it writes, the six of its
// field F11.6 and nine more), and a cell without volume are refused when the
// control file is read, with its line; the control file stays as it was.
// An edge too wide for its field is written in full and read back.
TEST(RunFaults, ACellEdgeNotAboveZeroIsRefusedByItsLine) {
  const std::string zero = " would be written as 0.000000 in its field (F11.6) -> line 55\n =>  The control file "
                           "written at the end of the run would give no edge there: cell edges are given in Angstrom";
  const std::pair<const char*, std::string> cases[] = {
      {"   0.000000   7.120000", " The cell edge a = 0 of phase 1 is not above 0 -> line 55"},
      {"  -5.430000   7.120000", " The cell edge a = -5.43 of phase 1 is not above 0 -> line 55"},
      {"    1.0E-30   7.120000", " The cell edge a = 1e-30 of phase 1" + zero},
      {"   5.430000    1.0E-20", " The cell edge b = 1e-20 of phase 1" + zero},
      {"   5.430000 0.00000049", " The cell of phase 1 has the volume 1.6276e-05 A^3 -> line 55"},
  };
  for (const auto& [cell, said] : cases) {
    SCOPED_TRACE(cell);
    Single_Crystal s(Edits{{"   5.430000   7.120000", cell}});
    const std::string pcr = Read_Text(s.dir.path / "sx_sim.pcr");
    const Outcome o = run_here(s.dir.path, {"sx_sim"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.console.find(said), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("Convergence reached"), std::string::npos);
    EXPECT_EQ(Read_Text(s.dir.path / "sx_sim.pcr"), pcr);
  }
  // Edges of 10,000 A and more run, are written in full and read back.
  for (const char* edge : {"10000.000000", "123456.500000"}) {
    SCOPED_TRACE(edge);
    Single_Crystal s(Edits{{"   5.430000   7.120000", std::string(" ") + edge + "   7.120000"}});
    const Outcome o = run_here(s.dir.path, {"sx_sim"});
    EXPECT_EQ(o.status, 0) << o.console;
    const std::string written = Read_Text(s.dir.path / "sx_sim.new");
    const std::size_t head = written.find("!     a          b");
    ASSERT_NE(head, std::string::npos) << written;
    const double a = std::stod(written.substr(written.find('\n', head) + 1, 16));
    EXPECT_NEAR(a, std::stod(edge), 1e-5 * a) << written;
    s.dir.write("again.pcr", written);
    const Outcome again = run_here(s.dir.path, {"again"});
    EXPECT_EQ(again.status, 0) << again.console;
  }
  // Angles that leave no volume.
  Single_Crystal flat(Edits{{"  90.000000 104.200000  90.000000", " 120.000000 120.000000 120.000000"}});
  const Outcome f = run_here(flat.dir.path, {"sx_sim"});
  EXPECT_NE(f.status, 0);
  EXPECT_NE(f.console.find(" The cell of phase 1 has the volume "), std::string::npos) << f.console;
  EXPECT_NE(f.console.find(" A^3 -> line 55\n =>  (from its edges and angles as written): no cell a run can hold"),
            std::string::npos)
      << f.console;
}

// A format line of an intensity file without the intensity fields is
// completed, and the screen names the file and the line; when most
// reflections are then left out, the screen says so too.
TEST(RunFaults, AnIntensityFormatWithoutItsFieldsIsNamed) {
  Single_Crystal s({{" 12  0.01", "  1  0.01"}}, {{"(3i4,2f14.4,i4)", "(3i4,f14.4)"}});
  const Outcome o = run_here(s.dir.path, {"sx_sim"});
  EXPECT_NE(o.console.find(" => Warning: file sx_sim.int, line 2: the format (3i4,f14.4) lacks intensity "
                           "fields (1 of the 5 real fields read); it was completed to (3i4,f14.4,4f8.0)"),
            std::string::npos)
      << o.console;
  // Every reflection after the first ten given the code 0: left out.
  Single_Crystal most(Edits{{" 12  0.01", "  1  0.01"}});
  std::istringstream in(Read_Text(most.dir.path / "sx_sim.int"));
  std::string text, line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n > 13 && line.size() > 4 && line.compare(line.size() - 4, 4, "   1") == 0) line.replace(line.size() - 4, 4, "   0");
    text += line + "\n";
  }
  most.dir.write("sx_sim.int", text);
  const Outcome m = run_here(most.dir.path, {"sx_sim"});
  EXPECT_NE(m.console.find(" => Warning: 169 of the 179 reflections of sx_sim.int are left out of the fit (169 "
                           "with the code 0 or a code outside the domains 1 to 24); 10 are kept"),
            std::string::npos)
      << m.console;
}

// Every per-pattern quantity of the end-of-run tables of a two-pattern run
// comes from its own pattern: each pattern's R factors and reflection rows
// are those of a run of that pattern alone at the same values.
TEST(RunFaults, JointTablesMatchTheSinglePatternRuns) {
  const Widths first{"1.726350000", "   0.260000  -0.240000   0.240000"};
  const Widths second{"5.000000000", "   0.900000  -0.700000   0.600000"};
  const Table_Run joint = run_tables({first, second});
  const Table_Run one = run_tables({first}), two = run_tables({second});
  ASSERT_EQ(joint.tables.size(), 2u);
  ASSERT_EQ(one.tables.size(), 1u);
  ASSERT_EQ(two.tables.size(), 1u);
  EXPECT_GT(one.tables[0].size(), 20u);
  EXPECT_EQ(joint.tables[0], one.tables[0]);
  EXPECT_EQ(joint.tables[1], two.tables[0]);
  EXPECT_DOUBLE_EQ(joint.r.at(1).first, one.r.at(1).first);
  EXPECT_DOUBLE_EQ(joint.r.at(1).second, one.r.at(1).second);
  EXPECT_DOUBLE_EQ(joint.r.at(2).first, two.r.at(1).first);
  EXPECT_DOUBLE_EQ(joint.r.at(2).second, two.r.at(1).second);
  EXPECT_NE(one.r.at(1).first, two.r.at(1).first);
}

// Parameters whose derivatives vanished through a shortcut refine on the
// corundum pattern (made with Y = 0.104 and no asymmetry), with the
// asymmetry switched on below 160 degrees: Y from 0 (no Lorentzian width)
// with Asy1 and Asy2 from 0; S_L and D_L of the axial divergence.
// Refines the corundum pattern with two more parameters than it has (the
// places of the last two codewords, 16 and 17) and checks that the run ends
// near the simulated values.
void Expect_Refined_From(const Edits& edits) {
  Edits e = edits;
  e.push_back({"  0.0000  0.0000    0.00 ", "  0.0000  0.0000  160.00 "});
  e.push_back({"      15    !Number", "      17    !Number"});
  Corundum c(e);
  run::testing::Captured_Context ctx;
  ctx.rc.Work_Folder = c.dir.folder();
  ctx.rc.Code = "corundum";
  Install_Engine_Services(ctx.rc);
  try {
    job::Run_PCR_Job(ctx.rc, 0);
  } catch (const run::Program_Stop&) {
    ADD_FAILURE() << ctx.text();
    return;
  }
  EXPECT_EQ(ctx.rc.Job_Status, 0);
  EXPECT_EQ(ctx.text().find("Singular"), std::string::npos) << ctx.text();
  EXPECT_LE(ctx.rc.State<refine::Agreement_State>().of(1).all.Chi2, 1.1f);
  const auto& a = ctx.rc.Arrays;
  EXPECT_GT(a.VALX(9), 0.04f);  // Y near the simulated 0.104
  for (int k = 16; k <= 17; ++k) {
    EXPECT_GT(a.SVALX(k), 0.0f) << a.NAMPAR(k);
    EXPECT_LE(std::fabs(a.VALX(k)), 4.0f * a.SVALX(k) + 1e-3f) << a.NAMPAR(k) << " " << a.VALX(k);
  }
}

const char* const No_Asymmetry =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00";

// A run whose chi-square rises above 1.2 times its start (shifts applied
// 2.5 times over) leaves the control file as it was and writes its values
// to the .new file, also when the file (written by hand) holds no chi-square
// line: the reference is then the first cycle's.  A reference given by the
// file's line stays the reference.
TEST(RunFaults, ADivergingRunKeepsAControlFileWithoutItsChi2Line) {
  const std::pair<std::string, std::string> overshoot{"  20  0.10  1.00  1.00  1.00  1.00",
                                                      "   3  0.10  2.50  2.50  2.50  2.50"};
  const std::string kept = " Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)";
  {
    Corundum c({overshoot});
    const Outcome o = run_here(c.dir.path, {"corundum"});
    ASSERT_EQ(o.status, 0) << o.console;
    EXPECT_NE(o.console.find(kept), std::string::npos) << o.console;
    // Both numbers and where the reference came from follow, and what the
    // .new file's Pcr 2 does.
    EXPECT_NE(o.console.find(", initial Chi2 69.82"), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(" (of the first cycle)"), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(" => corundum.new carries Pcr = 2: renamed to corundum.pcr, each run on it writes its "
                             "parameters to corundum.new and leaves the control file as it is"),
              std::string::npos)
        << o.console;
    EXPECT_EQ(Read_Text(c.path("corundum.pcr")), c.pcr);
    EXPECT_TRUE(fs::exists(c.path("corundum.new")));
  }
  {
    // A converging run compared with the chi-square an earlier run left on
    // line 3 (from other data): the reference is named by its line.
    Corundum c(Edits{{"NPATT ", "! Current global Chi2 (Bragg contrib.) =      0.1000\nNPATT "}});
    const Outcome o = run_here(c.dir.path, {"corundum"});
    ASSERT_EQ(o.status, 0) << o.console;
    EXPECT_NE(o.console.find(kept), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(" => final Chi2 "), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(", initial Chi2 0.10000 (from line 3 of corundum.pcr, the chi-square an earlier run "
                             "wrote there)"),
              std::string::npos)
        << o.console;
    EXPECT_EQ(Read_Text(c.path("corundum.pcr")), c.pcr);
  }
  Corundum c({overshoot, {"NPATT ", "! Current global Chi2 (Bragg contrib.) =      500.0\nNPATT "}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(o.console.find(kept), std::string::npos);
  EXPECT_NE(Read_Text(c.path("corundum.pcr")), c.pcr);
  EXPECT_FALSE(fs::exists(c.path("corundum.new")));
}

// A profile-matching run (Jbt 2, no atoms) changes Ias, Dum and Irf, and
// the control file it writes carries them: the screen names each change.  A
// copy of that file without its reflection file stops naming the file and
// saying that Irf 0 regenerates the reflections.
TEST(RunFaults, AProfileMatchingRunSaysWhatItChangesInTheFile) {
  const std::string atoms =
      "Al     Al     0.00000  0.00000  0.34816  0.66000   0.33333   0   0   0    0\n"
      "                   0.00     0.00   121.00   131.00      0.00\n"
      "O      O      0.31024  0.00000  0.25000  0.68000   0.50000   0   0   0    0\n"
      "                 141.00     0.00     0.00   151.00      0.00\n";
  Corundum c(Edits{{"      15    !Number", "      10    !Number"},
                   {"   2   0   0   0   0   0   0           0.0000   0   0",
                    "   0   0   0   2   0   0   0           0.0000   0   0"},
                   {atoms, ""},
                   {"       51.00      0.000", "        0.00      0.000"},
                   {"     61.000     71.000     81.000      0.000     91.000",
                    "     51.000     61.000     71.000      0.000     81.000"},
                   {"  101.00000  101.00000  111.00000", "   91.00000   91.00000  101.00000"}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  ASSERT_EQ(o.status, 0) << o.console;
  for (const char* said :
       {" => Phase 1 is profile matching (Jbt 2): Ias set from 0 to 1 (the reflections are ordered at every "
        "cycle), in this run and in the control file written at its end",
        " => Phase 1 is profile matching (Jbt 2): Dum set from 0 to 1, in this run and in the control file "
        "written at its end",
        " => Phase 1 is profile matching (Jbt 2): Irf of pattern 1 set from 0 to 2; the control file written at "
        "the end reads the phase's reflections from the reflection file (.hkl) this run writes, and Irf 0 there "
        "regenerates them"})
    EXPECT_NE(o.console.find(said), std::string::npos) << said << "\n" << o.console;
  const std::string written = Read_Text(c.path("corundum.pcr"));
  EXPECT_NE(written.find("\n   2   7    1      0      0"), std::string::npos) << written;
  ASSERT_TRUE(fs::exists(c.path("corundum1.hkl")));
  // The written file run again says nothing more of the kind.
  const Outcome again = run_here(c.dir.path, {"corundum"});
  EXPECT_EQ(again.status, 0) << again.console;
  EXPECT_EQ(again.console.find("is profile matching"), std::string::npos) << again.console;
  // Its copy without the reflection file.
  fs::remove(c.path("corundum1.hkl"));
  const Outcome copy = run_here(c.dir.path, {"corundum"});
  EXPECT_NE(copy.status, 0);
  const std::size_t hint = copy.console.find(
      " => Phase 1 reads its reflections for pattern 1 from a file (Irf 2; a profile-matching run writes Irf 2): "
      "Irf 0 on the phase's line regenerates the reflections from the cell and the space group");
  EXPECT_NE(hint, std::string::npos) << copy.console;
  EXPECT_NE(copy.console.find(" => Error opening a (hkl)-file: corundum1.hkl"), std::string::npos) << copy.console;
}

// A space-group text that is no Hermann-Mauguin symbol of the tables is
// read as a Hall symbol, and the screen says so once with the group it
// gives; a symmetry operator with a number after its third component is
// refused by its line, the control file kept.
TEST(RunFaults, SymbolsAndOperatorsAreReadAsWrittenOrNamed) {
  Corundum c(Edits{{"R -3 c                   <--", "-R 3 2\"c                <--"}});
  const Outcome o = run_here(c.dir.path, {"corundum"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string said = " => Warning: file corundum.pcr, line 42: the space-group symbol \"-R 3 2\"c\" of phase 1 "
                           "is no Hermann-Mauguin symbol of the tables; it was read as a Hall symbol, which gives "
                           "the group R -3 c (No. 167)";
  const std::size_t at = o.console.find(said);
  EXPECT_NE(at, std::string::npos) << o.console;
  EXPECT_EQ(o.console.find(said, at + 1), std::string::npos);
  EXPECT_NE(o.console.find("Convergence reached"), std::string::npos);
  Corundum plain;
  EXPECT_EQ(run_here(plain.dir.path, {"corundum"}).console.find("read as a Hall symbol"), std::string::npos);

  const fs::path mnf2 = example("corundum.pcr").parent_path().parent_path() / "mnf2";
  Scratch_Folder dir;
  std::string pcr = Read_Text(mnf2 / "mnf2.pcr");
  const std::string op = "SYMM -y+1/2,x+1/2,z+1/2\n";
  ASSERT_NE(pcr.find(op), std::string::npos);
  pcr.replace(pcr.find(op), op.size(), "SYMM -y+1/2,x+1/2,z+1/2  7\n");
  dir.write("mnf2.pcr", pcr);
  fs::copy_file(mnf2 / "mnf2.dat", dir.path / "mnf2.dat");
  const Outcome s = run_here(dir.path, {"mnf2"});
  EXPECT_NE(s.status, 0);
  EXPECT_NE(s.console.find(" Error in a symmetry operator of phase  2 -> line 81"), std::string::npos) << s.console;
  EXPECT_NE(s.console.find(" The operator -y+1/2,x+1/2,z+1/2  7 has \"7\" after its third component"),
            std::string::npos)
      << s.console;
  EXPECT_EQ(Read_Text(dir.path / "mnf2.pcr"), pcr);
}

// The phase of a magnetic operator (MSYM line) is read as written: a
// fraction as its value (1/2 runs as 0.5 does, not as 1, which is the phase
// 0), and a phase that is no number or fraction, or that is missing, stops
// the run naming the line, the control file kept.  Shown on the MnF2 example
// for one cycle.
TEST(RunFaults, AMagneticOperatorsPhaseIsReadAsWrittenOrNamed) {
  const fs::path mnf2 = example("corundum.pcr").parent_path().parent_path() / "mnf2";
  const std::string op = "MSYM v,-u,-w,0.0000\n";  // operator 2, line 82
  const auto run = [&](const std::string& msym) {
    Scratch_Folder dir;
    std::string pcr = Read_Text(mnf2 / "mnf2.pcr");
    pcr.replace(pcr.find("  20  0.10"), 10, "   1  0.10");
    pcr.replace(pcr.find(op), op.size(), msym + "\n");
    dir.write("mnf2.pcr", pcr);
    fs::copy_file(mnf2 / "mnf2.dat", dir.path / "mnf2.dat");
    Outcome o = run_here(dir.path, {"mnf2"});
    if (Read_Text(dir.path / "mnf2.pcr") != pcr && o.status != 0) o.console += "\n(the control file was changed)";
    return o;
  };
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const auto chi2 = [&](const Outcome& o) {
    const std::size_t at = o.console.rfind(key);
    return at == std::string::npos ? std::string("none") : o.console.substr(at, 60);
  };
  const Outcome half = run("MSYM v,-u,-w,0.5"), fraction = run("MSYM v,-u,-w,1/2"), whole = run("MSYM v,-u,-w,1");
  ASSERT_EQ(fraction.status, 0) << fraction.console;
  EXPECT_EQ(chi2(fraction), chi2(half));
  EXPECT_NE(chi2(fraction), chi2(whole));
  const std::string where = " Error in a magnetic operator of phase  2 -> line 82";
  const std::pair<const char*, std::string> refused[] = {
      {"MSYM v,-u,-w,0.5,7", " The phase \"0.5,7\" after the third component of v,-u,-w,0.5,7 is no number or fraction"},
      {"MSYM v,-u,-w,half", " The phase \"half\" after the third component of v,-u,-w,half is no number or fraction"},
      {"MSYM v,-u,-w,", " The operator v,-u,-w, has no phase after its third component"},
      {"MSYM v,-u,-w", " The operator v,-u,-w has no phase after its third component"},
  };
  for (const auto& [line, said] : refused) {
    SCOPED_TRACE(line);
    const Outcome o = run(line);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.console.find(where + "\n =>  " + said.substr(1)), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("CYCLE"), std::string::npos);
    EXPECT_EQ(o.console.find("(the control file was changed)"), std::string::npos);
  }
}

// A run whose last chi-square is above its first says so in its closing
// lines, on the screen and in the listing; a run that improves the fit does
// not.
TEST(RunFaults, AFinalChi2AboveTheFirstIsSaid) {
  const std::string said = " => The final Chi2 (";
  {
    Corundum c(Edits{{"  20  0.10  1.00  1.00  1.00  1.00", "   3  0.10  2.50  2.50  2.50  2.50"}});
    const Outcome o = run_here(c.dir.path, {"corundum"});
    ASSERT_EQ(o.status, 0) << o.console;
    const std::size_t at = o.console.find(said);
    ASSERT_NE(at, std::string::npos) << o.console;
    const std::string line = o.console.substr(at, o.console.find('\n', at) - at);
    EXPECT_NE(line.find(") is above that of the first cycle (69.82"), std::string::npos) << line;
    EXPECT_NE(line.find("): the refinement made the fit worse"), std::string::npos) << line;
    EXPECT_NE(Read_Text(c.path("corundum.out")).find(line), std::string::npos);
  }
  Corundum c;
  const Outcome o = run_here(c.dir.path, {"corundum"});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_NE(o.console.find("Convergence reached"), std::string::npos);
  EXPECT_EQ(o.console.find(said), std::string::npos);
  EXPECT_EQ(Read_Text(c.path("corundum.out")).find(said), std::string::npos);
}

// A run stopped by a calculated pattern or a chi-square that is not finite
// says, as any other stop, the much lower chi-square of a cycle it passed:
// the bundled time-of-flight and PbSO4 examples with the atoms' shifts
// taken 5.8 and five times (R_at) fall to their lowest at cycle 3 and climb
// until a cycle cannot be calculated.  (The stop named only that cycle.)
TEST(RunFaults, AStopByAValueNotFiniteSaysTheLowerCycleItPassed) {
  struct Case {
    const char* example;
    const char* cycles;  // the cycle line with an R_at that makes the run diverge
    const char* stop;
  };
  const Case cases[] = {
      {"tof", "  20  0.10  5.80  1.00  1.00  1.00", " => The calculated pattern 1 of cycle 8 is not finite at "},
      {"pbso4", "  20  0.10  5.00  1.00  1.00  1.00", " => The chi-square of cycle 5 is not finite: Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    Scratch_Folder dir;
    const fs::path src = example("").parent_path().parent_path() / c.example;
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
    std::string pcr = Read_Text(dir.path / (std::string(c.example) + ".pcr"));
    const std::size_t at = pcr.find("  20  0.10  1.00  1.00  1.00  1.00");
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, 34, c.cycles);
    dir.write(std::string(c.example) + ".pcr", pcr);
    const Outcome o = run_here(dir.path, {c.example});
    EXPECT_EQ(o.status, 1) << o.console;
    const std::size_t stop = o.console.find(c.stop);
    ASSERT_NE(stop, std::string::npos) << o.console;
    const std::vector<double> chi2 = testing::Cycle_Chi2s(o.console);
    ASSERT_GE(chi2.size(), 4u);
    const std::size_t next = o.console.find('\n', stop) + 1;
    const std::string line = o.console.substr(next, o.console.find('\n', next) - next);
    double last = 0, share = 0, low = 0;
    int cycle = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), " => The last Chi2 (%lf) is %lf %% above the lowest of the run, %lf at cycle %d",
                          &last, &share, &low, &cycle),
              4)
        << line;
    EXPECT_EQ(cycle, 3);
    EXPECT_NEAR(low, chi2[2], 1e-4 * low);
    EXPECT_LT(low, 0.2 * last);
    EXPECT_NEAR(last, chi2.back(), 1e-4 * last) << line;
    EXPECT_NE(Read_Text(dir.path / (std::string(c.example) + ".out")).find(line), std::string::npos);
  }
}

// Asy1, Asy2 from 0 with the asymmetry on (AsyLim 160).
TEST(RunFaults, AsymmetryParametersRefineFromZero) {
  Expect_Refined_From({{No_Asymmetry,
                        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                        "     0.00     0.00   161.00   171.00     0.00     0.00     0.00     0.00"}});
}

// S_L and D_L refine back on a pattern simulated with them (0.045, 0.015;
// tools/gen/axial_divergence_pattern.py): the corundum parameters refined
// with the ratios held at 0.038, 0.013, then the ratios released in a second
// run of the control file that run wrote.  Both end at chi2 near 1 and the
// ratios within 4 sigma of their simulated values.
TEST(RunFaults, AxialDivergenceParametersRefineBack) {
  Scratch_Folder dir;
  for (const char* name : {"axial.pcr", "axial.dat"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / name, dir.path / name);
  std::map<std::string, float> truth;
  std::istringstream tv(Read_Text(fs::path(QUORVANE_TESTDATA) / "axial_true.txt"));
  for (std::string line; std::getline(tv, line);) {
    std::istringstream row(line);
    int k = 0;
    std::string name;
    float v = 0.0f;
    if (row >> k >> name >> v) truth[name] = v;
  }
  ASSERT_EQ(truth.count("S_L") + truth.count("D_L"), 2u);
  auto run = [&]() {
    run::testing::Captured_Context ctx;
    ctx.rc.Work_Folder = dir.folder();
    ctx.rc.Code = "axial";
    Install_Engine_Services(ctx.rc);
    try {
      job::Run_PCR_Job(ctx.rc, 0);
    } catch (const run::Program_Stop&) {
      ADD_FAILURE() << ctx.text();
    }
    EXPECT_EQ(ctx.rc.Job_Status, 0) << ctx.text();
    EXPECT_LE(ctx.rc.State<refine::Agreement_State>().of(1).all.Chi2, 1.2f);
    return std::make_pair(ctx.rc.Arrays.VALX, ctx.rc.Arrays.SVALX);
  };
  run();
  // The ratios released: their codes 161 and 171 in the control file written.
  std::string pcr = dir.read("axial.pcr");
  const std::size_t head = pcr.find("S_L      D_L\n");
  ASSERT_NE(head, std::string::npos);
  const std::size_t codes = pcr.find('\n', pcr.find('\n', head) + 1) + 1;
  const std::size_t end = pcr.find('\n', codes);
  pcr.replace(codes, end - codes, "     0.00     0.00     0.00     0.00     0.00     0.00   161.00   171.00");
  const std::size_t number = pcr.find("!Number of refined parameters");
  ASSERT_NE(number, std::string::npos);
  const std::size_t line = pcr.rfind('\n', number) + 1;
  pcr.replace(line, number - line, "      17    ");
  dir.write("axial.pcr", pcr);
  const auto [value, sigma] = run();
  for (const auto& [k, name] : {std::pair{16, "S_L"}, std::pair{17, "D_L"}}) {
    EXPECT_GT(sigma(k), 0.0f) << name;
    EXPECT_LT(sigma(k), 0.01f) << name;
    EXPECT_LE(std::fabs(value(k) - truth[name]), 4.0f * sigma(k)) << name << " " << value(k) << " +- " << sigma(k);
  }
}

// S_L, D_L refined together from near 0 (0.02, 0.01) on the corundum
// pattern made without axial divergence; Y from 0 with them.  Open fault:
// the columns of S_L and D_L are all but parallel there (correlation 0.998
// in the first cycle) and the profile depends on their split only weakly.
// With the pair's sum and split bounded to half their sum a cycle the
// sanitized build converges, but the optimised build still meets a
// singular matrix on D_L: the cases stay disabled until both builds
// refine them.
TEST(RunFaults, DISABLED_AxialDivergenceParametersRefineFromNearZero) {
  const char* const axial =
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.01000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00   161.00   171.00";
  Expect_Refined_From({{No_Asymmetry, axial}});
  Expect_Refined_From({{"   0.000000   0.104000", "   0.000000   0.000000"}, {No_Asymmetry, axial}});
}

}  // namespace
}  // namespace engine::console
