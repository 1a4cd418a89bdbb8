/*
 * Checks the pixel and angle conversions against hand-computed angles and against their own
 * inverses, and the scan-frame vectors against the vector built directly from the same angles. The
 * tests fill the module-wide detector records, then call the conversions that read them, and the
 * fixture clears that shared state afterwards. Offsets have to be set after the detector, since
 * the setter zeroes them.
 */
#include "orbelin/instrument/area_detector.h"

#include <gtest/gtest.h>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/instrument/geometry_fixtures_test.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {
namespace {

using testing::expect_vector_near;

// The detector and instrument records outlive a test, so they are cleared after each one.
// TimeOfFlightDetectorRoundTrip needs this: it expects code -2 before it sets a detector.
class AreaDetector : public ::testing::Test {
 protected:
  void TearDown() override {
    Reset_Detector_Params();
    Reset_Current_Instrm();
  }
};

TEST_F(AreaDetector, FlatDetectorAngles) {
  // The detector is 100 away with 101 pixels of size 1, so the centre is pixel 50 and ten pixels
  // off it are 10 / 100: an angle of atan(0.1) along a straight line, but 0.1 rad along an arc.
  struct Case {
    int shape;
    float px, pz;
    float gamma, nu;
  } cases[] = {
      {2, 50, 50, 0, 0},
      {2, 40, 50, math::Atan2_Deg(10, 100), 0},
      {2, 50, 60, 0, math::Atan2_Deg(10, 100)},   // upwards on a flat detector
      {1, 50, 60, 0, -5.72957795f},               // below the beam on an arc: 10/100 rad
      {3, 50, 60, 0, -math::Atan2_Deg(10, 100)},  // and on a cylinder
      {3, 40, 50, 5.72957795f, 0},                // an arc length along x
  };
  for (const Case& c : cases) {
    Set_Diffractometer_Params(100, 1, 1, 101, 101, c.shape);
    float gamma = 0, nu = 0, x = 0, z = 0, px = c.px, pz = c.pz;
    // No conversion returns 9, so the check also shows that code was written.
    int code = 9;
    Pixel_Angle_Convert(1, 0.0f, gamma, nu, x, z, px, pz, code);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(gamma, c.gamma, 1e-4) << c.shape << " " << c.px << " " << c.pz;
    EXPECT_NEAR(nu, c.nu, 1e-4) << c.shape << " " << c.px << " " << c.pz;
  }
}

// Pixel to angles and back, for every shape, with offsets and a detector
// turned by gamma0.
TEST_F(AreaDetector, PixelsAndAnglesRoundTrip) {
  for (int shape = 1; shape <= 3; ++shape) {
    Set_Diffractometer_Params(300, 0.8f, 1.1f, 64, 48, shape);
    Detector_Params.x_offset = 2.5f;
    Detector_Params.y_offset = -4.0f;
    Detector_Params.z_offset = 1.5f;
    for (float px : {3.5f, 20.0f, 61.0f})
      for (float pz : {1.25f, 24.0f, 45.0f}) {
        float gamma = 0, nu = 0, x = 0, z = 0, qx = px, qz = pz;
        int code = 9;
        Pixel_Angle_Convert(1, 35.0f, gamma, nu, x, z, qx, qz, code);
        ASSERT_EQ(code, 0);
        // The way back starts from zeros, so bx and bz can only come from the angles.
        float x2 = 0, z2 = 0, bx = 0, bz = 0;
        Pixel_Angle_Convert(-1, 35.0f, gamma, nu, x2, z2, bx, bz, code);
        EXPECT_EQ(code, 0);
        EXPECT_NEAR(bx, px, 2e-3) << "shape " << shape;
        EXPECT_NEAR(bz, pz, 2e-3) << "shape " << shape;
      }
  }
  // The edge pixels count as outside: the direct beam on pixel 0, 1, 99, 100.
  Set_Diffractometer_Params(100, 1, 1, 101, 101, 2);
  for (auto [offset, edge] : {std::pair{-50.0f, true}, std::pair{-49.0f, false},
                              std::pair{49.0f, false}, std::pair{50.0f, true}}) {
    // With gamma and nu 0, X is 0 and x = -offset, so px = 50 + offset: -50 hits pixel 0, -49
    // pixel 1.
    Detector_Params.x_offset = offset;
    float gamma = 0, nu = 0, x = 0, z = 0, px = 0, pz = 0;
    int code = 9;
    Pixel_Angle_Convert(-1, 0.0f, gamma, nu, x, z, px, pz, code);
    EXPECT_FLOAT_EQ(px, 50.0f + offset);
    EXPECT_EQ(code, edge ? -1 : 0) << offset;
  }
}

TEST_F(AreaDetector, CurvedDetectorConvert) {
  Set_Diffractometer_Params(200, 1, 1, 81, 61, 2);  // the shape code is not used
  // Pixel 40 is the centre of 81 columns, the one column the inverse can return. pz = 20 is 10
  // above the centre, so nu is 10 / 200 = 0.05 rad, about 2.86 degrees.
  float gamma = 12, nu = 0, px = 40, pz = 20;
  int code = 9;
  Curved_Detector_Convert(1, gamma, nu, px, pz, code);
  EXPECT_EQ(code, 0);
  float back_px = 0, back_pz = 0;
  float g = gamma, n = nu;
  Curved_Detector_Convert(-1, g, n, back_px, back_pz, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(back_px, 40.0f, 1e-4);  // the column where X = 0
  EXPECT_NEAR(back_pz, 20.0f, 1e-3);
}

TEST_F(AreaDetector, ScanPixelVectors) {
  Reset_Current_Instrm();
  const Mat3F unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Set_Current_Instrm_UB(1.5f, unit);
  Set_Diffractometer_Params(100, 1, 1, 11, 11, 2);
  SXtal_Numor_Type numor;
  numor.angles = {10, 20, 30, 40, 0};  // phi, chi, omega, gamma
  numor.frame_values.resize(7, 2);
  // Only the second frame is filled, and each value names its row: row index 3 holds 103, index 6
  // holds 106, so a wrong row shows in the expected angles.
  for (int r = 0; r < 7; ++r) numor.frame_values(r, 1) = 100.0f + static_cast<float>(r);
  struct Case {
    const char* scan;
    float phi, chi, omega, gamma;
  } cases[] = {
      {"q-scan", 106, 105, 104, 103},
      {"omega  ", 10, 20, 103, 40},
      {"phi", 103, 20, 30, 40},
      {"2theta", 10, 20, 30, 40},
  };
  for (const Case& c : cases) {
    numor.scan_type = c.scan;
    Vec3F z1{};
    int code = 9;
    Get_Scan_Angles(5, 5, 2, numor, z1, code);  // the centre pixel
    EXPECT_EQ(code, 0) << c.scan;
    expect_vector_near(z1, Z1_From_Detector_Angles(1.5f, c.chi, c.phi, c.gamma, c.omega, 0.0f),
                       1e-6, c.scan);
  }
  // Off-centre pixels of every shape, with offsets: the vector of the
  // pixel's detector angles.
  numor.scan_type = "q-scan";
  for (int shape = 1; shape <= 3; ++shape) {
    Set_Diffractometer_Params(100, 1.5f, 2, 11, 9, shape);
    Detector_Params.x_offset = 3;
    Detector_Params.y_offset = -2;
    Detector_Params.z_offset = 1;
    // Pixel (2, 7) is three from the centre (5, 4) on both axes: x = 4.5, and z = 6 on the flat
    // detector, -6 on the others.
    float gamma = 0, nu = 0, x = 0, z = 0, px = 2, pz = 7;
    int code = 9;
    Pixel_Angle_Convert(1, 103.0f, gamma, nu, x, z, px, pz, code);
    Vec3F z1{};
    Get_Scan_Angles(7, 2, 2, numor, z1, code);
    EXPECT_EQ(code, 0);
    expect_vector_near(z1, Z1_From_Detector_Angles(1.5f, 105, 106, gamma, 104, nu), 1e-6,
                       "shape " + std::to_string(shape));
  }
  Set_Diffractometer_Params(100, 1, 1, 11, 11, 2);
  // Starts non-zero, so the zero vector below shows that the failing call cleared it.
  Vec3F z1{1, 1, 1};
  int code = 0;
  numor.scan_type = "omega";
  Get_Scan_Angles(5, 5, 3, numor, z1, code);  // no third frame
  EXPECT_EQ(code, -3);
  EXPECT_EQ(z1, Vec3F{});
  Detector_Params.shape = 4;
  Get_Scan_Angles(5, 5, 2, numor, z1, code);
  EXPECT_EQ(code, -2);
  Reset_Detector_Params();
  Get_Scan_Angles(5, 5, 2, numor, z1, code);
  EXPECT_EQ(code, -2);
}

TEST_F(AreaDetector, ParametersFromTheInstrument) {
  Reset_Current_Instrm();
  Current_Instrm.dist_det = 488;
  Current_Instrm.cathode_gap = 2.5f;
  Current_Instrm.anode_gap = 1.5f;
  Current_Instrm.horiz_pixels = 320;
  Current_Instrm.vert_pixels = 64;
  Current_Instrm.ipsd = 3;
  // The offsets are in x, y, z order here, but the detector record stores z before y; three
  // different values catch an exchange.
  Current_Instrm.det_offsets = {1, 2, 3};
  Set_Diffractometer_Params();
  // A reference, so the checks after the second setter call see the new values.
  const Detector_Params_Type& d = Detector_Params;
  EXPECT_EQ(d.distance, 488.0f);
  EXPECT_EQ(d.horiz_size, 2.5f);
  EXPECT_EQ(d.vert_size, 1.5f);
  EXPECT_EQ(d.nx, 320);
  EXPECT_EQ(d.nz, 64);
  EXPECT_EQ(d.shape, 3);
  EXPECT_EQ(d.x_offset, 1.0f);
  EXPECT_EQ(d.y_offset, 2.0f);
  EXPECT_EQ(d.z_offset, 3.0f);
  Set_Diffractometer_Params(100, 1, 1, 11, 11, 2);
  EXPECT_EQ(d.x_offset + d.y_offset + d.z_offset, 0.0f);
  EXPECT_EQ(d.nx, 11);
}

TEST_F(AreaDetector, TimeOfFlightDetectorRoundTrip) {
  float wave = 0, nu = 0, gamma = 0, x = 0, z = 0, px = 10, t = 5000, pz = -7;
  int code = 9;
  Tof_Detector_Convert(1, 0, wave, nu, gamma, x, z, px, t, pz, code);
  EXPECT_EQ(code, -2);  // not set
  Set_Tof_Detector_Params({1500, 300, 200, 150, 1, -2, 3, 12, 3.956f, 64, 48});
  Tof_Detector_Convert(1, 20.0f, wave, nu, gamma, x, z, px, t, pz, code);
  ASSERT_EQ(code, 0);
  float bx = 0, bz = 0, bt = 0, x2 = 0, z2 = 0;
  Tof_Detector_Convert(-1, 20.0f, wave, nu, gamma, x2, z2, bx, bt, bz, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(bx, 10.0f, 1e-3);
  EXPECT_NEAR(bz, -7.0f, 1e-3);
  EXPECT_NEAR(bt, 5000.0f, 0.5f);
  px = 33;  // beyond the half width
  // 64 / 2 = 32 is the last accepted offset, so 33 is refused before any angle is computed.
  Tof_Detector_Convert(1, 20.0f, wave, nu, gamma, x, z, px, t, pz, code);
  EXPECT_EQ(code, -1);
}

}  // namespace
}  // namespace orbelin::instrument
