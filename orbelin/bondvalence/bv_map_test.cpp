#include "orbelin/bondvalence/bv_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/bondvalence/fixtures_test.h"
#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/geometry/primitives.h"

namespace orbelin::bondvalence {
namespace {

using testing::BV_List;
using testing::Read_File;
using testing::Read_Structure;
using testing::Structure;
using testing::Testdata;

using crystal::fixtures::lines_of;

// The grids of the fixtures against the brute-force sums over every image
// within the limit (double precision), and the favourable positions of the
// structures without symmetry.
TEST(Map, AgainstTheBruteForceSums) {
  for (const std::string name :
       {"map_triclinic", "map_merge", "map_oblique", "map_fcc", "map_short"}) {
    const Structure s = Read_Structure(Testdata(name + ".qrl"));
    const BV_Atoms_List list = BV_List(s);
    std::ifstream in(Testdata(name + ".tsv"));
    std::string line, test_name;
    float limit = 0;
    int nx = 0, ny = 0, nz = 0;
    std::string code;
    float valence = 0;
    std::vector<double> values;
    std::vector<std::vector<double>> positions;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string kind;
      w >> kind;
      if (kind == "test") w >> test_name >> limit >> nx >> ny >> nz;
      if (kind == "species") w >> code >> valence;
      double v;
      if (kind == "value")
        while (w >> v) values.push_back(v);
      if (kind == "position") {
        positions.emplace_back();
        while (w >> v) positions.back().push_back(v);
      }
    }
    BVS_Map map;
    Init_Err_BVS();
    ASSERT_TRUE(Compute_BVS_Map(list, s.spg, s.cell, nx, ny, nz, test_name, limit, map))
        << name << ": " << BVS_Error.message;
    EXPECT_EQ(map.species, code) << name;
    EXPECT_EQ(map.valence, valence) << name;
    ASSERT_EQ(map.values.size(), values.size()) << name;
    // Relative 3e-5: Atoms_In_Cell reduces the coordinates into the cell as
    // (x + 10) - floor(x + 10) in single precision, which rounds them by up to
    // 5e-7 (about 3e-6 A here, 1e-5 of a bond valence).
    for (std::size_t k = 0; k < values.size(); ++k)
      ASSERT_NEAR(map.values[k], values[k], 3e-5 * values[k] + 1e-12) << name << " value " << k;
    if (positions.empty()) continue;
    ASSERT_EQ(map.positions.size(), positions.size()) << name;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const auto& p = map.positions[k];
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p.x[c], positions[k][std::size_t(c)], 1e-6) << name << " " << k;
      EXPECT_NEAR(p.sum, positions[k][3], 1e-5) << name << " " << k;
      EXPECT_NEAR(p.deviation, positions[k][4], 1e-5) << name << " " << k;
    }
  }
}

// A P 1 cell of 10 A with the given atoms; species and Table_d0 set.
struct Small {
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg = crystal::fixtures::group("P 1");
  BV_Atoms_List list;
};

struct Atom_Spec {
  const char* label;
  const char* symbol;
  float charge;
  Vec3F x;
};

Small Small_Cell(const std::vector<Atom_Spec>& atoms, float a = 10.0f,
                 const std::vector<std::string>& lines = {}) {
  Small s;
  crystal::Build_Crystal_Cell({a, a, a}, {90, 90, 90}, s.cell);
  Allocate_BV_Atoms_List(int(atoms.size()), s.list);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    auto& r = s.list.atom[k];
    r.Label = atoms[k].label;
    r.Chem_Symbol = atoms[k].symbol;
    r.Sfac_Symbol = atoms[k].symbol;
    r.Charge = atoms[k].charge;
    r.X = atoms[k].x;
    r.Occ = 1.0f;
  }
  Init_Err_BVS();
  Species_on_List(s.list, 1);
  if (lines.empty())
    Set_Table_d0(s.list);
  else
    Set_Table_d0(s.list, std::span<const std::string>(lines));
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  return s;
}

BVS_Map Map_Of(const Small& s, std::string_view test, int n = 10, float limit = 4.0f) {
  BVS_Map map;
  Init_Err_BVS();
  EXPECT_TRUE(Compute_BVS_Map(s.list, s.spg, s.cell, n, n, n, test, limit, map))
      << BVS_Error.message;
  return map;
}

