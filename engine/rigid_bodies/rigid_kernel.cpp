#include "engine/rigid_bodies/rigid_kernel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/refine/cycle_state.h"
#include "engine/rigid_bodies/groups.h"
#include "engine/rigid_bodies/masses.h"
#include "engine/run/run_files.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/kernels.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/object_sums.h"
#include "engine/structure_factors/objects.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"

namespace engine::rigid_bodies {

namespace sf = orbelin::structurefactors;
using orbelin::Vec3;
using model::Atom_Column;
using run::Run_Context;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double two_pi2 = 19.739208802178716;

// How a parameter moves one group atom: the derivative of the atom's
// position by the parameter, Cartesian (or fractional for an origin), and
// the place of the parameter (atom and slot, or a phase slot).
struct Link {
  int atom = 0;    // atom holding the parameter
  int slot = 0;    // its slot
  int axis = -1;   // an origin: the fractional axis moved (0..2); -1: the Cartesian column below
  Vec3 column{};
};

// What the kernel keeps per atom of the phase from one placement of the
// groups to the next.
struct Placed_Atom {
  Vec3 x{};
  std::array<double, 6> beta{};
  bool tls = false;
  int tls_block = 0;                          // first phase slot of the TLS block
  std::array<std::array<double, 6>, 21> dbeta{};  // d beta / d TLS value
  int tls_group = 0;                               // the group whose tensors it takes
  double centre_weight = 0.0;                      // its share of that group's centre of mass
  std::array<std::array<double, 6>, 3> dbeta_dr{};  // d beta / d r (Cartesian)
  std::vector<Link> links;
  // The links the derivatives sum: links[0 .. summed), the Z-matrix values'
  // links after them (their derivatives come from the chains).
  std::size_t summed = 0;
};

// A Z-matrix group of the phase: its first atom, its rotation and the
// derivatives of its placement step by step.
struct Zmatrix_Chain {
  int first_atom = 0;
  Mat3F Rot{};
  std::vector<Zmatrix_Step> steps;
};

// A satellite atom (from, within the phase) whose place follows its
// reference atom (to) by the Cartesian Jacobian M: it passes M' times its
// gradient to that atom's Z-matrix values.
struct Zmatrix_Seed {
  int from = 0, to = 0;
  orbelin::Mat3 M{};
};

// The placed atoms of one phase and the placement they belong to.
struct Phase_Placement {
  int iat0 = -1, natm = -1;
  long generation = -1;
  std::vector<Placed_Atom> atoms;
  // The Z-matrix values (slots 9-11 of the atoms marked in z_atom) are
  // differentiated by the chains, from the last atom back, not by their
  // links.
  std::vector<Zmatrix_Chain> chains;
  std::vector<char> z_atom;
  std::vector<Zmatrix_Seed> seeds;
  bool zmatrix_link(const Link& l) const {
    const int j = l.atom - iat0 - 1;
    return l.slot >= 9 && l.slot <= 11 && j >= 0 && j < static_cast<int>(z_atom.size()) &&
           z_atom[static_cast<std::size_t>(j)] != 0;
  }
};

struct Placements {
  std::vector<Phase_Placement> phases;  // phase k at k - 1
};

// The atoms in columns and their sums: in single precision through the
// library's four-lane phase sums, as the independent-atom kernel, or in
// double precision for checks.
template <class Real>
struct Work {
  std::vector<Real> X, Y, Z;
  std::array<std::vector<Real>, 6> B;
  std::vector<Real> c, s;
  std::array<std::vector<Real>, 9> g, h;
  std::vector<double> wg, we, fo, eo;
  std::vector<sf::Rotated_Index<Real>> ops;
  std::vector<orbelin::symmetry::Sym_Operator> sym_ops;
  std::vector<int> object_of;  // entry in objects of each atom, -1: a point atom
  std::vector<structure_factors::Object_Atom_Sums> objects;
  std::vector<Vec3> grad;  // fractional position gradients
  std::vector<Vec3> cart;  // Cartesian gradients of the links, the TLS centre's share included
  std::vector<Vec3> tls_r;  // per group: the summed gradients by the TLS atoms' vectors
};

// The work area of the Z-matrix derivatives: per atom of the phase the
// gradient its dependants pass to it, and per atom of a chain its gradient
// in the group's frame.
struct Zmatrix_Seeds {
  std::vector<Vec3> value, frame;
};

// The set-up count of the state, bumped by every placement (kept with the
// kernel's work so that it follows the state of the same job).
struct Placement_Count {
  long value = 0;
};

Vec3 mulv(const Mat3F& a, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(i)] += static_cast<double>(a[i][k]) * v[static_cast<std::size_t>(k)];
  return r;
}

// The internal vector s of a group atom and the Jacobian K of s by its
// slots 9-11, read by KIND.  The placement does not read the slots of a
// KIND 3 atom outside a Z-matrix group (it keeps its internal coordinates),
// so they move nothing.
void internal_jacobian(const model::Atom_Record& at, const RB_Atom& ra, Vec3& s, std::array<Vec3, 3>& K) {
  const double r = ra.Int_R, t = ra.Int_Theta, p = ra.Int_Phi;
  s = {r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t)};
  switch (const_cast<model::Atom_Record&>(at).KIND()) {
    case 1:
      K = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
      break;
    case 3:
      K = {};
      break;
    case 2: {
      const double rho = at.P(Atom_Column::Ix), ph = at.P(Atom_Column::Iy);
      K = {Vec3{std::cos(ph), std::sin(ph), 0}, Vec3{-rho * std::sin(ph), rho * std::cos(ph), 0}, Vec3{0, 0, 1}};
      break;
    }
    default:
      K = {Vec3{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)},
           Vec3{r * std::cos(t) * std::cos(p), r * std::cos(t) * std::sin(p), -r * std::sin(t)},
           Vec3{-r * std::sin(t) * std::sin(p), r * std::sin(t) * std::cos(p), 0}};
      break;
  }
}

// beta = 2 pi^2 A U A' as b11 b22 b33 b12 b13 b23.
std::array<double, 6> beta_of(const Mat3F& A, const std::array<double, 6>& u) {
  const double U[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
  double b[3][3];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      double v = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v += static_cast<double>(A[p][i]) * U[i][j] * A[q][j];
      b[p][q] = two_pi2 * v;
    }
  return {b[0][0], b[1][1], b[2][2], b[0][1], b[0][2], b[1][2]};
}

