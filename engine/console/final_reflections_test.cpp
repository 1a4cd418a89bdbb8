// The reflections of the end of a run after their widths or asymmetry moved
// during it: the final Iobs, the R factors of the summary and the CIF are
// those of the last cycle's values, on a pattern made by the console
// program's calculation mode (testdata/broad_minor_phase.pcr) and on the
// measured magnetic pattern of the shared reference files (skipped without
// them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/fixture_patterns_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

void edit(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The value after `key` in the last block of the screen that names phase k
// (" => Phase:       k").
double last_cycle_value(const std::string& screen, int k, const std::string& key) {
  char phase[40];
  std::snprintf(phase, sizeof phase, " => Phase: %7d\n", k);
  const std::size_t at = screen.rfind(phase);
  if (at == std::string::npos) return -1.0;
  const std::size_t v = screen.find(key, at);
  return v == std::string::npos ? -1.0 : std::stod(screen.substr(v + key.size()));
}

// The value after the n-th (from 0) `key` of a text.
double nth_value(const std::string& text, const std::string& key, int n) {
  std::size_t at = text.find(key);
  for (int k = 0; k < n && at != std::string::npos; ++k) at = text.find(key, at + 1);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size()));
}

// Icalc, Iobs and sigma of reflection (h k l) in the end-of-run table of
// phase k of the listing (No., Code, h, k, l, Mult, Hw, 2theta, Icalc,
// Iobs, Sigma, ... for the profile code 7): the first such row after the
// last banner of the phase.
struct Row {
  double icalc = -1, iobs = -1, sigma = -1;
};
Row final_row(const std::string& listing, int phase, int h, int k, int l) {
  char banner[40];
  std::snprintf(banner, sizeof banner, " Phase No: %3d Phase name: ", phase);
  const std::size_t at = listing.rfind(banner);
  if (at == std::string::npos) return {};
  std::istringstream in(listing.substr(at));
  for (std::string line; std::getline(in, line);) {
    std::istringstream v(line);
    int no = 0, code = 0, hh = 0, kk = 0, ll = 0, mult = 0;
    double hw = 0, x = 0;
    Row r;
    if (v >> no >> code >> hh >> kk >> ll >> mult >> hw >> x >> r.icalc >> r.iobs >> r.sigma && hh == h && kk == k &&
        ll == l)
      return r;
  }
  return {};
}

// testdata/broad_minor_phase.pcr: a sharp cubic phase whose (100) at 23
// degrees is the pattern's lowest reflection, beside a broad, weak phase
// whose reflections reach the whole range; the pattern is the calculation
// mode's at the sharp phase's true W (0.04) with counting noise.  Refined
// from W 0.0005 with the reflections ordered at the first cycle only (Ias
// 0), the (100)'s window of Wdt widths grows to points that its window of
// the first cycle did not reach, where the calculated sum holds only the
// broad phase's far tails: the final Iobs, the summary's Bragg R and the
// CIF's R_I are those of the last cycle.  (The end of the run shared the
// counts of those points by the ratio to those tails: (100) ended with Iobs
// 32,270 for Icalc 6,715, the summary's and the CIF's R 47.5 where the last
// cycle said 0.21.)
TEST(FinalReflections, WidthsThatGrowKeepTheLastCyclesShares) {
  const std::string start = Read_Text(fs::path(QUORVANE_TESTDATA) / "broad_minor_phase.pcr");
  Scratch_Folder dir;
  ASSERT_TRUE(testing::Write_Broad_Minor_Phase_Pattern(dir.path, start));
  dir.write("broad.pcr", start);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"broad"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const double screen_r = last_cycle_value(o.screen, 1, "Bragg R-factor:");
  ASSERT_GT(screen_r, 0.0) << o.screen;
  EXPECT_LT(screen_r, 1.0);
  const std::string summary = dir.read("broad.sum"), cif = dir.read("broad.cif");
  EXPECT_NEAR(nth_value(summary, " => Bragg R-factor:", 0), screen_r, 0.1 * screen_r) << summary;
  EXPECT_NEAR(nth_value(cif, "_refine_ls_R_I_factor", 0), screen_r, 0.1 * screen_r);
  const Row r = final_row(dir.read("broad.out"), 1, 1, 0, 0);
  ASSERT_GT(r.icalc, 1000.0);
  EXPECT_LT(std::fabs(r.iobs - r.icalc), 3.0 * r.sigma + 0.01 * r.icalc) << r.iobs << " for " << r.icalc;
  EXPECT_LT(r.sigma, 0.01 * r.icalc);
}

// The measured LaMnO3 pattern at 50 K with its control file (the nuclear
// and the magnetic phase, S_L and D_L refined by one codeword from 0.04 and
// 0.03; NCY 5), read in place: the (010) magnetic reflection at 11.5
// degrees, the pattern's lowest, ends with an Iobs within three deviations
// of its Icalc, its F^2(obs) in the magnetic phase's reflection file near
// its F^2(calc), and the magnetic R of the summary and of the CIF is the
// last cycle's.  (It ended with Iobs 4,061.5 (sigma 7,552) for Icalc 1,418,
// F^2(obs) 38.2 for 13.4, and an R of 50.0 where the last cycle said 6.62.)
TEST(FinalReflections, MeasuredMagneticPatternAfterTheAsymmetryMoved) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/magnetic/LaMnO3_50k.gsas");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/magnetic/LaMnO3_50k.gsas is not there";
  const fs::path folder = fs::path(data).parent_path();
  std::string pcr = Read_Text(folder / "lamno3_asymmetry.pcr");
  edit(pcr, "\nLaMnO3_50k.gsas", "\n" + data);
  edit(pcr, "\n 20  0.02", "\n  5  0.02");
  edit(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1");
  Scratch_Folder dir;
  dir.write("lamno3.pcr", pcr);
  dir.write("quorvane.dim", Read_Text(folder / "quorvane.dim"));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"lamno3"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const double screen_r = last_cycle_value(o.screen, 2, "Magnetic R-factor:");
  ASSERT_GT(screen_r, 0.0) << o.screen;
  EXPECT_LT(screen_r, 8.0);
  EXPECT_NEAR(nth_value(dir.read("lamno3.sum"), " => Magnetic R-factor:", 0), screen_r, 0.05 * screen_r);
  EXPECT_NEAR(nth_value(dir.read("lamno3.cif"), "_refine_ls_R_I_factor", 1), screen_r, 0.05 * screen_r);
  const Row r = final_row(dir.read("lamno3.out"), 2, 0, 1, 0);
  ASSERT_GT(r.icalc, 1000.0);
  EXPECT_LT(std::fabs(r.iobs - r.icalc), 3.0 * r.sigma) << r.iobs << " (" << r.sigma << ") for " << r.icalc;
  EXPECT_LT(r.sigma, 0.05 * r.icalc);
  // The magnetic phase's reflection file: h k l, multiplicity, F^2(obs),
  // F^2(calc).
  std::istringstream hkl(dir.read("lamno32.hkl"));
  bool found = false;
  for (std::string line; std::getline(hkl, line);) {
    std::istringstream v(line);
    int h = 0, k = 0, l = 0, m = 0;
    double obs = 0, calc = 0;
    if (!(v >> h >> k >> l >> m >> obs >> calc) || h != 0 || k != 1 || l != 0) continue;
    found = true;
    EXPECT_NEAR(obs, calc, 0.15 * calc) << line;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace engine::console
