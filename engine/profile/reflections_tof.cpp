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
#include "engine/model/flag_codes.h"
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

// The reflection being calculated: its row, pattern, frame, phase and
// profile code.
struct Tof_Row {
  Run_Context& rc;
  const int r, p;
  run::Work_Arrays& w;
  Profile_State& st;
  const std::size_t R, P;
  const int n;
  Reflection_Frame& fr;
  const model::Pattern_Record& pat;
  const data::Resolution_Data& res;
  const int phase;
  model::Phase_Pattern_Record& pp;
  const model::Phase_Record& ph;
  const int code;
  const float Dtt1, Dtt2;

  Tof_Row(Run_Context& rc_, int r_, int p_, Profile_State& st_, const data::Resolution_Data& res_,
          Reflection_Frame& fr_)
      : rc(rc_), r(r_), p(p_), w(rc_.Arrays), st(st_), R(static_cast<std::size_t>(r_)),
        P(static_cast<std::size_t>(p_)), n(st_.n), fr(fr_), pat(rc_.Model.pattern(p_)), res(res_), phase(fr_.phase), pp(*fr_.pp), ph(*fr_.ph), code(pp.Npr),
        Dtt1(pat.Eff_Dtt1), Dtt2(pat.Eff_Dtt2) {}
};

// The width parameters, refinable plus instrumental parts.
struct Width_Params {
  float S2 = 0.0f, S1 = 0.0f, S0 = 0.0f, G2 = 0.0f, G1 = 0.0f, G0 = 0.0f;
};

// The rise and decay parameters of the pulse, refinable plus instrumental
// parts (codes 8 and above).
struct Pulse_Params {
  float A0 = 0.0f, A1 = 0.0f, B0 = 0.0f, B1 = 0.0f, A0t = 0.0f, A1t = 0.0f, B0t = 0.0f, B1t = 0.0f;
};

// The indices, Q = 1/d^2, d, d^2 and s^2 = Q/4.
struct Tof_Spacing {
  float hh = 0.0f, kk = 0.0f, ll = 0.0f, Q = 0.0f, d = 0.0f, d2 = 0.0f, s2 = 0.0f;
};

// The axis term, strain, size and hkl shift, with their derivatives.
struct Tof_Broadening {
  float wa = 0.0f, S = 0.0f, L = 0.0f, Ts = 0.0f, RS = 0.0f, hss = 0.0f, xi = 0.0f;
  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
};

// Position, rise and decay; dT/dd, dalpha/dd, dbeta/dd for the parameters
// that move d; the cross-over of code 10 and the pulse terms of code 13.
struct Tof_Pulse {
  float T = 0.0f, alpha = 0.0f, beta = 0.0f;
  float dT_dd = 0.0f, da_dd = 0.0f, db_dd = 0.0f;
  float nx = 1.0f, Te = 0.0f, Tt = 0.0f, erfc_d = 0.0f, Wc = 0.0f, Xc = 0.0f;
  float lambda = 0.0f, alpha_p = 0.0f, beta_p = 0.0f;
};

// The Gaussian variance and the Lorentzian width, with their coefficients.
struct Tof_Widths {
  float lcoef = 0.0f, gcoef = 0.0f, gamma = 0.0f, c2 = 0.0f, sig2 = 0.0f;
};

Width_Params width_params(const Tof_Row& t) {
  const model::Phase_Pattern_Record& pp = t.pp;
  const data::Resolution_Data& res = t.res;
  Width_Params wp;
  wp.S2 = pp.value(model::Phase_Slot::Sig2) + res.Sig2_i, wp.S1 = pp.value(model::Phase_Slot::Sig1) + res.Sig1_i,
  wp.S0 = pp.value(model::Phase_Slot::Sig0) + res.Sig0_i;
  wp.G2 = pp.value(model::Phase_Slot::Gam2) + res.Gamma2_i, wp.G1 = pp.value(model::Phase_Slot::Gam1) + res.Gamma1_i,
  wp.G0 = pp.value(model::Phase_Slot::Gam0) + res.Gamma0_i;
  return wp;
}

