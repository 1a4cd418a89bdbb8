// A whole job against flipping ratios whose phase holds an atom with a
// p-orbital density model: the set-up describes the model and lists its
// starting form factor, the refinement takes the orbital's share of the
// magnetic amplitude, and the end of the run writes the phase's
// magnetisation-density map (Fou 4).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/job/job_test_support_test.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::job {
namespace {

// The flipping ratios of the jobs below (with the tables they need built).
std::string flipping_data() {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/flip_dipo.int");
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

// The control file of the flipping-ratio jobs below.
std::string flipping_control() {
  return
      "Flipping ratios with a p orbital\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\nflip.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   4   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  8  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
      "       2    !Number of refined parameters\n"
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
      "   0.60000   0.00000   0.00000   0.00000   1.00000   0.00000   3.50000 <- p-orbital\n"
      "     11.00      0.00      0.00      0.00      0.00      0.00     21.00\n"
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
}

// The data (tools/gen/flipping_density_fixtures.py) are the ratios of a
// P-1 cell (a = 6) of an iron atom at the origin with a moment of 2 along z
// and an oxygen atom holding one electron in a p_z orbital (Occ 1, Slater
// N 2, zeta 3), from a numpy model of the sums.  The orbital's Occ and
// zeta, started at 0.6 and 3.5, refine back.
TEST(DensityMapJob, FlippingRatioRunRefinesTheOrbitalAndWritesTheMap) {
  const std::string data = flipping_data();
  ASSERT_FALSE(data.empty());
  const std::string pcr = flipping_control();
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const std::string listing = dir.read("flip.out");
  EXPECT_NE(listing.find("   Scattering density from a p-orbital (l=1) \n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" => Initial magnetic form-factor for atom: O1      DIPO\n"), std::string::npos);
  const model::Atom_Record& o1 = rc.Model.atom(2);
  EXPECT_NEAR(o1.P_at(19), 1.0f, 2e-3f) << listing;
  EXPECT_NEAR(o1.P_at(25), 3.0f, 5e-3f);
  EXPECT_NE(out.str().find(" => Generating binary file with calculated spin density ..."), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "flip_dens_1.bin"));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "flip_dens_1.vts"));
}

// The map's binary file cannot be opened (a folder of its name): the screen
// says so and the job ends with a non-zero status.
TEST(DensityMapJob, AMapThatCannotBeOpenedIsSaid) {
  const std::string data = flipping_data();
  ASSERT_FALSE(data.empty());
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", flipping_control());
  std::filesystem::create_directory(dir.path / "flip_dens_1.bin");
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  EXPECT_NE(out.str().find(" => The magnetisation-density file flip_dens_1.bin cannot be created"), std::string::npos)
      << out.str();
  EXPECT_NE(rc.Job_Status, 0);
}

// The same job with every amplitude of the orbital zero (the iron moment
// refined instead): the orbital's form factor is zero with the message
// "Zero norm of an orbital, nothing is calculated" on the console, from the
// set-up's starting form factor on, and the run goes on to its end.
TEST(DensityMapJob, OrbitalOfZeroNormIsSaidAndTheRunGoesOn) {
  const std::string data = flipping_data();
  ASSERT_FALSE(data.empty());
  std::string pcr = flipping_control();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                     "   0.60000   0.00000   0.00000   0.00000   1.00000   0.00000   3.50000 <- p-orbital\n"
                                     "     11.00      0.00      0.00      0.00      0.00      0.00     21.00\n",
                                     "   0.60000   0.00000   0.00000   0.00000   0.00000   0.00000   3.50000 <- p-orbital\n"
                                     "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"},
                                 {"2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
                                  "       0.00      0.00      0.00",
                                  "2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
                                  "       0.00      0.00     11.00"},
                                 {"       2    !Number of refined parameters", "       1    !Number of refined parameters"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  refine::testing::Scratch_Folder dir;
  dir.write("flip.int", data);
  dir.write("flip.pcr", pcr);
  run::Run_Context rc;
  std::ostringstream out;
  testing::Prepare_Job(rc, dir, "flip", out);
  ASSERT_TRUE(testing::Run_Job(rc)) << out.str();
  const std::string console = out.str(), listing = dir.read("flip.out");
  const std::string message = " => Message Error: Zero norm of an orbital, nothing is calculated\n";
  const std::size_t first = console.find(message);
  ASSERT_NE(first, std::string::npos) << console;
  EXPECT_LT(first, console.find(" => End of preliminary calculations !"));
  EXPECT_NE(listing.find(" => Initial magnetic form-factor for atom: O1      DIPO\n"
                         "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): \n"
                         "     0.00000     0.00000     0.00000"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" => CYCLE No.:"), std::string::npos);
}

}  // namespace
}  // namespace engine::job
