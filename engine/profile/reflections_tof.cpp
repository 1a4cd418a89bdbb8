// The quantities of one time-of-flight reflection, formed once per cycle:
// d-spacing, position, Gaussian variance and Lorentzian width, rise and
// decay constants of the pulse, F^2 with its correction, and the derivative
// entries of the reflection's ring-buffer slot.
//
// Derivative entries carry I dQ/dp with the sign of dQ/dp for every
// quantity Q (the position included); the sum multiplies them by
// d ln(Omega)/dQ.  A parameter that moves the d-spacing (cell, propagation
// vector) acts on every quantity that depends on d, not only on the
// position.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/preferred_orientation.h"
#include "engine/data/resolution.h"
#include "engine/physics/broadening.h"
#include "engine/physics/widths.h"
#include "engine/profile/listing.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/profile/reflection_frame.h"
#include "orbelin/math/peak_shapes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

constexpr float kEightLn2 = 5.5451775f;
constexpr float kFwhmPerSigma = 2.35482f;

// The listing line of one reflection whose width is fixed.
void width_message(Run_Context& rc, const char* what, float value, int phase, float tof, const char* fix) {
  if (std::ostream* out = Listing(rc))
    *out << what << orbelin::text::Write_G(value, 14, 6) << " for phase no. " << orbelin::text::Write_I(phase, 3)
         << " at TOF:" << orbelin::text::Write_F(tof, 12, 3) << fix << '\n';
}

// The quantities of one time-of-flight reflection: position, rise and
// decay of the pulse by the profile code, widths, F^2 and the derivative
// entries of its slot.
struct TOF_Reflection {
  Run_Context& rc;
  const int r, p;
  bool& g_flag;
  bool& l_flag;
  run::Work_Arrays& w;
  Profile_State& st;
  const std::size_t R, P;
  const int n;
  Reflection_Frame fr;
  int phase = 0, code = 0;
  run::Phase_Pattern_Record* ppp = nullptr;
  const run::Phase_Record* php = nullptr;
  const run::Pattern_Record& pat;
  const data::Resolution_Data& res;
  // Special reflection parameters.
  int k0 = 0;
  bool has_special = false;
  float dHG2 = 0.0f, dHL = 0.0f, dShift = 0.0f, dU = 0.0f, dY = 0.0f;
  // Refinable plus instrumental parts.
  float S2 = 0.0f, S1 = 0.0f, S0 = 0.0f, G2 = 0.0f, G1 = 0.0f, G0 = 0.0f;
  float A0 = 0.0f, A1 = 0.0f, B0 = 0.0f, B1 = 0.0f, A0t = 0.0f, A1t = 0.0f, B0t = 0.0f, B1t = 0.0f;
  float Dtt1 = 0.0f, Dtt2 = 0.0f;
  // Indices and d.
  float hh = 0.0f, kk = 0.0f, ll = 0.0f, Q = 0.0f, d = 0.0f, d2 = 0.0f, s2 = 0.0f;
  Reflection_Slot* slot = nullptr;
  // Broadening.
  float wa = 0.0f, S = 0.0f, L = 0.0f, Ts = 0.0f, RS = 0.0f, hss = 0.0f, xi = 0.0f;
  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
  // Position, rise and decay; dT/dd, dalpha/dd, dbeta/dd for the
  // parameters that move d.
  float T = 0.0f, alpha = 0.0f, beta = 0.0f;
  float dT_dd = 0.0f, da_dd = 0.0f, db_dd = 0.0f;
  float nx = 1.0f, Te = 0.0f, Tt = 0.0f, erfc_d = 0.0f, Wc = 0.0f, Xc = 0.0f;
  float Dalpha = 0.0f, Dbeta = 0.0f, lambda = 0.0f, alpha_p = 0.0f, beta_p = 0.0f;
  // Widths.
  float lcoef = 0.0f, gcoef = 0.0f, gamma = 0.0f, c2 = 0.0f, sig2 = 0.0f;
  // The corrected intensity.
  float I = 0.0f;

