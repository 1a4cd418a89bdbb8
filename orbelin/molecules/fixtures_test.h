#pragma once
// Test support of the molecules group: the fixture files of testdata/ and
// comparisons of coordinate triples and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/molecules/molecule.h"
#include "orbelin/molecules/molecule_readers.h"

namespace orbelin::molecules::testing {

inline std::string fixture_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

// The whitespace-separated fields of every line of a fixture; lines starting
// with '#' are skipped.
inline std::vector<std::vector<std::string>> read_rows(const std::string& name) {
  std::ifstream in(fixture_path(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    std::string f;
    while (fields >> f) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

inline std::string read_text(const std::string& name) {
  std::ifstream in(fixture_path(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Vec3_Text(const Vec3F& v) {
  std::ostringstream s;
  s << v[0] << " " << v[1] << " " << v[2];
  return s.str();
}

inline void expect_near(const Vec3F& a, const Vec3F& b, double tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

inline void expect_near(const Mat3F& a, const Mat3F& b, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i << j;
}

// A molecule of the given description with atoms A1, A2, ... of type C
// (or the types given).
inline Molecule_Type make_molecule(char type, const std::vector<Vec3F>& coords,
                                   const std::vector<Vec3I>& conn = {},
                                   const std::vector<std::string>& types = {}) {
  Molecule_Type m;
  Init_Molecule(m, static_cast<int>(coords.size()));
  m.Name = "test";
  m.Coor_Type = type;
  for (std::size_t i = 0; i < coords.size(); ++i) {
    m.Atom_Label[i] = "A" + std::to_string(i + 1);
    m.Atom_Type[i] = types.empty() ? "C" : types[i];
    m.Coor[i] = coords[i];
    m.Biso[i] = 0.5f;
    m.Occ[i] = 1.0f;
    m.Atom_Tag[i] = static_cast<int>(i) + 100;
    m.Atom_Slots_B[i][9] = static_cast<int>(i) + 1;
    if (!conn.empty()) m.Conn[i] = conn[i];
  }
  m.Conn_Set = !conn.empty();
  return m;
}

// The g2 molecules of the fixture, in file order.
inline std::vector<Molecule_Type> g2_molecules() {
  std::istringstream in(read_text("g2_molecules.txt"));
  std::vector<Molecule_Type> list;
  Molecule_Type m;
  while (Read_Molecule_File(in, m)) list.push_back(m);
  return list;
}

inline float distance(const Vec3F& a, const Vec3F& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every interatomic distance of b equals that of a, atom by atom.
inline void expect_same_distances(const Molecule_Type& a, const Molecule_Type& b, double tol) {
  ASSERT_EQ(a.Natoms, b.Natoms);
  for (int i = 0; i < a.Natoms; ++i)
    for (int j = i + 1; j < a.Natoms; ++j)
      EXPECT_NEAR(distance(a.Coor[i], a.Coor[j]), distance(b.Coor[i], b.Coor[j]), tol)
          << a.Name << " atoms " << i + 1 << " " << j + 1;
}

}  // namespace orbelin::molecules::testing
