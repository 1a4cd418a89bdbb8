#include "orbelin/molecules/orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/geometry/orientation.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/molecules/fixtures_test.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;

const Mat3F identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Rows of scipy's Rotation.from_euler: 'ZYZ' of the angles for polar codes,
// 'ZXZ' of (alp, -bet, gam) for the Euler code.
TEST(GetOrientMatrix, AgreesWithScipyAndIsAProperRotation) {
  const auto rows = testing::read_rows("orient_matrices.txt");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    const char code = r[0][0];
    const Mat3F m = Get_Orient_Matrix(code, std::stof(r[1]), std::stof(r[2]), std::stof(r[3]));
    Mat3F ref{};
    for (int k = 0; k < 9; ++k) ref[k / 3][k % 3] = std::stof(r[4 + k]);
    SCOPED_TRACE(r[0] + " " + r[1] + " " + r[2] + " " + r[3]);
    expect_near(m, ref, 2e-6);
    expect_near(math::Matrix_Product_R(math::Transpose_R(m), m), identity, 2e-6);
    EXPECT_NEAR(math::Det3_R(m), 1.0f, 2e-6);
  }
}

TEST(GetOrientMatrix, WorkedCases) {
  struct Case {
    char code;
    Vec3F angles;
    Mat3F expected;
  };
  const Case cases[] = {
      {'P', {0, 0, 0}, identity},
      {' ', {0, 0, 0}, identity},
      {'E', {0, 0, 0}, identity},
      // The molecule's z axis along the crystal's x axis.
      {'P', {0, 90, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      // The molecule's z axis along the crystal's y axis.
      {'E', {0, 90, 0}, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.code));
    expect_near(Get_Orient_Matrix(c.code, c.angles), c.expected, 1e-6);
  }
  // With THE = 0 only PHI + CHI counts.
  expect_near(Get_Orient_Matrix('P', 25, 0, 40), Get_Orient_Matrix('P', 65, 0, 0), 1e-6);
  // Only the upper-case letter selects the Euler form.
  EXPECT_EQ(Get_Orient_Matrix('e', 30, 50, 70), Get_Orient_Matrix('P', 30, 50, 70));
}

// The polar angles come back from the matrix (THE strictly between 0 and
// 180; PHI and CHI in (-180, 180]).
TEST(GetOrientMatrix, PolarAnglesComeBackFromTheMatrix) {
  const Vec3F cases[] = {
      {30, 40, 50}, {-150, 120, 170}, {179, 1, -179}, {0, 90, 0}, {-90, 179, 45}};
  for (const Vec3F& polar : cases) {
    Vec3F back{};
    geometry::Get_PhiTheChi(Get_Orient_Matrix('P', polar), back[0], back[1], back[2], "D");
    expect_near(back, polar, 2e-3);
  }
}

TEST(OrientFromPolar, GivesTheAnglesOfTheSameMatrixInTheCodesConvention) {
  const Vec3F polar{-37.5f, 61.25f, 142.0f};
  EXPECT_EQ(Orient_From_Polar('P', polar), polar);
  const Vec3F euler = Orient_From_Polar('E', polar);
  EXPECT_EQ(euler, (Vec3F{-127.5f, 61.25f, 232.0f}));
  expect_near(Get_Orient_Matrix('E', euler), Get_Orient_Matrix('P', polar), 2e-6);
}

}  // namespace
}  // namespace orbelin::molecules
