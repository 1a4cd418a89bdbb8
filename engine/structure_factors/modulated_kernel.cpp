#include "engine/structure_factors/modulated_kernel.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/object_sums.h"
#include "engine/structure_factors/objects.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::structure_factors {

using model::Atom_Column;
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

std::array<int, 3> Modulation_Supercell(const model::Phase_Record& ph) {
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

namespace {

// What every atom of one reflection shares: the unrotated indices, the
// supercell (its multiplicities and cells), the rotated indices h R_w and
// phases h.t_w of the operators, the cell lengths and the switches.
struct Reflection_Frame {
  std::array<double, 3> H{};
  double cells = 1.0;
  std::vector<std::array<double, 3>> hr;
  std::vector<double> ht;
  std::vector<std::array<double, 3>> ncell;
  std::array<float, 3> lengths{};
  int nsym = 0, icent = 1;
  bool partner = false, deriv = false;
};

// The sums of one atom over the operators and the supercell: X, Y the
// cosine and sine sums weighted by T_w (times the real part FR of an object
// atom's factor), XI, YI those weighted by the imaginary part FI (objects
// only), with their derivatives by every slot of the atom; g, e the atom's
// scattering weights Occ T_iso f' and Occ T_iso f'' (go, eo without Occ).
struct Atom_Sums {
  double X = 0.0, Y = 0.0, XI = 0.0, YI = 0.0, g = 0.0, e = 0.0, go = 0.0, eo = 0.0;
  std::array<double, model::NAT_P + 1> dX{}, dY{}, dXI{}, dYI{};
};

// The waves of atom a on operator w of the phase.
void atom_waves(const model::Phase_Record& ph, const model::Atom_Record& a, const Reflection_Frame& fr, int w,
                std::vector<Wave_Term>& waves) {
  waves.clear();
  const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(w)];
  for (int wq = 1; wq <= std::clamp(a.Nki, 0, 6); ++wq) {
    const int set = a.Dep[static_cast<std::size_t>(wq - 1)];
    if (set < 1 || set > ph.DepMat) continue;  // a wave without a displacement set is not used
    Wave_Term t;
    t.slot = first_wave_slot + 7 * (wq - 1);
    const int kv = a.Dvek[static_cast<std::size_t>(wq - 1)];
    if (kv >= 1 && kv <= static_cast<int>(ph.Vectors.size()))
      for (std::size_t c = 0; c < 3; ++c) t.k[c] = ph.Vectors[static_cast<std::size_t>(kv - 1)].K[c];
    const std::size_t s = static_cast<std::size_t>(set - 1);
    DMat M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (w > 0) M = s < op.Dep_Codes.size() ? rotation_of(op.Dep_Codes[s]) : DMat{};
    const double dep_phase = s < op.Dep_Phases.size() ? op.Dep_Phases[s] : 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
      const double G = fr.H[0] * M[0][c] + fr.H[1] * M[1][c] + fr.H[2] * M[2][c];
      t.g[c] = G / fr.lengths[c];
      t.alpha += t.g[c] * a.P_at(t.slot + static_cast<int>(c));
      t.beta += t.g[c] * a.P_at(t.slot + 3 + static_cast<int>(c));
    }
    t.psi = two_pi * (a.P_at(t.slot + 6) + dep_phase);
    t.psi_partner = t.psi - two_pi * (t.k[0] + t.k[1] + t.k[2]);
    waves.push_back(t);
  }
}

// The weights of one operator: T_w FR and T_w FI over V ICENT (an ordinary
// atom: T_w and 0), the factors of the betas' derivatives and, for an
// object atom with derivatives, those of its own columns.
struct Operator_Weights {
  double WR = 0.0, WI = 0.0, T = 0.0;
  std::array<double, 6> bq{};
  std::array<double, 64> dfr{}, dfi{};
};

