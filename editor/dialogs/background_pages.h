#pragma once
// The refinement pages of a pattern's background: the points of a linear or
// cubic-spline background with their import from a .bgr file (dialog 127),
// and the coefficients of the analytical models (dialog 128).
#include <array>
#include <string>
#include <vector>

#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Background_Points_Dialog_Id = 127;
inline constexpr int Background_Models_Dialog_Id = 128;
inline constexpr int Max_Background_Points = 277;

namespace background {
// The count of points sizes the grid of points.
enum Field : int {
  Radio_Linear = 1700,
  Radio_Cubic = 1701,
  Spin_Points = 1702,
  Grid_Points = 1703,
  Button_Refine_All = 1704,
  Button_Fix_All = 1705,
  Button_Import = 1706,
  Grid_Debye_1 = 1710,
  Grid_Debye_2 = 1711,
  Grid_Polynomial = 1712,
  Group_Debye = 1713,
  Group_Polynomial = 1714,
};

}  // namespace background

// The fields each page shows for the pattern, with their model places.
Bindings Background_Points_Fields(const engine::model::PCR_Model& m, int pattern);
Bindings Background_Models_Fields(const engine::model::PCR_Model& m, int pattern);

void Background_Points_Page(Editor& ed, int& pattern);
void Background_Models_Page(Editor& ed, int& pattern);

// The points of a background-points file: (position, intensity, code) for
// every line of two or three numbers; comments ("!") and other lines
// skipped.  A file that cannot be opened gives none.
std::vector<std::array<float, 3>> Read_Background_Points_File(const std::string& path);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Background_Pages();

}  // namespace editor::dialogs
