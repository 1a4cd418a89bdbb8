/*
 * Computes |F|^2 for a block of reflections of one phase, fast enough to repeat for many trial
 * configurations. Precompute_Atom_FF first fills a cache with what does not depend on the trial:
 * indices, rotated indices and scattering factors. Trial_Sums::Evaluate then recomputes the
 * geometric sums of changed atoms only and adds up all atoms, while the SF_Anneal_Atoms pair does
 * one reflection without stored sums. Both ways end in atom_sums and finish_block. Blocks count
 * downward: entry k of a table belongs to reflection slot upper - k.
 */
#include "engine/search/trial_sums.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/intensities/extinction.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/symmetry/reference_rotations_data.h"

namespace engine::search {

using model::Atom_Column;
using run::Run_Context;

// The integer indices come from the packed code, and a positive IHKL adds the propagation vector
// of that number: (1, 0, 0) with K = (0, 0, 0.5) gives (1, 0, 0.5). A number of zero or beyond the
// phase's vectors leaves the indices whole.
std::array<float, 3> Reflection_Indices(const Run_Context& rc, int pattern, int phase, int r) {
  const auto R = static_cast<std::size_t>(r), N = static_cast<std::size_t>(pattern);
  const run::Reflection_Code code = run::Reflection_Code::Decode(rc.Arrays.IREFS(R, N));
  std::array<float, 3> H{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  const int v = rc.Arrays.IHKL(R, N);
  const model::Phase_Record& ph = rc.Model.phase(phase);
  if (v > 0 && v <= static_cast<int>(ph.Vectors.size()))
    for (std::size_t i = 0; i < 3; ++i) H[i] += ph.Vectors[static_cast<std::size_t>(v - 1)].K[i];
  return H;
}

// Gives s^2 = 1/(4 d^2). Each mixed product enters once and the lower triangle of G is not read,
// so G[0][1], G[0][2] and G[1][2] must already hold the doubled off-diagonal terms. With G[0][0] =
// 0.0625 and H = (2, 0, 0) the result is 0.25 * 0.0625 * 4 = 0.0625, that is d = 2.
float Quadratic_S2(const std::array<std::array<float, 3>, 3>& G, const std::array<float, 3>& H) {
  return 0.25f * (G[0][0] * H[0] * H[0] + G[0][1] * H[0] * H[1] + G[0][2] * H[0] * H[2] +
                  G[1][1] * H[1] * H[1] + G[1][2] * H[1] * H[2] + G[2][2] * H[2] * H[2]);
}

namespace {

// Operator k of the phase as an integer rotation and a translation.
void phase_operator(const model::Phase_Record& ph, int k, orbelin::Mat3I& R, orbelin::Vec3F& t) {
  const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(k)];
  R = {};
  // The size of the code is a 1-based place in the rotation table and must lie within it; a
  // negative sign negates the whole matrix but not the translation. Code 0 leaves a zero matrix.
  if (op.Rot_Code != 0) {
    R = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(op.Rot_Code) - 1)];
    if (op.Rot_Code < 0)
      for (auto& row : R)
        for (int& v : row) v = -v;
  }
  t = op.Tr;
}

int operator_count(const model::Phase_Record& ph, int n_op) {
  return std::clamp(n_op, 0, static_cast<int>(ph.Operators.size()));
}

// Rotated indices h R and h.t of reflection k of n_ref under every operator.
void rotate_indices(const model::Phase_Record& ph, int n_op, const std::array<float, 3>& h, int k,
                    int n_ref, float* hx, float* hy, float* hz, float* ht) {
  // Since h.(R x + t) = (h R).x + h.t, the operators can be applied to the indices once instead of
  // to every atom in every trial. The tables run operator by operator with n_ref entries each: for
  // n_ref = 100, operator 2 and reflection 5 share entry 205.
  for (int o = 0; o < n_op; ++o) {
    orbelin::Mat3I R;
    orbelin::Vec3F t;
    phase_operator(ph, o, R, t);
    const std::size_t e = static_cast<std::size_t>(o) * static_cast<std::size_t>(n_ref) + static_cast<std::size_t>(k);
    float hr[3];
    for (int i = 0; i < 3; ++i)
      hr[i] = h[0] * static_cast<float>(R[0][static_cast<std::size_t>(i)]) +
              h[1] * static_cast<float>(R[1][static_cast<std::size_t>(i)]) +
              h[2] * static_cast<float>(R[2][static_cast<std::size_t>(i)]);
    hx[e] = hr[0];
    hy[e] = hr[1];
    hz[e] = hr[2];
    ht[e] = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  }
}

