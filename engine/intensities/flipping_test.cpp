#include "engine/intensities/flipping.h"
#include "engine/intensities/ratios.h"
#include "engine/intensities/reflection_f2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/intensities/agreement.h"
#include "engine/intensities/fit_listing.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/test_support_test.h"
#include "engine/structure_factors/magnetic_domains.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::intensities {
namespace {

using model::Atom_Column;
using model::Phase_Slot;

// A control file of one flipping-ratio pattern (integrated intensities,
// Irf 4) and the context that reads it, in the folder.
std::unique_ptr<control::testing::Reader_Context> flipping_reader(run::testing::Scratch_Folder& dir,
                                                                   control::testing::Control_File& cf) {
  dir.write("phase.dat", "10 0.02 120\n");
  auto c = std::make_unique<control::testing::Reader_Context>(dir.folder());
  c->rc.Code = "flip";
  c->rc.Data_File[0] = "phase";
  c->rc.Data_Ext[0] = ".dat";
  cf.pattern = "   1   5   0   0   0   0   0   0   0   0   0   0   0   0";
  cf.phase_pattern = "   4   5    1      0      0";
  return c;
}

// Species k (0-based) of the pattern: a name and its scattering length.
model::Species_Record& set_species(model::Pattern_Record& p, std::size_t k, const char* name, float b = 0.0f) {
  p.Species[k] = model::Species_Record{};
  p.Species[k].Name = name;
  p.Species[k].Dfp = b;
  return p.Species[k];
}

// Flipping ratios of a P1 phase of two iron atoms in an orthorhombic cell
// (4 x 5 x 6): Fe1 at the origin with a moment of 2 along c, Fe2 at
// (0.3, 0.2, 0.1) without one; nuclear and magnetic scatterers in one phase
// (Jbt 10), its reflections in the rows from the top with codes 1 and the
// interaction factor q of each.
struct Flipping {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  run::Run_Context& rc() { return c->rc; }
  model::PCR_Model& m() { return c->rc.Model; }
  model::Phase_Pattern_Record& pp() { return m().phase_pattern(1, 1); }
  int nref = 0;
  double b = 0.945;  // the nuclear length of Fe