Pulse_Params pulse_params(const Tof_Row& t) {
  const model::Phase_Pattern_Record& pp = t.pp;
  const data::Resolution_Data& res = t.res;
  Pulse_Params pu;
  if (t.code >= 8) {
    pu.A0 = pp.value(model::Phase_Slot::Alph0) + res.Alpha0_i;
    pu.A1 = pp.value(model::Phase_Slot::Alph1) + res.Alpha1_i;
    pu.B0 = pp.value(model::Phase_Slot::Beta0) + res.Beta0_i;
    pu.B1 = pp.value(model::Phase_Slot::Beta1) + res.Beta1_i;
    pu.A0t = pp.value(model::Phase_Slot::Alph0t) + res.Alpha0t_i;
    pu.B0t = pp.value(model::Phase_Slot::Beta0t) + res.Beta0t_i;
    pu.A1t = pp.value(model::Phase_Slot::Alph1t) + res.Alpha1t_i;
    pu.B1t = pp.value(model::Phase_Slot::Beta1t) + res.Beta1t_i;
  }
  return pu;
}

Tof_Spacing spacing(const Reflection_Frame& fr) {
  Tof_Spacing sp;
  sp.hh = fr.h[0], sp.kk = fr.h[1], sp.ll = fr.h[2];
  sp.Q = fr.Q;
  sp.d = 1.0f / std::sqrt(sp.Q), sp.d2 = sp.d * sp.d;
  sp.s2 = sp.Q / 4.0f;
  return sp;
}

// The axis term, w_a = Dtt1 d^2 a with a proportional to d; strain, size
// and the hkl shift.
Tof_Broadening broadening(const Tof_Row& t, const Tof_Spacing& sp, Reflection_Slot& slot) {
  Tof_Broadening b;
  const std::size_t ring = static_cast<std::size_t>(t.r % static_cast<int>(t.st.slots.size())) + 1;
  const float d = sp.d;
  b.wa = t.Dtt1 * sp.d2 * t.fr.axis_term(d);
  const orbelin::Vec3F& h = t.fr.h;
  const bool derivs = t.n > 0;
  b.S = physics::STRAIN(t.rc, t.p, t.r, h, t.phase, sp.Q, t.fr.Qm, derivs ? &b.dS : nullptr);
  b.L = physics::Size_Broadening(t.rc, t.p, t.r, 1, h, t.phase, sp.Q, t.fr.Qm, derivs ? &b.dSz : nullptr);
  b.Ts = physics::Peak_Shift_HKL(t.rc, t.p, t.r, 1, h, t.phase, d, sp.Q, t.fr.Qm, derivs ? &b.dSh : nullptr);
  b.RS = std::sqrt(std::abs(b.S));
  b.hss = kFwhmPerSigma * b.RS;
  slot.hss = b.hss;
  if (t.w.HSS.allocated && ring <= t.w.HSS.data.size()) t.w.HSS(static_cast<int>(ring)) = b.hss;
  b.xi = t.pp.value(model::Phase_Slot::LorStr);
  return b;
}

// Code 10: two pulses joined at a cross-over in 1/d.  The hkl shift and
// the instrumental shift (in `base`) enter as for the other codes.
void crossover_pulse(const Tof_Row& t, const Pulse_Params& pu, const Tof_Spacing& sp, float base, Tof_Pulse& o) {
  const model::Pattern_Record& pat = t.pat;
  const float zero_total = pat.value(model::Pattern_Slot::Zero) + t.res.Zero_i;
  const float d = sp.d, d2 = sp.d2, Dtt1 = t.Dtt1;
  o.Wc = pat.value(model::Pattern_Slot::Wcross) + t.res.wcross_i;
  o.Xc = pat.value(model::Pattern_Slot::Xcross) + t.res.xcross_i;
  const float u = o.Wc * (o.Xc - 1.0f / d);
  const float nx = o.nx = 0.5f * orbelin::math::Erfc_Sp(u);
  o.erfc_d = 0.5f * orbelin::math::Erfc_Deriv_Sp(u);  // dn/du
  o.Te = zero_total + Dtt1 * d;
  o.Tt = pat.value(model::Pattern_Slot::Ztherm) + t.res.Zerot_i + pat.Eff_Dtt1t * d - pat.Eff_Dtt2t / d;
  o.T = base + nx * o.Te + (1.0f - nx) * o.Tt;
  const float dn_dd = o.erfc_d * o.Wc / d2;
  o.dT_dd = nx * Dtt1 + (1.0f - nx) * (pat.Eff_Dtt1t + pat.Eff_Dtt2t / d2) + (o.Te - o.Tt) * dn_dd;
  const float ae = pu.A0 + pu.A1 * d, at = pu.A0t - pu.A1t / d, be = pu.B0 + pu.B1 * d, bt = pu.B0t - pu.B1t / d;
  const float Dalpha = at * (1.0f - nx) + ae * nx;
  const float Dbeta = bt * (1.0f - nx) + be * nx;
  o.alpha = Dalpha != 0.0f ? 1.0f / Dalpha : 0.0f;
  o.beta = Dbeta != 0.0f ? 1.0f / Dbeta : 0.0f;
  o.da_dd = -o.alpha * o.alpha * (pu.A1t / d2 * (1.0f - nx) + pu.A1 * nx + (ae - at) * dn_dd);
  o.db_dd = -o.beta * o.beta * (pu.B1t / d2 * (1.0f - nx) + pu.B1 * nx + (be - bt) * dn_dd);
}

