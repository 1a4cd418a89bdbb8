#include "orbelin/geometry/distance_listing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/search_fixtures_test.h"

namespace orbelin::geometry {
namespace {

using testing::atom_list;
using testing::cell_of;
using testing::lines_of;

// P -3 (three reduced operators and the centre at the origin): a site on the
// three-fold axis, one on a centre and a general one.
struct Trigonal {
  crystal::Cell_Type cell = cell_of({5.5f, 5.5f, 4.0f}, {90, 90, 120});
  symmetry::Spg_Record group = testing::group("P -3");
  crystal::Atom_List atoms =
      atom_list({"Mg1", "Al1", "O1_a"},
                {{1.0f / 3, 2.0f / 3, 0.15f}, {0.5f, 0.0f, 0.5f}, {0.32f, 0.1f, 0.25f}});
};

TEST(DistanceListing, ListingWithAngles) {
  const Trigonal s;
  std::ostringstream out;
  Neighbour_Table table, silent;
  List_Distances_Angles(3.0f, 2.5f, s.cell, s.group, s.atoms, table, &out);
  ASSERT_FALSE(Geometry_Error.flag);
  testing::expect_golden("listing_p-3.txt", out.str());
  // The inversion note: operator 4 in the right half of its first line, 5 and 6 on the next.
  const auto lines = lines_of(out.str());
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[2].size(), 80u);
  EXPECT_EQ(lines[2].find("=> SYMM( 4)"), 36u);
  EXPECT_EQ(lines[3].find(" => SYMM( 5)"), 0u);
  EXPECT_EQ(lines[3].find(" => SYMM( 6)"), 35u);
  EXPECT_EQ(lines[4], std::string(80, ' '));
  // The table is the same without a listing.
  List_Distances_Angles(3.0f, 2.5f, s.cell, s.group, s.atoms, silent);
  ASSERT_EQ(silent.Rows.size(), table.Rows.size());
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    ASSERT_EQ(silent.Rows[i].size(), table.Rows[i].size());
    for (std::size_t n = 0; n < table.Rows[i].size(); ++n) {
      EXPECT_EQ(silent.Rows[i][n].Dist, table.Rows[i][n].Dist);
      EXPECT_EQ(silent.Rows[i][n].Trans, table.Rows[i][n].Trans);
    }
  }
  // No angle section at all for dangl 0.001 or less.
  std::ostringstream no_angles;
  List_Distances_Angles(3.0f, 0.001f, s.cell, s.group, s.atoms, table, &no_angles);
  EXPECT_EQ(no_angles.str().find("Angles"), std::string::npos);
  EXPECT_NE(no_angles.str().find("Distances less than"), std::string::npos);
}

TEST(DistanceListing, DistancesOnly) {
  const Trigonal s;
  std::ostringstream out;
  List_Distances(out, 3.0f, s.cell, s.group, s.atoms);
  testing::expect_golden("distances_p-3.txt", out.str());
  const auto lines = lines_of(out.str());
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
  // A group without a centre writes no note; no atoms, nothing else.
  std::ostringstream acentric;
  List_Distances(acentric, 3.0f, s.cell, testing::group("P 3"), crystal::Atom_List{});
  EXPECT_EQ(acentric.str(), "");
  std::ostringstream empty;
  List_Distances(empty, 3.0f, s.cell, s.group, crystal::Atom_List{});
  EXPECT_EQ(lines_of(empty.str()).size(), 4u);
}

TEST(DistanceListing, TooManyNeighboursStopsTheSearch) {
  // a = 0.5: within 1.2 angstrom the atom has 56 images of itself, the limit
  // is trunc((1.2 / 0.4)^3) = 27.
  const crystal::Cell_Type cell = cell_of({0.5f, 0.5f, 0.5f}, {90, 90, 90});
  const crystal::Atom_List atoms = atom_list({"Atom_long", "B"}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
  Neighbour_Table table;
  std::ostringstream out;
  List_Distances_Angles(1.2f, 0.0f, cell, testing::group("P 1"), atoms, table, &out);
  EXPECT_TRUE(Geometry_Error.flag);
  EXPECT_EQ(Geometry_Error.message, " => Too many distances around atom: Atom_");
  EXPECT_EQ(table.Max_Neighbours, 27);
  EXPECT_EQ(table.Neighbour_Count(0), 0);
  EXPECT_EQ(table.Neighbour_Count(1), 0);
  // The lines of the accepted neighbours were written, the second atom was not searched.
  EXPECT_EQ(out.str().find("to atom: B"), std::string::npos);
  EXPECT_EQ(lines_of(out.str()).size(), 12u + 27u);
  // The next call starts clean.
  List_Distances_Angles(0.4f, 0.0f, cell, testing::group("P 1"), atoms, table);
  EXPECT_FALSE(Geometry_Error.flag);
}

}  // namespace
}  // namespace orbelin::geometry
