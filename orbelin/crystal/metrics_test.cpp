/*
 * Tests the cell metrics mostly against relations worked out separately: reciprocal geometry, the
 * definitions of B, U and beta, a full tensor trace and numerical differentiation. Most tests
 * share one triclinic cell, where no angle is 90 degrees, so that a dropped cosine or swapped
 * index changes the result. Cubic and orthorhombic cells add cases that can be checked by hand.
 */
#include "orbelin/crystal/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orbelin::crystal {
namespace {

// Unequal edges and angles keep a mix-up between axes from cancelling out. The frame goes on to
// the cell builder; leaving it out selects the builder's own default.
Cell_Type triclinic(std::optional<char> frame = std::nullopt) {
  Cell_Type cell;
  Build_Crystal_Cell({5, 6, 7}, {80, 95, 105}, cell, frame);
  return cell;
}

float length(const Vec3F& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(VectorToCartesian, FrameCodes) {
  const Cell_Type cell = triclinic();
  const Vec3F x{1, 0, 0};
  const Vec3F d = Vector_To_Cartesian("D", x, cell);
  // The image of the first basis vector is the first column of the matrix, copied without
  // rounding, hence the exact comparison.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i], cell.Cr_Orth_cel[i][0]);
  EXPECT_EQ(Vector_To_Cartesian("d ", x, cell), d);  // trailing blanks ignored
  // The reciprocal vector a* has length a* and is normal to b and c.
  const Vec3F r = Vector_To_Cartesian("r", x, cell);
  EXPECT_NEAR(length(r), cell.Rec_Lengths[0], 1e-6);
  const Vec3F b = Vector_To_Cartesian("D", {0, 1, 0}, cell);
  EXPECT_NEAR(r[0] * b[0] + r[1] * b[1] + r[2] * b[2], 0.0, 1e-6);
  // Busing-Levy frame: the same reciprocal vector, whichever basis it is given on.
  const Vec3F bl = Vector_To_Cartesian("BL", x, cell);
  EXPECT_NEAR(length(bl), cell.Rec_Lengths[0], 1e-6);
  // The first column of GR is a* written on the direct basis. Multiplying it by GD undoes GR and
  // gives (1, 0, 0) again, so both codes must reach the same vector.
  const Vec3F bld = Vector_To_Cartesian("bld", {cell.GR[0][0], cell.GR[1][0], cell.GR[2][0]}, cell);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bld[i], bl[i], 1e-6);
  // A leading blank, mixed case, an unknown letter and an empty code all count as unknown.
  for (const char* bad : {" d", "Bl", "bLD", "x", ""})
    EXPECT_EQ(Vector_To_Cartesian(bad, x, cell), Vec3F{}) << '"' << bad << '"';
}

TEST(VectorToCartesian, UnitVector) {
  const Cell_Type cell = triclinic();
  EXPECT_NEAR(length(Unit_Vector_To_Cartesian("D", {1, 2, 3}, cell)), 1.0, 1e-6);
  // The zero vector has no direction and must come back unchanged instead of as NaN.
  EXPECT_EQ(Unit_Vector_To_Cartesian("D", {0, 0, 0}, cell), Vec3F{});
}

TEST(CellVolumeSigma, LengthAndAngleTerms) {
  Cell_Type cell;
  Build_Crystal_Cell({5, 6, 7}, {80, 95, 105}, cell);
  // Without uncertainties the early return gives exactly zero, so no tolerance is needed.
  EXPECT_EQ(Cell_Volume_Sigma(cell), 0.0f);
  const Vec3F sl{0.01f, 0.02f, 0.005f}, sa{0, 0, 0};
  Build_Crystal_Cell({5, 6, 7}, {80, 95, 105}, cell, std::nullopt, &sl, &sa);
  // With exact angles only the length terms remain: 0.01 / 5 = 0.002, 0.02 / 6 and 0.005 / 7,
  // added in quadrature.
  const double rel = std::sqrt(0.002 * 0.002 + (0.02 / 6) * (0.02 / 6) + (0.005 / 7) * (0.005 / 7));
  EXPECT_NEAR(Cell_Volume_Sigma(cell), cell.Volume * rel, 1e-5);
  // With angle uncertainties it agrees with the independent propagation.
  const Vec3F sa2{0.1f, 0.05f, 0.2f};
  Build_Crystal_Cell({5, 6, 7}, {80, 95, 105}, cell, std::nullopt, &sl, &sa2);
  float v = 0, sv = 0;
  Volume_Sigma_From_Parameters(cell.Lengths, cell.Angles, sl, sa2, v, sv);
  // The tolerance is relative because the two routes round differently in single precision.
  EXPECT_NEAR(Cell_Volume_Sigma(cell), sv, 1e-4 * sv);
}

TEST(DisplacementConversions, StandardDefinitionsAndRoundTrips) {
  const Cell_Type cell = triclinic();
  const Tensor6 u{0.011f, 0.017f, 0.023f, 0.003f, -0.002f, 0.004f};
  const Tensor6 beta = U_To_Beta(u, cell);
  const Tensor6 b = U_To_B(u);
  const double pi2 = M_PI * M_PI;
  // Maps the six stored components to their index pairs, in the order 11, 22, 33, 12, 13, 23.
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 6; ++k) {
    const double as_i = cell.Rec_Lengths[ij[k][0]], as_j = cell.Rec_Lengths[ij[k][1]];
    // beta_ij = 2 pi^2 a*_i a*_j U_ij = B_ij a*_i a*_j / 4, B = 8 pi^2 U.
    EXPECT_NEAR(beta[k], 2 * pi2 * as_i * as_j * u[k], 1e-6 * std::fabs(beta[k]) + 1e-9);
    EXPECT_NEAR(b[k], 8 * pi2 * u[k], 1e-5 * std::fabs(b[k]));
  }
  // Going from U to beta directly or by way of B must agree, and each inverse must bring back its
  // starting tensor. This catches a constant that is wrong in one direction only.
  const Tensor6 from_b = B_To_Beta(b, cell);
  const Tensor6 u1 = Beta_To_U(beta, cell), u2 = B_To_U(b);
  const Tensor6 b1 = Beta_To_B(beta, cell);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(from_b[k], beta[k], 1e-6 * std::fabs(beta[k]));
    EXPECT_NEAR(u1[k], u[k], 1e-6 * std::fabs(u[k]));
    EXPECT_NEAR(u2[k], u[k], 1e-6 * std::fabs(u[k]));
    EXPECT_NEAR(b1[k], b[k], 1e-5 * std::fabs(b[k]));
  }
  Cell_Type cubic;
  Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cubic);
  // The reciprocal length is 0.1, so beta_11 = 1 * 0.1^2 / 4 = 0.0025, and the next line runs it
  // backwards.
  EXPECT_NEAR(B_To_Beta({1, 0, 0, 0, 0, 0}, cubic)[0], 0.0025f, 1e-9);
  EXPECT_NEAR(Beta_To_B({0.0025f, 0, 0, 0, 0, 0}, cubic)[0], 1.0f, 1e-6);
}

