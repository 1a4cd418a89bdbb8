/*
 * Checks the bond-valence sums, the written report and the two cost forms from two sides. Recorded
 * structures are read from disk and compared with the values in bvs_sums.tsv, while small
 * hand-built lists have results that can be worked out from the bond rule and the exponential
 * formula. In both cases an atom list and a neighbour table with one row per atom are built first
 * and then handed to the routine under test. The lists depend on the global Table_d0, and errors
 * arrive in the global BVS_Error, so a list has to be used before another one is built.
 */
#include "orbelin/bondvalence/bv_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/bondvalence/fixtures_test.h"
#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/geometry/distance_listing.h"
#include "orbelin/geometry/primitives.h"

namespace orbelin::bondvalence {
namespace {

using geometry::Neighbour;
using geometry::Neighbour_Table;
using testing::BV_List;
using testing::Read_File;
using testing::Read_Structure;
using testing::Records;
using testing::Testdata;

using crystal::fixtures::lines_of;

// Compares whole lines, so column widths, padding and trailing blanks are checked together with
// the numbers. A line that merely contains the text does not count.
bool Has_Line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The neighbour table of a structure as the fixture lists it (cctbx, with
// made-up uncertainties).
Neighbour_Table Fixture_Table(const std::string& name, int natoms) {
  // Each B record gives the row's atom, the neighbour, the distance and its uncertainty, with
  // 0-based atom numbers. Records are appended in file order, and that order matters: the
  // predicted distance of an atom uses the pair of its last bond. An atom without records keeps an
  // empty row, so the table still has natoms rows and fits the list.
  Neighbour_Table t;
  t.Atom_Count = natoms;
  t.Rows.resize(std::size_t(natoms));
  for (const auto& r : Records("bvs_sums.tsv", "B", name)) {
    Neighbour n;
    n.Atom = std::stoi(r[1]);
    n.Dist = std::stof(r[2]);
    n.Sigma = std::stof(r[3]);
    t.Rows[std::size_t(std::stoi(r[0]))].push_back(n);
  }
  return t;
}

// The cut-off distance the fixture was made with. A listing has to use the same one, or its rows
// would hold more or fewer entries than the recorded rows.
float Dmax_Of(const std::string& name) {
  return std::stof(Records("bvs_sums.tsv", "L", name)[0][0]);
}

// The tolerance is the sum of an absolute and a relative part: with rel 1e-4, abs 1e-4 and an
// expected value of 100 it is 0.0101. The absolute part keeps values that are zero or nearly zero
// comparable, and fabs keeps the tolerance positive when a negative value such as r1 is expected.
void Expect_Close(double actual, double expected, double rel, double abs, const std::string& what) {
  EXPECT_NEAR(actual, expected, abs + rel * std::fabs(expected)) << what;
}

// Compares every per-atom value and the indices with the fixture; with
// sigmas false the uncertainties are not compared.
void Expect_Fixture_Sums(const std::string& name, const BVS_Result& r, bool sigmas) {
  const auto atoms = Records("bvs_sums.tsv", "A", name);
  // A fatal assertion leaves this helper but not the test that called it. It has to come before
  // the loop, which indexes r.atoms with the recorded atom numbers.
  ASSERT_EQ(atoms.size(), r.atoms.size()) << name;
  for (const auto& a : atoms) {
    const BVS_Atom& v = r.atoms[std::size_t(std::stoi(a[0]))];
    const std::string what = name + " atom " + a[0];
    ASSERT_EQ(int(v.bonds.size()), std::stoi(a[1])) << what;
    // The eleven values after the bond count, in the order of the checks below. The two
    // uncertainties are parsed even when they are not compared, so the columns must hold numbers
    // in either case.
    const double e[] = {std::stod(a[2]),  std::stod(a[3]),  std::stod(a[4]), std::stod(a[5]),
                        std::stod(a[6]),  std::stod(a[7]),  std::stod(a[8]), std::stod(a[9]),
                        std::stod(a[10]), std::stod(a[11]), std::stod(a[12])};
    Expect_Close(v.ne, e[0], 1e-6, 0, what + " Ne");
    Expect_Close(v.d_mean, e[1], 1e-6, 0, what + " <d>");
    if (sigmas) Expect_Close(v.d_sigma, e[2], 1e-4, 0, what + " sigma <d>");
    Expect_Close(v.distortion, e[3], 1e-4, 1e-4, what + " distortion");
    Expect_Close(v.sum, e[4], 2e-6, 0, what + " V");
    if (sigmas) Expect_Close(v.sum_sigma, e[5], 1e-4, 0, what + " sigma V");
    // r1 is the difference of the sum and the charge and can lie close to zero, where a relative
    // tolerance would shrink to nothing. It and the percentage derived from it are therefore held
    // to absolute limits alone.
    Expect_Close(v.r1, e[6], 0, 1e-5, what + " r1");
    Expect_Close(v.percent, e[7], 0, 5e-4, what + " %dev");
    Expect_Close(v.r2, e[8], 1e-4, 1e-6, what + " r2");
    Expect_Close(v.single, e[9], 1e-6, 0, what + " S");
    Expect_Close(v.predicted, e[10], 1e-6, 0, what + " predicted");
  }
  const auto g = Records("bvs_sums.tsv", "G", name)[0];
  Expect_Close(r.gii, std::stod(g[0]), 1e-4, 1e-4, name + " GII");
  Expect_Close(r.gii_a, std::stod(g[1]), 1e-4, 1e-4, name + " GII(a)");
  Expect_Close(r.gii_b, std::stod(g[2]), 1e-4, 1e-4, name + " GII(b)");
  Expect_Close(r.gii_c, std::stod(g[3]), 1e-4, 1e-4, name + " GII(c)");
}

// Structures with B, A, L and G records. The comparison with pymatgen further down names its own
// structures and leaves out "shared".
const char* const Fixture_Structures[] = {"rutile", "nacl", "srtio3", "corundum", "shared"};

// Takes the neighbours from the fixture, so a failure here points at the sums or the cost forms
// and not at the distance listing.
TEST(Sums, AgainstTheFixtureNeighbours) {
  for (const std::string name : Fixture_Structures) {
    const auto s = Read_Structure(Testdata(name + ".qrl"));
    BV_Atoms_List list = BV_List(s, std::stof(Records("bvs_sums.tsv", "L", name)[0][1]));
    const Neighbour_Table table = Fixture_Table(name, s.atoms.Count);
    BVS_Result r;
    ASSERT_TRUE(Bond_Valence_Sums(list, table, r)) << BVS_Error.message;
    Expect_Fixture_Sums(name, r, true);

    // The cost forms, with the effective coordination they store.
    const auto g = Records("bvs_sums.tsv", "G", name)[0];
    // The G record holds the four indices of the report first, then the cost, its rms form, the
    // repulsion, the Coulomb index, the Coulomb energy and totatoms, at positions 4 to 9.
    float index = 0, rms = 0, repulsion = 0, coulomb = 0, energy = 0;
    Calc_GII_Cost(list, table, index, &repulsion);
    Calc_GII_Cost(list, table, rms, nullptr, true);
    Calc_GII_Coulomb_Cost(list, table, coulomb, energy);
    Expect_Close(index, std::stod(g[4]), 1e-4, 1e-4, name + " cost");
    Expect_Close(rms, std::stod(g[5]), 1e-4, 1e-4, name + " cost rms");
    Expect_Close(repulsion, std::stod(g[6]), 1e-4, 1e-6, name + " repulsion");
    Expect_Close(coulomb, std::stod(g[7]), 1e-4, 1e-4, name + " Coulomb index");
    Expect_Close(energy, std::stod(g[8]), 1e-4, 1e-4, name + " Coulomb energy");
    Expect_Close(list.totatoms, std::stod(g[9]), 1e-6, 0, name + " totatoms");
    // The cost calls write into the list itself. The Coulomb form ran last and stores a value for
    // every atom, so this loop sees its coordination numbers, which must equal those of the
    // report's sums.
    for (std::size_t i = 0; i < r.atoms.size(); ++i)
      EXPECT_FLOAT_EQ(list.atom[i].Free_Vars[Coordination_Slot], r.atoms[i].ne) << name;
  }
}

// The same sums from the library's own distance listing.
TEST(Sums, FromTheDistanceListing) {
  for (const std::string name : Fixture_Structures) {
    const auto s = Read_Structure(Testdata(name + ".qrl"));
    const BV_Atoms_List list = BV_List(s);
    Neighbour_Table table;
    geometry::List_Distances_Angles(Dmax_Of(name), 0.0f, s.cell, s.spg, s.atoms, table);
    ASSERT_FALSE(geometry::Geometry_Error.flag) << geometry::Geometry_Error.message;
    const Neighbour_Table fixture = Fixture_Table(name, s.atoms.Count);
    for (int i = 0; i < s.atoms.Count; ++i) {
      // The two tables may list the same neighbours in different orders. Sorting by atom and then
      // by distance lines the entries up, so that they can be compared position by position once
      // the sizes agree.
      std::vector<std::pair<int, float>> a, b;
      for (const auto& n : table.Rows[std::size_t(i)]) a.push_back({n.Atom, n.Dist});
      for (const auto& n : fixture.Rows[std::size_t(i)]) b.push_back({n.Atom, n.Dist});
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      ASSERT_EQ(a.size(), b.size()) << name << " atom " << i;
      for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].first, b[k].first) << name;
        EXPECT_NEAR(a[k].second, b[k].second, 2e-5) << name;
      }
    }
    BVS_Result r;
    ASSERT_TRUE(Bond_Valence_Sums(list, table, r));
    // The table came from the plain distance listing, which is not the source of distance
    // uncertainties, so the two sigma columns are left out.
    Expect_Fixture_Sums(name, r, false);
  }
}

