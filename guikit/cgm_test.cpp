#include "guikit/cgm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

// A reader of the binary encoding, independent of the writer: command
// headers (class in 4 bits, identifier in 7, length in 5), long-form
// lengths in partitions (bit 15 set while more follow), parameter lists
// padded to an even length.
struct Element {
  int cls = 0, id = 0;
  std::string p{};
  bool long_form = false;
  int partitions = 1;

  unsigned u16(std::size_t at) const {
    return (static_cast<unsigned char>(p.at(at)) << 8) | static_cast<unsigned char>(p.at(at + 1));
  }
  int i16(std::size_t at) const {
    const unsigned u = u16(at);
    return u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
  }
  int octet(std::size_t at) const { return static_cast<unsigned char>(p.at(at)); }
  std::vector<int> i16s(std::size_t from = 0) const {
    std::vector<int> v;
    for (std::size_t at = from; at + 1 < p.size(); at += 2) v.push_back(i16(at));
    return v;
  }
  int rgb(std::size_t at) const { return Rgb(octet(at), octet(at + 1), octet(at + 2)); }
  float real(std::size_t at) const {
    const std::uint32_t u = (u16(at) << 16) | u16(at + 2);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  // A string of one-octet length (short strings only here).
  std::string string(std::size_t at) const { return p.substr(at + 1, static_cast<std::size_t>(octet(at))); }
};

std::vector<Element> decode(const std::string& file) {
  std::vector<Element> elements;
  std::size_t at = 0;
  auto word = [&] {
    if (at + 2 > file.size()) throw std::runtime_error("truncated at octet " + std::to_string(at));
    const unsigned w = (static_cast<unsigned char>(file[at]) << 8) | static_cast<unsigned char>(file[at + 1]);
    at += 2;
    return w;
  };
  auto take = [&](std::size_t n, Element& e) {
    if (at + n > file.size()) throw std::runtime_error("truncated at octet " + std::to_string(at));
    e.p += file.substr(at, n);
    at += n + n % 2;
  };
  while (at < file.size()) {
    const unsigned head = word();
    Element e{static_cast<int>(head >> 12), static_cast<int>((head >> 5) & 0x7F)};
    if ((head & 31) < 31) {
      take(head & 31, e);
    } else {
      e.long_form = true;
      e.partitions = 0;
      for (bool more = true; more;) {
        const unsigned w = word();
        more = (w & 0x8000) != 0;
        ++e.partitions;
        take(w & 0x7FFF, e);
      }
    }
    elements.push_back(std::move(e));
  }
  return elements;
}

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("guikit_cgm_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

std::vector<Element> read_back(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return decode(s.str());
}

// The last element of class and id before position `before` (the attribute
// in force there).
const Element* latest(const std::vector<Element>& e, std::size_t before, int cls, int id) {
  for (std::size_t i = before; i-- > 0;)
    if (e[i].cls == cls && e[i].id == id) return &e[i];
  return nullptr;
}

std::vector<std::size_t> where(const std::vector<Element>& e, int cls, int id) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i].cls == cls && e[i].id == id) at.push_back(i);
  return at;
}

