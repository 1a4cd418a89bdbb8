#include "orbelin/text/free_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::text {
namespace {

// FindFMT on a line held in memory.
int find_format(std::string line, const char* descriptor, std::string& format,
         std::size_t format_length = 512) {
  Init_Free_Format_Reader();
  FindFMT(nullptr, line, descriptor, format, nullptr, format_length);
  return FreeFormat_Error.error_code;
}

TEST(FindFMT, FormatsThatFitTheFields) {
  const struct {
    const char* line;
    const char* descriptor;
    const char* format;
  } cases[] = {
      {"  12  3.5 abc", "IF3", "(i4,f5.0,tr1,a3)"},
      {"1 2", "iii", "(i1,i2,i1)"},
      {"1.5-2.0", "FF", "(f3.0,f4.0)"},
      {"1.5e-2", "F", "(f6.0)"},
      {"12345+678", "II", "(i5,i4)"},
      {"a5", "1I", "(a1,i1)"},
      {"abcdef", "3", "(a3)"},
      {"Fe1   Fe 0.5 0.25 -1.0e-3 12", "64fffi", "(a3,tr3,a2,f4.0,f5.0,f8.0,i3)"},
      {"LongerName", "A", "(a10)"},
      {"x  y", "1B", "(a1,tr2,a1)"},
      {"1", "Iff9", "(i1,f1.0,f1.0,tr1,a9)"},
  };
  for (const auto& c : cases) {
    std::string format;
    EXPECT_EQ(find_format(c.line, c.descriptor, format), 0) << c.line << " " << c.descriptor;
    EXPECT_EQ(format, c.format) << c.line << " " << c.descriptor;
  }
  std::string wide(104, ' ');
  wide += "7";
  std::string format;
  EXPECT_EQ(find_format(wide, "I", format), 0);
  EXPECT_EQ(format, "(i105)");
}

TEST(FindFMT, ItsFormatReadsTheLine) {
  std::string line = "  Fe1 Fe  0.125 -3 1.5e-2";
  std::string format;
  ASSERT_EQ(find_format(line, "42fiff", format), 0);
  std::string label, element;
  float x = -1, z = -1, missing = -1;
  int n = 0;
  Init_Err_Edit();
  ASSERT_TRUE(Read_Formatted(line, format, {&label, &element, &x, &n, &z, &missing}))
      << format << " " << Edit_Error.message;
  EXPECT_EQ(label, "Fe1");
  EXPECT_EQ(element, "Fe");
  EXPECT_FLOAT_EQ(x, 0.125f);
  EXPECT_EQ(n, -3);
  EXPECT_FLOAT_EQ(z, 0.015f);
  EXPECT_EQ(missing, 0.0f);
}

TEST(FindFMT, ErrorCodes) {
  const struct {
    const char* line;
    const char* descriptor;
    int code;
  } cases[] = {
      {"12x", "I", 7},   {"1.2.3", "F", 4}, {"1.5", "I", 3},  {"e5", "I", 5},
      {"e5", "F", 11},   {"- 5", "I", 12},  {"1e--2", "F", 4}, {"ab5", "2I", 10},
      {"abcdef", "33", 10}, {"1 2", "I0", 6}, {"1 2", "I F", 6}, {"   ", "I", 8},
      {"1+e2", "FF", 11}, {"1ee2", "F", 4},
      // A sign with no number after it before the end of the line.
      {"1 -", "II", 12}, {"2.5 +", "FF", 12}, {"3 \t-", "IF", 12}, {"1e+", "F", 12},
      // Fields the caller's read would refuse: two signs, an exponent in an
      // integer, an exponent without digits or with a point or a second
      // exponent, an exponent without mantissa digits.
      {"--1", "I", 4},  {"2 +-1", "IF", 4}, {"1e5", "I", 5},    {"7 2d3", "FI", 5},
      {"1e", "F", 11},  {"1.5e 2", "FF", 11}, {"1e2.5", "F", 4}, {"1e2d3", "F", 4},
      {".e1", "F", 12},
  };
  for (const auto& c : cases) {
    std::string format;
    EXPECT_EQ(find_format(c.line, c.descriptor, format), c.code) << c.line << " " << c.descriptor;
    EXPECT_GE(FreeFormat_Error.report_count, 2) << c.line;
  }
  // A NUL character is no digit either.
  std::string format = "x";
  EXPECT_EQ(find_format(std::string("1 \0", 3), "IF", format), 7);
  EXPECT_EQ(find_format("1 2", "  ", format), 1);
  EXPECT_EQ(format, "()");
}

TEST(FindFMT, TabsBeforeANumberBecomeBlanks) {
  // Every tab before the number, also after blanks or another tab or at the
  // start of the line, so that the read finds the number and not a field of
  // blanks.
  const struct {
    const char* line;
    const char* format;
    const char* changed;
    int second;
  } cases[] = {
      {"7\t5", "(i1,i2)", "7 5", 5},
      {"7 \t5", "(i1,i3)", "7  5", 5},
      {"7\t\t-5", "(i1,i4)", "7  -5", -5},
      {"\t7\t5", "(i2,i2)", " 7 5", 5},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    std::string format;
    Init_Free_Format_Reader();
    FindFMT(nullptr, line, "ii", format);
    EXPECT_EQ(FreeFormat_Error.error_code, 0) << c.changed;
    EXPECT_EQ(format, c.format) << c.changed;
    EXPECT_EQ(line, c.changed);
    int a = 0, b = 0;
    ASSERT_TRUE(Read_Formatted(line, format, {&a, &b})) << c.changed;
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, c.second) << c.changed;
  }
}

