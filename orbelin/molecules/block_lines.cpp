/*
 * Feeds the readers prepared lines, from a stream or from memory, and splits off numbers and
 * comments.
 */
#include "orbelin/molecules/block_lines.h"

#include <algorithm>
#include <istream>

#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace orbelin::molecules::detail {

std::string Prepare_Line(std::string_view raw) {
  // Removed while it is still the last character; blanks before it stay.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string line(raw);
  text::Tabs_As_Blanks(line);
  return text::Adjust_Left(line);
}

template <std::size_t Room>
Line_Numbers<Room>::Line_Numbers(std::string_view text) {
  text::GETNUM(text, reals, integers, count);
}

// The molecule readers hold ten numbers a line, the free-atom reader five.
template struct Line_Numbers<11>;
template struct Line_Numbers<6>;

std::string Drop_Comment(std::string_view line) {
  // Without a "!" find gives npos, and substr then takes the whole line.
  return std::string(line.substr(0, line.find('!')));
}

bool Stream_Lines::next(std::string& line) {
  std::string raw;
  if (!std::getline(in_, raw)) return false;
  line = Prepare_Line(raw);
  return true;
}

Span_Lines::Span_Lines(std::span<const std::string> lines, int& index, int last)
    : lines_(lines), index_(index), last_(std::min(last, static_cast<int>(lines.size()) - 1)) {
  // The caller's own index is corrected too.
  if (index_ < 0) index_ = 0;
}

bool Span_Lines::next(std::string& line) {
  // The first call hands out lines[index] itself; later calls step forward first.
  if (started_ && index_ <= last_) ++index_;
  started_ = true;
  if (index_ > last_) {
    // Set again on each call past the end, so with last_ = 2 the index stays at 3.
    index_ = last_ + 1;
    return false;
  }
  line = Prepare_Line(lines_[static_cast<std::size_t>(index_)]);
  return true;
}

}  // namespace orbelin::molecules::detail