// The links of a position to a group's angles: Theta and Phi, Chi, or all
// three, held by the atom `holder`; v is the atom's vector in the frame.
void angle_links(Placed_Atom& pa, const RB_Group& grp, int holder, const Vec3& v, bool theta_phi, bool chi) {
  if (theta_phi) {
    pa.links.push_back({holder, 7, -1, mulv(grp.dRot_dTheta, v)});
    pa.links.push_back({holder, 8, -1, mulv(grp.dRot_dPhi, v)});
  }
  if (chi) pa.links.push_back({holder, 15, -1, mulv(grp.dRot_dChi, v)});
}

// The Z-matrix group being placed: its entry, and the places and their
// derivatives of its atoms.
struct Zmatrix_Work {
  const Molecule_Group_Entry* entry = nullptr;
  std::vector<Vec3> s;
  std::vector<std::vector<std::array<Vec3, 3>>> d;
};

// One placement of the phase's atoms in the making (place() below).
struct Placing {
  Run_Context& rc;
  const Rigid_Body_State& st;
  const Mat3F A, P;
  const int natm, iat0;
  Phase_Placement& w;
  Zmatrix_Work zgroup;

  // The links of an atom placed before atom a (within the phase), or null.
  const std::vector<Link>* links_of(int atom, int a) const {
    if (atom <= iat0 || atom > iat0 + natm || atom >= a) return nullptr;
    return &w.atoms[static_cast<std::size_t>(atom - iat0 - 1)].links;
  }

  // The betas of an atom of a TLS group from the group's tensors and the
  // atom's vector r from its centre, with their derivatives by r and by the
  // 21 tensor values, and the atom's share of the centre of mass.
  void tls(int a, const model::Atom_Record& at, Placed_Atom& pa) const {
    Vec3 r{};
    const int G = TLS_Group_Of(st, a, r);
    if (G == 0) return;
    const RB_Group& tg = st.group(G);
    pa.tls = true;
    pa.tls_block = tg.TLS_Block;
    pa.tls_group = G;
    pa.beta = beta_of(A, TLS_U(tg, r));
    // U is quadratic in r, so the central difference with a unit step is
    // its exact derivative.
    for (std::size_t c = 0; c < 3; ++c) {
      Vec3 up = r, down = r;
      up[c] += 1.0;
      down[c] -= 1.0;
      const auto bu = beta_of(A, TLS_U(tg, up)), bd = beta_of(A, TLS_U(tg, down));
      for (std::size_t b = 0; b < 6; ++b) pa.dbeta_dr[c][b] = 0.5 * (bu[b] - bd[b]);
    }
    if (tg.Option == 1 && tg.Mass > 0.0f) {
      std::string sym = at.Typ.substr(0, std::min<std::size_t>(2, at.Typ.size()));
      float mu = 0.0f;
      if (Element_Mass_Lookup(sym, mu) == 0) pa.centre_weight = mu / static_cast<double>(tg.Mass);
    }
    // U is linear in the 21 values: the derivative by one is U of that
    // value alone (S11 and S33 along S22 = -(S11 + S33)).
    for (int k = 0; k < 21; ++k) {
      RB_Group e;
      if (k < 6) e.TLS_T[static_cast<std::size_t>(k)] = 1.0f;
      else if (k < 12) e.TLS_L[static_cast<std::size_t>(k - 6)] = 1.0f;
      else if (k == 12 || k == 14) {
        e.TLS_S[static_cast<std::size_t>(k - 12)] = 1.0f;
        e.TLS_S[1] = -1.0f;
      } else if (k != 13) e.TLS_S[static_cast<std::size_t>(k - 12)] = 1.0f;
      if (k != 13) pa.dbeta[static_cast<std::size_t>(k)] = beta_of(A, TLS_U(e, r));
    }
  }

