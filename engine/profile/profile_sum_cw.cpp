// The constant-wavelength sum at one point: the Bragg intensity of the
// contributing reflections, the point's derivatives by the chain factors of
// the reflections' entries, the background derivatives, and the point's row
// of the normal equations.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "engine/physics/widths.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/refine/background.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"

namespace engine::profile {

namespace {

constexpr float kDegRad = 0.017453292f;

struct Point_Shape {
  float M = 0.0f;  // the multiplier Omega A Scale intensity factor
  std::array<float, Chain_Class_Count> phi{};
  bool derivatives = false;
};

// What the sum needs of reflection r beyond its point: formed once per pass
// and reflection (the slot's cache), or into a scratch record for a
// reflection evaluated after the pass.  The pair fixes the codes: the
// pseudo-Voigt pair takes every reflection as code 7, the simple pair stops
// the run on a code other than 5, 7 and 12.
template <Pair K>
void prepare(Run_Context& rc, int p, int r, Reflection_Slot& held, Sum_Cache& k) {
  auto& w = rc.Arrays;
  model::PCR_Model& m = rc.Model;
  Peak_Shape_State& ps = Peak_Shapes(rc);
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const model::Pattern_Record& pat = m.pattern(p);
  k.ready = true;
  k.phase = run::Reflection_Code::Decode(w.IREFS(R, P)).phase;
  k.valid = k.phase >= 1 && k.phase <= m.Nph;
  if (!k.valid) return;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k.phase, p);
  // After the pass a reflection's slot may hold a later one: its angles then
  // come from its d-spacing.
  if (held.holds(r, p)) {
    k.tan_t = held.tan_t;
    k.tan_2t = held.tan_2t;
  } else {
    const float lam = run::Reflection_Code::Decode(w.IREFS(R, P)).wavelength == 2 ? pat.Lambda2 : pat.Lambda1;
    const float dd = w.REFS(R, model::Refs_Column::Spacing, P);
    const float sn = dd > 0.0f ? std::min(lam / (2.0f * dd), 0.999999f) : 0.0f;
    const float th = std::asin(sn);
    k.tan_t = std::tan(th);
    k.tan_2t = std::tan(2.0f * th);
  }
  const int c = K == Pair::pseudo_voigt ? 7 : pp.Npr;
  if (K == Pair::simple && c != 5 && c != 7 && c != 12) {
    k.valid = false;
    run::Stop_Warning_Box(rc, " Illegal profile function request", 1);
    return;
  }
  k.code = c;
  const float t = w.REFS(R, model::Refs_Column::Position, P), H = w.REFS(R, model::Refs_Column::Width, P);
  k.t = t;
  k.H = H;
  k.inv_H = H > 0.0f ? 1.0f / H : 0.0f;
  k.asym_on = !(t > pat.AsyLim);
  // Displaced position.
  const bool own = pp.Ph_Shift != 0;
  const float zero = pat.slot(model::Pattern_Slot::Zero).value + (own ? pp.value(model::Phase_Slot::Zero_ph) : 0.0f);
  const float syc = pat.slot(model::Pattern_Slot::SyCos).value + (own ? pp.value(model::Phase_Slot::SyCos_ph) : 0.0f);
  const float sys = pat.slot(model::Pattern_Slot::SySin).value + (own ? pp.value(model::Phase_Slot::SySin_ph) : 0.0f);
  const float targ = pat.Pattern_Kind_Flag ? t * kDegRad : 0.5f * t * kDegRad;
  k.Pr = t + zero + sys * std::sin(t * kDegRad) + syc * std::cos(targ);
  k.dP_dt = 1.0f + sys * std::cos(t * kDegRad) * kDegRad -
            syc * std::sin(targ) * (pat.Pattern_Kind_Flag ? kDegRad : 0.5f * kDegRad);
  k.xi = pp.value(model::Phase_Slot::LorStr);
  k.eta_l = k.eta_r = k.Hr = k.n4 = 0.0f;
  if (c == 5 || c == 11 || c == 12) k.eta_l = pp.value(model::Phase_Slot::Shape1) + pp.value(model::Phase_Slot::X) * t + pp.value(model::Phase_Slot::LorStr) * H;
  if (c == 11) {
    k.eta_r = pp.value(model::Phase_Slot::Etar0) + pp.value(model::Phase_Slot::Xr) * t;
    k.Hr = w.HALFL(R, P);
    k.n4 = 0.25f * ((1.0126586f * k.eta_l + 2.128934f) * H + (1.0126586f * k.eta_r + 2.128934f) * k.Hr);
  }
  if (K == Pair::general && c == 6) {
    k.eta_l = pp.value(model::Phase_Slot::Shape1) + 100.0f * pp.value(model::Phase_Slot::X) / t + 10000.0f * pp.value(model::Phase_Slot::Y) / (t * t);
    ps.eta(p, k.phase) = k.eta_l;
    ps.Context.Cur_Phase = k.phase;
    PearsonVII_M(rc, p);
    k.pvii = ps.pvii(p, k.phase);
  }
  if (c == 7) {
    k.eta_l = w.GAM(R, P);
    k.HG = w.HALFG(R, P);
    k.HL = w.HALFL(R, P);
    physics::TCH_FWHM_Eta_Derivs(k.HG, k.HL, H, k.dh_dhg, k.dh_dhl, k.de_dhg, k.de_dhl);
  }
  k.SL = k.DL = 0.0f;
  if (c == 7 || c == 12) {
    k.SL = w.SL_I(R, P) + pp.value(model::Phase_Slot::S_L);
    k.DL = w.DL_I(R, P) + pp.value(model::Phase_Slot::D_L);
  }
  // The pseudo-Voigt pair takes a D_L below 1e-5 as none, S_L then standing
  // for both ratios (the library does the same below 1e-6).
  k.sum_diff = false;
  if (K == Pair::pseudo_voigt && std::abs(k.DL) < 1.0e-5f) {
    k.DL = 0.0f;
    k.sum_diff = true;
  }
  k.use_nodes = (c == 7 || c == 12) && k.asym_on && std::abs(k.SL) + std::abs(k.DL) > 1.0e-6f;
  if (K == Pair::general && c == 4) {
    k.trip_d = pp.value(model::Phase_Slot::S_L) * k.tan_t * 57.29578f;
    k.trip_y = pp.value(model::Phase_Slot::D_L) * k.tan_t + pp.value(model::Phase_Slot::Y);
    k.trip_x = pp.value(model::Phase_Slot::X);
    k.eta_l = pp.value(model::Phase_Slot::Shape1);
  }
  k.asy = {pp.value(model::Phase_Slot::Asy1), pp.value(model::Phase_Slot::Asy2), pp.value(model::Phase_Slot::Asy3), pp.value(model::Phase_Slot::Asy4)};
  k.any_asy = k.asym_on && (k.asy[0] != 0.0f || k.asy[1] != 0.0f || k.asy[2] != 0.0f || k.asy[3] != 0.0f);
  k.asy_refined = false;
  for (int i = 0; i < 4; ++i)
    k.asy_refined = k.asy_refined || pp.slot(model::Phase_Slot::Asy1 + i).number != 0;
  k.asy_refined = k.asym_on && k.asy_refined;
  k.factor = pp.value(model::Phase_Slot::Scale) * w.REFS(R, model::Refs_Column::Factor, P);
}

// The module state the shapes read, for reflection k at the point's
// distance delta.
template <Pair K>
void set_shape_state(Peak_Shape_State& ps, const Sum_Cache& k, int p, float delta, float x) {
  Profile_Context& cx = ps.Context;
  const int c = k.code, phase = k.phase;
  cx.Cur_Phase = phase;
  cx.Fwhm = k.H;
  cx.Fwhm_Right = k.Hr;
  cx.Delta = delta;
  cx.Asym_Flag = k.asym_on;
  cx.Tth_Peak = k.Pr;
  cx.Tth_Point = x;
  if (c != 6 && c != 7 && c != 12 && c != 4) ps.eta(p, phase) = k.eta_l;
  if (c == 11) ps.eta_right(p, phase) = k.eta_r;
  if (c == 6) {
    ps.eta(p, phase) = k.eta_l;
    ps.pvii(p, phase) = k.pvii;
  }
  if (c == 4) {
    cx.Trip_D = k.trip_d;
    cx.Trip_Y = k.trip_y;
    cx.Trip_X = k.trip_x;
    ps.eta(p, phase) = k.eta_l;
  }
}

// The shape Omega at x: the axial-divergence nodes or the symmetric
// pseudo-Voigt of codes 7 and 12, code 5 inline, or the general dispatch;
// the derivatives of the axial shape when wanted.
template <Pair K>
float shape_value(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, const Sum_Cache& k,
                  orbelin::math::Axial_Asym_Nodes& nodes, int p, float x, float delta, float xr, bool want) {
  Profile_Context& cx = ps.Context;
  const int c = k.code;
  const float H = k.H, eta_l = k.eta_l;
  float omega;
  auto& ad = cx.Axial_Derivs;
  if (c == 7 || c == 12) {
    cx.Axial_SL = k.SL;
    cx.Axial_DL = k.DL;
    cx.Asym_Mode_Flag = k.sum_diff;
    if (k.use_nodes) {
      if (orbelin::math::Set_Axial_Asym_Nodes(nodes, k.SL, k.DL, k.Pr, k.sum_diff)) st.geometry_fills += 1;
      st.node_evaluations += nodes.count;
      if (want) {
        orbelin::math::Prof_Axial_Asym(nodes, eta_l, H, k.inv_H, x, ad[0], ad[1], ad[2], ad[3], ad[4], omega);
      } else {
        omega = orbelin::math::Prof_Axial_Asym_Value(nodes, eta_l, H, k.inv_H, x);
        ad = {};
      }
    } else {
      // The symmetric pseudo-Voigt: one exponential and one division.
      if (want) {
        const orbelin::math::detail::PV_Terms v = orbelin::math::detail::PseudoVoigt_Inv(delta, eta_l, H, k.inv_H);
        omega = v.value;
        ad = {v.d_x0, v.d_H, v.d_eta, 0.0f, 0.0f};
      } else {
        omega = orbelin::math::detail::PseudoVoigt_Value_Inv(delta, eta_l, H, k.inv_H);
        ad = {};
      }
    }
    cx.Dlog_Dx = 0.0f;
  } else if (K != Pair::general) {
    // Code 5 inline, without the general dispatch.
    const float v = PV_Value(eta_l, xr);
    cx.Dlog_Dx = v != 0.0f ? PV_Slope(eta_l, xr) / v : 0.0f;
    omega = v / H;
  } else {
    omega = Profile_Function(rc, p, c, xr, k.t);
  }
  return omega;
}

// The factors of codes 7 and 12 from the axial shape's derivatives.
void axial_factors(const Sum_Cache& k, const Profile_Context& cx, const Asymmetry_Terms& a, float omega,
                   Point_Shape& out) {
  auto phi = [&](Chain_Class c) -> float& { return out.phi[static_cast<std::size_t>(c)]; };
  const auto& ad = cx.Axial_Derivs;
  const float io = omega != 0.0f ? 1.0f / omega : 0.0f;
  const float H = k.H;
  const float dlnY_dH = ad[1] * io + a.dlnA_dH;
  const float dlnY_deta = ad[2] * io;
  phi(Chain_Class::pos) = ad[0] * io + a.dlnA_dP;
  if (k.asym_on) {
    phi(Chain_Class::sl) = ad[3] * io;
    phi(Chain_Class::dl) = ad[4] * io;
  }
  if (k.code == 7) {
    if (k.HG > 0.0f) phi(Chain_Class::hg2) = (dlnY_dH * k.dh_dhg + dlnY_deta * k.de_dhg) / (2.0f * k.HG);
    phi(Chain_Class::hl) = dlnY_dH * k.dh_dhl + dlnY_deta * k.de_dhl;
  } else {
    // Code 12: one width H = HG and eta = eta0 + X t + xi H.
    phi(Chain_Class::eta) = dlnY_deta;
    phi(Chain_Class::hg2) = (dlnY_dH + dlnY_deta * k.xi) / (2.0f * H);
  }
}

// The factors of the other codes from d ln(Omega)/dx and the shape's own
// derivatives by its mixing.
template <Pair K>
void shape_factors(Run_Context& rc, int p, const Sum_Cache& k, const Profile_Context& cx, const Asymmetry_Terms& a,
                   float omega, float delta, float xr, float Hs, Point_Shape& out) {
  auto phi = [&](Chain_Class c) -> float& { return out.phi[static_cast<std::size_t>(c)]; };
  const int c = k.code;
  const float H = k.H, Hr = k.Hr, eta_l = k.eta_l, eta_r = k.eta_r, n4 = k.n4, xi = k.xi;
  const float D = cx.Dlog_Dx;
  phi(Chain_Class::pos) = 2.0f * delta * D / (Hs * Hs) + a.dlnA_dP;
  if (K == Pair::general && c == 11) {
    const bool left = delta <= 0.0f;
    const float P1 = PV_Height1(left ? eta_l : eta_r, xr);
    const float dP_deta = P1 != 0.0f ? PV_Height1_Eta_Deriv(xr) / P1 : 0.0f;
    const float nl = 0.25f * (1.0126586f * eta_l + 2.128934f) / n4;
    const float nr = 0.25f * (1.0126586f * eta_r + 2.128934f) / n4;
    const float e_l = (left ? dP_deta : 0.0f) - 0.25f * 1.0126586f * H / n4;
    const float e_r = (left ? 0.0f : dP_deta) - 0.25f * 1.0126586f * Hr / n4;
    phi(Chain_Class::eta) = e_l;
    phi(Chain_Class::eta_r) = e_r;
    // d ln / dH_l^2 and d ln / dH_r^2: the side's shape, both normalisations.
    phi(Chain_Class::hg2) =
        ((left ? xr * D / (H * H) : 0.0f) * 2.0f * H - nl + a.dlnA_dH + e_l * xi) / (2.0f * H);
    if (Hr > 0.0f) phi(Chain_Class::hr2) = ((left ? 0.0f : xr * D / (Hr * Hr)) * 2.0f * Hr - nr) / (2.0f * Hr);
    return;
  }
  float dlnY_deta = 0.0f;
  if (c == 5) {
    dlnY_deta = PV_Eta_Deriv(xr) / (H * omega);
    if (omega == 0.0f) dlnY_deta = 0.0f;
  } else if (K == Pair::general && c == 6) {
    const PVII_Values& v = k.pvii;
    const float u = 1.0f + v[5] * xr;
    dlnY_deta = xr * v[2] / u + v[4] - std::log(u);
  } else if (K == Pair::general && c == 4 && omega != 0.0f) {
    float t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, t4 = 0.0f;
    Tripled_PV_Derivs(rc, p, 1, t1);
    Tripled_PV_Derivs(rc, p, 2, t2);
    Tripled_PV_Derivs(rc, p, 3, t3);
    Tripled_PV_Derivs(rc, p, 4, t4);
    const float iho = 1.0f / (H * omega);
    dlnY_deta = t1 * iho;
    phi(Chain_Class::trip_x) = t2 * iho;
    phi(Chain_Class::trip_y) = t3 * iho;
    phi(Chain_Class::trip_d) = t4 * iho;
  }
  phi(Chain_Class::eta) = dlnY_deta;
  const float FW = (2.0f * xr * D - 1.0f) / (2.0f * H * H);
  phi(Chain_Class::hg2) = FW + (a.dlnA_dH + (c == 5 ? dlnY_deta * xi : 0.0f)) / (2.0f * H);
}

// The shape of reflection r at abscissa x and, when wanted, the factors
// d ln(A Omega)/dQ of every kind of entry.  False: the reflection is beyond
// Wdt widths of the point.
template <Pair K>
bool reflection_at(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, Reflection_Slot& held, int p,
                   int r, float x, bool want, Point_Shape& out) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const bool holds = held.holds(r, p);
  bool fresh = false;
  Sum_Cache& k = holds ? held.cache : st.scratch(p, r, fresh);
  if (fresh || !k.ready) {
    prepare<K>(rc, p, r, held, k);
    k.classes = Entry_Classes(held.entries);
  }
  if (!k.valid) return false;
  const int c = k.code;
  const float H = k.H, Hr = k.Hr, delta = x - k.Pr;
  const float Hs = c == 11 && delta > 0.0f ? Hr : H;
  if (!(Hs > 0.0f)) return false;
  const float wdt = pat.Wdt;
  if (delta * delta > wdt * wdt * (Hs * Hs)) return false;
  const float xr = delta * delta / (Hs * Hs);
  orbelin::math::Axial_Asym_Nodes& nodes = holds ? held.nodes : st.scratch_nodes;
  set_shape_state<K>(ps, k, p, delta, x);
  // Asymmetry factor (codes 7 and 12 have it besides the axial divergence).
  Asymmetry_Terms a;
  // The factors of the asymmetry's derivatives do not depend on its
  // parameters: a refinement that starts from Asy1..Asy4 = 0 needs them too.
  if (k.any_asy || (want && k.asy_refined)) a = Asymmetry_Factor(true, delta, H, k.asy, k.tan_t, k.tan_2t);
  const bool floored = k.any_asy && 1.0f - a.d <= 0.0f;
  const float omega = shape_value<K>(rc, st, ps, k, nodes, p, x, delta, xr, want);
  const bool axial = c == 7 || c == 12;
  out.M = omega * a.A * k.factor;
  out.derivatives = false;
  if (!want) return true;
  out.phi.fill(0.0f);
  out.phi[static_cast<std::size_t>(Chain_Class::intensity)] = 1.0f;
  const float OA = omega * a.A;
  if (axial && !(OA > 1.0e-10f)) {
    out.phi[0] = 0.0f;
    out.derivatives = true;
    return true;
  }
  if (k.asym_on && !floored) {
    out.phi[static_cast<std::size_t>(Chain_Class::asy_a)] = a.fa / a.A;
    out.phi[static_cast<std::size_t>(Chain_Class::asy_b)] = a.fb / a.A;
  }
  if (axial)
    axial_factors(k, ps.Context, a, omega, out);
  else
    shape_factors<K>(rc, p, k, ps.Context, a, omega, delta, xr, Hs, out);
  auto& phi = out.phi;
  phi[static_cast<std::size_t>(Chain_Class::pos_t)] = phi[static_cast<std::size_t>(Chain_Class::pos)] * k.dP_dt;
  out.derivatives = true;
  return true;
}

}  // namespace

