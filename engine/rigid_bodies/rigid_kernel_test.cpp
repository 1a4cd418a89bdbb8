// The rigid-body kernel against the independent-atom kernel on the same
// atoms placed by numpy and scipy (testdata/rigid_bodies.txt, from
// tools/gen/rigid_body_fixtures.py), and its derivatives against central
// differences.
#include "engine/rigid_bodies/rigid_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/rigid_bodies/groups.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::rigid_bodies {
namespace {

using model::Atom_Column;
namespace sft = structure_factors::testing;

struct Group_Def {
  int first = 0;
  float p6 = 0, theta = 0, phi = 0, chi = 0;
  std::array<float, 3> origin{};
  int kind = 0;
  float slot16 = 0;
  std::vector<float> tls;
};
struct Case {
  sft::Fixture_Structure s;
  std::vector<Group_Def> groups;
  std::vector<std::array<float, 3>> internal;  // per atom
  std::vector<std::array<int, 3>> zref;         // per atom: Z-matrix references (kind 4 groups)
  std::vector<std::array<int, 3>> refl;
  std::vector<float> s2;
};

std::vector<Case> Read_Cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/rigid_bodies.txt");
  EXPECT_TRUE(in.good());
  std::vector<Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      all.emplace_back();
      s >> all.back().s.name;
      all.back().s.radiation = "xray";
      continue;
    }
    Case& c = all.back();
    if (key == "group") {
      std::getline(s >> std::ws, c.s.group);
    } else if (key == "cell") {
      for (double& v : c.s.cell) s >> v;
    } else if (key == "species") {
      std::string name;
      s >> name;
      double v = 0;
      while (s >> v) c.s.species[name].push_back(v);
    } else if (key == "groupdef") {
      Group_Def g;
      s >> g.first >> g.p6 >> g.theta >> g.phi >> g.chi >> g.origin[0] >> g.origin[1] >> g.origin[2] >> g.kind >>
          g.slot16;
      c.groups.push_back(g);
    } else if (key == "tls") {
      int first = 0;
      s >> first;
      for (Group_Def& g : c.groups)
        if (g.first == first) {
          float v = 0;
          while (s >> v) g.tls.push_back(v);
        }
    } else if (key == "atom") {
      sft::Fixture_Atom a;
      s >> a.label >> a.type >> a.x >> a.y >> a.z >> a.b >> a.occ;
      for (double& v : a.beta) s >> v;
      std::array<float, 3> in3{};
      for (float& v : in3) s >> v;
      c.s.atoms.push_back(a);
      c.internal.push_back(in3);
      c.zref.push_back({});
    } else if (key == "zref") {
      std::string label;
      s >> label;
      for (int& v : c.zref.back()) s >> v;
    } else if (key == "refl") {
      std::array<int, 3> h{};
      float s2 = 0;
      s >> h[0] >> h[1] >> h[2] >> s2;
      c.refl.push_back(h);
      c.s2.push_back(s2);
    }
  }
  return all;
}

