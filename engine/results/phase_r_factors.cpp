#include "engine/results/phase_r_factors.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/data/reflection_setup.h"
#include "engine/intensities/fit_listing.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/profile_state.h"
#include "engine/refine/background.h"
#include "engine/model/flag_codes.h"
#include "engine/run/allocation.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_G;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

constexpr double kDegRad = 3.141592653589793 / 180.0;

std::array<float, model::NPHT>& row(std::vector<std::array<float, model::NPHT>>& t, int pattern) {
  if (static_cast<int>(t.size()) < pattern) t.resize(static_cast<std::size_t>(pattern), {});
  return t[static_cast<std::size_t>(pattern - 1)];
}

// The position of reflection r as the profile places it (for the test of
// the excluded regions), with the ranges left and right of it.
struct Placed {
  float x = 0.0f, left = 0.0f, right = 0.0f;
};

Placed place(Run_Context& rc, int p, int phase, int r) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const float H = w.REFS(R, model::Refs_Column::Width, P), x0 = w.REFS(R, model::Refs_Column::Position, P);
  Placed out;
  out.left = out.right = pat.Wdt * H;
  if (pp.Npr == model::npr::Split_Pseudo_Voigt) out.right = pat.Wdt * w.HALFL(R, P);
  float s = 0.0f, zero = pat.slot(model::Pattern_Slot::Zero).value;
  if (pat.Uni == model::uni::Two_Theta) {
    // As the profile sum places it: the phase's own shifts when it has them.
    const bool own = pp.Ph_Shift != 0;
    const double t0 = 0.5 * x0 * kDegRad;
    const double c = pat.Pattern_Kind_Flag ? std::cos(2.0 * t0) : std::cos(t0);
    s = static_cast<float>((own ? pp.slot(model::Phase_Slot::Zero_ph).value : 0.0f) +
                           (pat.slot(model::Pattern_Slot::SyCos).value + (own ? pp.slot(model::Phase_Slot::SyCos_ph).value : 0.0f)) * c +
                           (pat.slot(model::Pattern_Slot::SySin).value + (own ? pp.slot(model::Phase_Slot::SySin_ph).value : 0.0f)) * std::sin(2.0 * t0));
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    const float d = w.REFS(R, model::Refs_Column::Spacing, P);
    if (pp.Npr == model::npr::TOF_Epithermal_Thermal) zero = 0.0f;
    else s = pat.Eff_Dtt2 * d * d;
    if (pp.Npr != model::npr::TCH_Pseudo_Voigt) {
      const float a = w.REFS(R, model::Refs_Column::Alpha, P), b = w.REFS(R, model::Refs_Column::Beta, P);
      if (a != 0.0f) out.left = pat.Wdt * (H + 1.3862944f / a);
      if (b != 0.0f) out.right = pat.Wdt * (H + 1.3862944f / b);
    }
  } else if (pat.Uni == model::uni::Energy) {
    const float d = w.REFS(R, model::Refs_Column::Spacing, P);
    if (d != 0.0f) s = pat.Eff_Dtt2 / (d * d);
  }
  out.x = x0 + zero + s;
  return out;
}

// Whether a reflection placed at `at` lies in an excluded region of
// pattern p (widened by its ranges with Dum 3): it takes no part in the
// partition.
bool excluded_reflection(const Run_Context& rc, int p, const Placed& at) {
  const float widen = rc.Model.Dum == 3 ? 1.0f : 0.0f;
  for (const auto& region : rc.Model.pattern(p).Excluded)
    if (region[0] - widen * at.left <= at.x && at.x <= region[1] + widen * at.right) return true;
  return false;
}

// A point of the partition: its number, abscissa and width, and the ratio
// of its observed to its calculated Bragg intensity.
struct Share_Point {
  int i;
  float x, dx;
  double ratio;
};

