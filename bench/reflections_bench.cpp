// Cost of reflection generation, done once per phase at the start of every
// refinement run: all reflections to d = 0.5 Angstrom of a cubic and of a
// triclinic cell, as the full list of reciprocal space and as the unique
// list sorted by sin(theta)/lambda.
#include <benchmark/benchmark.h>

#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/symmetry/construction.h"

namespace {

using namespace orbelin;

struct Case {
  const char* symbol;
  Vec3F lengths, angles;
};

const Case Cubic{"F m -3 m", {5.431f, 5.431f, 5.431f}, {90.0f, 90.0f, 90.0f}};
const Case Triclinic{"P -1", {7.12f, 8.35f, 9.81f}, {81.3f, 96.7f, 103.2f}};

void Set_Up(const Case& c, symmetry::Spg_Record& spg, crystal::Cell_Type& cell) {
  symmetry::Set_SpaceGroup(c.symbol, spg);
  crystal::Build_Crystal_Cell(c.lengths, c.angles, cell);
}

void BM_Generate_Full_List(benchmark::State& state, const Case& c) {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  Set_Up(c, spg, cell);
  reflections::Refl_Set set;
  int n = 0;
  for (auto _ : state) {
    reflections::Generate_Refl_Set(cell, spg, 0.0f, 1.0f, n, set);  // s = 1 / (2 d)
    benchmark::DoNotOptimize(set.Ref.data());
  }
  state.counters["reflections"] = n;
}
BENCHMARK_CAPTURE(BM_Generate_Full_List, cubic, Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Generate_Full_List, triclinic, Triclinic)->Unit(benchmark::kMillisecond);

void BM_Generate_Unique_Sorted(benchmark::State& state, const Case& c) {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  Set_Up(c, spg, cell);
  reflections::Refl_Set set;
  int n = 0;
  for (auto _ : state) {
    n = 200000;
    reflections::Generate_Refl_Set_Sorted(cell, spg, true, 0.5f, 100.0f, "r", n, set);
    benchmark::DoNotOptimize(set.Ref.data());
  }
  state.counters["reflections"] = n;
}
BENCHMARK_CAPTURE(BM_Generate_Unique_Sorted, cubic, Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Generate_Unique_Sorted, triclinic, Triclinic)->Unit(benchmark::kMillisecond);

}  // namespace
