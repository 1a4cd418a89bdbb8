/*
 * Turns data into calls on the kit's drawing functions, placed in the units of the current area,
 * which the caller must have set up beforehand. The functions that set colours, fills or
 * justification hold a Keep_Attributes for their whole run, so the caller's pen comes back on each
 * way out; the plain curve functions draw with that pen as it is. Contours work cell by cell on a
 * Grid_Data, as line segments or as clipped polygons. Surfaces and stacked curves are projected by
 * a View_Box and painted from far to near, so the order of drawing decides what stays visible.
 */
#include "guikit/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "guikit/format.h"
#include "guikit/graphics.h"
#include "guikit/kit_state.h"
#include "orbelin/text/string_utilities.h"

namespace guikit {

namespace {

// The current attributes, put back when a chart call has changed them.
struct Keep_Attributes {
  // Copied when the guard is built, so it must be declared before the first Set_ call of a
  // function. Only Kit().att is put back.
  Draw_Attributes saved = Kit().att;
  ~Keep_Attributes() { Kit().att = saved; }
};

// Units per fraction of the target along x and y in the current area.
struct Frame {
  // A snapshot: a Frame built before a change of area or units keeps the old ones. With units 0 to
  // 100 over an area from 0.2 to 0.7 of the target, per_x() is 200. An area of no extent divides
  // by 1 instead of 0. The results are negative when the units run backwards, which is why callers
  // take std::abs of the character sizes.
  Rect a = Area(), u = Units();
  double per_x() const { return (u.x2 - u.x1) / (a.x2 - a.x1 == 0 ? 1 : a.x2 - a.x1); }
  double per_y() const { return (u.y2 - u.y1) / (a.y2 - a.y1 == 0 ? 1 : a.y2 - a.y1); }
  double char_h() const { return Kit().att.char_height * per_y(); }
  double char_w() const { return Kit().att.char_width * per_x(); }
};

// Index 0 falls on u.x1 and nx - 1 on u.x2. The index is a double because contour crossings lie
// between grid points: with nx = 5 and units 0 to 100, i = 1.5 gives 37.5.
double grid_x(const Rect& u, const Grid_Data& g, double i) {
  return u.x1 + i * (u.x2 - u.x1) / std::max(g.nx - 1, 1);
}
double grid_y(const Rect& u, const Grid_Data& g, double j) {
  return u.y1 + j * (u.y2 - u.y1) / std::max(g.ny - 1, 1);
}
// Row by row, with i running fastest. There is no range check, so grid_ok must have passed first.
double value(const Grid_Data& g, int i, int j) {
  return g.values[static_cast<std::size_t>(j) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(i)];
}
// A cell needs two points each way. The counts are tested before the casts, so a negative one
// cannot turn into a huge size. Surplus values are accepted and ignored.
bool grid_ok(const Grid_Data& g) {
  return g.nx >= 2 && g.ny >= 2 &&
         g.values.size() >= static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
}

struct Vertex {
  double x, y, v;
};

// The part of a polygon where lo <= v (keep_above) or v < hi.
std::vector<Vertex> clip(const std::vector<Vertex>& p, double level, bool keep_above) {
  // One pass around the closed outline: corners inside are kept, and a new vertex is put wherever
  // an edge crosses the level. The result may be empty or have more corners than p. A value equal
  // to the level counts as above, so two neighbouring bands never both claim it.
  std::vector<Vertex> out;
  auto inside = [&](const Vertex& q) { return keep_above ? q.v >= level : q.v < level; };
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vertex& a = p[i];
    const Vertex& b = p[(i + 1) % p.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      // The ends lie on different sides of the level, so b.v - a.v is not zero. From 2 to 6 at
      // level 3, t is 0.25. The new vertex gets the level itself as its value, not an interpolated
      // one, so that a later clip sees no rounding error.
      double t = (level - a.v) / (b.v - a.v);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), level});
    }
  }
  return out;
}

}  // namespace