Tof_Pulse position_rise_decay(const Tof_Row& t, const Pulse_Params& pu, const Special_Terms& spc,
                              const Tof_Spacing& sp, const Tof_Broadening& b) {
  run::Work_Arrays& w = t.w;
  const std::size_t R = t.R, P = t.P;
  const float d = sp.d, d2 = sp.d2, Dtt1 = t.Dtt1;
  const float base = b.Ts + w.SL_I(R, P) + spc.dShift;
  Tof_Pulse o;
  switch (t.code) {
    case 10:
      crossover_pulse(t, pu, sp, base, o);
      break;
    case 9:
      o.alpha = pu.A0 + pu.A1 / d + w.ALFI(R, P);
      o.beta = pu.B0 + pu.B1 / (d2 * d2) + w.BETI(R, P);
      o.T = base + Dtt1 * d;
      o.dT_dd = Dtt1;
      o.da_dd = -pu.A1 / d2;
      o.db_dd = -4.0f * pu.B1 / (d2 * d2 * d);
      break;
    case 13: {
      o.lambda = t.pat.value(model::Pattern_Slot::TOF_2Theta) * d;
      const float den = pu.A0 + pu.A1 * o.lambda;
      o.alpha_p = den != 0.0f ? 1.0f / den : 0.0f;
      o.beta_p = pu.B0 != 0.0f ? 1.0f / pu.B0 : 0.0f;
      o.alpha = o.alpha_p + w.ALFI(R, P);
      o.beta = o.beta_p + w.BETI(R, P);
      o.T = base + Dtt1 * d;
      o.dT_dd = Dtt1;
      o.da_dd = -o.alpha_p * o.alpha_p * pu.A1 * t.pat.value(model::Pattern_Slot::TOF_2Theta);
      break;
    }
    case 7:
      o.T = base + Dtt1 * d;
      o.dT_dd = Dtt1;
      break;
    default:
      o.T = w.REFS(R, model::Refs_Column::Position, P);
      break;
  }
  // Codes 7, 9 and 13 store the position without Zero and the Dtt2 term,
  // which the sum adds; their derivatives by d include it.
  if (t.code != 10) o.dT_dd += 2.0f * t.Dtt2 * d;
  w.REFS(R, model::Refs_Column::Position, P) = o.T;
  w.REFS(R, model::Refs_Column::Spacing, P) = d;
  w.REFS(R, model::Refs_Column::Alpha, P) = o.alpha;
  w.REFS(R, model::Refs_Column::Beta, P) = o.beta;
  return o;
}

