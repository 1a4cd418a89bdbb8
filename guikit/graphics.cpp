/*
 * Turns drawing calls into Draw_Command records that hold points in user units, then stamps them
 * with the current attributes and the target's area and units. emit() appends the record to the
 * target's command list and passes it to the backend's draw hook when one is set. The target is
 * the hardcopy page while a hardcopy is active, otherwise the selected window or bitmap. Since
 * area and units are copied into the record, later changes to them leave earlier figures in place.
 * The geometry functions work the other way, turning a record into target fractions, pixels,
 * marker outlines and clipped lines.
 */
#include "guikit/graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "guikit/kit_state.h"

namespace guikit {

namespace {

Kit_State& state() { return Kit(); }

// The sign is kept, so units that run backwards flip the mapping. A span of zero becomes 1, which
// keeps the divisions in the mappings finite.
double span_of(double a, double b) {
  double d = b - a;
  return d == 0 ? 1 : d;
}

// True for an area that covers the target or reaches beyond it. A reversed area such as (1, 0)-(0,
// 1) does not count as whole.
bool whole(const Rect& r) { return r.x1 <= 0 && r.y1 <= 0 && r.x2 >= 1 && r.y2 >= 1; }

// The way into the command list for all figures and clears. Without a target the command is
// dropped silently.
void emit(Draw_Command c) {
  Window_Model* t = Drawing_Target();
  if (!t) return;
  c.att = state().att;
  // Changed in the copy alone: Xor() still reports the current setting, which applies again to
  // windows after the hardcopy.
  if (state().hardcopy_active) c.att.xor_mode = false;
  c.area = t->area;
  c.units = t->units;
  // A clear of the whole target hides all that came before, so the old commands are dropped and
  // the list does not grow with every redraw. The clear itself is still appended and becomes the
  // first entry. A clear of part of the target keeps the list.
  if (c.op == Draw_Op::Clear && whole(t->area)) t->commands.clear();
  t->commands.push_back(std::move(c));
  // The stored command is passed because c has been moved from.
  if (state().backend.draw) state().backend.draw(Drawing_Target_Handle(), t->commands.back());
}

Draw_Command figure(Draw_Op op, std::initializer_list<double> x, std::initializer_list<double> y) {
  Draw_Command c;
  c.op = op;
  c.x = x;
  c.y = y;
  return c;
}

// Unequal lengths are cut to the shorter one: 3 x values and 2 y values give 2 points.
Draw_Command figure(Draw_Op op, std::span<const double> x, std::span<const double> y) {
  Draw_Command c;
  c.op = op;
  std::size_t n = std::min(x.size(), y.size());
  c.x.assign(x.begin(), x.begin() + static_cast<long>(n));
  c.y.assign(y.begin(), y.begin() + static_cast<long>(n));
  return c;
}

}  // namespace

// Null when the selected handle has no window, so callers test the result before using it.
Window_Model* Drawing_Target() {
  if (state().hardcopy_active) return &state().hardcopy_page;
  return Window_Of(state().target);
}

// The hardcopy page has no window handle; -1 stands for it.
int Drawing_Target_Handle() { return state().hardcopy_active ? -1 : state().target; }

// Linear map from user units to fractions of the target, y up. With area 0.15..0.85 and units
// 10..20, x = 15 gives 0.15 + 0.5 * 0.7 = 0.5. Nothing is clamped: x = 5 gives -0.2, left of the
// target.
Point To_Target(const Draw_Command& c, double x, double y) {
  return {c.area.x1 + (x - c.units.x1) / span_of(c.units.x1, c.units.x2) * (c.area.x2 - c.area.x1),
          c.area.y1 + (y - c.units.y1) / span_of(c.units.y1, c.units.y2) * (c.area.y2 - c.area.y1)};
}

// Fraction of the target's width per x unit, for lengths rather than positions; the absolute value
// keeps radii positive when the units run backwards.
double Scale_X(const Draw_Command& c) {
  return std::abs((c.area.x2 - c.area.x1) / span_of(c.units.x1, c.units.x2));
}

double Scale_Y(const Draw_Command& c) {
  return std::abs((c.area.y2 - c.area.y1) / span_of(c.units.y1, c.units.y2));
}

std::vector<double> Dash_Pattern(Line_Style style) {
  switch (style) {
    case Line_Style::Dashed:
      return {6, 4};
    case Line_Style::Dotted:
      return {1.5, 3};
    case Line_Style::Dash_Dot:
      return {6, 3, 1.5, 3};
    default:
      return {};
  }
}

// Thousandths of the smaller side, but at least one pixel: on 800 x 600 a width of 5 gives 3
// pixels, and a width of 1 gives 0.6, raised to 1.
double Pixel_Width(double width, int w, int h) {
  return std::max(1.0, width * std::min(w, h) / 1000.0);
}

// Outline about the origin, to be shifted to the marker's point. Round shapes use radius, the
// others use lines; closed outlines do not repeat their first corner.
Marker_Shape Marker_Geometry(Marker marker, double size) {
  double r = size / 2;
  Marker_Shape m;
  switch (marker) {
    case Marker::Dot:
      m.round = m.filled = true;
      m.radius = std::max(1.0, r / 4);
      break;
    case Marker::Plus:
      m.lines = {{{-r, 0}, {r, 0}}, {{0, -r}, {0, r}}};
      break;
    case Marker::Cross:
      m.lines = {{{-r, -r}, {r, r}}, {{-r, r}, {r, -r}}};
      break;
    case Marker::Star:
      // The factor 0.7 is close to 1/sqrt(2), so the diagonal arms come out about as long as the
      // upright ones.
      m.lines = {{{-r, 0}, {r, 0}}, {{0, -r}, {0, r}}, {{-r * 0.7, -r * 0.7}, {r * 0.7, r * 0.7}},
                 {{-r * 0.7, r * 0.7}, {r * 0.7, -r * 0.7}}};
      break;
    case Marker::Square:
    case Marker::Filled_Square:
      m.lines = {{{-r, -r}, {r, -r}, {r, r}, {-r, r}}};
      m.closed = true;
      m.filled = marker == Marker::Filled_Square;
      break;
    case Marker::Circle:
    case Marker::Filled_Circle:
      m.round = true;
      m.radius = r;
      m.filled = marker == Marker::Filled_Circle;
      break;
    case Marker::Triangle:
    case Marker::Filled_Triangle:
      m.lines = {{{-r, -r * 0.8}, {r, -r * 0.8}, {0, r}}};
      m.closed = true;
      m.filled = marker == Marker::Filled_Triangle;
      break;
    case Marker::Diamond:
    case Marker::Filled_Diamond:
      m.lines = {{{0, -r}, {r, 0}, {0, r}, {-r, 0}}};
      m.closed = true;
      m.filled = marker == Marker::Filled_Diamond;
      break;
  }
  return m;
}

// Triangle with its tip first, then the two base corners. Its size depends on the pen and not on
// the arrow's length: from (0, 0) to (100, 0) with pen 1 the head is 8 long, with corners (92,
// 3.2) and (92, -3.2). Coinciding points have no direction and give an empty result.
std::vector<Point> Arrow_Head(Point from, Point to, double pen) {
  double dx = to.x - from.x, dy = to.y - from.y;
  double len = std::hypot(dx, dy);
  if (len == 0) return {};
  double head = std::max(8.0, 4 * pen);
  double ux = dx / len, uy = dy / len;
  Point base{to.x - ux * head, to.y - uy * head};
  double half = head * 0.4;
  return {to, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}};
}

