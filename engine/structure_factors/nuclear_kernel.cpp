#include "engine/structure_factors/nuclear_kernel.h"

#include <cmath>

#include "engine/model/flag_codes.h"
#include "engine/structure_factors/object_sums.h"
#include "engine/structure_factors/objects.h"
#include "engine/structure_factors/species.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::structure_factors {

namespace sf = orbelin::structurefactors;
using run::Run_Context;

namespace {

constexpr double two_pi = 6.283185307179586;

// The work areas of one call, kept for the run: the atoms of one operator
// group in columns, their sums, and per atom of the phase its weights and
// sums.
constexpr std::size_t kObjectColumns = Object_Columns;

template <class Real>
struct Work {
  std::vector<Real> x, y, z;
  std::array<std::vector<Real>, 6> beta;
  std::vector<Real> c, s;
  std::array<std::vector<Real>, 9> g, h;
  std::vector<int> members;  // phase atom (0-based) of each group entry
  std::vector<sf::Rotated_Index<Real>> ops;
  std::vector<orbelin::symmetry::Sym_Operator> phase_ops;
  // Per atom of the phase.
  std::vector<double> CR, SR, wg, we, fo, eo;  // sums, weights, weights without Occ
  std::vector<std::array<double, 9>> dC, dS;    // derivative sums
  // Object atoms: the sums of the imaginary part of their factor and the
  // derivative sums of all four by their form-factor columns.
  std::vector<double> CI, SI;
  std::vector<std::array<double, 9>> dCI, dSI;
  struct Object_Terms {
    std::array<double, kObjectColumns> dCR{}, dCI{}, dSR{}, dSI{};
  };
  std::vector<int> object_of;  // entry in objects of each atom, -1 none
  std::vector<Object_Terms> objects;
  std::vector<char> done;
  void size_group(std::size_t n) {
    for (auto* v : {&x, &y, &z, &c, &s}) v->resize(n);
    for (auto& v : beta) v.resize(n);
    for (auto& v : g) v.resize(n);
    for (auto& v : h) v.resize(n);
  }
  void size_phase(std::size_t n) {
    for (auto* v : {&CR, &SR, &wg, &we, &fo, &eo, &CI, &SI}) v->assign(n, 0.0);
    dC.assign(n, {});
    dS.assign(n, {});
    dCI.assign(n, {});
    dSI.assign(n, {});
    object_of.assign(n, -1);
    objects.clear();
    done.assign(n, 0);
  }
};

template <class Real>
Work<Real>& work_of(Run_Context& rc) {
  return rc.State<Work<Real>>();
}

const model::Species_Record* species_at(const model::Pattern_Record& p, int sp) {
  if (sp < 1 || sp > model::N_SPE) return nullptr;
  return &p.Species[static_cast<std::size_t>(sp - 1)];
}

}  // namespace

void Atom_Form_Factor(const Run_Context& rc, int ipat, int iph, int sp, float ss, double& f,
                      double& fpp) {
  const model::Pattern_Record& p = rc.Model.pattern(ipat);
  const model::Species_Record* s = species_at(p, sp);
  if (s == nullptr) {
    f = 1.0;
    fpp = 0.0;
    return;
  }
  if (p.Nsc < 0 && sp <= std::abs(p.Nsc) && s->User_FF_Count > 0) {
    float v = 1.0f;
    Interp_User_FormFactor(rc, ipat, 2000.0f * std::sqrt(ss), sp, v);
    f = static_cast<double>(v) + s->Dfp;
    fpp = s->Dfpp;
    return;
  }
  const auto& c = s->Coef;
  double fx = c[8];
  for (int i = 0; i < 4; ++i)
    fx += static_cast<double>(c[static_cast<std::size_t>(2 * i)]) *
          std::exp(-static_cast<double>(c[static_cast<std::size_t>(2 * i + 1)]) * ss);
  if (std::abs(rc.Model.phase_pattern(iph, ipat).Jtyp) == 4)
    f = 0.023934 * (static_cast<double>(c[10]) - fx) / static_cast<double>(ss);
  else
    f = fx + s->Dfp;
  fpp = s->Dfpp;
}