void Background_Derivatives(Run_Context& rc, int i, int p, float x, std::vector<double>& row) {
  model::Pattern_Record& pat = rc.Model.pattern(p);
  const int n = static_cast<int>(row.size());
  auto add = [&](const model::Param_Slot& ps, double v) {
    if (ps.number >= 1 && ps.number <= n) row[static_cast<std::size_t>(ps.number - 1)] += ps.code * v;
  };
  Background_Cursor& cur = Profile(rc).cursor(p);
  if (i < cur.last_point) cur.J = 1;
  cur.last_point = i;
  const int file_nba = model::nba::File_Value(pat.Nba, pat.Nba_Sign);
  if (refine::File_Background(pat)) {
    std::array<float, 4> d{};
    refine::Background_At_Point(rc, i, p, d);
    for (int k = 0; k < 4; ++k) add(pat.background(k + 1), d[static_cast<std::size_t>(k)]);
  } else if (pat.Bkg_Refined && !pat.Bkg_Positions.empty()) {
    // Linear between the nodes (as the refreshed background): flat before
    // the first node and after the last.
    const auto& pos = pat.Bkg_Positions;
    const int nodes = static_cast<int>(pos.size());
    if (nodes == 1 || !(x > pos.front())) {
      add(pat.background(1), 1.0);
    } else if (!(x < pos.back())) {
      add(pat.background(nodes), 1.0);
    } else {
      int& J = cur.J;
      J = std::clamp(J, 1, nodes - 1);
      if (x < pos[static_cast<std::size_t>(J - 1)]) J = 1;
      while (J < nodes - 1 && x > pos[static_cast<std::size_t>(J)]) ++J;
      const float p0 = pos[static_cast<std::size_t>(J - 1)], p1 = pos[static_cast<std::size_t>(J)];
      const float dx = p1 - p0;
      const double u = std::abs(dx) > 1.0e-4f ? (x - p0) / dx : 0.0;
      add(pat.background(J), 1.0 - u);
      add(pat.background(J + 1), u);
    }
  } else if (file_nba == model::nba::Chebyshev) {
    const float mid = 0.5f * (pat.Thmin + pat.Thmax), half = pat.Thmax - pat.Thmin;
    const float t = std::clamp(half != 0.0f ? 2.0f * (x - mid) / half : 0.0f, -1.0f, 1.0f);
    const double th = std::acos(t);
    add(pat.background(1), 1.0);
    for (int k = 1; k <= 23; ++k) add(pat.background(k + 1), std::cos(k * th));
  } else if (file_nba == model::nba::Fourier_Cosine) {
    const double f = pat.Uni == model::uni::Time_Of_Flight && pat.Thmax != 0.0f ? 180.0 / pat.Thmax : 1.0;
    add(pat.background(1), 1.0);
    for (int k = 1; k <= 17; ++k) add(pat.background(k + 1), std::cos(k * f * x * kDegRad));
  } else {
    const double xc = std::max(x, 0.1f);
    const double u = pat.Bkpos != 0.0f ? xc / pat.Bkpos - 1.0 : 0.0;
    double up = 1.0;
    for (int k = 1; k <= 9; ++k) {
      add(pat.background(k), up);
      up *= u;
    }
    add(pat.background(10), 1.0 / xc);
    add(pat.background(11), 1.0 / (xc * xc));
    add(pat.background(12), 1.0 / (xc * xc * xc));
    if (file_nba == model::nba::Debye_Polynomial) {
      // The scattering vector of the point, as the refreshed background forms it.
      double q = 0.0;
      const double ste1 = pat.value(model::Pattern_Slot::Dtt1);
      switch (pat.Uni) {
        case model::uni::Two_Theta: q = pat.Lambda1 != 0.0f ? 12.566371 * std::sin(x / 114.59156) / pat.Lambda1 : 0.0; break;
        case model::uni::Time_Of_Flight: q = x != 0.0f ? 6.2831853 * ste1 / x : 0.0; break;
        case model::uni::Energy: q = ste1 != 0.0 ? 6.2831853 * x / ste1 : 0.0; break;
        default: break;
      }
      if (q > 0.0)
        for (int k = 1; k <= 6; ++k) {
          const double Rk = pat.background(18 + k).value, Ak = pat.background(12 + k).value;
          const double qr = q * Rk;
          if (qr == 0.0) {
            add(pat.background(12 + k), 1.0);
            continue;
          }
          add(pat.background(12 + k), std::sin(qr) / qr);
          add(pat.background(18 + k), Ak * (qr * std::cos(qr) - std::sin(qr)) / (qr * Rk));
        }
    }
  }
  if (pat.MORE == 2 || pat.MORE == 3) {
    const auto& all = rc.State<refine::Background_Profiles>().Profiles;
    if (static_cast<std::size_t>(p) <= all.size()) {
      const auto& profiles = all[static_cast<std::size_t>(p - 1)];
      for (int k = 1; k <= std::min(pat.Add_Bkg_Count, static_cast<int>(profiles.size())); ++k) {
        const auto& prof = profiles[static_cast<std::size_t>(k - 1)];
        if (i >= 1 && i <= static_cast<int>(prof.size())) add(pat.slot(model::Pattern_Slot::Add_Bkg + (k - 1)), prof[static_cast<std::size_t>(i - 1)]);
      }
    }
  }
}

