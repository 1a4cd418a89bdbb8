// The whole program with a file of the user's at the name of each file a
// run writes: names made from the code (the listing, summary, profile,
// symmetry, background, Fourier, contribution, polyhedra, atom, simulated,
// micro-structure, cluster and reflection files and the inputs of the
// Fourier programs), fixed names (the time-of-flight resolution file, the
// EDMA input, the variance-correction check files, the reader's echo) and
// names made from a series' data files (the copies of its results and its
// log).  The user's file is kept as NAME.bak, the screen says so and the run
// ends as it would without it; the file the run wrote there is the engine's
// own, which the next run replaces with no copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path examples() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples"; }

using Edits = std::vector<std::pair<std::string, std::string>>;

// The flags line of corundum's pattern (Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl
// Fou Ana) with the given values, and its input-output line (Mat Pcr NLI Rpa
// Sym Sho).
const std::string Flags = "   0   0   1   0   0   0   1  10   0   0   0";
const std::string Io = "   0   1   0   0   0   0";
const std::string Job_Line = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0";
const std::string Phase_Line = "   2   0   0   0   0   0   0           0.0000   0   0";
// Corundum's phase line asking for the line of Jvi and Jdi after it.
std::string with_more(const std::string& jvi_jdi) {
  return "   2   0   0   0   0   0   0           0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n" + jvi_jdi +
         "   0   0   0   0      0";
}

// PbSO4 refined without a structure (profile matching, its intensities
// refined), its reflections regrouped (Jvi 11).
Edits profile_matching() {
  return {{"   5   0   0   0   0   0   0           0.0000   0   0\n",
           "   0   0   0   2   0   0   0           0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
           "  11   0   0   0   0   0      0\n"},
          {"      29    !Number of refined parameters\n", "      12    !Number of refined parameters\n"},
          {"Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
           "                 141.00     0.00   151.00   161.00      0.00\n"
           "S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0\n"
           "                 171.00     0.00   181.00   191.00      0.00\n"
           "O1     O      0.91200  0.25000  0.59150  2.42000   0.50000   0   0   0    0\n"
           "                 201.00     0.00   211.00   221.00      0.00\n"
           "O2     O      0.19750  0.25000  0.53930  1.96000   0.50000   0   0   0    0\n"
           "                 231.00     0.00   241.00   251.00      0.00\n"
           "O3     O      0.08520  0.02430  0.80480  1.71000   1.00000   0   0   0    0\n"
           "                 261.00   271.00   281.00   291.00      0.00\n",
           ""},
          {"       51.00      0.000     0.000     0.000     0.000     0.000\n",
           "        0.00      0.000     0.000     0.000     0.000     0.000\n"},
          {"     61.000     71.000     81.000     91.000    101.000      0.000      0.000\n",
           "     51.000     61.000     71.000     81.000     91.000      0.000      0.000\n"},
          {"  111.00000  121.00000  131.00000    0.00000    0.00000    0.00000\n",
           "  101.00000  111.00000  121.00000    0.00000    0.00000    0.00000\n"}};
}

struct Case {
  const char* what;
  const char* example;  // the folder of examples/ copied
  const char* code;
  Edits edits;                          // of code.pcr, after its cycles are cut to 2
  std::vector<std::string> args;        // empty: the code
  std::vector<std::string> outputs;     // the names with a file of the user's
  std::vector<std::pair<std::string, std::string>> files;  // more files of the folder: name, text
  std::vector<std::pair<std::string, std::string>> copies;  // files of the folder copied: from, to
};

// Corundum's weight file (Iwg 3): SHELX-like weights of its own.
std::string weights() {
  std::string w = "weights of my own\n0 1.0\n";
  for (int x = 5; x < 160; x += 5) w += std::to_string(x) + ".0 0.001\n";
  return w;
}

const std::string Users = "my own notes on this sample\n 1 0 4  12.5\n";

