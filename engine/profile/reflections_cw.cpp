// The quantities of one constant-wavelength reflection, formed once per
// cycle: position, widths, shape, F^2 with its correction, and the
// derivative entries of the reflection's ring-buffer slot.
//
// One set of steps serves the three constant-wavelength pairs.  The simple
// pair serves phases without strain or size models, of codes 5, 7 and 12,
// and forms F^2 of a phase of independent atoms with its own kernel; the
// pseudo-Voigt pair takes every reflection as one of code 7.  Terms that
// the run set-up does not exclude from a pair (the instrumental Gaussian
// width, the phase's own zero and displacements, the axis term, special
// reflections, hkl-dependent shifts) are kept, so that the pair gives the
// general calculator's results.
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/data/preferred_orientation.h"
#include "engine/model/flag_codes.h"
#include "engine/physics/broadening.h"
#include "engine/physics/widths.h"
#include "engine/profile/listing.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/reflection_frame.h"
#include "engine/structure_factors/simple_kernel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

constexpr float kDeg2T = 114.59155f;    // 360 / pi: radians of theta to degrees of 2theta
constexpr float kRadT = 0.0087266463f;  // pi / 360: degrees of 2theta to radians of theta

// The listing line of one reflection whose width is fixed.
void width_message(Run_Context& rc, const char* what, float tth, int phase, const char* fix) {
  if (std::ostream* out = Listing(rc))
    *out << what << orbelin::text::Write_F(tth, 10, 4) << " for phase no. "
         << orbelin::text::Write_I(phase, 3) << fix << '\n';
}

// The reflection being calculated: its row, pattern, frame and phase, the
// profile code it is calculated with (7 for every reflection of the
// pseudo-Voigt pair), its wavelength (1 or 2) and its place in the ring of
// the per-reflection tables (TANN, TANN2, HSS).
struct CW_Row {
  Run_Context& rc;
  const int r, p;
  run::Work_Arrays& w;
  Profile_State& st;
  const std::size_t R, P;
  const int n;
  const Reflection_Frame& fr;
  const model::Pattern_Record& pat;
  const int phase;
  model::Phase_Pattern_Record& pp;
  const model::Phase_Record& ph;
  const int code;
  const int lc;
  const std::size_t ring;

  CW_Row(Run_Context& rc_, int r_, int p_, Profile_State& st_, const Reflection_Frame& fr_,
         int code_)
      : rc(rc_),
        r(r_),
        p(p_),
        w(rc_.Arrays),
        st(st_),
        R(static_cast<std::size_t>(r_)),
        P(static_cast<std::size_t>(p_)),
        n(st_.n),
        fr(fr_),
        pat(rc_.Model.pattern(p_)),
        phase(fr_.phase),
        pp(*fr_.pp),
        ph(*fr_.ph),
        code(code_),
        lc(fr_.code.wavelength == 2 ? 2 : 1),
        ring(static_cast<std::size_t>(r_ % static_cast<int>(st_.slots.size())) + 1) {}
};

// The Gaussian width parameters of the reflection's wavelength (the second
// wavelength may have its own U, V, W, from kU on) and the size part IG.
struct CW_Width_Params {
  model::Phase_Slot kU = model::Phase_Slot::U;
  float U = 0.0f, V = 0.0f, W = 0.0f, IG = 0.0f;
};

// The real indices, the wavelength, (sin(theta)/lambda)^2 = s2, d and the
// functions of theta.
struct CW_Angles {
  float hh = 0.0f, kk = 0.0f, ll = 0.0f;
  float lambda = 0.0f, sin2 = 0.0f, s2 = 0.0f, cos2 = 0.0f, tan2 = 0.0f, d = 0.0f;
  float tant = 0.0f, theta = 0.0f, sint = 0.0f, cost = 0.0f, tan2t = 0.0f;
};

// The axis term of the Gaussian width (in degrees of 2theta), strain and
// size with their derivatives, the hkl shift's derivatives, the widths'
// inputs by code (Up, Xp, Yp), the stored position and whether the
// asymmetry applies there.
struct CW_Broadening {
  float A_ax = 0.0f, S = 0.0f, Fsz = 0.0f, xi = 0.0f, RS = 0.0f, Up = 0.0f, Xp = 0.0f, Yp = 0.0f,
        tth = 0.0f;
  bool asym = false;
  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
};

// The squared Gaussian width and the squared right-side width (code 11)
// as formed (a negative one is fixed in HALFG or HALFL only); the
// Lorentzian width of code 7 as stored (1e-10 for a negative one); the
// stored FWHM; whether the displaced position is at or below 90 degrees.
struct CW_Widths {
  bool low = false;
  float HG2 = 0.0f, HL = 0.0f, HR2 = 0.0f, H = 0.0f;
  bool HL_clamped = false;  // a negative Lorentzian width was set to 1e-10
};

