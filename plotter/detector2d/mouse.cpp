// The mouse in the drawing pane of the detector mode: the rubber band that
// zooms the map, places the cross section or picks the zone of the surface
// view, and the read-out of position, intensity and (h, k, l) in the status
// bar.
#include <algorithm>
#include <cmath>

#include "guikit/format.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/splines.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/detector2d/detector2d.h"

namespace plotter::detector2d {

namespace {

namespace inst = orbelin::instrument;

// The band is drawn over the whole pane in the window's own units, so mouse positions can be used
// as they arrive. The area and units set here stay in force after the return.
void whole_pane(const Plotter_State& st, const Detector2D_State& d) {
  guikit::Select_Target(d.Win2D_Graph);
  guikit::Set_Area(0, 0, 1, 1);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
}

// Callers rely on exclusive-or drawing: the first call shows the band and a second call with the
// same corners removes it. Anchor and corner must therefore not change between the two.
void draw_band(const Plotter_State& st, const Detector2D_State& d) {
  whole_pane(st, d);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Set_Fill(guikit::Fill::Outline);
  if (d.Select_Line == 1)
    guikit::Draw_Line(d.Band_Anchor.x, d.Band_Anchor.y, d.Band_Corner.x, d.Band_Corner.y);
  else
    guikit::Draw_Rectangle(d.Band_Anchor.x, d.Band_Anchor.y, d.Band_Corner.x, d.Band_Corner.y);
}

// A point of the pane's graphics units in the units of the plot on show.
guikit::Point to_plot(const Plotter_State& st, Detector2D_State& d, guikit::Point g) {
  // The omega scan curve is drawn in zone 2, the map in zone 1, and each zone keeps its own plot
  // area.
  const Zone_Record& z = Zone(d, d.Display_Kind == 1 ? 2 : 1);
  const auto& ax = z.pairs[Zone_Record::Plot_Area_X];
  const auto& ay = z.pairs[Zone_Record::Plot_Area_Y];
  const guikit::Rect& u = st.Window_Units;
  const double fx = (g.x - u.x1) / (u.x2 - u.x1), fy = (g.y - u.y1) / (u.y2 - u.y1);
  // The plot area is held as fractions of the pane. With an area from 0.1 to 0.9, a point at 0.5
  // gives (0.5 - 0.1) / 0.8 = 0.5, the middle of the plot range. An area without width gives 0 and
  // so avoids a division by zero.
  const double tx = ax[1] > ax[0] ? (fx - ax[0]) / (ax[1] - ax[0]) : 0;
  const double ty = ay[1] > ay[0] ? (fy - ay[0]) / (ay[1] - ay[0]) : 0;
  return {st.Plot_XMin + tx * (st.Plot_XMax - st.Plot_XMin), st.Plot_YMin + ty * (st.Plot_YMax - st.Plot_YMin)};
}

bool inside(const Plotter_State& st, guikit::Point p) {
  return st.Plot_XMin <= p.x && p.x <= st.Plot_XMax && st.Plot_YMin <= p.y && p.y <= st.Plot_YMax;
}

void status(const Detector2D_State& d, int part, const std::string& text) {
  guikit::Status_Bar_Text(d.Win2D_Main, part, text);
}

// Ends the drag. The band has to be erased while exclusive-or drawing is still on, so
// Set_Xor(false) comes after draw_band.
void release(Plotter_State& st, Detector2D_State& d, guikit::Point g) {
  draw_band(st, d);
  d.Band_Active = false;
  guikit::Set_Xor(false);
  const guikit::Point p = to_plot(st, d, g);
  // Letting go outside the plot cancels the action; the band has already been removed by then.
  if (!inside(st, p)) return;
  const guikit::Point anchor = to_plot(st, d, d.Band_Anchor);
  if (d.Display_Kind == 1) {
    guikit::Select_Target(d.Win2D_Graph);
    Draw_Section(st, d);
    return;
  }
  // The current plot range is the default. It stays in use when the pointer moved no more than
  // 0.02 plot units sideways, so a plain click does not zoom into an empty range.
  std::array<float, 4> w{st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax};
  if (std::fabs(p.x - anchor.x) > 0.02) {
    // Minimum and maximum make the direction of the drag irrelevant: from 20.3 back to 5.7 gives
    // the range 5.7 to 20.3, cut to the plot on show.
    w[0] = static_cast<float>(std::max<double>(st.Plot_XMin, std::min(anchor.x, p.x)));
    w[1] = static_cast<float>(std::min<double>(st.Plot_XMax, std::max(anchor.x, p.x)));
    double lo = 1, hi = d.Det_Ny;
    if (d.Reciprocal_View) {
      // The vertical axis is k when looking along l, and l for the other two views; its outer grid
      // nodes are the limits.
      const std::vector<float>& nodes = d.View_L ? d.Grid_QK : d.Grid_QL;
      lo = nodes.empty() ? 0 : nodes.front();
      hi = nodes.empty() ? 0 : nodes.back();
    }
    w[2] = static_cast<float>(std::max(lo, std::min(anchor.y, p.y)));
    w[3] = static_cast<float>(std::min(hi, std::max(anchor.y, p.y)));
  }
  switch (d.Aux_View) {
    case 0:
      d.Zoom_Box = w;
      Draw_Frame_Image(st, d, w[0], w[1], w[2], w[3]);
      break;
    case 1: {
      orbelin::Matrix<float> pts;
      orbelin::math::Points_On_Segment({static_cast<float>(p.x), static_cast<float>(p.y)},
                                       {static_cast<float>(anchor.x), static_cast<float>(anchor.y)}, 50, pts);
      if (pts.rows() >= 2 && pts.cols() >= 50)
        for (std::size_t k = 0; k < 50; ++k) d.Section_Pts[k] = {static_cast<double>(pts(0, k)), static_cast<double>(pts(1, k))};
      // The id may belong to a window that the user has closed since, so it is checked as well
      // before the window is reused.
      if (d.Win2D_Section <= 0 || !guikit::Window_Open(d.Win2D_Section))
        d.Win2D_Section = guikit::Open_Child({.title = "Cross Section", .width = 500, .height = 350});
      Refresh_2D_Views(st, d);
      break;
    }
    case 2:
      d.Zoom_Box = w;
      if (d.Win2D_GL <= 0 || !guikit::Window_Open(d.Win2D_GL))
        d.Win2D_GL = guikit::Open_Child(
            {.title = "3D View", .width = 600, .height = 500, .content = guikit::Content::Canvas_3D});
      Refresh_2D_Views(st, d);
      break;
    default:
      break;
  }
}

// In the omega scan x is the frame and y the intensity. On the map the position always gets
// written, the intensity only over a valid pixel, and (h, k, l) only for a known instrument.
void read_out(Detector2D_State& d, guikit::Point p) {
  if (d.Display_Kind == 1) {
    status(d, 1, " Numor= " + guikit::Format_Integer(d.Current_Numor_No, "(I8)"));
    status(d, 2, " Frame= " + guikit::Format_Integer(std::lround(p.x), "(I4)"));
    status(d, 3, " Int= " + guikit::Format_Real(p.y, "(F10.2)"));
    return;
  }
  status(d, 3, orbelin::text::Trim_Right_String(" X= " + guikit::Format_Real(p.x, "(F10.4)")));
  status(d, 4, orbelin::text::Trim_Right_String(" Y= " + guikit::Format_Real(p.y, "(F10.4)")));
  const int nc = static_cast<int>(d.Image_X.size()), nr = static_cast<int>(d.Image_Y.size());
  int i = 0, j = 0;
  if (d.Reciprocal_View) {
    if (nc > 0 && nr > 0) {
      i = orbelin::math::Locate_Sorted_All(d.Image_X, static_cast<float>(p.x));
      j = orbelin::math::Locate_Sorted_All(d.Image_Y, static_cast<float>(p.y));
    }
  } else {
    // Pixel numbers are whole and start at 1, so rounding finds the pixel under the pointer: 14.4
    // is column 14.
    i = static_cast<int>(std::lround(p.x));
    j = static_cast<int>(std::lround(p.y));
  }
  // The counts lie row by row. Column 14 of row 3 with 32 columns is element 2 * 32 + 13 = 77. The
  // size check covers counts that do not match the axes.
  if (i >= 1 && i <= nc && j >= 1 && j <= nr &&
      d.Image_Counts.size() >= static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr))
    status(d, 2, " Int= " + guikit::Format_Real(
                                d.Image_Counts[static_cast<std::size_t>(j - 1) * nc + (i - 1)], "(F10.2)"));
  if (!d.Instrm_Known) return;
  auto node = [&](const std::vector<float>& q) {
    const int s = d.Current_Frame;
    return s >= 1 && s <= static_cast<int>(q.size()) ? q[static_cast<std::size_t>(s - 1)] : 0.0f;
  };
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  if (d.Reciprocal_View) {
    // Two indices are read from the plot; the third, along the viewing axis, is the grid node of
    // the slice on show, or 0 when there is no such node.
    if (d.View_L)
      d.Last_Hkl = {x, y, node(d.Grid_QL)};
    else if (d.View_K)
      d.Last_Hkl = {x, node(d.Grid_QK), y};
    else
      d.Last_Hkl = {node(d.Grid_QH), x, y};
  } else {
    if (d.Current_Numor < 1 || d.Current_Numor > static_cast<int>(d.Numor_List.size())) return;
    orbelin::Vec3F z{};
    int code = 0;
    inst::Get_Scan_Angles(j, i, d.Current_Frame, d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)],
                          z, code);
    // The inverse UB matrix turns the vector z into (h, k, l). It is the matrix last set by
    // Show_Numor_Info, so that has to run after each change of numor.
    const auto& u = inst::Current_UB.ub_inv;
    for (int r = 0; r < 3; ++r)
      d.Last_Hkl[static_cast<std::size_t>(r)] = u[r][0] * z[0] + u[r][1] * z[1] + u[r][2] * z[2];
  }
  std::string t = " Last (h,k,l)-real :";
  for (float v : d.Last_Hkl) t += guikit::Format_Real(v, "(F10.3)");
  status(d, 1, t);
}

}  // namespace

