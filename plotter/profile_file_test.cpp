/*
 * Exercises Read_Profile_File mainly on the engine's fixed-column layout, with the corundum
 * example and small files written to a temporary folder, and checks Decode_Reflection and
 * Position_Shift directly. The sample texts follow the order in which the reader takes a file:
 * title, layout mark, range and step, phase and point counts with wavelengths and shifts, counts
 * per phase, observed and calculated intensities, reflection codes, positions, excluded regions,
 * vectors and vector indices. The failure cases break that order off at different stages. Each
 * file is read into a fresh pattern and record, so no result carries over from one to the next.
 */
#include "plotter/profile_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "plotter/calc/test_support_test.h"

namespace plotter {
namespace {

using testing::Temp_Folder;
using testing::Testdata;

// The starting status of 99 is neither success nor failure, which shows that the reader set it.
struct Read_Result {
  Diffraction_Pattern pattern;
  Profile_File_Record record;
  int status = 99;
  std::string message;
};

// Takes a path rather than a text, so that a missing file and a folder can be tried as well.
Read_Result Read(const std::string& path) {
  Read_Result r;
  Read_Profile_File(path, r.pattern, r.record, r.status, r.message);
  return r;
}

TEST(ProfileFile, ReadsTheFileTheEngineWroteForTheCorundumExample) {
  const Read_Result r = Read(Testdata("corundum.prf"));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.pattern.title.substr(0, 16), "Al2O3 (corundum)");
  EXPECT_EQ(r.pattern.scat_var, "2theta");
  // 140 degrees in 2800 steps of 0.05, plus the first point.
  EXPECT_EQ(r.pattern.n_points, 2801);
  // x_min and x_max keep the range as written in the file, although the points themselves are
  // shifted.
  EXPECT_FLOAT_EQ(r.pattern.x_min, 10.0f);
  EXPECT_FLOAT_EQ(r.pattern.x_max, 150.0f);
  EXPECT_FLOAT_EQ(r.pattern.conversion[0], 1.594f);
  // Zero shift 0.02916 of line 4 moves every point.
  EXPECT_NEAR(r.pattern.x[0], 10.0 - 0.02916, 1e-5);
  // The tolerance is wider than for the first point because neighbouring floats near 150 lie about
  // 1.5e-5 apart, more than the 1e-5 used there.
  EXPECT_NEAR(r.pattern.x[2800], 150.0 - 0.02916, 1e-3);
  EXPECT_FLOAT_EQ(r.pattern.y[0], 456.0f);
  EXPECT_FLOAT_EQ(r.pattern.ycalc[2800], 433.7f);
  EXPECT_EQ(r.record.file_name, "corundum.prf");
  EXPECT_EQ(r.record.file_path, std::string(QUORVANE_TESTDATA));
  EXPECT_EQ(Profile_Kind(r.record), "PRF");
  EXPECT_EQ(r.record.nphases, 1);
  ASSERT_EQ(r.record.nrefl, 64);
  EXPECT_EQ((*r.record.refl_label)[0], " (  0  1  2) ph: 1");
  EXPECT_FLOAT_EQ((*r.record.refl_pos)[0], 26.480f);
  EXPECT_FLOAT_EQ((*r.record.refl_pos)[63], 177.059f);
  for (int ph : *r.record.refl_phase) EXPECT_EQ(ph, 1);
  EXPECT_EQ(r.record.nexcl, 0);
  EXPECT_GE(r.pattern.y_max, 2790.1f);
}

// A line of intensities as the engine writes them: F7.1 and a blank each.
std::string Row(std::initializer_list<double> values) {
  // Each value fills eight columns as long as it fits F7.1. One of 100000.0 or more would widen
  // its field and push the following ones out of their columns.
  std::string line;
  char field[32];
  for (double v : values) {
    std::snprintf(field, sizeof field, "%7.1f ", v);
    line += field;
  }
  return line + "\n";
}

// Two phases, a vector on the second, an excluded region, a zero shift.
const std::string Two_Phase_File =
    "Title: two phases\n"
    "3111   1.0000   0.0000\n"
    "  10.140  10.000 0.02000       8       0\n"
    "  2      8   1.54056   1.54439   0.10000   0.00000   0.00000\n"
    "    1    1    0    1\n" +
    Row({10, 20, -500, 40, 50, 60, 70, 80}) + Row({11, 21, 31, 41, 51, 61, 71, 900}) +
    " 142705283 276923011\n"
    "  10.020  10.060\n"
    "       1\n"
    "   10.00   10.03\n"
    "   0.50000   0.00000   0.25000\n"
    "  0  1\n";

// The points run from 10.00 to 10.14 in steps of 0.02, which makes eight. The counts line gives
// one reflection to each phase, then no vector to the first and one to the second. The last line
// holds a vector index per reflection, 0 and 1, and that is why only the second label shows a
// vector.
TEST(ProfileFile, FillsPhasesVectorsExcludedRegionsAndShiftedPositions) {
  Temp_Folder t;
  const Read_Result r = Read(t.file("two.prf", Two_Phase_File));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.pattern.title, " two phases");
  ASSERT_EQ(r.record.nrefl, 2);
  // Phases 1 and 2 with h, k, l = 1, 2, 3.
  EXPECT_EQ((*r.record.refl_phase)[0], 1);
  // 276923011 is 2 * 2^27 + 8487555, and 8487555 is 129 * 65536 + 130 * 256 + 131, so phase 2 with
  // 1 2 3. The first code has 1 * 2^27 and the same remainder.
  EXPECT_EQ((*r.record.refl_phase)[1], 2);
  EXPECT_EQ((*r.record.refl_label)[0], " (  1  2  3) ph: 1");
  EXPECT_EQ((*r.record.refl_label)[1], " (  1  2  3) ph: 2, nvk[ 0.5000 0.0000 0.2500]");
  EXPECT_EQ(*r.record.phase_nvk, (std::vector<int>{0, 1}));
  // Positions stay as read; the points and the region bounds lose the zero.
  EXPECT_FLOAT_EQ((*r.record.refl_pos)[1], 10.06f);
  EXPECT_NEAR(r.pattern.x[0], 9.9, 1e-5);
  EXPECT_NEAR(r.pattern.x[1], 9.92, 1e-5);
  EXPECT_FLOAT_EQ(r.pattern.x_min, 10.0f);
  EXPECT_EQ(r.record.nexcl, 1);
  EXPECT_NEAR(r.record.excl_min[0], 9.9, 1e-5);
  EXPECT_NEAR(r.record.excl_max[0], 9.93, 1e-5);
  // Points 9.90 and 9.92 lie in the region; 900 calculated counts outside.
  EXPECT_FLOAT_EQ(r.pattern.y_min, -500.0f);
  EXPECT_FLOAT_EQ(r.pattern.y_max, 900.0f);
}