// Turns the independent-atom phase into the rigid-body phase of the case:
// the group atoms lose their places and betas, their first atoms get the
// group's parameters.
void Make_Rigid(sft::Structure_Context& sc, const Case& c) {
  model::PCR_Model& m = sc.m();
  m.phase(1).Jbt = 4;
  for (std::size_t i = 0; i < c.s.atoms.size(); ++i) {
    model::Atom_Record& at = m.atom(static_cast<int>(i) + 1);
    std::string sym;
    int number = 0;
    Split_Atom_Label(at.Label, sym, number);
    if (number == 0) continue;
    for (int k = 1; k <= 18; ++k) at.P_at(k) = 0.0f;
    at.P(Atom_Column::Biso) = static_cast<float>(c.s.atoms[i].b);
    at.P(Atom_Column::Occ) = static_cast<float>(c.s.atoms[i].occ);
    at.N_t = 0;
    for (int k = 0; k < 3; ++k) at.P_at(9 + k) = c.internal[i][static_cast<std::size_t>(k)];
    if (number > 1)
      for (int k = 0; k < 3; ++k) at.P_at(6 + k) = static_cast<float>(c.zref[i][static_cast<std::size_t>(k)]);
  }
  for (const Group_Def& g : c.groups) {
    for (int a = g.first; a <= static_cast<int>(c.s.atoms.size()); ++a) {
      std::string s0, s1;
      int n0 = 0, n1 = 0;
      Split_Atom_Label(m.atom(g.first).Label, s0, n0);
      Split_Atom_Label(m.atom(a).Label, s1, n1);
      if (s1 != s0 || (a > g.first && n1 == 1)) break;
      m.atom(a).KIND() = g.kind;
    }
    model::Atom_Record& at = m.atom(g.first);
    at.P(Atom_Column::Rx) = g.p6;
    at.P(Atom_Column::ThRGB) = g.theta;
    at.P(Atom_Column::PhRGB) = g.phi;
    at.P(Atom_Column::ChRGB) = g.chi;
    for (int k = 0; k < 3; ++k) at.P_at(12 + k) = g.origin[static_cast<std::size_t>(k)];
    at.P_at(16) = g.slot16;
  }
  int block = TLS_Slot_Base + 1;
  for (const Group_Def& g : c.groups) {
    if (g.tls.empty()) continue;
    for (std::size_t k = 0; k < 21; ++k) m.phase_pattern(1, 1).slot_at(block + static_cast<int>(k)).value = g.tls[k];
    block += 21;
  }
}

float Jbt0(sft::Structure_Context& sc, const Case& c, std::size_t r) {
  const model::Phase_Record& ph = sc.m().phase(1);
  const std::array<int, 3>& h = c.refl[r];
  return structure_factors::StrFac_Jbt0_Double(sc.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                                        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                                        c.s2[r]);
}

