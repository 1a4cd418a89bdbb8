// The reflections that reach each point, the pass over the points of a
// pattern, the set-up refusals of the calculation and the installation of
// the service slots.
#include "engine/run/dimension_file.h"
#include "engine/profile/pattern_pass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "engine/data/reflection_sort.h"
#include "engine/physics/broadening.h"
#include "engine/physics/widths.h"
#include "engine/profile/listing.h"
#include "engine/profile/microstructure.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/refine/background.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/table_schema.h"
#include "engine/structure_factors/kernels.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

constexpr float kDegRad = 0.017453292f;

int reflection_count(const model::PCR_Model& m, int p) {
  int n = 0;
  for (int k = 1; k <= m.Nph; ++k) n += m.phase_pattern(k, p).Reflection_Count;
  return n;
}

void listing_line(Run_Context& rc, const std::string& text) {
  if (std::ostream* out = Listing(rc)) *out << text << '\n';
}

// Whether any background coefficient of the pattern is refined.
bool background_refined(const model::Pattern_Record& pat) {
  for (int j = 1; j <= 24; ++j)
    if (pat.background(j).number != 0) return true;
  for (int k = 0; k < 10; ++k)
    if (pat.slot(model::Pattern_Slot::Add_Bkg + k).number != 0) return true;
  return false;
}

// Paints v into out[i] for the points i of lo..hi not painted yet; next[i]
// is the first point at or after i that may be unpainted (next[n + 1] =
// n + 1 ends the points).
void Paint_Unpainted(std::vector<int>& next, std::vector<int>& out, int lo, int hi, int v) {
  // The first point at or after i that may be unpainted, halving the paths.
  auto find = [&next](int i) {
    while (next[static_cast<std::size_t>(i)] != i) {
      next[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(next[static_cast<std::size_t>(i)])];
      i = next[static_cast<std::size_t>(i)];
    }
    return i;
  };
  for (int i = find(lo); i <= hi; i = find(i + 1)) {
    out[static_cast<std::size_t>(i)] = v;
    next[static_cast<std::size_t>(i)] = i + 1;
  }
}

// The bytes the kept rows of every pattern but p hold.
std::size_t other_kept_bytes(const Profile_State& st, int p) {
  std::size_t total = 0;
  for (std::size_t k = 0; k < st.kept.size(); ++k)
    if (static_cast<int>(k) != p - 1) total += st.kept[k].bytes();
  return total;
}

// Said once a run for pattern p, on the screen and in the listing, when its
// rows (`values` numbers in `bytes`) are not kept: why, and what the run
// does instead.
void say_not_kept(Run_Context& rc, Kept_Profile& kept, int p, std::size_t values, long long bytes,
                  const std::string& why) {
  if (kept.refused) return;
  kept.refused = true;
  char text[2][240];
  std::snprintf(text[0], sizeof text[0],
                " => Pattern %d: the profile values of its points (%zu numbers, %.1f MB) are not kept: %s", p, values,
                1.0e-6 * static_cast<double>(bytes), why.c_str());
  std::snprintf(text[1], sizeof text[1],
                " => Each cycle evaluates the profiles of pattern %d again for its phase R factors and intensities: "
                "the same results, more time",
                p);
  for (const char* line : text) {
    listing_line(rc, line);
    run::Write_Msg(rc, line);
  }
}

