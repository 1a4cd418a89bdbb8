#include "engine/data/pattern_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/data_fixture_test.h"
#include "engine/data/resolution.h"
#include "engine/run/dimension_file.h"
#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::data {
namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

struct Data_File_Job : testing::Data_Job {
  run::testing::Scratch_Folder dir;
  explicit Data_File_Job(int npatt = 1) : Data_Job(npatt, 1, 8000, 100) {
    rc.Work_Folder = dir.folder();
    rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(dir.folder() + "out.lst", std::ios::out);
  }
  // Pattern n reads `name` (with its extension) in format ins.
  void data(int n, const std::string& name, int ins, const std::string& text = {}) {
    if (!text.empty()) dir.write(name, text);
    const auto dot = name.rfind('.');
    rc.Data_File[static_cast<std::size_t>(n - 1)] = name.substr(0, dot);
    rc.Data_Ext[static_cast<std::size_t>(n - 1)] = name.substr(dot);
    m.pattern(n).Ins = ins;
  }
  // A data file of the shared reference folder, named in place.
  void reference(int n, const std::string& path, int ins) {
    const auto dot = path.rfind('.');
    rc.Data_File[static_cast<std::size_t>(n - 1)] = path.substr(0, dot);
    rc.Data_Ext[static_cast<std::size_t>(n - 1)] = path.substr(dot);
    m.pattern(n).Ins = ins;
  }
  std::string listed() {
    rc.Channels[run::Listing_Channel]->flush();
    return dir.read("out.lst");
  }
  float Y(int i, int n = 1) {
    return rc.Arrays.Y(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  }
  float VAR(int i, int n = 1) {
    return rc.Arrays.VAR(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  }
  float TXV(int i, int n = 1) {
    return rc.Arrays.TXV(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  }
  int IWW(int i, int n = 1) {
    return rc.Arrays.IWW(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  }
};

// n counts a line in free format.
std::string free_counts(int n, int per_line = 10, int base = 100) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += std::to_string(base + i) + (i % per_line == 0 || i == n ? "\n" : " ");
  return s;
}

TEST(PatternData, FreeFormatTailThinningAndTheLastPoint) {
  Data_File_Job job;
  job.data(1, "free.dat", 0, "! comment\n10.0 0.05 14.95 TSAMP 295\n" + free_counts(100));
  job.m.pattern(1).Ste = 3;
  Read_Pattern_Data(job.rc, 1);
  const auto& p = job.m.pattern(1);
  EXPECT_EQ(p.NPTS, 33);  // 100 div 3: points 1, 4, 7, ... 97
  EXPECT_FLOAT_EQ(p.Step, 0.15f);
  EXPECT_FLOAT_EQ(p.Tsamp, 295.0f);
  EXPECT_FLOAT_EQ(job.Y(2), 104.0f);
  EXPECT_FLOAT_EQ(job.Y(33), 197.0f);
  EXPECT_NEAR(job.TXV(33), 14.8f, 1e-4f);
  EXPECT_NEAR(p.Thmax, 10.0f + 32 * 0.15f, 1e-4f);
  EXPECT_NEAR(job.TXV(34), 2 * job.TXV(33) - job.TXV(32), 1e-4f);
  EXPECT_FLOAT_EQ(p.Ymax, 197.0f);  // over the points kept, not over the stale rows
  EXPECT_EQ(p.Const_Step, 1);
  EXPECT_NE(job.listed().find(" => Reading Intensity data  =>>"), std::string::npos);
}

TEST(PatternData, OnePointHasNoExtrapolation) {
  Data_File_Job job;
  job.data(1, "x.dat", 10, "a\nb\nc\nd\ne\nf\n 12.5 100 10\n");
  Read_Pattern_Data(job.rc, 1);
  EXPECT_EQ(job.m.pattern(1).NPTS, 1);
  EXPECT_FLOAT_EQ(job.TXV(2), 12.5f);
  // Thinning never leaves fewer than one point.
  Data_File_Job two;
  two.data(1, "x.dat", 10, "a\nb\nc\nd\ne\nf\n 12.5 100 10\n 12.6 101 10\n");
  two.m.pattern(1).Ste = 3;
  Read_Pattern_Data(two.rc, 1);
  EXPECT_EQ(two.m.pattern(1).NPTS, 1);
  EXPECT_FLOAT_EQ(two.Y(1), 100.0f);
}

TEST(PatternData, FixedLayoutsOfTheInstruments) {
  // Format 1: counter numbers and intensities, 41 points on five records.
  {
    Data_File_Job job;
    std::string rec;
    for (int i = 1; i <= 41; ++i) {
      rec += i == 5 ? " 0     0" : Write_I(2, 2) + Write_F(100 + i, 6, 0);
      if (i % 10 == 0 || i == 41) rec += "\n";
    }
    job.data(1, "f1.dat", 1, "10 0.05 12\n" + rec);
    Read_Pattern_Data(job.rc, 1);
    EXPECT_EQ(job.m.pattern(1).NPTS, 41);
    EXPECT_EQ(job.IWW(5), 1);
    EXPECT_FLOAT_EQ(job.Y(5), 1.0f);
    EXPECT_FLOAT_EQ(job.VAR(5), 1.0f);
    EXPECT_FLOAT_EQ(job.VAR(6), 106.0f / 2);
  }
  // Format 2: the 400-cell scan.
  {
    Data_File_Job job;
    std::string text = "01-JAN-88\nscan title\n 5000 1234\nline three\nline four\n";
    text += "  5.000";
    for (int k = 1; k <= 10; ++k) text += Write_F(k, 6, 0);
    text += "\n";
    for (int r = 1; r < 40; ++r) {
      text += Write_F(10 * r + 1, 7, 0);
      for (int k = 2; k <= 10; ++k) text += Write_F(10 * r + k, 6, 0);
      text += "\n";
    }
    job.data(1, "f2.dat", 2, text);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 400);
    EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
    EXPECT_FLOAT_EQ(p.Thmax, 89.8f);
    EXPECT_EQ(p.Numor, 1234);
    EXPECT_FLOAT_EQ(job.Y(1), 2.0f);    // the first point takes its neighbour's
    EXPECT_FLOAT_EQ(job.Y(11), 11.0f);  // a count, not an angle divided by 1000
    EXPECT_FLOAT_EQ(job.Y(400), 399.0f);
  }
  // Format 4: counts and standard deviations on alternating records.
  {
    Data_File_Job job;
    std::string text = "10 1 29\n";
    for (int g = 0; g < 3; ++g) {
      for (int k = 1; k <= 10; ++k) text += Write_F(g == 0 && k == 1 ? 0 : 100 * g + 10 * k, 8, 0);
      text += "\n";
      for (int k = 1; k <= 10; ++k) text += Write_F(k == 3 ? 0.0 : 10.0, 8, 1);
      text += "\n";
    }
    job.data(1, "f4.dat", 4, text);
    Read_Pattern_Data(job.rc, 1);
    EXPECT_EQ(job.m.pattern(1).NPTS, 20);
    EXPECT_FLOAT_EQ(job.VAR(3), 100.0f);  // the previous point's deviation
    // A first count of 0 keeps its value; the variance scale stays finite.
    EXPECT_FLOAT_EQ(job.Y(1), 0.0f);
    double s = 0;
    for (int i = 1; i <= 20; ++i) s += job.VAR(i) / std::max(job.Y(i), 0.001f);
    EXPECT_TRUE(std::isfinite(job.m.pattern(1).Cnorm));
    EXPECT_NEAR(job.m.pattern(1).Cnorm, s / 20, 1e-3 * s / 20);
  }
  // Format 7: x, intensity and deviation triples, half the square.
  {
    Data_File_Job job;
    std::string text = "    6 295. seven\n";
    for (int i = 0; i < 6; ++i) {
      text += Write_F(10 + 0.1 * i, 7, 2) + " " + Write_F(100 + i, 8, 1) + " " + Write_F(10, 5, 1);
      if (i == 4 || i == 5) text += "\n";
    }
    job.data(1, "f7.dat", 7, text);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 6);
    EXPECT_EQ(p.Const_Step, 0);
    EXPECT_FLOAT_EQ(job.VAR(1), 50.0f);
    EXPECT_FLOAT_EQ(p.Tsamp, 295.0f);
    EXPECT_NEAR(p.Step, 0.1f, 1e-5f);
    EXPECT_NEAR(p.Cnorm, 50.0 / 102.5, 0.01);
  }
  // Format 11: variable counting times normalised to their mean.
  {
    Data_File_Job job;
    std::string text = "title TSAMP 10\nb\nc\nd\n10 1 12\n";
    const double t[3] = {1, 2, 3}, y[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) text += Write_F(t[i], 6, 0) + Write_F(y[i], 10, 0);
    text += "\n";
    job.data(1, "f11.dat", -11, text);
    Read_Pattern_Data(job.rc, 1);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_FLOAT_EQ(job.Y(i), 20.0f);
      EXPECT_FLOAT_EQ(job.VAR(i), 20.0f);
    }
    EXPECT_NE(job.listed().find(" Normalizing Time:       2.0000"), std::string::npos)
        << job.listed();
  }
}