// pymatgen's sums use its own element parameters and B = 0.31; they agree
// only roughly, worst for the long Sr-O bonds of the perovskite.
TEST(Sums, RoughlyAsPymatgen) {
  // Allowed difference as a fraction of the computed sum, not of pymatgen's: with 0.32 a sum of 2
  // accepts a peer value from 1.36 to 2.64.
  const std::map<std::string, double> tolerance = {
      {"rutile", 0.10}, {"nacl", 0.16}, {"srtio3", 0.32}, {"corundum", 0.12}};
  for (const auto& [name, tol] : tolerance) {
    const auto s = Read_Structure(Testdata(name + ".qrl"));
    const BV_Atoms_List list = BV_List(s);
    BVS_Result r;
    ASSERT_TRUE(Bond_Valence_Sums(list, Fixture_Table(name, s.atoms.Count), r));
    const auto peer = Records("bvs_sums.tsv", "P", name)[0];
    ASSERT_EQ(peer.size(), r.atoms.size());
    for (std::size_t i = 0; i < peer.size(); ++i)
      EXPECT_NEAR(r.atoms[i].sum, std::stod(peer[i]), tol * r.atoms[i].sum) << name << " " << i;
  }
}

// ------------------------------------------------------------ small lists

struct Atom_Spec {
  const char* label;
  const char* symbol;
  float charge;
  // The defaults describe a fully occupied site that counts once. Occupancy times multiplicity is
  // the weight of the atom in totatoms.
  float occ = 1.0f;
  int mult = 1;
};

