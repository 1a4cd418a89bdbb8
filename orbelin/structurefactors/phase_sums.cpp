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

// An operator broadcast to the lanes, with the products of its rotated
// indices that the anisotropic factor (q, times log2 e so that T = 2^(-sum
// beta q)) and the derivative sums (m) use.
struct Op_Lanes {
  Lanes h[3], ht;
  Lanes q[6];  // (h1^2, h2^2, h3^2, 2 h1 h2, 2 h1 h3, 2 h2 h3) log2 e
  Lanes m[6];  // h1^2, h2^2, h3^2, h1 h2, h1 h3, h2 h3
};

// Operators are prepared this many at a time (on the stack); a longer
// sequence is summed in pieces, each adding to the sums of the last.
constexpr int op_chunk = 48;

// One block of four atoms: its coordinates and sums in registers (its
// beta coefficients are read for each term: registers are too few).
template <bool Deriv>
struct Lane_Block {
  Lanes x, y, z;
  Lanes c, s;
  Lanes g[Deriv ? 9 : 1], h[Deriv ? 9 : 1];
};

template <bool Sine, bool Aniso, bool Deriv>
inline void Add_Term(const Op_Lanes& p, const Atom_Block<float>& atoms, int b,
                     Lane_Block<Deriv>& a) {
  Lanes t = a.x * p.h[0] + a.y * p.h[1] + a.z * p.h[2] + p.ht;
  Lanes s, c;
  detail::Sin_Cos_Turns<Sine || Deriv>(t, s, c);
  if constexpr (Aniso) {
    using detail::Load;
    const auto& beta = atoms.Beta;
    Lanes u = Load(beta[0] + b) * p.q[0] + Load(beta[1] + b) * p.q[1] + Load(beta[2] + b) * p.q[2] +
              Load(beta[3] + b) * p.q[3] + Load(beta[4] + b) * p.q[4] + Load(beta[5] + b) * p.q[5];
    const Lanes T = detail::Exp2(-u);
    c = c * T;
    if constexpr (Sine || Deriv) s = s * T;
  }
  a.c += c;
  if constexpr (Sine) a.s += s;
  if constexpr (Deriv) {
    for (int n = 0; n < 3; ++n) a.g[n] += s * p.h[n];
    for (int n = 0; n < 6; ++n) a.g[3 + n] += c * p.m[n];
    if constexpr (Sine) {
      for (int n = 0; n < 3; ++n) a.h[n] += c * p.h[n];
      for (int n = 0; n < 6; ++n) a.h[3 + n] += s * p.m[n];
    }
  }
}

// The sums of a full block at atom b: started, or continued from out.
template <bool Sine, bool Deriv>
inline void Load_Block(const Atom_Block<float>& atoms, const Phase_Sum_Block<float>& out, int b,
                       bool first, Lane_Block<Deriv>& a) {
  using detail::Load;
  a.x = Load(atoms.X + b);
  a.y = Load(atoms.Y + b);
  a.z = Load(atoms.Z + b);
  a.c = first ? Lanes{} : Load(out.C + b);
  a.s = Lanes{};
  if constexpr (Sine)
    if (!first) a.s = Load(out.S + b);
  if constexpr (Deriv)
    for (int n = 0; n < 9; ++n) {
      a.g[n] = first ? Lanes{} : Load(out.G[n] + b);
      a.h[n] = Lanes{};
      if constexpr (Sine)
        if (!first) a.h[n] = Load(out.H[n] + b);
    }
}

template <bool Sine, bool Deriv>
inline void Store_Block(const Phase_Sum_Block<float>& out, int b, const Lane_Block<Deriv>& a) {
  using detail::Store;
  Store(out.C + b, a.c);
  if constexpr (Sine) Store(out.S + b, a.s);
  if constexpr (Deriv) {
    for (int n = 0; n < 9; ++n) Store(out.G[n] + b, a.g[n]);
    if constexpr (Sine)
      for (int n = 0; n < 9; ++n) Store(out.H[n] + b, a.h[n]);
  }
}

