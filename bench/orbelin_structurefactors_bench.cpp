// Structure factors of 100-atom structures in P 21 21 21 and P 21/c, with
// isotropic and then anisotropic atoms, for every unique reflection to
// d = 0.7 Angstrom, one thread:
//   ListSums      Init_StrFactors after the list set-up (thermal weights,
//                 phase sums and the sum of every reflection);
//   Single        Calc_StrFactors for every reflection, without and with
//                 the derivatives of every atom parameter;
//   Cctbx         cctbx's direct summation (Debian libcctbx-dev) on the same
//                 structure and reflections;
//   Floor         one sine-and-cosine per term the module evaluates (the
//                 summed operators), through the module's own routine.
// Terms are reflections x atoms x operators of the full group, the same count
// for every benchmark of a structure, so the "terms" rates compare wall
// times.  Each module benchmark also times the peer and the floor on the same
// work in the same run and reports cctbx_x = t(cctbx) / t(module) (above 1:
// faster than cctbx) and floor_x = t(module) / t(floor), each the median of
// seven rounds that run the three back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/structurefactors/lanes.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/single_reflection.h"
#include "orbelin/symmetry/construction.h"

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

struct Bench_Structure {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  crystal::Atom_List atoms;
  reflections::Refl_Set refl;
  std::string hall;
  long terms = 0;         // reflections x atoms x full-group operators
  long module_terms = 0;  // reflections x atoms x summed operators
  int codes = 0;          // refinement codes, one per atom parameter
};

Bench_Structure Make(const char* hall, bool aniso) {
  Bench_Structure b;
  b.hall = hall;
  symmetry::Set_SpaceGroup(hall, b.spg);
  if (b.spg.Centre_Code == 2)
    crystal::Build_Crystal_Cell({9.8f, 11.2f, 13.7f}, {90.0f, 104.3f, 90.0f}, b.cell);
  else
    crystal::Build_Crystal_Cell({9.8f, 11.2f, 13.7f}, {90.0f, 90.0f, 90.0f}, b.cell);
  std::mt19937 gen(2718);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const char* species[] = {"C", "N", "O", "S"};
  for (int j = 0; j < 100; ++j) {
    crystal::Atom_Record a;
    a.Label = "A" + std::to_string(j + 1);
    a.Chem_Symbol = a.Sfac_Symbol = species[j % 4];
    a.X = {u(gen), u(gen), u(gen)};
    a.Occ = 1.0f;
    a.Biso = aniso ? 0.0f : 1.0f + u(gen);
    if (aniso) {
      a.Thermal_Kind = "aniso";
      a.Tensor_Kind = "beta";
      const float uii = 0.01f + 0.02f * u(gen);
      a.Aniso = crystal::U_To_Beta({uii, uii * 1.2f, uii * 0.9f, 0.002f, -0.001f, 0.0015f}, b.cell);
    }
    a.X_Code = {++b.codes, ++b.codes, ++b.codes};
    a.Occ_Code = ++b.codes;
    a.Biso_Code = ++b.codes;
    if (aniso)
      for (int& c : a.Aniso_Code) c = ++b.codes;
    b.atoms.Atoms.push_back(a);
  }
  b.atoms.Count = 100;
  int n = reflections::Estimate_Reflection_Count(1.0f / 1.4f, b.cell.Volume) + 1000;
  reflections::Generate_Refl_Set_Sorted(b.cell, b.spg, true, 0.0f, 1.0f / 1.4f, "s", n, b.refl);
  b.terms = static_cast<long>(b.refl.NRef) * 100 * b.spg.Multiplicity;
  b.module_terms =
      static_cast<long>(b.refl.NRef) * 100 * structurefactors::Summed_Operators(b.spg).size();
  return b;
}

const Bench_Structure& Structure(int which) {
  static const Bench_Structure s[4] = {Make("P 2ac 2ab", false), Make("-P 2ybc", false),
                                       Make("P 2ac 2ab", true), Make("-P 2ybc", true)};
  return s[which];
}

// One sine-and-cosine per term the module evaluates, four lanes at a time.
float Floor_Run(const Bench_Structure& b) {
  using structurefactors::detail::Lanes;
  Lanes t = {0.0123f, 0.2345f, 0.4567f, 0.6789f}, sum_s{}, sum_c{};
  const long blocks = b.module_terms / structurefactors::detail::Lane_Count;
  for (long k = 0; k < blocks; ++k) {
    Lanes s, c;
    structurefactors::detail::Sin_Cos_Turns<true>(t, s, c);
    sum_s += s;
    sum_c += c;
    t += 0.37f;
  }
  return sum_s[0] + sum_c[1] + sum_s[2] + sum_c[3];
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
  Cctbx_Structure c{cctbx::uctbx::unit_cell(
                        scitbx::af::double6(b.cell.Lengths[0], b.cell.Lengths[1], b.cell.Lengths[2],
                                            b.cell.Angles[0], b.cell.Angles[1], b.cell.Angles[2])),
                    cctbx::sgtbx::space_group(b.hall),
                    {},
                    {},
                    {}};
  for (const auto& a : b.atoms.Atoms) {
    cctbx::fractional<> x(a.X[0], a.X[1], a.X[2]);
    if (a.Thermal_Kind == "aniso") {
      const double f = 1.0 / (2.0 * M_PI * M_PI);  // u* = beta / (2 pi^2)
      scitbx::sym_mat3<double> u_star(a.Aniso[0] * f, a.Aniso[1] * f, a.Aniso[2] * f,
                                      a.Aniso[3] * f, a.Aniso[4] * f, a.Aniso[5] * f);
      c.scatterers.push_back(
          cctbx::xray::scatterer<>(a.Label, x, u_star, a.Occ, a.Sfac_Symbol, 0.0, 0.0));
    } else {
      c.scatterers.push_back(cctbx::xray::scatterer<>(a.Label, x, a.Biso / (8 * M_PI * M_PI), a.Occ,
                                                      a.Sfac_Symbol, 0.0, 0.0));
    }
    c.scatterers.back().apply_symmetry(c.cell, c.group, 0.0, 0.0, false);
  }
  for (const auto& r : b.refl.Ref)
    c.indices.push_back(cctbx::miller::index<>(r.H[0], r.H[1], r.H[2]));
  c.registry.process(c.scatterers.const_ref());
  c.registry.assign_from_table("IT1992");
  return c;
}

