// The list sums and fills: phases, the centric neutron case, the thermal
// type, the update after a few atoms change and its checks.
#include "orbelin/structurefactors/list_sums.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_tables.h"

namespace orbelin::structurefactors {
namespace {

using testing::Atom;
using testing::Atoms;

// One atom, one reflection, tables set by hand: the sums alone.
void One_Entry_Tables(float af0, float afp, float afpp, float th, float aj, float bj) {
  AF0 = Matrix<float>(1, 1, af0);
  AFP.assign(1, afp);
  AFPP.assign(1, afpp);
  TH = Matrix<float>(1, 1, th);
  Aj = Matrix<float>(1, 1, aj);
  Bj = Matrix<float>(1, 1, bj);
  Lattice_Sum.clear();
}

TEST(ListSums, PhaseWithinAFullTurn) {
  const Atom_List one = Atoms({Atom("A", "O", "O", {})});
  Refl_Set set = testing::Reflections({{1, 0, 0}}, {0.1f});
  const struct {
    float a, b, phase;
  } cases[] = {{std::cos(-30 * 3.14159265f / 180), std::sin(-30 * 3.14159265f / 180), 330},
               {-1, 0, 180},
               {-1, -0.0f, 180},
               {0, 0, 0},
               {1, -1e-9f, 0},
               {0, -2, 270}};
  for (const auto& c : cases) {
    One_Entry_Tables(1, 0, 0, 1, c.a, c.b);
    Sum_StrFactors_Xray(set, one, 1);
    EXPECT_NEAR(set.Ref[0].Phase, c.phase, 2e-4f) << c.a << " " << c.b;
    EXPECT_GE(set.Ref[0].Phase, 0.0f);
    EXPECT_LT(set.Ref[0].Phase, 360.0f);
    EXPECT_FALSE(std::signbit(set.Ref[0].Phase));
  }
}

TEST(ListSums, CentricNeutronsHaveTheSignOfA) {
  const Atom_List one = Atoms({Atom("A", "O", "O", {})});
  Refl_Set set = testing::Reflections({{1, 0, 0}}, {0.1f});
  for (auto [a, phase] : {std::pair{-3.5f, 180.0f}, std::pair{0.0f, 0.0f}, std::pair{2.0f, 0.0f}}) {
    One_Entry_Tables(0, a, 0, 1, 1, 5);  // Bj is not read with the centre at the origin
    Sum_StrFactors_Neutron(set, one, 2);
    EXPECT_EQ(set.Ref[0].A, a);
    EXPECT_EQ(set.Ref[0].B, 0.0f);
    EXPECT_EQ(set.Ref[0].Fc, std::fabs(a));
    EXPECT_EQ(set.Ref[0].Phase, phase);
  }
}

// With the centre at the origin and f'' the imaginary part is
// sum AFPP TH Aj.
TEST(ListSums, CentricXraysWithAnomalousTerms) {
  const Atom_List one = Atoms({Atom("A", "O", "O", {})});
  Refl_Set set = testing::Reflections({{1, 0, 0}}, {0.1f});
  One_Entry_Tables(10, 0, 2, 0.5f, 3, 7);
  Sum_StrFactors_Xray(set, one, 2);
  EXPECT_EQ(set.Ref[0].A, 15.0f);
  EXPECT_EQ(set.Ref[0].B, 3.0f);
  Sum_StrFactors_Xray(set, one, 1);
  EXPECT_EQ(set.Ref[0].A, 15.0f - 7.0f);
  EXPECT_EQ(set.Ref[0].B, 35.0f + 3.0f);
}

// Only the exact lower-case "aniso" selects the anisotropic factor; Bj stays
// zero with the centre at the origin; Biso 0 and occupancy 1 give TH = 1.
TEST(ListSums, FillsOfThermalTypesAndCentricGroups) {
  Atom_Record aniso = Atom("A", "O", "O", {0.1f, 0.2f, 0.3f});
  aniso.Aniso = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  Atom_Record upper = aniso, iso = aniso;
  aniso.Thermal_Kind = "aniso";
  upper.Thermal_Kind = "ANISO";
  iso.Thermal_Kind = "isotr";
  const Atom_List atoms = Atoms({aniso, upper, iso});
  const Spg_Record p1 = testing::Group("P -1");
  Refl_Set set = testing::Reflections({{1, 2, 3}, {4, 0, 1}}, {0.3f, 0.4f});
  Init_StrFactors(atoms, p1, set, "XRA");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Aj(i, 1), Aj(i, 2));
    EXPECT_NE(Aj(i, 0), Aj(i, 2));
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(Bj(i, j), 0.0f);
      EXPECT_EQ(TH(i, j), 1.0f);
    }
  }
}

