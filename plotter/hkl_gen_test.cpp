/*
 * Drives the tool through scripted dialogs over a synthetic pattern and checks the markers left in
 * the Plotter_State. Start_Tool queues the answer to the group dialog, opens the tool, fills the
 * six cell fields and sends one button event. Later steps put an event in st.Event_Message and
 * call Cell_Dialog_Markers, which reads it from there. A pattern has to be loaded first, since the
 * group dialog refuses the state without one.
 */
#include "plotter/hkl_gen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;
using HKL_Gen = Shell;

// A 2theta pattern from 10 to 100 degrees measured at 1.5406 A.
void Load_Pattern(Plotter_State& st) {
  // The pattern is built by hand, so x and y are known at each point. Plot limits, counts and
  // x-space have to agree with the arrays, as nothing here derives them.
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.pattern(1);
  p = Diffraction_Pattern{};
  for (int i = 0; i <= 900; ++i) {
    // x runs from 10 to 100 in steps of 0.1 and y equals the point's index, so a height read from
    // the pattern tells which point it came from: 2theta 38.97 lies after point 289, where y is
    // 289.
    p.x.push_back(10 + 0.1f * static_cast<float>(i));
    p.y.push_back(static_cast<float>(i));
  }
  p.n_points = 901;
  p.x_min = 10;
  p.x_max = 100;
  p.y_min = 0;
  p.y_max = 900;
  p.scat_var = "2theta";
  p.conversion = {1.5406f, 1.5444f, 0.5f};
  Init_Profile_File_Record(st.record(1));
  Set_Profile_Kind(st.record(1), "DATA");
  st.Present_XSpace = "2theta";
}

// Starts the tool on the group with the cell, generating once.
void Start_Tool(guikit::Script& script, Plotter_State& st, const std::string& group, std::array<std::string, 6> cell) {
  // The answer is queued before Start_HKL_Gen because the dialog is answered during that call;
  // button 1 accepts it.
  script.Answer(HKL_Gen_Group_Dialog, 1, {{1424, group}});
  Start_HKL_Gen(st);
  // A failed ASSERT in a helper returns from the helper only, so the calling test goes on.
  ASSERT_TRUE(st.HKL_Gen_Dialog_Open);
  const int fields[6] = {1423, 1425, 1427, 1429, 1432, 1433};
  std::vector<guikit::Field_Set> sets;
  for (int k = 0; k < 6; ++k) sets.push_back({fields[k], cell[static_cast<std::size_t>(k)]});
  // The fields are filled before the button event, as the markers are generated from the cell that
  // stands in the dialog.
  for (const auto& s : sets) guikit::User_Set_Field(HKL_Gen_Dialog, s);
  st.Event_Message = guikit::Event{Event_Kind::Push_Button, HKL_Gen_Dialog, {1437}};
  Cell_Dialog_Markers(st);
}

TEST_F(HKL_Gen, TheDialogRefusesBadInput) {
  Plotter_State& st = Start();
  std::string message;
  // No pattern is loaded yet, so the dialog refuses before it needs a scripted answer.
  EXPECT_EQ(HKLGen_Dialog(st, message), -1);
  EXPECT_EQ(message, "xspace not permitted for this operation");
  Load_Pattern(st);
  struct Case {
    std::vector<guikit::Field_Set> sets;
    int button;
    const char* message;
  };
  // The order counts: the last case is the one that sets the wavelength to 1.2, and that value is
  // checked after the loop.
  const Case cases[] = {
      {{}, 2, "Cancelled"},
      {{{1421, "0"}}, 1, "Bad wavelength"},
      {{{1424, " "}}, 1, "Empty SPGR field"},
      {{{1424, "Q 9 z"}, {1421, "1.2"}}, 1, "Bad SPGR, unknow CrystalSys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    script().Answer(HKL_Gen_Group_Dialog, c.button, c.sets);
    EXPECT_EQ(HKLGen_Dialog(st, message), -1);
    EXPECT_EQ(message, c.message);
    // Holds after each refusal, so a refused dialog leaves the former symbol in place.
    EXPECT_EQ(st.HKLGen_Spg_Symbol, "P b m n");
  }
  // The wavelength was kept although the symbol was refused.
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[0], 1.2f);
  script().Answer(HKL_Gen_Group_Dialog, 1, {{1424, "F m -3 m"}});
  EXPECT_EQ(HKLGen_Dialog(st, message), 0);
  EXPECT_EQ(st.HKLGen_Crystal_System, "Cubic");
}

