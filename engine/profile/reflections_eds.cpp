// The quantities of one energy-dispersive reflection, formed once per
// cycle: energy, Gaussian and Lorentzian widths, mixing, F^2 with its
// correction, and the derivative entries of the reflection's ring-buffer
// slot.  The energy model has the form of the constant-wavelength one with
// the energy E0 = StE1 / d in the place of tan(theta).
//
// Entries carry I dQ/dp with the sign of dQ/dp; parameters that move E0
// (the cell, the propagation vector, StE1) act on the widths and the mixing
// as well as on the position.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/preferred_orientation.h"
#include "engine/physics/broadening.h"
#include "engine/physics/widths.h"
#include "engine/profile/listing.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/profile/reflection_frame.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

void width_message(Run_Context& rc, const char* what, float energy, int phase, const char* fix) {
  if (std::ostream* out = Listing(rc))
    *out << what << orbelin::text::Write_F(energy, 10, 4) << " for phase no. " << orbelin::text::Write_I(phase, 3)
         << fix << '\n';
}

}  // namespace

void Calc_Reflections_EDS(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  auto& w = rc.Arrays;
  Profile_State& st = Profile(rc);
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const int n = st.n;
  Reflection_Frame fr;
  if (!fr.begin(rc, r, p, n)) return;
  const int phase = fr.phase;
  run::Phase_Pattern_Record& pp = *fr.pp;
  const run::Phase_Record& ph = *fr.ph;
  const run::Pattern_Record& pat = rc.Model.pattern(p);
  const int code = pp.Npr;
  const int lc = fr.code.wavelength;
  const float U = pp.value(run::Phase_Slot::U), V = pp.value(run::Phase_Slot::V), W = pp.value(run::Phase_Slot::W), X = pp.value(run::Phase_Slot::X), Y = pp.value(run::Phase_Slot::Y), IG = pp.value(run::Phase_Slot::GauSiz), xi = pp.value(run::Phase_Slot::LorStr);
  const float StE1 = pat.Eff_Dtt1, StE2 = pat.Eff_Dtt2;
  const run::Vec3F& h = fr.h;
  const float hh = h[0], kk = h[1], ll = h[2];
  const float Q = fr.Q;
  const run::Mat3F& Qm = fr.Qm;
  const float s = std::sqrt(Q), d = 1.0f / s;
  const float E0 = StE1 * s;
  Reflection_Slot& slot = fr.open_slot(rc, r);
  slot.tan_t = E0;
  const std::size_t ring = static_cast<std::size_t>(r % static_cast<int>(st.slots.size())) + 1;
  if (w.TANN.allocated && ring <= w.TANN.data.size()) w.TANN(static_cast<int>(ring)) = E0;

  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
  const float S = physics::STRAIN(rc, p, r, h, phase, Q, Qm, n > 0 ? &dS : nullptr);
  const float L = physics::Size_Broadening(rc, p, r, lc, h, phase, Q, Qm, n > 0 ? &dSz : nullptr);
  const float Ts = physics::Peak_Shift_HKL(rc, p, r, lc, h, phase, s, Q, Qm, n > 0 ? &dSh : nullptr);
  const float RS = std::sqrt(std::abs(S));
  float Sp = S, Lp = 0.0f, g0 = 0.0f;
  if (code == 7) {
    Sp = (1.0f - xi) * (1.0f - xi) * S;
    Lp = L + Y;
    slot.hss = RS;
    g0 = xi * RS + X;
  } else {
    slot.hss = 0.0f;
  }
  if (w.HSS.allocated && ring <= w.HSS.data.size()) w.HSS(static_cast<int>(ring)) = slot.hss;
  const float Es = E0 + Ts;
  w.REFS(R, run::Refs_Column::Position, P) = Es;
  w.REFS(R, run::Refs_Column::Spacing, P) = d;

  // Widths.
  const float HG2 = w.GGI(R, P) + W + IG + V * E0 + (U + Sp) * E0 * E0;
  if (HG2 < 0.0f) {
    g_flag = true;
    w.HALFG(R, P) = 1.0e-10f;
    width_message(rc, " => Square of FWHM(G) < 0 at Energy: ", Es, phase, " -> Fixing to HG=1.0e-10");
  } else {
    w.HALFG(R, P) = std::sqrt(HG2);
  }
  const float HG = w.HALFG(R, P);
  float gamma = 0.0f;
  if (code == 7) {
    gamma = g0 * E0 + w.CCI(R, P) + Lp;
    if (gamma < 0.0f) {
      gamma = 1.0e-10f;
      l_flag = true;
      width_message(rc, " => Lorentzian FWHM < 0 at Energy: ", Es, phase, " -> Fixing to HL=1.0e-10");
    }
    w.HALFL(R, P) = gamma;
    float H = 0.0f, eta = 0.0f;
    physics::TCH_FWHM_Eta(HG, gamma, H, eta);
    w.GAM(R, P) = eta;
    w.REFS(R, run::Refs_Column::Width, P) = H;
  } else {
    w.REFS(R, run::Refs_Column::Width, P) = HG;
  }

  // Structure factor and corrections.
  float I = fr.structure_factor(rc, r, p, Q / 4.0f, n);
  data::PO_Energy(rc, p, r, phase, Q, Q / 4.0f, h, Qm, I, n > 0 ? 1 : 0);
  st.reflections_calculated += 1;
  if (n == 0) return;

  // Derivative entries.
  const Entry_Sink add{rc, slot, n};
  const bool live_g = HG2 >= 0.0f, live_l = code == 7 && gamma > 1.0e-10f;
  auto add_g = [&](const run::Param_Slot& sl, float v) {
    if (live_g) add(sl, Chain_Class::hg2, v);
  };
  auto add_l = [&](const run::Param_Slot& sl, float v) {
    if (live_l) add(sl, Chain_Class::hl, v);
  };

  if (pp.value(run::Phase_Slot::Scale) != 0.0f) add(pp.slot(run::Phase_Slot::Scale), Chain_Class::intensity, I / pp.value(run::Phase_Slot::Scale));

  // A parameter that moves the stored energy by e (code 5: the mixing
  // follows it).
  auto add_shift = [&](const run::Param_Slot& sl, float e) {
    add(sl, Chain_Class::pos, e);
    if (code == 5) add(sl, Chain_Class::eta, e * X);
  };
  // One that moves E0 by e0 and the position by e: the widths follow E0.
  const float dHG2_dE = V + 2.0f * (U + Sp) * E0;
  auto add_energy = [&](const run::Param_Slot& sl, float e0, float e) {
    add(sl, Chain_Class::pos, e);
    if (code == 5) add(sl, Chain_Class::eta, e0 * X);
    add_g(sl, e0 * dHG2_dE);
    add_l(sl, e0 * g0);
  };
  // Cell: dE0/dQ = StE1 / (2 s); the StE2 term StE2 Q of the position.
  const float pe = 0.5f * StE1 / s;
  auto add_q = [&](const run::Param_Slot& sl, float dq) { add_energy(sl, I * pe * dq, I * (pe + StE2) * dq); };
  add_q(pp.slot(run::Phase_Slot::Cell_A), hh * hh);
  add_q(pp.slot(run::Phase_Slot::Cell_B), kk * kk);
  add_q(pp.slot(run::Phase_Slot::Cell_C), ll * ll);
  add_q(pp.slot(run::Phase_Slot::Cell_D), kk * ll);
  add_q(pp.slot(run::Phase_Slot::Cell_E), hh * ll);
  add_q(pp.slot(run::Phase_Slot::Cell_F), hh * kk);
  fr.vector_components(n, [&](const run::Param_Slot& sl, float dq) { add_q(sl, dq); });
  // Zero, StE1 (E0 and the strain, whose factor goes with StE1), StE2.
  add(pat.slot(run::Pattern_Slot::Zero), Chain_Class::pos, I);
  add_energy(pat.slot(run::Pattern_Slot::Dtt1), I * s, I * s);
  if (StE1 != 0.0f) {
    add_g(pat.slot(run::Pattern_Slot::Dtt1), I * Sp * E0 * E0 / StE1);
    if (code == 7) add_l(pat.slot(run::Pattern_Slot::Dtt1), I * xi * RS * E0 / (2.0f * StE1));
  }
  add(pat.slot(run::Pattern_Slot::Dtt2), Chain_Class::pos, I * Q);
  // Shifts of the hkl-dependent model.
  if (ph.ModS != 0) {
    const std::vector<run::Phase_Slot> sh = physics::Shift_Derivative_Slots(ph);
    for (std::size_t j = 0; j < sh.size() && j < dSh.size(); ++j) add_shift(pp.slot(sh[j]), I * dSh[j]);
  }
  // Gaussian width.
  add_g(pp.slot(run::Phase_Slot::U), I * E0 * E0);
  add_g(pp.slot(run::Phase_Slot::V), I * E0);
  add_g(pp.slot(run::Phase_Slot::W), I);
  add_g(pp.slot(run::Phase_Slot::GauSiz), I);
  // Strain, mixing and Lorentzian terms.
  const float sgn = S < 0.0f ? -1.0f : 1.0f;
  for (int j = 0; j < 15; ++j) {
    const float ds = dS[static_cast<std::size_t>(j)];
    if (ds == 0.0f) continue;
    if (code == 7) {
      add_g(pp.slot(run::Phase_Slot::Strain + j), I * (1.0f - xi) * (1.0f - xi) * E0 * E0 * ds);
      if (RS > 0.0f) add_l(pp.slot(run::Phase_Slot::Strain + j), I * xi * E0 * sgn * ds / (2.0f * RS));
    } else {
      add_g(pp.slot(run::Phase_Slot::Strain + j), I * E0 * E0 * ds);
    }
  }
  if (code == 7) {
    add_g(pp.slot(run::Phase_Slot::LorStr), -2.0f * I * (1.0f - xi) * S * E0 * E0);
    add_l(pp.slot(run::Phase_Slot::LorStr), I * RS * E0);
    add_l(pp.slot(run::Phase_Slot::X), I * E0);
    add_l(pp.slot(run::Phase_Slot::Y), I);
    if (ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3)
      for (int j = 0; j < 9; ++j) add_l(pp.slot(run::Phase_Slot::Size + j), I * dSz[static_cast<std::size_t>(j)]);
  } else if (code == 5) {
    add(pp.slot(run::Phase_Slot::Shape1), Chain_Class::eta, I);
    add(pp.slot(run::Phase_Slot::X), Chain_Class::eta, I * Es);
  }

  Gather_Intensity_Entries(rc, slot, n);
}

}  // namespace engine::profile
