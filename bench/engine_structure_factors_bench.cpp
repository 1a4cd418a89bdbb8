// The engine's nuclear structure-factor kernel, called once per reflection
// as the pattern calculators call it, on two structures:
//   PbSO4   the bundled example (P n m a, 5 atoms, X-rays with f', f''),
//           every reflection to d = 0.8 Angstrom;
//   P212121 100 atoms of C, N, O, S at random positions in P 21 21 21, every
//           reflection to d = 0.7 Angstrom.
// Each is timed without derivatives and with the derivatives of every x, y,
// z, B and occupancy.  Terms are reflections x atoms x operators of the full
// group.  Each benchmark also times cctbx's direct summation (Debian
// libcctbx-dev) on the same structure and reflections in the same run and
// reports cctbx_x = t(cctbx) / t(kernel) (above 1: faster than cctbx), the
// median of seven rounds that run the two back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/phase_symmetry.h"
#include "bench/profile_bench_support.h"
#include "engine/control/model.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/tables/xray_ff_table.h"

#ifdef QUORVANE_HAVE_CCTBX
#include <cctbx/sgtbx/space_group.h>
#include <cctbx/uctbx.h>
#include <cctbx/xray/scatterer.h>
#include <cctbx/xray/scattering_type_registry.h>
#include <cctbx/xray/structure_factors_direct.h>
#endif

