// Places kept at a bound by the shifts, and the end of the cycles, through
// the console program on the simulated corundum pattern (testdata/axial.*:
// made with X = 0, refined from a start away from its values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

struct Axial_File_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  // The control file with each pair (text, replacement) replaced once.
  explicit Axial_File_Run(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "axial.pcr");
    for (const auto& [from, to] : changes) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial.dat", dir.path / "axial.dat");
    dir.write("axial.pcr", pcr);
    o = testing::Run_Console(dir.folder(), {"axial"});
  }
  double chi2() const {
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    const std::size_t at = o.screen.rfind(key);
    return at == std::string::npos ? 1e9 : std::stod(o.screen.substr(at + key.size()));
  }
};

const std::pair<std::string, std::string> free_x{
    "     61.000     71.000     81.000      0.000     91.000", "     61.000     71.000     81.000    161.000     91.000"};
const std::pair<std::string, std::string> sixteen{"      15    !Number", "      16    !Number"};

// X freed from 0 on a pattern made with X = 0: the shifts ask for X below 0
// from the first cycle.  X goes half-way to 0 (held there when it is at its
// bound), its multiplier is kept and the other shifts follow its step, so
// the run ends where X fixed at 0 ends and the written codeword is the
// user's.  (Set to 0.0001 with its multiplier halved each cycle, X was
// written back as 160.000, while the other shifts went where X's full step
// would have taken them: chi-square 4.48 under "Convergence reached",
// against 3.19 with X fixed.)
TEST(Bounds, APlaceAtItsBoundKeepsItsMultiplierAndLeavesTheOthersAtTheirMinimum) {
  Axial_File_Run fixed({});
  ASSERT_EQ(fixed.o.status, 0) << fixed.o.screen;
  Axial_File_Run freed({free_x, sixteen});
  ASSERT_EQ(freed.o.status, 0) << freed.o.screen;
  EXPECT_NE(freed.o.screen.find("Convergence reached"), std::string::npos) << freed.o.screen;
  EXPECT_LT(freed.chi2(), 1.005 * fixed.chi2());
  // One line for each bound met, which says what was done: X freed from 0
  // is set to 0.0001 at the first cycle, then goes half-way to 0.  (The
  // older rule's warning, "fixed to 0.0001: Multiplier divided by 2", came
  // first and a second line said the opposite.)
  const std::string warning = " WARNING, X-tan_ph1_pat1: the shift asks for ";
  const std::size_t at = freed.o.screen.find(warning);
  ASSERT_NE(at, std::string::npos) << freed.o.screen;
  const std::string first = freed.o.screen.substr(at, freed.o.screen.find('\n', at) - at);
  EXPECT_NE(first.find(", below its bound 0; its value before the cycle, 0, is at the bound, so it is set to 0.0001"
                       " (its multiplier kept)"),
            std::string::npos)
      << first;
  const std::size_t half = freed.o.screen.find(", below its bound 0; it goes half-way there from its value before the"
                                               " cycle, ");
  ASSERT_NE(half, std::string::npos) << freed.o.screen;
  EXPECT_EQ(freed.o.screen.compare(freed.o.screen.find('\n', half) - 22, 22, " (its multiplier kept)"), 0);
  EXPECT_EQ(freed.o.screen.find("Multiplier divided by 2"), std::string::npos);
  EXPECT_EQ(freed.o.screen.find("fixed to"), std::string::npos);
  EXPECT_NE(freed.dir.read("axial.out").find(first), std::string::npos);
  // The codewords written back are the user's.
  const std::string written = freed.dir.read("axial.pcr");
  EXPECT_NE(written.find("     61.000     71.000     81.000    161.000     91.000"), std::string::npos) << written;
}