// The rows of the points of pattern p that a pass with derivatives sums
// (KR's reflections of each point not excluded), zeroed, in blocks of whole
// rows.  False, the blocks let go and the reason said, when the memory for
// them cannot be had.
bool prepare_kept(Run_Context& rc, Profile_State& st, Kept_Profile& kept, int p, int npts) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const auto n = static_cast<std::size_t>(std::max(npts, 0));
  kept.count.assign(n + 1, 0);
  std::size_t longest = 0, values = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const run::Point_Reflections& kr = w.KR(i, P);
    if (!kr.Excluded && kr.First != 0 && kr.Last >= kr.First) kept.count[i] = kr.Last - kr.First + 1;
    longest = std::max(longest, static_cast<std::size_t>(kept.count[i]));
    values += static_cast<std::size_t>(kept.count[i]);
  }
  // A row that would cross the end of a block begins the next one.
  const std::size_t block = std::bit_ceil(std::max({st.kept_block, longest, std::size_t{1}}));
  kept.start.assign(n + 1, 0);
  std::size_t at = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const auto c = static_cast<std::size_t>(kept.count[i]);
    if (at % block + c > block) at += block - at % block;
    kept.start[i] = at;
    at += c;
  }
  // Whole blocks, the last one as long as its rows.
  const std::size_t blocks = (at + block - 1) / block, last = at - (blocks > 0 ? (blocks - 1) * block : 0);
  const long long limit = run::Work_Memory_Limit(rc);
  const long long left = st.kept_memory >= 0 ? st.kept_memory : limit > 0 ? limit - rc.Memory_Total : -1;
  const auto others = static_cast<long long>(other_kept_bytes(st, p));
  const auto need = static_cast<long long>(at * sizeof(float));
  auto let_go = [&](const std::string& why) {
    const bool said = kept.refused;
    kept = Kept_Profile{};
    kept.refused = said;
    say_not_kept(rc, kept, p, values, need, why);
    return false;
  };
  if (left >= 0 && others + need > left) {
    char why[96];
    std::snprintf(why, sizeof why, "the memory that the work arrays leave is %.1f MB",
                  1.0e-6 * static_cast<double>(std::max(left - others, 0LL)));
    return let_go(why);
  }
  try {
    const auto shift = static_cast<unsigned>(std::countr_zero(block));
    if (kept.shift != shift) kept.blocks.clear();
    kept.shift = shift;
    kept.blocks.resize(blocks);
    for (std::size_t b = 0; b < blocks; ++b) kept.blocks[b].assign(b + 1 < blocks ? block : last, 0.0f);
  } catch (const std::bad_alloc&) {
    return let_go("their memory could not be allocated");
  }
  return true;
}

// Keeps the quantities of the reflection of pattern p that the slot holds
// as the pass formed them, in its record.
void record_slot(Kept_Profile& kept, const Reflection_Slot& slot, int p) {
  if (slot.pattern != p || slot.reflection <= 0 || !slot.cache.ready) return;
  const auto R = static_cast<std::size_t>(slot.reflection);
  if (R < kept.records.size()) kept.records[R] = slot.cache;
}

// The pass without derivatives of a constant-wavelength pair: the points'
// intensities summed reflection by reflection (each reflection calculated
// just before its terms), so that each point takes its reflections' terms
// in their order as the point-by-point pass does; then YC and the counts of
// the points as there.
void value_pass(Run_Context& rc, Profile_State& st, refine::Pattern_Cycle& pc, const CW_Calculators& pair, int p,
                int npts, bool& g, bool& l) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  Peak_Shape_State& ps = Peak_Shapes(rc);
  const auto n = static_cast<std::size_t>(std::max(npts, 0));
  // Each point's reflections (none: first 0, last -1) and the last reflection reached.
  std::vector<int>& first = st.pass_first;
  std::vector<int>& last = st.pass_last;
  first.resize(n + 1);
  last.resize(n + 1);
  int reached = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const run::Point_Reflections& kr = w.KR(i, P);
    const bool none = kr.Excluded || kr.First == 0 || kr.Last == 0;
    first[i] = none ? 0 : kr.First;
    last[i] = none ? -1 : kr.Last;
    reached = std::max(reached, last[i]);
  }
  // The points reflection r may belong to lie from the first point whose
  // last reflection, or an earlier point's, is r or above, to the last point
  // whose first reflection, or a later point's, is r or below: both move
  // forward with r.  The lowest first reflection of the points from i on:
  std::vector<int>& later_first = st.pass_later_first;
  later_first.resize(n + 2);
  later_first[n + 1] = std::numeric_limits<int>::max();
  for (std::size_t i = n; i >= 1; --i)
    later_first[i] = std::min(first[i] != 0 ? first[i] : std::numeric_limits<int>::max(), later_first[i + 1]);
  std::vector<double>& y = st.pass_y;
  y.assign(n + 1, 0.0);
  const float* x = &w.TXV(1, P);
  std::size_t lo = 1, hi = 0;
  int highest_last = n >= 1 ? last[1] : -1;  // over the points 1..lo
  for (int r = 1; r <= reached; ++r) {
    pair.calc(rc, r, p, g, l);
    while (lo < n && highest_last < r) highest_last = std::max(highest_last, last[++lo]);
    while (hi < n && later_first[hi + 1] <= r) ++hi;
    if (highest_last >= r && lo <= hi)
      pair.values(rc, st, ps, p, r, x, first.data(), last.data(), static_cast<int>(lo), static_cast<int>(hi), y.data());
  }
  for (std::size_t i = 1; i <= n; ++i) {
    const run::Point_Reflections& kr = w.KR(i, P);
    if (kr.Excluded) continue;
    pc.Current_First = kr.First;
    pc.Current_Last = kr.Last;
    pc.Points_Used_Count += 1;
    if (kr.First != 0 && kr.Last != 0) pc.Bragg_Points_Count += 1;
    w.YC(i, P) = first[i] != 0 ? static_cast<float>(y[i]) : 0.0f;
  }
}

}  // namespace

