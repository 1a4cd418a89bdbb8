/*
 * Builds the control tables of the editor's dialogs and moves values between grid cells and
 * parameter slots. Real_Of, Spin_Of and List_Of start from Control_Of and add limits, format or
 * items to its result. The readers of numbers share one pattern: call Info_Error to drop an old
 * error, read, then call it again to judge this read. A coded value takes two neighbouring
 * columns, the number and to its right the box for its code, and the rewriting and reading helpers
 * rely on that layout.
 */
#include "editor/dialogs/dialog_support.h"

#include <cstdio>
#include <map>

#include "editor/dialogs/refinement_codes.h"
#include "engine/model/flag_codes.h"

namespace editor::dialogs {

guikit::Control_Spec Control_Of(int id, guikit::Control kind, std::string label, int container) {
  guikit::Control_Spec c;
  c.id = id;
  c.kind = kind;
  c.label = std::move(label);
  c.container = container;
  return c;
}

guikit::Grid_Column Col(std::string label, guikit::Column_Kind kind, int width, std::string format,
                        std::vector<std::string> items) {
  return guikit::Grid_Column{std::move(label), kind, width, std::move(format), std::move(items)};
}

std::string Field_Heading(const engine::model::Control_Line& line, std::size_t k) {
  return std::string(engine::model::Place_Heading(line, k));
}

std::vector<std::string> Field_Headings(const engine::model::Control_Line& line, std::initializer_list<std::size_t> fields) {
  std::vector<std::string> h;
  for (const std::size_t k : fields) h.push_back(Field_Heading(line, k));
  return h;
}

guikit::Control_Spec Real_Of(int id, std::string label, std::string format, double low, double high,
                             int container) {
  guikit::Control_Spec c = Control_Of(id, guikit::Control::Real, std::move(label), container);
  c.format = std::move(format);
  c.minimum = low;
  c.maximum = high;
  return c;
}

guikit::Control_Spec Spin_Of(int id, std::string label, double low, double high, int container) {
  guikit::Control_Spec c = Control_Of(id, guikit::Control::Spin, std::move(label), container);
  c.minimum = low;
  c.maximum = high;
  return c;
}

guikit::Control_Spec List_Of(int id, std::string label, std::vector<std::string> items, int container) {
  guikit::Control_Spec c = Control_Of(id, guikit::Control::Drop_Down, std::move(label), container);
  c.items = std::move(items);
  return c;
}

// Call it after the controls are in `d`: an id that has no control yet is passed over silently.
// The first radio keeps its own radio_group; for {1162, 1163, 1164} the last two get 1162.
void Group_Radios(guikit::Dialog_Spec& d, std::initializer_list<int> radios) {
  if (radios.size() == 0) return;
  const int first = *radios.begin();
  for (int id : radios)
    for (guikit::Control_Spec& c : d.controls)
      if (c.id == id && id != first) c.radio_group = first;
}

void Add_Dialog_Buttons(guikit::Dialog_Spec& d) {
  d.controls.push_back(Control_Of(1, guikit::Control::Push_Button, "OK"));
  d.controls.push_back(Control_Of(2, guikit::Control::Push_Button, "Cancel"));
  d.controls.push_back(Control_Of(9, guikit::Control::Push_Button, "Help"));
}

void Enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) guikit::Set_Field_State(f, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

// A read-only field counts as not enabled, just like a disabled one.
bool Enabled(int field) { return guikit::Get_Field_State(field) == guikit::Field_State::Enabled; }

// The range test comes first so that m.pattern(n) is not called for a number without a pattern;
// for such an n the answer rests on Cry alone.
bool Powder_Profile(const engine::model::PCR_Model& m, int n) {
  return m.Cry == engine::model::cry::Refinement &&
         !(n >= 1 && n <= static_cast<int>(m.Patterns.size()) && m.pattern(n).Int);
}

std::optional<double> Read_Real(int field) {
  guikit::Info_Error();
  const double v = guikit::Get_Real(field);
  if (guikit::Info_Error() != guikit::Error_None) return std::nullopt;
  return v;
}

std::string Browse_File(const std::string& filter, const std::string& title, const std::string& extension,
                        const std::string& initial) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Open;
  req.filter = filter;
  req.title = title;
  req.initial = initial;
  const guikit::File_Choice choice = guikit::Select_File(req);
  std::string name = choice.ok ? choice.path : std::string();
  // The dot is looked for from the last slash on, so a dot in a folder name does not count: with
  // extension .dat, /run.1/data becomes /run.1/data.dat. The test for an empty name keeps a
  // cancelled choice blank instead of a bare extension.
  const std::size_t slash = name.find_last_of("/\\");
  if (!name.empty() && name.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) name += extension;
  return name;
}

