/*
 * Draws the 2-D plane of reciprocal space. DRAW_PLOT clears the area and then paints grid,
 * reflections, intensities, absences and resolution circles in turn, so later parts lie over
 * earlier ones. Gen_Reflections and Gen_Cartesian run in parallel: one index gives a reflection
 * and its position, which Plot_Scale turns into plot units. The fill style is shared between the
 * functions: those that switch to solid return to outline, and the absence and resolution circles
 * rely on that.
 */
#include "visualiser/plot/plane_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "guikit/graphics.h"
#include "orbelin/reflections/reflection_conditions.h"
#include "visualiser/plot/plot_frame.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/metric.h"

namespace visualiser::plot {

namespace gk = guikit;
using orbelin::Vec3F;
using orbelin::Vec3I;

namespace {

constexpr int Intensity_Classes = 18;

// The smallest of NRef and both list sizes, and not below 0, so an index under it is valid in both
// lists.
int Plane_Count(const state::Quendra_State& st) {
  return std::clamp(st.Recip.Gen_Reflections.NRef, 0,
                    static_cast<int>(std::min(st.Recip.Gen_Reflections.Ref.size(),
                                              st.Recip.Gen_Cartesian.size())));
}

std::string Caption(const state::Quendra_State& st) {
  static const char* const names[] = {"H= ", "K= ", "L= "};
  const int v = st.View_Direction;
  if (v >= 1 && v <= 3) return names[v - 1] + std::to_string(st.Recip.Layer[v - 1]);
  if (v == 4) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4d%4d%4d", st.Zone_Axis[0], st.Zone_Axis[1],
                  st.Zone_Axis[2]);
    // The numbers are padded to four places; only the leading blanks go, so 1 1 0 becomes "1   1
    // 0".
    std::string text(buffer);
    text.erase(0, text.find_first_not_of(' '));
    return "View [uvw]= " + text;
  }
  return {};
}

}  // namespace

// Puts the displayed layer into the index along the viewing axis, so that absences are judged for
// the real reflection. The zone-axis view keeps all three indices. p must be below Plane_Count.
Vec3I Layer_Indices(const state::Quendra_State& st, int p) {
  Vec3I h = st.Recip.Gen_Reflections.Ref[static_cast<std::size_t>(p)].H;
  const int v = st.View_Direction;
  if (v >= 1 && v <= 3) h[v - 1] = st.Recip.Layer[v - 1];
  return h;
}

void PLOT_RECCELL_GRID(const state::Quendra_State& st, const Vec3F& u1, const Vec3F& u2,
                       float d_min) {
  const auto& gr = st.Recip.Display_Cells[0].GR;
  const float a = reciprocal::Metric_Norm(u1, gr), b = reciprocal::Metric_Norm(u2, gr);
  // Written as negations so that a NaN is turned away along with zero and negative values.
  if (!(a > 0.0f) || !(b > 0.0f) || !(d_min > 0.0f)) return;
  // Steps needed to reach 1 / d_min, plus one: a = 0.25 and d_min = 0.8 give 5 + 1 = 6.
  const int na = reciprocal::Nint(1.0f / (d_min * a)) + 1;
  const int nb = reciprocal::Nint(1.0f / (d_min * b)) + 1;
  float c = reciprocal::Metric_Dot(u1, gr, u2) / (a * b);
  // Rounding can push the squared cosine just over 1 for parallel vectors; the cap keeps the root
  // below real.
  const float c2 = std::min(c * c, 1.0f);
  const float s = std::sqrt(1.0f - c2);
  const double scale = st.Plot_Scale;
  // The first vector lies along x and the second is turned by the angle between them, both in plot
  // units.
  const double ax = a * scale, ay = 0.0, bx = b * c * scale, by = b * s * scale;
  gk::Set_Line_Style(gk::Line_Style::Solid);
  gk::Set_Line_Width(1);
  for (int i = -na; i <= na; ++i)
    for (int j = -nb; j <= nb; ++j) {
      const double px = i * ax + j * bx, py = i * ay + j * by;
      gk::Set_Colour(i == 0 && j == 0 ? gk::Blue : st.Colour_Grid);
      // Each node draws only its edges towards higher i and j, so no edge is drawn twice; the last
      // row and column stop the grid at its rim.
      if (i < na) gk::Draw_Line(px, py, px + ax, py + ay);
      if (j < nb) gk::Draw_Line(px, py, px + bx, py + by);
    }
}