// The sums of the shares of every reflection, in double precision.
struct Shares {
  std::vector<double>& calc;
  std::vector<double>& obs;
  void add(int r, const Share_Point& q, float omega) {
    if (omega == 0.0f) return;
    const double wt = static_cast<double>(q.dx) * omega;
    calc[static_cast<std::size_t>(r)] += wt;
    obs[static_cast<std::size_t>(r)] += wt * q.ratio;
  }
};

// The shares from the engine's own profile, each reflection read as one row
// over its points, in the order of the points: the same sums as point by
// point.  The reflections are taken in runs whose points fit an index of at
// most Profile_State::row_share_index entries (or the points of one
// reflection), so that this road, which a pattern takes when the memory for
// the values of its points and reflections could not be had, needs no
// memory in proportion to them.
void row_shares(Run_Context& rc, int p, int nref, const std::vector<Share_Point>& points, Shares& sums,
                std::vector<std::size_t>& count) {
  const std::size_t Row_Share_Index = profile::Profile(rc).row_share_index;
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  std::vector<std::size_t> start;
  std::vector<int> at;
  std::vector<float> x, omega;
  for (int r0 = 1; r0 <= nref;) {
    // The run r0..r1 and the table of its points by reflection.
    int r1 = r0;
    std::size_t total = count[static_cast<std::size_t>(r0)];
    while (r1 < nref && total + count[static_cast<std::size_t>(r1) + 1] <= Row_Share_Index)
      total += count[static_cast<std::size_t>(++r1)];
    start.assign(static_cast<std::size_t>(r1 - r0) + 2, 0);
    for (int r = r0; r <= r1; ++r)
      start[static_cast<std::size_t>(r - r0) + 1] = start[static_cast<std::size_t>(r - r0)] + count[static_cast<std::size_t>(r)];
    at.resize(total);
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(points[k].i), P);
      for (int r = std::max(kr.First, r0); r <= std::min({kr.Last, nref, r1}); ++r)
        at[fill[static_cast<std::size_t>(r - r0)]++] = static_cast<int>(k);
    }
    for (int r = r0; r <= r1; ++r) {
      const std::size_t b = start[static_cast<std::size_t>(r - r0)], e = start[static_cast<std::size_t>(r - r0) + 1];
      if (b == e) continue;
      x.resize(e - b);
      omega.resize(x.size());
      for (std::size_t k = b; k < e; ++k) x[k - b] = points[static_cast<std::size_t>(at[k])].x;
      profile::Reflection_Profile_Row(rc, p, r, x.data(), omega.data(), static_cast<int>(e - b));
      for (std::size_t k = b; k < e; ++k) sums.add(r, points[static_cast<std::size_t>(at[k])], omega[k - b]);
    }
    r0 = r1 + 1;
  }
}

// The same, the run stopped as a failed allocation is when even the memory
// of this road cannot be had, naming what it needs.
void row_shares(Run_Context& rc, int p, int nref, const std::vector<Share_Point>& points, Shares& sums) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  double bytes = static_cast<double>(nref + 1) * sizeof(std::size_t);
  try {
    // The points of each reflection.
    std::vector<std::size_t> count(static_cast<std::size_t>(nref) + 1, 0);
    std::size_t total = 0, longest = 0;
    for (const Share_Point& q : points) {
      const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(q.i), P);
      for (int r = kr.First; r <= std::min(kr.Last, nref); ++r) ++count[static_cast<std::size_t>(r)];
    }
    for (const std::size_t c : count) {
      total += c;
      longest = std::max(longest, c);
    }
    const std::size_t index = std::min(total, profile::Profile(rc).row_share_index);
    bytes += static_cast<double>(std::max(index, longest)) * sizeof(int) +
             static_cast<double>(longest) * 2 * sizeof(float);
    row_shares(rc, p, nref, points, sums, count);
  } catch (const std::bad_alloc&) {
    char name[120];
    std::snprintf(name, sizeof name, "the profile shares of pattern %d (%.1f MB)", p, 1.0e-6 * bytes);
    run::Report_Allocation_Failure(rc, name, rc.Memory_Total);
  }
}

