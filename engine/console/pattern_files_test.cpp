// The whole program on the corundum example with its pattern written as a
// diffractometer export (PANalytical CSV, Bruker UXD) that a damaged line
// spoils: a repeated CSV line stops the run naming it; a UXD line deleted
// under a header that places the points by start and step is named on the
// screen, and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/text/text_variants_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path example(const std::string& file) {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
         "corundum" / file;
}

// The example's points as "x<separator>y" lines.
std::vector<std::string> corundum_points(const std::string& separator) {
  std::istringstream in(Read_Text(example("corundum.dat")));
  std::vector<std::string> points;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string x, y;
    if (!(fields >> x >> y) || x.find_first_not_of("0123456789.") != std::string::npos) continue;
    points.push_back(x + separator + y + "\n");
  }
  return points;
}

using Edits = std::vector<std::pair<std::string, std::string>>;

// Corundum for three cycles reading `data` in format `ins`, its control file
// changed further by `edits`.
struct Corundum_From {
  Scratch_Folder dir;
  Corundum_From(const std::string& data, int ins, const std::string& text, const Edits& edits = {}) {
    std::string pcr = Read_Text(example("corundum.pcr"));
    Edits all{{"\ncorundum.dat\n", "\n" + data + "\n"},
              {"   1  10   0   0   0", "   1" + std::string(ins < 10 ? "   " : "  ") + std::to_string(ins) + "   0   0   0"},
              {"  20  0.10", "   3  0.10"}};
    all.insert(all.end(), edits.begin(), edits.end());
    for (const auto& [from, to] : all) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write("corundum.pcr", pcr);
    if (!text.empty()) dir.write(data, text);
  }
  testing::Console_Outcome run() const { return testing::Run_Console(dir.folder(), {"corundum"}); }
};

// The last chi-square a run's screen gives.
double last_chi2(const std::string& screen) {
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const std::size_t at = screen.rfind(key);
  return at == std::string::npos ? -1.0 : std::stod(screen.substr(at + key.size()));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l;
  return s;
}

TEST(PatternFiles, ARepeatedCsvLineStopsTheRunNamingIt) {
  std::vector<std::string> points = corundum_points(",");
  ASSERT_EQ(points.size(), 2801u);
  points.insert(points.begin() + 500, points[499]);  // point 500 again, on line 505
  const std::string header = "[Measurement conditions]\nNo. of points, 2801\n[Scan points]\nAngle,Intensity\n";
  Corundum_From c("corundum.csv", 13, header + joined(points));
  const testing::Console_Outcome o = c.run();
  EXPECT_NE(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("corundum.csv, line 505, field x of point 501, not above that of line 504"),
            std::string::npos)
      << o.screen;
}

