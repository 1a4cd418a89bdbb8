/*
 * Writes drawing commands as a Windows metafile, in the 16-bit WMF or the 32-bit EMF form.
 * Write_Metafile picks the scale and one of two encoders; a Painter turns each command into
 * logical units, pens, brushes, fonts and point lists, and the encoder appends them as records to
 * a buffer in memory. The headers need totals such as the file size and the number of object
 * slots, so nothing reaches the stream until the final write. Painter and encoder share object
 * numbers, which must match those a player assigns when it replays the records.
 */
#include "guikit/metafile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "guikit/postscript.h"

namespace guikit {

namespace {

using Pt = std::array<long, 2>;

constexpr double Pi = 3.14159265358979323846;

// GDI's numbers.
enum : int { Pen_Solid = 0, Pen_Dash = 1, Pen_Dot = 2, Pen_Dash_Dot = 3, Pen_Null = 5 };
enum : int { Brush_Solid = 0, Brush_Null = 1, Brush_Hatched = 2 };
enum : int { Hatch_Diagonal = 3, Hatch_Cross_Diagonal = 5 };
enum : int { Align_Left = 0, Align_Right = 2, Align_Centre = 6, Align_Baseline = 24 };

// Little-endian words.
struct Bytes {
  std::string b{};
  void u16(unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  }
  // Values beyond 16 bits stop at the limit and do not wrap: 40000 is written as 32767, where
  // plain truncation would give -25536 and throw a point across the picture.
  void i16(long v) { u16(static_cast<std::uint16_t>(std::clamp(v, -32768L, 32767L))); }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void i32(long v) { u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v))); }
  void f32(float v) {
    std::uint32_t u;
    static_assert(sizeof u == sizeof v);
    std::copy_n(reinterpret_cast<const char*>(&v), 4, reinterpret_cast<char*>(&u));
    u32(u);
  }
  void pad(std::size_t to) {
    while (b.size() % to) b += '\0';
  }
};

// Compared as a whole by Painter::draw_text, which makes a new font only when a field differs from
// the one in use.
struct Font_Spec {
  std::string face{};
  long height = 0, width = 0;  // logical units; width 0 the face's own
  int escapement = 0;          // tenths of a degree
  bool bold = false, italic = false;
  bool operator==(const Font_Spec&) const = default;
};

// The rows of a 24-bit device-independent bitmap, bottom row first, each
// padded to four bytes, after its 40-byte header.
std::string dib(const Draw_Command& c) {
  Bytes h;
  h.u32(40);
  h.i32(c.image_width);
  h.i32(c.image_height);
  h.u16(1);
  h.u16(24);
  for (int k = 0; k < 6; ++k) h.u32(0);
  std::string bits;
  for (int row = c.image_height - 1; row >= 0; --row) {
    for (int col = 0; col < c.image_width; ++col) {
      const int v = c.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(c.image_width) +
                             static_cast<std::size_t>(col)];
      // Pixels hold red in the low byte, as the kit's colours do, but the bitmap wants blue first.
      // With the padding after each row, a width of 5 takes 15 + 1 = 16 bytes.
      bits += static_cast<char>((v >> 16) & 255);
      bits += static_cast<char>((v >> 8) & 255);
      bits += static_cast<char>(v & 255);
    }
    while (bits.size() % 4) bits += '\0';
  }
  return h.b + bits;
}

// The records of one kind: objects in a table of slots, lowest free first.
class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual int pen(int style, long width, int rgb) = 0;
  virtual int brush(int style, int rgb, int hatch) = 0;
  virtual int font(const Font_Spec& f) = 0;
  virtual void select(int object) = 0;
  virtual void remove(int object) = 0;
  virtual void poly(const std::vector<Pt>& p, bool closed) = 0;
  virtual void text(Pt at, const std::string& utf8) = 0;
  virtual void text_colour(int rgb) = 0;
  virtual void text_align(int align) = 0;
  virtual void clip(const std::array<long, 4>& box) = 0;  // save, then intersect
  virtual void unclip() = 0;                               // restore
  virtual void image(const std::array<long, 4>& box, const Draw_Command& c) = 0;
  virtual void write(std::ostream& out) = 0;

 protected:
  // Follows the rule a player uses for handles: with slots 0, 1 and 2 taken and 1 freed, the next
  // object gets 1. A WMF record that creates an object does not carry its number, so a different
  // rule here would select the wrong object on replay.
  int take_slot() {
    for (std::size_t i = 0; i < used_.size(); ++i)
      if (!used_[i]) {
        used_[i] = true;
        return static_cast<int>(i);
      }
    used_.push_back(true);
    return static_cast<int>(used_.size()) - 1;
  }
  void free_slot(int i) { used_[static_cast<std::size_t>(i)] = false; }
  // The highest number of slots ever in use at once, since freed ones stay in the table; the
  // headers announce this figure.
  int slots() const { return static_cast<int>(used_.size()); }

 private:
  std::vector<bool> used_;
};

