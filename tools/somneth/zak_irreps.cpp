/*
 * Zak_Irreps starts from the trivial irrep and climbs the chain one step at a time. For each step
 * Make_Chain_Step tabulates how the new generator g conjugates the elements of H, Conjugate_Irreps
 * finds the orbit of an irrep from these tables, and Extend_Irrep or Induce_Irrep appends the
 * irreps of G' to a new list, which then replaces the old one. The matrices are kept as moduli and
 * phases and turned into complex numbers for each product. All of this rests on the order of ops:
 * element a * n_h + e stands for g^a h_e, so each coset is computed from the one before it.
 */
#include "tools/somneth/zak_irreps.h"

#include <cmath>

namespace tools::somneth {

namespace {

using C = std::complex<float>;

constexpr double unit_angle = 2.0 * 3.14159265358979323846 / 24.0;
constexpr float tiny = 1.0e-6f;
// Characters are compared within this much, moduli as numbers and phases in
// 1/24 turn around the circle.
constexpr float char_tolerance = 1.0e-4f;

// The two parts are cut separately, so 1 + 1e-7 i becomes exactly 1. The exact zeros matter
// because the elimination compares its factors with 0 and skips the rows that need no work.
C Chop(C z) {
  float re = z.real(), im = z.imag();
  if (std::fabs(re) < tiny) re = 0.0f;
  if (std::fabs(im) < tiny) im = 0.0f;
  return {re, im};
}

// Distance of two phases (1/24 turn) around the circle.
float Phase_Distance(float a, float b) {
  // Phases 23.5 and 0.5 differ by 23, and the shorter way round gives 1. Without this, equal
  // characters lying on either side of phase 0 would count as different.
  float d = std::fmod(std::fabs(a - b), 24.0f);
  return std::min(d, 24.0f - d);
}

// Sum of two phases brought back to [0, 24): 20 + 10 gives 6, and 2 + (-5) gives 21. A tiny
// negative sum can round to exactly 24 when 24 is added, hence the last test.
float Add_Phase(float a, float b) {
  float p = std::fmod(a + b, 24.0f);
  if (p < 0.0f) p += 24.0f;
  return p >= 24.0f ? 0.0f : p;
}

// The matrix of irrep r at element e as complex values, each phase moved by
// `shift` (1/24 turn).
std::vector<C> Complex_Matrix(const Zak_Irrep& r, int e, float shift) {
  // The matrix of element e must have been filled before, since New_Irrep leaves the matrices
  // empty.
  const std::size_t n = static_cast<std::size_t>(r.Dim * r.Dim);
  std::vector<C> m(n);
  for (std::size_t i = 0; i < n; ++i)
    m[i] = Polar24(r.Mat_Mod[static_cast<std::size_t>(e)][i],
                   Add_Phase(r.Mat_Phase[static_cast<std::size_t>(e)][i], shift));
  return m;
}

// Writes m as the matrix of element e and derives the character from the same values, so the two
// agree. The trace is summed in complex form because moduli and phases cannot be added separately.
void Store(Zak_Irrep& r, int e, const std::vector<C>& m) {
  const int d = r.Dim;
  std::vector<float>& mod = r.Mat_Mod[static_cast<std::size_t>(e)];
  std::vector<float>& ph = r.Mat_Phase[static_cast<std::size_t>(e)];
  mod.assign(static_cast<std::size_t>(d * d), 0.0f);
  ph.assign(static_cast<std::size_t>(d * d), 0.0f);
  C trace = 0.0f;
  for (int i = 0; i < d * d; ++i)
    Modulus_And_Phase(m[static_cast<std::size_t>(i)], mod[static_cast<std::size_t>(i)],
                      ph[static_cast<std::size_t>(i)]);
  for (int i = 0; i < d; ++i) trace += m[static_cast<std::size_t>(i * d + i)];
  Modulus_And_Phase(trace, r.Char_Mod[static_cast<std::size_t>(e)],
                    r.Char_Phase[static_cast<std::size_t>(e)]);
}

Zak_Irrep New_Irrep(int dim, int n_elements) {
  Zak_Irrep r;
  r.Dim = dim;
  r.Char_Mod.assign(static_cast<std::size_t>(n_elements), 0.0f);
  r.Char_Phase.assign(static_cast<std::size_t>(n_elements), 0.0f);
  r.Mat_Mod.assign(static_cast<std::size_t>(n_elements), {});
  r.Mat_Phase.assign(static_cast<std::size_t>(n_elements), {});
  return r;
}

// Row-major product a b. The result is a fresh vector, so it can be assigned to one of the
// operands, as the power loop of Zak_Intertwiner does.
std::vector<C> Multiply(const std::vector<C>& a, const std::vector<C>& b, int n) {
  std::vector<C> c(static_cast<std::size_t>(n * n), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      const C x = a[static_cast<std::size_t>(i * n + k)];
      if (x == C(0.0f)) continue;
      for (int j = 0; j < n; ++j)
        c[static_cast<std::size_t>(i * n + j)] += x * b[static_cast<std::size_t>(k * n + j)];
    }
  return c;
}

// The element of ops[0 .. n-1] with the rotation of x; -1 when none has it.
int Element_With_Rotation(const std::vector<Seitz_Operator>& ops, int n, const Seitz_Operator& x) {
  // Only the rotations are compared; callers turn the remaining difference in translation into a
  // phase.
  for (int m = 0; m < n; ++m)
    if (Same_Rotation(ops[static_cast<std::size_t>(m)].rot, x.rot)) return m;
  return -1;
}

}  // namespace

void Modulus_And_Phase(std::complex<float> z, float& modulus, float& phase) {
  modulus = std::abs(z);
  if (modulus == 0.0f) {
    phase = 0.0f;
    return;
  }
  double p = std::atan2(static_cast<double>(z.imag()), static_cast<double>(z.real())) / unit_angle;
  // atan2 covers -12 to 12 in these units: -i arrives as -6 and becomes 18.
  if (p < 0.0) p += 24.0;
  phase = static_cast<float>(p);
  // An angle just below a full turn can round up to 24 in float, which would leave the range [0,
  // 24).
  if (phase >= 24.0f) phase = 0.0f;
}

std::complex<float> Polar24(float modulus, float phase) {
  const double a = static_cast<double>(phase) * unit_angle;
  return {modulus * static_cast<float>(std::cos(a)), modulus * static_cast<float>(std::sin(a))};
}

// Works in two passes: the forward one leaves 1 on each pivot and zeros below it, the backward one
// clears the entries above. The system is overwritten, and Zak_Intertwiner reads its solution from
// the reduced rows.
std::vector<int> Row_Echelon_Complex(std::vector<C>& a, int rows, int cols) {
  auto at = [&](int i, int j) -> C& { return a[static_cast<std::size_t>(i * cols + j)]; };
  std::vector<double> scale(static_cast<std::size_t>(rows), 1.0);
  for (int i = 0; i < rows; ++i) {
    double big = 0.0;
    for (int j = 0; j < cols; ++j) big = std::max(big, static_cast<double>(std::abs(at(i, j))));
    // A zero row keeps the scale 1, which avoids dividing by zero; it is never chosen as a pivot
    // row, because a pivot must exceed 0.
    if (big > 0.0) scale[static_cast<std::size_t>(i)] = 1.0 / big;
  }
  std::vector<int> pivots;
  for (int c = 0; c < cols; ++c) {
    const int r = static_cast<int>(pivots.size());
    if (r >= rows) break;
    int best = -1;
    double best_value = 0.0;
    for (int i = r; i < rows; ++i) {
      // Candidates are weighed against the largest element of their original row, so multiplying
      // an equation by a constant does not change the choice of pivot. The scales must therefore
      // move with their rows in the swap below.
      const double v = scale[static_cast<std::size_t>(i)] * std::abs(at(i, c));
      if (v > best_value) {
        best_value = v;
        best = i;
      }
    }
    // A column with only negligible entries gets no pivot. It stands for a free unknown, and the
    // next column is tried with the same row r.
    if (best < 0 || best_value < 1.0e-6) continue;
    pivots.push_back(c);
    if (best != r) {
      for (int j = 0; j < cols; ++j) std::swap(at(best, j), at(r, j));
      std::swap(scale[static_cast<std::size_t>(best)], scale[static_cast<std::size_t>(r)]);
    }
    const std::complex<double> inv =
        1.0 / std::complex<double>(at(r, c).real(), at(r, c).imag());
    for (int j = c; j < cols; ++j) {
      const std::complex<double> v = std::complex<double>(at(r, j).real(), at(r, j).imag()) * inv;
      at(r, j) = C(static_cast<float>(v.real()), static_cast<float>(v.imag()));
    }
    at(r, c) = 1.0f;
    for (int i = r + 1; i < rows; ++i) {
      // f has to be a copy: the loop starts at column c and overwrites the element it was read
      // from.
      const C f = at(i, c);
      if (f == C(0.0f)) continue;
      for (int j = c; j < cols; ++j) at(i, j) = Chop(at(i, j) - f * at(r, j));
      at(i, c) = 0.0f;
    }
  }
  // The order from the last pivot upwards matters. Row q has by then been cleared in the later
  // pivot columns, so subtracting it brings nothing back there.
  for (int q = static_cast<int>(pivots.size()) - 1; q >= 1; --q) {
    const int c = pivots[static_cast<std::size_t>(q)];
    for (int i = 0; i < q; ++i) {
      const C f = at(i, c);
      if (f == C(0.0f)) continue;
      for (int j = c + 1; j < cols; ++j) at(i, j) = Chop(at(i, j) - f * at(q, j));
      at(i, c) = 0.0f;
    }
  }
  return pivots;
}

Intertwiner Zak_Intertwiner(int d, int p, const std::vector<std::vector<C>>& x,
                            const std::vector<std::vector<C>>& y) {
  Intertwiner w;
  const int ng = static_cast<int>(x.size());
  const int rows = ng * d * d, cols = d * d;
  // For d = 3 this admits 5 generators (5 * 9 = 45 rows), for d = 2 up to 11 (44 rows).
  if (d > Max_Intertwiner_Dimension || rows > Max_Intertwiner_Rows) {
    w.Error = "Intertwining system too large: at most " + std::to_string(Max_Intertwiner_Rows) +
              " equations in " + std::to_string(Max_Intertwiner_Dimension * Max_Intertwiner_Dimension) +
              " unknowns";
    return w;
  }
  // Unknown i * d + j is V(i, j); equation (b, i, j): sum_k V(i,k) X(k,j) - Y(i,k) V(k,j) = 0.
  std::vector<C> a(static_cast<std::size_t>(rows * cols), 0.0f);
  for (int b = 0; b < ng; ++b)
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        const int row = b * d * d + i * d + j;
        for (int k = 0; k < d; ++k) {
          // Both terms must accumulate, because they meet in one coefficient when i = j = k: the
          // equation (b, 0, 0) gives V(0,0) the coefficient X(0,0) - Y(0,0).
          a[static_cast<std::size_t>(row * cols + i * d + k)] +=
              Chop(x[static_cast<std::size_t>(b)][static_cast<std::size_t>(k * d + j)]);
          a[static_cast<std::size_t>(row * cols + k * d + j)] -=
              Chop(y[static_cast<std::size_t>(b)][static_cast<std::size_t>(i * d + k)]);
        }
      }
  const std::vector<int> pivots = Row_Echelon_Complex(a, rows, cols);
  int free_col = -1;
  // The pivot columns ascend, so the first column that is not the next pivot is the first free
  // unknown: pivots 0, 1, 3 give column 2.
  for (int c = 0, q = 0; c < cols; ++c) {
    if (q < static_cast<int>(pivots.size()) && pivots[static_cast<std::size_t>(q)] == c) {
      ++q;
      continue;
    }
    free_col = c;
    break;
  }
  if (free_col < 0) {
    w.Error = "No intertwining matrix: the system has no free unknown";
    return w;
  }
  // A reduced row reads v_pivot + a v_free = 0. With v_free = -1 and any other free unknown left
  // at 0, v_pivot is simply the element a of the free column.
  std::vector<C> v(static_cast<std::size_t>(cols), 0.0f);
  v[static_cast<std::size_t>(free_col)] = -1.0f;
  for (std::size_t q = 0; q < pivots.size(); ++q)
    v[static_cast<std::size_t>(pivots[q])] = a[q * static_cast<std::size_t>(cols) + static_cast<std::size_t>(free_col)];
  double nu = 0.0;
  // The equations fix V only up to a factor. The length of its first row is enough to set the
  // scale, since all rows of a multiple of a unitary matrix are equally long.
  for (int j = 0; j < d; ++j) nu += std::norm(std::complex<double>(v[static_cast<std::size_t>(j)]));
  nu = std::sqrt(nu);
  if (nu < 1.0e-6) nu = 1.0;
  for (C& z : v) z /= static_cast<float>(nu);
  // wp ends as V^p: one product for p = 2, two for p = 3.
  std::vector<C> wp = v;
  for (int t = 1; t < p; ++t) wp = Multiply(v, wp, d);
  bool ref = false;
  for (int i = 0; i < d && !ref; ++i)
    for (int j = 0; j < d && !ref; ++j) {
      const C z = wp[static_cast<std::size_t>(i * d + j)];
      // The phase of a nearly vanishing element would be rounding noise, so the reference element
      // needs a real modulus. Extend_Irrep reads delta(h_m0) at this same row and column.
      if (std::abs(z) > 1.0e-3f) {
        float m = 0.0f;
        Modulus_And_Phase(z, m, w.Phase_Wp);
        w.Ref_Row = i;
        w.Ref_Col = j;
        ref = true;
      }
    }
  if (!ref) {
    w.Error = "The power of the intertwining matrix vanishes";
    return w;
  }
  w.W_Mod.assign(static_cast<std::size_t>(cols), 0.0f);
  w.W_Phase.assign(static_cast<std::size_t>(cols), 0.0f);
  for (int i = 0; i < cols; ++i)
    Modulus_And_Phase(Chop(v[static_cast<std::size_t>(i)]), w.W_Mod[static_cast<std::size_t>(i)],
                      w.W_Phase[static_cast<std::size_t>(i)]);
  w.Found = true;
  return w;
}

