/*
 * Turns a list of drawing commands into the text of a one-page PostScript program.
 * Write_PostScript emits the header and a white ground, then hands each command to a Page, whose
 * command() picks the operators for the shape. Positions stay in pixels with y down until at()
 * writes them in points with y up. Page holds just the stream and the picture size; colour, line
 * and path live in the PostScript interpreter, so the order of the emitted text matters: colour
 * and pen, then the path, then the operator that paints it.
 */
#include "guikit/postscript.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace guikit {

namespace {

constexpr double pt = 0.75;  // points per pixel at 96 pixels to the inch

struct Page {
  std::ostream& out;
  int w, h;

  void num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f ", v);
    out << buf;
  }
  void at(Point p) {  // pixels (y down) to points (y up)
    num(p.x * pt);
    // With h = 400, the pixel (100, 40) is written as 75.00 270.00.
    num((h - p.y) * pt);
  }
  // Red sits in the lowest byte and blue in the third, so 0xFF8000 gives 0.00 0.50 1.00. image()
  // takes its pixels apart in the same order.
  void colour(int rgb) {
    num((rgb & 255) / 255.0);
    num(((rgb >> 8) & 255) / 255.0);
    num(((rgb >> 16) & 255) / 255.0);
    out << "setrgbcolor\n";
  }
  // Dash lengths are multiples of the line width, so a pattern grows with the pen. An empty
  // pattern writes [], an unbroken line.
  void pen(const Draw_Command& c) {
    double width = Pixel_Width(c.att.width, w, h);
    num(width * pt);
    out << "setlinewidth [";
    for (double d : Dash_Pattern(c.att.style)) num(d * width * pt);
    out << "] 0 setdash\n";
  }
  void path(const std::vector<Point>& p, bool close) {
    out << "newpath ";
    for (std::size_t i = 0; i < p.size(); ++i) {
      at(p[i]);
      out << (i == 0 ? "moveto " : "lineto ");
      if (i % 6 == 5) out << '\n';
    }
    if (close) out << "closepath";
    out << '\n';
  }
  // Fills or strokes the current path by the fill style.
  void paint(const Draw_Command& c, bool closed) {
    // An open path is stroked whatever its fill style. Solid fills without an outline, while the
    // hatched styles draw the hatch and then the outline.
    switch (closed ? c.att.fill : Fill::Outline) {
      case Fill::Solid:
        out << "fill\n";
        break;
      case Fill::Hatched:
      case Fill::Cross_Hatched: {
        // gsave keeps the path, which the newpath of the first hatch line would discard. grestore
        // brings back both the path and the old clip, so the outline can still be stroked.
        out << "gsave clip\n";
        double step = Hatch_Spacing * pt, size = (w + h) * pt;
        out << "[] 0 setdash 0.75 setlinewidth\n";
        // Each line rises at 45 degrees from (d, 0) to (d + size, size). Negative d is needed for
        // the upper left: a 400 x 300 picture has size 525, and its top left corner at (0, 225) is
        // reached near d = -225.
        for (double d = -size; d < size; d += step) {
          out << "newpath ";
          num(d);
          out << "0 moveto ";
          num(d + size);
          num(size);
          out << "lineto stroke\n";
          if (c.att.fill == Fill::Cross_Hatched) {
            out << "newpath ";
            num(d);
            num(size);
            out << "moveto ";
            num(d + size);
            out << "0 lineto stroke\n";
          }
        }
        out << "grestore\n";
        pen(c);
        out << "stroke\n";
        break;
      }
      default:
        out << "stroke\n";
        break;
    }
  }
  // Draws a unit circle under a shifted and stretched matrix. The old matrix waits on the operand
  // stack until setmatrix puts it back, before the caller paints: the path keeps its shape, but a
  // stroke gets an even width instead of being stretched with the radii.
  void ellipse(Point centre, Point radii, double start, double sweep, bool sector) {
    out << "newpath matrix currentmatrix ";
    at(centre);
    out << "translate ";
    num(std::max(radii.x, 1e-3) * pt);
    num(std::max(radii.y, 1e-3) * pt);
    out << "scale ";
    if (sector) out << "0 0 moveto ";
    out << "0 0 1 ";
    num(start);
    num(start + sweep);
    // A negative sweep needs arcn, which runs clockwise: start 90 and sweep -45 give 90 45 arcn,
    // where arc would go the long way round.
    out << (sweep < 0 ? "arcn" : "arc") << (sector ? " closepath" : "") << " setmatrix\n";
  }
  // The text as a PostScript string in ISO Latin-1 (the fonts are
  // re-encoded so), characters beyond Latin-1 as "?".
  static std::string latin1_string(const std::string& text) {
    std::string s;
    for (char ch : Latin1_Text(text)) {
      const unsigned code = static_cast<unsigned char>(ch);
      if (code == '(' || code == ')' || code == '\\') s += '\\';
      // Three octal digits are always written, so a digit that follows in the text is not drawn
      // into the code: byte 233 becomes \351.
      if (code < 32 || code > 126) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", code);
        s += buf;
      } else {
        s += ch;
      }
    }
    return s;
  }
  // Translating before rotating turns the text about its anchor, and the narrowing scale comes
  // after the rotation so that it acts along the baseline. The gsave keeps all three from later
  // commands.
  void text(const Draw_Command& c) {
    std::string s = latin1_string(c.text);
    out << "/" << PostScript_Font_Name(c.att) << "-L1 findfont ";
    num(Font_Pixels(c, h) * pt);
    out << "scalefont setfont gsave ";
    at(To_Pixels(c, c.x[0], c.y[0], w, h));
    out << "translate ";
    num(c.att.angle);
    out << "rotate ";
    // The interpreter measures the string, since it has the font's metrics. A width over the limit
    // scales x by limit / width: 200 points against 150 give 0.75. Otherwise the spare width is
    // popped to leave the stack as it was. A limit of zero or less writes no test.
    if (const double limit = Text_Width_Limit(c, w); limit > 0) {
      // Narrowed to the width its characters may take.
      out << "(" << s << ") stringwidth pop dup ";
      num(limit * pt);
      out << "gt { ";
      num(limit * pt);
      out << "exch div 1 scale } { pop } ifelse ";
    }
    out << "0 0 moveto (" << s << ") ";
    // dup leaves the string on the stack for show while its width is used up by the shift.
    if (c.att.justify == Justify::Centre) out << "dup stringwidth pop -2 div 0 rmoveto ";
    if (c.att.justify == Justify::Right) out << "dup stringwidth pop neg 0 rmoveto ";
    out << "show grestore\n";
  }
  void image(const Draw_Command& c) {
    Point a = To_Pixels(c, c.x[0], c.y[0], w, h), b = To_Pixels(c, c.x[1], c.y[1], w, h);
    double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    double iw = std::abs(b.x - a.x), ih = std::abs(b.y - a.y);
    out << "gsave ";
    at({left, top + ih});
    out << "translate ";
    num(iw * pt);
    num(ih * pt);
    out << "scale /row " << c.image_width * 3 << " string def\n";
    // The negative height in the matrix puts the first row of pixels at the top. colorimage reads
    // its data from the program text right behind it, a row at a time, so c.pixels must hold
    // image_width x image_height entries.
    out << c.image_width << ' ' << c.image_height << " 8 [" << c.image_width << " 0 0 -"
        << c.image_height << " 0 " << c.image_height
        << "] {currentfile row readhexstring pop} false 3 colorimage\n";
    static const char* hex = "0123456789abcdef";
    int n = 0;
    for (int p : c.pixels) {
      for (int k = 0; k < 3; ++k) {
        int v = (p >> (8 * k)) & 255;
        out << hex[v >> 4] << hex[v & 15];
      }
      if (++n % 24 == 0) out << '\n';
    }
    out << "\ngrestore\n";
  }

  // Clear and Image return early because they use neither the drawing colour nor the pen. The
  // other operations set both first, or they would inherit what the previous command left.
  void command(const Draw_Command& c) {
    const Draw_Attributes& a = c.att;
    if (c.op == Draw_Op::Clear) {
      Point p = To_Pixels(c, c.units.x1, c.units.y1, w, h), q = To_Pixels(c, c.units.x2, c.units.y2, w, h);
      colour(a.background);
      path({p, {q.x, p.y}, q, {p.x, q.y}}, true);
      out << "fill\n";
      return;
    }
    if (c.op == Draw_Op::Image) {
      image(c);
      return;
    }
    colour(a.colour);
    pen(c);
    auto pixels = [&](std::size_t i) { return To_Pixels(c, c.x[i], c.y[i], w, h); };
    switch (c.op) {
      case Draw_Op::Polyline:
      case Draw_Op::Polygon: {
        std::vector<Point> p;
        for (std::size_t i = 0; i < c.x.size(); ++i) p.push_back(pixels(i));
        bool closed = c.op == Draw_Op::Polygon;
        path(p, closed);
        paint(c, closed);
        break;
      }
      case Draw_Op::Rectangle: {
        Point p = pixels(0), q = pixels(1);
        path({p, {q.x, p.y}, q, {p.x, q.y}}, true);
        paint(c, true);
        break;
      }
      case Draw_Op::Ellipse:
        ellipse(pixels(0), Radii_Pixels(c, w, h), 0, 360, false);
        paint(c, true);
        break;
      case Draw_Op::Arc: {
        // With a fill style the arc becomes a closed pie slice; with Outline it stays an open
        // curve.
        bool sector = a.fill != Fill::Outline;
        ellipse(pixels(0), Radii_Pixels(c, w, h), c.c, c.d, sector);
        paint(c, sector);
        break;
      }
      case Draw_Op::Markers: {
        Marker_Shape m = Marker_Geometry(a.marker, a.marker_size * h);
        out << "[] 0 setdash\n";
        for (std::size_t i = 0; i < c.x.size(); ++i) {
          Point o = pixels(i);
          if (m.round) {
            ellipse(o, {m.radius, m.radius}, 0, 360, false);
            out << (m.filled ? "fill\n" : "stroke\n");
            continue;
          }
          for (const auto& line : m.lines) {
            std::vector<Point> p;
            // Marker points count y upwards from the marker's centre and pixels count it
            // downwards, hence the minus.
            for (Point q : line) p.push_back({o.x + q.x, o.y - q.y});
            path(p, m.closed);
            out << (m.filled ? "fill\n" : "stroke\n");
          }
        }
        break;
      }
      case Draw_Op::Arrow: {
        Point p = pixels(0), q = pixels(1);
        path({p, q}, false);
        out << "stroke\n";
        std::vector<Point> head = Arrow_Head(p, q, Pixel_Width(a.width, w, h));
        if (!head.empty()) {
          path(head, true);
          out << "fill\n";
        }
        break;
      }
      case Draw_Op::Text:
        text(c);
        break;
      default:
        break;
    }
  }
};

}  // namespace

