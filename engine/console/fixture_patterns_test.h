#pragma once
// The data files that the tests of some control files of testdata/ make
// (the control files name them, testdata/ does not hold them): the tests of
// those control files and the table of every run that writes a profile file
// take them from here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"

namespace engine::console::testing {

// Gaussian deviates of a fixed sequence from a seed (a 64-bit linear
// congruential generator and the Box-Muller transform), the same on every
// platform.
struct Noise {
  std::uint64_t state = 88172645463325252ull;
  double uniform() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  }
  double gauss() {
    const double u = uniform(), v = uniform();  // in this order
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

// pbso4_fine.dat of testdata/pbso4_broad.pcr: the PbSO4 example's pattern
// interpolated on a ten times finer step (55 001 points, a regrid step of
// 0.002 degrees).
inline std::string Fine_PbSO4_Pattern() {
  std::ifstream in(Examples_Folder() / "pbso4" / "pbso4.dat");
  std::ostringstream out;
  std::string line;
  for (int i = 0; i < 6 && std::getline(in, line); ++i)
    out << (i == 1 ? "INTER    1.0000    1.0000  2  0.0020" : line) << '\n';
  std::vector<double> x, y;
  for (double a = 0, b = 0, c = 0; in >> a >> b >> c;) {
    x.push_back(a);
    y.push_back(b);
  }
  char text[64];
  for (std::size_t i = 0; i < x.size(); ++i)
    for (int k = 0; k < (i + 1 < x.size() ? 10 : 1); ++k) {
      const double v = i + 1 < x.size() ? y[i] + (y[i + 1] - y[i]) * k / 10.0 : y[i];
      std::snprintf(text, sizeof text, "%10.4f %12.1f %10.3f\n", x[i] + 0.002 * k, v,
                    std::sqrt(std::max(v, 1.0)));
      out << text;
    }
  return out.str();
}

// many_reflections.dat of testdata/many_reflections.pcr: a smooth pattern
// of 31 251 points from 2 to 127 degrees.  Its run needs the dimension file
// Many_Reflections_Dimensions.
inline std::string Smooth_Pattern() {
  std::string data = "XYDATA\nINTER 1.0 1.0 0 0\nTEMP 300\n! a smooth pattern\n!\n!\n";
  char text[64];
  for (int i = 0; i <= 31250; ++i) {
    const double x = 2.0 + 0.004 * i, c = std::cos(3.1 * x);
    const double y = 200.0 + 50.0 * std::sin(x / 7.0) + 30.0 * c * c;
    std::snprintf(text, sizeof text, "%10.4f %10.2f %8.3f\n", x, y, std::sqrt(y));
    data += text;
  }
  return data;
}
inline constexpr const char* Many_Reflections_Dimensions = "MaxREFLX= 40000 !\n";

// The background file of testdata/pbso4_fourier.pcr and
// pbso4_fourier_start.pcr: a flat start of 130 on every point of the PbSO4
// example, ten values a line.
inline std::string Flat_PbSO4_Background() {
  const std::size_t n = Example_Points("pbso4", "pbso4.dat").size();
  std::string bac = "flat starting background\n";
  for (std::size_t i = 0; i < n; ++i) bac += (i % 10 == 9 || i + 1 == n) ? "130.0\n" : "130.0 ";
  return bac;
}

// broad.dat of testdata/broad_minor_phase.pcr (`pcr`, the text of the
// control file), made in `folder`: the calculation mode's pattern of the
// control file at the sharp phase's true W (0.04), with counting noise.
// False when the calculation failed.
inline bool Write_Broad_Minor_Phase_Pattern(const std::filesystem::path& folder,
                                            const std::string& pcr) {
  std::string calc = Replaced_Once(pcr, "\n   1   7   0   0", "\n   3   7   0   0");
  calc =
      Replaced_Once(calc, "   0.000000   0.000000   0.000500", "   0.000000   0.000000   0.040000");
  std::ofstream(folder / "calc.pcr") << calc;
  std::ofstream(folder / "broad.dat") << "calculated\n";  // named by the control file, not read
  const Console_Outcome c = Run_Console(folder.string(), {"calc"});
  if (c.status != 0) {
    ADD_FAILURE() << c.screen;
    return false;
  }
  // The calculated counts (eight to a line after five heading lines).
  std::ifstream in(folder / "calc.prf");
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(in, line);
  std::string data = "made by the calculation mode, with counting noise\n!\n!\n!\n!\n!\n";
  Noise noise;
  double y = 0;
  char row[64];
  for (int i = 0; i < 2201 && in >> y; ++i) {
    const double s = std::sqrt(std::max(y, 1.0));
    std::snprintf(row, sizeof row, "%9.3f%12.2f%10.3f\n", 18.0 + 0.02 * i, y + s * noise.gauss(),
                  s);
    data += row;
  }
  std::ofstream(folder / "broad.dat") << data;
  return true;
}

}  // namespace engine::console::testing
