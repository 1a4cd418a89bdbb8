/*
 * Checks the kernel in three ways: values against stored reference intensities, derivatives
 * against differences of the kernel's own values, and the electron and object branches against
 * ratios worked out for a single atom. Each test builds a Structure from the fixture and asks it
 * for the input of one reflection row. That input views the Structure's vectors, so the Structure
 * has to outlive it.
 */
#include "engine/structure_factors/atom_sums.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/run/test_support_test.h"
#include "orbelin/symmetry/construction.h"

namespace engine::structure_factors {
namespace {

struct Structure {
  orbelin::symmetry::Spg_Record spg;
  std::vector<Kernel_Atom> atoms;
  std::vector<Form_Factor_Coeffs> ff;
  run::testing::Fixture f = run::testing::read_fixture("strfac.txt");
  Structure() {
    orbelin::symmetry::Set_SpaceGroup("P 1 21/C 1", spg);
    const auto& a = f["strfac"]["atoms"];
    for (int i = 0; i < a.rows; ++i) {
      Kernel_Atom at;
      at.X = {float(a(i, 0)), float(a(i, 1)), float(a(i, 2))};
      at.B = float(a(i, 3));
      at.Occ = float(a(i, 4));
      for (int k = 0; k < 6; ++k) at.Beta[static_cast<std::size_t>(k)] = float(a(i, 5 + k));
      at.Aniso = a(i, 11) != 0.0;
      at.FF = int(a(i, 12));
      atoms.push_back(at);
    }
    const auto& t = f["strfac"]["ff"];
    for (int i = 0; i < t.rows; ++i) {
      Form_Factor_Coeffs c;
      for (int k = 0; k < 4; ++k) {
        c.a[static_cast<std::size_t>(k)] = float(t(i, k));
        c.b[static_cast<std::size_t>(k)] = float(t(i, 4 + k));
      }
      c.c = float(t(i, 8));
      c.fp = float(t(i, 9));
      c.fpp = float(t(i, 10));
      ff.push_back(c);
    }
  }
  // Acentric stays at its default true and Derivatives at false. The spans hold the counts as
  // well, so atoms must be resized before this call.
  Kernel_Input input(int r) const {
    const auto& h = f.at("strfac").at("reflections");
    Kernel_Input in;
    in.Atoms = atoms;
    in.Form_Factors = ff;
    in.Ops = spg.Sym_Op;
    in.H = {float(h(r, 0)), float(h(r, 1)), float(h(r, 2))};
    in.S2 = float(h(r, 3));
    return in;
  }
};

// |F|^2 against cctbx's direct summation with the same form factors and
// anomalous terms, absences included.
TEST(StrFacKernel, AgreesWithCctbx) {
  Structure s;
  const auto& h = s.f["strfac"]["reflections"];
  for (int r = 0; r < h.rows; ++r) {
    const Kernel_Result k = StrFac_Atom_Sums(s.input(r), {});
    // The tolerance has a floor of 2e-5 x 100 = 0.002, so an absent reflection with e = 0 can
    // still be compared; e = 5000 allows 0.1.
    const double e = h(r, 4);
    EXPECT_NEAR(k.F2, e, 2e-5 * std::max(e, 100.0)) << h(r, 0) << " " << h(r, 1) << " " << h(r, 2);
    EXPECT_GE(k.Phase, 0.0f);
    EXPECT_LT(k.Phase, 6.2832f);
  }
}

// The derivatives of |F|^2 by position, B, occupancy and betas (times the
// multipliers) against central differences.
TEST(StrFacKernel, DerivativesAgainstCentralDifferences) {
  Structure s;
  int p = 0;
  for (auto& at : s.atoms)
    for (int slot : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
      // Each atom takes eleven numbers: slots 1 to 5 of the first get 1 to 5, its betas 6 to 11,
      // and the second atom starts at 12. The y multiplier of -0.5 makes a lost sign or scale
      // show.
      at.Number[static_cast<std::size_t>(slot - 1)] = ++p;
      at.Multiplier[static_cast<std::size_t>(slot - 1)] = slot == 2 ? -0.5f : 1.0f;
    }
  for (int r : {2, 6, 11}) {
    Kernel_Input in = s.input(r);
    in.Derivatives = true;
    std::vector<float> d(static_cast<std::size_t>(p), 0.0f);
    const double f2 = StrFac_Atom_Sums(in, d).F2;
    int q = 0;
    for (std::size_t a = 0; a < s.atoms.size(); ++a)
      for (int slot : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        // Counted before the skip, so q keeps step with the numbers given above even for isotropic
        // atoms, whose betas are not compared.
        ++q;
        if (slot >= 13 && !s.atoms[a].Aniso) continue;
        // A fresh Structure is shifted each time, leaving s alone. The step passes through the
        // multiplier, so delta is in units of the parameter: 1e-3 moves y by -0.0005.
        auto value = [&](float delta) {
          Structure t;
          Kernel_Atom& at = t.atoms[a];
          float* v = slot <= 3 ? &at.X[static_cast<std::size_t>(slot - 1)] : slot == 4 ? &at.B : slot == 5 ? &at.Occ : &at.Beta[static_cast<std::size_t>(slot - 13)];
          *v += delta * s.atoms[a].Multiplier[static_cast<std::size_t>(slot - 1)];
          return double(StrFac_Atom_Sums(t.input(r), {}).F2);
        };
        const float h = slot <= 3 ? 1e-3f : slot >= 13 ? 2e-4f : 1e-2f;
        const double num = (value(h) - value(-h)) / (2.0 * h);
        // The differences of single-precision values: their rounding over h.
        EXPECT_NEAR(d[static_cast<std::size_t>(q - 1)], num, 5e-4 * std::abs(num) + 2e-7 * f2 / h)
            << "reflection " << r << " atom " << a << " slot " << slot;
      }
  }
}

// Electrons: the Mott-Bethe form of the X-ray factor; a form-factor object
// multiplies every operator's term by its complex factor.
TEST(StrFacKernel, ElectronsAndObjects) {
  Structure s;
  s.atoms.resize(1);
  // The constructor leaves Z at 0, and the electron form needs it.
  s.ff[0].Z = 26.0f;
  Kernel_Input in = s.input(1);
  const float x_ray = StrFac_Atom_Sums(in, {}).F2;
  in.Electrons = true;
  const float f_x = [&] {
    const auto& c = s.ff[0];
    float f = c.c + c.fp;
    for (int k = 0; k < 4; ++k) f += c.a[static_cast<std::size_t>(k)] * std::exp(-c.b[static_cast<std::size_t>(k)] * in.S2);
    return f;
  }();
  const float f_e = (26.0f - f_x) * 0.023934f / in.S2;
  const float fpp = s.ff[0].fpp;
  // For one atom |F|^2 scales with the squared factor: f_x^2 + fpp^2 for X-rays, f_e^2 alone for
  // electrons, where the kernel sets fpp to 0.
  EXPECT_NEAR(StrFac_Atom_Sums(in, {}).F2, x_ray * f_e * f_e / (f_x * f_x + fpp * fpp), 1e-3f * x_ray * f_e * f_e / (f_x * f_x));
  // An object of constant factor 2: four times the pointlike |F|^2.
  in = s.input(1);
  // An empty table turns the factor into 1, the point scatterer the object is compared with.
  in.Form_Factors = {};
  const float point = StrFac_Atom_Sums(in, {}).F2;
  s.atoms[0].FF = -1;
  in.Atoms = s.atoms;
  in.Object_Form_Factor = [](int, int, float, const orbelin::Vec3F&, float& fr, float& fi, std::span<float, 92>) {
    fr = 2.0f;
    fi = 0.0f;
  };
  EXPECT_NEAR(StrFac_Atom_Sums(in, {}).F2, 4.0f * point, 1e-4f * point);
}

}  // namespace
}  // namespace engine::structure_factors