// The shares from the profile that the cycle's pass kept: each multiplier
// over the reflection's scale and intensity factor, the value that
// Reflection_Profile_Row gives from the pass's quantities.  False, nothing
// added, when the kept rows are not those of these points.
bool kept_shares(Run_Context& rc, int p, int nref, const std::vector<Share_Point>& points,
                 const profile::Kept_Profile& kept, Shares& sums) {
  auto& w = rc.Arrays;
  const model::PCR_Model& m = rc.Model;
  const auto P = static_cast<std::size_t>(p);
  for (const Share_Point& q : points) {
    const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(q.i), P);
    if (q.i > kept.points() || kept.length(q.i) != kr.Last - kr.First + 1) return false;
  }
  // The scale and the intensity factor of each reflection, as the profile
  // reads them now.
  std::vector<float> scale(static_cast<std::size_t>(nref) + 1, 0.0f), factor(scale.size(), 0.0f);
  for (int r = 1; r <= nref; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const int phase = run::Reflection_Code::Decode(w.IREFS(R, P)).phase;
    if (phase < 1 || phase > m.Nph) continue;
    scale[R] = m.phase_pattern(phase, p).value(model::Phase_Slot::Scale);
    factor[R] = w.REFS(R, model::Refs_Column::Factor, P);
  }
  for (const Share_Point& q : points) {
    const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(q.i), P);
    const float* row = kept.row(q.i);
    for (int r = kr.First; r <= std::min(kr.Last, nref); ++r) {
      const float M = row[r - kr.First];
      if (M == 0.0f) continue;
      const float s = scale[static_cast<std::size_t>(r)], f = factor[static_cast<std::size_t>(r)];
      sums.add(r, q, s != 0.0f && f != 0.0f ? M / (s * f) : 0.0f);
    }
  }
  return true;
}

// The observed and calculated shares of every reflection 1..nref of
// pattern p, summed over the points that it reaches (as the profile sum
// did), into calc and obs.  With the engine's own profile the numbers that
// the cycle's pass kept, else each reflection read as one row over its
// points (from the quantities of the cycle's pass where it kept them: the
// same numbers); the profile's state is then left by the same last
// evaluation as point by point.
void Share_Shares(Run_Context& rc, int p, int npts, int nref, const profile::Reflection_Profile& profile,
                  std::vector<double>& calc, std::vector<double>& obs) {
  auto& w = rc.Arrays;
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const float small = 1.0e-6f * pat.Ymax;
  std::vector<Share_Point> points;
  for (int i = 1; i <= npts; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Point_Reflections& kr = w.KR(I, P);
    if (kr.Excluded || kr.First == 0 || kr.Last < kr.First) continue;
    const float x = w.TXV(I, P), dx = w.TXV(I + 1, P) - x;
    const float yc = w.YC(I, P);
    const double ratio = std::abs(yc) > small ? (w.Y(I, P) - refine::Background_At_Point(rc, i, p)) / yc : 1.0;
    points.push_back({i, x, dx, ratio});
  }
  Shares sums{calc, obs};
  using Plain = float (*)(Run_Context&, int, int, float);
  const Plain* target = profile.target<Plain>();
  if (target == nullptr || *target != &profile::Reflection_Profile_At) {
    for (const Share_Point& q : points) {
      const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(q.i), P);
      for (int r = kr.First; r <= std::min(kr.Last, nref); ++r) sums.add(r, q, profile(rc, p, r, q.x));
    }
    return;
  }
  const profile::Kept_Profile* kept = profile::Kept_Pass_Profile(rc, p);
  if (kept == nullptr || !kept_shares(rc, p, nref, points, *kept, sums)) {
    // The quantities of the cycle's pass, when it kept them instead.
    const profile::Pass_Records_Scope records(rc, p);
    row_shares(rc, p, nref, points, sums);
  }
  // The last evaluation point by point: the last point's last reflection.
  if (!points.empty()) {
    const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(points.back().i), P);
    if (const int r = std::min(kr.Last, nref); r >= kr.First) (void)profile::Reflection_Profile_At(rc, p, r, points.back().x);
  }
}

