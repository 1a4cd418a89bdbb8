/*
 * Checks the operator texts with GoogleTest, by fixed examples and by round trips in which a
 * written text is read back and compared with its operator. Bad input is judged through the global
 * Symm_Error, which the next reading overwrites, so it is checked before that. The two large round
 * trips take operators from the reference settings, one directly and the other after moving the
 * groups into a skewed cell.
 */
#include "orbelin/symmetry/operator_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/nonconventional_setting.h"
#include "orbelin/symmetry/reference_groups_test.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

// Returns the operator even when reading fails, so a test that cares about failure has to look at
// Symm_Error before the next Parse.
Sym_Operator Parse(std::string_view text, bool check = true) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, check);
  return op;
}

TEST(ParseSymOpText, ReadsRotationAndTranslation) {
  const Sym_Operator op = Parse("-y,x-y,z+1/3");
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(op.Rot, (Mat3I{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
  EXPECT_FLOAT_EQ(op.Tr[2], 1.0f / 3.0f);

  EXPECT_EQ(Parse("x+1/2, y, z"), Parse("1/2+x,y,z"));
  EXPECT_FLOAT_EQ(Parse("x+1/2, y, z").Tr[0], 0.5f);
  EXPECT_FLOAT_EQ(Parse("x-1/4,-y,z").Tr[0], -0.25f);
  EXPECT_FLOAT_EQ(Parse("X+0.25,Y,Z").Tr[0], 0.25f);
  EXPECT_EQ(Parse("2x,y,z").Rot[0][0], 2);
  const Sym_Operator c = Parse("1/2-2x,y,z", false);
  // The minus belongs to 2x and not to the 1/2 before it: the entry is 2 * -1, the constant keeps
  // +1.
  EXPECT_EQ(c.Rot[0][0], -2);
  EXPECT_FLOAT_EQ(c.Tr[0], 0.5f);
  EXPECT_FALSE(Symm_Error.flag);
}

// Denominators of more than one digit are read whole: 1/12 is not 1/2.
TEST(ParseSymOpText, ReadsWholeDenominators) {
  struct Case {
    const char* text;
    Vec3F tr;
  } cases[] = {
      {"x+1/12,y,z", {1.0f / 12.0f, 0, 0}},
      {"x,y+5/12,z-7/24", {0, 5.0f / 12.0f, -7.0f / 24.0f}},
      {"x+1/2,y+2/3,z+3/4", {0.5f, 2.0f / 3.0f, 0.75f}},
      {"-x+1/6,y+1/8,-z+11/12", {1.0f / 6.0f, 0.125f, 11.0f / 12.0f}},
  };
  for (const Case& c : cases) {
    const Sym_Operator op = Parse(c.text);
    EXPECT_FALSE(Symm_Error.flag) << c.text;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(op.Tr[i], c.tr[i], 1e-6f) << c.text;
  }
}

// Coefficients are whole numbers too (the writer writes "+10z"); numbers no
// operator of a crystal has are refused with the operator named, before they
// can overflow anything.
TEST(ParseSymOpText, ReadsWholeCoefficientsAndRefusesHugeNumbers) {
  const Sym_Operator op = Parse("6x+3y+10z+2/3,-12y,z", false);
  EXPECT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(op.Rot, (Mat3I{{{6, 3, 10}, {0, -12, 0}, {0, 0, 1}}}));
  EXPECT_FLOAT_EQ(op.Tr[0], 2.0f / 3.0f);
  EXPECT_EQ(Parse("1/2-10x,y,z", false).Rot[0][0], -10);
  EXPECT_FLOAT_EQ(Parse("1/2-10x,y,z", false).Tr[0], 0.5f);
  // 1000 is the largest translation accepted; the bound itself is included.
  EXPECT_FLOAT_EQ(Parse("x,-y+1000,z").Tr[1], 1000.0f);
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"100x,y,z", " Rotation coefficient out of range in operator: 100x,y,z"},
      {"x1111111111111111,y,z", " Translation out of range in operator: x1111111111111111,y,z"},
      {"x,-y+3024339901,z", " Translation out of range in operator: x,-y+3024339901,z"},
      {"x+99999999999999999999999999999999999999999,y,z",
       " Translation out of range in operator: x+99999999999999999999999999999999999999999,y,z"},
  };
  // Which message comes depends on where the digits stand: in "100x" they lead a letter and are a
  // coefficient, in "x1111111111111111" they follow it and count as a translation.
  for (const Case& c : cases) {
    Parse(c.text);
    EXPECT_TRUE(Symm_Error.flag) << c.text;
    EXPECT_EQ(Symm_Error.message, c.message);
  }
}

TEST(ParseSymOpText, StartPositionMovesPastTheOperator) {
  Mat3I rot{};
  Vec3F tr{};
  int start = 5;
  Parse_SymOp_Text("junkx,-y,z+1/2", start, rot, &tr);
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(rot, (Mat3I{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_FLOAT_EQ(tr[2], 0.5f);
  // Reading began at the x, the fifth character, and used up the text of 14, so start ends one
  // past it.
  EXPECT_EQ(start, 15);
}

TEST(ParseSymOpText, ReportsBadTexts) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"x,y", " Blank operator field"},
      {"x,,z", " Blank operator field"},
      {"x,y,q", " Invalid character... q in operator string"},
      {"x,x,z", " The above operator is wrong: x,x,z"},
      {"x+1/,y,z", " The above operator is wrong: x+1/,y,z"},
  };
  // "x,y" has nothing left for the third row, and in "x,,z" the second field ends at once. The
  // last two share a message but come from different checks: equal rows make the determinant 0,
  // and "1/" has no denominator.
  for (const Case& c : cases) {
    Parse(c.text);
    EXPECT_TRUE(Symm_Error.flag) << c.text;
    EXPECT_EQ(Symm_Error.message, c.message) << c.text;
  }
  // The same text passes with check off, since only the determinant test refuses it.
  Parse("x,x,z", false);
  EXPECT_FALSE(Symm_Error.flag);
}

TEST(SymOpToText, WritesCompactTexts) {
  struct Case {
    Mat3I rot;
    Vec3F tr;
    const char* text;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0.5f, 0.5f}, "x,y+1/2,z+1/2"},
      {{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0f / 3.0f}, "-y,x-y,z+1/3"},
      {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, ",,"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, "1/2,y,z"},
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1.0f, 0, 0}, "x+1,y,z"},
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {2.0e-4f, 3.0e-4f, 1.5f}, "x,y+0.0003,z+3/2"},
      {{{{2, 0, 0}, {0, 1, 2}, {0, 0, -1}}}, {-0.5f, 1.0f / 25.0f, 1.0f / 12.0f}, "2x-1/2,y+2z+0.0400,-z+1/12"},
  };
  // The cases cover the limit for a zero translation, where 2.0e-4 is dropped and 3.0e-4 written,
  // a value written as a decimal, 1/25 as "+0.0400", and a zero operator, which gives bare commas.
  for (const Case& c : cases) EXPECT_EQ(SymOp_To_Text(c.rot, c.tr), c.text);
}

