/*
 * Checks the splitting of sum ranges, the dialog around it, the read-out and the turning of the
 * surface on a small map inside an entered plot window. The map's values encode their grid
 * indices, so an expected density tells which point was read. The tests set fields of g.view
 * directly and redraw where the read-out depends on the new section.
 */
#include "fourier/gombrix/pointer.h"

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

class Pointer : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    // The digits of a value are i, j and k: 321 is the point i = 3, j = 2, k = 1, at fractions
    // 0.75, 0.5 and 0.25.
    Load_Map({5, 6, 7}, {90, 90, 90}, {4, 4, 4}, [](int i, int j, int k) { return 100 * i + 10 * j + k; });
    Enter_Plot_Window(g);
  }
};

TEST_F(Pointer, SumRangesAreSplitAtTheCellEdge) {
  struct Case {
    float from, to;
    int count;
    std::array<float, 2> lower, upper;
    const char* error;
  } cases[] = {
      {0.8f, 1.3f, 2, {0.8f, 0.0f}, {1.0f, 0.3f}, ""},
      {1.2f, 1.5f, 1, {0.2f, 0}, {0.5f, 0}, ""},
      {0.5f, 0.2f, 1, {0.2f, 0}, {0.5f, 0}, ""},
      {-0.3f, 0.2f, 2, {0.0f, 0.7f}, {0.2f, 1.0f}, ""},
      {-0.6f, -0.1f, 1, {0.4f, 0}, {0.9f, 0}, ""},
      {-1.0f, 1.5f, 1, {0, 0}, {0, 0}, "Interval exceedes 2 units"},
      {-0.5f, 1.2f, 1, {0, 0}, {0, 0}, "Upper conditions exceedes the unit"},
  };
  for (const auto& c : cases) {
    script_->calls.clear();
    // Reset for each case, because a refused range leaves the count and the intervals untouched;
    // the two refused cases expect exactly these values.
    g.view.sum_count = 1;
    g.view.sum_lower = {}, g.view.sum_upper = {};
    const bool ok = Set_Sum_Range(g, c.from, c.to);
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to));
    EXPECT_EQ(ok, c.error[0] == 0);
    // Holds for the refused ranges too, as the flag is set before the checks.
    EXPECT_TRUE(g.view.layer_sum);
    EXPECT_EQ(g.view.sum_count, c.count);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(g.view.sum_lower[static_cast<std::size_t>(k)], c.lower[static_cast<std::size_t>(k)], 1e-6);
      EXPECT_NEAR(g.view.sum_upper[static_cast<std::size_t>(k)], c.upper[static_cast<std::size_t>(k)], 1e-6);
    }
    EXPECT_EQ(Boxes(), c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

TEST_F(Pointer, TheDialogRepeatsOnValuesOutOfRangeAndCancelEndsTheSum) {
  // 2.5 lies above the field's maximum of 1.999, so OK does not end the dialog and the second
  // answer is used.
  script_->Answer(Dialog_Layer_Sum, 1, {{Field_Sum_From, "2.5"}});
  script_->Answer(Dialog_Layer_Sum, 1, {{Field_Sum_From, "0.25"}, {Field_Sum_To, "0.5"}, {Radio_Sum_All + 1, "1"}});
  Layer_Sum_Dialog(g);
  EXPECT_EQ(script_->Calls("dialog_show").size(), 2u);
  EXPECT_TRUE(g.view.layer_sum);
  EXPECT_TRUE(g.view.sum_positive);
  EXPECT_FALSE(g.view.sum_all);
  EXPECT_EQ(g.view.sum_lower[0], 0.25f);
  // At i = j = 0 layer 1 holds 0 and layer 2 holds 1.
  EXPECT_NEAR(g.view.section[0], 0 + 1, 1e-9);  // layers round(0.25 / 0.25) = 1 to round(0.5 / 0.25) = 2
  script_->Answer(Dialog_Layer_Sum, 2);
  Layer_Sum_Dialog(g);
  EXPECT_FALSE(g.view.layer_sum);
  EXPECT_EQ(g.view.sum_count, 1);
}

TEST_F(Pointer, TheReadOutFollowsTheSectionAxes) {
  Toggle_Pointer(g);
  EXPECT_TRUE(g.view.pointer);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Pointer));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Contour_3D));
  EXPECT_TRUE(guikit::Reported(guikit::Event_Kind::Mouse_Move));
  g.view.layer_z = 2;
  Draw_Contour_Section(g);
  // Layer 2 is k = 1; 0.25 and 0.5 are i = 1 and j = 2, hence 121.
  EXPECT_EQ(Pointer_Text(g, 0.25, 0.5), "X:  0.250   Y:  0.500   Z:  0.250   Density:  121.000");
  // 1.5 is beyond the upper limit across, which gives the empty text.
  EXPECT_EQ(Pointer_Text(g, 1.5, 0.5), "");
  // Axis 3: z across, x up.
  g.view.section_axis = 3;
  // Layer 3 along y is the fraction 0.5.
  g.view.layer_y = 3;
  Draw_Contour_Section(g);
  EXPECT_EQ(Pointer_Text(g, 0.25, 0.75), "X:  0.750   Y:  0.500   Z:  0.250   Density:  321.000");
  // A move through the window's units lands on the section's centre.
  const auto& a = g.view.plot_area;
  // The middle of the drawn area is 0.5 in both directions, and with y at 0.5 the point is i = j =
  // k = 2.
  Mouse_Move(g, (a[0] + a[2]) / 2, (a[1] + a[3]) / 2);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "X:  0.500   Y:  0.500   Z:  0.500   Density:  222.000");
  Toggle_Pointer(g);
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Contour_3D));
  EXPECT_FALSE(guikit::Reported(guikit::Event_Kind::Mouse_Move));
}

TEST_F(Pointer, DraggingTurnsTheSurfaceWithinItsLimits) {
  // Without mode 3 the moves would go to the section read-out.
  Set_View_Mode(g, 3);
  g.view.mouse_button = 1;
  // The stored position decides the direction of the first move: here dx is 0 and dy is positive.
  g.view.mouse_x = 0.5, g.view.mouse_y = 0.5;
  Mouse_Move(g, 0.5, 0.6);  // straight up: the azimuth still turns back
  EXPECT_EQ(g.view.view_angles[0], -91.0f);
  EXPECT_EQ(g.view.view_angles[1], 23.25f);
  // Forty steps of 0.75 from 23.25 would reach 53.25; the elevation stops at 45.
  for (int i = 0; i < 40; ++i) Mouse_Move(g, 0.5 + 0.01 * i, 0.7 + 0.01 * i);
  EXPECT_EQ(g.view.view_angles[1], 45.0f);
  g.view.mouse_button = 0;
  // A move down and to the left with the button released changes the stored position but not the
  // angles.
  Mouse_Move(g, 0.1, 0.1);
  EXPECT_EQ(g.view.view_angles[1], 45.0f);
}

}  // namespace
}  // namespace fourier::gombrix