namespace {

// The values of [lo, hi] at multiples of step.
std::vector<double> ticks_at(double lo, double hi, double step) {
  std::vector<double> t;
  // The slack of 1e-9 of a step keeps an end of the range that rounding has pushed just past a
  // multiple; the loop's upper limit has the same.
  const double first = std::ceil(lo / step - 1e-9);
  for (double k = first; k * step <= hi + step * 1e-9; ++k) {
    // Multiplied afresh for each tick, so errors don't add up. Values next to zero, negative zero
    // among them, become a plain 0, which keeps "-0" out of the labels.
    const double v = k * step;
    t.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
  }
  return t;
}

}  // namespace

// An empty list comes back for a reversed, empty or non-finite range, so callers must cope with
// having no ticks. The interval count is a wish, since only steps of 1, 2 or 5 times a power of
// ten are tried.
std::vector<double> Nice_Ticks(double lo, double hi, int intervals) {
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return {};
  // The wanted count of numbers: 5 to 10, or about intervals + 1 when given.
  const int fewest = intervals > 0 ? intervals + 1 : 5, most = intervals > 0 ? intervals + 1 : 10;
  // How far a count lies outside the wanted range, 0 when within it.
  auto miss = [&](std::size_t n) {
    const int k = static_cast<int>(n);
    return k < fewest ? fewest - k : k > most ? k - most : 0;
  };
  // The round steps from five times the range's power of ten down to a
  // tenth of it (which gives at least ten numbers): the first, largest,
  // step that misses the count least.
  const double p = std::pow(10.0, std::floor(std::log10(hi - lo)));
  // For 0 to 100, p is 100 and the steps 500, 200, 100, 50, 20 and 10 give 1, 1, 2, 3, 6 and 11
  // numbers. Step 20 is the first to miss by 0 and wins.
  std::vector<double> best;
  int best_miss = 0;
  for (double scale : {1.0, 0.1}) {
    for (double m : {5.0, 2.0, 1.0}) {
      std::vector<double> t = ticks_at(lo, hi, m * p * scale);
      const int off = miss(t.size());
      // The strict comparison keeps the larger step on a tie, as the steps are tried in falling
      // order. An empty list is replaced by whatever comes next: from 11 to 14, step 5 finds no
      // multiple at all.
      if (best.empty() || off < best_miss) {
        best = std::move(t);
        best_miss = off;
      }
    }
  }
  return best;
}

// A given format overrides everything else, with its leading blanks removed. Otherwise the step
// sets the decimals, so that all ordinary numbers of one axis show the same count.
std::string Tick_Text(double v, double step, std::string_view format) {
  if (!format.empty()) return std::string(orbelin::text::Trim_Left(Format_Real(v, format)));
  char buf[40];
  if (std::abs(v) >= 1e6 || (v != 0 && std::abs(v) < 1e-4)) {
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
  }
  // A step of 0.05 has the logarithm -1.3, floored to -2, hence two decimals. The 1e-9 stops a
  // step of 0.1 that subtraction has left slightly small from getting a second decimal. A step of
  // 0, passed when there is a single tick, gives none.
  int decimals = step > 0 ? std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))) : 0;
  std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 8), v);
  return buf;
}

// NaN stands for "no crossing given": it fails the isfinite test in the overload below, which then
// uses the low end of y.
void Chart_Axes(const Axis_Spec& x, const Axis_Spec& y) {
  Chart_Axes(x, y, std::numeric_limits<double>::quiet_NaN());
}

