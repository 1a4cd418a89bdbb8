// Single reflections: modes, the derivatives of sf2 against central
// differences, the tabled form against the direct one, and the checks of
// the radiation letter, the set-up and the indices.
#include "orbelin/structurefactors/single_reflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/tables/xray_ff_table.h"

namespace orbelin::structurefactors {
namespace {

using testing::Reference_Structure;

// The eleven parameter kinds of an atom as references into the record.
struct Parameter {
  const char* name;
  std::function<float&(Atom_Record&)> value;
  std::function<int&(Atom_Record&)> code;
  std::function<float&(Atom_Record&)> mult;
  float step;
};

const std::vector<Parameter>& Parameters() {
  static const std::vector<Parameter> p = [] {
    std::vector<Parameter> v;
    const char* xyz[3] = {"x", "y", "z"};
    for (int m = 0; m < 3; ++m)
      v.push_back({xyz[m], [m](Atom_Record& a) -> float& { return a.X[m]; },
                   [m](Atom_Record& a) -> int& { return a.X_Code[m]; },
                   [m](Atom_Record& a) -> float& { return a.X_Mult[m]; }, 2e-3f});
    v.push_back({"Biso", [](Atom_Record& a) -> float& { return a.Biso; },
                 [](Atom_Record& a) -> int& { return a.Biso_Code; },
                 [](Atom_Record& a) -> float& { return a.Biso_Mult; }, 2e-2f});
    v.push_back({"Occ", [](Atom_Record& a) -> float& { return a.Occ; },
                 [](Atom_Record& a) -> int& { return a.Occ_Code; },
                 [](Atom_Record& a) -> float& { return a.Occ_Mult; }, 1e-2f});
    const char* b[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    for (int n = 0; n < 6; ++n)
      v.push_back({b[n], [n](Atom_Record& a) -> float& { return a.Aniso[n]; },
                   [n](Atom_Record& a) -> int& { return a.Aniso_Code[n]; },
                   [n](Atom_Record& a) -> float& { return a.Aniso_Mult[n]; }, 1e-4f});
    return v;
  }();
  return p;
}

float Sf2(const char* mode, const Reference_Structure& st, const Atom_List& atoms, int i) {
  const auto& r = st.Refl[i];
  float sf2 = 0;
  Calc_StrFactors(mode, "X", r.H, r.S * r.S, atoms, st.Spg, sf2);
  return sf2;
}

// The strongest reflections of a structure, as positions in its list.
std::vector<int> Strong(const Reference_Structure& st, int count) {
  std::vector<int> idx(st.Refl.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  std::sort(idx.begin(), idx.end(),
            [&](int a, int b) { return st.Refl[a].Single > st.Refl[b].Single; });
  idx.resize(count);
  return idx;
}

// Every parameter kind of an anisotropic atom, in powder and single-crystal
// mode, in an acentric group and one with the inversion at the origin, with
// and without f'': the derivative on code 2 (multiplier -1, so it comes with
// its sign turned) against the central difference of sf2.
TEST(SingleReflection, DerivativesMatchCentralDifferences) {
  struct Case {
    const char* structure;
    int atom;  // an anisotropic atom on a general position
  };
  for (Case c : {Case{"P212121", 1}, Case{"C2/c", 4}})
    for (bool fpp : {false, true}) {
      const Reference_Structure& st = testing::Reference(c.structure);
      Set_Form_Factors(st.Atoms, "XRA", fpp ? std::optional<float>(st.Wavelength) : std::nullopt);
      ASSERT_FALSE(StrFactor_Error);
      for (const char* mode : {"P", "S"})
        for (const Parameter& p : Parameters())
          for (int i : Strong(st, 3)) {
            SCOPED_TRACE(::testing::Message() << c.structure << " f'' " << fpp << " mode " << mode
                                              << " " << p.name << " reflection " << i);
            Atom_List atoms = st.Atoms;
            Atom_Record& a = atoms.Atoms[c.atom];
            p.code(a) = 2;
            p.mult(a) = -1.0f;
            std::vector<float> deriv(3, 0.0f);
            float sf2 = 0;
            const auto& r = st.Refl[i];
            Calc_StrFactors(mode, "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
            ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
            const float v = p.value(a);
            p.value(a) = v + p.step;
            const float up = Sf2(mode, st, atoms, i);
            p.value(a) = v - p.step;
            const float down = Sf2(mode, st, atoms, i);
            const double central = (double(up) - double(down)) / (2.0 * p.step);
            const double noise = 4e-7 * sf2 / p.step;
            EXPECT_NEAR(-deriv[1], central, 5e-3 * std::fabs(central) + noise + 1e-3);
            EXPECT_EQ(deriv[0], 0.0f);
            EXPECT_EQ(deriv[2], 0.0f);
          }
    }
}

// Two atoms whose x share one code with multipliers +1 and -1: their
// derivatives are subtracted in that element, which is the derivative for
// moving the first by +d and the second by -d.
TEST(SingleReflection, SharedCodesAddWithTheSignsOfTheirMultipliers) {
  const Reference_Structure& st = testing::Reference("P212121");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Atom_List atoms = st.Atoms;
  atoms.Atoms[0].X_Code[0] = 1;
  atoms.Atoms[0].X_Mult[0] = 1.0f;
  atoms.Atoms[2].X_Code[0] = 1;
  atoms.Atoms[2].X_Mult[0] = -0.5f;  // only the sign counts
  for (int i : Strong(st, 3)) {
    std::vector<float> deriv(1, 0.0f);
    float sf2 = 0;
    const auto& r = st.Refl[i];
    Calc_StrFactors("P", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
    const float d = 2e-3f;
    Atom_List up = atoms, down = atoms;
    up.Atoms[0].X[0] += d;
    up.Atoms[2].X[0] -= d;
    down.Atoms[0].X[0] -= d;
    down.Atoms[2].X[0] += d;
    const double central = (double(Sf2("P", st, up, i)) - Sf2("P", st, down, i)) / (2 * d);
    EXPECT_NEAR(deriv[0], central, 5e-3 * std::fabs(central) + 4e-7 * sf2 / d + 1e-3);
  }
}

TEST(SingleReflection, ZeroOccupancyHasItsLimitingDerivative) {
  const Reference_Structure& st = testing::Reference("P212121");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Atom_List atoms = st.Atoms;
  atoms.Atoms[0].Occ = 0.0f;
  atoms.Atoms[0].Occ_Code = 1;
  for (int i : Strong(st, 3)) {
    for (const char* mode : {"P", "S"}) {
      std::vector<float> deriv(1, 0.0f);
      float sf2 = 0;
      const auto& r = st.Refl[i];
      Calc_StrFactors(mode, "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
      ASSERT_TRUE(std::isfinite(deriv[0]));
      const float d = 1e-2f;
      Atom_List up = atoms, down = atoms;
      up.Atoms[0].Occ = d;
      down.Atoms[0].Occ = -d;
      const double central = (double(Sf2(mode, st, up, i)) - Sf2(mode, st, down, i)) / (2 * d);
      EXPECT_NEAR(deriv[0], central, 1e-3 * std::fabs(central) + 4e-7 * sf2 / d + 1e-3);
    }
  }
}

TEST(SingleReflection, DerivativesAddUpAndCodeZeroIsLeftAlone) {
  const Reference_Structure& st = testing::Reference("P212121");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Atom_List atoms = st.Atoms;
  atoms.Atoms[1].Biso_Code = 2;
  const auto& r = st.Refl[Strong(st, 1)[0]];
  std::vector<float> deriv = {5.0f, 0.0f};
  float sf2 = 0;
  Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
  const float once = deriv[1];
  Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
  EXPECT_EQ(deriv[0], 5.0f);
  EXPECT_NE(once, 0.0f);
  EXPECT_FLOAT_EQ(deriv[1], 2 * once);
}

// An isotropic atom's sf2 does not depend on its beta coefficients: a code
// on them adds nothing.
TEST(SingleReflection, BetaCodesOfAnIsotropicAtomAddNothing) {
  const Reference_Structure& st = testing::Reference("P212121");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Atom_List atoms = st.Atoms;
  atoms.Atoms[0].Aniso_Code = {1, 1, 1, 1, 1, 1};
  std::vector<float> deriv(1, 0.0f);
  float sf2 = 0;
  const auto& r = st.Refl[Strong(st, 1)[0]];
  Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
  EXPECT_EQ(deriv[0], 0.0f);
}

TEST(SingleReflection, ModeLetters) {
  const Reference_Structure& st = testing::Reference("P212121");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  const int i = Strong(st, 1)[0];
  const float powder = Sf2("P", st, st.Atoms, i), single = Sf2("S", st, st.Atoms, i);
  ASSERT_NE(powder, single);  // f'' in an acentric group
  EXPECT_EQ(Sf2("p", st, st.Atoms, i), powder);
  EXPECT_EQ(Sf2("Powder", st, st.Atoms, i), powder);
  EXPECT_EQ(Sf2("Single", st, st.Atoms, i), single);
  EXPECT_EQ(Sf2("", st, st.Atoms, i), single);
  // Without anomalous terms both modes give A^2 + B^2.
  Set_Form_Factors(st.Atoms, "XRA");
  EXPECT_FLOAT_EQ(Sf2("P", st, st.Atoms, i), Sf2("S", st, st.Atoms, i));
}

// With the inversion at the origin U2 = V2 = 0: B = V1 is zero without f''
// and both modes give A^2 + B^2 even with it.
TEST(SingleReflection, CentreAtTheOriginLeavesOnlyTheAnomalousImaginaryPart) {
  const Reference_Structure& st = testing::Reference("I4/m");
  for (bool fpp : {false, true}) {
    Set_Form_Factors(st.Atoms, "XRA", fpp ? std::optional<float>(1.5406f) : std::nullopt);
    float largest_b = 0;
    for (const auto& r : st.Refl) {
      float single = 0, powder = 0;
      Complex fc;
      Calc_StrFactors("S", "X", r.H, r.S * r.S, st.Atoms, st.Spg, single, {}, &fc);
      Calc_StrFactors("P", "X", r.H, r.S * r.S, st.Atoms, st.Spg, powder);
      EXPECT_FLOAT_EQ(single, powder);
      largest_b = std::max(largest_b, std::fabs(fc.imag()));
    }
    if (fpp) {
      EXPECT_GT(largest_b, 1.0f);
    } else {
      EXPECT_EQ(largest_b, 0.0f);
    }
  }
}

TEST(SingleReflection, NeutronsDependOnSOnlyThroughTheIsotropicFactor) {
  Reference_Structure st = testing::Reference("P212121");
  for (Atom_Record& a : st.Atoms.Atoms) a.Thermal_Kind = "isotr";
  Set_Form_Factors(st.Atoms, "NUC");
  const auto& r = st.Refl[5];
  float a = 0, b = 0;
  Calc_StrFactors("S", "N", r.H, 0.01f, st.Atoms, st.Spg, a);
  for (Atom_Record& at : st.Atoms.Atoms) at.Biso = 0;
  Calc_StrFactors("S", "N", r.H, 0.01f, st.Atoms, st.Spg, a);
  Calc_StrFactors("S", "N", r.H, 0.2f, st.Atoms, st.Spg, b);
  EXPECT_FLOAT_EQ(a, b);
}

// Electrons: P = m 0.023934 (Z - f0) / s^2, f' and f'' take no part (the
// wavelength of the X-ray set-up is ignored), and s2 = 0 has no amplitude.
TEST(SingleReflection, ElectronAmplitudes) {
  const Atom_List one = testing::Atoms({testing::Atom("Fe1", "Fe", "Fe", {0.1f, 0.2f, 0.3f})});
  const Spg_Record p1 = testing::Group("P 1");
  Set_Form_Factors(one, "ELE");
  float sf2 = 0;
  Complex fc;
  const float s = 0.3f;
  Calc_StrFactors("S", "E", {1, 2, 3}, s * s, one, p1, sf2, {}, &fc);
  tables::Build_Xray_FF_Table();
  float fe = 0;
  tables::Electron_Form_Factor(tables::Xray_FF_Table[tables::Xray_FF_Row_Of("fe") - 1], s, fe);
  EXPECT_NEAR(std::sqrt(sf2), fe, 1e-5f * fe);
  EXPECT_NEAR(fe,
              0.023934f *
                  (26 - tables::Xray_Form_Factor(
                            tables::Xray_FF_Table[tables::Xray_FF_Row_Of("fe") - 1], s)) /
                  (s * s),
              1e-5f * fe);
  Calc_StrFactors("S", "E", {0, 0, 0}, 0.0f, one, p1, sf2);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_EQ(sf2, 0.0f);
}

// A reflection that the centring forbids is 0, one that it allows is the
// sum over every operator of the group (checked against the reference in
// reference_test.cpp).
TEST(SingleReflection, CentringForbiddenReflectionsAreZero) {
  const Reference_Structure& st = testing::Reference("C2/c");
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  int forbidden = 0;
  for (const auto& r : st.Refl) {
    float sf2 = 0;
    Complex fc;
    Calc_StrFactors("P", "X", r.H, r.S * r.S, st.Atoms, st.Spg, sf2, {}, &fc);
    if ((r.H[0] + r.H[1]) % 2 != 0) {
      ++forbidden;
      EXPECT_EQ(sf2, 0.0f);
      EXPECT_EQ(fc, Complex(0, 0));
    }
  }
  EXPECT_GT(forbidden, 20);
}

// The tabled form gives the same sf2, fc and derivatives as the direct one.
TEST(SingleReflection, TabledEqualsDirect) {
  for (const char* name : {"P212121", "C2/c", "Pnnn:1"}) {
    Reference_Structure st = testing::Reference(name);
    SCOPED_TRACE(name);
    int code = 0;
    for (Atom_Record& a : st.Atoms.Atoms) {
      a.X_Code = {++code, ++code, ++code};
      a.Occ_Code = ++code;
      a.Biso_Code = ++code;
      for (int& c : a.Aniso_Code) c = ++code;
    }
    const Refl_Set set = st.Set();
    for (const char* radiation : {"XRA", "NUC", "ELE"}) {
      const std::string letter(1, radiation[0]);
      std::vector<float> sf2_direct, deriv_direct;
      std::vector<Complex> fc_direct;
      Set_Form_Factors(st.Atoms, radiation, st.Wavelength);
      for (const char* mode : {"P", "S"})
        for (const auto& r : st.Refl) {
          std::vector<float> d(code, 0.0f);
          float sf2 = 0;
          Complex fc;
          Calc_StrFactors(mode, letter, r.H, r.S * r.S, st.Atoms, st.Spg, sf2, d, &fc);
          sf2_direct.push_back(sf2);
          fc_direct.push_back(fc);
          deriv_direct.insert(deriv_direct.end(), d.begin(), d.end());
        }
      Allocate_SF_Arrays_And_TH(set, st.Atoms, st.Spg, radiation, st.Wavelength);
      ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
      std::size_t k = 0;
      for (const char* mode : {"P", "S"})
        for (std::size_t i = 0; i < st.Refl.size(); ++i, ++k) {
          const auto& r = st.Refl[i];
          std::vector<float> d(code, 0.0f);
          float sf2 = 0;
          Complex fc;
          Calc_StrFactors_Tabled(mode, letter, static_cast<int>(i) + 1, r.S * r.S, st.Atoms, st.Spg,
                                 sf2, d, &fc);
          const float tol = 1e-5f * (1 + sf2_direct[k]);
          EXPECT_NEAR(sf2, sf2_direct[k], tol) << radiation << " " << mode << " " << i;
          EXPECT_NEAR(fc.real(), fc_direct[k].real(), 1e-5f * (1 + std::abs(fc_direct[k])));
          EXPECT_NEAR(fc.imag(), fc_direct[k].imag(), 1e-5f * (1 + std::abs(fc_direct[k])));
          float dscale = 1;
          for (int c = 0; c < code; ++c)
            dscale = std::max(dscale, std::fabs(deriv_direct[k * code + c]));
          for (int c = 0; c < code; ++c)
            EXPECT_NEAR(d[c], deriv_direct[k * code + c], 2e-5f * dscale) << "code " << c + 1;
        }
    }
  }
}

TEST(SingleReflection, RadiationLetters) {
  const Reference_Structure& st = testing::Reference("P212121");
  const auto& r = st.Refl[3];
  Set_Form_Factors(st.Atoms, "NUC");
  float a = 0, b = 0;
  Calc_StrFactors("S", "N", r.H, r.S * r.S, st.Atoms, st.Spg, a);
  for (const char* text : {"n", " N", "NUC", "nuc"}) {
    Calc_StrFactors("S", text, r.H, r.S * r.S, st.Atoms, st.Spg, b);
    EXPECT_FALSE(StrFactor_Error) << text;
    EXPECT_EQ(a, b) << text;
  }
  Complex fc(3, 4);
  Calc_StrFactors("S", "Q", r.H, r.S * r.S, st.Atoms, st.Spg, b, {}, &fc);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_NE(StrFactor_Error.message.find("\"Q\""), std::string::npos);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(fc, Complex(0, 0));
}

// A call that does not match the set-up gives zero results and says so:
// another radiation, another atom list, or the list tables built since.
TEST(SingleReflection, SetUpMustMatchTheCall) {
  const Reference_Structure& st = testing::Reference("P212121");
  const auto& r = st.Refl[3];
  float sf2 = 1;
  Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
  Calc_StrFactors("S", "N", r.H, r.S * r.S, st.Atoms, st.Spg, sf2);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_EQ(sf2, 0.0f);
  Atom_List fewer = st.Atoms;
  fewer.Atoms.pop_back();
  fewer.Count -= 1;
  sf2 = 1;
  Calc_StrFactors("S", "X", r.H, r.S * r.S, fewer, st.Spg, sf2);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_EQ(sf2, 0.0f);
  Allocate_SF_Work_Arrays(st.Set(), st.Atoms, st.Spg, "XRA", st.Wavelength);
  sf2 = 1;
  Calc_StrFactors("S", "X", r.H, r.S * r.S, st.Atoms, st.Spg, sf2);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_EQ(sf2, 0.0f);
  // The tables serve the tabled form for their radiation only.
  Calc_StrFactors_Tabled("S", "N", 1, r.S * r.S, st.Atoms, st.Spg, sf2);
  EXPECT_TRUE(StrFactor_Error);
}

// A refinement code outside the derivative vector, or a tabled reflection
// outside the table, writes nothing.
TEST(SingleReflection, OutOfRangeIndicesWriteNothing) {
  const Reference_Structure& st = testing::Reference("P212121");
  const auto& r = st.Refl[3];
  Atom_List atoms = st.Atoms;
  atoms.Atoms[2].Aniso_Code[4] = 4;
  Set_Form_Factors(atoms, "XRA", st.Wavelength);
  std::vector<float> deriv(3, 7.0f);
  float sf2 = -1;
  Complex fc(8, 9);
  Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv, &fc);
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_NE(StrFactor_Error.message.find("B13 of atom 3 (N1)"), std::string::npos)
      << StrFactor_Error.message;
  EXPECT_EQ(sf2, -1.0f);
  EXPECT_EQ(fc, Complex(8, 9));
  EXPECT_EQ(deriv, std::vector<float>(3, 7.0f));
  atoms.Atoms[2].Aniso_Code[4] = -1;
  Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, st.Spg, sf2, deriv);
  EXPECT_TRUE(StrFactor_Error);

  Allocate_SF_Work_Arrays(st.Set(), st.Atoms, st.Spg, "XRA", st.Wavelength);
  for (int n : {0, static_cast<int>(st.Refl.size()) + 1}) {
    Calc_StrFactors_Tabled("S", "X", n, r.S * r.S, st.Atoms, st.Spg, sf2, {}, &fc);
    EXPECT_TRUE(StrFactor_Error) << n;
    EXPECT_EQ(sf2, -1.0f);
    EXPECT_EQ(fc, Complex(8, 9));
  }
}

}  // namespace
}  // namespace orbelin::structurefactors
