#pragma once
// Reader of the reference values that tools/gen/linalg_fixtures.py wrote into
// testdata/ (numpy and scipy results): one record a line,
// "case key rows cols v1 v2 ...", the values of a matrix by rows.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::math::testing {

struct Reference_Record {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> values;

  template <class T>
  Matrix<T> matrix() const {
    Matrix<T> m(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < cols; ++j) m(i, j) = static_cast<T>(values[i * cols + j]);
    return m;
  }
  template <class T>
  std::vector<T> vector() const {
    return std::vector<T>(values.begin(), values.end());
  }
};

// case name -> key -> record, in the order of the file for the cases.
using Reference_Case = std::map<std::string, Reference_Record>;

inline std::vector<std::pair<std::string, Reference_Case>> Read_Reference(const std::string& file) {
  std::vector<std::pair<std::string, Reference_Case>> cases;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, key;
    Reference_Record rec;
    words >> name >> key >> rec.rows >> rec.cols;
    rec.values.resize(rec.rows * rec.cols);
    for (double& v : rec.values) words >> v;
    if (cases.empty() || cases.back().first != name) cases.emplace_back(name, Reference_Case{});
    cases.back().second[key] = std::move(rec);
  }
  return cases;
}

}  // namespace orbelin::math::testing