  // An atom of a Z-matrix group: its origin, its angles on the atom's place
  // in the group's frame, and the Z-matrix values of every atom of the
  // group that the place depends on.  The group's chain is formed at its
  // first atom.
  void zmatrix(int a, const RB_Group& g, Placed_Atom& pa) {
    if (a == g.First_Atom || zgroup.entry == nullptr || zgroup.entry->First_Atom != g.First_Atom) {
      zgroup.entry = nullptr;
      for (const Molecule_Group_Entry& e : st.Molecule_Group_List)
        if (e.First_Atom == g.First_Atom) zgroup.entry = &e;
      if (zgroup.entry) {
        Zmatrix_Chain chain;
        chain.first_atom = g.First_Atom;
        chain.Rot = g.Rot;
        Zmatrix_Group_Positions(rc, *zgroup.entry, zgroup.s, &zgroup.d, &chain.steps);
        for (std::size_t q = 0; q < chain.steps.size(); ++q) {
          const int jq = g.First_Atom + static_cast<int>(q) - iat0 - 1;
          if (jq >= 0 && jq < natm) w.z_atom[static_cast<std::size_t>(jq)] = 1;
        }
        w.chains.push_back(std::move(chain));
      }
    }
    const auto k = static_cast<std::size_t>(a - g.First_Atom);
    if (!zgroup.entry || k >= zgroup.s.size()) return;
    for (int c = 0; c < 3; ++c) pa.links.push_back({g.First_Atom, 12 + c, c, {}});
    const Vec3& sk = zgroup.s[k];
    pa.links.push_back({g.First_Atom, 7, -1, mulv(g.dRot_dTheta, sk)});
    pa.links.push_back({g.First_Atom, 8, -1, mulv(g.dRot_dPhi, sk)});
    pa.links.push_back({g.First_Atom, 15, -1, mulv(g.dRot_dChi, sk)});
    for (std::size_t q = 0; q < zgroup.s.size(); ++q)
      for (std::size_t c = 0; c < 3; ++c) {
        const Vec3& v = zgroup.d[k][q][c];
        if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0) continue;
        pa.links.push_back({g.First_Atom + static_cast<int>(q), 9 + static_cast<int>(c), -1, mulv(g.Rot, v)});
      }
  }

  // A satellite hangs on its first reference atom, a member of the main
  // group: it moves with the main group's origin, angles and that atom's
  // internal coordinates, and turns with its own Chi (and with the main
  // group's Theta and Phi when it takes them).  s is the atom's vector in
  // the group's frame; j its place in the phase.
  void satellite(int a, int j, const RB_Group& g, const Vec3& s, Placed_Atom& pa) {
    const RB_Group& M = st.group(g.Ref_Group);
    const int R1 = g.Ref_Atom1, R2 = g.Ref_Atom2;
    if (const auto* l1 = links_of(R1, a)) pa.links.insert(pa.links.end(), l1->begin(), l1->end());
    // The Cartesian Jacobians of this atom's place by its reference
    // atoms' places, for the Z-matrix values they carry.
    orbelin::Mat3 by_r1{}, by_r2{};
    for (std::size_t i = 0; i < 3; ++i) by_r1[i][i] = 1.0;
    angle_links(pa, g, g.First_Atom, s, false, true);
    if (R2 == 0) {
      angle_links(pa, g, M.First_Atom, s, true, false);
    } else {
      // Theta and Phi of the direction d from the second reference atom
      // to the first: every parameter that moves either turns the group.
      const Vec3 d = mulv(P, Vec3{g.Ref_Point1[0] - g.Ref_Point2[0], g.Ref_Point1[1] - g.Ref_Point2[1],
                                  g.Ref_Point1[2] - g.Ref_Point2[2]});
      const double rho2 = d[0] * d[0] + d[1] * d[1], r2 = rho2 + d[2] * d[2], rho = std::sqrt(rho2);
      if (rho > 1e-6) {
        const Vec3 g_theta{d[0] * d[2] / (r2 * rho), d[1] * d[2] / (r2 * rho), -rho / r2};
        const Vec3 g_phi{-d[1] / rho2, d[0] / rho2, 0.0};
        const Vec3 u_theta = mulv(g.dRot_dTheta, s), u_phi = mulv(g.dRot_dPhi, s);
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t k = 0; k < 3; ++k) {
            const double t = u_theta[i] * g_theta[k] + u_phi[i] * g_phi[k];
            by_r1[i][k] += t;
            by_r2[i][k] = -t;
          }
        auto turn = [&](const Link& l, double sign) {
          if (l.axis >= 0) return;  // a translation moves both reference atoms alike
          const double t = sign * (g_theta[0] * l.column[0] + g_theta[1] * l.column[1] + g_theta[2] * l.column[2]);
          const double f = sign * (g_phi[0] * l.column[0] + g_phi[1] * l.column[1] + g_phi[2] * l.column[2]);
          pa.links.push_back({l.atom, l.slot, -1,
                              {u_theta[0] * t + u_phi[0] * f, u_theta[1] * t + u_phi[1] * f, u_theta[2] * t + u_phi[2] * f}});
        };
        if (const auto* l1 = links_of(R1, a))
          for (const Link& l : *l1) turn(l, 1.0);
        if (const auto* l2 = links_of(R2, a)) {
          if (l2->empty() && st.atom(R2).Label_Number == 0) {
            // A free second reference atom: its x, y, z.
            for (int c = 0; c < 3; ++c)
              turn({R2, 1 + c, -1, {P[0][c], P[1][c], P[2][c]}}, -1.0);
          }
          for (const Link& l : *l2) turn(l, -1.0);
        }
      }
    }
    auto seed = [&](int atom, const orbelin::Mat3& J) {
      const auto* l = links_of(atom, a);
      if (l == nullptr) return;
      for (const Link& x : *l)
        if (w.zmatrix_link(x)) {
          w.seeds.push_back({j, atom - iat0 - 1, J});
          return;
        }
    };
    seed(R1, by_r1);
    if (R2 != 0) seed(R2, by_r2);
  }

  // The links of a group atom outside Z-matrix groups: its own internal
  // coordinates, then its main group's origin and angles, or those of a
  // satellite.
  void group_atom(int a, int j, const model::Atom_Record& at, const RB_Atom& ra, const RB_Group& g, Placed_Atom& pa) {
    Vec3 s{};
    std::array<Vec3, 3> K{};
    internal_jacobian(at, ra, s, K);
    for (int c = 0; c < 3; ++c) pa.links.push_back({a, 9 + c, -1, mulv(g.Rot, K[static_cast<std::size_t>(c)])});
    if (g.Ref_Group == 0) {
      for (int c = 0; c < 3; ++c) pa.links.push_back({g.First_Atom, 12 + c, c, {}});
      angle_links(pa, g, g.First_Atom, s, true, true);
    } else {
      satellite(a, j, g, s, pa);
    }
  }
};

// The atoms of the phase as the groups place them, with the links of every
// group atom's position to the group parameters.
void place(Run_Context& rc, int iph, int natm, int iat0, Phase_Placement& w) {
  const model::PCR_Model& m = rc.Model;
  const Rigid_Body_State& st = State(rc);
  w.atoms.assign(static_cast<std::size_t>(natm), Placed_Atom{});
  w.iat0 = iat0;
  w.chains.clear();
  w.z_atom.assign(static_cast<std::size_t>(natm), 0);
  w.seeds.clear();
  Placing placing{rc, st, m.phase(iph).Cell.Orth_Cr_cel, m.phase(iph).Cell.Cr_Orth_cel, natm, iat0, w, {}};
  for (int j = 0; j < natm; ++j) {
    const int a = iat0 + j + 1;
    const model::Atom_Record& at = m.atom(a);
    const RB_Atom& ra = st.atom(a);
    Placed_Atom& pa = w.atoms[static_cast<std::size_t>(j)];
    pa.x = {at.P(Atom_Column::X), at.P(Atom_Column::Y), at.P(Atom_Column::Z)};
    if (ra.Label_Number == 0) {
      for (int b = 0; b < 6; ++b) pa.beta[static_cast<std::size_t>(b)] = at.P(Atom_Column::Beta11 + b);
      continue;
    }
    placing.tls(a, at, pa);
    // Links of the position to the group parameters.
    const RB_Group& g = st.group(ra.Group);
    if (std::abs(g.Kind) == 4)
      placing.zmatrix(a, g, pa);
    else
      placing.group_atom(a, j, at, ra, g, pa);
  }
  for (Placed_Atom& pa : w.atoms) {
    const auto end = std::stable_partition(pa.links.begin(), pa.links.end(),
                                           [&](const Link& l) { return !w.zmatrix_link(l); });
    pa.summed = static_cast<std::size_t>(end - pa.links.begin());
  }
}