// Tabs after the last field are no field: a number or a word ends the line
// as it would without them (a tab after " 1" of a line of one value counted
// a second value; a word before a tab refused the line).
TEST(FindFMT, TabsAfterTheLastFieldAreNoField) {
  const struct {
    const char* line;
    const char* descriptor;
    int found;
  } cases[] = {{" 1\t", "ii", 1}, {" 1 \t \t", "ii", 1}, {"1 2\t", "iii", 2}, {"name\t", "5f", 1}, {"\t", "i", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    std::string format;
    Init_Free_Format_Reader();
    FindFMT(nullptr, line, c.descriptor, format);
    EXPECT_EQ(FreeFormat_Error.error_code, c.found == 0 ? 8 : 0);
    if (c.found > 0) {
      EXPECT_EQ(FreeFormat_Error.fields_found + FreeFormat_Error.values_left, c.found);
    }
  }
}

TEST(FindFMT, ReportNamesLineAndColumn) {
  std::string format;
  ASSERT_EQ(find_format("12x", "I", format), 7);
  ASSERT_EQ(FreeFormat_Error.report_count, 4);
  EXPECT_EQ(FreeFormat_Error.report[0], " FindFMT: invalid character in a numeric field !");
  EXPECT_EQ(FreeFormat_Error.report[1], " '12x'");
  EXPECT_EQ(FreeFormat_Error.report[2], " ---^");
  EXPECT_EQ(FreeFormat_Error.report[3], " => Please check your input file at line:      1 !");

  ASSERT_EQ(find_format("e5", "I", format), 5);
  EXPECT_EQ(FreeFormat_Error.report[2], "  ^----");
  // The caret stands under the exponent letter of an integer field, and
  // just past the end of a line that ends in an exponent letter.
  ASSERT_EQ(find_format("1e5", "I", format), 5);
  EXPECT_EQ(FreeFormat_Error.report[2], " --^");
  ASSERT_EQ(find_format("1.5e", "F", format), 11);
  EXPECT_EQ(FreeFormat_Error.report[2], " -----^");

  // A line longer than 129 characters is shown without apostrophes.
  std::string longline(130, '1');
  longline += " x";
  ASSERT_EQ(find_format(longline, "II", format), 7);
  EXPECT_EQ(FreeFormat_Error.report[1], " " + longline.substr(0, 131));
  EXPECT_EQ(FreeFormat_Error.report[2], " " + std::string(131, '-') );
  for (int i = 0; i < FreeFormat_Error.report_count; ++i)
    EXPECT_LE(FreeFormat_Error.report[i].size(), 132u);
}

TEST(FindFMT, FormatRoomExceeded) {
  std::string format;
  EXPECT_EQ(find_format("1 2 3", "iii", format, 8), 9);
  EXPECT_EQ(FreeFormat_Error.report[0], " FindFMT: format string length exceeded !");
}

TEST(FindFMT, ReadsDataLinesFromAStreamAndCountsSkippedOnes) {
  std::istringstream in("! comment\n# other\n\n  3 4.5\r\n");
  std::ostringstream echo;
  std::string line, format;
  Init_Free_Format_Reader(10);
  FindFMT(&in, line, "IF", format, &echo, 512, 7);
  EXPECT_EQ(FreeFormat_Error.error_code, 0);
  EXPECT_EQ(format, "(i3,f4.0)");
  EXPECT_EQ(line, "  3 4.5");
  EXPECT_EQ(FreeFormat_Error.line_number, 14);
  EXPECT_EQ(echo.str(), "! comment\n# other\n\n  3 4.5\n");
  Add_Line_Count(3);
  EXPECT_EQ(FreeFormat_Error.line_number, 17);

  FindFMT(&in, line, "IF", format, nullptr, 512, 7);
  EXPECT_EQ(FreeFormat_Error.error_code, -1);
  EXPECT_EQ(FreeFormat_Error.report_count, 1);
  EXPECT_EQ(FreeFormat_Error.report[0], " => Non FATAL End of file !,  logical unit:    7");
}

TEST(FindFMT, RepeatedEndOfFileKeepsFiveReportLines) {
  std::istringstream in("");
  std::string line, format;
  Init_Free_Format_Reader();
  for (int i = 0; i < 8; ++i) FindFMT(&in, line, "I", format, nullptr, 512, 3);
  EXPECT_EQ(FreeFormat_Error.error_code, -1);
  EXPECT_EQ(FreeFormat_Error.report_count, 5);
}

TEST(ReadFreeFormatLine, CountsOnlyRecordsRead) {
  std::istringstream in("! title\n 1 2.5\n");
  std::string line, format;
  Init_Free_Format_Reader(4);
  Read_Free_Format_Line(&in, line, "if", format);
  EXPECT_EQ(FreeFormat_Error.error_code, 0);
  EXPECT_EQ(format, "(i2,f4.0)");
  EXPECT_EQ(FreeFormat_Error.line_number, 6);
  line = "7 x";
  Read_Free_Format_Line(nullptr, line, "ii", format);
  EXPECT_EQ(FreeFormat_Error.error_code, 7);
  EXPECT_EQ(FreeFormat_Error.line_number, 6);
  EXPECT_EQ(FreeFormat_Error.report[3], " => Please check your input file at line:      6 !");
}

TEST(NumColFromNumFmt, CountsColumns) {
  int columns = -1;
  Init_Err_String();
  NumCol_from_NumFmt("(3F10.4,2X,I5)", columns);
  EXPECT_EQ(columns, 37);
  NumCol_from_NumFmt(" ( 2e12.4 , i3 ) ", columns);
  EXPECT_EQ(columns, 27);
  EXPECT_FALSE(String_Error.flag);
  for (const char* bad : {"(F10.4,2X,A4)", "()", "(X)"}) {
    Init_Err_String();
    NumCol_from_NumFmt(bad, columns);
    EXPECT_EQ(columns, 0) << bad;
    EXPECT_EQ(String_Error.message, "Illegal format string passed to subroutine:  NumCol_from_NumFmt")
        << bad;
  }
}

}  // namespace
}  // namespace orbelin::text
