// The sums at one point of a time-of-flight or an energy-dispersive
// pattern: the Bragg intensity of the contributing reflections, the point's
// derivatives through the factors d ln(Omega)/dQ of the reflections'
// entries, the background derivatives and the point's row of the normal
// equations.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/data/resolution.h"
#include "engine/physics/widths.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/model/flag_codes.h"
#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/tof_shapes.h"

namespace engine::profile {

namespace {

constexpr float kEightLn2 = 5.5451775f;

struct Point_Shape {
  double M = 0.0;  // Omega times scale and intensity factor
  std::array<float, Chain_Class_Count> phi{};
  bool derivatives = false;
};

// What the sums need of reflection r beyond the point, once per pass.
void prepare(Run_Context& rc, int p, int r, Sum_Cache& k) {
  auto& w = rc.Arrays;
  model::PCR_Model& m = rc.Model;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const model::Pattern_Record& pat = m.pattern(p);
  k.ready = true;
  k.phase = run::Reflection_Code::Decode(w.IREFS(R, P)).phase;
  k.valid = k.phase >= 1 && k.phase <= m.Nph && m.phase_pattern(k.phase, p).Contribution != 0;
  if (!k.valid) return;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k.phase, p);
  const int c = pp.Npr;
  k.code = c;
  k.H = w.REFS(R, model::Refs_Column::Width, P);
  k.inv_H = k.H > 0.0f ? 1.0f / k.H : 0.0f;
  k.d = w.REFS(R, model::Refs_Column::Spacing, P);
  k.factor = pp.slot(model::Phase_Slot::Scale).value * w.REFS(R, model::Refs_Column::Factor, P);
  if (pat.Uni == model::uni::Time_Of_Flight) {
    const data::Resolution_Data& res = data::Pattern_Resolution(rc, p);
    k.alpha = w.REFS(R, model::Refs_Column::Alpha, P);
    k.beta = w.REFS(R, model::Refs_Column::Beta, P);
    const float sig2 = w.HALFG(R, P), gamma = w.HALFL(R, P);
    k.HG = std::sqrt(kEightLn2 * sig2);
    k.HL = gamma;
    k.lorentz = gamma > 0.001f;
    k.eta_l = k.lorentz ? w.GAM(R, P) : 0.0f;
    // Every code but 10 stores the position without Zero and the Dtt2 term.
    k.Pr = w.REFS(R, model::Refs_Column::Position, P);
    if (c != 10) k.Pr += pat.slot(model::Pattern_Slot::Zero).value + res.Zero_i + pat.Eff_Dtt2 * k.d * k.d;
    k.kappa = pp.slot(model::Phase_Slot::Beta1).value + res.Beta1_i;
    k.lambda = k.d * pat.slot(model::Pattern_Slot::TOF_2Theta).value;
    if (c == 9 || c == 10) k.btb = orbelin::math::detail::Tof_Btb_Setup(k.alpha, k.beta, k.H, k.eta_l);
  } else {
    const float es = w.REFS(R, model::Refs_Column::Position, P);
    k.t = es;
    k.Pr = pat.slot(model::Pattern_Slot::Zero).value + es + (k.d != 0.0f ? pat.Eff_Dtt2 / (k.d * k.d) : 0.0f);
    k.HG = w.HALFG(R, P);
    k.HL = w.HALFL(R, P);
    k.lorentz = c == 7;
    if (c == 7) {
      k.eta_l = w.GAM(R, P);
      k.pv = orbelin::math::detail::PseudoVoigt_Window_Terms(k.eta_l, k.H, k.inv_H, pat.Wdt);
    }
    if (c == 5) k.eta_l = pp.slot(model::Phase_Slot::Xt).value * es + pp.slot(model::Phase_Slot::Extinc).value;
  }
  k.dh_dhg = 1.0f;
  k.dh_dhl = k.de_dhg = k.de_dhl = 0.0f;
  k.lorentz_from_zero = false;
  if (k.lorentz) physics::TCH_FWHM_Eta_Derivs(k.HG, k.HL, k.H, k.dh_dhg, k.dh_dhl, k.de_dhg, k.de_dhl);
}

// A time-of-flight reflection of pure Gaussian shape whose Lorentzian width
// is refined: the width's factors at zero (dH/dgamma = a1/5, deta/dgamma =
// e1/HG), so that a width started at 0 moves.
void lorentz_at_zero(const Reflection_Slot& held, Sum_Cache& k) {
  if (k.lorentz || !(k.HG > 0.0f) || (k.code != 9 && k.code != 10 && k.code != 13)) return;
  const bool refined = std::any_of(held.entries.begin(), held.entries.end(),
                                   [](const Chain_Entry& e) { return e.kind == Chain_Class::hl; });
  if (!refined) return;
  float dh_dhg = 1.0f, de_dhg = 0.0f;
  physics::TCH_FWHM_Eta_Derivs(k.HG, 0.0f, k.HG, dh_dhg, k.dh_dhl, de_dhg, k.de_dhl);
  k.lorentz_from_zero = true;
}

// The point's factors of a time-of-flight reflection from its shape omega
// and the shape's derivatives by alpha, beta, the position, H, eta and kappa.
void tof_factors(const Sum_Cache& k, double omega, double dal, double dbe, double dpos, double dH, double deta,
                 double dka, bool want, Point_Shape& out) {
  out.M = omega * k.factor;
  out.derivatives = false;
  if (!want) return;
  out.phi.fill(0.0f);
  auto phi = [&](Chain_Class c) -> float& { return out.phi[static_cast<std::size_t>(c)]; };
  phi(Chain_Class::intensity) = 1.0f;
  out.derivatives = true;
  if (!(omega > 1.0e-10)) return;
  const double io = 1.0 / omega;
  const double lH = dH * io, le = deta * io;
  // sigma^2 = HG^2 / (8 ln 2): dHG/dsigma^2 = 4 ln2 / HG.
  if (k.HG > 0.0f) phi(Chain_Class::hg2) = static_cast<float>((lH * k.dh_dhg + le * k.de_dhg) * 2.7725887 / k.HG);
  if (k.lorentz || k.lorentz_from_zero) phi(Chain_Class::hl) = static_cast<float>(lH * k.dh_dhl + le * k.de_dhl);
  phi(Chain_Class::pos) = static_cast<float>(dpos * io);
  phi(Chain_Class::alpha) = static_cast<float>(dal * io);
  phi(Chain_Class::beta) = static_cast<float>(dbe * io);
  phi(Chain_Class::kappa) = static_cast<float>(dka * io);
}

// The back-to-back shape (codes 9 and 10) of a reflection: at zero
// Lorentzian width (eta 0) the value is the Gaussian part's; the Lorentzian
// part gives only the derivative by eta.
bool btb_code(const Sum_Cache& k) { return k.code == 9 || k.code == 10; }
bool btb_lorentz(const Sum_Cache& k, bool want) { return k.lorentz || (want && k.lorentz_from_zero); }
void btb_factors(const Sum_Cache& k, double omega, const std::array<double, 6>& d6, bool want, Point_Shape& out) {
  tof_factors(k, omega, d6[0], d6[1], -d6[2], d6[4], d6[5], 0.0, want, out);
}

// btb_factors of two back-to-back reflections at a point, with the
// derivatives: the divisions of both in the two lanes of one register, the
// same operations lane by lane, so the same numbers.
void btb_factors_two(const Sum_Cache& a, double omega_a, const std::array<double, 6>& da, const Sum_Cache& b,
                     double omega_b, const std::array<double, 6>& db, Point_Shape& sa, Point_Shape& sb) {
  typedef double Two __attribute__((vector_size(16)));
  const Two omega = {omega_a, omega_b};
  const Two io = 1.0 / omega;
  const Two lH = Two{da[4], db[4]} * io, le = Two{da[5], db[5]} * io;
  const Two hg2 = (lH * Two{a.dh_dhg, b.dh_dhg} + le * Two{a.de_dhg, b.de_dhg}) * 2.7725887 / Two{a.HG, b.HG};
  const Two hl = lH * Two{a.dh_dhl, b.dh_dhl} + le * Two{a.de_dhl, b.de_dhl};
  const Two pos = Two{-da[2], -db[2]} * io, al = Two{da[0], db[0]} * io, be = Two{da[1], db[1]} * io;
  const Two ka = Two{0.0, 0.0} * io;
  const Sum_Cache* k[2] = {&a, &b};
  Point_Shape* out[2] = {&sa, &sb};
  for (int q = 0; q < 2; ++q) {
    Point_Shape& o = *out[q];
    o.M = omega[q] * k[q]->factor;
    o.phi.fill(0.0f);
    auto phi = [&](Chain_Class c) -> float& { return o.phi[static_cast<std::size_t>(c)]; };
    phi(Chain_Class::intensity) = 1.0f;
    o.derivatives = true;
    if (!(omega[q] > 1.0e-10)) continue;
    if (k[q]->HG > 0.0f) phi(Chain_Class::hg2) = static_cast<float>(hg2[q]);
    if (k[q]->lorentz || k[q]->lorentz_from_zero) phi(Chain_Class::hl) = static_cast<float>(hl[q]);
    phi(Chain_Class::pos) = static_cast<float>(pos[q]);
    phi(Chain_Class::alpha) = static_cast<float>(al[q]);
    phi(Chain_Class::beta) = static_cast<float>(be[q]);
    phi(Chain_Class::kappa) = static_cast<float>(ka[q]);
  }
}

// The shape of a time-of-flight reflection at abscissa x and its factors.
bool tof_at(const Sum_Cache& k, float x, bool want, Point_Shape& out) {
  const double delta = x - k.Pr;
  using namespace orbelin::math::detail;
  switch (k.code) {
    case 9:
    case 10: {
      std::array<double, 6> d6{};
      const double omega = Tof_Btb_At(k.btb, delta, btb_lorentz(k, want), want ? &d6 : nullptr);
      btb_factors(k, omega, d6, want, out);
      return true;
    }
    case 13: {
      std::array<double, 7> dv{};
      const double omega = Tof_Moderator_Dp(delta, k.lambda, k.alpha, k.beta, k.H, k.eta_l, k.kappa,
                                            k.lorentz || (want && k.lorentz_from_zero), want ? &dv : nullptr);
      tof_factors(k, omega, dv[0], dv[1], -dv[2], dv[4], dv[5], dv[6], want, out);
      return true;
    }
    case 7: {
      const PV_Terms v = PseudoVoigt_Inv(static_cast<float>(delta), k.eta_l, k.H, k.inv_H);
      tof_factors(k, v.value, 0.0, 0.0, v.d_x0, v.d_H, v.d_eta, 0.0, want, out);
      return true;
    }
    default:
      return false;
  }
}

// The shape of an energy-dispersive reflection at abscissa x and its
// factors; false beyond Wdt widths.
bool eds_at(Run_Context& rc, Peak_Shape_State& ps, int p, const Sum_Cache& k, float x, bool want,
            Point_Shape& out) {
  const float delta = x - k.Pr, H = k.H;
  if (!(H > 0.0f)) return false;
  const float t = delta * delta / (H * H);
  const float wdt = rc.Model.pattern(p).Wdt;
  if (t > wdt * wdt) return false;
  Profile_Context& cx = ps.Context;
  cx.Cur_Phase = k.phase;
  cx.Fwhm = H;
  cx.Delta = delta;
  cx.Tth_Peak = k.Pr;
  cx.Tth_Point = x;
  // Energy peaks have no axial divergence: whatever a constant-wavelength
  // pattern left in the context is not used.
  cx.Axial_SL = cx.Axial_DL = 0.0f;
  cx.Asym_Flag = false;
  float omega;
  float lpos = 0.0f, lH = 0.0f, le = 0.0f;
  if (k.code == 7 && !want) {
    // The value alone, by the same expressions.
    omega = orbelin::math::detail::PseudoVoigt_Value_Inv(delta, k.pv);
  } else if (k.code == 7) {
    const orbelin::math::detail::PV_Terms v = orbelin::math::detail::PseudoVoigt_Inv(delta, k.eta_l, H, k.inv_H);
    omega = v.value;
    if (omega != 0.0f) {
      lpos = v.d_x0 / omega;
      lH = v.d_H / omega;
      le = v.d_eta / omega;
    }
  } else {
    ps.eta(p, k.phase) = k.eta_l;
    omega = Profile_Function(rc, p, k.code, t, k.Pr);
    const float c = cx.Dlog_Dx;
    lpos = 2.0f * c * delta / (H * H);
    lH = (2.0f * c * t - 1.0f) / H;
    if (k.code == 5 && omega != 0.0f) le = PV_Eta_Deriv(t) / (H * omega);
  }
  out.M = static_cast<double>(omega) * k.factor;
  out.derivatives = false;
  if (!want) return true;
  out.phi.fill(0.0f);
  auto phi = [&](Chain_Class c) -> float& { return out.phi[static_cast<std::size_t>(c)]; };
  phi(Chain_Class::intensity) = 1.0f;
  out.derivatives = true;
  if (!(omega > 1.0e-10f)) return true;
  phi(Chain_Class::pos) = lpos;
  if (k.code == 7) {
    // hg2 is the squared Gaussian FWHM.
    if (k.HG > 0.0f) phi(Chain_Class::hg2) = (lH * k.dh_dhg + le * k.de_dhg) / (2.0f * k.HG);
    phi(Chain_Class::hl) = lH * k.dh_dhl + le * k.de_dhl;
  } else {
    phi(Chain_Class::hg2) = lH / (2.0f * H);
    phi(Chain_Class::eta) = le;
  }
  return true;
}

// Add_Chain_Entries unrolled: a reflection of a time-of-flight pattern has
// some thirty entries at every point of its window.  The same products and
// sums in the same order.
inline void add_entries(std::vector<double>& row, const std::vector<Chain_Entry>& entries, double M,
                        const std::array<float, Chain_Class_Count>& phi, std::uint32_t classes) {
  std::array<double, Chain_Class_Count> f;
  for (std::uint32_t m = classes; m != 0; m &= m - 1) {
    const auto c = static_cast<std::size_t>(std::countr_zero(m));
    f[c] = M * static_cast<double>(phi[c]);
  }
  double* const r = row.data();
#pragma GCC unroll 4
  for (const Chain_Entry& e : entries) r[e.j] += f[static_cast<std::size_t>(e.kind)] * e.value;
}

// The cache of reflection r, formed when not yet: held's, or the scratch
// record when held is another reflection's slot.
inline Sum_Cache& reflection_cache(Run_Context& rc, Profile_State& st, Reflection_Slot& held, int p, int r) {
  const bool holds = held.holds(r, p);
  bool fresh = false;
  Sum_Cache& k = holds ? held.cache : st.scratch(p, r, fresh);
  if (fresh || !k.ready) {
    prepare(rc, p, r, k);
    k.classes = Entry_Classes(held.entries);
    if (holds && k.valid && rc.Model.pattern(p).Uni == model::uni::Time_Of_Flight) lorentz_at_zero(held, k);
  }
  return k;
}

// The group states are fetched once by the caller; held is st.slot(r).
bool reflection_at(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, Reflection_Slot& held, int p, int r,
                   float x, bool want, Point_Shape& out, Reflection_Slot*& used) {
  const Sum_Cache& k = reflection_cache(rc, st, held, p, r);
  used = held.holds(r, p) ? &held : nullptr;
  if (!k.valid) return false;
  return rc.Model.pattern(p).Uni == model::uni::Time_Of_Flight ? tof_at(k, x, want, out) : eds_at(rc, ps, p, k, x, want, out);
}

// The sums of the point's time-of-flight reflections first..last in order;
// back-to-back reflections that follow one another are evaluated two at a
// time (the same numbers as one by one).
double tof_reflections(Run_Context& rc, Profile_State& st, int p, float x, int first, int last, bool want,
                       std::vector<double>& row) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  double ycal = 0.0;
  const auto add = [&](int r, Reflection_Slot& slot, const Point_Shape& s) {
    const auto R = static_cast<std::size_t>(r);
    ycal += s.M * w.FF(R, P) * w.CORR(R, P);
    if (want && s.derivatives && slot.holds(r, p)) add_entries(row, slot.entries, s.M, s.phi, slot.cache.classes);
  };
  // A back-to-back reflection waiting for a second one.  Only slots that
  // hold their reflection wait: the scratch record serves one at a time.
  int waiting = 0;
  Reflection_Slot* waiting_slot = nullptr;
  Point_Shape s, t;
  const auto flush = [&]() {
    if (waiting == 0) return;
    tof_at(waiting_slot->cache, x, want, s);
    add(waiting, *waiting_slot, s);
    waiting = 0;
  };
  const std::size_t ring = st.slots.size();
  std::size_t at = static_cast<std::size_t>(first) % ring;
  for (int r = first; r <= last; ++r, at = at + 1 == ring ? 0 : at + 1) {
    Reflection_Slot& slot = st.slots[at];
    const Sum_Cache& k = reflection_cache(rc, st, slot, p, r);
    if (!k.valid) continue;
    if (!btb_code(k) || !slot.holds(r, p)) {
      flush();
      if (tof_at(k, x, want, s)) add(r, slot, s);
      continue;
    }
    if (waiting == 0) {
      waiting = r;
      waiting_slot = &slot;
      continue;
    }
    const Sum_Cache& a = waiting_slot->cache;
    std::array<double, 6> da{}, db{};
    double v[2];
    orbelin::math::detail::Tof_Btb_At_Two(a.btb, x - a.Pr, btb_lorentz(a, want), want ? &da : nullptr, k.btb,
                                          x - k.Pr, btb_lorentz(k, want), want ? &db : nullptr, v);
    if (want) {
      btb_factors_two(a, v[0], da, k, v[1], db, s, t);
    } else {
      btb_factors(a, v[0], da, want, s);
      btb_factors(k, v[1], db, want, t);
    }
    add(waiting, *waiting_slot, s);
    add(r, slot, t);
    waiting = 0;
  }
  flush();
  return ycal;
}

