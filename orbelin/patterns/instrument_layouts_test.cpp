// NLS, Nx01, old Nx01, Nx02, counting-conditions, DMC and variable-time
// layouts.
#include <gtest/gtest.h>

#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/pattern_writers.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::patterns {
namespace {

using testing::fixture;
using testing::source_of;

const Read_Options engine{Pattern_Rules::engine};

TEST(NLS, CommentTitleRangeAndDeviations) {
  Line_Source s = fixture("nls.dat");
  Diffraction_Pattern p;
  Read_Pattern_NLS(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // The title keeps its '!': the first line serves as title and is then skipped as a comment.
  EXPECT_EQ(p.title, "! NLS test pattern, synchrotron");
  ASSERT_EQ(p.n_points, 15);
  EXPECT_FLOAT_EQ(p.x[14], 24.0f);
  EXPECT_EQ(p.y[14], 198);
  EXPECT_EQ(p.sigma[0], 1.0f);  // a zero deviation of point 1 too
  EXPECT_EQ(p.sigma[1], 121.0f);
  EXPECT_EQ(p.sigma[3], 1.0f);
  EXPECT_EQ(p.sigma[14], 576.0f);
}

TEST(NLS, EngineRules) {
  // The range line first; one more pair of lines than the full groups;
  // deviations with one implied decimal repeat the previous one when zero.
  const std::string data =
      "10 1 19\n"
      "     100     110     120     130     140     150     160     170     180     190\n"
      "     100       0     300     400     500     600     700     800     900    1000\n";
  Line_Source t = source_of(data + "\n\n");
  Diffraction_Pattern p;
  Read_Pattern_NLS(t, p, engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // The range gives 9 + 1.5 = 10.5, cut to 10 points. They fill one group exactly, so the engine
  // goes on to read the two blank lines added to the data above.
  ASSERT_EQ(p.n_points, 10);
  EXPECT_FLOAT_EQ(p.sigma[0], 100.0f);  // 10.0 squared
  EXPECT_FLOAT_EQ(p.sigma[1], 100.0f);  // the previous deviation
  EXPECT_FLOAT_EQ(p.sigma[2], 900.0f);
  // Without the extra pair the engine meets the end of the file.
  Line_Source short_file = source_of(data);
  Read_Pattern_NLS(short_file, p, engine);
  EXPECT_EQ(Pattern_Error.message, " Error on Intensity file, check your instr parameter!");
}

TEST(NLS, DamagedFiles) {
  struct Case {
    std::string text;
    std::string message;
    // When the file ends too early, this is the last line there was, not one beyond it.
    int line;
  };
  // In order: no range line, a third range value that is no number, a count of -10 + 1.5 = -8.5,
  // no deviation line, a missing third intensity and an unreadable one. The digit that ends the
  // last three messages tells the line of the pair: 1 for intensities, 2 for deviations.
  const Case cases[] = {
      {"! only a comment\n", " Error in  Intensity file, check your instr parameter!", 1},
      {"10 1 x\n", " Error in  Intensity file, check your instr parameter!", 1},
      {"20 1 10\n", " Error in Intensity file, Number of points negative or zero!", 1},
      {"10 1 12\n     100     200     300\n",
       " Error in (NLS) Intensity file, check your instr parameter!2", 2},
      {"10 1 12\n     100     200\n     1.0     1.0     1.0\n",
       " Error in (NLS) Intensity file, check your instr parameter!1", 2},
      {"10 1 12\n     100     200    abcd\n     1.0     1.0     1.0\n",
       " Error in (NLS) Intensity file, check your instr parameter!1", 2},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(c.text);
    Diffraction_Pattern p;
    Read_Pattern_NLS(s, p);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << c.text;
  }
}

TEST(Nx01, MarkerMonitorsAndCounters) {
  Line_Source s = fixture("nx01.dat");
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_Nx01(s, p, {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // Marker in record 6: the marker record and the one before are dropped.
  ASSERT_EQ(p.n_points, 40);
  EXPECT_FLOAT_EQ(p.x_max, 20.0f + 39 * 0.1f);
  EXPECT_EQ(p.monitor, 200000);
  EXPECT_EQ(p.title, "Nx01 test scan  TSAMP 1.5");
  EXPECT_EQ(info.counters[3], 1);              // 0 contributions count as 1
  EXPECT_FLOAT_EQ(p.sigma[1], 2.0f * 51 / 2);  // factor 2 from the monitors
  EXPECT_FLOAT_EQ(p.sigma[3], 2.0f * 53);
  // Four header lines and six data records: reading ends on the marker itself.
  EXPECT_EQ(s.line_number(), 10);
  // The same through the engine: TSAMP from the title, the marker any
  // intensity below 0.001.
  s.rewind();
  Read_Pattern_Nx01(s, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 40);
  EXPECT_EQ(p.t_sample, 1.5f);
}

TEST(Nx01, MarkerTooEarlyOrMissing) {
  // Title, step in columns 17 to 24, first angle and monitors. A step of 0.1 lets the reader look
  // through 180 records, so these short files end well before that limit.
  const std::string head = "t\n" + std::string(16, ' ') + "   0.100\n  20.000\n  100000       0\n";
  const std::string record =
      " 1    50 1    51 1    52 1    53 1    54 1    55 1    56 1    57 1    58 1    59\n";
  const std::string marker = " 1 -1000\n";
  struct Case {
    std::string body;
    std::string message;
  };
  // With the marker first the count is 0 - 10 = -10; after one record it is 10 - 10 = 0. Two
  // records without a marker run into the end of the file, and the last case has a letter in its
  // first intensity.
  const Case cases[] = {
      {marker, " Error in Intensity file, Number of points negative or zero!"},
      {record + marker, " Error in Intensity file, Number of points negative or zero!"},
      {record + record, " Error in Intensity file, check your instr parameter!"},
      {record + " 1   5x0\n", " Error in Intensity file, check your instr parameter!"},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(head + c.body);
    Diffraction_Pattern p;
    Read_Pattern_Nx01(s, p);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.body;
  }
  Line_Source s = source_of(head + record + record + marker);
  Diffraction_Pattern p;
  Read_Pattern_Nx01(s, p);
  EXPECT_EQ(p.n_points, 10);
  EXPECT_FLOAT_EQ(p.sigma[0], 50.0f);  // monitor 2 below 1: factor 1
}

TEST(OldNx01, RangeOverLinesAndPairs) {
  Line_Source s = fixture("old_nx01.dat");
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_Old_Nx01(s, p, {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, " No title: data format -> old Nx01");
  ASSERT_EQ(p.n_points, 10);
  EXPECT_EQ(p.y[9], 100);
  EXPECT_EQ(p.sigma[1], 10);  // 20 counts of 2 contributions
  EXPECT_EQ(p.sigma[4], 55);  // 0 contributions count as 1
  EXPECT_EQ(info.counters[4], 1);
  // The ten points fill one record of ten pairs, so the range takes up the lines before it, and
  // reading stops with that record.
  EXPECT_EQ(s.line_number(), 4);
}

TEST(Nx02, TitleConditionsAndClosingItem) {
  Line_Source s = fixture("nx02.dat");
  Diffraction_Pattern p;
  Read_Pattern_Nx02(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "Sample A at 300 K");
  EXPECT_EQ(p.monitor, 123456);
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.1f);
  EXPECT_EQ(p.t_setting, 300.0f);
  EXPECT_EQ(p.t_sample, 295.5f);
  ASSERT_EQ(p.n_points, 25);
  EXPECT_FLOAT_EQ(p.x_max, 12.4f);
  EXPECT_FLOAT_EQ(p.sigma[1], 1010.0f / 2);
  EXPECT_FLOAT_EQ(p.sigma[7], 400.0f);
  // A file that ends right after the data.
  std::string text;
  // Lines count from 1, and each needs its newline put back. These eight hold the header and the
  // 25 points but not the item that has to follow them.
  for (int k = 1; k <= 8; ++k) text += std::string(s.line(k)) + "\n";
  Line_Source cut = source_of(text);
  Read_Pattern_Nx02(cut, p);
  EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(Pattern_Error_Where.field, "item after the data");
}

TEST(Nx02, EngineRecords) {
  // (F13.0,F9.0,1X,10(F8.3,1X)): value 3 in columns 24-31, 9 in 78-85, 12 in 105-112.
  std::string params = "       123456      0.0 ";
  // A value takes 8 columns and the blank stands for the 1X after it, so the k-th value of this
  // list starts at column 24 + 9 * (k - 1): the seventh, 0.1, at 78 and the tenth, 295.5, at 105.
  for (float v : {10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 295.5f})
    params += text::Write_F(v, 8, 3) + " ";
  // The point count 3 shares its line with text that is handed back in info. Each data pair is a
  // contribution counter and a summed intensity, so the second, 2 and 200, gives variance 100.
  Line_Source s = source_of("    3\n Name of the exp.  Instr.    Engine title\n 7 4711\n" + params +
                            "\n   3 text after\n 1     100 2     200 1     300\n        12\n");
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_Nx02(s, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(info.sets, 3);
  EXPECT_EQ(info.numor, 4711);
  EXPECT_EQ(info.bank, 12);
  EXPECT_EQ(p.title, "Engine title");
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.1f);
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_EQ(info.point_text, " text after");
  EXPECT_EQ(p.sigma[1], 100.0f);
}

TEST(CountingConditions, VariancesFromMonitorsOrDeviations) {
  const std::string head = "Title line\ntext\ntext\n! comment\n  ! indented comment\n";
  // The fourth item of the conditions line, 0, takes the variances from the intensities, and 2000
  // / 1000 gives a monitor ratio of 2. So 5 becomes 10, -2 becomes 4, and the zero intensity ends
  // with variance 1.
  Line_Source s = source_of(head + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 -2\n 0\n");
  Diffraction_Pattern p;
  Read_Pattern_Lx03(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "Title line");
  EXPECT_EQ(p.norm_monitor, 2000);
  EXPECT_EQ(p.monitor, 1000);
  EXPECT_EQ(p.sigma[0], 10);
  EXPECT_EQ(p.sigma[1], 4);  // |y| times the monitor ratio
  EXPECT_EQ(p.sigma[2], 1);
  EXPECT_FLOAT_EQ(p.x_max, 3.0f);
  // With 1 as the fourth item, deviations follow the intensities and are squared: 3 gives 9.
  Line_Source d = source_of(head + "2 10.0 11.0 1 1 1\n1 1 2\n 5 6\n 3 0\n");
  Read_Pattern_Lx03(d, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.sigma[0], 9);
  EXPECT_EQ(p.sigma[1], 1);  // a zero deviation
  Line_Source bad = source_of(head + "2 10.0 11.0 1 1\n");
  Read_Pattern_Lx03(bad, p);
  EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(Pattern_Error_Where.field, "monitor");
  // Four points are announced but three intensities follow, so the fourth is named as missing.
  Line_Source cut = source_of(head + "4 10.0 11.0 0 1 1\n1 1 4\n5 6 7\n");
  Read_Pattern_Lx03(cut, p);
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 4");
  // A monitor ratio that would make a variance infinite is refused at the
  // conditions line, under both rule sets.
  for (auto rules : {Pattern_Rules::library, Pattern_Rules::engine}) {
    // The ratio 1e38 / 2 = 5e37 still fits in single precision, but times the intensity 1e30 it
    // gives 5e67, far above the limit near 3.4e38.
    Line_Source huge = source_of("Title line\ntext\ntext\n2 10.0 11.0 0 1e38 2\n1 1 2\n 1e30 5\n");
    Read_Options o;
    o.rules = rules;
    Read_Pattern_Lx03(huge, p, o);
    ASSERT_TRUE(Pattern_Error.flag);
    EXPECT_EQ(Pattern_Error_Where.field, "normalisation monitor / monitor");
    EXPECT_EQ(Pattern_Error_Where.line, 4);
  }
}

// Writes a pattern and reads it back with Read_Pattern_Lx03, which ties the two together: a change
// to the order of lines or items in one must be matched in the other.
TEST(CountingConditions, WriterReadsBack) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 10);
  p.title = "Numor 12345";
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.conversion[0] = 1.5945f;
  p.t_sample = 4.2f;
  p.t_setting = 4.0f;
  p.norm_monitor = 50000;
  p.monitor = 49876;
  p.x_min = 5;
  p.step = 0.05f;
  p.x_max = 5.45f;
  for (int i = 0; i < 10; ++i) {
    p.y[i] = 1000.25f + 13 * i;
    p.sigma[i] = 30.0f + i;
  }
  p.y_max = p.y[9];
  const std::string name = testing::scratch("numor.dat");
  Write_Pattern_Numor_Format(name, p, true);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  Line_Source s;
  ASSERT_TRUE(s.load(name));
  EXPECT_EQ(s.line(2), "neutrons_cw 2theta, Wavelength (angstroms):    1.59450");
  // The 1 after the two temperatures marks a file with deviations, which the reader squares back
  // into variances.
  EXPECT_EQ(s.line(4), "    10      4.200     4.000    1           50000.0           49876.0");
  Diffraction_Pattern q;
  Read_Pattern_Lx03(s, q);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(q.n_points, 10);
  EXPECT_EQ(q.norm_monitor, 50000);
  EXPECT_EQ(q.monitor, 49876);  // both monitors survive the round trip
  EXPECT_FLOAT_EQ(q.t_sample, 4.2f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(q.y[i], p.y[i], 0.006);
    // The file holds deviations, not variances. An error of 0.01 in a deviation d moves d * d by
    // about 2 * d * 0.01, so the tolerance grows with d: for variance 30, d is 5.48 and the
    // tolerance 0.11.
    EXPECT_NEAR(q.sigma[i], p.sigma[i], 0.01 * std::sqrt(p.sigma[i]) * 2);
  }
  // Counts above 1e9: a complete file with a warning line, and the flag.
  p.y_max = 2e9f;
  // Only y_max was raised; the intensities are still near 1000, so the writer's check for high
  // counts goes by y_max.
  Write_Pattern_Numor_Format(name, p);
  EXPECT_EQ(Pattern_Error.message,
            " Too high counts ... format error in the file: " + name + " at writing!");
  ASSERT_TRUE(s.load(name));
  // The warning stands after the three text lines and starts with '!', the place and mark of a
  // comment that Read_Pattern_Lx03 skips.
  EXPECT_EQ(s.line(4).substr(0, 12), "!  Warning! ");
  EXPECT_EQ(s.line_count(), 8);
  std::remove(name.c_str());
}

TEST(DMC, RangeLineProbeAndCut) {
  const std::string head = "DMC title\nsecond line\n10.0 1.0 29.0 more items, text\n";
  std::string counts, sigmas;
  for (int i = 0; i < 20; ++i) {
    // Each value takes 8 columns, so a line of ten is 80 characters and its newline the 81st. The
    // cuts further down count on that width.
    counts += "    " + std::to_string(100 + i) + ".";
    sigmas += "     " + std::to_string(10 + i % 5) + ".";
    if (i % 10 == 9) counts += "\n", sigmas += "\n";
  }
  struct Case {
    std::string tail;
    std::string message;
    // Variance of point 1: 100 from its count without deviations, or 10 squared with them. It is
    // not compared in the refused cases.
    float sigma0;
  };
  // Cutting at 81 characters leaves the first of two deviation lines, so ten deviations are
  // missing. The tab replaces one blank and keeps the length unchanged.
  const Case cases[] = {
      {"", "", 100},                         // no deviations
      {"\n\n", "", 100},                     // blank lines after the data
      {"Filelist='x'\n a4=2.9\n", "", 100},  // text lines after the data
      {sigmas, "", 100},                     // deviations: 10 squared
      {sigmas.substr(0, 81), " Error in Intensity file (sigmas), check your instr parameter!", 0},
      // deviations with a tab among their columns: refused, not taken for none
      {"\t" + sigmas.substr(1), " Error in Intensity file (sigmas), check your instr parameter!", 0},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(head + counts + c.tail);
    Diffraction_Pattern p;
    Read_Pattern_DMC(s, p);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.tail;
    if (c.message.empty()) {
      EXPECT_EQ(p.n_points, 20);
      EXPECT_EQ(p.sigma[0], c.sigma0) << c.tail;
      EXPECT_EQ(p.title, "DMC title");
    }
  }
  // Cut in the intensities; 19 points.
  Line_Source cut = source_of(head + counts.substr(0, 81 + 40));
  Diffraction_Pattern p;
  Read_Pattern_DMC(cut, p);
  EXPECT_EQ(Pattern_Error.message,
            " Error in Intensity file (intensities), check your instr parameter!");
  // The cut keeps one full line and 40 characters of the next, 10 + 5 intensities, so the
  // sixteenth is the first one missing.
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 16");
  // From 10 to 28 in steps of 1 there are 19 points, one fewer than the 20 accepted above.
  Line_Source few = source_of("t\nt\n10 1 28\n" + counts);
  Read_Pattern_DMC(few, p);
  EXPECT_EQ(Pattern_Error.message, " Number of points too low! check your instr parameter!");
  // The engine's range line stands after three text lines.
  Line_Source eng = source_of("title TSAMP 3.5\nline 2\nline 3\n10.0 1.0 29.0\n" + counts + sigmas);
  Read_Pattern_DMC(eng, p, engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.t_sample, 3.5f);
  // The second deviation is 11, squared to 121. The count of that point is 101, so this value
  // shows that the deviations were used.
  EXPECT_EQ(p.sigma[1], 121);
}

TEST(TimeVariable, NormalisedToTheMeanTime) {
  Line_Source s = fixture("time_variable.dat");
  Diffraction_Pattern p;
  Read_Pattern_Time_Variable(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(p.n_points, 10);
  // The factor is the mean counting time over the point's own: 1.5 here and 0.75 for the next
  // point, which was therefore counted twice as long.
  EXPECT_FLOAT_EQ(p.y[0], 100 * 1.5f);
  EXPECT_FLOAT_EQ(p.y[1], 101 * 0.75f);
  // The variance is the normalised intensity, not the raw count of 101.
  EXPECT_FLOAT_EQ(p.sigma[1], p.y[1]);
  EXPECT_EQ(p.t_sample, 0);
  s.rewind();
  Read_Pattern_Time_Variable(s, p, engine);
  EXPECT_EQ(p.t_sample, 10);
  // Time and intensity alternate, so the third number is the time of point 2. Normalising would
  // divide by it, so a zero is refused and the point named.
  Line_Source zero = source_of("t\n\n\n\n1 1 2\n   1.0     5.0   0.0     6.0\n");
  Read_Pattern_Time_Variable(zero, p);
  EXPECT_EQ(Pattern_Error.message, " Zero time in *.DAT");
  EXPECT_EQ(Pattern_Error_Where.field, "counting time of point 2");
}

// Real files: the counting-conditions layout and the DMC layout against
// xyconv, the standard deviations from the file itself.
TEST(InstrumentLayouts, ReferenceFiles) {
  {
    // The macro declares path, so each file has a block of its own in which that name, the source
    // and the pattern can be declared anew.
    PATTERN_REFERENCE(path, "D1A5.dat");
    Line_Source s;
    ASSERT_TRUE(s.load(path));
    Diffraction_Pattern p;
    Read_Pattern_Lx03(s, p);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    testing::expect_reference(p, "D1A5.dat", true);
    EXPECT_EQ(p.norm_monitor, 100000);
  }
  {
    PATTERN_REFERENCE(path, "PSI_DMC.dat");
    Line_Source s;
    ASSERT_TRUE(s.load(path));
    Diffraction_Pattern p;
    Read_Pattern_DMC(s, p);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    testing::expect_reference(p, "PSI_DMC.dat", true);
    // The engine's layout meets intensities where it expects the range.
    s.rewind();
    Read_Pattern_DMC(s, p, engine);
    EXPECT_TRUE(Pattern_Error.flag);
  }
}

}  // namespace
}  // namespace orbelin::patterns