// The reflections of profile-matching phase k in pattern p, with the
// phase's scale.
struct Matching_Phase {
  Run_Context& rc;
  const int p, k;
  const float scale;

  bool first_wavelength(const run::Reflection_Code& c) const {
    return !(rc.Model.pattern(p).Uni == model::uni::Two_Theta && c.wavelength >= 2);
  }
  bool same(int t, const run::Reflection_Code& code, int r) {
    auto& w = rc.Arrays;
    const auto P = static_cast<std::size_t>(p);
    const run::Reflection_Code c = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(t), P));
    return c.phase == k && c.h == code.h && c.k == code.k && c.l == code.l &&
           w.IHKL(static_cast<std::size_t>(t), P) == w.IHKL(static_cast<std::size_t>(r), P);
  }
  // The second-wavelength copies of reflection r given its FF.
  void copies(int r) {
    auto& w = rc.Arrays;
    const auto P = static_cast<std::size_t>(p);
    const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(r), P));
    for (int t = r + 1; t <= static_cast<int>(w.IREFS.rows); ++t) {
      const run::Reflection_Code c = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(t), P));
      if (!first_wavelength(c) && same(t, code, r)) w.FF(static_cast<std::size_t>(t), P) = w.FF(static_cast<std::size_t>(r), P);
    }
  }
};

// The intensities of a profile-matching phase in a pattern after the
// partition of a cycle: each reflection scaled to its observed share, kept
// at its floor (Intensity_Floor) from which it can grow again, and the
// second-wavelength copy of a reflection given its partner's.
struct Matching_Update : Matching_Phase {
  Phase_Agreement_State::Floor_Count& floors;
  std::vector<float>& pass_ff;  // the pattern's FF before the update

  void update(int r, const run::Reflection_Code& code, double grow) {
    auto& w = rc.Arrays;
    const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
    if (pass_ff.size() <= R) pass_ff.resize(w.IREFS.rows + 1, -1.0f);  // -1: not updated
    pass_ff[R] = w.FF(R, P);
    if (!first_wavelength(code)) {
      for (int t = r - 1; t >= 1; --t)
        if (same(t, code, r)) {
          w.FF(R, P) = w.FF(static_cast<std::size_t>(t), P);
          return;
        }
    }
    double ff = grow * w.FF(R, P);
    const double floor = Intensity_Floor(rc, p, r, scale);
    ++floors.updated;
    if (floor > 0.0 && !(ff > floor)) {
      ff = floor;
      ++floors.at_floor;
    }
    w.FF(R, P) = static_cast<float>(ff);
  }
};

// The intensities of a profile-matching phase that the run read from a file
// (the profile-matching file of an earlier run), after a pass of the first
// cycle: a reflection at its floor while the point at its peak holds counts
// above the background by more than three deviations starts again from the
// mean of its nearest neighbours of the phase above the floor, at most the
// intensity whose calculated peak holds the counts at that point left above
// the background and the pass's calculated sum (the other reflections).
// Under a strong neighbour that overlaps it whole it would take no share of
// those counts (the partition keeps the ratio of such reflections), and the
// file would carry its floor on from run to run; from the mean alone, next
// to neighbours far stronger than it, it started many times too strong.
struct Floor_Restart : Matching_Phase {
  const int npts;