// The derivatives by the Z-matrix values of the phase's chains, from the
// Cartesian gradients of the atoms' places (cart): the satellites' shares
// passed to their reference atoms, then each chain from its last atom back
// (the gradient of an atom's place passed to the atoms it is built on).
// add(atom, slot, d) takes each derivative.
template <class Add>
void zmatrix_value_derivatives(const Phase_Placement& pl, const std::vector<Vec3>& cart, Zmatrix_Seeds& work,
                               Add&& add) {
  if (pl.chains.empty()) return;
  std::vector<Vec3>& seed = work.value;
  std::vector<Vec3>& G = work.frame;
  seed.assign(cart.size(), Vec3{});
  for (auto it = pl.seeds.rbegin(); it != pl.seeds.rend(); ++it) {
    const auto f = static_cast<std::size_t>(it->from), t = static_cast<std::size_t>(it->to);
    Vec3 g{};
    for (std::size_t k = 0; k < 3; ++k) g[k] = cart[f][k] + seed[f][k];
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 3; ++i) seed[t][k] += it->M[i][k] * g[i];
  }
  for (const Zmatrix_Chain& c : pl.chains) {
    const std::size_t n = c.steps.size();
    const int j0 = c.first_atom - pl.iat0 - 1;
    if (j0 < 0 || j0 + static_cast<int>(n) > static_cast<int>(cart.size())) continue;
    // In the group's frame: Rot' times the Cartesian gradient.
    G.assign(n, Vec3{});
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t j = static_cast<std::size_t>(j0) + k;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t q = 0; q < 3; ++q) G[k][i] += static_cast<double>(c.Rot[q][i]) * (cart[j][q] + seed[j][q]);
    }
    for (std::size_t k = n; k-- > 1;) {
      const Zmatrix_Step& st = c.steps[k];
      for (int v = 0; v < 3; ++v) {
        const Vec3& b = st.By_Value[static_cast<std::size_t>(v)];
        add(c.first_atom + static_cast<int>(k), 9 + v, G[k][0] * b[0] + G[k][1] * b[1] + G[k][2] * b[2]);
      }
      for (std::size_t r = 0; r < 3 && st.Reference[r] >= 0; ++r) {
        const orbelin::Mat3& J = st.By_Reference[r];
        Vec3& Gq = G[static_cast<std::size_t>(st.Reference[r])];
        for (std::size_t jj = 0; jj < 3; ++jj) Gq[jj] += J[0][jj] * G[k][0] + J[1][jj] * G[k][1] + J[2][jj] * G[k][2];
      }
    }
  }
}

// Oriented objects held by a group turn with it: per atom of the phase the
// group's rotation (body frame to the phase's Cartesian frame) and the
// derivatives of that rotation by the parameters that turn the group.
struct Frame_Link {
  int atom = 0, slot = 0;
  orbelin::Mat3 dRot{};
};
struct Object_Body {
  bool held = false;
  orbelin::Mat3 Rot{};
  std::vector<Frame_Link> links;
};
struct Phase_Object_Bodies {
  std::vector<Object_Body> atoms;  // formed with the placement
};
struct Object_Bodies {
  std::vector<Phase_Object_Bodies> phases;  // phase k at k - 1
};

orbelin::Mat3 widen(const Mat3F& a) {
  orbelin::Mat3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = a[i][j];
  return r;
}

// The bodies of the phase's oriented group objects, from the placement pl
// (whose position links carry the moves of a satellite's reference atoms).
void object_bodies(Run_Context& rc, int iph, int natm, int iat0, const Phase_Placement& pl,
                   Phase_Object_Bodies& out) {
  const model::PCR_Model& m = rc.Model;
  const Rigid_Body_State& st = State(rc);
  const Mat3F P = m.phase(iph).Cell.Cr_Orth_cel;
  out.atoms.assign(static_cast<std::size_t>(natm), Object_Body{});
  for (int j = 0; j < natm; ++j) {
    const int a = iat0 + j + 1;
    const RB_Atom& ra = st.atom(a);
    if (ra.Label_Number == 0 || !structure_factors::Is_Oriented_Object_Type(m.atom(a).Typ)) continue;
    const RB_Group& g = st.group(ra.Group);
    Object_Body& b = out.atoms[static_cast<std::size_t>(j)];
    b.held = true;
    b.Rot = widen(g.Rot);
    b.links.push_back({g.First_Atom, 15, widen(g.dRot_dChi)});
    if (g.Ref_Group == 0 || std::abs(g.Kind) == 4) {
      b.links.push_back({g.First_Atom, 7, widen(g.dRot_dTheta)});
      b.links.push_back({g.First_Atom, 8, widen(g.dRot_dPhi)});
      continue;
    }
    // A satellite takes Theta and Phi of its main group, or of the
    // direction d from its second reference atom to its first.
    const int R2 = g.Ref_Atom2;
    if (R2 == 0) {
      const int holder = st.group(g.Ref_Group).First_Atom;
      b.links.push_back({holder, 7, widen(g.dRot_dTheta)});
      b.links.push_back({holder, 8, widen(g.dRot_dPhi)});
      continue;
    }
    const Vec3 d = mulv(P, Vec3{g.Ref_Point1[0] - g.Ref_Point2[0], g.Ref_Point1[1] - g.Ref_Point2[1],
                                g.Ref_Point1[2] - g.Ref_Point2[2]});
    const double rho2 = d[0] * d[0] + d[1] * d[1], r2 = rho2 + d[2] * d[2], rho = std::sqrt(rho2);
    if (rho <= 1e-6) continue;
    const Vec3 g_theta{d[0] * d[2] / (r2 * rho), d[1] * d[2] / (r2 * rho), -rho / r2};
    const Vec3 g_phi{-d[1] / rho2, d[0] / rho2, 0.0};
    const orbelin::Mat3 dT = widen(g.dRot_dTheta), dP = widen(g.dRot_dPhi);
    // A parameter moving a reference atom by the Cartesian column c turns
    // d by +-c (an origin's fractional axis taken to Cartesian).
    auto turn = [&](int atom, int slot, const Vec3& c, double sign) {
      const double t = sign * (g_theta[0] * c[0] + g_theta[1] * c[1] + g_theta[2] * c[2]);
      const double f = sign * (g_phi[0] * c[0] + g_phi[1] * c[1] + g_phi[2] * c[2]);
      Frame_Link l{atom, slot, {}};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k) l.dRot[i][k] = dT[i][k] * t + dP[i][k] * f;
      b.links.push_back(l);
    };
    auto reference = [&](int atom, double sign) {
      if (atom <= iat0 || atom > iat0 + natm) return;
      if (st.atom(atom).Label_Number == 0) {
        for (int c = 0; c < 3; ++c) turn(atom, 1 + c, {P[0][c], P[1][c], P[2][c]}, sign);
        return;
      }
      for (const Link& l : pl.atoms[static_cast<std::size_t>(atom - iat0 - 1)].links)
        turn(l.atom, l.slot, l.axis >= 0 ? Vec3{P[0][l.axis], P[1][l.axis], P[2][l.axis]} : l.column, sign);
    };
    reference(g.Ref_Atom1, 1.0);
    reference(R2, -1.0);
  }
}

