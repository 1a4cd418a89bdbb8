// The valence map of a test ion (Mg2+) on a 64^3 grid over a P 1 cell of 100
// atoms (0.08 atoms/A^3, 50 Mg2+, 50 O2-; tools/gen/bench_bondvalence.py),
// limit 4 A, one thread: the grid and its favourable positions without the
// file, and the whole call with the file.  Printed ratios:
// - ratio_to_numpy: the time over that of the numpy brute force of the same
//   map (vectorised per layer over points x 27 cell images), as recorded by
//   the script in bench/bondvalence_peer_timing.h;
// - ratio_to_floor: the time over the floor measured in the same run, one
//   distance and one exponential per (grid point, neighbour within the limit)
//   pair of the map, from a list of those pairs made beforehand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bondvalence_bench_cell.h"
#include "bench/bondvalence_peer_timing.h"
#include "orbelin/bondvalence/bv_map.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/symmetry/construction.h"

namespace {

using namespace orbelin;
using namespace orbelin::bondvalence;

constexpr int N = 64;
constexpr float Limit = 4.0f;

struct Bench_Input {
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  BV_Atoms_List list;
};

const Bench_Input& Input() {
  static const Bench_Input input = [] {
    Bench_Input in;
    crystal::Build_Crystal_Cell({bv_bench_cell[0], bv_bench_cell[1], bv_bench_cell[2]},
                                {bv_bench_cell[3], bv_bench_cell[4], bv_bench_cell[5]}, in.cell);
    symmetry::Set_SpaceGroup("P 1", in.spg);
    Allocate_BV_Atoms_List(100, in.list);
    for (int k = 0; k < 100; ++k) {
      const BV_Bench_Atom& b = bv_bench_atoms[k];
      auto& a = in.list.atom[std::size_t(k)];
      a.Label = b.label;
      const bool mg = b.species[0] == 'M';
      a.Chem_Symbol = mg ? "Mg" : "O";
      a.Sfac_Symbol = b.species;
      a.Charge = mg ? 2.0f : -2.0f;
      a.X = {b.x, b.y, b.z};
      a.Occ = 1.0f;
    }
    Init_Err_BVS();
    Species_on_List(in.list, 1);
    Set_Table_d0(in.list);
    return in;
  }();
  return input;
}

// Every (grid point, neighbour image) pair within the limit, by grid point:
// the fractional difference and whether the neighbour is an oxygen.
struct Pair_List {
  std::vector<int> start;  // pairs of point p: [start[p], start[p + 1])
  std::vector<std::array<float, 3>> delta;
  std::vector<unsigned char> oxygen;
};

const Pair_List& Pairs() {
  static const Pair_List pairs = [] {
    const Bench_Input& in = Input();
    const Mat3F& m = in.cell.Cr_Orth_cel;
    Pair_List p;
    p.start.reserve(N * N * N + 1);
    const float inv = 1.0f / N;
    for (int k = 0; k < N; ++k)
      for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
          p.start.push_back(int(p.delta.size()));
          const float g[3] = {i * inv, j * inv, k * inv};
          for (const auto& a : in.list.atom)
            for (int tz = -1; tz <= 1; ++tz)
              for (int ty = -1; ty <= 1; ++ty)
                for (int tx = -1; tx <= 1; ++tx) {
                  const float d[3] = {a.X[0] + tx - g[0], a.X[1] + ty - g[1], a.X[2] + tz - g[2]};
                  float c2 = 0.0f;
                  for (int r = 0; r < 3; ++r) {
                    const float c = m[r][0] * d[0] + m[r][1] * d[1] + m[r][2] * d[2];
                    c2 += c * c;
                  }
                  if (std::sqrt(c2) <= Limit) {
                    p.delta.push_back({d[0], d[1], d[2]});
                    p.oxygen.push_back(a.Charge < 0 ? 1 : 0);
                  }
                }
        }
    p.start.push_back(int(p.delta.size()));
    return p;
  }();
  return pairs;
}

// The floor: one distance and one exponential per pair.
void Floor_Pass(const Pair_List& p, const Mat3F& m, std::vector<float>& out) {
  const float d0[2] = {Table_d0.d0(0, 0), Table_d0.d0(0, 1)};
  const float b0[2] = {Table_d0.b0(0, 0), Table_d0.b0(0, 1)};
  const std::size_t points = p.start.size() - 1;
  for (std::size_t q = 0; q < points; ++q) {
    float acc = 0.0f;
    for (int k = p.start[q]; k < p.start[q + 1]; ++k) {
      const auto& d = p.delta[std::size_t(k)];
      const float c0 = m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2];
      const float c1 = m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2];
      const float c2 = m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2];
      const float r = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
      const int s = p.oxygen[std::size_t(k)];
      acc += std::exp((d0[s] - r) / b0[s]);
    }
    out[q] = acc;
  }
}

double Floor_Seconds() {
  static const double seconds = [] {
    const Pair_List& p = Pairs();
    std::vector<float> out(p.start.size() - 1);
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      Floor_Pass(p, Input().cell.Cr_Orth_cel, out);
      benchmark::DoNotOptimize(out.data());
      best = std::min(best,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void Ratios(benchmark::State& state) {
  state.counters["ratio_to_numpy"] =
      benchmark::Counter(double(state.iterations()) * peer_numpy_bvs_map_seconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ratio_to_floor"] =
      benchmark::Counter(double(state.iterations()) * Floor_Seconds(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pairs_per_point"] = double(Pairs().delta.size()) / double(N * N * N);
}

void BM_BVS_Map_Grid(benchmark::State& state) {
  const Bench_Input& in = Input();
  Floor_Seconds();
  BVS_Map map;
  for (auto _ : state) {
    Compute_BVS_Map(in.list, in.spg, in.cell, N, N, N, "MG+2", Limit, map);
    benchmark::DoNotOptimize(map.values.data());
  }
  double total = 0;
  for (const float v : map.values) total += v;
  if (std::fabs(total - peer_numpy_bvs_map_total) > 1e-5 * peer_numpy_bvs_map_total)
    state.SkipWithError("the grid differs from the numpy brute force");
  Ratios(state);
  state.counters["positions"] = double(map.positions.size());
}
BENCHMARK(BM_BVS_Map_Grid)->Unit(benchmark::kMillisecond);

void BM_BVS_Map_Whole(benchmark::State& state) {
  const Bench_Input& in = Input();
  Floor_Seconds();
  const std::string code = (std::filesystem::temp_directory_path() / "quorvane_bench_bvs").string();
  for (auto _ : state) Calc_BVS_Map(in.list, in.spg, in.cell, code, N, N, N, "MG+2", Limit);
  if (BVS_Error.flag) state.SkipWithError(BVS_Error.message.c_str());
  std::filesystem::remove(code + ".map");
  Ratios(state);
}
BENCHMARK(BM_BVS_Map_Whole)->Unit(benchmark::kMillisecond);

void BM_BVS_Map_Floor(benchmark::State& state) {
  const Pair_List& p = Pairs();
  std::vector<float> out(p.start.size() - 1);
  for (auto _ : state) {
    Floor_Pass(p, Input().cell.Cr_Orth_cel, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pairs_per_point"] = double(p.delta.size()) / double(N * N * N);
}
BENCHMARK(BM_BVS_Map_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
