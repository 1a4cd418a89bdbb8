#pragma once
// Internals of the control-file reader shared by its block readers: the file
// held in memory with its cursor and echo, the data-line reads through the
// free-format reader, and the error and refusal reports.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/control_lines.h"
#include "engine/model/places.h"
#include "engine/run/run_context.h"

namespace engine::control::detail {

using namespace engine::run;
using namespace engine::model;

// One field of a data line, by its descriptor letter: i in `i`, f in `f`,
// a word in `s`.
struct Value {
  int i = 0;
  float f = 0.0f;
  std::string s;
};
using Values = std::vector<Value>;

// The layout of a data line, for the check of how many values it holds:
// the line's name in the messages, the names of its fields (separated by
// blanks) and how many of them must be there (all when `required` is -1).
// A line with fewer values, or with numbers after its last field, is read
// as it stands (missing values 0, extra ones not read) and reported on the
// screen and the listing.  `codes` names the codes line of the same fields;
// with `rest_whole` the fields after the required ones are given all or
// none.
struct Layout {
  std::string_view name;
  std::string_view fields;
  int required = -1;
  bool codes = false;
  bool rest_whole = false;
  constexpr Layout codes_line() const { return {name, fields, required, true, rest_whole}; }
};
// The number of field names of a layout.
std::size_t Field_Count(std::string_view fields);
// The names of `count` numbered fields from `first`: "Idx1 Idx2 Idx3".
std::string Numbered_Fields(std::string_view stem, int first, int count);

class Reader {
 public:
  Reader(Run_Context& rc, std::vector<std::string> lines, std::optional<int> option, bool for_edit = false);

  Run_Context& rc;
  PCR_Model& m;
  std::optional<int> option;
  // Read for the control-file editor: what a run fills in is left as the
  // file has it (read_pcr.h, Read_For).
  bool for_edit;

  // Echo of every line taken ("debug_PCR.lst"), written at every exit.
  bool echo = false;
  std::vector<std::string> echoed;

  // The next record, cut to `length` characters; false at the end of the
  // file (no error is set).
  bool raw(std::string& record, std::size_t length = 512);
  // The record before the cursor is read again; its echo line is dropped.
  void step_back();
  // Records taken so far: the number of the line last read.
  int line() const { return static_cast<int>(next_); }
  // The lines of the file from the cursor on have been read.
  bool at_end() const { return next_ >= lines_.size(); }
  // The number of the first data line after line `after` (comments and
  // blank lines skipped), 0 when there is none; and the text of a line.
  int next_data_line(int after) const;
  std::string_view text_of(int line) const;

  // The next data line (blank lines and lines beginning with "!" or "#"
  // skipped) read with the descriptor; false with FreeFormat_Error set.
  bool data(std::string_view descriptor, Values& v, std::string* text = nullptr);
  // The same, the values counted against the line's layout.
  bool data(std::string_view descriptor, Values& v, const Layout& layout, std::string* text = nullptr);
  // The next data line read by its table (engine/model/control_lines.h): the
  // values counted against its fields and stored in their members (those of
  // fields read by hand are left in `v` for the caller), then the ranges of
  // its fields checked; false with the error set or a value refused.  A
  // place takes its value and the code beside it, or, on a line with
  // `codes_below`, its code from the next data line (then left in `v`).  A
  // line of `first_counts` holds as many places as its first value gives;
  // a count above its places is refused by the line's `refusal`.
  bool read_line(const Control_Line& line, const Line_Records& records, Values& v);
  // Its parts: the values line (the next data line, or a text held in
  // memory) stored in the members and its ranges checked, and the codes
  // line of a line with `codes_below`, counted against the names of its
  // places ("the codes of" the line, or the line named `name`).
  bool read_values(const Control_Line& line, const Line_Records& records, Values& v);
  bool take_values(std::string& text, const Control_Line& line, const Line_Records& records, Values& v);
  bool read_codes(const Control_Line& line, const Line_Records& records, Values& v, std::string_view name = {});
  // The storing steps: the values of `v` into the fields' members (ranges
  // checked), the codes of `v` into the coded places; and a line of
  // `first_counts`, read whole and taken as the fields its count gives.
  bool store_values(const Control_Line& line, const Line_Records& records, const Values& v);
  void store_codes(const Control_Line& line, const Line_Records& records, const Values& v);
  bool read_held_line(const Control_Line& whole, const Line_Records& records, Values& v);
  // The next data line itself (comments skipped); false at the end of the
  // file with the end-of-file error set.
  bool data_record(std::string& record);
  // The same descriptor read of a text held in memory.
  bool parse(std::string& text, std::string_view descriptor, Values& v, const Layout* layout = nullptr);
  // The keywords a line may begin with at the place being read (blank-
  // separated, empty for none); a numeric line that fails on a first word
  // says so.  Cleared by the next data line.
  std::string_view keywords;

