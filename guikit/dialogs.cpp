/*
 * Keeps the state of loaded dialogs and their fields in the shared Kit() record and offers the
 * calls by which a program reads and changes it. Loading copies a declared description into a live
 * model and makes it the current dialog, on which the field calls then act. A setter finds its
 * field, updates the model and then notifies the backend through an optional callback, while
 * User_Set_Field brings the user's input into the model without a callback. A failed lookup or
 * conversion leaves a code in the shared state until Info_Error fetches and resets it.
 */
#include "guikit/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "guikit/format.h"
#include "guikit/kit_state.h"
#include "orbelin/text/string_utilities.h"

namespace guikit {

// Searches in order of declaration, so of two fields with the same id the first is found. The
// pointer leads into the fields vector and would not survive the vector growing.
Field_Model* Dialog_Model::field(int id) {
  for (auto& f : fields)
    if (f.spec.id == id) return &f;
  return nullptr;
}

// The pointer leads into the shared container and dangles once the dialog is unloaded or loaded
// again, so it must not be kept across either.
Dialog_Model* Dialog_Of(int id) {
  auto it = Kit().dialogs.find(id);
  return it == Kit().dialogs.end() ? nullptr : &it->second;
}

namespace {

Dialog_Model* current() { return Dialog_Of(Kit().current_dialog); }

// There is room for one code: a later failure replaces an earlier one, and a later success does
// not clear it.
void fail(int code) { Kit().error = code; }

// The field of the current dialog, with the error code set when missing.
Field_Model* field(int id) {
  // Having no current dialog gives the same code as an unknown id, so callers need only test for
  // null.
  Dialog_Model* d = current();
  Field_Model* f = d ? d->field(id) : nullptr;
  if (!f) fail(Error_No_Field);
  return f;
}

// The callback is optional, hence the test. Field id 0 is passed when the dialog itself changed,
// as after a new title or size.
void changed(int field_id) {
  const Backend& b = Kit().backend;
  Dialog_Model* d = current();
  if (d && b.dialog_changed) b.dialog_changed(d->id, field_id);
}

// Prefers the callback for a single cell; a backend without one is told that the whole grid field
// changed.
void cell_changed(int field_id, int row, int column) {
  const Backend& b = Kit().backend;
  Dialog_Model* d = current();
  if (!d) return;
  if (b.grid_cell_changed)
    b.grid_cell_changed(d->id, field_id, row, column);
  else if (b.dialog_changed)
    b.dialog_changed(d->id, field_id);
}

// The kinds whose content is read from the text member. Numbers are among them: they are held as
// text and parsed only when read, so a bad entry shows up at the read and not while the user
// types.
bool is_text_kind(Control k) {
  return k == Control::Text || k == Control::Text_Block || k == Control::Integer ||
         k == Control::Real || k == Control::Spin || k == Control::Real_Spin ||
         k == Control::Label || k == Control::Group || k == Control::Push_Button ||
         k == Control::Picture_Button;
}

// The key shared by the buttons of one group. Button 20 with group 0 has key 20, and buttons 21
// and 22 with group 20 have it too, so the three exclude each other.
int radio_first(const Field_Model& f) {
  return f.spec.radio_group != 0 ? f.spec.radio_group : f.spec.id;
}

// Cells are stored row by row, so a new column count moves them and a plain resize would mix up
// the rows. The overlap of old and new size is copied and the rest is blank. f.columns must still
// describe the old cells when this is called.
void size_grid(Field_Model& f, int rows, std::size_t columns) {
  std::vector<Grid_Cell> cells(static_cast<std::size_t>(rows) * columns);
  std::size_t old_columns = f.columns.size();
  for (int r = 0; r < std::min(rows, f.rows); ++r)
    for (std::size_t c = 0; c < std::min(columns, old_columns); ++c)
      cells[static_cast<std::size_t>(r) * columns + c] =
          f.cells[static_cast<std::size_t>(r) * old_columns + c];
  f.cells = std::move(cells);
  f.rows = rows;
  f.row_labels.resize(static_cast<std::size_t>(rows));
}

Field_Model initial_field(const Control_Spec& spec) {
  Field_Model f;
  f.spec = spec;
  f.items = spec.items;
  f.image = spec.image;
  if (spec.kind == Control::Label || spec.kind == Control::Group || spec.kind == Control::Page ||
      spec.kind == Control::Push_Button || spec.kind == Control::Check ||
      spec.kind == Control::Radio)
    f.text = spec.label;
  // Choices count from 1 and 0 means nothing chosen, so a filled drop-down starts on its first
  // item.
  if (spec.kind == Control::Drop_Down && !f.items.empty()) f.value = 1;
  // The test guards the cast, since converting an infinite minimum to int is undefined.
  if (spec.kind == Control::Trackbar || spec.kind == Control::Progress)
    f.value = std::isfinite(spec.minimum) ? static_cast<int>(spec.minimum) : 0;
  if (spec.kind == Control::Grid) {
    f.columns = spec.columns;
    f.column_states.assign(f.columns.size(), Field_State::Enabled);
    size_grid(f, spec.rows, f.columns.size());
  }
  return f;
}

// Gate for the calls on single cells. A null field adds no code here because the lookup has
// already set one.
bool cell_ok(Field_Model* f, int row, int column) {
  if (!f) return false;
  if (f->spec.kind != Control::Grid) {
    fail(Error_Wrong_Kind);
    return false;
  }
  // Rows and columns count from 1, so both 0 and size + 1 are refused.
  if (row < 1 || row > f->rows || column < 1 || column > static_cast<int>(f->columns.size())) {
    fail(Error_No_Field);
    return false;
  }
  return true;
}

// Both ends belong to the range. NaN fails the comparisons and so counts as outside.
bool in_range(double v, const Control_Spec& s) { return v >= s.minimum && v <= s.maximum; }

std::string real_format(const Field_Model& f, std::string_view format) {
  if (!format.empty()) return std::string(format);
  return f.spec.format;
}

// A fixed-width format can pad the number on the left; the blanks are dropped so that the field
// starts with the number.
std::string integer_text(long v, std::string_view format) {
  return std::string(orbelin::text::Trim_Left(Format_Integer(v, format)));
}

// The value a field shows for `v`: a spin field shows the nearest end of
// its range for a value outside it, and keeps that as its text, so that
// what the program reads back is what the user sees.
double shown_value(const Field_Model& f, double v) {
  const bool spin = f.spec.kind == Control::Spin || f.spec.kind == Control::Real_Spin;
  // The negated test also catches NaN limits. With reversed or NaN limits the value passes
  // unchanged, because std::clamp requires ordered bounds. With a range of 1 to 10, a spin field
  // turns 15 into 10, while a plain number field keeps 15 and fails when it is read.
  if (!spin || !(f.spec.minimum <= f.spec.maximum)) return v;
  return std::clamp(v, f.spec.minimum, f.spec.maximum);
}

// Reads the integer in a text, with the range of the spec.
bool read_integer(std::string_view text, const Control_Spec& spec, long& v) {
  long x = 0;
  if (!Parse_Integer(text, x)) {
    fail(Error_Bad_Number);
    return false;
  }
  if (!in_range(static_cast<double>(x), spec)) {
    fail(Error_Out_Of_Range);
    return false;
  }
  // Assigned only after both checks, so a failed read leaves the caller's variable as it was.
  v = x;
  return true;
}

bool read_real(std::string_view text, const Control_Spec& spec, double& v) {
  double x = 0;
  if (!Parse_Real(text, x)) {
    fail(Error_Bad_Number);
    return false;
  }
  if (!in_range(x, spec)) {
    fail(Error_Out_Of_Range);
    return false;
  }
  v = x;
  return true;
}

// Clears the whole group, this button included, and then sets the one; the other order would leave
// none chosen.
void choose_radio(Dialog_Model& d, Field_Model& button) {
  int first = radio_first(button);
  for (auto& f : d.fields)
    if (f.spec.kind == Control::Radio && radio_first(f) == first) f.value = 0;
  button.value = 1;
}

std::vector<int> parse_positions(std::string_view text) {
  std::vector<int> out;
  std::string cur;
  // The added comma closes the last number, which would otherwise be left in cur. "2,5 7" gives 2,
  // 5, 7; empty pieces and those that do not parse are skipped.
  for (char c : std::string(text) + ",") {
    if (c == ',' || c == ' ') {
      long v = 0;
      if (!cur.empty() && Parse_Integer(cur, v)) out.push_back(static_cast<int>(v));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- declarations

void Define_Dialog(const Dialog_Spec& spec) { Kit().dialog_specs[spec.id] = spec; }

// Points at the stored description, null for an undeclared id. Loading copies from it, so
// declaring the id again does not alter a dialog that is already loaded.
const Dialog_Spec* Dialog_Description(int id) {
  auto it = Kit().dialog_specs.find(id);
  return it == Kit().dialog_specs.end() ? nullptr : &it->second;
}

std::vector<int> Declared_Dialogs() {
  std::vector<int> out;
  for (const auto& [id, spec] : Kit().dialog_specs) out.push_back(id);
  return out;
}

// ---------------------------------------------------------------- instances

bool Dialog_Load(int id, int parent) {
  const Dialog_Spec* spec = Dialog_Description(id);
  Record("dialog_load", {id, parent});
  if (!spec) return false;
  // Loading a loaded dialog starts it afresh: the old one goes through the full unload, so the
  // backend hears of it and values entered before are lost.
  if (Dialog_Of(id)) Dialog_Unload(id);
  Dialog_Model d;
  d.id = id;
  d.parent = parent;
  d.title = spec->title;
  d.width = spec->width;
  d.height = spec->height;
  for (const auto& c : spec->controls) d.fields.push_back(initial_field(c));
  // The first radio button of each group starts chosen.
  for (auto& f : d.fields) {
    if (f.spec.kind != Control::Radio) continue;
    // The first button met in a group finds none chosen and takes the mark; the later ones then
    // find it set and stay off.
    bool any = false;
    for (auto& g : d.fields)
      if (g.spec.kind == Control::Radio && radio_first(g) == radio_first(f) && g.value) any = true;
    if (!any) f.value = 1;
  }
  // Tabs start on their first page.
  for (auto& f : d.fields) {
    if (f.spec.kind != Control::Tab) continue;
    for (auto& g : d.fields)
      if (g.spec.kind == Control::Page && g.spec.container == f.spec.id) {
        // A tab holds the field id of its open page, not a position. Get_Tab and Put_Tab use the
        // same id.
        f.value = g.spec.id;
        break;
      }
  }
  Kit().dialogs[id] = std::move(d);
  // Set after the unload above, which may have reset the current dialog to 0.
  Kit().current_dialog = id;
  return true;
}

// An id that is not loaded leaves the current selection as it was.
void Dialog_Select(int id) {
  if (Dialog_Of(id)) Kit().current_dialog = id;
}

int Current_Dialog() { return Kit().current_dialog; }

// A modal show returns the button that ended the dialog; any other mode returns 0 at once and
// leaves the last button alone. The state is set before the backend is called, so its callback
// already sees the dialog as visible.
int Dialog_Show(Dialog_Mode mode) {
  Dialog_Model* d = current();
  if (!d) return 0;
  int id = d->id;
  Record("dialog_show", {id, static_cast<int>(mode)});
  d->visible = true;
  d->mode = mode;
  const Backend& b = Kit().backend;
  if (mode != Dialog_Mode::Modal) {
    if (b.dialog_show) b.dialog_show(id, mode);
    return 0;
  }
  // Without a backend callback the dialog counts as ended by button 2, which is recorded below as
  // Cancel.
  int button = b.dialog_show ? b.dialog_show(id, mode) : 2;
  // Looked up again because the dialog may have been unloaded while it was shown, and the old
  // pointer would then dangle.
  d = Dialog_Of(id);
  if (d) {
    d->visible = false;
    d->exit_button = button;
  }
  // Only button 1 counts as OK here; the return value still carries the exact number.
  Kit().last_button = button == 1 ? Button_OK : Button_Cancel;
  return button;
}

void Dialog_Hide() {
  Dialog_Model* d = current();
  if (!d) return;
  d->visible = false;
  Record("dialog_hide", {d->id});
  if (Kit().backend.dialog_hidden) Kit().backend.dialog_hidden(d->id);
}

void Dialog_Unload(int id) {
  // 0 stands for the current dialog.
  if (id == 0) id = Kit().current_dialog;
  if (!Dialog_Of(id)) return;
  Record("dialog_unload", {id});
  // The backend is told while the model still exists, so its callback can still look the dialog
  // up.
  if (Kit().backend.dialog_unloaded) Kit().backend.dialog_unloaded(id);
  Kit().dialogs.erase(id);
  // No other dialog takes over: field calls fail until one is selected or loaded.
  if (Kit().current_dialog == id) Kit().current_dialog = 0;
}

bool Dialog_Loaded(int id) { return Dialog_Of(id) != nullptr; }

bool Dialog_Visible(int id) {
  Dialog_Model* d = Dialog_Of(id);
  return d && d->visible;
}

void Dialog_Title(std::string_view title) {
  Dialog_Model* d = current();
  if (!d) return;
  d->title = title;
  changed(0);
}

void Dialog_Size(int width, int height) {
  Dialog_Model* d = current();
  if (!d) return;
  // A size of 0 or less keeps the old one, so (400, 0) changes the width alone.
  if (width > 0) d->width = width;
  if (height > 0) d->height = height;
  changed(0);
}

std::string Dialog_Title_Of(int id) {
  Dialog_Model* d = Dialog_Of(id);
  return d ? d->title : std::string();
}

int Dialog_Exit_Button() {
  Dialog_Model* d = current();
  return d ? d->exit_button : 0;
}

// Writes the user's input into the model of the named dialog, which need not be the current one.
// It sends no change callback and sets no error code; false means an unknown field or a value that
// could not be used.
bool User_Set_Field(int dialog, const Field_Set& set) {
  Dialog_Model* d = Dialog_Of(dialog);
  Field_Model* f = d ? d->field(set.field) : nullptr;
  if (!f) return false;
  switch (f->spec.kind) {
    case Control::Check:
      f->value = set.value == "1" || set.value == "true" || set.value == "on";
      break;
    case Control::Radio:
      choose_radio(*d, *f);
      break;
    case Control::Drop_Down:
    case Control::Tab:
    case Control::Trackbar:
    case Control::Progress: {
      long v = 0;
      if (!Parse_Integer(set.value, v)) return false;
      f->value = static_cast<int>(v);
      break;
    }
    case Control::List:
      // The text replaces the whole selection, so an empty one clears it.
      f->choices = parse_positions(set.value);
      break;
    case Control::Tree: {
      long id = 0;
      std::string v = set.value;
      // The value is a command with its argument after seven characters of prefix: "select:12"
      // selects node 12.
      if (v.rfind("select:", 0) == 0 && Parse_Integer(v.substr(7), id)) {
        f->selected = static_cast<int>(id);
        break;
      }
      // The last colon separates node and flag. In "expand:12:1" it stands at index 9, so two
      // characters from index 7 give 12 and the rest gives 1, which opens the node. In "expand:12"
      // it stands at index 6 and the value is refused.
      auto colon = v.rfind(':');
      if (v.rfind("expand:", 0) == 0 && colon > 7 && Parse_Integer(v.substr(7, colon - 7), id)) {
        for (auto& n : f->tree)
          if (n.id == id) n.expanded = v.substr(colon + 1) == "1";
        break;
      }
      return false;
    }
    case Control::Grid:
      // Checked before the cell is touched, since the cell is addressed by row and column counted
      // from 1.
      if (set.row < 1 || set.row > f->rows || set.column < 1 ||
          set.column > static_cast<int>(f->columns.size()))
        return false;
      f->cell(set.row, set.column).text = set.value;
      break;
    default:
      f->text = set.value;
      break;
  }
  return true;
}

// ---------------------------------------------------------------- field states

void Set_Field_State(int id, Field_State s) {
  if (Field_Model* f = field(id)) {
    f->state = s;
    changed(id);
  }
}

Field_State Get_Field_State(int id) {
  Field_Model* f = field(id);
  return f ? f->state : Field_State::Enabled;
}

void Field_Colour(int id, int foreground, int background) {
  if (Field_Model* f = field(id)) {
    f->foreground = foreground;
    f->background = background;
    changed(id);
  }
}

// ---------------------------------------------------------------- typed fields

void Put_Text(int id, std::string_view text) {
  if (Field_Model* f = field(id)) {
    f->text = text;
    changed(id);
  }
}

std::string Get_Text(int id) {
  Field_Model* f = field(id);
  if (!f) return {};
  if (!is_text_kind(f->spec.kind)) {
    // A drop-down keeps no text of its own; the chosen item stands in for it.
    if (f->spec.kind == Control::Drop_Down) return Get_Option_Text(id);
    fail(Error_Wrong_Kind);
    return {};
  }
  return f->text;
}

// The number is fitted to a spin field's range before it becomes text, so a later read finds what
// is shown.
void Put_Integer(int id, long value) {
  if (Field_Model* f = field(id)) {
    f->text = integer_text(std::lround(shown_value(*f, static_cast<double>(value))), f->spec.format);
    changed(id);
  }
}

// 0 is returned both for a real zero and for a failure; Info_Error tells them apart.
long Get_Integer(int id) {
  Field_Model* f = field(id);
  if (!f) return 0;
  long v = 0;
  if (!read_integer(f->text, f->spec, v)) return 0;
  return v;
}

// A given format applies to this call only; an empty one falls back to the format of the field's
// description.
void Put_Real(int id, double value, std::string_view format) {
  if (Field_Model* f = field(id)) {
    f->text = orbelin::text::Trim_Left(Format_Real(shown_value(*f, value), real_format(*f, format)));
    changed(id);
  }
}

double Get_Real(int id) {
  Field_Model* f = field(id);
  if (!f) return 0;
  double v = 0;
  if (!read_real(f->text, f->spec, v)) return 0;
  return v;
}

void Range_Integer(int id, long minimum, long maximum) {
  if (Field_Model* f = field(id)) {
    f->spec.minimum = static_cast<double>(minimum);
    f->spec.maximum = static_cast<double>(maximum);
    // A spin field must not show a value outside its new range: 50 becomes 20 when the range
    // shrinks to 1 to 20. Text that does not parse is left for the next read to report.
    if (long v = 0; f->spec.kind == Control::Spin && Parse_Integer(f->text, v))
      f->text = integer_text(std::lround(shown_value(*f, static_cast<double>(v))), f->spec.format);
    changed(id);
  }
}

void Range_Real(int id, double minimum, double maximum) {
  if (Field_Model* f = field(id)) {
    f->spec.minimum = minimum;
    f->spec.maximum = maximum;
    // The text is rewritten only when the value has to move, because Put_Real may have used
    // another format than the description's and a rewrite would lose it.
    if (double v = 0; f->spec.kind == Control::Real_Spin && Parse_Real(f->text, v) && shown_value(*f, v) != v)
      f->text = orbelin::text::Trim_Left(Format_Real(shown_value(*f, v), real_format(*f, {})));
    changed(id);
  }
}

void Set_Step(int id, double step) {
  if (Field_Model* f = field(id)) {
    // A step of 0 or less is ignored and the old one stays.
    if (step > 0) f->spec.step = step;
    changed(id);
  }
}

void Put_Check(int id, bool checked) {
  if (Field_Model* f = field(id)) {
    f->value = checked ? 1 : 0;
    changed(id);
  }
}

bool Get_Check(int id) {
  Field_Model* f = field(id);
  return f && f->value != 0;
}

void Put_Radio(int button) {
  Field_Model* f = field(button);
  if (!f) return;
  if (f->spec.kind != Control::Radio) {
    fail(Error_Wrong_Kind);
    return;
  }
  choose_radio(*current(), *f);
  // The callback names the group's key button, not the one just chosen, so a backend has to
  // refresh the whole group.
  changed(radio_first(*f));
}

// Returns the position in the group, not a button id. With buttons 20, 21 and 22 in one group and
// 21 chosen the result is 2; 0 means none is chosen.
int Get_Radio(int first_button) {
  Dialog_Model* d = current();
  Field_Model* first = field(first_button);
  if (!d || !first) return 0;
  int position = 0;
  for (auto& f : d->fields) {
    if (f.spec.kind != Control::Radio || radio_first(f) != radio_first(*first)) continue;
    ++position;
    if (f.value) return position;
  }
  return 0;
}

void Put_Options(int id, const std::vector<std::string>& items, int chosen) {
  if (Field_Model* f = field(id)) {
    f->items = items;
    // An unusable choice becomes 0 here, whereas Put_Option refuses it with an error and keeps the
    // old one.
    f->value = chosen >= 0 && chosen <= static_cast<int>(items.size()) ? chosen : 0;
    f->choices.clear();
    // A list is read through its choices, so the chosen item has to be entered there as well.
    if (f->spec.kind == Control::List && f->value > 0) f->choices = {f->value};
    changed(id);
  }
}

void Put_Option(int id, int chosen) {
  if (Field_Model* f = field(id)) {
    // 0 is allowed and clears the choice.
    if (chosen < 0 || chosen > static_cast<int>(f->items.size())) {
      fail(Error_Out_Of_Range);
      return;
    }
    f->value = chosen;
    if (f->spec.kind == Control::List) f->choices = chosen > 0 ? std::vector<int>{chosen} : std::vector<int>{};
    changed(id);
  }
}

int Get_Option(int id) {
  Field_Model* f = field(id);
  if (!f) return 0;
  // For a list the choices count, not the value: User_Set_Field updates only the choices. With
  // several chosen, the first in the stored order is returned.
  if (f->spec.kind == Control::List) return f->choices.empty() ? 0 : f->choices.front();
  return f->value;
}

std::string Get_Option_Text(int id) {
  Field_Model* f = field(id);
  if (!f) return {};
  int v = f->spec.kind == Control::List ? (f->choices.empty() ? 0 : f->choices.front()) : f->value;
  // Covers nothing chosen as well as a position beyond the items, as a drop-down value set by
  // User_Set_Field is not checked against them.
  if (v < 1 || v > static_cast<int>(f->items.size())) return {};
  return f->items[static_cast<std::size_t>(v - 1)];
}

void Put_List_Choices(int id, const std::vector<int>& chosen) {
  if (Field_Model* f = field(id)) {
    f->choices.clear();
    // Positions outside the items are dropped without an error: of 0, 2 and 9 in a list of five
    // items only 2 stays.
    for (int c : chosen)
      if (c >= 1 && c <= static_cast<int>(f->items.size())) f->choices.push_back(c);
    changed(id);
  }
}

std::vector<int> Get_List_Choices(int id) {
  Field_Model* f = field(id);
  return f ? f->choices : std::vector<int>{};
}

void Put_Tab(int tab, int page) {
  Field_Model* f = field(tab);
  Dialog_Model* d = current();
  if (!f || !d) return;
  Field_Model* p = d->field(page);
  // The page must belong to this very tab; a page of another tab is refused like a missing field.
  if (!p || p->spec.kind != Control::Page || p->spec.container != tab) {
    fail(Error_No_Field);
    return;
  }
  f->value = page;
  changed(tab);
}

int Get_Tab(int tab) {
  Field_Model* f = field(tab);
  return f ? f->value : 0;
}

void Tab_State(int tab, int page, Field_State s) {
  if (Field_Model* f = field(tab)) {
    f->page_states[page] = s;
    changed(tab);
  }
}

void Put_Trackbar(int id, int value) {
  if (Field_Model* f = field(id)) {
    // Clamped as double because the limits are doubles and may be infinite. With limits 0 and 100,
    // 130 is stored as 100.
    f->value = static_cast<int>(std::clamp<double>(value, f->spec.minimum, f->spec.maximum));
    changed(id);
  }
}

int Get_Trackbar(int id) {
  Field_Model* f = field(id);
  return f ? f->value : 0;
}

void Range_Trackbar(int id, int minimum, int maximum) { Range_Integer(id, minimum, maximum); }

void Put_Progress(int id, int value) { Put_Trackbar(id, value); }

void Range_Progress(int id, int minimum, int maximum) { Range_Integer(id, minimum, maximum); }

void Put_Image(int id, std::string_view path) {
  if (Field_Model* f = field(id)) {
    f->image = path;
    // A field shows either a picture from a path or a bitmap handle; setting one drops the other,
    // here and in Put_Bitmap.
    f->bitmap = 0;
    changed(id);
  }
}

void Put_Bitmap(int id, int bitmap) {
  if (Field_Model* f = field(id)) {
    f->bitmap = bitmap;
    f->image.clear();
    changed(id);
  }
}

void Clear_Field(int id) {
  if (Field_Model* f = field(id)) {
    f->text.clear();
    f->choices.clear();
    // Only drop-downs and lists lose their items and value. Check marks, radio buttons and grid
    // cells stay as they are.
    if (f->spec.kind == Control::Drop_Down || f->spec.kind == Control::List) {
      f->items.clear();
      f->value = 0;
    }
    f->tree.clear();
    // -1 means that no node is selected.
    f->selected = -1;
    changed(id);
  }
}

static Tree_Node* tree_node(Field_Model* f, int id) {
  // Callers pass the result of field() straight in; for null the error code is already set. The
  // first node with the id is taken.
  if (!f) return nullptr;
  for (auto& n : f->tree)
    if (n.id == id) return &n;
  fail(Error_No_Field);
  return nullptr;
}

void Tree_Add(int id, int item, int parent, std::string_view text) {
  Field_Model* f = field(id);
  if (!f) return;
  if (f->spec.kind != Control::Tree) {
    fail(Error_Wrong_Kind);
    return;
  }
  f->tree.push_back({item, parent, std::string(text), false});
  changed(id);
}

void Tree_Set_Text(int id, int item, std::string_view text) {
  if (Tree_Node* n = tree_node(field(id), item)) {
    n->text = text;
    changed(id);
  }
}

std::string Tree_Text(int id, int item) {
  Tree_Node* n = tree_node(field(id), item);
  return n ? n->text : std::string();
}

void Tree_Expand(int id, int item, bool expanded) {
  if (Tree_Node* n = tree_node(field(id), item)) {
    n->expanded = expanded;
    changed(id);
  }
}

bool Tree_Expanded(int id, int item) {
  Tree_Node* n = tree_node(field(id), item);
  return n && n->expanded;
}

int Tree_Selected(int id) {
  Field_Model* f = field(id);
  return f ? f->selected : -1;
}

// ---------------------------------------------------------------- grids

void Grid_Rows(int id, int rows) {
  Field_Model* f = field(id);
  // A negative count is ignored. Growing adds blank rows at the end, and shrinking cuts rows off
  // there.
  if (!f || rows < 0) return;
  size_grid(*f, rows, f->columns.size());
  changed(id);
}

int Grid_Row_Count(int id) {
  Field_Model* f = field(id);
  return f ? f->rows : 0;
}

// Changes the number of columns and keeps the cells that still fit. Added columns are copies of
// the template column, counted from 1, with 0 or less meaning the first.
void Grid_Columns(int id, int columns, int template_column) {
  Field_Model* f = field(id);
  if (!f || columns < 0 || f->spec.kind != Control::Grid) return;
  int t = template_column > 0 ? template_column : 1;
  Grid_Column proto =
      t <= static_cast<int>(f->columns.size()) ? f->columns[static_cast<std::size_t>(t - 1)]
      : !f->spec.columns.empty()               ? f->spec.columns.front()
                                               : Grid_Column{};
  std::vector<Grid_Column> cols = f->columns;
  cols.resize(static_cast<std::size_t>(columns), proto);
  int rows = f->rows;
  std::vector<Grid_Cell> old = f->cells;
  std::size_t old_columns = f->columns.size();
  f->cells.assign(static_cast<std::size_t>(rows) * cols.size(), Grid_Cell{});
  // Cells move because the row length changes: going from 2 to 4 columns, the first cell of row 2
  // goes from index 2 to index 4.
  for (int r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < std::min(cols.size(), old_columns); ++c)
      f->cells[static_cast<std::size_t>(r) * cols.size() + c] =
          old[static_cast<std::size_t>(r) * old_columns + c];
  f->columns = cols;
  f->column_states.resize(cols.size(), Field_State::Enabled);
  changed(id);
}

// Rebuilds the columns from the declared ones, not from those now shown, so a layout can bring
// back a column that an earlier one left out.
void Grid_Layout_Columns(int id, const std::vector<int>& layout) {
  Field_Model* f = field(id);
  if (!f || f->spec.kind != Control::Grid || f->spec.columns.empty()) return;
  std::vector<Grid_Column> cols;
  // Numbers outside the declared columns move to the nearest end: with three declared, the layout
  // 2, 2, 9 gives columns 2, 2 and 3.
  for (int t : layout)
    cols.push_back(f->spec.columns[static_cast<std::size_t>(std::clamp(t, 1, static_cast<int>(f->spec.columns.size())) - 1)]);
  const std::size_t old_columns = f->columns.size();
  std::vector<Grid_Cell> old = f->cells;
  f->cells.assign(static_cast<std::size_t>(f->rows) * cols.size(), Grid_Cell{});
  for (int r = 0; r < f->rows; ++r)
    for (std::size_t c = 0; c < std::min(cols.size(), old_columns); ++c)
      if (f->columns[c].kind == cols[c].kind)
        f->cells[static_cast<std::size_t>(r) * cols.size() + c] = old[static_cast<std::size_t>(r) * old_columns + c];
  // Replaced only now, because the loop above still compares against the old kinds.
  f->columns = std::move(cols);
  // Unlike Grid_Columns, a new layout enables all columns again.
  f->column_states.assign(f->columns.size(), Field_State::Enabled);
  changed(id);
}

int Grid_Column_Count(int id) {
  Field_Model* f = field(id);
  return f ? static_cast<int>(f->columns.size()) : 0;
}

void Grid_Label_Row(int id, int row, std::string_view label) {
  Field_Model* f = field(id);
  if (!f || row < 1 || row > f->rows) return;
  f->row_labels[static_cast<std::size_t>(row - 1)] = label;
  changed(id);
}

void Grid_Label_Column(int id, int column, std::string_view label) {
  Field_Model* f = field(id);
  if (!f || column < 1 || column > static_cast<int>(f->columns.size())) return;
  f->columns[static_cast<std::size_t>(column - 1)].label = label;
  changed(id);
}

void Grid_Put_Text(int id, int row, int column, std::string_view text) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return;
  f->cell(row, column).text = text;
  cell_changed(id, row, column);
}

std::string Grid_Get_Text(int id, int row, int column) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return {};
  return f->cell(row, column).text;
}

void Grid_Put_Integer(int id, int row, int column, long value) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return;
  // Uses the column's own format. Cells are not checked against a range, either here or when read.
  f->cell(row, column).text =
      integer_text(value, f->columns[static_cast<std::size_t>(column - 1)].format);
  cell_changed(id, row, column);
}

long Grid_Get_Integer(int id, int row, int column) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return 0;
  long v = 0;
  if (!Parse_Integer(f->cell(row, column).text, v)) fail(Error_Bad_Number);
  return v;
}

void Grid_Put_Real(int id, int row, int column, double value, std::string_view format) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return;
  std::string fmt = !format.empty() ? std::string(format)
                                    : f->columns[static_cast<std::size_t>(column - 1)].format;
  f->cell(row, column).text = orbelin::text::Trim_Left(Format_Real(value, fmt));
  cell_changed(id, row, column);
}