void List_Reflections(Run_Context& rc, int p, int n) {
  std::ostream* out = Listing(rc);
  if (out == nullptr) return;
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  n = std::min(n, static_cast<int>(w.IREFS.rows));
  for (int r = 1; r <= n; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const run::Reflection_Code c = run::Reflection_Code::Decode(w.IREFS(R, P));
    const bool vectors = c.phase >= 1 && c.phase <= rc.Model.Nph && rc.Model.phase(c.phase).Nvk != 0;
    if ((r - 1) % 100 == 0) {
      *out << (vectors ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                       : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ")
           << '\n';
    }
    *out << Write_I(r, 4) << Write_I(c.wavelength, 6) << Write_I(c.h, 4) << Write_I(c.k, 4)
         << Write_I(c.l, 4);
    if (vectors) *out << Write_I(w.IHKL(R, P), 5);
    *out << Write_I(c.phase, 7);
    for (std::size_t j = 1; j <= static_cast<std::size_t>(model::Refs_Column::Beta); ++j)
      *out << ' ' << Write_F(w.REFS_at(R, j, P), 12, 5);
    *out << '\n';
  }
  out->flush();
}

void List_Points(Run_Context& rc, int p, int n_points) {
  std::ostream* out = Listing(rc);
  if (out == nullptr) return;
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  static constexpr const char* kUnits[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ",
                                           "  S-value "};
  const std::string unit = pat.Uni >= 0 && pat.Uni <= model::uni::Inverse_D ? kUnits[pat.Uni] : "          ";
  if (pat.Const_Step != 0) {
    *out << "Pattern from " << Write_F(pat.Thmin, 10, 4) << " to " << Write_F(pat.Thmax, 10, 4)
         << " in steps of " << Write_F(pat.Step, 10, 4) << unit << '\n';
  } else {
    *out << " Pattern from " << Write_F(pat.Thmin, 10, 4) << " to " << Write_F(pat.Thmax, 10, 4) << " in"
         << unit << '\n';
  }
  *out << "   " << unit << "       Ytotal         Backg" << "         Ynet      Variance  K11  K21\n";
  n_points = std::min(n_points, static_cast<int>(w.KR.rows));
  for (int i = 1; i <= n_points; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const float y = w.Y(I, P), b = refine::Background_At_Point(rc, i, p);
    const run::Point_Reflections& kr = w.KR(I, P);
    // An excluded point shows as first 0 and last 1.
    const int first = kr.Excluded ? 0 : kr.First, last = kr.Excluded ? 1 : kr.Last;
    *out << Write_F(w.TXV(I, P), 13, 4) << Write_F(y, 13, 2) << Write_F(b, 14, 2) << Write_F(y - b, 14, 2)
         << Write_F(w.VAR(I, P), 14, 2) << Write_I(first, 5) << Write_I(last, 5) << '\n';
  }
  out->flush();
}

namespace {

// The point of abscissa v among the n points x (run::Point_Index), kept
// within -1 .. n + 1 (a wide window or a far position lies outside the
// points).
struct Point_Locator {
  std::span<const float> x;
  int n;
  bool constant;
  float x0, step;

  int operator()(float v) const { return std::clamp(run::Point_Index(x, constant, x0, step, v), -1, n + 1); }
};

// The points lo[r] .. hi[r] that each reflection r of 1..N reaches: its
// peak window (Wdt times its widths) about its position moved by the zero
// and displacement terms of the pattern and of its phase, or of
// time-of-flight and energy patterns by Zero and Dtt2.
void reflection_reach(Run_Context& rc, int p, int N, Point_Locator point_of, std::vector<int>& lo,
                      std::vector<int>& hi) {
  auto& w = rc.Arrays;
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const int n_points = point_of.n;
  const float wdt = pat.Wdt;
  for (int r = 1; r <= N; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const int phase = run::Reflection_Code::Decode(w.IREFS(R, P)).phase;
    if (phase < 1 || phase > m.Nph) continue;
    const model::Phase_Pattern_Record& pp = m.phase_pattern(phase, p);
    const float H = w.REFS(R, model::Refs_Column::Width, P), xr = w.REFS(R, model::Refs_Column::Position, P);
    float left = wdt * H, right = pp.Npr == model::npr::Split_Pseudo_Voigt ? wdt * w.HALFL(R, P) : left;
    float s = 0.0f;
    switch (pat.Uni) {
      case model::uni::Two_Theta: {
        const bool own = pp.Ph_Shift != 0;
        const float targ = pat.Pattern_Kind_Flag ? xr * kDegRad : 0.5f * xr * kDegRad;
        s = pat.slot(model::Pattern_Slot::Zero).value + (own ? pp.slot(model::Phase_Slot::Zero_ph).value : 0.0f) +
            (pat.slot(model::Pattern_Slot::SySin).value + (own ? pp.slot(model::Phase_Slot::SySin_ph).value : 0.0f)) * std::sin(xr * kDegRad) +
            (pat.slot(model::Pattern_Slot::SyCos).value + (own ? pp.slot(model::Phase_Slot::SyCos_ph).value : 0.0f)) * std::cos(targ);
        break;
      }
      case model::uni::Time_Of_Flight: {
        if (pp.Npr != model::npr::TCH_Pseudo_Voigt) {
          const float a = w.REFS(R, model::Refs_Column::Alpha, P), b = w.REFS(R, model::Refs_Column::Beta, P);
          if (a != 0.0f) left = wdt * (H + 1.3862944f / a);
          if (b != 0.0f) right = wdt * (H + 1.3862944f / b);
        }
        // Code 10 stores the whole position; the others without Zero and Dtt2.
        const float d = w.REFS(R, model::Refs_Column::Spacing, P);
        s = pp.Npr == model::npr::TOF_Epithermal_Thermal ? 0.0f : pat.slot(model::Pattern_Slot::Zero).value + pat.Eff_Dtt2 * d * d;
        break;
      }
      case model::uni::Energy: {
        const float d = w.REFS(R, model::Refs_Column::Spacing, P);
        s = pat.slot(model::Pattern_Slot::Zero).value + (d != 0.0f ? pat.Eff_Dtt2 / (d * d) : 0.0f);
        break;
      }
      default: break;
    }
    int ilo = point_of(xr - left + s), ihi = point_of(xr + right + s);
    if (ilo < 2) ilo = 1;
    lo[R] = std::min(ilo, n_points);
    hi[R] = std::min(ihi, n_points);
  }
}

// The first and the last reflection that reach each point of a pattern
// (1..n_points; 0 for none) and the points of its excluded regions.
struct Point_Ranges {
  std::vector<int> first, last;
  std::vector<char> excluded;
};

// The ranges from the reaches lo, hi of the reflections 1..N (in the order
// of their positions), with the points of the excluded regions.
Point_Ranges point_ranges(const Run_Context& rc, int p, int N, Point_Locator point_of, const std::vector<int>& lo,
                          const std::vector<int>& hi) {
  const int n_points = point_of.n;
  Point_Ranges out;
  out.first.assign(static_cast<std::size_t>(n_points) + 1, 0);
  out.last = out.first;
  out.excluded.assign(out.first.size(), 0);
  // The first ones in ascending order, the last ones in descending order,
  // each point taken once.
  std::vector<int> next(static_cast<std::size_t>(n_points) + 2);
  std::iota(next.begin(), next.end(), 0);
  for (int r = 1; r <= N; ++r) Paint_Unpainted(next, out.first, lo[static_cast<std::size_t>(r)], hi[static_cast<std::size_t>(r)], r);
  std::iota(next.begin(), next.end(), 0);
  for (int r = N; r >= 1; --r) Paint_Unpainted(next, out.last, lo[static_cast<std::size_t>(r)], hi[static_cast<std::size_t>(r)], r);
  // Excluded regions.
  const std::vector<char> excluded = run::Excluded_Points(rc, p);
  for (int i = 1; i <= std::min(n_points, static_cast<int>(excluded.size())); ++i)
    out.excluded[static_cast<std::size_t>(i)] = excluded[static_cast<std::size_t>(i - 1)];
  // The first point whose range starts above reflection 1 starts it at 1.
  for (int i = 1; i <= n_points; ++i) {
    if (out.excluded[static_cast<std::size_t>(i)]) continue;
    if (out.first[static_cast<std::size_t>(i)] > 1) {
      out.first[static_cast<std::size_t>(i)] = 1;
      break;
    }
  }
  return out;
}

// The point reached by the most reflections (0: none) and their count.
struct Widest_Point {
  int point = 0, count = 0;
};

Widest_Point widest_point(const Point_Ranges& ranges) {
  Widest_Point w;
  for (std::size_t i = 1; i < ranges.first.size(); ++i) {
    if (ranges.excluded[i] || ranges.first[i] == 0) continue;
    const int count = ranges.last[i] - ranges.first[i] + 1;
    if (count > w.count) w = {static_cast<int>(i), count};
  }
  return w;
}

// The first point with reflections and the point reached by the most
// reflections beyond the overlap limit (0: none).
struct Point_Marks {
  int any = 0, over = 0;
};

// Each point's first and last reflection and the points of the excluded
// regions into KR.
Point_Marks point_reflections(Run_Context& rc, int p, const Point_Ranges& ranges) {
  auto& w = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  Point_Marks marks;
  for (std::size_t I = 1; I < ranges.first.size(); ++I) {
    run::Point_Reflections& kr = w.KR(I, P);
    kr.Excluded = ranges.excluded[I] != 0;
    kr.First = kr.Excluded ? 0 : ranges.first[I];
    kr.Last = kr.Excluded ? 0 : ranges.last[I];
    if (kr.First > 0 && kr.Last > 0 && marks.any == 0) marks.any = static_cast<int>(I);
  }
  // The point reached by the most reflections, when they are more than the
  // overlap limit: its count is what the pattern needs of it.
  if (const Widest_Point widest = widest_point(ranges); widest.count > rc.Dims.MaxOVERL) marks.over = widest.point;
  return marks;
}

// The refusal of point i of pattern p, reached by more reflections than
// the overlap limit allows: the messages, the listing's advice and the stop.
void refuse_overlap(Run_Context& rc, int p, int i) {
  const run::Point_Reflections& kr = rc.Arrays.KR(static_cast<std::size_t>(i), static_cast<std::size_t>(p));
  const int count = kr.Last - kr.First + 1;
  run::Write_Msg(rc, " Excessive peak overlap! (see *.OUT)");
  run::Write_Raise_Limit(rc, "MaxOVERL", count);
  List_Excessive_Overlap(rc, p, i, count);
  run::Stop_Warning_Box(rc, " Excessive peak overlap", 1);
}

// The point locator of the n_points first points of pattern p.
Point_Locator locator(Run_Context& rc, int p, int n_points) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const std::span<const float> x(&rc.Arrays.TXV(1, static_cast<std::size_t>(p)), static_cast<std::size_t>(n_points));
  return Point_Locator{x, n_points, pat.Const_Step != 0 && pat.Step > 0.0f, x[0], pat.Step};
}

}  // namespace

