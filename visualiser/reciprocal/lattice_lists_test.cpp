#include "visualiser/reciprocal/lattice_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/algebra3d.h"
#include "visualiser/reciprocal/metric.h"

namespace visualiser::reciprocal {
namespace {

namespace math = orbelin::math;

Cell_Type Make_Cell(Vec3F lengths, Vec3F angles) {
  Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell(lengths, angles, cell);
  return cell;
}

Reciprocal_Space Space_With(const Cell_Type& cell, float d_min = 1.0f) {
  Reciprocal_Space rs;
  rs.Display_Cells[0] = cell;
  rs.N_Display_Cells = 1;
  rs.D_Min = d_min;
  return rs;
}

TEST(Recip_To_Cart, OrthogonalCellGivesTheDiagonalOfTheReciprocalLengths) {
  Reciprocal_Space rs;
  const Cell_Type cell = Make_Cell({4, 5, 8}, {90, 90, 90});
  const Mat3F m = GET_RECIP_TO_CART(rs, {1, 0, 0}, {0, 1, 0}, 1.0f, cell);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m[i][j], i == j ? cell.Rec_Lengths[i] : 0.0f, 1e-6) << i << j;
  EXPECT_NEAR(rs.Spot_Radius, 0.7f * 0.25f, 1e-6);
}

// The frame of two reflections in a triclinic cell: h1* along x, h2* in the
// xy-plane with y > 0, every index vector keeps its reciprocal length, and
// (for a*, b*) c* has positive z.  The third reflection is chosen from the
// table, negated when it lies on the wrong side.
TEST(Recip_To_Cart, FramesKeepLengthsAndOrientationForAnyPairOfReflections) {
  // cos(alpha*) < cos(beta*) cos(gamma*): c* lies below the xy-plane's y.
  const Cell_Type cell = Make_Cell({5.1f, 6.3f, 7.2f}, {70, 100, 105});
  const std::vector<std::pair<Vec3F, Vec3F>> pairs = {
      {{1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}},  // (0,1,0) taken negated
      {{1, 1, 0}, {-1, 1, 0}},
      {{0, 1, 1}, {2, 0, -1}},
      {{1, 2, 3}, {3, -1, 0}}};
  const std::vector<Vec3F> probes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -3, 1}, {-1, 4, 5}};
  for (const auto& [h1, h2] : pairs) {
    Reciprocal_Space rs;
    const Mat3F m = GET_RECIP_TO_CART(rs, h1, h2, 1.0f, cell);
    const Vec3F x1 = math::Matrix_Vector_R(m, h1), x2 = math::Matrix_Vector_R(m, h2);
    EXPECT_NEAR(x1[1], 0.0f, 1e-5);
    EXPECT_NEAR(x1[2], 0.0f, 1e-5);
    EXPECT_GT(x1[0], 0.0f);
    EXPECT_NEAR(x2[2], 0.0f, 1e-5);
    EXPECT_GT(x2[1], 0.0f);
    for (const Vec3F& v : probes)
      EXPECT_NEAR(Length(math::Matrix_Vector_R(m, v)), Metric_Norm(v, cell.GR), 1e-5);
    // A right-handed frame: the cross product of h1 and h2 (as reciprocal
    // vectors) points along +z.
    EXPECT_GT(x1[0] * x2[1] - x1[1] * x2[0], 0.0f);
    // Not mirrored: the index basis goes to a*, b*, c* of positive volume.
    EXPECT_NEAR(math::Det3_R(m), std::sqrt(math::Det3_R(cell.GR)), 1e-6);
  }
  Reciprocal_Space rs;
  const Mat3F m = GET_RECIP_TO_CART(rs, {1, 0, 0}, {0, 1, 0}, 1.0f, cell);
  EXPECT_LT(m[1][2], 0.0f);  // y of c*
  EXPECT_GT(m[2][2], 0.0f);  // z of c*
}

