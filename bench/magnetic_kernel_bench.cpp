// The engine's magnetic structure-factor kernels, by moments (StrFac_Jbt1)
// and by basis-function coefficients (StrFac_Jbt1_B), called once per
// reflection as the pattern calculators call them, on 40 magnetic atoms at
// random positions in P 21/c (4 operators, magnetic matrices det(R) R), every
// reflection with |h|, |k|, |l| <= 7.  Each is timed without derivatives and
// with the derivatives of every x, y, z, B, Occ and moment parameter; terms
// are reflections x atoms x operators.  In the same run each benchmark times
// the nuclear kernel StrFac_Jbt0 on the same atoms, operators and
// reflections (with the same derivative switch) and reports
// jbt0_ratio = t(kernel) / t(StrFac_Jbt0) per term (the median of seven
// rounds that run the two back to back).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/control/model.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::model::Atom_Column;

// The state shared by the benchmarks below: a run context holding one synthetic phase, and the
// reflection list. h and s2 run in parallel, so entry r of both belongs to reflection r + 1 of the
// context's tables.
struct Magnetic_Bench {
  engine::run::Run_Context rc;
  std::vector<orbelin::Vec3F> h;
  std::vector<float> s2;
  long terms = 0;
};

// Built once, on the first call, and then handed out by reference, so setup stays out of the timed
// loops after that. The reference is not const because Pass rewrites NPARAM in the shared model.
Magnetic_Bench& Bench() {
  static Magnetic_Bench b = [] {
    Magnetic_Bench s;
    engine::run::Run_Context& rc = s.rc;
    engine::model::PCR_Model& m = rc.Model;
    m.NPATT = 1;
    m.Patterns.resize(1);
    // The reset comes before the phase, species and atoms are filled in, so it cannot overwrite
    // them.
    engine::control::Reset_PCR_Model(rc);
    engine::model::Size_Phase_Tables(m, 1);
    m.Nph = 1;
    engine::model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 1;
    ph.Cen = 1;
    ph.MagMat = 1;
    ph.Ireps = 1;
    ph.N_Bas = 3;
    ph.Basis_Imag_Flags = {0, 0, 0};
    // P 21/c: x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2.
    const orbelin::Mat3I rot[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                   {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                                   {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                                   {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
    const orbelin::Vec3F tr[4] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}};
    for (int g = 0; g < 4; ++g) {
      engine::model::Phase_Operator op;
      op.Rot_Code = orbelin::symmetry::Search_Reference_Rotation(rot[g], 1, 36);
      op.Tr = tr[g];
      // Operators 0 and 1 are proper rotations, 2 and 3 improper. A moment is an axial vector, so
      // the improper ones change sign: the inversion becomes the identity, and diag(1, -1, 1)
      // becomes diag(-1, 1, -1), the matrix of the screw axis.
      const int det = g == 0 || g == 1 ? 1 : -1;
      orbelin::Mat3I mag = rot[g];
      for (auto& row : mag)
        for (int& v : row) v *= det;
      op.Mag_Codes = {orbelin::symmetry::Search_Reference_Rotation(mag, 1, 36)};
      op.Mag_Phases = {0.0f};
      // Basis vector c is column c of the magnetic matrix. The three vectors weighted by an atom's
      // coefficients therefore add up to the matrix times the coefficient vector, which lets both
      // magnetic kernels work from the same Rx columns.
      std::vector<orbelin::Vec3F> basis;
      for (int c = 0; c < 3; ++c)
        basis.push_back({static_cast<float>(mag[0][static_cast<std::size_t>(c)]),
                         static_cast<float>(mag[1][static_cast<std::size_t>(c)]),
                         static_cast<float>(mag[2][static_cast<std::size_t>(c)])});
      op.Basis_Real = {basis};
      ph.Operators.push_back(op);
    }
    ph.Nsym = 4;
    ph.Nat = 40;
    engine::model::Pattern_Record& pat = m.pattern(1);
    engine::model::Species_Record& nuc = pat.Species[0];
    nuc.Name = "FE";
    nuc.Coef[8] = 0.945f;  // a neutron length as a constant form factor
    engine::model::Species_Record& mag = pat.Species[1];
    mag.Name = "MFE3";
    const float j0[7] = {0.3972f, 13.244f, 0.6295f, 4.903f, -0.0314f, 0.35f, 0.0044f};
    for (int i = 0; i < 7; ++i) mag.Coef[static_cast<std::size_t>(i)] = j0[i];
    pat.Species_Count = 2;
    // A fixed seed, so repeated runs time the same structure.
    std::mt19937 gen(35);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int number = 0;
    for (int a = 0; a < ph.Nat; ++a) {
      engine::model::Atom_Record r;
      r.Typ = "MFE3";
      r.N_t = 1;
      r.Mag = 1;
      for (int c = 0; c < 3; ++c) r.P(Atom_Column::X + c) = u(gen);
      r.P(Atom_Column::Biso) = 0.5f;
      r.P(Atom_Column::Occ) = 1.0f;
      for (int c = 0; c < 3; ++c) r.P(Atom_Column::Rx + c) = 4.0f * u(gen) - 2.0f;
      // Parameter numbers run on from atom to atom, eight each: atom 1 has 1 to 8, atom 40 has 313
      // to 320.
      for (int k = 1; k <= 8; ++k) {
        r.slot_at(k).number = ++number;
        r.slot_at(k).code = 1.0f;
      }
      pat.Atom_Species.push_back({1, 2});
      m.Atoms.push_back(r);
    }
    m.NPARAM = number;
    auto& arr = rc.Arrays;
    // One element more than the 320 parameters, since their numbers start at 1. Pass recovers the
    // count from this size.
    arr.DERIV.data.assign(static_cast<std::size_t>(number) + 1, 0.0f);
    const float a = 6.1f, bb = 7.3f, c = 8.2f;
    auto& pp = m.phase_pattern(1, 1);
    pp.Phase_Cell = {a, bb, c, 90.0f, 90.0f, 90.0f};
    for (int i = -7; i <= 7; ++i)
      for (int j = -7; j <= 7; ++j)
        for (int k = 0; k <= 7; ++k) {
          // The third index starts at 0, so the list has 15 x 15 x 8 - 1 = 1799 vectors once the
          // origin, which has no scattering vector, is skipped.
          if (i == 0 && j == 0 && k == 0) continue;
          s.h.push_back({static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
          // (sin theta/lambda)^2 = 1/(4 d^2), in the short form that holds for a cell with right
          // angles. For 1 0 0 it is 0.25 / 6.1^2, about 0.0067.
          s.s2.push_back(0.25f * (i * i / (a * a) + j * j / (bb * bb) + k * k / (c * c)));
        }
    // One row more than there are reflections, because Pass numbers them from 1.
    const std::size_t nr = s.h.size() + 1;
    for (auto* t : {&arr.ASFA, &arr.BSFA, &arr.FHASEN}) {
      t->rows = nr;
      t->cols = 1;
      t->data.assign(nr, 0.0f);
    }
    arr.Mhv.rows = 3;
    arr.Mhv.cols = nr;
    arr.Mhv.data.assign(3 * nr, {});
    // 1799 x 40 x 4 = 287840 terms in one pass.
    s.terms = static_cast<long>(s.h.size()) * ph.Nat * ph.Nsym;
    return s;
  }();
  return b;
}

enum class Kind { moments, basis, nuclear };

// One sweep of the chosen kernel over the reflection list. The results are summed and returned so
// that the caller can keep the work from being optimised away.
float Pass(Magnetic_Bench& b, Kind kind, bool deriv) {
  engine::model::PCR_Model& m = b.rc.Model;
  // StrFac_Jbt0 is given no derivative argument, so the parameter count acts as its switch. The
  // count is taken from the size of DERIV because an earlier pass may have left NPARAM at 0.
  m.NPARAM = deriv ? static_cast<int>(b.rc.Arrays.DERIV.data.size()) - 1 : 0;
  engine::structure_factors::Magnetic_Call_Options opt;
  opt.Vector = 0;
  float sum = 0.0f;
  for (std::size_t r = 0; r < b.h.size(); ++r) {
    const int ref = static_cast<int>(r) + 1;
    switch (kind) {
      case Kind::moments:
        // The literals 4, 40 and 1 repeat Nsym, Nat and Cen as set in Bench, here and in the two
        // calls below; they have to change together.
        sum += engine::structure_factors::StrFac_Jbt1(b.rc, 1, ref, 1, 4, 40, 0, 1, b.h[r], b.s2[r], deriv, opt);
        break;
      case Kind::basis:
        sum += engine::structure_factors::StrFac_Jbt1_B(b.rc, 1, ref, 1, 4, 40, 0, 1, b.h[r], b.s2[r], deriv, opt);
        break;
      case Kind::nuclear:
        sum += engine::structure_factors::StrFac_Jbt0(b.rc, 1, ref, 1, 4, 40, 0, 1, b.h[r], b.s2[r]);
        break;
    }
  }
  return sum;
}

// Wall time of a single pass, used for the ratio rounds outside the benchmark library's own
// timing.
double Seconds(Magnetic_Bench& b, Kind kind, bool deriv) {
  const auto t0 = Clock::now();
  benchmark::DoNotOptimize(Pass(b, kind, deriv));
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Run(benchmark::State& state, Kind kind) {
  Magnetic_Bench& b = Bench();
  const bool deriv = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(Pass(b, kind, deriv));
  std::vector<double> ratios;
  // These rounds follow the state loop, so they add nothing to the reported time. Both passes
  // cover the same number of terms, so the plain quotient of times is already the ratio per term.
  for (int i = 0; i < 7; ++i) {
    const double t = Seconds(b, kind, deriv);
    ratios.push_back(t / Seconds(b, Kind::nuclear, deriv));
  }
  std::sort(ratios.begin(), ratios.end());
  // Index 3 is the middle of seven sorted values; it depends on the number of rounds above.
  state.counters["jbt0_ratio"] = ratios[3];
  // One iteration is one full pass, so the library multiplies the terms by the iterations and
  // divides by the elapsed time.
  state.counters["terms_per_s"] =
      benchmark::Counter(static_cast<double>(b.terms), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StrFac_Jbt1(benchmark::State& state) { Run(state, Kind::moments); }
void BM_StrFac_Jbt1_B(benchmark::State& state) { Run(state, Kind::basis); }

// Argument 0 runs without derivatives, 1 with them.
BENCHMARK(BM_StrFac_Jbt1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrFac_Jbt1_B)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
