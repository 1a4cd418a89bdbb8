#pragma once
// The refinement pages as field bindings: a page says, in one table, which
// field (or grid cell) shows which place of the control model; loading the
// fields, reading them back into a copy of the records, the Refine All and
// Fix All buttons, the event loop and the ending (OK stores what reads or
// shows why it did not and stays open; Cancel stores nothing) are shared.
//
// A page edits copies of its pattern, its phase and the phase in the
// pattern (Page_Records) and puts them back only when the whole page has
// read.  A field that the user did not change keeps the model's value
// exactly: a number shown in fewer digits than the model holds is not
// rounded by an OK.
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "guikit/guikit_types.h"

namespace editor::dialogs {

// The records a page edits: its pattern, and for a phase's page the phase
// and the phase in the pattern (phase 0: the pattern alone).
struct Page_Records {
  int phase = 0, pattern = 0;
  engine::run::Pattern_Record p;
  engine::run::Phase_Record ph;
  engine::run::Phase_Pattern_Record pp;
};
Page_Records Take_Records(const engine::run::PCR_Model& m, int phase, int pattern);
void Put_Back(engine::run::PCR_Model& m, Page_Records&& records);

// The model place a field shows.  A refinable value is a value cell with
// the refine box to its right: its slot, or a real with the code of a slot
// held apart (the cell parameters), or a real with a box that is always
// clear (the bank angle).  A plain real, integer or text has no box.
struct Place {
  engine::run::Param_Slot* slot = nullptr;
  float* real = nullptr;
  float* code = nullptr;  // with `real`: the code of its box
  bool fixed_box = false;  // with `real`: a box that stays clear
  bool whole = false;  // with `real`: shown and read as a whole number
  int* integer = nullptr;
  std::string* text = nullptr;
  std::size_t text_width = 0;  // a text is cut to this many characters (0: any)
};

// One field of a page: a cell of a grid (row and column from 1) or a plain
// field (row 0), its display format, where its value lives, and the text of
// the error box when it holds no number (blank: "Some fields are
// undefined").
struct Field_Binding {
  int field = 0, row = 0, column = 0;
  std::string format;
  std::function<Place(Page_Records&)> place;
  std::string message{};
};
using Bindings = std::vector<Field_Binding>;
// Gives the fields from `first` on the text of their error box.
void Name_Failure(Bindings& fields, std::size_t first, const std::string& message);

// A refinable value in cell (row, column) of a grid: the slot `number` of
// the phase in the pattern, or of the pattern's global slots.
Field_Binding Phase_Slot_Cell(int grid, int row, int column, int number, std::string format);
Field_Binding Pattern_Slot_Cell(int grid, int row, int column, int number, std::string format);

// The fields shown from the records.
void Load_Fields(const engine::run::PCR_Model& m, const Bindings& fields, Page_Records& r);
// The fields read into the records; the error text of the first field that
// holds no number (the others are read all the same), blank when all read.
std::string Store_Fields(const Bindings& fields, Page_Records& r);
// OK of a page: the fields read into a copy of the page's records, then
// `more` (what the page reads apart: a count, a flag, its models), and the
// copy put back into the model only when both read.  Returns the text of
// the error box, blank when the page was stored.
std::string Store_Page(engine::run::PCR_Model& m, int phase, int pattern, const Bindings& fields,
                       const std::function<std::string(Page_Records&)>& more = {});

// Refine All and Fix All: the refine boxes of the enabled grids ticked or
// cleared, their values shown again in the colour of their state.
void Rewrite_Fields(const Bindings& fields, bool refine);

// The events of a page.  `changed` gets every field-changed event of the
// dialog, `button` the push buttons other than OK, Cancel and Help; `store`
// runs on OK and returns the text of the error box when the page does not
// read (the dialog stays open), or blank when it stored the page.
struct Page_Events {
  int dialog = 0;
  std::string help_page;
  std::function<void(const guikit::Event&)> changed;
  std::function<void(int button)> button;
  std::function<std::string()> store;
};
// Shows the loaded dialog, runs its events until OK has stored or Cancel
// (or the main window's close request), then unloads it.
void Run_Page(Editor& ed, const Page_Events& page);

// The standard buttons of a page: Refine All and Fix All.
inline constexpr int Refine_All_Button = 1342, Fix_All_Button = 1343;

}  // namespace editor::dialogs
