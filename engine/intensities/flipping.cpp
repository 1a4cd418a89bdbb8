#include "engine/intensities/flipping.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/intensities/polarised_extinction.h"
#include "engine/run/boxes.h"
#include "engine/structure_factors/magnetic_form_factors.h"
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


// The atom places that carry the magnetic model of a phase: the moment
// (or helix, or basis-function coefficients) and its phase.
std::vector<int> magnetic_columns(const run::Phase_Record& ph) {
  if (ph.Hel == 2) return {6, 7, 8, 9, 10, 12};
  if (ph.Isy == -2) return {6, 7, 8, 9, 10, 11, 13, 14, 15};
  return {6, 7, 8, 9, 10, 11, 12};
}

}  // namespace

Flip_Terms Flipping_Ratio_Terms(std::complex<double> FN, std::complex<double> FM, double G, double Pp, double Pm,
                                const Polarised_Extinction& e) {
  const cplx A = FN + G * FM, B = FN - G * FM;
  const double nA = std::norm(A), nB = std::norm(B), sf = G * (1.0 - G) * std::norm(FM);
  // By y+, y-, y0.
  const double p_y[3] = {0.5 * (1.0 + Pp) * nA, 0.5 * (1.0 - Pp) * nB, sf};
  const double m_y[3] = {0.5 * (1.0 - Pm) * nA, 0.5 * (1.0 + Pm) * nB, sf};
  const double y[3] = {e.y_plus, e.y_minus, e.y0};
  Flip_Terms t;
  for (int k = 0; k < 3; ++k) {
    t.plus += y[k] * p_y[k];
    t.minus += y[k] * m_y[k];
  }
  t.R = t.minus != 0.0 ? t.plus / t.minus : 1.0;
  if (t.minus == 0.0) return t;
  double dR_y[3];
  for (int k = 0; k < 3; ++k) dR_y[k] = (p_y[k] - t.R * m_y[k]) / t.minus;
  // By Re F_M and Im F_M at fixed factors, then through the factors.
  const double dA[2] = {2.0 * G * A.real(), 2.0 * G * A.imag()};
  const double dB[2] = {-2.0 * G * B.real(), -2.0 * G * B.imag()};
  const double dS[2] = {2.0 * G * (1.0 - G) * FM.real(), 2.0 * G * (1.0 - G) * FM.imag()};
  double dR[2];
  for (int c = 0; c < 2; ++c) {
    const double dp = y[0] * 0.5 * (1.0 + Pp) * dA[c] + y[1] * 0.5 * (1.0 - Pp) * dB[c] + y[2] * dS[c];
    const double dm = y[0] * 0.5 * (1.0 - Pm) * dA[c] + y[1] * 0.5 * (1.0 + Pm) * dB[c] + y[2] * dS[c];
    dR[c] = (dp - t.R * dm) / t.minus;
    for (int k = 0; k < 3; ++k) dR[c] += dR_y[k] * e.dyF[static_cast<std::size_t>(2 * k + c)];
  }
  t.dR_re = dR[0];
  t.dR_im = dR[1];
  for (std::size_t j = 0; j < 6; ++j)
    t.dR_ext[j] = dR_y[0] * e.dy_plus[j] + dR_y[1] * e.dy_minus[j] + dR_y[2] * e.dy0[j];
  return t;
}

