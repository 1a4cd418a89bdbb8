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
