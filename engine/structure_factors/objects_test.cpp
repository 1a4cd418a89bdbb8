// Object atoms: the amplitudes of the finite bodies, spheres and shells
// against numerical integrals (scipy), their derivatives against central
// differences, and object atoms inside the nuclear kernel.
#include "engine/structure_factors/objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/structure_factors/modulated_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::structure_factors {
namespace {

using model::Atom_Column;

constexpr double pi = 3.141592653589793;

struct Amplitude_Case {
  std::string typ;
  std::array<double, 13> ff{};
  orbelin::Vec3 u{};
  double value = 0;
};

std::vector<Amplitude_Case> amplitude_cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/object_amplitudes.txt");
  EXPECT_TRUE(in.good()) << "missing object_amplitudes.txt";
  std::vector<Amplitude_Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Amplitude_Case c;
    s >> c.typ;
    for (double& v : c.ff) s >> v;
    for (double& v : c.u) s >> v;
    s >> c.value;
    all.push_back(c);
  }
  return all;
}

// A model of one phase, one pattern and n atoms, atom n the object of the
// case, species 1 a unit scatterer (f = Dfp = 1).
struct Object_Model {
  run::Run_Context rc;
  explicit Object_Model(const Amplitude_Case& c, int n = 1) {
    model::PCR_Model& m = rc.Model;
    m.Nph = 1;
    m.NPATT = 1;
    m.Phases.resize(1);
    m.Patterns.resize(1);
    m.Phase_Patterns.resize(1);
    m.Phase_Patterns[0].Phase_Cell = {7.0f, 8.0f, 9.0f, 90.0f, 90.0f, 90.0f};
    m.Atoms.resize(static_cast<std::size_t>(n));
    model::Atom_Record& a = m.atom(n);
    a.Label = "Obj";
    a.Typ = c.typ;
    for (int k = 0; k < 13; ++k) a.P_at(19 + k) = static_cast<float>(c.ff[static_cast<std::size_t>(k)]);
    m.pattern(1).Species[0].Dfp = 1.0f;
  }
};

// Every body, sphere and shell of the scipy table, in every direction: the
// finite bodies through their shape amplitude in the object frame, the
// spheres and shells through the object factor at s^2 = (|u| / 4 pi)^2.
TEST(ObjectFormFactor, AmplitudesMatchNumericalIntegrals) {
  const auto cases = amplitude_cases();
  ASSERT_GT(cases.size(), 30u);
  for (const Amplitude_Case& c : cases) {
    double got = 0;
    if (c.typ == "SPHE" || c.typ == "SPHS") {
      Object_Model om(c);
      const double q = std::sqrt(c.u[0] * c.u[0] + c.u[1] * c.u[1] + c.u[2] * c.u[2]);
      double fi = 0;
      Object_Form_Factor(om.rc, 1, 1, -1, 1, static_cast<float>(std::pow(q / (4.0 * pi), 2)), {1, 0, 0}, got, fi);
      EXPECT_NEAR(got, c.value, 2.0e-6 * std::abs(c.value) + 1.0e-7) << c.typ << " q " << q;
    } else {
      got = Finite_Object_Amplitude(c.typ, c.ff, c.u);
      EXPECT_NEAR(got, c.value, 1.0e-7 * std::abs(c.value) + 1.0e-6)
          << c.typ << " u " << c.u[0] << " " << c.u[1] << " " << c.u[2];
    }
  }
  // The third profile option of a sphere and a type that is no body: 1.
  Amplitude_Case other;
  other.typ = "SPHE";
  other.ff[0] = 5.0;
  other.ff[1] = 2.0;
  other.ff[2] = 3.0;
  Object_Model om(other);
  double fr = 0, fi = 0;
  Object_Form_Factor(om.rc, 1, 1, -1, 1, 0.01f, {1, 0, 0}, fr, fi);
  EXPECT_EQ(fr, 1.0);
  EXPECT_EQ(Finite_Object_Amplitude("TORE", other.ff, {0.1, 0.2, 0.3}), 1.0);
}

