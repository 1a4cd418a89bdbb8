// XRDML files: one 2theta scan taken from the tag texts (the wavelengths,
// the start and end of the 2Theta positions and the list of counts), line by
// line, without an XML parser.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

constexpr std::string_view library_error = " Error reading a profile XRDML-DATA file: end of file";

// The text between the opening tag that begins with `open` (at or after
// `from`) and the closing tag, within one line; false when the line lacks
// either.
bool tag_value(std::string_view line, std::string_view open, std::string_view close,
               std::string_view& value) {
  std::size_t a = line.find(open);
  while (a != std::string_view::npos) {
    const std::size_t after = a + open.size();
    if (after < line.size() && (line[after] == '>' || line[after] == ' ')) break;
    a = line.find(open, after);
  }
  if (a == std::string_view::npos) return false;
  const std::size_t gt = line.find('>', a);
  if (gt == std::string_view::npos) return false;
  const std::size_t b = line.find(close, gt + 1);
  if (b == std::string_view::npos) return false;
  value = line.substr(gt + 1, b - gt - 1);
  return true;
}

// The next blank-separated item of the count list at or after pos; false
// when only blanks remain.
bool next_count(std::string_view text, std::size_t& pos, std::string_view& item) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (pos < text.size() && blank(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  const std::size_t a = pos;
  while (pos < text.size() && !blank(text[pos])) ++pos;
  item = text.substr(a, pos - a);
  return true;
}

bool one_value(std::string_view text, float& v) {
  int got = 0;
  return text::Read_List(text, std::span<float>(&v, 1), got);
}

}  // namespace

void Read_Pattern_XRDML(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                        Read_Info* info) {
  (void)info;
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  if (!engine) {
    p.title.clear();
    p.x_min = p.x_max = p.step = 0;
    p.n_points = 0;
    p.conversion = {};
  }
  const int start = source.line_number();
  std::string_view line, value;
  // Wavelengths: each tag on its own, wherever it stands before the scan.
  if (!engine) {
    struct Tag {
      std::string_view open, close;
      int index;
    };
    static constexpr Tag tags[] = {{"<kAlpha1", "</kAlpha1>", 0},
                                   {"<kAlpha2", "</kAlpha2>", 1},
                                   {"<kBeta", "</kBeta>", 3},
                                   {"<ratioKAlpha2KAlpha1", "</ratioKAlpha2KAlpha1>", 2}};
    std::array<bool, 4> found{};
    while (source.next(line)) {
      if (line.find("<dataPoints") != std::string_view::npos) break;
      for (std::size_t t = 0; t < 4; ++t) {
        if (found[t] || !tag_value(line, tags[t].open, tags[t].close, value)) continue;
        if (!one_value(value, p.conversion[tags[t].index])) {
          Fail(library_error, source, source.line_number(),
               std::string(tags[t].open.substr(1)) + " wavelength", value);
          return;
        }
        found[t] = true;
      }
    }
    source.seek(start);
  }
  // The 2Theta positions: start and end within their block.
  const auto not_found = [&](std::string_view what, std::string_view engine_text) {
    Fail(engine ? engine_text : library_error, source, source.line_number(), what, "end of file");
  };
  for (;;) {
    if (!source.next(line)) {
      return not_found("<positions axis=\"2Theta\">",
                       " Error reading a profile XRDML-DATA file: end of file!");
    }
    if (line.find("<positions axis=\"2Theta\"") != std::string_view::npos) break;
  }
  struct Position {
    std::string_view open, close, engine_text;
    float* target;
  };
  const Position positions[] = {
      {"<startPosition", "</startPosition>",
       " Error reading a profile XRDML-DATA file: <startPosition> string not found!", &p.x_min},
      {"<endPosition", "</endPosition>",
       " Error reading a profile XRDML-DATA file: <endPosition> string not found!", &p.x_max}};
  int end_line = 0;  // the line of the end position
  for (const auto& pos : positions) {
    for (;;) {
      if (!source.next(line) || line.find("</positions>") != std::string_view::npos) {
        if (!source.at_end()) source.back();
        return not_found(std::string(pos.open.substr(1)) + ">", pos.engine_text);
      }
      if (tag_value(line, pos.open, pos.close, value)) break;
    }
    if (!one_value(value, *pos.target)) {
      Fail(engine ? pos.engine_text : library_error, source, source.line_number(),
           std::string(pos.open.substr(1)), value);
      return;
    }
    end_line = source.line_number();
  }
  // The counts: <intensities unit="counts"> or <counts unit="counts">, on
  // one line or over several.
  std::string_view close;
  std::size_t at = std::string_view::npos;
  for (;;) {
    if (!source.next(line)) {
      return not_found("<intensities unit=\"counts\">",
                       " Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> "
                       "string not found!");
    }
    for (const auto& [open, end] : {std::pair<std::string_view, std::string_view>{
                                        "<intensities unit=\"counts\">", "</intensities>"},
                                    {"<counts unit=\"counts\">", "</counts>"}}) {
      const std::size_t k = line.find(open);
      if (k != std::string_view::npos) {
        at = k + open.size();
        close = end;
        break;
      }
    }
    if (at != std::string_view::npos) break;
  }
  const std::string_view read_error =
      engine ? " Error reading a profile XRDML-DATA file: error reading the intensities"
             : library_error;
  std::vector<float> y;
  std::string_view rest = line.substr(at);
  const int first_line = source.line_number();
  for (;;) {
    const std::size_t end = rest.find(close);
    const std::string_view counts = end == std::string_view::npos ? rest : rest.substr(0, end);
    // The list is blank-separated: a comma is no separator, so a lone ","
    // or "84,9" is a damaged count, not a gap or two counts.
    std::size_t pos = 0;
    std::string_view item;
    while (next_count(counts, pos, item)) {
      float v = 0;
      if (!text::Parse_Real(item, v)) {
        Fail(read_error, source, source.line_number(), "count " + std::to_string(y.size() + 1),
             item);
        return;
      }
      y.push_back(v);
      if (options.max_points > 0 && y.size() > static_cast<std::size_t>(options.max_points)) {
        Fail(" Too many points ", source, source.line_number(), "points",
             "more than " + std::to_string(options.max_points) + " points");
        return;
      }
    }
    if (end != std::string_view::npos) break;
    if (!source.next(rest)) {
      Fail(read_error, source, source.line_number(),
           std::string(close) + " of the counts from line " + std::to_string(first_line),
           "end of file");
      return;
    }
  }
  const int n = static_cast<int>(y.size());
  if (n == 0) {
    Fail(read_error, source, source.line_number(), "count 1", "no count");
    return;
  }
  // A scan wider than single precision holds would give infinite steps or
  // positions.
  if (!Within_Range(static_cast<double>(p.x_max) - p.x_min, Single_Max,
                    engine ? positions[1].engine_text : library_error, source, end_line,
                    "endPosition (range from the start position)"))
    return;
  if (!Store_Points(p, y)) return;
  p.constant_step = true;
  p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
  for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Fill_Constant_X(p, n);
  Set_Y_Limits(p);
}

}  // namespace orbelin::patterns
