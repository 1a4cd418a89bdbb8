// One least-squares cycle of single-crystal integrated intensities: 40
// atoms at random positions in P 1 21/c 1 (neutrons), about 20,000
// reflections, the derivatives of every x, y, z, B and occupancy (200
// parameters) and the normal equations.  The same run times the nuclear
// kernel alone on the same reflections with the same derivatives, the floor
// of the cycle, and reports per_kernel = t(cycle) / t(kernel), the median of
// seven rounds run back to back (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/cctbx_merge_peer.h"
#include "bench/phase_symmetry.h"
#include "engine/control/model.h"
#include "engine/intensities/merging.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/run_context.h"
#include "engine/run/allocation.h"
#include "engine/run/work_arrays.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace {

using namespace orbelin;
namespace run = engine::run;
namespace model = engine::model;
using Clock = std::chrono::steady_clock;

// The context and its two counts belong together: nref rows are filled in the reflection arrays
// and nparam parameters are numbered in the atoms. The cycle and the kernel pass both work on this
// one object.
struct Crystal_Cycle {
  run::Run_Context rc;
  int nref = 0, nparam = 0;
};

// Built on the first call and then shared by reference, because the benchmark library may enter
// the benchmark function several times and the set-up must neither be repeated nor timed.
Crystal_Cycle& Data_Set() {
  static Crystal_Cycle b = [] {
    Crystal_Cycle c;
    symmetry::Spg_Record spg;
    symmetry::Set_SpaceGroup("P 1 21/c 1", spg);
    crystal::Cell_Type cell;
    crystal::Build_Crystal_Cell({15.0f, 17.0f, 19.0f}, {90.0f, 90.0f, 90.0f}, cell);
    reflections::Refl_Set refl;
    // The limit is in sin(theta)/lambda = 1/(2d), so 0.5/0.63 = 0.794 stands for d = 0.63 A. The
    // sphere holds about 81,000 points for the cell of 4845 cubic A, a quarter of them unique in
    // 2/m.
    const float smax = 0.5f / 0.63f;
    int n = reflections::Estimate_Reflection_Count(smax, cell.Volume) + 1000;
    reflections::Generate_Refl_Set_Sorted(cell, spg, true, 0.0f, smax, "s", n, refl);
    run::Run_Context& rc = c.rc;
    model::PCR_Model& m = rc.Model;
    m.NPATT = 1;
    engine::control::Reset_PCR_Model(rc);
    engine::model::Size_Phase_Tables(m, 1);
    m.Nph = 1;
    c.nref = refl.NRef;
    // Five parameters for each of the 40 atoms. A change of the atom count or of the refined
    // columns must change this number too.
    c.nparam = 200;
    // The limits are set before the arrays are allocated. Ten rows more than the reflections need
    // are reserved, and the filling below starts at the highest row.
    rc.Dims.MaxREFLX = c.nref + 10;
    rc.Dims.MaxPOINT = c.nref + 10;
    rc.Dims.MaxPARAM = c.nparam + 1;
    rc.Dims.MaxOVERL = 10;
    run::Allocate_Refinement_Arrays(rc);
    model::Phase_Record& ph = m.phase(1);
    ph.Cell = cell;
    bench_support::Set_Phase_Symmetry(ph, spg);
    ph.Nat = 40;
    model::Pattern_Record& pat = m.pattern(1);
    const float lengths[2] = {0.6646f, 0.5803f};  // C, O
    for (int s = 0; s < 2; ++s) pat.Species[static_cast<std::size_t>(s)].Dfp = lengths[s];
    pat.Species_Count = 2;
    // The fixed seed gives the same structure in every run with the same library, so timings can
    // be compared.
    std::mt19937 gen(31415);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int number = 0;
    for (int j = 0; j < ph.Nat; ++j) {
      model::Atom_Record r;
      r.Typ = j % 2 ? "O" : "C";
      r.P(model::Atom_Column::X) = u(gen);
      r.P(model::Atom_Column::Y) = u(gen);
      r.P(model::Atom_Column::Z) = u(gen);
      r.P(model::Atom_Column::Biso) = 1.0f + u(gen);
      r.P(model::Atom_Column::Occ) = 1.0f;
      // Relies on X, Y, Z, Biso and Occ being consecutive columns. Atom j receives the numbers 5j
      // + 1 to 5j + 5, so the last atom (j = 39) ends at 200, which is nparam.
      for (int k = 0; k < 5; ++k) {
        r.slot(model::Atom_Column::X + k).number = ++number;
        r.C(model::Atom_Column::X + k) = 1.0f;
      }
      // The species index counts from 1: even atoms take 1 (C) and odd atoms 2 (O), in the order
      // in which the lengths were stored above.
      pat.Atom_Species.push_back({1 + j % 2, 0});
      m.Atoms.push_back(r);
    }
    m.NPARAM = c.nparam;
    model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
    pp.Irf = 4;
    pp.Int_Lambda = 1.0f;
    pp.slot(model::Phase_Slot::Scale).value = 1.0f;
    const auto& G = cell.GR;
    // Coefficients of the quadratic form in h, k, l, in the order hh, kk, ll, kl, hl, hk. Each
    // cross term occurs twice in the symmetric matrix, hence the factor 2.
    const float metric[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int i = 0; i < 6; ++i) pp.slot(model::Phase_Slot::Cell_A + i).value = metric[i];
    pp.Nrefl_Int = c.nref;
    auto& A = rc.Arrays;
    for (int r = 0; r < c.nref; ++r) {
      // Rows are used from the top down: with 20,000 reflections MaxREFLX is 20,010, and r = 0 to
      // 19,999 fill rows 20,010 to 11. Kernel_Pass has to use the same rule.
      const auto row = static_cast<std::size_t>(rc.Dims.MaxREFLX - r);
      const auto& ref = refl.Ref[static_cast<std::size_t>(r)];
      A.IREFS(row, 1) = run::Reflection_Code{1, 1, ref.H[0], ref.H[1], ref.H[2]}.Encode();
      A.ICOD(row, 1) = 1;
      // All observations and sigmas are equal. They serve to give the cycle its work, not to make
      // a meaningful fit.
      A.FOBS(row, 1) = 100.0f;
      A.SIGM(row, 1) = 5.0f;
      A.REFS(row, model::Refs_Column::Spacing, 1) = ref.S;
    }
    return c;
  }();
  return b;
}