// Sizes count 16-bit words. Positions and extents go y before x and height before width, but the
// point lists of poly keep x first.
class Wmf final : public Encoder {
 public:
  Wmf(long w, long h) : w_(w), h_(h) {
    record(0x0103, [](Bytes& p) { p.u16(8); });  // MM_ANISOTROPIC
    record(0x020B, [](Bytes& p) { p.i16(0), p.i16(0); });
    record(0x020C, [&](Bytes& p) { p.i16(h), p.i16(w); });
    record(0x0102, [](Bytes& p) { p.u16(1); });  // transparent text background
  }
  int pen(int style, long width, int rgb) override {
    record(0x02FA, [&](Bytes& p) { p.u16(static_cast<unsigned>(style)), p.i16(width), p.i16(0), p.u32(static_cast<std::uint32_t>(rgb)); });
    return take_slot();
  }
  int brush(int style, int rgb, int hatch) override {
    record(0x02FC, [&](Bytes& p) { p.u16(static_cast<unsigned>(style)), p.u32(static_cast<std::uint32_t>(rgb)), p.u16(static_cast<unsigned>(hatch)); });
    return take_slot();
  }
  int font(const Font_Spec& f) override {
    record(0x02FB, [&](Bytes& p) {
      // A negative height asks for the character height without the internal leading. The angle is
      // given twice, for the line and for the single characters, so that both turn together.
      p.i16(-f.height), p.i16(f.width), p.i16(f.escapement), p.i16(f.escapement), p.i16(f.bold ? 700 : 400);
      p.b += static_cast<char>(f.italic ? 1 : 0);
      p.b += std::string("\0\0\0\0\0\2\0", 7);  // underline, strike-out, ANSI, precisions, quality 2 (proof)
      std::string face = f.face.substr(0, 31);
      face.resize(32, '\0');
      p.b += face;
    });
    return take_slot();
  }
  void select(int object) override { record(0x012D, [&](Bytes& p) { p.u16(static_cast<unsigned>(object)); }); }
  void remove(int object) override {
    record(0x01F0, [&](Bytes& p) { p.u16(static_cast<unsigned>(object)); });
    free_slot(object);
  }
  void poly(const std::vector<Pt>& pts, bool closed) override {
    for (std::size_t at = 0; at < pts.size();) {
      // A record holds at most 16000 points; a long line goes on in the next.
      const std::size_t n = std::min<std::size_t>(pts.size() - at, 16000);
      if (!closed && n == 2) {
        // A line of two points as a move and a line to: some readers skip
        // a polyline of fewer than three points.
        record(0x0214, [&](Bytes& p) { p.i16(pts[at][1]), p.i16(pts[at][0]); });
        record(0x0213, [&](Bytes& p) { p.i16(pts[at + 1][1]), p.i16(pts[at + 1][0]); });
        break;
      }
      record(closed ? 0x0324 : 0x0325, [&](Bytes& p) {
        p.u16(static_cast<unsigned>(n));
        for (std::size_t i = at; i < at + n; ++i) p.i16(pts[i][0]), p.i16(pts[i][1]);
      });
      if (closed || at + n >= pts.size()) break;
      // The last point is repeated as the first of the next record, so the line has no gap: 20000
      // points go out as 0 to 15999 and 15999 to 19999.
      at += n - 1;
    }
  }
  void text(Pt at, const std::string& utf8) override {
    const std::string s = Latin1_Text(utf8).substr(0, 8000);
    record(0x0521, [&](Bytes& p) {
      // The count leaves out the padding byte that an odd length gets; the padding must come
      // before the position, which starts on a word.
      p.u16(static_cast<unsigned>(s.size()));
      p.b += s;
      p.pad(2);
      p.i16(at[1]), p.i16(at[0]);
    });
  }
  void text_colour(int rgb) override { record(0x0209, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(rgb)); }); }
  void text_align(int align) override { record(0x012E, [&](Bytes& p) { p.u16(static_cast<unsigned>(align)); }); }
  void clip(const std::array<long, 4>& r) override {
    // Intersecting can only shrink the clip region, so the state is saved first and unclip gets
    // the wider region back by restoring it.
    record(0x001E, [](Bytes&) {});
    record(0x0416, [&](Bytes& p) { p.i16(r[3]), p.i16(r[2]), p.i16(r[1]), p.i16(r[0]); });
  }
  void unclip() override { record(0x0127, [](Bytes& p) { p.i16(-1); }); }
  void image(const std::array<long, 4>& r, const Draw_Command& c) override {
    record(0x0F43, [&](Bytes& p) {
      p.u32(0x00CC0020);  // SRCCOPY
      p.u16(0);           // DIB_RGB_COLORS
      p.i16(c.image_height), p.i16(c.image_width), p.i16(0), p.i16(0);
      p.i16(r[3] - r[1]), p.i16(r[2] - r[0]), p.i16(r[1]), p.i16(r[0]);
      p.b += dib(c);
    });
  }
  void write(std::ostream& out) override {
    // The closing record joins the body before the sizes are taken, so write works once per
    // encoder.
    record(0x0000, [](Bytes&) {});
    Bytes head;  // the placeable header: key, bounds, units per inch, checksum
    head.u32(0x9AC6CDD7);
    head.u16(0);
    head.i16(0), head.i16(0), head.i16(w_), head.i16(h_);
    head.u16(static_cast<unsigned>(units_per_inch));
    head.u32(0);
    unsigned sum = 0;
    // The checksum is the exclusive-or of the ten 16-bit words before it, 20 bytes in all, and so
    // has to be computed after the bounds and units are in place.
    for (std::size_t i = 0; i < head.b.size(); i += 2)
      sum ^= static_cast<unsigned char>(head.b[i]) | (static_cast<unsigned>(static_cast<unsigned char>(head.b[i + 1])) << 8);
    head.u16(sum);
    Bytes meta;  // the metafile header: sizes in 16-bit words
    meta.u16(1), meta.u16(9), meta.u16(0x0300);
    // The header's own 9 words plus the body; the placeable header in front is not part of this
    // size.
    meta.u32(static_cast<std::uint32_t>(9 + body_.b.size() / 2));
    meta.u16(static_cast<unsigned>(std::max(slots(), 1)));
    meta.u32(static_cast<std::uint32_t>(largest_));
    meta.u16(0);
    out << head.b << meta.b << body_.b;
  }
  long units_per_inch = 960;

 private:
  template <class F>
  void record(unsigned function, F&& fill) {
    Bytes p;
    fill(p);
    p.pad(2);
    // Two words for the size and one for the function precede the parameters: a text colour of
    // four bytes makes a record of 3 + 2 = 5 words.
    const std::size_t words = 3 + p.b.size() / 2;
    body_.u32(static_cast<std::uint32_t>(words));
    body_.u16(function);
    body_.b += p.b;
    largest_ = std::max(largest_, words);
  }
  long w_, h_;
  Bytes body_;
  std::size_t largest_ = 3;
};

