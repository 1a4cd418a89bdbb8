// Reading by layout key, and multi-bank files.
#include "orbelin/patterns/read_pattern_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::fixture_path;

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = testing::scratch(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ReadPatternFile, KeyTable) {
  struct Case {
    std::optional<std::string_view> key;
    const char* file;
    const char* instrument;
    const char* kind;
  };
  const Case cases[] = {
      {"nls", "nls.dat", "  4  - nls", "xrays_cw"},
      {"NLS2", "free_format.dat", "  0  - Free format", "unknown"},
      {std::nullopt, "free_format.dat", "  0  - Free format", "unknown"},
      {"ISIS", "free_format.dat", "  0  - Free format", "unknown"},
      // An NLS file under the free format: its deviations would be read as
      // intensities; the values beyond the range refuse it (no completion).
      {"NLS2", "nls.dat", "", ""},
      {"Nx03", "nx01.dat", "  6  - Nx03", "neutrons_cw"},
      {"oldnx01", "old_nx01.dat", "  1  - oldnx01", "neutrons_cw"},
      {"Nx13", "nx02.dat", "  3  - Nx13", "neutrons_cw"},
      {"TIMEVARIABLEX", "time_variable.dat", " 11  - TIMEVARIABLEX", "xrays_cw"},
      {"GSASTOF", "gsas_tof3.gsa", " 12  - GSASTOF", "neutrons_tof"},
      {"gsastof3", "gsas_tof3.gsa", " 12  - gsastof3", "neutrons_tof"},
      {"PANalytical", "pattern.udf", " 13  - PANalytical", "xrays_cw"},
      {"PANALYTICAL", "pattern.jcp", " 13  - PANALYTICAL", "xrays_cw"},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern p;
    Read_Pattern_File(fixture_path(c.file), p, c.key);
    EXPECT_EQ(p.instrument, c.instrument) << c.file;
    EXPECT_EQ(p.kind, c.kind) << c.file;
    EXPECT_EQ(Pattern_Error.flag, std::string_view(c.kind).empty()) << c.file;
    EXPECT_EQ(p.file_name, c.file);
    EXPECT_EQ(p.file_path, std::string(QUORVANE_TESTDATA) + "/");
  }
  Diffraction_Pattern p;
  Read_Pattern_File(fixture_path("gsas_tof3.gsa"), p, "gsastof3");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 4);
  EXPECT_EQ(p.scat_var, "TOF");
  EXPECT_EQ(p.x_legend, "TOF(micro-seconds)");
  Read_Pattern_File(fixture_path("gsas_tof3.gsa"), p, "GSASTOFX");
  EXPECT_EQ(p.n_points, 12);
  Read_Pattern_File(fixture_path("nx01.dat"), p, "NX01");
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(p.x_legend, "2theta(degrees)");
}

TEST(ReadPatternFile, NamesAndFaults) {
  Diffraction_Pattern p;
  p.title = "kept";
  p.file_name = "old";
  Read_Pattern_File("/no/such/run.dat", p);
  EXPECT_EQ(Pattern_Error.message, " The file /no/such/run.dat doesn't exist");
  EXPECT_EQ(p.title, "kept");
  EXPECT_EQ(p.file_name, "old");
  std::string folder, name;
  Split_File_Name("C:\\data\\run.xrdml", folder, name);
  EXPECT_EQ(folder, "C:\\data\\");
  EXPECT_EQ(name, "run.xrdml");
  Split_File_Name("run.dat  ", folder, name);
  EXPECT_EQ(folder, ".\\");
  EXPECT_EQ(name, "run.dat");
  // PANALYTICAL with an unlisted extension: an error, the points untouched.
  const std::string txt = write_file("run.txt", "1 2 3\n");
  Allocate_Diffraction_Pattern(p, 3);
  Read_Pattern_File(txt, p, "PANALYTICAL");
  EXPECT_EQ(Pattern_Error.message,
            " The file " + txt +
                " has no extension of the PANALYTICAL layout (.csv, .udf, .jcp, .xrdml)");
  EXPECT_EQ(p.n_points, 3);
  EXPECT_EQ(p.instrument, " 13  - PANALYTICAL");
  std::remove(txt.c_str());
  Read_Pattern_File(std::string(QUORVANE_TESTDATA), p);
  EXPECT_EQ(Pattern_Error.message, " Error opening the file: " + std::string(QUORVANE_TESTDATA));
}