void Graph2D_Mouse(Plotter_State& st, Detector2D_State& d, const guikit::Event& e) {
  const guikit::Point g{e.x, e.y};
  switch (e.kind) {
    case guikit::Event_Kind::Mouse_Down:
      // Only button 1 inside the plot starts a band. A release without such a start is ignored
      // further down.
      if (e.values[0] != 1 || !inside(st, to_plot(st, d, g))) break;
      whole_pane(st, d);
      guikit::Set_Xor(true);
      d.Band_Active = true;
      d.Band_Anchor = d.Band_Corner = g;
      draw_band(st, d);
      break;
    case guikit::Event_Kind::Mouse_Up:
      if (d.Band_Active) release(st, d, g);
      break;
    case guikit::Event_Kind::Mouse_Move: {
      if (d.Band_Active) {
        // The old band is erased before the corner moves; the other way round, its outline would
        // stay on the map.
        draw_band(st, d);
        d.Band_Corner = g;
        draw_band(st, d);
      }
      const guikit::Point p = to_plot(st, d, g);
      if (!inside(st, p)) {
        for (int part = 1; part <= 4; ++part) status(d, part, " ");
        break;
      }
      read_out(d, p);
      break;
    }
    default:
      break;
  }
}

}  // namespace plotter::detector2d
