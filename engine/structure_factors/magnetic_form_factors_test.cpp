/*
 * Checks the magnetic form-factor routines against numerical quadratures read from a text file,
 * closed formulas and the library's own tables. The fixture is parsed once and shared, and each
 * row supplies both the inputs of a call and its expected result. The tests climb from radial
 * integrals and angular coefficients to the orbital, hybrid and multipole form factors, then to
 * the dispatching routine that scales them. The orbital, hybrid and multipole derivatives are
 * compared with central differences of the same routine's values. Output arrays are often filled
 * with a nonzero marker first, so that an expected zero proves the routine wrote it.
 */
#include "engine/structure_factors/magnetic_form_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/reflections/spherical_harmonics.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::structure_factors {
namespace {

using orbelin::Vec3F;

// The lines of testdata/magnetic_form_factors.txt (numpy and scipy
// quadratures) by their first word.
const std::multimap<std::string, std::vector<double>>& fixture() {
  // The static local is initialised on the first call, so the file is read once per process and
  // the returned reference stays valid for every later test.
  static const std::multimap<std::string, std::vector<double>> lines = [] {
    std::multimap<std::string, std::vector<double>> out;
    std::ifstream in(std::string(QUORVANE_TESTDATA) + "/magnetic_form_factors.txt");
    std::string line;
    while (std::getline(in, line)) {
      // The test for an empty line comes first because line[0] is then compared as a real
      // character.
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ss(line);
      std::string key;
      // The first word becomes the key and the numbers after it the values; reading stops at the
      // first word that is not a number, so a row can come out shorter than its line.
      ss >> key;
      std::vector<double> v;
      double x;
      while (ss >> x) v.push_back(x);
      out.emplace(key, v);
    }
    return out;
  }();
  return lines;
}

// Gives the rows of one key in file order, since a multimap keeps equal keys in insertion order.
// An unreadable file or an absent key gives an empty list, which is reported here; otherwise the
// callers' loops would run zero times and pass without checking anything.
std::vector<std::vector<double>> rows(const std::string& key) {
  std::vector<std::vector<double>> out;
  auto [a, b] = fixture().equal_range(key);
  for (auto it = a; it != b; ++it) out.push_back(it->second);
  EXPECT_FALSE(out.empty()) << key;
  return out;
}

// The absolute part keeps the tolerance usable when the expected value is near zero. With want =
// 0.5, rel = 1e-4 and abs_tol = 2e-6 the allowed difference is 5.2e-5.
void near_rel(double got, double want, double rel, double abs_tol, const std::string& what) {
  EXPECT_NEAR(got, want, abs_tol + rel * std::abs(want)) << what;
}

// Places density parameter k (counted from 1) in atom slot 18 + k and gives it refinement code 1.
// Its derivative is expected at index 17 + k of the zero-based arrays: parameter 1 is slot 19 and
// dre[18]. The tests below rely on these two offsets.
model::Atom_Record density_atom(const std::string& typ, const std::vector<double>& pars) {
  model::Atom_Record a;
  a.Typ = typ;
  for (std::size_t k = 0; k < pars.size(); ++k) {
    a.P_at(19 + static_cast<int>(k)) = static_cast<float>(pars[k]);
    a.C_at(19 + static_cast<int>(k)) = 1.0f;
  }
  return a;
}

// Central differences of a complex form factor against every parameter
// 1..count, compared with the analytical arrays (already formed for atom).
using Evaluate = std::function<void(model::Atom_Record&, float&, float&)>;
// The atom is taken by value and copied again for each step, so changes that f makes to its atom,
// such as reducing an angle, do not reach the next parameter.
void check_derivatives(model::Atom_Record atom, int count, const std::vector<float>& dre,
                       const std::vector<float>& dim, const Evaluate& f, const std::string& what) {
  for (int k = 1; k <= count; ++k) {
    const float x = atom.P_at(18 + k);
    // The step grows with the parameter because the values are single precision: an angle of 40
    // moves by 0.04, while an amplitude of 0.2 uses the floor of 0.001. The floor also gives a
    // parameter of zero a nonzero step.
    const float h = std::max(1e-3f, std::abs(x) * 1e-3f);
    model::Atom_Record up = atom, dn = atom;
    up.P_at(18 + k) = x + h;
    dn.P_at(18 + k) = x - h;
    float ur, ui, dr, di;
    f(up, ur, ui);
    f(dn, dr, di);
    const double nre = (ur - dr) / (2.0 * h), nim = (ui - di) / (2.0 * h);
    EXPECT_NEAR(dre[static_cast<std::size_t>(17 + k)], nre, 2e-3 + 2e-3 * std::abs(nre)) << what << " re k=" << k;
    // An empty dim means that the form factor is real, and the imaginary comparison is left out.
    if (!dim.empty()) {
      EXPECT_NEAR(dim[static_cast<std::size_t>(17 + k)], nim, 2e-3 + 2e-3 * std::abs(nim)) << what << " im k=" << k;
    }
  }
}

TEST(MagneticFormFactors, RadialIntegralsMatchQuadrature) {
  for (const auto& r : rows("slater")) {
    float v[4], dv[4];
    // A row holds N, L, zeta, Q, the integral and its derivative by zeta. Each call asks for
    // orders up to 6 and so fills <j0>, <j2>, <j4> and <j6>; the row checks one of them, at index
    // L / 2.
    Slater_Radial_Integrals(static_cast<int>(r[0]), 6, r[2], r[3], v, dv);
    const auto m = static_cast<std::size_t>(r[1] / 2);
    std::ostringstream what;
    what << "slater N=" << r[0] << " L=" << r[1] << " zeta=" << r[2] << " Q=" << r[3];
    if (r[1] > 2 * r[0] + 1) {
      // Outside the closed form of the integral: 0, and so its derivative.
      EXPECT_EQ(v[m], 0.0f) << what.str();
      EXPECT_EQ(dv[m], 0.0f) << what.str();
      continue;
    }
    near_rel(v[m], r[4], 2e-5, 2e-7, what.str());
    near_rel(dv[m], r[5], 2e-5, 2e-6, what.str() + " d/dzeta");
  }
  for (const auto& r : rows("hydrogen")) {
    float v[4], dv[4];
    // A row holds n, l, L, Zeff, Q, the integral and its derivative by Zeff. An empty returned
    // text means that the function was accepted.
    const std::string_view e =
        Hydrogen_Radial_Integrals(static_cast<int>(r[0]), static_cast<int>(r[1]), 6, r[3], r[4], v, dv);
    EXPECT_TRUE(e.empty());
    const auto m = static_cast<std::size_t>(r[2] / 2);
    std::ostringstream what;
    what << "hydrogen n=" << r[0] << " l=" << r[1] << " L=" << r[2] << " Z=" << r[3] << " Q=" << r[4];
    // The zero range depends on n, while the skip further down depends on l. For n = 3 and l = 0,
    // L = 6 exceeds 5 and must be exactly 0, whereas L = 2 and L = 4 exceed 2l + 1 = 1 and are not
    // compared.
    if (r[2] > 2 * r[0] - 1) {
      EXPECT_EQ(v[m], 0.0f) << what.str();
      EXPECT_EQ(dv[m], 0.0f) << what.str();
      continue;
    }
    if (r[2] > 2 * r[1] + 1) continue;  // only some terms lie inside the closed form
    near_rel(v[m], r[5], 5e-5, 5e-7, what.str());
    near_rel(dv[m], r[6], 1e-4, 1e-5, what.str() + " d/dZeff");
  }
}

TEST(MagneticFormFactors, RadialIntegralsFillOnlyTheirOrdersAndRefuseBadFunctions) {
  float v[4] = {9, 9, 9, 9}, dv[4] = {9, 9, 9, 9};
  // With a highest order of 0 only <j0> is formed, and the 9 in v[1] must be overwritten by 0. The
  // next call passes the odd order 3, which includes <j2> but not <j4>.
  Slater_Radial_Integrals(2, 0, 2.0, 3.0, v, dv);
  EXPECT_NE(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.0f);
  Slater_Radial_Integrals(2, 3, 2.0, 3.0, v, dv);
  EXPECT_NE(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  // <j2> of N = 0 lies outside the integral's range.
  Slater_Radial_Integrals(0, 2, 2.0, 3.0, v, dv);
  EXPECT_EQ(v[1], 0.0f);

  for (float& x : v) x = 9;
  // The first call breaks l < n and the second has no charge. The loop after them shows that a
  // refused call leaves zeros behind rather than the 9s.
  EXPECT_EQ(Hydrogen_Radial_Integrals(2, 2, 4, 1.0, 1.0, v, dv), Invalid_Hydrogen_N);
  EXPECT_EQ(Hydrogen_Radial_Integrals(3, 1, 4, 0.0, 1.0, v, dv), Invalid_Hydrogen_Zeff);
  for (float x : v) EXPECT_EQ(x, 0.0f);
  // 1s with Zeff 1: <j0>(Q) = 1 / (1 + (Q a0 / 2)^2)^2.
  Hydrogen_Radial_Integrals(1, 0, 0, 1.0, 2.0, v, dv);
  EXPECT_NEAR(v[0], 1.0 / std::pow(1.0 + std::pow(2.0 * Bohr_Radius / 2.0, 2), 2), 1e-6);
}

TEST(MagneticFormFactors, TabulatedIntegralsFollowTheCoefficientsAsStored) {
  orbelin::tables::Build_Magnetic_FF_Table();
  std::vector<float> coef(28);
  // The 0.01 i term makes the four sets of seven coefficients differ, so reading the wrong set
  // changes the result. At s2 = 0 the exponentials are 1 and <j0> is 0.1 + 0.32 + 0.54 + 0.76 =
  // 1.72.
  for (int i = 0; i < 28; ++i) coef[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i % 7 + 1) + 0.01f * i;
  float v[4] = {9, 9, 9, 9}, dv[4] = {9, 9, 9, 9};
  Tabulated_Radial_Integrals(coef, 0.0f, v, dv);
  EXPECT_FLOAT_EQ(v[0], coef[0] + coef[2] + coef[4] + coef[6]);
  // The higher orders carry a factor s2, as the <j2> check below spells out, and therefore vanish
  // here whatever their coefficients.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(v[i], 0.0f);
  for (float x : dv) EXPECT_EQ(x, 0.0f);
  const float s2 = 0.04f;
  // Arrays of two ask for <j0> and <j2> alone: the length of the output sets how many orders are
  // formed.
  float two[2], dtwo[2];
  v[2] = 9;
  Tabulated_Radial_Integrals(coef, s2, two, dtwo);
  const float* c = coef.data() + 7;
  EXPECT_FLOAT_EQ(two[1], s2 * (c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) +
                                c[4] * std::exp(-c[5] * s2) + c[6]));
}

TEST(MagneticFormFactors, GauntCoefficientsMatchSphereQuadrature) {
  // The key is (l, i, j, L, M, s) with i <= j. The loops below visit both orders of i and j and
  // look up the sorted pair, which also tests that the coefficient is symmetric in them.
  std::map<std::array<int, 6>, double> want;
  for (const auto& r : rows("gaunt")) {
    std::array<int, 6> key{};
    for (int i = 0; i < 6; ++i) key[static_cast<std::size_t>(i)] = static_cast<int>(r[static_cast<std::size_t>(i)]);
    want[key] = r[6];
  }
  for (int l = 1; l <= 3; ++l)
    for (int i = 0; i <= 2 * l; ++i)
      for (int j = 0; j <= 2 * l; ++j)
        for (int L = 0; L <= 2 * l; ++L)
          for (int M = 0; M <= L; ++M)
            for (int s : {1, -1}) {
              // For M = 0 there is a single harmonic, so the sign -1 has no counterpart to test.
              if (M == 0 && s == -1) continue;
              const auto it = want.find({l, std::min(i, j), std::max(i, j), L, M, s});
              // A combination that the fixture does not list must vanish, so the loops check the
              // selection rules as well as the listed values.
              const double w = it == want.end() ? 0.0 : it->second;
              EXPECT_NEAR(Orbital_Gaunt(l, i, j, L, M, s), w, 3e-7)
                  << l << " " << i << " " << j << " " << L << " " << M << " " << s;
            }
  // Values of the published table (l = 2 basis: 0 (22+), 2 (21+), 4 (20+); l = 3: 0 (33+), 6 (30+)).
  EXPECT_NEAR(Orbital_Gaunt(2, 4, 4, 2, 0, 1), 0.18022375, 1e-7);
  EXPECT_NEAR(Orbital_Gaunt(2, 4, 4, 4, 0, 1), 0.24179554, 1e-7);
  EXPECT_NEAR(Orbital_Gaunt(2, 0, 0, 4, 4, 1), 0.23841361, 1e-7);
  // The tabulated number covers both cross terms, (2, 4) and (4, 2), which are equal; hence the
  // factor 2.
  EXPECT_NEAR(2 * Orbital_Gaunt(2, 2, 4, 4, 1, 1), 0.44145623, 1e-7);
  EXPECT_NEAR(Orbital_Gaunt(3, 6, 6, 6, 0, 1), 0.23708793, 1e-7);
  EXPECT_NEAR(Orbital_Gaunt(3, 0, 0, 6, 6, 1), 0.25480060, 1e-7);
  EXPECT_NEAR(Orbital_Gaunt(1, 2, 2, 2, 0, 1), 0.2523133, 1e-7);
}

// Parameters of an orbital of degree l: Occ, A(ll+), A(ll-), Phi(ll-), ..., Zeff.
std::vector<double> orbital_parameters(int l, double occ, const std::vector<double>& A,
                                       const std::vector<double>& Phi, double zeff) {
  // The first amplitude has no phase, so there are 4l + 3 parameters: 11 for l = 2, with
  // amplitudes in slots 20, 21, 23, 25 and 27, phases in 22, 24, 26 and 28, and Zeff in 29. A
  // needs 2l + 1 entries and Phi needs 2l.
  std::vector<double> p{occ, A[0]};
  for (int b = 1; b <= 2 * l; ++b) {
    p.push_back(A[static_cast<std::size_t>(b)]);
    p.push_back(Phi[static_cast<std::size_t>(b - 1)]);
  }
  p.push_back(zeff);
  return p;
}

TEST(MagneticFormFactors, OrbitalFormFactorsMatchDirectIntegration) {
  for (const auto& r : rows("orbital")) {
    const int l = static_cast<int>(r[0]), model = static_cast<int>(r[1]), nb = 2 * l + 1;
    // After eight leading columns (l, model, Zeff, Occ, s2 and the direction) come the 2l + 1
    // amplitudes and the 2l phases; the last column is the expected form factor.
    std::vector<double> A(r.begin() + 8, r.begin() + 8 + nb), Phi(r.begin() + 8 + nb, r.begin() + 8 + 2 * nb - 1);
    model::Atom_Record atom = density_atom("", orbital_parameters(l, r[3], A, Phi, r[2]));
    Density_Model_Inputs in;
    in.Exponents = {0, model, 0, 0, 0, 0};
    const Vec3F u{static_cast<float>(r[5]), static_cast<float>(r[6]), static_cast<float>(r[7])};
    // The imaginary part starts at 1 so that the later check for 0 shows the routine sets it.
    float fr = 0, fi = 1;
    std::vector<float> dre(64), dim(64);
    EXPECT_TRUE(Orbital_Form_Factor(l, atom, in, static_cast<float>(r[4]), u, fr, fi, dre, dim).empty());
    std::ostringstream what;
    what << "orbital l=" << l << " model=" << model << " s2=" << r[4];
    near_rel(fr, r.back(), 1e-4, 2e-6, what.str());
    EXPECT_EQ(fi, 0.0f);
    for (float x : dim) EXPECT_EQ(x, 0.0f);
    const float s2 = static_cast<float>(r[4]);
    // The form factor is real, so no imaginary array is passed. The evaluations inside use empty
    // derivative arrays and ask for the value alone.
    check_derivatives(atom, 4 * l + 3, dre, {}, [&](model::Atom_Record& a, float& re, float& im) {
      Orbital_Form_Factor(l, a, in, s2, u, re, im, {}, {});
    }, what.str());
    // Only the direction of the amplitudes counts: their derivatives sum to
    // zero against them.
    double sum = 0.0;
    for (int b = 0; b < nb; ++b) {
      // Maps amplitude b to its parameter number, stepping over the phases in between: b = 0, 1, 2
      // become 2, 3, 5.
      const int k = b == 0 ? 2 : 2 * b + 1;
      sum += atom.P_at(18 + k) * dre[static_cast<std::size_t>(17 + k)];
    }
    EXPECT_NEAR(sum, 0.0, 1e-5) << what.str();
  }
}

TEST(MagneticFormFactors, OrbitalClosedFormsAlongAndAcrossTheAxis) {
  // A single z-type orbital of each degree with Slater radial functions:
  // the combinations of <j_L> the density gives along z and across it.
  struct Case {
    int l;
    std::vector<double> along, across;  // coefficients of <j0>, <j2>, <j4>, <j6>
  } cases[] = {{1, {1, -2}, {1, 1}},
               {2, {1, -10.0 / 7, 18.0 / 7}, {1, 5.0 / 7, 27.0 / 28}},
               {3, {1, -4.0 / 3, 18.0 / 11, -100.0 / 33}, {}}};
  const float s2 = 0.05f;
  for (const Case& c : cases) {
    std::vector<double> A(static_cast<std::size_t>(2 * c.l + 1), 0.0), Phi(static_cast<std::size_t>(2 * c.l), 0.0);
    // The z-type function comes last in the basis of each degree, at index 2l, so this leaves it
    // as the one nonzero amplitude.
    A.back() = 1.0;
    model::Atom_Record atom = density_atom("", orbital_parameters(c.l, 1.0, A, Phi, 3.0));
    Density_Model_Inputs in;
    // A negative radial model selects a Slater function: -3 corresponds to the N = 3 passed to
    // Slater_Radial_Integrals below, with the atom's last parameter as zeta.
    in.Exponents = {0, -3, 0, 0, 0, 0};
    float j[4]{}, dj[4]{};
    // Q is 4 pi sqrt(s2), about 2.81 for s2 = 0.05. The spans are cut to l + 1 entries, which for
    // l = 2 are <j0>, <j2> and <j4>.
    Slater_Radial_Integrals(3, 2 * c.l, 3.0, 12.566370614359172 * std::sqrt(s2), std::span<float>(j, static_cast<std::size_t>(c.l + 1)), std::span<float>(dj, static_cast<std::size_t>(c.l + 1)));
    for (const auto& [coef, u] : {std::pair{c.along, Vec3F{0, 0, 1}}, std::pair{c.across, Vec3F{1, 0, 0}}}) {
      // No combination across the axis is given for l = 3, so that direction is skipped.
      if (coef.empty()) continue;
      double want = 0.0;
      for (std::size_t i = 0; i < coef.size(); ++i) want += coef[i] * j[i];
      float fr, fi;
      std::vector<float> dre(64);
      Orbital_Form_Factor(c.l, atom, in, s2, u, fr, fi, dre, {});
      EXPECT_NEAR(fr, want, 2e-6) << "l=" << c.l;
      // A single amplitude has no derivative of its own.
      EXPECT_NEAR(dre[static_cast<std::size_t>(17 + 4 * c.l + 1)], 0.0f, 1e-6);
    }
  }
}

TEST(MagneticFormFactors, OrbitalEdgePaths) {
  Density_Model_Inputs in;
  // With l = 2 a radial model of 4 means a hydrogen-like function with n = 4, which is what the
  // direct call to Hydrogen_Radial_Integrals below uses.
  in.Exponents = {0, 4, 0, 0, 0, 0};
  std::vector<double> A{0.3, -0.5, 0.2, 0.7, 0.1}, Phi{400, -400, 360, 30};
  model::Atom_Record atom = density_atom("", orbital_parameters(2, 1.3, A, Phi, 2.0));
  float fr, fi;
  std::vector<float> dre(64, 5.0f), dim(64, 5.0f);
  // At s2 = 0 the hydrogen-like <j0> is 1 and higher orders vanish: F = Occ.
  Orbital_Form_Factor(2, atom, in, 0.0f, Vec3F{0.3f, 0.2f, 0.9f}, fr, fi, dre, dim);
  EXPECT_NEAR(fr, 1.3f, 1e-5);
  // The call writes the reduced phases back into the atom. Whole turns are dropped and the sign is
  // kept: 400 becomes 40, -400 becomes -40 and 360 becomes 0.
  EXPECT_FLOAT_EQ(atom.P_at(22), 40.0f);
  EXPECT_FLOAT_EQ(atom.P_at(24), -40.0f);
  EXPECT_FLOAT_EQ(atom.P_at(26), 0.0f);
  // A zero scattering vector keeps only the monopole.
  float j[3], dj[3];
  Hydrogen_Radial_Integrals(4, 2, 4, 2.0, 12.566370614359172 * std::sqrt(0.03), j, dj);
  Orbital_Form_Factor(2, atom, in, 0.03f, Vec3F{0, 0, 0}, fr, fi, dre, dim);
  EXPECT_NEAR(fr, 1.3f * j[0], 2e-6);
  // Scaling the amplitudes changes nothing.
  model::Atom_Record scaled = atom;
  // These are the five amplitude slots for l = 2; phases, occupancy and Zeff stay as they are.
  for (int k : {20, 21, 23, 25, 27}) scaled.P_at(k) *= 3.0f;
  float fs, fsi;
  Orbital_Form_Factor(2, scaled, in, 0.03f, Vec3F{0.3f, -1, 0.2f}, fs, fsi, {}, {});
  Orbital_Form_Factor(2, atom, in, 0.03f, Vec3F{0.3f, -1, 0.2f}, fr, fi, {}, {});
  EXPECT_NEAR(fs, fr, 1e-6);
  // The radial-model number l selects the tabulated integrals: F = Occ (A+B+C+D) at s2 = 0.
  std::vector<float> coef(28, 0.0f);
  coef[0] = 0.4f, coef[2] = 0.3f, coef[4] = 0.2f, coef[6] = 0.05f;
  in.Exponents[1] = 2;
  in.Coef = coef;
  Orbital_Form_Factor(2, atom, in, 0.0f, Vec3F{1, 1, 0}, fr, fi, dre, dim);
  // The coefficients add up to 0.4 + 0.3 + 0.2 + 0.05 = 0.95, which the occupancy of 1.3 turns
  // into 1.235.
  EXPECT_NEAR(fr, 1.3f * 0.95f, 1e-5);
  EXPECT_EQ(dre[17 + 11], 0.0f);  // no Zeff derivative from a table
  // All amplitudes zero: F = 0 and both arrays cleared.
  for (int k : {20, 21, 23, 25, 27}) atom.P_at(k) = 0.0f;
  std::fill(dre.begin(), dre.end(), 5.0f);
  std::fill(dim.begin(), dim.end(), 5.0f);
  Orbital_Form_Factor(2, atom, in, 0.03f, Vec3F{1, 0, 0}, fr, fi, dre, dim);
  EXPECT_EQ(fr, 0.0f);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_TRUE(dre[i] == 0.0f && dim[i] == 0.0f);
}

TEST(MagneticFormFactors, HybridFormFactorsMatchDirectIntegration) {
  for (const auto& r : rows("hybrid")) {
    const int model = static_cast<int>(r[0]);
    // The ten parameters are gathered from separate columns: the occupancy from column 5, seven
    // orbital amplitudes and angles from columns 10 to 16, and the two radial parameters from
    // columns 3 and 4, which must come last.
    std::vector<double> p{r[5]};
    p.insert(p.end(), r.begin() + 10, r.begin() + 17);
    p.push_back(r[3]);
    p.push_back(r[4]);
    model::Atom_Record atom = density_atom("DISP", p);
    Density_Model_Inputs in;
    // Unlike the orbital routine, the hybrid takes its radial model from the third entry; the
    // first two are the principal numbers of the p and the s function.
    in.Exponents = {static_cast<int>(r[1]), static_cast<int>(r[2]), model, 0, 0, 0};
    const Vec3F v{static_cast<float>(r[7]), static_cast<float>(r[8]), static_cast<float>(r[9])};
    const float s2 = static_cast<float>(r[6]);
    float fr, fi;
    std::vector<float> dre(64), dim(64);
    EXPECT_TRUE(SP_Hybrid_Form_Factor(atom, in, s2, v, fr, fi, dre, dim).empty());
    std::ostringstream what;
    what << "hybrid model=" << model << " s2=" << s2;
    near_rel(fr, r[17], 1e-4, 2e-6, what.str());
    near_rel(fi, r[18], 1e-4, 2e-6, what.str() + " im");
    // Mixing s and p functions makes the form factor complex, so the real and the imaginary
    // derivatives are both checked for all ten parameters.
    check_derivatives(atom, 10, dre, dim, [&](model::Atom_Record& a, float& re, float& im) {
      SP_Hybrid_Form_Factor(a, in, s2, v, re, im, {}, {});
    }, what.str());
  }
  // A pure s orbital: F = Occ <j0>_s for any direction.
  model::Atom_Record s = density_atom("DISP", {2.0, 0, 0, 0, 0, 0, 1.0, 20, 3.0, 2.5});
  Density_Model_Inputs in;
  in.Exponents = {2, 1, -1, 0, 0, 0};
  float fr, fi, j[1], dj[1];
  SP_Hybrid_Form_Factor(s, in, 0.04f, Vec3F{0.2f, 0.7f, -0.1f}, fr, fi, {}, {});
  // The s function uses the second principal number (1) and the last radial parameter (2.5), not
  // the 2 and 3.0 that belong to the p function. Q is 4 pi times sqrt(0.04) = 0.2.
  Slater_Radial_Integrals(1, 0, 2.5, 12.566370614359172 * 0.2, j, dj);
  EXPECT_NEAR(fr, 2.0f * j[0], 2e-6);
  EXPECT_NEAR(fi, 0.0f, 1e-7);
  // Hydrogen-like hybrids need ns >= 2 and positive charges.
  in.Exponents = {2, 1, 0, 0, 0, 0};
  EXPECT_EQ(SP_Hybrid_Form_Factor(s, in, 0.04f, Vec3F{1, 0, 0}, fr, fi, {}, {}),
            " Invalid n in hydrogen-like radial function ");
  in.Exponents = {2, 2, 0, 0, 0, 0};
  // Slot 27 is the charge of the p function. It is refused at zero even though this atom has no p
  // amplitude.
  s.P_at(27) = 0.0f;
  EXPECT_EQ(SP_Hybrid_Form_Factor(s, in, 0.04f, Vec3F{1, 0, 0}, fr, fi, {}, {}), Invalid_Hydrogen_Zeff);
}

TEST(MagneticFormFactors, MultipoleFormFactorsMatchDirectIntegration) {
  for (const auto& r : rows("multipole")) {
    // The row starts with s2, the direction and six exponents; columns 10 to 41 are the 32
    // parameters as stored in the atom, and columns 42 and 43 the real and imaginary results.
    std::vector<double> p(r.begin() + 10, r.begin() + 42);
    model::Atom_Record atom = density_atom("MULT", p);
    Density_Model_Inputs in;
    for (int i = 0; i < 6; ++i) in.Exponents[static_cast<std::size_t>(i)] = static_cast<int>(r[static_cast<std::size_t>(4 + i)]);
    const Vec3F v{static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])};
    const float s2 = static_cast<float>(r[0]);
    float fr, fi;
    std::vector<float> dre(64), dim(64);
    Multipole_Form_Factor(atom, in, s2, v, fr, fi, dre, dim);
    std::ostringstream what;
    what << "multipole s2=" << s2;
    near_rel(fr, r[42], 1e-4, 1e-5, what.str());
    near_rel(fi, r[43], 1e-4, 1e-5, what.str() + " im");
    check_derivatives(atom, 32, dre, dim, [&](model::Atom_Record& a, float& re, float& im) {
      Multipole_Form_Factor(a, in, s2, v, re, im, {}, {});
    }, what.str());
  }
}

