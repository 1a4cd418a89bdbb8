#include "engine/intensities/flipping.h"
#include "engine/intensities/ratios.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/intensities/fit_listing.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/test_support_test.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::intensities {
namespace {

using run::Atom_Column;
using run::Phase_Slot;

// Flipping ratios of a P1 phase of two iron atoms in an orthorhombic cell
// (4 x 5 x 6): Fe1 at the origin with a moment of 2 along c, Fe2 at
// (0.3, 0.2, 0.1) without one; nuclear and magnetic scatterers in one phase
// (Jbt 10), its reflections in the rows from the top with codes 1 and the
// interaction factor q of each.
struct Flipping {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  run::Run_Context& rc() { return c->rc; }
  run::PCR_Model& m() { return c->rc.Model; }
  run::Phase_Pattern_Record& pp() { return m().phase_pattern(1, 1); }
  int nref = 0;
  double b = 0.945;  // the nuclear length of Fe

  Flipping() {
    dir.write("phase.dat", "10 0.02 120\n");
    c = std::make_unique<control::testing::Reader_Context>(dir.folder());
    c->rc.Code = "flip";
    c->rc.Data_File[0] = "phase";
    c->rc.Data_Ext[0] = ".dat";
    control::testing::Control_File cf;
    cf.pattern = "   1   5   0   0   0   0   0   0   0   0   0   0   0   0";
    cf.phase_pattern = "   4   5    1      0      0";
    cf.phase_header = "   2   0   0   1  -1   0   0           0.0000   0   0";
    cf.space_group = "P 1                      <--Space group symbol for hkl generation";
    cf.symmetry = "!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.0000";
    const std::string zeros7 = "     0.00     0.00     0.00     0.00     0.00     0.00     0.00";
    cf.atoms =
        "Fe1  MFE3   1  0  0.000000  0.000000  0.000000  0.000000  1.000000   0.000000   0.000000   2.000000\n"
        "    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
        "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000\n" + zeros7 + "\n"
        "Fe2  MFE3   1  0  0.300000  0.200000  0.100000  0.000000  1.000000   0.000000   0.000000   0.000000\n"
        "    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
        "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000\n" + zeros7;
    cf.cell = "   4.000000   5.000000   6.000000  90.000000  90.000000  90.000000\n"
              "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    control::Read_PCR_Text(c->rc, cf.text());
    EXPECT_EQ(c->code(), 0) << c->messages();
    run::PCR_Model& M = m();
    M.phase(1).Jbt = 10;
    pp().Itypdata = 2;
    pp().Rmub = 0.0f;
    pp().Int_Lambda = 0.84f;
    M.Polarp = 0.95f;
    M.Polarm = 0.90f;
    // Nuclear species 1 (Fe), magnetic species 2 (Fe3+ <j0>).
    orbelin::tables::Build_Magnetic_FF_Table();
    run::Pattern_Record& p = M.pattern(1);
    p.Species[0] = run::Species_Record{};
    p.Species[0].Name = "FE";
    p.Species[0].Dfp = static_cast<float>(b);
    const int r = orbelin::tables::Magnetic_FF_Row_Of("MFE3");
    EXPECT_GT(r, 0);
    const auto& row = orbelin::tables::J0_Form_Table[static_cast<std::size_t>(r - 1)];
    p.Species[1] = run::Species_Record{};
    p.Species[1].Name = "MFE3";
    const float cf7[7] = {row.A, row.a, row.B, row.b, row.C, row.c, row.D};
    for (int j = 0; j < 7; ++j) p.Species[1].Coef[static_cast<std::size_t>(j)] = cf7[j];
    p.Species_Count = 2;
    p.Atom_Species.assign(2, {1, 2});
    const float metric[6] = {1.0f / 16.0f, 1.0f / 25.0f, 1.0f / 36.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) pp().slot(Phase_Slot::Cell_A + i).value = metric[i];
    auto& A = rc().Arrays;
    const int top = rc().Dims.MaxREFLX;
    for (int h = 0; h <= 2; ++h)
      for (int k = -1; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l) {
          if (h == 0 && k <= 0 && l == 0) continue;
          const auto i = static_cast<std::size_t>(top - nref);
          ++nref;
          A.IREFS(i, 1) = run::Reflection_Code{1, 1, h, k, l}.Encode();
          A.ICOD(i, 1) = 1;
          A.IHKL(i, 1) = 0;
          A.GAM(i, 1) = 0.2f + 0.8f * static_cast<float>((h + 2 * k + 3 * l + 9) % 5) / 4.0f;
          const float s2 = 0.25f * (metric[0] * h * h + metric[1] * k * k + metric[2] * l * l);
          A.REFS(i, run::Refs_Column::Spacing, 1) = std::sqrt(s2);
          A.FOBS(i, 1) = 1.0f;
          A.SIGM(i, 1) = 0.01f;
        }
    pp().Nrefl_Int = nref;
  }

