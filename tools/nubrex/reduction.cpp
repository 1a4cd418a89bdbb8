/*
 * Turns a list of measured reflections into averaged groups of equivalents, with all state carried
 * in one Nubrex_Run. The rows must be sorted by two-theta and the symmetry set up before grouping,
 * because the window scan stops at the first row too far away and the equivalence tests read the
 * group. Grouping then fills r.result by one of two routes, integer class keys or pairwise tests,
 * and both end in the same averaging code. The listing and the statistics read that result, so
 * they come last.
 */
#include "tools/nubrex/reduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "tools/nubrex/twin_laws.h"

namespace tools::nubrex {

namespace text = orbelin::text;
namespace refl = orbelin::reflections;
using orbelin::math::Nint;

namespace {

// In degrees of two-theta, measured from the leader and not from the previous member, so a chain
// of close rows cannot stretch a group: with a leader at 10.0, a row at 10.15 can join and one at
// 10.25 cannot.
constexpr float Window = 0.2f;
constexpr float Lambda_Window = 0.1f;
// A key holds three digits in this base, so indices must stay below 2^20 in size, for the images
// as well as the input. The key is then about 2^62 at most and fits a signed 64-bit integer.
constexpr std::int64_t Key_Base = std::int64_t{1} << 21;

Vec3I nint3(const Vec3F& h) { return {Nint(h[0]), Nint(h[1]), Nint(h[2])}; }
Vec3F real3(const Vec3I& h) {
  return {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

// Within the tolerance of the library's comparisons of real indices.
bool near_integers(const Vec3F& h) {
  // The test below is a negated <= so that a NaN index, for which the comparison is false, counts
  // as not integral.
  for (float v : h)
    if (!(std::fabs(v - static_cast<float>(Nint(v))) <= refl::Hkl_Real_Tolerance)) return false;
  return true;
}

bool real_form(const Reduction_Run& run) { return run.kvec_given || run.hkl_real; }

}  // namespace

Equivalence_Keys::Equivalence_Keys(const orbelin::symmetry::Spg_Record& spg, bool friedel)
    : friedel_(friedel) {
  // With no operation at all the loop still runs once and uses the identity, so coefficients_ is
  // not left empty and key() has an image to compare.
  const int m = std::min(refl::Point_Operation_Count(spg), static_cast<int>(spg.Sym_Op.size()));
  // L(h R) = sum over i of h_i c_i with c_i = sum over j of R[i][j] B^(2-j):
  // the order of L is the lexicographic order of the image.
  for (int k = 0; k < std::max(m, 1); ++k) {
    std::array<std::int64_t, 3> c{};
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        const int rij = k < m ? spg.Sym_Op[static_cast<std::size_t>(k)].Rot[i][j] : (i == j ? 1 : 0);
        c[i] = c[i] * Key_Base + rij;
      }
    }
    coefficients_.push_back(c);
  }
}

// Packs each image into one integer and keeps the largest, which makes the result independent of
// the member given. The image 1 2 3 packs to 1 * 2^42 + 2 * 2^21 + 3.
std::int64_t Equivalence_Keys::key(const Vec3I& h) const {
  std::int64_t hi = std::numeric_limits<std::int64_t>::min();
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  for (const auto& c : coefficients_) {
    const std::int64_t l = h[0] * c[0] + h[1] * c[1] + h[2] * c[2];
    hi = std::max(hi, l);
    // The smallest is kept as well because its negative is the largest key among the Friedel
    // mates. With the identity alone, -1 0 0 has hi = lo = -B^2, and -lo = B^2 is the key of 1 0
    // 0.
    lo = std::min(lo, l);
  }
  // The image of -h R is -L(h R): the largest of them is -min L.
  return friedel_ ? std::max(hi, -lo) : hi;
}

Vec3I Equivalence_Keys::representative(std::int64_t key) {
  // key = h0 B^2 + h1 B + h2 with |h_i| < B / 2.
  Vec3I h{};
  for (int i = 2; i >= 0; --i) {
    std::int64_t d = key % Key_Base;
    // A remainder in the upper half stands for a negative index that borrowed from the next digit.
    // For 1 0 -1 the key is B^2 - 1 and the remainder B - 1 becomes -1; taking d off the key
    // restores B^2 before the division, so the other digits come out as 0 and 1.
    if (d >= Key_Base / 2) d -= Key_Base;
    if (d < -Key_Base / 2) d += Key_Base;
    h[static_cast<std::size_t>(i)] = static_cast<int>(d);
    key = (key - d) / Key_Base;
  }
  return h;
}

void Order_Reflection_List(Nubrex_Run& r) {
  auto& rows = r.table.rows;
  // A stable sort of the rows by the bits of two-theta (a float's bits sort
  // as its value once the sign is folded in): three passes of 11 bits.
  const std::size_t n = rows.size();
  std::vector<std::uint32_t> key(n), key2(n);
  std::vector<int> order(n), order2(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t b = 0;
    const float t = rows[i].two_theta == 0.0f ? 0.0f : rows[i].two_theta;  // -0 as 0
    std::memcpy(&b, &t, sizeof b);
    // Setting the sign bit lifts positive values above negative ones; inverting a negative value
    // reverses its order, since a larger magnitude must sort lower. So -1.0 (BF800000) becomes
    // 407FFFFF and 10.0 (41200000) becomes C1200000.
    key[i] = (b & 0x80000000u) ? ~b : (b | 0x80000000u);
    order[i] = static_cast<int>(i);
  }
  for (int shift = 0; shift < 32; shift += 11) {
    // One slot more than the 2048 digits: counting at digit + 1 makes the running sum below give
    // the start position of each digit.
    std::array<std::size_t, 2049> count{};
    for (std::size_t i = 0; i < n; ++i) ++count[((key[i] >> shift) & 2047u) + 1];
    for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    // Taking the rows in their current order and advancing the slot keeps the pass stable. The
    // next pass relies on that, and it leaves equal two-theta values in file order.
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = count[(key[i] >> shift) & 2047u]++;
      key2[at] = key[i];
      order2[at] = order[i];
    }
    key.swap(key2);
    order.swap(order2);
  }
  std::vector<Reflection> sorted;
  sorted.reserve(n);
  for (int k : order) sorted.push_back(rows[static_cast<std::size_t>(k)]);
  rows.swap(sorted);
  r.console() << " => Reflections ordered by ascending two-theta O.K.!\n";
}

