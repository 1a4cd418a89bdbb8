#include "engine/structure_factors/modulated_kernel.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::structure_factors {

using run::Atom_Column;
using run::Run_Context;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int first_wave_slot = 19;  // wave q (1-based) at 19 + 7(q - 1) .. 25 + 7(q - 1)

using DMat = std::array<std::array<double, 3>, 3>;

DMat rotation_of(int code) {
  DMat d{};
  if (code == 0 || std::abs(code) > 36) return d;
  const auto& r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d[i][j] = (code < 0 ? -1 : 1) * r[i][j];
  return d;
}

// The denominator of the smallest fraction n/o (n up to 500, o 2..1000)
// within 0.001 of |x|; 1 when there is none.
int denominator_of(float x) {
  const double v = std::abs(static_cast<double>(x));
  for (int n = 1; n <= 500; ++n)
    for (int o = 2; o <= 1000; ++o)
      if (std::abs(static_cast<double>(n) / o - v) < 0.001) return o;
  return 1;
}

// One wave of one atom on one operator: the vector, the fractional
// amplitudes times G = h M (alpha, beta), the per-component factors G_c /
// a_c and the phases psi (and psi' of the centric partner).
struct Wave_Term {
  std::array<double, 3> k{}, g{};
  double alpha = 0.0, beta = 0.0, psi = 0.0, psi_partner = 0.0;
  int slot = 0;  // first slot of the wave
};

}  // namespace

std::array<int, 3> Modulation_Supercell(const run::Phase_Record& ph) {
  std::array<int, 3> V{1, 1, 1};
  const int n = ph.Nvk;
  const int e = n == 0 ? 0 : ph.Minus_K == 'Y' ? n / 2 : n;
  for (int q = 1; q <= e && q <= static_cast<int>(ph.Vectors.size()); ++q) {
    const bool magnetic =
        q < static_cast<int>(ph.Vek_Used.size()) && ph.Vek_Used[static_cast<std::size_t>(q)] != 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const float x = ph.Vectors[static_cast<std::size_t>(q - 1)].K[c];
      const int d = magnetic || orbelin::math::Integral_Value(x) ? 1 : denominator_of(x);
      V[c] = std::lcm(V[c], d);
    }
  }
  return V;
}