TEST(ReadPatternFile, FreeFormatCompletion) {
  std::string text = "1000 10 2000\n";
  for (int i = 0; i < 101; ++i) text += "5\n";
  const std::string path = write_file("tof.dat", text);
  Diffraction_Pattern p;
  Read_Pattern_File(path, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.scat_var, "TOF");
  EXPECT_EQ(p.x_legend, "TOF(micro-seconds)");
  EXPECT_EQ(p.y_legend, "Intensity (arb. units)");
  EXPECT_TRUE(p.constant_step);
  // A record that still holds an x legend keeps it, and 2theta.
  Diffraction_Pattern q;
  q.x_legend = "d (A)";
  Read_Pattern_File(path, q, "FreeFormat");
  EXPECT_EQ(q.x_legend, "d (A)");
  EXPECT_EQ(q.scat_var, "2theta");
  // A failing free-format read leaves the texts alone.
  const std::string bad = write_file("bad.dat", "10 1 30\n1 2\n");
  Diffraction_Pattern r;
  Read_Pattern_File(bad, r);
  EXPECT_EQ(Pattern_Error.message,
            " Error in Intensity file, Number of intensities values is wrong!!");
  EXPECT_EQ(r.kind, "");
  std::remove(path.c_str());
  std::remove(bad.c_str());
}

// A GSAS file read as free format: its title line looks like a range line,
// and the reader then meets the BANK line where intensities should be.
TEST(ReadPatternFile, GsasFileUnderTheFreeFormat) {
  PATTERN_REFERENCE(path, "PBSO4.XRA");
  Diffraction_Pattern p;
  Read_Pattern_File(path, p);
  EXPECT_EQ(Pattern_Error.message,
            " Error in Intensity file, Number of intensities values is wrong!!");
  EXPECT_EQ(Pattern_Error_Where.line, 2);
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 1");
  EXPECT_EQ(Pattern_Error_Where.text, "BANK");
  Read_Pattern_File(path, p, "GSAS");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.kind, "constant_wavelength");
  EXPECT_EQ(p.n_points, 6001);
}

TEST(MultiBank, LibraryBanks) {
  std::array<Diffraction_Pattern, 7> banks;
  int n = 7;
  Read_Patterns_Multi(fixture_path("multibank.dat"), banks, n, "isis");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(n, 2);
  const Diffraction_Pattern& b1 = banks[0];
  EXPECT_EQ(b1.title, "Multi-bank test T= 300.0 K");
  EXPECT_EQ(banks[1].title, b1.title);
  // The line of zeros ends bank 1; the line after it is not a point.
  ASSERT_EQ(b1.n_points, 6);
  EXPECT_FLOAT_EQ(b1.y[2], 12.0f);  // fac_y 10
  EXPECT_FLOAT_EQ(b1.sigma[2], 1.0f);
  EXPECT_FLOAT_EQ(b1.step, 10.0f);
  // Bank 2: all deviations zero, variances from the counts.
  ASSERT_EQ(banks[1].n_points, 4);
  EXPECT_FLOAT_EQ(banks[1].sigma[0], 20.0f);
  EXPECT_EQ(banks[6].instrument, " 14  - isis");
  EXPECT_EQ(banks[6].file_name, "multibank.dat");
  EXPECT_TRUE(banks[6].x.empty());
  n = 1;
  Read_Patterns_Multi(fixture_path("multibank.dat"), banks, n, "ISIS");
  EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, wrong number of patterns !");
  Read_Patterns_Multi(fixture_path("multibank.dat"), banks, n, "XYZ");
  EXPECT_EQ(Pattern_Error.message, "Invalid Mode");
}

TEST(MultiBank, RalfBinsAndEmptyBanks) {
  std::array<Diffraction_Pattern, 2> banks;
  int n = 2;
  Read_Patterns_Multi(fixture_path("multibank_ralf.dat"), banks, n, "ISIS");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // Five boundaries, four bins; a blank line ends the bank.
  ASSERT_EQ(banks[0].n_points, 4);
  EXPECT_FLOAT_EQ(banks[0].y[0], 3000.0f / 20);
  EXPECT_FLOAT_EQ(banks[0].y[1], 3000.0f / 40);
  EXPECT_EQ(banks[1].n_points, 2);
  Line_Source empty("t\nBANK 1\n1 2 3\nBANK 2\nBANK 3\n4 5 6\n");
  std::array<Diffraction_Pattern, 3> three;
  n = 3;
  Read_ISIS_Banks(empty, three, n);
  EXPECT_EQ(Pattern_Error.message, " Error in Intensity file, no points in bank 2");
  Line_Source bad("t\nBANK 1\n1 2\n");
  Read_ISIS_Banks(bad, three, n);
  EXPECT_EQ(Pattern_Error.message, " Error reading an ISIS profile DATA file");
  EXPECT_EQ(Pattern_Error_Where.line, 3);
}

