/*
 * Steps a cursor over a control file's lines held in memory, turns data lines into typed values
 * and stores them in the model. A table-driven read goes from data_record, which skips comments,
 * through parse, which fills the Values, to store_values or store_codes, which write the members
 * and note the line a code came from. Failed reads return false, with the code, message lines and
 * line number left in the shared FreeFormat_Error. The value counts of the last free-format read
 * live there too, so a count check has to come before the next read.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <utility>

#include "engine/control/reader_internal.h"
#include "engine/data/data_messages.h"
#include "engine/run/dimension_file.h"
#include "engine/run/free_form.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::FreeFormat_Error;
using orbelin::text::Trim_Right;

std::string I_Text(long long value, int width) { return Write_Count(value, width); }

std::string Shown_Number(float v, int decimals) {
  return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 16, decimals)));
}

// The cut comes before the trim, so the result can be shorter than the length: "ab  cd" cut to 4
// gives "ab".
std::string Cut(std::string_view text, std::size_t length) {
  return std::string(Trim_Right(text.substr(0, std::min(text.size(), length))));
}

std::string Lower(std::string_view text) { return orbelin::text::Lower_Case(text); }
std::string Upper(std::string_view text) { return orbelin::text::Upper_Case(text); }
std::string Left(std::string_view text) {
  return std::string(Trim_Right(orbelin::text::Adjust_Left(text)));
}
bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A blank name is no file, and neither is a directory. The error_code overload makes a failed
// query answer false instead of throwing.
bool File_Exists(const Run_Context& rc, std::string_view name) {
  std::error_code ec;
  const std::string t(Trim_Right(name));
  return !t.empty() && std::filesystem::is_regular_file(Run_Path(rc, t), ec);
}

// Tries the first occurrence of the keyword alone; when no number can be read after it, later
// occurrences are not searched.
std::optional<int> Keyword_Number(std::string_view line, std::string_view keyword) {
  const std::size_t at = line.find(keyword);
  if (at == std::string_view::npos) return std::nullopt;
  int n = 0;
  if (!Read_Free_Form(line.substr(at + keyword.size()), n)) return std::nullopt;
  return n;
}

// The lines are owned by the reader, but rc and m are references into the caller's context, which
// must outlive it.
Reader::Reader(Run_Context& context, std::vector<std::string> lines, std::optional<int> opt, bool edit)
    : rc(context), m(context.Model), option(opt), for_edit(edit), lines_(std::move(lines)) {}

// Characters beyond the length are dropped, not left for the next call, since the cursor moves on
// by a whole line. After the increment next_ is also the 1-based number of the line just taken.
bool Reader::raw(std::string& record, std::size_t length) {
  if (next_ >= lines_.size()) return false;
  const std::string& l = lines_[next_];
  record.assign(l, 0, std::min(l.size(), length));
  ++next_;
  FreeFormat_Error.line_number = static_cast<int>(next_);
  if (echo) {
    echoed.emplace_back(Trim_Right(record));
    // The record index is kept beside the echo text so that step_back can tell whether the line it
    // gives back was echoed.
    echoed_record_.push_back(next_ - 1);
  }
  return true;
}

int Reader::next_data_line(int after) const {
  for (std::size_t k = static_cast<std::size_t>(std::max(after, 0)); k < lines_.size(); ++k) {
    const std::string& l = lines_[k];
    if (!Trim_Right(l).empty() && l[0] != '!' && l[0] != '#') return static_cast<int>(k) + 1;
  }
  return 0;
}

std::string_view Reader::text_of(int line) const {
  if (line < 1 || static_cast<std::size_t>(line) > lines_.size()) return {};
  return lines_[static_cast<std::size_t>(line) - 1];
}

void Reader::step_back() {
  if (next_ == 0) return;
  --next_;
  // The last echo may belong to an earlier record, if echo was off when this one was taken; it is
  // then kept.
  if (!echoed_record_.empty() && echoed_record_.back() == next_) {
    echoed.pop_back();
    echoed_record_.pop_back();
  }
  FreeFormat_Error.line_number = static_cast<int>(next_);
}

// End of file, code -1, counts as not ok just as a positive error code does.
bool Reader::ok() const { return FreeFormat_Error.error_code == 0; }

void Reader::add_message(const std::string& line) {
  auto& st = FreeFormat_Error;
  // Once the report is full the count stays put, so a further message replaces the last line
  // rather than running past the array.
  if (st.report_count < orbelin::text::Free_Format_State::max_report_lines) ++st.report_count;
  st.report[static_cast<std::size_t>(st.report_count - 1)] =
      line.substr(0, orbelin::text::Free_Format_State::report_length);
}

// Without `append` the old report is emptied first, so lines meant to follow the new message must
// be added after this call.
void Reader::fail(int code, std::initializer_list<std::string> lines, bool append) {
  FreeFormat_Error.error_code = code;
  if (!append) {
    FreeFormat_Error.report_count = 0;
    for (auto& r : FreeFormat_Error.report) r.clear();
  }
  for (const std::string& l : lines) add_message(l);
}

// The result is always true, which lets out_of return it directly as "was refused". The line
// number is set here because fail leaves it alone.
bool Reader::refuse(std::string_view field, long long value, long long low, long long high,
                    int at_line) {
  const int where = at_line > 0 ? at_line : line();
  fail(100, {" The value " + std::to_string(value) + " of " + std::string(field) +
                 " is outside " + std::to_string(low) + " to " + std::to_string(high) +
                 " -> line " + std::to_string(where)});
  FreeFormat_Error.line_number = where;
  return true;
}

// A false result means the reading may go on, either because the value is in range or because the
// limit could be raised for it.
bool Reader::parameter_out_of(std::string_view field, long long value, long long low) {
  const long long high = rc.Dims.MaxPARAM;
  if (value >= low && value <= high) return false;
  // Raising the limit can only help a value that is too high; one below `low` goes straight to the
  // refusal.
  if (value > high) {
    const std::string cause = " The value " + std::to_string(value) + " of " + std::string(field) + " is outside " +
                              std::to_string(low) + " to " + std::to_string(run::Given_Limits(rc).MaxPARAM) +
                              " -> line " + std::to_string(line());
    if (run::Raise_Limit_For_Input(rc, "MaxPARAM", value, {cause})) return false;
  }
  // The range said is the dimension file's, the one the user wrote.
  refuse(field, value, low, run::Given_Limits(rc).MaxPARAM);
  // These lines come after refuse, whose call to fail clears the report.
  if (value > high) {
    add_message(run::Raise_Limit_Text(rc, "MaxPARAM", value));
    if (const std::string others = run::Other_Needs_Text(rc, "MaxPARAM"); !others.empty()) add_message(others);
  }
  return true;
}

namespace {

// The cast matters for bytes above 127: isalpha has undefined behaviour on a negative char.
bool Starts_With_Letter(std::string_view word) {
  return !word.empty() && std::isalpha(static_cast<unsigned char>(word[0])) != 0;
}

}  // namespace

// Counts the starts of words, a non-blank at the beginning or after a blank, so repeated blanks
// add nothing: "A  B" gives 2.
std::size_t Field_Count(std::string_view fields) {
  std::size_t n = 0;
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (fields[k] != ' ' && (k == 0 || fields[k - 1] == ' ')) ++n;
  return n;
}

std::string Numbered_Fields(std::string_view stem, int first, int count) {
  std::string names;
  for (int k = first; k < first + count; ++k)
    names += (names.empty() ? "" : " ") + std::string(stem) + std::to_string(k);
  return names;
}

std::string Reader::file_name() const {
  if (!rc.Control_File.empty()) return rc.Control_File;
  if (!rc.Code.empty()) return rc.Code + ".pcr";
  return "the control file";
}

namespace {

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", ...
std::string Ordinal(int n) {
  // The last two digits are tested before the last one, so 112 (tens 12) becomes "112th" while 122
  // (tens 22, units 2) becomes "122nd".
  const int tens = n % 100, units = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : units == 1            ? "st"
                       : units == 2            ? "nd"
                       : units == 3            ? "rd"
                                               : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

// Uses the counts left by the latest free-format read, so it must run before another line is
// parsed.
void Reader::check_count(const Layout& layout) {
  const auto& st = FreeFormat_Error;
  count_warning(layout, st.fields_found + st.values_left);
}

void Reader::count_warning(const Layout& layout, int found, std::string_view missing) {
  const int n = static_cast<int>(Field_Count(layout.fields));
  if (n == 0) return;
  const int required = layout.required < 0 ? n : layout.required;
  // With 5 fields, 3 required and rest_whole set, 3 or 5 values pass silently, 4 are warned of as
  // partial, and 2 or 6 as too few or too many. This is a warning only; the reading goes on.
  const bool partial = layout.rest_whole && found > required && found < n;
  if (found >= required && found <= n && !partial) return;
  const std::string what = std::string(layout.codes ? "the codes of " : "") + std::string(layout.name) +
                           " (" + std::string(layout.fields) + ")";
  const std::string where = " => Warning: file " + file_name() + ", line " + std::to_string(line()) + " holds ";
  const std::string rule = missing.empty() ? std::string("; the missing ones are read as 0") : std::string(missing);
  data::Warning_Line(rc, found <= n ? where + std::to_string(found) + " of the " + std::to_string(n) +
                                          " values of " + what + rule
                                    : where + std::to_string(found) + " values, more than the " +
                                          std::to_string(n) + " of " + what + "; the values after the " +
                                          Ordinal(n) + " are not read");
}

namespace {

// The line added to the report of a numeric line that failed on its first
// word, at a place where a keyword may stand.
void Report_First_Word(Reader& r, std::string_view keywords, std::string_view text,
                       std::string_view descriptor) {
  // Adds its line only when the place has keywords, the line starts with a letter and the first
  // descriptor letter asks for a number; a word is a legitimate start for a text field.
  if (keywords.empty() || descriptor.empty()) return;
  const std::vector<std::string> items = Free_Form_Items(text);
  if (items.empty() || !Starts_With_Letter(items[0])) return;
  const char first = descriptor[0];
  if (first != 'i' && first != 'I' && first != 'f' && first != 'F') return;
  r.add_message(" => The first word of the line, \"" + items[0] + "\", is no keyword read at this place; " +
                "the keywords of this place: " + std::string(keywords));
}

}  // namespace

bool Reader::parse(std::string& text, std::string_view descriptor, Values& v, const Layout* layout) {
  auto& st = FreeFormat_Error;
  st.line_number = line();
  std::string format;
  // Copied before the free-format read, so the first word reported after a failure is taken from
  // the line as it was given.
  const std::string as_read = text;
  // Taken and cleared before the read, so the keywords apply to this line alone, even when it
  // fails.
  const std::string_view expected = std::exchange(keywords, {});
  orbelin::text::Read_Free_Format_Line(nullptr, text, descriptor, format);
  if (st.error_code != 0) {
    if (st.error_code > 0) Report_First_Word(*this, expected, as_read, descriptor);
    return false;
  }
  if (layout != nullptr) check_count(*layout);
  // One Value per descriptor letter, trailing blanks aside; "iff" gives three, with v[0].i, v[1].f
  // and v[2].f filled.
  const std::size_t n = Trim_Right(descriptor).size();
  v.assign(n, Value{});
  // The targets point into the elements of v, so v must not be resized between here and the
  // formatted read.
  std::vector<orbelin::text::Edit_Target> targets;
  targets.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const char c = descriptor[k];
    if (c == 'i' || c == 'I')
      targets.emplace_back(&v[k].i);
    else if (c == 'f' || c == 'F')
      targets.emplace_back(&v[k].f);
    else
      targets.emplace_back(&v[k].s);
  }
  orbelin::text::Init_Err_Edit();
  if (!orbelin::text::Read_Formatted(text, format, targets)) {
    fail(100, {" " + orbelin::text::Edit_Error.message,
               " => Please check your input file at line: " + I_Text(line(), 6) + " !"});
    return false;
  }
  return true;
}

bool Reader::data_record(std::string& record) {
  auto& st = FreeFormat_Error;
  // Clears the code of an earlier failure, so a caller that needs it must look before asking for
  // the next data line.
  st.error_code = 0;
  for (;;) {
    if (!raw(record)) {
      st.error_code = -1;
      add_message(" => Non FATAL End of file !,  logical unit: " + I_Text(1, 4));
      return false;
    }
    // The blank test comes first, so record[0] is not reached for an empty record. A mark counts
    // only in the first column; " !" begins a data line.
    if (Trim_Right(record).empty() || record[0] == '!' || record[0] == '#') continue;
    return true;
  }
}

bool Reader::data(std::string_view descriptor, Values& v, std::string* text) {
  std::string record;
  if (!data_record(record)) return false;
  if (text != nullptr) *text = record;
  return parse(record, descriptor, v);
}

bool Reader::data(std::string_view descriptor, Values& v, const Layout& layout, std::string* text) {
  std::string record;
  if (!data_record(record)) return false;
  if (text != nullptr) *text = record;
  return parse(record, descriptor, v, &layout);
}

namespace {

// The number of the pattern of a line's records, for the messages.
int pattern_number(const PCR_Model& m, const Pattern_Record* p) {
  // Compares addresses, not contents, so a copy of a pattern, or a null pointer, gives 0.
  for (int n = 1; n <= static_cast<int>(m.Patterns.size()); ++n)
    if (&m.pattern(n) == p) return n;
  return 0;
}

// The names of a line's fields in the reader's messages.
std::string read_names(const Control_Line& line) {
  return line.read_names.empty() ? Line_Words(line) : std::string(line.read_names);
}

}  // namespace

namespace {

// The position (from 1) of the element x in v, 0 when x is not one of its
// elements.
template <class T>
std::size_t position_in(const std::vector<T>& v, const T* x) {
  // std::less orders unrelated pointers consistently, which the built-in < does not promise; the
  // subtraction below is reached only for an element of v.
  const std::less<const T*> before;
  if (v.empty() || before(x, v.data()) || !before(x, v.data() + v.size())) return 0;
  return static_cast<std::size_t>(x - v.data()) + 1;
}
// The same for a slot of a record's array of slots.
template <std::size_t N>
int slot_in(const std::array<Param_Slot, N>& slots, const Param_Slot* s) {
  const std::less<const Param_Slot*> before;
  if (before(s, slots.data()) || !before(s, slots.data() + N)) return 0;
  return static_cast<int>(s - slots.data()) + 1;
}

}  // namespace

void Reader::note_code(const Place_Key& key) { m.Code_Lines[key] = line(); }

void Reader::note_slot(const Pattern_Record& pattern, int slot) {
  if (const std::size_t n = position_in(m.Patterns, &pattern); n != 0)
    note_code(Key_Of(Family::Pattern, 0, static_cast<int>(n), 0, 0, slot));
}

void Reader::note_slot(const Phase_Pattern_Record& pp, int slot) {
  // Records lie phase by phase, one per pattern. With 3 patterns, position 5 gives phase 4 / 3 + 1
  // = 2 and pattern 4 % 3 + 1 = 2.
  const std::size_t at = position_in(m.Phase_Patterns, &pp), npatt = m.Patterns.size();
  if (at == 0 || npatt == 0) return;
  const int phase = static_cast<int>((at - 1) / npatt) + 1, pattern = static_cast<int>((at - 1) % npatt) + 1;
  note_code(Key_Of(Family::Phase, phase, pattern, 0, 0, slot));
}

void Reader::note_slot(const Atom_Record& atom, int slot) {
  // Atoms lie phase after phase, and `before` sums the Nat of the phases passed. With Nat 4 and 6,
  // atom 7 falls in phase 2; the key keeps 7, its position in the whole model.
  const int a = static_cast<int>(position_in(m.Atoms, &atom));
  for (int k = 1, before = 0; a != 0 && k <= static_cast<int>(m.Phases.size()); before += m.phase(k).Nat, ++k)
    if (a > before && a <= before + m.phase(k).Nat) {
      note_code(Key_Of(Family::Atom, k, 0, a, 0, slot));
      return;
    }
}

// Finds the record that owns the place by testing its address against the slot arrays; a place in
// none of them is left unnoted.
void Reader::note_place(const Line_Records& records, const Param_Slot* place) {
  if (records.atom != nullptr)
    if (const int s = slot_in(records.atom->Par, place); s != 0) return note_slot(*records.atom, s);
  if (records.phase_pattern != nullptr)
    if (const int s = slot_in(records.phase_pattern->Profile, place); s != 0)
      return note_slot(*records.phase_pattern, s);
  if (records.pattern != nullptr)
    if (const int s = slot_in(records.pattern->Global, place); s != 0) note_slot(*records.pattern, s);
}

// Ranges are checked once the whole line is stored, so a refused value is already in its member
// when false is returned.
bool Reader::store_values(const Control_Line& line, const Line_Records& records, const Values& v) {
  for (std::size_t k = 0; k < line.fields.size(); ++k) {
    const Line_Field& f = line.fields[k];
    const std::size_t at = Value_Index(line, k);
    if (!f.by_hand) Store(f, records, v[at].i, v[at].f, v[at].s);
    // The code beside its value.
    const Member_Ref ref = Member_Of(f, records);
    // On such a line the code directly follows its value in v, hence at + 1. With codes_below the
    // codes come later, through store_codes.
    if (ref.place != nullptr && f.coded() && !line.codes_below) {
      ref.place->code = v[at + 1].f;
      note_place(records, ref.place);
    }
  }
  for (const Line_Field& f : line.fields) {
    if (f.range == nullptr) continue;
    const Line_Range range = f.range(rc.Dims);
    const Member_Ref ref = Member_Of(f, records);
    // The stored integer is preferred; a field without an integer member is checked from the value
    // as read.
    const long long value = ref.i != nullptr ? *ref.i : v[Value_Index(line, Field_Index(line, f.word))].i;
    // MaxPARAM may be raised to fit the input, so it has its own check; other limits refuse at
    // once.
    if (range.limit == "MaxPARAM" ? parameter_out_of(f.word, value, range.low)
                                  : out_of(f.word, value, range.low, range.high))
      return false;
  }
  return true;
}

// Here v holds codes alone, so `at` counts coded fields: if the first and third of three are
// coded, their codes are v[0] and v[1].
void Reader::store_codes(const Control_Line& line, const Line_Records& records, const Values& v) {
  std::size_t at = 0;
  for (const Line_Field& f : line.fields) {
    if (!f.coded()) continue;
    const Member_Ref ref = Member_Of(f, records);
    if (ref.place != nullptr) {
      ref.place->code = v[at].f;
      note_place(records, ref.place);
    }
    // Advances even when the field has no place, which keeps the following codes aligned with
    // their fields.
    ++at;
  }
}

bool Reader::take_values(std::string& text, const Control_Line& line, const Line_Records& records, Values& v) {
  // Layout holds views, so this string must stay alive until parse has returned.
  const std::string words = read_names(line);
  const Layout layout{line.name, words, line.required, false, line.rest_whole};
  if (!parse(text, Line_Descriptor(line), v, line.counted ? &layout : nullptr)) return false;
  return store_values(line, records, v);
}

bool Reader::read_values(const Control_Line& line, const Line_Records& records, Values& v) {
  std::string record;
  return data_record(record) && take_values(record, line, records, v);
}

bool Reader::read_codes(const Control_Line& line, const Line_Records& records, Values& v, std::string_view name) {
  // The codes line, in the order of the places, named by their fields.
  const std::string names = read_names(line);
  // Walks names and fields in step and keeps the names of the coded fields: "A B C" with A and C
  // coded gives "A C".
  std::string words;
  for (std::size_t k = 0, from = 0; k < line.fields.size() && from < names.size(); ++k) {
    const std::size_t end = std::min(names.find(' ', from), names.size());
    if (line.fields[k].coded()) (words += words.empty() ? "" : " ") += names.substr(from, end - from);
    from = end + 1;
  }
  // A line given its own name is reported under it; otherwise the codes flag puts "the codes of"
  // before the values line's name.
  const Layout layout{name.empty() ? line.name : name, words, line.required, name.empty(), line.rest_whole};
  if (!(line.counted ? data(Codes_Descriptor(line), v, layout) : data(Codes_Descriptor(line), v))) return false;
  store_codes(line, records, v);
  return true;
}

bool Reader::read_held_line(const Control_Line& whole, const Line_Records& records, Values& v) {
  // Read by its whole descriptor, then counted, stored and checked as the
  // fields its count gives.
  if (!data(Line_Descriptor(whole), v)) return false;
  // The count itself takes one field, so a table of 7 fields has room for a count of 6, and 7 is
  // refused. This must precede Held_Line, which picks the fields from the count.
  if (v[0].i >= static_cast<int>(whole.fields.size())) {
    fail(100, {std::string(whole.refusal) + I_Text(pattern_number(m, records.pattern), 3)});
    return false;
  }
  const Control_Line line = Held_Line(whole, v[0].i);
  const std::string words = read_names(line);
  // Checked before the codes are read below, because that read replaces the counts this check
  // uses.
  if (line.counted) check_count(Layout{line.name, words, line.required});
  if (!store_values(line, records, v)) return false;
  if (!line.codes_below) return true;
  // Its codes line holds the codes of the places alone.
  std::string coded;
  for (const Line_Field& f : line.fields)
    if (f.coded()) (coded += coded.empty() ? "" : " ") += f.word;
  // Reuses v, so the values are gone from here on and the caller finds the codes in it.
  if (!data(Codes_Descriptor(whole), v)) return false;
  if (line.counted) check_count(Layout{line.name, coded, -1, true});
  store_codes(line, records, v);
  return true;
}

bool Reader::read_line(const Control_Line& line, const Line_Records& records, Values& v) {
  if (line.first_counts) return read_held_line(line, records, v);
  return read_values(line, records, v) && (!line.codes_below || read_codes(line, records, v));
}

const Value& Read_Value(const Values& v, const Control_Line& line, std::string_view word) {
  // v must come from a read of this same line; at() throws std::out_of_range if it holds too few
  // values.
  return v.at(Value_Index(line, Field_Index(line, word)));
}

}  // namespace engine::control::detail
