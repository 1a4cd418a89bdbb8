/*
 * Rebuilds the reflection lists from the current state and then redraws, separately for the 2-D
 * and the 3-D display. In both, the list comes first, then the scale limits and last the drawing,
 * with the main window selected as the target before scaling.
 */
#include "visualiser/events/session.h"

#include <algorithm>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "visualiser/plot/plane_drawing.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/measured_spots.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace w = visualiser::window;

orbelin::Vec3F Plane_Row(const state::Quendra_State& st, int r) {
  const auto& row = st.Plane_Vectors[static_cast<std::size_t>(r)];
  return {row[0], row[1], row[2]};
}

void New_Bitmap(state::Quendra_State& st) {
  // Frees the former picture first, so that one at most is held; 0 means none. A size of 0 is
  // raised to 1 pixel.
  if (st.Bitmap_3D > 0) gk::Bitmap_Destroy(st.Bitmap_3D);
  const gk::Pixel_Size size = gk::Window_Size(gk::Main_Window);
  st.Bitmap_3D = gk::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
}

void Observed_On(state::Quendra_State& st, bool check_i_obs) {
  if (st.Recip.Obs_Reflections.NRef < 1) return;
  st.Show_Observed = true;
  gk::Menu_Set_Checked(w::Cmd_Observed, true);
  if (check_i_obs) gk::Menu_Set_Checked(w::Cmd_I_Obs, true);
}

void REDO_PLOT_2D(Session& s) {
  auto& st = s.st;
  reciprocal::LIST_REFLEC_PLANE(st.Recip, Plane_Row(st, 0), Plane_Row(st, 1),
                                st.Recip.D_Min);
  // After a list error the old picture stays, as nothing is drawn.
  if (st.Recip.Error_Flag) return;
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  plot::DRAW_PLOT(st);
}

void REDO_PLOT_3D(Session& s) {
  auto& st = s.st;
  // The rotation matrix comes first because two of the list builders take it.
  plot::GET_ROTMAT(st);
  if (st.Recip.Ed_Mode)
    reciprocal::GEN_CARTESIAN_ED(st.Recip, st.Recip.D_Min, s.console, st.Rot_Matrix);
  else if (st.Recip.Angle_Mode)
    reciprocal::REFLEC_ANG_3D(st.Recip, st.Rot_Matrix);
  else
    reciprocal::LIST_REFLEC_3D(st.Recip);
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  New_Bitmap(st);
  plot::DRAW_PLOT_3D(st);
}

}  // namespace visualiser::events
