// The rigid-body structure factor (Jbt 4), called once per reflection as the
// pattern calculators call it, on 20 rigid tetrahedra of five atoms (C at
// the centre, four O at 1.5 A) in P 21 21 21, every reflection to
// d = 0.7 Angstrom: plain groups, and TLS groups (a centre of mass each).
// Each is timed without derivatives and with the derivatives of every
// group parameter (origin, angles, internal coordinates, B, Occ, and the 21
// TLS values).  Terms are reflections x group atoms x operators.  Each
// benchmark also times the independent-atom kernel on the expanded atoms
// (the same places, TLS atoms with their betas; with derivatives: every x,
// y, z, B, Occ, and the betas of TLS atoms) in the same run and reports
// jbt0_ratio = t(Jbt 4) / t(Jbt 0), the median of seven rounds run back to
// back (below 1: faster than the expanded atoms).  The object variant puts an
// ellipsoid (ELLI, tilted in the group's frame) in place of each group's
// last oxygen; its expanded twin has the ellipsoid turned by the group's
// rotation (with derivatives, also its radius, weight and three angles).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/phase_symmetry.h"
#include "bench/rigid_pass.h"
#include "engine/control/model.h"
#include "engine/rigid_bodies/groups.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/objects.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/tables/xray_ff_table.h"

