#pragma once
// The generated blocks of the user's guide (docs/user-guide.md), as the tests
// that make them read and compare them: a block NAME stands between
// "<!-- generated: NAME -->" and "<!-- end: NAME -->", and a test that makes
// it from the programs themselves fails, printing the text that belongs
// there, when the guide no longer shows what the programs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/template_edits_test.h"

namespace engine::console::testing {

// The source tree: the first folder above the calling test's fixture folder
// that holds the guide.
inline std::filesystem::path Guide_Source_Root() {
  std::filesystem::path p = std::filesystem::path(QUORVANE_TESTDATA);
  while (!p.empty() && p != p.root_path() && !std::filesystem::exists(p / "docs" / "user-guide.md")) p = p.parent_path();
  return p;
}

inline const std::string& Guide_Text() {
  static const std::string text = [] {
    std::ifstream in(Guide_Source_Root() / "docs" / "user-guide.md");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// The guide's block NAME, without the newlines that open and close it.
inline std::string Guide_Block(const std::string& name) {
  const std::string open = "<!-- generated: " + name + " -->\n", close = "<!-- end: " + name + " -->";
  const std::size_t a = Guide_Text().find(open);
  if (a == std::string::npos) return "(no block " + name + ")";
  const std::size_t b = Guide_Text().find(close, a);
  if (b == std::string::npos) return "(block " + name + " not closed)";
  std::string body = Guide_Text().substr(a + open.size(), b - a - open.size());
  while (!body.empty() && body.back() == '\n') body.pop_back();
  return body;
}

inline void Expect_Guide_Block(const std::string& name, const std::string& made) {
  EXPECT_TRUE(Guide_Block(name) == made) << "docs/user-guide.md, block " << name
                                         << ", should read:\n<!-- generated: " << name << " -->\n"
                                         << made << "\n<!-- end: " << name << " -->";
}

// A text as a fenced block of the guide.
inline std::string Fenced(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return "```text\n" + text + "\n```";
}

// Lines `first` to `last` (1-based, inclusive) of a text as a fenced block
// of the guide, numbered as the annotated example is.
inline std::string Numbered(const std::string& text, std::size_t first = 1, std::size_t last = 100000) {
  std::string out = "```text\n";
  char number[16];
  const std::vector<std::string> ls = Lines_Of(text);
  for (std::size_t n = first; n <= std::min(last, ls.size()); ++n) {
    std::snprintf(number, sizeof number, "%2zu| ", n);
    out += number + ls[n - 1] + "\n";
  }
  return out + "```";
}

// A text with the blanks (and a carriage return) at the end of each line
// taken away.
inline std::string Without_Trailing_Blanks(const std::string& text) {
  std::string out;
  for (std::string l : Lines_Of(text)) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    out += l + "\n";
  }
  return out;
}

// A row of a guide's table of the files a run leaves: the files, the
// setting that asks for them and what they hold.
struct Guide_File_Row {
  std::vector<std::string> files;
  std::string when, holds;
};

// The table of the rows ("| file | written when | holds |"), the files of
// every row added to `described`.
inline std::string Files_Table(const std::vector<Guide_File_Row>& rows, std::set<std::string>& described) {
  std::string table = "| file | written when | holds |\n|---|---|---|\n";
  for (const Guide_File_Row& r : rows) {
    std::string names;
    for (const std::string& f : r.files) {
      described.insert(f);
      names += (names.empty() ? "`" : ", `") + f + "`";
    }
    table += "| " + names + " | " + r.when + " | " + r.holds + " |\n";
  }
  table.pop_back();
  return table;
}

// A text without the blanks before it and the blanks (and a carriage
// return) after it.
inline std::string Trimmed(std::string s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  s.erase(0, a);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// A control file with one field of one line replaced: `line` is the
// line's number (1-based), `field` the index of its blank-separated field;
// the value is right-aligned in the columns from the end of the field
// before it to the end of this one.
inline std::string With_Field(const std::string& text, int line, int field, const std::string& value) {
  std::vector<std::string> ls = Lines_Of(text);
  std::string& l = ls.at(static_cast<std::size_t>(line - 1));
  std::size_t start = 0, end = 0;
  for (int f = 0; f <= field; ++f) {
    start = end;
    end = l.find(' ', l.find_first_not_of(' ', end));
    if (end == std::string::npos) end = l.size();
  }
  std::string v = value;
  if (v.size() < end - start) v.insert(0, end - start - v.size(), ' ');
  l.replace(start, end - start, v);
  std::string out;
  for (const std::string& x : ls) out += x + "\n";
  return out;
}

// The number (1-based) of the first line of `text` that begins with `head`
// (0 for none).
inline std::size_t Line_Of(const std::string& text, const std::string& head) {
  const std::vector<std::string> ls = Lines_Of(text);
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) return i + 1;
  return 0;
}

// The agreement factors of pattern n over its non-excluded points, as the
// summary gives them at the end (all -1 when it does not).
struct Summary_Fit {
  double Rp = -1.0, Rwp = -1.0, Chi2 = -1.0;
};

inline Summary_Fit Summary_Fit_Of(const std::string& sum, int n) {
  const std::string head =
      "RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:" + std::string(n < 10 ? "  " : " ") + std::to_string(n);
  Summary_Fit f;
  const std::size_t at = sum.rfind(head);
  if (at == std::string::npos) return f;
  const std::size_t rp = sum.find(" => Rp:", at);
  if (rp == std::string::npos) return f;
  std::istringstream line(sum.substr(rp + 7, 80));
  std::string word;
  line >> f.Rp >> word >> f.Rwp;
  f.Chi2 = std::stod(sum.substr(sum.find("Chi2:", rp) + 5, 10));
  return f;
}

}  // namespace engine::console::testing
