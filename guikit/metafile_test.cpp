// The Windows metafile writers read back record by record: the sizes and
// counts the headers promise, the object table a reader keeps, and the
// figures, texts, images and clips of a picture.
#include "guikit/metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "guikit/graphics.h"
#include "guikit/hardcopy.h"
#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

unsigned u16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}
std::uint32_t u32(const std::string& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

struct Record {
  unsigned type;
  std::string params;
};

// A picture with every kind of call: a clear, a clipped line, a filled and
// a hatched polygon, a circle, markers, an arrow, a text beyond ASCII and an
// image.
std::vector<Draw_Command> Picture() {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 400, 300});
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Background(Black);
  Clear_Area();
  Set_Area(0.2, 0.2, 0.8, 0.8);
  Set_Clip(true);
  Set_Colour(White);
  Draw_Line(-1, 0.5, 2, 0.5);
  Set_Clip(false);
  Set_Fill(Fill::Solid);
  Set_Colour(Yellow);
  const double x[] = {0.1, 0.4, 0.25}, y[] = {0.1, 0.1, 0.4};
  Draw_Polygon(x, y);
  Set_Fill(Fill::Hatched);
  Set_Colour(Red);
  Draw_Rectangle(0.5, 0.1, 0.9, 0.3);
  Set_Fill(Fill::Outline);
  Draw_Circle(0.7, 0.7, 0.1);
  Set_Marker(Marker::Filled_Circle, 0.02);
  Draw_Markers(x, y);
  Draw_Arrow(0.1, 0.9, 0.3, 0.8);
  Set_Colour(White);
  Set_Font("Courier", Font_Style::Bold, 0.01, 0.04);
  Set_Justify(Justify::Centre);
  Draw_Text(0.5, 0.95, "Drevant \xC3\x85");  // Å
  Draw_Command image;
  image.op = Draw_Op::Image;
  image.x = {0.0, 0.1};
  image.y = {0.0, 0.1};
  image.image_width = 2;
  image.image_height = 2;
  image.pixels = {Red, Green, Blue, White};
  image.area = {0, 0, 1, 1};
  image.units = {0, 0, 1, 1};
  std::vector<Draw_Command> list = Window_Of(Main_Window)->commands;
  list.push_back(image);
  return list;
}

std::string Written(Metafile_Kind kind) {
  std::ostringstream out;
  Write_Metafile(out, Picture(), 400, 300, kind);
  return out.str();
}

// The object table as a reader keeps it: a selected or deleted object must
// be alive; returns the largest number alive at once.
struct Objects {
  std::set<unsigned> alive;
  std::size_t most = 0;
  std::vector<std::string> problems;
  void made(unsigned i) {
    if (!alive.insert(i).second) problems.push_back("object " + std::to_string(i) + " made twice");
    most = std::max(most, alive.size());
  }
  void used(unsigned i, bool remove) {
    if (!alive.count(i)) problems.push_back("object " + std::to_string(i) + " used but not alive");
    if (remove) alive.erase(i);
  }
};