TEST(Map, TestSpeciesAndExclusion) {
  const std::vector<Atom_Spec> atoms = {
      {"Li1", "Li", 1, {0.1f, 0.1f, 0.1f}},   {"LI1", "Li", 1, {0.6f, 0.1f, 0.1f}},
      {"Li10", "Li", 1, {0.1f, 0.6f, 0.1f}},  {"Li2", "Li", 1, {0.1f, 0.1f, 0.6f}},
      {"Li1a2", "Li", 1, {0.6f, 0.6f, 0.1f}}, {"Co1", "Co", 2, {0.6f, 0.6f, 0.6f}},
      {"O1", "O", -2, {0.35f, 0.35f, 0.35f}}, {"Cs1", "Cs", 1, {0.85f, 0.3f, 0.4f}},
      {"S1", "S", -2, {0.3f, 0.85f, 0.7f}}};
  const Small all = Small_Cell(atoms);
  // The species: a code equal to the name, else the first code of the
  // name's symbol (not the first code that holds the symbol, which would
  // make O the cation CO+2 and S the cation CS+1).
  struct Case {
    const char* test;
    const char* species;
    float valence;
  };
  const Case cases[] = {{"Li1", "LI+1", 1},  {"o1", "O-2", 2}, {"S", "S-2", 2},
                        {"CS+1", "CS+1", 1}, {"", "CO+2", 2},  {"Co", "CO+2", 2}};
  for (const auto& c : cases) {
    const BVS_Map m = Map_Of(all, c.test);
    EXPECT_EQ(m.species, c.species) << c.test;
    EXPECT_EQ(m.valence, c.valence) << c.test;
  }
  // Excluded: the atoms whose whole label equals the name in any case.
  const auto without = [&](std::vector<std::string> gone) {
    std::vector<Atom_Spec> kept;
    for (const auto& a : atoms)
      if (std::find(gone.begin(), gone.end(), a.label) == gone.end()) kept.push_back(a);
    return Small_Cell(kept);
  };
  EXPECT_EQ(Map_Of(all, "Li1").values, Map_Of(without({"Li1", "LI1"}), "LI+1").values);
  EXPECT_EQ(Map_Of(all, "li1a2").values, Map_Of(without({"Li1a2"}), "LI+1").values);
  EXPECT_EQ(Map_Of(all, "").values, Map_Of(all, "CO+2").values);  // none excluded
}

TEST(Map, UnknownTestIonAndGuards) {
  const Small s = Small_Cell({{"Fe1", "Fe", 3, {0, 0, 0}}, {"O1", "O", -2, {0.2f, 0, 0}}});
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  Init_Err_BVS();
  Calc_BVS_Map(s.list, s.spg, s.cell, dir + "/x", 4, 4, 4, "Xx  ", 4.0f);
  EXPECT_EQ(BVS_Error.message, "The point atom Xx   is not in the Species Table");
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.map"));
  // Nothing to do: no file, and an error already set stays as it is.
  BVS_Error.set("earlier");
  BV_Atoms_List empty;
  Calc_BVS_Map(empty, s.spg, s.cell, dir + "/x", 4, 4, 4, "Fe1", 4.0f);
  for (const auto& n : {std::array{0, 4, 4}, std::array{4, 0, 4}, std::array{4, 4, -1}})
    Calc_BVS_Map(s.list, s.spg, s.cell, dir + "/x", n[0], n[1], n[2], "Fe1", 4.0f);
  EXPECT_EQ(BVS_Error.message, "earlier");
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.map"));
  // A successful map leaves the error state alone too.
  Calc_BVS_Map(s.list, s.spg, s.cell, dir + "/x", 4, 4, 4, "Fe1", 4.0f);
  EXPECT_EQ(BVS_Error.message, "earlier");
  EXPECT_TRUE(std::filesystem::exists(dir + "/x.map"));
  // A file that cannot be created.
  Init_Err_BVS();
  Calc_BVS_Map(s.list, s.spg, s.cell, dir + "/no/such/x", 4, 4, 4, "Fe1", 4.0f);
  EXPECT_EQ(BVS_Error.message,
            " The map file " + dir + "/no/such/x.map cannot be created: No such file or directory");
  // A neighbour within the limit without a species.
  BV_Atoms_List bad = s.list;
  bad.atom[1].Int_Vars[Species_Slot] = 0;
  Init_Err_BVS();
  Calc_BVS_Map(bad, s.spg, s.cell, dir + "/y", 4, 4, 4, "Fe1", 4.0f);
  EXPECT_EQ(BVS_Error.message, "The atom is not in the Species Table");
  EXPECT_FALSE(std::filesystem::exists(dir + "/y.map"));
}