// dFR/dFFk and dFR/du of every body against central differences, in
// directions along, across and oblique to the axis, at q = 0 and along a
// box's edge (where the limits of sin(qa)/q and J1(qR)/q are taken).
TEST(ObjectFormFactor, ShapeDerivativesMatchCentralDifferences) {
  for (const Amplitude_Case& c : amplitude_cases()) {
    if (c.typ != "ELLI" && c.typ != "CYLI" && c.typ != "PARA") continue;
    orbelin::Vec3 du{};
    std::array<double, 13> dff{};
    Finite_Object_Amplitude(c.typ, c.ff, c.u, &du, &dff);
    for (std::size_t k = 0; k < 13; ++k) {
      if (k >= 6 && k <= 9) {
        EXPECT_EQ(dff[k], 0.0);  // FF7 and the angles act through u
        continue;
      }
      auto p = c.ff;
      const double h = 1.0e-5 * std::max(1.0, std::abs(p[k]));
      p[k] = c.ff[k] + h;
      const double up = Finite_Object_Amplitude(c.typ, p, c.u);
      p[k] = c.ff[k] - h;
      const double down = Finite_Object_Amplitude(c.typ, p, c.u);
      const double numeric = (up - down) / (2.0 * h);
      EXPECT_NEAR(dff[k], numeric, 1.0e-6 * std::abs(numeric) + 1.0e-5) << c.typ << " FF" << k + 1;
    }
    for (std::size_t e = 0; e < 3; ++e) {
      auto u = c.u;
      const double h = 1.0e-6;
      u[e] = c.u[e] + h;
      const double up = Finite_Object_Amplitude(c.typ, c.ff, u);
      u[e] = c.u[e] - h;
      const double down = Finite_Object_Amplitude(c.typ, c.ff, u);
      EXPECT_NEAR(du[e], (up - down) / (2.0 * h), 1.0e-6 * std::abs(du[e]) + 1.0e-4) << c.typ << " u" << e;
    }
  }
}

// The rotation's derivatives by its three angles.
TEST(ObjectFormFactor, RotationDerivatives) {
  const double ang[3] = {0.4, -1.1, 2.3};
  orbelin::Mat3 m{};
  std::array<orbelin::Mat3, 3> dm{};
  Object_Rotation(ang[0], ang[1], ang[2], m, &dm);
  // Orthogonal with determinant 1.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += m[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * m[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1.0e-12);
    }
  for (int a = 0; a < 3; ++a) {
    double p[3] = {ang[0], ang[1], ang[2]};
    orbelin::Mat3 up{}, down{};
    p[a] = ang[a] + 1.0e-6;
    Object_Rotation(p[0], p[1], p[2], up);
    p[a] = ang[a] - 1.0e-6;
    Object_Rotation(p[0], p[1], p[2], down);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(dm[static_cast<std::size_t>(a)][i][j], (up[i][j] - down[i][j]) / 2.0e-6, 1.0e-8);
  }
}

// The orientation is kept per object: an object that is atom 150 of the
// run takes its factor like any other (no limit on the atom's number).
TEST(ObjectFormFactor, OrientationIsKeptPerObject) {
  Amplitude_Case c;
  c.typ = "CYLI";
  c.ff[0] = 3.0;
  c.ff[2] = 5.0;
  c.ff[10] = 1.0;
  Object_Model om(c, 150);
  double fr = 0, fi = 0;
  std::array<double, 64> dfr{}, dfi{};
  // h = 001 in the orthorhombic cell, along the cylinder's axis: finite.
  Object_Form_Factor(om.rc, 1, 1, -1, 150, static_cast<float>(1.0 / (4.0 * 81.0)), {0, 0, 1}, fr, fi, &dfr, &dfi);
  const double q = 2.0 * pi / 9.0;
  EXPECT_NEAR(fr, 2.0 * pi * std::sin(q * 5.0) / q * 4.5, 1.0e-9);
  // Turning the object by beta = pi/2 lays the axis across the vector.
  om.rc.Model.atom(150).P_at(27) = static_cast<float>(pi / 2.0);
  double fr2 = 0;
  Object_Form_Factor(om.rc, 1, 1, -1, 150, static_cast<float>(1.0 / (4.0 * 81.0)), {0, 0, 1}, fr2, fi);
  EXPECT_NEAR(fr2, 2.0 * pi * 5.0 * 3.0 * std::cyl_bessel_j(1.0, q * 3.0) / q, 1.0e-6);
}

