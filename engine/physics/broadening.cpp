/*
 * Computes how one reflection's peak is broadened by strain, broadened by size and shifted, each
 * from the phase's model code, the pattern's abscissa type and the indices hkl. STRAIN,
 * Size_Broadening and Peak_Shift_HKL share one scheme: pick a scale factor for the abscissa,
 * branch on the model code, return the value and, when D is given, fill the derivatives by the
 * model's coefficients in the order those coefficients are stored. The harmonic models take their
 * direction from Reciprocal_Unit_Vector, which may build the phase's crystal cell in the run
 * context on first use. Broadening_Setup_Fault reports divisibility conditions whose n4 is zero.
 */
#include "engine/physics/broadening.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::physics {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A value with its derivatives by the 15 strain parameters (forward-mode
// differentiation keeps the fixed and spread models' derivatives exact).
struct Dual {
  // The value and its 15 partial derivatives travel together; a constant converts with all
  // derivatives zero, so plain numbers mix freely with parameters in the model formulas.
  double v = 0.0;
  std::array<double, 15> d{};
  Dual() = default;
  Dual(double x) : v(x) {}  // NOLINT: constants convert
  // Seeds parameter j: its derivative by itself is 1 and by the others 0. Every later operation
  // carries these seeds along, so d[j] of a result is its partial derivative by parameter j. An
  // index outside 0 to 14 would write past the array.
  static Dual param(double x, int j) {
    Dual r(x);
    r.d[static_cast<std::size_t>(j)] = 1.0;
    return r;
  }
};
Dual operator+(Dual a, const Dual& b) {
  a.v += b.v;
  for (std::size_t i = 0; i < 15; ++i) a.d[i] += b.d[i];
  return a;
}
Dual operator-(Dual a, const Dual& b) {
  a.v -= b.v;
  for (std::size_t i = 0; i < 15; ++i) a.d[i] -= b.d[i];
  return a;
}
Dual operator*(const Dual& a, const Dual& b) {
  Dual r(a.v * b.v);
  // Product rule. For a parameter of value 3 squared, the value is 9 and its own derivative is 1 *
  // 3 + 3 * 1 = 6.
  for (std::size_t i = 0; i < 15; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
Dual sin_deg(const Dual& a) {
  Dual r(std::sin(a.v * kDeg));
  // The argument is in degrees, so the chain rule brings in kDeg a second time; without it the
  // derivatives by the correlation angles would be per radian.
  const double c = std::cos(a.v * kDeg) * kDeg;
  for (std::size_t i = 0; i < 15; ++i) r.d[i] = a.d[i] * c;
  return r;
}

// The scale of the strain terms depends on the abscissa. A type that is none of the three gives 0,
// which cancels every model result that is multiplied by this factor.
float strain_factor(const model::Pattern_Record& pat) {
  switch (pat.Uni) {
    case model::uni::Two_Theta:
      return 1.8203743e-4f;
    case model::uni::Time_Of_Flight:
      return 2.5e-9f * pat.Eff_Dtt1 * pat.Eff_Dtt1;
    case model::uni::Energy:
      return 1.0e-8f * pat.Eff_Dtt1;
    default:
      return 0.0f;
  }
}

// Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. Indices
// held as floating point go through this before parity, sign and divisibility tests, where
// truncation would turn 1.9999 into 1.
int nint(double x) { return static_cast<int>(std::lround(x)); }

// P2, P4, P6.
double P2(double u) { return (3 * u * u - 1) / 2; }
// Like P2 and P6 this is 1 at u = 1: (35 - 30 + 3) / 8 = 1.
double P4(double u) { return (35 * std::pow(u, 4) - 30 * u * u + 3) / 8; }
double P6(double u) { return (231 * std::pow(u, 6) - 315 * std::pow(u, 4) + 105 * u * u - 5) / 16; }

enum Harmonic {
  Y00, Y20, Y21p, Y21m, Y22p, Y22m, Y40, Y42p, Y42m, Y43p, Y43m, Y44p, Y44m, Y60, Y63p, Y63m, Y64p,
  Y64m, Y66p, Y66m, K41, K61, K62, K81
};

// Evaluates one harmonic at a direction given by its Cartesian components. The formulas rely on
// x^2 + y^2 + z^2 = 1, since P2, P4 and P6 see only z; a vector that is not normalised gives
// values that are no longer harmonics.
double harmonic(Harmonic f, double x, double y, double z) {
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  // The real and imaginary parts of (x + iy)^4. The other p and m pairs with second index 2, 3 or
  // 6 follow the same pattern with that power, p being the real part and m the imaginary one.
  const double y44p = x2 * x2 - 6 * x2 * y2 + y2 * y2, y44m = 4 * x * y * (x2 - y2);
  switch (f) {
    case Y00: return 1.0;
    case Y20: return P2(z);
    case Y21p: return 2 * x * z;
    case Y21m: return 2 * y * z;
    case Y22p: return x2 - y2;
    case Y22m: return 2 * x * y;
    case Y40: return P4(z);
    case Y42p: return 0.77778 * (7 * z2 - 1) * (x2 - y2);
    case Y42m: return 0.77778 * (7 * z2 - 1) * 2 * x * y;
    case Y43p: return 3.0792 * x * (x2 - 3 * y2) * z;
    case Y43m: return 3.0792 * y * (3 * x2 - y2) * z;
    case Y44p: return y44p;
    case Y44m: return y44m;
    case Y60: return P6(z);
    case Y63p: return 1.41685 * x * (x2 - 3 * y2) * (11 * z2 - 3) * z;
    case Y63m: return 1.41685 * y * (3 * x2 - y2) * (11 * z2 - 3) * z;
    case Y64p: return 0.81675 * (11 * z2 - 1) * y44p;
    case Y64m: return 0.81675 * (11 * z2 - 1) * y44m;
    case Y66p: return (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2);
    case Y66m: return 2 * x * y * (3 * x2 * x2 - 10 * x2 * y2 + 3 * y2 * y2);
    case K41: {
      const double s4 = x2 * x2 + y2 * y2 + z2 * z2;
      return 2.5 * s4 - 1.5;
    }
    case K61: {
      const double s4 = x2 * x2 + y2 * y2 + z2 * z2, s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      return 21.65625 * s6 + 8.4375 - 29.53125 * s4;
    }
    case K62: return 10.392304 * (x2 - y2) * (y2 - z2) * (z2 - x2);
    case K81: {
      const double s4 = x2 * x2 + y2 * y2 + z2 * z2, s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      // The sum of the eighth powers, obtained from s4 squared by removing the cross terms; along
      // an axis s4 = s6 = s8 = 1 and the harmonic is (97.5 - 17.5 - 182 + 105) / 3 = 1.
      const double s8 = s4 * s4 - 2 * (x2 * x2 * y2 * y2 + x2 * x2 * z2 * z2 + y2 * y2 * z2 * z2);
      return (97.5 * s8 - 17.5 - 182 * s6 + 105 * s4) / 3;
    }
  }
  return 0.0;
}

// The strain harmonics of a Laue code (empty: none).
std::vector<Harmonic> strain_harmonics(int laue) {
  // The position in each list is the number of the strain parameter that multiplies the harmonic,
  // so reordering or inserting an entry would reassign coefficients already in use. Codes 2 and -2
  // share one list; STRAIN permutes the axes for code 2 before evaluating it.
  switch (laue) {
    case 1: return {Y00, Y20, Y21p, Y21m, Y22p, Y22m};
    case 2:
    case -2: return {Y00, Y20, Y22p, Y22m, Y40, Y42p, Y42m, Y44p, Y44m};
    case 3: return {Y00, Y20, Y22p, Y40, Y42p, Y44p};
    case 4: return {Y00, Y20, Y40, Y44p, Y44m, Y60, Y64p, Y64m};
    case 5: return {Y00, Y20, Y40, Y44p, Y60, Y64p};
    case 6:
    case 8: return {Y00, Y20, Y40, Y43p, Y43m};
    case 7:
    case 9: return {Y00, Y20, Y40, Y43m, Y60, Y63m, Y66p};
    // -31m: its mirrors leave the cosine forms of order 3 invariant in the
    // cell frame (x along a), not the sine forms of -3m1.
    case 10: return {Y00, Y20, Y40, Y43p, Y60, Y63p, Y66p};
    case 11: return {Y00, Y20, Y40, Y60, Y66p, Y66m};
    case 12: return {Y00, Y20, Y40, Y60, Y66p};
    case 13: return {Y00, K41, K61, K62, K81};
    case 14: return {Y00, K41, K61, K81};
    default: return {};
  }
}

// The quartic monomials of a Laue code.
std::vector<double> quartic_terms(int laue, double h, double k, double l) {
  // m2 is the combination of h and k that a hexagonal or trigonal lattice leaves unchanged: (1,0),
  // (0,-1) and (-1,1) all give 1.
  const double h2 = h * h, k2 = k * k, l2 = l * l, m2 = h2 + h * k + k2;
  const double s400 = h2 * h2, s040 = k2 * k2, s004 = l2 * l2, s220 = h2 * k2, s202 = h2 * l2,
               s022 = k2 * l2;
  // As with the harmonics, the position of a term is the number of its parameter. Code 1 returns
  // 15 terms, the full length of STRAIN's parameter array, so no list may grow beyond that.
  switch (laue) {
    case 1:
      return {s400, s040, s004, s220, s202, s022, h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
              h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
    case 2: return {s400, s040, s004, s220, s202, s022, h * k2 * l, h2 * h * l, h * l2 * l};
    case -2: return {s400, s040, s004, s220, s202, s022, h * k * l2, h2 * h * k, h * k2 * k};
    case 3: return {s400, s040, s004, s220, s202, s022};
    case 4:
    case 5: return {s400 + s040, s004, s220, (h2 + k2) * l2};
    case 6:
    // (2/3) h^3 l + h^2 k l - h k^2 l - (2/3) k^3 l: the k^3 l term keeps it
    // invariant under the three-fold axis.
    case 7: return {m2 * m2, s004, m2 * l2, (2.0 / 3.0) * (h2 * h - k2 * k) * l + h2 * k * l - h * k2 * l};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return {m2 * m2, s004, m2 * l2};
    case 13:
    case 14: return {s400 + s040 + s004, s220 + s202 + s022};
    default: return {};
  }
}

// Each case is a closed formula in the parameters, written with Dual values so that the
// derivatives come out with the result. sq is the squared length of the reciprocal vector of hkl
// and divides in the cases, so it must not be zero. Parameters a case does not mention keep a zero
// derivative.
Dual fixed_model(int model, const std::array<Dual, 15>& p, double h, double k, double l,
                 double sq, const model::Phase_Pattern_Record& pp, const model::Phase_Record& ph,
                 const Mat3F& Q, double F) {
  const auto& cell = pp.Phase_Cell;
  const double a = cell[0], b = cell[1], c = cell[2], gamma = cell[5];
  const double f = h / a, e = k / b, g = l / c;
  const double sq2 = sq * sq;
  switch (model) {
    case 1: {
      const double t = 2 * std::abs(h * h - k * k) / (a * a * sq);
      return F * (p[0] * p[0]) * (t * t);
    }
    case 2: {
      // For the reflection 200 with a = 4, sq is 4/16 = 0.25 and t = 2 * 4 / (16 * 0.25) = 2. A
      // parameter of 3 then gives F * 9 * 4 = 36 F, with derivative 2 * 3 * 4 F = 24 F.
      const double t = 2 * h * h / (a * a * sq);
      return F * (p[0] * p[0]) * (t * t);
    }
    case 3: {
      const double x = std::abs(h + k) / (a * std::cos(gamma * kDeg / 2));
      const double t = x * x / (2 * sq);
      return F * (p[0] * p[0]) * (t * t);
    }
    case 4: {
      const double x = std::abs(h + k) / (a * std::cos(gamma * kDeg / 2));
      const double y = std::abs(h - k) / (b * std::sin(gamma * kDeg / 2));
      return (F / (16 * sq2)) * (p[0] * p[0] * std::pow(x, 4) + p[1] * p[1] * std::pow(y, 4));
    }
    case 5: {
      const double f2 = f * f, e2 = e * e;
      // p[2] acts as a correlation between the two strains: at 1 the bracket is the square of p[0]
      // * f2 + p[1] * e2, at 0 the two contributions add independently.
      return (4 * F / sq2) * (p[0] * p[0] * (f2 * f2) + p[1] * p[1] * (e2 * e2) +
                              2.0 * p[2] * p[0] * p[1] * (f2 * e2));
    }
    case 6: {
      const double f2 = f * f, e2 = e * e, g2 = g * g;
      return (4 * F / sq2) * (p[0] * p[0] * (f2 * f2) + p[1] * p[1] * (e2 * e2) + p[2] * p[2] * (g2 * g2) -
                              2.0 * p[0] * p[1] * (f2 * e2) + 2.0 * p[0] * p[2] * (f2 * g2));
    }
    case 7: {
      const std::array<double, 3> hv{h, k, l};
      const auto& s = ph.Strain_Axis;
      // cc is the scalar product of hkl and the axis, read from the upper triangle of Q alone.
      // Halving the mixed products suits a Q whose off-diagonal elements already hold both
      // symmetric halves: with the axis equal to hkl the sum becomes Q[0][0] h^2 + Q[0][1] h k and
      // so on.
      double cc = 0.0;
      for (int i = 0; i < 3; ++i) {
        const auto I = static_cast<std::size_t>(i);
        cc += Q[I][I] * hv[I] * s[I];
        for (int j = i + 1; j < 3; ++j) {
          const auto J = static_cast<std::size_t>(j);
          cc += Q[I][J] * (hv[I] * s[J] + hv[J] * s[I]) / 2;
        }
      }
      const double n = s[3];
      // n is used as the squared length of the axis, so this is the squared cosine between axis
      // and reflection. An axis of zero length gives no strain instead of a division by zero.
      const double cos2 = n != 0.0 ? cc * cc / (sq * n) : 0.0;
      return F * (p[0] * p[0]) * (cos2 * cos2);
    }
    case 8: {
      const double m2 = h * h + h * k + k * k, l2 = l * l;
      // With p[2] = 1 the bracket is the square of p[0] * m2 + p[1] * l2, so p[2] plays the part
      // of a correlation between the in-plane and the axial strain.
      return (F / sq2) * (p[0] * p[0] * (m2 * m2) + 2.0 * p[0] * p[1] * p[2] * (m2 * l2) +
                          p[1] * p[1] * (l2 * l2));
    }
    case 9: {
      const double r = std::pow(h * h + k * k + l * l, 2);
      return p[0] + p[1] * (std::pow(l, 4) / r) + p[2] * ((h * h * k * k + k * k * l * l) / r) +
             p[3] * (h * h * k * k / r);
    }
    case 10: {
      const double h2 = h * h, k2 = k * k, l2 = l * l;
      return (F / sq2) * (p[0] * p[0] * (h2 * h2) + p[1] * p[1] * (k2 * k2) + p[2] * p[2] * (l2 * l2) +
                          2.0 * p[0] * p[1] * p[3] * (h2 * k2) + 2.0 * p[0] * p[2] * p[4] * (h2 * l2) +
                          2.0 * p[1] * p[2] * p[5] * (k2 * l2));
    }
    case 11: {
      const double h2 = h * h, k2 = k * k, l2 = l * l;
      return (F / sq2) * (p[0] * p[0] * (h2 * h2) + p[1] * p[1] * (k2 * k2) + p[2] * p[2] * (l2 * l2) +
                          p[3] * p[3] * (h2 * k2) + 2.0 * p[0] * p[1] * p[4] * (h2 * k2) +
                          2.0 * p[0] * p[2] * p[5] * (h2 * l2) + 2.0 * p[1] * p[2] * p[6] * (k2 * l2) +
                          2.0 * p[2] * p[3] * p[7] * (h * k * l2));
    }
    default:
      return 0.0;
  }
}

// Treats the cell constants as correlated random quantities: the variance is the sum of (p[i] *
// D[i])^2 plus twice the correlated products of pairs. Correlations are entered as angles, and
// their sine keeps them between -1 and 1 whatever value the parameter takes; 0 degrees means
// independent and 90 degrees fully correlated.
Dual spread_model(const std::array<Dual, 15>& p, double h, double k, double l, double sq,
                  const model::Phase_Pattern_Record& pp, int laue, double F) {
  const auto& cell = pp.Phase_Cell;
  const double a = cell[0], b = cell[1], c = cell[2], beta = cell[4];
  Dual var;
  if (laue >= 6 && laue <= 12) {
    const double m2 = h * h + h * k + k * k;
    // Derivatives of 4 m2 / (3 a^2) + l^2 / c^2 by a and c. For the reflection 100 with a = 2, Da
    // = -8 / 24 = -1/3 and Dc = 0, so only p[0] contributes.
    const double Da = -8 * m2 / (3 * a * a * a), Dc = -2 * l * l / (c * c * c);
    var = p[0] * p[0] * (Da * Da) + p[1] * p[1] * (Dc * Dc) + 2.0 * sin_deg(p[2]) * p[0] * p[1] * (Da * Dc);
  } else {
    const double sb = std::sin(beta * kDeg), cb = std::cos(beta * kDeg);
    const double s2 = sb * sb;
    const std::array<double, 4> D{(-2 * h * h / (a * a * a) + 2 * h * l * cb / (a * a * c)) / s2,
                                  -2 * k * k / (b * b * b),
                                  (-2 * l * l / (c * c * c) + 2 * h * l * cb / (a * c * c)) / s2,
                                  2 * kDeg * (k * k / (b * b) + h * l / (a * c) - sq) / (sb / cb)};
    for (std::size_t i = 0; i < 4; ++i) var = var + p[i] * p[i] * (D[i] * D[i]);
    // The correlation angles of the pairs (a,b), (a,c), (a,beta), (b,c), (b,beta), (c,beta).
    const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (std::size_t q = 0; q < 6; ++q) {
      const auto i = static_cast<std::size_t>(pairs[q][0]), j = static_cast<std::size_t>(pairs[q][1]);
      // The spreads occupy parameters 0 to 3 and the six correlation angles 4 to 9, in the order
      // of pairs. The factor 2 stands for both orders of a pair, since each is listed once.
      var = var + 2.0 * sin_deg(p[4 + q]) * p[i] * p[j] * (D[i] * D[j]);
    }
  }
  return (F / (sq * sq)) * var;
}

// Builds the phase's crystal cell on demand and keeps it in the model, so this call can modify the
// run context. Once the volume is positive the stored cell is returned as it stands, whatever
// pattern p is asked for; code that needs new cell constants here has to rebuild the cell or reset
// its volume.
const orbelin::crystal::Cell_Type& phase_cell(Run_Context& rc, int phase, int p) {
  model::Phase_Record& ph = rc.Model.phase(phase);
  if (ph.Cell.Volume <= 0.0f) {
    const auto& c = rc.Model.phase_pattern(phase, p).Phase_Cell;
    orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, ph.Cell, 'A');
  }
  return ph.Cell;
}

}  // namespace

// The length is taken from sq and not recomputed from the vector, so sq must belong to the same h
// and the same cell or the result is not a unit vector. A reflection with sq = 0 has no direction
// and yields the zero vector.
Vec3F Reciprocal_Unit_Vector(Run_Context& rc, int phase, int p, const Vec3F& h, float sq) {
  const Vec3F v = orbelin::crystal::Vector_To_Cartesian("r", h, phase_cell(rc, phase, p));
  const float n = std::sqrt(sq);
  if (n <= 0.0f) return {0.0f, 0.0f, 0.0f};
  return {v[0] / n, v[1] / n, v[2] / n};
}

float STRAIN(Run_Context& rc, int p, int n, const Vec3F& hv, int phase, float sq, const Mat3F& Q,
             Broadening_Derivs* D) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const double F = strain_factor(pat);
  if (n > rc.Dims.MaxREFLX) {
    run::Stop_Warning_Box(rc, "  Too many reflections passed to STRAIN!", 1);
    return 0.0f;
  }
  // The branches below write only the entries of the parameters they use, and some return early,
  // so the array has to be cleared first or values from a previous reflection would remain.
  if (D != nullptr) D->fill(0.0f);
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  const double h = hv[0], k = hv[1], l = hv[2];
  // The same field has two readings: a formula number from 1 to 11 when Str selects the fixed
  // models, and a Laue code for the general strain and harmonic branches.
  int model = ph.Strain_Model;
  std::array<double, 15> par{};
  for (int j = 0; j < 15; ++j) par[static_cast<std::size_t>(j)] = pp.value(model::Phase_Slot::Strain + j);

  auto dual_result = [&](const Dual& t) {
    if (D != nullptr)
      for (std::size_t j = 0; j < 15; ++j) (*D)[j] = static_cast<float>(t.d[j]);
    return static_cast<float>(t.v);
  };
  // Seeds the 15 strain parameters as independent variables. Only the fixed and spread models need
  // it; the other two branches have derivatives simple enough to write out directly.
  auto dual_params = [&] {
    std::array<Dual, 15> d;
    for (int j = 0; j < 15; ++j) d[static_cast<std::size_t>(j)] = Dual::param(par[static_cast<std::size_t>(j)], j);
    return d;
  };

  if (ph.Str == model::str::Models) {
    if (model < 1 || model > 11) return 0.0f;
    return dual_result(fixed_model(model, dual_params(), h, k, l, sq, pp, ph, Q, F));
  }
  // Accepts Laue codes 1 to 14 and -2. A general-strain phase with another code passes this test
  // by and ends in the spread model at the bottom, as do the remaining values of Str.
  if (ph.Str == model::str::General_Strain && !(model == 0 || model == -1 || model < -2 || model > 14)) {
    const std::vector<double> T = quartic_terms(model, h, k, l);
    // Quartic terms over sq squared depend on direction only: going from 100 to 200 multiplies the
    // terms by 16 and sq by 4, so the ratio is unchanged.
    const double f = F / (static_cast<double>(sq) * sq);
    double term = 0.0;
    for (std::size_t j = 0; j < T.size(); ++j) {
      term += par[j] * T[j];
      if (D != nullptr) (*D)[j] = static_cast<float>(f * T[j]);
    }
    return static_cast<float>(f * term);
  }
  if (ph.Str == model::str::Spherical_Harmonics) {
    const Vec3F u = Reciprocal_Unit_Vector(rc, phase, p, hv, sq);
    const std::vector<Harmonic> Y = strain_harmonics(model);
    if (model == -1 || model == 0 || model < -2 || model > 14 || Y.empty()) return 0.0f;
    // Laue 2 (b unique) takes y as the polar axis.
    double x = u[0], y = u[1], z = u[2];
    if (model == 2) {
      // All three components are saved first because each is overwritten while another still needs
      // it. The shift is cyclic, which keeps the axes right-handed: the direction (0, 1, 0)
      // becomes (0, 0, 1).
      const double ox = x, oy = y, oz = z;
      x = oz;
      y = ox;
      z = oy;
    }
    std::array<double, 15> y_j{};
    double S = 0.0;
    for (std::size_t j = 0; j < Y.size(); ++j) {
      y_j[j] = harmonic(Y[j], x, y, z);
      S += par[j] * y_j[j];
    }
    // The result is the square of the sum, so the derivative can be formed only after S is
    // complete. With S = 3 the value is 9 F and the derivative by parameter j is 6 F times its
    // harmonic.
    if (D != nullptr)
      for (std::size_t j = 0; j < Y.size(); ++j) (*D)[j] = static_cast<float>(2.0 * F * S * y_j[j]);
    return static_cast<float>(F * S * S);
  }
  return dual_result(spread_model(dual_params(), h, k, l, sq, pp, ph.Laue, F));
}

