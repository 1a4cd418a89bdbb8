#include "fourier/gombrix/sections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

void Near(const Vec3D& a, const Vec3D& b, double tolerance = 1e-9) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << i;
}

// A map of n^3 points in a cell whose values depend on the chosen axis only.
void Make_Map(Gombrix& g, const orbelin::Vec3F& lengths, const orbelin::Vec3F& angles, int n,
              double (*value)(int, int, int)) {
  orbelin::crystal::Build_Crystal_Cell(lengths, angles, g.map.cell);
  g.map.grid = {n, n, n};
  g.map.rho = orbelin::contour::Rho_Map(n, n, n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) g.map.rho(i, j, k) = static_cast<float>(value(i, j, k));
}

TEST(Sections, RotationsAndThePlaneFrame) {
  Near(Rotate_About_Z({1, 0, 0}, 90), {0, -1, 0});
  Near(Rotate_About_X({0, 1, 0}, 90), {0, 0, -1});
  Near(Rotate_About_Y({1, 0, 0}, 90), {0, 0, 1});
  Contour_View v;
  Near(View_Rotate_YZ(v, {1, 2, 3}), {1, 2, 3});  // theta = phi = 0
  v.plane_theta = 35, v.plane_phi = 70;
  const double t = 35 * M_PI / 180, p = 70 * M_PI / 180;
  Near(View_Rotate_YZ(v, {0, 0, 1}), {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
  Near(View_Rotate_ZY(v, View_Rotate_YZ(v, {0.3, -1.2, 2.5})), {0.3, -1.2, 2.5});
}

TEST(Sections, DepthShadesAndGridIntervals) {
  struct Case {
    double value;
    int index;
  } cases[] = {{0, 95}, {10, 83}, {-5, 95}, {20, 71}, {5, 89}};
  for (const auto& c : cases) EXPECT_EQ(Depth_Shade_Index(c.value, 0, 10), c.index) << c.value;
  EXPECT_EQ(Depth_Shade_Index(3, 2, 2), 95);
  // Just above a grid line: that line with weight 0.
  const Grid_Interval a = Locate_Interval(0.25 + 2e-5, 4);
  EXPECT_EQ(a.lower, 1);
  EXPECT_EQ(a.upper, 2);
  EXPECT_EQ(a.offset, 0.0);
  const Grid_Interval last = Locate_Interval(0.9, 4);
  EXPECT_EQ(last.lower, 3);
  EXPECT_EQ(last.upper, 0);  // the last interval wraps to the first point
  EXPECT_NEAR(last.offset, 0.6, 1e-12);
}

TEST(Sections, ThePointerReadsTheSectionBilinearly) {
  Gombrix g;
  g.map.grid = {2, 2, 2};
  Contour_View& v = g.view;
  v.h_min = 0, v.h_step = 0.5, v.v_min = 0, v.v_step = 0.5;
  v.section_nx = v.section_ny = 3;
  v.section = {0, 1, 2, 10, 11, 12, 20, 21, 22};  // value 10 j + i
  EXPECT_NEAR(*Section_Value_At(g, 0.25, 0.75), 15.5, 1e-12);
  EXPECT_NEAR(*Section_Value_At(g, 1.0, 1.0), 22, 1e-12);
  EXPECT_FALSE(Section_Value_At(g, 1.5, 0.5));
}

TEST(Sections, AnObliqueLayerIsResampledOnACartesianGrid) {
  Gombrix g;
  Make_Map(g, {5, 5, 7}, {90, 90, 120}, 4, [](int, int, int k) { return k - 1.0; });
  g.map.oblique = {true, false, false};
  Contour_View& v = g.view;
  v.section_axis = 1;
  v.h_min = 0, v.h_max = 1, v.v_min = 0, v.v_max = 1, v.s_min = 0, v.s_step = 0.25;
  // The box of the parallelogram of corners (0,0), (0,1), (1,1), (1,0).
  v.x_min = -2.5, v.x_max = 5, v.y_min = 0, v.y_max = 5 * std::sqrt(3.0) / 2;
  v.x_step = (v.x_max - v.x_min) / 8, v.y_step = (v.y_max - v.y_min) / 8;
  v.section_nx = v.section_ny = 9;
  v.section.assign(81, 0.0);
  EXPECT_EQ(Add_Oblique_Layer(g, 3), (std::array<int, 2>{9, 9}));
  for (double s : v.section) ASSERT_NEAR(s, 1.0, 1e-6);  // layer 3 holds 1 everywhere
  // The sign rule: a negative layer adds nothing to a positive sum.
  v.sum_all = false, v.sum_positive = true;
  Add_Oblique_Layer(g, 1);
  for (double s : v.section) ASSERT_NEAR(s, 1.0, 1e-6);
  v.sum_positive = false, v.sum_negative = true;
  Add_Oblique_Layer(g, 1);
  for (double s : v.section) ASSERT_NEAR(s, 0.0, 1e-6);
}

TEST(Sections, APlaneSamplesTheMapThroughItsFrame) {
  Gombrix g;
  Make_Map(g, {10, 10, 10}, {90, 90, 90}, 4, [](int i, int, int k) { return 10.0 * k + i; });
  Contour_View& v = g.view;
  v.plane_mode = true;
  v.plane_u_from = 0, v.plane_u_to = 7.5, v.plane_v_from = 0, v.plane_v_to = 7.5;
  v.plane_offset = 5;  // z = 0.5: layer 3
  Fill_Plane_Section(g);
  ASSERT_EQ(v.section.size(), 2500u);
  EXPECT_NEAR(v.section[0], 20.0, 1e-4);
  EXPECT_NEAR(v.section[49], 23.0, 1e-4);  // u = 7.5: x = 0.75
  EXPECT_NEAR(v.section[49 * 50], 20.0, 1e-4);
  EXPECT_NEAR(*Section_Value_At(g, 3.75, 1.0), 21.5, 1e-4);
  // A plane window without width along u steps by 1.
  v.plane_u_to = 0;
  v.plane_offset = 1.25;  // half-way between layers 1 and 2
  Fill_Plane_Section(g);
  EXPECT_NEAR(v.section[1], 5.0 + 0.4, 1e-4);  // u = 1: x = 0.1
}

}  // namespace
}  // namespace fourier::gombrix