namespace {

using namespace orbelin;
using engine::model::Atom_Column;

constexpr int groups = 20, per_group = 5;

struct Rigid_Bench {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  reflections::Refl_Set refl;
  engine::run::Run_Context rigid, expanded;
  long terms = 0;
  int rigid_params = 0, expanded_params = 0;
};

// The ellipsoid of the object variant: radii 1.1 and 0.7 A, weights, its
// angles in the group's frame.
constexpr float ellipsoid[13] = {1.1f, 0.7f, 0.0f, 1.5f, 0, 0, 0, 0.4f, 1.1f, -0.7f, 0.6f, 0.8f, 0.0f};

// One phase of 100 atoms (C, O, O, O, O per group; with objects the last O
// an ellipsoid scattering as O) in P 21 21 21 with its X-ray species;
// labels T1..T5 per group.
void Make_Model(engine::run::Run_Context& rc, const Rigid_Bench& b, bool objects) {
  engine::model::PCR_Model& m = rc.Model;
  m.NPATT = 1;
  m.Patterns.resize(1);
  engine::control::Reset_PCR_Model(rc);
  engine::model::Size_Phase_Tables(m, 1);
  m.Nph = 1;
  engine::model::Phase_Record& ph = m.phase(1);
  ph.Cell = b.cell;
  bench_support::Set_Phase_Symmetry(ph, b.spg);
  ph.Nat = groups * per_group;
  engine::model::Pattern_Record& pat = m.pattern(1);
  const char* names[2] = {"c", "o"};
  for (int s = 0; s < 2; ++s) {
    engine::model::Species_Record& sp = pat.Species[static_cast<std::size_t>(s)];
    const auto& row = tables::Xray_FF_Table[static_cast<std::size_t>(tables::Xray_FF_Row_Of(names[s]) - 1)];
    sp.Name = names[s];
    for (int i = 0; i < 4; ++i) {
      sp.Coef[static_cast<std::size_t>(2 * i)] = row.a[static_cast<std::size_t>(i)];
      sp.Coef[static_cast<std::size_t>(2 * i + 1)] = row.b[static_cast<std::size_t>(i)];
    }
    sp.Coef[8] = row.c;
    sp.Coef[10] = static_cast<float>(row.Z);
  }
  pat.Species_Count = 2;
  for (int g = 0; g < groups; ++g)
    for (int k = 0; k < per_group; ++k) {
      engine::model::Atom_Record r;
      r.Label = "T" + std::to_string(k + 1);
      r.Typ = k == 0 ? "C" : "O";
      r.P(Atom_Column::Biso) = 1.0f + 0.1f * static_cast<float>(k);
      r.P(Atom_Column::Occ) = 1.0f;
      const bool object = objects && k == per_group - 1;
      if (object) {
        r.Typ = "ELLI";
        r.N_t = 4;
        for (int q = 0; q < 13; ++q) r.P_at(19 + q) = ellipsoid[q];
      }
      pat.Atom_Species.push_back({k == 0 ? 1 : object ? -2 : 2, 0});
      m.Atoms.push_back(r);
    }
  auto& arr = rc.Arrays;
  for (auto* t : {&arr.ASFA, &arr.BSFA, &arr.FHASEN}) {
    t->rows = static_cast<std::size_t>(b.refl.NRef) + 1;
    t->cols = 1;
    t->data.assign(t->rows, 0.0f);
  }
  arr.DERIV.data.assign(static_cast<std::size_t>(groups * per_group * 30 + 1000), 0.0f);
}

// The angles of an object rotation matrix (Object_Rotation inverted).
std::array<double, 3> Object_Angles(const Mat3& m) {
  return {std::atan2(m[2][1], m[2][0]), std::acos(std::clamp(m[2][2], -1.0, 1.0)), std::atan2(m[1][2], -m[0][2])};
}

Rigid_Bench& Build(bool tls, bool objects = false) {
  Rigid_Bench* b = new Rigid_Bench;
  symmetry::Set_SpaceGroup("P 2ac 2ab", b->spg);
  crystal::Build_Crystal_Cell({13.8f, 15.2f, 16.7f}, {90.0f, 90.0f, 90.0f}, b->cell, 'A');
  const float smax = 0.5f / 0.7f;
  int n = reflections::Estimate_Reflection_Count(smax, b->cell.Volume) + 1000;
  reflections::Generate_Refl_Set_Sorted(b->cell, b->spg, true, 0.0f, smax, "s", n, b->refl);
  tables::Build_Xray_FF_Table();
  Make_Model(b->rigid, *b, objects);
  Make_Model(b->expanded, *b, objects);
  // The groups: random origins and angles, a tetrahedron of internal
  // spherical coordinates; TLS groups with a centre of mass.
  engine::model::PCR_Model& m = b->rigid.Model;
  m.phase(1).Jbt = 4;
  std::mt19937 gen(1414);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float t = std::acos(-1.0f / 3.0f);
  const float internal[5][3] = {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, t, 0}, {1.5f, t, 2.0944f}, {1.5f, t, 4.1888f}};
  int number = 0;
  auto refine = [&](engine::model::Param_Slot& s) {
    s.number = ++number;
    s.code = 1.0f;
  };
  for (int g = 0; g < groups; ++g) {
    engine::model::Atom_Record& first = m.atom(g * per_group + 1);
    first.P(Atom_Column::Rx) = tls ? 5.01f : 1.0f;
    first.P(Atom_Column::ThRGB) = 3.1f * u(gen);
    first.P(Atom_Column::PhRGB) = 6.2f * u(gen);
    first.P(Atom_Column::ChRGB) = 6.2f * u(gen);
    for (int k = 0; k < 3; ++k) first.P_at(12 + k) = u(gen);
    for (int slot : {7, 8, 15, 12, 13, 14}) refine(first.slot_at(slot));
    for (int k = 0; k < per_group; ++k) {
      engine::model::Atom_Record& a = m.atom(g * per_group + k + 1);
      for (int q = 0; q < 3; ++q) a.P_at(9 + q) = internal[k][q];
      for (int slot : {4, 5, 9, 10, 11}) refine(a.slot_at(slot));
      if (a.N_t == 4)
        for (int slot : {19, 22, 26, 27, 28}) refine(a.slot_at(slot));
    }
  }
  if (tls) {
    auto& pp = m.phase_pattern(1, 1);
    for (int g = 0; g < groups; ++g) {
      const int base = engine::rigid_bodies::TLS_Slot_Base + 1 + 21 * g;
      const float values[21] = {0.01f, 0.012f, 0.011f, 0.001f, 0.0f, 0.002f, 0.004f, 0.003f, 0.005f, 0.0005f, 0.0f,
                                0.0f, 0.001f, 0.0f, -0.001f, 0.0005f, 0.0f, 0.0f, 0.0f, 0.0005f, 0.0f};
      for (int k = 0; k < 21; ++k) {
        pp.slot_at(base + k).value = values[k];
        refine(pp.slot_at(base + k));
      }
    }
  }
  b->rigid_params = number;
  // Place the groups once and copy the places (and TLS betas) to the
  // expanded atoms.
  engine::rigid_bodies::StrFac_Jbt4_Phase(b->rigid, 1, 1, 1, {1.0f, 0.0f, 0.0f}, 0.01f, false);
  const auto& st = engine::rigid_bodies::State(b->rigid);
  const Mat3F A = b->cell.Orth_Cr_cel;
  engine::model::PCR_Model& e = b->expanded.Model;
  number = 0;
  for (int a = 1; a <= groups * per_group; ++a) {
    engine::model::Atom_Record& x = e.atom(a);
    for (int k = 1; k <= 5; ++k) {
      x.P_at(k) = m.atom(a).P_at(k);
      x.slot_at(k).number = ++number;
      x.slot_at(k).code = 1.0f;
    }
    if (x.N_t == 4) {
      // The ellipsoid turned by its group: its frame in the phase's
      // Cartesian one is its own times the group's rotation transposed.
      Mat3 own{};
      engine::structure_factors::Object_Rotation(ellipsoid[7], ellipsoid[8], ellipsoid[9], own);
      const Mat3F& R = st.group(st.atom(a).Group).Rot;
      Mat3 turned{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
          for (std::size_t k = 0; k < 3; ++k) turned[i][j] += own[i][k] * static_cast<double>(R[j][k]);
      const auto ang = Object_Angles(turned);
      for (std::size_t k = 0; k < 3; ++k) x.P_at(26 + static_cast<int>(k)) = static_cast<float>(ang[k]);
      for (int slot : {19, 22, 26, 27, 28}) {
        x.slot_at(slot).number = ++number;
        x.slot_at(slot).code = 1.0f;
      }
    }
    Vec3 r{};
    const int G = engine::rigid_bodies::TLS_Group_Of(st, a, r);
    if (G == 0) continue;
    const auto U6 = engine::rigid_bodies::TLS_U(st.group(G), r);
    const double U[3][3] = {{U6[0], U6[3], U6[4]}, {U6[3], U6[1], U6[5]}, {U6[4], U6[5], U6[2]}};
    const int pq[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int bi = 0; bi < 6; ++bi) {
      double v = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v += A[pq[bi][0]][i] * U[i][j] * A[pq[bi][1]][j];
      x.P(Atom_Column::Beta11 + bi) = static_cast<float>(19.739208802178716 * v);
      x.slot(Atom_Column::Beta11 + bi).number = ++number;
      x.slot(Atom_Column::Beta11 + bi).code = 1.0f;
    }
    x.N_t = 2;
  }
  b->expanded_params = number;
  b->terms = static_cast<long>(b->refl.NRef) * groups * per_group * b->spg.Multiplicity;
  return *b;
}

Rigid_Bench& Plain() {
  static Rigid_Bench& b = Build(false);
  return b;
}
Rigid_Bench& With_Tls() {
  static Rigid_Bench& b = Build(true);
  return b;
}
Rigid_Bench& With_Objects() {
  static Rigid_Bench& b = Build(false, true);
  return b;
}

float Pass(Rigid_Bench& b, bool rigid) { return bench_support::Rigid_Or_Expanded_Pass(b.refl, b.rigid, b.expanded, rigid); }

void Run(benchmark::State& state, Rigid_Bench& b, bool derivatives) {
  b.rigid.Model.NPARAM = derivatives ? b.rigid_params : 0;
  b.expanded.Model.NPARAM = derivatives ? b.expanded_params : 0;
  for (auto _ : state) benchmark::DoNotOptimize(Pass(b, true));
  state.counters["terms"] = benchmark::Counter(static_cast<double>(b.terms) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["reflections"] = b.refl.NRef;
  state.counters["jbt0_ratio"] = bench_support::Median_Rigid_To_Expanded_Ratio(b.refl, b.rigid, b.expanded);
  b.rigid.Model.NPARAM = b.expanded.Model.NPARAM = 0;
}

void BM_RigidBodyKernel_20Groups(benchmark::State& state) { Run(state, Plain(), false); }
void BM_RigidBodyKernel_20Groups_Derivatives(benchmark::State& state) { Run(state, Plain(), true); }
void BM_RigidBodyKernel_20TlsGroups(benchmark::State& state) { Run(state, With_Tls(), false); }
void BM_RigidBodyKernel_20TlsGroups_Derivatives(benchmark::State& state) { Run(state, With_Tls(), true); }
void BM_RigidBodyKernel_20GroupsWithObjects(benchmark::State& state) { Run(state, With_Objects(), false); }
void BM_RigidBodyKernel_20GroupsWithObjects_Derivatives(benchmark::State& state) {
  Run(state, With_Objects(), true);
}

BENCHMARK(BM_RigidBodyKernel_20Groups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBodyKernel_20Groups_Derivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBodyKernel_20TlsGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBodyKernel_20TlsGroups_Derivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBodyKernel_20GroupsWithObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBodyKernel_20GroupsWithObjects_Derivatives)->Unit(benchmark::kMillisecond);

}  // namespace