void Chart_Axes(const Axis_Spec& xs, const Axis_Spec& ys, double x_cross) {
  Keep_Attributes keep;
  // Ticks, numbers and titles lie outside the units' rectangle and would be cut off by clipping.
  Set_Clip(false);
  Frame f;
  const Rect& u = f.u;
  double x_lo = std::min(u.x1, u.x2), x_hi = std::max(u.x1, u.x2);
  double y_lo = std::min(u.y1, u.y2), y_hi = std::max(u.y1, u.y2);
  // The y value at which the x axis is drawn; one outside the y range falls back to the low end.
  double cross = std::isfinite(x_cross) && x_cross >= y_lo && x_cross <= y_hi ? x_cross : y_lo;
  double tick_y = (y_hi - y_lo) * 0.015, tick_x = (x_hi - x_lo) * 0.01;
  Set_Line_Style(Line_Style::Solid);
  Set_Fill(Fill::Outline);
  Draw_Line(x_lo, cross, x_hi, cross);
  Draw_Line(x_lo, y_lo, x_lo, y_hi);
  double ch = std::abs(f.char_h()), cw = std::abs(f.char_w());
  // x axis: ticks down, numbers centred below.
  auto xt = Nice_Ticks(x_lo, x_hi, xs.ticks);
  // Nice_Ticks spaces its values evenly, so the first two give the step that Tick_Text needs for
  // its decimals.
  double xstep = xt.size() > 1 ? xt[1] - xt[0] : 0;
  Set_Justify(Justify::Centre, 0);
  for (double t : xt) {
    Draw_Line(t, cross, t, cross - tick_y);
    Draw_Text(t, cross - tick_y - 1.3 * ch, Tick_Text(t, xstep, xs.format));
  }
  if (!xs.title.empty()) Draw_Text((x_lo + x_hi) / 2, cross - tick_y - 2.8 * ch, xs.title);
  // y axis: ticks left, numbers right-justified left of them.
  auto yt = Nice_Ticks(y_lo, y_hi, ys.ticks);
  double ystep = yt.size() > 1 ? yt[1] - yt[0] : 0;
  // Length of the longest number in characters, gathered while drawing because the y title must
  // clear it.
  std::size_t widest = 0;
  Set_Justify(Justify::Right, 0);
  for (double t : yt) {
    Draw_Line(x_lo, t, x_lo - tick_x, t);
    std::string s = Tick_Text(t, ystep, ys.format);
    widest = std::max(widest, s.size());
    // Lowered by about a third of a character so that the number is centred on its tick.
    Draw_Text(x_lo - tick_x - 0.5 * cw, t - 0.35 * ch, s);
  }
  if (!ys.title.empty()) {
    Set_Justify(Justify::Centre, 90);
    // The numbers end half a character left of the ticks, so the title's distance of widest + 1.5
    // leaves about one character between them: 5.5 widths for numbers of four characters.
    Draw_Text(x_lo - tick_x - (static_cast<double>(widest) + 1.5) * cw, (y_lo + y_hi) / 2,
              ys.title);
  }
}

void Chart_Title(std::string_view title) {
  Keep_Attributes keep;
  Set_Clip(false);
  Frame f;
  Set_Justify(Justify::Centre, 0);
  double top = std::max(f.u.y1, f.u.y2);
  Draw_Text((f.u.x1 + f.u.x2) / 2, top + 1.0 * std::abs(f.char_h()), title);
}

void Chart_Lines(std::span<const double> x, std::span<const double> y) { Draw_Polyline(x, y); }

void Chart_Markers(std::span<const double> x, std::span<const double> y) { Draw_Markers(x, y); }

void Chart_Error_Bars(std::span<const double> x, std::span<const double> y,
                      std::span<const double> error) {
  Frame f;
  double cap = std::abs(f.u.x2 - f.u.x1) * 0.004;
  // The shortest of the three lists decides; surplus entries are ignored.
  std::size_t n = std::min({x.size(), y.size(), error.size()});
  for (std::size_t i = 0; i < n; ++i) {
    double lo = y[i] - error[i], hi = y[i] + error[i];
    Draw_Line(x[i], lo, x[i], hi);
    Draw_Line(x[i] - cap, lo, x[i] + cap, lo);
    Draw_Line(x[i] - cap, hi, x[i] + cap, hi);
  }
}

