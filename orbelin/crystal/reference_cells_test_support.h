/*
 * Reads reference cells from a text file of keyed lines into records that tests can compare
 * against. A "cell" line starts a new record, and the keyed lines after it fill that record until
 * the next one.
 */
#pragma once
// Test support: the reference cells of testdata/cells.txt (values from cctbx
// and spglib, written by tools/gen/crystal_fixtures.py).
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::crystal::testing {

struct Reference_Cell {
  std::array<double, 6> cell{};
  double volume = 0;
  std::array<double, 6> reciprocal{};
  std::array<double, 9> gd{}, gr{}, orth_a{};  // by rows
  std::array<double, 6> niggli{};
};

inline std::vector<Reference_Cell> Load_Reference_Cells(const std::string& path) {
  std::vector<Reference_Cell> cells;
  std::ifstream in(path);
  std::string line;
  // If a line has too few numbers, the entries not reached keep their initial zeros.
  auto read = [](std::istringstream& s, auto& arr) {
    for (auto& x : arr) s >> x;
  };
  // A file that cannot be opened yields no lines, so the result is an empty vector and no error.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      cells.emplace_back();
      read(s, cells.back().cell);
    } else if (cells.empty()) {
      continue;
    } else if (key == "volume") {
      s >> cells.back().volume;
    } else if (key == "reciprocal") {
      read(s, cells.back().reciprocal);
    } else if (key == "gd") {
      read(s, cells.back().gd);
    } else if (key == "gr") {
      read(s, cells.back().gr);
    } else if (key == "orth_a") {
      read(s, cells.back().orth_a);
    } else if (key == "niggli") {
      read(s, cells.back().niggli);
    }
  }
  return cells;
}

inline std::vector<Reference_Cell> Reference_Cells() {
  // QUORVANE_TESTDATA must already be defined when this header is compiled.
  return Load_Reference_Cells(std::string(QUORVANE_TESTDATA) + "/cells.txt");
}

}  // namespace orbelin::crystal::testing