// The sums of atom iat (species sp of the pattern) of phase iph.
void atom_sums(Run_Context& rc, const Reflection_Frame& fr, int ipat, int iph, int iat, int sp, float ss,
               Atom_Sums& S) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  model::Atom_Record& a = m.atom(iat);
  model::Param_Slot& mp = a.slot(Atom_Column::Mphas);
  if (mp.number != 0) mp.value -= std::trunc(mp.value);
  // An object atom's factor belongs to each operator: its f' is 1.
  const bool object = sp < 0;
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
  const bool with_betas = a.N_t == 2 || a.N_t == 3 || a.N_t == 5;
  std::vector<Wave_Term> waves;
  Operator_Weights ow;
  for (int w = 0; w < fr.nsym; ++w) {
    const auto& q = fr.hr[static_cast<std::size_t>(w)];
    const double phi = two_pi * (q[0] * r[0] + q[1] * r[1] + q[2] * r[2] + fr.ht[static_cast<std::size_t>(w)]);
    ow.bq = {q[0] * q[0], q[1] * q[1], q[2] * q[2], 2.0 * q[0] * q[1], 2.0 * q[0] * q[2], 2.0 * q[1] * q[2]};
    double ex = 0.0;
    for (std::size_t b = 0; b < 6; ++b) ex += beta[b] * ow.bq[b];
    ow.T = std::exp(-ex) / (fr.cells * fr.icent);
    double FR = 1.0, FI = 0.0;
    if (object)
      Object_Form_Factor(rc, ipat, iph, sp, iat, ss, orbelin::Vec3{q[0], q[1], q[2]}, FR, FI,
                         fr.deriv ? &ow.dfr : nullptr, fr.deriv ? &ow.dfi : nullptr);
    ow.WR = ow.T * FR;
    ow.WI = ow.T * FI;
    atom_waves(ph, a, fr, w, waves);
    // One term (sign +1) or its centric partner (-1): the phase and, with
    // derivatives, dPhi by the positions and the wave parameters.
    auto add_term = [&](double sign, double hn, const std::array<double, 3>& n) {
      double Phi = sign * phi + two_pi * hn;
      for (const Wave_Term& t : waves) {
        const double th = two_pi * (t.k[0] * n[0] + t.k[1] * n[1] + t.k[2] * n[2]);
        const double arg = th + (sign > 0 ? t.psi : t.psi_partner);
        Phi += sign * two_pi * (t.alpha * std::cos(arg) + t.beta * std::sin(arg));
      }
      const double cp = std::cos(Phi), sp_ = std::sin(Phi);
      const double cs = ow.WR * cp, sn = ow.WR * sp_, csi = ow.WI * cp, sni = ow.WI * sp_;
      S.X += cs;
      S.Y += sn;
      S.XI += csi;
      S.YI += sni;
      if (!fr.deriv) return;
      // A parameter acting through the phase: dX = -W sin(Phi) dPhi, dY = W cos(Phi) dPhi.
      auto through_phase = [&](int slot, double dphi) {
        const auto k = static_cast<std::size_t>(slot);
        S.dX[k] -= sn * dphi;
        S.dY[k] += cs * dphi;
        S.dXI[k] -= sni * dphi;
        S.dYI[k] += csi * dphi;
      };
      for (int c = 0; c < 3; ++c) through_phase(1 + c, sign * two_pi * q[static_cast<std::size_t>(c)]);
      if (with_betas)
        for (int b = 0; b < 6; ++b) {
          const auto k = static_cast<std::size_t>(13 + b);
          const double f_b = ow.bq[static_cast<std::size_t>(b)];
          S.dX[k] -= f_b * cs;
          S.dY[k] -= f_b * sn;
          S.dXI[k] -= f_b * csi;
          S.dYI[k] -= f_b * sni;
        }
      if (object)
        for (std::size_t c = 0; c < Object_Columns; ++c) {
          const std::size_t k = static_cast<std::size_t>(model::Slot_Number(Atom_Column::FF)) + c;
          S.dX[k] += ow.T * ow.dfr[k - 1] * cp;
          S.dY[k] += ow.T * ow.dfr[k - 1] * sp_;
          S.dXI[k] += ow.T * ow.dfi[k - 1] * cp;
          S.dYI[k] += ow.T * ow.dfi[k - 1] * sp_;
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
    for (const auto& n : fr.ncell) {
      const double hn = fr.H[0] * n[0] + fr.H[1] * n[1] + fr.H[2] * n[2];
      add_term(1.0, hn, n);
      if (fr.partner) add_term(-1.0, hn, n);
    }
  }
}

// The frame of reflection h of phase iph.
Reflection_Frame reflection_frame(const model::PCR_Model& m, int ipat, int iph, int nsym, int icent,
                                  const orbelin::Vec3F& hf, bool deriv) {
  const model::Phase_Record& ph = m.phase(iph);
  Reflection_Frame fr;
  fr.nsym = std::clamp(nsym, 0, static_cast<int>(ph.Operators.size()));
  fr.icent = icent;
  fr.partner = icent == 2;
  fr.deriv = deriv;
  fr.H = {hf[0], hf[1], hf[2]};
  const std::array<int, 3> V = Modulation_Supercell(ph);
  fr.cells = static_cast<double>(V[0]) * V[1] * V[2];
  const auto& cell = m.phase_pattern(iph, ipat).Phase_Cell;
  fr.lengths = {cell[0], cell[1], cell[2]};
  // The operators: h R_w and h.t_w (operator 1 the identity).
  fr.hr.resize(static_cast<std::size_t>(fr.nsym));
  fr.ht.assign(static_cast<std::size_t>(fr.nsym), 0.0);
  for (int w = 0; w < fr.nsym; ++w) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(w)];
    const DMat R = w == 0 ? DMat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} : rotation_of(op.Rot_Code);
    for (std::size_t j = 0; j < 3; ++j)
      fr.hr[static_cast<std::size_t>(w)][j] = fr.H[0] * R[0][j] + fr.H[1] * R[1][j] + fr.H[2] * R[2][j];
    if (w > 0) fr.ht[static_cast<std::size_t>(w)] = fr.H[0] * op.Tr[0] + fr.H[1] * op.Tr[1] + fr.H[2] * op.Tr[2];
  }
  // The cells of the supercell.
  for (int a = 0; a < V[0]; ++a)
    for (int b = 0; b < V[1]; ++b)
      for (int c = 0; c < V[2]; ++c) fr.ncell.push_back({double(a), double(b), double(c)});
  return fr;
}

}  // namespace

