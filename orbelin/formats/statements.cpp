/*
 * Recognises keyword lines by their first word, ignoring case; the two public searches share one
 * helper and differ only in a flag that chooses prefix or whole-word comparison.
 */
#include "orbelin/formats/statements.h"

#include <algorithm>

#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

int Search(std::span<const std::string> lines, int first, int last, std::string_view keyword,
           bool whole, std::string& rest) {
  // Cleared before any return, so a failed search never leaves the caller's old text in it.
  rest.clear();
  const std::string key = text::Lower_Case(text::Adjust_Left(keyword));
  // An empty key would be a prefix of every word, so it finds nothing by rule.
  if (key.empty()) return -1;
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  for (int i = std::max(first, 0); i <= end; ++i) {
    if (Is_Comment_Or_Blank(lines[i])) continue;
    const std::string word = text::Lower_Case(First_Word(lines[i]));
    // With the key "cell", the word "cells" passes the prefix test but not the whole-word one;
    // "ce" fails both, because compare then sees a shorter string.
    if (whole ? word != key : word.compare(0, key.size(), key) != 0) continue;
    rest = Text_After_First_Word(lines[i]);
    return i;
  }
  return -1;
}

}  // namespace

std::string First_Word(std::string_view line) {
  // Cut_First_Word shortens its argument, so it is given a copy.
  std::string copy(line);
  return text::Cut_First_Word(copy);
}

std::string Text_After_First_Word(std::string_view line) {
  std::string copy(line);
  text::Cut_First_Word(copy);
  return text::Adjust_Left(copy);
}

bool Is_Comment_Or_Blank(std::string_view line, char comment) {
  const std::size_t k = line.find_first_not_of(' ');
  return k == std::string_view::npos || line[k] == '!' || line[k] == comment;
}

bool Starts_Statement(std::string_view line, std::string_view keyword) {
  const std::string word = text::Lower_Case(First_Word(line));
  const std::string key = text::Lower_Case(keyword);
  return !key.empty() && word.compare(0, key.size(), key) == 0;
}

int Find_Statement(std::span<const std::string> lines, int first, int last,
                   std::string_view keyword, std::string& rest) {
  return Search(lines, first, last, keyword, false, rest);
}

int Find_Instruction(std::span<const std::string> lines, int first, int last,
                     std::string_view keyword, std::string& rest) {
  return Search(lines, first, last, keyword, true, rest);
}

}  // namespace orbelin::formats
