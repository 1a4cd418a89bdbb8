/*
 * Checks the text routines mostly through tables of inputs and expected texts, with each row run
 * through several functions where they share a rule. The error state is one object for the whole
 * program, so a flag set in one test is still set in the next until a routine or the test clears
 * it. Expected values are written out in full, which fixes padding, sign column and rounding as
 * well as the number itself.
 */
#include "orbelin/text/string_utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orbelin::text {
namespace {

// The bytes above 127 must come through both conversions unchanged.
TEST(Case, OnlyAsciiLettersChange) {
  EXPECT_EQ(Upper_Case("Fe2+ ion"), "FE2+ ION");
  EXPECT_EQ(Lower_Case("CELL \xC3\x89t\xC3\xA9"), "cell \xC3\x89t\xC3\xA9");
  std::string s = "aBc";
  Upper_Case_InPlace(s);
  EXPECT_EQ(s, "ABC");
  Lower_Case_InPlace(s);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(Remove_Blanks(" a b  c "), "abc");
}

TEST(Blanks, TrimOneOrBothEnds) {
  // Only blanks are trimmed, a tab, a line end or a NUL is text, except in
  // the forms named for tabs (both ends) and for spacing (tabs at the start;
  // tabs, carriage returns and line feeds at the end).
  using namespace std::string_view_literals;
  // The sv suffix matters for the row with a NUL: its length comes from the literal, whereas a
  // plain character pointer would end at the NUL and lose the blank after it.
  const struct {
    std::string_view in, right, left, both, left_tabs, tabs, spacing;
  } cases[] = {
      {""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
      {"   "sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
      {" a b "sv, " a b"sv, "a b "sv, "a b"sv, "a b "sv, "a b"sv, "a b"sv},
      {"ab"sv, "ab"sv, "ab"sv, "ab"sv, "ab"sv, "ab"sv, "ab"sv},
      {"\tx \t"sv, "\tx \t"sv, "\tx \t"sv, "\tx \t"sv, "x \t"sv, "x"sv, "x"sv},
      {"x\0 "sv, "x\0"sv, "x\0 "sv, "x\0"sv, "x\0 "sv, "x\0"sv, "x\0"sv},
      {" \t \t"sv, " \t \t"sv, "\t \t"sv, "\t \t"sv, ""sv, ""sv, ""sv},
      {" x\r\n"sv, " x\r\n"sv, "x\r\n"sv, "x\r\n"sv, "x\r\n"sv, "x\r\n"sv, "x"sv},
      {"\r\nx \r "sv, "\r\nx \r"sv, "\r\nx \r "sv, "\r\nx \r"sv, "\r\nx \r "sv, "\r\nx \r"sv, "\r\nx"sv},
      {"\n"sv, "\n"sv, "\n"sv, "\n"sv, "\n"sv, "\n"sv, ""sv},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim_Right(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(Trim_Right_String(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(Trim_Left(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(Trim(c.in), c.both) << '"' << c.in << '"';
    EXPECT_EQ(Adjust_Left(c.in), c.both) << '"' << c.in << '"';
    EXPECT_EQ(Trim_Left_Blanks_Tabs(c.in), c.left_tabs) << '"' << c.in << '"';
    EXPECT_EQ(Trim_Blanks_Tabs(c.in), c.tabs) << '"' << c.in << '"';
    EXPECT_EQ(Trim_Spacing(c.in), c.spacing) << '"' << c.in << '"';
  }
}

TEST(Words, CutFirstWord) {
  std::string line = "   ATOM  Fe1 0.5";
  EXPECT_EQ(Cut_First_Word(line), "ATOM");
  EXPECT_EQ(line, "Fe1 0.5");
  // A blank line keeps its blanks, unlike a line whose last word is cut, which becomes empty.
  std::string blank = "   ";
  EXPECT_EQ(Cut_First_Word(blank), "");
  EXPECT_EQ(blank, "   ");
  std::string one = "x";
  EXPECT_EQ(Cut_First_Word(one), "x");
  EXPECT_EQ(one, "");
  // Tabs do not separate words.
  std::string tab = "a\tb c";
  EXPECT_EQ(Cut_First_Word(tab), "a\tb");
}

TEST(Words, SplitWordsWithQuotes) {
  std::array<std::string, 10> w;
  // Starting from -1 shows that the call itself sets the count.
  int n = -1;
  Split_Words("CELL \"Fe O  \" 5.0", w, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(w[0], "CELL");
  EXPECT_EQ(w[1], "Fe O");
  EXPECT_EQ(w[2], "5.0");
  EXPECT_FALSE(String_Error.flag);

  // The word before the open quote is already stored when the error is found, so the count is 1
  // and not 0.
  Split_Words("a \"b c", w, n);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, "Non balanced quotes!");
  EXPECT_EQ(n, 1);

  Split_Words("longword x", w, n, 4);
  EXPECT_EQ(w[0], "long");
}

TEST(Words, SplitWordsNeverCountsMoreThanItStores) {
  // Two places for three words: the third sets the error, and the two stored words stay usable.
  std::array<std::string, 2> w;
  int n = -1;
  Split_Words("one two three", w, n);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, "Dimension of DIRE exceeded");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(w[1], "two");
}

TEST(Substrings, CountsAndPositions) {
  EXPECT_EQ(Count_Substring("banana", "a"), 3);
  // Matches that overlap count once here, while Substring_Positions below reports both.
  EXPECT_EQ(Count_Substring("banana", "ana"), 1);
  EXPECT_EQ(Count_Substring("banana", "   "), 0);
  std::array<int, 4> pos{};
  int n = 0;
  Substring_Positions("banana", "ana", pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos[0], 1);  // 0-based
  EXPECT_EQ(pos[1], 3);
}

TEST(Substrings, PositionsStopAtTheCallersRoom) {
  // The preceding word tests leave the flag set. Without this call the check of the flag below
  // could pass on that old error.
  Init_Err_String();
  std::array<int, 2> pos{};
  int n = 0;
  Substring_Positions("aaaaa", "a", pos, n);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(String_Error.flag);
}

TEST(Substrings, BeforeAfterFolderExtension) {
  EXPECT_EQ(Text_Before_Last("a/b/c", "/"), "a/b");
  // When the pattern is missing the whole text comes back, without its trailing blanks.
  EXPECT_EQ(Text_Before_Last("abc  ", "/"), "abc");
  EXPECT_EQ(Text_After_Last("a.b.c", "."), "c");
  EXPECT_EQ(Text_After_Last("abc", "."), "abc");
  EXPECT_EQ(File_Extension("data.new.pcr"), ".pcr");
  EXPECT_EQ(File_Extension("data.new.pcr", false), "pcr");
  EXPECT_EQ(File_Extension("data"), "");
  EXPECT_EQ(Path_Folder("C:\\work\\data.pcr"), "C:\\work");
  EXPECT_EQ(Path_Folder("/home/u/data.pcr"), "/home/u");
  EXPECT_EQ(Path_Folder("/home/u\\sub/x.pcr"), "/home/u\\sub");
  // With no separator the name itself is returned.
  EXPECT_EQ(Path_Folder("data.pcr"), "data.pcr");
}

TEST(Substrings, Replace) {
  // The "abbb" row runs through "babb" and "bbab" to "bbba", each step finding a match that
  // reaches back over the last join.
  const struct {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"aabb", "ab", "a", "aa"},        // joins that create occurrences are replaced
      {"a b a", "a", "aa", "aa b aa"},  // replacement holding the search text
      {"x y", "z", "w", "x y"},
      {"abc", " ", "x", "abc"},  // a blank search changes nothing
      {"abc", "", "x", "abc"},
      {"abbb", "ab", "ba", "bbba"},    // each join creates the next occurrence
      {"ab  cd  ", "cd", "x  ", "ab  x  "},  // blanks of the replacement at the end stay
      {"xab  ab", "ab", "c", "xc  c"},
  };
  for (const auto& c : cases) {
    // The old warning text shows that a normal replacement clears it.
    std::string s = c.text, warning = "old";
    Replace_Substring(s, c.search, c.replacement, warning);
    EXPECT_EQ(s, c.result) << c.text << " / " << c.search;
    EXPECT_EQ(warning, "");
  }
  // Each replacement creates new occurrences and the text grows
  // geometrically: the replacement stops with a warning instead of running
  // for hours.
  std::string s = "a" + std::string(40, 'b'), warning;
  Replace_Substring(s, "ab", "baaa", warning);
  EXPECT_NE(warning, "");
  // The size is tested after a replacement, and each one adds two characters, so the text may end
  // slightly above the bound.
  EXPECT_LE(s.size(), (1u << 20) + 4);
}

TEST(NumberTexts, FractionsIntegersAndDecimals) {
  // Stars mark a number too wide for its field: 123 needs three columns where the short form has
  // two, and 1234.5 with three decimals needs eight where it has seven. The long form has room for
  // both.
  const struct {
    float x;
    const char* short_form;
    const char* long_form;
  } cases[] = {
      {0.5f, "+1/2", "+1/2"},       {-0.25f, "-1/4", "-1/4"},
      {2.0f, "+2", "+2"},           {0.0f, "0", "0"},
      {-3.0f, "-3", "-3"},          {0.3333333f, "+1/3", "+1/3"},
      {2.0f / 3.0f, "+2/3", "+2/3"}, {0.1f, "+0.100", "+1/10"},
      {0.2083333f, "+0.208", "+5/24"}, {0.123f, "+0.123", "+0.1230"},
      {-0.123f, "-0.1230", "-0.1230"}, {123.0f, "+**", "+123"},
      {1234.5f, "+*******", "+1234.5000"},
  };
  for (const auto& c : cases) {
    // Negative decimals have a layout of their own, which is why -0.123 shows four decimals in the
    // short form and 0.123 only three.
    EXPECT_EQ(Short_Fraction_Text(c.x), c.short_form) << c.x;
    EXPECT_EQ(Fraction_Text(c.x), c.long_form) << c.x;
  }
  EXPECT_EQ(Vector_Fraction_Text({0.5f, 0.0f, -0.25f}), "(1/2,0,-1/4)");
  // Inside a vector the plus signs are dropped, so "+0.123" appears as "0.123".
  EXPECT_EQ(Vector_Fraction_Text({0.123f, 1.0f, -2.0f / 3.0f}), "(0.123,1,-2/3)");
  EXPECT_EQ(Vector_Fraction_Text10({5.0f / 24.0f, -0.1f, 12.0f}), "(5/24,-1/10,12)");
}

TEST(NumberTexts, ValueWithUncertainty) {
  // An uncertainty of 2.0 needs no decimals and 1.9 needs one, giving " 7(2)" and " 7.0(19)". In
  // the 1e12 row the full text would take 21 columns against the default 20, so the stars replace
  // the digits; the value shown is the nearest float.
  const struct {
    float value, sigma;
    std::string text;
  } cases[] = {
      {5.4321f, 0.0023f, " 5.432(2)"}, {5.4321f, 0.0015f, " 5.4321(15)"},
      {-1.2f, 0.25f, "-1.2(3)"},       {123.4f, 12.0f, " 123(12)"},
      {12.0f, 0.0f, " 12.00000"},      {7.0f, 2.0f, " 7(2)"},
      {7.0f, 1.9f, " 7.0(19)"},        {-12.0f, 0.0f, "-12.00000"},
      {2.5e7f, 0.0f, " 0.2500000E+08"}, {5.4321f, -0.0015f, " 5.4321(15)"},
      {-0.0f, 0.5f, " 0.0(5)"},        {-0.001f, 0.05f, "-0.00(5)"},
      {1e12f, 3e5f, " 999999995904(*)"}, {0.5f, 0.5f, " 0.5(5)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Value_Sigma_Text(c.value, c.sigma), c.text) << c.value << " " << c.sigma;
  // Too little room for the uncertainty.
  EXPECT_EQ(Value_Sigma_Text(5.4321f, 0.0015f, 10), " 5.4321(*)");
  // Eleven columns are exactly enough for the blank, the six characters of the value and "(15)".
  EXPECT_EQ(Value_Sigma_Text(5.4321f, 0.0015f, 11), " 5.4321(15)");
}

}  // namespace
}  // namespace orbelin::text
