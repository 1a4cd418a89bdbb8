/*
 * Inverts the metric coefficients into lengths and angles and carries their covariance along by
 * first-order error propagation. Covariance_Sigma first builds V, the coefficients' covariance,
 * then for each length and angle forms the gradient g of its square (or squared cosine) and lets
 * quad give the variance g V g. Results stay in double in value and sigma and are copied to the
 * float outputs at the end. Indices i, j, k run cyclically, so one formula serves all three axes.
 */
#include "engine/profile/cell_sigma.h"

#include <cmath>
#include <ostream>

#include "engine/profile/listing.h"

namespace engine::profile {

namespace {

constexpr double kRadToDeg = 180.0 / 3.1415927;

using Vec6 = std::array<double, 6>;

// The variance of a quantity with gradient g; callers clip it at 0 before the root, because
// rounding can make it slightly negative.
double quad(const Vec6& g, const std::array<Vec6, 6>& V) {
  double s = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) s += g[i] * V[i][j] * g[j];
  return s;
}

}  // namespace

bool Covariance_Sigma(run::Run_Context& rc, int p, Cell_Covariance& covariance,
                      std::array<float, 6>& cell, int phase) {
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  Vec6 P{};
  std::array<int, 6> code{};
  Vec6 mult{};
  for (int i = 0; i < 6; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const model::Param_Slot& s = pp.slot(model::Phase_Slot::Cell_A + i);
    P[I] = s.value;
    code[I] = s.number;
    mult[I] = s.code;
  }
  // V starts at zero and an entry is filled only when both parameter numbers are positive and
  // inside RJAC, so a fixed coefficient adds no variance. Coefficients that share a number are
  // fully correlated: numbers 1, 1, 1 with multipliers 1 put RJAC(1,1) in all nine entries of the
  // A, B, C block.
  std::array<Vec6, 6> V{};
  const auto& R = rc.Arrays.RJAC;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      if (code[i] > 0 && code[j] > 0 && static_cast<std::size_t>(code[i]) <= R.rows &&
          static_cast<std::size_t>(code[j]) <= R.cols)
        V[i][j] = mult[i] * mult[j] *
                  R(static_cast<std::size_t>(code[i]), static_cast<std::size_t>(code[j]));
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = 0; j < 6; ++j) covariance[i][j] = static_cast<float>(V[i][j]);
    cell[i] = 0.0f;
  }

  // A1..A3 the diagonal coefficients, O1..O3 = D, E, F; position of Ai in the
  // gradient i, of Oi 3 + i.
  const std::array<double, 3> A{P[0], P[1], P[2]};
  const std::array<double, 3> O{P[3], P[4], P[5]};
  std::array<double, 6> value{}, sigma{};
  auto undefined = [&] {
    for (std::size_t i = 0; i < 6; ++i) {
      cell[i] = 0.0f;
      covariance[i][i] = 0.0f;
    }
    if (std::ostream* out = Listing(rc))
      *out << " => The cell of phase " << phase << " in pattern " << p
           << " is undefined: its metric coefficients are degenerate\n";
    return false;
  };
  // The squared length is N / T. For A = B = C = 1/16 and D = E = F = 0, N = 1/64 and T = 1/1024,
  // so L2 = 16 and L = 4.
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t j = (i + 1) % 3, k = (i + 2) % 3;
    const double N = 4 * A[j] * A[k] - O[i] * O[i];
    const double T = (O[j] * O[k] - A[i] * O[i]) * O[i] + (4 * A[i] * A[k] - O[j] * O[j]) * A[j] -
                     A[k] * O[k] * O[k];
    if (T == 0.0) return undefined();
    const double L2 = N / T;
    const double L = std::sqrt(std::abs(L2));
    Vec6 g{};
    const double T2 = T * T;
    // N does not contain A[i] and the derivative of T by A[i] is N itself, so the quotient rule
    // leaves -(N/T)^2.
    g[i] = -L2 * L2;
    g[j] = (4 * A[k] * T + N * (O[j] * O[j] - 4 * A[i] * A[k])) / T2;
    g[k] = (4 * A[j] * T + N * (O[k] * O[k] - 4 * A[i] * A[j])) / T2;
    g[3 + i] = -(2 * O[i] * T + N * (O[j] * O[k] - 2 * A[i] * O[i])) / T2;
    g[3 + j] = (2 * A[j] * O[j] - O[i] * O[k]) * N / T2;
    g[3 + k] = (2 * A[k] * O[k] - O[i] * O[j]) * N / T2;
    value[i] = L;
    // g belongs to L squared, so the deviation is divided by 2L. In the cubic example with one
    // shared parameter of variance 1e-8, the deviation of L2 is 256 * 1e-4 = 0.0256 and that of L
    // is 0.0256 / 8 = 0.0032.
    sigma[i] = L > 0.0 ? std::sqrt(std::max(0.0, quad(g, V))) / (2 * L) : 0.0;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t j = (i + 1) % 3, k = (i + 2) % 3;
    const double M = O[j] * O[k] - 2 * A[i] * O[i];
    const double K = (4 * A[i] * A[k] - O[j] * O[j]) * (4 * A[i] * A[j] - O[k] * O[k]);
    if (K == 0.0) return undefined();
    // q is the squared cosine of the angle, so the sign of the cosine survives only in M. A
    // hexagonal cell with F = A = B and D = E = 0 has q = 1/4 and M < 0 for gamma: the arctangent
    // gives 60 degrees and the sign turns it into 120.
    const double q = M * M / K;
    const double K2 = K * K;
    double angle, s;
    // The limit means a cosine within 1e-5 of 0, about 0.0006 degrees from a right angle. The
    // other branch would divide by a vanishing sqrt(q).
    if (std::abs(q) <= 1.0e-10) {
      // At 90 degrees the angle moves with cos = M / sqrt(K): its standard
      // deviation is that of M over sqrt(K) (the gradient of M^2/K vanishes).
      angle = 90.0;
      Vec6 gm{};
      gm[i] = -2 * O[i];
      gm[3 + i] = -2 * A[i];
      gm[3 + j] = O[k];
      gm[3 + k] = O[j];
      s = std::sqrt(std::max(0.0, quad(gm, V)) / std::abs(K)) * kRadToDeg;
    } else {
      Vec6 g{};
      g[i] = -4 * M * (O[i] * K + M * (8 * A[i] * A[j] * A[k] - A[j] * O[j] * O[j] - A[k] * O[k] * O[k])) / K2;
      g[j] = 4 * A[i] * (O[j] * O[j] - 4 * A[i] * A[k]) * M * M / K2;
      g[k] = 4 * A[i] * (O[k] * O[k] - 4 * A[i] * A[j]) * M * M / K2;
      g[3 + i] = -4 * A[i] * M / K;
      g[3 + j] = 2 * M * (O[k] * K - O[j] * (O[k] * O[k] - 4 * A[i] * A[j]) * M) / K2;
      g[3 + k] = 2 * M * (O[j] * K - O[k] * (O[j] * O[j] - 4 * A[i] * A[k]) * M) / K2;
      angle = std::atan(std::sqrt(std::abs(1 - q) / q)) * kRadToDeg;
      // The derivative of the angle by q has the magnitude 1 / (2 sqrt(q (1 - q))), which scales
      // the deviation of q into radians.
      s = std::sqrt(std::max(0.0, quad(g, V))) / (2 * std::sqrt(std::abs(q * (1 - q)))) * kRadToDeg;
      if (M < 0) angle = 180.0 - angle;
    }
    // An angle whose own coefficient D, E or F has no variance is reported with deviation 0, even
    // if the other coefficients contribute to s.
    if (std::abs(V[3 + i][3 + i]) <= 1.0e-30) s = 0.0;
    value[3 + i] = angle;
    sigma[3 + i] = s;
  }
  if (std::abs(value[0] - value[1]) < 1.0e-9) sigma[0] = sigma[1];
  for (std::size_t i = 0; i < 6; ++i) {
    cell[i] = static_cast<float>(value[i]);
    covariance[i][i] = static_cast<float>(sigma[i]);
  }
  return true;
}

}  // namespace engine::profile
