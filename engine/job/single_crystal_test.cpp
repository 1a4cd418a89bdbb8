// A whole job refining simulated single-crystal intensities: the control
// file and the data set of tools/gen/single_crystal_fixture.py (cctbx F^2
// of a three-atom P 1 21/c 1 structure, extinction, 2 % noise), refined from
// a perturbed model with the engine's own calculators.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/job/job_test_support_test.h"
#include "engine/job/laue_job_test.h"
#include "engine/job/published_structure_test.h"
#include "engine/refine/test_support_test.h"
#include "engine/results/cycle_results.h"
#include "engine/search/solutions.h"
#include "engine/setup/setup.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/text/text_variants_test.h"

namespace engine::job {
namespace {

namespace fs = std::filesystem;
using model::Atom_Column;
using model::Phase_Slot;

// The control file of the two iron atoms of P1 in one phase of nuclear and
// magnetic scatterers (Jbt 10, its magnetic operator) against the data
// file <code>.int: Fe1 at the origin with its moment line and codes, Fe2 at
// (0.3, 0.2, 0.1) without a moment, in a cell a, b, 6.
struct Two_Iron_Job {
  std::string title, code = "flip";
  int uni = 0, hkl = 0, refined = 1;
  std::string laue_block;  // the Laue lines after the output options (Uni 10)
  std::string commands;    // phase commands, with their COMMANDS / END COMMANDS lines
  std::string fe1_moment, fe1_codes;
  std::string extinction = "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  std::string b = "5.000000";

  std::string text() const {
    char pattern[96], output[96], count[64];
    std::snprintf(pattern, sizeof pattern, "   1   0   0   0   0   0   0   0   0   0%4d   0   0   1\n", uni);
    std::snprintf(output, sizeof output, "   0   0   0   0   0   0   0   0%4d   0   0\n", hkl);
    std::snprintf(count, sizeof count, "%8d    !Number of refined parameters\n", refined);
    return title + "\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
           "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
           "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" + std::string(pattern) + "!\n" + code +
           ".int\n!\n"
           "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
           "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" + output + "!\n" + laue_block +
           "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  8  0.01  1.00  1.00  1.00  1.00\n!\n!\n" + count +
           "!-------------------------------------------------------------------------------\n"
           "Two iron atoms\n" + commands + "!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
           "   2   0   0  10   0   0   0           0.0000   0   0\n"
           "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
           "P 1                  Magnetic symmetry below\n! Time Reversal Operations on Crystal Space Group\n  1\n"
           "Fe1  MFE3    1  0   0.00000   0.00000   0.00000   0.00000   1.00000    1    0\n"
           "                      0.00      0.00      0.00      0.00      0.00\n" + fe1_moment + " <-MagPar\n" +
           fe1_codes + "\n"
           "Fe2  MFE3    1  0   0.30000   0.20000   0.10000   0.00000   1.00000    1    0\n"
           "                      0.00      0.00      0.00      0.00      0.00\n"
           "    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
           "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
           "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
           "     0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!  Extinction Parameters\n" + extinction +
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   4.000000   " + b + "   6.000000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "! x-Lambda/2  +          Not yet used parameters\n"
           "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
           "        0.00        0.00        0.00        0.00        0.00\n";
  }
};

TEST(SingleCrystalJob, RefinementReturnsToTheSimulatedModel) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "sx_sim", out);
  for (const char* f : {"sx_sim.pcr", "sx_sim.int"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / f, dir.path / f);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  struct Expect {
    const char* name;
    float value, truth, tolerance;
  };
  const Expect expect[] = {
      {"Fe x", m.atom(1).slot(Atom_Column::X).value, 0.1832f, 0.002f},
      {"Fe y", m.atom(1).slot(Atom_Column::Y).value, 0.0921f, 0.002f},
      {"Fe z", m.atom(1).slot(Atom_Column::Z).value, 0.3377f, 0.002f},
      {"O1 x", m.atom(2).slot(Atom_Column::X).value, 0.4215f, 0.003f},
      {"Fe B", m.atom(1).slot(Atom_Column::Biso).value, 0.45f, 0.15f},
      {"O1 B", m.atom(2).slot(Atom_Column::Biso).value, 0.70f, 0.2f},
      {"O2 B", m.atom(3).slot(Atom_Column::Biso).value, 0.85f, 0.2f},
      {"Ext1", pp.value(Phase_Slot::Ext1), 4.0f, 0.8f},
  };
  for (const Expect& e : expect) EXPECT_NEAR(e.value, e.truth, e.tolerance) << e.name << "\n" << out.str();
  EXPECT_NEAR(pp.value(Phase_Slot::Scale), 3.2f, 0.15f);
  EXPECT_LT(pp.Current_RBragg, 5.0f);
  EXPECT_GT(pp.Chi2_Intens, 0.5f);
  EXPECT_LT(pp.Chi2_Intens, 2.0f);
}

}  // namespace
}  // namespace engine::job

