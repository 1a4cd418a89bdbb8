#pragma once
// What the tests share: a run whose three outputs are captured, the
// operators of G_k as exact augmented matrices, and the checks that the
// irreps of a run form representations of G_k with the translations of the
// lattice represented by exp(2 pi i k.tau).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/somneth/augmented_ops.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/records.h"

namespace tools::somneth::testing {

inline std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

inline std::string Read_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Captured_Run {
  std::ostringstream report, block, console;
  Somneth_Run run;
  Captured_Run() {
    run.Report = &report;
    run.Block = &block;
    run.Console = &console;
  }
};

using Cd = std::complex<double>;

// The matrix of irrep r at operator g as complex numbers (row-major).
inline std::vector<Cd> Matrix_Of(const Gk_Irreps& gk, int r, int g) {
  const Irrep_Matrix& m = gk.Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)];
  std::vector<Cd> v(static_cast<std::size_t>(m.Dim * m.Dim));
  for (int a = 0; a < m.Dim; ++a)
    for (int b = 0; b < m.Dim; ++b) v[static_cast<std::size_t>(a * m.Dim + b)] = m.value(a, b);
  return v;
}

inline Seitz_Operator Op_Of(const Gk_Irreps& gk, int g) {
  return Seitz_From_Operator(gk.Gk_Op_Rot[static_cast<std::size_t>(g)], gk.Gk_Op_Trans[static_cast<std::size_t>(g)]);
}

// Largest deviation from Gamma(g1) Gamma(g2) = exp(2 pi i k.tau) Gamma(g3),
// g1 g2 = {E|tau} g3, over every pair of operators and every irrep.
inline double Homomorphism_Deviation(const Gk_Irreps& gk, const Vec3F& k) {
  double worst = 0.0;
  const int n = gk.N_Gk_Ops;
  std::vector<Seitz_Operator> ops;
  for (int g = 0; g < n; ++g) ops.push_back(Op_Of(gk, g));
  std::vector<std::vector<std::vector<Cd>>> mats(static_cast<std::size_t>(gk.N_Irreps));
  for (int r = 0; r < gk.N_Irreps; ++r)
    for (int g = 0; g < n; ++g) mats[static_cast<std::size_t>(r)].push_back(Matrix_Of(gk, r, g));
  for (int g1 = 0; g1 < n; ++g1)
    for (int g2 = 0; g2 < n; ++g2) {
      const Seitz_Operator p = Seitz_Product_Unreduced(ops[static_cast<std::size_t>(g1)], ops[static_cast<std::size_t>(g2)]);
      int g3 = -1;
      for (int g = 0; g < n; ++g)
        if (ops[static_cast<std::size_t>(g)].rot == p.rot) g3 = g;
      if (g3 < 0) return 1e9;
      const Seitz_Operator& o3 = ops[static_cast<std::size_t>(g3)];
      double kt = 0.0;
      for (int i = 0; i < 3; ++i) kt += static_cast<double>(k[i]) * (p.tr[i] - o3.tr[i]) / 24.0;
      const Cd f = std::polar(1.0, 2.0 * M_PI * kt);
      for (int r = 0; r < gk.N_Irreps; ++r) {
        const int d = gk.Irrep_Dims[static_cast<std::size_t>(r)];
        const auto& a = mats[static_cast<std::size_t>(r)][static_cast<std::size_t>(g1)];
        const auto& b = mats[static_cast<std::size_t>(r)][static_cast<std::size_t>(g2)];
        const auto& c = mats[static_cast<std::size_t>(r)][static_cast<std::size_t>(g3)];
        for (int i = 0; i < d; ++i)
          for (int j = 0; j < d; ++j) {
            Cd s = 0.0;
            for (int q = 0; q < d; ++q) s += a[static_cast<std::size_t>(i * d + q)] * b[static_cast<std::size_t>(q * d + j)];
            worst = std::max(worst, std::abs(s - f * c[static_cast<std::size_t>(i * d + j)]));
          }
      }
    }
  return worst;
}

// Characters from the traces of the matrices.
inline Cd Character(const Gk_Irreps& gk, int r, int g) {
  const auto m = Matrix_Of(gk, r, g);
  const int d = gk.Irrep_Dims[static_cast<std::size_t>(r)];
  Cd s = 0.0;
  for (int i = 0; i < d; ++i) s += m[static_cast<std::size_t>(i * d + i)];
  return s;
}

// Largest deviation of (1/n) sum_g conj(chi_i) chi_j from delta_ij.
inline double Orthogonality_Deviation(const Gk_Irreps& gk) {
  double worst = 0.0;
  for (int i = 0; i < gk.N_Irreps; ++i)
    for (int j = 0; j < gk.N_Irreps; ++j) {
      Cd s = 0.0;
      for (int g = 0; g < gk.N_Gk_Ops; ++g) s += std::conj(Character(gk, i, g)) * Character(gk, j, g);
      s /= gk.N_Gk_Ops;
      worst = std::max(worst, std::abs(s - (i == j ? 1.0 : 0.0)));
    }
  return worst;
}

inline int Sum_Of_Squared_Dimensions(const Gk_Irreps& gk) {
  int s = 0;
  for (int d : gk.Irrep_Dims) s += d * d;
  return s;
}

}  // namespace tools::somneth::testing
