/*
 * Carries values between the control model and the fields of dialog pages, and runs a page's event
 * loop. A binding names a field and a function that finds its place in a set of page records, so
 * the same binding serves for loading, for storing and for a set of blank records. Loading fills
 * the fields from records taken from the model; storing reads the fields into a copy and puts that
 * copy back only when the reads and the page's own checks succeed. A field that still shows what
 * was loaded leaves its value alone, so values that a box can't show in full survive an OK.
 */
#include "editor/dialogs/page_bindings.h"
#include "editor/document.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "guikit/dialogs.h"
#include "guikit/format.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

// Grid rows count from 1; row 0 marks a plain field outside a grid.
bool In_Grid(const Field_Binding& b) { return b.row > 0; }

std::string Shown_Text(const Field_Binding& b) {
  return In_Grid(b) ? guikit::Grid_Get_Text(b.field, b.row, b.column) : guikit::Get_Text(b.field);
}

// The number of a field, or the model's own value when the field still
// shows it as it was loaded (a value held with more digits than the format
// shows is not rounded by an OK); false when the field holds no number.
bool Read_Number(const Field_Binding& b, float& value, bool magnitude = false) {
  const std::string shown(orbelin::text::Trim_Left(Shown_Text(b)));
  // With magnitude set the box shows the value without its sign: -0.5 appears as 0.5. Left
  // untouched, it keeps -0.5; a newly typed number is stored as its absolute value.
  const std::string loaded(orbelin::text::Trim_Left(guikit::Format_Real(magnitude ? std::fabs(value) : value, b.format)));
  // Trailing blanks are cut from both sides before comparing. For an empty text the search gives
  // npos, and adding 1 wraps to 0, so the result is an empty string.
  if (shown.substr(0, shown.find_last_not_of(' ') + 1) == loaded.substr(0, loaded.find_last_not_of(' ') + 1))
    return true;
  // Called with its result dropped, so that an error left by an earlier call isn't taken for a
  // failure of this read.
  guikit::Info_Error();
  const double v = In_Grid(b) ? guikit::Grid_Get_Real(b.field, b.row, b.column) : guikit::Get_Real(b.field);
  if (guikit::Info_Error() != guikit::Error_None) return false;
  value = static_cast<float>(magnitude ? std::fabs(v) : v);
  return true;
}

void Put_Real(const Field_Binding& b, double value) {
  if (In_Grid(b))
    guikit::Grid_Put_Real(b.field, b.row, b.column, value, b.format);
  else
    guikit::Put_Real(b.field, value, b.format);
}

void Put_Whole(const Field_Binding& b, long value) {
  if (In_Grid(b))
    guikit::Grid_Put_Integer(b.field, b.row, b.column, value);
  else
    guikit::Put_Integer(b.field, value);
}

// A whole number read into an integer or a real; a field that still shows
// what the model holds keeps it (a blank one too, when the model's value is
// shown blank).
bool Read_Whole(const Field_Binding& b, const Place& p) {
  // A real is compared by its rounded value: 2.4 is shown as 2, and while the box still reads 2
  // the model keeps 2.4.
  const long model = p.integer ? *p.integer : std::lround(*p.real);
  const std::string shown = Shown_Text(b);
  // Load_Fields leaves such a box unwritten for zero or negative values, so a blank here means
  // unchanged, not missing.
  if (p.positive_only && model <= 0 && orbelin::text::Trim(shown).empty()) return true;
  if (long v = 0; guikit::Parse_Integer(shown, v) && v == model) return true;
  guikit::Info_Error();
  const long v = In_Grid(b) ? guikit::Grid_Get_Integer(b.field, b.row, b.column) : guikit::Get_Integer(b.field);
  // Returning before the assignments leaves the old value in place when the field holds no whole
  // number.
  if (guikit::Info_Error() != guikit::Error_None) return false;
  if (p.integer) *p.integer = static_cast<int>(v);
  if (p.real) *p.real = static_cast<float>(v);
  return true;
}

