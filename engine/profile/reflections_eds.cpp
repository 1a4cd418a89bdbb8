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
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

// The listing line of one reflection whose width is fixed.
void width_message(Run_Context& rc, const char* what, float energy, int phase, const char* fix) {
  if (std::ostream* out = Listing(rc))
    *out << what << orbelin::text::Write_F(energy, 10, 4) << " for phase no. " << orbelin::text::Write_I(phase, 3)
         << fix << '\n';
}

// The quantities of one energy-dispersive reflection: position, widths,
// F^2 and the derivative entries of its slot.
struct EDS_Reflection {
  Run_Context& rc;
  const int r, p;
  bool& g_flag;
  bool& l_flag;
  run::Work_Arrays& w;
  Profile_State& st;
  const std::size_t R, P;
  const int n;
  Reflection_Frame fr;
  int phase = 0, code = 0, lc = 1;
  model::Phase_Pattern_Record* ppp = nullptr;
  const model::Phase_Record* php = nullptr;
  const model::Pattern_Record& pat;
  float U = 0.0f, V = 0.0f, W = 0.0f, X = 0.0f, Y = 0.0f, IG = 0.0f, xi = 0.0f;
  float StE1 = 0.0f, StE2 = 0.0f;
  float hh = 0.0f, kk = 0.0f, ll = 0.0f, Q = 0.0f, s = 0.0f, d = 0.0f, E0 = 0.0f;
  Reflection_Slot* slot = nullptr;
  physics::Broadening_Derivs dS{}, dSz{}, dSh{};
  float S = 0.0f, L = 0.0f, Ts = 0.0f, RS = 0.0f, Sp = 0.0f, Lp = 0.0f, g0 = 0.0f, Es = 0.0f;
  float HG2 = 0.0f, gamma = 0.0f;
  float I = 0.0f;

  EDS_Reflection(Run_Context& rc_, int r_, int p_, bool& g, bool& l)
      : rc(rc_), r(r_), p(p_), g_flag(g), l_flag(l), w(rc_.Arrays), st(Profile(rc_)),
        R(static_cast<std::size_t>(r_)), P(static_cast<std::size_t>(p_)), n(st.n), pat(rc_.Model.pattern(p_)) {}

  model::Phase_Pattern_Record& pp() const { return *ppp; }
  const model::Phase_Record& ph() const { return *php; }

  void calculate() {
    if (!fr.begin(rc, r, p, n)) return;
    constants();
    broadening_and_position();
    widths();
    I = fr.structure_factor(rc, r, p, Q / 4.0f, n);
    data::PO_Energy(rc, p, r, phase, Q, Q / 4.0f, fr.h, fr.Qm, I, n > 0 ? 1 : 0);
    st.reflections_calculated += 1;
    if (n == 0) return;
    derivative_entries();
  }

  // The width parameters, the energy E0 of the reflection and its slot.
  void constants() {
    phase = fr.phase;
    ppp = fr.pp;
    php = fr.ph;
    code = pp().Npr;
    lc = fr.code.wavelength;
    U = pp().value(model::Phase_Slot::U), V = pp().value(model::Phase_Slot::V), W = pp().value(model::Phase_Slot::W);
    X = pp().value(model::Phase_Slot::X), Y = pp().value(model::Phase_Slot::Y), IG = pp().value(model::Phase_Slot::GauSiz);
    xi = pp().value(model::Phase_Slot::LorStr);
    StE1 = pat.Eff_Dtt1, StE2 = pat.Eff_Dtt2;
    hh = fr.h[0], kk = fr.h[1], ll = fr.h[2];
    Q = fr.Q;
    s = std::sqrt(Q), d = 1.0f / s;
    E0 = StE1 * s;
    slot = &fr.open_slot(st, r);
    slot->tan_t = E0;
  }

  // Strain, size and the hkl shift; the stored energy.
  void broadening_and_position() {
    const std::size_t ring = static_cast<std::size_t>(r % static_cast<int>(st.slots.size())) + 1;
    if (w.TANN.allocated && ring <= w.TANN.data.size()) w.TANN(static_cast<int>(ring)) = E0;
    const orbelin::Vec3F& h = fr.h;
    S = physics::STRAIN(rc, p, r, h, phase, Q, fr.Qm, n > 0 ? &dS : nullptr);
    L = physics::Size_Broadening(rc, p, r, lc, h, phase, Q, fr.Qm, n > 0 ? &dSz : nullptr);
    Ts = physics::Peak_Shift_HKL(rc, p, r, lc, h, phase, s, Q, fr.Qm, n > 0 ? &dSh : nullptr);
    RS = std::sqrt(std::abs(S));
    Sp = S;
    if (code == 7) {
      Sp = (1.0f - xi) * (1.0f - xi) * S;
      Lp = L + Y;
      slot->hss = RS;
      g0 = xi * RS + X;
    } else {
      slot->hss = 0.0f;
    }
    if (w.HSS.allocated && ring <= w.HSS.data.size()) w.HSS(static_cast<int>(ring)) = slot->hss;
    Es = E0 + Ts;
    w.REFS(R, model::Refs_Column::Position, P) = Es;
    w.REFS(R, model::Refs_Column::Spacing, P) = d;
  }

