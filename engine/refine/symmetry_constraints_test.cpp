/*
 * Runs Set_Phase_Symmetry_Constraints on small hand-made models and checks the codewords, values
 * and console text it leaves. Phase_Case sets up one phase with its space group, Laue index and
 * cell; each test then adds atoms, codewords and commands, makes the single call and reads the
 * same model back. A codeword is ten times the parameter number plus the multiplier, so the
 * expected numbers depend on the highest number present before the call and on the order in which
 * the rules hand out new ones.
 */
#include "engine/refine/symmetry_constraints.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/refine/codewords.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/construction.h"

namespace engine::refine {
namespace {

using testing::add_atom;
using testing::Test_Context;

// Two patterns, one phase of the group with automatic numbering.
struct Phase_Case : Test_Context {
  // Both references point into rc of the base class, which is built first with one phase, so
  // phase(1) already exists here.
  model::PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(1);
  explicit Phase_Case(const std::string& symbol, int npatt = 2) : Test_Context(npatt, 1) {
    m.Aut = true;
    orbelin::symmetry::Set_SpaceGroup(symbol, ph.Spg);
    ph.Laue = orbelin::symmetry::Laue_Symbol_Index(ph.Spg.Laue_Class);
    // The 100 degree angle makes the reciprocal element [0][2] nonzero, so the beta13 check
    // compares more than zeros.
    orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 100, 90}, ph.Cell, 'A');
    ph.Cell_Stored = true;
  }
  // Returns the atom's number counted from 1, not a reference: the insertion can move the records,
  // so take references from m.atom() only after the last atom is added.
  int atom(const std::string& label, orbelin::Vec3F x, int n_t = 0, const std::string& typ = "") {
    const int a = add_atom(m, 1, label, n_t);
    m.atom(a).Typ = typ;
    for (int k = 0; k < 3; ++k) m.atom(a).P(model::Atom_Column::X + k) = x[static_cast<std::size_t>(k)];
    return a;
  }
};

TEST(SymmetryConstraints, NegativeVectorsAndDlim) {
  // Both settings are tried because the doubling of the vectors and DLIM act without automatic
  // numbering too; only the numbers in the codewords differ.
  for (bool aut : {true, false}) {
    Phase_Case t("P 1 21/C 1");
    t.m.Aut = aut;
    t.m.pattern(1).slot(model::Pattern_Slot::Zero).code = 51.0f;  // Maximum_Lcode 5
    t.ph.Minus_K = 'Y';
    t.ph.Nvk = 2;
    t.ph.Vectors.resize(2);
    t.ph.Vectors[0].K = {0.5f, 0.25f, 0.0f};
    t.ph.Vectors[0].Code = {0.0f, 1.0f, 0.0f};
    t.ph.Name = "Phase DLIM 2 1.5 DLIM 5 2.0 DLIM x";
    Set_Phase_Symmetry_Constraints(t.rc);
    EXPECT_EQ(t.ph.Nvk, 4);
    EXPECT_TRUE(t.ph.Nvk_Doubled);
    ASSERT_EQ(t.ph.Vectors.size(), 4u);
    // The negatives follow the given vectors, so with two given, index 2 is minus index 0.
    EXPECT_FLOAT_EQ(t.ph.Vectors[2].K[1], -0.25f);
    // Number 5 is taken, so the bare 1.0 becomes 10 * 6 + 1 = 61; without numbering it stays 1.0.
    EXPECT_FLOAT_EQ(t.ph.Vectors[0].Code[1], aut ? 61.0f : 1.0f);
    // The opposite vector shares the parameter with the sign reversed, so that k and -k stay
    // opposite as it shifts.
    EXPECT_FLOAT_EQ(t.ph.Vectors[2].Code[1], aut ? -61.0f : -1.0f);
    EXPECT_FLOAT_EQ(t.m.phase_pattern(1, 2).Dlim, 1.5f);
    const std::string out = t.text();
    EXPECT_NE(out.find(" Values of n_pat and dlim:    2    1.5000"), std::string::npos) << out;
    // Pattern 5 does not exist, "x" cannot be read: both refused.
    std::size_t warnings = 0;
    for (std::size_t p = out.find("Dlim not applied!"); p != std::string::npos; p = out.find("Dlim not applied!", p + 1)) ++warnings;
    EXPECT_EQ(warnings, 2u);
  }
}