// The parameters an atom's sums depend on: x y z B Occ and the betas.
std::array<float, 11> atom_parameters(const model::Atom_Record& a, const float* X) {
  // This array is also the key by which Evaluate decides whether an atom's stored sums still hold,
  // so anything more that atom_sums reads from an atom must be added here too. X replaces the
  // three coordinates only.
  std::array<float, 11> p{};
  for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] = X != nullptr ? X[i] : a.P_at(i + 1);
  p[3] = a.P(Atom_Column::Biso);
  p[4] = a.P(Atom_Column::Occ);
  for (int b = 0; b < 6; ++b) p[static_cast<std::size_t>(5 + b)] = a.P(Atom_Column::Beta11 + b);
  return p;
}

// The weighted cosine and sine sums w C and w S of one atom for the
// reflections 0 .. n_ref - 1 of the operator tables (w = Occ exp(-B s^2)).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// Eight reflections a step where the processor has AVX2 (the same
// operations without fused multiply-adds, so the same results), four
// elsewhere.
__attribute__((target_clones("avx2", "default")))
#endif
void atom_sums(int n_op, int n_ref, int stride, const float* __restrict hx, const float* __restrict hy,
               const float* __restrict hz, const float* __restrict ht, const float* __restrict s2,
               const std::array<float, 11>& p, bool acentric, float* __restrict a, float* __restrict b) {
  const float x = p[0], y = p[1], z = p[2], B = p[3], occ = p[4];
  // The mixed betas are doubled once here because the exponent below holds each mixed product a
  // single time.
  const float b11 = p[5], b22 = p[6], b33 = p[7], b12 = 2.0f * p[8], b13 = 2.0f * p[9], b23 = 2.0f * p[10];
  const bool aniso = b11 != 0.0f || b22 != 0.0f || b33 != 0.0f || b12 != 0.0f || b13 != 0.0f || b23 != 0.0f;
  std::fill(a, a + n_ref, 0.0f);
  std::fill(b, b + n_ref, 0.0f);
  for (int o = 0; o < n_op; ++o) {
    // stride is the length of one operator's row in the tables and n_ref the number of reflections
    // wanted from it. They differ when only the first part of the block is summed, so the row
    // start must use stride.
    const std::size_t e0 = static_cast<std::size_t>(o) * static_cast<std::size_t>(stride);
    const float* __restrict HX = hx + e0;
    const float* __restrict HY = hy + e0;
    const float* __restrict HZ = hz + e0;
    const float* __restrict HT = ht + e0;
    if (aniso) {
      for (int k = 0; k < n_ref; ++k) {
        const float u = HX[k], v = HY[k], w = HZ[k];
        // The anisotropic factor depends on the rotated indices and so differs between operators;
        // it has to go inside the sum. The isotropic one depends on s^2 alone and is applied once
        // at the end, to both kinds of atom.
        const float T = Fast_Exp(-(b11 * u * u + b22 * v * v + b33 * w * w + b12 * u * v + b13 * u * w + b23 * v * w));
        float s, c;
        Sincos_Turns(u * x + v * y + w * z + HT[k], s, c);
        a[k] += T * c;
        b[k] += T * s;
      }
    } else {
      for (int k = 0; k < n_ref; ++k) {
        float s, c;
        Sincos_Turns(HX[k] * x + HY[k] * y + HZ[k] * z + HT[k], s, c);
        a[k] += c;
        b[k] += s;
      }
    }
  }
  for (int k = 0; k < n_ref; ++k) {
    // Occupancy and isotropic factor are common to all operators, so one product per reflection is
    // enough. For a centric phase the sine sum is set to zero, whatever the listed operators added
    // up to.
    const float wk = occ * Fast_Exp(-B * s2[k]);
    a[k] *= wk;
    b[k] = acentric ? b[k] * wk : 0.0f;
  }
}

