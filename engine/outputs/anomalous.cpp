// The anomalous-difference patterns of the end of a run: the measured
// difference of a resonant pattern against the reference pattern on a
// common 1/d grid (graphics file), and the simulated difference against the
// non-resonant pattern calculated on the resonant pattern's own points with
// the reference's structure factors and Poisson noise (profile and graphics
// files).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/outputs/outputs.h"
#include "engine/profile/peak_functions.h"
#include "engine/refine/background.h"
#include "engine/results/end_of_run.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using model::Pattern_Record;
using model::Phase_Slot;
using model::PCR_Model;

namespace {

constexpr double kDegRad = 0.017453292519943295;

std::string data_name(const Run_Context& rc, int p) {
  if (p < 1 || p > model::NPATT_Max) return {};
  return std::string(Trim_Right(rc.Data_File[static_cast<std::size_t>(p - 1)]));
}

// The net observed and calculated counts of pattern p over the
// Lorentz-polarisation factor, on the 1/d axis.
struct Reciprocal_Curves {
  // The three vectors grow together, one entry per point, so one index serves them all. sum_cal
  // adds up cal and later sets the scale between two patterns.
  std::vector<float> x, obs, cal;
  double sum_cal = 0.0;
};

Reciprocal_Curves reciprocal_curves(Run_Context& rc, int p, int n) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const double zero = pat.slot(model::Pattern_Slot::Zero).value, K = pat.Rpolarz;
  Reciprocal_Curves c;
  n = std::clamp(n, 0, pat.NPTS);
  for (int k = 1; k <= n; ++k) {
    const auto I = static_cast<std::size_t>(k);
    const double th = (rc.Arrays.TXV(I, P) - zero) / 2.0 * kDegRad;
    const double s = std::sin(th), c2 = std::cos(2.0 * th);
    // The abscissa and the divisor both come from the zero-corrected angle. With K = 0.5 and a
    // corrected 2theta of 60 degrees, s = 0.5 and c2 = 0.5, so lp = 0.625 / 0.433 = 1.443; with a
    // wavelength of 1.54056, 1/d is 1 / 1.54056 = 0.649.
    const double lp = (1.0 - K + K * c2 * c2) / (2.0 * s * s * std::cos(th));
    c.x.push_back(static_cast<float>(2.0 * s / pat.Lambda1));
    // The background is taken off the observed counts only; YC is used as it stands, as the net
    // calculated intensity.
    c.obs.push_back(static_cast<float>((rc.Arrays.Y(I, P) - refine::Background_At_Point(rc, k, p)) / lp));
    c.cal.push_back(static_cast<float>(rc.Arrays.YC(I, P) / lp));
    c.sum_cal += c.cal.back();
  }
  return c;
}

// The Poisson deviate of mean m from the generator of the simulation (a
// mean of zero or below gives zero).
int poisson(std::mt19937& g, double m) {
  // Written as a negated comparison so that a NaN mean also returns zero and never reaches the
  // distribution, which needs a positive mean.
  if (!(m > 0.0)) return 0;
  std::poisson_distribution<int> d(m);
  return d(g);
}

// The reflection of q with the code of each reflection of p (0: none),
// searched forward from a start that follows the matches.
std::vector<int> match_reflections(const Run_Context& rc, int p, int q, int np_ref, int nq_ref) {
  const auto P = static_cast<std::size_t>(p), Q = static_cast<std::size_t>(q);
  // Indexed by the 1-based reflection number of p, so entry 0 is unused. An entry left at 0 means
  // no partner, and the simulation skips that reflection.
  std::vector<int> m(static_cast<std::size_t>(np_ref) + 1, 0);
  int F = 1;
  for (int j = 1; j <= np_ref; ++j) {
    const int code = rc.Arrays.IREFS(static_cast<std::size_t>(j), P);
    for (int c = F; c <= nq_ref; ++c) {
      if (rc.Arrays.IREFS(static_cast<std::size_t>(c), Q) == code) {
        m[static_cast<std::size_t>(j)] = c;
        // The next search begins five places before this match, which allows for small differences
        // of order between the two lists without a full rescan. A match at c = 12 restarts at 7,
        // one at c = 3 restarts at 1. A reflection without a partner leaves the start where it
        // was.
        F = std::max(c - 5, 1);
        break;
      }
    }
  }
  return m;
}

