/*
 * Computes magnetic form factors of atoms described by density models, and sums them into a
 * phase's structure factor. A model routine takes radial integrals <j_L> from a table or a closed
 * form, combines them with angular coefficients and harmonics of the scattering vector in the
 * atom's local frame, and returns the value with its parameter derivatives. Density_Form_Factor
 * picks the routine by atom type, clears unrefined derivatives and applies the scattering factor.
 * The run-context overloads gather the inputs and report faults, and
 * Density_Magnetic_Structure_Factor calls them for the operators of the phase. The Gaunt
 * coefficients are integrated once and shared.
 */
#include "engine/structure_factors/magnetic_form_factors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/run/boxes.h"
#include "engine/structure_factors/density_atoms.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/species.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/reflections/spherical_bessel.h"
#include "orbelin/reflections/spherical_harmonics.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

namespace {

using orbelin::Vec3F;
using orbelin::reflections::Radial_Bessel_Integral_Double;
using orbelin::reflections::Real_Ylm;

constexpr double Four_Pi = 12.566370614359172;
// 1 / sqrt(4 pi), so that 4 pi Y00^2 is 1 to the digits given and a normalised orbital yields its
// occupation at Q = 0.
constexpr double Y00 = 0.2820948;
constexpr double Degree = 0.017453292;

// log n!, exact enough in double for every order a radial function uses
// (32-bit factorials stop at 12!).
double log_factorial(int n) { return std::lgamma(static_cast<double>(n) + 1.0); }

void clear(std::span<float> a) { std::fill(a.begin(), a.end(), 0.0f); }

// Column c of the atom (19..64), read and written as a double.
float& par(model::Atom_Record& a, int k) { return a.P_at(18 + k); }
float par(const model::Atom_Record& a, int k) { return a.P_at(18 + k); }
// Derivative entry of form-factor parameter k.
std::size_t slot(int k) { return static_cast<std::size_t>(17 + k); }

// Phase in degrees reduced modulo 360 with the sign of the phase, written
// back, returned in radians.
double reduce_phase(float& p) {
  // fmod keeps the sign: 725 becomes 5 and -725 becomes -5. The reduced value replaces the atom's
  // own parameter.
  p = std::fmod(p, 360.0f);
  return static_cast<double>(p) * Degree;
}

// The orbital basis of degree l: function b (0..2l) is (l - b/2, +) for
// even b and (l - (b-1)/2, -) for odd b.
int basis_m(int l, int b) { return b % 2 == 0 ? l - b / 2 : l - (b - 1) / 2; }
// For l = 2 the functions b = 0..4 are (2,+), (2,-), (1,+), (1,-), (0,+).
int basis_p(int b) { return b % 2 == 0 ? 1 : -1; }
// Form-factor parameter of the amplitude and of the phase of function b.
int amplitude_k(int b) { return b == 0 ? 2 : 2 * b + 1; }
// Valid for b >= 1: function 0 is the phase reference and has no parameter, and b = 0 would give
// 2, the place of its amplitude. For b = 1, 2 the phases are parameters 4 and 6, after amplitudes
// 3 and 5.
int phase_k(int b) { return 2 * b + 2; }

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    // A starting value close to the i-th root of the Legendre polynomial, good enough for Newton's
    // method to converge on that root and not on a neighbour.
    double z = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        // The three-term recurrence; at its end p1 is P_n and p0 is P_(n-1), which together give
        // the derivative below.
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::abs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    // dp belongs to the point before the last Newton step, which at convergence differs from z by
    // less than rounding matters.
    w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

// G[l - 1][i][j][L][M][s]: the product of three real harmonics of degree at
// most 3 + 3 + 6 is a polynomial of degree 12 in cos(theta) times a
// trigonometric polynomial of degree 12 in phi, so 8 Gauss-Legendre nodes and
// 16 equal steps in phi integrate it exactly.
// One non-zero coefficient of an orbital of degree l: the pair of basis
// functions and the multipole term (index in the order of multipole_terms).
struct Gaunt_Entry {
  int i = 0, j = 0, term = 0;
  double g = 0.0;
};

// The index of the term (L, M, s), L even from 2, in the order L, M, s.
int term_index(int L, int M, int s) {
  int offset = 0;
  // Skips the 2k + 1 terms of each lower even degree. For (4, 2, 1) that is 5 for degree 2, plus 2
  // * 2 - 1 + 1 = 4, giving 9. The order has to stay the same as in multipole_terms, since the two
  // are matched by index alone.
  for (int k = 2; k < L; k += 2) offset += 2 * k + 1;
  return offset + (M == 0 ? 0 : 2 * M - 1 + s);
}

struct Gaunt_Table {
  // Indexed by l - 1, the two basis functions (up to 7 for l = 3), L and M up to 6, and 0 or 1 for
  // the cosine or sine type. Entries outside an orbital's range stay 0.
  double G[3][7][7][7][7][2]{};
  // The non-zero coefficients of the terms of order 2 and above, per l.
  std::vector<Gaunt_Entry> Sparse[3];
  Gaunt_Table() {
    std::vector<double> x, w;
    gauss_legendre(8, x, w);
    constexpr int nphi = 16;
    for (std::size_t t = 0; t < x.size(); ++t) {
      const double st = std::sqrt(1.0 - x[t] * x[t]);
      for (int q = 0; q < nphi; ++q) {
        const double phi = 2.0 * std::numbers::pi * q / nphi;
        const Vec3F v{static_cast<float>(st * std::cos(phi)), static_cast<float>(st * std::sin(phi)),
                      static_cast<float>(x[t])};
        // The polar weight times the step in phi; these weights add up to 4 pi over the sphere.
        const double weight = w[t] * 2.0 * std::numbers::pi / nphi;
        // The harmonics of a node are evaluated once here, then reused for the pairs (i, j) of the
        // three orbital degrees.
        double Ylm[7][7][2]{};
        for (int L = 0; L <= 6; ++L)
          for (int M = 0; M <= L; ++M)
            for (int s = 0; s < 2; ++s) Ylm[L][M][s] = Real_Ylm(L, M, s == 0 ? 1 : -1, v);
        for (int l = 1; l <= 3; ++l)
          for (int i = 0; i <= 2 * l; ++i)
            for (int j = 0; j <= 2 * l; ++j) {
              const double yy = Ylm[l][basis_m(l, i)][basis_p(i) > 0 ? 0 : 1] *
                                Ylm[l][basis_m(l, j)][basis_p(j) > 0 ? 0 : 1] * weight;
              for (int L = 0; L <= 2 * l; ++L)
                for (int M = 0; M <= L; ++M)
                  for (int s = 0; s < 2; ++s) G[l - 1][i][j][L][M][s] += yy * Ylm[L][M][s];
            }
      }
    }
    // Quadrature leaves rounding noise where the coefficient vanishes.
    for (auto& a : G)
      for (auto& b : a)
        for (auto& c : b)
          for (auto& d : c)
            for (auto& e : d)
              for (double& g : e)
                if (std::abs(g) < 1e-12) g = 0.0;
    // L = 0 is left out: its coefficient is Y00 for i = j and 0 otherwise, so for normalised
    // amplitudes it is a constant that the callers add themselves. The sine type of M = 0 does not
    // exist and is skipped.
    for (int l = 1; l <= 3; ++l)
      for (int i = 0; i <= 2 * l; ++i)
        for (int j = 0; j <= 2 * l; ++j)
          for (int L = 2; L <= 2 * l; L += 2)
            for (int M = 0; M <= L; ++M)
              for (int s = 0; s < (M == 0 ? 1 : 2); ++s)
                if (const double g = G[l - 1][i][j][L][M][s]; g != 0.0)
                  Sparse[l - 1].push_back({i, j, term_index(L, M, s), g});
  }
};

const Gaunt_Table& gaunt() {
  // Built on the first call and constant afterwards; the language makes this initialisation safe
  // when threads meet here.
  static const Gaunt_Table table;
  return table;
}

// The harmonic terms of the density of an orbital of degree l: for every
// even L >= 2, every (M, s), the coefficient P and the harmonic at u.
struct Multipole_Term {
  int L = 0, M = 0, s = 0;  // s: 0 cosine type, 1 sine type
  double Y = 0.0;
};

// At most 5 + 9 + 13 terms (L = 2, 4, 6), held without allocation.
struct Multipole_Terms {
  std::array<Multipole_Term, 27> t{};
  int n = 0;
  const Multipole_Term* begin() const { return t.data(); }
  const Multipole_Term* end() const { return t.data() + n; }
};

// Lists the harmonics at u for L = 2, 4, .. lmax. The array holds the terms up to lmax = 6, so a
// larger value would run past its end; lmax below 2 gives an empty list.
Multipole_Terms multipole_terms(int lmax, const Vec3F& u) {
  Multipole_Terms terms;
  for (int L = 2; L <= lmax; L += 2)
    for (int M = 0; M <= L; ++M)
      for (int s = 0; s < (M == 0 ? 1 : 2); ++s)
        terms.t[static_cast<std::size_t>(terms.n++)] = {L, M, s, Real_Ylm(L, M, s == 0 ? 1 : -1, u)};
  return terms;
}

// i^L for even L: -1 for 2, +1 for 4 and -1 for 6.
double sign_of_order(int L) { return (L / 2) % 2 == 0 ? 1.0 : -1.0; }

// The normalisation and the coefficients of the radial polynomial of the
// hydrogen-like function: R(r) = norm exp(-rho/2) rho^l sum_k c[k] rho^k,
// rho = d r, the degree n - l - 1 (at most 31: no principal number of an
// atom comes near it).
struct Hydrogen_Polynomial {
  double norm = 0.0;
  std::array<double, 32> c{};
  std::size_t size = 0;
};

// Needs 0 <= l < n. The coefficients are those of the associated Laguerre polynomial, with
// factorials taken as logarithms so that they cannot overflow on the way. For n = 2, l = 0 they
// are 2 and -1, so the polynomial is 2 - rho, with norm sqrt(d^3 / 8).
Hydrogen_Polynomial hydrogen_polynomial(int n, int l, double d) {
  Hydrogen_Polynomial h;
  h.norm = std::sqrt(d * d * d * std::exp(log_factorial(n - l - 1) - log_factorial(n + l)) / (2.0 * n));
  h.size = static_cast<std::size_t>(std::clamp(n - l, 0, 32));
  for (int k = 0; k < static_cast<int>(h.size); ++k)
    h.c[static_cast<std::size_t>(k)] =
        (k % 2 == 0 ? 1.0 : -1.0) *
        std::exp(log_factorial(n + l) - log_factorial(n - l - 1 - k) - log_factorial(2 * l + 1 + k) -
                 log_factorial(k));
  return h;
}

}  // namespace