// Starts from cleared sums, so that one round does not add to the last. The flush is part of the
// measured time; no equations are solved and no shifts applied here.
void Cycle(Crystal_Cycle& c) {
  engine::refine::Normal_Accumulator& eq = engine::refine::Normal_Equations(c.rc);
  eq.Reset(c.nparam);
  engine::intensities::Calc_Integrated_LSQ(c.rc, 1, c.nparam);
  eq.Flush();
}

// Visits the same rows in the same order as they were filled. The sum is returned only so that the
// caller can keep the compiler from dropping the calls.
float Kernel_Pass(Crystal_Cycle& c) {
  run::Run_Context& rc = c.rc;
  const model::Phase_Record& ph = rc.Model.phase(1);
  auto& A = rc.Arrays;
  float sum = 0.0f;
  for (int r = 0; r < c.nref; ++r) {
    const int row = rc.Dims.MaxREFLX - r;
    const run::Reflection_Code code = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(row), 1));
    const Vec3F h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float s = A.REFS(static_cast<std::size_t>(row), model::Refs_Column::Spacing, 1);
    // The whole derivative array is cleared for each reflection, and this cost counts in the
    // kernel's time.
    std::fill(A.DERIV.data.begin(), A.DERIV.data.end(), 0.0f);
    // The kernel is given the square of the stored sin(theta)/lambda.
    sum += engine::structure_factors::StrFac_Jbt0(rc, 1, row, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s * s);
  }
  return sum;
}

template <class F>
double Seconds(F&& f) {
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SingleCrystalCycle_P21c_40(benchmark::State& state) {
  Crystal_Cycle& c = Data_Set();
  for (auto _ : state) Cycle(c);
  state.counters["reflections"] = c.nref;
  state.counters["parameters"] = c.nparam;
  std::vector<double> ratio;
  // These rounds lie outside the timed loop and do not enter the benchmark's own time. Kernel and
  // cycle are timed next to each other, so a slow drift of the machine's speed largely cancels in
  // the ratio.
  for (int round = 0; round < 7; ++round) {
    const double t = Seconds([&] { benchmark::DoNotOptimize(Kernel_Pass(c)); });
    ratio.push_back(Seconds([&] { Cycle(c); }) / t);
  }
  std::sort(ratio.begin(), ratio.end());
  state.counters["per_kernel"] = ratio[ratio.size() / 2];
}

}  // namespace

