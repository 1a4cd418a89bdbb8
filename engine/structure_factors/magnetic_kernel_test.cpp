#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/run/test_support_test.h"
#include "engine/structure_factors/kernels.h"
#include "engine/structure_factors/magnetic_domains.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::structure_factors {
namespace {

using orbelin::text::Write_F;
using model::Atom_Column;

// One case of testdata/magnetic_cases.txt (tools/gen/magnetic_kernel_fixtures.py).
struct Magnetic_Case {
  std::string name, symbol;
  int jbt = 1, nvk = 0, hel = 0;
  std::array<double, 6> cell{};
  std::array<double, 3> k{};
  std::vector<std::pair<std::string, std::string>> ops;  // SYMM, MSYM
  struct Atom {
    std::string label, typ;
    // x y z biso occ r1 r2 r3 i1 i2 i3 magph [beta11 beta22 beta33]; a helix
    // has Mr Mi Chi Phi Theta (spare) in place of r1..i3.
    std::array<double, 15> v{};
  };
  std::vector<Atom> atoms;
  struct Refl {
    orbelin::Vec3F h{};
    int vector = 0;
    double s2 = 0, value = 0;
  };
  std::vector<Refl> refl;
};

std::vector<Magnetic_Case> read_cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/magnetic_cases.txt");
  EXPECT_TRUE(in.good());
  std::vector<Magnetic_Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      all.emplace_back();
      s >> all.back().name >> all.back().jbt >> all.back().nvk;
      if (!(s >> all.back().hel)) all.back().hel = 0;
      continue;
    }
    Magnetic_Case& c = all.back();
    if (key == "cell") {
      for (double& v : c.cell) s >> v;
    } else if (key == "symbol") {
      std::getline(s >> std::ws, c.symbol);
    } else if (key == "kvec") {
      for (double& v : c.k) s >> v;
    } else if (key == "op") {
      std::string rest;
      std::getline(s >> std::ws, rest);
      const auto bar = rest.find(" | ");
      c.ops.emplace_back(rest.substr(0, bar), rest.substr(bar + 3));
    } else if (key == "atom") {
      Magnetic_Case::Atom a;
      s >> a.label >> a.typ;
      for (int i = 0; i < 15 && s >> a.v[static_cast<std::size_t>(i)]; ++i) {
      }
      c.atoms.push_back(a);
    } else if (key == "refl") {
      Magnetic_Case::Refl r;
      s >> r.h[0] >> r.h[1] >> r.h[2] >> r.vector >> r.s2 >> r.value;
      c.refl.push_back(r);
    }
  }
  return all;
}

const Magnetic_Case& find_case(const std::string& name) {
  static const std::vector<Magnetic_Case> all = read_cases();
  for (const Magnetic_Case& c : all)
    if (c.name == name) return c;
  ADD_FAILURE() << "no case " << name;
  return all.front();
}

std::string fields(const std::vector<double>& v, int w, int d) {
  std::string t;
  for (double x : v) t += Write_F(x, w, d);
  return t;
}

// A run context whose phase 1 is the case, read from a control file, with
// the magnetic species of its atoms from the library's table.
struct Magnetic_Context {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  explicit Magnetic_Context(const Magnetic_Case& mc) {
    dir.write("phase.dat", "10 0.02 120\n");
    c = std::make_unique<control::testing::Reader_Context>(dir.folder());
    c->rc.Code = "magnetic";
    c->rc.Data_File[0] = "phase";
    c->rc.Data_Ext[0] = ".dat";
    control::testing::Control_File cf;
    cf.pattern = "   1   5   0   0   0   0   0   0   0   0   0   0   0   0";
    cf.wavelength = " 2.520000 2.520000  0.00000   40.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n!";
    cf.phase_pattern = "   0   5    1      0      0";
    cf.phase_header = "   " + std::to_string(mc.atoms.size()) + "   0   0   " + std::to_string(mc.jbt) +
                      "  -1   0   0           0.0000  " + std::to_string(mc.nvk) + "   0";
    std::string symbol = mc.symbol;
    symbol.resize(25, ' ');
    cf.space_group = symbol + "<--Space group symbol for hkl generation";
    std::string sym = "!Nsym Cen Laue MagMat\n   " + std::to_string(mc.ops.size()) + "   1   1   1\n!";
    for (const auto& [s, m] : mc.ops) sym += "\n" + s + "\n" + m;
    cf.symmetry = sym;
    std::string atoms;
    for (const Magnetic_Case::Atom& a : mc.atoms) {
      std::string label = a.label, typ = a.typ;
      label.resize(5, ' ');
      typ.resize(6, ' ');
      const auto& v = a.v;
      atoms += label + typ + " 1  0" + fields({v[0], v[1], v[2], v[3], v[4]}, 10, 6) +
               fields({v[5], v[6], v[7]}, 11, 6) + "\n" + fields({0, 0, 0, 0, 0, 0, 0, 0}, 8, 2) + "\n" +
               fields({v[8], v[9], v[10], v[12], v[13], v[14], v[11]}, 11, 6) + "\n" + fields({0, 0, 0, 0, 0, 0, 0}, 8, 2) +
               "\n";
    }
    atoms.pop_back();
    cf.atoms = atoms;
    cf.cell = fields({mc.cell.begin(), mc.cell.end()}, 11, 6) +
              "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    if (mc.nvk != 0)
      cf.vectors = "! Propagation vectors:\n" + fields({mc.k[0], mc.k[1], mc.k[2]}, 12, 7) +
                   "          Propagation Vector  1\n    0.000000    0.000000    0.000000";
    control::Read_PCR_Text(c->rc, cf.text());
    EXPECT_EQ(c->code(), 0) << mc.name << "\n" << c->messages();
    m().phase(1).Hel = mc.hel;
    k = mc.k;
    orbelin::tables::Build_Magnetic_FF_Table();
    model::Pattern_Record& p = m().pattern(1);
    p.Atom_Species.assign(mc.atoms.size(), {0, 0});
    int n = 0;
    for (std::size_t i = 0; i < mc.atoms.size(); ++i) {
      const int r = orbelin::tables::Magnetic_FF_Row_Of(mc.atoms[i].typ);
      EXPECT_GT(r, 0) << mc.atoms[i].typ;
      const auto& row = orbelin::tables::J0_Form_Table[static_cast<std::size_t>(r - 1)];
      model::Species_Record& s = p.Species[static_cast<std::size_t>(n)];
      s = model::Species_Record{};
      s.Name = mc.atoms[i].typ;
      const float cf7[7] = {row.A, row.a, row.B, row.b, row.C, row.c, row.D};
      for (int j = 0; j < 7; ++j) s.Coef[static_cast<std::size_t>(j)] = cf7[j];
      p.Atom_Species[i][1] = ++n;
    }
    p.Species_Count = n;
  }
  run::Run_Context& rc() { return c->rc; }
  model::PCR_Model& m() { return c->rc.Model; }
  std::array<double, 3> k{};
  // The phase's kernel from the kernel table, with the integer indices of
  // a satellite h - k.
  float value(const Magnetic_Case::Refl& r, bool deriv = false) {
    std::array<int, 4> hkl{0, 0, 0, r.vector};
    for (std::size_t i = 0; i < 3; ++i)
      hkl[i] = static_cast<int>(std::lround(r.h[i] - (r.vector != 0 ? k[i] : 0.0)));
    return Kernel_For(m().phase(1).Jbt)(rc(), 1, 1, 1, r.h, hkl, static_cast<float>(r.s2), deriv);
  }
};