void Accumulate_Point(Run_Context& rc, int i, int p, double ycal, const std::vector<double>& row) {
  auto& w = rc.Arrays;
  model::Pattern_Record& pat = rc.Model.pattern(p);
  const auto I = static_cast<std::size_t>(i), P = static_cast<std::size_t>(p);
  const int n = Profile(rc).n;
  const double B = refine::Background_At_Point(rc, i, p);
  const double y = w.Y(I, P);
  const double c = ycal + B;
  const double e = y - c;
  const float* wr = w.WGHT.allocated ? w.WGHT(p).Values : nullptr;
  double var = w.VAR(I, P);
  double wt;
  switch (pat.Iwg) {
    case model::iwg::Maximum_Likelihood: {
      const int iww = w.IWW.allocated ? w.IWW(I, P) : 1;
      // The counting factor: the pattern's normalisation of the counts.
      const double cf = pat.Cnorm != 0.0f ? pat.Cnorm : 1.0;
      double v = std::abs(c / (iww != 0 ? iww : 1)) * cf;
      w.VAR(I, P) = static_cast<float>(v);
      wt = v > 0.0 ? 1.0 / v : 0.0;
      break;
    }
    case model::iwg::Unit: {
      const double g = 0.2 * (2.0 * c + y) / 3.0;
      wt = 1.0 / (g * g + var);
      break;
    }
    case model::iwg::Weight_File: {
      // Values holds the 2nd to 7th reals of the record: a, b, (c), d, (e), f.
      const double a = wr ? wr[0] : 0.0, b = wr ? wr[1] : 0.0, d = wr ? wr[3] : 0.0, f = wr ? wr[5] : 0.0;
      const double Pv = f * y + (1.0 - f) * c;
      wt = 1.0 / ((a * Pv) * (a * Pv) + var + b * Pv + d);
      break;
    }
    default:
      wt = var > 0.0 ? 1.0 / var : 0.0;
      break;
  }
  if (!std::isfinite(wt) || wt < 0.0) wt = 0.0;
  if (n > 0) refine::Normal_Equations(rc).Add_Row(std::span<const double>(row), wt * pat.W_PAT, e);
}

