/*
 * Checks the stored space-group record byte by byte and field by field, and the copy of a
 * real-valued record into an integer one. Set_SpaceGroup builds most input records; Stored turns
 * one into a byte string and Read_Back turns such a string into a record again. The damage tests
 * cut or overwrite that string between the two steps, at offsets worked out from the fixed layout,
 * so a change of layout means changing these sums too. Symm_Error is shared by the library's
 * calls, so a test that expects it set or clear depends on what ran before.
 */
#include "orbelin/symmetry/binary_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

std::string Stored(const Spg_Record& g) {
  // Binary mode keeps a byte of value 10 inside a count or a real from being turned into two
  // characters on platforms that translate line ends.
  std::ostringstream out(std::ios::binary);
  Write_Spg_Record_Bin(g, out);
  return out.str();
}

// The record comes back even when the read fails, so that callers can check what a refused file
// leaves in it.
Spg_Record Read_Back(const std::string& bytes, bool& ok) {
  std::istringstream in(bytes, std::ios::binary);
  Spg_Record g;
  g.Number = 77;  // overwritten by the read
  Read_Spg_Record_Bin(g, in, ok);
  return g;
}

// Overwrites four bytes, lowest first, whatever the byte order of the machine. The shift is done
// on the unsigned value, so negative counts work too: -5 becomes fb ff ff ff and 193 becomes c1 00
// 00 00.
void Put_Int_At(std::string& bytes, std::size_t offset, int v) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<std::size_t>(i)] =
        static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xffu);
}

// 327 bytes are fixed: 168 up to the centring vectors and 159 between them and the operators. Each
// vector takes 12 and each operator with its text 98; the closing 28 are six reals of the
// asymmetric unit and the count of positions.
std::size_t Expected_Size(const Spg_Record& g) {
  std::size_t n = 327 + 12 * static_cast<std::size_t>(g.Num_Lattice) +
                  98 * static_cast<std::size_t>(g.Multiplicity) + 28;
  // A position takes 44 bytes plus 40 for each orbit text in use, so unused text slots are not
  // written.
  for (int j = 0; j < g.Num_Wyckoff; ++j)
    n += 44 + 40 * static_cast<std::size_t>(g.Wyckoff[static_cast<std::size_t>(j)].Num_Orbit);
  return n;
}

TEST(SpgRecordBin, LayoutAndSize) {
  Spg_Record g;
  Set_SpaceGroup("P 1", g);
  // The size below holds only without position blocks: 327 + 12 + 98 + 28 = 465.
  ASSERT_EQ(g.Num_Wyckoff, 0);
  const std::string p1 = Stored(g);
  ASSERT_EQ(p1.size(), 465u);
  // The explicit length 4 matters: without it the string would end at the first zero byte and hold
  // one character.
  EXPECT_EQ(p1.substr(0, 4), std::string("\x01\0\0\0", 4));  // little-endian number
  EXPECT_EQ(p1.substr(4, 20), "P 1                 ");
  EXPECT_EQ(p1.substr(157, 4), std::string(4, '\0'));  // hexagonal-axes flag false
  EXPECT_EQ(p1.substr(161, 3), "PaP");
  EXPECT_EQ(p1.substr(164, 4), std::string("\x01\0\0\0", 4));  // one centring vector
  Set_SpaceGroup("P 63/m m c", g);
  ASSERT_TRUE(g.Hexagonal_Axes);
  EXPECT_EQ(Stored(g).substr(157, 4), std::string(4, '\xff'));  // true is -1
  for (const char* symbol : {"F m m m", "I a -3 d", "C 2/c"}) {
    Set_SpaceGroup(symbol, g);
    EXPECT_EQ(Stored(g).size(), Expected_Size(g)) << symbol;
  }
}