// Fills up to four integrals from sets of seven coefficients: three pairs of amplitude and
// exponent, then a constant. A set that is incomplete in coef ends the loop and its integral stays
// 0. The table has no radial exponent, so dvals is zero.
void Tabulated_Radial_Integrals(std::span<const float> coef, float s2, std::span<float> vals,
                                std::span<float> dvals) {
  clear(dvals);
  clear(vals);
  const std::size_t n = std::min<std::size_t>(vals.size(), 4);
  for (std::size_t i = 0; i < n && 7 * i + 7 <= coef.size(); ++i) {
    const float* c = coef.data() + 7 * i;
    vals[i] = c[6] + c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) +
              c[4] * std::exp(-c[5] * s2);
    // The integrals after <j0> carry a factor s2, so they vanish in the forward direction.
    if (i > 0) vals[i] *= s2;
  }
}

// Integrals for the squared function r^(2N) exp(-2 zeta r), normalised so that <j0> is 1 at Q = 0.
// Entry m belongs to order 2m. zeta has to be positive, because its logarithm is taken.
void Slater_Radial_Integrals(int N, int Lmax, double zeta, double Q, std::span<float> vals,
                             std::span<float> dvals) {
  clear(vals);
  clear(dvals);
  if (Lmax / 2 < 0) return;
  const int f = 2 * N;
  // (2 zeta)^(f+3) / (f+2)!, formed through logarithms.
  const double g = std::exp((f + 3) * std::log(2.0 * zeta) - log_factorial(f + 2));
  // Orders above f + 1 lie outside the closed form: their value is taken as
  // 0, and so is its derivative.
  for (int m = 0; m <= Lmax / 2 && 2 * m <= f + 1; ++m) {
    const double v = g * Radial_Bessel_Integral_Double(f, 2 * m, 2.0 * zeta, Q);
    // The product rule: the factor (2 zeta)^(f+3) gives (f + 3) / zeta times v, and the
    // exponential brings down -2r, which raises the power in the integral by one.
    const double dv = (f + 3) / zeta * v - 2.0 * g * Radial_Bessel_Integral_Double(f + 1, 2 * m, 2.0 * zeta, Q);
    const auto i = static_cast<std::size_t>(m);
    // Value and derivative are stored wherever the caller's span has room, so either span may be
    // short or empty.
    if (i < vals.size()) vals[i] = static_cast<float>(v);
    if (i < dvals.size()) dvals[i] = static_cast<float>(dv);
  }
}

