#pragma once
// The input side of every pattern reader: a text file held in memory as
// lines with a cursor, and the two ways the formats read numbers from it
// (free format over as many lines as needed, and fixed columns).
//
// A reader takes a Line_Source positioned where its data begin and leaves
// the cursor after the last line it used, so several patterns can be read in
// turn from one source (the engine reads the banks of one file pattern after
// pattern).  Rewinding and stepping back a line are cursor moves.  Lines end
// at "\n"; a "\r" before it is dropped, so CRLF files read like LF files,
// and a UTF-8 byte-order mark at the start of the text is passed over.
// Lines are kept whole whatever their length.
//
// Line numbers are 1-based: line_number() is the number of the line last
// taken (0 before the first).  Value indices in Read_Fault are 0-based.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::patterns {

class Line_Source {
 public:
  Line_Source() = default;
  // The lines of a text in memory; `file_name` names it in error reports.
  explicit Line_Source(std::string text, std::string file_name = {});

  // Loads a whole file; false (and an empty source) when it cannot be read.
  bool load(const std::string& path);

  const std::string& file_name() const { return file_name_; }
  int line_count() const { return static_cast<int>(starts_.size()); }
  int line_number() const { return cursor_; }
  bool at_end() const { return cursor_ >= line_count(); }
  // Bytes of the text after the lines already taken.
  std::size_t remaining_bytes() const;

  // Takes the next line; false at the end of the text.
  bool next(std::string_view& line);
  // Line `number` (1-based) without moving; empty outside the text.
  std::string_view line(int number) const;
  // Moves the cursor back n lines (not before the start).
  void back(int n = 1);
  void rewind() { cursor_ = 0; }
  // Sets the cursor after line `number` (0: the start).
  void seek(int number);

 private:
  std::string text_;
  std::string file_name_;
  std::vector<std::size_t> starts_;   // start of each line in text_
  std::vector<std::size_t> lengths_;  // length without "\n" and "\r"
  int cursor_ = 0;
};

// What went wrong in a read of values.
struct Read_Fault {
  // end_of_line: a fixed-column field needed lies beyond the end of its line
  // (a line cut short).
  enum Kind { none, end_of_file, bad_value, end_of_line };
  Kind kind = none;
  int line = 0;      // line of the fault (for an end of file: the last line)
  int index = 0;     // 0-based index of the value that could not be read
  int column = 0;    // 1-based first column of its field or item, 0 if unknown
  std::string text;  // the item or field that could not be read
};

// Free format, value by value: one read of as many values as the caller
// takes, over as many lines as they need (blank lines are passed over).
// The first value is taken from the line after the cursor; the rest of the
// line of the last value taken is left unread.
class Free_Value_Reader {
 public:
  explicit Free_Value_Reader(Line_Source& source) : source_(source) {}
  // The next value; false on the end of the text or on an item that is not
  // a number, with `fault` telling which (index: values taken before it).
  bool next(float& value, Read_Fault& fault);
  bool next(int& value, Read_Fault& fault);
  int count() const { return count_; }
  // The rest of the line of the last value taken (empty before the first).
  std::string_view rest() const { return have_line_ ? line_.substr(pos_) : std::string_view(); }

 private:
  template <class T>
  bool take(T& value, Read_Fault& fault);
  Line_Source& source_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  int count_ = 0;
};

// Free format: reads values.size() numbers from the lines after the cursor,
// separated by blanks, tabs or commas (text/list_input.h), as many a line as
// the line holds and going on with the next line; blank lines are passed
// over.  The rest of the last line used is not read.  False on the end of
// the text or on an item that is not a number (a text line among numbers
// included); `fault` tells which.
bool Read_Free_Values(Line_Source& source, std::span<float> values, Read_Fault& fault);
bool Read_Free_Values(Line_Source& source, std::span<int> values, Read_Fault& fault);

// One data line as the free-format reader (Read_Free_Format_Line of
// text/free_format.h) reads it with a descriptor of values.size() real
// fields ("fff", "ffff"): the first values.size() blank-separated numbers,
// 0 for those the line lacks, the rest of the line not looked at.  False
// when the reader rejects the line; FreeFormat_Error then holds its code and
// report lines, which name `line_number`.  The common lines of plain numbers
// are read without building a format.
bool Read_Real_Fields(std::string_view line, int line_number, std::span<float> values);

// One field of a fixed-column record: first column (1-based), width, implied
// decimals (digits taken as decimals when the field has no point) and
// whether it is an integer field.
struct Column_Field {
  int column = 1;
  int width = 0;
  int decimals = 0;
  bool integer = false;
};

// The numeric fields of one record, in reading order, made from an edit
// format text such as "(10(I2,F6.0))" or "(16X,F8.3)" (I, F, E, G fields,
// X, TR, TL and T moves and repeated groups).  A read of more values than
// one record holds goes on with the next line from the first field, as
// Fortran reads do.
struct Column_Layout {
  std::vector<Column_Field> fields;
  bool pad_short_lines = false;
  // False for a format text that is malformed or holds no numeric field.
  bool parse(std::string_view format);
};

// Fixed columns: reads values.size() numbers from the lines after the
// cursor, layout.fields.size() of them a line.  Blanks inside a field are
// ignored and a blank field reads as 0; a field that lies wholly beyond the
// end of its line is missing (end_of_line), unless the layout pads short
// lines with blanks as Fortran reads do.  A tab among the columns the
// fields of a line take has no known width (text::Fixed_Column_Tab): the
// field it shifts is refused (bad_value, `column` the tab's, the text
// saying so).  False on the end of the text (the values read stay), a
// missing field, a tab among the fields or a field that is not a number or
// lies beyond single precision.
bool Read_Column_Values(Line_Source& source, const Column_Layout& layout, std::span<double> values,
                        Read_Fault& fault);

// One record: the fields of `line` into values (values.size() of them, at
// most layout.fields.size()); false on a tab among their columns (as
// Read_Column_Values) or a field that is not a number or lies beyond single
// precision.
bool Read_Column_Record(std::string_view line, const Column_Layout& layout,
                        std::span<double> values, Read_Fault& fault);

}  // namespace orbelin::patterns