// The limit is strict: a start of exactly 180 is still an angle. After "Title:" the rest of the
// line is kept as it stands, leading blanks included, while a line without that word loses the
// blanks at both ends.
TEST(ProfileFile, ChoosesTimeOfFlightAbove180AndKeepsTitlesAsWritten) {
  struct Case {
    const char* line1;
    const char* thmin;
    const char* title;
    const char* scat_var;
  };
  const Case cases[] = {
      {"Title:name", " 180.500", "name", "TOF"},
      {"   plain title  ", " 180.000", "plain title", "2theta"},
  };
  Temp_Folder t;
  for (const Case& c : cases) {
    const std::string text = std::string(c.line1) + "\n3111 and more\n 200.000" + c.thmin +
                             " 0.10000       8\n  0      2   1.00000   0.00000   0.00000   0.00000   0.00000\n"
                             "\n" + Row({1, 2}) + Row({1, 2}) + "\n\n       0\n";
    const Read_Result r = Read(t.file("t.prf", text));
    ASSERT_EQ(r.status, 0) << c.line1 << ": " << r.message;
    EXPECT_EQ(r.pattern.title, c.title);
    EXPECT_EQ(r.pattern.scat_var, c.scat_var);
    EXPECT_EQ(r.record.nrefl, 0);
    // Without reflections the arrays stay unset rather than becoming empty vectors.
    EXPECT_FALSE(r.record.refl_code.has_value());
  }
}