  TOF_Reflection(Run_Context& rc_, int r_, int p_, bool& g, bool& l)
      : rc(rc_), r(r_), p(p_), g_flag(g), l_flag(l), w(rc_.Arrays), st(Profile(rc_)),
        R(static_cast<std::size_t>(r_)), P(static_cast<std::size_t>(p_)), n(st.n),
        pat(rc_.Model.pattern(p_)), res(data::Pattern_Resolution(rc_, p_)) {}

  run::Phase_Pattern_Record& pp() const { return *ppp; }
  const run::Phase_Record& ph() const { return *php; }

  void calculate() {
    if (!fr.begin(rc, r, p, n)) return;
    constants();
    broadening();
    position_rise_decay();
    widths();
    I = fr.structure_factor(rc, r, p, s2, n);
    data::PO_TOF(rc, p, r, phase, Q, s2, fr.h, fr.Qm, I, n > 0 ? 1 : 0);
    st.reflections_calculated += 1;
    if (n == 0) return;
    derivative_entries();
  }

  // The phase's special-reflection, width and pulse parameters, d and the
  // slot.
  void constants() {
    phase = fr.phase;
    ppp = fr.pp;
    php = fr.ph;
    code = pp().Npr;
    const bool special = (w.SPEC_REF(R, P) & 1) != 0;
    k0 = special ? w.ICOD(R, P) : 0;
    has_special = special && k0 >= 1 && k0 + run::Special_Term_Count - 1 <= run::MPAR;
    if (has_special) {
      dHG2 = pp().special(k0, run::Special_Term::D_HG2).value;
      dHL = pp().special(k0, run::Special_Term::D_HL).value;
      dShift = pp().special(k0, run::Special_Term::Shift).value;
      dU = pp().special(k0, run::Special_Term::Del_U).value;
      dY = pp().special(k0, run::Special_Term::Del_Y).value;
    }
    S2 = pp().value(run::Phase_Slot::Sig2) + res.Sig2_i, S1 = pp().value(run::Phase_Slot::Sig1) + res.Sig1_i, S0 = pp().value(run::Phase_Slot::Sig0) + res.Sig0_i;
    G2 = pp().value(run::Phase_Slot::Gam2) + res.Gamma2_i, G1 = pp().value(run::Phase_Slot::Gam1) + res.Gamma1_i, G0 = pp().value(run::Phase_Slot::Gam0) + res.Gamma0_i;
    if (code >= 8) {
      A0 = pp().value(run::Phase_Slot::Alph0) + res.Alpha0_i;
      A1 = pp().value(run::Phase_Slot::Alph1) + res.Alpha1_i;
      B0 = pp().value(run::Phase_Slot::Beta0) + res.Beta0_i;
      B1 = pp().value(run::Phase_Slot::Beta1) + res.Beta1_i;
      A0t = pp().value(run::Phase_Slot::Alph0t) + res.Alpha0t_i;
      B0t = pp().value(run::Phase_Slot::Beta0t) + res.Beta0t_i;
      A1t = pp().value(run::Phase_Slot::Alph1t) + res.Alpha1t_i;
      B1t = pp().value(run::Phase_Slot::Beta1t) + res.Beta1t_i;
    }
    Dtt1 = pat.Eff_Dtt1, Dtt2 = pat.Eff_Dtt2;
    hh = fr.h[0], kk = fr.h[1], ll = fr.h[2];
    Q = fr.Q;
    d = 1.0f / std::sqrt(Q), d2 = d * d;
    s2 = Q / 4.0f;
    slot = &fr.open_slot(rc, r);
  }

