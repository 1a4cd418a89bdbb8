#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "plotter/detector2d/detector2d.h"
#include "plotter/detector2d/detector2d_support_test.h"

namespace plotter::detector2d {
namespace {

using testing::Boxes;
using testing::Mode_Test;
using testing::Synthetic_Numor;

bool drawn(const guikit::Script& s, const std::string& part) {
  return std::any_of(s.drawing.begin(), s.drawing.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A grid of nh x nk x nl nodes, node coordinates from -2 in steps of 1.
void small_grid(Detector2D_State& d, int nh, int nk, int nl) {
  d.Grid_Ndiv = {nh, nk, nl};
  auto nodes = [](int n) {
    std::vector<float> q;
    for (int i = 0; i < n; ++i) q.push_back(-2.0f + static_cast<float>(i));
    return q;
  };
  d.Grid_QH = nodes(nh);
  d.Grid_QK = nodes(nk);
  d.Grid_QL = nodes(nl);
  d.Grid_Intensity.assign(static_cast<std::size_t>(nh * nk * nl), 0.0f);
  for (int l = 0; l < nl; ++l)
    for (int k = 0; k < nk; ++k)
      for (int h = 0; h < nh; ++h)
        d.Grid_Intensity[static_cast<std::size_t>((l * nk + k) * nh + h)] =
            static_cast<float>(100 * h + 10 * k + l);
}

// ------------------------------------------------------------ intensity scales

TEST(Detector2DScale, LogarithmAndRootHaveTheirOwnThresholds) {
  struct Case {
    int scale;
    float in, out;
  };
  const float e = std::exp(1.0f);
  for (const Case& c : {Case{1, 0, 0}, Case{1, 1, 0}, Case{1, 0.5f, 0}, Case{1, e, 1}, Case{1, -3, 0},
                        Case{2, 0.25f, 0.5f}, Case{2, -4, 0}, Case{2, 9, 3}, Case{0, -4, -4},
                        Case{7, 9, 9}}) {
    Detector2D_State d;
    d.Intensity_Scale = c.scale;
    d.Image_Counts = {c.in};
    Apply_Intensity_Scale(d);
    EXPECT_FLOAT_EQ(d.Image_Counts[0], c.out) << c.scale << " " << c.in;
  }
}

// ------------------------------------------------------------ the maps

TEST_F(Mode_Test, DetectorMapTitleAndProjection) {
  Synthetic_Numor a;
  a.numor = 123;
  a.count = [](int fr, int p) { return p == 0 ? fr : 0; };
  load({a}, 123, 123);
  d.Current_Frame = 1000;  // too wide for its field
  Contour_Plot_2D(st, d);
  EXPECT_EQ(d.Plot_Title, "2D contour plot, Numor:     123  Frame: ***");
  d.Projection_On = true;
  Contour_Plot_2D(st, d);
  EXPECT_EQ(d.Plot_Title, "2D contour plot of projection for all frames");
  EXPECT_EQ(d.Image_Counts[0], 1.0f + 2.0f + 3.0f);  // the sum of the frames
  EXPECT_EQ(d.Image_Xmax, 32.0f);
}

TEST_F(Mode_Test, FrameImageRecordsItsWindowAndClampsTheCustomColours) {
  Synthetic_Numor a;
  a.count = [](int, int p) { return p % 32; };
  load({a}, 1000, 1000);
  struct Case {
    int colours, levels, colours_kept, levels_kept;
  };
  st.prefs.contour_type = 5;
  for (const Case& c : {Case{6, 1, 4, 3}, Case{22, 80, 20, 50}}) {
    st.prefs.contour_granularity = c.colours;
    st.prefs.contour_levels = c.levels;
    Draw_Frame_Image(st, d, 1, 32, 1, 32);
    EXPECT_EQ(st.prefs.contour_granularity, c.colours_kept);
    EXPECT_EQ(st.prefs.contour_levels, c.levels_kept);
  }
  EXPECT_TRUE(drawn(*script, "20 Max"));
  const Zone_Record& z = Zone(d, 1);
  EXPECT_EQ(z.pairs[Zone_Record::Plot_X][1], 32);
  EXPECT_EQ(z.pairs[Zone_Record::Z][0], 0);
  EXPECT_EQ(z.pairs[Zone_Record::Z][1], 31);
  // The plot area is made square to its lower margin.
  EXPECT_EQ(st.Graph_Area.x1, st.Graph_Area.y1);
  EXPECT_DOUBLE_EQ(st.Graph_Area.x2, 1 - st.Graph_Area.y1);
  EXPECT_EQ(st.Plot_XMax, 32.0f);
}

TEST_F(Mode_Test, TitlePositionNoneDrawsNoTitle) {
  Synthetic_Numor a;
  load({a}, 1000, 1000);
  st.prefs.title_text.position = 1;  // "-none-"
  script->drawing.clear();
  Contour_Plot_2D(st, d);
  EXPECT_FALSE(drawn(*script, "2D contour plot"));
  st.prefs.title_text.position = 3;
  Contour_Plot_2D(st, d);
  EXPECT_TRUE(drawn(*script, "2D contour plot, Numor:    1000"));
}

TEST_F(Mode_Test, ReciprocalCutsAndProjectionsOfTheGrid) {
  small_grid(d, 5, 4, 3);
  d.Reciprocal_View = true;
  d.View_L = true;
  d.View_K = true;  // L wins
  d.Current_Frame = 1;
  Contour_Plot_2D(st, d);
  EXPECT_EQ(d.Plot_Title, "Reciprocal Space contour plot cut at qL:  -2.000");
  EXPECT_EQ(d.Pixels_by_Frame, 20);
  EXPECT_EQ(d.Image_Xmin, -2.0f);
  EXPECT_EQ(d.Image_Xmax, 2.0f);
  EXPECT_EQ(d.Image_Ymax, 1.0f);
  EXPECT_EQ(d.Image_Counts[1 * 5 + 3], 100.0f * 3 + 10 * 1);  // h index 3, k index 1, l 0

  d.View_L = d.View_K = false;  // along H: k across, l up
  d.Projection_On = true;
  Contour_Plot_2D(st, d);
  EXPECT_EQ(d.Plot_Title, "Reciprocal Space contour plot projection along H:");
  EXPECT_EQ(d.Image_X.size(), 4u);
  EXPECT_EQ(d.Image_Y.size(), 3u);
  // The sum over h of 100 h + 10 k + l at k = 2, l = 1.
  EXPECT_EQ(d.Image_Counts[1 * 4 + 2], 100.0f * (0 + 1 + 2 + 3 + 4) + 5 * (20 + 1));
  EXPECT_TRUE(drawn(*script, " K-(r.l.u.)"));
  EXPECT_TRUE(drawn(*script, " L-(r.l.u.)"));
}

TEST_F(Mode_Test, ReciprocalGridAveragesTheMeasuredPixels) {
  Synthetic_Numor a;
  a.frames = 10;
  a.count = [](int, int) { return 7; };
  a.hkl_min = a.hkl_max = {0, 0, 0};
  load({a}, 1000, 1000);
  std::ostringstream report;
  Build_Reciprocal_Grid(d, report);
  EXPECT_NE(report.str().find("   Initial divisions : "), std::string::npos);
  EXPECT_NE(report.str().find("   h-steps(1/angstr) : "), std::string::npos);
  const long nodes = static_cast<long>(d.Grid_Ndiv[0]) * d.Grid_Ndiv[1] * d.Grid_Ndiv[2];
  // About as many nodes as measured pixels (10 x 32 x 32).
  EXPECT_GT(nodes, 10240 / 3);
  EXPECT_LT(nodes, 10240 * 3);
  // Every filled cell holds the mean count 7, holes at most the mean of
  // their neighbours.
  const float top = *std::max_element(d.Grid_Intensity.begin(), d.Grid_Intensity.end());
  EXPECT_FLOAT_EQ(top, 7.0f);
  EXPECT_EQ(d.Grid_QH.size(), static_cast<std::size_t>(d.Grid_Ndiv[0]));
  EXPECT_FLOAT_EQ(d.Grid_QH[0], d.Hkl_Min[0]);

  // The space list switches to the grid and the frame buttons step slices.
  field_change(field::Space, "2");
  EXPECT_TRUE(d.Reciprocal_View);
  EXPECT_EQ(d.N_Frames, d.Grid_Ndiv[2]);
  EXPECT_EQ(d.Current_Frame, 1);
  press(field::Max_Frame);
  EXPECT_GE(d.Current_Frame, 1);
  EXPECT_LE(d.Current_Frame, d.Grid_Ndiv[2]);
  field_change(field::Space, "1");
  EXPECT_FALSE(d.Reciprocal_View);
  EXPECT_EQ(d.Pixels_by_Frame, 32 * 32);
}

TEST_F(Mode_Test, ViewButtonsChooseTheSlicesOfTheGrid) {
  small_grid(d, 5, 4, 3);
  d.Reciprocal_View = true;
  // The largest value twice: at (h, k, l) = (4, 0, 2) and (4, 3, 1) the
  // same; the first met with h fastest is (4, 3, 1).
  d.Grid_Intensity[static_cast<std::size_t>((1 * 4 + 3) * 5 + 4)] = 999;
  d.Grid_Intensity[static_cast<std::size_t>((2 * 4 + 0) * 5 + 4)] = 999;
  guikit::User_Set_Field(Panel_Dialog, {field::K_View, "1"});
  press(field::Accept_View);
  EXPECT_TRUE(d.View_K);
  EXPECT_FALSE(d.View_L);
  EXPECT_EQ(d.N_Frames, 4);
  EXPECT_EQ(d.Current_Frame, 1);
  EXPECT_FALSE(enabled(field::Previous_Frame));
  press(field::Max_Frame);
  EXPECT_EQ(d.Current_Frame, 4);  // its k index
  press(field::Projection);
  EXPECT_TRUE(d.Projection_On);
  EXPECT_EQ(d.N_Frames, 1);
  EXPECT_EQ(d.Plot_Title, "Reciprocal Space contour plot projection along K:");
}

TEST_F(Mode_Test, GridCellOfAPixelIsTheOneUnderItOnTheMap) {
  // One bright pixel: column 12, row 20 of frame 3 (pixel 19 x 32 + 11 with
  // the horizontal position fastest), inside the grid's nodes.
  Synthetic_Numor a;
  a.frames = 6;
  a.count = [](int fr, int p) { return fr == 3 && p == 19 * 32 + 11 ? 600 : 0; };
  load({a}, 1000, 1000);
  std::ostringstream report;
  Build_Reciprocal_Grid(d, report);
  const auto top = std::max_element(d.Grid_Intensity.begin(), d.Grid_Intensity.end());
  ASSERT_GT(*top, 0.0f);
  const std::size_t k = static_cast<std::size_t>(top - d.Grid_Intensity.begin());
  const std::size_t nh = static_cast<std::size_t>(d.Grid_Ndiv[0]), nk = static_cast<std::size_t>(d.Grid_Ndiv[1]);
  const float node[3] = {d.Grid_QH[k % nh], d.Grid_QK[k / nh % nk], d.Grid_QL[k / nh / nk]};
  orbelin::Vec3F z{};
  int code = 0;
  orbelin::instrument::Get_Scan_Angles(20, 12, 3, d.Numor_List[0], z, code);
  ASSERT_EQ(code, 0);
  const auto& u = orbelin::instrument::Current_UB.ub_inv;
  for (int c = 0; c < 3; ++c) {
    const float q = u[c][0] * z[0] + u[c][1] * z[1] + u[c][2] * z[2];
    EXPECT_LE(std::fabs(q - node[c]), 0.5f * d.Hkl_Step[static_cast<std::size_t>(c)] + 1e-6f) << c;
  }
}

// ------------------------------------------------------------ sections

TEST(Detector2DSection, BilinearCrossSectionAndOmegaScan) {
  guikit::Use_Scripted_Backend();
  Plotter_State st;
  Detector2D_State d;
  d.Instrm2D_Name = "Nx07";
  d.Det_Nx = d.Det_Ny = 32;
  Set_Frame_Arrays(d);
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) d.Image_Counts[static_cast<std::size_t>(j * 32 + i)] = (i + 1) + 100.0f * (j + 1);
  for (auto& p : d.Section_Pts) p = {10.25, 20.5};
  Compute_Section(d);
  EXPECT_FLOAT_EQ(static_cast<float>(d.Section_Val[0]), 10.25f + 2050.0f);
  Draw_Section(st, d);
  EXPECT_EQ(Zone(d, 3).pairs[Zone_Record::Plot_Y][0], 0);  // the axis reaches zero
  EXPECT_GT(Zone(d, 3).pairs[Zone_Record::Plot_Y][1], 2060);

  // Another instrument draws what the arrays hold, without recomputing.
  d.Instrm2D_Name = "Nx12";
  for (auto& p : d.Section_Pts) p = {1, 1};
  Compute_Section(d);
  EXPECT_FLOAT_EQ(static_cast<float>(d.Section_Val[0]), 2060.25f);

  d.Instrm2D_Name = "Nx07";
  d.Display_Kind = 1;
  d.N_Frames = 3;
  d.Current_Numor = 1;
  d.Numor_List.resize(1);
  d.Numor_List[0].frame_values.resize(5, 3);
  const float values[3] = {0, -2, std::exp(2.0f)};
  for (int i = 0; i < 3; ++i) d.Numor_List[0].frame_values(3, i) = values[i];
  d.Intensity_Scale = 1;
  Compute_Section(d);
  EXPECT_EQ(d.Omega_Val, (std::vector<double>{0, 0, std::log(static_cast<double>(values[2]))}));
  d.Intensity_Scale = 2;
  Compute_Section(d);
  EXPECT_NEAR(d.Omega_Val[2], std::exp(1.0), 1e-5);
  Draw_Section(st, d);
  EXPECT_EQ(st.Plot_XMin, 1.0f);
  EXPECT_EQ(st.Plot_XMax, 3.0f);
}

// ------------------------------------------------------------ the mouse

struct Pane_Point {
  double x, y;
};

class Mouse_Test : public Mode_Test {
 protected:
  void SetUp() override {
    Mode_Test::SetUp();
    Synthetic_Numor a;
    a.count = [](int, int p) { return p; };
    load({a}, 1000, 1000);
  }
  // The pane's graphics units of a point of the map.
  Pane_Point at(double x, double y) {
    const auto& a = st.Graph_Area;
    const double W = st.Window_Units.x2, H = st.Window_Units.y2;
    return {(a.x1 + (x - st.Plot_XMin) / (st.Plot_XMax - st.Plot_XMin) * (a.x2 - a.x1)) * W,
            (a.y1 + (y - st.Plot_YMin) / (st.Plot_YMax - st.Plot_YMin) * (a.y2 - a.y1)) * H};
  }
  void mouse(guikit::Event_Kind kind, int button, Pane_Point p) {
    guikit::Event e;
    e.kind = kind;
    e.window = d.Win2D_Graph;
    e.values[0] = button;
    e.x = p.x;
    e.y = p.y;
    Detector2D_Dispatch(st, d, e);
  }
};

TEST_F(Mouse_Test, DragZoomsWithRowsKeptOnTheDetector) {
  mouse(guikit::Event_Kind::Mouse_Down, 2, at(5, 5));  // another button: no band
  EXPECT_FALSE(d.Band_Active);
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(5, 1));
  ASSERT_TRUE(d.Band_Active);
  // Released below the plot: nothing.  Then a drag whose rows reach the
  // bottom edge.
  mouse(guikit::Event_Kind::Mouse_Up, 1, {1, 1});
  EXPECT_FALSE(d.Band_Active);
  EXPECT_EQ(d.Zoom_Box, (std::array<float, 4>{}));
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(5, 1));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(20, 12));
  EXPECT_NEAR(d.Zoom_Box[0], 5, 1e-3);
  EXPECT_NEAR(d.Zoom_Box[1], 20, 1e-3);
  EXPECT_GE(d.Zoom_Box[2], 1.0f);
  EXPECT_NEAR(d.Zoom_Box[3], 12, 1e-3);
  EXPECT_NEAR(st.Plot_XMin, 5, 1e-3);
  // A click without a drag redraws over the limits as they are.
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(10, 10));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(10.01, 10));
  EXPECT_NEAR(d.Zoom_Box[0], 5, 1e-3);
  EXPECT_NEAR(d.Zoom_Box[1], 20, 1e-3);
}