Overlap_Count Count_Overlap(Run_Context& rc, int p) {
  auto& w = rc.Arrays;
  const model::PCR_Model& m = rc.Model;
  const int N = std::min(reflection_count(m, p), static_cast<int>(w.IREFS.rows));
  const int n_points = std::clamp(m.pattern(p).NPTS, 0, static_cast<int>(w.KR.rows));
  if (n_points == 0 || N <= 0) return {};
  const Point_Locator point_of = locator(rc, p, n_points);
  std::vector<int> lo(static_cast<std::size_t>(N) + 1, 1), hi(lo.size(), 0);
  reflection_reach(rc, p, N, point_of, lo, hi);
  // In the order the ordering puts them in: that of their positions when
  // the pattern has several phases.
  if (m.Nph > 1) {
    const std::vector<int> order = data::Sorted_Slots(rc, p);
    std::vector<int> sorted_lo(lo.size(), 1), sorted_hi(lo.size(), 0);
    for (std::size_t k = 0; k < order.size() && k + 1 < lo.size(); ++k) {
      sorted_lo[k + 1] = lo[static_cast<std::size_t>(order[k])];
      sorted_hi[k + 1] = hi[static_cast<std::size_t>(order[k])];
    }
    lo.swap(sorted_lo);
    hi.swap(sorted_hi);
  }
  const Widest_Point widest = widest_point(point_ranges(rc, p, N, point_of, lo, hi));
  return {widest.point, widest.count};
}

