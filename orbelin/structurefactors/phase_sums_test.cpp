// The shared phase-sum kernel: single against double precision, the
// derivative sums against differences of the sums, independence from the
// block an atom is computed in, and the relations through which the
// engine's nuclear kernel reproduces this module's structure factor.
#include "orbelin/structurefactors/phase_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/lanes.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/structurefactors/scattering_setup.h"
#include "orbelin/structurefactors/single_reflection.h"
#include "orbelin/tables/xray_ff_table.h"

namespace orbelin::structurefactors {
namespace {

struct Random_Block {
  int n;
  std::vector<double> x, y, z;
  std::array<std::vector<double>, 6> beta;
  std::vector<Rotated_Index<double>> ops;

  Random_Block(int atoms, int nops, unsigned seed) : n(atoms) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.3, 1.3), b(0.0, 0.02), c(-0.004, 0.004);
    std::uniform_int_distribution<int> h(-9, 9);
    for (int j = 0; j < n; ++j) {
      x.push_back(u(gen));
      y.push_back(u(gen));
      z.push_back(u(gen));
      for (int m = 0; m < 3; ++m) beta[m].push_back(b(gen));
      for (int m = 3; m < 6; ++m) beta[m].push_back(c(gen));
    }
    for (int k = 0; k < nops; ++k)
      ops.push_back({double(h(gen)), double(h(gen)), double(h(gen)), std::round(u(gen) * 12) / 12});
  }
};

template <class Real>
struct Sums {
  std::vector<Real> C, S;
  std::array<std::vector<Real>, 9> G, H;
};

// The kernel in Real on the block, with the sine sums, the anisotropic
// factor and the derivative sums as asked.
template <class Real>
Sums<Real> Kernel_Sums(const Random_Block& rb, bool sine, bool aniso, bool deriv) {
  std::vector<Real> x(rb.x.begin(), rb.x.end()), y(rb.y.begin(), rb.y.end()),
      z(rb.z.begin(), rb.z.end());
  std::array<std::vector<Real>, 6> beta;
  for (int m = 0; m < 6; ++m) beta[m].assign(rb.beta[m].begin(), rb.beta[m].end());
  std::vector<Rotated_Index<Real>> ops;
  for (const auto& o : rb.ops) ops.push_back({Real(o.H1), Real(o.H2), Real(o.H3), Real(o.Ht)});
  Sums<Real> s;
  s.C.assign(rb.n, -99);
  s.S.assign(rb.n, -99);
  Atom_Block<Real> block{rb.n, x.data(), y.data(), z.data(), {}};
  if (aniso)
    for (int m = 0; m < 6; ++m) block.Beta[m] = beta[m].data();
  Phase_Sum_Block<Real> out;
  out.C = s.C.data();
  if (sine) out.S = s.S.data();
  for (int m = 0; m < 9; ++m) {
    s.G[m].assign(rb.n, -99);
    s.H[m].assign(rb.n, -99);
    if (deriv) {
      out.G[m] = s.G[m].data();
      if (sine) out.H[m] = s.H[m].data();
    }
  }
  Phase_Sums<Real>(ops, block, out);
  return s;
}

TEST(PhaseSums, SinglePrecisionFollowsDoubleForEveryVariant) {
  // 11 atoms: two full blocks of four and a partial one; 7 operators, and
  // 100, more than the kernel prepares at once.
  for (int nops : {7, 100}) {
    const Random_Block rb(11, nops, 5);
    for (bool sine : {false, true})
      for (bool aniso : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "sine " << sine << " aniso " << aniso);
        Sums<float> f = Kernel_Sums<float>(rb, sine, aniso, true);
        Sums<double> d = Kernel_Sums<double>(rb, sine, aniso, true);
        for (int j = 0; j < rb.n; ++j) {
          EXPECT_NEAR(f.C[j], d.C[j], 2e-5 * nops / 7);
          // Sums not asked for are left as they were.
          EXPECT_NEAR(f.S[j], sine ? d.S[j] : -99.0, 2e-5 * nops / 7);
          for (int m = 0; m < 9; ++m) {
            EXPECT_NEAR(f.G[m][j], d.G[m][j], 2e-5 * 81 * nops / 7);
            EXPECT_NEAR(f.H[m][j], sine ? d.H[m][j] : -99.0, 2e-5 * 81 * nops / 7);
          }
        }
      }
  }
}