TEST(PatternData, BlockedScanWithDeadTimeAndMonitors) {
  Data_File_Job job;
  std::string text = "OCT85blocked scan title\n       1   1000.     0.0\n";
  text += Write_F(20, 8, 2) + Write_F(0.5, 8, 2) + Write_F(21, 8, 2) + Write_F(10, 8, 0) +
          Write_F(100, 8, 0) + Write_F(0.5, 8, 2) + "\n";
  for (int i = 0; i < 3; ++i)
    text += std::string(24, ' ') + Write_F(500 + i, 7, 0) + " " + Write_F(2100, 7, 0) + "\n";
  job.data(1, "b.dat", -4, text);
  Read_Pattern_Data(job.rc, 1);
  const auto& p = job.m.pattern(1);
  ASSERT_EQ(p.NPTS, 3);
  const double c = 500.0 / 10, d = 1 - c * 2.4621e-6;
  EXPECT_NEAR(job.Y(1), 1000.0 * (c / d - 0.5) / 2000.0, 1e-5);
  EXPECT_NEAR(job.VAR(1), 10 * c / std::pow(d * 10 * 2000 / 1000.0, 2), 1e-6);
  EXPECT_FLOAT_EQ(job.TXV(3), 21.0f);
  // An unknown calibration code no longer leaves the intensities unread.
  Data_File_Job bad;
  bad.data(1, "b.dat", -4, "XXX85title\n" + text.substr(text.find('\n') + 1));
  const std::string out = bad.stop_text([&] { Read_Pattern_Data(bad.rc, 1); });
  EXPECT_NE(out.find("field calibration code: \"XXX85\""), std::string::npos) << out;
}