// Fractions count upwards and pixels downwards, hence 1 - f.y.
Point To_Pixels(const Draw_Command& c, double x, double y, int w, int h) {
  Point f = To_Target(c, x, y);
  return {f.x * w, (1 - f.y) * h};
}

// Sorts the corners, so a reversed area still gives x1 <= x2 and y1 <= y2 as Inside and
// Clip_Polyline need. The y edges swap over: 0.15..0.85 of 600 pixels becomes 90..510.
Rect Clip_Pixels(const Draw_Command& c, int w, int h) {
  const double x1 = std::min(c.area.x1, c.area.x2) * w, x2 = std::max(c.area.x1, c.area.x2) * w;
  const double y1 = (1 - std::max(c.area.y1, c.area.y2)) * h, y2 = (1 - std::min(c.area.y1, c.area.y2)) * h;
  return {x1, y1, x2, y2};
}

bool Inside(Point p, const Rect& r) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// Returns the visible pieces in order; a line that leaves the rectangle and comes back gives
// several.
std::vector<std::vector<Point>> Clip_Polyline(const std::vector<Point>& line, const Rect& r) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> run;
  auto flush = [&] {
    if (run.size() >= 2) out.push_back(run);
    run.clear();
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Liang-Barsky: the part of the segment a-b inside the rectangle.
    const Point a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    // One entry per edge: left, right, then the two y edges. A negative p means the segment heads
    // inwards across that edge, and q is the start point's distance inside it.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - r.x1, r.x2 - a.x, a.y - r.y1, r.y2 - a.y};
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      // Parallel to this edge: the segment can be visible only if it lies on the inner side. This
      // also avoids dividing by zero.
      if (p[k] == 0) {
        visible = q[k] >= 0;
      } else {
        // Entering edges raise t0, leaving edges lower t1. From (-5, 5) to (15, 5) in a 0..10
        // square, t0 = 0.25 and t1 = 0.75, which leaves x from 0 to 10.
        const double t = q[k] / p[k];
        if (p[k] < 0)
          t0 = std::max(t0, t);
        else
          t1 = std::min(t1, t);
        visible = t0 <= t1;
      }
    }
    if (!visible) {
      flush();
      continue;
    }
    const Point from{a.x + t0 * dx, a.y + t0 * dy}, to{a.x + t1 * dx, a.y + t1 * dy};
    // A segment that starts inside continues the run, whose last point is already its start, so
    // only the end is added.
    if (run.empty() || t0 > 0) {
      flush();
      run.push_back(from);
    }
    run.push_back(to);
    // The line has left the rectangle, so the next visible part must begin a new piece.
    if (t1 < 1) flush();
  }
  flush();
  return out;
}

