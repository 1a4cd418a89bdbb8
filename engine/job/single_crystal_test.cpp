// A whole job refining simulated single-crystal intensities: the control
// file and the data set of tools/gen/single_crystal_fixture.py (cctbx F^2
// of a three-atom P 1 21/c 1 structure, extinction, 2 % noise), refined from
// a perturbed model with the engine's own calculators.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/job/calculators.h"
#include "engine/job/run_driver.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/crystal/cell.h"

namespace engine::job {
namespace {

namespace fs = std::filesystem;
using run::Atom_Column;
using run::Phase_Slot;

TEST(SingleCrystalJob, RefinementReturnsToTheSimulatedModel) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = "sx_sim";
  for (const char* f : {"sx_sim.pcr", "sx_sim.int"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / f, dir.path / f);
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  Install_Calculators(rc.Services);
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    FAIL() << out.str();
  }
  const run::PCR_Model& m = rc.Model;
  const run::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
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
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = "calc";
  const fs::path control = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata";
  fs::copy_file(control / "sx_calc.pcr", dir.path / "calc.pcr");
  fs::copy_file(control / "phase.dat", dir.path / "phase.dat");
  dir.write("calc.int", "measured\n");
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  Install_Calculators(rc.Services);
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    FAIL() << out.str();
  }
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

// The same crystal measured as a Laue pattern (Uni 10): the cctbx
// intensities of sx_sim.int at wavelengths 0.9..1.9, each times its
// geometric factor 1/(lambda s)^2, a flat Chebyshev spectrum and an
// efficiency of 1, no extinction model.  The whole job reads the Laue file,
// matches every observation, refines and writes the correction file.
TEST(SingleCrystalJob, LauePatternRefinesTheSameCrystal) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = "laue_sim";
  // The control file: Uni 10, the Laue block, no extinction.
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "sx_sim.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1",
          "   1   0   0   0   0   0   0   0   0   0  10   0   0   1  !-> Patt#: 1");
  replace("   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n",
          "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n"
          "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n"
          "         1         1         0         2          0.00000          1.00000          0.00200\n"
          "laue_sim.hkl\n"
          "!   Lambda_min     Lambda_max    Lambda_norm\n"
          "        0.50000        3.00000        1.00000\n" +
              [] {
                std::string z;
                for (int i = 0; i < 10; ++i) z += "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
                return z;
              }());
  replace("       9    !Number of refined parameters", "       8    !Number of refined parameters");
  replace("  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n     91.00",
          "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n      0.00");
  dir.write("laue_sim.pcr", pcr);
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "sx_sim.int", dir.path / "sx_sim.int");
  // The Laue file from the single-crystal data.
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({5.43f, 7.12f, 6.31f}, {90.0f, 104.2f, 90.0f}, cell);
  std::istringstream sx(Read_Text(fs::path(QUORVANE_TESTDATA) / "sx_sim.int"));
  std::string line, laue = "Laue data of the simulated crystal\n";
  for (int i = 0; i < 3; ++i) std::getline(sx, line);
  int k = 0;
  while (std::getline(sx, line)) {
    std::istringstream r(line);
    int h[3], code;
    double F2, sigma;
    if (!(r >> h[0] >> h[1] >> h[2] >> F2 >> sigma >> code)) continue;
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * h[j];
    const double s = 0.5 * std::sqrt(q), d = 0.5 / s;
    const double lambda = std::min(0.9 + 0.01 * (k++ % 100), 0.9 / s);
    const double G = 1.0 / ((lambda * s) * (lambda * s));
    std::ostringstream l;
    l << h[0] << ' ' << h[1] << ' ' << h[2] << ' ' << F2 * G << ' ' << sigma * G << " 0 " << d << " 0 0 " << lambda
      << " 0 0\n";
    laue += l.str();
  }
  dir.write("laue_sim.hkl", laue);
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  Install_Calculators(rc.Services);
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    FAIL() << out.str();
  }
  const run::PCR_Model& m = rc.Model;
  EXPECT_NEAR(m.atom(1).slot(Atom_Column::X).value, 0.1832f, 0.003f) << out.str();
  EXPECT_NEAR(m.atom(1).slot(Atom_Column::Z).value, 0.3377f, 0.003f);
  EXPECT_NEAR(m.atom(2).slot(Atom_Column::X).value, 0.4215f, 0.004f);
  EXPECT_LT(m.phase_pattern(1, 1).Current_RBragg, 6.0f);
  EXPECT_GT(m.phase_pattern(1, 1).Chi2_Intens, 0.5f);
  EXPECT_LT(m.phase_pattern(1, 1).Chi2_Intens, 2.0f);
  EXPECT_TRUE(dir.exists("correction_file.inf"));
  EXPECT_TRUE(dir.exists("exp_wavelength_histogram.dat"));
}

}  // namespace
}  // namespace engine::job
