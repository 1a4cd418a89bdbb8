// Pattern-file parsers on files of 100 000 points held in memory: the
// X-Y-sigma columns, a GSAS bank of (counter, intensity) pairs and an XRDML
// scan.  Each benchmark times our parser and, in the same run, the floor of
// the same work: one bare std::from_chars pass over the same numbers
// ("ratio_floor", goal <= 3); the XRDML one also times xylib reading the
// same text ("ratio_xylib").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern_readers.h"

#ifdef QUORVANE_HAVE_XYLIB
#include <xylib/xylib.h>

#include <memory>
#endif

namespace {

using namespace orbelin::patterns;
using Clock = std::chrono::steady_clock;

constexpr int kPoints = 100000;

float count_at(int i) { return static_cast<float>(1000 + (i * 7919) % 5000); }

std::string xysigma_text() {
  std::string s = "Generated X-Y-sigma pattern\n";
  char line[96];
  for (int i = 0; i < kPoints; ++i) {
    const float y = count_at(i);
    std::snprintf(line, sizeof line, "%10.4f %12.3f %10.4f\n", 5.0 + 0.001 * i, y, 0.03 * y);
    s += line;
  }
  return s;
}

std::string gsas_text() {
  std::string s = "Generated GSAS bank";
  s.resize(80, ' ');
  s += "\nBANK 1 " + std::to_string(kPoints) + " " + std::to_string(kPoints / 10) +
       " CONST 500 1 0 0 STD";
  s.resize(s.size() + 80 - (s.size() - 81), ' ');
  s += "\n";
  char pair[16];
  for (int i = 0; i < kPoints; ++i) {
    std::snprintf(pair, sizeof pair, "%2d%6d", 1 + i % 9, static_cast<int>(count_at(i)) % 100000);
    s += pair;
    if (i % 10 == 9) s += "\n";
  }
  return s;
}

std::string xrdml_text() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\">\n"
      "<xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\n"
      "<usedWavelength intended=\"K-Alpha 1\">\n"
      "<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n<kAlpha2 "
      "unit=\"Angstrom\">1.5444260</kAlpha2>\n"
      "<kBeta "
      "unit=\"Angstrom\">1.3922500</kBeta>\n<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
      "</usedWavelength>\n<scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" "
      "status=\"Completed\">\n"
      "<dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5.0</startPosition>\n"
      "<endPosition>105.0</endPosition>\n</positions>\n<commonCountingTime "
      "unit=\"seconds\">1.0</commonCountingTime>\n"
      "<intensities unit=\"counts\">";
  for (int i = 0; i < kPoints; ++i) {
    s += std::to_string(static_cast<int>(count_at(i)));
    s += i + 1 < kPoints ? " " : "";
  }
  s += "</intensities>\n</dataPoints>\n</scan>\n</xrdMeasurement>\n</xrdMeasurements>\n";
  return s;
}

// The floor: every blank-separated number of the text (in the XRDML text
// only those of the intensity list) through std::from_chars.
double from_chars_pass(std::string_view text) {
  double sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n')) ++p;
    float v = 0;
    auto [q, ec] = std::from_chars(p, end, v);
    if (ec == std::errc()) {
      sum += v;
      p = q;
    } else {
      while (p < end && *p != ' ' && *p != '\n') ++p;
    }
  }
  return sum;
}

template <class F>
double best_seconds(F f, int repeats) {
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

template <class Parse>
void run(benchmark::State& state, const std::string& text, std::string_view floor_text,
         Parse parse) {
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Line_Source source(text, "bench");
    Diffraction_Pattern p;
    parse(source, p);
    benchmark::DoNotOptimize(p.y.data());
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    if (Pattern_Error.flag || p.n_points != kPoints)
      state.SkipWithError(Pattern_Error.message.c_str());
  }
  const double floor =
      best_seconds([&] { benchmark::DoNotOptimize(from_chars_pass(floor_text)); }, 10);
  state.counters["ratio_floor"] = best / floor;
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_XYSigma(benchmark::State& state) {
  static const std::string text = xysigma_text();
  const std::string_view numbers = std::string_view(text).substr(text.find('\n') + 1);
  run(state, text, numbers,
      [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XYSigma(s, p); });
}
BENCHMARK(BM_XYSigma)->Unit(benchmark::kMillisecond);

void BM_GSAS(benchmark::State& state) {
  static const std::string text = gsas_text();
  std::string_view numbers = text;
  numbers.remove_prefix(text.find('\n', text.find("BANK")) + 1);
  run(state, text, numbers,
      [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_GSAS(s, p); });
}
BENCHMARK(BM_GSAS)->Unit(benchmark::kMillisecond);

void BM_XRDML(benchmark::State& state) {
  static const std::string text = xrdml_text();
  const std::size_t a = text.find("counts\">") + 8;
  const std::string_view numbers =
      std::string_view(text).substr(a, text.find("</intensities>") - a);
  run(state, text, numbers,
      [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XRDML(s, p); });
#ifdef QUORVANE_HAVE_XYLIB
  int points = 0;
  const double peer = best_seconds(
      [&] {
        std::unique_ptr<xylib::DataSet> d(xylib::load_string(text, "xrdml"));
        points = d->get_block(0)->get_point_count();
      },
      5);
  if (points != kPoints) state.SkipWithError("xylib read another number of points");
  Line_Source source(text, "bench");
  Diffraction_Pattern p;
  const double ours = best_seconds(
      [&] {
        source.rewind();
        Read_Pattern_XRDML(source, p);
      },
      5);
  state.counters["ratio_xylib"] = ours / peer;
#endif
}
BENCHMARK(BM_XRDML)->Unit(benchmark::kMillisecond);

}  // namespace
