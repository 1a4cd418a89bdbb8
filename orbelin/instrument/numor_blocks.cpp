#include "orbelin/instrument/numor_blocks.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "orbelin/instrument/numor_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

std::string Numor_Line(std::string_view line) {
  std::string s(line.substr(0, Numor_Line_Length));
  s.resize(Numor_Line_Length, ' ');
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

// Splits at line feeds and drops one carriage return before each, so both common line endings give
// the same lines. A line feed at the very end adds no extra line, but an empty line in the middle
// is kept as 80 blanks. Empty content gives no lines.
Numor_Text Numor_Text_From(std::string_view content, std::string file, int first_line) {
  Numor_Text text;
  text.file = std::move(file);
  text.first_line = first_line;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    // This must be worked out before end is replaced below, because npos is what marks a last line
    // without a line feed.
    std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.lines.push_back(Numor_Line(line));
    pos = next;
  }
  return text;
}

bool Load_Numor_Text(const std::string& path, Numor_Text& text) {
  // Resetting first means a failed load leaves no old lines behind, only the path for messages. A
  // file that opens but is empty still counts as loaded, with zero lines.
  text = Numor_Text{};
  text.file = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return false;
  text = Numor_Text_From(all.str(), path);
  return true;
}

// The letter's position in Block_Letters is the returned type, so that string and Block_Type must
// keep the same order. Case matters, and columns after the tenth are not looked at.
int Marker_Type(std::string_view line) {
  if (line.size() < 10) return -1;
  const char c = line[0];
  const std::size_t t = Block_Letters.find(c);
  if (t == std::string_view::npos) return -1;
  for (std::size_t i = 1; i < 10; ++i)
    if (line[i] != c) return -1;
  return static_cast<int>(t);
}

Block_Counts Count_Blocks(std::span<const std::string> lines) {
  Block_Counts counts{};
  for (const std::string& line : lines) {
    const int t = Marker_Type(line);
    if (t >= 0) ++counts[static_cast<std::size_t>(t)];
  }
  return counts;
}

Block_Positions Locate_Blocks(std::span<const std::string> lines) {
  Block_Positions pos;
  const int n = static_cast<int>(lines.size());
  Block_Span* open = nullptr;
  for (int i = 0; i < n; ++i) {
    const int t = Marker_Type(lines[static_cast<std::size_t>(i)]);
    if (t < 0) continue;
    // The open block is closed before the push_back below, which may move the elements of the same
    // list and leave this pointer dangling. For markers at 1 and 2 the first block gets last = 1,
    // its own marker line.
    if (open != nullptr) open->last = i - 1;
    auto& list = pos.blocks[static_cast<std::size_t>(t)];
    list.push_back({i, -1});
    open = &list.back();
  }
  // The final block runs to the end of the lines. Lines before the first marker belong to no
  // block.
  if (open != nullptr) open->last = n - 1;
  return pos;
}

std::string Text_Columns(std::string_view text, int a, int b) {
  if (b < a || b < 1) return {};
  // Raising a also shortens the result: a = -1 with b = 3 gives three characters, not five.
  if (a < 1) a = 1;
  std::string s;
  const auto from = static_cast<std::size_t>(a - 1);
  if (from < text.size()) s = std::string(text.substr(from, static_cast<std::size_t>(b - a + 1)));
  s.resize(static_cast<std::size_t>(b - a + 1), ' ');
  return s;
}