// Used both to fill a field and to test whether it was edited; the two must agree, or an untouched
// text would count as changed. A place's own show_text takes precedence over trimming.
std::string Text_Shown(const Place& p) {
  if (p.show_text) return p.show_text(*p.text);
  return p.trimmed ? std::string(orbelin::text::Trim(*p.text)) : *p.text;
}

void Put_Shown_Text(const Field_Binding& b, const std::string& text) {
  if (In_Grid(b))
    guikit::Grid_Put_Text(b.field, b.row, b.column, text);
  else
    guikit::Put_Text(b.field, text);
}

// Entries count from 1, and 0 stands for a value with no matching entry. A check box is then
// cleared, while options, radio buttons and ticked rows are left as they are.
void Put_Entry(const Field_Binding& b, const Place& p, int entry) {
  switch (p.shown) {
    case Shown::Check:
      if (In_Grid(b))
        guikit::Grid_Put_Check(b.field, b.row, b.column, entry == 1);
      else
        guikit::Put_Check(b.field, entry == 1);
      break;
    case Shown::Option:
      if (entry < 1) break;
      if (In_Grid(b))
        guikit::Grid_Put_Option(b.field, b.row, b.column, entry);
      else
        guikit::Put_Option(b.field, entry);
      break;
    case Shown::Radio:
      if (entry >= 1 && entry <= static_cast<int>(p.radios.size()))
        guikit::Put_Radio(p.radios[static_cast<std::size_t>(entry - 1)]);
      break;
    case Shown::Ticked_Row:
      if (entry < 1) break;
      // Every row is written, not just the chosen one, so that a tick left on another row is
      // cleared.
      for (int r = 1; r <= p.choice.entries; ++r) guikit::Grid_Put_Check(b.field, r, b.column, r == entry);
      break;
  }
}

int Shown_Entry(const Field_Binding& b, const Place& p) {
  switch (p.shown) {
    case Shown::Check:
      return (In_Grid(b) ? guikit::Grid_Get_Check(b.field, b.row, b.column) : guikit::Get_Check(b.field)) ? 1 : 0;
    case Shown::Option:
      return In_Grid(b) ? guikit::Grid_Get_Option(b.field, b.row, b.column) : guikit::Get_Option(b.field);
    // The group is queried through its first button, and the answer is taken as a position counted
    // from 1, matching the order used by Put_Entry.
    case Shown::Radio: return p.radios.empty() ? 0 : guikit::Get_Radio(p.radios.front());
    case Shown::Ticked_Row: {
      int ticked = 0, count = 0;
      for (int r = 1; r <= p.choice.entries; ++r)
        if (guikit::Grid_Get_Check(b.field, r, b.column)) {
          ticked = r;
          ++count;
        }
      // No tick, or more than one, gives 0: rows 2 and 5 both ticked name no choice. With a choice
      // from Choice_Of the model's value then stays.
      return count == 1 ? ticked : 0;
    }
  }
  return 0;
}

}  // namespace

// A phase or pattern of 0 means the page has none, and its record stays at its defaults. The
// record that joins the two is taken only when both are given; Put_Back follows the same
// conditions.
Page_Records Take_Records(const engine::model::PCR_Model& m, int phase, int pattern) {
  Page_Records r;
  r.phase = phase;
  r.pattern = pattern;
  if (pattern > 0) r.p = m.pattern(pattern);
  if (phase > 0) r.ph = m.phase(phase);
  if (phase > 0 && pattern > 0) r.pp = m.phase_pattern(phase, pattern);
  return r;
}

Page_Records Take_Atoms(const engine::model::PCR_Model& m, int phase) {
  Page_Records r = Take_Records(m, phase, 0);
  r.with_atoms = true;
  const int s = m.atoms_before(phase), total = static_cast<int>(m.Atoms.size());
  // The range is clamped to the atoms present. With 10 atoms before the phase, a Nat of 5 and 12
  // atoms in all, first is 10 and last is 12, so two atoms are copied; a negative Nat counts as 0.
  const int first = std::min(s, total), last = std::min(s + std::max(r.ph.Nat, 0), total);
  r.atoms.assign(m.Atoms.begin() + first, m.Atoms.begin() + last);
  return r;
}

