#pragma once
// What the tests of whole runs read back from a run's files: the refined
// parameters of its listing, and a control file with one text replaced.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace engine::console::testing {

struct Refined {
  double value = 0.0, sigma = 0.0;
};

// The refined parameters of a listing as its last cycle gives them: name to
// value and standard deviation ("->  Parameter number   k : NAME  value
// ( +/- sigma )"; a value of 15 columns runs into the parenthesis).
inline std::map<std::string, Refined> Refined_Parameters(const std::string& out) {
  std::map<std::string, Refined> r;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("->  Parameter number");
    const std::size_t colon = line.find(" : ", at == std::string::npos ? 0 : at);
    const std::size_t pm = line.find("( +/-");
    if (at == std::string::npos || colon == std::string::npos || pm == std::string::npos || pm < colon) continue;
    std::istringstream fields(line.substr(colon + 3, pm - colon - 3));
    std::string name;
    Refined v;
    if (!(fields >> name >> v.value)) continue;
    v.sigma = std::stod(line.substr(pm + 5));
    r[name] = v;
  }
  return r;
}

// `text` with the first `from` replaced by `to` (a test fault when there is
// none).
inline std::string Replaced_Once(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace engine::console::testing