// Nine phases: the counts run over two lines, the ninth phase has a vector.
const std::string Nine_Phase_Head =
    "t\n3111\n  10.020  10.000 0.02000       8       0\n"
    "  9      2   1.54056   1.54439   0.00000   0.00000   0.00000\n";
// The first line is 80 columns, sixteen integers of five columns each: eight reflection counts and
// eight vector counts, where blank fields read as zero. The second line has the ninth phase's
// reflection count and vector count, 1 and 1.
const std::string Nine_Phase_Counts = std::string(16 * 5 - 1, ' ') + "0\n    1    1    0\n";

TEST(ProfileFile, ReadsTheCountsOfMoreThanEightPhasesFromTwoLines) {
  Temp_Folder t;
  const std::string text = Nine_Phase_Head + Nine_Phase_Counts + Row({1, 2}) + Row({3, 4}) +
                           "-159482499\n  10.010\n       0\n   0.50000   0.00000   0.25000\n  1\n";
  const Read_Result r = Read(t.file("nine.prf", text));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.record.nphases, 9);
  ASSERT_EQ(r.record.nrefl, 1);
  EXPECT_EQ(*r.record.phase_nvk, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ((*r.record.refl_phase)[0], 9);
  EXPECT_EQ((*r.record.refl_label)[0], " (  1  2  3) ph: 9, nvk[ 0.5000 0.0000 0.2500]");
  EXPECT_FLOAT_EQ(r.pattern.y_max, 4.0f);
}

TEST(ProfileFile, ReportsEachFailureWithItsMessage) {
  const std::string head = "t\n3111\n  20.000  10.000 0.10000       8\n";
  const std::string line4 = "  1      3   1.54056   1.54439   0.00000   0.00000   0.00000\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"IGOR\n", "ERROR: file type IGOR"},
      {"", "ERROR: Reading line 1"},
      {"title only\n", "ERROR: Reading line 2"},
      {"t\n  1.0 2.0 3.0\n", "Error in number of columns"},
      {"t\n Sin(theta)/lambda\n 0.1 1 2\n", "ERROR: Reading reflection line 3"},
      {"t\n3111\n  2x.000\n", "ERROR: thmax,thmin,ste,ivers"},
      {head + "  1      0   1.54056\n", "ERROR: npts <= 0"},
      {head + " 17      3\n", "ERROR: the number of phases must lie between 0 and 16"},
      {head + line4 + "    1    0\n" + Row({1, 2, 3}), "ERROR: reading Ycalc values"},
      {head + line4 + "    1    0\n" + Row({1, 2, 3}) + Row({1, 2, 3}) + " 142639747\n",
       "ERROR: loading angular positions of reflections"},
      {head + line4 + "    1    0\n" + Row({1, 2, 3}) + Row({1, 2, 3}) + " 142639747\n  10.000\n     101\n",
       "ERROR: the number of excluded regions must lie between 0 and 100"},
      {head + "  1      3   1.5x056\n", "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9"},
      {head + line4 + "    1    0\n" + Row({1, 2, 3}) + Row({1, 2, 3}) + " 142639747\n  10.000\n       1\n",
       "ERROR: reading excluded regions"},
      {Nine_Phase_Head + "    x\n", "ERROR: reading nphases > 8 (Part 1)"},
      {Nine_Phase_Head + std::string(16 * 5 - 1, ' ') + "0\n    x\n", "ERROR: reading nphases > 8 (Part 2)"},
      {Nine_Phase_Head + Nine_Phase_Counts + Row({1, 2}) + Row({3, 4}) + "-159482499\n  10.010\n       0\n",
       "ERROR: reading propagation vectors"},
      {Nine_Phase_Head + Nine_Phase_Counts + Row({1, 2}) + Row({3, 4}) +
           "-159482499\n  10.010\n       0\n   0.50000   0.00000   0.25000\n",
       "ERROR: reading indices of propagation vectors"},
  };
  Temp_Folder t;
  for (const Case& c : cases) {
    const std::string path = t.file("bad.prf", c.text);
    const Read_Result r = Read(path);
    EXPECT_EQ(r.status, -1) << c.message;
    // The message, then the file it is about.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << c.text;
    EXPECT_NE(r.message.find(" (file " + path), std::string::npos) << r.message;
  }
  const Read_Result missing = Read(t.path() + "/none.prf");
  EXPECT_EQ(missing.status, -1);
  EXPECT_EQ(missing.message, "ERROR 00: File not found (file " + t.path() + "/none.prf)");
  // A folder exists but cannot be read as a file, so it gets a message of its own, without the
  // "ERROR 00" that callers test for.
  EXPECT_EQ(Read(t.path()).message, "Error open file (file " + t.path() + ")");
}