float Flipping_Ratio(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, int v, float s2,
                     bool derivatives) {
  run::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const run::Phase_Record& ph = m.phase(p);
  run::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  const cplx FN = nuclear_amplitude(rc, n, i, p, h, s2);
  const bool refining = derivatives && m.NPARAM != 0 && std::abs(m.Cry) < 2;
  // The density-model and MPOL atoms' share, with its derivatives by their
  // refined form-factor parameters.
  structure_factors::Density_Magnetic_Amplitude& dens = rc.State<structure_factors::Density_Magnetic_Amplitude>();
  structure_factors::Density_Magnetic_Structure_Factor(rc, n, p, {h[0], h[1], h[2]}, s2, refining, dens);
  const cplx F0 = magnetic_amplitude(rc, n, p, h, v, s2) + dens.F;
  const int code = std::abs(A.ICOD(I, N));
  const run::Param_Slot* scale = nullptr;
  if (code >= 1 && code <= 6) {
    // Scale1..Scale5 and Scale6 (phase places 1..5 and 12).
    scale = &pp.slot(run::Place_Number<run::Phase_Slot>(code <= 5 ? code : 12));
  } else {
    run::Error_Box(rc, "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  }
  const double s = scale != nullptr ? scale->value : 0.0;
  const double G = A.GAM(I, N);
  const double Pp = m.Polarp, Pm = m.Polarm;
  const cplx FM = s * F0;
  const bool extinction = ph.Ext_Model != 0;
  // The reflection's factors for F_M (1 without an extinction model).
  auto factors = [&](cplx fm) {
    return extinction ? Polarised_Extinction_Factors(rc, n, i, p, h, s2, FN, fm) : Polarised_Extinction{};
  };
  const Flip_Terms T = Flipping_Ratio_Terms(FN, FM, G, Pp, Pm, factors(FM));
  const double R = T.R;

  // A centric phase's sums run over half the atoms (cosines only): the
  // listed amplitudes and the magnetic part are those of the whole cell.
  const double icent = ph.Cen == 2 ? 2.0 : 1.0;
  A.GGI(I, N) = static_cast<float>(icent * FN.real());
  A.CCI(I, N) = static_cast<float>(icent * FN.imag());
  A.ASFA(I, N) = static_cast<float>(icent * FM.real());
  A.BSFA(I, N) = static_cast<float>(icent * FM.imag());
  const long b = i + static_cast<long>(rc.Dims.MaxPOINT) - rc.Dims.MaxREFLX;
  if (b >= 1 && static_cast<std::size_t>(b) <= A.BK.rows && N <= A.BK.cols)
    A.BK(static_cast<std::size_t>(b), N) = static_cast<float>(icent * icent * std::norm(FM));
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

  if (!refining) return static_cast<float>(R);
  auto add = [&](const run::Param_Slot& ps, double d) {
    if (ps.number >= 1 && static_cast<std::size_t>(ps.number) <= A.DERIV.data.size())
      A.DERIV(ps.number) += static_cast<float>(d * (ps.code < 0.0f ? -1.0 : 1.0));
  };
  if (scale != nullptr && s > 1.0e-4)
    add(*scale, (FM.real() * T.dR_re + FM.imag() * T.dR_im) / s);
  if (extinction)
    for (int j = 0; j < 6; ++j) add(pp.slot(run::Phase_Slot::Ext1 + j), T.dR_ext[static_cast<std::size_t>(j)]);
  for (const auto& term : dens.Terms) {
    const cplx dF = s * term.dF;
    add(*term.Slot, T.dR_re * dF.real() + T.dR_im * dF.imag());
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
      const cplx FMu = s * (magnetic_amplitude(rc, n, p, h, v, s2) + dens.F);
      const double Ru = Flipping_Ratio_Terms(FN, FMu, G, Pp, Pm, factors(FMu)).R;
      ps.value = x0 - d;
      const float down = ps.value;
      const cplx FMd = s * (magnetic_amplitude(rc, n, p, h, v, s2) + dens.F);
      const double Rd = Flipping_Ratio_Terms(FN, FMd, G, Pp, Pm, factors(FMd)).R;
      ps.value = x0;
      add(ps, (Ru - Rd) / (static_cast<double>(up) - down));
    }
  }
  // The kernel's cache of the moments keys on their values: leave it on
  // the model as it is.
  magnetic_amplitude(rc, n, p, h, v, s2);
  return static_cast<float>(R);
}

}  // namespace engine::intensities