// Builds a list that is ready for the sums. The order of the calls matters: the species must be
// numbered before Set_Table_d0, which reports an error for a list without species, and BVS_Error
// is cleared first so that an error left by an earlier test is not taken for one of this list.
// Building a list also replaces the global Table_d0.
BV_Atoms_List Small_List(const std::vector<Atom_Spec>& atoms) {
  BV_Atoms_List list;
  Allocate_BV_Atoms_List(int(atoms.size()), list);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    auto& a = list.atom[k];
    a.Label = atoms[k].label;
    a.Chem_Symbol = atoms[k].symbol;
    a.Charge = atoms[k].charge;
    a.Occ = atoms[k].occ;
    a.Mult = atoms[k].mult;
  }
  Init_Err_BVS();
  Species_on_List(list);
  Set_Table_d0(list);
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  return list;
}

// Row i holds the {neighbour, distance} pairs of atom i, with the uncertainty left at its default.
// Nothing is mirrored: an entry for atom 1 in row 0 adds none to row 1, so a test can give the two
// directions different contents. Missing rows stay empty, but there must not be more rows than
// natoms.
Neighbour_Table Table_Of(int natoms, const std::vector<std::vector<std::pair<int, float>>>& rows) {
  Neighbour_Table t;
  t.Atom_Count = natoms;
  t.Rows.resize(std::size_t(natoms));
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const auto& [j, d] : rows[i]) {
      Neighbour n;
      n.Atom = j;
      n.Dist = d;
      t.Rows[i].push_back(n);
    }
  return t;
}