namespace engine::job {
namespace {

// The calculation mode: the single-crystal list generated for a phase with
// an orientation matrix, its intensities calculated and written to
// code_calc.int (the measured data keep code.int), every reflection with
// its extinction and q, in the intensity reader's layout; the data type 1
// of the control file (F) makes Gcalc the modulus F.
TEST(SingleCrystalJob, CalculationModeWritesTheCalculatedIntensities) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "calc", out);
  const fs::path control = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata";
  fs::copy_file(control / "sx_calc.pcr", dir.path / "calc.pcr");
  fs::copy_file(control / "phase.dat", dir.path / "phase.dat");
  dir.write("calc.int", "measured\n");
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_EQ(dir.read("calc.int"), "measured\n");
  const std::string text = dir.read("calc_calc.int");
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GT(lines.size(), 8u) << text << out.str();
  EXPECT_EQ(lines[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(lines[3], "  0.8400       1       2   0.95000  -0.95000    1");
  EXPECT_EQ(lines[4], "   0.1000   0.0000   0.0000");
  EXPECT_EQ(lines[7], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  // Every generated reflection is written, with F = sqrt(FOBS) of the
  // one-atom model and no extinction (y = 1).
  const int count = rc.Model.phase_pattern(1, 1).Nrefl_Int;
  EXPECT_EQ(static_cast<int>(lines.size()) - 8, count);
  const auto& A = rc.Arrays;
  for (std::size_t i = 8; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 57u) << lines[i];
    const auto row = static_cast<std::size_t>(rc.Dims.MaxREFLX) - (i - 8);
    EXPECT_NEAR(std::stod(lines[i].substr(12, 13)), std::sqrt(A.FOBS(row, 1)), 1.0e-4) << lines[i];
    EXPECT_GT(A.FOBS(row, 1), 0.0f) << lines[i];
    EXPECT_EQ(lines[i].substr(38, 11), "  1  1.0000") << lines[i];
  }
}

}  // namespace
}  // namespace engine::job

namespace engine::job {
namespace {

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Laue_Control(const std::string& data, int inc_spect, const std::string& spectrum) {
  return laue_job::Laue_Control(QUORVANE_TESTDATA, data, inc_spect, spectrum);
}

// The same crystal measured as a Laue pattern (Uni 10) (laue_job_test.h):
// the whole job reads the Laue file, matches every observation, refines and
// writes the correction file.
void Write_Laue_Job(const refine::testing::Scratch_Folder& dir) { laue_job::Write_Laue_Job(dir.path, QUORVANE_TESTDATA); }

TEST(SingleCrystalJob, LauePatternRefinesTheSameCrystal) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "laue_sim", out);
  Write_Laue_Job(dir);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const model::PCR_Model& m = rc.Model;
  EXPECT_NEAR(m.atom(1).slot(Atom_Column::X).value, 0.1832f, 0.003f) << out.str();
  EXPECT_NEAR(m.atom(1).slot(Atom_Column::Z).value, 0.3377f, 0.003f);
  EXPECT_NEAR(m.atom(2).slot(Atom_Column::X).value, 0.4215f, 0.004f);
  EXPECT_LT(m.phase_pattern(1, 1).Current_RBragg, 6.0f);
  EXPECT_GT(m.phase_pattern(1, 1).Chi2_Intens, 0.5f);
  EXPECT_LT(m.phase_pattern(1, 1).Chi2_Intens, 2.0f);
  EXPECT_TRUE(dir.exists("correction_file.inf"));
  EXPECT_TRUE(dir.exists("exp_wavelength_histogram.dat"));
}

// The Laue job's correction file and wavelength histogram, fixed names in
// the working folder, with files of the user's under those names: each is
// kept as NAME.bak and the messages say so; the files of that run are
// replaced by the next with no copy.
TEST(SingleCrystalJob, LaueFilesKeepTheUsersFilesOfTheirNames) {
  refine::testing::Scratch_Folder dir;
  Write_Laue_Job(dir);
  const char* const names[] = {"correction_file.inf", "exp_wavelength_histogram.dat"};
  const std::string users = "my corrections, measured on the instrument\n0.9 1.02\n";
  for (const char* name : names) dir.write(name, users);
  const auto job = [&](std::ostringstream& out) {
    run::Run_Context rc;
    testing::Prepare_Job(rc, dir, "laue_sim", out);
    return testing::Run_Job(rc) && rc.Job_Status == 0;
  };
  std::ostringstream first;
  ASSERT_TRUE(job(first)) << first.str();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read_Text(dir.path / (std::string(name) + ".bak")), users);
    EXPECT_NE(Read_Text(dir.path / name), users);
    EXPECT_NE(first.str().find(std::string(name) + " is replaced: the old file is kept as " + name + ".bak"),
              std::string::npos)
        << first.str();
    fs::remove(dir.path / (std::string(name) + ".bak"));
  }
  std::ostringstream again;
  ASSERT_TRUE(job(again)) << again.str();
  for (const char* name : names) EXPECT_FALSE(dir.exists(std::string(name) + ".bak")) << name;
}

// Laue counts simulated with a Chebyshev incident spectrum
// (testdata/laue_cheb.hkl, tools/gen/laue_simulation.py: cctbx F^2 of the
// same crystal, two observations of every reflection at random wavelengths
// as random symmetry images, Poisson counts, seed 38): refined from a wrong
// spectrum and the single-crystal starting model, the three spectrum
// coefficients and the scale come back within 4 sigma of the values the
// counts were drawn with.
TEST(SingleCrystalJob, LaueSpectrumAndScaleRefineBack) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "laue_cheb", out);
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "sx_sim.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  std::string coefficients = "     0.40000    -0.20000     0.10000     0.00000     0.00000     0.00000\n";
  for (int i = 0; i < 9; ++i) coefficients += "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
  replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0", "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1");
  replace("   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1",
          "   1   0   0   0   0   0   0   0   0   0  10   0   0   1  !-> Patt#: 1");
  replace("   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n",
          "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n"
          "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n"
          "         1         1         0         2          0.00000          1.00000          0.00200\n"
          "laue_cheb.hkl\nVARY flux_3\n"
          "!   Lambda_min     Lambda_max    Lambda_norm\n"
          "        0.70000        2.20000        1.20000\n" + coefficients);
  replace("       9    !Number of refined parameters", "      11    !Number of refined parameters");
  replace("  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n     91.00",
          "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n      0.00");
  replace("\nsx_sim.int\n", "\nlaue_cheb.hkl\n");
  dir.write("laue_cheb.pcr", pcr);
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "laue_cheb.hkl", dir.path / "laue_cheb.hkl");
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const model::PCR_Model& m = rc.Model;
  const auto& A = rc.Arrays;
  struct Truth {
    const model::Param_Slot& slot;
    double value;
    const char* name;
  };
  const model::Pattern_Record& pat = m.pattern(1);
  const Truth truth[] = {
      {m.phase_pattern(1, 1).slot(Phase_Slot::Scale), 6.0, "scale"},
      {pat.slot(model::Pattern_Slot::Laue_Flux), 0.80, "a1"},
      {pat.slot(model::Pattern_Slot::Laue_Flux + 1), -0.50, "a2"},
      {pat.slot(model::Pattern_Slot::Laue_Flux + 2), 0.30, "a3"},
  };
  for (const Truth& t : truth) {
    ASSERT_GE(t.slot.number, 1) << t.name;
    const auto K = static_cast<std::size_t>(t.slot.number);
    const double refined = A.VALX(K), sigma = A.SVALX(K);
    EXPECT_GT(sigma, 0.0) << t.name;
    EXPECT_LE(std::fabs(refined - t.value), 4.0 * sigma)
        << t.name << ": refined " << refined << " +- " << sigma << ", true " << t.value;
  }
  EXPECT_NEAR(m.atom(1).slot(Atom_Column::X).value, 0.1832f, 0.003f);
  EXPECT_GT(m.phase_pattern(1, 1).Chi2_Intens, 0.5f);
  EXPECT_LT(m.phase_pattern(1, 1).Chi2_Intens, 2.0f);
}