void PLOT_RECHKL_PLANE(const state::Quendra_State& st) {
  const double s = st.Plot_Scale;
  gk::Set_Colour(st.Colour_Plane);
  gk::Set_Fill(gk::Fill::Solid);
  for (int p = 0; p < Plane_Count(st); ++p) {
    if (orbelin::reflections::Is_Hkl_Absent(Layer_Indices(st, p), st.SpG)) continue;
    const Vec3F& xy = st.Recip.Gen_Cartesian[static_cast<std::size_t>(p)];
    gk::Draw_Circle(xy[0] * s, xy[1] * s, 0.1);
  }
  gk::Set_Fill(gk::Fill::Outline);
  gk::Set_Colour(gk::Blue);
  gk::Set_Marker(gk::Marker::Plus);
  gk::Draw_Marker(0.0, 0.0);
}

void PLOT_RECHKLABS_PLANE(const state::Quendra_State& st) {
  const double s = st.Plot_Scale;
  // Three tenths of the largest intensity circle, whose radius is half of Spot_Radius.
  const double radius = 0.5 * 0.3 * st.Recip.Spot_Radius * s;
  gk::Set_Colour(st.Colour_Abs_Plane);
  for (int p = 0; p < Plane_Count(st); ++p) {
    // S is compared as a spacing, so reflections finer than D_Min are left out.
    if (st.Recip.Gen_Reflections.Ref[static_cast<std::size_t>(p)].S < st.Recip.D_Min) continue;
    if (!orbelin::reflections::Is_Hkl_Absent(Layer_Indices(st, p), st.SpG)) continue;
    const Vec3F& xy = st.Recip.Gen_Cartesian[static_cast<std::size_t>(p)];
    gk::Draw_Circle(xy[0] * s, xy[1] * s, radius);
  }
}

// Each circle passes through the listed reflection whose spacing is closest to the wanted one, so
// its radius comes from a drawn position. With spacings 2.1 and 1.4, a circle for 1.5 goes through
// the second.
void PLOT_RESOLUTION_CIRCLES(const state::Quendra_State& st) {
  const int n = Plane_Count(st);
  if (n == 0) return;  // no reflection to draw a circle through
  const auto& list = st.Recip.Gen_Reflections.Ref;
  for (int i = 0; i < std::clamp(st.Num_Res_Circles, 0, state::Max_Res_Circles); ++i) {
    const state::Res_Circle& circle = st.Res_Circles[static_cast<std::size_t>(i)];
    if (circle.d < st.Recip.D_Min) continue;
    gk::Set_Colour(circle.colour);
    int best = 0;
    float best_diff = 10000.0f;
    for (int j = 0; j < n; ++j) {
      const float diff = std::fabs(list[static_cast<std::size_t>(j)].S - circle.d);
      // A match within 0.001 ends the search at once, even if a later reflection would be closer.
      if (diff <= 0.001f) {
        best = j;
        break;
      }
      if (diff < best_diff) {
        best_diff = diff;
        best = j;
      }
    }
    const Vec3F& v = st.Recip.Gen_Cartesian[static_cast<std::size_t>(best)];
    gk::Draw_Circle(0.0, 0.0, reciprocal::Length(v) * st.Plot_Scale);
  }
}

