// The listing and summary lines of whole runs: copies of the bundled
// examples, or small variants of their control files, run by the console
// program as a user runs them, and the lines their listing, summary and
// record files hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

using run::testing::Read_Text;

// The first of `parts` not found, in order, in `text` (empty when all are).
std::string missing_in_order(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const std::size_t f = text.find(p, at);
    if (f == std::string::npos) return p;
    at = f + p.size();
  }
  return {};
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// Each pair: a text of the control file and its replacement (everywhere).
using Edits = std::vector<std::pair<std::string, std::string>>;

// A copy of examples/<folder>/ whose control file <code>.pcr is edited and
// run by the console program; its exit status, console text and files.
struct Console_Run {
  Scratch_Folder dir;
  std::string code;
  int status = -1;
  std::string console;

  // `files`: more files (name, text) written into the copy.
  Console_Run(const std::string& folder, const std::string& code_, const Edits& edits = {},
              const std::function<void(std::string&)>& edit = {},
              const std::vector<std::pair<std::string, std::string>>& files = {})
      : code(code_) {
    const fs::path src = testing::Examples_Folder() / folder;
    for (const auto& e : fs::directory_iterator(src))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    for (const auto& [name, text] : files) dir.write(name, text);
    std::string pcr = Read_Text(dir.path / (code + ".pcr"));
    for (const auto& [from, to] : edits) {
      EXPECT_NE(pcr.find(from), std::string::npos) << from;
      for (std::size_t at = pcr.find(from); at != std::string::npos;
           at = pcr.find(from, at + to.size()))
        pcr.replace(at, from.size(), to);
    }
    if (edit) edit(pcr);
    dir.write(code + ".pcr", pcr);
    run::testing::Captured_Context c;
    c.rc.Work_Folder = dir.folder();
    try {
      status = Console_Main(c.rc, std::vector<std::string>{code}, Engine_Job_Hooks());
    } catch (const run::Program_Stop& s) {
      status = s.status;
    }
    console = c.text();
  }
  std::string file(const std::string& ext) const { return Read_Text(dir.path / (code + ext)); }
};

// The rows of a simulated annealing's parameters, on the screen and in the
// listing, of a rigid body whose angles run from -180 to 180 degrees
// (testdata/pbso4_rigid_sa.pcr over the simulated intensities of the job
// tests): every row of values holds one value per parameter, an angle of
// -100 degrees or less with a blank before it.  (Shown in degrees, such an
// angle filled its F9.4 field and ran into the value before it:
// "160.3291-124.1507".)
TEST(ReportLines, AnnealingRowsKeepEveryAngleApart) {
  Scratch_Folder dir;
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_rigid_sa.pcr", dir.path / "rsa.pcr");
  fs::copy_file(testing::Examples_Folder().parent_path() / "engine" / "job" / "testdata" / "pbso4_sim.int",
                dir.path / "pbso4_sim.int");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"rsa"});
  ASSERT_EQ(o.status, 0) << o.screen;
  for (const std::string& text : {o.screen, Read_Text(dir.path / "rsa.out")}) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line.rfind(" => ", 0) == 0 ? line.substr(4) : line);
    int rows = 0, negative = 0;
    for (std::size_t n = 0; n + 2 < lines.size(); ++n) {
      if (lines[n].find("X_Pb     Z_Pb ThRGB_SO PhRGB_SO") == std::string::npos) continue;
      // After the names and the numbers, the rows of values.
      for (std::size_t v = n + 2; v < lines.size() && lines[v].find('.') != std::string::npos &&
                                  lines[v].find_first_of(":=<>") == std::string::npos;
           ++v) {
        std::istringstream w(lines[v]);
        std::vector<std::string> fields;
        for (std::string f; w >> f;) fields.push_back(f);
        EXPECT_EQ(fields.size(), 7u) << lines[v];
        ++rows;
        for (const std::string& f : fields) negative += f.rfind("-1", 0) == 0 ? 1 : 0;
      }
    }
    EXPECT_GT(rows, 0) << text;
    EXPECT_GT(negative, 0) << text;
  }
}

// The propagation vectors as the reader leaves them: a negative Nvk asks for
// the opposites once.  The helix example (one vector, Nvk -1) lists two; a
// variant with a second vector k = (1/2 1/2 0), equivalent to -k in its I
// lattice, lists four and leaves the opposite of that one unused.  The cycle
// listing labels each vector by the kernels' equivalence test and omits the
// unused opposite; the summary lists every vector.
TEST(ReportLines, PropagationVectorsAndTheirOpposites) {
  {
    const Console_Run r("helix", "helix");
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string out = r.file(".out");
    EXPECT_NE(out.find(" => Number of propagation vectors [K]+[-K] =   2 -> The effective number "
                       "may be lower"),
              std::string::npos);
    EXPECT_NE(out.find(" => Vector [K]:   2  0.0000  0.0000 -0.1800\n"), std::string::npos);
    EXPECT_EQ(out.find(" => Vector [K]:   3"), std::string::npos);
    EXPECT_EQ(out.find("Not used"), std::string::npos);
  }
  const Console_Run r("helix", "helix",
                      Edits{{"  -1  -1   0   0           0.0000  -1   1",
                             "  -1  -1   0   0           0.0000  -2   1"},
                            {"    0.000000    0.000000    0.000000\n",
                             "    0.000000    0.000000    0.000000\n"
                             "   0.5000000   0.5000000   0.0000000          Propagation Vector  2\n"
                             "    0.000000    0.000000    0.000000\n"}});
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = r.file(".out"), sum = r.file(".sum");
  EXPECT_NE(
      out.find(
          " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower"),
      std::string::npos);
  EXPECT_NE(out.find(" => Vector [K]:   3  0.0000  0.0000 -0.1800\n"), std::string::npos);
  EXPECT_NE(
      out.find(
          " => Vector [K]:   4 -0.5000 -0.5000  0.0000 -> Not used (eq. to a previous k-vector)\n"),
      std::string::npos);
  EXPECT_EQ(count_of(out, "Not used"), 1u);
  // Each cycle: vectors 1 to 3, vector 2 equivalent to its opposite.
  const std::string equivalent = " -> K equivalent to -K " + std::string(27, ' ') + "\n";
  const std::string not_equivalent = " -> K non-equivalent to -K (1/2 * Fourier_C)      \n";
  const std::size_t cycles = count_of(out, " => CYCLE No.:");
  ASSERT_GT(cycles, 0u);
  EXPECT_EQ(
      count_of(out, "  0.5000  0.0000  0.0000   0.5000  0.0000  0.0000   0.0000  0.0000  0.0000 " +
                        equivalent),
      cycles);
  EXPECT_EQ(count_of(out, " => Propagation Vector  3 [K]"), cycles);
  EXPECT_EQ(count_of(out, " => Propagation Vector  4 [K]"), 0u);
  EXPECT_EQ(count_of(out, not_equivalent), 2 * cycles);
  EXPECT_NE(sum.find("    4  -0.50000  -0.50000   0.00000 -> K equivalent to -K "),
            std::string::npos)
      << sum;
}