// A CSV file gives the x of every point: the pattern's range is that of its
// points, whether the header gives none (the range line stood for it) or one
// the points do not fill.  A range line away from the points is named, and
// the run fits the points over their own range, as it does with the range
// line that matches them.
TEST(PatternFiles, ACsvPatternHasTheRangeOfItsPoints) {
  const std::string points = joined(corundum_points(","));
  const std::string count = "[Measurement conditions]\nNo. of points, 2801\n";
  const std::string data = "[Scan points]\nAngle,Intensity\n" + points;
  Corundum_From matching("corundum.csv", 13, count + data);
  const testing::Console_Outcome reference = matching.run();
  ASSERT_EQ(reference.status, 0) << reference.screen;
  EXPECT_EQ(reference.screen.find("the range line"), std::string::npos) << reference.screen;
  const std::string listed = "2Thmin:      10.000000  2Thmax:     150.000000  Step:       0.050000  No. of points:   2801";
  const std::string named = " => Warning: the range line of pattern 1 (Thmin    20.0000, Thmax   150.0000) differs by "
                            "more than a step from the points read from corundum.csv (   10.0000 to   150.0000)";
  struct Case {
    const char* what;
    std::string header;  // the keyword lines before the data
    std::string range;   // the range line
    bool named;          // the range line is named
  };
  const Case cases[] = {
      {"no range in the header, the range line from 20", count, "    20.0000   0.050000   150.0000", true},
      {"a header range from 20", count + "Data angle range,20.0000,150.0000\n", "    10.0000   0.050000   150.0000",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum_From c("corundum.csv", 13, k.header + data, {{"    10.0000   0.050000   150.0000", k.range}});
    const testing::Console_Outcome o = c.run();
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(c.dir.read("corundum.out").find(listed), std::string::npos);
    EXPECT_EQ(o.screen.find(named) != std::string::npos, k.named) << o.screen;
    EXPECT_NEAR(last_chi2(o.screen), last_chi2(reference.screen), 1e-3 * last_chi2(reference.screen));
  }
}

// One measured scan exported both as CSV and as XRDML (the shared reference
// files), under a Chebyshev background, whose terms are normalised over the
// pattern's range: the two files give one fit whatever the range line says.
TEST(PatternFiles, OneScanReadAsCsvOrXrdmlGivesOneFit) {
  const std::string csv = orbelin::math::testing::Shared_Ref_File("patterns/210520step1_30min.csv");
  const std::string xrdml = orbelin::math::testing::Shared_Ref_File("patterns/210520step1_30min.xrdml");
  if (csv.empty() || xrdml.empty()) GTEST_SKIP() << "the scan's files are not in the shared reference folder";
  // Chebyshev terms 7 to 24 are 0.
  const std::string zeros = "       0.000       0.000       0.000       0.000       0.000       0.000\n"
                            "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  const Edits xray{{"   1   7   0   0", "   0   7  -5   0"},
                   {" 1.594000 1.594000", " 1.540598 1.540598"},
                   {"   3  0.10", "   1  0.10"},
                   {"   1.726350000   0.00000", "   0.000100000   0.00000"},
                   {"     360.000       0.000       0.000       0.000       0.000       0.000\n"
                    "       21.00       31.00       41.00        0.00        0.00        0.00\n",
                    "    1700.000    -500.000     300.000    -100.000      50.000       0.000\n"
                    "       21.00       31.00       41.00        0.00        0.00        0.00\n" +
                        zeros + zeros + zeros}};
  auto fit = [&](const std::string& file, const std::string& range) {
    const std::string name = fs::path(file).filename().string();
    Edits edits = xray;
    edits.push_back({"    10.0000   0.050000   150.0000", range});
    Corundum_From c(name, 13, "", edits);
    fs::copy_file(file, c.dir.path / name);
    const testing::Console_Outcome o = c.run();
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Warning: the range line of pattern 1"), std::string::npos) << o.screen;
    return last_chi2(o.screen);
  };
  // The two exports differ in the last digits of their angles (the XRDML
  // file gives the start and the end, the CSV file every angle).
  const double from_xrdml = fit(xrdml, "     2.0000   0.016711    80.0000");
  const double from_csv = fit(csv, "     2.0000   0.016711    80.0000");
  ASSERT_GT(from_xrdml, 0.0);
  EXPECT_NEAR(from_csv, from_xrdml, 1e-3 * from_xrdml);
  for (const char* range : {"     7.0000   0.016711    80.0000", "    10.0000   0.016711   120.0000"}) {
    SCOPED_TRACE(range);
    EXPECT_NEAR(fit(csv, range), from_csv, 1e-6 * from_csv);
  }
}

// A CSV point line that cannot be read, in the middle of the data, stops the
// run naming it: the points after it are not dropped unseen.  Blank lines
// after the last point end the data.
TEST(PatternFiles, AnUnreadableCsvLineAmongThePointsStopsTheRunNamingIt) {
  const std::vector<std::string> points = corundum_points(",");
  ASSERT_EQ(points.size(), 2801u);
  const std::string header = "[Measurement conditions]\nNo. of points, 2801\n[Scan points]\nAngle,Intensity\n";
  for (const char* line : {"inf", "60.0000,inf", "Intensity", "", ","}) {
    SCOPED_TRACE(std::string("\"") + line + "\"");
    std::vector<std::string> damaged = points;
    damaged[1000] = std::string(line) + "\n";  // point 1001, on line 1005
    Corundum_From c("corundum.csv", 13, header + joined(damaged));
    const testing::Console_Outcome o = c.run();
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find("corundum.csv, line 1005, field x and intensity of point 1001"), std::string::npos)
        << o.screen;
    EXPECT_EQ(o.screen.find("CYCLE"), std::string::npos);
  }
  Corundum_From ends("corundum.csv", 13, header + joined(points) + "\n\n");
  const testing::Console_Outcome o = ends.run();
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_EQ(o.screen.find("WARNING"), std::string::npos) << o.screen;
}