std::string Atom_Row_Label(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Atom #%3d", i);
  return buf;
}

void Rewrite_Coded(int grid, int row, int column, bool refine, std::string_view format) {
  guikit::Info_Error();
  const double v = guikit::Grid_Get_Real(grid, row, column);
  if (guikit::Info_Error() != guikit::Error_None) return;
  // Grid_Put_Coded_Value takes the column before the row, the reverse of Grid_Get_Real above.
  Grid_Put_Coded_Value(grid, column, row, v, refine ? "refin" : "fixed", format);
}

void Rewrite_Columns(int grid, int rows, std::initializer_list<int> columns, bool refine, std::string_view format) {
  for (int r = 1; r <= rows; ++r)
    for (int c : columns) Rewrite_Coded(grid, r, c, refine, format);
}

void Rewrite_Value_Pairs(int grid, int rows, int values, bool refine, std::string_view format) {
  for (int r = 1; r <= rows; ++r)
    for (int k = 0; k < values; ++k) Rewrite_Coded(grid, r, 2 * k + 1, refine, format);
}

bool Read_Coded_Slot(int grid, int row, int column, engine::model::Param_Slot& slot) {
  guikit::Info_Error();
  const double v = guikit::Grid_Get_Real(grid, row, column);
  const bool ok = guikit::Info_Error() == guikit::Error_None;
  // A failed read leaves the slot's old value in place, so a caller must heed the result.
  if (ok) slot.value = static_cast<float>(v);
  Grid_Read_Code(grid, column + 1, row, slot.code);
  return ok;
}

std::vector<int> Follow_Owner_Rows(int grid, int columns, const std::vector<int>& before, const std::vector<int>& now,
                                   const std::function<void(int row, int key)>& fill,
                                   const std::function<std::string(int key)>& label) {
  // With no change the grid is not touched at all, not even disabled, so a page that opens with no
  // owners must disable the grid itself.
  if (now == before) return now;
  std::map<int, std::vector<std::string>> kept;
  // The cells are saved by key before the rows are dropped. With before {1, 2, 4} and now {2, 4,
  // 5}, old rows 2 and 3 come back as rows 1 and 2, and key 5 is filled in row 3. Keys must be
  // unique, since a repeated one would keep just the last row's cells.
  for (std::size_t k = 0; k < before.size(); ++k) {
    std::vector<std::string> cells;
    for (int c = 1; c <= columns; ++c) cells.push_back(guikit::Grid_Get_Text(grid, static_cast<int>(k) + 1, c));
    kept[before[k]] = std::move(cells);
  }
  guikit::Grid_Rows(grid, 0);
  Enable({grid}, !now.empty());
  if (now.empty()) return now;
  guikit::Grid_Rows(grid, static_cast<int>(now.size()));
  for (std::size_t k = 0; k < now.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    guikit::Grid_Label_Row(grid, row, label(now[k]));
    if (const auto it = kept.find(now[k]); it != kept.end()) {
      for (int c = 1; c <= columns; ++c) guikit::Grid_Put_Text(grid, row, c, it->second[static_cast<std::size_t>(c - 1)]);
    } else {
      fill(row, now[k]);
    }
  }
  return now;
}

}  // namespace editor::dialogs