TEST_F(Mouse_Test, ReadOutShowsPositionIntensityAndHkl) {
  mouse(guikit::Event_Kind::Mouse_Move, 0, at(3, 2));
  EXPECT_EQ(guikit::Status_Text(d.Win2D_Main, 3), " X=     3.0000");
  EXPECT_EQ(guikit::Status_Text(d.Win2D_Main, 4), " Y=     2.0000");
  // Pixel (3, 2) is count 32 + 2.
  EXPECT_EQ(guikit::Status_Text(d.Win2D_Main, 2), " Int=      34.00");
  EXPECT_EQ(guikit::Status_Text(d.Win2D_Main, 1).rfind(" Last (h,k,l)-real :", 0), 0u);
  mouse(guikit::Event_Kind::Mouse_Move, 0, {1, 1});
  for (int part = 1; part <= 4; ++part) EXPECT_EQ(guikit::Status_Text(d.Win2D_Main, part), " ");
}

TEST_F(Mouse_Test, LineSelectionOpensTheSectionWindow) {
  command(tool::Cross_Section);
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(2, 2));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(12, 7));
  EXPECT_GT(d.Win2D_Section, 0);
  EXPECT_NEAR(d.Section_Pts[0][0], 12, 1e-3);
  EXPECT_NEAR(d.Section_Pts[49][1], 2, 1e-3);
  EXPECT_NE(d.Section_Val[0], 0.0);
  // Its close request closes it and the drawing pane is the target again.
  Detector2D_Dispatch(st, d, guikit::Event{guikit::Event_Kind::Close_Request, d.Win2D_Section});
  EXPECT_EQ(d.Win2D_Section, -1);
  EXPECT_FALSE(d.Leave);
}