// The standard deviation of a refined propagation-vector component is that
// of the component, whatever multiplier its codeword gives: the helix
// example with Kz refined at multipliers 1, 0.5 and 2 lists one deviation
// for Kz (sqrt(RJAC) alone, the deviation of the free parameter, would be
// twice it at multiplier 0.5 and half it at 2).
TEST(ReportLines, PropagationVectorSigmaOfTheComponent) {
  std::vector<double> sigma;
  for (const char* code : {"    161.00", "    160.50", "    162.00"}) {
    const Console_Run r("helix", "helix",
                        Edits{{"   0.1800000          Propagation Vector  1\n    0.000000    0.000000    0.000000\n",
                               std::string("   0.1800000          Propagation Vector  1\n    0.000000    0.000000") +
                                   code + "\n"},
                              {"      15    !Number of refined parameters", "      16    !Number of refined parameters"}});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string out = r.file(".out");
    const std::size_t at = out.rfind("Parameter number   16 : Kz_1_ph2");
    ASSERT_NE(at, std::string::npos) << code;
    const std::size_t pm = out.find("+/-", at);
    ASSERT_NE(pm, std::string::npos) << code;
    sigma.push_back(std::stod(out.substr(pm + 3, 20)));
  }
  ASSERT_GT(sigma[0], 0.0);
  EXPECT_NEAR(sigma[1], sigma[0], 1e-3 * sigma[0]);
  EXPECT_NEAR(sigma[2], sigma[0], 1e-3 * sigma[0]);
}

// The reflection list of the set-up (Ls1 1) of a phase with propagation
// vectors and a profile other than 7 (in a calculated pattern): the vector
// number under "IVK", then the multiplicity under "Mult".
TEST(ReportLines, ReflectionListOfAPhaseWithVectors) {
  const Console_Run r("helix", "helix",
                      Edits{{"   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
                             "   3   5   0   0   0   0   0   0   0   0   0   0   0   0\n"},
                            {"   0   7    1      0      0\n", "   0   5    1      0      0\n"},
                            {"   0   0   1   0   0   0   1  10   0   0   0\n",
                             "   0   0   1   1   0   0   1  10   0   0   0\n"}});
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = r.file(".out");
  EXPECT_NE(out.find("(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor "
                     "   d-spacing"
                     "      TOF_alpha      TOF_Beta\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n   67   1     -1  -1   4     1    2       0.769     106.265        1.3021  "
                     "      0.6400"),
            std::string::npos);
}

// The symmetry-mode example with records kept (Rpa 1): the amplitude goes to
// the record file once, with the run's other results, not once a cycle.
TEST(ReportLines, ModeAmplitudeRecordedOnce) {
  const Console_Run r("modes", "modes",
                      Edits{{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n",
                             "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   1   0   0\n"}});
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string rpa = r.file(".rpa");
  EXPECT_EQ(count_of(rpa, "R4+_O2 "), 1u) << rpa;
  EXPECT_NE(rpa.find("SIGM        0.00000   0.00000   0.00000   0.00000   0.00000\nR4+_O2        "),
            std::string::npos)
      << rpa;
  EXPECT_GT(count_of(r.file(".out"), "    R4+_O2        "), 1u);
}

// The line that says the cycle limit ended the cycles before they
// converged: said for a refinement that the convergence test could have
// ended, with the two last values of the chi-square it names, as the cycle
// lines show them, whatever Dum (its 1 leaves the convergence test as it
// is); not for a one-cycle run (a calculation), nor for a run that
// converged.
TEST(ReportLines, TheCycleLimitIsSaidOnlyWhereTheCyclesCouldHaveConverged) {
  const std::string limit_line = " => Convergence not reached: the cycle limit (NCY = ";
  const std::string global = "=> Global user-weigthed Chi2 (Bragg contrib.):";
  const std::string cycles = "\n  20  0.10";
  const std::string flags = "!Nph Dum Ias Nre Cry Opt Aut\n   1   0";
  struct Case {
    const char* name;
    Edits edits;
    bool said;
  };
  const Case cases[] = {
      {"three cycles", {{cycles, "\n   3  0.10"}}, true},
      {"one cycle", {{cycles, "\n   1  0.10"}}, false},
      {"Dum 1", {{cycles, "\n   3  0.10"}, {flags, "!Nph Dum Ias Nre Cry Opt Aut\n   1   1"}},
       true},
      {"converged", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Console_Run r("corundum", "corundum", c.edits);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::size_t at = r.console.find(limit_line);
    ASSERT_EQ(at != std::string::npos, c.said) << r.console;
    if (!c.said) continue;
    // The values quoted are those of the last two cycles' lines of the
    // chi-square the line names.
    std::vector<std::string> values;
    for (std::size_t g = r.console.find(global); g != std::string::npos; g = r.console.find(global, g + 1)) {
      std::istringstream s(r.console.substr(g + global.size(), 40));
      std::string v;
      s >> v;
      values.push_back(v);
    }
    ASSERT_EQ(values.size(), 3u) << r.console;
    const std::string said = r.console.substr(at, r.console.find('\n', at) - at);
    EXPECT_NE(said.find("3) ended the cycles; the last cycle changed the \"Global user-weigthed Chi2 (Bragg contrib.)\" from " +
                        values[1] + " to " + values[2] + " (by "),
              std::string::npos)
        << said;
  }
}

// The symmetry block of the magnetic phase of the MnF2 example (or of the
// combined phase of its second control file) given by the basis functions
// of one complex representation (Isy -2, Ireps -1) of seven coefficients,
// for two operators.
void basis_functions(std::string& pcr) {
  const std::size_t a = pcr.find("!Nsym Cen Laue MagMat\n  16   1   1   1\n");
  const std::size_t b = pcr.find("!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ", a);
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && a < b);
  const std::string real = "BASR  1 0 0  0 1 0  0 0 1  1 1 0  1 0 1  0 1 1  1 1 1\n";
  pcr.replace(
      a, b - a,
      "!Nsym Cen Laue Ireps N_Bas\n   2   1   1  -1   7\n! Real(0)-Imaginary(1) indicator for Ci\n"
      "  0  1  0  0  0  0  1\n!\nSYMM x,y,z\n" +
          real +
          "BASI  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0.5\n"
          "SYMM -x,-y,-z\n" +
          real + "BASI  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 -0.5\n");
}