void Set_Up_Symmetry(Nubrex_Run& r) {
  Reduction_Run& run = r.run;
  if (!run.from_control_file) {
    r.console() << " => Give the symbol (H-M,Hall,number) of the space group: " << std::flush;
    std::string s;
    if (!std::getline(*r.in, s)) Stop_Run(r, " => End of input: no space group given");
    run.spg_symbol = text::Adjust_Left(s).substr(0, 20);
  }
  r.lst << "\n => Input Space Group Symbol: " << text::Trim(run.spg_symbol) << '\n';
  // Symm_Error is shared between library calls, so it is cleared first; a flag left by an earlier
  // call would otherwise be read as a failure of this symbol.
  orbelin::symmetry::Symm_Error.clear();
  orbelin::symmetry::Set_SpaceGroup(text::Trim(run.spg_symbol), r.spg);
  if (orbelin::symmetry::Symm_Error.flag || r.spg.Multiplicity < 1 || r.spg.Sym_Op.empty())
    Stop_Run(r, " => The space group symbol '" + std::string(text::Trim(run.spg_symbol)) +
                    "' gives no space group: " +
                    std::string(text::Trim(orbelin::symmetry::Symm_Error.message)));
  orbelin::symmetry::Report_SpaceGroup(r.spg, r.lst);
  if (run.cell_given) orbelin::crystal::Report_Cell_Metric(run.cell, r.lst);
  if (run.twin_given) {
    Set_Up_Twin_Laws(r, r.lst, run.cell_given ? &run.cell : nullptr);
    if (r.twin.domain_symbol_given) {
      orbelin::symmetry::Symm_Error.clear();
      orbelin::symmetry::Set_SpaceGroup(text::Trim(r.twin.domain_symbol), r.domain_spg);
      if (orbelin::symmetry::Symm_Error.flag || r.domain_spg.Multiplicity < 1)
        Stop_Run(r, " => The domain space group symbol '" +
                        std::string(text::Trim(r.twin.domain_symbol)) + "' gives no space group");
      r.domain_spg_set = true;
      r.lst << "\n     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES\n"
            << "     ==========================================================================\n";
      orbelin::symmetry::Report_SpaceGroup(r.domain_spg, r.lst);
    }
  }
  // A run from a control file is not asked. An answer starting with n or N turns the law off; a
  // blank line, the end of input or another answer leaves run.friedel as it stood.
  if (r.spg.Centre_Code == 1 && !run.from_control_file) {
    r.console() << " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): " << std::flush;
    std::string s;
    if (std::getline(*r.in, s)) {
      const std::string a = text::Adjust_Left(s);
      if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) run.friedel = false;
      if (!a.empty()) run.answer = a[0];
    }
  }
  // Has to follow the space group, from which the group of k is built; classify() later walks the
  // star stored here.
  if (run.kvec_given) {
    refl::Build_K_Group(run.kvec, r.spg, r.kgroup);
    refl::Report_K_Group(r.kgroup, r.lst);
  }
}