// Unlike the WMF, records that create an object name its handle outright, sizes count bytes,
// records align to four bytes and x comes before y.
class Emf final : public Encoder {
 public:
  Emf(long w, long h, int px_w, int px_h) : w_(w), h_(h), px_w_(px_w), px_h_(px_h) {
    take_slot();  // handle 0 is the metafile's own
    record(17, [](Bytes& p) { p.u32(8); });  // MM_ANISOTROPIC
    record(9, [&](Bytes& p) { p.i32(w), p.i32(h); });
    record(10, [](Bytes& p) { p.i32(0), p.i32(0); });
    // Together with the window extent above this sets the scale: 12000 units over 1200 pixels is
    // ten units to the pixel.
    record(11, [&](Bytes& p) { p.i32(px_w), p.i32(px_h); });
    record(12, [](Bytes& p) { p.i32(0), p.i32(0); });
    record(18, [](Bytes& p) { p.u32(1); });  // transparent text background
  }
  int pen(int style, long width, int rgb) override {
    // Kept for bounds, which has to allow for the line's thickness; a null pen draws no line and
    // adds none.
    pen_width_ = style == Pen_Null ? 0 : width;
    const int ih = take_slot();
    record(38, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(ih)), p.u32(static_cast<std::uint32_t>(style)), p.i32(width), p.i32(0), p.u32(static_cast<std::uint32_t>(rgb)); });
    return ih;
  }
  int brush(int style, int rgb, int hatch) override {
    const int ih = take_slot();
    record(39, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(ih)), p.u32(static_cast<std::uint32_t>(style)), p.u32(static_cast<std::uint32_t>(rgb)), p.u32(static_cast<std::uint32_t>(hatch)); });
    return ih;
  }
  int font(const Font_Spec& f) override {
    const int ih = take_slot();
    record(82, [&](Bytes& p) {
      p.u32(static_cast<std::uint32_t>(ih));
      p.i32(-f.height), p.i32(f.width), p.i32(f.escapement), p.i32(f.escapement), p.i32(f.bold ? 700 : 400);
      p.b += static_cast<char>(f.italic ? 1 : 0);
      p.b += std::string("\0\0\0\0\0\2\0", 7);
      for (std::size_t i = 0; i < 32; ++i) p.u16(i < f.face.size() && i < 31 ? static_cast<unsigned char>(f.face[i]) : 0);
    });
    return ih;
  }
  void select(int object) override { record(37, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(object)); }); }
  void remove(int object) override {
    record(40, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(object)); });
    free_slot(object);
  }
  void poly(const std::vector<Pt>& pts, bool closed) override {
    record(closed ? 3 : 4, [&](Bytes& p) {
      bounds(p, pts);
      p.u32(static_cast<std::uint32_t>(pts.size()));
      for (const Pt& q : pts) p.i32(q[0]), p.i32(q[1]);
    });
  }
  void text(Pt at, const std::string& utf8) override {
    const std::u16string s = utf16(utf8);
    record(84, [&](Bytes& p) {
      // The extent of the text is not measured here, so the whole picture is given as bounds.
      bounds(p, {});
      p.u32(1);  // GM_COMPATIBLE
      p.f32(0), p.f32(0);
      p.i32(at[0]), p.i32(at[1]);
      p.u32(static_cast<std::uint32_t>(s.size()));
      // The sum of what stands before the string: 8 for type and size, 16 bounds, 4 mode, 8
      // scales, 8 position, 12 for count, offset and options, 16 rectangle and 4 spacing offset.
      p.u32(76);  // the string's offset from the record's start
      p.u32(0);
      p.i32(0), p.i32(0), p.i32(-1), p.i32(-1);
      p.u32(0);  // no spacing array: the font's own advances
      for (char16_t ch : s) p.u16(ch);
      p.pad(4);
    });
  }
  void text_colour(int rgb) override { record(24, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(rgb)); }); }
  void text_align(int align) override { record(22, [&](Bytes& p) { p.u32(static_cast<std::uint32_t>(align)); }); }
  void clip(const std::array<long, 4>& r) override {
    record(33, [](Bytes&) {});
    record(30, [&](Bytes& p) { p.i32(r[0]), p.i32(r[1]), p.i32(r[2]), p.i32(r[3]); });
  }
  void unclip() override { record(34, [](Bytes& p) { p.i32(-1); }); }
  void image(const std::array<long, 4>& r, const Draw_Command& c) override {
    const std::string d = dib(c);
    record(81, [&](Bytes& p) {
      bounds(p, {{r[0], r[1]}, {r[2], r[3]}});
      p.i32(r[0]), p.i32(r[1]), p.i32(0), p.i32(0), p.i32(c.image_width), p.i32(c.image_height);
      // Offsets from the record's start: the fixed part ends at 80, the 40-byte bitmap header
      // follows and the pixels begin at 120.
      p.u32(80), p.u32(40), p.u32(120), p.u32(static_cast<std::uint32_t>(d.size() - 40));
      p.u32(0), p.u32(0x00CC0020);
      p.i32(r[2] - r[0]), p.i32(r[3] - r[1]);
      p.b += d;
    });
  }
  void write(std::ostream& out) override {
    // The final 20 repeats the record's own size, 8 + 12 bytes, and must change with it.
    record(14, [](Bytes& p) { p.u32(0), p.u32(16), p.u32(20); });
    Bytes head;
    head.u32(1), head.u32(108);
    head.i32(0), head.i32(0), head.i32(px_w_ - 1), head.i32(px_h_ - 1);  // bounds, device pixels
    // 96 pixels are an inch, or 2540 hundredths of a millimetre: 1200 pixels give 31750, that is
    // 317.5 mm.
    const long mm100_w = std::lround(px_w_ * 2540.0 / 96), mm100_h = std::lround(px_h_ * 2540.0 / 96);
    head.i32(0), head.i32(0), head.i32(mm100_w - 1), head.i32(mm100_h - 1);  // frame, 0.01 mm
    head.u32(0x464D4520), head.u32(0x10000);
    // The header is not built through record, so its 108 bytes here and its one record below are
    // added to the totals by hand.
    head.u32(static_cast<std::uint32_t>(108 + body_.b.size()));
    head.u32(static_cast<std::uint32_t>(records_ + 1));
    head.u16(static_cast<unsigned>(slots())), head.u16(0);
    head.u32(0), head.u32(0), head.u32(0);        // no description, no palette
    head.i32(px_w_), head.i32(px_h_);               // the reference device in pixels
    head.i32(std::lround(px_w_ * 25.4 / 96)), head.i32(std::lround(px_h_ * 25.4 / 96));  // and in mm
    head.u32(0), head.u32(0), head.u32(0);          // no pixel format, no OpenGL
    head.i32(std::lround(px_w_ * 25400.0 / 96)), head.i32(std::lround(px_h_ * 25400.0 / 96));
    out << head.b << body_.b;
  }

 private:
  template <class F>
  void record(std::uint32_t type, F&& fill) {
    Bytes p;
    fill(p);
    p.pad(4);
    body_.u32(type);
    body_.u32(static_cast<std::uint32_t>(8 + p.b.size()));
    body_.b += p.b;
    ++records_;
  }
  // A record's bounds in device pixels, the pen's width around the points
  // (all of the picture when unknown).
  void bounds(Bytes& p, const std::vector<Pt>& pts) {
    long x1 = 0, y1 = 0, x2 = px_w_ - 1, y2 = px_h_ - 1;
    if (!pts.empty()) {
      // The pen's width brought to pixels, plus one for the rounding of the divisions: a width of
      // 30 in 12000 units over 1200 pixels gives 3 + 1 = 4.
      const long margin = pen_width_ * px_w_ / std::max(w_, 1L) + 1;
      x1 = y1 = 1L << 30, x2 = y2 = -(1L << 30);
      for (const Pt& q : pts) {
        x1 = std::min(x1, q[0] * px_w_ / std::max(w_, 1L)), x2 = std::max(x2, q[0] * px_w_ / std::max(w_, 1L));
        y1 = std::min(y1, q[1] * px_h_ / std::max(h_, 1L)), y2 = std::max(y2, q[1] * px_h_ / std::max(h_, 1L));
      }
      x1 -= margin, y1 -= margin, x2 += margin, y2 += margin;
    }
    p.i32(x1), p.i32(y1), p.i32(x2), p.i32(y2);
  }
  static std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      // Holds unless a longer sequence fits: a stray byte, or a sequence cut off by the end of the
      // string, passes as one character of its own value, and the loop still advances.
      unsigned code = b, n = 1;
      if (b >= 0xF0 && i + 3 < s.size()) code = ((b & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), n = 4;
      else if (b >= 0xE0 && i + 2 < s.size()) code = ((b & 15u) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
      else if (b >= 0xC0 && i + 1 < s.size()) code = ((b & 31u) << 6) | (s[i + 1] & 0x3Fu), n = 2;
      i += n;
      if (code >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      } else {
        out += static_cast<char16_t>(code);
      }
    }
    return out;
  }
  long w_, h_;
  int px_w_, px_h_;
  long pen_width_ = 0;
  Bytes body_;
  std::size_t records_ = 0;
};

