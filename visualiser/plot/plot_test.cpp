/*
 * Checks the plot routines through the drawing log of a scripted backend. Tests fill the state by
 * hand or through Plane, run the routines, and read the log back as whole lines or through
 * Figures, which turns matching lines into numbers with the colour in force. Many expected values
 * follow from the 600 by 600 window opened in SetUp. State and ranges start fresh in each test
 * because the fixture is built anew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "visualiser/plot/plane_drawing.h"
#include "visualiser/plot/plot_frame.h"
#include "visualiser/reciprocal/lattice_lists.h"

namespace visualiser::plot {
namespace {

namespace gk = guikit;

// One drawn figure of the log: its kind and its numbers.
struct Figure {
  std::string kind;
  // Numbers up to the first word that is not one: x, y and radius of a circle, both ends of an
  // arrow, the position of a text, whose quote stops the reading.
  std::vector<double> v;
  std::string colour;
};

// The circles, lines, arrows and texts of the log, each with the colour in
// force.
std::vector<Figure> Figures(const gk::Script& script, const std::string& kind) {
  std::vector<Figure> out;
  std::string colour;
  for (const auto& line : script.drawing) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    // A colour line yields no figure but holds for the lines after it, so it is handled before the
    // kind is compared. The rest of the line still starts with a blank, which erase removes.
    if (word == "colour") {
      std::getline(in, colour);
      colour.erase(0, 1);
      continue;
    }
    if (word != kind) continue;
    Figure f{word, {}, colour};
    double x;
    while (in >> x) f.v.push_back(x);
    out.push_back(f);
  }
  return out;
}

struct Plot_Fixture : ::testing::Test {
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    gk::Window_Spec spec;
    spec.width = 600;
    spec.height = 600;
    gk::Open_Main_Window(spec);
    gk::Select_Target(gk::Main_Window);
  }
  // A plane of the cell seen along c*, layer `layer`.
  void Plane(const std::string& group, orbelin::Vec3F lengths, float d_min, int layer) {
    // Cell and limits have to stand before the reflections are listed, and the list before
    // SET_SCALE_LIMITS, which reads Gen_Cartesian.
    orbelin::crystal::Build_Crystal_Cell(lengths, {90, 90, 90}, st.Recip.Display_Cells[0]);
    st.Recip.N_Display_Cells = 1;
    orbelin::symmetry::Set_SpaceGroup(group, st.SpG);
    st.Recip.D_Min = d_min;
    st.View_Direction = 3;
    st.Recip.Layer[2] = layer;
    st.Plane_Vectors = {{{1, 0, 0}, {0, 1, 0}}};
    reciprocal::LIST_REFLEC_PLANE(st.Recip, {1, 0, 0}, {0, 1, 0}, d_min);
    // An ASSERT in a helper returns from the helper alone: the scaling below is skipped, but the
    // calling test goes on.
    ASSERT_FALSE(st.Recip.Error_Flag);
    st.Plot_2D = true;
    SET_SCALE_LIMITS(st, ranges);
  }
  gk::Script* script = nullptr;
  state::Quendra_State st;
  Plot_Ranges ranges;
};

// The x range of 4 limits the scale to 135, while y alone would allow 540 / 2 = 270. The drawn
// height is then 270 pixels, which leaves 330 to share.
TEST_F(Plot_Fixture, ScaleFillsNinetyPercentAndCentresTheOtherDirection) {
  st.Plot_2D = true;
  st.Recip.Gen_Reflections.NRef = 2;
  st.Recip.Gen_Reflections.Ref.resize(2);
  st.Recip.Gen_Cartesian = {{-2, -1, 0}, {2, 1, 0}};
  SET_SCALE_LIMITS(st, ranges);
  EXPECT_FLOAT_EQ(st.Plot_Scale, 135.0f);  // 0.9 * 600 / 4
  const gk::Rect u = gk::Units();
  EXPECT_DOUBLE_EQ(u.x1, -300);
  EXPECT_DOUBLE_EQ(u.y1, -300);  // equal bands of 165 pixels above and below
  EXPECT_DOUBLE_EQ(u.x2, 300);

  // 3-D: the points made symmetric about zero, or the resolution sphere.
  st.Plot_2D = false;
  st.Plot_3D = true;
  st.Recip.Spots.Reallocate(2);
  st.Recip.Spots.N_Spots = 2;
  // x runs from -0.3 to 0.8 and y from -0.5 to 0.2, so the farther bound is the upper one in x and
  // the lower one in y, and both branches of the mirroring run.
  st.Recip.Spots.Values[0] = {-0.3f, -0.5f, 0, 0, 0};
  st.Recip.Spots.Values[1] = {0.8f, 0.2f, 0, 0, 0};
  SET_SCALE_LIMITS(st, ranges);
  EXPECT_NEAR(ranges.x_low, -0.8, 1e-6);
  EXPECT_NEAR(ranges.y_high, 0.5, 1e-6);
  st.Recip.Ed_Mode = true;
  st.Recip.D_Min = 0.5f;
  SET_SCALE_LIMITS(st, ranges);
  EXPECT_DOUBLE_EQ(ranges.x_low, -2.0);
  EXPECT_DOUBLE_EQ(ranges.y_high, 2.0);
}

TEST_F(Plot_Fixture, AxisArrowsFollowTheCellAndTheCaptionLosesItsBlanks) {
  // With beta 110 and the other angles 90, beta* is 70 degrees and its cosine 0.342, so the
  // slanted arrow ends near (0.047, 0.095).
  orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 110, 90}, st.Recip.Display_Cells[0]);
  st.View_Direction = 2;
  gk::Set_Units(-5, -5, 5, 5);
  PLOT_SYSTEM(st);
  WRITE_INFO_INPLOT("K= 0   ");
  const auto arrows = Figures(*script, "arrow");
  ASSERT_EQ(arrows.size(), 2u);
  const double cos_beta_star = std::cos(st.Recip.Display_Cells[0].Rec_Angles[1] * M_PI / 180);
  EXPECT_NEAR(arrows[1].v[2], 0.02 + 0.08 * cos_beta_star, 1e-4);
  EXPECT_NEAR(arrows[1].v[3], 0.02 + 0.08 * std::sqrt(1 - cos_beta_star * cos_beta_star), 1e-4);
  const auto texts = Figures(*script, "text");
  ASSERT_EQ(texts.size(), 3u);
  const auto& log = script->drawing;
  auto has = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(has("text 0.09 0.02 \"a*\""));
  EXPECT_TRUE(has("text 0.95 0.95 \"K= 0\""));
  EXPECT_EQ(gk::Units().x1, -5);  // restored
}

// In every view along an axis the horizontal arrow names the axis along which
// the plotted indices grow to the right, the slanted one the axis up the plot.
TEST_F(Plot_Fixture, AxisLabelsNameTheDirectionsOfThePlottedPlane) {
  // The oblique angles keep U2 off the vertical, so for U2 the test checks just the sign of y,
  // whereas U1 must lie on the horizontal itself.
  orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {80, 110, 100}, st.Recip.Display_Cells[0]);
  st.Recip.N_Display_Cells = 1;
  const std::array<std::array<float, 3>, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const char* names[3] = {"a*", "b*", "c*"};
  // View d: U1 and U2 as the view commands set them.
  const int planes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (int d = 1; d <= 3; ++d) {
    SCOPED_TRACE("view direction " + std::to_string(d));
    const auto& u1 = axes[static_cast<std::size_t>(planes[d - 1][0])];
    const auto& u2 = axes[static_cast<std::size_t>(planes[d - 1][1])];
    st.View_Direction = d;
    reciprocal::LIST_REFLEC_PLANE(st.Recip, {u1[0], u1[1], u1[2]}, {u2[0], u2[1], u2[2]}, 1.0f);
    ASSERT_FALSE(st.Recip.Error_Flag);
    // The reflection one step along U1 lies on the +x axis, one along U2 above it.
    for (std::size_t i = 0; i < st.Recip.Gen_Reflections.Ref.size(); ++i) {
      const auto& h = st.Recip.Gen_Reflections.Ref[i].H;
      const auto& xy = st.Recip.Gen_Cartesian[i];
      if (h == orbelin::Vec3I{int(u1[0]), int(u1[1]), int(u1[2])}) {
        EXPECT_GT(xy[0], 0);
        EXPECT_NEAR(xy[1], 0, 1e-5);
      }
      if (h == orbelin::Vec3I{int(u2[0]), int(u2[1]), int(u2[2])}) {
        EXPECT_GT(xy[1], 0);
      }
    }
    // Empties the log in each round; the c* written in view 1 would otherwise satisfy the search
    // in view 2.
    script->drawing.clear();
    PLOT_SYSTEM(st);
    const auto texts = Figures(*script, "text");
    ASSERT_EQ(texts.size(), 2u);
    const auto& log = script->drawing;
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has(std::string("text 0.09 0.02 \"") + names[planes[d - 1][0]] + "\""));
    // The second label moves with the cell angle, so its name is searched without a position.
    bool second = false;
    for (const auto& line : log)
      second |= line.rfind("text ", 0) == 0 && line.find(std::string("\"") + names[planes[d - 1][1]] + "\"") != std::string::npos;
    EXPECT_TRUE(second);
  }
}

TEST_F(Plot_Fixture, CentredLayerShowsAllowedDotsAndOpenAbsences) {
  Plane("C m m m", {4, 5, 6}, 1.2f, 1);
  st.Show_Absences = true;
  DRAW_PLOT(st);
  int allowed = 0, absent = 0;
  for (const auto& r : st.Recip.Gen_Reflections.Ref) {
    // C centring allows reflections with h + k even. A negative odd sum gives -1 here and still
    // counts as not allowed.
    if ((r.H[0] + r.H[1]) % 2 == 0)
      ++allowed;
    else if (r.S >= st.Recip.D_Min)
      ++absent;
  }
  ASSERT_GT(absent, 0);
  int dots = 0, rings = 0;
  for (const auto& c : Figures(*script, "circle")) {
    if (c.v[2] == 0.1) {
      ++dots;
      EXPECT_EQ(c.colour, "255 255 255");
    } else {
      ++rings;
      EXPECT_EQ(c.colour, "255 0 255");
    }
  }
  EXPECT_EQ(dots, allowed);
  EXPECT_EQ(rings, absent);
  const auto& log = script->drawing;
  EXPECT_NE(std::find(log.begin(), log.end(), "text 0.95 0.95 \"L= 1\""), log.end());
}

TEST_F(Plot_Fixture, GridCoversTheResolutionCircle) {
  Plane("P 1", {5, 5, 5}, 1.0f, 0);  // |a*| = 0.2: six cells each side
  st.Show_Rec_Cell = true;
  DRAW_PLOT(st);
  double x_max = 0;
  int blue = 0;
  for (const auto& l : Figures(*script, "polyline")) {
    x_max = std::max({x_max, l.v[0], l.v[2]});
    if (l.colour == "0 0 255") ++blue;
  }
  // The resolution circle has the radius 1 / d_min = 1, reached after 5 cells of 0.2; the grid
  // goes one cell further, to 1.2.
  EXPECT_NEAR(x_max, 6 * 0.2 * st.Plot_Scale, 1e-3 * st.Plot_Scale);
  EXPECT_EQ(blue, 2);
}

TEST_F(Plot_Fixture, ResolutionAndIntensityCircles) {
  Plane("P 1", {4, 4, 4}, 0.9f, 0);
  st.Num_Res_Circles = 2;
  st.Res_Circles[0].d = 0.5f;   // below d_min: not drawn
  st.Res_Circles[1].d = 1.95f;  // nearest: d = 2 (the 2 0 0 family)
  st.Show_Resolution = true;
  DRAW_PLOT(st);
  std::vector<Figure> rings;
  for (const auto& c : Figures(*script, "circle"))
    if (c.v[0] == 0 && c.v[1] == 0) rings.push_back(c);
  ASSERT_EQ(rings.size(), 1u);
  // The ring takes the radius 1 / 2 of the reflection, not 1 / 1.95 = 0.513 of the entered value;
  // the tolerance of 0.001 tells them apart.
  EXPECT_NEAR(rings[0].v[2], 0.5 * st.Plot_Scale, 1e-3 * st.Plot_Scale);
  EXPECT_EQ(rings[0].colour, "0 128 255");

  // Three reflections of the job, one in another layer.
  auto& list = st.Recip.Obs_Reflections;
  orbelin::reflections::Allocate_Refl_Set(list, 3);
  list.Ref[0] = {{1, 0, 0}, 0, 10.0f, 2.0f};
  list.Ref[1] = {{0, 1, 0}, 0, 100.0f, 50.0f};
  list.Ref[2] = {{1, 1, 1}, 0, 50.0f, 0.0f};
  st.Show_Resolution = false;
  st.Show_Observed = true;
  script->drawing.clear();
  DRAW_PLOT(st);
  std::vector<Figure> spots;
  for (const auto& c : Figures(*script, "circle"))
    if (c.v[2] > 0.1) spots.push_back(c);
  // The reflection 1 1 1 lies in layer 1 while layer 0 is shown, so two of the three remain. The
  // radius filter has already dropped the lattice dots.
  ASSERT_EQ(spots.size(), 2u);
  auto colour = [&](int c) {
    // Colour classes count from 1, and the packed value holds red in its lowest byte: 255 reads as
    // "255 0 0".
    const int rgb = st.Intensity_Colours[static_cast<std::size_t>(c - 1)];
    return std::to_string(rgb & 255) + " " + std::to_string((rgb >> 8) & 255) + " " +
           std::to_string((rgb >> 16) & 255);
  };
  EXPECT_EQ(spots[0].colour, colour(1));   // lowest observed
  EXPECT_EQ(spots[1].colour, colour(18));  // highest
  // The radius goes with the class: the full half spot radius for class 18, one eighteenth of it
  // for class 1.
  EXPECT_NEAR(spots[1].v[2], 0.5 * st.Recip.Spot_Radius * st.Plot_Scale, 0.01);
  EXPECT_NEAR(spots[0].v[2], 0.5 * st.Recip.Spot_Radius / 18 * st.Plot_Scale, 0.01);
  // Mode 2 keeps the differences in the work field.
  st.Recip.Intensity_Mode = 2;
  DRAW_PLOT(st);
  // Observed 100 minus calculated 50.
  EXPECT_FLOAT_EQ(list.Ref[1].Aux1, 50.0f);
}

TEST_F(Plot_Fixture, StartUpPicture) {
  INIT_DISPLAY();
  WRITE_LOGO_QUENDRA();
  const auto& log = script->drawing;
  EXPECT_NE(std::find(log.begin(), log.end(), "text 0.5 0.65 \"Reciprocal Lattice Visualizer\""),
            log.end());
  // Version and release date are spelled out, so this text has to follow a change of either.
  EXPECT_NE(std::find(log.begin(), log.end(), "text 0.5 0.35 \"02.00  Dec - 2026\""), log.end());
}

}  // namespace
}  // namespace visualiser::plot
