#pragma once
// The kit's layout of a dialog whose controls carry no geometry: which
// control goes on which row of which container, and the caption drawn for a
// field.  Every backend places the rows this pass gives; none decides alone
// whether a label is shown.
//
// Rules, in declaration order within each container (the dialog, a group
// box, a tab page):
// - every control starts a row, unless it is declared `same_row` (then it
//   joins the row of the control declared before it in its container);
// - a field that takes a caption, declared right after a Label control,
//   joins the label's row: the label is the field's caption;
// - a field that takes a caption (text, number, spin, drop-down, list,
//   multi-line text, trackbar, progress bar, grid, tree) and has a label
//   gets that label as its caption, drawn before the field on its row (above
//   it for the tall kinds: lists, multi-line texts, grids and trees);
// - check boxes, radio buttons and push buttons show their label as their
//   own text, groups as their title, pages as their tab's text;
// - the push buttons placed directly in the dialog (not `same_row`, and with
//   no control declared `same_row` right after them) form one row at the
//   bottom; a button followed by such a control heads that row.
#include <map>
#include <string>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

struct Layout_Cell {
  int field = 0;          // the control of the cell; 0 for a caption cell
  std::string caption{};  // a caption cell: its text
  int caption_of = 0;     // a caption cell: the field it names
};

struct Layout_Row {
  std::vector<Layout_Cell> cells{};
};

struct Dialog_Layout {
  bool placed = false;  // every control carries its own geometry: no rows
  std::map<int, std::vector<Layout_Row>> rows{};  // by container (0 the dialog)
  std::vector<int> buttons{};                     // the dialog's own push buttons
};

// Whether a control of the kind shows its label as a caption beside it
// (others show it themselves, or not at all).
bool Takes_Caption(Control kind);
// Whether the caption of a control of the kind goes on a row above it.
bool Caption_Above(Control kind);

Dialog_Layout Lay_Out(const Dialog_Model& dialog);

// The caption the kit shows for a field of a loaded dialog: the field's own
// label, or the Label control that captions it (its current text); empty
// when the field has none.  For check boxes, radio and push buttons, groups
// and pages, the text they show themselves.
std::string Field_Caption(int dialog, int field);

// Whether a control shows no text of its own, so that a person learns what
// it holds only from a caption or a heading: the value fields (text,
// number, spin, drop-down, list, trackbar) and Label controls
// declared as a box of blanks (colour swatches; a Label declared empty is a
// text the program fills, which names itself).  Grids and trees name their
// columns and items themselves; a multi-line text or a progress bar is the
// content of its dialog.
bool Needs_Name(const Field_Model& field);

// What names a field of a loaded dialog: its caption (Field_Caption), else
// its row heading: the text the first control of its row shows (a caption,
// a label, a check box, radio or push button before it), or a Label control
// right before it on the row (the heading of one of several columns a row
// holds), or, for the tall kinds, a lone text on the row above.  In a dialog
// whose controls carry their geometry the rows are the controls beside it:
// the leftmost control sharing its line, the label just left of it, a label
// just above it.  A titled group box or tab page names its one such field,
// and the field that opens its first row.  Empty when nothing names the field.
// A caption that is a Label declared empty, which the program writes, is
// given as Set_By_Program.
extern const char* const Set_By_Program;
std::string Field_Heading(int dialog, int field);

}  // namespace guikit