TEST(WindowsMetafile, RecordsWalkToTheEndAndHoldThePicture) {
  const std::string f = Written(Metafile_Kind::Windows);
  // The placeable header: key, bounds, units per inch, checksum.
  ASSERT_GE(f.size(), 40u);
  EXPECT_EQ(u32(f, 0), 0x9AC6CDD7u);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= u16(f, i);
  EXPECT_EQ(u16(f, 20), sum);
  EXPECT_EQ(u16(f, 10), 4000u);  // 400 pixels, ten units each
  EXPECT_EQ(u16(f, 12), 3000u);
  EXPECT_EQ(u16(f, 14), 960u);
  // The metafile header: its size in words is the file's, less the 22 bytes.
  const std::size_t h = 22;
  EXPECT_EQ(u16(f, h + 2), 9u);
  EXPECT_EQ(u32(f, h + 6) * 2, f.size() - h);
  std::vector<Record> records;
  Objects objects;
  std::size_t at = h + 18, largest = 0;
  std::vector<bool> slots;
  while (at + 6 <= f.size()) {
    const std::size_t words = u32(f, at);
    ASSERT_GE(words, 3u);
    ASSERT_LE(at + 2 * words, f.size());
    records.push_back({u16(f, at + 4), f.substr(at + 6, 2 * words - 6)});
    largest = std::max(largest, words);
    const unsigned type = records.back().type;
    if (type == 0x02FA || type == 0x02FB || type == 0x02FC) {  // made in the lowest free slot
      std::size_t i = 0;
      while (i < slots.size() && slots[i]) ++i;
      if (i == slots.size()) slots.push_back(false);
      slots[i] = true;
      objects.made(static_cast<unsigned>(i));
    }
    if (type == 0x012D || type == 0x01F0) {
      const unsigned i = u16(records.back().params, 0);
      objects.used(i, type == 0x01F0);
      if (type == 0x01F0 && i < slots.size()) slots[i] = false;
    }
    at += 2 * words;
    if (type == 0) break;
  }
  EXPECT_EQ(at, f.size());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().type, 0u);
  EXPECT_EQ(u32(f, h + 12), largest);
  EXPECT_GE(u16(f, h + 10), objects.most);
  EXPECT_EQ(objects.problems, std::vector<std::string>{});
  std::map<unsigned, int> count;
  for (const Record& r : records) ++count[r.type];
  EXPECT_GE(count[0x0325] + count[0x0213], 2);  // polylines and lines
  EXPECT_GE(count[0x0324], 3);  // polygons
  EXPECT_EQ(count[0x0F43], 1);  // the image
  EXPECT_EQ(count[0x001E], 1);  // one clip: saved, intersected, restored
  EXPECT_EQ(count[0x0416], 1);
  EXPECT_EQ(count[0x0127], 1);
  bool text = false;
  for (const Record& r : records)
    if (r.type == 0x0521) text = r.params.substr(2, u16(r.params, 0)) == "Drevant \xC5";
  EXPECT_TRUE(text);
}

// The lines of a small picture as a reader strokes them: each a move and
// a line to, or a polyline of three points or more (readers that skip a
// polyline of two points draw all the others), with a visible pen of its
// colour selected, inside the picture's bounds.
TEST(WindowsMetafile, EveryLineIsStrokedWithItsPenInsideTheBounds) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 200, 100});
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Colour(Red);
  Draw_Line(0.1, 0.1, 0.9, 0.9);
  Set_Colour(Blue);
  Set_Line_Width(3);
  const double x[] = {0.1, 0.5, 0.9}, y[] = {0.9, 0.2, 0.9};
  Draw_Polyline(x, y);
  std::ostringstream out;
  Write_Metafile(out, Window_Of(Main_Window)->commands, 200, 100, Metafile_Kind::Windows);
  const std::string f = out.str();
  const long w = static_cast<std::int16_t>(u16(f, 10)), h = static_cast<std::int16_t>(u16(f, 12));
  struct Pen {
    unsigned style = 5;
    long width = 0;
    std::uint32_t rgb = 0;
  };
  // The object table by slot: free, a pen, or a brush or font.
  enum class Slot { Free, Pen, Other };
  std::vector<Slot> slots;
  std::vector<Pen> pens;
  Pen pen;  // the one selected
  struct Stroke {
    std::uint32_t rgb;
    std::size_t points;
  };
  std::vector<Stroke> strokes;
  std::vector<std::string> problems;
  bool moved = false;
  // A point of x and y (polylines) or of y and x (moves and lines to).
  auto inside = [&](const std::string& p, std::size_t at, bool y_first = false) {
    long px = static_cast<std::int16_t>(u16(p, at)), py = static_cast<std::int16_t>(u16(p, at + 2));
    if (y_first) std::swap(px, py);
    if (px < 0 || px > w || py < 0 || py > h) problems.push_back("a point outside the bounds");
  };
  auto stroke = [&](std::size_t points) {
    if (pen.style == 5 || pen.width <= 0) problems.push_back("a line drawn with no visible pen");
    strokes.push_back({pen.rgb, points});
  };
  for (std::size_t at = 40; at + 6 <= f.size();) {
    const std::size_t words = u32(f, at);
    const unsigned type = u16(f, at + 4);
    const std::string p = f.substr(at + 6, 2 * words - 6);
    at += 2 * words;
    if (type == 0x02FA || type == 0x02FB || type == 0x02FC) {  // made in the lowest free slot
      std::size_t i = 0;
      while (i < slots.size() && slots[i] != Slot::Free) ++i;
      if (i == slots.size()) slots.push_back(Slot::Free), pens.emplace_back();
      slots[i] = type == 0x02FA ? Slot::Pen : Slot::Other;
      if (type == 0x02FA) pens[i] = {u16(p, 0), static_cast<std::int16_t>(u16(p, 2)), u32(p, 6)};
    } else if (type == 0x012D) {
      const unsigned i = u16(p, 0);
      if (i < slots.size() && slots[i] == Slot::Pen) pen = pens[i];
    } else if (type == 0x01F0) {
      if (u16(p, 0) < slots.size()) slots[u16(p, 0)] = Slot::Free;
    } else if (type == 0x0214) {
      inside(p, 0, true);
      moved = true;
    } else if (type == 0x0213) {
      if (!moved) problems.push_back("a line to without a move");
      inside(p, 0, true);
      stroke(2);
      moved = false;
    } else if (type == 0x0325) {
      const std::size_t n = u16(p, 0);
      if (n < 3) problems.push_back("a polyline of " + std::to_string(n) + " points");
      for (std::size_t i = 0; i < n; ++i) inside(p, 2 + 4 * i);
      stroke(n);
    }
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].rgb, static_cast<std::uint32_t>(Red));
  EXPECT_EQ(strokes[1].rgb, static_cast<std::uint32_t>(Blue));
  EXPECT_EQ(strokes[1].points, 3u);
}