void List_Excessive_Overlap(Run_Context& rc, int p, int i, int count) {
  using orbelin::text::Write_I;
  listing_line(rc, " => Excessive peak overlap for pattern " + Write_I(p, 3));
  listing_line(rc, " at the " + Write_I(i, 6) + "th step there are " + Write_I(count, 6) + " reflections");
  listing_line(rc, " => Solutions: ");
  listing_line(rc, " Decrease the value of *WDT* which is now " + orbelin::text::Write_F(rc.Model.pattern(p).Wdt, 8, 3));
  listing_line(rc, " Perhaps the FWHM parameters give too broad peaks");
  listing_line(rc, " Change the starting values of FWHM parameters!");
  listing_line(rc, " The maximun allowed number of reflections contributing");
  listing_line(rc, " to a single point is: " + Write_I(rc.Dims.MaxOVERL, 6));
  listing_line(rc, " " + run::Raise_Limit_Text(rc, "MaxOVERL", count));
}

namespace {

// The refusals of settings the ordered reflections make invalid: no point
// with reflections; refined asymmetry (phase 1) though the first reflection
// reached (at point any) lies beyond the asymmetry limit; a refined second
// preferred-orientation parameter with both parameters zero.  The first
// refusal stops the run.
void refuse_invalid_settings(Run_Context& rc, int p, int any) {
  auto& w = rc.Arrays;
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  if (any == 0) {
    run::Stop_Warning_Box(rc, " NO REFLECTIONS FOUND -> Check your input data", 1);
    return;
  }
  if (pat.Uni == model::uni::Two_Theta && m.Nph >= 1) {
    const int r1 = w.KR(static_cast<std::size_t>(any), P).First;
    if (!(w.REFS(static_cast<std::size_t>(r1), model::Refs_Column::Position, P) < pat.AsyLim) &&
        m.phase_pattern(1, p).slot(model::Phase_Slot::Asy1).number != 0) {
      listing_line(rc, " => Asymmetry parameters usage invalid !!");
      run::Write_Msg(rc, " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
      run::Stop_Warning_Box(rc, " Asymmetry parameters usage invalid !!", 1);
      return;
    }
  }
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
    if (std::abs(pp.slot(model::Phase_Slot::Pref1).value) <= 1.0e-7f && std::abs(pp.slot(model::Phase_Slot::Pref2).value) <= 1.0e-7f &&
        pp.slot(model::Phase_Slot::Pref2).number != 0) {
      listing_line(rc, " => Preferred orientation usage invalid !!");
      run::Write_Msg(rc, " Preferred orientation usage invalid !!");
      run::Stop_Warning_Box(rc, " Preferred orientation usage invalid !!", 1);
      return;
    }
  }
}

}  // namespace