// "CO" and "TH" after changes give what a full calculation gives; the mode
// is read in upper case, another mode changes no table but still sums.
TEST(ListSums, UpdateEqualsAFullRefill) {
  for (const char* name : {"P212121", "C2/c", "Pnnn:1"}) {
    SCOPED_TRACE(name);
    testing::Reference_Structure st = testing::Reference(name);
    Refl_Set set = st.Set();
    Allocate_SF_Work_Arrays(set, st.Atoms, st.Spg, "XRA", st.Wavelength);
    Init_StrFactors(st.Atoms, st.Spg, set, "XRA");
    // Move two atoms (one of them anisotropic) and change their betas.
    for (int j : {0, 1}) {
      st.Atoms.Atoms[j].X[0] += 0.013f;
      st.Atoms.Atoms[j].X[2] -= 0.021f;
      st.Atoms.Atoms[j].Aniso[0] *= 1.5f;
    }
    const std::vector<int> moved = {2, 1};
    Update_StrFactors(set, st.Atoms, st.Spg, moved, 2);
    ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
    const Matrix<float> aj = Aj, bj = Bj;
    Refl_Set full = st.Set();
    Init_StrFactors(st.Atoms, st.Spg, full, "XRA");
    EXPECT_EQ(aj, Aj);
    EXPECT_EQ(bj, Bj);
    EXPECT_EQ(set.Ref, full.Ref);

    st.Atoms.Atoms[3].Occ *= 0.7f;
    st.Atoms.Atoms[3].Biso += 0.4f;
    const std::vector<int> changed = {4};
    Update_StrFactors(set, st.Atoms, st.Spg, changed, 1, "th", "xra");
    const Matrix<float> th = TH;
    full = st.Set();
    Init_StrFactors(st.Atoms, st.Spg, full, "XRA");
    EXPECT_EQ(th, TH);
    EXPECT_EQ(set.Ref, full.Ref);

    // "XY": no table changes, the sum runs (here on unchanged tables).
    set.Ref[0].Fc = -1;
    Update_StrFactors(set, st.Atoms, st.Spg, changed, 1, "XY", "XRAY");
    EXPECT_EQ(set.Ref, full.Ref);
  }
}

TEST(ListSums, UpdateChecksItsAtomNumbers) {
  const testing::Reference_Structure& st = testing::Reference("P212121");
  Refl_Set set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "XRA", st.Wavelength);
  const Matrix<float> aj = Aj;
  const Refl_Set before = set;
  Atom_List moved = st.Atoms;
  moved.Atoms[0].X[0] += 0.1f;
  const std::vector<int> numbers = {1, 6};
  Update_StrFactors(set, moved, st.Spg, numbers, 2);
  EXPECT_NE(StrFactor_Error.message.find("atom number 6 (entry 2)"), std::string::npos)
      << StrFactor_Error.message;
  EXPECT_EQ(Aj, aj);
  EXPECT_EQ(set.Ref, before.Ref);
  Update_StrFactors(set, moved, st.Spg, numbers, 3);
  EXPECT_NE(StrFactor_Error.message.find("count 3"), std::string::npos);
  Update_StrFactors(set, moved, st.Spg, numbers, 1, "CO", "neutrons");
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_EQ(Aj, aj);
}

// Tables of other lists: the update falls back to a full calculation.
TEST(ListSums, UpdateOnTablesOfOtherListsRefillsThem) {
  const testing::Reference_Structure& st = testing::Reference("I4/m");
  Refl_Set set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "NUC");
  const Refl_Set neutrons = set;
  Init_StrFactors(st.Atoms, st.Spg, set, "XRA");
  const std::vector<int> none;
  Update_StrFactors(set, st.Atoms, st.Spg, none, 0, "CO", "NUC");
  EXPECT_FALSE(StrFactor_Error);
  EXPECT_EQ(set.Ref, neutrons.Ref);
}

TEST(ListSums, GaussianFormFactor) {
  EXPECT_FLOAT_EQ(Gauss4_Form_Factor(0.0f, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.5f), 10.5f);
  EXPECT_FLOAT_EQ(Gauss4_Form_Factor(0.5f, {1, 0, 0, 0}, {4, 0, 0, 0}, 0.0f), std::exp(-1.0f));
}

}  // namespace
}  // namespace orbelin::structurefactors