namespace {

// The phase's operators as rotations and translations (at most nsym).
template <class Real>
void phase_operators(const model::Phase_Record& ph, int nsym, Work<Real>& w) {
  w.phase_ops.resize(static_cast<std::size_t>(std::max(nsym, 0)));
  for (int k = 0; k < nsym; ++k) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(k)];
    w.phase_ops[static_cast<std::size_t>(k)] = {Operator_Rotation(op.Rot_Code), op.Tr};
  }
}

// The weights of every atom: g = f Occ T_iso, e = f'' Occ T_iso (and the
// same without the occupancy), the form factors formed once per species.
template <class Real>
void atom_weights(Run_Context& rc, int ipat, int iph, int natm, int iat0, float ss, Work<Real>& w) {
  const model::PCR_Model& m = rc.Model;
  double f_of[model::N_SPE + 1][2];
  bool f_made[model::N_SPE + 1] = {};
  const auto& atom_species = m.pattern(ipat).Atom_Species;
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    int sp = 0;
    if (static_cast<int>(atom_species.size()) > iat0 + j) sp = atom_species[static_cast<std::size_t>(iat0 + j)][0];
    double f = 1.0, fpp = 0.0;
    if (sp >= 1 && sp <= model::N_SPE) {
      if (!f_made[sp]) {
        Atom_Form_Factor(rc, ipat, iph, sp, ss, f_of[sp][0], f_of[sp][1]);
        f_made[sp] = true;
      }
      f = f_of[sp][0];
      fpp = f_of[sp][1];
    }
    const double tiso = std::exp(-static_cast<double>(a.P(model::Atom_Column::Biso)) * ss);
    w.fo[static_cast<std::size_t>(j)] = f * tiso;
    w.eo[static_cast<std::size_t>(j)] = fpp * tiso;
    w.wg[static_cast<std::size_t>(j)] = f * a.P(model::Atom_Column::Occ) * tiso;
    w.we[static_cast<std::size_t>(j)] = fpp * a.P(model::Atom_Column::Occ) * tiso;
  }
}

// The sums of the object atoms (negative species), operator by operator:
// their complex factor changes with the rotated indices.  Formed in double
// for both precisions of the kernel; the atoms are marked done.
template <class Real>
void object_sums(Run_Context& rc, int ipat, int iph, int nsym, int natm, int iat0, const orbelin::Vec3F& hkl,
                 float ss, bool sine, bool deriv, const Mode_Displacement* modes, Work<Real>& w) {
  const model::PCR_Model& m = rc.Model;
  const auto& atom_species = m.pattern(ipat).Atom_Species;
  const orbelin::Vec3 h{hkl[0], hkl[1], hkl[2]};
  Object_Atom_Sums o;
  for (int j = 0; j < natm; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int iat = iat0 + j + 1;
    if (static_cast<int>(atom_species.size()) < iat) continue;
    const int sp = atom_species[static_cast<std::size_t>(iat - 1)][0];
    if (sp >= 0) continue;
    w.done[J] = 1;
    const model::Atom_Record& a = m.atom(iat);
    int first = a.In, last = a.Fin;
    if (first == 0 || last == 0) {
      first = 1;
      last = nsym;
    }
    if (last < first || nsym < 1) continue;
    // The atom's reference position plus its displacement, as the point
    // atoms take it.
    orbelin::Vec3 x{a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)};
    if (modes != nullptr)
      for (std::size_t k = 0; k < 3; ++k) x[k] += modes->Disp[J][k];
    std::array<double, 6> beta{};
    for (int b = 0; b < 6; ++b) beta[static_cast<std::size_t>(b)] = a.P(model::Atom_Column::Beta11 + b);
    Object_Operator_Sums(rc, ipat, iph, sp, iat, w.phase_ops, first, last, x, beta, h, ss, sine, deriv, nullptr, o);
    w.CR[J] = o.CR;
    w.CI[J] = o.CI;
    w.SR[J] = o.SR;
    w.SI[J] = o.SI;
    w.dC[J] = o.dCR;
    w.dCI[J] = o.dCI;
    w.dS[J] = o.dSR;
    w.dSI[J] = o.dSI;
    w.object_of[J] = static_cast<int>(w.objects.size());
    w.objects.push_back({o.dFF[0], o.dFF[2], o.dFF[1], o.dFF[3]});
  }
}

