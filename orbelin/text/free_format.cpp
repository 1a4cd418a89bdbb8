#include "orbelin/text/free_format.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "orbelin/text/string_utilities.h"

namespace orbelin::text {

const std::array<std::string_view, 15> FindFMT_Messages = {
    "FindFMT: error reading the data line, number:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

namespace {

constexpr int kind_integer = -1;
constexpr int kind_real = -2;

std::string right_number(long long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string report_line(std::string text) {
  if (text.size() > Free_Format_State::report_length) text.resize(Free_Format_State::report_length);
  return text;
}

// Adds a report line after those in use; a full report keeps its first four
// lines and the newest one.
void add_report_line(const std::string& text) {
  auto& st = FreeFormat_Error;
  if (st.report_count < Free_Format_State::max_report_lines) ++st.report_count;
  st.report[st.report_count - 1] = report_line(text);
}

bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void fail(int code, int column, int& bad_column) {
  FreeFormat_Error.error_code = code;
  bad_column = column;
}

// FindFMT's error report: the message, the line and the caret, then the
// line number.
void report_and_locate(std::string_view line, int column) {
  Report_FindFMT_Error(line, column);
  add_report_line(" => Please check your input file at line: " +
                  right_number(FreeFormat_Error.line_number, 6) + " !");
}

// The numbers that follow column `col` of the line, up to its end or to the
// first item that is no number (the text of a comment after the values).
int count_numbers_left(std::string_view line, int col) {
  int count = 0;
  std::size_t k = static_cast<std::size_t>(col);
  for (;;) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    if (k >= line.size()) return count;
    const std::size_t end = line.find_first_of(" \t", k);
    const std::string item(line.substr(k, end == std::string_view::npos ? std::string_view::npos : end - k));
    char* stop = nullptr;
    std::strtod(item.c_str(), &stop);
    if (stop == item.c_str() || *stop != '\0') return count;
    ++count;
    k = end == std::string_view::npos ? line.size() : end;
  }
}

}  // namespace

void Init_Free_Format_Reader(int line_number) {
  FreeFormat_Error.line_number = line_number;
  FreeFormat_Error.report_count = 0;
  for (auto& r : FreeFormat_Error.report) r.clear();
}

void Add_Line_Count(int n) { FreeFormat_Error.line_number += n; }

void Report_FindFMT_Error(std::string_view line, int column) {
  auto& st = FreeFormat_Error;
  const int code = st.error_code;
  st.report_count = 1;
  if (code < -1) {
    st.report[0] = report_line(" " + std::string(Trim_Right(FindFMT_Messages[0])) +
                               right_number(-static_cast<long long>(code) - 100, 4));
  } else if (code >= 1 && code <= 12) {
    st.report[0] = report_line(" " + std::string(Trim_Right(FindFMT_Messages[code + 2])));
  } else {
    st.report[0] = report_line(" FMT decode error number:" + right_number(code, 2));
  }
  std::string_view t = Trim_Right(line);
  std::size_t last = t.empty() ? 1 : t.size();
  std::string shown(line.substr(0, std::min(last, line.size())));
  shown.resize(last, ' ');
  const bool quoted = last <= 129;
  st.report_count = 2;
  st.report[1] = report_line(quoted ? " '" + shown + "'" : " " + shown);
  if (column >= 1) {
    st.report_count = 3;
    std::string caret;
    if (quoted && column == 1) {
      caret = "  ^----";
    } else {
      std::size_t run = quoted ? static_cast<std::size_t>(column) : static_cast<std::size_t>(column) - 1;
      run = std::min(run, Free_Format_State::report_length);
      caret = " " + std::string(run, '-') + "^";
    }
    st.report[2] = report_line(caret);
  }
}

int Next_Field_Kind(std::string_view descriptor, int& position) {
  ++position;
  if (position > static_cast<int>(descriptor.size())) return 0;
  char c = descriptor[position - 1];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'I') return kind_integer;
  if (c == 'F') return kind_real;
  if (c >= '1' && c <= '9') return c;
  if (c >= 'A' && c <= 'E') return '0' + 10 + (c - 'A');
  FreeFormat_Error.error_code = 6;
  return 0;
}

void Scan_Text_Field(int& kind, std::string& line, int length, int& column, int& count,
                     int& bad_column) {
  const int max_width = kind - '0';
  count = 0;
  auto at = [&](int col) { return col < static_cast<int>(line.size()) ? line[col] : ' '; };
  if (column >= 2) {
    char c = at(column);
    if (c != ' ' && c != '\t') {
      fail(10, column + 1, bad_column);
      return;
    }
    ++column;
    count = 1;
  }
  while (column < length && at(column) == ' ') {
    ++column;
    ++count;
  }
  int width = 0;
  while (column < length && width < max_width && at(column) != ' ' && at(column) != '\t') {
    ++column;
    ++width;
  }
  if (width == 0) {
    fail(8, column + 1, bad_column);
    return;
  }
  kind = '0' + width;
}

namespace {

// One number field as it is scanned: the line up to `length`, the column
// reached, the width so far, and the signs and point seen.
struct Number_Scan {
  std::string& line;
  int length;
  int& column;
  int& count;
  int& bad_column;
  bool real;
  bool sign = false;
  bool point = false;
};

bool refuse(Number_Scan& s, int code, int column) {
  fail(code, column, s.bad_column);
  return false;
}

// Leading blanks and signs, up to the first significant character (into
// `first`, with `significant` set); false on a fault.
bool scan_leading(Number_Scan& s, char& first, bool& significant) {
  while (s.column < s.length) {
    char c = s.line[s.column];
    if (c == '\t') {
      // A tab among the blanks before a number (in column 1 too) is one more
      // blank: replaced so that the caller's read skips it.  Ending the field
      // there instead would give a field of blanks, read as 0, and lose the
      // number after the tab without an error.
      if (!s.sign) {
        s.line[s.column] = ' ';
        ++s.column;
        ++s.count;
        continue;
      }
      if (s.sign) return refuse(s, 12, s.column + 1);
      break;
    }
    if (c == ' ') {
      if (s.sign) return refuse(s, 12, s.column + 1);
      ++s.column;
      ++s.count;
      continue;
    }
    // A second sign: no reader takes "--1" or "+-1" as a number.
    if (is_sign(c) && s.sign) return refuse(s, 4, s.column + 1);
    ++s.column;
    ++s.count;
    if (is_sign(c)) {
      s.sign = true;
      continue;
    }
    first = c;
    significant = true;
    break;
  }
  return true;
}

// The first significant character of a field that began at `start`.
bool check_first(Number_Scan& s, char first, int start) {
  if (start >= 2 && s.count == 1) return refuse(s, 10, s.column);
  if (first == '.') {
    if (!s.real) return refuse(s, 3, s.column);
    s.point = true;
  } else if (is_exponent_letter(first)) {
    return refuse(s, s.real ? 11 : 5, s.column);
  } else if (!is_digit(first)) {
    return refuse(s, 7, s.column);
  }
  return true;
}

// What the rest of a number has shown: digits before an exponent letter,
// the letter, digits after it.
struct Number_Body {
  bool mantissa_digit;
  bool exponent = false;
  bool exponent_digit = false;
};

enum class Body_Step { next, end, fault };

// One character of the rest of the number after `previous`.
Body_Step scan_body_character(Number_Scan& s, Number_Body& b, char c, char previous) {
  const int at = s.column + 1;
  const auto fault = [&](int code) {
    refuse(s, code, at);
    return Body_Step::fault;
  };
  if (c == '.') {
    if (s.point || b.exponent) return fault(4);
    if (!s.real) return fault(3);
    s.point = true;
  } else if (c == ' ' || c == '\t') {
    if (is_sign(previous)) return fault(12);
    return Body_Step::end;
  } else if (is_sign(c)) {
    if (is_sign(previous)) return fault(4);
    if (!(s.real && is_exponent_letter(previous)))
      return Body_Step::end;  // the sign begins the next field
  } else if (is_exponent_letter(c)) {
    if (is_sign(previous)) return fault(11);
    if (c == previous) return fault(4);
    if (!s.real) return fault(5);
    if (b.exponent) return fault(4);
    if (!b.mantissa_digit) return fault(12);
    b.exponent = true;
  } else if (is_digit(c)) {
    (b.exponent ? b.exponent_digit : b.mantissa_digit) = true;
  } else {
    return fault(7);
  }
  return Body_Step::next;
}

// The rest of the number.  Beyond the character checks, the field must be
// a number the caller's read accepts: digits before an exponent letter, no
// exponent in an integer field, nothing but a sign and digits after the
// exponent letter and at least one digit there.
bool scan_body(Number_Scan& s, char first) {
  Number_Body b{is_digit(first)};
  while (s.column < s.length) {
    const Body_Step step = scan_body_character(s, b, s.line[s.column], s.line[s.column - 1]);
    if (step == Body_Step::fault) return false;
    if (step == Body_Step::end) break;
    ++s.column;
    ++s.count;
  }
  // The end of the line after a sign is as a blank after it; an exponent
  // letter needs digits.
  if (s.column == s.length && is_sign(s.line[s.column - 1])) return refuse(s, 12, s.column + 1);
  if (b.exponent && !b.exponent_digit) return refuse(s, 11, s.column + 1);
  return true;
}

}  // namespace

void Scan_Number_Field(int kind, std::string& line, int length, int& column, int& count,
                       int& bad_column) {
  Number_Scan s{line, length, column, count, bad_column, kind == kind_real};
  const int start = column;
  count = 0;
  char first = 0;
  bool significant = false;  // first holds the first significant character
  if (!scan_leading(s, first, significant)) return;
  // Signs alone up to the end of the line are an incomplete number, as a sign
  // followed by a blank is; the caller's read would refuse or zero them.
  if (!significant && s.sign) {
    fail(12, column + 1, bad_column);
    return;
  }
  if (significant && !(check_first(s, first, start) && scan_body(s, first))) return;
  if (count == 0) fail(8, column + 1, bad_column);
}

void Append_Format_Item(int kind, int count, std::string& format, std::size_t format_length) {
  std::string item;
  if (kind == kind_integer) {
    item = "i" + std::to_string(count);
  } else if (kind == kind_real) {
    item = "f" + std::to_string(count) + ".0";
  } else if (count > 0) {
    item = "tr" + std::to_string(count) + ",a" + std::to_string(kind - '0');
  } else {
    item = "a" + std::to_string(kind - '0');
  }
  item += ',';
  if (format.size() + item.size() > format_length) {
    FreeFormat_Error.error_code = 9;
    return;
  }
  format += item;
}

void FindFMT(std::istream* unit, std::string& line, std::string_view descriptor,
             std::string& format, std::ostream* echo, std::size_t format_length,
             int unit_number) {
  auto& st = FreeFormat_Error;
  format = "()";
  st.error_code = 0;
  st.fields_found = 0;
  st.values_left = 0;
  ++st.line_number;
  std::string_view desc = Trim_Right(descriptor);
  if (desc.empty()) {
    st.error_code = 1;
    report_and_locate(line, 0);
    return;
  }
  if (unit != nullptr) {
    for (;;) {
      std::string record;
      if (!std::getline(*unit, record)) {
        if (unit->bad()) {
          st.error_code = -101;
          report_and_locate(line, 0);
          return;
        }
        st.error_code = -1;
        add_report_line(" => Non FATAL End of file !,  logical unit: " + right_number(unit_number, 4));
        return;
      }
      // Files written on Windows end their records with a carriage return.
      if (!record.empty() && record.back() == '\r') record.pop_back();
      line = record;
      if (echo != nullptr) *echo << Trim_Right(line) << '\n';
      std::string_view t = Trim_Right(line);
      if (t.empty() || line[0] == '!' || line[0] == '#') {
        ++st.line_number;
        continue;
      }
      break;
    }
  }
  // Tabs after the last field separate nothing: the line ends at its last
  // character that is neither a blank nor a tab.
  const int n = static_cast<int>(line.find_last_not_of(" \t") + 1);
  int col = 0;
  int position = 0;
  format = "(";
  auto end_with_report = [&](int column) {
    format.push_back(')');
    report_and_locate(line, column);
  };
  while (position < static_cast<int>(desc.size()) && (col < n || (n == 0 && position == 0))) {
    int kind = Next_Field_Kind(desc, position);
    if (st.error_code != 0) return end_with_report(col);
    int count = 0;
    int bad = 0;
    if (n == 0) {
      // A blank line in memory: the first field consumes nothing.
      st.error_code = 8;
      return end_with_report(1);
    }
    if (kind > 0)
      Scan_Text_Field(kind, line, n, col, count, bad);
    else
      Scan_Number_Field(kind, line, n, col, count, bad);
    if (st.error_code != 0) return end_with_report(bad);
    Append_Format_Item(kind, count, format, format_length);
    if (st.error_code != 0) return end_with_report(col);
  }
  st.fields_found = position;
  st.values_left = count_numbers_left(std::string_view(line).substr(0, static_cast<std::size_t>(n)), col);
  // Fields missing at the end of the line read as 0 or blank.
  while (position < static_cast<int>(desc.size())) {
    int kind = Next_Field_Kind(desc, position);
    if (st.error_code != 0) return end_with_report(col);
    Append_Format_Item(kind, 1, format, format_length);
    if (st.error_code != 0) return end_with_report(col);
  }
  if (format.size() > 1)
    format.back() = ')';
  else
    format = "()";
}

void Read_Free_Format_Line(std::istream* unit, std::string& line, std::string_view descriptor,
                           std::string& format, std::ostream* echo, int unit_number) {
  // FindFMT counts every call as a line taken; a line in memory is none.
  if (unit == nullptr) Add_Line_Count(-1);
  FindFMT(unit, line, descriptor, format, echo, 512, unit_number);
}

void NumCol_from_NumFmt(std::string_view format_text, int& columns) {
  columns = 0;
  std::string s = Remove_Blanks(Upper_Case(Adjust_Left(format_text)));
  s = s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
  auto illegal = [&]() {
    columns = 0;
    String_Error.set("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
  };
  auto read_number = [](std::string_view t) -> long long {
    if (t.empty() || t.size() > 9) return -1;
    long long v = 0;
    for (char c : t) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  long long total = 0;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = s.find(',', from);
    std::string item = s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    item = item.substr(0, 10);
    item = item.substr(0, item.find('.'));
    std::size_t p = item.find_first_of("FIGEX");
    if (p == std::string::npos) return illegal();
    long long repeat = 1, width = 0;
    if (p == 0) {
      width = read_number(std::string_view(item).substr(1));
    } else if (item[p] == 'X') {
      width = read_number(std::string_view(item).substr(0, p));
    } else {
      repeat = read_number(std::string_view(item).substr(0, p));
      width = read_number(std::string_view(item).substr(p + 1));
    }
    if (repeat < 0 || width < 0) width = 0;
    total += repeat * width;
    if (total > INT_MAX) return illegal();
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (total == 0) return illegal();
  columns = static_cast<int>(total);
}

}  // namespace orbelin::text