TEST(SpgRecordBin, WriteReadCompare) {
  // The symbols differ in centring, axes and origin; in "F d -3 m:1" the inversion is off the
  // origin, so Centre_Coord is not zero there.
  for (const char* symbol : {"P 1", "C 2/c", "R -3 m", "F d -3 m:1", "P 63/m m c", "P 1 1 2"}) {
    Spg_Record g;
    Set_SpaceGroup(symbol, g);
    bool ok = false;
    const Spg_Record r = Read_Back(Stored(g), ok);
    ASSERT_TRUE(ok) << symbol;
    EXPECT_EQ(r.Number, g.Number);
    EXPECT_EQ(r.HM_Symbol, g.HM_Symbol);
    EXPECT_EQ(r.Hall_Symbol, g.Hall_Symbol);
    EXPECT_EQ(r.Gen_Symbol, "");  // not stored
    EXPECT_EQ(r.Crystal_System, g.Crystal_System);
    EXPECT_EQ(r.Laue_Class, g.Laue_Class);
    EXPECT_EQ(r.Point_Group, g.Point_Group);
    EXPECT_EQ(r.Setting_Choice, g.Setting_Choice);
    EXPECT_EQ(r.Setting_Type, g.Setting_Type);
    EXPECT_EQ(r.Hexagonal_Axes, g.Hexagonal_Axes);
    EXPECT_EQ(r.Lattice_Letter, g.Lattice_Letter);
    EXPECT_EQ(r.Lattice_Symbol, g.Lattice_Symbol);
    EXPECT_EQ(r.Centring_Vectors, g.Centring_Vectors);
    EXPECT_EQ(r.Centring_Info, g.Centring_Info);
    EXPECT_EQ(r.Centrosymmetry, g.Centrosymmetry);
    EXPECT_EQ(r.Centre_Code, g.Centre_Code);
    EXPECT_EQ(r.Centre_Coord, g.Centre_Coord);
    EXPECT_EQ(r.Num_Ops, g.Num_Ops);
    EXPECT_EQ(r.Multiplicity, g.Multiplicity);
    EXPECT_EQ(r.Num_Gen, g.Num_Gen);
    EXPECT_EQ(r.Sym_Op, g.Sym_Op);
    EXPECT_EQ(r.Sym_Op_Text, g.Sym_Op_Text);
    EXPECT_EQ(r.Asym_Unit, g.Asym_Unit);
    ASSERT_EQ(r.Num_Wyckoff, g.Num_Wyckoff);
    // Zero positions can mean a tabulated group without special positions or a setting missing
    // from the table, so the flag is compared apart from the count.
    EXPECT_EQ(r.Wyckoff_Tabulated, g.Wyckoff_Tabulated) << symbol;
    for (int j = 0; j < g.Num_Wyckoff; ++j) {
      const Wyckoff_Position& a = r.Wyckoff[static_cast<std::size_t>(j)];
      const Wyckoff_Position& b = g.Wyckoff[static_cast<std::size_t>(j)];
      // A constructed record has Num_Lattice times Num_Orbit here; code that needs it after a read
      // has to work it out again.
      EXPECT_EQ(a.Multiplicity, 0);  // not stored
      EXPECT_EQ(a.Num_Orbit, b.Num_Orbit);
      EXPECT_EQ(a.Orbit_Text, b.Orbit_Text);
    }
    // Re-stored, the record gives the same bytes.
    EXPECT_EQ(Stored(r), Stored(g)) << symbol;
  }
  // A Hall symbol with an origin shift whose closing parenthesis falls
  // beyond the 16 characters stored comes back whole.
  Spg_Record g;
  const std::vector<std::string> gens = {"x,z,y", "-y,x+1/2,z"};
  Set_SpaceGroup("", g, gens, 2, "GEN");
  // The symbol has 17 characters, so the 16 stored lose just the closing parenthesis.
  ASSERT_EQ(g.Hall_Symbol, "-P 4 2 3 (-3 3 3)");
  bool ok = false;
  const Spg_Record r = Read_Back(Stored(g), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r.Hall_Symbol, g.Hall_Symbol);
}