TEST(Sums, BondRule) {
  // Radii 1 and 1: bonds up to 2 (1 + t).
  struct Case {
    float tol;
    float factor;
  };
  // 35 per cent gives a limit of 2.7. The last three tolerances are at or below 0.1 per cent, zero
  // and negative ones included, and fall back to 20 per cent, which gives 2.4.
  const Case cases[] = {{20.0f, 1.2f}, {35.0f, 1.35f}, {0.1f, 1.2f}, {0.0f, 1.2f}, {-5.0f, 1.2f}};
  for (const auto& c : cases) {
    BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"O2", "O", -2}});
    list.tol = c.tol;
    // Replaces the tabulated radii, indexed by species, so that the sum of the two is exactly 2
    // and the limit depends on the tolerance alone.
    list.radius = {1.0f, 1.0f};
    const float limit = 2.0f * (1.0f + (c.tol / 100.0f <= 0.001f ? 0.2f : c.tol / 100.0f));
    // The next representable float above the limit, the smallest distance that must be refused.
    // Such a sharp check works because the limit is computed in single precision, like the sums.
    const float beyond = std::nextafter(limit, 10.0f);
    // O1 at the limit and just beyond; O2 twice through two images; O1-O2
    // (same sign) never, however close.
    const auto table = Table_Of(
        3, {{{1, limit}, {1, beyond}, {2, 1.9f}, {2, 1.9f}}, {{0, limit}, {2, 0.5f}}, {{1, 0.5f}}});
    BVS_Result r;
    ASSERT_TRUE(Bond_Valence_Sums(list, table, r));
    // Four entries, three bonds: the one just beyond the limit is dropped, while the two equal
    // entries for O2 both stay, since they stand for two images of the atom and are not
    // duplicates.
    ASSERT_EQ(r.atoms[0].bonds.size(), 3u) << c.tol;
    EXPECT_EQ(r.atoms[0].bonds[0].d, limit);
    EXPECT_EQ(r.atoms[0].bonds[1].neighbour, 2);
    EXPECT_EQ(r.atoms[0].bonds[2].neighbour, 2);
    EXPECT_FLOAT_EQ(r.atoms[0].sum,
                    std::exp((1.759f - limit) / 0.37f) + 2 * std::exp((1.759f - 1.9f) / 0.37f));
    EXPECT_EQ(r.atoms[1].bonds.size(), 1u);
    // O2 has no bond although Fe1 lists it twice, because an atom's bonds come from its own row,
    // and that row holds nothing but the like-charged O1.
    EXPECT_TRUE(r.atoms[2].bonds.empty());
  }
}

TEST(Sums, OccupanciesAndCoordination) {
  // Six equal bonds to neighbours of working occupancy 0.5: Ne is N / 2, S is
  // |q| / Ne, distortion and r2 vanish.
  BV_Atoms_List list = Small_List({{"Mg1", "Mg", 2}, {"O1", "O", -2, 0.5f, 6}});
  // The six entries name the same list atom, as symmetry images of one site do. The oxygen's own
  // row holds a single bond to the fully occupied magnesium.
  std::vector<std::pair<int, float>> six(6, {1, 2.1f});
  const auto table = Table_Of(2, {six, {{0, 2.1f}}});
  BVS_Result r;
  ASSERT_TRUE(Bond_Valence_Sums(list, table, r));
  const BVS_Atom& mg = r.atoms[0];
  EXPECT_FLOAT_EQ(mg.ne, 3.0f);
  EXPECT_FLOAT_EQ(mg.single, 2.0f / 3.0f);
  EXPECT_NEAR(mg.distortion, 0.0f, 1e-6);
  EXPECT_NEAR(mg.r2, 0.0f, 1e-6);
  const float s = std::exp((1.693f - 2.1f) / 0.37f);
  EXPECT_FLOAT_EQ(mg.sum, 6 * 0.5f * s);
  // The logarithm of 2/3 is negative, so the predicted distance is longer than d0: 1.693 + 0.150,
  // about 1.843.
  EXPECT_FLOAT_EQ(mg.predicted, 1.693f - 0.37f * std::log(2.0f / 3.0f));
  // GII over natoms, GII(a) over totatoms = 1 + 6 x 0.5.
  const float r1 = mg.sum - 2, r1o = r.atoms[1].sum - 2;
  EXPECT_FLOAT_EQ(list.totatoms, 4.0f);
  EXPECT_FLOAT_EQ(r.gii, 100 * std::sqrt((r1 * r1 + r1o * r1o) / 2));
  // The oxygen weighs 6 x 0.5 = 3 here, whereas in the plain index above it counts once, like the
  // magnesium, whatever its occupancy and multiplicity.
  EXPECT_FLOAT_EQ(r.gii_a, 100 * (std::fabs(r1) + std::fabs(r1o) * 3) / 4);
}

