#include "orbelin/text/edit_descriptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orbelin::text {
namespace {

// Expected texts as a Fortran run time writes them.
struct Real_Case {
  double value;
  const char* f8_3;
  const char* f5_3;
  const char* f4_3;
  const char* f6_0;
  const char* e12_4;
  const char* e9_3;
  const char* e10_3e3;
  const char* g12_4;
  const char* g14_7;
};

TEST(EditOutput, RealDescriptorsFollowTheFortranRules) {
  const Real_Case cases[] = {
      {0.5, "   0.500", "0.500", ".500", "    0.", "  0.5000E+00", "0.500E+00", "0.500E+000",
       "  0.5000    ", " 0.5000000    "},
      {-0.5, "  -0.500", "-.500", "****", "   -0.", " -0.5000E+00", "-.500E+00", "-.500E+000",
       " -0.5000    ", "-0.5000000    "},
      {123.456, " 123.456", "*****", "****", "  123.", "  0.1235E+03", "0.123E+03",
       "0.123E+003", "   123.5    ", "  123.4560    "},
      {-0.0001, "  -0.000", "-.000", "****", "   -0.", " -0.1000E-03", "-.100E-03",
       "-.100E-003", " -0.1000E-03", "-0.1000000E-03"},
      {0.0, "   0.000", "0.000", ".000", "    0.", "  0.0000E+00", "0.000E+00", "0.000E+000",
       "   0.000    ", "  0.000000    "},
      {1234567.0, "********", "*****", "****", "******", "  0.1235E+07", "0.123E+07",
       "0.123E+007", "  0.1235E+07", "  1234567.    "},
      {2.5, "   2.500", "2.500", "****", "    2.", "  0.2500E+01", "0.250E+01", "0.250E+001",
       "   2.500    ", "  2.500000    "},
      {99999.5, "********", "*****", "****", "******", "  0.1000E+06", "0.100E+06",
       "0.100E+006", "  0.1000E+06", "  99999.50    "},
      {-1.5e10, "********", "*****", "****", "******", " -0.1500E+11", "-.150E+11",
       "-.150E+011", " -0.1500E+11", "-0.1500000E+11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Write_F(c.value, 8, 3), c.f8_3);
    EXPECT_EQ(Write_F(c.value, 5, 3), c.f5_3);
    EXPECT_EQ(Write_F(c.value, 4, 3), c.f4_3);
    EXPECT_EQ(Write_F(c.value, 6, 0), c.f6_0);
    EXPECT_EQ(Write_E(c.value, 12, 4), c.e12_4);
    EXPECT_EQ(Write_E(c.value, 9, 3), c.e9_3);
    EXPECT_EQ(Write_E(c.value, 10, 3, 3), c.e10_3e3);
    EXPECT_EQ(Write_G(c.value, 12, 4), c.g12_4);
    EXPECT_EQ(Write_G(c.value, 14, 7), c.g14_7);
  }
  EXPECT_EQ(Write_E(1.0e100, 12, 4), "  0.1000+101");
  EXPECT_EQ(Write_E(1.0e-100, 12, 4), "  0.1000E-99");
  EXPECT_EQ(Write_F(std::nan(""), 6, 2), "   NaN");
  EXPECT_EQ(Write_F(-INFINITY, 3, 2), "***");
}

TEST(EditOutput, IntegersAndTexts) {
  EXPECT_EQ(Write_I(42, 5), "   42");
  EXPECT_EQ(Write_I(-42, 3), "-42");
  EXPECT_EQ(Write_I(123, 2), "**");
  EXPECT_EQ(Write_I(7, 5, 3), "  007");
  EXPECT_EQ(Write_I(-7, 5, 3), " -007");
  EXPECT_EQ(Write_I(0, 4, 0), "    ");
  EXPECT_EQ(Write_A("abc", 5), "  abc");
  EXPECT_EQ(Write_A("abc", 2), "ab");
  EXPECT_EQ(Write_A("xyz"), "xyz");
}

TEST(EditOutput, FormatsWithPositionsLiteralsGroupsAndReversion) {
  EXPECT_EQ(Write_Formatted("(i3,2x,i3,t2,'#',tr3,'@')", {1, 2}), " #1  @ 2");
  EXPECT_EQ(Write_Formatted("(a3,t6,a2,tl4,a1)", {std::string_view("abc"), std::string_view("de"),
                                                  std::string_view("X")}),
            "abcX de");
  EXPECT_EQ(Write_Formatted("(3i3)", {1, 2, 3, 4, 5, 6, 7}), "  1  2  3\n  4  5  6\n  7");
  EXPECT_EQ(Write_Formatted("(2(i2,'-'),a)", {1, 2, std::string_view("e")}), " 1- 2-e");
  EXPECT_EQ(Write_Formatted("(A4,F8.3,/,1X,E10.3)", {std::string_view("Fe1"), 0.25f, -1.5}),
            " Fe1   0.250\n -0.150E+01");
  Init_Err_Edit();
  Write_Formatted("(i5)", {1.5});
  EXPECT_TRUE(Edit_Error.flag);
  // A format that would build an endless record is refused, not followed.
  Init_Err_Edit();
  std::string out = Write_Formatted("(5000(tr1000,'a'))", {});
  EXPECT_TRUE(Edit_Error.flag);
  EXPECT_LE(out.size(), 1u << 20);
}

TEST(EditOutput, BlankSeparatedRecordsWidenInsteadOfStars) {
  Write_Options blank;
  blank.blank_separated = true;
  auto write = [&](std::string_view format, std::initializer_list<Edit_Value> values) {
    return Write_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()), blank);
  };
  struct Case {
    const char* format;
    std::initializer_list<Edit_Value> values;
    const char* text;
  };
  const Case cases[] = {
      // Values that fit keep the exact columns.
      {"(2F8.3,I4)", {1.5f, -2.25, 7}, "   1.500  -2.250   7"},
      // Too wide: one blank, then the columns the value needs; later items move on.
      {"(F6.2,I3,A)", {12345.678, 7, std::string_view("x")}, " 12345.68  7x"},
      {"(I2,I2)", {123, 4}, " 123 4"},
      {"(G10.3,F5.1)", {1.0e30, 1.0}, " 0.100E+31  1.0"},
      // A value filling its field right after a non-blank column.
      {"(A,I3)", {std::string_view("FE3+"), -10}, "FE3+ -10"},
      {"(F5.2,F5.2)", {1.5, -1.25}, " 1.50 -1.25"},
      {"(I3,I3)", {100, -10}, "100 -10"},
      // The first field of a record may fill its columns.
      {"(I3)", {-10}, "-10"},
  };
  for (const Case& c : cases) {
    Init_Err_Edit();
    EXPECT_EQ(write(c.format, c.values), c.text) << c.format;
    EXPECT_FALSE(Edit_Error.flag) << c.format;
  }
  // Without the option the Fortran rules stand.
  EXPECT_EQ(Write_Formatted("(F6.2,I3)", {12345.678, 7}), "******  7");
  // Every value is reported with the text written for it.
  std::vector<std::string> seen;
  blank.on_value = [&](std::size_t i, const Edit_Item& it, std::string_view text, bool widened) {
    seen.push_back(std::to_string(i) + it.code + "[" + std::string(text) + "]" + (widened ? "w" : ""));
  };
  write("(A2,F4.1,2I2)", {std::string_view("ab"), 0.5, 1, 100});
  EXPECT_EQ(seen, (std::vector<std::string>{"0A[ab]", "1F[ 0.5]", "2I[ 1]", "3I[ 100]w"}));
}

