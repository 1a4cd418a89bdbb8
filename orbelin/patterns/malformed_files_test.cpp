// Damaged variants of small pattern files, reader by reader: each is read
// correctly or refused with a message that names the line and the field;
// none is read as other data without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/read_pattern_file.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

using Reader = std::function<void(Line_Source&, Diffraction_Pattern&)>;

// Gives the readers one signature so that the variants table can pick them by name. The lambdas
// capture nothing and can outlive this call. A result is judged through Pattern_Error and the
// pattern, since the wrappers return nothing. Where no further argument is passed, the reader's
// own defaults apply.
Reader Reader_Of(const std::string& name) {
  if (name == "xysigma") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XYSigma(s, p); };
  if (name == "gsas") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_GSAS(s, p); };
  // The same function as for "gsas", with a mode argument; the log-binned variants go through this
  // entry.
  if (name == "gsas tof")
    return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_GSAS(s, p, "TOF1"); };
  if (name == "dmc") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_DMC(s, p); };
  if (name == "lx03") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Lx03(s, p); };
  if (name == "uxd") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Socabim(s, p); };
  if (name == "free") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Free_Format(s, p); };
  if (name == "csv") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_CSV(s, p); };
  if (name == "udf") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_UDF(s, p); };
  if (name == "jcp") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_JCP(s, p); };
  // The rules are given explicitly here, and one call fills one pattern with one bank.
  if (name == "multi-bank")
    return [](Line_Source& s, Diffraction_Pattern& p) {
      Read_Multi_Bank(s, p, Read_Options{Pattern_Rules::engine});
    };
  if (name == "isis")
    return [](Line_Source& s, Diffraction_Pattern& p) {
      // This reader fills a list of banks. The table's texts hold a single bank, so the first
      // pattern is copied out and the checks common to all readers can be applied to it.
      std::vector<Diffraction_Pattern> banks(2);
      int n = 2;
      Read_ISIS_Banks(s, banks, n);
      p = banks[0];
    };
  if (name == "xrdml") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XRDML(s, p); };
  if (name == "time") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Time_Variable(s, p); };
  // An unknown name gives an empty function, and calling that throws std::bad_function_call, so a
  // misspelt table row cannot pass.
  return {};
}

// One line of ten equal fields, each right-aligned in 8 columns, which is a full 10F8.0 record:
// "100." gets four blanks in front and "1.0E39" two. The argument may have at most 8 characters,
// as the unsigned subtraction would wrap for a longer one.
std::string Ten(const std::string& a = "100.") {
  std::string l;
  for (int i = 0; i < 10; ++i) l += std::string(8 - a.size(), ' ') + a;
  return l + "\n";
}

// One variant: the text and what the reader must make of it: a message
// (its start), the 1-based line and the field (its start); an empty message
// means a correct read of `points` points whose first intensity is `y0`.
struct Variant {
  // Must be one of the names known to Reader_Of.
  const char* reader;
  const char* name;
  // A std::string and not a character pointer, because some variants contain a NUL byte that would
  // end a C string.
  std::string text;
  // Also selects the branch of the test: empty means the success checks, anything else the refusal
  // checks.
  std::string message;
  // Counted over the whole text, header lines included, so a change to a shared header below
  // shifts the expected lines of the rows built on it.
  int line = 0;
  std::string field;
  // This and y0 are compared just for correct reads, so rows that expect a refusal leave them out.
  int points = 0;
  // The value after the reader's own scaling: the multi-bank rows have 5 in the text and expect
  // 5000.
  float y0 = 0;
};