// The Laue counts of laue_cheb.hkl with the incident spectrum as a fixed
// histogram of three points (Inc_Spect 3): every cycle's global parameters
// list the wavelength, flux, shift and deviation of each point (the flux as
// the control file gave it), the summary its wavelength, flux and deviation.
TEST(SingleCrystalJob, LaueHistogramSpectrumInTheCycleReport) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "laue_hist", out);
  std::string pcr = Laue_Control("laue_cheb.hkl", 3,
                                 "!    Wavelength         Flux             Code\n"
                                 "        0.70000        0.90000           0.00\n"
                                 "        1.45000        1.00000           0.00\n"
                                 "        2.20000        1.10000           0.00\n");
  const std::size_t at = pcr.find("\nsx_sim.int\n");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, 12, "\nlaue_cheb.hkl\n");
  dir.write("laue_hist.pcr", pcr);
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "laue_cheb.hkl", dir.path / "laue_cheb.hkl");
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const std::string listing = dir.read("laue_hist.out"), summary = dir.read("laue_hist.sum");
  const std::string header = " =>  Histogram coefficients for interpolating the incident spectrum \n";
  const std::string points = "    Wavelength       Flux          Shift          Sigma \n"
                             "        0.70000        0.90000        0.00000        0.00000\n"
                             "        1.45000        1.00000        0.00000        0.00000\n"
                             "        2.20000        1.10000        0.00000        0.00000\n";
  std::size_t cycles = 0, lists = 0;
  for (std::size_t at = listing.find(" => CYCLE No.:"); at != std::string::npos; at = listing.find(" => CYCLE No.:", at + 1))
    ++cycles;
  for (std::size_t at = listing.find(header + points); at != std::string::npos; at = listing.find(header + points, at + 1))
    ++lists;
  EXPECT_GT(cycles, 0u);
  EXPECT_EQ(lists, cycles) << listing;
  EXPECT_NE(summary.find(header + "        0.70000        0.90000        0.00000\n\n"
                                  "        1.45000        1.00000        0.00000\n\n"
                                  "        2.20000        1.10000        0.00000\n\n"),
            std::string::npos)
      << summary;
}

// The Laue file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) gives the run of the file itself: a Windows line end made the last
// value of every row unreadable.
TEST(SingleCrystalJob, ALaueFileInEachFormUsersWriteItRunsAsItself) {
  const std::string spectrum = "!    Wavelength         Flux             Code\n"
                               "        0.70000        0.90000           0.00\n"
                               "        1.45000        1.00000           0.00\n"
                               "        2.20000        1.10000           0.00\n";
  std::string pcr = Laue_Control("laue_cheb.hkl", 3, spectrum);
  pcr.replace(pcr.find("\nsx_sim.int\n"), 12, "\nlaue_cheb.hkl\n");
  const auto summary = [&](const std::string& laue) {
    refine::testing::Scratch_Folder dir;
    run::Run_Context rc;
    std::ostringstream out;
    testing::Prepare_Job(rc, dir, "laue_hist", out);
    dir.write("laue_hist.pcr", pcr);
    dir.write("laue_cheb.hkl", laue);
    EXPECT_TRUE(testing::Run_Job(rc)) << out.str();
    std::istringstream in(dir.read("laue_hist.sum"));
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.find("Date") == std::string::npos && line.find("CPU") == std::string::npos &&
          line.find("minutes") == std::string::npos)
        kept += line + "\n";
    return kept;
  };
  const std::string text = Read_Text(fs::path(QUORVANE_TESTDATA) / "laue_cheb.hkl");
  const std::string reference = summary(text);
  ASSERT_NE(reference.find("Histogram coefficients"), std::string::npos) << reference;
  for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(summary(v.text), reference);
  }
}

}  // namespace
}  // namespace engine::job