// Harmonic shells (SASH): cases of tools/gen/harmonic_shell_fixtures.py,
// the factor from scipy's harmonics and Bessel functions, checked there
// against the integral of the density over the shell.
struct Shell_Case {
  model::Form_Factor_Table_Record table;
  std::vector<float> coef;
  float R = 0, N = 0;
  std::array<int, 3> hkl{};
  double fr = 0, fi = 0;
};

std::vector<Shell_Case> shell_cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/harmonic_shells.txt");
  EXPECT_TRUE(in.good()) << "missing harmonic_shells.txt";
  std::vector<Shell_Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Shell_Case c;
    s >> c.table.Key >> c.table.N;
    for (int t = 0; t < c.table.N; ++t)
      for (int& i : c.table.Index[static_cast<std::size_t>(t)]) s >> i;
    c.coef.resize(static_cast<std::size_t>(c.table.N));
    for (float& v : c.coef) s >> v;
    for (float& v : c.table.Matrix) s >> v;
    s >> c.R >> c.N >> c.hkl[0] >> c.hkl[1] >> c.hkl[2] >> c.fr >> c.fi;
    all.push_back(c);
  }
  return all;
}

// One phase (cell 7 8 9) and one pattern, atom 1 the shell of the case,
// species 1 the generator's scatterer.
struct Shell_Model {
  run::Run_Context rc;
  float ss = 0;
  std::array<int, 3> hkl{};
  explicit Shell_Model(const Shell_Case& c) : hkl(c.hkl) {
    model::PCR_Model& m = rc.Model;
    m.Nph = m.NPATT = 1;
    m.Phases.resize(1);
    m.Patterns.resize(1);
    m.Phase_Patterns.resize(1);
    m.Phase_Patterns[0].Phase_Cell = {7.0f, 8.0f, 9.0f, 90.0f, 90.0f, 90.0f};
    m.Atoms.resize(1);
    model::Atom_Record& a = m.atom(1);
    a.Label = "C60";
    a.Typ = "SASH";
    a.N_t = 4;
    m.Form_Factor_Tables.push_back(c.table);
    a.Spc = 1;
    a.P_at(19) = c.R;
    a.P_at(20) = c.N;
    for (std::size_t t = 0; t < c.coef.size(); ++t) a.P_at(21 + static_cast<int>(t)) = c.coef[t];
    model::Species_Record& sp = m.pattern(1).Species[0];
    const float coef[9] = {2.0f, 10.0f, 1.0f, 3.0f, 0.5f, 1.0f, 0.25f, 0.2f, 0.5f};
    for (std::size_t k = 0; k < 9; ++k) sp.Coef[k] = coef[k];
    sp.Dfp = 0.1f;
    sp.Dfpp = 0.3f;
    const double h = c.hkl[0] / 7.0, k = c.hkl[1] / 8.0, l = c.hkl[2] / 9.0;
    ss = static_cast<float>((h * h + k * k + l * l) / 4.0);
  }
  void factor(double& fr, double& fi, std::array<double, 64>* dfr = nullptr, std::array<double, 64>* dfi = nullptr) {
    Object_Form_Factor(rc, 1, 1, -1, 1, ss, {double(hkl[0]), double(hkl[1]), double(hkl[2])}, fr, fi, dfr, dfi);
  }
};

// Real ("ylmp") and cubic ("klj") harmonics, odd degrees (a complex factor)
// and a description not in order of degree; q = 0.  A single l = 0
// harmonic of coefficient 1 has the real part of the spherical shell of the
// same R and N (whose f'' is not scaled by N).
TEST(HarmonicShell, FactorsMatchScipy) {
  const auto cases = shell_cases();
  ASSERT_EQ(cases.size(), 13u);
  for (const Shell_Case& c : cases) {
    Shell_Model sm(c);
    double fr = 0, fi = 0;
    sm.factor(fr, fi);
    const double tol = 2.0e-5 * std::max(1.0, std::hypot(c.fr, c.fi));
    EXPECT_NEAR(fr, c.fr, tol) << c.table.Key << " " << c.hkl[0] << c.hkl[1] << c.hkl[2];
    EXPECT_NEAR(fi, c.fi, tol) << c.table.Key << " " << c.hkl[0] << c.hkl[1] << c.hkl[2];
    if (c.table.N == 1) {
      sm.rc.Model.atom(1).Typ = "SPHS";
      double sr = 0, si = 0;
      sm.factor(sr, si);
      EXPECT_NEAR(fr, sr, 1.0e-6 * std::max(1.0, std::abs(sr)));
    }
  }
}

