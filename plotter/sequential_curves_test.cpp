#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/generic_graphics.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Sequential_Curves = Shell;

// Three refinements of two phases with two refined parameters each; the
// parameters' lines as the engine writes them (the number in six columns,
// the name glued to it) or with a blank between the two.
std::string Sequential_Text(bool glued) {
  std::string text = "header line\n";
  for (int b = 1; b <= 3; ++b) {
    const std::string t = std::to_string(100 * b);
    text += "NEW_REFINEMENT  run " + std::to_string(b) + "\n";
    text += "NUMPAR 2\nN_PATT 1\nNPHASE 2\n";
    text += "PARVAL 1 " + t + ".0 0.5\n";
    text += "GLOBAL_CHI_2 " + std::to_string(b) + ".5\n";
    text += "1 R_Bragg(%): 4.1 0.1\n2 Unit_Cell_Volume: 300.0 0.2\n3 Weight_Fraction: 0.7 0.01\n";
    text += "4 R_Bragg(%): 5.1 0.1\n5 Unit_Cell_Volume: 200.0 0.2\n6 Weight_Fraction: 0.3 0.01\n";
    if (glued)
      text += "     7Scale                " + std::to_string(b) + "0.0 0.3\n     8Cell_a               5." +
              std::to_string(b) + "    0.10000000E-02\n";
    else
      text += "7 Scale " + std::to_string(b) + "0.0 0.3\n8 Cell_a 5." + std::to_string(b) + " 0.001\n";
  }
  return text;
}

TEST_F(Sequential_Curves, ChosenQuantitiesBecomeCurvesOfOnePointPerBlock) {
  Start();
  for (const bool glued : {true, false}) {
    SCOPED_TRACE(glued ? "the engine's layout" : "a blank after each number");
    Generic_Graphics_State g;
    const std::string file = folder_.file("run.seq", Sequential_Text(glued));
    // Tick Global Chi**2 and Cell_a as curves, the first with error bars (no
    // error for chi2), and the second row of the X grid unticks the first.
    script().Field_Change(Sequential_Dialog, 1634, {{1634, "1", 2, 1}});
    script().Field_Change(Sequential_Dialog, 1634, {{1634, "1", 7, 1}, {1634, "1", 7, 3}});
    script().Field_Change(Sequential_Dialog, 1633, {{1633, "1", 4, 1}});
    script().Field_Change(Sequential_Dialog, 1633, {{1633, "1", 1, 1}});
    script().Button(Sequential_Dialog, 1, {{1638, "1"}});
    ASSERT_EQ(Read_Sequential_File(g, file, true), 0);
    EXPECT_EQ(g.title, "run 1");
    ASSERT_EQ(g.seq_names.size(), 7u);
    EXPECT_EQ(g.seq_names[2], "R_Bragg(%)");
    EXPECT_EQ(g.seq_names[6], "Cell_a");
    ASSERT_EQ(g.curves, 2);
    EXPECT_EQ(g.points[0], 3);
    EXPECT_EQ(g.names[1], "Cell_a");
    for (int b = 0; b < 3; ++b) {
      EXPECT_FLOAT_EQ(g.at(g.x, 0, b), 100.0f * (b + 1));  // the temperature
      EXPECT_FLOAT_EQ(g.at(g.x, 1, b), 100.0f * (b + 1));
      EXPECT_FLOAT_EQ(g.at(g.y, 0, b), b + 1.5f);
    }
    EXPECT_FLOAT_EQ(g.at(g.y, 1, 2), 5.3f);  // read at offset 12 of each block
    EXPECT_FLOAT_EQ(g.at(g.e, 1, 2), 0.001f);
    EXPECT_TRUE(g.errbar[1]);
    EXPECT_EQ(g.seq_choice[0], (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  }
}

TEST_F(Sequential_Curves, RefusalsInTheOrderOfTheReading) {
  Start();
  const std::pair<std::string, const char*> cases[] = {
      {"", "No lines could be read"},
      {"NUMPAR 2\n", "No Sequential Blocks was found!"},
      {"new_refinement x\nNUMPAR\nN_PATT 1\nNPHASE 1\n", "Error reading the number of Parameters!"},
      // Counts that more lines than the file has would hold (a damaged
      // file): refused before anything is made for them.
      {"NEW_REF x\nNUMPAR 2147483647\nN_PATT 1\nNPHASE 1\nPARVAL 1 2 3\nGLOBAL_CHI_2 1\n",
       "Error reading the number of Parameters!"},
      {"NEW_REF x\nNUMPAR 0\nN_PATT 1\nNPHASE 2147483647\nPARVAL 1 2 3\nGLOBAL_CHI_2 1\n",
       "Error reading the number of Phases!"},
      {"NEW_REF x\nNUMPAR 0\nN_PATT 1\nNPHASE 1\nPARVAL 1 2 3\nGLOBAL_CHI_2 1\n1 a 2\n",
       "Error reading the Phase Parameters!"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    Generic_Graphics_State g;
    EXPECT_EQ(Read_Sequential_File(g, folder_.file("b.seq", text), true), 1);
    EXPECT_EQ(Boxes().back(), message);
  }
}

}  // namespace
}  // namespace plotter
