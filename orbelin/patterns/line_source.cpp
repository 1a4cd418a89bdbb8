/*
 * Splits a text held in memory into lines by offset and length, then turns those lines into
 * numbers by three routes: free-format items, the real fields of one line, and fixed columns laid
 * out by an edit format. The routes over a source move its cursor as they take lines, so the
 * position left by one read is where the next begins. Lines are handed out as views into the
 * stored text and hold only while that text is neither replaced nor destroyed. Failures come back
 * in a Read_Fault, except in the one-line real reader, which reports through the shared
 * text::FreeFormat_Error.
 */
#include "orbelin/patterns/line_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <type_traits>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/text_files.h"

namespace orbelin::patterns {

namespace {

// A line break ends a line and does not open another: "x\n" gives one line, while "a\n\nb" gives
// three, the second of length 0.
void index_lines(const std::string& text, std::vector<std::size_t>& starts,
                 std::vector<std::size_t>& lengths) {
  starts.clear();
  lengths.clear();
  const char* data = text.data();
  const std::size_t size = text.size();
  // The first line begins after a byte-order mark.
  std::size_t pos = size - text::Without_Byte_Order_Mark(text).size();
  while (pos < size) {
    const void* nl = std::memchr(data + pos, '\n', size - pos);
    std::size_t end =
        nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : size;
    std::size_t len = end - pos;
    // The length test keeps data[end - 1] inside this line; for an empty line it would be the
    // previous line's "\n", or lie before the text.
    if (len > 0 && data[end - 1] == '\r') --len;
    starts.push_back(pos);
    lengths.push_back(len);
    // Without a final "\n" this becomes size + 1, which also ends the loop.
    pos = end + 1;
  }
}

}  // namespace

Line_Source::Line_Source(std::string text, std::string file_name)
    : text_(std::move(text)), file_name_(std::move(file_name)) {
  // The index holds offsets, not pointers, so it stays right when the object is copied or moved;
  // it must be rebuilt whenever text_ changes.
  index_lines(text_, starts_, lengths_);
}

// The source is reset before the file is opened, so a failed load leaves no lines of an earlier
// text, yet keeps the new name for error reports.
bool Line_Source::load(const std::string& path) {
  *this = Line_Source();
  file_name_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  text_ = std::move(content).str();
  index_lines(text_, starts_, lengths_);
  return true;
}

// Counts line ends too: after the first line of "a\r\nbb\n" the next start is 3 of 6 bytes, so 3
// remain.
std::size_t Line_Source::remaining_bytes() const {
  if (at_end()) return 0;
  return text_.size() - starts_[static_cast<std::size_t>(cursor_)];
}

bool Line_Source::next(std::string_view& line) {
  if (at_end()) {
    line = {};
    return false;
  }
  // cursor_ is the number of lines taken, so it is at once the 0-based index of the next line and
  // the 1-based number of the last one.
  const auto k = static_cast<std::size_t>(cursor_++);
  line = std::string_view(text_).substr(starts_[k], lengths_[k]);
  return true;
}

std::string_view Line_Source::line(int number) const {
  if (number < 1 || number > line_count()) return {};
  const auto k = static_cast<std::size_t>(number - 1);
  return std::string_view(text_).substr(starts_[k], lengths_[k]);
}

// A negative n counts as 0, so this cannot move the cursor forward.
void Line_Source::back(int n) { cursor_ = std::max(0, cursor_ - std::max(n, 0)); }

void Line_Source::seek(int number) { cursor_ = std::clamp(number, 0, line_count()); }

namespace {

// The reader lives for one call, and the unread rest of its last line goes with it. Values read
// before a failure stay in the span; an empty span takes no line.
template <class T>
bool read_free(Line_Source& source, std::span<T> values, Read_Fault& fault) {
  fault = {};
  Free_Value_Reader reader(source);
  for (T& v : values)
    if (!reader.next(v, fault)) return false;
  return true;
}

}  // namespace

template <class T>
bool Free_Value_Reader::take(T& value, Read_Fault& fault) {
  std::string_view item;
  // Items are taken from the current line until it has none left, then the next line is fetched; a
  // blank line yields no item and simply leads to another fetch.
  for (;;) {
    if (have_line_) {
      // Next_List_Item moves pos_ on, so the position before the item is kept to work out its
      // column.
      const std::size_t before = pos_;
      if (text::Next_List_Item(line_, pos_, item)) {
        bool ok;
        if constexpr (std::is_same_v<T, float>)
          ok = text::Parse_Real(item, value);
        else
          ok = text::Parse_Integer(item, value);
        if (ok) {
          ++count_;
          return true;
        }
        fault = {};
        fault.kind = Read_Fault::bad_value;
        fault.line = source_.line_number();
        fault.index = count_;
        // Blanks and tabs before the item are not part of its column: for "  x" read from position
        // 0, start becomes 2 and the column 3.
        std::size_t start = before;
        while (start < line_.size() && (line_[start] == ' ' || line_[start] == '\t')) ++start;
        fault.column = static_cast<int>(start) + 1;
        fault.text = std::string(item.substr(0, 132));
        return false;
      }
    }
    if (!source_.next(line_)) {
      // Makes rest() return an empty view instead of cutting the now empty line_ at an old pos_,
      // which would throw.
      have_line_ = false;
      fault = {};
      fault.kind = Read_Fault::end_of_file;
      fault.line = source_.line_number();
      fault.index = count_;
      return false;
    }
    have_line_ = true;
    pos_ = 0;
  }
}

bool Free_Value_Reader::next(float& value, Read_Fault& fault) { return take(value, fault); }
bool Free_Value_Reader::next(int& value, Read_Fault& fault) { return take(value, fault); }

bool Read_Free_Values(Line_Source& source, std::span<float> values, Read_Fault& fault) {
  return read_free(source, values, fault);
}

bool Read_Free_Values(Line_Source& source, std::span<int> values, Read_Fault& fault) {
  return read_free(source, values, fault);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as the free-format reader checks it and reads it the same way:
// [sign] digits [. [digits]] or [sign] . digits, then an optional exponent
// letter (E, D, either case) with an optional sign and digits.
bool plain_number(std::string_view t) {
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  // One flag serves the digits on both sides of the point, so "5." and ".5" pass while "." and "+"
  // fail.
  bool digits = false;
  while (k < t.size() && is_digit(t[k])) ++k, digits = true;
  if (k < t.size() && t[k] == '.') {
    ++k;
    while (k < t.size() && is_digit(t[k])) ++k, digits = true;
  }
  if (!digits) return false;
  if (k < t.size() && (t[k] == 'E' || t[k] == 'e' || t[k] == 'D' || t[k] == 'd')) {
    ++k;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    bool exponent = false;
    while (k < t.size() && is_digit(t[k])) ++k, exponent = true;
    if (!exponent) return false;
  }
  // Leftover characters disqualify the word: "1.5-3" stops at the "-" and is left to the full
  // reader, which splits it into two fields.
  return k == t.size();
}

bool read_fields_exactly(std::string_view line, int line_number, std::span<float> values) {
  std::string copy(line), format;
  // One 'f' per value, so three values give "fff"; the reader derives from it the format with
  // which the same line is then read.
  std::string descriptor(values.size(), 'f');
  text::FreeFormat_Error.line_number = line_number;
  text::Read_Free_Format_Line(nullptr, copy, descriptor, format);
  if (text::FreeFormat_Error.error_code != 0) return false;
  std::vector<text::Edit_Target> targets;
  // The targets point at the caller's floats, so Read_Formatted writes the results straight into
  // values.
  for (float& v : values) targets.emplace_back(&v);
  if (!text::Read_Formatted(copy, format, targets)) {
    // The reader accepted the fields but a value does not fit a real.
    text::FreeFormat_Error.error_code = -102;
    text::Report_FindFMT_Error(copy, 0);
    const std::string where = std::to_string(line_number);
    auto& st = text::FreeFormat_Error;
    // The number is padded to six characters, so 12 gets four blanks. The size test comes first
    // because the unsigned subtraction would wrap for a longer number.
    st.report[st.report_count++] = " => Please check your input file at line: " +
                                   std::string(where.size() < 6 ? 6 - where.size() : 0, ' ') +
                                   where + " !";
    return false;
  }
  return true;
}

}  // namespace

bool Read_Real_Fields(std::string_view line, int line_number, std::span<float> values) {
  // Plain blank-separated numbers: the values the reader would build a
  // format for, read directly.  Anything else (tabs, signs that start a new
  // field, words) goes through the reader itself.
  std::size_t pos = 0, k = 0;
  bool plain = line.find('\t') == std::string_view::npos;
  // Stops once values is full, so words after the wanted fields do not force the slow path.
  while (plain && k < values.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    const std::string_view t = line.substr(start, pos - start);
    // Parsed as a double so that the range can be checked before narrowing; "1e39" goes to the
    // full reader instead of being cast.
    double d = 0;
    if (!plain_number(t) || !text::Parse_Real(t, d) ||
        std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      plain = false;
      break;
    }
    values[k++] = static_cast<float>(d);
  }
  if (plain) {
    // Reached with k short of the size when the line ran out: "  10.5  2e2 " read into three
    // values gives 10.5, 200 and 0.
    for (; k < values.size(); ++k) values[k] = 0.0f;
    // The error state is shared, so a code left by an earlier line must be cleared here as well.
    text::FreeFormat_Error.error_code = 0;
    text::FreeFormat_Error.line_number = line_number;
    return true;
  }
  // Starts again from the whole line; values already stored by the loop above do not count.
  return read_fields_exactly(line, line_number, values);
}

namespace {

// pos is the number of columns passed so far and is shared with nested groups, so a repeated group
// carries on where its last round ended. In "(10(I2,F6.0))" the first round takes columns 1-2 and
// 3-8, the second I2 starts at column 9, and 20 fields result.
bool add_items(const std::vector<text::Edit_Item>& items, int& pos,
               std::vector<Column_Field>& fields) {
  for (const auto& it : items) {
    const int repeat = std::max(it.repeat, 1);
    switch (it.code) {
      case 'I':
      case 'F':
      case 'E':
      case 'G':
      case 'A':
        if (it.width <= 0) return false;
        for (int r = 0; r < repeat; ++r) {
          // A text field moves the position but gives no numeric field.
          if (it.code != 'A')
            fields.push_back(
                {pos + 1, it.width, it.code == 'I' ? 0 : std::max(it.digits, 0), it.code == 'I'});
          pos += it.width;
        }
        break;
      case 'X':
        pos += std::max(it.width, 0);
        break;
      // Moves left by at least one column, and not before the first.
      case 'L':
        pos = std::max(0, pos - std::max(it.width, 1));
        break;
      // An absolute move: a width of 17 sets pos to 16, so the next field starts at column 17.
      case 'T':
        pos = std::max(0, it.width - 1);
        break;
      case '(':
        for (int r = 0; r < repeat; ++r)
          if (!add_items(it.group, pos, fields)) return false;
        break;
      default:
        return false;  // "/" and literals have no place in a one-record layout
    }
  }
  return true;
}

// 1: read, 0: not a number, -1: beyond the end of the line.
int read_field(std::string_view line, const Column_Field& f, bool pad, double& v) {
  const auto first = static_cast<std::size_t>(f.column - 1);
  // Only a field that starts past the end is missing; one that is cut short is read from the
  // characters left. With padding, the empty field goes on to the number reader.
  if (first >= line.size() && !pad) return -1;
  std::string_view field;
  if (first < line.size()) field = line.substr(first, static_cast<std::size_t>(f.width));
  if (f.integer) {
    long long i = 0;
    if (!text::Read_I(field, i)) return 0;
    v = static_cast<double>(i);
    return 1;
  }
  return text::Read_F(field, f.decimals, v) ? 1 : 0;
}

// read_field for a value that a pattern stores in single precision: a
// field beyond it ("1E39", or "1+654" with its exponent sign alone) is not
// a value (0).
int read_single(std::string_view line, const Column_Field& f, bool pad, double& v) {
  const int r = read_field(line, f, pad, v);
  // Written as a negated "<=" so that a NaN, which fails every comparison, is refused along with
  // infinities and oversized values.
  return r == 1 && !(std::fabs(v) <= std::numeric_limits<float>::max()) ? 0 : r;
}

// Leaves fault.line alone, since the line number is known only to a caller that reads from a
// source.
void bad_field(std::string_view line, const Column_Field& f, int index, int result,
               Read_Fault& fault) {
  fault.kind = result < 0 ? Read_Fault::end_of_line : Read_Fault::bad_value;
  fault.index = index;
  fault.column = f.column;
  const auto first = static_cast<std::size_t>(f.column - 1);
  fault.text = first < line.size()
                   ? std::string(line.substr(first, static_cast<std::size_t>(f.width)))
                   : std::string();
}

// A tab among the columns the first n fields of the layout take: the
// field it shifts (the first that does not end before it) is refused.
bool tab_in_fields(std::string_view line, const Column_Layout& layout, std::size_t n, int first_index,
                   Read_Fault& fault) {
  // The rightmost column over all n fields, as moves to the left can put a later field before an
  // earlier one.
  std::size_t columns = 0;
  for (std::size_t k = 0; k < n; ++k)
    columns = std::max(columns, static_cast<std::size_t>(layout.fields[k].column + layout.fields[k].width - 1));
  const int tab = text::Fixed_Column_Tab(line, columns);
  if (tab == 0) return false;
  // For (2(I2,F6.0)) and a tab in column 3, field 0 ends at column 2 and is passed, field 1 ends
  // at column 8 and is the one refused.
  std::size_t k = 0;
  while (k + 1 < n && layout.fields[k].column + layout.fields[k].width - 1 < tab) ++k;
  fault.kind = Read_Fault::bad_value;
  fault.index = first_index + static_cast<int>(k);
  fault.column = tab;
  fault.text = text::Fixed_Column_Tab_Text(tab);
  return true;
}

}  // namespace

bool Column_Layout::parse(std::string_view format) {
  fields.clear();
  text::Edit_Format f;
  if (!text::Parse_Edit_Format(format, f)) return false;
  int pos = 0;
  // Fields added before the unsupported item are dropped, so a failed parse leaves no partial
  // layout.
  if (!add_items(f.items, pos, fields)) {
    fields.clear();
    return false;
  }
  return !fields.empty();
}

bool Read_Column_Record(std::string_view line, const Column_Layout& layout,
                        std::span<double> values, Read_Fault& fault) {
  fault = {};
  const std::size_t n = std::min(values.size(), layout.fields.size());
  // Checked before the first field is read, so a refused tab leaves values untouched.
  if (tab_in_fields(line, layout, n, 0, fault)) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const int r = read_single(line, layout.fields[k], layout.pad_short_lines, values[k]);
    if (r != 1) {
      bad_field(line, layout.fields[k], static_cast<int>(k), r, fault);
      return false;
    }
  }
  return true;
}

