/*
 * Checks the image search and the neighbour table against a direct search, the distances stored
 * with the search fixtures and small cells whose answers can be worked out by hand. The search is
 * tested first, image by image, and then the rows that the fill, the distance listing and the
 * restraints put into tables. The last test moves atoms one at a time and compares the updated
 * table with a fresh fill after each move. Distances from the same search are compared exactly,
 * while those with a recomputed or hand-worked reference get a tolerance.
 */
#include "orbelin/geometry/neighbour_table.h"

#include <gtest/gtest.h>

#include "orbelin/geometry/distance_listing.h"
#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/listing_lines.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/restraints.h"
#include "orbelin/geometry/search_fixtures_test.h"

namespace orbelin::geometry {
namespace {

using testing::atom_list;
using testing::cell_of;
using testing::direct_search;
using testing::expect_row_matches;
using testing::read_search_structures;

// Order counts as well as content, since entry n of one list is held against entry n of the other.
// Positions and distances must be equal to the last bit, so the grid may not alter how an image is
// computed. A difference in size ends the helper before any entry is read out of range.
void expect_same_images(const std::vector<Found_Image>& a, const std::vector<Found_Image>& b,
                        const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(a[n].Atom, b[n].Atom) << what << " #" << n;
    EXPECT_EQ(a[n].Op, b[n].Op) << what << " #" << n;
    EXPECT_EQ(a[n].Centring, b[n].Centring) << what << " #" << n;
    EXPECT_EQ(a[n].Trans, b[n].Trans) << what << " #" << n;
    EXPECT_EQ(a[n].Pos, b[n].Pos) << what << " #" << n;
    EXPECT_EQ(a[n].Dist, b[n].Dist) << what << " #" << n;
  }
}

TEST(ImageSearch, SameImagesInTheSameOrderAsThePlainLoops) {
  const auto structures = read_search_structures();
  // Without structures the loops below would pass with nothing checked.
  ASSERT_FALSE(structures.empty());
  for (const auto& s : structures) {
    const crystal::Cell_Type cell = cell_of(s.lengths, s.angles);
    const symmetry::Spg_Record g = testing::group(s.group.c_str());
    const auto nops = static_cast<std::size_t>(listing::Listing_Operator_Count(g));
    // Positions far outside the cell search like any other.
    std::vector<Vec3F> x = s.positions;
    x.push_back({-7.3f, 4.6f, 12.2f});
    for (const auto& c : s.cases) {
      // Centring is covered in two ways: here through the full operator list with no vectors, and
      // below through the first nops operators with the vectors added innermost. Op and Centring
      // therefore differ between the two searches, and each is compared with a direct search given
      // the same arguments.
      const Image_Search full(c.dmax, cell, g.Sym_Op, {}, x);
      const Image_Search centred(c.dmax, cell, std::span(g.Sym_Op).first(nops), g.Centring_Vectors,
                                 x);
      // One buffer serves all the searches, which also checks that Find drops the images of the
      // previous centre.
      std::vector<Found_Image> found;
      for (const Vec3F& x0 : x) {
        const std::string what = s.name + " dmax " + std::to_string(c.dmax);
        full.Find(x0, found);
        expect_same_images(found, direct_search(x0, c.dmax, cell, g.Sym_Op, {}, x), what);
        centred.Find(x0, found);
        expect_same_images(
            found,
            direct_search(x0, c.dmax, cell, std::span(g.Sym_Op).first(nops), g.Centring_Vectors, x),
            what + " centred");
      }
    }
  }
}

TEST(NeighbourTable, FillListingAndRestraintsHoldThePeersNeighbours) {
  for (const auto& s : read_search_structures()) {
    const crystal::Cell_Type cell = cell_of(s.lengths, s.angles);
    const symmetry::Spg_Record g = testing::group(s.group.c_str());
    const crystal::Atom_List atoms = atom_list(s.labels, s.positions);
    for (const auto& c : s.cases) {
      const std::string what = s.name + " dmax " + std::to_string(c.dmax) + " " + c.peer;
      // Three tables are filled from the same atoms by three routes, so a disagreement shows which
      // route departs from the stored distances.
      Neighbour_Table fill, listed, restrained;
      Allocate_Neighbour_Table(atoms.Count, g.Multiplicity, c.dmax, fill);
      // The 10 has no influence on the rows, as the fill ignores max_images.
      Fill_Neighbour_Table(10, c.dmax, cell, g, atoms, fill);
      List_Distances_Angles(c.dmax, 0.0f, cell, g, atoms, listed);
      EXPECT_FALSE(Geometry_Error.flag) << what;
      Write_Restraints(c.dmax, 0.0f, cell, g, atoms, restrained);
      EXPECT_FALSE(Geometry_Error.flag) << what;
      ASSERT_EQ(fill.Rows.size(), c.rows.size()) << what;
      ASSERT_EQ(listed.Rows.size(), c.rows.size()) << what;
      for (std::size_t i = 0; i < c.rows.size(); ++i) {
        expect_row_matches(fill.Rows[i], c.rows[i], what + " fill, atom " + std::to_string(i));
        expect_row_matches(listed.Rows[i], c.rows[i], what + " listing, atom " + std::to_string(i));
        // The restraints search is the fill's, with the uncertainties added.
        ASSERT_EQ(restrained.Rows[i].size(), fill.Rows[i].size()) << what;
        for (std::size_t n = 0; n < fill.Rows[i].size(); ++n) {
          EXPECT_EQ(restrained.Rows[i][n].Atom, fill.Rows[i][n].Atom);
          EXPECT_EQ(restrained.Rows[i][n].Op, fill.Rows[i][n].Op);
          EXPECT_EQ(restrained.Rows[i][n].Dist, fill.Rows[i][n].Dist);
          EXPECT_EQ(restrained.Rows[i][n].Trans, fill.Rows[i][n].Trans);
        }
        // The listing records neither operator nor uncertainty, so both fields stay at 0.
        for (const Neighbour& e : listed.Rows[i]) EXPECT_EQ(e.Op + e.Sigma, 0.0f);
        // The stored translation carries the atom's operator image onto the neighbour.
        for (const Neighbour& e : fill.Rows[i]) {
          // Op counts from 1, hence the index Op - 1.
          const Vec3F p = symmetry::Apply_Sym_Op(g.Sym_Op[static_cast<std::size_t>(e.Op - 1)],
                                                 s.positions[static_cast<std::size_t>(e.Atom)]);
          const Vec3F q{p[0] + e.Trans[0], p[1] + e.Trans[1], p[2] + e.Trans[2]};
          EXPECT_NEAR(Distance_Primitive(s.positions[i], q, cell), e.Dist, 1e-5) << what;
        }
      }
    }
  }
}

TEST(NeighbourTable, ImagesFarFromTheCentreAreFound) {
  // a = 5, dmax = 2, an atom at 0.99: its inversion image at -0.99 comes within
  // 0.1 angstrom only two cells along a, at 1.01.
  const crystal::Cell_Type cell = cell_of({5, 5, 5}, {90, 90, 90});
  const symmetry::Spg_Record g = testing::group("P -1");
  // The second atom needs shifts along two axes: -3.01 inverts to 3.01 and needs -6 to reach
  // -2.99, and z = 4 inverts to -4 and needs 8. Both atoms end 0.02 x 5 = 0.1 from their image,
  // and their plain lattice copies, 5 away, lie beyond dmax = 2.
  for (const Vec3F x : {Vec3F{0.99f, 0, 0}, Vec3F{-3.01f, 0, 4}}) {
    const crystal::Atom_List atoms = atom_list({"A1"}, {x});
    Neighbour_Table table;
    Allocate_Neighbour_Table(1, 2, 2.0f, table);
    Fill_Neighbour_Table(10, 2.0f, cell, g, atoms, table);
    ASSERT_EQ(table.Neighbour_Count(0), 1);
    const Neighbour& e = table.Rows[0][0];
    EXPECT_EQ(e.Op, 2);
    EXPECT_NEAR(e.Dist, 0.1f, 1e-4);
    // An inversion sends x to -x, so the shift that brings the image back beside the atom is twice
    // the nearest whole number: 2 for 0.99 and -6 for -3.01.
    EXPECT_EQ(e.Trans, (Vec3F{2 * std::round(x[0]), 0, 2 * x[2]}));
  }
  // One atom in P 1 with dmax longer than a: its own images one cell away.
  const crystal::Atom_List one = atom_list({"A1"}, {{0.2f, 0.3f, 0.4f}});
  Neighbour_Table table;
  Allocate_Neighbour_Table(1, 1, 5.5f, table);
  Fill_Neighbour_Table(10, 5.5f, cell, testing::group("P 1"), one, table);
  // The six are the copies one cell away along each axis in both directions, at 5. The next ones
  // lie across a face diagonal at about 7.07, beyond 5.5.
  ASSERT_EQ(table.Neighbour_Count(0), 6);
  for (const Neighbour& e : table.Rows[0]) {
    EXPECT_EQ(e.Atom, 0);
    EXPECT_EQ(e.Op, 1);
    EXPECT_NEAR(e.Dist, 5.0f, 1e-5);
  }
  EXPECT_EQ(table.Rows[0][0].Trans, (Vec3F{-1, 0, 0}));  // first axis outermost
}

TEST(NeighbourTable, AllocationKeepsTheLimitNotTheRoom) {
  Neighbour_Table table;
  struct Case {
    int atoms, ops;
    float dmax;
    int limit;
  };
  // The cases let each side of the limit win: 125 by volume against 12 images, 5000 images against
  // 669 by volume, and 96 images against 15. With no atoms the volume still gives 125, and with -3
  // atoms and dmax = 0 the larger of -24 and 0 is 0.
  for (const Case c : {Case{3, 4, 2.0f, 125}, Case{5000, 1, 3.5f, 5000}, Case{2, 48, 1.0f, 96},
                       Case{0, 8, 2.0f, 125}, Case{-3, 8, 0.0f, 0}}) {
    EXPECT_EQ(Allocate_Neighbour_Table(c.atoms, c.ops, c.dmax, table), c.limit);
    EXPECT_EQ(table.Max_Neighbours, c.limit);
    // The count is stored as given, even -3, while the number of rows stops at 0.
    EXPECT_EQ(table.Atom_Count, c.atoms);
    EXPECT_EQ(table.Rows.size(), static_cast<std::size_t>(std::max(c.atoms, 0)));
    for (const auto& row : table.Rows) EXPECT_EQ(row.capacity(), 0u);
  }
  Deallocate_Neighbour_Table(table);
  EXPECT_EQ(table.Atom_Count + table.Max_Neighbours, 0);
  EXPECT_TRUE(table.Rows.empty());
}

TEST(NeighbourTable, UpdateGivesTheRowsOfAFreshFill) {
  const crystal::Cell_Type cell = cell_of({9.8f, 8.9f, 5.3f}, {90, 105.6f, 90});
  const symmetry::Spg_Record g = testing::group("C 1 2/c 1");
  crystal::Atom_List atoms = atom_list(
      {"Fe1", "Fe2", "O1", "O2"},
      {{0.0f, 0.31f, 0.25f}, {0.25f, 0.25f, 0.0f}, {0.002f, 0.7f, 0.1f}, {0.37f, 0.08f, 0.81f}});
  const float dmax = 2.2f;
  Neighbour_Table table;
  Allocate_Neighbour_Table(atoms.Count, g.Multiplicity, dmax, table);
  Fill_Neighbour_Table(10, dmax, cell, g, atoms, table);
  // The row must be empty here, so that the entry added next is the only one in it and any new
  // search of Fe2 would remove it.
  ASSERT_EQ(table.Neighbour_Count(1), 0);  // Fe2 has no neighbour within 2.2
  // A row that is no neighbour of the moved atom, before or after, is not touched.
  table.Rows[1].push_back({3, 1, 9.0f, 0.0f, {}});
  struct Move {
    int atom;
    Vec3F to;
  };
  // Away from everything, next to a new atom, and back.
  for (const Move m : {Move{3, {0.5f, 0.5f, 0.5f}}, Move{2, {0.1f, 0.3f, 0.25f}},
                       Move{3, {0.37f, 0.08f, 0.81f}}}) {
    // The list changes before the update, while the table still holds the rows of the old
    // position. Rows that lose the atom are found through its old row, and rows that gain it
    // through its new one.
    atoms.Atoms[static_cast<std::size_t>(m.atom)].X = m.to;
    Update_Neighbour_Table(m.atom, 10, dmax, cell, g, atoms, table);
    // The reference is built from nothing for the current positions, so a row the update failed to
    // refresh would differ from it.
    Neighbour_Table fresh;
    Allocate_Neighbour_Table(atoms.Count, g.Multiplicity, dmax, fresh);
    Fill_Neighbour_Table(10, dmax, cell, g, atoms, fresh);
    for (std::size_t i = 0; i < fresh.Rows.size(); ++i) {
      // Row 1 holds the added entry, which a fresh fill cannot contain.
      if (i == 1) continue;
      ASSERT_EQ(table.Rows[i].size(), fresh.Rows[i].size()) << "atom " << i;
      for (std::size_t n = 0; n < fresh.Rows[i].size(); ++n) {
        EXPECT_EQ(table.Rows[i][n].Atom, fresh.Rows[i][n].Atom);
        EXPECT_EQ(table.Rows[i][n].Op, fresh.Rows[i][n].Op);
        EXPECT_EQ(table.Rows[i][n].Dist, fresh.Rows[i][n].Dist);
        EXPECT_EQ(table.Rows[i][n].Trans, fresh.Rows[i][n].Trans);
      }
    }
    // A count of 1 after each move shows that Fe2 was not searched again.
    ASSERT_EQ(table.Neighbour_Count(1), 1);
  }
  // The made-up distance, longer than dmax, shows that the surviving entry is the one added by
  // hand.
  EXPECT_EQ(table.Rows[1][0].Dist, 9.0f);
}

}  // namespace
}  // namespace orbelin::geometry
