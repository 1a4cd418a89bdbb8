/*
 * Cuts the current section out of the map and draws it as contour lines, filled bands or a
 * surface, with frame and key. Draw_Contour_Section leads: Build_Section fills the section array
 * and its bounds, Level_Range and Contour_Levels turn the densities into levels, and the charts,
 * atoms, mask and frame are painted in that order. The steps pass their results through g.view, so
 * Build_Section has to run before the steps that read the section, its box or its corners.
 * Redraw_View hands view mode 4 to the isosurface drawing instead.
 */
#include "fourier/gombrix/contour_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fourier/gombrix/isosurface_view.h"
#include "fourier/gombrix/section_atoms.h"
#include "fourier/gombrix/section_text.h"
#include "fourier/gombrix/sections.h"
#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

constexpr double T = Section_Tolerance;
constexpr const char* Axis_Titles[3] = {"x/a", "y/b", "z/c"};

// A plane is never oblique here, whatever the map's flags say. The 1-based axis is clamped, so an
// axis outside 1 to 3 still reads a valid flag.
bool Oblique_Section(const Gombrix& g) {
  return !g.view.plane_mode && g.map.oblique[static_cast<std::size_t>(std::clamp(g.view.section_axis, 1, 3) - 1)];
}

std::string Format_F(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

// A point moved by a number of pixels on the screen.
guikit::Point Offset_Pixels(double x, double y, double dx, double dy) {
  // The round trip through pixels keeps ticks and label gaps the same size at any map scale. It
  // uses the units in force, so the plot's area and units must be set first; positive dy goes
  // down.
  const guikit::Point p = guikit::Units_To_Pixel(x, y);
  return guikit::Pixel_To_Units(p.x + dx, p.y + dy);
}

guikit::Line_Style Style_Of(int type) {
  switch (type) {
    case 2: return guikit::Line_Style::Dotted;
    case 3: return guikit::Line_Style::Dashed;
    case 4: return guikit::Line_Style::Dash_Dot;
    default: return guikit::Line_Style::Solid;  // 1, and 0 before the user chooses
  }
}

long Round_Half_Away(double x) { return std::lround(x); }

}  // namespace

// Neither end of the range is a level: from -1 to 20 with 20 levels the step is 21/21 = 1, giving
// 0 to 19. A count of zero or less gives an empty list.
std::vector<double> Contour_Levels(double low, double high, int count) {
  std::vector<double> levels;
  for (int k = 1; k <= count; ++k) levels.push_back(low + (high - low) * k / (count + 1));
  return levels;
}

