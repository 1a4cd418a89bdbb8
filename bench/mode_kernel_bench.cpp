// The symmetry-mode kernel and the object atoms against the nuclear kernel
// on the same work, in the same run:
//   ModeKernel     100 atoms in P 21 21 21, each moved by three of 100
//                  refined modes, every reflection to d = 0.7 Angstrom with
//                  the amplitude derivatives; jbt0_x = t(mode kernel) /
//                  t(nuclear kernel on the displaced atoms with x, y, z
//                  refined), the goal at most 1.2;
//   ModePrepare    the displaced positions of 830 atoms and 1000 modes
//                  (two vectors per mode) formed again after an amplitude
//                  changed, as after every cycle's shifts; zero_x =
//                  t(preparation) / t(zeroing an 830 x 1800 x 3 table of
//                  reals, 18 MB), the goal at most 0.1; codes_zero_x the
//                  same when a multiplier changed, which forms the (atom,
//                  mode) pairs again as well;
//   ObjectKernel   20 ELLI objects against 20 point atoms at the same
//                  places, every reflection to d = 0.7 Angstrom with the
//                  derivatives; points_x = t(objects) / t(points);
//   ObjectCycle    the pattern pass: one least-squares cycle of the PbSO4
//                  example (5 551 points, 29 refined parameters) with its
//                  phase made of 20 atoms (the five and three shifted
//                  copies of each) as ELLI objects against the same cycle
//                  with point atoms; points_x = t(objects) / t(points), the
//                  goal at most 3.
// Each ratio is the median of seven rounds that run the two back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/example_run.h"
#include "engine/control/model.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/mode_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace {

using namespace orbelin;
using Clock = std::chrono::steady_clock;
namespace er = engine::run;
namespace em = engine::model;
namespace sf = engine::structure_factors;

template <class F>
double Seconds(F&& f) {
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}
template <class F, class G>
double Median_Ratio(F&& a, G&& b) {
  std::vector<double> r;
  for (int round = 0; round < 7; ++round) {
    const double ta = Seconds(a);
    r.push_back(ta / Seconds(b));
  }
  std::sort(r.begin(), r.end());
  return r[r.size() / 2];
}

struct Setup {
  symmetry::Spg_Record spg;
  crystal::Cell_Type cell;
  reflections::Refl_Set refl;
  er::Run_Context rc;
};

// A phase of n atoms of unit scattering at random places in P 21 21 21.
void Build(Setup& b, int n, float dmin, bool with_reflections) {
  symmetry::Set_SpaceGroup("P 2ac 2ab", b.spg);
  crystal::Build_Crystal_Cell({9.8f, 11.2f, 13.7f}, {90.0f, 90.0f, 90.0f}, b.cell);
  if (with_reflections) {
    const float smax = 0.5f / dmin;
    int nr = reflections::Estimate_Reflection_Count(smax, b.cell.Volume) + 1000;
    reflections::Generate_Refl_Set_Sorted(b.cell, b.spg, true, 0.0f, smax, "s", nr, b.refl);
  }
  em::PCR_Model& m = b.rc.Model;
  m.NPATT = 1;
  m.Patterns.resize(1);
  engine::control::Reset_PCR_Model(b.rc);
  engine::model::Size_Phase_Tables(m, 1);
  m.Nph = 1;
  em::Phase_Record& ph = m.phase(1);
  const auto ops = structurefactors::Summed_Operators(b.spg);
  ph.Nsym = static_cast<int>(ops.size());
  ph.Cen = structurefactors::Centric_Factor(b.spg);
  ph.Mult_Real = 1.0f;
  ph.Mult_Int = 1;
  for (const auto& op : ops) {
    em::Phase_Operator p;
    p.Rot_Code = symmetry::Search_Reference_Rotation(op.Rot, 1, 36);
    p.Tr = op.Tr;
    ph.Operators.push_back(p);
  }
  ph.Nat = n;
  m.phase_pattern(1, 1).Phase_Cell = {9.8f, 11.2f, 13.7f, 90.0f, 90.0f, 90.0f};
  std::mt19937 gen(2718);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  em::Pattern_Record& pat = m.pattern(1);
  pat.Species[0].Dfp = 1.0f;
  pat.Species_Count = 1;
  for (int j = 0; j < n; ++j) {
    em::Atom_Record r;
    r.Label = "A" + std::to_string(j + 1);
    r.Typ = "C";
    r.P(em::Atom_Column::X) = u(gen);
    r.P(em::Atom_Column::Y) = u(gen);
    r.P(em::Atom_Column::Z) = u(gen);
    r.P(em::Atom_Column::Biso) = 1.0f;
    r.P(em::Atom_Column::Occ) = 1.0f;
    m.Atoms.push_back(r);
    pat.Atom_Species.push_back({1, 0});
  }
  auto& arr = b.rc.Arrays;
  for (auto* t : {&arr.ASFA, &arr.BSFA, &arr.FHASEN}) {
    t->rows = static_cast<std::size_t>(b.refl.NRef) + 1;
    t->cols = 1;
    t->data.assign(t->rows, 0.0f);
  }
  arr.DERIV.data.assign(4000, 0.0f);
}

