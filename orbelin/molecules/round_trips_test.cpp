// The conversions on the g2 molecules of ase, against numpy's distances,
// angles, dihedrals and spherical coordinates and gemmi's fractional
// coordinates, and round trips between the descriptions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "orbelin/crystal/cell.h"
#include "orbelin/molecules/conversions.h"
#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/orientation.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;

std::map<std::string, Molecule_Type> g2_by_name() {
  std::map<std::string, Molecule_Type> map;
  for (const Molecule_Type& m : testing::g2_molecules()) map[m.Name] = m;
  return map;
}

float torsion_difference(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

// Z-matrix values on the fixture's references are numpy's distances, bond
// angles and minus the IUPAC dihedrals.
TEST(G2Conversions, ZmatrixValuesAgreeWithNumpy) {
  auto molecules = g2_by_name();
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  for (const auto& r : testing::read_rows("g2_zmatrix.txt")) rows[r[0]].push_back(r);
  ASSERT_GT(rows.size(), 140u);
  for (const auto& [name, atoms] : rows) {
    SCOPED_TRACE(name);
    Molecule_Type m = molecules.at(name);
    if (m.Natoms < 3) continue;
    for (const auto& r : atoms)
      m.Conn[std::stoi(r[1]) - 1] = {std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[4])};
    m.Conn_Set = true;
    ASSERT_TRUE(Cartesian_to_Zmatrix(m)) << Molecule_Error.message;
    for (const auto& r : atoms) {
      const int i = std::stoi(r[1]) - 1;
      EXPECT_NEAR(m.Coor[i][0], std::stof(r[5]), 2e-6) << "atom " << i + 1;
      if (i >= 2) {
        EXPECT_NEAR(m.Coor[i][1], std::stof(r[6]), 2e-3) << "atom " << i + 1;
      }
      if (i >= 3) {
        EXPECT_LT(torsion_difference(m.Coor[i][2], std::stof(r[7])), 2e-3f) << "atom " << i + 1;
      }
    }
  }
}

TEST(G2Conversions, SphericalCoordinatesAgreeWithNumpy) {
  auto molecules = g2_by_name();
  for (const auto& r : testing::read_rows("g2_spherical.txt")) {
    Molecule_Type& m = molecules.at(r[0]);
    if (m.Coor_Type == 'C') {
      ASSERT_TRUE(Cartesian_to_Spherical(m));
    }
    const int i = std::stoi(r[1]) - 1;
    const Vec3F s = m.Coor[i];
    EXPECT_NEAR(s[0], std::stof(r[2]), 2e-6) << r[0] << " atom " << i + 1;
    EXPECT_NEAR(s[1], std::stof(r[3]), 2e-4) << r[0] << " atom " << i + 1;
    // The azimuth of a point near the z axis is ill-conditioned.
    if (s[0] * std::sin(s[1] * 0.0174532925f) > 1e-3f) {
      EXPECT_LT(torsion_difference(s[2], std::stof(r[4])), 2e-4f) << r[0] << " atom " << i + 1;
    }
  }
}

// C -> Z -> C keeps every distance, and Z -> C -> Z the Z-matrix.
TEST(G2Conversions, RoundTripsThroughTheZmatrix) {
  int converted = 0;
  for (Molecule_Type m : testing::g2_molecules()) {
    if (m.Natoms < 3) continue;
    SCOPED_TRACE(m.Name);
    Molecule_Type z, c, z2;
    ASSERT_TRUE(Cartesian_to_Zmatrix(m, &z)) << Molecule_Error.message;
    ASSERT_TRUE(Zmatrix_to_Cartesian(z, &c)) << Molecule_Error.message;
    // The Z-matrix may have renumbered the atoms: compare in its order.
    Molecule_Type original = c;
    for (int i = 0; i < c.Natoms; ++i)
      for (int j = 0; j < m.Natoms; ++j)
        if (m.Atom_Label[j] == c.Atom_Label[i]) original.Coor[i] = m.Coor[j];
    testing::expect_same_distances(original, c, 1e-4);
    ASSERT_TRUE(Cartesian_to_Zmatrix(c, &z2)) << Molecule_Error.message;
    EXPECT_EQ(z2.Conn, z.Conn);
    for (int i = 1; i < z.Natoms; ++i) {
      EXPECT_NEAR(z2.Coor[i][0], z.Coor[i][0], 1e-4) << "atom " << i + 1;
      EXPECT_NEAR(z2.Coor[i][1], z.Coor[i][1], 5e-3) << "atom " << i + 1;
      // A torsion about a straight angle has no meaning.
      if (std::fabs(std::sin(z.Coor[i][1] * 0.0174532925f)) > 1e-2f) {
        EXPECT_LT(torsion_difference(z2.Coor[i][2], z.Coor[i][2]), 5e-2f) << "atom " << i + 1;
      }
    }
    ++converted;
  }
  EXPECT_EQ(converted, 120);  // every g2 molecule of three atoms or more
}