// The cosine and sine sums of every atom (and their derivatives), group by
// group of atoms with the same operator range.
template <class Real>
void atom_sums(const model::PCR_Model& m, int nsym, int natm, int iat0, const orbelin::Vec3F& hkl, bool sine,
               bool deriv, const Mode_Displacement* modes, Work<Real>& w) {
  const Real h1 = static_cast<Real>(hkl[0]), h2 = static_cast<Real>(hkl[1]), h3 = static_cast<Real>(hkl[2]);
  const orbelin::Vec3T<Real> hr{h1, h2, h3};
  for (int j0 = 0; j0 < natm; ++j0) {
    if (w.done[static_cast<std::size_t>(j0)]) continue;
    const model::Atom_Record& a0 = m.atom(iat0 + j0 + 1);
    const int in = a0.In, fin = a0.Fin;
    w.members.clear();
    for (int j = j0; j < natm; ++j) {
      const model::Atom_Record& a = m.atom(iat0 + j + 1);
      if (w.done[static_cast<std::size_t>(j)] || a.In != in || a.Fin != fin) continue;
      w.done[static_cast<std::size_t>(j)] = 1;
      w.members.push_back(j);
    }
    int first = in, last = fin;
    if (first == 0 || last == 0) {
      first = 1;
      last = nsym;
    }
    if (last < first || nsym < 1) continue;  // these atoms contribute nothing
    w.ops.clear();
    w.ops.push_back(sf::Rotate_Index<Real>(hr, w.phase_ops[0]));
    for (int k = first + 1; k <= std::min(last, nsym); ++k)
      w.ops.push_back(sf::Rotate_Index<Real>(hr, w.phase_ops[static_cast<std::size_t>(k - 1)]));
    const std::size_t n = w.members.size();
    w.size_group(n);
    bool aniso = false;
    for (std::size_t i = 0; i < n; ++i) {
      const model::Atom_Record& a = m.atom(iat0 + w.members[i] + 1);
      if (modes != nullptr) {
        const orbelin::Vec3& d = modes->Disp[static_cast<std::size_t>(w.members[i])];
        w.x[i] = static_cast<Real>(static_cast<double>(a.P(model::Atom_Column::X)) + d[0]);
        w.y[i] = static_cast<Real>(static_cast<double>(a.P(model::Atom_Column::Y)) + d[1]);
        w.z[i] = static_cast<Real>(static_cast<double>(a.P(model::Atom_Column::Z)) + d[2]);
      } else {
        w.x[i] = static_cast<Real>(a.P(model::Atom_Column::X));
        w.y[i] = static_cast<Real>(a.P(model::Atom_Column::Y));
        w.z[i] = static_cast<Real>(a.P(model::Atom_Column::Z));
      }
      for (int b = 0; b < 6; ++b) {
        w.beta[static_cast<std::size_t>(b)][i] = static_cast<Real>(a.P(model::Atom_Column::Beta11 + b));
        aniso = aniso || a.P(model::Atom_Column::Beta11 + b) != 0.0f;
      }
    }
    sf::Atom_Block<Real> blk;
    blk.Count = static_cast<int>(n);
    blk.X = w.x.data();
    blk.Y = w.y.data();
    blk.Z = w.z.data();
    if (aniso)
      for (int b = 0; b < 6; ++b) blk.Beta[static_cast<std::size_t>(b)] = w.beta[static_cast<std::size_t>(b)].data();
    sf::Phase_Sum_Block<Real> out;
    out.C = w.c.data();
    if (sine) out.S = w.s.data();
    if (deriv)
      for (int b = 0; b < 9; ++b) {
        out.G[static_cast<std::size_t>(b)] = w.g[static_cast<std::size_t>(b)].data();
        if (sine) out.H[static_cast<std::size_t>(b)] = w.h[static_cast<std::size_t>(b)].data();
      }
    sf::Phase_Sums<Real>(w.ops, blk, out);
    for (std::size_t i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(w.members[i]);
      w.CR[j] = w.c[i];
      w.SR[j] = sine ? static_cast<double>(w.s[i]) : 0.0;
      if (deriv)
        for (std::size_t b = 0; b < 9; ++b) {
          w.dC[j][b] = w.g[b][i];
          w.dS[j][b] = sine ? static_cast<double>(w.h[b][i]) : 0.0;
        }
    }
  }
}