// dC/dx_m = -2 pi G[m], dS/dx_m = 2 pi H[m], dC/db = -k G, dS/db = -k H.
TEST(PhaseSums, DerivativeSumsAreTheDerivativesOfTheSums) {
  Random_Block rb(3, 5, 9);
  const Sums<double> s = Kernel_Sums<double>(rb, true, true, true);
  const double two_pi = 6.283185307179586, d = 1e-6;
  for (int j = 0; j < rb.n; ++j) {
    for (int m = 0; m < 9; ++m) {
      Random_Block up = rb, down = rb;
      std::vector<double>* pu = m == 0 ? &up.x : m == 1 ? &up.y : m == 2 ? &up.z : &up.beta[m - 3];
      std::vector<double>* pd = m == 0   ? &down.x
                                : m == 1 ? &down.y
                                : m == 2 ? &down.z
                                         : &down.beta[m - 3];
      (*pu)[j] += d;
      (*pd)[j] -= d;
      Sums<double> a = Kernel_Sums<double>(up, true, true, false);
      Sums<double> b = Kernel_Sums<double>(down, true, true, false);
      const double dc = (a.C[j] - b.C[j]) / (2 * d), ds = (a.S[j] - b.S[j]) / (2 * d);
      if (m < 3) {
        EXPECT_NEAR(dc, -two_pi * s.G[m][j], 1e-5 * (1 + std::fabs(dc)));
        EXPECT_NEAR(ds, two_pi * s.H[m][j], 1e-5 * (1 + std::fabs(ds)));
      } else {
        const double k = m < 6 ? 1.0 : 2.0;
        EXPECT_NEAR(dc, -k * s.G[m][j], 1e-5 * (1 + std::fabs(dc)));
        EXPECT_NEAR(ds, -k * s.H[m][j], 1e-5 * (1 + std::fabs(ds)));
      }
    }
  }
}

TEST(PhaseSums, AnAtomHasTheSameSumsAloneAndInABlock) {
  const Random_Block rb(6, 4, 3);
  const Sums<float> block = Kernel_Sums<float>(rb, true, true, true);
  std::vector<Rotated_Index<float>> ops;
  for (const auto& o : rb.ops) ops.push_back({float(o.H1), float(o.H2), float(o.H3), float(o.Ht)});
  for (int j = 0; j < rb.n; ++j) {
    std::array<float, 6> beta;
    for (int m = 0; m < 6; ++m) beta[m] = float(rb.beta[m][j]);
    Atom_Phase_Sums<float> one = Phase_Sums_Of_Atom<float>(
        ops, {float(rb.x[j]), float(rb.y[j]), float(rb.z[j])}, &beta, true, true);
    EXPECT_EQ(one.C, block.C[j]);
    EXPECT_EQ(one.S, block.S[j]);
    for (int m = 0; m < 9; ++m) {
      EXPECT_EQ(one.G[m], block.G[m][j]);
      EXPECT_EQ(one.H[m], block.H[m][j]);
    }
  }
}

TEST(PhaseSums, EmptySequenceAndEmptyBlock) {
  std::vector<Rotated_Index<float>> none;
  Atom_Phase_Sums<float> s =
      Phase_Sums_Of_Atom<float>(none, {0.1f, 0.2f, 0.3f}, nullptr, true, true);
  EXPECT_EQ(s.C, 0.0f);
  EXPECT_EQ(s.S, 0.0f);
  float c = 7;
  Phase_Sum_Block<float> out;
  out.C = &c;
  Phase_Sums<float>(none, Atom_Block<float>{}, out);
  EXPECT_EQ(c, 7.0f);  // no atom: nothing written
}