// A negative Gaussian variance: what made it up, for the message.
void note_gauss_fix(const Tof_Row& t, Width_Fixes& fixes, const Width_Params& wp, const Special_Terms& spc, const Tof_Spacing& sp,
                    const Tof_Broadening& b, float sig2, float tof) {
  const float d = sp.d, d2 = sp.d2, xi = b.xi, S = b.S, wa = b.wa;
  const model::Phase_Pattern_Record& pp = t.pp;
  const data::Resolution_Data& res = t.res;
  const float ggi = t.w.GGI(t.R, t.P);
  width_message(t.rc, " => Square of Gaussian-FWHM <0 :", sig2, t.phase, tof, " Fixing to HG=1.0e-10");
  Note_Width_Fix(fixes.gauss, sig2, t.phase, tof, d,
                 [&](std::vector<Width_Term>& terms, std::vector<Width_Term>& par) {
                   const float d4 = d2 * d2, Z1 = pp.value(model::Phase_Slot::Z1);
                   Add_Width_Term(terms, "Sig-2*d^4", wp.S2 * d4);
                   Add_Width_Term(terms, "Z1*d^4", Z1 * d4);
                   Add_Width_Term(terms, "Sig-1*d^2", wp.S1 * d2);
                   Add_Width_Term(terms, "Sig-0", wp.S0);
                   Add_Width_Term(terms, "strain", (1.0f - xi) * (1.0f - xi) * S * d2);
                   Add_Width_Term(terms, "axis term", wa * wa / kEightLn2);
                   Add_Width_Term(terms, "D-HG^2", spc.dHG2);
                   Add_Width_Term(terms, "Del_U*d^2", spc.dU * d2);
                   Add_Width_Term(terms, "sigma^2 table of the resolution file", ggi);
                   Add_Width_Parameter(par, "Sig-2", pp.value(model::Phase_Slot::Sig2), res.Sig2_i);
                   Add_Width_Parameter(par, "Z1", Z1);
                   Add_Width_Parameter(par, "Sig-1", pp.value(model::Phase_Slot::Sig1), res.Sig1_i);
                   Add_Width_Parameter(par, "Sig-0", pp.value(model::Phase_Slot::Sig0), res.Sig0_i);
                   Add_Width_Parameter(par, "strain variance", S);
                   Add_Width_Parameter(par, "D-HG^2", spc.dHG2);
                   Add_Width_Parameter(par, "Del_U", spc.dU);
                   Add_Width_Parameter(par, "sigma^2 table of the resolution file", 0.0f, ggi);
                 });
}

// A negative Lorentzian width: what made it up, for the message.
void note_lorentz_fix(const Tof_Row& t, Width_Fixes& fixes, const Width_Params& wp, const Special_Terms& spc, const Tof_Spacing& sp,
                      const Tof_Broadening& b, float gamma, float tof) {
  const float d = sp.d, d2 = sp.d2, xi = b.xi, L = b.L, hss = b.hss;
  const model::Phase_Pattern_Record& pp = t.pp;
  const data::Resolution_Data& res = t.res;
  const float cci = t.w.CCI(t.R, t.P);
  width_message(t.rc, " => Lorentzian-FWHM <0 :", gamma, t.phase, tof, " Fixing to HL=1.0e-10");
  Note_Width_Fix(fixes.lorentz, gamma, t.phase, tof, d,
                 [&](std::vector<Width_Term>& terms, std::vector<Width_Term>& par) {
                   const float lstr = pp.value(model::Phase_Slot::LStr);
                   Add_Width_Term(terms, "Gam-2*d^2", wp.G2 * d2);
                   Add_Width_Term(terms, "size", L * d2);
                   Add_Width_Term(terms, "Del_Y*d^2", spc.dY * d2);
                   Add_Width_Term(terms, "Gam-1*d", wp.G1 * d);
                   Add_Width_Term(terms, "LStr*d", lstr * d);
                   Add_Width_Term(terms, "strain", xi * hss * d);
                   Add_Width_Term(terms, "Gam-0", wp.G0);
                   Add_Width_Term(terms, "D-HL", spc.dHL);
                   Add_Width_Term(terms, "gamma table of the resolution file", cci);
                   Add_Width_Parameter(par, "Gam-2", pp.value(model::Phase_Slot::Gam2), res.Gamma2_i);
                   Add_Width_Parameter(par, "size term", L);
                   Add_Width_Parameter(par, "Gam-1", pp.value(model::Phase_Slot::Gam1), res.Gamma1_i);
                   Add_Width_Parameter(par, "LStr", lstr);
                   Add_Width_Parameter(par, "Gam-0", pp.value(model::Phase_Slot::Gam0), res.Gamma0_i);
                   Add_Width_Parameter(par, "D-HL", spc.dHL);
                   Add_Width_Parameter(par, "Del_Y", spc.dY);
                   Add_Width_Parameter(par, "gamma table of the resolution file", 0.0f, cci);
                 });
}