// The orientation file of the first rigid-body phase of the job,
// code + phase + ".ort": for every free atom and every TLS atom its place
// (ATOM) and betas (BETA; 2 pi^2 A U A' for a TLS atom), in atom order.
void write_orientation_file(Run_Context& rc, int iph, int iat0, const Phase_Placement& pl) {
  Rigid_Body_State& st = State(rc);
  st.Ort_File_Written = true;
  const std::string name = rc.Code + std::to_string(iph) + ".ort";
  // A file an earlier run wrote: its first atom's ATOM and BETA lines in
  // their columns.
  run::Output_File file(rc, name,
                        run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test(
                            {{"ATOM      {2}{#2}{#8}{#8}{#8}"}, {"BETA      {2}{#2} {#8}{#8}{#8}{#8}{#8}{#8}"}})));
  if (!file.is_open()) return;
  std::ostream& out = *file;
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  for (std::size_t j = 0; j < pl.atoms.size(); ++j) {
    const int a = iat0 + static_cast<int>(j) + 1;
    const Placed_Atom& pa = pl.atoms[j];
    if (st.atom(a).Label_Number != 0 && !pa.tls) continue;
    std::string typ = rc.Model.atom(a).Typ.substr(0, std::min<std::size_t>(2, rc.Model.atom(a).Typ.size()));
    typ.resize(2, ' ');
    const std::string number = Write_I(static_cast<int>(j) + 1, 2);
    out << "ATOM      " << typ << number;
    for (double v : pa.x) out << Write_F(v, 8, 5);
    out << "\nBETA      " << typ << number << ' ';
    for (double v : pa.beta) out << Write_F(v, 8, 5);
    out << '\n';
  }
  file.close();
}

const Phase_Object_Bodies* bodies_of(Run_Context& rc, int iph) {
  const Object_Bodies& b = rc.State<Object_Bodies>();
  return static_cast<int>(b.phases.size()) >= iph ? &b.phases[static_cast<std::size_t>(iph - 1)] : nullptr;
}

// The sums of the object atoms (negative species of the pattern), operator
// by operator in double precision, an object of a group turned with it:
// their real parts take the place of the point sums, their imaginary parts
// are kept in w.objects.
template <class Real>
void object_sums(Run_Context& rc, int ipat, int iph, int natm, int iat0, const orbelin::Vec3F& hkl, float ss,
                 bool sine, bool deriv, const Phase_Placement& pl, Work<Real>& w) {
  const auto N = static_cast<std::size_t>(natm);
  w.object_of.assign(N, -1);
  w.objects.clear();
  const auto& species = rc.Model.pattern(ipat).Atom_Species;
  const Phase_Object_Bodies* bodies = bodies_of(rc, iph);
  const int nsym = static_cast<int>(w.sym_ops.size());
  const orbelin::Vec3 h{hkl[0], hkl[1], hkl[2]};
  for (std::size_t j = 0; j < N; ++j) {
    const std::size_t a = static_cast<std::size_t>(iat0) + j;
    if (species.size() <= a || species[a][0] >= 0) continue;
    const Placed_Atom& pa = pl.atoms[j];
    const orbelin::Mat3* body = nullptr;
    if (bodies != nullptr && j < bodies->atoms.size() && bodies->atoms[j].held) body = &bodies->atoms[j].Rot;
    w.object_of[j] = static_cast<int>(w.objects.size());
    structure_factors::Object_Atom_Sums& o = w.objects.emplace_back();
    structure_factors::Object_Operator_Sums(rc, ipat, iph, species[a][0], static_cast<int>(a) + 1, w.sym_ops, 1, nsym,
                                            pa.x, pa.beta, h, ss, sine, deriv, body, o);
    w.c[j] = static_cast<Real>(o.CR);
    w.s[j] = sine ? static_cast<Real>(o.SR) : Real(0);
    if (!deriv) continue;
    for (std::size_t b = 0; b < 9; ++b) {
      w.g[b][j] = static_cast<Real>(o.dCR[b]);
      w.h[b][j] = sine ? static_cast<Real>(o.dSR[b]) : Real(0);
    }
  }
}

// The derivatives by the parameters that turn a group holding oriented
// objects: the objects' factors follow the group's rotation.
template <class Real, class Dq, class Add>
void object_turn_derivatives(Run_Context& rc, int iph, const Work<Real>& w, const Dq& D, const Add& add) {
  const Phase_Object_Bodies* bodies = bodies_of(rc, iph);
  if (bodies == nullptr) return;
  for (std::size_t j = 0; j < w.object_of.size() && j < bodies->atoms.size(); ++j) {
    if (w.object_of[j] < 0 || !bodies->atoms[j].held) continue;
    const structure_factors::Object_Atom_Sums& o = w.objects[static_cast<std::size_t>(w.object_of[j])];
    for (const Frame_Link& l : bodies->atoms[j].links) {
      using structure_factors::Turn_Derivative;
      const double d = D(Turn_Derivative(o, 0, l.dRot), Turn_Derivative(o, 1, l.dRot), w.wg[j], w.we[j],
                         Turn_Derivative(o, 2, l.dRot), Turn_Derivative(o, 3, l.dRot));
      add(rc.Model.atom(l.atom).slot_at(l.slot), d);
    }
  }
}