void Chart_Histogram(std::span<const double> x, std::span<const double> y) {
  Frame f;
  std::size_t n = std::min(x.size(), y.size());
  double base = std::min(f.u.y1, f.u.y2);
  for (std::size_t i = 0; i < n; ++i) {
    // Bars meet halfway between neighbouring x values, and the outer two repeat the half gap on
    // their free side: x = 1, 2, 4 gives 0.5 to 1.5, 1.5 to 3 and 3 to 5. The values must be in
    // order. A single bar is one unit wide.
    double left = i > 0 ? (x[i - 1] + x[i]) / 2 : (n > 1 ? x[0] - (x[1] - x[0]) / 2 : x[0] - 0.5);
    double right = i + 1 < n ? (x[i] + x[i + 1]) / 2 : (n > 1 ? x[i] + (x[i] - x[i - 1]) / 2 : x[i] + 0.5);
    Draw_Rectangle(left, base, right, y[i]);
  }
}

void Chart_Pie(std::span<const double> values, std::span<const int> colours) {
  Keep_Attributes keep;
  Frame f;
  double total = 0;
  // Negative values count as zero, here and in the sweep. The test on the total covers an empty
  // list too and protects the division below.
  for (double v : values) total += std::max(v, 0.0);
  if (total <= 0) return;
  Window_Model* t = Drawing_Target();
  double w = t ? t->width : 1, h = t ? t->height : 1;
  // Radius in x units that fits both directions of the area on the target.
  double area_w = std::abs(f.a.x2 - f.a.x1) * w, area_h = std::abs(f.a.y2 - f.a.y1) * h;
  // The smaller side is chosen in pixels, because the units may scale differently along x and y.
  // An area of 400 by 300 pixels gives 135 pixels, which at 0 to 100 units across becomes a radius
  // of 33.75 in x units.
  double radius_px = 0.45 * std::min(area_w, area_h);
  double radius = radius_px / (area_w > 0 ? area_w : 1) * std::abs(f.u.x2 - f.u.x1);
  double cx = (f.u.x1 + f.u.x2) / 2, cy = (f.u.y1 + f.u.y2) / 2;
  // Slices begin at the top and run clockwise, hence the negative sweeps: the values 1 and 3 sweep
  // -90 and then -270 degrees.
  double start = 90;
  for (std::size_t i = 0; i < values.size(); ++i) {
    double sweep = -360 * std::max(values[i], 0.0) / total;
    Set_Fill(Fill::Solid);
    // Slices beyond the end of the colour list keep the last colour set.
    if (i < colours.size()) Set_Colour(colours[i]);
    Draw_Arc(cx, cy, radius, start, sweep);
    start += sweep;
  }
}

// Angles are in degrees, anticlockwise from the x axis, and the pole is at (0, 0) of the units.
// The curve is left open, and it keeps its shape only where x and y have the same scale on the
// target.
void Chart_Polar(std::span<const double> radius, std::span<const double> angle) {
  std::size_t n = std::min(radius.size(), angle.size());
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    double a = angle[i] * std::numbers::pi / 180;
    x[i] = radius[i] * std::cos(a);
    y[i] = radius[i] * std::sin(a);
  }
  Draw_Polyline(x, y);
}

