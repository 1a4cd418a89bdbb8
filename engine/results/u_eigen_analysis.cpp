/*
 * Turns six anisotropic displacement terms into a symmetric U matrix, carries it to the
 * orthonormal frame of the cell, diagonalises it and lists the principal mean-square displacements
 * with their directions. Isotropic equivalents follow, then, when no eigenvalue is negative, the
 * root-mean-square amplitudes and the angles of each principal axis to the cell axes. The second
 * overload sends the same listing to the run's listing channel, using the cell of the given phase.
 */
#include "engine/results/u_eigen_analysis.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::text::Write_F;

void Write_U_Eigen_Analysis(std::ostream& out, const orbelin::crystal::Cell_Type& cell,
                            const std::array<float, 6>& b) {
  constexpr double pi = 3.141592653589793;
  // U is beta / (2 pi^2); the terms come in the order 11, 22, 33, 12, 13, 23.
  auto u = [&](int k) { return static_cast<float>(static_cast<double>(b[static_cast<std::size_t>(k)]) * 0.5 / pi / pi); };
  const Mat3F U = {{{u(0), u(3), u(4)}, {u(3), u(1), u(5)}, {u(4), u(5), u(2)}}};
  const Mat3F& C = cell.Cr_Orth_cel;
  Mat3F T{}, Uc{};
  // Uc = C U C^T, done in two products.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) T[i][j] += C[i][k] * U[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) Uc[i][j] += T[i][k] * C[j][k];
  Vec3F e{};
  Mat3F v{};
  orbelin::math::Diagonalize_Sym3(Uc, e, v);
  constexpr float scale = 1.0e-4f;
  float lambda[3];
  // The input carries a factor of 10^4, removed here before anything is printed.
  for (int k = 0; k < 3; ++k) lambda[k] = e[static_cast<std::size_t>(k)] * scale;
  out << "\n    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)\n";
  for (int k = 0; k < 3; ++k) {
    out << "     " << Write_F(lambda[k], 10, 5) << "          ----";
    for (int i = 0; i < 3; ++i) out << ' ' << Write_F(v[i][k], 10, 5);
    out << '\n';
  }
  bool negative = false;
  for (float l : lambda)
    if (l < 0.0f) {
      negative = true;
      out << "\n   -> Matrix U non-positive definite! \n";
    }
  const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  const float bequiv = static_cast<float>(static_cast<double>(8.0f * uequiv) * pi * pi);
  out << "\n    Isotropic temperature factor Uequiv(A**2): " << Write_F(uequiv, 8, 4) << '\n'
      << "    Isotropic temperature factor Bequiv(A**2): " << Write_F(bequiv, 8, 4) << "\n\n";
  // The amplitudes are square roots, undefined for a negative eigenvalue.
  if (negative) return;
  out << "     R.M.S. in ANGSTROMS ------       Angles with A, B, C\n";
  for (int k = 0; k < 3; ++k) {
    out << "     " << Write_F(std::sqrt(lambda[k]), 10, 5) << "          ----";
    for (int j = 0; j < 3; ++j) {
      float c = 0.0f;
      // Column j of C over the length of axis j is a unit vector, so its product with eigenvector
      // k, a column of v, is a cosine; rounding can push it just past 1, hence the clamp.
      for (int i = 0; i < 3; ++i) c += C[i][j] / cell.Lengths[static_cast<std::size_t>(j)] * v[i][k];
      out << ' ' << Write_F(orbelin::math::Acos_Deg(std::clamp(c, -1.0f, 1.0f)), 10, 3);
    }
    out << '\n';
  }
  out << " \n";
}

void Write_U_Eigen_Analysis(run::Run_Context& rc, int phase, const std::array<float, 6>& betas) {
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) Write_U_Eigen_Analysis(*out, rc.Model.phase(phase).Cell, betas);
}

}  // namespace engine::results