namespace engine::job {
namespace {

using testing::Published_Structure;
using testing::Read_Published;

// The published parameters refined against the published data with the
// published weights, w = 1 / (sigma^2 + (0.0282 P)^2 + 0.3122 P),
// P = (Fo^2 + 2 Fc^2) / 3 (Iwg 3), with f' and f'' at 0.30996 A from
// xraylib: the model's F^2 before refining follows the file's F^2 calc
// (within 1 % above 1 % of the strongest, after one scale) and cctbx's
// direct summation of the same model (within 0.1 %, unscaled), and after
// refining R1 (Fo > 4 sigma) is within 0.005 of the reported 0.0403 and
// wR2 within 0.01 of 0.0813.
TEST(RealData, PublishedSingleCrystalRefinementOf2242624) {
  const std::string cif = orbelin::math::testing::Shared_Ref_File("cif/2242624.cif");
  const std::string hkl = orbelin::math::testing::Shared_Ref_File("cif/2242624.hkl");
  if (cif.empty() || hkl.empty()) GTEST_SKIP() << "shared/ref/cif/2242624.* is not there";
  const Published_Structure ps = Read_Published(cif, hkl);
  ASSERT_EQ(ps.atoms.size(), 3u);
  ASSERT_EQ(ps.refl.size(), 71u);
  refine::testing::Scratch_Folder dir;
  dir.write("fen2.int", testing::Published_Intensity_File(ps, "   0.3100   0   0"));
  const std::string pcr =
      "FeN2 of 2242624 against its published intensities\n!\n"
      "NPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   0   0   0   0   0   0   3   0   0   0   0   0   0   1\n"
      "WGHT  0.0282  0.3122  0.0  0.0  0.0  0.333333\n!\nfen2.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 15  0.01  1.00  1.00  1.00  1.00\n!\n"
      "!\n"
      "      10    !Number of refined parameters\n" +
      testing::Published_Phase_Lines(ps);
  dir.write("fen2.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "fen2", out);
  // The first cycle's calculation is the published model's.
  // The same model by cctbx direct summation (International Tables form
  // factors, f' and f'' at 0.30996 A from xraylib;
  // tools/gen/published_f2_cctbx.py): the dispersion of each element and
  // the unscaled F^2 of every reflection.
  std::map<std::string, std::pair<float, float>> dispersion;
  std::vector<std::array<double, 4>> cctbx_f2;
  {
    std::istringstream cc(Read_Text(fs::path(QUORVANE_TESTDATA) / "published_2242624_cctbx_f2.txt"));
    for (std::string l; std::getline(cc, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream w(l);
      if (l.rfind("dispersion", 0) == 0) {
        std::string key, element;
        float fp = 0, fpp = 0;
        ASSERT_TRUE(w >> key >> element >> fp >> fpp) << l;
        for (char& ch : element) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        dispersion[element] = {fp, fpp};
        continue;
      }
      std::array<double, 4> r{};
      ASSERT_TRUE(w >> r[0] >> r[1] >> r[2] >> r[3]) << l;
      cctbx_f2.push_back(r);
    }
  }
  ASSERT_EQ(dispersion.size(), 2u);
  ASSERT_EQ(cctbx_f2.size(), ps.refl.size());
  std::vector<double> first;
  Job_Calls calls;
  calls.Setup_Run_Conditions = [&](run::Run_Context& r) {
    setup::Setup_Run_Conditions(r);
    // The anomalous parts at 0.30996 A (the engine's table has none for
    // this wavelength).
    for (int q = 0; q < r.Model.pattern(1).Species_Count; ++q) {
      model::Species_Record& sp = r.Model.pattern(1).Species[static_cast<std::size_t>(q)];
      const auto d = dispersion.find(sp.Name);
      if (d == dispersion.end()) continue;
      sp.Dfp = d->second.first;
      sp.Dfpp = d->second.second;
    }
  };
  // The first cycle's results follow its calculation.
  calls.Cycles.Write_Cycle_Results = [&](run::Run_Context& r, int cycle, int status) {
    if (first.empty())
      for (std::size_t i = 0; i < ps.refl.size(); ++i) {
        const auto row = static_cast<std::size_t>(r.Dims.MaxREFLX) - i;
        const run::Reflection_Code c = run::Reflection_Code::Decode(r.Arrays.IREFS(row, 1));
        const auto& x = ps.refl[i];
        EXPECT_TRUE(c.h == x.h && c.k == x.k && c.l == x.l) << i;
        first.push_back(r.Arrays.FF(row, 1));
      }
    results::Write_Cycle_Results(r, cycle, status);
  };
  bool ran = true;
  try {
    Run_PCR_Job(rc, 0, std::nullopt, calls);
  } catch (const run::Program_Stop&) {
    ran = false;
  }
  ASSERT_TRUE(ran) << out.str();
  ASSERT_EQ(first.size(), ps.refl.size());
  double sum_file = 0, sum_model = 0, strongest = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    sum_file += ps.refl[i].calc;
    sum_model += first[i];
    strongest = std::max(strongest, ps.refl[i].calc);
  }
  const double k = sum_file / sum_model;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const auto& x = ps.refl[i];
    if (x.calc < 0.01 * strongest) continue;
    EXPECT_NEAR(k * first[i], x.calc, 0.01 * x.calc) << x.h << " " << x.k << " " << x.l;
  }
  // cctbx's F^2, unscaled, weak reflections included.
  for (std::size_t i = 0; i < first.size(); ++i) {
    const auto& c = cctbx_f2[i];
    const auto& x = ps.refl[i];
    ASSERT_TRUE(c[0] == x.h && c[1] == x.k && c[2] == x.l) << x.h << " " << x.k << " " << x.l;
    EXPECT_NEAR(first[i], c[3], 1.0e-3 * c[3] + 2.0e-4 * strongest) << x.h << " " << x.k << " " << x.l;
  }
  // R1 and wR2 of the refined model.
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(1, 1);
  const double scale = pp.value(model::Phase_Slot::Scale);
  const auto& A = rc.Arrays;
  double r1n = 0, r1d = 0, wn = 0, wd = 0;
  for (std::size_t i = 0; i < ps.refl.size(); ++i) {
    const auto row = static_cast<std::size_t>(rc.Dims.MaxREFLX) - i;
    const double Fo2 = A.FOBS(row, 1), s = A.SIGM(row, 1), Fc2 = scale * A.FF(row, 1) * A.CORR(row, 1);
    const double P = (std::max(Fo2, 0.0) + 2.0 * Fc2) / 3.0;
    const double w = 1.0 / (s * s + std::pow(0.0282 * P, 2) + 0.3122 * P);
    wn += w * (Fo2 - Fc2) * (Fo2 - Fc2);
    wd += w * Fo2 * Fo2;
    if (Fo2 > 0.0 && std::sqrt(Fo2) > 4.0 * s / (2.0 * std::sqrt(Fo2))) {
      r1n += std::fabs(std::sqrt(Fo2) - std::sqrt(std::max(Fc2, 0.0)));
      r1d += std::sqrt(Fo2);
    }
  }
  EXPECT_NEAR(r1n / r1d, 0.0403, 0.005) << out.str().substr(out.str().size() > 4000 ? out.str().size() - 4000 : 0);
  EXPECT_NEAR(std::sqrt(wn / wd), 0.0813, 0.01);
}

}  // namespace
}  // namespace engine::job

