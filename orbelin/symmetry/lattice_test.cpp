/*
 * Exercises the lattice routines on small cases whose results can be worked out by hand. Operators
 * are written as coordinate texts and turned into matrices by the helpers Read and Record.
 * Symm_Error and Current_Lattice are global and carry over from one call to the next, so checks
 * that depend on them follow directly on the call that sets them, or clear the flag first.
 */
#include "orbelin/symmetry/lattice.h"

#include <gtest/gtest.h>

#include "orbelin/symmetry/operator_text.h"

namespace orbelin::symmetry {
namespace {

TEST(LatticeCentringVectors, SetsTheCurrentLattice) {
  Lattice_Centring_Vectors("c");
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(Current_Lattice.Letter, "C");
  EXPECT_EQ(Current_Lattice.Kind, 4);
  ASSERT_EQ(Current_Lattice.Count, 2);
  EXPECT_EQ(Current_Lattice.Vectors[1], (Vec3F{0.5f, 0.5f, 0}));

  Lattice_Centring_Vectors("-P");
  EXPECT_EQ(Current_Lattice.Letter, "P");
  // Count alone says which vectors are valid: the call does not wipe the C vector set above from
  // slot 1.
  EXPECT_EQ(Current_Lattice.Count, 1);

  Lattice_Centring_Vectors("F");
  ASSERT_EQ(Current_Lattice.Count, 4);
  EXPECT_EQ(Current_Lattice.Vectors[1], (Vec3F{0.5f, 0.5f, 0}));
  EXPECT_EQ(Current_Lattice.Vectors[3], (Vec3F{0, 0.5f, 0.5f}));

  Lattice_Centring_Vectors("R");
  ASSERT_EQ(Current_Lattice.Count, 3);
  EXPECT_EQ(Current_Lattice.Vectors[1][0], 2.0f / 3.0f);

  // The sum (1/2,1/2,0) is missing on purpose or not, it makes no difference: the vectors are
  // stored as given, without closing the set.
  const Vec3F z[] = {{0.5f, 0, 0}, {0, 0.5f, 0}};
  Lattice_Centring_Vectors("Z", z);
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(Current_Lattice.Letter, "Z");
  EXPECT_EQ(Current_Lattice.Kind, 8);
  EXPECT_EQ(Current_Lattice.Count, 3);
}

TEST(LatticeCentringVectors, ReportsBadLetters) {
  Lattice_Centring_Vectors("Z");
  EXPECT_EQ(Symm_Error.message, "Unconventional Lattice Symbol Z needs centring vectors");
  // A refused call still resets the lattice to the null vector.
  EXPECT_EQ(Current_Lattice.Count, 1);
  Lattice_Centring_Vectors("Q");
  EXPECT_EQ(Symm_Error.message, "Wrong Lattice Symbol Q");
  EXPECT_EQ(Current_Lattice.Letter, "Q");
  EXPECT_EQ(Current_Lattice.Count, 1);
}

// The current lattice holds 191 vectors besides the null vector: one more is
// refused, not written past the end.
TEST(LatticeCentringVectors, RefusesMoreVectorsThanTheLatticeHolds) {
  // Copies of one vector will do, because duplicates are not removed when a centring is set.
  std::vector<Vec3F> many(191, Vec3F{0.5f, 0, 0});
  Lattice_Centring_Vectors("Z", many);
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(Current_Lattice.Count, 192);
  many.push_back(Vec3F{0, 0.5f, 0});
  Lattice_Centring_Vectors("Z", many);
  EXPECT_TRUE(Symm_Error.flag);
  // The refused list replaces nothing: Count falls to 1 and does not stay at the 192 set before.
  EXPECT_EQ(Current_Lattice.Count, 1);
}

TEST(IsLatticeTranslation, TestsCentringVectorsModuloIntegers) {
  // Integer vectors pass even for the unknown letter Q. A trailing blank is ignored, but "CC" is
  // not a single letter and fails. The offset of 2e-5 lies just outside the tolerance.
  struct Case {
    Vec3F v;
    const char* letter;
    bool expected;
  } cases[] = {
      {{1, 0, -2}, "Q", true},       {{0.5f, 0.5f, 0}, "C", true},   {{0.5f, 0.5f, 0}, "c", true},
      {{0.5f, 0.5f, 0}, "F", true},  {{0.5f, 0.5f, 0}, "P", false},  {{0.5f, 0.5f, 0}, "A", false},
      {{0.5f, 0.5f, 0}, "I", false}, {{0.5f, -0.5f, 1}, "C", true},  {{0.5f, 0.5f, 0.5f}, "F", false},
      {{1.0f / 3, 2.0f / 3, 2.0f / 3}, "R", true},
      {{2.0f / 3, 1.0f / 3, 1.0f / 3}, "r", true},
      {{1.0f / 3, 1.0f / 3, 2.0f / 3}, "R", false},
      {{0.5f, 0.5f, 0.5f + 2e-5f}, "I", false},
      {{0.5f, 0.5f, 0}, "C ", true},
      {{0.5f, 0.5f, 0}, "CC", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Is_Lattice_Translation(c.v, c.letter), c.expected)
        << c.letter << " " << c.v[0] << "," << c.v[1] << "," << c.v[2];

  const Vec3F z[] = {{0.5f, 0, 0}};
  Lattice_Centring_Vectors("Z", z);
  // (3/2,1,0) differs from the stored (1/2,0,0) by the integer vector (1,1,0). Only the capital
  // letter refers to the current lattice.
  EXPECT_TRUE(Is_Lattice_Translation(Vec3F{1.5f, 1, 0}, "Z"));
  EXPECT_FALSE(Is_Lattice_Translation(Vec3F{1.5f, 1, 0}, "z"));
  // An empty list is accepted for Z and removes the vector set before; integer translations still
  // pass.
  Lattice_Centring_Vectors("Z", std::span<const Vec3F>{});
  EXPECT_FALSE(Is_Lattice_Translation(Vec3F{0.5f, 0, 0}, "Z"));
  EXPECT_TRUE(Is_Lattice_Translation(Vec3F{2, 0, 0}, "Z"));
}

// Parallel lists: rot[k] and tr[k] belong to the same operator, and Read keeps them equally long.
struct Ops {
  std::vector<Mat3I> rot;
  std::vector<Vec3F> tr;
};
Ops Read(std::initializer_list<const char*> texts) {
  Ops ops;
  for (const char* t : texts) {
    Sym_Operator op;
    Parse_SymOp_Text(t, op);
    ops.rot.push_back(op.Rot);
    ops.tr.push_back(op.Tr);
  }
  return ops;
}

TEST(LatticeTypeFromOps, FindsLatticeCentreAndSystem) {
  int cs = 0, code = 0, kind = 0;
  std::string symbol, letter;
  Vec3F centre{};
  // The B translation is absent, yet C and A together already make the lattice F.
  Ops ops = Read({"x,y,z", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2"});
  Lattice_Type_From_Ops(cs, code, kind, 3, ops.rot, ops.tr, symbol, centre, letter);
  EXPECT_EQ(letter, "F");
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(symbol, "aF");

  ops = Read({"x,y,z", "x+1/2,y+1/2,z+1/2", "-x,-y,-z"});
  Lattice_Type_From_Ops(cs, code, kind, 3, ops.rot, ops.tr, symbol, centre, letter);
  EXPECT_EQ(letter, "I");
  EXPECT_EQ(code, 2);

  // The inversion carries (1/2,0,0), so the centre lies at half of that and the code is 0.
  ops = Read({"x,y,z", "-x+1/2,-y,-z"});
  Lattice_Type_From_Ops(cs, code, kind, 2, ops.rot, ops.tr, symbol, centre, letter);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(centre, (Vec3F{0.25f, 0, 0}));
  EXPECT_EQ(symbol, "aP");

  ops = Read({"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z"});
  // The letter passed in wins over the C translation in the list.
  Lattice_Type_From_Ops(cs, code, kind, 3, ops.rot, ops.tr, symbol, centre, letter, "I");
  EXPECT_EQ(letter, "I");
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(symbol, "mI");

  // More centring translations than the lattice letters know: a Z lattice.
  ops = Read({"x,y,z", "x+1/3,y,z", "x+2/3,y,z"});
  Lattice_Type_From_Ops(cs, code, kind, 3, ops.rot, ops.tr, symbol, centre, letter);
  EXPECT_EQ(letter, "Z");
  EXPECT_EQ(Current_Lattice.Count, 3);
}

// The expected n is the size of the closed set without the null vector. The two F vectors add up
// to a third, (1/2,1/2,0); a quarter along x gives 1/4, 1/2 and 3/4; a repeated vector counts
// once.
TEST(LatticeLetterFromVectors, ClosesTheSetAndNamesIt) {
  struct Case {
    std::vector<Vec3F> vec;
    int n;
    const char* letter;
  } cases[] = {
      {{{0.5f, 0.5f, 0}}, 1, "C"},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 3, "F"},
      {{{2.0f / 3, 1.0f / 3, 1.0f / 3}}, 2, "R"},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, 1, "C"},
      {{{0.25f, 0, 0}}, 3, "Z"},
      {{{0, 0, 0}}, 0, "P"},
  };
  for (Case& c : cases) {
    int n = static_cast<int>(c.vec.size());
    std::string letter;
    Lattice_Letter_From_Vectors(n, c.vec, letter);
    EXPECT_EQ(n, c.n) << c.letter;
    EXPECT_EQ(letter, c.letter);
  }
}

// A closure larger than the lattice can hold stops with an error instead of
// growing without bound.
TEST(LatticeLetterFromVectors, BoundsTheClosedSet) {
  // The closure would have 24 * 24 - 1 = 575 vectors. The common denominator is just 24, so it is
  // the bound on the set that stops the call, and n stays 2.
  std::vector<Vec3F> vec = {{1.0f / 24, 0, 0}, {0, 1.0f / 24, 0}};
  int n = 2;
  std::string letter;
  Lattice_Letter_From_Vectors(n, vec, letter);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_LE(n, 191);
  EXPECT_EQ(letter, "Z");
}

TEST(SymbolFromGenerators, SummarisesGenerators) {
  // Both generators are used up: the translation gives the C and the inversion at the origin the
  // leading minus.
  std::vector<std::string> gen = {"-x,-y,-z", "x+1/2,y+1/2,z"};
  std::string symbol;
  Symbol_From_Generators(gen, 2, symbol);
  EXPECT_EQ(symbol, "-C");
  // "x,y,z" leaves no trace, the screw axis shows its translation, and the inversion off the
  // origin goes last with its centre at half of (1/2,0,0).
  gen = {"x,y,z", "-x,y+1/2,-z", "-x+1/2,-y,-z"};
  Symbol_From_Generators(gen, 3, symbol);
  EXPECT_EQ(symbol, "P 2(0,1/2,0) -1(1/4,0,0)");
  // "I" is taken as a lattice token, not as an operator.
  gen = {"I", "-y,x,z", "x,y,-z"};
  Symbol_From_Generators(gen, 3, symbol);
  EXPECT_EQ(symbol, "I 4 m");
}

TEST(LatticeSymbolFromVectors, NamesByNearestTwelfths) {
  struct Case {
    std::vector<Vec3F> vec;
    const char* letter;
  } cases[] = {
      {{}, "P"},
      {{{0, 0, 0}}, "P"},
      {{{0, 0, 0}, {0.5f, 0.5f, 0}}, "C"},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, "F"},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, "I"},
      {{{2.0f / 3, 1.0f / 3, 1.0f / 3}}, "R"},
      {{{0.49f, 0.5f, 0}}, "C"},
      {{{0.5f, 0.5f, 0.49f}}, "I"},
      {{{0.5f, 0.5f, -0.5f}}, "P"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lattice_Symbol_From_Vectors(static_cast<int>(c.vec.size()), c.vec), c.letter);
}

// The order of the texts matters: the operators that represent the group without its centring come
// first. HM_Symbol is the same for every record and serves the error message.
Spg_Record Record(std::initializer_list<const char*> texts, int num_ops, int centre_code,
                  std::string letter) {
  Spg_Record g;
  for (const char* t : texts) {
    Sym_Operator op;
    Parse_SymOp_Text(t, op);
    g.Sym_Op.push_back(op);
  }
  g.Multiplicity = static_cast<int>(g.Sym_Op.size());
  g.Num_Ops = num_ops;
  g.Centre_Code = centre_code;
  g.Lattice_Letter = std::move(letter);
  g.HM_Symbol = "C 2/m";
  return g;
}

TEST(SpgMultiplicationTable, IsALatinSquare) {
  // The centring doubles the first four operators. Modulo C the table is 4 by 4, and in full 8 by
  // 8.
  const Spg_Record g = Record({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z",
                               "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"},
                              2, 2, "C");
  for (bool full : {false, true}) {
    std::vector<std::vector<int>> table;
    // The table routine sets the error on failure but does not clear it on success.
    Symm_Error.clear();
    Spg_Multiplication_Table(g, table, full);
    EXPECT_FALSE(Symm_Error.flag);
    const int n = full ? 8 : 4;
    ASSERT_EQ(static_cast<int>(table.size()), n);
    for (int i = 0; i < n; ++i) {
      // Entries are 1-based, hence n + 1 flags. Each operator must turn up in every row and every
      // column.
      std::vector<bool> row(static_cast<std::size_t>(n + 1)), col(static_cast<std::size_t>(n + 1));
      for (int j = 0; j < n; ++j) {
        row[static_cast<std::size_t>(table[i][j])] = true;
        col[static_cast<std::size_t>(table[j][i])] = true;
      }
      for (int k = 1; k <= n; ++k) EXPECT_TRUE(row[k] && col[k]);
      // The first operator is the identity, so its row repeats the operator numbers.
      EXPECT_EQ(table[0][i], i + 1);
    }
  }
  // The square of -y,x,z is -x,-y,z, which the record does not contain, so that product finds no
  // match.
  Spg_Record broken = Record({"x,y,z", "-y,x,z"}, 2, 1, "P");
  std::vector<std::vector<int>> table;
  Spg_Multiplication_Table(broken, table);
  EXPECT_EQ(Symm_Error.message,
            " Problems constructing the multiplication Table of the space group: C 2/m");
}

}  // namespace
}  // namespace orbelin::symmetry
