#include "fourier/gombrix/isosurface_view.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/contour/rho_map.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/text_variants_test.h"

namespace fourier::gombrix {
namespace {

// A cubic 5 A cell whose 10^3 map holds one Gaussian blob at (0.5, 0.5, 0.5):
// its surface at any level below the top is a closed shell around the blob.
class Isosurface_View : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Load_Map({5, 5, 5}, {90, 90, 90}, {10, 10, 10}, [](int i, int j, int k) {
      const double r2 = 25 * (std::pow(0.1 * i - 0.5, 2) + std::pow(0.1 * j - 0.5, 2) + std::pow(0.1 * k - 0.5, 2));
      return 10 * std::exp(-r2);
    });
    Fourier_Map& m = g.map;
    orbelin::symmetry::Set_SpaceGroup("P 1", m.spg);
    orbelin::contour::Rho_Statistics(m.rho, m.rho_max, m.rho_min, m.rho_mean, m.rho_sigma);
    Enter_Plot_Window(g);
  }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(script_->drawing.begin(), script_->drawing.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::array<double, 4> Vertex_Span() const {
    const Contour_View& v = g.view;
    std::array<double, 4> s{1e9, -1e9, 1e9, -1e9};
    for (int i = 0; i < v.vertex_count; ++i) {
      const auto& p = v.vertex[static_cast<std::size_t>(i)];
      s[0] = std::min<double>(s[0], p[0]), s[1] = std::max<double>(s[1], p[0]);
      s[2] = std::min<double>(s[2], p[1]), s[3] = std::max<double>(s[3], p[1]);
    }
    return s;
  }
  void Add_Atoms() {
    auto& atoms = g.map.atoms;
    orbelin::crystal::Allocate_Atom_List(2, atoms);
    atoms.Atoms[0].X = {0.5f, 0.5f, 0.5f};
    atoms.Atoms[1].X = {0.7f, 0.5f, 0.6f};
  }
};

TEST_F(Isosurface_View, EnteringBuildsACentredSurfaceInAWidenedBox) {
  script_->drawing.clear();
  Enter_Isosurface_View(g);
  const Contour_View& v = g.view;
  EXPECT_EQ(v.view_mode, 4);
  ASSERT_GT(v.vertex_count, 0);
  double mean[3] = {0, 0, 0};
  for (int i = 0; i < v.vertex_count; ++i)
    for (int k = 0; k < 3; ++k) mean[k] += v.vertex[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] / v.vertex_count;
  for (double x : mean) EXPECT_NEAR(x, 0.0, 1e-4);
  // The blob sits at 2.5 A along each axis of the cell.
  for (float c : v.scene_centre) EXPECT_NEAR(c, 2.5, 0.3);
  const auto s = Vertex_Span();
  EXPECT_NEAR(v.x_min, s[0] - 0.2 * (s[1] - s[0]), 1e-6);
  EXPECT_NEAR(v.y_max, s[3] + 0.2 * (s[3] - s[2]), 1e-6);
  EXPECT_EQ(v.rotation, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_GT(Count("polygon"), 0);
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Export_ASCII));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Plane));
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Levels));
  // Entering again does nothing.
  script_->drawing.clear();
  Enter_Isosurface_View(g);
  EXPECT_TRUE(script_->drawing.empty());
}

TEST_F(Isosurface_View, TheLevelDialogRebuildsOnlyForANewLevel) {
  Enter_Isosurface_View(g);
  const int first = g.view.vertex_count;
  script_->drawing.clear();
  script_->Answer(Dialog_Iso_Level, 1, {{Field_Iso_Sigma, "1.5"}});
  Define_Iso_Level(g);
  EXPECT_TRUE(script_->drawing.empty());
  // A level above the top of the map: no vertex, an empty view.
  script_->Answer(Dialog_Iso_Level, 1, {{Field_Iso_Sigma, "99"}});
  Define_Iso_Level(g);
  EXPECT_EQ(g.view.vertex_count, 0);
  EXPECT_EQ(Count("polygon"), 0);
  script_->Answer(Dialog_Iso_Level, 1, {{Field_Iso_Sigma, "0.5"}});
  Define_Iso_Level(g);
  EXPECT_GT(g.view.vertex_count, first);  // a lower level encloses more of the blob
  // Cancel keeps everything.
  const int kept = g.view.vertex_count;
  script_->Answer(Dialog_Iso_Level, 2, {{Field_Iso_Sigma, "2.5"}});
  Define_Iso_Level(g);
  EXPECT_EQ(g.view.vertex_count, kept);
  EXPECT_FLOAT_EQ(g.view.iso_sigma, 0.5f);
}

