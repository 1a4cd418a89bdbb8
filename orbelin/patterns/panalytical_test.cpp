// CSV, UDF, "##" and XRDML exports.
#include <gtest/gtest.h>

#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::fixture;
using testing::source_of;

// Calls that pass no options check the library's behaviour; the ones given this constant check
// where the engine differs, as in titles, messages and a preset point count.
const Read_Options engine{Pattern_Rules::engine};

// A record that holds an earlier pattern's header values.
Diffraction_Pattern earlier() {
  Diffraction_Pattern p;
  p.title = "earlier";
  p.x_min = 1;
  p.x_max = 2;
  p.step = 3;
  p.n_points = 4;
  // Nonzero wavelengths and ratio show whether a reader clears what its file does not state: the
  // CSV test expects the 6 in conversion[1] to become 0.
  p.conversion = {5, 6, 7, 8, 0};
  return p;
}

// Range, step and count agree: 10.0 to 10.2 in steps of 0.1 is 3 points. It ends with the column
// titles, so each test appends only point lines.
const std::string csv_head =
    "[Measurement conditions]\nTitle 1,Sample B\nK-Alpha1 wavelength,1.5405980\n"
    "Data angle range,10.000,10.200\nScan step size,0.1\nNo. of points, 3\n[Scan points]\n"
    "Angle,Intensity\n";

TEST(CSV, HeaderAndPoints) {
  Line_Source s = source_of(csv_head + "10.0,5\n10.1,7\n10.2,-2\n");
  Diffraction_Pattern p = earlier();
  Read_Pattern_CSV(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, ",Sample B");  // the separator stays in the title
  EXPECT_FLOAT_EQ(p.conversion[0], 1.540598f);
  // The header gives K-Alpha1 alone, so the earlier second wavelength must not survive.
  EXPECT_EQ(p.conversion[1], 0);
  ASSERT_EQ(p.n_points, 3);
  EXPECT_EQ(p.sigma[0], 5);
  // The variance comes from the size of the count, so an intensity of -2 gives 2.
  EXPECT_EQ(p.sigma[2], 2);
  EXPECT_FLOAT_EQ(p.x[1], 10.1f);
  // The x values are evenly spaced here, yet the flag stays false for this format.
  EXPECT_FALSE(p.constant_step);
  // Text lines after the last point (a footer) end the data.
  Line_Source f = source_of(csv_head + "10.0,5\n10.1,7\n10.2,-2\n[End of scan]\nOperator,someone\n");
  p = earlier();
  Read_Pattern_CSV(f, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 3);
  // A data line without a comma; no range in the header: from the points.
  Line_Source t = source_of("No. of points, 2\n[Scan points]\nAngle Intensity\n20.0 4\n20.5 6\n");
  p = earlier();
  Read_Pattern_CSV(t, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "");
  EXPECT_FLOAT_EQ(p.x_min, 20.0f);
  EXPECT_FLOAT_EQ(p.x_max, 20.5f);
  // Taken from the two points: (20.5 - 20.0) / (2 - 1).
  EXPECT_FLOAT_EQ(p.step, 0.5f);
}

TEST(CSV, DamagedFiles) {
  struct Case {
    std::string text;
    std::string message, field;
  };
  const std::string eof = " Error reading a profile CSV-DATA file: end of file";
  const std::string unread = " Error reading a profile CSV-DATA file: a point line that cannot be read, with points after it";
  // Too few points count as an end of file, while an unreadable or blank line with a point after
  // it gets its own message. This is the other side of the footer case in the test above, where
  // text after the last point is accepted. Most messages are shared, so the field is what tells
  // the cases apart.
  const Case cases[] = {
      {"Title 1,x\n", eof, "[Scan points]"},
      {"No. of points, 3\n[Scan points]\n", eof, "column titles after [Scan points]"},
      {"[Scan points]\nA,I\n1,2\n",
       " Error in (Csv)Intensity file, Number of points negative or zero!", "No. of points"},
      {"No. of points, three\n", eof, "No. of points value"},
      {csv_head + "10.0,5\n10.1,7\n", eof, "point 3"},
      {csv_head + "10.0,5\n10.1,seven\n10.2,3\n", unread, "x and intensity of point 2"},
      {csv_head + "10.0,5\n\n10.2,3\n", unread, "x and intensity of point 2"},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(c.text);
    // A fresh record has n_points 0, which the case without "No. of points" relies on to get the
    // count error.
    Diffraction_Pattern p;
    Read_Pattern_CSV(s, p);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.field) << c.text;
  }
  // The engine keeps its control-file count when the header has none.
  Line_Source s = source_of("[Scan points]\nA,I\n1,2\n3,4\n");
  Diffraction_Pattern p;
  // Same kind of header as the failing case above, but now the count is preset; the step of 2 also
  // matches the x values 1 and 3.
  p.n_points = 2;
  p.x_min = 1;
  p.step = 2;
  Read_Pattern_CSV(s, p, engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 2);
  EXPECT_EQ(p.step, 2);
}

