// Objects (spheres, shells, ellipsoids, cylinders, boxes, harmonic shells)
// held by rigid bodies: the rigid-body kernel against the independent-atom
// kernel on the expanded structure in P 1, every operator applied by hand
// (each image placed at R x + t, its betas R b R', and its orientation the
// object's own turned by the group's rotation and by the operator's
// Cartesian rotation), and the derivatives of every parameter that moves
// or turns an object against central differences.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/rigid_bodies/groups.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/objects.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::rigid_bodies {
namespace {

using orbelin::Mat3;
using orbelin::Vec3;
using model::Atom_Column;
namespace sft = structure_factors::testing;

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
Mat3 transposed(const Mat3& a) {
  Mat3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = a[j][i];
  return r;
}
template <class M>
Mat3 widen(const M& a) {
  Mat3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<double>(a[i][j]);
  return r;
}
Mat3 rz(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }
Mat3 ry(double a) { return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }

// The angles of an object rotation matrix (the inverse of Object_Rotation).
std::array<double, 3> object_angles(const Mat3& m) {
  const double beta = std::acos(std::clamp(m[2][2], -1.0, 1.0));
  return {std::atan2(m[2][1], m[2][0]), beta, std::atan2(m[1][2], -m[0][2])};
}

// The operators of the two groups, written out.
struct Op {
  Mat3 R;
  Vec3 t;
};
std::vector<Op> operators_of(const std::string& group) {
  std::vector<Op> ops = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                         {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5, 0}}};
  if (group == "P 1 21/c 1") {
    ops[1].t = {0, 0.5, 0.5};
    ops.push_back({{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}});
    ops.push_back({{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0.5, 0.5}});
  }
  return ops;
}

// One atom of the rigid phase: label, type (an object type or a species),
// internal coordinates (group atoms) or place (free atoms), the object's
// columns FF1.. from column 19, the Z-matrix references of a member of a
// molecule group.
struct Atom_Def {
  std::string label, type;
  std::array<float, 3> xyz{};
  float b = 0.5f, occ = 1.0f;
  std::vector<float> ff;
  std::array<double, 6> beta{};
  std::array<int, 3> zref{};
};
// The first atom of a group: P6, Theta, Phi, Chi, origin, slot 16.
struct Group_Def {
  std::string first;
  float p6 = 1.0f, theta = 0, phi = 0, chi = 0;
  std::array<float, 3> origin{};
  float slot16 = 0.0f;
};

const std::vector<float> shell_coefficients = {0.6f, 1.0f, 0.7f, -0.4f, 0.3f};

struct Model_Def {
  std::string group;
  std::vector<Atom_Def> atoms;
  std::vector<Group_Def> groups;
  std::vector<float> tls;
};