// dFR/dp and dFI/dp by the radius, the weight and every coefficient against
// central differences, for the real and the cubic harmonics; the weight's
// also at N = 0.
TEST(HarmonicShell, DerivativesMatchCentralDifferences) {
  const auto cases = shell_cases();
  for (const std::size_t i : {std::size_t{5}, std::size_t{7}, std::size_t{10}, std::size_t{12}}) {
    ASSERT_LT(i, cases.size());
    Shell_Case c = cases[i];
    for (const float N : {c.N, 0.0f}) {
      c.N = N;
      Shell_Model sm(c);
      double fr = 0, fi = 0;
      std::array<double, 64> dfr{}, dfi{};
      sm.factor(fr, fi, &dfr, &dfi);
      for (int col = 19; col <= 20 + c.table.N; ++col) {
        float& v = sm.rc.Model.atom(1).P_at(col);
        const float v0 = v;
        const float step = 1.0e-2f;
        double ur = 0, ui = 0, dr = 0, di = 0;
        v = v0 + step;
        sm.factor(ur, ui);
        v = v0 - step;
        sm.factor(dr, di);
        v = v0;
        const double nr = (ur - dr) / (2.0 * step), ni = (ui - di) / (2.0 * step);
        const auto k = static_cast<std::size_t>(col - 1);
        EXPECT_NEAR(dfr[k], nr, 1.0e-3 * std::abs(nr) + 1.0e-4) << c.table.Key << " N " << N << " column " << col;
        EXPECT_NEAR(dfi[k], ni, 1.0e-3 * std::abs(ni) + 1.0e-4) << c.table.Key << " N " << N << " column " << col;
      }
    }
  }
}

// Object atoms inside the nuclear kernel.
using testing::Fixture_Structure;
using testing::Read_Structures;
using testing::Structure_Context;

const Fixture_Structure& structure(const std::string& name) {
  static const std::vector<Fixture_Structure> all = Read_Structures();
  for (const auto& s : all)
    if (s.name == name) return s;
  ADD_FAILURE() << "no structure " << name;
  return all.front();
}
const Fixture_Structure& p212121() { return structure("p212121"); }

float fc2(Structure_Context& s, const testing::Fixture_Reflection& r) {
  const model::Phase_Record& ph = s.m().phase(1);
  return StrFac_Jbt0_Double(s.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                            {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)},
                            static_cast<float>(r.s2));
}

// Every atom made an ANOM object carrying its species' f' and f'' as FF1,
// FF2 gives the structure's |F|^2 in the Friedel and the exact case (the
// imaginary sums of the objects); an ELLI of axial ratio 1 and volume
// weight 1 gives the SPHE uniform sphere of the same radius (the length of
// the Cartesian scattering vector).
TEST(ObjectFormFactor, ObjectsInTheNuclearKernel) {
  const Fixture_Structure& f = p212121();
  for (const bool exact : {false, true}) {
    Structure_Context plain(f), anom(f);
    if (exact) plain.m().phase_pattern(1, 1).Irf = anom.m().phase_pattern(1, 1).Irf = 4;
    model::PCR_Model& m = anom.m();
    auto& species = m.pattern(1).Atom_Species;
    for (int a = 1; a <= m.phase(1).Nat; ++a) {
      int& sp = species[static_cast<std::size_t>(a - 1)][0];
      const model::Species_Record& rec = m.pattern(1).Species[static_cast<std::size_t>(sp - 1)];
      m.atom(a).Typ = "ANOM";
      m.atom(a).N_t = 4;
      m.atom(a).P(Atom_Column::FF) = rec.Dfp;
      m.atom(a).P(Atom_Column::FF + 1) = rec.Dfpp;
      sp = -sp;
    }
    for (const auto& r : f.refl)
      EXPECT_NEAR(fc2(anom, r), fc2(plain, r), 1.0e-5 * fc2(plain, r) + 1.0e-4) << r.h << r.k << r.l;
  }
  Structure_Context sphe(f), elli(f);
  const float R = 1.3f;
  for (Structure_Context* s : {&sphe, &elli}) {
    model::PCR_Model& m = s->m();
    for (int a = 1; a <= m.phase(1).Nat; ++a) {
      model::Atom_Record& at = m.atom(a);
      at.N_t = 4;
      at.P(Atom_Column::FF) = R;
      if (s == &sphe) {
        at.Typ = "SPHE";
        at.P(Atom_Column::FF + 1) = 1.0f;
        at.P(Atom_Column::FF + 2) = 1.0f;
      } else {
        at.Typ = "ELLI";
        at.P(Atom_Column::FF + 3) = 1.0f;
        at.P(Atom_Column::FF + 7) = 0.3f * static_cast<float>(a);  // angles do not matter for a sphere
        at.P(Atom_Column::FF + 8) = 0.7f;
        at.P(Atom_Column::FF + 10) = static_cast<float>(1.0 / (4.0 * pi / 3.0 * R * R * R));
      }
      m.pattern(1).Atom_Species[static_cast<std::size_t>(a - 1)][0] = -1;
    }
  }
  double largest = 0;
  for (const auto& r : f.refl) largest = std::max<double>(largest, fc2(sphe, r));
  for (const auto& r : f.refl)
    EXPECT_NEAR(fc2(elli, r), fc2(sphe, r), 2.0e-5 * largest) << r.h << r.k << r.l;
}