// The run names the atoms that carry both a Biso and betas by what the
// kernel of their phase applies.  Seven basis functions: in a magnetic phase
// (Jbt 1) the coefficient C7 takes the column of beta11 and the basis
// functions' kernel applies the Biso alone, so Mn with its Biso and C7 is
// not named; in a combined phase (Jbt 10) the betas keep their line and
// apply beside the Biso, so the anisotropic F is.
TEST(ReportLines, OnlyBetasBesideABisoAreNamedInPhasesOfBasisFunctions) {
  struct Case {
    const char* what;
    const char* code;
    Edits edits;
    const char* said;  // null: nothing said
  };
  const Case cases[] = {
      {"C7 of a magnetic phase",
       "mnf2",
       {{"   1   0   0   1  -1   0   0", "   1   0   0   1  -2   0   0"},
        {"    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n",
         "    0.000   0.000   0.000   0.500   0.000   0.000  0.00000\n"}},
       nullptr},
      {"betas of a combined phase",
       "mnf2_combined",
       {{"   2   0   0  10  -1   0   0", "   2   0   0  10  -2   0   0"},
        {"F    F     0  0 0.30900 0.30900 0.00000 0.80000  0.25000   0   0\n"
         "                  121.00  121.00    0.00  141.00     0.00\n",
         "F    F     0  0 0.30900 0.30900 0.00000 0.80000  0.25000   2   0\n"
         "                  121.00  121.00    0.00  141.00     0.00\n"
         "  0.00600  0.01500  0.01000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n"}},
       " => Atom F of phase 1 carries both a Biso and anisotropic betas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edits edits = c.edits;
    edits.push_back({"  20  0.10", "   1  0.10"});
    const Console_Run r("mnf2", c.code, edits, basis_functions);
    EXPECT_EQ(r.status, 0) << r.console;
    const std::string listing = r.file(".out");
    if (c.said == nullptr) {
      EXPECT_EQ(r.console.find("carries both"), std::string::npos) << r.console;
      EXPECT_EQ(listing.find("carries both"), std::string::npos);
    } else {
      EXPECT_NE(r.console.find(c.said), std::string::npos) << r.console;
      EXPECT_NE(listing.find(c.said), std::string::npos);
    }
  }
}

// A code on a basis coefficient beyond the phase's N_Bas basis functions
// is refused when the atom is read, naming the coefficient, the atom, N_Bas
// and the line.
TEST(InputChecks, ACodeOnABasisCoefficientBeyondNBasIsRefused) {
  const std::string second = "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n";
  const Console_Run r("mnf2", "mnf2",
                      {{"   1   0   0   1  -1   0   0", "   1   0   0   1  -2   0   0"},
                       {second + "     0.00    0.00    0.00    0.00    0.00    0.00     0.00",
                        second + "     0.00    0.00    0.00    0.00  161.00    0.00     0.00"}},
                      basis_functions);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find(" The code of the coefficient C8 of atom Mn refines a basis function that phase 2 "
                           "does not have (N_Bas = 7) -> line "),
            std::string::npos)
      << r.console;
  EXPECT_EQ(r.console.find("CYCLE"), std::string::npos);
}

