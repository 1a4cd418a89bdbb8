/*
 * Builds the default values of the visualiser's state and puts a used state back to having no file
 * loaded. The colour and circle builders supply both the member initialisers of Quendra_State and
 * INIT_GLOBAL_PARAMETERS, so a new state and a reset one get the same tables. The reset assigns
 * field by field instead of copying a fresh state over the old one, because part of the record
 * must outlive it. A field added to the record therefore keeps its old value through a reset until
 * a line for it is added here.
 */
#include "visualiser/state/quendra_state.h"

namespace visualiser::state {

std::array<std::array<std::array<int, 2>, 3>, 3> Quendra_State::Full_Cell_Range() {
  std::array<std::array<std::array<int, 2>, 3>, 3> range{};
  for (auto& cell : range)
    for (auto& axis : cell) axis = {-3, 3};
  return range;
}

std::array<int, Num_Intensity_Colours> Quendra_State::Default_Intensity_Colours() {
  return {Rgb(0, 255, 0),     Rgb(0, 0, 251),    Rgb(23, 23, 255),   Rgb(62, 62, 255),
          Rgb(31, 131, 184),  Rgb(78, 176, 214), Rgb(128, 128, 255), Rgb(3, 222, 222),
          Rgb(103, 254, 213), Rgb(10, 245, 169), Rgb(10, 245, 128),  Rgb(16, 248, 33),
          Rgb(135, 222, 18),  Rgb(199, 247, 53), Rgb(234, 234, 0),   Rgb(255, 255, 0),
          Rgb(255, 62, 62),   Rgb(255, 60, 60),  Rgb(255, 0, 0),     Rgb(223, 0, 0)};
}

std::array<std::array<int, 3>, 3> Quendra_State::Default_Cell_Colours() {
  return {{{Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0)},
           {Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)},
           {Rgb(0, 0, 191), Rgb(0, 0, 251), Rgb(3, 222, 222)}}};
}

std::array<Res_Circle, Max_Res_Circles> Quendra_State::Default_Res_Circles() {
  const std::array<int, Max_Res_Circles> colours = {
      Rgb(0, 0, 255),   Rgb(0, 128, 255), Rgb(0, 255, 255), Rgb(128, 255, 128), Rgb(0, 255, 64),
      Rgb(255, 128, 0), Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(0, 0, 0),       Rgb(255, 255, 255)};
  std::array<Res_Circle, Max_Res_Circles> circles{};
  // The colour is filled in before a resolution is chosen; d = -1 keeps the circle unset.
  for (int i = 0; i < Max_Res_Circles; ++i) circles[i] = {colours[i], -1.0f};
  return circles;
}

reciprocal::Reciprocal_Space Quendra_State::Initial_Recip() {
  reciprocal::Reciprocal_Space recip;
  recip.Wavelength = 0.0f;
  return recip;
}

void INIT_GLOBAL_PARAMETERS(Quendra_State& st) {
  reciprocal::Reciprocal_Space& rs = st.Recip;
  st.Title.clear();
  st.Laue_Class.clear();
  st.Radiation_Text.clear();
  st.Atoms = {};
  rs.Gen_Reflections = {};
  rs.Gen_Cartesian.clear();
  rs.Obs_Reflections = {};
  // Only the count goes to zero. The entries of Display_Cells stay, so a reader must go by the
  // count and not by what an entry holds.
  rs.N_Display_Cells = 0;
  rs.Cell_Vectors = {};
  rs.Cell_Vectors_View = {};
  rs.Diff_Geometry = -1;
  rs.Wavelength = 0.0f;
  rs.Det_Distance = 0.0f;
  rs.D_Min = 1.0f;
  st.D_Max = 50.0f;
  st.Zoom_Factor = 1.0f;
  rs.Spots = {};
  rs.Angle_Records.clear();
  st.Obs_Refl.clear();
  rs.Xyz_Limits = {};
  st.Plane_Vectors = {};
  rs.Measured_Count = 0;
  st.Plot_2D = st.Plot_3D = false;
  rs.Ed_Mode = rs.Angle_Mode = false;
  st.Dialog_ED_Open = st.Dialog_Cells_Open = false;
  st.Show_Absences = st.Show_Observed = st.Show_Resolution = st.Show_Rec_Cell = false;
  st.Mouse_Drag = false;
  st.Mouse_Mode = {};
  st.Plot_Cell = {false, false, false};
  st.Move_Cell = {true, true, true};
  st.Colour_Grid = Rgb(255, 0, 0);
  st.Colour_Plane = Rgb(255, 255, 255);
  st.Colour_Abs_Plane = Rgb(255, 0, 255);
  st.Intensity_Colours = Quendra_State::Default_Intensity_Colours();
  st.Cell_Colours = Quendra_State::Default_Cell_Colours();
  // Direction 0 has no layer: Layer[d - 1] would be index -1, so 0 must be ruled out before such a
  // lookup.
  st.View_Direction = 0;
  rs.Layer = {};
  rs.Layer_Range = {};
  rs.Intensity_Mode = 0;
  st.Shift_3D = {0.0f, 0.0f};
  st.Plot_Scale = 1.0f;
  rs.Spot_Radius = 0.0f;
  st.Rot_Matrix = st.Base_Matrix = rs.Cart_To_Hkl = Quendra_State::Identity();
  st.Num_Res_Circles = 0;
  st.Res_Circles = Quendra_State::Default_Res_Circles();
  st.View_Elevation = 22.5f;
  st.View_Azimuth = 0.0f;
  st.Bitmap_3D = 0;
}

}  // namespace visualiser::state