  Flipping() {
    control::testing::Control_File cf;
    c = flipping_reader(dir, cf);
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
    model::PCR_Model& M = m();
    M.phase(1).Jbt = 10;
    pp().Itypdata = 2;
    pp().Rmub = 0.0f;
    pp().Int_Lambda = 0.84f;
    M.Polarp = 0.95f;
    M.Polarm = 0.90f;
    // Nuclear species 1 (Fe), magnetic species 2 (Fe3+ <j0>).
    orbelin::tables::Build_Magnetic_FF_Table();
    model::Pattern_Record& p = M.pattern(1);
    set_species(p, 0, "FE", static_cast<float>(b));
    const int r = orbelin::tables::Magnetic_FF_Row_Of("MFE3");
    EXPECT_GT(r, 0);
    const auto& row = orbelin::tables::J0_Form_Table[static_cast<std::size_t>(r - 1)];
    set_species(p, 1, "MFE3");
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
          A.REFS(i, model::Refs_Column::Spacing, 1) = std::sqrt(s2);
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
  model::PCR_Model& m = x.m();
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
// goes to the reflection's magnetic part.
TEST(FlippingRatios, CentricPhaseAndFullPolarisation) {
  Flipping x;
  model::PCR_Model& m = x.m();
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
      EXPECT_NEAR(A.Magnetic_F2(i, 1), FM * FM, 1.0e-4 * FM * FM);
    }
  }
}

// The magnetic part of every integrated-intensity path (flipping ratio,
// single crystal, Laue) goes to the reflection's own entry, and the
// agreement listing reads it there: the pattern's BK column, full of a
// flux histogram or a background up to its last point, is left as it was.
TEST(FlippingRatios, MagneticPartKeptApartFromThePatternPoints) {
  for (const int path : {0, 1, 2}) {  // flipping ratio, single crystal, Laue
    Flipping x;
    model::PCR_Model& m = x.m();
    if (path != 0) x.pp().Itypdata = 0;
    auto& A = x.rc().Arrays;
    for (std::size_t b = 1; b <= A.BK.rows; ++b) A.BK(b, 1) = 7.0f;
    const int top = x.rc().Dims.MaxREFLX;
    const auto value = [&](int i) {
      const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(i), 1));
      const std::array<int, 3> hkl{c.h, c.k, c.l};
      const std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
      const float s2 = 0.25f * (h[0] * h[0] / 16.0f + h[1] * h[1] / 25.0f + h[2] * h[2] / 36.0f);
      return path == 2 ? Squared_Structure_Factor(x.rc(), 1, i, 1, hkl, 0, h, s2, false)
                       : Calc_Reflection_F2(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
    };
    std::vector<double> total, nuclear;
    for (int i = top; i > top - x.nref; --i) total.push_back(value(i));
    std::vector<float> stored;
    for (int i = top; i > top - x.nref; --i) stored.push_back(A.Magnetic_F2(i, 1));
    double largest = 0.0;
    for (int i = top, r = 0; i > top - x.nref; --i, ++r) {
      const auto I = static_cast<std::size_t>(i);
      const double want = path == 0 ? std::norm(std::complex<double>(A.ASFA(I, 1), A.BSFA(I, 1))) : 0.0;
      if (path == 0) {
        EXPECT_NEAR(stored[static_cast<std::size_t>(r)], want, 1.0e-4 * want + 1.0e-6) << i;
      }
      largest = std::max(largest, static_cast<double>(stored[static_cast<std::size_t>(r)]));
    }
    if (path != 0) {
      // The nuclear part alone: the same rows without the moment.
      m.atom(1).P(Atom_Column::Rz) = 0.0f;
      for (int i = top, r = 0; i > top - x.nref; --i, ++r) {
        const double mag = total[static_cast<std::size_t>(r)] - value(i);
        EXPECT_NEAR(stored[static_cast<std::size_t>(r)], mag, 1.0e-4 * std::fabs(mag) + 1.0e-4) << path << " " << i;
      }
    }
    EXPECT_GT(largest, 0.1) << path;  // the rows do have a magnetic part
    for (std::size_t b = 1; b <= A.BK.rows; ++b) ASSERT_EQ(A.BK(b, 1), 7.0f) << path << " point " << b;
    if (path == 1) {
      // The listing's magnetic intensity: scale x correction x the part.
      A.CORR(static_cast<std::size_t>(top), 1) = 0.5f;
      m.atom(1).P(Atom_Column::Rz) = 2.0f;
      value(top);
      std::vector<Listed_Reflection> rows;
      Integrated_Fit_Agreement(x.rc(), 1, 1, &rows);
      ASSERT_FALSE(rows.empty());
      const double s = Code_Scale(x.pp(), m.phase(1).N_Domains, 1);
      EXPECT_GT(rows.front().Imag, 0.01);
      EXPECT_NEAR(rows.front().Imag, s * 0.5 * A.Magnetic_F2(top, 1), 1.0e-6 + 1.0e-5 * rows.front().Imag);
    }
  }
}