float Jbt4(sft::Structure_Context& sc, const Case& c, std::size_t r, bool fresh = false, bool dbl = false) {
  if (fresh) State(sc.rc()).Setup_Done.assign(State(sc.rc()).Setup_Done.size(), 0);
  const std::array<int, 3>& h = c.refl[r];
  const orbelin::Vec3F hv{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
  return dbl ? StrFac_Jbt4_Double(sc.rc(), 1, 1, 1, hv, c.s2[r]) : StrFac_Jbt4_Phase(sc.rc(), 1, 1, 1, hv, c.s2[r]);
}

class Rigid_Kernel : public ::testing::Test {
 protected:
  static const std::vector<Case>& cases() {
    static const std::vector<Case> all = Read_Cases();
    return all;
  }
};

// The same F^2, real and imaginary parts as the expanded atoms give, and
// the placed positions written back into the model.
TEST_F(Rigid_Kernel, EqualsIndependentAtomsOnTheExpandedBody) {
  ASSERT_EQ(cases().size(), 4u);
  for (const Case& c : cases()) {
    sft::Structure_Context ref(c.s);
    sft::Structure_Context rig(c.s);
    Make_Rigid(rig, c);
    for (std::size_t r = 0; r < c.refl.size(); ++r) {
      const double f0 = Jbt0(ref, c, r);
      const float a0 = ref.rc().Arrays.ASFA(1, 1), b0 = ref.rc().Arrays.BSFA(1, 1);
      const double f4 = Jbt4(rig, c, r);
      const float a4 = rig.rc().Arrays.ASFA(1, 1), b4 = rig.rc().Arrays.BSFA(1, 1);
      const double scale = std::sqrt(std::max(f0, 1.0));
      EXPECT_NEAR(f4, f0, 2e-4 * f0 + 1e-3) << c.s.name << " refl " << r;
      const std::array<int, 3>& hh = c.refl[r];
      const model::Phase_Record& ph = rig.m().phase(1);
      EXPECT_EQ(SF_RigidBody_Groups(rig.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                                    {static_cast<float>(hh[0]), static_cast<float>(hh[1]), static_cast<float>(hh[2])},
                                    c.s2[r]),
                static_cast<float>(f4));
      EXPECT_NEAR(a4, a0, 1e-4 * scale + 1e-4) << c.s.name << " refl " << r;
      EXPECT_NEAR(b4, b0, 1e-4 * scale + 1e-4) << c.s.name << " refl " << r;
    }
    // The orientation file: places and betas of the free and TLS atoms.
    std::istringstream ort(rig.dir.read("kernel1.ort"));
    std::string line;
    int lines = 0;
    while (std::getline(ort, line)) {
      ++lines;
      const std::size_t i = static_cast<std::size_t>(std::stoi(line.substr(12, 2))) - 1;
      ASSERT_LT(i, c.s.atoms.size()) << line;
      if (line.rfind("BETA      ", 0) == 0)
        for (std::size_t b = 0; b < 6; ++b)
          EXPECT_NEAR(std::stod(line.substr(15 + 8 * b, 8)), c.s.atoms[i].beta[b], 6e-6) << line;
      else
        EXPECT_NEAR(std::stod(line.substr(14, 8)), c.s.atoms[i].x, 6e-6) << line;
    }
    int expected = 0;
    for (std::size_t i = 0; i < c.s.atoms.size(); ++i) {
      std::string sym;
      int number = 0;
      Split_Atom_Label(c.s.atoms[i].label, sym, number);
      if (number == 0 || c.s.atoms[i].aniso()) expected += 2;
    }
    EXPECT_EQ(lines, expected) << c.s.name;
    for (std::size_t i = 0; i < c.s.atoms.size(); ++i) {
      const model::Atom_Record& at = rig.m().atom(static_cast<int>(i) + 1);
      EXPECT_NEAR(at.P(Atom_Column::X), c.s.atoms[i].x, 2e-6) << c.s.name << " " << at.Label;
      EXPECT_NEAR(at.P(Atom_Column::Y), c.s.atoms[i].y, 2e-6) << c.s.name << " " << at.Label;
      EXPECT_NEAR(at.P(Atom_Column::Z), c.s.atoms[i].z, 2e-6) << c.s.name << " " << at.Label;
    }
  }
}


// One refined place: an atom slot or a phase slot of pattern 1.
struct Place {
  int atom = 0;  // 0: a phase slot
  int slot = 0;
  std::string what;
};

float& Value(model::PCR_Model& m, const Place& p) {
  return p.atom != 0 ? m.atom(p.atom).P_at(p.slot) : m.phase_pattern(1, 1).slot_at(p.slot).value;
}
model::Param_Slot& Slot(model::PCR_Model& m, const Place& p) {
  return p.atom != 0 ? m.atom(p.atom).slot_at(p.slot) : m.phase_pattern(1, 1).slot_at(p.slot);
}

// Every parameter of the rigid phase: free atoms' x, y, z, B, Occ and
// betas; group atoms' B, Occ and internal coordinates; a main group's
// origin and angles, a satellite's Chi; the 21 TLS values.
std::vector<Place> Parameters(const sft::Structure_Context& sc, const Case& c) {
  const model::PCR_Model& m = sc.c->rc.Model;
  std::vector<Place> all;
  for (int a = 1; a <= m.phase(1).Nat; ++a) {
    const model::Atom_Record& at = m.atom(a);
    std::string sym;
    int number = 0;
    Split_Atom_Label(at.Label, sym, number);
    const std::string name = at.Label + " slot ";
    auto put = [&](int slot) { all.push_back({a, slot, name + std::to_string(slot)}); };
    if (number == 0) {
      for (int k = 1; k <= 5; ++k) put(k);
      if (at.N_t == 2)
        for (int k = 13; k <= 18; ++k) put(k);
      continue;
    }
    put(4);
    put(5);
    for (int k = 9; k <= 11; ++k) put(k);
    for (const Group_Def& g : c.groups) {
      if (g.first != a) continue;
      if (g.p6 >= 2.0f && g.p6 < 3.0f) {
        put(15);
      } else {
        for (int k : {7, 8, 15, 12, 13, 14}) put(k);
      }
    }
  }
  int block = TLS_Slot_Base + 1;
  for (const Group_Def& g : c.groups) {
    if (g.tls.empty()) continue;
    for (int k = 0; k < 21; ++k) all.push_back({0, block + k, "TLS " + std::to_string(k + 1)});
    block += 21;
  }
  return all;
}

// The derivatives of the double-precision kernel by the given places
// against central differences of its value (Richardson's extrapolation),
// on every third reflection of the case.
void Expect_Central_Differences(sft::Structure_Context& rig, const Case& c, const std::vector<Place>& places,
                                const std::string& what) {
  model::PCR_Model& m = rig.m();
  int n = 0;
  for (const Place& p : places) {
    Slot(m, p).number = ++n;
    Slot(m, p).code = 1.0f;
  }
  for (std::size_t r = 0; r < c.refl.size(); r += 3) {
    m.NPARAM = n;
    for (int k = 1; k <= n; ++k) rig.rc().Arrays.DERIV(k) = 0.0f;
    const double f = Jbt4(rig, c, r, true, true);
    std::vector<double> d(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = rig.rc().Arrays.DERIV(k);
    m.NPARAM = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      float& v = Value(m, places[i]);
      const float v0 = v;
      auto central = [&](float h) {
        v = v0 + h;
        const double up = Jbt4(rig, c, r, true, true);
        v = v0 - h;
        const double down = Jbt4(rig, c, r, true, true);
        v = v0;
        return (up - down) / (2.0 * static_cast<double>(h));
      };
      const double numeric = (4.0 * central(8e-3f) - central(1.6e-2f)) / 3.0;
      EXPECT_NEAR(d[i], numeric, 3e-3 * std::abs(numeric) + 3e-5 * f + 2e-2)
          << what << ": " << places[i].what << " refl " << r;
    }
  }
  Jbt4(rig, c, 0, true, true);
}

const Case& Named_Case(const std::vector<Case>& all, const std::string& name) {
  for (const Case& c : all)
    if (c.s.name == name) return c;
  ADD_FAILURE() << "no case " << name;
  return all.front();
}

// The internal coordinates of the Z-matrix group's atoms (slots 9-11 of
// atoms 2..7 of the Z-matrix case), and its origin and angles.
std::vector<Place> Zmatrix_Places(const sft::Structure_Context& sc) {
  std::vector<Place> all;
  const model::PCR_Model& m = sc.c->rc.Model;
  for (int a = 2; a <= 7; ++a)
    for (int k = 9; k <= 11; ++k) all.push_back({a, k, m.atom(a).Label + " slot " + std::to_string(k)});
  for (int k : {7, 8, 15, 12, 13, 14}) all.push_back({2, k, "origin/angle slot " + std::to_string(k)});
  return all;
}

// The derivatives follow the placement as it is built: a Z-matrix torsion
// beyond +-180 degrees keeps the side of its sign (250 places an atom as
// 110 does) and a bond angle beyond 180 that of its cosine; an atom of
// another group whose KIND is 3 keeps its internal coordinates, so its
// slots 9-11 move nothing.
TEST_F(Rigid_Kernel, DerivativesFollowTheZmatrixPlacementAsBuilt) {
  constexpr double rad = 0.017453292519943295;
  struct Change {
    int atom, slot;
    double degrees;
  };
  const std::vector<std::pair<std::string, std::vector<Change>>> table = {
      {"torsions 250 and -200", {{6, 11, 250.0}, {5, 11, -200.0}}},
      {"torsion -300 and bond angle 200", {{7, 11, -300.0}, {6, 10, 200.0}}},
  };
  for (const auto& [name, changes] : table) {
    const Case& c = Named_Case(cases(), "p21c_zmatrix");
    sft::Structure_Context rig(c.s);
    Make_Rigid(rig, c);
    for (const Change& ch : changes) rig.m().atom(ch.atom).P_at(ch.slot) = static_cast<float>(ch.degrees * rad);
    Expect_Central_Differences(rig, c, Zmatrix_Places(rig), name);
  }
  {
    const Case& c = Named_Case(cases(), "p1_triclinic");
    sft::Structure_Context rig(c.s);
    Make_Rigid(rig, c);
    std::vector<Place> places;
    for (int a = c.groups[0].first; a < c.groups[1].first; ++a) {
      rig.m().atom(a).KIND() = 3;
      for (int k = 9; k <= 11; ++k) places.push_back({a, k, rig.m().atom(a).Label + " slot " + std::to_string(k)});
    }
    for (int k : {7, 8, 15, 12, 13, 14}) places.push_back({c.groups[0].first, k, "slot " + std::to_string(k)});
    Expect_Central_Differences(rig, c, places, "KIND 3 in a standard group");
  }
}

// A satellite hung on an atom of a Z-matrix group starts from that atom's
// place of the same set-up, and its derivatives by the Z-matrix values
// follow it: turned with the main group (reference M3 alone) or along the
// direction from a second reference atom of the chain (M2 to M3).
TEST_F(Rigid_Kernel, SatelliteOnZmatrixAtomFollowsItsCurrentPlace) {
  for (const float slot16 : {4.0f, 4.03f}) {
    Case c = Named_Case(cases(), "p21c_zmatrix");
    // Q1, Q2: a satellite of the Z-matrix group (group 1 of the phase) on M3.
    for (const char* label : {"Q1", "Q2"}) {
      sft::Fixture_Atom a;
      a.label = label;
      a.type = "O";
      a.b = 1.1;
      a.occ = 1.0;
      c.s.atoms.push_back(a);
      c.zref.push_back({});
    }
    c.internal.push_back({1.25f, 1.1f, 0.4f});
    c.internal.push_back({1.4f, 2.0f, -1.2f});
    Group_Def sat;
    sat.first = 8;
    sat.p6 = 2.01f;
    sat.chi = 0.3f;
    sat.slot16 = slot16;
    c.groups.push_back(sat);
    sft::Structure_Context rig(c.s);
    Make_Rigid(rig, c);
    model::PCR_Model& m = rig.m();
    Jbt4(rig, c, 0, true, true);
    // Move M3: its distance from M2 and the torsion of M4 around it.
    m.atom(4).P_at(9) += 0.05f;
    m.atom(3).P_at(10) += 0.04f;
    Jbt4(rig, c, 0, true, true);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.atom(8).P_at(12 + k), m.atom(4).P_at(1 + k), 1e-6) << "axis " << k;
    std::vector<Place> places = Zmatrix_Places(rig);
    places.push_back({8, 15, "satellite Chi"});
    Expect_Central_Differences(rig, c, places, "satellite on M3, slot 16 " + std::to_string(slot16));
  }
}

