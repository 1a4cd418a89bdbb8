// The engine molecule record, its Z-matrix and fractional conversions and
// its listing.
#include "engine/rigid_bodies/molecule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "orbelin/geometry/primitives.h"

namespace engine::rigid_bodies {
namespace {

using orbelin::Vec3;
using orbelin::Mat3F;
using orbelin::Vec3F;

Engine_Molecule zmatrix(const std::vector<Vec3F>& z, const std::vector<std::array<int, 3>>& conn) {
  Engine_Molecule m;
  Init_Engine_Molecule(m, static_cast<int>(z.size()));
  m.Coord_Type = 'Z';
  for (std::size_t k = 0; k < z.size(); ++k) {
    m.Atom_Coord[k] = z[k];
    m.Atom_Conn[k] = conn[k];
  }
  return m;
}

Vec3 d(const Vec3F& v) { return {v[0], v[1], v[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double deg(double r) { return r * 180.0 / M_PI; }
double angle(const Vec3& x, const Vec3& a, const Vec3& b) {
  const Vec3 u = sub(x, a), v = sub(b, a);
  return deg(std::atan2(std::sqrt(dot(cross(u, v), cross(u, v))), dot(u, v)));
}
// The torsion x-a-b-c, positive when x lies on the side of (b - a) x (c - b).
double torsion(const Vec3& x, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 u = sub(b, a), w = cross(u, sub(c, b));
  const Vec3 r = sub(x, a);
  const Vec3 v = cross(w, u);
  return deg(std::atan2(dot(r, w) * std::sqrt(dot(u, u)), dot(r, v)));
}

TEST(Engine_Molecule_Record, InitAndAllocate) {
  Engine_Molecule m;
  Init_Engine_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 0);
  EXPECT_FALSE(m.allocated());
  EXPECT_EQ(m.Coord_Type, ' ');
  EXPECT_EQ(m.Tensor_Flags, "   ");

  Init_Engine_Molecule(m, 3);
  m.Mol_Name = "RGB_C";
  m.Coord_Type = 'Z';
  m.Centre = {0.1f, 0.2f, 0.3f};
  m.Atom_Coord[2] = {1, 2, 3};
  m.Atom_Label[0] = "C1    ";
  // Another size: exactly n fresh entries; the scalars stay.
  Allocate_Engine_Molecule(m, 5);
  EXPECT_EQ(m.N_Atoms, 5);
  ASSERT_EQ(m.Atom_Coord.size(), 5u);
  EXPECT_EQ(m.Atom_Coord[2], (Vec3F{0, 0, 0}));
  EXPECT_EQ(m.Atom_Label[0], "      ");
  EXPECT_EQ(m.Atom_Type[4], "    ");
  EXPECT_EQ(m.Mol_Name, "RGB_C");
  EXPECT_EQ(m.Coord_Type, 'Z');
  // n <= 0 releases the arrays and keeps everything else, N_Atoms included.
  Allocate_Engine_Molecule(m, 0);
  EXPECT_FALSE(m.allocated());
  EXPECT_TRUE(m.Atom_Conn.empty() && m.Atom_Biso.empty() && m.Atom_Occ.empty() && m.Atom_Label.empty());
  EXPECT_EQ(m.N_Atoms, 5);
  EXPECT_FLOAT_EQ(m.Centre[1], 0.2f);
  // A copy owns its arrays.
  Init_Engine_Molecule(m, 2);
  Engine_Molecule c = m;
  c.Atom_Coord[0][0] = 7.0f;
  EXPECT_EQ(m.Atom_Coord[0][0], 0.0f);
}

TEST(Engine_Molecule_Zmatrix, FirstThreeAtoms) {
  struct Row {
    std::vector<Vec3F> z;
    std::vector<std::array<int, 3>> conn;
    std::vector<Vec3F> want;
    std::vector<std::array<int, 3>> want_conn;
  } rows[] = {
      // One atom goes to the origin, two put the second on +x.
      {{{5, 6, 7}}, {{3, 3, 3}}, {{0, 0, 0}}, {{0, 0, 0}}},
      {{{0, 0, 0}, {1.2f, 9, 9}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1.2f, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
      // Atom 3 on atom 1, on atom 2 and on neither (taken as atom 2).
      {{{0, 0, 0}, {1, 0, 0}, {1.5f, 90, 0}},
       {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1.5f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {1.5f, 120, 0}},
       {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1.75f, 1.2990381f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {1.5f, 120, 0}},
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1.75f, 1.2990381f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
  };
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    Engine_Molecule m = zmatrix(rows[r].z, rows[r].conn);
    Engine_Zmatrix_to_Cartesian(m);
    EXPECT_EQ(m.Coord_Type, 'C');
    for (std::size_t k = 0; k < rows[r].want.size(); ++k) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Atom_Coord[k][j], rows[r].want[k][j], 2e-6) << r << " atom " << k;
      EXPECT_EQ(m.Atom_Conn[k], rows[r].want_conn[k]) << r << " atom " << k;
    }
  }
}

// A fourth atom: distance, bond angle and torsion come back exactly, the
// torsion's sign picks the side (0 on the side of N3, 180 opposite, +-90
// mirror images, 270 as 90); a zero or out-of-range reference leaves the
// atom's values.
TEST(Engine_Molecule_Zmatrix, FourthAtomTorsions) {
  struct Row {
    float tau, want;
  } rows[] = {{0, 0}, {180, 180}, {90, 90}, {-90, -90}, {60, 60}, {-150, -150}, {270, 90}};
  for (const Row& r : rows) {
    Engine_Molecule m = zmatrix({{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110, 0}, {1.1f, 109.5f, r.tau}},
                                {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}});
    Engine_Zmatrix_to_Cartesian(m);
    const Vec3 x = d(m.Atom_Coord[3]), a = d(m.Atom_Coord[2]), b = d(m.Atom_Coord[1]), c = d(m.Atom_Coord[0]);
    EXPECT_NEAR(std::sqrt(dot(sub(x, a), sub(x, a))), 1.1, 1e-5) << r.tau;
    EXPECT_NEAR(angle(x, a, b), 109.5, 1e-3) << r.tau;
    const double t = torsion(x, a, b, c);
    EXPECT_NEAR(std::remainder(t - r.want, 360.0), 0.0, 1e-3) << r.tau;
  }
  for (std::array<int, 3> bad : {std::array<int, 3>{3, 2, 0}, {3, 9, 1}, {-1, 2, 1}}) {
    Engine_Molecule m = zmatrix({{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110, 0}, {1.1f, 109.5f, 60}},
                                {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, bad}});
    Engine_Zmatrix_to_Cartesian(m);
    EXPECT_EQ(m.Atom_Coord[3], (Vec3F{1.1f, 109.5f, 60}));
    EXPECT_EQ(m.Coord_Type, 'C');
  }
}

TEST(Engine_Molecule_Zmatrix, CartesianToFractional) {
  orbelin::crystal::Cell_Type cubic;
  orbelin::crystal::Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cubic, 'A');
  Engine_Molecule m;
  Init_Engine_Molecule(m, 2);
  m.Euler_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Centre = {0.5f, 0.5f, 0.5f};
  m.Atom_Coord = {{1, 0, 0}, {0, 0, 0}};
  m.Atom_Conn[1] = {1, 0, 0};
  Engine_Cartesian_to_Fractional(m, cubic);
  EXPECT_TRUE(m.In_Crystal);
  EXPECT_EQ(m.Coord_Type, 'F');
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Atom_Coord[0][j], j == 0 ? 0.6f : 0.5f, 1e-6);
  EXPECT_EQ(m.Atom_Coord[1], m.Centre);
  EXPECT_EQ(m.Atom_Conn[1], (std::array<int, 3>{1, 0, 0}));
  // A quarter turn about z and a monoclinic cell: f = M E x.
  orbelin::crystal::Cell_Type mono;
  orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 100, 90}, mono, 'A');
  m.Euler_Matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  m.Centre = {0, 0, 0};
  m.Atom_Coord = {{1, 0, 2}, {0, 0, 0}};
  Engine_Cartesian_to_Fractional(m, mono);
  const Vec3F r{0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    double f = 0;
    for (int k = 0; k < 3; ++k) f += mono.Orth_Cr_cel[i][k] * r[k];
    EXPECT_NEAR(m.Atom_Coord[0][i], f, 1e-6);
  }
  Engine_Molecule empty;
  Engine_Cartesian_to_Fractional(empty, cubic);
  EXPECT_TRUE(empty.In_Crystal);
  EXPECT_EQ(empty.Coord_Type, 'F');
}