// The same structure by basis-function coefficients: per operator six basis
// vectors, the columns of its magnetic matrix times the operator's phase
// factor (real, then imaginary coefficients), and C1..C6 the real and
// imaginary moment components.
void To_Basis_Functions(Magnetic_Context& s, int vector) {
  model::PCR_Model& m = s.m();
  model::Phase_Record& ph = m.phase(1);
  const double sigma = Magnetic_Vector_Factors(ph, vector).ksign;
  for (model::Phase_Operator& op : ph.Operators) {
    const int code = op.Mag_Codes.at(0);
    const auto& R = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
    const double t = 2.0 * 3.141592653589793 * op.Mag_Phases.at(0) * sigma;
    std::vector<orbelin::Vec3F> re, im;
    for (int b = 0; b < 6; ++b) {
      orbelin::Vec3F r{}, i{};
      for (std::size_t c = 0; c < 3; ++c) {
        const double v = (code < 0 ? -1 : 1) * R[c][static_cast<std::size_t>(b % 3)];
        r[c] = static_cast<float>(v * std::cos(t));
        i[c] = static_cast<float>(-sigma * v * std::sin(t));
      }
      re.push_back(r);
      im.push_back(i);
    }
    op.Basis_Real = {re};
    op.Basis_Imag = {im};
  }
  ph.Isy = -2;
  ph.Ireps = -1;
  ph.N_Bas = 6;
  ph.Basis_Imag_Flags = {0, 0, 0, 1, 1, 1};
  if (ph.Jbt < 0) {
    // Spherical moments of an orthogonal cell: the axis components are the
    // Cartesian ones.
    for (int a = 1; a <= ph.Nat; ++a) {
      model::Atom_Record& at = m.atom(a);
      for (const int first : {6, 9}) {
        const double mo = at.P_at(first), phi = at.P_at(first + 1) * 0.017453292519943295,
                     th = at.P_at(first + 2) * 0.017453292519943295;
        at.P_at(first) = static_cast<float>(mo * std::sin(th) * std::cos(phi));
        at.P_at(first + 1) = static_cast<float>(mo * std::sin(th) * std::sin(phi));
        at.P_at(first + 2) = static_cast<float>(mo * std::cos(th));
      }
    }
    ph.Jbt = 1;
  }
}

TEST(MagneticKernel, AgreesWithTheTextbookFormulaInCartesianAxes) {
  for (const std::string name : {"MnF2", "MnO", "P21c", "Mono_parallel", "Incommensurate"}) {
    const Magnetic_Case& mc = find_case(name);
    Magnetic_Context s(mc);
    ASSERT_EQ(s.m().phase(1).Nsym, static_cast<int>(mc.ops.size())) << name;
    // The kernel table's entry for the phase's Jbt is this kernel.
    const Kernel k = Kernel_For(mc.jbt);
    ASSERT_NE(k, nullptr);
    for (const auto& r : mc.refl) {
      const double got = s.value(r);
      EXPECT_NEAR(got, r.value, 2.0e-4 * r.value + 2.0e-5)
          << name << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      const std::array<int, 4> hkl{0, 0, 0, r.vector};
      EXPECT_FLOAT_EQ(k(s.rc(), 1, 1, 1, r.h, hkl, static_cast<float>(r.s2), false), static_cast<float>(got));
    }
    // The basis-function kernel on the same structure.
    To_Basis_Functions(s, mc.refl.back().vector);
    for (const auto& r : mc.refl)
      EXPECT_NEAR(s.value(r), r.value, 2.0e-4 * r.value + 2.0e-5)
          << name << " by basis functions, h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
  }
}

// Helices and a cone: the kernels against the moments of an explicit
// supercell, the phase's entry in the kernel table choosing the helix
// kernel by Hel.
TEST(MagneticKernel, HelixAndConeAgreeWithTheRealSpaceSupercell) {
  for (const std::string name : {"Helix_MnAu2", "Helix_monoclinic", "Cone"}) {
    const Magnetic_Case& mc = find_case(name);
    Magnetic_Context s(mc);
    for (const auto& r : mc.refl)
      EXPECT_NEAR(s.value(r), r.value, 2.0e-4 * r.value + 2.0e-5)
          << name << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
  }
}

// A circular helix of one atom does not depend on Chi; Mi = 0 and Chi = 0
// is the collinear moment Mr (cos Phi cos Theta, sin Phi cos Theta,
// -sin Theta) of the plain kernel; the opposite chirality is Mi negated.
TEST(MagneticKernel, HelixGeometry) {
  Magnetic_Case mc = find_case("Helix_monoclinic");
  mc.atoms.resize(1);
  Magnetic_Context s(mc);
  model::PCR_Model& m = s.m();
  model::Atom_Record& a = m.atom(1);
  const auto& r = mc.refl[4];
  auto helix = [&](const Magnetic_Call_Options& opt = {}) {
    return StrFac_Jbt1_C(s.rc(), 1, 1, 1, m.phase(1).Nsym, 1, 0, 1, r.h, static_cast<float>(r.s2), false, opt);
  };
  a.P_at(7) = a.P_at(6);
  const float circular = helix();
  for (const float chi : {0.0f, 50.0f, 170.0f}) {
    a.P_at(8) = chi;
    EXPECT_NEAR(helix(), circular, 1.0e-5f * circular) << chi;
  }
  Magnetic_Call_Options opposite;
  opposite.Opposite = true;
  a.P_at(7) = 0.8f;
  const float turned = helix(opposite);
  a.P_at(7) = -0.8f;
  EXPECT_NEAR(helix(), turned, 1.0e-5f * turned);

  a.P_at(7) = 0.0f;
  a.P_at(8) = 0.0f;
  const float collinear = helix();
  // The same moment as a spherical one of the plain kernel (whose half is
  // also 1/2 for this k): azimuth Phi, polar angle Theta + 90.
  m.phase(1).Hel = 0;
  const float phi = a.P_at(9), theta = a.P_at(10);
  a.P_at(7) = phi;
  a.P_at(8) = theta + 90.0f;
  for (int c = 9; c <= 11; ++c) a.P_at(c) = 0.0f;
  EXPECT_NEAR(StrFac_Jbt1(s.rc(), 1, 1, 1, m.phase(1).Nsym, 1, 0, 1, r.h, static_cast<float>(r.s2), false),
              collinear, 1.0e-4f * collinear);
}