// A negative c.b marks a round figure: the y radius is then taken from the x radius in pixels, so
// the figure stays round whatever the y units are.
Point Radii_Pixels(const Draw_Command& c, int w, int h) {
  double rx = std::abs(c.a) * Scale_X(c) * w;
  double ry = c.b < 0 ? rx : std::abs(c.b) * Scale_Y(c) * h;
  return {rx, ry};
}

double Font_Pixels(const Draw_Command& c, int h) { return std::max(1.0, c.att.char_height * h); }

// Width in pixels for the whole text, or 0 for turned text and for a character width that is not
// positive. Ten characters of 0.01 on 800 pixels give 80.
double Text_Width_Limit(const Draw_Command& c, int w) {
  if (c.att.angle != 0 || c.att.char_width <= 0) return 0;
  std::size_t characters = 0;
  for (unsigned char ch : c.text)
    if ((ch & 0xC0) != 0x80) ++characters;  // UTF-8: count the lead bytes
  return static_cast<double>(characters) * c.att.char_width * w;
}

// Blanks and underscores are dropped and letters lowered before the search, so "Dark_Green" finds
// "darkgreen". Table names must therefore be in lower case without either.
int Colour_Named(std::string_view name) {
  std::string n;
  for (char ch : name)
    if (ch != ' ' && ch != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Named {
    const char* name;
    int rgb;
  };
  static const Named table[] = {
      {"black", Black},         {"white", White},         {"red", Red},
      {"green", Green},         {"blue", Blue},           {"yellow", Yellow},
      {"cyan", Cyan},           {"magenta", Magenta},     {"grey", Grey},
      {"gray", Grey},           {"darkgreen", Dark_Green}, {"lightgrey", Rgb(192, 192, 192)},
      {"lightgray", Rgb(192, 192, 192)}, {"darkgrey", Rgb(64, 64, 64)},
      {"darkgray", Rgb(64, 64, 64)}, {"orange", Rgb(255, 165, 0)},
      {"brown", Rgb(165, 42, 42)}, {"purple", Rgb(128, 0, 128)},
      {"pink", Rgb(255, 192, 203)}, {"darkblue", Rgb(0, 0, 139)}, {"darkred", Rgb(139, 0, 0)},
  };
  for (const auto& e : table)
    if (n == e.name) return e.rgb;
  return -1;
}

// ---------------------------------------------------------------- targets

void Select_Target(int handle) {
  // An unknown handle leaves the selection as it was.
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  state().target = handle;
  // Drawing stays on the hardcopy page, which takes over the area and units of the window just
  // selected.
  if (state().hardcopy_active) {
    state().hardcopy_page.area = w->area;
    state().hardcopy_page.units = w->units;
  }
}

int Current_Target() { return state().target; }

// The new bitmap is not selected; drawing into it needs Select_Target. Sizes below 1 are raised to
// 1.
int Bitmap_Create(int width, int height) {
  int h = New_Handle();
  Window_Model& b = state().windows[h];
  b = Window_Model{};
  b.handle = h;
  b.kind = Window_Kind::Bitmap;
  b.width = std::max(width, 1);
  b.height = std::max(height, 1);
  if (state().backend.bitmap_created) state().backend.bitmap_created(h);
  return h;
}

void Bitmap_Destroy(int bitmap) {
  Window_Model* b = Window_Of(bitmap);
  if (!b || b->kind != Window_Kind::Bitmap) return;
  // The backend is told while the model still exists, so it can look the handle up.
  if (state().backend.bitmap_destroyed) state().backend.bitmap_destroyed(bitmap);
  state().windows.erase(bitmap);
  // Drawing falls back to the main window instead of a handle that is gone.
  if (state().target == bitmap) state().target = Main_Window;
}

// Replaces the target's commands instead of adding to them. The copied commands hold their area in
// fractions, so the picture scales to the target's size.
void Bitmap_Put(int bitmap, int target) {
  if (state().hardcopy_active) return;
  Window_Model* b = Window_Of(bitmap);
  Window_Model* t = Window_Of(target);
  if (!b || !t || b->kind != Window_Kind::Bitmap || bitmap == target) return;
  t->commands = b->commands;
  if (state().backend.bitmap_put) state().backend.bitmap_put(bitmap, target);
}

// During a hardcopy the area goes to both the page and the selected window, so the window has the
// same area once the hardcopy is over.
void Set_Area(double x1, double y1, double x2, double y2) {
  if (Window_Model* t = Drawing_Target()) t->area = {x1, y1, x2, y2};
  if (state().hardcopy_active)
    if (Window_Model* w = Window_Of(state().target)) w->area = {x1, y1, x2, y2};
}

void Set_Units(double x1, double y1, double x2, double y2) {
  if (Window_Model* t = Drawing_Target()) t->units = {x1, y1, x2, y2};
  if (state().hardcopy_active)
    if (Window_Model* w = Window_Of(state().target)) w->units = {x1, y1, x2, y2};
}

Rect Area() {
  Window_Model* t = Drawing_Target();
  return t ? t->area : Rect{};
}

Rect Units() {
  Window_Model* t = Drawing_Target();
  return t ? t->units : Rect{};
}

void Clear_Area() {
  Draw_Command c;
  c.op = Draw_Op::Clear;
  emit(std::move(c));
}

void Set_Background(int rgb) { state().att.background = rgb; }

// ---------------------------------------------------------------- attributes

void Set_Colour(int rgb) { state().att.colour = rgb; }
int Colour() { return state().att.colour; }

void Set_Palette(int index, int rgb) {
  if (index >= 0 && index < 256) state().palette[static_cast<std::size_t>(index)] = rgb;
}

int Palette_Colour(int index) {
  return index >= 0 && index < 256 ? state().palette[static_cast<std::size_t>(index)] : -1;
}

// Out-of-range indices are clamped here, while Set_Palette ignores them: 300 takes entry 255. The
// colour is copied, so a later palette change does not affect it.
void Set_Colour_Index(int index) {
  state().att.colour = state().palette[static_cast<std::size_t>(std::clamp(index, 0, 255))];
}

void Set_Line_Style(Line_Style style) { state().att.style = style; }

void Set_Clip(bool on) { state().att.clip = on; }

bool Clip() { return state().att.clip; }
void Set_Line_Width(double width) { state().att.width = width > 0 ? width : 1; }
void Set_Fill(Fill fill) { state().att.fill = fill; }
void Set_Xor(bool on) { state().att.xor_mode = on; }
bool Xor() { return state().att.xor_mode; }

void Set_Marker(Marker marker, double size) {
  state().att.marker = marker;
  if (size > 0) state().att.marker_size = size;
}

// An empty family or a size that is not positive keeps the current value; the style is replaced on
// every call.
void Set_Font(std::string_view family, Font_Style style, double width, double height) {
  if (!family.empty()) state().att.font = family;
  state().att.font_style = style;
  if (width > 0) state().att.char_width = width;
  if (height > 0) state().att.char_height = height;
}

void Set_Justify(Justify justify, double angle_degrees) {
  state().att.justify = justify;
  state().att.angle = angle_degrees;
}

// ---------------------------------------------------------------- figures

void Move_To(double x, double y) {
  state().pen_x = x;
  state().pen_y = y;
}

// The pen moves even when there is no target to draw on. Its position is in user units and shared
// by all targets.
void Line_To(double x, double y) {
  Draw_Line(state().pen_x, state().pen_y, x, y);
  Move_To(x, y);
}

void Draw_Line(double x1, double y1, double x2, double y2) {
  emit(figure(Draw_Op::Polyline, {x1, x2}, {y1, y2}));
}

void Draw_Polyline(std::span<const double> x, std::span<const double> y) {
  if (std::min(x.size(), y.size()) < 2) return;
  emit(figure(Draw_Op::Polyline, x, y));
}

void Draw_Polygon(std::span<const double> x, std::span<const double> y) {
  if (std::min(x.size(), y.size()) < 3) return;
  emit(figure(Draw_Op::Polygon, x, y));
}

void Draw_Rectangle(double x1, double y1, double x2, double y2) {
  emit(figure(Draw_Op::Rectangle, {x1, x2}, {y1, y2}));
}

void Draw_Circle(double x, double y, double radius) {
  Draw_Command c = figure(Draw_Op::Ellipse, {x}, {y});
  c.a = radius;
  c.b = -1;
  emit(std::move(c));
}

// The absolute value keeps a negative y radius from being read as the round mark -1.
void Draw_Ellipse(double x, double y, double radius_x, double radius_y) {
  Draw_Command c = figure(Draw_Op::Ellipse, {x}, {y});
  c.a = radius_x;
  c.b = std::abs(radius_y);
  emit(std::move(c));
}

void Draw_Arc(double x, double y, double radius, double start, double sweep) {
  Draw_Command c = figure(Draw_Op::Arc, {x}, {y});
  c.a = radius;
  c.b = -1;  // round, as a circle
  c.c = start;
  c.d = sweep;
  emit(std::move(c));
}

void Draw_Marker(double x, double y) { emit(figure(Draw_Op::Markers, {x}, {y})); }

void Draw_Markers(std::span<const double> x, std::span<const double> y) {
  if (x.empty() || y.empty()) return;
  emit(figure(Draw_Op::Markers, x, y));
}

void Draw_Arrow(double x1, double y1, double x2, double y2) {
  emit(figure(Draw_Op::Arrow, {x1, x2}, {y1, y2}));
}

void Draw_Text(double x, double y, std::string_view text) {
  Draw_Command c = figure(Draw_Op::Text, {x}, {y});
  c.text = text;
  emit(std::move(c));
}

// Draws nothing for an empty size or too few pixels; surplus ones are ignored, so 2 x 3 takes the
// first 6.
void Draw_Image(double x1, double y1, double x2, double y2, int width, int height,
                std::span<const int> pixels) {
  if (width < 1 || height < 1 || pixels.size() < static_cast<std::size_t>(width) * height) return;
  Draw_Command c = figure(Draw_Op::Image, {x1, x2}, {y1, y2});
  c.image_width = width;
  c.image_height = height;
  c.pixels.assign(pixels.begin(), pixels.begin() + static_cast<long>(width) * height);
  emit(std::move(c));
}

// Inverse of the Units_To_Pixel mapping, for a given window instead of the current target. Pixel
// 400 of 800 is 0.5, which is x = 15 for area 0.15..0.85 and units 10..20. Sizes of 0 are taken as
// 1.
Point Pixel_To_Units_Of(const Window_Model& t, double px, double py) {
  double fx = px / std::max(t.width, 1), fy = 1 - py / std::max(t.height, 1);
  const Rect& a = t.area;
  const Rect& u = t.units;
  return {u.x1 + (fx - a.x1) / span_of(a.x1, a.x2) * (u.x2 - u.x1),
          u.y1 + (fy - a.y1) / span_of(a.y1, a.y2) * (u.y2 - u.y1)};
}

Point Pixel_To_Units(double px, double py) {
  Window_Model* t = Drawing_Target();
  return t ? Pixel_To_Units_Of(*t, px, py) : Point{};
}

// The temporary command only carries area and units into To_Target, so both share one mapping.
Point Units_To_Pixel(double x, double y) {
  Window_Model* t = Drawing_Target();
  if (!t) return {};
  Draw_Command c;
  c.area = t->area;
  c.units = t->units;
  Point f = To_Target(c, x, y);
  return {f.x * t->width, (1 - f.y) * t->height};
}

}  // namespace guikit
