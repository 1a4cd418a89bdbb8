#pragma once
// Helpers shared by the geometry tests: matrices of fixture rows and their
// comparison, and a cell built from its parameters.  The fixture reader and
// the group builder are the math and crystal tests' own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/fixture_table_test.h"

namespace orbelin::geometry::testing {

using crystal::fixtures::group;
using crystal::fixtures::lines_of;
using math::testing::read_table;

inline Mat3F matrix_of(const std::vector<double>& row, std::size_t first) {
  Mat3F m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(row[first + 3 * i + j]);
  return m;
}

inline void expect_matrix_near(const Mat3F& a, const Mat3F& b, double tol,
                               const std::string& what = {}) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i << j << ")";
}

inline crystal::Cell_Type cell_of(Vec3F lengths, Vec3F angles,
                                  std::optional<char> frame = std::nullopt) {
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame);
  return cell;
}

}  // namespace orbelin::geometry::testing
