// The list route's set-up: the amplitude tables with their factors, the
// rebuild when the lists change, the radiation code and the failures.
#include "orbelin/structurefactors/list_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_sums.h"
#include "orbelin/structurefactors/single_reflection.h"
#include "orbelin/tables/xray_ff_table.h"

namespace orbelin::structurefactors {
namespace {

using testing::Atom;
using testing::Atoms;

const Atom_List two_atoms = Atoms({Atom("Sr1", "Sr", "Sr", {0, 0, 0}, 0.125f, 0.5f),
                                   Atom("O1", "O", "O", {0.21f, 0.33f, 0}, 0.5f, 0.8f)});
const Refl_Set three =
    testing::Reflections({{1, 1, 0}, {1, 0, 0}, {2, 0, 0}}, {0.0969f, 0.0685f, 0.137f});

float F0(const char* key, float s) {
  tables::Build_Xray_FF_Table();
  return tables::Xray_Form_Factor(tables::Xray_FF_Table[tables::Xray_FF_Row_Of(key) - 1], s);
}

// I 4/m: the inversion at the origin (c = 2) and two lattice points, m = 4.
TEST(ListTables, AmplitudesCarryTheMultiplicityFactor) {
  const Spg_Record i4m = testing::Group("I 4/m");
  Allocate_SF_Work_Arrays(three, two_atoms, i4m, "XRA", 1.5406f);
  ASSERT_FALSE(StrFactor_Error);
  EXPECT_TRUE(SF_Tables_Ready);
  const float fp_sr = -0.466f, fpp_sr = 1.820f;  // Cu column
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(AF0(i, 0), 4 * (F0("sr", three.Ref[i].S) + fp_sr));
  EXPECT_FLOAT_EQ(AFPP[0], 4 * fpp_sr);
  EXPECT_FLOAT_EQ(AFP[0], fp_sr);
  EXPECT_EQ(Lattice_Sum, (std::vector<float>{2, 0, 2}));  // 1 0 0 is forbidden

  Allocate_SF_Work_Arrays(three, two_atoms, i4m, "ELE");
  for (int i = 0; i < 3; ++i) {
    const float s = three.Ref[i].S;
    EXPECT_NEAR(AF0(i, 1), 4 * 0.023934f * (8 - F0("o", s)) / (s * s), 1e-5f * AF0(i, 1));
  }
  EXPECT_EQ(AFPP, std::vector<float>(2, 0.0f));

  Allocate_SF_Work_Arrays(three, two_atoms, testing::Group("P 21 21 21"), "NUC");
  EXPECT_FLOAT_EQ(AFP[0], 0.702f);  // plain Fermi lengths in a primitive acentric group
  EXPECT_FLOAT_EQ(AFP[1], 0.5803f);
  EXPECT_EQ(AF0(0, 0), 0.0f);

  Allocate_SF_Work_Arrays(three, two_atoms, testing::Group("P 21 21 21"), "XRA");
  EXPECT_FLOAT_EQ(AF0(2, 1), F0("o", three.Ref[2].S));  // no wavelength: f0 alone
}

TEST(ListTables, SummedOperatorsOfACentreOffTheOrigin) {
  const Spg_Record pnnn = testing::Group("P n n n:1");
  ASSERT_EQ(pnnn.Centre_Code, 0);
  std::span<const Sym_Operator> ops = Summed_Operators(pnnn);
  ASSERT_EQ(ops.size(), 2u * pnnn.Num_Ops);
  // Operator n + k is the centre applied to operator k: -R, 2 x_c - t.
  for (int k = 0; k < pnnn.Num_Ops; ++k)
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(ops[pnnn.Num_Ops + k].Rot[r][c], -ops[k].Rot[r][c]);
      const float t = 2 * pnnn.Centre_Coord[r] - ops[k].Tr[r];
      EXPECT_NEAR(std::remainder(ops[pnnn.Num_Ops + k].Tr[r] - t, 1.0f), 0.0f, 1e-6f);
    }
  EXPECT_EQ(Centric_Factor(pnnn), 1);
  EXPECT_EQ(Summed_Operators(testing::Group("I 4/m")).size(), 4u);
  EXPECT_EQ(Summed_Operators(Spg_Record{}).size(), 0u);
}

TEST(ListTables, RadiationCodeEverywhere) {
  const Spg_Record p1 = testing::Group("P -1");
  Refl_Set upper = three, lower = three;
  Init_StrFactors(two_atoms, p1, upper, "NUC");
  ASSERT_FALSE(StrFactor_Error);
  // "nuc" builds the neutron tables and runs the neutron sum.
  Allocate_SF_Work_Arrays(lower, two_atoms, p1, "nuc");
  Init_StrFactors(two_atoms, p1, lower, "nuc");
  ASSERT_FALSE(StrFactor_Error);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lower.Ref[i].A, upper.Ref[i].A);
  // An unknown code changes nothing and says which text it was.
  Refl_Set kept = upper;
  Init_StrFactors(two_atoms, p1, kept, "neutrons");
  EXPECT_NE(StrFactor_Error.message.find("\"neutrons\""), std::string::npos);
  EXPECT_EQ(kept.Ref, upper.Ref);
  Allocate_SF_Work_Arrays(three, two_atoms, p1, "  ");
  EXPECT_TRUE(StrFactor_Error);
}