// The cone: a scattering vector along the axis sees half the helix at a
// satellite and no ferromagnetic part; Phic 90 leaves nothing at the
// fundamental reflections and Phic 0 nothing at the satellites; a refined
// Phase keeps its fractional part.
TEST(MagneticKernel, ConeLimits) {
  Magnetic_Case mc = find_case("Cone");
  mc.atoms.resize(1);
  mc.cell = {4.0, 5.0, 6.0, 90.0, 90.0, 90.0};
  mc.atoms[0].v = {0, 0, 0, 0, 1.0, 3.0, 30.0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0};  // axis along c
  Magnetic_Context s(mc);
  model::Atom_Record& a = s.m().atom(1);
  const auto& row = s.m().pattern(1).Species[0].Coef;
  auto ff = [&](double s2) {
    return row[0] * std::exp(-row[1] * s2) + row[2] * std::exp(-row[3] * s2) + row[4] * std::exp(-row[5] * s2) +
           row[6];
  };
  auto value = [&](std::array<int, 3> H, int vector, float l) {
    const orbelin::Vec3F h{static_cast<float>(H[0]), static_cast<float>(H[1]), l};
    const float s2 = 0.25f * (h[0] * h[0] / 16.0f + h[1] * h[1] / 25.0f + h[2] * h[2] / 36.0f);
    return std::pair{StrFac_Jbt5(s.rc(), 1, 1, 1, 0, 1, 0, 1, H, h, s2, false, vector), s2};
  };
  const double sin30 = 0.5, cos30 = std::sqrt(3.0) / 2.0;
  const auto [sat, s2a] = value({0, 0, 1}, 1, 1.25f);  // along the axis
  EXPECT_NEAR(sat, 0.5 * std::pow(0.2696 * ff(s2a) * 3.0 * sin30, 2), 1.0e-5);
  const auto [fund, s2b] = value({0, 0, 1}, 0, 1.0f);
  EXPECT_NEAR(fund, 0.0, 1.0e-7);
  const auto [across, s2c] = value({1, 0, 0}, 0, 0.0f);  // across the axis
  EXPECT_NEAR(across, std::pow(0.2696 * ff(s2c) * 3.0 * cos30, 2), 1.0e-5);
  a.P_at(7) = 90.0f;
  EXPECT_NEAR(value({1, 0, 0}, 0, 0.0f).first, 0.0f, 1.0e-7f);
  a.P_at(7) = 0.0f;
  EXPECT_NEAR(value({1, 0, 0}, 1, 0.25f).first, 0.0f, 1.0e-7f);
  a.slot(model::Atom_Column::Phase).number = 1;
  a.slot(model::Atom_Column::Phase).code = 1.0f;
  a.P_at(8) = 2.25f;
  value({1, 0, 0}, 1, 0.25f);
  EXPECT_NEAR(a.P_at(8), 0.25f, 1.0e-6f);
}

// The interaction vector of one reflection for outside callers: its
// Cartesian perpendicular part squares to the kernel's value in an oblique
// cell, for moments, helices and basis functions, and the work arrays are
// left alone.
TEST(MagneticKernel, InteractionVectorOfOneReflection) {
  for (const std::string name : {"P21c", "Helix_monoclinic", "P21c by basis functions"}) {
    const bool basis = name == "P21c by basis functions";
    const Magnetic_Case& mc = find_case(basis ? "P21c" : name);
    Magnetic_Context s(mc);
    if (basis) To_Basis_Functions(s, 0);
    s.rc().Arrays.Mhv(1, 1) = {7.0f, 7.0f};
    for (const auto& r : mc.refl) {
      const Magnetic_Interaction mi = Magnetic_Interaction_Of(s.rc(), 1, 1, r.h, r.vector, static_cast<float>(r.s2));
      double sq = 0.0;
      for (const auto& c : mi.M_perp) sq += std::norm(c);
      EXPECT_NEAR(mi.M_perp2, r.value, 2.0e-4 * r.value + 2.0e-5) << name;
      EXPECT_NEAR(sq, mi.M_perp2, 1.0e-5 * mi.M_perp2 + 1.0e-7) << name;
    }
    EXPECT_EQ(s.rc().Arrays.Mhv(1, 1), std::complex<float>(7.0f, 7.0f));
  }
}

// ICENT 2 keeps twice the real part of the cosine terms: zero imaginary
// components, and the real ones twice those of the ICENT 1 sum over the
// same operators when the moments are real.
TEST(MagneticKernel, CentricSumIsTwiceTheRealPart) {
  const Magnetic_Case& mc = find_case("P21c");
  Magnetic_Context s(mc);
  auto& arr = s.rc().Arrays;
  for (const auto& r : mc.refl) {
    s.m().phase(1).Cen = 1;
    s.value(r);
    std::array<std::complex<float>, 3> one{};
    for (std::size_t i = 0; i < 3; ++i) one[i] = arr.Mhv(i + 1, 1);
    s.m().phase(1).Cen = 2;
    s.value(r);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(arr.Mhv(i + 1, 1).real(), 2.0f * one[i].real(), 1.0e-5f + 1.0e-5f * std::abs(one[i].real()));
      EXPECT_EQ(arr.Mhv(i + 1, 1).imag(), 0.0f);
    }
  }
}