BENCHMARK(BM_SingleCrystalCycle_P21c_40)->Unit(benchmark::kMillisecond);

namespace {

// The merging of 100,000 observations of a P 1 21/c 1 cell (a = 9, b = 11,
// c = 13 A, beta = 105): the reflections of the sphere d >= 0.37 A (every
// class of four equivalents in 2/m), shuffled, the first 100,000 kept,
// with random values,
// against cctbx's merging of the same observations in the same run:
// cctbx_x = t(cctbx) / t(ours), the median of five rounds back to back
// (goal: at least 1, as fast as cctbx or faster).
struct Merge_Case {
  std::vector<engine::intensities::Merge_Row> rows;
  orbelin::symmetry::Spg_Record spg;
};

Merge_Case& Merge_Data() {
  static Merge_Case c = [] {
    Merge_Case x;
    orbelin::symmetry::Set_SpaceGroup("P 1 21/c 1", x.spg);
    orbelin::crystal::Cell_Type cell;
    orbelin::crystal::Build_Crystal_Cell({9.0f, 11.0f, 13.0f}, {90.0f, 105.0f, 90.0f}, cell);
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float s_max = 0.5f / 0.37f;
    // An index cannot exceed the cell edge over d: 9/0.37 = 24.3, 11/0.37 = 29.7 and 13/0.37 =
    // 35.1. The box therefore encloses the sphere, and must grow if the cell or the limit does.
    const int hmax[3] = {26, 31, 37};
    std::vector<engine::intensities::Merge_Row> all;
    for (int h = -hmax[0]; h <= hmax[0]; ++h)
      for (int k = -hmax[1]; k <= hmax[1]; ++k)
        for (int l = -hmax[2]; l <= hmax[2]; ++l) {
          // The origin has s = 0 and would pass the test of the limit.
          if (h == 0 && k == 0 && l == 0) continue;
          const orbelin::Vec3F hkl{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
          const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(hkl, cell);
          if (s > s_max) continue;
          engine::intensities::Merge_Row r;
          r.h = {h, k, l};
          r.obs = 10.0f + 1000.0f * u(rng);
          // Sigma is at least 1, so it can never be zero.
          r.sigma = 1.0f + 0.05f * r.obs * u(rng);
          r.s = s;
          // Systematically absent reflections are kept as well, since only the origin and the
          // limit are tested.
          all.push_back(r);
        }
    // The loops leave the rows ordered by h, so without the shuffle the cut would remove only the
    // largest h. The sphere holds about 102,800 points, so few are dropped.
    std::shuffle(all.begin(), all.end(), rng);
    // The minimum keeps resize from padding a shorter list with default rows.
    all.resize(std::min<std::size_t>(all.size(), 100000));
    x.rows = all;
    return x;
  }();
  return c;
}

void BM_Merge_Equivalents_P21c_100k(benchmark::State& state) {
  const Merge_Case& c = Merge_Data();
  std::size_t groups = 0;
  for (auto _ : state) {
    const engine::intensities::Merge_Result r = engine::intensities::Merge_Equivalents(c.rows, c.spg, true);
    groups = r.groups.size();
    benchmark::DoNotOptimize(r.R_internal);
  }
  state.counters["observations"] = static_cast<double>(c.rows.size());
  state.counters["groups"] = static_cast<double>(groups);
#ifdef QUORVANE_HAVE_CCTBX
  // The peer's copy of the data is made before any round, so the conversion is not charged to our
  // time.
  std::vector<std::array<int, 3>> hkl;
  std::vector<double> obs, sigma;
  for (const auto& r : c.rows) {
    hkl.push_back({r.h[0], r.h[1], r.h[2]});
    obs.push_back(r.obs);
    sigma.push_back(r.sigma);
  }
  std::vector<double> ratio;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(engine::intensities::Merge_Equivalents(c.rows, c.spg, true).R_internal);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    // The Hall symbol names the same setting as P 1 21/c 1 in Merge_Data; the two must be changed
    // together. The peer's time is the numerator, so 2 would mean that ours takes half as long.
    ratio.push_back(quorvane_bench::Cctbx_Merge_Seconds("-P 2ybc", hkl, obs, sigma) / t);
  }
  std::sort(ratio.begin(), ratio.end());
  state.counters["cctbx_x"] = ratio[ratio.size() / 2];
#endif
}

BENCHMARK(BM_Merge_Equivalents_P21c_100k)->Unit(benchmark::kMillisecond);

}  // namespace