TEST(Reflection_Lists, PlaneListHoldsExactlyTheLatticePointsWithinTheResolution) {
  const Cell_Type cell = Make_Cell({5.1f, 6.3f, 7.2f}, {70, 100, 105});
  Reciprocal_Space rs = Space_With(cell, 0.9f);
  const Vec3F h1{1, 1, 0}, h2{0, 0, 1};
  LIST_REFLEC_PLANE(rs, h1, h2, 1.2f);
  ASSERT_FALSE(rs.Error_Flag);
  std::set<std::tuple<int, int, int>> expected, got;
  for (int i = -20; i <= 20; ++i)
    for (int j = -20; j <= 20; ++j) {
      if (i == 0 && j == 0) continue;
      const Vec3F v{float(i), float(i), float(j)};
      if (1.0f / Metric_Norm(v, cell.GR) >= 1.2f) expected.insert({i, i, j});
    }
  ASSERT_EQ(rs.Gen_Reflections.NRef, static_cast<int>(rs.Gen_Cartesian.size()));
  for (int n = 0; n < rs.Gen_Reflections.NRef; ++n) {
    const auto& r = rs.Gen_Reflections.Ref[n];
    got.insert({r.H[0], r.H[1], r.H[2]});
    // d in the spacing field; the Cartesian length is 1/d.
    EXPECT_NEAR(r.S, 1.0f / Metric_Norm(To_Real(r.H), cell.GR), 1e-5);
    EXPECT_NEAR(Length(rs.Gen_Cartesian[n]) * r.S, 1.0f, 1e-5);
    EXPECT_NEAR(rs.Gen_Cartesian[n][2], 0.0f, 1e-5);  // in the plane
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(rs.Gen_Reflections.NRef, static_cast<int>(expected.size()));
}

TEST(Reflection_Lists, LatticeListKeepsOneOverDAndSpotsFollowTheObservedReflections) {
  const Cell_Type cell = Make_Cell({4, 4, 6}, {90, 90, 120});
  Reciprocal_Space rs = Space_With(cell, 2.0f);
  LIST_REFLEC_3D(rs);
  ASSERT_FALSE(rs.Error_Flag);
  ASSERT_GT(rs.Gen_Reflections.NRef, 0);
  for (int n = 0; n < rs.Gen_Reflections.NRef; ++n) {
    const auto& r = rs.Gen_Reflections.Ref[n];
    EXPECT_GE(1.0f / r.S, 2.0f - 1e-5f);
    EXPECT_NEAR(Length(rs.Gen_Cartesian[n]), r.S, 1e-5);
  }
  // No observed reflections: the spot table is left alone.
  EXPECT_EQ(rs.Spots.N_Spots, 0);
  EXPECT_EQ(rs.Spots.Capacity(), 0);

  orbelin::reflections::Allocate_Refl_Set(rs.Obs_Reflections, 2);
  rs.Obs_Reflections.Ref[0].H = {1, 0, 0};
  rs.Obs_Reflections.Ref[1].H = {0, 1, 2};
  for (auto& r : rs.Obs_Reflections.Ref) {
    r.S = 0.5f * Metric_Norm(To_Real(r.H), cell.GR);  // sin(theta)/lambda
    r.Fo = 10.0f;
    r.Fc = 8.0f;
    r.Aux1 = 2.0f;
  }
  const Mat3F turn{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (int mode : {0, 1, 2}) {
    rs.Intensity_Mode = mode;
    LIST_REFLEC_3D(rs, turn);
    ASSERT_EQ(rs.Spots.N_Spots, 2);
    EXPECT_FLOAT_EQ(rs.Spots.Values[0][3], mode == 0 ? 10.0f : mode == 1 ? 8.0f : 2.0f);
  }
  // a* along x turned by a quarter about z lies along y.
  EXPECT_NEAR(rs.Spots.Values[0][0], 0.0f, 1e-6);
  EXPECT_NEAR(rs.Spots.Values[0][1], cell.Rec_Lengths[0], 1e-6);
  EXPECT_NEAR(rs.Spots.Values[1][4], 1.0f / Metric_Norm({0, 1, 2}, cell.GR), 1e-5);  // d
  EXPECT_EQ(rs.Spots.Hkl[1], (Vec3I{0, 1, 2}));
  EXPECT_TRUE(rs.Spots.Inside[1]);
}

TEST(Reflection_Lists, UnusableResolutionGivesTheErrorBoxAndLeavesTheLists) {
  guikit::Script& script = guikit::Use_Scripted_Backend();
  const Cell_Type cell = Make_Cell({4, 4, 4}, {90, 90, 90});
  Reciprocal_Space rs = Space_With(cell, 1.5f);
  LIST_REFLEC_PLANE(rs, {1, 0, 0}, {0, 1, 0}, 1.5f);
  const int kept = rs.Gen_Reflections.NRef;
  ASSERT_GT(kept, 0);
  for (float d_min : {0.0f, -1.0f, 1e-9f}) {
    rs.Error_Flag = false;
    LIST_REFLEC_PLANE(rs, {1, 0, 0}, {0, 1, 0}, d_min);
    EXPECT_TRUE(rs.Error_Flag) << d_min;
    rs.Error_Flag = false;
    rs.D_Min = d_min;
    LIST_REFLEC_3D(rs);
    EXPECT_TRUE(rs.Error_Flag) << d_min;
    EXPECT_EQ(rs.Gen_Reflections.NRef, kept);
  }
  const auto boxes = script.Calls("message_box");
  ASSERT_EQ(boxes.size(), 6u);
  bool zero_text = false;
  for (const auto& text : boxes[0].texts)
    zero_text |= text == "Number of estimated reflections was zero!";
  EXPECT_TRUE(zero_text);
}

TEST(Reflection_Lists, ObservedLimitsAndCellAxes) {
  Reciprocal_Space rs = Space_With(Make_Cell({5, 6, 7}, {90, 95, 90}));
  rs.Layer_Range[0] = {3, 3};
  REFLEC_OBS_LIMITS(rs);
  EXPECT_EQ(rs.Layer_Range[0], (std::array<int, 2>{0, 0}));

  orbelin::reflections::Allocate_Refl_Set(rs.Obs_Reflections, 3);
  rs.Obs_Reflections.Ref[0].H = {-2, 1, 4};
  rs.Obs_Reflections.Ref[1].H = {3, 2, 5};
  rs.Obs_Reflections.Ref[2].H = {1, -1, 6};
  REFLEC_OBS_LIMITS(rs);
  EXPECT_EQ(rs.Layer_Range[0], (std::array<int, 2>{-2, 3}));
  EXPECT_EQ(rs.Layer_Range[1], (std::array<int, 2>{-1, 2}));
  EXPECT_EQ(rs.Layer_Range[2], (std::array<int, 2>{4, 6}));
  EXPECT_EQ(rs.Layer, (std::array<int, 4>{0, 0, 4, 0}));

  rs.Display_Cells[1] = Make_Cell({10, 6, 7}, {90, 90, 90});
  rs.N_Display_Cells = 2;
  RECIP_CELL_3D(rs);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(rs.Cell_Vectors[c][0], (Vec3F{0, 0, 0}));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(Length(rs.Cell_Vectors[c][k + 1]), rs.Display_Cells[c].Rec_Lengths[k], 1e-6);
  }
  EXPECT_EQ(rs.Cell_Vectors_View, rs.Cell_Vectors);
  // Cart_To_Hkl brings the first cell's c* back to (0, 0, 1).
  const Vec3F back = math::Matrix_Vector_R(rs.Cart_To_Hkl, rs.Cell_Vectors[0][3]);
  EXPECT_NEAR(back[0], 0.0f, 1e-5);
  EXPECT_NEAR(back[2], 1.0f, 1e-5);
  // The radius follows the last cell built.
  EXPECT_NEAR(rs.Spot_Radius, 0.7f * 0.1f, 1e-6);
}

}  // namespace
}  // namespace visualiser::reciprocal
