#pragma once
// The squared structure factors of the trial configurations of a search:
// the scattering factors of every atom of one phase for every reflection of
// a block, computed once (Precompute_Atom_FF, which also has the extinction
// correction of each reflection computed), and the sums over the atoms and
// the phase's reduced operators that read them (SF_Anneal_Atoms, and
// SF_Anneal_Atoms_B on the positions displaced by the symmetry modes).
//
// The sums work in turns: the phase of an atom under an operator is
// h'.x + h.t cycles, reduced to a quarter turn before one combined sine and
// cosine; the anisotropic factor is one exponential.  Both are short
// polynomials, so the loops over the reflections of a block vectorise.
//
// Trial_Sums keeps, for a block of reflections, the cosine and sine sums of
// every atom of the phase with the parameters they were made from, so that
// a move that changes one atom recomputes that atom alone; the totals are
// formed from the per-atom sums in atom order, so they are the same as a
// full evaluation's.  The previous sums of an atom are kept too: a rejected
// move, which puts the atom back, costs no new sum.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::search {

// floor(v) for |v| below 2^31, by truncation (vectorises without SSE4.1).
inline float Floor_Small(float v) {
  const float t = static_cast<float>(static_cast<std::int32_t>(v));
  return t - static_cast<float>(t > v);
}

// The bits of a where the mask is set, else those of b.
inline float Select_Bits(std::uint32_t mask, float a, float b) {
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
}

// sin and cos of 2 pi t, t in turns (|t| below 2^29).  Inline and without
// branches, so that the loops over the reflections that call it vectorise.
inline void Sincos_Turns(float t, float& s, float& c) {
  // Nearest quarter turn q and the rest r in [-1/8, 1/8] of a turn.
  const float qf = Floor_Small(4.0f * t + 0.5f);
  const auto q = static_cast<std::uint32_t>(static_cast<std::int32_t>(qf));
  const float x = (t - 0.25f * qf) * 6.2831855f;
  const float x2 = x * x;
  const float sn =
      x * (1.0f + x2 * (-1.6666667e-1f + x2 * (8.3333333e-3f + x2 * (-1.9841270e-4f + x2 * 2.7557319e-6f))));
  const float cs =
      1.0f + x2 * (-0.5f + x2 * (4.1666667e-2f + x2 * (-1.3888889e-3f + x2 * 2.4801587e-5f)));
  // Odd quarters swap sine and cosine; quarters 2, 3 negate the sine,
  // quarters 1, 2 the cosine.
  const std::uint32_t odd = 0u - (q & 1u);
  const float s1 = Select_Bits(odd, cs, sn), c1 = Select_Bits(odd, sn, cs);
  s = std::bit_cast<float>(std::bit_cast<std::uint32_t>(s1) ^ ((q & 2u) << 30));
  c = std::bit_cast<float>(std::bit_cast<std::uint32_t>(c1) ^ (((q + 1u) & 2u) << 30));
}

// exp(x) for single precision, x below 88 (0 below -87).
inline float Fast_Exp(float x) {
  const std::uint32_t kept = 0u - static_cast<std::uint32_t>(!(x < -87.0f));
  x = std::min(std::max(x, -87.0f), 88.0f);
  const float n = Floor_Small(x * 1.44269504f + 0.5f);
  const float r = x - n * 0.693359375f + n * 2.12194440e-4f;
  const float p =
      1.0f + r * (1.0f + r * (0.5f + r * (1.6666667e-1f + r * (4.1666667e-2f + r * (8.3333333e-3f + r * 1.3888889e-3f)))));
  const std::int32_t bits = (static_cast<std::int32_t>(n) + 127) << 23;
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(p * std::bit_cast<float>(bits)) & kept);
}

