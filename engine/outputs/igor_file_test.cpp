/*
 * Builds a small pattern in memory, runs the writer into a string stream and compares the
 * resulting lines as text. One shared fixture supplies the data, and each test changes only what
 * it needs before writing. Spacing is part of what is checked, because the comparisons cover whole
 * lines with their field widths. A fixed clock reading keeps the date lines the same on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "engine/refine/agreement.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// The 340 ms show up as the ".3" at the end of the expected times.
const orbelin::text::Clock_Reading Now{2026, 12, 27, 18, 5, 9, 340};

// Three phases; points from 10 by 1 with a largest count of 3000 and a
// largest difference of 400; one excluded region reaching past Thmax.
void pattern(Output_Run& r) {
  model::PCR_Model& m = r.rc.Model;
  m.Title = "COMMGa test";
  m.phase(1).Name = "Phase one";
  // Holds all three characters that IGOR_Text removes.
  m.phase(2).Name = "Phase \"two\"; Beep\\";
  m.phase(3).Name = "Three";
  // Only x = 12 differs from the flat 500, so it alone sets both the scale (3000) and the largest
  // difference (3000 - 2600 = 400).
  r.points(1, 5, 10.0f, 1.0f, [](float x) { return x == 12.0f ? 3000.0f : 500.0f; },
           [](float x) { return x == 12.0f ? 2600.0f : 500.0f; }, [](float) { return 0.0f; });
  r.pattern().Job = 0;
  r.pattern().Excluded = {{13.0f, 20.0f}};
  r.pattern().Nex = 1;
  // A non-zero shift shows that ticks are written at the reflection position plus Zero.
  r.pattern().slot(model::Pattern_Slot::Zero).value = 0.5f;
  r.reflection(1, 1, 1, 1, 1, 0, 0, 11.0f, 3.0f);
  r.reflection(1, 2, 2, 1, 1, 1, 0, 25.0f, 2.0f);  // beyond Thmax: listed all the same
  r.rc.State<refine::Agreement_State>().of(1).all.Chi2 = 1.234f;
}

// The reflection count 2 matches the two that pattern() adds; a test that adds more has to call
// the writer itself.
std::vector<std::string> igor(Output_Run& r) {
  std::ostringstream out;
  Write_IGOR_File(r.rc, out, 1, 2, Now);
  return lines_of(out.str());
}

long count(const std::vector<std::string>& lines, const std::string& l) {
  return std::count(lines.begin(), lines.end(), l);
}

TEST(IGORFile, FullFormOffsetsTicksAndRegions) {
  Output_Run r(3);
  pattern(r);
  const auto lines = igor(r);
  EXPECT_EQ(lines[0], "IGOR");
  EXPECT_EQ(lines[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
  // Three heading lines come first, so index 5 is the third point, x = 12.
  EXPECT_EQ(lines[5], "      12.000     3000.00     2600.00      400.00");
  // g = 100, q = 25: ticks at -100, phases 2 and 3 down by 125 and 250, the
  // regions at -350 and the difference at -(400 + 375).
  EXPECT_EQ(count(lines, "      11.500       -100"), 1);  // 11 + Zero
  // This tick belongs to phase 2 but has the same height as phase 1's; only the offset(tik2)
  // command moves its row.
  EXPECT_EQ(count(lines, "      25.500       -100"), 1);
  EXPECT_EQ(count(lines, "       13.00       -350"), 1);
  EXPECT_EQ(count(lines, "       14.00       -350"), 1);  // clipped to Thmax
  EXPECT_EQ(count(lines, "X Modify offset(Diff)={0,   -775}"), 1);
  EXPECT_EQ(count(lines, "X Modify offset(tik2)={0,  -125}"), 1);
  EXPECT_EQ(count(lines, "X Modify offset(tik3)={0,  -250}"), 1);
  EXPECT_EQ(count(lines, "X SetAxis bottom    10.00,    14.00"), 1);
  EXPECT_EQ(count(lines, "X | Title of data set: Ga test"), 1);
  EXPECT_EQ(count(lines, "X | Date of run: 27/12/2026 / 18:05:09.3"), 1);
  EXPECT_EQ(lines.back(), "X Beep");
}

// A phase name holding a quote, a semicolon or a backslash stays inside the
// text box's string: every command line is one command.
TEST(IGORFile, NamesCannotBreakOutOfTheTextBox) {
  Output_Run r(3);
  pattern(r);
  r.rc.Code = "run\"; Beep";
  const auto lines = igor(r);
  const auto box = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("X TextBox", 0) == 0; });
  ASSERT_NE(box, lines.end());
  EXPECT_EQ(*box,
            "X TextBox /F=2/S=3/A=RT \"Files: run Beep\\rDate of fit: \\Z09 27/12/2026/ 18:05:09.3\\Z12\\r"
            "Phase one\\rPhase two Beep\\rThree\\rChi2 =    1.23\"");
  for (const std::string& l : lines) {
    // Leaves out the wave data and the "X |" remark lines, so the checks cover just the commands.
    if (l.rfind("X ", 0) != 0 || l.rfind("X |", 0) == 0) continue;
    // An even number of quotes means that each string opened on the line is also closed on it.
    EXPECT_EQ(std::count(l.begin(), l.end(), '"') % 2, 0) << l;
    EXPECT_EQ(l.find(';'), std::string::npos) << l;
  }
}

TEST(IGORFile, CalculatedFormAndTimeOfFlight) {
  Output_Run r(3);
  pattern(r);
  r.pattern().Job = -2;  // calculated form, x in TOF
  // A non-zero Dum selects the text box wording with the Poisson noise line, which is read only in
  // the calculated form.
  r.rc.Model.Dum = 1;
  const auto lines = igor(r);
  EXPECT_EQ(lines[1], "WAVES     TOF,       Icalc");
  // Index 3 is the first point; it has x and Icalc alone, since this form writes no observed or
  // difference column.
  EXPECT_EQ(lines[3], "      10.000      500.00");
  EXPECT_EQ(count(lines, "X Display Icalc vs TOF"), 1);
  EXPECT_EQ(count(lines, "X Label bottom \"\\Z14 TOF(in micro-seconds)\""), 1);
  // The axis range is set only in the full form, so no such command may appear here.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("X SetAxis", 0) == 0; }), 0);
  const auto box = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("X TextBox", 0) == 0; });
  ASSERT_NE(box, lines.end());
  EXPECT_NE(box->find("\\Z12\\rRandomized with Poisson noise\\rPhase one"), std::string::npos);
}

TEST(IGORFile, TwoDigitPhaseNumbers) {
  // Ten phases make the numbers in the wave names two digits long, where a fixed one-character
  // field would fail.
  Output_Run r(10);
  pattern(r);
  r.reflection(1, 3, 10, 1, 2, 0, 0, 12.0f, 1.5f);
  std::ostringstream out;
  // Passes 3 so that the reflection added for phase 10 is scanned too.
  Write_IGOR_File(r.rc, out, 1, 3, Now);
  const auto lines = lines_of(out.str());
  EXPECT_EQ(count(lines, "WAVES     Phase10, tik10"), 1);
  EXPECT_EQ(count(lines, "X Append tik10 vs Phase10"), 1);
  EXPECT_EQ(count(lines, "X Modify mode(tik10)=1"), 1);
}

}  // namespace
}  // namespace engine::outputs