#endif

// Seconds of one run of f.
template <class F>
double Seconds(F&& f) {
  Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The terms rate of a benchmark and, for a module benchmark, its two ratios:
// rounds that time one run of the module, one of the floor and one of cctbx
// back to back give one ratio each, and the median of seven rounds is
// reported, so that the load of a busy machine falls on all three alike.
template <class Run>
void Report(benchmark::State& state, const Bench_Structure& b, Run&& run) {
  state.counters["terms"] = benchmark::Counter(static_cast<double>(b.terms) * state.iterations(),
                                               benchmark::Counter::kIsRate);
  state.counters["reflections"] = b.refl.NRef;
#ifdef QUORVANE_HAVE_CCTBX
  const Cctbx_Structure c = To_Cctbx(b);
#endif
  std::vector<double> vs_floor, vs_cctbx;
  for (int round = 0; round < 7; ++round) {
    const double t = Seconds(run);
    vs_floor.push_back(t / Seconds([&] { benchmark::DoNotOptimize(Floor_Run(b)); }));
#ifdef QUORVANE_HAVE_CCTBX
    vs_cctbx.push_back(Seconds([&] {
                         cctbx::xray::structure_factors::direct<> d(
                             c.cell, c.group, c.indices.const_ref(), c.scatterers.const_ref(),
                             c.registry);
                         benchmark::DoNotOptimize(d.f_calc().begin());
                       }) /
                       t);
#endif
  }
  state.counters["floor_x"] = Median(vs_floor);
#ifdef QUORVANE_HAVE_CCTBX
  state.counters["cctbx_x"] = Median(vs_cctbx);
#endif
}

void BM_ListSums(benchmark::State& state) {
  const Bench_Structure& b = Structure(static_cast<int>(state.range(0)));
  reflections::Refl_Set refl = b.refl;
  structurefactors::Allocate_SF_Work_Arrays(refl, b.atoms, b.spg, "XRA");
  auto run = [&] {
    structurefactors::Init_StrFactors(b.atoms, b.spg, refl, "XRA");
    benchmark::DoNotOptimize(refl.Ref.data());
  };
  for (auto _ : state) run();
  Report(state, b, run);
}

void BM_Single(benchmark::State& state) {
  const Bench_Structure& b = Structure(static_cast<int>(state.range(0)));
  const bool with_derivatives = state.range(1) != 0;
  structurefactors::Set_Form_Factors(b.atoms, "XRA");
  std::vector<float> deriv(with_derivatives ? b.codes : 0);
  auto run = [&] {
    float total = 0;
    for (const auto& r : b.refl.Ref) {
      float sf2 = 0;
      structurefactors::Calc_StrFactors("P", "X", r.H, r.S * r.S, b.atoms, b.spg, sf2, deriv);
      total += sf2;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(deriv.data());
  };
  for (auto _ : state) run();
  Report(state, b, run);
}

#ifdef QUORVANE_HAVE_CCTBX
void BM_Cctbx(benchmark::State& state) {
  const Bench_Structure& b = Structure(static_cast<int>(state.range(0)));
  const Cctbx_Structure c = To_Cctbx(b);
  for (auto _ : state) {
    cctbx::xray::structure_factors::direct<> d(c.cell, c.group, c.indices.const_ref(),
                                               c.scatterers.const_ref(), c.registry);
    benchmark::DoNotOptimize(d.f_calc().begin());
  }
  state.counters["terms"] = benchmark::Counter(static_cast<double>(b.terms) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
#endif

void BM_Floor(benchmark::State& state) {
  const Bench_Structure& b = Structure(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Floor_Run(b));
  state.counters["terms"] = benchmark::Counter(static_cast<double>(b.terms) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}

// Arguments: 0 P 21 21 21, 1 P 21/c (isotropic); 2, 3 the same anisotropic.
void Structures(benchmark::internal::Benchmark* b) {
  b->ArgName("structure")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ListSums)->Apply(Structures);
BENCHMARK(BM_Single)
    ->ArgNames({"structure", "derivatives"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
#ifdef QUORVANE_HAVE_CCTBX
BENCHMARK(BM_Cctbx)->Apply(Structures);
#endif
BENCHMARK(BM_Floor)->Apply(Structures);

}  // namespace