// Grows or shrinks a phase at the end of its own atoms, so those it keeps hold their order and
// later phases shift as a block. All checks come before the first change, so a false return leaves
// the model untouched.
bool Resize_Phase_Atoms(engine::model::PCR_Model& m, int p, int n) {
  if (p < 1 || p > static_cast<int>(m.Phases.size()) || n < 0) return false;
  const int s = m.atoms_before(p), nat = std::max(m.phase(p).Nat, 0);
  const int total = static_cast<int>(m.Atoms.size());
  // The phase's counted atoms must lie inside the list, or the erase below would run past its end.
  if (s + nat > total) return false;
  // The limit is on the whole model: the old count of this phase is taken out and the new one
  // added.
  if (total - nat + n > engine::model::NATS) return false;
  // The position where the change starts. With s = 10 and nat = 4, growing to 6 inserts two blank
  // atoms at index 14; shrinking to 2 erases indexes 12 and 13.
  const auto at = static_cast<std::ptrdiff_t>(s + std::min(n, nat));
  if (n > nat) {
    m.Atoms.insert(m.Atoms.begin() + at, static_cast<std::size_t>(n - nat), engine::model::Atom_Record{});
    // Each pattern's species list runs parallel to the atoms and must shift with them. A list too
    // short to reach the insertion point is left alone, since inserting there would be out of
    // range.
    for (engine::model::Pattern_Record& pr : m.Patterns)
      if (static_cast<int>(pr.Atom_Species.size()) >= at)
        pr.Atom_Species.insert(pr.Atom_Species.begin() + at, static_cast<std::size_t>(n - nat), std::array<int, 2>{});
  } else if (n < nat) {
    m.Atoms.erase(m.Atoms.begin() + at, m.Atoms.begin() + s + nat);
    // Only lists that cover the whole phase are cut, as the erased range ends at s + nat.
    for (engine::model::Pattern_Record& pr : m.Patterns)
      if (static_cast<int>(pr.Atom_Species.size()) >= s + nat)
        pr.Atom_Species.erase(pr.Atom_Species.begin() + at, pr.Atom_Species.begin() + s + nat);
  }
  m.phase(p).Nat = n;
  return true;
}

Page_Records Take_Model(const engine::model::PCR_Model& m) {
  Page_Records r;
  r.model = m;
  return r;
}

// Moves the records into the model and returns an empty text, or a message when the atoms don't
// fit. The resize is the first step that touches the model, so a refusal leaves it as it was.
std::string Put_Back(engine::model::PCR_Model& m, Page_Records&& r) {
  // A copy of the whole model replaces everything, so the other records are not looked at.
  if (r.model) {
    m = std::move(*r.model);
    return {};
  }
  if (r.with_atoms) {
    const int n = static_cast<int>(r.atoms.size());
    if (!Resize_Phase_Atoms(m, r.phase, n)) return "The model holds at most 830 atoms in all its phases";
    const int s = m.atoms_before(r.phase);
    for (int i = 1; i <= n; ++i) m.atom(s + i) = std::move(r.atoms[static_cast<std::size_t>(i - 1)]);
    // The phase record is written below and would otherwise bring back the atom count it was taken
    // with.
    r.ph.Nat = n;
  }
  if (r.pattern > 0) m.pattern(r.pattern) = std::move(r.p);
  if (r.phase > 0) m.phase(r.phase) = std::move(r.ph);
  if (r.phase > 0 && r.pattern > 0) m.phase_pattern(r.phase, r.pattern) = std::move(r.pp);
  return {};
}

// Maps a value to its place in the list and back. With values {0, 2, 5}, 5 is entry 3 and entry 3
// gives 5; 7 is entry 0, and taking entry 0 returns the current value, 7. The choice keeps a
// pointer to the value, so it must not outlive the records that hold it.
Choice Choice_Of(int& value, std::vector<int> values) {
  Choice c;
  c.value = &value;
  c.entries = static_cast<int>(values.size());
  c.entry = [values](int v) {
    for (std::size_t k = 0; k < values.size(); ++k)
      if (values[k] == v) return static_cast<int>(k) + 1;
    return 0;
  };
  c.take = [values](int e, int v) {
    return e >= 1 && e <= static_cast<int>(values.size()) ? values[static_cast<std::size_t>(e - 1)] : v;
  };
  return c;
}