// The derivatives of the widths and of the shape by theta and by the
// stored position, for the parameters that move them (cell, wavelength,
// shifts); dcot and dcot2 are -d(1/tan(theta))/dtheta and
// -d(1/tan(2 theta))/dtheta, the entries of dA per Asy parameter being
// -1/tan.
struct Theta_Slopes {
  float dHG2_dth = 0.0f, dHL_dth = 0.0f, dHR2_dth = 0.0f, deta_dt = 0.0f, detar_dt = 0.0f;
  float dcot = 0.0f, dcot2 = 0.0f;
};

CW_Width_Params width_params(const CW_Row& t) {
  CW_Width_Params wp;
  const bool own2 = t.lc == 2 && t.pat.Ratio_Negative;  // the second wavelength's U, V, W given
  wp.kU = own2 ? model::Phase_Slot::U2 : model::Phase_Slot::U;
  wp.U = t.pp.value(wp.kU), wp.V = t.pp.value(wp.kU + 1), wp.W = t.pp.value(wp.kU + 2);
  wp.IG = t.pp.value(model::Phase_Slot::GauSiz);
  return wp;
}

// The angles; none beyond the reach of the wavelength.
std::optional<CW_Angles> angles(const CW_Row& t) {
  CW_Angles a;
  a.hh = t.fr.h[0], a.kk = t.fr.h[1], a.ll = t.fr.h[2];
  const float Q = t.fr.Q;
  a.lambda = t.lc == 2 ? t.pat.Lambda2 : t.pat.Lambda1;
  a.sin2 = Q * a.lambda * a.lambda / 4.0f;
  if (!(a.sin2 <= 1.0f)) return std::nullopt;
  a.s2 = Q / 4.0f;
  a.cos2 = 1.0f - a.sin2;
  a.tan2 = a.sin2 / a.cos2;
  a.d = 1.0f / std::sqrt(Q);
  a.tant = std::sqrt(a.tan2);
  a.theta = std::atan(a.tant);
  a.sint = std::sin(a.theta), a.cost = std::cos(a.theta);
  a.tan2t = std::tan(2.0f * a.theta);
  return a;
}

// The reflection's ring-buffer slot, cleared for this calculation, with
// its code and tangents (also in TANN and TANN2).
Reflection_Slot& open_slot(const CW_Row& t, const CW_Angles& a) {
  Reflection_Slot& slot = t.fr.open_slot(t.st, t.r);
  slot.code = t.code;
  slot.tan_t = a.tant;
  slot.tan_2t = a.tan2t;
  if (t.w.TANN.allocated && t.ring <= t.w.TANN.data.size()) {
    t.w.TANN(static_cast<int>(t.ring)) = a.tant;
    t.w.TANN2(static_cast<int>(t.ring)) = a.tan2t;
  }
  return slot;
}

// The axis term, strain and size, the hkl shift and the stored position
// (with the spacing in REFS); the slot's strain width and asymmetry mark.
template <Pair K>
CW_Broadening broadening(const CW_Row& t, const CW_Width_Params& wp, const Special_Terms& spc,
                         const CW_Angles& a, Reflection_Slot& slot) {
  constexpr bool simple = K == Pair::simple;
  const Reflection_Frame& fr = t.fr;
  const model::Phase_Pattern_Record& pp = t.pp;
  const bool derivs = t.n > 0;
  CW_Broadening b;
  b.A_ax = kDeg2T * a.lambda * fr.axis_term(a.d) / a.cost;
  // The simple pair's phases have neither strain nor size models.
  if constexpr (!simple) {
    b.S = physics::STRAIN(t.rc, t.p, t.r, fr.h, t.phase, fr.Q, fr.Qm, derivs ? &b.dS : nullptr);
    b.Fsz = physics::Size_Broadening(t.rc, t.p, t.r, t.lc, fr.h, t.phase, fr.Q, fr.Qm,
                                     derivs ? &b.dSz : nullptr);
  }
  b.xi = pp.value(model::Phase_Slot::LorStr);
  b.RS = std::sqrt(std::abs(b.S));
  if (t.code == 7) {
    b.Up = wp.U + spc.dU + b.S * (1.0f - b.xi) * (1.0f - b.xi);
    slot.hss = b.RS;
    b.Xp = b.xi * b.RS + pp.value(model::Phase_Slot::X);
    b.Yp = spc.dY + b.Fsz + pp.value(model::Phase_Slot::Y);
  } else {
    b.Up = wp.U + b.S;
    slot.hss = 0.0f;
  }
  if (t.w.HSS.allocated && t.ring <= t.w.HSS.data.size())
    t.w.HSS(static_cast<int>(t.ring)) = slot.hss;
  const float Shv = !simple || t.ph.ModS != 0
                        ? physics::Peak_Shift_HKL(t.rc, t.p, t.r, t.lc, fr.h, t.phase, a.tant, fr.Q,
                                                  fr.Qm, derivs ? &b.dSh : nullptr)
                        : 0.0f;
  b.tth = spc.dShift + Shv + 2.0f * a.theta * 57.29578f;
  t.w.REFS(t.R, model::Refs_Column::Position, t.P) = b.tth;
  t.w.REFS(t.R, model::Refs_Column::Spacing, t.P) = a.d;
  b.asym = !(b.tth > t.pat.AsyLim);
  slot.asym = b.asym;
  return b;
}

