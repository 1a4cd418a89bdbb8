#include "orbelin/patterns/line_source.h"

#include <gtest/gtest.h>

#include <array>

#include "orbelin/text/free_format.h"
#include "orbelin/text/text_files.h"

namespace orbelin::patterns {
namespace {

TEST(LineSource, LinesCursorAndLineEnds) {
  Line_Source s("a\r\nbb\n\nlast", "f.dat");
  EXPECT_EQ(s.line_count(), 4);
  std::string_view line;
  ASSERT_TRUE(s.next(line));
  EXPECT_EQ(line, "a");  // CRLF reads like LF
  ASSERT_TRUE(s.next(line));
  EXPECT_EQ(line, "bb");
  EXPECT_EQ(s.line_number(), 2);
  s.back();
  ASSERT_TRUE(s.next(line));
  EXPECT_EQ(line, "bb");
  s.seek(3);
  ASSERT_TRUE(s.next(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(s.next(line));
  EXPECT_TRUE(s.at_end());
  s.rewind();
  EXPECT_EQ(s.line_number(), 0);
  EXPECT_EQ(s.line(2), "bb");
  EXPECT_EQ(s.line(9), "");
  EXPECT_EQ(Line_Source("x\n").line_count(), 1);
  EXPECT_EQ(Line_Source("").line_count(), 0);
  Line_Source missing;
  EXPECT_FALSE(missing.load("/no/such/file"));
  EXPECT_EQ(missing.line_count(), 0);
  // A byte-order mark at the start is no part of the first line.
  Line_Source marked("\xEF\xBB\xBF   10.0 0.05 150.0\n1 2\n");
  EXPECT_EQ(marked.line_count(), 2);
  EXPECT_EQ(marked.line(1), "   10.0 0.05 150.0");
  EXPECT_EQ(Line_Source("\xEF\xBB\xBF").line_count(), 0);
}

TEST(LineSource, FreeValuesGoOnOverLines) {
  Line_Source s("1 2\n\n3,4 5\nnext\n");
  std::array<float, 4> v{};
  Read_Fault f;
  ASSERT_TRUE(Read_Free_Values(s, v, f));
  EXPECT_EQ(v, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s.line_number(), 3);  // the rest of line 3 is dropped
  std::array<float, 1> w{};
  EXPECT_FALSE(Read_Free_Values(s, w, f));
  EXPECT_EQ(f.kind, Read_Fault::bad_value);
  EXPECT_EQ(f.line, 4);
  EXPECT_EQ(f.text, "next");
  EXPECT_EQ(f.column, 1);
  EXPECT_FALSE(Read_Free_Values(s, w, f));
  EXPECT_EQ(f.kind, Read_Fault::end_of_file);
  EXPECT_EQ(f.index, 0);
}

TEST(LineSource, ColumnLayoutsFromEditFormats) {
  Column_Layout l;
  ASSERT_TRUE(l.parse("(10(I2,F6.0))"));
  ASSERT_EQ(l.fields.size(), 20u);
  EXPECT_EQ(l.fields[2].column, 9);
  EXPECT_TRUE(l.fields[2].integer);
  ASSERT_TRUE(l.parse("(16X,F8.3)"));
  ASSERT_EQ(l.fields.size(), 1u);
  EXPECT_EQ(l.fields[0].column, 17);
  EXPECT_EQ(l.fields[0].decimals, 3);
  ASSERT_TRUE(l.parse("(F13.0,10X,F8.3,45X,4F9.3)"));
  EXPECT_EQ(l.fields[5].column, 104);
  EXPECT_FALSE(l.parse("(A10)"));
  EXPECT_FALSE(l.parse("(I2"));
}

TEST(LineSource, ColumnValuesImpliedDecimalsAndShortLines) {
  // Counter 10 runs into the intensity field: only the columns tell them apart.
  Line_Source s("10   32410   347\n  \n 1  12345\n");
  Column_Layout l;
  ASSERT_TRUE(l.parse("(2(I2,F6.0))"));
  std::array<double, 6> v{};
  Read_Fault f;
  l.pad_short_lines = true;
  ASSERT_TRUE(Read_Column_Values(s, l, v, f));
  EXPECT_EQ(
      v, (std::array<double, 6>{10, 324, 10, 347, 0, 0}));  // padded: a blank line reads as zeros
  s.seek(1);
  l.pad_short_lines = false;
  EXPECT_FALSE(Read_Column_Values(s, l, std::span<double>(v.data(), 2), f));
  EXPECT_EQ(
      f.kind,
      Read_Fault::end_of_line);  // a blank field inside the line is 0, one past its end missing
  EXPECT_EQ(f.index, 1);
  s.seek(2);
  ASSERT_TRUE(l.parse("(I2,F8.3)"));
  std::array<double, 2> w{};
  ASSERT_TRUE(Read_Column_Values(s, l, w, f));
  EXPECT_DOUBLE_EQ(w[1], 12.345);
  EXPECT_FALSE(Read_Column_Values(s, l, w, f));
  EXPECT_EQ(f.kind, Read_Fault::end_of_file);
  Line_Source bad(" 1   abc");
  ASSERT_TRUE(l.parse("(I2,F6.0)"));
  EXPECT_FALSE(Read_Column_Values(bad, l, w, f));
  EXPECT_EQ(f.kind, Read_Fault::bad_value);
  EXPECT_EQ(f.column, 3);
  EXPECT_EQ(f.text, "   abc");
}

// A tab among the fixed columns of a record has no known width: the field
// it shifts is refused, with the tab's column and line; a tab after the
// columns read, or with blanks only after it, shifts nothing.
TEST(LineSource, ATabAmongTheColumnsOfARecordIsRefused) {
  Column_Layout l;
  ASSERT_TRUE(l.parse("(2(I2,F6.0))"));
  const struct {
    const char* line;
    int column, index;  // of the tab and the field refused; 0, -1: read
  } cases[] = {{" 1\t324 2   347", 3, 1}, {"\t1   324 2   347", 1, 0}, {" 1   324 2\t347", 11, 3},
               {" 1   324 2   347\t", 0, -1}, {" 1   324\t   ", 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::array<double, 4> v{};
    Read_Fault f;
    EXPECT_EQ(Read_Column_Record(c.line, l, v, f), c.column == 0);
    if (c.column == 0) continue;
    EXPECT_EQ(f.kind, Read_Fault::bad_value);
    EXPECT_EQ(f.column, c.column);
    EXPECT_EQ(f.index, c.index);
    EXPECT_EQ(f.text, text::Fixed_Column_Tab_Text(c.column));
  }
  Line_Source s(" 1   324 2   347\n 3\t111 4   222\n");
  std::array<double, 8> v{};
  Read_Fault f;
  EXPECT_FALSE(Read_Column_Values(s, l, v, f));
  EXPECT_EQ(f.line, 2);
  EXPECT_EQ(f.index, 5);
  EXPECT_EQ(v[3], 347.0);
}

TEST(LineSource, RealFieldsAsTheFreeFormatReaderReadsThem) {
  std::array<float, 3> v{};
  ASSERT_TRUE(Read_Real_Fields("  10.5  2e2 ", 7, v));
  EXPECT_EQ(v, (std::array<float, 3>{10.5f, 200, 0}));
  // A sign after a number starts the next field, as the reader has it.
  ASSERT_TRUE(Read_Real_Fields("1.5-3 4 extra words", 7, v));
  EXPECT_EQ(v, (std::array<float, 3>{1.5f, -3, 4}));
  ASSERT_TRUE(Read_Real_Fields("1\t2\t3", 7, v));
  EXPECT_EQ(v, (std::array<float, 3>{1, 2, 3}));
  EXPECT_FALSE(Read_Real_Fields("1 x 3", 12, v));
  EXPECT_NE(text::FreeFormat_Error.error_code, 0);
  EXPECT_EQ(text::FreeFormat_Error.line_number, 12);
}

}  // namespace
}  // namespace orbelin::patterns
