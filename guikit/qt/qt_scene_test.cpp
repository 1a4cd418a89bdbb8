/*
 * Checks both ways the 3-D store reaches a picture: painted by the widget of a window, and drawn
 * off screen into a PNG hardcopy that is read back. Both tests fill the store with build_store and
 * look at it through the fixture's view(), then judge the pixels by colour instead of comparing
 * with a golden image. The fixture starts a fresh kit first and skips the tests where no OpenGL
 * context can be created.
 */
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "guikit/hardcopy.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/scene3d.h"

namespace guikit {
namespace {

bool have_opengl() {
  QOpenGLContext c;
  return c.create();
}

// A surface of 10 points by 4 patterns with a bump, and a rod along x.
void build_store() {
  Scene_Setup(3 * 40 + 200, 9 * 40 + 200, 30);
  std::vector<double> x, y, z;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i) {
      x.push_back(-1.5 + i / 3.0);
      // A ridge along z: the middle columns reach about 0.64, the outer ones about -0.29.
      y.push_back(std::exp(-std::pow(i - 4.5, 2) / 4) - 0.3);
      z.push_back(-1 + j * 2.0 / 3);
    }
  Scene_Vertices(x, y, z);
  Scene_Material_Colour(1, Rgb(160, 49, 192));
  Scene_Material(1);
  for (int j = 0; j < 3; ++j)
    for (int i = 1; i <= 9; ++i) {
      // Vertex numbers count from 1 and each row holds 10, so k + 10 is the neighbour in the next
      // row. The first facet is 1, 2, 12, 11 and back to 1; the largest number used is 40, the
      // last vertex.
      int k = j * 10 + i;
      std::vector<int> f{k, k + 1, k + 11, k + 10, k};
      Scene_Facet_Add(f);
    }
  Scene_Material_Colour(6, Black);
  Scene_Material(6);
  Scene_Rotate(3, -90);
  // Radius 0 at both ends closes the rod with caps.
  std::vector<double> radii{0, 0.03, 0.03, 0}, positions{-1.5, -1.5, 1.5, 1.5};
  Scene_Revolve(radii, positions, 8);
  Scene_Reset_Transform();
  Scene_Translate(0, -0.5, 1.2);
  Scene_Scale(0.2, 0.2, 0.2);
  Scene_Text_Add("2Theta", 102, 1);
}

// Pixels other than the grey background.
int drawn_pixels(const QImage& img) {
  int n = 0;
  // The mask drops alpha. The count depends on view() leaving the background at its default grey.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xffffff) != 0xc0c0c0;
  return n;
}

class Scene3D : public testing::Test {
 protected:
  void SetUp() override {
    // Must come first: creating an OpenGL context needs the application object.
    Fresh_Qt_Kit();
    if (!have_opengl()) GTEST_SKIP() << "no OpenGL context on this display";
  }
  Scene_View view() {
    Scene_View v;
    // The eye is 8 from the origin, raised 22.5 degrees and turned 45 to the side: about (-5.23,
    // 3.06, 5.23).
    double e = 22.5 * M_PI / 180, r = -45 * M_PI / 180, d = 8;
    v.eye = {d * std::cos(e) * std::sin(r), d * std::sin(e), d * std::cos(e) * std::cos(r)};
    v.light = {0, 12 * std::sin(M_PI / 4), 12 * std::cos(M_PI / 4)};
    return v;
  }
};

TEST_F(Scene3D, TheStoreIsDrawnInAWindowByEachRenderMethod) {
  int w = Open_Child({"3D", 320, 240, -1, -1, 0, 0, {}, Content::Canvas_3D});
  Drain_Events();
  build_store();
  auto* gl = dynamic_cast<QOpenGLWidget*>(Qt_Content(w));
  ASSERT_NE(gl, nullptr);
  std::vector<QImage> pictures;
  for (Render r : {Render::Wireframe, Render::Solid, Render::Lit_Gouraud}) {
    Scene_View v = view();
    v.render = r;
    Select_Target(w);
    Scene_Draw(v);
    // Scene_Draw only schedules the repaint in a window; this lets it run before the frame is
    // grabbed.
    QApplication::processEvents();
    QImage img = gl->grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(drawn_pixels(img), 200) << static_cast<int>(r);
    pictures.push_back(img);
  }
  // Differing pictures show that the render method reaches the drawing.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(Scene3D, AHardcopyHoldsAPictureOfTheStore) {
  Open_Main_Window({"Plot", 300, 200});
  Drain_Events();
  build_store();
  // The process id keeps test runs in parallel from sharing a file.
  std::string file = (std::filesystem::temp_directory_path() /
                      ("guikit_scene_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(Hardcopy_Begin({Hardcopy_Format::PNG, file, 300, 200}));
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Scene_Draw(view());
  ASSERT_TRUE(Hardcopy_End());
  QImage img(QString::fromStdString(file));
  // Removed before the checks, so a failing one leaves no file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(img.size(), QSize(300, 200));
  // The surface's colour is in the picture, over the grey background.
  bool surface = false;
  for (int y = 0; y < img.height() && !surface; ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      // Shading changes the brightness, so the purple (160, 49, 192) is recognised by blue and red
      // standing clear of green, not by exact values.
      if (qBlue(p) > qGreen(p) + 40 && qRed(p) > qGreen(p) + 20) {
        surface = true;
        break;
      }
    }
  EXPECT_TRUE(surface);
  // The surface does not reach this corner, so the view's own background must show there.
  EXPECT_EQ(img.pixel(2, 2), qRgb(192, 192, 192));
}

}  // namespace
}  // namespace guikit