namespace {

// The average of a group from the intensity and sigma of its members
// (value(m) gives them for member m, in row order).
template <class Value>
void average(const Reduction_Run& run, int n_members, Value value, Equivalence_Group& g) {
  // w(k) = (1 / sigma(k)^2) / S and M = sum of w(k) I(k).
  double S = 0, SI = 0;
  // The first pass gives the mean, which the deviations need, so the members are read again below.
  // Sigmas must be nonzero, as the weights divide by them.
  for (int m = 0; m < n_members; ++m) {
    const auto [i, s] = value(m);
    const double w = 1.0 / (double(s) * s);
    S += w;
    SI += w * i;
  }
  const double M = SI / S;
  double dev = 0, sum_sigma = 0, sum_sigma2 = 0;
  g.dubious = 0;
  for (int m = 0; m < n_members; ++m) {
    const auto [i, s] = value(m);
    const double w = (1.0 / (double(s) * s)) / S;
    // One member too far from the mean, relative to the mean, flags the whole group. For 100 and
    // 200 with equal sigmas the mean is 150 and the ratio 50 / 150 = 0.33.
    if (std::fabs(M - i) / M > run.warn_level) g.dubious = 1;
    dev += w * (M - i) * (M - i);
    sum_sigma += s;
    sum_sigma2 += double(s) * s;
  }
  const double n = static_cast<double>(g.n_eqv);
  const double s_exp = std::sqrt(dev);
  const double s_mean = sum_sigma / n;
  const double s_prop = std::sqrt(sum_sigma2) / n;
  g.mean = static_cast<float>(M);
  // Sigmas 3 and 4 on equal intensities give s_mean = 3.5 and s_prop = sqrt(9 + 16) / 2 = 2.5.
  // Scatter counts without stat_errors: 100 and 140, both with sigma 2, give s_exp = 20, which
  // wins over s_mean = 2.
  g.sigma = static_cast<float>(run.stat_errors ? s_prop : std::max(s_mean, s_exp));
  g.sum_i = g.sum_d = g.sum_wd = g.sum_wi = 0;
  if (n_members < 2) return;
  const double W = 1.0 / S;
  for (int m = 0; m < n_members; ++m) {
    const auto [i, s] = value(m);
    const double s2 = double(s) * s;
    const double D = double(g.mean) - i;
    g.sum_i += i;
    g.sum_d += std::fabs(D);
    // W / s2 is the normalised weight used for the mean, so a group enters the weighted sums with
    // a total weight of 1 however many members it has.
    g.sum_wd += W * D * D / s2;
    g.sum_wi += W * (double(i) / s) * (double(i) / s);
  }
}

}  // namespace

// g.n_eqv must already hold the number of members, because the sigmas are divided by it and not by
// the size of the span.
void Average_Group(const Reduction_Run& run, const std::vector<Reflection>& rows,
                   std::span<const int> members, Equivalence_Group& g) {
  average(run, static_cast<int>(members.size()),
          [&](int m) {
            const Reflection& x = rows[static_cast<std::size_t>(members[static_cast<std::size_t>(m)])];
            return std::pair<float, float>(x.intensity, x.sigma);
          },
          g);
}

