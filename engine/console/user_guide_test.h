#pragma once
// The generated blocks of the user's guide (docs/user-guide.md), as the tests
// that make them read and compare them: a block NAME stands between
// "<!-- generated: NAME -->" and "<!-- end: NAME -->", and a test that makes
// it from the programs themselves fails, printing the text that belongs
// there, when the guide no longer shows what the programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

inline std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

// An edit of a template the guide shows: the text `from` of the template
// becomes `to`; `why` (may be empty) heads it in the guide.
struct Template_Edit {
  const char* why;
  std::string from, to;
};

// Applies the edits to `text` in order (each `from` must be found: a failed
// expectation names it) and returns the guide's block of them: "! why",
// then "- " before each line taken out and "+ " before each line put in.
inline std::string Apply_Template_Edits(std::string& text, const std::vector<Template_Edit>& edits) {
  std::string shown;
  for (const Template_Edit& e : edits) {
    const std::size_t at = text.find(e.from);
    EXPECT_NE(at, std::string::npos) << "not in the template: " << e.from;
    if (at == std::string::npos) continue;
    text.replace(at, e.from.size(), e.to);
    if (*e.why != '\0') shown += "! " + std::string(e.why) + "\n";
    for (const std::string& l : Lines_Of(e.from)) shown += "- " + l + "\n";
    for (const std::string& l : Lines_Of(e.to)) shown += "+ " + l + "\n";
  }
  return shown;
}

}  // namespace engine::console::testing
