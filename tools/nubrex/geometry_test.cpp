// The reduction geometry against the Busing-Levy rotation matrices in numpy
// (testdata/geometry.tsv) and at the edge values.
#include "tools/nubrex/geometry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/nubrex/fixtures_test.h"

namespace tools::nubrex {
namespace {

// A table line starts with its kind, then holds the inputs and after them the expected values; the
// kind decides how many numbers are read.
TEST(Geometry, AgainstNumpy) {
  std::ostringstream console;
  int bisecting = 0, normal = 0;
  for (const std::string& line : testing::lines_of(testing::read_file(testing::testdata("geometry.tsv")))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "bisecting") {
      orbelin::Mat3F ub{};
      orbelin::Vec3F h{};
      float wave = 0;
      for (auto& row : ub)
        for (float& v : row) in >> v;
      in >> h[0] >> h[1] >> h[2] >> wave;
      float tt, om, chi, phi;
      in >> tt >> om >> chi >> phi;
      const Bisecting_Setting s = Bisecting_Angles(ub, h, wave, 0, console);
      EXPECT_NEAR(s.two_theta, tt, 2e-3) << line;
      EXPECT_NEAR(s.omega, om, 1e-3) << line;
      EXPECT_NEAR(s.chi, chi, 2e-3) << line;
      EXPECT_NEAR(s.phi, phi, 2e-3) << line;
      // The other setting: chi 180 - chi, phi + 180, folded.
      const Bisecting_Setting o = Bisecting_Angles(ub, h, wave, 2, console);
      // The expected angles of the other setting are derived from the table's first setting. For
      // chi = -10 this gives 190, then -170, then 190 again; for chi = -30 it gives 210 and stays
      // at -150.
      float c2 = 180.0f - chi, p2 = phi + 180.0f;
      if (p2 > 180) p2 -= 360;
      if (c2 > 180) c2 -= 360;
      if (c2 < -160) c2 += 360;
      EXPECT_NEAR(o.chi, c2, 2e-3);
      EXPECT_NEAR(o.phi, p2, 2e-3);
      ++bisecting;
    } else if (kind == "normal_beam") {
      float wave, gamma, omega, nu;
      in >> wave >> gamma >> omega >> nu;
      orbelin::Vec3F v{};
      in >> v[0] >> v[1] >> v[2];
      const orbelin::Vec3F got = Normal_Beam_Scattering_Vector(wave, gamma, omega, nu);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], v[i], 2e-6) << line;
      ++normal;
    }
  }
  // A missing or empty table would run the loop zero times and pass, so a minimum number of lines
  // of both kinds is required.
  EXPECT_GT(bisecting, 5);
  EXPECT_GT(normal, 5);
  // The stream is shared by all calls, so one vector outside the resolution sphere would show
  // here.
  EXPECT_TRUE(console.str().empty());
}

TEST(Geometry, EdgeValues) {
  std::ostringstream console;
  const orbelin::Mat3F unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // sin theta = 1.0 x 0.5 / 2 = 0.25, hence 14.4775 degrees.
  Bisecting_Setting s = Bisecting_Angles(unit, {0.5f, 0, 0}, 1.0f, 0, console);
  EXPECT_NEAR(s.omega, 14.4775f, 1e-4);
  EXPECT_NEAR(s.two_theta, 28.955f, 1e-3);
  EXPECT_EQ(s.phi, 0.0f);
  EXPECT_EQ(s.chi, 0.0f);
  // A vector along the third axis has no azimuth; phi must come out as exactly 0.
  s = Bisecting_Angles(unit, {0, 0, 0.5f}, 1.0f, 0, console);
  EXPECT_NEAR(s.chi, 90.0f, 1e-4);
  EXPECT_EQ(s.phi, 0.0f);
  // 1.5 x 1.5 / 2 = 1.125 lies outside the sphere. The exact console text below also shows that
  // the two earlier calls wrote nothing.
  s = Bisecting_Angles(unit, {1.5f, 0, 0}, 1.5f, 0, console);
  EXPECT_EQ(s.two_theta, 0.0f);
  EXPECT_EQ(s.chi, 0.0f);
  EXPECT_EQ(console.str(), " => Message Error:  => Reciprocal vector outside resolution sphere!\n");
  for (float q : {0.0f, 33.0f, -120.0f}) EXPECT_EQ(Normal_Beam_Scattering_Vector(1.3f, 0, q, 0), (orbelin::Vec3F{0, 0, 0}));
  using C = std::complex<double>;
  // x times iy gives iz; conjugating the second factor would give -i instead.
  const auto w = Complex_Cross_Product({C(1, 0), C(0, 0), C(0, 0)}, {C(0, 0), C(0, 1), C(0, 0)});
  EXPECT_EQ(w[0], C(0, 0));
  EXPECT_EQ(w[1], C(0, 0));
  EXPECT_EQ(w[2], C(0, 1));
}

}  // namespace
}  // namespace tools::nubrex
