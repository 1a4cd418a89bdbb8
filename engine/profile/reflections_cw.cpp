// The quantities of one constant-wavelength reflection, formed once per
// cycle: position, widths, shape, F^2 with its correction, and the
// derivative entries of the reflection's ring-buffer slot.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/preferred_orientation.h"
#include "engine/physics/broadening.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/profile/listing.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/structure_factors/kernels.h"
#include "engine/structure_factors/simple_kernel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

constexpr float kDeg2T = 114.59155f;  // 360 / pi: radians of theta to degrees of 2theta
constexpr float kRadT = 0.0087266463f;  // pi / 360: degrees of 2theta to radians of theta

// The listing line of one reflection whose width is fixed.
void width_message(Run_Context& rc, const char* what, float tth, int phase, const char* fix) {
  if (std::ostream* out = Listing(rc))
    *out << what << orbelin::text::Write_F(tth, 10, 4) << " for phase no. "
         << orbelin::text::Write_I(phase, 3) << fix << '\n';
}

// One calculator for the three constant-wavelength pairs.  The simple pair
// serves phases without strain or size models, of codes 5, 7 and 12, and
// forms F^2 of a phase of independent atoms with its own kernel; the
// pseudo-Voigt pair takes every reflection as one of code 7.  Terms that
// the run set-up does not exclude from a pair (the instrumental Gaussian
// width, the phase's own zero and displacements, the axis term, special
// reflections, hkl-dependent shifts) are kept, so that the pair gives the
// general calculator's results.
template <Pair K>
struct CW_Reflection {
  static constexpr bool general = K == Pair::general;
  static constexpr bool simple = K == Pair::simple;

  Run_Context& rc;
  const int r, p;
  bool& g_flag;
  bool& l_flag;
  run::Work_Arrays& w;
  Profile_State& st;
  const std::size_t R, P;
  const int n;
  run::Reflection_Code rcode{};
  int phase = 0, code = 0, lc = 1, iv = 0;
  run::Phase_Pattern_Record* ppp = nullptr;
  const run::Phase_Record* php = nullptr;
  const run::Pattern_Record* patp = nullptr;
  // Width parameters (the second wavelength may have its own).
  run::Phase_Slot kU = run::Phase_Slot::U;
  float U = 0.0f, V = 0.0f, W = 0.0f, IG = 0.0f;
  // Special reflection parameters.
  int k0 = 0;
  float dHG2 = 0.0f, dHL = 0.0f, dShift = 0.0f, dU = 0.0f, dY = 0.0f;
  // Real indices, 1/d^2 and the angles.
  run::Vec3F h{};
  float sigma_v = 1.0f;
  bool satellite = false;
  float A = 0.0f, B = 0.0f, C = 0.0f, D = 0.0f, E = 0.0f, F = 0.0f, hh = 0.0f, kk = 0.0f, ll = 0.0f;
  float Q = 0.0f, lambda = 0.0f, sin2 = 0.0f, s2 = 0.0f, cos2 = 0.0f, tan2 = 0.0f, d = 0.0f;
  float tant = 0.0f, theta = 0.0f, sint = 0.0f, cost = 0.0f, tan2t = 0.0f;
  Reflection_Slot* slot = nullptr;
  std::size_t ring = 0;
  // Broadening and position.
  float A_ax = 0.0f;
  run::Mat3F Qm{};
  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
  float S = 0.0f, Fsz = 0.0f, xi = 0.0f, RS = 0.0f, Up = 0.0f, Xp = 0.0f, Yp = 0.0f, tth = 0.0f;
  bool asym = false;
  // Widths.
  bool low = false;
  float HG2 = 0.0f, HL = 0.0f, HR2 = 0.0f;
  bool HL_clamped = false;  // a negative Lorentzian width was set to 1e-10
  // The corrected intensity.
  float I = 0.0f;
  // Derivatives by theta and by the stored position.
  float dHG2_dth = 0.0f, dHL_dth = 0.0f, dHR2_dth = 0.0f, deta_dt = 0.0f, detar_dt = 0.0f;
  float dcot = 0.0f, dcot2 = 0.0f;

