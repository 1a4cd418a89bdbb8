// The whole program with a file of the user's at the name of each file a
// run writes: names made from the code (the listing, summary, profile,
// symmetry, background, Fourier, contribution, polyhedra, atom, simulated,
// micro-structure, cluster and reflection files and the inputs of the
// Fourier programs; the structure-viewer, plot, Grace, sequence-summary,
// orientation, symmetry-mode, size and strain files and their diagrams, the
// distance report with its CIF and bond-valence summary, the search's logs,
// frames and solutions, the points file, the regrouped intensities, the
// worst-fitted reflections, the data-reduction file, the magnetic-domain,
// magnetic structure-factor, magnetisation-density and anomalous-difference
// files), fixed names (the time-of-flight resolution file, the EDMA input,
// the variance-correction check files, the reader's echo, the restraints
// file, the search's current structure) and names made from a series' data
// files (the copies of its results, its calculated patterns and its log),
// and the control file written under the .new name.
// The user's file is kept as NAME.bak, the screen says so and the run ends as
// it would without it; the file the run wrote there is the engine's own,
// which the next run replaces with no copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using testing::Bundled_PbSO4_Atom_Lines;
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
// refined), its reflections regrouped (Jvi 11: the intensity list; 12: the
// powder-intensity list and its template).
Edits profile_matching(const std::string& jvi = "  11") {
  return {{"   5   0   0   0   0   0   0           0.0000   0   0\n",
           "   0   0   0   2   0   0   0           0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n" + jvi +
               "   0   0   0   0   0      0\n"},
          {"      29    !Number of refined parameters\n", "      12    !Number of refined parameters\n"},
          {Bundled_PbSO4_Atom_Lines,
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
  // Files of the repository's test folders copied in: the path from the
  // repository's top, the name in the folder.
  std::vector<std::pair<std::string, std::string>> fixtures = {};
  std::string users = "";  // the text of the user's files (empty: Users)
};

// Corundum's weight file (Iwg 3): SHELX-like weights of its own.
std::string weights() {
  std::string w = "weights of my own\n0 1.0\n";
  for (int x = 5; x < 160; x += 5) w += std::to_string(x) + ".0 0.001\n";
  return w;
}

// The flags line of corundum's pattern with the profile file of layout prf
// (4 to 6: the plot files .pl1 and .pl2; 7: the Grace file).
std::string with_prf(int prf) { return "   0   0   1   0   0   0   " + std::to_string(prf) + "  10   0   0   0"; }

// Corundum with a resolution file (Res 1), so that its micro-structure file
// is written.
Edits with_resolution() {
  return {{Job_Line, "   1   7   0   0   0   0   0   0   1   0   0   0   0   0"},
          {"corundum.dat\n", "corundum.dat\ncw.irf\n"}};
}
const std::pair<std::string, std::string> Resolution_File = {"cw.irf",
                                                             "corundum resolution\n0.0 0.0 0.002 0.0 0.0 0.0\n"};

// Corundum with its size and strain files (Jvi 5) beside the
// micro-structure file.
Edits size_and_strain() {
  Edits e = with_resolution();
  e.push_back({Phase_Line, with_more("   5   0")});
  return e;
}

// Corundum with its distances, angles and bond-valence sums (Jdi 3, the
// bond-valence lines and the species of each atom) and the structure CIF
// (Rpa -1), which takes the distances' CIF beside it.
Edits distances() {
  return {{Io, "   0   1   0  -1   0   0"},
          {Phase_Line, with_more("   0   3")},
          {"0.33333   0   0   0    0", "0.33333   0   0   0    1"},
          {"0.50000   0   0   0    0", "0.50000   0   0   0    2"},
          {"R -3 c                   <--Space group symbol",
           "! Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.0000   1.0000  BVS\n"
           "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
           "       1           1             0.00\nAL+3\nO-2\n!\nR -3 c                   <--Space group symbol"}};
}

// The search of a single-crystal structure by simulated annealing, with the
// configuration after every cycle (Ls2 6).
const std::vector<std::pair<std::string, std::string>> Search_Files = {
    {"engine/console/testdata/sx_sa.pcr", "sx_sa.pcr"}, {"engine/job/testdata/sx_sim.int", "sx_sim.int"}};
const std::vector<std::pair<std::string, std::string>> Crystal_Files = {
    {"engine/job/testdata/sx_sim.pcr", "sx_sim.pcr"}, {"engine/job/testdata/sx_sim.int", "sx_sim.int"}};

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
      {"echo of the control file, a user's file that names print_pcr", "corundum", "corundum",
       {{"Al2O3 (corundum), simulated", "Al2O3 (corundum) print_pcr, simulated"}}, {}, {"debug_PCR.lst"}, {}, {}, {},
       "my print_pcr notes\nAl2O3 (corundum) print_pcr, simulated\n"},
      {"control file written under the .new name (Pcr 2)", "corundum", "corundum", {{Io, "   0   2   0   0   0   0"}},
       {}, {"corundum.new"}, {}, {}},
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
      {"structure-viewer file", "corundum", "corundum", {}, {}, {"corundum1.jqz"}, {}, {}},
      {"structure-viewer file after every cycle", "corundum", "corundum",
       {{Flags, "   0   0   1   0   5   0   1  10   0   0   0"}}, {}, {"corundum1.jqz"}, {}, {}},
      {"plot files, free-form", "corundum", "corundum", {{Flags, with_prf(4)}}, {},
       {"corundum.pl1", "corundum.pl2"}, {}, {}},
      {"plot files, integers", "corundum", "corundum", {{Flags, with_prf(5)}}, {},
       {"corundum.pl1", "corundum.pl2"}, {}, {}},
      {"plot files, reals", "corundum", "corundum", {{Flags, with_prf(6)}}, {},
       {"corundum.pl1", "corundum.pl2"}, {}, {}},
      {"Grace file", "corundum", "corundum", {{Flags, with_prf(7)}}, {}, {"corundum.agr"}, {}, {}},
      {"summary of a sequence of refinements", "corundum", "corundum", {{Io, "   0   1   0  -3   0   0"}}, {},
       {"corundum.seq"}, {}, {}},
      {"summary of a sequence of refinements, its blocks added at its end", "corundum", "corundum",
       {{Io, "   0   1   0  -2   0   0"}}, {}, {"corundum.seq"}, {}, {}},
      {"orientation file of the rigid bodies", "pbso4", "pbso4_rigid", {}, {}, {"pbso4_rigid1.ort"}, {}, {}},
      {"structure of a symmetry mode", "modes", "modes", {}, {}, {"modes_1_mode_1.jqz"}, {}, {}},
      {"structure of an irreducible representation", "modes", "modes", {{"A_MODES    1    1", "A_MODES    1    2"}}, {},
       {"modes_1_Irrep_R4+.jqz"}, {}, {}},
      {"size and strain files and their diagrams", "corundum", "corundum", size_and_strain(), {},
       {"corundum_size_1.siz", "corundum_size_1.bin", "corundum_size_1.vts", "corundum_size_1.ggrid",
        "corundum_strain_1.str", "corundum_strain_1.bin", "corundum_strain_1.vts", "corundum_strain_1.ggrid"},
       {Resolution_File}, {}},
      {"series: copies of the size and strain files", "corundum", "corundum", size_and_strain(),
       {"seq", "corundum", "yy", "1", "1", "nnynn", "n"}, {"yy1_size_1.siz", "yy1_strain_1.str"}, {Resolution_File},
       {{"corundum.dat", "yy1.dat"}}},
      {"distance report, its CIF, restraints and bond-valence summary", "corundum", "corundum", distances(), {},
       {"corundum_1.dis", "corundum_1_dis.cif", "ORBL_Restraints_1.tpcr", "corundum_1_sum.bvs"}, {}, {}},
      {"series: copy of the distance report", "corundum", "corundum", distances(),
       {"seq", "corundum", "yy", "1", "1", "nnnyn", "n"}, {"yy1_1.dis"}, {}, {{"corundum.dat", "yy1.dat"}}},
      {"series: calculated pattern", "corundum", "corundum", {}, {"seq", "corundum", "yy", "1", "1", "nnnny", "n"},
       {"yy1.calc"}, {}, {{"corundum.dat", "yy1.dat"}}},
      {"search: logs, frames and solutions", "", "sx_sa", {}, {}, {"sx_sa.anl", "sx_sa.cfg", "sx_sa.snl", "sx_sa.so1"},
       {}, {}, Search_Files},
      {"search: current structure", "", "sx_sa",
       {{"   0   0   0   0   6   0   0   0   0   0   0", "   0   0   0   0   4   0   0   0   0   0   0"}}, {},
       {"simann.jqz"}, {}, {}, Search_Files},
      {"profile-points file", "pbso4", "pbso4",
       [] {
         Edits e = profile_matching();
         e.push_back({Flags, "  -1   0   1   0   0   0   1  10   0   0   0"});
         return e;
       }(),
       {}, {"pbso4.spr"}, {}, {}},
      {"regrouped powder intensities and their template", "pbso4", "pbso4", profile_matching("  12"), {},
       {"pbso4.pow", "pbso4.cdr"}, {}, {}},
      {"worst-fitted reflections and merged Fourier list", "", "sx_sim",
       {{"   1   0   0   0   0   0   0\n", "   1   0   0   0   1   0   0\n"},
        {"   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
         "   0   0   0   0   0   0   0   0   0   5   0  !-> Patt#: 1"}},
       {}, {"sx_sim_bad_refl.hkl", "sx_sim.mrg"}, {}, {}, Crystal_Files},
      {"magnetic domains and magnetic structure factors", "mnf2", "mnf2",
       {{"MnF2 magnetic\n",
         "MnF2 magnetic\nCOMMANDS\nSAVE_MAG_STRF\nMAGDOM u,v,w : 0.5 0.0\nMAGDOM v,u,w : 0.5 0.0\nEND COMMANDS\n"},
        {Flags, "   0   0   1   0   0   0   1  10  10   0   0"}},
       {}, {"mnf2_mdom.hkl", "mnf2_ph2_dom1.jqz", "mnf2_ph2.mstf"}, {}, {}},
      {"magnetisation-density map", "", "flip", {}, {}, {"flip_dens_1.bin", "flip_dens_1.vts"}, {}, {},
       {{"engine/console/testdata/flip_density.pcr", "flip.pcr"}, {"engine/job/testdata/flip_dipo.int", "flip.int"}}},
      {"anomalous-difference files", "", "joint",
       {{"   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
         "   0   7   0   0   0   0   0   0   0   0   0   0   2   0\n"},
        {"  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n",
         "  -1   9   0   0   0   0   0   0   0   0   1   0  -1   0\n"}},
       {}, {"joint_12.prf", "joint_12.pgf"}, {}, {},
       {{"engine/console/testdata/joint.pcr", "joint.pcr"}, {"examples/pbso4/pbso4.dat", "pbso4.dat"},
        {"examples/tof/tof.dat", "tof.dat"}}},
  };
}

