/*
 * Converts numbers to field text and back. The Format_ calls use an edit descriptor, or a plain
 * form when the format is blank; the Parse_ calls accept a text only if all of it is one number,
 * and leave the caller's variable unchanged when they return false.
 */
#include "guikit/format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace guikit {

namespace {

std::string parenthesised(std::string_view format) {
  std::string f(format);
  while (!f.empty() && f.front() == ' ') f.erase(f.begin());
  while (!f.empty() && f.back() == ' ') f.pop_back();
  // Lets callers write "F8.3" as well as "(F8.3)".
  if (f.empty() || f.front() != '(') f = "(" + f + ")";
  return f;
}

}  // namespace

std::string Format_Real(double value, std::string_view format) {
  if (orbelin::text::Trim_Spacing(format).empty()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
  }
  return orbelin::text::Write_Formatted(parenthesised(format), {value});
}

std::string Format_Integer(long value, std::string_view format) {
  if (orbelin::text::Trim_Spacing(format).empty()) return std::to_string(value);
  return orbelin::text::Write_Formatted(parenthesised(format), {static_cast<long long>(value)});
}

bool Parse_Real(std::string_view text, double& value) {
  std::string t(orbelin::text::Trim_Spacing(text));
  if (t.empty()) return false;
  // strtod knows no D exponent: "1.5D3" is read as "1.5e3", giving 1500.
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // Refuses trailing characters ("1.5 2"), overflow ("1e400") and the words "nan" and "inf", which
  // strtod itself accepts.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Parse_Integer(std::string_view text, long& value) {
  std::string t(orbelin::text::Trim_Spacing(text));
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  value = v;
  return true;
}

}  // namespace guikit
