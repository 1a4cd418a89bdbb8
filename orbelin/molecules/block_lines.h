#pragma once
// Line sources of the molecule and free-atom readers: the next line of an
// open stream or of lines held in memory, prepared the same way (tabs read
// as blanks, a carriage return at the end dropped, leading blanks removed).
#include <array>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace orbelin::molecules::detail {

std::string Prepare_Line(std::string_view raw);

// The numbers of a text as GETNUM reads them, with room for Room: a reader
// gives one place more than a line may hold, so that the count tells a line
// with too many.
template <std::size_t Room>
struct Line_Numbers {
  std::array<float, Room> reals{};
  std::array<int, Room> integers{};
  int count = 0;
  explicit Line_Numbers(std::string_view text);
};
// The text before the first "!".
std::string Drop_Comment(std::string_view line);

class Line_Source {
 public:
  virtual ~Line_Source() = default;
  // The next line, prepared; false when there is none.
  virtual bool next(std::string& line) = 0;
};

class Stream_Lines final : public Line_Source {
 public:
  explicit Stream_Lines(std::istream& in) : in_(in) {}
  bool next(std::string& line) override;

 private:
  std::istream& in_;
};

// lines[index] first, then the following ones up to lines[last]; index is
// the caller's and names the line handed out last, or last + 1 once the
// lines ran out.
class Span_Lines final : public Line_Source {
 public:
  Span_Lines(std::span<const std::string> lines, int& index, int last);
  bool next(std::string& line) override;

 private:
  std::span<const std::string> lines_;
  int& index_;
  int last_;
  bool started_ = false;
};

}  // namespace orbelin::molecules::detail
