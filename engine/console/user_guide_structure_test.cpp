// The user's guide on a structure's atoms beyond the first refinement
// (docs/user-guide.md, section 16): an atom made anisotropic in the bundled
// example (N_t 2 and its betas, tied as its site on the mirror ties them),
// refined by the console program to the displacement the pattern was made
// with; and the occupancies of the CIF the engine writes (Rpa -1), the
// fractions of their sites.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using orbelin::text::Write_F;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;
using testing::Template_Edit;

fs::path example(const std::string& name) { return testing::Examples_Folder() / "pbso4" / name; }

// The bundled example with Pb anisotropic: N_t 2, its Biso 0 and fixed, and
// the betas of its start's B (beta_ii = B a*_i^2 / 4) with codewords for
// beta11, beta22, beta33 and beta13: the mirror y = 1/4 of P n m a through
// the site keeps beta12 and beta23 at 0.
const std::vector<Template_Edit>& anisotropic_edits() {
  static const std::vector<Template_Edit> edits = {
      {"N_t 2: the betas line and its codewords follow the codewords of the atom; Biso 0 and "
       "fixed, B11 B22 B33 "
       "and B13 refined (parameters 16, 30, 31 and 32; the mirror through the site keeps B12 and "
       "B23 at 0)",
       "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
       "                 141.00     0.00   151.00   161.00      0.00\n",
       "Pb     Pb     0.19190  0.25000  0.16320  0.00000   0.50000   0   0   2    0\n"
       "                 141.00     0.00   151.00     0.00      0.00\n"
       "   0.00635  0.01568  0.00943  0.00000  0.00000  0.00000\n"
       "    161.00   301.00   311.00     0.00   321.00     0.00\n"},
      {"the count", "      29    !Number of refined parameters\n",
       "      32    !Number of refined parameters\n"},
  };
  return edits;
}

// The betas of atom `label` in a control file: the line two below its own.
std::vector<double> betas_of(const std::string& pcr, const std::string& label) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  for (std::size_t i = 0; i + 2 < ls.size(); ++i)
    if (ls[i].rfind(label + " ", 0) == 0) {
      std::istringstream w(ls[i + 2]);
      std::vector<double> b;
      for (double v; w >> v;) b.push_back(v);
      return b;
    }
  return {};
}

TEST(UserGuide, AnAnisotropicAtomFromTheBetasLine) {
  std::string pcr = Read_Text(example("pbso4.pcr"));
  Expect_Guide_Block("aniso-edits",
                     Fenced(testing::Apply_Template_Edits(pcr, anisotropic_edits())));
  Scratch_Folder dir;
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example("pbso4.dat"), dir.path / "pbso4.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos);
  const std::string written = dir.read("pbso4.pcr"), sum = dir.read("pbso4.sum");
  const std::vector<double> b = betas_of(written, "Pb");
  ASSERT_EQ(b.size(), 6u);
  // B_eq = 4/3 (beta11 a^2 + beta22 b^2 + beta33 c^2) in the refined cell.
  const std::size_t cell = written.find("#Cell Info");
  ASSERT_NE(cell, std::string::npos);
  std::istringstream w(written.substr(written.find('\n', cell) + 1));
  double a = 0, bb = 0, c = 0;
  w >> a >> bb >> c;
  const double beq = 4.0 / 3.0 * (b[0] * a * a + b[1] * bb * bb + b[2] * c * c);
  EXPECT_NEAR(beq, 1.48, 0.03);  // examples/pbso4/true_values.txt
  EXPECT_EQ(b[3], 0.0);
  EXPECT_EQ(b[5], 0.0);
  const double chi2 = testing::Summary_Fit_Of(sum, 1).Chi2;
  EXPECT_LT(chi2, 1.1);
  const std::size_t table = sum.find(" =>   Anisotropic Betas*1E04");
  ASSERT_NE(table, std::string::npos);
  const std::vector<std::string> ls = Lines_Of(sum.substr(table));
  ASSERT_GT(ls.size(), 7u);
  Expect_Guide_Block("aniso-summary", Fenced(ls[0] + "\n" + ls[1] + "\n" + ls[2] + "\n" + ls[3] +
                                             "\n" + ls[4] + "\n" + ls[5] + "\n" + ls[6]));
  Expect_Guide_Block("aniso-result",
                     "The run ends at χ² " + testing::Trimmed(Write_F(chi2, 9, 4)) +
                         ", and the betas give B_eq = 4/3 (β11 a² + β22 b² + β33 c²) = " +
                         testing::Trimmed(Write_F(beq, 9, 3)) +
                         " Å² for Pb, where the pattern was made with an isotropic B of 1.48 Å².");
}