// The structure factor's real and imaginary parts and the four squares of
// its Friedel average.
struct Friedel_Terms {
  double A = 0.0, B = 0.0, P1 = 0.0, P2 = 0.0, P3 = 0.0, P4 = 0.0;
  bool exact = false;
};

// The derivatives by every refined coordinate, displacement and occupancy,
// added to DERIV.
template <class Real>
void atom_derivatives(Run_Context& rc, int natm, int iat0, float ss, double f2mult, const Friedel_Terms& q,
                      const Mode_Displacement* modes, const Work<Real>& w) {
  const model::PCR_Model& m = rc.Model;
  auto& arr = rc.Arrays;
  const double A = q.A, B = q.B, P1 = q.P1, P2 = q.P2, P3 = q.P3, P4 = q.P4;
  // D of one parameter from the derivatives of the four atom sums and the
  // atom's two weights.
  auto D = [&](double dCR, double dSR, double G, double E, double dCI = 0.0, double dSI = 0.0) {
    if (q.exact) {
      const double dA = G * (dCR - dSI) - E * (dSR + dCI), dB = E * (dCR - dSI) + G * (dSR + dCI);
      return 2.0 * (A * dA + B * dB);
    }
    const double dP1 = G * dCR - E * dCI, dP2 = G * dSI + E * dSR, dP3 = E * dCR + G * dCI,
                 dP4 = E * dSI - G * dSR;
    return 2.0 * (P1 * dP1 + P2 * dP2 + P3 * dP3 + P4 * dP4);
  };
  auto add = [&](const model::Atom_Record& a, model::Atom_Column column, double d) {
    const model::Param_Slot& ps = a.slot(column);
    if (ps.number == 0) return;
    // Times the place's multiplier: the derivative by the parameter of
    // x = x0 + m p (the convention of engine/results/shifts.h).
    arr.DERIV(ps.number) += static_cast<float>(d * f2mult * ps.code);
  };
  for (int j = 0; j < natm; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    const double g = w.wg[J], e = w.we[J];
    // A coordinate without a parameter of its own passes its derivative to
    // the modes that move the atom: per pair its three terms in coordinate
    // order, one entry of DERIV at a time (where the atom's pairs name
    // distinct parameters, the same sums as coordinate by coordinate).
    std::array<double, 3> to_modes{};
    std::array<bool, 3> passed{};
    for (int k = 0; k < 3; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const double dx =
          D(-two_pi * w.dC[J][K], two_pi * w.dS[J][K], g, e, -two_pi * w.dCI[J][K], two_pi * w.dSI[J][K]);
      if (modes == nullptr || a.slot(model::Atom_Column::X + k).number != 0) {
        add(a, model::Atom_Column::X + k, dx);
      } else {
        to_modes[K] = dx;
        passed[K] = true;
      }
    }
    if (modes != nullptr && (passed[0] || passed[1] || passed[2]))
      for (const Mode_Displacement::Pair& p : modes->Pairs(J)) {
        float& out = arr.DERIV(p.Number);
        // Multiplications by 1 are exact: skipped, the same terms.
        if (f2mult == 1.0 && p.Mult == 1.0f && passed[0] && passed[1] && passed[2]) {
          out += static_cast<float>(p.Ce[0] * to_modes[0]);
          out += static_cast<float>(p.Ce[1] * to_modes[1]);
          out += static_cast<float>(p.Ce[2] * to_modes[2]);
          continue;
        }
        for (std::size_t k = 0; k < 3; ++k)
          if (passed[k]) out += static_cast<float>(p.Ce[k] * to_modes[k] * f2mult * p.Mult);
      }
    add(a, model::Atom_Column::Biso, D(-ss * w.CR[J], -ss * w.SR[J], g, e, -ss * w.CI[J], -ss * w.SI[J]));
    add(a, model::Atom_Column::Occ, D(w.CR[J], w.SR[J], w.fo[J], w.eo[J], w.CI[J], w.SI[J]));
    if (a.N_t > 1) {
      for (int b = 0; b < 6; ++b) {
        const double c = b < 3 ? 1.0 : 2.0;
        const auto B6 = static_cast<std::size_t>(3 + b);
        add(a, model::Atom_Column::Beta11 + b,
            D(-c * w.dC[J][B6], -c * w.dS[J][B6], g, e, -c * w.dCI[J][B6], -c * w.dSI[J][B6]));
      }
      if (w.object_of[J] >= 0) {
        const auto& ot = w.objects[static_cast<std::size_t>(w.object_of[J])];
        for (std::size_t p = 0; p < kObjectColumns; ++p)
          if (a.slot(model::Atom_Column::FF + static_cast<int>(p)).number != 0)
            add(a, model::Atom_Column::FF + static_cast<int>(p), D(ot.dCR[p], ot.dSR[p], g, e, ot.dCI[p], ot.dSI[p]));
      }
    }
  }
}

