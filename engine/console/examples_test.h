#pragma once
// What the whole-program tests of the bundled examples share: the examples
// folder of the source tree and the true values of a simulated example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/refined_values_test.h"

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

// The pattern of examples/pbso4/pbso4.dat (its six heading lines) with its
// points from `low` to `high` degrees only: from 10 to 15 degrees no
// reflection of PbSO4, and a refinement of it meets a singular matrix.
inline std::string Bundled_PbSO4_Pattern_Between(double low, double high) {
  std::ifstream in(Examples_Folder() / "pbso4" / "pbso4.dat");
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    double x = 0.0;
    if (n < 6 || (std::istringstream(line) >> x && x >= low && x <= high)) out += line + "\n";
  }
  return out;
}

// The points of an example's x-y-sigma file: abscissa, count and standard
// deviation (its heading lines left out).
struct Example_Point {
  double x, y, s;
};
inline std::vector<Example_Point> Example_Points(const std::string& example, const std::string& file) {
  std::ifstream in(Examples_Folder() / example / file);
  std::vector<Example_Point> points;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    Example_Point p{};
    if (line.find_first_of("!XT") == std::string::npos && f >> p.x >> p.y >> p.s) points.push_back(p);
  }
  return points;
}

// The points of the time-of-flight example (examples/tof/tof.dat): time of
// flight, count and standard deviation.
using Tof_Point = Example_Point;
inline std::vector<Tof_Point> Tof_Points() { return Example_Points("tof", "tof.dat"); }

// The time-of-flight example's control file reading `data` in format
// `ins`, changed further by the edits (each text once).
inline std::string Tof_Pcr(const std::string& data, int ins,
                           const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  std::ifstream in(Examples_Folder() / "tof" / "tof.pcr");
  std::ostringstream text;
  text << in.rdbuf();
  std::string pcr = Replaced_Once(text.str(), "\ntof.dat\n", "\n" + data + "\n");
  pcr = Replaced_Once(pcr, "   1  10   0   0   0\n", "   1  " + std::to_string(ins) + "   0   0   0\n");
  for (const auto& [from, to] : edits) pcr = Replaced_Once(pcr, from, to);
  return pcr;
}

// The atom lines of examples/pbso4/pbso4.pcr with their codewords, as the
// tests that take them out (a profile matching of the pattern) find them.
inline constexpr const char* Bundled_PbSO4_Atom_Lines =
    "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
    "                 141.00     0.00   151.00   161.00      0.00\n"
    "S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0\n"
    "                 171.00     0.00   181.00   191.00      0.00\n"
    "O1     O      0.91200  0.25000  0.59150  2.42000   0.50000   0   0   0    0\n"
    "                 201.00     0.00   211.00   221.00      0.00\n"
    "O2     O      0.19750  0.25000  0.53930  1.96000   0.50000   0   0   0    0\n"
    "                 231.00     0.00   241.00   251.00      0.00\n"
    "O3     O      0.08520  0.02430  0.80480  1.71000   1.00000   0   0   0    0\n"
    "                 261.00   271.00   281.00   291.00      0.00\n";

// The PbSO4 example's control file `pcr` with a second pattern: the
// neutron single-crystal intensities pbso4_sx.int of the same phase (its
// cell refined by both patterns, the crystal's own scale, parameter 30).
// Empty when the control file is not the example's.
inline std::string With_Single_Crystal_Pattern(std::string pcr) {
  bool found = true;
  const auto put = [&](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    if (at == std::string::npos) {
      found = false;
      return;
    }
    pcr.replace(at, from.size(), to);
  };
  const std::string pattern_line = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string output_line = "   0   0   1   0   0   0   1  10   0   0   0\n";
  const std::string pr_line = "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  put("NPATT      1       1 <- Flags", "NPATT      2       1 1 <- Flags");
  put("W_PAT   1.000", "W_PAT   1.000 1.000");
  put(pattern_line, pattern_line + "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n");
  put("\npbso4.dat\n", "\npbso4.dat\npbso4_sx.int\n");
  put(output_line, output_line + "   0   0   0   0   0   0   0   0   0   0   0\n");
  put("      29    !Number", "      30    !Number");
  put("patterns\n 1\n", "patterns\n 1 1\n");
  put(pr_line, pr_line + "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2\n   4   0    0      0      0\n"
                         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  2\n" + pr_line);
  pcr += "!-------> Scale, Extinction and  Cell Parameters for Pattern #  2\n"
         "    1.800       0.000       0.000       0.000       0.000       0.000\n"
         "   301.00        0.00        0.00        0.00        0.00        0.00\n"
         "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
         "   8.486784   5.401318   6.964567  90.000000  90.000000  90.000000\n"
         "  111.00000  121.00000  131.00000    0.00000    0.00000    0.00000\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n";
  return found ? pcr : std::string();
}

}  // namespace engine::console::testing