// The folder of a case: the example and the fixtures, its control file
// edited.
void prepare(const Case& k, const Scratch_Folder& dir) {
  if (*k.example != '\0')
    for (const auto& e : fs::directory_iterator(examples() / k.example))
      fs::copy_file(e.path(), dir.path / e.path().filename());
  for (const auto& [from, to] : k.fixtures) fs::copy_file(examples().parent_path() / from, dir.path / to);
  const std::string name = std::string(k.code) + ".pcr";
  std::string pcr = Read_Text(dir.path / name);
  Edits edits = k.edits;
  if (pcr.find("\n  20  0.10") != std::string::npos) edits.insert(edits.begin(), {"\n  20  0.10", "\n   2  0.10"});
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
    const std::string users = k.users.empty() ? Users : k.users;
    for (const std::string& name : k.outputs) dir.write(name, users);
    const testing::Console_Outcome first = testing::Run_Console(dir.folder(), args);
    EXPECT_EQ(first.status, 0) << first.screen;
    for (const std::string& name : k.outputs) {
      SCOPED_TRACE(name);
      EXPECT_EQ(dir.read(name + ".bak"), users);
      EXPECT_TRUE(dir.exists(name));
      EXPECT_NE(dir.read(name), users);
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

// An output name the run cannot use: the background file under the code's
// name falls back to the data file's name (a data file named apart from
// the code), and the run succeeds; a user's
// listing whose copy cannot be made (a folder holds the .bak name) is left
// as it was, said, and the run ends non-zero.
TEST(OutputNames, AnOutputNameThatCannotBeUsedFallsBackOrStopsTheRun) {
  const Case background{"background file", "corundum", "corundum",
                        {{Flags, "   0   2   1   0   0   0   1  10   0   0   0"}}, {}, {}, {}, {}};
  {
    Scratch_Folder dir;
    prepare(background, dir);
    fs::rename(dir.path / "corundum.pcr", dir.path / "lab.pcr");
    fs::create_directory(dir.path / "lab.bac");
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"lab"});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_TRUE(fs::is_regular_file(dir.path / "corundum.bac")) << o.screen;
  }
  const Case listing{"profile file", "corundum", "corundum", {}, {}, {}, {}, {}};
  Scratch_Folder dir;
  prepare(listing, dir);
  dir.write("corundum.prf", Users);
  fs::create_directory(dir.path / "corundum.prf.bak");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"corundum"});
  EXPECT_NE(o.status, 0) << o.screen;
  EXPECT_EQ(Read_Text(dir.path / "corundum.prf"), Users);
  EXPECT_NE(o.screen.find("corundum.prf"), std::string::npos) << o.screen;
}

}  // namespace
}  // namespace engine::console