// Without derivative sums two blocks (eight atoms) run side by side: their
// long chains of dependent operations (the sine, cosine and exponential
// polynomials) overlap, while each atom's sums add the terms in the order
// of the operators.  With them, the eighteen extra sums fill one block's
// pass.  Atoms past the last full pass are copied into zero-padded columns
// and run through the same code.
template <bool Sine, bool Aniso, bool Deriv>
void Float_Sums(std::span<const Rotated_Index<float>> ops, const Atom_Block<float>& atoms,
                const Phase_Sum_Block<float>& out) {
  using detail::Broadcast;
  constexpr int lanes = detail::Lane_Count;
  constexpr int pair = Deriv ? 1 : 2;  // blocks of four atoms per pass
  constexpr int width = pair * lanes;
  Op_Lanes prepared[op_chunk];
  const int nops = static_cast<int>(ops.size());
  const int full = atoms.Count - atoms.Count % width;
  for (int k0 = 0; k0 == 0 || k0 < nops; k0 += op_chunk) {
    const int nk = std::min(op_chunk, nops - k0);
    const bool first = k0 == 0;
    for (int k = 0; k < nk; ++k) {
      const Rotated_Index<float>& op = ops[k0 + k];
      const float h1 = op.H1, h2 = op.H2, h3 = op.H3;
      Op_Lanes& p = prepared[k];
      p.h[0] = Broadcast(h1);
      p.h[1] = Broadcast(h2);
      p.h[2] = Broadcast(h3);
      p.ht = Broadcast(op.Ht);
      const float m[6] = {h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
      for (int n = 0; n < 6; ++n) {
        p.m[n] = Broadcast(m[n]);
        p.q[n] = Broadcast((n < 3 ? m[n] : 2.0f * m[n]) * 1.44269504088896341f);
      }
    }
    // Passes over atoms [b0, b1) in steps of a full pass; the loop over
    // the blocks is inside, so the constants stay loaded across it.
    auto passes = [&](const Atom_Block<float>& in, const Phase_Sum_Block<float>& to, int b0,
                      int b1) {
      for (int b = b0; b < b1; b += width) {
        // Two named blocks (not an array) keep their sums in registers.
        Lane_Block<Deriv> a0, a1;
        Load_Block<Sine>(in, to, b, first, a0);
        if constexpr (pair == 2) {
          Load_Block<Sine>(in, to, b + lanes, first, a1);
          for (int k = 0; k < nk; ++k) {
            Add_Term<Sine, Aniso>(prepared[k], in, b, a0);
            Add_Term<Sine, Aniso>(prepared[k], in, b + lanes, a1);
          }
          Store_Block<Sine>(to, b + lanes, a1);
        } else {
          for (int k = 0; k < nk; ++k) Add_Term<Sine, Aniso>(prepared[k], in, b, a0);
        }
        Store_Block<Sine>(to, b, a0);
      }
    };
    passes(atoms, out, 0, full);
    if (full == atoms.Count) continue;
    // The last atoms, zero-padded to a full pass (only the columns in use).
    const int rest = atoms.Count - full;
    float in_cols[Aniso ? 9 : 3][width], out_cols[Deriv ? 20 : 2][width];
    auto column = [&](const float* from, float* to) {
      for (int l = 0; l < width; ++l) to[l] = l < rest ? from[full + l] : 0.0f;
    };
    auto fresh = [&](const float* from, float* to) {
      if (first)
        std::fill(to, to + width, 0.0f);
      else
        column(from, to);
    };
    Atom_Block<float> in;
    in.Count = width;
    column(atoms.X, in_cols[0]);
    column(atoms.Y, in_cols[1]);
    column(atoms.Z, in_cols[2]);
    in.X = in_cols[0];
    in.Y = in_cols[1];
    in.Z = in_cols[2];
    if constexpr (Aniso)
      for (int n = 0; n < 6; ++n) {
        column(atoms.Beta[n], in_cols[3 + n]);
        in.Beta[n] = in_cols[3 + n];
      }
    Phase_Sum_Block<float> to;
    to.C = out_cols[0];
    fresh(out.C, to.C);
    if constexpr (Sine) {
      to.S = out_cols[1];
      fresh(out.S, to.S);
    }
    if constexpr (Deriv)
      for (int n = 0; n < 9; ++n) {
        to.G[n] = out_cols[2 + n];
        fresh(out.G[n], to.G[n]);
        if constexpr (Sine) {
          to.H[n] = out_cols[11 + n];
          fresh(out.H[n], to.H[n]);
        }
      }
    passes(in, to, 0, width);
    auto back = [&](const float* from, float* dest) {
      for (int l = 0; l < rest; ++l) dest[full + l] = from[l];
    };
    back(to.C, out.C);
    if constexpr (Sine) back(to.S, out.S);
    if constexpr (Deriv)
      for (int n = 0; n < 9; ++n) {
        back(to.G[n], out.G[n]);
        if constexpr (Sine) back(to.H[n], out.H[n]);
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
template void Phase_Sums<double>(std::span<const Rotated_Index<double>>, const Atom_Block<double>&,
                                 const Phase_Sum_Block<double>&);
template Atom_Phase_Sums<float> Phase_Sums_Of_Atom<float>(std::span<const Rotated_Index<float>>,
                                                          const Vec3F&, const std::array<float, 6>*,
                                                          bool, bool);
template Atom_Phase_Sums<double> Phase_Sums_Of_Atom<double>(std::span<const Rotated_Index<double>>,
                                                            const Vec3&,
                                                            const std::array<double, 6>*, bool,
                                                            bool);

}  // namespace orbelin::structurefactors
