#include "engine/intensities/flipping.h"

#include <cmath>
#include <complex>
#include <vector>

#include "engine/intensities/agreement.h"
#include "engine/intensities/extinction.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/reflection_f2.h"
#include "engine/refine/cycle_state.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"

namespace engine::intensities {

namespace {

using cplx = std::complex<double>;

// M(h) of the phase in the Cartesian frame of its cell.
std::array<cplx, 3> cartesian(const run::Run_Context& rc, int n, int p, const std::array<cplx, 3>& M) {
  const run::Phase_Record& ph = rc.Model.phase(p);
  const auto& cell = rc.Model.phase_pattern(p, n).Phase_Cell;
  const orbelin::Mat3F cr = orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame);
  std::array<cplx, 3> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (cell[j] != 0.0f) c[i] += static_cast<double>(cr[i][j]) / cell[j] * M[j];
  return c;
}

// F_M0 of the reflection: M(h) along the phase's net moment.
cplx magnetic_amplitude(run::Run_Context& rc, int n, int p, const std::array<float, 3>& h, int v, float s2) {
  const structure_factors::Magnetic_Interaction net =
      structure_factors::Magnetic_Interaction_Of(rc, n, p, {0.0f, 0.0f, 0.0f}, 0, 1.0e-8f);
  const std::array<cplx, 3> m0 = cartesian(rc, n, p, net.M);
  std::array<double, 3> e{m0[0].real(), m0[1].real(), m0[2].real()};
  const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  if (!(len > 1.0e-12)) return {};
  const structure_factors::Magnetic_Interaction mi =
      structure_factors::Magnetic_Interaction_Of(rc, n, p, {h[0], h[1], h[2]}, v, s2);
  const std::array<cplx, 3> M = cartesian(rc, n, p, mi.M);
  return (M[0] * e[0] + M[1] * e[1] + M[2] * e[2]) / len;
}

// The nuclear structure factor: the file's (iNuc) or the nuclear kernel's.
cplx nuclear_amplitude(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, float s2) {
  run::Work_Arrays& A = rc.Arrays;
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  if (rc.Model.iNuc != 0) return {A.REFS_at(I, 5, N), A.REFS_at(I, 6, N)};
  structure_factors::StrFac_Jbt0_Phase(rc, n, i, p, {h[0], h[1], h[2]}, s2, false);
  const run::Phase_Record& ph = rc.Model.phase(p);
  const double fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  return {A.ASFA(I, N) / fmult, A.BSFA(I, N) / fmult};
}

struct Intensities {
  double plus = 0, minus = 0;
};

Intensities intensities(cplx FN, cplx FM, double G, double Pp, double Pm) {
  const double base = std::norm(FN) + G * std::norm(FM);
  const double X = FN.real() * FM.real() + FN.imag() * FM.imag();
  return {base + 2.0 * Pp * G * X, base - 2.0 * Pm * G * X};
}

double ratio(const Intensities& I) { return I.minus != 0.0 ? I.plus / I.minus : 1.0; }

// The atom places that carry the magnetic model of a phase: the moment
// (or helix, or basis-function coefficients) and its phase.
std::vector<int> magnetic_columns(const run::Phase_Record& ph) {
  if (ph.Hel == 2) return {6, 7, 8, 9, 10, 12};
  if (ph.Isy == -2) return {6, 7, 8, 9, 10, 11, 13, 14, 15};
  return {6, 7, 8, 9, 10, 11, 12};
}

}  // namespace