// The drawing calls as GDI calls: the pen, brush and font in use are made
// when they change (the old one deleted after the new one is selected).
class Painter {
 public:
  Painter(Encoder& e, int w, int h, double k) : e_(e), w_(w), h_(h), k_(k) {}

  void command(const Draw_Command& c) {
    if (c.att.clip) {
      const Rect r = Clip_Pixels(c, w_, h_);
      e_.clip({lu(r.x1), lu(r.y1), lu(r.x2), lu(r.y2)});
    }
    // Set before drawing, so that swap postpones deletions while the saved state may still hold
    // the old objects.
    clipped_ = c.att.clip;
    draw(c);
    if (c.att.clip) {
      e_.unclip();
      clipped_ = false;
      // The restored device context holds the objects selected before the
      // clip: select ours again, then delete those replaced meanwhile.
      for (int* held : {&pen_, &brush_, &font_})
        if (*held >= 0) e_.select(*held);
      for (int old : replaced_) e_.remove(old);
      replaced_.clear();
    }
  }

 private:
  long lu(double pixels) const { return std::lround(pixels * k_); }
  Pt at(Point p) const { return {lu(p.x), lu(p.y)}; }

  void use_pen(int style, double width_px, int rgb) {
    // The width of a null pen is ignored, so it does not cause a new pen. Other lines keep at
    // least one unit: 0.04 pixels at ten units to the pixel would round to 0.
    const std::array<long, 3> key{style, style == Pen_Null ? 0 : std::max(1L, lu(width_px)), rgb};
    if (key == pen_key_ && pen_ >= 0) return;
    swap(pen_, e_.pen(style, key[1], rgb));
    pen_key_ = key;
  }
  void use_brush(int style, int rgb, int hatch) {
    const std::array<long, 3> key{style, rgb, hatch};
    // The key alone is not enough: it starts as all zeros, which is also the key of a solid black
    // brush, so the handle tells whether one has been made.
    if (key == brush_key_ && brush_ >= 0) return;
    swap(brush_, e_.brush(style, rgb, hatch));
    brush_key_ = key;
  }
  void swap(int& held, int made) {
    // The old object still holds its slot when the new one is made, so the two never share a
    // number; its slot becomes free only for a later object.
    e_.select(made);
    if (held >= 0) {
      // An object the saved device context holds is deleted after it is
      // restored.
      if (clipped_)
        replaced_.push_back(held);
      else
        e_.remove(held);
    }
    held = made;
  }