TEST(PatternData, InvalidCodesAndFormatsStop) {
  struct Case {
    int ins;
    const char* name;
    const char* text;
    const char* box;
  };
  const Case cases[] = {
      {-1, "a.dat", "10 1 12\n1 2 3\n", "Invalid INSTR parameter"},
      {15, "a.dat", "10 1 12\n1 2 3\n", "Invalid INSTR parameter"},
      {13, "a.txt", "x\n", "Invalid extension"},
      {0, "a.dat", "10 1 20\n1 2 3\n", "Error on Intensity file, check your instr parameter!"},
      {0, "a.dat", "", "Empty data file"},
  };
  for (const Case& k : cases) {
    Data_File_Job job;
    job.data(1, k.name, k.ins, k.text);
    if (std::string(k.text).empty()) job.dir.write(k.name, "");
    const std::string out = job.stop_text([&] { Read_Pattern_Data(job.rc, 1); });
    EXPECT_NE(out.find(k.box), std::string::npos) << k.ins << " " << out;
  }
  // More points than MaxPOINT in any format, the count from a header (format
  // 0) or found reading on (format 10): the limit is raised to them for the
  // set-up, which keeps them all; when the memory allows no more (the work
  // arrays at their limit) the first MaxPOINT are kept.  Either way the
  // file's range and count are kept for the set-up's stop once the
  // reflections are counted.
  std::string xy = "a\nb\nc\nd\ne\nf\n", counts = "10 0.01 90\n";
  for (int i = 0; i < 8001; ++i) {
    xy += Write_F(10 + 0.01 * i, 10, 3) + " 100 10\n";
    counts += i % 10 == 9 ? "100\n" : "100 ";
  }
  const Case many[] = {{10, "big.xy", xy.c_str(), nullptr}, {0, "big.dat", counts.c_str(), nullptr}};
  for (const Case& k : many)
    for (const bool room : {true, false}) {
      SCOPED_TRACE(room ? "raised" : "no memory to raise it");
      Data_File_Job job;
      job.rc.Dims.MaxPOINT = 8000;
      if (!room) job.rc.Memory_Limit = job.rc.Memory_Total + 1;
      job.data(1, k.name, k.ins, k.text);
      Read_Pattern_Data(job.rc, 1);
      const model::Pattern_Record& p = job.rc.Model.pattern(1);
      EXPECT_EQ(p.NPTS, room ? 8001 : 8000) << k.ins;
      EXPECT_EQ(job.rc.Dims.MaxPOINT, room ? 8001 : 8000) << k.ins;
      EXPECT_EQ(run::Given_Limits(job.rc).MaxPOINT, 8000) << k.ins;
      EXPECT_NEAR(p.Thmax, 90.0f, 1e-3f) << k.ins;
      if (room) {
        EXPECT_FLOAT_EQ(job.rc.Arrays.TXV(8001, 1), 90.0f) << k.ins;
      }
      const auto& over = Data_State(job.rc).Points_Beyond_Limit;
      ASSERT_EQ(over.count(1), 1u) << k.ins;
      EXPECT_EQ(over.at(1).count, 8001) << k.ins;
      EXPECT_EQ(over.at(1).kept, room) << k.ins;
      EXPECT_EQ(over.at(1).file, k.name) << k.ins;
    }
}

TEST(PatternData, MultiBankFileReadBankAfterBank) {
  Data_File_Job job(3);
  std::string text = "Three banks T= 20.5 K\nInstrument: GEM\nfac_y 1000\nBANK 1 RALF\n";
  for (int b = 1; b <= 3; ++b) {
    for (int i = 0; i < 5; ++i)
      text += Write_F(1000 * b + 10 * i, 10, 1) + Write_F(2.0 * (i + 1), 10, 4) +
              Write_F(0.1, 10, 4) + "\n";
    if (b < 3) text += "BANK " + std::to_string(b + 1) + "\n";
  }
  for (int n = 1; n <= 3; ++n) job.data(n, "banks.dat", 14, n == 1 ? text : std::string());
  job.m.pattern(2).Ins = -14;
  for (int n = 1; n <= 3; ++n) {
    Read_Pattern_Data(job.rc, n);
    const auto& p = job.m.pattern(n);
    EXPECT_EQ(p.NPTS, 5) << n;
    EXPECT_FLOAT_EQ(p.Thmin, 1000.0f * n + 5.0f) << n;  // the centre of the first bin
    EXPECT_EQ(p.Const_Step, 0);
    // RALF: counts per microsecond of the point's own bin, scaled by fac_y.
    EXPECT_NEAR(job.Y(1, n), 1000.0 * 2.0 / 10.0, 1e-3) << n;
    if (n == 1) {
      EXPECT_FLOAT_EQ(p.Tsamp, 20.5f);  // the header, read once
    }
  }
  EXPECT_FALSE(Data_State(job.rc).Data_File_Open);
  const std::string out = job.listed();
  EXPECT_NE(out.find(" -> Format ISIS multi-bank "), std::string::npos);
  EXPECT_NE(out.find("    Maximum R-expected: "), std::string::npos);
}