// Squares the hydrogen-like function and integrates it term by term against the Bessel functions.
// Returns an empty string on success, otherwise the fault text, with both spans already zeroed.
std::string_view Hydrogen_Radial_Integrals(int n, int l, int Lmax, double Zeff, double Q,
                                           std::span<float> vals, std::span<float> dvals) {
  clear(vals);
  clear(dvals);
  // Tested before the division by n: for l >= 0 it also turns away n = 0 and negative n.
  if (l >= n) return Invalid_Hydrogen_N;
  const double d = 2.0 * Zeff / (n * Bohr_Radius);
  if (d <= 0.0) return Invalid_Hydrogen_Zeff;
  if (Lmax / 2 < 0) return {};
  const int deg = n - l - 1;
  // The squared norm times the (n + l)! that both Laguerre factors share, which is why the sums
  // below contain reciprocal factorials alone. The missing d^3 enters through dpow.
  const double t = std::exp(log_factorial(n + l) + log_factorial(deg)) / (2.0 * n);
  // Orders up to L = 14, more than any orbital needs.
  const int mmax = std::clamp(Lmax / 2, 0, 7);
  std::array<double, 8> v{}, dv{};
  for (int p = 0; p <= 2 * deg; ++p) {
    double c = 0.0;
    // Collects the products of coefficients k and j with k + j = p, keeping both between 0 and
    // deg. For n = 3, l = 1 the degree is 1, and p = 1 takes the pairs (0, 1) and (1, 0).
    for (int k = std::max(0, p - deg); k <= std::min(p, deg); ++k) {
      const int j = p - k;
      c += std::exp(-(log_factorial(k) + log_factorial(j) + log_factorial(2 * l + 1 + k) +
                      log_factorial(2 * l + 1 + j) + log_factorial(deg - k) + log_factorial(deg - j)));
    }
    // The two alternating signs multiply to (-1)^(k + j), which is the same for the whole inner
    // sum.
    if (p % 2 == 1) c = -c;
    // The power of r in this term: 2l from the two factors rho^l and p from the polynomials. d
    // appears to the same power, plus 3 from the normalisation.
    const int e = p + 2 * l;
    const double dpow = std::pow(d, e + 3);
    // As for the Slater-type function, a term outside the closed form
    // contributes 0 to the value and to its derivative.
    for (int m = 0; m <= mmax && 2 * m <= e + 1; ++m) {
      const double J0 = Radial_Bessel_Integral_Double(e, 2 * m, d, Q);
      const double J1 = Radial_Bessel_Integral_Double(e + 1, 2 * m, d, Q);
      v[static_cast<std::size_t>(m)] += c * dpow * J0;
      dv[static_cast<std::size_t>(m)] += c * ((e + 3) * dpow / d * J0 - dpow * J1);
    }
  }
  for (int m = 0; m <= mmax; ++m) {
    const auto i = static_cast<std::size_t>(m);
    if (i < vals.size()) vals[i] = static_cast<float>(t * v[i]);
    // The sums were differentiated by d; the factor 2 / (n a0) is the derivative of d by Zeff.
    if (i < dvals.size()) dvals[i] = static_cast<float>(2.0 * t / (n * Bohr_Radius) * dv[i]);
  }
  return {};
}

// The radial function whose square Slater_Radial_Integrals transforms. A zeta that is not positive
// gives 0 before its logarithm is needed.
double Slater_Radial_Function(int N, double zeta, double r) {
  if (zeta <= 0.0) return 0.0;
  return std::exp((N + 1.5) * std::log(2.0 * zeta) - 0.5 * log_factorial(2 * N + 2)) * std::pow(r, N) *
         std::exp(-zeta * r);
}

double Hydrogen_Radial_Function(int n, int l, double Z, double r) {
  if (l >= n || l < 0 || Z <= 0.0) return 0.0;
  const double d = 2.0 * Z / (n * Bohr_Radius), rho = d * r;
  const Hydrogen_Polynomial h = hydrogen_polynomial(n, l, d);
  double L = 0.0;
  // Horner's scheme from the highest coefficient down; the test decrements k before the body uses
  // it, so the unsigned index ends correctly at 0.
  for (std::size_t k = h.size; k-- > 0;) L = L * rho + h.c[k];
  return h.norm * std::exp(-0.5 * rho) * std::pow(rho, l) * L;
}

// Read access to the table for callers that use signs +1 and -1 for s. Arguments outside the table
// or the orbital's range give 0, and l = 0 is among them.
double Orbital_Gaunt(int l, int i, int j, int L, int M, int s) {
  if (l < 1 || l > 3 || i < 0 || j < 0 || i > 2 * l || j > 2 * l || L < 0 || L > 2 * l || M < 0 ||
      M > L || (s != 1 && s != -1))
    return 0.0;
  return gaunt().G[l - 1][i][j][L][M][s > 0 ? 0 : 1];
}

