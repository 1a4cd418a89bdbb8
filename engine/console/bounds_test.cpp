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
  // The warning of the bound, then what was done in its place.
  const std::string warning = " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2\n";
  const std::size_t at = freed.o.screen.find(warning);
  ASSERT_NE(at, std::string::npos) << freed.o.screen;
  const std::string next = freed.o.screen.substr(at + warning.size(), freed.o.screen.find('\n', at + warning.size()) - at - warning.size());
  EXPECT_NE(next.find("X-tan_ph1_pat1 is held at its bound: set to 0.0001, as the shift asks for a value below 0, its"
                      " multiplier 1 kept (not divided by 2)"),
            std::string::npos)
      << next;
  EXPECT_NE(freed.o.screen.find("    X-tan_ph1_pat1 goes half-way to its bound 0 instead, to "), std::string::npos);
  EXPECT_NE(freed.dir.read("axial.out").find(warning), std::string::npos);
  // The codewords written back are the user's.
  const std::string written = freed.dir.read("axial.pcr");
  EXPECT_NE(written.find("     61.000     71.000     81.000    161.000     91.000"), std::string::npos) << written;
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
