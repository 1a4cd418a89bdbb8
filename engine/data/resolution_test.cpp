/*
 * Runs the resolution file reader, the width functions and the report on small files written to a
 * scratch folder. Most tests follow one path: Res_Job::file writes the text and sets the pattern's
 * codes, Read_Resolution_File parses it, and the checks look at the pattern record, at
 * Pattern_Resolution and at rc.Resolution. Report tests also open a listing with listing() before
 * the report and read it back with listed(). Patterns that share a file have to be read in order,
 * since the second goes on where the first stopped.
 */
#include "engine/data/resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/data/data_fixture_test.h"
#include "engine/run/run_context.h"

namespace engine::data {
namespace {

// Every job has its own scratch folder and makes it the work folder, so the tests can name their
// files without a path.
struct Res_Job : testing::Data_Job {
  run::testing::Scratch_Folder dir;
  explicit Res_Job(int npatt = 1, int nph = 1) : Data_Job(npatt, nph) {
    rc.Work_Folder = dir.folder();
  }
  // Writes the file again at each call, even under the same name. Patterns that share one are
  // therefore all set up before the first read, which may leave the file open.
  void file(int n, const std::string& name, const std::string& text, int res, int uni = 0) {
    dir.write(name, text);
    auto& p = m.pattern(n);
    p.Resolution_File = name;
    p.Res = res;
    p.Uni = uni;
  }
  // Has to be called before the report is written, because listed() takes for granted that the
  // listing channel exists.
  void listing() {
    rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(dir.folder() + "out.lst", std::ios::out);
  }
  std::string listed() {
    // The stream is still open when the file is read back by name; without the flush its last
    // lines could still be in the buffer.
    rc.Channels[run::Listing_Channel]->flush();
    return dir.read("out.lst");
  }
};

// The first block ends with two coefficient lines, one for each wavelength. The second has only
// one, followed by a line of prose, to show what happens when the other is absent.
const char* cw_file =
    "Two blocks for two constant-wavelength patterns\n"
    "! comment\n"
    "JOBT neut\n"
    "WAVE 1.594 1.594 0.0\n"
    "THRG 5.0 0.05 160.0\n"
    "GEOM sync 0.91\n"
    "RKK 0.88\n"
    "PROF 5 0.3 0.01 0.02\n"
    "ASYM 0.02 0.03\n"
    "0.1 -0.2 0.3 0.01 0.02 0.03\n"
    "0.2 -0.3 0.4 0.02 0.03 0.04\n"
    "WAVE 1.5406 1.5444 0.5\n"
    "CTHM 0.8\n"
    "GEOM SYNC\n"
    "0.5 0.6 0.7 0.8 0.9 1.0\n"
    "this line is the end of the second block\n";

TEST(ResolutionFile, ConstantWavelengthBlocksSharedByTwoPatterns) {
  Res_Job job(2);
  job.file(1, "cw.irf", cw_file, 1);
  job.file(2, "cw.irf", cw_file, 1);
  // Set before the read to show that JOBT neut leaves a Job of 3 as it is.
  job.m.pattern(1).Job = 3;
  Read_Resolution_File(job.rc, 1);
  ASSERT_FALSE(job.rc.Engine_Error.flag) << job.rc.Engine_Error.message;
  const auto& p1 = job.m.pattern(1);
  const Resolution_Data& r1 = Pattern_Resolution(job.rc, 1);
  EXPECT_EQ(r1.Title, "Two blocks for two constant-wavelength patterns");
  EXPECT_EQ(p1.Job, 3);  // neut keeps 3
  EXPECT_FLOAT_EQ(p1.Lambda1, 1.594f);
  EXPECT_FLOAT_EQ(p1.Thmax, 160.0f);
  EXPECT_EQ(p1.Ilo, 3);
  EXPECT_FLOAT_EQ(p1.Rpolarz, 0.88f);  // RKK after GEOM sync 0.91
  EXPECT_EQ(p1.Npr, 5);
  EXPECT_FLOAT_EQ(job.m.phase_pattern(1, 1).slot(model::Phase_Slot::Shape1).value, 0.3f);
  EXPECT_FLOAT_EQ(p1.Cthm, 0.0f);  // neutrons
  EXPECT_TRUE(r1.Given.Wavelengths && r1.Given.Range && r1.Given.Asym && r1.Given.Polarization);
  EXPECT_FLOAT_EQ(r1.UVWXYZ[0][5], 0.03f);
  EXPECT_FLOAT_EQ(r1.UVWXYZ[1][0], 0.2f);
  EXPECT_TRUE(job.rc.Resolution[0].Gives_Wavelengths);
  // The second pattern goes on with the next block, without a title.
  job.m.pattern(2).Job = 0;
  // Has to follow the read of pattern 1: the file stays open after the first block, and this call
  // starts at WAVE 1.5406. The title belongs to the first line of the file, so r2 has none.
  Read_Resolution_File(job.rc, 2);
  ASSERT_FALSE(job.rc.Engine_Error.flag);
  const auto& p2 = job.m.pattern(2);
  const Resolution_Data& r2 = Pattern_Resolution(job.rc, 2);
  EXPECT_TRUE(r2.Title.empty());
  EXPECT_FLOAT_EQ(p2.Lambda2, 1.5444f);
  EXPECT_FLOAT_EQ(p2.Cthm, 0.8f);
  EXPECT_EQ(p2.Ilo, 3);
  EXPECT_FALSE(r2.Given.Polarization);  // SYNC without a number
  EXPECT_FLOAT_EQ(r2.UVWXYZ[0][0], 0.5f);
  // The single coefficient line then serves both wavelengths.
  EXPECT_FLOAT_EQ(r2.UVWXYZ[1][0], 0.5f);  // the next line holds no six numbers
  // No later pattern names the file, so its channel is gone after the last read.
  EXPECT_EQ(job.rc.Channels.count(run::Resolution_Channel), 0u);
}

TEST(ResolutionFile, UnreadableKeywordLinesWarnAndStayIgnored) {
  Res_Job job;
  job.file(1, "w.irf", "title\nWAVE 1.54 1.54\nJOBT crx\n0 0 0.01 0 0.02 0\n", 1);
  // A value that the file does not contain, so the check below can tell an ignored WAVE line from
  // one that was read. The line has two numbers where three are needed; the JOBT line after it
  // still counts.
  job.m.pattern(1).Lambda1 = 2.0f;
  Read_Resolution_File(job.rc, 1);
  EXPECT_FLOAT_EQ(job.m.pattern(1).Lambda1, 2.0f);
  EXPECT_FALSE(job.rc.Resolution[0].Gives_Wavelengths);
  EXPECT_EQ(job.m.pattern(1).Job, 2);
  EXPECT_NE(job.cc.text().find("WAVE line ignored, file w.irf, line 2"), std::string::npos)
      << job.cc.text();
}

// Each block is closed by END. The first gives both coefficients and a full list; the second
// writes its list keyword without underscores, leaves out the third D2TOF value and breaks its
// rows across lines.
const char* tof_file =
    "TOF instrument\n"
    "JOBT tofc\n"
    "NPROF 9\n"
    "TOFRG 1500 5 18000\n"
    "D2TOF 7400.0 -2.5 4.0\n"
    "TWOTH 145.0\n"
    "SIGMA 10 20 30\n"
    "GAMMA 1 2 3\n"
    "ALFBE 0.1 0.02 0.3 0.04\n"
    "LIST_SIG_GAM_ALF_BET_SHIFT 3\n"
    "0.5 100 1 0.1 0.01 5\n"
    "1.0 200 2 0.2 0.02 6\n"
    "2.0 400 4 0.4 0.04 8\n"
    "END\n"
    "JOBT tof\n"
    "D2TOF 7500.0 -2.0\n"
    "LISTSIGGAM 2\n"
    "0.5 1 2 1.5\n"
    "3 4\n"
    "END\n";

TEST(ResolutionFile, TimeOfFlightBlocksAndLists) {
  Res_Job job(2);
  job.file(1, "tof.irf", tof_file, 5, 1);
  job.file(2, "tof.irf", tof_file, 5, 1);
  Read_Resolution_File(job.rc, 1);
  const Resolution_Data& r = Pattern_Resolution(job.rc, 1);
  EXPECT_EQ(job.m.pattern(1).Job, -3);
  EXPECT_EQ(job.m.pattern(1).Npr, 9);
  EXPECT_FLOAT_EQ(job.m.pattern(1).Thmin, 1500.0f);
  EXPECT_FLOAT_EQ(r.TOF_Range[1], 18000.0f);
  EXPECT_FLOAT_EQ(r.Dtt1_i, 7400.0f);
  EXPECT_FLOAT_EQ(r.Zero_i, 4.0f);
  EXPECT_FLOAT_EQ(r.TwoThetaBank, 145.0f);
  EXPECT_TRUE(r.Given.SigGam_List && r.Given.AlfBet_List && r.Given.Shift_List);
  ASSERT_EQ(r.Table.size(), 3u);
  EXPECT_FLOAT_EQ(r.Table[2][col_shift], 8.0f);
  EXPECT_TRUE(job.rc.Resolution[0].SigmaGamma_List);
  EXPECT_FLOAT_EQ(job.rc.Resolution[0].Dtt1_i, 7400.0f);
  // Widths from the lists: below the first row, between rows, at the last.
  auto& A = job.rc.Arrays;
  // Below the first abscissa, 0.5, the first row is taken as it is, with no extrapolation.
  Resolution_Widths_TOF(job.rc, 1, 1, 0.2f);
  EXPECT_FLOAT_EQ(A.GGI(1, 1), 100.0f);
  // 1.5 lies halfway between the rows at 1.0 and 2.0, so G is (200 + 400) / 2 = 300, beta (0.02 +
  // 0.04) / 2 = 0.03 and the shift (6 + 8) / 2 = 7.
  Resolution_Widths_TOF(job.rc, 1, 2, 1.5f);
  EXPECT_FLOAT_EQ(A.GGI(2, 1), 300.0f);
  EXPECT_FLOAT_EQ(A.BETI(2, 1), 0.03f);
  EXPECT_FLOAT_EQ(A.SL_I(2, 1), 7.0f);
  Resolution_Widths_TOF(job.rc, 1, 3, 2.0f);
  EXPECT_FLOAT_EQ(A.CCI(3, 1), 4.0f);
  // Pattern 2: two values of D2TOF keep the zero; the free list across lines.
  Read_Resolution_File(job.rc, 2);
  const Resolution_Data& r2 = Pattern_Resolution(job.rc, 2);
  EXPECT_EQ(job.m.pattern(2).Job, -1);
  EXPECT_FLOAT_EQ(r2.Dtt1_i, 7500.0f);
  EXPECT_FLOAT_EQ(r2.Zero_i, 0.0f);
  EXPECT_TRUE(r2.Given.SigGam_List);
  EXPECT_FALSE(r2.Given.AlfBet_List);
  ASSERT_EQ(r2.Table.size(), 2u);
  // The six numbers are read as one stream: 0.5 1 2 make the first row, and 1.5 from the same line
  // with 3 4 from the next make the second.
  EXPECT_FLOAT_EQ(r2.Table[1][col_x], 1.5f);
  EXPECT_FLOAT_EQ(r2.Table[1][col_L], 4.0f);
}

TEST(ResolutionFile, TablesAndTheWidthsOfEveryCode) {
  Res_Job job;
  job.file(
      1, "t.irf",
      "table\nWAVE 1.5 1.5 0\n! rows\n3\n10 0.1 0.01 0.5 0.6\n50 0.2 0.02 0.7\n0.8 90 0.4 0.04 "
      "0.9 1.0\n",
      8);
  Read_Resolution_File(job.rc, 1);
  const Resolution_Data& r = Pattern_Resolution(job.rc, 1);
  ASSERT_EQ(r.Table.size(), 3u);
  // The fifth value of row 2 stands at the start of the next line, before the abscissa 90 of row
  // 3.
  EXPECT_FLOAT_EQ(r.Table[1][col_DL], 0.8f);
  auto& A = job.rc.Arrays;
  // 30 is halfway between 10 and 50: the widths are interpolated first, G to 0.15 and L to 0.015,
  // and only then is G squared.
  Resolution_Widths_CW(job.rc, 1, 1, 1, 30.0f, 0, 0, 1);
  EXPECT_FLOAT_EQ(A.GGI(1, 1), 0.15f * 0.15f);  // G squared
  EXPECT_FLOAT_EQ(A.CCI(1, 1), 0.015f);         // L not
  EXPECT_FLOAT_EQ(A.SL_I(1, 1), 0.6f);
  Resolution_Widths_CW(job.rc, 1, 1, 2, 5.0f, 0, 0, 1);
  EXPECT_FLOAT_EQ(A.CCI(2, 1), 0.01f);
  Resolution_Widths_CW(job.rc, 1, 1, 3, 90.0f, 0, 0, 1);
  EXPECT_FLOAT_EQ(A.CCI(3, 1), 0.04f);
  // The analytic codes on their coefficients.
  Resolution_Data& R = Pattern_Resolution(job.rc, 1);
  // The coefficients are put straight into the stored data, so the three analytic codes can be
  // tried without a file for each. All twelve differ, so a wrong index or wavelength shows.
  R.UVWXYZ[0] = {1, 2, 3, 4, 5, 6};
  R.UVWXYZ[1] = {7, 8, 9, 10, 11, 12};
  const float x = 20, t2 = 0.04f, t = 0.2f, c = 0.9f;
  struct Case {
    int res, w;
    float ggi, cci;
  };
  // Res 1 gives 0.04 + 0.4 + 3 = 3.44 for GGI. Res 2 shares it but takes CCI from the position:
  // (80 + 5) * 20 + 6 = 1706. Res 3 uses the position for both and is tried on the second
  // wavelength.
  const Case cases[] = {{1, 1, 1 * t2 + 2 * t + 3, 4 * t + 5 / c + 6},
                        {2, 1, 1 * t2 + 2 * t + 3, (4 * x + 5) * x + 6},
                        {3, 2, (7 * x + 8) * x + 9, (10 * x + 11) * x + 12}};
  for (const Case& k : cases) {
    job.m.pattern(1).Res = k.res;
    Resolution_Widths_CW(job.rc, 1, k.w, 4, x, t2, t, c);
    EXPECT_FLOAT_EQ(A.GGI(4, 1), k.ggi) << k.res;
    EXPECT_FLOAT_EQ(A.CCI(4, 1), k.cci) << k.res;
  }
}

TEST(ResolutionFile, DamagedFilesStopNamingFileLineAndField) {
  struct Case {
    const char* text;
    int res, uni;
    const char* box;
    const char* place;
  };
  const Case cases[] = {
      {"t\n401\n", 4, 0, "Too many rows", "line 2, field row count"},
      {"t\n3\n10 1 1\n30 1 1\n20 1 1\n", 4, 0, "must increase", "line 5, field abscissa of row 3"},
      {"t\n2\n10 1 1\n20 1\n", 4, 0, "rows of the instrumental", "field row 2 of 2"},
      {"t\nWAVE 1 1 0\n", 1, 0, "no line U V W X Y Z", "field U V W X Y Z"},
      {"t\nWAVE 1 1 0\n\n", 1, 0, "bad line U V W X Y Z", "line 3"},
      {"t\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 2 3 4\n1.0 1 2 3\nEND\n", 5, 1,
       "Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta",
       "line 4, field row 2 of 2"},
      {"t\nLIST_SIG_GAM_ALF_BET_SHIFT 1\n0.5 1 2 3 4\n", 5, 1, "alpha, beta & Shift", "line 3"},
      {"", 1, 0, "no title line", "field title"},
  };
  for (const Case& k : cases) {
    // A fresh job for each case, so that no open file or data of the last stopped read carries
    // over.
    Res_Job job;
    job.file(1, "bad.irf", k.text, k.res, k.uni);
    const std::string out = job.stop_text([&] { Read_Resolution_File(job.rc, 1); });
    EXPECT_NE(out.find(k.box), std::string::npos) << k.text << "\n" << out;
    EXPECT_NE(out.find(std::string("file bad.irf")), std::string::npos) << out;
    EXPECT_NE(out.find(k.place), std::string::npos) << k.text << "\n" << out;
  }
  // A file that cannot be opened is left to the caller through Engine_Error.
  Res_Job job;
  // The names are set by hand because file() would create the file.
  job.m.pattern(1).Res = 1;
  job.m.pattern(1).Resolution_File = "absent.irf";
  Read_Resolution_File(job.rc, 1);
  EXPECT_TRUE(job.rc.Engine_Error.flag);
  EXPECT_EQ(job.rc.Engine_Error.message, "Error opening Instrumental Resolution File: absent.irf");
}

TEST(ResolutionReport, TimeOfFlightListsReplaceTheCoefficients) {
  struct Case {
    int res, npr;
    bool zeroed;
    const char* present;
    const char* absent;
  };
  // All three cases read the same file with full lists; only Res 5 with a profile other than 7
  // lets them replace the coefficients.
  const Case cases[] = {
      {5, 9, true, "sig_i,gamma_i, alpha_i and beta_i have been put to zero!", "Kappa_i"},
      {5, 7, false, "Gamma2_i", "Variation of"},
      {6, 9, false, "Alpha0t_i", "Variation of"},
  };
  for (const Case& k : cases) {
    Res_Job job;
    job.file(1, "tof.irf", tof_file, k.res, 1);
    job.m.pattern(1).Npr = 9;
    Read_Resolution_File(job.rc, 1);
    // Set again after the read, because the NPROF 9 line of the file sets Npr too.
    job.m.pattern(1).Npr = k.npr;
    job.listing();
    Write_Resolution_Report(job.rc, 1);
    const std::string out = job.listed();
    const Resolution_Data& r = Pattern_Resolution(job.rc, 1);
    // SIGMA and ALFBE in the file are not 0, so a 0 here can only come from the report.
    EXPECT_EQ(r.Sig2_i == 0.0f && r.Alpha0_i == 0.0f, k.zeroed) << k.res << " " << k.npr;
    EXPECT_EQ(job.rc.Resolution[0].sig2 == 0.0f, k.zeroed);
    EXPECT_NE(out.find(k.present), std::string::npos) << out;
    EXPECT_EQ(out.find(k.absent), std::string::npos) << out;
    EXPECT_NE(out.find("  => Time of flight limited to the range: [     1500.00 ,     18000.00] "
                       "microseconds"),
              std::string::npos)
        << out;
  }
  // Npr 13 without lists: the kappa header, then the Beta1_i header.
  Res_Job job;
  job.file(1, "k.irf", "k\nALFBE 1 2 3 4\nEND\n", 5, 1);
  job.m.pattern(1).Npr = 13;
  Read_Resolution_File(job.rc, 1);
  job.listing();
  Write_Resolution_Report(job.rc, 1);
  const std::string out = job.listed();
  const auto kappa = out.find("Alpha1_i      Kappa_i");
  const auto beta = out.find("Alpha1_i      Beta1_i");
  ASSERT_NE(kappa, std::string::npos);
  EXPECT_GT(beta, kappa);
  // This file has no TOFRG line, so no range is reported.
  EXPECT_EQ(out.find("Time of flight limited"), std::string::npos);
}

}  // namespace
}  // namespace engine::data