// Modes 1..nm, refined as parameters 1..nm; each atom j moved by modes
// (j + t) mod nm for t = 0..per-1.
void Add_Modes(Setup& b, int nm, int per) {
  em::PCR_Model& m = b.rc.Model;
  em::Phase_Record& ph = m.phase(1);
  ph.Jbt = 6;
  ph.Furth = ph.NA = nm;
  ph.Amplitudes.clear();
  for (int j = 0; j < nm; ++j) {
    ph.Amplitudes.push_back({"M" + std::to_string(j + 1), {}});
    em::Param_Slot& s = m.phase_pattern(1, 1).slot(em::Phase_Slot::Further + j);
    s = {0.1f, 1.0f, j + 1};
  }
  for (int j = 0; j < ph.Nat; ++j)
    for (int t = 0; t < per; ++t)
      ph.Mode_Vectors.push_back({(j + t) % nm + 1, m.atom(j + 1).Label, "GM1", 1.0f, {0.01f, -0.02f, 0.015f}});
  m.NPARAM = nm;
}

float Pass(Setup& b, bool modes) {
  const em::Phase_Record& ph = b.rc.Model.phase(1);
  float sum = 0.0f;
  for (int r = 0; r < b.refl.NRef; ++r) {
    const auto& ref = b.refl.Ref[static_cast<std::size_t>(r)];
    const Vec3F h{static_cast<float>(ref.H[0]), static_cast<float>(ref.H[1]), static_cast<float>(ref.H[2])};
    sum += modes ? sf::StrFac_Jbt6(b.rc, 1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ref.S * ref.S)
                 : sf::StrFac_Jbt0(b.rc, 1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ref.S * ref.S);
  }
  return sum;
}

void BM_ModeKernel(benchmark::State& state) {
  static Setup modes, atoms;
  static const bool built = [] {
    Build(modes, 100, 0.7f, true);
    Add_Modes(modes, 100, 3);
    Build(atoms, 100, 0.7f, true);
    // The same atoms at the displaced positions, x, y, z refined.
    const sf::Mode_Displacement& d = sf::Mode_Positions(modes.rc, 1);
    int n = 0;
    for (int j = 0; j < 100; ++j)
      for (int k = 0; k < 3; ++k) {
        em::Atom_Record& a = atoms.rc.Model.atom(j + 1);
        a.P(em::Atom_Column::X + k) = static_cast<float>(d.X[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]);
        a.slot(em::Atom_Column::X + k) = {a.P(em::Atom_Column::X + k), 1.0f, ++n};
      }
    atoms.rc.Model.NPARAM = n;
    return true;
  }();
  (void)built;
  for (auto _ : state) benchmark::DoNotOptimize(Pass(modes, true));
  state.counters["reflections"] = modes.refl.NRef;
  state.counters["jbt0_x"] = Median_Ratio([&] { benchmark::DoNotOptimize(Pass(modes, true)); },
                                          [&] { benchmark::DoNotOptimize(Pass(atoms, false)); });
}

void BM_ModePrepare(benchmark::State& state) {
  static Setup b;
  static const bool built = [] {
    Build(b, 830, 0.7f, false);
    Add_Modes(b, 1000, 0);
    em::Phase_Record& ph = b.rc.Model.phase(1);
    for (int mm = 0; mm < 1000; ++mm)
      for (int t = 0; t < 2; ++t)
        ph.Mode_Vectors.push_back({mm + 1, b.rc.Model.atom((2 * mm + t) % 830 + 1).Label, "GM1", 1.0f, {0.01f, 0.0f, 0.02f}});
    return true;
  }();
  (void)built;
  float toggle = 0.1f;
  auto prepare = [&] {
    toggle = -toggle;  // a new amplitude: the positions are formed again
    b.rc.Model.phase_pattern(1, 1).slot(em::Phase_Slot::Further).value = toggle;
    benchmark::DoNotOptimize(sf::Mode_Positions(b.rc, 1).X.data());
  };
  // A new multiplier of an amplitude: the pairs are formed again too.
  float code = 1.0f;
  auto prepare_codes = [&] {
    code = code == 1.0f ? 2.0f : 1.0f;
    b.rc.Model.phase_pattern(1, 1).slot(em::Phase_Slot::Further).code = code;
    benchmark::DoNotOptimize(sf::Mode_Positions(b.rc, 1).X.data());
  };
  for (auto _ : state) prepare();
  static std::vector<float> table(830u * 1800u * 3u, 1.0f);
  auto zero = [&] {
    std::fill(table.begin(), table.end(), 0.0f);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  };
  state.counters["zero_x"] = Median_Ratio(prepare, zero);
  state.counters["codes_zero_x"] = Median_Ratio(prepare_codes, zero);
}

