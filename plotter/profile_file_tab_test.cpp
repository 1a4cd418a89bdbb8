// The engine's tab-separated profile listings (Prf=+3 and Prf=-3).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plotter/profile_file.h"
#include "plotter/calc/test_support_test.h"

namespace plotter {
namespace {

using testing::Temp_Folder;

// The reader compares the whole heading line: the refusal cases below add a single "x" to it and
// expect an error. The two headings differ by the Bragg column, since Prf=-3 puts reflections
// beside the points and needs a position column of its own.
const std::string Heading_Plus3 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK";
const std::string Heading_Minus3 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK";

// Gives five tab-separated fields without a line end, so that a test can append either a newline
// or a tab and a Reflection_Tail. The difference is computed and the background fixed at 10.
std::string Point(double x, double yobs, double ycal) {
  char line[96];
  std::snprintf(line, sizeof line, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f", x, yobs, ycal, yobs - ycal, 10.0);
  return line;
}
// Fills the columns from Bragg onwards. It must follow a Point and one tab, or the position lands
// under the wrong heading.
std::string Reflection_Tail(double pos, int offset, int h, int k, int l, int vk) {
  char line[96];
  std::snprintf(line, sizeof line, "%12.4f\t%8d\t(%3d%3d%3d)\t%3d%3d", pos, offset, h, k, l, vk, 1);
  return line;
}
// The position goes into the 2Theta column and four blank fields follow, which puts the offset
// sixth, under Posr.
std::string Reflection_Line(double pos, int offset, int h, int k, int l, int vk) {
  char line[128];
  std::snprintf(line, sizeof line, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d",
                pos, offset, h, k, l, vk, 1);
  return line;
}

// status starts at 9, a value the reader does not return, so a 0 or -1 seen by a test was set by
// the call.
struct Result {
  Diffraction_Pattern p;
  Profile_File_Record r;
  int status = 9;
  std::string message;
};
Result Read(const Temp_Folder& t, const std::string& text) {
  Result out;
  Read_Profile_File(t.file("tab.prf", text), out.p, out.r, out.status, out.message);
  return out;
}

TEST(ProfileFileTab, ReadsPlus3WithPhasesFromTheBraggOffsets) {
  Temp_Folder t;
  // Two phases, largest intensity 1600: offsets 0 and -100; zero shift 0.1.
  std::string text = "Two phases\n  2      4     1.54056     1.54439     0.10000     0.00000     0.00000    0\n";
  // For two phases the counts are reflections 1 and 1, propagation vectors 0 and 1, then one
  // excluded region. The vector line comes next and the region line after it.
  text += "1 1 0 1 1\n";
  text += "   0.50000   0.00000   0.50000\n";
  text += "      10.00000      10.20000\n";
  text += Heading_Plus3 + "\n";
  text += Point(10.0, 100, 90) + "\n" + Point(10.1, 1600, 1500) + "\n" + Point(10.2, 50, 40) + "\n" +
          Point(10.3, 30, 20) + "\n";
  text += Reflection_Line(10.15, 0, 1, 0, 0, 0) + "\n" + Reflection_Line(10.25, -100, 0, 1, 1, 1) + "\n";
  const Result r = Read(t, text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.p.scat_var, "2theta");
  EXPECT_FLOAT_EQ(r.p.conversion[0], 1.54056f);
  // 10.0 less the zero of 0.1. The extents of a listing are shifted too: x_max is 10.3 - 0.1 =
  // 10.2.
  EXPECT_NEAR(r.p.x[0], 9.9, 1e-5);
  EXPECT_NEAR(r.p.x_max, 10.2, 1e-5);
  ASSERT_EQ(r.r.nrefl, 2);
  // The phase comes from the offset alone: with a maximum of 1600 a step is 100, so 0 is phase 1
  // and -100 is phase 2.
  EXPECT_EQ(*r.r.refl_phase, (std::vector<int>{1, 2}));
  EXPECT_NEAR((*r.r.refl_pos)[1], 10.15, 1e-5);
  EXPECT_EQ((*r.r.refl_label)[1], " (  0  1  1) ph: 2, nvk[ 0.5000 0.0000 0.5000]");
  // Each index is stored with 128 added, one byte apiece: 1 0 0 becomes 129, 128, 128.
  EXPECT_EQ((*r.r.refl_code)[0], (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 128);
  EXPECT_EQ(r.r.nexcl, 1);
  // Points 9.9, 10.0 and 10.1 lie in the region [9.9, 10.1] (both bounds
  // shifted too): the maximum comes from the last point alone.
  EXPECT_FLOAT_EQ(r.p.y_max, 30.0f);
  // 20 is the calculated value of the last point and 30 its observed one, so both curves count
  // towards the extents.
  EXPECT_FLOAT_EQ(r.p.y_min, 20.0f);
}

TEST(ProfileFileTab, ReadsMinus3WithReflectionsOnTheFirstPointLines) {
  Temp_Folder t;
  // Seven fields: time of flight because glb8 is above 10.
  std::string text = "tof\n  1      3     1.00000     1.00000    -2.00000  7450.00000    -2.00000\n";
  // Two reflections, no vectors, no excluded regions. The counts may run on to the next line.
  text += "2 0\n0\n";
  text += Heading_Minus3 + "\n";
  text += Point(5000, 10, 9) + "\t" + Reflection_Tail(5002, 0, 1, 1, 1, 0) + "\n";
  text += Point(5005, 12, 11) + "\t" + Reflection_Tail(5004, 0, 2, 0, 0, 0) + "\n";
  // Three points but two reflections: the last point line carries no tail.
  text += Point(5010, 14, 13) + "\n";
  const Result r = Read(t, text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.p.scat_var, "TOF");
  EXPECT_FLOAT_EQ(r.p.conversion[0], 7450.0f);
  EXPECT_FLOAT_EQ(r.p.x[0], 5002.0f);  // only the zero is taken off
  // 5004 - (-2) = 5006. Reflections are shifted like the points.
  EXPECT_FLOAT_EQ((*r.r.refl_pos)[1], 5006.0f);
  EXPECT_EQ((*r.r.refl_label)[1], " (  2  0  0) ph: 1");
  EXPECT_FLOAT_EQ(r.p.y[2], 14.0f);
}

// Nine phases: the counts on two lines, the ninth phase's reflection found
// from its Bragg offset, eight steps down.
const std::string Nine_Phases =
    "t\n  9      2     1.54056     1.54439     0.00000     0.00000     0.00000    0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 1 0\n";
// Kept apart from Nine_Phases so that a refusal case can end the file just before the vector.
const std::string Nine_Phase_Vector = "   0.50000   0.00000   0.25000\n";

TEST(ProfileFileTab, ReadsTheCountsOfMoreThanEightPhasesFromTwoLines) {
  Temp_Folder t;
  const std::string text = Nine_Phases + Nine_Phase_Vector + Heading_Plus3 + "\n" + Point(10.0, 1600, 1500) +
                           "\n" + Point(10.1, 50, 40) + "\n" + Reflection_Line(10.05, -800, 1, 2, 3, 1) + "\n";
  const Result r = Read(t, text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.r.nphases, 9);
  EXPECT_EQ(*r.r.phase_nvk, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  ASSERT_EQ(r.r.nrefl, 1);
  EXPECT_EQ((*r.r.refl_phase)[0], 9);
  EXPECT_EQ((*r.r.refl_code)[0], -(1 << 27) + (1 << 24) + 129 * 65536 + 130 * 256 + 131);
  EXPECT_EQ((*r.r.refl_label)[0], " (  1  2  3) ph: 9, nvk[ 0.5000 0.0000 0.2500]");
}

TEST(ProfileFileTab, RefusesWhatItCannotRead) {
  Temp_Folder t;
  // A valid second line for one phase and one point, which lets the later cases reach the counts,
  // the headings and the data.
  const std::string line2 = "  1      1     1.54056     1.54439     0.00000     0.00000     0.00000    0\n";
  struct Case {
    std::string text, message;
  };
  // Six fields are refused, while the tests above read seven and eight. Other cases announce a
  // reflection, region or vector that never follows, or end before the headings or the single
  // point.
  const Case cases[] = {
      {"t\n 1 2 3 4 5 6\n", "Error in number of columns"},
      {"t\n  1      x     1.5 1.5 0 0 0 0\n", "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"t\n  1      0     1.54056     1.54439     0.00000     0.00000     0.00000    0\n",
       "ERROR Format Special: npts <= 0"},
      {"t\n" + line2 + "x\n", "Error reading: ic, nvk"},
      {"t\n" + line2 + "0 0 0\n" + Heading_Plus3 + "x\n",
       "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + Heading_Plus3 + "x"},
      {"t\n" + line2 + "0 0 0\n" + Heading_Plus3 + "\n", "Error reading profile for Prf=+3"},
      {"t\n" + line2 + "1 0 0\n" + Heading_Plus3 + "\n" + Point(10.0, 1, 1) + "\n",
       "Error reading reflections for Prf=+3"},
      {"t\n" + line2 + "0 0 0\n" + Heading_Minus3 + "\n", "Error reading profile for Prf=-3"},
      {"t\n" + line2 + "0 0 0\n", "Error reading headings of columns"},
      {"t\n" + line2 + "0 0 1\n", "Error reading excluded regions"},
      {Nine_Phases, "Error reading propagation vectors"},
      {"t\n  9      2     1.54056     1.54439     0.00000     0.00000     0.00000    0\n0 0\n",
       "Error reading: ic, nvk"},
  };
  for (const Case& c : cases) {
    const Result r = Read(t, c.text);
    EXPECT_EQ(r.status, -1);
    // Only the beginning is compared, because the file's name and the line follow the message.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << c.text;
  }
}

}  // namespace
}  // namespace plotter
