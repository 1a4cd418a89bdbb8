/*
 * Drives the plane dialog with scripted answers and checks the refusals, the geometry of an
 * accepted plane and the status-bar texts. The map is cubic with an edge of 4 and its value is the
 * x index, so a section at constant x must be constant.
 */
#include "fourier/gombrix/plane.h"

#include <cmath>

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {
namespace {

class Plane : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Load_Map({4, 4, 4}, {90, 90, 90}, {4, 4, 4}, [](int i, int, int) { return i; });
    Enter_Plot_Window(g);
  }
  // The answer must be queued before Define_Plane, which shows the dialog at once.
  void Plane_Through(const char* p1, const char* p2, const char* p3) {
    script_->Answer(Dialog_Plane, 1, {{Field_Point_1, p1}, {Field_Point_1 + 1, p2}, {Field_Point_1 + 2, p3}});
    Define_Plane(g);
  }
};

TEST_F(Plane, DegeneratePointsAreRefusedWithAMessage) {
  // All three points have z = 0.5, so the normal lies along z.
  Plane_Through("0 0 0.5", "1 0 0.5", "0 1 0.5");
  Plane_Through("0 0 0", "0.5 0.5 0.5", "1 1 1");
  Plane_Through("0 0", "0.5 0.5 0.5", "1 1 1");  // two numbers: P1 stays at the origin
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"For these points you don\xEF\xBF\xBDt need define a plane",
                                               "The points aren\xEF\xBF\xBDt defining a plane",
                                               "The points aren\xEF\xBF\xBDt defining a plane"}));
  // The size is in bytes: 45 plain characters and one character of three bytes.
  EXPECT_EQ(Boxes()[0].size(), 48u);
  EXPECT_FALSE(g.view.plane_mode);
}

TEST_F(Plane, APlaneThroughThreePointsIsSampledAndMoved) {
  // The plane x = 0.5: its normal lies along x.
  Plane_Through("0.5 0 0", "0.5 1 0", "0.5 0 1");
  ASSERT_TRUE(g.view.plane_mode);
  // The edges are (0, 4, 0) and (0, 0, 4), so the normal is (16, 0, 0), at 90 degrees from z and 0
  // from x. The status text below shows the same unscaled 16.
  EXPECT_NEAR(g.view.plane_theta, 90, 1e-9);
  EXPECT_NEAR(g.view.plane_phi, 0, 1e-9);
  EXPECT_NEAR(g.view.plane_offset, 2.0, 1e-9);  // 0.5 a from the origin
  EXPECT_NEAR(g.view.plane_u_to - g.view.plane_u_from, 10.0, 1e-9);  // twice the radius
  EXPECT_EQ(std::string(orbelin::text::Trim_Right(g.view.plane_texts[1])), "0.5000         1.0000         0.0000");
  for (double s : g.view.section) ASSERT_NEAR(s, 2.0, 1e-4);  // x = 0.5 is grid index 2
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1).substr(0, 18), "Plane     16.000 X");
  // Five steps up move it by 0.5; the show leaves it where it was.
  for (int i = 0; i < 5; ++i) Layer_Step(g, +1);
  EXPECT_NEAR(g.view.plane_offset, 2.5, 1e-9);
  Simulation_Show(g);
  EXPECT_NEAR(g.view.plane_offset, 2.5, 1e-9);
  // The read-out turns the point back into fractions.
  EXPECT_EQ(Plane_Pointer_Text(g, g.view.plane_u_from, g.view.plane_v_from).substr(0, 10), "X:  0.625 ");
  // Beyond the edge of the section window there is no read-out.
  EXPECT_EQ(Plane_Pointer_Text(g, g.view.plane_u_to + 1, 0), "");
}

TEST_F(Plane, StatusTextsOfLayersAndSums) {
  g.view.layer_z = 2;
  // Four intervals make five layers with the closing face; layer 2 lies one step of 0.25 from the
  // origin.
  EXPECT_EQ(Section_Status_Text(g), " Layer Z:   2/  5           Z:  0.2500");
  g.view.section_axis = 2;
  g.view.layer_x = 5;
  EXPECT_EQ(Section_Status_Text(g), " Layer X:   5/  5           X:  1.0000");
  g.view.layer_sum = true;
  g.view.sum_from = 0.25f, g.view.sum_to = 0.5f;
  EXPECT_EQ(Section_Status_Text(g), " Add Layers X            0.2500 <-> 0.5000");
  // Asking for the text has also put it into the status bar.
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), " Add Layers X            0.2500 <-> 0.5000");
}

}  // namespace
}  // namespace fourier::gombrix
