#pragma once
// The edits of a template control file as the user's guide shows them: each
// text of the template and the text that replaces it, with the reason, made
// to the template and listed as "- " and "+ " lines under "! why".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace engine::console::testing {

// The lines of a text, without their newlines.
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