void PLOT_INTENSITY_CIRCLES(state::Quendra_State& st, int mode) {
  auto& refs = st.Recip.Obs_Reflections.Ref;
  const int n_refs = std::clamp(st.Recip.Obs_Reflections.NRef, 0, static_cast<int>(refs.size()));
  if (n_refs == 0) return;
  // The differences are stored in the records themselves, which is why the state is not const
  // here.
  if (mode == 2)
    for (int r = 0; r < n_refs; ++r) refs[r].Aux1 = refs[r].Fo - refs[r].Fc;
  auto value = [mode](const orbelin::reflections::Refl_Record& r) {
    return mode == 1 ? r.Fc : mode == 2 ? r.Aux1 : r.Fo;
  };
  // The range covers all the reflections, not just this layer, so that classes mean the same from
  // layer to layer.
  float vmin = value(refs[0]), vmax = vmin;
  for (int r = 1; r < n_refs; ++r) {
    vmin = std::min(vmin, value(refs[r]));
    vmax = std::max(vmax, value(refs[r]));
  }
  const double s = st.Plot_Scale;
  // Index 0 stays unused: classes run from 1 to 18, while their colours are stored from 0.
  std::array<double, Intensity_Classes + 1> radius{};
  for (int c = 1; c <= Intensity_Classes; ++c)
    radius[c] = 0.5 * st.Recip.Spot_Radius * c / Intensity_Classes;
  const float step = std::fabs(vmax - vmin) / Intensity_Classes;
  const int view = st.View_Direction;
  gk::Set_Fill(gk::Fill::Solid);
  for (int r = 0; r < n_refs; ++r) {
    const Vec3I& h = refs[r].H;
    if (view >= 1 && view <= 3 && h[view - 1] != st.Recip.Layer[view - 1]) continue;
    // Equal values give no scale: every reflection takes the top class.
    const int raw =
        step > 0.0f ? reciprocal::Nint((value(refs[r]) - vmin) / step) : Intensity_Classes;
    // The smallest value gives 0 and is lifted to class 1. With values from 0 to 180 the step is
    // 10, so 50 falls in class 5 and 180 in class 18.
    const int c = std::clamp(raw, 1, Intensity_Classes);
    for (int p = 0; p < Plane_Count(st); ++p) {
      const Vec3I& q = st.Recip.Gen_Reflections.Ref[static_cast<std::size_t>(p)].H;
      // The index along the viewing axis is not compared, as it was checked against the layer
      // above. In view 4 no axis is left out and all three must agree.
      bool match = true;
      for (int d = 0; d < 3; ++d)
        if (d != view - 1 && h[d] != q[d]) match = false;
      if (!match) continue;
      const Vec3F& xy = st.Recip.Gen_Cartesian[static_cast<std::size_t>(p)];
      gk::Set_Colour(st.Intensity_Colours[static_cast<std::size_t>(c - 1)]);
      gk::Draw_Circle(xy[0] * s, xy[1] * s, radius[c] * s);
    }
  }
  gk::Set_Fill(gk::Fill::Outline);
}

void DRAW_PLOT(state::Quendra_State& st) {
  gk::Clear_Area();
  if (st.Show_Rec_Cell) {
    const auto& pv = st.Plane_Vectors;
    PLOT_RECCELL_GRID(st, {pv[0][0], pv[0][1], pv[0][2]}, {pv[1][0], pv[1][1], pv[1][2]},
                      st.Recip.D_Min);
  }
  // Comes before the circles, so the small spots do not cover them, and leaves the outline fill
  // that absences and resolution circles need.
  PLOT_RECHKL_PLANE(st);
  if (st.Show_Observed) PLOT_INTENSITY_CIRCLES(st, st.Recip.Intensity_Mode);
  if (st.Show_Absences) PLOT_RECHKLABS_PLANE(st);
  if (st.Show_Resolution) PLOT_RESOLUTION_CIRCLES(st);
  PLOT_SYSTEM(st);
  WRITE_INFO_INPLOT(Caption(st));
}

}  // namespace visualiser::plot
