#pragma once
// The diffraction geometry of one pattern, its instrumental resolution
// function with the resolution file, and the intensity corrections
// (dialog 302).  In a model made by New or the template, a resolution file
// chosen here is read at once and the phase widths it replaces are cleared.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Geometry_Dialog_Id = 302;

namespace geometry {
enum Field : int {
  List_Geometry = 1114,
  Tabs = 1487,
  Page_Irf = 121,
  Page_Corrections = 301,
  Field_Irf = 1185,
  Button_Browse = 1105,
  Field_Sent0 = 1183,
  Field_Cthm = 1096,
  Field_Rpolarz = 1095,
  Label_Rpolarz = 1184,
  Field_MuR = 1036,
  Field_AsyLim = 1037,
  List_Iabscor = 1109,
};

}  // namespace geometry

// The fields the dialog shows for the pattern, with their model places.
Bindings Geometry_Fields(const engine::model::PCR_Model& m, int pattern);

void Pattern_Geometry_Dialog(Editor& ed, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Geometry_Dialog();

}  // namespace editor::dialogs
