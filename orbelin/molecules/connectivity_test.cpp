#include "orbelin/molecules/connectivity.h"

#include <gtest/gtest.h>

#include "orbelin/molecules/fixtures_test.h"

namespace orbelin::molecules {
namespace {

using testing::make_molecule;

using Refs = std::vector<Vec3I>;

TEST(Connectivity, ReferencesOfSmallMolecules) {
  struct Case {
    const char* what;
    std::vector<Vec3F> coords;
    std::vector<std::string> types;
    Refs refs;
  };
  const Case cases[] = {
      {"one atom", {{0, 0, 0}}, {"C"}, {{0, 0, 0}}},
      {"two atoms", {{0, 0, 0}, {1.5f, 0, 0}}, {"C", "O"}, {{0, 0, 0}, {1, 0, 0}}},
      {"bounds are bonds",
       {{0, 0, 0}, {0.6f, 0, 0}, {3.6f, 0, 0}},
       {"C", "C", "C"},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"chain",
       {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0.3f}},
       {"C", "C", "C", "C"},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
      // No H-H bond: N2 of the second H comes from the fallback.
      {"water",
       {{0, 0, 0}, {0.96f, 0, 0}, {-0.24f, 0.93f, 0}},
       {"O", "H", "H"},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      // Atom 4 bonded only to atom 1, which has nothing below it.
      {"star",
       {{0, 0, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}},
       {"C", "H", "H", "H"},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}},
      // Atom 5's rule gives N3 = 3 on the line 1-2: the nearest atom off it
      // replaces it; atom 4 has none, every earlier atom being on the line.
      {"nitrile",
       {{0, 0, 0}, {1.46f, 0, 0}, {2.62f, 0, 0}, {-0.36f, 1.03f, 0}, {-0.36f, -0.51f, 0.89f}},
       {"C", "C", "N", "H", "H"},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}, {1, 2, 4}}},
      // Equal distances: the lower atom number.
      {"tie",
       {{0, 0, 0}, {1.5f, 0, 0}, {0.75f, 1.3f, 0}, {0.75f, 0.43f, 1.2f}},
       {"C", "C", "C", "C"},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = make_molecule('C', c.coords, {}, c.types);
    Molecule_Error.set("stale");
    ASSERT_TRUE(Connectivity(m));
    EXPECT_EQ(m.Conn, c.refs);
    EXPECT_EQ(Molecule_Error.message, "stale");
  }
  Molecule_Type apart = make_molecule('C', {{0, 0, 0}, {0.59f, 0, 0}});
  EXPECT_FALSE(Connectivity(apart));
  apart = make_molecule('C', {{0, 0, 0}, {3.01f, 0, 0}});
  EXPECT_FALSE(Connectivity(apart));
  EXPECT_EQ(Molecule_Error.message, "Error in Connectivity: Some Index are zeros");
}

TEST(Connectivity, RenumbersAlongTheBonds) {
  // H, H, O: row order of the bond table, H O H.
  Molecule_Type w =
      make_molecule('C', {{0.96f, 0, 0}, {-0.24f, 0.93f, 0}, {0, 0, 0}}, {}, {"H", "H", "O"});
  ASSERT_TRUE(Connectivity(w));
  EXPECT_EQ(w.Atom_Label, std::vector<std::string>({"A1", "A3", "A2"}));
  EXPECT_EQ(w.Atom_Tag, std::vector<int>({100, 102, 101}));
  EXPECT_EQ(w.Conn, (Refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));

  // The chain 1-5-4-3-2: the row order 1 5 3 2 4 leaves atom 3 without an
  // earlier bonded atom, so the chain is followed from atom 1.
  Molecule_Type chain =
      make_molecule('C', {{0, 0, 0}, {6.4f, 0, 0}, {4.8f, 0, 0}, {3.2f, 0, 0}, {1.6f, 0, 0.1f}});
  ASSERT_TRUE(Connectivity(chain));
  EXPECT_EQ(chain.Atom_Label, std::vector<std::string>({"A1", "A5", "A4", "A3", "A2"}));
  EXPECT_EQ(chain.Conn[2][0], 2);
  EXPECT_EQ(chain.Conn[4][0], 4);
}

TEST(Connectivity, FailuresLeaveTheMoleculeUntouched) {
  struct Case {
    const char* what;
    Molecule_Type m;
    const char* message;
  };
  Molecule_Type lower_c = make_molecule('c', {{0, 0, 0}, {1, 0, 0}});
  Case cases[] = {
      {"lone ion", make_molecule('C', {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}}),
       "Error in Connectivity: Some Index are zeros"},
      {"two hydrogens", make_molecule('C', {{0, 0, 0}, {0.74f, 0, 0}}, {}, {"H", "H"}),
       "Error in Connectivity: Some Index are zeros"},
      {"two fragments", make_molecule('C', {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}, {10.5f, 0, 0}}),
       "Error in Connectivity: Some Index are zeros"},
      {"lower case", lower_c,
       "Error in Connectivity: the input molecule is not in Cartesian coordinates"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.m.Conn[0] = {7, 7, 7};
    const Molecule_Type before = c.m;
    EXPECT_FALSE(Connectivity(c.m));
    EXPECT_EQ(Molecule_Error.message, c.message);
    EXPECT_EQ(c.m, before);
  }
  // With a lower bound of 0 an atom on top of its only earlier partner is
  // bonded but never a reference.
  Molecule_Type on_top = make_molecule('C', {{0, 0, 0}, {0, 0, 0}, {1.5f, 0, 0}});
  EXPECT_FALSE(Connectivity(on_top, 0.0f));
}

TEST(Connectivity, EveryG2AtomFollowsABondedEarlierAtom) {
  int checked = 0;
  for (Molecule_Type m : testing::g2_molecules()) {
    // Reverse the atoms, so that many molecules need a renumbering.
    Molecule_Type r = m;
    for (int i = 0; i < m.Natoms; ++i) detail::Copy_Atom(m, m.Natoms - 1 - i, r, i);
    if (!Connectivity(r)) {
      // Only molecules with an atom bonded to none fail: H2, Na2.
      EXPECT_TRUE(m.Name == "H2" || m.Name == "Na2") << m.Name;
      continue;
    }
    ++checked;
    for (int i = 1; i < r.Natoms; ++i) {
      const Vec3I& n = r.Conn[i];
      ASSERT_GE(n[0], 1) << m.Name;
      ASSERT_LT(n[0], i + 1) << m.Name;
      const float d = testing::distance(r.Coor[i], r.Coor[n[0] - 1]);
      EXPECT_TRUE(d >= 0.6f && d <= 3.0f) << m.Name << " atom " << i + 1;
      for (int k = 1; k < 3; ++k)
        if (i >= k + 1) {
          EXPECT_GE(n[k], 1);
          EXPECT_LT(n[k], i + 1);
        }
      if (i >= 3) {
        EXPECT_TRUE(n[0] != n[1] && n[0] != n[2] && n[1] != n[2]) << m.Name;
      }
    }
    // A renumbering moves every per-atom array with its atom.
    for (int i = 0; i < r.Natoms; ++i) {
      const int from = std::stoi(r.Atom_Label[i].substr(r.Atom_Type[i].size())) - 1;
      EXPECT_EQ(r.Coor[i], m.Coor[from]);
      EXPECT_EQ(r.Atom_Type[i], m.Atom_Type[from]);
    }
  }
  EXPECT_GT(checked, 150);
}

}  // namespace
}  // namespace orbelin::molecules