// The calculated intensity at x of an energy-dispersive value pass (no
// derivatives): the pseudo-Voigts of code 7 from their kept window terms,
// without the general evaluation's context, the other codes by it; the
// same numbers in the same order.
double eds_values(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, float x, int first, int last) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const float wdt = rc.Model.pattern(p).Wdt;
  double ycal = 0.0;
  Point_Shape s;
  const std::size_t ring = st.slots.size();
  std::size_t at = static_cast<std::size_t>(first) % ring;
  for (int r = first; r <= last; ++r, at = at + 1 == ring ? 0 : at + 1) {
    const Sum_Cache& k = reflection_cache(rc, st, st.slots[at], p, r);
    if (!k.valid) continue;
    const auto R = static_cast<std::size_t>(r);
    if (k.code != 7) {
      if (eds_at(rc, ps, p, k, x, false, s)) ycal += s.M * w.FF(R, P) * w.CORR(R, P);
      continue;
    }
    const float delta = x - k.Pr, H = k.H;
    if (!(H > 0.0f)) continue;
    const float t = delta * delta / (H * H);
    if (t > wdt * wdt) continue;
    const double M = static_cast<double>(orbelin::math::detail::PseudoVoigt_Value_Inv(delta, k.pv)) * k.factor;
    ycal += M * w.FF(R, P) * w.CORR(R, P);
  }
  return ycal;
}