TEST(CGM, KnownDrawingReadsBackElementByElement) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  const std::string cgm = temp_path("plot.cgm");
  ASSERT_TRUE(Hardcopy_Writable(Hardcopy_Format::CGM));
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::CGM, cgm, 400, 300}));
  Select_Target(Main_Window);
  Set_Units(0, 0, 100, 100);
  Set_Colour(Red);
  Set_Line_Width(5);  // 1.5 pixels on a 400 x 300 picture
  Set_Line_Style(Line_Style::Dashed);
  Draw_Line(0, 0, 100, 100);
  Set_Colour(Blue);
  Set_Fill(Fill::Solid);
  Draw_Rectangle(10, 10, 20, 20);
  Set_Fill(Fill::Cross_Hatched);
  Set_Line_Style(Line_Style::Solid);
  Draw_Polygon(std::vector<double>{50, 60, 55}, std::vector<double>{10, 10, 20});
  Set_Fill(Fill::Outline);
  std::vector<double> x, y;  // 200 points: a list of 800 octets, in the long form
  for (int i = 0; i < 200; ++i) {
    x.push_back(i * 0.5);
    y.push_back(50);
  }
  Draw_Polyline(x, y);
  Set_Colour(Black);
  Set_Font("Courier", Font_Style::Bold, 0.012, 0.05);
  Set_Justify(Justify::Right, 90);
  Draw_Text(50, 90, "2Theta(\u00ba) \u2212");
  // 101 x 120 pixels: rows of 303 octets padded to 304, over one partition.
  std::vector<int> pixels(101 * 120, Green);
  pixels[0] = Red;
  pixels[101 * 119 + 100] = Blue;
  Draw_Image(0, 100, 25, 60, 101, 120, pixels);
  ASSERT_TRUE(Hardcopy_End());
  EXPECT_TRUE(s.Calls("message_box").empty());
  const std::vector<Element> e = read_back(cgm);
  std::filesystem::remove(cgm);
  ASSERT_GE(e.size(), 20u);

  // The frame: begin, version 1, description, element list; one picture.
  EXPECT_EQ(e.front().cls, 0);
  EXPECT_EQ(e.front().id, 1);
  EXPECT_EQ(e.front().string(0), "Quorvane");
  EXPECT_EQ(e[1].cls * 100 + e[1].id, 101);
  EXPECT_EQ(e[1].i16(0), 1);
  EXPECT_EQ(e[2].cls * 100 + e[2].id, 102);
  EXPECT_EQ(e.back().cls * 100 + e.back().id, 2);
  EXPECT_EQ(e[e.size() - 2].cls * 100 + e[e.size() - 2].id, 5);
  ASSERT_EQ(where(e, 0, 3).size(), 1u);
  ASSERT_EQ(where(e, 0, 4).size(), 1u);
  // Every element in the file is in the metafile element list.
  const auto list = where(e, 1, 11);
  ASSERT_EQ(list.size(), 1u);
  const std::vector<int> listed = e[list[0]].i16s();
  ASSERT_EQ(listed.size(), 1 + 2 * static_cast<std::size_t>(listed[0]));
  std::set<std::pair<int, int>> declared;
  for (std::size_t i = 1; i < listed.size(); i += 2) declared.insert({listed[i], listed[i + 1]});
  for (const Element& el : e)
    EXPECT_TRUE(declared.count({el.cls, el.id})) << "class " << el.cls << " id " << el.id;

  // The picture descriptor, before the body: metric at 96 pixels to the
  // inch (ten units to the pixel), direct colour, absolute widths, the
  // extent of the 400 x 300 picture.
  const std::size_t body = where(e, 0, 4)[0];
  const Element* scaling = latest(e, body, 2, 1);
  ASSERT_NE(scaling, nullptr);
  EXPECT_EQ(scaling->i16(0), 1);
  EXPECT_NEAR(scaling->real(2), 25.4 / 960, 1e-7);
  ASSERT_NE(latest(e, body, 2, 2), nullptr);
  EXPECT_EQ(latest(e, body, 2, 2)->i16(0), 1);
  EXPECT_EQ(latest(e, body, 2, 3)->i16(0), 0);
  ASSERT_NE(latest(e, body, 2, 6), nullptr);
  EXPECT_EQ(latest(e, body, 2, 6)->i16s(), (std::vector<int>{0, 0, 4000, 3000}));

  // The line: dashed, 15 units wide, red, from corner to corner (y up).
  const auto lines = where(e, 4, 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(e[lines[0]].i16s(), (std::vector<int>{0, 0, 4000, 3000}));
  EXPECT_EQ(latest(e, lines[0], 5, 2)->i16(0), 2);
  EXPECT_EQ(latest(e, lines[0], 5, 3)->i16(0), 15);
  EXPECT_EQ(latest(e, lines[0], 5, 4)->rgb(0), Red);

  // The rectangle: a solid blue polygon; the hatched triangle: crossed
  // hatching (index 6) and its outline, closed, in the solid pen.
  const auto polygons = where(e, 4, 7);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(e[polygons[0]].i16s(), (std::vector<int>{400, 300, 800, 300, 800, 600, 400, 600}));
  EXPECT_EQ(latest(e, polygons[0], 5, 22)->i16(0), 1);
  EXPECT_EQ(latest(e, polygons[0], 5, 23)->rgb(0), Blue);
  EXPECT_EQ(latest(e, polygons[1], 5, 22)->i16(0), 3);
  EXPECT_EQ(latest(e, polygons[1], 5, 24)->i16(0), 6);
  EXPECT_EQ(e[polygons[1]].i16s(), (std::vector<int>{2000, 300, 2400, 300, 2200, 600}));
  EXPECT_EQ(e[lines[1]].i16s(), (std::vector<int>{2000, 300, 2400, 300, 2200, 600, 2000, 300}));
  EXPECT_EQ(latest(e, lines[1], 5, 2)->i16(0), 1);

  // The long polyline in one long-form partition, its points in order.
  const Element& long_line = e[lines[2]];
  EXPECT_TRUE(long_line.long_form);
  const std::vector<int> points = long_line.i16s();
  ASSERT_EQ(points.size(), 400u);
  EXPECT_EQ(points[2 * 199], 3980);
  EXPECT_EQ(points[2 * 199 + 1], 1500);

  // The text: Courier Bold (font 6 of the list), cap height 0.72 of 15
  // pixels, black, right-aligned on the base line, turned by 90 degrees,
  // in Latin-1 with "?" beyond it.
  const auto texts = where(e, 4, 4);
  ASSERT_EQ(texts.size(), 1u);
  const Element& t = e[texts[0]];
  EXPECT_EQ(t.i16(0), 2000);
  EXPECT_EQ(t.i16(2), 2700);
  EXPECT_EQ(t.i16(4), 1);  // final
  EXPECT_EQ(t.string(6), "2Theta(\xba) ?");
  const Element* fonts = latest(e, body, 1, 13);
  ASSERT_NE(fonts, nullptr);
  std::vector<std::string> names;
  for (std::size_t at = 0; at < fonts->p.size(); at += 1 + static_cast<std::size_t>(fonts->octet(at))) names.push_back(fonts->string(at));
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(names[latest(e, texts[0], 5, 10)->i16(0) - 1], "Courier-Bold");
  EXPECT_EQ(latest(e, texts[0], 5, 15)->i16(0), 108);
  EXPECT_EQ(latest(e, texts[0], 5, 14)->rgb(0), Black);
  EXPECT_EQ(latest(e, texts[0], 5, 18)->i16(0), 3);
  EXPECT_EQ(latest(e, texts[0], 5, 18)->i16(2), 4);
  EXPECT_EQ(latest(e, texts[0], 5, 16)->i16s(), (std::vector<int>{-1000, 0, 0, 1000}));

  // The image: a cell array from its top left corner, over two partitions.
  const auto cells = where(e, 4, 9);
  ASSERT_EQ(cells.size(), 1u);
  const Element& c = e[cells[0]];
  EXPECT_EQ(c.partitions, 2);
  const std::vector<int> all = c.i16s();
  const std::vector<int> head(all.begin(), all.begin() + 10);
  EXPECT_EQ(head, (std::vector<int>{0, 3000, 1000, 1800, 1000, 3000, 101, 120, 8, 1}));
  ASSERT_EQ(c.p.size(), 20u + 120u * 304u);
  EXPECT_EQ(c.rgb(20), Red);
  EXPECT_EQ(c.rgb(20 + 3), Green);
  EXPECT_EQ(c.rgb(20 + 119 * 304 + 300), Blue);
}