namespace {

// One step of the chain: H = ops[0 .. n_h-1] in G' = ops[0 .. n_g-1], of
// index p, with the generator g = ops[n_h]: conj_elem[a][j], conj_phase[a][j]
// give g^-a h_j g^a = {E|tau} h_m and the phase of k.tau; g^p = {E|tau0} h_m0
// with the phase phi0.
struct Chain_Step {
  int step = 0, n_h = 0, n_g = 0, p = 0;
  std::vector<std::vector<int>> conj_elem;
  std::vector<std::vector<float>> conj_phase;
  int m0 = 0;
  float phi0 = 0.0f;
};

// Builds step `step` of the chain; false with `error` when its index is not
// 2 or 3, H is not invariant in G' or g^p falls outside H.
bool Make_Chain_Step(const Vec3F& k, const std::vector<int>& chain, const std::vector<Seitz_Operator>& ops,
                     int step, int n_gen, Chain_Step& s, std::string& error) {
  const int order = static_cast<int>(ops.size());
  const int n_h = chain[static_cast<std::size_t>(step)];
  // The index of the next generator is also the order of the subgroup before it. The last step has
  // no next generator and takes the whole list.
  const int n_g = step < n_gen ? chain[static_cast<std::size_t>(step + 1)] : order;
  // n_h < 1 is tested first so that the remainder is never taken by zero. Orders 4 and 12 pass
  // with p = 3; 2 and 12 would give 6 and are refused.
  if (n_h < 1 || n_g % n_h != 0 || (n_g / n_h != 2 && n_g / n_h != 3)) {
    error = "A step of the chain of subgroups of G_k has an index other than 2 or 3";
    return false;
  }
  const int p = n_g / n_h;
  s.step = step;
  s.n_h = n_h;
  s.n_g = n_g;
  s.p = p;
  const Seitz_Operator& g = ops[static_cast<std::size_t>(n_h)];
  const Seitz_Operator g_inv = Seitz_Inverse(g);
  const Seitz_Operator g2 = Seitz_Product_Unreduced(g, g);
  const Seitz_Operator g2_inv = Seitz_Product_Unreduced(g_inv, g_inv);

  s.conj_elem.assign(static_cast<std::size_t>(p), std::vector<int>(static_cast<std::size_t>(n_h)));
  s.conj_phase.assign(static_cast<std::size_t>(p),
                      std::vector<float>(static_cast<std::size_t>(n_h), 0.0f));
  // a = 0 means no conjugation: each element goes to itself, with the phase 0 set above.
  for (int j = 0; j < n_h; ++j) s.conj_elem[0][static_cast<std::size_t>(j)] = j;
  for (int a = 1; a < p; ++a)
    for (int j = 0; j < n_h; ++j) {
      const Seitz_Operator& h = ops[static_cast<std::size_t>(j)];
      const Seitz_Operator c = a == 1 ? Seitz_Product_Unreduced(g_inv, Seitz_Product_Unreduced(h, g))
                              : Seitz_Product_Unreduced(Seitz_Product_Unreduced(g2_inv, h), g2);
      const int m = Element_With_Rotation(ops, n_h, c);
      if (m < 0) {
        error = "A subgroup of the chain of G_k is not invariant in the next";
        return false;
      }
      s.conj_elem[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] = m;
      s.conj_phase[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] =
          Translation_Phase24(k, c, ops[static_cast<std::size_t>(m)]);
    }
  const Seitz_Operator gp = p == 2 ? g2 : Seitz_Product_Unreduced(g, g2);
  s.m0 = Element_With_Rotation(ops, n_h, gp);
  if (s.m0 < 0) {
    error = "A power of a generator of G_k falls outside the subgroup before it";
    return false;
  }
  s.phi0 = Translation_Phase24(k, gp, ops[static_cast<std::size_t>(s.m0)]);
  return true;
}

// The irreps of H that irrep r goes to under conjugation by g and g^2
// (conj_irrep[0] = r), each the first free irrep from r on whose characters
// match (on the generators for a dimension 1, else on every element of H);
// each one found is taken.  False with `error` when none matches.
bool Conjugate_Irreps(const std::vector<Zak_Irrep>& current, std::size_t r,
                      const std::vector<int>& chain, const Chain_Step& s, std::vector<bool>& free,
                      std::vector<int>& conj_irrep, std::string& error) {
  const Zak_Irrep& ir = current[r];
  const int d = ir.Dim;
  conj_irrep.assign(static_cast<std::size_t>(s.p), -1);
  conj_irrep[0] = static_cast<int>(r);
  for (int a = 1; a < s.p; ++a) {
    // Starting at r itself lets a self-conjugate irrep be recognised before others are tried.
    // Irreps before r need no test, since their orbits have already been dealt with.
    for (std::size_t rp = r; rp < current.size(); ++rp) {
      if (current[rp].Dim != d) continue;
      bool pass = true;
      // A one-dimensional irrep is fixed by its values on the generators, and chain[0 .. step-1]
      // holds the identity and the generators of H. In higher dimensions traces do not multiply,
      // so each element is tested.
      const int n_test = d == 1 ? s.step : s.n_h;
      for (int t = 0; t < n_test && pass; ++t) {
        const int h = d == 1 ? chain[static_cast<std::size_t>(t)] : t;
        const int m = s.conj_elem[static_cast<std::size_t>(a)][static_cast<std::size_t>(h)];
        const float mc = ir.Char_Mod[static_cast<std::size_t>(m)];
        // The conjugate irrep has at h the character of g^-a h g^a, which is that of h_m moved by
        // the phase of k.tau.
        const float phc = Add_Phase(s.conj_phase[static_cast<std::size_t>(a)][static_cast<std::size_t>(h)],
                                    ir.Char_Phase[static_cast<std::size_t>(m)]);
        // Phases count only where the modulus is not negligible, because a vanishing character has
        // no meaningful phase.
        if (std::fabs(mc - current[rp].Char_Mod[static_cast<std::size_t>(h)]) >= char_tolerance)
          pass = false;
        else if (mc >= char_tolerance &&
                 Phase_Distance(phc, current[rp].Char_Phase[static_cast<std::size_t>(h)]) >= char_tolerance)
          pass = false;
      }
      if (pass) {
        // Marking it here makes the loop of Zak_Irreps pass over it, so an orbit is not induced a
        // second time from another member.
        free[rp] = false;
        conj_irrep[static_cast<std::size_t>(a)] = static_cast<int>(rp);
        break;
      }
    }
    if (conj_irrep[static_cast<std::size_t>(a)] < 0) {
      error = "No irrep of a subgroup of G_k is conjugate to irrep " + std::to_string(r + 1);
      return false;
    }
  }
  return true;
}

// Extension of an irrep equal to its conjugate to p irreps of G':
// Gamma(g) = lambda W with W delta(g^-1 h g) = delta(h) W.
bool Extend_Irrep(const Zak_Irrep& ir, const std::vector<int>& chain, const Chain_Step& s,
                  std::vector<Zak_Irrep>& next, std::string& error) {
  const int d = ir.Dim, p = s.p, n_h = s.n_h;
  // These values serve for dimension 1, where numbers commute: W = 1 solves the equation and only
  // lambda is left to find.
  std::vector<float> w_mod{1.0f}, w_phase{0.0f};
  int ref_row = 0, ref_col = 0;
  float phase_wp = 0.0f;
  if (d > 1) {
    std::vector<std::vector<C>> x, y;
    // b starts at 1 because chain[0] is the identity, whose equation W = W says nothing about W.
    for (int b = 1; b < s.step; ++b) {
      const int hb = chain[static_cast<std::size_t>(b)];
      x.push_back(Complex_Matrix(ir, s.conj_elem[1][static_cast<std::size_t>(hb)],
                                 s.conj_phase[1][static_cast<std::size_t>(hb)]));
      y.push_back(Complex_Matrix(ir, hb, 0.0f));
    }
    const Intertwiner w = Zak_Intertwiner(d, p, x, y);
    if (!w.Found) {
      error = w.Error;
      return false;
    }
    w_mod = w.W_Mod;
    w_phase = w.W_Phase;
    ref_row = w.Ref_Row;
    ref_col = w.Ref_Col;
    phase_wp = w.Phase_Wp;
  }
  const float ref_phase = ir.Mat_Phase[static_cast<std::size_t>(s.m0)][static_cast<std::size_t>(ref_row * d + ref_col)];
  for (int jp = 0; jp < p; ++jp) {
    if (static_cast<int>(next.size()) >= Max_Zak_Irreps) {
      error = "Too many irreps of G_k: at most " + std::to_string(Max_Zak_Irreps);
      return false;
    }
    // Gamma(g)^p must equal delta(g^p), so lambda^p W^p = exp(i phi0) delta(h_m0), with phases
    // compared at the reference element. Dividing by p leaves p roots, 24 / p apart, one for each
    // new irrep. For d = 1, p = 2, ref_phase 0 and phi0 = 12, theta is 6 and 18, that is lambda =
    // i and -i.
    const float theta = (ref_phase + s.phi0 - phase_wp + 24.0f * static_cast<float>(jp)) /
                        static_cast<float>(p);
    Zak_Irrep nr = New_Irrep(d, s.n_g);
    // On H the new irrep keeps the old matrices, which are also the starting coset for the
    // products below.
    for (int e = 0; e < n_h; ++e) {
      nr.Char_Mod[static_cast<std::size_t>(e)] = ir.Char_Mod[static_cast<std::size_t>(e)];
      nr.Char_Phase[static_cast<std::size_t>(e)] = ir.Char_Phase[static_cast<std::size_t>(e)];
      nr.Mat_Mod[static_cast<std::size_t>(e)] = ir.Mat_Mod[static_cast<std::size_t>(e)];
      nr.Mat_Phase[static_cast<std::size_t>(e)] = ir.Mat_Phase[static_cast<std::size_t>(e)];
    }
    std::vector<C> lw(static_cast<std::size_t>(d * d));
    for (std::size_t i = 0; i < lw.size(); ++i) lw[i] = Polar24(w_mod[i], Add_Phase(w_phase[i], theta));
    // a must ascend, since each product reads the matrix stored n_h places earlier. With n_h = 4,
    // element 9 (a = 2, e = 1) is Gamma(g) times element 5.
    for (int a = 1; a < p; ++a)
      for (int e = 0; e < n_h; ++e) {
        const int ep = a * n_h + e;
        Store(nr, ep, Multiply(lw, Complex_Matrix(nr, ep - n_h, 0.0f), d));
      }
    next.push_back(std::move(nr));
  }
  return true;
}

// Induction from the orbit r, r', (r'') of conjugate irreps to one irrep of
// G' of dimension p d.
bool Induce_Irrep(const Zak_Irrep& ir, const Chain_Step& s, std::vector<Zak_Irrep>& next,
                  std::string& error) {
  const int d = ir.Dim, p = s.p, n_h = s.n_h;
  const int dd = p * d;
  // d = 3 with p = 2 gives 6 and just passes; with p = 3 it gives 9 and is refused.
  if (dd > Max_Zak_Dimension) {
    error = "An induced irrep of G_k exceeds dimension " + std::to_string(Max_Zak_Dimension);
    return false;
  }
  if (static_cast<int>(next.size()) >= Max_Zak_Irreps) {
    error = "Too many irreps of G_k: at most " + std::to_string(Max_Zak_Irreps);
    return false;
  }
  // delta(g^p), made from h_m0 and the phase phi0; it is the block that closes the cycle of g
  // through the p block rows.
  std::vector<C> gpm = Complex_Matrix(ir, s.m0, s.phi0);
  Zak_Irrep nr = New_Irrep(dd, s.n_g);
  // On H the matrix is block diagonal, block a being delta(g^-a h g^a). The conjugation tables
  // supply all blocks from ir alone, so the other irreps of the orbit are not read.
  for (int e = 0; e < n_h; ++e) {
    std::vector<C> m(static_cast<std::size_t>(dd * dd), 0.0f);
    for (int a = 0; a < p; ++a) {
      const std::vector<C> blk =
          Complex_Matrix(ir, s.conj_elem[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)],
                         s.conj_phase[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)]);
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
          m[static_cast<std::size_t>((a * d + i) * dd + a * d + j)] = blk[static_cast<std::size_t>(i * d + j)];
    }
    Store(nr, e, m);
  }
  // Left multiplication by Gamma(g), done as a shift of block rows instead of a full product. For
  // d = 1 and p = 2, Gamma(g) is ((0, delta(g^2)), (1, 0)): the old first row becomes the second,
  // and the old second row times delta(g^2) becomes the first.
  for (int a = 1; a < p; ++a)
    for (int e = 0; e < n_h; ++e) {
      const int ep = a * n_h + e;
      const std::vector<C> prev = Complex_Matrix(nr, ep - n_h, 0.0f);
      std::vector<C> m(static_cast<std::size_t>(dd * dd), 0.0f);
      // Block rows 1 .. p-1 move down by one; block row p, times g^p, goes to the top.
      for (int b = 0; b + 1 < p; ++b)
        for (int i = 0; i < d; ++i)
          for (int j = 0; j < dd; ++j)
            m[static_cast<std::size_t>(((b + 1) * d + i) * dd + j)] = prev[static_cast<std::size_t>((b * d + i) * dd + j)];
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < dd; ++j) {
          C sum = 0.0f;
          for (int kk = 0; kk < d; ++kk)
            sum += gpm[static_cast<std::size_t>(i * d + kk)] *
                   prev[static_cast<std::size_t>(((p - 1) * d + kk) * dd + j)];
          m[static_cast<std::size_t>(i * dd + j)] = sum;
        }
      Store(nr, ep, m);
      // Outside H no diagonal block is occupied, so the character is exactly zero, stored with
      // phase 0.
      nr.Char_Mod[static_cast<std::size_t>(ep)] = 0.0f;
      nr.Char_Phase[static_cast<std::size_t>(ep)] = 0.0f;
    }
  next.push_back(std::move(nr));
  return true;
}

}  // namespace

