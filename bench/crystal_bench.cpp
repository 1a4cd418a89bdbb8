// Cost of the cell searches and reductions the visualiser runs per candidate
// cell, and of expanding atoms to the unit cell: the full 5^9 matrix search
// between two cells that no matrix joins, the Niggli reduction of a skewed
// basis with its matrix, the two-fold axes and lattice type of a cubic cell,
// and twenty atoms expanded in F m -3 m.
#include <benchmark/benchmark.h>

#include <string>

#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/crystal/lattice_type.h"
#include "orbelin/symmetry/construction.h"

namespace {

using namespace orbelin;
using namespace orbelin::crystal;

void BM_TransformationBetweenCells_NoMatch(benchmark::State& state) {
  Cell_Type a, b;
  Build_Crystal_Cell({5, 6, 7}, {80, 95, 105}, a);
  Build_Crystal_Cell({50, 60, 70}, {90, 90, 90}, b);
  Mat3F m{};
  bool ok = false;
  for (auto _ : state) {
    Transformation_Between_Cells(a, b, m, ok);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_TransformationBetweenCells_NoMatch)->Unit(benchmark::kMillisecond);

void BM_NiggliFromParameters_Skewed(benchmark::State& state) {
  const std::array<float, 6> skewed{6.0f, 19.3132079f, 16.0312195f,
                                    122.641498f, 138.464017f, 21.2505055f};
  Mat3F m{};
  for (auto _ : state) {
    std::array<float, 6> p = skewed;
    Niggli_From_Parameters(p, nullptr, nullptr, &m);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_NiggliFromParameters_Skewed);

void BM_TwofoldAxesAndLatticeType_Cubic(benchmark::State& state) {
  Cell_Type cell, conv;
  Build_Crystal_Cell({4.2f, 4.2f, 4.2f}, {90, 90, 90}, cell);
  Twofold_Axes_List axes;
  Mat3I p{};
  std::string text;
  bool ok = false;
  for (auto _ : state) {
    Twofold_Axes_Search(cell, 3.0f, axes);
    Lattice_Type_From_Axes(axes, conv, p, text, ok);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_TwofoldAxesAndLatticeType_Cubic)->Unit(benchmark::kMicrosecond);

void BM_AtomsInCell_Fm3m(benchmark::State& state) {
  symmetry::Spg_Record g;
  symmetry::Set_SpaceGroup("F m -3 m", g);
  Atom_List atoms;
  Allocate_Atom_List(20, atoms);
  for (int i = 0; i < 20; ++i) {
    atoms.Atoms[i].Label = "A" + std::to_string(i + 1);
    atoms.Atoms[i].X = {0.011f * i + 0.01f, 0.023f * i + 0.02f, 0.037f * i + 0.03f};
    atoms.Atoms[i].Occ = 1;
  }
  Atom_List out;
  for (auto _ : state) {
    Atoms_In_Cell(g, atoms, out, true);
    benchmark::DoNotOptimize(out.Count);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_AtomsInCell_Fm3m)->Unit(benchmark::kMillisecond);

}  // namespace
