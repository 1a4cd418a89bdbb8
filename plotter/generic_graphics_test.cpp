/*
 * Checks the reader of generic plot files, its error messages, the export file names and the
 * interactive mode. Each test calls Start on the shared fixture, writes its data through folder_
 * and works on a new Generic_Graphics_State. Refused files show in the return value and in the
 * fixture's message boxes, while the mode is driven by events scripted beforehand.
 */
#include "plotter/generic_graphics.h"

#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Generic_Graphics = Shell;

// The second data row of the first curve has four numbers and the third row only one, so surplus
// and missing columns are both read. The second curve has no error column.
const char* const Two_Curves =
    "TITLE  Cell against temperature\n"
    "N_PLOTS 2\n"
    "LEGEND_X T (K)\n"
    "LEGEND_Y a (A)\n"
    "plot_type Histogram\n"
    "{/ first\n"
    "legend\n"
    "Errbar\n"
    "N_POINTS 3\n"
    "1 10 0.5\n"
    "2 20 0.5 99\n"
    "3\n"
    "/}\n"
    "{/second curve\n"
    "markers\n"
    "N_POINTS 2\n"
    "1 5\n"
    "2 6\n"
    "scatter\n"
    "/}\n";

TEST_F(Generic_Graphics, ReadsCurvesFlagsAndTexts) {
  Start();
  Generic_Graphics_State g;
  ASSERT_EQ(Read_Generic_Data_File(g, folder_.file("a.gdf", Two_Curves)), 0);
  EXPECT_EQ(g.title, "Cell against temperature");
  EXPECT_EQ(g.x_legend, "T (K)");
  // The type is kept as its first five letters in lower case, so Histogram becomes histo.
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_EQ(g.curves, 2);
  // The larger N_POINTS of the two curves, 3 against 2.
  EXPECT_EQ(g.max_points, 3);
  EXPECT_EQ(g.points[1], 2);
  EXPECT_EQ(g.names[0], "first");
  EXPECT_EQ(g.names[1], "second curve");
  EXPECT_FLOAT_EQ(g.at(g.y, 0, 1), 20.0f);
  EXPECT_FLOAT_EQ(g.at(g.e, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(g.at(g.y, 0, 2), 0.0f);  // one number: y stays 0
  EXPECT_TRUE(g.legend[0]);
  EXPECT_TRUE(g.errbar[0]);
  EXPECT_FALSE(g.marker[1] && !g.scatter[1]);  // "markers" is not "marker"
  EXPECT_TRUE(g.scatter[1]);
  // The scatter keyword switches the markers on as well.
  EXPECT_TRUE(g.marker[1]);
}

TEST_F(Generic_Graphics, RefusesBrokenFiles) {
  Start();
  // A curve without N_POINTS has two messages: when no curve gives a count the maximum cannot be
  // found, but when another curve gives one the fault is reported for the data set.
  const std::pair<std::string, const char*> cases[] = {
      {"", "No lines could be read"},
      {"N_PLOTS 1 2\n", "Error reading the number of Plots!"},
      {"N_PLOTS 0\n", "Number of plots to draw is zero!"},
      {"N_PLOTS 2\n{/ a\nN_POINTS 1\n1 1\n/}\n{/ b\nN_POINTS 1\n1 1\n/}\n{/ c\nN_POINTS 1\n1 1\n/}\n",
       "Plot information incompatible with the number of curves!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\n1 1\n", "Plot information incompatible with the number of curves!"},
      {"N_PLOTS 1\n{/ a\n1 1\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 2\n{/ a\nN_POINTS 1\n1 1\n/}\n{/ b\n1 1\n/}\n", "Error in the number of points for this data set"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 2\n1 1\nx\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n/}\n", "Plot information incompatible with the number of curves!"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    Generic_Graphics_State g;
    EXPECT_EQ(Read_Generic_Data_File(g, folder_.file("b.gdf", text)), 1);
    EXPECT_EQ(Boxes().back(), message);
  }
}

TEST_F(Generic_Graphics, PieLabelsAndExportNames) {
  Start();
  Generic_Graphics_State g;
  ASSERT_EQ(Read_Generic_Data_File(g, folder_.file("p.gdf",
                                                   "N_PLOTS 1\nPLOT_TYPE piechart\n{/ shares\nN_POINTS 2\n"
                                                   "1 70 PbSO4\n2 30 PbO\n/}\n")),
            0);
  EXPECT_EQ(g.plot_type, "piech");
  // In a pie the text after the two numbers names the slice, so the curve's own name, shares, is
  // not what names[0] holds.
  EXPECT_EQ(g.names[0], "PbSO4");
  EXPECT_EQ(g.names[1], "PbO");
  EXPECT_EQ(Export_Name("plot", "ps"), "plot.ps");
  EXPECT_EQ(Export_Name("plot.eps", "ps"), "plot.ps");
  EXPECT_EQ(Export_Name("/tmp/run.d/plot", "emf"), "/tmp/run.emf");
}

TEST_F(Generic_Graphics, TheModeOpensAFileAndLeavesOnExit) {
  Plotter_State& st = Start();
  script().File(folder_.file("a.gdf", Two_Curves));
  Generic_Graphics_State g;
  // Handles are handed out in order: the mode's window is the next one.
  const int probe = guikit::Open_Child({});
  guikit::Close_Window(probe);
  // Both events are scripted before the mode is entered, because the test gets control back only
  // once Exit has ended it.
  script().Menu(generic_cmd::Exit, probe + 1);
  Generic_Graphics_Mode(st, g, -1);
  EXPECT_EQ(g.window, probe + 1);
  EXPECT_EQ(g.curves, 2);
  EXPECT_FALSE(guikit::Window_Open(g.window));
}

}  // namespace
}  // namespace plotter
