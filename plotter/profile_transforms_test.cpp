/*
 * Checks in-place edits of loaded profiles, first on single patterns with direct calls, then
 * through the dialogs. The dialog tests start a shell, load three small profiles and queue
 * scripted button presses and field values before calling the function that consumes them. Profile
 * changes accumulate in the shared plotter state, so later expectations depend on the calls before
 * them.
 */
#include "plotter/profile_transforms.h"

#include <gtest/gtest.h>

#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// Both vectors must be non-empty. The x limits are the first and last points, so x must ascend for
// them to be a true range, while the y limits are searched for. The limits are read before the
// moves empty x and y.
Diffraction_Pattern Line(std::vector<float> x, std::vector<float> y) {
  Diffraction_Pattern p;
  p.n_points = static_cast<int>(x.size());
  p.x_min = x.front();
  p.x_max = x.back();
  p.y_min = *std::min_element(y.begin(), y.end());
  p.y_max = *std::max_element(y.begin(), y.end());
  p.x = std::move(x);
  p.y = std::move(y);
  return p;
}

TEST(ProfileTransforms, OffsetAndScalingMoveLimitsAndExcludedRegions) {
  Diffraction_Pattern p = Line({0, 5, 10}, {1, 2, 3});
  Profile_File_Record r;
  r.nexcl = 1;
  r.excl_min[0] = 2;
  r.excl_max[0] = 4;
  Offset_Profile(p, r, 1, 10);
  EXPECT_EQ(p.x, (std::vector<float>{1, 6, 11}));
  EXPECT_EQ(p.y, (std::vector<float>{11, 12, 13}));
  EXPECT_FLOAT_EQ(p.x_max, 11);
  EXPECT_FLOAT_EQ(p.y_min, 11);
  EXPECT_FLOAT_EQ(r.excl_min[0], 3);

  p = Line({0, 5, 10}, {1, 2, 3});
  r.excl_min[0] = 2;
  r.excl_max[0] = 4;
  // The factor is (20 - 0) / (10 - 0) = 2, so the excluded limit 4 goes to 8 along with the
  // points.
  ASSERT_TRUE(Scale_X_Profile(p, r, 0, 10, 20));
  EXPECT_EQ(p.x, (std::vector<float>{0, 10, 20}));
  EXPECT_FLOAT_EQ(p.x_max, 20);
  EXPECT_FLOAT_EQ(r.excl_max[0], 8);
  // A negative factor maps each limit by itself.
  ASSERT_TRUE(Scale_X_Profile(p, r, 0, 10, -10));
  // With factor -1 the former maximum 20 becomes -20, below x_min: the limits are not swapped back
  // into order.
  EXPECT_FLOAT_EQ(p.x_min, 0);
  EXPECT_FLOAT_EQ(p.x_max, -20);
  // Equal reference and present values would make the factor's divisor zero.
  EXPECT_FALSE(Scale_X_Profile(p, r, 3, 3, 5));
  // The factor is (5 - 1) / (3 - 1) = 2 about 1, so 2 goes to 1 + 2 * 1 = 3.
  ASSERT_TRUE(Scale_Y_Profile(p, 1, 3, 5));
  EXPECT_EQ(p.y, (std::vector<float>{1, 3, 5}));
  EXPECT_FLOAT_EQ(p.y_max, 5);
}

using TransformDialogs = Shell;

// Profile 2 is made a PRF so that the grid dialogs have one profile they must refuse.
void Load(Plotter_State& st) {
  st.nperfiles = 3;
  for (int i = 1; i <= 3; ++i) {
    st.pattern(i) = Line({10, 20}, {100, 200});
    st.record(i).file_name = "p" + std::to_string(i);
    Set_Profile_Kind(st.record(i), i == 2 ? "PRF" : "DATA");
  }
}

