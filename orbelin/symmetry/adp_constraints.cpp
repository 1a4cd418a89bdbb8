#include "orbelin/symmetry/adp_constraints.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orbelin/math/rational.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

namespace {

// Index pairs of the parameters in the order b11 b22 b33 b12 b13 b23.
constexpr int pair_k[6] = {0, 1, 2, 0, 0, 1};
constexpr int pair_l[6] = {0, 1, 2, 1, 2, 2};

using Fraction = math::Rational;

// The six equations (R beta R^T - beta)(i, j) = 0 of one rotation, appended
// to rows.
void Append_Equations(const Mat3I& r, std::vector<std::array<Fraction, 6>>& rows) {
  for (int e = 0; e < 6; ++e) {
    const int i = pair_k[e], j = pair_l[e];
    std::array<Fraction, 6> row{};
    for (int q = 0; q < 6; ++q) {
      const int k = pair_k[q], l = pair_l[q];
      std::int64_t c = static_cast<std::int64_t>(r[i][k]) * r[j][l];
      if (k != l) c += static_cast<std::int64_t>(r[i][l]) * r[j][k];
      if (q == e) c -= 1;
      row[q] = math::Make_Rational(c);
    }
    rows.push_back(row);
  }
}

}  // namespace

void Beta_Constraints_From_Rots(std::span<const Mat3I> rotations, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers) {
  Init_Err_Symm();
  std::vector<std::array<Fraction, 6>> rows;
  for (const Mat3I& r : rotations) Append_Equations(r, rows);

  // Gauss-Jordan elimination taking the pivots from the last parameter
  // backwards, so that the parameters left free are the earliest ones.
  std::array<int, 6> pivot_row;
  pivot_row.fill(-1);
  std::size_t next = 0;
  for (int q = 5; q >= 0 && next < rows.size(); --q) {
    std::size_t p = next;
    while (p < rows.size() && rows[p][q].n == 0) ++p;
    if (p == rows.size()) continue;
    std::swap(rows[p], rows[next]);
    const Fraction lead = rows[next][q];
    for (Fraction& f : rows[next]) f = f / lead;
    for (std::size_t s = 0; s < rows.size(); ++s) {
      if (s == next || rows[s][q].n == 0) continue;
      const Fraction factor = rows[s][q];
      for (int c = 0; c < 6; ++c) rows[s][c] = rows[s][c] - factor * rows[next][c];
    }
    pivot_row[q] = static_cast<int>(next);
    ++next;
  }
  // Fractions too large for 64 bits (rotations with large coefficients) give
  // no relations at all rather than wrong ones.
  for (const auto& row : rows)
    for (const Fraction& f : row)
      if (!math::Is_Number(f)) {
        codes.fill(-1);
        multipliers.fill(0.0f);
        Symm_Error.set(
            "Symmetry relations in B Factors cannot be formed: the rotation coefficients are too "
            "large");
        return;
      }

  bool unresolved = false;
  for (int q = 0; q < 6; ++q) {
    if (pivot_row[q] < 0) {  // free parameter
      codes[q] = q + 1;
      multipliers[q] = 1.0f;
      continue;
    }
    // beta_q = - sum of the row's coefficients times the free parameters.
    const std::array<Fraction, 6>& row = rows[static_cast<std::size_t>(pivot_row[q])];
    int depends = -1, count = 0;
    for (int f = 0; f < 6; ++f)
      if (f != q && row[f].n != 0) {
        depends = f;
        ++count;
      }
    if (count == 0) {
      codes[q] = q + 1;
      multipliers[q] = 0.0f;
    } else if (count == 1) {
      codes[q] = depends + 1;
      multipliers[q] = -static_cast<float>(static_cast<double>(row[depends].n) /
                                           static_cast<double>(row[depends].d));
    } else {
      codes[q] = -1;
      multipliers[q] = 0.0f;
      unresolved = true;
    }
  }
  if (unresolved) Symm_Error.set("Symmetry relations in B Factors are wrong! ");
}

void Beta_Constraints_From_Rot(const Mat3I& rotation, std::array<int, 6>& codes,
                               std::array<float, 6>& multipliers) {
  Beta_Constraints_From_Rots(std::span<const Mat3I>(&rotation, 1), codes, multipliers);
}

void Beta_Constraints_From_Text(std::string_view text, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers) {
  Init_Err_Symm();
  Mat3I rot{};
  Vec3F tr{};
  int start = 1;
  if (Status s = detail::Parse_SymOp_Text(text, start, rot, &tr, false); s.failed()) {
    Symm_Error.set(s.message());
    return;
  }
  Beta_Constraints_From_Rot(rot, codes, multipliers);
}

}  // namespace orbelin::symmetry
