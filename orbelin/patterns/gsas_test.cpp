#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::fixture;
using testing::source_of;

const std::string cw_bank = "BANK 1 3000 300 CONST 1000 5 0 0 STD";

TEST(GSAS, ConstantWavelengthAndTimeOfFlightScales) {
  std::string data;
  for (int r = 0; r < 300; ++r) {
    for (int k = 0; k < 10; ++k) data += " 2   " + std::to_string(100 + k);
    data += "\n";
  }
  Line_Source s = source_of("title\n" + cw_bank + "\n" + data);
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_GSAS(s, p, {}, {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_FLOAT_EQ(p.x_max, 159.95f);
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(p.y[3], 103);
  EXPECT_FLOAT_EQ(p.sigma[3], 103.0f / 2);  // counter 2
  EXPECT_EQ(info.counters[3], 2);
  EXPECT_EQ(info.bintyp, "CONST");
  EXPECT_EQ(info.nrec, 300);
  // The same BANK line as time of flight: ten intensities a line.
  std::string tof;
  for (int r = 0; r < 300; ++r) {
    for (int k = 0; k < 10; ++k) tof += "     " + std::to_string(100 + k);
    tof += "\n";
  }
  Line_Source t = source_of("title\n" + cw_bank + "\n" + tof);
  Read_Pattern_GSAS(t, p, "TOF ");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
  EXPECT_FLOAT_EQ(p.x_max, 15995.0f);
  EXPECT_EQ(p.sigma[7], 107);
}

TEST(GSAS, BanksByNumberAndByOrder) {
  struct Case {
    std::string tof;
    int bank, points;
    float first;
  };
  const Case cases[] = {
      // The RALF bank's first point is its first bin's centre.
      {"TOF ", 1, 12, 1000}, {"TOF3", 3, 4, 1055}, {"TOFX", 1, 12, 1000}, {"TOF2", 2, 7, 2000}};
  for (const auto& c : cases) {
    Line_Source s = fixture("gsas_tof3.gsa");
    Diffraction_Pattern p;
    Read_Info info;
    Read_Pattern_GSAS(s, p, c.tof, {}, &info);
    ASSERT_FALSE(Pattern_Error.flag) << c.tof << Pattern_Error.message;
    EXPECT_EQ(info.bank, c.bank) << c.tof;
    EXPECT_EQ(p.n_points, c.points) << c.tof;
    EXPECT_FLOAT_EQ(p.x_min, c.first) << c.tof;
    EXPECT_EQ(p.title, "Three-bank time-of-flight test file");
  }
  Line_Source s = fixture("gsas_tof3.gsa");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(s, p, "TOF4");
  EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, BANK number:  4 not found!");
  // The engine takes the banks in file order, pattern after pattern.
  Read_Options engine{Pattern_Rules::engine};
  engine.time_of_flight = true;
  s.rewind();
  Read_Info info;
  for (int bank = 1; bank <= 3; ++bank) {
    Read_Pattern_GSAS(s, p, {}, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << bank << Pattern_Error.message;
    EXPECT_EQ(info.bank, bank);
    engine.continued = true;
  }
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  EXPECT_EQ(Pattern_Error.message, " => Error in the input GSAS-file: BANK not found!");
  EXPECT_EQ(Pattern_Error_Where.field, "BANK line of bank 4 of the file");
  EXPECT_EQ(Pattern_Error_Where.text, "end of file after 3 banks");
}

// The constant binning as GSAS also writes it ("CONS", as in synchrotron
// FXYE and STD files) reads as CONST, for every data type; with the
// engine's rules a continued bank is the next BANK line of the file, what
// stands before it (records beyond the last bank's NCHAN, the header of a
// file joined to this one) passed over and counted.
TEST(GSAS, ConsBinningAndLinesBetweenBanks) {
  struct Case {
    std::string bank1, between;
    int skipped;
  };
  const Case cases[] = {
      {"BANK 1 3 3 CONS 1000 10 0 0 FXYE\n1000 5 1\n1010 6 1\n1020 7 1\n", "", 0},
      {"BANK 1 3 1 CONS 1000 10 0 0 STD\n       5       6       7\n", "       8       9\n", 1},
      {"BANK 1 3 1 CONS 1000 10 0 0 ESD\n       5       1       6       1       7       1\n",
       "Sample Run: 22048\nMonitor: 1\n# Data for spectrum :1\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank1);
    Line_Source s = source_of("title\n" + c.bank1 + c.between + "BANK 2 2 1 CONS 2000 20 0 0 STD\n       3       4\n");
    Read_Options engine{Pattern_Rules::engine};
    engine.time_of_flight = true;
    Read_Info info;
    Diffraction_Pattern p;
    Read_Pattern_GSAS(s, p, {}, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
    EXPECT_EQ(info.bintyp, "CONST");
    ASSERT_EQ(p.n_points, 3);
    EXPECT_FLOAT_EQ(p.x[2], 1020.0f);
    EXPECT_FLOAT_EQ(p.y[2], 7.0f);
    engine.continued = true;
    Read_Pattern_GSAS(s, p, {}, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
    EXPECT_EQ(info.bank, 2);
    EXPECT_EQ(info.banks, 2);
    EXPECT_EQ(info.skipped_lines, c.skipped);
    ASSERT_EQ(p.n_points, 2);
    EXPECT_FLOAT_EQ(p.x_min, 2000.0f);
    EXPECT_FLOAT_EQ(p.y[1], 4.0f);
  }
  // The library's reader, by bank number, reads CONS as well.
  Line_Source s = source_of("title\nBANK 1 2 1 CONS 1000 5 0 0 STD\n 1   10 1   20\n");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
}

TEST(GSAS, EsdAndRalfBanks) {
  Line_Source s = fixture("gsas_tof3.gsa");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(s, p, "TOF2");
  ASSERT_EQ(p.n_points, 7);
  EXPECT_FLOAT_EQ(p.step, 10.0f);
  EXPECT_EQ(p.y[2], 302);
  EXPECT_EQ(p.sigma[2], 144);  // 12 squared
  s.rewind();
  Read_Pattern_GSAS(s, p, "TOF3");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // Five boundaries, four points at the centres of their bins: counts per
  // unit of x times 1000.
  ASSERT_EQ(p.n_points, 4);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.x_min, (32000.0f + 35520.0f) / 64);
  EXPECT_FLOAT_EQ(p.step, 100.0f);
  EXPECT_FLOAT_EQ(p.x[1], (35520.0f + 39680.0f) / 64);
  EXPECT_FLOAT_EQ(p.y[0], 1000.0f * 50 / (35520.0f / 32 - 1000.0f));
  EXPECT_FLOAT_EQ(p.x_max, (44480.0f + 49920.0f) / 64);
  EXPECT_EQ(p.x.size(), 4u);
}

TEST(GSAS, AltConstTakesTheGridFromTheData) {
  Line_Source s = fixture("gsas_alt_const.gsa");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(s, p, "TOF ");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(p.n_points, 6);
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 10.0f);
  EXPECT_FLOAT_EQ(p.x_max, 1050.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 81.0f);
  // The engine reads the fields with 4 and 2 implied decimals.
  Read_Options engine{Pattern_Rules::engine};
  engine.time_of_flight = true;
  engine.tof_low = 1015;
  engine.tof_high = 1045;
  s.rewind();
  Read_Info info;
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 3);  // the time-of-flight range cut, the points it left out counted
  EXPECT_EQ(info.range_below, 2);
  EXPECT_EQ(info.range_above, 1);
  EXPECT_FLOAT_EQ(p.x_min, 1020.0f);
}

// A log-binned file of x, y, sigma records whose header (comment lines
// before the BANK line, past the seventh line) says its intensities were
// multiplied by the bin widths: read per unit of time of flight.
TEST(GSAS, LogBinnedXyeBanksPastCommentLines) {
  const double x1[] = {1000, 1020, 1040.4, 1061.208, 1082.43216};
  const float per_us[] = {5, 10, 40, 10, 5}, sigma_per_us[] = {1, 2, 4, 2, 1};
  auto expect_bank1 = [&](const Diffraction_Pattern& p) {
    ASSERT_EQ(p.n_points, 5);
    EXPECT_TRUE(p.divided_by_bin_width);
    EXPECT_FALSE(p.constant_step);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(p.x[i], static_cast<float>(x1[i])) << i;
      // The last point takes the width of the bin before it.
      EXPECT_FLOAT_EQ(p.y[i], per_us[i]) << i;
      EXPECT_FLOAT_EQ(p.sigma[i], sigma_per_us[i] * sigma_per_us[i]) << i;
    }
    EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
    EXPECT_FLOAT_EQ(p.x_max, 1082.43216f);
    EXPECT_FLOAT_EQ(p.step, 82.43216f / 4);
  };
  Line_Source s = fixture("gsas_slog_fxye.gsa");
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_GSAS(s, p, "TOF1", {}, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  EXPECT_EQ(p.title, "Sample Run: 101 Vanadium Run: 100 Wavelength: 1.066 Angstrom");
  EXPECT_EQ(info.data_type, "FXYE");
  EXPECT_EQ(info.bintyp, "SLOG");
  EXPECT_FLOAT_EQ(info.coefficients[2], 0.02f);
  EXPECT_TRUE(info.y_times_bin_width);
  expect_bank1(p);
  s.rewind();
  Read_Pattern_GSAS(s, p, "TOF2");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.y[1], 2.0f);
  EXPECT_FLOAT_EQ(p.sigma[2], 0.01f);

  // The engine: the banks in file order, the second one past the comment
  // line before its BANK line, the statement of the header kept in
  // Read_Info; points outside the time-of-flight range cut after the
  // division.
  Read_Options engine{Pattern_Rules::engine};
  engine.time_of_flight = true;
  s.rewind();
  info = {};
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  expect_bank1(p);
  engine.continued = true;
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(info.bank, 2);
  EXPECT_FLOAT_EQ(p.y[0], 1.0f);
  engine.continued = false;
  engine.tof_low = 1010;
  engine.tof_high = 1070;
  s.rewind();
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.x_min, 1020.0f);
  EXPECT_FLOAT_EQ(p.y[0], 10.0f);

  // Without the statement the values stay as written.
  std::ifstream in(testing::fixture_path("gsas_slog_fxye.gsa"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string statement = "# with Y multiplied by the bin widths.\n";
  text.erase(text.find(statement), statement.size());
  Line_Source plain = source_of(text);
  Read_Pattern_GSAS(plain, p, "TOF1");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FALSE(p.divided_by_bin_width);
  EXPECT_FLOAT_EQ(p.y[2], 832.32f);
  EXPECT_FLOAT_EQ(p.sigma[2], 83.232f * 83.232f);

  // Constant wavelength: x in hundredths of a degree.
  Line_Source cw =
      source_of("t\nBANK 1 3 3 CONST 1000 5 0 0 FXYE\n1000 10 1\n1005 11 2\n1010 0 0\n");
  Read_Pattern_GSAS(cw, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x[1], 10.05f);
  EXPECT_FLOAT_EQ(p.sigma[1], 4.0f);
  EXPECT_FLOAT_EQ(p.sigma[2], 1.0f);  // a zero deviation: variance 1
  EXPECT_FALSE(p.divided_by_bin_width);
}

// Log-binned intensity (STD) and intensity-deviation (ESD) records: the
// times of flight are those of the grid, t_i = t_0 (1 + r)^i.
TEST(GSAS, LogBinnedStdAndEsdBanks) {
  const double t[] = {1000, 1020, 1040.4};
  Line_Source esd = source_of(
      "t\n# with Y multiplied by the bin widths.\nBANK 1 3 1 SLOG 1000 1100 0.02 0 ESD\n"
      "     20.      2.     40.      4.     10.      1.\n");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(esd, p, "TOF");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FALSE(p.constant_step);
  EXPECT_TRUE(p.divided_by_bin_width);
  const double width[] = {20, 20.4, 20.4}, y[] = {20, 40, 10}, e[] = {2, 4, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(p.x[i], static_cast<float>(t[i])) << i;
    EXPECT_FLOAT_EQ(p.y[i], static_cast<float>(y[i] / width[i])) << i;
    EXPECT_FLOAT_EQ(p.sigma[i], static_cast<float>(e[i] * e[i] / (width[i] * width[i]))) << i;
  }
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
  EXPECT_FLOAT_EQ(p.x_max, 1040.4f);

  Read_Options engine{Pattern_Rules::engine};
  engine.time_of_flight = true;
  Line_Source std_bank =
      source_of("t\nBANK 1 3 1 SLOG 1000 1100 0.02 0 STD\n      20      40      10\n");
  Read_Pattern_GSAS(std_bank, p, {}, engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FALSE(p.divided_by_bin_width);
  EXPECT_FLOAT_EQ(p.x[2], 1040.4f);
  EXPECT_FLOAT_EQ(p.y[1], 40.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 40.0f);
}

TEST(GSAS, DamagedFiles) {
  const std::string std_data = "     1     2     3\n";
  struct Case {
    std::string text, tof;
    std::string message, field;
  };
  const Case cases[] = {
      {"a\nb\nc\nd\ne\nf\ng\nBANK 1 3 1 CONST 1 1 0 0\n", "TOF",
       " => Error in the input GSAS-file: BANK not found!", "BANK line"},
      {"t\n", "TOF", " => Error in the input GSAS-file: BANK not found!", "BANK line"},
      {"t\nBANK x 3 1 CONST 1 1 0 0\n", "TOF",
       " Error in Intensity file, check your instr parameter!", "IBANK of the BANK line"},
      {"t\nBANK 1 3 1 CONST 1 1\n" + std_data, "TOF",
       " Error in Intensity file, check your instr parameter!", "coefficient 3 of the BANK line"},
      {"t\nBANK 1 0 1 CONST 1 1 0 0\n", "TOF",
       " Error in Intensity file, check your instr parameter!", "NCHAN of the BANK line"},
      {"t\nBANK 1 3 1 RALF 1 1 0 0 STD\n" + std_data, "TOF",
       " => Only BINTYP=CONST or SLOG is allowed for standard data", "BINTYP of the BANK line"},
      {"t\nBANK 1 3 1 SLOG 1 2 0.1 0 STD\n" + std_data, "",
       " => Only BINTYP=CONST is allowed for standard data", "BINTYP of the BANK line"},
      {"t\nBANK 1 3 1 RALF 1 1 0 0 ESD\n", "TOF",
       " => Only BINTYP=CONST or SLOG is allowed for ESD data", "BINTYP of the BANK line"},
      {"t\nBANK 1 1 1 SLOG 1000 1100 0.02 0 FXYE\n1000 1 1\n", "",
       " => Only BINTYP=CONST is allowed for FXYE data", "BINTYP of the BANK line"},
      {"t\nBANK 1 3 1 SLOG 1000 1100 1e30 0 ESD\n" + std_data, "TOF",
       " Error in Intensity file, check your instr parameter!",
       "coefficient 3 (bin width over time of flight) of the BANK line"},
      {"t\nBANK 1 3 1 LOG6 1 1 0 0 ALT\n", "TOF",
       " =>  Only BINTYP=RALF or CONST is allowed for ALT data", "BINTYP of the BANK line"},
      {"t\nBANK 1 3 1 CONST 1 1 0 0 FXY\n", "TOF",
       " => Only the data types STD, ESD, ALT and FXYE are allowed: FXY",
       "data type of the BANK line"},
      {"t\nBANK 1 12 2 CONST 1 1 0 0\n" + std::string(80, ' ').replace(0, 16, "       1       2") +
           "\nBANK 2 3 1 CONST 1 1 0 0\n",
       "TOF", " Error in Intensity file, check your instr parameter!", "intensity 11"},
      {"t\nBANK 1 3 1 CONST 1 1 0 0\n       1       2\n", "TOF",
       " Error in Intensity file, check your instr parameter!", "intensity 3"},
  };
  for (const auto& c : cases) {
    Line_Source s = source_of(c.text);
    Diffraction_Pattern p;
    Read_Pattern_GSAS(s, p, c.tof);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.field) << c.text;
  }
}

TEST(GSAS, EngineKeepsThePreviousBinning) {
  Read_Options engine{Pattern_Rules::engine};
  Read_Info info;
  Line_Source s = source_of(
      "t\nBANK 1 3 1 CONST 1000 5 0 0\n 1   10 1   20 1    0\nBANK 2 2 1\n 1   30 1   40\n");
  Diffraction_Pattern p;
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.y[2], 1.0f);  // an intensity of zero becomes 1
  engine.continued = true;
  Read_Pattern_GSAS(s, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  EXPECT_EQ(p.y[1], 40);
}

// A header saying that the intensities were multiplied by the bin widths
// holds for constant binning too: STD, ESD and ALT CONST banks are divided
// by the widths of their grid (10 microseconds here), the last point by
// the width before it.
TEST(GSAS, CountsPerBinOnAConstantStep) {
  const std::string stated = "t\n# with Y multiplied by the bin widths.\n";
  struct Case {
    std::string bank;
    std::array<float, 4> y, sigma;
  };
  const Case cases[] = {
      {"BANK 1 4 1 CONST 1000 10 0 0 ESD\n"
       "     10.      1.     20.      2.     30.      3.     40.      4.\n",
       {1, 2, 3, 4},
       {0.01f, 0.04f, 0.09f, 0.16f}},
      {"BANK 1 4 1 CONST 1000 10 0 0 STD\n      10      20      30      40\n",
       {1, 2, 3, 4},
       {0.1f, 0.2f, 0.3f, 0.4f}},
      {"BANK 1 4 1 CONST 32000 320 0 0 ALT\n"
       "   32000   50.0  5.0   32320   60.0  6.0   32640   70.0  7.0   32960   80.0  8.0\n",
       {5, 6, 7, 8},
       {0.25f, 0.36f, 0.49f, 0.64f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    Line_Source s = source_of(stated + c.bank);
    Diffraction_Pattern p;
    Read_Pattern_GSAS(s, p, "TOF");
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
    EXPECT_TRUE(p.divided_by_bin_width);
    ASSERT_EQ(p.n_points, 4);
    EXPECT_FLOAT_EQ(p.x[3], 1030.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(p.y[i], c.y[i]) << i;
      EXPECT_FLOAT_EQ(p.sigma[i], c.sigma[i]) << i;
    }
  }
}

// Grids a bank cannot be read on: x that does not increase where bin
// widths are needed, one RALF boundary, one point to divide by its width,
// a log grid that starts at 0, and no point left in the engine's
// time-of-flight range.
TEST(GSAS, GridsWithoutBinWidths) {
  const std::string stated = "t\n# with Y multiplied by the bin widths.\n";
  const std::string esd = "     20.      2.     40.      4.     10.      1.\n";
  struct Case {
    std::string text;
    bool engine;
    std::string field, where;
  };
  const Case cases[] = {
      {stated + "BANK 1 3 1 CONST 32000 320 0 0 ALT\n"
                "   32000   50.0  5.0   32320   60.0  6.0   32320   70.0  7.0\n",
       false, "x of point 3", "not above the x before it"},
      {"t\nBANK 1 1 1 RALF 32000 320 32000 0 ALT\n   32000   50.0  5.0\n", false,
       "NCHAN of the BANK line", "one RALF point has no width"},
      {stated + "BANK 1 1 1 CONST 1000 10 0 0 ESD\n     10.      1.\n", false,
       "NCHAN of the BANK line", "one point has no bin width to divide by"},
      {"t\nBANK 1 3 1 SLOG 0 1100 0.02 0 ESD\n" + esd, false,
       "coefficient 1 (first time of flight) of the BANK line", "0.000000 (not above 0)"},
      {"t\nBANK 1 3 1 CONST 1000 10 0 0 ESD\n" + esd, true, "time-of-flight range",
       "no point between 5000.000000 and 6000.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Line_Source s = source_of(c.text);
    Diffraction_Pattern p;
    Read_Options options;
    if (c.engine) {
      options.rules = Pattern_Rules::engine;
      options.time_of_flight = true;
      options.tof_low = 5000;
      options.tof_high = 6000;
    }
    Read_Pattern_GSAS(s, p, c.engine ? "" : "TOF", options);
    EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, check your instr parameter!");
    EXPECT_EQ(Pattern_Error_Where.field, c.field);
    EXPECT_EQ(Pattern_Error_Where.text, c.where);
  }
}

// Real files against numpy slices of their records.
TEST(GSAS, ReferenceFiles) {
  struct Case {
    const char* name;
    const char* tof;
  };
  for (const Case c : {Case{"PBSO4.XRA", ""}, Case{"PBSO4.CWN", ""}, Case{"al2o3001.gsa", ""}}) {
    PATTERN_REFERENCE(path, c.name);
    Line_Source s;
    ASSERT_TRUE(s.load(path));
    Diffraction_Pattern p;
    Read_Pattern_GSAS(s, p, c.tof);
    ASSERT_FALSE(Pattern_Error.flag) << c.name << Pattern_Error.message;
    testing::expect_reference(p, c.name, true);
  }
}

// The real log-binned time-of-flight file (x, y, sigma records, comment
// lines before its BANK line, "with Y multiplied by the bin widths") point
// for point against a fixed-column parse of its records
// (tools/gen/tof_pattern_reference.py): as read, per microsecond; as written
// once the statement is taken out; and through the multi-bank reader.
TEST(GSAS, RealLogBinnedTimeOfFlightFile) {
  const std::string name = "tof/PG3_22048.gsa";
  PATTERN_REFERENCE(path, name);
  const auto ref = [&](const char* key) {
    return testing::reference_values(name, key, "tof_reference_values.tsv");
  };
  const int n = static_cast<int>(ref("points")[0]);
  const auto x = ref("x");
  const auto samples = ref("samples");
  // The sum, the sum of (i+1)*v/n and the sum of squares of `values`,
  // scaled, against the reference's.
  const auto expect_moments = [&](const std::vector<float>& values, const char* key, double scale) {
    double sum = 0, weighted = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      const double v = values[static_cast<std::size_t>(i)];
      sum += v;
      weighted += (i + 1.0) * v / n;
      squares += v * v;
    }
    const auto r = ref(key);
    EXPECT_NEAR(sum, scale * r[0], 1e-6 * scale * r[0]) << key;
    EXPECT_NEAR(weighted, scale * r[1], 1e-6 * scale * r[1]) << key;
    EXPECT_NEAR(squares, scale * scale * r[2], 1e-6 * scale * scale * r[2]) << key;
  };
  // per_us: the values divided by the bin widths (else as written); scale:
  // the multi-bank reader's intensity factor.
  const auto expect_points = [&](const Diffraction_Pattern& p, bool per_us, float scale) {
    ASSERT_EQ(p.n_points, n);
    EXPECT_EQ(p.divided_by_bin_width, per_us);
    EXPECT_FALSE(p.constant_step);
    EXPECT_FLOAT_EQ(p.x_min, static_cast<float>(x[0]));
    EXPECT_FLOAT_EQ(p.x_max, static_cast<float>(x[1]));
    EXPECT_FLOAT_EQ(p.step, static_cast<float>((x[1] - x[0]) / (n - 1)));
    expect_moments(p.x, "x_moments", 1);
    expect_moments(p.y, per_us ? "y_per_us" : "y_written", scale);
    expect_moments(p.sigma, per_us ? "variance_per_us" : "variance_written", scale * scale);
    for (std::size_t k = 0; k + 6 <= samples.size(); k += 6) {
      const auto i = static_cast<std::size_t>(samples[k]);
      const double e = samples[k + 3];
      SCOPED_TRACE("point " + std::to_string(i));
      EXPECT_FLOAT_EQ(p.x[i], static_cast<float>(samples[k + 1]));
      EXPECT_FLOAT_EQ(p.y[i],
                      static_cast<float>(scale * (per_us ? samples[k + 4] : samples[k + 2])));
      EXPECT_FLOAT_EQ(p.sigma[i],
                      static_cast<float>(scale * scale * (per_us ? samples[k + 5] : e * e)));
    }
  };
  Line_Source file;
  ASSERT_TRUE(file.load(path));
  Diffraction_Pattern p;
  Read_Pattern_GSAS(file, p, "TOF2");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  expect_points(p, true, 1);

  const auto bank = ref("bank");
  Read_Options engine{Pattern_Rules::engine};
  engine.time_of_flight = true;
  Read_Info info;
  file.rewind();
  Read_Pattern_GSAS(file, p, {}, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  EXPECT_EQ(info.header.size(), static_cast<std::size_t>(bank[7]));  // through the BANK line
  EXPECT_EQ(info.bank, static_cast<int>(bank[0]));
  EXPECT_EQ(info.nrec, static_cast<int>(bank[2]));
  EXPECT_EQ(info.bintyp, "SLOG");
  EXPECT_EQ(info.data_type, "FXYE");
  for (int k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(info.coefficients[k], static_cast<float>(bank[3 + k]));
  EXPECT_TRUE(info.y_times_bin_width);
  expect_points(p, true, 1);

  file.rewind();
  Read_Multi_Bank(file, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
  expect_points(p, true, 1000);

  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find("# with Y multiplied by the bin widths.");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find('\n', at) + 1 - at);
  Line_Source written = source_of(text);
  Read_Pattern_GSAS(written, p, "TOF2");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  expect_points(p, false, 1);
}

}  // namespace
}  // namespace orbelin::patterns
