/*
 * Evaluates cubic harmonics as weighted sums of real spherical harmonics and lists the (l, j)
 * pairs a cubic point group allows. Both evaluators take their terms from one table row chosen by
 * degree and index, and differ only in whether the direction comes as a vector or as angles. The
 * group lists are separate constant data, so a pair listed there gives a nonzero function only if
 * the row table covers it too.
 */
#include "orbelin/reflections/cubic_harmonics.h"

#include <ostream>
#include <string>

#include "orbelin/reflections/harmonics_tables.h"
#include "orbelin/reflections/spherical_harmonics.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::reflections {

namespace {

// The first matching row wins. Selector 0 ignores j, 1 needs j == 1 and 2 takes any other j, so j
// = 0 or 5 finds the same row as j = 2.
const detail::Cubic_Harmonic_Row* Row_Of(int l, int j) {
  for (const detail::Cubic_Harmonic_Row& row : detail::Cubic_Harmonic_Rows) {
    if (row.l != l) continue;
    if (row.selector == 0 || (row.selector == 1 && j == 1) || (row.selector == 2 && j != 1))
      return &row;
  }
  // The evaluators turn this null into a value of 0 and set no error.
  return nullptr;
}

struct Group_Harmonics {
  std::string_view group;
  std::vector<std::array<int, 2>> pairs;
  std::string_view header;
  // Fixed text, not derived from pairs: a change to the list must be made here too, while n
  // follows by itself.
  std::string_view count;
};

const std::array<Group_Harmonics, 5>& Groups() {
  // Built on the first call and kept, so references to it stay valid.
  static const std::array<Group_Harmonics, 5> groups = {{
      {"23",
       {{{0, 1}},
        {{3, 1}},
        {{4, 1}},
        {{6, 1}},
        {{6, 2}},
        {{7, 1}},
        {{8, 1}},
        {{9, 1}},
        {{9, 2}},
        {{10, 1}},
        {{10, 2}}},
       " => Allowed cubic harmonics for point group < T, 23 >",
       " => Eleven coefficients"},
      {"m3",
       {{{0, 1}}, {{4, 1}}, {{6, 1}}, {{6, 2}}, {{8, 1}}, {{10, 1}}, {{10, 2}}},
       " => Allowed cubic harmonics for point group < Th, m3 >",
       " => Seven coefficients"},
      {"432",
       {{{0, 1}}, {{4, 1}}, {{6, 1}}, {{8, 1}}, {{9, 2}}, {{10, 1}}},
       " => Allowed cubic harmonics for point group < O, 432 >",
       " => Six coefficients"},
      {"-43m",
       {{{0, 1}}, {{3, 1}}, {{4, 1}}, {{6, 1}}, {{7, 1}}, {{8, 1}}, {{9, 1}}, {{10, 1}}},
       " => Allowed cubic harmonics for point group < Td, -43m >",
       " => Eight coefficients"},
      {"m3m",
       {{{0, 1}}, {{4, 1}}, {{6, 1}}, {{8, 1}}, {{10, 1}}},
       " => Allowed cubic harmonics for point group < Oh, m3m >",
       " => Five coefficients"},
  }};
  return groups;
}

}  // namespace

float Cubic_Harmonic(int l, int j, const Vec3F& v) {
  const detail::Cubic_Harmonic_Row* row = Row_Of(l, j);
  if (row == nullptr) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < row->n_terms; ++i) {
    const detail::Cubic_Term& t = row->terms[i];
    // The third argument picks the cosine (1) or sine (-1) function of order m.
    sum += t.coefficient * Real_Ylm(l, t.m, t.cosine ? 1 : -1, v);
  }
  return sum;
}

float Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
  // Tested before the lookup, so a row of higher degree is not used here even if the table has
  // one.
  if (l > 10) return 0.0f;
  const detail::Cubic_Harmonic_Row* row = Row_Of(l, j);
  if (row == nullptr) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < row->n_terms; ++i) {
    const detail::Cubic_Term& t = row->terms[i];
    sum += t.coefficient * Real_Ylm_Angles(l, t.m, t.cosine ? 1 : -1, theta, phi);
  }
  return sum;
}

void Cubic_Harmonic_Indices(std::string_view group, std::vector<std::array<int, 2>>& lj, int& n,
                            std::ostream* out) {
  Harmonics_Error.clear();
  group = text::Trim_Right(group);
  for (const Group_Harmonics& g : Groups()) {
    if (g.group != group) continue;
    // Replaces what the caller's vector held with a copy.
    lj = g.pairs;
    n = static_cast<int>(g.pairs.size());
    if (out != nullptr) {
      *out << g.header << '\n' << g.count << '\n';
      for (const auto& p : g.pairs)
        *out << "  (" << text::Write_I(p[0], 3) << text::Write_I(p[1], 3) << ")";
      *out << '\n';
    }
    return;
  }
  Harmonics_Error.set(" Wrong cubic point group passed to subroutine: Cubic_Harmonic_Indices ");
}

}  // namespace orbelin::reflections