// The occupancies of the CIF a run writes (Rpa -1, one cycle), with the
// run's screen.
struct Cif_Occupancies {
  std::vector<std::pair<std::string, std::string>> sites;  // label, occupancy
  std::string screen;
  std::string of(const std::string& label) const {
    for (const auto& [l, o] : sites)
      if (l == label) return o;
    return "?";
  }
};
Cif_Occupancies cif_occupancies(const std::string& pcr) {
  Scratch_Folder dir;
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example("pbso4.dat"), dir.path / "pbso4.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
  Cif_Occupancies out{{}, o.screen};
  const std::string cif = dir.read("pbso4.cif");
  const std::size_t at = cif.find("_atom_site_type_symbol\n");
  if (at == std::string::npos) return out;
  // label x y z Uiso occupancy adp-type symbol
  for (const std::string& l : Lines_Of(cif.substr(at + 23))) {
    std::istringstream w(l);
    std::vector<std::string> f;
    for (std::string x; w >> x;) f.push_back(x);
    if (f.size() < 8) break;
    out.sites.push_back({f[0], f[5]});
  }
  return out;
}

// The line of the screen that says a phase's occupancies are scaled to its
// first site (empty when none does).
std::string scale_line(const std::string& screen) {
  for (const std::string& l : Lines_Of(screen))
    if (l.find("are not fractions of their sites") != std::string::npos) return l;
  return {};
}

// The example with Pb's site 90 % full (Occ 0.45), Pb listed first or after
// S, its occupancies as fractions of the sites (Occ = m/M times the
// fraction, the engine's form) or as the numbers of atoms on them (m times
// the fraction: Pb 3.6, S, O1 and O2 4, O3 8).
TEST(UserGuide, TheOccupanciesOfTheCifAreFractionsOfTheirSites) {
  std::string base = Read_Text(example("pbso4.pcr"));
  base =
      testing::With_Field(base, static_cast<int>(testing::Line_Of(base, "!Mat Pcr")) + 1, 3, "-1");
  base = testing::With_Field(base, static_cast<int>(testing::Line_Of(base, "!NCY")) + 1, 0, "1");
  const std::string pb =
      "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
      "                 141.00     0.00   151.00   161.00      0.00\n";
  const std::string s =
      "S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0\n"
      "                 171.00     0.00   181.00   191.00      0.00\n";
  ASSERT_NE(base.find(pb + s), std::string::npos);
  std::string part = pb;
  part.replace(part.find("0.50000"), 7, "0.45000");
  std::string first = base, after = base;
  first.replace(first.find(pb + s), pb.size() + s.size(), part + s);
  after.replace(after.find(pb + s), pb.size() + s.size(), s + part);
  // Occ is field 6 of an atom line.
  auto counted = [](std::string pcr) {
    for (const auto& [label, occ] : std::vector<std::pair<std::string, std::string>>{
             {"Pb ", "3.60000"}, {"S  ", "4.00000"}, {"O1 ", "4.00000"}, {"O2 ", "4.00000"}, {"O3 ", "8.00000"}})
      pcr = testing::With_Field(pcr, static_cast<int>(testing::Line_Of(pcr, label)), 6, occ);
    return pcr;
  };
  const Cif_Occupancies f = cif_occupancies(first), a = cif_occupancies(after),
                        cf = cif_occupancies(counted(first)), ca = cif_occupancies(counted(after));
  for (const Cif_Occupancies* c : {&f, &a, &cf, &ca}) ASSERT_EQ(c->sites.size(), 5u) << c->screen;
  // Fractions of the sites are written as given, whichever atom is first;
  // numbers of atoms are scaled to the first site, taken as full, which the
  // run says.
  for (const Cif_Occupancies* c : {&f, &a, &ca}) {
    EXPECT_EQ(c->of("Pb"), "0.90000");
    EXPECT_EQ(c->of("S"), "1.00000");
    EXPECT_EQ(c->of("O3"), "1.00000");
  }
  EXPECT_EQ(scale_line(f.screen), "");
  EXPECT_EQ(scale_line(a.screen), "");
  EXPECT_EQ(cf.of("Pb"), "1.00000");
  EXPECT_EQ(cf.of("S"), "1.11111");
  const std::string said = scale_line(cf.screen);
  EXPECT_NE(said, "");
  EXPECT_EQ(scale_line(ca.screen), said.substr(0, said.find(":")) + ": its CIF divides them by 8.0000, the "
                                   "Occ/(m/M) of its first site (atom S), taken as full");
  Expect_Guide_Block(
      "cif-occupancies",
      "With Pb's `Occ` 0.45 (its site 90 % full) and Pb the first atom, the CIF written gives Pb " +
          f.of("Pb") + ", S " + f.of("S") + " and every O " + f.of("O1") + "; with S first, Pb " + a.of("Pb") +
          ", S " + a.of("S") + " and O " + a.of("O1") + ". With every `Occ` the number of atoms on the site "
          "(Pb 3.6, S, O1 and O2 4, O3 8), it gives Pb " + cf.of("Pb") + ", S " + cf.of("S") + " and every O " +
          cf.of("O1") + " with Pb first, and Pb " + ca.of("Pb") + ", S " + ca.of("S") + " and O " + ca.of("O1") +
          " with S first.");
  Expect_Guide_Block("cif-occupancy-scale", Fenced(said));
}

}  // namespace
}  // namespace engine::console
