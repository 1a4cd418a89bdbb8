// Options that the control-file reader accepts, run as the console program
// runs them, each on a copy of a bundled example: every one of them must
// calculate what it says (Bragg intensity in the calculated pattern, a fit
// that refines), never be taken and silently calculate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/job/run_driver.h"
#include "engine/profile/pattern_pass.h"
#include "engine/results/cycle_results.h"
#include "engine/results/phase_r_factors.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

using run::testing::Read_Text;

// Each pair: a text of the control file and its replacement.
using Edits = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  int status = -1;
  std::string console;
};

// A bundled example (examples/<folder>/<code>.pcr and its data files) in a
// scratch folder, its control file changed by the edits.
struct Example_Copy {
  Scratch_Folder dir;
  std::string code;
  Example_Copy(const std::string& folder, const std::string& code_, const Edits& edits,
               const std::function<std::string(std::string)>& transform = {})
      : code(code_) {
    for (const auto& e : fs::directory_iterator(testing::Examples_Folder() / folder))
      if (e.path().extension() != ".pcr") fs::copy_file(e.path(), dir.path / e.path().filename());
    std::string pcr = Read_Text(testing::Examples_Folder() / folder / (code + ".pcr"));
    if (transform) pcr = transform(pcr);
    for (const auto& [from, to] : edits) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << code << ": " << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write(code + ".pcr", pcr);
  }
  // The console program on the copy, in this process.
  Outcome run() const {
    run::testing::Captured_Context c;
    c.rc.Work_Folder = dir.folder();
    Outcome o;
    try {
      const std::vector<std::string> args{code};
      o.status = Console_Main(c.rc, args, Engine_Job_Hooks());
    } catch (const run::Program_Stop& s) {
      o.status = s.status;
    }
    o.console = c.text();
    return o;
  }
  std::string file(const std::string& name) const { return Read_Text(dir.path / name); }
};

// The Rwp of the last "Conventional Rietveld R-factors" block of a console
// text; -1 without one.
double last_rwp(const std::string& console) {
  const std::size_t at = console.rfind(" => Rp: ");
  if (at == std::string::npos) return -1.0;
  const std::size_t w = console.find("Rwp:", at);
  return w == std::string::npos ? -1.0 : std::atof(console.c_str() + w + 4);
}

// A numerical profile in the shape file's layout: a title, the counts and
// the angles of the profiles, then per abscissa u its value (and a second
// value) for each profile, here the unit-area Gaussian of FWHM 1 at both
// angles.
std::string gaussian_shape_file(float first_u = -3.0f) {
  std::string text = "Gaussian of unit FWHM at two angles\n121 2 10.0 120.0\n";
  for (int i = 0; i < 121; ++i) {
    const float u = first_u + 0.05f * static_cast<float>(i);
    const float v = 0.93943727f * std::exp(-2.7725887f * u * u);
    text += orbelin::text::Write_F(u, 8, 3);
    for (int j = 0; j < 2; ++j) text += orbelin::text::Write_F(v, 12, 6) + "    0.000000";
    text += "\n";
  }
  return text;
}