TEST(PatternData, FileKeptOpenForASkippedPatternIsNotReadByTheNext) {
  // Patterns 1 and 2 name one file; the set-up reads 1 and 3 (pattern 2's
  // data come from elsewhere), and pattern 3 reads its own file.
  Data_File_Job job(3);
  job.data(1, "a.dat", 0, "10 1 12\n1 2 3\n10 1 12\n4 5 6\n");
  job.data(2, "a.dat", 0);
  job.data(3, "b.dat", 0, "20 1 23\n7 8 9 10\n");
  Read_Pattern_Data(job.rc, 1);
  EXPECT_TRUE(Data_State(job.rc).Data_File_Open);
  Read_Pattern_Data(job.rc, 3);
  EXPECT_EQ(job.m.pattern(3).NPTS, 4);
  EXPECT_FLOAT_EQ(job.m.pattern(3).Thmin, 20.0f);
  EXPECT_FLOAT_EQ(job.Y(1, 3), 7.0f);
}

TEST(PatternData, PanalyticalExtensionInAnyCasing) {
  Data_File_Job job;
  job.data(1, "mixed.CsV", 13, "No. of points, 2\n[Scan points]\nAngle,Intensity\n10,5\n10.1,6\n");
  Read_Pattern_Data(job.rc, 1);
  EXPECT_EQ(job.m.pattern(1).NPTS, 2);
  EXPECT_FLOAT_EQ(job.Y(2), 6.0f);
  EXPECT_NE(job.listed().find("format: Philips_Xcelerator (csv)"), std::string::npos);
}