float species_fpp(const Run_Context& rc, int pattern, int atom) {
  const model::Pattern_Record& pat = rc.Model.pattern(pattern);
  // Atom numbers are 1-based over all phases. An atom beyond the species table, or one whose
  // species number is out of range, contributes no f''.
  if (atom < 1 || atom > static_cast<int>(pat.Atom_Species.size())) return 0.0f;
  const int sp = pat.Atom_Species[static_cast<std::size_t>(atom - 1)][0];
  if (sp < 1 || sp > model::N_SPE) return 0.0f;
  return pat.Species[static_cast<std::size_t>(sp - 1)].Dfpp;
}

// One atom's part of the totals of n reflections: A += f a, A2 += f'' a,
// B += f b, B2 += f'' b.
void add_atom(std::size_t n, const float* __restrict f, float fpp, const float* __restrict a,
              const float* __restrict b, float* __restrict A, float* __restrict A2, float* __restrict B,
              float* __restrict B2) {
  for (std::size_t k = 0; k < n; ++k) {
    A[k] += f[k] * a[k];
    A2[k] += fpp * a[k];
    B[k] += f[k] * b[k];
    B2[k] += fpp * b[k];
  }
}

// What turns the four sums of a reflection of the phase into |F|^2.
struct Finish_Terms {
  float fmult = 1.0f;    // the intensity multiplier of ASFA and BSFA
  bool stored = false;   // Irf 3 and -4: the stored contributions added
  bool cross = false;    // |Irf| 4 and |iPow| < 2: the anomalous cross term
  float M = 1.0f;        // the integer multiplier of |F|^2
};

Finish_Terms finish_terms(const Run_Context& rc, int pattern, int phase) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, pattern);
  Finish_Terms t;
  // A multiplier of zero counts as 1, which also keeps the divisions by fmult in finish_block
  // defined.
  t.fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  t.stored = pp.Irf == model::irf::Structure_Factor_List || pp.Irf == model::irf::Integrated_Stored;
  t.cross = std::abs(pp.Irf) == model::irf::Integrated && std::abs(pp.iPow) < 2;
  t.M = static_cast<float>(ph.Mult_Int != 0 ? ph.Mult_Int : 1);
  return t;
}

// The four sums of n reflections made into |F|^2, with ASFA and BSFA; ff,
// asfa and bsfa point at the first reflection's entries, the later ones
// below it.
void finish_block(std::size_t n, const Finish_Terms& t, const float* __restrict TA, const float* __restrict TA2,
                  const float* __restrict TB, const float* __restrict TB2, float* __restrict ff,
                  float* __restrict asfa, float* __restrict bsfa) {
  for (std::size_t k = 0; k < n; ++k) {
    float A = TA[k], B = TB[k];
    const float A2 = TA2[k], B2 = TB2[k];
    // Stored contributions are on the multiplied scale, so they are divided by fmult before
    // joining the sums. In this case ASFA and BSFA are only read: writing the totals back would
    // add the atoms again at the next trial. Otherwise they receive the real and imaginary parts
    // of the sum over (f + i f'')(a + i b).
    if (t.stored) {
      A += *(asfa - k) / t.fmult;
      B += *(bsfa - k) / t.fmult;
    } else {
      *(asfa - k) = (A - B2) * t.fmult;
      *(bsfa - k) = (B + A2) * t.fmult;
    }
    // Without the cross term this is the mean of |F|^2 over h and -h; with it, the value for h
    // itself. For A = 3, B = 1, A2 = 0.5, B2 = 1 the squares give 11.25 and the cross term -5, so
    // 6.25, which equals (A - B2)^2 + (B + A2)^2 = 4 + 2.25.
    float F2 = A * A + B * B + A2 * A2 + B2 * B2;
    if (t.cross) F2 += 2.0f * (B * A2 - A * B2);
    *(ff - k) = t.M * F2;
  }
}

// The same for the single reflection slot r.
float finish(Run_Context& rc, const Finish_Terms& t, int pattern, int r, float A, float A2, float B, float B2) {
  const auto R = static_cast<std::size_t>(r), N = static_cast<std::size_t>(pattern);
  float F2 = 0.0f;
  // Going through the block routine with n = 1 keeps one formula for both paths. ASFA and BSFA of
  // the slot are used in place, while |F|^2 is returned and FF is left alone.
  finish_block(1, t, &A, &A2, &B, &B2, &F2, &rc.Arrays.ASFA(R, N), &rc.Arrays.BSFA(R, N));
  return F2;
}