// A text line among the data lines of a UXD file, with data after it, stops
// the run naming it; a text line after the last data line ends the data.
TEST(PatternFiles, ATextLineAmongUxdDataStopsTheRunNamingIt) {
  std::vector<std::string> points = corundum_points("\t");
  ASSERT_EQ(points.size(), 2801u);
  const std::string header = "_START=10.0\n_STEPSIZE=0.05\n_STEPTIME=1.0\n_2THETACOUNTS\n";
  std::vector<std::string> damaged = points;
  damaged[1000] = "counts\n";  // point 1001, on line 1005
  Corundum_From c("corundum.uxd", 9, header + joined(damaged));
  const testing::Console_Outcome o = c.run();
  EXPECT_NE(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("corundum.uxd, line 1005"), std::string::npos) << o.screen;
  Corundum_From ends("corundum.uxd", 9, header + joined(points) + "; end of the scan\n");
  EXPECT_EQ(ends.run().status, 0);
}

// An x-y file whose XYDATA heading is a line short: the five lines after
// XYDATA are its heading, so its first point is passed over; the screen and
// the listing name the file and the line.
TEST(PatternFiles, AnXyHeadingThatTakesAPointNamesIt) {
  std::string data = Read_Text(example("corundum.dat"));
  const std::string comment = "! 2theta (degrees), counts, sigma\n";
  ASSERT_NE(data.find(comment), std::string::npos);
  data.erase(data.find(comment), comment.size());
  Corundum_From c("corundum.dat", 10, data);
  const testing::Console_Outcome o = c.run();
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string named = " => Warning: file corundum.dat, line 6 is heading line 5 of the five after XYDATA but reads "
                            "as a point (x 10.0000, count 456.0): it is not read as a point; an XYDATA heading holds five "
                            "lines after XYDATA";
  EXPECT_NE(o.screen.find(named), std::string::npos) << o.screen;
  EXPECT_NE(c.dir.read("corundum.out").find(named), std::string::npos);
  // The whole heading says nothing.
  Corundum_From whole("corundum.dat", 10, Read_Text(example("corundum.dat")));
  EXPECT_EQ(whole.run().screen.find("of the five after XYDATA"), std::string::npos);
}

TEST(PatternFiles, ADeletedUxdLineIsNamedOnTheScreen) {
  std::vector<std::string> points = corundum_points("\t");
  ASSERT_EQ(points.size(), 2801u);
  points.erase(points.begin() + 1200);  // point 1201 gone: 1202 is read as 1201, on line 1205
  const std::string header = "_START=10.0\n_STEPSIZE=0.05\n_STEPTIME=1.0\n_2THETACOUNTS\n";
  Corundum_From c("corundum.uxd", 9, header + joined(points));
  const testing::Console_Outcome o = c.run();
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" -> WARNING: the angle written is not the one _START and _STEPSIZE give for point "
                          "1201 (70.00000): a data line is missing or repeated before it"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(o.screen.find("corundum.uxd, line 1205, field angle of point 1201: \"70.0500\t"), std::string::npos)
      << o.screen;
}


// Comment lines (";") among the data lines of a UXD file are comments: every
// point is read, whatever the separator, and the run fits the pattern as the
// x-y-sigma file of the example.
TEST(PatternFiles, UxdCommentLinesAmongTheDataAreComments) {
  Corundum_From reference("corundum.dat", 10, Read_Text(example("corundum.dat")));
  const testing::Console_Outcome r = reference.run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string listed = "2Thmin:      10.000000  2Thmax:     150.000000  Step:       0.050000  No. of points:   2801";
  for (const char* separator : {"\t", " ", ";"}) {
    SCOPED_TRACE(std::string("separator \"") + separator + "\"");
    std::vector<std::string> points = corundum_points(separator);
    ASSERT_EQ(points.size(), 2801u);
    points.insert(points.begin() + 1000, "; detector 2 recalibrated, scan goes on\n");
    points.insert(points.begin() + 2000, ";\n");
    const std::string header = "; a first comment\n_START=10.0\n_STEPSIZE=0.05\n_STEPTIME=1.0\n_2THETACOUNTS\n";
    Corundum_From c("corundum.uxd", 9, header + joined(points) + "; end of the scan\n");
    const testing::Console_Outcome o = c.run();
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(c.dir.read("corundum.out").find(listed), std::string::npos);
    EXPECT_EQ(o.screen.find("the range line"), std::string::npos) << o.screen;
    EXPECT_NEAR(last_chi2(o.screen), last_chi2(r.screen), 1e-3 * last_chi2(r.screen));
  }
}

