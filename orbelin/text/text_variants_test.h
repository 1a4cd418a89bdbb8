#pragma once
// The forms of one valid text file that users write and that every reader
// of the suite takes as the file itself: tabs where blanks separate fields,
// a line that starts with a tab, a tab after the last field of a line, a
// UTF-8 byte-order mark, Windows line ends, and all of them at once.  A
// reader's test runs its program on each form and compares what it read or
// wrote with the run on the file as it was.
//
// A tab stands in place of a blank, one character for one.  Comment lines
// (those that begin with "!" or "#") are left as they are.  A record of
// fixed columns takes no tab among its fields, whose width no reader can
// know there (one column, or as far as an editor's next tab stop): its
// readers refuse the forms marked `tabs_among_fields`, naming the line.
// Tabs_At_Stops gives the form an editor writes when it turns the blanks
// before its tab stops into tabs.
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::text::testing {

struct Text_Variant {
  std::string name;
  std::string text;
  bool tabs_among_fields = false;  // a tab before a field of a line
};

namespace variants_detail {

inline bool Comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

// Applies `change` to every line of the text (lines end at "\n").
template <class Change>
std::string Each_Line(std::string_view text, Change change) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line(text.substr(start, end - start));
    if (!Comment(line)) change(line);
    out += line;
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// The last blank of every run of blanks between two fields a tab.
inline void Tabs_Between(std::string& line) {
  for (std::size_t k = 1; k + 1 < line.size(); ++k)
    if (line[k] == ' ' && line[k + 1] != ' ' && line[k - 1] != '\t') {
      std::size_t first = k;
      while (first > 0 && line[first - 1] == ' ') --first;
      if (first > 0) line[k] = '\t';
    }
}

inline void Tab_First(std::string& line) {
  if (!line.empty() && line[0] == ' ') line[0] = '\t';
}

inline void Tab_After(std::string& line) {
  if (line.find_first_not_of(' ') != std::string::npos) line += '\t';
}

inline std::string Windows_Line_Ends(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace variants_detail

inline constexpr std::string_view Test_Byte_Order_Mark = "\xEF\xBB\xBF";

inline std::vector<Text_Variant> Valid_Variants(std::string_view text) {
  using namespace variants_detail;
  const std::string between = Each_Line(text, Tabs_Between);
  const std::string first = Each_Line(text, Tab_First);
  const std::string after = Each_Line(text, Tab_After);
  const std::string all = Each_Line(text, [](std::string& l) {
    Tabs_Between(l);
    Tab_First(l);
    Tab_After(l);
  });
  return {{"tabs between fields", between, true},
          {"a tab starting a line", first, true},
          {"a tab after the last field", after},
          {"a byte-order mark", std::string(Test_Byte_Order_Mark) + std::string(text)},
          {"Windows line ends", Windows_Line_Ends(text)},
          {"all of them", std::string(Test_Byte_Order_Mark) + Windows_Line_Ends(all), true}};
}

// The text with the blanks before each tab stop (every 8 columns) a tab,
// as editors write a file they tabify: two blanks or more, or one that more
// blanks follow; comment lines too.
inline std::string Tabs_At_Stops(std::string_view text) {
  std::string out;
  std::size_t column = 0, blanks = 0;
  bool single = false;  // one blank ends at the stop before this character
  for (char c : text) {
    if (single) out += c == ' ' ? '\t' : ' ';
    single = false;
    if (c == ' ') {
      ++blanks;
      if (++column % 8 == 0) {
        if (blanks >= 2) out += '\t';
        single = blanks == 1;
        blanks = 0;
      }
      continue;
    }
    out.append(blanks, ' ');
    blanks = 0;
    out += c;
    column = c == '\n' ? 0 : column + 1;
  }
  if (single) out += ' ';
  out.append(blanks, ' ');
  return out;
}

}  // namespace orbelin::text::testing
