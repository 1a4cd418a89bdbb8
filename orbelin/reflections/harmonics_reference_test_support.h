#pragma once
// Test support: the lines of harmonics.tsv (values from scipy), split into
// their kind and numbers, and the rows of numbers of the wide-range tables
// (values from mpmath and scipy; '#' lines skipped).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::reflections::testing {

struct Harmonics_Line {
  std::string kind;
  std::vector<double> v;
};

inline const std::vector<Harmonics_Line>& Harmonics_Reference() {
  static const std::vector<Harmonics_Line> lines = [] {
    std::vector<Harmonics_Line> out;
    std::ifstream in(std::string(QUORVANE_TESTDATA) + "/harmonics.tsv");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ss(line);
      Harmonics_Line h;
      ss >> h.kind;
      double x = 0;
      while (ss >> x) h.v.push_back(x);
      out.push_back(h);
    }
    return out;
  }();
  return lines;
}

inline std::vector<std::vector<double>> Reference_Rows(const std::string& name) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<double> row;
    double x = 0;
    while (ss >> x) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace orbelin::reflections::testing