// allow_deriv false keeps the call to values (the pattern calculation asks
// for derivatives only when parameters are refined).
template <class Real>
float kernel(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
             const orbelin::Vec3F& hkl, float ss, bool allow_deriv = true,
             const Mode_Displacement* modes = nullptr) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const model::Pattern_Record& pat = m.pattern(ipat);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  Work<Real>& w = work_of<Real>(rc);
  const bool sine = icent == 1;
  const bool deriv = allow_deriv && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !ph.No_Atom_Refinement;
  natm = std::max(natm, 0);
  w.size_phase(static_cast<std::size_t>(natm));
  nsym = std::min<int>(nsym, static_cast<int>(ph.Operators.size()));
  phase_operators(ph, nsym, w);
  atom_weights(rc, ipat, iph, natm, iat0, ss, w);
  object_sums(rc, ipat, iph, nsym, natm, iat0, hkl, ss, sine, deriv, modes, w);
  atom_sums(m, nsym, natm, iat0, hkl, sine, deriv, modes, w);

  // The eight phase sums.  Atoms without form-factor objects have C^I = S^I
  // = 0: only objects feed a2, a4, b2 and b4.
  double a1 = 0, a2 = 0, a3 = 0, a4 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
  for (int j = 0; j < natm; ++j) {
    const auto J = static_cast<std::size_t>(j);
    a1 += w.wg[J] * w.CR[J];
    b1 += w.we[J] * w.CR[J];
    a3 += w.we[J] * w.SR[J];
    b3 += w.wg[J] * w.SR[J];
    a2 += w.wg[J] * w.SI[J];
    a4 += w.we[J] * w.CI[J];
    b2 += w.we[J] * w.SI[J];
    b4 += w.wg[J] * w.CI[J];
  }
  double A = a1 - a2 - a3 - a4, B = b1 - b2 + b3 + b4;
  const float fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  const auto R = static_cast<std::size_t>(iref), P = static_cast<std::size_t>(ipat);
  if (pp.Irf == model::irf::Structure_Factor_List || pp.Irf == model::irf::Integrated_Stored) {
    const double ad = arr.ASFA(R, P) / fmult, bd = arr.BSFA(R, P) / fmult;
    A += ad;
    a1 += ad;
    B += bd;
    b3 += bd;  // the stored imaginary part is a normal contribution: it changes sign with h, as the sine sums do
  } else {
    arr.ASFA(R, P) = static_cast<float>(A * fmult);
    arr.BSFA(R, P) = static_cast<float>(B * fmult);
  }
  const bool exact = Exact_Case(rc, ipat, iph);
  // Friedel average as four squares: (a1 - a4)^2 + (a2 + a3)^2 + (b1 + b4)^2 + (b2 - b3)^2.
  const double P1 = a1 - a4, P2 = a2 + a3, P3 = b1 + b4, P4 = b2 - b3;
  const double Q = exact ? A * A + B * B : P1 * P1 + P2 * P2 + P3 * P3 + P4 * P4;
  const double f2mult = ph.Mult_Int != 0 ? ph.Mult_Int : 1;
  const float fc2 = static_cast<float>(Q * f2mult);

  if (pat.Fou != 0 || m.Rpa == -1) arr.FHASEN(R, P) = Structure_Factor_Phase(A, B);

  if (deriv) atom_derivatives(rc, natm, iat0, ss, f2mult, Friedel_Terms{A, B, P1, P2, P3, P4, exact}, modes, w);
  return fc2;
}

}  // namespace

