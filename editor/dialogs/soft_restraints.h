#pragma once
// The distance, angle and magnetic-moment restraints of phase 1 on three
// pages of the restraints dialog.  An atom other than the first of a
// distance or angle may be a symmetry copy: the rotation part of an
// operator from a fixed list, an inversion ("C") and a translation.
#include <string>

#include "engine/model/pcr_model.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {

namespace soft_restraints {
// The pages, their count fields and their grids.
enum Field : int {
  Page_Distances = 297,
  Page_Angles = 311,
  Page_Moments = 312,
  Spin_Distances = 1256,
  Spin_Angles = 1257,
  Spin_Moments = 1258,
  Grid_Distances = 1320,
  Grid_Angles = 1319,
  Grid_Moments = 1261,
};
}  // namespace soft_restraints

// The operator number of a rotation-list entry (entries 3..26 give 1..24,
// 28..39 give 25..36; 0 for the blank and the headings) and back (1 for an
// operator without an entry).
int Operator_Of_Entry(int entry);
int Entry_Of_Operator(int op);
// Three reals of a translation text: blanks give (0, 0, 0); false when the
// text does not hold three reals.
bool Read_Translation(const std::string& text, orbelin::Vec3F& t);

// Adds the three pages to the restraints dialog, as pages of `tabs`.
void Define_Soft_Restraint_Pages(guikit::Dialog_Spec& d, int tabs);
// Fills the pages from phase 1 and switches off those that do not apply.
void Fill_Soft_Restraint_Pages(const engine::model::PCR_Model& m, int tabs);
// A count field of the pages changed: its grid follows.  False for any
// other field.
bool Soft_Restraint_Count_Changed(int field);
// Reads the pages into `phase` (a copy of phase 1); false with the message
// to show (possibly empty) when a cell cannot be read.  With no phase
// nothing is read.
bool Read_Soft_Restraints(const engine::model::PCR_Model& m, engine::model::Phase_Record& phase, std::string& message);

}  // namespace editor::dialogs