// Form factor of one orbital with complex amplitudes. A density made from functions of a single
// degree contains even L alone, so F_im is 0, and on success dF_im is left as the caller cleared
// it. The atom is not const because its phases are reduced in place.
std::string_view Orbital_Form_Factor(int l, model::Atom_Record& atom, const Density_Model_Inputs& in,
                                     float s2, const Vec3F& u, float& F_re, float& F_im,
                                     std::span<float> dF_re, std::span<float> dF_im) {
  const int nb = 2 * l + 1;
  double A[7]{}, phi[7]{}, a[7]{};
  for (int b = 0; b < nb; ++b) {
    A[b] = par(atom, amplitude_k(b));
    if (b > 0) phi[b] = reduce_phase(par(atom, phase_k(b)));
  }
  double norm = 0.0;
  for (int b = 0; b < nb; ++b) norm += A[b] * A[b];
  norm = std::sqrt(norm);
  F_re = F_im = 0.0f;
  if (norm <= 1e-5) {
    clear(dF_re);
    clear(dF_im);
    return Zero_Orbital_Norm;
  }
  // Normalised amplitudes: a common scale has no effect, so (3, 0, 4) and (6, 0, 8) both give
  // (0.6, 0, 0.8).
  for (int b = 0; b < nb; ++b) a[b] = A[b] / norm;

  // Radial integrals <j_0>, <j_2>, ..., <j_2l> and their Zeff derivatives.
  float vals[4]{}, dvals[4]{};
  const std::span<float> v(vals, static_cast<std::size_t>(l + 1)), dv(dvals, static_cast<std::size_t>(l + 1));
  // The second exponent selects the radial part. For l = 1, -2 means a Slater function r^2
  // exp(-zeta r), 1 the table, and 3 the hydrogen-like 3p. The table test precedes the hydrogen
  // one, so that routine gets n > l here.
  const int model = in.Exponents[1];
  const double zeff = par(atom, 4 * l + 3);
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  if (model < 0) {
    Slater_Radial_Integrals(-model, 2 * l, zeff, Q, v, dv);
  } else if (model <= l) {
    Tabulated_Radial_Integrals(in.Coef, s2, v, dv);
  } else if (const std::string_view e = Hydrogen_Radial_Integrals(model, l, 2 * l, zeff, Q, v, dv); !e.empty()) {
    return e;
  }

  const std::vector<Gaunt_Entry>& sparse = gaunt().Sparse[l - 1];
  const Multipole_Terms terms = multipole_terms(2 * l, u);
  double cs[7][7], sn[7][7];
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < nb; ++j) {
      cs[i][j] = std::cos(phi[i] - phi[j]);
      sn[i][j] = std::sin(phi[i] - phi[j]);
    }
  double P[27]{};
  // The density's coefficient for each harmonic term. The amplitudes are complex, and the pairs
  // (i, j) and (j, i) together leave the cosine of the phase difference.
  for (const Gaunt_Entry& e : sparse) P[e.term] += a[e.i] * a[e.j] * cs[e.i][e.j] * e.g;
  // The spherical term: the squares of the normalised amplitudes sum to 1, so it does not depend
  // on them.
  double bracket = vals[0] * Y00 * Y00, dzeff = dvals[0] * Y00 * Y00;
  for (int t = 0; t < terms.n; ++t) {
    const Multipole_Term& m = terms.t[static_cast<std::size_t>(t)];
    const double sg = sign_of_order(m.L);
    bracket += sg * vals[m.L / 2] * P[t] * m.Y;
    dzeff += sg * dvals[m.L / 2] * P[t] * m.Y;
  }
  const double occ = par(atom, 1), W = Four_Pi * occ;
  F_re = static_cast<float>(W * bracket);
  if (dF_re.empty()) return {};

  double f[27]{};
  for (int t = 0; t < terms.n; ++t) {
    const Multipole_Term& m = terms.t[static_cast<std::size_t>(t)];
    // The derivative of F_re by coefficient P[t], from which the amplitude and phase derivatives
    // follow by the chain rule.
    f[t] = W * sign_of_order(m.L) * vals[m.L / 2] * m.Y;
  }
  double D[7]{}, Dphi[7]{};
  for (const Gaunt_Entry& e : sparse) {
    // The list holds both (i, j) and (j, i) with equal coefficients, so differentiating by one
    // index and doubling covers the two places where a[i] occurs.
    D[e.i] += f[e.term] * 2.0 * a[e.j] * cs[e.i][e.j] * e.g;
    Dphi[e.i] += f[e.term] * -2.0 * a[e.i] * a[e.j] * sn[e.i][e.j] * e.g;
  }
  dF_re[slot(1)] = static_cast<float>(Four_Pi * bracket);
  for (int k = 0; k < nb; ++k) {
    double s = 0.0;
    // Carries the derivative through the normalisation, da_i/dA_k = (delta_ik - a_k a_i) / norm. A
    // change along the amplitude vector itself therefore gives 0. The occupation is already inside
    // D through W.
    for (int i = 0; i < nb; ++i) s += ((i == k ? 1.0 : 0.0) - a[k] * a[i]) / norm * D[i];
    dF_re[slot(amplitude_k(k))] = static_cast<float>(s);
    // The phases are refined in degrees, while Dphi is per radian.
    if (k > 0) dF_re[slot(phase_k(k))] = static_cast<float>(Degree * Dphi[k]);
  }
  dF_re[slot(4 * l + 3)] = static_cast<float>(W * dzeff);
  return {};
}

