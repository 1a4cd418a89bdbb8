/*
 * Turns mouse events into movements of the 3-D display, picks of reflections in the plane view and
 * turns of the contour plot. A press stores the pointer's position, each move during the drag acts
 * on the difference from the stored position and then replaces it, and the release ends the drag.
 * In the plane view Hit_Test finds the reflection under the pointer, and Mouse_Picks carries the
 * result from one event to the next, so that button 2 plots the contour for the reflection picked
 * with button 1.
 */
#include "visualiser/events/mouse.h"

#include <algorithm>
#include <cmath>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/math/algebra3d.h"
#include "visualiser/plot/intensity_map.h"
#include "visualiser/plot/plane_drawing.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace math = orbelin::math;
using orbelin::Vec3F;
using orbelin::Vec3I;

namespace {

// What a drag moves: everything, the drawn cells only, or the points with
// the base cells.
enum class Moved { Nothing, All, Drawn_Cells, Points_And_Cells };

// The buttons are bits, and the lowest one set wins: 3 (bits 1 and 2) moves everything, 6 (bits 2
// and 4) only the drawn cells, 0 nothing.
Moved Moved_By(int buttons) {
  if (buttons & 1) return Moved::All;
  if (buttons & 2) return Moved::Drawn_Cells;
  if (buttons & 4) return Moved::Points_And_Cells;
  return Moved::Nothing;
}

enum class Axis { X, Y, Z };

Vec3F Turn(const Vec3F& v, Axis axis, float angle) {
  switch (axis) {
    case Axis::X:
      return math::Rotate_Vector_X(v, angle);
    case Axis::Y:
      return math::Rotate_Vector_Y(v, angle);
    default:
      return math::Rotate_Vector_Z(v, angle);
  }
}

// Overwrites the coordinates with the turned ones, so successive small turns add up and each is
// about the fixed axes of the view. The fourth value of a spot is left as it is.
void Rotate(state::Quendra_State& st, Moved moved, Axis axis, float angle) {
  if (moved == Moved::Nothing) return;
  auto& rs = st.Recip;
  if (moved == Moved::All || moved == Moved::Points_And_Cells) {
    const int n = std::clamp(rs.Spots.N_Spots, 0, rs.Spots.Capacity());
    for (int i = 0; i < n; ++i) {
      auto& p = rs.Spots.Values[static_cast<std::size_t>(i)];
      const Vec3F t = Turn({p[0], p[1], p[2]}, axis, angle);
      p[0] = t[0], p[1] = t[1], p[2] = t[2];
    }
  }
  const int cells = std::clamp(rs.N_Display_Cells, 0, reciprocal::Max_Display_Cells);
  for (int c = 0; c < cells; ++c) {
    if (!st.Move_Cell[static_cast<std::size_t>(c)]) continue;
    for (int k = 0; k < 4; ++k) {
      // Two sets of vectors are kept for each cell. Moving everything turns both and keeps them in
      // step with the spots; the other two choices turn one set and shift it against the other.
      if (moved != Moved::Drawn_Cells)
        rs.Cell_Vectors[c][k] = Turn(rs.Cell_Vectors[c][k], axis, angle);
      if (moved != Moved::Points_And_Cells)
        rs.Cell_Vectors_View[c][k] = Turn(rs.Cell_Vectors_View[c][k], axis, angle);
    }
  }
}

// Keeps the start in two units: pixels for the rotation angles, plot units for shifts and for the
// contour plot. Releases are reported only from here until the button goes up.
void Start_Drag(state::Quendra_State& st, const gk::Event& e) {
  gk::Report_Events(gk::Event_Kind::Mouse_Up, true);
  st.Mouse_Drag = true;
  st.Last_Mouse_G = {e.x, e.y};
  const gk::Point px = gk::Units_To_Pixel(e.x, e.y);
  st.Last_Mouse_Px = {static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y))};
}

