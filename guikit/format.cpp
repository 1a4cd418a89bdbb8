#include "guikit/format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "orbelin/text/edit_descriptors.h"

namespace guikit {

namespace {

std::string parenthesised(std::string_view format) {
  std::string f(format);
  while (!f.empty() && f.front() == ' ') f.erase(f.begin());
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (f.empty() || f.front() != '(') f = "(" + f + ")";
  return f;
}

std::string trimmed(std::string_view text) {
  std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  std::size_t b = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(a, b - a + 1));
}

}  // namespace

std::string Trim_Left(std::string_view text) {
  std::size_t a = text.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(text.substr(a));
}

std::string Format_Real(double value, std::string_view format) {
  if (trimmed(format).empty()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
  }
  return orbelin::text::Write_Formatted(parenthesised(format), {value});
}

std::string Format_Integer(long value, std::string_view format) {
  if (trimmed(format).empty()) return std::to_string(value);
  return orbelin::text::Write_Formatted(parenthesised(format), {static_cast<long long>(value)});
}

bool Parse_Real(std::string_view text, double& value) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Parse_Integer(std::string_view text, long& value) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  value = v;
  return true;
}

}  // namespace guikit