// A negative square of the Gaussian width: the message, and what made it
// up for the width fixes.
template <Pair K>
void note_gauss_fix(const CW_Row& t, Width_Fixes& fixes, const CW_Width_Params& wp,
                    const Special_Terms& spc, const CW_Angles& a, const CW_Broadening& b,
                    const CW_Widths& wd) {
  constexpr bool general = K == Pair::general, simple = K == Pair::simple;
  const float ggi = t.w.GGI(t.R, t.P);
  width_message(t.rc, " => Square of FWHM(G) < 0 at 2theta: ", b.tth, t.phase,
                simple ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
  Note_Width_Fix(fixes.gauss, wd.HG2, t.phase, b.tth, a.d,
                 [&](std::vector<Width_Term>& terms, std::vector<Width_Term>& par) {
                   const float strain = b.Up - wp.U - spc.dU;
                   Add_Width_Term(terms, "U*tan^2", wp.U * a.tan2);
                   Add_Width_Term(terms, "Del_U*tan^2", spc.dU * a.tan2);
                   Add_Width_Term(terms, "strain*tan^2", strain * a.tan2);
                   Add_Width_Term(terms, "V*tan", wp.V * a.tant);
                   Add_Width_Term(terms, "W", wp.W);
                   Add_Width_Term(terms, "GauSiz/cos^2", wp.IG / a.cos2);
                   Add_Width_Term(terms, "resolution file", ggi);
                   Add_Width_Term(terms, "D-HG^2", spc.dHG2);
                   Add_Width_Term(terms, "axis term", b.A_ax * b.A_ax);
                   if (general && t.code == 11 && wd.low)
                     Add_Width_Term(terms, "S_L/tan^2", t.pp.value(model::Phase_Slot::S_L) / a.tan2);
                   const bool second = wp.kU != model::Phase_Slot::U;
                   Add_Width_Parameter(par, second ? "U-Lam2" : "U", wp.U);
                   Add_Width_Parameter(par, second ? "V-Lam2" : "V", wp.V);
                   Add_Width_Parameter(par, second ? "W-Lam2" : "W", wp.W);
                   Add_Width_Parameter(par, "GauSiz", wp.IG);
                   Add_Width_Parameter(par, "strain term", strain);
                   Add_Width_Parameter(par, "D-HG^2", spc.dHG2);
                   Add_Width_Parameter(par, "Del_U", spc.dU);
                   Add_Width_Parameter(par, "Gaussian width of the resolution file", 0.0f, ggi);
                 });
}

// A negative Lorentzian width: the message, and what made it up for the
// width fixes.
template <Pair K>
void note_lorentz_fix(const CW_Row& t, Width_Fixes& fixes, const Special_Terms& spc,
                      const CW_Angles& a, const CW_Broadening& b, float HL) {
  if constexpr (K == Pair::simple)
    width_message(t.rc, " => Lorentzian FWHM <0 at 2theta: ", b.tth, t.phase,
                  "  Fixing to HL=1.0e-10");
  else
    width_message(t.rc, " => Lorentzian FWHM < 0 at 2theta: ", b.tth, t.phase,
                  " -> Fixing to HL=1.0e-10");
  const float cci = t.w.CCI(t.R, t.P);
  Note_Width_Fix(fixes.lorentz, HL, t.phase, b.tth, a.d,
                 [&](std::vector<Width_Term>& terms, std::vector<Width_Term>& par) {
                   const float X = t.pp.value(model::Phase_Slot::X),
                               Y = t.pp.value(model::Phase_Slot::Y);
                   Add_Width_Term(terms, "X*tan", X * a.tant);
                   Add_Width_Term(terms, "strain*tan", (b.Xp - X) * a.tant);
                   Add_Width_Term(terms, "Y/cos", Y / a.cost);
                   Add_Width_Term(terms, "size/cos", b.Fsz / a.cost);
                   Add_Width_Term(terms, "Del_Y/cos", spc.dY / a.cost);
                   Add_Width_Term(terms, "D-HL", spc.dHL);
                   Add_Width_Term(terms, "resolution file", cci);
                   Add_Width_Parameter(par, "X", X);
                   Add_Width_Parameter(par, "Y", Y);
                   Add_Width_Parameter(par, "size term", b.Fsz);
                   Add_Width_Parameter(par, "D-HL", spc.dHL);
                   Add_Width_Parameter(par, "Del_Y", spc.dY);
                   Add_Width_Parameter(par, "Lorentzian width of the resolution file", 0.0f, cci);
                 });
}

// The Gaussian, Lorentzian and right-side widths (HALFG, HALFL, GAM and
// the FWHM in REFS); a negative square or width is fixed, with a message,
// and raises g_flag or l_flag.
template <Pair K>
CW_Widths widths(const CW_Row& t, const CW_Width_Params& wp, const Special_Terms& spc,
                 const CW_Angles& a, const CW_Broadening& b, bool& g_flag, bool& l_flag) {
  constexpr bool general = K == Pair::general;
  run::Work_Arrays& w = t.w;
  const std::size_t R = t.R, P = t.P;
  const model::Phase_Pattern_Record& pp = t.pp;
  const float SyCos = t.pat.slot(model::Pattern_Slot::SyCos).value,
              SySin = t.pat.slot(model::Pattern_Slot::SySin).value;
  const float tth_d = b.tth +
                      SyCos * (t.pat.Pattern_Kind_Flag ? std::cos(2.0f * a.theta) : a.cost) +
                      SySin * std::sin(2.0f * a.theta);
  CW_Widths o;
  o.low = !(tth_d > 90.0f);
  o.HG2 = physics::Caglioti_H2(b.Up, wp.V, wp.W, wp.IG, a.tant, a.cos2) + w.GGI(R, P) + spc.dHG2 +
          b.A_ax * b.A_ax;
  if (general && t.code == 11 && o.low) o.HG2 += pp.value(model::Phase_Slot::S_L) / a.tan2;
  Width_Fixes& fixes = t.st.fixes(t.p);
  const float HG = o.HG2 < 0.0f ? 1.0e-10f : std::sqrt(o.HG2);
  w.HALFG(R, P) = HG;
  if (o.HG2 < 0.0f) {
    g_flag = true;
    note_gauss_fix<K>(t, fixes, wp, spc, a, b, o);
  }
  if (t.code == 7) {
    o.HL = spc.dHL + w.CCI(R, P) + b.Xp * a.tant + b.Yp / a.cost;
    o.HL_clamped = o.HL < 0.0f;
    if (o.HL < 0.0f) {
      note_lorentz_fix<K>(t, fixes, spc, a, b, o.HL);
      o.HL = 1.0e-10f;
      l_flag = true;
    }
    w.HALFL(R, P) = o.HL;
    float eta = 0.0f;
    physics::TCH_FWHM_Eta(HG, o.HL, o.H, eta);
    w.GAM(R, P) = eta;
  } else {
    o.H = HG;
  }
  w.REFS(R, model::Refs_Column::Width, P) = o.H;
  if (general && t.code == 11) {
    o.HR2 = physics::Caglioti_H2(b.S + pp.value(model::Phase_Slot::Ur), pp.value(model::Phase_Slot::Vr),
                                 pp.value(model::Phase_Slot::Wr), wp.IG, a.tant, a.cos2);
    if (!o.low) o.HR2 += pp.value(model::Phase_Slot::D_L) / a.tan2;
    w.HALFL(R, P) = o.HR2 < 0.0f ? 1.0e-10f : std::sqrt(o.HR2);
  }
  return o;
}

// The structure factor of a phase of independent atoms at the other
// wavelength of a doublet, formed already in this pass (not with stored
// parts, which belong to each reflection); its A, B, phase and derivatives
// are taken over.  The key is the reflection code without the wavelength,
// with the satellite index.
struct Twin_Share {
  bool active = false;
  bool phase_kept = false;  // the kernel keeps the phase of F
  long long key = 0;
};

Twin_Share twin_share(const CW_Row& t) {
  Twin_Share s;
  s.active = t.st.twins.active && t.ph.Jbt == model::jbt::Nuclear &&
             t.pp.Irf != model::irf::Structure_Factor_List &&
             t.pp.Irf != model::irf::Integrated_Stored;
  s.phase_kept = t.pat.Fou != 0 || t.rc.Model.Rpa == -1;
  if (s.active) {
    const run::Reflection_Code& c = t.fr.code;
    const long long hkl =
        ((static_cast<long long>(t.phase) * 256 + (c.h + 128)) * 256 + (c.k + 128)) * 256 +
        (c.l + 128);
    s.key = hkl * 8192 + (t.fr.vector + 4096);
  }
  return s;
}

// F^2 (kept for profile matching, else stored in FF) by the phase's
// kernel, or the simple pair's own kernel for independent atoms, or taken
// over from the doublet's twin.
template <Pair K>
float structure_factor(const CW_Row& t, const CW_Angles& a) {
  run::Work_Arrays& w = t.w;
  const std::size_t R = t.R, P = t.P;
  Twin_Cache& twins = t.st.twins;
  const Twin_Share share = twin_share(t);
  if (share.active) {
    if (auto it = twins.entries.find(share.key); it != twins.entries.end()) {
      const Twin_Structure_Factor& tw = it->second;
      w.ASFA(R, P) = tw.A;
      w.BSFA(R, P) = tw.B;
      if (share.phase_kept) w.FHASEN(R, P) = tw.phase;
      for (std::size_t j = tw.first; j < tw.first + tw.count; ++j)
        w.DERIV(twins.derivatives[j].first) += twins.derivatives[j].second;
      w.FF(R, P) = tw.F2;
      return tw.F2;
    }
  }
  float F2 = 0.0f;
  if (K == Pair::simple && t.ph.Jbt == model::jbt::Nuclear) {
    F2 = structure_factors::StrFac_Jbt0_B(t.rc, t.p, t.r, t.phase, t.fr.h, a.s2, t.n > 0);
    w.FF(R, P) = F2;
  } else {
    F2 = t.fr.structure_factor(t.rc, t.r, t.p, a.s2, t.n);
  }
  if (share.active) {
    const float phase = share.phase_kept ? w.FHASEN(R, P) : 0.0f;
    Twin_Structure_Factor tw{F2, w.ASFA(R, P), w.BSFA(R, P), phase, twins.derivatives.size(), 0};
    for (int j = 1; j <= t.n; ++j)
      if (const float v = w.DERIV(j); v != 0.0f) twins.derivatives.emplace_back(j, v);
    tw.count = twins.derivatives.size() - tw.first;
    twins.entries.emplace(share.key, tw);
  }
  return F2;
}

template <Pair K>
Theta_Slopes theta_slopes(const CW_Row& t, const CW_Width_Params& wp, const CW_Angles& a,
                          const CW_Broadening& b, const CW_Widths& wd) {
  constexpr bool general = K == Pair::general;
  const model::Phase_Pattern_Record& pp = t.pp;
  const int code = t.code;
  const float sec2 = 1.0f / a.cos2;
  Theta_Slopes k;
  k.dHG2_dth = physics::Caglioti_H2_By_Theta(b.Up, wp.V, wp.IG, a.tant, a.cos2);
  if (general && code == 11 && wd.low)
    k.dHG2_dth -= 2.0f * pp.value(model::Phase_Slot::S_L) * sec2 / (a.tan2 * a.tant);
  k.dHL_dth = code == 7 ? b.Xp * sec2 + b.Yp * a.tant / a.cost : 0.0f;
  if (general && code == 11) {
    k.dHR2_dth = physics::Caglioti_H2_By_Theta(
        b.S + pp.value(model::Phase_Slot::Ur), pp.value(model::Phase_Slot::Vr), wp.IG, a.tant, a.cos2);
    if (!wd.low) k.dHR2_dth -= 2.0f * pp.value(model::Phase_Slot::D_L) * sec2 / (a.tan2 * a.tant);
  }
  if (code == 5 || code == 11 || code == 12) k.deta_dt = pp.value(model::Phase_Slot::X);
  if (general && code == 11) k.detar_dt = pp.value(model::Phase_Slot::Xr);
  if (general && code == 6)
    k.deta_dt = -100.0f * pp.value(model::Phase_Slot::X) / (b.tth * b.tth) -
                20000.0f * pp.value(model::Phase_Slot::Y) / (b.tth * b.tth * b.tth);
  k.dcot = 1.0f / a.sin2;
  const float s2t = std::sin(2.0f * a.theta);
  k.dcot2 = 2.0f / (s2t * s2t);
  return k;
}

// Files the entries of the slot, with the gates of the widths: a fixed
// width has no derivatives; the Lorentzian width's parameters have
// derivatives while the width is not negative (at a width of 0, X = Y = 0,
// the derivatives are the limits for a width going to 0: the widths'
// derivatives are analytic there).  A parameter that moves the stored
// position files its entries through `position`.
struct CW_Adder {
  Entry_Sink sink;
  Theta_Slopes k;
  bool hg2_live = false, hr2_live = false, hl_live = false;
  bool hl_moves = false;  // code 7 with a Lorentzian width above 1e-10
  bool asym = false;
  float asy1 = 0.0f, asy2 = 0.0f, asy3 = 0.0f, asy4 = 0.0f;

  void operator()(const model::Param_Slot& s, Chain_Class kind, float v) const { sink(s, kind, v); }
  float l2() const { return hg2_live ? 1.0f : 0.0f; }
  float r2() const { return hr2_live ? 1.0f : 0.0f; }
  float ll2() const { return hl_live ? 1.0f : 0.0f; }

  // e = I d(2theta)/dp; through_theta when the parameter moves theta as
  // well.
  void position(const model::Param_Slot& s, float e, bool through_theta) const {
    sink(s, Chain_Class::pos_t, e);
    if (k.deta_dt != 0.0f) sink(s, Chain_Class::eta, e * k.deta_dt);
    if (k.detar_dt != 0.0f) sink(s, Chain_Class::eta_r, e * k.detar_dt);
    if (!through_theta) return;
    const float dth = e * kRadT;
    if (hg2_live) sink(s, Chain_Class::hg2, dth * k.dHG2_dth);
    if (hl_moves) sink(s, Chain_Class::hl, dth * k.dHL_dth);
    if (hr2_live) sink(s, Chain_Class::hr2, dth * k.dHR2_dth);
    if (asym) {
      // A = 1 - d depends on theta through 1/tan(theta) and 1/tan(2 theta).
      sink(s, Chain_Class::asy_a, dth * (asy1 * k.dcot + asy3 * k.dcot2));
      sink(s, Chain_Class::asy_b, dth * (asy2 * k.dcot + asy4 * k.dcot2));
    }
  }
};

template <Pair K>
CW_Adder adder(const CW_Row& t, Reflection_Slot& slot, const CW_Width_Params& wp,
               const CW_Angles& a, const CW_Broadening& b, const CW_Widths& wd) {
  constexpr bool general = K == Pair::general;
  const model::Phase_Pattern_Record& pp = t.pp;
  CW_Adder add{Entry_Sink{t.rc, slot, t.n}, theta_slopes<K>(t, wp, a, b, wd)};
  add.hg2_live = wd.HG2 >= 0.0f;
  add.hr2_live = general && t.code == 11 && wd.HR2 >= 0.0f;
  add.hl_live = t.code == 7 && !wd.HL_clamped && wd.HL >= 0.0f;
  add.hl_moves = t.code == 7 && wd.HL > 1.0e-10f;
  add.asym = b.asym;
  add.asy1 = pp.value(model::Phase_Slot::Asy1), add.asy2 = pp.value(model::Phase_Slot::Asy2);
  add.asy3 = pp.value(model::Phase_Slot::Asy3), add.asy4 = pp.value(model::Phase_Slot::Asy4);
  return add;
}

// d(1/d^2)/dh, dk, dl of the real indices from the cell terms, summed in
// this order (Reflection_Frame::vector_components adds the same terms the
// other way round, which may differ in the last bit).
std::array<float, 3> inverse_d2_gradient(const Reflection_Frame& fr, const CW_Angles& a) {
  const orbelin::Mat3F& q = fr.Qm;
  const float A = q[0][0], B = q[1][1], C = q[2][2], D = q[1][2], E = q[0][2], F = q[0][1];
  return {E * a.ll + F * a.kk + 2.0f * A * a.hh, D * a.ll + 2.0f * B * a.kk + F * a.hh,
          2.0f * C * a.ll + D * a.kk + E * a.hh};
}

// The hkl-dependent shifts, the cell and the propagation vector.
void position_entries(const CW_Row& t, const CW_Adder& add, const CW_Angles& a,
                      const CW_Broadening& b, float I) {
  model::Phase_Pattern_Record& pp = t.pp;
  if (t.ph.ModS != 0) {
    const std::vector<model::Phase_Slot> sh = physics::Shift_Derivative_Slots(t.ph);
    for (std::size_t j = 0; j < sh.size() && j < b.dSh.size(); ++j)
      add.position(pp.slot(sh[j]), I * b.dSh[j], false);
  }
  // Cell: I d(2theta)/dA = I (lambda^2 / 4) (360 / pi) / (2 sin cos) h^2.
  const float Pc = 0.5f * (a.lambda * a.lambda / 4.0f) * kDeg2T / (a.sint * a.cost);
  const float hh = a.hh, kk = a.kk, ll = a.ll;
  add.position(pp.slot(model::Phase_Slot::Cell_A), I * Pc * hh * hh, true);
  add.position(pp.slot(model::Phase_Slot::Cell_B), I * Pc * kk * kk, true);
  add.position(pp.slot(model::Phase_Slot::Cell_C), I * Pc * ll * ll, true);
  add.position(pp.slot(model::Phase_Slot::Cell_D), I * Pc * kk * ll, true);
  add.position(pp.slot(model::Phase_Slot::Cell_E), I * Pc * hh * ll, true);
  add.position(pp.slot(model::Phase_Slot::Cell_F), I * Pc * hh * kk, true);
  if (!t.fr.satellite) return;
  const model::Propagation_Vector& v =
      t.ph.Vectors[static_cast<std::size_t>(std::abs(t.fr.vector) - 1)];
  const std::array<float, 3> g3 = inverse_d2_gradient(t.fr, a);
  for (std::size_t c = 0; c < 3; ++c) {
    const int num = static_cast<int>(v.Number[c]);
    if (num < 1 || num > t.n) continue;
    model::Param_Slot s;
    s.number = num;
    s.code = v.Code[c];  // the multiplier once the codewords are decoded
    add.position(s, I * Pc * t.fr.sigma_v * g3[c], true);
  }
}

// The Gaussian widths and the strain.
template <Pair K>
void width_entries(const CW_Row& t, const CW_Adder& add, const CW_Width_Params& wp,
                   const CW_Angles& a, const CW_Broadening& b, const CW_Widths& wd, float I) {
  constexpr bool general = K == Pair::general, simple = K == Pair::simple;
  model::Phase_Pattern_Record& pp = t.pp;
  const int code = t.code;
  const float l2 = add.l2(), r2 = add.r2(), xi = b.xi;
  add(pp.slot(wp.kU), Chain_Class::hg2, l2 * I * a.tan2);
  add(pp.slot(wp.kU + 1), Chain_Class::hg2, l2 * I * a.tant);
  add(pp.slot(wp.kU + 2), Chain_Class::hg2, l2 * I);
  add(pp.slot(model::Phase_Slot::GauSiz), Chain_Class::hg2, l2 * I / a.cos2);
  if (general && code == 11)
    add(pp.slot(model::Phase_Slot::GauSiz), Chain_Class::hr2, r2 * I / a.cos2);
  const float sgn = b.S < 0.0f ? -1.0f : 1.0f;
  for (int j = 0; !simple && j < 15; ++j) {
    if (b.dS[static_cast<std::size_t>(j)] == 0.0f) continue;
    const float ds = I * b.dS[static_cast<std::size_t>(j)];
    const model::Param_Slot& s = pp.slot(model::Phase_Slot::Strain + j);
    if (code == 7) {
      add(s, Chain_Class::hg2, l2 * ds * (1.0f - xi) * (1.0f - xi) * a.tan2);
      if (b.RS > 0.0f && wd.HL > 1.0e-10f)
        add(s, Chain_Class::hl, ds * xi * a.tant * sgn / (2.0f * b.RS));
    } else {
      add(s, Chain_Class::hg2, l2 * ds * a.tan2);
      if (code == 11) add(s, Chain_Class::hr2, r2 * ds * a.tan2);
    }
  }
}

// xi, X, Y and the shape parameters of each code.
template <Pair K>
void shape_entries(const CW_Row& t, const CW_Adder& add, const CW_Angles& a, const CW_Broadening& b,
                   const CW_Widths& wd, float I) {
  constexpr bool general = K == Pair::general, simple = K == Pair::simple;
  const float l2 = add.l2(), r2 = add.r2(), ll2 = add.ll2(), xi = b.xi, tth = b.tth;
  const int code = t.code;
  model::Phase_Pattern_Record& q = t.pp;
  if (code == 7) {
    add(q.slot(model::Phase_Slot::LorStr), Chain_Class::hg2,
        l2 * I * (-2.0f) * (1.0f - xi) * b.S * a.tan2);
    add(q.slot(model::Phase_Slot::LorStr), Chain_Class::hl, ll2 * I * b.RS * a.tant);
    add(q.slot(model::Phase_Slot::X), Chain_Class::hl, ll2 * I * a.tant);
    add(q.slot(model::Phase_Slot::Y), Chain_Class::hl, ll2 * I / a.cost);
    if (!simple && (t.ph.Size_Model != 0 || t.ph.Str == model::str::General_Size ||
                    t.ph.Str == model::str::General_Size_Strain))
      for (int j = 0; j < 9; ++j)
        add(q.slot(model::Phase_Slot::Size + j), Chain_Class::hl,
            ll2 * I * b.dSz[static_cast<std::size_t>(j)] / a.cost);
  } else if (code == 5 || code == 12 || (general && code == 11)) {
    add(q.slot(model::Phase_Slot::Shape1), Chain_Class::eta, I);
    add(q.slot(model::Phase_Slot::X), Chain_Class::eta, I * tth);
    add(q.slot(model::Phase_Slot::LorStr), Chain_Class::eta, I * wd.H);
  } else if (general && code == 6) {
    add(q.slot(model::Phase_Slot::Shape1), Chain_Class::eta, I);
    add(q.slot(model::Phase_Slot::X), Chain_Class::eta, 100.0f * I / tth);
    add(q.slot(model::Phase_Slot::Y), Chain_Class::eta, 10000.0f * I / (tth * tth));
  } else if (general && code == 4) {
    add(q.slot(model::Phase_Slot::Shape1), Chain_Class::eta, I);
    add(q.slot(model::Phase_Slot::X), Chain_Class::trip_x, I);
    add(q.slot(model::Phase_Slot::Y), Chain_Class::trip_y, I);
    add(q.slot(model::Phase_Slot::S_L), Chain_Class::trip_d, I * a.tant * 57.29578f);
    add(q.slot(model::Phase_Slot::D_L), Chain_Class::trip_y, I * a.tant);
  }
  if (general && code == 11) {
    add(q.slot(model::Phase_Slot::Ur), Chain_Class::hr2, r2 * I * a.tan2);
    add(q.slot(model::Phase_Slot::Vr), Chain_Class::hr2, r2 * I * a.tant);
    add(q.slot(model::Phase_Slot::Wr), Chain_Class::hr2, r2 * I);
    add(q.slot(model::Phase_Slot::Etar0), Chain_Class::eta_r, I);
    add(q.slot(model::Phase_Slot::Xr), Chain_Class::eta_r, I * tth);
    if (wd.low)
      add(q.slot(model::Phase_Slot::S_L), Chain_Class::hg2, l2 * I / a.tan2);
    else
      add(q.slot(model::Phase_Slot::D_L), Chain_Class::hr2, r2 * I / a.tan2);
  }
  const bool axial = code == 7 || code == 12;
  if (axial && b.asym) {
    add(q.slot(model::Phase_Slot::S_L), Chain_Class::sl, I);
    add(q.slot(model::Phase_Slot::D_L), Chain_Class::dl, I);
  }
}

void special_entries(const CW_Row& t, const CW_Adder& add, const Special_Terms& spc,
                     const CW_Angles& a, float I) {
  if (!spc.given) return;
  model::Phase_Pattern_Record& pp = t.pp;
  const float l2 = add.l2(), ll2 = add.ll2();
  add(pp.special(spc.k0, model::Special_Term::D_HG2), Chain_Class::hg2, l2 * I);
  add.position(pp.special(spc.k0, model::Special_Term::Shift), I, false);
  if (t.code == 7) {
    add(pp.special(spc.k0, model::Special_Term::D_HL), Chain_Class::hl, ll2 * I);
    add(pp.special(spc.k0, model::Special_Term::Del_U), Chain_Class::hg2, l2 * I * a.tan2);
    add(pp.special(spc.k0, model::Special_Term::Del_Y), Chain_Class::hl, ll2 * I / a.cost);
  }
}

// Zero and displacements act on the displaced position; the wavelength
// moves theta; then the asymmetry.
void zero_and_asymmetry_entries(const CW_Row& t, const CW_Adder& add, const CW_Angles& a,
                                const CW_Broadening& b, float I) {
  const model::Pattern_Record& pat = t.pat;
  model::Phase_Pattern_Record& pp = t.pp;
  const float tth = b.tth;
  const float kdisp =
      pat.Pattern_Kind_Flag ? std::cos(tth * 0.017453292f) : std::cos(tth * 0.0087266463f);
  const float sdisp = std::sin(tth * 0.017453292f);
  add(pat.slot(model::Pattern_Slot::Zero), Chain_Class::pos, I);
  add(pat.slot(model::Pattern_Slot::SyCos), Chain_Class::pos, I * kdisp);
  add(pat.slot(model::Pattern_Slot::SySin), Chain_Class::pos, I * sdisp);
  if (pat.Lambda1 != 0.0f)
    add.position(pat.slot(model::Pattern_Slot::Lambda), I * kDeg2T * a.tant / pat.Lambda1, true);
  if (pp.Ph_Shift != 0) {
    add(pp.slot(model::Phase_Slot::Zero_ph), Chain_Class::pos, I);
    add(pp.slot(model::Phase_Slot::SyCos_ph), Chain_Class::pos, I * kdisp);
    add(pp.slot(model::Phase_Slot::SySin_ph), Chain_Class::pos, I * sdisp);
  }
  if (b.asym) {
    add(pp.slot(model::Phase_Slot::Asy1), Chain_Class::asy_a, -I / a.tant);
    add(pp.slot(model::Phase_Slot::Asy2), Chain_Class::asy_b, -I / a.tant);
    add(pp.slot(model::Phase_Slot::Asy3), Chain_Class::asy_a, -I / a.tan2t);
    add(pp.slot(model::Phase_Slot::Asy4), Chain_Class::asy_b, -I / a.tan2t);
  }
}

// The derivative entries of the reflection's slot: scale, position,
// widths, shape, special terms, zero and asymmetry, then the intensity
// entries gathered in DERIV.
template <Pair K>
void derivative_entries(const CW_Row& t, Reflection_Slot& slot, const CW_Width_Params& wp,
                        const Special_Terms& spc, const CW_Angles& a, const CW_Broadening& b,
                        const CW_Widths& wd, float I) {
  const model::Phase_Pattern_Record& pp = t.pp;
  const CW_Adder add = adder<K>(t, slot, wp, a, b, wd);
  if (pp.value(model::Phase_Slot::Scale) != 0.0f)
    add(pp.slot(model::Phase_Slot::Scale), Chain_Class::intensity,
        I / pp.value(model::Phase_Slot::Scale));
  position_entries(t, add, a, b, I);
  width_entries<K>(t, add, wp, a, b, wd, I);
  shape_entries<K>(t, add, a, b, wd, I);
  special_entries(t, add, spc, a, I);
  zero_and_asymmetry_entries(t, add, a, b, I);
  Gather_Intensity_Entries(t.rc, slot, t.n);
}

template <Pair K>
void calc_reflection(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  Profile_State& st = Profile(rc);
  Reflection_Frame fr;
  if (!fr.begin(rc, r, p, st.n)) return;
  const CW_Row t(rc, r, p, st, fr, K == Pair::pseudo_voigt ? 7 : fr.pp->Npr);
  const std::optional<CW_Angles> a = angles(t);
  if (!a) return;
  const Special_Terms spc = fr.special_terms(rc, r);
  const CW_Width_Params wp = width_params(t);
  Reflection_Slot& slot = open_slot(t, *a);
  const CW_Broadening b = broadening<K>(t, wp, spc, *a, slot);
  const CW_Widths wd = widths<K>(t, wp, spc, *a, b, g_flag, l_flag);
  float I = structure_factor<K>(t, *a);
  data::PO_CW(rc, p, t.lc, r, t.phase, fr.Q, a->s2, fr.h, fr.Qm, a->sint, I, t.n > 0 ? 1 : 0);
  st.reflections_calculated += 1;
  if (t.n == 0) return;
  derivative_entries<K>(t, slot, wp, spc, *a, b, wd, I);
}

}  // namespace

void Calc_Reflections_CW(Run_Context& rc, int r, int p, bool& g, bool& l) {
  calc_reflection<Pair::general>(rc, r, p, g, l);
}

void Calc_Reflections_CW_B(Run_Context& rc, int r, int p, bool& g, bool& l) {
  calc_reflection<Pair::simple>(rc, r, p, g, l);
}

void Calc_Reflections_CW_C(Run_Context& rc, int r, int p, bool& g, bool& l) {
  calc_reflection<Pair::pseudo_voigt>(rc, r, p, g, l);
}

}  // namespace engine::profile