namespace {

// The classification of a reflection in a propagation-vector run: the
// first star vector k with h - k integral makes it a satellite.
struct Kvec_Class {
  // 0 for a fundamental and also for indices that fit no star vector; otherwise the position of
  // the vector in the star, counted from 1.
  int iv = 0;
  Vec3I ints{};
};

Kvec_Class classify(const Nubrex_Run& r, const Vec3F& h) {
  Kvec_Class c;
  for (int l = 0; l < r.kgroup.N_Star; ++l) {
    const Vec3F& k = r.kgroup.Star_K[static_cast<std::size_t>(l)];
    const Vec3F d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    // With k = 0.5 0 0, the reflection 0.5 1 0 leaves 0 1 0, so it gets iv 1 and ints 0 1 0.
    if (orbelin::math::Integral_Vector(d)) {
      c.iv = l + 1;
      c.ints = nint3(d);
      return c;
    }
  }
  c.ints = nint3(h);
  return c;
}

void reject(Nubrex_Run& r, int i, const Vec3F& h) {
  const Reflection& x = r.table.rows[static_cast<std::size_t>(i)];
  ++r.result.n_absent;
  std::string line;
  if (real_form(r.run)) {
    for (float v : h) line += text::Write_F(v, 8, 4);
  } else {
    for (int v : nint3(h)) line += text::Write_I(v, 4);
  }
  line += text::Write_F(x.intensity, 12, 3) + text::Write_F(x.sigma, 12, 3) +
          text::Write_F(x.two_theta, 8, 2) + text::Write_F(x.angle2, 8, 2) +
          text::Write_F(x.angle3, 8, 2) + text::Write_F(x.angle4, 8, 2) + text::Write_I(x.numor, 12);
  r.rej << line << '\n';
}

// Writes its lines in one go before the grouping starts. With 250 rows the step is 100 and two
// lines appear; with fewer than 100 rows there are none.
void progress(Nubrex_Run& r) {
  const int n = r.table.n_refl();
  const int step = std::max(100, n / 60);
  for (int i = step; i <= n; i += step) r.console() << "=> Reflection:" << text::Write_I(i, 10) << '\n';
}

// A group is made whole before the next one opens: its members follow each
// other in Reduction_Result::members.
void open_group(Nubrex_Run& r, int i, Equivalence_Group& g) {
  g.ini = g.fin = i;
  g.n_eqv = 1;
  // Where this group's members start in the shared vector. The value survives a later reordering
  // of the groups, but an accept() for another group in between would break the run of members.
  g.first = static_cast<int>(r.result.members.size());
  r.result.members.push_back(i);
}

void accept(Nubrex_Run& r, Equivalence_Group& g, int j) {
  ++g.n_eqv;
  r.result.members.push_back(j);
  g.fin = j;
}

void close_group(Nubrex_Run& r, Equivalence_Group& g) {
  Average_Group(r.run, r.table.rows, r.result.members_of(g), g);
  r.result.sigma_sum += g.sigma;
  r.result.groups.push_back(g);
}

// The grouping of a run without a propagation vector through the keys: the
// rows sorted by class, then by row, form one bucket per class, and a bucket
// is grouped on its own (no row of another class can join its groups), its
// leaders in row order.  The groups are then put in the order of their
// leaders, the rejections in row order.
void group_by_keys(Nubrex_Run& r) {
  const auto& rows = r.table.rows;
  const int n = r.table.n_refl();
  const Equivalence_Keys keys(r.spg, r.run.friedel);
  struct Entry {
    std::uint32_t key;  // the class, numbered densely
    // Using -1 - row rather than -row keeps row 0 distinct: 0 becomes -1 and 5 becomes -6, and the
    // same formula turns them back.
    int row;            // the row, or -1 - row when its indices are not integers
    float two_theta, intensity, sigma;
  };
  // The classes by their representatives, numbered within their box.
  std::vector<Vec3I> rep(static_cast<std::size_t>(n));
  Vec3I lo{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
           std::numeric_limits<int>::max()};
  Vec3I hi{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
           std::numeric_limits<int>::min()};
  for (int i = 0; i < n; ++i) {
    const Vec3I h = Equivalence_Keys::representative(keys.key(nint3(rows[static_cast<std::size_t>(i)].hkl)));
    rep[static_cast<std::size_t>(i)] = h;
    for (std::size_t c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], h[c]);
      hi[c] = std::max(hi[c], h[c]);
    }
  }
  std::int64_t span[3];
  // An empty table leaves lo and hi at their starting extremes, so its spans are set to 1.
  for (std::size_t c = 0; c < 3; ++c) span[c] = n > 0 ? std::int64_t{hi[c]} - lo[c] + 1 : 1;
  const bool dense = span[0] * span[1] * span[2] < (std::int64_t{1} << 32);
  std::vector<Entry> order(static_cast<std::size_t>(n));
  std::vector<std::int64_t> wide;  // the keys themselves when the box is too large
  if (!dense) wide.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Reflection& x = rows[static_cast<std::size_t>(i)];
    const Vec3I& h = rep[static_cast<std::size_t>(i)];
    // Numbers the cells of the box with the last index running fastest. With lows of 0 and spans
    // 3, 4, 5 the class 1 2 3 becomes (1 * 4 + 2) * 5 + 3 = 33, from which the decoding below gets
    // 3, 2 and 1 back.
    const std::int64_t k = ((h[0] - std::int64_t{lo[0]}) * span[1] + (h[1] - lo[1])) * span[2] + (h[2] - lo[2]);
    order[static_cast<std::size_t>(i)] = {dense ? static_cast<std::uint32_t>(k) : 0u,
                                          near_integers(x.hkl) ? i : -1 - i, x.two_theta, x.intensity,
                                          x.sigma};
    if (!dense) wide[static_cast<std::size_t>(i)] = k;
  }
  if (dense) {
    // Three stable passes of 11 bits: a class's rows keep their order.
    std::vector<Entry> other(order.size());
    for (int shift = 0; shift < 32; shift += 11) {
      std::array<std::size_t, 2049> count{};
      for (const Entry& e : order) ++count[((e.key >> shift) & 2047u) + 1];
      for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
      for (const Entry& e : order) other[count[(e.key >> shift) & 2047u]++] = e;
      order.swap(other);
    }
  } else {
    std::vector<int> by(order.size());
    std::iota(by.begin(), by.end(), 0);
    std::stable_sort(by.begin(), by.end(), [&](int a, int b) {
      return wide[static_cast<std::size_t>(a)] < wide[static_cast<std::size_t>(b)];
    });
    std::vector<Entry> sorted(order.size());
    for (std::size_t k = 0; k < by.size(); ++k) {
      sorted[k] = order[static_cast<std::size_t>(by[k])];
      // Wide values 7, 7, 12 become 0, 0, 1: the number rises by one where the value changes, so
      // equal keys mark a bucket after either branch.
      sorted[k].key = static_cast<std::uint32_t>(k == 0 ? 0 : sorted[k - 1].key +
                                                 (wide[static_cast<std::size_t>(by[k])] !=
                                                  wide[static_cast<std::size_t>(by[k - 1])]));
    }
    order.swap(sorted);
  }
  const auto row_of = [](const Entry& e) { return e.row >= 0 ? e.row : -1 - e.row; };
  std::vector<char> grouped(order.size(), 0);
  std::vector<int> absent;
  std::vector<Equivalence_Group> made;
  made.reserve(order.size() / 2 + 1);
  std::vector<std::pair<float, float>> values;
  for (std::size_t b = 0; b < order.size();) {
    std::size_t e = b;
    while (e < order.size() && order[e].key == order[b].key) ++e;
    // Absences belong to the class: one test a class, on its representative.
    Vec3I h{};
    if (dense) {
      std::int64_t k = order[b].key;
      h[2] = static_cast<int>(k % span[2] + lo[2]);
      k /= span[2];
      h[1] = static_cast<int>(k % span[1] + lo[1]);
      h[0] = static_cast<int>(k / span[1] + lo[0]);
    } else {
      h = rep[static_cast<std::size_t>(row_of(order[b]))];
    }
    if (refl::Is_Hkl_Absent_Real(real3(h), r.spg)) {
      for (std::size_t k = b; k < e; ++k) absent.push_back(row_of(order[k]));
      b = e;
      continue;
    }
    for (std::size_t k = b; k < e; ++k) {
      if (grouped[k]) continue;
      Equivalence_Group g;
      // A row with non-integral indices may open a group on its rounded indices, but the test for
      // a negative row below keeps it from joining one. This matches group_by_tests, which rounds
      // the leader and compares the others as read.
      open_group(r, row_of(order[k]), g);
      values.assign(1, {order[k].intensity, order[k].sigma});
      const float t = order[k].two_theta;
      for (std::size_t q = k + 1; q < e; ++q) {
        // The rows of a bucket are still in ascending two-theta, so nothing after this one can be
        // near enough.
        if (std::fabs(order[q].two_theta - t) > Window) break;
        if (order[q].row < 0 || grouped[q]) continue;
        grouped[q] = 1;
        accept(r, g, order[q].row);
        values.emplace_back(order[q].intensity, order[q].sigma);
      }
      average(r.run, g.n_eqv, [&](int m) { return values[static_cast<std::size_t>(m)]; }, g);
      made.push_back(g);
    }
    b = e;
  }
  // Whole buckets were rejected in class order, while the .rej file is to follow the rows.
  std::sort(absent.begin(), absent.end());
  for (int i : absent) reject(r, i, real3(nint3(rows[static_cast<std::size_t>(i)].hkl)));
  // The groups in the order of their leaders.
  std::vector<int> at_leader(static_cast<std::size_t>(n), -1);
  // A row leads at most one group, so indexing by leader puts the groups in order without
  // comparing them. The members stay in bucket order, and each group still finds its own through
  // first.
  for (std::size_t k = 0; k < made.size(); ++k)
    at_leader[static_cast<std::size_t>(made[k].ini)] = static_cast<int>(k);
  r.result.groups.reserve(made.size());
  for (int k : at_leader)
    if (k >= 0) {
      r.result.groups.push_back(made[static_cast<std::size_t>(k)]);
      r.result.sigma_sum += made[static_cast<std::size_t>(k)].sigma;
    }
}

