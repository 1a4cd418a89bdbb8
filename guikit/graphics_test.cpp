/*
 * Checks the drawing, hardcopy, chart and scene calls against a scripted backend that logs what it
 * receives instead of showing it. Each test first installs that backend and then draws. Results
 * are read from the log, from the command list of the main window, from returned values or from
 * the hardcopy file written to the temporary folder. Expected numbers are worked out from the
 * area, units and target size that the test sets, so changing one of these means recomputing them.
 */
#include "guikit/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "guikit/charts.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/scene3d.h"
#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

// The process id in the name keeps test runs going on at the same time from writing to each
// other's files.
std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("guikit_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Setting an attribute logs nothing by itself. Its line appears just before the next figure that
// uses it, and only if the value differs from the one last logged, so the final circle adds a
// single line.
TEST(Drawing, CallsAreLoggedInUserUnitsWithTheAttributesThatChanged) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Set_Area(0.15, 0.15, 0.85, 0.85);
  Set_Units(10, -50, 90, 1050);
  Set_Background(White);
  Clear_Area();
  Set_Colour(Red);
  Set_Marker(Marker::Filled_Circle, 0.008);
  // The value 1000/3 shows the rounding of the log, which writes 333.3.
  std::vector<double> x{10, 50, 90}, y{0, 1000.0 / 3, 500};
  Draw_Markers(x, y);
  Set_Colour(Black);
  Draw_Polyline(x, y);
  Set_Line_Style(Line_Style::Dashed);
  Draw_Line(10, 0, 90, 0);
  // Fill is set before colour here, yet the log has the colour first: the order of attribute lines
  // does not follow the order of the calls.
  Set_Fill(Fill::Solid);
  Set_Colour(White);
  Draw_Rectangle(20, -50, 30, 1050);
  Set_Font("Helvetica", Font_Style::Bold, 0.01, 0.02);
  Set_Justify(Justify::Centre);
  Set_Colour(Black);
  Draw_Text(50, 1060, "Cycle:  3");
  Draw_Circle(50, 500, 5);
  const std::vector<std::string> expected{
      "target 0",
      "area 0.15 0.15 0.85 0.85",
      "units 10 -50 90 1050",
      "clear 255 255 255",
      "colour 255 0 0",
      "xor off",
      "marker filled_circle 0.008",
      "markers 10 0 50 333.3 90 500",
      "colour 0 0 0",
      "line solid 1",
      "polyline 10 0 50 333.3 90 500",
      "line dashed 1",
      "polyline 10 0 90 0",
      "colour 255 255 255",
      "fill solid",
      "rectangle 20 -50 30 1050",
      "colour 0 0 0",
      "font Helvetica bold 0.01 0.02",
      "justify centre 0",
      "text 50 1060 \"Cycle:  3\"",
      "circle 50 500 5",
  };
  // The whole log is compared, so an extra, missing or reordered line fails the test.
  EXPECT_EQ(s.drawing, expected);
}

// The list keeps both rectangles although the second one removes the first on the screen: the
// effect comes from replaying the two, not from deleting a command.
TEST(Drawing, ExclusiveOrIsPartOfEachFigureAndNotOfTheHardcopy) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Set_Xor(true);
  Set_Line_Style(Line_Style::Dashed);
  Draw_Rectangle(0.1, 0.1, 0.2, 0.2);
  Draw_Rectangle(0.1, 0.1, 0.2, 0.2);
  Set_Xor(false);
  ASSERT_EQ(Window_Of(Main_Window)->commands.size(), 2u);
  EXPECT_TRUE(Window_Of(Main_Window)->commands[1].att.xor_mode);
  EXPECT_NE(std::find(s.drawing.begin(), s.drawing.end(), "xor on"), s.drawing.end());
  std::string ps = temp_path("xor.ps");
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::PostScript, ps}));
  Set_Xor(true);
  Draw_Line(0, 0, 1, 1);
  // The mode was switched on after the hardcopy began, so this shows that it is dropped as the
  // command is recorded.
  EXPECT_FALSE(Hardcopy_Commands().back().att.xor_mode);
  Set_Xor(false);
  ASSERT_TRUE(Hardcopy_End());
  std::filesystem::remove(ps);
}