namespace {

// The size coefficient i (from 1) of the phase in the pattern.
double size_coefficient(const model::Phase_Pattern_Record& pp, int i) {
  return static_cast<double>(pp.value(model::Phase_Slot::Size + (i - 1)));
}

// Size models -2..-9: the first condition of the phase's list that the
// reflection meets takes its coefficient.  Every condition examined leaves
// a trace line on the console: the indices, the signs they give (when the
// condition asks for signs), the condition's signs and whether the sign
// test failed.
float conditional_size(std::ostream& trace, const model::Phase_Record& ph, const model::Phase_Pattern_Record& pp,
                       int model, double N, double h, double k, double l, Broadening_Derivs* D) {
  using orbelin::text::Write_I;
  const int H = nint(h), K = nint(k), L = nint(l);
  // The general size terms are counted in the model code but are not conditions to test: model -5
  // with a General_Size_Count of 2 leaves the first three conditions. The loop is also bounded by
  // the length of the list.
  const int m = -model - ph.General_Size_Count;
  auto sgn = [](int x) { return (x > 0) - (x < 0); };
  auto three = [](int a, int b, int c) { return Write_I(a, 4) + Write_I(b, 4) + Write_I(c, 4); };
  for (int i = 1; i <= m && i <= static_cast<int>(ph.Size_Conditions.size()); ++i) {
    const model::Size_Condition& c = ph.Size_Conditions[static_cast<std::size_t>(i - 1)];
    const bool signs = c.I[0] != 0 || c.I[1] != 0 || c.I[2] != 0;
    // Required signs are coded as 1, 2 and 3 times the sign of h, k and l, with 0 asking for a
    // zero index. The codes (1, 0, -3) accept (2, 0, -1) and reject (2, 1, -1); three zeros switch
    // the test off.
    const bool failed = signs && (sgn(H) != c.I[0] || 2 * sgn(K) != c.I[1] || 3 * sgn(L) != c.I[2]);
    trace << " hkl:" << three(H, K, L);
    if (signs) trace << "  condit:" << three(sgn(H), 2 * sgn(K), 3 * sgn(L));
    trace << "  cod_hkl:" << three(c.I[0], c.I[1], c.I[2]) << (failed ? " T" : " F") << '\n';
    if (failed) continue;
    const int S = nint(c.R[0] * h + c.R[1] * k + c.R[2] * l);
    const int pn = nint(c.R[3]), q = nint(c.R[4]);
    // A condition with n4 = 0 is refused at set-up; here it asks S = n5.
    const bool match = (pn == q && S == 0) || (pn != 0 ? (S - q) % pn == 0 : S == q);
    if (match) {
      if (D != nullptr) (*D)[static_cast<std::size_t>(i - 1)] = static_cast<float>(N);
      return static_cast<float>(N * size_coefficient(pp, i));
    }
  }
  return 0.0f;
}

// The harmonics Y_j of size models 15..22 at the unit direction (x, y, z).
std::vector<double> size_harmonics(int model, double x, double y, double z) {
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  // The order of the values is the order of the size coefficients, as for the strain harmonics.
  // Model 15 uses y as its polar axis and lists the same nine functions that STRAIN evaluates for
  // Laue code 2 after permuting the axes.
  switch (model) {
    case 15:
      return {1, P2(y), z2 - x2, 2 * x * z, P4(y), 0.77778 * (z2 - x2) * (7 * y2 - 1),
              0.77778 * 2 * x * z * (7 * y2 - 1), std::pow(z2 - x2, 2) - std::pow(2 * x * z, 2),
              2 * (z2 - x2) * (2 * x * z)};
    case 16:
      return {1, P2(z), P4(z), 3.0792 * y * z * (3 * x2 - y2), P6(z),
              1.41685 * y * z * (11 * z2 - 3) * (3 * x2 - y2),
              (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2)};
    case 17: {
      const double s4 = x2 * x2 + y2 * y2 + z2 * z2;
      const double s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      const double s8 = std::pow(x, 8) + std::pow(y, 8) + std::pow(z, 8);
      return {1, 2.5 * s4 - 1.5, 21.65625 * s6 - 29.53125 * s4 + 8.4375,
              10.392304 * (x2 * (z2 * z2 - y2 * y2) + y2 * (x2 * x2 - z2 * z2) + z2 * (y2 * y2 - x2 * x2)),
              (97.5 * s8 - 182 * s6 + 105 * s4 - 17.5) / 3};
    }
    case 18:
      return {1, P2(z), x2 - y2, P4(z), 0.77778 * (x2 - y2) * (7 * z2 - 1),
              std::pow(x2 - y2, 2) - 4 * x2 * y2};
    case 19:
      return {1, P2(z), P4(z), P6(z), (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2),
              2 * x * y * (3 * x2 * x2 - 10 * x2 * y2 + 3 * y2 * y2)};
    case 20:
      return {1, P2(z), P4(z), 3.0792 * z * x * (x2 - 3 * y2), 3.0792 * y * z * (3 * x2 - y2)};
    case 21: {
      const double a4 = x2 * x2 - 6 * x2 * y2 + y2 * y2, b4 = 4 * x * y * (x2 - y2);
      return {1, P2(z), P4(z), a4, b4, P6(z), 0.81675 * a4 * (11 * z2 - 1), 0.81675 * b4 * (11 * z2 - 1)};
    }
    // The caller passes only 15 to 22, so this is model 22.
    default:
      return {1, P2(z), 2 * x * z, 2 * y * z, x2 - y2, 2 * x * y};
  }
}

// Size models 15..22: spherical harmonics of the reflection's direction
// (hexagonal axes for 19 to 21).
float harmonic_size(Run_Context& rc, int p, int phase, const model::Phase_Pattern_Record& pp, int model, double N,
                    const Vec3F& hv, float sq, const Mat3F& Q, Broadening_Derivs* D) {
  const double h = hv[0], k = hv[1], l = hv[2];
  double x, y, z;
  const double nh = std::sqrt(static_cast<double>(sq));
  // These models build the direction from the diagonal of Q instead of the crystal cell, with x
  // along the first reciprocal axis. They divide by nh directly, so sq must be positive here,
  // while the other branch returns a zero direction for sq = 0.
  if (model >= 19 && model <= 21) {
    z = std::sqrt(Q[2][2]) * l / nh;
    if (model == 21) {
      x = std::sqrt(Q[0][0]) * h / nh;
      y = std::sqrt(Q[1][1]) * k / nh;
    } else {
      // The reciprocal axes of a hexagonal cell meet at 60 degrees, hence the cosine 1/2 and the
      // sine 0.8660254. For the reflection 110, x^2 + y^2 is proportional to 2.25 + 0.75 = 3,
      // which equals h^2 + hk + k^2, so the vector has unit length.
      x = std::sqrt(Q[0][0]) * (h + k / 2) / nh;
      y = std::sqrt(Q[1][1]) * 0.8660254 * k / nh;
    }
  } else {
    const Vec3F u = Reciprocal_Unit_Vector(rc, phase, p, hv, sq);
    x = u[0];
    y = u[1];
    z = u[2];
  }
  const std::vector<double> Y = size_harmonics(model, x, y, z);
  double s = 0.0;
  // The sum is linear in the coefficients and is not squared as in STRAIN, so the derivatives need
  // no coefficient values and the returned size term can be negative.
  for (std::size_t j = 0; j < Y.size(); ++j) {
    s += size_coefficient(pp, static_cast<int>(j) + 1) * Y[j];
    if (D != nullptr) (*D)[j] = static_cast<float>(N * Y[j]);
  }
  return static_cast<float>(N * s);
}

}  // namespace