TEST(SpgRecordBin, TruncatedFileIsRefused) {
  Spg_Record g;
  Set_SpaceGroup("C 2/c", g);
  const std::string bytes = Stored(g);
  // Cut inside the third operator.
  const std::size_t ops_start = 168 + 12 * 2 + 159;
  bool ok = true;
  Spg_Record r = Read_Back(bytes.substr(0, ops_start + 2 * 98 + 40), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(r.Multiplicity, 8);
  // The list already has its full length when reading stops, so operators not reached are present
  // with default values.
  ASSERT_EQ(r.Sym_Op.size(), 8u);
  EXPECT_EQ(r.Sym_Op[1], g.Sym_Op[1]);
  EXPECT_EQ(r.Sym_Op[3], Sym_Operator{});
  EXPECT_EQ(r.Num_Wyckoff, 0);
  EXPECT_EQ(r.Asym_Unit, Spg_Record{}.Asym_Unit);
  // The cuts fall before the first byte, inside the group number, inside the first centring vector
  // and just before the last byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{170}, bytes.size() - 1}) {
    Read_Back(bytes.substr(0, cut), ok);
    EXPECT_FALSE(ok) << cut;
  }
}

TEST(SpgRecordBin, InflatedCountsAreRefusedBeforeAllocation) {
  Spg_Record g;
  Set_SpaceGroup("C 2/c", g);
  const std::string bytes = Stored(g);
  const std::size_t lattice = 164;
  // Skips the two vectors and the fields up to the multiplicity, which gives 343. Eight bytes
  // further, at 351, the operators start, and the position count follows them and the asymmetric
  // unit at 1159.
  const std::size_t mult = 168 + 12 * 2 + 51 + 80 + 4 + 12 + 4;
  const std::size_t wyckoff = mult + 8 + 98 * 8 + 24;
  // The orbit count is the first item of a position block.
  const std::size_t first_orbit = wyckoff + 4;
  struct Case {
    std::size_t offset;
    int value;
  };
  // Each value lies outside its range, several by just one: 193 against 192, 27 against 26, 49
  // against 48. Zero is refused for centring vectors because the null vector counts as one.
  for (const Case& c :
       {Case{lattice, 0}, Case{lattice, 193}, Case{lattice, -5}, Case{lattice, 2000000000},
        Case{mult, 0}, Case{mult, 193}, Case{wyckoff, 27}, Case{wyckoff, -1}, Case{first_orbit, 49},
        Case{first_orbit, -1}}) {
    std::string damaged = bytes;
    Put_Int_At(damaged, c.offset, c.value);
    // Clears the error of the previous case, which would otherwise satisfy the check on Symm_Error
    // below.
    Init_Err_Symm();
    bool ok = true;
    const Spg_Record r = Read_Back(damaged, ok);
    EXPECT_FALSE(ok) << c.offset << " " << c.value;
    EXPECT_TRUE(Symm_Error) << c.offset << " " << c.value;
    EXPECT_NE(Symm_Error.message.find("Damaged space-group record"), std::string::npos);
    // The counts the record keeps agree with what it holds.
    EXPECT_EQ(static_cast<std::size_t>(r.Num_Lattice), r.Centring_Vectors.size());
    EXPECT_EQ(static_cast<std::size_t>(r.Multiplicity), r.Sym_Op.size());
    EXPECT_EQ(r.Sym_Op_Text.size(), r.Sym_Op.size());
    EXPECT_LE(r.Num_Wyckoff, Spg_Record::max_wyckoff);
    // Goes through the whole fixed array, not just the first Num_Wyckoff entries, so a bad orbit
    // count cannot stay behind in an entry that is not counted.
    for (const Wyckoff_Position& w : r.Wyckoff)
      EXPECT_LE(w.Num_Orbit, Wyckoff_Position::max_orbit);
  }
}

