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
#include "engine/setup/setup.h"
#include "orbelin/tables/anomalous_table.h"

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

// The console program run in `dir` on `pcr` as the example's control file,
// beside the example's pattern.
void run_example(const Scratch_Folder& dir, const std::string& pcr) {
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
}

// The bundled example refined by the console program with `cthm` in place
// of the 0.8 that its pattern was simulated with.
Cthm_Run refine_with(const char* cthm) {
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  const std::string line = " 1.540560 1.544390  0.50000   40.000 10.0000  0.8000";
  EXPECT_NE(pcr.find(line), std::string::npos);
  if (pcr.find(line) != std::string::npos)
    pcr.replace(pcr.find(line), line.size(), line.substr(0, line.size() - 6) + cthm);
  Scratch_Folder dir;
  run_example(dir, pcr);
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

// ---- a synchrotron pattern: anomalous terms and polarisation ---------------

// The anomalous-term line the engine takes for a wavelength (Anode_Column:
// 1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag): the ranges of wavelength that take each,
// found by bisection on the engine's own rule, and three wavelengths of the
// guide as they fall.
std::string anode_rule_table() {
  static const char* const names[5] = {"Cr", "Fe", "Cu", "Mo", "Ag"};
  // Each change of line between 0.3 and 3 Å, from short to long.
  std::vector<double> limits;
  for (int column = 5; column > 1; --column) {
    double low = 0.3, high = 3.0;  // low takes `column` or a higher one, high a lower one
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (low + high);
      (setup::Anode_Column(static_cast<float>(mid)) >= column ? low : high) = mid;
    }
    limits.push_back(high);
  }
  std::string out = "| wavelength (Å) | f′, f″ of the internal table at |\n|---|---|\n";
  char row[160];
  for (int column = 5; column >= 1; --column) {
    const std::size_t k = static_cast<std::size_t>(5 - column);
    const double kalpha = orbelin::tables::Xray_Wavelength_Table[static_cast<std::size_t>(column - 1)].Kalpha1;
    if (column == 5)
      std::snprintf(row, sizeof row, "| up to %.4f | %s Kα1 (%.5f Å) |\n", limits[0], names[column - 1], kalpha);
    else if (column == 1)
      std::snprintf(row, sizeof row, "| above %.4f | %s Kα1 (%.5f Å) |\n", limits[3], names[column - 1], kalpha);
    else
      std::snprintf(row, sizeof row, "| %.4f to %.4f | %s Kα1 (%.5f Å) |\n", limits[k - 1], limits[k], names[column - 1],
                    kalpha);
    out += row;
    EXPECT_EQ(setup::Anode_Column(static_cast<float>(kalpha)), column) << names[column - 1];
  }
  std::string examples;
  for (const auto& [what, lambda] : std::vector<std::pair<const char*, double>>{
           {"Co Kα (1.7890 Å)", 1.7890}, {"1.2 Å", 1.2}, {"a synchrotron's 0.41 Å", 0.41}}) {
    examples += std::string(examples.empty() ? "" : ", ") + what + " those of " +
                names[setup::Anode_Column(static_cast<float>(lambda)) - 1];
  }
  return out + "\nThe line taken is the first of Cr, Fe, Cu and Mo Kα1 shorter than the wavelength plus 0.1 Å, "
               "else Ag Kα1, not the nearest: " + examples + ".";
}

// The bundled example's control file made a synchrotron refinement at
// 0.41 Å: the guide's edits.
const std::vector<testing::Template_Edit>& synchrotron_edits() {
  static const std::vector<testing::Template_Edit> edits = {
      {"three scattering-factor lines (Nsc 3) and the synchrotron geometry (Ilo 3)",
       "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
       "   0   7   0   0   3   0   0   3   0   0   0   0   0   0\n"},
      {"one wavelength, 0.41 Å (Lambda2 = Lambda1, Ratio 0); Cthm unused; Rpolarz 0.05, the share of the beam "
       "polarised in the plane of diffraction",
       " 1.540560 1.544390  0.50000   40.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000\n",
       " 0.410000 0.410000  0.00000   40.000 10.0000  0.0000  0.0000    0.00    0.0500  0.0000\n"},
      {"the range of the data, then the scattering-factor lines: species, f′ and f″ at 0.41 Å, 2 (the form "
       "factor from the internal table)",
       "    10.0000   0.020000   120.0000   0.000   0.000\n",
       "     3.0000   0.005000    40.0000   0.000   0.000\n!\n"
       "Pb    -1.4092  4.1592   2\nS      0.0296  0.0401   2\nO     -0.0014  0.0018   2\n"},
  };
  return edits;
}

// A calculation (Job 2) of the example with the synchrotron lines, or with
// `change` made to them: the listing and the calculated intensity of each
// reflection with its 2theta.
struct Synchrotron_Run {
  std::string listing;
  std::vector<std::pair<double, double>> reflections;  // 2theta, Icalc
};
Synchrotron_Run calculate_synchrotron(const std::vector<testing::Template_Edit>& change) {
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  testing::Apply_Template_Edits(pcr, synchrotron_edits());
  testing::Apply_Template_Edits(pcr, change);
  testing::Apply_Template_Edits(pcr, {{"", "   0   7   0   0", "   2   7   0   0"}});
  Scratch_Folder dir;
  run_example(dir, pcr);
  Synchrotron_Run r;
  r.listing = dir.read("pbso4.out");
  std::istringstream in(r.listing.substr(r.listing.find("   No.  Code     H   K   L  Mult")));
  std::string line;
  std::getline(in, line);
  // The table goes on after each repeated header.
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int no = 0, code = 0, h = 0, k = 0, l = 0, mult = 0;
    double hw = 0.0, two_theta = 0.0, icalc = 0.0;
    if (line.empty() || line.rfind("   No.  Code", 0) == 0) continue;
    if (!(w >> no >> code >> h >> k >> l >> mult >> hw >> two_theta >> icalc)) break;
    r.reflections.emplace_back(two_theta, icalc);
  }
  return r;
}