// Several values may count as ticked, but a new tick writes just one. If ticked accepts any
// positive value and on is 1, a stored 2 stays 2 while the box is untouched, because Store_Fields
// calls take only when the entry changes.
Choice Flag_Of(int& value, std::function<bool(int)> ticked, int on, int off) {
  Choice c;
  c.value = &value;
  c.entries = 1;
  c.entry = [ticked](int v) { return ticked(v) ? 1 : 0; };
  c.take = [on, off](int e, int) { return e == 1 ? on : off; };
  return c;
}

Field_Binding Phase_Slot_Cell(int grid, int row, int column, engine::model::Phase_Slot place, std::string format) {
  return {grid, row, column, std::move(format), [place](Page_Records& r) { return Place{&r.pp.slot(place)}; }};
}

// The number counts from 1 and must not be 0: number - 1 would then become a huge index.
Field_Binding Pattern_Slot_Cell(int grid, int row, int column, int number, std::string format) {
  return {grid, row, column, std::move(format),
          [number](Page_Records& r) { return Place{&r.p.Global[static_cast<std::size_t>(number - 1)]}; }};
}

// The atom counts from 1 within its phase, so the records must hold at least that many atoms, as
// those from Take_Atoms do for atoms up to the number taken.
Field_Binding Atom_Slot_Cell(int grid, int row, int column, int atom, engine::model::Atom_Column place, std::string format) {
  return {grid, row, column, std::move(format), [atom, place](Page_Records& r) {
            return Place{&r.atoms[static_cast<std::size_t>(atom - 1)].slot(place)};
          }};
}

Bindings Atom_Name_Cells(int grid, int row, int atom) {
  const std::size_t at = static_cast<std::size_t>(atom - 1);
  return {{grid, row, 1, "", [at](Page_Records& r) { return Place{.text = &r.atoms[at].Label, .text_width = 6, .trimmed = true}; }},
          {grid, row, 2, "", [at](Page_Records& r) { return Place{.text = &r.atoms[at].Typ, .text_width = 4, .trimmed = true}; }}};
}

Field_Binding Atom_Integer_Cell(int grid, int row, int column, int atom, int engine::model::Atom_Record::*member) {
  const std::size_t at = static_cast<std::size_t>(atom - 1);
  return {grid, row, column, "", [at, member](Page_Records& r) { return Place{.integer = &(r.atoms[at].*member)}; },
          "", true};
}

Field_Binding Real_Field(int field, std::string format, std::function<float&(Page_Records&)> place) {
  return {field, 0, 0, std::move(format), [place](Page_Records& r) { return Place{.real = &place(r)}; }};
}

Field_Binding Integer_Field(int field, std::function<int&(Page_Records&)> place) {
  return {field, 0, 0, "", [place](Page_Records& r) { return Place{.integer = &place(r)}; }};
}

Field_Binding Flag_Field(int field, std::function<bool&(Page_Records&)> place) {
  return {field, 0, 0, "", [place](Page_Records& r) { return Place{.flag = &place(r), .shown = Shown::Check}; }};
}

Field_Binding Choice_Field(int field, Shown shown, std::function<Choice(Page_Records&)> choice) {
  return {field, 0, 0, "", [shown, choice](Page_Records& r) {
            Place p;
            p.choice = choice(r);
            p.shown = shown;
            return p;
          }};
}

// The binding's own field is the first button of the group; an empty list gives field 0 and reads
// as no entry.
Field_Binding Radio_Field(std::vector<int> radios, std::function<Choice(Page_Records&)> choice) {
  const int first = radios.empty() ? 0 : radios.front();
  return {first, 0, 0, "", [radios, choice](Page_Records& r) {
            Place p;
            p.choice = choice(r);
            p.shown = Shown::Radio;
            p.radios = radios;
            return p;
          }};
}