TEST(Drawing, PaletteEntriesAreReadBackAndChooseTheColour) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  EXPECT_EQ(Palette_Colour(200), Rgb(200, 200, 200));  // the grey ramp of the start
  Set_Palette(200, Rgb(1, 2, 3));
  Set_Palette(256, Red);  // outside: ignored
  EXPECT_EQ(Palette_Colour(200), Rgb(1, 2, 3));
  EXPECT_EQ(Palette_Colour(256), -1);
  EXPECT_EQ(Palette_Colour(-1), -1);
  // The index is resolved to a colour at this call, so Colour() returns the RGB value and not the
  // index.
  Set_Colour_Index(200);
  EXPECT_EQ(Colour(), Rgb(1, 2, 3));
}

// Each case is checked in both directions. For the first, x = 10 is the area's left edge, 0.15 *
// 800 = 120, and y = 0 its bottom edge, (1 - 0.15) * 600 = 510. For the last, x = 5 lies half a
// span to the left: (0.15 - 0.35) * 800 = -160.
TEST(Drawing, PixelsAndUserUnitsMapBothWays) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Set_Area(0.15, 0.15, 0.85, 0.85);
  Set_Units(10, 0, 20, 100);
  struct Case {
    double x, y, px, py;
  } cases[] = {
      {10, 0, 120, 510},
      {20, 100, 680, 90},
      {15, 50, 400, 300},
      {5, -50, -160, 720},  // outside the area: the same line continues
  };
  for (const auto& c : cases) {
    Point p = Units_To_Pixel(c.x, c.y);
    EXPECT_NEAR(p.x, c.px, 1e-9);
    EXPECT_NEAR(p.y, c.py, 1e-9);
    Point u = Pixel_To_Units(c.px, c.py);
    EXPECT_NEAR(u.x, c.x, 1e-9);
    EXPECT_NEAR(u.y, c.y, 1e-9);
  }
  // Units running downwards (y1 above y2) flip the mapping.
  Set_Area(0, 0, 1, 1);
  // Here y = 800 is at the bottom and 0 at the top, so user y = 0 lands on pixel row 0.
  Set_Units(0, 800, 1200, 0);
  EXPECT_NEAR(Units_To_Pixel(0, 0).y, 0, 1e-9);
  // A bitmap keeps its own area and units.
  int b = Bitmap_Create(300, 100);
  Select_Target(b);
  EXPECT_EQ(Window_Size(b).width, 300);
  // The units set on the main window do not reach the bitmap, which still has 0..1 across: 150 /
  // 300 = 0.5.
  EXPECT_NEAR(Pixel_To_Units(150, 50).x, 0.5, 1e-9);
  Select_Target(Main_Window);
  // Selecting the window again brings its units back: 600 / 800 * 1200 = 900.
  EXPECT_NEAR(Pixel_To_Units(600, 300).x, 900, 1e-9);
}

TEST(Drawing, BitmapsReplaceTheTargetsPictureAndClearingEmptiesTheList) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Draw_Line(0, 0, 1, 1);
  int b = Bitmap_Create(800, 600);
  Select_Target(b);
  Clear_Area();
  Draw_Line(0, 1, 1, 0);
  Draw_Line(0, 0.5, 1, 0.5);
  Bitmap_Put(b, Main_Window);
  EXPECT_EQ(s.drawing.back(), "bitmap_put " + std::to_string(b) + " 0");
  // The bitmap's clear and two lines; the diagonal drawn in the window before is gone.
  ASSERT_EQ(Window_Of(Main_Window)->commands.size(), 3u);
  EXPECT_EQ(Window_Of(Main_Window)->commands[0].op, Draw_Op::Clear);
  // A clear of part of the target keeps what is outside it.
  Select_Target(Main_Window);
  Set_Area(0, 0, 0.5, 1);
  Clear_Area();
  // The area covers half the target, so the clear is added to the three commands already there.
  EXPECT_EQ(Window_Of(Main_Window)->commands.size(), 4u);
  Set_Area(0, 0, 1, 1);
  Clear_Area();
  // A clear of the whole target empties the list and then records itself, which leaves one
  // command.
  EXPECT_EQ(Window_Of(Main_Window)->commands.size(), 1u);
  Bitmap_Destroy(b);
  EXPECT_EQ(Window_Of(b), nullptr);
}

