#include <gtest/gtest.h>

#include <string>

#include "engine/setup/setup_fixture_test.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/magnetic_form_factors.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::setup {
namespace {

using testing::expect_in_order;
using testing::fixture;
using testing::Setup_Run;

// The PbSO4 control file as a combined phase whose sulphur carries a p_z
// orbital (Slater-type radial function, frame by angle and axis) and whose
// first oxygen a d orbital with no amplitude.
void density_atoms(model::PCR_Model& m) {
  m.phase(1).Jbt = 10;
  model::Local_Frame_Record f;
  f.Exponents = {0, -2, 0, 0, 0, 0};
  f.Angle = 30.0f;
  f.Axis = {0.0f, 0.0f, 1.0f};
  m.Local_Frames.push_back(f);
  model::Local_Frame_Record g;
  g.By_Atoms = true;
  g.Frame_Text = "  1  2  Pb     S      O1     O2        ";
  g.Exponents = {0, 5, 0, 0, 0, 0};
  m.Local_Frames.push_back(g);
  model::Atom_Record& s = m.atom(2);
  s.Typ = "DIPO";
  s.N_t = 4;
  s.Spc = 1;
  const float p[7] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 400.0f, 3.0f};
  for (int k = 0; k < 7; ++k) s.P_at(19 + k) = p[k];
  model::Atom_Record& o = m.atom(3);
  o.Typ = "QUAD";
  o.N_t = 4;
  o.Spc = 2;
  o.P_at(19) = 1.0f;
  o.P_at(29) = 2.0f;
}

// Density atoms enter only the flipping-ratio structure factor: in a powder
// pattern they are refused, naming the atom.
TEST(DensityModels, PowderPatternsRefuseDensityAtoms) {
  Setup_Run t(fixture("pbso4.pcr"));
  density_atoms(t.rc.Model);
  const std::string out = t.stops();
  EXPECT_NE(out.find("atom S of phase 1 with a density model in a powder pattern"), std::string::npos) << out;
}

// The description of each model after its form-factor lines, and the
// starting form factor of every density atom along (1, 0, 0); an orbital
// with no amplitude is named once.
TEST(DensityModels, DescriptionAndInitialFormFactors) {
  Setup_Run t(fixture("pbso4.pcr"));
  model::PCR_Model& m = t.rc.Model;
  density_atoms(m);
  detail::Density_Description(t.rc, m.atom(2));
  detail::Density_Description(t.rc, m.atom(3));
  detail::Density_Description(t.rc, m.atom(1));  // a tabulated type: nothing
  detail::Initial_Density_Form_Factors(t.rc, 1, 1);
  const std::string out = t.file(".out");
  expect_in_order(out, {"   Scattering density from a p-orbital (l=1) \n"
                        "   List of 6+1 coefficients read:\n"
                        "       Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff\n"
                        "   Radial Model (n): -2\n"
                        "   Rotation to local cartesian axes: \n"
                        "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000\n",
                        "   Scattering density from a d-orbital (l=2) \n"
                        "   List of 10+1 coefficients read:\n"
                        "            Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)\n"
                        "       Phi(21-), A(20+), Phi(20+), Zeff\n"
                        "   Radial Model (n):  5\n"
                        "   Local cartesian axes obtained from the following info: \n"
                        "   -> V1 V2  Atoms 1->4 :   1  2  Pb     S      O1     O2\n",
                        "\n => Initial magnetic form-factor for atom: S       DIPO\n"
                        "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): \n",
                        " => Zero norm of the orbital of atom O1: its magnetic form factor is 0\n",
                        "\n => Initial magnetic form-factor for atom: O1      QUAD\n"});
  EXPECT_EQ(out.find("multipolar"), std::string::npos);
  // Value 1 (s = 0.01) and value 100 (s = 1) of the p_z orbital across its axis.
  model::Atom_Record s = m.atom(2);
  structure_factors::Density_Model_Inputs in;
  in.Exponents = {0, -2, 0, 0, 0, 0};
  float f1, f100, fi;
  structure_factors::Density_Form_Factor(s, in, 0.0001f, {1, 0, 0}, f1, fi, {}, {});
  structure_factors::Density_Form_Factor(s, in, 1.0f, {1, 0, 0}, f100, fi, {}, {});
  const std::size_t at = out.find("atom: S       DIPO");
  const std::size_t values = out.find("(step=0.01): \n", at) + 14;
  EXPECT_EQ(out.substr(values, 12), orbelin::text::Write_Formatted("(F12.5)", {f1}));
  EXPECT_EQ(out.substr(values + 9 * 121 + 108, 12), orbelin::text::Write_Formatted("(F12.5)", {f100}));
  // The phase was reduced modulo 360 and written back.
  EXPECT_FLOAT_EQ(m.atom(2).P_at(24), 40.0f);
}

}  // namespace
}  // namespace engine::setup