void Order_Reflections(Run_Context& rc, int p, int n_points) {
  auto& w = rc.Arrays;
  model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  run::Write_Msg_Num(rc, " Ordering reflections contributing to each point for pattern:", p, 0.0f, 1);
  Kept_Profile& kept = Profile(rc).kept_profile(p);
  kept.valid = kept.records_valid = false;  // its rows and records are those of the old order
  const int N = std::min(reflection_count(m, p), static_cast<int>(w.IREFS.rows));
  if (m.Nph > 1) data::Sort_Reflections(rc, p, rc.Dims.MaxREFLX, data::Sort_All_Phases);
  n_points = std::clamp(n_points, 0, static_cast<int>(w.KR.rows));
  if (n_points == 0) return;
  // The points lo[r] .. hi[r] that reflection r reaches (none: 1 .. 0).
  std::vector<int> lo(static_cast<std::size_t>(std::max(N, 0)) + 1, 1), hi(lo.size(), 0);

  if (pat.Ls1 != 0) List_Reflections(rc, p, N);

  const Point_Locator point_of = locator(rc, p, n_points);
  reflection_reach(rc, p, N, point_of, lo, hi);
  const Point_Marks marks = point_reflections(rc, p, point_ranges(rc, p, N, point_of, lo, hi));
  if (pat.Ls2 == 1) List_Points(rc, p, n_points);
  // Overlap limit.
  if (marks.over != 0) {
    refuse_overlap(rc, p, marks.over);
    return;
  }
  refuse_invalid_settings(rc, p, marks.any);
}