// The placement of the phase's atoms for this evaluation: the groups are
// set up again once per phase and cycle, and then placed again.
Phase_Placement& placement_of(Run_Context& rc, int ipat, int iph, int natm, int iat0) {
  Rigid_Body_State& st = State(rc);
  Placements& places = rc.State<Placements>();
  Placement_Count& count = rc.State<Placement_Count>();
  const int counter = rc.State<refine::Cycle_State>().Cycle;
  if (counter != st.Last_Setup_Count) {
    std::fill(st.Setup_Done.begin(), st.Setup_Done.end(), 0);
    st.Last_Setup_Count = counter;
  }
  if (st.Setup_Done[static_cast<std::size_t>(iph - 1)] != 1) {
    Setup_Rigid_Body_Groups(rc, ipat, iph, natm, iat0);
    if (st.Phase_Molecule_Groups[static_cast<std::size_t>(iph - 1)] != 0) Setup_RGB_Molecules(rc, iph);
    ++count.value;
  }
  natm = std::max(natm, 0);
  if (static_cast<int>(places.phases.size()) < iph) places.phases.resize(static_cast<std::size_t>(iph));
  Phase_Placement& pl = places.phases[static_cast<std::size_t>(iph - 1)];
  if (pl.generation != count.value || pl.iat0 != iat0 || pl.natm != natm) {
    place(rc, iph, natm, iat0, pl);
    if (!st.Ort_File_Written && !rc.Code.empty()) write_orientation_file(rc, iph, iat0, pl);
    Object_Bodies& bodies = rc.State<Object_Bodies>();
    if (static_cast<int>(bodies.phases.size()) < iph) bodies.phases.resize(static_cast<std::size_t>(iph));
    object_bodies(rc, iph, natm, iat0, pl, bodies.phases[static_cast<std::size_t>(iph - 1)]);
    pl.generation = count.value;
    pl.iat0 = iat0;
    pl.natm = natm;
  }
  return pl;
}

// The phase's first nsym operators, and the reflection's index turned by
// each.
template <class Real>
void rotated_operators(const model::Phase_Record& ph, int nsym, const orbelin::Vec3F& hkl, Work<Real>& w) {
  w.ops.clear();
  w.sym_ops.clear();
  const orbelin::Vec3T<Real> hd{hkl[0], hkl[1], hkl[2]};
  for (int k = 0; k < nsym; ++k) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(k)];
    orbelin::Mat3I r{};
    if (op.Rot_Code != 0) {
      r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(op.Rot_Code) - 1)];
      if (op.Rot_Code < 0)
        for (auto& row : r)
          for (int& v : row) v = -v;
    }
    w.sym_ops.push_back(orbelin::symmetry::Sym_Operator{r, op.Tr});
    w.ops.push_back(sf::Rotate_Index<Real>(hd, w.sym_ops.back()));
  }
}

// The atoms in columns: places and betas as placed, and the weights of
// their form factors (each species' formed once) with the isotropic
// temperature factor; true when some atom has betas.
template <class Real>
bool atom_columns(Run_Context& rc, int ipat, int iph, int iat0, float ss, const Phase_Placement& pl, Work<Real>& w,
                  std::size_t N) {
  const model::PCR_Model& m = rc.Model;
  for (auto* v : {&w.X, &w.Y, &w.Z, &w.c, &w.s}) v->assign(N, Real(0));
  for (auto* v : {&w.wg, &w.we, &w.fo, &w.eo}) v->assign(N, 0.0);
  for (auto& v : w.B) v.assign(N, Real(0));
  for (auto& v : w.g) v.assign(N, Real(0));
  for (auto& v : w.h) v.assign(N, Real(0));
  const auto& species = m.pattern(ipat).Atom_Species;
  bool aniso = false;
  double f_of[model::N_SPE + 1][2];
  bool f_made[model::N_SPE + 1] = {};
  for (std::size_t j = 0; j < N; ++j) {
    const model::Atom_Record& at = m.atom(iat0 + static_cast<int>(j) + 1);
    int sp = 0;
    if (species.size() > iat0 + j) sp = species[iat0 + j][0];
    double f = 1.0, fpp = 0.0;
    if (sp >= 1 && sp <= model::N_SPE) {
      if (!f_made[sp]) {
        structure_factors::Atom_Form_Factor(rc, ipat, iph, sp, ss, f_of[sp][0], f_of[sp][1]);
        f_made[sp] = true;
      }
      f = f_of[sp][0];
      fpp = f_of[sp][1];
    }
    const double tiso = std::exp(-static_cast<double>(at.P(Atom_Column::Biso)) * ss);
    w.fo[j] = f * tiso;
    w.eo[j] = fpp * tiso;
    w.wg[j] = f * at.P(Atom_Column::Occ) * tiso;
    w.we[j] = fpp * at.P(Atom_Column::Occ) * tiso;
    const Placed_Atom& pa = pl.atoms[j];
    w.X[j] = static_cast<Real>(pa.x[0]);
    w.Y[j] = static_cast<Real>(pa.x[1]);
    w.Z[j] = static_cast<Real>(pa.x[2]);
    for (std::size_t b = 0; b < 6; ++b) {
      w.B[b][j] = static_cast<Real>(pa.beta[b]);
      aniso = aniso || pa.beta[b] != 0.0;
    }
  }
  return aniso;
}

// The cosine and sine sums of the point atoms over the operators, with
// their derivative sums, through the library's phase sums.
template <class Real>
void point_sums(Work<Real>& w, int natm, int nsym, bool aniso, bool sine, bool deriv) {
  if (nsym <= 0 || natm <= 0) return;
  sf::Atom_Block<Real> blk;
  blk.Count = natm;
  blk.X = w.X.data();
  blk.Y = w.Y.data();
  blk.Z = w.Z.data();
  if (aniso)
    for (std::size_t b = 0; b < 6; ++b) blk.Beta[b] = w.B[b].data();
  sf::Phase_Sum_Block<Real> out;
  out.C = w.c.data();
  if (sine) out.S = w.s.data();
  if (deriv)
    for (std::size_t b = 0; b < 9; ++b) {
      out.G[b] = w.g[b].data();
      if (sine) out.H[b] = w.h[b].data();
    }
  sf::Phase_Sums<Real>(w.ops, blk, out);
}

