/*
 * Two passes over the atoms give |F|^2 and its gradient. The first sums each atom's phases over
 * the rotated indices into z, scales them by g and adds g z to F, keeping the terms of each atom.
 * The second needs the finished F, because every derivative is 2 Re(conj(F) dF), and adds its
 * results to the caller's array. Atoms with a negative FF take their own loop when an object
 * function is given, since their factor can differ between operators.
 */
#include "engine/structure_factors/atom_sums.h"

#include <cmath>
#include <complex>
#include <vector>

#include "engine/model/slots.h"
#include "orbelin/structurefactors/phase_sums.h"

namespace engine::structure_factors {

using orbelin::structurefactors::Rotate_Index;
using orbelin::structurefactors::Rotated_Index;
using Cx = std::complex<double>;

namespace {

constexpr double two_pi = 6.283185307179586;

// The scattering factor (real part) of an atom at s^2.
double scattering_factor(const Kernel_Input& in, const Kernel_Atom& at, double& fpp) {
  // Set before the early return, so an atom without a table entry gets factor 1 and no imaginary
  // part, for electrons too.
  fpp = 0.0;
  if (at.FF <= 0 || at.FF > static_cast<int>(in.Form_Factors.size())) return 1.0;
  const Form_Factor_Coeffs& t = in.Form_Factors[static_cast<std::size_t>(at.FF - 1)];
  double f = 0.0;
  float tabulated = 0.0f;
  // The user's table is asked first, at 2000 s (s^2 = 0.25 gives 1000); without a value there, the
  // four Gaussians and c are used. Only this part is replaced: fp and fpp still come from the
  // coefficient entry.
  if (in.User_Form_Factor &&
      in.User_Form_Factor(2000.0f * std::sqrt(std::max(in.S2, 0.0f)), at.FF, tabulated)) {
    f = tabulated;
  } else {
    for (int k = 0; k < 4; ++k)
      f += t.a[static_cast<std::size_t>(k)] * std::exp(-t.b[static_cast<std::size_t>(k)] * in.S2);
    f += t.c;
  }
  f += t.fp;
  fpp = t.fpp;
  // Electrons: the Mott-Bethe formula.
  if (in.Electrons) {
    // f already contains fp here; s^2 = 0 gives 0 instead of a division by zero.
    f = in.S2 > 0.0f ? (t.Z - f) * 0.023934 / in.S2 : 0.0;
    fpp = 0.0;
  }
  return f;
}

}  // namespace

Kernel_Result StrFac_Atom_Sums(const Kernel_Input& in, std::span<float> deriv) {
  // Rotated indices of every operator, in double.
  std::vector<Rotated_Index<double>> rot;
  rot.reserve(in.Ops.size());
  const orbelin::Vec3 h = {in.H[0], in.H[1], in.H[2]};
  for (const auto& op : in.Ops) rot.push_back(Rotate_Index<double>(h, op));
  const double s2 = in.S2;
  struct Atom_Terms {
    Cx g;                        // T occ (f + i f'')
    Cx z;                        // the (object-weighted) phase sums
    std::array<Cx, 9> dz{};      // by x, y, z and the six betas
    std::array<Cx, 46> dff{};    // by the form-factor parameters
  };
  std::vector<Atom_Terms> terms(in.Atoms.size());
  Cx F = 0.0;
  for (std::size_t k = 0; k < in.Atoms.size(); ++k) {
    const Kernel_Atom& at = in.Atoms[k];
    Atom_Terms& t = terms[k];
    double fpp = 0.0;
    const double f = at.FF < 0 ? 1.0 : scattering_factor(in, at, fpp);
    const double T = std::exp(-static_cast<double>(at.B) * s2);
    // Occupancy and the isotropic factor sit in g; the anisotropic factor belongs in z, because it
    // depends on the rotated index and so on the operator.
    t.g = T * at.Occ * Cx(f, fpp);
    // The operator sequence of the atom.
    std::vector<Rotated_Index<double>> seq;
    std::vector<std::size_t> seq_ops;
    if (at.Op_Last <= 0) {
      seq = rot;
      for (std::size_t i = 0; i < rot.size(); ++i) seq_ops.push_back(i);
    } else if (!rot.empty()) {
      seq.push_back(rot[0]);
      seq_ops.push_back(0);
      // Op_First 4 and Op_Last 6 take the identity, then operators 5 and 6. With Op_First 0 the
      // loop starts at 1, which is skipped because the identity is already in. The second bound
      // keeps a large Op_Last inside the operator list.
      for (int i = at.Op_First + 1; i <= at.Op_Last && i <= static_cast<int>(rot.size()); ++i) {
        if (i <= 1) continue;
        seq.push_back(rot[static_cast<std::size_t>(i - 1)]);
        seq_ops.push_back(static_cast<std::size_t>(i - 1));
      }
    }
    std::array<double, 6> beta{};
    for (int i = 0; i < 6; ++i) beta[static_cast<std::size_t>(i)] = at.Beta[static_cast<std::size_t>(i)];
    const orbelin::Vec3 x = {at.X[0], at.X[1], at.X[2]};
    // A negative FF without an object function also comes here and scatters as a point of factor
    // 1.
    if (at.FF >= 0 || !in.Object_Form_Factor) {
      const auto s = orbelin::structurefactors::Phase_Sums_Of_Atom<double>(
          seq, x, at.Aniso ? &beta : nullptr, in.Acentric, in.Derivatives);
      t.z = Cx(s.C, s.S);
      for (int m = 0; m < 3; ++m)
        t.dz[static_cast<std::size_t>(m)] = Cx(-two_pi * s.G[static_cast<std::size_t>(m)], two_pi * s.H[static_cast<std::size_t>(m)]);
      for (int n = 0; n < 6; ++n) {
        // Off-diagonal betas count twice, as h1 h2 and h2 h1 both occur in the exponent.
        const double c = n < 3 ? 1.0 : 2.0;
        t.dz[static_cast<std::size_t>(3 + n)] = Cx(-c * s.G[static_cast<std::size_t>(3 + n)], -c * s.H[static_cast<std::size_t>(3 + n)]);
      }
    } else {
      // A form-factor object: its complex factor changes with the operator.
      static constexpr int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
      for (std::size_t q = 0; q < seq.size(); ++q) {
        const auto& r = seq[q];
        const double hr[3] = {r.H1, r.H2, r.H3};
        double arg = 0.0;
        for (int e = 0; e < 3; ++e) arg += hr[e] * x[static_cast<std::size_t>(e)];
        const double phi = two_pi * (arg + r.Ht);
        double ta = 1.0;
        if (at.Aniso) {
          double q2 = 0.0;
          for (int n = 0; n < 6; ++n)
            q2 += (n < 3 ? 1.0 : 2.0) * beta[static_cast<std::size_t>(n)] * hr[ij[n][0]] * hr[ij[n][1]];
          ta = std::exp(-q2);
        }
        float fr = 1.0f, fi = 0.0f;
        std::array<float, 92> d{};
        // The function gets positive, 1-based numbers: FF = -1 on the first atom calls it with
        // index 1, atom 1.
        in.Object_Form_Factor(-at.FF, static_cast<int>(k) + 1, in.S2,
                              {static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2])},
                              fr, fi, d);
        const Cx e = ta * std::polar(1.0, phi);
        const Cx term = Cx(fr, in.Acentric ? fi : 0.0) * e;
        const Cx zt = in.Acentric ? term : Cx(term.real(), 0.0);
        t.z += zt;
        if (!in.Derivatives) continue;
        for (int m = 0; m < 3; ++m) t.dz[static_cast<std::size_t>(m)] += Cx(0.0, two_pi * hr[m]) * zt;
        for (int n = 0; n < 6; ++n)
          t.dz[static_cast<std::size_t>(3 + n)] += -(n < 3 ? 1.0 : 2.0) * hr[ij[n][0]] * hr[ij[n][1]] * zt;
        for (int j = 0; j < 46; ++j) {
          const Cx dt = Cx(d[static_cast<std::size_t>(2 * j)], in.Acentric ? d[static_cast<std::size_t>(2 * j + 1)] : 0.0f) * e;
          t.dff[static_cast<std::size_t>(j)] += in.Acentric ? dt : Cx(dt.real(), 0.0);
        }
      }
      if (!in.Acentric)
        for (auto& v : t.dz) v = Cx(v.real(), 0.0);
    }
    F += t.g * t.z;
  }
  Kernel_Result out;
  out.F2 = static_cast<float>(std::norm(F));
  double ph = std::arg(F);
  // std::arg gives -pi to pi, so -1.5708 becomes 4.7124.
  if (ph < 0.0) ph += two_pi;
  out.Phase = static_cast<float>(ph);
  // Without derivatives deriv is never touched, so an empty span will do.
  if (!in.Derivatives) return out;
  // Adds to deriv without clearing it, so slots sharing a parameter number sum up and the caller
  // supplies the starting values. Number 0 and numbers past the end are skipped. With F = 3, dF =
  // 2 and multiplier -0.5 the entry changes by 2 x 3 x 2 x -0.5 = -6.
  auto add = [&](const Kernel_Atom& at, model::Atom_Column column, Cx dF) {
    const std::size_t slot = model::Slot_Index(column);
    const int n = at.Number[slot];
    if (n < 1 || n > static_cast<int>(deriv.size())) return;
    deriv[static_cast<std::size_t>(n - 1)] +=
        static_cast<float>(2.0 * (std::conj(F) * dF).real() * at.Multiplier[slot]);
  };
  for (std::size_t k = 0; k < in.Atoms.size(); ++k) {
    const Kernel_Atom& at = in.Atoms[k];
    const Atom_Terms& t = terms[k];
    for (int m = 0; m < 3; ++m) add(at, model::Atom_Column::X + m, t.g * t.dz[static_cast<std::size_t>(m)]);
    add(at, model::Atom_Column::Biso, -s2 * t.g * t.z);
    // F is linear in the occupancy, so g z / Occ is its derivative. At zero occupancy g is zero
    // too and the quotient would be 0/0, so g is rebuilt without Occ.
    if (at.Occ != 0.0f) {
      add(at, model::Atom_Column::Occ, t.g * t.z / static_cast<double>(at.Occ));
    } else {
      double fpp = 0.0;
      const double f = at.FF < 0 ? 1.0 : scattering_factor(in, at, fpp);
      add(at, model::Atom_Column::Occ, std::exp(-static_cast<double>(at.B) * s2) * Cx(f, fpp) * t.z);
    }
    if (at.Aniso)
      for (int n = 0; n < 6; ++n) add(at, model::Atom_Column::Beta11 + n, t.g * t.dz[static_cast<std::size_t>(3 + n)]);
    if (at.FF < 0)
      for (int j = 0; j < 46; ++j) add(at, model::Atom_Column::FF + j, t.g * t.dff[static_cast<std::size_t>(j)]);
  }
  return out;
}

}  // namespace engine::structure_factors