namespace engine::job {
namespace {

// <j0> of Fe3+ at s^2 = (sin theta / lambda)^2, from the table's
// coefficients (the magnetic form-factor table must be built).
double Fe3_J0(double s2) {
  const auto& j0 = orbelin::tables::J0_Form_Table[static_cast<std::size_t>(orbelin::tables::Magnetic_FF_Row_Of("MFE3") - 1)];
  return j0.A * std::exp(-j0.a * s2) + j0.B * std::exp(-j0.b * s2) + j0.C * std::exp(-j0.c * s2) + j0.D;
}

// The observed flipping ratios of the true moment 2 along c (count: the
// number of reflections).
std::string flipping_ratio_data(int& count) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& el = orbelin::tables::Element_Table[static_cast<std::size_t>(orbelin::tables::Element_Row_Of("FE") - 1)];
  const double b = el.Fermi_Length;
  std::string data = "Flipping ratios of two iron atoms\n(3i4,2f10.5,i4,5f8.4)\n   0.8400   2   0   0.95   0.90   0   0   0\n";
  count = 0;
  for (int h = 0; h <= 2; ++h)
    for (int k = -1; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        if (h == 0 && k <= 0 && l == 0) continue;
        const double s2 = 0.25 * (h * h / 16.0 + k * k / 25.0 + l * l / 36.0);
        const double f = Fe3_J0(s2);
        const std::complex<double> FN = b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * k + 0.1 * l)));
        const double FM = 0.2696 * f * 2.0, G = 0.2 + 0.8 * ((h + 2 * k + 3 * l + 9) % 5) / 4.0;
        const double X = FN.real() * FM, base = std::norm(FN) + G * FM * FM;
        const double R = (base + 2.0 * 0.95 * G * X) / (base - 2.0 * 0.90 * G * X);
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.5f%10.5f%4d%8.4f%8.4f%8.4f%8.4f%8.4f\n", h, k, l, R, 0.005, 1, G,
                      0.0, 0.0, 0.0, 0.0);
        data += line;
        ++count;
      }
  return data;
}

// A whole job against flipping ratios of polarised neutrons: a phase of
// nuclear and magnetic scatterers (Jbt 10, P 1 with its magnetic operator)
// of two iron atoms, Fe1 with a moment along c, read from a control file
// with its flipping-ratio file (beam polarisations 0.95 and 0.90, the
// interaction factor q of each reflection); the observed ratios are the
// closed form of the true moment 2.  Started at 1.6 the moment refines back,
// and the flipping-ratio factors of the listing vanish.
TEST(SingleCrystalJob, FlippingRatiosRefineTheMoment) {
  int count = 0;
  const std::string data = flipping_ratio_data(count);
  Two_Iron_Job job;
  job.title = "Flipping ratios of a ferromagnet";
  job.hkl = 2;
  job.fe1_moment = "    0.00000   0.00000   1.60000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "       0.00      0.00     11.00      0.00      0.00      0.00      0.00";
  const std::string pcr = job.text();
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_EQ(rc.Model.phase_pattern(1, 1).Nrefl_Int, count);
  EXPECT_NEAR(rc.Model.atom(1).P(Atom_Column::Rz), 2.0f, 2.0e-3f) << out.str();
  EXPECT_LT(rc.Model.phase_pattern(1, 1).Chi2_Intens, 0.05f);
  const std::string listing = dir.read("flip.out");
  EXPECT_NE(listing.find(" => Flipping Ratios (I+/I-):"), std::string::npos);
  EXPECT_NE(listing.find(" =>    RFlip-factor      = 100 x"), std::string::npos);
  EXPECT_NE(dir.read("flip.hkl").find("(I+/I-)obs"), std::string::npos);
}

// The annealing search (Cry 3) against the same flipping ratios: the
// moment along c drawn in its box from a random start is found (up to its
// sign: the field that polarises the beam aligns the moments, so a moment
// and its reverse give the same ratios), at the cost of the truth; the
// cost is the flipping-ratio R factor, so labelled.
TEST(SingleCrystalJob, FlippingRatiosGuideTheAnnealingSearch) {
  int count = 0;
  const std::string data = flipping_ratio_data(count);
  Two_Iron_Job job;
  job.title = "Flipping ratios of a ferromagnet";
  job.fe1_moment = "    0.00000   0.00000   1.60000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "       0.00      0.00     11.00      0.00      0.00      0.00      0.00";
  std::string pcr = job.text();
  const std::string from = "   1   0   0   0   0   0   0\n!Job";
  const std::size_t at = pcr.find(from);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, from.size(), "   1   0   0   1   3   0   0\n!Job");
  pcr +=
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
      "   1     -3.0000      3.0000      0.5000   0  Rz_Fe1\n"
      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n"
      "   1.000   0.700   0.100       30        2        0   4711\n"
      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      15       2       0       0       1\n"
      "! ISwap     Var-Real/Imag\n       0       0\n";
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_NEAR(std::abs(rc.Model.atom(1).P(Atom_Column::Rz)), 2.0f, 0.02f) << out.str();
  EXPECT_LT(search::Solutions(rc).Best_RF2_List[0], 0.1f) << out.str();
  EXPECT_NE(out.str().find(" => Initial configuration, <R-factor(Flip):"), std::string::npos) << out.str();
}