// Without automatic numbering no command and no site constraint acts; the
// global tolerance is back afterwards.
TEST(SymmetryConstraints, NothingElseWithoutAutomaticNumbering) {
  Phase_Case t("P -1");
  t.m.Aut = false;
  const int a = t.atom("Fe1", {0.0f, 0.0f, 0.0f});
  // The atom sits on the inversion centre at the origin, where the site constraints would clear
  // this codeword if they acted.
  t.m.atom(a).C(model::Atom_Column::X) = 21.0f;
  t.ph.Name = "Ph VARY xyz";
  // Differs from the 0.001 used during the call, so a tolerance left unrestored would show.
  orbelin::math::Set_Tolerance(2e-5f);
  Set_Phase_Symmetry_Constraints(t.rc);
  EXPECT_FLOAT_EQ(t.m.atom(a).C(model::Atom_Column::X), 21.0f);
  EXPECT_FLOAT_EQ(t.m.atom(a).C(model::Atom_Column::Y), 0.0f);
  EXPECT_FLOAT_EQ(orbelin::math::Global_Tolerance, 2e-5f);
  // The tolerance is global to the process, and later tests would inherit 2e-5 without this reset.
  orbelin::math::Set_Default_Tolerance();
}

TEST(SymmetryConstraints, VaryFixAndSiteConstraints) {
  Phase_Case t("P 1 21/C 1");
  t.ph.Name = "Phase VARY xyz 0.5 FIX cell";
  const int fe = t.atom("Fe1", {0.1f, 0.2f, 0.3f});
  const int inv = t.atom("O1", {0.5f, 0.0f, 0.5f});  // an inversion centre
  // Number 3 raises the starting maximum although the site constraint then clears this codeword; 3
  // is not given out again.
  t.m.atom(inv).C(model::Atom_Column::X) = 31.0f;
  for (int s = 0; s < 6; ++s) t.m.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_A + s).code = 1.0f;
  Set_Phase_Symmetry_Constraints(t.rc);
  auto& f = t.m.atom(fe);
  // 10 * 4 + 0.5: the 0.5 after VARY xyz becomes the multiplier.
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::X), 40.5f);  // Maximum_Lcode 3, new numbers from 4
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::Y), 50.5f);
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::Z), 60.5f);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.m.atom(inv).C(model::Atom_Column::X + k), 0.0f);
  for (int s = 0; s < 6; ++s) EXPECT_FLOAT_EQ(t.m.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_A + s).code, 0.0f);
}

