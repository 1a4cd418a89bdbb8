// Two console tools on their real work, one thread:
// - Trovik's propagation-vector search over the default 201^3 grid with
//   50000 parents for 40 satellites (tools/trovik/testdata/bench.sat).
//   ratio_numpy_over_ours: the seconds per grid point of the numpy brute
//   force on the same input (tools/gen/trovik_bench_peer.py, an evenly
//   spaced sample of the grid timed after each of our searches) over ours,
//   the median of the per-repetition ratios; goal at least 50.
// - Halvorn's magnetic-group database read from the text file and from its
//   binary cache.  ratio_text_over_cache: the text load's time over the
//   cache load's (goal at least 10).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/peer_process.h"
#include "tools/halvorn/database.h"
#include "tools/trovik/satellites.h"
#include "tools/trovik/search.h"

namespace {

class Null_Buffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void BM_TrovikFullGrid(benchmark::State& state) {
  using namespace tools::trovik;
  std::vector<std::string> lines;
  {
    std::istringstream in(Slurp(std::string(QUORVANE_SOURCE_DIR) + "/tools/trovik/testdata/bench.sat"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  Search_Setup setup;
  Satellite_List list;
  std::string message;
  if (!Read_Satellite_Lines(lines, setup, list, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  Null_Buffer buffer;
  std::ostream sink(&buffer);
  Search_Result result;
  bench_support::Peer_Process peer("trovik_bench_peer.py");
  std::vector<double> per_point, ratios;
  for (auto _ : state) {
    const double t0 = bench_support::Thread_Seconds();
    Search_Propagation_Vector(setup, list, sink, sink, result);
    per_point.push_back((bench_support::Thread_Seconds() - t0) / static_cast<double>(result.grid_points));
    benchmark::DoNotOptimize(result.r_best);
    if (const double p = peer.Seconds(); p > 0.0) ratios.push_back(p / per_point.back());
  }
  state.counters["parents"] = static_cast<double>(result.parents.size());
  state.counters["grid_points"] = static_cast<double>(result.grid_points);
  state.counters["us_per_point"] = bench_support::Median(per_point) * 1e6;
  if (!ratios.empty()) {
    state.counters["ratio_numpy_over_ours"] = bench_support::Median(ratios);
    state.counters["goal_at_least"] = 50.0;
  }
}
BENCHMARK(BM_TrovikFullGrid)->Unit(benchmark::kSecond)->Iterations(3);

double Halvorn_Text_Seconds = 0;

void BM_HalvornLoadText(benchmark::State& state) {
  using namespace tools::halvorn;
  const std::string path = std::string(QUORVANE_SOURCE_DIR) + "/data/magnetic_data.txt";
  Magnetic_Group_Database db;
  std::string message;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string text = Slurp(path);
    if (!Read_Database_Text(text, db, message)) state.SkipWithError(message.c_str());
  }
  Halvorn_Text_Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_HalvornLoadText)->Unit(benchmark::kMillisecond);

void BM_HalvornLoadCache(benchmark::State& state) {
  using namespace tools::halvorn;
  Magnetic_Group_Database db;
  std::string message;
  if (!Read_Database_Text(Slurp(std::string(QUORVANE_SOURCE_DIR) + "/data/magnetic_data.txt"), db,
                          message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  const std::string cache =
      (std::filesystem::temp_directory_path() / "quorvane_bench_magnetic_data.bin").string();
  Save_Database_Cache(db, message, cache);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!Load_Database_Cache(db, message, cache)) state.SkipWithError(message.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  if (Halvorn_Text_Seconds > 0) state.counters["ratio_text_over_cache"] = Halvorn_Text_Seconds / s;
  std::filesystem::remove(cache);
}
BENCHMARK(BM_HalvornLoadCache)->Unit(benchmark::kMillisecond);

}  // namespace