// Magnetic domains in a whole job: intensities (F^2) of a ferromagnet
// whose moment 2 along a is seen in two domains, the second turned onto b
// (MAGDOM v,u,w), with populations 0.7 and 0.3: the first population,
// started at 0.5, refines back, the domain trace (Hkl 10) holds one row
// per reflection of the first cycle, and the cycle report lists the
// populations.
TEST(SingleCrystalJob, MagneticDomainPopulationsRefineBack) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& el = orbelin::tables::Element_Table[static_cast<std::size_t>(orbelin::tables::Element_Row_Of("FE") - 1)];
  const double b = el.Fermi_Length;
  std::string data = "Intensities of two iron atoms\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  int count = 0;
  for (int h = 0; h <= 2; ++h)
    for (int k = -1; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        if (h == 0 && k <= 0 && l == 0) continue;
        const double s2 = 0.25 * (h * h / 16.0 + k * k / 16.0 + l * l / 36.0);
        const double f = Fe3_J0(s2);
        const std::complex<double> FN = b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * k + 0.1 * l)));
        // |M_perp|^2 of the moment along a (domain 1) and along b (domain 2).
        const double q2 = h * h / 16.0 + k * k / 16.0 + l * l / 36.0;
        const double M2 = std::pow(0.2696 * f * 2.0, 2);
        const double F2 = std::norm(FN) + 0.7 * M2 * (1.0 - h * h / 16.0 / q2) + 0.3 * M2 * (1.0 - k * k / 16.0 / q2);
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.5f%10.5f%4d\n", h, k, l, F2, 0.005 * F2, 1);
        data += line;
        ++count;
      }
  Two_Iron_Job job;
  job.title = "Magnetic domains of a ferromagnet";
  job.hkl = 10;
  job.commands = "COMMANDS\nMAGDOM u,v,w : 0.5 11.0\nMAGDOM v,u,w : 0.5 0.0\nEND COMMANDS\n";
  job.fe1_moment = "    2.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "       0.00      0.00      0.00      0.00      0.00      0.00      0.00";
  job.b = "4.000000";
  const std::string pcr = job.text();
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_EQ(rc.Model.phase_pattern(1, 1).Nrefl_Int, count);
  ASSERT_EQ(rc.Model.phase(1).Domain_Set, 1);
  const model::Domain_Set& ds = rc.Model.Domain_Sets[0];
  ASSERT_EQ(ds.Domains.size(), 2u);
  // "u,v,w" without the optional fourth number is the identity.
  EXPECT_EQ(ds.Domains[0].Rot, (orbelin::Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(ds.Domains[1].Rot, (orbelin::Mat3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}));
  EXPECT_NEAR(ds.Domains[0].Population[0], 0.7f, 2.0e-3f) << out.str();
  EXPECT_NEAR(ds.Domains[1].Population[0], 0.3f, 2.0e-3f);  // the compensating population
  EXPECT_LT(rc.Model.phase_pattern(1, 1).Chi2_Intens, 0.05f);
  std::istringstream trace(dir.read("flip_mdom.hkl"));
  int rows = 0;
  for (std::string l; std::getline(trace, l);)
    if (l.size() == 51 && l.find('=') == std::string::npos && l.find(':') == std::string::npos) ++rows;
  EXPECT_EQ(rows, count);
  // The populations in the last cycle's report: value, shift and deviation
  // in the listing, value and deviation in the summary; the compensating
  // population has the deviation of the refined one.
  auto last_block = [](const std::string& text, const std::string& head) {
    const std::size_t at = text.rfind(head);
    EXPECT_NE(at, std::string::npos) << head;
    std::istringstream in(text.substr(at == std::string::npos ? 0 : at));
    std::vector<std::string> lines(5);
    for (std::string& l : lines) std::getline(in, l);
    return lines;
  };
  const std::string listing = dir.read("flip.out");
  const auto l = last_block(listing, " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[4], " ");
  float v1 = 0, d1 = 0, s1 = 0, v2 = 0, d2 = 0, s2 = 0;
  ASSERT_EQ(std::sscanf(l[2].c_str(), "      Domain # 1 Pop:%f%f%f", &v1, &d1, &s1), 3) << l[2];
  ASSERT_EQ(std::sscanf(l[3].c_str(), "      Domain # 2 Pop:%f%f%f", &v2, &d2, &s2), 3) << l[3];
  EXPECT_NEAR(v1, 0.7f, 2e-3f);
  EXPECT_NEAR(v2, 0.3f, 2e-3f);
  EXPECT_NEAR(d1, -d2, 1e-5f);
  EXPECT_GT(s1, 0.0f);
  EXPECT_NEAR(s2, s1, 1e-5f);
  EXPECT_EQ(l[2].size(), 57u);  // (A,I2,A,3F12.5)
  EXPECT_NE(listing.find("\n\n\n ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): \n\n"), std::string::npos);
  const auto s = last_block(dir.read("flip.sum"), " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
  char expect[2][64];
  std::snprintf(expect[0], sizeof expect[0], "      Domain # 1 Pop:%12.5f%12.5f", v1, s1);
  std::snprintf(expect[1], sizeof expect[1], "      Domain # 2 Pop:%12.5f%12.5f", v2, s2);
  EXPECT_EQ(s[2], expect[0]);
  EXPECT_EQ(s[3], expect[1]);
  EXPECT_EQ(s[4], " ");
}

// The same job with isotropic polarised extinction (Ext-Model 1): ratios
// made with Ext1 = 60 by the closed form (each part I+, I-, I0 of the
// intensity corrected by (1 + Ext1 V I)^(-1/2), V = lambda^3 0.001 /
// sin(2 theta)) refine the moment and Ext1 back from 1.6 and 20.
TEST(SingleCrystalJob, FlippingRatiosWithExtinctionRefineBack) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& el = orbelin::tables::Element_Table[static_cast<std::size_t>(orbelin::tables::Element_Row_Of("FE") - 1)];
  const double b = el.Fermi_Length;
  std::string data = "Flipping ratios of two iron atoms\n(3i4,2f10.5,i4,5f8.4)\n   0.8400   2   0   0.95   0.90   0   0   0\n";
  int count = 0;
  for (int h = 0; h <= 2; ++h)
    for (int k = -1; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        if (h == 0 && k <= 0 && l == 0) continue;
        const double s2 = 0.25 * (h * h / 16.0 + k * k / 25.0 + l * l / 36.0);
        const double f = Fe3_J0(s2);
        const std::complex<double> FN = b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * k + 0.1 * l)));
        const double FM = 0.2696 * f * 2.0, G = 0.2 + 0.8 * ((h + 2 * k + 3 * l + 9) % 5) / 4.0;
        const double X = FN.real() * FM, lam = 0.84, g = 60.0;
        const double sin2t = 2.0 * std::sqrt(s2 * lam * lam * (1.0 - s2 * lam * lam));
        const double V = lam * lam * lam * 0.001 / sin2t;
        const double Ip = std::norm(FN) + G * (FM * FM + 2.0 * X), Im = std::norm(FN) + G * (FM * FM - 2.0 * X);
        const double I0 = G * (1.0 - G) * FM * FM;
        const double yp = 1.0 / std::sqrt(1.0 + g * V * Ip), ym = 1.0 / std::sqrt(1.0 + g * V * Im),
                     y0 = 1.0 / std::sqrt(1.0 + g * V * I0);
        const double A = std::norm(FN + G * FM), B = std::norm(FN - G * FM);
        const double R = (yp * 1.95 / 2 * A + ym * 0.05 / 2 * B + y0 * I0) /
                         (yp * 0.10 / 2 * A + ym * 1.90 / 2 * B + y0 * I0);
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.5f%10.5f%4d%8.4f%8.4f%8.4f%8.4f%8.4f\n", h, k, l, R, 0.005, 1, G,
                      0.0, 0.0, 0.0, 0.0);
        data += line;
        ++count;
      }
  Two_Iron_Job job;
  job.title = "Flipping ratios of a ferromagnet";
  job.hkl = 2;
  job.refined = 2;
  job.fe1_moment = "    0.00000   0.00000   1.60000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "       0.00      0.00     11.00      0.00      0.00      0.00      0.00";
  job.extinction = " 20.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n     21.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  const std::string pcr = job.text();
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_EQ(rc.Model.phase_pattern(1, 1).Nrefl_Int, count);
  EXPECT_EQ(rc.Model.phase(1).Ext_Model, 1);
  EXPECT_NEAR(rc.Model.atom(1).P(Atom_Column::Rz), 2.0f, 2.0e-3f) << out.str();
  EXPECT_NEAR(rc.Model.phase_pattern(1, 1).slot(Phase_Slot::Ext1).value, 60.0f, 1.0f) << out.str();
  EXPECT_LT(rc.Model.phase_pattern(1, 1).Chi2_Intens, 0.05f);
}

}  // namespace
}  // namespace engine::job

