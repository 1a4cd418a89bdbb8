/*
 * Checks the two spot producers against values worked out independently: lattice points counted by
 * brute force and scattering vectors of length 2 sin(theta)/lambda. Each case builds a fresh
 * Reciprocal_Space with a symmetric display box, fills in planes or angle records, runs one
 * producer and reads the rows of rs.Spots back. Plane spot numbers start at 1, so the tests
 * subtract 1 to reach a row.
 */
#include "visualiser/reciprocal/measured_spots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "visualiser/reciprocal/metric.h"

namespace visualiser::reciprocal {
namespace {

// The box limits start at zero in a new Reciprocal_Space, so without this the inside flags would
// be false for nearly every spot.
Reciprocal_Space With_Limits(float limit) {
  Reciprocal_Space rs;
  for (auto& axis : rs.Xyz_Limits) axis = {-limit, limit};
  return rs;
}

TEST(Ed_Spots, OneSquarePlaneGivesTheLatticePointsWithinTheSphere) {
  Reciprocal_Space rs = With_Limits(2.0f);
  rs.N_Ed_Planes = 2;
  rs.Ed_Planes[0] = {0.2f, 0.2f, 90.0f, 0.0f, {}, {}, 'P', true};
  // This plane lies within N_Ed_Planes, so only its active flag keeps it from adding spots.
  rs.Ed_Planes[1] = {0.3f, 0.3f, 60.0f, 0.0f, {}, {}, 'P', false};
  std::ostringstream console;
  GEN_CARTESIAN_ED(rs, 0.95f, console);
  // The radius 1/0.95 = 1.053 over 0.2 is 5.26, rounded to 5, plus 1 gives the half-width 6.
  EXPECT_EQ(rs.Measured_Count, 169);  // (2 * 6 + 1)^2
  int expected = 0;
  // The condition amounts to i*i + j*j <= 27.7, so (5, 1) with 26 is in and (5, 2) with 29 is out;
  // 88 points remain.
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j)
      if ((i != 0 || j != 0) && 0.04 * (i * i + j * j) <= 1.0 / (0.95 * 0.95)) ++expected;
  ASSERT_EQ(rs.Spots.N_Spots, expected);
  for (int k = 0; k < rs.Spots.N_Spots; ++k) {
    const auto& v = rs.Spots.Values[static_cast<std::size_t>(k)];
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 10.0f);
    // d times the reciprocal length must be 1; x and y suffice because the untilted plane has z =
    // 0.
    EXPECT_NEAR(v[4] * std::hypot(v[0], v[1]), 1.0f, 1e-5);
    EXPECT_TRUE(rs.Spots.Inside[static_cast<std::size_t>(k)]);
  }
  const auto& u1 = rs.Spots.Values[static_cast<std::size_t>(rs.Ed_Planes[0].spot_u1 - 1)];
  EXPECT_NEAR(u1[0], 0.2f, 1e-6);
  const auto& u2 = rs.Spots.Values[static_cast<std::size_t>(rs.Ed_Planes[0].spot_u2 - 1)];
  EXPECT_NEAR(u2[1], 0.2f, 1e-6);
  EXPECT_EQ(rs.Ed_Planes[1].spot_u1, 0);
  // The count is padded on the left to six characters, as %6d prints it.
  EXPECT_EQ(console.str(), " => D_min=   0.950   N_refobs=" +
                               std::string(6 - std::to_string(expected).size(), ' ') +
                               std::to_string(expected) + "\n");
}

TEST(Ed_Spots, TiltTurnsTheSecondAxisOntoZAndLimitsIgnoreTheViewRotation) {
  Reciprocal_Space rs = With_Limits(0.25f);
  rs.N_Ed_Planes = 1;
  rs.Ed_Planes[0] = {0.2f, 0.2f, 90.0f, 90.0f, {}, {}, 'P', true};
  std::ostringstream console;
  // Takes x to y and y to -x and leaves z alone.
  const Mat3F quarter_z{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  GEN_CARTESIAN_ED(rs, 2.0f, console, quarter_z);
  // (0, 1) lies on z; (1, 0) on x, turned by the view onto y.
  const auto& u2 = rs.Spots.Values[static_cast<std::size_t>(rs.Ed_Planes[0].spot_u2 - 1)];
  EXPECT_NEAR(u2[2], 0.2f, 1e-6);
  const auto& u1 = rs.Spots.Values[static_cast<std::size_t>(rs.Ed_Planes[0].spot_u1 - 1)];
  EXPECT_NEAR(u1[0], 0.0f, 1e-6);
  EXPECT_NEAR(u1[1], 0.2f, 1e-6);
  // The points with an index 2 (a coordinate 0.4) lie outside the 0.25 box
  // whatever the view: (2, 0), (2, 1) and their kin, 12 of them.
  int outside = 0;
  for (int k = 0; k < rs.Spots.N_Spots; ++k)
    outside += !rs.Spots.Inside[static_cast<std::size_t>(k)];
  // Within the radius 0.5, i*i + j*j may reach 6.25, which gives 20 points; the 8 with no index
  // beyond 1 stay inside the box.
  EXPECT_EQ(outside, 12);
}

TEST(Angle_Spots, BisectingAndFourCircleGeometriesGiveTheScatteringVector) {
  Reciprocal_Space rs = With_Limits(5.0f);
  rs.Wavelength = 0.8f;
  rs.Diff_Geometry = 0;
  Angle_Record bisecting;
  bisecting.omega = 20.0f;
  rs.Angle_Records = {bisecting};
  REFLEC_ANG_3D(rs);
  const float theta = 20.0f * std::numbers::pi_v<float> / 180.0f;
  // The beam turns by 2 omega = 40 degrees, so the vector has length 2 sin(20)/0.8 = 0.855. The
  // sample rotation does not change a length, so this leaves its direction untested.
  EXPECT_NEAR(Length(rs.Angle_Records[0].recip_vec), 2.0f * std::sin(theta) / 0.8f, 1e-5);
  ASSERT_EQ(rs.Spots.N_Spots, 1);
  EXPECT_EQ(rs.Spots.Values[0][3], 100.0f);
  EXPECT_EQ(rs.Measured_Count, 1);

  // Four-circle: the same reflection at gamma = 2 theta; a flat detector at
  // the beam's height in the direction of the arm gives it again.
  for (int geometry : {1, 2}) {
    Angle_Record r;
    r.gamma = 40.0f;
    r.omega = 20.0f;
    rs.Diff_Geometry = geometry;
    // Only geometry 2 reads the distance: with det_x and det_z at 0 the direction (0, 100, 0)
    // normalises to +y, the arm axis that geometry 1 uses.
    rs.Det_Distance = 100.0f;
    rs.Angle_Records = {r};
    REFLEC_ANG_3D(rs);
    EXPECT_NEAR(Length(rs.Angle_Records[0].recip_vec), 2.0f * std::sin(theta) / 0.8f, 1e-5)
        << geometry;
  }
}

}  // namespace
}  // namespace visualiser::reciprocal
