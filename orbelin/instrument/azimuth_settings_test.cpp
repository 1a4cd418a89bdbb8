/*
 * Checks the azimuth functions through properties that must hold and through small cases with
 * known numbers. The first test turns fixture reflections about the scattering vector, recovers
 * psi from each setting and rebuilds the setting from it. The others fix the reference vectors,
 * the rows and limits of the scan table, and the flat-cone setting. Status arguments start at 9, a
 * value no check accepts as success, so a call that leaves its code unwritten is caught.
 */
#include "orbelin/instrument/azimuth_settings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/instrument/geometry_fixtures_test.h"
#include "orbelin/instrument/setting_angles.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {
namespace {

using geometry::vector3::Norm;
using geometry::vector3::Times;
using testing::expect_vector_near;

// Every azimuth keeps the reflection in diffracting position: its
// laboratory vector stays the one of the reference setting.
TEST(AzimuthSettings, EverySettingKeepsTheScatteringVector) {
  const auto f = testing::load_four_circle();
  ASSERT_FALSE(f.crystals.empty());
  int checked = 0;
  for (const auto& c : f.crystals)
    for (const auto& r : c.reflections) {
      const Vec3F z1 = Times(c.ub, r.h);
      float tth = 0, om0 = 0, chi0 = 0, phi0 = 0;
      int code = 9;
      Bisecting_Angles_From_Z1(f.wave, z1, tth, om0, chi0, phi0, code);
      ASSERT_EQ(code, 0);
      const Vec3F z4 = Z4_From_Z1(z1, om0, chi0, phi0);
      for (float psi : {-150.0f, -60.0f, 0.0f, 35.0f, 120.0f, 179.0f}) {
        // The call overwrites the angles it is given, so each psi works on fresh copies and om0,
        // chi0 and phi0 stay the bisecting reference.
        float om = om0, chi = chi0, phi = phi0;
        Psi_Setting_Angles(r.h, z1, psi, c.ub, om, chi, phi, code);
        ASSERT_EQ(code, 0);
        EXPECT_GE(chi, 0.0f);
        EXPECT_LE(chi, 180.0f);
        expect_vector_near(Z4_From_Z1(z1, om, chi, phi), z4, 1e-5, "z4 at psi");
        // The psi of that setting is psi, and it rebuilds the setting.
        float back = 0;
        Psi_From_Setting(r.h, z1, om, chi, phi, c.ub, back, code);
        ASSERT_EQ(code, 0);
        EXPECT_ANGLE_NEAR(back, psi, 2e-3);
        float om2 = om0, chi2 = chi0, phi2 = phi0;
        Psi_Setting_Angles(r.h, z1, back, c.ub, om2, chi2, phi2, code);
        EXPECT_ANGLE_NEAR(om2, om, 2e-3);
        EXPECT_ANGLE_NEAR(chi2, chi, 2e-3);
        EXPECT_ANGLE_NEAR(phi2, phi, 2e-3);
        ++checked;
      }
    }
  // Guards against a fixture whose crystals hold no reflections, where the loops would pass
  // without testing anything.
  EXPECT_GT(checked, 0);
}

TEST(AzimuthSettings, ReferenceVectors) {
  // The columns are the reciprocal axes: the third, (0, 0.01, 0.09), is c* and the second, (0.02,
  // 0.12, 0), is b*, the two w values expected below.
  const Mat3F ub = {{{0.1f, 0.02f, 0}, {0, 0.12f, 0.01f}, {0, 0, 0.09f}}};
  Vec3F w{}, z{};
  int code = 9;
  Psi_Reference_Vectors({1, 2, 3}, ub, w, z, code);
  EXPECT_EQ(code, 0);
  expect_vector_near(w, {0, 0.01f, 0.09f}, 1e-7, "c*");
  expect_vector_near(z, {0, 0, 1}, 0, "z");
  Psi_Reference_Vectors({0, 0, 2}, ub, w, z, code);  // parallel to c*: b*
  expect_vector_near(w, {0.02f, 0.12f, 0}, 1e-7, "b*");
  // An h this close to zero gives no usable direction and is refused with -1.
  Psi_Reference_Vectors({5e-5f, 0, 0}, ub, w, z, code);
  EXPECT_EQ(code, -1);
  float om = 1, chi = 2, phi = 3;
  Psi_Setting_Angles({0, 0, 0}, {0.1f, 0, 0}, 10.0f, ub, om, chi, phi, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(om + chi + phi, 6.0f);  // unchanged
}

TEST(AzimuthSettings, ScanTableRowsAndLimits) {
  const Vec3F z{0.2f, -0.1f, 0.3f};
  const float a = 30.0f;
  // A unit vector tilted 30 degrees from the third axis toward the second: (0, 0.5, 0.866). With
  // Norm(z) = 0.374 the frame must carry z to about (0, 0.187, 0.324).
  const Vec3F u{0, math::Sin_Deg(a), math::Cos_Deg(a)};
  const std::array<std::array<float, 3>, 2> open = {{{-180, -180, -180}, {180, 180, 180}}};
  std::vector<Psi_Scan_Entry> rows(7);
  Mat3F frame{};
  // A flag left over by an earlier geometry call does not empty the table.
  geometry::Geometry_Error.set("earlier failure");
  Psi_Scan_Table(z, a, -90.0f, 90.0f, 7, open, rows, &frame);
  expect_vector_near(Times(frame, z), {Norm(z) * u[0], Norm(z) * u[1], Norm(z) * u[2]}, 1e-5,
                     "frame");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(rows[i].in_limits) << i;
    EXPECT_NEAR(rows[i].psi, -90.0f + 30.0f * static_cast<float>(i), 1e-4);
    const Vec3F lab = Z4_From_Z1(z, rows[i].omega, rows[i].chi, rows[i].phi);
    expect_vector_near(lab, {Norm(z) * u[0], Norm(z) * u[1], Norm(z) * u[2]}, 1e-5, "row");
  }
  // Limits that only the equivalent setting meets, then none.
  const Psi_Scan_Entry first = rows[2];
  // Turning omega and phi by 180 and negating chi gives the same orientation. The window reaches
  // 0.1 degree either side of that twin, so the entry passes only if the table also tries the
  // twin.
  const std::array<std::array<float, 3>, 2> other = {
      {{Reduce_Angle_180(first.omega + 180) - 0.1f, -first.chi - 0.1f,
        Reduce_Angle_180(first.phi + 180) - 0.1f},
       {Reduce_Angle_180(first.omega + 180) + 0.1f, -first.chi + 0.1f,
        Reduce_Angle_180(first.phi + 180) + 0.1f}}};
  std::vector<Psi_Scan_Entry> one(3);
  Psi_Scan_Table(z, a, first.psi, first.psi, 1, other, one);
  EXPECT_TRUE(one[0].in_limits);
  EXPECT_NEAR(one[0].chi, -first.chi, 1e-4);
  EXPECT_NEAR(one[0].psi, first.psi, 1e-4);
  EXPECT_FALSE(one[1].in_limits);  // n = 1: one entry, the rest cleared
  // Only the setting (0, 0, 0) would fit. The refused entry still reports the chi of its first
  // setting, while its psi is 0.
  const std::array<std::array<float, 3>, 2> shut = {{{0, 0, 0}, {0, 0, 0}}};
  Psi_Scan_Table(z, a, first.psi, first.psi, 1, shut, one);
  EXPECT_FALSE(one[0].in_limits);
  EXPECT_EQ(one[0].psi, 0.0f);
  EXPECT_NEAR(one[0].chi, first.chi, 1e-4);
  Psi_Scan_Table(z, a, 0, 10, 0, open, one);
  EXPECT_EQ(one[0].omega, 0.0f);
}

TEST(AzimuthSettings, FlatCone) {
  const float wave = 1.0f;
  const Mat3F ub = {{{0.15f, 0.01f, 0.0f}, {0.0f, 0.14f, 0.02f}, {0.0f, 0.0f, 0.16f}}};
  const Vec3F h{1, 2, 1};
  // z1 is (0.17, 0.30, 0.16), so its product with the axis (0, 0, -1) is negative and the call has
  // to reverse uvw.
  const Vec3F z1 = Times(ub, h);
  Vec3F uvw{0, 0, -1};  // points away from the reflection
  float psi = 0, chi = 0, phi = 0, gamma = 0, omega = 0, nu = 0;
  int code = 9;
  Flat_Cone_Setting(wave, z1, ub, uvw, psi, chi, phi, gamma, omega, nu, code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(uvw, (Vec3F{0, 0, 1}));
  // The reflection reaches the detector at (gamma, nu).
  expect_vector_near(Z4_From_Z1(z1, omega, chi, phi), Z4_From_Detector_Angles(wave, gamma, nu),
                     1e-5, "flat cone");

  uvw = {0, 0, 40};  // lambda (n . z1) > 1 with the axis far up: still unit n
  // This vector is (0, 0.14, 1.12). With n the unit vector along the third axis, 1.5 * 1.12 =
  // 1.68, above the limit of 1; the length 40 of uvw must not enter the product.
  const Vec3F steep = Times(ub, Vec3F{0, 0, 7});
  Flat_Cone_Setting(1.5f, steep, ub, uvw, psi, chi, phi, gamma, omega, nu, code);
  EXPECT_NE(code, 0);
  // The outputs still hold the first setting when the second call starts, so a zero sum shows that
  // a failure clears them.
  EXPECT_EQ(psi + chi + phi + gamma + omega + nu, 0.0f);
}

}  // namespace
}  // namespace orbelin::instrument