void BM_ObjectKernel(benchmark::State& state) {
  static Setup objects, points;
  static const bool built = [] {
    for (Setup* s : {&objects, &points}) {
      Build(*s, 20, 0.7f, true);
      int n = 0;
      for (int j = 1; j <= 20; ++j) {
        em::Atom_Record& a = s->rc.Model.atom(j);
        for (int k = 0; k < 5; ++k) a.slot(em::Atom_Column::X + k) = {a.P(em::Atom_Column::X + k), 1.0f, ++n};
        if (s == &objects) {
          a.Typ = "ELLI";
          a.N_t = 4;
          const float ff[13] = {1.2f, 0.8f, 0.5f, 1.4f, 0, 0, 0, 0.3f, 0.9f, 0.2f, 1.0f, 0.5f, 0.2f};
          for (int k = 0; k < 13; ++k) a.slot(em::Atom_Column::FF + k) = {ff[k], 1.0f, k == 6 ? 0 : ++n};
          s->rc.Model.pattern(1).Atom_Species[static_cast<std::size_t>(j - 1)][0] = -1;
        }
      }
      s->rc.Model.NPARAM = n;
    }
    return true;
  }();
  (void)built;
  for (auto _ : state) benchmark::DoNotOptimize(Pass(objects, false));
  state.counters["reflections"] = objects.refl.NRef;
  state.counters["points_x"] = Median_Ratio([&] { benchmark::DoNotOptimize(Pass(objects, false)); },
                                            [&] { benchmark::DoNotOptimize(Pass(points, false)); });
}

// The PbSO4 example with 20 atoms: after its five atom lines, three copies
// of each shifted by 0.05, 0.10 and 0.15 along every axis, of occupancy
// 0.001 (the cycle stays that of the example), not refined.
void Twenty_Atoms(std::string& text) {
  const std::size_t nat = text.find("\n   5   0   0   0");
  const std::size_t head = text.find("!Atom   Typ");
  if (nat == std::string::npos || head == std::string::npos) return;
  text.replace(nat, 5, "\n  20");
  std::size_t at = text.find('\n', text.find("!Atom   Typ")) + 1;
  std::vector<std::string> atoms;
  for (int a = 0; a < 5; ++a) {
    const std::size_t end = text.find('\n', at);
    atoms.push_back(text.substr(at, end - at));
    at = text.find('\n', end + 1) + 1;  // past the codes line
  }
  std::string extra;
  for (int c = 1; c <= 3; ++c)
    for (const std::string& line : atoms) {
      char label[8], typ[8];
      float x, y, z, b;
      if (std::sscanf(line.c_str(), "%7s %7s %f %f %f %f", label, typ, &x, &y, &z, &b) != 6) return;
      char out[160];
      const float d = 0.05f * static_cast<float>(c);
      std::snprintf(out, sizeof out, "%-6s %-4s %9.5f %9.5f %9.5f %9.5f %9.5f   0   0   0    0\n", (std::string(label) + std::to_string(c)).c_str(),
                    typ, x + d, y + d, z + d, b, 0.001f);
      extra += out;
      extra += "                   0.00      0.00      0.00      0.00      0.00\n";
    }
  text.insert(at, extra);
}

// Every atom an ELLI object of two ellipsoids, labelled by its element (an
// object's chemical species is named by its label).
void Ellipsoids(engine::model::PCR_Model& m) {
  for (em::Atom_Record& a : m.Atoms) {
    a.Label = a.Typ;
    a.Typ = "ELLI";
    a.N_t = 4;
    const float ff[13] = {1.2f, 0.8f, 0.5f, 1.4f, 0, 0, 0, 0.3f, 0.9f, 0.2f, 1.0f, 0.5f, 0.2f};
    for (int k = 0; k < 13; ++k) a.P_at(19 + k) = ff[k];
  }
}

void BM_ObjectCycle(benchmark::State& state) {
  bench_support::Example_Run points("pbso4", Twenty_Atoms), objects("pbso4", Twenty_Atoms, Ellipsoids);
  if (!points.ok || !objects.ok || points.rc.Model.phase(1).Nat != 20) {
    state.SkipWithError("the 20-atom PbSO4 example could not be set up");
    return;
  }
  try {
    for (auto _ : state) objects.cycle();
    state.counters["points_x"] = Median_Ratio([&] { objects.cycle(); }, [&] { points.cycle(); });
  } catch (const er::Program_Stop&) {
    state.SkipWithError("a cycle of the 20-atom PbSO4 example stopped");
  }
}

BENCHMARK(BM_ModeKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModePrepare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCycle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
