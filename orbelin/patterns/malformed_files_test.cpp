// Damaged variants of small pattern files, reader by reader: each is read
// correctly or refused with a message that names the line and the field;
// none is read as other data without a word.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

using Reader = std::function<void(Line_Source&, Diffraction_Pattern&)>;

Reader Reader_Of(const std::string& name) {
  if (name == "xysigma") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XYSigma(s, p); };
  if (name == "gsas") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_GSAS(s, p); };
  if (name == "dmc") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_DMC(s, p); };
  if (name == "lx03") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Lx03(s, p); };
  if (name == "uxd") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Socabim(s, p); };
  if (name == "free") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Free_Format(s, p); };
  if (name == "csv") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_CSV(s, p); };
  if (name == "udf") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_UDF(s, p); };
  if (name == "jcp") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_JCP(s, p); };
  if (name == "time") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Time_Variable(s, p); };
  return {};
}

std::string Ten(const std::string& a = "100.") {
  std::string l;
  for (int i = 0; i < 10; ++i) l += std::string(8 - a.size(), ' ') + a;
  return l + "\n";
}

// One variant: the text and what the reader must make of it: a message
// (its start), the 1-based line and the field (its start); an empty message
// means a correct read of `points` points whose first intensity is `y0`.
struct Variant {
  const char* reader;
  const char* name;
  std::string text;
  std::string message;
  int line = 0;
  std::string field;
  int points = 0;
  float y0 = 0;
};

TEST(MalformedPatterns, EachVariantIsReadOrRefusedWithItsPlace) {
  const std::string xy_error = " Error reading X,Y, Sigma Ycalc in profile DATA file";
  const std::string instr = " Error in Intensity file, check your instr parameter!";
  const std::string dmc_range =
      " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!";
  const std::string uxd_error = " Error on Socabim UXD Intensity file, check your instr parameter!";
  const std::string free_count = " Error in Intensity file, Number of intensities values is wrong!!";
  const std::string lx = "Title line\ntext\ntext\n";
  const std::string uxd = "_START = 10.0\n_STEPSIZE = 0.1\n_COUNTS\n";
  const std::string gsas_esd = "GSAS title\nBANK 1 2 1 CONST 1000.0 10.0 0 0 ESD\n";
  const std::string dmc = "DMC title\nsecond line\n";
  const std::string twenty = Ten() + Ten();
  const std::string free_range = "10.0 0.1 11.1 title\n";
  const std::string twelve = "100 110 120 130 140 150 160 170 180 190 200 210\n";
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
  };
  for (const Variant& c : variants) {
    SCOPED_TRACE(std::string(c.reader) + ": " + c.name);
    Line_Source s = source_of(c.text, "damaged.dat");
    Diffraction_Pattern p;
    Reader_Of(c.reader)(s, p);
    if (c.message.empty()) {
      ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << " " << Pattern_Error_Where.field;
      EXPECT_EQ(p.n_points, c.points);
      EXPECT_EQ(p.y[0], c.y0);
      for (int i = 0; i < p.n_points; ++i) EXPECT_TRUE(std::isfinite(p.sigma[i]) && p.sigma[i] > 0);
      continue;
    }
    ASSERT_TRUE(Pattern_Error.flag) << "read " << p.n_points << " points";
    EXPECT_EQ(Pattern_Error.message.rfind(c.message, 0), 0u) << Pattern_Error.message;
    EXPECT_EQ(Pattern_Error_Where.file, "damaged.dat");
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << Pattern_Error_Where.field;
    EXPECT_EQ(Pattern_Error_Where.field.rfind(c.field, 0), 0u) << Pattern_Error_Where.field;
  }
}

}  // namespace
}  // namespace orbelin::patterns
