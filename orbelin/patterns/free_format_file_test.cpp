/*
 * Builds free-format pattern files as strings, reads them through Read_Pattern_Free_Format and
 * checks the points, header figures and error reports for both sets of rules. The helper `counts`
 * makes the intensity block and `read` runs the parser on a fresh pattern. Faults come back
 * through the global Pattern_Error and Pattern_Error_Where, which the next read overwrites, so
 * they have to be checked before it. The tables of cases pair a damaged or unusual text with the
 * message, line and item expected for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

// n intensities 1, 2, 3, ... seven to a line.
std::string counts(int n, int first = 1) {
  std::string s;
  // When n is a multiple of seven the last line is already closed, so the newline added on return
  // leaves a blank line at the end. The line numbers expected further down depend on this.
  for (int i = 0; i < n; ++i) s += std::to_string(first + i) + (i % 7 == 6 ? "\n" : " ");
  return s + "\n";
}

Diffraction_Pattern read(const std::string& text, const Read_Options& options = {},
                         Read_Info* info = nullptr) {
  Line_Source s = source_of(text);
  Diffraction_Pattern p;
  // The preset title shows whether the reader replaced it or left it alone.
  p.title = "old title";
  Read_Pattern_Free_Format(s, p, options, info);
  return p;
}

TEST(FreeFormat, RangeLineAndIntensities) {
  Diffraction_Pattern p = read("10.0 0.05 100.0\n" + counts(1801));
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 1801);
  EXPECT_EQ(p.title, "old title");
  EXPECT_EQ(p.scat_var, "2theta");
  // The last of 1801 points lies at 10 + 1800 * 0.05 = 100.
  EXPECT_FLOAT_EQ(p.x[1800], 100.0f);
  EXPECT_EQ(p.y[1800], 1801);
  EXPECT_EQ(p.sigma[10], 11);
  EXPECT_EQ(p.y_max, 1801);
  EXPECT_EQ(p.x.size(), 1801u);

  // The blank after the third number is dropped and so are those at the end of the line; a second
  // leading blank, as in the next text, belongs to the title.
  p = read("10 1 20 My sample \n" + counts(11));
  EXPECT_EQ(p.title, "My sample");
  p = read("10 1 20  lead blanks\n" + counts(11));
  EXPECT_EQ(p.title, " lead blanks");
}

TEST(FreeFormat, CommentKeywordsAndHeaderLines) {
  Read_Info info;
  Diffraction_Pattern p = read(
      "# Scattering variable: TOF\n! Legend_X d-spacing (A)\n!TSAMP 295.5 K\n"
      "A title line\n  ! TITLE  Ni powder\nsecond text line\n10 1 20\n" +
          counts(11, -5),
      {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.scat_var, "TOF");
  EXPECT_EQ(p.x_legend, "d-spacing (A)");
  EXPECT_EQ(p.t_sample, 295.5f);
  EXPECT_EQ(p.title, "  Ni powder");  // the TITLE keyword wins over the text line before it
  // The intensities run from -5 to 5, so point 0 has a negative count and point 5 a count of zero.
  EXPECT_EQ(p.y[0], -5);
  EXPECT_EQ(p.sigma[0], 5);  // a variance is never negative
  EXPECT_EQ(p.sigma[5], 1);  // nor zero
  EXPECT_TRUE(info.temperature_read);
}

TEST(FreeFormat, HeaderFaults) {
  struct Case {
    std::string text;
    std::string message;
    int line;
  };
  const std::string seven = "a\nb\nc\nd\ne\nf\ng\n";
  const Case cases[] = {
      {seven + "10 1 20\n" + counts(11), "", 0},
      {seven + "h\n10 1 20\n" + counts(11),
       " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !", 8},
      {"10 100 0.05\n" + counts(11),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1},
      {"10 0.1 10.9\n" + counts(11),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1},
      {"0 0 10\n" + counts(11), " Error in Intensity file, Step value was zero!", 1},
      {"! only comments\n", " End of file *.dat", 1},
      {"", " End of file *.dat", 0},
      {"BANK 1 x\n" + counts(11),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1},
  };
  for (const auto& c : cases) {
    read(c.text);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << c.text;
  }
}

TEST(FreeFormat, DamagedIntensities) {
  struct Case {
    std::string text;
    int line;
    std::string field, item;
  };
  // All three ranges ask for 11 intensities. The first text ends after five, so the sixth is
  // missing and the last line is reported. In the third the comment mark is itself taken as the
  // eleventh item, since comments are skipped only in the header.
  const Case cases[] = {
      {"10 1 20\n1 2 3\n4 5\n", 3, "intensity 6", "end of file"},
      {"10 1 20\n1 2 3\n4 5 six 7\n", 3, "intensity 6", "six"},
      {"10 1 20\n1 2 3 4 5 6 7 8 9 10\n! comment\n11\n", 3, "intensity 11", "!"},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern p = read(c.text);
    EXPECT_EQ(Pattern_Error.message,
              " Error in Intensity file, Number of intensities values is wrong!!");
    EXPECT_EQ(Pattern_Error_Where.file, "test.dat");
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.field) << c.text;
    EXPECT_EQ(Pattern_Error_Where.text, c.item) << c.text;
  }
}

TEST(FreeFormat, BankLine) {
  std::string bank = "BANK 2 3000";
  // Padding to 46 characters puts the first x in column 47, where the reader looks for it.
  bank.resize(46, ' ');
  bank += "1000.0 5.0";
  Read_Info info;
  Diffraction_Pattern p = read(bank + "\n" + counts(3000), {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(info.bank, 2);
  EXPECT_EQ(p.n_points, 3000);
  EXPECT_FLOAT_EQ(p.x_max, 15995.0f);
  Read_Options engine{Pattern_Rules::engine};
  // Cleared so that the bank number checked below must come from the second read.
  info = {};
  p = read(bank + "\n" + counts(3000), engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(info.bank, 2);
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 5.0f);
}

TEST(FreeFormat, EngineHeaderSearch) {
  Read_Options engine{Pattern_Rules::engine};
  Read_Info info;
  Diffraction_Pattern p =
      read("! comment\n10.0, 0.05, 110.0 TSAMP 295\n" + counts(2001), engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // The range gives (110 - 10) / 0.05 + 1 = 2001 points, with commas between the numbers and TSAMP
  // on the same line.
  EXPECT_EQ(p.n_points, 2001);
  EXPECT_EQ(p.t_sample, 295.0f);
  EXPECT_EQ(p.title, "old title");
  // Eight lines that are not a range line, comments not counted.
  read("#c\na\nb\nc\nd\ne\nf\ng\n10 1 20\n" + counts(11), engine);
  EXPECT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  read("a\nb\nc\nd\ne\nf\ng\nh\n10 1 20\n" + counts(11), engine);
  EXPECT_EQ(Pattern_Error.message, " Error on Intensity file, check your instr parameter!");
  EXPECT_EQ(Pattern_Error_Where.line, 8);
  read("!\n", engine);
  EXPECT_EQ(Pattern_Error.message, " End of file *.DAT");
  read("10 1 20\n1 2\n", engine);
  EXPECT_EQ(Pattern_Error.message, " Error on Intensity file, check your instr parameter!");
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 3");
  // The limit is one below the 11 points of the range, and the text holds all 11 intensities, so
  // the limit alone can cause the error.
  engine.max_points = 10;
  read("10 1 20\n" + counts(11), engine);
  EXPECT_EQ(Pattern_Error.message, " Too many points");
}

// With the engine's rules the numbers after the counts of the range line
// are counted, up to the first item that is not a number, with the line of
// the first of them.
TEST(FreeFormat, EngineCountsTheNumbersLeftAfterTheRange) {
  struct Case {
    std::string text;
    long long surplus;
    int line;
  };
  const Case cases[] = {
      {"10 1 20\n" + counts(14), 3, 3},                // on the line of the last count
      {"10 1 20\n" + counts(11) + "\n", 0, 0},
      {"10 1 16\n" + counts(7) + "\n8 9\nend 10\n", 2, 5},  // after blank lines; a text line ends them
  };
  for (const Case& c : cases) {
    Read_Info info;
    Diffraction_Pattern p = read(c.text, Read_Options{Pattern_Rules::engine}, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    EXPECT_EQ(info.range_line, 1) << c.text;
    EXPECT_EQ(info.surplus_counts, c.surplus) << c.text;
    EXPECT_EQ(info.surplus_line, c.line) << c.text;
  }
}

}  // namespace
}  // namespace orbelin::patterns
