/*
 * Turns the kit's recorded draw commands into QPainter calls. Render_Command is the one place
 * where a command is drawn, and Render_List applies it in list order, so later commands cover
 * earlier ones. The same path serves an image in memory, SVG, PDF and the printer; only the device
 * under the painter differs. Each command carries its own attributes and units, and its
 * coordinates are mapped to a picture of w by h pixels when it is drawn. Write_Hardcopy picks the
 * device by format and reports failure through its result and the error text.
 */
#include "guikit/hardcopy.h"
#include "guikit/qt/qt_render.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace guikit {

// The match ignores case and the first hit wins, so a name with both "mono" and "serif" gets the
// fixed-width face. "Courier New" gives DejaVu Sans Mono; a name that matches nothing gives DejaVu
// Sans.
QString Qt_Font_Family(const std::string& family) {
  QString f = QString::fromStdString(family).toLower();
  if (f.contains("courier") || f.contains("mono") || f.contains("fixed")) return "DejaVu Sans Mono";
  if (f.contains("times") || f.contains("roman") || f.contains("serif")) return "DejaVu Serif";
  return "DejaVu Sans";
}

// Red is in the lowest byte and blue in the third, the reverse of Qt's QRgb: 255 is pure red and
// 16711680 pure blue.
QColor Qt_Colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

namespace {

QPointF qp(Point p) { return {p.x, p.y}; }

// Qt counts dash lengths in pen widths, so a pattern grows with the line. With an empty pattern
// the pen stays solid.
QPen pen_of(const Draw_Command& c, int w, int h) {
  double width = Pixel_Width(c.att.width, w, h);
  QPen pen(Qt_Colour(c.att.colour), width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  auto dashes = Dash_Pattern(c.att.style);
  if (!dashes.empty()) {
    QList<qreal> pattern(dashes.begin(), dashes.end());
    pen.setDashPattern(pattern);
  }
  return pen;
}

// Sets pen and brush for a closed figure by the fill style.
void closed_style(QPainter& p, const Draw_Command& c, int w, int h) {
  QColor colour = Qt_Colour(c.att.colour);
  switch (c.att.fill) {
    case Fill::Solid:
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      break;
    case Fill::Hatched:
      p.setPen(pen_of(c, w, h));
      p.setBrush(QBrush(colour, Qt::BDiagPattern));
      break;
    case Fill::Cross_Hatched:
      p.setPen(pen_of(c, w, h));
      p.setBrush(QBrush(colour, Qt::DiagCrossPattern));
      break;
    default:
      p.setPen(pen_of(c, w, h));
      p.setBrush(Qt::NoBrush);
      break;
  }
}

QFont font_of(const Draw_Command& c, int h) {
  QFont f(Qt_Font_Family(c.att.font));
  // Qt refuses a pixel size below 1, so tiny text is held at 1. The size follows the picture's
  // height only; the text step corrects the width.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(Font_Pixels(c, h)))));
  f.setBold(c.att.font_style == Font_Style::Bold || c.att.font_style == Font_Style::Bold_Italic);
  f.setItalic(c.att.font_style == Font_Style::Italic ||
              c.att.font_style == Font_Style::Bold_Italic);
  return f;
}

// The pixels are stored row by row from the top and must number width times height: in an image 10
// wide, row 2 and column 3 is entry 23. The index is computed in size_t so that a large image does
// not overflow an int.
QImage image_of(const Draw_Command& c) {
  QImage img(c.image_width, c.image_height, QImage::Format_RGB32);
  for (int row = 0; row < c.image_height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
    for (int col = 0; col < c.image_width; ++col) {
      int v = c.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(c.image_width) +
                       static_cast<std::size_t>(col)];
      line[col] = qRgb(v & 255, (v >> 8) & 255, (v >> 16) & 255);
    }
  }
  return img;
}

}  // namespace