namespace {

// The terms of a symmetric pseudo-Voigt reflection (codes 7 and 12 without
// axial divergence or asymmetry) for the next points of a value pass, formed
// after its first evaluation.
void keep_value_terms(Run_Context& rc, int p, int r, float wdt2, const Reflection_Slot& slot, Value_Terms& v) {
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const Sum_Cache& k = slot.cache;
  const bool on = k.valid && (k.code == 7 || k.code == 12) && !k.use_nodes && !k.any_asy && k.H > 0.0f;
  v.key = on ? Value_Terms::Key(r, p) : 0;
  v.Pr = k.Pr;
  v.window2 = wdt2 * (k.H * k.H);
  v.shape = orbelin::math::detail::PseudoVoigt_Window_Terms(k.eta_l, k.H, k.inv_H, rc.Model.pattern(p).Wdt);
  v.factor = k.factor;
  v.amplitude = static_cast<double>(rc.Arrays.FF(R, P)) * static_cast<double>(rc.Arrays.CORR(R, P));
}

// The calculated intensity at abscissa x of a value pass (no derivatives):
// the reflections first..last in order, each run of those with their terms
// kept summed in one tight loop over the terms (one exponential and one
// division a reflection), the others by the general evaluation, which then
// keeps their terms for the next points.
template <Pair K>
double point_value(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, float x, int first, int last) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const float wdt2 = rc.Model.pattern(p).Wdt * rc.Model.pattern(p).Wdt;
  const std::size_t ring = st.values.size();
  Value_Terms* const values = st.values.data();
  std::size_t at = static_cast<std::size_t>(first) % ring;
  double ycal = 0.0;
  for (int r = first; r <= last;) {
    // The run from slot `at` on, up to the end of the ring at most.
    const Value_Terms* v = values + at;
    const Value_Terms* const end = values + std::min(ring, at + static_cast<std::size_t>(last - r + 1));
    std::uint64_t key = Value_Terms::Key(r, p);
    for (; v != end && v->key == key; ++v, ++key) {
      const float delta = x - v->Pr;
      if (delta * delta > v->window2) continue;
      const float omega = orbelin::math::detail::PseudoVoigt_Value_Inv(delta, v->shape);
      ycal += static_cast<double>(omega * 1.0f * v->factor) * v->amplitude;
    }
    const auto done = static_cast<std::size_t>(v - (values + at));
    r += static_cast<int>(done);
    at += done;
    if (at == ring) at = 0;
    if (r > last || v == end) continue;
    // Reflection r without kept terms.
    Reflection_Slot& slot = st.slots[at];
    Point_Shape s;
    const bool ok = reflection_at<K>(rc, st, ps, slot, p, r, x, false, s);
    if (slot.holds(r, p) && slot.cache.ready) keep_value_terms(rc, p, r, wdt2, slot, values[at]);
    if (ok) {
      const auto R = static_cast<std::size_t>(r);
      ycal += static_cast<double>(s.M) * w.FF(R, P) * w.CORR(R, P);
    }
    ++r;
    if (++at == ring) at = 0;
  }
  return ycal;
}

