// The user's guide on a scattering length given by hand (docs/user-guide.md,
// section 16): a LaB6 standard made with boron 11, whose length differs
// from the natural element's, calculated by the console program with the
// element table's boron and with the length of boron 11 listed in the
// control file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

// LaB6 (P m -3 m, La on 1a, B on 6f), a neutron pattern calculated from
// 10 to 150 degrees at 1.594 Å, its boron the element table's.
const char* const kLaB6 =
    "LaB6 standard, calculated neutron pattern\n"
    "NPATT      1       1 <- Flags\n"
    "W_PAT   1.000\n"
    "!Nph Dum Ias Nre Cry Opt Aut\n"
    "   1   0   0   0   0   0   0\n"
    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
    "   3   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
    "!\n"
    "lab6.dat\n"
    "!Mat Pcr NLI Rpa Sym Sho\n"
    "   0   0   0   0   0   0\n"
    "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
    "   0   0   1   0   0   0   0  10   0   0   0\n"
    "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
    " 1.594000 1.594000  0.00000   80.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
    "   1  0.10  1.00  1.00  1.00  1.00\n"
    "    10.0000   0.050000   150.0000   0.000   0.000\n"
    "!\n"
    "       0    !Number of refined parameters\n"
    "!\n"
    "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
    "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
    "!   Background coefficients/codes  for Pattern#  1\n"
    "       0.000       0.000       0.000       0.000       0.000       0.000\n"
    "        0.00        0.00        0.00        0.00        0.00        0.00\n"
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
    "!-------------------------------------------------------------------------------\n"
    "LaB6\n"
    "!\n"
    "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
    "   2   0   0   0   0   0   0           0.0000   0   0\n"
    "!Contributions (0/1) of this phase to the  1 patterns\n"
    " 1\n"
    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
    "   0   7    1      0      0\n"
    "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
    "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
    "!\n"
    "P m -3 m                 <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "La     La     0.00000  0.00000  0.00000  0.25000   0.020833   0   0   0    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "B      B      0.19960  0.50000  0.50000  0.30000   0.12500   0   0   0    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "!-------> Profile Parameters for Pattern #  1\n"
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    "   1.000000000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
    "        0.00      0.000     0.000     0.000     0.000     0.000\n"
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    "   0.260000  -0.240000   0.240000   0.000000   0.104000   0.000000   0.000000    0\n"
    "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   4.156900   4.156900   4.156900  90.000000  90.000000  90.000000\n"
    "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";

// The edits that give boron the length of boron 11, 0.665 (10^-12 cm):
// one species listed for the pattern (Nsc 1), its line after the range line,
// and the atom of that species.
const std::vector<testing::Template_Edit>& boron11_edits() {
  static const std::vector<testing::Template_Edit> edits = {
      {"one species listed for the pattern (Nsc 1)",
       "   3   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
       "   3   7   0   0   1   0   0   0   0   0   0   0   0   0\n"},
      {"its line: name, scattering length (real, imaginary; 10^-12 cm), 0",
       "!\n       0    !Number of refined parameters\n",
       "!\nB11    0.66500    0.00000   0\n!\n       0    !Number of refined parameters\n"},
      {"the boron atom of that species",
       "B      B      0.19960", "B      B11    0.19960"},
  };
  return edits;
}

// A run of the console program on the control file, with a data file of
// the range's points (a calculation reads only its abscissae): the
// listing.
std::string listing_of(const std::string& pcr) {
  Scratch_Folder dir;
  std::string data = "XYDATA\n!\n!\n!\n!\n!\n";
  char l[40];
  for (int i = 0; i <= 2800; ++i) {
    std::snprintf(l, sizeof l, "%9.3f   0.0\n", 10.0 + 0.05 * i);
    data += l;
  }
  dir.write("lab6.dat", data);
  dir.write("lab6.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"lab6"});
  EXPECT_EQ(o.status, 0) << o.screen;
  return dir.read("lab6.out");
}

// Icalc of the first `n` reflections of the listing's table, by their
// indices "h k l".
std::vector<std::pair<std::string, double>> intensities(const std::string& listing, std::size_t n) {
  std::vector<std::pair<std::string, double>> out;
  bool in_table = false;
  for (const std::string& l : Lines_Of(listing)) {
    if (l.find("   No.  Code     H   K   L  Mult") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream w(l);
    std::vector<double> f;
    for (double x; w >> x;) f.push_back(x);
    if (f.size() < 9) continue;
    char hkl[32];
    std::snprintf(hkl, sizeof hkl, "%.0f %.0f %.0f", f[2], f[3], f[4]);
    out.emplace_back(hkl, f[8]);
    if (out.size() == n) break;
  }
  return out;
}

// The listing's lines of the scattering length of boron 11, and the
// intensities of the first reflections with the natural length and with
// boron 11's: the atom takes the listed length, and the 100 reflection
// changes as its structure factor worked out by hand says.
TEST(UserGuide, AnIsotopeTakesTheLengthGivenInTheControlFile) {
  std::string pcr = kLaB6;
  const std::string natural = listing_of(pcr);
  const std::string shown = testing::Apply_Template_Edits(pcr, boron11_edits());
  Expect_Guide_Block("isotope-edits", Fenced(shown));
  const std::string b11 = listing_of(pcr);
  std::string lines;
  const std::vector<std::string> ls = Lines_Of(b11);
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i].find("Scattering lengths (real & imaginary parts)") != std::string::npos) lines = ls[i] + "\n" + ls[i + 1] + "\n";
  EXPECT_NE(lines.find("For B11   0.665000  0.000000"), std::string::npos) << b11;
  Expect_Guide_Block("isotope-listing", Fenced(lines));
  // The natural boron of the element table, as its listing shows it.
  std::string table_b;
  for (const std::string& l : Lines_Of(natural))
    if (l.rfind(" B    ", 0) == 0) table_b = l;
  ASSERT_FALSE(table_b.empty()) << natural;
  const auto with_natural = intensities(natural, 5), with_b11 = intensities(b11, 5);
  ASSERT_EQ(with_natural.size(), 5u);
  ASSERT_EQ(with_b11.size(), 5u);
  std::string table = "| reflection | Icalc, boron of the element table (`" + testing::Trimmed(table_b) +
                      "`) | Icalc, `B11` 0.665 |\n|---|---:|---:|\n";
  char row[120];
  for (std::size_t k = 0; k < with_b11.size(); ++k) {
    EXPECT_EQ(with_natural[k].first, with_b11[k].first);
    std::snprintf(row, sizeof row, "| %s | %.1f | %.1f |\n", with_b11[k].first.c_str(), with_natural[k].second,
                  with_b11[k].second);
    table += row;
  }
  table.pop_back();
  Expect_Guide_Block("isotope-intensities", table);
  // The 100 reflection by hand: the six borons at (±x, 1/2, 1/2) and their
  // cyclic copies add 2 cos(2 pi x) - 4 times b, against lanthanum's b at the
  // origin, each with its Debye-Waller factor at s = 1/(2a).
  const double a = 4.1569, x = 0.1996, s2 = 1.0 / (4.0 * a * a);
  auto f100 = [&](double b) {
    return 0.8240 * std::exp(-0.25 * s2) + b * std::exp(-0.30 * s2) * (2.0 * std::cos(2.0 * M_PI * x) - 4.0);
  };
  const double ratio = std::pow(f100(0.665) / f100(0.530), 2.0);
  EXPECT_NEAR(with_b11[0].second / with_natural[0].second, ratio, 0.005 * ratio);
}

}  // namespace
}  // namespace engine::console