// The PbSO4 example with the numerical profile (Npr 8) for its pattern and
// phase: X and Y, which no numerical profile has, are fixed and their
// numbers given to two atom parameters; the shape line follows the phase.
Edits numerical_profile_edits() {
  return {{"   0   7   0   0   0   0   0   0   0   0   0   0   0   0", "   0   8   0   0   0   0   0   0   0   0   0   0   0   0"},
          {"   0   7    0      0      0", "   0   8    0      0      0"},
          {"     61.000     71.000     81.000     91.000    101.000",
           "     61.000     71.000     81.000      0.000      0.000"},
          {"261.00   271.00   281.00   291.00", "261.00   271.00    91.00   101.00"},
          {"      29    !Number", "      27    !Number"},
          {"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
           "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "!Additional shape parameters\n   0.00000    0.00   0.00000    0.00\n"}};
}

// The numerical profile read from the code's shape file shapes the peaks:
// the example refines to a Gaussian table as it does to its own profile.
TEST(CalculatedOptions, NumericalProfileFromTheShapeFileRefines) {
  Example_Copy ex("pbso4", "pbso4", numerical_profile_edits());
  ex.dir.write("pbso4.shp", gaussian_shape_file());
  const Outcome o = ex.run();
  EXPECT_EQ(o.status, 0) << o.console;
  const double rwp = last_rwp(o.console);
  EXPECT_GT(rwp, 0.0) << o.console;
  EXPECT_LT(rwp, 20.0) << o.console;
}

// A table that starts inside the peak range on a rising interval: below its
// first abscissa the profile goes on along that interval and turns
// negative; the run says so once, on the screen and in the listing, with
// the file and the abscissae.  The table of the test above starts in the
// Gaussian's tail and is not warned of.
TEST(CalculatedOptions, NumericalProfileNegativeBelowItsFirstAbscissaIsWarnedOnce) {
  const std::string warning = " => WARNING: the numerical profile of pbso4.shp is extended below its first abscissa -1";
  for (const float first_u : {-1.0f, -3.0f}) {
    SCOPED_TRACE(first_u);
    Example_Copy ex("pbso4", "pbso4", numerical_profile_edits());
    ex.dir.write("pbso4.shp", gaussian_shape_file(first_u));
    // (The refinement on such a table may fail; the warning comes first.)
    const Outcome o = ex.run();
    const std::string listing = ex.file("pbso4.out");
    const int expected = first_u > -2.0f ? 1 : 0;
    for (const std::string* text : {&o.console, &listing}) {
      int n = 0;
      for (std::size_t at = text->find(" => WARNING: the numerical profile of"); at != std::string::npos;
           at = text->find(" => WARNING: the numerical profile of", at + 1))
        ++n;
      EXPECT_EQ(n, expected);
    }
    if (expected == 1) {
      EXPECT_NE(o.console.find(warning), std::string::npos) << o.console;
      EXPECT_NE(o.console.find(", and is negative from u = -1.16"), std::string::npos) << o.console;
    }
  }
}

// Abscissae that do not increase cannot be looked up: refused, naming the
// file and the line.
TEST(CalculatedOptions, NumericalProfileOutOfOrderIsRefused) {
  Example_Copy ex("pbso4", "pbso4", numerical_profile_edits());
  std::string shape = gaussian_shape_file();
  // The fifth abscissa (line 7 of the file) equal to the fourth.
  const std::size_t line7 = [&] {
    std::size_t at = 0;
    for (int l = 1; l < 7; ++l) at = shape.find('\n', at) + 1;
    return at;
  }();
  shape.replace(line7, 8, orbelin::text::Write_F(-2.85f, 8, 3));
  ex.dir.write("pbso4.shp", shape);
  const Outcome o = ex.run();
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.console.find(" => Error in the numerical profile of file pbso4.shp, line 7: the abscissa of point 5 "
                           "does not increase"),
            std::string::npos)
      << o.console;
}

// The PbSO4 example as a profile-matching phase (Jbt 2): the scale, which
// profile matching does not refine, loses its number and the later
// parameters move down; the atoms' codes end as 0.
Edits profile_matching_edits() {
  return {{"   5   0   0   0   0   0   0           0.0000   0   0", "   5   0   0   2   0   0   0           0.0000   0   0"},
          {"      29    !Number", "      12    !Number"},
          {"       51.00      0.000", "        0.00      0.000"},
          {"     61.000     71.000     81.000     91.000    101.000",
           "     51.000     61.000     71.000     81.000     91.000"},
          {"  111.00000  121.00000  131.00000", "  101.00000  111.00000  121.00000"}};
}

// The atom lines of the PbSO4 example, from the first atom to the profile
// parameters.
std::string pbso4_atom_lines() {
  const std::string pcr = Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.pcr");
  const std::size_t from = pcr.find("Pb     Pb"), to = pcr.find("!-------> Profile Parameters");
  return pcr.substr(from, to - from);
}

// Profile matching with generated reflections takes its first intensities
// from the phase's atoms, with their scattering coefficients; without atoms
// from the counts; on the next run from the reflection list the first run
// wrote.  Each of the three converges.
TEST(CalculatedOptions, ProfileMatchingWithAtomsNoAtomsOrAReadList) {
  {
    SCOPED_TRACE("atoms, reflections generated");
    Example_Copy ex("pbso4", "pbso4", profile_matching_edits());
    const Outcome o = ex.run();
    EXPECT_EQ(o.status, 0) << o.console;
    const double rwp = last_rwp(o.console);
    EXPECT_GT(rwp, 0.0);
    EXPECT_LT(rwp, 10.0) << o.console;
    // The rewritten control file reads the list the run wrote.
    const std::string pcr = ex.file("pbso4.pcr");
    EXPECT_NE(pcr.find("!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   2   7"), std::string::npos) << pcr;
    ASSERT_TRUE(fs::exists(ex.dir.path / "pbso41.hkl"));
    SCOPED_TRACE("the list read from the file");
    const Outcome again = ex.run();
    EXPECT_EQ(again.status, 0) << again.console;
    EXPECT_NE(again.console.find(" => Reading reflections for pattern: "), std::string::npos) << again.console;
    const double rwp_again = last_rwp(again.console);
    EXPECT_GT(rwp_again, 0.0);
    EXPECT_LT(rwp_again, 10.0) << again.console;
  }
  {
    SCOPED_TRACE("no atoms");
    Edits edits = profile_matching_edits();
    edits[0].second = "   0   0   0   2   0   0   0           0.0000   0   0";
    edits.push_back({pbso4_atom_lines(), ""});
    Example_Copy ex("pbso4", "pbso4", edits);
    const Outcome o = ex.run();
    EXPECT_EQ(o.status, 0) << o.console;
    const double rwp = last_rwp(o.console);
    EXPECT_GT(rwp, 0.0);
    EXPECT_LT(rwp, 10.0) << o.console;
  }
}

// The console program on the copy with `results` in place of the cycle's
// results.
Outcome run_with_cycle_results(const Example_Copy& ex, const std::function<void(run::Run_Context&, int, int)>& results) {
  run::testing::Captured_Context c;
  c.rc.Work_Folder = ex.dir.folder();
  Job_Hooks hooks;
  hooks.Prepare = [](run::Run_Context& rc) { Install_Engine_Services(rc); };
  hooks.Run = [&](run::Run_Context& rc) {
    job::Job_Calls calls;
    calls.Cycles.Write_Cycle_Results = results;
    job::Run_PCR_Job(rc, 0, std::nullopt, calls);
  };
  Outcome o;
  try {
    o.status = Console_Main(c.rc, std::vector<std::string>{ex.code}, hooks);
  } catch (const run::Program_Stop& s) {
    o.status = s.status;
  }
  o.console = c.text();
  return o;
}

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The phase factors and the next intensities that the cycle's results of a
// profile-matching run write come from the profiles its pass evaluated:
// after every cycle of a console run of the PbSO4 example as a
// profile-matching phase they are, to the last bit, those of every profile
// evaluated again point by point, in the general calculation mode and in
// the pseudo-Voigt mode (Opt 1).
TEST(CalculatedOptions, ProfileMatchingFactorsAreThoseOfTheProfilesEvaluatedAgain) {
  for (const char* opt : {"   1   0   0   0   0   0   0", "   1   0   0   0   0   1   0"}) {
    SCOPED_TRACE(opt);
    Edits edits = profile_matching_edits();
    edits.push_back({"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0",
                     std::string("!Nph Dum Ias Nre Cry Opt Aut\n") + opt});
    Example_Copy ex("pbso4", "pbso4", edits);
    int cycles = 0, differ = 0;
    float bragg = 0.0f;
    const Outcome o = run_with_cycle_results(ex, [&](run::Run_Context& rc, int cycle, int status) {
      auto& w = rc.Arrays;
      const std::vector<float> start = w.FF.data;
      results::Write_Cycle_Results(rc, cycle, status);
      const std::vector<float> written = w.FF.data;
      const results::Phase_Agreement_State factors = results::Phase_Agreement(rc);
      w.FF.data = start;
      results::Write_Phase_R_Factors(rc, false, cycle, [](run::Run_Context& c, int p, int r, float x) {
        return profile::Reflection_Profile_At(c, p, r, x);
      });
      const results::Phase_Agreement_State& again = results::Phase_Agreement(rc);
      differ += !same_bits(w.FF.data, written) || !same_bits(again.Bragg_R, factors.Bragg_R) ||
                !same_bits(again.RF_Factor, factors.RF_Factor);
      w.FF.data = written;
      bragg = factors.Bragg_R.empty() ? 0.0f : factors.Bragg_R[0][0];
      ++cycles;
    });
    EXPECT_EQ(o.status, 0) << o.console.substr(o.console.size() > 1500 ? o.console.size() - 1500 : 0);
    EXPECT_GT(cycles, 2);
    EXPECT_EQ(differ, 0) << "of " << cycles << " cycles";
    EXPECT_GT(bragg, 0.0f);
    EXPECT_LT(bragg, 20.0f);
  }
}

// The lines of a console text that hold one of the keys.
std::string lines_with(const std::string& text, std::initializer_list<const char*> keys) {
  std::istringstream in(text);
  std::string out;
  for (std::string l; std::getline(in, l);)
    for (const char* k : keys)
      if (l.find(k) != std::string::npos) {
        out += l + "\n";
        break;
      }
  return out;
}

// The cycles of a profile-matching run do not depend on how many
// reflections the profile calculation holds at a time (MaxOVERL of
// quorvane.dim): with fewer places than the pattern has reflections, those
// whose places later ones took are shared out by the profiles that the
// cycle's pass calculated, as the others are.  Every cycle's factors and
// chi-square on the screen and the control file written at the end are
// the same.
TEST(CalculatedOptions, ProfileMatchingCyclesDoNotDependOnMaxOVERL) {
  std::string written[2];
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "MaxOVERL 2024" : "MaxOVERL 300");
    Example_Copy ex("pbso4", "pbso4", profile_matching_edits());
    if (k == 1) ex.dir.write("quorvane.dim", "MaxOVERL = 300 !\n");
    const Outcome o = ex.run();
    ASSERT_EQ(o.status, 0) << o.console.substr(o.console.size() > 1500 ? o.console.size() - 1500 : 0);
    EXPECT_NE(ex.file("pbso4.out").find(k == 0 ? "MaxOVERL=     2024" : "MaxOVERL=      300"), std::string::npos);
    // More reflections than the smaller ring holds.
    EXPECT_NE(ex.file("pbso41.hkl").find("\n     524       1"), std::string::npos);
    written[k] = lines_with(o.console, {"R-factor", "Chi2"}) + ex.file("pbso4.pcr");
  }
  EXPECT_GT(written[0].size(), 5000u);
  EXPECT_EQ(written[0], written[1]);
}

