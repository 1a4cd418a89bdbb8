#include "orbelin/crystal/cell_atoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/fixtures_test.h"

namespace orbelin::crystal {
namespace {

using fixtures::group;
using fixtures::lines_of;

Atom_List one_atom(const char* label, Vec3F x, float occ = 0.5f) {
  Atom_List l;
  Allocate_Atom_List(1, l);
  l.Atoms[0].Label = label;
  l.Atoms[0].Chem_Symbol = "Fe";
  l.Atoms[0].X = x;
  l.Atoms[0].Occ = occ;
  l.Atoms[0].Mult = 8;
  l.Atoms[0].Charge = 3;
  return l;
}

TEST(AtomsInCell, GeneralPositionOfPmmm) {
  const auto g = group("P m m m");
  Atom_List out;
  Atoms_In_Cell(g, one_atom("Fe1", {0.1f, 0.2f, 1.3f}), out, false);
  ASSERT_EQ(out.Count, 8);
  EXPECT_EQ(out.Atoms[0].Label, "Fe1");
  EXPECT_EQ(out.Atoms[0].Mult, 8);
  EXPECT_NEAR(out.Atoms[0].X[2], 0.3f, 1e-6);
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(out.Atoms[k].Label, "Fe1_" + std::to_string(k + 1));
    EXPECT_EQ(out.Atoms[k].Mult, 1);
    EXPECT_EQ(out.Atoms[k].Occ, 0.5f);
    EXPECT_EQ(out.Atoms[k].Charge, 3.0f);
  }
}

TEST(AtomsInCell, SpecialPositionsFoldTheOccupancy) {
  const auto g = group("P -1");
  Atom_List out;
  Atoms_In_Cell(g, one_atom("O1", {0, 0, 0}), out, false);
  ASSERT_EQ(out.Count, 1);
  EXPECT_EQ(out.Atoms[0].Occ, 1.0f);
  // The inversion image of x = 1e-6 lands at 0.999999: the same site.
  Atoms_In_Cell(g, one_atom("O1", {1e-6f, 0, 0.5f}), out, false);
  ASSERT_EQ(out.Count, 1);
  EXPECT_EQ(out.Atoms[0].Occ, 1.0f);
}

TEST(AtomsInCell, CentringAndInactiveAtoms) {
  const auto g = group("C 2/c");
  Atom_List in = one_atom("ABCDEFGHIJKLMNOPQRS", {0.1f, 0.2f, 0.3f});
  Atom_List out;
  Atoms_In_Cell(g, in, out, false);
  EXPECT_EQ(out.Count, 4);
  EXPECT_EQ(out.Atoms[1].Label, "ABCDEFGHIJKLMNOPQRS_");  // cut at 20 characters
  Atoms_In_Cell(g, in, out, true);
  EXPECT_EQ(out.Count, 8);
  in.Atoms[0].Active = false;
  Atoms_In_Cell(g, in, out, true);
  EXPECT_EQ(out.Count, 0);
  EXPECT_TRUE(out.Atoms.empty());
}

TEST(FillCellAtoms, ListingAndMultiplicities) {
  const auto g = group("C 2/c");
  Atom_List atoms = one_atom("Fe1", {1.25f, 0.2f, 0.3f});
  atoms.Atoms[0].Moment = 4.5f;
  Cell_Atom_Set set;
  Allocate_Cell_Atom_Set(1, g.Multiplicity, 0.0f, set);
  std::ostringstream out;
  ASSERT_TRUE(Fill_Cell_Atoms(out, true, false, g, atoms, set));
  EXPECT_EQ(set.Count, 4);
  EXPECT_EQ(atoms.Atoms[0].Mult, 4);
  EXPECT_EQ(set.Labels[3], "Fe1_4");
  EXPECT_EQ(set.Charges[3], 3.0f);
  EXPECT_EQ(set.Moments[3], 4.5f);
  const auto l = lines_of(out.str());
  EXPECT_EQ(l[1], "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
  EXPECT_EQ(l[5], " => Equivalent positions of atom: Fe1  ");
  // The first position as stored, the images reduced into the cell.
  EXPECT_EQ(l[6], "       Fe1_1     1.25000   0.20000   0.30000   M =  4.500 Q =  3.000");
  EXPECT_EQ(l[7].substr(0, 14), "       Fe1_2  ");
  // The conventional listing keeps the centring copies.
  ASSERT_TRUE(Fill_Cell_Atoms(out, false, true, g, atoms, set));
  EXPECT_EQ(set.Count, 8);
  EXPECT_EQ(atoms.Atoms[0].Mult, 8);
}

TEST(FillCellAtoms, SetTooSmall) {
  const auto g = group("P m m m");
  Atom_List atoms = one_atom("Fe1", {0.1f, 0.2f, 0.3f});
  Cell_Atom_Set set;
  Allocate_Cell_Atom_Set(1, 5, 0.0f, set);
  std::ostringstream out;
  Init_Err_Atoms();
  EXPECT_FALSE(Fill_Cell_Atoms(out, false, false, g, atoms, set));
  EXPECT_TRUE(Atoms_Error.flag);
  EXPECT_EQ(set.Count, 5);
}

TEST(AtomEquivPositions, FaceCentredGroupAndListing) {
  const auto g = group("F m -3 m");
  Cell_Type cell;
  Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cell);
  Atom_List atoms = one_atom("Cu1", {0.11f, 0.23f, 0.37f});
  Atom_Equiv_List equiv;
  Atom_Equiv_Positions(g, cell, atoms, equiv);
  ASSERT_EQ(equiv.Count, 1);
  EXPECT_EQ(equiv.Sites[0].Num_Positions, 192);
  EXPECT_EQ(equiv.Sites[0].Labels[191], "Cu1_192");
  EXPECT_EQ(equiv.Sites[0].Chem_Symbol, "Fe");
  // A site at the origin: 4 positions, the centring translations.
  atoms.Atoms[0].X = {0, 0, 0};
  std::ostringstream out;
  Atom_Equiv_Positions(g, cell, atoms, equiv, &out);
  EXPECT_EQ(equiv.Sites[0].Num_Positions, 4);
  const auto l = lines_of(out.str());
  EXPECT_EQ(l[5], " => Equivalent positions of atom: Cu1                 ");
  EXPECT_EQ(l[6], "                                    x         y         z          Xc        Yc        Zc");
  EXPECT_EQ(l[7], "       Cu1_1                    0.00000   0.00000   0.00000     0.00000   0.00000   0.00000");
  EXPECT_EQ(l.size(), 13u);
}

}  // namespace
}  // namespace orbelin::crystal