TEST_F(TransformDialogs, GridDialogsChooseProfilesButNeverProfileFiles) {
  Plotter_State& st = Start();
  Load(st);
  bool manual = false;
  std::vector<int> selected;
  std::string message;
  script().Button(Offset_Dialog, 1332);
  script().Button(Offset_Dialog, 1);
  EXPECT_EQ(Offset_Align_Profiles(st, manual, selected, message), 0);
  EXPECT_TRUE(manual);
  // One entry per profile, with 0 for the PRF. Manual mode returns the choice and leaves the data
  // for the mouse, hence the unchanged x below.
  EXPECT_EQ(selected, (std::vector<int>{1, 0, 1}));
  EXPECT_FLOAT_EQ(st.pattern(1).x[0], 10);

  script().Field_Change(Offset_Dialog, 1343, {{1343, "0"}});
  // Row 3 is ticked, so profile 3 moves from 10 to 11.5 in x and from 200 to 100 in y, while
  // profile 1 stays.
  script().Button(Offset_Dialog, 1, {{1340, "1", 3, 3}, {1341, "1.5"}, {1342, "-100"}});
  EXPECT_EQ(Offset_Align_Profiles(st, manual, selected, message), 0);
  EXPECT_FALSE(manual);
  EXPECT_FLOAT_EQ(st.pattern(3).x[0], 11.5f);
  EXPECT_FLOAT_EQ(st.pattern(3).y[1], 100);
  EXPECT_FLOAT_EQ(st.pattern(1).x[0], 10);

  // The tick falls on row 2, the PRF, so it does not count as a selection.
  script().Button(Scale_Y_Dialog, 1, {{1412, "1", 2, 3}});
  EXPECT_EQ(Scale_Y_Profiles(st, manual, selected, message), -1);
  EXPECT_EQ(message, "No files have been selected for scaling Y. Operation cancelled");
  script().Button(Scale_X_Dialog, 2);
  EXPECT_EQ(Scale_X_Profiles(st, manual, selected, message), -1);
  EXPECT_EQ(message, "Cancelled");
  script().Field_Change(Scale_X_Dialog, 1417, {{1417, "0"}});
  script().Button(Scale_X_Dialog, 1, {{1416, "1", 1, 3}, {1418, "0"}, {1419, "10"}, {1420, "20"}});
  EXPECT_EQ(Scale_X_Profiles(st, manual, selected, message), 0);
  EXPECT_FLOAT_EQ(st.pattern(1).x[1], 40);
}

TEST_F(TransformDialogs, ShiftStaggersAndNormalisationUsesOneMonitor) {
  Plotter_State& st = Start();
  Load(st);
  std::string message;
  // The typed shift is a total, and the profiles move by its change since the last call. Profile 3
  // starts at 10, goes to 11, stays there when 0.5 is repeated, and returns to 10 at 0.
  for (const char* sx : {"0.5", "0.5", "0"}) {
    script().Answer(Shift_Dialog, 1, {{1334, sx}});
    ASSERT_EQ(Shift_Profiles(st, message), 0);
    const float s = std::stof(sx);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(st.pattern(k).x[0], 10 + static_cast<float>(k - 1) * s) << sx;
  }
  EXPECT_FLOAT_EQ(st.pattern(3).x_max, 20);

  // Profile 3 has been given no monitor here, so it is taken out of the count.
  st.nperfiles = 2;
  st.pattern(1).monitor = 1000;
  st.pattern(2).monitor = 3000;
  EXPECT_EQ(Normalize_Profiles(st, message), -1);
  EXPECT_EQ(message, "Normalization impossible: non-uniform profiles");
  st.Uniform_Profiles = true;
  script().Answer(Normalize_Dialog, 1);
  ASSERT_EQ(Normalize_Profiles(st, message), 0);
  // The results correspond to a common monitor of 2000: 100 * 2000 / 1000 = 200, and for profile
  // 2, 200 * 2000 / 3000 = 133.3.
  EXPECT_FLOAT_EQ(st.pattern(1).y[0], 200);
  EXPECT_NEAR(st.pattern(2).y[1], 200 * 2.0 / 3.0, 1e-3);
  EXPECT_FLOAT_EQ(st.pattern(1).y_max, 400);
  st.pattern(2).monitor = 0.5f;
  EXPECT_EQ(Normalize_Profiles(st, message), -1);
  EXPECT_EQ(message, "Normalization impossible: some profile has no valid monitor");
  st.PRF_Loaded = true;
  EXPECT_EQ(Shift_Profiles(st, message), -1);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
}

TEST_F(TransformDialogs, SpectralLinesComeFromTheTubeTableOrAreTyped) {
  EXPECT_EQ(Tube_Anode_Of(1.5406f), 3);
  // 1.5460 is 0.0054 from the table's 1.54059, inside the 0.01 tolerance; 1.56 is 0.019 away and
  // matches nothing.
  EXPECT_EQ(Tube_Anode_Of(1.5460f), 3);
  EXPECT_EQ(Tube_Anode_Of(1.56f), 0);
  EXPECT_EQ(Tube_Anode_Of(0.0f), 0);
  Plotter_State& st = Start();
  Load(st);
  st.pattern(1).conversion = {1.5406f, 0, 0.5f, 0, 7};
  script().Button(Spectral_Lines_Dialog, 1);
  Edit_Spectral_Lines(st);
  // Accepting the dialog replaces the approximate 1.5406 by the table value and fills in the other
  // two lines; element 2 is not a wavelength from the table and keeps its 0.5.
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[0], 1.54059f);
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[1], 1.54431f);
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[3], 1.39220f);
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[2], 0.5f);

  // A zero in row 3, K-beta, raises the box and the dialog waits for another button, so a second
  // press is queued. The zero stays stored after button 2.
  script().Button(Spectral_Lines_Dialog, 1, {{1713, "0", 3, 1}});
  script().Button(Spectral_Lines_Dialog, 2);
  Edit_Spectral_Lines(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"One or more values were zeros!"});
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[3], 0);
}

}  // namespace
}  // namespace plotter