// The first kind that fits decides, so a real with a code goes to a coded cell even if it is also
// marked whole. The records are not const because places hand out pointers that can be written,
// but loading changes nothing in them.
void Load_Fields(const engine::model::PCR_Model& m, const Bindings& fields, Page_Records& r) {
  for (const Field_Binding& b : fields) {
    const Place p = b.place(r);
    if (p.slot) {
      Grid_Put_Coded_Value(b.field, b.column, b.row, p.slot->value, Codeword_State(m, p.slot->code), b.format);
    } else if (p.real && (p.code || p.fixed_box)) {
      Grid_Put_Coded_Value(b.field, b.column, b.row, *p.real, p.code ? Codeword_State(m, *p.code) : "fixed",
                           b.format);
    } else if (p.real && p.whole) {
      Put_Whole(b, std::lround(*p.real));
    } else if (p.real) {
      Put_Real(b, p.magnitude ? std::fabs(*p.real) : *p.real);
    } else if (p.integer) {
      if (!p.positive_only || *p.integer > 0) Put_Whole(b, *p.integer);
    } else if (p.text) {
      Put_Shown_Text(b, Text_Shown(p));
    } else if (p.flag) {
      Put_Entry(b, p, *p.flag ? 1 : 0);
    } else if (p.choice.value) {
      Put_Entry(b, p, p.choice.entry(*p.choice.value));
    }
  }
}

// Sets the message from index first to the end of the list, so it is called right after a group is
// appended, with the size the list had before.
void Name_Failure(Bindings& fields, std::size_t first, const std::string& message) {
  for (std::size_t k = first; k < fields.size(); ++k) fields[k].message = message;
}

// An optional field that can't be read keeps its old value and doesn't stop the page from being
// stored.
Bindings Optional(Bindings fields) {
  for (Field_Binding& b : fields) b.optional = true;
  return fields;
}

void Append(Bindings& fields, Bindings more) {
  for (Field_Binding& b : more) fields.push_back(std::move(b));
}

bool Read_Shown_Real(int field, int row, int column, const std::string& format, float& value) {
  Field_Binding b;
  b.field = field;
  b.row = row;
  b.column = column;
  b.format = format;
  return Read_Number(b, value);
}

// Reads on after a failure and returns the first message from a field that isn't optional. Fields
// before and after the bad one are already written by then, so the records passed should be a copy
// that can be dropped.
std::string Store_Fields(const Bindings& fields, Page_Records& r) {
  std::string failure;
  for (const Field_Binding& b : fields) {
    const Place p = b.place(r);
    bool ok = true;
    if (p.slot) {
      ok = Read_Number(b, p.slot->value);
      // The code sits in the column right of the value, and is read even when the number was not.
      Grid_Read_Code(b.field, b.column + 1, b.row, p.slot->code);
    } else if (p.real && !p.whole) {
      ok = Read_Number(b, *p.real, p.magnitude);
      if (p.code) Grid_Read_Code(b.field, b.column + 1, b.row, *p.code);
    } else if (p.integer || p.real) {
      ok = Read_Whole(b, p);
    } else if (p.text) {
      std::string t = Shown_Text(b);
      // An unedited text is skipped, so blanks or characters that the shown form leaves out are
      // not lost from the model.
      if (t != Text_Shown(p)) {
        if (p.trimmed) t = std::string(orbelin::text::Trim(t));
        // The cut comes after trimming, so leading blanks don't use up the width: with a width of
        // 4, "  ABCDE" becomes "ABCD".
        if (p.text_width > 0 && t.size() > p.text_width) t.resize(p.text_width);
        *p.text = p.keep_text ? p.keep_text(t) : std::move(t);
      }
    } else if (p.flag) {
      *p.flag = Shown_Entry(b, p) == 1;
    } else if (p.choice.value) {
      const int e = Shown_Entry(b, p);
      // Comparing entries rather than values keeps a stored value that shares its entry with
      // others.
      if (e != p.choice.entry(*p.choice.value)) *p.choice.value = p.choice.take(e, *p.choice.value);
    }
    if (!ok && !b.optional && failure.empty()) failure = b.message.empty() ? "Some fields are undefined" : b.message;
  }
  return failure;
}