// Every derivative of F^2 by a rigid-body parameter against the central
// difference of the kernel's value (both in double precision), for the
// Friedel average and for single reflections; the single-precision kernel's
// derivatives are the same; the free atoms' and the group atoms' B and Occ
// derivatives equal the independent-atom kernel's, and a main group's
// origin derivative is the sum of its atoms' position derivatives there.
TEST_F(Rigid_Kernel, DerivativesOfEveryParameter) {
  for (const Case& c : cases())
    for (const bool exact : {false, true}) {
      sft::Structure_Context ref(c.s);
      sft::Structure_Context rig(c.s);
      Make_Rigid(rig, c);
      for (auto* sc : {&ref, &rig}) {
        sc->m().phase_pattern(1, 1).Irf = exact ? 4 : 0;
        sc->m().phase_pattern(1, 1).Itypdata = 0;
      }
      model::PCR_Model& m = rig.m();
      const std::vector<Place> places = Parameters(rig, c);
      int n = 0;
      for (const Place& p : places) {
        Slot(m, p).number = ++n;
        Slot(m, p).code = 1.0f;
      }
      m.NPARAM = n;
      // The reference: x, y, z, B, Occ of every expanded atom.
      model::PCR_Model& m0 = ref.m();
      int n0 = 0;
      for (int a = 1; a <= m0.phase(1).Nat; ++a)
        for (int k = 1; k <= 5; ++k) {
          m0.atom(a).slot_at(k).number = ++n0;
          m0.atom(a).slot_at(k).code = 1.0f;
        }
      m0.NPARAM = n0;
      for (std::size_t r = 0; r < c.refl.size(); r += 3) {
        for (int k = 1; k <= n; ++k) rig.rc().Arrays.DERIV(k) = 0.0f;
        const double fs = Jbt4(rig, c, r, true);
        std::vector<double> ds(static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k) ds[static_cast<std::size_t>(k - 1)] = rig.rc().Arrays.DERIV(k);
        for (int k = 1; k <= n; ++k) rig.rc().Arrays.DERIV(k) = 0.0f;
        for (int k = 1; k <= n0; ++k) ref.rc().Arrays.DERIV(k) = 0.0f;
        const double f = Jbt4(rig, c, r, true, true);
        EXPECT_NEAR(fs, f, 1e-5 * f + 1e-3) << c.s.name;
        Jbt0(ref, c, r);
        std::vector<double> d(static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = rig.rc().Arrays.DERIV(k);
        auto d0 = [&](int atom, int slot) { return static_cast<double>(ref.rc().Arrays.DERIV(5 * (atom - 1) + slot)); };
        m.NPARAM = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
          const Place& p = places[i];
          float& v = Value(m, p);
          const float v0 = v;
          // Steps large enough to keep the value's rounding out of the
          // difference, and Richardson's extrapolation for the curvature.
          const float step = p.slot == 4 && p.atom != 0 ? 8e-2f
                             : p.slot >= 13 && p.slot <= 18 && p.atom == 1 ? 2e-3f : 8e-3f;
          auto central = [&](float hstep) {
            v = v0 + hstep;
            const double up = Jbt4(rig, c, r, true, true);
            v = v0 - hstep;
            const double down = Jbt4(rig, c, r, true, true);
            v = v0;
            return (up - down) / (2.0 * static_cast<double>(hstep));
          };
          const double numeric = (4.0 * central(0.5f * step) - central(step)) / 3.0;
          EXPECT_NEAR(d[i], numeric, 3e-3 * std::abs(numeric) + 3e-5 * f + 2e-2)
              << c.s.name << (exact ? " exact " : " friedel ") << p.what << " refl " << r;
          EXPECT_NEAR(ds[i], d[i], 1e-3 * std::abs(d[i]) + 1e-5 * f + 2e-2) << c.s.name << " single " << p.what;
          const bool free_place = p.atom != 0 && p.slot <= 3 && State(rig.rc()).atom(p.atom).Label_Number == 0;
          if (p.atom != 0 && (p.slot == 4 || p.slot == 5 || free_place)) {
            EXPECT_NEAR(d[i], d0(p.atom, p.slot), 1e-4 * std::abs(d[i]) + 3e-6 * f + 1e-3) << c.s.name << " " << p.what;
          }
        }
        // A main group's origin: the sum of its atoms' (and satellites') position derivatives.
        for (const Group_Def& g : c.groups) {
          if (g.p6 >= 2.0f && g.p6 < 3.0f) continue;
          const int gn = State(rig.rc()).atom(g.first).Group;
          for (int k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (int a = 1; a <= m.phase(1).Nat; ++a) {
              const int ag = State(rig.rc()).atom(a).Group;
              if (ag == 0) continue;
              const int main = State(rig.rc()).group(ag).Ref_Group == 0 ? ag : State(rig.rc()).group(ag).Ref_Group;
              if (main == gn) sum += d0(a, 1 + k);
            }
            for (std::size_t i = 0; i < places.size(); ++i)
              if (places[i].atom == g.first && places[i].slot == 12 + k) {
                EXPECT_NEAR(d[i], sum, 1e-4 * std::abs(sum) + 1e-6 * f + 1e-3) << c.s.name << " origin " << k;
              }
          }
        }
        m.NPARAM = n;
      }
    }
}

}  // namespace
}  // namespace engine::rigid_bodies
