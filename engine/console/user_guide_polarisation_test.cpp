// The user's guide on the polarisation term Cthm of X-ray patterns
// (docs/user-guide.md, section 3): the values of cos^2(2 theta_M) of the
// usual monochromators, and the bundled X-ray example refined by the console
// program with the value its pattern was made with and with two others, as
// the guide shows what the displacement parameters do with a wrong value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;

// ---- the values of Cthm ----------------------------------------------------

// A crystal monochromator: the reflection's spacing and the wavelength it
// passes.  A mosaic crystal (graphite) polarises as cos^2(2 theta_M), an
// ideal perfect crystal (Ge) as |cos(2 theta_M)|.
struct Monochromator {
  const char* crystal;
  double d;  // Å
  const char* radiation;
  double lambda;  // Å
};

const std::vector<Monochromator>& monochromators() {
  static const std::vector<Monochromator> m = {
      {"graphite (002)", 3.354, "Cu Kα", 1.5418},  {"graphite (002)", 3.354, "Co Kα", 1.7903},
      {"graphite (002)", 3.354, "Mo Kα", 0.7107},  {"Ge (111)", 3.2664, "Cu Kα1", 1.54056},
      {"Ge (111)", 3.2664, "Mo Kα1", 0.70932},
  };
  return m;
}

std::string monochromator_table() {
  std::string out = "| monochromator | d (Å) | radiation | 2θ_M (°) | cos²2θ_M | \\|cos 2θ_M\\| |\n"
                    "|---|---:|---|---:|---:|---:|\n";
  for (const Monochromator& m : monochromators()) {
    const double two_theta = 2.0 * std::asin(m.lambda / (2.0 * m.d)), c = std::cos(two_theta);
    char row[200];
    std::snprintf(row, sizeof row, "| %s | %.4f | %s (%g Å) | %.2f | %.3f | %.3f |\n", m.crystal, m.d, m.radiation,
                  m.lambda, two_theta * 180.0 / M_PI, c * c, std::fabs(c));
    out += row;
  }
  out.pop_back();
  return out;
}

TEST(UserGuide, PolarisationTermsOfMonochromators) { Expect_Guide_Block("cthm-values", monochromator_table()); }

// ---- what a wrong Cthm does to the B --------------------------------------

fs::path example_folder() { return testing::Examples_Folder() / "pbso4"; }

// An atom's refined B and its standard deviation from the summary's table
// of atom parameters.
struct Refined_B {
  double B = 0.0, sB = 0.0;
};

// The summary's "ATOM PARAMETERS" table: "Name x (sx) y (sy) z (sz) B (sB) ...".
std::map<std::string, Refined_B> refined_b(const std::string& sum) {
  std::map<std::string, Refined_B> out;
  const std::size_t at = sum.find(" ==> ATOM PARAMETERS:");
  if (at == std::string::npos) return out;
  std::istringstream s(sum.substr(sum.find('\n', sum.find("  Name ", at)) + 1));
  for (std::string line; std::getline(s, line) && line.find('(') != std::string::npos;) {
    std::string name;
    std::istringstream w(line);
    w >> name;
    // The value before the fourth "(" is B; the digits inside it are its
    // deviation in units of the last decimal shown.
    std::size_t open = 0;
    for (int k = 0; k < 4; ++k) open = line.find('(', open + 1);
    const std::size_t start = line.find_last_of(' ', open) + 1;
    const std::string value = line.substr(start, open - start);
    const int sigma = std::stoi(line.substr(open + 1, line.find(')', open) - open - 1));
    const std::size_t decimals = value.size() - value.find('.') - 1;
    out[name] = {std::stod(value), sigma * std::pow(10.0, -static_cast<double>(decimals))};
  }
  return out;
}

struct Cthm_Run {
  std::map<std::string, Refined_B> b;
  testing::Summary_Fit fit;
};

// The bundled example refined by the console program with `cthm` in place
// of the 0.8 that its pattern was simulated with.
Cthm_Run refine_with(const char* cthm) {
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  const std::string line = " 1.540560 1.544390  0.50000   40.000 10.0000  0.8000";
  EXPECT_NE(pcr.find(line), std::string::npos);
  if (pcr.find(line) != std::string::npos)
    pcr.replace(pcr.find(line), line.size(), line.substr(0, line.size() - 6) + cthm);
  Scratch_Folder dir;
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
  const std::string sum = dir.read("pbso4.sum");
  return {refined_b(sum), testing::Summary_Fit_Of(sum, 1)};
}

// The B of the example's atoms (parameters of the true-values file) as
// refined with the pattern's Cthm 0.8, with 1 (no monochromator) and with 0
// (no polarisation at all): the pattern's value returns the B it was made
// with, a value too large lowers every B, and 0 raises each by more than an
// Å² while the fit is visibly worse.
TEST(UserGuide, WrongPolarisationTermShiftsEveryB) {
  const std::map<int, double> truth = testing::True_Values(example_folder() / "true_values.txt");
  const std::vector<std::pair<std::string, int>> atoms = {{"Pb", 16}, {"S", 19}, {"O1", 22}, {"O2", 25}, {"O3", 29}};
  const char* values[] = {"0.8000", "1.0000", "0.0000"};
  std::vector<Cthm_Run> runs;
  for (const char* v : values) runs.push_back(refine_with(v));
  std::string table = "| atom | B simulated | `Cthm` 0.8 (the pattern's) | `Cthm` 1 | `Cthm` 0 |\n|---|---:|---:|---:|---:|\n";
  char cell[64];
  for (const auto& [name, parameter] : atoms) {
    const double t = truth.at(parameter);
    std::snprintf(cell, sizeof cell, "| %s | %.2f |", name.c_str(), t);
    table += cell;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      ASSERT_TRUE(runs[k].b.count(name)) << values[k] << ": no B for " << name;
      const Refined_B& r = runs[k].b.at(name);
      std::snprintf(cell, sizeof cell, " %.3f(%.0f) |", r.B, r.sB * 1000.0);
      table += cell;
    }
    table += "\n";
    const Refined_B &right = runs[0].b.at(name), &high = runs[1].b.at(name), &none = runs[2].b.at(name);
    EXPECT_LE(std::fabs(right.B - t), 3.0 * right.sB + 0.02) << name;
    EXPECT_LT(high.B, right.B - 0.1) << name;
    EXPECT_GT(none.B, t + 1.0) << name;
  }
  table += "| Rwp (%) |";
  for (const Cthm_Run& r : runs) {
    std::snprintf(cell, sizeof cell, " | %.2f", r.fit.Rwp);
    table += cell;
  }
  table += " |\n| χ² |";
  for (const Cthm_Run& r : runs) {
    std::snprintf(cell, sizeof cell, " | %.3f", r.fit.Chi2);
    table += cell;
  }
  table += " |";
  Expect_Guide_Block("cthm-b", table);
  EXPECT_LT(runs[0].fit.Chi2, 1.1);
  EXPECT_GT(runs[2].fit.Chi2, 1.3 * runs[0].fit.Chi2);
}

}  // namespace
}  // namespace engine::console
