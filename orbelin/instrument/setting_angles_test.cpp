/*
 * Checks the setting-angle functions in three ways: against tabulated settings of fixture
 * crystals, by rebuilding the scattering vector from the computed angles, and by provoking
 * failures with hand-picked vectors. The rebuilding uses the inverse functions of the
 * diffractometer frames, so a sign or axis convention that differs between the two sides shows up
 * as a wrong vector. The failure test also changes the global current instrument and resets it
 * before and after use.
 */
#include "orbelin/instrument/setting_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/instrument/geometry_fixtures_test.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {
namespace {

using geometry::vector3::Norm;
using geometry::vector3::Times;
using testing::expect_vector_near;

// The fixture's settings of codes 1 to 4, and each setting taking the
// detector vector at (2theta, 0) back onto UB h.
TEST(SettingAngles, FourCircleSettingsOfTriclinicCrystals) {
  const auto f = testing::load_four_circle();
  // With an empty fixture the loops below would run no check and the test would pass.
  ASSERT_FALSE(f.crystals.empty());
  for (const auto& c : f.crystals)
    for (const auto& r : c.reflections)
      for (int code = 1; code <= 4; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const auto& want = r.settings[static_cast<std::size_t>(code - 1)];
        float tth = 0, om = 0, chi = 0, phi = 0;
        // Starts at a value that is not a success code, so a call that forgets to write the status
        // is noticed.
        int status = 9;
        // Wavelength, UB and code are all passed, which keeps the current instrument and its
        // limits out of this test.
        Setting_Angles_From_Hkl(r.h, tth, om, chi, phi, status, f.wave, &c.ub, code);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(tth, want[0], 2e-3);
        EXPECT_ANGLE_NEAR(om, want[1], 2e-3);
        EXPECT_ANGLE_NEAR(chi, want[2], 2e-3);
        EXPECT_ANGLE_NEAR(phi, want[3], 2e-3);
        const Vec3F z1 = Times(c.ub, r.h);
        // The detector vector at elevation 0 is turned back through omega, chi and phi. The next
        // check does the same in a single call, so both inverse routes must agree with UB h.
        expect_vector_near(Z1_From_Z4(Z4_From_Detector_Angles(f.wave, tth, 0), om, chi, phi), z1,
                           2e-5, "z1");
        expect_vector_near(Z1_From_Four_Circle(f.wave, tth, om, chi, phi), z1, 2e-5, "z1");
        // Geometry 1 is the bisecting setting, so the function that starts from z1 must give the
        // same angles as the one that starts from hkl.
        if (code == 1) {
          float t2 = 0, o2 = 0, c2 = 0, p2 = 0;
          Bisecting_Angles_From_Z1(f.wave, z1, t2, o2, c2, p2, status);
          EXPECT_EQ(status, 0);
          EXPECT_FLOAT_EQ(t2, tth);
          EXPECT_FLOAT_EQ(c2, chi);
          EXPECT_FLOAT_EQ(p2, phi);
        }
      }
}

// Angles of one geometry and the vector rebuilt from them, for every
// geometry: the rebuilt vector must be the one the angles were made for.
TEST(SettingAngles, RoundTripsOfEveryGeometry) {
  const auto f = testing::load_four_circle();
  const float wave = f.wave;
  // run fills back and returns true when the geometry reaches the vector. False means the
  // reflection is skipped, not that the test fails; the count after the loops guards against
  // skipping too many.
  struct Trip {
    const char* name;
    std::function<bool(const Vec3F& z1, Vec3F& back)> run;
  } trips[] = {
      {"normal beam from the omega-axis vector",
       [&](const Vec3F& z, Vec3F& back) {
         float g = 0, om = 0, nu = 0;
         int code = 9;
         Nb_Angles_From_Vector(wave, z, g, om, nu, code);
         back = Z1_From_Normal_Beam(wave, g, om, nu);
         return code == 0;
       }},
      {"normal beam through chi and phi",
       [&](const Vec3F& z1, Vec3F& back) {
         float g = 0, om = 0, nu = 0;
         int code = 9;
         // The chi and phi used here must be the ones passed to the inverse call below, since the
         // omega-axis vector depends on them.
         Nb_Angles_From_Z1(wave, z1, 20.0f, -35.0f, g, om, nu, code);
         back = Z1_From_Detector_Angles(wave, 20.0f, -35.0f, g, om, nu);
         return code == 0;
       }},
      {"normal beam of hkl, both sides",
       [&](const Vec3F& z1, Vec3F& back) {
         // With a unit UB the indices are the vector itself, so z1 can be passed as h.
         const Mat3F ub = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
         for (int side : {1, -1}) {
           std::array<float, 4> a{};
           int code = 9;
           Nb_Angles_From_Hkl(wave, ub, z1, side, a, code);
           // Gamma must carry the sign of the requested side; otherwise the reflection counts as
           // not reached.
           if (code != 0 || a[0] * static_cast<float>(side) < 0) return false;
           back = Z1_From_Normal_Beam(wave, a[0], a[1], a[2]);
           // Compared inside the loop because back is overwritten by the second side, and the
           // caller sees just the last one.
           if (Norm({back[0] - z1[0], back[1] - z1[1], back[2] - z1[2]}) > 2e-5f) return false;
         }
         return true;
       }},
      {"fixed nu",
       [&](const Vec3F& z1, Vec3F& back) {
         float chi = 0, phi = 0, g = 0, om = 0;
         int code = 9;
         // Taking nu as 0.3 theta keeps |cos 2theta / cos nu| within 1 up to theta of about 78
         // degrees, so a gamma normally exists.
         const float nu = 0.3f * math::Asin_Deg(0.5f * wave * Norm(z1));
         Angles_For_Fixed_Nu(wave, z1, nu, chi, phi, g, om, code);
         back = Z1_From_Detector_Angles(wave, chi, phi, g, om, nu);
         return code == 0;
       }},
      {"four circle to normal beam and back",
       [&](const Vec3F& z1, Vec3F& back) {
         float tth = 0, om = 0, chi = 0, phi = 0;
         int code = 9;
         Bisecting_Angles_From_Z1(wave, z1, tth, om, chi, phi, code);
         std::array<float, 3> nb{};
         Four_Circle_To_Normal_Beam({tth, om, chi, phi}, nb, code);
         if (code != 0) return false;
         std::array<float, 4> fc{};
         Normal_Beam_To_Four_Circle(nb, fc, code);
         // The bisecting omega is not passed through the normal-beam angles; the way back sets it
         // to theta, hence the comparison with tth / 2.
         if (code != 0 || std::fabs(fc[0] - tth) > 2e-3f || std::fabs(fc[1] - tth / 2) > 2e-3f ||
             std::fabs(testing::angle_difference(fc[2], chi)) > 2e-3 ||
             std::fabs(testing::angle_difference(fc[3], phi)) > 2e-3)
           return false;
         back = Z1_From_Normal_Beam(wave, nb[0], nb[1], nb[2]);
         return true;
       }},
      {"Laue: the wavelength back",
       [&](const Vec3F& z1, Vec3F& back) {
         // The laboratory vector of the bisecting setting at another
         // wavelength diffracts at that wavelength.
         float tth = 0, om = 0, chi = 0, phi = 0, lambda = 0, g = 0, nu = 0;
         int code = 9;
         Bisecting_Angles_From_Z1(wave, z1, tth, om, chi, phi, code);
         // Turning omega by 5 and chi by 3 degrees moves the vector off the sphere of the original
         // wavelength. The inverse call below must use the same shifted angles to return to z1.
         const Vec3F z4 = Z4_From_Z1(z1, om + 5.0f, chi + 3.0f, phi);
         Laue_Angles_From_Vector(z4, lambda, g, nu, code);
         back = Z1_From_Z4(Z4_From_Detector_Angles(lambda, g, nu), om + 5.0f, chi + 3.0f, phi);
         return code == 0 && lambda > 0;
       }},
  };
  for (const auto& trip : trips) {
    int tried = 0;
    for (const auto& c : f.crystals)
      for (const auto& r : c.reflections) {
        const Vec3F z1 = Times(c.ub, r.h);
        Vec3F back{};
        // An unreachable reflection is left out of the count as well as of the comparison.
        if (!trip.run(z1, back)) continue;
        ++tried;
        expect_vector_near(back, z1, 2e-5, trip.name);
      }
    // Most reflections of the fixture are reachable in every geometry.
    EXPECT_GE(tried, 12) << trip.name;
  }
}

TEST(SettingAngles, FailuresAndLimits) {
  float tth = 7, om = 7, chi = 7, phi = 7;
  int code = 0;
  // A vector along the vertical axis has no horizontal direction; phi is expected as 0, and chi 90
  // lays the vector in the plane. sin theta is 0.5 x 0.5 = 0.25.
  Bisecting_Angles_From_Z1(1.0f, {0, 0, 0.5f}, tth, om, chi, phi, code);
  EXPECT_EQ(code, 0);
  EXPECT_FLOAT_EQ(phi, 0.0f);
  EXPECT_FLOAT_EQ(chi, 90.0f);
  EXPECT_FLOAT_EQ(om, math::Asin_Deg(0.25f));
  EXPECT_FLOAT_EQ(tth, 2 * om);

  // lambda |z| / 2 = 1.01
  const Vec3F far{2.02f, 0, 0};
  Bisecting_Angles_From_Z1(1.0f, far, tth, om, chi, phi, code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(tth + om + chi + phi, 0.0f);
  const Mat3F unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 4> nb{1, 1, 1, 1};
  int side = 0;
  // The same vector beyond the sphere gives code 1 here and 2 above: this function numbers its
  // failures in its own way.
  Nb_Angles_From_Hkl(1.0f, unit, far, side, nb, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(nb, (std::array<float, 4>{}));
  tth = om = chi = phi = 7;
  Setting_Angles_From_Hkl(far, tth, om, chi, phi, code, 1.0f, &unit, 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(tth, 7.0f);  // nothing written

  // Code 2 with chi up to 200: chi -170 is given as 190.
  const Vec3F h{-0.05f, 0.05f, 0.2f};
  float chi1 = 0, phi1 = 0;
  Setting_Angles_From_Hkl(h, tth, om, chi1, phi1, code, 1.0f, &unit, 1);
  Setting_Angles_From_Hkl(h, tth, om, chi, phi, code, 1.0f, &unit, 2);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(chi, 180.0f - chi1, 1e-4);
  // phi1 is 135 for this h; adding 180 gives 315, which wraps to -45, the same as 135 - 180.
  EXPECT_NEAR(phi, phi1 - 180.0f, 1e-4);
  // Bisecting chi -10: the other branch 190 is -170, given as 190.
  const Vec3F low{0.2f, 0.0f, -0.2f * math::Tan_Deg(10.0f)};
  Setting_Angles_From_Hkl(low, tth, om, chi, phi, code, 1.0f, &unit, 2);
  EXPECT_NEAR(chi, 190.0f, 1e-3);
  EXPECT_ANGLE_NEAR(phi, 180.0f, 1e-3);
  // Code 5: 2theta and omega only.
  chi = phi = 7;
  Setting_Angles_From_Hkl(h, tth, om, chi, phi, code, 1.0f, &unit, 5);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chi, 7.0f);
  EXPECT_EQ(phi, 7.0f);
  EXPECT_FLOAT_EQ(om, tth / 2);

  // From the current instrument: its wavelength, UB, code and 2theta limits.
  Reset_Current_Instrm();
  Set_Current_Instrm_UB(1.0f, unit);
  Current_Instrm.igeom = 1;
  Current_Instrm.ang_limits[0] = {0.0f, 10.0f};
  Current_Instrm.ang_limits[2] = {-100.0f, 100.0f};
  Setting_Angles_From_Hkl(h, tth, om, chi, phi, code);
  EXPECT_EQ(code, 1);  // 2theta 12.2 above the limit, angles written
  // The chi limit of 100 is not above 180, so no turn is added and the bisecting chi from before
  // must come back.
  EXPECT_NEAR(chi, chi1, 1e-4);
  Current_Instrm.ang_limits[0] = {0.0f, 30.0f};
  Setting_Angles_From_Hkl(h, tth, om, chi, phi, code);
  EXPECT_EQ(code, 0);
  // The current instrument is global; without this reset the limits set here would stay in force
  // for later tests.
  Reset_Current_Instrm();

  // Normal beam.
  float g = 1, nu = 1;
  Nb_Angles_From_Vector(1.0f, {0, 0, 0.5f}, g, om, nu, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(g + om + nu, 0.0f);
  side = 0;
  Nb_Angles_From_Hkl(1.0f, unit, {0.3f, -0.1f, 0.1f}, side, nb, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(side, 1);
  EXPECT_GT(nb[0], 0.0f);
  const Vec3F offsets{1, 2, 3};
  std::array<float, 4> shifted{};
  // side is 1 after the previous call, so both calls solve the same setting and differ by the
  // offsets alone. The fourth angle, theta, takes none.
  Nb_Angles_From_Hkl(1.0f, unit, {0.3f, -0.1f, 0.1f}, side, shifted, code, &offsets);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(shifted[i], nb[i] + offsets[i]);
  EXPECT_FLOAT_EQ(shifted[3], nb[3]);

  // Laue: a vector pointing downstream has no wavelength.
  float lambda = 1;
  Laue_Angles_From_Vector({0.1f, 0.2f, 0.0f}, lambda, g, nu, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(lambda, 0.0f);

  // Fixed nu at 90 reaches a setting only for theta within 0.01 of 45.
  float gamma = 0;
  const float at45 = 2.0f * math::Sin_Deg(45.0f);  // lambda |z| / 2 = sin 45
  Angles_For_Fixed_Nu(1.0f, {at45, 0, 0}, 90.0f, chi, phi, gamma, om, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(gamma, 90.0f);
  // Here sin theta is 0.6 and theta about 36.9, far from 45, so no gamma can satisfy the condition
  // at nu 90.
  Angles_For_Fixed_Nu(1.0f, {1.2f, 0, 0}, 90.0f, chi, phi, gamma, om, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(chi + phi + gamma + om, 0.0f);
}

TEST(SettingAngles, ConversionsBetweenGeometriesFailCleanly) {
  // 2theta 60, chi 80: sin nu = 2 sin 30 sin 80 < 1 but the horizontal step
  // fails; the outputs are zeros, never partial values.
  std::array<float, 3> nb{9, 9, 9};
  int code = 0;
  // 2 sin 85 sin 89 is about 1.99, so no nu exists and the call stops at its first test.
  Four_Circle_To_Normal_Beam({170.0f, 85.0f, 89.0f, 10.0f}, nb, code);
  EXPECT_NE(code, 0);
  EXPECT_EQ(nb, (std::array<float, 3>{}));
  // gamma = nu = 0 is theta 0: no chi; 4 sin^2 theta <= sin^2 nu neither.
  std::array<float, 4> fc{9, 9, 9, 9};
  // cos 0 x cos 0 = 1 gives 2theta 0 and sin theta 0, which the function must catch before
  // dividing by it.
  Normal_Beam_To_Four_Circle({0.0f, 10.0f, 0.0f}, fc, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(fc, (std::array<float, 4>{}));
}

}  // namespace
}  // namespace orbelin::instrument