TEST(EditOutput, ExactRealsTakeTheDigitsTheyNeedToReadBack) {
  Write_Options exact;
  exact.blank_separated = true;
  exact.exact_reals = true;
  auto write = [&](std::string_view format, std::initializer_list<Edit_Value> values) {
    return Write_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()), exact);
  };
  struct Case {
    const char* format;
    std::initializer_list<Edit_Value> values;
    const char* text;
  };
  const Case cases[] = {
      // Digits that suffice keep the layout.
      {"(G12.5,F10.5)", {0.00047098f, 0.25f}, " 0.47098E-03   0.25000"},
      // One digit more in the same columns; then more than the field holds.
      {"(G12.5,F10.5)", {0.000470985f, 0.125f}, "0.470985E-03   0.12500"},
      {"(F8.5,I3)", {0.1234567f, 7}, ".1234567  7"},
      {"(F8.5,I3)", {-0.1234567f, 7}, " -0.1234567  7"},
      // A G field in fixed form keeps four blanks for its exponent: the
      // digits it needs are written in full, not as stars.
      {"(G12.4,F8.2)", {3.1704524f, 11.0f}, " 3.1704524   11.00"},
      // A double (a value the writer computed) is written by the layout.
      {"(F8.3)", {0.1234567}, "   0.123"},
  };
  for (const Case& c : cases) {
    Init_Err_Edit();
    EXPECT_EQ(write(c.format, c.values), c.text) << c.format;
  }
  // Within the field: the digits stop where the value would fill it.
  exact.exact_in_field = true;
  const Case in_field[] = {
      {"(F10.3,F8.2)", {0.60848f, 11.0f}, "   0.60848   11.00"},
      {"(F10.3,F8.2)", {-2.0f, 0.0f}, "    -2.000    0.00"},
      {"(F8.3,I3)", {-0.1234567f, 7}, " -0.1235  7"},
      {"(G12.4,F8.2)", {3.1704524f, 11.0f}, " 3.17045       11.00"},
  };
  for (const Case& c : in_field) {
    Init_Err_Edit();
    EXPECT_EQ(write(c.format, c.values), c.text) << c.format;
  }
}

