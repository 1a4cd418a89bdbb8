#include "guikit/cgm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "guikit/postscript.h"

namespace guikit {

namespace {

// Element classes and identifiers of the binary encoding.
enum Element_Class { Delimiter = 0, Descriptor = 1, Picture_Descriptor = 2, Control = 3, Primitive = 4, Attribute = 5 };

// One element's parameter list, built octet by octet, most significant first.
struct Parameters {
  std::string bytes{};

  Parameters& u16(unsigned v) {
    bytes += static_cast<char>((v >> 8) & 0xFF);
    bytes += static_cast<char>(v & 0xFF);
    return *this;
  }
  Parameters& i16(long v) { return u16(static_cast<std::uint16_t>(std::clamp(v, -32768L, 32767L))); }
  Parameters& octet(int v) {
    bytes += static_cast<char>(v & 0xFF);
    return *this;
  }
  Parameters& real(double v) {  // IEEE single precision
    const auto u = std::bit_cast<std::uint32_t>(static_cast<float>(v));
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((u >> shift) & 0xFF);
    return *this;
  }
  Parameters& colour(int rgb) {  // direct colour, 8 bits a component
    return octet(rgb & 255).octet((rgb >> 8) & 255).octet((rgb >> 16) & 255);
  }
  // A string: its length in one octet, or 255 and a 15-bit length for a long
  // one (in partitions of at most 32767 octets).
  Parameters& string(std::string_view s) {
    if (s.size() < 255) {
      octet(static_cast<int>(s.size()));
      bytes += s;
      return *this;
    }
    octet(255);
    for (std::size_t at = 0;;) {
      const std::size_t n = std::min<std::size_t>(s.size() - at, 32767);
      const bool more = at + n < s.size();
      u16((more ? 0x8000u : 0u) | static_cast<unsigned>(n));
      bytes += s.substr(at, n);
      at += n;
      if (!more) return *this;
    }
  }
};

// Every element the writer puts in a metafile, for its element list.
constexpr int Elements_Used[][2] = {
    {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5},
    {1, 6},  {1, 7},  {1, 10}, {1, 11}, {1, 13}, {1, 14}, {1, 15}, {2, 1},  {2, 2},  {2, 3},
    {2, 6},  {2, 7},  {3, 5},  {3, 6},  {4, 1},  {4, 4},  {4, 7},  {4, 9},  {5, 2},  {5, 3},  {5, 4},  {5, 10},
    {5, 14}, {5, 15}, {5, 16}, {5, 18}, {5, 20}, {5, 22}, {5, 23}, {5, 24}};

// The cap height of the standard faces as a share of their size.
constexpr double Cap_Height = 0.72;

struct Metafile {
  std::ostream& out;
  int w, h;
  double k;  // VDC units per pixel

  // The attributes last written (-1: none yet).
  struct {
    long line_type = -1, line_width = -1, line_colour = -1, fill_colour = -1, interior = -1,
         hatch = -1, text_colour = -1, font = -1, height = -1, justify = -1;
    double angle = 0;  // the default orientation
    long clip = 0;     // the clip indicator (off at start)
    Rect clip_box{-1, -1, -1, -1};
  } now;

  void word(unsigned v) {
    out.put(static_cast<char>((v >> 8) & 0xFF));
    out.put(static_cast<char>(v & 0xFF));
  }
  // An element: the command header (class in 4 bits, identifier in 7,
  // parameter length in 5), with the long form for lists of more than 30
  // octets in partitions of at most 32766 (flag bit 15 on every partition
  // but the last); the list is padded to an even length.
  void element(int cls, int id, const Parameters& p = {}) {
    const std::string& b = p.bytes;
    const unsigned head = (static_cast<unsigned>(cls) << 12) | (static_cast<unsigned>(id) << 5);
    if (b.size() <= 30) {
      word(head | static_cast<unsigned>(b.size()));
      out << b;
    } else {
      word(head | 31);
      for (std::size_t at = 0; at < b.size();) {
        const std::size_t n = std::min<std::size_t>(b.size() - at, 32766);
        word((at + n < b.size() ? 0x8000u : 0u) | static_cast<unsigned>(n));
        out.write(b.data() + at, static_cast<std::streamsize>(n));
        at += n;
      }
    }
    if (b.size() % 2) out.put(0);
  }

