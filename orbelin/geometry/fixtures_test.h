#pragma once
// Helpers shared by the geometry tests: matrices of fixture rows and their
// comparison, and a cell built from its parameters.  The fixture reader and
// the group builder are the math and crystal tests' own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/fixture_table_test.h"
#include "orbelin/math/shared_ref_test.h"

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
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i << j << ")";
}

inline crystal::Cell_Type cell_of(Vec3F lengths, Vec3F angles,
                                  std::optional<char> frame = std::nullopt) {
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame);
  return cell;
}

// The whole content of a file, bytes as they are.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path of a file of the shared reference folder, or empty when absent.
using math::testing::Shared_Ref_File;

// Compares a written text with the golden file testdata/<name>, byte for
// byte; on a difference the text is left as <name>.actual in the working
// folder of the test, for inspection.
inline void expect_golden(const std::string& name, const std::string& text) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(in.good() || in.eof()) << "missing golden file " << name;
  if (golden == text) return;
  std::ofstream(name + ".actual", std::ios::binary) << text;
  const auto a = lines_of(golden), b = lines_of(text);
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  ADD_FAILURE() << name << " differs from line " << n + 1
                << ":\n  golden: " << (n < a.size() ? a[n] : "<end>")
                << "\n  actual: " << (n < b.size() ? b[n] : "<end>");
}

}  // namespace orbelin::geometry::testing