TEST(SymOpToText, RoundTripsThroughTheReader) {
  // These texts are already in the writer's form, with the translation last; "1/2+x" would read as
  // well but come back as "x+1/2".
  for (const char* text : {"-x+y,-x,z+2/3", "y+1/4,-x+3/4,z+1/12", "-x,-y,-z", "x-y,-y,-z+5/6"}) {
    const Sym_Operator op = Parse(text);
    EXPECT_EQ(SymOp_To_Text(op), text);
  }
}

// Every operator of every table setting reads without error, and its text
// reads back as the same operator.
TEST(SymOpToText, RoundTripsEveryTableOperator) {
  std::ifstream in(testing::Reference_Settings_File());
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  int count = 0;
  while (std::getline(in, line)) {
    const std::size_t tab = line.rfind('\t');
    std::stringstream ops(line.substr(tab + 1));
    std::string text;
    while (std::getline(ops, text, ';')) {
      if (text.empty()) continue;
      const Sym_Operator op = Parse(text);
      ASSERT_FALSE(Symm_Error.flag) << text;
      const Sym_Operator back = Parse(SymOp_To_Text(op));
      ASSERT_TRUE(Sym_Op_Equal(op, back)) << text << " -> " << SymOp_To_Text(op);
      ++count;
    }
  }
  EXPECT_GT(count, 5000);  // the whole fixture was read
}