std::vector<Case> cases() {
  return {
      {"listing, summary and profile file", "corundum", "corundum", {}, {},
       {"corundum.out", "corundum.sum", "corundum.prf"}, {}, {}},
      {"symmetry, background, Fourier and contribution files", "corundum", "corundum",
       {{Io, "   0   1   0   0   1   0"}, {Flags, "   2   2   1   0   0   0   1  10   0   1   0"}}, {},
       {"corundum.sym", "corundum.bac", "corundum.fou", "corundum1.sub"}, {}, {}},
      {"IGOR profile, XY background, charge-flipping and EDMA inputs", "corundum", "corundum",
       {{Flags, "   0   4   1   0   0   0   2  10   0   7   0"}}, {},
       {"corundum.prf", "corundum.bac", "corundum.fou", "corundum.spf", "edma.input"}, {}, {}},
      {"tabulated profile, difference and Fourier-program input", "corundum", "corundum",
       {{Flags, "   0   3   1   0   0   0   3  10   0   3   0"}}, {},
       {"corundum.prf", "corundum.bac", "corundum.inp"}, {}, {}},
      {"polyhedra and atom files", "corundum", "corundum", {{Phase_Line, with_more("   1   1")}}, {},
       {"corundum1.sch", "corundum1.atm"}, {}, {}},
      {"simulated pattern", "corundum", "corundum",
       {{"   1   0   0   0   0   0   0\n", "   1   1   0   0   0   0   0\n"},
        {Job_Line, "   3   7   0   0   0   0   0   0   0   0   0   0   0   0"}},
       {}, {"corundum.sim"}, {}, {}},
      {"micro-structure file", "corundum", "corundum",
       {{Job_Line, "   1   7   0   0   0   0   0   0   1   0   0   0   0   0"}, {"corundum.dat\n", "corundum.dat\ncw.irf\n"}},
       {}, {"corundum1.mic"}, {{"cw.irf", "corundum resolution\n0.0 0.0 0.002 0.0 0.0 0.0\n"}}, {}},
      {"echo of the control file", "corundum", "corundum",
       {{"Al2O3 (corundum), simulated", "Al2O3 (corundum) print_pcr, simulated"}}, {}, {"debug_PCR.lst"}, {}, {}},
      {"variance-correction check files", "corundum", "corundum",
       {{"   1   7   0   0   0   0   0   0   0", "   1   7   0   0   0   0   3   0   0"}}, {},
       {"test_var.xy", "test_var2.xy"}, {{"corundum.wgt", weights()}}, {}},
      {"time-of-flight resolution file", "tof", "tof", {}, {}, {"TOF_irf_file.irf"}, {}, {}},
      {"phase reflection list and regrouped intensities", "pbso4", "pbso4", profile_matching(), {},
       {"pbso41.hkl", "pbso41_cltr.int"}, {}, {}},
      {"log of a job", "corundum", "corundum", {}, {"corundum", "corundum", "mine"}, {"mine.log"}, {}, {}},
      {"series: profile copy and log", "corundum", "corundum", {}, {"seq", "corundum", "yy", "1", "1", "ynnnn", "n"},
       {"yy1.prf", "corundum.log"}, {}, {{"corundum.dat", "yy1.dat"}}},
      {"series: a phase's reflection list", "pbso4", "pbso4", profile_matching(),
       {"seq", "pbso4", "yy", "1", "1", "nynnn", "n", "0"}, {"yy1_1.hkl"}, {}, {{"pbso4.dat", "yy1.dat"}}},
      {"series: a phase's micro-structure file", "corundum", "corundum",
       {{Job_Line, "   1   7   0   0   0   0   0   0   1   0   0   0   0   0"}, {"corundum.dat\n", "corundum.dat\ncw.irf\n"}},
       {"seq", "corundum", "yy", "1", "1", "nnynn", "n"}, {"yy1_1.mic"},
       {{"cw.irf", "corundum resolution\n0.0 0.0 0.002 0.0 0.0 0.0\n"}}, {{"corundum.dat", "yy1.dat"}}},
  };
}

// The folder of a case: the example, its control file edited.
void prepare(const Case& k, const Scratch_Folder& dir) {
  for (const auto& e : fs::directory_iterator(examples() / k.example))
    fs::copy_file(e.path(), dir.path / e.path().filename());
  const std::string name = std::string(k.code) + ".pcr";
  std::string pcr = Read_Text(dir.path / name);
  Edits edits = k.edits;
  edits.insert(edits.begin(), {"\n  20  0.10", "\n   2  0.10"});
  for (const auto& [from, to] : edits) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  fs::remove(dir.path / name);
  dir.write(name, pcr);
  for (const auto& [file, text] : k.files) dir.write(file, text);
  for (const auto& [from, to] : k.copies) fs::copy_file(dir.path / from, dir.path / to);
}

TEST(OutputNames, AUsersFileAtEveryOutputNameIsKept) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.what);
    Scratch_Folder dir;
    prepare(k, dir);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<std::string> args = k.args.empty() ? std::vector<std::string>{k.code} : k.args;
    for (const std::string& name : k.outputs) dir.write(name, Users);
    const testing::Console_Outcome first = testing::Run_Console(dir.folder(), args);
    EXPECT_EQ(first.status, 0) << first.screen;
    for (const std::string& name : k.outputs) {
      SCOPED_TRACE(name);
      EXPECT_EQ(dir.read(name + ".bak"), Users);
      EXPECT_TRUE(dir.exists(name));
      EXPECT_NE(dir.read(name), Users);
      EXPECT_NE(first.screen.find(" => " + name + " is replaced: the old file is kept as " + name + ".bak"),
                std::string::npos)
          << first.screen;
    }
    // The files of that run are the engine's own: the next run replaces
    // them with no copy and no word.
    for (const std::string& name : k.outputs) fs::remove(dir.path / (name + ".bak"));
    const testing::Console_Outcome again = testing::Run_Console(dir.folder(), args);
    EXPECT_EQ(again.status, 0) << again.screen;
    EXPECT_EQ(again.screen.find("the old file is kept as"), std::string::npos) << again.screen;
    for (const std::string& name : k.outputs) EXPECT_FALSE(dir.exists(name + ".bak")) << name;
  }
}

// A check file of the variance correction whose name cannot be opened (a
// folder stands there) is named by the warning, and the run ends with a
// non-zero status.
TEST(OutputNames, ACheckFileThatCannotBeOpenedIsNamed) {
  const Case k{"variance-correction check files", "corundum", "corundum",
               {{"   1   7   0   0   0   0   0   0   0", "   1   7   0   0   0   0   3   0   0"}}, {}, {},
               {{"corundum.wgt", weights()}}, {}};
  for (const char* blocked : {"test_var.xy", "test_var2.xy"}) {
    SCOPED_TRACE(blocked);
    Scratch_Folder dir;
    prepare(k, dir);
    fs::create_directory(dir.path / blocked);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"corundum"});
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => WARNING: the check files of the variance correction could not be written: " +
                            std::string(blocked) + "\n"),
              std::string::npos)
        << o.screen;
  }
}

}  // namespace
}  // namespace engine::console