TEST(EnhancedMetafile, HeaderCountsTheRecordsAndBytes) {
  const std::string f = Written(Metafile_Kind::Enhanced);
  ASSERT_GE(f.size(), 108u);
  EXPECT_EQ(u32(f, 0), 1u);
  EXPECT_EQ(u32(f, 40), 0x464D4520u);
  EXPECT_EQ(u32(f, 48), f.size());
  std::vector<Record> records;
  Objects objects;
  std::size_t at = 0;
  while (at + 8 <= f.size()) {
    const std::size_t size = u32(f, at + 4);
    ASSERT_GE(size, 8u);
    ASSERT_EQ(size % 4, 0u);
    ASSERT_LE(at + size, f.size());
    records.push_back({u32(f, at), f.substr(at + 8, size - 8)});
    const unsigned type = records.back().type;
    if (type == 38 || type == 39 || type == 82) objects.made(u32(records.back().params, 0));
    if (type == 37 || type == 40) objects.used(u32(records.back().params, 0), type == 40);
    at += size;
  }
  EXPECT_EQ(at, f.size());
  EXPECT_EQ(u32(f, 52), records.size());
  EXPECT_EQ(records.back().type, 14u);  // EOF
  EXPECT_EQ(objects.problems, std::vector<std::string>{});
  EXPECT_GT(u16(f, 56), *std::max_element(objects.alive.begin(), objects.alive.end()));
  std::map<unsigned, int> count;
  for (const Record& r : records) ++count[r.type];
  EXPECT_EQ(count[81], 1);  // the image
  EXPECT_EQ(count[30], 1);  // the clip
  bool text = false;
  for (const Record& r : records)
    if (r.type == 84) {
      const std::size_t n = u32(r.params, 36), off = u32(r.params, 40) - 8;
      std::u16string s;
      for (std::size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u16(r.params, off + 2 * i));
      text = s == u"Drevant \u00C5";
    }
  EXPECT_TRUE(text);
}

TEST(Hardcopy, MetafilesAreWrittenByTheKindTheirNameAsks) {
  EXPECT_EQ(Metafile_Kind_Of("a.EMF"), Metafile_Kind::Enhanced);
  EXPECT_EQ(Metafile_Kind_Of("a.wmf"), Metafile_Kind::Windows);
  EXPECT_EQ(Metafile_Kind_Of("emf"), Metafile_Kind::Windows);
}

TEST(Hardcopy, ADarkBackgroundGoesOnWhitePaper) {
  const std::vector<Draw_Command> paper = Paper_Colours(Picture());
  ASSERT_EQ(paper[0].op, Draw_Op::Clear);
  EXPECT_EQ(paper[0].att.background, White);
  std::set<int> colours;
  for (const Draw_Command& c : paper)
    if (c.op != Draw_Op::Clear && c.op != Draw_Op::Image) colours.insert(c.att.colour);
  // White lines and text black, yellow darkened to olive, red kept.
  EXPECT_EQ(colours, (std::set<int>{Black, Rgb(127, 127, 0), Red}));
  EXPECT_EQ(paper.back().pixels, Picture().back().pixels);
}

}  // namespace
}  // namespace guikit
