/*
 * Checks the UB builders and the cell deduction from independent sides. Fixture crystals supply
 * reference cells and matrices, a helper turns a finished UB back into the omega at which a
 * reflection diffracts, and messages and the report are compared character by character. Several
 * outputs are preset to values that a correct call has to overwrite, so a result that was never
 * written shows up as a failure.
 */
#include "orbelin/instrument/orientation_matrices.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/instrument/geometry_fixtures_test.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {
namespace {

using geometry::vector3::Times;
using testing::expect_vector_near;

// The six values are a, b, c and alpha, beta, gamma in degrees, the order in which Cell_from_UB
// returns them.
crystal::Cell_Type make_cell(const std::array<float, 6>& p) {
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  return cell;
}

// Cells of triclinic UB matrices as cctbx has them, and UB rebuilt from
// two reflections and their phi-axis vectors.
TEST(OrientationMatrices, TriclinicCellsAndVectorPairs) {
  const auto f = testing::load_four_circle();
  // With no crystals the loop would pass without checking anything.
  ASSERT_FALSE(f.crystals.empty());
  for (const auto& c : f.crystals) {
    std::array<float, 6> direct{}, reciprocal{};
    // Cell_from_UB sets 0 or 1, so a 9 left here would mean that the code was not written.
    int code = 9;
    Cell_from_UB(c.ub, nullptr, &direct, &reciprocal, &code);
    EXPECT_EQ(code, 0);
    for (std::size_t i = 0; i < 3; ++i) {
      // Lengths are compared relative to their size, since direct and reciprocal axes differ
      // widely in scale; the angles below have a fixed margin in degrees.
      EXPECT_NEAR(direct[i], c.direct[i], 2e-5 * c.direct[i]);
      EXPECT_NEAR(reciprocal[i], c.reciprocal[i], 2e-5 * c.reciprocal[i]);
      EXPECT_NEAR(direct[i + 3], c.direct[i + 3], 5e-3);
      EXPECT_NEAR(reciprocal[i + 3], c.reciprocal[i + 3], 5e-3);
    }
    Mat3F ub{};
    // B comes from the fixture's cell and not from the cell deduced above, so an error in
    // Cell_from_UB cannot carry over into this check.
    UB_From_Vector_Pairs(make_cell(c.cell).BL_M, c.pair_h1, c.pair_h2, c.pair_u1, c.pair_u2, ub,
                         code);
    ASSERT_EQ(code, 0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(ub[i][j], c.ub[i][j], 2e-5) << i << j;
  }
  Mat3F ub{};
  // A nonzero element shows that the failing call clears the matrix.
  ub[0][0] = 5;
  int code = 0;
  const crystal::Cell_Type cubic = make_cell({5, 5, 5, 90, 90, 90});
  // The phi-axis pair is sound here, so the code must come from the collinear (1,0,0) and (2,0,0)
  // alone.
  UB_From_Vector_Pairs(cubic.BL_M, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, ub, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(ub, Mat3F{});
}

// Both builders leave their reflections horizontal and in diffracting
// position: h2 (or h) at omega, the other at the rotation the builder chose.
TEST(OrientationMatrices, BuildersPutTheirReflectionsInDiffractingPosition) {
  const float wave = 1.2f;
  const crystal::Cell_Type cell = make_cell({6.1f, 7.3f, 8.2f, 84.0f, 97.0f, 102.0f});
  // Returns the azimuth of UB h plus theta, without using the builders' own steps. A vector at
  // azimuth 15 with theta 10 diffracts at 25.
  auto diffracts_at = [&](const Mat3F& ub, const Vec3F& h) {
    // The omega at which the horizontal vector UB h diffracts (z = 0 needed).
    const Vec3F z1 = Times(ub, h);
    EXPECT_NEAR(z1[2], 0.0f, 1e-6);
    float d = 0, theta = 0;
    int code = 0;
    D_Theta_From_Vector(wave, z1, d, theta, code);
    // Omega(omega) z1 = d* (cos theta, -sin theta, 0).
    return testing::angle_difference(math::Atan2_Deg(z1[1], z1[0]) + theta, 0.0);
  };
  const Vec3F h1{1, 2, 0}, h2{0, 1, 3};
  Mat3F ub{};
  bool ok = false;
  std::string message;
  // The second reflection is the one placed at omega, which is why h2 is tested against 25 below.
  UB_From_Two_Reflections(wave, cell, h1, h2, 25.0f, ub, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(message, " ");
  EXPECT_NEAR(diffracts_at(ub, h2), 25.0, 1e-3);
  // The metric of UB is the cell's: UB = U B with U a rotation.
  std::array<float, 6> direct{};
  Cell_from_UB(ub, nullptr, &direct);
  EXPECT_NEAR(direct[0], 6.1f, 1e-4);
  // Element 5 is gamma; together with a it shows that the cell survives the way through UB.
  EXPECT_NEAR(direct[5], 102.0f, 1e-2);

  crystal::Zone_Basis zone;
  zone.Zone_Axis = {0, 0, 1};
  // (1,1,0) is perpendicular to [0 0 1], so it belongs to the zone and is accepted.
  UB_From_Zone_And_Reflection(wave, cell, zone, {1, 1, 0}, -40.0f, ub, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_NEAR(diffracts_at(ub, {1, 1, 0}), -40.0, 1e-3);
  // The second reflection of the zone diffracts in the plane too.
  const Vec3F second{static_cast<float>(zone.Basis_1[0]), static_cast<float>(zone.Basis_1[1]),
                     static_cast<float>(zone.Basis_1[2])};
  EXPECT_NEAR(Times(ub, second)[2], 0.0f, 1e-6);
  // A reflection parallel to the zone's first vector takes the second.
  UB_From_Zone_And_Reflection(wave, cell, zone, second, 10.0f, ub, ok, message);
  // Without the change to Basis_2 both reflections would be the same vector, the triad would fail
  // and ok would be false.
  EXPECT_TRUE(ok) << message;
  EXPECT_NEAR(diffracts_at(ub, second), 10.0, 1e-3);
}

TEST(OrientationMatrices, BuilderMessages) {
  const crystal::Cell_Type cell = make_cell({5, 5, 5, 90, 90, 90});
  Mat3F ub{};
  bool ok = true;
  std::string message;
  UB_From_Two_Reflections(1.0f, cell, {1, 0, 0}, {2, 0, 0}, 0.0f, ub, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "The two provided reflections are co-linear, no UB-matrix can be calculated");
  crystal::Zone_Basis zone;
  zone.Zone_Axis = {0, 0, 1};
  // The products with the axis are +1 and -1, so a test that forgot the absolute value would let
  // the second one through.
  for (const Vec3F& h : {Vec3F{1, 0, 1}, Vec3F{1, 0, -1}}) {
    UB_From_Zone_And_Reflection(1.0f, cell, zone, h, 0.0f, ub, ok, message);
    EXPECT_FALSE(ok);
    const std::string l = h[2] > 0 ? "   1.000" : "  -1.000";
    EXPECT_EQ(message, "The given reflection:    1.000   0.000" + l +
                           " is not perpendicular to:    0.000   0.000   1.000");
    // 22 characters of opening text, 26 between the vectors and six numbers of width 8 make 96.
    EXPECT_EQ(message.size(), 96u);
  }
}

TEST(OrientationMatrices, CellReportOfACubicUB) {
  // The expected report follows by hand: axes of 1/0.2 = 5, an inverse with 5 on the diagonal, and
  // angles of 0 or 90 degrees.
  const Mat3F ub = {{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  std::ostringstream out;
  int code = 9;
  Cell_from_UB(ub, &out, nullptr, nullptr, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.str(),
            "\n"
            " => Parameters deduced from the UB matrix \n"
            " => Direct     cell dimensions:      5.00000     5.00000     5.00000      90.0000  "
            "90.0000  90.0000\n"
            " => Reciprocal cell dimensions:   0.20000000  0.20000000  0.20000000      90.0000  "
            "90.0000  90.0000\n"
            "\n"
            " =>  Inverse of UB-Matrix \n"
            "\n"
            "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)\n"
            "          H    5.00000000    0.00000000    0.00000000\n"
            "          K    0.00000000    5.00000000    0.00000000\n"
            "          L    0.00000000    0.00000000    5.00000000\n"
            "\n"
            "    With all diffractometer angles set to 0, the angles between the \n"
            "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...\n"
            "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)\n"
            "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)\n"
            "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)\n");
}

TEST(OrientationMatrices, SingularUBGivesACodeAndNoCell) {
  // The first column is twice the second, so the reciprocal axes are not independent and the
  // determinant vanishes.
  const Mat3F flat = {{{0.2f, 0.1f, 0}, {0, 0, 0}, {0.1f, 0.05f, 0.3f}}};
  // The ones must be replaced by zeros even though no cell can be calculated.
  std::array<float, 6> direct{1, 1, 1, 1, 1, 1}, reciprocal{1, 1, 1, 1, 1, 1};
  int code = 0;
  std::ostringstream out;
  // A stream is given so that the report runs with zero axis lengths: 0.2/0 is infinite and gets
  // the error line, and 0/0 must not reach the output as nan.
  Cell_from_UB(flat, &out, &direct, &reciprocal, &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(direct, (std::array<float, 6>{}));
  EXPECT_EQ(reciprocal, (std::array<float, 6>{}));
  EXPECT_EQ(out.str().find("nan"), std::string::npos);
  // A cosine above 1 is reported, its angle 0 (never a value of an earlier
  // report).
  EXPECT_NE(out.str().find(" Error x >1.0! Values of x,ub,acal: "), std::string::npos);
}

}  // namespace
}  // namespace orbelin::instrument