// The displaced positions of the phase, built when its flag is clear.
const std::vector<std::array<float, 3>>& mode_positions(Run_Context& rc, int phase, int first, int n_at) {
  Mode_Positions& mp = rc.State<Mode_Positions>();
  const model::PCR_Model& m = rc.Model;
  if (mp.X.size() < m.Atoms.size()) mp.X.resize(m.Atoms.size());
  if (static_cast<int>(mp.Built.size()) <= m.Nph) mp.Built.resize(static_cast<std::size_t>(m.Nph) + 1, 0);
  // A set flag returns the positions as they were built, so code that changes coordinates or mode
  // amplitudes must clear the phase's flag before the next evaluation. X is indexed over the atoms
  // of all phases, Built by the 1-based phase number.
  if (mp.Built[static_cast<std::size_t>(phase)]) return mp.X;
  const model::Phase_Record& ph = m.phase(phase);
  for (int j = 1; j <= n_at; ++j) {
    mp.X[static_cast<std::size_t>(first + j - 1)] = Mode_Displaced_Position(ph, m.atom(first + j));
  }
  mp.Built[static_cast<std::size_t>(phase)] = 1;
  return mp.X;
}

float one_reflection(Run_Context& rc, int pattern, int upper, int r, int phase, int n_op, int n_at,
                     int first, int c, const std::array<float, 3>& h, float s2, bool displaced) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const Atom_FF_Cache& cache = rc.State<Atom_FF_Cache>();
  n_op = operator_count(ph, n_op);
  // The rotated indices are worked out afresh for the h passed in and not taken from the cache;
  // only the scattering factors come from there.
  std::vector<float> hx(static_cast<std::size_t>(n_op)), hy(hx.size()), hz(hx.size()), ht(hx.size());
  rotate_indices(ph, n_op, h, 0, 1, hx.data(), hy.data(), hz.data(), ht.data());
  const std::vector<std::array<float, 3>>* X = displaced ? &mode_positions(rc, phase, first, n_at) : nullptr;
  float A = 0.0f, A2 = 0.0f, B = 0.0f, B2 = 0.0f;
  for (int j = 1; j <= n_at; ++j) {
    const model::Atom_Record& atom = rc.Model.atom(first + j);
    const auto p = atom_parameters(atom, X ? (*X)[static_cast<std::size_t>(first + j - 1)].data() : nullptr);
    float a = 0.0f, b = 0.0f;
    atom_sums(n_op, 1, 1, hx.data(), hy.data(), hz.data(), ht.data(), &s2, p, c == 1, &a, &b);
    // Same layout as Precompute_Atom_FF fills, so upper and n_at must be the values it was given.
    // With n_at = 5, upper = 40, r = 38 and j = 2 the entry is 2 * 5 + 1 = 11. An entry past the
    // end of the cache counts as f = 0.
    const std::size_t e = static_cast<std::size_t>(upper - r) * static_cast<std::size_t>(n_at) + static_cast<std::size_t>(j - 1);
    const float f = e < cache.f.size() ? cache.f[e] : 0.0f;
    const float fpp = species_fpp(rc, pattern, first + j);
    A += f * a;
    A2 += fpp * a;
    B += f * b;
    B2 += fpp * b;
  }
  return finish(rc, finish_terms(rc, pattern, phase), pattern, r, A, A2, B, B2);
}

}  // namespace