// Derivatives of |M_perp|^2 by every refined atom parameter against central
// differences, for axis components and spherical moments, ICENT 1 and 2.
// "Incommensurate -k" lists the vector with -k appended, as the set-up does:
// its reflections then take the phase sign -1 (k among the first half).
TEST(MagneticKernel, DerivativesMatchCentralDifferences) {
  for (const bool by_basis : {false, true})
  for (const std::string label : {"P21c", "Incommensurate", "Incommensurate -k", "Helix_monoclinic", "Cone"}) {
    const bool minus_k = label == "Incommensurate -k";
    const std::string name = minus_k ? "Incommensurate" : label;
      if (by_basis && (find_case(name).hel != 0 || find_case(name).jbt == 5)) continue;
    for (const int cen : {1, 2}) {
      const Magnetic_Case& mc = find_case(name);
      Magnetic_Context s(mc);
      model::PCR_Model& m = s.m();
      if (minus_k) {
        model::Phase_Record& ph = m.phase(1);
        ASSERT_EQ(ph.Vectors.size(), 1u);
        model::Propagation_Vector minus = ph.Vectors[0];
        for (float& c : minus.K) c = -c;
        ph.Vectors.push_back(minus);
        ph.Nvk = 2;
        ASSERT_EQ(Magnetic_Vector_Factors(ph, 1).ksign, -1);
      }
      if (by_basis) To_Basis_Functions(s, mc.refl.back().vector);
      const bool spherical = m.phase(1).Jbt < model::jbt::Magnetic && m.phase(1).Hel != 2;
      const bool helix = m.phase(1).Hel == 2;
      const bool cone = std::abs(m.phase(1).Jbt) == model::jbt::Cone;
      if (cone && (by_basis || cen == 2)) continue;
      auto angle = [&](int col) {
        return (spherical && col >= 7 && col != 9 && col != 12) || (helix && col >= 8 && col <= 10) ||
               (cone && (col == 7 || col == 9 || col == 10));
      };
      m.phase(1).Cen = cen;
      struct Item {
        int atom, column, number;
        float mult;
      };
      std::vector<Item> items;
      int n = 0;
      for (int a = 1; a <= m.phase(1).Nat; ++a)
        for (int col = 1; col <= 12; ++col) {
          const float mult = col == 2 ? -0.5f : 1.0f;
          items.push_back({a, col, ++n, mult});
          m.atom(a).slot_at(col).number = n;
          m.atom(a).slot_at(col).code = mult;
        }
      m.NPARAM = n;
      for (const auto& r : mc.refl) {
        for (int k = 1; k <= n; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
        const double v0 = s.value(r, true);
        std::vector<float> d(static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = s.rc().Arrays.DERIV(k);
        for (const Item& it : items) {
          float& v = m.atom(it.atom).P_at(it.column);
          const float x0 = v;
          const float step = it.column <= 3 ? 2.0e-4f : angle(it.column) ? 0.05f : 1.0e-3f;
          v = x0 + step;
          const double up = s.value(r);
          v = x0 - step;
          const double down = s.value(r);
          v = x0;
          const double numeric = (up - down) / (2.0 * step) * it.mult;
          // The kernels' phase terms are single precision: the differences
          // carry their rounding (about 1e-6 of the value) over the step.
          const double noise = 1.0e-6 * (v0 + 0.01) / step;
          EXPECT_NEAR(d[static_cast<std::size_t>(it.number - 1)], numeric,
                      3.0e-3 * std::abs(numeric) + 2.0e-4 * (v0 + 0.01) + noise)
              << label << (by_basis ? " by basis functions" : "") << " Cen " << cen << " atom " << it.atom << " column " << it.column << " h " << r.h[0] << " "
              << r.h[1] << " " << r.h[2];
        }
      }
    }
  }
}

TEST(MagneticKernel, VectorFactors) {
  struct Row {
    int nvk, hel, k;
    orbelin::Vec3F kv;
    double half;
    int ksign;
  };
  const Row rows[] = {
      {0, 0, 0, {0, 0, 0}, 1.0, 1},            // no vectors
      {1, 0, 1, {0.3f, 0, 0}, 0.5, 1},         // k not equivalent to -k
      {1, 0, 1, {0.5f, 0.5f, 0.5f}, 1.0, -1},  // k equivalent to -k
      {1, 1, 1, {0.5f, 0.5f, 0.5f}, 0.5, -1},  // Hel 1 halves
      {1, 0, 0, {0.5f, 0, 0}, 0.5, -1},        // a nuclear reflection (vector 0) is not equivalent
      {1, 0, 1, {0, 0, 0}, 0.5, 1},            // k = 0 is not taken as equivalent
      {2, 0, 1, {0.3f, 0, 0}, 0.5, -1},        // the first half of a doubled list
  };
  for (const Row& r : rows) {
    model::Phase_Record ph;
    ph.Nvk = r.nvk;
    ph.Hel = r.hel;
    ph.Vectors.resize(2);
    ph.Vectors[0].K = r.kv;
    ph.Vectors[1].K = {-r.kv[0], -r.kv[1], -r.kv[2]};
    const Vector_Factors f = Magnetic_Vector_Factors(ph, r.k);
    EXPECT_EQ(f.half, r.half) << r.nvk << " " << r.hel << " " << r.k << " " << r.kv[0];
    EXPECT_EQ(f.ksign, r.ksign) << r.nvk << " " << r.hel << " " << r.k << " " << r.kv[0];
  }
}

// k equivalent to -k against brute force on cctbx's centring vectors.
TEST(MagneticKernel, KEquivalentToMinusKByLattice) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/k_minus_k_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key, lattice;
    model::Phase_Record ph;
    ph.Vectors.resize(1);
    int expected = 0;
    if (!(s >> key >> lattice) || key != "kvec") continue;
    s >> ph.Vectors[0].K[0] >> ph.Vectors[0].K[1] >> ph.Vectors[0].K[2] >> expected;
    ph.Spg.Lattice_Letter = lattice;
    EXPECT_EQ(K_Equiv_MinusK(ph, 1), expected == 1) << line;
    ++n;
  }
  EXPECT_GT(n, 0);
}

// The moment of a single atom along c in an orthogonal cell: (h00) gives
// (p f m)^2, (00l) nothing; an atom of another vector, or of type 0,
// contributes nothing; a refined MagPh keeps its fractional part; without
// refined parameters, or in a search run, DERIV is untouched.
TEST(MagneticKernel, SingleAtomAndSwitches) {
  Magnetic_Case mc = find_case("Mono_parallel");
  mc.cell = {4.0, 5.0, 6.0, 90.0, 90.0, 90.0};
  mc.atoms[0].v = {0, 0, 0, 0, 1.0, 0, 0, 2.0, 0, 0, 0, 0, 0};
  Magnetic_Context s(mc);
  model::PCR_Model& m = s.m();
  const float s2 = 0.25f / 16.0f;  // (100)
  const auto& row = m.pattern(1).Species[0].Coef;
  const double f = row[0] * std::exp(-row[1] * s2) + row[2] * std::exp(-row[3] * s2) +
                   row[4] * std::exp(-row[5] * s2) + row[6];
  EXPECT_NEAR(StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {1, 0, 0}, 0, s2, false), std::pow(0.2696 * f * 2.0, 2), 1.0e-5);
  EXPECT_NEAR(StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {0, 0, 1}, 0, 0.25f / 36.0f, false), 0.0, 1.0e-7);
  const int type = m.atom(1).N_t;
  for (const int t : {0, 2}) {
    m.atom(1).N_t = t;
    EXPECT_EQ(StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {1, 0, 0}, 0, s2, false), 0.0f);
  }
  m.atom(1).N_t = type;
  m.atom(1).Vek = 2;
  EXPECT_EQ(StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {1, 0, 0}, 1, s2, false), 0.0f);
  m.atom(1).Vek = 0;

  for (const auto& [given, kept] : {std::pair{1.3f, 0.3f}, std::pair{-1.3f, -0.3f}}) {
    m.atom(1).slot(Atom_Column::Mphas).number = 1;
    m.atom(1).slot(Atom_Column::Mphas).code = 1.0f;
    m.atom(1).P(Atom_Column::Mphas) = given;
    m.NPARAM = 1;
    StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {1, 0, 0}, 0, s2, false);
    EXPECT_NEAR(m.atom(1).P(Atom_Column::Mphas), kept, 1.0e-6f);
  }
  m.atom(1).slot(Atom_Column::Rz).number = 1;
  m.atom(1).slot(Atom_Column::Rz).code = 1.0f;
  for (const int cry : {0, 2, 3}) {
    m.Cry = cry;
    s.rc().Arrays.DERIV(1) = 0.0f;
    StrFac_Jbt1_Phase(s.rc(), 1, 1, 1, {1, 0, 0}, 0, s2, true);
    EXPECT_EQ(s.rc().Arrays.DERIV(1) != 0.0f, cry == 0) << cry;
  }
}

}  // namespace
}  // namespace engine::structure_factors