// The tables remember what they were built for: a set-up of the other
// route, or other lists, group, radiation or wavelength, makes
// Init_StrFactors build them again, so the result is always that of a
// fresh set-up.
TEST(ListTables, InitRebuildsTablesOfOtherLists) {
  const testing::Reference_Structure& st = testing::Reference("C2/c");
  auto fresh = [](const testing::Reference_Structure& s, const Spg_Record& g, const char* rad,
                  std::optional<float> w) {
    Refl_Set set = s.Set();
    Allocate_SF_Work_Arrays(set, s.Atoms, g, rad, w);
    Init_StrFactors(s.Atoms, g, set, rad);
    return set;
  };
  const Refl_Set expected = fresh(st, st.Spg, "XRA", st.Wavelength);

  // Set_Form_Factors replaced AFP and AFPP after the list set-up.
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Refl_Set set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "XRA", st.Wavelength);
  EXPECT_EQ(set.Ref, expected.Ref);

  // Another reflection list of the same length.
  Refl_Set other = st.Set();
  std::reverse(other.Ref.begin(), other.Ref.end());
  Init_StrFactors(st.Atoms, st.Spg, other, "XRA", st.Wavelength);
  for (std::size_t i = 0; i < other.Ref.size(); ++i)
    EXPECT_EQ(other.Ref[i], expected.Ref[expected.Ref.size() - 1 - i]);

  // Another atom list of the same length, another group, radiation.
  testing::Reference_Structure swapped = st;
  swapped.Atoms.Atoms[2].Sfac_Symbol = "N";
  swapped.Atoms.Atoms[2].Chem_Symbol = "N";
  set = st.Set();
  Init_StrFactors(swapped.Atoms, st.Spg, set, "XRA", st.Wavelength);
  EXPECT_EQ(set.Ref, fresh(swapped, st.Spg, "XRA", st.Wavelength).Ref);
  const Spg_Record p2c = testing::Group("P 1 2/c 1");
  set = st.Set();
  Init_StrFactors(st.Atoms, p2c, set, "XRA", st.Wavelength);
  EXPECT_EQ(set.Ref, fresh(st, p2c, "XRA", st.Wavelength).Ref);
  set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "ELE");
  EXPECT_EQ(set.Ref, fresh(st, st.Spg, "ELE", std::nullopt).Ref);
  set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "XRA", 0.7093f);
  EXPECT_EQ(set.Ref, fresh(st, st.Spg, "XRA", 0.7093f).Ref);
  // Without a wavelength the one the tables were built with stays.
  set = st.Set();
  Init_StrFactors(st.Atoms, st.Spg, set, "XRA");
  EXPECT_EQ(set.Ref, fresh(st, st.Spg, "XRA", 0.7093f).Ref);
}