// A free-format file (Ins 0) with more counts than its range line gives:
// the screen names the counts left over and where they begin; a file that
// holds exactly its counts, with a text line after them, says nothing.
TEST(PatternFiles, FreeFormatCountsBeyondTheRangeLineAreNamed) {
  std::vector<std::string> counts;
  for (const std::string& point : corundum_points(" ")) counts.push_back(point.substr(point.find(' ') + 1));
  ASSERT_EQ(counts.size(), 2801u);
  auto file = [&](const std::string& range, std::size_t n, const std::string& after) {
    std::string text = "! corundum, counts only\n" + range + "\n";
    for (std::size_t i = 0; i < n; ++i) {
      text += counts[i].substr(0, counts[i].size() - 1);
      text += (i % 10 == 9 || i + 1 == n) ? "\n" : " ";
    }
    return text + after;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string named;  // the screen's line, empty for none
  };
  const Case cases[] = {
      {"2801 counts under a range line of 1801 points", file("   10.0000   0.0500  100.0000", 2801, ""),
       " => Warning: file corundum.dat holds 1000 more counts than the 1801 points that its range line (line 2: "
       "10.0000 0.0500 100.0000) gives; they are not read, from line 183 on"},
      {"the counts of the range line and a closing text", file("   10.0000   0.0500  150.0000", 2801, "end of scan\n"),
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum_From c("corundum.dat", 0, k.text);
    const testing::Console_Outcome o = c.run();
    ASSERT_EQ(o.status, 0) << o.screen;
    if (k.named.empty()) {
      EXPECT_EQ(o.screen.find("more counts than"), std::string::npos) << o.screen;
    } else {
      EXPECT_NE(o.screen.find(k.named), std::string::npos) << o.screen;
      EXPECT_NE(c.dir.read("corundum.out").find(k.named), std::string::npos);
    }
  }
}

// Text after the last point of a CSV file (a footer) ends the data: every
// point is read and the run goes on.
TEST(PatternFiles, ACsvFooterAfterThePointsEndsTheData) {
  const std::string header = "[Measurement conditions]\nNo. of points, 2801\n[Scan points]\nAngle,Intensity\n";
  const std::string listed = "2Thmin:      10.000000  2Thmax:     150.000000  Step:       0.050000  No. of points:   2801";
  for (const char* footer : {"[End of scan]\n", "\n[Scan end]\nOperator,someone\nComment,one scan\n", "End\n\n"}) {
    SCOPED_TRACE(footer);
    Corundum_From c("corundum.csv", 13, header + joined(corundum_points(",")) + footer);
    const testing::Console_Outcome o = c.run();
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(c.dir.read("corundum.out").find(listed), std::string::npos);
    EXPECT_EQ(o.screen.find("WARNING"), std::string::npos) << o.screen;
  }
}

// The example's points as (x, count, sigma).
std::vector<std::array<double, 3>> corundum_values() {
  std::istringstream in(Read_Text(example("corundum.dat")));
  std::vector<std::array<double, 3>> values;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::array<double, 3> v{};
    if (line.empty() || line[0] == '!' || !(fields >> v[0] >> v[1] >> v[2])) continue;
    values.push_back(v);
  }
  return values;
}

// The example's pattern as a GSAS raw file of one constant-wavelength STD
// bank ((counter, count) pairs, ten a record), its BANK line ending in
// `after_type`; `counts` in place of the example's when given.
std::string gsas_std(const std::string& after_type, const std::vector<double>& counts = {}) {
  const auto v = corundum_values();
  std::string text = "Al2O3 (corundum) as a GSAS raw file\nBANK 1 2801 281 CONST 1000.00 5.00 0 0 STD" + after_type + "\n";
  char field[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(field, sizeof field, "%2d%6.0f", 1, counts.empty() ? v[i][1] : counts[i]);
    text += field;
    if (i % 10 == 9 || i + 1 == v.size()) text += "\n";
  }
  return text;
}

// The example's pattern in format 4: the range line, then each ten counts
// and their ten deviations (one implied decimal).
std::string ins4() {
  const auto v = corundum_values();
  std::string text = "   10.0000    0.0500  150.0000\n";
  char field[16];
  for (std::size_t g = 0; g <= v.size() / 10; ++g)
    for (int row = 1; row <= 2; ++row) {
      for (std::size_t i = 10 * g; i < std::min(v.size(), 10 * g + 10); ++i) {
        std::snprintf(field, sizeof field, "%8.1f", v[i][static_cast<std::size_t>(row)]);
        text += field;
      }
      text += "\n";
    }
  return text;
}