TEST_F(Isosurface_View, ALimitsBoxSetsAnExactExtentThatALevelChangeKeeps) {
  Enter_Isosurface_View(g);
  script_->Answer(Dialog_Iso_Limits, 1,
                  {{Field_Iso_Centre, "0.5"}, {Field_Iso_Centre + 1, "0.5"}, {Field_Iso_Centre + 2, "0.5"}, {Field_Iso_Range, "2.0"}});
  Define_Iso_Limits(g);
  const Contour_View& v = g.view;
  EXPECT_TRUE(v.iso_box_set);
  ASSERT_GT(v.vertex_count, 0);
  const auto s = Vertex_Span();
  EXPECT_DOUBLE_EQ(v.x_min, s[0]);
  EXPECT_DOUBLE_EQ(v.x_max, s[1]);
  // The vertices lie within the 2 A box around the centre, give or take the
  // grid cell (0.5 A) that the walk starts in.
  EXPECT_LE(s[1] - s[0], 2.5 + 1e-4);
  const std::array<double, 4> box{v.x_min, v.x_max, v.y_min, v.y_max};
  script_->Answer(Dialog_Iso_Level, 1, {{Field_Iso_Sigma, "0.8"}});
  Define_Iso_Level(g);
  EXPECT_EQ((std::array<double, 4>{v.x_min, v.x_max, v.y_min, v.y_max}), box);
  // Init clears the box and widens the extent again.
  Init_Graphics(g);
  EXPECT_FALSE(v.iso_box_set);
  EXPECT_LT(v.x_min, Vertex_Span()[0]);
}

TEST_F(Isosurface_View, TheAtomClusterIsReadCentredAndDrawnBondByBond) {
  Add_Atoms();
  g.map.input_file = "blob.inp";
  // Row 1 and row 2 list each other: the bond is drawn once.  The level is
  // above the map, so the view holds the sticks alone.
  Write("blob.inp.enl", "! atom  operator  bonds  rows\n1 1 1 2\n2 1 1 1\n");
  g.view.iso_sigma = 99;
  script_->drawing.clear();
  Enter_Isosurface_View(g);
  const Contour_View& v = g.view;
  ASSERT_TRUE(v.enl_loaded);
  ASSERT_EQ(g.cluster.size(), 2u);
  // Centre between the two atoms: (3.0, 2.5, 2.75) A.
  EXPECT_NEAR(v.scene_centre[0], 3.0, 1e-5);
  EXPECT_NEAR(v.scene_centre[2], 2.75, 1e-5);
  EXPECT_NEAR(g.cluster[1].cart[0], 0.5, 1e-5);
  // The box is the cluster's: x from -0.5 to 0.5 widened by 20 % a side.
  EXPECT_NEAR(v.x_min, -0.7, 1e-5);
  EXPECT_NEAR(v.x_max, 0.7, 1e-5);
  EXPECT_EQ(v.vertex_count, 0);
  EXPECT_EQ(Count("polyline"), 1);
  EXPECT_EQ(Count("polygon"), 0);
  g.view.iso_sigma = 1.5;
  // A later entry without the file keeps the cluster.
  std::filesystem::remove(Path("blob.inp.enl"));
  Set_View_Mode(g, 1);
  Enter_Isosurface_View(g);
  EXPECT_TRUE(g.view.enl_loaded);
  // With a cluster the limits box is the cluster's whatever was entered,
  // and the entered point becomes the atoms' origin.
  script_->Answer(Dialog_Iso_Limits, 1, {{Field_Iso_Centre, "0.1"}, {Field_Iso_Range, "1.0"}});
  Define_Iso_Limits(g);
  EXPECT_NEAR(v.scene_centre[0], 0.5, 1e-5);  // (0.1, 0, 0) in A
  EXPECT_NEAR(g.cluster[0].cart[0], 2.0, 1e-5);
  EXPECT_NEAR(v.x_min, 2.0, 1e-5);
  EXPECT_NEAR(v.x_max, 3.0, 1e-5);
}

// The cluster file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) gives the cluster of the file itself.
TEST_F(Isosurface_View, TheAtomClusterInEachFormUsersWriteItIsTheFilesOwn) {
  Add_Atoms();
  g.map.input_file = "blob.inp";
  const auto cluster = [&](const std::string& text) {
    std::ofstream(Path("blob.inp.enl"), std::ios::binary) << text;
    g.cluster.clear();
    Read_Enl_File(g);
    std::vector<float> read;
    for (const Cluster_Atom& a : g.cluster) {
      read.insert(read.end(), {static_cast<float>(a.atom), static_cast<float>(a.bonds), a.frac[0], a.frac[1], a.frac[2]});
      for (int b : a.bonded) read.push_back(static_cast<float>(b));
    }
    return read;
  };
  const std::string text = "! atom  operator  bonds  rows\n 1 1 1 2\n  2 1 1 1\n";
  const std::vector<float> reference = cluster(text);
  ASSERT_EQ(reference.size(), 30u);
  ASSERT_EQ(reference[1], 1.0f);
  for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(cluster(v.text), reference);
  }
}