TEST(Hardcopy, PostScriptFromTheRecordedCallsAndRefusedFormats) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Draw_Line(0, 0, 1, 1);
  std::string ps = temp_path("plot.ps");
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::PostScript, ps, 400, 300}));
  // Selecting a window during a hardcopy copies its area and units to the page; the drawing still
  // goes to the file.
  Select_Target(Main_Window);
  Set_Units(0, 0, 100, 100);
  Set_Colour(Blue);
  Set_Font("Courier", Font_Style::Normal, 0.006, 0.015);
  Set_Justify(Justify::Right);
  Draw_Text(99, 2, "Drevant (1.0)");
  Draw_Text(50, 50, "2Theta(\u00ba) \u2212");  // Latin-1 kept, beyond it a question mark
  Set_Fill(Fill::Solid);
  Draw_Arc(50, 50, 20, 0, 90);
  // The bitmap is created, but putting it changes nothing, which the command count after
  // Hardcopy_End confirms.
  Bitmap_Put(Bitmap_Create(10, 10), Main_Window);  // not during a hardcopy
  ASSERT_TRUE(Hardcopy_End());
  // The window's picture is unchanged by the hardcopy.
  EXPECT_EQ(Window_Of(Main_Window)->commands.size(), 1u);
  std::ifstream in(ps);
  std::stringstream text;
  text << in.rdbuf();
  std::string t = text.str();
  // Searching backwards from position 0 can match only at the start, so this tests the file's
  // first characters.
  EXPECT_EQ(t.rfind("%!PS-Adobe-3.0", 0), 0u);
  // 400 x 300 pixels come out as 300 x 225 points, three quarters of a point to a pixel.
  EXPECT_NE(t.find("%%BoundingBox: 0 0 300 225"), std::string::npos);
  EXPECT_NE(t.find("/Courier-L1 findfont"), std::string::npos);
  // Parentheses delimit PostScript strings and so must be escaped. Right justification moves back
  // by the full width of the text before showing it.
  EXPECT_NE(t.find("(Drevant \\(1.0\\)) dup stringwidth pop neg 0 rmoveto show"), std::string::npos);
  // The degree-like sign is written as octal 272, its Latin-1 code, and the minus sign outside
  // Latin-1 as a question mark.
  EXPECT_NE(t.find("(2Theta\\(\\272\\) ?)"), std::string::npos);
  EXPECT_NE(t.find("0.00 0.00 1.00 setrgbcolor"), std::string::npos);
  EXPECT_NE(t.find("%%EOF"), std::string::npos);
  std::filesystem::remove(ps);

  // Formats nothing here writes, and a missing name, are refused with a box.
  s.calls.clear();
  for (auto f : {Hardcopy_Format::SVG}) {
    EXPECT_FALSE(Hardcopy_Begin({f, temp_path("x")})) << Format_Name(f);
    EXPECT_FALSE(Hardcopy_Active());
    EXPECT_NE(Hardcopy_Error().find(Format_Name(f)), std::string::npos);
  }
  EXPECT_FALSE(Hardcopy_Begin({Hardcopy_Format::PostScript, "  "}));
  // One box for the format and one for the blank name. The log was emptied before these two, so
  // earlier calls do not count.
  EXPECT_EQ(s.Calls("message_box").size(), 2u);
  // A folder that does not exist may be noticed at the start or at the end; either passes, and
  // Hardcopy_End runs only if the start succeeded.
  EXPECT_FALSE(Hardcopy_Begin({Hardcopy_Format::PostScript, "/no/such/folder/x.ps"}) &&
               Hardcopy_End());
  EXPECT_NE(Hardcopy_Error().find("/no/such/folder/x.ps"), std::string::npos);
}

