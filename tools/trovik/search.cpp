/*
 * Runs the search from cell and observations to the printed listing. The cell and the last
 * observed d* give index limits, the limits give the parent list, and a matcher built from that
 * list scores one trial vector after another, first from the fixed table and then from the grid.
 * Accepted trials go into ranked slots of fixed number, and the per-observation matches of the
 * current best are kept beside them. Those matches are stored as indices into the generated parent
 * list, so its order and length must not change between matching and listing.
 */
#include "tools/trovik/search.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "orbelin/text/edit_descriptors.h"

namespace tools::trovik {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

constexpr float Deg = 0.017453292f;

float Cos_Deg(float a) { return std::cos(a * Deg); }

std::string K_Text(const Vec3f& k, int width, int decimals) {
  return Write_F(k[0], width, decimals) + Write_F(k[1], width, decimals) +
         Write_F(k[2], width, decimals);
}

// Tests the centring condition of one parent. The remainders are compared with zero alone, so
// negative sums work as well: for code 2, (1,0,1) gives 0 and passes, while (1,0,0) gives -1 and
// is dropped. In code 3 the two even sums imply that h + l is even too. Code 1 and any code not
// listed let every parent through.
bool Centring_Allows(int lattice, int h, int k, int l) {
  switch (lattice) {
    case 2: return (-h + k + l) % 3 == 0;
    case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4: return (h + k + l) % 2 == 0;
    case 5: return (h + k) % 2 == 0;
    case 6: return (k + l) % 2 == 0;
    case 7: return (h + l) % 2 == 0;
    default: return true;
  }
}

}  // namespace

// Inverts the cell's metric in closed form. Here h is the squared volume of a cell with these
// angles and unit edges, and it must be above zero: three angles of 120 degrees give 0 and no
// finite metric. The off-diagonal terms are stored once, so a length formula must double them. A
// cubic cell of 5 gives 0.04 on the diagonal and about 0 elsewhere.
std::array<float, 6> Reciprocal_Metric(const std::array<float, 6>& cell) {
  const float a = cell[0], b = cell[1], c = cell[2];
  const float ca = Cos_Deg(cell[3]), cb = Cos_Deg(cell[4]), cg = Cos_Deg(cell[5]);
  const float sa2 = 1.0f - ca * ca, sb2 = 1.0f - cb * cb, sg2 = 1.0f - cg * cg;
  const float h = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  return {sa2 / (a * a * h),          sb2 / (b * b * h),          sg2 / (c * c * h),
          (ca * cb - cg) / (a * b * h), (ca * cg - cb) / (a * c * h), (cb * cg - ca) / (b * c * h)};
}

// For right angles each limit reduces to the cell edge times dstar_max, cut to a whole number.
// With edges 5, 3, 2 and 0.205 the products are 1.025, 0.615 and 0.41, so the limits are 1, 0, 0
// and the parents run from (-1,0,0) to (1,0,0).
Parent_Limits Parent_Index_Limits(const std::array<float, 6>& cell, float dstar_max) {
  const float a = cell[0], b = cell[1], c = cell[2];
  const float ca = Cos_Deg(cell[3]), cb = Cos_Deg(cell[4]), cg = Cos_Deg(cell[5]);
  // The absolute value keeps the root real when rounding pushes 1 - cos² slightly below zero.
  const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
  const float sb = std::sqrt(std::fabs(1.0f - cb * cb));
  const float sg = std::sqrt(std::fabs(1.0f - cg * cg));
  const float h = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float v = a * b * c * std::sqrt(h);
  const float cas = (cb * cg - ca) / (sb * sg);
  const float cbs = (ca * cg - cb) / (sa * sg);
  const float cgs = (ca * cb - cg) / (sa * sb);
  const float sas = std::sqrt(std::fabs(1.0f - cas * cas));
  const float sbs = std::sqrt(std::fabs(1.0f - cbs * cbs));
  const float sgs = std::sqrt(std::fabs(1.0f - cgs * cgs));
  const float qh = dstar_max * v / (b * c * sg);
  const float qk = dstar_max * v / (a * c * sb);
  const float ql = dstar_max * v / (a * b * sa);
  // An index limit beyond the parents the search holds would only be cut.
  auto t = [](float x) { return x >= 0.0f && x < 1.0e6f ? static_cast<int>(x) : x >= 0.0f ? 1000000 : 0; };
  // t drops the fraction, caps at 1000000 and turns a negative or NaN value into 0. The range is
  // tested before the cast because converting a float too large for int is undefined.
  return {std::max(t(sgs * qh), t(sbs * qh)), std::max(t(sgs * qk), t(sas * qk)),
          std::max(t(sbs * ql), t(sas * ql))};
}