std::string PostScript_Font_Name(const Draw_Attributes& a) {
  std::string f;
  for (char ch : a.font) f += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool bold = a.font_style == Font_Style::Bold || a.font_style == Font_Style::Bold_Italic;
  const bool italic = a.font_style == Font_Style::Italic || a.font_style == Font_Style::Bold_Italic;
  // Tested first, so a name with both "mono" and "serif" gets Courier.
  if (f.find("courier") != std::string::npos || f.find("mono") != std::string::npos)
    return bold && italic ? "Courier-BoldOblique"
           : bold         ? "Courier-Bold"
           : italic       ? "Courier-Oblique"
                          : "Courier";
  if (f.find("times") != std::string::npos || f.find("serif") != std::string::npos)
    return bold && italic ? "Times-BoldItalic"
           : bold         ? "Times-Bold"
           : italic       ? "Times-Italic"
                          : "Times-Roman";
  return bold && italic ? "Helvetica-BoldOblique"
         : bold         ? "Helvetica-Bold"
         : italic       ? "Helvetica-Oblique"
                        : "Helvetica";
}

std::string Latin1_Text(std::string_view text) {
  std::string s;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned code = b;
    std::size_t n = 1;
    // C3 A9 gives (3 << 6) | 0x29 = 233, the Latin-1 e acute. A lead byte at the very end of the
    // text fails the length test and becomes "?" in the last branch.
    if (b >= 0xC0 && b < 0xE0 && i + 1 < text.size()) {
      code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      n = 2;
    } else if (b >= 0xE0) {
      // The whole sequence becomes one "?". If it is cut off, i may pass the end, which the loop
      // test allows for.
      code = '?';
      n = b >= 0xF0 ? 4 : 3;
    } else if (b >= 0x80) {
      code = '?';
    }
    i += n;
    if (code > 0xFF) code = '?';
    s += static_cast<char>(code);
  }
  return s;
}

