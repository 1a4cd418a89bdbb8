/*
 * Checks the numor block functions on small texts built in memory, from marker recognition and
 * block positions to field values and error messages. Most tests pass their lines through
 * lines_of, so they take the same splitting and padding as a loaded file, and then call a reader
 * with explicit first and last indices. Tests that look at the error state call Init_Err_Instrm
 * first, because Instrm_Error is shared and the readers do not clear it.
 */
#include "orbelin/instrument/numor_blocks.h"

#include <gtest/gtest.h>

#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {
namespace {

std::string marker(char c) { return std::string(80, c); }

// Index i in the result is file line i + 1, which is how the line numbers in the expected messages
// are found.
Numor_Text lines_of(std::vector<std::string> lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return Numor_Text_From(all, "test.numor");
}

TEST(NumorBlocks, MarkerLines) {
  struct Case {
    std::string line;
    int type;
  } cases[] = {
      {"RRRRRRRRRR followed by anything", Block_R},
      {"VVVVVVVVVV", Block_V},
      {"rrrrrrrrrr", -1},
      {"RRRRRRRRR ", -1},
      {"RRRRRRRRR", -1},
      {"XXXXXXXXXX", -1},
      {"FFFFFFFFFI", -1},
  };
  // Padding with Numor_Line turns the nine-letter case into nine letters and blanks, so it is the
  // tenth character that fails it, not the length test in Marker_Type.
  for (const auto& c : cases) EXPECT_EQ(Marker_Type(Numor_Line(c.line)), c.type) << c.line;
}

TEST(NumorBlocks, CountsAndPositions) {
  const Numor_Text none = lines_of({"no marker", "at all"});
  EXPECT_EQ(Count_Blocks(none.lines), (Block_Counts{}));
  for (int t = 0; t < Block_Type_Count; ++t) EXPECT_EQ(Locate_Blocks(none.lines).count(t), 0);

  // Two markers in a row, a block closing the file, a marker on the last line.
  const Numor_Text t =
      lines_of({"text before", marker('R'), marker('F'), "x", marker('R'), "y", "z", marker('I')});
  EXPECT_EQ(Count_Blocks(t.lines), (Block_Counts{2, 0, 0, 1, 1, 0, 0}));
  const Block_Positions p = Locate_Blocks(t.lines);
  ASSERT_EQ(p.count(Block_R), 2);
  EXPECT_EQ(p.blocks[Block_R][0].first, 1);
  EXPECT_EQ(p.blocks[Block_R][0].last, 1);  // Last = First
  EXPECT_EQ(p.blocks[Block_F][0].first, 2);
  EXPECT_EQ(p.blocks[Block_F][0].last, 3);
  EXPECT_EQ(p.blocks[Block_R][1].first, 4);
  EXPECT_EQ(p.blocks[Block_R][1].last, 6);
  EXPECT_EQ(p.blocks[Block_I][0].first, 7);
  EXPECT_EQ(p.blocks[Block_I][0].last, 7);
}

TEST(NumorBlocks, LinesAreEightyColumnsWithNulAsBlank) {
  std::string raw = "abc";
  // The NUL is added on its own because a string literal converted to std::string would stop at
  // it. The whole input is 3 + 1 + 3 + 100 = 107 characters, so the cut to 80 is tested too.
  raw += '\0';
  raw += "def" + std::string(100, 'x');
  const std::string l = Numor_Line(raw);
  ASSERT_EQ(l.size(), 80u);
  EXPECT_EQ(l.substr(0, 7), "abc def");
  EXPECT_EQ(Numor_Line("ab"), "ab" + std::string(78, ' '));
}

TEST(NumorBlocks, ValuesOfFIAndJBlocks) {
  // F: 12 values, no text: lines of 5, 5 and 2 values; fixed, exponent,
  // D exponent, sign-only exponent and implied decimals.
  const Numor_Text f =
      lines_of({marker('F'), "      12       0",
                "             1.5   2.5000000E+01         -3.0D-1           1.5+2        12500000",
                "               6               7               8               9              10",
                "            11.0            12.0"});
  Numor_Block b;
  // Index 4 is the last of three data lines after the marker and the header.
  ASSERT_TRUE(Read_Block_F(f, 0, 4, b)) << Instrm_Error.message;
  ASSERT_EQ(b.n_values, 12);
  // Fields without a point are divided by 10 to the eighth: 12500000 gives 0.125 and 6 gives 6e-8.
  // The form 1.5+2 means 1.5 times 100.
  const std::vector<float> want = {1.5f,  25.0f, -0.3f, 150.0f, 0.125f, 6e-8f,
                                   7e-8f, 8e-8f, 9e-8f, 10e-8f, 11.0f,  12.0f};
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(b.rvalues[k], want[k]) << k;

  // I: 20 values on two lines, one all-blank field reads 0; one text line.
  const Numor_Text i = lines_of(
      {marker('I'), "      20       1", "a text line",
       "       1       2               4       5       6       7       8       9      10",
       "      11      12      13      14      15      16      17      18      19     -20"});
  ASSERT_TRUE(Read_Block_I(i, 0, 4, b)) << Instrm_Error.message;
  ASSERT_EQ(b.ivalues.size(), 20u);
  EXPECT_EQ(b.ivalues[2], 0);
  EXPECT_EQ(b.ivalues[19], -20);
  ASSERT_EQ(b.text.size(), 1u);
  EXPECT_EQ(b.text[0].substr(0, 11), "a text line");

  // J with N = 0: no values.
  const Numor_Text j = lines_of({marker('J'), "       0       0"});
  ASSERT_TRUE(Read_Block_J(j, 0, 1, b));
  EXPECT_EQ(b.n_values, 0);
  EXPECT_TRUE(b.ivalues.empty());
  // Nine values at eight a line need two lines; the seven unused fields of the second must be
  // blank, and are after padding.
  const Numor_Text j9 =
      lines_of({marker('J'), "       9       0",
                "         1         2         3         4         5         6         7         8",
                "        99"});
  ASSERT_TRUE(Read_Block_J(j9, 0, 3, b));
  EXPECT_EQ(b.ivalues, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 99}));
}