// Form factor of a mixture of one s and three p functions. The s-s and p-p products are even and
// give the real part; the s-p products are odd and give the imaginary part. On a fault both parts
// stay 0.
std::string_view SP_Hybrid_Form_Factor(model::Atom_Record& atom, const Density_Model_Inputs& in,
                                       float s2, const Vec3F& v, float& F_re, float& F_im,
                                       std::span<float> dF_re, std::span<float> dF_im) {
  // Basis: p_x, p_y, p_z (the degree-1 orbital order) and s.
  static constexpr int amp_k[4] = {2, 3, 5, 7};
  // The first entry is a placeholder: p_x is the phase reference, and the loops touch phases for i
  // > 0 alone.
  static constexpr int ph_k[4] = {0, 4, 6, 8};
  double A[4], phi[4] = {0.0, 0.0, 0.0, 0.0}, a[4];
  for (int i = 0; i < 4; ++i) {
    A[i] = par(atom, amp_k[i]);
    if (i > 0) phi[i] = reduce_phase(par(atom, ph_k[i]));
  }
  const double c = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  F_re = F_im = 0.0f;
  if (c <= 1e-5) {
    clear(dF_re);
    clear(dF_im);
    return Zero_Orbital_Norm;
  }
  for (int i = 0; i < 4; ++i) a[i] = A[i] / c;

  // The signs of the first two exponents are dropped; the sign of the third decides between Slater
  // and hydrogen-like functions.
  const int np = std::abs(in.Exponents[0]), ns = std::abs(in.Exponents[1]);
  const double Zp = par(atom, 9), Zs = par(atom, 10);
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  float jp[2]{}, djp[2]{}, js[1]{}, djs[1]{};
  double j1 = 0.0, dj1p = 0.0, dj1s = 0.0;
  if (in.Exponents[2] < 0) {
    Slater_Radial_Integrals(np, 2, Zp, Q, jp, djp);
    Slater_Radial_Integrals(ns, 0, Zs, Q, js, djs);
    // The normalisation of a single function, not of its square, since the overlap multiplies two
    // different ones. The product is r^(ns+np) exp(-(Zs+Zp) r).
    auto N = [](int n, double z) {
      return std::exp((n + 1.5) * std::log(2.0 * z) - 0.5 * log_factorial(2 * n + 2));
    };
    const double nn = N(ns, Zs) * N(np, Zp);
    j1 = nn * Radial_Bessel_Integral_Double(ns + np, 1, Zs + Zp, Q);
    const double j1b = nn * Radial_Bessel_Integral_Double(ns + np + 1, 1, Zs + Zp, Q);
    // The quotient grows without bound as the exponent nears 0, so below 1e-4 the derivative is
    // left at 0.
    if (Zp > 1e-4) dj1p = (np + 1.5) / Zp * j1 - j1b;
    if (Zs > 1e-4) dj1s = (ns + 1.5) / Zs * j1 - j1b;
  } else {
    if (ns < 2) return " Invalid n in hydrogen-like radial function ";
    if (Zs <= 0.0 || Zp <= 0.0) return Invalid_Hydrogen_Zeff;
    if (const std::string_view e = Hydrogen_Radial_Integrals(np, 1, 2, Zp, Q, jp, djp); !e.empty()) return e;
    if (const std::string_view e = Hydrogen_Radial_Integrals(ns, 0, 0, Zs, Q, js, djs); !e.empty()) return e;
    // The s-p overlap of R_n0 (charge Zs) and R_n1 (charge Zp), n = ns.
    const int n = ns;
    const double ds = 2.0 * Zs / (n * Bohr_Radius), dp = 2.0 * Zp / (n * Bohr_Radius);
    const Hydrogen_Polynomial h0 = hydrogen_polynomial(n, 0, ds), h1 = hydrogen_polynomial(n, 1, dp);
    const double n0 = h0.norm, n1 = h1.norm;
    const auto& c0 = h0.c;
    const auto& c1 = h1.c;
    // The two exponentials exp(-ds r/2) and exp(-dp r/2) multiply to exp(-alpha r).
    const double alpha = 0.5 * (ds + dp);
    double dds = 0.0, ddp = 0.0;
    for (std::size_t k = 0; k < h0.size; ++k)
      for (std::size_t j = 0; j < h1.size; ++j) {
        // The s function gives r^k and the p function r^(j+1), the extra power coming from its
        // factor rho^l with l = 1.
        const int e = static_cast<int>(k + j) + 1;
        const double w = n0 * n1 * c0[k] * c1[j] * std::pow(ds, static_cast<double>(k)) *
                         std::pow(dp, static_cast<double>(j + 1));
        const double T = w * Radial_Bessel_Integral_Double(e, 1, alpha, Q);
        const double T2 = w * Radial_Bessel_Integral_Double(e + 1, 1, alpha, Q);
        j1 += T;
        // ds occurs to the power 1.5 + k, 1.5 of it from the norm, and as half of itself in the
        // exponential. For dp the extra power of rho makes this 2.5 + j.
        dds += (1.5 + static_cast<double>(k)) / ds * T - 0.5 * T2;
        ddp += (2.5 + static_cast<double>(j)) / dp * T - 0.5 * T2;
      }
    dj1s = dds * 2.0 / (n * Bohr_Radius);
    dj1p = ddp * 2.0 / (n * Bohr_Radius);
  }

  const auto& G = gaunt().G[0];
  const Multipole_Terms terms = multipole_terms(2, v);
  // The harmonics in the order of the amplitudes: (1, cosine), (1, sine), then order 0, that is x,
  // y, z.
  const double y1[3] = {Real_Ylm(1, 1, 1, v), Real_Ylm(1, 1, -1, v), Real_Ylm(1, 0, 1, v)};
  const double pp = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  double S2 = 0.0;
  double Dre[4]{}, Dphi_re[4]{};
  for (const Multipole_Term& t : terms) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double g = G[i][j][2][t.M][t.s] * t.Y;
        S2 += a[i] * a[j] * std::cos(phi[i] - phi[j]) * g;
        // The minus sign is i^2 of the degree-2 term; the 2 accounts for the pair (j, i).
        Dre[i] += -jp[1] * 2.0 * a[j] * std::cos(phi[i] - phi[j]) * g;
        Dphi_re[i] += -jp[1] * -2.0 * a[i] * a[j] * std::sin(phi[i] - phi[j]) * g;
      }
  }
  double X = 0.0;  // sum of C Y of the s-p cross terms
  double Dim[4]{}, Dphi_im[4]{};
  for (int i = 0; i < 3; ++i) {
    const double cs = std::cos(phi[i] - phi[3]), sn = std::sin(phi[i] - phi[3]);
    // The 2 joins the products s-p and p-s, and Y00 is the harmonic of the s function.
    X += 2.0 * Y00 * a[3] * a[i] * cs * y1[i];
    Dim[i] = j1 * 2.0 * Y00 * a[3] * cs * y1[i];
    Dim[3] += j1 * 2.0 * Y00 * a[i] * cs * y1[i];
    Dphi_im[i] = -j1 * 2.0 * Y00 * a[3] * a[i] * sn * y1[i];
    // The phases enter as differences, so the derivative by the s phase has the opposite sign to
    // those by the p phases.
    Dphi_im[3] += j1 * 2.0 * Y00 * a[3] * a[i] * sn * y1[i];
  }
  const double bre = Y00 * Y00 * (a[3] * a[3] * js[0] + pp * jp[0]) - jp[1] * S2;
  const double bim = j1 * X;
  const double occ = par(atom, 1), W = Four_Pi * occ;
  F_re = static_cast<float>(W * bre);
  F_im = static_cast<float>(W * bim);

  // Unlike in Orbital_Form_Factor the spherical part does depend on the amplitudes, because s and
  // p have different radial integrals.
  for (int i = 0; i < 3; ++i) Dre[i] += 2.0 * a[i] * Y00 * Y00 * jp[0];
  Dre[3] = 2.0 * a[3] * Y00 * Y00 * js[0];
  // D and Dphi come without W, which is applied here. Each part is filled if its own span is
  // present.
  auto fill = [&](std::span<float> d, double bracket, const double* D, const double* Dphi, double dzp,
                  double dzs) {
    if (d.empty()) return;
    d[slot(1)] = static_cast<float>(Four_Pi * bracket);
    for (int k = 0; k < 4; ++k) {
      double s = 0.0;
      for (int i = 0; i < 4; ++i) s += ((i == k ? 1.0 : 0.0) - a[k] * a[i]) / c * D[i];
      d[slot(amp_k[k])] = static_cast<float>(W * s);
      if (k > 0) d[slot(ph_k[k])] = static_cast<float>(W * Degree * Dphi[k]);
    }
    d[slot(9)] = static_cast<float>(W * dzp);
    d[slot(10)] = static_cast<float>(W * dzs);
  };
  fill(dF_re, bre, Dre, Dphi_re, Y00 * Y00 * pp * djp[0] - djp[1] * S2, Y00 * Y00 * a[3] * a[3] * djs[0]);
  fill(dF_im, bim, Dim, Dphi_im, dj1p * X, dj1s * X);
  return {};
}