  CW_Reflection(Run_Context& rc_, int r_, int p_, bool& g, bool& l)
      : rc(rc_), r(r_), p(p_), g_flag(g), l_flag(l), w(rc_.Arrays), st(Profile(rc_)),
        R(static_cast<std::size_t>(r_)), P(static_cast<std::size_t>(p_)), n(st.n) {}

  run::Phase_Pattern_Record& pp() const { return *ppp; }
  const run::Phase_Record& ph() const { return *php; }
  const run::Pattern_Record& pat() const { return *patp; }

  void calculate() {
    for (int j = 1; j <= n; ++j) w.DERIV(j) = 0.0f;
    if (!open()) return;
    if (!angles()) return;
    open_slot();
    broadening_and_position();
    widths();
    intensity();
    st.reflections_calculated += 1;
    if (n == 0) return;
    derivative_entries();
  }

  // The reflection's phase, its width and special-reflection parameters and
  // its real indices; false for a phase outside the run or without a
  // contribution.
  bool open() {
    run::PCR_Model& m = rc.Model;
    rcode = run::Reflection_Code::Decode(w.IREFS(R, P));
    phase = rcode.phase;
    if (phase < 1 || phase > m.Nph) return false;
    ppp = &m.phase_pattern(phase, p);
    if (pp().Contribution == 0) return false;
    php = &m.phase(phase);
    patp = &m.pattern(p);
    code = K == Pair::pseudo_voigt ? 7 : pp().Npr;
    lc = rcode.wavelength == 2 ? 2 : 1;

    const bool own2 = lc == 2 && pat().Ratio_Negative;  // the second wavelength's U, V, W given
    kU = own2 ? run::Phase_Slot::U2 : run::Phase_Slot::U;
    U = pp().value(kU), V = pp().value(kU + 1), W = pp().value(kU + 2), IG = pp().value(run::Phase_Slot::GauSiz);

    const bool special = (w.SPEC_REF(R, P) & 1) != 0;
    k0 = special ? w.ICOD(R, P) : 0;
    if (special && k0 >= 1 && k0 + run::Special_Term_Count - 1 <= run::MPAR) {
      dHG2 = pp().special(k0, run::Special_Term::D_HG2).value;
      dHL = pp().special(k0, run::Special_Term::D_HL).value;
      dShift = pp().special(k0, run::Special_Term::Shift).value;
      dU = pp().special(k0, run::Special_Term::Del_U).value;
      dY = pp().special(k0, run::Special_Term::Del_Y).value;
    }

    iv = w.IHKL(R, P);
    h = {static_cast<float>(rcode.h), static_cast<float>(rcode.k), static_cast<float>(rcode.l)};
    satellite = iv != 0 && std::abs(iv) <= static_cast<int>(ph().Vectors.size());
    if (satellite) {
      const run::Propagation_Vector& v = ph().Vectors[static_cast<std::size_t>(std::abs(iv) - 1)];
      sigma_v = iv < 0 ? -1.0f : 1.0f;
      for (std::size_t c = 0; c < 3; ++c) h[c] += sigma_v * v.K[c];
    }
    return true;
  }

  // 1/d^2 and the angles; false beyond the reach of the wavelength.
  bool angles() {
    A = pp().value(run::Phase_Slot::Cell_A), B = pp().value(run::Phase_Slot::Cell_B), C = pp().value(run::Phase_Slot::Cell_C);
    D = pp().value(run::Phase_Slot::Cell_D), E = pp().value(run::Phase_Slot::Cell_E), F = pp().value(run::Phase_Slot::Cell_F);
    hh = h[0], kk = h[1], ll = h[2];
    Q = physics::Inverse_D2(A, B, C, D, E, F, hh, kk, ll);
    lambda = lc == 2 ? pat().Lambda2 : pat().Lambda1;
    sin2 = Q * lambda * lambda / 4.0f;
    if (!(sin2 <= 1.0f) || !(Q > 0.0f)) return false;
    s2 = Q / 4.0f;
    cos2 = 1.0f - sin2;
    tan2 = sin2 / cos2;
    d = 1.0f / std::sqrt(Q);
    tant = std::sqrt(tan2);
    theta = std::atan(tant);
    sint = std::sin(theta), cost = std::cos(theta);
    tan2t = std::tan(2.0f * theta);
    return true;
  }