TEST(MagneticFormFactors, DensityFormFactorDispatchesScalesAndKeepsRefinedDerivatives) {
  // MULT with A(00+) = 1 only: 0.2696 at Q = 0 whatever the direction.
  std::vector<double> p(32, 0.0);
  p[0] = 1.0, p[1] = 3.0;
  model::Atom_Record atom = density_atom("MULT", p);
  Density_Model_Inputs in;
  in.Exponents = {2, 2, 2, 2, 2, 2};
  float fr, fi;
  // Two unrelated directions must agree because a monopole has no angular dependence.
  for (const Vec3F& v : {Vec3F{1, 0, 0}, Vec3F{0.3f, -0.4f, 0.8f}}) {
    Density_Form_Factor(atom, in, 0.0f, v, fr, fi, {}, {});
    EXPECT_NEAR(fr, 0.2696f, 1e-6);
    EXPECT_EQ(fi, 0.0f);
  }
  // A dipole term alone gives a purely imaginary F with the sign of i.
  std::vector<double> d(32, 0.0);
  d[5] = 0.5, d[7] = 3.5;  // A(10+), Zed(1)
  model::Atom_Record dip = density_atom("MULT", d);
  Density_Form_Factor(dip, in, 0.02f, Vec3F{0, 0, 1}, fr, fi, {}, {});
  EXPECT_EQ(fr, 0.0f);
  EXPECT_GT(fi, 0.0f);

  // Unrefined parameters 1..14 lose their derivatives; 15 and above keep them.
  std::vector<double> q(32, 0.2);
  q[1] = q[3] = q[7] = q[13] = q[21] = q[31] = 3.0;
  model::Atom_Record m = density_atom("MULT", q);
  std::vector<float> raw_re(64), raw_im(64), dre(64, 7.0f), dim(64, 7.0f);
  float rr, ri;
  const Vec3F v{0.4f, 0.1f, 0.9f};
  // The reference comes straight from the multipole routine, without the 0.2696 scale and while
  // every refinement code is still 1.
  Multipole_Form_Factor(m, in, 0.03f, v, rr, ri, raw_re, raw_im);
  // The chosen parameters lie on both sides of the limit, with 14 and 15 next to it, so moving the
  // limit by one would fail the comparison below.
  for (int k : {1, 6, 14, 15, 20, 32}) m.C_at(18 + k) = 0.0f;
  Density_Form_Factor(m, in, 0.03f, v, fr, fi, dre, dim);
  EXPECT_FLOAT_EQ(fr, 0.2696f * rr);
  EXPECT_FLOAT_EQ(fi, 0.2696f * ri);
  for (int k = 1; k <= 32; ++k) {
    const auto i = static_cast<std::size_t>(17 + k);
    const bool zeroed = k == 1 || k == 6 || k == 14;
    EXPECT_FLOAT_EQ(dre[i], zeroed ? 0.0f : 0.2696f * raw_re[i]) << k;
    EXPECT_FLOAT_EQ(dim[i], zeroed ? 0.0f : 0.2696f * raw_im[i]) << k;
  }
  // Index 0 belongs to no density parameter, yet its marker 7 is gone: the whole array is cleared,
  // not just the entries in use.
  EXPECT_EQ(dre[0], 0.0f);
  // With one array absent no derivatives are formed.
  std::vector<float> lone(64, 7.0f);
  Density_Form_Factor(m, in, 0.03f, v, fr, fi, lone, {});
  for (float x : lone) EXPECT_EQ(x, 0.0f);

  // The orbital codes reach their members; OCTU leaves the zeros it was given.
  model::Atom_Record pz = density_atom("DIPO", {1, 0, 0, 0, 1, 0, 3.0});
  in.Exponents = {0, -2, 0, 0, 0, 0};
  float o_re, o_im;
  // The direct call gives the unscaled value; the dispatcher must return 0.2696 times it, which
  // shows that DIPO reaches the orbital routine with l = 1.
  Orbital_Form_Factor(1, pz, in, 0.05f, Vec3F{0, 0, 1}, o_re, o_im, {}, {});
  Density_Form_Factor(pz, in, 0.05f, Vec3F{0, 0, 1}, fr, fi, {}, {});
  EXPECT_FLOAT_EQ(fr, 0.2696f * o_re);
  model::Atom_Record octu = density_atom("OCTU", {1, 1, 1});
  // The outputs still hold the DIPO result, so they have to be reset before a call that does not
  // change them.
  fr = fi = 0.0f;
  Density_Form_Factor(octu, in, 0.05f, Vec3F{0, 0, 1}, fr, fi, {}, {});
  EXPECT_EQ(fr, 0.0f);
  EXPECT_EQ(fi, 0.0f);
}

