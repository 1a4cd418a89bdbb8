// Exact operators, the closure of the coset representatives, the phase of a
// translation against k, the choice of G_k and its chain of generators.
#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/symmetry/element_symbols.h"
#include "tools/somneth/augmented_ops.h"
#include "tools/somneth/little_group.h"
#include "tools/somneth/run_fixture_test.h"
#include "tools/somneth/zak_irreps.h"

namespace tools::somneth::testing {
namespace {

Seitz_Operator Op(Mat3I r, Vec3I t) { return Seitz_Operator{r, t}; }

TEST(AugmentedOps, TranslationPhaseAgainstK) {
  struct Row {
    Vec3F k;
    Vec3I ta, tb;
    float phase;
  };
  const Row rows[] = {
      {{0.5f, 0, 0}, {12, 0, 0}, {0, 0, 0}, 6.0f},      // k.t = 1/4 turn
      {{0.5f, 0, 0}, {0, 0, 0}, {12, 0, 0}, 18.0f},     // k.t = -1/4 turn
      {{1.0f, 0, 0}, {24, 0, 0}, {0, 0, 0}, 0.0f},      // a whole turn
      {{0.3f, 0, 0}, {12, 0, 0}, {0, 0, 0}, 3.6f},      // incommensurate: not a whole 24th
  };
  for (const Row& r : rows) {
    Seitz_Operator a = Identity_Operator, b = Identity_Operator;
    a.tr = r.ta;
    b.tr = r.tb;
    EXPECT_NEAR(Translation_Phase24(r.k, a, b), r.phase, 1e-4) << r.k[0] << " " << r.ta[0] << " " << r.tb[0];
  }
  // k.t = 0.999996 turn: 23.9999 units, taken as 0.
  Seitz_Operator a = Identity_Operator;
  a.tr = {24, 0, 0};
  EXPECT_EQ(Translation_Phase24({0.999996f, 0, 0}, a, Identity_Operator), 0.0f);
}

TEST(AugmentedOps, ExtendingByAKnownGeneratorChangesNothing) {
  std::vector<Seitz_Operator> h = {Identity_Operator};
  const Seitz_Operator two = Op({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 12});
  ASSERT_TRUE(Extend_Group_Chain(two, h));
  ASSERT_EQ(h.size(), 2u);
  ASSERT_TRUE(Extend_Group_Chain(Op(two.rot, {6, 0, 0}), h));
  EXPECT_EQ(h.size(), 2u);
  // A matrix of infinite order never closes: the capacity ends it.
  std::vector<Seitz_Operator> g = {Identity_Operator};
  EXPECT_FALSE(Extend_Group_Chain(Op({{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), g));
  EXPECT_EQ(g.size(), 1u);
}

struct Coset_Case {
  const char* text;
  bool generators;
  int n_gen, n_coset;
  const char* standard = nullptr;  // the symbol of the table of standard groups
};

TEST(CosetRepresentatives, GeneratorsAndClosures) {
  const Coset_Case cases[] = {
      {"P 1", false, 0, 1},
      {"P -1", false, 1, 2},
      {"F m -3 m", false, 4, 48},
      {"F m -3 m", false, 5, 48, "F m -3 m"},
      {"P 63/m m c", false, 3, 24},
      {"P 63/m m c", false, 4, 24, "P 63/m m c"},
      {"x+1/2,y,-z;-x,-y,-z", true, 2, 4},
      {"-x,-y,z", true, 1, 2},
      {"-x,-y,z;-x,y,-z;", true, 2, 4},  // the empty text after the last ";" names nothing
  };
  for (const Coset_Case& c : cases) {
    SCOPED_TRACE(c.text);
    Coset_Data cd;
    std::ostringstream out;
    Group_Setup_Error err;
    Coset_Representatives(cd, out, c.text, c.generators,
                          c.standard ? std::optional<std::string>(c.standard) : std::nullopt, err);
    ASSERT_FALSE(err.failed) << err.lines[0];
    EXPECT_EQ(static_cast<int>(cd.Gen_Ops.size()), c.n_gen);
    ASSERT_EQ(static_cast<int>(cd.Cosets.size()), c.n_coset);
    EXPECT_EQ(cd.Cosets[0], Identity_Operator);
    // Every rotation once.
    for (std::size_t i = 0; i < cd.Cosets.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(cd.Cosets[i].rot, cd.Cosets[j].rot);
    // Each row of the listing shows the symbol of its own representative.
    for (std::size_t i = 0; i < cd.Cosets.size(); ++i) {
      const std::string row = " (" + I(static_cast<long long>(i + 1), 3) + ")   " +
                              Pad(orbelin::symmetry::SymOp_Text_To_Symbol(cd.Coset_Texts[i]), 40) +
                              Trim_Right_String(cd.Coset_Texts[i]);
      EXPECT_NE(out.str().find(row + "\n"), std::string::npos) << row;
    }
  }
}

TEST(CosetRepresentatives, GeneratorTextsCutAtSemicolons) {
  Coset_Data cd;
  std::ostringstream out;
  Group_Setup_Error err;
  Coset_Representatives(cd, out, "-x,-y,z;-x,y,-z;", true, std::nullopt, err);
  ASSERT_EQ(cd.Gen_Texts.size(), 3u);
  EXPECT_EQ(Trim_Right_String(cd.Gen_Texts[0]), "-x,-y,z");
  EXPECT_EQ(Trim_Right_String(cd.Gen_Texts[2]), "");
  EXPECT_EQ(cd.Gen_Texts[0].size(), 30u);
}

TEST(CosetRepresentatives, InversionAwayFromTheOrigin) {
  // F d -3 m in origin choice 1: the inversion generator carries (1/4,1/4,1/4).
  Coset_Data cd;
  std::ostringstream out;
  Group_Setup_Error err;
  Coset_Representatives(cd, out, "F d -3 m:1", false, std::nullopt, err);
  ASSERT_FALSE(err.failed);
  ASSERT_EQ(cd.Spg.Centre_Code, 0);
  EXPECT_EQ(cd.Gen_Ops.back().rot, (Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(cd.Gen_Ops.back().tr, (Vec3I{6, 6, 6}));
  EXPECT_EQ(cd.Cosets.size(), 48u);
}

TEST(CosetRepresentatives, InvalidGroupsAreReported) {
  for (const auto& [text, gen] : {std::pair{"P 7", false}, std::pair{"Q 1", false}, std::pair{"x,y", true},
                                  std::pair{"x,y,z;-x,-y,z;-x,y,-z;z,x,y;y,x,z;-x,-y,-z;x,y,-z;y,z,x;z,y,x", true}}) {
    SCOPED_TRACE(text);
    Coset_Data cd;
    std::ostringstream out;
    Group_Setup_Error err;
    Coset_Representatives(cd, out, text, gen, std::nullopt, err);
    ASSERT_TRUE(err.failed);
    EXPECT_NE(err.lines[0].find(" not determined!"), std::string::npos);
  }
}

TEST(LittleGroup, ReciprocalLatticeOfTheCentredCell) {
  const Mat3I two_x = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const Mat3I inv = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  // k R - k = (0, 0, -1): a reciprocal vector of C, not of I.
  EXPECT_TRUE(K_Invariant({0, 0, 0.5f}, two_x, "mC"));
  EXPECT_FALSE(K_Invariant({0, 0, 0.5f}, two_x, "tI"));
  // hR: -u + v + w divisible by 3; hP: any integral vector.
  EXPECT_FALSE(K_Invariant({0, 0, 0.5f}, inv, "hR"));
  EXPECT_TRUE(K_Invariant({0, 0, 1.5f}, inv, "hR"));
  EXPECT_TRUE(K_Invariant({0, 0, 0.5f}, inv, "hP"));
  // 0.99995 counts as the integer 1, 0.9998 does not.
  EXPECT_TRUE(K_Invariant({0.499975f, 0, 0}, inv, "oP"));
  EXPECT_FALSE(K_Invariant({0.4999f, 0, 0}, inv, "oP"));
}

TEST(LittleGroup, ChainOfFm3mAtGammaAndOfTheTrivialGroup) {
  Coset_Data cd;
  std::ostringstream out;
  Group_Setup_Error err;
  Coset_Representatives(cd, out, "F m -3 m", false, std::nullopt, err);
  const Gk_Chain ch = Select_Little_Group({0, 0, 0}, cd.Cosets, "cF");
  ASSERT_TRUE(ch.Complete);
  EXPECT_EQ(ch.Order, 48);
  ASSERT_EQ(ch.Steps(), 5);
  // Diagonal twofold axes, then a threefold one, then a twofold one along a
  // face diagonal, the inversion last.
  const auto diag = [](const Mat3I& r) { return r[0][1] == 0 && r[0][2] == 0 && r[1][2] == 0 && r[1][0] == 0; };
  EXPECT_TRUE(diag(ch.Ops[static_cast<std::size_t>(ch.Chain[1])].rot));
  EXPECT_TRUE(diag(ch.Ops[static_cast<std::size_t>(ch.Chain[2])].rot));
  const Mat3I& three = ch.Ops[static_cast<std::size_t>(ch.Chain[3])].rot;
  EXPECT_EQ(three[0][0] + three[1][1] + three[2][2], 0);
  EXPECT_EQ(ch.Ops[static_cast<std::size_t>(ch.Chain[5])].rot, (Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  std::ostringstream listing;
  std::vector<float> phases;
  const Gk_Chain again = Little_Group_Generators(listing, "CF", "GM", {0, 0, 0}, cd.Cosets, phases);
  EXPECT_EQ(again.Chain, ch.Chain);
  EXPECT_EQ(phases, std::vector<float>(5, 0.0f));
  EXPECT_NE(listing.str().find(" The little group can be generated from the following 5 elements:-"), std::string::npos);

  // A vector that only the identity leaves invariant: one short heading, one
  // generator line with the identity, one irrep of dimension 1.
  const Gk_Chain one = Select_Little_Group({0.1f, 0.2f, 0.3f}, cd.Cosets, "cF");
  EXPECT_EQ(one.Order, 1);
  std::ostringstream l1;
  Write_Chain_Generators(l1, one, "GP");
  EXPECT_NE(l1.str().find("following elements: \n\n  => GENk(1): x,y,z\n"), std::string::npos);
  const Zak_Result z = Zak_Irreps({0.1f, 0.2f, 0.3f}, one.Chain, one.Ops);
  ASSERT_EQ(z.Irreps.size(), 1u);
  EXPECT_EQ(z.Irreps[0].Dim, 1);
  EXPECT_EQ(z.Order_Reached, 1);
  EXPECT_EQ(z.Irreps[0].Char_Mod[0], 1.0f);
}

TEST(Zak, ModulusAndPhaseAroundTheCircle) {
  struct Row {
    std::complex<float> z;
    float mod, phase;
  };
  // Also small moduli: the phase is the angle of the number, whatever its size.
  const Row rows[] = {{{-1, 0}, 1, 12}, {{0, -1}, 1, 18}, {{0, 0}, 0, 0}, {{0.5f, 0.866025f}, 1, 4},
                      {{-0.01f, -0.01f}, 0.0141421f, 15}, {{0.03f, -0.0001f}, 0.03f, 23.98727f}};
  for (const Row& r : rows) {
    float m = 0, p = 0;
    Modulus_And_Phase(r.z, m, p);
    EXPECT_NEAR(m, r.mod, 1e-5);
    EXPECT_NEAR(p, r.phase, 1e-3) << r.z;
  }
}

TEST(Zak, RowEchelonLeavesNearlyNullColumnsFree) {
  using C = std::complex<float>;
  // Column 2 is below 1e-6 after scaling: free, although not exactly zero.
  std::vector<C> a = {C(1, 0), C(5e-8f, 0), C(2, 0), C(0, 0), C(1e-8f, 0), C(0, 1)};
  const std::vector<int> piv = Row_Echelon_Complex(a, 2, 3);
  EXPECT_EQ(piv, (std::vector<int>{0, 2}));
  EXPECT_EQ(a[0], C(1, 0));
  EXPECT_EQ(a[2], C(0, 0));
  EXPECT_EQ(a[5], C(1, 0));
}

}  // namespace
}  // namespace tools::somneth::testing