TEST(Hardcopy, DXFDrawingOfTheRecordedCalls) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  const std::string dxf = temp_path("plot.dxf");
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::DXF, dxf, 400, 300}));
  Select_Target(Main_Window);
  // One user unit is 4 pixels across and 3 up on the 400 x 300 picture; the coordinates expected
  // below follow from this.
  Set_Units(0, 0, 100, 100);
  Set_Colour(Red);
  Draw_Line(0, 0, 100, 100);
  Set_Colour(Rgb(0, 0, 250));
  Set_Fill(Fill::Solid);
  Draw_Rectangle(10, 10, 20, 20);
  Set_Fill(Fill::Outline);
  Draw_Polyline(std::vector<double>{0, 50, 100}, std::vector<double>{0, 50, 0});
  Draw_Circle(50, 50, 10);
  Set_Colour(Black);
  Set_Justify(Justify::Centre);
  Draw_Text(50, 90, "2Theta(\u00ba)");
  ASSERT_TRUE(Hardcopy_End());
  std::ifstream in(dxf);
  std::vector<std::pair<int, std::string>> groups;
  // A DXF file is a sequence of line pairs: a numeric group code, then its value.
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
    groups.emplace_back(std::stoi(code), value);
  std::filesystem::remove(dxf);
  ASSERT_GE(groups.size(), 4u);
  EXPECT_EQ(groups.front(), (std::pair<int, std::string>{0, "SECTION"}));
  EXPECT_EQ(groups.back(), (std::pair<int, std::string>{0, "EOF"}));
  // The entities in order, each with its colour number and its points in
  // pixels of the 400 x 300 picture, y up.
  std::vector<std::string> entities;
  std::map<std::string, std::vector<std::pair<int, std::string>>> first;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Code 0 opens an entity or a file marker; the markers are skipped so that only entities are
    // listed.
    if (groups[i].first != 0 || groups[i].second == "SECTION" || groups[i].second == "ENDSEC" ||
        groups[i].second == "EOF")
      continue;
    entities.push_back(groups[i].second);
    auto& g = first[groups[i].second];
    // Only the first entity of a type has its groups kept, so later VERTEX entries do not add to
    // the first one's.
    if (!g.empty()) continue;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) g.push_back(groups[j]);
  }
  EXPECT_EQ(entities, (std::vector<std::string>{"LINE", "SOLID", "POLYLINE", "VERTEX", "VERTEX",
                                                "VERTEX", "SEQEND", "CIRCLE", "TEXT"}));
  using G = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(first["LINE"], (G{{8, "0"}, {62, "1"}, {10, "0.000"}, {20, "0.000"}, {11, "400.000"},
                             {21, "300.000"}}));
  // The solid's third and fourth corners crosswise; blue 250 is colour 5.
  EXPECT_EQ(first["SOLID"], (G{{8, "0"}, {62, "5"}, {10, "40.000"}, {20, "30.000"}, {11, "80.000"},
                              {21, "30.000"}, {12, "40.000"}, {22, "60.000"}, {13, "80.000"},
                              {23, "60.000"}}));
  // The centre (50, 50) becomes (200, 150), and the radius of 10 x units becomes 40 pixels. The
  // blue set for the solid still applies.
  EXPECT_EQ(first["CIRCLE"], (G{{8, "0"}, {62, "5"}, {10, "200.000"}, {20, "150.000"}, {40, "40.000"}}));
  const G& text = first["TEXT"];
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text[1], (std::pair<int, std::string>{62, "7"}));  // black
  EXPECT_EQ(text[5].second, "2Theta(\272)");
  EXPECT_EQ(text[6], (std::pair<int, std::string>{72, "1"}));   // centred
}