// Derivatives of |F|^2 by an ELLI object's position, sizes, axial ratio,
// angles and weights, and by an ANOM object's dispersion terms, against
// central differences, in the Friedel and the exact case, without and with
// a centre of symmetry left out of the operators (P n m a), where the
// position derivatives come from the cosine sums alone.
TEST(ObjectFormFactor, KernelDerivativesMatchCentralDifferences) {
  for (const char* name : {"p212121", "pbso4"})
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(name);
    const Fixture_Structure& f = structure(name);
    Structure_Context s(f);
    model::PCR_Model& m = s.m();
    if (exact) m.phase_pattern(1, 1).Irf = 4;
    model::Atom_Record& e = m.atom(1);
    e.Typ = "ELLI";
    e.N_t = 4;
    const float ff[13] = {1.2f, 0.8f, 0.0f, 1.6f, 0, 0, 0, 0.4f, 1.1f, -0.7f, 0.5f, 0.9f, 0.0f};
    for (int k = 0; k < 13; ++k) e.P(Atom_Column::FF + k) = ff[k];
    m.pattern(1).Atom_Species[0][0] = -1;
    model::Atom_Record& an = m.atom(2);
    int& sp2 = m.pattern(1).Atom_Species[1][0];
    an.Typ = "ANOM";
    an.N_t = 4;
    an.P(Atom_Column::FF) = 0.3f;
    an.P(Atom_Column::FF + 1) = 1.7f;
    sp2 = -sp2;
    struct Item {
      int atom;
      int column;
    };
    std::vector<Item> items = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 19}, {1, 20}, {1, 22},
                               {1, 26}, {1, 27}, {1, 28}, {1, 29}, {1, 30}, {2, 19}, {2, 20}, {2, 1}};
    int n = 0;
    for (const Item& it : items) {
      m.atom(it.atom).slot_at(it.column).number = ++n;
      m.atom(it.atom).slot_at(it.column).code = 1.0f;
    }
    m.NPARAM = n;
    for (std::size_t r = 0; r < f.refl.size(); r += 4) {
      const auto& refl = f.refl[r];
      for (int k = 1; k <= n; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
      fc2(s, refl);
      std::vector<double> d(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = s.rc().Arrays.DERIV(k);
      m.NPARAM = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        float& v = m.atom(items[i].atom).P_at(items[i].column);
        const float v0 = v;
        // Central differences at steps h and h/2, extrapolated (the
        // sizes' amplitudes oscillate fast at the high reflections).
        auto central = [&](float step) {
          v = v0 + step;
          const double up = fc2(s, refl);
          v = v0 - step;
          const double down = fc2(s, refl);
          v = v0;
          return (up - down) / (2.0 * static_cast<double>(step));
        };
        const float step = items[i].column <= 3 ? 2.0e-4f : 1.0e-2f;
        const double numeric = (4.0 * central(0.5f * step) - central(step)) / 3.0;
        EXPECT_NEAR(d[i], numeric, 3.0e-3 * std::abs(numeric) + 2.0e-2 + 1.0e-5 * refl.friedel)
            << (exact ? "exact" : "friedel") << " atom " << items[i].atom << " column " << items[i].column
            << " hkl " << refl.h << refl.k << refl.l;
      }
      m.NPARAM = n;
    }
  }
}