namespace {

using namespace orbelin;
using Clock = std::chrono::steady_clock;

struct Bench_Atom {
  std::string type;  // X-ray table key
  Vec3F x;
  float b, occ;      // occ in the engine's convention (site multiplicity / general)
  float fp = 0.0f, fpp = 0.0f;
};

struct Bench_Structure {
  std::string hall;
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  std::vector<Bench_Atom> atoms;
  reflections::Refl_Set refl;
  engine::run::Run_Context rc;
  long terms = 0;
};

void Build(Bench_Structure& b, const char* hall, Vec3F lengths, float dmin) {
  b.hall = hall;
  symmetry::Set_SpaceGroup(hall, b.spg);
  crystal::Build_Crystal_Cell(lengths, {90.0f, 90.0f, 90.0f}, b.cell);
  const float smax = 0.5f / dmin;
  int n = reflections::Estimate_Reflection_Count(smax, b.cell.Volume) + 1000;
  reflections::Generate_Refl_Set_Sorted(b.cell, b.spg, true, 0.0f, smax, "s", n, b.refl);

  tables::Build_Xray_FF_Table();
  engine::run::Run_Context& rc = b.rc;
  engine::model::PCR_Model& m = rc.Model;
  m.NPATT = 1;
  m.Patterns.resize(1);
  engine::control::Reset_PCR_Model(rc);
  engine::model::Size_Phase_Tables(m, 1);
  m.Nph = 1;
  engine::model::Phase_Record& ph = m.phase(1);
  bench_support::Set_Phase_Symmetry(ph, b.spg);
  ph.Nat = static_cast<int>(b.atoms.size());
  engine::model::Pattern_Record& pat = m.pattern(1);
  int species = 0, number = 0;
  for (const Bench_Atom& a : b.atoms) {
    engine::model::Atom_Record r;
    r.Typ = a.type;
    r.P(engine::model::Atom_Column::X) = a.x[0];
    r.P(engine::model::Atom_Column::Y) = a.x[1];
    r.P(engine::model::Atom_Column::Z) = a.x[2];
    r.P(engine::model::Atom_Column::Biso) = a.b;
    r.P(engine::model::Atom_Column::Occ) = a.occ;
    for (int k = 0; k < 5; ++k) {
      r.slot(engine::model::Atom_Column::X + k).number = ++number;
      r.C(engine::model::Atom_Column::X + k) = 1.0f;
    }
    int sp = 0;
    for (int s = 0; s < species; ++s)
      if (pat.Species[static_cast<std::size_t>(s)].Name == a.type) sp = s + 1;
    if (sp == 0) {
      engine::model::Species_Record& s = pat.Species[static_cast<std::size_t>(species)];
      const auto& row = tables::Xray_FF_Table[static_cast<std::size_t>(tables::Xray_FF_Row_Of(a.type) - 1)];
      s.Name = a.type;
      for (int i = 0; i < 4; ++i) {
        s.Coef[static_cast<std::size_t>(2 * i)] = row.a[static_cast<std::size_t>(i)];
        s.Coef[static_cast<std::size_t>(2 * i + 1)] = row.b[static_cast<std::size_t>(i)];
      }
      s.Coef[8] = row.c;
      s.Coef[10] = static_cast<float>(row.Z);
      s.Dfp = a.fp;
      s.Dfpp = a.fpp;
      sp = ++species;
    }
    pat.Atom_Species.push_back({sp, 0});
    m.Atoms.push_back(r);
  }
  pat.Species_Count = species;
  auto& arr = rc.Arrays;
  for (auto* t : {&arr.ASFA, &arr.BSFA, &arr.FHASEN}) {
    t->rows = static_cast<std::size_t>(b.refl.NRef) + 1;
    t->cols = 1;
    t->data.assign(t->rows, 0.0f);
  }
  arr.DERIV.data.assign(static_cast<std::size_t>(number) + 1, 0.0f);
  b.terms = static_cast<long>(b.refl.NRef) * static_cast<long>(b.atoms.size()) * b.spg.Multiplicity;
}

Bench_Structure& PbSO4() {
  static Bench_Structure b = [] {
    Bench_Structure s;
    s.atoms = {{"pb", {0.18790f, 0.25f, 0.16720f}, 1.48f, 0.5f, -4.07f, 8.51f},
               {"s", {0.06540f, 0.25f, 0.68370f}, 0.74f, 0.5f, 0.32f, 0.56f},
               {"o", {0.90800f, 0.25f, 0.59550f}, 1.60f, 0.5f, 0.05f, 0.03f},
               {"o", {0.19360f, 0.25f, 0.54370f}, 1.36f, 0.5f, 0.05f, 0.03f},
               {"o", {0.08110f, 0.02700f, 0.80970f}, 1.18f, 1.0f, 0.05f, 0.03f}};
    Build(s, "-P 2ac 2n", {8.4800f, 5.3970f, 6.9590f}, 0.8f);
    return s;
  }();
  return b;
}

// n atoms of C, N, O, S at random positions in P 21 21 21.
void Random_Structure(Bench_Structure& s, int n) {
  std::mt19937 gen(2718);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const char* types[] = {"c", "n", "o", "s"};
  for (int j = 0; j < n; ++j)
    s.atoms.push_back({types[j % 4], {u(gen), u(gen), u(gen)}, 1.0f + u(gen), 1.0f});
  Build(s, "P 2ac 2ab", {9.8f, 11.2f, 13.7f}, 0.7f);
}

Bench_Structure& Large() {
  static Bench_Structure b = [] {
    Bench_Structure s;
    Random_Structure(s, 100);
    return s;
  }();
  return b;
}

// One pass of the kernel over every reflection of the structure.
float Kernel_Pass(Bench_Structure& b) {
  engine::run::Run_Context& rc = b.rc;
  const engine::model::Phase_Record& ph = rc.Model.phase(1);
  float sum = 0.0f;
  for (int r = 0; r < b.refl.NRef; ++r) {
    const auto& ref = b.refl.Ref[static_cast<std::size_t>(r)];
    const Vec3F h{static_cast<float>(ref.H[0]), static_cast<float>(ref.H[1]),
                  static_cast<float>(ref.H[2])};
    sum += engine::structure_factors::StrFac_Jbt0(rc, 1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h,
                                                  ref.S * ref.S);
  }
  return sum;
}

#ifdef QUORVANE_HAVE_CCTBX
struct Cctbx_Structure {
  cctbx::uctbx::unit_cell cell;
  cctbx::sgtbx::space_group group;
  scitbx::af::shared<cctbx::xray::scatterer<>> scatterers;
  scitbx::af::shared<cctbx::miller::index<>> indices;
  cctbx::xray::scattering_type_registry registry;
};

Cctbx_Structure To_Cctbx(const Bench_Structure& b) {
  Cctbx_Structure c{cctbx::uctbx::unit_cell(scitbx::af::double6(
                        b.cell.Lengths[0], b.cell.Lengths[1], b.cell.Lengths[2], 90, 90, 90)),
                    cctbx::sgtbx::space_group(b.hall),
                    {},
                    {},
                    {}};
  for (const Bench_Atom& a : b.atoms) {
    std::string type = a.type;
    type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    c.scatterers.push_back(cctbx::xray::scatterer<>(
        type, cctbx::fractional<>(a.x[0], a.x[1], a.x[2]), a.b / (8 * M_PI * M_PI), 1.0, type,
        a.fp, a.fpp));
    c.scatterers.back().apply_symmetry(c.cell, c.group, 0.5, 0.0, false);
  }
  for (const auto& r : b.refl.Ref)
    c.indices.push_back(cctbx::miller::index<>(r.H[0], r.H[1], r.H[2]));
  c.registry.process(c.scatterers.const_ref());
  c.registry.assign_from_table("IT1992");
  return c;
}
#endif

template <class F>
double Seconds(F&& f) {
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Run(benchmark::State& state, Bench_Structure& b, bool derivatives) {
  engine::model::PCR_Model& m = b.rc.Model;
  m.NPARAM = derivatives ? 5 * static_cast<int>(b.atoms.size()) : 0;
  for (auto _ : state) benchmark::DoNotOptimize(Kernel_Pass(b));
  state.counters["terms"] =
      benchmark::Counter(static_cast<double>(b.terms) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["reflections"] = b.refl.NRef;
#ifdef QUORVANE_HAVE_CCTBX
  const Cctbx_Structure c = To_Cctbx(b);
  std::vector<double> ratio;
  for (int round = 0; round < 7; ++round) {
    const double t = Seconds([&] { benchmark::DoNotOptimize(Kernel_Pass(b)); });
    ratio.push_back(Seconds([&] {
                      cctbx::xray::structure_factors::direct<> d(c.cell, c.group,
                                                                 c.indices.const_ref(),
                                                                 c.scatterers.const_ref(),
                                                                 c.registry);
                      benchmark::DoNotOptimize(d.f_calc().begin());
                    }) /
                    t);
  }
  std::sort(ratio.begin(), ratio.end());
  state.counters["cctbx_x"] = ratio[ratio.size() / 2];
#endif
  m.NPARAM = 0;
}

// The growth of the kernel's pass with the atoms of the cell: the random
// P 21 21 21 structure with 5, 50 and 500 atoms (the same reflections), the
// pass timed best of three; printed, the exponent of the least-squares power
// law (1: linear).
void BM_NuclearKernel_Atom_Scaling(benchmark::State& state) {
  double exponent = 0.0;
  for (auto _ : state) {
    std::vector<double> atoms, seconds;
    for (const int n : {5, 50, 500}) {
      Bench_Structure b;
      Random_Structure(b, n);
      double best = 1e30;
      for (int k = 0; k < 3; ++k)
        best = std::min(best, Seconds([&] { benchmark::DoNotOptimize(Kernel_Pass(b)); }));
      atoms.push_back(n);
      seconds.push_back(best);
    }
    exponent = bench_support::power_law_exponent(atoms, seconds);
  }
  state.counters["exponent_atoms"] = exponent;
}
BENCHMARK(BM_NuclearKernel_Atom_Scaling)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NuclearKernel_PbSO4(benchmark::State& state) { Run(state, PbSO4(), false); }
void BM_NuclearKernel_PbSO4_Derivatives(benchmark::State& state) { Run(state, PbSO4(), true); }
void BM_NuclearKernel_P212121_100(benchmark::State& state) { Run(state, Large(), false); }
void BM_NuclearKernel_P212121_100_Derivatives(benchmark::State& state) {
  Run(state, Large(), true);
}

BENCHMARK(BM_NuclearKernel_PbSO4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NuclearKernel_PbSO4_Derivatives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NuclearKernel_P212121_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NuclearKernel_P212121_100_Derivatives)->Unit(benchmark::kMillisecond);

}  // namespace