void Pattern_Pass(Run_Context& rc, int p, bool& g, bool& l) {
  auto& w = rc.Arrays;
  model::PCR_Model& m = rc.Model;
  Profile_State& st = Profile(rc);
  if (!st.setup_checked) {
    const std::string fault = Profile_Setup_Fault(rc);
    if (!fault.empty()) {
      listing_line(rc, fault);
      run::Stop_Warning_Box(rc, fault, 1);
      return;
    }
    st.setup_checked = true;
  }
  const model::Pattern_Record& pat = m.pattern(p);
  if (pat.Uni != model::uni::Two_Theta && pat.Uni != model::uni::Time_Of_Flight && pat.Uni != model::uni::Energy) return;
  if (pat.Uni != model::uni::Two_Theta) Refresh_Instrument_Constants(rc, p);
  const CW_Calculators pair = pat.Uni == model::uni::Time_Of_Flight   ? CW_Calculators{Calc_Reflections_TOF, Profile_Sum_TOF}
                              : pat.Uni == model::uni::Energy ? CW_Calculators{Calc_Reflections_EDS, Profile_Sum_EDS}
                                             : CW_Calculators_For(pat.Calc_Mode);
  Prepare_Profile_State(rc, refine::Normal_Equations(rc).Size());
  // The widths the calculators fix in this pass, and its reflections.
  struct Fix_Count {
    Profile_State& st;
    Width_Fixes& fixes;
    long long before;
    ~Fix_Count() { fixes.reflections = st.reflections_calculated - before; }
  } fix_count{st, st.fixes(p) = Width_Fixes{}, st.reflections_calculated};
  st.twins.clear();
  // Doublets: the reflection list holds each reflection at both wavelengths.
  st.twins.active = pat.Uni == model::uni::Two_Theta && std::fabs(pat.Lambda2) >= 0.001f &&
                    std::fabs(pat.Lambda2 - pat.Lambda1) >= 1.0e-6f;
  struct Twins_Off {
    Twin_Cache& t;
    ~Twins_Off() {
      t.active = false;
      t.clear();
    }
  } twins_off{st.twins};
  refine::Pattern_Cycle& pc = rc.State<refine::Cycle_State>().pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const int npts = std::min(pat.NPTS, static_cast<int>(w.KR.rows));
  const bool bkg = background_refined(pat);
  // The sums with derivatives keep their profile values for the cycle's
  // results (the constant-wavelength sums, which a pass of refined
  // parameters calls with derivatives).
  Kept_Profile& kept = st.kept_profile(p);
  kept.valid = kept.records_valid = false;
  if (!model::job::Is_X_Ray_Or_Neutron_Data(pat.Job) && pair.values != nullptr) {
    value_pass(rc, st, pc, pair, p, npts, g, l);
    return;
  }
  const bool derivatives = pat.Uni == model::uni::Two_Theta && st.n > 0;
  const bool keep = derivatives && prepare_kept(rc, st, kept, p, npts);
  // Without the values, the record of each reflection as the pass formed it.
  const bool record = derivatives && !keep;
  if (record) {
    const int nref = std::clamp(reflection_count(m, p), 0, static_cast<int>(w.IREFS.rows));
    kept.records.assign(static_cast<std::size_t>(nref) + 1, Sum_Cache{});
  } else {
    std::vector<Sum_Cache>().swap(kept.records);
  }
  struct Keeping {
    Profile_State& st;
    ~Keeping() { st.keeping = nullptr; }
  } keeping{st};
  st.keeping = keep ? &kept : nullptr;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Point_Reflections kr = w.KR(I, P);
    if (kr.Excluded) continue;
    pc.Current_First = kr.First;
    pc.Current_Last = kr.Last;
    pc.Points_Used_Count += 1;
    if (kr.First != 0 && kr.Last != 0) {
      pc.Bragg_Points_Count += 1;
      for (; next <= kr.Last; ++next) {
        if (record) record_slot(kept, st.slot(next), p);  // the reflection whose slot it takes
        pair.calc(rc, next, p, g, l);
      }
      pair.sum(rc, i, p, w.TXV(I, P), kr.First, kr.Last);
    } else if (bkg) {
      pair.sum(rc, i, p, w.TXV(I, P), 0, 0);
    } else {
      w.YC(I, P) = 0.0f;  // not last cycle's value
    }
  }
  if (record)
    for (const Reflection_Slot& slot : st.slots) record_slot(kept, slot, p);
  kept.valid = keep;
  kept.records_valid = record;
}