// The peak values of reflection j of pattern p that the profile code of its
// phase reads, set in the shape state as the pattern calculation does.
void set_peak_values(Run_Context& rc, int p, int j, int phase, int code, float H, float delta,
                     float pos, float point) {
  // The shape state is shared through the run context, so these values hold for one reflection at
  // one point and must be set again before each Profile_Function call.
  profile::Peak_Shape_State& ps = profile::Peak_Shapes(rc);
  profile::Profile_Context& cx = ps.Context;
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  const auto J = static_cast<std::size_t>(j), P = static_cast<std::size_t>(p);
  const float t = rc.Arrays.REFS(J, model::Refs_Column::Position, P);
  const float tan_t = static_cast<float>(std::tan(0.5 * t * kDegRad));
  cx.Cur_Phase = phase;
  cx.Fwhm = H;
  cx.Fwhm_Right = rc.Arrays.HALFL(J, P);
  cx.Delta = delta;
  cx.Tth_Peak = pos;
  cx.Tth_Point = point;
  cx.Asym_Flag = !(t > rc.Model.pattern(p).AsyLim);
  cx.Asym_Mode_Flag = false;
  // Cleared for every peak, because only codes 7 and 12 set the axial terms below; otherwise the
  // values of an earlier peak would carry over to a phase with another code.
  cx.Axial_SL = cx.Axial_DL = 0.0f;
  const float shape1 = pp.value(Phase_Slot::Shape1), X = pp.value(Phase_Slot::X);
  switch (code) {
    case 4:
      ps.eta(p, phase) = shape1;
      cx.Trip_X = X;
      cx.Trip_Y = pp.value(Phase_Slot::D_L) * tan_t + pp.value(Phase_Slot::Y);
      // The factor 57.29578 is 180 / pi and turns radians into degrees.
      cx.Trip_D = pp.value(Phase_Slot::S_L) * 57.29578f * tan_t;
      break;
    case 6:
      // The terms fall off with the angle: shape1 = 1.5, X = 0.1, Y = 0.01 and t = 50 give 1.5 +
      // 0.2 + 0.04 = 1.74.
      ps.eta(p, phase) = shape1 + 100.0f * X / t + 10000.0f * pp.value(Phase_Slot::Y) / (t * t);
      profile::PearsonVII_M(rc, p);
      break;
    case 7:
      ps.eta(p, phase) = rc.Arrays.GAM(J, P);
      cx.Axial_SL = rc.Arrays.SL_I(J, P) + pp.value(Phase_Slot::S_L);
      cx.Axial_DL = rc.Arrays.DL_I(J, P) + pp.value(Phase_Slot::D_L);
      break;
    case 9:
    case 10:
    case 13: {
      const float beta1 = data::Pattern_Resolution(rc, p).Beta1_i + pp.value(Phase_Slot::Asy4);
      cx.TOF = {rc.Arrays.REFS(J, model::Refs_Column::Alpha, P), rc.Arrays.REFS(J, model::Refs_Column::Beta, P), H,
                rc.Arrays.GAM(J, P), beta1, rc.Arrays.REFS(J, model::Refs_Column::Spacing, P)};
      break;
    }
    default: {
      // Codes 5, 11 and 12: the mixing grows with the angle (and, as in the
      // pattern calculation, with the width by the Lorentzian strain term).
      ps.eta(p, phase) = shape1 + X * t + pp.value(Phase_Slot::LorStr) * H;
      // The split profile has a mixing of its own on the right side; the left one keeps the value
      // just set.
      if (code == 11) ps.eta_right(p, phase) = pp.value(Phase_Slot::Etar0) + pp.value(Phase_Slot::Xr) * t;
      if (code == 12) {
        cx.Axial_SL = rc.Arrays.SL_I(J, P) + pp.value(Phase_Slot::S_L);
        cx.Axial_DL = rc.Arrays.DL_I(J, P) + pp.value(Phase_Slot::D_L);
      }
    }
  }
}

// The asymmetry factor of reflection j at distance delta.
float asymmetry(Run_Context& rc, int p, int j, int phase, float H, float delta) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  const auto J = static_cast<std::size_t>(j), P = static_cast<std::size_t>(p);
  const float t = rc.Arrays.REFS(J, model::Refs_Column::Position, P);
  // A factor of 1 leaves the peak symmetric, which is the result above the angle limit and for
  // every time-of-flight pattern, where t is not an angle and the tangents below would mean
  // nothing.
  if (t > pat.AsyLim || pat.Uni == model::uni::Time_Of_Flight) return 1.0f;
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  float fa = 0.0f, fb = 0.0f;
  profile::Asymmetry_Fa_Fb(delta / H, fa, fb);
  const double tan_t = std::tan(0.5 * t * kDegRad);
  // The tangent of 2theta diverges at 90 degrees, so a huge value stands in for it and the Asy3
  // and Asy4 terms vanish there.
  const double tan_2t = std::abs(t - 90.0f) < 1.0e-5f ? 1.0e37 : std::tan(t * kDegRad);
  const double a = 1.0 -
                   (pp.value(Phase_Slot::Asy1) * fa + pp.value(Phase_Slot::Asy2) * fb) / tan_t -
                   (pp.value(Phase_Slot::Asy3) * fa + pp.value(Phase_Slot::Asy4) * fb) / tan_2t;
  // A strong correction could turn the factor zero or negative, so a small positive value replaces
  // it and the peak never subtracts intensity. For Asy1 = 0.05 alone, with fa = 0.5 and t = 30, a
  // = 1 - 0.025 / 0.268 = 0.907, which passes unchanged.
  return a <= 0.0 ? 1.0e-4f : static_cast<float>(a);
}

}  // namespace

