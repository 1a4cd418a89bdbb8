#pragma once
// Test support of the pattern group: sources made from text, the fixtures
// of testdata/, the real files of the shared reference folder (read in
// place, never copied) and the expected values generated from independent
// readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/fixture_table_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns::testing {

inline Line_Source source_of(const std::string& text, const std::string& name = "test.dat") {
  return Line_Source(text, name);
}

inline std::string fixture_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

inline Line_Source fixture(const std::string& name) {
  Line_Source s;
  EXPECT_TRUE(s.load(fixture_path(name))) << "missing fixture " << name;
  return s;
}

// The folder of real pattern files from public sources (shared/ref/patterns,
// read in place); empty when absent.
inline std::filesystem::path reference_folder() {
  return std::filesystem::path(orbelin::math::testing::Shared_Ref("patterns"));
}

// The path of a reference file; the calling test skips when it is absent.
#define PATTERN_REFERENCE(var, name)                                                           \
  const std::filesystem::path var##_folder = ::orbelin::patterns::testing::reference_folder(); \
  if (var##_folder.empty() || !std::filesystem::exists(var##_folder / (name)))                 \
    GTEST_SKIP() << "reference file " << (name) << " not available";                           \
  const std::string var = (var##_folder / (name)).string()

// Rows of numbers of a generated expected-value table of testdata/.
using orbelin::math::testing::read_table;

// The numbers of one line of testdata/reference_values.tsv (made by
// tools/gen/pattern_references.py from independent readers), or of another
// table of that layout: file, key, values.
inline std::vector<double> reference_values(const std::string& file, const std::string& key,
                                            const std::string& table = "reference_values.tsv") {
  std::ifstream in(fixture_path(table));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, k;
    if (!std::getline(fields, name, '\t') || !std::getline(fields, k, '\t')) continue;
    if (name != file || k != key) continue;
    std::vector<double> v;
    double d;
    while (fields >> d) v.push_back(d);
    return v;
  }
  ADD_FAILURE() << "no reference values " << file << " " << key;
  return {};
}

// Compares a pattern read from a reference file with its expected values.
inline void expect_reference(const Diffraction_Pattern& p, const std::string& file,
                             bool variances = false) {
  const auto n = reference_values(file, "points");
  ASSERT_EQ(n.size(), 1u);
  ASSERT_EQ(p.n_points, static_cast<int>(n[0])) << file;
  const auto x = reference_values(file, "x");
  EXPECT_NEAR(p.x.front(), x[0], 1e-4) << file;
  EXPECT_NEAR(p.x.back(), x[1], 2e-3) << file;
  double sum = 0, weighted = 0, variance = 0;
  for (int i = 0; i < p.n_points; ++i) {
    sum += p.y[i];
    weighted += (i + 1.0) * p.y[i];
    variance += p.sigma[i];
  }
  weighted /= p.n_points;
  const auto y = reference_values(file, "y_sum");
  EXPECT_NEAR(sum, y[0], 1e-6 * std::abs(y[0]) + 1e-3) << file;
  EXPECT_NEAR(weighted, y[1], 1e-6 * std::abs(y[1]) + 1e-3) << file;
  const auto ends = reference_values(file, "y_ends");
  const int last = p.n_points - 1;
  EXPECT_FLOAT_EQ(p.y[0], static_cast<float>(ends[0])) << file;
  EXPECT_FLOAT_EQ(p.y[1], static_cast<float>(ends[1])) << file;
  EXPECT_FLOAT_EQ(p.y[last - 1], static_cast<float>(ends[2])) << file;
  EXPECT_FLOAT_EQ(p.y[last], static_cast<float>(ends[3])) << file;
  if (variances) {
    const auto v = reference_values(file, "variance_sum");
    EXPECT_NEAR(variance, v[0], 1e-5 * std::abs(v[0])) << file;
  }
}

// A scratch file name in the temporary folder, one per process and name.
inline std::string scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("quorvane_patterns_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

}  // namespace orbelin::patterns::testing
