#include "engine/intensities/merging.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "orbelin/reflections/reflection_records.h"

namespace engine::intensities {

namespace {

// The rows with a sigma above 0 by ascending s, rows of equal s in their
// input order, and the place of every row in that order.
std::vector<int> S_Order(const std::vector<Merge_Row>& rows, std::vector<int>& position) {
  std::vector<int> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].sigma > 0.0f) order.push_back(static_cast<int>(i));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return rows[static_cast<std::size_t>(a)].s < rows[static_cast<std::size_t>(b)].s;
  });
  position.assign(rows.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) position[static_cast<std::size_t>(order[k])] = static_cast<int>(k) + 1;
  return order;
}

// The statistics of the groups, each given by the places of its members in
// the s order (ascending), the groups in the order of their first member.
void Group_Statistics(const std::vector<Merge_Row>& rows, const std::vector<int>& order,
                      const std::vector<std::vector<int>>& by_rank, Merge_Result& r) {
  double A = 0, B = 0, C = 0, D = 0, sum_sigma = 0;
  for (const auto& ranks : by_rank) {
    Merged_Group g;
    for (int rank : ranks) g.members.push_back(order[static_cast<std::size_t>(rank)]);
    g.representative = g.members.front();
    double sw = 0.0;
    for (int m : g.members) {
      const Merge_Row& x = rows[static_cast<std::size_t>(m)];
      const double w = 1.0 / (static_cast<double>(x.sigma) * x.sigma);
      g.W += w;
      sw += w * x.obs;
    }
    g.mean = sw / g.W;
    // The larger of the spread of the members about their mean and the
    // sigmas of the places first..last of the group in the s order (every
    // place counts, member or not) over last - first (at least 1).
    double V = 0.0, S = 0.0;
    for (int m : g.members) {
      const Merge_Row& x = rows[static_cast<std::size_t>(m)];
      V += (1.0 / (static_cast<double>(x.sigma) * x.sigma)) / g.W * (g.mean - x.obs) * (g.mean - x.obs);
    }
    for (int k = ranks.front(); k <= ranks.back(); ++k) S += rows[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])].sigma;
    S /= std::max(1, ranks.back() - ranks.front());
    g.sigma = std::max(S, std::sqrt(V));
    sum_sigma += g.sigma;
    if (g.members.size() >= 2) {
      for (int m : g.members) {
        const Merge_Row& x = rows[static_cast<std::size_t>(m)];
        const double s2 = static_cast<double>(x.sigma) * x.sigma;
        A += std::fabs(g.mean - x.obs);
        B += x.obs;
        C += (x.obs * x.obs / s2) / g.W;
        D += (g.mean - x.obs) * (g.mean - x.obs) / (s2 * g.W);
        ++r.equivalent_rows;
      }
    }
    r.groups.push_back(std::move(g));
  }
  r.R_internal = 100.0 * A / std::max(1.0, B);
  r.R_weighted = 100.0 * std::sqrt(D / std::max(1.0, C));
  r.mean_sigma = r.groups.empty() ? 0.0 : sum_sigma / static_cast<double>(r.groups.size());
}

// The groups of the scan in the s order: each row in no group yet starts
// one and takes, among the following rows up to the first whose s differs
// from its own by more than 1e-5, those that `same` finds equivalent to it
// and that are in no group yet.  Each group lists the places of its
// members in the s order (ascending).
template <class Same>
std::vector<std::vector<int>> Scan_Groups(const std::vector<Merge_Row>& rows, const std::vector<int>& order,
                                          Same&& same) {
  std::vector<char> taken(order.size(), 0);
  std::vector<std::vector<int>> by_rank;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = 1;
    by_rank.push_back({static_cast<int>(i)});
    const Merge_Row& a = rows[static_cast<std::size_t>(order[i])];
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const Merge_Row& b = rows[static_cast<std::size_t>(order[j])];
      if (std::fabs(a.s - b.s) > 1.0e-5f) break;
      if (taken[j] || !same(order[i], order[j])) continue;
      taken[j] = 1;
      by_rank.back().push_back(static_cast<int>(j));
    }
  }
  return by_rank;
}

}  // namespace

Merge_Result Merge_Equivalents(const std::vector<Merge_Row>& rows, const orbelin::symmetry::Spg_Record& spg,
                               bool friedel) {
  Merge_Result r;
  const std::vector<int> order = S_Order(rows, r.position);
  // The distinct rotations of the group, once; with Friedel's law (or a
  // centre of symmetry) their negatives too.
  std::vector<orbelin::Mat3I> rotations;
  const int m = std::min(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  const bool pairs = friedel || spg.Centre_Code == 0 || spg.Centre_Code == 2;
  for (int i = 0; i < m; ++i) {
    const orbelin::Mat3I& R = spg.Sym_Op[static_cast<std::size_t>(i)].Rot;
    orbelin::Mat3I N{};
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b) N[a][b] = -R[a][b];
    for (const orbelin::Mat3I& X : pairs ? std::vector<orbelin::Mat3I>{R, N} : std::vector<orbelin::Mat3I>{R})
      if (std::find(rotations.begin(), rotations.end(), X) == rotations.end()) rotations.push_back(X);
  }
  if (rotations.empty()) rotations.push_back({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  // Two reflections are equivalent when their largest images agree: the
  // image of each row, formed once.
  std::vector<orbelin::Vec3I> image(rows.size());
  for (const int row : order) {
    const orbelin::Vec3I& h = rows[static_cast<std::size_t>(row)].h;
    orbelin::Vec3I key = h;
    for (const orbelin::Mat3I& R : rotations) {
      const orbelin::Vec3I e{h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0],
                             h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1],
                             h[0] * R[0][2] + h[1] * R[1][2] + h[2] * R[2][2]};
      key = std::max(key, e);
    }
    image[static_cast<std::size_t>(row)] = key;
  }
  const auto by_rank = Scan_Groups(rows, order, [&](int a, int b) {
    return image[static_cast<std::size_t>(a)] == image[static_cast<std::size_t>(b)];
  });
  Group_Statistics(rows, order, by_rank, r);
  return r;
}

Merge_Result Merge_By_Calculated(const std::vector<Merge_Row>& rows, const std::vector<float>& calc) {
  Merge_Result r;
  const std::vector<int> order = S_Order(rows, r.position);
  const auto by_rank = Scan_Groups(rows, order, [&](int a, int b) {
    return std::fabs(calc[static_cast<std::size_t>(b)] - calc[static_cast<std::size_t>(a)]) < 1.0e-4f;
  });
  Group_Statistics(rows, order, by_rank, r);
  return r;
}

}  // namespace engine::intensities
