// A whole job against flipping ratios whose phase holds an atom with a
// p-orbital density model: the set-up describes the model and lists its
// starting form factor, and the end of the run writes the phase's
// magnetisation-density map (Fou 4).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/job/calculators.h"
#include "engine/job/run_driver.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::job {
namespace {

// Flipping ratios take the magnetic amplitude of the moment model; a phase
// whose atoms carry a density model would get ratios without their share,
// so the run is refused at set-up, naming the atom.  (The map files
// themselves are tested with the densities.)
TEST(DensityMapJob, FlippingRatiosWithADensityAtomAreRefusedNamingIt) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  std::string data = "Flipping ratios\n(3i4,2f10.5,i4,5f8.4)\n   0.8400   2   0   0.95   0.90   0   0   0\n";
  for (int h = 0; h <= 2; ++h)
    for (int k = 0; k <= 2; ++k)
      for (int l = 1; l <= 2; ++l) {
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.5f%10.5f%4d%8.4f%8.4f%8.4f%8.4f%8.4f\n", h, k, l,
                      1.0 + 0.05 * (h + k + l), 0.01, 1, 0.8, 0.0, 0.0, 0.0, 0.0);
        data += line;
      }
  const std::string pcr =
      "Flipping ratios with a p orbital\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\nflip.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   4   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
      "       0    !Number of refined parameters\n"
      "!-------------------------------------------------------------------------------\n"
      "Iron and a p orbital\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   2   0   0  10   0   0   0           0.0000   0   0\n"
      "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      "P -1                 Magnetic symmetry below\n! Time Reversal Operations on Crystal Space Group\n  1  1\n"
      "Fe1  MFE3    1  0   0.00000   0.00000   0.00000   0.00000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    0.00000   0.00000   2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "O1   DIPO    1  0   0.30000   0.20000   0.10000   0.00000   1.00000    4    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff\n"
      "   1.00000   0.00000   0.00000   0.00000   1.00000   0.00000   3.00000 <- p-orbital\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "! Exponent(n) & Radial Model :\n  0 -2\n"
      "! Angle and axis of rotation matrix to local orthogonal frame\n"
      "  0.0000    0.0000  0.0000  1.0000\n"
      "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
      "     0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n"
      "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   6.000000   6.000000   6.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "! x-Lambda/2  +          Not yet used parameters\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n";
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = "flip";
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  Install_Calculators(rc.Services);
  bool stopped = false;
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.str().find("flipping ratios of phase 1 in pattern 1 with the DIPO atom O1"), std::string::npos)
      << out.str();
  EXPECT_FALSE(std::filesystem::exists(dir.path / "flip_dens_1.bin"));
}

}  // namespace
}  // namespace engine::job
