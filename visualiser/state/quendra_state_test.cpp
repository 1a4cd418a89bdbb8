/*
 * Checks which parts of the state a reset clears and which it keeps, and what a newly made state
 * holds. Used_State fills a record with values unlike the defaults, so a field that the reset
 * missed shows up as a difference. The first test resets such a record and compares it partly with
 * literal values and partly with a fresh state; the second pins defaults of a record that was
 * never reset.
 */
#include "visualiser/state/quendra_state.h"

#include <gtest/gtest.h>

namespace visualiser::state {
namespace {

// A state as a session leaves it: a file open in 3-D, dialogs changed.
Quendra_State Used_State() {
  Quendra_State st;
  st.Input_File = "garnet.qrl";
  st.Title = "garnet";
  st.Laue_Class = "m-3m";
  st.Radiation_Text = "neutrons";
  st.Atoms.Count = 2;
  st.Atoms.Atoms.resize(2);
  auto& rs = st.Recip;
  rs.D_Min = 0.4f;
  st.D_Max = 20.0f;
  rs.Wavelength = 1.2f;
  rs.Det_Distance = 500.0f;
  rs.Diff_Geometry = 5;
  rs.Ed_Mode = true;
  rs.N_Display_Cells = 2;
  // The cell itself is set beside the count because the two part ways in a reset: the count
  // returns to 0 and the lengths stay.
  rs.Display_Cells[0].Lengths = {12.0f, 12.0f, 12.0f};
  rs.N_Ed_Planes = 3;
  rs.Obs_Reflections.NRef = 1;
  rs.Obs_Reflections.Ref.resize(1);
  rs.Spots.Reallocate(4);
  rs.Spots.N_Spots = 4;
  rs.Measured_Count = 4;
  rs.Cell_Vectors[0][1] = {1, 0, 0};
  rs.Xyz_Limits[0] = {-2, 2};
  rs.Layer = {1, 2, 3, 0};
  rs.Intensity_Mode = 2;
  rs.Spot_Radius = 0.2f;
  st.Obs_Refl.resize(3);
  st.Plot_3D = true;
  st.Show_Observed = st.Show_Resolution = true;
  st.Plot_Cell = {true, true, false};
  st.Move_Cell = {false, true, false};
  // Only cell 1, axis 2 is changed, so the test can tell a kept range from one put back to {-3,
  // 3}.
  st.Cell_Range[1][2] = {-1, 5};
  st.Mouse_Mode[2] = true;
  st.Zoom_Factor = 3.0f;
  st.View_Direction = 4;
  st.Zone_Axis = {1, 1, 0};
  st.Rot_Matrix[0][1] = 0.5f;
  st.Colour_Grid = 7;
  st.Intensity_Colours[3] = 9;
  st.Res_Circles[0].d = 2.0f;
  st.Num_Res_Circles = 1;
  st.View_Elevation = 40.0f;
  st.Bitmap_3D = 12;
  st.Contour_Window = 5;
  st.Camera_Constant = 2.0f;
  st.Dyn_Cell[0] = 7.0f;
  return st;
}

TEST(Quendra_State, ResetGivesTheStateWithoutAFileAndKeepsTheSettingsOfTheSession) {
  Quendra_State st = Used_State();
  INIT_GLOBAL_PARAMETERS(st);
  const Quendra_State fresh;
  const auto& rs = st.Recip;

  // Back to the defaults.
  EXPECT_EQ(rs.D_Min, 1.0f);
  EXPECT_EQ(st.D_Max, 50.0f);
  EXPECT_EQ(rs.Wavelength, 0.0f);
  EXPECT_EQ(rs.Det_Distance, 0.0f);
  EXPECT_EQ(rs.Diff_Geometry, -1);
  EXPECT_FALSE(rs.Ed_Mode);
  EXPECT_TRUE(st.Title.empty() && st.Laue_Class.empty() && st.Radiation_Text.empty());
  EXPECT_EQ(st.Atoms.Count, 0);
  EXPECT_EQ(rs.N_Display_Cells, 0);
  EXPECT_EQ(rs.Obs_Reflections.NRef, 0);
  // Capacity is checked beside N_Spots, since zeroing the count alone would leave the storage for
  // four points allocated.
  EXPECT_EQ(rs.Spots.Capacity(), 0);
  EXPECT_EQ(rs.Spots.N_Spots, 0);
  EXPECT_EQ(rs.Measured_Count, 0);
  EXPECT_TRUE(st.Obs_Refl.empty());
  EXPECT_EQ(rs.Cell_Vectors, fresh.Recip.Cell_Vectors);
  EXPECT_EQ(rs.Xyz_Limits, fresh.Recip.Xyz_Limits);
  EXPECT_EQ(rs.Layer, (std::array<int, 4>{}));
  EXPECT_EQ(rs.Intensity_Mode, 0);
  EXPECT_EQ(rs.Spot_Radius, 0.0f);
  EXPECT_FALSE(st.Plot_3D || st.Plot_2D || st.Show_Observed || st.Show_Resolution);
  EXPECT_EQ(st.Plot_Cell, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(st.Move_Cell, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(st.Mouse_Mode, (std::array<bool, 4>{}));
  EXPECT_EQ(st.Zoom_Factor, 1.0f);
  EXPECT_EQ(st.View_Direction, 0);
  EXPECT_EQ(st.Rot_Matrix, Quendra_State::Identity());
  EXPECT_EQ(st.Colour_Grid, Rgb(255, 0, 0));
  EXPECT_EQ(st.Intensity_Colours, fresh.Intensity_Colours);
  // The line before compares two results of the same builder and would pass with a wrong table.
  // This literal pins the last of the 20 entries, at index 19.
  EXPECT_EQ(st.Intensity_Colours[19], Rgb(223, 0, 0));
  EXPECT_EQ(st.Num_Res_Circles, 0);
  EXPECT_EQ(st.Res_Circles[0].d, -1.0f);
  // Rgb(0, 0, 0) is 0, so the ninth circle is black by its table entry and not for want of a
  // colour.
  EXPECT_EQ(st.Res_Circles[8].colour, 0);
  EXPECT_EQ(st.Res_Circles[9].colour, Rgb(255, 255, 255));
  EXPECT_EQ(st.View_Elevation, 22.5f);
  EXPECT_EQ(st.Bitmap_3D, 0);

  // Kept from the session.
  EXPECT_EQ(st.Input_File, "garnet.qrl");
  EXPECT_EQ(st.Contour_Window, 5);
  EXPECT_EQ(rs.Display_Cells[0].Lengths[0], 12.0f);
  EXPECT_EQ(rs.N_Ed_Planes, 3);
  EXPECT_EQ(st.Cell_Range[1][2], (std::array<int, 2>{-1, 5}));
  EXPECT_EQ(st.Cell_Range[0][0], (std::array<int, 2>{-3, 3}));
  EXPECT_EQ(st.Zone_Axis, (Vec3I{1, 1, 0}));
  EXPECT_EQ(st.Camera_Constant, 2.0f);
  EXPECT_EQ(st.Dyn_Cell[0], 7.0f);
}

TEST(Quendra_State, DefaultsOfAFreshState) {
  const Quendra_State st;
  EXPECT_EQ(st.Recip.D_Min, 1.0f);
  EXPECT_EQ(st.Recip.Diff_Geometry, -1);
  EXPECT_EQ(st.Recip.Wavelength, 0.0f);
  EXPECT_EQ(st.Contour_Window, -1);
  EXPECT_EQ(st.Cell_Colours[2][2], Rgb(3, 222, 222));
  // Row 1, column 0 tells cell from axis: with the indices swapped, [0][1] would give Rgb(255, 0,
  // 0) instead.
  EXPECT_EQ(st.Cell_Colours[1][0], Rgb(255, 255, 0));
  EXPECT_EQ(st.Angular_Tol, 0.5f);
  EXPECT_EQ(st.Recip_Length_Tol, 0.002f);
  EXPECT_EQ(st.Dyn_Cell, (std::array<float, 6>{5, 5, 5, 90, 90, 90}));
}

}  // namespace
}  // namespace visualiser::state