  // The reflection's ring-buffer slot, cleared for this calculation.
  void open_slot() {
    slot = &st.slot(r);
    slot->reflection = r;
    slot->pattern = p;
    slot->code = code;
    slot->tan_t = tant;
    slot->tan_2t = tan2t;
    slot->entries.clear();
    slot->cache.ready = false;
    st.value_terms(r).key = 0;
    ring = static_cast<std::size_t>(r % static_cast<int>(st.slots.size())) + 1;
    if (w.TANN.allocated && ring <= w.TANN.data.size()) {
      w.TANN(static_cast<int>(ring)) = tant;
      w.TANN2(static_cast<int>(ring)) = tan2t;
    }
  }

  // The axis term of the Gaussian width, strain and size, the hkl shift and
  // the stored position.
  void broadening_and_position() {
    float a_ax = 0.0f;
    {
      const int t = ph().Axis_Term_Code;
      auto nz = [](float x) { return std::lround(x) != 0; };
      const run::Vec3F& cf = ph().Axis_Term_Coef;
      if (t == 1 && (nz(kk) || nz(ll))) a_ax = hh * cf[0] * cf[0] * d;
      if (t == 2 && (nz(ll) || nz(hh))) a_ax = kk * cf[1] * cf[1] * d;
      if (t == 3 && (nz(kk) || nz(hh))) a_ax = ll * cf[2] * cf[2] * d;
    }
    A_ax = kDeg2T * lambda * a_ax / cost;

    Qm = physics::Metric_Triangle(A, B, C, D, E, F);
    // The simple pair's phases have neither strain nor size models.
    if constexpr (!simple) {
      S = physics::STRAIN(rc, p, r, h, phase, Q, Qm, n > 0 ? &dS : nullptr);
      Fsz = physics::Size_Broadening(rc, p, r, lc, h, phase, Q, Qm, n > 0 ? &dSz : nullptr);
    }
    xi = pp().value(run::Phase_Slot::LorStr);
    RS = std::sqrt(std::abs(S));
    if (code == 7) {
      Up = U + dU + S * (1.0f - xi) * (1.0f - xi);
      slot->hss = RS;
      Xp = xi * RS + pp().value(run::Phase_Slot::X);
      Yp = dY + Fsz + pp().value(run::Phase_Slot::Y);
    } else {
      Up = U + S;
      slot->hss = 0.0f;
    }
    if (w.HSS.allocated && ring <= w.HSS.data.size()) w.HSS(static_cast<int>(ring)) = slot->hss;
    const float Shv = !simple || ph().ModS != 0
                          ? physics::Peak_Shift_HKL(rc, p, r, lc, h, phase, tant, Q, Qm, n > 0 ? &dSh : nullptr)
                          : 0.0f;
    tth = dShift + Shv + 2.0f * theta * 57.29578f;
    w.REFS(R, run::Refs_Column::Position, P) = tth;
    w.REFS(R, run::Refs_Column::Spacing, P) = d;
    asym = !(tth > pat().AsyLim);
    slot->asym = asym;
  }