// Object atoms of a modulated phase (Jbt 15) without waves or structural
// vectors: an ELLI body and an ANOM object scatter as in the nuclear
// kernel, in the Friedel and the exact case, with and without a centre of
// symmetry, and the derivatives of |F|^2 by the objects' own columns (one
// of them constrained with the multiplier -0.5) match central differences.
TEST(ObjectFormFactor, ObjectsInTheModulatedKernel) {
  const auto objects = [](Structure_Context& s) {
    model::PCR_Model& m = s.m();
    m.phase(1).Mult_Int = 1;
    m.phase(1).Mult_Real = 1.0f;
    model::Atom_Record& e = m.atom(1);
    e.Typ = "ELLI";
    e.N_t = 4;
    const float ff[13] = {1.2f, 0.8f, 0.0f, 1.6f, 0, 0, 0, 0.4f, 1.1f, -0.7f, 0.5f, 0.9f, 0.0f};
    for (int k = 0; k < 13; ++k) e.P(Atom_Column::FF + k) = ff[k];
    m.pattern(1).Atom_Species[0][0] = -1;
    model::Atom_Record& an = m.atom(2);
    an.Typ = "ANOM";
    an.N_t = 4;
    an.P(Atom_Column::FF) = 0.3f;
    an.P(Atom_Column::FF + 1) = 1.7f;
    m.pattern(1).Atom_Species[1][0] = -m.pattern(1).Atom_Species[1][0];
  };
  for (const char* name : {"p212121", "pbso4"})
    for (const bool exact : {false, true}) {
      SCOPED_TRACE(std::string(name) + (exact ? " exact" : " friedel"));
      const Fixture_Structure& f = structure(name);
      Structure_Context nuclear(f), modulated(f);
      for (Structure_Context* s : {&nuclear, &modulated}) {
        if (exact) s->m().phase_pattern(1, 1).Irf = 4;
        objects(*s);
      }
      model::PCR_Model& m = modulated.m();
      m.phase(1).Jbt = 15;
      const model::Phase_Record& ph = m.phase(1);
      const auto jbt15 = [&](const testing::Fixture_Reflection& r) {
        return StrFac_Jbt15(modulated.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                            {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)},
                            static_cast<float>(r.s2));
      };
      double largest = 0;
      for (const auto& r : f.refl) largest = std::max<double>(largest, fc2(nuclear, r));
      for (const auto& r : f.refl)
        EXPECT_NEAR(jbt15(r), fc2(nuclear, r), 1.0e-5 * largest) << r.h << r.k << r.l;
      const int columns[][2] = {{1, 1}, {1, 19}, {1, 20}, {1, 22}, {1, 26}, {1, 27}, {1, 29}, {2, 19}, {2, 20}};
      int n = 0;
      for (const auto& c : columns) {
        m.atom(c[0]).slot_at(c[1]).number = ++n;
        m.atom(c[0]).slot_at(c[1]).code = n == 3 ? -0.5f : 1.0f;
      }
      for (std::size_t r = 0; r < f.refl.size(); r += 5) {
        const auto& refl = f.refl[r];
        m.NPARAM = n;
        for (int k = 1; k <= n; ++k) modulated.rc().Arrays.DERIV(k) = 0.0f;
        jbt15(refl);
        m.NPARAM = 0;
        for (int i = 0; i < n; ++i) {
          const model::Param_Slot& ps = m.atom(columns[i][0]).slot_at(columns[i][1]);
          float& v = m.atom(columns[i][0]).P_at(columns[i][1]);
          const float v0 = v;
          auto central = [&](float step) {
            v = v0 + step;
            const double up = jbt15(refl);
            v = v0 - step;
            const double down = jbt15(refl);
            v = v0;
            return (up - down) / (2.0 * static_cast<double>(step));
          };
          const float step = columns[i][1] <= 3 ? 2.0e-4f : 1.0e-2f;
          const double numeric = (4.0 * central(0.5f * step) - central(step)) / 3.0 * ps.code;
          EXPECT_NEAR(modulated.rc().Arrays.DERIV(i + 1), numeric, 3.0e-3 * std::abs(numeric) + 2.0e-2 + 1.0e-5 * refl.friedel)
              << "atom " << columns[i][0] << " column " << columns[i][1] << " hkl " << refl.h << refl.k << refl.l;
        }
      }
    }
}