// The position of a parent in this list is its index everywhere later: it breaks ties, decides
// which candidates survive the cut in Match and selects the satellite shown in the listing.
// Changing the loop order therefore changes results. The list includes (0,0,0).
std::vector<std::array<int, 3>> Parent_Reflections(const Parent_Limits& m, int lattice,
                                                   int capacity) {
  std::vector<std::array<int, 3>> out;
  for (int h = -m.h; h <= m.h; ++h)
    for (int k = -m.k; k <= m.k; ++k)
      for (int l = -m.l; l <= m.l; ++l) {
        if (!Centring_Allows(lattice, h, k, l)) continue;
        // Checked before adding, so a capacity of 0 gives an empty list. Because h is outermost
        // and rises from -m.h, a full list lacks the parents of highest h.
        if (static_cast<int>(out.size()) >= capacity) return out;
        out.push_back({h, k, l});
      }
  return out;
}

// The order of the entries matters, since among special vectors of equal R the earlier one keeps
// the higher rank. The table is built once and the returned reference stays valid for later calls.
const std::array<Vec3f, 90>& Special_K_Table() {
  constexpr float t = 0.33333f, u = 0.66667f, q = 0.25f, e = 0.125f, h = 0.5f;
  static const std::array<Vec3f, 90> table = {{
      {0, 0, 0}, {h, 0, 0}, {0, h, 0}, {0, 0, h}, {h, h, 0},
      {h, 0, h}, {0, h, h}, {h, h, h}, {q, 0, 0}, {0, q, 0},
      {0, 0, q}, {q, q, 0}, {q, 0, q}, {0, q, q}, {q, q, q},
      {h, q, q}, {q, h, q}, {q, q, h}, {h, h, q}, {q, h, h},
      {h, q, h}, {h, 0, q}, {0, h, q}, {h, q, 0}, {0, q, h},
      {q, 0, h}, {q, h, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f},
      {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {t, 0, 0}, {0, t, 0},
      {0, 0, t}, {t, t, 0}, {t, 0, t}, {0, t, t}, {t, t, t},
      {t, u, 0}, {u, t, 0}, {u, u, 0}, {u, 0, u}, {0, u, u},
      {u, t, u}, {u, u, t}, {t, u, u}, {e, 0, 0}, {0, e, 0},
      {0, 0, e}, {e, e, 0}, {e, 0, e}, {0, e, e}, {e, e, e},
      {e, q, 0}, {e, 0, q}, {0, e, q}, {q, e, 0}, {q, 0, e},
      {0, q, e}, {q, q, e}, {q, e, q}, {e, q, q}, {e, q, e},
      {e, e, q}, {0, h, e}, {h, 0, e}, {h, e, 0}, {0, e, h},
      {e, 0, h}, {e, h, 0}, {e, h, h}, {h, e, h}, {h, h, e},
      {h, e, e}, {e, h, e}, {e, e, h}, {t, h, 0}, {t, 0, h},
      {0, t, h}, {h, t, 0}, {h, 0, t}, {0, h, t}, {h, t, h},
      {h, h, t}, {t, h, h}, {t, h, t}, {t, t, h}, {h, t, t},
  }};
  return table;
}

Satellite_Matcher::Satellite_Matcher(const std::array<float, 6>& metric,
                                     std::vector<std::array<int, 3>> parents,
                                     const Satellite_List& list)
    : g_(metric), parents_(std::move(parents)), sobs_(list.sobs), error_(list.error) {
  // From here on the moved-from parameter must not be read, only parents_. Length can already be
  // called because it needs nothing but g_, which the initializer list has set.
  const std::size_t n = parents_.size();
  std::vector<float> norm(n);
  for (std::size_t j = 0; j < n; ++j) norm[j] = Length(parents_[j], {0.0f, 0.0f, 0.0f});
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), 0);
  // The sort moves generation indices, not the parents themselves. It is stable, so parents of
  // equal length such as (-1,0,0) and (1,0,0) stay in generation order.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return norm[static_cast<std::size_t>(a)] <
                                              norm[static_cast<std::size_t>(b)]; });
  norm_.resize(n);
  hx_.resize(n);
  hy_.resize(n);
  hz_.resize(n);
  // Copies length and indices into arrays ordered by sorted position p, so the inner loop of Match
  // reads neighbouring memory. order_[p] leads back to the generation index.
  for (std::size_t p = 0; p < n; ++p) {
    const auto j = static_cast<std::size_t>(order_[p]);
    norm_[p] = norm[j];
    hx_[p] = static_cast<float>(parents_[j][0]);
    hy_[p] = static_cast<float>(parents_[j][1]);
    hz_[p] = static_cast<float>(parents_[j][2]);
  }
}

