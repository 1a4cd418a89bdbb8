/*
 * Tests the equivalence of propagation vectors, the group G_k with its star, and the printed
 * report. Groups are built from their symbols by the Group helper and passed to Build_K_Group, and
 * the resulting record is checked directly or through the functions that read it. The star test
 * rests on counting: the operators must be divided among the arms without loss or repetition.
 * Several tests rebuild the same record, so they also depend on Build_K_Group clearing it first.
 */
#include "orbelin/reflections/propagation_vectors.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "orbelin/reflections/reference_settings_test_support.h"

namespace orbelin::reflections {
namespace {

using testing::Group;

TEST(PropagationVectors, EquivalenceModuloTheCentredLattice) {
  EXPECT_TRUE(K_Equiv({0.5f, 0, 0}, {-0.5f, 0, 0}, "P"));
  EXPECT_FALSE(K_Equiv({0.5f, 0, 0}, {-0.5f, 0, 0}, "I"));
  EXPECT_TRUE(K_Equiv({0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "I"));
  EXPECT_TRUE(K_Equiv({0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "C"));
  EXPECT_FALSE(K_Equiv({0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "A"));
  // A lower-case letter counts as its capital: the difference (1, 0, -1) has h + l = 0, which B
  // allows.
  EXPECT_TRUE(K_Equiv({1, 0, 0}, {0, 0, 1}, "b"));
  EXPECT_TRUE(K_Equiv({1.5f, 1, 0}, {0.5f, 0, 0}, "R"));  // -h + k + l = 0
  EXPECT_FALSE(K_Equiv({1.5f, 0, 0}, {0.5f, 0, 0}, "R"));
  EXPECT_FALSE(K_Equiv({0.3f, 0, 0}, {-0.3f, 0, 0}, "P"));
  EXPECT_TRUE(K_Minus_K_Equivalent({0.5f, 0.5f, 0.5f}, "F"));
  EXPECT_FALSE(K_Minus_K_Equivalent({0.5f, 0.5f, 0.5f}, "I"));
  EXPECT_FALSE(K_Minus_K_Equivalent({0.5f, 0, 0}, "F"));
  EXPECT_TRUE(K_Minus_K_Equivalent({0.5f, 0, 0}, "P"));
  EXPECT_FALSE(K_Minus_K_Equivalent({0.3f, 0, 0}, "P"));
  EXPECT_EQ(K_Minus_K_Equivalent({0.5f, 0.5f, 0}, "c"), K_Minus_K_Equivalent({0.5f, 0.5f, 0}, "C"));
  EXPECT_TRUE(K_Minus_K_Equivalent({0.5f, 0.5f, 0.0f}, " I"));
  // 2k = (1, 0, 0) is integral, but an unknown lattice letter makes nothing equivalent.
  EXPECT_FALSE(K_Minus_K_Equivalent({0.5f, 0, 0}, "X"));
}

// Expected number of arms in the star and of operators in G_k for a vector k of the named group.
struct Star_Case {
  const char* symbol;
  Vec3F k;
  int arms;
  int ngk;
};

TEST(PropagationVectors, StarsOfTextbookVectors) {
  const std::vector<Star_Case> cases = {
      {"F m -3 m", {1, 0, 0}, 3, 16},           // X
      {"F m -3 m", {0.5f, 0.5f, 0.5f}, 4, 12},  // L
      {"F m -3 m", {1, 0.5f, 0}, 6, 8},         // W
      {"F m -3 m", {0, 0, 0}, 1, 48},           // Gamma
      {"P m -3 m", {0.5f, 0.5f, 0.5f}, 1, 48},  // R
      {"P m -3 m", {0.5f, 0, 0}, 3, 16},        // X of the primitive cube
      {"P m -3 m", {0.1f, 0.2f, 0.3f}, 48, 1},  // general vector
      {"I m -3 m", {1, 0, 0}, 1, 48},           // H
      {"P 4 m m", {0, 0, 0.3f}, 1, 8},         {"P 1", {0.2f, 0.1f, 0.4f}, 1, 1},
  };
  for (const Star_Case& c : cases) {
    const symmetry::Spg_Record spg = Group(c.symbol);
    K_Group_Record gk;
    Build_K_Group(c.k, spg, gk);
    EXPECT_EQ(gk.N_Star, c.arms) << c.symbol;
    EXPECT_EQ(gk.Ngk, c.ngk) << c.symbol;
    // |G| = |G_k| x arms over the point operations.
    const int point_ops = spg.Centre_Code == 1 ? spg.Num_Ops : 2 * spg.Num_Ops;
    EXPECT_EQ(gk.Ngk * gk.N_Star, point_ops) << c.symbol;
    // Every operator sends k to exactly one arm; the arms are distinct.
    std::set<int> seen;
    for (int i = 0; i < gk.N_Star; ++i) {
      const int g = gk.Gk_Ops[static_cast<std::size_t>(K_Group_Record::max_ops - 1 - i)];
      // The identity is not entered in Coset_Ops, so the top of column 0 stays 0, while the other
      // columns start with the generator stored at the back of Gk_Ops.
      EXPECT_EQ(gk.Coset_Ops[0][static_cast<std::size_t>(i)], i == 0 ? 0 : g);
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(K_Equiv(gk.Star_K[static_cast<std::size_t>(i)],
                             gk.Star_K[static_cast<std::size_t>(j)], spg.Lattice_Letter));
      for (int r = 0; r < K_Group_Record::max_arms; ++r) {
        const int op = gk.Coset_Ops[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
        if (op != 0) {
          // insert reports false for an operator already seen, which would mean it was assigned to
          // two places.
          EXPECT_TRUE(seen.insert(op).second) << c.symbol << " op " << op;
        }
      }
    }
    // One less than the number of point operations, because the identity is missing from the
    // table.
    EXPECT_EQ(static_cast<int>(seen.size()), point_ops - 1) << c.symbol;
  }
}

TEST(PropagationVectors, MinusKAndRebuilds) {
  K_Group_Record gk;
  const symmetry::Spg_Record p1 = Group("P 1");
  // 2k = (1, 0, 1) is a lattice vector, so k and -k are equivalent even though P 1 has no
  // inversion.
  Build_K_Group({0.5f, 0, 0.5f}, p1, gk);
  EXPECT_TRUE(gk.Minus_K_Equivalent);
  Build_K_Group({0.3f, 0, 0}, p1, gk);
  EXPECT_FALSE(gk.Minus_K_Equivalent);
  // A centric group tests k against -k with the inversion.
  const symmetry::Spg_Record pm3m = Group("P m -3 m");
  Build_K_Group({0.3f, 0, 0}, pm3m, gk);
  EXPECT_FALSE(gk.Minus_K_Equivalent);
  EXPECT_EQ(gk.N_Star, 6);
  // This star has 3 arms where the previous one had 6. The comparison with a record built from
  // scratch shows that no entries of the longer star remain.
  Build_K_Group({0.5f, 0, 0}, pm3m, gk);
  EXPECT_TRUE(gk.Minus_K_Equivalent);
  K_Group_Record once;
  Build_K_Group({0.5f, 0, 0}, pm3m, once);
  EXPECT_EQ(gk.Coset_Ops, once.Coset_Ops);
  EXPECT_EQ(gk.Gk_Ops, once.Gk_Ops);
}

TEST(PropagationVectors, VectorEquivalenceUnderTheGroupOfK) {
  const symmetry::Spg_Record p4 = Group("P 4");
  K_Group_Record gk;
  Build_K_Group({0, 0, 0.5f}, p4, gk);
  ASSERT_EQ(gk.Ngk, 4);
  ASSERT_TRUE(gk.Minus_K_Equivalent);
  // A fourfold rotation takes (1, 2) to (-2, 1) and keeps l. Reaching (-1, -2, -3) needs a change
  // of sign of l, which P 4 offers only through use_minus.
  EXPECT_TRUE(Ops_Vector_Equivalence({1, 2, 3}, {-2, 1, 3}, gk));
  EXPECT_FALSE(Ops_Vector_Equivalence({1, 2, 3}, {-1, -2, -3}, gk));
  EXPECT_TRUE(Ops_Vector_Equivalence({1, 2, 3}, {-1, -2, -3}, gk, true));
  const symmetry::Spg_Record p4m = Group("P 4/m");
  Build_K_Group({0, 0, 0.5f}, p4m, gk);
  ASSERT_EQ(gk.Spg.Centre_Code, 2);
  // 4/m holds the inversion: -h' comes through its operators, not use_minus.
  EXPECT_TRUE(Ops_Vector_Equivalence({1, 2, 3}, {-1, -2, -3}, gk));
  Build_K_Group({0, 0, 0.3f}, p4m, gk);
  // The mirror that would turn l = 3 into -3 also sends k to -k, which is not equivalent to k
  // here, so it is not in G_k.
  EXPECT_FALSE(Ops_Vector_Equivalence({1, 2, 3}, {1, 2, -3}, gk, true));
  K_Group_Record empty;
  // A record that was never built has Ngk = 0: there is not even an identity to try, so a vector
  // does not match itself.
  EXPECT_FALSE(Ops_Vector_Equivalence({1, 2, 3}, {1, 2, 3}, empty));
}

TEST(PropagationVectors, Report) {
  const symmetry::Spg_Record spg = Group("P 4 m m");
  K_Group_Record gk;
  // Of the 8 operators of this group, the identity and one diagonal mirror keep k = (1/4, 1/4, 0),
  // which leaves 4 arms.
  Build_K_Group({0.25f, 0.25f, 0.0f}, spg, gk);
  std::ostringstream out;
  Report_K_Group(gk, out);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("\n      PROPAGATION VECTOR GROUP INFORMATION\n", 0), 0u);
  EXPECT_NE(text.find(" => The input propagation vector is: K=(  0.2500  0.2500  0.0000 )\n"),
            std::string::npos);
  EXPECT_NE(text.find(" => K .. IS NOT .. equivalent to -K \n"), std::string::npos);
  EXPECT_NE(text.find(" => The star of K is formed by the following   4 vectors:\n"),
            std::string::npos);
  std::istringstream in(text);
  std::string line;
  int arm_lines = 0, op_lines = 0;
  while (std::getline(in, line)) {
    // Arm lines carry the label at column 11, after the "Eqv. -K:" marker or the blanks of equal
    // width.
    if (line.find("k_") == 11) {
      ++arm_lines;
      // Column 49 is where the operator starts on the arm line, and also the indent of the further
      // operators, so both kinds of line align.
      EXPECT_EQ(line.substr(54 - 5, 5), "Op: (") << line;
    }
    if (line.rfind(std::string(49, ' ') + "Op: (", 0) == 0) {
      ++op_lines;
      EXPECT_NE(line.find("  -> ( "), std::string::npos);
    }
  }
  EXPECT_EQ(arm_lines, 4);
  EXPECT_EQ(op_lines, 4);  // two operators per arm: the generator and one more
  EXPECT_NE(text.find("      1 SYMM(  1) = x,y,z"), std::string::npos) << text;
  EXPECT_NE(text.find(" => The original space group is non-centrosymmetric and K is not "
                      "equivalent to -K\n"),
            std::string::npos);
  EXPECT_NE(text.find("k_1  = ("), std::string::npos);
  // Arms of ten and more carry no trailing blank after the label.
  Build_K_Group({0.1f, 0.2f, 0.3f}, Group("P m -3 m"), gk);
  std::ostringstream many;
  Report_K_Group(gk, many);
  EXPECT_NE(many.str().find("k_10 = ("), std::string::npos);
  EXPECT_NE(many.str().find("k_9  = ("), std::string::npos);
  // k is not equivalent to -k here either, but the note is reserved for groups without a centre.
  EXPECT_EQ(many.str().find("non-centrosymmetric"), std::string::npos);
}

}  // namespace
}  // namespace orbelin::reflections