void Write_PostScript(std::ostream& out, const std::vector<Draw_Command>& commands, int width,
                      int height) {
  // Rounded up so that whole points cover the picture: 641 pixels are 480.75 points and give 481.
  int wp = static_cast<int>(std::ceil(width * pt)), hp = static_cast<int>(std::ceil(height * pt));
  out << "%!PS-Adobe-3.0\n%%Creator: Quorvane\n%%BoundingBox: 0 0 " << wp << ' ' << hp
      << "\n%%Pages: 1\n%%EndComments\n";
  out << "%%BeginSetup\n<< /PageSize [" << wp << ' ' << hp
      << "] >> setpagedevice\n%%EndSetup\n%%Page: 1 1\n";
  out << "1 setlinejoin 1 setlinecap\n";
  // The twelve standard faces re-encoded to ISO Latin-1, named with "-L1".
  out << "/reencode { exch findfont dup length dict begin { 1 index /FID ne { def } { pop pop } "
         "ifelse } forall /Encoding ISOLatin1Encoding def currentdict end definefont pop } def\n";
  for (const char* f : Standard_Font_Names)
    out << "/" << f << "-L1 /" << f << " reencode\n";
  // The page starts white, as a new picture does on the screen.
  out << "1 1 1 setrgbcolor 0 0 " << wp << ' ' << hp << " rectfill\n";
  Page page{out, width, height};
  for (const auto& c : commands) {
    if (c.att.clip) {
      const Rect r = Clip_Pixels(c, width, height);
      // clip leaves its path current, so newpath clears it before the command draws. Without the
      // matching grestore below, the clip would cut later commands too.
      out << "gsave ";
      page.path({{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}}, true);
      out << "clip newpath\n";
    }
    page.command(c);
    if (c.att.clip) out << "grestore\n";
  }
  out << "showpage\n%%EOF\n";
}

}  // namespace guikit