TEST(DisplacementConversions, IsotropicB) {
  // beta of an isotropic B is B/4 times the reciprocal metric.
  const Cell_Type cell = triclinic();
  const Tensor6 beta = Betas_From_Biso(2.0f, cell);
  const float g[6] = {cell.GR[0][0], cell.GR[1][1], cell.GR[2][2],
                      cell.GR[0][1], cell.GR[0][2], cell.GR[1][2]};
  // With B = 2 the factor B/4 is 0.5. The last three components test the cosine terms of the
  // metric.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(beta[k], 0.5f * g[k], 1e-7) << k;
}

TEST(IsotropicFromAniso, EqualsTraceOfCartesianTensor) {
  const Cell_Type cell = triclinic();
  const Tensor6 u{0.011f, 0.017f, 0.023f, 0.003f, -0.002f, 0.004f};
  // U_cart = A N U N A^T with N = diag(a*, b*, c*); U_eq = trace / 3.
  const float m[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l)
        trace += cell.Cr_Orth_cel[i][k] * cell.Rec_Lengths[k] * m[k][l] * cell.Rec_Lengths[l] *
                 cell.Cr_Orth_cel[i][l];
  // The loops above build the trace from the whole matrix product, so they check the closed
  // formula, including its doubled mixed terms.
  EXPECT_NEAR(Isotropic_From_Aniso(cell, u), trace / 3, 1e-7);
  Cell_Type ortho;
  Build_Crystal_Cell({4, 5, 6}, {90, 90, 90}, ortho);
  // In a right-angled cell equal diagonal terms are already isotropic, and the mean must return
  // the same 0.02.
  EXPECT_NEAR(Isotropic_From_Aniso(ortho, {0.02f, 0.02f, 0.02f, 0, 0, 0}), 0.02f, 1e-8);
}