// In a non-conventional cell the rotations have coefficients of several
// digits ("6x+3y+10z"): the texts the library writes for them read back as
// the same operators, and the group builds again from them.
TEST(SymOpToText, RoundTripsTheOperatorsOfNonConventionalSettings) {
  // An integer matrix of determinant 1 has an integer inverse, so the rotations stay integral in
  // the new cell and Copy_SpgN_To_Spg can take them over. The cell volume is unchanged as well,
  // which is why the rebuilt group is expected to have the original multiplicity.
  const Mat3F cell{{{1, 2, 3}, {0, 1, 4}, {0, 0, 1}}};  // determinant 1
  int last = 0, large = 0;
  for (const testing::Ref_Row& r : testing::Reference_Rows()) {
    if (r.number == last) continue;
    last = r.number;
    Spg_Record group;
    Set_SpaceGroup(r.hall, group, {}, -1, "HAL");
    SpgN_Record changed;
    Setting_Change_NonConv(cell, Vec3F{0.25f, 0, 0}, group, changed);
    ASSERT_FALSE(Symm_Error.flag) << r.hall << ": " << Symm_Error.message;
    Spg_Record integral;
    Copy_SpgN_To_Spg(changed, integral);
    ASSERT_FALSE(Symm_Error.flag) << r.hall;
    std::vector<std::string> texts;
    for (const Sym_Operator& op : integral.Sym_Op) {
      const std::string text = SymOp_To_Text(op);
      const Sym_Operator back = Parse(text, false);
      ASSERT_FALSE(Symm_Error.flag) << text << ": " << Symm_Error.message;
      EXPECT_EQ(back.Rot, op.Rot) << text;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.Tr[i], op.Tr[i], 1e-5f) << text;
      for (const auto& row : op.Rot)
        for (int v : row) large += std::abs(v) >= 10;
      texts.push_back(text);
    }
    Spg_Record rebuilt;
    Set_SpaceGroup("", rebuilt, texts, static_cast<int>(texts.size()), "GEN");
    ASSERT_FALSE(Symm_Error.flag) << r.hall << ": " << Symm_Error.message;
    EXPECT_EQ(rebuilt.Multiplicity, group.Multiplicity) << r.hall;
  }
  EXPECT_GT(large, 0);  // coefficients of two digits were written and read
}

