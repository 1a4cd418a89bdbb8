/*
 * Turns a list of drawing commands into DXF text. Write_DXF puts out the header, then hands the
 * commands in list order to Drawing::command, which converts their points to pixels, applies the
 * clip frame and picks the entities to write. The entity methods all write through group, the one
 * place where text reaches the stream, and pixel points pass through at, which turns y upwards. No
 * state is carried from one command to the next.
 */
#include "guikit/dxf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "guikit/postscript.h"

namespace guikit {

namespace {

// Holds the output stream by reference, so the stream must outlive it; w and h are the picture
// size in pixels, and h is also the height about which y is turned over.
struct Drawing {
  std::ostream& out;
  int w, h;

  // A DXF group is a pair of lines, the code right-aligned in three places and then the value. A
  // value must therefore hold no line break, or the reader would take its rest for the next code.
  void group(int code, const std::string& value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", code);
    out << buf << '\n' << value << '\n';
  }
  void real(int code, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    group(code, buf);
  }
  // A pixel point (y down) as drawing units (y up) in groups code, code + 10.
  void at(int code, Point p) {
    // With h = 600, a pixel point (50, 100) and code 10 give group 10 = 50.000 and group 20 =
    // 500.000.
    real(code, p.x);
    real(code + 10, h - p.y);
  }
  // Starts an entity with its type, layer "0" and colour number; the caller must add the geometry
  // groups right after it, since the next group 0 begins something else.
  void entity(const char* kind, int rgb) {
    group(0, kind);
    group(8, "0");
    group(62, std::to_string(DXF_Colour_Number(rgb)));
  }
  void line(Point a, Point b, int rgb) {
    entity("LINE", rgb);
    at(10, a);
    at(11, b);
  }
  void polyline(const std::vector<Point>& p, bool closed, int rgb) {
    // An open path of two points needs no vertex list and becomes a single LINE.
    if (p.size() == 2 && !closed) return line(p[0], p[1], rgb);
    entity("POLYLINE", rgb);
    // Group 66 announces that VERTEX records follow, up to SEQEND; bit 1 of group 70 closes the
    // figure, so the first point need not be repeated. The zero point after them is a placeholder
    // that the format expects.
    group(66, "1");
    group(70, closed ? "1" : "0");
    real(10, 0);
    real(20, 0);
    real(30, 0);
    for (Point q : p) {
      group(0, "VERTEX");
      group(8, "0");
      at(10, q);
    }
    group(0, "SEQEND");
    group(8, "0");
  }
  // A filled triangle or quadrilateral (corners in order round it).
  void solid(const std::vector<Point>& p, int rgb) {
    // Needs at least three corners. A triangle repeats its third corner as the fourth; corners A,
    // B, C, D go out as A, B, D, C, as going round in order would give a bow tie.
    entity("SOLID", rgb);
    at(10, p[0]);
    at(11, p[1]);
    // The third and fourth corners of a solid are given crosswise.
    at(12, p.size() == 4 ? p[3] : p[2]);
    at(13, p[2]);
  }
  // A figure filled or outlined by the command's fill style.
  void figure(const std::vector<Point>& p, bool filled, int rgb) {
    if (filled && (p.size() == 3 || p.size() == 4))
      solid(p, rgb);
    else
      polyline(p, true, rgb);
  }
  void circle(Point c, double r, int rgb) {
    entity("CIRCLE", rgb);
    at(10, c);
    real(40, r);
  }
  void arc(Point c, double r, double start, double sweep, int rgb) {
    // A DXF arc runs counterclockwise from its start to its end angle, so a negative sweep is
    // turned round: start 90 with sweep -30 becomes 60 to 90.
    if (sweep < 0) {
      start += sweep;
      sweep = -sweep;
    }
    entity("ARC", rgb);
    at(10, c);
    real(40, r);
    real(50, start);
    real(51, start + sweep);
  }
  // An ellipse or an elliptic arc, as a polyline of 72 sides a turn.
  void ellipse(Point c, Point radii, double start, double sweep, bool sector, int rgb) {
    std::vector<Point> p;
    if (sector) p.push_back(c);
    // One side for each 5 degrees begun, at least two: a sweep of 90 gives 18 sides, a sweep of 3
    // gives 2.
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / 5)));
    for (int i = 0; i <= n; ++i) {
      const double t = (start + sweep * i / n) * 3.14159265358979323846 / 180;
      // The sine is subtracted because pixel y runs down; positive angles thus turn
      // counterclockwise in the drawing, as they do for ARC.
      p.push_back({c.x + radii.x * std::cos(t), c.y - radii.y * std::sin(t)});
    }
    polyline(p, sector || std::abs(sweep) >= 360, rgb);
  }
  // UTF-8 to the Windows Western code page of the drawing (its Latin-1
  // part); other characters become "?".
  static std::string code_page_text(const std::string& text) {
    // After the conversion each character is one byte. Control characters are replaced as well,
    // since a line break inside the text would upset the pairs of lines.
    std::string s = Latin1_Text(text);
    for (char& ch : s)
      if (static_cast<unsigned char>(ch) < 32) ch = '?';
    return s;
  }
  void text(const Draw_Command& c) {
    const Point p = To_Pixels(c, c.x[0], c.y[0], w, h);
    entity("TEXT", c.att.colour);
    at(10, p);
    real(40, Font_Pixels(c, h));
    group(1, code_page_text(c.text));
    if (c.att.angle != 0) real(50, c.att.angle);
    // Group 72 gives centred (1) or right-aligned (2) text, and the reader then places it by the
    // second point, group 11. Left-aligned text needs only group 10.
    if (c.att.justify != Justify::Left) {
      group(72, c.att.justify == Justify::Centre ? "1" : "2");
      at(11, p);
    }
  }

  void command(const Draw_Command& c) {
    const Draw_Attributes& a = c.att;
    const int rgb = a.colour;
    auto pixels = [&](std::size_t i) { return To_Pixels(c, c.x[i], c.y[i], w, h); };
    if (a.clip && c.op != Draw_Op::Clear) {
      // DXF has no clipping: lines are cut at the frame, other figures kept
      // whole when a point of them lies inside it.
      const Rect r = Clip_Pixels(c, w, h);
      std::vector<Point> p;
      for (std::size_t i = 0; i < std::min(c.x.size(), c.y.size()); ++i) p.push_back(pixels(i));
      if (c.op == Draw_Op::Polyline) {
        for (const auto& part : Clip_Polyline(p, r)) polyline(part, false, rgb);
        return;
      }
      // For a text or an arc only the command's own points are tested, not its extent. A command
      // without points is dropped here too.
      if (std::none_of(p.begin(), p.end(), [&](Point q) { return Inside(q, r); })) return;
    }
    switch (c.op) {
      case Draw_Op::Clear: {
        const Point p = To_Pixels(c, c.units.x1, c.units.y1, w, h),
                    q = To_Pixels(c, c.units.x2, c.units.y2, w, h);
        solid({p, {q.x, p.y}, q, {p.x, q.y}}, a.background);
        break;
      }
      case Draw_Op::Polyline:
      case Draw_Op::Polygon: {
        std::vector<Point> p;
        for (std::size_t i = 0; i < c.x.size(); ++i) p.push_back(pixels(i));
        if (c.op == Draw_Op::Polygon)
          figure(p, a.fill == Fill::Solid, rgb);
        else if (p.size() >= 2)
          polyline(p, false, rgb);
        break;
      }
      case Draw_Op::Rectangle: {
        const Point p = pixels(0), q = pixels(1);
        figure({p, {q.x, p.y}, q, {p.x, q.y}}, a.fill == Fill::Solid, rgb);
        break;
      }
      case Draw_Op::Ellipse:
      case Draw_Op::Arc: {
        const Point o = pixels(0), r = Radii_Pixels(c, w, h);
        const bool whole = c.op == Draw_Op::Ellipse;
        const bool sector = !whole && a.fill != Fill::Outline;
        // Only equal pixel radii allow a true CIRCLE or ARC. A sector takes the polyline way even
        // when round, because an ARC entity has no sides running to the centre.
        if (std::abs(r.x - r.y) < 1e-6 && !sector) {
          if (whole)
            circle(o, r.x, rgb);
          else
            arc(o, r.x, c.c, c.d, rgb);
        } else {
          ellipse(o, r, whole ? 0 : c.c, whole ? 360 : c.d, sector, rgb);
        }
        break;
      }
      case Draw_Op::Markers: {
        // The shape is worked out once, scaled by the picture height, and then moved to each
        // point. Its y runs up, hence the subtraction below.
        const Marker_Shape m = Marker_Geometry(a.marker, a.marker_size * h);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
          const Point o = pixels(i);
          if (m.round) {
            circle(o, m.radius, rgb);
            continue;
          }
          for (const auto& shape : m.lines) {
            std::vector<Point> p;
            for (Point q : shape) p.push_back({o.x + q.x, o.y - q.y});
            if (m.closed)
              figure(p, m.filled, rgb);
            else if (p.size() >= 2)
              polyline(p, false, rgb);
          }
        }
        break;
      }
      case Draw_Op::Arrow: {
        const Point p = pixels(0), q = pixels(1);
        line(p, q, rgb);
        const std::vector<Point> head = Arrow_Head(p, q, Pixel_Width(a.width, w, h));
        // solid reads three or four corners, so a head with another number of them is left out and
        // just the shaft is drawn.
        if (head.size() == 3 || head.size() == 4) solid(head, rgb);
        break;
      }
      case Draw_Op::Text:
        text(c);
        break;
      default:  // images have no place in the drawing
        break;
    }
  }
};

}  // namespace