void Build_Section(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  const Section_Axes ax = Axes_Of(v.section_axis);
  // The limits are stored as a lower and upper pair for each axis, so the upper limit of axis 1 is
  // at index 3.
  const auto lim = [&](int axis, int end) { return static_cast<double>(m.limits[static_cast<std::size_t>(2 * axis + end)]); };
  const int nh = m.grid[static_cast<std::size_t>(ax.h)], nv = m.grid[static_cast<std::size_t>(ax.v)],
            ns = m.grid[static_cast<std::size_t>(ax.s)];
  const bool oblique = Oblique_Section(g);
  if (!v.plane_mode) {
    v.h_min = lim(ax.h, 0), v.h_max = lim(ax.h, 1);
    v.v_min = lim(ax.v, 0), v.v_max = lim(ax.v, 1);
    v.s_min = lim(ax.s, 0), v.s_max = lim(ax.s, 1);
    // Steps are in fractions of the cell: limits 0 to 1 over 20 intervals give 0.05. An empty axis
    // gets step 0 instead of a division by zero.
    v.h_step = nh > 0 ? std::fabs(v.h_max - v.h_min) / nh : 0.0;
    v.v_step = nv > 0 ? std::fabs(v.v_max - v.v_min) / nv : 0.0;
    v.s_step = ns > 0 ? std::fabs(v.s_max - v.s_min) / ns : 0.0;
    // The closed grid repeats the first point at the far side, so n intervals have n + 1 points.
    v.m_h = nh + 1, v.m_v = nv + 1;
  }
  if (oblique) {
    // Layers count from 1, so layer 1 lies exactly at s_min.
    const double s = v.s_min + (Current_Layer(v) - 1) * v.s_step;
    // The corner order is a contract with the mask and the frame: 0 to 3 is the bottom edge, 0 to
    // 1 the left edge, 1 to 2 the top and 3 to 2 the right.
    const double hv[4][2] = {{v.h_min, v.v_min}, {v.h_min, v.v_max}, {v.h_max, v.v_max}, {v.h_max, v.v_min}};
    for (int c = 0; c < 4; ++c) {
      Vec3D frac{};
      frac[static_cast<std::size_t>(ax.h)] = hv[c][0];
      frac[static_cast<std::size_t>(ax.v)] = hv[c][1];
      frac[static_cast<std::size_t>(ax.s)] = s;
      const Vec3D cart = Map_Frac_To_Cart(m, frac);
      v.section_corners[static_cast<std::size_t>(c)] = {cart[static_cast<std::size_t>(ax.h)],
                                                        cart[static_cast<std::size_t>(ax.v)]};
    }
    v.x_min = v.x_max = v.section_corners[0][0];
    v.y_min = v.y_max = v.section_corners[0][1];
    for (const auto& c : v.section_corners) {
      v.x_min = std::min(v.x_min, c[0]), v.x_max = std::max(v.x_max, c[0]);
      v.y_min = std::min(v.y_min, c[1]), v.y_max = std::max(v.y_max, c[1]);
    }
    // The oblique grid has 2 * m_h - 1 points across, hence 2 * m_h - 2 intervals: 6 map intervals
    // give m_h = 7, 13 points and 12 steps. The floor of 1 avoids dividing by zero on an empty
    // grid.
    v.x_step = std::fabs(v.x_max - v.x_min) / std::max(2 * v.m_h - 2, 1);
    v.y_step = std::fabs(v.y_max - v.y_min) / std::max(2 * v.m_v - 2, 1);
  }
  if (v.plane_mode) {
    v.section_corners = {{{v.plane_u_from, v.plane_v_from},
                          {v.plane_u_from, v.plane_v_to},
                          {v.plane_u_to, v.plane_v_to},
                          {v.plane_u_to, v.plane_v_from}}};
    v.x_min = v.plane_u_from, v.x_max = v.plane_u_to, v.y_min = v.plane_v_from, v.y_max = v.plane_v_to;
    Fill_Plane_Section(g);
    return;
  }
  v.section_nx = oblique ? 2 * v.m_h - 1 : v.m_h;
  v.section_ny = oblique ? 2 * v.m_v - 1 : v.m_v;
  // Layers are added into this array, so it must start at zero on every build; otherwise a redraw
  // would pile onto the previous section.
  v.section.assign(static_cast<std::size_t>(std::max(v.section_nx, 0)) * static_cast<std::size_t>(std::max(v.section_ny, 0)),
                   0.0);
  if (nh < 1 || nv < 1 || ns < 1) return;
  std::vector<std::array<int, 2>> intervals;
  if (!v.layer_sum) {
    // Leaving sum mode also resets the stored interval count to 1.
    v.sum_count = 1;
    intervals.push_back({Current_Layer(v), Current_Layer(v)});
  } else {
    for (int k = 0; k < std::clamp(v.sum_count, 1, 2); ++k) {
      auto layer = [&](float bound) {
        // A bound becomes the nearest layer number: with step 0.05, 0.2 to 0.4 gives layers 4 to
        // 8, which are grid indices 3 to 7. The clamp to ns keeps out the closing layer, which
        // repeats layer 1 and would be counted twice. An interval whose lower layer exceeds its
        // upper adds nothing.
        return static_cast<int>(std::clamp<long>(v.s_step > 0 ? Round_Half_Away(bound / v.s_step) : 1, 1, ns));
      };
      intervals.push_back({layer(v.sum_lower[static_cast<std::size_t>(k)]), layer(v.sum_upper[static_cast<std::size_t>(k)])});
    }
  }
  const orbelin::contour::Rho_Map& closed = m.rho_closed;
  for (const auto& [first, last] : intervals)
    for (int layer = first; layer <= last; ++layer) {
      if (oblique) {
        Add_Oblique_Layer(g, layer);
        continue;
      }
      // Here the closing layer ns + 1 is allowed, so a single section can be taken at the far face
      // of the map.
      const int L = std::clamp(layer, 1, ns + 1) - 1;
      for (int j = 0; j < v.m_v; ++j)
        for (int i = 0; i < v.m_h; ++i) {
          double value = 0;
          // The map is indexed x, y, z, and each case puts the fixed layer in another place: axis
          // 1 cuts across z, 2 across x and 3 across y. Across and up then follow cyclically, for
          // example z across and x up for axis 3.
          switch (v.section_axis) {
            case 2: value = closed(L, i, j); break;
            case 3: value = closed(j, L, i); break;
            default: value = closed(i, j, L); break;
          }
          // The sign rule tests each layer's value before it is added, not the finished sum. Zero
          // counts as positive, and a rejected value leaves the point at its earlier total.
          if (v.sum_all || (v.sum_positive && value >= 0) || (v.sum_negative && value < 0))
            v.section[static_cast<std::size_t>(i + v.section_nx * j)] += value;
        }
    }
}