// Ellipsoids, a cylinder, a harmonic shell, a spherical shell and
// dispersion terms (a large f'') in a main group, a box and a sphere on a
// satellite hanging on one reference atom, an
// ellipsoid on a satellite turned by the direction between two reference
// atoms, an ellipsoid and a cylinder in a Z-matrix group, a free ellipsoid
// and a free anisotropic point atom; with tls a TLS group holding a
// cylinder.
Model_Def model(const std::string& group, bool tls) {
  Model_Def d;
  d.group = group;
  const std::vector<float> elli = {1.1f, 0.7f, 0.0f, 1.5f, 0, 0, 0, 0.4f, 1.1f, -0.7f, 0.6f, 0.8f, 0.0f};
  const std::vector<float> cyli = {0.9f, 0.4f, 1.3f, 0, 0, 0, 0, -0.5f, 0.8f, 0.3f, 0.7f, -0.2f, 0.0f};
  const std::vector<float> para = {0.8f, 0.5f, 0.3f, 0.4f, 0.9f, 0.2f, 0, 1.2f, 0.6f, 0.9f, 0.5f, 0.3f, 0.0f};
  std::vector<float> sash = {1.4f, 2.0f};
  sash.insert(sash.end(), shell_coefficients.begin(), shell_coefficients.end());
  d.atoms = {
      {"Pb", "Pb", {0.11f, 0.23f, 0.37f}, 1.1f, 1.0f, {}, {0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003}},
      {"Pe", "ELLI", {0.61f, 0.17f, 0.82f}, 0.6f, 0.9f, elli, {}},
      {"Q1", "S", {0.0f, 0.0f, 0.0f}, 0.8f, 1.0f, {}, {}},
      {"Q2", "O", {1.48f, 0.3f, 0.2f}, 0.9f, 0.95f, {}, {}},
      {"Q3", "ELLI", {1.7f, 1.9f, 0.7f}, 0.7f, 0.9f, elli, {}},
      {"Q4", "CYLI", {2.1f, 1.2f, 2.3f}, 0.6f, 0.8f, cyli, {}},
      {"Q5", "SASH", {1.9f, 2.6f, -1.4f}, 0.5f, 0.7f, sash, {}},
      {"Q6", "SPHS", {1.2f, 0.6f, 3.9f}, 0.4f, 0.6f, {1.1f, 3.0f}, {}},
      {"Q7", "ANOM", {-1.3f, 0.9f, 1.7f}, 0.6f, 0.9f, {0.8f, 3.5f}, {}},
      {"W1", "O", {1.3f, 0.8f, 0.4f}, 0.9f, 1.0f, {}, {}},
      {"W2", "PARA", {1.6f, 2.2f, 1.1f}, 0.8f, 0.9f, para, {}},
      {"W3", "SPHE", {-0.9f, 1.4f, 0.6f}, 0.7f, 0.8f, {1.3f, 6.0f, 1.0f}, {}},
      {"V1", "O", {1.2f, 1.1f, 0.5f}, 0.9f, 1.0f, {}, {}},
      {"V2", "ELLI", {1.5f, 0.4f, 2.5f}, 0.8f, 0.85f, elli, {}},
      {"Z1", "O", {0.0f, 0.0f, 0.0f}, 0.7f, 1.0f, {}, {}},
      {"Z2", "O", {1.45f, 0.0f, 0.0f}, 0.8f, 1.0f, {}, {}, {1, 0, 0}},
      {"Z3", "ELLI", {1.5f, 1.9f, 0.0f}, 0.6f, 0.9f, elli, {}, {2, 1, 0}},
      {"Z4", "CYLI", {1.4f, 1.8f, 1.1f}, 0.7f, 0.8f, cyli, {}, {3, 2, 1}},
  };
  d.groups = {{"Q1", 1.0f, 0.7f, 1.1f, -0.4f, {0.45f, 0.52f, 0.61f}, 0.0f},
              {"W1", 2.01f, 0.0f, 0.0f, 0.35f, {}, 4.0f},
              {"V1", 2.01f, 0.0f, 0.0f, -0.6f, {}, 5.04f},
              {"Z1", 4.0f, 0.9f, -0.7f, 0.4f, {0.3f, 0.7f, 0.15f}, 0.0f}};
  if (tls) {
    d.atoms.push_back({"T1", "O", {0.0f, 0.0f, 0.0f}, 0.7f, 1.0f, {}, {}});
    d.atoms.push_back({"T2", "CYLI", {1.6f, 0.9f, 1.7f}, 0.6f, 0.9f, cyli, {}});
    d.groups.push_back({"T1", 5.0f, 1.9f, -0.6f, 0.3f, {0.8f, 0.15f, 0.2f}, 0.0f});
    d.tls = {0.012f, 0.015f, 0.018f, 0.002f, -0.001f, 0.003f, 0.004f,  0.006f, 0.005f,  0.001f, 0.0005f,
             -0.001f, 0.002f, -0.001f, -0.001f, 0.001f, -0.002f, 0.0015f, 0.0005f, -0.001f, 0.002f};
  }
  return d;
}

sft::Fixture_Structure base(const std::string& group) {
  sft::Fixture_Structure f;
  f.name = group;
  f.group = group;
  f.radiation = "xray";
  f.cell = {7.1, 8.3, 9.2, 90.0, 100.0, 90.0};
  f.species["O"] = {3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508, 0.05, 0.03};
  f.species["S"] = {6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669, 0.32, 0.56};
  f.species["Pb"] = {31.0617, 0.6902, 13.0637, 2.3576, 18.442, 8.618, 5.9696, 47.2579, 13.4118, -4.07, 8.51};
  return f;
}

int species_number(const sft::Fixture_Structure& f, const std::string& name) {
  int n = 0;
  for (const auto& [key, v] : f.species) {
    ++n;
    if (key == name) return n;
  }
  return 0;
}