float StrFac_Jbt15(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                   const orbelin::Vec3F& hf, float ss, bool derivatives) {
  model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(ipat);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  natm = std::max(natm, 0);
  const bool deriv = derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && natm >= 1;
  const Reflection_Frame fr = reflection_frame(m, ipat, iph, nsym, icent, hf, deriv);

  // The four phase sums: a = sum g X, b = sum (e Y + g YI), c = sum g Y,
  // d = sum (e X + g XI); F(h) = (a - b) + i (c + d).
  double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
  std::vector<Atom_Sums> sums(static_cast<std::size_t>(natm));
  const auto& atom_species = pat.Atom_Species;
  for (int j = 0; j < natm; ++j) {
    Atom_Sums& S = sums[static_cast<std::size_t>(j)];
    int sp = 0;
    if (static_cast<int>(atom_species.size()) > iat0 + j) sp = atom_species[static_cast<std::size_t>(iat0 + j)][0];
    atom_sums(rc, fr, ipat, iph, iat0 + j + 1, sp, ss, S);
    sa += S.g * S.X;
    sb += S.e * S.Y + S.g * S.YI;
    sc += S.g * S.Y;
    sd += S.e * S.X + S.g * S.XI;
  }

  const auto R = static_cast<std::size_t>(iref), P = static_cast<std::size_t>(ipat);
  if (pp.Irf == model::irf::Structure_Factor_List || pp.Irf == model::irf::Integrated_Stored) {
    sa += arr.ASFA(R, P);
    sc += arr.BSFA(R, P);
  }
  const double A = sa - sb, B = sc + sd;
  if (pp.Irf != model::irf::Structure_Factor_List && pp.Irf != model::irf::Integrated_Stored) {
    arr.ASFA(R, P) = static_cast<float>(A);
    arr.BSFA(R, P) = static_cast<float>(B);
  }
  const bool exact = Exact_Case(rc, ipat, iph);
  const double Q = exact ? A * A + B * B : sa * sa + sb * sb + sc * sc + sd * sd;
  if (pat.Fou != 0 || m.Rpa == -1) arr.FHASEN(R, P) = Structure_Factor_Phase(A, B);
  if (!deriv) return static_cast<float>(Q);

  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    const Atom_Sums& S = sums[static_cast<std::size_t>(j)];
    // The derivative of the result by a change (dX, dY, dXI, dYI) of the
    // atom's sums with its weights g, e.
    auto D = [&](double dX, double dY, double dXI, double dYI, double g, double e) {
      const double da = g * dX, db = e * dY + g * dYI, dc = g * dY, dd = e * dX + g * dXI;
      if (exact) return 2.0 * (A * (da - db) + B * (dc + dd));
      return 2.0 * (sa * da + sb * db + sc * dc + sd * dd);
    };
    // Times the place's multiplier, as the nuclear kernel takes it.
    auto add = [&](int slot) {
      const model::Param_Slot& ps = a.slot_at(slot);
      if (ps.number == 0) return;
      const auto k = static_cast<std::size_t>(slot);
      arr.DERIV(ps.number) += static_cast<float>(D(S.dX[k], S.dY[k], S.dXI[k], S.dYI[k], S.g, S.e) * ps.code);
    };
    for (int c = 1; c <= 3; ++c) add(c);
    if (const model::Param_Slot& b = a.slot(Atom_Column::Biso); b.number != 0)
      arr.DERIV(b.number) += static_cast<float>(D(-ss * S.X, -ss * S.Y, -ss * S.XI, -ss * S.YI, S.g, S.e) * b.code);
    if (const model::Param_Slot& o = a.slot(Atom_Column::Occ); o.number != 0)
      arr.DERIV(o.number) += static_cast<float>(D(S.X, S.Y, S.XI, S.YI, S.go, S.eo) * o.code);
    if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5)
      for (int slot = 13; slot <= 18; ++slot) add(slot);
    const int ff = model::Slot_Number(Atom_Column::FF);
    if (static_cast<int>(atom_species.size()) > iat0 + j && atom_species[static_cast<std::size_t>(iat0 + j)][0] < 0)
      for (int slot = ff; slot < ff + static_cast<int>(Object_Columns); ++slot) add(slot);
    for (int wq = 1; wq <= std::clamp(a.Nki, 0, 6); ++wq)
      for (int slot = first_wave_slot + 7 * (wq - 1); slot < first_wave_slot + 7 * wq; ++slot) add(slot);
  }
  return static_cast<float>(Q);
}

}  // namespace engine::structure_factors