namespace {

// "line 17 of file /x"
std::string file_line(const Numor_Text& text, int index) {
  return "line " + std::to_string(text.first_line + index) + ", file: " + text.file;
}

std::string block_name(const Numor_Text& text, int type, int first) {
  return std::string(1, Block_Letters[static_cast<std::size_t>(type)]) + " block at line " +
         std::to_string(text.first_line + first);
}

// The result is always false, so a caller can record the message and leave in one statement.
bool fail(std::string message) {
  Instrm_Error.set(message);
  return false;
}

// Here first is the marker line, used to name the block, and index is the line holding the field.
// Column 33 with width 16 is reported as 33-48.
bool bad_field(const Numor_Text& text, int type, int first, int index, int column, int width,
               std::string_view field) {
  return fail(" Not a number in the " + block_name(text, type, first) + ": columns " +
              std::to_string(column) + "-" + std::to_string(column + width - 1) + " ('" +
              std::string(text::Trim_Right(text::Adjust_Left(field))) + "'), " +
              file_line(text, index));
}

// An integer field of a line; false when it is not a 4-byte integer.
bool int_field(std::string_view line, int column, int width, int& value) {
  // Parsing into a wider type lets the range be tested before narrowing, so 3000000000 in a
  // ten-column field is refused instead of wrapping. On failure value is left as it was.
  long long v = 0;
  const std::string field = Text_Columns(line, column, column + width - 1);
  if (!text::Read_I(field, v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(v);
  return true;
}

// Works in double so that infinities, NaN and magnitudes beyond float are refused before the cast.
// The 8 is the count of implied decimals: 12500000 without a point reads as 0.125.
bool real_field(std::string_view line, int column, int width, float& value) {
  double v = 0;
  const std::string field = Text_Columns(line, column, column + width - 1);
  if (!text::Read_F(field, 8, v) || !std::isfinite(v) ||
      std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  value = static_cast<float>(v);
  return true;
}

// There is no range check here; callers pass indices that start_block has already bounded.
const std::string& line_at(const Numor_Text& text, int i) {
  return text.lines[static_cast<std::size_t>(i)];
}

bool blank_text(std::string_view s) { return text::Trim_Right(s).empty(); }

// The common start: the block's range, its marker and, except for V, the
// header fields it uses.
bool start_block(const Numor_Text& text, int type, int first, int last, int header_fields,
                 Numor_Block& block) {
  // Indexed by type, so the entries must stay in Block_Type order.
  static constexpr const char* bad_block[] = {
      " A bad Block R-Type has been found", " A bad Block A-Type has been found",
      " A bad Block S-Type has been found", " A bad Block F-Type has been found",
      " A bad Block I-Type has been found", " A bad Block J-Type has been found",
      " A bad Block V-Type has been found"};
  // Clears what an earlier read left, so one Numor_Block can be reused. After a later failure it
  // may hold part of the new block.
  block = Numor_Block{};
  block.type = type;
  const int n = static_cast<int>(text.lines.size());
  // The range tests come before the marker test, so line_at is reached only with a valid first.
  // Later steps index lines up to last on the strength of this check.
  if (first < 0 || first >= n || last < first || last >= n ||
      Marker_Type(line_at(text, first)) != type) {
    std::string where = first >= 0 && first < n ? " (" + file_line(text, first) + ")"
                                                : " (no such line, file: " + text.file + ")";
    return fail(bad_block[type] + where);
  }
  // V stops here, since the line after its marker is text and must not be parsed as numbers.
  if (header_fields == 0) return true;
  if (first + 1 > last)
    return fail(std::string(type == Block_R ? "  " : " ") +
                "Impossible to read a line for this block! (the " + block_name(text, type, first) +
                " has no header line, " + file_line(text, first) + ")");
  const std::string& h = line_at(text, first + 1);
  // Field f starts at column 8 * f + 1, so the third one covers columns 17-24.
  for (int f = 0; f < header_fields; ++f) {
    int v = 0;
    if (!int_field(h, 8 * f + 1, 8, v))
      return bad_field(text, type, first, first + 1, 8 * f + 1, 8,
                       Text_Columns(h, 8 * f + 1, 8 * f + 8));
    block.header[static_cast<std::size_t>(f)] = v;
  }
  return true;
}

// The t text lines after the header, which must lie inside the block.
bool read_text(const Numor_Text& text, int type, int first, int last, int t, Numor_Block& block) {
  if (t <= 0) return true;
  // The last text line would be at first + 1 + t. With first = 0, t = 3 and last = 3 that is 4,
  // past the block, and the message reports the 2 lines that do follow. The sum is long long
  // because t comes from the file and may be near the int limit.
  if (static_cast<long long>(first) + 1 + t > last)
    return fail(std::string(type == Block_R ? "  " : " ") +
                "Impossible to read a line for this block! (the " + block_name(text, type, first) +
                " announces " + std::to_string(t) + " text lines, " +
                std::to_string(last - first - 1) + " follow, " + file_line(text, last) + ")");
  block.text.assign(text.lines.begin() + first + 2, text.lines.begin() + first + 2 + t);
  return true;
}

// T chooses the parser: float goes to real_field, int to int_field. Call it only after read_text
// has succeeded with the same t, which guarantees that data is at most last + 1.
template <class T>
bool read_values(const Numor_Text& text, int type, int first, int last, int t, int per_line,
                 int width, std::vector<T>& values, Numor_Block& block) {
  const int n = block.header[0];
  const int data = first + 2 + (t > 0 ? t : 0);  // first data line
  // Rounds up to whole lines: 12 values at 5 a line need (12 + 4) / 5 = 3.
  const long long need = n > 0 ? (static_cast<long long>(n) + per_line - 1) / per_line : 0;
  if (data + need - 1 > last)
    return fail(" Impossible to read a line for this block! (the " + block_name(text, type, first) +
                " announces " + std::to_string(n) + " values on " + std::to_string(need) +
                " lines, " + std::to_string(last >= data ? last - data + 1 : 0) + " follow, " +
                file_line(text, last) + ")");
  // Lines after the announced ones may only be blank (the padding of some files).
  for (int i = data + static_cast<int>(need); i <= last; ++i)
    if (!blank_text(line_at(text, i)))
      return fail(" Extra data lines in the " + block_name(text, type, first) + " after " +
                  std::to_string(n > 0 ? n : 0) + " values: " + file_line(text, i));
  // Returning only after the loop above means that a block announcing no values is still refused
  // if it has non-blank data lines.
  if (n <= 0) return true;
  block.n_values = n;
  // The line check above has already limited n to what the block's lines can hold, so a huge count
  // in the header fails before memory is taken for it.
  values.assign(static_cast<std::size_t>(n), T{});
  std::size_t k = 0;
  for (int i = data; i < data + need; ++i) {
    const std::string& line = line_at(text, i);
    for (int f = 0; f < per_line; ++f) {
      const int column = f * width + 1;
      // Reached only on the last data line, once all n values are stored. With n = 4 and five
      // fields a line, columns 65-80 must then be blank.
      if (k >= values.size()) {
        if (!blank_text(Text_Columns(line, column, column + width - 1)))
          return fail(" Extra values in the " + block_name(text, type, first) + " after " +
                      std::to_string(n) + " values: columns " + std::to_string(column) + "-" +
                      std::to_string(column + width - 1) + ", " + file_line(text, i));
        continue;
      }
      bool ok;
      if constexpr (std::is_same_v<T, float>)
        ok = real_field(line, column, width, values[k]);
      else
        ok = int_field(line, column, width, values[k]);
      if (!ok)
        return bad_field(text, type, first, i, column, width,
                         Text_Columns(line, column, column + width - 1));
      ++k;
    }
  }
  return true;
}

}  // namespace

bool Read_Block_R(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_R, first, last, 3, block)) return false;
  return read_text(text, Block_R, first, last, block.header[1], block);
}

bool Read_Block_A(const Numor_Text& text, int first, int last, Numor_Block& block,
                  std::size_t text_length) {
  if (!start_block(text, Block_A, first, last, 2, block)) return false;
  const int t = block.header[1];
  if (!read_text(text, Block_A, first, last, t, block)) return false;
  const int c = block.header[0];
  // Kept as announced, even when zero or negative, whereas n_values is set only for a positive
  // count.
  block.n_chars = c;
  if (c <= 0) return true;
  const int data = first + 2 + (t > 0 ? t : 0);
  // 81 characters need (81 + 79) / 80 = 2 lines. Whole lines are joined below, so chars is not cut
  // at c.
  const long long m = (static_cast<long long>(c) + 79) / 80;
  if (data + m - 1 > last)
    return fail(" Impossible to read a line for this block! (the " +
                block_name(text, Block_A, first) + " announces " + std::to_string(c) +
                " characters on " + std::to_string(m) + " lines, " +
                std::to_string(last >= data ? last - data + 1 : 0) + " follow, " +
                file_line(text, last) + ")");
  std::string s;
  for (int i = data; i < data + m; ++i) {
    // When text_length leaves room for it, the line feed stands behind the line's own blanks and
    // shields them from the trim on the next pass. Two lines then give 81 and finally 162
    // characters.
    s = std::string(text::Trim_Right(s)) + line_at(text, i) + '\n';
    if (s.size() > text_length) s.resize(text_length);
  }
  block.chars = std::move(s);
  return true;
}

// The text count is the fifth header field here, not the second as in the other types with a
// header.
bool Read_Block_S(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_S, first, last, 6, block)) return false;
  return read_text(text, Block_S, first, last, block.header[4], block);
}

