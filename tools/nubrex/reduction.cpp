#include "tools/nubrex/reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "tools/nubrex/output_files.h"
#include "tools/nubrex/twin_laws.h"

namespace tools::nubrex {

namespace text = orbelin::text;
namespace refl = orbelin::reflections;
using orbelin::math::Nint;

namespace {

constexpr float Window = 0.2f;
constexpr float Lambda_Window = 0.1f;
constexpr std::int64_t Key_Base = std::int64_t{1} << 21;

Vec3I nint3(const Vec3F& h) { return {Nint(h[0]), Nint(h[1]), Nint(h[2])}; }
Vec3F real3(const Vec3I& h) {
  return {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

// Within the tolerance of the library's comparisons of real indices.
bool near_integers(const Vec3F& h) {
  for (float v : h)
    if (!(std::fabs(v - static_cast<float>(Nint(v))) <= refl::Hkl_Real_Tolerance)) return false;
  return true;
}

bool real_form(const Reduction_Run& run) { return run.kvec_given || run.hkl_real; }

}  // namespace

Equivalence_Keys::Equivalence_Keys(const orbelin::symmetry::Spg_Record& spg, bool friedel)
    : friedel_(friedel) {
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

std::int64_t Equivalence_Keys::key(const Vec3I& h) const {
  std::int64_t hi = std::numeric_limits<std::int64_t>::min();
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  for (const auto& c : coefficients_) {
    const std::int64_t l = h[0] * c[0] + h[1] * c[1] + h[2] * c[2];
    hi = std::max(hi, l);
    lo = std::min(lo, l);
  }
  // The image of -h R is -L(h R): the largest of them is -min L.
  return friedel_ ? std::max(hi, -lo) : hi;
}

void Order_Reflection_List(Nubrex_Run& r) {
  auto& rows = r.table.rows;
  std::vector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return rows[static_cast<std::size_t>(a)].two_theta < rows[static_cast<std::size_t>(b)].two_theta;
  });
  std::vector<Reflection> sorted;
  sorted.reserve(rows.size());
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
  if (r.spg.Centre_Code == 1 && !run.from_control_file) {
    r.console() << " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): " << std::flush;
    std::string s;
    if (std::getline(*r.in, s)) {
      const std::string a = text::Adjust_Left(s);
      if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) run.friedel = false;
      if (!a.empty()) run.answer = a[0];
    }
  }
  if (run.kvec_given) {
    refl::Build_K_Group(run.kvec, r.spg, r.kgroup);
    refl::Report_K_Group(r.kgroup, r.lst);
  }
}

void Average_Group(const Reduction_Run& run, const std::vector<Reflection>& rows,
                   Equivalence_Group& g) {
  double S = 0;
  for (int k : g.members) {
    const double s = rows[static_cast<std::size_t>(k)].sigma;
    S += 1.0 / (s * s);
  }
  double M = 0;
  for (int k : g.members) {
    const Reflection& x = rows[static_cast<std::size_t>(k)];
    M += (1.0 / (double(x.sigma) * x.sigma)) / S * x.intensity;
  }
  double dev = 0, sum_sigma = 0, sum_sigma2 = 0;
  g.dubious = 0;
  for (int k : g.members) {
    const Reflection& x = rows[static_cast<std::size_t>(k)];
    const double w = (1.0 / (double(x.sigma) * x.sigma)) / S;
    if (std::fabs(M - x.intensity) / M > run.warn_level) g.dubious = 1;
    dev += w * (M - x.intensity) * (M - x.intensity);
    sum_sigma += x.sigma;
    sum_sigma2 += double(x.sigma) * x.sigma;
  }
  const double n = static_cast<double>(g.n_eqv);
  const double s_exp = std::sqrt(dev);
  const double s_mean = sum_sigma / n;
  const double s_prop = std::sqrt(sum_sigma2) / n;
  g.mean = static_cast<float>(M);
  g.sigma = static_cast<float>(run.stat_errors ? s_prop : std::max(s_mean, s_exp));
}

namespace {

// The classification of a reflection in a propagation-vector run: the
// first star vector k with h - k integral makes it a satellite.
struct Kvec_Class {
  int iv = 0;
  Vec3I ints{};
};

Kvec_Class classify(const Nubrex_Run& r, const Vec3F& h) {
  Kvec_Class c;
  for (int l = 0; l < r.kgroup.N_Star; ++l) {
    const Vec3F& k = r.kgroup.Star_K[static_cast<std::size_t>(l)];
    const Vec3F d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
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

void progress(Nubrex_Run& r) {
  const int n = r.table.n_refl();
  const int step = std::max(100, n / 60);
  for (int i = step; i <= n; i += step) r.console() << "=> Reflection:" << text::Write_I(i, 10) << '\n';
}

void open_group(Nubrex_Run& r, int i, Equivalence_Group& g) {
  g.ini = g.fin = i;
  g.n_eqv = 1;
  g.members.assign(1, i);
  r.result.leader[static_cast<std::size_t>(i)] = i;
}

void accept(Nubrex_Run& r, Equivalence_Group& g, int j) {
  ++g.n_eqv;
  g.members.push_back(j);
  g.fin = j;
  r.result.leader[static_cast<std::size_t>(j)] = g.ini;
}

void close_group(Nubrex_Run& r, Equivalence_Group& g) {
  Average_Group(r.run, r.table.rows, g);
  r.result.sigma_sum += g.sigma;
  r.result.groups.push_back(std::move(g));
}

// The grouping of a run without a propagation vector through the keys: one
// bucket per class, walked in row order.
void group_by_keys(Nubrex_Run& r) {
  const auto& rows = r.table.rows;
  const int n = r.table.n_refl();
  const Equivalence_Keys keys(r.spg, r.run.friedel);
  std::vector<std::pair<std::int64_t, int>> order(static_cast<std::size_t>(n));
  std::vector<char> eligible(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Vec3F& h = rows[static_cast<std::size_t>(i)].hkl;
    order[static_cast<std::size_t>(i)] = {keys.key(nint3(h)), i};
    eligible[static_cast<std::size_t>(i)] = near_integers(h) ? 1 : 0;
  }
  std::sort(order.begin(), order.end());
  std::vector<char> absent_row(static_cast<std::size_t>(n), 0);
  std::vector<Equivalence_Group> made;
  for (std::size_t b = 0; b < order.size();) {
    std::size_t e = b;
    while (e < order.size() && order[e].first == order[b].first) ++e;
    // Absences belong to the class: one test for the bucket.
    const int first = order[b].second;
    if (refl::Is_Hkl_Absent_Real(real3(nint3(rows[static_cast<std::size_t>(first)].hkl)), r.spg)) {
      for (std::size_t k = b; k < e; ++k) absent_row[static_cast<std::size_t>(order[k].second)] = 1;
      b = e;
      continue;
    }
    for (std::size_t k = b; k < e; ++k) {
      const int i = order[k].second;
      if (r.result.leader[static_cast<std::size_t>(i)] >= 0) continue;
      Equivalence_Group g;
      open_group(r, i, g);
      const float t = rows[static_cast<std::size_t>(i)].two_theta;
      for (std::size_t q = k + 1; q < e; ++q) {
        const int j = order[q].second;
        if (std::fabs(rows[static_cast<std::size_t>(j)].two_theta - t) > Window) break;
        if (r.result.leader[static_cast<std::size_t>(j)] >= 0 || !eligible[static_cast<std::size_t>(j)])
          continue;
        accept(r, g, j);
      }
      made.push_back(std::move(g));
    }
    b = e;
  }
  for (int i = 0; i < n; ++i)
    if (absent_row[static_cast<std::size_t>(i)]) reject(r, i, real3(nint3(rows[static_cast<std::size_t>(i)].hkl)));
  std::sort(made.begin(), made.end(),
            [](const Equivalence_Group& a, const Equivalence_Group& b) { return a.ini < b.ini; });
  r.result.groups.reserve(made.size());
  for (Equivalence_Group& g : made) close_group(r, g);
}

// The grouping by the tests of every reflection of the leader's window.
void group_by_tests(Nubrex_Run& r) {
  const auto& rows = r.table.rows;
  const Reduction_Run& run = r.run;
  const int n = r.table.n_refl();
  const bool laue = run.data_kind == 7;
  for (int i = 0; i < n; ++i) {
    if (r.result.leader[static_cast<std::size_t>(i)] >= 0) continue;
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
    for (int j = i + 1; j < n; ++j) {
      const Reflection& xj = rows[static_cast<std::size_t>(j)];
      if (std::fabs(xj.two_theta - xi.two_theta) > Window) break;
      if (laue && std::fabs(xj.lambda_i - xi.lambda_i) > Lambda_Window) continue;
      if (r.result.leader[static_cast<std::size_t>(j)] >= 0) continue;
      bool ok;
      if (!run.kvec_given) {
        ok = refl::Hkl_Equiv_Real(h, xj.hkl, r.spg, run.friedel);
      } else {
        const Kvec_Class c = classify(r, xj.hkl);
        if (c.iv > 0)
          ok = c.iv == g.iv && refl::Ops_Vector_Equivalence(h, xj.hkl, r.kgroup, run.friedel);
        else
          ok = g.iv == 0 && refl::Hkl_Equiv_Real(h, xj.hkl, r.spg, run.friedel);
      }
      if (ok) accept(r, g, j);
    }
    close_group(r, g);
  }
}

}  // namespace

void Group_Equivalents(Nubrex_Run& r, Grouping_Method method) {
  Reduction_Result& res = r.result;
  res = Reduction_Result{};
  res.leader.assign(r.table.rows.size(), -1);
  progress(r);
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
    for (std::size_t m = 0; m < g.members.size(); ++m) {
      const int k = g.members[m];
      const Reflection& x = rows[static_cast<std::size_t>(k)];
      // The leader shows its indices as used in the tests.
      const Vec3F h = m == 0 && !run.kvec_given ? real3(nint3(x.hkl)) : x.hkl;
      line = text::Write_I(k + 1, 8);
      if (real) {
        for (float v : h) line += text::Write_F(v, 8, 4);
      } else {
        for (int v : nint3(h)) line += text::Write_I(v, 4);
      }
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
  const auto& rows = r.table.rows;
  double sum_i = 0, sum_d = 0, sum_wd = 0, sum_wi = 0;
  int count = 0;
  for (const Equivalence_Group& g : res.groups) {
    if (g.n_eqv < 2) continue;
    double inv = 0;
    for (int k : g.members) {
      const double s = rows[static_cast<std::size_t>(k)].sigma;
      inv += 1.0 / (s * s);
    }
    const double W = 1.0 / inv;
    for (int k : g.members) {
      const Reflection& x = rows[static_cast<std::size_t>(k)];
      const double s2 = double(x.sigma) * x.sigma;
      const double D = double(g.mean) - x.intensity;
      sum_i += x.intensity;
      sum_d += std::fabs(D);
      sum_wd += W * D * D / s2;
      sum_wi += W * (double(x.intensity) / x.sigma) * (double(x.intensity) / x.sigma);
      ++count;
    }
  }
  const double ng = static_cast<double>(res.groups.size());
  res.n_obs_with_equivalents = count;
  res.r_internal = static_cast<float>(100.0 * sum_d / std::max(1.0, sum_i));
  res.r_weighted = static_cast<float>(100.0 * std::sqrt(sum_wd / std::max(1.0, sum_wi)));
  res.average_intensity = ng > 0 ? static_cast<float>(sum_i / ng) : 0.0f;
  res.average_sigma = ng > 0 ? static_cast<float>(res.sigma_sum / ng) : 0.0f;
}

}  // namespace tools::nubrex