std::vector<float> Resample_On_Grid(std::span<const float> x, std::span<const float> y, double start,
                                    double step, int N) {
  std::vector<float> out(static_cast<std::size_t>(std::max(N, 0)), 0.0f);
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return out;
  std::size_t i = 0;
  for (int k = 0; k < N; ++k) {
    const double g = start + k * step;
    while (i + 2 < n && !(g <= x[i + 1])) ++i;
    if (n == 1 || g <= x[0]) {
      // Before the first source point (by rounding): its value.
      out[static_cast<std::size_t>(k)] = y[0];
    } else if (g >= x[n - 1]) {
      out[static_cast<std::size_t>(k)] = y[n - 1];
    } else {
      const double dx = static_cast<double>(x[i + 1]) - x[i];
      // Two source points at the same x would divide by zero; the left one's value is used then.
      out[static_cast<std::size_t>(k)] =
          static_cast<float>(dx > 0.0 ? y[i] + (g - x[i]) * (static_cast<double>(y[i + 1]) - y[i]) / dx : y[i]);
    }
  }
  return out;
}

// With the code "run", pattern 1 against reference 2 gives run_12.prf.
std::string Anomalous_Profile_File_Name(const Run_Context& rc, int p, int q) {
  return std::string(Trim_Right(rc.Code)) + "_" + std::to_string(p) + std::to_string(q) + ".prf";
}

bool Write_PGF_File(Run_Context& rc, int p, int q, int np, int nq) {
  Reciprocal_Curves a = reciprocal_curves(rc, p, np), b = reciprocal_curves(rc, q, nq);
  if (a.x.empty() || b.x.empty()) {
    run::Write_Msg(rc, " => No anomalous difference of pattern " + std::to_string(p) + ": a pattern has no points");
    return false;
  }
  // Brings the resonant pattern to the reference's scale through the summed calculated curves:
  // sums of 1000 and 2000 give f = 2. A zero sum leaves the curves unscaled. Observed and
  // calculated counts take the same factor, so their agreement is unchanged.
  const double f = a.sum_cal != 0.0 ? b.sum_cal / a.sum_cal : 1.0;
  for (std::size_t k = 0; k < a.x.size(); ++k) {
    a.obs[k] = static_cast<float>(a.obs[k] * f);
    a.cal[k] = static_cast<float>(a.cal[k] * f);
  }
  // The grid covers only the range both patterns share, with as many points as the longer one.
  // Ranges 0.1..1.2 and 0.2..1.0 with at most 401 points give 0.2..1.0 in steps of 0.002.
  const double start = std::max(a.x.front(), b.x.front()), end = std::min(a.x.back(), b.x.back());
  const int N = static_cast<int>(std::max(a.x.size(), b.x.size()));
  // One grid point (two one-point patterns) sits at the start.
  const double step = N > 1 ? (end - start) / (N - 1) : 0.0;
  const std::vector<float> op = Resample_On_Grid(a.x, a.obs, start, step, N),
                           cp = Resample_On_Grid(a.x, a.cal, start, step, N),
                           oq = Resample_On_Grid(b.x, b.obs, start, step, N),
                           cq = Resample_On_Grid(b.x, b.cal, start, step, N);
  std::vector<float> grid(static_cast<std::size_t>(N)), Do(grid.size()), Dc(grid.size()), R(grid.size());
  float dmin = 0.0f, dmax = 0.0f, rmin = 0.0f;
  for (std::size_t k = 0; k < grid.size(); ++k) {
    grid[k] = static_cast<float>(start + static_cast<double>(k) * step);
    Do[k] = op[k] - oq[k];
    Dc[k] = cp[k] - cq[k];
    dmin = k == 0 ? Do[k] : std::min(dmin, Do[k]);
    dmax = k == 0 ? Do[k] : std::max(dmax, Do[k]);
    rmin = k == 0 ? Do[k] - Dc[k] : std::min(rmin, Do[k] - Dc[k]);
  }
  // Moves the residual curve by 1.2 times the lowest observed difference: a minimum of -50 shifts
  // it down by 60, below the difference curves. The lower plot limit takes the same shift.
  const float offset = 1.2f * dmin;
  for (std::size_t k = 0; k < grid.size(); ++k) R[k] = Do[k] - Dc[k] + offset;
  const Graphics_Limits lim{static_cast<float>(start), static_cast<float>(end), rmin + offset, dmax};
  return Write_Graphics_File(rc, Graphics_File_Name(rc, p, q), Graphics_Form::Reciprocal, lim,
                             Reciprocal_Graphics_Curves(data_name(rc, p), data_name(rc, q), grid, Do, Dc, R));
}