// An axis carries 5 to 10 numbers at a step of 1, 2 or 5 times a power of
// ten (the largest such step); a given count of intervals is kept to.
TEST(Charts, TicksAreRoundAndInsideTheRange) {
  // An interval count of 0 leaves the choice of step to Nice_Ticks. The range 10.3..89.7 shows
  // that ticks are multiples of the step inside the range and do not start at its lower end; 5..5
  // has no extent and gives none.
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
    int intervals = 0;
  } cases[] = {
      {0, 10, {0, 2, 4, 6, 8, 10}},
      {10, 120, {20, 40, 60, 80, 100, 120}},
      {10.3, 89.7, {20, 30, 40, 50, 60, 70, 80}},
      {-0.013, 0.021, {-0.01, -0.005, 0, 0.005, 0.01, 0.015, 0.02}},
      {0, 98000, {0, 20000, 40000, 60000, 80000}},
      {0.5, 1.0, {0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
      {0, 100, {0, 50, 100}, 2},
      {5, 5, {}},
  };
  for (const auto& c : cases) {
    auto t = Nice_Ticks(c.lo, c.hi, c.intervals);
    ASSERT_EQ(t.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12);
  }
  // The decimals follow the step, so the rounding error in the value does not show. A given format
  // replaces this, and its leading blanks are removed.
  EXPECT_EQ(Tick_Text(0.30000000000000004, 0.1), "0.3");
  EXPECT_EQ(Tick_Text(20, 20), "20");
  EXPECT_EQ(Tick_Text(2.5, 1, "(F6.2)"), "2.50");
}

TEST(Charts, AxesAreLoggedWithNumbersAndTitles) {
  Script& s = Use_Scripted_Backend();
  Open_Main_Window({"Plot", 800, 600});
  Set_Area(0.15, 0.15, 0.85, 0.85);
  Set_Units(0, 0, 10, 100);
  Chart_Axes({"2Theta"}, {"Intensity (arb. units)"});
  Chart_Title("Cycle:  1     Chi2:   1.23");
  auto has = [&](const std::string& line) {
    return std::find(s.drawing.begin(), s.drawing.end(), line) != s.drawing.end();
  };
  EXPECT_TRUE(has("polyline 0 0 10 0"));
  EXPECT_TRUE(has("polyline 0 0 0 100"));
  // The number sits 6.143 units below the axis. With 100 units on 0.7 of the height, that is 0.043
  // of the target's height.
  EXPECT_TRUE(has("text 10 -6.143 \"10\""));
  // The title of the y axis is turned by 90 degrees.
  EXPECT_TRUE(has("justify centre 90"));
  int titles = 0;
  for (const auto& l : s.drawing)
    if (l.find("\"2Theta\"") != std::string::npos || l.find("\"Intensity (arb. units)\"") != std::string::npos ||
        l.find("\"Cycle:  1     Chi2:   1.23\"") != std::string::npos)
      ++titles;
  EXPECT_EQ(titles, 3);
}

TEST(Charts, ContoursFollowTheLevelAndBandsCoverTheGrid) {
  Use_Scripted_Backend();
  Open_Main_Window({"Map", 400, 400});
  Set_Units(0, 0, 4, 4);
  // v = x: the level 1.5 is the vertical line x = 1.5.
  std::vector<double> plane;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) plane.push_back(i);
  // The grid is spread over the units 0..4, so column i lies at x = i. The level falls between
  // columns 1 and 2 and crosses one cell in each of the 4 rows of cells, hence 4 segments.
  auto segments = Contour_Segments({plane, 5, 5}, 1.5);
  ASSERT_EQ(segments.size(), 4u);
  for (const auto& seg : segments) {
    EXPECT_DOUBLE_EQ(seg[0], 1.5);
    EXPECT_DOUBLE_EQ(seg[2], 1.5);
  }
  // A cone: the level is a closed ring of radius 1.5 about the centre.
  std::vector<double> cone;
  // 21 points over 4 units give a spacing of 0.2; each value is the distance from the centre (2,
  // 2).
  for (int j = 0; j < 21; ++j)
    for (int i = 0; i < 21; ++i) cone.push_back(std::hypot(i / 5.0 - 2, j / 5.0 - 2));
  auto ring = Contour_Segments({cone, 21, 21}, 1.5);
  EXPECT_GT(ring.size(), 20u);
  // Crossings are interpolated along straight cell edges while the cone is curved between them,
  // hence the wider tolerance.
  for (const auto& seg : ring) EXPECT_NEAR(std::hypot(seg[0] - 2, seg[1] - 2), 1.5, 0.02);
  // Filled bands: the polygons of all bands tile the grid.
  Window_Of(Main_Window)->commands.clear();
  // Three levels separate four bands, so there is one colour more than there are levels.
  std::vector<double> levels{0.5, 1, 2};
  std::vector<int> colours{Blue, Green, Yellow, Red};
  Chart_Filled_Contour({cone, 21, 21}, levels, colours);
  double area = 0;
  for (const auto& c : Window_Of(Main_Window)->commands) {
    ASSERT_EQ(c.op, Draw_Op::Polygon);
    // Shoelace formula for the polygon's area; the absolute value makes its direction of travel
    // irrelevant. The sum must equal the 4 x 4 grid.
    double a = 0;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      std::size_t k = (i + 1) % c.x.size();
      a += c.x[i] * c.y[k] - c.x[k] * c.y[i];
    }
    area += std::abs(a) / 2;
  }
  EXPECT_NEAR(area, 16, 1e-9);
}

