/*
 * Paints the spots, the axes of the first cell and the chosen cell grids into a bitmap, then
 * copies it to the window that was the target on entry. DRAW_PLOT_3D drives the other two plot
 * routines, and all three share one shift and scale from the state, so spots and grids stay in
 * register. Axes and grids use Cell_Vectors_View, while GET_ROTMAT reads Cell_Vectors. Drawing the
 * axes also refreshes Base_Matrix, so a picture without cells leaves that matrix as it was.
 */
#include "visualiser/plot/view3d.h"

#include <algorithm>
#include <vector>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/sorting.h"
#include "visualiser/reciprocal/lattice_lists.h"

namespace visualiser::plot {

namespace gk = guikit;
using orbelin::Mat3F;
using orbelin::Vec3F;

namespace {

constexpr int Point_Classes = 20;

// The shift is added before scaling, so it is in the units of the points: shift 0.5, x 0.1 and
// scale 100 give 60.
struct Projector {
  double sx, sy, scale;
  double X(double x) const { return (sx + x) * scale; }
  double Y(double y) const { return (sy + y) * scale; }
};

Projector Projection(const state::Quendra_State& st) {
  return {st.Shift_3D[0], st.Shift_3D[1], st.Plot_Scale};
}

Vec3F Combine(double u, const Vec3F& a, double v, const Vec3F& b, double w, const Vec3F& c) {
  Vec3F r{};
  for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(u * a[i] + v * b[i] + w * c[i]);
  return r;
}

// The matrix of the columns a*, b*, c* of a cell times Cart_To_Hkl.
Mat3F Turn_Of(const std::array<Vec3F, 4>& vectors, const Mat3F& back) {
  // Cell vectors are numbered from 1, hence i + 1; element 0 is not read here.
  Mat3F v{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) v[k][i] = vectors[i + 1][k];
  return orbelin::math::Matrix_Product_R(v, back);
}

}  // namespace

void GET_ROTMAT(state::Quendra_State& st) {
  st.Rot_Matrix = Turn_Of(st.Recip.Cell_Vectors[0], st.Recip.Cart_To_Hkl);
}

void GET_ROTCELL(state::Quendra_State& st) {
  st.Base_Matrix = Turn_Of(st.Recip.Cell_Vectors_View[0], st.Recip.Cart_To_Hkl);
}

void PLOT_SYSTEM_3D(state::Quendra_State& st, int c) {
  const Projector p = Projection(st);
  const auto& vectors = st.Recip.Cell_Vectors_View[static_cast<std::size_t>(c - 1)];
  for (int k = 0; k < 3; ++k) {
    gk::Set_Colour(st.Cell_Colours[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(k)]);
    const Vec3F& tip = vectors[static_cast<std::size_t>(k + 1)];
    gk::Draw_Line(p.X(0), p.Y(0), p.X(tip[0]), p.Y(tip[1]));
  }
  // Reads the first cell whatever c is.
  GET_ROTCELL(st);
}

// Three families of lines, one along each axis: ranges of -3 to 3 on all axes give 3 x 7 x 7 = 147
// lines.
void PLOT_RECCELL_3D(const state::Quendra_State& st, int c) {
  const Projector p = Projection(st);
  const auto cell = static_cast<std::size_t>(c - 1);
  const auto& vectors = st.Recip.Cell_Vectors_View[cell];
  const Vec3F &a = vectors[1], &b = vectors[2], &cc = vectors[3];
  const auto& range = st.Cell_Range[cell];
  const int l1 = range[0][0], h1 = range[0][1], l2 = range[1][0], h2 = range[1][1],
            l3 = range[2][0], h3 = range[2][1];
  auto line = [&](const Vec3F& from, const Vec3F& to) {
    gk::Draw_Line(p.X(from[0]), p.Y(from[1]), p.X(to[0]), p.Y(to[1]));
  };
  gk::Set_Colour(st.Cell_Colours[cell][0]);
  for (int w = l3; w <= h3; ++w)
    for (int v = l2; v <= h2; ++v) line(Combine(l1, a, v, b, w, cc), Combine(h1, a, v, b, w, cc));
  gk::Set_Colour(st.Cell_Colours[cell][1]);
  for (int w = l3; w <= h3; ++w)
    for (int u = l1; u <= h1; ++u) line(Combine(u, a, l2, b, w, cc), Combine(u, a, h2, b, w, cc));
  gk::Set_Colour(st.Cell_Colours[cell][2]);
  for (int u = l1; u <= h1; ++u)
    for (int v = l2; v <= h2; ++v) line(Combine(u, a, v, b, l3, cc), Combine(u, a, v, b, h3, cc));
}

void DRAW_PLOT_3D(state::Quendra_State& st) {
  const int window = gk::Current_Target();
  // Taken while the window is still the target, so that the bitmap can be given the same
  // coordinates.
  const gk::Rect units = gk::Units();
  if (st.Bitmap_3D == 0) {
    const gk::Pixel_Size size = gk::Window_Size(window);
    st.Bitmap_3D = gk::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
  }
  gk::Select_Target(st.Bitmap_3D);
  gk::Set_Units(units.x1, units.y1, units.x2, units.y2);
  gk::Clear_Area();
  gk::Set_Colour(gk::White);
  gk::Set_Fill(gk::Fill::Solid);

  const auto& spots = st.Recip.Spots;
  const int n = std::clamp(spots.N_Spots, 0, spots.Capacity());
  if (st.Show_Observed && n > 0) {
    // The intensity range covers all n spots, also those skipped below, so changing D_Min does not
    // recolour the rest.
    float i_min = spots.Values[0][3], i_max = i_min;
    std::vector<float> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const auto& v = spots.Values[static_cast<std::size_t>(i)];
      i_min = std::min(i_min, v[3]);
      i_max = std::max(i_max, v[3]);
      z[static_cast<std::size_t>(i)] = v[2];
    }
    const float width = std::abs(i_max - i_min) / Point_Classes;
    std::vector<int> order(static_cast<std::size_t>(n));
    orbelin::math::Sort_Index_R(z, n, order);
    const Projector p = Projection(st);
    // Increasing z: a spot with larger z is painted later and covers those behind it.
    for (int i : order) {
      const auto& v = spots.Values[static_cast<std::size_t>(i)];
      if (v[4] < st.Recip.D_Min || !spots.Inside[static_cast<std::size_t>(i)]) continue;
      // Equal intensities give no width: every point takes the first class.
      const int raw = width > 0.0f ? reciprocal::Nint((v[3] - i_min) / width) : 1;
      // Intensities from 10 to 30 give width 1: 30 falls in class 20, while 10 gives 0 and is
      // lifted to class 1.
      const int c = std::clamp(raw, 1, Point_Classes);
      gk::Set_Colour(st.Intensity_Colours[static_cast<std::size_t>(c - 1)]);
      // The radius follows the zoom: scale 100 gives 0.4.
      gk::Draw_Circle(p.X(v[0]), p.Y(v[1]), 0.004 * st.Plot_Scale);
    }
  }
  gk::Set_Fill(gk::Fill::Outline);
  const int cells = std::clamp(st.Recip.N_Display_Cells, 0, reciprocal::Max_Display_Cells);
  for (int c = 1; c <= cells; ++c) {
    // The axes of cell 1 appear even when its grid is switched off.
    if (c == 1) PLOT_SYSTEM_3D(st, 1);
    if (st.Plot_Cell[static_cast<std::size_t>(c - 1)]) PLOT_RECCELL_3D(st, c);
  }
  gk::Select_Target(window);
  gk::Bitmap_Put(st.Bitmap_3D, window);
}

}  // namespace visualiser::plot
