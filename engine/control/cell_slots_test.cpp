// The cell slots 6 to 11 after the reading: the reciprocal-metric
// coefficients A to F of the cell line, against cctbx (uctbx), through the
// cell constraints as the reader hands them over (a stub builds the library's
// cell without constraints).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"

namespace engine::control {
namespace {

TEST(CellSlots, HoldTheReciprocalMetricOfTheCellLine) {
  std::ifstream in(testing::Testdata("cell_metrics.txt"));
  ASSERT_TRUE(in.is_open());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double cell[6], metric[6];
    for (double& x : cell) s >> x;
    for (double& x : metric) s >> x;
    testing::Control_File f;
    f.space_group = "P 1";
    char text[200];
    std::snprintf(text, sizeof text, "%11.6f%11.6f%11.6f%11.6f%11.6f%11.6f", cell[0], cell[1], cell[2],
                  cell[3], cell[4], cell[5]);
    f.cell = std::string(text) + "\n   21.00000   31.00000   41.00000   51.00000   61.00000   71.00000";
    testing::Reader_Context c;
    Read_PCR_Text(c.rc, f.text());
    ASSERT_EQ(c.code(), 0) << c.messages();
    const model::Phase_Pattern_Record& pp = c.rc.Model.phase_pattern(1, 1);
    const double scale = std::max({metric[0], metric[1], metric[2]});
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(pp.slot(model::Phase_Slot::Cell_A + i).value, metric[i], 2.0e-6 * scale) << line << " slot " << 6 + i;
      EXPECT_FLOAT_EQ(pp.slot(model::Phase_Slot::Cell_A + i).code, 21.0f + 10.0f * i);  // codes stay as read
      EXPECT_NEAR(pp.Phase_Cell[static_cast<std::size_t>(i)], cell[i], 1.0e-5);
    }
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace engine::control
