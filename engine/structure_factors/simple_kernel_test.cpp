// The direct-sum kernel of the simple calculation modes against the nuclear
// kernel: F^2, the stored parts of F, its phase and the derivatives on every
// reference structure, in the Friedel and the single-reflection case.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/structure_factors/nuclear_kernel.h"
#include "engine/structure_factors/simple_kernel.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::structure_factors {
namespace {

using testing::Fixture_Reflection;
using testing::Fixture_Structure;
using testing::Structure_Context;

const std::vector<Fixture_Structure>& structures() {
  static const std::vector<Fixture_Structure> all = testing::Read_Structures();
  return all;
}

orbelin::Vec3F index_of(const Fixture_Reflection& r) {
  return {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
}

float nuclear(Structure_Context& s, const Fixture_Reflection& r) {
  const model::Phase_Record& ph = s.m().phase(1);
  return StrFac_Jbt0_Double(s.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, index_of(r), static_cast<float>(r.s2));
}

float simple(Structure_Context& s, const Fixture_Reflection& r, bool derivatives = false) {
  return StrFac_Jbt0_B(s.rc(), 1, 1, 1, index_of(r), static_cast<float>(r.s2), derivatives);
}

// Every structure without object atoms, both forms of F^2 and both phase
// conventions of the stored parts: the values, ASFA, BSFA and FHASEN agree.
TEST(SimpleModeKernel, EqualsTheNuclearKernel) {
  for (const Fixture_Structure& f : structures()) {
    for (const bool exact : {false, true}) {
      Structure_Context s(f);
      if (exact) s.m().phase_pattern(1, 1).Irf = 4;
      s.m().Rpa = -1;  // the phase of F is stored
      double largest = 0.0;
      for (const auto& r : f.refl) largest = std::max(largest, r.friedel);
      auto& a = s.rc().Arrays;
      for (const auto& r : f.refl) {
        const std::string at = f.name + (exact ? " exact " : " ") + std::to_string(r.h) + " " +
                               std::to_string(r.k) + " " + std::to_string(r.l);
        const float want = nuclear(s, r);
        const float A = a.ASFA(1, 1), B = a.BSFA(1, 1), phase = a.FHASEN(1, 1);
        const float got = simple(s, r);
        EXPECT_NEAR(got, want, 1e-5 * largest) << at;
        EXPECT_NEAR(a.ASFA(1, 1), A, 1e-5 * std::sqrt(largest)) << at;
        EXPECT_NEAR(a.BSFA(1, 1), B, 1e-5 * std::sqrt(largest)) << at;
        // A phase of 0 and one of 2 pi are the same (a real F whose
        // imaginary part rounds to either side of 0).
        if (A * A + B * B > 1e-3 * largest) {
          EXPECT_NEAR(std::remainder(a.FHASEN(1, 1) - phase, 6.283185307179586), 0.0, 1e-4) << at;
        }
      }
    }
  }
}

// The derivatives of F^2 by every atom parameter, a negative multiplier
// among them, equal the nuclear kernel's (which are checked against central
// differences); with Cry 2 none are formed.
TEST(SimpleModeKernel, DerivativesEqualTheNuclearKernel) {
  for (const std::string name : {"p212121", "p1bar", "corundum"}) {
    for (const bool exact : {false, true}) {
      const Fixture_Structure* f = nullptr;
      for (const auto& s : structures())
        if (s.name == name) f = &s;
      ASSERT_NE(f, nullptr);
      Structure_Context s(*f);
      model::PCR_Model& m = s.m();
      if (exact) m.phase_pattern(1, 1).Irf = 4;
      int n = 0;
      for (int at = 1; at <= m.phase(1).Nat; ++at) {
        std::vector<int> slots{1, 2, 3, 4, 5};
        if (m.atom(at).N_t == 2)
          for (int b = 13; b <= 18; ++b) slots.push_back(b);
        for (int sl : slots) {
          auto& p = m.atom(at).slot_at(sl);
          p.number = ++n;
          p.code = at == 1 && sl == 2 ? -0.5f : 1.0f;
        }
      }
      m.NPARAM = n;
      auto& a = s.rc().Arrays;
      for (std::size_t k = 0; k < f->refl.size(); k += 4) {
        const auto& r = f->refl[k];
        for (int j = 1; j <= n; ++j) a.DERIV(j) = 0.0f;
        nuclear(s, r);
        std::vector<double> want(static_cast<std::size_t>(n));
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
          want[static_cast<std::size_t>(j - 1)] = a.DERIV(j);
          big = std::max(big, std::abs(static_cast<double>(a.DERIV(j))));
          a.DERIV(j) = 0.0f;
        }
        simple(s, r, true);
        for (int j = 1; j <= n; ++j)
          EXPECT_NEAR(a.DERIV(j), want[static_cast<std::size_t>(j - 1)], 1e-4 * big + 1e-6)
              << name << (exact ? " exact" : "") << " reflection " << k << " parameter " << j;
      }
      m.Cry = 2;
      for (int j = 1; j <= n; ++j) a.DERIV(j) = 0.0f;
      simple(s, f->refl[1], true);
      for (int j = 1; j <= n; ++j) EXPECT_EQ(a.DERIV(j), 0.0f) << name;
    }
  }
}

// Irf 3: the stored parts of F are added as a contribution to F(h) (the
// imaginary part with the sine sums, which change sign with h), and are
// not overwritten; both kernels.  (The nuclear kernel once added the
// imaginary part to the anomalous sums: 4 % off for P 21 21 21.)
TEST(SimpleModeKernel, StoredPartsAddedToF) {
  for (const Fixture_Structure& f : structures()) {
    if (f.radiation != "neutron" && f.name != "p212121") continue;
    Structure_Context s(f);
    for (auto& sp : s.m().pattern(1).Species) sp.Dfpp = 0.0f;  // no anomalous part: F(-h) = F(h)*
    auto& a = s.rc().Arrays;
    const auto& r = f.refl[2];
    const double mult = s.m().phase(1).Mult_Real != 0.0f ? s.m().phase(1).Mult_Real : 1.0;
    const double f2mult = s.m().phase(1).Mult_Int != 0 ? s.m().phase(1).Mult_Int : 1;
    simple(s, r);
    const double A = a.ASFA(1, 1), B = a.BSFA(1, 1);
    s.m().phase_pattern(1, 1).Irf = 3;
    const float sa = 3.0f, sb = -2.0f;
    a.ASFA(1, 1) = sa;
    a.BSFA(1, 1) = sb;
    const double want = ((A + sa) * (A + sa) + (B + sb) * (B + sb)) / (mult * mult) * f2mult;
    EXPECT_NEAR(simple(s, r), want, 1e-5 * want) << f.name;
    EXPECT_EQ(a.ASFA(1, 1), sa);
    EXPECT_EQ(a.BSFA(1, 1), sb);
    EXPECT_NEAR(nuclear(s, r), want, 1e-5 * want) << f.name;
    EXPECT_EQ(a.BSFA(1, 1), sb);
  }
}

}  // namespace
}  // namespace engine::structure_factors