// A text without its lines that hold one of the keys.
std::string lines_without(const std::string& text, std::initializer_list<const char*> keys) {
  std::istringstream in(text);
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return l.find(k) != std::string::npos; }))
      out += l + "\n";
  return out;
}

// How often `part` occurs in `text`.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The profile values a cycle's pass keeps for its results lie in blocks of
// whole rows, so that a pattern of any size keeps them; a pattern whose
// values the memory cannot hold is said, once, on the screen and in the
// listing, and its cycles evaluate the profiles again from what the pass
// formed.  The four roads (one block, the rows spread over many small
// blocks, none kept, and none kept with the reflections taken in runs of a
// small index) give the same run to the last digit: the screen's
// factors, the listing, the calculated pattern, the reflection list and the
// control file written back, for the PbSO4 example as it is and as a
// profile-matching phase, with more reflections than the profile
// calculation holds at a time (MaxOVERL 300), as a large pattern has.
TEST(CalculatedOptions, KeptProfileValuesInBlocksOrNotKeptGiveTheSameRun) {
  const std::string not_kept = " => Pattern 1: the profile values of its points (",
                    again = " => Each cycle evaluates the profiles of pattern 1 again";
  for (const bool matching : {false, true}) {
    SCOPED_TRACE(matching ? "profile matching" : "Rietveld");
    struct Road {
      const char* name;
      long long memory;
      std::size_t block;
      std::size_t share_index = std::size_t{1} << 18;
    };
    constexpr std::size_t one_block = std::size_t{1} << profile::Kept_Profile::Block_Shift;
    const Road roads[] = {{"one block", -1, one_block},
                          {"blocks of 256 numbers", -1, 256},
                          {"no memory left", 1000, one_block},
                          {"no memory left, runs of 256 index entries", 1000, one_block, 256}};
    std::string written[4];
    for (int k = 0; k < 4; ++k) {
      const Road& road = roads[k];
      SCOPED_TRACE(road.name);
      Example_Copy ex("pbso4", "pbso4", matching ? profile_matching_edits() : Edits{});
      ex.dir.write("quorvane.dim", "MaxOVERL = 300 !\n");
      std::size_t blocks = 0;
      run::testing::Captured_Context c;
      c.rc.Work_Folder = ex.dir.folder();
      Job_Hooks hooks;
      hooks.Prepare = [&](run::Run_Context& rc) {
        Install_Engine_Services(rc);
        profile::Profile(rc).kept_memory = road.memory;
        profile::Profile(rc).kept_block = road.block;
        profile::Profile(rc).row_share_index = road.share_index;
      };
      hooks.Run = [&](run::Run_Context& rc) {
        // The blocks the cycles kept, counted when the end of the run
        // begins (it lets them go).
        job::Job_Calls calls;
        const auto final_output = calls.Final_Output;
        calls.Final_Output = [&](run::Run_Context& r) {
          blocks = profile::Profile(r).kept_profile(1).blocks.size();
          final_output(r);
        };
        job::Run_PCR_Job(rc, 0, std::nullopt, calls);
        EXPECT_TRUE(profile::Profile(rc).kept.empty()) << "the end of the run keeps the profile values";
      };
      int status = -1;
      try {
        status = Console_Main(c.rc, std::vector<std::string>{ex.code}, hooks);
      } catch (const run::Program_Stop& s) {
        status = s.status;
      }
      const std::string screen = c.text(), listing = ex.file("pbso4.out");
      ASSERT_EQ(status, 0) << screen.substr(screen.size() > 1500 ? screen.size() - 1500 : 0);
      EXPECT_EQ(occurrences(screen, not_kept), k >= 2 ? 1 : 0);
      EXPECT_EQ(occurrences(listing, not_kept), k >= 2 ? 1 : 0);
      EXPECT_EQ(occurrences(listing, again), k >= 2 ? 1 : 0);
      EXPECT_EQ(blocks == 1, k == 0) << blocks << " blocks";
      EXPECT_EQ(blocks > 50, k == 1) << blocks << " blocks";
      written[k] = lines_with(screen, {"R-factor", "Chi2", "Bragg R"}) +
                   lines_without(listing, {"Date:", "CPU Time", " minutes", not_kept.c_str(), again.c_str()}) + ex.file("pbso4.prf") +
                   ex.file("pbso4.pcr") + (matching ? ex.file("pbso41.hkl") : std::string());
    }
    EXPECT_GT(written[0].size(), 100000u);
    EXPECT_NE(written[0].find("MaxOVERL=      300"), std::string::npos);
    EXPECT_TRUE(written[0] == written[1]) << "in blocks";
    EXPECT_TRUE(written[0] == written[2]) << "not kept";
    EXPECT_TRUE(written[0] == written[3]) << "not kept, in runs";
  }
}

