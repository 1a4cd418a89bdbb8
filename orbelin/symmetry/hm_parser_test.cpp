/*
 * Runs space-group symbols through the generator parser and compares the operators, counts and
 * centre codes it gives with expected values, printing operators as text so that a mismatch is
 * readable. The parser tests go through Parse, which hands back fresh outputs for each symbol.
 * Success or failure is not part of that result: it sits in the global Symm_Error, so a test has
 * to look at the flag before it parses the next symbol.
 */
#include "orbelin/symmetry/hm_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "orbelin/symmetry/hm_checks.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

// Outputs of one parser call. Both arrays have 24 slots from the start, so text(k) takes a 0-based
// k below 24 and does not check it against count.
struct Read {
  int crystal_system = 0, centre_code = 0, lattice_type = 0, count = 0;
  std::vector<Mat3I> rot = std::vector<Mat3I>(24);
  std::vector<Vec3F> tr = std::vector<Vec3F>(24);
  std::string lattice_symbol;
  std::string text(int k) const { return SymOp_To_Text(rot[k], tr[k]); }
};

Read Parse(const std::string& symbol) {
  Read r;
  Generators_From_HM_Symbol(r.crystal_system, r.centre_code, r.lattice_type, r.count, r.rot, r.tr,
                            r.lattice_symbol, symbol);
  return r;
}

TEST(GeneratorsFromHMSymbol, ShortFullAndLowerCaseFormsAgree) {
  const Read a = Parse("P 21/c");
  // An assertion, because after a refused symbol the comparisons below would only add noise.
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  // The inversion is not counted: centre code 2 stands for it, so the two operators here describe
  // four.
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.centre_code, 2);
  EXPECT_EQ(a.crystal_system, 2);
  EXPECT_EQ(a.lattice_symbol, "mP");
  EXPECT_EQ(a.text(1), "-x,y+1/2,-z+1/2");
  // Letter case, leading blanks and the explicit 1 for the unused directions must make no
  // difference.
  for (const char* s : {"P 1 21/C 1", "  p 21/c", "p 1 21/c 1"}) {
    const Read b = Parse(s);
    EXPECT_EQ(b.count, a.count) << s;
    EXPECT_EQ(b.text(1), a.text(1)) << s;
    EXPECT_EQ(b.centre_code, 2) << s;
  }
}

TEST(GeneratorsFromHMSymbol, OperatorsOfTheFamilies) {
  struct Case {
    const char* symbol;
    int index;  // 0-based operator
    const char* text;
    int centre_code;
  };
  // With centre code 2 a plane may appear through its twofold partner. For "F d d d" the listed
  // x,-y+1/4,-z+1/4 times the inversion is -x,y+3/4,z+3/4 modulo 1, which is the d glide across a.
  const Case cases[] = {
      {"P m a 2", 1, "-x+1/2,y,z", 1},     {"P m a 2", 2, "x+1/2,-y,z", 1},
      {"F d d d", 1, "x,-y+1/4,-z+1/4", 2}, {"F d d 2", 1, "-x+1/4,y+1/4,z+1/4", 1},
      {"P n n n", 1, "x,-y+1/2,-z+1/2", 2}, {"I 41/a", 1, "-y+3/4,x+1/4,z+1/4", 2},
      {"I 41/a m d", 1, "-y+1/4,x+3/4,z+1/4", 2}, {"P 43 3 2", 12, "y+1/4,x+3/4,-z+3/4", 1},
      {"P 41 3 2", 12, "y+3/4,x+1/4,-z+1/4", 1}, {"F 41 3 2", 12, "y+1/4,x+1/4,-z+1/4", 1},
      {"P 3 1 2", 3, "-y,-x,-z", 1},       {"P 3 2 1", 3, "y,x,-z", 1},
      {"P 1 1 1", 1, "x,y,z", 1},
  };
  for (const Case& c : cases) {
    const Read r = Parse(c.symbol);
    ASSERT_FALSE(Symm_Error.flag) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(r.text(c.index), c.text) << c.symbol;
    EXPECT_EQ(r.centre_code, c.centre_code) << c.symbol;
  }
  EXPECT_EQ(Parse("P 4 m").count, 4);
  EXPECT_EQ(Parse("P 6 m").count, 12);
  // A lattice letter alone reads as monoclinic, with the mirror across b.
  const Read lone = Parse("C");
  EXPECT_EQ(lone.lattice_symbol, "mC");
  EXPECT_EQ(lone.text(1), "x,-y,z");
  // Translations come out in [0, 1).
  const Read p65 = Parse("P 65");
  for (int k = 0; k < p65.count; ++k) {
    EXPECT_GE(p65.tr[k][2], 0.0f);
    EXPECT_LT(p65.tr[k][2], 1.0f);
  }
  // Five steps of a 65 screw climb 5 * 5/6 = 25/6, which leaves 1/6 modulo 1.
  EXPECT_NEAR(p65.tr[5][2], 1.0f / 6.0f, 1e-5f);
}