// The general size tensor is tried first and takes precedence over the model code; then come the
// models with a single coefficient, the condition lists and the harmonics. Codes found nowhere are
// treated as isotropic. D is cleared before the abscissa test, so an unsupported type returns zero
// together with zero derivatives.
float Size_Broadening(Run_Context& rc, int p, int n, int w, const Vec3F& hv, int phase, float sq,
                      const Mat3F& Q, Broadening_Derivs* D) {
  if (D != nullptr) D->fill(0.0f);
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  double N = 0.0;
  switch (pat.Uni) {
    case model::uni::Two_Theta: N = 0.036475625 * (w == 2 ? pat.Lambda2 : pat.Lambda1); break;
    case model::uni::Time_Of_Flight:
    case model::uni::Energy: N = 0.00063661975 * pat.value(model::Pattern_Slot::Dtt1); break;
    default: return 0.0f;
  }
  const double h = hv[0], k = hv[1], l = hv[2];
  const int H = nint(h), K = nint(k), L = nint(l);
  auto sz = [&](int i) { return static_cast<double>(pp.value(model::Phase_Slot::Size + (i - 1))); };
  // Common ending of the models with one coefficient. A reflection outside the model's class gets
  // zero and leaves D cleared; otherwise the result is linear in coefficient 1, and the derivative
  // is the same product without it.
  auto one = [&](bool broadened, double factor = 1.0) {
    if (!broadened) return 0.0f;
    if (D != nullptr) (*D)[0] = static_cast<float>(N * factor);
    return static_cast<float>(N * sz(1) * factor);
  };
  const int model = ph.Size_Model;
  if (ph.Str == model::str::General_Size || ph.Str == model::str::General_Size_Strain || model == 30) {
    // A symmetric tensor contracted with hkl: the mixed products carry a factor 2 because each
    // off-diagonal coefficient is stored once. Dividing by sq leaves a function of direction, the
    // same for 110 and 220.
    const std::array<double, 6> m{h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k};
    double s = 0.0;
    for (std::size_t j = 0; j < 6; ++j) {
      s += sz(static_cast<int>(j) + 1) * m[j];
      if (D != nullptr) (*D)[j] = static_cast<float>(N / sq * m[j]);
    }
    return static_cast<float>(N / sq * s);
  }
  // Compared with zero and not with 1, because -3 % 2 is -1 and negative odd indices would
  // otherwise count as even.
  auto odd = [](int x) { return x % 2 != 0; };
  switch (model) {
    case 0: return 0.0f;
    // Models 2 to 7 select reflections by which indices vanish, so 004 is broadened under model 2
    // while 104 is not.
    case 2: return one(H == 0 && K == 0 && L != 0);
    case 3: return one(H == 0 && K != 0 && L == 0);
    case 4: return one(H != 0 && K == 0 && L == 0);
    case 5: return one(H != 0 && K != 0 && L == 0);
    case 6: return one(H != 0 && K == 0 && L != 0);
    case 7: return one(H == 0 && K != 0 && L != 0);
    case 8: {
      // The table is addressed by reflection number from 1. A number beyond its rows counts as not
      // flagged, so the reflection gets no size broadening.
      const bool sat = n >= 1 && static_cast<std::size_t>(n) <= rc.Arrays.IHKL.rows &&
                       rc.Arrays.IHKL(static_cast<std::size_t>(n), static_cast<std::size_t>(p)) != 0;
      return one(sat);
    }
    case 9: return one(odd(H) && odd(K));
    case 10: return one(K == 0 && !odd(H + L));
    case 11: return one(H != K);
    case 12: return one(odd(H));
    case 13: return one(!odd(H) && odd(K));
    case 14: return one((odd(H) || odd(K)) && odd(L));
    // Selects indices of mixed parity: 100 and 210 are broadened, while 111 and 200, all odd or
    // all even, are not.
    case -14: return one(!(odd(H) == odd(K) && odd(K) == odd(L)));
    case 1:
    case -1: {
      const auto& V = ph.Size_Axis;
      double c = 0.0;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i; j < 3; ++j) c += Q[i][j] * 0.5 * (hv[j] * V[i] + hv[i] * V[j]);
      const double cosf = std::abs(c) / std::sqrt(static_cast<double>(sq) * V[3]);
      // Model 1 scales with the cosine between reflection and axis, model -1 with the sine.
      // Rounding can push cosf slightly above 1, and the absolute value then keeps the square root
      // real.
      return one(true, model == 1 ? std::abs(cosf) : std::sqrt(std::abs(1.0 - cosf * cosf)));
    }
    default:
      break;
  }
  if (model >= -9 && model <= -2) return conditional_size(run::Console_Output(rc), ph, pp, model, N, h, k, l, D);
  if (model >= 15 && model <= 22) return harmonic_size(rc, p, phase, pp, model, N, hv, sq, Q, D);
  // Every other code: isotropic.
  return one(true);
}