TEST(CopySpgNToSpg, IntegralRotationsOnly) {
  SpgN_Record n;
  n.Number = 14;
  n.HM_Symbol = "From:P 21/c";
  n.Num_Lattice = 1;
  n.Centring_Vectors = {Vec3F{}};
  n.Num_Ops = 2;
  n.Multiplicity = 2;
  // The second rotation is slightly off on purpose: -0.999, 0.004 and 1.003 are within 0.005 of
  // -1, 0 and 1 and must be rounded, not truncated, since truncation would turn -0.999 into 0.
  n.Sym_Op = {
      Sym_Operator_R{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
      Sym_Operator_R{{{{-0.999f, 0.004f, 0}, {0, 1.003f, 0}, {0, 0, -1}}}, {0, 0.5f, 0.5f}}};
  n.Sym_Op_Text = {"x,y,z", "-x,y+1/2,-z+1/2"};
  Spg_Record s;
  Copy_SpgN_To_Spg(n, s);
  ASSERT_FALSE(Symm_Error);
  EXPECT_EQ(s.Number, 14);
  EXPECT_EQ(s.HM_Symbol, "From:P 21/c");
  EXPECT_EQ(s.Sym_Op[1].Rot, (Mat3I{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(s.Sym_Op[1].Tr, (Vec3F{0, 0.5f, 0.5f}));
  EXPECT_EQ(s.Sym_Op_Text, n.Sym_Op_Text);
  EXPECT_FALSE(s.Hexagonal_Axes);
  EXPECT_EQ(s.Num_Wyckoff, 0);

  // Missing texts stay missing: the copy does not write them from the operators.
  n.Sym_Op_Text.clear();
  Copy_SpgN_To_Spg(n, s);
  EXPECT_TRUE(s.Sym_Op_Text.empty());

  // -0.02 is close to 0 but four times the tolerance away, and 0.9 misses 1 by 0.1; both must be
  // refused rather than rounded.
  for (float bad : {0.5f, 1.5f, 0.9f, -0.02f}) {
    SpgN_Record m = n;
    m.Sym_Op[1].Rot[0][1] = bad;
    Copy_SpgN_To_Spg(m, s);
    EXPECT_TRUE(Symm_Error) << bad;
    EXPECT_EQ(Symm_Error.message, "No copy was possible for SpgN to Spg");
    // Before the first refusal s still held group 14, so a zero shows that a refused copy clears
    // the target instead of leaving the old record.
    EXPECT_EQ(s.Number, 0);
    EXPECT_TRUE(s.Sym_Op.empty());
  }
}

TEST(CopySpgNToSpg, ResultsOfSettingChanges) {
  // A cell of the same lattice keeps integral rotations; a' = 2a on a
  // tetragonal group turns the four-fold axis into a matrix with elements
  // 2 and 1/2, which no integer record can hold.
  struct Case {
    std::string symbol;
    Mat3F m;
    bool copied;
  };
  const Case cases[] = {
      {"C 2/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, true},
      {"I m m m", {{{-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}}, true},
      {"R -3 m", {{{2.0f / 3, 1.0f / 3, 1.0f / 3}, {-1.0f / 3, 1.0f / 3, 1.0f / 3},
                  {-1.0f / 3, -2.0f / 3, 1.0f / 3}}},
       true},
      {"P 4/m", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, false},
  };
  for (const Case& c : cases) {
    Spg_Record in;
    Set_SpaceGroup(c.symbol, in);
    SpgN_Record n;
    Setting_Change_NonConv(c.m, Vec3F{}, in, n);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error.message;
    Spg_Record s;
    Copy_SpgN_To_Spg(n, s);
    EXPECT_EQ(static_cast<bool>(Symm_Error), !c.copied) << c.symbol;
    if (!c.copied) {
      EXPECT_TRUE(s.Sym_Op.empty()) << c.symbol;
      // A refused copy holds no operators, so the comparisons below do not apply to it.
      continue;
    }
    ASSERT_EQ(s.Multiplicity, n.Multiplicity) << c.symbol;
    for (int i = 0; i < s.Multiplicity; ++i) {
      const Sym_Operator_R& a = n.Sym_Op[static_cast<std::size_t>(i)];
      const Sym_Operator& b = s.Sym_Op[static_cast<std::size_t>(i)];
      // The limit of 1e-4 is far narrower than the 0.005 the copy accepts, so the change of
      // setting itself must give nearly whole elements.
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(a.Rot[r][k], static_cast<float>(b.Rot[r][k]), 1e-4f) << c.symbol;
      // Translations are compared exactly, because the copy rounds rotations only.
      EXPECT_EQ(a.Tr, b.Tr) << c.symbol;
    }
    // The copy stores and reads back like any record.
    bool ok = false;
    const Spg_Record r = Read_Back(Stored(s), ok);
    EXPECT_TRUE(ok) << c.symbol;
    EXPECT_EQ(r.Sym_Op, s.Sym_Op) << c.symbol;
    EXPECT_EQ(r.Centring_Vectors, s.Centring_Vectors) << c.symbol;
  }
}

}  // namespace
}  // namespace orbelin::symmetry