void Render_Command(QPainter& p, const Draw_Command& c, int w, int h) {
  // Saved here and restored at the end, so no pen, clip, transform or composition mode leaks into
  // the next command.
  p.save();
  // Exclusive-or must hit whole pixels to undo itself.
  p.setRenderHint(QPainter::Antialiasing, !c.att.xor_mode);
  p.setRenderHint(QPainter::TextAntialiasing, !c.att.xor_mode);
  if (c.att.xor_mode) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (c.att.clip) {
    const Rect r = Clip_Pixels(c, w, h);
    // The clip is intersected with the one the painter already has, so a command cannot draw
    // outside a limit set by the caller.
    p.setClipRect(QRectF(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1), Qt::IntersectClip);
  }
  auto px = [&](std::size_t i) { return To_Pixels(c, c.x[i], c.y[i], w, h); };
  switch (c.op) {
    case Draw_Op::Clear: {
      Point a = To_Pixels(c, c.units.x1, c.units.y1, w, h), b = To_Pixels(c, c.units.x2, c.units.y2, w, h);
      // Without antialiasing the edges of the cleared area do not blend with the old drawing. Only
      // the rectangle of the command's units is cleared, not the whole picture.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRectF(qp(a), qp(b)).normalized(), Qt_Colour(c.att.background));
      break;
    }
    case Draw_Op::Polyline: {
      QPolygonF poly;
      for (std::size_t i = 0; i < c.x.size(); ++i) poly << qp(px(i));
      p.setPen(pen_of(c, w, h));
      p.drawPolyline(poly);
      break;
    }
    case Draw_Op::Polygon: {
      QPolygonF poly;
      for (std::size_t i = 0; i < c.x.size(); ++i) poly << qp(px(i));
      closed_style(p, c, w, h);
      // A solid polygon is stroked in its own colour too: polygons that share
      // an edge (the cells of filled contour bands) meet without a seam of
      // the antialiased background between them.
      if (c.att.fill == Fill::Solid && !c.att.xor_mode) p.setPen(QPen(Qt_Colour(c.att.colour), 1.0));
      p.drawPolygon(poly);
      break;
    }
    case Draw_Op::Rectangle:
      closed_style(p, c, w, h);
      p.drawRect(QRectF(qp(px(0)), qp(px(1))).normalized());
      break;
    case Draw_Op::Ellipse: {
      Point r = Radii_Pixels(c, w, h);
      closed_style(p, c, w, h);
      p.drawEllipse(qp(px(0)), r.x, r.y);
      break;
    }
    case Draw_Op::Arc: {
      Point r = Radii_Pixels(c, w, h), o = px(0);
      QRectF box(o.x - r.x, o.y - r.y, 2 * r.x, 2 * r.y);
      // Qt takes angles in sixteenths of a degree, so 90 degrees becomes 1440.
      int start = static_cast<int>(std::lround(c.c * 16)), sweep = static_cast<int>(std::lround(c.d * 16));
      // An outline is the bare curve; the other fills close it to the centre as a pie slice.
      if (c.att.fill == Fill::Outline) {
        p.setPen(pen_of(c, w, h));
        p.drawArc(box, start, sweep);
      } else {
        closed_style(p, c, w, h);
        p.drawPie(box, start, sweep);
      }
      break;
    }
    case Draw_Op::Markers: {
      // Marker size is a fraction of the height alone, so markers keep their shape in a picture of
      // any aspect: 0.02 of 300 is 6 pixels.
      Marker_Shape m = Marker_Geometry(c.att.marker, c.att.marker_size * h);
      QPen pen = pen_of(c, w, h);
      // A dashed line style would break up figures this small, so markers are stroked solid.
      pen.setStyle(Qt::SolidLine);
      QColor colour = Qt_Colour(c.att.colour);
      p.setPen(m.filled ? QPen(Qt::NoPen) : pen);
      p.setBrush(m.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        Point o = px(i);
        if (m.round) {
          p.drawEllipse(QPointF(o.x, o.y), m.radius, m.radius);
          continue;
        }
        for (const auto& line : m.lines) {
          QPolygonF poly;
          // Marker shapes have y pointing up while pixel rows count down, hence the minus.
          for (Point q : line) poly << QPointF(o.x + q.x, o.y - q.y);
          if (m.closed)
            p.drawPolygon(poly);
          else
            p.drawPolyline(poly);
        }
      }
      break;
    }
    case Draw_Op::Arrow: {
      Point a = px(0), b = px(1);
      p.setPen(pen_of(c, w, h));
      p.drawLine(qp(a), qp(b));
      // The head is computed from pixel positions, so the picture's aspect does not skew it. It is
      // filled without a pen, so a dashed style shows on the shaft only.
      std::vector<Point> head = Arrow_Head(a, b, Pixel_Width(c.att.width, w, h));
      if (!head.empty()) {
        QPolygonF poly;
        for (Point q : head) poly << qp(q);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt_Colour(c.att.colour));
        p.drawPolygon(poly);
      }
      break;
    }
    case Draw_Op::Text: {
      QFont f = font_of(c, h);
      p.setFont(f);
      p.setPen(Qt_Colour(c.att.colour));
      QString text = QString::fromStdString(c.text);
      double advance = QFontMetricsF(f, p.device()).horizontalAdvance(text);
      const double limit = Text_Width_Limit(c, w);
      // Text wider than its limit is squeezed, never stretched, and a limit of 0 or less means
      // none. An advance of 720 with a limit of 270 gives 0.375.
      const double narrow = limit > 0 && advance > limit ? limit / advance : 1;
      // The offset uses the unsqueezed advance because the scale below shrinks it too: centred,
      // -360 becomes -135, half of 270.
      double dx = c.att.justify == Justify::Centre ? -advance / 2
                  : c.att.justify == Justify::Right ? -advance
                                                    : 0;
      Point o = px(0);
      p.translate(o.x, o.y);
      // Qt turns clockwise for positive angles, so the sign makes the command's angle
      // counterclockwise. Scaling after the rotation squeezes along the baseline, whatever the
      // angle.
      p.rotate(-c.att.angle);
      p.scale(narrow, 1);
      p.drawText(QPointF(dx, 0), text);
      break;
    }
    case Draw_Op::Image: {
      // Normalizing keeps the image upright and unmirrored whichever opposite corners are given;
      // it is stretched to fill the box.
      QRectF box = QRectF(qp(px(0)), qp(px(1))).normalized();
      p.drawImage(box, image_of(c));
      break;
    }
  }
  p.restore();
}