  void refine_places() {
    pp().slot(Phase_Slot::Scale).number = 1;
    pp().slot(Phase_Slot::Scale).code = 1.0f;
    m().atom(1).slot(Atom_Column::Rz).number = 2;
    m().atom(1).slot(Atom_Column::Rz).code = 1.0f;
    m().NPARAM = 2;
  }

  std::complex<double> FN(int h, int k, int l) const {
    return b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * k + 0.1 * l)));
  }

  // The independent form of the ratio: F_N = b (1 + exp(2 pi i h.x2)),
  // F_M = s 0.2696 f(s) m (the moment along c, the field's direction).
  double expected(int h, int k, int l, double G, double scale, double moment) {
    const double s2 = 0.25 * (h * h / 16.0 + k * k / 25.0 + l * l / 36.0);
    const auto& cf = m().pattern(1).Species[1].Coef;
    const double f = cf[0] * std::exp(-cf[1] * s2) + cf[2] * std::exp(-cf[3] * s2) +
                     cf[4] * std::exp(-cf[5] * s2) + cf[6];
    const std::complex<double> FN = this->FN(h, k, l);
    const std::complex<double> FM = scale * 0.2696 * f * moment;
    const double X = FN.real() * FM.real() + FN.imag() * FM.imag();
    const double base = std::norm(FN) + G * std::norm(FM);
    return (base + 2.0 * 0.95 * G * X) / (base - 2.0 * 0.90 * G * X);
  }

  float ratio_of(int i, bool deriv = false) {
    auto& A = rc().Arrays;
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(i), 1));
    const std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    const float s2 = 0.25f * (h[0] * h[0] / 16.0f + h[1] * h[1] / 25.0f + h[2] * h[2] / 36.0f);
    return Flipping_Ratio(rc(), 1, i, 1, h, 0, s2, deriv);
  }
};

// The ratio of every reflection against its closed form (scale 1.3, the
// polarisations 0.95 and 0.90, q from 0.2 to 1); the nuclear and magnetic
// structure factors kept for the listing; a code beyond the six scales
// gives no magnetic part (R = 1), a q of 0 the same.
TEST(FlippingRatios, RatioOfNuclearAndMagneticStructureFactors) {
  Flipping x;
  x.pp().slot(Phase_Slot::Scale).value = 1.3f;
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  double spread = 0.0;
  for (int i = top; i > top - x.nref; --i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
    const double want = x.expected(c.h, c.k, c.l, A.GAM(I, 1), 1.3, 2.0);
    EXPECT_NEAR(x.ratio_of(i), want, 2.0e-5 * want) << c.h << " " << c.k << " " << c.l;
    spread = std::max(spread, std::fabs(want - 1.0));
  }
  EXPECT_GT(spread, 0.3);  // the cases do test the magnetic part
  const auto I = static_cast<std::size_t>(top);
  x.ratio_of(top);
  const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
  EXPECT_NEAR(A.GGI(I, 1), x.FN(c.h, c.k, c.l).real(), 1.0e-5);
  EXPECT_NEAR(A.CCI(I, 1), x.FN(c.h, c.k, c.l).imag(), 1.0e-5);
  EXPECT_GT(std::fabs(A.ASFA(I, 1)), 0.1f);
  EXPECT_NEAR(A.BSFA(I, 1), 0.0f, 1.0e-6f);
  A.GAM(I, 1) = 0.0f;
  EXPECT_NEAR(x.ratio_of(top), 1.0f, 1.0e-6f);
  A.GAM(I, 1) = 0.7f;
  A.ICOD(I, 1) = 7;
  EXPECT_NEAR(x.ratio_of(top), 1.0f, 1.0e-6f);
}

// The derivatives by the scale and by the moment against central
// differences of the closed form.
TEST(FlippingRatios, DerivativesByScaleAndMoment) {
  Flipping x;
  run::PCR_Model& m = x.m();
  x.refine_places();
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  for (int i = top; i > top - x.nref; i -= 3) {
    const auto I = static_cast<std::size_t>(i);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
    const double G = A.GAM(I, 1);
    A.DERIV(1) = A.DERIV(2) = 0.0f;
    x.ratio_of(i, true);
    const double ds = 1.0e-4, dm = 1.0e-4;
    const double by_scale = (x.expected(c.h, c.k, c.l, G, 1.0 + ds, 2.0) - x.expected(c.h, c.k, c.l, G, 1.0 - ds, 2.0)) / (2 * ds);
    const double by_moment = (x.expected(c.h, c.k, c.l, G, 1.0, 2.0 + dm) - x.expected(c.h, c.k, c.l, G, 1.0, 2.0 - dm)) / (2 * dm);
    EXPECT_NEAR(A.DERIV(1), by_scale, 1.0e-3 * std::fabs(by_scale) + 1.0e-5) << c.h << c.k << c.l;
    EXPECT_NEAR(A.DERIV(2), by_moment, 2.0e-3 * std::fabs(by_moment) + 1.0e-5) << c.h << c.k << c.l;
  }
  EXPECT_FLOAT_EQ(m.atom(1).P(Atom_Column::Rz), 2.0f);  // the model is left as it was
}