void profile_sum(Run_Context& rc, int i, int p, float x, int first, int last) {
  auto& w = rc.Arrays;
  model::Pattern_Record& pat = rc.Model.pattern(p);
  Profile_State& st = Profile(rc);
  Peak_Shape_State& ps = Peak_Shapes(rc);
  const auto I = static_cast<std::size_t>(i), P = static_cast<std::size_t>(p);
  const int n = st.n;
  const bool lsq = model::job::Is_X_Ray_Or_Neutron_Data(pat.Job);
  const bool want = lsq && n > 0;
  std::vector<double>& row = st.point_deriv;
  if (want) std::fill(row.begin(), row.end(), 0.0);
  double ycal = 0.0;
  Point_Shape s;
  // The slots of first..last follow one another round the ring.
  const std::size_t ring = st.slots.size();
  std::size_t at = first > 0 ? static_cast<std::size_t>(first) % ring : 0;
  if (pat.Uni == model::uni::Time_Of_Flight && first > 0) {
    ycal = tof_reflections(rc, st, p, x, first, last, want, row);
    first = 0;  // the loop below is the energy-dispersive one
  } else if (!want && first > 0) {
    ycal = eds_values(rc, st, ps, p, x, first, last);
    first = 0;  // the loop below is the derivative pass's
  }
  for (int r = first; first > 0 && r <= last; ++r, at = at + 1 == ring ? 0 : at + 1) {
    Reflection_Slot* slot = nullptr;
    if (!reflection_at(rc, st, ps, st.slots[at], p, r, x, want, s, slot)) continue;
    const auto R = static_cast<std::size_t>(r);
    ycal += s.M * w.FF(R, P) * w.CORR(R, P);
    if (!want || !s.derivatives || slot == nullptr) continue;
    Add_Chain_Entries(row, slot->entries, s.M, s.phi, slot->cache.classes);
  }
  if (want) Background_Derivatives(rc, i, p, x, row);
  w.YC(I, P) = static_cast<float>(ycal);
  if (lsq) Accumulate_Point(rc, i, p, ycal, row);
}

}  // namespace

void Refresh_Instrument_Constants(Run_Context& rc, int p) {
  model::Pattern_Record& pat = rc.Model.pattern(p);
  const data::Resolution_Data& res = data::Pattern_Resolution(rc, p);
  pat.Refresh_Effective_Dtt(res.Dtt1_i, res.Dtt2_i, res.Dtt1t_i, res.Dtt2t_i);
}

void Profile_Sum_TOF(Run_Context& rc, int i, int p, float x, int first, int last) {
  profile_sum(rc, i, p, x, first, last);
}

void Profile_Sum_EDS(Run_Context& rc, int i, int p, float x, int first, int last) {
  profile_sum(rc, i, p, x, first, last);
}

float Reflection_Profile_TOF_EDS(Run_Context& rc, int p, int r, float x) {
  Point_Shape s;
  Reflection_Slot* slot = nullptr;
  if (!reflection_at(rc, Profile(rc), Peak_Shapes(rc), Profile(rc).slot(r), p, r, x, false, s, slot)) return 0.0f;
  const Sum_Cache& k = Profile(rc).evaluated(p, r);
  return k.factor != 0.0f ? static_cast<float>(s.M / k.factor) : 0.0f;
}

}  // namespace engine::profile
