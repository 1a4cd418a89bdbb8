#include "orbelin/structurefactors/phase_sums.h"

#include <algorithm>
#include <cmath>

#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/lanes.h"

namespace orbelin::structurefactors {

template <class Real>
Rotated_Index<Real> Rotate_Index(const Vec3I& h, const symmetry::Sym_Operator& op) {
  Vec3I hr = reflections::Hkl_Rotate(h, op);
  Rotated_Index<Real> r;
  r.H1 = static_cast<Real>(hr[0]);
  r.H2 = static_cast<Real>(hr[1]);
  r.H3 = static_cast<Real>(hr[2]);
  r.Ht = static_cast<Real>(h[0]) * static_cast<Real>(op.Tr[0]) +
         static_cast<Real>(h[1]) * static_cast<Real>(op.Tr[1]) +
         static_cast<Real>(h[2]) * static_cast<Real>(op.Tr[2]);
  return r;
}

template <class Real>
Rotated_Index<Real> Rotate_Index(const Vec3T<Real>& h, const symmetry::Sym_Operator& op) {
  Real hr[3];
  for (int j = 0; j < 3; ++j)
    hr[j] = h[0] * static_cast<Real>(op.Rot[0][j]) + h[1] * static_cast<Real>(op.Rot[1][j]) +
            h[2] * static_cast<Real>(op.Rot[2][j]);
  Rotated_Index<Real> r;
  r.H1 = hr[0];
  r.H2 = hr[1];
  r.H3 = hr[2];
  r.Ht = h[0] * static_cast<Real>(op.Tr[0]) + h[1] * static_cast<Real>(op.Tr[1]) +
         h[2] * static_cast<Real>(op.Tr[2]);
  return r;
}

namespace {

using detail::Lanes;

template <bool Sine, bool Aniso, bool Deriv>
void Float_Sums(std::span<const Rotated_Index<float>> ops, const Atom_Block<float>& atoms,
                const Phase_Sum_Block<float>& out) {
  for (int b = 0; b < atoms.Count; b += detail::Lane_Count) {
    const int valid = std::min(detail::Lane_Count, atoms.Count - b);
    const Lanes x = detail::Load_Partial(atoms.X, b, valid);
    const Lanes y = detail::Load_Partial(atoms.Y, b, valid);
    const Lanes z = detail::Load_Partial(atoms.Z, b, valid);
    Lanes beta[6] = {};
    if constexpr (Aniso)
      for (int n = 0; n < 6; ++n) beta[n] = detail::Load_Partial(atoms.Beta[n], b, valid);
    Lanes c_sum{}, s_sum{};
    Lanes g[9] = {}, h[9] = {};
    for (const Rotated_Index<float>& op : ops) {
      const float h1 = op.H1, h2 = op.H2, h3 = op.H3;
      Lanes t = x * h1 + y * h2 + z * h3 + op.Ht;
      Lanes s, c;
      detail::Sin_Cos_Turns<Sine || Deriv>(t, s, c);
      if constexpr (Aniso) {
        Lanes q = beta[0] * (h1 * h1) + beta[1] * (h2 * h2) + beta[2] * (h3 * h3) +
                  beta[3] * (2.0f * h1 * h2) + beta[4] * (2.0f * h1 * h3) +
                  beta[5] * (2.0f * h2 * h3);
        Lanes T = detail::Exp(-q);
        c = c * T;
        if constexpr (Sine || Deriv) s = s * T;
      }
      c_sum += c;
      if constexpr (Sine) s_sum += s;
      if constexpr (Deriv) {
        const float m[9] = {h1, h2, h3, h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
        for (int n = 0; n < 3; ++n) g[n] += s * m[n];
        for (int n = 3; n < 9; ++n) g[n] += c * m[n];
        if constexpr (Sine) {
          for (int n = 0; n < 3; ++n) h[n] += c * m[n];
          for (int n = 3; n < 9; ++n) h[n] += s * m[n];
        }
      }
    }
    detail::Store_Partial(out.C, b, valid, c_sum);
    if constexpr (Sine) detail::Store_Partial(out.S, b, valid, s_sum);
    if constexpr (Deriv) {
      for (int n = 0; n < 9; ++n) detail::Store_Partial(out.G[n], b, valid, g[n]);
      if constexpr (Sine)
        for (int n = 0; n < 9; ++n) detail::Store_Partial(out.H[n], b, valid, h[n]);
    }
  }
}

template <bool Sine, bool Aniso>
void Float_Sums(std::span<const Rotated_Index<float>> ops, const Atom_Block<float>& atoms,
                const Phase_Sum_Block<float>& out, bool deriv) {
  if (deriv)
    Float_Sums<Sine, Aniso, true>(ops, atoms, out);
  else
    Float_Sums<Sine, Aniso, false>(ops, atoms, out);
}

void Sums(std::span<const Rotated_Index<float>> ops, const Atom_Block<float>& atoms,
          const Phase_Sum_Block<float>& out, bool sine, bool aniso, bool deriv) {
  if (sine) {
    if (aniso)
      Float_Sums<true, true>(ops, atoms, out, deriv);
    else
      Float_Sums<true, false>(ops, atoms, out, deriv);
  } else {
    if (aniso)
      Float_Sums<false, true>(ops, atoms, out, deriv);
    else
      Float_Sums<false, false>(ops, atoms, out, deriv);
  }
}

// Double precision: one atom at a time through the standard library.
void Sums(std::span<const Rotated_Index<double>> ops, const Atom_Block<double>& atoms,
          const Phase_Sum_Block<double>& out, bool sine, bool aniso, bool deriv) {
  constexpr double two_pi = 6.283185307179586;
  for (int j = 0; j < atoms.Count; ++j) {
    const double x = atoms.X[j], y = atoms.Y[j], z = atoms.Z[j];
    double beta[6] = {};
    if (aniso)
      for (int n = 0; n < 6; ++n) beta[n] = atoms.Beta[n][j];
    double c_sum = 0, s_sum = 0, g[9] = {}, h[9] = {};
    for (const Rotated_Index<double>& op : ops) {
      const double h1 = op.H1, h2 = op.H2, h3 = op.H3;
      double t = h1 * x + h2 * y + h3 * z + op.Ht;
      double phi = two_pi * (t - std::nearbyint(t));
      double T = 1.0;
      if (aniso)
        T = std::exp(-(beta[0] * h1 * h1 + beta[1] * h2 * h2 + beta[2] * h3 * h3 +
                       2.0 * beta[3] * h1 * h2 + 2.0 * beta[4] * h1 * h3 +
                       2.0 * beta[5] * h2 * h3));
      double c = T * std::cos(phi), s = T * std::sin(phi);
      c_sum += c;
      if (sine) s_sum += s;
      if (deriv) {
        const double m[9] = {h1, h2, h3, h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
        for (int n = 0; n < 3; ++n) g[n] += s * m[n];
        for (int n = 3; n < 9; ++n) g[n] += c * m[n];
        if (sine) {
          for (int n = 0; n < 3; ++n) h[n] += c * m[n];
          for (int n = 3; n < 9; ++n) h[n] += s * m[n];
        }
      }
    }
    out.C[j] = c_sum;
    if (sine) out.S[j] = s_sum;
    if (deriv) {
      for (int n = 0; n < 9; ++n) out.G[n][j] = g[n];
      if (sine)
        for (int n = 0; n < 9; ++n) out.H[n][j] = h[n];
    }
  }
}

}  // namespace

template <class Real>
void Phase_Sums(std::span<const Rotated_Index<Real>> ops, const Atom_Block<Real>& atoms,
                const Phase_Sum_Block<Real>& sums) {
  if (atoms.Count <= 0) return;
  const bool sine = sums.S != nullptr;
  const bool aniso = atoms.Beta[0] != nullptr;
  const bool deriv = sums.G[0] != nullptr;
  Sums(ops, atoms, sums, sine, aniso, deriv);
}

template <class Real>
Atom_Phase_Sums<Real> Phase_Sums_Of_Atom(std::span<const Rotated_Index<Real>> ops,
                                         const Vec3T<Real>& x, const std::array<Real, 6>* beta,
                                         bool sine, bool derivatives) {
  Atom_Phase_Sums<Real> r;
  Atom_Block<Real> block;
  block.Count = 1;
  block.X = &x[0];
  block.Y = &x[1];
  block.Z = &x[2];
  if (beta)
    for (int n = 0; n < 6; ++n) block.Beta[n] = &(*beta)[n];
  Phase_Sum_Block<Real> out;
  out.C = &r.C;
  if (sine) out.S = &r.S;
  if (derivatives)
    for (int n = 0; n < 9; ++n) {
      out.G[n] = &r.G[n];
      out.H[n] = &r.H[n];
    }
  Phase_Sums<Real>(ops, block, out);
  return r;
}

template Rotated_Index<float> Rotate_Index<float>(const Vec3I&, const symmetry::Sym_Operator&);
template Rotated_Index<double> Rotate_Index<double>(const Vec3I&, const symmetry::Sym_Operator&);
template Rotated_Index<float> Rotate_Index<float>(const Vec3F&, const symmetry::Sym_Operator&);
template Rotated_Index<double> Rotate_Index<double>(const Vec3&, const symmetry::Sym_Operator&);
template void Phase_Sums<float>(std::span<const Rotated_Index<float>>, const Atom_Block<float>&,
                                const Phase_Sum_Block<float>&);
template void Phase_Sums<double>(std::span<const Rotated_Index<double>>,
                                 const Atom_Block<double>&, const Phase_Sum_Block<double>&);
template Atom_Phase_Sums<float> Phase_Sums_Of_Atom<float>(std::span<const Rotated_Index<float>>,
                                                          const Vec3F&, const std::array<float, 6>*,
                                                          bool, bool);
template Atom_Phase_Sums<double> Phase_Sums_Of_Atom<double>(
    std::span<const Rotated_Index<double>>, const Vec3&, const std::array<double, 6>*, bool, bool);

}  // namespace orbelin::structurefactors