// The bundled control file on the measured PbSO4 X-ray pattern (PBSO4.XRA
// of the shared reference files, read where it is; skipped without them),
// with the microabsorption line: Tau fixed at 3, P0 at 0, Cp freed from 0.1.
// The data ask for Cp below 0 at every cycle: Cp goes half-way to 0 and the
// other shifts follow the step it takes, so the run ends where the same file
// without microabsorption ends (chi-square 4.44).  (The other shifts followed
// the step Cp did not take: "Convergence reached" at 5.27.)
TEST(Bounds, TheMicroabsorptionBoundLeavesTheOthersAtTheirMinimum) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.XRA");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.XRA is not there";
  auto run = [&](bool microabsorption, Scratch_Folder& dir) {
    std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
                                "pbso4" / "pbso4.pcr");
    auto edit = [&](const std::string& from, const std::string& to) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    edit("\npbso4.dat\n", "\nPBSO4.XRA\n");
    edit("   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  12   0   0   0");
    edit("    10.0000   0.020000   120.0000", "    10.0000   0.025000   160.0000");
    if (microabsorption) {
      edit("  0.00000   11.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n",
           "  0.00000   11.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   1\n!\n"
           "! Microabsorption coefficients for Pattern#  1\n!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n"
           "  0.0000    0.00  0.1000  301.00  3.0000    0.00\n");
      edit("      29    !Number", "      30    !Number");
    }
    fs::copy_file(data, dir.path / "PBSO4.XRA");
    dir.write("pbso4.pcr", pcr);
    return testing::Run_Console(dir.folder(), {"pbso4"});
  };
  auto chi2 = [](const std::string& screen) {
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    const std::size_t at = screen.rfind(key);
    return at == std::string::npos ? 1e9 : std::stod(screen.substr(at + key.size()));
  };
  Scratch_Folder without_dir, with_dir;
  const testing::Console_Outcome without = run(false, without_dir);
  ASSERT_EQ(without.status, 0) << without.screen;
  const testing::Console_Outcome with = run(true, with_dir);
  ASSERT_EQ(with.status, 0) << with.screen;
  EXPECT_NE(with.screen.find("Convergence reached"), std::string::npos) << with.screen;
  EXPECT_NE(with.screen.find(", below its bound 0; it goes half-way there from its value before the cycle, 0.1, to"
                             " 0.05 (its multiplier kept)\n"),
            std::string::npos)
      << with.screen;
  EXPECT_NE(with.screen.find(" WARNING, Cp_mabs_pat1: the shift asks for -"), std::string::npos);
  EXPECT_LT(chi2(with.screen), 1.002 * chi2(without.screen));
  // The codeword written back is the user's.
  EXPECT_NE(with_dir.read("pbso4.pcr").find("  301.00  3.0000    0.00"), std::string::npos);
}

// The cycles ended by their limit before converging are said so, with the
// last change of the chi-square; a run that converges does not say it.
TEST(Bounds, TheCycleLimitIsSaidWhenTheCyclesHaveNotConverged) {
  const std::pair<std::string, std::string> three{"\n  20  0.10", "\n   3  0.10"};
  Axial_File_Run limited({three});
  ASSERT_EQ(limited.o.status, 0) << limited.o.screen;
  EXPECT_NE(limited.o.screen.find(" => Convergence not reached: the cycle limit (NCY = 3) ended the cycles; the last"
                                  " cycle changed the \"Global user-weigthed Chi2 (Bragg contrib.)\" from "),
            std::string::npos)
      << limited.o.screen;
  Axial_File_Run converged({});
  EXPECT_NE(converged.o.screen.find("Convergence reached"), std::string::npos);
  EXPECT_EQ(converged.o.screen.find("Convergence not reached"), std::string::npos);
}

// Values far out of their usual ranges in every kind of field of the cycle
// report (an atom's coordinates out of the cell, a background of 10^7, an
// orientation and asymmetry parameters of -1234.5678 and 1234.5678, S_L at
// 585 and D_L at 12345.678 where AsyLim 0 keeps them from any peak), one
// cycle: the listing, the summary and the written control file hold every
// value, none as asterisks and none run into the digits of another.
// (The listing and the summary printed "**********" for the orientation,
// asymmetry and ratios.)
TEST(Bounds, ExtremeValuesKeepTheirFieldsApart) {
  Axial_File_Run r({{"\n  20  0.10", "\n   1  0.10"},
                    {"   90.00    0.0000  0.0000", "    0.00    0.0000  0.0000"},
                    {"     360.000       0.000       0.000", " 12345678.000       0.000       0.000"},
                    {"Al     Al     0.00000  0.00000  0.34816", "Al     Al     0.00000  0.00000 123.34816"},
                    {"O      O      0.31024", "O      O   -123.68976"},
                    {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.03800  0.01300",
                     "-1234.5678  1.00000 1234.5678 -999.9999  0.00000  0.00000 585.00000 12345.678"}});
  ASSERT_EQ(r.o.status, 0) << r.o.screen;
  auto part = [](const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? std::string() : text.substr(at);
  };
  const std::string listing = part(r.dir.read("axial.out"), " ==> CONDITIONS OF THIS RUN");
  const std::string summary = part(r.dir.read("axial.sum"), " => Phase No.");
  for (const auto& [name, text] : {std::pair<const char*, std::string>{"listing", listing},
                                   {"summary", summary},
                                   {"control file", r.dir.read("axial.pcr")}}) {
    SCOPED_TRACE(name);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find("****"), std::string::npos) << line;
      std::istringstream words(line);
      // Two numbers run together make one word with two decimal points (a
      // minus sign after a digit starts a value that keeps its columns).
      for (std::string w; words >> w;) {
        if (w.find_first_not_of("0123456789.+-E") != std::string::npos) continue;
        for (std::size_t i = 1; i < w.size(); ++i)
          if (w[i] == '-' && std::isdigit(static_cast<unsigned char>(w[i - 1]))) w[i] = ' ';
        std::istringstream values(w);
        for (std::string v; values >> v;) EXPECT_LE(std::count(v.begin(), v.end(), '.'), 1) << line;
      }
    }
  }
  EXPECT_NE(listing.find("  585.000000"), std::string::npos);
  EXPECT_NE(listing.find(" 12345.677"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" -1234.56"), std::string::npos);
  EXPECT_NE(summary.find(" -1234.56"), std::string::npos) << summary;
}

}  // namespace
}  // namespace engine::console