// The PbSO4 phase alone against the neutron single-crystal intensities of
// testdata/pbso4_sx.int (true scale 2.0): the atoms fixed, the scale refined
// from `scale`.
std::string single_crystal_control_file(const std::string& scale) {
  std::string atoms = pbso4_atom_lines();
  // The atoms' codes fixed.
  std::istringstream in(atoms);
  std::string fixed;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("   ", 0) == 0 && l.find(".00") != std::string::npos) l = "                  0.00     0.00     0.00     0.00      0.00";
    fixed += l + "\n";
  }
  return "PbSO4 single-crystal intensities\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\npbso4_sx.int\n!\n"
         "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  5  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
         "       1    !Number of refined parameters\n"
         "!-------------------------------------------------------------------------------\n"
         "PbSO4 (anglesite)\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   5   0   0   0   0   0   0           0.0000   0   0\n"
         "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\nP n m a                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
         fixed +
         "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
         "    " + scale + "       0.000       0.000       0.000       0.000       0.000\n"
         "    11.00        0.00        0.00        0.00        0.00        0.00\n"
         "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
         "   8.486784   5.401318   6.964567  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n";
}

// The chi-square of the first cycle, calculated with the starting values.
double first_chi2(const std::string& console) {
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const std::size_t at = console.find(key);
  return at == std::string::npos ? -1.0 : std::atof(console.c_str() + at + key.size());
}

// A single pattern of integrated intensities whose starting scale is more
// than 50 % off the observations starts from the scale they give: its first
// cycle is calculated as if it had started near the true scale.
TEST(CalculatedOptions, IntegratedIntensitiesStartFromTheObservedScale) {
  std::vector<double> chi2;
  for (const char* scale : {"2.000", "6.000"}) {
    SCOPED_TRACE(std::string("starting scale ") + scale);
    Scratch_Folder dir;
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_sx.int", dir.path / "pbso4_sx.int");
    dir.write("sx.pcr", single_crystal_control_file(scale));
    run::testing::Captured_Context c;
    c.rc.Work_Folder = dir.folder();
    const std::vector<std::string> args{"sx"};
    EXPECT_EQ(Console_Main(c.rc, args, Engine_Job_Hooks()), 0) << c.text();
    chi2.push_back(first_chi2(c.text()));
    EXPECT_GT(chi2.back(), 0.0) << c.text();
  }
  EXPECT_LT(chi2[1], 1.2 * chi2[0]) << "near the true scale " << chi2[0];
}

// One lead atom in P 1 whose displacement along c is modulated by
// k = (0, 0, 1/2) (a modulated phase, Jbt 15, with one displacement
// matrix): the wave's amplitude Dz, its code, the refined count, the cycles
// and Ipr.
std::string lead_wave_control_file(const std::string& dz, const std::string& code, int refined, int cycles,
                                   int ipr) {
  using orbelin::text::Write_I;
  return "One lead atom with a displacement wave\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n!\nwave.dat\n!\n"
         "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" + Write_I(ipr, 4) +
         "   0   1   0   0   0   0   0   0   0   0\n!\n"
         " 1.540560 1.540560  0.00000   40.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" + Write_I(cycles, 4) + "  0.01  1.00  1.00  1.00  1.00\n"
         "    10.0000   0.020000   100.0000   0.000   0.000\n!\n" + Write_I(refined, 8) +
         "    !Number of refined parameters\n!\n"
         "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "      50.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n!-------\nLead with a wave\n!\n"
         "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0  15  -1   0   0           0.0000   1   0\n"
         "!Contributions\n 1\n!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5    0      0      0\n"
         "! Pr1\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\nP 1                      <--Space group symbol\n"
         "!Nsym Cen Laue DepMat MagMat\n   1   1   1   1   0\nSYMM x,y,z\nDSYM u,v,w,0.0000\n!Atom\n"
         "Pb     PB     0  0   0.00000   0.00000   0.00000   0.50000   1.00000    0    1\n"
         "                      0.00      0.00      0.00      0.00      0.00\n"
         "   0.00000   0.00000   " + dz + "   0.00000   0.00000   0.00000   0.00000    1    1 <-DepPar\n"
         "      0.00      0.00  " + code + "      0.00      0.00      0.00      0.00\n"
         "!-------> Profile\n  0.50000      0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000      0.000     0.000     0.000     0.000     0.000\n"
         "   0.100000   0.000000   0.050000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   4.000000   5.000000   6.000000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "! Propagation vectors:\n   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n"
         "    0.000000    0.000000    0.000000\n";
}