void Precompute_Atom_FF(Run_Context& rc, int pattern, int phase, int first, int upper, int lower,
                        const std::array<std::array<float, 3>, 3>& G) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  const int n_at = ph.Nat;
  // The product is formed in 64 bits because an int could overflow: 100000 reflections of 50000
  // atoms make 5000000000. For the message it is cut to the largest int.
  const long long N = static_cast<long long>(upper - lower + 1) * n_at;
  if (N > rc.Dims.MaxPOINT) {
    run::Write_Msg_Num(rc, "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                       static_cast<int>(std::min<long long>(N, 2147483647)), 0.0f, 1);
    run::Stop_Warning_Box(rc, " To overcome this problem increase MaxPOINT above NATM x NREF in quorvane.dim", 1);
    return;
  }
  Atom_FF_Cache& c = rc.State<Atom_FF_Cache>();
  c = Atom_FF_Cache{};
  c.pattern = pattern;
  c.phase = phase;
  c.first = first;
  c.n_at = n_at;
  c.upper = upper;
  c.lower = lower;
  if (upper < lower) return;
  const int n_ref = c.n_ref();
  c.f.assign(static_cast<std::size_t>(N), 0.0f);
  c.fm.assign(static_cast<std::size_t>(N), 0.0f);
  c.H.resize(static_cast<std::size_t>(n_ref));
  c.s2.resize(static_cast<std::size_t>(n_ref));
  c.n_op = operator_count(ph, ph.Nsym);
  const std::size_t ops = static_cast<std::size_t>(c.n_op) * static_cast<std::size_t>(n_ref);
  c.hx.resize(ops);
  c.hy.resize(ops);
  c.hz.resize(ops);
  c.ht.resize(ops);
  const model::Pattern_Record& pat = m.pattern(pattern);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  // A positive wavelength of the phase takes precedence over that of the pattern. For Jtyp -1 each
  // reflection brings its own from REFS. The wavelength is used for the extinction call only; the
  // scattering factors below depend on s^2.
  const float lambda0 = pp.Int_Lambda > 0.0f ? pp.Int_Lambda : pat.slot(model::Pattern_Slot::Lambda).value;
  std::size_t e = 0;
  for (int r = upper; r >= lower; --r) {
    const int k = upper - r;
    const std::array<float, 3> H = Reflection_Indices(rc, pattern, phase, r);
    const float s2 = Quadratic_S2(G, H);
    c.H[static_cast<std::size_t>(k)] = H;
    c.s2[static_cast<std::size_t>(k)] = s2;
    rotate_indices(ph, c.n_op, H, k, n_ref, c.hx.data(), c.hy.data(), c.hz.data(), c.ht.data());
    const float lambda =
        pp.Jtyp == -1 ? rc.Arrays.REFS(static_cast<std::size_t>(r), model::Refs_Column::Alpha, static_cast<std::size_t>(pattern)) : lambda0;
    intensities::Extinction_Factor(rc, pattern, r, phase, H, s2, lambda);
    // The index e runs on through both loops and advances for atoms without a valid species too,
    // whose entries stay 0. It therefore always equals (upper - r) * n_at + j - 1, the place where
    // the readers of the cache look.
    for (int j = 1; j <= n_at; ++j, ++e) {
      const int a = first + j;
      int sp = 0, mp = 0;
      if (a <= static_cast<int>(pat.Atom_Species.size())) {
        sp = pat.Atom_Species[static_cast<std::size_t>(a - 1)][0];
        // As the magnetic kernels read it (an object's entry is negative).
        mp = std::abs(pat.Atom_Species[static_cast<std::size_t>(a - 1)][1]);
      }
      float f = 0.0f;
      if (sp >= 1 && sp <= model::N_SPE) {
        const model::Species_Record& s = pat.Species[static_cast<std::size_t>(sp - 1)];
        // A tabulated factor is used only when Nsc is negative, the species lies within its count
        // and the table has entries. It is looked up at 2000 s, so s^2 = 0.0625 reads the table at
        // 500.
        if (pat.Nsc < 0 && sp <= std::abs(pat.Nsc) && s.User_FF_Count > 0) {
          float v = 0.0f;
          structure_factors::Interp_User_FormFactor(rc, pattern, 2000.0f * std::sqrt(s2), sp, v);
          f = v + s.Dfp;
        } else {
          f = s.Coef[8] + s.Dfp;
          // Four Gaussians with amplitude and width in neighbouring coefficients, on top of the
          // constant Coef[8] and f'.
          for (int i = 0; i < 4; ++i)
            f += s.Coef[static_cast<std::size_t>(2 * i)] * std::exp(-s.Coef[static_cast<std::size_t>(2 * i + 1)] * s2);
          // This has the form of the Mott-Bethe relation from X-ray to electron scattering, with
          // Coef[10] in the place of the atomic number. The f' added above is taken off first, and
          // s^2 is a divisor, so it must not be zero here. Tabulated factors do not pass through
          // this step.
          if (std::abs(pp.Jtyp) == 4) f = 0.023934f * (s.Coef[10] - (f - s.Dfp)) / s2;
        }
      }
      c.f[e] = f;
      if (mp >= 1 && mp <= model::N_SPE) {
        float fm = 0.0f;
        if (pat.Nsc < 0 && mp <= std::abs(pat.Nsc)) {
          structure_factors::Interp_User_FormFactor(rc, pattern, 2000.0f * std::sqrt(s2), mp, fm);
        } else {
          const auto& q = pat.Species[static_cast<std::size_t>(mp - 1)].Coef;
          // The magnetic factor has three Gaussians and a constant in Coef[6], one Gaussian fewer
          // than the nuclear one, and no f' is added.
          fm = q[0] * std::exp(-q[1] * s2) + q[2] * std::exp(-q[3] * s2) + q[4] * std::exp(-q[5] * s2) + q[6];
        }
        c.fm[e] = fm;
      }
    }
  }
  // Set last, after every table is full, since Evaluate returns without touching anything while
  // the cache is not valid.
  c.valid = true;
  ++c.generation;
}