// The sum of point i with the pair's reflection terms; the background, the
// weighting schemes and the accumulation are those of every pair, so that a
// calculation mode does not change the fit.
template <Pair K>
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
  if (!want && first > 0) {
    ycal = point_value<K>(rc, st, ps, p, x, first, last);
    first = 0;  // the loop below is the derivative pass's
  }
  // The point's row of the kept profile, when the pass keeps one.
  float* kept = nullptr;
  if (st.keeping != nullptr && first > 0 && i <= st.keeping->points()) kept = st.keeping->row(i);
  for (int r = first; first > 0 && r <= last; ++r, at = at + 1 == ring ? 0 : at + 1) {
    Reflection_Slot& slot = st.slots[at];
    const bool ok = reflection_at<K>(rc, st, ps, slot, p, r, x, want, s);
    const auto R = static_cast<std::size_t>(r);
    if (!ok) continue;
    if (kept != nullptr) kept[r - first] = s.M;
    ycal += static_cast<double>(s.M) * w.FF(R, P) * w.CORR(R, P);
    if (!want || !s.derivatives) continue;
    Add_Chain_Entries(row, slot.entries, s.M, s.phi, st.evaluated(p, r).classes);
  }
  if (want) Background_Derivatives(rc, i, p, x, row);
  w.YC(I, P) = static_cast<float>(ycal);
  if (lsq) Accumulate_Point(rc, i, p, ycal, row);
}

}  // namespace

