// Structure factors of the reference structures against an independent
// library, for X-rays with anomalous dispersion, neutrons and electrons,
// through both routes (the list and single reflections).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/single_reflection.h"

namespace orbelin::structurefactors {
namespace {

using testing::Reference_Structure;
using testing::Reference_Structures;

struct Radiation_Case {
  const char* code;
  const char* letter;
  double testing::Reference_Reflection::*a;
  double testing::Reference_Reflection::*b;
};

const Radiation_Case cases[] = {
    {"XRA", "X", &testing::Reference_Reflection::Xa, &testing::Reference_Reflection::Xb},
    {"NUC", "N", &testing::Reference_Reflection::Na, &testing::Reference_Reflection::Nb},
    {"ELE", "E", &testing::Reference_Reflection::Ea, &testing::Reference_Reflection::Eb},
};

double Largest(const Reference_Structure& st, const Radiation_Case& rc) {
  double m = 0;
  for (const auto& r : st.Refl) m = std::max(m, std::hypot(r.*rc.a, r.*rc.b));
  return m;
}

std::optional<float> Wavelength_Of(const Reference_Structure& st, const Radiation_Case& rc) {
  if (std::string(rc.code) == "XRA") return st.Wavelength;
  return std::nullopt;
}

// Every reflection of the box, those the lattice or the screw axes and
// glide planes forbid included, agrees with the reference within a few
// single-precision roundings of the largest structure factor.
TEST(ReferenceStructures, ListRouteAgreesForEveryRadiation) {
  for (const Reference_Structure& st : Reference_Structures())
    for (const Radiation_Case& rc : cases) {
      SCOPED_TRACE(st.Name + " " + rc.code);
      Refl_Set set = st.Set();
      Allocate_SF_Work_Arrays(set, st.Atoms, st.Spg, rc.code, Wavelength_Of(st, rc));
      ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
      Init_StrFactors(st.Atoms, st.Spg, set, rc.code);
      ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
      const double tol = 2e-5 * Largest(st, rc);
      for (std::size_t i = 0; i < st.Refl.size(); ++i) {
        const auto& ref = st.Refl[i];
        const auto& r = set.Ref[i];
        EXPECT_NEAR(r.A, ref.*rc.a, tol) << ref.H[0] << " " << ref.H[1] << " " << ref.H[2];
        EXPECT_NEAR(r.B, ref.*rc.b, tol) << ref.H[0] << " " << ref.H[1] << " " << ref.H[2];
        EXPECT_NEAR(r.Fc, std::hypot(ref.*rc.a, ref.*rc.b), tol);
      }
    }
}

// Single reflections: |F(h)|^2 in single-crystal mode, the Friedel average
// (|F(h)|^2 + |F(-h)|^2) / 2 in powder mode, and (A, B).
TEST(ReferenceStructures, SingleReflectionsGiveExactAndFriedelSquares) {
  for (const Reference_Structure& st : Reference_Structures()) {
    SCOPED_TRACE(st.Name);
    Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
    ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
    const double big = Largest(st, cases[0]);
    for (const auto& ref : st.Refl) {
      float single = 0, powder = 0;
      Complex fc;
      Calc_StrFactors("S", "X", ref.H, ref.S * ref.S, st.Atoms, st.Spg, single, {}, &fc);
      Calc_StrFactors("P", "X", ref.H, ref.S * ref.S, st.Atoms, st.Spg, powder);
      const double tol = 4e-5 * big * big;
      EXPECT_NEAR(single, ref.Single, tol) << ref.H[0] << " " << ref.H[1] << " " << ref.H[2];
      EXPECT_NEAR(powder, ref.Powder, tol) << ref.H[0] << " " << ref.H[1] << " " << ref.H[2];
      EXPECT_NEAR(fc.real(), ref.Xa, 2e-5 * big);
      EXPECT_NEAR(fc.imag(), ref.Xb, 2e-5 * big);
    }
  }
}

// The Friedel average differs from |F(h)|^2 where f'' breaks Friedel's law
// (the acentric structure at Cu K-alpha with Fe and Br).
TEST(ReferenceStructures, AnomalousScatteringSeparatesTheModes) {
  const Reference_Structure& st = testing::Reference("P212121");
  double largest_gap = 0;
  for (const auto& r : st.Refl) largest_gap = std::max(largest_gap, std::fabs(r.Powder - r.Single));
  EXPECT_GT(largest_gap, 10.0);
}

// The Mott-Bethe amplitudes of the X-ray table are close to a table fitted
// to electron scattering factors: within 1.5 % of the sum of the atomic
// amplitudes from s = 0.1 on (structures without ions).
TEST(ReferenceStructures, ElectronsCloseToAnElectronTable) {
  int compared = 0;
  for (const Reference_Structure& st : Reference_Structures()) {
    if (std::isnan(st.Refl[0].ELa)) continue;
    SCOPED_TRACE(st.Name);
    Refl_Set set = st.Set();
    Init_StrFactors(st.Atoms, st.Spg, set, "ELE");
    ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
    double big = 0;
    for (const auto& r : st.Refl)
      if (r.S >= 0.1f) big = std::max(big, std::hypot(r.ELa, r.ELb));
    for (std::size_t i = 0; i < st.Refl.size(); ++i) {
      const auto& ref = st.Refl[i];
      if (ref.S < 0.1f) continue;
      EXPECT_NEAR(set.Ref[i].A, ref.ELa, 0.015 * big);
      EXPECT_NEAR(set.Ref[i].B, ref.ELb, 0.015 * big);
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace orbelin::structurefactors