// Counts the shift conditions whose n1, n2 and n3 are all zero. Peak_Shift_HKL subtracts this
// count and examines only the head of the list, so such entries have to stand after the ordinary
// conditions: with ModS = -3 and one of them, conditions 1 and 2 are tested.
int General_Shift_Count(const model::Phase_Record& ph) {
  int z = 0;
  for (const model::Shift_Condition& c : ph.Shift_Conditions)
    if (c.N[0] == 0 && c.N[1] == 0 && c.N[2] == 0) ++z;
  return z;
}

// Gives the parameter slot that belongs to each derivative entry of Peak_Shift_HKL, in the same
// order. Peak_Shift_HKL also reads its polynomial coefficients through this list, so the two must
// change together. An unknown code, and 0, give an empty list.
std::vector<model::Phase_Slot> Shift_Derivative_Slots(const model::Phase_Record& ph) {
  using model::Phase_Slot;
  const int mods = ph.ModS;
  if (mods == 1 || mods == -1 || mods == 2) return {Phase_Slot::Shift1};
  std::vector<Phase_Slot> s;
  if (mods >= -10 && mods <= -2) {
    for (int i = 0; i < -mods; ++i) s.push_back(Phase_Slot::Shf + i);
    return s;
  }
  // n2 counts the quadratic terms and n4 the quartic ones. Their sum has to equal the number of
  // polynomial terms of the same code in Peak_Shift_HKL, which indexes the list without a check;
  // code 101 has 6 + 15 = 21.
  int n2 = 0, n4 = 0;
  switch (mods) {
    case 101: n2 = 6; n4 = 15; break;
    case 102:
    case -102: n2 = 4; n4 = 9; break;
    case 103: n2 = 3; n4 = 6; break;
    case 104:
    case 105:
    case 106:
    case 107: n2 = 2; n4 = 4; break;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: n2 = 2; n4 = 3; break;
    case 113:
    case 114: n2 = 1; n4 = 2; break;
    default: return {};
  }
  for (int i = 0; i < n2; ++i) s.push_back(Phase_Slot::Shf + i);
  for (int i = 0; i < n4; ++i) s.push_back(Phase_Slot::D4_Shf + i);
  return s;
}