// Whole turns are removed before 2 pi is applied, so a large bracket keeps
// the accuracy of a small one; exp(0) is exactly 1.
TEST(PhaseSums, LaneFunctionsAtLargeArgumentsAndExactPoints) {
  float s, c;
  detail::Sin_Cos_Turns(1234.125f, s, c);
  EXPECT_NEAR(s, std::sin(M_PI / 4), 2e-7);
  EXPECT_NEAR(c, std::cos(M_PI / 4), 2e-7);
  detail::Sin_Cos_Turns(-0.5f, s, c);
  EXPECT_EQ(c, -1.0f);
  EXPECT_EQ(detail::Exp(0.0f), 1.0f);
  EXPECT_EQ(detail::Exp(-200.0f), 0.0f);
  EXPECT_EQ(detail::Exp2(200.0f), detail::Exp2(127.0f));  // held at 2^127
  EXPECT_TRUE(std::isnan(detail::Exp(std::nanf(""))));
}

// The engine's nuclear kernel for atoms without object form factors, built
// literally from its eight phase sums on top of this kernel (FR = 1, FI = 0,
// so C^I = S^I = 0), gives this module's results: FC2 of the Friedel case =
// sf2 in powder mode, of the exact case = sf2 in single-crystal mode,
// ASFA, BSFA = A, B, and the same derivative vector.
struct Engine_Like {
  float fc2_friedel = 0, fc2_exact = 0, asfa = 0, bsfa = 0;
  std::vector<float> deriv_friedel, deriv_exact;
};

Engine_Like Engine_Kernel(const testing::Reference_Structure& st, const Vec3I& h, float ss,
                          int nderiv) {
  // Operators of the phase: all of the reduced set (In = Fin = 0); the
  // multiplicity factor and the lattice sum go into Phase_F_Mult.
  std::span<const Sym_Operator> ops = Summed_Operators(st.Spg);
  std::vector<Rotated_Index<float>> seq;
  for (const auto& op : ops) seq.push_back(Rotate_Index<float>(h, op));
  const int icent = st.Spg.Centre_Code == 2 ? 2 : 1;
  const float f_mult = Centric_Factor(st.Spg) * Lattice_Sum_Of(h, st.Spg);
  const float f2_mult = f_mult * f_mult;
  const int natm = st.Atoms.Count;
  std::vector<float> cr(natm), sr(natm), g(natm), e(natm);
  std::vector<std::array<float, 9>> gs(natm), hs(natm);
  float a1 = 0, a3 = 0, b1 = 0, b3 = 0;  // a2, a4, b2, b4 vanish with FI = 0
  for (int j = 0; j < natm; ++j) {
    const Atom_Record& at = st.Atoms.Atoms[j];
    std::array<float, 6> beta;
    for (int m = 0; m < 6; ++m) beta[m] = at.Aniso[m];
    Atom_Phase_Sums<float> p = Phase_Sums_Of_Atom<float>(
        seq, at.X, at.Thermal_Kind == "aniso" ? &beta : nullptr, icent == 1, true);
    cr[j] = p.C;
    sr[j] = p.S;
    gs[j] = p.G;
    hs[j] = p.H;
    // g and e per atom: the module's form factor and f'' at this reflection.
    const int k = Atom_Species[j] - 1;
    tables::Xray_FF_Row row;
    row.a = Species_A[k];
    row.b = Species_B[k];
    row.c = Species_C[k];
    const float f = tables::Xray_Form_Factor(row, std::sqrt(ss)) + AFP[j];
    const float t_iso = std::exp(-at.Biso * ss);
    g[j] = f * at.Occ * t_iso;
    e[j] = AFPP[j] * at.Occ * t_iso;
    a1 += g[j] * cr[j];
    b1 += e[j] * cr[j];
    if (icent == 1) {
      a3 += e[j] * sr[j];
      b3 += g[j] * sr[j];
    }
  }
  const float A = a1 - a3, B = b1 + b3;
  Engine_Like r;
  r.asfa = A * f_mult;
  r.bsfa = B * f_mult;
  r.fc2_exact = (A * A + B * B) * f2_mult;
  r.fc2_friedel = (a1 * a1 + a3 * a3 + b1 * b1 + b3 * b3) * f2_mult;
  r.deriv_friedel.assign(nderiv, 0);
  r.deriv_exact.assign(nderiv, 0);
  const double two_pi = 6.283185307179586;
  for (int j = 0; j < natm; ++j) {
    const Atom_Record& at = st.Atoms.Atoms[j];
    auto add = [&](int code, float dcr, float dsr) {
      if (code == 0) return;
      const float friedel = 2 * (g[j] * (a1 * dcr + b3 * dsr) + e[j] * (b1 * dcr + a3 * dsr));
      const float dA = g[j] * dcr - e[j] * dsr, dB = e[j] * dcr + g[j] * dsr;
      r.deriv_friedel[code - 1] += friedel * f2_mult;
      r.deriv_exact[code - 1] += 2 * (A * dA + B * dB) * f2_mult;
    };
    for (int m = 0; m < 3; ++m)
      add(at.X_Code[m], float(-two_pi * gs[j][m]), float(two_pi * hs[j][m]));
    add(at.Biso_Code, -ss * cr[j], -ss * sr[j]);
    add(at.Occ_Code, cr[j] / at.Occ, sr[j] / at.Occ);
    if (at.Thermal_Kind == "aniso")
      for (int n = 0; n < 6; ++n) {
        const float k = n < 3 ? 1.0f : 2.0f;
        add(at.Aniso_Code[n], -k * gs[j][3 + n], -k * hs[j][3 + n]);
      }
  }
  return r;
}