namespace orbelin::crystal {
namespace {

// Occupancies of the records of one atom in a conventional Atoms_In_Cell
// list, in units of the input occupancy.
std::vector<int> record_weights(const Atom_List& out) {
  std::vector<int> w;
  for (int k = 0; k < out.Count; ++k) w.push_back(static_cast<int>(std::lround(out.Atoms[k].Occ)));
  return w;
}

TEST(CellFilling, ImagesNearSpecialPositionsMergeIntoOrbits) {
  // Atoms a few 1e-6 off a special position: their images lie within the
  // tolerance of some others but not of all, and a site is every image that
  // coincides with another, directly or through symmetry, or that an
  // operator fixing a point within the tolerance of the atom maps it onto.  Every record then
  // carries the same share of the group, and the three listings agree.
  struct Case {
    const char* group;
    Vec3F x;
    int sites;  // the merged orbit
  };
  for (const Case& c : {Case{"P 63 2 2", {3.1e-6f, 6.2e-6f, 4.2e-6f}, 2},
                        Case{"P 6/m m m", {6.0e-6f, 1.0e-6f, 0.5f}, 1},
                        Case{"F m -3 m", {0.25f + 6.0e-6f, 0.25f - 4.0e-6f, 0.25f + 2.0e-6f}, 8},
                        Case{"R -3 m", {7.0e-6f, 3.0e-6f, 0.5f - 5.0e-6f}, 3},
                        Case{"P m m n:1", {0.25f + 4.0e-6f, 0.25f - 3.0e-6f, 2.0e-6f}, 4},
                        // Within the tolerance of (1/2, 1/2, z) on both axes, though
                        // no two images along x are: the whole orbit of 2b.
                        Case{"P 42 m c", {0.499993f, -0.499998f, 0.594607f}, 2}}) {
    const auto g = group(c.group);
    Atom_List out;
    Atoms_In_Cell(g, one_atom("X", c.x, 1.0f), out, true);
    EXPECT_EQ(out.Count, c.sites) << c.group;
    for (int w : record_weights(out)) EXPECT_EQ(w * out.Count, g.Multiplicity) << c.group;

    Atom_List atoms = one_atom("X", c.x, 1.0f);
    Cell_Atom_Set set;
    Allocate_Cell_Atom_Set(1, g.Multiplicity, 0.0f, set);
    std::ostringstream listing;
    ASSERT_TRUE(Fill_Cell_Atoms(listing, false, true, g, atoms, set)) << c.group;
    EXPECT_EQ(set.Count, c.sites) << c.group;
    ASSERT_TRUE(Fill_Cell_Atoms(listing, false, false, g, atoms, set)) << c.group;
    EXPECT_EQ(set.Count * g.Num_Lattice, c.sites) << c.group;
    EXPECT_EQ(atoms.Atoms[0].Mult, set.Count) << c.group;
  }
}

TEST(CellFilling, PrimitiveListingsKeepTheInversionOffTheOrigin) {
  // P m m n :1 has its centre of symmetry at (1/4, 1/4, 0): a general atom
  // has 8 positions in either listing.
  const auto g = group("P m m n:1");
  ASSERT_EQ(g.Centre_Code, 0);
  Atom_List out;
  Atoms_In_Cell(g, one_atom("X", {0.1f, 0.2f, 0.3f}), out, false);
  EXPECT_EQ(out.Count, 8);
  Atom_List atoms = one_atom("X", {0.1f, 0.2f, 0.3f});
  Cell_Atom_Set set;
  Allocate_Cell_Atom_Set(1, 8, 0.0f, set);
  std::ostringstream listing;
  ASSERT_TRUE(Fill_Cell_Atoms(listing, false, false, g, atoms, set));
  EXPECT_EQ(set.Count, 8);
}

// The Wyckoff positions of cctbx's settings, each at a point of its own and
// moved by up to 1.5e-6: the conventional listings count the multiplicity,
// the primitive one the multiplicity over the centring vectors.
TEST(CellFilling, WyckoffMultiplicitiesOfEverySetting) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/wyckoff_sites.txt");
  ASSERT_TRUE(in.good());
  std::string line, name;
  symmetry::Spg_Record g;
  Cell_Atom_Set set;
  bool built = false;
  int groups = 0, sites = 0;
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) == 0) {
      const std::string rest = line.substr(6);
      const std::size_t bar = rest.find('|');
      name = rest.substr(0, bar);
      g = symmetry::Spg_Record{};
      symmetry::Init_Err_Symm();
      symmetry::Set_SpaceGroup(name, g);
      if (symmetry::Symm_Error.flag) {
        symmetry::Init_Err_Symm();
        symmetry::Set_SpaceGroup(rest.substr(bar + 1), g, {}, -1, "HAL");
      }
      built = !symmetry::Symm_Error.flag;
      EXPECT_TRUE(built) << name << ": " << symmetry::Symm_Error.message;
      if (built) Allocate_Cell_Atom_Set(1, g.Multiplicity, 0.0f, set);
      groups += built;
      continue;
    }
    if (line.rfind("site ", 0) != 0 || !built) continue;
    std::istringstream f(line.substr(5));
    std::string letter;
    int mult = 0, centring = 0;
    Vec3F x{};
    f >> letter >> mult >> centring >> x[0] >> x[1] >> x[2];
    const std::string what = name + " " + letter;
    ASSERT_EQ(g.Num_Lattice, centring) << what;
    Atom_List out;
    Atoms_In_Cell(g, one_atom("X", x, 1.0f), out, true);
    EXPECT_EQ(out.Count, mult) << what;
    Atom_List atoms = one_atom("X", x);
    std::ostringstream listing;
    Fill_Cell_Atoms(listing, false, false, g, atoms, set);
    EXPECT_EQ(set.Count * centring, mult) << what;
    ++sites;
  }
  EXPECT_EQ(groups, 530);
  EXPECT_GT(sites, 6000);
}

}  // namespace
}  // namespace orbelin::crystal
