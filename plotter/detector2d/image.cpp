// The maps of the detector mode: the image of a frame, of the sum of a
// numor's frames or of a plane of the reciprocal-space grid, its intensity
// scale, and its drawing as contour lines or filled contours with titles,
// axes and a colour scale.
#include <algorithm>
#include <cmath>
#include <limits>

#include "guikit/charts.h"
#include "guikit/format.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/colour_key.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/graph2d.h"

namespace plotter::detector2d {

namespace {

std::size_t at(int i, int j, int ncols) {  // 0-based column and row
  return static_cast<std::size_t>(j) * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(i);
}

// The three axes of the plane of the viewing axis: columns, rows, slices.
struct Plane {
  const std::vector<float>* columns;
  const std::vector<float>* rows;
  const std::vector<float>* slices;
  int nc, nr, ns;
  char axis;
};
Plane plane_of(const Detector2D_State& d) {
  const auto& n = d.Grid_Ndiv;
  if (d.View_L) return {&d.Grid_QH, &d.Grid_QK, &d.Grid_QL, n[0], n[1], n[2], 'L'};
  if (d.View_K) return {&d.Grid_QH, &d.Grid_QL, &d.Grid_QK, n[0], n[2], n[1], 'K'};
  return {&d.Grid_QK, &d.Grid_QL, &d.Grid_QH, n[1], n[2], n[0], 'H'};
}

float grid_value(const Detector2D_State& d, int h, int k, int l) {
  const std::size_t nh = static_cast<std::size_t>(d.Grid_Ndiv[0]),
                    nk = static_cast<std::size_t>(d.Grid_Ndiv[1]);
  return d.Grid_Intensity[(static_cast<std::size_t>(l) * nk + static_cast<std::size_t>(k)) * nh +
                          static_cast<std::size_t>(h)];
}


}  // namespace

void Apply_Intensity_Scale(Detector2D_State& d) {
  for (float& v : d.Image_Counts) {
    if (d.Intensity_Scale == 1)
      v = v >= 1.0f ? std::log(v) : 0.0f;
    else if (d.Intensity_Scale == 2)
      v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

void Build_Frame_Image(Detector2D_State& d) {
  std::fill(d.Image_Counts.begin(), d.Image_Counts.end(), 0.0f);
  const int nx = d.Det_Nx, ny = d.Det_Ny;
  if (d.Current_Numor < 1 || d.Current_Numor > static_cast<int>(d.Numor_List.size()) || nx <= 0 ||
      ny <= 0)
    return;
  if (d.Image_Counts.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
    d.Image_Counts.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  const auto& n = d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)];
  const int first = d.Projection_On ? 1 : d.Current_Frame;
  const int last = d.Projection_On ? n.counts.cols() : d.Current_Frame;
  // A numor with fewer pixels than the detector fills what it holds.
  const std::size_t pixels = std::min(d.Image_Counts.size(), static_cast<std::size_t>(n.counts.rows()));
  for (int frame = std::max(first, 1); frame <= std::min(last, n.counts.cols()); ++frame) {
    const auto counts = orbelin::instrument::Column(n.counts, frame - 1);
    for (std::size_t p = 0; p < pixels; ++p) d.Image_Counts[p] += counts[p];
  }
  Apply_Intensity_Scale(d);
}

void Reciprocal_Cut(Detector2D_State& d) {
  const Plane p = plane_of(d);
  d.Image_Counts.clear();
  d.Image_X.clear();
  d.Image_Y.clear();
  if (p.nc < 1 || p.nr < 1 || p.ns < 1 || d.Grid_Intensity.empty()) {
    d.Pixels_by_Frame = 0;
    return;
  }
  d.Image_Counts.assign(static_cast<std::size_t>(p.nc) * static_cast<std::size_t>(p.nr), 0.0f);
  const int slice = std::clamp(d.Current_Frame, 1, p.ns) - 1;
  for (int b = 0; b < p.nr; ++b)
    for (int a = 0; a < p.nc; ++a) {
      auto value = [&](int s) {
        switch (p.axis) {
          case 'L': return grid_value(d, a, b, s);
          case 'K': return grid_value(d, a, s, b);
          default: return grid_value(d, s, a, b);
        }
      };
      float v = 0;
      if (d.Projection_On)
        for (int s = 0; s < p.ns; ++s) v += value(s);
      else
        v = value(slice);
      d.Image_Counts[at(a, b, p.nc)] = v;
    }
  d.Image_X.assign(p.columns->begin(), p.columns->begin() + p.nc);
  d.Image_Y.assign(p.rows->begin(), p.rows->begin() + p.nr);
  d.Pixels_by_Frame = p.nc * p.nr;
  d.Image_Xmin = d.Image_X.front();
  d.Image_Xmax = d.Image_X.back();
  d.Image_Ymin = d.Image_Y.front();
  d.Image_Ymax = d.Image_Y.back();
  Apply_Intensity_Scale(d);
}

void Contour_Plot_2D(Plotter_State& st, Detector2D_State& d) {
  std::string title;
  if (d.Reciprocal_View) {
    const Plane p = plane_of(d);
    const std::string axis(1, p.axis);
    if (d.Projection_On) {
      title = "Reciprocal Space contour plot projection along " + axis + ":";
    } else {
      const int s = d.Current_Frame;
      const float q = s >= 1 && s <= static_cast<int>(p.slices->size())
                          ? (*p.slices)[static_cast<std::size_t>(s - 1)]
                          : 0.0f;
      title = "Reciprocal Space contour plot cut at q" + axis + ":" + guikit::Format_Real(q, "(F8.3)");
    }
    Reciprocal_Cut(d);
  } else {
    const int numor = d.Current_Numor >= 1 && d.Current_Numor <= static_cast<int>(d.Numor_List.size())
                          ? d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)].numor
                          : 0;
    title = d.Projection_On ? "2D contour plot of projection for all frames"
                            : "2D contour plot, Numor: " + guikit::Format_Integer(numor, "(I7)") +
                                  "  Frame: " + guikit::Format_Integer(d.Current_Frame, "(I3)");
    Build_Frame_Image(d);
  }
  d.Plot_Title = title;
  Draw_Frame_Image(st, d, d.Image_Xmin, d.Image_Xmax, d.Image_Ymin, d.Image_Ymax);
  d.Plot_Ready = true;
}