  // The axis term, w_a = Dtt1 d^2 a with a proportional to d; strain, size
  // and the hkl shift.
  void broadening() {
    const std::size_t ring = static_cast<std::size_t>(r % static_cast<int>(st.slots.size())) + 1;
    float a_ax = 0.0f;
    {
      const int t = ph().Axis_Term_Code;
      auto nz = [](float x) { return std::lround(x) != 0; };
      const run::Vec3F& cf = ph().Axis_Term_Coef;
      if (t == 1 && (nz(kk) || nz(ll))) a_ax = hh * cf[0] * cf[0] * d;
      if (t == 2 && (nz(ll) || nz(hh))) a_ax = kk * cf[1] * cf[1] * d;
      if (t == 3 && (nz(kk) || nz(hh))) a_ax = ll * cf[2] * cf[2] * d;
    }
    wa = Dtt1 * d2 * a_ax;
    const run::Vec3F& h = fr.h;
    S = physics::STRAIN(rc, p, r, h, phase, Q, fr.Qm, n > 0 ? &dS : nullptr);
    L = physics::Size_Broadening(rc, p, r, 1, h, phase, Q, fr.Qm, n > 0 ? &dSz : nullptr);
    Ts = physics::Peak_Shift_HKL(rc, p, r, 1, h, phase, d, Q, fr.Qm, n > 0 ? &dSh : nullptr);
    RS = std::sqrt(std::abs(S));
    hss = kFwhmPerSigma * RS;
    slot->hss = hss;
    if (w.HSS.allocated && ring <= w.HSS.data.size()) w.HSS(static_cast<int>(ring)) = hss;
    xi = pp().value(run::Phase_Slot::LorStr);
  }

  void position_rise_decay() {
    const float zero_total = pat.value(run::Pattern_Slot::Zero) + res.Zero_i;
    const float base = Ts + w.SL_I(R, P) + dShift;
    switch (code) {
      case 10: {
        // Two pulses joined at a cross-over in 1/d.  The hkl shift and the
        // instrumental shift enter as for the other codes.
        Wc = pat.value(run::Pattern_Slot::Wcross) + res.wcross_i;
        Xc = pat.value(run::Pattern_Slot::Xcross) + res.xcross_i;
        const float u = Wc * (Xc - 1.0f / d);
        nx = 0.5f * orbelin::math::Erfc_Sp(u);
        erfc_d = 0.5f * orbelin::math::Erfc_Deriv_Sp(u);  // dn/du
        Te = zero_total + Dtt1 * d;
        Tt = pat.value(run::Pattern_Slot::Ztherm) + res.Zerot_i + pat.Eff_Dtt1t * d - pat.Eff_Dtt2t / d;
        T = base + nx * Te + (1.0f - nx) * Tt;
        const float dn_dd = erfc_d * Wc / d2;
        dT_dd = nx * Dtt1 + (1.0f - nx) * (pat.Eff_Dtt1t + pat.Eff_Dtt2t / d2) + (Te - Tt) * dn_dd;
        const float ae = A0 + A1 * d, at = A0t - A1t / d, be = B0 + B1 * d, bt = B0t - B1t / d;
        Dalpha = at * (1.0f - nx) + ae * nx;
        Dbeta = bt * (1.0f - nx) + be * nx;
        alpha = Dalpha != 0.0f ? 1.0f / Dalpha : 0.0f;
        beta = Dbeta != 0.0f ? 1.0f / Dbeta : 0.0f;
        da_dd = -alpha * alpha * (A1t / d2 * (1.0f - nx) + A1 * nx + (ae - at) * dn_dd);
        db_dd = -beta * beta * (B1t / d2 * (1.0f - nx) + B1 * nx + (be - bt) * dn_dd);
        break;
      }
      case 9:
        alpha = A0 + A1 / d + w.ALFI(R, P);
        beta = B0 + B1 / (d2 * d2) + w.BETI(R, P);
        T = base + Dtt1 * d;
        dT_dd = Dtt1;
        da_dd = -A1 / d2;
        db_dd = -4.0f * B1 / (d2 * d2 * d);
        break;
      case 13: {
        lambda = pat.value(run::Pattern_Slot::TOF_2Theta) * d;
        const float den = A0 + A1 * lambda;
        alpha_p = den != 0.0f ? 1.0f / den : 0.0f;
        beta_p = B0 != 0.0f ? 1.0f / B0 : 0.0f;
        alpha = alpha_p + w.ALFI(R, P);
        beta = beta_p + w.BETI(R, P);
        T = base + Dtt1 * d;
        dT_dd = Dtt1;
        da_dd = -alpha_p * alpha_p * A1 * pat.value(run::Pattern_Slot::TOF_2Theta);
        break;
      }
      case 7:
        T = base + Dtt1 * d;
        dT_dd = Dtt1;
        break;
      default:
        T = w.REFS(R, run::Refs_Column::Position, P);
        break;
    }
    // Codes 7, 9 and 13 store the position without Zero and the Dtt2 term,
    // which the sum adds; their derivatives by d include it.
    if (code != 10) dT_dd += 2.0f * Dtt2 * d;
    w.REFS(R, run::Refs_Column::Position, P) = T;
    w.REFS(R, run::Refs_Column::Spacing, P) = d;
    w.REFS(R, run::Refs_Column::Alpha, P) = alpha;
    w.REFS(R, run::Refs_Column::Beta, P) = beta;
  }