// A failure names the file and the line where the reading stopped.
TEST(ProfileFile, AFailureNamesTheFileAndTheLine) {
  Temp_Folder t;
  // The head of a picture saved as .prf.
  static const char picture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n\x01\x02 \x03\xff\n";
  struct Case {
    std::string text, where;
  } cases[] = {
      {"", " is empty)"},
      {"title only\n", " ends after line 1)"},
      {std::string(picture, sizeof picture - 1), ", line 2)"},
      {"t\n3111\n  2x.000\n", ", line 3)"},
  };
  for (const Case& c : cases) {
    const std::string path = t.file("x.prf", c.text);
    const std::string message = Read(path).message;
    EXPECT_NE(message.find(" (file " + path + c.where), std::string::npos) << message;
  }
  EXPECT_EQ(Read(t.file("x.prf", "")).message, "ERROR: Reading line 1 (file " + t.path() + "/x.prf is empty)");
}

TEST(ProfileFile, SplitsTheNameAtTheLastSeparatorFromTheSecondCharacterOn) {
  Temp_Folder t;
  const std::string path = t.file("t.prf", "t\n");
  Read_Result r;
  // The path has no backslash, so all of it becomes the file name and the folder stays empty. The
  // text ends after its title, so the names are there even though the reading fails.
  Read_Profile_File(path, r.pattern, r.record, r.status, r.message, '\\');
  EXPECT_EQ(r.record.file_name, path);
  EXPECT_TRUE(r.record.file_path.empty());
}

TEST(ProfileFile, DecodesPhasesFromPositiveAndNegativeCodes) {
  // 1, 2 and 3 with 128 added to each, in three bytes.
  const int hkl = 129 * 65536 + 130 * 256 + 131;
  struct Case {
    int code, phase;
  };
  // The 3 << 24 must not disturb the phase. Negative codes stand for phases 9 to 16: 2 + 8 = 10
  // and 8 + 8 = 16. Phase 16 written as a positive 16 << 27 would not fit a 32-bit int.
  const Case cases[] = {{(1 << 27) + hkl, 1},
                        {(7 << 27) + (3 << 24) + hkl, 7},
                        {-((2 << 27) + (1 << 24) + hkl), 10},
                        {-((8 << 27) + hkl), 16}};
  for (const Case& c : cases) {
    const Reflection_Indices r = Decode_Reflection(c.code);
    EXPECT_EQ(r.phase, c.phase) << c.code;
    EXPECT_EQ(r.h, 1);
    EXPECT_EQ(r.k, 2);
    EXPECT_EQ(r.l, 3);
  }
}

TEST(ProfileFile, PositionShiftFollowsTheAngleAndIsTheZeroForTimeOfFlight) {
  // Half of 60 degrees is used: cos 30 and sin 30 give 0.1 + 0.1732 + 0.15 = 0.4232.
  EXPECT_NEAR(Position_Shift(60.0f, 0.1f, 0.2f, 0.3f), 0.1 + 0.2 * 0.8660254 + 0.3 * 0.5, 1e-6);
  EXPECT_FLOAT_EQ(Position_Shift(60.0f, 0.1f, 0.2f, 0.3f, true), 0.1f);
}

}  // namespace
}  // namespace plotter