// The range starts inverted so that the first value replaces both ends. For a sum of layers the
// section must already be built, because its values are read here.
std::array<double, 2> Level_Range(const Gombrix& g) {
  const Contour_View& v = g.view;
  std::array<double, 2> range{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  auto span_of = [&](const auto& values) {
    for (const auto x : values) range = {std::min<double>(range[0], x), std::max<double>(range[1], x)};
  };
  if (!v.sigma_levels) {
    if (v.user_range) range = {v.density_range[0], v.density_range[1]};
    else span_of(g.map.rho.v);
  } else if (v.user_range) {
    range = {v.sigma_range[0], v.sigma_range[1]};
  } else {
    // The map's range in units of its standard deviation.
    span_of(g.map.rho.v);
    if (g.map.rho_sigma != 0.0f) range = {range[0] / g.map.rho_sigma, range[1] / g.map.rho_sigma};
  }
  // A sum can lie far outside the range of one layer, so its own extremes replace whatever was
  // chosen above, the user's range included.
  if (v.layer_sum) {
    range = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    span_of(v.section);
  }
  return range;
}

// A rectangle meets both tests and gives 2, as the bottom edge is tested first. For a hexagonal
// section with corners (0, 0), (0, 5) and (4.33, -2.5) at 0, 1 and 3, the bottom slants and the
// left edge is vertical, so the result is 1.
int Oblique_Edge_Case(const Corners& c) {
  if (std::fabs(c[0][1] - c[3][1]) <= T) return 2;
  if (std::fabs(c[0][0] - c[1][0]) <= T) return 1;
  return 0;
}

// Works by overpainting with background-coloured triangles, so it has to come after the contours
// and before the frame. Edge case 0 takes the same branch as 2.
void Mask_Oblique_Corners(const Corners& c, int edge_case) {
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Set_Colour_Index(Palette_Background);
  auto triangle = [](std::array<double, 2> a, std::array<double, 2> b, std::array<double, 2> p) {
    const double x[3] = {a[0], b[0], p[0]}, y[3] = {a[1], b[1], p[1]};
    guikit::Draw_Polygon(x, y);
  };
  if (edge_case == 1) {
    // The bottom and top edges slant: triangles against the box's bottom and top.
    for (auto [a, b] : {std::pair{c[0], c[3]}, std::pair{c[1], c[2]}}) {
      const bool bottom = a == c[0];
      const auto& low = a[1] < b[1] ? a : b;
      const auto& high = a[1] < b[1] ? b : a;
      // The third point is the corner of the box beyond the slanting edge. With the bottom edge
      // from (0, 0) to (4.33, -2.5) it is (0, -2.5); with the top edge from (0, 5) to (4.33, 2.5)
      // it is (4.33, 5).
      triangle(a, b, bottom ? std::array<double, 2>{high[0], low[1]} : std::array<double, 2>{low[0], high[1]});
    }
  } else {
    // The left and right edges slant.
    for (auto [a, b] : {std::pair{c[0], c[1]}, std::pair{c[3], c[2]}}) {
      const std::array<double, 2> p = b[0] < a[0] ? std::array<double, 2>{b[0], a[1]} : std::array<double, 2>{a[0], b[1]};
      triangle(a, b, p);
    }
  }
  // Later drawing expects outlines in the foreground colour, so both settings are put back.
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Set_Colour_Index(Palette_Foreground);
}

void Draw_Oblique_Frame(const Gombrix& g, const Corners& c) {
  const double x[5] = {c[0][0], c[1][0], c[2][0], c[3][0], c[0][0]};
  const double y[5] = {c[0][1], c[1][1], c[2][1], c[3][1], c[0][1]};
  guikit::Draw_Polyline(x, y);
  // Eleven ticks divide the bottom and the left edge into tenths, each 4 pixels long and pointing
  // away from the section.
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    const double bx = c[0][0] + t * (c[3][0] - c[0][0]), by = c[0][1] + t * (c[3][1] - c[0][1]);
    const guikit::Point down = Offset_Pixels(bx, by, 0, 4);
    guikit::Draw_Line(bx, by, down.x, down.y);
    const double lx = c[0][0] + t * (c[1][0] - c[0][0]), ly = c[0][1] + t * (c[1][1] - c[0][1]);
    const guikit::Point left = Offset_Pixels(lx, ly, -4, 0);
    guikit::Draw_Line(lx, ly, left.x, left.y);
  }
  // A plane gets its outline and ticks but no end values, since the fractional limits printed
  // below belong to a section along the axes.
  if (g.view.plane_mode) return;
  const Contour_View& v = g.view;
  guikit::Set_Justify(guikit::Justify::Centre);
  guikit::Point p = Offset_Pixels(c[0][0], c[0][1], 0, 15);
  guikit::Draw_Text(p.x, p.y, Format_F(v.h_min, 4, 1));
  p = Offset_Pixels(c[3][0], c[3][1], 0, 15);
  guikit::Draw_Text(p.x, p.y, Format_F(v.h_max, 4, 1));
  guikit::Set_Justify(guikit::Justify::Right);
  p = Offset_Pixels(c[0][0], c[0][1], -15, 0);
  guikit::Draw_Text(p.x, p.y, Format_F(v.v_min, 4, 1));
  p = Offset_Pixels(c[1][0], c[1][1], -15, 0);
  guikit::Draw_Text(p.x, p.y, Format_F(v.v_max, 4, 1));
  guikit::Set_Justify(guikit::Justify::Centre);
}

