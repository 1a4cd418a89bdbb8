/*
 * Finds which components of a symmetric tensor a site's symmetry leaves independent, then applies
 * the result to values, parameter codes and multipliers. A fixed test tensor is summed over the
 * site's operators, and the equalities and zeros left in the sum select a rule from a table. The
 * chosen pattern is also stored in the shared Tensor_Constraint_Pattern, which each call
 * overwrites.
 */
#include "orbelin/crystal/tensor_constraints.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::crystal {

namespace {

// One letter per component in the order 11, 22, 33, 12, 13, 23. A component showing its own letter
// (a for the first, b for the second) is independent, another letter names the component it
// follows, and 0 means it vanishes. In "aaca00" with multiplier 0.5, component 12 is half of 11.
struct Rule {
  const char* pattern;
  std::array<float, 6> multipliers;
};

constexpr Rule free_rule{"abcdef", {1, 1, 1, 1, 1, 1}};

// The decision table on the summed test tensor, scaled by 1000 and rounded.
Rule decide(int t11, int t22, int t33, int t12, int t13, int t23) {
  // The first match wins, so special cases must stay ahead of general ones: "aac000" would
  // otherwise be caught by "aacd00". Integer rotations make the scaled entries multiples of 1000,
  // so the halves and comparisons are exact.
  const bool z12 = t12 == 0, z13 = t13 == 0, z23 = t23 == 0;
  if (t11 == t22 && t22 == t33) {
    if (z12 && z13 && z23) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 == t13 && t13 == t23) return {"aaaddd", {1, 1, 1, 1, 1, 1}};
    // The sign variants belong to threefold axes along the other body diagonals.
    if (t13 == -t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (t13 == -t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (t13 == t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    return free_rule;
  }
  if (t11 == t22) {
    if (z12 && z13 && z23) return {"aac000", {1, 1, 1, 0, 0, 0}};
    if (z13 && z23 && t12 == t11 / 2) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (z13 && z23) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == t23) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    if (t23 == -t13) return {"aacdee", {1, 1, 1, 1, 1, -1}};
    return free_rule;
  }
  if (t11 == t33) {
    if (z12 && z23 && z13) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (z12 && z23) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == t23) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (t23 == -t12) return {"abaded", {1, 1, 1, 1, 1, -1}};
    return free_rule;
  }
  if (t22 == t33) {
    if (z12 && z13 && z23) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (z12 && z13) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t13 == t12) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (t13 == -t12) return {"abbddf", {1, 1, 1, 1, -1, 1}};
    return free_rule;
  }
  if (z12 && z13 && z23) return {"abc000", {1, 1, 1, 0, 0, 0}};
  if (z12 && z13) return {"abc00f", {1, 1, 1, 0, 0, 1}};
  if (z13 && z23 && t12 == t11 / 2) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
  if (z13 && z23 && t12 == t22 / 2) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
  if (z13 && z23) return {"abcd00", {1, 1, 1, 1, 0, 0}};
  if (z12 && z23) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (t12 == t11 / 2 && z13) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (t12 == t22 / 2 && z23) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
  if (t12 == t22 / 2 && t13 == t23 / 2) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  if (t12 == t11 / 2 && t23 == t13 / 2) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  return free_rule;
}

}  // namespace

void Tensor_Site_Constraints(const Vec3F& position, Tensor6& values,
                             const symmetry::Spg_Record& group, int& parameter_count,
                             std::array<int, 6>& codes, std::array<float, 6>& multipliers,
                             std::span<const int> site_ops, std::ostream* debug) {
  std::vector<int> ops(site_ops.begin(), site_ops.end());
  // A caller's own list is used as it stands; only an empty one is worked out from the position.
  if (ops.empty()) {
    int n = 0;
    std::vector<Vec3F> shifts;
    symmetry::Site_Symmetry_Ops(position, group, n, ops, shifts);
    ops.resize(static_cast<std::size_t>(n));
  }
  // The test tensor, summed over the site's operators (identity first).
  const float test[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  float tot[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tot[i][j] = test[i][j];
  // The sum already contains the test tensor for the identity, so the first operator is skipped
  // and must be the identity. Numbers are 1-based, and those outside the group are ignored.
  for (std::size_t s = 1; s < ops.size(); ++s) {
    const int k = ops[s] - 1;
    if (k < 0 || k >= static_cast<int>(group.Sym_Op.size())) continue;
    const Mat3I& r = group.Sym_Op[k].Rot;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float sum = 0.0f;
        // Adds R T R^T. A twofold axis along z flips the signs of 13 and 23, so they cancel, and
        // the totals 34, 26, 22, 14, 0, 0 select "abcd00".
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) sum += r[i][p] * test[p][q] * r[j][q];
        tot[i][j] += sum;
      }
  }
  auto scaled = [&tot](int i, int j) { return math::Nint(1000.0f * tot[i][j]); };
  const Rule rule = decide(scaled(0, 0), scaled(1, 1), scaled(2, 2), scaled(0, 1), scaled(0, 2),
                           scaled(1, 2));
  Tensor_Constraint_Pattern = rule.pattern;
  const std::string& pattern = Tensor_Constraint_Pattern;

  // Codes go only to the components that stay independent, so the parameter
  // numbers carry no gaps for the ones tied or zero.
  for (int k = 0; k < 6; ++k) {
    const bool free_component = pattern[k] == 'a' + k;
    // The multipliers still hold the caller's input here, where a value near zero means no new
    // parameter is wanted. They are replaced only after this loop. A code already set is kept.
    if (free_component && codes[k] < 1 && std::fabs(multipliers[k]) > 0.01f)
      codes[k] = ++parameter_count;
  }
  multipliers = rule.multipliers;
  for (int k = 0; k < 6; ++k) {
    if (pattern[k] == '0') {
      values[k] = 0.0f;
      codes[k] = 0;
    } else if (pattern[k] != 'a' + k) {
      // The components followed here are always independent ones, which this loop leaves alone, so
      // "abcbff" can safely read 23 while handling 13. With "aac000", new codes and a count of 4,
      // the codes become 5, 5, 6, 0, 0, 0 and the count 6.
      const int f = pattern[k] - 'a';
      values[k] = multipliers[k] * values[f];
      codes[k] = codes[f];
    }
    if (std::fabs(multipliers[k]) < 0.01f) codes[k] = 0;
  }

  if (debug) {
    std::ostream& out = *debug;
    out << "     Codes on TensVal       :  ";
    for (int c : codes) out << text::Write_I(c, 5);
    out << "\n     Codes and multipliers:  ";
    for (char c : pattern) out << c << ' ';
    for (float m : multipliers) out << text::Write_F(m, 7, 3);
    out << "\n     Tensor_TOT matrix:  \n";
    for (int i = 0; i < 3; ++i) {
      out << std::string(22, ' ');
      for (int j = 0; j < 3; ++j) out << text::Write_F(tot[i][j], 12, 4);
      out << '\n';
    }
  }
}

}  // namespace orbelin::crystal
