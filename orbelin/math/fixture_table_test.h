#pragma once
// Test support: the numeric fixtures of testdata/ and central differences.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::math::testing {

// Rows of numbers of a tab-separated fixture; lines starting with '#' skipped.
inline std::vector<std::vector<double>> read_table(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Central difference of f at x with step h.
inline double central(const std::function<double(double)>& f, double x, double h) {
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

}  // namespace orbelin::math::testing