  // The FF of the nearest reflection of the phase from r in direction step
  // that stands above its floor (0: none).
  double neighbour(int r, int step, int nref) {
    auto& w = rc.Arrays;
    const auto P = static_cast<std::size_t>(p);
    for (int t = r + step; t >= 1 && t <= nref; t += step) {
      const run::Reflection_Code c = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(t), P));
      if (c.phase != k || !first_wavelength(c)) continue;
      const double ff = w.FF(static_cast<std::size_t>(t), P);
      if (ff > 1.5 * Intensity_Floor(rc, p, t, scale)) return ff;
    }
    return 0.0;
  }

  // The largest FF of reflection r that the counts at point i allow: its
  // calculated profile there times FF holding the counts left above the
  // background and the calculated sum (Bragg contributions only); 0 when
  // none are left.
  double allowed(int r, int i) {
    auto& w = rc.Arrays;
    const auto R = static_cast<std::size_t>(r), I = static_cast<std::size_t>(i), P = static_cast<std::size_t>(p);
    const double left = w.Y(I, P) - refine::Background_At_Point(rc, i, p) - w.YC(I, P);
    const double height = static_cast<double>(profile::Reflection_Profile_At(rc, p, r, w.TXV(I, P))) * scale *
                          w.REFS(R, model::Refs_Column::Factor, P) * w.CORR(R, P);
    return left > 0.0 && height > 0.0 ? left / height : 0.0;
  }

  // Reflection r at its floor, restarted when the counts allow; true when
  // it was.
  bool restart(int r, int nref) {
    auto& w = rc.Arrays;
    const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
    const double floor = Intensity_Floor(rc, p, r, scale);
    if (!(floor > 0.0) || w.FF(R, P) > floor) return false;
    const int i = data::Point_At(rc, p, place(rc, p, k, r).x);
    if (i < 1 || i > npts) return false;
    const auto I = static_cast<std::size_t>(i);
    const double net = w.Y(I, P) - refine::Background_At_Point(rc, i, p);
    if (w.KR(I, P).Excluded || !(net > 3.0 * std::sqrt(std::max(w.VAR(I, P), 0.0f)))) return false;
    const double below = neighbour(r, -1, nref), above = neighbour(r, 1, nref);
    const int found = (below > 0.0 ? 1 : 0) + (above > 0.0 ? 1 : 0);
    if (found == 0) return false;
    const double ff = std::min((below + above) / found, allowed(r, i));
    if (!(ff > floor)) return false;
    w.FF(R, P) = static_cast<float>(ff);
    copies(r);
    return true;
  }
};

}  // namespace

float& Phase_Agreement_State::bragg(int pattern, int phase) {
  return row(Bragg_R, pattern)[static_cast<std::size_t>(phase - 1)];
}
float& Phase_Agreement_State::rf(int pattern, int phase) {
  return row(RF_Factor, pattern)[static_cast<std::size_t>(phase - 1)];
}

Phase_Agreement_State::Floor_Count& Phase_Agreement_State::floor(int pattern, int phase) {
  if (static_cast<int>(Floors.size()) < pattern) Floors.resize(static_cast<std::size_t>(pattern), {});
  return Floors[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(phase - 1)];
}

Phase_Agreement_State& Phase_Agreement(Run_Context& rc) { return rc.State<Phase_Agreement_State>(); }

float Pass_FF(Run_Context& rc, int p, int r) {
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const float now = rc.Arrays.FF(R, P);
  const run::Reflection_Code code = run::Reflection_Code::Decode(rc.Arrays.IREFS(R, P));
  if (code.phase < 1 || code.phase > rc.Model.Nph || std::abs(rc.Model.phase(code.phase).Jbt) != model::jbt::Profile_Matching)
    return now;
  const auto& kept = Phase_Agreement(rc).Pass_FF;
  return P >= 1 && P <= kept.size() && R < kept[P - 1].size() && kept[P - 1][R] >= 0.0f ? kept[P - 1][R] : now;
}

double Intensity_Floor(Run_Context& rc, int p, int r, float scale) {
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const double factor = static_cast<double>(w.CORR(R, P)) * scale * w.REFS(R, model::Refs_Column::Factor, P);
  const double width = w.REFS(R, model::Refs_Column::Width, P), top = rc.Model.pattern(p).Ymax;
  if (!(factor > 0.0) || !(width > 0.0) || !(top > 0.0)) return 0.0;
  return Intensity_Floor_Share * top * width / factor;
}

