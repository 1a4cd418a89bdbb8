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
    g.sigma = 1.0 / std::sqrt(g.W);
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

}  // namespace

Merge_Result Merge_Equivalents(const std::vector<Merge_Row>& rows, const orbelin::symmetry::Spg_Record& spg,
                               bool friedel) {
  Merge_Result r;
  const std::vector<int> order = S_Order(rows, r.position);
  // The canonical image of each row: the largest of its equivalents.
  struct Keyed {
    orbelin::Vec3I key;
    int rank;  // place in the s order
  };
  std::vector<Keyed> keyed;
  keyed.reserve(order.size());
  std::vector<orbelin::Vec3I> list;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    int n = 0;
    orbelin::reflections::Hkl_Equivalent_List(rows[static_cast<std::size_t>(order[rank])].h, spg, friedel, n, list);
    orbelin::Vec3I key = rows[static_cast<std::size_t>(order[rank])].h;
    for (int j = 0; j < n; ++j) key = std::max(key, list[static_cast<std::size_t>(j)]);
    if (friedel) {
      const orbelin::Vec3I neg{-key[0], -key[1], -key[2]};
      for (int j = 0; j < n; ++j) {
        const auto& e = list[static_cast<std::size_t>(j)];
        key = std::max(key, orbelin::Vec3I{-e[0], -e[1], -e[2]});
      }
      key = std::max(key, neg);
    }
    keyed.push_back({key, static_cast<int>(rank)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  // Groups by key, then in the order of their first member.
  std::vector<std::vector<int>> by_key;
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    if (i == 0 || keyed[i].key != keyed[i - 1].key) by_key.emplace_back();
    by_key.back().push_back(keyed[i].rank);
  }
  for (auto& g : by_key) std::sort(g.begin(), g.end());
  std::sort(by_key.begin(), by_key.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
  Group_Statistics(rows, order, by_key, r);
  return r;
}

Merge_Result Merge_By_Calculated(const std::vector<Merge_Row>& rows, const std::vector<float>& calc) {
  Merge_Result r;
  const std::vector<int> order = S_Order(rows, r.position);
  std::vector<char> taken(order.size(), 0);
  std::vector<std::vector<int>> by_rank;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = 1;
    by_rank.push_back({static_cast<int>(i)});
    const Merge_Row& a = rows[static_cast<std::size_t>(order[i])];
    const float ca = calc[static_cast<std::size_t>(order[i])];
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const Merge_Row& b = rows[static_cast<std::size_t>(order[j])];
      if (std::fabs(a.s - b.s) > 1.0e-5f) break;
      if (taken[j] || !(std::fabs(calc[static_cast<std::size_t>(order[j])] - ca) < 1.0e-4f)) continue;
      taken[j] = 1;
      by_rank.back().push_back(static_cast<int>(j));
    }
  }
  Group_Statistics(rows, order, by_rank, r);
  return r;
}

}  // namespace engine::intensities
