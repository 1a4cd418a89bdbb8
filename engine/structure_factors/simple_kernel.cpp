#include "engine/structure_factors/simple_kernel.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/model/flag_codes.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::structure_factors {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// f and f'' of species sp in pattern p for a phase of radiation kind jtyp:
// the user's table (linear, its end values beyond it) when the pattern
// gives tables, else the four Gaussians and the constant; electrons take
// the Mott-Bethe form.
void form_factor(const model::Pattern_Record& pat, int jtyp, int sp, double s2, double& f, double& fpp) {
  f = 1.0;
  fpp = 0.0;
  if (sp < 1 || sp > model::N_SPE) return;
  const model::Species_Record& s = pat.Species[static_cast<std::size_t>(sp - 1)];
  fpp = s.Dfpp;
  if (pat.Nsc < 0 && sp <= std::abs(pat.Nsc) && s.User_FF_Count > 0) {
    const int n = std::min(s.User_FF_Count, model::N_FORM);
    const float x = 2000.0f * std::sqrt(static_cast<float>(s2));
    const std::span<const float> X(s.User_FF_X.data(), static_cast<std::size_t>(n));
    double v;
    if (x <= X[0]) {
      v = s.Coef[0];
    } else if (x >= X[static_cast<std::size_t>(n - 1)]) {
      v = s.Coef[static_cast<std::size_t>(n - 1)];
    } else {
      const auto i = static_cast<std::size_t>(std::clamp(orbelin::math::Locate_Sorted(X, n, x), 1, n - 1) - 1);
      v = (x - X[i]) * ((s.Coef[i + 1] - s.Coef[i]) / (X[i + 1] - X[i])) + s.Coef[i];
    }
    f = v + s.Dfp;
    return;
  }
  const auto& c = s.Coef;
  double fx = c[8];
  for (std::size_t i = 0; i < 4; ++i) fx += static_cast<double>(c[2 * i]) * std::exp(-static_cast<double>(c[2 * i + 1]) * s2);
  f = std::abs(jtyp) == 4 ? 0.023934 * (static_cast<double>(c[10]) - fx) / s2 : fx + s.Dfp;
}

// The sums of one atom over its operators: C = sum T cos phi, S = sum T
// sin phi and, for the derivatives, their derivatives by x, y, z and the
// six beta coefficients.
struct Atom_Sums {
  double C = 0.0, S = 0.0;
  std::array<double, 9> dC{}, dS{};
};

// Rotated indices h R and the translation product h . t of an operator.
struct Rotated {
  double h[3];
  double ht;
};

// The work areas of the kernel, kept for the run.
struct Simple_Kernel_Work {
  std::vector<Atom_Sums> sums;
  std::vector<std::array<double, 2>> weights;  // f D and f'' D per atom
  std::vector<Rotated> ops;
};

}  // namespace