TEST(SymOpElementSymbol, ChecksGenerators) {
  struct Case {
    const char* text;
    bool ok;
    const char* symbol;
  } cases[] = {
      {"-x,-y,z+1/2", true, "2 or 21  [undet. loc.]"},
      {"y,-x+y,z", true, "6 or 61,62,...  [undet. loc.]"},
      {"x,y,-z", true, "m or g  [undet. loc.]"},
      {"1/2-x,y,z", true, "m or g  [undet. loc.]"},
      {"-x, -y, -z", true, "-1  [undet. loc.]"},
      {"2x,y,z", false, ""},
  };
  for (const Case& c : cases) {
    // Both outputs start with wrong values, so a function that left one untouched would fail. For
    // "2x,y,z" the determinant 2 fits no kind, and the symbol must come back empty.
    bool ok = !c.ok;
    std::string symbol = "junk";
    SymOp_Element_Symbol(c.text, ok, &symbol);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(symbol, c.symbol) << c.text;
  }
  bool ok = true;
  SymOp_Element_Symbol("2x,y,z", ok);
  EXPECT_EQ(Symm_Error.message,
            "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  SymOp_Element_Symbol("x/2,y,z", ok);
  EXPECT_EQ(Symm_Error.message, "The matrix corresponding to a generator has non-integer values!");
  // A coefficient beyond 1000 is counted as non-integer before it is rounded, as no int could hold
  // 1e30.
  SymOp_Element_Symbol("1e30x,y,z", ok);
  EXPECT_EQ(Symm_Error.message, "The matrix corresponding to a generator has non-integer values!");
  // Determinant 1 but no finite order: its powers never close.
  SymOp_Element_Symbol("x+y,y,z", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Symm_Error.message,
            "The matrix corresponding to a generator has no finite order up to 6: x+y,y,z");
}

TEST(CoordText, WritesWyckoffTriples) {
  EXPECT_EQ(Coord_Text(Mat3F{{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, Vec3F{0, 0, 0.25f}), "x,x,1/4");
  EXPECT_EQ(Coord_Text(Mat3F{{{-1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}}}, Vec3F{}), "-x,y/2,z");
  EXPECT_EQ(Coord_Text(Mat3F{{{1, 0, 0}, {2, 0, 0}, {0, 0, 0}}}, Vec3F{0, 0, 0.5f}), "x,2x,1/2");
  // A row of zeros without a translation reads 0 here, where SymOp_To_Text would leave the field
  // empty; 0.75 puts the letter behind the numerator.
  EXPECT_EQ(Coord_Text(Mat3F{{{0, 0, 0}, {1, -1, 0}, {0, 0, 0.75f}}}, Vec3F{0, 0.5f, 0}),
            "0,x-y+1/2,3z/4");
}

TEST(SeitzAndAxisTexts, NameReferenceRotations) {
  Current_Hexagonal = false;
  std::string text;
  // One brace, eight characters of rotation, the bar, three translations of four characters and
  // the closing brace make 1 + 8 + 1 + 12 + 1 = 23; the hexagonal rotation takes twelve, which
  // gives 27 below.
  EXPECT_EQ(Seitz_Text(2, Vec3F{0, 0, 0.5f}, text), 23);
  EXPECT_EQ(text, "{-x,-y, z|  0   0  1/2}");
  EXPECT_EQ(Rotation_Axis_Label(2, 1, Vec3F{0.5f, 0, 0}), "(4x|1/2,0,0)");
  EXPECT_EQ(Rotation_Axis_Label(10, -1, Vec3F{0, 0, 0.5f}), "(2z|0,0,1/2)'");
  Current_Hexagonal = true;
  EXPECT_EQ(Seitz_Text(2, Vec3F{0, 0, 1.0f / 3.0f}, text), 27);
  EXPECT_EQ(text, "{  -y, x-y, z|  0   0  1/3}");
  EXPECT_EQ(Rotation_Axis_Label(2, 1, Vec3F{0, 0, -1.0f / 6.0f}), "(6z|0,0,-1/6)");
  // The flag is global, so leaving it on would change later tests. The EXPECT checks above do not
  // end the test when they fail, so this line is still reached.
  Current_Hexagonal = false;
}

TEST(MomentAndTransformationTexts, FollowTheirLayouts) {
  const Mat3I rot{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Mat3I mom{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  EXPECT_EQ(SymOp_Moment_Text(rot, mom, Vec3F{0, 0, 0.5f}), "(x,-y,z+1/2;-u,v,-w)");
  // A twofold axis has determinant 1, so a moment matrix equal to the rotation gives +1. mom
  // differs from it in the second and third rows and gives -1.
  const Mat3I two{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  EXPECT_EQ(SymOp_Moment_Text(two, two, Vec3F{}, true), "-x,-y,z -mx,-my,mz +1");
  EXPECT_EQ(SymOp_Moment_Text(two, mom, Vec3F{}, true), "-x,-y,z -mx,my,-mz -1");

  const Mat3I id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(SymOp_Text_Letters(id, Vec3F{}), "(0,0,0; a,b,c)");
  EXPECT_EQ(SymOp_Text_Letters(id, Vec3F{0, 0, 0.5f}), "(0,0,1/2; a,b,c)");
  EXPECT_EQ(Translation_Text(Vec3F{0.5f, 0, 0.25f}), "( 1/2,0, 1/4)");
  EXPECT_EQ(Translation_Text(Vec3F{-0.5f, 0, 0}), "(-1/2,0,0)");
  EXPECT_EQ(Translation_Text(Vec3F{}), "(0,0,0)");
}

TEST(ReadSymOpChecked, ReadsMagneticOperators) {
  Mat3I rot{};
  float phase = -1;
  // The keyword and one blank are skipped by position, the second blank by the loop. The phase
  // starts at -1 so that the 0 is seen to be written.
  Read_SymOp_Checked("MSYM  u,v,w,0.0", rot, phase);
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(rot, (Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(phase, 0.0f);

  Read_SymOp_Checked("-U,V,-W,0.5", rot, phase);
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(rot, (Mat3I{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_FLOAT_EQ(phase, 0.5f);

  // Without a phase the last comma stands before w: the third row repeats
  // the second and the determinant is zero.
  Read_SymOp_Checked("u,v,w", rot, phase, true);
  EXPECT_EQ(rot, (Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}));
  EXPECT_EQ(phase, 0.0f);
  EXPECT_EQ(Symm_Error.message, " The above operator is wrong u,v,w");

  // Without a comma no operator field is left before it, so the first row already fails.
  Read_SymOp_Checked("u v w", rot, phase);
  EXPECT_EQ(Symm_Error.message, " Blank operator field u v w");
  Read_SymOp_Checked("x,y,z,0", rot, phase);
  EXPECT_EQ(Symm_Error.message, " Invalid character... x in Sym. Op.");
}

TEST(ReadSiteSymmetryCode, ReadsOperatorAndTranslation) {
  struct Case {
    const char* code;
    int op;
    Vec3F t;
  } cases[] = {
      {"", 1, {0, 0, 0}},
      {"_3.556", 3, {0, 0, 1}},
      {"O1_12.465", 12, {-1, 1, 0}},
      {"_2", 2, {0, 0, 0}},
      {"4.555", 4, {0, 0, 0}},
  };
  // In "O1_12.465" the number starts after the underscore, so O1 is ignored; "4.555" has none and
  // is read from the start, and its 555 is no shift.
  for (const Case& c : cases) {
    int op = -1;
    Vec3F t{9, 9, 9};
    Read_Site_Symmetry_Code(c.code, op, t);
    EXPECT_EQ(op, c.op) << c.code;
    EXPECT_EQ(t, c.t) << c.code;
  }
}

}  // namespace
}  // namespace orbelin::symmetry
