#pragma once
// What the editor's dialogs share: building their control tables, switching
// fields on and off, and reading a field that may be unreadable.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/model/control_lines.h"
#include "engine/model/pcr_model.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {

guikit::Control_Spec Control_Of(int id, guikit::Control kind, std::string label, int container = 0);
// A grid column: its header, kind, width in characters, display format and
// the items of a drop-down column.
guikit::Grid_Column Col(std::string label, guikit::Column_Kind kind, int width, std::string format = {},
                        std::vector<std::string> items = {});
// The heading of the check-box column beside a value of a grid (its code).
using guikit::Refine_Heading;
// The heading of a grid column that shows the k-th field (from 0) of a
// control-file line: the field's editor heading, or its word.
std::string Field_Heading(const engine::model::Control_Line& line, std::size_t k);
// The headings of fields k of a line, in the order given.
std::vector<std::string> Field_Headings(const engine::model::Control_Line& line, std::initializer_list<std::size_t> fields);
guikit::Control_Spec Real_Of(int id, std::string label, std::string format, double low, double high,
                             int container = 0);
guikit::Control_Spec Spin_Of(int id, std::string label, double low, double high, int container = 0);
guikit::Control_Spec List_Of(int id, std::string label, std::vector<std::string> items, int container = 0);
// Radio buttons in one group: the first one's id names the group.
void Group_Radios(guikit::Dialog_Spec& d, std::initializer_list<int> radios);
// The OK, Cancel and Help buttons (1, 2, 9).
void Add_Dialog_Buttons(guikit::Dialog_Spec& d);

void Enable(std::initializer_list<int> fields, bool on);
bool Enabled(int field);

// Whether pattern n is a powder profile: the run refines profiles (Cry 0)
// and the pattern is not one of integrated intensities (Int 0).  Only such
// a pattern's file holds its wavelengths, the range of one reflection, its
// background and excluded regions and its instrument's corrections: the
// pages show them for it alone.
bool Powder_Profile(const engine::model::PCR_Model& m, int n);

// A real field read with the kit's error state cleared before and tested
// after: nothing when the field holds no number.
std::optional<double> Read_Real(int field);

// The kit's file dialog for an existing file: the chosen path, with
// `extension` appended when its name holds no "."; blank when cancelled.
std::string Browse_File(const std::string& filter, const std::string& title, const std::string& extension,
                        const std::string& initial = {});

// "Atom #" and the atom's number in three columns.
std::string Atom_Row_Label(int i);
// Rewrites a value cell that holds a number as refined or fixed (its box
// ticked or cleared); an empty cell is left alone.
void Rewrite_Coded(int grid, int row, int column, bool refine, std::string_view format);
// Rewrites the value cells of `columns` in rows 1..rows (the Refine and Fix
// buttons of the pages).
void Rewrite_Columns(int grid, int rows, std::initializer_list<int> columns, bool refine, std::string_view format);
// The same for a grid of `values` (value, code) pairs: columns 1, 3, 5, ...
void Rewrite_Value_Pairs(int grid, int rows, int values, bool refine, std::string_view format);
// Reads a value cell into a slot's value and the box to its right into its
// code; false when the value cell holds no number (the code is read anyway).
bool Read_Coded_Slot(int grid, int row, int column, engine::model::Param_Slot& slot);

// A grid whose rows belong to owners (atoms, or the waves of atoms) that
// come and go as the user edits another grid.  The grid gets one row per key
// of `now`, in order; a row whose key it held before keeps what the user
// typed in it, a new key is filled by `fill` (row, key); `label` names a
// row by its key.  An empty `now` disables the grid.  Returns `now`.
std::vector<int> Follow_Owner_Rows(int grid, int columns, const std::vector<int>& before, const std::vector<int>& now,
                                   const std::function<void(int row, int key)>& fill,
                                   const std::function<std::string(int key)>& label);

}  // namespace editor::dialogs