// ------------------------------------------------------------ the surface

TEST(Detector2DSurface, MeshOfAZone) {
  guikit::Script& s = guikit::Use_Scripted_Backend();
  Detector2D_State d;
  d.Det_Nx = d.Det_Ny = 32;
  Set_Frame_Arrays(d);
  d.Zoom_Box = {10, 13, 10, 13};
  EXPECT_EQ(Zone_Mesh3D(d), -1);
  EXPECT_EQ(guikit::Scene_Count().vertices, 16);
  EXPECT_EQ(guikit::Scene_Count().facets, 9);
  d.Zoom_Box = {10, 12, 10, 12};
  EXPECT_EQ(Zone_Mesh3D(d), 0);
  EXPECT_EQ(Boxes(s).back(), "You need to increase the zone to PLOT");
  d.Zoom_Box = {28, 40, -5, 3};  // cut to columns 28..32 and rows 1..3
  Zone_Mesh3D(d);
  EXPECT_EQ(guikit::Scene_Count().vertices, 5 * 3);
}

TEST_F(Mouse_Test, SurfaceViewMovesTheEyeWithinItsLimits) {
  for (float& v : d.Numor_List[0].counts.values()) v = std::min(v, 40.0f);
  command(tool::Plot_3D);
  EXPECT_EQ(d.Aux_View, 2);
  // The window opens at the release; the view's own loop takes the wheel
  // until its window is closed (the scripted close once the queue is empty).
  script->Mouse(guikit::Event_Kind::Mouse_Down, 4, 0, 0, 0);
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(5, 5));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(20, 20));
  EXPECT_EQ(d.View3D_Distance, 3 * 40.0 - 5);
  EXPECT_EQ(d.Win2D_GL, -1);
  EXPECT_GT(guikit::Scene_Count().facets, 0);
  for (int k = 0; k < 30; ++k) script->Mouse(guikit::Event_Kind::Mouse_Down, 4, 0, 0, 0);
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(5, 5));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(20, 20));
  EXPECT_EQ(d.View3D_Distance, 10.0);
  for (int k = 0; k < 100; ++k) script->Mouse(guikit::Event_Kind::Mouse_Down, 5, 0, 0, 0);
  mouse(guikit::Event_Kind::Mouse_Down, 1, at(5, 5));
  mouse(guikit::Event_Kind::Mouse_Up, 1, at(20, 20));
  EXPECT_EQ(d.View3D_Distance, 500.0);
}

}  // namespace
}  // namespace plotter::detector2d
