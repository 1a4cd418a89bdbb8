// The rigid-body structure factor (Jbt 4) of Z-matrix groups, called once
// per reflection as the pattern calculators call it: four chains of n
// carbon atoms (1.53 A bonds, 112 degree angles, torsions spread over
// -180..180) in P 21 21 21, every reflection to d = 0.8 Angstrom, with the
// derivatives of every group parameter (origin, angles, every distance,
// bond angle and torsion, B, Occ).  A Z-matrix atom moves with every value
// of the atoms it is built on, so its derivatives grow with its depth in
// the chain.  Each benchmark also times the independent-atom kernel on the
// expanded atoms (the same places; x, y, z, B, Occ of every atom refined)
// in the same run and reports jbt0_ratio = t(Jbt 4) / t(Jbt 0), the median
// of seven rounds run back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/phase_symmetry.h"
#include "bench/rigid_pass.h"
#include "engine/control/model.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/tables/xray_ff_table.h"

namespace {

using namespace orbelin;
using engine::model::Atom_Column;

constexpr int chains = 4;

struct Chain_Bench {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  reflections::Refl_Set refl;
  engine::run::Run_Context rigid, expanded;
  int rigid_params = 0, expanded_params = 0;
};

// One phase of chains x n carbon atoms (labels C1..Cn in every chain) in
// P 21 21 21, with its X-ray species and work arrays.
void Make_Model(engine::run::Run_Context& rc, const Chain_Bench& b, int n) {
  engine::model::PCR_Model& m = rc.Model;
  m.NPATT = 1;
  m.Patterns.resize(1);
  engine::control::Reset_PCR_Model(rc);
  engine::model::Size_Phase_Tables(m, 1);
  m.Nph = 1;
  engine::model::Phase_Record& ph = m.phase(1);
  ph.Cell = b.cell;
  bench_support::Set_Phase_Symmetry(ph, b.spg);
  ph.Nat = chains * n;
  engine::model::Pattern_Record& pat = m.pattern(1);
  engine::model::Species_Record& sp = pat.Species[0];
  const auto& row = tables::Xray_FF_Table[static_cast<std::size_t>(tables::Xray_FF_Row_Of("c") - 1)];
  sp.Name = "c";
  for (int i = 0; i < 4; ++i) {
    sp.Coef[static_cast<std::size_t>(2 * i)] = row.a[static_cast<std::size_t>(i)];
    sp.Coef[static_cast<std::size_t>(2 * i + 1)] = row.b[static_cast<std::size_t>(i)];
  }
  sp.Coef[8] = row.c;
  sp.Coef[10] = static_cast<float>(row.Z);
  pat.Species_Count = 1;
  for (int g = 0; g < chains; ++g)
    for (int k = 0; k < n; ++k) {
      engine::model::Atom_Record r;
      r.Label = "C" + std::to_string(k + 1);
      r.Typ = "C";
      r.P(Atom_Column::Biso) = 1.0f + 0.05f * static_cast<float>(k);
      r.P(Atom_Column::Occ) = 1.0f;
      pat.Atom_Species.push_back({1, 0});
      m.Atoms.push_back(r);
    }
  auto& arr = rc.Arrays;
  for (auto* t : {&arr.ASFA, &arr.BSFA, &arr.FHASEN}) {
    t->rows = static_cast<std::size_t>(b.refl.NRef) + 1;
    t->cols = 1;
    t->data.assign(t->rows, 0.0f);
  }
  arr.DERIV.data.assign(static_cast<std::size_t>(chains * n * 12 + 100), 0.0f);
}

std::unique_ptr<Chain_Bench> Build(int n) {
  auto b = std::make_unique<Chain_Bench>();
  symmetry::Set_SpaceGroup("P 2ac 2ab", b->spg);
  crystal::Build_Crystal_Cell({17.8f, 19.2f, 21.7f}, {90.0f, 90.0f, 90.0f}, b->cell, 'A');
  const float smax = 0.5f / 0.8f;
  int nr = reflections::Estimate_Reflection_Count(smax, b->cell.Volume) + 1000;
  reflections::Generate_Refl_Set_Sorted(b->cell, b->spg, true, 0.0f, smax, "s", nr, b->refl);
  tables::Build_Xray_FF_Table();
  Make_Model(b->rigid, *b, n);
  Make_Model(b->expanded, *b, n);
  engine::model::PCR_Model& m = b->rigid.Model;
  m.phase(1).Jbt = 4;
  std::mt19937 gen(1732);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float deg = 0.017453292f;
  int number = 0;
  auto refine = [&](engine::model::Param_Slot& s) {
    s.number = ++number;
    s.code = 1.0f;
  };
  for (int g = 0; g < chains; ++g) {
    engine::model::Atom_Record& first = m.atom(g * n + 1);
    first.P(Atom_Column::Rx) = 4.0f;
    first.P(Atom_Column::ThRGB) = 3.1f * u(gen);
    first.P(Atom_Column::PhRGB) = 6.2f * u(gen);
    first.P(Atom_Column::ChRGB) = 6.2f * u(gen);
    for (int k = 0; k < 3; ++k) first.P_at(12 + k) = u(gen);
    for (int slot : {7, 8, 15, 12, 13, 14}) refine(first.slot_at(slot));
    for (int k = 0; k < n; ++k) {
      engine::model::Atom_Record& a = m.atom(g * n + k + 1);
      a.KIND() = 3;
      refine(a.slot(engine::model::Atom_Column::Biso));
      refine(a.slot(engine::model::Atom_Column::Occ));
      if (k == 0) continue;
      // Built on the previous three atoms of the chain.
      for (int r = 0; r < std::min(k, 3); ++r) a.P_at(6 + r) = static_cast<float>(k - r);
      a.P_at(9) = 1.53f;
      a.P_at(10) = 112.0f * deg;
      a.P_at(11) = (360.0f * u(gen) - 180.0f) * deg;
      refine(a.slot(engine::model::Atom_Column::Dm_In));
      if (k >= 2) refine(a.slot(engine::model::Atom_Column::TheIn));
      if (k >= 3) refine(a.slot(engine::model::Atom_Column::PhiIn));
    }
  }
  b->rigid_params = number;
  // Place the groups once and copy the places to the expanded atoms.
  engine::rigid_bodies::StrFac_Jbt4_Phase(b->rigid, 1, 1, 1, {1.0f, 0.0f, 0.0f}, 0.01f, false);
  engine::model::PCR_Model& e = b->expanded.Model;
  number = 0;
  for (int a = 1; a <= chains * n; ++a)
    for (int k = 1; k <= 5; ++k) {
      e.atom(a).P_at(k) = m.atom(a).P_at(k);
      refine(e.atom(a).slot_at(k));
    }
  b->expanded_params = number;
  return b;
}

float Pass(Chain_Bench& b, bool rigid) { return bench_support::Rigid_Or_Expanded_Pass(b.refl, b.rigid, b.expanded, rigid); }

void BM_ZmatrixChains_Derivatives(benchmark::State& state) {
  static std::vector<std::unique_ptr<Chain_Bench>> built(64);
  const auto n = static_cast<std::size_t>(state.range(0));
  if (!built[n]) built[n] = Build(static_cast<int>(n));
  Chain_Bench& b = *built[n];
  b.rigid.Model.NPARAM = b.rigid_params;
  b.expanded.Model.NPARAM = b.expanded_params;
  for (auto _ : state) benchmark::DoNotOptimize(Pass(b, true));
  state.counters["reflections"] = b.refl.NRef;
  state.counters["jbt0_ratio"] = bench_support::Median_Rigid_To_Expanded_Ratio(b.refl, b.rigid, b.expanded);
}

BENCHMARK(BM_ZmatrixChains_Derivatives)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