// A codeword that numbers a parameter above the count of refined parameters
// (without automatic numbering) would leave its place out of the equations:
// the run stops before any cycle, naming the codeword, its place, its line
// and the count's line, and leaves the control file as it was.  One place
// of each kind: pattern, background, atom, profile, the axial-divergence
// pair, a magnetic moment, a propagation vector and a mode amplitude.  A
// count of 0 (no parameter refined) and automatic numbering keep their
// runs.
TEST(InputChecks, ACodewordAboveTheCountOfRefinedParametersIsRefused) {
  struct Case {
    const char* example;
    Edits edits;
    const char* name;
    int line;
    int count = 15;  // the count of refined parameters, on line 21
  };
  const std::string count_line = "      15    !Number of refined parameters";
  const std::string profile = "     61.000     71.000     81.000      0.000     91.000";
  const Case cases[] = {
      {"corundum",
       {{"  0.00000   11.00  0.00000    0.00  0.00000", "  0.00000   11.00  0.00000  161.00  0.00000"}},
       "SyCos_pat1", 24},
      {"corundum", {{"       21.00       31.00       41.00        0.00", "       21.00       31.00       41.00      161.00"}},
       "Bck_3_pat1", 27},
      {"corundum", {{"                 141.00     0.00     0.00   151.00", "                 141.00   161.00     0.00   151.00"}},
       "Y_O_ph1", 47},
      {"corundum", {{profile, "     61.000     71.000     81.000    161.000     91.000"}}, "X-tan_ph1_pat1", 54},
      {"corundum", {{"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                     "     0.00     0.00     0.00     0.00     0.00     0.00     0.00   161.00"}},
       "DL_asym_ph1_pat1", 60},
      {"mnf2", {{"    0.00    0.00  151.00", "    0.00  161.00  151.00"}},
       "Ry_Mn_ph2", 114},
      {"helix", {{"   0.0000000   0.0000000   0.1800000          Propagation Vector  1\n    0.000000    0.000000    0.000000",
                  "   0.0000000   0.0000000   0.1800000          Propagation Vector  1\n    0.000000    0.000000  161.000000"}},
       "Kz_1_ph2", 104},
      {"modes", {{"-0.600000    121.000000", "-0.600000    161.000000"}}, "R4+_O2_ph1_pat1", 58, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Console_Run r(c.example, c.example, c.edits);
    EXPECT_NE(r.status, 0);
    const std::string said = " => Codeword 161.00 (" + std::string(c.name) + ", line " + std::to_string(c.line) +
                             ") numbers parameter 16, above the " + std::to_string(c.count) + " of line 21";
    EXPECT_NE(r.console.find(said), std::string::npos) << said << "\n" << r.console;
    EXPECT_EQ(r.console.find("CYCLE"), std::string::npos);
    std::string pcr = Read_Text(testing::Examples_Folder() / c.example / (std::string(c.example) + ".pcr"));
    for (const auto& [from, to] : c.edits) pcr.replace(pcr.find(from), from.size(), to);
    EXPECT_EQ(r.file(".pcr"), pcr);
  }
  // No parameter refined: the codewords stay for the next run.  With
  // automatic numbering the number closes the gap.
  for (const Edits& edits :
       {Edits{{profile, "     61.000     71.000     81.000    161.000     91.000"}, {count_line, "       0    !Number of refined parameters"},
              {"\n  20  0.10", "\n   1  0.10"}},
        Edits{{profile, "     61.000     71.000     81.000    161.000     91.000"}, {"   1   0   0   0   0   0   0\n", "   1   0   0   0   0   0   1\n"},
              {"\n  20  0.10", "\n   1  0.10"}}}) {
    const Console_Run r("corundum", "corundum", edits);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("numbers parameter"), std::string::npos);
  }
}

// The set-up's lines of each kind of pattern and phase: the displacement
// lines of Debye-Scherrer patterns (Job 1 and 3, Ilo 3 and -2) against those
// of flat-plate ones, the model lines of every Jbt with their summary
// lines, the counts of magnetic phases, and what the symmetry list shows
// after each operator (magnetic matrices, second-vector matrices, basis
// vectors and the real/imaginary indicators).  Calculated patterns (Job 3)
// stand for phases whose refinement the examples do not hold.
TEST(ReportLines, SetupLinesOfPatternsAndPhases) {
  const std::string perpendicular =
      " => Perpendicular Displacement parameter and code:     0.00    0.00\n"
      " => Parallel      Displacement parameter and code:     0.00    0.00\n";
  const std::string flat =
      " => Displacement peak-shift parameter and code:     0.00    0.00\n"
      " => Transparency peak-shift parameter and code:     0.00    0.00\n";
  const std::string magnetic_counts =
      " => Number of atoms:    1\n => Number   of   distance    constraints:    0\n"
      " => Number of magnetic moment constraints:    0\n";
  const std::string crystal_counts =
      " => Number of atoms:    2\n => Number of distance  constraints:    0\n"
      " => Number of angle     constraints:    0\n";
  const std::string neutron = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string calculated = "   3   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string xray = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  auto xray_ilo = [&](int ilo) {
    return Edits{{xray, "   0   7   0   0   0   0   0" + std::string(ilo < 0 ? "  " : "   ") +
                            std::to_string(ilo) + "   0   0   0   0   0   0\n"}};
  };
  auto combined = [&](const char* jbt) {
    return Edits{
        {neutron, calculated},
        {"   2   0   0  10  -1   0   0", std::string("   2   0   0") + jbt + "  -1   0   0"}};
  };
  const std::string spherical =
      " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement\n";
  const std::string plain = " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement\n";
  struct Case {
    const char* name;
    std::string folder, code;
    Edits edits;
    std::function<void(std::string&)> edit;
    std::vector<std::string> listing, summary;
  };
  const std::vector<Case> cases = {
      {"neutron",
       "corundum",
       "corundum",
       {},
       {},
       {perpendicular, " => Crystal Structure Refinement\n", crystal_counts},
       {" => Crystal Structure Refinement for phase: 1\n"}},
      {"calculated neutron",
       "corundum",
       "corundum",
       {{neutron, calculated}},
       {},
       {perpendicular},
       {}},
      {"X-ray flat plate", "pbso4", "pbso4", {}, {}, {flat}, {}},
      {"X-ray Ilo 3", "pbso4", "pbso4", xray_ilo(3), {}, {perpendicular}, {}},
      {"X-ray Ilo -2", "pbso4", "pbso4", xray_ilo(-2), {}, {perpendicular}, {}},
      {"Jbt -1 helix",
       "helix",
       "helix",
       {},
       {},
       {" => Magnetic Structure Refinement (Spherical)\n => Multi Helical structure described in "
        "real space\n",
        magnetic_counts,
        "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
        "      ( 1): ( Mx, My, Mz) MPhas:       0.0000\n\n"},
       {" => Magnetic Structure Refinement (Spherical) for phase: 2\n"
        " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase  "
        "2\n"}},
      {"Jbt 5 helix",
       "helix",
       "helix",
       {{"   1   0   0  -1  -1   0   0", "   1   0   0   5  -1   0   0"}},
       {},
       {"    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix\n"
        " => Magnetic model provided by user\n"
        " ==> Comments on Magnetic Refinement of phase:  2\n"
        "    Magnetic structure factor calculated for a conical\n    structure following the "
        "reference:\n \n",
        " \n  -> P6 is the magnetic moment of the atom (in Bohr magnetons)\n",
        "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)\n \n\n => Preferred "
        "orientation vector:",
        magnetic_counts},
       {" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase  2\n"
        " => Magnetic model provided by user for phase: 2\n"}},
      {"Jbt 1",
       "mnf2",
       "mnf2",
       {},
       {},
       {" => Magnetic Structure Refinement\n => Preferred orientation vector:", magnetic_counts,
        "   2: (16)  4+ ( 0, 0, z) -->     (-y, x, z) + {  0.5000  0.5000  0.5000}\n"
        "      ( 1): ( My,-Mx,-Mz) MPhas:       0.0000\n"},
       {" => Magnetic Structure Refinement for phase: 2\n"}},
      {"Jbt 1 basis functions",
       "mnf2",
       "mnf2",
       {{neutron, calculated}, {"   1   0   0   1  -1   0   0", "   1   0   0   1  -2   0   0"}},
       basis_functions,
       {"  => NUMSPG:  1 NMAGR: -1\n",
        "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
        "   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) (  0.0000  1.0000  0.0000) (  0.0000 "
        " 0.0000  1.0000) "
        "(  1.0000  1.0000  0.0000) (  1.0000  0.0000  1.0000) (  0.0000  1.0000  1.0000) \n"
        "                          (  1.0000  1.0000  1.0000) \n"
        "   Basis Vectors (Imag) : (  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.0000) (  0.0000 "
        " 0.0000  0.0000) "
        "(  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.0000) \n"
        "                          (  0.0000  0.0000  0.5000) \n"
        "   2: (25)  -1            -->     (-x,-y,-z) + {  0.0000  0.0000  0.0000}\n",
        "                          (  0.0000  0.0000 -0.5000) \n\n"
        " => Real(0)-Imaginary(1) indicators of basis functions coefficients\n"
        "      C1:0,  C2:1,  C3:0,  C4:0,  C5:0,  C6:0,  C7:1,\n"},
       {}},
      {"Jbt 10",
       "mnf2",
       "mnf2_combined",
       {},
       {},
       {plain, "      ( 1): ( My,-Mx,-Mz) MPhas:       0.0000\n"},
       {" => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement for phase: 1\n"}},
      {"Jbt -10",
       "mnf2",
       "mnf2_combined",
       combined(" -10"),
       {},
       {spherical},
       {" => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement for phase: "
        "1\n"}},
      {"Jbt 15",
       "mnf2",
       "mnf2_combined",
       combined("  15"),
       {},
       {" => Modulated structure description\n" + plain,
        "   2: (16)  4+ ( 0, 0, z) -->     (-y, x, z) + {  0.5000  0.5000  0.5000}\n"
        "      ( 1): ( Dy,-Dx,-Dz) DPhas:       0.0000\n"},
       {" => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement for phase: 1\n"}},
      {"Jbt -15",
       "mnf2",
       "mnf2_combined",
       combined(" -15"),
       {},
       {" => Modulated structure description\n" + spherical},
       {}},
      {"Jbt 6",
       "modes",
       "modes",
       {},
       {},
       {" => Structural model: Structure refinement in terms of amplitudes of symmetry modes\n"},
       {" => Structure refinement in terms of amplitudes of symmetry modes for phase: 1\n"}},
      {"Jbt 4",
       "pbso4",
       "pbso4_rigid",
       {},
       {},
       {" => Structural model: Rigid-Body refinement\n\n\n ==>  Rigid Body constraints for phase  "
        "1\n"},
       {" => Rigid-Body refinement for phase: 1\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Console_Run r(c.folder, c.code, c.edits, c.edit);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string out = r.file(".out"), sum = r.file(".sum");
    EXPECT_EQ(missing_in_order(out, c.listing), "");
    EXPECT_EQ(missing_in_order(sum, c.summary), "");
    if (c.listing.front() == perpendicular) {
      EXPECT_EQ(out.find(flat), std::string::npos);
    }
    if (c.listing.front() == flat) {
      EXPECT_EQ(out.find(perpendicular), std::string::npos);
    }
  }
}

// Size broadening by hkl conditions (Size-Model -2): every condition
// examined for a reflection leaves its trace line on the console, with the
// signs of the indices when the condition asks for signs and whether that
// test failed; the first condition that matches ends the examination.
TEST(ReportLines, SizeConditionTrace) {
  const Console_Run r(
      "corundum", "corundum",
      Edits{{"   0.000000   0.104000   0.000000   0.000000    0\n",
             "   0.000000   0.104000   0.000000   0.000000   -2\n"},
            {"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
             "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
             "   1   0   0   1.0   0.0   0.0   2.0   0.0   0.5   0.0\n"
             "   0   0   0   0.0   0.0   1.0   3.0   0.0   0.2   0.0\n"}});
  ASSERT_EQ(r.status, 0) << r.console;
  // (0 0 6) fails the sign test of the first condition and meets the
  // second; (3 0 0) passes the sign test, misses the first (3 odd) and meets
  // the second.
  EXPECT_NE(r.console.find(" hkl:   0   0   6  condit:   0   0   3  cod_hkl:   1   0   0 T\n"
                           " hkl:   0   0   6  cod_hkl:   0   0   0 F\n hkl:"),
            std::string::npos);
  EXPECT_NE(r.console.find(" hkl:   3   0   0  condit:   1   0   0  cod_hkl:   1   0   0 F\n"
                           " hkl:   3   0   0  cod_hkl:   0   0   0 F\n"),
            std::string::npos);
  EXPECT_EQ(r.file(".out").find(" hkl:"), std::string::npos);
}

// The cell content of the charge-flipping inputs (Fou 7) to the nearest
// atom: the corundum example gives Al its occupancy as control files write
// it, 0.33333 of the 36 operators of R -3 c, 11.99988 atoms, which are the
// twelve Al of the cell (a count cut to 11 would name a wrong content); O
// at 0.5 gives 18.
TEST(ReportLines, ChargeFlippingCellContentToTheNearestAtom) {
  const Console_Run r("corundum", "corundum",
                      Edits{{"   0   0   1   0   0   0   1  10   0   0   0\n",
                             "   0   0   1   0   0   0   1  10   0   7   0\n"}});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.file(".spf").find("\ncomposition   Al12  O18\n"), std::string::npos);
  EXPECT_NE(r.dir.read("edma.input").find("\ncomposition   Al12  O18\n"), std::string::npos);
}

// The corundum example's points (x, y).
std::vector<std::pair<double, double>> Corundum_Points() {
  std::ifstream dat(testing::Examples_Folder() / "corundum" / "corundum.dat");
  std::string line;
  std::vector<std::pair<double, double>> points;
  while (std::getline(dat, line)) {
    std::istringstream s(line);
    double x = 0, y = 0;
    if (line.find_first_not_of(" 0123456789.") != std::string::npos || !(s >> x >> y)) continue;
    points.emplace_back(x, y);
  }
  return points;
}

// The corundum example run on its points in another format.
Console_Run Corundum_Run(const std::string& name, const std::string& text) {
  return Console_Run("corundum", "corundum",
                     Edits{{"\ncorundum.dat\n", "\n" + name + "\n"},
                           {"   0   0   1   0   0   0   1  10   0   0   0\n",
                            "   0   0   1   0   0   0   1  13   0   0   0\n"}},
                     {}, {{name, text}});
}

// The corundum example's points as a csv file whose header announces more
// points than it holds: the data end with the file, the run refines the
// points read and the listing and the screen say how many were read of how
// many.
TEST(ReportLines, CsvDataShorterThanItsCount) {
  const auto points = Corundum_Points();
  const int n = static_cast<int>(points.size());
  ASSERT_GT(n, 1000);
  std::ostringstream csv;
  csv << "[Measurement conditions]\nNo. of points, " << n + 100 << "\n[Scan points]\nAngle,Intensity\n";
  for (const auto& [x, y] : points) csv << x << ',' << y << '\n';
  const Console_Run r = Corundum_Run("corundum.csv", csv.str());
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = r.file(".out");
  char said[128];
  std::snprintf(said, sizeof said, " -> Points read: %6d of %6d\n", n, n + 100);
  EXPECT_NE(out.find(said), std::string::npos) << out.substr(0, 3000);
  const std::string warning = " -> WARNING: the data end before the announced number of points: file ";
  EXPECT_NE(out.find(warning), std::string::npos);
  EXPECT_NE(r.console.find(warning), std::string::npos) << r.console;
  EXPECT_NE(out.find(" => CYCLE No.:"), std::string::npos);
}

// The same points as an XRDML list of counts in which one count is written
// "84,9": the run stops before any cycle, the screen naming the file, its
// line and the count.
TEST(ReportLines, DamagedXrdmlCountStopsTheRun) {
  const auto points = Corundum_Points();
  std::ostringstream xrdml;
  xrdml << "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>" << points.front().first
        << "</startPosition>\n<endPosition>" << points.back().first
        << "</endPosition>\n</positions>\n<intensities unit=\"counts\">";
  for (std::size_t i = 0; i < points.size(); ++i) xrdml << (i == 10 ? "84,9" : std::to_string(points[i].second)) << ' ';
  xrdml << "</intensities>\n";
  const Console_Run r = Corundum_Run("corundum.xrdml", xrdml.str());
  EXPECT_NE(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("corundum.xrdml, line 5, field count 11: \"84,9\""), std::string::npos) << r.console;
  EXPECT_EQ(r.file(".out").find(" => CYCLE No.:"), std::string::npos);
}

// A codeword of multiplier 0 (160.00: the place is fixed) numbered above
// the count of refined parameters refines nothing: the run goes as without
// it, to the same chi-square, and the control file keeps the codeword.  A
// count raised to 16, which only such a codeword carries, leaves a hole
// (not the singular matrix that the number in no equation gives), and the
// stop says that a multiplier of 0 fixes its place.  (The run was refused,
// and its remedy, the count raised, stopped "Singular matrix".)
TEST(InputChecks, ACodewordOfMultiplierZeroAboveTheCountRefinesNothing) {
  auto chi2 = [](const std::string& console) {
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    const std::size_t at = console.rfind(key);
    return at == std::string::npos ? -1.0 : std::stod(console.substr(at + key.size()));
  };
  const Console_Run plain("corundum", "corundum");
  ASSERT_EQ(plain.status, 0) << plain.console;
  const Edits places[] = {
      {{"     61.000     71.000     81.000      0.000     91.000", "     61.000     71.000     81.000    160.000     91.000"}},
      {{"                 141.00     0.00     0.00   151.00", "                 141.00   160.00     0.00   151.00"}},
      {{"       21.00       31.00       41.00        0.00", "       21.00       31.00       41.00      160.00"}}};
  for (const Edits& edits : places) {
    SCOPED_TRACE(edits[0].second);
    const Console_Run r("corundum", "corundum", edits);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("numbers parameter"), std::string::npos);
    EXPECT_NE(r.console.find("Convergence reached"), std::string::npos);
    EXPECT_EQ(chi2(r.console), chi2(plain.console));
    EXPECT_NE(r.file(".pcr").find(" 160.00"), std::string::npos) << r.file(".pcr");
  }
  Edits raised = places[0];
  raised.push_back({"      15    !Number of refined parameters", "      16    !Number of refined parameters"});
  const Console_Run r("corundum", "corundum", raised);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find(" => Hole in the matrix!, missing element:      16\n"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find(" but no codeword refines the number(s) above (a multiplier of 0, as in 290.00, fixes its"
                           " place): renumber the codewords or lower the count"),
            std::string::npos);
  EXPECT_EQ(r.console.find("Singular"), std::string::npos);
}

// The corundum example with the atoms' shifts taken 30 times (R_at 30): the
// second cycle's chi-square is more than 5000 times the first's.  The strong
// divergence names the parameters whose shifts of the cycle before were the
// largest against their standard deviations, the largest first, with the
// shift taken, on the screen and in the listing.  (It named none.)
TEST(ReportLines, AStrongDivergenceNamesTheLargestShifts) {
  const Console_Run r("corundum", "corundum", {{"\n  20  0.10  1.00  1.00  1.00  1.00", "\n  20  0.10 30.00  1.00  1.00  1.00"}});
  EXPECT_NE(r.status, 0);
  const std::string head = " => The largest shifts of cycle 1 against their standard deviations: Z_Al_ph1 (shift ";
  const std::size_t at = r.console.find(head);
  ASSERT_NE(at, std::string::npos) << r.console;
  EXPECT_LT(r.console.find("Strong DIVERGENCE!!, at cycle no.:       2"), at);
  const std::string line = r.console.substr(at, r.console.find('\n', at) - at);
  EXPECT_EQ(count_of(line, " sigma)"), 5u) << line;
  EXPECT_NE(line.find(", X_O_ph1 (shift -"), std::string::npos) << line;
  EXPECT_NE(r.file(".out").find(line), std::string::npos);
}

// The energy-dispersive example: every refined parameter has its name in
// the listing, the widths and the pseudo-Voigt mixing of an energy pattern
// among them, and a codeword above the count names its place.  (The four
// were blank in the listing, and the stop read "Codeword 291.00 (, line
// 66)".)
TEST(ReportLines, EnergyDispersiveProfileParametersAreNamed) {
  const Console_Run r("eds", "eds");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = r.file(".out");
  for (const char* name : {"EtaPV_ph1_pat1", "V-Energy_ph1_pat1", "W-Energy_ph1_pat1", "X-Energy_ph1_pat1"})
    EXPECT_NE(out.find("-> Symbolic Name: " + std::string(20 - std::string(name).size(), ' ') + name), std::string::npos)
        << name;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.find("-> Symbolic Name:") != std::string::npos) {
      EXPECT_NE(line.substr(47, 20), std::string(20, ' ')) << line;
    }
  const Console_Run above("eds", "eds", {{"     71.000     81.000     91.000", "     71.000     81.000    291.000"}});
  EXPECT_NE(above.status, 0);
  EXPECT_NE(above.console.find(" => Codeword 291.00 (X-Energy_ph1_pat1, line 66) numbers parameter 29, above the 28"),
            std::string::npos)
      << above.console;
}