void Draw_Contour_Section(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  // With a view bitmap the whole picture is composed there and copied to the window at the end;
  // otherwise it is drawn straight into the window.
  const int target = v.view_bitmap > 0 ? v.view_bitmap : guikit::Main_Window;
  guikit::Select_Target(target);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  Set_Map_Font();
  // The plot is cleared to the background entry of the palette.
  guikit::Set_Background(guikit::Palette_Colour(Palette_Background));
  guikit::Clear_Area();
  Build_Section(g);
  const bool oblique = Oblique_Section(g);
  const Section_Axes ax = Axes_Of(v.section_axis);

  // The plot area: one Angstrom as long across as up.
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  const double W = std::max(size.width, 1), H = std::max(size.height, 1);
  // The legend narrows the plot and shifts it left: its right edge is at most 0.45 + 0.34 = 0.79
  // of the width, clear of the key that starts at 0.85.
  const double aw = (v.legends ? 0.68 : 0.75) * W, ah = 0.68 * H, cx = v.legends ? 0.45 : 0.5, cy = 0.5;
  // Half-sizes as fractions of the window, kept only when the section has no extent and no scale
  // can be worked out.
  double w = 0.25, h = 0.25;
  if (!oblique && !v.plane_mode) {
    const double lh = m.cell.Lengths[static_cast<std::size_t>(ax.h)], lv = m.cell.Lengths[static_cast<std::size_t>(ax.v)];
    const double dh = std::fabs(v.h_max - v.h_min) * lh, dv = std::fabs(v.v_max - v.v_min) * lv;
    if (dh > 0 && dv > 0) {
      // Pixels per Angstrom, the smaller of the two so that both directions fit. A 5 by 10
      // Angstrom section in a 1000 by 800 window without legend gets min(150, 54.4) = 54.4, hence
      // w = 0.136 and h = 0.34.
      const double s = std::min(aw / dh, ah / dv);
      w = dh * 0.5 * s / W, h = dv * 0.5 * s / H;
    }
  } else {
    // The box of an oblique or plane section is Cartesian already, so cell lengths do not enter.
    const double dx = std::fabs(v.x_max - v.x_min), dy = std::fabs(v.y_max - v.y_min);
    if (dx > 0 && dy > 0) {
      const double s = std::min(aw / dx, ah / dy);
      w = dx * s * 0.5 / W, h = dy * s * 0.5 / H;
    }
  }
  guikit::Set_Area(cx - w, cy - h, cx + w, cy + h);
  if (!oblique && !v.plane_mode) guikit::Set_Units(v.h_min, v.v_min, v.h_max, v.v_max);
  else guikit::Set_Units(v.x_min, v.y_min, v.x_max, v.y_max);
  // These records keep the plot's placement after the legend has reset the area and units to the
  // whole target.
  v.plot_area = {cx - w, cy - h, cx + w, cy + h};
  v.plot_units = !oblique && !v.plane_mode ? std::array<double, 4>{v.h_min, v.v_min, v.h_max, v.v_max}
                                           : std::array<double, 4>{v.x_min, v.y_min, v.x_max, v.y_max};

  const std::array<double, 2> range = Level_Range(g);
  // At least one level keeps the key's row height, 0.8 / count, finite.
  const int count = std::clamp(v.level_count, 1, Max_Levels);
  const std::vector<double> levels = Contour_Levels(range[0], range[1], count);
  for (int k = 0; k < count; ++k) v.level_value[static_cast<std::size_t>(k)] = levels[static_cast<std::size_t>(k)];
  std::vector<int> colours;
  for (int k = 0; k < count; ++k) colours.push_back(guikit::Palette_Colour(Palette_First_Level + k));
  // The bands of the filled views: above level k in level k's colour; below
  // the first level no level's colour, the background.
  std::vector<int> bands{guikit::Palette_Colour(Palette_Background)};
  // One more band than levels: the background comes first, for values below the first level.
  bands.insert(bands.end(), colours.begin(), colours.end());

  const guikit::Grid_Data grid{v.section, v.section_nx, v.section_ny};
  const std::string h_title = Axis_Titles[ax.h], v_title = Axis_Titles[ax.v];
  if (v.view_mode == 3) {
    // The transposed section: its vertical axis first.
    std::vector<double> transposed(v.section.size());
    // Point (i, j) moves from i + nx * j to j + ny * i; with nx = 5 and ny = 3, point (4, 1) goes
    // from index 9 to 13. The units and titles are swapped to match.
    for (int j = 0; j < v.section_ny; ++j)
      for (int i = 0; i < v.section_nx; ++i)
        transposed[static_cast<std::size_t>(j + v.section_ny * i)] =
            v.section[static_cast<std::size_t>(i + v.section_nx * j)];
    guikit::Set_Units(v.v_min, v.h_min, v.v_max, v.h_max);
    guikit::Set_Colour_Index(Palette_Foreground);
    guikit::Chart_Surface({transposed, v.section_ny, v.section_nx}, v.view_angles[1], v.view_angles[0], 0.5,
                          levels, bands);
    if (!v.plane_mode) {
      guikit::Chart_Title(v_title + " / " + h_title + " / Density");
    }
  } else {
    if (v.view_mode == 2) {
      guikit::Chart_Filled_Contour(grid, levels, bands);
    } else {
      // Each level is drawn by its own call, because line style and width are settings that hold
      // for a whole call.
      for (int k = 0; k < count; ++k) {
        const auto& style = g.settings.level_line[static_cast<std::size_t>(k)];
        guikit::Set_Line_Style(Style_Of(style[1]));
        guikit::Set_Line_Width(std::max(style[2], 1));
        guikit::Chart_Contour(grid, std::span<const double>(&levels[static_cast<std::size_t>(k)], 1),
                              std::span<const int>(&colours[static_cast<std::size_t>(k)], 1));
      }
      // Without this reset the frame and axes would take the last level's line style and width.
      guikit::Set_Line_Style(guikit::Line_Style::Solid);
      guikit::Set_Line_Width(1);
    }
    // Atoms go under the mask, so parts of them in a blanked corner disappear with the contours;
    // the frame then goes on top of both.
    if (v.atoms_shown) Draw_Section_Atoms(g);
    if (oblique) Mask_Oblique_Corners(v.section_corners, Oblique_Edge_Case(v.section_corners));
    guikit::Set_Colour_Index(Palette_Foreground);
    if (!oblique && !v.plane_mode) {
      // The plot border: the cell's outline on a section of the whole cell.
      guikit::Set_Fill(guikit::Fill::Outline);
      guikit::Draw_Rectangle(v.h_min, v.v_min, v.h_max, v.v_max);
      guikit::Chart_Axes({h_title}, {v_title});
    } else {
      Draw_Oblique_Frame(g, v.section_corners);
      if (!v.plane_mode) guikit::Chart_Axes({h_title}, {v_title});
    }
  }
  if (v.legends) {
    std::string title = m.title;
    // A title of blanks only becomes empty: the search finds nothing, and its result plus one
    // wraps to 0.
    title.erase(title.find_last_not_of(' ') + 1);
    guikit::Set_Area(0, 0, 1, 1);
    guikit::Set_Units(0, 0, 1, 1);
    guikit::Set_Justify(guikit::Justify::Left);
    guikit::Set_Colour_Index(Palette_Foreground);
    guikit::Draw_Text(0.05, 0.95, title);
    // The key from 0.85 to 0.98 of the width: each level's colour and its
    // value, right-aligned in a font that fits the key's rows.
    const double step = 0.8 / count;
    // The text shrinks with the rows: 20 levels give a step of 0.04 and a height of 0.024, while 3
    // levels stay at the cap of 0.025.
    const double key_h = std::min(0.025, 0.6 * step);
    guikit::Set_Font("101", guikit::Font_Style::Normal, 0.009, key_h);
    for (int k = 0; k < count; ++k) {
      // The lowest level is in the top row; with 20 levels the row centres run from 0.88 down to
      // 0.12.
      const double y = 0.9 - (k + 0.5) * step;
      guikit::Set_Fill(guikit::Fill::Solid);
      guikit::Set_Colour(colours[static_cast<std::size_t>(k)]);
      guikit::Draw_Rectangle(0.85, y - 0.3 * step, 0.88, y + 0.3 * step);
      guikit::Set_Fill(guikit::Fill::Outline);
      guikit::Set_Colour_Index(Palette_Foreground);
      std::string label = Format_F(levels[static_cast<std::size_t>(k)], 10, 3);
      label.resize(15, ' ');
      guikit::Set_Justify(guikit::Justify::Right);
      guikit::Draw_Text(0.98, y - 0.3 * key_h, orbelin::text::Trim(label));
    }
    // The key changed the font and justification, and both are restored for whatever is drawn
    // next.
    Set_Map_Font();
    guikit::Set_Justify(guikit::Justify::Centre);
  }
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Select_Target(guikit::Main_Window);
  if (target != guikit::Main_Window) guikit::Bitmap_Put(target, guikit::Main_Window);
  Section_Status_Text(g);
}

void Redraw_View(Gombrix& g) {
  if (g.view.view_mode == 4) Draw_Iso_View(g);
  else Draw_Contour_Section(g);
}

void Toggle_Atoms(Gombrix& g) {
  Contour_View& v = g.view;
  if (!v.atoms_shown) {
    // Atoms are not drawn on the surface view, so its menu entry is disabled while they are shown.
    // When v.pointer is set, that entry is left alone.
    if (!v.pointer) guikit::Menu_Set_Enabled(Cmd_Contour_3D, false);
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, guikit::Button_No,
                        "Do you want plot also Peaks? ", "Showing Peaks");
    // The answer decides about the peaks only; the atoms are switched on whichever button closes
    // the question.
    v.peaks_shown = guikit::Last_Button() == guikit::Button_Yes;
    guikit::Menu_Set_Checked(Cmd_Show_Atoms, true);
    v.atoms_shown = true;
  } else {
    if (!v.pointer) guikit::Menu_Set_Enabled(Cmd_Contour_3D, true);
    guikit::Menu_Set_Checked(Cmd_Show_Atoms, false);
    v.atoms_shown = false;
  }
  Draw_Contour_Section(g);
}

}  // namespace fourier::gombrix