TEST(Sums, NonCoordinatedAtomsCountOnlyInNatoms) {
  BV_Atoms_List list = Small_List({{"Na1", "Na", 1}, {"Cl1", "Cl", -1}, {"Cl2", "Cl", -1}});
  // Cl2 has an entry, but to another chlorine, so it ends up without a bond.
  const auto table = Table_Of(3, {{{1, 2.8f}}, {{0, 2.8f}}, {{1, 3.0f}}});
  BVS_Result r;
  ASSERT_TRUE(Bond_Valence_Sums(list, table, r));
  EXPECT_TRUE(r.atoms[2].bonds.empty());
  const float r1 = r.atoms[0].sum - 1;
  // Na1 and Cl1 share one bond and the same |q|, hence the same r1 and the factor 2. Cl2 would add
  // an r1 of -1 if it were counted; instead it appears in the divisor 3 alone.
  EXPECT_FLOAT_EQ(r.gii, 100 * std::sqrt(2 * r1 * r1 / 3));
  EXPECT_FLOAT_EQ(r.gii_a, 100 * 2 * std::fabs(r1) / 3);
}

// The report of a list with a long label, a non-coordinated atom, a pair
// without parameters and a summary file; its lines as laid out.
TEST(Report, LinesWarningsAndErrors) {
  BV_Atoms_List list =
      Small_List({{"Fe12345", "Fe", 3}, {"O1", "O", -2}, {"Se1", "Se", -2}, {"O2", "O", -2}});
  // The selenium entry lies between two oxygen entries, so the warning for its pair has bonds of a
  // known pair on both sides. O2 has an empty row and becomes the non-coordinated atom.
  const auto table =
      Table_Of(4, {{{1, 2.0f}, {2, 2.5f}, {1, 2.01f}}, {{0, 2.0f}}, {{0, 2.5f}}, {}});
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  std::ostringstream out;
  // The trailing blanks of the code must not reach the file names: the summary is looked for below
  // as fe_sum.bvs.
  Calc_BVS(list, table, out, std::nullopt, std::nullopt, dir + "/fe  ");
  const auto lines = lines_of(out.str());
  EXPECT_TRUE(Has_Line(lines, "   (data read from internal table)"));
  EXPECT_TRUE(Has_Line(lines,
                       "   Type  1: FE+3 with type  3: SE-2 d0= 0.000    B0= 0.370   => "
                       "Reference: Unknown"));
  EXPECT_TRUE(Has_Line(lines,
                       "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => "
                       "Reference: Brown and Altermatt, (1985), Acta Cryst. B41, 244-247 "
                       "(empirical)"));
  EXPECT_TRUE(Has_Line(
      lines, "   Cation (Eff. radius): FE+3( 0.640)      Anion  (Eff. radius): O-2 ( 1.400)"));
  EXPECT_TRUE(
      Has_Line(lines, " => Bond-valence and coordination of atom: Fe12 occupancy:  1.000(  0)"));
  // With d0 = 0 the valence is exp(-2.5 / 0.37), about 0.0012, printed as 0.001. The label is cut
  // to four characters here, while the error message further down keeps it whole.
  EXPECT_TRUE(Has_Line(lines, " (Fe12)-(Se1 ) :  2.5000(   0)   0.001(  0)"));
  EXPECT_TRUE(Has_Line(lines,
                       " => Warning!! no bond-valence parameters for the pair FE+3-SE-2: its "
                       "bonds are computed with d0 = 0"));
  EXPECT_TRUE(
      Has_Line(lines, " Coordination number:     3      Eff.Coor. number:  3.00  for atom: Fe12"));
  EXPECT_TRUE(Has_Line(lines, "  => Warning!! atom: O2                   is non-coordinated"));
  EXPECT_TRUE(Has_Line(lines, "     Increase the tolerance factor for ionic radii"));
  // The pair without parameters is reported once the report is complete.
  EXPECT_EQ(BVS_Error.message,
            " No bond-valence parameters (d0 = 0) for the bonded pair FE+3-SE-2 (atom Fe12345)");
  // The report ends with its indices: the error about the missing pair goes to BVS_Error and adds
  // no line after them.
  EXPECT_EQ(lines.back().substr(0, 21), " =>  Normalized   GII");

  const auto sum = lines_of(Read_File(dir + "/fe_sum.bvs"));
  ASSERT_EQ(sum.size(), 3u + 3u + 4u);  // head, three bonded atoms, four indices
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations for file: " + dir + "/fe.qrl");
  EXPECT_EQ(sum[3].substr(0, 18), "    Fe12      3.00");
  EXPECT_EQ(sum[3].size(), 75u);
  // The four index lines are the same text in both outputs, so a change to their layout has to
  // reach the two together.
  EXPECT_EQ(std::vector<std::string>(sum.end() - 4, sum.end()),
            std::vector<std::string>(lines.end() - 4, lines.end()));
}