Outcome run_code(const Scratch_Folder& dir, const std::string& code) {
  run::testing::Captured_Context c;
  c.rc.Work_Folder = dir.folder();
  const std::vector<std::string> args{code};
  Outcome o;
  try {
    o.status = Console_Main(c.rc, args, Engine_Job_Hooks());
  } catch (const run::Program_Stop& s) {
    o.status = s.status;
  }
  o.console = c.text();
  return o;
}

// A refined wave amplitude moves: the lead atom's pattern calculated with
// Dz = 0.1 (the phase's contribution with the background, Ipr 3) is fitted
// from Dz = 0.02; the amplitude comes back with its deviation, named as a
// wave amplitude, and the cycle reports list the waves.
TEST(CalculatedOptions, DisplacementWaveAmplitudeRefines) {
  Scratch_Folder dir;
  std::string flat = "10.0 0.02 100.0\n";
  for (int r = 0; r < 451; ++r) flat += "50 50 50 50 50 50 50 50 50 50\n";
  dir.write("wave.dat", flat);
  dir.write("wave.pcr", lead_wave_control_file("  0.10000", "     0.00", 0, 1, 3));
  ASSERT_EQ(run_code(dir, "wave").status, 0);
  const std::string calculated = Read_Text(dir.path / "wave1.sub");
  ASSERT_FALSE(calculated.empty());
  dir.write("wave.dat", calculated);
  dir.write("wave.pcr", lead_wave_control_file("  0.02000", "    11.00", 1, 10, 0));
  const Outcome o = run_code(dir, "wave");
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string pcr = Read_Text(dir.path / "wave.pcr");
  const std::size_t wave = pcr.rfind('\n', pcr.find(" <-DepPar")) + 1;
  std::istringstream amplitudes(pcr.substr(wave));
  double dx = 0, dy = 0, dz = 0;
  amplitudes >> dx >> dy >> dz;
  EXPECT_NEAR(dz, 0.1, 1.0e-4) << pcr;
  const std::string listing = Read_Text(dir.path / "wave.out"), summary = Read_Text(dir.path / "wave.sum");
  EXPECT_NE(listing.find("Parameter number    1 : FF3_Pb_ph1"), std::string::npos) << listing;
  const std::size_t report = listing.rfind(" => Atomic Displacement parameters, shifts, and standard deviations");
  ASSERT_NE(report, std::string::npos);
  std::istringstream lines(listing.substr(report));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(lines, line);
  // The atom's real amplitudes: value, shift and deviation of Dx, Dy, Dz.
  std::istringstream real(line);
  std::string label;
  std::vector<double> v(9);
  real >> label;
  for (double& x : v) real >> x;
  EXPECT_EQ(label, "Pb");
  EXPECT_NEAR(v[6], 0.1, 1.0e-4);
  EXPECT_GT(v[8], 0.0);
  EXPECT_LT(v[8], 1.0e-3);
  std::getline(lines, line);
  EXPECT_NE(line.find("  <-- imaginary component+phase"), std::string::npos) << line;
  EXPECT_NE(summary.find(" ==> Atomic Displacement parameters:"), std::string::npos);
  EXPECT_NE(summary.find(" <-- imaginary components"), std::string::npos);
}

// ---- Every option the reader takes calculates ----------------------------

// The control file of a calculation run: nothing refined, one cycle, the
// phases' contributions to each pattern written without the background
// (Ipr 2).
std::string calculation_run(const std::string& pcr) {
  std::istringstream in(pcr);
  std::string out, previous;
  const auto first_field = [](std::string& line, const char* value) {
    const std::size_t from = line.find_first_not_of(' ');
    const std::size_t to = line.find(' ', from);
    line = value + line.substr(to == std::string::npos ? line.size() : to);
  };
  for (std::string line; std::getline(in, line);) {
    if (line.find("!Number of refined parameters") != std::string::npos)
      line = "       0    !Number of refined parameters";
    else if (previous.rfind("!NCY", 0) == 0)
      first_field(line, "   1");
    else if (previous.rfind("!Ipr", 0) == 0)
      first_field(line, "   2");
    previous = line;
    out += line + "\n";
  }
  return out;
}

// The largest contribution in a phase's contribution file: counts ten a
// line after its range line, or pairs of abscissa and contribution after a
// title line beginning "!"; -1 without the file or without a value.
double largest_contribution(const fs::path& file) {
  std::istringstream in(Read_Text(file));
  std::string head;
  if (!std::getline(in, head)) return -1.0;
  const bool pairs = head.rfind('!', 0) == 0;
  double largest = -1.0, x = 0.0, v = 0.0;
  while (pairs ? bool(in >> x >> v) : bool(in >> v)) largest = std::max(largest, v);
  return largest;
}