  // The Gaussian, Lorentzian and right-side widths; a negative square or
  // width is fixed, with a message.
  void widths() {
    const float SyCos = pat().slot(run::Pattern_Slot::SyCos).value, SySin = pat().slot(run::Pattern_Slot::SySin).value;
    const float tth_d = tth + SyCos * (pat().Pattern_Kind_Flag ? std::cos(2.0f * theta) : cost) +
                        SySin * std::sin(2.0f * theta);
    low = !(tth_d > 90.0f);
    HG2 = physics::Caglioti_H2(Up, V, W, IG, tant, cos2) + w.GGI(R, P) + dHG2 + A_ax * A_ax;
    if (general && code == 11 && low) HG2 += pp().value(run::Phase_Slot::S_L) / tan2;
    Width_Fixes& fixes = st.fixes(p);
    if (HG2 < 0.0f) {
      g_flag = true;
      w.HALFG(R, P) = 1.0e-10f;
      width_message(rc, " => Square of FWHM(G) < 0 at 2theta: ", tth, phase,
                    simple ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
      Note_Width_Fix(fixes.gauss, HG2, phase, tth, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
        Add_Width_Term(t, "U*tan^2", U * tan2);
        Add_Width_Term(t, "Del_U*tan^2", dU * tan2);
        Add_Width_Term(t, "strain*tan^2", (Up - U - dU) * tan2);
        Add_Width_Term(t, "V*tan", V * tant);
        Add_Width_Term(t, "W", W);
        Add_Width_Term(t, "GauSiz/cos^2", IG / cos2);
        Add_Width_Term(t, "resolution file", w.GGI(R, P));
        Add_Width_Term(t, "D-HG^2", dHG2);
        Add_Width_Term(t, "axis term", A_ax * A_ax);
        if (general && code == 11 && low) Add_Width_Term(t, "S_L/tan^2", pp().value(run::Phase_Slot::S_L) / tan2);
        const bool second = kU != run::Phase_Slot::U;
        Add_Width_Parameter(par, second ? "U-Lam2" : "U", U);
        Add_Width_Parameter(par, second ? "V-Lam2" : "V", V);
        Add_Width_Parameter(par, second ? "W-Lam2" : "W", W);
        Add_Width_Parameter(par, "GauSiz", IG);
        Add_Width_Parameter(par, "strain term", Up - U - dU);
        Add_Width_Parameter(par, "D-HG^2", dHG2);
        Add_Width_Parameter(par, "Del_U", dU);
        Add_Width_Parameter(par, "Gaussian width of the resolution file", 0.0f, w.GGI(R, P));
      });
    } else {
      w.HALFG(R, P) = std::sqrt(HG2);
    }
    const float HG = w.HALFG(R, P);
    if (code == 7) {
      HL = dHL + w.CCI(R, P) + Xp * tant + Yp / cost;
      HL_clamped = HL < 0.0f;
      if (HL < 0.0f) {
        if constexpr (simple)
          width_message(rc, " => Lorentzian FWHM <0 at 2theta: ", tth, phase, "  Fixing to HL=1.0e-10");
        else
          width_message(rc, " => Lorentzian FWHM < 0 at 2theta: ", tth, phase, " -> Fixing to HL=1.0e-10");
        Note_Width_Fix(fixes.lorentz, HL, phase, tth, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
          const float X = pp().value(run::Phase_Slot::X), Y = pp().value(run::Phase_Slot::Y);
          Add_Width_Term(t, "X*tan", X * tant);
          Add_Width_Term(t, "strain*tan", (Xp - X) * tant);
          Add_Width_Term(t, "Y/cos", Y / cost);
          Add_Width_Term(t, "size/cos", Fsz / cost);
          Add_Width_Term(t, "Del_Y/cos", dY / cost);
          Add_Width_Term(t, "D-HL", dHL);
          Add_Width_Term(t, "resolution file", w.CCI(R, P));
          Add_Width_Parameter(par, "X", X);
          Add_Width_Parameter(par, "Y", Y);
          Add_Width_Parameter(par, "size term", Fsz);
          Add_Width_Parameter(par, "D-HL", dHL);
          Add_Width_Parameter(par, "Del_Y", dY);
          Add_Width_Parameter(par, "Lorentzian width of the resolution file", 0.0f, w.CCI(R, P));
        });
        HL = 1.0e-10f;
        l_flag = true;
      }
      w.HALFL(R, P) = HL;
      float H = 0.0f, eta = 0.0f;
      physics::TCH_FWHM_Eta(HG, HL, H, eta);
      w.GAM(R, P) = eta;
      w.REFS(R, run::Refs_Column::Width, P) = H;
    } else {
      w.REFS(R, run::Refs_Column::Width, P) = HG;
    }
    if (general && code == 11) {
      HR2 = physics::Caglioti_H2(S + pp().value(run::Phase_Slot::Ur), pp().value(run::Phase_Slot::Vr),
                                 pp().value(run::Phase_Slot::Wr), IG, tant, cos2);
      if (!low) HR2 += pp().value(run::Phase_Slot::D_L) / tan2;
      w.HALFL(R, P) = HR2 < 0.0f ? 1.0e-10f : std::sqrt(HR2);
    }
  }

  // F^2 (kept for profile matching) and its corrections: CORR and the
  // derivatives of the intensity parameters.
  void intensity() {
    float F2 = w.FF(R, P);
    const int jbt = ph().Jbt;
    const bool matching = jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3;
    if (!matching) {
      // The twin at the other wavelength of a doublet, when its structure
      // factor is formed already in this pass (not with stored parts,
      // which belong to each reflection).
      Twin_Cache& twins = st.twins;
      const bool share = twins.active && jbt == 0 && pp().Irf != 3 && pp().Irf != -4;
      const bool phase_kept = pat().Fou != 0 || rc.Model.Rpa == -1;  // the kernel keeps the phase of F
      long long key = 0;
      if (share) {
        key = (((static_cast<long long>(phase) * 256 + (rcode.h + 128)) * 256 + (rcode.k + 128)) * 256 +
               (rcode.l + 128)) * 8192 + (iv + 4096);
        if (auto it = twins.entries.find(key); it != twins.entries.end()) {
          const Twin_Structure_Factor& t = it->second;
          F2 = t.F2;
          w.ASFA(R, P) = t.A;
          w.BSFA(R, P) = t.B;
          if (phase_kept) w.FHASEN(R, P) = t.phase;
          for (std::size_t j = t.first; j < t.first + t.count; ++j)
            w.DERIV(twins.derivatives[j].first) += twins.derivatives[j].second;
          w.FF(R, P) = F2;
          I = F2;
          data::PO_CW(rc, p, lc, r, phase, Q, s2, h, Qm, sint, I, n > 0 ? 1 : 0);
          return;
        }
      }
      const std::array<int, 4> hkl{rcode.h, rcode.k, rcode.l, iv};
      if (simple && jbt == 0)
        F2 = structure_factors::StrFac_Jbt0_B(rc, p, r, phase, h, s2, n > 0);
      else if (const structure_factors::Kernel k = rigid_bodies::Kernel_For(jbt))
        F2 = k(rc, p, r, phase, h, hkl, s2, n > 0);
      w.FF(R, P) = F2;
      if (share) {
        Twin_Structure_Factor t{F2, w.ASFA(R, P), w.BSFA(R, P), phase_kept ? w.FHASEN(R, P) : 0.0f,
                                twins.derivatives.size(), 0};
        for (int j = 1; j <= n; ++j)
          if (const float v = w.DERIV(j); v != 0.0f) twins.derivatives.emplace_back(j, v);
        t.count = twins.derivatives.size() - t.first;
        twins.entries.emplace(key, t);
      }
    }
    I = F2;
    data::PO_CW(rc, p, lc, r, phase, Q, s2, h, Qm, sint, I, n > 0 ? 1 : 0);
  }

  void add(const run::Param_Slot& s, Chain_Class kind, float value) {
    if (s.number < 1 || s.number > n || value == 0.0f) return;
    if (kind == Chain_Class::intensity)
      w.DERIV(s.number) += s.code * value;
    else
      slot->entries.push_back({s.number - 1, kind, s.code * value});
  }

  // e = I d(2theta)/dp of a parameter that moves the stored position;
  // through_theta when it moves theta as well.
  void add_position(const run::Param_Slot& s, float e, bool through_theta) {
    add(s, Chain_Class::pos_t, e);
    if (deta_dt != 0.0f) add(s, Chain_Class::eta, e * deta_dt);
    if (detar_dt != 0.0f) add(s, Chain_Class::eta_r, e * detar_dt);
    if (!through_theta) return;
    const float dth = e * kRadT;
    if (HG2 >= 0.0f) add(s, Chain_Class::hg2, dth * dHG2_dth);
    if (code == 7 && HL > 1.0e-10f) add(s, Chain_Class::hl, dth * dHL_dth);
    if (general && code == 11 && HR2 >= 0.0f) add(s, Chain_Class::hr2, dth * dHR2_dth);
    if (asym) {
      // A = 1 - d depends on theta through 1/tan(theta) and 1/tan(2 theta).
      add(s, Chain_Class::asy_a, dth * (pp().value(run::Phase_Slot::Asy1) * dcot + pp().value(run::Phase_Slot::Asy3) * dcot2));
      add(s, Chain_Class::asy_b, dth * (pp().value(run::Phase_Slot::Asy2) * dcot + pp().value(run::Phase_Slot::Asy4) * dcot2));
    }
  }

  void derivative_entries() {
    if (pp().value(run::Phase_Slot::Scale) != 0.0f) add(pp().slot(run::Phase_Slot::Scale), Chain_Class::intensity, I / pp().value(run::Phase_Slot::Scale));
    derivatives_by_theta();
    position_entries();
    width_entries();
    shape_entries();
    special_entries();
    zero_and_asymmetry_entries();
    // The intensity entries gathered in DERIV.
    for (int j = 1; j <= n; ++j) {
      const float v = w.DERIV(j);
      if (v != 0.0f) slot->entries.push_back({j - 1, Chain_Class::intensity, v});
    }
  }

  // The derivatives of the widths and of the shape by theta and by the
  // stored position, for the parameters that move them (cell, wavelength,
  // shifts).
  void derivatives_by_theta() {
    const float sec2 = 1.0f / cos2;
    dHG2_dth = physics::Caglioti_H2_By_Theta(Up, V, IG, tant, cos2);
    if (general && code == 11 && low) dHG2_dth -= 2.0f * pp().value(run::Phase_Slot::S_L) * sec2 / (tan2 * tant);
    dHL_dth = code == 7 ? Xp * sec2 + Yp * tant / cost : 0.0f;
    if (general && code == 11) {
      dHR2_dth = physics::Caglioti_H2_By_Theta(S + pp().value(run::Phase_Slot::Ur), pp().value(run::Phase_Slot::Vr), IG, tant, cos2);
      if (!low) dHR2_dth -= 2.0f * pp().value(run::Phase_Slot::D_L) * sec2 / (tan2 * tant);
    }
    if (code == 5 || code == 11 || code == 12) deta_dt = pp().value(run::Phase_Slot::X);
    if (general && code == 11) detar_dt = pp().value(run::Phase_Slot::Xr);
    if (general && code == 6)
      deta_dt = -100.0f * pp().value(run::Phase_Slot::X) / (tth * tth) - 20000.0f * pp().value(run::Phase_Slot::Y) / (tth * tth * tth);
    // -d(1/tan(theta))/dtheta and -d(1/tan(2 theta))/dtheta, the entries of
    // dA per Asy parameter being -1/tan.
    dcot = 1.0f / sin2;
    const float s2t = std::sin(2.0f * theta);
    dcot2 = 2.0f / (s2t * s2t);
  }

  // The hkl-dependent shifts, the cell and the propagation vector.
  void position_entries() {
    if (ph().ModS != 0) {
      const std::vector<run::Phase_Slot> sh = physics::Shift_Derivative_Slots(ph());
      for (std::size_t j = 0; j < sh.size() && j < dSh.size(); ++j)
        add_position(pp().slot(sh[j]), I * dSh[j], false);
    }
    // Cell: I d(2theta)/dA = I (lambda^2 / 4) (360 / pi) / (2 sin cos) h^2.
    const float Pc = 0.5f * (lambda * lambda / 4.0f) * kDeg2T / (sint * cost);
    add_position(pp().slot(run::Phase_Slot::Cell_A), I * Pc * hh * hh, true);
    add_position(pp().slot(run::Phase_Slot::Cell_B), I * Pc * kk * kk, true);
    add_position(pp().slot(run::Phase_Slot::Cell_C), I * Pc * ll * ll, true);
    add_position(pp().slot(run::Phase_Slot::Cell_D), I * Pc * kk * ll, true);
    add_position(pp().slot(run::Phase_Slot::Cell_E), I * Pc * hh * ll, true);
    add_position(pp().slot(run::Phase_Slot::Cell_F), I * Pc * hh * kk, true);
    if (satellite) {
      const run::Propagation_Vector& v = ph().Vectors[static_cast<std::size_t>(std::abs(iv) - 1)];
      const float gx = E * ll + F * kk + 2.0f * A * hh;
      const float gy = D * ll + 2.0f * B * kk + F * hh;
      const float gz = 2.0f * C * ll + D * kk + E * hh;
      const float g3[3] = {gx, gy, gz};
      for (std::size_t c = 0; c < 3; ++c) {
        const int num = static_cast<int>(v.Number[c]);
        if (num < 1 || num > n) continue;
        run::Param_Slot s;
        s.number = num;
        s.code = v.Code[c];  // the multiplier once the codewords are decoded
        add_position(s, I * Pc * sigma_v * g3[c], true);
      }
    }
  }

  // A fixed width has no derivatives.
  float left2() const { return HG2 >= 0.0f ? 1.0f : 0.0f; }
  float right2() const { return general && code == 11 && HR2 >= 0.0f ? 1.0f : 0.0f; }
  // The Lorentzian width's parameters have derivatives while the width is
  // not negative: at a width of 0 (X = Y = 0) the derivatives are the limits
  // for a width going to 0 (the widths' derivatives are analytic there).
  float live_l() const { return code == 7 && !HL_clamped && HL >= 0.0f ? 1.0f : 0.0f; }

  // The Gaussian widths and the strain.
  void width_entries() {
    const float l2 = left2(), r2 = right2();
    add(pp().slot(kU), Chain_Class::hg2, l2 * I * tan2);
    add(pp().slot(kU + 1), Chain_Class::hg2, l2 * I * tant);
    add(pp().slot(kU + 2), Chain_Class::hg2, l2 * I);
    add(pp().slot(run::Phase_Slot::GauSiz), Chain_Class::hg2, l2 * I / cos2);
    if (general && code == 11) add(pp().slot(run::Phase_Slot::GauSiz), Chain_Class::hr2, r2 * I / cos2);
    const float sgn = S < 0.0f ? -1.0f : 1.0f;
    for (int j = 0; !simple && j < 15; ++j) {
      if (dS[static_cast<std::size_t>(j)] == 0.0f) continue;
      const float ds = I * dS[static_cast<std::size_t>(j)];
      if (code == 7) {
        add(pp().slot(run::Phase_Slot::Strain + j), Chain_Class::hg2, l2 * ds * (1.0f - xi) * (1.0f - xi) * tan2);
        if (RS > 0.0f && HL > 1.0e-10f) add(pp().slot(run::Phase_Slot::Strain + j), Chain_Class::hl, ds * xi * tant * sgn / (2.0f * RS));
      } else {
        add(pp().slot(run::Phase_Slot::Strain + j), Chain_Class::hg2, l2 * ds * tan2);
        if (code == 11) add(pp().slot(run::Phase_Slot::Strain + j), Chain_Class::hr2, r2 * ds * tan2);
      }
    }
  }

  // xi, X, Y and the shape parameters of each code.
  void shape_entries() {
    const float l2 = left2(), r2 = right2(), ll2 = live_l();
    run::Phase_Pattern_Record& q = pp();
    if (code == 7) {
      add(q.slot(run::Phase_Slot::LorStr), Chain_Class::hg2, l2 * I * (-2.0f) * (1.0f - xi) * S * tan2);
      add(q.slot(run::Phase_Slot::LorStr), Chain_Class::hl, ll2 * I * RS * tant);
      add(q.slot(run::Phase_Slot::X), Chain_Class::hl, ll2 * I * tant);
      add(q.slot(run::Phase_Slot::Y), Chain_Class::hl, ll2 * I / cost);
      if (!simple && (ph().Size_Model != 0 || ph().Str == 2 || ph().Str == 3))
        for (int j = 0; j < 9; ++j) add(q.slot(run::Phase_Slot::Size + j), Chain_Class::hl, ll2 * I * dSz[static_cast<std::size_t>(j)] / cost);
    } else if (code == 5 || code == 12 || (general && code == 11)) {
      add(q.slot(run::Phase_Slot::Shape1), Chain_Class::eta, I);
      add(q.slot(run::Phase_Slot::X), Chain_Class::eta, I * tth);
      add(q.slot(run::Phase_Slot::LorStr), Chain_Class::eta, I * w.REFS(R, run::Refs_Column::Width, P));
    } else if (general && code == 6) {
      add(q.slot(run::Phase_Slot::Shape1), Chain_Class::eta, I);
      add(q.slot(run::Phase_Slot::X), Chain_Class::eta, 100.0f * I / tth);
      add(q.slot(run::Phase_Slot::Y), Chain_Class::eta, 10000.0f * I / (tth * tth));
    } else if (general && code == 4) {
      add(q.slot(run::Phase_Slot::Shape1), Chain_Class::eta, I);
      add(q.slot(run::Phase_Slot::X), Chain_Class::trip_x, I);
      add(q.slot(run::Phase_Slot::Y), Chain_Class::trip_y, I);
      add(q.slot(run::Phase_Slot::S_L), Chain_Class::trip_d, I * tant * 57.29578f);
      add(q.slot(run::Phase_Slot::D_L), Chain_Class::trip_y, I * tant);
    }
    if (general && code == 11) {
      add(q.slot(run::Phase_Slot::Ur), Chain_Class::hr2, r2 * I * tan2);
      add(q.slot(run::Phase_Slot::Vr), Chain_Class::hr2, r2 * I * tant);
      add(q.slot(run::Phase_Slot::Wr), Chain_Class::hr2, r2 * I);
      add(q.slot(run::Phase_Slot::Etar0), Chain_Class::eta_r, I);
      add(q.slot(run::Phase_Slot::Xr), Chain_Class::eta_r, I * tth);
      if (low)
        add(q.slot(run::Phase_Slot::S_L), Chain_Class::hg2, l2 * I / tan2);
      else
        add(q.slot(run::Phase_Slot::D_L), Chain_Class::hr2, r2 * I / tan2);
    }
    const bool axial = code == 7 || code == 12;
    if (axial && asym) {
      add(q.slot(run::Phase_Slot::S_L), Chain_Class::sl, I);
      add(q.slot(run::Phase_Slot::D_L), Chain_Class::dl, I);
    }
  }

  void special_entries() {
    if (!(k0 >= 1 && k0 + run::Special_Term_Count - 1 <= run::MPAR)) return;
    const float l2 = left2(), ll2 = live_l();
    add(pp().special(k0, run::Special_Term::D_HG2), Chain_Class::hg2, l2 * I);
    add_position(pp().special(k0, run::Special_Term::Shift), I, false);
    if (code == 7) {
      add(pp().special(k0, run::Special_Term::D_HL), Chain_Class::hl, ll2 * I);
      add(pp().special(k0, run::Special_Term::Del_U), Chain_Class::hg2, l2 * I * tan2);
      add(pp().special(k0, run::Special_Term::Del_Y), Chain_Class::hl, ll2 * I / cost);
    }
  }

  // Zero and displacements act on the displaced position; the wavelength
  // moves theta; then the asymmetry.
  void zero_and_asymmetry_entries() {
    const float kdisp = pat().Pattern_Kind_Flag ? std::cos(tth * 0.017453292f) : std::cos(tth * 0.0087266463f);
    const float sdisp = std::sin(tth * 0.017453292f);
    add(pat().slot(run::Pattern_Slot::Zero), Chain_Class::pos, I);
    add(pat().slot(run::Pattern_Slot::SyCos), Chain_Class::pos, I * kdisp);
    add(pat().slot(run::Pattern_Slot::SySin), Chain_Class::pos, I * sdisp);
    if (pat().Lambda1 != 0.0f) add_position(pat().slot(run::Pattern_Slot::Lambda), I * kDeg2T * tant / pat().Lambda1, true);
    if (pp().Ph_Shift != 0) {
      add(pp().slot(run::Phase_Slot::Zero_ph), Chain_Class::pos, I);
      add(pp().slot(run::Phase_Slot::SyCos_ph), Chain_Class::pos, I * kdisp);
      add(pp().slot(run::Phase_Slot::SySin_ph), Chain_Class::pos, I * sdisp);
    }
    if (asym) {
      add(pp().slot(run::Phase_Slot::Asy1), Chain_Class::asy_a, -I / tant);
      add(pp().slot(run::Phase_Slot::Asy2), Chain_Class::asy_b, -I / tant);
      add(pp().slot(run::Phase_Slot::Asy3), Chain_Class::asy_a, -I / tan2t);
      add(pp().slot(run::Phase_Slot::Asy4), Chain_Class::asy_b, -I / tan2t);
    }
  }
};

template <Pair K>
void calc_reflection(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  CW_Reflection<K>(rc, r, p, g_flag, l_flag).calculate();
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