  // The Gaussian and Lorentzian widths; a negative one is fixed, with a
  // message.
  void widths() {
    HG2 = w.GGI(R, P) + W + IG + V * E0 + (U + Sp) * E0 * E0;
    Width_Fixes& fixes = st.fixes(p);
    if (HG2 < 0.0f) {
      g_flag = true;
      w.HALFG(R, P) = 1.0e-10f;
      width_message(rc, " => Square of FWHM(G) < 0 at Energy: ", Es, phase, " -> Fixing to HG=1.0e-10");
      Note_Width_Fix(fixes.gauss, HG2, phase, Es, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
        Add_Width_Term(t, "U*E^2", U * E0 * E0);
        Add_Width_Term(t, "strain*E^2", Sp * E0 * E0);
        Add_Width_Term(t, "V*E", V * E0);
        Add_Width_Term(t, "W", W);
        Add_Width_Term(t, "GauSiz", IG);
        Add_Width_Term(t, "resolution file", w.GGI(R, P));
        Add_Width_Parameter(par, "U", U);
        Add_Width_Parameter(par, "V", V);
        Add_Width_Parameter(par, "W", W);
        Add_Width_Parameter(par, "GauSiz", IG);
        Add_Width_Parameter(par, "strain term", Sp);
        Add_Width_Parameter(par, "Gaussian width of the resolution file", 0.0f, w.GGI(R, P));
      });
    } else {
      w.HALFG(R, P) = std::sqrt(HG2);
    }
    const float HG = w.HALFG(R, P);
    if (code == 7) {
      gamma = g0 * E0 + w.CCI(R, P) + Lp;
      if (gamma < 0.0f) {
        width_message(rc, " => Lorentzian FWHM < 0 at Energy: ", Es, phase, " -> Fixing to HL=1.0e-10");
        Note_Width_Fix(fixes.lorentz, gamma, phase, Es, d, [&](std::vector<Width_Term>& t, std::vector<Width_Term>& par) {
          Add_Width_Term(t, "X*E", X * E0);
          Add_Width_Term(t, "strain*E", (g0 - X) * E0);
          Add_Width_Term(t, "Y", Y);
          Add_Width_Term(t, "size", L);
          Add_Width_Term(t, "resolution file", w.CCI(R, P));
          Add_Width_Parameter(par, "X", X);
          Add_Width_Parameter(par, "Y", Y);
          Add_Width_Parameter(par, "size term", L);
          Add_Width_Parameter(par, "Lorentzian width of the resolution file", 0.0f, w.CCI(R, P));
        });
        gamma = 1.0e-10f;
        l_flag = true;
      }
      w.HALFL(R, P) = gamma;
      float H = 0.0f, eta = 0.0f;
      physics::TCH_FWHM_Eta(HG, gamma, H, eta);
      w.GAM(R, P) = eta;
      w.REFS(R, model::Refs_Column::Width, P) = H;
    } else {
      w.REFS(R, model::Refs_Column::Width, P) = HG;
    }
  }

  void add(const model::Param_Slot& sl, Chain_Class kind, float v) const { Entry_Sink{rc, *slot, n}(sl, kind, v); }
  void add_g(const model::Param_Slot& sl, float v) const {
    if (HG2 >= 0.0f) add(sl, Chain_Class::hg2, v);
  }
  void add_l(const model::Param_Slot& sl, float v) const {
    if (code == 7 && gamma > 1.0e-10f) add(sl, Chain_Class::hl, v);
  }
  // A parameter that moves the stored energy by e (code 5: the mixing
  // follows it).
  void add_shift(const model::Param_Slot& sl, float e) const {
    add(sl, Chain_Class::pos, e);
    if (code == 5) add(sl, Chain_Class::eta, e * X);
  }
  // One that moves E0 by e0 and the position by e: the widths follow E0.
  void add_energy(const model::Param_Slot& sl, float e0, float e) const {
    const float dHG2_dE = V + 2.0f * (U + Sp) * E0;
    add(sl, Chain_Class::pos, e);
    if (code == 5) add(sl, Chain_Class::eta, e0 * X);
    add_g(sl, e0 * dHG2_dE);
    add_l(sl, e0 * g0);
  }

  void derivative_entries() {
    if (pp().value(model::Phase_Slot::Scale) != 0.0f) add(pp().slot(model::Phase_Slot::Scale), Chain_Class::intensity, I / pp().value(model::Phase_Slot::Scale));
    // Cell: dE0/dQ = StE1 / (2 s); the StE2 term StE2 Q of the position.
    const float pe = 0.5f * StE1 / s;
    auto add_q = [&](const model::Param_Slot& sl, float dq) { add_energy(sl, I * pe * dq, I * (pe + StE2) * dq); };
    add_q(pp().slot(model::Phase_Slot::Cell_A), hh * hh);
    add_q(pp().slot(model::Phase_Slot::Cell_B), kk * kk);
    add_q(pp().slot(model::Phase_Slot::Cell_C), ll * ll);
    add_q(pp().slot(model::Phase_Slot::Cell_D), kk * ll);
    add_q(pp().slot(model::Phase_Slot::Cell_E), hh * ll);
    add_q(pp().slot(model::Phase_Slot::Cell_F), hh * kk);
    fr.vector_components(n, [&](const model::Param_Slot& sl, float dq) { add_q(sl, dq); });
    // Zero, StE1 (E0 and the strain, whose factor goes with StE1), StE2.
    add(pat.slot(model::Pattern_Slot::Zero), Chain_Class::pos, I);
    add_energy(pat.slot(model::Pattern_Slot::Dtt1), I * s, I * s);
    if (StE1 != 0.0f) {
      add_g(pat.slot(model::Pattern_Slot::Dtt1), I * Sp * E0 * E0 / StE1);
      if (code == 7) add_l(pat.slot(model::Pattern_Slot::Dtt1), I * xi * RS * E0 / (2.0f * StE1));
    }
    add(pat.slot(model::Pattern_Slot::Dtt2), Chain_Class::pos, I * Q);
    // Shifts of the hkl-dependent model.
    if (ph().ModS != 0) {
      const std::vector<model::Phase_Slot> sh = physics::Shift_Derivative_Slots(ph());
      for (std::size_t j = 0; j < sh.size() && j < dSh.size(); ++j) add_shift(pp().slot(sh[j]), I * dSh[j]);
    }
    width_entries();
    Gather_Intensity_Entries(rc, *slot, n);
    Spread_Entries_By_Parameter(*slot);
  }

  // The Gaussian width, strain, mixing and Lorentzian terms.
  void width_entries() const {
    model::Phase_Pattern_Record& q = pp();
    add_g(q.slot(model::Phase_Slot::U), I * E0 * E0);
    add_g(q.slot(model::Phase_Slot::V), I * E0);
    add_g(q.slot(model::Phase_Slot::W), I);
    add_g(q.slot(model::Phase_Slot::GauSiz), I);
    const float sgn = S < 0.0f ? -1.0f : 1.0f;
    for (int j = 0; j < 15; ++j) {
      const float ds = dS[static_cast<std::size_t>(j)];
      if (ds == 0.0f) continue;
      if (code == 7) {
        add_g(q.slot(model::Phase_Slot::Strain + j), I * (1.0f - xi) * (1.0f - xi) * E0 * E0 * ds);
        if (RS > 0.0f) add_l(q.slot(model::Phase_Slot::Strain + j), I * xi * E0 * sgn * ds / (2.0f * RS));
      } else {
        add_g(q.slot(model::Phase_Slot::Strain + j), I * E0 * E0 * ds);
      }
    }
    if (code == 7) {
      add_g(q.slot(model::Phase_Slot::LorStr), -2.0f * I * (1.0f - xi) * S * E0 * E0);
      add_l(q.slot(model::Phase_Slot::LorStr), I * RS * E0);
      add_l(q.slot(model::Phase_Slot::X), I * E0);
      add_l(q.slot(model::Phase_Slot::Y), I);
      if (ph().Size_Model != 0 || ph().Str == model::str::General_Size || ph().Str == model::str::General_Size_Strain)
        for (int j = 0; j < 9; ++j) add_l(q.slot(model::Phase_Slot::Size + j), I * dSz[static_cast<std::size_t>(j)]);
    } else if (code == 5) {
      add(q.slot(model::Phase_Slot::Shape1), Chain_Class::eta, I);
      add(q.slot(model::Phase_Slot::X), Chain_Class::eta, I * Es);
    }
  }
};

}  // namespace

void Calc_Reflections_EDS(Run_Context& rc, int r, int p, bool& g_flag, bool& l_flag) {
  EDS_Reflection(rc, r, p, g_flag, l_flag).calculate();
}

}  // namespace engine::profile