void Render_List(QPainter& p, const std::vector<Draw_Command>& commands, int w, int h) {
  for (const auto& c : commands) Render_Command(p, c, w, h);
}

QImage Render_Image(const std::vector<Draw_Command>& commands, int w, int h) {
  // A side of 0 would give a null image that no painter can open. A new image's memory is not
  // initialised, so it is filled before drawing.
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  Render_List(p, commands, w, h);
  return img;
}

bool Write_Hardcopy(const Hardcopy& h, const std::vector<Draw_Command>& commands,
                    std::string& error) {
  QString path = QString::fromStdString(h.path);
  // A break out of the switch means a failed write and leads to the general message at the end; a
  // case with its own message returns directly.
  switch (h.format) {
    case Hardcopy_Format::SVG: {
      QSvgGenerator svg;
      svg.setFileName(path);
      svg.setSize(QSize(h.width, h.height));
      svg.setViewBox(QRect(0, 0, h.width, h.height));
      svg.setResolution(96);
      svg.setTitle("Quorvane");
      QPainter p;
      if (!p.begin(&svg)) break;
      p.fillRect(QRect(0, 0, h.width, h.height), Qt::white);
      Render_List(p, commands, h.width, h.height);
      // The end of painting is checked as well, since a device can still fail while it finishes
      // its output.
      if (!p.end()) break;
      return true;
    }
    case Hardcopy_Format::PNG:
    case Hardcopy_Format::BMP: {
      QImage img = Render_Image(commands, h.width, h.height);
      if (img.save(path, h.format == Hardcopy_Format::PNG ? "PNG" : "BMP")) return true;
      break;
    }
    case Hardcopy_Format::PDF:
    case Hardcopy_Format::Printer: {
      QPrinter printer(QPrinter::HighResolution);
      if (h.format == Hardcopy_Format::PDF) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // A pixel counts as 1/96 inch, or 0.75 point, so 400 by 300 pixels make a page of 300 by
        // 225 points. With no margins the picture covers it all.
        printer.setPageSize(QPageSize(QSizeF(h.width * 0.75, h.height * 0.75), QPageSize::Point));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
      } else {
        QPrintDialog dialog(&printer);
        // The dialog sets up the printer itself, so it must be accepted before the painter begins
        // on it.
        if (dialog.exec() != QDialog::Accepted) {
          error = "Printing cancelled.";
          return false;
        }
      }
      QPainter p;
      if (!p.begin(&printer)) break;
      // The picture's pixels fill the page with their aspect kept.
      QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
      // The smaller ratio makes both sides fit: a paint area of 4000 by 6000 with a picture of 400
      // by 300 gives min(10, 20) = 10. Any space left over is to the right or below.
      double scale = std::min(page.width() / static_cast<double>(h.width),
                              page.height() / static_cast<double>(h.height));
      p.scale(scale, scale);
      Render_List(p, commands, h.width, h.height);
      if (!p.end()) break;
      return true;
    }
    default:
      error = "Graphics in the " + Format_Name(h.format) + " format cannot be written by this program.";
      return false;
  }
  error = "Cannot write the file " + h.path;
  return false;
}

}  // namespace guikit