struct Placed {
  std::string name;
  Cell_Type cell;
  Vec3F centre;
  char code;
  Vec3F angles;
  std::vector<Vec3F> fractional;
};

std::vector<Placed> placed_fixture() {
  std::vector<Placed> list;
  for (const auto& r : testing::read_rows("g2_placed.txt")) {
    if (r[0] == "P") {
      Placed p;
      p.name = r[1];
      crystal::Build_Crystal_Cell({std::stof(r[2]), std::stof(r[3]), std::stof(r[4])},
                                  {std::stof(r[5]), std::stof(r[6]), std::stof(r[7])}, p.cell, 'A');
      p.centre = {std::stof(r[8]), std::stof(r[9]), std::stof(r[10])};
      p.code = r[11][0];
      p.angles = {std::stof(r[12]), std::stof(r[13]), std::stof(r[14])};
      list.push_back(p);
    } else {
      list.back().fractional.push_back({std::stof(r[2]), std::stof(r[3]), std::stof(r[4])});
    }
  }
  return list;
}

// Placed molecules in polar and Euler codes: C -> F agrees with gemmi and
// scipy; C -> Z -> F equals C -> F (the Z-matrix moves the centre to atom 1
// without moving the molecule); F -> C -> F is the identity.
TEST(G2Conversions, PlacedMolecules) {
  auto molecules = g2_by_name();
  const auto fixture = placed_fixture();
  ASSERT_EQ(fixture.size(), 6u);
  for (const Placed& p : fixture) {
    SCOPED_TRACE(p.name + " " + p.code);
    Molecule_Type m = molecules.at(p.name);
    m.In_Crystal = true;
    m.Centre = p.centre;
    m.Rot_Code = p.code;
    m.Orient = p.angles;
    Molecule_Type f;
    ASSERT_TRUE(Cartesian_to_Fractional(m, p.cell, &f));
    for (int i = 0; i < m.Natoms; ++i) expect_near(f.Coor[i], p.fractional[i], 2e-6);

    Molecule_Type z;
    ASSERT_TRUE(Cartesian_to_Zmatrix(m, &z, &p.cell)) << Molecule_Error.message;
    EXPECT_EQ(z.Rot_Code, p.code);
    // The angles stored rebuild the new matrix in the molecule's own code.
    expect_near(Get_Orient_Matrix(z.Rot_Code, z.Orient), z.Orient_Matrix, 2e-6);
    for (bool matrix_set : {true, false}) {
      z.Matrix_Set = matrix_set;
      Molecule_Type zf;
      ASSERT_TRUE(Zmatrix_to_Fractional(z, p.cell, &zf)) << Molecule_Error.message;
      for (int i = 0; i < m.Natoms; ++i) {
        const int from = std::stoi(zf.Atom_Label[i].substr(zf.Atom_Type[i].size())) - 1;
        expect_near(zf.Coor[i], f.Coor[from], 1e-5);
      }
    }

    Molecule_Type c, f2;
    ASSERT_TRUE(Fractional_to_Cartesian(f, p.cell, &c));
    for (int i = 0; i < m.Natoms; ++i) expect_near(c.Coor[i], m.Coor[i], 2e-5);
    ASSERT_TRUE(Cartesian_to_Fractional(c, p.cell, &f2));
    for (int i = 0; i < m.Natoms; ++i) expect_near(f2.Coor[i], f.Coor[i], 1e-6);
  }
}

}  // namespace
}  // namespace orbelin::molecules