TEST(SymmetryConstraints, LabelListsSameSiteAndSame) {
  Phase_Case t("P 1 21/C 1");
  t.ph.Commands = {"VARY xyz_Fe1 b_O2", "FIX z_Fe1", "SAME_Biso Fe -0.5 O 0.6",
                   "FIX_Typ Cu"};
  const int fe = t.atom("Fe1", {0.1f, 0.2f, 0.3f}, 0, "Fe");
  const int fe2 = t.atom("Fe2", {0.1f, 0.2f, 0.3f}, 0, "Fe");
  const int o2 = t.atom("O2", {0.3f, 0.1f, 0.2f}, 0, "O");
  const int cu = t.atom("Cu1", {0.7f, 0.1f, 0.2f}, 0, "Cu");
  // Three different B values let the checks below tell a value that was set from one that was
  // kept.
  t.m.atom(fe).P(model::Atom_Column::Biso) = 0.2f;
  t.m.atom(fe2).P(model::Atom_Column::Biso) = 0.3f;
  t.m.atom(o2).P(model::Atom_Column::Biso) = 0.4f;
  t.m.atom(fe2).C(model::Atom_Column::X) = 0.0f;
  t.m.atom(cu).C(model::Atom_Column::Occ) = 21.0f;
  Set_Phase_Symmetry_Constraints(t.rc);
  // Maximum_Lcode starts at 2 (Cu's occupancy).  SAME: two new numbers (3,
  // 4); VARY xyz_Fe1: x, y of Fe1 numbered (5, 6), z fixed by FIX z_Fe1;
  // b_O2: its B numbered (7), then SAME gives O the second number.
  auto& f = t.m.atom(fe);
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::X), 51.0f);
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::Y), 61.0f);
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::Z), 0.0f);
  // The minus sign in "Fe -0.5" makes 0.5 the new B value; the unsigned 0.6 for O leaves O2 at
  // 0.4.
  EXPECT_FLOAT_EQ(f.P(model::Atom_Column::Biso), 0.5f);
  EXPECT_FLOAT_EQ(f.C(model::Atom_Column::Biso), 31.0f);
  // Fe2 sits on Fe1's site: its position and B codeword are Fe1's.
  auto& f2 = t.m.atom(fe2);
  EXPECT_FLOAT_EQ(f2.C(model::Atom_Column::X), 51.0f);
  EXPECT_FLOAT_EQ(f2.C(model::Atom_Column::Biso), 31.0f);
  EXPECT_FLOAT_EQ(f2.P(model::Atom_Column::Biso), 0.3f);  // the same-site rule comes before SAME
  EXPECT_FLOAT_EQ(t.m.atom(o2).C(model::Atom_Column::Biso), 41.0f);
  EXPECT_FLOAT_EQ(t.m.atom(o2).P(model::Atom_Column::Biso), 0.4f);
  EXPECT_FLOAT_EQ(t.m.atom(cu).C(model::Atom_Column::Occ), 0.0f);  // FIX_ type Cu
  // The sign is blanked once it has been used, so the command keeps its length.
  EXPECT_EQ(t.ph.Commands[2], "SAME_Biso Fe  0.5 O 0.6");
}

TEST(SymmetryConstraints, IsotropicToAnisotropic) {
  Phase_Case t("P 1");
  // The negative N_t asks for the conversion to betas and comes back as 2.
  const int a = t.atom("Fe1", {0.1f, 0.2f, 0.3f}, -2);
  t.m.atom(a).P(model::Atom_Column::Biso) = 0.8f;
  t.m.atom(a).C(model::Atom_Column::Biso) = 21.0f;
  Set_Phase_Symmetry_Constraints(t.rc);
  auto& at = t.m.atom(a);
  EXPECT_EQ(at.N_t, 2);
  EXPECT_FLOAT_EQ(at.P(model::Atom_Column::Biso), 0.0f);
  EXPECT_FLOAT_EQ(at.C(model::Atom_Column::Biso), 0.0f);
  const auto& g = t.ph.Cell.GR;
  // B / 4 = 0.8 / 4 = 0.2 is the factor on the reciprocal metric.
  EXPECT_FLOAT_EQ(at.P(model::Atom_Column::Beta11), 0.2f * g[0][0]);
  EXPECT_FLOAT_EQ(at.P(model::Atom_Column::Beta13), 0.2f * g[0][2]);
  EXPECT_FLOAT_EQ(at.C(model::Atom_Column::Beta11), 21.0f);
  // The remainder by 10 is the multiplier, whatever number was given.
  for (int k = 1; k < 6; ++k)  // numbered
    EXPECT_FLOAT_EQ(std::fmod(at.C(model::Atom_Column::Beta11 + k), 10.0f), 1.0f) << k;
  // Beta11 keeps number 2 from B, so beta22 takes the next one, 3.
  EXPECT_FLOAT_EQ(at.C(model::Atom_Column::Beta22), 31.0f);
}

}  // namespace
}  // namespace engine::refine
