/*
 * Checks the restraints against independent numbers: the rotation table against operator texts,
 * derivatives against finite differences, and the accumulated VX, RJAC and statistics against
 * short hand formulas. The tests share a fixture with one phase and three atoms, whose coordinates
 * become refined only where a test gives them a parameter number.
 */
#include "engine/refine/restraints.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/refine/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::refine {
namespace {

using orbelin::Vec3F;
using testing::add_atom;
using testing::Test_Context;

// One phase with an oblique cell and three atoms; the model decoded: the
// codes hold multipliers and the numbers are set.
struct Restraint_Case : Test_Context {
  // Both references point into the context of the base class, which is constructed before them.
  model::PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(1);
  Restraint_Case() : Test_Context(1, 1, 20) {
    // None of the angles is 90 degrees, so all off-diagonal terms of the metric are nonzero and a
    // swapped cosine would change the results.
    orbelin::crystal::Build_Crystal_Cell({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 105.0f}, ph.Cell, 'A');
    const Vec3F x[3] = {{0.1f, 0.2f, 0.3f}, {0.35f, 0.15f, 0.4f}, {0.2f, 0.45f, 0.25f}};
    for (int a = 0; a < 3; ++a) {
      // The labels become A1, A2 and A3; the moment test selects its atom by such a label.
      const int n = add_atom(m, 1, "A" + std::to_string(a + 1));
      for (int k = 0; k < 3; ++k) m.atom(n).P(model::Atom_Column::X + k) = x[a][static_cast<std::size_t>(k)];
    }
    m.NPARAM = 10;
    m.Codewords_Decoded = true;
  }
  // Makes a coordinate or moment component depend on a parameter, with the multiplier by which its
  // derivative is scaled.
  void refine(int atom, model::Atom_Column coord, int number, float multiplier) {
    m.atom(atom).slot(coord).number = number;
    m.atom(atom).C(coord) = multiplier;
  }
};

Vec3F pos(const model::PCR_Model& m, int a) { return {m.atom(a).P(model::Atom_Column::X), m.atom(a).P(model::Atom_Column::Y), m.atom(a).P(model::Atom_Column::Z)}; }

// The symmetry codes of the restraints select the library's reference
// rotations: 1-24 the proper rotations of m-3m, 25-36 those of 6/mmm.
TEST(Restraints, SymmetryCodesAreTheReferenceRotations) {
  const char* rotations[36] = {
      "x,y,z",   "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y",    "z,-x,-y", "-z,-x,y",  "-z,x,-y",
      "y,z,x",   "-y,z,-x", "y,-z,-x", "-y,-z,x", "y,x,-z",   "-y,-x,-z", "y,-x,z",  "-y,x,z",
      "x,z,-y",  "-x,z,y",  "-x,-z,-y", "x,-z,y", "z,y,-x",   "z,-y,x",  "-z,y,x",   "-z,-y,-x",
      "x,y,z",   "-y,x-y,z", "-x+y,-x,z", "-x,-y,z", "y,-x+y,z", "x-y,x,z",
      "y,x,-z",  "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};
  for (int k = 0; k < 36; ++k) {
    // The operator is parsed from its text and compared as a whole matrix. On failure the code,
    // counted from 1, is printed.
    orbelin::symmetry::Sym_Operator op;
    orbelin::symmetry::Parse_SymOp_Text(rotations[k], op, false);
    EXPECT_EQ(op.Rot, orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(k)]) << k + 1;
  }
}

// The derivatives of distances and angles against central differences,
// through rotations, inversions and translations.
TEST(Restraints, DerivativesAgainstCentralDifferences) {
  Restraint_Case t;
  // Codes 5 and 27 have matrices that are not symmetric, so mixing up a rotation with its
  // transpose in the derivatives would show. For 27 the transpose also differs from the inverse.
  // The negative codes cover the inverted case.
  for (int code : {1, -1, 5, -14, 27}) {
    t.ph.Distances = {model::Soft_Distance{}};
    t.ph.Distances[0].Symop = code;
    t.ph.Distances[0].Translation = {1.0f, 0.0f, -1.0f};
    t.ph.Angles = {model::Soft_Angle{}};
    t.ph.Angles[0].Symop1 = code;
    // The opposite sign gives the second and third atoms different rotations, so exchanging the
    // two when carrying gradients back would be noticed.
    t.ph.Angles[0].Symop2 = -code;
    t.ph.Angles[0].Translation1 = {0.0f, 1.0f, 0.0f};
    Vec3F x[3] = {pos(t.m, 1), pos(t.m, 2), pos(t.m, 3)};
    Vec3F d1{}, d2{};
    Distance_With_Derivatives(t.rc, 1, 1, x[0], x[1], d1, d2);
    std::array<Vec3F, 3> da{};
    Angle_With_Derivatives(t.rc, 1, 1, x[0], x[1], x[2], da);
    // The step balances two errors. The functions return floats, whose spacing near 5 is about
    // 5e-7; divided by 2h this gives some 2.4e-4, well inside the tolerances. A much smaller step
    // would drown the slope in rounding.
    const float h = 1e-3f;
    for (int atom = 0; atom < 3; ++atom)
      for (std::size_t k = 0; k < 3; ++k) {
        Vec3F up[3] = {x[0], x[1], x[2]}, dn[3] = {x[0], x[1], x[2]};
        up[atom][k] += h;
        dn[atom][k] -= h;
        Vec3F s1, s2;
        std::array<Vec3F, 3> s3;
        // A distance involves only the first two atoms; the third is varied for the angle alone.
        if (atom < 2) {
          const double num = (Distance_With_Derivatives(t.rc, 1, 1, up[0], up[1], s1, s2) -
                              Distance_With_Derivatives(t.rc, 1, 1, dn[0], dn[1], s1, s2)) / (2 * h);
          EXPECT_NEAR(atom == 0 ? d1[k] : d2[k], num, 2e-3 * (1 + std::abs(num))) << code << " " << atom << k;
        }
        const double num = (Angle_With_Derivatives(t.rc, 1, 1, up[0], up[1], up[2], s3) -
                            Angle_With_Derivatives(t.rc, 1, 1, dn[0], dn[1], dn[2], s3)) / (2 * h);
        EXPECT_NEAR(da[static_cast<std::size_t>(atom)][k], num, 5e-3 * (1 + std::abs(num)))
            << "angle code " << code << " atom " << atom << " " << k;
      }
  }
}

TEST(Restraints, DistanceCases) {
  Restraint_Case t;
  model::Soft_Distance d;
  d.Symop = 1;
  d.Translation = {1.0f, 0.0f, 0.0f};
  t.ph.Distances = {d};
  Vec3F d1{}, d2{};
  // An atom and its own image one cell along a: the cell length a.
  EXPECT_NEAR(Distance_With_Derivatives(t.rc, 1, 1, pos(t.m, 1), pos(t.m, 1), d1, d2), 5.0f, 1e-5f);
  // Code -1 inverts through the origin before the translation.
  t.ph.Distances[0].Symop = -1;
  t.ph.Distances[0].Translation = {0.0f, 0.0f, 0.0f};
  // The image lies at -0.1, so the difference of 0.2 along an axis of length 5 gives a distance of
  // 1.
  const Vec3F x{0.1f, 0.0f, 0.0f};
  EXPECT_NEAR(Distance_With_Derivatives(t.rc, 1, 1, x, x, d1, d2), 1.0f, 1e-5f);
}

// The weight chi2 / sigma^2 (40000 at chi-square 4 and sigma 0.01); the
// terms of VX and RJAC; skipped restraints with their warnings; fixed
// atoms add only to the statistics.
TEST(Restraints, GeometricRestraintsInTheNormalEquations) {
  Restraint_Case t;
  // Parameter 3 is within the refined range but no coordinate uses it, so its VX entry has to stay
  // zero.
  t.m.NPARAM = 3;
  t.refine(1, model::Atom_Column::X, 1, 1.0f);
  t.refine(1, model::Atom_Column::Y, 2, -0.5f);
  model::Soft_Distance d;
  d.Atom1 = 1;
  d.Atom2 = 2;
  d.Symop = 1;
  d.Distance = 2.0f;
  d.Sigma = 0.01f;
  model::Soft_Distance fixed = d;
  // Atoms 3 and 2 carry no parameter numbers: this restraint is applied and counted without
  // altering VX or RJAC.
  fixed.Atom1 = 3;
  model::Soft_Distance missing = d, zero_sigma = d, bad_code = d;
  missing.Atom2 = 0;
  zero_sigma.Sigma = 0.0f;
  // One above the highest code accepted.
  bad_code.Symop = 37;
  // The order fixes the expected messages: entries 3, 4 and 5 are skipped, entries 1 and 2 make up
  // the count of 2.
  t.ph.Distances = {d, fixed, missing, zero_sigma, bad_code};
  Apply_Geometric_Restraints(t.rc, 4.0f);
  Vec3F d1{}, d2{};
  const float dist = Distance_With_Derivatives(t.rc, 1, 1, pos(t.m, 1), pos(t.m, 2), d1, d2);
  const double w = 40000.0, r = 2.0 - dist;
  auto& a = t.rc.Arrays;
  EXPECT_NEAR(a.VX(1), w * r * d1[0], 1e-3 * std::abs(w * r * d1[0]));
  // The multiplier -0.5 enters VX(2) once and RJAC(1,2) once, as only one of the two derivatives
  // there belongs to the second parameter.
  EXPECT_NEAR(a.VX(2), w * r * (-0.5 * d1[1]), 1e-3 * std::abs(w * r * d1[1]));
  EXPECT_NEAR(a.RJAC(1, 1), w * d1[0] * d1[0], 1e-3 * w * d1[0] * d1[0]);
  EXPECT_NEAR(a.RJAC(1, 2), w * d1[0] * (-0.5 * d1[1]), 1e-3 * std::abs(w * d1[0] * d1[1]));
  // The pair is stored only with the lower number first, so the mirrored element stays zero.
  EXPECT_FLOAT_EQ(a.RJAC(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(a.VX(3), 0.0f);
  const auto& st = t.rc.State<Restraint_State>().Phases[0].Distances;
  EXPECT_EQ(st.Count, 2);
  EXPECT_FLOAT_EQ(t.ph.Distances[0].Calculated, dist);
  const std::string out = t.text();
  for (const char* k : {"constraint:    3 not applied!", "constraint:    4 not applied!", "constraint:    5 not applied!"})
    EXPECT_NE(out.find(std::string(" => Warning distance ") + k), std::string::npos) << out;
  EXPECT_EQ(out.find("constraint:    2 not applied"), std::string::npos);
}

TEST(Restraints, LinearAndMomentRestraints) {
  Restraint_Case t;
  auto& w = t.rc.Arrays;
  // The calculated sum is 0.3 + 0.5 = 0.8 against a target of 1, hence the residual of 0.2 used
  // below.
  w.VALX(1) = 0.3f;
  w.VALX(2) = 0.5f;
  model::Linear_Restraint lr;
  lr.N = 2;
  lr.Coeff = {1.0f, 1.0f};
  lr.Param = {1, 2};
  lr.Value = 1.0f;
  lr.Sigma = 0.1f;
  t.m.Restraints = {lr};
  t.m.NLI = 1;
  Apply_Linear_Restraints(t.rc, 2.0f);
  // With chi-square 2 and sigma 0.1 the weight is 200. Each VX entry is then 40, each RJAC entry
  // 200, and the weighted sum of squares 200 x 0.04 = 8.
  const double wt = 2.0 / 0.01, r = 0.2;
  EXPECT_NEAR(w.VX(1), wt * r, 1e-3);
  EXPECT_NEAR(w.VX(2), wt * r, 1e-3);
  EXPECT_NEAR(w.RJAC(1, 2), wt, 1e-3);
  EXPECT_NEAR(w.RJAC(2, 2), wt, 1e-3);
  EXPECT_FLOAT_EQ(t.m.Restraints[0].Calculated, 0.8f);
  EXPECT_NEAR(t.rc.State<Restraint_State>().Linear_wr2, wt * r * r, 1e-4);

  // A moment magnitude from components along the cell axes (Jbt 1).
  Restraint_Case u;
  u.ph.Jbt = 1;
  auto& at = u.m.atom(1);
  // Atoms with Mag 0 or 2 are passed over by the moment restraints, so the value must be another
  // one for this atom to take part.
  at.Mag = 1;
  at.P(model::Atom_Column::Rx) = 1.0f;
  at.P(model::Atom_Column::Ry) = 2.0f;
  at.P(model::Atom_Column::Rz) = 0.5f;
  // Only the first component is refined, which leaves VX(4) as the entry to check.
  u.refine(1, model::Atom_Column::Rx, 4, 1.0f);
  model::Soft_Moment mo;
  mo.Label = "A1";
  mo.Moment = 3.0f;
  mo.Sigma = 0.5f;
  u.ph.Moments = {mo};
  Apply_Geometric_Restraints(u.rc, 1.0f);
  const double ca = std::cos(80.0 * M_PI / 180), cb = std::cos(95.0 * M_PI / 180), cg = std::cos(105.0 * M_PI / 180);
  const double M[3] = {1.0, 2.0, 0.5};
  // The quadratic form with the metric written out: each pair of components enters twice with the
  // cosine of the angle between its axes. Here the magnitude is about 2.115, where right angles
  // would give 2.291.
  const double mm = std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2] + 2 * M[0] * M[1] * cg + 2 * M[0] * M[2] * cb + 2 * M[1] * M[2] * ca);
  const double g0 = (M[0] + M[1] * cg + M[2] * cb) / mm;
  // The factor 4 is the weight, 1 / 0.5 squared; with g0 near 0.207 the expected value is about
  // 0.73.
  EXPECT_NEAR(u.rc.Arrays.VX(4), 4.0 * (3.0 - mm) * g0, 1e-4);
  EXPECT_EQ(u.rc.State<Restraint_State>().Phases[0].Moments.Count, 1);
}

}  // namespace
}  // namespace engine::refine