// The grouping by the tests of every reflection of the leader's window.
void group_by_tests(Nubrex_Run& r) {
  const auto& rows = r.table.rows;
  const Reduction_Run& run = r.run;
  const int n = r.table.n_refl();
  const bool laue = run.data_kind == 7;
  // The membership map: the leader of each reflection's group, -1 none.
  std::vector<int> leader(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    if (leader[static_cast<std::size_t>(i)] >= 0) continue;
    const Reflection& xi = rows[static_cast<std::size_t>(i)];
    Vec3F h = xi.hkl;
    Equivalence_Group g;
    if (!run.kvec_given) {
      h = real3(nint3(h));
      if (refl::Is_Hkl_Absent_Real(h, r.spg)) {
        reject(r, i, h);
        continue;
      }
    } else {
      // classify() also gives iv 0 to indices that fit no star vector, hence the separate
      // integrality test before the absence rules are applied.
      const Kvec_Class c = classify(r, h);
      g.iv = c.iv;
      g.hkl = c.ints;
      // Fundamentals are tested against the space group.
      if (c.iv == 0 && orbelin::math::Integral_Vector(h) &&
          refl::Is_Hkl_Absent_Real(real3(c.ints), r.spg)) {
        reject(r, i, h);
        continue;
      }
    }
    open_group(r, i, g);
    leader[static_cast<std::size_t>(i)] = i;
    for (int j = i + 1; j < n; ++j) {
      const Reflection& xj = rows[static_cast<std::size_t>(j)];
      // Two-theta is sorted, so the scan can end here. Wavelengths are not, so a mismatch on the
      // next line just passes over the row.
      if (std::fabs(xj.two_theta - xi.two_theta) > Window) break;
      if (laue && std::fabs(xj.lambda_i - xi.lambda_i) > Lambda_Window) continue;
      if (leader[static_cast<std::size_t>(j)] >= 0) continue;
      bool ok;
      if (!run.kvec_given) {
        ok = refl::Hkl_Equiv_Real(h, xj.hkl, r.spg, run.friedel);
      } else {
        // A satellite must share the leader's star vector and also pass the test of the k group; a
        // fundamental can join a fundamental leader only.
        const Kvec_Class c = classify(r, xj.hkl);
        if (c.iv > 0)
          ok = c.iv == g.iv && refl::Ops_Vector_Equivalence(h, xj.hkl, r.kgroup, run.friedel);
        else
          ok = g.iv == 0 && refl::Hkl_Equiv_Real(h, xj.hkl, r.spg, run.friedel);
      }
      if (ok) {
        accept(r, g, j);
        leader[static_cast<std::size_t>(j)] = i;
      }
    }
    close_group(r, g);
  }
}

}  // namespace