// The Gaussian variance and the Lorentzian width; a negative one is
// fixed, with a message.
Tof_Widths widths(const Tof_Row& t, const Width_Params& wp, const Special_Terms& spc, const Tof_Spacing& sp,
                  const Tof_Broadening& b, bool& g_flag, bool& l_flag) {
  run::Work_Arrays& w = t.w;
  const std::size_t R = t.R, P = t.P;
  const float d = sp.d, d2 = sp.d2;
  Tof_Widths o;
  o.lcoef = spc.dY + b.L + wp.G2, o.gcoef = wp.G1 + t.pp.value(model::Phase_Slot::LStr) + b.xi * b.hss;
  o.gamma = spc.dHL + wp.G0 + o.lcoef * d2 + o.gcoef * d + w.CCI(R, P);
  o.c2 = spc.dU + wp.S1 + (wp.S2 + t.pp.value(model::Phase_Slot::Z1)) * d2 + (1.0f - b.xi) * (1.0f - b.xi) * b.S;
  o.sig2 = spc.dHG2 + w.GGI(R, P) + wp.S0 + b.wa * b.wa / kEightLn2 + o.c2 * d2;
  const float tof = w.REFS(R, model::Refs_Column::Position, P);
  Width_Fixes& fixes = t.st.fixes(t.p);
  if (o.sig2 < 0.0f) {
    note_gauss_fix(t, fixes, wp, spc, sp, b, o.sig2, tof);
    g_flag = true;
    w.HALFG(R, P) = 1.0e-10f;
  } else {
    w.HALFG(R, P) = o.sig2;
  }
  if (o.gamma < 0.0f) {
    note_lorentz_fix(t, fixes, wp, spc, sp, b, o.gamma, tof);
    l_flag = true;
    w.HALFL(R, P) = 1.0e-10f;
  } else {
    w.HALFL(R, P) = o.gamma;
  }
  const float HG = kFwhmPerSigma * std::sqrt(w.HALFG(R, P));
  float H = HG, eta = 0.0f;
  if (o.gamma > 0.001f) physics::TCH_FWHM_Eta(HG, o.gamma, H, eta);
  w.GAM(R, P) = eta;
  w.REFS(R, model::Refs_Column::Width, P) = H;
  return o;
}

// Files the entries of the slot; those of a width only when that width
// was not fixed.
struct Tof_Adder {
  Entry_Sink sink;
  bool sig_ok, gam_ok;
  void operator()(const model::Param_Slot& s, Chain_Class kind, float v) const { sink(s, kind, v); }
  void sig(const model::Param_Slot& s, float v) const {
    if (sig_ok) sink(s, Chain_Class::hg2, v);
  }
  void gam(const model::Param_Slot& s, float v) const {
    if (gam_ok) sink(s, Chain_Class::hl, v);
  }
};

// How the quantities move with d, for a parameter that moves d by dd: the
// position, both widths, the rise and decay, and the kappa of code 13.
struct D_Slopes {
  float I = 0.0f, pos = 0.0f, sig = 0.0f, gam = 0.0f, alpha = 0.0f, beta = 0.0f;
  bool kappa = false;
  float beta1 = 0.0f, d = 0.0f;  // Beta1 with its instrumental part, and d (code 13)
};

D_Slopes d_slopes(const Tof_Row& t, const Width_Params& wp, const Tof_Spacing& sp, const Tof_Broadening& b,
                  const Tof_Pulse& pu, const Tof_Widths& wd, float I) {
  const float d = sp.d, d2 = sp.d2;
  D_Slopes o;
  o.I = I;
  o.pos = pu.dT_dd;
  o.sig = 2.0f * d * wd.c2 + 2.0f * (wp.S2 + t.pp.value(model::Phase_Slot::Z1)) * d2 * d +
          6.0f * b.wa * b.wa / (kEightLn2 * d);
  o.gam = 2.0f * d * wd.lcoef + wd.gcoef;
  o.alpha = pu.da_dd;
  o.beta = pu.db_dd;
  o.kappa = t.code == 13 && d > 0.0f;
  o.beta1 = t.pp.value(model::Phase_Slot::Beta1) + t.res.Beta1_i;
  o.d = d;
  return o;
}