// The factor b converts a dimensionless shift to the pattern's abscissa, but only for the
// condition lists and the polynomials. The axis models and model 2 return before it is used and
// scale Shift1 by a purely geometric factor.
float Peak_Shift_HKL(Run_Context& rc, int p, int n, int w, const Vec3F& hv, int phase, float t,
                     float sq, const Mat3F& Q, Broadening_Derivs* D) {
  if (D != nullptr) D->fill(0.0f);
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const int mods = ph.ModS;
  if (mods == 0) return 0.0f;
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  double b = 0.0;
  switch (pat.Uni) {
    case model::uni::Two_Theta: b = 0.02 * t / sq; break;
    case model::uni::Time_Of_Flight: b = -0.01 * pat.value(model::Pattern_Slot::Dtt1) * t / sq; break;
    case model::uni::Energy: b = 0.005 * pat.value(model::Pattern_Slot::Dtt1) / t; break;
    default: break;
  }
  const double h = hv[0], k = hv[1], l = hv[2];
  const double shift1 = pp.slot(model::Phase_Slot::Shift1).value;
  auto single = [&](double factor) {
    if (D != nullptr) (*D)[0] = static_cast<float>(factor);
    return static_cast<float>(shift1 * factor);
  };
  if (mods == 1 || mods == -1) {
    const auto& S = ph.Shift_Axis;
    double c = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = i; j < 3; ++j) c += Q[i][j] * 0.5 * (hv[j] * S[i] + hv[i] * S[j]);
    const double cosf = std::abs(c) / std::sqrt(static_cast<double>(sq) * S[3]);
    return single(mods == 1 ? std::abs(cosf) : std::sqrt(std::abs(1.0 - cosf * cosf)));
  }
  if (mods == 2) {
    const auto& C = rc.Arrays.HKL_COEF;
    // A reflection or pattern outside the coefficient table gets the coefficient 0 and therefore
    // no shift.
    const double coeff = n >= 1 && static_cast<std::size_t>(n) <= C.rows && static_cast<std::size_t>(p) <= C.cols
                             ? C(static_cast<std::size_t>(n), static_cast<std::size_t>(p))
                             : 0.0;
    const double lambda = w == 2 ? pat.Lambda2 : pat.Lambda1;
    // By Bragg's law this is the squared sine of the diffraction angle theta, from which the
    // tangent follows without computing the angle: wavelength 1 and sq = 2 give 0.5 and a tangent
    // of 1. The absolute value keeps the root real when sigma exceeds 1.
    const double sigma = 0.25 * sq * lambda * lambda;
    const double tan_t = std::sqrt(std::abs(sigma / (1.0 - sigma)));
    return single(coeff * tan_t);
  }
  if (mods >= -10 && mods <= -2) {
    const int m = -mods - General_Shift_Count(ph);
    for (int i = 1; i <= m && i <= static_cast<int>(ph.Shift_Conditions.size()); ++i) {
      const auto& c = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)].N;
      const int S = nint(c[0] * h + c[1] * k + c[2] * l);
      // n4 = 0 is refused at set-up; here a multiple of 0 means S = n5.
      auto multiple = [&] { return c[3] != 0 ? (S - c[4]) % c[3] == 0 : S == c[4]; };
      bool match;
      if (c[3] == c[4]) {
        match = S == 0 || multiple();
      } else {
        // When n4 and n5 differ, S = 0 ends the search with no shift, and later conditions are not
        // tried. With n4 = 3 and n5 = 0 the reflections S = 3 and 6 match but S = 0 does not;
        // writing n5 = 3 as well includes it.
        if (S == 0) return 0.0f;
        match = multiple();
      }
      if (match) {
        // The first matching condition alone determines the shift, so the order of the conditions
        // matters when their classes overlap, and D has one non-zero entry at that condition's
        // position.
        if (D != nullptr) (*D)[static_cast<std::size_t>(i - 1)] = static_cast<float>(b);
        return static_cast<float>(b * pp.value(model::Phase_Slot::Shf + (i - 1)));
      }
    }
    return 0.0f;
  }
  const double h2 = h * h, k2 = k * k, l2 = l * l, m2 = h2 + h * k + k2;
  std::vector<double> M;
  // Quadratic terms come first and quartic terms after them, matching the slot list. Moving a term
  // here without moving its slot would pair it with another coefficient.
  switch (mods) {
    case 101:
      M = {h2, k2, l2, k * l, h * l, h * k, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2,
           h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l,
           k * l2 * l, k2 * k * l};
      break;
    case 102:
      M = {h2, k2, l2, h * l, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l,
           h2 * h * l, h * l2 * l};
      break;
    case -102:
      M = {h2, k2, l2, h * k, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2,
           h2 * h * k, h * k2 * k};
      break;
    case 103: M = {h2, k2, l2, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2}; break;
    case 104:
    case 105: M = {h2 + k2, l2, h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2}; break;
    case 106:
    case 107:
      M = {m2, l2, m2 * m2, l2 * l2, m2 * l2,
           h2 * k * l - h * k2 * l + (2.0 / 3.0) * (h2 * h - k2 * k) * l};
      break;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: M = {m2, l2, m2 * m2, l2 * l2, m2 * l2}; break;
    case 113:
    case 114: M = {h2 + k2 + l2, h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2}; break;
    default: return 0.0f;
  }
  const std::vector<model::Phase_Slot> slots = Shift_Derivative_Slots(ph);
  double s = 0.0;
  // The shift is linear in its coefficients, so each derivative is b times the term itself, and a
  // coefficient that is currently zero still gets a usable derivative.
  for (std::size_t j = 0; j < M.size(); ++j) {
    s += pp.slot(slots[j]).value * M[j];
    if (D != nullptr) (*D)[j] = static_cast<float>(b * M[j]);
  }
  return static_cast<float>(b * s);
}