TEST(Report, ExternalConditions) {
  BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  const auto table = Table_Of(2, {{{1, 2.0f}}, {{0, 2.0f}}});
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  // A count alone changes the header only.
  std::ostringstream a;
  Calc_BVS(list, table, a, 1, std::nullopt, dir + "/a");
  EXPECT_TRUE(Has_Line(lines_of(a.str()), "   (read from external conditions)"));
  EXPECT_FLOAT_EQ(Table_d0.d0(0, 1), 1.759f);
  // With lines they enter Table_d0 first; an error in them is kept while the
  // report is written all the same.
  const std::vector<std::string> lines = {"FE+3 O-2 1.80 0.35", "FE+3"};
  std::ostringstream b;
  Calc_BVS(list, table, b, 2, std::span<const std::string>(lines), dir + "/b");
  EXPECT_FLOAT_EQ(Table_d0.d0(0, 1), 1.80f);
  EXPECT_EQ(BVS_Error.message, "Cation-Anion d0 and B0 parameters must be provided");
  EXPECT_TRUE(Has_Line(
      lines_of(b.str()),
      "   Type  1: FE+3 with type  2: O-2  d0= 1.800    B0= 0.350   => Reference: Unknown"));
  // The next call starts clear.
  std::ostringstream c;
  Calc_BVS(list, table, c, std::nullopt, std::nullopt, dir + "/c");
  EXPECT_FALSE(BVS_Error.flag);
}

TEST(Report, SummaryFileNames) {
  BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  const auto table = Table_Of(2, {{{1, 2.0f}}, {{0, 2.0f}}});
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  const auto here = std::filesystem::current_path();
  // Without a code the summary goes to the working directory, so that is moved to the scratch
  // folder for the one call. It belongs to the whole process and is put back at once, before
  // anything else can depend on it.
  std::filesystem::current_path(dir);
  std::ostringstream out;
  Calc_BVS(list, table, out);
  std::filesystem::current_path(here);
  const auto sum = lines_of(Read_File(dir + "/summary.bvs"));
  ASSERT_GE(sum.size(), 2u);
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations ");
  // A summary that cannot be created: its path in the error, the report whole.
  std::ostringstream bad;
  Calc_BVS(list, table, bad, std::nullopt, std::nullopt, dir + "/no/such/folder/x");
  EXPECT_EQ(BVS_Error.message,
            " The summary file " + dir +
                "/no/such/folder/x_sum.bvs cannot be created: No such file or directory");
  // Equal to the report of the successful run, so a failure to write the summary changes nothing
  // in the report's text.
  EXPECT_EQ(bad.str(), out.str());
}

TEST(Report, ValuesThatAreNotFinite) {
  // An empty list: indices over natoms 0 and totatoms 0.
  BV_Atoms_List empty;
  Neighbour_Table none;
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  std::ostringstream a;
  Calc_BVS(empty, none, a, std::nullopt, std::nullopt, dir + "/e");
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  // The index is the root of 0 / 0, which is not a number, and fills its seven columns with
  // asterisks. None of it counts as an error.
  EXPECT_TRUE(Has_Line(lines_of(a.str()),
                       " =>  Old Global Instability Index (  "
                       "GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =******* /100"));
  // Bonded neighbours all of occupancy 0: Ne 0, S and the predicted distance
  // are not finite.
  BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2, 0.0f}});
  std::ostringstream b;
  Calc_BVS(list, Table_Of(2, {{{1, 2.0f}}, {{0, 2.0f}}}), b, std::nullopt, std::nullopt,
           dir + "/z");
  const auto lines = lines_of(b.str());
  // The line belongs to Fe1: S = 3 / 0 is infinite, and the logarithm of S makes the predicted
  // distance infinite too.
  EXPECT_TRUE(Has_Line(lines, " Predicted distance:********        Single bond-valence S=******"));
}