  long vdc(double pixels) const { return std::lround(pixels * k); }
  Parameters& point(Parameters& p, Point q) const { return p.i16(vdc(q.x)).i16(vdc(h - q.y)); }

  void set(long& held, long value, int id, const Parameters& p) {
    if (held == value) return;
    held = value;
    element(Attribute, id, p);
  }
  void pen(const Draw_Command& c, bool dashed) {
    static constexpr long types[] = {1, 2, 3, 4};  // solid, dash, dot, dash-dot
    const long type = dashed ? types[static_cast<int>(c.att.style)] : 1;
    set(now.line_type, type, 2, Parameters{}.i16(type));
    const long width = std::max(1L, vdc(Pixel_Width(c.att.width, w, h)));
    set(now.line_width, width, 3, Parameters{}.i16(width));
    set(now.line_colour, c.att.colour, 4, Parameters{}.colour(c.att.colour));
  }
  void polyline(const std::vector<Point>& p, bool closed) {
    if (p.size() < 2) return;
    Parameters q;
    for (Point r : p) point(q, r);
    if (closed) point(q, p.front());
    element(Primitive, 1, q);
  }
  // A polygon of solid (interior 1) or hatched (3) interior.
  void polygon(const std::vector<Point>& p, int rgb, long interior, long hatch = 0) {
    if (p.size() < 3) return;
    set(now.interior, interior, 22, Parameters{}.i16(interior));
    if (interior == 3) set(now.hatch, hatch, 24, Parameters{}.i16(hatch));
    set(now.fill_colour, rgb, 23, Parameters{}.colour(rgb));
    Parameters q;
    for (Point r : p) point(q, r);
    element(Primitive, 7, q);
  }
  // A closed figure by the fill style: outlined by the pen, filled solid, or
  // hatched (45 degrees; crossed adds -45) and outlined.
  void figure(const Draw_Command& c, const std::vector<Point>& p, Fill fill) {
    if (fill == Fill::Solid) return polygon(p, c.att.colour, 1);
    if (fill != Fill::Outline) polygon(p, c.att.colour, 3, fill == Fill::Hatched ? 3 : 6);
    pen(c, true);
    polyline(p, true);
  }
  // Points of an elliptic arc in chords of at most a tenth of a pixel off
  // the curve (from 0.5 to 10 degrees each); angles counter-clockwise.
  static std::vector<Point> arc_points(Point centre, Point radii, double start, double sweep) {
    constexpr double pi = 3.14159265358979323846;
    const double r = std::max(radii.x, radii.y);
    const double step = std::clamp(r > 0.1 ? 2 * std::acos(1 - 0.1 / r) * 180 / pi : 10.0, 0.5, 10.0);
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / step)));
    std::vector<Point> p;
    for (int i = 0; i <= n; ++i) {
      const double t = (start + sweep * i / n) * pi / 180;
      p.push_back({centre.x + radii.x * std::cos(t), centre.y - radii.y * std::sin(t)});
    }
    return p;
  }
  void text(const Draw_Command& c) {
    std::string s = Latin1_Text(c.text);
    for (char& ch : s) {
      const unsigned code = static_cast<unsigned char>(ch);
      if (code < 32 || (code >= 127 && code < 160)) ch = '?';
    }
    if (s.empty()) return;
    const Draw_Attributes& a = c.att;
    const std::string face = PostScript_Font_Name(a);
    long font = 1;
    for (const char* f : Standard_Font_Names) {
      if (face == f) break;
      ++font;
    }
    set(now.font, font, 10, Parameters{}.i16(font));
    set(now.text_colour, a.colour, 14, Parameters{}.colour(a.colour));
    const long height = std::max(1L, vdc(Cap_Height * Font_Pixels(c, h)));
    set(now.height, height, 15, Parameters{}.i16(height));
    if (now.angle != a.angle) {
      // Up and base vectors of equal length: upright, unstretched letters.
      now.angle = a.angle;
      const double t = a.angle * 3.14159265358979323846 / 180;
      const long cs = std::lround(1000 * std::cos(t)), sn = std::lround(1000 * std::sin(t));
      element(Attribute, 16, Parameters{}.i16(-sn).i16(cs).i16(cs).i16(sn));
    }
    // Horizontally left, centre or right; vertically on the base line.
    const long justify = a.justify == Justify::Left ? 1 : a.justify == Justify::Centre ? 2 : 3;
    set(now.justify, justify, 18, Parameters{}.i16(justify).i16(4).real(0).real(0));
    Parameters p;
    point(p, To_Pixels(c, c.x[0], c.y[0], w, h)).i16(1).string(s);  // final text
    element(Primitive, 4, p);
  }
  // A cell array with P at the first cell of the first (top) row, Q at the
  // last cell of the last row and R at the last cell of the first row; each
  // row of packed RGB cells starts on a word.
  void image(const Draw_Command& c) {
    const long nx = c.image_width, ny = c.image_height;
    if (nx < 1 || ny < 1 || c.pixels.size() != static_cast<std::size_t>(nx * ny)) return;
    const Point a = To_Pixels(c, c.x[0], c.y[0], w, h), b = To_Pixels(c, c.x[1], c.y[1], w, h);
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x), top = std::min(a.y, b.y),
                 bottom = std::max(a.y, b.y);
    Parameters p;
    point(p, {left, top});
    point(p, {right, bottom});
    point(p, {right, top});
    p.i16(nx).i16(ny).i16(8).i16(1);
    for (long row = 0; row < ny; ++row) {
      for (long col = 0; col < nx; ++col) p.colour(c.pixels[static_cast<std::size_t>(row * nx + col)]);
      if (nx % 2) p.octet(0);
    }
    element(Primitive, 9, p);
  }

  // The clip rectangle and indicator of a command.
  void clip(const Draw_Command& c) {
    if (c.att.clip) {
      const Rect r = Clip_Pixels(c, w, h);
      if (r.x1 != now.clip_box.x1 || r.y1 != now.clip_box.y1 || r.x2 != now.clip_box.x2 ||
          r.y2 != now.clip_box.y2) {
        now.clip_box = r;
        Parameters p;
        point(p, {r.x1, r.y2});
        point(p, {r.x2, r.y1});
        element(Control, 5, p);
      }
    }
    const long on = c.att.clip ? 1 : 0;
    if (now.clip != on) {
      now.clip = on;
      element(Control, 6, Parameters{}.i16(on));
    }
  }

  void command(const Draw_Command& c) {
    const Draw_Attributes& a = c.att;
    auto pixels = [&](std::size_t i) { return To_Pixels(c, c.x[i], c.y[i], w, h); };
    auto box = [](Point p, Point q) { return std::vector<Point>{p, {q.x, p.y}, q, {p.x, q.y}}; };
    clip(c);
    switch (c.op) {
      case Draw_Op::Clear:
        polygon(box(To_Pixels(c, c.units.x1, c.units.y1, w, h), To_Pixels(c, c.units.x2, c.units.y2, w, h)),
                a.background, 1);
        break;
      case Draw_Op::Polyline:
      case Draw_Op::Polygon: {
        std::vector<Point> p;
        for (std::size_t i = 0; i < c.x.size(); ++i) p.push_back(pixels(i));
        if (c.op == Draw_Op::Polygon && p.size() >= 3) {
          figure(c, p, a.fill);
        } else {
          pen(c, true);
          polyline(p, false);
        }
        break;
      }
      case Draw_Op::Rectangle:
        figure(c, box(pixels(0), pixels(1)), a.fill);
        break;
      case Draw_Op::Ellipse:
        figure(c, arc_points(pixels(0), Radii_Pixels(c, w, h), 0, 360), a.fill);
        break;
      case Draw_Op::Arc: {
        std::vector<Point> p = arc_points(pixels(0), Radii_Pixels(c, w, h), c.c, c.d);
        if (a.fill == Fill::Outline) {
          pen(c, true);
          polyline(p, false);
        } else {  // a sector
          p.insert(p.begin(), pixels(0));
          figure(c, p, a.fill);
        }
        break;
      }
      case Draw_Op::Markers: {
        const Marker_Shape m = Marker_Geometry(a.marker, a.marker_size * h);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
          const Point o = pixels(i);
          std::vector<std::vector<Point>> shapes;
          if (m.round)
            shapes.push_back(arc_points(o, {m.radius, m.radius}, 0, 360));
          else
            for (const auto& line : m.lines) {
              shapes.emplace_back();
              for (Point q : line) shapes.back().push_back({o.x + q.x, o.y - q.y});
            }
          for (const auto& p : shapes) {
            if (m.filled) {
              polygon(p, a.colour, 1);
            } else {
              pen(c, false);
              polyline(p, m.closed && !m.round);
            }
          }
        }
        break;
      }
      case Draw_Op::Arrow: {
        const Point p = pixels(0), q = pixels(1);
        pen(c, true);
        polyline({p, q}, false);
        polygon(Arrow_Head(p, q, Pixel_Width(a.width, w, h)), a.colour, 1);
        break;
      }
      case Draw_Op::Text:
        text(c);
        break;
      case Draw_Op::Image:
        image(c);
        break;
    }
  }
};

}  // namespace