  static int pen_style(Line_Style s) {
    switch (s) {
      case Line_Style::Dashed: return Pen_Dash;
      case Line_Style::Dotted: return Pen_Dot;
      case Line_Style::Dash_Dot: return Pen_Dash_Dot;
      default: return Pen_Solid;
    }
  }

  // A figure: outline, solid or hatched by the fill style.
  void figure(const Draw_Command& c, const std::vector<Point>& p, bool closed) {
    std::vector<Pt> pts;
    for (Point q : p) pts.push_back(at(q));
    if (pts.empty()) return;
    const int rgb = c.att.colour;
    const double width = Pixel_Width(c.att.width, w_, h_);
    if (!closed) {
      use_pen(pen_style(c.att.style), width, rgb);
      e_.poly(pts, false);
      return;
    }
    switch (c.att.fill) {
      // No outline, as a pen would widen the figure by half its width on each side.
      case Fill::Solid: use_pen(Pen_Null, 0, rgb), use_brush(Brush_Solid, rgb, 0); break;
      case Fill::Hatched: use_pen(pen_style(c.att.style), width, rgb), use_brush(Brush_Hatched, rgb, Hatch_Diagonal); break;
      case Fill::Cross_Hatched:
        use_pen(pen_style(c.att.style), width, rgb), use_brush(Brush_Hatched, rgb, Hatch_Cross_Diagonal);
        break;
      default: use_pen(pen_style(c.att.style), width, rgb), use_brush(Brush_Null, rgb, 0); break;
    }
    e_.poly(pts, true);
  }