// Texts are put together from a shared header and a short data part, so that a row differs from
// its intact partner in one damaged place. The expected line and field are those the reader puts
// in Pattern_Error_Where.
TEST(MalformedPatterns, EachVariantIsReadOrRefusedWithItsPlace) {
  // The messages are matched from their first character, so the leading blank is part of the
  // expectation.
  const std::string xy_error = " Error reading X,Y, Sigma Ycalc in profile DATA file";
  // Shared by the GSAS and the counting-conditions rows, so for those the line and field tell the
  // refusals apart.
  const std::string instr = " Error in Intensity file, check your instr parameter!";
  // For faults of the range line alone; bad intensities and deviations in the same format have
  // messages of their own, written out in their rows.
  const std::string dmc_range =
      " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!";
  const std::string uxd_error = " Error on Socabim UXD Intensity file, check your instr parameter!";
  // For damage among the intensities; a zero step in the range line has a different message.
  const std::string free_count = " Error in Intensity file, Number of intensities values is wrong!!";
  const std::string lx = "Title line\ntext\ntext\n";
  const std::string uxd = "_START = 10.0\n_STEPSIZE = 0.1\n_COUNTS\n";
  const std::string gsas_esd = "GSAS title\nBANK 1 2 1 CONST 1000.0 10.0 0 0 ESD\n";
  const std::string slog = "t\nBANK 1 3 3 SLOG 1000 1100 0.02 0 FXYE\n";
  const std::string dmc = "DMC title\nsecond line\n";
  const std::string twenty = Ten() + Ten();
  // 10.0 to 11.1 in steps of 0.1 asks for 12 points, the number held by the line below.
  const std::string free_range = "10.0 0.1 11.1 title\n";
  // With "1,100" in place of 110 the line splits into 13 numbers, and the refusal names intensity
  // 13, the one too many, not the place of the comma.
  const std::string twelve = "100 110 120 130 140 150 160 170 180 190 200 210\n";
  const std::string bank = "t\nBANK 1\n";
  const std::string ralf = "t\nBANK 1 RALF\n";
  const std::string engine_bank = " Error reading a profile DATA file:";
  const std::string isis = " Error reading an ISIS profile DATA file";
  const std::string csv = "No. of points, 2\n[Scan points]\nAngle,Intensity\n";
  const std::string csv_error = " Error reading a profile CSV-DATA file";
  const std::string udf = "SampleIdent,t ,/\nScanStepSize, 0.5 ,/\nDataAngleRange, 10.0, 11.0 ,/\nRawScan\n";
  const std::string udf_error = " Error reading a profile UDF-DATA file";
  const std::string jcp = "## NPOINTS= 3\n## DELTAX= 0.05\n## FIRSTX= 10.0\n## XYDATA= X++<Y..Y>\n";
  const std::string jcp_line = "   10.000    1000.000   1010.000   1020.000\n";
  const std::string jcp_error = " Error reading a profile JCP-DATA file";
  const auto xrdml = [](const std::string& start, const std::string& end, const std::string& counts) {
    return "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>" + start +
           "</startPosition>\n<endPosition>" + end + "</endPosition>\n</positions>\n" +
           "<intensities unit=\"counts\">" + counts + "</intensities>\n";
  };
  const std::string xrdml_error = " Error reading a profile XRDML-DATA file";
  // Every group opens with an intact row. It shows that the header and layout are readable as
  // written, so a refusal in the rows after it comes from the damage.
  const std::vector<Variant> variants = {
      // X-Y-sigma: one point a line.
      {"xysigma", "intact", "XY\n10.0 100 10\n10.1 110 11\n10.2 120 12\n", "", 0, "", 3, 100},
      {"xysigma", "intensity 1e39", "XY\n10.0 1e39 10\n10.1 110 11\n", xy_error, 2, "point 1"},
      {"xysigma", "nan intensity", "XY\n10.0 nan 10\n10.1 110 11\n", xy_error, 2, "point 1"},
      {"xysigma", "deviation 1e20", "XY\n10.0 100 1e20\n10.1 110 11\n", xy_error, 2,
       "standard deviation of point 1"},
      {"xysigma", "comma in a number", "XY\n10.0 100 10\n10.1 1,100 11\n", xy_error, 3, "point 2"},
      {"xysigma", "NUL byte", std::string("XY\n10.0 100 10\n10.1 1") + '\0' + "10 11\n", xy_error,
       3, "point 2"},
      // GSAS, ESD data: five (intensity, deviation) pairs a line.
      {"gsas", "intact", gsas_esd + "    100.     10.    110.     11.\n", "", 0, "", 2, 100},
      {"gsas", "NCHAN 2147483647",
       "GSAS title\nBANK 1 2147483647 1 CONST 1000.0 10.0 0 0 ESD\n    100.     10.\n", instr, 2,
       "NCHAN of the BANK line"},
      {"gsas", "deviation 1e20", gsas_esd + "    100.  1.0E20    110.     11.\n", instr, 3,
       "standard deviation of point 1"},
      {"gsas", "intensity 1e39", gsas_esd + "  1.0E39     10.    110.     11.\n", instr, 3,
       "intensity 1"},
      {"gsas", "step 0", "GSAS title\nBANK 1 2 1 CONST 1000.0 0.0 0 0 ESD\n    100.     10.    110.     11.\n",
       instr, 2, "coefficient 2 (step)"},
      {"gsas", "negative step", "GSAS title\nBANK 1 2 1 CONST 1000.0 -10.0 0 0 ESD\n    100.     10.    110.     11.\n",
       instr, 2, "coefficient 2 (step)"},
      // GSAS, log-binned time of flight: one x, y, sigma record a point.
      {"gsas tof", "intact", slog + "1000 10 1\n1020 11 1\n1040.4 12 1\n", "", 0, "", 3, 10},
      {"gsas tof", "BANK line without NREC", "t\nBANK 1 3\n1000 10 1\n", instr, 2,
       "NREC of the BANK line"},
      {"gsas tof", "coefficient not a number",
       "t\nBANK 1 3 3 SLOG 1000 11O0 0.02 0 FXYE\n1000 10 1\n1020 11 1\n1040.4 12 1\n", instr, 2,
       "coefficient 2 of the BANK line"},
      {"gsas tof", "log grid that ends before it starts",
       "t\nBANK 1 3 3 SLOG 1000 900 0.02 0 FXYE\n1000 10 1\n1020 11 1\n1040.4 12 1\n", instr, 2,
       "coefficient 2 (last time of flight)"},
      {"gsas tof", "log grid of ratio 0",
       "t\nBANK 1 3 3 SLOG 1000 1100 0 0 FXYE\n1000 10 1\n1020 11 1\n1040.4 12 1\n", instr, 2,
       "coefficient 3"},
      {"gsas tof", "time of flight going back", slog + "1000 10 1\n1020 11 1\n1010 12 1\n", instr,
       5, "x of point 3"},
      {"gsas tof", "time of flight repeated", slog + "1000 10 1\n1000 11 1\n1040.4 12 1\n", instr,
       4, "x of point 2"},
      {"gsas tof", "two numbers a record", slog + "1000 10 1\n1020 11\n1040.4 12 1\n", instr, 4,
       "standard deviation of point 2"},
      {"gsas tof", "four numbers a record", slog + "1000 10 1\n1020 11 1 7\n1040.4 12 1\n", instr,
       4, "point 2 (x, intensity, standard deviation)"},
      {"gsas tof", "word in a record", slog + "1000 10 1\n1020 eleven 1\n1040.4 12 1\n", instr, 4,
       "intensity of point 2"},
      {"gsas tof", "deviation 1e20", slog + "1000 10 1\n1020 11 1e20\n1040.4 12 1\n", instr, 4,
       "standard deviation of point 2"},
      {"gsas tof", "next BANK line before the last point",
       slog + "1000 10 1\n1020 11 1\nBANK 2 1 1 SLOG 2000 2100 0.02 0 FXYE\n2000 1 1\n", instr, 5,
       "point 3"},
      {"gsas tof", "fewer records than NCHAN", slog + "1000 10 1\n1020 11 1\n", instr, 2,
       "NCHAN of the BANK line"},
      {"gsas tof", "counts per bin of almost no width",
       "t\n# with Y multiplied by the bin widths.\nBANK 1 2 2 SLOG 1000 1100 0.02 0 FXYE\n"
       "1000 3e38 1\n1000.001 1 1\n",
       instr, 3, "intensity per unit of x of point 1"},
      {"gsas tof", "RALF binning", "t\nBANK 1 3 3 RALF 1000 1100 0.02 0 FXYE\n",
       " => Only BINTYP=CONST or SLOG is allowed for FXYE data", 2, "BINTYP of the BANK line"},
      {"gsas tof", "unknown data type", "t\nBANK 1 3 3 SLOG 1000 1100 0.02 0 FXY\n",
       " => Only the data types STD, ESD, ALT and FXYE are allowed: FXY", 2,
       "data type of the BANK line"},
      // DMC: range line, intensities (10F8.0), deviations.
      {"dmc", "intact", dmc + "10.0 1.0 29.0\n" + twenty, "", 0, "", 20, 100},
      {"dmc", "intensity 1e39", dmc + "10.0 1.0 29.0\n" + Ten("1.0E39") + Ten(),
       " Error in Intensity file (intensities), check your instr parameter!", 4, "intensity 1"},
      {"dmc", "deviation 1e20", dmc + "10.0 1.0 29.0\n" + twenty + Ten("1.0E20") + Ten(),
       " Error in Intensity file (sigmas), check your instr parameter!", 6, "standard deviation 1"},
      {"dmc", "step 0", dmc + "10.0 0.0 29.0\n" + twenty, dmc_range, 3, "step"},
      {"dmc", "reversed range", dmc + "29.0 -1.0 10.0\n" + twenty, dmc_range, 3, "step"},
      {"dmc", "last x before the first", dmc + "29.0 1.0 10.0\n" + twenty, dmc_range, 3, "last x"},
      // Counting conditions: points and flag, range, intensities, deviations.
      {"lx03", "intact", lx + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 2 4\n", "", 0, "", 3, 5},
      {"lx03", "intensity 1e39", lx + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 1e39 4\n", instr, 6,
       "intensity 2"},
      {"lx03", "deviation 1e20", lx + "3 10.0 11.0 1 2000 1000\n1 1 3\n 5 2 4\n1e20 1 1\n", instr, 7,
       "standard deviation 1"},
      {"lx03", "comma in a number", lx + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 2,5 4\n", instr, 6,
       "intensity 4"},
      {"lx03", "step 0", lx + "3 10.0 11.0 0 2000 1000\n1 0 3\n 5 2 4\n", instr, 5, "step"},
      {"lx03", "reversed range", lx + "3 10.0 11.0 0 2000 1000\n3 1 1\n 5 2 4\n", instr, 5, "last x"},
      // Socabim UXD.
      {"uxd", "intact", uxd + "100 110 120 130\n", "", 0, "", 4, 100},
      {"uxd", "nan line", uxd + "100 110\nnan 130\n", uxd_error, 5, "intensity 3"},
      {"uxd", "NUL byte", uxd + "100 110\n1" + std::string(1, '\0') + "20 130\n", uxd_error, 5,
       "intensity 3"},
      {"uxd", "comma in a number", uxd + "100 1,100 120 130\n", uxd_error, 4, "intensity 1"},
      {"uxd", "intensity 1e39", uxd + "100 1e39 120 130\n", uxd_error, 4, "intensity 1"},
      {"uxd", "step 0", "_START = 10.0\n_STEPSIZE = 0\n_COUNTS\n100 110 120 130\n", uxd_error, 4,
       "_STEPSIZE"},
      {"uxd", "a text line ends the data", uxd + "100 110\n_SAMPLE='next'\n7 8\n", "", 0, "", 2, 100},
      // Free format: range line, then the intensities.
      {"free", "intact", free_range + twelve, "", 0, "", 12, 100},
      {"free", "comma in a number", free_range + "100 1,100 120 130 140 150 160 170 180 190 200 210\n",
       free_count, 2, "intensity 13"},
      {"free", "intensity 1e39", free_range + "100 1e39 120 130 140 150 160 170 180 190 200 210\n",
       free_count, 2, "intensity 2"},
      {"free", "step 0", "10.0 0.0 11.1 title\n" + twelve,
       " Error in Intensity file, Step value was zero!", 1, "step of the range line"},
      // Multi-bank time of flight, bank by bank (engine) and all banks
      // (library): intensities and deviations times the factor 1000.
      {"multi-bank", "intact", bank + "1000 5 1\n1010 6 1\n", "", 0, "", 2, 5000},
      {"isis", "intact", bank + "1000 5 1\n1010 6 1\n", "", 0, "", 2, 5000},
      {"multi-bank", "intensity beyond single precision times the factor",
       bank + "1000 1e36 1\n1010 6 1\n", engine_bank, 3, "intensity of point 1 times the factor"},
      {"isis", "intensity beyond single precision times the factor",
       bank + "1000 1e36 1\n1010 6 1\n", isis, 3, "intensity of point 1 of bank 1 times"},
      {"multi-bank", "deviation whose square is beyond single precision",
       bank + "1000 5 1\n1010 6 1e17\n", engine_bank, 4, "standard deviation of point 2"},
      {"isis", "deviation whose square is beyond single precision",
       bank + "1000 5 1\n1010 6 1e17\n", isis, 4, "standard deviation of point 2 of bank 1"},
      {"multi-bank", "nan intensity", bank + "1000 nan 1\n1010 6 1\n", engine_bank, 3, "point 1"},
      {"isis", "nan intensity", bank + "1000 nan 1\n1010 6 1\n", isis, 3, "point 1 of bank 1"},
      {"multi-bank", "RALF bin of almost no width",
       ralf + "1000 3e35 1\n1000.0001 1 1\n1010 1 1\n", engine_bank, 5,
       "intensity per unit of time of flight of point 1"},
      {"isis", "RALF bin of almost no width", ralf + "1000 3e35 1\n1000.0001 1 1\n1010 1 1\n",
       isis, 2, "intensity per unit of x of point 1 of bank 1"},
      // CSV export: "x,y" lines.
      {"csv", "intact", csv + "10,5\n10.1,6\n", "", 0, "", 2, 5},
      {"csv", "nan intensity", csv + "10,5\n10.1,nan\n", csv_error, 5, "x and intensity of point 2"},
      {"csv", "intensity 1e39", csv + "10,1e39\n10.1,6\n", csv_error, 4, "x and intensity of point 1"},
      {"csv", "infinite x", csv + "inf,5\n10.1,6\n", csv_error, 4, "x and intensity of point 1"},
      // UDF export: eight intensities (F8.0) a line.
      {"udf", "intact", udf + "     100,     103,     106,\n", "", 0, "", 3, 100},
      {"udf", "intensity 1e39", udf + "     100,    1e39,     106,\n", udf_error, 5, "intensity 2"},
      {"udf", "exponent without its letter", udf + "     100,   1+654,     106,\n", udf_error, 5,
       "intensity 2"},
      {"udf", "range beyond single precision",
       "ScanStepSize, 1E38 ,/\nDataAngleRange, -3E38, 3E38 ,/\nRawScan\n"
       "     100,     103,     106,     100,     103,     106,     100,\n",
       udf_error, 3, "DataAngleRange"},
      {"udf", "nan intensity", udf + "     100,     nan,     106,\n", udf_error, 5, "intensity 2"},
      // "##" keyword file: one x and five intensities (F9.3,1X,5F11.3) a line.
      {"jcp", "intact", jcp + jcp_line + "## END=\n", "", 0, "", 3, 1000},
      {"jcp", "intensity 1e39", jcp + "   10.000     1.0E39   1010.000   1020.000\n## END=\n",
       jcp_error, 5, "intensity 1"},
      {"jcp", "nan intensity", jcp + "   10.000         nan   1010.000   1020.000\n## END=\n",
       jcp_error, 5, "intensity 1"},
      {"jcp", "x beyond single precision with the step",
       "## NPOINTS= 3\n## DELTAX= 3E38\n## FIRSTX= 10.0\n## XYDATA= X++<Y..Y>\n"
       "   3.0E38    1000.000   1010.000   1020.000\n## END=\n",
       jcp_error, 5, "x of point 2"},
      {"jcp", "second data block", jcp + jcp_line + "## XYDATA= X++<Y..Y>\n" + jcp_line + "## END=\n",
       jcp_error, 6, "## XYDATA="},
      // XRDML: start and end of the 2Theta scan, then the counts.
      {"xrdml", "intact", xrdml("10.0", "10.2", "5 6 7"), "", 0, "", 3, 5},
      {"xrdml", "nan count", xrdml("10.0", "10.2", "5 nan 7"), xrdml_error, 5, "count 2"},
      {"xrdml", "count 1e39", xrdml("10.0", "10.2", "5 1e39 7"), xrdml_error, 5, "count 2"},
      {"xrdml", "infinite end", xrdml("10.0", "inf", "5 6 7"), xrdml_error, 3, "endPosition"},
      {"xrdml", "range beyond single precision", xrdml("-3e38", "3e38", "5 6 7"), xrdml_error, 3,
       "endPosition"},
  };
  for (const Variant& c : variants) {
    SCOPED_TRACE(std::string(c.reader) + ": " + c.name);
    // The name given here must come back in Pattern_Error_Where.file below.
    Line_Source s = source_of(c.text, "damaged.dat");
    Diffraction_Pattern p;
    Reader_Of(c.reader)(s, p);
    if (c.message.empty()) {
      // Pattern_Error is shared by all readers, and intact rows come after refused ones, so this
      // also requires a reader to clear the flag of an earlier read. A failed ASSERT leaves the
      // whole test, which keeps the lines below from indexing an empty pattern.
      ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
      EXPECT_EQ(p.n_points, c.points);
      // An exact comparison is fine, as the expected values are small whole numbers that a float
      // holds exactly.
      EXPECT_EQ(p.y[0], c.y0);
      for (int i = 0; i < p.n_points; ++i) {
        EXPECT_TRUE(std::isfinite(p.x[i]) && std::isfinite(p.y[i])) << "point " << i + 1;
        // Holds as well for formats whose text carries no deviations, such as the CSV rows: the
        // reader must still leave a positive sigma for every point.
        EXPECT_TRUE(std::isfinite(p.sigma[i]) && p.sigma[i] > 0) << "point " << i + 1;
      }
      continue;
    }
    ASSERT_TRUE(Pattern_Error.flag) << "read " << p.n_points << " points";
    // rfind with position 0 can match only at the start, so this is a prefix test; rows may give
    // just the stable beginning of a message or field.
    EXPECT_EQ(Pattern_Error.message.rfind(c.message, 0), 0u) << Pattern_Error.message;
    EXPECT_EQ(Pattern_Error_Where.file, "damaged.dat");
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << Pattern_Error_Where.field;
    EXPECT_EQ(Pattern_Error_Where.field.rfind(c.field, 0), 0u) << Pattern_Error_Where.field;
  }
}

}  // namespace
}  // namespace orbelin::patterns

