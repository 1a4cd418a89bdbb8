// The user's guide on the two Bragg R factors of one fit (docs/user-guide.md,
// section 21): the screen's of the last cycle against the summary's, on the
// bundled X-ray example refined by the console program, on its start with
// nothing refined, and on that start with the top of the pattern excluded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/model/places.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/free_format.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;

fs::path example_folder() { return testing::Examples_Folder() / "pbso4"; }

// The Bragg and RF factors of phase 1 as the screen gives them after the
// last cycle and as the summary gives them at the end, with the CIF's.
struct Two_Factors {
  double screen_rb = -1.0, screen_rf = -1.0, summary_rb = -1.0, summary_rf = -1.0, cif_rb = -1.0, pcr_rb = -1.0;
  std::string screen_text, summary_text, summary_rb_text, summary_rf_text;
};

// The number after `key` as the file prints it.
std::string printed_after(const std::string& text, std::size_t at, const std::string& key) {
  const std::size_t k = text.find(key, at);
  if (k == std::string::npos) return "?";
  std::istringstream w(text.substr(k + key.size(), 40));
  std::string v;
  w >> v;
  return v;
}

double value_after(const std::string& text, std::size_t at, const std::string& key) {
  const std::size_t k = text.find(key, at);
  return k == std::string::npos ? -1.0 : std::stod(text.substr(k + key.size(), 40));
}

// A run of the console program on `pcr` beside the bundled pattern: the
// factors of the screen, the summary, the CIF and the control file written
// back.
Two_Factors factors_of(const std::string& pcr) {
  Scratch_Folder dir;
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
  Two_Factors f;
  const std::size_t s = o.screen.rfind("=>    Bragg R-factor:");
  if (s != std::string::npos) {
    f.screen_rb = value_after(o.screen, s, "Bragg R-factor:");
    f.screen_rf = value_after(o.screen, s, "RF-factor     :");
    f.screen_text = o.screen.substr(o.screen.rfind('\n', s) + 1, o.screen.find('\n', o.screen.find("RF-factor", s)) -
                                                                      o.screen.rfind('\n', s));
  }
  const std::string sum = dir.read("pbso4.sum");
  const std::size_t m = sum.find(" => Bragg R-factor:");
  if (m != std::string::npos) {
    f.summary_rb = value_after(sum, m, "Bragg R-factor:");
    f.summary_rf = value_after(sum, m, "Rf-factor=");
    f.summary_rb_text = printed_after(sum, m, "Bragg R-factor:");
    f.summary_rf_text = printed_after(sum, m, "Rf-factor=");
    f.summary_text = sum.substr(m, sum.find('\n', sum.find("Rf-factor=", m)) - m + 1);
  }
  const std::string cif = dir.read("pbso4.cif");
  const std::size_t c = cif.find("_refine_ls_R_I_factor");
  if (c != std::string::npos) f.cif_rb = value_after(cif, c, "_refine_ls_R_I_factor");
  const std::string written = dir.read("pbso4.pcr");
  const std::size_t w = written.find("Current R_Bragg for Pattern#  1:");
  if (w != std::string::npos) f.pcr_rb = value_after(written, w, "Current R_Bragg for Pattern#  1:");
  return f;
}

// The example's control file with Rpa -1 (a CIF written); for `start` read
// by the engine's reader and written back with one cycle and every codeword
// 0, and with the points from `excluded` degrees up excluded.
std::string example_control_file(bool start, const char* excluded = nullptr) {
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  pcr = testing::With_Field(pcr, static_cast<int>(testing::Line_Of(pcr, "!Mat Pcr")) + 1, 3, "-1");
  if (!start) return pcr;
  Scratch_Folder dir;
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  run::testing::Captured_Context c;
  c.rc.Work_Folder = dir.folder();
  c.rc.Code = "pbso4";
  Install_Engine_Services(c.rc);
  control::Read_PCR_Text(c.rc, pcr);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << c.text();
  model::PCR_Model& m = c.rc.Model;
  model::For_All_Places_Name_Order(m, [](const model::Place& p) {
    if (p.code != nullptr) *p.code = 0.0f;
    return true;
  });
  m.NPARAM = 0;
  m.NCY = 1;
  if (excluded != nullptr) {
    model::Pattern_Record& pat = m.pattern(1);
    pat.Nex = 1;
    pat.Excluded = {{std::stof(excluded), 180.0f}};
  }
  return control::Write_PCR_Text(c.rc);
}