double Grid_Get_Real(int id, int row, int column) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return 0;
  double v = 0;
  if (!Parse_Real(f->cell(row, column).text, v)) {
    fail(Error_Bad_Number);
    return 0;
  }
  return v;
}

// Check marks and choices are stored as cell text, so they share the storage and the cell callback
// of Grid_Put_Text.
void Grid_Put_Check(int id, int row, int column, bool checked) {
  Grid_Put_Text(id, row, column, checked ? "1" : "0");
}

bool Grid_Get_Check(int id, int row, int column) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return false;
  // Only the exact text "1" counts as checked; an empty cell does not.
  return f->cell(row, column).text == "1";
}

void Grid_Put_Option(int id, int row, int column, int chosen) {
  Grid_Put_Text(id, row, column, std::to_string(chosen));
}

int Grid_Get_Option(int id, int row, int column) {
  return static_cast<int>(Grid_Get_Integer(id, row, column));
}

void Grid_Cell_State(int id, int row, int column, Field_State s) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return;
  f->cell(row, column).state = s;
  cell_changed(id, row, column);
}

Field_State Grid_Get_Cell_State(int id, int row, int column) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return Field_State::Enabled;
  Field_State c = f->column_states[static_cast<std::size_t>(column - 1)];
  // A column state other than Enabled overrides the cell's own. The cell keeps its state, which
  // shows again once the column is enabled.
  return c != Field_State::Enabled ? c : f->cell(row, column).state;
}

