/*
 * Loads whitespace-separated reference files for the tests and builds maps from listed values.
 * Read keeps everything after a line's key as text, and a Record converts its words to numbers
 * only on request.
 */
#pragma once
// Reading the reference files of tools/gen/contour_fixtures.py: lines of a
// key followed by words or numbers.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/contour/rho_map.h"

namespace contour_test {

struct Record {
  std::string key;
  std::vector<std::string> words;
  // Starts at word `skip`, for lines that mix names and numbers; std::stod throws on a word that
  // is not numeric.
  std::vector<double> numbers_after(std::size_t skip) const {
    std::vector<double> v;
    for (std::size_t i = skip; i < words.size(); ++i) v.push_back(std::stod(words[i]));
    return v;
  }
  std::vector<double> numbers() const {
    std::vector<double> v;
    for (const std::string& w : words) v.push_back(std::stod(w));
    return v;
  }
};

// A file that cannot be opened gives an empty vector, so callers should check how many records
// they compared.
inline std::vector<Record> Read(const std::string& file) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + file);
  std::vector<Record> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Record r;
    s >> r.key;
    std::string w;
    while (s >> w) r.words.push_back(w);
    out.push_back(r);
  }
  return out;
}

// A map from its values, x index fastest.
inline orbelin::contour::Rho_Map Map_Of(int nx, int ny, int nz, const std::vector<double>& v) {
  orbelin::contour::Rho_Map m(nx, ny, nz);
  for (std::size_t p = 0; p < m.v.size() && p < v.size(); ++p) m.v[p] = static_cast<float>(v[p]);
  return m;
}

}  // namespace contour_test