// Works in three passes: net observed counts and their maximum, then the calculated non-resonant
// profile, then noise and scaling. Positions, widths, corrections and scale factors come from p;
// only the structure factor comes from the matching reflection of q.
Simulated_Difference Simulate_Non_Resonant(Run_Context& rc, int p, int q, int np) {
  const PCR_Model& m = rc.Model;
  const Pattern_Record& pat = m.pattern(p);
  const auto P = static_cast<std::size_t>(p), Q = static_cast<std::size_t>(q);
  const int n = std::clamp(np, 0, pat.NPTS);
  Simulated_Difference s;
  s.x.resize(static_cast<std::size_t>(n));
  std::vector<float> bk(s.x.size()), Yn(s.x.size());
  float U = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    s.x[k] = rc.Arrays.TXV(static_cast<std::size_t>(i), P);
    bk[k] = refine::Background_At_Point(rc, i, p);
    Yn[k] = rc.Arrays.Y(static_cast<std::size_t>(i), P) - bk[k];
    U = i == 1 ? Yn[k] : std::max(U, Yn[k]);
  }
  // The highest net observed count becomes 100 in every returned curve; a maximum of 2500 gives
  // 0.04. Without a positive count the curves keep their own scale.
  const float scale = U > 0.0f ? 100.0f / U : 1.0f;
  const int np_ref = results::Pattern_Reflection_Count(rc, p), nq_ref = results::Pattern_Reflection_Count(rc, q);
  const std::vector<int> partner = match_reflections(rc, p, q, np_ref, nq_ref);
  s.ycal_nonres.assign(s.x.size(), 0.0f);
  const float wdt2 = pat.Wdt * pat.Wdt;
  for (int i = 1; i <= n; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Point_Reflections& kr = rc.Arrays.KR(I, P);
    // Excluded points and points no reflection reaches keep the zero assigned above, but still
    // receive background noise in the last pass.
    if (kr.Excluded || kr.First == 0 || kr.Last == 0 || kr.Last < kr.First) continue;
    double sum = 0.0;
    const float point = rc.Arrays.TXV(I, P);
    // The upper bound also keeps j inside partner, which holds np_ref + 1 entries.
    for (int j = kr.First; j <= std::min(kr.Last, np_ref); ++j) {
      const int mq = partner[static_cast<std::size_t>(j)];
      if (mq == 0) continue;
      const auto J = static_cast<std::size_t>(j);
      const int phase = run::Reflection_Code::Decode(rc.Arrays.IREFS(J, P)).phase;
      if (phase < 1 || phase > m.Nph) continue;
      const int code = m.phase_pattern(phase, p).Npr;
      const float H = rc.Arrays.REFS(J, model::Refs_Column::Width, P);
      if (!(H > 0.0f)) continue;
      const float pos = Reflection_Tick_Position(rc, p, j);
      const float delta = point - pos;
      // For the split profile, points to the right of the peak measure their distance in the
      // right-hand width; all others use H.
      const float W = code == 11 && delta > 0.0f ? rc.Arrays.HALFL(J, P) : H;
      // Compares squares to avoid a root: with Wdt = 8 and a width of 0.1, the peak contributes
      // out to 0.8 on either side.
      if (!(W > 0.0f) || delta * delta / (W * W) > wdt2) continue;
      set_peak_values(rc, p, j, phase, code, H, delta, pos, point);
      const float omega = profile::Profile_Function(rc, p, code, delta * delta / (W * W), pos);
      sum += static_cast<double>(m.phase_pattern(phase, p).value(Phase_Slot::Scale)) *
             rc.Arrays.REFS(J, model::Refs_Column::Factor, P) * rc.Arrays.CORR(J, P) *
             rc.Arrays.FF(static_cast<std::size_t>(mq), Q) * omega * asymmetry(rc, p, j, phase, H, delta);
    }
    s.ycal_nonres[I - 1] = static_cast<float>(sum);
  }
  // The noise comes from a generator of the simulation's own, so the run's
  // generator and later simulations are left as they were.
  Anomalous_Noise& noise = rc.State<Anomalous_Noise>();
  // With a set seed each simulation starts the same sequence and its noise can be repeated;
  // otherwise the seed comes from the system and differs from call to call.
  std::mt19937 g(noise.Seeded ? noise.Seed : std::random_device{}());
  s.yobs.resize(s.x.size());
  s.ycal.resize(s.x.size());
  s.ysim_nonres.resize(s.x.size());
  for (std::size_t k = 0; k < s.x.size(); ++k) {
    // The draw is made on unscaled counts with the background included, so the noise has the size
    // of a real measurement, and the background is then removed. A profile of 400 on a background
    // of 100 draws around 500; a draw of 520 leaves 420. Scaling ycal_nonres before this line
    // would distort the noise.
    const float ys = static_cast<float>(poisson(g, static_cast<double>(s.ycal_nonres[k]) + bk[k])) - bk[k];
    s.yobs[k] = Yn[k] * scale;
    s.ycal[k] = rc.Arrays.YC(k + 1, P) * scale;
    s.ycal_nonres[k] *= scale;
    s.ysim_nonres[k] = ys * scale;
  }
  return s;
}