// The eight phase sums of the atoms; only objects feed a2, a4, b2 and b4.
struct Eight_Sums {
  double a1 = 0, a2 = 0, a3 = 0, a4 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
};
template <class Real>
Eight_Sums eight_sums(const Work<Real>& w, std::size_t N) {
  Eight_Sums e;
  for (std::size_t j = 0; j < N; ++j) {
    e.a1 += w.wg[j] * w.c[j];
    e.b1 += w.we[j] * w.c[j];
    e.a3 += w.we[j] * w.s[j];
    e.b3 += w.wg[j] * w.s[j];
    if (w.object_of[j] < 0) continue;
    const auto& o = w.objects[static_cast<std::size_t>(w.object_of[j])];
    e.a2 += w.wg[j] * o.SI;
    e.a4 += w.we[j] * o.CI;
    e.b2 += w.we[j] * o.SI;
    e.b4 += w.wg[j] * o.CI;
  }
  return e;
}

// dQ from the derivatives of one atom's cosine and sine sums (the
// imaginary parts those of an object's factor): the exact |F|^2, or the
// Friedel average as four squares.
struct Square_Derivative {
  bool exact;
  double A, B, P1, P2, P3, P4;
  double operator()(double dC, double dS, double G, double E, double dCI = 0.0, double dSI = 0.0) const {
    if (exact) {
      const double dA = G * (dC - dSI) - E * (dS + dCI), dB = E * (dC - dSI) + G * (dS + dCI);
      return 2.0 * (A * dA + B * dB);
    }
    const double dP1 = G * dC - E * dCI, dP2 = G * dSI + E * dS, dP3 = E * dC + G * dCI, dP4 = E * dSI - G * dS;
    return 2.0 * (P1 * dP1 + P2 * dP2 + P3 * dP3 + P4 * dP4);
  }
};

// Adds a derivative, times the intensity multiplier and the parameter's
// multiplier, to the refined parameter of a slot.
struct Add_Derivative {
  run::Work_Arrays& arr;
  double f2mult;
  void operator()(const model::Param_Slot& ps, double d) const {
    if (ps.number == 0) return;
    arr.DERIV(ps.number) += static_cast<float>(d * f2mult * ps.code);
  }
};

// The derivatives by each atom's own parameters (a free atom's or an
// object's), and per atom the fractional and Cartesian gradients of its
// place, which the links take; a TLS atom's displacement adds to its
// Cartesian gradient and to its group's TLS values.
template <class Real>
void atom_derivatives(Run_Context& rc, int ipat, int iph, int iat0, float ss, std::size_t N, const Phase_Placement& pl,
                      Work<Real>& w, const Square_Derivative& D, const Add_Derivative& add) {
  model::PCR_Model& m = rc.Model;
  const Rigid_Body_State& st = State(rc);
  const Mat3F Am = m.phase(iph).Cell.Orth_Cr_cel;
  w.grad.assign(N, Vec3{});
  w.cart.assign(N, Vec3{});
  w.tls_r.assign(st.Groups.size() + 1, Vec3{});
  std::vector<std::array<double, 6>> dbs(N);
  for (std::size_t j = 0; j < N; ++j) {
    const int a = iat0 + static_cast<int>(j) + 1;
    model::Atom_Record& at = m.atom(a);
    const Placed_Atom& pa = pl.atoms[j];
    const double G = w.wg[j], E = w.we[j];
    // An object's imaginary parts: their sums and derivative sums.
    static const structure_factors::Object_Atom_Sums point{};
    const structure_factors::Object_Atom_Sums& o =
        w.object_of[j] >= 0 ? w.objects[static_cast<std::size_t>(w.object_of[j])] : point;
    Vec3& gf = w.grad[j];
    for (std::size_t k = 0; k < 3; ++k) {
      gf[k] = D(-two_pi * w.g[k][j], two_pi * w.h[k][j], G, E, -two_pi * o.dCI[k], two_pi * o.dSI[k]);
      add(at.slot(Atom_Column::X + static_cast<int>(k)), gf[k]);
    }
    add(at.slot(Atom_Column::Biso), D(-ss * w.c[j], -ss * w.s[j], G, E, -ss * o.CI, -ss * o.SI));
    add(at.slot(Atom_Column::Occ), D(w.c[j], w.s[j], w.fo[j], w.eo[j], o.CI, o.SI));
    std::array<double, 6>& db = dbs[j];
    for (std::size_t b = 0; b < 6; ++b) {
      const double c = b < 3 ? 1.0 : 2.0;
      db[b] = D(-c * w.g[3 + b][j], -c * w.h[3 + b][j], G, E, -c * o.dCI[3 + b], -c * o.dSI[3 + b]);
    }
    if (w.object_of[j] >= 0 && at.N_t > 1)
      for (std::size_t p = 0; p < structure_factors::Object_Columns; ++p)
        add(at.slot(Atom_Column::FF + static_cast<int>(p)), D(o.dFF[0][p], o.dFF[1][p], G, E, o.dFF[2][p], o.dFF[3][p]));
    if (pa.links.empty()) {
      if (at.N_t > 1)
        for (int b = 0; b < 6; ++b) add(at.slot(Atom_Column::Beta11 + b), db[static_cast<std::size_t>(b)]);
      continue;
    }
    // The Cartesian gradient: fractional = A Cartesian, so d/dc = A' d/df;
    // a TLS atom's displacement follows its vector from the TLS centre.
    Vec3& gc = w.cart[j];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t q = 0; q < 3; ++q) gc[i] += static_cast<double>(Am[q][i]) * gf[q];
    if (pa.tls) {
      for (std::size_t c = 0; c < 3; ++c) {
        double gr = 0.0;
        for (std::size_t b = 0; b < 6; ++b) gr += db[b] * pa.dbeta_dr[c][b];
        gc[c] += gr;
        w.tls_r[static_cast<std::size_t>(pa.tls_group)][c] += gr;
      }
      model::Phase_Pattern_Record& ppw = m.phase_pattern(iph, ipat);
      for (std::size_t k = 0; k < 21; ++k) {
        double d = 0.0;
        for (std::size_t b = 0; b < 6; ++b) d += db[b] * pa.dbeta[k][b];
        add(ppw.slot_at(pa.tls_block + static_cast<int>(k)), d);
      }
    }
  }
}

