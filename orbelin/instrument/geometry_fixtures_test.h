/*
 * Reads the four-circle test file into crystals that own their reflections, and supplies
 * comparisons for vectors and for angles modulo 360. The file is a sequence of keyword lines whose
 * meaning depends on order: a cell line opens a crystal, an hkl line opens a reflection in it, and
 * the lines that follow fill the latest one.
 */
#pragma once
// Test helpers of the diffractometer geometry: the four-circle fixture of
// testdata/geometry (written by tools/gen/diffractometer_fixtures.py from
// Busing & Levy, cells from cctbx) and angle and vector comparisons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::instrument::testing {

struct Fixture_Reflection {
  Vec3F h{};
  double d = 0;
  std::array<std::array<double, 4>, 4> settings{};  // codes 1-4: 2theta, omega, chi, phi
};

struct Fixture_Crystal {
  std::array<float, 6> cell{};
  Mat3F ub{};
  std::array<double, 6> direct{}, reciprocal{};
  std::vector<Fixture_Reflection> reflections;
  Vec3F pair_h1{}, pair_h2{}, pair_u1{}, pair_u2{};
};

struct Four_Circle_Fixture {
  float wave = 0;
  std::vector<Fixture_Crystal> crystals;
};

inline Four_Circle_Fixture load_four_circle() {
  Four_Circle_Fixture f;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/geometry/four_circle.txt");
  std::string line;
  auto read3 = [](std::istringstream& s, Vec3F& v) { s >> v[0] >> v[1] >> v[2]; };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    // Read before the crystal check below, since the wavelength may precede the first cell line.
    if (key == "wave") s >> f.wave;
    if (key == "cell") {
      f.crystals.emplace_back();
      for (float& x : f.crystals.back().cell) s >> x;
    }
    // back() needs a crystal, so other keywords ahead of the first cell line are ignored.
    if (f.crystals.empty()) continue;
    Fixture_Crystal& c = f.crystals.back();
    if (key == "ub")
      for (auto& row : c.ub) read3(s, row);
    if (key == "direct")
      for (double& x : c.direct) s >> x;
    if (key == "reciprocal")
      for (double& x : c.reciprocal) s >> x;
    if (key == "hkl") {
      c.reflections.emplace_back();
      read3(s, c.reflections.back().h);
      s >> c.reflections.back().d;
    }
    if (key == "setting") {
      int code = 0;
      s >> code;
      // Codes count from 1 and the array from 0; the line must follow an hkl line and carry a code
      // from 1 to 4.
      for (double& x : c.reflections.back().settings[static_cast<std::size_t>(code - 1)]) s >> x;
    }
    if (key == "pair") {
      read3(s, c.pair_h1);
      read3(s, c.pair_h2);
      read3(s, c.pair_u1);
      read3(s, c.pair_u2);
    }
  }
  return f;
}

// The difference of two angles reduced into [-180, 180].
inline double angle_difference(double a, double b) { return std::remainder(a - b, 360.0); }

// The fully qualified name lets the macro be used outside this namespace; 179 and -181 compare as
// equal.
#define EXPECT_ANGLE_NEAR(a, b, tol) \
  EXPECT_NEAR(::orbelin::instrument::testing::angle_difference((a), (b)), 0.0, (tol))

inline void expect_vector_near(const Vec3F& got, const Vec3F& want, double tol,
                               const std::string& what) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

}  // namespace orbelin::instrument::testing