// Each cell is treated alone, so the result is a set of separate segments, not joined into curves.
// They are in the units current at the call; a grid that fails grid_ok gives none.
std::vector<std::array<double, 4>> Contour_Segments(const Grid_Data& g, double level) {
  std::vector<std::array<double, 4>> out;
  if (!grid_ok(g)) return out;
  Rect u = Units();
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      // Corners anticlockwise from the lower left.
      double v[4] = {value(g, i, j), value(g, i + 1, j), value(g, i + 1, j + 1), value(g, i, j + 1)};
      double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
      // Crossing points on the four edges.
      std::vector<std::array<double, 2>> pts;
      // Index into pts of the crossing on each edge, or -1. Edge e runs from corner e to the next
      // one.
      int edge_of[4];
      for (int e = 0; e < 4; ++e) {
        int a = e, b = (e + 1) % 4;
        edge_of[e] = -1;
        // A corner equal to the level counts as high. Sides change an even number of times around
        // the cell, so there are 0, 2 or 4 crossings, and the division never meets equal values.
        if ((v[a] < level) != (v[b] < level)) {
          double t = (level - v[a]) / (v[b] - v[a]);
          edge_of[e] = static_cast<int>(pts.size());
          pts.push_back({i + cx[a] + t * (cx[b] - cx[a]), j + cy[a] + t * (cy[b] - cy[a])});
        }
      }
      auto add = [&](int p, int q) {
        out.push_back({grid_x(u, g, pts[static_cast<std::size_t>(p)][0]),
                       grid_y(u, g, pts[static_cast<std::size_t>(p)][1]),
                       grid_x(u, g, pts[static_cast<std::size_t>(q)][0]),
                       grid_y(u, g, pts[static_cast<std::size_t>(q)][1])});
      };
      if (pts.size() == 2) {
        add(0, 1);
      } else if (pts.size() == 4) {
        // A saddle: the centre's value decides which corners join.
        double centre = (v[0] + v[1] + v[2] + v[3]) / 4;
        bool low0 = v[0] < level;
        // If the centre is on corner 0's side, corners 0 and 2 are connected through the middle
        // and the lines cut off corners 1 and 3; otherwise they cut off 0 and 2. Corners 0, 4, 1,
        // 4 at level 2 have a centre of 2.25, so the low corners 0 and 2 are cut off.
        if ((centre < level) == low0) {
          add(edge_of[0], edge_of[1]);
          add(edge_of[2], edge_of[3]);
        } else {
          add(edge_of[0], edge_of[3]);
          add(edge_of[1], edge_of[2]);
        }
      }
    }
  return out;
}

void Chart_Contour(const Grid_Data& g, std::span<const double> levels, std::span<const int> colours) {
  Keep_Attributes keep;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    // Levels without a colour of their own use the one set last, or the caller's if the list is
    // empty.
    if (k < colours.size()) Set_Colour(colours[k]);
    for (const auto& s : Contour_Segments(g, levels[k])) Draw_Line(s[0], s[1], s[2], s[3]);
  }
}

void Chart_Filled_Contour(const Grid_Data& g, std::span<const double> levels,
                          std::span<const int> colours) {
  // One more colour than levels is required, as there is a band below the first level and one
  // above the last; with fewer nothing is drawn.
  if (!grid_ok(g) || colours.size() < levels.size() + 1) return;
  Keep_Attributes keep;
  Set_Fill(Fill::Solid);
  Set_Line_Style(Line_Style::Solid);
  Rect u = Units();
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      Vertex c00{grid_x(u, g, i), grid_y(u, g, j), value(g, i, j)};
      Vertex c10{grid_x(u, g, i + 1), grid_y(u, g, j), value(g, i + 1, j)};
      Vertex c11{grid_x(u, g, i + 1), grid_y(u, g, j + 1), value(g, i + 1, j + 1)};
      Vertex c01{grid_x(u, g, i), grid_y(u, g, j + 1), value(g, i, j + 1)};
      std::vector<Vertex> cell{c00, c10, c11, c01};
      // Band k holds values from levels[k - 1] up to but not including levels[k], so the levels
      // must ascend. With levels 10 and 20, a value of 20 belongs to band 2. Each band is cut from
      // the whole cell, not from what the previous one left.
      for (std::size_t k = 0; k <= levels.size(); ++k) {
        std::vector<Vertex> band = cell;
        if (k > 0) band = clip(band, levels[k - 1], true);
        if (k < levels.size() && band.size() >= 3) band = clip(band, levels[k], false);
        if (band.size() < 3) continue;
        std::vector<double> x, y;
        for (const auto& p : band) {
          x.push_back(p.x);
          y.push_back(p.y);
        }
        Set_Colour(colours[k]);
        Draw_Polygon(x, y);
      }
    }
}