namespace engine::structure_factors {
namespace {

// The search kernels: the refinement kernels' values with the caller's
// form factors (the species' ones give the reference values, scaled ones
// scale |M_perp|^2 by their square), no derivative even with refined
// parameters; a twin domain turns h (also in the projection),
// so F(h; D, T) = F(h D) when the atoms do not move.
TEST(MagneticKernel, SearchKernelsTakeTheCallersFormFactors) {
  for (const bool by_basis : {false, true})
    for (const std::string name : {"MnF2", "P21c", "Incommensurate"}) {
      const Magnetic_Case& mc = find_case(name);
      Magnetic_Context s(mc);
      model::PCR_Model& m = s.m();
      if (by_basis) To_Basis_Functions(s, mc.refl.back().vector);
      const model::Phase_Record& ph = m.phase(1);
      const int nat = ph.Nat;
      auto kernel = by_basis ? StrFac_Config_B : StrFac_Config_A;
      for (int a = 1; a <= nat; ++a) {
        m.atom(a).slot(model::Atom_Column::X).number = a;
        m.atom(a).slot(model::Atom_Column::X).code = 1.0f;
      }
      m.NPARAM = nat;
      const auto& coef = m.pattern(1).Species;
      for (const auto& r : mc.refl) {
        std::vector<float> ff(static_cast<std::size_t>(nat)), doubled;
        for (int a = 0; a < nat; ++a) {
          const auto& c = coef[static_cast<std::size_t>(m.pattern(1).Atom_Species[static_cast<std::size_t>(a)][1] - 1)].Coef;
          const double s2 = r.s2;
          ff[static_cast<std::size_t>(a)] = static_cast<float>(c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) +
                                                               c[4] * std::exp(-c[5] * s2) + c[6]);
          doubled.push_back(2.0f * ff[static_cast<std::size_t>(a)]);
        }
        for (int k = 1; k <= nat; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
        Magnetic_Call_Options at;
        at.Vector = r.vector;
        const float s2 = static_cast<float>(r.s2);
        const float v = kernel(s.rc(), 1, 1, 1, ph.Nsym, nat, 0, ph.Cen, r.h, s2, ff, at);
        EXPECT_NEAR(v, r.value, 2.0e-4 * r.value + 2.0e-5) << name << (by_basis ? " B" : " A");
        EXPECT_NEAR(kernel(s.rc(), 1, 0, 1, ph.Nsym, nat, 0, ph.Cen, r.h, s2, {}, at), v, 1.0e-6f * v + 1.0e-9f);
        EXPECT_NEAR(kernel(s.rc(), 1, 0, 1, ph.Nsym, nat, 0, ph.Cen, r.h, s2, doubled, at), 4.0f * v,
                    4.0e-6f * v + 1.0e-9f);
        for (int k = 1; k <= nat; ++k) EXPECT_EQ(s.rc().Arrays.DERIV(k), 0.0f);

        // A twin domain: the two-fold about b turns h into (-h, k, -l).
        const orbelin::Mat3I D{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        Magnetic_Call_Options twin = at;
        twin.Record = &D;
        twin.Mode = 'T';
        const orbelin::Vec3F hd{-r.h[0], r.h[1], -r.h[2]};
        const float turned = kernel(s.rc(), 1, 0, 1, ph.Nsym, nat, 0, ph.Cen, hd, s2, ff, at);
        EXPECT_NEAR(kernel(s.rc(), 1, 0, 1, ph.Nsym, nat, 0, ph.Cen, r.h, s2, ff, twin), turned,
                    1.0e-5f * turned + 1.0e-9f)
            << name;
      }
    }
}

}  // namespace
}  // namespace engine::structure_factors

#include "engine/structure_factors/modulated_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::structure_factors {
namespace {

// The cases of testdata/modulated_cases.txt (tools/gen/modulated_kernel_fixtures.py).
struct Modulated_Case {
  std::array<double, 6> cell{};
  std::array<double, 3> k{};
  std::vector<std::vector<double>> atoms;  // x y z biso occ, 6 betas, 7 wave parameters
  struct Refl {
    int cen = 1;
    orbelin::Vec3F h{};
    double s2 = 0, value = 0;
  };
  std::vector<Refl> refl;
};

Modulated_Case read_modulated() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/modulated_cases.txt");
  EXPECT_TRUE(in.good());
  Modulated_Case c;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      for (double& v : c.cell) s >> v;
    } else if (key == "kvec") {
      for (double& v : c.k) s >> v;
    } else if (key == "atom") {
      std::string label;
      s >> label;
      std::vector<double> v(18);
      for (double& x : v) s >> x;
      c.atoms.push_back(v);
    } else if (key == "refl") {
      Modulated_Case::Refl r;
      s >> r.cen >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.value;
      c.refl.push_back(r);
    }
  }
  return c;
}