// A codeword whose multiplier needs more than two decimals is named as the
// control file gives it: 300.001 (parameter 30, multiplier 0.001), which
// refines, not 300.00, which would refine nothing.
TEST(InputChecks, ACodewordAboveTheCountIsNamedWithItsMultiplier) {
  const Console_Run r("corundum", "corundum", {{"       21.00       31.00       41.00 ", "       21.00       31.00      300.001"}});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find(" => Codeword 300.001 (Bck_2_pat1, line 27) numbers parameter 30, above the 15 of line 21"),
            std::string::npos)
      << r.console;
}

// At a wavelength that is no anode line the anomalous terms are those of
// the line the table's rule takes: the screen says which, and that the user
// may give the terms of the wavelength (the listing says it too).  At the
// example's Cu line the screen says nothing of them.  The pattern is cut to
// 10-12 degrees, which holds a few hundred reflections at 0.1722 A.
TEST(ReportLines, AnomalousTermsOfAnotherLineAreSaidOnTheScreen) {
  const std::string said =
      " => Anomalous terms (Dfp, Dfpp) of PB, S, O: the internal table at the Ag K-alpha line (0.55942 A), the "
      "tabulated line taken for the wavelength 0.17220 A; the terms at this wavelength differ: give them on "
      "scattering-factor lines";
  std::istringstream data(Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.dat"));
  std::string cut;
  std::string line;
  for (int n = 0; n < 106 && std::getline(data, line); ++n) cut += line + "\n";
  const Console_Run r("pbso4", "pbso4",
                      {{" 1.540560 1.544390  0.50000", " 0.172200 0.172200  0.00000"},
                       {"\n  20  0.10", "\n   1  0.10"},
                       {"    10.0000   0.020000   120.0000", "    10.0000   0.020000    12.0000"}},
                      {}, {{"pbso4.dat", cut}});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
  EXPECT_NE(r.file(".out").find(said), std::string::npos);
  const Console_Run copper("pbso4", "pbso4", {{"\n  20  0.10", "\n   1  0.10"}});
  ASSERT_EQ(copper.status, 0) << copper.console;
  EXPECT_EQ(copper.console.find("Anomalous terms"), std::string::npos) << copper.console;
}

// The listing's reflection table of a time-of-flight pattern keeps a blank
// before every field, whatever its value: with the pulse's rise and decay
// constants at 12 and 230 (alph0 11, beta0 230), each row reads as its 18
// numbers.  (TOF_alpha and TOF_beta ran together: 12.019609230.033356.)
TEST(ReportLines, TheTimeOfFlightReflectionTableKeepsItsFieldsApart) {
  const Console_Run r("tof", "tof",
                      {{"   0.000000   0.000000    0.000000    0.030000    0.600000    0.004000",
                        "   0.000000   0.000000   11.000000  230.000000    0.600000    0.004000"},
                       {"\n  20  0.10", "\n   1  0.10"}});
  ASSERT_EQ(r.status, 0) << r.console;
  std::istringstream out(r.file(".out"));
  int rows = 0;
  bool in_table = false;
  for (std::string line; std::getline(out, line);) {
    if (line.find("d-hkl  TOF_alpha  TOF_beta") != std::string::npos) {
      in_table = true;
      continue;
    }
    if (!in_table || line.empty()) continue;
    std::istringstream w(line);
    std::vector<double> f;
    for (double x; w >> x;) f.push_back(x);
    if (!w.eof()) break;  // the table's end
    ASSERT_EQ(f.size(), 18u) << line;
    EXPECT_GT(f[15], 11.0) << line;
    EXPECT_GT(f[16], 230.0) << line;
    ++rows;
  }
  EXPECT_GT(rows, 800);
}

// The Fourier file of a run is read back blank-separated by the Fourier
// program: a structure factor that fills its field (F of 10,000 or more, here
// Pb at 200 times its occupancy) keeps a blank before it, in every layout
// but SHELX's (|Fou| 2, read by column), instead of running into the field
// before it or turning into asterisks.  (Fou 6 writes only the observed
// components, which the refined scale keeps below its field's width.)
TEST(FourierFiles, StructureFactorsThatFillTheirFieldsStayApart) {
  const struct {
    int fou;
    std::size_t fields;
    bool fills;
  } cases[] = {{1, 7, true},  {-1, 7, true}, {3, 7, true}, {-3, 7, true},
               {4, 6, true},  {-4, 6, true}, {6, 6, false}, {-6, 6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Fou " + std::to_string(c.fou));
    const std::string flags = "   0   0   1   0   0   0   1  10   0" + orbelin::text::Write_I(c.fou, 4) + "   0\n";
    const Console_Run r("pbso4", "pbso4",
                        {{"   0   0   1   0   0   0   1  10   0   0   0\n", flags},
                         {"1.83000   0.50000", "1.83000 100.00000"},
                         {"\n  20  0.10", "\n   1  0.10"}});
    ASSERT_EQ(r.status, 0) << r.console;
    std::istringstream fou(r.file(".fou"));
    int rows = 0, wide = 0;
    for (std::string line; std::getline(fou, line);) {
      if (line.find("Phase no.") != std::string::npos) continue;
      std::istringstream w(line);
      std::vector<double> f;
      for (double x; w >> x;) f.push_back(x);
      ASSERT_TRUE(w.eof()) << line;
      ASSERT_EQ(f.size(), c.fields) << line;
      for (double x : f) wide += std::fabs(x) >= 10000.0;
      ++rows;
    }
    EXPECT_GT(rows, 100);
    if (c.fills) {
      EXPECT_GT(wide, 0) << "no value of the file fills its field";
    }
  }
}

// A stop on the limits that MaxPOINT leads (the point arrays of a measured
// pattern hold its points and its reflections) begins with the line of that
// limit, before the lines of the others (it began with the overlap's,
// " Excessive peak overlap!").  PbSO4 at 0.1722 A over its whole range.
TEST(ReportLines, AStopLedByMaxPointBeginsWithItsOwnLine) {
  const Console_Run r("pbso4", "pbso4", {{" 1.540560 1.544390  0.50000", " 0.172200 0.172200  0.00000"}});
  EXPECT_NE(r.status, 0);
  const std::string after = r.console.substr(r.console.find(" => End of preliminary calculations !"));
  EXPECT_EQ(missing_in_order(after, {" => End of preliminary calculations !\n => Too many points: the point arrays of "
                                     "pattern 1 hold its 5501 points and its 178310 reflections, more than MaxPOINT "
                                     "(70000)\n",
                                     " Too many reflections", "Excessive peak overlap!",
                                     " To overcome this problem increase MaxPOINT to at least 183812 in quorvane.dim"}),
            "")
      << after;
}

// A run whose convergence lands on its last allowed cycle writes the
// summary's results once, as a run that converges earlier does (the
// results of that cycle, then again those of the convergence: the block
// was there twice); a run that ends on its limit unconverged writes its
// last cycle's results once.
TEST(ReportLines, TheSummaryHoldsItsResultsOnceWhenTheLastCycleConverges) {
  const std::string block = " ==> RESULTS OF REFINEMENT:";
  const Console_Run free_run("corundum", "corundum");
  ASSERT_EQ(free_run.status, 0) << free_run.console;
  const std::string converged = " Convergence reached at this CYCLE !!!!: CYCLE No.";
  const std::size_t at = free_run.console.find(converged);
  ASSERT_NE(at, std::string::npos) << free_run.console;
  const int cycle = std::stoi(free_run.console.substr(at + converged.size()));
  ASSERT_GT(cycle, 2);
  auto limited = [](int ncy) {
    char line[32];
    std::snprintf(line, sizeof line, "\n%4d  0.10", ncy);
    return Edits{{"\n  20  0.10", line}};
  };
  const Console_Run last("corundum", "corundum", limited(cycle));
  ASSERT_EQ(last.status, 0) << last.console;
  EXPECT_NE(last.console.find(converged), std::string::npos);
  EXPECT_EQ(count_of(last.file(".sum"), block), 1u);
  EXPECT_EQ(count_of(last.file(".sum"), " => Scor:"), 1u);
  // The same summary as the free run's, but for its cycle limit.
  auto without_dates = [](std::string text, int ncy) {
    std::istringstream in(text);
    std::string out;
    char limit[24];
    std::snprintf(limit, sizeof limit, "MaxCycle:%4d", ncy);
    for (std::string l; std::getline(in, l);) {
      if (l.find("Date") != std::string::npos || l.find("CPU") != std::string::npos || l.find("minutes") != std::string::npos)
        continue;
      if (const std::size_t m = l.find(limit); m != std::string::npos) l.replace(m, std::strlen(limit), "MaxCycle");
      out += l + "\n";
    }
    return out;
  };
  EXPECT_EQ(without_dates(last.file(".sum"), cycle), without_dates(free_run.file(".sum"), 20));
  const Console_Run short_of_it("corundum", "corundum", limited(cycle - 1));
  ASSERT_EQ(short_of_it.status, 0) << short_of_it.console;
  EXPECT_EQ(short_of_it.console.find(converged), std::string::npos);
  EXPECT_EQ(count_of(short_of_it.file(".sum"), block), 1u);
  EXPECT_EQ(count_of(short_of_it.file(".sum"), " => Scor:"), 1u);
}

}  // namespace
}  // namespace engine::console