// A parameter that moves d by dd: every quantity that depends on d.
void add_d(const Tof_Adder& add, const model::Param_Slot& s, const D_Slopes& k, float dd) {
  const float e = k.I * dd;
  add(s, Chain_Class::pos, e * k.pos);
  add.sig(s, e * k.sig);
  add.gam(s, e * k.gam);
  add(s, Chain_Class::alpha, e * k.alpha);
  add(s, Chain_Class::beta, e * k.beta);
  if (k.kappa) add(s, Chain_Class::kappa, e * 2.0f * k.beta1 / k.d);
}

// The instrument constants.
void instrument_entries(const Tof_Row& t, const Tof_Adder& add, const Pulse_Params& pa, const Tof_Spacing& sp,
                        const Tof_Broadening& b, const Tof_Pulse& pu, float I) {
  const model::Pattern_Record& pat = t.pat;
  const float d = sp.d, d2 = sp.d2, nx = pu.nx;
  if (t.code == 10) {
    add(pat.slot(model::Pattern_Slot::Zero), Chain_Class::pos, I * nx);
    add(pat.slot(model::Pattern_Slot::Dtt1), Chain_Class::pos, I * nx * d);
    add(pat.slot(model::Pattern_Slot::Ztherm), Chain_Class::pos, I * (1.0f - nx));
    add(pat.slot(model::Pattern_Slot::Dtt1t), Chain_Class::pos, I * (1.0f - nx) * d);
    add(pat.slot(model::Pattern_Slot::Dtt2t), Chain_Class::pos, -I * (1.0f - nx) / d);
    // x-cross and Width move the cross-over, and with it the position and
    // both constants.
    const float ae = pa.A0 + pa.A1 * d, at = pa.A0t - pa.A1t / d, be = pa.B0 + pa.B1 * d, bt = pa.B0t - pa.B1t / d;
    auto add_n = [&](const model::Param_Slot& s, float dn) {
      add(s, Chain_Class::pos, I * (pu.Te - pu.Tt) * dn);
      add(s, Chain_Class::alpha, -I * pu.alpha * pu.alpha * (ae - at) * dn);
      add(s, Chain_Class::beta, -I * pu.beta * pu.beta * (be - bt) * dn);
    };
    add_n(pat.slot(model::Pattern_Slot::Xcross), pu.erfc_d * pu.Wc);
    add_n(pat.slot(model::Pattern_Slot::Wcross), pu.erfc_d * (pu.Xc - 1.0f / d));
  } else {
    add(pat.slot(model::Pattern_Slot::Zero), Chain_Class::pos, I);
    add(pat.slot(model::Pattern_Slot::Dtt1), Chain_Class::pos, I * d);
    add(pat.slot(model::Pattern_Slot::Dtt2), Chain_Class::pos, I * d2);
  }
  // Dtt1 also scales the axis term and the strain (whose factor goes with
  // Dtt1 squared).
  const float Dtt1 = t.Dtt1, xi = b.xi, wa = b.wa;
  if (Dtt1 != 0.0f) {
    add.sig(pat.slot(model::Pattern_Slot::Dtt1),
            I * (2.0f * wa * wa / kEightLn2 + 2.0f * (1.0f - xi) * (1.0f - xi) * b.S * d2) / Dtt1);
    add.gam(pat.slot(model::Pattern_Slot::Dtt1), I * xi * b.hss * d / Dtt1);
  }
}

