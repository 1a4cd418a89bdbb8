// Two console tools on their real work, one thread:
// - Trovik's propagation-vector search over the default 201^3 grid with
//   50000 parents for 40 satellites (tools/trovik/testdata/bench.sat).
//   ratio_numpy_over_ours: the seconds per grid point of the numpy brute
//   force on the same input (tools/gen/trovik_bench_peer.py, timed in the
//   same run by scripts/bench and handed over in QUORVANE_TROVIK_PEER) over
//   ours; goal at least 50.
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
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Search_Propagation_Vector(setup, list, sink, sink, result);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(result.r_best);
  }
  const double per_point = seconds / static_cast<double>(state.iterations()) /
                           static_cast<double>(result.grid_points);
  state.counters["parents"] = static_cast<double>(result.parents.size());
  state.counters["grid_points"] = static_cast<double>(result.grid_points);
  state.counters["us_per_point"] = per_point * 1e6;
  if (const char* peer = std::getenv("QUORVANE_TROVIK_PEER"); peer && *peer)
    state.counters["ratio_numpy_over_ours"] = std::atof(peer) / per_point;
}
BENCHMARK(BM_TrovikFullGrid)->Unit(benchmark::kSecond)->Iterations(1);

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