namespace engine::job {
namespace {

// Nuclear and magnetic scatterers in one phase measured as a Laue pattern:
// the two iron atoms of P1 (a = b = 4, c = 6), Fe1 with a moment of 2 along
// a, each reflection at its own wavelength (0.9..1.9) with its geometric
// factor 1/(lambda s)^2, a flat spectrum and an efficiency of 1.  The Laue
// rows take the nuclear and the magnetic part, F^2 = |F_N|^2 + |M_perp|^2:
// the moment, started at 1.6, refines back.
TEST(SingleCrystalJob, LauePatternOfACombinedPhase) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& el = orbelin::tables::Element_Table[static_cast<std::size_t>(orbelin::tables::Element_Row_Of("FE") - 1)];
  const double b = el.Fermi_Length;
  std::string laue = "Laue data of two iron atoms\n";
  int k = 0;
  for (int h = 0; h <= 2; ++h)
    for (int kk = -1; kk <= 2; ++kk)
      for (int l = 0; l <= 2; ++l) {
        if (h == 0 && kk <= 0 && l == 0) continue;
        const double q2 = h * h / 16.0 + kk * kk / 16.0 + l * l / 36.0, s2 = 0.25 * q2, s = std::sqrt(s2);
        const double f = Fe3_J0(s2);
        const std::complex<double> FN = b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * kk + 0.1 * l)));
        const double M2 = std::pow(0.2696 * f * 2.0, 2) * (1.0 - h * h / 16.0 / q2);
        const double F2 = std::norm(FN) + M2;
        const double lambda = std::min(0.9 + 0.03 * (k++ % 30), 0.9 / s);
        const double G = 1.0 / ((lambda * s) * (lambda * s));
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %.6f %.6f 0 %.6f 0 0 %.6f 0 0\n", h, kk, l, F2 * G, 0.005 * F2 * G,
                      0.5 / s, lambda);
        laue += line;
      }
  std::string zeros;
  for (int i = 0; i < 10; ++i) zeros += "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
  Two_Iron_Job job;
  job.title = "A combined phase in Laue data";
  job.code = "fe2";
  job.uni = 10;
  job.laue_block =
      "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n"
      "         1         1         0         2          0.00000          1.00000          0.00200\n"
      "fe2.hkl\n"
      "!   Lambda_min     Lambda_max    Lambda_norm\n"
      "        0.50000        3.00000        1.00000\n" + zeros;
  job.fe1_moment = "    1.60000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "      11.00       0.00      0.00      0.00      0.00      0.00      0.00";
  job.b = "4.000000";
  const std::string pcr = job.text();
  refine::testing::Scratch_Folder dir;
  dir.write("fe2.pcr", pcr);
  dir.write("fe2.hkl", laue);
  dir.write("fe2.int", "The pattern's data file must exist; the Laue reflections are read from fe2.hkl\n");
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "fe2", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_NEAR(rc.Model.atom(1).P(Atom_Column::Rx), 2.0f, 2.0e-3f) << out.str();
  EXPECT_LT(rc.Model.phase_pattern(1, 1).Chi2_Intens, 0.05f);
}