TEST(GeneratorsFromHMSymbol, MalformedSymbols) {
  struct Case {
    const char* symbol;
    const char* message;
  };
  // Blanks separate the directions. "P212121" is therefore one direction with a repeated 2, and "P
  // 45" is a screw axis while "P 4 5" has a fivefold axis in its second direction.
  const Case cases[] = {
      {"Q 2", " Wrong space-group symbol: Q 2"},
      {"", " Wrong space-group symbol:"},
      {"P212121", " The symbol: 2 has been repeated within the same symmetry direction"},
      {"P 2:1", " The symbol: : is not allowed"},
      {"P 45", " Screw axis: 4 5 not allowed"},
      {"P 4 5", " The fivefold axis is not allowed"},
      {"P 23", " Screw axis: 2 3 not allowed"},
  };
  for (const Case& c : cases) {
    const Read r = Parse(c.symbol);
    EXPECT_TRUE(Symm_Error.flag) << c.symbol;
    EXPECT_EQ(Symm_Error.message, c.message);
    EXPECT_EQ(r.count, 1);
    // The second slot still holds the zero matrix, so a refused symbol leaves no half-built
    // operator there.
    EXPECT_EQ(r.rot[1], Mat3I{});
  }
  EXPECT_EQ(Parse("Q 2").lattice_type, 0);
}

TEST(HMChecks, CharacterClassesAndDirectionRules) {
  EXPECT_TRUE(Is_Rotation_Symbol("4 "));
  EXPECT_FALSE(Is_Rotation_Symbol("7"));
  EXPECT_TRUE(Is_Digit_Text("12"));
  EXPECT_FALSE(Is_Digit_Text("13"));
  EXPECT_FALSE(Is_Digit_Text(" "));
  EXPECT_TRUE(Is_Plane_Symbol("N"));
  EXPECT_FALSE(Is_Plane_Symbol("m"));
  EXPECT_TRUE(Is_Axis_Letter("y"));

  // Pads each direction with blanks to its four characters; "42/M" fills them exactly, and longer
  // text would be cut.
  auto split = [](const char* d1, const char* d2, const char* d3) {
    HM_Directions c;
    const char* d[3] = {d1, d2, d3};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 4; ++k) c[i][k] = k < static_cast<int>(std::string(d[i]).size()) ? d[i][k] : ' ';
    return c;
  };
  // Two of the messages contain a carriage return in mid-sentence, and the comparison is exact.
  const std::string cr(1, '\r');
  struct Case {
    HM_Directions c;
    std::string message;
  };
  const Case cases[] = {
      {split("42/M", "N", "M"), ""},
      {split("2M", "", ""), " A rotation axis cannot be immediately followed by a plane" + cr +
                                " within the same symmetry direction"},
      {split("M2", "", ""), " A mirror plane cannot be immediately followed by a rotation axis" +
                                cr + " within the same symmetry direction"},
      {split("M/N", "", ""), " There is more than one plane within the same symmetry direction"},
      {split("5", "", ""), " The fivefold axis is not allowed"},
      {split("65", "", ""), ""},
      {split("34", "", ""), " Screw axis: 3 4 not allowed"},
      {split("21", "", ""), ""},
      {split("m", "", ""), " The symbol: m is not allowed"},
  };
  // An empty message stands for a valid symbol. Valid cases follow refused ones, as "65" follows
  // "5", so this also shows that each check clears the error of the one before.
  for (const Case& c : cases) {
    Check_HM_Directions(c.c);
    EXPECT_EQ(Symm_Error.flag, !c.message.empty()) << c.message;
    EXPECT_EQ(Symm_Error.message, c.message);
  }
}

}  // namespace
}  // namespace orbelin::symmetry
