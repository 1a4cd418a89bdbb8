/*
 * Checks the layout of the observed-calculated table by giving every point an x equal to its
 * number, so that the printed x fields tell which point landed in which row and column. The layout
 * tests fill a run with numbered_points, print pattern 1 through table, and compare the split
 * lines by index.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

std::string table(Output_Run& r) {
  std::ostringstream out;
  Write_Obs_Calc_Short(r.rc, out, 1);
  return out.str();
}

// Points numbered by their x (x = i), so that every entry names its point.
void numbered_points(Output_Run& r, int n, int uni = 0) {
  r.pattern().Uni = uni;
  // Yobs is 10x and Ycal 10x + 1, so exchanged columns would show: point 1 prints 10. and 11.
  r.points(1, n, 1.0f, 1.0f, [](float x) { return 10.0f * x; }, [](float x) { return 10.0f * x + 1.0f; },
           [](float) { return 0.0f; });
}

// The point numbers of the entries of a row, read from their x fields.
std::vector<int> row_points(const std::string& row) {
  std::vector<int> v;
  // An entry is 32 characters: a blank, 7 for x and three fields of 8. stoi stops at the decimal
  // point, and an empty row gives no numbers.
  for (std::size_t at = 0; at + 32 <= row.size(); at += 32) v.push_back(std::stoi(row.substr(at + 1, 7)));
  return v;
}

const std::string two_theta_header =
    "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE "
    "2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE ";

TEST(ObsCalcTable, PagesAndTheirRows) {
  struct Case {
    int n;
    std::size_t lines;
  };
  // n = 0: header and one blank line; 480: two full pages; 25: the empty
  // first page, then a last page; 370: a full page and a last page.
  for (const Case& c : {Case{0, 2}, Case{480, 2 * 62}, Case{25, 2 + 1 + 61}, Case{370, 62 + 1 + 61}}) {
    Output_Run r(1, 1, 700, 10);
    numbered_points(r, c.n);
    const auto lines = lines_of(table(r));
    // A full page takes 62 lines (header, 60 rows, a blank one); a last page takes an empty line,
    // the header and 60 rows, even when few are filled.
    ASSERT_EQ(lines.size(), c.lines) << c.n;
    EXPECT_EQ(lines[0], two_theta_header);
    if (c.n == 0 || c.n == 25) {
      EXPECT_EQ(lines[1], " ");
    }
  }
  Output_Run r(1, 1, 700, 10);
  numbered_points(r, 370);
  const auto lines = lines_of(table(r));
  EXPECT_EQ(row_points(lines[1]), (std::vector<int>{1, 61, 121, 181}));
  EXPECT_EQ(row_points(lines[60]), (std::vector<int>{60, 120, 180, 240}));
  EXPECT_EQ(lines[61], "");
  EXPECT_EQ(lines[62], "");
  EXPECT_EQ(lines[63], two_theta_header);
  EXPECT_EQ(row_points(lines[64]), (std::vector<int>{241, 301, 361}));
  EXPECT_EQ(row_points(lines[73]), (std::vector<int>{250, 310, 370}));
  EXPECT_EQ(row_points(lines[74]), (std::vector<int>{251, 311}));
  EXPECT_EQ(lines[1].substr(0, 32), "   1.000     10.     11.     10.");
}

TEST(ObsCalcTable, ShortLastPageLeavesEmptyRows) {
  Output_Run r(1, 1, 700, 10);
  numbered_points(r, 25);
  const auto lines = lines_of(table(r));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], two_theta_header);
  EXPECT_EQ(row_points(lines[4 + 24]), (std::vector<int>{25}));
  EXPECT_EQ(lines[4 + 25], "");
}

TEST(ObsCalcTable, EnergyHeaderAndWholeNumberAbscissa) {
  Output_Run r(1, 1, 700, 10);
  numbered_points(r, 300, 2);
  const auto lines = lines_of(table(r));
  for (std::size_t i : {std::size_t{0}, std::size_t{63}}) {
    EXPECT_EQ(lines[i].substr(0, 34), "1 Energy   YOBS    YCALC VARIANCE ") << i;
    // Two leading characters and four blocks of 32.
    EXPECT_EQ(lines[i].size(), 130u);
  }
  EXPECT_EQ(lines[1].substr(0, 8), "      1.");
}

TEST(ObsCalcTable, LeavesTheBackgroundAlone) {
  Output_Run r(1, 1, 700, 10);
  numbered_points(r, 30);
  r.rc.Arrays.BK(3, 1) = 7.5f;
  // The returned text is ignored; only the effect on the arrays matters here.
  table(r);
  EXPECT_EQ(r.rc.Arrays.BK(3, 1), 7.5f);
}

}  // namespace
}  // namespace engine::outputs