// A centric phase (Cen 2: every atom also at -x) sums cosines only: F_N
// and F_M are real and doubled, the phase of F_M is 0 or pi, and the ratio
// is the closed form of those amplitudes; with full polarisation and
// G = 1 it is |F_N + F_M|^2 / |F_N - F_M|^2.  The magnetic part |F_M|^2
// goes to the reflection's BK entry.
TEST(FlippingRatios, CentricPhaseAndFullPolarisation) {
  Flipping x;
  run::PCR_Model& m = x.m();
  m.phase(1).Cen = 2;
  m.pattern(1).Fou = 1;
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  const auto& cf = m.pattern(1).Species[1].Coef;
  for (const bool full : {false, true}) {
    if (full) m.Polarp = m.Polarm = 1.0f;
    for (int i = top; i > top - x.nref; i -= 2) {
      const auto I = static_cast<std::size_t>(i);
      const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
      if (full) A.GAM(I, 1) = 1.0f;
      const double s2 = 0.25 * (c.h * c.h / 16.0 + c.k * c.k / 25.0 + c.l * c.l / 36.0);
      const double f = cf[0] * std::exp(-cf[1] * s2) + cf[2] * std::exp(-cf[3] * s2) +
                       cf[4] * std::exp(-cf[5] * s2) + cf[6];
      const double FN = x.b * (2.0 + 2.0 * std::cos(2.0 * M_PI * (0.3 * c.h + 0.2 * c.k + 0.1 * c.l)));
      const double FM = 2.0 * 0.2696 * f * 2.0;
      const double G = A.GAM(I, 1), Pp = m.Polarp, Pm = m.Polarm;
      const double want = full ? std::pow(FN + FM, 2) / std::pow(FN - FM, 2)
                               : (FN * FN + G * FM * FM + 2 * Pp * G * FN * FM) / (FN * FN + G * FM * FM - 2 * Pm * G * FN * FM);
      EXPECT_NEAR(x.ratio_of(i), want, 3.0e-5 * want) << c.h << c.k << c.l;
      EXPECT_NEAR(A.GGI(I, 1), FN, 1.0e-4);
      EXPECT_NEAR(A.CCI(I, 1), 0.0, 1.0e-5);
      EXPECT_NEAR(A.ASFA(I, 1), FM, 1.0e-4);
      EXPECT_NEAR(A.BSFA(I, 1), 0.0, 1.0e-5);
      EXPECT_FLOAT_EQ(A.FHASEN(I, 1), 0.0f);
      const auto b = static_cast<std::size_t>(i + x.rc().Dims.MaxPOINT - x.rc().Dims.MaxREFLX);
      EXPECT_NEAR(A.BK(b, 1), FM * FM, 1.0e-4 * FM * FM);
    }
  }
}