// The derivatives by the group parameters through the links of the atoms'
// places.  A parameter that moves atom k moves the TLS centre of mass by
// k's share of it, and with it the vector of every atom of the group.
template <class Real>
void link_derivatives(Run_Context& rc, std::size_t N, const Phase_Placement& pl, Work<Real>& w,
                      const Add_Derivative& add) {
  model::PCR_Model& m = rc.Model;
  for (std::size_t j = 0; j < N; ++j) {
    const Placed_Atom& pa = pl.atoms[j];
    if (pa.links.empty()) continue;
    Vec3 gc = w.cart[j];
    if (pa.tls && pa.centre_weight != 0.0)
      for (std::size_t c = 0; c < 3; ++c) gc[c] -= pa.centre_weight * w.tls_r[static_cast<std::size_t>(pa.tls_group)][c];
    w.cart[j] = gc;
    for (std::size_t i = 0; i < pa.summed; ++i) {
      const Link& l = pa.links[i];
      const double d = l.axis >= 0 ? w.grad[j][static_cast<std::size_t>(l.axis)]
                                   : gc[0] * l.column[0] + gc[1] * l.column[1] + gc[2] * l.column[2];
      add(m.atom(l.atom).slot_at(l.slot), d);
    }
  }
  if (!pl.chains.empty())
    zmatrix_value_derivatives(pl, w.cart, rc.State<Zmatrix_Seeds>(),
                              [&](int atom, int slot, double d) { add(m.atom(atom).slot_at(slot), d); });
}

template <class Real>
float kernel(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
             const orbelin::Vec3F& hkl, float ss, bool allow_deriv) {
  model::PCR_Model& m = rc.Model;
  State(rc).fit(m.Nph, static_cast<int>(m.Atoms.size()));
  Work<Real>& w = rc.State<Work<Real>>();
  const Phase_Placement& pl = placement_of(rc, ipat, iph, natm, iat0);
  natm = std::max(natm, 0);
  const model::Phase_Record& ph = m.phase(iph);
  const model::Pattern_Record& pat = m.pattern(ipat);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  const bool sine = icent == 1;
  const bool deriv = allow_deriv && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !ph.No_Atom_Refinement;
  nsym = std::min<int>(nsym, static_cast<int>(ph.Operators.size()));
  const auto N = static_cast<std::size_t>(natm);
  rotated_operators(ph, nsym, hkl, w);
  const bool aniso = atom_columns(rc, ipat, iph, iat0, ss, pl, w, N);
  point_sums(w, natm, nsym, aniso, sine, deriv);
  object_sums(rc, ipat, iph, natm, iat0, hkl, ss, sine, deriv, pl, w);

  Eight_Sums e = eight_sums(w, N);
  double A = e.a1 - e.a2 - e.a3 - e.a4, B = e.b1 - e.b2 + e.b3 + e.b4;
  const float fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  const auto R = static_cast<std::size_t>(iref), P = static_cast<std::size_t>(ipat);
  if (pp.Irf == model::irf::Structure_Factor_List || pp.Irf == model::irf::Integrated_Stored) {
    const double ad = arr.ASFA(R, P) / fmult, bd = arr.BSFA(R, P) / fmult;
    A += ad;
    e.a1 += ad;
    B += bd;
    e.b3 += bd;
  } else {
    arr.ASFA(R, P) = static_cast<float>(A * fmult);
    arr.BSFA(R, P) = static_cast<float>(B * fmult);
  }
  const bool exact = structure_factors::Exact_Case(rc, ipat, iph);
  // Friedel average as four squares: (a1 - a4)^2 + (a2 + a3)^2 + (b1 + b4)^2 + (b2 - b3)^2.
  const double P1 = e.a1 - e.a4, P2 = e.a2 + e.a3, P3 = e.b1 + e.b4, P4 = e.b2 - e.b3;
  const double Q = exact ? A * A + B * B : P1 * P1 + P2 * P2 + P3 * P3 + P4 * P4;
  const double f2mult = ph.Mult_Int != 0 ? ph.Mult_Int : 1;
  if (pat.Fou != 0 || m.Rpa == -1) arr.FHASEN(R, P) = structure_factors::Structure_Factor_Phase(A, B);
  if (!deriv) return static_cast<float>(Q * f2mult);

  const Square_Derivative D{exact, A, B, P1, P2, P3, P4};
  const Add_Derivative add{arr, f2mult};
  atom_derivatives(rc, ipat, iph, iat0, ss, N, pl, w, D, add);
  link_derivatives(rc, N, pl, w, add);
  object_turn_derivatives(rc, iph, w, D, add);
  return static_cast<float>(Q * f2mult);
}

}  // namespace

float StrFac_Jbt4(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const orbelin::Vec3F& h, float ss, bool derivatives) {
  return kernel<float>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, derivatives);
}

float SF_RigidBody_Groups(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                          const orbelin::Vec3F& h, float ss) {
  return kernel<float>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, false);
}

float StrFac_Jbt4_Double(Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                         bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  return kernel<double>(rc, ipat, iref, iph, ph.Nsym, ph.Nat, rc.Model.atoms_before(iph), ph.Cen, h, ss,
                        derivatives);
}

float StrFac_Jbt4_Phase(Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                        bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  return StrFac_Jbt4(rc, ipat, iref, iph, ph.Nsym, ph.Nat, rc.Model.atoms_before(iph), ph.Cen, h, ss,
                     derivatives);
}

namespace {

float rigid_bodies_kernel(Run_Context& rc, int pattern, int reflection, int phase, const orbelin::Vec3F& h,
                          const std::array<int, 4>&, float s2, bool derivatives) {
  return StrFac_Jbt4_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
}

}  // namespace

structure_factors::Kernel Kernel_For(int jbt) {
  if (std::abs(jbt) == model::jbt::Rigid_Body) return rigid_bodies_kernel;
  return structure_factors::Kernel_For(jbt);
}

}  // namespace engine::rigid_bodies