// Form factor of a sum of multipoles, linear in the populations. Even orders go to the real part
// and odd ones to the imaginary part.
void Multipole_Form_Factor(const model::Atom_Record& atom, const Density_Model_Inputs& in, float s2,
                           const Vec3F& v, float& F_re, float& F_im, std::span<float> dF_re,
                           std::span<float> dF_im) {
  for (std::span<float> d : {dF_re, dF_im})
    for (int k = 1; k <= 32 && slot(k) < d.size(); ++k) d[slot(k)] = 0.0f;
  F_re = F_im = 0.0f;
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  // <j_l> of the normalised Slater function N r^n exp(-zeta r), zeta = Zed/a0,
  // and its derivative with respect to Zed.
  auto radial = [&](int n, int l, double zed, double& j, double& dj) {
    j = dj = 0.0;
    // An order whose exponent is not set contributes nothing, and the logarithm below is not
    // reached.
    if (zed <= 0.0) return;
    const double zeta = zed / Bohr_Radius;
    // Normalises the density r^n exp(-zeta r) itself, with the weight r^2, to 1. It is not the
    // square of a function, so no factor 2 stands before zeta.
    const double g = std::exp((n + 3) * std::log(zeta) - log_factorial(n + 2));
    j = g * Radial_Bessel_Integral_Double(n, l, zeta, Q);
    dj = ((n + 3) / zeta * j - g * Radial_Bessel_Integral_Double(n + 1, l, zeta, Q)) / Bohr_Radius;
  };
  const double d00 = orbelin::reflections::Density_Ylm(0, 0, 1, v);
  double js1, djs1, js2, djs2;
  radial(in.Exponents[0], 0, par(atom, 2), js1, djs1);
  radial(in.Exponents[1], 0, par(atom, 4), js2, djs2);
  double re = par(atom, 1) * d00 * js1 + par(atom, 3) * d00 * js2, im = 0.0;
  if (!dF_re.empty()) {
    dF_re[slot(1)] = static_cast<float>(Four_Pi * js1 * d00);
    dF_re[slot(2)] = static_cast<float>(Four_Pi * par(atom, 1) * d00 * djs1);
    dF_re[slot(3)] = static_cast<float>(Four_Pi * js2 * d00);
    dF_re[slot(4)] = static_cast<float>(Four_Pi * par(atom, 3) * d00 * djs2);
  }
  // Order l: populations k0 .. k0 + 2l (m = -l .. l), exponent Zed at k0 + 2l + 1.
  static constexpr int first_k[5] = {0, 5, 9, 15, 23};
  for (int l = 1; l <= 4; ++l) {
    // For l = 1 the populations are parameters 5 to 7 and the exponent is 8; for l = 4 they are 23
    // to 31 and 32.
    const int k0 = first_k[l];
    double j, dj;
    radial(in.Exponents[static_cast<std::size_t>(l + 1)], l, par(atom, k0 + 2 * l + 1), j, dj);
    double S = 0.0;
    double d[9]{};
    for (int m = -l; m <= l; ++m) {
      d[m + l] = orbelin::reflections::Density_Ylm(l, std::abs(m), m < 0 ? -1 : 1, v);
      S += par(atom, k0 + m + l) * d[m + l];
    }
    // i^l: l = 1 +i, 2 -1, 3 -i, 4 +1.
    const double sg = (l == 2 || l == 3) ? -1.0 : 1.0;
    const bool imaginary = l % 2 == 1;
    (imaginary ? im : re) += sg * j * S;
    std::span<float> out = imaginary ? dF_im : dF_re;
    if (out.empty()) continue;
    for (int m = -l; m <= l; ++m) out[slot(k0 + m + l)] = static_cast<float>(Four_Pi * sg * j * d[m + l]);
    out[slot(k0 + 2 * l + 1)] = static_cast<float>(Four_Pi * sg * S * dj);
  }
  F_re = static_cast<float>(Four_Pi * re);
  F_im = static_cast<float>(Four_Pi * im);
}

