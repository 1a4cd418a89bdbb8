// The magnetic CIF in P1.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "orbelin/crystal/cell.h"

namespace engine::outputs {
namespace {

using testing::Output_Run;

// One magnetic atom with its moment along c in an orthorhombic cell.
void magnetic_phase(Output_Run& r, const std::string& symbol, orbelin::Vec3F k, orbelin::Vec3F x, int cen = 1) {
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Name = "Mn test";
  ph.Symbol = symbol;
  ph.Jbt = 1;
  ph.Cen = cen;
  ph.Nsym = 1;
  ph.Operators.assign(1, {});
  ph.Operators[0].Mag_Codes = {1};
  orbelin::crystal::Build_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell, 'A');
  if (k != orbelin::Vec3F{}) {
    ph.Vectors.assign(1, {});
    ph.Vectors[0].K = k;
  }
  model::Atom_Record a;
  a.Label = "Mn";
  a.Typ = "MMN2";
  a.N_t = 1;
  a.Mag = 1;
  a.P(model::Atom_Column::X) = x[0];
  a.P(model::Atom_Column::Y) = x[1];
  a.P(model::Atom_Column::Z) = x[2];
  a.P_at(8) = 3.0f;
  r.rc.Model.Atoms = {a};
  ph.Nat = 1;
}

std::string tail_from(const std::string& text, const std::string& key) {
  const auto p = text.find(key);
  return p == std::string::npos ? std::string() : text.substr(p);
}

// k = (1/2 0 0): the cell doubled along a, the copy at x + 1/2 with the
// opposite moment.  A body-centred lattice with k = (1 0 0) keeps the cell
// and turns the moment of the body-centre copy.
TEST(MagneticCif, CommensurateCopiesCarryTheSignsOfTheVector) {
  {
    Output_Run r;
    magnetic_phase(r, "P m m m", {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Write_MCIF_P1(r.rc, 1, 0));
    const std::string f = r.dir.read("run1.mcif");
    EXPECT_NE(f.find("_cell_length_a     8.00000\n"), std::string::npos) << f;
    EXPECT_NE(f.find("_cell_length_b     5.00000\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Kv_1  '1/2,0,0'\n"), std::string::npos) << f;
    EXPECT_NE(f.find("_parent_space_group.name_H-M  \"P m m m\"\n"), std::string::npos);
    EXPECT_NE(tail_from(f, "_atom_site_moment_crystalaxis_z\n")
                  .find("Mn_1           0.00000       0.00000       3.00000\n"
                        "Mn_2           0.00000       0.00000      -3.00000\n"),
              std::string::npos)
        << f;
    EXPECT_NE(f.find("Mn_2      MMN2       0.50000       0.00000       0.00000  1.0000\n"), std::string::npos) << f;
  }
  {
    Output_Run r;
    magnetic_phase(r, "I m m m", {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Write_MCIF_P1(r.rc, 1, 0));
    const std::string f = r.dir.read("run1.mcif");
    EXPECT_NE(f.find("_cell_length_a     4.00000\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Mn_2      MMN2       0.50000       0.50000       0.50000  1.0000\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Mn_2           0.00000       0.00000      -3.00000\n"), std::string::npos) << f;
  }
}

// Atoms on one place modulo whole cells are kept once (the inversion image
// of x = 0.0002 at 0.9998); a multiplier above 4, or a vector whose 2k is
// not a reciprocal-lattice vector, writes no file and says why.
TEST(MagneticCif, CoincidencesAndRefusals) {
  {
    Output_Run r;
    magnetic_phase(r, "P -1", {}, {0.0002f, 0.0f, 0.0f}, 2);
    ASSERT_TRUE(Write_MCIF_P1(r.rc, 1, 0));
    const std::string f = r.dir.read("run1.mcif");
    EXPECT_NE(f.find("GM  '0,0,0'\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Mn_1 "), std::string::npos);
    EXPECT_EQ(f.find("Mn_2 "), std::string::npos) << f;
  }
  for (const orbelin::Vec3F k : {orbelin::Vec3F{0.2f, 0.0f, 0.0f}, orbelin::Vec3F{1.0f / 3.0f, 0.0f, 0.0f}}) {
    Output_Run r;
    r.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>((r.dir.path / "run.out").string(),
                                                      std::ios::in | std::ios::out | std::ios::trunc);
    magnetic_phase(r, "P m m m", k, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Write_MCIF_P1(r.rc, 1, 0));
    EXPECT_FALSE(r.dir.exists("run1.mcif"));
    r.rc.Channels[run::Listing_Channel]->flush();
    EXPECT_NE(r.dir.read("run.out").find(" => Magnetic CIF in P1 of phase 1 not written: "), std::string::npos);
  }
}

// Labels unique over the cell: two atoms of one label apart in the list,
// and "Mn 1" beside "Mn1" (blanks are removed), each numbered on from the
// copies before; atoms 0.0008 apart across the cell face (0.9996, 0.0004)
// are one atom.  Every moment row names an atom row.
TEST(MagneticCif, LabelsAreUniqueAndPositionsWrap) {
  Output_Run r;
  magnetic_phase(r, "P m m m", {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  const model::Atom_Record mn = r.rc.Model.Atoms.front();
  auto atom = [&](const char* label, orbelin::Vec3F x) {
    model::Atom_Record a = mn;
    a.Label = label;
    a.P(model::Atom_Column::X) = x[0];
    a.P(model::Atom_Column::Y) = x[1];
    a.P(model::Atom_Column::Z) = x[2];
    return a;
  };
  r.rc.Model.Atoms = {atom("Mn", {0.0f, 0.0f, 0.0f}),    atom("Mn1", {0.25f, 0.0f, 0.0f}),
                      atom("Mn", {0.5f, 0.5f, 0.0f}),    atom("Mn 1", {0.0f, 0.5f, 0.5f}),
                      atom("Fe", {0.9996f, 0.3f, 0.3f}), atom("Fe", {0.0004f, 0.3f, 0.3f})};
  r.rc.Model.phase(1).Nat = 6;
  ASSERT_TRUE(Write_MCIF_P1(r.rc, 1, 0));
  std::istringstream in(r.dir.read("run1.mcif"));
  std::vector<std::string> sites, moments;
  int loop = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("_atom_site_occupancy", 0) == 0) loop = 1;
    else if (line.rfind("_atom_site_moment_crystalaxis_z", 0) == 0) loop = 2;
    else if (line.empty()) loop = 0;
    else if (loop != 0) (loop == 1 ? sites : moments).push_back(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(sites, (std::vector<std::string>{"Mn_1", "Mn_2", "Mn1_1", "Mn1_2", "Mn_3", "Mn_4", "Mn1_3", "Mn1_4",
                                             "Fe_1", "Fe_2"}));
  EXPECT_EQ(moments, sites);
}

}  // namespace
}  // namespace engine::outputs
