/*
 * Writes small raw files into the test folder, reads them and compares the resulting profiles with
 * values worked out by hand. Header supplies the twelve lines that each file needs, and the tests
 * append data lines to it or cut it short. The last test goes through the open command instead,
 * with the dialog's answer queued beforehand.
 */
#include "plotter/raw_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plotter/open_files.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// The header of a raw file with these efficiency and shift lines.
std::string Header(const std::string& efficiencies, const std::string& shifts) {
  return "Lx01 run 1234\nNi sample   lambda :  2.5200  monitor\nthird\n" + efficiencies + "\n" +
         shifts + "\n  0.5\n 10000\n  0.0\n 300\n owner\n eleventh\n 2theta counts\n";
}

using RawData = Shell;

TEST_F(RawData, MakesOneProfilePerDetectorAfterThoseLoaded) {
  Plotter_State& st = Start();
  // Only the count is set, as if three profiles were loaded; the new ones must then take slots 4
  // to 6.
  st.nperfiles = 3;
  st.Efficiency_Correction = true;
  // This covers a comma between items, a zero efficiency, blank lines among the points, an extra
  // item after the counts and a last line that stops after one count.
  const std::string path = folder_.file(
      "ni.lx01", Header("1.0, 0.0 2.0", "0.0 0.1 -0.2") +
                     "10.0 100 200 300 7\n\n   \n10.1 110 210 310 7\n10.2 120\n");
  bool failed = false;
  std::string message;
  Read_Raw_Data_File(st, path, 3, failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(st.nperfiles, 6);
  // The detector number is right-aligned in six columns, which accounts for the run of spaces.
  EXPECT_EQ(st.pattern(4).title, "Detector No.      1 of ni.lx01");
  EXPECT_EQ(st.pattern(6).title, "Detector No.      3 of ni.lx01");
  EXPECT_EQ(st.pattern(5).scat_var, "2theta");
  EXPECT_FLOAT_EQ(st.pattern(5).conversion[0], 2.52f);
  EXPECT_FLOAT_EQ(st.pattern(5).conversion[1], 2.52f);
  EXPECT_EQ(st.record(5).file_name, "ni.lx01");
  EXPECT_EQ(st.record(5).file_path, folder_.path());
  EXPECT_EQ(Profile_Kind(st.record(5)), "RAW");
  // Three points; the zero efficiency counts as 1; the short last line
  // keeps the counts of the line before for the detectors it lacks.
  ASSERT_EQ(st.pattern(5).n_points, 3);
  EXPECT_EQ(st.pattern(4).y, (std::vector<float>{100, 110, 120}));
  EXPECT_EQ(st.pattern(5).y, (std::vector<float>{200, 210, 210}));
  // Detector 3 has efficiency 2: 300 and 310 become 150 and 155, and the missing last count
  // repeats 310 before the division.
  EXPECT_EQ(st.pattern(6).y, (std::vector<float>{150, 155, 155}));
  EXPECT_FLOAT_EQ(st.pattern(5).x[0], 9.9f);
  // A negative shift raises the angle: 10.2 - (-0.2) = 10.4.
  EXPECT_FLOAT_EQ(st.pattern(6).x[2], 10.4f);
  EXPECT_FLOAT_EQ(st.pattern(6).x_min, 10.2f);
  EXPECT_FLOAT_EQ(st.pattern(6).x_max, 10.4f);
  EXPECT_FLOAT_EQ(st.pattern(6).y_min, 150.0f);
  EXPECT_FLOAT_EQ(st.pattern(6).y_max, 155.0f);

  // Without the correction the counts are used as they stand; a file of
  // the header alone gives empty profiles.
  st.Efficiency_Correction = false;
  Read_Raw_Data_File(st, path, 3, failed, message);
  // The second reading appended slots 7 to 9, so slot 9 is detector 3 again, now undivided.
  EXPECT_EQ(st.pattern(9).y, (std::vector<float>{300, 310, 310}));
  Read_Raw_Data_File(st, folder_.file("empty.lx01", Header("1 1", "0 0")), 2, failed, message);
  ASSERT_FALSE(failed);
  EXPECT_EQ(st.nperfiles, 11);
  EXPECT_EQ(st.pattern(11).n_points, 0);
  // With no points the limits keep their inverted starting values.
  EXPECT_EQ(st.pattern(11).x_min, std::numeric_limits<float>::max());
  EXPECT_EQ(st.pattern(11).y_max, -std::numeric_limits<float>::max());

  // A bare name has a blank folder.
  Read_Raw_Data_File(st, "empty.lx01", 1, failed, message);
  // The relative name resolves against the working directory, which must therefore be the folder
  // where empty.lx01 was written.
  ASSERT_FALSE(failed);
  EXPECT_EQ(st.record(12).file_name, "empty.lx01");
  EXPECT_EQ(st.record(12).file_path, "");
}

TEST_F(RawData, AShortHeaderNamesItsLineAndChangesNothing) {
  Plotter_State& st = Start();
  const std::string full = Header("1 1", "0 0");
  struct Case {
    int lines;  // header lines kept
    const char* message;
  };
  const Case cases[] = {{0, "ERROR: Reading line #1"},
                        {1, "ERROR: Reading line #2: wavelength"},
                        {3, "ERROR: Reading line #4:"},
                        {9, "ERROR: Reading line #10: sample owner"},
                        {11, "ERROR: Reading line #12: descriptors"}};
  for (const Case& c : cases) {
    std::size_t end = 0;
    // Each step moves end just past the next newline; with 0 lines it stays at 0 and the file is
    // empty.
    for (int i = 0; i < c.lines; ++i) end = full.find('\n', end) + 1;
    bool failed = false;
    std::string message;
    Read_Raw_Data_File(st, folder_.file("short.lx01", full.substr(0, end)), 2, failed, message);
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, c.message);
  }
  bool failed = false;
  std::string message;
  Read_Raw_Data_File(st, folder_.path() + "/none.lx01", 2, failed, message);
  EXPECT_EQ(message, "ERROR 00: File not found");
  // None of the six failed readings may have added a profile.
  EXPECT_EQ(st.nperfiles, 0);
}

TEST_F(RawData, TheCommandAsksForTheCorrectionAndCountsDetectorsByName) {
  EXPECT_EQ(Raw_Detector_Count("a.lx01o"), 20);
  EXPECT_EQ(Raw_Detector_Count("a.lx05"), 70);
  EXPECT_EQ(Raw_Detector_Count("a.lx05.lx01o"), 20);
  EXPECT_EQ(Raw_Detector_Count("a.LX05"), 50);
  Plotter_State& st = Start();
  std::string efficiencies, counts;
  for (int k = 1; k <= 20; ++k) {
    efficiencies += " 2.0";
    counts += " " + std::to_string(10 * k);
  }
  // The single shift "0" is enough for 20 detectors, as the others keep a shift of zero.
  const std::string path =
      folder_.file("fe.lx01o", Header(efficiencies, "0") + "20.0" + counts + " 1\n20.1" + counts + " 1\n");
  // Queued before the command runs: control 1 (OK) ends the dialog with radio button 1525, the
  // correction, switched on.
  script().Answer(Raw_Data_Dialog, 1, {{1525, "1"}});
  Open_Raw_Data_File(st, path);
  EXPECT_TRUE(st.Efficiency_Correction);
  ASSERT_EQ(st.nperfiles, 20);
  // Detector 20 counts 10 * 20 = 200, halved by its efficiency of 2.0.
  EXPECT_FLOAT_EQ(st.pattern(20).y[1], 100.0f);
  EXPECT_EQ(st.Present_XSpace, "2theta");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace plotter