// Runs the model routine for the atom's type. The routines get derivative spans when the caller
// passes both; with one missing, both are withheld. A fault text returns before the scaling, with
// F_re and F_im at 0.
std::string_view Density_Form_Factor(model::Atom_Record& atom, const Density_Model_Inputs& in,
                                     float s2, const Vec3F& v, float& F_re, float& F_im,
                                     std::span<float> dF_re, std::span<float> dF_im) {
  clear(dF_re);
  clear(dF_im);
  const bool both = !dF_re.empty() && !dF_im.empty();
  const std::span<float> dre = both ? dF_re : std::span<float>{}, dim = both ? dF_im : std::span<float>{};
  std::string_view fault;
  bool called = true;
  switch (Object_Code_Number(orbelin::text::Upper_Case(atom.Typ.substr(0, 4)))) {
    case 10: fault = Orbital_Form_Factor(1, atom, in, s2, v, F_re, F_im, dre, dim); break;
    case 11: fault = Orbital_Form_Factor(2, atom, in, s2, v, F_re, F_im, dre, dim); break;
    case 12: fault = Orbital_Form_Factor(3, atom, in, s2, v, F_re, F_im, dre, dim); break;
    case 14: fault = SP_Hybrid_Form_Factor(atom, in, s2, v, F_re, F_im, dre, dim); break;
    case 15: Multipole_Form_Factor(atom, in, s2, v, F_re, F_im, dre, dim); break;
    // A type without a routine here leaves F_re and F_im as the caller set them, and they are
    // still scaled below.
    default: called = false;
  }
  if (!fault.empty()) return fault;
  if (called)
    for (int k = 1; k <= 14; ++k)
      if (atom.C_at(18 + k) == 0.0f)
        for (std::span<float> d : {dF_re, dF_im})
          if (slot(k) < d.size()) d[slot(k)] = 0.0f;
  F_re *= Magnetic_Scattering_Factor;
  F_im *= Magnetic_Scattering_Factor;
  for (std::span<float> d : {dF_re, dF_im})
    for (float& x : d) x *= Magnetic_Scattering_Factor;
  return {};
}

// Form factor of the radial expansion: four coefficients times <j0>, <j2>, <j4>, <j6> from the
// table. It depends on s2 but not on direction and is real, so dF_im is cleared.
void MPOL_Form_Factor(std::span<const float> coef, const model::Atom_Record& atom, float s2,
                      float& F_re, float& F_im, std::span<float> dF_re, std::span<float> dF_im) {
  float j[4]{}, dj[4]{};
  Tabulated_Radial_Integrals(coef, s2, j, dj);
  double f = 0.0;
  for (int k = 1; k <= 4; ++k) f += par(atom, k) * j[k - 1];
  F_re = static_cast<float>(Magnetic_Scattering_Factor * f);
  F_im = 0.0f;
  clear(dF_re);
  clear(dF_im);
  if (!dF_re.empty())
    for (int k = 1; k <= 4; ++k)
      if (atom.C_at(18 + k) != 0.0f) dF_re[slot(k)] = Magnetic_Scattering_Factor * j[k - 1];
}

// Collects the exponents of the atom's local frame and the radial table of its species in the
// pattern. An index out of range leaves that input at its default. Coef is a view into the
// pattern's species, so it must not outlive them.
Density_Model_Inputs Density_Inputs(const run::Run_Context& rc, int pattern, int atom) {
  Density_Model_Inputs in;
  const model::PCR_Model& m = rc.Model;
  const model::Atom_Record& a = m.atom(atom);
  if (a.Spc >= 1 && a.Spc <= static_cast<int>(m.Local_Frames.size()))
    in.Exponents = m.Local_Frames[static_cast<std::size_t>(a.Spc - 1)].Exponents;
  const model::Pattern_Record& p = m.pattern(pattern);
  if (atom >= 1 && atom <= static_cast<int>(p.Atom_Species.size())) {
    const int q = std::abs(p.Atom_Species[static_cast<std::size_t>(atom - 1)][1]);
    // Four sets of seven coefficients, as Tabulated_Radial_Integrals reads them; the species
    // number is 1-based and its sign is dropped above.
    if (q >= 1 && q <= model::N_SPE) in.Coef = std::span<const float>(p.Species[static_cast<std::size_t>(q - 1)].Coef).first(28);
  }
  return in;
}

void Density_Form_Factor(run::Run_Context& rc, int pattern, int atom, float s2, const Vec3F& v,
                         float& F_re, float& F_im, std::span<float> dF_re, std::span<float> dF_im) {
  const Density_Model_Inputs in = Density_Inputs(rc, pattern, atom);
  const std::string_view fault = Density_Form_Factor(rc.Model.atom(atom), in, s2, v, F_re, F_im, dF_re, dF_im);
  // The error box of the console, without a stop.
  if (fault == Zero_Orbital_Norm)
    orbelin::text::Console_Error_Message(run::Console_Output(rc), fault, std::nullopt);
  else if (!fault.empty())
    run::Stop_Warning_Box(rc, fault, 1);
}

void MPOL_Form_Factor(run::Run_Context& rc, int pattern, int atom, float s2, float& F_re, float& F_im,
                      std::span<float> dF_re, std::span<float> dF_im) {
  const Density_Model_Inputs in = Density_Inputs(rc, pattern, atom);
  MPOL_Form_Factor(in.Coef, rc.Model.atom(atom), s2, F_re, F_im, dF_re, dF_im);
}

