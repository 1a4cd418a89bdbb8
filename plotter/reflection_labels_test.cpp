/*
 * Drives the two hover searches and the clipboard log on a small synthetic profile and checks the
 * lists and flags left in the state, not the pixels drawn. The loader has to run first, since the
 * searches need an active profile record and the limits of the plot. Successive searches in one
 * test build on each other, because each compares its hits with the list of the one before.
 */
#include "plotter/reflection_labels.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "plotter/graph2d.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Reflection_Labels = Shell;

// A profile file of x 10 .. 110 with one phase and reflections at the
// positions, labelled "r<j>".
void Load_Profile_File(Plotter_State& st, const std::vector<float>& positions) {
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.pattern(1);
  p = Diffraction_Pattern{};
  for (int i = 0; i <= 100; ++i) {
    p.x.push_back(10 + static_cast<float>(i));
    p.y.push_back(100);
  }
  p.n_points = 101;
  p.x_min = 10;
  p.x_max = 110;
  p.y_min = 0;
  p.y_max = 100;
  p.scat_var = "2theta";
  Profile_File_Record& r = st.record(1);
  Init_Profile_File_Record(r);
  r.file_name = "x.prf";
  Set_Profile_Kind(r, "PRF");
  r.nphases = 1;
  r.nrefl = static_cast<int>(positions.size());
  r.refl_pos = positions;
  r.refl_phase = std::vector<int>(positions.size(), 1);
  // The optional has to hold a vector before the loop below can append to it.
  r.refl_label = std::vector<std::string>{};
  for (std::size_t j = 1; j <= positions.size(); ++j) r.refl_label->push_back("r" + std::to_string(j));
  Plot_ReMake(st);
  st.prefs.live_reflections = true;
}

// Halfway up the tick row of the first phase, which is inside the band for the single phase loaded
// here.
float Tick_Y(const Plotter_State& st) { return st.Diff_Baseline + 0.5f * (st.Tick_Top[0] + st.Tick_Bottom[0]); }

TEST_F(Reflection_Labels, TheProfileFileTicksUnderThePointer) {
  Plotter_State& st = Start();
  Load_Profile_File(st, {50, 51, 80});
  ASSERT_TRUE(st.PRF_Loaded);
  const float y = Tick_Y(st);
  Search_PRF_Refl(st, 50.5f, y);
  // The reach is 2, so 48.5 to 52.5 holds 50 and 51 but not 80.
  EXPECT_EQ(st.Hover_PRF.found, (std::vector<int>{1, 2}));
  EXPECT_TRUE(st.Hover_PRF.is_new);
  // The same set again, then a prefix of it: no change, no repaint.
  Search_PRF_Refl(st, 50.6f, y);
  EXPECT_FALSE(st.Hover_PRF.is_new);
  Search_PRF_Refl(st, 49.0f, y);  // tol 2: 51 lies at exactly x + tol and is not found
  EXPECT_EQ(st.Hover_PRF.found, (std::vector<int>{1}));
  EXPECT_FALSE(st.Hover_PRF.is_new);
  // Above the tick band nothing is found and the box goes.
  Search_PRF_Refl(st, 50.5f, st.Diff_Baseline + st.Tick_Top[0] + 1);
  EXPECT_TRUE(st.Hover_PRF.found.empty());
  EXPECT_TRUE(st.Hover_PRF.cleared);
  Search_PRF_Refl(st, 50.5f, st.Diff_Baseline + st.Tick_Top[0] + 1);
  // The first empty search already dropped the previous list, so the second has nothing to clear.
  EXPECT_FALSE(st.Hover_PRF.cleared);
}

TEST_F(Reflection_Labels, AtMost28AreListed) {
  Plotter_State& st = Start();
  std::vector<float> many(40, 60.0f);
  Load_Profile_File(st, many);
  Search_PRF_Refl(st, 60, Tick_Y(st));
  ASSERT_EQ(st.Hover_PRF.found.size(), 28u);
  // All 40 ticks share one position; the hits are taken in file order, so the last one kept is
  // number 28.
  EXPECT_EQ(st.Hover_PRF.found.back(), 28);
}

TEST_F(Reflection_Labels, HKLGenLinesAreFoundBelowTheirTop) {
  Plotter_State& st = Start();
  Load_Profile_File(st, {});
  st.HKLGen_Reflections = {{40, 50, " 1 0 0"}, {40.5f, 80, " 1 1 0"}};
  st.HKLGen_Count = 2;
  Search_HKLGen_Refl(st, 40.2f, 60);
  // At y = 60 the pointer is above the first line's top of 50 but below the second's of 80.
  EXPECT_EQ(st.Hover_HKLGen.found, (std::vector<int>{2}));
  Search_HKLGen_Refl(st, 40.2f, 30);
  EXPECT_EQ(st.Hover_HKLGen.found, (std::vector<int>{1, 2}));
  // The list went from {2} to {1, 2}: the first entries differ, so it is no mere prefix.
  EXPECT_TRUE(st.Hover_HKLGen.is_new);
  Search_HKLGen_Refl(st, 40.2f, 90);
  EXPECT_TRUE(st.Hover_HKLGen.found.empty());
}

TEST_F(Reflection_Labels, AClickLogsTheListNewestBlockFirst) {
  Plotter_State& st = Start();
  Load_Profile_File(st, {50, 51, 80});
  // An empty list returns before the window is opened.
  Log_Reflection_Labels(st, {});
  EXPECT_FALSE(st.Clipboard_Open);
  Log_Reflection_Labels(st, std::vector<int>{1, 2});
  ASSERT_TRUE(st.Clipboard_Open);
  Log_Reflection_Labels(st, std::vector<int>{3});
  guikit::Dialog_Select(Clipboard_Dialog);
  // The number takes four columns and the position ten with four decimals, with the label directly
  // behind. Within the second block 51 stands above 50, because later entries are put in front.
  EXPECT_EQ(guikit::Get_Text(Clipboard_Text),
            "   1)    80.0000r3\r\n---------\r\n"
            "   2)    51.0000r2\r\n   1)    50.0000r1\r\n---------\r\n");
}

}  // namespace
}  // namespace plotter