TEST(Charts, ThreeDimensionalCurvesFitTheUnitsFarthestFirst) {
  Use_Scripted_Backend();
  Open_Main_Window({"Plot", 400, 400});
  Set_Units(0, 0, 1, 1);
  std::vector<std::vector<double>> x{{0, 1, 2}, {0, 1, 2}}, y{{0, 5, 0}, {0, 10, 0}};
  std::vector<double> z{0, 1};
  // Seen from the front and above, depth grows with z: the taller curve at
  // z = 1 is the far one, drawn first and reaching the top of the units.
  Chart_Lines_3D(x, y, z, 20, 0, 0.5);
  const auto& cmds = Window_Of(Main_Window)->commands;
  ASSERT_EQ(cmds.size(), 2u);
  // Command 0 is the curve at z = 1, whose peak of 10 is the highest point and is scaled to the
  // top of the units.
  EXPECT_NEAR(cmds[0].y[1], 1, 1e-12);
  EXPECT_LT(cmds[1].y[1], cmds[0].y[1]);
  EXPECT_LT(cmds[1].y[0], cmds[0].y[0]);  // the near curve's base lies lower
  for (const auto& c : cmds)
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // The margins allow for rounding at the edges, where the fitted curves touch the limits.
      EXPECT_GE(c.x[i], -1e-12);
      EXPECT_LE(c.x[i], 1 + 1e-12);
      EXPECT_GE(c.y[i], -1e-12);
      EXPECT_LE(c.y[i], 1 + 1e-12);
    }
}

TEST(Scene, TransformsActLastGivenFirstAndPartsAreCounted) {
  Script& s = Use_Scripted_Backend();
  Scene_Setup(1000, 1000, 30);
  Scene_Rotate(3, -90);
  Scene_Translate(1, 0, 0);
  auto p = Transform_Point(Scene_Transform(), 0, 1, 0);
  // Translated first to (1, 1, 0), then turned -90 degrees about z.
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], -1, 1e-12);
  EXPECT_NEAR(p[2], 0, 1e-12);
  Scene_Reset_Transform();
  // A grid of 10 points by 4 patterns: 40 vertices and 27 facets.
  std::vector<double> x, y, z;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i) {
      x.push_back(i);
      y.push_back(0);
      z.push_back(j);
    }
  Scene_Vertices(x, y, z);
  for (int j = 0; j < 3; ++j)
    for (int i = 1; i <= 9; ++i) {
      // Vertex numbers start at 1 and a row has 10 points, so k + 10 is the same point in the next
      // row. For k = 1 the facet is 1, 2, 12, 11 and 1 again; 3 rows of 9 make 27.
      int k = j * 10 + i;
      std::vector<int> facet{k, k + 1, k + 11, k + 10, k};
      Scene_Facet_Add(facet);
    }
  Scene_Counts n = Scene_Count();
  EXPECT_EQ(n.vertices, 40);
  EXPECT_EQ(n.facets, 27);
  EXPECT_EQ(Scene().facets[0].vertices.size(), 4u);  // the closing repeat dropped
  // A 20-point profile revolved with 8 segments.
  std::vector<double> radii(20, 0.005), positions(20);
  for (int i = 0; i < 20; ++i) positions[static_cast<std::size_t>(i)] = i * 0.1;
  // 20 points in 8 segments add 160 vertices, and the 19 gaps between points add 19 * 8 = 152
  // facets.
  Scene_Revolve(radii, positions, 8);
  EXPECT_EQ(Scene_Count().vertices, 40 + 160);
  EXPECT_EQ(Scene_Count().facets, 27 + 152);
  Scene_Text_Add("20.0", 102, 1);
  // Checked before the bad facet is added, so the flag seen afterwards must come from that facet.
  EXPECT_FALSE(Scene().overflow);
  // Beyond the sizes given: refused and flagged.
  std::vector<int> bad{1, 2, 999};
  Scene_Facet_Add(bad);
  EXPECT_TRUE(Scene().overflow);
  Open_Main_Window({"3D", 800, 600, -1, -1, 0, 0, {}, Content::Canvas_3D});
  Scene_View view;
  view.render = Render::Wireframe;
  Scene_Draw(view);
  // Compares only the start of the log line: the target and the render mode, 0 for the wireframe
  // chosen above.
  EXPECT_EQ(s.drawing.back().rfind("scene target 0 render 0", 0), 0u);
}

}  // namespace
}  // namespace guikit