TEST(Map, DistanceLimitAndExclusionOfEveryAtom) {
  // Line FE+3 O-2 with d0 2.5: the O atom 2.5 A from the origin gives 1 there.
  const Small s = Small_Cell({{"Fe1", "Fe", 3, {0.5f, 0.5f, 0.5f}}, {"O1", "O", -2, {0.25f, 0, 0}}},
                             10.0f, {"FE+3 O-2 2.5 0.37"});
  const float d = geometry::Distance_Primitive({0, 0, 0}, {0.25f, 0, 0}, s.cell);
  EXPECT_EQ(Map_Of(s, "Fe1", 10, d)(0, 0, 0), std::exp((2.5f - d) / 0.37f));
  EXPECT_EQ(Map_Of(s, "Fe1", 10, std::nextafter(d, 0.0f))(0, 0, 0), 0.0f);
  // Every atom excluded: all zero and no position.
  const Small one =
      Small_Cell({{"Fe1", "Fe", 3, {0.5f, 0.5f, 0.5f}}, {"O1", "O", -2, {0.3f, 0, 0}}});
  BV_Atoms_List only_fe = one.list;
  only_fe.natoms = 1;
  only_fe.atom.resize(1);
  BVS_Map m;
  ASSERT_TRUE(Compute_BVS_Map(only_fe, one.spg, one.cell, 6, 6, 6, "FE1", 4.0f, m));
  EXPECT_EQ(m.values, std::vector<float>(216, 0.0f));
  EXPECT_TRUE(m.positions.empty());
}

// The favourable-position rule on grids made by hand.
BVS_Map Grid(int nx, int ny, int nz, float valence, float fill = 0.0f) {
  BVS_Map m;
  m.ndim[0] = nx;
  m.ndim[1] = ny;
  m.ndim[2] = nz;
  m.values.assign(std::size_t(nx * ny * nz), fill);
  m.valence = valence;
  return m;
}