// Takes the atoms at the coordinates in their records. The form factor cache must already hold
// this block, because f is read from it.
float SF_Anneal_Atoms(Run_Context& rc, int pattern, int upper, int r, int phase, int n_op, int n_at,
                      int first, int c, const std::array<float, 3>& h, float s2) {
  return one_reflection(rc, pattern, upper, r, phase, n_op, n_at, first, c, h, s2, false);
}

// As SF_Anneal_Atoms, but with the coordinates displaced by the symmetry modes, built on demand by
// mode_positions.
float SF_Anneal_Atoms_B(Run_Context& rc, int pattern, int upper, int r, int phase, int n_op,
                        int n_at, int first, int c, const std::array<float, 3>& h, float s2) {
  return one_reflection(rc, pattern, upper, r, phase, n_op, n_at, first, c, h, s2, true);
}

void Trial_Sums::Evaluate(Run_Context& rc, int lower) {
  const Atom_FF_Cache& c = rc.State<Atom_FF_Cache>();
  if (!c.valid) return;
  // The block may be shortened from below but not extended past what was precomputed. A new lower
  // bound changes the key, since the stored sums have one entry per reflection of the block.
  lower = std::max(lower, c.lower);
  if (!key_valid_ || pattern_ != c.pattern || phase_ != c.phase || first_ != c.first ||
      n_at_ != c.n_at || upper_ != c.upper || lower_ != lower) {
    pattern_ = c.pattern;
    phase_ = c.phase;
    first_ = c.first;
    n_at_ = c.n_at;
    upper_ = c.upper;
    lower_ = lower;
    // Both buffers of every atom are dropped with the old key, so each atom is computed at the
    // next pass. The f'' values are read here only and stay fixed until the key changes again.
    cur_.assign(static_cast<std::size_t>(n_at_), Atom_Buffer{});
    prev_.assign(static_cast<std::size_t>(n_at_), Atom_Buffer{});
    fpp_.resize(static_cast<std::size_t>(n_at_));
    for (int j = 1; j <= n_at_; ++j) fpp_[static_cast<std::size_t>(j - 1)] = species_fpp(rc, pattern_, first_ + j);
    key_valid_ = true;
  }
  const int n = upper_ - lower_ + 1;
  if (n <= 0) return;
  const int n_ref = c.n_ref();
  const model::Phase_Record& ph = rc.Model.phase(phase_);
  const bool acentric = ph.Cen == 1;
  const bool displaced = std::abs(ph.Jbt) == model::jbt::Symmetry_Modes;
  const std::vector<std::array<float, 3>>* X = displaced ? &mode_positions(rc, phase_, first_, n_at_) : nullptr;
  for (int j = 0; j < n_at_; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const model::Atom_Record& atom = rc.Model.atom(first_ + j + 1);
    const auto p = atom_parameters(atom, X ? (*X)[static_cast<std::size_t>(first_ + j)].data() : nullptr);
    // Each atom keeps its sums for two parameter sets. If x goes from 0.10 to 0.12, the sums for
    // 0.12 are computed and those for 0.10 kept; when a rejected move restores 0.10, a swap brings
    // them back at no cost. The comparison is exact, so a NaN parameter never matches and is
    // computed each time.
    if (cur_[J].filled && cur_[J].p == p) continue;
    if (prev_[J].filled && prev_[J].p == p) {
      std::swap(cur_[J], prev_[J]);
      continue;
    }
    // The new sums overwrite the older of the two sets, and the swap below then makes them current
    // while the former current set becomes the fallback.
    Atom_Buffer& buf = prev_[J];
    buf.a.resize(static_cast<std::size_t>(n));
    buf.b.resize(static_cast<std::size_t>(n));
    // The operator tables hold every reflection of the block, n_ref per
    // operator: the first n are slots upper .. lower.
    atom_sums(c.n_op, n, n_ref, c.hx.data(), c.hy.data(), c.hz.data(), c.ht.data(), c.s2.data(), p,
              acentric, buf.a.data(), buf.b.data());
    buf.p = p;
    buf.filled = true;
    // Counts the atom sums really computed; reused and swapped ones do not enter.
    ++computed_;
    std::swap(cur_[J], prev_[J]);
  }
  // The scattering factors by atom, each atom's reflections in a row, so
  // that the totals run over the reflections (the same sums, in atom
  // order, as reflection by reflection).
  const auto N = static_cast<std::size_t>(n), NA = static_cast<std::size_t>(n_at_);
  if (f_generation_ != c.generation || f_by_atom_.size() != N * NA) {
    // Turns the cache from atoms within a reflection to reflections within an atom: for 100
    // reflections of 5 atoms, k = 2 and j = 3 move from entry 13 to entry 302.
    f_by_atom_.resize(N * NA);
    for (std::size_t k = 0; k < N; ++k)
      for (std::size_t j = 0; j < NA; ++j) f_by_atom_[j * N + k] = c.f[k * NA + j];
    f_generation_ = c.generation;
  }
  // The totals are rebuilt from zero over all atoms at each call, not corrected by differences, so
  // rounding errors cannot pile up over a long run of trials. The four sums lie one after another
  // in the same array, N entries each.
  totals_.assign(4 * N, 0.0f);
  float* TA = totals_.data();
  float* TA2 = TA + N;
  float* TB = TA2 + N;
  float* TB2 = TB + N;
  for (std::size_t j = 0; j < NA; ++j)
    add_atom(N, f_by_atom_.data() + j * N, fpp_[j], cur_[j].a.data(), cur_[j].b.data(), TA, TA2, TB, TB2);
  // |F|^2 of slots upper .. lower (column pattern of FF, ASFA and BSFA,
  // slot r at r - 1), as finish makes it.
  const Finish_Terms t = finish_terms(rc, pattern_, phase_);
  // Points at slot upper in the pattern's column, from where finish_block steps down one element
  // per reflection. With 1000 rows, pattern 2 and upper = 40 the offset is 1000 + 39 = 1039.
  auto column = [&](run::Table2<float>& T) {
    return T.data.data() + static_cast<std::size_t>(pattern_ - 1) * T.rows + static_cast<std::size_t>(upper_ - 1);
  };
  finish_block(N, t, TA, TA2, TB, TB2, column(rc.Arrays.FF), column(rc.Arrays.ASFA), column(rc.Arrays.BSFA));
}

std::array<float, 3> Mode_Displaced_Position(const model::Phase_Record& ph, const model::Atom_Record& a) {
  std::array<float, 3> X{a.P_at(1), a.P_at(2), a.P_at(3)};
  for (int i = 0; i < 3; ++i)
    for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
      // Vectors are matched by atom label and every match adds to the shift, so several modes can
      // move the same atom.
      if (v.Atm != a.Label) continue;
      const int nm = v.Nm;
      // A mode number outside the amplitude list counts as amplitude 0. With Coeff 0.5, component
      // 0.2 and amplitude 0.1 the coordinate moves by 0.01, say from 0.25 to 0.26; the atom's
      // record keeps 0.25.
      const float amp = nm >= 1 && nm <= static_cast<int>(ph.Amplitudes.size())
                            ? ph.Amplitudes[static_cast<std::size_t>(nm - 1)].Amplitude.value
                            : 0.0f;
      X[static_cast<std::size_t>(i)] += v.Coeff * v.V[static_cast<std::size_t>(i)] * amp;
    }
  return X;
}

}  // namespace engine::search