// The digits with which a single-precision real reads back: the item's
// when they do, else the fewest more (the shortest text of a value read),
// else the item's when nine more do not.
TEST(EditOutput, RoundTripDigitsAreTheFewestThatReadBack) {
  struct Case {
    const char* format;
    float value;
    int digits;
  };
  const Case cases[] = {
      {"(F10.5)", 7.12f, 5},         {"(F10.5)", 7.1199994f, 7},  {"(F11.6)", 0.0000657f, 7},
      {"(F9.5)", 0.9876543f, 7},     {"(G12.5)", 0.000470985f, 6}, {"(E12.4)", 123456.7f, 7},
      {"(F11.6)", 1.0e-20f, 6},
  };
  for (const Case& c : cases) {
    Edit_Format f;
    ASSERT_TRUE(Parse_Edit_Format(c.format, f));
    EXPECT_EQ(Round_Trip_Digits(f.items.at(0), c.value), c.digits) << c.format << " " << c.value;
  }
}

// Digits chosen by the caller for each real, and a real that would lose
// the zero before its point to fit its field written in full after a blank.
TEST(EditOutput, ChosenDigitsKeepTheirLeadingZero) {
  Write_Options chosen;
  chosen.blank_separated = true;
  int more = 2;  // the decimals the first real takes beyond its item's
  chosen.real_digits = [&](std::size_t index, const Edit_Item& item) { return index == 0 ? item.digits + more : -1; };
  auto write = [&](std::string_view format, std::initializer_list<Edit_Value> values) {
    Init_Err_Edit();
    return Write_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()), chosen);
  };
  EXPECT_EQ(write("(F8.5,I3)", {0.1234567, 7}), ".1234567  7");
  EXPECT_EQ(write("(G12.5,F6.2)", {0.05530376f, 1.0f}), ".5530376E-01  1.00");
  chosen.leading_zero = true;
  EXPECT_EQ(write("(F8.5,I3)", {0.1234567, 7}), " 0.1234567  7");
  EXPECT_EQ(write("(F8.5,I3)", {-0.1234567, 7}), " -0.1234567  7");
  EXPECT_EQ(write("(G12.5,F6.2)", {0.05530376f, 1.0f}), " 0.5530376E-01  1.00");
  // One more decimal within the field's blanks keeps the columns.
  more = 1;
  EXPECT_EQ(write("(F9.5,F9.5)", {0.1878261f, 0.25f}), " 0.187826  0.25000");
  // The layout's own text keeps its columns.
  chosen.real_digits = nullptr;
  EXPECT_EQ(write("(F9.5,F9.5)", {0.1878261f, 0.25f}), "  0.18783  0.25000");
}

TEST(EditInput, BlanksImpliedDecimalsAndShortRecords) {
  int i = -1, j = -1;
  float f = -1, g = -1;
  double d = -1;
  std::string word = "x";
  Init_Err_Edit();
  ASSERT_TRUE(Read_Formatted("  12  3.5 abc", "(i4,f5.0,tr1,a3)", {&i, &f, &word}));
  EXPECT_EQ(i, 12);
  EXPECT_FLOAT_EQ(f, 3.5f);
  EXPECT_EQ(word, "abc");
  // Without a point the last d digits are decimals; a point governs.
  ASSERT_TRUE(Read_Formatted("12345 1.5", "(f5.2,f4.2)", {&f, &g}));
  EXPECT_FLOAT_EQ(f, 123.45f);
  EXPECT_FLOAT_EQ(g, 1.5f);
  // Blanks inside a field are ignored; blank fields and columns past the
  // end of the record read as zero and blanks.
  ASSERT_TRUE(Read_Formatted(" 1 2     ", "(i4,i3,f5.0,a4)", {&i, &j, &d, &word}));
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(word, "");
  ASSERT_TRUE(Read_Formatted("1.5e-2 2.5D1-1.0+2", "(f6.0,1x,f5.0,f6.0)", {&f, &g, &d}));
  EXPECT_FLOAT_EQ(f, 0.015f);
  EXPECT_FLOAT_EQ(g, 25.0f);
  EXPECT_DOUBLE_EQ(d, -100.0);
  ASSERT_TRUE(Read_Formatted("abcdef", "(2x,a2,tl3,a1)", {&word, &word}));
  EXPECT_EQ(word, "b");
  EXPECT_FALSE(Edit_Error.flag);
}

TEST(EditInput, BadFieldsAndFormatsAreReported) {
  int i = 0;
  float f = 0;
  const struct {
    const char* record;
    const char* format;
    bool integer;
    const char* in_message;
  } cases[] = {
      {"12x", "(i3)", true, "field 1 (columns 1-3, I3)"},
      {"  1.5", "(i5)", true, "'  1.5'"},
      {"1 2x3", "(i1,1x,f3.0)", false, "field 2 (columns 3-5"},
      {"1", "(i1", true, "missing \")\""},
      {"1", "(q1)", true, "unknown descriptor"},
      {"99999999999", "(i11)", true, "field 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Init_Err_Edit();
    bool ok = c.integer ? Read_Formatted(c.record, c.format, {&i})
                        : Read_Formatted(c.record, c.format, {&i, &f});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Edit_Error.flag);
    EXPECT_NE(Edit_Error.message.find(c.in_message), std::string::npos) << Edit_Error.message;
  }
}

}  // namespace
}  // namespace orbelin::text