namespace orbelin::patterns {
namespace {

// The counterpart of Reader_Of for tests that choose the rules. It knows five readers; another
// name reads nothing and leaves Pattern_Error as it was, so a new case may need a line here.
void Read_By(const std::string& reader, Line_Source& s, Diffraction_Pattern& p,
             Pattern_Rules rules) {
  const Read_Options o{rules};
  if (reader == "uxd") Read_Pattern_Socabim(s, p, o);
  if (reader == "lx03") Read_Pattern_Lx03(s, p, o);
  if (reader == "dmc") Read_Pattern_DMC(s, p, o);
  if (reader == "xrdml") Read_Pattern_XRDML(s, p, o);
  if (reader == "csv") Read_Pattern_CSV(s, p, o);
}

// Data a reader would otherwise read as other data, or leave out, without a
// word: each is refused under both rules, naming the line and the field.
TEST(MalformedPatterns, ValuesThatWouldShiftOrBeLeftOutAreRefused) {
  struct Case {
    const char* reader;
    const char* fixture;
    // Must hold under both rules, as the same row is run with each.
    int line;
    const char* field;
    // The start of the offending text, so the test also shows that the reader quotes the right
    // item and not merely the right line.
    const char* text;
  };
  // Two kinds of damage: an item that is no clean number, such as "x30" or "84,9", and a count or
  // range that announces 20 points while more values follow.
  const Case cases[] = {
      {"uxd", "uxd_word_in_counts.uxd", 7, "intensity 3", "x30"},
      {"uxd", "uxd_two_numbers_in_field.uxd", 6, "intensity 2", "2,8"},
      {"lx03", "conditions_count_too_low.dat", 10, "values after the 20 points", "11.00"},
      {"dmc", "dmc_range_too_short.dat", 8, "values after the 20 points", "11.0"},
      {"xrdml", "xrdml_lone_comma.xrdml", 8, "count 3", ","},
      {"xrdml", "xrdml_comma_in_count.xrdml", 8, "count 3", "84,9"},
  };
  for (const Pattern_Rules rules : {Pattern_Rules::library, Pattern_Rules::engine}) {
    for (const Case& c : cases) {
      // The engine's DMC layout has one more text line before the range.
      if (rules == Pattern_Rules::engine && c.reader == std::string("dmc")) continue;
      SCOPED_TRACE(std::string(c.fixture) + (rules == Pattern_Rules::engine ? " (engine)" : ""));
      Line_Source s = testing::fixture(c.fixture);
      Diffraction_Pattern p;
      p.x_min = 10, p.step = 0.01f;
      Read_By(c.reader, s, p, rules);
      ASSERT_TRUE(Pattern_Error.flag) << "read " << p.n_points << " points";
      // Searched for, not compared, so the reported name may have a directory in front of it.
      EXPECT_NE(Pattern_Error_Where.file.find(c.fixture), std::string::npos);
      EXPECT_EQ(Pattern_Error_Where.line, c.line) << Pattern_Error_Where.field;
      EXPECT_EQ(Pattern_Error_Where.field.rfind(c.field, 0), 0u) << Pattern_Error_Where.field;
      EXPECT_EQ(Pattern_Error_Where.text.rfind(c.text, 0), 0u) << Pattern_Error_Where.text;
    }
  }
  // A CSV line of three fields, with a point after it: refused with either
  // rules.  As the last line, with the engine's rules it ends the data, the
  // points before it kept and the line reported.
  for (const Pattern_Rules rules : {Pattern_Rules::library, Pattern_Rules::engine}) {
    Line_Source s = testing::fixture("csv_three_fields.csv");
    Diffraction_Pattern p;
    Read_Pattern_CSV(s, p, Read_Options{rules});
    // The streamed text is evaluated only on failure, so p.y[2] is read only if the pattern was
    // wrongly accepted; index 2 is the third point, the one on the damaged line.
    ASSERT_TRUE(Pattern_Error.flag) << "read y " << p.y[2];
    EXPECT_EQ(Pattern_Error_Where.line, 7);
    EXPECT_EQ(Pattern_Error_Where.field, "x and intensity of point 3");
  }
  std::string text;
  const Line_Source whole = testing::fixture("csv_three_fields.csv");
  // line() counts from 1, so stopping before line_count() copies all lines but the last. This
  // drops the point after the three-field line and makes that line, number 7, the end of the text.
  for (int k = 1; k < whole.line_count(); ++k) text += std::string(whole.line(k)) + "\n";
  Line_Source e(text, "last_line_three_fields.csv");
  Diffraction_Pattern p;
  Read_Info info;
  Read_Pattern_CSV(e, p, Read_Options{Pattern_Rules::engine}, &info);
  // Under these rules the line is not an error, so the two points are kept and the caller learns
  // of the unread line through info alone.
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 2);
  EXPECT_EQ(info.first_unread_line, 7);
  EXPECT_EQ(info.first_unread_text, "41.99,77,578.0");
}

// The same damage made in real files, read in place: the reader stops at
// the damaged line instead of reading the points after it shifted or not at
// all.
TEST(MalformedPatterns, DamageInRealFilesIsRefusedAtItsLine) {
  PATTERN_REFERENCE(uxd, "BT86_.UXD");
  PATTERN_REFERENCE(d1a, "D1A5.dat");
  PATTERN_REFERENCE(dmc, "PSI_DMC.dat");
  PATTERN_REFERENCE(xrdml, "empyrean.xrdml");
  PATTERN_REFERENCE(examples, "examples.xrdml");
  PATTERN_REFERENCE(csv, "210520step1_30min.csv");
  // Each damage gives the offset of the line it touched.
  using Damage = std::function<std::size_t(std::string&)>;
  const auto replace = [](std::string from, std::string to) -> Damage {
    // Captures by copy, because the returned function is called after the parameters of the outer
    // lambda are gone.
    return [=](std::string& t) {
      const std::size_t at = t.find(from);
      if (at != std::string::npos) t.replace(at, from.size(), to);
      // The offset of the match itself. For "\n33.09\t" that is the line break before the damaged
      // line, which the line count further down allows for. A pattern that is not found gives npos
      // and leaves the text unchanged.
      return at;
    };
  };
  const auto insert_after = [](std::string key, std::string text) -> Damage {
    return [=](std::string& t) {
      std::size_t at = t.find(key);
      // The offset is moved past the key inside the call, so the value returned is where the new
      // text begins. With a key that ends in "\n" this is the start of the inserted line, not the
      // line of the key.
      if (at != std::string::npos) t.insert(at += key.size(), text);
      return at;
    };
  };
  struct Case {
    std::string path;
    const char* reader;
    Damage damage;
    std::string field;
    // Given for the rows that shorten the announced count or range: the edit is near the top, but
    // the refusal comes at the first value left over, far below.
    int line;  // of the refusal; 0: the damaged line
  };
  // In the DMC row the range 2.948 to 162.898 in steps of 0.050 is 3200 points; ending it at
  // 157.898 leaves 3100, and the other 100 intensities must be noticed.
  const Case cases[] = {
      {uxd, "uxd", replace("\n33.09\t", "\n33.09\tx"), "intensity", 0},
      {uxd, "uxd", insert_after("\n11.03\t", "2,"), "intensity", 0},
      // 1580 intensities and 1580 standard deviations, then the 100 left.
      {d1a, "lx03", replace("  1680     -1.000", "  1580     -1.000"),
       "values after the 1580 points", 322},
      {dmc, "dmc", replace("   2.948   0.050 162.898", "   2.948   0.050 157.898"),
       "values after the 3100 points", 624},
      {xrdml, "xrdml", insert_after("<intensities unit=\"counts\">8 11", " ,"), "count 3", 0},
      {examples, "xrdml", insert_after("<counts unit=\"counts\">10704", ",9"), "count 1", 0},
      {csv, "csv", insert_after("Angle,Intensity\n", "5.00835563,1719,578.0\n"),
       "x and intensity of point 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.field);
    // Binary mode keeps the line ends as they are in the file, so the damage meets the same bytes
    // the reader would.
    std::ifstream in(c.path, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = c.damage(text);
    // Guards the line count below, where npos would form an invalid iterator. An unreadable file
    // ends here too, since nothing is found in an empty text.
    ASSERT_NE(at, std::string::npos);
    // Counts the line breaks up to and including the character at the offset, then adds 1.
    // Including it matters for a match that begins with "\n": the damaged line is the one after
    // that break.
    const int line =
        c.line > 0 ? c.line : static_cast<int>(std::count(text.begin(), text.begin() + at + 1, '\n')) + 1;
    Line_Source s = source_of(text, "damaged");
    Diffraction_Pattern p;
    Read_By(c.reader, s, p, Pattern_Rules::library);
    ASSERT_TRUE(Pattern_Error.flag) << "read " << p.n_points << " points";
    EXPECT_EQ(Pattern_Error_Where.field.rfind(c.field, 0), 0u) << Pattern_Error_Where.field;
    EXPECT_EQ(Pattern_Error_Where.line, line) << Pattern_Error_Where.field;
  }
}

}  // namespace
}  // namespace orbelin::patterns
