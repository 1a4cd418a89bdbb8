#include "visualiser/reciprocal/cell_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "orbelin/crystal/cell.h"
#include "visualiser/reciprocal/measured_spots.h"

namespace visualiser::reciprocal {
namespace {

// The spots of a lattice with reciprocal basis columns a*, b*, c*
// (Cartesian), indices -m..m, the origin left out, all inside.
Reciprocal_Space Lattice_Spots(const Mat3F& basis, int m, float d_min) {
  Reciprocal_Space rs;
  rs.D_Min = d_min;
  std::vector<std::array<int, 3>> hkl;
  for (int h = -m; h <= m; ++h)
    for (int k = -m; k <= m; ++k)
      for (int l = -m; l <= m; ++l)
        if (h || k || l) hkl.push_back({h, k, l});
  rs.Spots.Reallocate(static_cast<int>(hkl.size()));
  rs.Spots.N_Spots = static_cast<int>(hkl.size());
  for (std::size_t p = 0; p < hkl.size(); ++p) {
    auto& v = rs.Spots.Values[p];
    for (int c = 0; c < 3; ++c)
      v[static_cast<std::size_t>(c)] = basis[static_cast<std::size_t>(c)][0] * hkl[p][0] +
                                       basis[static_cast<std::size_t>(c)][1] * hkl[p][1] +
                                       basis[static_cast<std::size_t>(c)][2] * hkl[p][2];
    rs.Spots.Inside[p] = true;
  }
  return rs;
}

TEST(Cell_Search, APrimitiveCubicLatticeGivesItsCellAndIndexesEverySpot) {
  const Mat3F basis{{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  Reciprocal_Space rs = Lattice_Spots(basis, 1, 1.0f);
  std::ostringstream out;
  ASSERT_TRUE(SEARCH_SHORTEST_VECTORS(rs, out)) << out.str();
  const Cell_Type& cell = rs.Display_Cells[0];
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.Lengths[static_cast<std::size_t>(k)], 5.0f, 1e-3) << out.str();
    EXPECT_NEAR(cell.Angles[static_cast<std::size_t>(k)], 90.0f, 1e-2);
  }
  const std::string text = out.str();
  EXPECT_NE(text.find(" => Number of spot + inter-spot vectors: "), std::string::npos);
  EXPECT_NE(text.find("Niggli Cell:     5.0000    5.0000    5.0000   90.0000   90.0000   90.0000"), std::string::npos) << text;
  EXPECT_NE(text.find(" -> Cell #   1:    5.000   5.000   5.000   90.00   90.00   90.00  RFactor:   0.0000  Cell-Type: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Cubic"), std::string::npos) << text;
  // Every spot indexed to integers in the found cell, up to the choice of
  // axes: |h| + |k| + |l| is kept, and the index vector's length with it.
  for (int p = 0; p < rs.Spots.N_Spots; ++p) {
    const auto& v = rs.Spots.Values[static_cast<std::size_t>(p)];
    const Vec3I& h = rs.Spots.Hkl[static_cast<std::size_t>(p)];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(0.2f * std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])), length, 1e-4);
  }
}

TEST(Cell_Search, AnOrthorhombicLatticeInATurnedFrame) {
  // a = 4, b = 5, c = 7 A, the reciprocal axes turned 30 degrees about z.
  const float c30 = std::cos(std::numbers::pi_v<float> / 6), s30 = 0.5f;
  const Mat3F basis{{{0.25f * c30, -0.2f * s30, 0}, {0.25f * s30, 0.2f * c30, 0}, {0, 0, 1.0f / 7}}};
  Reciprocal_Space rs = Lattice_Spots(basis, 2, 1.2f);
  std::ostringstream out;
  ASSERT_TRUE(SEARCH_SHORTEST_VECTORS(rs, out)) << out.str();
  std::array<float, 3> lengths{rs.Display_Cells[0].Lengths[0], rs.Display_Cells[0].Lengths[1],
                               rs.Display_Cells[0].Lengths[2]};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4.0f, 2e-3);
  EXPECT_NEAR(lengths[1], 5.0f, 2e-3);
  EXPECT_NEAR(lengths[2], 7.0f, 2e-3);
  EXPECT_NE(out.str().find("rthorhombic"), std::string::npos) << out.str();
}