// The P 1 21/c 1 case read as a moment phase and turned into a modulated
// one: displacement matrices R_w, one structural vector, one wave per atom,
// the second atom anisotropic; unit scattering lengths (no species).
struct Modulated_Context {
  Modulated_Case mc = read_modulated();
  Magnetic_Case base = find_case("P21c");
  std::unique_ptr<Magnetic_Context> s;
  Modulated_Context() {
    base.cell = mc.cell;
    base.atoms.resize(mc.atoms.size(), base.atoms[0]);
    for (std::size_t a = 0; a < mc.atoms.size(); ++a) {
      base.atoms[a].label = a == 0 ? "Fe" : "Fe2";
      for (std::size_t i = 0; i < 5; ++i) base.atoms[a].v[i] = mc.atoms[a][i];
      for (std::size_t i = 5; i < 15; ++i) base.atoms[a].v[i] = 0.0;
    }
    s = std::make_unique<Magnetic_Context>(base);
    model::PCR_Model& m = s->m();
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 15;
    ph.MagMat = 0;
    ph.DepMat = 1;
    for (model::Phase_Operator& op : ph.Operators) {
      op.Dep_Codes = {op.Rot_Code};
      op.Dep_Phases = {0.0f};
    }
    ph.Nvk = 1;
    ph.Minus_K = 'N';
    ph.Vectors.assign(1, {});
    for (std::size_t c = 0; c < 3; ++c) ph.Vectors[0].K[c] = static_cast<float>(mc.k[c]);
    ph.Vek_Used.assign(2, 0);
    m.pattern(1).Atom_Species.assign(mc.atoms.size(), {0, 0});
    for (std::size_t a = 0; a < mc.atoms.size(); ++a) {
      model::Atom_Record& at = m.atom(static_cast<int>(a) + 1);
      at.N_t = a == 0 ? 0 : 2;
      at.Nki = 1;
      at.Dep[0] = 1;
      at.Dvek[0] = 1;
      for (int b = 0; b < 6; ++b) at.P(Atom_Column::Beta11 + b) = static_cast<float>(mc.atoms[a][5 + static_cast<std::size_t>(b)]);
      for (int i = 0; i < 7; ++i) at.P_at(19 + i) = static_cast<float>(mc.atoms[a][11 + static_cast<std::size_t>(i)]);
    }
  }
  model::PCR_Model& m() { return s->m(); }
  float value(const Modulated_Case::Refl& r, bool deriv = false) {
    return StrFac_Jbt15(s->rc(), 1, 1, 1, m().phase(1).Nsym, m().phase(1).Nat, 0, r.cen, r.h,
                        static_cast<float>(r.s2), deriv);
  }
};

// |F|^2 against the explicitly placed atoms of the supercell, acentric and
// with the centric partners; derivatives by every position, Biso, Occ,
// beta and wave parameter against central differences.
TEST(ModulatedKernel, AgreesWithTheExplicitSupercell) {
  Modulated_Context t;
  for (const auto& r : t.mc.refl)
    EXPECT_NEAR(t.value(r), r.value, 2.0e-4 * r.value + 1.0e-5)
        << "Cen " << r.cen << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];

  model::PCR_Model& m = t.m();
  struct Item {
    int atom, slot;
  };
  std::vector<Item> items;
  for (int a = 1; a <= 2; ++a) {
    for (int slot = 1; slot <= 5; ++slot) items.push_back({a, slot});
    if (a == 2)
      for (int slot = 13; slot <= 18; ++slot) items.push_back({a, slot});
    for (int slot = 19; slot <= 25; ++slot) items.push_back({a, slot});
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    model::Param_Slot& ps = m.atom(items[i].atom).slot_at(items[i].slot);
    ps.number = static_cast<int>(i) + 1;
    ps.code = items[i].slot == 2 ? -0.5f : 1.0f;
  }
  m.NPARAM = static_cast<int>(items.size());
  for (std::size_t n = 0; n < t.mc.refl.size(); n += 3) {
    const auto& r = t.mc.refl[n];
    for (int k = 1; k <= m.NPARAM; ++k) t.s->rc().Arrays.DERIV(k) = 0.0f;
    const double v0 = t.value(r, true);
    for (std::size_t i = 0; i < items.size(); ++i) {
      float& v = m.atom(items[i].atom).P_at(items[i].slot);
      const float x0 = v;
      const float step = items[i].slot >= 13 && items[i].slot <= 18 ? 1.0e-4f : 1.0e-3f;
      v = x0 + step;
      const double up = t.value(r);
      v = x0 - step;
      const double down = t.value(r);
      v = x0;
      const double numeric = (up - down) / (2.0 * step) * m.atom(items[i].atom).slot_at(items[i].slot).code;
      EXPECT_NEAR(t.s->rc().Arrays.DERIV(static_cast<int>(i) + 1), numeric, 2.0e-3 * std::abs(numeric) + 2.0e-4 * (v0 + 0.01))
          << "Cen " << r.cen << " atom " << items[i].atom << " slot " << items[i].slot << " h " << r.h[0] << " "
          << r.h[1] << " " << r.h[2];
    }
  }
}

// Without waves and without structural vectors the kernel is the nuclear
// kernel; zero amplitudes on a supercell leave the integer reflections of
// the unmodulated cell and nothing at the satellites; Irf -4 adds the
// stored parts and keeps them.
TEST(ModulatedKernel, LimitsOfTheSupercellSum) {
  Modulated_Context t;
  model::PCR_Model& m = t.m();
  model::Phase_Record& ph = m.phase(1);
  ph.Mult_Int = 1;
  ph.Mult_Real = 1.0f;
  for (const auto& r : t.mc.refl) {
    if (r.h[0] != std::round(r.h[0]) || r.h[2] != std::round(r.h[2])) continue;
    for (const int cen : {1, 2}) {
      const float s2 = static_cast<float>(r.s2);
      for (int a = 1; a <= 2; ++a)
        for (int i = 19; i <= 24; ++i) m.atom(a).P_at(i) = 0.0f;
      const float nuclear = StrFac_Jbt0(t.s->rc(), 1, 1, 1, ph.Nsym, 2, 0, cen, r.h, s2);
      EXPECT_NEAR(StrFac_Jbt15(t.s->rc(), 1, 1, 1, ph.Nsym, 2, 0, cen, r.h, s2, false), nuclear, 1.0e-5f * nuclear + 1.0e-7f);
      for (int a = 1; a <= 2; ++a) m.atom(a).Nki = 0;
      ph.Nvk = 0;
      EXPECT_NEAR(StrFac_Jbt15(t.s->rc(), 1, 1, 1, ph.Nsym, 2, 0, cen, r.h, s2, false), nuclear, 1.0e-5f * nuclear + 1.0e-7f);
      for (int a = 1; a <= 2; ++a) m.atom(a).Nki = 1;
      ph.Nvk = 1;
    }
  }
  const orbelin::Vec3F sat{static_cast<float>(1.0 + t.mc.k[0]), 0.0f, static_cast<float>(t.mc.k[2])};
  EXPECT_NEAR(StrFac_Jbt15(t.s->rc(), 1, 1, 1, ph.Nsym, 2, 0, 1, sat, 0.02f, false), 0.0f, 1.0e-9f);
  m.phase_pattern(1, 1).Irf = -4;
  t.s->rc().Arrays.ASFA(1, 1) = 0.5f;
  t.s->rc().Arrays.BSFA(1, 1) = -0.25f;
  EXPECT_NEAR(StrFac_Jbt15(t.s->rc(), 1, 1, 1, ph.Nsym, 2, 0, 1, sat, 0.02f, false), 0.3125f, 1.0e-6f);
  EXPECT_EQ(t.s->rc().Arrays.ASFA(1, 1), 0.5f);
  EXPECT_EQ(t.s->rc().Arrays.BSFA(1, 1), -0.25f);
}