namespace {

// Calls f(pattern, phase) for every profile-matching phase that contributes
// to an active pattern with intensities the run read from a file.
template <class F>
void each_read_matching_phase(Run_Context& rc, F&& f) {
  const model::PCR_Model& m = rc.Model;
  for (int p = 1; p <= m.NPATT; ++p) {
    if (m.pattern(p).Flag == 0) continue;
    for (int k = 1; k <= m.Nph; ++k) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
      if (std::abs(m.phase(k).Jbt) == model::jbt::Profile_Matching && pp.Contribution == 1 && pp.Reflections_Read)
        f(p, k);
    }
  }
}

}  // namespace

bool Reads_Matching_Intensities(Run_Context& rc) {
  bool any = false;
  each_read_matching_phase(rc, [&any](int, int) { any = true; });
  return any;
}

int Restart_Intensities_At_Floor(Run_Context& rc) {
  auto& w = rc.Arrays;
  int restarted = 0;
  each_read_matching_phase(rc, [&](int p, int k) {
    const model::Pattern_Record& pat = rc.Model.pattern(p);
    const float scale = rc.Model.phase_pattern(k, p).slot(model::Phase_Slot::Scale).value;
    const int npts = std::min<int>(pat.NPTS, static_cast<int>(w.TXV.rows) - 1);
    int nref = 0;
    for (int j = 1; j <= rc.Model.Nph; ++j) nref += rc.Model.phase_pattern(j, p).Reflection_Count;
    nref = std::min<int>(nref, static_cast<int>(w.IREFS.rows));
    Floor_Restart f{{rc, p, k, scale}, npts};
    for (int r = 1; r <= nref; ++r) {
      const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(r), static_cast<std::size_t>(p)));
      if (code.phase != k || !f.first_wavelength(code) || excluded_reflection(rc, p, place(rc, p, k, r))) continue;
      if (f.restart(r, nref)) ++restarted;
    }
  });
  return restarted;
}