bool Read_Column_Values(Line_Source& source, const Column_Layout& layout, std::span<double> values,
                        Read_Fault& fault) {
  fault = {};
  const std::size_t per_line = layout.fields.size();
  // Without fields no line could supply a value, and the loop would use up the source before
  // failing.
  if (per_line == 0) return values.empty();
  std::size_t got = 0;
  std::string_view line;
  while (got < values.size()) {
    if (!source.next(line)) {
      fault.kind = Read_Fault::end_of_file;
      fault.line = source.line_number();
      fault.index = static_cast<int>(got);
      return false;
    }
    // The last line may be used in part: five values at two a line take 2, 2 and 1, and the tab
    // check covers just the fields used.
    const std::size_t n = std::min(per_line, values.size() - got);
    if (tab_in_fields(line, layout, n, static_cast<int>(got), fault)) {
      fault.line = source.line_number();
      return false;
    }
    // got runs on across lines, so a fault's index counts from the start of values and not from
    // the start of the line.
    for (std::size_t k = 0; k < n; ++k, ++got) {
      const int r = read_single(line, layout.fields[k], layout.pad_short_lines, values[got]);
      if (r != 1) {
        bad_field(line, layout.fields[k], static_cast<int>(got), r, fault);
        fault.line = source.line_number();
        return false;
      }
    }
  }
  return true;
}

}  // namespace orbelin::patterns