void Write_CGM(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height) {
  // Ten VDC units to the pixel, fewer where the picture, or a figure drawn
  // beyond it, would pass 32000 units from the origin.
  double reach = std::max(width, height);
  for (const Draw_Command& c : commands) {
    const bool round = c.op == Draw_Op::Ellipse || c.op == Draw_Op::Arc;
    const Point r = round ? Radii_Pixels(c, width, height) : Point{0, 0};
    for (std::size_t i = 0; i < std::min(c.x.size(), c.y.size()); ++i) {
      const Point p = To_Pixels(c, c.x[i], c.y[i], width, height);
      reach = std::max({reach, std::abs(p.x) + r.x, std::abs(height - p.y) + r.y});
    }
  }
  const double k = std::min(10.0, 32000.0 / reach);
  Metafile m{out, width, height, k, {}};
  m.element(Delimiter, 1, Parameters{}.string("Quorvane"));
  m.element(Descriptor, 1, Parameters{}.i16(1));  // version 1
  m.element(Descriptor, 2, Parameters{}.string("Quorvane hardcopy"));
  m.element(Descriptor, 3, Parameters{}.i16(0));              // VDC type: integer
  m.element(Descriptor, 4, Parameters{}.i16(16));             // integer precision
  m.element(Descriptor, 5, Parameters{}.i16(0).i16(9).i16(23));  // reals: 32-bit floating point
  m.element(Descriptor, 6, Parameters{}.i16(16));             // index precision
  m.element(Descriptor, 7, Parameters{}.i16(8));              // colour precision
  m.element(Descriptor, 10, Parameters{}.colour(Black).colour(White));  // colour value extent
  Parameters list;
  list.i16(std::size(Elements_Used));
  for (const auto& e : Elements_Used) list.i16(e[0]).i16(e[1]);
  m.element(Descriptor, 11, list);
  Parameters fonts;
  for (const char* f : Standard_Font_Names) fonts.string(f);
  m.element(Descriptor, 13, fonts);
  // ASCII (a 94-character set) and the right half of ISO Latin-1 (96), in
  // the basic 8-bit coding.
  m.element(Descriptor, 14, Parameters{}.i16(0).string("B").i16(1).string("A"));
  m.element(Descriptor, 15, Parameters{}.i16(1));

  m.element(Delimiter, 3, Parameters{}.string("Quorvane"));
  m.element(Picture_Descriptor, 1, Parameters{}.i16(1).real(25.4 / 96 / k));  // metric, mm a unit
  m.element(Picture_Descriptor, 2, Parameters{}.i16(1));                      // direct colour
  m.element(Picture_Descriptor, 3, Parameters{}.i16(0));                      // absolute line widths
  Parameters extent;
  m.point(extent, {0, static_cast<double>(height)});
  m.point(extent, {static_cast<double>(width), 0});
  m.element(Picture_Descriptor, 6, extent);
  m.element(Picture_Descriptor, 7, Parameters{}.colour(White));
  m.element(Delimiter, 4);
  m.element(Attribute, 20, Parameters{}.i16(2));  // the alternate character set: Latin-1
  for (const Draw_Command& c : commands) m.command(c);
  m.element(Delimiter, 5);
  m.element(Delimiter, 2);
}

}  // namespace guikit