TEST(MultiBank, EngineBankAfterBank) {
  Line_Source s = testing::fixture("multibank.dat");
  Read_Options engine{Pattern_Rules::engine};
  Read_Info info;
  Diffraction_Pattern p;
  Read_Multi_Bank(s, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(info.intensity_factor, 10.0f);
  EXPECT_EQ(p.t_sample, 300.0f);
  // The engine drops the zero line and goes on to the next BANK line.
  EXPECT_EQ(p.n_points, 7);
  EXPECT_FLOAT_EQ(p.x[6], 1.0f);
  // Bank 2 separates its values by commas, which the engine's free-format
  // reader refuses.
  engine.continued = true;
  Read_Multi_Bank(s, p, engine, &info);
  EXPECT_EQ(Pattern_Error.message, " Error reading a profile DATA file:");
  EXPECT_EQ(Pattern_Error_Where.line, 14);
  Line_Source r = testing::fixture("multibank_ralf.dat");
  engine.continued = false;
  Read_Multi_Bank(r, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_TRUE(info.ralf);
  ASSERT_EQ(p.n_points, 5);
  EXPECT_FLOAT_EQ(p.y[4], 3000.0f / 80);  // the last point takes the interval before it
  engine.continued = true;
  Read_Multi_Bank(r, p, engine, &info);
  EXPECT_FLOAT_EQ(p.y[0], 1000.0f / 10);  // RALF holds for the file's later banks
  // An empty bin keeps the variance of its deviation; a missing deviation
  // gives the factor.
  Line_Source empty_bin("t\nBANK 1\n1000 0 2\n1010 5 0\n1020 5 2\n");
  engine.continued = false;
  Read_Multi_Bank(empty_bin, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.y[0], 1e-5f);
  EXPECT_FLOAT_EQ(p.sigma[0], 4e6f);
  EXPECT_FLOAT_EQ(p.sigma[1], 1000.0f);
}

// A GSAS-written log-binned file read as a multi-bank file: its header says
// the intensities were multiplied by the bin widths, so both readers divide
// intensities and deviations (times the factor 1000) by the widths.
TEST(MultiBank, CountsPerBinFromTheHeader) {
  const float bank1[] = {5, 10, 40, 10, 5}, sigma1[] = {1, 2, 4, 2, 1};
  auto expect_bank1 = [&](const Diffraction_Pattern& p) {
    ASSERT_EQ(p.n_points, 5);
    EXPECT_TRUE(p.divided_by_bin_width);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(p.y[i], 1000 * bank1[i]) << i;
      EXPECT_FLOAT_EQ(p.sigma[i], 1e6f * sigma1[i] * sigma1[i]) << i;
    }
  };
  Line_Source s = testing::fixture("gsas_slog_fxye.gsa");
  Read_Options engine{Pattern_Rules::engine};
  Read_Info info;
  Diffraction_Pattern p;
  Read_Multi_Bank(s, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_TRUE(info.y_times_bin_width);
  EXPECT_FALSE(info.ralf);
  expect_bank1(p);
  engine.continued = true;
  Read_Multi_Bank(s, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.y[2], 3000.0f);
  EXPECT_TRUE(p.divided_by_bin_width);

  s.rewind();
  std::array<Diffraction_Pattern, 2> banks;
  int n = 2;
  Read_ISIS_Banks(s, banks, n);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  expect_bank1(banks[0]);
  EXPECT_FLOAT_EQ(banks[1].y[1], 2000.0f);

  // RALF data are divided once, by their own rule.
  const std::string stated = "t\n# with Y multiplied by the bin widths.\n";
  Line_Source ralf(stated + "BANK 1 RALF\n100 3 .3\n120 3 .3\n160 3 .3\n");
  engine.continued = false;
  Read_Multi_Bank(ralf, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.y[0], 3000.0f / 20);
  EXPECT_FALSE(p.divided_by_bin_width);

  // Bin widths need a time of flight that increases.
  Line_Source back(stated + "BANK 1\n100 3 .3\n90 3 .3\n");
  Read_Multi_Bank(back, p, engine, &info);
  EXPECT_EQ(Pattern_Error.message, " Error reading a profile DATA file:");
  EXPECT_EQ(Pattern_Error_Where.line, 5);
  EXPECT_EQ(Pattern_Error_Where.field, "time of flight of point 2");
  back.rewind();
  Read_ISIS_Banks(back, banks, n);
  EXPECT_EQ(Pattern_Error.message, " Error reading an ISIS profile DATA file");
  EXPECT_EQ(Pattern_Error_Where.line, 5);
  EXPECT_EQ(Pattern_Error_Where.field, "x of point 2 of bank 1");
}

// The header lines the engine reads in a multi-bank file: the temperature
// of the title, the run number after the instrument's name (once the
// instrument is known), TEMP2 before TSAMP, and a TSAMP that is not a
// number giving 0.
TEST(MultiBank, EngineHeaderKeywords) {
  struct Case {
    std::string header, instrument;
    int numor;
    float t_sample;
    bool temperature;
  };
  const Case cases[] = {
      {"Run T= 300 K\nInstrument: POLARIS\nRun number : POLARIS12345\nTEMP2 12.5\n", "POLARIS",
       12345, 12.5f, true},
      {"Run T= 300 K\n", "", 0, 300.0f, true},
      {"Run T= 300 K\nTSAMP abc\n", "", 0, 0.0f, true},
      {"Run\nTEMP2 4.2 TSAMP 300\n", "", 0, 4.2f, true},
      {"Run\nRun number : POLARIS12345\nInstrument: POLARIS\n", "POLARIS", 0, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    Line_Source s = testing::source_of(c.header + "BANK 1\n1000 1 1\n1010 2 1\n");
    Read_Options engine{Pattern_Rules::engine};
    Read_Info info;
    Diffraction_Pattern p;
    Read_Multi_Bank(s, p, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    EXPECT_EQ(info.instrument, c.instrument);
    EXPECT_EQ(info.numor, c.numor);
    EXPECT_FLOAT_EQ(p.t_sample, c.t_sample);
    EXPECT_EQ(info.temperature_read, c.temperature);
    EXPECT_EQ(info.header.size(),
              static_cast<std::size_t>(std::count(c.header.begin(), c.header.end(), '\n')));
    EXPECT_EQ(p.n_points, 2);
  }
}

// Faults of the header and of a bank, with the engine's rules (one bank)
// and the library's (all banks), named by line, field and text.
TEST(MultiBank, HeaderAndBankFaults) {
  const std::string engine_error = " Error reading a profile DATA file:";
  const std::string isis = " Error reading an ISIS profile DATA file";
  const std::string stated = "t\n# with Y multiplied by the bin widths.\n";
  struct Case {
    bool all_banks;
    std::string text;
    int max_points;
    std::string message;
    int line;
    std::string field, where;
  };
  const Case cases[] = {
      {false, "", 0, engine_error, 0, "title", "end of file"},
      {false, "t\nno bank line\n", 0, engine_error, 2, "BANK line", "end of file"},
      {false, "t\nfac_y 0\nBANK 1\n1000 1 1\n", 0, engine_error, 2, "fac_y", " 0"},
      {false, "t\nBANK 1\n! comment\n", 0, engine_error, 3, "points of the bank", "no data line"},
      {false, "t\nBANK 1\n1000 1 1\n1010 1 1\n", 1, " Too many points", 4, "points",
       "more than 1 points"},
      {false, "t\nBANK 1 RALF\n1000 1 1\n1000 1 1\n", 0, engine_error, 4,
       "time of flight of point 2", "not above the one before it"},
      {false, stated + "BANK 1\n1000 1 1\n", 0, engine_error, 4, "points of the bank",
       "one point has no bin width to divide by"},
      {true, "t\nfac_y -2\nBANK 1\n1000 1 1\n", 0, isis, 2, "fac_y", " -2"},
      {true, "t\nno bank line\n", 0, isis, 2, "BANK line", "no line begins with BANK"},
      {true, "t\nBANK 1 RALF\n1000 1 1\n1000 1 1\n", 0, isis, 2, "x of point 2 of bank 1",
       "not above the x before it"},
      {true, stated + "BANK 1\n1000 1 1\n", 0, isis, 3, "bank 1",
       "one point has no bin width to divide by"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Line_Source s = testing::source_of(c.text);
    if (c.all_banks) {
      std::array<Diffraction_Pattern, 2> banks;
      int n = 2;
      Read_ISIS_Banks(s, banks, n);
    } else {
      Read_Options engine{Pattern_Rules::engine};
      engine.max_points = c.max_points;
      Diffraction_Pattern p;
      Read_Multi_Bank(s, p, engine);
    }
    EXPECT_EQ(Pattern_Error.message, c.message);
    EXPECT_EQ(Pattern_Error_Where.line, c.line);
    EXPECT_EQ(Pattern_Error_Where.field, c.field);
    EXPECT_EQ(Pattern_Error_Where.text, c.where);
  }
}

}  // namespace
}  // namespace orbelin::patterns
