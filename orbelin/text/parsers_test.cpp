/*
 * Runs each parser on tables of texts and compares results, error flag and exact message. The
 * wording of the messages is thus part of what is fixed here, down to leading blanks. Tests of the
 * lower parsers call Init_Err_String before a case, since those parsers set the shared
 * String_Error but do not clear it; the tests of the setting and line parsers rely on the call
 * itself to renew it.
 */
#include "orbelin/text/parsers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "orbelin/text/string_utilities.h"

namespace orbelin::text {
namespace {

// The order of the symbols decides the place of each coefficient: x goes to 0, y to 1, z to 2.
const Symbol_Set xyz{'x', 'y', 'z'};

TEST(Coefficient, NumbersQuotientsAndSigns) {
  const struct {
    const char* text;
    float value;
  } cases[] = {{"3/4", 0.75f}, {"-", -1.0f}, {"+", 1.0f}, {"", 1.0f}, {"-2.5", -2.5f},
               {"1e-1", 0.1f}};
  for (const auto& c : cases) {
    Init_Err_String();
    // 99 is no expected result, so a value left unwritten would be noticed, in the failing cases
    // below as well, where 0 is required.
    float v = 99;
    Parse_Coefficient(c.text, v);
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_FALSE(String_Error.flag) << c.text;
  }
  // For a quotient the message names only the half that failed: "q2" of "1/q2", "a" of "a/2". A
  // zero denominator is reported like an unreadable one.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {{"q", " The provided symbol is illegal: q"},
             {"1/q2", " The provided symbol is illegal: q2"},
             {"a/2", " The provided symbol is illegal: a"},
             {"1/0", " The provided symbol is illegal: 0"}};
  for (const auto& c : bad) {
    Init_Err_String();
    float v = 99;
    Parse_Coefficient(c.text, v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(String_Error.flag);
    EXPECT_EQ(String_Error.message, c.message);
  }
}

TEST(SeparatorPositions, SkipsQuotedPartsAndStopsAtRoom) {
  std::array<int, 3> pos{};
  int n = 0;
  Init_Err_String();
  // The commas are at 1, 4 and 7; the one at 4 is between quotes and is passed over.
  Separator_Positions("a,\"b,c\",d", ',', pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 7);
  EXPECT_FALSE(String_Error.flag);
  // Four commas for three places: the first three are kept and the flag tells that there were
  // more.
  Separator_Positions("1,2,3,4,5", ',', pos, n);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(String_Error.flag);
}

TEST(LinearTerm, Coefficients) {
  const struct {
    const char* expression;
    Vec3F coefficients;
  } cases[] = {
      {"x-y+1/2", {1, -1, 0}}, {"-x+y", {-1, 1, 0}},   {"-2x", {-2, 0, 0}},
      {"x/2", {0.5f, 0, 0}},   {"-x/2", {-0.5f, 0, 0}}, {"2x/3", {2.0f / 3, 0, 0}},
      {"z", {0, 0, 1}},        {"1/2", {0, 0, 0}},
      // Any number of terms.
      {"-x+y-z+1/2", {-1, 1, -1}}, {"-x+y-z+1", {-1, 1, -1}}, {"x+y+z+1/4-1/4", {1, 1, 1}},
  };
  for (const auto& c : cases) {
    Init_Err_String();
    // Starting from 9 shows that the places of absent symbols are set to 0; "1/2", a constant
    // alone, must clear all three.
    Vec3F v{9, 9, 9};
    Parse_Linear_Term(c.expression, v, xyz);
    EXPECT_EQ(v, c.coefficients) << c.expression;
    EXPECT_FALSE(String_Error.flag) << c.expression;
  }
  Init_Err_String();
  Vec3F v{};
  // The repeated symbol is reported with the whole expression, not just the second term.
  Parse_Linear_Term("x+x", v, xyz);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, " The provided symbol is illegal: x+x");
  Init_Err_String();
  // Taking x out of "qx" leaves "q", which Parse_Coefficient refuses.
  Parse_Linear_Term("qx+y", v, xyz);
  EXPECT_TRUE(String_Error.flag);
  // A coefficient split by its symbol is no coefficient.
  for (const char* split : {"3x4", "x2", "-y1/2"}) {
    // In each of these a digit follows the symbol directly, where only "/" may stand.
    Init_Err_String();
    Parse_Linear_Term(split, v, xyz);
    EXPECT_TRUE(String_Error.flag) << split;
  }
}

TEST(ThreeComponents, RowsFromCommaParts) {
  Mat3F m{};
  // The constant 1/3 leaves no trace in the matrix, and the blanks after the commas do not matter.
  Parse_Three_Components("-y, x-y, z+1/3", m, xyz);
  EXPECT_EQ(m, (Mat3F{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
  EXPECT_FALSE(String_Error.flag);
  // Reuses the filled matrix on purpose: rows without text must come back as zeros, not keep the
  // values of the call before.
  Parse_Three_Components("x", m, xyz);
  EXPECT_EQ(m, (Mat3F{{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}));
}

TEST(SettingText, MatrixAndOriginInEitherOrder) {
  const Mat3F expected{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  // The same setting in three forms: matrix first, origin first within parentheses, and capitals
  // with blanks around the separators.
  for (const char* text : {"a-b,a+b,c;1/2,0,0", "(1/2,0,0;a-b,a+b,c)", "A-B, A+B, C ; 1/2, 0, 0"}) {
    Mat3F m{};
    Vec3F o{};
    Parse_Setting_Text(text, m, o);
    EXPECT_FALSE(String_Error.flag) << text << String_Error.message;
    EXPECT_EQ(m, expected) << text;
    EXPECT_EQ(o, (Vec3F{0.5f, 0, 0})) << text;
  }
  Mat3F m{};
  Vec3F o{};
  // The fourth code replaces ";" as separator, and "x" becomes the symbol that tells the matrix
  // part from the origin.
  Parse_Setting_Text("x,y,z|0,0,1/2", m, o, "xyz|");
  EXPECT_EQ(m, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(o, (Vec3F{0, 0, 0.5f}));
}

TEST(SettingText, Errors) {
  Mat3F m{};
  Vec3F o{};
  // Without a separator the message repeats the caller's text.
  Parse_Setting_Text("a,b,c", m, o);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, " No appropriate separator (;) is present in the input string:a,b,c");
  // One comma gives two origin components where three are needed.
  Parse_Setting_Text("a,b,c;0,0", m, o);
  EXPECT_EQ(String_Error.message, " Bad origin setting...: 0,0");
  Parse_Setting_Text("a,b,c;0,q,0", m, o);
  EXPECT_EQ(String_Error.message,
            " Bad origing setting...:  The provided symbol is illegal: q :: 0,q,0");
  // Only a fragment is compared, since prefixes are put before the parser's own message.
  Parse_Setting_Text("a,3b4,5c;0,0,0", m, o);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_NE(String_Error.message.find("The provided symbol is illegal: 3b4"), std::string::npos);
  // The flag raised by the matrix is still set after the origin has been read, so the message
  // carries both prefixes and ends with the origin text.
  Parse_Setting_Text("a+a,b,c;0,0,0", m, o);
  EXPECT_EQ(String_Error.message,
            " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+a"
            " :: 0,0,0");
}

TEST(Getnum, NumbersAndIntegerParts) {
  std::array<float, 6> r{};
  std::array<int, 6> i{};
  int n = 0;
  // A lone "." passes as zero because it has no digit to add. For "1.5E-2" the integer is 1, as
  // the exponent acts on the real only.
  GETNUM("12.5 -3 1.5E-2 .", r, i, n);
  ASSERT_EQ(n, 4);
  EXPECT_FLOAT_EQ(r[0], 12.5f);
  EXPECT_FLOAT_EQ(r[1], -3.0f);
  EXPECT_FLOAT_EQ(r[2], 0.015f);
  EXPECT_FLOAT_EQ(r[3], 0.0f);
  EXPECT_EQ(i[0], 12);
  EXPECT_EQ(i[1], -3);
  EXPECT_EQ(i[2], 1);
  EXPECT_EQ(i[3], 0);
  GETNUM("1.5e3", r, i, n);
  ASSERT_EQ(n, 1);
  EXPECT_FLOAT_EQ(r[0], 1500.0f);
  EXPECT_EQ(i[0], 1);
  EXPECT_FALSE(String_Error.flag);
}

// The cases fail at successive stages: a character outside the accepted set, a misplaced "-", an
// integer part above INT_MAX, a real out of range, and a fourth number for three places.
TEST(Getnum, Errors) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"1.0E+02", "The variable cannot be computed as a number in GETNUM"},
      {"1 x", "The variable cannot be computed as a number in GETNUM"},
      {"1-2", "Limits of digit variable exceeded in GETNUM"},
      {"1E5-", "Limits of digit variable exceeded in GETNUM"},
      {"99999999999", "Limits of digit variable exceeded in GETNUM"},
      {"1E99999", "Limits of digit variable exceeded in GETNUM"},
      {"1 2 3 4", "GETNUM: more numbers than the 3 the arrays hold"},
  };
  for (const auto& c : cases) {
    std::array<float, 3> r{};
    std::array<int, 3> i{};
    int n = 0;
    GETNUM(c.line, r, i, n);
    EXPECT_TRUE(String_Error.flag) << c.line;
    EXPECT_EQ(String_Error.message, c.message) << c.line;
    EXPECT_LE(n, 3);
  }
}

TEST(ValuesSigma, ValuesAndScaledUncertainties) {
  std::array<float, 4> v{}, s{};
  int n = 0;
  // Three forms in one line: an uncertainty scaled by four decimals, one without a point and so
  // unscaled, and a value without any, whose sigma is 0.
  Values_Sigma_From_Line("5.4321(3) 12(2) 7.5", v, s, n);
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(v[0], 5.4321f);
  EXPECT_FLOAT_EQ(s[0], 0.0003f);
  EXPECT_FLOAT_EQ(v[1], 12.0f);
  EXPECT_FLOAT_EQ(s[1], 2.0f);
  EXPECT_FLOAT_EQ(v[2], 7.5f);
  EXPECT_FLOAT_EQ(s[2], 0.0f);
  EXPECT_FALSE(String_Error.flag);
}

TEST(ValuesSigma, Errors) {
  const struct {
    const char* line;
    const char* message;
    // The number of values stored before the fault: in "1 5.43)2(" the 1 is already counted when
    // the reversed parentheses are met.
    int count;
  } cases[] = {
      {"5.43(2", "Wrong format using Standard values", 0},
      {"1 5.43)2(", "Wrong format using Standard values", 1},
      {"abc", "Bad format", 0},
      {"1.5 2.0(x)", "Bad format", 1},
      {"   ", "Blank line", 0},
      {"1 2 3", "Values_Sigma_From_Line: more values than the 2 the arrays hold", 2},
  };
  for (const auto& c : cases) {
    // Two places, so that "1 2 3" overflows at its third value with both places filled.
    std::array<float, 2> v{}, s{};
    int n = 0;
    Values_Sigma_From_Line(c.line, v, s, n);
    EXPECT_TRUE(String_Error.flag) << c.line;
    EXPECT_EQ(String_Error.message, c.message) << c.line;
    EXPECT_EQ(n, c.count) << c.line;
  }
}

}  // namespace
}  // namespace orbelin::text