TEST(MetricFromParameters, MatchesCell) {
  const Cell_Type cell = triclinic();
  // Exact equality asks for the same arithmetic in both places, not merely close values.
  EXPECT_EQ(Metric_From_Parameters(cell.Lengths, cell.Angles), cell.GD);
}

TEST(RotationMatrixAxis, AxisAngleAndNullAxis) {
  const Mat3F id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // At angle zero, 1 - cos is 0 and so is the sine, so the matrix must be the exact identity
  // whatever the axis.
  EXPECT_EQ(Rotation_Matrix_Axis({1, 2, 3}, 0.0f), id);
  // The null axis falls back to z, and a quarter turn then has -1 and 1 in its upper left block.
  const Mat3F z = Rotation_Matrix_Axis({0, 0, 0}, 90.0f);
  EXPECT_NEAR(z[0][1], -1.0f, 1e-7);
  EXPECT_NEAR(z[1][0], 1.0f, 1e-7);
  EXPECT_NEAR(z[2][2], 1.0f, 1e-7);
  // About the direct axis c of a triclinic cell: c is fixed, lengths are kept.
  const Cell_Type cell = triclinic();
  // Passing the cell makes (0, 0, 1) mean the c edge instead of Cartesian z. The result still acts
  // on Cartesian vectors, so c and a are converted before it is applied.
  const Mat3F r = Rotation_Matrix_Axis({0, 0, 1}, 37.0f, &cell);
  const Vec3F c = Vector_To_Cartesian("D", {0, 0, 1}, cell);
  const Vec3F a = Vector_To_Cartesian("D", {1, 0, 0}, cell);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(r[i][0] * c[0] + r[i][1] * c[1] + r[i][2] * c[2], c[i], 1e-5);
  Vec3F ra{};
  for (int i = 0; i < 3; ++i) ra[i] = r[i][0] * a[0] + r[i][1] * a[1] + r[i][2] * a[2];
  // A rotation keeps lengths, so the turned a edge must still measure 5.
  EXPECT_NEAR(length(ra), 5.0f, 1e-5);
}

// Every entry of the derivative table against central differences of the
// crystal-to-Cartesian matrix (angles in radians).
TEST(CrOrthDerivatives, AgreeWithCentralDifferences) {
  // The cells mix acute and obtuse angles, so the cosines take both signs in the derivative
  // formulas.
  const std::array<std::array<float, 6>, 3> cells = {{{5, 6, 7, 80, 95, 105},
                                                      {3.1f, 4.7f, 9.2f, 66, 72.5f, 83},
                                                      {12, 3.5f, 6.1f, 118, 64, 99.5f}}};
  for (const auto& p : cells) {
    // Both matrix conventions are covered: x along a, and z along c when no frame is given.
    for (std::optional<char> frame : {std::optional<char>{'A'}, std::optional<char>{}}) {
      Cell_Type cell;
      Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell, frame);
      Cr_Orth_Derivative_Table d;
      Cr_Orth_Derivatives(cell, d, frame);
      for (int k = 0; k < 6; ++k) {
        const float h = k < 3 ? 0.01f : 0.5f;  // Angstrom or degrees
        // Only parameter k moves, by h each way, so the quotient isolates one partial derivative.
        std::array<float, 6> hi = p, lo = p;
        hi[k] += h;
        lo[k] -= h;
        const Mat3F mh = Crystal_To_Orthonormal_Matrix({hi[0], hi[1], hi[2]}, {hi[3], hi[4], hi[5]}, frame);
        const Mat3F ml = Crystal_To_Orthonormal_Matrix({lo[0], lo[1], lo[2]}, {lo[3], lo[4], lo[5]}, frame);
        // Angles are stepped in degrees while the table is per radian: a half-degree step each way
        // gives a divisor of pi / 180, about 0.01745.
        const double step = k < 3 ? 2.0 * h : 2.0 * h * M_PI / 180;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(d[k][i][j], (mh[i][j] - ml[i][j]) / step, 2e-3)
                << "frame " << (frame ? 'A' : 'C') << " parameter " << k + 1 << " entry ("
                << i + 1 << "," << j + 1 << ") cell " << p[0];
      }
    }
  }
}

}  // namespace
}  // namespace orbelin::crystal
