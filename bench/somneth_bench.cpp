// The whole representation analysis of an input (driver, irreps of G_k, every
// site: representations, decomposition, basis functions, report and block
// lines, formatted as for the files): F m -3 m at X with three sites, and P 1 with an
// incommensurate k and 48 atoms.  Each prints the ratio of the brute-force
// oracle's time on the same input (tools/gen/somneth_oracle.py --bench: cctbx
// operators, numpy class sums on G_k / K, site representations and
// projectors; recorded in bench/somneth_peer_timings.h, the oracle needs
// Python) to ours.  A last benchmark analyses a general position in every
// standard group at four vectors k and prints the longest single analysis.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/somneth_peer_timings.h"
#include "tools/somneth/program.h"

namespace {

std::vector<std::string> Input(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tools/somneth/testdata/" + name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Output that is formatted and counted, as a file would receive it, but not
// kept.
class Counting_Buffer : public std::streambuf {
 public:
  std::size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return c;
  }
};

int Analyse(const std::vector<std::string>& lines) {
  Counting_Buffer buffer;
  std::ostream report(&buffer), block(&buffer), console(&buffer);
  const int status = tools::somneth::Run_Analysis(lines, report, block, console, "bench.bsr");
  benchmark::DoNotOptimize(buffer.count);
  return status;
}

void BM_Somneth(benchmark::State& state, const char* file, double peer_seconds) {
  const std::vector<std::string> lines = Input(file);
  if (lines.empty()) state.SkipWithError("input missing");
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (Analyse(lines) != 0) state.SkipWithError("analysis failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["oracle_time_over_ours"] = peer_seconds * double(state.iterations()) / seconds;
}
BENCHMARK_CAPTURE(BM_Somneth, fm3m_x_three_sites, "bench_fm3m_x.smb", peer_somneth_fm3m_x_seconds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Somneth, p1_incommensurate_48_atoms, "bench_p1_48.smb", peer_somneth_p1_48_seconds)
    ->Unit(benchmark::kMillisecond);

void BM_Somneth_Every_Group(benchmark::State& state) {
  const char* ks[] = {"KVEC 0 0 0 GM", "KVEC 0.5 0.5 0.5 R", "KVEC 0 0 0.5 Z", "KVEC 0.1 0.2 0.3 GP"};
  double longest = 0.0;
  for (auto _ : state) {
    for (int n = 1; n <= 230; ++n)
      for (const char* k : ks) {
        const std::vector<std::string> lines = {"SPGR " + std::to_string(n), k, "BASIR AXI",
                                                "ATOM A A 0.1234 0.2345 0.3456"};
        const auto t0 = std::chrono::steady_clock::now();
        Analyse(lines);
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
  }
  state.counters["longest_analysis_s"] = longest;
}
BENCHMARK(BM_Somneth_Every_Group)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