float StrFac_Jbt15(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                   const orbelin::Vec3F& hf, float ss, bool derivatives) {
  run::PCR_Model& m = rc.Model;
  const run::Phase_Record& ph = m.phase(iph);
  const run::Pattern_Record& pat = m.pattern(ipat);
  const run::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  natm = std::max(natm, 0);
  nsym = std::clamp(nsym, 0, static_cast<int>(ph.Operators.size()));
  const bool partner = icent == 2;
  const std::array<double, 3> H{hf[0], hf[1], hf[2]};
  const std::array<int, 3> V = Modulation_Supercell(ph);
  const double cells = static_cast<double>(V[0]) * V[1] * V[2];
  const auto& cell = pp.Phase_Cell;
  const bool deriv = derivatives && m.NPARAM != 0 && std::abs(m.Cry) < 2 && natm >= 1;

  // The operators: h R_w and h.t_w (operator 1 the identity).
  std::vector<std::array<double, 3>> hr(static_cast<std::size_t>(nsym));
  std::vector<double> ht(static_cast<std::size_t>(nsym), 0.0);
  for (int w = 0; w < nsym; ++w) {
    const run::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(w)];
    const DMat R = w == 0 ? DMat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} : rotation_of(op.Rot_Code);
    for (std::size_t j = 0; j < 3; ++j) hr[static_cast<std::size_t>(w)][j] = H[0] * R[0][j] + H[1] * R[1][j] + H[2] * R[2][j];
    if (w > 0) ht[static_cast<std::size_t>(w)] = H[0] * op.Tr[0] + H[1] * op.Tr[1] + H[2] * op.Tr[2];
  }
  // The cells of the supercell and their h.n.
  std::vector<std::array<double, 3>> ncell;
  for (int a = 0; a < V[0]; ++a)
    for (int b = 0; b < V[1]; ++b)
      for (int c = 0; c < V[2]; ++c) ncell.push_back({double(a), double(b), double(c)});

  double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
  struct Atom_Sums {
    double X = 0.0, Y = 0.0, g = 0.0, e = 0.0, go = 0.0, eo = 0.0;
    std::array<double, run::NAT_P + 1> dX{}, dY{};
  };
  std::vector<Atom_Sums> sums(static_cast<std::size_t>(natm));
  std::vector<Wave_Term> waves;
  const auto& atom_species = pat.Atom_Species;
  for (int j = 0; j < natm; ++j) {
    run::Atom_Record& a = m.atom(iat0 + j + 1);
    run::Param_Slot& mp = a.slot(Atom_Column::Mphas);
    if (mp.number != 0) mp.value -= std::trunc(mp.value);
    Atom_Sums& S = sums[static_cast<std::size_t>(j)];
    int sp = 0;
    if (static_cast<int>(atom_species.size()) > iat0 + j) sp = atom_species[static_cast<std::size_t>(iat0 + j)][0];
    double f = 1.0, fpp = 0.0;
    if (sp >= 1) Atom_Form_Factor(rc, ipat, iph, sp, ss, f, fpp);
    const double tiso = std::exp(-static_cast<double>(a.P(Atom_Column::Biso)) * ss);
    const double occ = a.P(Atom_Column::Occ);
    S.go = tiso * f;
    S.eo = tiso * fpp;
    S.g = occ * S.go;
    S.e = occ * S.eo;
    const std::array<double, 3> r{a.P(Atom_Column::X), a.P(Atom_Column::Y), a.P(Atom_Column::Z)};
    std::array<double, 6> beta{};
    for (int b = 0; b < 6; ++b) beta[static_cast<std::size_t>(b)] = a.P(Atom_Column::Beta11 + b);
    const bool with_betas = a.N_t == 2 || a.N_t == 3;
    const int nki = std::clamp(a.Nki, 0, 6);
    for (int w = 0; w < nsym; ++w) {
      const auto& q = hr[static_cast<std::size_t>(w)];
      const double phi = two_pi * (q[0] * r[0] + q[1] * r[1] + q[2] * r[2] + ht[static_cast<std::size_t>(w)]);
      const std::array<double, 6> bq{q[0] * q[0], q[1] * q[1], q[2] * q[2],
                                     2.0 * q[0] * q[1], 2.0 * q[0] * q[2], 2.0 * q[1] * q[2]};
      double ex = 0.0;
      for (std::size_t b = 0; b < 6; ++b) ex += beta[b] * bq[b];
      const double W = std::exp(-ex) / (cells * icent);
      // The waves of the atom on this operator.
      waves.clear();
      const run::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(w)];
      for (int wq = 1; wq <= nki; ++wq) {
        const int set = a.Dep[static_cast<std::size_t>(wq - 1)];
        if (set < 1 || set > ph.DepMat) continue;  // a wave without a displacement set is not used
        Wave_Term t;
        t.slot = first_wave_slot + 7 * (wq - 1);
        const int kv = a.Dvek[static_cast<std::size_t>(wq - 1)];
        if (kv >= 1 && kv <= static_cast<int>(ph.Vectors.size()))
          for (std::size_t c = 0; c < 3; ++c) t.k[c] = ph.Vectors[static_cast<std::size_t>(kv - 1)].K[c];
        DMat M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        double dep_phase = 0.0;
        if (w > 0) {
          const std::size_t s = static_cast<std::size_t>(set - 1);
          M = s < op.Dep_Codes.size() ? rotation_of(op.Dep_Codes[s]) : DMat{};
          dep_phase = s < op.Dep_Phases.size() ? op.Dep_Phases[s] : 0.0;
        } else {
          const std::size_t s = static_cast<std::size_t>(set - 1);
          dep_phase = s < op.Dep_Phases.size() ? op.Dep_Phases[s] : 0.0;
        }
        for (std::size_t c = 0; c < 3; ++c) {
          const double G = H[0] * M[0][c] + H[1] * M[1][c] + H[2] * M[2][c];
          t.g[c] = G / cell[c];
          t.alpha += t.g[c] * a.P_at(t.slot + static_cast<int>(c));
          t.beta += t.g[c] * a.P_at(t.slot + 3 + static_cast<int>(c));
        }
        t.psi = two_pi * (a.P_at(t.slot + 6) + dep_phase);
        t.psi_partner = t.psi - two_pi * (t.k[0] + t.k[1] + t.k[2]);
        waves.push_back(t);
      }
      // One term (sign +1) or its centric partner (-1): the phase and, with
      // derivatives, dPhi by the positions and the wave parameters.
      auto add_term = [&](double sign, double hn, const std::array<double, 3>& n) {
        double Phi = sign * phi + two_pi * hn;
        for (const Wave_Term& t : waves) {
          const double th = two_pi * (t.k[0] * n[0] + t.k[1] * n[1] + t.k[2] * n[2]);
          const double arg = th + (sign > 0 ? t.psi : t.psi_partner);
          Phi += sign * two_pi * (t.alpha * std::cos(arg) + t.beta * std::sin(arg));
        }
        const double cs = W * std::cos(Phi), sn = W * std::sin(Phi);
        S.X += cs;
        S.Y += sn;
        if (!deriv) return;
        // A parameter acting through the phase: dX = -W sin(Phi) dPhi, dY = W cos(Phi) dPhi.
        auto through_phase = [&](int slot, double dphi) {
          S.dX[static_cast<std::size_t>(slot)] -= sn * dphi;
          S.dY[static_cast<std::size_t>(slot)] += cs * dphi;
        };
        for (int c = 0; c < 3; ++c) through_phase(1 + c, sign * two_pi * q[static_cast<std::size_t>(c)]);
        if (with_betas)
          for (int b = 0; b < 6; ++b) {
            S.dX[static_cast<std::size_t>(13 + b)] -= bq[static_cast<std::size_t>(b)] * cs;
            S.dY[static_cast<std::size_t>(13 + b)] -= bq[static_cast<std::size_t>(b)] * sn;
          }
        for (const Wave_Term& t : waves) {
          const double th = two_pi * (t.k[0] * n[0] + t.k[1] * n[1] + t.k[2] * n[2]);
          const double arg = th + (sign > 0 ? t.psi : t.psi_partner);
          const double ca = std::cos(arg), sa_ = std::sin(arg);
          for (int c = 0; c < 3; ++c) {
            through_phase(t.slot + c, sign * two_pi * t.g[static_cast<std::size_t>(c)] * ca);
            through_phase(t.slot + 3 + c, sign * two_pi * t.g[static_cast<std::size_t>(c)] * sa_);
          }
          through_phase(t.slot + 6, sign * two_pi * two_pi * (t.beta * ca - t.alpha * sa_));
        }
      };
      for (const auto& n : ncell) {
        const double hn = H[0] * n[0] + H[1] * n[1] + H[2] * n[2];
        add_term(1.0, hn, n);
        if (partner) add_term(-1.0, hn, n);
      }
    }
    sa += S.g * S.X;
    sb += S.e * S.Y;
    sc += S.g * S.Y;
    sd += S.e * S.X;
  }

  const auto R = static_cast<std::size_t>(iref), P = static_cast<std::size_t>(ipat);
  if (pp.Irf == 3 || pp.Irf == -4) {
    sa += arr.ASFA(R, P);
    sc += arr.BSFA(R, P);
  }
  const double A = sa - sb, B = sc + sd;
  if (pp.Irf != 3 && pp.Irf != -4) {
    arr.ASFA(R, P) = static_cast<float>(A);
    arr.BSFA(R, P) = static_cast<float>(B);
  }
  const bool exact = Exact_Case(rc, ipat, iph);
  const double Q = exact ? A * A + B * B : sa * sa + sb * sb + sc * sc + sd * sd;
  if (pat.Fou != 0 || m.Rpa == -1) arr.FHASEN(R, P) = Structure_Factor_Phase(A, B);
  if (!deriv) return static_cast<float>(Q);

  for (int j = 0; j < natm; ++j) {
    const run::Atom_Record& a = m.atom(iat0 + j + 1);
    const Atom_Sums& S = sums[static_cast<std::size_t>(j)];
    auto D = [&](double dX, double dY, double g, double e) {
      const double da = g * dX, db = e * dY, dc = g * dY, dd = e * dX;
      if (exact) return 2.0 * (A * (da - db) + B * (dc + dd));
      return 2.0 * (sa * da + sb * db + sc * dc + sd * dd);
    };
    auto add = [&](int slot, double d) {
      const run::Param_Slot& ps = a.slot_at(slot);
      if (ps.number == 0) return;
      arr.DERIV(ps.number) += static_cast<float>(d * ps.code);
    };
    for (int c = 1; c <= 3; ++c)
      add(c, D(S.dX[static_cast<std::size_t>(c)], S.dY[static_cast<std::size_t>(c)], S.g, S.e));
    add(4, D(-ss * S.X, -ss * S.Y, S.g, S.e));
    add(5, D(S.X, S.Y, S.go, S.eo));
    if (a.N_t == 2 || a.N_t == 3)
      for (int slot = 13; slot <= 18; ++slot)
        add(slot, D(S.dX[static_cast<std::size_t>(slot)], S.dY[static_cast<std::size_t>(slot)], S.g, S.e));
    for (int wq = 1; wq <= std::clamp(a.Nki, 0, 6); ++wq)
      for (int slot = first_wave_slot + 7 * (wq - 1); slot < first_wave_slot + 7 * wq; ++slot)
        add(slot, D(S.dX[static_cast<std::size_t>(slot)], S.dY[static_cast<std::size_t>(slot)], S.g, S.e));
  }
  return static_cast<float>(Q);
}

}  // namespace engine::structure_factors