TEST(MagneticFormFactors, MpolWeighsTheTabulatedAverages) {
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& t = orbelin::tables::Magnetic_FF_Table_Module;
  const int r = orbelin::tables::Magnetic_FF_Row_Of("MFE3");
  // Rows are counted from 1, so a result of 0 would make the index r - 1 below wrap around; the
  // assertion ends the test before that.
  ASSERT_GT(r, 0);
  std::vector<float> coef(28, 0.0f);
  // Copies a table row into one set of seven coefficients: set 0 starts at index 0 for <j0> and
  // set 1 at index 7 for <j2>. The sets for <j4> and <j6> stay zero.
  auto put = [&](int set, const orbelin::tables::Magnetic_FF_Row& row) {
    const float v[7] = {row.A, row.a, row.B, row.b, row.C, row.c, row.D};
    for (int i = 0; i < 7; ++i) coef[static_cast<std::size_t>(7 * set + i)] = v[i];
  };
  put(0, t.J0_Form_Table[static_cast<std::size_t>(r - 1)]);
  put(1, t.J2_Form_Table[static_cast<std::size_t>(orbelin::tables::J2_J4_Row_Of(r) - 1)]);
  // Both forms are needed: the table functions take s, while the form-factor routine takes its
  // square, 0.09.
  const float s = 0.3f, s2 = s * s;
  model::Atom_Record atom = density_atom("MPOL", {1.0, 0.0, 0.0, 0.0});
  float fr, fi;
  std::vector<float> dre(64, 3.0f), dim(64, 3.0f);
  MPOL_Form_Factor(coef, atom, s2, fr, fi, dre, dim);
  const auto& j0 = t.J0_Form_Table[static_cast<std::size_t>(r - 1)];
  EXPECT_NEAR(fr, 0.2696f * orbelin::tables::J0_Value(j0, s), 1e-6);
  EXPECT_EQ(fi, 0.0f);
  // Dipole approximation for g = 2: <j0> + (1 - 2/g) <j2> = <j0>; g = 1 adds -<j2>.
  atom.P_at(20) = -1.0f;
  atom.C_at(21) = 0.0f;
  MPOL_Form_Factor(coef, atom, s2, fr, fi, dre, dim);
  const auto& j2 = t.J2_Form_Table[static_cast<std::size_t>(orbelin::tables::J2_J4_Row_Of(r) - 1)];
  EXPECT_NEAR(fr, 0.2696f * (orbelin::tables::J0_Value(j0, s) - orbelin::tables::Jl_Value(j2, s)), 1e-6);
  EXPECT_NEAR(dre[18], 0.2696f * orbelin::tables::J0_Value(j0, s), 1e-6);
  EXPECT_EQ(dre[20], 0.0f);
  for (float x : dim) EXPECT_EQ(x, 0.0f);
  // At s2 = 0 the higher orders vanish.
  MPOL_Form_Factor(coef, atom, 0.0f, fr, fi, {}, {});
  // The atom still has weight -1 on <j2>, but the factor s2 removes that term and leaves <j0>
  // alone.
  EXPECT_NEAR(fr, 0.2696f * orbelin::tables::J0_Value(j0, 0.0f), 1e-6);
}

}  // namespace
}  // namespace engine::structure_factors