TEST_F(HKL_Gen, MarkersOfACubicCellInEachXSpace) {
  Plotter_State& st = Start();
  Load_Pattern(st);
  Plot_ReMake(st);
  // The window is narrower than the pattern, so the count below also shows that reflections
  // outside it are left out.
  st.Plot_XMin = 20;
  st.Plot_XMax = 80;
  Start_Tool(script(), st, "F m -3 m", {"4.0", "4.0", "4.0", "90", "90", "90"});
  ASSERT_EQ(st.HKLGen_Count, 4);  // 111 200 220 311 (222 lies at 83.7)
  const int hkl[4][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    const HKLGen_Reflection& r = st.HKLGen_Reflections[static_cast<std::size_t>(i)];
    // For a cubic cell d = a / sqrt(h² + k² + l²), then 2theta = 2 asin(wavelength / 2d). For 111
    // this is d = 2.309 and 2theta = 38.97.
    const double d = 4.0 / std::sqrt(hkl[i][0] * hkl[i][0] + hkl[i][1] * hkl[i][1] + hkl[i][2] * hkl[i][2]);
    EXPECT_NEAR(r.position, 2 * std::asin(1.5406 / (2 * d)) * 180 / M_PI, 1e-3);
    // The expected height is the index of the point at or below the marker; the tolerance admits a
    // neighbouring point.
    EXPECT_NEAR(r.height, std::floor((r.position - 10) / 0.1 + 1e-3), 1.01);
  }
  EXPECT_EQ(st.HKLGen_Reflections[0].label, " 1 1 1");
  // In d-space the markers come in decreasing d; in TOF with dtt2 = 0 at dtt1 / (2 s).
  st.Present_XSpace = "d-space";
  // The reflections 111, 200, 220, 311, 222 and 400 have d = 2.309, 2.0, 1.414, 1.206, 1.155 and
  // 1.0, so the last sits right on the lower limit and still counts.
  st.Plot_XMin = 1.0f;
  st.Plot_XMax = 2.5f;
  std::string message;
  ASSERT_EQ(Generate_HKL_Markers(st, message), 0) << message;
  ASSERT_EQ(st.HKLGen_Count, 6);  // 111 at 2.309 .. 400 at 1.0
  EXPECT_NEAR(st.HKLGen_Reflections[0].position, 4.0 / std::sqrt(3.0), 1e-4);
  EXPECT_GT(st.HKLGen_Reflections[0].position, st.HKLGen_Reflections[1].position);
  st.Present_XSpace = "TOF";
  // With dtt1 = 10000 and the other terms zero the time is 10000 d, which puts 111 at 23094,
  // inside the window.
  st.pattern(1).conversion = {10000, 0, 0};
  st.Plot_XMin = 2000;
  st.Plot_XMax = 30000;
  ASSERT_EQ(Generate_HKL_Markers(st, message), 0) << message;
  EXPECT_NEAR(st.HKLGen_Reflections[0].position, 10000 * 4.0 / std::sqrt(3.0), 0.5);
  EXPECT_GT(st.HKLGen_Reflections[0].position, st.HKLGen_Reflections[1].position);
  // A 2theta window from 0: s_low becomes 2e-4 and the product is too small.
  st.Present_XSpace = "2theta";
  st.pattern(1).conversion = {1.5406f, 0, 0};
  // The upper limit gives s = sin(40°) / 1.5406 = 0.417, and 0.417 * 2e-4 = 8.3e-5 falls below the
  // 1e-4 the message names.
  st.Plot_XMin = 0;
  st.Plot_XMax = 80;
  EXPECT_EQ(Generate_HKL_Markers(st, message), -1);
  EXPECT_EQ(message, "Error liminf*limsup < 0.0001");
}

