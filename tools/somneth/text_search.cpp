/*
 * Each function scans its text once from left to right and stores the index of a hit plus one, so
 * positions come out ascending and an empty vector means no hit.
 */
#include "tools/somneth/text_search.h"

#include "orbelin/text/string_utilities.h"

namespace tools::somneth {

std::vector<int> Word_Positions(std::string_view text, std::string_view word) {
  const std::string_view t = orbelin::text::Trim_Right(text), w = orbelin::text::Trim_Right(word);
  std::vector<int> pos;
  // Without this test a blank word would match at every position.
  if (w.empty() || w.size() > t.size()) return pos;
  for (std::size_t i = 0; i + w.size() <= t.size(); ++i)
    if (t.substr(i, w.size()) == w) pos.push_back(static_cast<int>(i + 1));
  return pos;
}

std::vector<int> Sign_Positions(std::string_view text) {
  const std::string_view t = orbelin::text::Trim_Right(text);
  std::vector<int> pos;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '+' || t[i] == '-') pos.push_back(static_cast<int>(i + 1));
  return pos;
}

std::vector<int> Char_Positions(std::string_view text, char c, int n) {
  std::vector<int> pos;
  // Here trailing blanks do count, and n may exceed the length.
  for (int i = 0; i < n && static_cast<std::size_t>(i) < text.size(); ++i)
    if (text[static_cast<std::size_t>(i)] == c) pos.push_back(i + 1);
  return pos;
}

}  // namespace tools::somneth