// The PANalytical text files: the header's keyword lines listed in file
// order (a value that cannot be read is passed over with a warning that
// names its line), and the number of points read.  A csv file shorter than
// its count ends its data there; a JCP data line that cannot be read whole
// keeps what it gave before its faulty field, the rest of its intensities
// zero, and reading goes on.
TEST(PatternData, PanalyticalHeadersAndPointsRead) {
  struct Case {
    const char* name;
    std::string text;
    int npts;
    std::vector<std::pair<int, float>> y;  // point, intensity
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"d.csv",
       "[Measurement conditions]\nTitle 1,Sample B\nK-Alpha1 wavelength,1.5405980\nK-Alpha2 wavelength,abc\n"
       "Data angle range,10.000,10.200\nScan step size,0.1\nNo. of points, 4\n[Scan points]\nAngle,Intensity\n"
       "10.0,5\n10.1,7\n10.2,3\n",
       3,
       {{3, 3.0f}},
       {" -> Title of data file: ,Sample B\n", " -> K-Alpha1 wavelength:    1.54060\n",
        " -> WARNING: value not read, passed over: file ", "d.csv, line 4, field K-Alpha2 wavelength value: \"abc\"\n",
        " -> Data angle range:   10.00000  10.20000\n -> Scan step size:   0.100000\n -> No. of points:     4\n",
        " -> Points read:      3 of      4\n -> WARNING: the data end before the announced number of points: file ",
        "d.csv, line 12, field point 4: \"end of file\"\n"}},
      {"j.jcp",
       "## TITLE= JCP test\n##$WAVELENGTH ALPHA1=1.54056\n## FIRSTX=ten\n## LASTX= 10.45\n## DELTAX= 0.05\n"
       "## NPOINTS= 10\n## XYDATA= X++<Y..Y>\n"
       "   10.000       1000       2000       3000       4000       5000\n"
       "   10.250       6000     abcdef       8000       9000      10000\n## END=\n",
       10,
       {{5, 5.0f}, {6, 6.0f}, {7, 0.0f}, {10, 0.0f}},
       {" -> Title:  JCP test\n -> K-Alpha1 wavelength:    1.54056\n",
        " -> WARNING: value not read, passed over: file ", "j.jcp, line 3, field ## FIRSTX= value: \"ten\"\n",
        " -> Final   angle:   10.45000\n -> Scan step size:   0.050000\n -> No. of points:    10\n",
        " -> Points read:      6 of     10\n",
        " -> WARNING: 1 data line(s) not read whole, their missing intensities are zero; the first: file ",
        "j.jcp, line 9, field intensity 7: \"    abcdef \"\n"}},
      {"u.udf",
       "SampleIdent,Test sample ,/\nLabdaAlpha1,          1.54060 ,/\nRatioAlpha21, 0.50000 ,/\n"
       "ScanStepSize, 0.5 ,/\nDataAngleRange, 10.0, 11.0 ,/\nRawScan\n"
       "     100,     103,     106,\n",
       3,
       {{3, 106.0f}},
       {" -> Sample Identification: Test sample ,/\n -> K-Alpha1 wavelength:    1.54060\n"
        " -> Ratio K-Alpha2/K-Alpha1:    0.50000\n -> Scan step size:   0.500000\n -> No. of points:     3\n"
        " -> Data angle range:   10.00000  11.00000\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data_File_Job job;
    job.data(1, c.name, 13, c.text);
    Read_Pattern_Data(job.rc, 1);
    EXPECT_EQ(job.m.pattern(1).NPTS, c.npts);
    for (const auto& [i, y] : c.y) EXPECT_FLOAT_EQ(job.Y(i), y) << i;
    const std::string out = job.listed();
    std::size_t at = 0;
    for (const std::string& part : c.listed) {
      const std::size_t f = out.find(part, at);
      ASSERT_NE(f, std::string::npos) << "\"" << part << "\" in\n" << out;
      at = f + part.size();
    }
  }
  // A CSV line of three fields as the last line ends the data: the warning
  // is on the screen too.
  {
    Data_File_Job job;
    job.data(1, "t.csv", 13, "No. of points, 3\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,77,578.0\n");
    Read_Pattern_Data(job.rc, 1);
    EXPECT_EQ(job.m.pattern(1).NPTS, 1);
    EXPECT_NE(job.cc.text().find("the data end before the announced number of points: file "),
              std::string::npos)
        << job.cc.text();
    EXPECT_NE(job.cc.text().find("t.csv, line 5"), std::string::npos) << job.cc.text();
  }
  // The x of a JCP data line that does not give it follows the line before.
  Data_File_Job job;
  job.data(1, "x.jcp",
           13, "## DELTAX= 0.05\n## NPOINTS= 10\n## XYDATA= X++<Y..Y>\n   10.000       1000\n"
               "   ten            1000\n## END=\n");
  Read_Pattern_Data(job.rc, 1);
  EXPECT_FLOAT_EQ(job.rc.Arrays.TXV(6, 1), 10.25f);
  EXPECT_FLOAT_EQ(job.rc.Arrays.TXV(10, 1), 10.45f);
}

TEST(PatternData, SameNameOtherExtensionIsReopened) {
  Data_File_Job job(2);
  job.data(1, "p.dat", 0, "10 1 12\n1 2 3\n");
  job.data(2, "p.xy", 10, "a\nb\nc\nd\ne\nf\n 5 1 1\n 6 2 1\n");
  Read_Pattern_Data(job.rc, 1);
  EXPECT_FALSE(Data_State(job.rc).Data_File_Open);
  Read_Pattern_Data(job.rc, 2);
  EXPECT_EQ(job.m.pattern(2).NPTS, 2);
}

TEST(PatternData, MoreInstrumentLayoutsAndTheDattRecord) {
  // Format 5 without deviations: Cnorm = C/M and VAR = Cnorm Y.
  {
    Data_File_Job job;
    job.m.Rpa = 1;
    job.rc.Channels[run::Rpa_Channel] =
        std::make_shared<std::fstream>(job.dir.folder() + "run.rpa", std::ios::out);
    job.data(1, "f5.dat", 5,
             "t\nt2\nt3\n! comment\n4 295.5 300 0 2000 1000\n10 1 13\n10 20 30 40\n");
    Read_Pattern_Data(job.rc, 1);
    EXPECT_FLOAT_EQ(job.m.pattern(1).Cnorm, 2.0f);
    EXPECT_FLOAT_EQ(job.VAR(2), 40.0f);
    EXPECT_FLOAT_EQ(job.m.pattern(1).Tsamp, 295.5f);
    job.rc.Channels[run::Rpa_Channel]->flush();
    EXPECT_EQ(job.dir.read("run.rpa"), "DATT        0   1      295.50\n");
  }
  // Format 6: monitor ratio 2 in Cnorm and the variances.
  {
    Data_File_Job job;
    std::string text =
        "six TSAMP 4.5\n" + std::string(16, ' ') + "   0.100\n  20.000\n  200000  100000\n";
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 10; ++k) text += Write_I(1, 2) + Write_F(100 + 10 * r + k, 6, 0);
      text += "\n";
    }
    text += " 1     0\n";
    job.data(1, "f6.dat", 6, text);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 20);  // the record before the end is dropped as well
    EXPECT_FLOAT_EQ(p.Cnorm, 2.0f);
    EXPECT_FLOAT_EQ(job.VAR(1), 200.0f);
    EXPECT_FLOAT_EQ(p.Tsamp, 4.5f);
  }
  // Format 8: at least 20 points; fewer stop.
  for (int n : {20, 19}) {
    Data_File_Job job;
    std::string text = "eight\nb\nc\n10 1 " + std::to_string(9 + n) + "\n";
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 1; i <= n; ++i)
        text += Write_F(pass == 0 ? 100 + i : 5, 8, 0) + (i % 10 == 0 || i == n ? "\n" : "");
    job.data(1, "f8.dat", 8, text);
    if (n == 20) {
      Read_Pattern_Data(job.rc, 1);
      EXPECT_EQ(job.m.pattern(1).NPTS, 20);
      EXPECT_FLOAT_EQ(job.VAR(1), 25.0f);
    } else {
      const std::string out = job.stop_text([&] { Read_Pattern_Data(job.rc, 1); });
      EXPECT_NE(out.find("f8.dat, line 4"), std::string::npos) << out;
    }
  }
  // Format 3: the run-file layout.
  {
    Data_File_Job job;
    std::string params = "       123456      0.0 ";
    for (float v : {10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 295.5f})
      params += Write_F(v, 8, 3) + " ";
    job.data(1, "f3.dat", 3,
             "    3\n Name of the exp.  Instr.    run title\n 7 4711\n" + params +
                 "\n   3 text after\n 1     100 2     200 1     300\n        12\n");
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 3);
    EXPECT_EQ(p.Numor, 4711);
    EXPECT_EQ(Data_State(job.rc).Bank_No, 12);
    EXPECT_FLOAT_EQ(job.VAR(2), 100.0f);
    EXPECT_EQ(job.IWW(2), 2);
  }
}