TEST(ModulatedKernel, SupercellFromTheStructuralVectors) {
  struct Row {
    std::vector<orbelin::Vec3F> k;
    bool first_magnetic;
    std::array<int, 3> V;
  };
  const Row rows[] = {
      {{{0.5f, 0, 0}}, false, {2, 1, 1}},
      {{{0.6f, 0, 0}}, false, {5, 1, 1}},
      {{{0.5f, 0, 0}, {0.3333f, 0, 0}}, false, {6, 1, 1}},
      {{{0.5f, 0, 0}, {0.3333f, 0.25f, 1.0f}}, true, {3, 4, 1}},  // the magnetic vector does not count
      {{{1.0f, 0, -2.0f}}, false, {1, 1, 1}},
  };
  for (const Row& r : rows) {
    model::Phase_Record ph;
    ph.Nvk = static_cast<int>(r.k.size());
    ph.Minus_K = 'N';
    for (const auto& k : r.k) ph.Vectors.push_back({k, {}, {}});
    ph.Vek_Used.assign(r.k.size() + 1, 0);
    if (r.first_magnetic) ph.Vek_Used[1] = 1;
    EXPECT_EQ(Modulation_Supercell(ph), r.V) << r.k.size() << " " << r.k[0][0];
  }
}

}  // namespace
}  // namespace engine::structure_factors

#include "engine/run/run_files.h"
#include "orbelin/crystal/cell.h"

namespace engine::structure_factors {
namespace {

// The axis components listed for spherical moments: in the oblique cell
// they rebuild the Cartesian moment (m = sum_i R_i / len_i a_i), Rtheta 0
// along z included; Rm 0 lists zeros; a phase without atoms lists the heads alone.
TEST(MagneticKernel, FourierCoefficientListing) {
  Magnetic_Case mc = find_case("Incommensurate");
  mc.cell = {5.12, 6.03, 7.41, 90.0, 108.3, 90.0};
  mc.atoms[0].v[7] = 0.0;  // Rtheta of the first atom
  mc.atoms[1].v[5] = 0.0;  // Rm of the second
  Magnetic_Context s(mc);
  run::Run_Context& rc = s.rc();
  run::Open_Run_File(rc, 2, 0, 0);
  Write_Magnetic_Fourier_Coefs(rc, 1, 1, 0);
  const int nat = s.m().phase(1).Nat;
  s.m().phase(1).Nat = 0;
  Write_Magnetic_Fourier_Coefs(rc, 1, 1, 0);
  s.m().phase(1).Nat = nat;
  run::Close_All_Channels(rc);
  std::ifstream in(s.dir.path / "magnetic.out");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::string head =
      "\n => Crystallographic components of Fourier Coefficients of Magnetic Moments\n\n"
      "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)\n\n";
  const std::size_t first = text.find(head);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - head.size()), head);  // the phase without atoms
  std::istringstream rows(text.substr(first + head.size()));
  const auto& cell = s.m().phase_pattern(1, 1).Phase_Cell;
  const orbelin::Mat3F cr = orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, s.m().phase(1).Cell.Cartesian_Frame);
  for (int j = 0; j < 2; ++j) {
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line.substr(0, 5 + mc.atoms[static_cast<std::size_t>(j)].label.size()),
              "     " + mc.atoms[static_cast<std::size_t>(j)].label);
    std::istringstream f(line.substr(11));
    std::array<double, 7> v{};
    for (double& x : v) f >> x;
    const auto& p = mc.atoms[static_cast<std::size_t>(j)].v;
    for (const std::size_t first_col : {std::size_t{0}, std::size_t{3}}) {
      const double mo = p[5 + first_col], phi = p[6 + first_col] * 0.017453292519943295,
                   th = p[7 + first_col] * 0.017453292519943295;
      const double cart[3] = {mo * std::cos(phi) * std::sin(th), mo * std::sin(phi) * std::sin(th), mo * std::cos(th)};
      for (std::size_t i = 0; i < 3; ++i) {
        double rebuilt = 0.0;
        for (std::size_t c = 0; c < 3; ++c) rebuilt += v[first_col + c] / cell[c] * cr[i][c];
        EXPECT_NEAR(rebuilt, cart[i], 2.0e-4) << line;
      }
    }
    EXPECT_NEAR(v[6], p[11], 1.0e-4);
    if (j == 1) {
      for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(v[c], 0.0);
    }
  }
}


// The cases of testdata/magnetic_domains.txt
// (tools/gen/magnetic_domain_fixtures.py): a base case of
// magnetic_cases.txt with a domain set, and the population-weighted sum of
// the domains' explicit cells.
struct Domain_Case {
  std::string name, base;
  bool twin = false, shifted = false, chiral = false;
  model::Domain_Set set;
  std::vector<Magnetic_Case::Refl> refl;
};

std::vector<Domain_Case> read_domain_cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/magnetic_domains.txt");
  EXPECT_TRUE(in.good());
  std::vector<Domain_Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      Domain_Case c;
      int t = 0, sh = 0, ch = 0;
      s >> c.name >> c.base >> t >> sh >> ch;
      c.twin = t != 0;
      c.shifted = sh != 0;
      c.chiral = ch != 0;
      c.set.Twin = c.twin;
      c.set.MagdomT = c.shifted;
      c.set.Pairs = c.set.Chirality = c.chiral;
      all.push_back(c);
    } else if (key == "domain") {
      model::Domain_Entry d;
      for (auto& row : d.Rot)
        for (int& v : row) s >> v;
      for (float& v : d.Tr) s >> v;
      s >> d.Population[0] >> d.Population[1];
      all.back().set.Domains.push_back(d);
    } else if (key == "refl") {
      Magnetic_Case::Refl r;
      s >> r.h[0] >> r.h[1] >> r.h[2] >> r.vector >> r.s2 >> r.value;
      all.back().refl.push_back(r);
    }
  }
  return all;
}