  // Chords of an ellipse or arc about o with radii r, from `start` over
  // `sweep` degrees (y up on the picture, so angles turn the other way in
  // pixels); a sector is closed through the centre.
  static std::vector<Point> chords(Point o, Point r, double start, double sweep, bool sector) {
    // One chord for each five degrees, but at least eight: a full circle gets 72, and an arc of 20
    // degrees gets 8 where the division gives 4.
    const int n = std::max(8, static_cast<int>(std::ceil(std::abs(sweep) / 5)));
    std::vector<Point> p;
    if (sector) p.push_back(o);
    for (int i = 0; i <= n; ++i) {
      const double a = (start + sweep * i / n) * Pi / 180;
      p.push_back({o.x + r.x * std::cos(a), o.y - r.y * std::sin(a)});
    }
    return p;
  }

  void draw_text(const Draw_Command& c) {
    Font_Spec f;
    std::string family;
    for (char ch : c.att.font) family += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool mono = family.find("courier") != std::string::npos || family.find("mono") != std::string::npos;
    const bool serif = family.find("times") != std::string::npos || family.find("serif") != std::string::npos;
    f.face = mono ? "Courier New" : serif ? "Times New Roman" : "Arial";
    const double em = Font_Pixels(c, h_);
    f.height = lu(em);
    // Narrowed to the width its characters may take, by the face's mean
    // advance.
    if (const double limit = Text_Width_Limit(c, w_); limit > 0) {
      std::size_t n = 0;
      // Counts characters, not bytes: the continuation bytes of UTF-8 are skipped, so an accented
      // letter of two bytes counts once.
      for (unsigned char ch : c.text) n += (ch & 0xC0) != 0x80;
      // An em of 20 and a limit of 80 pixels for 10 characters give 8 each against a mean of 10,
      // so the width becomes 80 units at ten to the pixel. With room to spare it stays 0, the
      // face's own.
      const double mean = (mono ? 0.6 : 0.5) * em, per = n ? limit / static_cast<double>(n) : mean;
      if (per < mean) f.width = std::max(1L, lu(per));
    }
    f.escapement = static_cast<int>(std::lround(c.att.angle * 10));
    f.bold = c.att.font_style == Font_Style::Bold || c.att.font_style == Font_Style::Bold_Italic;
    f.italic = c.att.font_style == Font_Style::Italic || c.att.font_style == Font_Style::Bold_Italic;
    if (!(f == font_key_) || font_ < 0) {
      swap(font_, e_.font(f));
      font_key_ = f;
    }
    if (text_rgb_ != c.att.colour) e_.text_colour(text_rgb_ = c.att.colour);
    // The vertical and horizontal settings are combined as bits of one number: centred text on the
    // baseline is 24 | 6 = 30.
    const int align = Align_Baseline | (c.att.justify == Justify::Centre  ? Align_Centre
                                        : c.att.justify == Justify::Right ? Align_Right
                                                                          : Align_Left);
    if (align_ != align) e_.text_align(align_ = align);
    e_.text(at(To_Pixels(c, c.x[0], c.y[0], w_, h_)), c.text);
  }