float StrFac_Jbt0_B(run::Run_Context& rc, int p, int r, int phase, const orbelin::Vec3F& h, float s2f,
                    bool derivatives) {
  model::PCR_Model& m = rc.Model;
  auto& arr = rc.Arrays;
  const model::Phase_Record& ph = m.phase(phase);
  const model::Pattern_Record& pat = m.pattern(p);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(phase, p);
  const int nsym = std::min(ph.Nsym, static_cast<int>(ph.Operators.size()));
  const int natm = std::max(ph.Nat, 0), iat0 = m.atoms_before(phase);
  const bool sine = ph.Cen == 1;
  const bool deriv = derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !ph.No_Atom_Refinement;
  const double s2 = s2f;
  const double hh[3] = {h[0], h[1], h[2]};
  const auto& species = pat.Atom_Species;

  // Rotated indices h R and translation products h . t of the operators.
  Simple_Kernel_Work& work = rc.State<Simple_Kernel_Work>();
  const int nops = std::max(nsym, 0);
  work.ops.resize(static_cast<std::size_t>(nops));
  for (int k = 0; k < nops; ++k) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(k)];
    Rotated& o = work.ops[static_cast<std::size_t>(k)];
    orbelin::Mat3I R{};
    if (op.Rot_Code != 0 && std::abs(op.Rot_Code) <= static_cast<int>(orbelin::symmetry::Reference_Rotations.size())) {
      R = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(op.Rot_Code) - 1)];
      if (op.Rot_Code < 0)
        for (auto& row : R)
          for (int& v : row) v = -v;
    }
    for (std::size_t j = 0; j < 3; ++j)
      o.h[j] = hh[0] * R[0][j] + hh[1] * R[1][j] + hh[2] * R[2][j];
    o.ht = hh[0] * op.Tr[0] + hh[1] * op.Tr[1] + hh[2] * op.Tr[2];
  }

  // A' = sum f Occ D a, B' = sum f Occ D b, A'' and B'' with f''.
  double Ap = 0.0, Bp = 0.0, App = 0.0, Bpp = 0.0;
  std::vector<Atom_Sums>& sums = work.sums;
  sums.assign(static_cast<std::size_t>(natm), {});
  std::vector<std::array<double, 2>>& fo = work.weights;
  fo.assign(static_cast<std::size_t>(natm), {});
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    int sp = 0;
    if (static_cast<int>(species.size()) > iat0 + j) sp = species[static_cast<std::size_t>(iat0 + j)][0];
    double f = 1.0, fpp = 0.0;
    if (sp >= 1) form_factor(pat, pp.Jtyp, sp, s2, f, fpp);
    const double D = std::exp(-static_cast<double>(a.P(model::Atom_Column::Biso)) * s2);
    fo[static_cast<std::size_t>(j)] = {f * D, fpp * D};
    // The operators of the atom: the identity, then In + 1 .. Fin (all of
    // them when either is 0).
    int first = a.In, last = a.Fin;
    if (first == 0 || last == 0) {
      first = 1;
      last = nsym;
    }
    if (last < first || nops < 1) continue;
    const double x[3] = {a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)};
    const double b[6] = {a.P(model::Atom_Column::Beta11), a.P(model::Atom_Column::Beta22), a.P(model::Atom_Column::Beta33), a.P(model::Atom_Column::Beta12), a.P(model::Atom_Column::Beta13), a.P(model::Atom_Column::Beta23)};
    Atom_Sums& s = sums[static_cast<std::size_t>(j)];
    auto term = [&](const Rotated& o) {
      const double* q = o.h;
      const double arg = q[0] * x[0] + q[1] * x[1] + q[2] * x[2] + o.ht;
      const double phi = kTwoPi * (arg - std::floor(arg));
      const double T = std::exp(-(b[0] * q[0] * q[0] + b[1] * q[1] * q[1] + b[2] * q[2] * q[2] +
                                  2.0 * (b[3] * q[0] * q[1] + b[4] * q[0] * q[2] + b[5] * q[1] * q[2])));
      const double c = T * std::cos(phi), sn = T * std::sin(phi);
      s.C += c;
      if (sine) s.S += sn;
      if (!deriv) return;
      const double qq[6] = {q[0] * q[0], q[1] * q[1], q[2] * q[2], q[0] * q[1], q[0] * q[2], q[1] * q[2]};
      for (std::size_t u = 0; u < 3; ++u) {
        s.dC[u] -= kTwoPi * sn * q[u];
        if (sine) s.dS[u] += kTwoPi * c * q[u];
      }
      for (std::size_t u = 0; u < 6; ++u) {
        const double w = u < 3 ? 1.0 : 2.0;
        s.dC[3 + u] -= w * c * qq[u];
        if (sine) s.dS[3 + u] -= w * sn * qq[u];
      }
    };
    term(work.ops[0]);
    for (int k = first + 1; k <= std::min(last, nops); ++k) term(work.ops[static_cast<std::size_t>(k - 1)]);
    const double occ = a.P(model::Atom_Column::Occ);
    Ap += f * occ * D * s.C;
    Bp += f * occ * D * s.S;
    App += fpp * occ * D * s.C;
    Bpp += fpp * occ * D * s.S;
  }

  // F = (A' - B'') + i (A'' + B'), times the phase's factor when stored.
  const double fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  if (pp.Irf == model::irf::Structure_Factor_List || pp.Irf == model::irf::Integrated_Stored) {
    Ap += arr.ASFA(R, P) / fmult;
    Bp += arr.BSFA(R, P) / fmult;
  } else {
    arr.ASFA(R, P) = static_cast<float>((Ap - Bpp) * fmult);
    arr.BSFA(R, P) = static_cast<float>((App + Bp) * fmult);
  }
  const double Fr = Ap - Bpp, Fi = App + Bp;
  // The Friedel average, or |F(h)|^2 for single integrated reflections.
  const bool exact = std::abs(pp.Irf) == model::irf::Integrated && std::abs(pp.Itypdata) < 2;
  const double S = exact ? Fr * Fr + Fi * Fi : Ap * Ap + Bp * Bp + App * App + Bpp * Bpp;
  const double f2mult = ph.Mult_Int != 0 ? ph.Mult_Int : 1;
  if (pat.Fou != 0 || m.Rpa == -1) {
    // The phase of F in [0, 2 pi); 0 or pi for a modulus below sqrt(1e-5).
    const bool tiny = Fr * Fr + Fi * Fi < 1.0e-5;
    double psi = tiny ? (Fr < 0.0 ? 3.141592653589793 : 0.0) : std::atan2(Fi, Fr);
    arr.FHASEN(R, P) = static_cast<float>(psi < 0.0 ? psi + kTwoPi : psi);
  }
  if (!deriv) return static_cast<float>(S * f2mult);

  // dS of one parameter from dC, dS of the atom and its weights g (f) and e (f'').
  auto dS = [&](double dc, double ds, double g, double e) {
    const double dAp = g * dc, dBp = g * ds, dApp = e * dc, dBpp = e * ds;
    if (exact) return 2.0 * (Fr * (dAp - dBpp) + Fi * (dApp + dBp));
    return 2.0 * (Ap * dAp + Bp * dBp + App * dApp + Bpp * dBpp);
  };
  auto add = [&](const model::Atom_Record& a, model::Atom_Column column, double d) {
    const model::Param_Slot& ps = a.slot(column);
    if (ps.number == 0) return;
    // Times the place's multiplier: the derivative by the parameter p of
    // x = x0 + m p, as the nuclear kernel and the profile form it.
    arr.DERIV(ps.number) += static_cast<float>(d * f2mult * ps.code);
  };
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    const Atom_Sums& s = sums[static_cast<std::size_t>(j)];
    const double occ = a.P(model::Atom_Column::Occ);
    const double g = fo[static_cast<std::size_t>(j)][0] * occ, e = fo[static_cast<std::size_t>(j)][1] * occ;
    for (int k = 0; k < 3; ++k) add(a, model::Atom_Column::X + k, dS(s.dC[static_cast<std::size_t>(k)], s.dS[static_cast<std::size_t>(k)], g, e));
    add(a, model::Atom_Column::Biso, dS(-s2 * s.C, -s2 * s.S, g, e));
    add(a, model::Atom_Column::Occ, dS(s.C, s.S, fo[static_cast<std::size_t>(j)][0], fo[static_cast<std::size_t>(j)][1]));
    if (a.N_t > 1)
      for (int u = 0; u < 6; ++u)
        add(a, model::Atom_Column::Beta11 + u, dS(s.dC[static_cast<std::size_t>(3 + u)], s.dS[static_cast<std::size_t>(3 + u)], g, e));
  }
  return static_cast<float>(S * f2mult);
}

}  // namespace engine::structure_factors