TEST(Map, FavourablePositions) {
  crystal::Cell_Type cell2, cell10;
  crystal::Build_Crystal_Cell({2, 2, 2}, {90, 90, 90}, cell2);
  crystal::Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cell10);
  {
    // Deviation 0.15 or more is no candidate.
    BVS_Map m = Grid(10, 1, 1, 1);
    m(1, 0, 0) = 1.1501f;
    m(4, 0, 0) = 1.1499f;
    m(7, 0, 0) = 0.8499f;
    Favourable_Positions(cell10, m);
    ASSERT_EQ(m.positions.size(), 1u);
    EXPECT_FLOAT_EQ(m.positions[0].x[0], 0.4f);
  }
  {
    // Grid points 0.2 A apart are two positions; 0.1 A apart one, the better
    // one's; an equal deviation does not replace.
    BVS_Map m = Grid(10, 1, 1, 2);
    m(0, 0, 0) = 2.05f;
    m(1, 0, 0) = 2.04f;  // 0.2 A from (0): listed too
    m(5, 0, 0) = 2.1f;
    m(6, 0, 0) = 2.1f;  // 0.2 A from (5): listed
    Favourable_Positions(cell2, m);
    ASSERT_EQ(m.positions.size(), 4u);
    BVS_Map f = Grid(20, 1, 1, 2);
    f(4, 0, 0) = 2.10f;
    f(5, 0, 0) = 2.02f;  // 0.1 A on: replaces (4)
    f(6, 0, 0) = 2.02f;  // 0.1 A from the entry at (5), equal: dropped
    Favourable_Positions(cell2, f);
    ASSERT_EQ(f.positions.size(), 1u);
    EXPECT_FLOAT_EQ(f.positions[0].x[0], 0.25f);
  }
  {
    // Across the cell face: x = 0 and x = 0.99 of a 10 A cell are 9.9 A
    // apart by the plain difference of their coordinates, two positions.
    BVS_Map m = Grid(100, 1, 1, 1);
    m(0, 0, 0) = 1.05f;
    m(99, 0, 0) = 1.01f;
    Favourable_Positions(cell10, m);
    ASSERT_EQ(m.positions.size(), 2u);
    EXPECT_FLOAT_EQ(m.positions[0].x[0], 0.99f);
    EXPECT_FLOAT_EQ(m.positions[1].x[0], 0.0f);
  }
  {
    // At most ndimx positions: the first four found (i = 0: j = 0 .. 3), in
    // ascending deviation; the better ones found later change nothing.
    BVS_Map m = Grid(4, 4, 1, 1);
    const float v[4][4] = {{1.10f, 1.12f, 1.01f, 1.05f},
                           {1.05f, 1.14f, 1.02f, 1.13f},
                           {1.03f, 1.11f, 1.14f, 1.09f},
                           {1.00f, 1.07f, 1.06f, 1.08f}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m(i, j, 0) = v[i][j];
    Favourable_Positions(cell10, m);
    ASSERT_EQ(m.positions.size(), 4u);
    const float best[4] = {1.01f, 1.05f, 1.10f, 1.12f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(m.positions[std::size_t(k)].sum, best[k]);
  }
  {
    BVS_Map m = Grid(3, 1, 1, 2);
    m(0, 0, 0) = 2.0625f;
    m(1, 0, 0) = 1.9375f;
    m(2, 0, 0) = 2.03125f;
    Favourable_Positions(cell10, m);
    ASSERT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(m.positions[0].sum, 2.03125f);
    EXPECT_EQ(m.positions[1].sum, 2.0625f);  // found before 1.9375, same deviation
    EXPECT_EQ(m.positions[2].sum, 1.9375f);
  }
}

// The map file of SrTiO3 with a label longer than its column; 500 values,
// 62 lines of eight and one of four; its structure part reads back through
// the QRL reader.
TEST(Map, GoldenFileAndReadBack) {
  const Structure s = Read_Structure(Testdata("map_golden.qrl"));
  const BV_Atoms_List list = BV_List(s);
  const math::testing::Scratch_Folder scratch;
  const std::string dir = scratch.path();
  Init_Err_BVS();
  Calc_BVS_Map(list, s.spg, s.cell, dir + "/srtio3 ", 10, 10, 5, "Sr1", 4.0f);
  ASSERT_FALSE(BVS_Error.flag) << BVS_Error.message;
  const std::string text = Read_File(dir + "/srtio3.map");
  testing::Expect_Golden("srtio3.map", text);
  const auto lines = lines_of(text);
  const auto grid = std::find(lines.begin(), lines.end(), "DENSITY_MAP");
  ASSERT_NE(grid, lines.end());
  EXPECT_EQ(lines.end() - grid - 1, 63);
  EXPECT_EQ(lines.back().size(), 48u);

  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
  formats::Read_QRL_Structure(lines, cell, spg, atoms);
  ASSERT_FALSE(formats::Format_Error.flag) << formats::Format_Error.message;
  EXPECT_EQ(spg.Number, 221);
  ASSERT_EQ(atoms.Count, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(atoms.Atoms[k].Label, s.atoms.Atoms[k].Label);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(atoms.Atoms[k].X[c], s.atoms.Atoms[k].X[c], 1e-5);
    EXPECT_NEAR(atoms.Atoms[k].Biso, s.atoms.Atoms[k].Biso, 1e-5);
    EXPECT_NEAR(atoms.Atoms[k].Occ, s.atoms.Atoms[k].Occ, 1e-5);
    EXPECT_FLOAT_EQ(atoms.Atoms[k].Charge, s.atoms.Atoms[k].Charge);
  }
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(cell.Lengths[c], s.cell.Lengths[c], 1e-4);
}

}  // namespace
}  // namespace orbelin::bondvalence