// Adds the contributions of the phase's density-model atoms to out.F and, when asked, one
// derivative term per refined form-factor parameter. out is reset at the start, so one object can
// serve many reflections.
void Density_Magnetic_Structure_Factor(run::Run_Context& rc, int pattern, int phase, const Vec3F& h, float s2,
                                       bool derivatives, Density_Magnetic_Amplitude& out) {
  using cplx = std::complex<double>;
  out.F = {};
  out.Terms.clear();
  out.Any = false;
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  const int first = m.atoms_before(phase) + 1;
  // One past the last atom number, cut to the atoms that exist.
  const int last = std::min(first + ph.Nat, static_cast<int>(m.Atoms.size()) + 1);
  const int nsym = std::min(ph.Nsym, static_cast<int>(ph.Operators.size()));
  const bool centric = ph.Cen == 2;
  constexpr int first_column = 19, last_column = 64;
  // Indexed by column - 1, which agrees with slot(k) = 17 + k for parameter k in column 18 + k.
  std::array<float, 64> dre{}, dim{};
  std::array<cplx, 64> dS{};
  for (int a = first; a < last; ++a) {
    model::Atom_Record& at = m.atom(a);
    if (!Is_Density_Map_Type(at.Typ)) continue;
    // Set before the OCTU test, so a phase with nothing but such atoms reports Any as true with F
    // = 0.
    out.Any = true;
    const std::string key = orbelin::text::Upper_Case(at.Typ.substr(0, std::min<std::size_t>(4, at.Typ.size())));
    if (key == "OCTU") continue;  // no form factor of its own: nothing to add
    const bool mpol = key == "MPOL";
    bool refined = false;
    // An atom with no refined column gets empty spans, which saves the derivative work for every
    // operator.
    if (derivatives)
      for (int c = first_column; c <= last_column; ++c) refined = refined || at.slot_at(c).number != 0;
    const std::span<float> d_re = refined ? std::span<float>(dre) : std::span<float>{};
    const std::span<float> d_im = refined ? std::span<float>(dim) : std::span<float>{};
    const double w = static_cast<double>(at.P(model::Atom_Column::Occ)) *
                     std::exp(-static_cast<double>(at.P(model::Atom_Column::Biso)) * s2);
    // Stays 1 for the other models, whose form factor is inside S because it changes with the
    // operator. For MPOL it depends on s2 alone, so it is computed once and multiplied at the end.
    float fm = 1.0f, fm_im = 0.0f;
    std::array<float, 64> dfm{};
    if (mpol) {
      MPOL_Form_Factor(rc, pattern, a, s2, fm, fm_im, refined ? std::span<float>(dfm) : std::span<float>{}, d_im);
    }
    const std::array<float, 9> frame = Local_Frame_Matrix(m, at);
    const double x[3] = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
    double b[6];
    for (int k = 0; k < 6; ++k) b[k] = at.P(model::Atom_Column::Beta11 + k);
    cplx S{};
    if (refined) dS.fill(cplx{});
    for (int s = 0; s < nsym; ++s) {
      const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(s)];
      const orbelin::Mat3I R = Operator_Rotation(op.Rot_Code);
      Vec3F hp{};
      // The row vector h times R, so that the phase h (R x + t) can be formed as (h R) x + h t
      // with the atom's own position.
      for (std::size_t j = 0; j < 3; ++j)
        hp[j] = h[0] * static_cast<float>(R[0][j]) + h[1] * static_cast<float>(R[1][j]) +
                h[2] * static_cast<float>(R[2][j]);
      const double phi = 2.0 * std::numbers::pi *
                         (hp[0] * x[0] + hp[1] * x[1] + hp[2] * x[2] + h[0] * op.Tr[0] + h[1] * op.Tr[1] + h[2] * op.Tr[2]);
      // The anisotropic displacement factor; the off-diagonal terms count twice because the tensor
      // is symmetric.
      const double D = std::exp(-(b[0] * hp[0] * hp[0] + b[1] * hp[1] * hp[1] + b[2] * hp[2] * hp[2] +
                                  2.0 * (b[3] * hp[0] * hp[1] + b[4] * hp[0] * hp[2] + b[5] * hp[1] * hp[2])));
      const cplx e = D * cplx(std::cos(phi), std::sin(phi));
      // The half of the pair of an atom and its inverted image, whose
      // density gives the conjugate form factor at the opposite phase.
      auto term = [&](cplx t) { return centric ? cplx(t.real(), 0.0) : t; };
      if (mpol) {
        S += term(e);
        continue;
      }
      // The scattering vector of h R_s in the atom's local frame: the image
      // under operator s carries the density turned by R_s.
      Vec3F v{};
      // For a zero vector v stays zero, without a conversion.
      if (hp[0] != 0.0f || hp[1] != 0.0f || hp[2] != 0.0f) {
        const Vec3F q = orbelin::reflections::Hkl_Reciprocal_Cart(hp, ph.Cell);
        // The frame is stored by columns, so each sum projects q on one local axis.
        for (std::size_t i = 0; i < 3; ++i) v[i] = frame[i] * q[0] + frame[3 + i] * q[1] + frame[6 + i] * q[2];
      }
      float f_re = 0.0f, f_im = 0.0f;
      // Overwrites dre and dim for this operator, so they have to be added to dS before the next
      // pass.
      Density_Form_Factor(rc, pattern, a, s2, v, f_re, f_im, d_re, d_im);
      S += term(cplx(f_re, f_im) * e);
      if (refined)
        for (int c = first_column; c <= last_column; ++c) {
          const auto i = static_cast<std::size_t>(c - 1);
          if (at.slot_at(c).number != 0) dS[i] += term(cplx(dre[i], dim[i]) * e);
        }
    }
    out.F += w * static_cast<double>(fm) * S;
    if (!refined) continue;
    for (int c = first_column; c <= last_column; ++c) {
      const auto i = static_cast<std::size_t>(c - 1);
      if (at.slot_at(c).number == 0) continue;
      // Holds the address of the atom's parameter slot, so the terms must be used before the atom
      // list is resized. For MPOL the derivative shares the geometric sum S; the other models need
      // their own sums.
      out.Terms.push_back({&at.slot_at(c), mpol ? w * static_cast<double>(dfm[i]) * S : w * dS[i]});
    }
  }
}

}  // namespace engine::structure_factors