void Group_Equivalents(Nubrex_Run& r, Grouping_Method method) {
  Reduction_Result& res = r.result;
  res = Reduction_Result{};
  res.members.reserve(r.table.rows.size());
  progress(r);
  // Laue runs take the pairwise route even when Keys is asked for, because the key route does not
  // compare wavelengths.
  if (!r.run.kvec_given && r.run.data_kind != 7 && method == Grouping_Method::Keys)
    group_by_keys(r);
  else
    group_by_tests(r);
}

void Write_Group_Listing(Nubrex_Run& r) {
  const Reduction_Run& run = r.run;
  std::ostream& o = r.lst;
  if (run.trans_given)
    o << "\n    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE\n"
      << "    ==========================================================================\n\n";
  else
    o << "\n    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION\n"
      << "    =====================================================================\n\n";
  if (run.kvec_given)
    o << "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   "
         "iv       Numor    2Theta\n";
  else if (run.hkl_real)
    o << "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma       Numor    "
         "2Theta\n";
  else
    o << "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta\n";
  const bool real = real_form(run);
  const auto& rows = r.table.rows;
  std::string line;
  for (const Equivalence_Group& g : r.result.groups) {
    const auto members = r.result.members_of(g);
    for (std::size_t m = 0; m < members.size(); ++m) {
      const int k = members[m];
      const Reflection& x = rows[static_cast<std::size_t>(k)];
      // The leader shows its indices as used in the tests.
      const Vec3F h = m == 0 && !run.kvec_given ? real3(nint3(x.hkl)) : x.hkl;
      line = text::Write_I(k + 1, 8);
      if (real) {
        for (float v : h) line += text::Write_F(v, 8, 4);
      } else {
        for (int v : nint3(h)) line += text::Write_I(v, 4);
      }
      // Fills the place of NEqv, Ini and Fin in the group line, so both kinds of line start the
      // intensity in one column: after 8 + 12 + 18 = 38 characters with integer indices, after 8 +
      // 24 + 18 = 50 with real ones.
      line += std::string(18, ' ');
      line += text::Write_F(x.intensity, 12, 3);
      line += text::Write_F(x.sigma, 12, 3);
      if (run.kvec_given) {
        const Kvec_Class c = m == 0 ? Kvec_Class{g.iv, g.hkl} : classify(r, x.hkl);
        line += "   ";
        for (int v : c.ints) line += text::Write_I(v, 4);
        line += text::Write_I(c.iv, 5);
      }
      line += text::Write_I(x.numor, 12);
      line += text::Write_F(x.two_theta, 10, 4);
      if (m == 0 && real && !run.kvec_given) line += std::string(22, ' ');
      o << line << '\n';
    }
    const Reflection& lead = rows[static_cast<std::size_t>(g.ini)];
    const Vec3F h = run.kvec_given ? lead.hkl : real3(nint3(lead.hkl));
    if (real) {
      line = "   =>";
      for (float v : h) line += text::Write_F(v, 8, 4);
      line += text::Write_I(g.n_eqv, 7) + text::Write_I(g.ini + 1, 7) + text::Write_I(g.fin + 1, 7);
    } else {
      line = "   =>   ";
      for (int v : nint3(h)) line += text::Write_I(v, 4);
      line += text::Write_I(g.n_eqv, 4) + text::Write_I(g.ini + 1, 7) + text::Write_I(g.fin + 1, 7);
    }
    line += text::Write_F(g.mean, 12, 3) + text::Write_F(g.sigma, 12, 3) + Dubious_Comment(g.dubious);
    o << line << "\n\n";
  }
}