  void draw(const Draw_Command& c) {
    const Draw_Attributes& a = c.att;
    auto px = [&](std::size_t i) { return To_Pixels(c, c.x[i], c.y[i], w_, h_); };
    auto box = [](Point p, Point q) { return std::vector<Point>{p, {q.x, p.y}, q, {p.x, q.y}}; };
    switch (c.op) {
      case Draw_Op::Clear: {
        // A clear is drawn as a filled rectangle over the command's range of user units. The copy
        // is needed because figure paints with the drawing colour, not the background.
        Draw_Command solid = c;
        solid.att.fill = Fill::Solid;
        solid.att.colour = a.background;
        figure(solid, box(To_Pixels(c, c.units.x1, c.units.y1, w_, h_), To_Pixels(c, c.units.x2, c.units.y2, w_, h_)),
               true);
        break;
      }
      case Draw_Op::Polyline:
      case Draw_Op::Polygon: {
        std::vector<Point> p;
        for (std::size_t i = 0; i < std::min(c.x.size(), c.y.size()); ++i) p.push_back(px(i));
        figure(c, p, c.op == Draw_Op::Polygon);
        break;
      }
      case Draw_Op::Rectangle: figure(c, box(px(0), px(1)), true); break;
      case Draw_Op::Ellipse: figure(c, chords(px(0), Radii_Pixels(c, w_, h_), 0, 360, false), true); break;
      case Draw_Op::Arc: {
        // An outlined arc stays an open curve; another fill closes it through the centre and makes
        // it a sector. c.c is the start angle and c.d the sweep.
        const bool sector = a.fill != Fill::Outline;
        figure(c, chords(px(0), Radii_Pixels(c, w_, h_), c.c, c.d, sector), sector);
        break;
      }
      case Draw_Op::Markers: markers(c); break;
      case Draw_Op::Arrow: {
        Draw_Command line = c;
        line.att.style = Line_Style::Solid;
        figure(line, {px(0), px(1)}, false);
        const std::vector<Point> head = Arrow_Head(px(0), px(1), Pixel_Width(a.width, w_, h_));
        line.att.fill = Fill::Solid;
        if (!head.empty()) figure(line, head, true);
        break;
      }
      case Draw_Op::Text: draw_text(c); break;
      case Draw_Op::Image: {
        // The two corners may come in either order; sorting them gives positive extents, as
        // negative ones would mirror the image.
        const Point p = px(0), q = px(1);
        e_.image({lu(std::min(p.x, q.x)), lu(std::min(p.y, q.y)), lu(std::max(p.x, q.x)), lu(std::max(p.y, q.y))}, c);
        break;
      }
    }
  }