namespace {

// An orthographic view of the box [x0, x1] x [v0, v1] x [z0, z1] (x and z
// across, v up, scaled to `height` of the box's width), turned by `rotation`
// about the vertical and tilted by `elevation`, fitted into the units.
struct View_Box {
  double x0, x1, v0, v1, z0, z1, height, ce, se, cr, sr;
  // Read when the box is built, so the units must be set by then.
  Rect u = Units();
  double lo_x = 0, hi_x = 1, lo_y = 0, hi_y = 1;
  View_Box(double ax0, double ax1, double av0, double av1, double az0, double az1, double h,
           double elevation, double rotation)
      : x0(ax0), x1(ax1), v0(av0), v1(av1), z0(az0), z1(az1), height(h),
        ce(std::cos(elevation * std::numbers::pi / 180)), se(std::sin(elevation * std::numbers::pi / 180)),
        cr(std::cos(rotation * std::numbers::pi / 180)), sr(std::sin(rotation * std::numbers::pi / 180)) {
    // The fit: the box's eight corners.
    lo_x = lo_y = 1e300;
    // The projection is linear, so its extremes lie at corners; any point inside the box therefore
    // lands within the units.
    hi_x = hi_y = -1e300;
    for (double x : {x0, x1})
      for (double v : {v0, v1})
        for (double z : {z0, z1}) {
          auto p = raw(x, v, z);
          lo_x = std::min(lo_x, p[0]), hi_x = std::max(hi_x, p[0]);
          lo_y = std::min(lo_y, p[1]), hi_y = std::max(hi_y, p[1]);
        }
  }
  // A range without extent maps to the middle, so a flat grid or a single curve doesn't divide by
  // zero.
  static double norm(double a, double lo, double hi) { return hi > lo ? (a - lo) / (hi - lo) : 0.5; }
  // Screen x, screen y and depth (larger is farther) before the fit.
  std::array<double, 3> raw(double x, double v, double z) const {
    // x and z are centred on the vertical axis before turning, so the box spins in place; v runs
    // from 0 to height. At elevation 0 the screen y is v alone; at 90 the view is from above and a
    // higher point is nearer.
    double px = norm(x, x0, x1) - 0.5, pz = norm(z, z0, z1) - 0.5, py = norm(v, v0, v1) * height;
    double xr = px * cr - pz * sr, zr = px * sr + pz * cr;
    return {xr, py * ce + zr * se, zr * ce - py * se};
  }
  // x and y are stretched separately to fill the units. Depth stays unscaled and serves only for
  // comparison.
  std::array<double, 3> at(double x, double v, double z) const {
    auto p = raw(x, v, z);
    return {u.x1 + (p[0] - lo_x) / (hi_x > lo_x ? hi_x - lo_x : 1) * (u.x2 - u.x1),
            u.y1 + (p[1] - lo_y) / (hi_y > lo_y ? hi_y - lo_y : 1) * (u.y2 - u.y1), p[2]};
  }
};

}  // namespace