void Grid_Column_State(int id, int column, Field_State s) {
  Field_Model* f = field(id);
  if (!f || column < 1 || column > static_cast<int>(f->columns.size())) return;
  f->column_states[static_cast<std::size_t>(column - 1)] = s;
  changed(id);
}

void Grid_Cell_Colour(int id, int row, int column, int foreground, int background) {
  Field_Model* f = field(id);
  if (!cell_ok(f, row, column)) return;
  f->cell(row, column).foreground = foreground;
  f->cell(row, column).background = background;
  cell_changed(id, row, column);
}

void Grid_Delete_Rows(int id, int first, int count) {
  Field_Model* f = field(id);
  if (!f || count <= 0 || first < 1 || first > f->rows) return;
  // A count running past the end is cut: with 5 rows, first 2 and count 10, last becomes 5, four
  // rows go and one stays.
  int last = std::min(f->rows, first + count - 1);
  std::size_t nc = f->columns.size();
  // The end of the erased span is exclusive. With 3 columns, deleting rows 2 to 3 removes the
  // cells at index 3 up to 8. Labels are erased for the same rows, to stay in step with the cells.
  f->cells.erase(f->cells.begin() + static_cast<long>((first - 1) * nc),
                 f->cells.begin() + static_cast<long>(last * nc));
  f->row_labels.erase(f->row_labels.begin() + (first - 1), f->row_labels.begin() + last);
  f->rows -= last - first + 1;
  changed(id);
}

// Reading resets the code, so a caller has to keep the result if it is needed twice. Calling this
// before a series of reads discards an older failure.
int Info_Error() {
  int e = Kit().error;
  Kit().error = Error_None;
  return e;
}

}  // namespace guikit