TEST(NumorBlocks, CharacterLinesOfAnABlock) {
  // 18 characters and 62 blanks make exactly 80, so padding leaves the line unchanged and it can
  // be compared directly.
  const std::string l1 = "first line of text" + std::string(62, ' ');
  const std::string l2 = "second";
  const Numor_Text a80 = lines_of({marker('A'), "      80       0", l1});
  Numor_Block b;
  ASSERT_TRUE(Read_Block_A(a80, 0, 2, b));
  EXPECT_EQ(b.n_chars, 80);
  EXPECT_EQ(b.chars, l1);  // the line feed does not fit 80 characters
  ASSERT_TRUE(Read_Block_A(a80, 0, 2, b, 1024));
  EXPECT_EQ(b.chars, l1 + "\n");
  const Numor_Text a81 = lines_of({marker('A'), "      81       0", l1, l2});
  ASSERT_TRUE(Read_Block_A(a81, 0, 3, b, 1024));
  // Only one character of the second line is announced, yet the full padded line is kept. The
  // blanks ending the first line survive as well, because the line feed follows them.
  EXPECT_EQ(b.chars, l1 + "\n" + Numor_Line(l2) + "\n");
}

TEST(NumorBlocks, FaultsNameTheBlockTheLineAndTheColumns) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int type;
    // message_start must match from the first character, leading blanks included (R has two in one
    // message), while detail may stand anywhere in the message.
    std::string message_start;
    std::string detail;
  };
  // Five right-aligned fields of 16 columns, a full F data line. Announcing 7, 5 or 4 values
  // against it gives the too few lines, extra line and extra value cases.
  const std::string f5 =
      "             1.0             2.0             3.0             4.0             5.0";
  const Case cases[] = {
      {"R announces three text lines, two follow",
       {marker('R'), "     123       3       0", "one", "two"},
       Block_R,
       "  Impossible to read a line for this block!",
       "3 text lines, 2 follow, line 4"},
      {"no header line",
       {marker('F')},
       Block_F,
       " Impossible to read a line for this block!",
       "has no header line"},
      {"values announced past the block",
       {marker('F'), "       7       0", f5},
       Block_F,
       " Impossible to read a line for this block!",
       "7 values on 2 lines, 1 follow"},
      {"characters announced past the block",
       {marker('A'), "     100       0", "x"},
       Block_A,
       " Impossible to read a line for this block!",
       "100 characters on 2 lines, 1 follow"},
      {"letters in a field",
       {marker('F'), "       5       0",
        "             1.0             2.0           3.0x0             4.0             5.0"},
       Block_F,
       " Not a number in the F block at line 1: columns 33-48 ('3.0x0'), line 3",
       "file: test.numor"},
      {"letters in the header",
       {marker('I'), "      1O       0", "       1"},
       Block_I,
       " Not a number in the I block at line 1: columns 1-8 ('1O'), line 2",
       ""},
      {"extra data line",
       {marker('F'), "       5       0", f5, f5},
       Block_F,
       " Extra data lines in the F block at line 1 after 5 values: line 4",
       ""},
      {"extra values on the last line",
       {marker('F'), "       4       0", f5},
       Block_F,
       " Extra values in the F block at line 1 after 4 values: columns 65-80, line 3",
       ""},
      {"wrong marker",
       {marker('I'), "       0       0"},
       Block_F,
       " A bad Block F-Type has been found (line 1",
       ""},
  };
  for (const Case& c : cases) {
    const Numor_Text t = lines_of(c.lines);
    // Each case starts from a cleared error, so a flag or message left by the case before cannot
    // make it pass.
    Init_Err_Instrm();
    Numor_Block b;
    bool ok = false;
    const int last = static_cast<int>(t.lines.size()) - 1;
    switch (c.type) {
      case Block_R:
        ok = Read_Block_R(t, 0, last, b);
        break;
      case Block_A:
        ok = Read_Block_A(t, 0, last, b);
        break;
      case Block_I:
        ok = Read_Block_I(t, 0, last, b);
        break;
      default:
        ok = Read_Block_F(t, 0, last, b);
        break;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(Instrm_Error.flag) << c.what;
    EXPECT_EQ(Instrm_Error.message.rfind(c.message_start, 0), 0u)
        << c.what << ": " << Instrm_Error.message;
    EXPECT_NE(Instrm_Error.message.find(c.detail), std::string::npos)
        << c.what << ": " << Instrm_Error.message;
  }
}