TEST(Cell_Search, TooFewOrTooCloseSpotsFindNothingAndChangeNothing) {
  struct Case {
    std::vector<Vec3F> spots;
    const char* vectors;
  } cases[] = {
      {{{0.2f, 0, 0}, {0, 0.3f, 0}}, "     3"},          // two spot vectors and one difference
      {{{0.2f, 0, 0}, {0.2f, 0.005f, 0}}, "     3"},      // their difference is too short to keep
  };
  for (const auto& c : cases) {
    Reciprocal_Space rs;
    rs.D_Min = 1.0f;
    rs.Spots.Reallocate(static_cast<int>(c.spots.size()));
    rs.Spots.N_Spots = static_cast<int>(c.spots.size());
    for (std::size_t p = 0; p < c.spots.size(); ++p) {
      rs.Spots.Values[p] = {c.spots[p][0], c.spots[p][1], c.spots[p][2], 10, 0};
      rs.Spots.Inside[p] = true;
    }
    const Cell_Type before = rs.Display_Cells[0];
    std::ostringstream out;
    EXPECT_FALSE(SEARCH_SHORTEST_VECTORS(rs, out));
    EXPECT_NE(out.str().find(" => A total of    0 different cells has been found"), std::string::npos) << out.str();
    EXPECT_EQ(rs.Display_Cells[0].Lengths, before.Lengths);
  }
  // The short difference is left out: two vectors only.
  Reciprocal_Space rs;
  rs.D_Min = 1.0f;
  rs.Spots.Reallocate(2);
  rs.Spots.N_Spots = 2;
  rs.Spots.Values[0] = {0.2f, 0, 0, 10, 0};
  rs.Spots.Values[1] = {0.2f, 0.005f, 0, 10, 0};
  rs.Spots.Inside[0] = rs.Spots.Inside[1] = true;
  std::ostringstream out;
  SEARCH_SHORTEST_VECTORS(rs, out);
  EXPECT_NE(out.str().find(" => Number of spot + inter-spot vectors:      2"), std::string::npos) << out.str();
}

TEST(Cell_Search, ElectronDiffractionPlanesGetTheirBasisIndicesAndZoneAxes) {
  // Two square planes of a 5 A cubic lattice, the second tilted 90 degrees
  // about the common axis: the hk0 and h0l planes.
  Reciprocal_Space rs;
  for (auto& axis : rs.Xyz_Limits) axis = {-1.0f, 1.0f};
  rs.Ed_Mode = true;
  rs.N_Ed_Planes = 2;
  rs.Ed_Planes[0] = {0.2f, 0.2f, 90.0f, 0.0f, {}, {}, 'P', true};
  rs.Ed_Planes[1] = {0.2f, 0.2f, 90.0f, 90.0f, {}, {}, 'P', true};
  std::ostringstream console;
  GEN_CARTESIAN_ED(rs, 1.5f, console);
  rs.D_Min = 1.5f;
  std::ostringstream out;
  ASSERT_TRUE(SEARCH_SHORTEST_VECTORS(rs, out)) << out.str();
  for (int q = 0; q < 2; ++q) {
    const Ed_Plane& p = rs.Ed_Planes[static_cast<std::size_t>(q)];
    const Vec3I& z = rs.Zone_Axes[static_cast<std::size_t>(q)];
    EXPECT_EQ(std::abs(z[0]) + std::abs(z[1]) + std::abs(z[2]), 1) << out.str();
    // The zone axis is normal to both basis vectors of its plane.
    for (const Vec3I& u : {p.u1_hkl, p.u2_hkl}) EXPECT_EQ(u[0] * z[0] + u[1] * z[1] + u[2] * z[2], 0);
  }
  // The two zones are normal to each other, and both planes share u1.
  const Vec3I &z1 = rs.Zone_Axes[0], &z2 = rs.Zone_Axes[1];
  EXPECT_EQ(z1[0] * z2[0] + z1[1] * z2[1] + z1[2] * z2[2], 0);
  EXPECT_EQ(rs.Ed_Planes[0].u1_hkl, rs.Ed_Planes[1].u1_hkl);
  EXPECT_NE(out.str().find("  Reciprocal plane #  2  basis indices: ("), std::string::npos) << out.str();
}

TEST(Cell_Search, ThreeIndexedReflectionsGiveTheirCell) {
  // (100), (010), (001) of a 4 x 5 x 6 A orthorhombic cell.
  const auto r = GET_CELL_FROM_3REFLECTIONS({0.25f, 0.2f, 1.0f / 6}, {90, 90, 90}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(r.ok) << r.text;
  std::array<float, 3> lengths{r.cell.Lengths[0], r.cell.Lengths[1], r.cell.Lengths[2]};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4.0f, 1e-3);
  EXPECT_NEAR(lengths[2], 6.0f, 1e-3);
  // (200) instead of (100): the cell of the indices is halved along a.
  const auto half = GET_CELL_FROM_3REFLECTIONS({0.25f, 0.2f, 1.0f / 6}, {90, 90, 90}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(half.ok);
  std::array<float, 3> l2{half.cell.Lengths[0], half.cell.Lengths[1], half.cell.Lengths[2]};
  std::sort(l2.begin(), l2.end());
  EXPECT_NEAR(l2[2], 8.0f, 1e-3);
}

}  // namespace
}  // namespace visualiser::reciprocal