// The cache of one block of reflections of a phase (kept in the run's
// state): entry (upper - r) * n_at + j of f and fm is reflection slot r and
// atom j (0-based here); per reflection (index upper - r) its real indices
// and s^2; per operator and reflection the rotated indices h R and h.t.
struct Atom_FF_Cache {
  bool valid = false;
  long long generation = 0;  // counts the fillings
  int pattern = 0, phase = 0, first = 0, n_at = 0, upper = 0, lower = 0;
  std::vector<float> f, fm;
  std::vector<std::array<float, 3>> H;
  std::vector<float> s2;
  int n_op = 0;
  std::vector<float> hx, hy, hz, ht;  // [op * n_ref + k]
  int n_ref() const { return upper - lower + 1; }
};

// The real indices of reflection slot r of the pattern for the phase (its
// propagation vector added for a satellite).
std::array<float, 3> Reflection_Indices(const run::Run_Context& rc, int pattern, int phase, int r);

// s^2 from the quadratic form G (columns; the upper triangle carries the
// full cross coefficients).
float Quadratic_S2(const std::array<std::array<float, 3>, 3>& G, const std::array<float, 3>& H);

// Fills the cache for reflections upper, upper - 1, ..., lower of the phase
// and CORR of each of them.  More than MaxPOINT entries stops the run with
// the two messages of the capacity test.
void Precompute_Atom_FF(run::Run_Context& rc, int pattern, int phase, int first, int upper,
                        int lower, const std::array<std::array<float, 3>, 3>& G);

// |F|^2 (times the phase's intensity multiplier) of reflection r of the
// block last cached (upper), from the phase's atoms; ASFA and BSFA of the
// slot are set (Irf 3 and -4 add their stored contributions instead).
float SF_Anneal_Atoms(run::Run_Context& rc, int pattern, int upper, int r, int phase, int n_op,
                      int n_at, int first, int c, const std::array<float, 3>& h, float s2);
// The same on the positions displaced by the phase's symmetry-mode
// amplitudes (built once after each clearing of the phase's flag).
float SF_Anneal_Atoms_B(run::Run_Context& rc, int pattern, int upper, int r, int phase, int n_op,
                        int n_at, int first, int c, const std::array<float, 3>& h, float s2);

// The displaced positions of the phases (three per atom of the run) and
// their built flags; the cost clears the flag of its phase at every call.
struct Mode_Positions {
  std::vector<std::array<float, 3>> X;
  std::vector<char> Built;  // by phase, 1-based
  void Clear(int phase) {
    if (phase >= 1 && phase < static_cast<int>(Built.size())) Built[static_cast<std::size_t>(phase)] = 0;
  }
};

// The per-atom sums of the reflections upper .. lower_eval of the cached
// block, kept between evaluations.
class Trial_Sums {
 public:
  // Evaluates FF of slots upper .. lower of the cached block (lower at or
  // above the cache's lower), recomputing the atoms whose parameters
  // changed since the last call.
  void Evaluate(run::Run_Context& rc, int lower);
  // Forget every kept sum (a new phase, block or cache).
  void Reset() { key_valid_ = false; }
  // The number of atom sums computed so far (for the tests of the partial
  // updates).
  long long Atom_Sums_Computed() const { return computed_; }

 private:
  static constexpr int NPAR = 11;  // x y z B Occ beta11..beta23
  struct Atom_Buffer {
    std::array<float, NPAR> p{};
    bool filled = false;
    std::vector<float> a, b;  // w C and w S per reflection
  };
  bool key_valid_ = false;
  int pattern_ = 0, phase_ = 0, first_ = 0, n_at_ = 0, upper_ = 0, lower_ = 0;
  std::vector<Atom_Buffer> cur_, prev_;
  std::vector<float> fpp_;
  std::vector<float> f_by_atom_;  // the cache's f by atom: [j * n + k]
  long long f_generation_ = -1;   // the cache filling f_by_atom_ was made from
  std::vector<float> totals_;     // A, A2, B, B2 of the reflections
  long long computed_ = 0;
};

// The position of atom a of phase ph displaced by the phase's vector modes
// (every mode record of the atom's label) at their current amplitudes.
std::array<float, 3> Mode_Displaced_Position(const model::Phase_Record& ph, const model::Atom_Record& a);

}  // namespace engine::search