// Arcs are round like circles, in units of unequal scales: a quarter pie
// of radius 20 x units on a 400 x 300 picture in units 0..100 is 80 pixels
// in both directions.
TEST(CGM, ArcsAndSectorsAreRound) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  const std::string cgm = temp_path("arc.cgm");
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::CGM, cgm, 400, 300}));
  Select_Target(Main_Window);
  Set_Units(0, 0, 100, 100);
  Draw_Arc(50, 50, 20, 0, 90);
  Set_Fill(Fill::Solid);
  Draw_Arc(50, 50, 20, 180, 90);
  ASSERT_TRUE(Hardcopy_End());
  const std::vector<Element> e = read_back(cgm);
  std::filesystem::remove(cgm);
  const auto lines = where(e, 4, 1), polygons = where(e, 4, 7);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(polygons.size(), 1u);
  const std::vector<int> arc = e[lines[0]].i16s(), pie = e[polygons[0]].i16s();
  ASSERT_GE(arc.size(), 8u);
  EXPECT_EQ(std::vector<int>(arc.begin(), arc.begin() + 2), (std::vector<int>{2800, 1500}));
  EXPECT_EQ(std::vector<int>(arc.end() - 2, arc.end()), (std::vector<int>{2000, 2300}));
  for (std::size_t i = 0; i < arc.size(); i += 2)
    EXPECT_NEAR(std::hypot(arc[i] - 2000, arc[i + 1] - 1500), 800, 1.5) << i;
  // The sector starts at the centre and sweeps from 180 to 270 degrees.
  EXPECT_EQ(std::vector<int>(pie.begin(), pie.begin() + 4), (std::vector<int>{2000, 1500, 1200, 1500}));
  EXPECT_EQ(std::vector<int>(pie.end() - 2, pie.end()), (std::vector<int>{2000, 700}));
}

// Large pictures, and lines running far beyond a picture, keep their
// points in 16 bits at a coarser scale instead of being cut at the limit.
TEST(CGM, EveryPointFitsInSixteenBits) {
  struct Case {
    int width, height;
    double x2;  // the line's end, in pixels
    std::vector<int> extent, line;
    double mm;  // per unit
  };
  const Case cases[] = {
      {6400, 800, 6400, {0, 0, 32000, 4000}, {0, 2000, 32000, 2000}, 25.4 / 96 / 5},
      {400, 300, 6400, {0, 0, 2000, 1500}, {0, 750, 32000, 750}, 25.4 / 96 / 5},
  };
  for (const Case& c : cases) {
    Draw_Command line;
    line.op = Draw_Op::Polyline;
    line.x = {0, c.x2 / c.width};
    line.y = {0.5, 0.5};
    std::ostringstream out;
    Write_CGM(out, {line}, c.width, c.height);
    const std::vector<Element> e = decode(out.str());
    ASSERT_EQ(where(e, 2, 6).size(), 1u);
    EXPECT_EQ(e[where(e, 2, 6)[0]].i16s(), c.extent);
    ASSERT_EQ(where(e, 4, 1).size(), 1u);
    EXPECT_EQ(e[where(e, 4, 1)[0]].i16s(), c.line);
    EXPECT_NEAR(e[where(e, 2, 1)[0]].real(2), c.mm, 1e-7);
  }
}

}  // namespace
}  // namespace guikit
