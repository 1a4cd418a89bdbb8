#pragma once
// The refinement settings of the control model and the hub of every
// refinement page (dialog 104): cycles, convergence test, relaxation
// factors, reflection ordering and the R-factor option; one tab per pattern
// (weighting, data-point reduction and its pages) and per phase (its pages,
// with the pattern chosen for the per-pattern ones).  The micro-absorption
// page of a pattern (dialog 132) and the propagation-vector page of a phase
// (dialog 170) belong to it.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Refinement_Dialog_Id = 104;
inline constexpr int Micro_Absorption_Dialog_Id = 132;
inline constexpr int Vectors_Dialog_Id = 170;
inline constexpr int Pattern_Tabs = 1400, Phase_Tabs = 1420;  // pages Pattern_Tabs + n, Phase_Tabs + n
namespace refinement {
// The weighting of a pattern page: Iwg 0, 1, 2 and 3 (the SHELX-like
// weights of the pattern's WGHT line), in this order.
enum Field : int {
  Radio_LSQ = 1460,
  Radio_ML = 1461,
  Radio_Unit = 1462,
  Radio_Shelx = 1467,
};
}  // namespace refinement

void Refinement_Dialog(Editor& ed);
void Micro_Absorption_Page(Editor& ed, int& pattern);
void Propagation_Vectors_Page(Editor& ed, int& phase);

// The background page a pattern's Nba opens: 1 points, 2 models, 0 none.
int Background_Page_Kind(int nba);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Refinement_Dialogs();

}  // namespace editor::dialogs
