#pragma once
// The editor's pages and dialogs as field bindings: a page says, in one
// table, which field (or grid cell) shows which place of the control model;
// loading the fields, reading them back into a copy of the records, the
// Refine All and Fix All buttons, the event loop and the ending (OK stores
// what reads or shows why it did not and stays open; Cancel stores nothing)
// are shared.
//
// A page edits copies of its records (Page_Records: a pattern, a phase, the
// phase in the pattern, the phase's atoms, or the whole model) and puts them
// back only when the whole page has read.  A field that the user did not
// change keeps the model's value exactly: a number shown in fewer digits
// than the model holds is not rounded by an OK, a text shown trimmed keeps
// its blanks, and a choice that shows a value the list cannot name (an entry
// standing for several values) keeps it.
//
// The fields a page reads depend on the switches it shows (a radio button
// or check box that enables other fields): each page builds its table from
// those switches, as the model sets them when the page opens and as the
// dialog shows them on OK.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "guikit/guikit_types.h"

namespace editor::dialogs {

// The records a page edits.  Take_Records: a pattern, and for a phase's page
// the phase and the phase in the pattern (phase 0: the pattern alone;
// pattern 0: the phase alone).  Take_Atoms: the phase with its atoms.
// Take_Model: the whole model.
struct Page_Records {
  int phase = 0, pattern = 0;
  engine::model::Pattern_Record p;
  engine::model::Phase_Record ph;
  engine::model::Phase_Pattern_Record pp;
  bool with_atoms = false;
  std::vector<engine::model::Atom_Record> atoms;  // with_atoms: the phase's atoms, in order
  std::optional<engine::model::PCR_Model> model;  // the whole model
};
Page_Records Take_Records(const engine::model::PCR_Model& m, int phase, int pattern);
Page_Records Take_Atoms(const engine::model::PCR_Model& m, int phase);
Page_Records Take_Model(const engine::model::PCR_Model& m);
// The most atoms a phase's atoms page shows.
inline constexpr int Max_Page_Atoms = 500;
// Gives phase p n atoms in the one atom list of the model: new atoms are
// empty and put after the phase's last atom, removed atoms are its last
// ones; the atoms of the later phases keep their data.  False, with nothing
// changed, when the list would pass its 830 atoms.
bool Resize_Phase_Atoms(engine::model::PCR_Model& m, int p, int n);
// Puts the records back; the phase's atoms take the count of `atoms` (the
// later phases' atoms keep theirs).  The text of the error box when the
// atom list would pass its limit (nothing is put back then), else blank.
std::string Put_Back(engine::model::PCR_Model& m, Page_Records&& records);

// An integer shown by a choice: a check box (entry 0 clear, 1 ticked), a
// drop-down list (entry k from 1), a group of radio buttons (entry k the
// k-th of `radios`), or the check cells of a grid column of which one is
// ticked (entry k the ticked row of `rows`; 0 when none or several are).
// `entry` gives the entry a value is shown by (0: none), `take` the value an
// entry gives, from the value before.
struct Choice {
  int* value = nullptr;
  std::function<int(int value)> entry;
  std::function<int(int entry, int value)> take;
  int entries = 0;  // the count of entries (a check box: 1)
};
// Entry k stands for values[k - 1]; a value not among them shows no entry,
// and no entry keeps the value.
Choice Choice_Of(int& value, std::vector<int> values);
// A check box: ticked when `ticked` says so of the value; ticking gives
// `on`, clearing gives `off` (a value that shows clear and stays clear is
// kept).
Choice Flag_Of(int& value, std::function<bool(int)> ticked, int on, int off);

// How a choice is shown.
enum class Shown { Check, Option, Radio, Ticked_Row };

// The model place a field shows.  A refinable value is a value cell with
// the refine box to its right: its slot, or a real with the code of a slot
// held apart (the cell parameters), or a real with a box that is always
// clear (the bank angle).  A plain real, integer, text, flag or choice has
// no box.
struct Place {
  engine::model::Param_Slot* slot = nullptr;
  float* real = nullptr;
  float* code = nullptr;  // with `real`: the code of its box
  bool fixed_box = false;  // with `real`: a box that stays clear
  bool whole = false;  // with `real`: shown and read as a whole number
  bool magnitude = false;  // with `real`: shown and read without its sign
  int* integer = nullptr;
  bool positive_only = false;  // with `integer`: shown blank unless above 0
  std::string* text = nullptr;
  std::size_t text_width = 0;  // a text is cut to this many characters (0: any)
  bool trimmed = false;  // with `text`: shown and read without outer blanks
  // With `text`: the text shown for the model's, and the model's text for
  // a text the user typed (absent: as they stand).
  std::function<std::string(const std::string&)> show_text{}, keep_text{};
  bool* flag = nullptr;  // a check box
  Choice choice{};  // with choice.value: shown as `shown` says
  Shown shown = Shown::Option;
  std::vector<int> radios{};  // Shown::Radio: the buttons in order
};

// One field of a page: a cell of a grid (row and column from 1) or a plain
// field (row 0), its display format, where its value lives, and the text of
// the error box when it holds no number (blank: "Some fields are
// undefined"); an optional field that holds no number keeps the model's
// value instead.  A choice of Ticked_Row check cells names its column; its
// rows are 1 to the choice's entries.
struct Field_Binding {
  int field = 0, row = 0, column = 0;
  std::string format;
  std::function<Place(Page_Records&)> place;
  std::string message{};
  bool optional = false;
};
using Bindings = std::vector<Field_Binding>;
// The fields made optional.
Bindings Optional(Bindings fields);
// Gives the fields from `first` on the text of their error box.
void Name_Failure(Bindings& fields, std::size_t first, const std::string& message);
// Appends `more` to `fields`.
void Append(Bindings& fields, Bindings more);

// A refinable value in cell (row, column) of a grid: a place of the phase
// in the pattern, or the pattern's global slot `number`.
Field_Binding Phase_Slot_Cell(int grid, int row, int column, engine::model::Phase_Slot place, std::string format);
Field_Binding Pattern_Slot_Cell(int grid, int row, int column, int number, std::string format);
// A refinable value of atom `atom` (from 1, of the page's atoms): its
// column in cell (row, column) of a grid.
Field_Binding Atom_Slot_Cell(int grid, int row, int column, int atom, engine::model::Atom_Column place, std::string format);
// The label (6 characters) and type (4) of atom `atom` in columns 1 and 2
// of a grid row, shown and read without outer blanks.
Bindings Atom_Name_Cells(int grid, int row, int atom);
// A whole number of atom `atom` (its magnetic matrix, its vector, ...) in a
// grid cell; optional (a blank cell keeps the number).
Field_Binding Atom_Integer_Cell(int grid, int row, int column, int atom, int engine::model::Atom_Record::*member);
// A plain field (or grid cell) of a place that `place` finds.
Field_Binding Real_Field(int field, std::string format, std::function<float&(Page_Records&)> place);
Field_Binding Integer_Field(int field, std::function<int&(Page_Records&)> place);
Field_Binding Flag_Field(int field, std::function<bool&(Page_Records&)> place);
Field_Binding Choice_Field(int field, Shown shown, std::function<Choice(Page_Records&)> choice);
Field_Binding Radio_Field(std::vector<int> radios, std::function<Choice(Page_Records&)> choice);

// The fields shown from the records.
void Load_Fields(const engine::model::PCR_Model& m, const Bindings& fields, Page_Records& r);
// The fields read into the records; the error text of the first field that
// holds no number (the others are read all the same), blank when all read.
std::string Store_Fields(const Bindings& fields, Page_Records& r);
// The number of a grid cell (row and column from 1; row 0: the plain field)
// into `value`, which is kept as it is while the field still shows it in
// `format` (a value held with more digits than the field shows is not
// rounded by an OK); false, with `value` unchanged, when the field holds no
// number.  For the pages that read their fields without a table.
bool Read_Shown_Real(int field, int row, int column, const std::string& format, float& value);

// What OK gives: the error boxes to show (the page stays open when there is
// one), or a page that stays open after showing its own box.
struct Store_Result {
  std::vector<std::string> errors{};
  bool stays = false;
  Store_Result() = default;
  Store_Result(std::string error) {  // NOLINT: a page's failure text converts
    if (!error.empty()) errors.push_back(std::move(error));
  }
  Store_Result& operator+=(const Store_Result& other);
  bool Stored() const { return errors.empty() && !stays; }
  // The first error, blank when there is none.
  std::string Text() const { return errors.empty() ? std::string() : errors.front(); }
};

// OK of a page: the fields read into `copy` (a copy of the page's records),
// then `more` (what the page reads apart: a count, a flag, its models), and
// the copy put back into the model only when both read.
Store_Result Store_Records(engine::model::PCR_Model& m, Page_Records copy, const Bindings& fields,
                           const std::function<Store_Result(Page_Records&)>& more = {});
// The same for the records of a pattern, a phase in a pattern or a phase
// (Take_Records).  Returns the text of the error box, blank when stored.
std::string Store_Page(engine::model::PCR_Model& m, int phase, int pattern, const Bindings& fields,
                       const std::function<Store_Result(Page_Records&)>& more = {});

// Refine All and Fix All: the refine boxes of the enabled grids ticked or
// cleared, their values shown again in the colour of their state (for the
// pages of a pattern, a phase or its atoms).
void Rewrite_Fields(const Bindings& fields, bool refine);

// The events of a page.  `changed` gets every field-changed event of the
// dialog, `tab` its tab changes (reported only when given), `button` the
// push buttons other than OK, Cancel and Help; Help shows `help_page` (with
// `help` given, `help` runs instead); `store` runs on OK and says whether
// the page stored (the dialog closes) or stays open with its boxes shown.
struct Page_Events {
  int dialog = 0;
  std::string help_page;
  std::function<void()> help;
  std::function<void(const guikit::Event&)> changed;
  std::function<void(const guikit::Event&)> tab;
  std::function<void(int button)> button;
  std::function<Store_Result()> store;
};
// Shows the loaded dialog, runs its events until OK has stored or Cancel
// (or the main window's close request), then unloads it.  True when OK
// stored.
bool Run_Page(Editor& ed, const Page_Events& page);

// The standard buttons of a page: Refine All and Fix All.
inline constexpr int Refine_All_Button = 1342, Fix_All_Button = 1343;

}  // namespace editor::dialogs