TEST(PatternData, TwoBanksOfOneGsasFile) {
  Data_File_Job job(2);
  auto rec = [](std::string s) {
    s.resize(80, ' ');
    return s + "\n";
  };
  std::string text = rec("two banks") + rec("BANK 1 12 2 CONST 1000 5 0 0 STD");
  for (int r = 0; r < 2; ++r) {
    std::string l;
    for (int k = 0; k < 10; ++k)
      l += Write_I(1, 2) + Write_F(r * 10 + k + 1 + (k < 2 || r == 0 ? 0 : 0), 6, 0);
    text += rec(l);
  }
  text += rec("BANK 2 3 1 CONST 2000 10 0 0 STD") + rec(" 1     7 1     8 1     9");
  job.data(1, "g.gsa", 12, text);
  job.data(2, "g.gsa", 12);
  Read_Pattern_Data(job.rc, 1);
  EXPECT_TRUE(Data_State(job.rc).Data_File_Open);
  EXPECT_EQ(job.m.pattern(1).NPTS, 12);
  EXPECT_FLOAT_EQ(job.m.pattern(1).Thmin, 10.0f);
  Read_Pattern_Data(job.rc, 2);
  EXPECT_EQ(job.m.pattern(2).NPTS, 3);
  EXPECT_FLOAT_EQ(job.m.pattern(2).Thmin, 20.0f);
  EXPECT_FLOAT_EQ(job.Y(3, 2), 9.0f);
  EXPECT_EQ(Data_State(job.rc).Bank_No, 2);
  EXPECT_FALSE(Data_State(job.rc).Data_File_Open);
}

// Banks go to consecutive patterns: a pattern that names again the file of
// an earlier pattern with another file between them reads its first bank
// again, and the listing says so.
TEST(PatternData, BankFileNamedAgainAfterAnotherFile) {
  Data_File_Job job(3);
  auto rec = [](std::string s) {
    s.resize(80, ' ');
    return s + "\n";
  };
  const std::string text = rec("two banks") + rec("BANK 1 3 1 CONST 1000 5 0 0 STD") + rec(" 1     1 1     2 1     3") +
                           rec("BANK 2 3 1 CONST 2000 10 0 0 STD") + rec(" 1     7 1     8 1     9");
  job.data(1, "g.gsa", 12, text);
  job.data(2, "h.gsa", 12, text);
  job.data(3, "g.gsa", 12);
  for (int n = 1; n <= 3; ++n) Read_Pattern_Data(job.rc, n);
  EXPECT_FLOAT_EQ(job.m.pattern(3).Thmin, 10.0f);
  const std::string out = job.listed();
  EXPECT_NE(out.find(" => Warning: pattern 3 reads the file g.gsa from its first bank again, as pattern 1 did:"
                     " only consecutive patterns read the consecutive banks of one file"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("pattern 2 reads the file"), std::string::npos);
}

// The header's "Y multiplied by the bin widths" holds for every bank of the
// file: the second bank, read as a continued file, is divided as the first.
TEST(PatternData, BinWidthStatementHoldsForEveryGsasBank) {
  Data_File_Job job(2);
  for (int n = 1; n <= 2; ++n) job.m.pattern(n).Job = -1;
  std::string text = "# Data written by a reduction program\n# with Y multiplied by the bin widths\n";
  text += "BANK 1 3 3 CONST 1000 10 0 0 FXYE\n1000 20 2\n1010 40 4\n1030 60 6\n";
  text += "BANK 2 2 2 CONST 2000 5 0 0 FXYE\n2000 10 1\n2005 20 2\n";
  job.data(1, "g.gsa", 12, text);
  job.data(2, "g.gsa", 12);
  Read_Pattern_Data(job.rc, 1);
  Read_Pattern_Data(job.rc, 2);
  // Widths: the next x minus this one, the last point the width before it.
  const std::vector<std::array<float, 4>> want = {
      {1, 1, 2.0f, 0.04f}, {1, 2, 2.0f, 0.04f}, {1, 3, 3.0f, 0.09f}, {2, 1, 2.0f, 0.04f}, {2, 2, 4.0f, 0.16f}};
  for (const auto& [n, i, y, var] : want) {
    SCOPED_TRACE(std::to_string(static_cast<int>(n)) + "/" + std::to_string(static_cast<int>(i)));
    EXPECT_FLOAT_EQ(job.Y(static_cast<int>(i), static_cast<int>(n)), y);
    EXPECT_FLOAT_EQ(job.VAR(static_cast<int>(i), static_cast<int>(n)), var);
  }
  // The variance scale of records with deviations, from the divided values.
  EXPECT_NEAR(job.m.pattern(1).Cnorm, (0.02f + 0.02f + 0.03f) / 3.0f, 1e-6f);
  EXPECT_NEAR(job.m.pattern(2).Cnorm, (0.02f + 0.04f) / 2.0f, 1e-6f);
  const std::string listing = job.listed();
  const std::string said = " => The file states its intensities multiplied by the bin widths:";
  const std::size_t first = listing.find(said);
  ASSERT_NE(first, std::string::npos) << listing;
  EXPECT_NE(listing.find(said, first + 1), std::string::npos) << listing;
}

TEST(PatternData, DamagedFilesThroughTheDispatcher) {
  struct Case {
    int ins;
    const char* name;
    std::string text;
    const char* box;
    const char* place;
  };
  auto rec = [](std::string s) {
    s.resize(80, ' ');
    return s + "\n";
  };
  // n lines of ten values (10F8.0).
  auto tens = [](int n, std::string v) {
    std::string line;
    for (int k = 0; k < 10; ++k) line += std::string(8 - v.size(), ' ') + v;
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
  };
  const Case cases[] = {
      {12, "a.gsa", rec("t") + rec("BANK 1 2 1 CONST 1000 5 0 0 FXY") + rec("1 2 3"),
       "Only the data types STD, ESD, ALT and FXYE", "a.gsa, line 2"},
      {12, "b.gsa", rec("t") + rec("BANK 1 2 1") + rec(" 1     7 1     8"), "Error", "BINTYP"},
      {9, "c.uxd", "_STEPSIZE=0.1\n_START=10\n_2THETACPS\n10 5\n10.1 6\n", "UXD", "c.uxd"},
      {13, "d.csv", "[Scan points]\nAngle,Intensity\n10,5\n", "", "d.csv"},
      {13, "e.csv", "No. of points, 3\n[Scan points]\nAngle,Intensity\nnone\n", "", "e.csv, line 4"},
      // Values the reading would shift or leave out unseen: a word or two
      // numbers in a counts field, more values than the count or the range
      // says, a comma in a list of counts.
      {9, "f.uxd", "_STEPSIZE=0.1\n_START=10\n_2THETACOUNTS\n10.0\t5\n10.1\tx6\n10.2\t7\n", "UXD",
       "f.uxd, line 5, field intensity 2"},
      {9, "g.uxd", "_STEPSIZE=0.1\n_START=10\n_2THETACOUNTS\n10.0\t5\n10.1\t2,8\n10.2\t7\n", "UXD",
       "g.uxd, line 5, field intensity 2"},
      {5, "h.dat", "t\nt\nt\n2 300 300 1 1000 1000\n10 0.1 10.1\n5 6 7\n2 2 3\n", "Error",
       "h.dat, line 6, field intensity 3"},
      {5, "i.dat", "t\nt\nt\n2 300 300 1 1000 1000\n10 0.1 10.1\n5 6\n2 2\n7 3\n", "Error",
       "i.dat, line 8, field values after the 2 points"},
      {8, "j.dat", "t\nt\nt\n10.0 1.0 29.0\n" + tens(3, "100.") + tens(3, "10."), "Error",
       "j.dat, line 9, field values after the 20 points"},
      {13, "k.xrdml",
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n"
       "<endPosition>10.2</endPosition>\n</positions>\n<counts unit=\"counts\">5 84,9 7</counts>\n",
       "XRDML", "k.xrdml, line 5, field count 2"},
  };
  for (const Case& k : cases) {
    Data_File_Job job;
    job.data(1, k.name, k.ins, k.text);
    const std::string out = job.stop_text([&] { Read_Pattern_Data(job.rc, 1); });
    EXPECT_NE(out.find(k.box), std::string::npos) << k.name << "\n" << out;
    EXPECT_NE(out.find(k.place), std::string::npos) << k.name << "\n" << out;
  }
}

// ---------------------------------------------------------------- reference files
TEST(PatternDataReference, GsasFilesThroughTheDispatcher) {
  PATTERN_REFERENCE(xra, "PBSO4.XRA");
  PATTERN_REFERENCE(cwn, "PBSO4.CWN");
  PATTERN_REFERENCE(esd, "al2o3001.gsa");
  {
    Data_File_Job job;
    job.reference(1, xra, 12);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 6001);
    EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.025f);
    EXPECT_FLOAT_EQ(job.Y(1), 179.0f);
    EXPECT_FLOAT_EQ(p.Cnorm, 1.0f);
  }
  {
    Data_File_Job job;
    job.reference(1, cwn, 12);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 2919);
    EXPECT_NEAR(p.Thmax, 155.9f, 1e-3f);
    EXPECT_FLOAT_EQ(job.Y(1), 220.0f);
    EXPECT_EQ(job.IWW(1), 1);
    EXPECT_FLOAT_EQ(job.VAR(1), 220.0f);
  }
  {
    Data_File_Job job;
    job.reference(1, esd, 12);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, 3300);
    EXPECT_FLOAT_EQ(p.Thmin, 3.0f);
    EXPECT_FLOAT_EQ(job.Y(1), 119.0f);
    EXPECT_FLOAT_EQ(job.VAR(1), 289.0f);
    // The mean of variance over intensity, from the file's own values.
    double s = 0;
    for (int i = 1; i <= p.NPTS; ++i) s += job.VAR(i) / std::max(job.Y(i), 0.001f);
    EXPECT_NEAR(p.Cnorm, s / p.NPTS, 1e-4 * s / p.NPTS);
  }
}

