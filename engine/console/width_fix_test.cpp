// Widths that come out negative in a refinement, run by the console program
// on the time-of-flight example with a Sig-0 that makes the Gaussian
// variance of the short-d reflections negative: the calculation fixes them
// at 1e-10 and goes on; the listing gives a line for every reflection fixed
// and, once per pattern and cycle, the number of reflections and the terms
// and parameters that make the variance negative, and a run that converges
// so says it in the summary.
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

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(WidthFixes, NegativeGaussianVarianceIsReportedOncePerCycle) {
  Scratch_Folder dir;
  const fs::path src = testing::Examples_Folder() / "tof";
  for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
  std::string pcr = dir.read("tof.pcr");
  const std::string widths = "     0.7000    50.0000     2.0000";
  ASSERT_NE(pcr.find(widths), std::string::npos);
  pcr.replace(pcr.find(widths), widths.size(), "     0.7000    50.0000   -30.0000");
  dir.write("tof.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
  const int status = o.status;
  const std::string& screen = o.screen;
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = dir.read("tof.out"), summary = dir.read("tof.sum");
  const int cycles = count_of(screen, " ===================>>> CYCLE:");
  ASSERT_GT(cycles, 1);
  // A line for every reflection fixed, which the cycle's warning points to.
  const std::size_t line = listing.find(" => Square of Gaussian-FWHM <0 :");
  ASSERT_NE(line, std::string::npos) << listing.substr(0, 3000);
  const std::string first = listing.substr(line, listing.find('\n', line) - line);
  EXPECT_NE(first.find(" for phase no.   1 at TOF:"), std::string::npos) << first;
  EXPECT_EQ(first.substr(first.size() - 21), " Fixing to HG=1.0e-10") << first;
  EXPECT_GE(count_of(listing, " for phase no.   1 at TOF:"), cycles);
  // Beside them, at most one report a cycle, each with its count; the last
  // one of the last cycle.
  for (int cycle = 1; cycle <= cycles; ++cycle)
    EXPECT_LE(count_of(listing, " reflections of pattern 1 in cycle " + std::to_string(cycle) + " ("), 1) << cycle;
  const std::size_t last = listing.rfind(" => Square of Gaussian-FWHM <0 at ");
  ASSERT_NE(last, std::string::npos);
  const std::string report = listing.substr(last, listing.find('\n', listing.find("made negative by", last)) - last);
  EXPECT_NE(report.find(" reflections of pattern 1 in cycle " + std::to_string(cycles) + " (TOF "), std::string::npos)
      << report;
  EXPECT_NE(report.find("Fixing to HG=1.0e-10"), std::string::npos) << report;
  EXPECT_NE(report.find("is the sum of: Sig-2*d^4 "), std::string::npos) << report;
  EXPECT_NE(report.find("Sig-0 -30"), std::string::npos) << report;
  EXPECT_NE(report.find("made negative by: "), std::string::npos) << report;
  EXPECT_NE(report.find("Sig-0 = -30"), std::string::npos) << report;
  // Converged, and the summary says with what.
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos);
  for (const std::string& text : {screen, listing, summary})
    EXPECT_NE(text.find(" => Convergence reached with negative Gaussian widths fixed at 1e-10 at "), std::string::npos)
        << text.substr(0, 2000);
  EXPECT_NE(summary.find(" reflections of pattern 1 in the last cycle: the fit is not sound there"), std::string::npos);
}

}  // namespace
}  // namespace engine::console