  bool ok() const;
  // The control file's name in the messages.
  std::string file_name() const;
  // The warning of a line whose values do not fill its layout, or overfill it.
  void check_count(const Layout& layout);
  // The same for `found` values counted by the line's own code; `missing`
  // replaces the words on the missing values when the line's rule gives
  // them other values than 0.
  void count_warning(const Layout& layout, int found, std::string_view missing = {});
  // Code and message lines in FreeFormat_Error; the lines are added after
  // those already held when `append`.
  void fail(int code, std::initializer_list<std::string> lines, bool append = false);
  void add_message(const std::string& line);
  // The refusal of a count or index read from the file: code 100, the field,
  // its value, the allowed range and the line.
  // `at_line` names the line of the value when it is not the line last read.
  bool refuse(std::string_view field, long long value, long long low, long long high,
              int at_line = 0);
  // Refuses the value unless low <= value <= high; true when it was refused.
  bool out_of(std::string_view field, long long value, long long low, long long high,
              int at_line = 0) {
    return (value < low || value > high) && refuse(field, value, low, high, at_line);
  }
  // The same for a parameter number or count, whose high end is MaxPARAM:
  // one above it that the limit can be raised to is noted as what the
  // input needs of MaxPARAM, the reading going on (the set-up's last check
  // stops the run naming every limit the input needs); one that cannot is
  // refused with the line that says how to raise the limit.
  bool parameter_out_of(std::string_view field, long long value, long long low);

  // The line last read is the line of a place's code (PCR_Model::
  // Code_Lines): a place by its key, a slot of a pattern, of a phase in a
  // pattern or of an atom of the model, or the place of a line's records
  // that a code was stored into.
  void note_code(const Place_Key& key);
  void note_slot(const Pattern_Record& pattern, int slot);
  void note_slot(const Phase_Pattern_Record& pp, int slot);
  void note_slot(const Atom_Record& atom, int slot);
  void note_place(const Line_Records& records, const Param_Slot* place);

  // Reader state shared by the blocks.
  bool single_form = true;
  std::vector<int> command_lines;  // line numbers of the phase's command lines
  int atom_first_line = 0;         // the first line of the atom being read

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::vector<std::size_t> echoed_record_;  // record index of each echo line
};

// The value `read_line` left in `v` for a field of the line, by its word.
const Value& Read_Value(const Values& v, const Control_Line& line, std::string_view word);

// Texts of the reader.
std::string I_Text(long long value, int width);  // Iw, never asterisks
// A number with `decimals` decimals and no blanks, as messages show it.
std::string Shown_Number(float v, int decimals);
std::string Cut(std::string_view text, std::size_t length);
std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
std::string Left(std::string_view text);  // left-adjusted and trimmed
bool Contains(std::string_view text, std::string_view part);
bool File_Exists(const Run_Context& rc, std::string_view name);

// The block readers, in reading order.
void Read_Vary_Fix_Lines(Reader& r, int pattern);
// After a failed line of a file whose run mode reads integrated intensities
// (Cry not 0) for a pattern that is no Laue pattern: what such a file holds
// in place of a powder pattern's lines, added to the failure's message.
void Say_Intensity_Layout(Reader& r);
void Read_SXtal_Laue_Block(Reader& r, int pattern);
void Read_Pattern_And_Phases(Reader& r);
void Read_Tail_Lines(Reader& r);
void Read_SPR_File(Reader& r, int pattern);
void Read_Phase_Header(Reader& r, int phase);
void Read_Space_Group_Line(Reader& r, int phase);
void Read_Phase_Symmetry(Reader& r, int phase);
void Read_Soft_Constraints(Reader& r, int phase);
void Read_Phase_Profile_Block(Reader& r, int phase);
void Read_Atom_Lines(Reader& r, int phase);

// The amplitude flags L(1..max(830, NA)) that an A_MODES line giving NA and
// the integers after it (at most 100 of them are read) makes.  `missing` is
// the number of entries the first flag asks for when fewer were read, and
// `bad_entry` an index entry outside 1..NA; both end the reading.
struct Amplitude_Flags_Read {
  std::vector<int> flags;
  int missing = 0;
  int bad_entry = 0;
};
Amplitude_Flags_Read Read_Amplitude_Flags(int na, const std::vector<int>& numbers);

// The number after a keyword ("back_", "eff_", "flux_", "abs_") read free-form
// from the character after it; nullopt when absent or unreadable.
std::optional<int> Keyword_Number(std::string_view line, std::string_view keyword);

}  // namespace engine::control::detail
