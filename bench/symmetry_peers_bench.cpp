// Cost of the space-group, reflection and reduced-cell work that every
// structure program starts from, each timed against gemmi (gemmi-dev) on the
// same work in the same run.  The counters "best_ms" and "gemmi_ms" are the
// best times of one pass of ours and of gemmi's, "ratio" the first over the
// second (the machine is shared: the best is what the work costs).
//   Group_From_Hall    every settings row by its Hall symbol: Set_SpaceGroup
//                      (operators, texts, Wyckoff orbits) against
//                      symops_from_hall with the whole sorted operator list;
//   Group_From_Symbol  the same by Hermann-Mauguin symbol (rows gemmi knows
//                      under the same symbol) and by number (the 230 groups),
//                      against find_spacegroup_by_name / _by_number;
//   Unique_Reflections the unique list to d = 0.5 Angstrom with multiplicities
//                      (Generate_Hkl_List) against make_miller_vector;
//   Niggli             1000 seeded cells reduced to their Niggli cells
//                      (Niggli_From_Parameters) against GruberVector::niggli_reduce.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <gemmi/cellred.hpp>
#include <gemmi/reciproc.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>
#include <random>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/tables/settings_table.h"

namespace {

using namespace orbelin;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The best of several passes of f.
template <class F>
double Best_Ms(int passes, F f) {
  double best = 1e30;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  return best;
}

template <class F>
void Report(benchmark::State& state, F ours, double peer_ms) {
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  state.counters["best_ms"] = best;
  state.counters["gemmi_ms"] = peer_ms;
  state.counters["ratio"] = best / peer_ms;
}

// gemmi's spelling of a table symbol: capitals after the lattice letter in
// lower case, "R 3:R"-style suffixes kept.
std::string Gemmi_Symbol(std::string_view table) {
  std::string s(table);
  for (std::size_t k = 1; k < s.size(); ++k)
    if (s[k] >= 'A' && s[k] <= 'Z' && s[k - 1] != ':') s[k] = static_cast<char>(s[k] - 'A' + 'a');
  return s;
}

void BM_Group_From_Hall(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> halls;
  for (const auto& row : tables::Settings_Table) halls.emplace_back(row.Hall_Symbol);
  std::size_t count = 0;
  const double peer = Best_Ms(5, [&] {
    for (const std::string& h : halls)
      count += gemmi::symops_from_hall(h.c_str()).all_ops_sorted().size();
  });
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
      [&] {
        for (const std::string& h : halls) {
          symmetry::Set_SpaceGroup(h, spg, {}, -1, "HAL");
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
}
BENCHMARK(BM_Group_From_Hall)->Unit(benchmark::kMillisecond);

void BM_Group_From_Symbol(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> ours, theirs;
  for (const auto& row : tables::Settings_Table) {
    const std::string g = Gemmi_Symbol(row.HM_Symbol);
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(g);
    if (!sg) continue;
    // The same group under the same symbol in both.
    if (sg->operations().all_ops_sorted().size() !=
        gemmi::symops_from_hall(std::string(row.Hall_Symbol).c_str()).all_ops_sorted().size())
      continue;
    ours.emplace_back(row.HM_Symbol);
    theirs.push_back(g);
  }
  std::size_t count = 0;
  const double peer = Best_Ms(5, [&] {
    for (const std::string& s : theirs)
      count += gemmi::find_spacegroup_by_name(s)->operations().all_ops_sorted().size();
  });
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
      [&] {
        for (const std::string& s : ours) {
          symmetry::Set_SpaceGroup(s, spg);
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
  state.counters["symbols"] = static_cast<double>(ours.size());
}
BENCHMARK(BM_Group_From_Symbol)->Unit(benchmark::kMillisecond);

void BM_Group_From_Number(benchmark::State& state) {
  std::size_t count = 0;
  const double peer = Best_Ms(5, [&] {
    for (int n = 1; n <= 230; ++n)
      count += gemmi::find_spacegroup_by_number(n)->operations().all_ops_sorted().size();
  });
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
      [&] {
        for (int n = 1; n <= 230; ++n) {
          symmetry::Set_SpaceGroup(std::to_string(n), spg);
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
}
BENCHMARK(BM_Group_From_Number)->Unit(benchmark::kMillisecond);

struct Structure {
  const char* symbol;
  std::array<float, 6> cell;
};

void BM_Unique_Reflections(benchmark::State& state, const Structure& s) {
  symmetry::Spg_Record spg;
  symmetry::Set_SpaceGroup(s.symbol, spg);
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]},
                              cell);
  const gemmi::UnitCell gcell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
  const gemmi::SpaceGroup* gsg = gemmi::find_spacegroup_by_name(s.symbol);
  std::size_t theirs = 0;
  const double peer =
      Best_Ms(5, [&] { theirs = gemmi::make_miller_vector(gcell, gsg, 0.5 * (1 - 1e-6)).size(); });
  std::vector<reflections::Hkl_Record> list(400000);
  int n = 0;
  Report(
      state,
      [&] {
        reflections::Generate_Hkl_List(cell, spg, true, 0.0f, 1.0f, n, list);  // s = 1 / (2 d)
        benchmark::DoNotOptimize(list.data());
      },
      peer);
  state.counters["reflections"] = n;
  state.counters["gemmi_reflections"] = static_cast<double>(theirs);
}
const Structure Cubic{"F m -3 m", {5.431f, 5.431f, 5.431f, 90, 90, 90}};
const Structure Triclinic{"P -1", {7.12f, 8.35f, 9.81f, 81.3f, 96.7f, 103.2f}};
const Structure Monoclinic{"P 21/c", {9.37f, 11.28f, 13.05f, 90, 104.2f, 90}};
BENCHMARK_CAPTURE(BM_Unique_Reflections, Fm_3m, Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unique_Reflections, P_1, Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unique_Reflections, P21_c, Monoclinic)->Unit(benchmark::kMillisecond);

void BM_Niggli(benchmark::State& state) {
  // Seeded cells: lengths 3-20 A, angles 60-120 degrees, kept when the
  // metric is positive definite.
  std::mt19937 random(1000);
  std::uniform_real_distribution<float> length(3.0f, 20.0f), angle(60.0f, 120.0f);
  std::vector<std::array<float, 6>> cells;
  while (cells.size() < 1000) {
    const std::array<float, 6> p{length(random), length(random), length(random),
                                 angle(random),  angle(random),  angle(random)};
    crystal::Cell_Type c;
    crystal::Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
    if (c.Volume > 1.0f) cells.push_back(p);
  }
  double sum = 0;
  const double peer = Best_Ms(5, [&] {
    for (const auto& p : cells) {
      gemmi::GruberVector g(gemmi::UnitCell(p[0], p[1], p[2], p[3], p[4], p[5]), 'P');
      g.niggli_reduce();
      sum += g.cell_parameters()[0];
    }
  });
  benchmark::DoNotOptimize(sum);
  Report(
      state,
      [&] {
        for (const auto& p0 : cells) {
          std::array<float, 6> p = p0;
          crystal::Niggli_From_Parameters(p);
          benchmark::DoNotOptimize(p);
        }
      },
      peer);
}
BENCHMARK(BM_Niggli)->Unit(benchmark::kMillisecond);

}  // namespace
