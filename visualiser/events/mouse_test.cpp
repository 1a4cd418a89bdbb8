/*
 * Checks the mouse handlers by feeding them made-up events on a scripted backend, without a real
 * window. The fixture builds a main window and a cubic cell of edge 4; its Event helper stores a
 * message in the state and calls the handler of that kind. State, session and picks persist
 * between the events of a test, so the order of events matters: later expectations build on the
 * turns, shifts and zooms before them.
 */
#include "visualiser/events/mouse.h"

#include <gtest/gtest.h>

#include <sstream>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {
namespace {

namespace gk = guikit;

struct Mouse : ::testing::Test {
  void SetUp() override {
    gk::Use_Scripted_Backend();
    window::MAIN_WINDOW(st);
    gk::Select_Target(gk::Main_Window);
    // A cubic cell of edge 4 has reciprocal axes of length 1/4, which is where the 0.25 of the
    // tests comes from.
    orbelin::crystal::Build_Crystal_Cell({4, 4, 4}, {90, 90, 90}, st.Recip.Display_Cells[0]);
    st.Recip.N_Display_Cells = 1;
  }
  void Event(gk::Event_Kind kind, int value, double x, double y) {
    st.Event_Message = gk::Event{kind, gk::Main_Window, {value, 0, 0, 0}, x, y};
    if (kind == gk::Event_Kind::Mouse_Down) EVENTO_MOUSEBUTDOWN(session, picks);
    if (kind == gk::Event_Kind::Mouse_Up) EVENTO_MOUSEBUTUP(session);
    if (kind == gk::Event_Kind::Mouse_Move) EVENTO_MOUSEMOVE(session, picks);
  }
  state::Quendra_State st;
  std::ostringstream console;
  Session session{st, console};
  Mouse_Picks picks;
};

TEST_F(Mouse, ThePlaneReportsTheReflectionUnderThePointerWithTheLayerIndex) {
  st.Plot_2D = true;
  st.View_Direction = 3;
  st.Recip.Layer[2] = 2;
  reciprocal::LIST_REFLEC_PLANE(st.Recip, {1, 0, 0}, {0, 1, 0}, 1.0f);
  st.Plot_Scale = 100.0f;  // (1 0 0) at 25 plot units
  gk::Status_Bar_Text(gk::Main_Window, 6, "");
  // The pointer is 3 and 4 units off the point at (25, 0), so exactly 5 away: the limit itself
  // still counts as a hit. The last index, 2, is the layer set above.
  Event(gk::Event_Kind::Mouse_Move, 0, 28.0, -4.0);
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 6), "1  0  2");
  Event(gk::Event_Kind::Mouse_Move, 0, 12.0, 12.0);  // between reflections: kept
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 6), "1  0  2");
  Event(gk::Event_Kind::Mouse_Down, 1, -25.0, 25.0);
  EXPECT_EQ(picks.Picked_HKL, (orbelin::Vec3I{-1, 1, 2}));
  // A click that hits nothing clears the pick to (0 0 0), whereas the status text survives a miss.
  Event(gk::Event_Kind::Mouse_Down, 1, 12.0, 12.0);
  EXPECT_EQ(picks.Picked_HKL, (orbelin::Vec3I{0, 0, 0}));
}

TEST_F(Mouse, DragsTurnShiftAndZoomTheThreeDimensionalDisplay) {
  st.Plot_3D = true;
  st.Show_Observed = true;
  st.Mouse_Mode = {true, false, false, false};
  st.Plot_Scale = 1.0f;
  const gk::Pixel_Size size = gk::Window_Size(gk::Main_Window);
  gk::Set_Units(0, 0, size.width, size.height);  // one unit a pixel
  reciprocal::RECIP_CELL_3D(st.Recip);
  st.Recip.Spots.Reallocate(1);
  st.Recip.Spots.N_Spots = 1;
  st.Recip.Spots.Values[0] = {0.5f, 0.0f, 0.1f, 1.0f, 2.0f};
  // A step of the full width turns everything by 180 degrees about y.
  Event(gk::Event_Kind::Mouse_Down, 1, 0.0, 100.0);
  EXPECT_TRUE(st.Mouse_Drag);
  Event(gk::Event_Kind::Mouse_Move, 1, size.width, 100.0);
  EXPECT_NEAR(st.Recip.Spots.Values[0][0], -0.5f, 1e-5);
  EXPECT_NEAR(st.Recip.Spots.Values[0][2], -0.1f, 1e-5);
  EXPECT_NEAR(st.Recip.Cell_Vectors[0][1][0], -0.25f, 1e-5);
  EXPECT_NEAR(st.Recip.Cell_Vectors_View[0][1][0], -0.25f, 1e-5);
  // The right button turns the drawn cells only.
  Event(gk::Event_Kind::Mouse_Move, 2, 0.0, 100.0);
  EXPECT_NEAR(st.Recip.Spots.Values[0][0], -0.5f, 1e-5);
  EXPECT_NEAR(st.Recip.Cell_Vectors_View[0][1][0], 0.25f, 1e-5);
  EXPECT_NEAR(st.Recip.Cell_Vectors[0][1][0], -0.25f, 1e-5);

  // Without observed reflections shown, turns and zooms do nothing, shifts
  // still work.
  st.Show_Observed = false;
  // This move turns nothing, yet it must still record the pointer position: the shift expected
  // next is 30, counted from size.width and not from 0.
  Event(gk::Event_Kind::Mouse_Move, 1, size.width, 100.0);
  EXPECT_NEAR(st.Recip.Spots.Values[0][0], -0.5f, 1e-5);
  st.Mouse_Mode = {false, false, true, false};
  Event(gk::Event_Kind::Mouse_Move, 1, size.width + 30.0, 110.0);
  EXPECT_FLOAT_EQ(st.Shift_3D[0], 30.0f);
  EXPECT_FLOAT_EQ(st.Shift_3D[1], 10.0f);
  st.Show_Observed = true;
  st.Mouse_Mode = {false, false, false, true};
  // The pointer rises from 110 to 150, and these 40 units give the factor 1.1. The spot
  // coordinates themselves are scaled: -0.5 becomes -0.55.
  Event(gk::Event_Kind::Mouse_Move, 1, size.width + 30.0, 150.0);  // up the window
  EXPECT_FLOAT_EQ(st.Zoom_Factor, 1.1f);
  EXPECT_NEAR(st.Recip.Spots.Values[0][0], -0.55f, 1e-5);
  Event(gk::Event_Kind::Mouse_Up, 1, 0.0, 0.0);
  EXPECT_FALSE(st.Mouse_Drag);
  Event(gk::Event_Kind::Mouse_Move, 1, 0.0, 0.0);  // no drag: nothing
  EXPECT_FLOAT_EQ(st.Zoom_Factor, 1.1f);
}

}  // namespace
}  // namespace visualiser::events
