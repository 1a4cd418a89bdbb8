#pragma once
// Test support: the lines of harmonics.tsv (values from scipy), split into
// their kind and numbers.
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

}  // namespace orbelin::reflections::testing
