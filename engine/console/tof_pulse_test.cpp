// The time-of-flight example run by the console program with the two pulses
// joined at a cross-over (profile code 10): rise and decay terms that leave
// a reflection without a positive, finite alpha or beta are refused before
// any cycle, naming the control file's lines of the terms; terms that keep
// them positive run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

// The line number (1-based) of the first line of `text` that begins with
// `start`; 0 when none does.
int line_of(const std::string& text, const std::string& start) {
  int n = 1;
  for (std::size_t at = 0; at < text.size(); ++n) {
    if (text.compare(at, start.size(), start) == 0) return n;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The example with profile code 10: the cross-over line (Zerot Dtt1t Dtt2t
// x-cross Width) after the zero line, the thermal terms (alph0t beta0t
// alph1t beta1t) after the phase's shape line.
std::string code_10(const std::string& pcr, const std::string& crossover, const std::string& thermal) {
  std::string t = pcr;
  replace(t, "  -1   9   0   0   0   0   0   0   0   0   1", "  -1  10   0   0   0   0   0   0   0   0   1");
  replace(t, "   0   9   -1      0      0", "   0  10   -1      0      0");
  const std::string zero = "     0.000   11.00  7450.000    0.00    -2.000    0.00   145.000  0.00   0\n";
  replace(t, zero, zero + crossover + "\n      0.00      0.00      0.00      0.00      0.00\n");
  replace(t, "!Additional shape parameters\n",
          "!     alph0t      beta0t      alph1t      beta1t\n" + thermal +
              "\n       0.00       0.00       0.00       0.00\n!Additional shape parameters\n");
  return t;
}

TEST(PulseConstants, TermsThatLeaveNoPositiveRiseOrDecayAreRefusedByLine) {
  struct Case {
    const char* what;
    std::string crossover, thermal;
    std::vector<std::string> messages;  // beside the lines of the terms
  };
  const std::vector<Case> cases = {
      // The cross-over weight vanishes at the long d: nothing is left of
      // the epithermal widths there, and the thermal ones are 0.
      {"thermal terms of 0",
       "     0.000  7450.000    -2.000     1.000    20.000",
       "   0.000000   0.000000   0.000000   0.000000",
       {" => Value out of range: the rise constant alpha = 1/(n (alph0 + alph1 d) + (1 - n) (alph0t - alph1t/d))"
        " of phase 1 in pattern 1 at the reflection ",
        "(alph0 alph1: tof.pcr line ", "= inf"}},
      // A thermal decay width below 0 where the thermal pulse dominates.
      {"a thermal decay width below 0",
       "     0.000  7450.000    -2.000     2.000     1.000",
       "   0.000000   0.000000   0.000000   0.004000",
       {" => Value out of range: the decay constant beta = 1/(n (beta0 + beta1 d) + (1 - n) (beta0t - beta1t/d))"
        " of phase 1 in pattern 1 at the reflection ",
        "(beta0 beta1: tof.pcr line "}},
  };
  const fs::path src = testing::Examples_Folder() / "tof";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch_Folder dir;
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
    // Nothing refined: one cycle of calculation, whose agreement factors
    // such terms made infinite or not a number.
    std::string pcr = code_10(dir.read("tof.pcr"), k.crossover, k.thermal);
    replace(pcr, "      27    !Number", "       0    !Number");
    dir.write("tof.pcr", pcr);
    const int shape = line_of(pcr, "   0.000000   0.000000    0.000000    0.030000");
    const int thermal = line_of(pcr, k.thermal);
    ASSERT_GT(shape, 0);
    ASSERT_GT(thermal, shape);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
    EXPECT_NE(o.status, 0);
    std::vector<std::string> messages = k.messages;
    messages.push_back(": tof.pcr line " + std::to_string(shape) + ", ");
    messages.push_back(": tof.pcr line " + std::to_string(thermal) + ")");
    for (const std::string& m : messages) EXPECT_NE(o.screen.find(m), std::string::npos) << m << "\n" << o.screen;
    EXPECT_EQ(o.screen.find("CYCLE:"), std::string::npos);
    EXPECT_EQ(dir.read("tof.pcr"), pcr);
  }
  // Thermal terms that keep every width above 0 refine.
  Scratch_Folder dir;
  for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
  dir.write("tof.pcr", code_10(dir.read("tof.pcr"), "     0.000  7450.000    -2.000     1.000     0.200",
                               "   1.000000   0.030000   0.000000   0.000000"));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
}

}  // namespace
}  // namespace engine::console