// Fundamental and satellite intensities of the two iron atoms, Fe1 carrying
// a moment along a modulated by k = (0, 0, 1/2), with the live plot of the
// integrated fit (Ls2 4): every summary of a cycle gives the satellites'
// RF2 and RF on the message lines, and every comparison of the phase puts
// its included observations into the plot points (observed, calculated,
// sin(theta)/lambda) before the plot is refreshed.
TEST(SingleCrystalJob, SatelliteFactorsAndTheLivePlotOfTheFit) {
  std::string data = "Fundamentals and satellites\n(4i4,2f10.5,i4)\n   0.8400   0   0\n1\n1 0.0 0.0 0.5\n";
  int count = 0;
  for (int h = 0; h <= 2; ++h)
    for (int k = -1; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        if (h == 0 && k <= 0 && l == 0) continue;
        for (int ivk = 0; ivk <= 1; ++ivk) {
          const double F2 = 50.0 + 10 * h + 5 * k + 3 * l + 20 * ivk;
          char line[80];
          std::snprintf(line, sizeof line, "%4d%4d%4d%4d%10.5f%10.5f%4d\n", h, k, l, ivk, F2, 0.05 * F2, 1);
          data += line;
          ++count;
        }
      }
  Two_Iron_Job job;
  job.title = "Satellites of two iron atoms";
  job.fe1_moment = "    2.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  job.fe1_codes = "       0.00      0.00      0.00      0.00      0.00      0.00      0.00";
  std::string pcr = job.text();
  const auto put = [&](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  put("   0   0   0   0   0   0   0   0   0   0   0\n!\n", "   0   0   0   0   4   0   0   0   0   0   0\n!\n");
  put("   2   0   0  10   0   0   0           0.0000   0   0", "   2   0   0  10   0   0   0           0.0000   1   0");
  put("Fe1  MFE3    1  0", "Fe1  MFE3    1  1");
  put("     0.00        0.00        0.00        0.00        0.00        0.00\n!  Extinction",
      "    11.00        0.00        0.00        0.00        0.00        0.00\n!  Extinction");
  pcr += "! Propagation vectors:\n   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n"
         "    0.000000    0.000000    0.000000\n";
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  struct Plot {
    int points = 0;
    bool observed = true, calculated = false, abscissa = true;
  };
  std::vector<Plot> plots;
  rc.Services.Plot_Refresh = [&](run::Run_Context& r, int) {
    Plot p;
    p.points = r.Model.pattern(1).NPTS;
    for (int i = 1; i <= p.points; ++i) {
      const auto I = static_cast<std::size_t>(i);
      p.observed = p.observed && r.Arrays.Y(I, 1) >= 45.0f && r.Arrays.Y(I, 1) <= 106.0f;
      p.calculated = p.calculated || r.Arrays.YC(I, 1) > 0.0f;
      p.abscissa = p.abscissa && r.Arrays.TXV(I, 1) > 0.0f && r.Arrays.TXV(I, 1) < 1.0f;
    }
    plots.push_back(p);
  };
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const std::string text = out.str();
  // One pair of satellite lines per cycle summary, the last with the final
  // listing's satellite factors.
  std::vector<double> rf2, rf;
  for (std::size_t at = 0; (at = text.find(" => RF2-satellites : ", at)) != std::string::npos; ++at)
    rf2.push_back(std::atof(text.c_str() + at + 21));
  for (std::size_t at = 0; (at = text.find(" => RF -satellites : ", at)) != std::string::npos; ++at)
    rf.push_back(std::atof(text.c_str() + at + 21));
  std::size_t summaries = 0;
  for (std::size_t at = 0; (at = text.find(" =>    Chi2(Intens): ", at)) != std::string::npos; ++at) ++summaries;
  ASSERT_GE(summaries, 2u) << text;
  ASSERT_EQ(rf2.size(), summaries) << text;
  ASSERT_EQ(rf.size(), summaries);
  const std::string listing = dir.read("flip.out");
  const auto final_value = [&](const std::string& key) {
    const std::size_t at = listing.rfind(key);
    return at == std::string::npos ? -1.0 : std::atof(listing.c_str() + at + key.size());
  };
  EXPECT_NEAR(rf2.back(), final_value(" =>    RF2 - satellite   reflections: "), 0.01 * rf2.back());
  EXPECT_NEAR(rf.back(), final_value(" =>    RF  - satellite   reflections: "), 0.01 * rf.back());
  EXPECT_GT(rf2.back(), 0.0);
  // The plot of every comparison holds every observation (all included).
  ASSERT_FALSE(plots.empty());
  for (const Plot& p : plots) {
    EXPECT_EQ(p.points, count);
    EXPECT_TRUE(p.observed && p.calculated && p.abscissa);
  }
}

}  // namespace
}  // namespace engine::job