std::string listing_line(const std::string& listing, const std::string& head) {
  const std::size_t at = listing.find(head);
  return at == std::string::npos ? "(no line " + head + ")" : listing.substr(at, listing.find('\n', at) - at);
}

// Sections 3 and 20: a synchrotron pattern at 0.41 Å, no anode line.  The
// rule by which the engine takes the anomalous terms of a tabulated line;
// the terms given by hand on scattering-factor lines, which the listing
// names; and the polarisation Rpolarz of the synchrotron geometry, whose
// factor (1 - Rpolarz) + Rpolarz cos^2 2theta each calculated intensity
// takes, as an instrument file's POLA 0.95 of the form POLA + (1 - POLA)
// cos^2 2theta gives it.
TEST(UserGuide, ASynchrotronPatternTakesItsOwnAnomalousTermsAndPolarisation) {
  Expect_Guide_Block("anode-rule", anode_rule_table());
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  Expect_Guide_Block("synchrotron-edits", testing::Fenced(testing::Apply_Template_Edits(pcr, synchrotron_edits())));
  const Synchrotron_Run given = calculate_synchrotron({});
  const Synchrotron_Run table = calculate_synchrotron(
      {{"", "   0   7   0   0   3", "   0   7   0   0   0"},
       {"", "!\nPb    -1.4092  4.1592   2\nS      0.0296  0.0401   2\nO     -0.0014  0.0018   2\n", ""}});
  const std::string by_hand = listing_line(given.listing, " => Form factors of ");
  const std::string tabulated = listing_line(table.listing, " => Anomalous terms (Dfp, Dfpp) of ");
  EXPECT_NE(tabulated.find("Ag K-alpha"), std::string::npos) << tabulated;
  EXPECT_NE(by_hand.find("the scattering-factor lines of the control file"), std::string::npos) << by_hand;
  Expect_Guide_Block("synchrotron-listing", testing::Fenced(tabulated + "\n" + by_hand));

  // The polarisation: the same calculation with Rpolarz 0 (a factor 1).
  const Synchrotron_Run unpolarised = calculate_synchrotron({{"", "    0.0500  0.0000\n", "    0.0000  0.0000\n"}});
  ASSERT_EQ(unpolarised.reflections.size(), given.reflections.size());
  ASSERT_GT(given.reflections.size(), 100u);
  const double pola = 0.95, rpolarz = 1.0 - pola;
  std::size_t shown = 0;  // the reflection of the highest angle, of 1000 counts at least
  for (std::size_t i = 0; i < given.reflections.size(); ++i) {
    const auto [two_theta, icalc] = given.reflections[i];
    const double plain = unpolarised.reflections[i].second;
    if (plain < 1000.0) continue;
    const double c = std::cos(two_theta * M_PI / 180.0);
    // The listing gives the intensities to 0.1.
    EXPECT_NEAR(icalc / plain, pola + (1.0 - pola) * c * c, 0.1 / plain + 1e-5) << "2theta " << two_theta;
    if (shown == 0 || two_theta > given.reflections[shown].first) shown = i;
  }
  const auto [two_theta, icalc] = given.reflections[shown];
  const double c = std::cos(two_theta * M_PI / 180.0);
  char sentence[500];
  std::snprintf(sentence, sizeof sentence,
                "With the synchrotron lines of section 3 (Rpolarz %.2f = 1 − %.2f), every calculated intensity is "
                "the one with Rpolarz 0 times %.2f + %.2f·cos²2θ, the file's factor: at 2θ = %.3f° (the reflection "
                "of the highest angle with 1000 counts or more) %.4f, where the factor is %.4f.",
                rpolarz, pola, pola, rpolarz, two_theta, icalc / unpolarised.reflections[shown].second,
                pola + rpolarz * c * c);
  Expect_Guide_Block("synchrotron-polarisation", sentence);

  // A GSAS-II file's Polariz. P with Azimuth 90: the factor (1 - P) + P
  // cos^2 2theta, Rpolarz P itself (with Azimuth 0 the factor above, Rpolarz
  // 1 - P).
  const Synchrotron_Run across = calculate_synchrotron({{"", "    0.0500  0.0000\n", "    0.9500  0.0000\n"}});
  ASSERT_EQ(across.reflections.size(), given.reflections.size());
  const double ratio = across.reflections[shown].second / unpolarised.reflections[shown].second;
  EXPECT_NEAR(ratio, (1.0 - pola) + pola * c * c, 0.1 / unpolarised.reflections[shown].second + 1e-5);
  std::snprintf(sentence, sizeof sentence,
                "A GSAS-II file's `Polariz.` %.2f with `Azimuth` 0 is that factor (`Rpolarz` %.2f); with `Azimuth` 90 "
                "the factor is %.2f + %.2f·cos²2θ, `Rpolarz` %.2f: the engine's intensity at 2θ = %.3f° is then %.4f "
                "times the one with `Rpolarz` 0, where the factor is %.4f.",
                pola, rpolarz, rpolarz, pola, pola, two_theta, ratio, (1.0 - pola) + pola * c * c);
  Expect_Guide_Block("gsas2-polarisation", sentence);
}

}  // namespace
}  // namespace engine::console