// The phase's entry in the kernel table (what the pattern calculation sums)
// against the domain-weighted sum of the explicit cells; then the
// population derivatives against central differences along the constraint
// (the compensating population takes up the change), and the derivatives by
// the first atom's position, moment and magnetic phase, which the kernels add
// weighted by the populations (a domain with a translation moves the atom
// by its matrix: the position derivatives go back through it).
TEST(MagneticDomains, PatternSumsThePopulationWeightedDomains) {
  const std::vector<Domain_Case> cases = read_domain_cases();
  ASSERT_EQ(cases.size(), 5u);
  for (const Domain_Case& dc : cases) {
    Magnetic_Context s(find_case(dc.base));
    model::PCR_Model& m = s.m();
    m.Domain_Sets[0] = dc.set;
    m.phase(1).Domain_Set = 1;
    for (const auto& r : dc.refl)
      EXPECT_NEAR(s.value(r), r.value, 2.0e-4 * r.value + 2.0e-5)
          << dc.name << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];

    // Numbers 1.. for the populations (the compensating one stays fixed)
    // and the first atom's moment components.
    model::Domain_Set& ds = m.Domain_Sets[0];
    const std::size_t nd = ds.Domains.size();
    struct Item {
      float* value;
      int number;
      float* partner;  // the compensating population, or null
    };
    std::vector<Item> items;
    int n = 0;
    for (std::size_t d = 0; d < nd; ++d)
      for (std::size_t k = 0; k < (dc.chiral ? 2u : 1u); ++k) {
        const bool compensating = k == (dc.chiral ? 1u : 0u) && d + 1 == nd;
        if (compensating) continue;
        ds.Domains[d].Number[k] = static_cast<float>(++n);
        ds.Domains[d].Code[k] = 1.0f;
        items.push_back({&ds.Domains[d].Population[k], n, &ds.Domains[nd - 1].Population[dc.chiral ? 1 : 0]});
      }
    for (const int col : {1, 2, 3, 6, 7, 8, 12}) {
      m.atom(1).slot_at(col).number = ++n;
      m.atom(1).slot_at(col).code = 1.0f;
      items.push_back({&m.atom(1).P_at(col), n, nullptr});
    }
    m.NPARAM = n;
    for (const auto& r : dc.refl) {
      for (int k = 1; k <= n; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
      const double v0 = s.value(r, true);
      std::vector<float> d(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = s.rc().Arrays.DERIV(k);
      for (const Item& it : items) {
        const float step = it.partner != nullptr ? 0.01f : 1.0e-3f;
        const float x0 = *it.value, p0 = it.partner != nullptr ? *it.partner : 0.0f;
        auto at = [&](float sgn) {
          *it.value = x0 + sgn * step;
          if (it.partner != nullptr) *it.partner = p0 - sgn * step;
          const double v = s.value(r);
          *it.value = x0;
          if (it.partner != nullptr) *it.partner = p0;
          return v;
        };
        const double numeric = (at(1.0f) - at(-1.0f)) / (2.0 * step);
        EXPECT_NEAR(d[static_cast<std::size_t>(it.number - 1)], numeric,
                    3.0e-3 * std::abs(numeric) + 2.0e-4 * (v0 + 0.01) + 1.0e-6 * (v0 + 0.01) / step)
            << dc.name << " parameter " << it.number << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      }
    }
  }
}

// Without domains, a phase whose k is not equivalent to -k mixes the two
// chiralities by its chiral fraction c: (1 - c) M1 + c M2, dM/dc = M2 - M1.
TEST(MagneticDomains, ChiralFractionMixesTheTwoChiralities) {
  const Magnetic_Case& mc = find_case("Incommensurate");
  Magnetic_Context s(mc);
  model::PCR_Model& m = s.m();
  const auto& r = mc.refl[4];
  const double M1 = s.value(r);
  // The opposite chirality alone: a one-domain set of chirality population 1.
  model::Domain_Set ds;
  ds.Pairs = ds.Chirality = true;
  model::Domain_Entry e;
  e.Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  e.Population = {0.0f, 1.0f};
  ds.Domains.push_back(e);
  m.Domain_Sets[0] = ds;
  m.phase(1).Domain_Set = 1;
  const double M2 = s.value(r);
  ASSERT_GT(std::abs(M2 - M1), 1.0e-3 * M1) << "the two chiralities differ at this reflection";
  m.phase(1).Domain_Set = 0;
  m.phase(1).Chiral_Flag = -1;
  model::Param_Slot& c = m.phase_pattern(1, 1).slot(model::Phase_Slot::Shift2);
  c.value = 0.3f;
  c.number = 1;
  c.code = 1.0f;
  m.NPARAM = 1;
  s.rc().Arrays.DERIV(1) = 0.0f;
  EXPECT_NEAR(s.value(r, true), 0.7 * M1 + 0.3 * M2, 1.0e-5 * M1);
  EXPECT_NEAR(s.rc().Arrays.DERIV(1), M2 - M1, 1.0e-4 * M1);
}

// A row of the domain trace: the real indices (F7.2), the value and each
// domain's value, then each chirality domain's (F10.4); the populations
// weight the domains' values to the value.
TEST(MagneticDomains, TraceRowHoldsEveryDomainsValue) {
  const std::vector<Domain_Case> cases = read_domain_cases();
  for (const std::size_t which : {0u, 3u}) {
    const Domain_Case& dc = cases[which];
    Magnetic_Context s(find_case(dc.base));
    s.m().Domain_Sets[0] = dc.set;
    s.m().phase(1).Domain_Set = 1;
    const auto& r = dc.refl[1];
    const float v = s.value(r);
    Write_Domain_Trace_Row(s.rc(), 1, r.h, v);
    Write_Domain_Trace_Row(s.rc(), 2, r.h, v);  // another phase: no row
    Magnetic_Domain_File(s.rc())->flush();
    std::istringstream in(s.dir.read("magnetic_mdom.hkl"));
    std::string row, extra;
    ASSERT_TRUE(std::getline(in, row)) << dc.name;
    EXPECT_FALSE(std::getline(in, extra)) << dc.name;
    const std::size_t nd = dc.set.Domains.size(), nv = dc.chiral ? 2 * nd : nd;
    ASSERT_EQ(row.size(), 21 + 10 * (nv + 1)) << row;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(std::stod(row.substr(7 * i, 7)), r.h[i], 0.005) << row;
    EXPECT_NEAR(std::stod(row.substr(21, 10)), r.value, 1.0e-4) << row;
    double sum = 0.0;
    for (std::size_t d = 0; d < nd; ++d) {
      sum += dc.set.Domains[d].Population[0] * std::stod(row.substr(31 + 10 * d, 10));
      if (dc.chiral) sum += dc.set.Domains[d].Population[1] * std::stod(row.substr(31 + 10 * (nd + d), 10));
    }
    EXPECT_NEAR(sum, r.value, 2.0e-4) << row;
  }
}

}  // namespace
}  // namespace engine::structure_factors
