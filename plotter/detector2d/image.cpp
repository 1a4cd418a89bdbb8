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
  const int ncols = static_cast<int>(d.Image_X.size()), nrows = static_cast<int>(d.Image_Y.size());
  // Index ranges of the window, kept inside the image.
  int i1 = 1, i2 = ncols, j1 = 1, j2 = nrows;
  if (!d.Reciprocal_View) {
    i1 = static_cast<int>(std::lround(x_min));
    i2 = static_cast<int>(std::lround(x_max));
    j1 = static_cast<int>(std::lround(y_min));
    j2 = static_cast<int>(std::lround(y_max));
  } else if (ncols > 0 && nrows > 0) {
    i1 = orbelin::math::Locate_Sorted_All(d.Image_X, x_min);
    i2 = orbelin::math::Locate_Sorted_All(d.Image_X, x_max);
    j1 = orbelin::math::Locate_Sorted_All(d.Image_Y, y_min);
    j2 = orbelin::math::Locate_Sorted_All(d.Image_Y, y_max);
  }
  i1 = std::clamp(i1, 1, std::max(ncols, 1));
  i2 = std::clamp(i2, i1, std::max(ncols, 1));
  j1 = std::clamp(j1, 1, std::max(nrows, 1));
  j2 = std::clamp(j2, j1, std::max(nrows, 1));
  const int nx = i2 - i1 + 1, ny = j2 - j1 + 1;

  guikit::Select_Target(d.Win2D_Graph);
  if (d.Graph_Bitmap != 0) guikit::Bitmap_Destroy(d.Graph_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(d.Win2D_Graph);
  d.Graph_Bitmap = guikit::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
  guikit::Select_Target(d.Graph_Bitmap);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
  Zone_Record& z = Zone(d, 1);
  z.pairs[Zone_Record::Units_X] = {u.x1, u.x2};
  z.pairs[Zone_Record::Units_Y] = {u.y1, u.y2};
  guikit::Rect& a = st.Graph_Area;
  a.x1 = a.y1;
  a.x2 = 1.0 - a.y1;
  const Plotter_Preferences& pr = st.prefs;
  const double W = u.x2, H = u.y2;
  guikit::Set_Background(pr.contour_background);
  guikit::Clear_Area();
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Set_Colour(pr.contour_foreground);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
  guikit::Set_Units(x_min, y_min, x_max, y_max);

  // The block of the window, handed to the contouring whole.
  std::vector<double> work;
  work.reserve(static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0)));
  double zmin = std::numeric_limits<double>::infinity(), zmax = -zmin;
  if (ncols > 0 && nrows > 0 && d.Image_Counts.size() >= static_cast<std::size_t>(ncols) * nrows)
    for (int j = j1; j <= j2; ++j)
      for (int i = i1; i <= i2; ++i) {
        const double v = d.Image_Counts[at(i - 1, j - 1, ncols)];
        work.push_back(v);
        zmin = std::min(zmin, v);
        zmax = std::max(zmax, v);
      }
  if (work.empty()) zmin = zmax = 0;
  z.pairs[Zone_Record::Plot_Area_X] = {a.x1, a.x2};
  z.pairs[Zone_Record::Plot_Area_Y] = {a.y1, a.y2};
  z.pairs[Zone_Record::Plot_X] = {x_min, x_max};
  z.pairs[Zone_Record::Plot_Y] = {y_min, y_max};
  z.pairs[Zone_Record::Z] = {zmin, zmax};

  Plotter_Preferences& prefs = st.prefs;
  if (!work.empty()) {
    const guikit::Grid_Data grid{work, nx, ny};
    auto levels = [&](int count) {
      std::vector<double> l;
      for (int k = 1; k <= count; ++k) l.push_back(zmin + k * (zmax - zmin) / (count + 1));
      return l;
    };
    switch (prefs.contour_type) {
      case 1:
      case 2: {
        const auto l = levels(10);
        std::vector<int> colours(10, guikit::Black);
        colours[0] = prefs.contour_min_colour;
        colours[1] = prefs.contour_max_colour;
        guikit::Set_Line_Width(prefs.contour_type == 1 ? 1 : 2);
        guikit::Chart_Contour(grid, l, colours);
        guikit::Set_Line_Width(1);
        break;
      }
      case 3:
      case 4: {
        const auto l = levels(prefs.contour_type == 3 ? 10 : 30);
        guikit::Chart_Filled_Contour(
            grid, l, Graded_Colours(prefs.contour_min_colour, prefs.contour_max_colour, static_cast<int>(l.size()) + 1));
        break;
      }
      case 5: {
        prefs.contour_levels = std::clamp(prefs.contour_levels, 3, 50);
        prefs.contour_granularity = std::clamp(prefs.contour_granularity, 4, 20) / 4 * 4;
        const int g = prefs.contour_granularity;
        std::vector<double> l;
        for (int k = 1; k < g; ++k) l.push_back(zmin + k * (zmax - zmin) / g);
        std::vector<int> colours(prefs.contour_fill_colours.begin(), prefs.contour_fill_colours.begin() + g);
        guikit::Chart_Filled_Contour(grid, l, colours);
        // The colour scale beside the map.
        guikit::Set_Area(0, 0, 1, 1);
        guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
        const Scale_Style& s = prefs.scale_y;
        Set_Preference_Font(s.font, s.style, static_cast<int>(std::lround(0.8 * s.size)));
        Draw_Colour_Key(colours, (a.x2 + 0.01) * W, a.y1 * H, (a.y2 - a.y1) * H / g, W, s.colour);
        guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
        guikit::Set_Units(x_min, y_min, x_max, y_max);
        break;
      }
      default:
        break;
    }
  }
  // The title, left, centred or right above the plot.
  const Text_Style& t = prefs.title_text;
  if (t.position >= 2 && t.position <= 4) {
    guikit::Set_Area(0, 0, 1, 1);
    guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
    Set_Preference_Font(t.font, t.style, t.size);
    guikit::Set_Colour(t.colour);
    const guikit::Justify j =
        t.position == 2 ? guikit::Justify::Left : t.position == 3 ? guikit::Justify::Centre : guikit::Justify::Right;
    guikit::Set_Justify(j);
    const double x = t.position == 2 ? a.x1 * W : t.position == 3 ? 0.5 * (a.x1 + a.x2) * W : a.x2 * W;
    guikit::Draw_Text(x, (a.y2 + 0.03) * H, std::string(orbelin::text::Trim_Right(d.Plot_Title)));
    guikit::Set_Justify(guikit::Justify::Left);
    guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
    guikit::Set_Units(x_min, y_min, x_max, y_max);
  }
  std::string xt = "X-Horizontal PIXEL", yt = "Y-Vertical PIXEL";
  if (d.Reciprocal_View) {
    xt = d.View_L || d.View_K ? " H-(r.l.u.)" : " K-(r.l.u.)";
    yt = !d.View_L ? " L-(r.l.u.)" : " K-(r.l.u.)";
  }
  guikit::Set_Colour(prefs.scale_x.colour);
  Set_Preference_Font(prefs.scale_x.font, prefs.scale_x.style, prefs.scale_x.size);
  guikit::Chart_Axes({xt}, {yt});
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
  guikit::Set_Colour(guikit::Black);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Select_Target(d.Win2D_Graph);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
  guikit::Bitmap_Put(d.Graph_Bitmap, d.Win2D_Graph);
}

}  // namespace plotter::detector2d