TEST(PhaseSums, EngineKernelRelationsHoldOnTheReferenceStructures) {
  for (const char* name : {"P212121", "C2/c", "I4/m"}) {
    testing::Reference_Structure st = testing::Reference(name);
    SCOPED_TRACE(name);
    // Refine every parameter of every atom, each on a code of its own.
    int code = 0;
    for (Atom_Record& a : st.Atoms.Atoms) {
      for (int m = 0; m < 3; ++m) a.X_Code[m] = ++code;
      a.Biso_Code = ++code;
      a.Occ_Code = ++code;
      if (a.Thermal_Kind == "aniso")
        for (int n = 0; n < 6; ++n) a.Aniso_Code[n] = ++code;
    }
    Set_Form_Factors(st.Atoms, "XRA", st.Wavelength);
    ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
    for (std::size_t i = 0; i < st.Refl.size(); i += 7) {
      const auto& ref = st.Refl[i];
      const float ss = ref.S * ref.S;
      Engine_Like eng = Engine_Kernel(st, ref.H, ss, code);
      float powder = 0, single = 0;
      Complex fc;
      std::vector<float> dp(code, 0.0f), ds(code, 0.0f);
      Calc_StrFactors("P", "X", ref.H, ss, st.Atoms, st.Spg, powder, dp, &fc);
      Calc_StrFactors("S", "X", ref.H, ss, st.Atoms, st.Spg, single, ds);
      const float scale = 1 + single + powder;
      EXPECT_NEAR(eng.fc2_friedel, powder, 2e-5f * scale);
      EXPECT_NEAR(eng.fc2_exact, single, 2e-5f * scale);
      EXPECT_NEAR(eng.asfa, fc.real(), 2e-5f * std::sqrt(scale));
      EXPECT_NEAR(eng.bsfa, fc.imag(), 2e-5f * std::sqrt(scale));
      float dscale = 1;
      for (int c = 0; c < code; ++c)
        dscale = std::max({dscale, std::fabs(dp[c]), std::fabs(ds[c])});
      for (int c = 0; c < code; ++c) {
        EXPECT_NEAR(eng.deriv_friedel[c], dp[c], 2e-5f * dscale) << "code " << c + 1;
        EXPECT_NEAR(eng.deriv_exact[c], ds[c], 2e-5f * dscale) << "code " << c + 1;
      }
    }
  }
}

}  // namespace
}  // namespace orbelin::structurefactors