namespace {

// The surface with each facet in the colour that `colour_of` gives for the
// mean of its four corners, on the value range (lo, hi) of the grid.
void Draw_Surface(const Grid_Data& g, double elevation, double rotation, double height,
                  const std::function<int(double mean, double lo, double hi)>& colour_of) {
  Keep_Attributes keep;
  // The caller's colour is for the facet edges and must be read before the loop sets fill colours.
  int edge = Kit().att.colour;
  double vmin = value(g, 0, 0), vmax = vmin;
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      vmin = std::min(vmin, value(g, i, j));
      vmax = std::max(vmax, value(g, i, j));
    }
  // The box is measured in grid indices, so both sides of the base have equal length whatever nx
  // and ny are.
  View_Box box(0, g.nx - 1, vmin, vmax, 0, g.ny - 1, height, elevation, rotation);
  std::vector<std::array<double, 3>> p(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) p[static_cast<std::size_t>(j * g.nx + i)] = box.at(i, value(g, i, j), j);
  struct Quad {
    double depth;
    int i, j;
  };
  std::vector<Quad> quads;
  auto corners = [](int i, int j) {
    return std::array<std::pair<int, int>, 4>{{{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
  };
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      double d = 0;
      // The sum of the four depths sorts just as their mean would.
      for (auto [a, b] : corners(i, j)) d += p[static_cast<std::size_t>(b * g.nx + a)][2];
      quads.push_back({d, i, j});
    }
  // Far quads first, so that nearer ones cover them.
  std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
  for (const auto& q : quads) {
    std::vector<double> x, y;
    double mean = 0;
    for (auto [a, b] : corners(q.i, q.j)) {
      const auto& c = p[static_cast<std::size_t>(b * g.nx + a)];
      x.push_back(c[0]);
      y.push_back(c[1]);
      mean += value(g, a, b) / 4;
    }
    Set_Fill(Fill::Solid);
    Set_Colour(colour_of(mean, vmin, vmax));
    Draw_Polygon(x, y);
    // The outline needs its first point again to close, added after the polygon has been drawn. It
    // follows its own fill at once, so that nearer facets can cover the edges of farther ones.
    x.push_back(x.front());
    y.push_back(y.front());
    Set_Colour(edge);
    Draw_Polyline(x, y);
  }
}

}  // namespace

// A single band: every facet falls into it, whatever its height.
void Chart_Surface(const Grid_Data& g, double elevation, double rotation, double height, int fill) {
  const int one[1] = {fill};
  Chart_Surface(g, elevation, rotation, height, std::span<const int>(one, 1));
}

void Chart_Surface(const Grid_Data& g, double elevation, double rotation, double height,
                   std::span<const int> bands) {
  if (!grid_ok(g) || bands.empty()) return;
  // The band of a facet: its mean height over equal divisions of the range.
  Draw_Surface(g, elevation, rotation, height, [&](double mean, double lo, double hi) {
    // With a range of 0 to 10 and four bands, a mean of 5 gives index 2. A mean at the very top
    // would give 4, which the clamp brings back to 3. A flat grid takes the first band.
    const double t = hi > lo ? (mean - lo) / (hi - lo) : 0.0;
    const auto n = static_cast<int>(bands.size());
    return bands[static_cast<std::size_t>(std::clamp(static_cast<int>(t * n), 0, n - 1))];
  });
}

void Chart_Surface(const Grid_Data& g, double elevation, double rotation, double height,
                   std::span<const double> levels, std::span<const int> colours) {
  if (!grid_ok(g) || colours.empty()) return;
  // The band of a facet's mean among the levels, as the filled contours.
  Draw_Surface(g, elevation, rotation, height, [&](double mean, double, double) {
    // Counts the levels not above the mean, so a mean equal to a level goes to the upper band, as
    // in the filled contours; the levels must ascend. Unlike there, a short colour list is
    // accepted and its last entry reused.
    const auto k = static_cast<std::size_t>(std::upper_bound(levels.begin(), levels.end(), mean) - levels.begin());
    return colours[std::min(k, colours.size() - 1)];
  });
}

void Chart_Lines_3D(const std::vector<std::vector<double>>& x, const std::vector<std::vector<double>>& y,
                    std::span<const double> z, double elevation, double rotation, double height) {
  std::size_t n = std::min({x.size(), y.size(), z.size()});
  if (n == 0) return;
  // All curves share one box, so their heights and positions can be compared.
  double x0 = 1e300, x1 = -1e300, v0 = 1e300, v1 = -1e300, z0 = 1e300, z1 = -1e300;
  for (std::size_t k = 0; k < n; ++k) {
    for (double a : x[k]) x0 = std::min(x0, a), x1 = std::max(x1, a);
    for (double a : y[k]) v0 = std::min(v0, a), v1 = std::max(v1, a);
    z0 = std::min(z0, z[k]), z1 = std::max(z1, z[k]);
  }
  View_Box box(x0, x1, v0, v1, z0, z1, height, elevation, rotation);
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  // Each curve lies in a plane of constant z, so one point at the same x and v in each plane is
  // enough to order them. The farthest is drawn first.
  auto depth = [&](std::size_t k) { return box.at((x0 + x1) / 2, v0, z[k])[2]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth(a) > depth(b); });
  for (std::size_t k : order) {
    std::size_t m = std::min(x[k].size(), y[k].size());
    std::vector<double> sx(m), sy(m);
    for (std::size_t i = 0; i < m; ++i) {
      auto p = box.at(x[k][i], y[k][i], z[k]);
      sx[i] = p[0];
      sy[i] = p[1];
    }
    Draw_Polyline(sx, sy);
  }
}

}  // namespace guikit