const std::string Byte_Order_Mark = "\xEF\xBB\xBF";

// Valid files that the readers refused: a tab where a blank separates
// fields (before the values of an x-y-sigma point, after the data type of a
// GSAS BANK line, after the data file's name in the control file, after the
// format line of an intensity file) and a UTF-8 byte-order mark at the start
// of a file (an Ins 4 pattern, an x-y-sigma pattern, the control file, an
// intensity file).  Each runs as the same file without them.
TEST(PatternFiles, TabsBetweenFieldsAndAByteOrderMarkAreRead) {
  std::string tabbed = Read_Text(example("corundum.dat"));
  for (std::size_t at = tabbed.find("\n   10.0000"); at != std::string::npos; at = tabbed.find("\n   ", at + 1))
    tabbed.replace(at + 1, 3, "\t");
  struct Case {
    const char* what;
    std::string name;
    int ins;
    std::string plain, changed;  // the data file without and with the change
    Edits edits = {};            // of the changed run's control file
    bool marked_control = false;  // the changed control file begins with a byte-order mark
  };
  const std::string xy = Read_Text(example("corundum.dat"));
  const Case cases[] = {
      {"x-y-sigma, a tab before the values of each point", "corundum.dat", 10, xy, tabbed},
      {"GSAS, a tab after the BANK line's data type", "corundum.gsa", 12, gsas_std(""), gsas_std("\t")},
      {"the control file, a tab after the data file's name", "corundum.dat", 10, xy, xy,
       {{"\ncorundum.dat\n", "\ncorundum.dat\t\n"}}},
      {"Ins 4 beginning with a byte-order mark", "corundum.nls", 4, ins4(), Byte_Order_Mark + ins4()},
      {"x-y-sigma beginning with a byte-order mark", "corundum.dat", 10, xy, Byte_Order_Mark + xy},
      {"the control file beginning with a byte-order mark", "corundum.dat", 10, xy, xy, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corundum_From plain(k.name, k.ins, k.plain);
    const testing::Console_Outcome reference = plain.run();
    ASSERT_EQ(reference.status, 0) << reference.screen;
    Corundum_From changed(k.name, k.ins, k.changed, k.edits);
    if (k.marked_control) changed.dir.write("corundum.pcr", Byte_Order_Mark + changed.dir.read("corundum.pcr"));
    const testing::Console_Outcome o = changed.run();
    EXPECT_EQ(o.status, 0) << o.screen.substr(o.screen.size() - std::min<std::size_t>(o.screen.size(), 300));
    if (o.status != 0) continue;
    EXPECT_EQ(last_chi2(o.screen), last_chi2(reference.screen));
    EXPECT_TRUE(changed.dir.read("corundum.prf") == plain.dir.read("corundum.prf")) << "the profile files differ";
  }
}

// The single-crystal intensities of engine/job/testdata: a tab after the
// format line, a byte-order mark at the start of the file.
TEST(PatternFiles, AnIntensityFileWithATabAfterItsFormatOrAByteOrderMarkIsRead) {
  const fs::path job = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
  const std::string pcr = Read_Text(job / "sx_sim.pcr"), intensities = Read_Text(job / "sx_sim.int");
  const std::string format = "\n(3i4,2f14.4,i4)\n";
  ASSERT_NE(intensities.find(format), std::string::npos);
  std::string tabbed = intensities;
  tabbed.replace(tabbed.find(format), format.size(), "\n(3i4,2f14.4,i4)\t\n");
  auto run = [&](const std::string& text) {
    Scratch_Folder dir;
    dir.write("sx_sim.pcr", pcr);
    dir.write("sx_sim.int", text);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"sx_sim"});
    EXPECT_EQ(o.status, 0) << o.screen;
    return dir.read("sx_sim.pcr");
  };
  const std::string reference = run(intensities);
  EXPECT_EQ(run(tabbed), reference);
  EXPECT_EQ(run(Byte_Order_Mark + intensities), reference);
}