bool Write_PRF_File(Run_Context& rc, int p, int q, int np) {
  const PCR_Model& m = rc.Model;
  const Pattern_Record& pat = m.pattern(p);
  const Simulated_Difference s = Simulate_Non_Resonant(rc, p, q, np);
  const std::size_t n = s.x.size();
  std::vector<float> dobs(n), dcal(n), resid(n);
  float omin = 0.0f, omax = 0.0f, rmin = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    dobs[k] = s.yobs[k] - s.ysim_nonres[k];
    dcal[k] = s.ycal[k] - s.ycal_nonres[k];
    omin = k == 0 ? dobs[k] : std::min(omin, dobs[k]);
    omax = k == 0 ? dobs[k] : std::max(omax, dobs[k]);
    rmin = k == 0 ? dobs[k] - dcal[k] : std::min(rmin, dobs[k] - dcal[k]);
  }
  const float offset = 1.2f * omin;
  for (std::size_t k = 0; k < n; ++k) resid[k] = dcal[k] + offset;
  int nk = 0;
  for (int k = 1; k <= m.Nph; ++k) nk += m.phase(k).Nvk;
  const std::string name = Anomalous_Profile_File_Name(rc, p, q);
  // Turns true only if the profile file opens and its close succeeds. The graphics file is written
  // in either case, and the result needs both.
  bool ok = false;
  {
    run::Output_File out(rc, name, run::Output_Form{}.told_by(Anomalous_Profile_Test()));
    if (out.is_open()) {
      Write_Anomalous_Profile(rc, *out, p, nk, results::Pattern_Reflection_Count(rc, p), dobs, dcal);
      ok = out.close();
    }
  }
  const Graphics_Limits lim{pat.Thmax, pat.Thmin, rmin + offset, omax};
  const bool graphics =
      Write_Graphics_File(rc, Graphics_File_Name(rc, p, q), Graphics_Form::Two_Theta, lim,
                          Two_Theta_Graphics_Curves(data_name(rc, p), data_name(rc, q), s.x, s.yobs, s.ycal,
                                                    s.ycal_nonres, resid));
  return ok && graphics;
}

void Write_Anomalous_Differences(Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  int q = 0;
  // There is no break, so the last active pattern with Anm = -1 becomes the reference: if 2 and 4
  // qualify, q is 4. Without one, nothing is written.
  for (int u = 1; u <= m.NPATT; ++u)
    if (m.pattern(u).Flag == 1 && m.pattern(u).Anm == -1) q = u;
  if (q == 0) return;
  for (int p = 1; p <= m.NPATT; ++p) {
    const Pattern_Record& pat = m.pattern(p);
    // Anm picks the kind of difference: 1 compares the measured patterns on the 1/d grid, 2
    // compares with the simulation on the pattern's own points, and any other value skips the
    // pattern.
    if (pat.Anm == 1) {
      Write_PGF_File(rc, p, q, pat.NPTS, m.pattern(q).NPTS);
      run::Write_Msg(rc, " Calculating Anomalous_Difference_Patterns ");
    } else if (pat.Anm == 2) {
      Write_PRF_File(rc, p, q, pat.NPTS);
      run::Write_Msg(rc, " Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
}

}  // namespace engine::outputs