orbelin::Mat3I Operator_Rotation(int code) {
  orbelin::Mat3I r{};
  if (code == 0) return r;
  r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

float Structure_Factor_Phase(double A, double B) {
  const double u = A * A + B * B;
  double sg = u >= 1.0e-5 ? B / std::sqrt(u) : 0.0;
  sg = std::clamp(sg, -1.0, 1.0);
  double psi = std::asin(sg);
  if (A < 0.0) psi = 3.141592653589793 - psi;
  if (psi < 0.0) psi += two_pi;
  return static_cast<float>(psi);
}

void Interp_User_FormFactor(const Run_Context& rc, int ipat, float x, int sp, float& f) {
  if (sp < 1 || sp > model::N_SPE) return;
  const model::Species_Record& s = rc.Model.pattern(ipat).Species[static_cast<std::size_t>(sp - 1)];
  const int n = std::min(s.User_FF_Count, model::N_FORM);
  if (n < 1) return;
  const auto& X = s.User_FF_X;
  const auto& Y = s.Coef;
  if (x <= X[0]) {
    f = Y[0];
    return;
  }
  if (x >= X[static_cast<std::size_t>(n - 1)]) {
    f = Y[static_cast<std::size_t>(n - 1)];
    return;
  }
  for (int i = 0; i + 1 < n; ++i) {
    const auto I = static_cast<std::size_t>(i);
    if (X[I] <= x && x < X[I + 1]) {
      f = (x - X[I]) * ((Y[I + 1] - Y[I]) / (X[I + 1] - X[I])) + Y[I];
      return;
    }
  }
}

bool Exact_Case(const Run_Context& rc, int ipat, int iph) {
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(iph, ipat);
  return std::abs(pp.Irf) == model::irf::Integrated && std::abs(pp.Itypdata) < 2;
}

float StrFac_Jbt0(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                  int icent, const orbelin::Vec3F& h, float ss) {
  return kernel<float>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss);
}

float StrFac_Jbt0_Double(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm,
                         int iat0, int icent, const orbelin::Vec3F& h, float ss) {
  return kernel<double>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss);
}

template <class Real>
float StrFac_Displaced(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                       const orbelin::Vec3F& h, float ss, const Mode_Displacement& modes, bool derivatives) {
  return kernel<Real>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, derivatives, &modes);
}
template float StrFac_Displaced<float>(Run_Context&, int, int, int, int, int, int, int, const orbelin::Vec3F&,
                                       float, const Mode_Displacement&, bool);
template float StrFac_Displaced<double>(Run_Context&, int, int, int, int, int, int, int, const orbelin::Vec3F&,
                                        float, const Mode_Displacement&, bool);

float StrFac_Jbt0_Phase(Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h,
                        float ss, bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  return kernel<float>(rc, ipat, iref, iph, ph.Nsym, ph.Nat, rc.Model.atoms_before(iph), ph.Cen, h,
                       ss, derivatives);
}

}  // namespace engine::structure_factors