TEST(PatternDataReference, OtherFormatsThroughTheDispatcher) {
  PATTERN_REFERENCE(uxd, "BT86_.UXD");
  PATTERN_REFERENCE(d1a, "D1A5.dat");
  PATTERN_REFERENCE(xye, "x3lactos.xye");
  PATTERN_REFERENCE(csv, "210520step1_30min.csv");
  PATTERN_REFERENCE(xrdml, "210520step1_30min.xrdml");
  PATTERN_REFERENCE(examples, "examples.xrdml");
  struct Case {
    std::string path;
    int ins, npts;
    float first_x, first_y;
  };
  const Case cases[] = {{uxd, 9, 2374, 3.0f, 187.0f},
                        {d1a, 5, 1680, -10.0f, 0.8f},
                        {xye, 10, 4770, 3.030f, 275.0f},
                        {csv, 13, 4489, 5.00835563f, 1719.0f},
                        {xrdml, 13, 4489, 5.00835563f, 1719.0f},
                        {examples, 13, 3998, 15.02343028f, 10704.0f}};
  std::vector<float> csv_y;
  for (const Case& k : cases) {
    Data_File_Job job;
    job.reference(1, k.path, k.ins);
    Read_Pattern_Data(job.rc, 1);
    const auto& p = job.m.pattern(1);
    EXPECT_EQ(p.NPTS, k.npts) << k.path;
    EXPECT_NEAR(job.TXV(1), k.first_x, 1e-4f) << k.path;
    EXPECT_FLOAT_EQ(job.Y(1), k.first_y) << k.path;
    if (k.path == csv) {
      for (int i = 1; i <= p.NPTS; ++i) csv_y.push_back(job.Y(i));
    } else if (k.path == xrdml) {
      ASSERT_EQ(csv_y.size(), static_cast<std::size_t>(p.NPTS));
      for (int i = 1; i <= p.NPTS; ++i)
        ASSERT_FLOAT_EQ(job.Y(i), csv_y[static_cast<std::size_t>(i - 1)]) << i;
    }
  }
}