// A flat pattern of n counts in the free format: the range line, then ten
// counts a line.
std::string flat_free_format(double first, double step, double last, int n) {
  using orbelin::text::Write_F;
  std::string t = Write_F(first, 10, 4) + Write_F(step, 10, 4) + Write_F(last, 10, 4) + "  flat\n";
  for (int i = 0; i < n; ++i) t += std::string("   100") + ((i + 1) % 10 == 0 || i + 1 == n ? "\n" : "");
  return t;
}

// 261 points of 100 counts from 2theta 14 to 40 (step 0.1) in the layout of
// data-format code `ins` (format 2 has its 400 cells of step 0.2, format 6
// the 270 points of its full records).
std::string pattern_in_format(int ins) {
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  constexpr int n = 261;
  std::string t;
  // Records of `per` fields, each field's text from the point's index.
  const auto records = [&](int count, int per, const std::function<std::string(int)>& field) {
    std::string r;
    for (int i = 0; i < count; ++i) r += field(i) + ((i + 1) % per == 0 || i + 1 == count ? "\n" : "");
    return r;
  };
  const auto pair = [](int) { return Write_I(1, 2) + Write_F(100.0, 6, 0); };
  switch (ins) {
    case 0: return flat_free_format(14.0, 0.1, 40.0, n);
    case 1: return "14.0\n0.1\n40.0\n" + records(n, 10, pair);
    case 2:
      t = "01-JAN-88\nscan of 400 cells\n 5000 1234\nline three\nline four\n" + Write_F(7.0, 7, 3);
      for (int k = 0; k < 10; ++k) t += Write_F(100.0, 6, 0);
      t += "\n";
      for (int r = 1; r < 40; ++r) {
        t += Write_F(100.0, 7, 0);
        for (int k = 1; k < 10; ++k) t += Write_F(100.0, 6, 0);
        t += "\n";
      }
      return t;
    case 3: {
      t = "    1\n Name of the exp.  Instr.    run title\n 7 4711\n       123456      0.0 ";
      for (float v : {14.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 295.5f}) t += Write_F(v, 8, 3) + " ";
      return t + "\n" + Write_I(n, 4) + " points\n" +
             records(n, 10, [](int) { return Write_I(1, 2) + Write_F(100.0, 8, 0); }) + "         1\n";
    }
    case 4:
      t = "14.0 0.1 40.0\n";
      for (int g = 0; g * 10 < n; ++g) {
        const int m = std::min(10, n - 10 * g);
        for (int k = 0; k < m; ++k) t += Write_F(100.0, 8, 1);
        t += "\n";
        for (int k = 0; k < m; ++k) t += Write_F(10.0, 8, 2);
        t += "\n";
      }
      return t;
    case -4:
      t = "OCT85 blocked scan\n" + Write_I(1, 8) + Write_F(1000.0, 8, 0) + Write_F(0.0, 10, 0) + "\n";
      for (double v : {14.0, 0.1, 40.0, 1.0, 0.0, 0.0}) t += Write_F(v, 8, 1);
      t += "\n";
      for (int i = 0; i < n; ++i) t += std::string(24, ' ') + Write_F(100.0, 7, 0) + " " + Write_F(1000.0, 7, 0) + "\n";
      return t;
    case 5:
      return "title\ntext\ntext\n! comment\n261 295.5 300 0 1000 1000\n14.0 0.1 40.0\n" +
             records(n, 10, [](int) { return std::string(" 100"); });
    case 6:
      // The record before the end marker is no point.
      t = "Nx01 scan TSAMP 295\n" + std::string(16, ' ') + Write_F(0.1, 8, 3) + "\n" + Write_F(14.0, 8, 3) +
          "\n" + Write_F(100000.0, 8, 0) + Write_F(100000.0, 8, 0) + "\n" + records(280, 10, pair);
      return t + " 1 -1000" + records(9, 10, [](int) { return std::string(" 0     0"); });
    case 7:
      return Write_I(n, 5) + " " + Write_F(295.0, 5, 0) + " triples\n" + records(n, 5, [](int i) {
               return Write_F(14.0 + 0.1 * i, 7, 2) + " " + Write_F(100.0, 8, 1) + " " + Write_F(10.0, 5, 1);
             });
    case 8:
      return "dmc title\nb\nc\n14.0 0.1 40.0\n" + records(n, 10, [](int) { return Write_F(100.0, 8, 0); }) +
             records(n, 10, [](int) { return Write_F(10.0, 8, 0); });
    case 9:
      return "; UXD\n_START=14.0\n_STEPSIZE=0.1\n_STEPTIME=1.0\n_STEPCOUNT=261\n_COUNTS\n" +
             records(n, 1, [](int) { return std::string("100"); });
    case 10:
      return "XYDATA\nTEMP   295.0\n! x, y, sigma\n" + records(n, 1, [](int i) {
               return Write_F(14.0 + 0.1 * i, 10, 4) + "   100.0   10.0";
             });
    case 11:
    case -11:
      return "Variable time scan TSAMP 10\nline 2\nline 3\nline 4\n14.0 0.1 40.0\n" +
             records(n, 5, [](int) { return Write_F(1.0, 6, 0) + Write_F(100.0, 10, 0); });
    case 12:
      return "GSAS constant-wavelength bank\nBANK 1 261 27 CONST 1400.0 10.0 0 0 STD\n" + records(n, 10, pair);
    case 13:
      return "SampleIdent,flat pattern ,/\nLabdaAlpha1,          1.54056 ,/\nLabdaAlpha2,          1.54439 ,/\n"
             "RatioAlpha21, 0.50000 ,/\nScanStepSize, 0.1 ,/\nDataAngleRange, 14.0, 40.0 ,/\nRawScan\n" +
             records(n, 8, [](int) { return Write_I(100, 8) + ","; });
    case 14:
    case -14:
      return "Multi-bank pattern\ncomment\nBANK 1 plain\n" + records(n, 1, [](int i) {
               return Write_F(14.0 + 0.1 * i, 10, 2) + Write_F(100.0, 11, 4) + Write_F(10.0, 11, 4);
             });
    default: return {};
  }
}

