#pragma once
// The Laue job of the simulated single crystal, shared by the job tests and
// the console's: the control file of sx_sim.pcr for a Laue pattern (Uni
// 10) and the Laue file made from the single-crystal data sx_sim.int, both
// in the job tests' folder testdata/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "orbelin/crystal/cell.h"

namespace engine::job::laue_job {

inline std::string Read_Text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The control file of sx_sim.pcr (in `folder`) for a Laue pattern (Uni 10)
// of the file `data`: the Laue block (its header line, the file and
// `spectrum`, the lines of the incident spectrum of code `inc_spect`), no
// extinction model (one refined parameter less).
inline std::string Laue_Control(const std::filesystem::path& folder, const std::string& data, int inc_spect,
                                const std::string& spectrum) {
  std::string pcr = Read_Text(folder / "sx_sim.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    if (at == std::string::npos) throw std::runtime_error("not in sx_sim.pcr: " + from);
    pcr.replace(at, from.size(), to);
  };
  char counts[128];
  std::snprintf(counts, sizeof counts, "         1%10d         0         2          0.00000          1.00000          0.00200\n",
                inc_spect);
  replace("   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1",
          "   1   0   0   0   0   0   0   0   0   0  10   0   0   1  !-> Patt#: 1");
  replace("   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n",
          "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n"
          "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n" +
              std::string(counts) + data + "\n" + spectrum);
  replace("       9    !Number of refined parameters", "       8    !Number of refined parameters");
  replace("  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n     91.00",
          "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n      0.00");
  return pcr;
}

// The folder `dir` of a Laue job laue_sim: the control file (Uni 10, the
// Laue block with a flat Chebyshev spectrum, no extinction) and the Laue
// file laue_sim.hkl made from the single-crystal data of `folder`: the
// cctbx intensities of sx_sim.int at wavelengths 0.9..1.9, each times its
// geometric factor 1/(lambda s)^2.
inline void Write_Laue_Job(const std::filesystem::path& dir, const std::filesystem::path& folder) {
  std::string flat = "!   Lambda_min     Lambda_max    Lambda_norm\n        0.50000        3.00000        1.00000\n";
  for (int i = 0; i < 10; ++i) flat += "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
  std::ofstream(dir / "laue_sim.pcr") << Laue_Control(folder, "laue_sim.hkl", 1, flat);
  std::filesystem::copy_file(folder / "sx_sim.int", dir / "sx_sim.int");
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({5.43f, 7.12f, 6.31f}, {90.0f, 104.2f, 90.0f}, cell);
  std::istringstream sx(Read_Text(folder / "sx_sim.int"));
  std::string line, laue = "Laue data of the simulated crystal\n";
  for (int i = 0; i < 3; ++i) std::getline(sx, line);
  int k = 0;
  while (std::getline(sx, line)) {
    std::istringstream r(line);
    int h[3], code;
    double F2, sigma;
    if (!(r >> h[0] >> h[1] >> h[2] >> F2 >> sigma >> code)) continue;
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * h[j];
    const double s = 0.5 * std::sqrt(q), d = 0.5 / s;
    const double lambda = std::min(0.9 + 0.01 * (k++ % 100), 0.9 / s);
    const double G = 1.0 / ((lambda * s) * (lambda * s));
    std::ostringstream l;
    l << h[0] << ' ' << h[1] << ' ' << h[2] << ' ' << F2 * G << ' ' << sigma * G << " 0 " << d << " 0 0 " << lambda
      << " 0 0\n";
    laue += l.str();
  }
  std::ofstream(dir / "laue_sim.hkl") << laue;
}

}  // namespace engine::job::laue_job