bool In_Plot_Limits(const Plotter_State& st, float x, float y) {
  return st.Plot_XMin <= x && x <= st.Plot_XMax && st.Plot_YMin <= y && y <= st.Plot_YMax;
}

namespace {

// ------------------------------------------------------------ the frame image's parts

// The window of the image in data units.
struct Image_Window {
  float x_min, x_max, y_min, y_max;
};

// The 1-based column and row ranges of the image inside a window.
struct Index_Range {
  int i1, i2, j1, j2;
  int nx() const { return i2 - i1 + 1; }
  int ny() const { return j2 - j1 + 1; }
};

// Pixels of the detector are whole numbers; the nodes of a reciprocal plane
// are looked up.  The ranges are kept inside the image.
Index_Range window_indices(const Detector2D_State& d, const Image_Window& w) {
  const int ncols = static_cast<int>(d.Image_X.size()), nrows = static_cast<int>(d.Image_Y.size());
  Index_Range r{1, ncols, 1, nrows};
  if (!d.Reciprocal_View) {
    r.i1 = static_cast<int>(std::lround(w.x_min));
    r.i2 = static_cast<int>(std::lround(w.x_max));
    r.j1 = static_cast<int>(std::lround(w.y_min));
    r.j2 = static_cast<int>(std::lround(w.y_max));
  } else if (ncols > 0 && nrows > 0) {
    r.i1 = orbelin::math::Locate_Sorted_All(d.Image_X, w.x_min);
    r.i2 = orbelin::math::Locate_Sorted_All(d.Image_X, w.x_max);
    r.j1 = orbelin::math::Locate_Sorted_All(d.Image_Y, w.y_min);
    r.j2 = orbelin::math::Locate_Sorted_All(d.Image_Y, w.y_max);
  }
  r.i1 = std::clamp(r.i1, 1, std::max(ncols, 1));
  r.i2 = std::clamp(r.i2, r.i1, std::max(ncols, 1));
  r.j1 = std::clamp(r.j1, 1, std::max(nrows, 1));
  r.j2 = std::clamp(r.j2, r.j1, std::max(nrows, 1));
  return r;
}

// The counts of the window, row by row, and their extremes (0 and 0 when
// there are none).
struct Window_Block {
  std::vector<double> values;
  double zmin = std::numeric_limits<double>::infinity(), zmax = -std::numeric_limits<double>::infinity();
};
Window_Block window_block(const Detector2D_State& d, const Index_Range& r) {
  const int ncols = static_cast<int>(d.Image_X.size()), nrows = static_cast<int>(d.Image_Y.size());
  Window_Block b;
  b.values.reserve(static_cast<std::size_t>(std::max(r.nx(), 0)) * static_cast<std::size_t>(std::max(r.ny(), 0)));
  if (ncols > 0 && nrows > 0 && d.Image_Counts.size() >= static_cast<std::size_t>(ncols) * nrows)
    for (int j = r.j1; j <= r.j2; ++j)
      for (int i = r.i1; i <= r.i2; ++i) {
        const double v = d.Image_Counts[at(i - 1, j - 1, ncols)];
        b.values.push_back(v);
        b.zmin = std::min(b.zmin, v);
        b.zmax = std::max(b.zmax, v);
      }
  if (b.values.empty()) b.zmin = b.zmax = 0;
  return b;
}

// Drawing in window units over the whole target, or in data units inside
// the plot area.
void whole_target_units(const Plotter_State& st) {
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
}
void plot_area_units(const Plotter_State& st, const Image_Window& w) {
  const guikit::Rect& a = st.Graph_Area;
  guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
  guikit::Set_Units(w.x_min, w.y_min, w.x_max, w.y_max);
}

// A fresh bitmap of the graph window's size, a square plot area filled in
// the foreground, and the plot area's data units.
void begin_image_bitmap(Plotter_State& st, Detector2D_State& d, const Image_Window& w) {
  guikit::Select_Target(d.Win2D_Graph);
  if (d.Graph_Bitmap != 0) guikit::Bitmap_Destroy(d.Graph_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(d.Win2D_Graph);
  d.Graph_Bitmap = guikit::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
  guikit::Select_Target(d.Graph_Bitmap);
  const guikit::Rect& u = st.Window_Units;
  whole_target_units(st);
  Zone_Record& z = Zone(d, 1);
  z.pairs[Zone_Record::Units_X] = {u.x1, u.x2};
  z.pairs[Zone_Record::Units_Y] = {u.y1, u.y2};
  guikit::Rect& a = st.Graph_Area;
  a.x1 = a.y1;
  a.x2 = 1.0 - a.y1;
  const double W = u.x2, H = u.y2;
  guikit::Set_Background(st.prefs.contour_background);
  guikit::Clear_Area();
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Set_Colour(st.prefs.contour_foreground);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Fill(guikit::Fill::Outline);
  plot_area_units(st, w);
}

void record_plot_zone(const Plotter_State& st, Detector2D_State& d, const Image_Window& w, const Window_Block& b) {
  const guikit::Rect& a = st.Graph_Area;
  Zone_Record& z = Zone(d, 1);
  z.pairs[Zone_Record::Plot_Area_X] = {a.x1, a.x2};
  z.pairs[Zone_Record::Plot_Area_Y] = {a.y1, a.y2};
  z.pairs[Zone_Record::Plot_X] = {w.x_min, w.x_max};
  z.pairs[Zone_Record::Plot_Y] = {w.y_min, w.y_max};
  z.pairs[Zone_Record::Z] = {b.zmin, b.zmax};
}

// `count` levels evenly between the block's extremes, the extremes left out.
std::vector<double> even_levels(const Window_Block& b, int count) {
  std::vector<double> l;
  for (int k = 1; k <= count; ++k) l.push_back(b.zmin + k * (b.zmax - b.zmin) / (count + 1));
  return l;
}

// Ten contour lines, thin or thick, the lowest two in the preference's
// colours and the others black.
void draw_contour_lines(const Plotter_Preferences& prefs, const guikit::Grid_Data& grid, const Window_Block& b) {
  const auto l = even_levels(b, 10);
  std::vector<int> colours(10, guikit::Black);
  colours[0] = prefs.contour_min_colour;
  colours[1] = prefs.contour_max_colour;
  guikit::Set_Line_Width(prefs.contour_type == 1 ? 1 : 2);
  guikit::Chart_Contour(grid, l, colours);
  guikit::Set_Line_Width(1);
}

// Ten or thirty filled levels graded between the preference's colours.
void draw_graded_contours(const Plotter_Preferences& prefs, const guikit::Grid_Data& grid, const Window_Block& b) {
  const auto l = even_levels(b, prefs.contour_type == 3 ? 10 : 30);
  guikit::Chart_Filled_Contour(
      grid, l, Graded_Colours(prefs.contour_min_colour, prefs.contour_max_colour, static_cast<int>(l.size()) + 1));
}

// Filled levels in the user's own colours (their number and the levels
// kept inside their limits), with the colour scale beside the map.
void draw_custom_contours(Plotter_State& st, const Image_Window& w, const guikit::Grid_Data& grid,
                          const Window_Block& b) {
  Plotter_Preferences& prefs = st.prefs;
  const guikit::Rect& a = st.Graph_Area;
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  prefs.contour_levels = std::clamp(prefs.contour_levels, 3, 50);
  prefs.contour_granularity = std::clamp(prefs.contour_granularity, 4, 20) / 4 * 4;
  const int g = prefs.contour_granularity;
  std::vector<double> l;
  for (int k = 1; k < g; ++k) l.push_back(b.zmin + k * (b.zmax - b.zmin) / g);
  std::vector<int> colours(prefs.contour_fill_colours.begin(), prefs.contour_fill_colours.begin() + g);
  guikit::Chart_Filled_Contour(grid, l, colours);
  whole_target_units(st);
  const Scale_Style& s = prefs.scale_y;
  Set_Preference_Font(s.font, s.style, static_cast<int>(std::lround(0.8 * s.size)));
  Draw_Colour_Key(colours, (a.x2 + 0.01) * W, a.y1 * H, (a.y2 - a.y1) * H / g, W, s.colour);
  plot_area_units(st, w);
}

// The map in the preference's contour type.
void draw_contours(Plotter_State& st, const Image_Window& w, const Index_Range& r, const Window_Block& b) {
  const guikit::Grid_Data grid{b.values, r.nx(), r.ny()};
  switch (st.prefs.contour_type) {
    case 1:
    case 2: draw_contour_lines(st.prefs, grid, b); break;
    case 3:
    case 4: draw_graded_contours(st.prefs, grid, b); break;
    case 5: draw_custom_contours(st, w, grid, b); break;
    default: break;
  }
}

// The title, left, centred or right above the plot.
void draw_image_title(const Plotter_State& st, const Detector2D_State& d, const Image_Window& w) {
  const Text_Style& t = st.prefs.title_text;
  if (t.position < 2 || t.position > 4) return;
  const guikit::Rect& a = st.Graph_Area;
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  whole_target_units(st);
  Set_Preference_Font(t.font, t.style, t.size);
  guikit::Set_Colour(t.colour);
  const guikit::Justify j =
      t.position == 2 ? guikit::Justify::Left : t.position == 3 ? guikit::Justify::Centre : guikit::Justify::Right;
  guikit::Set_Justify(j);
  const double x = t.position == 2 ? a.x1 * W : t.position == 3 ? 0.5 * (a.x1 + a.x2) * W : a.x2 * W;
  guikit::Draw_Text(x, (a.y2 + 0.03) * H, std::string(orbelin::text::Trim_Right(d.Plot_Title)));
  guikit::Set_Justify(guikit::Justify::Left);
  plot_area_units(st, w);
}

// The axes with their titles (pixels, or the reciprocal axes of the plane),
// and the plot area's border.
void draw_image_axes(const Plotter_State& st, const Detector2D_State& d) {
  const Plotter_Preferences& prefs = st.prefs;
  std::string xt = "X-Horizontal PIXEL", yt = "Y-Vertical PIXEL";
  if (d.Reciprocal_View) {
    xt = d.View_L || d.View_K ? " H-(r.l.u.)" : " K-(r.l.u.)";
    yt = !d.View_L ? " L-(r.l.u.)" : " K-(r.l.u.)";
  }
  guikit::Set_Colour(prefs.scale_x.colour);
  Set_Preference_Font(prefs.scale_x.font, prefs.scale_x.style, prefs.scale_x.size);
  guikit::Chart_Axes({xt}, {yt});
  whole_target_units(st);
  const guikit::Rect& a = st.Graph_Area;
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  guikit::Set_Colour(guikit::Black);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
}

void show_image_bitmap(const Plotter_State& st, const Detector2D_State& d) {
  guikit::Select_Target(d.Win2D_Graph);
  whole_target_units(st);
  guikit::Bitmap_Put(d.Graph_Bitmap, d.Win2D_Graph);
}

}  // namespace

void Draw_Frame_Image(Plotter_State& st, Detector2D_State& d, float x_min, float x_max, float y_min,
                      float y_max) {
  // A window without extent (no detector chosen yet, a single node) is
  // given one unit, so that units and axes stay finite.
  if (!(x_max > x_min)) x_max = x_min + 1;
  if (!(y_max > y_min)) y_max = y_min + 1;
  st.Plot_XMin = x_min;
  st.Plot_XMax = x_max;
  st.Plot_YMin = y_min;
  st.Plot_YMax = y_max;
  const Image_Window w{x_min, x_max, y_min, y_max};
  const Index_Range r = window_indices(d, w);
  begin_image_bitmap(st, d, w);
  // The block of the window, handed to the contouring whole.
  const Window_Block b = window_block(d, r);
  record_plot_zone(st, d, w, b);
  if (!b.values.empty()) draw_contours(st, w, r, b);
  draw_image_title(st, d, w);
  draw_image_axes(st, d);
  show_image_bitmap(st, d);
}

}  // namespace plotter::detector2d