// The rise and decay of the pulse by the profile code.
void pulse_entries(const Tof_Row& t, const Tof_Adder& add, const Tof_Spacing& sp, const Tof_Pulse& pu, float I) {
  const model::Phase_Pattern_Record& pp = t.pp;
  const float d = sp.d, d2 = sp.d2, nx = pu.nx;
  switch (t.code) {
    case 9:
      add(pp.slot(model::Phase_Slot::Alph0), Chain_Class::alpha, I);
      add(pp.slot(model::Phase_Slot::Beta0), Chain_Class::beta, I);
      add(pp.slot(model::Phase_Slot::Alph1), Chain_Class::alpha, I / d);
      add(pp.slot(model::Phase_Slot::Beta1), Chain_Class::beta, I / (d2 * d2));
      break;
    case 13:
      // Exact with the instrumental list's ALFI and BETI: their parts do not
      // depend on the parameters.
      add(pp.slot(model::Phase_Slot::Alph0), Chain_Class::alpha, -I * pu.alpha_p * pu.alpha_p);
      add(pp.slot(model::Phase_Slot::Alph1), Chain_Class::alpha, -I * pu.lambda * pu.alpha_p * pu.alpha_p);
      add(pp.slot(model::Phase_Slot::Beta0), Chain_Class::beta, -I * pu.beta_p * pu.beta_p);
      add(pp.slot(model::Phase_Slot::Beta1), Chain_Class::kappa, I);
      break;
    case 10: {
      const float a2 = pu.alpha * pu.alpha, b2 = pu.beta * pu.beta;
      add(pp.slot(model::Phase_Slot::Alph0), Chain_Class::alpha, -a2 * nx * I);
      add(pp.slot(model::Phase_Slot::Alph1), Chain_Class::alpha, -a2 * nx * I * d);
      add(pp.slot(model::Phase_Slot::Beta0), Chain_Class::beta, -b2 * nx * I);
      add(pp.slot(model::Phase_Slot::Beta1), Chain_Class::beta, -b2 * nx * I * d);
      add(pp.slot(model::Phase_Slot::Alph0t), Chain_Class::alpha, -a2 * (1.0f - nx) * I);
      add(pp.slot(model::Phase_Slot::Alph1t), Chain_Class::alpha, a2 * (1.0f - nx) * I / d);
      add(pp.slot(model::Phase_Slot::Beta0t), Chain_Class::beta, -b2 * (1.0f - nx) * I);
      add(pp.slot(model::Phase_Slot::Beta1t), Chain_Class::beta, b2 * (1.0f - nx) * I / d);
      break;
    }
    default:
      break;
  }
}

// The Gaussian variance, the Lorentzian width, strain and size.
void width_entries(const Tof_Row& t, const Tof_Adder& add, const Special_Terms& spc, const Tof_Spacing& sp,
                   const Tof_Broadening& b, float I) {
  model::Phase_Pattern_Record& q = t.pp;
  const float d = sp.d, d2 = sp.d2, d4 = d2 * d2, xi = b.xi, S = b.S;
  add.sig(q.slot(model::Phase_Slot::Sig2), I * d4);
  add.sig(q.slot(model::Phase_Slot::Sig1), I * d2);
  add.sig(q.slot(model::Phase_Slot::Sig0), I);
  add.sig(q.slot(model::Phase_Slot::Z1), I * d4);
  if (spc.given) {
    add.sig(q.special(spc.k0, model::Special_Term::D_HG2), I);
    add.sig(q.special(spc.k0, model::Special_Term::Del_U), I * d2);
    add.gam(q.special(spc.k0, model::Special_Term::D_HL), I);
    add.gam(q.special(spc.k0, model::Special_Term::Del_Y), I * d2);
  }
  add.gam(q.slot(model::Phase_Slot::Gam2), I * d2);
  add.gam(q.slot(model::Phase_Slot::Gam1), I * d);
  add.gam(q.slot(model::Phase_Slot::Gam0), I);
  add.gam(q.slot(model::Phase_Slot::LStr), I * d);
  // Strain through both widths, and its Lorentzian fraction.
  const float sgn = S < 0.0f ? -1.0f : 1.0f;
  for (int j = 0; j < 15; ++j) {
    const float ds = b.dS[static_cast<std::size_t>(j)];
    if (ds == 0.0f) continue;
    add.sig(q.slot(model::Phase_Slot::Strain + j), I * (1.0f - xi) * (1.0f - xi) * d2 * ds);
    if (b.RS > 0.0f) add.gam(q.slot(model::Phase_Slot::Strain + j), I * xi * d * 0.5f * kFwhmPerSigma * sgn * ds / b.RS);
  }
  add.gam(q.slot(model::Phase_Slot::LorStr), I * b.hss * d);
  add.sig(q.slot(model::Phase_Slot::LorStr), -2.0f * I * (1.0f - xi) * S * d2);
  // Size.
  if (t.ph.Size_Model != 0 || t.ph.Str == model::str::General_Size || t.ph.Str == model::str::General_Size_Strain)
    for (int j = 0; j < 9; ++j) add.gam(q.slot(model::Phase_Slot::Size + j), I * d2 * b.dSz[static_cast<std::size_t>(j)]);
}