// Polarised extinction (the isotropic and the anisotropic model): with
// Ext1 = 0 the ratio is the closed form without extinction; otherwise it
// moves, and its derivatives by the scale, the moment and every extinction
// parameter match central differences of the ratio.
TEST(FlippingRatios, PolarisedExtinctionAndItsDerivatives) {
  Flipping x;
  model::PCR_Model& m = x.m();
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
      model::Param_Slot& e = x.pp().slot(Phase_Slot::Ext1 + j);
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

// The two entries of the calculated value for the combined phase as
// integrated intensities: an observed slot that is neither fitted nor a
// half-wavelength source (ICOD 0, IWW 0) gets only the magnetic part from
// Calc_Reflection_F2, a Laue row always the nuclear part too; neither gives
// a flipping ratio to the Laue entry, and a modulated phase has no Laue
// value.
TEST(FlippingRatios, LaueEntryOfCombinedPhases) {
  Flipping x;
  auto& A = x.rc().Arrays;
  const int i = x.rc().Dims.MaxREFLX;
  const auto I = static_cast<std::size_t>(i);
  const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
  const std::array<int, 3> hkl{c.h, c.k, c.l};
  const std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  const float s2 = 0.25f * (h[0] * h[0] / 16.0f + h[1] * h[1] / 25.0f + h[2] * h[2] / 36.0f);
  const float ratio = Calc_Reflection_F2(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
  const float laue_flip = Squared_Structure_Factor(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
  x.pp().Itypdata = 0;
  const float fitted = Calc_Reflection_F2(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
  EXPECT_FLOAT_EQ(laue_flip, fitted);  // no flipping ratio in the Laue entry
  EXPECT_NE(ratio, fitted);
  A.ICOD(I, 1) = 0;
  A.IWW(I, 1) = 0;
  const float magnetic = Calc_Reflection_F2(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
  const float laue = Squared_Structure_Factor(x.rc(), 1, i, 1, hkl, 0, h, s2, false);
  EXPECT_FLOAT_EQ(laue, fitted);
  EXPECT_GT(magnetic, 0.0f);
  EXPECT_LT(magnetic, 0.5f * fitted);
  const double FN2 = std::norm(x.FN(c.h, c.k, c.l));
  EXPECT_NEAR(fitted - magnetic, FN2, 1e-4 * FN2);
  x.m().phase(1).Jbt = 15;
  EXPECT_EQ(Squared_Structure_Factor(x.rc(), 1, i, 1, hkl, 0, h, s2, false), 0.0f);
}

// Magnetic domains add their intensities, weighted by their populations:
// R = sum_d p_d I+_d / sum_d p_d I-_d, with the field along the moment of
// the phase as given.  Two domains of the iron moment at the origin: a
// twofold about a turns it against the field (F_M of the second domain
// -F_M), a translation by a/2 moves it (F_M times (-1)^h).  The ratios of
// each domain are kept for the domain trace; the derivatives by the first
// population (the last one compensating), the scale and the moment match
// central differences.
TEST(FlippingRatios, MagneticDomainsAddTheirIntensities) {
  struct Case {
    const char* name;
    orbelin::Mat3I rot;
    orbelin::Vec3F shift;
    bool translations;
  } cases[] = {{"twofold about a", {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}, false},
               {"translation a/2", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, true}};
  for (const Case& c : cases) {
    Flipping x;
    model::PCR_Model& m = x.m();
    x.refine_places();
    model::Domain_Set& ds = m.Domain_Sets[0];
    ds.MagdomT = c.translations;
    ds.Domains.assign(2, {});
    ds.Domains[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ds.Domains[1].Rot = c.rot;
    ds.Domains[1].Tr = c.shift;
    ds.Domains[0].Population[0] = 0.7f;
    ds.Domains[1].Population[0] = 0.3f;
    ds.Domains[0].Number[0] = 3;
    ds.Domains[0].Code[0] = 1.0f;
    m.NPARAM = 3;
    m.phase(1).Domain_Set = 1;
    auto& A = x.rc().Arrays;
    const int top = x.rc().Dims.MaxREFLX;
    const auto& cf = m.pattern(1).Species[1].Coef;
    auto closed = [&](int h, int k, int l, double G, double scale, double moment, double p1) {
      const double s2 = 0.25 * (h * h / 16.0 + k * k / 25.0 + l * l / 36.0);
      const double f = cf[0] * std::exp(-cf[1] * s2) + cf[2] * std::exp(-cf[3] * s2) +
                       cf[4] * std::exp(-cf[5] * s2) + cf[6];
      const std::complex<double> FN = x.FN(h, k, l), F1 = scale * 0.2696 * f * moment;
      const std::complex<double> F2 = c.translations ? (h % 2 == 0 ? F1 : -F1) : -F1;
      auto I = [&](std::complex<double> F, double P, double sign) {
        return std::norm(FN) + G * std::norm(F) + sign * 2.0 * P * G * (FN.real() * F.real() + FN.imag() * F.imag());
      };
      struct Out {
        double R, R1, R2;
      };
      return Out{(p1 * I(F1, 0.95, 1) + (1 - p1) * I(F2, 0.95, 1)) / (p1 * I(F1, 0.90, -1) + (1 - p1) * I(F2, 0.90, -1)),
                 I(F1, 0.95, 1) / I(F1, 0.90, -1), I(F2, 0.95, 1) / I(F2, 0.90, -1)};
    };
    double spread = 0.0;
    for (int i = top; i > top - x.nref; i -= 2) {
      const auto I = static_cast<std::size_t>(i);
      const run::Reflection_Code r = run::Reflection_Code::Decode(A.IREFS(I, 1));
      const double G = A.GAM(I, 1);
      for (int k = 1; k <= 3; ++k) A.DERIV(k) = 0.0f;
      const double R = x.ratio_of(i, true);
      const auto want = closed(r.h, r.k, r.l, G, 1.0, 2.0, 0.7);
      EXPECT_NEAR(R, want.R, 3e-5 * want.R) << c.name << " " << r.h << r.k << r.l;
      const structure_factors::Domain_Values& dv = structure_factors::Last_Domain_Values(x.rc());
      ASSERT_EQ(dv.M.size(), 2u);
      EXPECT_NEAR(dv.M[0], want.R1, 3e-5 * want.R1);
      EXPECT_NEAR(dv.M[1], want.R2, 3e-5 * want.R2);
      spread = std::max(spread, std::fabs(want.R1 - want.R2));
      const double d = 1e-4;
      auto slope = [&](auto&& at) { return (at(d) - at(-d)) / (2 * d); };
      const double by_scale = slope([&](double e) { return closed(r.h, r.k, r.l, G, 1.0 + e, 2.0, 0.7).R; });
      const double by_moment = slope([&](double e) { return closed(r.h, r.k, r.l, G, 1.0, 2.0 + e, 0.7).R; });
      const double by_population = slope([&](double e) { return closed(r.h, r.k, r.l, G, 1.0, 2.0, 0.7 + e).R; });
      EXPECT_NEAR(A.DERIV(1), by_scale, 1e-3 * std::fabs(by_scale) + 1e-5) << c.name;
      EXPECT_NEAR(A.DERIV(2), by_moment, 2e-3 * std::fabs(by_moment) + 1e-5) << c.name;
      EXPECT_NEAR(A.DERIV(3), by_population, 1e-3 * std::fabs(by_population) + 1e-5) << c.name;
    }
    EXPECT_GT(spread, 0.3) << c.name;  // the domains differ
  }
}

// A reflection without nuclear or magnetic scattering (F_N of (1 1 0)
// vanishes, q = 0 leaves no magnetic part) has I+ = I- = 0: its ratio is
// calculated as 1 and marked, the least squares give it weight 0 (its
// observation changes nothing), the agreement factors leave it out of N and
// the listing counts it.
TEST(FlippingRatios, ZeroMinusIntensityHasWeightZero) {
  Flipping x;
  x.refine_places();
  model::PCR_Model& m = x.m();
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  int zero = 0;
  model::Intensity_Statistics& st = x.pp().Int_Stats;
  for (int i = top; i > top - x.nref; --i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, 1));
    if (c.h == 1 && c.k == 1 && c.l == 0) zero = i;
    ++st.Nobserv;
    st.SumR += A.FOBS(I, 1);
    st.MeanVariance += A.SIGM(I, 1) * A.SIGM(I, 1);
  }
  ASSERT_NE(zero, 0);
  const auto Z = static_cast<std::size_t>(zero);
  A.GAM(Z, 1) = 0.0f;
  EXPECT_FLOAT_EQ(x.ratio_of(zero), 1.0f);
  EXPECT_TRUE(Flipping_Ratio_Undefined(x.rc(), 1, zero));
  EXPECT_FALSE(Flipping_Ratio_Undefined(x.rc(), 1, top));
  refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
  std::vector<double> sums;
  for (const float obs : {1.0f, 50.0f}) {
    A.FOBS(Z, 1) = obs;
    eq.Reset(2);
    Calc_Integrated_LSQ(x.rc(), 1, 2);
    eq.Flush();
    sums.push_back(eq.Residual_Sum());
  }
  EXPECT_EQ(sums[0], sums[1]);
  m.NPARAM = 0;
  const Integrated_Agreement a = Integrated_Fit_Agreement(x.rc(), 1, 1);
  EXPECT_EQ(a.Undefined, 1);
  EXPECT_EQ(a.N, x.nref - 1);
  EXPECT_LT(a.RF, 60.0f);  // the observation 50 is not in R(Flip)
  x.rc().Channels[run::Listing_Channel] = std::make_shared<std::fstream>((x.dir.path / "flip.out").string(),
                                                      std::ios::in | std::ios::out | std::ios::trunc);
  Write_Integrated_Fit_Listing(x.rc(), 1, 1, 0, 1);
  x.rc().Channels[run::Listing_Channel]->flush();
  EXPECT_NE(x.dir.read("flip.out").find(" =>    Flipping ratios with I- = 0 (calculated as 1, weight 0):      1\n"),
            std::string::npos)
      << x.dir.read("flip.out");
}

// Simulated flipping ratios (the calculation mode replaces the observed
// ones: the ratio of observed to calculated is then 1) refine back: a moment
// started at 1.6 returns to 2; the fit's flipping-ratio factors vanish and
// the flipping-ratio list (Hkl 2) holds every reflection.
TEST(FlippingRatios, SimulatedRatiosRefineBack) {
  Flipping x;
  model::PCR_Model& m = x.m();
  auto& A = x.rc().Arrays;
  m.Cry = 4;
  std::vector<float> R;
  Observed_To_Calculated_Ratios(x.rc(), 1, R);
  ASSERT_EQ(R.size(), 1u);
  EXPECT_NEAR(R[0], 1.0f, 1.0e-6f);
  m.Cry = 0;
  const int top = x.rc().Dims.MaxREFLX;
  model::Intensity_Statistics& st = x.pp().Int_Stats;
  for (int i = top; i > top - x.nref; --i) {
    const auto I = static_cast<std::size_t>(i);
    A.SIGM(I, 1) = 0.005f;
    ++st.Nobserv;
    st.SumR += A.FOBS(I, 1);
    st.SumRw += std::pow(A.FOBS(I, 1) / 0.005f, 2.0f);
    st.SumF2 += std::fabs(A.FOBS(I, 1) - 1.0f);
    st.MeanVariance += 0.005f * 0.005f;
  }
  model::Atom_Record& fe = m.atom(1);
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

// Flipping ratios of a P4 phase (a 5, c 7) whose magnetisation is given by
// form-factor models: Fe1 an MPOL atom with anisotropic betas (C0 1.8,
// C2 0.4), O1 one electron in a p orbital (A(11+) 0.6, A(10+) 0.8, Slater
// N 2, zeta 3) whose local frame is turned by 40 degrees about x; scale
// 1.2.  The reference values come from a numpy model of the textbook sums
// (tools/gen/flipping_density_fixtures.py).
struct Density_Flipping {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  run::Run_Context& rc() { return c->rc; }
  model::PCR_Model& m() { return c->rc.Model; }
  struct Row {
    int h, k, l;
    double G;
    std::complex<double> FN, FM;
    double R;
  };
  std::vector<Row> rows;

  Density_Flipping() {
    control::testing::Control_File cf;
    c = flipping_reader(dir, cf);
    cf.phase_header = "   2   0   0  10   0   0   0           0.0000   0   0";
    cf.space_group = "P 4                  Magnetic symmetry below";
    cf.symmetry = "! Time Reversal Operations on Crystal Space Group\n  1  1  1  1";
    const std::string zeros7 = "      0.00      0.00      0.00      0.00      0.00      0.00      0.00";
    cf.atoms =
        "Fe1  MPOL    1  0   0.10000   0.20000   0.30000   0.30000   1.00000    5    0\n"
        "                      0.00      0.00      0.00      0.00      0.00\n"
        "   1.80000   0.40000   0.00000   0.00000   0.00000   0.00000   0.00000\n" + zeros7 + "\n"
        "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n" + zeros7 + "\n"
        "   0.00400   0.00600   0.00200   0.00100   0.00050  -0.00080\n"
        "      0.00      0.00      0.00      0.00      0.00      0.00\n"
        "O1   DIPO    1  0   0.30000   0.10000   0.25000   0.50000   0.50000    4    0\n"
        "                      0.00      0.00      0.00      0.00      0.00\n"
        "   0.80000   0.60000   0.00000   0.00000   0.80000   0.00000   3.00000\n" + zeros7 + "\n"
        "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n" + zeros7 + "\n"
        "  0 -2  0  0  0  0\n"
        "  0.0000    0.0000  0.0000  1.0000";
    cf.cell = "   5.000000   5.000000   7.000000  90.000000  90.000000  90.000000\n"
              "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    control::Read_PCR_Text(c->rc, cf.text());
    EXPECT_EQ(c->code(), 0) << c->messages();
    model::PCR_Model& M = m();
    model::Phase_Record& ph = M.phase(1);
    EXPECT_EQ(ph.Nsym, 4);
    orbelin::crystal::Build_Crystal_Cell({5.0f, 5.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell, 'A');
    model::Phase_Pattern_Record& pp = M.phase_pattern(1, 1);
    pp.Itypdata = 2;
    pp.slot(Phase_Slot::Scale).value = 1.2f;
    M.Polarp = 0.95f;
    M.Polarm = 0.90f;
    // The local frame of O1: turned by 40 degrees about x, by columns.
    const double t = 40.0 * M_PI / 180.0;
    const double L[3][3] = {{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}};
    model::Local_Frame_Record& f = M.Local_Frames.at(static_cast<std::size_t>(M.atom(2).Spc - 1));
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) f.Matrix[3 * j + i] = static_cast<float>(L[i][j]);

    std::ifstream in(std::string(QUORVANE_TESTDATA) + "/flipping_density.txt");
    EXPECT_TRUE(in.good());
    // Species: 1 Fe, 2 O, 3 the magnetic coefficients of the MPOL atom.
    model::Pattern_Record& p = M.pattern(1);
    set_species(p, 0, "FE", 0.945f);
    set_species(p, 1, "O", 0.5803f);
    set_species(p, 2, "MFE3");
    p.Species_Count = 3;
    p.Atom_Species = {{-1, -3}, {-2, 0}};  // as the set-up marks atoms with a form-factor model
    auto& A = rc().Arrays;
    const int top = rc().Dims.MaxREFLX;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      if (line.rfind("coef", 0) == 0) {
        std::string key;
        ls >> key;
        for (std::size_t j = 0; j < 14; ++j) ls >> p.Species[2].Coef[j];
        continue;
      }
      Row r{};
      double a, b, cr, ci;
      ls >> r.h >> r.k >> r.l >> r.G >> a >> b >> cr >> ci >> r.R;
      r.FN = {a, b};
      r.FM = {cr, ci};
      const auto i = static_cast<std::size_t>(top - static_cast<int>(rows.size()));
      A.IREFS(i, 1) = run::Reflection_Code{1, 1, r.h, r.k, r.l}.Encode();
      A.ICOD(i, 1) = 1;
      A.IHKL(i, 1) = 0;
      A.GAM(i, 1) = static_cast<float>(r.G);
      rows.push_back(r);
    }
    pp.Nrefl_Int = static_cast<int>(rows.size());
  }

  int slot(std::size_t r) const { return rc_top() - static_cast<int>(r); }
  int rc_top() const { return c->rc.Dims.MaxREFLX; }
  float ratio(std::size_t r, bool deriv = false) {
    const Row& x = rows[r];
    const std::array<float, 3> h{static_cast<float>(x.h), static_cast<float>(x.k), static_cast<float>(x.l)};
    const float s2 = 0.25f * (h[0] * h[0] / 25.0f + h[1] * h[1] / 25.0f + h[2] * h[2] / 49.0f);
    return Flipping_Ratio(rc(), 1, slot(r), 1, h, 0, s2, deriv);
  }
};

// Every reflection's F_N, F_M and ratio against the numpy sums: the MPOL
// amplitude, the orbital's form factor at the scattering vector each image
// sees in its turned frame (an image under the fourfold carries its density
// turned with it), the betas at h R.
TEST(FlippingRatios, DensityModelAtomsAgainstTheReference) {
  Density_Flipping x;
  ASSERT_EQ(x.rows.size(), 12u);
  auto& A = x.rc().Arrays;
  for (std::size_t r = 0; r < x.rows.size(); ++r) {
    const auto& w = x.rows[r];
    const float R = x.ratio(r);
    const auto I = static_cast<std::size_t>(x.slot(r));
    EXPECT_NEAR(R, w.R, 2e-4 * w.R) << w.h << " " << w.k << " " << w.l;
    EXPECT_NEAR(A.GGI(I, 1), w.FN.real(), 2e-5) << w.h << " " << w.k << " " << w.l;
    EXPECT_NEAR(A.CCI(I, 1), w.FN.imag(), 2e-5);
    EXPECT_NEAR(A.ASFA(I, 1), w.FM.real(), 2e-5) << w.h << " " << w.k << " " << w.l;
    EXPECT_NEAR(A.BSFA(I, 1), w.FM.imag(), 2e-5) << w.h << " " << w.k << " " << w.l;
  }
}

// The derivatives by the refined form-factor parameters (C0 and C2 of the
// MPOL atom, the orbital's Occ, amplitudes, phase and Zeff) against central
// differences of the ratio; a coefficient started at 0 keeps its
// derivative.  OCTU adds nothing to F_M.
TEST(FlippingRatios, DensityModelDerivatives) {
  Density_Flipping x;
  model::PCR_Model& m = x.m();
  m.atom(1).P_at(20) = 0.0f;  // C2 = 0
  const std::pair<int, int> places[] = {{1, 19}, {1, 20}, {2, 19}, {2, 20}, {2, 22}, {2, 23}, {2, 25}};
  int number = 0;
  for (const auto& [a, c] : places) {
    model::Param_Slot& ps = m.atom(a).slot_at(c);
    ps.number = ++number;
    ps.code = number == 3 ? -1.0f : 1.0f;  // a negative multiplier turns the sign
  }
  m.NPARAM = number;
  auto& A = x.rc().Arrays;
  for (std::size_t r = 0; r < x.rows.size(); r += 3) {
    for (int k = 1; k <= number; ++k) A.DERIV(k) = 0.0f;
    x.ratio(r, true);
    int k = 0;
    for (const auto& [a, c] : places) {
      ++k;
      model::Param_Slot& ps = m.atom(a).slot_at(c);
      const float x0 = ps.value, d = 1e-3f * std::max(1.0f, std::fabs(x0));
      ps.value = x0 + d;
      const double up = x.ratio(r);
      ps.value = x0 - d;
      const double down = x.ratio(r);
      ps.value = x0;
      const double want = (up - down) / (2.0 * d) * (ps.code < 0.0f ? -1.0 : 1.0);
      EXPECT_NEAR(A.DERIV(k), want, 2e-3 * std::fabs(want) + 2e-4) << "row " << r << " atom " << a << " place " << c;
    }
  }
  const float R = x.ratio(0);
  m.atom(2).Typ = "OCTU";
  m.atom(1).P_at(19) = 0.0f;
  EXPECT_NE(x.ratio(0), R);
  EXPECT_NEAR(x.ratio(0), 1.0f, 1e-6f);  // no magnetic amplitude left
}

// A centric phase (Cen 2) sums half the pairs of an atom and its inverted
// image: an sp hybrid, whose form factor is complex (the odd part of its
// density), gives the same F_N, F_M (the listed whole-cell amplitudes) and
// ratio as the same structure summed over all eight operators of P4/m.
TEST(FlippingRatios, CentricPhaseOfAnSpHybrid) {
  auto ratios = [](bool centric) {
    Density_Flipping x;
    model::PCR_Model& m = x.m();
    model::Atom_Record& o = m.atom(2);
    o.Typ = "DISP";
    const float par[10] = {0.8f, 0.6f, 0.0f, 0.0f, 0.5f, 0.0f, 0.6f, 0.0f, 3.0f, 2.5f};
    for (int k = 0; k < 10; ++k) o.P_at(19 + k) = par[k];
    m.Local_Frames.at(static_cast<std::size_t>(o.Spc - 1)).Exponents = {2, 1, -1, 0, 0, 0};
    model::Phase_Record& ph = m.phase(1);
    if (centric) {
      ph.Cen = 2;
    } else {
      for (int s = 0; s < 4; ++s) {
        model::Phase_Operator op = ph.Operators[static_cast<std::size_t>(s)];
        op.Rot_Code = -op.Rot_Code;
        for (float& t : op.Tr) t = -t;
        ph.Operators.push_back(op);
      }
      ph.Nsym = 8;
    }
    std::vector<std::array<double, 4>> out;
    for (std::size_t r = 0; r < x.rows.size(); ++r) {
      const float R = x.ratio(r);
      const auto I = static_cast<std::size_t>(x.slot(r));
      auto& A = x.rc().Arrays;
      out.push_back(std::array<double, 4>{R, A.GGI(I, 1), A.ASFA(I, 1), A.BSFA(I, 1)});
    }
    return out;
  };
  const auto half = ratios(true), full = ratios(false);
  double moved = 0.0;
  for (std::size_t r = 0; r < half.size(); ++r) {
    EXPECT_NEAR(half[r][0], full[r][0], 1e-4 * full[r][0]) << "row " << r;
    EXPECT_NEAR(half[r][1], full[r][1], 2e-5) << "row " << r;
    EXPECT_NEAR(half[r][2], full[r][2], 2e-5) << "row " << r;
    EXPECT_NEAR(full[r][3], 0.0, 2e-5) << "row " << r;
    moved = std::max(moved, std::fabs(full[r][0] - 1.0));
  }
  EXPECT_GT(moved, 0.05);
}

}  // namespace
}  // namespace engine::intensities