model::Form_Factor_Table_Record shell_table(const Mat3& L) {
  model::Form_Factor_Table_Record t;
  t.Key = "ylmp";
  t.N = 5;
  t.Index = {};
  t.Index[0] = {0, 0, 1};
  t.Index[1] = {2, 1, 1};
  t.Index[2] = {2, 2, -1};
  t.Index[3] = {4, 3, 1};
  t.Index[4] = {4, 0, 1};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t.Matrix[3 * i + j] = static_cast<float>(L[i][j]);
  return t;
}

// The shell's own local frame (a proper rotation).
Mat3 shell_frame() { return mul(rz(0.3), mul(ry(-0.8), rz(1.2))); }

// Makes atom a of the model an object of the given type and columns, its
// species the negative of the oxygen's.
void make_object(model::PCR_Model& m, const sft::Fixture_Structure& f, int a, const std::string& type,
                 const std::vector<float>& ff) {
  model::Atom_Record& at = m.atom(a);
  at.Typ = type;
  at.N_t = 4;
  for (std::size_t k = 0; k < ff.size(); ++k) at.P_at(19 + static_cast<int>(k)) = ff[k];
  m.pattern(1).Atom_Species[static_cast<std::size_t>(a - 1)][0] = -species_number(f, "O");
}

// The rigid-body phase of the definition.
struct Rigid_Model {
  sft::Fixture_Structure f;
  std::unique_ptr<sft::Structure_Context> sc;
  explicit Rigid_Model(const Model_Def& d) : f(base(d.group)) {
    for (const Atom_Def& a : d.atoms) {
      sft::Fixture_Atom fa;
      fa.label = a.label;
      fa.type = a.ff.empty() ? a.type : "O";
      fa.x = a.xyz[0];
      fa.y = a.xyz[1];
      fa.z = a.xyz[2];
      fa.b = a.b;
      fa.occ = a.occ;
      fa.beta = a.beta;
      f.atoms.push_back(fa);
    }
    sc = std::make_unique<sft::Structure_Context>(f);
    model::PCR_Model& m = sc->m();
    m.phase(1).Jbt = 4;
    m.Form_Factor_Tables = {shell_table(shell_frame())};
    for (std::size_t i = 0; i < d.atoms.size(); ++i) {
      const Atom_Def& a = d.atoms[i];
      const int n = static_cast<int>(i) + 1;
      model::Atom_Record& at = m.atom(n);
      std::string sym;
      int number = 0;
      Split_Atom_Label(at.Label, sym, number);
      if (number != 0) {
        for (int k = 1; k <= 18; ++k) at.P_at(k) = 0.0f;
        at.P(Atom_Column::Biso) = a.b;
        at.P(Atom_Column::Occ) = a.occ;
        at.N_t = 0;
        at.KIND() = 1;
        for (int k = 0; k < 3; ++k) at.P_at(9 + k) = a.xyz[static_cast<std::size_t>(k)];
        for (int k = 0; k < 3; ++k) at.P_at(6 + k) = static_cast<float>(a.zref[static_cast<std::size_t>(k)]);
      }
      if (!a.ff.empty()) make_object(m, f, n, a.type, a.ff);
      if (a.type == "SASH") at.Spc = 1;
    }
    for (const Group_Def& g : d.groups) {
      model::Atom_Record& at = m.atom(atom(g.first));
      at.P(Atom_Column::Rx) = g.p6;
      at.P(Atom_Column::ThRGB) = g.theta;
      at.P(Atom_Column::PhRGB) = g.phi;
      at.P(Atom_Column::ChRGB) = g.chi;
      for (int k = 0; k < 3; ++k) at.P_at(12 + k) = g.origin[static_cast<std::size_t>(k)];
      at.P_at(16) = g.slot16;
    }
    for (std::size_t k = 0; k < d.tls.size(); ++k)
      m.phase_pattern(1, 1).slot_at(TLS_Slot_Base + 1 + static_cast<int>(k)).value = d.tls[k];
  }
  int atom(const std::string& label) const {
    for (int a = 1; a <= sc->m().phase(1).Nat; ++a)
      if (sc->m().atom(a).Label == label) return a;
    ADD_FAILURE() << "no atom " << label;
    return 1;
  }
  float value(const std::array<int, 3>& h, float s2, bool dbl = true) {
    State(sc->rc()).Setup_Done.assign(State(sc->rc()).Setup_Done.size(), 0);
    const orbelin::Vec3F hv{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    return dbl ? StrFac_Jbt4_Double(sc->rc(), 1, 1, 1, hv, s2) : StrFac_Jbt4_Phase(sc->rc(), 1, 1, 1, hv, s2);
  }
};

float s2_of(const std::array<double, 6>& cell, const std::array<int, 3>& h) {
  // Monoclinic b-unique cell: 1/d^2 from the reciprocal metric.
  const double a = cell[0], b = cell[1], c = cell[2], be = cell[4] * 3.141592653589793 / 180.0;
  const double sb = std::sin(be), cb = std::cos(be);
  const double d2 = (h[0] * h[0] / (a * a) + h[2] * h[2] / (c * c) - 2.0 * h[0] * h[2] * cb / (a * c)) / (sb * sb) +
                    h[1] * h[1] / (b * b);
  return static_cast<float>(d2 / 4.0);
}

const std::vector<std::array<int, 3>> reflections = {{1, 0, 0}, {0, 1, 1}, {1, 1, 1},  {2, -1, 1},
                                                     {1, 2, -3}, {3, 1, 2}, {-2, 3, 1}, {0, 0, 4}};

// The structure of the rigid phase expanded in P 1: every atom of the
// rigid phase (as its groups placed it) at every operator's image, an
// object's image turned by the operator and, in a group, by the group.
struct Expanded {
  sft::Fixture_Structure f;
  std::unique_ptr<sft::Structure_Context> sc;
  Expanded(Rigid_Model& rig, const Model_Def& d) : f(base("P 1")) {
    model::PCR_Model& m = rig.sc->m();
    const Rigid_Body_State& st = State(rig.sc->rc());
    const Mat3 P = widen(m.phase(1).Cell.Cr_Orth_cel), A = widen(m.phase(1).Cell.Orth_Cr_cel);
    const std::vector<Op> ops = operators_of(d.group);
    struct Image {
      int atom;
      Mat3 turn;  // phase Cartesian to the object's (or the shell's local) frame
    };
    std::vector<Image> images;
    for (std::size_t i = 0; i < d.atoms.size(); ++i) {
      const int a = static_cast<int>(i) + 1;
      const model::Atom_Record& at = m.atom(a);
      // The group's rotation from its first atom's angles: Rz(Phi) Ry(Theta) Rz(Chi).
      Mat3 body = rz(0.0);
      if (st.atom(a).Label_Number != 0) {
        const model::Atom_Record& first = m.atom(st.group(st.atom(a).Group).First_Atom);
        body = mul(rz(first.P(Atom_Column::PhRGB)),
                   mul(ry(first.P(Atom_Column::ThRGB)), rz(first.P(Atom_Column::ChRGB))));
      }
      Mat3 own = rz(0.0);
      if (d.atoms[i].type == "SASH") {
        own = shell_frame();
      } else if (!d.atoms[i].ff.empty()) {
        structure_factors::Object_Rotation(at.P_at(26), at.P_at(27), at.P_at(28), own);
      }
      for (const Op& op : ops) {
        // The Cartesian rotation of the operator; improper ones turn the
        // (centrosymmetric) objects as their proper part does.
        Mat3 Rc = mul(P, mul(op.R, A));
        const double det = op.R[0][0] * op.R[1][1] * op.R[2][2];
        if (det < 0)
          for (auto& row : Rc)
            for (double& v : row) v = -v;
        sft::Fixture_Atom fa;
        fa.label = "A" + std::to_string(f.atoms.size() + 1);
        fa.type = d.atoms[i].ff.empty() ? d.atoms[i].type : "O";
        const Vec3 x{at.P(Atom_Column::X), at.P(Atom_Column::Y), at.P(Atom_Column::Z)};
        Vec3 y{};
        for (std::size_t r = 0; r < 3; ++r)
          y[r] = op.R[r][0] * x[0] + op.R[r][1] * x[1] + op.R[r][2] * x[2] + op.t[r];
        fa.x = y[0];
        fa.y = y[1];
        fa.z = y[2];
        fa.b = at.P(Atom_Column::Biso);
        fa.occ = at.P(Atom_Column::Occ);
        if (st.atom(a).Label_Number == 0) {
          const std::array<double, 6>& b = d.atoms[i].beta;
          const Mat3 B{{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
          const Mat3 Bk = mul(op.R, mul(B, transposed(op.R)));
          fa.beta = {Bk[0][0], Bk[1][1], Bk[2][2], Bk[0][1], Bk[0][2], Bk[1][2]};
        }
        f.atoms.push_back(fa);
        images.push_back({a, mul(own, mul(transposed(body), transposed(Rc)))});
      }
    }
    sc = std::make_unique<sft::Structure_Context>(f);
    model::PCR_Model& e = sc->m();
    for (std::size_t k = 0; k < images.size(); ++k) {
      const int n = static_cast<int>(k) + 1;
      const Atom_Def& def = d.atoms[static_cast<std::size_t>(images[k].atom - 1)];
      if (def.ff.empty()) continue;
      make_object(e, f, n, def.type, def.ff);
      if (def.type == "SASH") {
        e.Form_Factor_Tables.push_back(shell_table(images[k].turn));
        e.atom(n).Spc = static_cast<int>(e.Form_Factor_Tables.size());
      } else if (def.type != "SPHS") {
        const auto ang = object_angles(images[k].turn);
        for (int c = 0; c < 3; ++c) e.atom(n).P_at(26 + c) = static_cast<float>(ang[static_cast<std::size_t>(c)]);
      }
    }
  }
  float value(const std::array<int, 3>& h, float s2) {
    const model::Phase_Record& ph = sc->m().phase(1);
    return structure_factors::StrFac_Jbt0_Double(
        sc->rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, s2);
  }
};

// F^2, its real and imaginary parts equal those of the expanded structure
// in a non-orthogonal cell, acentric and with the centre left out of the
// operators, in the Friedel average and in the exact case; the group's
// rotation reaches the objects (a kernel that ignored it differs by far
// more than the tolerance).
TEST(RigidObjects, EqualTheExpandedStructureWithEveryOperatorByHand) {
  for (const std::string group : {"P 1 21 1", "P 1 21/c 1"})
    for (const bool exact : {false, true}) {
      SCOPED_TRACE(group + (exact ? " exact" : " friedel"));
      const Model_Def d = model(group, false);
      Rigid_Model rig(d);
      rig.sc->m().phase_pattern(1, 1).Irf = exact ? 4 : 0;
      rig.value(reflections[0], s2_of(rig.f.cell, reflections[0]));  // places the groups
      Expanded ex(rig, d);
      ex.sc->m().phase_pattern(1, 1).Irf = exact ? 4 : 0;
      for (const auto& h : reflections) {
        const float s2 = s2_of(rig.f.cell, h);
        const double f4 = rig.value(h, s2);
        const double a4 = rig.sc->rc().Arrays.ASFA(1, 1), b4 = rig.sc->rc().Arrays.BSFA(1, 1);
        const double f0 = ex.value(h, s2);
        const double a0 = ex.sc->rc().Arrays.ASFA(1, 1), b0 = ex.sc->rc().Arrays.BSFA(1, 1);
        EXPECT_GT(f0, 1.0);
        EXPECT_NEAR(f4, f0, 2e-5 * f0 + 1e-3) << h[0] << h[1] << h[2];
        EXPECT_NEAR(a4, a0, 1e-4 * std::sqrt(f0) + 1e-4) << h[0] << h[1] << h[2];
        EXPECT_NEAR(b4, b0, 1e-4 * std::sqrt(f0) + 1e-4) << h[0] << h[1] << h[2];
        EXPECT_NEAR(rig.value(h, s2, false), f4, 1e-4 * f4 + 1e-2);
      }
    }
}

// Every derivative of F^2 by a parameter that moves, turns or shapes an
// object (a free object's place, sizes, angles and weights; a group's
// angles and origin, which also turn its objects; a satellite's Chi and
// the reference atoms that turn it; the objects' own columns in their
// groups; the TLS values of a group holding a cylinder) against the
// central difference of the kernel's value, acentric and with the centre
// left out, in the Friedel and the exact case; the single-precision
// kernel's derivatives are the same.
void Expect_Derivatives_Match_Central_Differences(const std::string& group) {
  struct Item {
    std::string label;
    std::vector<int> slots;
  };
  const std::vector<Item> items = {
      {"Pb", {1, 2, 3, 13, 14, 18}},
      {"Pe", {1, 2, 3, 4, 5, 19, 22, 26, 27, 28, 29}},
      {"Q1", {7, 8, 15, 12, 13, 14}},
      {"Q2", {9, 10, 11}},
      {"Q3", {9, 10, 11, 4, 5, 19, 20, 22, 26, 27, 28, 29, 30}},
      {"Q4", {19, 20, 21, 26, 27, 28, 29}},
      {"Q5", {9, 19, 20, 21, 23, 25}},
      {"Q6", {9, 19, 20}},
      {"Q7", {9, 19, 20}},
      {"W1", {15}},
      {"W2", {10, 19, 23, 26, 27, 28, 29, 30}},
      {"W3", {10, 19, 20}},
      {"V1", {15}},
      {"V2", {10, 19, 26, 27, 28}},
      {"Z1", {7, 8, 15, 12, 13, 14}},
      {"Z3", {9, 10, 19, 26, 27, 28}},
      {"Z4", {9, 10, 11, 19, 21, 29}},
      {"T1", {7, 8, 15, 12}},
      {"T2", {9, 19, 26, 29}},
  };
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(group + (exact ? " exact" : " friedel"));
    Rigid_Model rig(model(group, true));
    model::PCR_Model& m = rig.sc->m();
    m.phase_pattern(1, 1).Irf = exact ? 4 : 0;
    struct Place {
      int atom, slot;  // atom 0: a phase slot
    };
    std::vector<Place> places;
    for (const Item& it : items)
      for (int slot : it.slots) places.push_back({rig.atom(it.label), slot});
    for (int k : {1, 4, 7, 12, 14, 18, 20}) places.push_back({0, TLS_Slot_Base + k});
    auto slot_of = [&](const Place& p) -> model::Param_Slot& {
      return p.atom != 0 ? m.atom(p.atom).slot_at(p.slot) : m.phase_pattern(1, 1).slot_at(p.slot);
    };
    auto value_of = [&](const Place& p) -> float& {
      return p.atom != 0 ? m.atom(p.atom).P_at(p.slot)
                         : m.phase_pattern(1, 1).slot_at(p.slot).value;
    };
    int n = 0;
    for (const Place& p : places) {
      slot_of(p).number = ++n;
      slot_of(p).code = 1.0f;
    }
    m.NPARAM = n;
    auto& deriv = rig.sc->rc().Arrays;
    for (std::size_t r = 1; r < reflections.size(); r += 3) {
      const auto& h = reflections[r];
      const float s2 = s2_of(rig.f.cell, h);
      for (int k = 1; k <= n; ++k) deriv.DERIV(k) = 0.0f;
      rig.value(h, s2, false);
      std::vector<double> single(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) single[static_cast<std::size_t>(k - 1)] = deriv.DERIV(k);
      for (int k = 1; k <= n; ++k) deriv.DERIV(k) = 0.0f;
      const double f = rig.value(h, s2);
      std::vector<double> d(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = deriv.DERIV(k);
      m.NPARAM = 0;
      for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        float& v = value_of(p);
        const float v0 = v;
        const float step = p.atom == 0                                   ? 4e-3f
                           : p.slot >= 13 && p.slot <= 18 && p.atom == 1 ? 1e-3f
                                                                         : 8e-3f;
        auto central = [&](float hstep) {
          v = v0 + hstep;
          const double up = rig.value(h, s2);
          v = v0 - hstep;
          const double down = rig.value(h, s2);
          v = v0;
          return (up - down) / (2.0 * static_cast<double>(hstep));
        };
        const double numeric = (4.0 * central(0.5f * step) - central(step)) / 3.0;
        const std::string what = (p.atom != 0 ? m.atom(p.atom).Label : std::string("TLS")) +
                                 " slot " + std::to_string(p.slot) + " hkl " +
                                 std::to_string(h[0]) + std::to_string(h[1]) + std::to_string(h[2]);
        EXPECT_NEAR(d[i], numeric, 3e-3 * std::abs(numeric) + 3e-5 * f + 2e-2) << what;
        EXPECT_NEAR(single[i], d[i], 1e-3 * std::abs(d[i]) + 1e-5 * f + 2e-2) << what;
      }
      m.NPARAM = n;
    }
  }
}

TEST(RigidObjects, DerivativesMatchCentralDifferencesAcentric) {
  Expect_Derivatives_Match_Central_Differences("P 1 21 1");
}
TEST(RigidObjects, DerivativesMatchCentralDifferencesWithTheCentreLeftOut) {
  Expect_Derivatives_Match_Central_Differences("P 1 21/c 1");
}

}  // namespace
}  // namespace engine::rigid_bodies