// Harmonic shells inside the nuclear kernel: every atom a shell of radius
// 0 with the single harmonic l = 0 of coefficient 1 and weight 1 scatters
// as the point atom (f + f' + i f''), in the Friedel and the exact case; a
// shell of twelve harmonics gives derivatives of |F|^2 by its position,
// radius, weight and first and last coefficients that match central
// differences.
TEST(HarmonicShell, InTheNuclearKernel) {
  const Fixture_Structure& f = p212121();
  model::Form_Factor_Table_Record one;
  one.Key = "ylmp";
  one.N = 1;
  one.Index[0] = {0, 0, 1};
  one.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (const bool exact : {false, true}) {
    Structure_Context plain(f), shell(f);
    if (exact) plain.m().phase_pattern(1, 1).Irf = shell.m().phase_pattern(1, 1).Irf = 4;
    model::PCR_Model& m = shell.m();
    m.Form_Factor_Tables = {one};
    for (int a = 1; a <= m.phase(1).Nat; ++a) {
      model::Atom_Record& at = m.atom(a);
      at.Typ = "SASH";
      at.N_t = 4;
      at.Spc = 1;
      at.P(Atom_Column::FF) = 0.0f;
      at.P(Atom_Column::FF + 1) = 1.0f;
      at.P(Atom_Column::FF + 2) = 1.0f;
      int& sp = m.pattern(1).Atom_Species[static_cast<std::size_t>(a - 1)][0];
      sp = -sp;
    }
    for (const auto& r : f.refl)
      EXPECT_NEAR(fc2(shell, r), fc2(plain, r), 1.0e-5 * fc2(plain, r) + 1.0e-4) << r.h << r.k << r.l;
  }
  model::Form_Factor_Table_Record twelve;
  twelve.Key = "ylmp";
  twelve.N = 12;
  const int idx[12][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1},
                          {2, 2, 0}, {3, 0, 1}, {3, 1, 0}, {3, 3, 1}, {4, 0, 1}, {4, 4, 1}};
  for (std::size_t t = 0; t < 12; ++t) twelve.Index[t] = {idx[t][0], idx[t][1], idx[t][2]};
  twelve.Matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (const bool exact : {false, true}) {
    Structure_Context s(f);
    model::PCR_Model& m = s.m();
    if (exact) m.phase_pattern(1, 1).Irf = 4;
    m.Form_Factor_Tables = {twelve};
    model::Atom_Record& e = m.atom(1);
    e.Typ = "SASH";
    e.N_t = 4;
    e.Spc = 1;
    e.P(Atom_Column::FF) = 1.4f;
    e.P(Atom_Column::FF + 1) = 3.0f;
    for (int t = 0; t < 12; ++t) e.P(Atom_Column::FF + 2 + t) = 0.2f + 0.1f * static_cast<float>(t % 5) - 0.15f * static_cast<float>(t % 3);
    int& sp = m.pattern(1).Atom_Species[0][0];
    sp = -sp;
    const int columns[] = {1, 3, 19, 20, 21, 32};
    int n = 0;
    for (const int col : columns) {
      e.slot_at(col).number = ++n;
      e.slot_at(col).code = 1.0f;
    }
    m.NPARAM = n;
    for (std::size_t r = 0; r < f.refl.size(); r += 5) {
      const auto& refl = f.refl[r];
      for (int k = 1; k <= n; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
      fc2(s, refl);
      std::vector<double> d(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = s.rc().Arrays.DERIV(k);
      m.NPARAM = 0;
      for (int i = 0; i < n; ++i) {
        float& v = e.P_at(columns[i]);
        const float v0 = v;
        const float step = columns[i] <= 3 ? 2.0e-4f : 1.0e-2f;
        v = v0 + step;
        const double up = fc2(s, refl);
        v = v0 - step;
        const double down = fc2(s, refl);
        v = v0;
        const double numeric = (up - down) / (2.0 * step);
        EXPECT_NEAR(d[static_cast<std::size_t>(i)], numeric, 3.0e-3 * std::abs(numeric) + 2.0e-2 + 1.0e-5 * refl.friedel)
            << (exact ? "exact" : "friedel") << " column " << columns[i] << " hkl " << refl.h << refl.k << refl.l;
      }
      m.NPARAM = n;
    }
  }
}

}  // namespace
}  // namespace engine::structure_factors
