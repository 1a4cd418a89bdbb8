#pragma once
// Shared body of the pattern-parser fuzz targets: the input is a pattern
// file; the parser runs on it with the library's and with the engine's
// rules.  Whatever the input, a parser must not crash, and a parser that
// reports success must leave a record that holds what it promises.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"
#include "orbelin/patterns/pattern_readers.h"

namespace pattern_fuzz {

using namespace orbelin::patterns;

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline void check_record(const Diffraction_Pattern& p, const Line_Source& s, Pattern_Rules rules) {
  check(Pattern_Error.message.size() <= 150, "message length");
  check(Pattern_Error_Where.text.size() <= 132, "place text length");
  check(Pattern_Error_Where.line >= 0 && Pattern_Error_Where.line <= s.line_count(), "place line");
  check(s.line_number() >= 0 && s.line_number() <= s.line_count(), "cursor");
  if (Pattern_Error.flag) return;
  const auto n = static_cast<std::size_t>(p.n_points);
  check(p.n_points > 0, "points after success");
  check(p.x.size() == n && p.y.size() == n && p.sigma.size() == n, "array lengths");
  // Every point read is a number: finite x and y, a finite variance above
  // 0 (a reader refuses what would make one infinite, NaN or negative).
  // With the engine's rules a variance of exactly 0 is a point without a
  // measurement, which the engine leaves out of the fit.
  const bool engine = rules == Pattern_Rules::engine;
  for (std::size_t i = 0; i < n; ++i) {
    check(std::isfinite(p.x[i]), "finite x");
    check(std::isfinite(p.y[i]), "finite intensity");
    check(std::isfinite(p.sigma[i]) && (p.sigma[i] > 0 || (engine && p.sigma[i] == 0)),
          "finite positive variance (0 with the engine's rules)");
  }
  check(p.title.size() <= Diffraction_Pattern::title_length, "title length");
}

// Runs parse(source, pattern, options) with both rule sets.
template <class Parse>
int run(const uint8_t* data, size_t size, Parse parse) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto rules : {Pattern_Rules::library, Pattern_Rules::engine}) {
    Line_Source s(text, "fuzz.dat");
    Diffraction_Pattern p;
    Read_Options options;
    options.rules = rules;
    if (rules == Pattern_Rules::engine) options.max_points = 70000;
    parse(s, p, options);
    check_record(p, s, rules);
  }
  return 0;
}

}  // namespace pattern_fuzz