TEST(NumorBlocks, BlankLinesAfterTheValuesAreNoData) {
  const Numor_Text t = lines_of({marker('I'), "       2       0", "       1       2", "", "   "});
  Numor_Block b;
  Init_Err_Instrm();
  // One data line holds both values, so indices 3 and 4 lie beyond the announced data and are
  // accepted only because they are blank.
  ASSERT_TRUE(Read_Block_I(t, 0, 4, b)) << Instrm_Error.message;
  EXPECT_EQ(b.ivalues, (std::vector<int>{1, 2}));
}

TEST(NumorBlocks, MissingBlockAndFirstFaultKept) {
  // The F block holds a field that is not a number, but it is never read here: asking for F2 fails
  // on the block count before any reader runs.
  const Numor_Text t = lines_of({marker('R'), "       1       0       0", marker('F'),
                                 "       1       0", "             x.0"});
  const Block_Positions p = Locate_Blocks(t.lines);
  Numor_Block b;
  Init_Err_Instrm();
  EXPECT_FALSE(Read_Numor_Block(t, p, Block_F, 2, b));
  EXPECT_EQ(Instrm_Error.message,
            " Block F2 missing (the numor has 1 such blocks), file: test.numor");
  // A later good block read does not clear the fault.
  EXPECT_TRUE(Read_Numor_Block(t, p, Block_R, 1, b));
  // The flag still stands from the F2 request although the R read returned true, so the return
  // value, not the flag, tells whether a given read worked.
  EXPECT_TRUE(Instrm_Error.flag);
  EXPECT_EQ(b.header[0], 1);
}

}  // namespace
}  // namespace orbelin::instrument