// Polarised extinction (the isotropic and the anisotropic model): with
// Ext1 = 0 the ratio is the closed form without extinction; otherwise it
// moves, and its derivatives by the scale, the moment and every extinction
// parameter match central differences of the ratio.
TEST(FlippingRatios, PolarisedExtinctionAndItsDerivatives) {
  Flipping x;
  run::PCR_Model& m = x.m();
  x.refine_places();
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  m.phase(1).Ext_Model = 1;
  x.pp().slot(Phase_Slot::Ext1).value = 0.0f;
  {
    const auto I = static_cast<std::size_t>(top);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
    EXPECT_NEAR(x.ratio_of(top), x.expected(c.h, c.k, c.l, A.GAM(I, 1), 1.0, 2.0), 1.0e-5);
  }
  for (const int model : {1, 4}) {
    m.phase(1).Ext_Model = model;
    const float ext[6] = {40.0f, 25.0f, 30.0f, 5.0f, -4.0f, 6.0f};
    const int n_ext = model == 1 ? 1 : 6;
    for (int j = 0; j < n_ext; ++j) {
      run::Param_Slot& e = x.pp().slot(Phase_Slot::Ext1 + j);
      e.value = ext[j];
      e.number = 3 + j;
      e.code = 1.0f;
    }
    m.NPARAM = 2 + n_ext;
    std::vector<float*> values{&x.pp().slot(Phase_Slot::Scale).value, &m.atom(1).P_at(8)};
    for (int j = 0; j < n_ext; ++j) values.push_back(&x.pp().slot(Phase_Slot::Ext1 + j).value);
    double moved = 0.0;
    for (int i = top; i > top - x.nref; i -= 4) {
      const auto I = static_cast<std::size_t>(i);
      const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
      for (int k = 1; k <= m.NPARAM; ++k) A.DERIV(k) = 0.0f;
      const double R = x.ratio_of(i, true);
      moved = std::max(moved, std::fabs(R - x.expected(c.h, c.k, c.l, A.GAM(I, 1), 1.0, 2.0)));
      for (std::size_t k = 0; k < values.size(); ++k) {
        float& v = *values[k];
        const float v0 = v, d = 1.0e-3f * std::max(1.0f, std::fabs(v0));
        v = v0 + d;
        const double up = x.ratio_of(i);
        v = v0 - d;
        const double down = x.ratio_of(i);
        v = v0;
        const double numeric = (up - down) / (2.0 * d);
        // The ratio is single precision: its rounding over the step.
        EXPECT_NEAR(A.DERIV(static_cast<int>(k) + 1), numeric, 3.0e-3 * std::fabs(numeric) + 5.0e-7 * R / d)
            << "model " << model << " parameter " << k + 1 << " h " << c.h << c.k << c.l;
      }
    }
    EXPECT_GT(moved, 1.0e-3) << "model " << model;
  }
}

// Simulated flipping ratios (the calculation mode replaces the observed
// ones: the ratio of observed to calculated is then 1) refine back: a moment
// started at 1.6 returns to 2; the fit's flipping-ratio factors vanish and
// the flipping-ratio list (Hkl 2) holds every reflection.
TEST(FlippingRatios, SimulatedRatiosRefineBack) {
  Flipping x;
  run::PCR_Model& m = x.m();
  auto& A = x.rc().Arrays;
  m.Cry = 4;
  std::vector<float> R;
  Observed_To_Calculated_Ratios(x.rc(), 1, R);
  ASSERT_EQ(R.size(), 1u);
  EXPECT_NEAR(R[0], 1.0f, 1.0e-6f);
  m.Cry = 0;
  const int top = x.rc().Dims.MaxREFLX;
  run::Intensity_Statistics& st = x.pp().Int_Stats;
  for (int i = top; i > top - x.nref; --i) {
    const auto I = static_cast<std::size_t>(i);
    A.SIGM(I, 1) = 0.005f;
    ++st.Nobserv;
    st.SumR += A.FOBS(I, 1);
    st.SumRw += std::pow(A.FOBS(I, 1) / 0.005f, 2.0f);
    st.SumF2 += std::fabs(A.FOBS(I, 1) - 1.0f);
    st.MeanVariance += 0.005f * 0.005f;
  }
  run::Atom_Record& fe = m.atom(1);
  fe.slot(Atom_Column::Rz).number = 1;
  fe.slot(Atom_Column::Rz).code = 1.0f;
  m.NPARAM = 1;
  fe.P(Atom_Column::Rz) = 1.6f;
  refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
  for (int cycle = 0; cycle < 5; ++cycle) {
    eq.Reset(1);
    Calc_Integrated_LSQ(x.rc(), 1, 1);
    eq.Flush();
    ASSERT_GT(eq.Matrix(1, 1), 0.0);
    fe.P(Atom_Column::Rz) += static_cast<float>(eq.Vector(1) / eq.Matrix(1, 1));
  }
  EXPECT_NEAR(fe.P(Atom_Column::Rz), 2.0f, 1.0e-3f);
  m.pattern(1).Hkl = 2;
  const Integrated_Agreement a = Integrated_Fit_Agreement(x.rc(), 1, 1);
  EXPECT_LT(a.RF, 0.01f);   // R(Flip)
  EXPECT_LT(a.RF2, 0.05f);  // R(1-Flip)
  Write_Integrated_Fit_Listing(x.rc(), 1, 1, 1, 5);
  std::istringstream list(x.dir.read("flip.hkl"));
  std::string line;
  std::getline(list, line);
  EXPECT_EQ(line, " => Flipping Ratios (I+/I-):");
  std::getline(list, line);
  EXPECT_EQ(line.rfind("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig", 0), 0u);
  int rows = 0;
  while (std::getline(list, line)) ++rows;
  EXPECT_EQ(rows, x.nref);
}

}  // namespace
}  // namespace engine::intensities