// A missing species leaves the tables without amplitudes for it: no sum
// runs on them and the records keep their values.
TEST(ListTables, NoSumOnIncompleteTables) {
  Atom_List atoms = two_atoms;
  atoms.Atoms[1].Sfac_Symbol = "Qq";
  Refl_Set set = three;
  set.Ref[0].Fc = 42;
  Allocate_SF_Work_Arrays(set, atoms, testing::Group("P 1"), "XRA");
  EXPECT_EQ(StrFactor_Error.message, "The Species qq   was not found");
  EXPECT_EQ(AF0(0, 0), 0.0f);
  Init_StrFactors(atoms, testing::Group("P 1"), set, "XRA");
  EXPECT_EQ(StrFactor_Error.message, "The Species qq   was not found");
  EXPECT_EQ(set.Ref[0].Fc, 42.0f);
}

// Electrons at s = 0: that reflection has no amplitude, the others are summed.
TEST(ListTables, ElectronOriginHasNoAmplitude) {
  Refl_Set set = testing::Reflections({{0, 0, 0}, {1, 0, 0}}, {0.0f, 0.1f});
  Allocate_SF_Work_Arrays(set, two_atoms, testing::Group("P 1"), "ELE");
  EXPECT_NE(StrFactor_Error.message.find("s = 0"), std::string::npos) << StrFactor_Error.message;
  EXPECT_EQ(AF0(0, 0), 0.0f);
  EXPECT_GT(AF0(1, 0), 0.0f);
  Init_StrFactors(two_atoms, testing::Group("P 1"), set, "ELE");
  EXPECT_EQ(set.Ref[0].Fc, 0.0f);
  EXPECT_GT(set.Ref[1].Fc, 0.0f);
}

TEST(ListTables, FailedAllocations) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {{"AF0", "Error on memory for AF0"},
               {"AFP", "Error on memory for AFP"},
               {"AFPP", "Error on memory for AFPP"},
               {"HR", "Error on memory for HR"},
               {"HTR", "Error on memory for HTR"},
               {"TH", "Error on memory for TH"},
               {"Aj", "Error in Memory for Aj(h)"},
               {"Bj", "Error in Memory for Bj(h)"},
               {"Lattice_Sum", "Error on memory for Lattice_Sum"}};
  const Spg_Record p1 = testing::Group("P 1");
  for (const auto& c : cases) {
    Refl_Set set = three;
    set.Ref[0].Fc = 42;
    detail::Failing_Allocation = c.name;
    Allocate_SF_Work_Arrays(set, two_atoms, p1, "XRA");
    EXPECT_EQ(StrFactor_Error.message, c.message);
    // Init_StrFactors, which builds the tables itself, stops there too.
    Init_StrFactors(two_atoms, p1, set, "XRA");
    detail::Failing_Allocation.clear();
    EXPECT_EQ(StrFactor_Error.message, c.message);
    EXPECT_EQ(set.Ref[0].Fc, 42.0f);
  }
}

TEST(ListTables, EmptyListsAndNoOperators) {
  Refl_Set empty;
  Init_StrFactors(two_atoms, testing::Group("P 1"), empty, "XRA");
  EXPECT_FALSE(StrFactor_Error);
  Refl_Set set = three;
  Init_StrFactors(Atom_List{}, testing::Group("P 1"), set, "XRA");
  for (const auto& r : set.Ref) {
    EXPECT_EQ(r.A, 0.0f);
    EXPECT_EQ(r.B, 0.0f);
    EXPECT_EQ(r.Fc, 0.0f);
    EXPECT_EQ(r.Phase, 0.0f);
  }
  set = three;
  Init_StrFactors(two_atoms, Spg_Record{}, set, "XRA");
  EXPECT_EQ(HR.cols(), 0u);
  for (const auto& r : set.Ref) EXPECT_EQ(r.Fc, 0.0f);
}

}  // namespace
}  // namespace orbelin::structurefactors