Engine_Molecule cartesian(const std::vector<Vec3F>& x, const std::vector<std::string>& labels = {}) {
  Engine_Molecule m;
  Init_Engine_Molecule(m, static_cast<int>(x.size()));
  m.Coord_Type = 'C';
  for (std::size_t k = 0; k < x.size(); ++k) {
    m.Atom_Coord[k] = x[k];
    m.Atom_Label[k] = k < labels.size() ? labels[k] : "C" + std::to_string(k + 1);
  }
  return m;
}

TEST(Engine_Molecule_Connectivity, References) {
  using C = std::array<int, 3>;
  struct Row {
    const char* what;
    std::vector<Vec3F> x;
    std::vector<std::string> labels;
    std::optional<float> dmin, dmax;
    std::vector<C> want;
  } rows[] = {
      {"one atom", {{0, 0, 0}}, {}, {}, {}, {C{0, 0, 0}}},
      {"no bonds", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, {}, {}, {}, {C{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}},
      {"chain", {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0.5f}}, {}, {}, {1.6f},
       {C{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
      // Bonds 1-2, 2-4, 3-4 with 2 nearer to 4 than 3: R1 (bonded to N1
      // below it) comes before the atoms bonded to 4.
      {"branch", {{0, 0, 0}, {1.4f, 0, 0}, {4.4f, 0, 0}, {2.8f, 0.3f, 0}}, {}, {}, {1.7f},
       {C{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}}},
      // Equal distances: the lower atom; both window bounds belong to it.
      {"equal", {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}}, {}, {}, {}, {C{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {"bounds", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}}, {}, {1.0f}, {1.0f}, {C{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      // Two atoms labelled "H" are never bonded; "H1" and "H2" are.
      {"H H", {{0, 0, 0}, {2.5f, 0, 0}, {3.5f, 0, 0}}, {"C", "H", " H"}, {}, {}, {C{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {"H1 H2", {{0, 0, 0}, {2.5f, 0, 0}, {3.5f, 0, 0}}, {"C", "H1", "H2"}, {}, {}, {C{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
  };
  for (const Row& r : rows) {
    Engine_Molecule m = cartesian(r.x, r.labels);
    Engine_Molecule_Error err;
    Connectivity(m, err, r.dmin, r.dmax);
    EXPECT_FALSE(err.flag) << r.what;
    for (std::size_t k = 0; k < r.want.size(); ++k) EXPECT_EQ(m.Atom_Conn[k], r.want[k]) << r.what << " atom " << k + 1;
  }
}

// Z-matrix -> Cartesian -> turned and moved -> Z-matrix again: the same
// distances, angles and torsions, and the re-anchored record places every
// atom where the original did in a monoclinic cell: the new centre is the
// old one moved by the cell's matrix times Euler_Matrix C1 (atom 1 where
// the old orientation put it); the new frame's axes times C1 would move
// the whole molecule.
TEST(Engine_Molecule_Zmatrix, CartesianToZmatrixRoundTrip) {
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({6.3f, 7.9f, 9.1f}, {90, 100, 90}, cell, 'A');
  const std::vector<Vec3F> z = {{0, 0, 0},          {1.52f, 0, 0},          {1.43f, 109, 0},
                                {1.47f, 112, 178},  {1.5f, 105, -60},       {1.21f, 121, 110}};
  const std::vector<std::array<int, 3>> conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {2, 1, 3}};
  Engine_Molecule built = zmatrix(z, conn);
  Engine_Zmatrix_to_Cartesian(built);
  // The same molecule given in another frame: turned by R, moved by t.
  const Mat3F R = orbelin::geometry::Euler_Rotation_Matrix(0.4f, 1.1f, -0.7f);
  const Vec3F t{0.3f, -1.2f, 0.8f};
  Engine_Molecule m = built;
  for (auto& x : m.Atom_Coord) {
    Vec3F y{};
    for (int i = 0; i < 3; ++i) y[i] = R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2] + t[i];
    x = y;
  }
  m.Euler_Matrix = orbelin::geometry::Euler_Rotation_Matrix(-0.9f, 0.6f, 0.2f);
  m.Centre = {0.21f, 0.37f, 0.58f};
  m.Atom_Biso[4] = 1.7f;
  Engine_Molecule placed = m;
  Engine_Cartesian_to_Fractional(placed, cell);
  m.Conn_Set = true;
  m.Atom_Conn = conn;
  Engine_Molecule_Error err;
  ASSERT_TRUE(Cartesian_to_Zmatrix(m, cell, err)) << err.message;
  EXPECT_EQ(m.Coord_Type, 'Z');
  EXPECT_FLOAT_EQ(m.Atom_Biso[4], 1.7f);
  for (std::size_t k = 0; k < z.size(); ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Atom_Coord[k][j], z[k][j], j == 0 ? 2e-5 : 3e-3) << k << " " << j;
  Engine_Molecule again = m;
  Engine_Zmatrix_to_Cartesian(again);
  Engine_Cartesian_to_Fractional(again, cell);
  for (std::size_t k = 0; k < z.size(); ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(again.Atom_Coord[k][j], placed.Atom_Coord[k][j], 2e-5) << k << " " << j;
  // The angles rebuild the new orientation.
  const Mat3F back = orbelin::geometry::Euler_Rotation_Matrix(m.Orient_Angles[0], m.Orient_Angles[1], m.Orient_Angles[2], "D");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], m.Euler_Matrix[i][j], 2e-5);
}

TEST(Engine_Molecule_Zmatrix, CartesianToZmatrixEdges) {
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cell, 'A');
  // The plain case: identity frame, centre unchanged, connectivity worked out.
  Engine_Molecule m = cartesian({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
  m.Euler_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Centre = {0.5f, 0.5f, 0.5f};
  Engine_Molecule_Error err;
  ASSERT_TRUE(Cartesian_to_Zmatrix(m, cell, err));
  EXPECT_TRUE(m.Conn_Set);
  EXPECT_EQ(m.Atom_Conn[2], (std::array<int, 3>{2, 1, 0}));
  EXPECT_NEAR(m.Atom_Coord[1][0], 1.5f, 1e-6);
  EXPECT_NEAR(m.Atom_Coord[2][0], 1.5f, 1e-6);
  EXPECT_NEAR(m.Atom_Coord[2][1], 90.0f, 1e-4);
  EXPECT_EQ(m.Centre, (Vec3F{0.5f, 0.5f, 0.5f}));
  EXPECT_NEAR(m.Euler_Matrix[0][0], 1.0f, 1e-6);
  // A torsion of -180 is kept as 180; -179.9 stays.
  for (float tau : {-180.0f, -179.9f}) {
    const Vec3F a{0, 0, 0}, b{1.5f, 0, 0}, c{2.0f, 1.4f, 0};
    const Vec3F x = Atom_Zmatrix_to_Cartesian({1.2f, 110, tau}, a, b, c);
    const Vec3F back = Atom_Cartesian_to_Zmatrix(x, a, b, c);
    EXPECT_NEAR(back[0], 1.2f, 1e-5);
    EXPECT_NEAR(back[1], 110.0f, 1e-3);
    EXPECT_NEAR(back[2], tau == -180.0f ? 180.0f : tau, 5e-3) << tau;
  }
  // A zero reference of atom 5: refused naming it, the coordinates kept.
  Engine_Molecule z5 = cartesian({{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0.5f}, {4, 2, 1}},
                                 {"C1", "C2", "C3", "C4", "O5"});
  z5.Conn_Set = true;
  z5.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 0, 2}};
  const Engine_Molecule before = z5;
  Engine_Molecule_Error e5;
  EXPECT_FALSE(Cartesian_to_Zmatrix(z5, cell, e5));
  EXPECT_TRUE(e5.flag);
  EXPECT_EQ(e5.message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: O5    ");
  EXPECT_EQ(z5.Atom_Coord, before.Atom_Coord);
  EXPECT_EQ(z5.Coord_Type, 'C');
  // A set flag stays set, and makes a conversion that needs a connectivity fail.
  Engine_Molecule fresh = cartesian({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
  EXPECT_FALSE(Cartesian_to_Zmatrix(fresh, cell, e5));
  EXPECT_EQ(e5.message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  Engine_Molecule line = cartesian({{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}});
  Engine_Molecule_Error el;
  EXPECT_FALSE(Cartesian_to_Zmatrix(line, cell, el));
}

// The geometrical centre of a molecule with a dummy atom (type "ZE") is the
// mean of its other atoms (0.5, 0, 0), not their sum over all three atoms
// (0.33333, 0, 0), which is the centre of nothing.
TEST(Engine_Molecule_Listing, GoldenCartesianWithTensors) {
  Engine_Molecule m;
  Init_Engine_Molecule(m, 3);
  m.Mol_Name = "RGB_C ";
  m.Coord_Type = 'C';
  m.Tensor_Flags = "TLS";
  m.Centre = {0.25f, 0.5f, 0.75f};
  m.Orient_Angles = {90, 180, -90};
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  m.L_Tensor = {1, 2, 3, 0, 0, 0};
  m.S_Tensor = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  m.Euler_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Atom_Label = {"C1", "C2", "X3"};
  m.Atom_Type = {"C", "C", "ZE"};
  m.Atom_Coord = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  m.Atom_Biso = {1.5f, 1.5f, 0};
  m.Atom_Occ = {1, 1, 0};
  std::ostringstream out;
  Write_Engine_Molecule(m, out);
  const std::string pad(28, ' ');
  const std::string want =
      "\n\n =>  MOLECULE of name :  RGB_C\n"
      "            Type of Molecular description: CARTESIAN COORDINATES\n"
      "                          Number of atoms:   3\n"
      "         Fractional coordinates of centre:     0.25000    0.50000    0.75000\n"
      "   Orientation POLAR angles (PHI,THE,CHI):    90.00000  180.00000  -90.00000 (radians:  1.57080  3.14159 -1.57080)\n"
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00000    0.00000    0.00000\n"
      "       L-tensor (L11,L22,L33,L12,L13,L23):     1.00000    2.00000    3.00000    0.00000    0.00000    0.00000\n"
      "       S-tensor             (S11,S12,S13):     1.00000    2.00000    3.00000\n"
      "     + Refinement codes     (S21,S22,S23):     4.00000    5.00000    6.00000\n"
      "                            (S31,S32,S33):     7.00000    8.00000    9.00000\n" +
      pad + "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ \n" + pad +
      "C1      C        0.00000     0.00000     0.00000   0   0   0     1.50000     1.00000\n" + pad +
      "C2      C        1.00000     0.00000     0.00000   1   0   0     1.50000     1.00000\n" + pad +
      "X3      ZE       0.00000     1.00000     0.00000   1   2   0     0.00000     0.00000\n"
      "\n\n  => Geometrical centre of molecule ( RGB_C ):   0.50000   0.00000   0.00000\n"
      "\n  => Euler Matrix of molecule ( RGB_C ):\n" +
      pad + "   1.00000   0.00000   0.00000\n" + pad + "   0.00000   1.00000   0.00000\n" + pad +
      "   0.00000   0.00000   1.00000\n";
  EXPECT_EQ(out.str(), want);
}

// Lower-case types read as upper case; Z-matrix and unknown molecules have
// no centre line; "ISO" and blank flags print no tensors; a count of 1000
// fills its field with asterisks.
TEST(Engine_Molecule_Listing, DescriptionsAndFlags) {
  struct Row {
    char type;
    const char* flags;
    const char* description;
    const char* header_start;
    bool centre;
    int tensor_lines;
  } rows[] = {
      {'z', "ISO", "Z-MATRIX", "Atom    Type    distance  Bond-Angle", false, 0},
      {'Z', "T  ", "Z-MATRIX", "Atom    Type    distance  Bond-Angle", false, 1},
      {'s', " LS", "SPHERICAL COORDINATES", "Atom    Type    distance      Theta", false, 4},
      {'f', "   ", "FRACTIONAL COORDINATES", "Atom    Type        X           Y ", true, 0},
      {'?', "tls", "UNKNOWN ", "Atom    Type      Coor1", false, 0},
  };
  for (const Row& r : rows) {
    Engine_Molecule m;
    Init_Engine_Molecule(m, 1);
    m.Coord_Type = r.type;
    m.Tensor_Flags = r.flags;
    std::ostringstream out;
    Write_Engine_Molecule(m, out);
    const std::string s = out.str();
    EXPECT_NE(s.find(std::string("Type of Molecular description: ") + r.description + "\n"), std::string::npos) << r.type;
    EXPECT_NE(s.find(std::string(28, ' ') + r.header_start), std::string::npos) << r.type;
    EXPECT_EQ(s.find("Geometrical centre") != std::string::npos, r.centre) << r.type;
    int tensors = 0;
    for (const char* t : {"T-tensor", "L-tensor", "S-tensor", "Refinement codes", "(S31"})
      tensors += s.find(t) != std::string::npos;
    EXPECT_EQ(tensors, r.tensor_lines) << r.type;
    EXPECT_NE(s.find("Euler Matrix of molecule (  ):"), std::string::npos);
  }
  Engine_Molecule big;
  Init_Engine_Molecule(big, 1000);
  std::ostringstream out;
  Write_Engine_Molecule(big, out);
  EXPECT_NE(out.str().find("Number of atoms: ***\n"), std::string::npos);
}

}  // namespace
}  // namespace engine::rigid_bodies