void Say_Intensity_Floor(Run_Context& rc, int pattern, int phase) {
  const Phase_Agreement_State::Floor_Count& c = Phase_Agreement(rc).floor(pattern, phase);
  if (c.at_floor == 0) return;
  char share[16];
  std::snprintf(share, sizeof share, "%g", static_cast<double>(Intensity_Floor_Share));
  const std::string line =
      " => " + std::to_string(c.at_floor) + " of " + std::to_string(c.updated) + " reflections of phase " +
      std::to_string(phase) + " in pattern " + std::to_string(pattern) +
      " end at the intensity floor (a peak of " + share +
      " of the largest count): the counts under them stand no higher than the background and the"
      " neighbouring peaks; when their peaks are plainly in the data, the background or the zero is off";
  run::Write_Msg(rc, line);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

void Write_Phase_R_Factors(Run_Context& rc, bool listing, int cycle,
                           const profile::Reflection_Profile& profile) {
  model::PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  Phase_Agreement_State& st = Phase_Agreement(rc);
  std::fstream* out = listing ? run::Channel_Stream(rc, run::Listing_Channel) : nullptr;
  for (int p = 1; p <= m.NPATT; ++p) {
    model::Pattern_Record& pat = m.pattern(p);
    if (pat.Flag == 0) continue;
    const auto P = static_cast<std::size_t>(p);
    if (out) *out << "\n => ---------> Pattern#" << Write_I(p, 3) << '\n';
    run::Write_Msg_Num(rc, " => ---------> Pattern#", p, 0.0f, 1);
    int nref = 0;
    for (int k = 1; k <= m.Nph; ++k) nref += m.phase_pattern(k, p).Reflection_Count;
    if (m.Nph < 1) continue;
    nref = std::min<int>(nref, static_cast<int>(w.IREFS.rows));
    const int npts = std::min<int>(pat.NPTS, static_cast<int>(w.TXV.rows) - 1);
    // The observed and calculated shares of every reflection of the pattern,
    // summed over the points that it reaches (as the profile sum did).
    std::vector<double> share_obs(static_cast<std::size_t>(nref) + 1, 0.0),
        share_calc(static_cast<std::size_t>(nref) + 1, 0.0);
    bool shared = false;
    auto share = [&] {
      shared = true;
      const profile::Scratch_Memo memo(rc);
      Share_Shares(rc, p, npts, nref, profile, share_calc, share_obs);
    };
    for (int k = 1; k <= m.Nph; ++k) {
      model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
      const model::Phase_Record& ph = m.phase(k);
      if ((std::abs(pp.Irf) == model::irf::Integrated && pp.Contribution == 1) || m.Cry == model::cry::Single_Crystal_Calculation) {
        intensities::Write_Integrated_Fit_Listing(rc, p, k, 0, cycle);
        continue;
      }
      if (pp.Contribution != 1) continue;
      if (!shared) share();
      double sum_io = 0.0, sum_di = 0.0, sum_fo = 0.0, sum_df = 0.0;
      const float scale = pp.slot(model::Phase_Slot::Scale).value;
      Phase_Agreement_State::Floor_Count& floors = st.floor(p, k);
      floors = {};
      if (static_cast<int>(st.Pass_FF.size()) < p) st.Pass_FF.resize(static_cast<std::size_t>(p));
      Matching_Update matching{{rc, p, k, scale}, floors, st.Pass_FF[P - 1]};
      for (int r = 1; r <= nref; ++r) {
        const auto R = static_cast<std::size_t>(r);
        const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(R, P));
        if (code.phase != k) continue;
        if (excluded_reflection(rc, p, place(rc, p, k, r))) continue;
        const double K = static_cast<double>(w.FF(R, P)) * w.CORR(R, P) * scale * w.REFS(R, model::Refs_Column::Factor, P);
        const double io = std::max(1.0e-8, K * share_obs[R]);
        double ic = K * share_calc[R], q = 1.0;
        // An intensity too small for the sums' clamps grows or falls by the
        // ratio of its observed to its calculated share.
        double grow = share_calc[R] > 0.0 ? share_obs[R] / share_calc[R] : 1.0;
        if (ic > 1.0e-8) grow = q = io / ic;
        else ic = 1.0e-8;
        sum_io += io;
        sum_di += std::abs(io - ic);
        const double f3 = static_cast<double>(w.REFS(R, model::Refs_Column::Factor, P)) * scale;
        const double fo = f3 != 0.0 ? std::sqrt(std::abs(io / f3)) : 0.0;
        const double fc = f3 != 0.0 ? std::sqrt(std::abs(ic / f3)) : 0.0;
        sum_fo += fo;
        sum_df += std::abs(fo - fc);
        if (std::abs(ph.Jbt) == model::jbt::Profile_Matching) matching.update(r, code, grow);
      }
      const float RB = static_cast<float>(100.0 * sum_di / std::max(1.0, sum_io));
      const float RF = static_cast<float>(100.0 * sum_df / std::max(1.0, sum_fo));
      st.bragg(p, k) = RB;
      st.rf(p, k) = RF;
      pp.Current_RBragg = RB;
      const int jbt = std::abs(ph.Jbt);
      if (jbt == model::jbt::Magnetic || jbt == model::jbt::Cone) {
        if (out) *out << " => Phase:" << Write_I(k, 3) << "\n => Magnetic R-factor:" << Write_G(RB, 10, 3) << '\n';
        run::Write_Msg_Num(rc, " => Phase:", k, 0.0f, 1);
        run::Write_Msg_Num(rc, " => Magnetic R-factor:", 0, RB, 2);
      } else {
        if (out)
          *out << " => Phase:" << Write_I(k, 3) << "\n =>    Bragg R-factor:" << Write_G(RB, 10, 3)
               << "\n =>    RF-factor     :" << Write_G(RF, 10, 3) << '\n';
        run::Write_Msg_Num(rc, " => Phase:", k, 0.0f, 1);
        run::Write_Msg_Num(rc, " =>    Bragg R-factor:", 0, RB, 2);
        run::Write_Msg_Num(rc, " =>    RF-factor     :", 0, RF, 2);
      }
    }
  }
}

}  // namespace engine::results