void Equivalence_Statistics(Nubrex_Run& r) {
  Reduction_Result& res = r.result;
  double sum_i = 0, sum_d = 0, sum_wd = 0, sum_wi = 0;
  int count = 0;
  for (const Equivalence_Group& g : res.groups) {
    if (g.n_eqv < 2) continue;
    sum_i += g.sum_i;
    sum_d += g.sum_d;
    sum_wd += g.sum_wd;
    sum_wi += g.sum_wi;
    count += g.n_eqv;
  }
  const double ng = static_cast<double>(res.groups.size());
  res.n_obs_with_equivalents = count;
  // The floor of 1 avoids a division by zero when no group has equivalents, and R is then 0.
  // Intensities 100 and 110 with equal sigmas have the mean 105, so R = 100 * 10 / 210 = 4.76
  // percent.
  res.r_internal = static_cast<float>(100.0 * sum_d / std::max(1.0, sum_i));
  res.r_weighted = static_cast<float>(100.0 * std::sqrt(sum_wd / std::max(1.0, sum_wi)));
  res.average_intensity = ng > 0 ? static_cast<float>(sum_i / ng) : 0.0f;
  res.average_sigma = ng > 0 ? static_cast<float>(res.sigma_sum / ng) : 0.0f;
}

}  // namespace tools::nubrex