Store_Result& Store_Result::operator+=(const Store_Result& other) {
  errors.insert(errors.end(), other.errors.begin(), other.errors.end());
  stays = stays || other.stays;
  return *this;
}

// Works on its own copy of the records. The page's further step runs only once the fields are
// read, and its result replaces theirs; the model is written last, so a failure in either earlier
// step leaves it unchanged.
Store_Result Store_Records(engine::model::PCR_Model& m, Page_Records copy, const Bindings& fields,
                           const std::function<Store_Result(Page_Records&)>& more) {
  Store_Result result(Store_Fields(fields, copy));
  if (result.Stored() && more) result = more(copy);
  if (result.Stored()) result = Store_Result(Put_Back(m, std::move(copy)));
  return result;
}

std::string Store_Page(engine::model::PCR_Model& m, int phase, int pattern, const Bindings& fields,
                       const std::function<Store_Result(Page_Records&)>& more) {
  return Store_Records(m, Take_Records(m, phase, pattern), fields, more).Text();
}

// Sets the shown state of every coded grid cell at once. It changes the cells and not the model,
// which takes them over when the page is stored.
void Rewrite_Fields(const Bindings& fields, bool refine) {
  // The places are found in empty records, only to tell coded values.
  Page_Records probe;
  // Atom bindings index into this list, so it needs blank atoms up to the page's maximum; an empty
  // one would be read out of range.
  probe.atoms.resize(Max_Page_Atoms);
  for (const Field_Binding& b : fields) {
    if (!In_Grid(b) || !Enabled(b.field)) continue;
    const Place p = b.place(probe);
    if (!p.slot && !p.code) continue;
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(b.field, b.row, b.column);
    // A cell without a readable number is left as typed, rather than overwritten by a value that
    // failed to read.
    if (guikit::Info_Error() != guikit::Error_None) continue;
    Grid_Put_Coded_Value(b.field, b.column, b.row, v, refine ? "refin" : "fixed", b.format);
  }
}

// Returns true only when button 1 stored the page. The store function runs inside the loop, while
// the dialog is still loaded and its fields can be read.
bool Run_Page(Editor& ed, const Page_Events& page) {
  // The reports as they were, for the page that opened this one.
  const bool fields_reported = guikit::Reported(guikit::Event_Kind::Field_Changed);
  const bool tabs_reported = guikit::Reported(guikit::Event_Kind::Tab_Changed);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  if (page.tab) guikit::Report_Events(guikit::Event_Kind::Tab_Changed, true);
  bool stored = false;
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != page.dialog) {
      // An event of another window is ignored unless the main window ends the loop; the page then
      // closes without storing.
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (page.changed) page.changed(e);
      continue;
    }
    if (e.kind == guikit::Event_Kind::Tab_Changed) {
      if (page.tab) page.tab(e);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    // Button 1 stores and closes, 2 closes without storing and 9 shows help; other numbers go to
    // the page.
    switch (e.values[0]) {
      case 9:
        if (page.help)
          page.help();
        else
          Show_Help_Page(ed, page.help_page);
        break;
      case 2: open = false; break;
      case 1: {
        const Store_Result result = page.store ? page.store() : Store_Result();
        if (result.Stored()) {
          open = false;
          stored = true;
          break;
        }
        // The dialog stays open with the entries as typed. It is selected again after the message
        // boxes, before the loop goes on to handle its fields.
        for (const std::string& error : result.errors) orbelin::messages::Error_Message_Box(error);
        guikit::Dialog_Select(page.dialog);
        break;
      }
      default:
        if (page.button) page.button(e.values[0]);
        break;
    }
  }
  // Both settings are restored on every way out of the loop, since the page that opened this one
  // may still depend on them.
  guikit::Report_Events(guikit::Event_Kind::Tab_Changed, tabs_reported);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, fields_reported);
  guikit::Dialog_Unload(page.dialog);
  return stored;
}

}  // namespace editor::dialogs