bool Read_Block_F(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_F, first, last, 2, block)) return false;
  const int t = block.header[1];
  if (!read_text(text, Block_F, first, last, t, block)) return false;
  return read_values(text, Block_F, first, last, t, 5, 16, block.rvalues, block);
}

bool Read_Block_I(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_I, first, last, 2, block)) return false;
  const int t = block.header[1];
  if (!read_text(text, Block_I, first, last, t, block)) return false;
  return read_values(text, Block_I, first, last, t, 10, 8, block.ivalues, block);
}

bool Read_Block_J(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_J, first, last, 2, block)) return false;
  const int t = block.header[1];
  if (!read_text(text, Block_J, first, last, t, block)) return false;
  return read_values(text, Block_J, first, last, t, 8, 10, block.ivalues, block);
}

bool Read_Block_V(const Numor_Text& text, int first, int last, Numor_Block& block) {
  if (!start_block(text, Block_V, first, last, 0, block)) return false;
  // The copy skips the marker and includes last; a V block made of its marker alone gives no text.
  block.text.assign(text.lines.begin() + first + 1, text.lines.begin() + last + 1);
  return true;
}

// The spans are plain indices, so positions must come from Locate_Blocks on the lines of this same
// text. type is used as an index directly and must be a Block_Type value; only number is checked.
bool Read_Numor_Block(const Numor_Text& text, const Block_Positions& positions, int type,
                      int number, Numor_Block& block, std::size_t text_length) {
  const auto& list = positions.blocks[static_cast<std::size_t>(type)];
  if (number < 1 || number > static_cast<int>(list.size())) {
    // No reader runs on this path, so the block is cleared here to drop old results.
    block = Numor_Block{};
    return fail(" Block " + std::string(1, Block_Letters[static_cast<std::size_t>(type)]) +
                std::to_string(number) + " missing (the numor has " + std::to_string(list.size()) +
                " such blocks), file: " + text.file);
  }
  const Block_Span& span = list[static_cast<std::size_t>(number - 1)];
  switch (type) {
    case Block_R:
      return Read_Block_R(text, span.first, span.last, block);
    case Block_A:
      return Read_Block_A(text, span.first, span.last, block, text_length);
    case Block_S:
      return Read_Block_S(text, span.first, span.last, block);
    case Block_F:
      return Read_Block_F(text, span.first, span.last, block);
    case Block_I:
      return Read_Block_I(text, span.first, span.last, block);
    case Block_J:
      return Read_Block_J(text, span.first, span.last, block);
    default:
      return Read_Block_V(text, span.first, span.last, block);
  }
}

}  // namespace orbelin::instrument
