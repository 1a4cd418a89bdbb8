#include "orbelin/symmetry/similar_groups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/group_fixtures_test.h"
#include "orbelin/symmetry/reference_groups_test.h"

namespace orbelin::symmetry {
namespace {

using fixtures::Group;
using fixtures::unit;

std::set<std::string> Texts(const Spg_Record& g) {
  return {g.Sym_Op_Text.begin(), g.Sym_Op_Text.end()};
}

TEST(SimilarSG, UnitMatrixGivesTheGroupItself) {
  for (const char* symbol : {"P 21 21 21", "P 21/c", "C 2/c", "P 63/m m c", "I a -3 d"}) {
    const Spg_Record in = Group(symbol);
    Spg_Record out;
    similar_SG(unit, Vec3F{}, in, out);
    ASSERT_FALSE(Symm_Error) << symbol << ": " << Symm_Error.message;
    EXPECT_EQ(out.Number, in.Number) << symbol;
    EXPECT_EQ(out.Multiplicity, in.Multiplicity) << symbol;
    EXPECT_EQ(Texts(out), Texts(in)) << symbol;
    EXPECT_EQ(out.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)") << symbol;
  }
}

// Every setting of the table comes back whole from the identity change:
// rhombohedral axes (three-folds along [111]) and the settings with permuted
// axes keep every operator.
TEST(SimilarSG, IdentityGivesEveryTableSettingItself) {
  for (const testing::Ref_Row& r : testing::Reference_Rows()) {
    Spg_Record in;
    Set_SpaceGroup(r.hall, in, {}, -1, "HAL");
    Spg_Record out;
    similar_SG(unit, Vec3F{}, in, out);
    ASSERT_FALSE(Symm_Error) << r.hall << ": " << Symm_Error.message;
    EXPECT_EQ(testing::Keys(out), r.ops) << r.hall;
    EXPECT_EQ(out.Number, r.number) << r.hall;
  }
  // A tetragonal group with its four-fold along a stays whole too.
  const Mat3F permuted{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  Spg_Record out;
  similar_SG(permuted, Vec3F{}, Group("I 4/m c m"), out);
  EXPECT_EQ(out.Multiplicity, 32);
}

// A group that holds a translation its new lattice does not know loses its
// last generator, and is built again, until it holds none.  P 31 with
// c' = 2c: the three-fold screw of c/3 (c'/6) cubes to c'/2, so it goes
// and the group is P 1.  P 32 2 1 with c' = 2c: its two-folds go first, then
// the screw is kept, its translations of 1/6 and 1/3 of the new cell lying
// on the bounds of the trigonal system (single precision made one of them
// 0.166666031, below 1/6, and the group P 1): P 31.
TEST(SimilarSG, StrayTranslationsDropTheLastGenerators) {
  const Mat3F doubled{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
  struct Case {
    const char* symbol;
    int number, order;
  };
  for (const Case& c : {Case{"P 31", 1, 1}, Case{"P 32 2 1", 144, 3}}) {
    Spg_Record out;
    similar_SG(doubled, Vec3F{}, Group(c.symbol), out);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(out.Number, c.number) << c.symbol;
    EXPECT_EQ(out.Multiplicity, c.order) << c.symbol;
  }
}

// A name is given only when the table row's operators are the result's: the
// primitive cells of F 2 3 and I 2 3 (12 operators) and of I a -3 (24) are
// no rhombohedral groups.
TEST(SimilarSG, PrimitiveCellsOfCubicGroupsAreNotNamedRhombohedral) {
  const Mat3F face{{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}};
  const Mat3F body{{{-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}};
  struct Case {
    const char* symbol;
    const Mat3F* cell;
    int order;
  };
  for (const Case& c :
       {Case{"F 2 3", &face, 12}, Case{"I 2 3", &body, 12}, Case{"I a -3", &body, 24}}) {
    Spg_Record out;
    similar_SG(*c.cell, Vec3F{}, Group(c.symbol), out);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(out.Multiplicity, c.order) << c.symbol;
    EXPECT_EQ(out.Number, 0) << c.symbol;
    EXPECT_EQ(out.HM_Symbol, "Unknown") << c.symbol;
  }
}

TEST(SimilarSG, LargerCellsAndImposedLattices) {
  // a' = 2a on a P group: the lattice stays P and the group keeps its type.
  Spg_Record out;
  similar_SG(Mat3F{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_FALSE(Symm_Error) << Symm_Error.message;
  EXPECT_EQ(out.Lattice_Letter, "P");
  EXPECT_EQ(out.Number, 14);

  // The C-centred cell of a primitive tetragonal group.
  similar_SG(Mat3F{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 4/m m m"), out);
  EXPECT_EQ(out.Lattice_Letter, "C");
  EXPECT_EQ(out.Multiplicity, 32);

  // P imposed on a C-centred group drops the centring: P 2/c.
  similar_SG(unit, Vec3F{}, Group("C 2/c"), out, {}, "P");
  EXPECT_EQ(out.Lattice_Letter, "P");
  EXPECT_EQ(out.Multiplicity, 4);
  EXPECT_EQ(out.Number, 13);
  // A lower-case letter adds no centring generator either.
  Spg_Record lower;
  similar_SG(unit, Vec3F{}, Group("C 2/c"), lower, {}, "c");
  EXPECT_EQ(lower.Multiplicity, 4);
}

TEST(SimilarSG, ConventionTransposesTheMatrix) {
  const Mat3F m{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  Spg_Record rows, cols, other;
  similar_SG(m, Vec3F{}, Group("P 21/c"), rows);
  similar_SG(m, Vec3F{}, Group("P 21/c"), cols, "IT");
  similar_SG(m, Vec3F{}, Group("P 21/c"), other, "It");
  EXPECT_NE(Texts(rows), Texts(cols));
  EXPECT_EQ(Texts(rows), Texts(other));
  EXPECT_EQ(rows.Number, 14);
  EXPECT_EQ(cols.Number, 14);
}

TEST(SimilarSG, SupercellsGiveAGroupOrAnError) {
  // Doubled cells of groups with quarter translations give eighths; whatever
  // the construction makes of them, the result is a group whose operators
  // differ only by its centring, or a failure with an empty record, never an
  // empty record passed as a success.
  const Mat3F cells[] = {{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                         {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
                         {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}};
  const Vec3F origins[] = {{0, 0, 0}, {0.25f, 0, 0}, {0, 0, 0.5f}};
  for (int n : {14, 88, 122, 141, 166, 212, 220, 227, 228}) {
    Spg_Record in;
    Set_SpaceGroup(std::to_string(n), in, {}, -1, "ITC");
    for (const Mat3F& m : cells)
      for (const Vec3F& o : origins) {
        Spg_Record out;
        similar_SG(m, o, in, out);
        const std::string what = std::to_string(n) + " det " + std::to_string(math::Det3_R(m)) +
                                 " origin " + std::to_string(o[0]) + "," + std::to_string(o[2]);
        if (Symm_Error) {
          EXPECT_TRUE(out.Sym_Op.empty()) << what;
          continue;
        }
        ASSERT_GT(out.Multiplicity, 0) << what;
        std::set<Mat3I> rotations;
        for (const Sym_Operator& op : out.Sym_Op) rotations.insert(op.Rot);
        EXPECT_EQ(static_cast<int>(rotations.size()) * out.Num_Lattice, out.Multiplicity) << what;
      }
  }
}

// A doubled cell: the generators are left out from the last (the inversion
// first) until the lost translation a/2 is gone, so P m -3 n and F m -3 c
// with a' = 2a keep the rotations of m m m without the inversion (4 and,
// with the I centring, 8 operators).  An imposed lattice that the rotations do not
// keep (R on tetragonal and cubic groups, P on F and I groups) gives the
// group that the operators and the lattice generate, its lattice enlarged,
// rather than a failure.
TEST(SimilarSG, DoubledCellsAndImposedLatticesGiveAGroup) {
  const Mat3F doubled{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    const char* symbol;
    const Mat3F* cell;
    const char* lattice;  // imposed, or none
    int order;            // 0: only a group is asked for
  };
  const Case cases[] = {
      {"P m -3 n", &doubled, nullptr, 4},  {"F m -3 c", &doubled, nullptr, 8},
      {"P -4 m 2", &unit, "R", 0},         {"P -4 21 m", &unit, "R", 0},
      {"P m -3 n", &unit, "R", 0},         {"P 42 3 2", &unit, "R", 0},
      {"F 41 3 2", &unit, "P", 0},         {"I a -3 d", &unit, "P", 0},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::string(c.symbol) + (c.lattice ? std::string(" lattice ") + c.lattice : " doubled");
    Spg_Record out;
    if (c.lattice)
      similar_SG(*c.cell, Vec3F{}, Group(c.symbol), out, {}, std::string_view(c.lattice));
    else
      similar_SG(*c.cell, Vec3F{}, Group(c.symbol), out);
    ASSERT_FALSE(Symm_Error) << what << ": " << Symm_Error.message;
    ASSERT_GT(out.Multiplicity, 0) << what;
    if (c.order > 0) {
      EXPECT_EQ(out.Multiplicity, c.order) << what;
      EXPECT_EQ(out.Centre_Code, 1) << what;
      EXPECT_EQ(out.Laue_Class, "mmm") << what;
    }
    std::set<Mat3I> rotations;
    for (const Sym_Operator& op : out.Sym_Op) rotations.insert(op.Rot);
    EXPECT_EQ(static_cast<int>(rotations.size()) * out.Num_Lattice, out.Multiplicity) << what;
  }
}

// A cell of any size is refused by its determinant before any search (a
// determinant of 8e13 once overflowed the integer it was cut to).
TEST(SimilarSG, HugeCellsAreRefused) {
  Spg_Record out;
  similar_SG(Mat3F{{{1, -1, -1}, {0, 1, -2e13f}, {5, -1, 0}}}, Vec3F{}, Group("P m n a"), out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error.message, "Too many centring vectors for a lattice: similar_SG");
  EXPECT_TRUE(out.Sym_Op.empty());
}

TEST(SimilarSG, SingularMatrix) {
  Spg_Record out;
  out.Number = 5;
  similar_SG(Mat3F{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error.message, "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(out.Number, 0);
  EXPECT_TRUE(out.Sym_Op.empty());
}

}  // namespace
}  // namespace orbelin::symmetry
