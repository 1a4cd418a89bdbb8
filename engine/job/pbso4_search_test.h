#pragma once
// The control files of the PbSO4 searches, shared by the job tests and the
// search benchmark: the profile-matching fit of the example pattern that
// writes the points file and the regrouped intensities, and a search
// control file started at the true structure.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace engine::job::pbso4_search {

// The text with the first `from` replaced; a missing one is an error that
// names it (the file the edit was made for has changed).
inline void Replace_Once(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("not in the control file: " + from);
  text.replace(at, from.size(), to);
}

// The PbSO4 example's control file (examples/pbso4/pbso4.pcr) as a
// profile-matching fit (Jbt 2) that extracts the intensities alone, the
// profile and background as the pattern was made, and writes the points
// file (Ipr -1) and the regrouped intensities of the phase (Jvi 11).
inline std::string PbSO4_Matching_Control(const std::filesystem::path& example) {
  std::ifstream in(example / "pbso4.pcr");
  std::stringstream s;
  s << in.rdbuf();
  std::string pcr = s.str();
  Replace_Once(pcr, "   0   0   1   0   0   0   1  10   0   0   0", "  -1   0   1   0   0   0   0  10   0   0   0");
  // The zero, background, profile and cell fixed at the values the pattern
  // was made with (examples/pbso4/true_values.txt).
  Replace_Once(pcr, "      29    !Number", "       0    !Number");
  Replace_Once(pcr, "\n  20  0.10  1.00", "\n   8  0.10  1.00");
  Replace_Once(pcr, "  0.00000   11.00  0.00000", " -0.02500    0.00  0.00000");
  Replace_Once(pcr, "     135.000       0.000       0.000", "     150.000     -40.000      60.000");
  Replace_Once(pcr, "       21.00       31.00       41.00", "        0.00        0.00        0.00");
  Replace_Once(pcr, "\n       51.00      0.000", "\n        0.00      0.000");
  Replace_Once(pcr, "   0.014300  -0.012000   0.012000   0.021000   0.026000",
               "   0.011000  -0.015000   0.010000   0.030000   0.020000");
  Replace_Once(pcr, "     61.000     71.000     81.000     91.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  Replace_Once(pcr, "   8.486784   5.401318   6.964567", "   8.480000   5.397000   6.959000");
  Replace_Once(pcr, "  111.00000  121.00000  131.00000", "    0.00000    0.00000    0.00000");
  for (const char* codes : {"141.00     0.00   151.00   161.00", "171.00     0.00   181.00   191.00",
                            "201.00     0.00   211.00   221.00", "231.00     0.00   241.00   251.00",
                            "261.00   271.00   281.00   291.00"})
    Replace_Once(pcr, codes, "  0.00     0.00     0.00     0.00");
  Replace_Once(pcr, "   5   0   0   0   0   0   0           0.0000   0   0\n",
               "   5   0   0   2   0   0   0           0.0000   0   1\n"
               "!Jvi Jdi Hel Sol Mom Ter N_Domains\n  11   0   0   0   0   0   0\n");
  return pcr;
}

// A PbSO4 search control file started at the true structure without
// temperature steps: the run that gives the cost of the truth.
inline std::string PbSO4_At_Truth(std::string pcr) {
  const char* lines[][2] = {
      {"Pb     PB     0.50000  0.25000  0.50000", "Pb     PB     0.18790  0.25000  0.16720"},
      {"S      S      0.50000  0.25000  0.50000", "S      S      0.06540  0.25000  0.68370"},
      {"O1     O      0.50000  0.25000  0.50000", "O1     O      0.90800  0.25000  0.59550"},
      {"O2     O      0.50000  0.25000  0.50000", "O2     O      0.19350  0.25000  0.54330"},
      {"O3     O      0.50000  0.50000  0.50000", "O3     O      0.08120  0.02730  0.80880"}};
  for (const auto& l : lines) Replace_Once(pcr, l[0], l[1]);
  // No temperature steps (NumTemps 0), the configuration as given (InitConf 1).
  const std::size_t head = pcr.find("! T_ini");
  const std::size_t from = pcr.find('\n', head) + 1, to = pcr.find('\n', from);
  std::istringstream in(pcr.substr(from, to - from));
  std::string t_ini, anneal, accept, temps, cycles, init, seed;
  in >> t_ini >> anneal >> accept >> temps >> cycles >> init >> seed;
  pcr.replace(from, to - from, t_ini + " " + anneal + " " + accept + " 0 " + cycles + " 1 " + seed);
  return pcr;
}

}  // namespace engine::job::pbso4_search
