/*
 * Reads text files line by line and looks up keywords in lines already held in memory.
 * Read_Text_Line is the common way in for counting and reading a file, so both see the same line
 * ends and tabs. The keyword functions share one search that gives the line index and the text
 * after the keyword, then differ in how they read that text and in when they move the caller's
 * start. Outcomes are reported through String_Error, a zero count or an unchanged start.
 */
#include "orbelin/text/text_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::text {

namespace {

// The search common to the four keyword operations: the index of the line
// found (or -1) and the rest after the word that holds the keyword.
int search(std::span<const std::string> lines, int start, int end, std::string_view keyword,
           char comment, std::string& rest) {
  rest.clear();
  // Left-adjusted with its length kept: leading blanks move to the end and
  // must then follow the keyword in the line.
  std::size_t lead = std::min(keyword.find_first_not_of(' '), keyword.size());
  // For " ab" the key becomes "ab ", so the line must have a blank after the match, which "abc"
  // does not.
  std::string key = Lower_Case(keyword.substr(lead)) + std::string(lead, ' ');
  // A blank key would match any line long enough, so it finds nothing.
  if (Trim_Right(key).empty()) return -1;
  // The end index is inclusive and is clamped, as is start, so a range wider than the lines is
  // accepted.
  int last = std::min(end, static_cast<int>(lines.size()) - 1);
  for (int i = std::max(start, 0); i <= last; ++i) {
    std::string line = Adjust_Left(lines[i]);
    if (line.empty() || line[0] == '!' || line[0] == comment) continue;
    // Blank-padded lines keep their padding here, so that a padded keyword
    // can match at the end of a line.
    std::string padded = line + std::string(key.size(), ' ');
    // Lower_Case keeps the length, so the position found also holds in the line with its original
    // case.
    std::size_t at = Lower_Case(padded).find(key);
    if (at == std::string::npos) continue;
    std::string from = line.substr(std::min(at, line.size()));
    // The match may be only part of a word; the remainder of that word goes too. For "cell" in
    // "Cell_par 5.0" the rest is "5.0".
    Cut_First_Word(from);
    rest = Adjust_Left(from);
    return i;
  }
  return -1;
}

}  // namespace

bool Read_Text_Line(std::istream& in, std::string& line, Tabs tabs) {
  if (!std::getline(in, line)) return false;
  // Lines ending in carriage return and line feed keep the return after getline, so it is removed
  // here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (tabs == Tabs::As_Blanks) Tabs_As_Blanks(line);
  return true;
}

void Tabs_As_Blanks(std::string& text) { std::replace(text.begin(), text.end(), '\t', ' '); }

// Gives the 1-based column of the first tab, or 0 if only blanks and tabs follow it within the
// columns. For a, b, tab, c the result is 3 with four columns and 0 with three.
int Fixed_Column_Tab(std::string_view record, std::size_t columns) {
  const std::string_view read = record.substr(0, std::min(columns, record.size()));
  const std::size_t at = read.find('\t');
  if (at == std::string_view::npos || read.find_first_not_of(" \t", at) == std::string_view::npos) return 0;
  return static_cast<int>(at) + 1;
}

std::string Fixed_Column_Tab_Text(int column) {
  return "a tab at column " + std::to_string(column) +
         ", among the fixed columns of the record: a tab has no known width there; write blanks in its place";
}

void Skip_Byte_Order_Mark(std::istream& in) {
  if (in.rdstate() != std::ios::goodbit) return;
  std::size_t k = 0;
  // peek gives the byte as a non-negative int, so the mark's character is cast to unsigned char; a
  // negative char would never match.
  while (k < Byte_Order_Mark.size() && in.peek() == static_cast<unsigned char>(Byte_Order_Mark[k])) {
    in.get();
    ++k;
  }
  if (k == Byte_Order_Mark.size()) return;
  // Only the whole mark is passed over: the bytes taken go back, and a file
  // shorter than the mark is read from its start.
  in.clear();
  for (; k > 0; --k) in.unget();
}