float Flipping_Ratio(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, int v, float s2,
                     bool derivatives) {
  run::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const run::Phase_Record& ph = m.phase(p);
  run::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  const cplx FN = nuclear_amplitude(rc, n, i, p, h, s2);
  const cplx F0 = magnetic_amplitude(rc, n, p, h, v, s2);
  const int code = std::abs(A.ICOD(I, N));
  const run::Param_Slot* scale = nullptr;
  if (code >= 1 && code <= 6) {
    scale = &pp.slot(Scale_Place(code));
  } else {
    run::Error_Box(rc, "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  }
  const double s = scale != nullptr ? scale->value : 0.0;
  const double G = A.GAM(I, N);
  const double Pp = m.Polarp, Pm = m.Polarm;
  const cplx FM = s * F0;
  const Intensities In = intensities(FN, FM, G, Pp, Pm);
  const double R = ratio(In);

  A.GGI(I, N) = static_cast<float>(FN.real());
  A.CCI(I, N) = static_cast<float>(FN.imag());
  A.ASFA(I, N) = static_cast<float>(FM.real());
  A.BSFA(I, N) = static_cast<float>(FM.imag());
  const long b = i + static_cast<long>(rc.Dims.MaxPOINT) - rc.Dims.MaxREFLX;
  if (b >= 1 && static_cast<std::size_t>(b) <= A.BK.rows && N <= A.BK.cols)
    A.BK(static_cast<std::size_t>(b), N) = static_cast<float>(G * std::norm(FM));
  if (m.pattern(n).Fou != 0 || m.Rpa == -1) {
    double phase = 0.0;
    if (ph.Cen == 2) {
      phase = FM.real() < 0.0 ? 3.141592653589793 : 0.0;
    } else {
      const double a = std::abs(FM);
      phase = std::asin(a * a >= 1.0e-5 ? std::clamp(FM.imag() / a, -1.0, 1.0) : 0.0);
      if (FM.real() < 0.0) phase = 3.141592653589793 - phase;
      if (phase < 0.0) phase += 2.0 * 3.141592653589793;
    }
    A.FHASEN(I, N) = static_cast<float>(phase);
  }

  if (!derivatives || m.NPARAM == 0 || std::abs(m.Cry) >= 2) return static_cast<float>(R);
  auto add = [&](const run::Param_Slot& ps, double d) {
    if (ps.number >= 1 && static_cast<std::size_t>(ps.number) <= A.DERIV.data.size())
      A.DERIV(ps.number) += static_cast<float>(d * (ps.code < 0.0f ? -1.0 : 1.0));
  };
  if (scale != nullptr && s > 1.0e-4 && In.minus != 0.0) {
    // dI/ds = 2 G s |F0|^2 +- 2 P G X0.
    const double X0 = FN.real() * F0.real() + FN.imag() * F0.imag();
    const double dplus = 2.0 * G * s * std::norm(F0) + 2.0 * Pp * G * X0;
    const double dminus = 2.0 * G * s * std::norm(F0) - 2.0 * Pm * G * X0;
    add(*scale, (dplus - R * dminus) / In.minus);
  }
  // The moment parameters: R(p + d) - R(p - d) over 2d, the model restored.
  const int first = m.atoms_before(p) + 1;
  const std::vector<int> columns = magnetic_columns(ph);
  for (int a = first; a < first + ph.Nat; ++a) {
    run::Atom_Record& at = m.atom(a);
    for (const int c : columns) {
      run::Param_Slot& ps = at.slot_at(c);
      if (ps.number == 0) continue;
      const float x0 = ps.value;
      const float d = 1.0e-3f * std::max(1.0f, std::fabs(x0));
      ps.value = x0 + d;
      const float up = ps.value;
      const double Ru = ratio(intensities(FN, s * magnetic_amplitude(rc, n, p, h, v, s2), G, Pp, Pm));
      ps.value = x0 - d;
      const float down = ps.value;
      const double Rd = ratio(intensities(FN, s * magnetic_amplitude(rc, n, p, h, v, s2), G, Pp, Pm));
      ps.value = x0;
      add(ps, (Ru - Rd) / (static_cast<double>(up) - down));
    }
  }
  // The kernel's cache of the moments keys on their values: leave it on
  // the model as it is.
  magnetic_amplitude(rc, n, p, h, v, s2);
  return static_cast<float>(R);
}

void Observed_To_Calculated_Ratios(run::Run_Context& rc, int n, std::vector<float>& R) {
  run::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  if (static_cast<int>(R.size()) < m.Nph) R.resize(static_cast<std::size_t>(m.Nph), 0.0f);
  int total = 0;
  for (const Phase_Frame& f : Integrated_Phases(rc, n, total)) {
    const int p = f.phase;
    const run::Phase_Record& ph = m.phase(p);
    run::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
    const bool flipping = std::abs(ph.Jbt) == 10 && pp.Itypdata == 2;
    double sum_obs = 0.0, sum_calc = 0.0, G = 0.0;
    int c = f.companion_base;
    float lambda_i = f.lambda;
    for (int i = f.last; i >= f.first; --i) {
      const auto I = static_cast<std::size_t>(i);
      const Reflection_Geometry g = Reflection_Of(rc, f, n, i);
      const int icod = A.ICOD(I, N);
      double s = 0.0;
      if (icod == 0) {
        A.FF(I, N) = 0.0f;
        A.CORR(I, N) = 1.0f;
        if (f.half_lambda) s = Code_Scale(pp, ph.N_Domains, std::abs(A.IWW(I, N)));
      } else {
        const float F2 = Calc_Reflection_F2(rc, n, i, p, g.hkl, g.v, g.h, g.s2, false);
        A.FF(I, N) = F2;
        if (flipping) {
          A.CORR(I, N) = 1.0f;
          s = 1.0;
          if (m.Cry == 4) A.FOBS(I, N) = F2;
        } else {
          s = Code_Scale(pp, ph.N_Domains, std::abs(icod));
          lambda_i = pp.Jtyp == -1 ? A.REFS(I, run::Refs_Column::Alpha, N) : f.lambda;
          Extinction_Factor(rc, n, i, p, g.h, g.s2, lambda_i);
        }
      }
      if (f.half_lambda && A.IWW(I, N) != 0 && !flipping) {
        // The companion's FF and CORR are stored; it takes no part in R.
        ++c;
        const int i2 = Companion_Row(rc, n, total, c);
        const auto I2 = static_cast<std::size_t>(i2);
        const std::array<float, 3> h2{2 * g.h[0], 2 * g.h[1], 2 * g.h[2]};
        const float s22 = f.s2(h2);
        A.FF(I2, N) = Calc_Reflection_F2(rc, n, i2, p, {2 * g.hkl[0], 2 * g.hkl[1], 2 * g.hkl[2]}, g.v, h2, s22, false);
        Extinction_Factor(rc, n, i2, p, h2, s22, lambda_i / 2.0f);
      }
      G += s * A.FF(I, N) * A.CORR(I, N);
      switch (Group_Rule(pp, A.FOBS(I, N), A.SIGM(I, N), icod != 0)) {
        case Group_Step::Member:
          break;
        case Group_Step::Dropped:
          G = 0.0;
          break;
        case Group_Step::Closed:
          sum_calc += G;
          sum_obs += A.FOBS(I, N);
          G = 0.0;
          break;
      }
    }
    R[static_cast<std::size_t>(p - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc) : 0.0f;
  }
  const refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
}

void Simulate_Flipping_Ratios(run::Run_Context& rc, int n) {
  std::vector<float> R;
  Observed_To_Calculated_Ratios(rc, n, R);
}

}  // namespace engine::intensities
