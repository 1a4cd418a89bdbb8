#include "visualiser/plot/view3d.h"

#include <gtest/gtest.h>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "visualiser/reciprocal/lattice_lists.h"

namespace visualiser::plot {
namespace {

namespace gk = guikit;

struct View3D : ::testing::Test {
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    gk::Window_Spec spec;
    spec.width = spec.height = 500;
    gk::Open_Main_Window(spec);
    gk::Select_Target(gk::Main_Window);
    gk::Set_Units(-250, -250, 250, 250);
    st.Plot_3D = true;
    st.Plot_Scale = 100.0f;
    orbelin::crystal::Build_Crystal_Cell({4, 5, 6}, {90, 100, 90}, st.Recip.Display_Cells[0]);
    st.Recip.N_Display_Cells = 1;
    reciprocal::RECIP_CELL_3D(st.Recip);
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const auto& line : script->drawing) n += line.rfind(kind + " ", 0) == 0;
    return n;
  }
  gk::Script* script = nullptr;
  state::Quendra_State st;
};

TEST_F(View3D, PointsAreDrawnBackToFrontByIntensityWithinTheLimits) {
  auto& spots = st.Recip.Spots;
  spots.Reallocate(4);
  spots.N_Spots = 4;
  spots.Values[0] = {0.1f, 0.1f, 0.5f, 30.0f, 2.0f};   // front, strongest
  spots.Values[1] = {0.2f, 0.0f, -0.5f, 10.0f, 2.0f};  // back, weakest
  spots.Values[2] = {0.3f, 0.0f, 0.0f, 20.0f, 0.99f};  // d just below d_min
  spots.Values[3] = {0.4f, 0.0f, 0.1f, 20.0f, 2.0f};   // outside the limits
  spots.Inside = {true, true, true, false};
  st.Show_Observed = true;
  DRAW_PLOT_3D(st);
  std::vector<std::string> circles;
  for (const auto& line : script->drawing)
    if (line.rfind("circle ", 0) == 0) circles.push_back(line);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0], "circle 20 0 0.4");  // the back point first
  EXPECT_EQ(circles[1], "circle 10 10 0.4");
  EXPECT_NE(st.Bitmap_3D, 0);
  EXPECT_EQ(script->drawing.back(), "bitmap_put " + std::to_string(st.Bitmap_3D) + " 0");
  // The axes of cell 1 are drawn without its grid.
  EXPECT_EQ(Count("polyline"), 3);

  // Equal intensities: every point in the first class.
  for (auto& v : spots.Values) v[3] = 5.0f;
  script->drawing.clear();
  DRAW_PLOT_3D(st);
  const int first = st.Intensity_Colours[0];
  const std::string colour = "colour " + std::to_string(first & 255) + " " +
                             std::to_string((first >> 8) & 255) + " " +
                             std::to_string((first >> 16) & 255);
  EXPECT_NE(std::find(script->drawing.begin(), script->drawing.end(), colour),
            script->drawing.end());
}

TEST_F(View3D, CellGridsAndRotations) {
  st.Plot_Cell = {true, true, false};
  DRAW_PLOT_3D(st);
  EXPECT_EQ(Count("polyline"), 3 + 147);  // the second cell is not in use
  EXPECT_EQ(Count("circle"), 0);

  st.Recip.N_Display_Cells = 0;
  script->drawing.clear();
  DRAW_PLOT_3D(st);
  EXPECT_EQ(Count("polyline"), 0);

  // Right after the cells are built both turns are the identity; after the
  // points are turned a quarter about z, Rot_Matrix is that turn.
  GET_ROTMAT(st);
  GET_ROTCELL(st);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(st.Rot_Matrix[i][j], i == j, 1e-6);
      EXPECT_NEAR(st.Base_Matrix[i][j], i == j, 1e-6);
    }
  for (int k = 1; k <= 3; ++k) {
    auto& v = st.Recip.Cell_Vectors[0][k];
    v = {-v[1], v[0], v[2]};
  }
  GET_ROTMAT(st);
  EXPECT_NEAR(st.Rot_Matrix[0][1], -1.0f, 1e-6);
  EXPECT_NEAR(st.Rot_Matrix[1][0], 1.0f, 1e-6);
  EXPECT_NEAR(st.Rot_Matrix[2][2], 1.0f, 1e-6);
}

}  // namespace
}  // namespace visualiser::plot