// One option on a copy of a bundled example (or on its own control text),
// run as a calculation: the phase's contribution must carry intensity.
struct Option_Case {
  Option_Case(std::string name_, std::string folder_, std::string code_, int phase_ = 1, Edits edits_ = {})
      : name(std::move(name_)), folder(std::move(folder_)), code(std::move(code_)), phase(phase_),
        edits(std::move(edits_)) {}
  std::string name, folder, code;
  int phase = 1;
  Edits edits;
  std::vector<std::pair<std::string, std::string>> files;  // more files of the run
  std::string text;                                       // a control file of its own
  std::function<void(const Example_Copy&)> prepare;       // steps before the run
};

std::vector<Option_Case> profile_code_cases() {
  std::vector<Option_Case> cases;
  const std::string pattern = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::string phase = "   0   7    0      0      0";
  const std::string asymmetry_codes = "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const std::string width_codes = "     61.000     71.000     81.000     91.000    101.000      0.000      0.000\n";
  for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) {
    Option_Case k{"constant-wavelength profile code " + std::to_string(c), "pbso4", "pbso4"};
    const std::string code = orbelin::text::Write_I(c, 4);
    k.edits = {{pattern, "   0" + code + pattern.substr(8)}, {phase, "   0" + code + phase.substr(8)}};
    if (c == 4 || c == 8 || c == 11 || c == 12)
      k.edits.push_back({asymmetry_codes, asymmetry_codes + "!Additional shape parameters\n   0.00000    0.00   0.00000    0.00\n"});
    if (c == 6) k.edits.push_back({"   0.000470985   0.00000", "   0.000470985   1.50000"});
    if (c == 8) k.files.push_back({"pbso4.shp", gaussian_shape_file()});
    if (c == 11)
      k.edits.push_back({width_codes, width_codes + "   0.014300  -0.012000   0.012000   0.50000   0.00000\n"
                                                    "      0.00      0.00      0.00      0.00      0.00\n"});
    cases.push_back(k);
  }
  const std::string tof_pattern = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0";
  const std::string tof_phase = "   0   9   -1      0      0";
  const std::string zero = "     0.000   11.00  7450.000    0.00    -2.000    0.00   145.000  0.00   0\n";
  for (int c : {7, 9, 10, 13}) {
    Option_Case k{"time-of-flight profile code " + std::to_string(c), "tof", "tof"};
    const std::string code = orbelin::text::Write_I(c, 4);
    k.edits = {{tof_pattern, "  -1" + code + tof_pattern.substr(8)}, {tof_phase, "   0" + code + tof_phase.substr(8)}};
    if (c == 10) {
      k.edits.push_back({zero, zero + "     0.000  7450.000    -2.000     1.000     0.200\n"
                                      "      0.00      0.00      0.00      0.00      0.00\n"});
      k.edits.push_back({"!Additional shape parameters\n", "   1.000000   0.030000   0.000000   0.000000\n"
                                                           "       0.00       0.00       0.00       0.00\n"
                                                           "!Additional shape parameters\n"});
    }
    cases.push_back(k);
  }
  // The energy-dispersive example on a flat pattern of constant step.
  const std::string eds_pattern = "   0   5   0   0   3   0   0   0   0   0   2   0   0   0";
  const std::string eds_phase = "   0   5    0      0      0";
  for (int c : {0, 1, 2, 3, 5, 7}) {
    Option_Case k{"energy-dispersive profile code " + std::to_string(c), "eds", "eds"};
    const std::string code = orbelin::text::Write_I(c, 4);
    k.edits = {{eds_pattern, "   0" + code + eds_pattern.substr(8)},
               {eds_phase, "   0" + code + eds_phase.substr(8)},
               {"   1  10   0   0   0", "   1   0   0   0   0"}};
    k.files.push_back({"eds.dat", flat_free_format(14.96, 0.02, 60.72, 2289)});
    cases.push_back(k);
  }
  return cases;
}