// Returns the text for the first condition found with n4 = 0, size conditions before shift
// conditions, or an empty string when there is none. A list is examined only if the model code
// makes use of it. Size values are real and are rounded as in conditional_size, so an n4 of 0.4 is
// reported too.
std::string Broadening_Setup_Fault(const model::Phase_Record& ph, int phase) {
  if (ph.Size_Model >= -9 && ph.Size_Model <= -2) {
    for (std::size_t i = 0; i < ph.Size_Conditions.size(); ++i)
      if (nint(ph.Size_Conditions[i].R[3]) == 0)
        return " => Size condition " + std::to_string(i + 1) + " of phase " + std::to_string(phase) +
               " has n4 = 0: the condition n1 h + n2 k + n3 l = n4 n + n5 needs n4 /= 0";
  }
  if (ph.ModS >= -10 && ph.ModS <= -2) {
    for (std::size_t i = 0; i < ph.Shift_Conditions.size(); ++i)
      if (ph.Shift_Conditions[i].N[3] == 0)
        return " => Shift condition " + std::to_string(i + 1) + " of phase " + std::to_string(phase) +
               " has n4 = 0: the condition n1 h + n2 k + n3 l = n4 n + n5 needs n4 /= 0";
  }
  return {};
}

}  // namespace engine::physics