void Profile_Sum_CW(Run_Context& rc, int i, int p, float x, int first, int last) {
  profile_sum<Pair::general>(rc, i, p, x, first, last);
}

void Profile_Sum_CW_B(Run_Context& rc, int i, int p, float x, int first, int last) {
  profile_sum<Pair::simple>(rc, i, p, x, first, last);
}

void Profile_Sum_CW_C(Run_Context& rc, int i, int p, float x, int first, int last) {
  profile_sum<Pair::pseudo_voigt>(rc, i, p, x, first, last);
}

namespace {

// Reflection r at the points of lo..hi that it belongs to, as point_value
// takes it there: the general evaluation until its terms are kept (at its
// first point, or at every point when it has none), then the kept terms.
template <Pair K>
void reflection_values(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                       const int* first, const int* last, int lo, int hi, double* y) {
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const float wdt2 = rc.Model.pattern(p).Wdt * rc.Model.pattern(p).Wdt;
  const std::size_t at = static_cast<std::size_t>(r) % st.values.size();
  const std::uint64_t key = Value_Terms::Key(r, p);
  int i = lo;
  for (; i <= hi && st.values[at].key != key; ++i) {
    if (first[i] > r || last[i] < r) continue;
    Reflection_Slot& slot = st.slots[at];
    Point_Shape s;
    const bool ok = reflection_at<K>(rc, st, ps, slot, p, r, x[i - 1], false, s);
    if (slot.holds(r, p) && slot.cache.ready) keep_value_terms(rc, p, r, wdt2, slot, st.values[at]);
    if (ok) y[i] += static_cast<double>(s.M) * w.FF(R, P) * w.CORR(R, P);
  }
  if (i > hi) return;
  const Value_Terms v = st.values[at];
  for (; i <= hi; ++i) {
    if (first[i] > r || last[i] < r) continue;
    const float delta = x[i - 1] - v.Pr;
    if (delta * delta > v.window2) continue;
    const float omega = orbelin::math::detail::PseudoVoigt_Value_Inv(delta, v.shape);
    y[i] += static_cast<double>(omega * 1.0f * v.factor) * v.amplitude;
  }
}

}  // namespace