// Evaluates the quadratic form of H - k with the reciprocal metric, the cross terms doubled
// because g_ holds each once. For edges 5, 3, 2 at right angles, H = (1,0,0) and k = (1/8,1/8,0),
// it is the root of 0.765625 * 0.04 + 0.015625 / 9, about 0.1799.
float Satellite_Matcher::Length(const std::array<int, 3>& h, const Vec3f& k) const {
  const float u = static_cast<float>(h[0]) - k[0];
  const float v = static_cast<float>(h[1]) - k[1];
  const float w = static_cast<float>(h[2]) - k[2];
  return std::sqrt(u * u * g_[0] + v * v * g_[1] + w * w * g_[2] + 2.0f * u * v * g_[3] +
                   2.0f * u * w * g_[4] + 2.0f * v * w * g_[5]);
}

// When it returns false, r is untouched but the listed arrays may already hold entries of this
// failed trial, so a caller may use them only after true.
bool Satellite_Matcher::Match(const Vec3f& k, int harmonic, float& r, std::vector<int>* listed,
                              std::vector<float>* listed_value) {
  const int n = Parent_Count();
  const int families = harmonic != 0 ? 2 : 1;
  // Family 0 uses k and family 1 uses harmonic * k. With harmonic 0 the second vector is zero, and
  // the loops below never reach it.
  std::array<Vec3f, 2> kv{k, {harmonic * k[0], harmonic * k[1], harmonic * k[2]}};
  std::array<float, 2> kl{};
  for (std::size_t f = 0; f < static_cast<std::size_t>(families); ++f)
    kl[f] = Length({0, 0, 0}, kv[f]);
  if (listed) listed->resize(sobs_.size());
  if (listed_value) listed_value->resize(sobs_.size());
  struct Candidate {
    int index;
    float value;
  };
  // The buffer is kept between calls to avoid an allocation per trial, and each thread has its
  // own. It must be cleared for every observation, or candidates of the previous one would count
  // again.
  static thread_local std::vector<Candidate> found;
  float sum = 0.0f;
  for (std::size_t i = 0; i < sobs_.size(); ++i) {
    const float so = sobs_[i], er = error_[i];
    found.clear();
    for (int f = 0; f < families; ++f) {
      const Vec3f& q = kv[static_cast<std::size_t>(f)];
      const float reach = er + kl[static_cast<std::size_t>(f)];
      // Widens the window by a little more than float rounding, so a parent on its edge is not
      // lost. This cannot admit a false candidate, because the exact test on s below still
      // decides.
      const float margin = 1.0e-5f * (so + reach) + 1.0e-6f;
      // Both binary searches rely on norm_ being ascending. With so = 0.205, er = 0.06 and |k| =
      // 0.0486, the parents examined have |H| from about 0.096 to 0.314: a length of 0.2 is tried,
      // while (0,0,0) is passed over.
      const auto first = std::lower_bound(norm_.begin(), norm_.end(), so - reach - margin);
      const auto last = std::upper_bound(first, norm_.end(), so + reach + margin);
      const std::size_t p0 = static_cast<std::size_t>(first - norm_.begin());
      const std::size_t p1 = static_cast<std::size_t>(last - norm_.begin());
      // Harmonic satellites are numbered after all n of the first family, so one integer tells
      // both the parent and the family.
      const int offset = f * n;
      for (std::size_t p = p0; p < p1; ++p) {
        const float u = hx_[p] - q[0], v = hy_[p] - q[1], w = hz_[p] - q[2];
        const float s = std::sqrt(u * u * g_[0] + v * v * g_[1] + w * w * g_[2] +
                                  2.0f * u * v * g_[3] + 2.0f * u * w * g_[4] +
                                  2.0f * v * w * g_[5]);
        // The bound is inclusive. order_[p] turns the sorted position into the generation index,
        // which is what the cut, the tie rule and the listing work with.
        if (std::fabs(s - so) <= er) found.push_back({order_[p] + offset, s});
      }
    }
    // One unmatched observation rejects the trial at once, and the remaining observations are not
    // examined.
    if (found.empty()) return false;
    if (found.size() > static_cast<std::size_t>(Max_Candidates)) {
      // Moves the Max_Candidates smallest indices to the front, in no particular order, which is
      // enough for the cut. Of 30 candidates the 6 with the highest indices go, even if one of
      // them lies closest to the observation. The size test above keeps the middle iterator on a
      // real element.
      std::nth_element(found.begin(), found.begin() + Max_Candidates, found.end(),
                       [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
      found.resize(Max_Candidates);
    }
    // The R-factor takes the candidate closest to the observation; the
    // listing shows the one of the highest index.
    const Candidate* best = &found[0];
    const Candidate* last = &found[0];
    for (const Candidate& c : found) {
      const float dc = std::fabs(so - c.value), db = std::fabs(so - best->value);
      // An equal distance goes to the lower index. Without that rule the choice would depend on
      // the order in found, which follows length and then the partial sort.
      if (dc < db || (dc == db && c.index < best->index)) best = &c;
      if (c.index > last->index) last = &c;
    }
    // Relative deviations are added and not averaged, so two observations that are each 1 % off
    // give R = 2. Each observed value must be nonzero.
    sum += std::fabs(so - best->value) / so;
    if (listed) (*listed)[i] = last->index;
    if (listed_value) (*listed_value)[i] = last->value;
  }
  r = 100.0f * sum;
  return true;
}

namespace {

// Places an accepted trial in the ranked list.  `special`: an equal R ranks
// after the earlier equal ones (new best only when strictly smaller).
bool Insert_Solution(Search_Result& res, const Vec3f& k, float r, bool special) {
  // True means that the trial took the first slot, which tells the caller to keep its matches.
  // False covers both a lower rank and no place at all. Removing the last slot before each
  // insertion keeps the number of slots constant.
  auto& slots = res.slots;
  if (slots.empty()) return false;
  const bool new_best = special ? r < res.r_best : r <= res.r_best;
  if (new_best) {
    slots.pop_back();
    slots.insert(slots.begin(), Solution{k, r});
    res.r_best = r;
    res.best_set = true;
    return true;
  }
  // Starts at 1 because slots[0].r equals r_best, and a trial that is no new best cannot go before
  // it. The strict comparison puts it behind equal ones: R = 5 in 2, 5, 5, 30 lands before the 30.
  // With a single slot the loop does nothing and the trial is dropped.
  for (std::size_t i = 1; i < slots.size(); ++i) {
    if (slots[i].r > r) {
      slots.pop_back();
      slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(i), Solution{k, r});
      return false;
    }
  }
  return false;
}

}  // namespace

void Search_Propagation_Vector(const Search_Setup& setup, const Satellite_List& list,
                               std::ostream& console, std::ostream& results,
                               Search_Result& res) {
  res = Search_Result{};
  // The last observation stands for the largest d*, so the list must not be empty and must end
  // with its largest value.
  const float dmax = list.sobs.back();
  res.limits = Parent_Index_Limits(setup.cell, dmax);
  results << "\n => Calculated H,K,L(MAX) =" << Write_I(res.limits.h, 3) << Write_I(res.limits.k, 3)
          << Write_I(res.limits.l, 3) << '\n';
  res.parents = Parent_Reflections(res.limits, setup.lattice);
  results << " => Total number of generated parent reflections: "
          << Write_I(static_cast<long long>(res.parents.size()), 8) << '\n';
  if (setup.harmonic != 0 && static_cast<int>(res.parents.size()) > Max_Harmonic_Parents) {
    const std::string note = " => With a harmonic index only the first " +
                             std::to_string(Max_Harmonic_Parents) +
                             " parent reflections are used";
    console << note << '\n';
    results << note << '\n';
    // The cut has to come before the matcher is built. The listing separates the two satellite
    // families by the size of res.parents, which must equal the matcher's parent count.
    res.parents.resize(Max_Harmonic_Parents);
  }
  Satellite_Matcher matcher(Reciprocal_Metric(setup.cell), res.parents, list);

  // Empty slots carry Empty_R, the same value r_best starts from, so ranking needs no separate
  // case for a list that is not yet full. A count of zero or less gives no slots, and
  // Insert_Solution then keeps nothing.
  res.slots.assign(static_cast<std::size_t>(std::max(setup.nsol, 0)), Solution{});
  res.r_best = Empty_R;
  const std::array<int, 3> steps = Grid_Steps(setup);
  std::array<float, 3> delta{};
  for (std::size_t a = 0; a < 3; ++a) delta[a] = setup.k_range[2 * a + 1] - setup.k_range[2 * a];
  res.grid_points = Grid_Points(setup);
  console << " => Testing 90 internal k-vectors\n";

  std::vector<int> listed;
  std::vector<float> listed_value;
  for (const Vec3f& k : Special_K_Table()) {
    // Code 1 has no centring condition, so (1,0,0) is just (0,0,0) moved by a whole parent. The
    // bound 0.51 keeps components of 0.5 and skips those of 0.66667, 1 and 1.5.
    if (setup.lattice == 1 && (k[0] > 0.51f || k[1] > 0.51f || k[2] > 0.51f)) continue;
    float r = 0.0f;
    // Special vectors are matched without the harmonic, even when the setup gives one.
    if (!matcher.Match(k, 0, r, &listed, &listed_value)) continue;
    ++res.solutions;
    console << "     Solution:" << Write_I(res.solutions, 8) << " k =(" << K_Text(k, 7, 4)
            << ")  R-F: " << Write_F(r, 8, 4) << '\n';
    // The trial is already counted and shown on the console here. Only trials within the
    // acceptance limit reach the results file, the accepted count and the ranking.
    if (r > setup.acceptance) continue;
    results << "     Solution: " << Write_I(res.solutions, 8) << "   k =(" << K_Text(k, 7, 4)
            << ")    R-Factor: " << Write_F(r, 8, 4) << '\n';
    ++res.accepted;
    // With <=, a later special vector of equal R replaces special_k, while the ranked list leaves
    // the earlier one in front. The two can therefore name different vectors.
    if (r <= res.r_best) {
      res.special_found = true;
      res.special_k = k;
      res.special_r = r;
    }
    if (Insert_Solution(res, k, r, true)) {
      // Must be copied now, because the next call to Match overwrites both arrays.
      res.best_listed = listed;
      res.best_listed_value = listed_value;
    }
  }
  // Tests matches, not accepted trials. If vectors matched but all exceeded the acceptance limit,
  // a commensurate-only run still goes to the listing, which then reports that none was within
  // tolerance.
  if (res.solutions == 0) {
    if (setup.commensurate_only) {
      static constexpr std::string_view l1 =
          " => No solutions found! for commensurate special k-vectors";
      static constexpr std::string_view l2 =
          "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!";
      console << l1 << '\n' << l2 << '\n';
      results << l1 << '\n' << l2 << '\n';
      res.ended_commensurate = true;
      return;
    }
  } else {
    console << " => Special k-vector solutions found! \n";
    results << " => Special k-vector solutions found! \n";
    if (setup.commensurate_only) {
      Write_Search_Listing(setup, list, res, console, results);
      return;
    }
    results << "    Try these solutions before others with better R-factors!\n";
    console << "    Try these solutions before others with better R-factors!\n";
  }

  console << " => End special k-vectors test ... continuing with general k-vectors\n";
  console << " =>  Total number of points in the grid :" << Write_I(res.grid_points, 12) << '\n';
  results << "\n =>  Total number of points in the grid :" << Write_I(res.grid_points, 12) << '\n';
  static constexpr std::array<std::string_view, 3> Axis = {"I from", "J from", "K from"};
  static constexpr std::array<std::string_view, 3> Range = {"  for (Kxmin, Kxmax) = (",
                                                             "  for (Kymin, Kymax) = (",
                                                             "  for (Kzmin, Kzmax) = ("};
  results << '\n';
  for (std::size_t a = 0; a < 3; ++a)
    results << "     " << Axis[a] << Write_I(0, 5) << " to" << Write_I(steps[a], 9) << Range[a]
            << Write_F(setup.k_range[2 * a], 8, 4) << Write_F(setup.k_range[2 * a + 1], 8, 4)
            << ")\n";
  results << '\n';

  long long tried = 0;
  int short_counter = 0;
  const float nx = static_cast<float>(setup.divisions[0]);
  const float ny = static_cast<float>(setup.divisions[1]);
  const float nz = static_cast<float>(setup.divisions[2]);
  for (int i = 0; i <= steps[0]; ++i)
    for (int j = 0; j <= steps[1]; ++j)
      for (int l = 0; l <= steps[2]; ++l) {
        // Each point is computed from its counters instead of by adding steps, so rounding does
        // not build up along the grid. A range of 0 to 1 with 8 divisions gives 0.125 at i = 1 and
        // 1 at i = 8. The divisions must be nonzero.
        const Vec3f k{static_cast<float>(i) * delta[0] / nx + setup.k_range[0],
                      static_cast<float>(j) * delta[1] / ny + setup.k_range[2],
                      static_cast<float>(l) * delta[2] / nz + setup.k_range[4]};
        // Counted before matching, so the percentage covers rejected points too.
        ++tried;
        float r = 0.0f;
        if (!matcher.Match(k, setup.harmonic, r, &listed, &listed_value)) continue;
        ++res.solutions;
        ++short_counter;
        const float progress =
            100.0f * static_cast<float>(tried) / static_cast<float>(res.grid_points);
        const float r_before = res.r_best;
        const bool accepted = r <= setup.acceptance;
        auto progress_line = [&] {
          console << Write_F(progress, 7, 2) << "%  S:" << Write_I(res.solutions, 8) << " k =("
                  << K_Text(k, 7, 4) << ")  R-F: " << Write_F(r, 8, 4)
                  << "   R-best:" << Write_F(r_before, 8, 4) << '\n';
        };
        auto solution_line = [&] {
          results << "  Solution: " << Write_I(res.solutions, 8) << "   k =(" << K_Text(k, 7, 4)
                  << ")    R-Factor: " << Write_F(r, 8, 4) << '\n';
        };
        if (setup.output == Output_Mode::Long) {
          progress_line();
          if (accepted) solution_line();
        } else if (setup.output == Output_Mode::Short) {
          // The counter runs over matches, accepted or not. In short mode the 99th match of each
          // round goes to the results file if it is accepted, and the 100th goes to the console
          // and starts a new round. Modes other than long and short print neither line.
          if (accepted && short_counter == 99) solution_line();
          if (short_counter == 100) {
            progress_line();
            short_counter = 0;
          }
        }
        if (accepted) {
          ++res.accepted;
          // Passing false lets a grid point with an R equal to the best take the first slot, even
          // from a special vector. That vector is still reported through special_found.
          if (Insert_Solution(res, k, r, false)) {
            res.best_listed = listed;
            res.best_listed_value = listed_value;
          }
        }
      }
  Write_Search_Listing(setup, list, res, console, results);
}

void Write_Search_Listing(const Search_Setup& setup, const Satellite_List& list,
                          const Search_Result& res, std::ostream& console,
                          std::ostream& results) {
  // Messages and the ranked list go to both streams, while the satellite table further down goes
  // to the results file alone.
  auto both = [&](const std::string& line) {
    console << line << '\n';
    results << line << '\n';
  };
  if (res.accepted == 0) {
    both(" => No solution found within the given tolerance: Error <" +
         Write_F(setup.tolerance, 12, 4));
    return;
  }
  // Past this check a first slot exists and has been filled, so best_listed has one entry per
  // observation. The table below indexes it without testing again.
  if (!res.best_set || res.slots.empty()) {
    both(res.slots.empty()
             ? " => No solution kept: the number of solutions to keep (NSOL) is below 1"
             : " => No solution kept: every accepted solution has an R-factor of 30 % or more");
    return;
  }
  both("\n => List of the best " + Write_I(setup.nsol, 2) + " solutions for " +
       Write_I(list.count(), 2) + " satellites");
  both("\n       Kx          Ky          Kz         R-factor ");
  for (const Solution& s : res.slots) {
    // The slots ascend in R, so the first value above 29 ends the list. This leaves out unfilled
    // slots, which hold 30, and also real solutions between 29 and 30.
    if (s.r > 29.0f) break;
    both(K_Text(s.k, 12, 6) + Write_F(s.r, 14, 6));
  }
  if (res.special_found) {
    both("\n => A probable solution is the special kvector ks =(" + K_Text(res.special_k, 8, 4) +
         ")");
    both(" => The corresponding R-factor is: " + Write_F(res.special_r, 12, 4) + "\n");
  }

  const Solution& best = res.slots.front();
  const int n = static_cast<int>(res.parents.size());
  results << "\n => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:\n\n";
  results << "    " << "       Kx=" << Write_F(best.k[0], 7, 4) << "    " << "Ky="
          << Write_F(best.k[1], 7, 4) << "    " << "Kz=" << Write_F(best.k[2], 7, 4) << "\n\n";
  if (setup.tof)
    results << "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) \n"
               "     ----------------------------------------------------------------------------- \n";
  else
    results << "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) \n"
               "     ------------------------------------------------------------------------- \n";
  for (int i = 0; i < list.count(); ++i) {
    const auto u = static_cast<std::size_t>(i);
    const int j = res.best_listed[u];
    // Undoes the numbering of Match. With n = 3 and harmonic 2, index 4 is parent 1 at order 2,
    // while index 1 is the same parent at order 1.
    const auto& h = res.parents[static_cast<std::size_t>(j < n ? j : j - n)];
    const int order = j < n ? 1 : setup.harmonic;
    const float scal = res.best_listed_value[u];
    results << "   " << Write_I(h[0], 3) << Write_I(h[1], 3) << Write_I(h[2], 3) << Write_I(order, 4);
    if (setup.tof) {
      // Time of flight is dtt1 times d, and d is 1 / d*: with dtt1 = 5000, a d* of 0.25 gives
      // 20000.
      const float tof = setup.dtt1 / scal;
      results << "    " << Write_F(scal, 8, 4) << "    " << Write_F(list.sobs[u], 8, 4) << "  "
              << Write_F(tof, 12, 3) << "  " << Write_F(list.position[u], 12, 3) << "  "
              << Write_F(list.position[u] - tof, 12, 3) << '\n';
    } else {
      // By Bragg's law x is sin(theta), and 114.59156 is 2 * 180 / pi, which turns the arcsine
      // into 2theta in degrees. With lambda 1, a d* of 0.3473 gives x = 0.17365 and 2theta of
      // about 20. A calculated d* may exceed the observed one within its error, so x can pass 1
      // although the observation itself has an angle.
      const float x = setup.lambda * scal / 2.0f;
      // No 2theta exists beyond the sphere of reflection: asterisks.
      const std::string tth = x > 1.0f ? std::string(8, '*')
                                       : Write_F(std::asin(x) * 114.59156f, 8, 4);
      const std::string diff = x > 1.0f
                                   ? std::string(8, '*')
                                   : Write_F(list.position[u] - std::asin(x) * 114.59156f, 8, 4);
      results << "    " << Write_F(scal, 8, 4) << "    " << Write_F(list.sobs[u], 8, 4) << "    "
              << tth << "    " << Write_F(list.position[u], 8, 4) << "    " << diff << '\n';
    }
  }
  results << "\n =>  Best R-factor:" << Write_F(res.r_best, 8, 4)
          << " %  for propagation vector: \n";
  results << "                                   k  = (" << K_Text(best.k, 8, 4) << ") \n";
  if (setup.harmonic != 0) {
    const float n_h = static_cast<float>(setup.harmonic);
    results << "     and its harmonic of order " << Write_I(setup.harmonic, 2) << ", kn = ("
            << K_Text({n_h * best.k[0], n_h * best.k[1], n_h * best.k[2]}, 8, 4) << ") \n";
  }
}

}  // namespace tools::trovik