// Section 21: the screen's last Bragg R factor is that of the last cycle's
// calculated pattern over every reflection that reaches the pattern; the
// summary's (and the CIF's) is made after the cycles from the final values
// over the reflections up to the last point.  At the same values (one cycle
// that refines nothing) the two differ by the reflections beyond the last
// point alone: with the top of the pattern excluded, which takes them out
// of both, they agree.
TEST(UserGuide, TheScreenAndTheSummaryBraggRFactors) {
  const Two_Factors fit = factors_of(example_control_file(false));
  const Two_Factors start = factors_of(example_control_file(true));
  const Two_Factors cut = factors_of(example_control_file(true, "118.00"));
  EXPECT_NEAR(fit.cif_rb, fit.summary_rb, 5e-4 * fit.summary_rb + 1e-3);
  for (const Two_Factors* f : {&fit, &start, &cut}) {
    EXPECT_GT(f->screen_rb, 0.0);
    EXPECT_GT(f->summary_rb, 0.0);
  }
  // The summary prints three significant digits, the CIF four decimals.
  EXPECT_GT(std::fabs(start.screen_rb - start.cif_rb), 0.1);
  EXPECT_NEAR(cut.screen_rb, cut.cif_rb, 2e-4);
  EXPECT_NEAR(cut.screen_rf, cut.summary_rf, 0.0025 * cut.summary_rf);
  // The control file written back keeps the screen's.
  EXPECT_NEAR(start.pcr_rb, start.screen_rb, 0.005);
  Expect_Guide_Block("bragg-r-screen", testing::Fenced(fit.screen_text));
  Expect_Guide_Block("bragg-r-summary", testing::Fenced(fit.summary_text));
  std::string table =
      "| run | screen, last cycle: Bragg R, RF | control file written back: `Current R_Bragg` | summary: Bragg R, Rf | "
      "CIF: `_refine_ls_R_I_factor` |\n"
      "|---|---:|---:|---:|---:|\n";
  char row[200];
  const std::pair<const char*, const Two_Factors*> rows[] = {
      {"the example, refined", &fit},
      {"the example's start, one cycle refining nothing", &start},
      {"the same, 118–180° excluded", &cut},
  };
  for (const auto& [what, f] : rows) {
    std::snprintf(row, sizeof row, "| %s | %.4f, %.4f | %.2f | %s, %s | %.4f |\n", what, f->screen_rb, f->screen_rf,
                  f->pcr_rb, f->summary_rb_text.c_str(), f->summary_rf_text.c_str(), f->cif_rb);
    table += row;
  }
  table.pop_back();
  Expect_Guide_Block("bragg-r-runs", table);
}

// The global chi-square of the X-ray and the time-of-flight pattern refined
// together (section 12's joint.pcr): the mean of the patterns' S / (N - P')
// weighted by their W_PAT, as weights 1 1 and 3 1 give it.
struct Joint_Figures {
  double global = -1;
  double pattern[2] = {-1, -1};
};
Joint_Figures joint_figures(const std::string& weights) {
  Scratch_Folder dir;
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "joint.pcr");
  const std::string w = "W_PAT   1.000 1.000\n";
  EXPECT_NE(pcr.find(w), std::string::npos);
  pcr.replace(pcr.find(w), w.size(), weights);
  dir.write("joint.pcr", pcr);
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  fs::copy_file(testing::Examples_Folder() / "tof" / "tof.dat", dir.path / "tof.dat");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"joint"});
  EXPECT_EQ(o.status, 0) << o.screen;
  Joint_Figures f;
  const std::string sum = dir.read("joint.sum");
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.):";
  f.global = value_after(o.screen, o.screen.rfind(key), key);
  for (int n = 1; n <= 2; ++n) {
    const std::string head = " FOR PATTERN:  " + std::to_string(n);
    const std::size_t all = sum.rfind("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS" + head);
    const std::size_t bragg = sum.rfind("RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS" + head);
    EXPECT_TRUE(all != std::string::npos && bragg != std::string::npos);
    if (all == std::string::npos || bragg == std::string::npos) continue;
    const double s = value_after(sum, all, "Chi2:") * value_after(sum, all, "N-P+C:");
    f.pattern[n - 1] = s / value_after(sum, bragg, "N-P+C:");
  }
  return f;
}