TEST(UDF, KeywordsAndEightCountsALine) {
  Line_Source s = fixture("pattern.udf");
  Diffraction_Pattern p = earlier();
  Read_Pattern_UDF(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // The title keeps the whole line, keyword and closing ",/" included.
  EXPECT_EQ(p.title, "SampleIdent,Test sample ,/");
  EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
  ASSERT_EQ(p.n_points, 21);  // 20/0.5 + 1.2 = 21.2
  EXPECT_EQ(p.y[20], 160);
  EXPECT_FLOAT_EQ(p.x[20], 20.0f);
  EXPECT_TRUE(p.constant_step);
  // Step before range: the count is taken once both are known.
  std::string text;
  // The fixture's text is rebuilt line by line (line numbers start at 1) so that it can be cut
  // just before the last count. Twenty counts then remain and the reader must name the 21st.
  for (int k = 1; k <= s.line_count(); ++k) text += std::string(s.line(k)) + "\n";
  Line_Source cut = source_of(text.substr(0, text.rfind("     160,")));
  Read_Pattern_UDF(cut, p);
  EXPECT_EQ(Pattern_Error.message, " Error reading a profile UDF-DATA file: end of file");
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 21");
  Line_Source bad = source_of("t\nScanStepSize, x ,/\nRawScan\n");
  Read_Pattern_UDF(bad, p);
  EXPECT_EQ(Pattern_Error_Where.field, "ScanStepSize, value");
  // RawScan is reached with neither range nor step, and the range is the one reported.
  Line_Source none = source_of("t\nRawScan\n     100,\n");
  Read_Pattern_UDF(none, p);
  EXPECT_EQ(Pattern_Error_Where.field, "DataAngleRange,");
}

TEST(JCP, KeywordsAndFiveIntensitiesALine) {
  Line_Source s = fixture("pattern.jcp");
  Diffraction_Pattern p = earlier();
  Read_Pattern_JCP(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "## TITLE= JCP test pattern");
  EXPECT_FLOAT_EQ(p.conversion[1], 1.54439f);
  ASSERT_EQ(p.n_points, 12);  // all NPOINTS points, not the start of the last line
  // Five intensities a line put index 7 on the second line and index 11 on the third. With a start
  // of 10 and a step of 0.05 they lie at 10.35 and 10.55, so both check that x runs on across
  // lines.
  EXPECT_FLOAT_EQ(p.x[11], 10.55f);
  EXPECT_FLOAT_EQ(p.x[7], 10.35f);
  EXPECT_EQ(p.y[11], 1110);
  // The first read used up the source, so it must go back to the start before the engine's rules
  // are tried. They drop "## TITLE=" but keep the blank after it.
  s.rewind();
  Read_Pattern_JCP(s, p, engine);
  EXPECT_EQ(p.title, " JCP test pattern");
  struct Case {
    std::string text;
    std::string field;
  };
  // Each text lacks one thing the reader needs, or has a value it cannot read. The message is the
  // same for all of them, so only the field shows which check failed. In the fourth, six points
  // are announced but the first line holds a single intensity, so the second is the one missing.
  const Case cases[] = {
      {"t\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000       1000       2000\n", "## END="},
      {"t\n## END=\n", "## XYDATA= X++<Y..Y>"},
      {"t\n## XYDATA= X++<Y..Y>\n", "## NPOINTS= before the data"},
      {"t\n## NPOINTS= 6\n## XYDATA= X++<Y..Y>\n   10.000       1000\n## END=\n", "intensity 2"},
      {"t\n## FIRSTX= ten\n", "## FIRSTX= value"},
  };
  for (const auto& c : cases) {
    Line_Source t = source_of(c.text);
    Read_Pattern_JCP(t, p);
    EXPECT_EQ(Pattern_Error.message, " Error reading a profile JCP-DATA file: end of file")
        << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.field) << c.text;
  }
  // Implied decimals; "## LASTX=" needs a blank before its value; no DELTAX:
  // the step from the lines' x.
  Line_Source t = source_of(
      "t\n## LASTX=99\n## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n   10000       1234          1         "
      " 1          1          1\n"
      "   10.500          1          1\n## END=\n");
  p = earlier();
  Read_Pattern_JCP(t, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // Without a decimal point the last three digits are decimals: 1234 is 1.234, and the line's x of
  // 10000 is 10.
  EXPECT_FLOAT_EQ(p.y[0], 1.234f);
  // The second line starts at the sixth point, so the step is (10.5 - 10) / 5 = 0.1 and the
  // seventh point lies at 10 + 6 * 0.1 = 10.6. The 99 of "## LASTX=99" must not show up here.
  EXPECT_FLOAT_EQ(p.x_max, 10.6f);  // from the points
  EXPECT_FLOAT_EQ(p.step, 0.1f);
}

// Holds entries meant to mislead a reader that goes by position or takes the first match: a
// comment between the wavelengths, an Omega block with its own start and end, and a start on the
// 2Theta tag's own line. The counts are left out, so each test appends its own list.
const std::string xrdml_head =
    "<xrdMeasurement>\n<usedWavelength>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
    "<comment>between</comment>\n<kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
    "<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n<kBeta unit=\"Angstrom\">1.39222</kBeta>\n"
    "</usedWavelength>\n<dataPoints>\n<positions axis=\"Omega\" unit=\"deg\">\n"
    "<startPosition>5</startPosition>\n<endPosition>6</endPosition>\n</positions>\n"
    "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>1</startPosition>\n"
    "<startPosition>10</startPosition>\n<endPosition>20</endPosition>\n</positions>\n";

TEST(XRDML, TagsFoundOnTheirOwn) {
  Line_Source s = source_of(xrdml_head + "<intensities unit=\"counts\">  8 11  6</intensities>\n");
  Diffraction_Pattern p = earlier();
  Read_Pattern_XRDML(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.conversion[0], 1.540598f);
  EXPECT_FLOAT_EQ(p.conversion[1], 1.544426f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
  EXPECT_FLOAT_EQ(p.conversion[3], 1.39222f);
  EXPECT_EQ(p.title, "");
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);  // not the Omega block, not the start on the tag's line
  // Three counts over 10 to 20 leave two steps of 5.
  EXPECT_FLOAT_EQ(p.step, 5.0f);
  EXPECT_EQ(p.sigma[2], 6);
  // Schema 2 <counts>, a list over several lines; one count gives step 0.
  Line_Source t = source_of(xrdml_head + "<counts unit=\"counts\">1 2\n3\n 4</counts>\n");
  Read_Pattern_XRDML(t, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 4);
  Line_Source one = source_of(xrdml_head + "<intensities unit=\"counts\">7</intensities>\n");
  Read_Pattern_XRDML(one, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // With one point there are no intervals to divide the range by.
  EXPECT_EQ(p.step, 0);
}

TEST(XRDML, MissingTagsAndBadCounts) {
  struct Case {
    std::string text;
    std::string library_field, engine_message;
  };
  const std::string start = "<positions axis=\"2Theta\" unit=\"deg\">\n";
  const Case cases[] = {
      {"<xrdMeasurement>\n", "<positions axis=\"2Theta\">",
       " Error reading a profile XRDML-DATA file: end of file!"},
      {start + "<endPosition>20</endPosition>\n</positions>\n", "startPosition>",
       " Error reading a profile XRDML-DATA file: <startPosition> string not found!"},
      {start + "<startPosition>10</startPosition>\n</positions>\n", "endPosition>",
       " Error reading a profile XRDML-DATA file: <endPosition> string not found!"},
      {start + "<startPosition>10</startPosition>\n<endPosition>20</endPosition>\n",
       "<intensities unit=\"counts\">",
       " Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> string not found!"},
      {start + "<startPosition>10</startPosition>\n<endPosition>20</endPosition>\n"
               "<intensities unit=\"counts\">1 2 x</intensities>\n",
       "count 3", " Error reading a profile XRDML-DATA file: error reading the intensities"},
      {start + "<startPosition>10</startPosition>\n<endPosition>20</endPosition>\n"
               "<intensities unit=\"counts\">1 2\n",
       "</intensities> of the counts from line 4",
       " Error reading a profile XRDML-DATA file: error reading the intensities"},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(c.text);
    Diffraction_Pattern p;
    Read_Pattern_XRDML(s, p);
    EXPECT_EQ(Pattern_Error.message, " Error reading a profile XRDML-DATA file: end of file")
        << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.library_field) << c.text;
    // The same text is read again under the engine's rules, so the source has to be rewound.
    s.rewind();
    Read_Pattern_XRDML(s, p, engine);
    EXPECT_EQ(Pattern_Error.message, c.engine_message) << c.text;
  }
}

// Real files against xml.etree (and xyconv for the schema 1.5 file).
TEST(XRDML, ReferenceFiles) {
  for (const char* name : {"empyrean.xrdml", "examples.xrdml", "210520step1_30min.xrdml"}) {
    PATTERN_REFERENCE(path, name);
    Line_Source s;
    ASSERT_TRUE(s.load(path));
    Diffraction_Pattern p;
    Read_Pattern_XRDML(s, p);
    ASSERT_FALSE(Pattern_Error.flag) << name << Pattern_Error.message;
    testing::expect_reference(p, name);
    const auto w = testing::reference_values(name, "wavelengths");
    // The reference lists its values in the order of conversion: two wavelengths, their ratio,
    // then K-beta. They are narrowed to float because the record holds single precision.
    EXPECT_FLOAT_EQ(p.conversion[0], static_cast<float>(w[0])) << name;
    EXPECT_FLOAT_EQ(p.conversion[1], static_cast<float>(w[1])) << name;
    EXPECT_FLOAT_EQ(p.conversion[2], static_cast<float>(w[2])) << name;
    EXPECT_FLOAT_EQ(p.conversion[3], static_cast<float>(w[3])) << name;
  }
  PATTERN_REFERENCE(path, "empyrean.xrdml");
  Line_Source s;
  ASSERT_TRUE(s.load(path));
  Diffraction_Pattern p;
  Read_Pattern_XRDML(s, p);
  // This file is checked a second time, against values stored under a separate reference name.
  testing::expect_reference(p, "empyrean.xrdml xyconv");
}

// One scan in two exports: the same intensities point by point.
TEST(CSV, SameScanAsItsXrdml) {
  PATTERN_REFERENCE(csv, "210520step1_30min.csv");
  PATTERN_REFERENCE(xrdml, "210520step1_30min.xrdml");
  Line_Source a, b;
  ASSERT_TRUE(a.load(csv));
  ASSERT_TRUE(b.load(xrdml));
  Diffraction_Pattern p, q;
  Read_Pattern_CSV(a, p);
  // Both reads report through the one Pattern_Error, so the first result is checked before the
  // second read can replace it.
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  Read_Pattern_XRDML(b, q);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // Must stop the test on a mismatch, since the loop indexes q with p's count.
  ASSERT_EQ(p.n_points, q.n_points);
  for (int i = 0; i < p.n_points; ++i) {
    ASSERT_EQ(p.y[i], q.y[i]) << i;
    // Intensities must match exactly, but x may differ by rounding; the tolerance is far below the
    // step of about 0.0167.
    ASSERT_NEAR(p.x[i], q.x[i], 2e-5) << i;
  }
  EXPECT_NEAR(p.step, 0.0167113f, 1e-7);
  EXPECT_FLOAT_EQ(p.x_min, p.x[0]);  // no "Data angle range": from the points
}

}  // namespace
}  // namespace orbelin::patterns
