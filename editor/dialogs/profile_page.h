#pragma once
// The profile parameters of a phase in a pattern (dialog 200): scale and
// overall B, the cell, the widths and shape parameters (laid out by the
// kind of data and the profile function), the widths of the second
// wavelength, the asymmetry or exponential-decay parameters and the
// preferred orientation, each value with its refine box.
#include <string>

#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Profile_Dialog_Id = 200;

namespace profile {
enum Field : int {
  Grid_Factors = 1266,  // scale and overall B
  Grid_Cell = 1378,
  Tabs = 1441,
  Page_Widths = 143,
  Page_Asymmetry = 266,
  Page_Orientation = 287,
  Grid_FWHM = 1381,
  Grid_Shape = 1380,
  Check_Second = 1104,  // separate widths of the second wavelength
  Grid_Second = 1222,
  Grid_SL_DL = 1383,
  Grid_Asym = 1382,
  Grid_Asym_T = 1384,
  Grid_Pref = 1068,
  Grid_Axes = 1069,  // the preferred-orientation direction, or the axes of the multi-axial models
  Spin_Axes = 1511,
  Spin_Steps = 1512,
};
}  // namespace profile

// The fields the page shows for the phase in the pattern, with their model
// places.
Bindings Profile_Fields(const engine::model::PCR_Model& m, int phase, int pattern);

void Profile_Page(Editor& ed, int& phase, int& pattern);

// The title of a refinement page: the prefix, "Phase" with the phase number
// right-aligned in two columns and two blanks, the separator, and "Pattern"
// with the pattern number in one column and a blank.
std::string Refinement_Page_Title(const std::string& prefix, int phase, int pattern,
                                  const std::string& separator = " ");

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Profile_Dialog();

}  // namespace editor::dialogs