// The lines of a text, each with its end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l;
  return s;
}

// The real CSV export with one data line repeated, or one more point than
// its "No. of points" (line 23) states: the repeated line is refused at its
// line; the extra point is read with a warning.  No point is dropped.
TEST(PatternDataReference, CsvPointsBeyondTheCountAreNeverDropped) {
  PATTERN_REFERENCE(csv, "210520step1_30min.csv");
  std::vector<std::string> lines = lines_of(run::testing::Read_Text(csv));
  ASSERT_EQ(lines[22], "No. of points, 4489\n");
  ASSERT_EQ(lines[26], "Angle,Intensity\n");  // point 1 on line 28
  {
    std::vector<std::string> repeated = lines;
    repeated.insert(repeated.begin() + 125, repeated[124]);  // point 98 (line 125) again as line 126
    Data_File_Job job;
    job.data(1, "repeated.csv", 13, joined(repeated));
    const std::string out = job.stop_text([&] { Read_Pattern_Data(job.rc, 1); });
    EXPECT_NE(out.find("the angle of a point is not above the one before"), std::string::npos) << out;
    EXPECT_NE(out.find("repeated.csv, line 126, field x of point 99, not above that of line 125"),
              std::string::npos)
        << out;
  }
  lines.push_back("80.025242189,290.0\n");
  Data_File_Job job;
  job.data(1, "longer.csv", 13, joined(lines));
  Read_Pattern_Data(job.rc, 1);
  EXPECT_EQ(job.m.pattern(1).NPTS, 4490);
  EXPECT_FLOAT_EQ(job.Y(4489), 288.0f);
  EXPECT_FLOAT_EQ(job.Y(4490), 290.0f);
  EXPECT_NE(job.cc.text().find(" -> WARNING: the file holds 4490 points, more than its point count states; every "
                               "point is read: file "),
            std::string::npos)
      << job.cc.text();
  EXPECT_NE(job.cc.text().find("longer.csv, line 23, field No. of points: \"4489\""), std::string::npos)
      << job.cc.text();
}

// The real UXD file (start and step in its header, an angle on every data
// line) with one data line deleted: the angle column tells where, and the
// screen says so; the intact file reads without a word.  A count below the
// points read is told too.
TEST(PatternDataReference, UxdAngleColumnAndCountAreCompared) {
  PATTERN_REFERENCE(uxd, "BT86_.UXD");
  std::vector<std::string> lines = lines_of(run::testing::Read_Text(uxd));
  std::size_t first = 0;
  while (first < lines.size() && lines[first].rfind("_2THETACOUNTS", 0) != 0) ++first;
  ASSERT_LT(first + 1001, lines.size());
  {
    Data_File_Job job;
    job.reference(1, uxd, 9);
    Read_Pattern_Data(job.rc, 1);
    EXPECT_EQ(job.cc.text().find("WARNING"), std::string::npos) << job.cc.text();
  }
  const std::size_t gone = first + 1000;  // point 1000's line (0-based index)
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(gone));
  Data_File_Job job;
  job.data(1, "short.uxd", 9, joined(lines));
  Read_Pattern_Data(job.rc, 1);
  EXPECT_EQ(job.m.pattern(1).NPTS, 2373);
  const std::string said = job.cc.text();
  EXPECT_NE(said.find(" -> WARNING: the angle written is not the one _START and _STEPSIZE give for point 1000"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("short.uxd, line " + std::to_string(gone + 1) + ", field angle of point 1000: \"" +
                      lines[gone].substr(0, lines[gone].find('\t'))),
            std::string::npos)
      << said;
  EXPECT_NE(job.listed().find("a data line is missing or repeated before it"), std::string::npos);

  Data_File_Job counted;
  counted.data(1, "c.uxd", 9, "_START=10.0\n_STEPSIZE=0.1\n_STEPCOUNT=3\n_COUNTS\n5\n6\n7\n8\n");
  Read_Pattern_Data(counted.rc, 1);
  EXPECT_EQ(counted.m.pattern(1).NPTS, 4);
  EXPECT_NE(counted.cc.text().find(" -> WARNING: the file holds 4 points, more than _STEPCOUNT states; every point "
                                   "is read: file "),
            std::string::npos)
      << counted.cc.text();
  EXPECT_NE(counted.cc.text().find("c.uxd, line 3, field _STEPCOUNT: \"3\""), std::string::npos);
}

TEST(PatternDataReference, DmcRangeLineDiffersFromTheLibrary) {
  PATTERN_REFERENCE(dmc, "PSI_DMC.dat");
  // The engine's layout has its range line after three text lines; this
  // file has it on line 3, so the first line of intensities is taken for
  // the range, which gives fewer than 20 points: the reading stops.
  Data_File_Job job;
  job.reference(1, dmc, 8);
  const std::string out = job.stop_text([&] { Read_Pattern_Data(job.rc, 1); });
  EXPECT_NE(out.find("PSI_DMC.dat, line 4"), std::string::npos) << out;
}

}  // namespace
}  // namespace engine::data