TEST(UserGuide, TheGlobalChi2OfSeveralPatternsIsTheirWeightedMean) {
  const Joint_Figures even = joint_figures("W_PAT   1.000 1.000\n"), three = joint_figures("W_PAT   3.000 1.000\n");
  // The screen's line prints four decimals; the summary's figures give the
  // patterns' to a few in 10^4.
  EXPECT_NEAR(even.global, (even.pattern[0] + even.pattern[1]) / 2.0, 2e-3);
  EXPECT_NEAR(three.global, (3.0 * three.pattern[0] + three.pattern[1]) / 4.0, 2e-3);
  char sentence[600];
  std::snprintf(sentence, sizeof sentence,
                "The two patterns of section 12 (the X-ray example and the time-of-flight bank) end with S / (N − P) "
                "%.4f and %.4f, and the last line at %.4f, their mean; with `W_PAT   3.000 1.000` they end at %.4f "
                "and %.4f and the line at %.4f = (3 × %.4f + %.4f) / 4.",
                even.pattern[0], even.pattern[1], even.global, three.pattern[0], three.pattern[1], three.global,
                three.pattern[0], three.pattern[1]);
  Expect_Guide_Block("figures-global-joint", sentence);
}

// Section 16: the bundled example started with U, V and W at a quarter of
// theirs, refined with Ias 0 (the reflections that reach each point found at
// the first cycle only) and with Ias 1 (at every cycle), each control file
// written back run again: the last cycle's chi-square of both runs.
std::pair<double, double> run_twice(int ias) {
  Scratch_Folder dir;
  std::string pcr = Read_Text(example_folder() / "pbso4.pcr");
  const std::string widths = "   0.014300  -0.012000   0.012000", narrow = "   0.003575  -0.003000   0.003000";
  const std::string flags = "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0";
  EXPECT_NE(pcr.find(widths), std::string::npos);
  EXPECT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(widths), widths.size(), narrow);
  pcr.replace(pcr.find(flags), flags.size(), flags.substr(0, flags.size() - 1) + std::to_string(ias));
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(example_folder() / "pbso4.dat", dir.path / "pbso4.dat");
  double end[2] = {-1, -1};
  for (double& e : end) {
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
    EXPECT_EQ(o.status, 0) << o.screen;
    const std::vector<double> chi2 = testing::Cycle_Chi2s(o.screen);
    if (!chi2.empty()) e = chi2.back();
  }
  return {end[0], end[1]};
}

TEST(UserGuide, WithIasZeroTheChi2DependsOnTheWidthsARunStartedFrom) {
  const auto [once, again] = run_twice(0);
  const auto [every_first, every_again] = run_twice(1);
  // With the ranges of the first cycle kept, the run ends well above the
  // chi-square the same model reaches once they are found again; with Ias 1
  // the first run ends there already.
  EXPECT_GT(once, 1.03 * again);
  EXPECT_NEAR(every_first, every_again, 0.002 * every_again);
  EXPECT_NEAR(every_again, again, 0.002 * again);
  char sentence[400];
  std::snprintf(sentence, sizeof sentence,
                "From the example with U, V and W started at a quarter of theirs: with `Ias` 0 the run ends at χ² %.4f, "
                "and the control file it wrote, run again, at %.4f; with `Ias` 1 the first run ends at %.4f and the "
                "second at %.4f.",
                once, again, every_first, every_again);
  Expect_Guide_Block("ias-start-widths", sentence);
}

}  // namespace
}  // namespace engine::console
