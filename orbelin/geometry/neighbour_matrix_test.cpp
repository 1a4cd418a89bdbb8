#include "orbelin/geometry/neighbour_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "orbelin/geometry/cell_change.h"
#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/search_fixtures_test.h"
#include "orbelin/math/tolerance.h"

namespace orbelin::geometry {
namespace {

using testing::cell_of;
using testing::lines_of;

crystal::Cell_Atom_Set cell_set(const std::vector<std::string>& labels, const std::vector<Vec3F>& x,
                                float dmax) {
  crystal::Cell_Atom_Set set;
  crystal::Allocate_Cell_Atom_Set(static_cast<int>(x.size()), 1, dmax, set);
  for (std::size_t i = 0; i < x.size(); ++i) {
    set.Labels[i] = labels[i];
    set.Coords[i] = x[i];
  }
  return set;
}

std::vector<float> sorted_distances(const crystal::Cell_Atom_Set& set, int i) {
  const auto begin = set.Neighbour_Dist.begin() + set.Max_Neighbours * i;
  std::vector<float> d(begin, begin + set.Neighbour_Count[static_cast<std::size_t>(i)]);
  std::sort(d.begin(), d.end());
  return d;
}

TEST(NeighbourMatrix, WholeCellsGiveThePeersDistances) {
  // The structures of the search fixtures expanded to their operators
  // without centring: with the centring vectors of the group, each atom of
  // the whole cell has the neighbours the peers give its atom.
  int checked = 0;
  for (const auto& s : testing::read_search_structures()) {
    const symmetry::Spg_Record g = testing::group(s.group.c_str());
    const crystal::Cell_Type cell = cell_of(s.lengths, s.angles);
    const auto nops = g.Sym_Op.size() / std::max<std::size_t>(1, g.Centring_Vectors.size());
    std::vector<std::string> labels;
    std::vector<Vec3F> x;
    std::vector<int> origin;
    for (std::size_t k = 0; k < s.positions.size(); ++k)
      for (std::size_t j = 0; j < nops; ++j) {
        const Vec3F y = symmetry::Apply_Sym_Op(g.Sym_Op[j], s.positions[k]);
        bool repeat = false;
        for (std::size_t n = 0; n < x.size(); ++n)
          repeat = repeat ||
                   (origin[n] == static_cast<int>(k) && Same_Site(x[n], y, g.Centring_Vectors));
        if (repeat) continue;
        labels.push_back(s.labels[k]);
        x.push_back(y);
        origin.push_back(static_cast<int>(k));
      }
    for (const auto& c : s.cases) {
      if (c.peer != "cctbx") continue;
      crystal::Cell_Atom_Set set = cell_set(labels, x, c.dmax);
      // Only where every atom's neighbours fit the per-atom limits.
      const float q = c.dmax / 1.1f;
      const int limit = std::min(3 * math::Nint(((0.74048f * q) * q) * q), set.Max_Neighbours);
      std::size_t most = 0;
      for (const auto& row : c.rows) most = std::max(most, row.size());
      if (static_cast<int>(most) > limit) continue;
      ++checked;
      P1_dist(c.dmax, cell, g, set);
      ASSERT_FALSE(Geometry_Error.flag) << s.name << " dmax " << c.dmax;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const auto& expected = c.rows[static_cast<std::size_t>(origin[i])];
        const std::vector<float> d = sorted_distances(set, static_cast<int>(i));
        ASSERT_EQ(d.size(), expected.size()) << s.name << " dmax " << c.dmax << " atom " << i;
        for (std::size_t n = 0; n < d.size(); ++n) EXPECT_NEAR(d[n], expected[n].first, 2e-4);
      }
    }
  }
  EXPECT_GE(checked, 10);
}

TEST(NeighbourMatrix, ListingAndDistinctLengths) {
  // Two atoms of one kind and their neighbours in P 1; the labels share
  // their roots before "_", so a bond and its reverse share one length.
  const crystal::Cell_Type cell = cell_of({3.0f, 3.2f, 6.0f}, {90, 90, 90});
  crystal::Cell_Atom_Set set =
      cell_set({"Cu_1", "Cu_2", "O"}, {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0.35f}}, 3.0f);
  std::ostringstream out;
  P1_dist(3.0f, cell, testing::group("P 1"), set, &out);
  ASSERT_FALSE(Geometry_Error.flag);
  testing::expect_golden("neighbour_matrix_p1.txt", out.str());
  EXPECT_EQ(set.Neighbour_Count[0], 7);
  // Cu_1-Cu_1 3.0 and Cu_1-Cu_2 2.1932 are two lengths, seen again from
  // Cu_2; every bond of O (no "_") is a length of its own: 2 + 1 + 3.
  EXPECT_EQ(set.Dist_Count, 6);
  EXPECT_EQ(set.Dist_Keys[0], "Cu  Cu              ");
  EXPECT_EQ(set.Dist_Keys[2], "Cu  O               ");
  const auto lines = lines_of(out.str());
  EXPECT_EQ(lines[lines.size() - 6], "       1  2  3");
  EXPECT_EQ(lines[lines.size() - 4], "  1    2  4  1");
  // One atom in a cell shorter than dmax: its own images, counted in (1, 1).
  crystal::Cell_Atom_Set single = cell_set({"A"}, {{0.1f, 0.1f, 0.1f}}, 3.1f);
  std::ostringstream one;
  P1_dist(3.1f, cell_of({3, 3, 3}, {90, 90, 90}), testing::group("P 1"), single, &one);
  ASSERT_FALSE(Geometry_Error.flag) << Geometry_Error.message;
  EXPECT_EQ(single.Neighbour_Count[0], 6);
  EXPECT_EQ(single.Dist_Count, 6);
  EXPECT_EQ(lines_of(one.str()).back(), "");
  EXPECT_EQ(lines_of(one.str())[lines_of(one.str()).size() - 2], "  1    6");
}

TEST(NeighbourMatrix, TooManyConnectedAtoms) {
  // dmax = 1 allows 3 neighbours; the fourth fails the call.
  const crystal::Cell_Type cell = cell_of({0.9f, 0.95f, 10}, {90, 90, 90});
  crystal::Cell_Atom_Set set = cell_set({"A", "B"}, {{0, 0, 0}, {0, 0, 0.5f}}, 1.0f);
  set.Dist_Count = 17;
  std::ostringstream out;
  P1_dist(1.0f, cell, testing::group("P 1"), set, &out);
  EXPECT_TRUE(Geometry_Error.flag);
  EXPECT_EQ(Geometry_Error.message, "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(set.Neighbour_Count[0], 0);
  EXPECT_EQ(set.Dist_Count, 17);
  EXPECT_EQ(out.str().find("Neighbouring matrix"), std::string::npos);
  // No atoms: the matrix heading alone.
  crystal::Cell_Atom_Set none;
  std::ostringstream empty;
  P1_dist(1.0f, cell, testing::group("P 1"), none, &empty);
  EXPECT_EQ(empty.str(),
            "\n\n -------------------\n Neighbouring matrix\n -------------------\n\n     \n\n\n");
  EXPECT_EQ(none.Dist_Count, 0);
}

}  // namespace
}  // namespace orbelin::geometry