std::vector<Option_Case> structure_model_cases() {
  std::vector<Option_Case> cases;
  const std::string pbso4 = "   5   0   0   0   0   0   0           0.0000   0   0";
  for (int j : {0, 2, -2})
    cases.push_back({"Jbt " + std::to_string(j), "pbso4", "pbso4", 1,
                     {{pbso4, "   5   0   0" + orbelin::text::Write_I(j, 4) + pbso4.substr(16)}}});
  // Profile matching with a constant scale: the reflection list of a first
  // fit, the phase without atoms.
  for (int j : {3, -3}) {
    Option_Case k{"Jbt " + std::to_string(j), "pbso4", "pbso4", 1,
                  {{pbso4, "   5   0   0   2" + pbso4.substr(16)}}};
    k.prepare = [j](const Example_Copy& ex) {
      ASSERT_EQ(ex.run().status, 0);
      std::string pcr = ex.file("pbso4.pcr");
      const std::size_t header = pcr.find("   5   0   0   2   0");
      ASSERT_NE(header, std::string::npos);
      pcr.replace(header, 16, "   0   0   0" + orbelin::text::Write_I(j, 4));
      const std::size_t atoms = pcr.find("Pb     Pb"), profile = pcr.find("!-------> Profile");
      pcr.erase(atoms, profile - atoms);
      ex.dir.write("pbso4.pcr", pcr);
    };
    cases.push_back(k);
  }
  const std::string rigid = "   5   0   0   4   0   0   0           0.0000   0   0";
  for (int j : {4, -4})
    cases.push_back({"Jbt " + std::to_string(j), "pbso4", "pbso4_rigid", 1,
                     {{rigid, "   5   0   0" + orbelin::text::Write_I(j, 4) + rigid.substr(16)}}});
  const std::string modes = "   4   0   0   6   0   0   0           0.0000   0   0";
  for (int j : {6, -6})
    cases.push_back({"Jbt " + std::to_string(j), "modes", "modes", 1,
                     {{modes, "   4   0   0" + orbelin::text::Write_I(j, 4) + modes.substr(16)}}});
  cases.push_back({"Jbt 1", "mnf2", "mnf2", 2, {}});
  cases.push_back({"Jbt -1", "helix", "helix", 2, {}});
  // Cones from the helix: the moment, the cone's semi-angle and phase, the
  // axis on the first atom.
  for (int j : {5, -5})
    cases.push_back({"Jbt " + std::to_string(j), "helix", "helix", 2,
                     {{"   1   0   0  -1  -1   0   0           0.0000  -1   1",
                       "   1   0   0" + orbelin::text::Write_I(j, 4) + "  -1   0   0           0.0000  -1   1"},
                      {"!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   0   2", "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   0   0"}}});
  cases.push_back({"Jbt 10", "mnf2", "mnf2_combined", 1, {}});
  cases.push_back({"Jbt -10", "mnf2", "mnf2_combined", 1, {{"   2   0   0  10  -1", "   2   0   0 -10  -1"}}});
  std::string flat = "10.0 0.02 100.0\n";
  for (int r = 0; r < 451; ++r) flat += "50 50 50 50 50 50 50 50 50 50\n";
  for (int j : {15, -15}) {
    Option_Case k{"Jbt " + std::to_string(j), "pbso4", "wave", 1};
    k.text = lead_wave_control_file("  0.10000", "     0.00", 0, 1, 2);
    const std::string header = "   1   0   0  15  -1";
    k.text.replace(k.text.find(header), header.size(), "   1   0   0" + orbelin::text::Write_I(j, 4) + "  -1");
    k.files.push_back({"wave.dat", flat});
    cases.push_back(k);
  }
  return cases;
}

std::vector<Option_Case> data_format_cases() {
  std::vector<Option_Case> cases;
  for (int ins : {0, 1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, -11, 12, 13, 14, -14}) {
    const std::string file = ins == 13 ? "pattern.udf" : "pattern.dat";
    Option_Case k{"data format " + std::to_string(ins), "pbso4", "pbso4"};
    k.edits = {{"\npbso4.dat\n", "\n" + file + "\n"},
               {"   1  10   0   0   0", "   1" + orbelin::text::Write_I(ins, 4) + "   0   0   0"},
               {"    10.0000   0.020000   120.0000", "    14.0000   0.100000    40.0000"}};
    k.files.push_back({file, pattern_in_format(ins)});
    cases.push_back(k);
  }
  return cases;
}

// A GSAS bank of five-digit counts (11001 channels in 1101 records, as a
// long synchrotron scan has): the listing keeps the bank number and the two
// counts of its BANK line apart.
TEST(CalculatedOptions, TheBankLineCountsOfALongGsasBankStayApart) {
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  constexpr int n = 11001;
  std::string data = "GSAS constant-wavelength bank\nBANK 1 11001 1101 CONST 1400.0 1.0 0 0 STD\n";
  for (int i = 0; i < n; ++i) data += Write_I(1, 2) + Write_F(100.0, 6, 0) + ((i + 1) % 10 == 0 || i + 1 == n ? "\n" : "");
  Example_Copy ex("pbso4", "pbso4",
                  {{"\npbso4.dat\n", "\npattern.dat\n"},
                   {"   1  10   0   0   0", "   1  12   0   0   0"},
                   {"    10.0000   0.020000   120.0000", "    14.0000   0.010000   124.0000"}},
                  calculation_run);
  ex.dir.write("pattern.dat", data);
  const Outcome o = ex.run();
  const std::string listing = ex.file("pbso4.out");
  const std::string key = " -> IBANK,NCHAN,NREC: ";
  const std::size_t at = listing.find(key);
  ASSERT_NE(at, std::string::npos) << o.console.substr(0, 3000);
  std::istringstream counts(listing.substr(at + key.size(), listing.find('\n', at) - at - key.size()));
  int bank = 0, channels = 0, records = 0;
  EXPECT_TRUE(counts >> bank >> channels >> records) << listing.substr(at, 80);
  EXPECT_EQ(bank, 1);
  EXPECT_EQ(channels, n);
  EXPECT_EQ(records, 1101);
}

// Every profile code, structure model (Jbt) and data format that the
// control-file reader takes gives the phase a calculated contribution with
// Bragg intensity in a calculation run of the console program: no option
// is taken and then calculates nothing.
TEST(CalculatedOptions, EveryAcceptedOptionCarriesBraggIntensity) {
  std::vector<Option_Case> cases = profile_code_cases();
  for (auto* more : {&structure_model_cases, &data_format_cases})
    for (Option_Case& k : (*more)()) cases.push_back(std::move(k));
  for (const Option_Case& k : cases) {
    SCOPED_TRACE(k.name);
    Example_Copy ex(k.folder, k.text.empty() ? k.code : "pbso4", k.edits, calculation_run);
    ex.code = k.code;
    if (!k.text.empty()) ex.dir.write(k.code + ".pcr", calculation_run(k.text));
    for (const auto& [name, content] : k.files) ex.dir.write(name, content);
    if (k.prepare) k.prepare(ex);
    const Outcome o = ex.run();
    const std::string tail = o.console.substr(o.console.size() > 1500 ? o.console.size() - 1500 : 0);
    EXPECT_EQ(o.status, 0) << tail;
    EXPECT_GT(largest_contribution(ex.dir.path / (k.code + std::to_string(k.phase) + ".sub")), 0.0) << tail;
  }
}

}  // namespace
}  // namespace engine::console