TEST_F(Isosurface_View, DraggingTurnsAndZoomsTheScene) {
  Enter_Isosurface_View(g);
  Contour_View& v = g.view;
  const auto before = v.vertex[0];
  // Left button across the whole width: 45 degrees about y.
  v.mouse_button = 1;
  v.mouse_x = 0, v.mouse_y = 0.5;
  Iso_Mouse_Move(g, 1.0, 0.5);
  const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
  EXPECT_NEAR(v.rotation[0][0], c, 1e-6);
  EXPECT_NEAR(v.rotation[2][0], s, 1e-6);
  EXPECT_NEAR(v.vertex[0][0], c * before[0] - s * before[2], 1e-5);
  // Right button, ten moves up: the scene grows by 1.05^10.
  v.mouse_button = 2;
  const double x0 = v.vertex[0][0];
  for (int k = 1; k <= 10; ++k) Iso_Mouse_Move(g, 1.0, 0.5 + 0.01 * k);
  EXPECT_NEAR(v.vertex[0][0], x0 * std::pow(1.05, 10), 1e-4 * std::fabs(x0) + 1e-6);
  // The middle button or none: nothing drawn.
  script_->drawing.clear();
  v.mouse_button = 3;
  Iso_Mouse_Move(g, 0.2, 0.2);
  v.mouse_button = 0;
  Iso_Mouse_Move(g, 0.3, 0.3);
  EXPECT_TRUE(script_->drawing.empty());
  // A rebuild takes back the accumulated rotation.
  const Mat3F r = v.rotation;
  script_->Answer(Dialog_Iso_Level, 1, {{Field_Iso_Sigma, "1.4"}});
  Define_Iso_Level(g);
  EXPECT_EQ(v.rotation, r);
}

// The drawn surface: every quadrilateral a simple polygon (no two of its
// sides cross, which the fill would leave as holes), shaded by depth in
// palette entries that differ from front to back.
TEST_F(Isosurface_View, QuadrilateralsAreDrawnWholeAndShadedByDepth) {
  std::array<double, 4> x{0, 1, 0, 1}, y{0, 1, 1, 0};  // a bow tie as written
  Convex_Order(x, y);
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  for (int k = 0; k < 4; ++k) {
    const auto a = static_cast<std::size_t>(k), b = static_cast<std::size_t>((k + 1) % 4),
               c = static_cast<std::size_t>((k + 2) % 4);
    EXPECT_GT(cross(x[b] - x[a], y[b] - y[a], x[c] - x[b], y[c] - y[b]), 0) << k;  // turns one way only
  }
  Enter_Isosurface_View(g);
  // Every polygon of the log: its corners keep one turn.
  int quads = 0;
  for (const auto& line : script_->drawing) {
    if (line.rfind("polygon ", 0) != 0) continue;
    std::istringstream in(line.substr(8));
    std::vector<double> v;
    for (double n; in >> n;) v.push_back(n);
    if (v.size() != 8) continue;
    ++quads;
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
      const auto a = static_cast<std::size_t>(2 * k), b = static_cast<std::size_t>(2 * ((k + 1) % 4)),
                 c = static_cast<std::size_t>(2 * ((k + 2) % 4));
      const double t = cross(v[b] - v[a], v[b + 1] - v[a + 1], v[c] - v[b], v[c + 1] - v[b + 1]);
      if (std::fabs(t) < 1e-9) continue;
      if (sign == 0) sign = t > 0 ? 1 : -1;
      EXPECT_EQ(sign, t > 0 ? 1 : -1) << line;
    }
  }
  EXPECT_GT(quads, 0);
  // A group of code 5 (a quadrilateral written as a triangle and a fourth
  // vertex) and one of code 6 (a triangle and a quadrilateral the same way)
  // are filled whole.
  Contour_View& v = g.view;
  v.vertex.assign(Iso_Capacity, {});
  const std::vector<std::array<float, 4>> groups = {
      {0, 0, 0, 5}, {1, 1, 0, 5}, {1, 0, 0, 5}, {0, 1, 0, 5},
      {2, 0, 0, 6}, {3, 0, 0, 6}, {2, 1, 0, 6}, {4, 0, 0, 6}, {5, 1, 0, 6}, {5, 0, 0, 6}, {4, 1, 0, 6}};
  std::copy(groups.begin(), groups.end(), v.vertex.begin());
  v.vertex_count = static_cast<int>(groups.size());
  v.x_min = -1, v.x_max = 6, v.y_min = -1, v.y_max = 2;
  script_->drawing.clear();
  Draw_Iso_View(g);
  EXPECT_EQ(Count("polygon"), 3);
  EXPECT_EQ(Count("polyline"), 0);
  const int front = guikit::Palette_Colour(Palette_Shade_Near), back = guikit::Palette_Colour(Palette_Shade_Far);
  auto brightness = [](int rgb) { return (rgb & 255) + ((rgb >> 8) & 255) + ((rgb >> 16) & 255); };
  EXPECT_GT(brightness(front), brightness(back) + 300);
}

}  // namespace
}  // namespace fourier::gombrix
