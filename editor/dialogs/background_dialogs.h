#pragma once
// Two small dialogs of one pattern: the background model (dialog 118, the
// mode with the polynomial origin and the Fourier-filter window) and the
// excluded regions (dialog 119, their count and limits).
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Background_Dialog_Id = 118;
inline constexpr int Excluded_Dialog_Id = 119;

namespace background_type {
enum Field : int { Field_Origin = 1180, Spin_Window = 1112, Field_File = 1178, Button_Browse = 1105 };
}  // namespace background_type
namespace excluded {
// The count of regions sizes the grid of their limits.
enum Field : int { Spin_Count = 1181, Grid_Regions = 1182 };
}  // namespace excluded

// The fields each dialog shows for the pattern, with their model places.
Bindings Background_Type_Fields(const engine::model::PCR_Model& m, int pattern);
Bindings Excluded_Fields(const engine::model::PCR_Model& m, int pattern);

void Background_Type_Dialog(Editor& ed, int& pattern);
void Excluded_Regions_Dialog(Editor& ed, int& pattern);

// The background mode (1..8, the rows of the dialog) an Nba is shown as, and
// the Nba a row stores given the model's value.
int Background_Row(int nba);
int Background_Nba(int row, int nba);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Background_Dialogs();

}  // namespace editor::dialogs