TEST_F(HKL_Gen, SlidersMoveTheCellAndItsDependentParameters) {
  Plotter_State& st = Start();
  Load_Pattern(st);
  Plot_ReMake(st);
  Start_Tool(script(), st, "F m -3 m", {"4.0", "4.0", "4.0", "90", "90", "90"});
  // Slider position 20 at 200 steps means a factor 1 + 20 / 200, so 4.0 becomes 4.4.
  guikit::User_Set_Field(HKL_Gen_Dialog, {1426, "20"});
  st.Event_Message = guikit::Event{Event_Kind::Field_Changed, HKL_Gen_Dialog, {1426, 1426}};
  Cell_Dialog_Markers(st);
  // In a cubic cell the three edges are one parameter, so the slider of the first moves all of
  // them, and the trackbars of the other two follow.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(st.HKLGen_Cell[static_cast<std::size_t>(k)], 4.4, 1e-5);
  // The getters take only a field number, so the dialog is selected first.
  guikit::Dialog_Select(HKL_Gen_Dialog);
  EXPECT_EQ(guikit::Get_Trackbar(1428), 20);
  EXPECT_EQ(guikit::Get_Trackbar(1430), 20);
  // d is now 4.4 / sqrt(3), hence the 8.8 for 2a; the marker moves from 38.97 down to about 35.3.
  EXPECT_NEAR(st.HKLGen_Reflections[0].position, 2 * std::asin(1.5406 * std::sqrt(3.0) / 8.8) * 180 / M_PI, 2e-3);
  // A fixed parameter's slider does nothing.
  guikit::User_Set_Field(HKL_Gen_Dialog, {1436, "10"});
  st.Event_Message = guikit::Event{Event_Kind::Field_Changed, HKL_Gen_Dialog, {1436, 1436}};
  Cell_Dialog_Markers(st);
  EXPECT_FLOAT_EQ(st.HKLGen_Cell[5], 90.0f);
  // Close keeps the markers and leaves the tool.
  st.Event_Message = guikit::Event{Event_Kind::Push_Button, HKL_Gen_Dialog, {2}};
  Cell_Dialog_Markers(st);
  EXPECT_FALSE(st.HKL_Gen_Dialog_Open);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Single);
  EXPECT_GT(st.HKLGen_Count, 0);
}

TEST_F(HKL_Gen, TheFineBoxOfGammaChangesOnlyGamma) {
  Plotter_State& st = Start();
  Load_Pattern(st);
  Plot_ReMake(st);
  // A triclinic group leaves all six parameters free, so a change of gamma has no dependent
  // parameter to carry along.
  Start_Tool(script(), st, "P -1", {"4.0", "5.0", "6.0", "80", "85", "95"});
  guikit::User_Set_Field(HKL_Gen_Dialog, {1512, "1"});
  st.Event_Message = guikit::Event{Event_Kind::Field_Changed, HKL_Gen_Dialog, {1512, 1512}};
  Cell_Dialog_Markers(st);
  // Only the sixth step changes, from 200 to 2000. The labels agree with a travel of 100 either
  // way: 100 / 2000 is 5%, 100 / 200 is 50%.
  EXPECT_EQ(st.Slider_Step, (std::array<float, 6>{200, 200, 200, 200, 200, 2000}));
  guikit::Dialog_Select(HKL_Gen_Dialog);
  EXPECT_EQ(guikit::Get_Text(1517), "-5%");
  EXPECT_EQ(guikit::Get_Text(1519), "+5%");
  EXPECT_EQ(guikit::Get_Text(1513), "-50%");
  guikit::User_Set_Field(HKL_Gen_Dialog, {1436, "20"});
  st.Event_Message = guikit::Event{Event_Kind::Field_Changed, HKL_Gen_Dialog, {1436, 1436}};
  Cell_Dialog_Markers(st);
  // The fine step makes the factor 1 + 20 / 2000, so 95 becomes 95.95; the coarse step would give
  // 104.5.
  EXPECT_NEAR(st.HKLGen_Cell[5], 95 * 1.01, 1e-3);
}

}  // namespace
}  // namespace plotter