std::string_view Without_Byte_Order_Mark(std::string_view text) {
  return text.substr(0, Byte_Order_Mark.size()) == Byte_Order_Mark ? text.substr(Byte_Order_Mark.size()) : text;
}

int Count_File_Lines(const std::string& file_name, std::string_view marker) {
  // With an error code exists does not throw; a file that is missing or cannot be opened counts as
  // 0 lines.
  std::error_code ec;
  if (!std::filesystem::exists(file_name, ec)) return 0;
  Text_Input in(file_name);
  if (!in) return 0;
  std::string mark = Upper_Case(Trim_Right(marker));
  int count = 0;
  std::string record;
  while (Read_Text_Line(in, record)) {
    if (!mark.empty()) {
      std::string line = Upper_Case(Adjust_Left(record));
      // The marker is compared without regard to case at the first non-blank character, and its
      // line is not counted.
      if (line.compare(0, mark.size(), mark) == 0) break;
    }
    ++count;
  }
  return count;
}

void Read_File_Lines(const std::string& file_name, int n, std::vector<std::string>& lines) {
  Init_Err_String();
  // The vector has n entries even when the file is missing or shorter; those not read stay empty.
  lines.assign(std::max(n, 0), std::string());
  std::error_code ec;
  Text_Input in;
  if (std::filesystem::exists(file_name, ec)) in.open(file_name);
  if (!in.is_open()) {
    String_Error.set("The file" + std::string(Trim_Right(file_name)) + " does not exist ");
    return;
  }
  std::string record;
  for (int i = 0; i < n && Read_Text_Line(in, record); ++i)
    lines[i] = std::string(Trim_Right(record));
}

void Find_Key_Text(std::span<const std::string> lines, int& start, int end,
                   std::string_view keyword, std::string& rest, char comment) {
  int found = search(lines, start, end, keyword, comment, rest);
  // The start becomes the line found, not the one after it, so going on to a further match means
  // starting at start + 1. Without a match it stays as it was.
  if (found >= 0) start = found;
}

void Find_Key_Numbers_Text(std::span<const std::string> lines, int& start, int end,
                           std::string_view keyword, std::string& rest, std::span<float> reals,
                           std::span<int> integers, int& count, char comment) {
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  count = 0;
  int found = search(lines, start, end, keyword, comment, rest);
  if (found < 0) return;
  start = found;
  // A keyword with nothing after it still moves start, with a count of 0.
  if (rest.empty()) return;
  GETNUM(rest, reals, integers, count);
  if (count < 1) {
    std::fill(reals.begin(), reals.end(), 0.0f);
    std::fill(integers.begin(), integers.end(), 0);
  }
}

void Find_Key_Numbers(std::span<const std::string> lines, int& start, int end,
                      std::string_view keyword, std::span<float> reals, std::span<int> integers,
                      int& count, char comment, std::string* rest) {
  count = 0;
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  std::string text;
  int found = search(lines, start, end, keyword, comment, text);
  if (rest != nullptr) *rest = text;
  if (found < 0) return;
  GETNUM(text, reals, integers, count);
  // Here start moves only if the numbers were read without an error, unlike in
  // Find_Key_Numbers_Text.
  if (!String_Error.flag) start = found;
}

void Find_Key_Values_Sigma(std::span<const std::string> lines, int& start, int end,
                           std::string_view keyword, std::span<float> values,
                           std::span<float> sigmas, int& count, char comment) {
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  std::string text;
  int found = search(lines, start, end, keyword, comment, text);
  if (found < 0) return;
  const Status read = detail::Values_Sigma_From_Line(text, values, sigmas, count);
  Set_From(String_Error, read);
  // The status is copied to String_Error first, and a failed read leaves start where it was.
  if (read.ok()) start = found;
}

bool Same_File(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a == b) return true;
  std::error_code ec;
  // Two existing files are compared as files, so different names or links to the same one count as
  // equal.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  // A relative name not yet there keeps its form under weakly_canonical
  // ("x" and "./x" differ): both are made absolute first.
  const auto whole = [&ec](const std::string& name) { return fs::weakly_canonical(fs::absolute(name, ec), ec); };
  return whole(a) == whole(b);
}

}  // namespace orbelin::text