// Records of fixed columns with a tab before a field, which has no known
// width there: the intensity file from its tenth line on as an editor that
// tabifies writes it (a tab taken for one column glued the domain code to
// sigma: those reflections were left out with the code 0 and the run ended
// with status 0), and a GSAS STD bank with a tab in a record.  The run
// stops, naming the file, the line and the field.
TEST(PatternFiles, ATabAmongFixedColumnsStopsTheRunNamingItsLine) {
  const std::string tab_text = ": \"a tab at column ";
  const fs::path job = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
  std::string intensities = Read_Text(job / "sx_sim.int");
  std::size_t tenth = 0;
  for (int k = 1; k < 10; ++k) tenth = intensities.find('\n', tenth) + 1;
  intensities = intensities.substr(0, tenth) + orbelin::text::testing::Tabs_At_Stops(intensities.substr(tenth));
  Scratch_Folder dir;
  dir.write("sx_sim.pcr", Read_Text(job / "sx_sim.pcr"));
  dir.write("sx_sim.int", intensities);
  const testing::Console_Outcome crystal = testing::Run_Console(dir.folder(), {"sx_sim"});
  EXPECT_EQ(crystal.status, 1);
  EXPECT_NE(crystal.screen.find(" => file sx_sim.int, line 10, field reflection" + tab_text + "13, among the fixed columns "
                                "of the record: a tab has no known width there; write blanks in its place\""),
            std::string::npos)
      << crystal.screen;

  std::string bank = gsas_std("");
  const std::size_t third = bank.find("\n 1", bank.find("BANK"));
  bank.replace(third + 1, 1, "\t");
  Corundum_From tabbed("corundum.gsa", 12, bank);
  const testing::Console_Outcome o = tabbed.run();
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.screen.find(" => file corundum.gsa, line 3, field "), std::string::npos) << o.screen;
  EXPECT_NE(o.screen.find(tab_text + "1, among"), std::string::npos) << o.screen;
}

// The counts of a GSAS STD bank that are 0 (a beam stop) are fitted as
// counts of 1 with a weight far above their neighbours': the screen and the
// listing say how many, where, and the weight they took; a bank without
// them says nothing, and so does one whose zeros the control file's
// excluded regions leave out, as the message and the guide advise.  (The
// line said they were fitted, and to exclude them, once they were.)
TEST(PatternFiles, ZeroCountsOfAGsasStdBankAreNamed) {
  std::vector<double> counts;
  for (const auto& v : corundum_values()) counts.push_back(v[0] >= 30.0 && v[0] <= 31.0 ? 0.0 : v[1]);
  const std::string named = " => Pattern 1: 21 points of corundum.gsa (GSAS STD) hold zero counts, as behind a beam "
                            "stop (2theta 30.0000 to 31.0000): each is fitted as a count of 1 with a weight of 1 "
                            "(sigma 1), ";
  const std::string advice = " times the median weight of the other points; when they are no measurement, exclude "
                             "them (excluded regions, Nex)";
  Corundum_From zeros("corundum.gsa", 12, gsas_std("", counts));
  const testing::Console_Outcome o = zeros.run();
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(named), std::string::npos) << o.screen;
  EXPECT_NE(o.screen.find(advice), std::string::npos) << o.screen;
  EXPECT_NE(zeros.dir.read("corundum.out").find(named), std::string::npos);
  Corundum_From none("corundum.gsa", 12, gsas_std(""));
  const testing::Console_Outcome plain = none.run();
  ASSERT_EQ(plain.status, 0) << plain.screen;
  EXPECT_EQ(plain.screen.find("hold zero counts"), std::string::npos) << plain.screen;
  // Excluded regions over all the zeros (30 to 31 degrees), and over half
  // of them: those outside are named.
  struct Region {
    const char* limits;
    std::string said;
  };
  for (const Region& c : {Region{"       29.97       31.03", ""},
                          Region{"       29.97       30.52", " => Pattern 1: 10 points of corundum.gsa (GSAS STD) hold "
                                                           "zero counts, as behind a beam stop (2theta 30.5500 to "
                                                           "31.0000): each is fitted"}}) {
    SCOPED_TRACE(c.limits);
    Corundum_From excluded("corundum.gsa", 12, gsas_std("", counts),
                           {{"   1   7   0   0   0   0   0", "   1   7   0   1   0   0   0"},
                            {"   150.0000   0.000   0.000\n!\n",
                             "   150.0000   0.000   0.000\n! Excluded regions (LowT  HighT) for Pattern#  1\n" +
                                 std::string(c.limits) + "\n!\n"}});
    const testing::Console_Outcome left_out = excluded.run();
    ASSERT_EQ(left_out.status, 0) << left_out.screen;
    if (c.said.empty()) {
      EXPECT_EQ(left_out.screen.find("hold zero counts"), std::string::npos) << left_out.screen;
    } else {
      EXPECT_NE(left_out.screen.find(c.said), std::string::npos) << left_out.screen;
    }
  }
}

}  // namespace
}  // namespace engine::console