const Kept_Profile* Kept_Pass_Profile(Run_Context& rc, int p) {
  Profile_State& st = Profile(rc);
  if (p < 1 || static_cast<int>(st.kept.size()) < p) return nullptr;
  const Kept_Profile& kept = st.kept[static_cast<std::size_t>(p - 1)];
  return kept.valid ? &kept : nullptr;
}

CW_Calculators CW_Calculators_For(int mode) {
  if (mode == 1 || mode == 5) return {Calc_Reflections_CW_B, Profile_Sum_CW_B, Reflection_Values_CW_B};
  if (mode < 10) return {Calc_Reflections_CW, Profile_Sum_CW, Reflection_Values_CW};
  return {Calc_Reflections_CW_C, Profile_Sum_CW_C, Reflection_Values_CW_C};
}

std::string Profile_Setup_Fault(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    bool used = false;
    for (int n = 1; n <= m.NPATT; ++n) {
      const model::Pattern_Record& pat = m.pattern(n);
      const model::Phase_Pattern_Record& pp = m.phase_pattern(k, n);
      if (pp.Contribution == 0 || pat.Int || pat.Flag == 0) continue;
      used = true;
      const std::string code_fault = " => Phase " + std::to_string(k) + ": profile code " +
                                     std::to_string(pp.Npr) + " is not a";
      const std::string where = " (pattern " + std::to_string(n) + ")";
      const int c = pp.Npr, jb = ph.Jbt;
      switch (pat.Uni) {
        case model::uni::Two_Theta:
          if (c < 0 || c > 12 || c == 9 || c == 10) return code_fault + " constant-wavelength peak shape" + where;
          break;
        case model::uni::Time_Of_Flight:
          if (c != 7 && c != 9 && c != 10 && c != 13) return code_fault + " time-of-flight peak shape" + where;
          if (jb == -4 || jb == 7 || jb == -7 || jb == 8 || jb == -8 || jb == 9 || jb == -9)
            return " => Phase " + std::to_string(k) + ": Jbt = " + std::to_string(jb) +
                   " has no time-of-flight calculation" + where;
          break;
        case model::uni::Energy:
          if (c != 0 && c != 1 && c != 2 && c != 3 && c != 5 && c != 7)
            return code_fault + "n energy-dispersive peak shape" + where;
          if (jb != 0 && jb != 4 && jb != 2 && jb != -2 && jb != 3 && jb != -3)
            return " => Phase " + std::to_string(k) + ": Jbt = " + std::to_string(jb) +
                   " has no energy-dispersive calculation" + where;
          break;
        default:
          return " => Pattern " + std::to_string(n) + ": no profile calculation for this kind of abscissa";
      }
    }
    if (!used) continue;
    const int jbt = ph.Jbt;
    const bool matching = jbt == model::jbt::Profile_Matching || jbt == model::jbt::Profile_Matching_Scaled || jbt == model::jbt::Profile_Matching_F2 || jbt == model::jbt::Profile_Matching_Scaled_F2;
    if (!matching && rigid_bodies::Kernel_For(jbt) == nullptr)
      return " => Phase " + std::to_string(k) + ": no structure-factor calculation for Jbt = " +
             std::to_string(jbt);
    const std::string b = physics::Broadening_Setup_Fault(ph, k);
    if (!b.empty()) return b;
  }
  return {};
}

}  // namespace engine::profile