  void markers(const Draw_Command& c) {
    // Worked out once for all the points. The marker size is a fraction of the picture's height:
    // 0.02 of 800 pixels is 16.
    const Marker_Shape m = Marker_Geometry(c.att.marker, c.att.marker_size * h_);
    Draw_Command stroke = c;
    stroke.att.style = Line_Style::Solid;
    stroke.att.fill = m.filled ? Fill::Solid : Fill::Outline;
    for (std::size_t i = 0; i < std::min(c.x.size(), c.y.size()); ++i) {
      const Point o = To_Pixels(c, c.x[i], c.y[i], w_, h_);
      if (m.round) {
        figure(stroke, chords(o, {m.radius, m.radius}, 0, 360, false), true);
        continue;
      }
      for (const auto& line : m.lines) {
        std::vector<Point> p;
        // Marker lines are offsets from the point with y upwards, so y is subtracted in pixels.
        for (Point q : line) p.push_back({o.x + q.x, o.y - q.y});
        figure(stroke, p, m.closed);
      }
    }
  }

  Encoder& e_;
  int w_, h_;
  double k_;
  int pen_ = -1, brush_ = -1, font_ = -1;
  std::array<long, 3> pen_key_{}, brush_key_{};
  Font_Spec font_key_{};
  int text_rgb_ = -1, align_ = -1;
  bool clipped_ = false;
  std::vector<int> replaced_;
};

}  // namespace

Metafile_Kind Metafile_Kind_Of(std::string_view path) {
  // A name too short to hold the ending counts as a WMF, like one with another ending; the
  // comparison below ignores case, so PLOT.EMF is enhanced.
  if (path.size() < 4) return Metafile_Kind::Windows;
  std::string end(path.substr(path.size() - 4));
  for (char& ch : end) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return end == ".emf" ? Metafile_Kind::Enhanced : Metafile_Kind::Windows;
}

void Write_Metafile(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height,
                    Metafile_Kind kind) {
  // Ten logical units to the pixel; a WMF keeps every point within 16 bits.
  const double k = kind == Metafile_Kind::Windows ? std::min(10.0, 32000.0 / std::max(width, height)) : 10.0;
  // 1200 by 800 pixels give 12000 by 8000 units. A WMF 4000 pixels wide would need 40000, so its
  // factor drops to 32000 / 4000 = 8.
  const long w = std::lround(width * k), h = std::lround(height * k);
  Wmf wmf(w, h);
  // Follows the reduced factor, so the picture's physical size stays at 96 pixels to the inch: a
  // factor of 8 gives 768.
  wmf.units_per_inch = std::lround(96 * k);
  Emf emf(w, h, width, height);
  Encoder& e = kind == Metafile_Kind::Windows ? static_cast<Encoder&>(wmf) : static_cast<Encoder&>(emf);
  // The page starts white, as a new picture does on the screen.
  Draw_Command page;
  page.op = Draw_Op::Clear;
  page.att.background = White;
  page.units = {0, 0, 1, 1};
  Painter painter(e, width, height, k);
  painter.command(page);
  for (const Draw_Command& c : commands) painter.command(c);
  e.write(out);
}

}  // namespace guikit