  // The Gaussian variance and the Lorentzian width; a negative one is
  // fixed, with a message.
  void widths() {
    lcoef = dY + L + G2, gcoef = G1 + pp().value(run::Phase_Slot::LStr) + xi * hss;
    gamma = dHL + G0 + lcoef * d2 + gcoef * d + w.CCI(R, P);
    c2 = dU + S1 + (S2 + pp().value(run::Phase_Slot::Z1)) * d2 + (1.0f - xi) * (1.0f - xi) * S;
    sig2 = dHG2 + w.GGI(R, P) + S0 + wa * wa / kEightLn2 + c2 * d2;
    const float tof = w.REFS(R, run::Refs_Column::Position, P);
    Width_Fixes& fixes = st.fixes(p);
    if (sig2 < 0.0f) {
      width_message(rc, " => Square of Gaussian-FWHM <0 :", sig2, phase, tof, " Fixing to HG=1.0e-10");
      Note_Width_Fix(fixes.gauss, sig2, phase, tof, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
        const float d4 = d2 * d2, Z1 = pp().value(run::Phase_Slot::Z1);
        Add_Width_Term(t, "Sig-2*d^4", S2 * d4);
        Add_Width_Term(t, "Z1*d^4", Z1 * d4);
        Add_Width_Term(t, "Sig-1*d^2", S1 * d2);
        Add_Width_Term(t, "Sig-0", S0);
        Add_Width_Term(t, "strain", (1.0f - xi) * (1.0f - xi) * S * d2);
        Add_Width_Term(t, "axis term", wa * wa / kEightLn2);
        Add_Width_Term(t, "D-HG^2", dHG2);
        Add_Width_Term(t, "Del_U*d^2", dU * d2);
        Add_Width_Term(t, "sigma^2 table of the resolution file", w.GGI(R, P));
        Add_Width_Parameter(par, "Sig-2", pp().value(run::Phase_Slot::Sig2), res.Sig2_i);
        Add_Width_Parameter(par, "Z1", Z1);
        Add_Width_Parameter(par, "Sig-1", pp().value(run::Phase_Slot::Sig1), res.Sig1_i);
        Add_Width_Parameter(par, "Sig-0", pp().value(run::Phase_Slot::Sig0), res.Sig0_i);
        Add_Width_Parameter(par, "strain variance", S);
        Add_Width_Parameter(par, "D-HG^2", dHG2);
        Add_Width_Parameter(par, "Del_U", dU);
        Add_Width_Parameter(par, "sigma^2 table of the resolution file", 0.0f, w.GGI(R, P));
      });
      g_flag = true;
      w.HALFG(R, P) = 1.0e-10f;
    } else {
      w.HALFG(R, P) = sig2;
    }
    if (gamma < 0.0f) {
      width_message(rc, " => Lorentzian-FWHM <0 :", gamma, phase, tof, " Fixing to HL=1.0e-10");
      Note_Width_Fix(fixes.lorentz, gamma, phase, tof, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
        const float lstr = pp().value(run::Phase_Slot::LStr);
        Add_Width_Term(t, "Gam-2*d^2", G2 * d2);
        Add_Width_Term(t, "size", L * d2);
        Add_Width_Term(t, "Del_Y*d^2", dY * d2);
        Add_Width_Term(t, "Gam-1*d", G1 * d);
        Add_Width_Term(t, "LStr*d", lstr * d);
        Add_Width_Term(t, "strain", xi * hss * d);
        Add_Width_Term(t, "Gam-0", G0);
        Add_Width_Term(t, "D-HL", dHL);
        Add_Width_Term(t, "gamma table of the resolution file", w.CCI(R, P));
        Add_Width_Parameter(par, "Gam-2", pp().value(run::Phase_Slot::Gam2), res.Gamma2_i);
        Add_Width_Parameter(par, "size term", L);
        Add_Width_Parameter(par, "Gam-1", pp().value(run::Phase_Slot::Gam1), res.Gamma1_i);
        Add_Width_Parameter(par, "LStr", lstr);
        Add_Width_Parameter(par, "Gam-0", pp().value(run::Phase_Slot::Gam0), res.Gamma0_i);
        Add_Width_Parameter(par, "D-HL", dHL);
        Add_Width_Parameter(par, "Del_Y", dY);
        Add_Width_Parameter(par, "gamma table of the resolution file", 0.0f, w.CCI(R, P));
      });
      l_flag = true;
      w.HALFL(R, P) = 1.0e-10f;
    } else {
      w.HALFL(R, P) = gamma;
    }
    const float HG = kFwhmPerSigma * std::sqrt(w.HALFG(R, P));
    float H = HG, eta = 0.0f;
    if (gamma > 0.001f) physics::TCH_FWHM_Eta(HG, gamma, H, eta);
    w.GAM(R, P) = eta;
    w.REFS(R, run::Refs_Column::Width, P) = H;
  }

  void add(const run::Param_Slot& s, Chain_Class kind, float v) const { Entry_Sink{rc, *slot, n}(s, kind, v); }
  void add_sig(const run::Param_Slot& s, float v) const {
    if (sig2 >= 0.0f) add(s, Chain_Class::hg2, v);
  }
  void add_gam(const run::Param_Slot& s, float v) const {
    if (gamma >= 0.0f) add(s, Chain_Class::hl, v);
  }

  // A parameter that moves d by dd: every quantity that depends on d.
  void add_d(const run::Param_Slot& s, float dd) const {
    const float dsig_dd = 2.0f * d * c2 + 2.0f * (S2 + pp().value(run::Phase_Slot::Z1)) * d2 * d + 6.0f * wa * wa / (kEightLn2 * d);
    const float dgam_dd = 2.0f * d * lcoef + gcoef;
    const float e = I * dd;
    add(s, Chain_Class::pos, e * dT_dd);
    add_sig(s, e * dsig_dd);
    add_gam(s, e * dgam_dd);
    add(s, Chain_Class::alpha, e * da_dd);
    add(s, Chain_Class::beta, e * db_dd);
    if (code == 13 && d > 0.0f) add(s, Chain_Class::kappa, e * 2.0f * (pp().value(run::Phase_Slot::Beta1) + res.Beta1_i) / d);
  }

  void derivative_entries() {
    if (pp().value(run::Phase_Slot::Scale) != 0.0f) add(pp().slot(run::Phase_Slot::Scale), Chain_Class::intensity, I / pp().value(run::Phase_Slot::Scale));
    // Cell: dd/dQ = -d^3/2.
    const float dd_dQ = -0.5f * d2 * d;
    add_d(pp().slot(run::Phase_Slot::Cell_A), dd_dQ * hh * hh);
    add_d(pp().slot(run::Phase_Slot::Cell_B), dd_dQ * kk * kk);
    add_d(pp().slot(run::Phase_Slot::Cell_C), dd_dQ * ll * ll);
    add_d(pp().slot(run::Phase_Slot::Cell_D), dd_dQ * kk * ll);
    add_d(pp().slot(run::Phase_Slot::Cell_E), dd_dQ * hh * ll);
    add_d(pp().slot(run::Phase_Slot::Cell_F), dd_dQ * hh * kk);
    fr.vector_components(n, [&](const run::Param_Slot& sl, float dq) { add_d(sl, dd_dQ * dq); });
    instrument_entries();
    // Shifts.
    if (has_special) add(pp().special(k0, run::Special_Term::Shift), Chain_Class::pos, I);
    if (ph().ModS != 0) {
      const std::vector<run::Phase_Slot> sh = physics::Shift_Derivative_Slots(ph());
      for (std::size_t j = 0; j < sh.size() && j < dSh.size(); ++j) add(pp().slot(sh[j]), Chain_Class::pos, I * dSh[j]);
    }
    pulse_entries();
    width_entries();
    Gather_Intensity_Entries(rc, *slot, n);
    Spread_Entries_By_Parameter(*slot);
  }

  // The instrument constants.
  void instrument_entries() const {
    if (code == 10) {
      add(pat.slot(run::Pattern_Slot::Zero), Chain_Class::pos, I * nx);
      add(pat.slot(run::Pattern_Slot::Dtt1), Chain_Class::pos, I * nx * d);
      add(pat.slot(run::Pattern_Slot::Ztherm), Chain_Class::pos, I * (1.0f - nx));
      add(pat.slot(run::Pattern_Slot::Dtt1t), Chain_Class::pos, I * (1.0f - nx) * d);
      add(pat.slot(run::Pattern_Slot::Dtt2t), Chain_Class::pos, -I * (1.0f - nx) / d);
      // x-cross and Width move the cross-over, and with it the position and
      // both constants.
      const float ae = A0 + A1 * d, at = A0t - A1t / d, be = B0 + B1 * d, bt = B0t - B1t / d;
      auto add_n = [&](const run::Param_Slot& s, float dn) {
        add(s, Chain_Class::pos, I * (Te - Tt) * dn);
        add(s, Chain_Class::alpha, -I * alpha * alpha * (ae - at) * dn);
        add(s, Chain_Class::beta, -I * beta * beta * (be - bt) * dn);
      };
      add_n(pat.slot(run::Pattern_Slot::Xcross), erfc_d * Wc);
      add_n(pat.slot(run::Pattern_Slot::Wcross), erfc_d * (Xc - 1.0f / d));
    } else {
      add(pat.slot(run::Pattern_Slot::Zero), Chain_Class::pos, I);
      add(pat.slot(run::Pattern_Slot::Dtt1), Chain_Class::pos, I * d);
      add(pat.slot(run::Pattern_Slot::Dtt2), Chain_Class::pos, I * d2);
    }
    // Dtt1 also scales the axis term and the strain (whose factor goes with
    // Dtt1 squared).
    if (Dtt1 != 0.0f) {
      add_sig(pat.slot(run::Pattern_Slot::Dtt1), I * (2.0f * wa * wa / kEightLn2 + 2.0f * (1.0f - xi) * (1.0f - xi) * S * d2) / Dtt1);
      add_gam(pat.slot(run::Pattern_Slot::Dtt1), I * xi * hss * d / Dtt1);
    }
  }

  // The rise and decay of the pulse by the profile code.
  void pulse_entries() const {
    switch (code) {
      case 9:
        add(pp().slot(run::Phase_Slot::Alph0), Chain_Class::alpha, I);
        add(pp().slot(run::Phase_Slot::Beta0), Chain_Class::beta, I);
        add(pp().slot(run::Phase_Slot::Alph1), Chain_Class::alpha, I / d);
        add(pp().slot(run::Phase_Slot::Beta1), Chain_Class::beta, I / (d2 * d2));
        break;
      case 13:
        // Exact with the instrumental list's ALFI and BETI: their parts do not
        // depend on the parameters.
        add(pp().slot(run::Phase_Slot::Alph0), Chain_Class::alpha, -I * alpha_p * alpha_p);
        add(pp().slot(run::Phase_Slot::Alph1), Chain_Class::alpha, -I * lambda * alpha_p * alpha_p);
        add(pp().slot(run::Phase_Slot::Beta0), Chain_Class::beta, -I * beta_p * beta_p);
        add(pp().slot(run::Phase_Slot::Beta1), Chain_Class::kappa, I);
        break;
      case 10: {
        const float a2 = alpha * alpha, b2 = beta * beta;
        add(pp().slot(run::Phase_Slot::Alph0), Chain_Class::alpha, -a2 * nx * I);
        add(pp().slot(run::Phase_Slot::Alph1), Chain_Class::alpha, -a2 * nx * I * d);
        add(pp().slot(run::Phase_Slot::Beta0), Chain_Class::beta, -b2 * nx * I);
        add(pp().slot(run::Phase_Slot::Beta1), Chain_Class::beta, -b2 * nx * I * d);
        add(pp().slot(run::Phase_Slot::Alph0t), Chain_Class::alpha, -a2 * (1.0f - nx) * I);
        add(pp().slot(run::Phase_Slot::Alph1t), Chain_Class::alpha, a2 * (1.0f - nx) * I / d);
        add(pp().slot(run::Phase_Slot::Beta0t), Chain_Class::beta, -b2 * (1.0f - nx) * I);
        add(pp().slot(run::Phase_Slot::Beta1t), Chain_Class::beta, b2 * (1.0f - nx) * I / d);
        break;
      }
      default:
        break;
    }
  }

  // The Gaussian variance, the Lorentzian width, strain and size.
  void width_entries() const {
    run::Phase_Pattern_Record& q = pp();
    const float d4 = d2 * d2;
    add_sig(q.slot(run::Phase_Slot::Sig2), I * d4);
    add_sig(q.slot(run::Phase_Slot::Sig1), I * d2);
    add_sig(q.slot(run::Phase_Slot::Sig0), I);
    add_sig(q.slot(run::Phase_Slot::Z1), I * d4);
    if (has_special) {
      add_sig(q.special(k0, run::Special_Term::D_HG2), I);
      add_sig(q.special(k0, run::Special_Term::Del_U), I * d2);
      add_gam(q.special(k0, run::Special_Term::D_HL), I);
      add_gam(q.special(k0, run::Special_Term::Del_Y), I * d2);
    }
    add_gam(q.slot(run::Phase_Slot::Gam2), I * d2);
    add_gam(q.slot(run::Phase_Slot::Gam1), I * d);
    add_gam(q.slot(run::Phase_Slot::Gam0), I);
    add_gam(q.slot(run::Phase_Slot::LStr), I * d);
    // Strain through both widths, and its Lorentzian fraction.
    const float sgn = S < 0.0f ? -1.0f : 1.0f;
    for (int j = 0; j < 15; ++j) {
      const float ds = dS[static_cast<std::size_t>(j)];
      if (ds == 0.0f) continue;
      add_sig(q.slot(run::Phase_Slot::Strain + j), I * (1.0f - xi) * (1.0f - xi) * d2 * ds);
      if (RS > 0.0f) add_gam(q.slot(run::Phase_Slot::Strain + j), I * xi * d * 0.5f * kFwhmPerSigma * sgn * ds / RS);
    }
    add_gam(q.slot(run::Phase_Slot::LorStr), I * hss * d);
    add_sig(q.slot(run::Phase_Slot::LorStr), -2.0f * I * (1.0f - xi) * S * d2);
    // Size.
    if (ph().Size_Model != 0 || ph().Str == 2 || ph().Str == 3)
      for (int j = 0; j < 9; ++j) add_gam(q.slot(run::Phase_Slot::Size + j), I * d2 * dSz[static_cast<std::size_t>(j)]);
  }
};

}  // namespace

void Calc_Reflections_TOF(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  TOF_Reflection(rc, r, p, g_flag, l_flag).calculate();
}

}  // namespace engine::profile