void Move_3D(Session& s) {
  auto& st = s.st;
  if (!st.Mouse_Drag) return;
  const gk::Event& e = st.Event_Message;
  gk::Select_Target(gk::Main_Window);
  const gk::Point px = gk::Units_To_Pixel(e.x, e.y);
  const int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
  const int dx = x - st.Last_Mouse_Px[0], dy = y - st.Last_Mouse_Px[1];
  const gk::Pixel_Size size = gk::Window_Size(gk::Main_Window);
  // A drag over the full width turns by 180, so 200 pixels in a window 800 wide give 45. The max
  // keeps a window of zero size from dividing by zero.
  const float ay = 180.0f / static_cast<float>(std::max(size.width, 1)) * static_cast<float>(dx);
  const float ax = 180.0f / static_cast<float>(std::max(size.height, 1)) * static_cast<float>(dy);
  const Moved moved = Moved_By(e.values[0]);
  if (st.Mouse_Mode[0] && st.Show_Observed) {
    if (dx != 0) Rotate(st, moved, Axis::Y, ay);
    if (dy != 0) Rotate(st, moved, Axis::X, ax);
  }
  if (st.Mouse_Mode[1] && st.Show_Observed && dx != 0) Rotate(st, moved, Axis::Z, ay);
  // Dividing by the scale stores the shift in the units of the data: 30 plot units at a scale of
  // 60 add 0.5. A scale of zero has no such value and is skipped.
  if (st.Mouse_Mode[2] && st.Plot_Scale != 0.0f) {
    st.Shift_3D[0] += static_cast<float>((e.x - st.Last_Mouse_G[0]) / st.Plot_Scale);
    st.Shift_3D[1] += static_cast<float>((e.y - st.Last_Mouse_G[1]) / st.Plot_Scale);
  }
  if (st.Mouse_Mode[3] && st.Show_Observed) {
    // Only the sign of dy counts, not its size: three moves with positive dy scale by 0.9 each,
    // 0.729 in all. Zoom_Factor keeps the running product, while Cell_Vectors keep their lengths.
    const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    auto& rs = st.Recip;
    const int n = std::clamp(rs.Spots.N_Spots, 0, rs.Spots.Capacity());
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 4; ++k) rs.Spots.Values[static_cast<std::size_t>(i)][k] *= f;
    for (auto& cell : rs.Cell_Vectors_View)
      for (auto& v : cell)
        for (auto& c : v) c *= f;
    st.Zoom_Factor *= f;
  }
  plot::DRAW_PLOT_3D(st);
  // Stored after every move, even one that changed nothing, so the next move acts on its own step
  // and not on the whole drag.
  st.Last_Mouse_Px = {x, y};
  st.Last_Mouse_G = {e.x, e.y};
}

}  // namespace

bool Hit_Test(const state::Quendra_State& st, double gx, double gy, Vec3I& hkl) {
  const auto& list = st.Recip.Gen_Reflections;
  // The count and the two arrays are separate values, so the loop is held to the shortest of them.
  const int n = std::clamp(
      list.NRef, 0, static_cast<int>(std::min(list.Ref.size(), st.Recip.Gen_Cartesian.size())));
  for (int i = 0; i < n; ++i) {
    const Vec3F& p = st.Recip.Gen_Cartesian[static_cast<std::size_t>(i)];
    // The reach is a square of 5 plot units each way: a coordinate of 1.5 at scale 40 lies at 60
    // and is hit from 55 to 65. Where squares overlap the first in the list wins, and a miss
    // leaves hkl untouched.
    if (std::fabs(gx - p[0] * st.Plot_Scale) <= 5.0 &&
        std::fabs(gy - p[1] * st.Plot_Scale) <= 5.0) {
      hkl = plot::Layer_Indices(st, i);
      return true;
    }
  }
  return false;
}

void EVENTO_MOUSEBUTDOWN(Session& s, Mouse_Picks& picks) {
  auto& st = s.st;
  const gk::Event& e = st.Event_Message;
  const int button = e.values[0];
  if (button == 1) {
    if (st.Plot_3D) Start_Drag(st, e);
    if (st.Plot_2D) {
      if (e.window == st.Contour_Window && st.Contour_Window > 0) Start_Drag(st, e);
      // Cleared first, so a press that hits nothing forgets the earlier pick and leaves 0 0 0.
      picks.Picked_HKL = {};
      Vec3I hkl{};
      if (Hit_Test(st, e.x, e.y, hkl)) picks.Picked_HKL = hkl;
    }
  } else if (button == 2) {
    if (st.Plot_3D) Start_Drag(st, e);
    if (st.Plot_2D) plot::PLOT_CONTOUR(st, picks.Picked_HKL, 0);
  }
}

void EVENTO_MOUSEBUTUP(Session& s) {
  auto& st = s.st;
  const bool contour = st.Contour_Window > 0 && st.Event_Message.window == st.Contour_Window;
  if (st.Plot_3D || (st.Plot_2D && contour)) {
    gk::Report_Events(gk::Event_Kind::Mouse_Up, false);
    st.Mouse_Drag = false;
  }
}

void EVENTO_MOUSEMOVE(Session& s, Mouse_Picks& picks) {
  auto& st = s.st;
  if (st.Plot_3D) {
    Move_3D(s);
    return;
  }
  if (!st.Plot_2D) return;
  const gk::Event& e = st.Event_Message;
  Vec3I hkl{};
  // With no reflection under the pointer the last one stays, both in the picks and in the status
  // bar.
  if (Hit_Test(st, e.x, e.y, hkl)) {
    picks.Hover_HKL = hkl;
    window::WRITE_HKL_STATUSBAR(hkl);
  }
  if (!st.Mouse_Drag) return;
  st.View_Azimuth += e.x - st.Last_Mouse_G[0] > 0 ? 2.0f : -2.0f;
  // Keeps the sign and holds the azimuth strictly between -360 and 360: 358 plus 2 becomes 0.
  st.View_Azimuth = std::fmod(st.View_Azimuth, 360.0f);
  st.View_Elevation += e.y - st.Last_Mouse_G[1] > 0 ? 2.0f : -2.0f;
  st.View_Elevation = std::clamp(st.View_Elevation, 0.0f, 45.0f);
  st.Last_Mouse_G = {e.x, e.y};
  plot::PLOT_CONTOUR(st, picks.Hover_HKL, 1);
}

}  // namespace visualiser::events