int DXF_Colour_Number(int rgb) {
  struct Entry {
    int number, r, g, b;
  };
  static const Entry table[] = {{1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},
                                {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},
                                {7, 0, 0, 0},       {8, 128, 128, 128}, {9, 192, 192, 192},
                                {250, 51, 51, 51},  {251, 91, 91, 91},  {252, 132, 132, 132},
                                {253, 173, 173, 173}, {254, 214, 214, 214}, {255, 255, 255, 255},
                                {30, 255, 127, 0},  {14, 127, 0, 0},    {94, 0, 127, 0},
                                {174, 0, 0, 127},   {214, 127, 0, 127}, {134, 0, 127, 127}};
  // Red is in the lowest byte: 255 is pure red and gives number 1.
  const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  int best = 7;
  long best_distance = -1;
  for (const Entry& e : table) {
    const long d = static_cast<long>(r - e.r) * (r - e.r) + static_cast<long>(g - e.g) * (g - e.g) +
                   static_cast<long>(b - e.b) * (b - e.b);
    // The smallest squared distance wins, and on a tie the earlier entry stays. For (200, 0, 0),
    // entry 1 is at 55² = 3025 and entry 14 at 73² = 5329, so the result is 1.
    if (best_distance < 0 || d < best_distance) {
      best = e.number;
      best_distance = d;
    }
  }
  return best;
}

void Write_DXF(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height) {
  Drawing d{out, width, height};
  d.group(0, "SECTION");
  d.group(2, "HEADER");
  d.group(9, "$ACADVER");
  d.group(1, "AC1009");
  d.group(9, "$DWGCODEPAGE");
  // Must agree with the bytes that code_page_text produces, or accented letters would be read
  // wrongly.
  d.group(3, "ANSI_1252");
  d.group(9, "$EXTMIN");
  d.real(10, 0);
  d.real(20, 0);
  d.group(9, "$EXTMAX");
  d.real(10, width);
  d.real(20, height);
  d.group(0, "ENDSEC");
  d.group(0, "SECTION");
  d.group(2, "ENTITIES");
  for (const auto& c : commands) d.command(c);
  d.group(0, "ENDSEC");
  d.group(0, "EOF");
}

}  // namespace guikit