TEST(Report, TablesThatDoNotFitTheList) {
  BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  struct Case {
    Neighbour_Table table;
    const char* message;
  };
  // The first table has one row for two atoms, the second names neighbour 5 in a list of two.
  // Either would lead to an index outside the list or the table.
  const std::vector<Case> cases = {
      {Table_Of(1, {{}}), " The neighbour table was not filled for this atom list"},
      {Table_Of(2, {{{5, 2.0f}}, {}}), " The neighbour table was not filled for this atom list"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    Calc_BVS(list, c.table, out);
    EXPECT_EQ(BVS_Error.message, c.message);
    EXPECT_TRUE(out.str().empty());
    // Starts at 1 so that the 0 expected below must have been written by the call.
    float index = 1;
    Calc_GII_Cost(list, c.table, index);
    EXPECT_EQ(index, 0.0f);
  }
  // Species numbers start at 1, so 0 marks an atom without a species. The table of this last call
  // fits the list, which leaves the species as the one reason for the error.
  list.atom[1].Int_Vars[Species_Slot] = 0;
  std::ostringstream out;
  Calc_BVS(list, Table_Of(2, {{}, {}}), out);
  EXPECT_EQ(BVS_Error.message, " The atom O1 is not in the Species Table");
}

TEST(Cost, ExclusionAndRepulsion) {
  BV_Atoms_List list = Small_List({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"O2", "O", -2}});
  const auto table =
      Table_Of(3, {{{1, 2.0f}, {2, 2.1f}}, {{0, 2.0f}, {2, 2.6f}}, {{0, 2.1f}, {1, 2.6f}}});
  const float rr = 2 * list.radius[1];  // O-O
  float index = 0, repulsion = 0, energy = 0;
  // A value no calculation gives. Finding it unchanged after the call shows that the excluded atom
  // was not touched.
  list.atom[1].Free_Vars[Coordination_Slot] = -7.0f;
  list.atom[1].Free_Vars[Exclusion_Slot] = 0.02f;
  Calc_GII_Cost(list, table, index, &repulsion);
  EXPECT_EQ(list.atom[1].Free_Vars[Coordination_Slot], -7.0f);    // left out
  // O1's own row is skipped, yet O1 still counts as a neighbour in the row of O2, so the O-O
  // contact enters once. With O1 taken again it enters from both rows.
  EXPECT_FLOAT_EQ(repulsion, std::pow(0.8f * rr / 2.6f, 18.0f));  // from O2 only
  // Exactly at the threshold, which still belongs to the atoms taken.
  list.atom[1].Free_Vars[Exclusion_Slot] = 0.01f;
  Calc_GII_Cost(list, table, index, &repulsion);
  EXPECT_EQ(list.atom[1].Free_Vars[Coordination_Slot], 1.0f);
  EXPECT_FLOAT_EQ(repulsion, 2 * std::pow(0.8f * rr / 2.6f, 18.0f));
  Calc_GII_Coulomb_Cost(list, table, index, energy);
  // The Coulomb form has no factor 0.8 in its repulsion and adds the product of the charges,
  // (-2)(-2) = 4, over the distance. The contact again counts once from each side.
  EXPECT_FLOAT_EQ(energy, 2 * (4.0f / 2.6f + std::pow(rr / 2.6f, 18.0f)));
}

// The whole report and summary of the shared-site structure against golden
// files.
TEST(Report, Golden) {
  const auto s = Read_Structure(Testdata("shared.qrl"));
  const BV_Atoms_List list = BV_List(s);
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  std::ostringstream out;
  Calc_BVS(list, Fixture_Table("shared", s.atoms.Count), out, std::nullopt, std::nullopt,
           dir + "/shared");
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  testing::Expect_Golden("shared_report.txt", out.str());
  std::string sum = Read_File(dir + "/shared_sum.bvs");
  // The title names the file as given; the golden holds the bare code.
  const std::string title = "file: " + dir + "/shared.qrl";
  // The title contains the path of the scratch folder, which a golden file cannot hold. If the
  // title is missing, find gives npos and replace throws, so the test fails instead of comparing
  // an unchanged text.
  sum.replace(sum.find(title), title.size(), "file: shared.qrl");
  testing::Expect_Golden("shared_sum.bvs", sum);
}

}  // namespace
}  // namespace orbelin::bondvalence
