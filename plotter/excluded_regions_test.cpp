/*
 * Checks trimming and sorting of point arrays, adding an excluded region through its dialog, and
 * listing and deleting regions. The dialog tests queue button presses and field values in the
 * script before the call that consumes them, so the queue order must match the order in which the
 * code asks. Results are read from the profile records, the message and the boxes that were shown.
 */
#include "plotter/excluded_regions.h"

#include <gtest/gtest.h>

#include <string>

#include "guikit/dialogs.h"
#include "plotter/point_tables.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// The arrays hold 5 values for 3 points. x and y, whose allocated flags are set, shrink to 3,
// while sigma and background keep all 5 and the empty ycalc stays empty.
TEST(PointTables, TrimKeepsValuesAndAbsentArraysAndSortsRows) {
  Diffraction_Pattern p;
  p.n_points = 3;
  p.x = {1, 2, 3, 0, 0};
  p.y = {4, 5, 6, 0, 0};
  p.sigma = std::vector<float>(5, 1.0f);
  p.background = std::vector<float>(5, 2.0f);
  p.x_allocated = p.y_allocated = true;
  Trim_Pattern_Arrays(p);
  EXPECT_EQ(p.x, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(p.y, (std::vector<float>{4, 5, 6}));
  EXPECT_TRUE(p.ycalc.empty());
  EXPECT_EQ(p.sigma.size(), 5u);
  EXPECT_EQ(p.background.size(), 5u);

  // Each expectation looks at a different member, which shows that whole rows move with their
  // position: the row at position 1 brings its intensity 10 to the front.
  std::vector<Detected_Peak> peaks = {{3, 30, 3}, {1, 10, 1}, {2, 20, 2}};
  Sort_Points_by_X(peaks);
  EXPECT_EQ(peaks[0].intensity, 10);
  EXPECT_EQ(peaks[1].background, 2);
  EXPECT_EQ(peaks[2].position, 3);
  std::vector<guikit::Point> points = {{5, 1}};
  Sort_Points_by_X(points);
  EXPECT_EQ(points[0].y, 1);
}

using ExcludedRegions = Shell;

// Makes n profiles look loaded by setting the count, names and kinds only; no file is read and the
// records hold no regions of their own.
void Load(Plotter_State& st, int n) {
  st.nperfiles = n;
  for (int i = 1; i <= n; ++i) {
    st.record(i).file_name = "p" + std::to_string(i) + ".dat";
    Set_Profile_Kind(st.record(i), "DATA");
  }
}

TEST_F(ExcludedRegions, AddStoresTheRegionInTheCheckedProfiles) {
  Plotter_State& st = Start();
  Load(st, 3);
  // Profile 2 is at the limit of 100 and profile 3 has one place left, so a single OK covers both
  // sides of the limit.
  st.record(2).nexcl = 100;
  st.record(3).nexcl = 99;
  std::string message;
  // Equal bounds are refused before the profiles are looked at.
  script().Button(Add_Region_Dialog, 1);
  EXPECT_EQ(Add_Excluded_Region(st, 0, 0, message), -1);
  EXPECT_EQ(message, "ERROR: minimal X value >= maximal X value");
  script().Button(Add_Region_Dialog, 1);
  EXPECT_EQ(Add_Excluded_Region(st, 30, 10, message), -1);
  EXPECT_EQ(message, "ERROR: No profile selected to add excluded region");
  script().Button(Add_Region_Dialog, 2);
  EXPECT_EQ(Add_Excluded_Region(st, 30, 10, message), -1);
  EXPECT_EQ(message, "Cancelled");

  // Select all ticks the three rows before OK. The call still returns 0 although profile 2 is
  // refused, and the arguments 30 and 10 are stored as 10 to 30.
  script().Button(Add_Region_Dialog, 1332);
  script().Button(Add_Region_Dialog, 1);
  ASSERT_EQ(Add_Excluded_Region(st, 30, 10, message), 0);
  EXPECT_EQ(st.record(1).nexcl, 1);
  EXPECT_FLOAT_EQ(st.record(1).excl_min[0], 10);
  EXPECT_FLOAT_EQ(st.record(1).excl_max[0], 30);
  EXPECT_EQ(st.record(2).nexcl, 100);
  EXPECT_EQ(st.record(3).nexcl, 100);
  EXPECT_FLOAT_EQ(st.record(3).excl_max[99], 30);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Profile No     2 has too many Excluded Regions"});

  // One checked row only.
  script().Button(Add_Region_Dialog, 1, {{1228, "1", 1, 3}, {1225, "40"}, {1224, "45"}});
  // The scripted fields replace the equal bounds passed in, so 40 to 45 is what gets tested and
  // stored; the grid entry ticks row 1, column 3.
  ASSERT_EQ(Add_Excluded_Region(st, 0, 0, message), 0);
  EXPECT_EQ(st.record(1).nexcl, 2);
  EXPECT_FLOAT_EQ(st.record(1).excl_min[1], 40);
}

TEST_F(ExcludedRegions, AdministrationListsAndDeletes) {
  Plotter_State& st = Start();
  Load(st, 2);
  Profile_File_Record& r = st.record(1);
  r.nexcl = 3;
  r.excl_min = {1, 2, 3};
  r.excl_max = {1.5f, 2.5f, 3.5f};
  // The region number is padded to two places, and 100 still appears in full between the brackets.
  EXPECT_EQ(Excluded_Region_Text(r, 1), "( 1)      1.0000 /      1.5000");
  Profile_File_Record full;
  full.nexcl = 100;
  EXPECT_EQ(Excluded_Region_Text(full, 100).substr(0, 5), "(100)");

  // Region 2 of profile 1, then "No excluded regions" of profile 2 (nothing
  // happens), then all regions of profile 1 refused and accepted.
  script().buttons = {guikit::Button_OK, guikit::Button_Cancel};
  script().Button(Admin_Regions_Dialog, 1322, {{1319, "select:1002"}});
  script().Button(Admin_Regions_Dialog, 1322, {{1319, "select:2999"}});
  script().Button(Admin_Regions_Dialog, 1322, {{1319, "select:1000"}});
  script().Button(Admin_Regions_Dialog, 1);
  Delete_Excluded_Regions(st);
  // Region 3 has moved down into the place of the deleted region 2, keeping the list free of gaps.
  EXPECT_EQ(r.nexcl, 2);
  EXPECT_FLOAT_EQ(r.excl_min[1], 3);
  EXPECT_FLOAT_EQ(r.excl_max[1], 3.5f);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Do you want to delete the excluded region\rNo   2 of profile: p1.dat ?",
                                               "Do you want to delete ALL excluded regions\rof profile: p1.dat ?"}));

  // Both questions are now accepted: first all regions of profile 1, then button 1323 for all
  // profiles. The second is asked even though no region is left.
  script().calls.clear();
  script().buttons = {guikit::Button_OK};
  script().Button(Admin_Regions_Dialog, 1322, {{1319, "select:1000"}});
  script().Button(Admin_Regions_Dialog, 1323);
  script().buttons.push_back(guikit::Button_OK);
  script().Button(Admin_Regions_Dialog, 1);
  Delete_Excluded_Regions(st);
  EXPECT_EQ(r.nexcl, 0);
  EXPECT_FLOAT_EQ(r.excl_min[0], 0);
  EXPECT_EQ(Boxes().back(), "Do you want to delete ALL excluded regions\rof ALL profiles?");
}

}  // namespace
}  // namespace plotter