void Reflection_Values_CW(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                          const int* first, const int* last, int lo, int hi, double* y) {
  reflection_values<Pair::general>(rc, st, ps, p, r, x, first, last, lo, hi, y);
}

void Reflection_Values_CW_B(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                            const int* first, const int* last, int lo, int hi, double* y) {
  reflection_values<Pair::simple>(rc, st, ps, p, r, x, first, last, lo, hi, y);
}

void Reflection_Values_CW_C(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                            const int* first, const int* last, int lo, int hi, double* y) {
  reflection_values<Pair::pseudo_voigt>(rc, st, ps, p, r, x, first, last, lo, hi, y);
}

namespace {

// Reflection r's profile at x[0 .. n-1] by the pair K.
template <Pair K>
void profile_row(Run_Context& rc, int p, int r, const float* x, float* value, int n) {
  Profile_State& st = Profile(rc);
  Peak_Shape_State& ps = Peak_Shapes(rc);
  Reflection_Slot& held = st.slot(r);
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  // The scale and the intensity factor, read once the reflection is known
  // to be valid (its phase then names a phase).
  float scale = 0.0f, f = 0.0f;
  bool read = false;
  const float wdt = rc.Model.pattern(p).Wdt;
  int last = -1;  // the last point evaluated in full
  for (int i = 0; i < n; ++i) {
    Point_Shape s;
    value[i] = 0.0f;
    const Sum_Cache* plain = nullptr;
    if (last >= 0) {
      // The symmetric pseudo-Voigt without asymmetry (codes 7 and 12
      // without axial divergence): reflection_at's numbers without its
      // bookkeeping, the reflection's record formed already.
      const Sum_Cache& k = st.evaluated(p, r);
      if (k.valid && (k.code == 7 || k.code == 12) && !k.use_nodes && !k.any_asy) plain = &k;
    }
    if (plain != nullptr) {
      const Sum_Cache& k = *plain;
      const float H = k.H, delta = x[i] - k.Pr;
      if (!(H > 0.0f) || delta * delta > wdt * wdt * (H * H)) continue;
      const float omega = orbelin::math::detail::PseudoVoigt_Value_Inv(delta, k.eta_l, H, k.inv_H);
      s.M = omega * 1.0f * k.factor;
      last = i;
    } else {
      if (!reflection_at<K>(rc, st, ps, held, p, r, x[i], false, s)) continue;
      last = i;
    }
    if (!read) {
      const int phase = run::Reflection_Code::Decode(rc.Arrays.IREFS(R, P)).phase;
      scale = rc.Model.phase_pattern(phase, p).value(model::Phase_Slot::Scale);
      f = rc.Arrays.REFS(R, model::Refs_Column::Factor, P);
      read = true;
    }
    value[i] = scale != 0.0f && f != 0.0f ? s.M / (scale * f) : 0.0f;
  }
  // The shape state the evaluations leave is that of the last one.
  if (last >= 0) {
    Point_Shape s;
    (void)reflection_at<K>(rc, st, ps, held, p, r, x[last], false, s);
  }
}

}  // namespace

void Reflection_Profile_Row(Run_Context& rc, int p, int r, const float* x, float* value, int n) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  if (pat.Uni != model::uni::Two_Theta) {
    for (int i = 0; i < n; ++i) value[i] = Reflection_Profile_TOF_EDS(rc, p, r, x[i]);
    return;
  }
  const int mode = pat.Calc_Mode;
  if (mode == 1 || mode == 5)
    profile_row<Pair::simple>(rc, p, r, x, value, n);
  else if (mode >= 10)
    profile_row<Pair::pseudo_voigt>(rc, p, r, x, value, n);
  else
    profile_row<Pair::general>(rc, p, r, x, value, n);
}

float Reflection_Profile_At(Run_Context& rc, int p, int r, float x) {
  float value = 0.0f;
  Reflection_Profile_Row(rc, p, r, &x, &value, 1);
  return value;
}

}  // namespace engine::profile
