#pragma once
// Test support of the molecules group: the fixture files of testdata/ and
// comparisons of coordinate triples and matrices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::molecules::testing {

inline std::string fixture_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

// The whitespace-separated fields of every line of a fixture; lines starting
// with '#' are skipped.
inline std::vector<std::vector<std::string>> read_rows(const std::string& name) {
  std::ifstream in(fixture_path(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    std::string f;
    while (fields >> f) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

inline std::string read_text(const std::string& name) {
  std::ifstream in(fixture_path(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void expect_near(const Vec3F& a, const Vec3F& b, double tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

inline void expect_near(const Mat3F& a, const Mat3F& b, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i << j;
}

}  // namespace orbelin::molecules::testing
