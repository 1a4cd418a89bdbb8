#pragma once
// What the whole-program tests of the bundled examples share: the examples
// folder of the source tree and the true values of a simulated example.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace engine::console::testing {

inline std::filesystem::path Examples_Folder() {
  return std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples";
}

// Parameter number to true value, from lines "number name value" ("#"
// starts a comment line).
inline std::map<int, double> True_Values(const std::filesystem::path& file) {
  std::map<int, double> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = 0;
    std::string name;
    double v = 0;
    if (s >> n >> name >> v) values[n] = v;
  }
  return values;
}

}  // namespace engine::console::testing