Zak_Result Zak_Irreps(const Vec3F& k, const std::vector<int>& chain, const std::vector<Seitz_Operator>& ops) {
  Zak_Result res;
  const int order = static_cast<int>(ops.size());
  const int n_gen = static_cast<int>(chain.size()) - 1;
  std::string error;
  // Drops whatever was built and resets the order, so a failed result carries only its message.
  auto fail = [&] {
    res.Failed = true;
    res.Error = std::move(error);
    res.Irreps.clear();
    res.Order_Reached = 0;
    return res;
  };
  // The trivial irrep of the trivial group.
  std::vector<Zak_Irrep> current(1, New_Irrep(1, 1));
  current[0].Char_Mod[0] = 1.0f;
  current[0].Mat_Mod[0] = {1.0f};
  current[0].Mat_Phase[0] = {0.0f};
  res.Order_Reached = 1;
  // An empty chain gives n_gen = -1 and also ends here, with the trivial irrep as the result.
  if (n_gen <= 0 || order <= 1) {
    res.Irreps = std::move(current);
    return res;
  }
  for (int step = 1; step <= n_gen; ++step) {
    Chain_Step s;
    if (!Make_Chain_Step(k, chain, ops, step, n_gen, s, error)) return fail();
    res.Order_Reached = s.n_g;
    // The results go to a separate list, because free and conj_irrep refer to current by index
    // until the step is finished.
    std::vector<Zak_Irrep> next;
    std::vector<bool> free(current.size(), true);
    std::vector<int> conj_irrep;
    for (std::size_t r = 0; r < current.size(); ++r) {
      if (!free[r]) continue;
      if (!Conjugate_Irreps(current, r, chain, s, free, conj_irrep, error)) return fail();
      free[r] = false;
      // If g maps the irrep to itself, so does g^2, and testing entry 1 is enough also for p = 3.
      // Example with chain 0, 1, 3, six elements and no translation phases: step 1 gives three
      // irreps with phases 0, 8, 16 at the generator. If the next g inverts that generator, the
      // first is extended to two irreps and the other two are induced to one of dimension 2, and 1
      // + 1 + 4 = 6.
      const bool done = conj_irrep[1] == static_cast<int>(r)
                            ? Extend_Irrep(current[r], chain, s, next, error)
                            : Induce_Irrep(current[r], s, next, error);
      if (!done) return fail();
    }
    current = std::move(next);
  }
  res.Irreps = std::move(current);
  return res;
}

}  // namespace tools::somneth