// The derivative entries of the reflection's slot.
void derivative_entries(const Tof_Row& t, Reflection_Slot& slot, const Width_Params& wp, const Pulse_Params& pa,
                        const Special_Terms& spc, const Tof_Spacing& sp, const Tof_Broadening& b,
                        const Tof_Pulse& pu, const Tof_Widths& wd, float I) {
  const model::Phase_Pattern_Record& pp = t.pp;
  const Tof_Adder add{Entry_Sink{t.rc, slot, t.n}, wd.sig2 >= 0.0f, wd.gamma >= 0.0f};
  if (pp.value(model::Phase_Slot::Scale) != 0.0f)
    add(pp.slot(model::Phase_Slot::Scale), Chain_Class::intensity, I / pp.value(model::Phase_Slot::Scale));
  // Cell: dd/dQ = -d^3/2.
  const D_Slopes k = d_slopes(t, wp, sp, b, pu, wd, I);
  const float dd_dQ = -0.5f * sp.d2 * sp.d;
  const float hh = sp.hh, kk = sp.kk, ll = sp.ll;
  add_d(add, pp.slot(model::Phase_Slot::Cell_A), k, dd_dQ * hh * hh);
  add_d(add, pp.slot(model::Phase_Slot::Cell_B), k, dd_dQ * kk * kk);
  add_d(add, pp.slot(model::Phase_Slot::Cell_C), k, dd_dQ * ll * ll);
  add_d(add, pp.slot(model::Phase_Slot::Cell_D), k, dd_dQ * kk * ll);
  add_d(add, pp.slot(model::Phase_Slot::Cell_E), k, dd_dQ * hh * ll);
  add_d(add, pp.slot(model::Phase_Slot::Cell_F), k, dd_dQ * hh * kk);
  t.fr.vector_components(t.n, [&](const model::Param_Slot& sl, float dq) { add_d(add, sl, k, dd_dQ * dq); });
  instrument_entries(t, add, pa, sp, b, pu, I);
  // Shifts.
  if (spc.given) add(pp.special(spc.k0, model::Special_Term::Shift), Chain_Class::pos, I);
  if (t.ph.ModS != 0) {
    const std::vector<model::Phase_Slot> sh = physics::Shift_Derivative_Slots(t.ph);
    for (std::size_t j = 0; j < sh.size() && j < b.dSh.size(); ++j)
      add(pp.slot(sh[j]), Chain_Class::pos, I * b.dSh[j]);
  }
  pulse_entries(t, add, sp, pu, I);
  width_entries(t, add, spc, sp, b, I);
  Gather_Intensity_Entries(t.rc, slot, t.n);
  Spread_Entries_By_Parameter(slot);
}

}  // namespace

// The quantities of one time-of-flight reflection: position, rise and
// decay of the pulse by the profile code, widths, F^2 and the derivative
// entries of its slot.
void Calc_Reflections_TOF(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  Profile_State& st = Profile(rc);
  const data::Resolution_Data& res = data::Pattern_Resolution(rc, p);
  Reflection_Frame fr;
  if (!fr.begin(rc, r, p, st.n)) return;
  const Tof_Row t(rc, r, p, st, res, fr);
  const Special_Terms spc = fr.special_terms(rc, r);
  const Width_Params wp = width_params(t);
  const Pulse_Params pa = pulse_params(t);
  const Tof_Spacing sp = spacing(fr);
  Reflection_Slot& slot = fr.open_slot(st, r);
  const Tof_Broadening b = broadening(t, sp, slot);
  const Tof_Pulse pu = position_rise_decay(t, pa, spc, sp, b);
  const Tof_Widths wd = widths(t, wp, spc, sp, b, g_flag, l_flag);
  float I = fr.structure_factor(rc, r, p, sp.s2, t.n);
  data::PO_TOF(rc, p, r, t.phase, sp.Q, sp.s2, fr.h, fr.Qm, I, t.n > 0 ? 1 : 0);
  st.reflections_calculated += 1;
  if (t.n == 0) return;
  derivative_entries(t, slot, wp, pa, spc, sp, b, pu, wd, I);
}

}  // namespace engine::profile
