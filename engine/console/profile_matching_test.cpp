// The intensities of a profile matching through the console program: the
// bundled PbSO4 pattern fitted without a structure (testdata/pbso4pm.pcr:
// zero, three background terms, five widths and the cell refined, the
// intensities extracted cycle after cycle), and the measured POWGEN
// time-of-flight pattern of the shared reference files
// (testdata/powgen_nac_pm.pcr, both phases without a structure; skipped
// without those files).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;


std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

double last_chi2(const std::string& screen) {
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const std::size_t at = screen.rfind(key);
  return at == std::string::npos ? 1e9 : std::stod(screen.substr(at + key.size()));
}

// The intensities of a profile-matching file by h k l (its reflection
// lines after two header lines: h, k, l, multiplicity, intensity, deviation,
// position, width), or with `deviations` their deviations; with
// `regrouped`, those of a file of intensities regrouped for a search (Jvi
// 11: four header lines, then h, k, l, intensity, deviation, group code, ...).
using Intensities = std::map<std::string, double>;
Intensities intensities_of(const std::string& hkl, bool deviations = false, bool regrouped = false) {
  Intensities out;
  std::istringstream in(hkl);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    std::istringstream v(line);
    int h = 0, k = 0, l = 0, m = 0;
    double e = 0.0, s = 0.0;
    if (n < (regrouped ? 4 : 2) || !(v >> h >> k >> l) || (!regrouped && !(v >> m)) || !(v >> e) ||
        (deviations && !(v >> s)))
      continue;
    out[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = deviations ? s : e;
  }
  return out;
}
Intensities regrouped_of(const std::string& text, bool deviations = false) { return intensities_of(text, deviations, true); }

struct Pm_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  // The fixture with a change, and the profile-matching file of an earlier
  // run when it is given.
  Pm_Run(const std::string& pcr, const std::string& hkl = {}) {
    fs::copy_file(testing::Examples_Folder() / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
    dir.write("pbso4pm.pcr", pcr);
    if (!hkl.empty()) dir.write("pbso4pm1.hkl", hkl);
    o = testing::Run_Console(dir.folder(), {"pbso4pm"});
  }
  Intensities found() const { return intensities_of(dir.read("pbso4pm1.hkl")); }
};

std::string fixture() { return Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4pm.pcr"); }

// Every reflection stronger than the mean of a run from a good start ends
// within 20 % of its intensity there.
void expect_strong_ones_found(const Intensities& good, const Intensities& found) {
  double mean = 0.0;
  for (const auto& [hkl, e] : good) mean += e / static_cast<double>(good.size());
  int strong = 0;
  for (const auto& [hkl, e] : good) {
    if (e <= mean) continue;
    ++strong;
    const auto f = found.find(hkl);
    ASSERT_NE(f, found.end()) << hkl;
    EXPECT_NEAR(f->second, e, 0.2 * e) << hkl;
  }
  EXPECT_GT(strong, 20);
}

// The background started at 400 where the pattern's is near 135: in the
// first cycles the counts under many reflections stand below the calculated
// background and their intensities fall to nothing.  They keep a floor from
// which they grow again once the background has come down, so that the run
// ends where the good start ends, and the run says how many end at the
// floor.  (Set to 0, a reflection got no share of the counts in any later
// cycle: 141 of 262 were written at 0.001, two of them among the strong
// ones, and the run said "Convergence reached" at a chi-square of 21.4.)
TEST(ProfileMatching, IntensitiesThatFallToNothingComeBack) {
  const Pm_Run good(fixture());
  ASSERT_EQ(good.o.status, 0) << good.o.screen;
  const Pm_Run high(replaced(fixture(), "     135.000       0.000", "     400.000       0.000"));
  ASSERT_EQ(high.o.status, 0) << high.o.screen;
  EXPECT_LT(last_chi2(high.o.screen), 1.2);
  expect_strong_ones_found(good.found(), high.found());
  // The reflections left at the floor, said on the screen and in the
  // listing.
  const std::string said = " reflections of phase 1 in pattern 1 end at the intensity floor (a peak of 0.0001 of the"
                           " largest count): the counts under them stand no higher than the background and the"
                           " neighbouring peaks; when their peaks are plainly in the data, the background or the"
                           " zero is off\n";
  const std::size_t at = high.o.screen.find(said);
  ASSERT_NE(at, std::string::npos) << high.o.screen;
  const std::size_t head = high.o.screen.rfind(" => ", at);
  int floor = 0, of = 0;
  ASSERT_EQ(std::sscanf(high.o.screen.c_str() + head, " => %d of %d", &floor, &of), 2);
  EXPECT_EQ(of, 262);
  EXPECT_LT(floor, 10);
  EXPECT_NE(high.dir.read("pbso4pm.out").find(high.o.screen.substr(head, at - head) + said), std::string::npos);
}

// A profile matching that ends above its best with no width free (the
// fixture's widths fixed, six background terms, the zero and the cell
// refined with their shifts taken 1.8 times, seven cycles): the line that
// says so names what the run refined, the background among them and no
// width.  (It named nothing, and the advice to free fewer widths was all
// a user had.)
TEST(ProfileMatching, AnEndAboveTheBestNamesWhatTheRunRefined) {
  std::string pcr = replaced(fixture(), "      12    !Number", "      10    !Number");
  pcr = replaced(pcr, "  60  0.10  1.00  1.00  1.00  1.00", "   7  0.10  1.00  1.00  1.80  1.80");
  pcr = replaced(pcr, "       21.00       31.00       41.00        0.00        0.00        0.00",
                 "       21.00       31.00       41.00       51.00       61.00       71.00");
  pcr = replaced(pcr, "     51.000     61.000     71.000     81.000     91.000      0.000      0.000",
                 "      0.000      0.000      0.000      0.000      0.000      0.000      0.000");
  pcr = replaced(pcr, "  101.00000  111.00000  121.00000", "   81.00000   91.00000  101.00000");
  const Pm_Run r(pcr);
  ASSERT_EQ(r.o.status, 0) << r.o.screen;
  testing::Expect_End_Above_Lowest_Said(r.o.screen, r.dir.read("pbso4pm.out"));
  const std::string names = ": the values written are the last cycle's; refined: Zero, the background (6), Cell_A, "
                            "Cell_B, Cell_C\n";
  const std::size_t at = r.o.screen.find(names);
  ASSERT_NE(at, std::string::npos) << r.o.screen;
  // Section 24 of the guide shows the line.
  const std::size_t head = r.o.screen.rfind('\n', at) + 1;
  testing::Expect_Guide_Block("pm-above-best", testing::Fenced(r.o.screen.substr(head, at + names.size() - head)));
}

// A profile-matching file whose strong reflections an earlier run wrote at
// 0.001 (ten of the forty strongest): read with Irf 2, they come back, those
// overlapped whole by a neighbour too (1 1 3 lies 0.025 degrees from
// 1 2 2), and the run ends where the file of the good run ends.  (Read at
// 0.001 they stayed there, and each run wrote them so again.)
TEST(ProfileMatching, IntensitiesAFileCarriesAtNothingComeBack) {
  const Pm_Run good(fixture());
  ASSERT_EQ(good.o.status, 0) << good.o.screen;
  const std::string written = good.dir.read("pbso4pm.pcr"), hkl = good.dir.read("pbso4pm1.hkl");
  // The lines of the forty strongest reflections, every fourth at 0.001.
  std::vector<std::pair<double, std::size_t>> strongest;
  std::vector<std::string> lines;
  std::istringstream in(hkl);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t n = 2; n < lines.size(); ++n) strongest.push_back({std::stod(lines[n].substr(17, 15)), n});
  std::sort(strongest.rbegin(), strongest.rend());
  char zero[40];
  std::snprintf(zero, sizeof zero, "%15.3f%15.3f", 0.001, 0.002);
  std::string carried;
  for (std::size_t k = 0; k < 40; k += 4) lines[strongest[k].second].replace(17, 30, zero);
  for (const std::string& line : lines) carried += line + "\n";
  ASSERT_EQ(intensities_of(carried).at("1 1 3"), 0.001);
  const Pm_Run again(written, carried);
  ASSERT_EQ(again.o.status, 0) << again.o.screen;
  EXPECT_LT(last_chi2(again.o.screen), 1.2);
  expect_strong_ones_found(good.found(), again.found());
}

// The background started at 400 and only two cycles: reflections that the
// first cycle left at the floor come back in the second, and the files are
// written right after (the profile-matching file, of intensities with Jbt
// 2 and of moduli of F with Jbt -2, and, with Jvi 11, the intensities
// regrouped for a search).  The deviation of each is that of
// its share of the counts, as for any other: none above twice the largest
// of a run from a good start, in either file.  (The partition's deviation
// took the ratio of the observed counts to the last pass's calculated ones,
// thousands of times 1 for a reflection that pass held at the floor: (3 0 1)
// was written 4,913 +- 98,202,368, and the regrouped file and the F of Jbt
// -2 kept that deviation once the profile-matching file of intensities no
// longer did: F 100.4 +- 188.3.)  Its intensity is
// its share too: (3 0 1) and (3 2 1), which come back in the last cycle,
// within 20 % of the good start's in both files, and the intensities of the
// profile-matching file add up to the good start's within 10 %.  (Written
// as I0 / g with the intensity the update had already scaled to its share,
// they took that ratio twice: 4,913 and 4,331 for 202 and 159, and the file
// held 2.5 times the good start's sum.)  The end's partition shares the
// counts against the sum the last pass calculated, with the intensities
// that pass held: its Bragg R factor is the last cycle's.  (With the
// updated ones, the listing gave (3 0 1) an Iobs of 132,343, its sigma
// filled its field, and the summary's Bragg R factor was 93.8 where the
// last cycle's was 50.8.)
TEST(ProfileMatching, AReflectionBackFromTheFloorHasTheDeviationOfItsShare) {
  // Jbt 2 writes intensities, Jbt -2 moduli of F with the deviation of F.
  for (const char* jbt : {"   2", "  -2"}) {
    SCOPED_TRACE(jbt);
    const std::string regrouped = replaced(fixture(), "   0   0   0   2   0   0   0           0.0000   0   0\n",
                                           std::string("   0   0   0") + jbt +
                                               "   0   0   0           0.0000   0   1\n"
                                               "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
                                               "  11   0   0   0   0   0      0\n");
    const Pm_Run good(regrouped);
    ASSERT_EQ(good.o.status, 0) << good.o.screen;
    double largest = 0.0, largest_regrouped = 0.0;
    for (const auto& [hkl, s] : intensities_of(good.dir.read("pbso4pm1.hkl"), true)) largest = std::max(largest, s);
    for (const auto& [hkl, s] : regrouped_of(good.dir.read("pbso4pm1_cltr.int"), true))
      largest_regrouped = std::max(largest_regrouped, s);
    ASSERT_GT(largest, 0.0);
    ASSERT_GT(largest_regrouped, 0.0);
    const Pm_Run back(replaced(replaced(regrouped, "     135.000       0.000", "     400.000       0.000"),
                               "\n  60  0.10", "\n   2  0.10"));
    ASSERT_EQ(back.o.status, 0) << back.o.screen;
    const Intensities s = intensities_of(back.dir.read("pbso4pm1.hkl"), true);
    ASSERT_EQ(s.size(), 262u);
    for (const auto& [hkl, sigma] : s) EXPECT_LE(sigma, 2.0 * largest) << hkl;
    const Intensities s_regrouped = regrouped_of(back.dir.read("pbso4pm1_cltr.int"), true);
    ASSERT_GT(s_regrouped.size(), 200u);
    for (const auto& [hkl, sigma] : s_regrouped) EXPECT_LE(sigma, 2.0 * largest_regrouped) << hkl;
    const Intensities want = good.found(), got = back.found();
    const Intensities want_regrouped = regrouped_of(good.dir.read("pbso4pm1_cltr.int")),
                      got_regrouped = regrouped_of(back.dir.read("pbso4pm1_cltr.int"));
    for (const char* hkl : {"3 0 1", "3 2 1"}) {
      EXPECT_NEAR(got.at(hkl), want.at(hkl), 0.2 * want.at(hkl)) << hkl;
      EXPECT_NEAR(got_regrouped.at(hkl), want_regrouped.at(hkl), 0.2 * want_regrouped.at(hkl)) << hkl;
    }
    double sum_want = 0.0, sum_got = 0.0;
    for (const auto& [hkl, e] : want) sum_want += e;
    for (const auto& [hkl, e] : got) sum_got += e;
    EXPECT_NEAR(sum_got, sum_want, 0.1 * sum_want);
    // The Bragg R factor of the end (the summary's) is that of the last
    // cycle (the screen's last) within 10 %.
    const std::string cycle_key = "    =>    Bragg R-factor:", end_key = " => Bragg R-factor:";
    const std::size_t last = back.o.screen.rfind(cycle_key);
    const std::string summary = back.dir.read("pbso4pm.sum");
    const std::size_t end = summary.find(end_key);
    ASSERT_NE(last, std::string::npos) << back.o.screen;
    ASSERT_NE(end, std::string::npos) << summary;
    const double r_cycle = std::stod(back.o.screen.substr(last + cycle_key.size()));
    const double r_end = std::stod(summary.substr(end + end_key.size()));
    EXPECT_NEAR(r_end, r_cycle, 0.1 * r_cycle);
  }
}

// The bundled pattern with its counts and their deviations 1e8 times
// larger, the background with them: the intensities and deviations
// written reach and pass the 15 columns of their fields.  Each keeps a
// blank before it, and a run from the file reads it back (Irf 2) and ends
// where the first one did.  (Values of 15 digits ran into the field before
// them and wider ones were written as asterisks: the next run stopped at
// " => file pbso4pm1.hkl, line 4, field multiplicity", exit 1.)
TEST(ProfileMatching, WideValuesOfTheFileReadBack) {
  Scratch_Folder dir;
  std::istringstream in(Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.dat"));
  std::string data;
  char row[80];
  for (std::string line; std::getline(in, line);) {
    double x = 0, y = 0, s = 0;
    if (line.empty() || line[0] == '!' || std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &s) != 3) {
      data += line + "\n";
      continue;
    }
    std::snprintf(row, sizeof row, "%10.4f %18.1f %18.3f\n", x, 1e8 * y, 1e8 * s);
    data += row;
  }
  dir.write("pbso4.dat", data);
  dir.write("pbso4pm.pcr", replaced(replaced(fixture(), "     135.000       0.000", "13500000000.0       0.000"),
                                    "   0.000470985", "   47098.50000"));
  const testing::Console_Outcome first = testing::Run_Console(dir.folder(), {"pbso4pm"});
  ASSERT_EQ(first.status, 0) << first.screen;
  const std::string hkl = dir.read("pbso4pm1.hkl");
  // Every reflection line: eight fields, a blank before each, the
  // intensities and deviations of the widest among them at 15 columns or
  // more.
  std::istringstream lines(hkl);
  std::size_t widest = 0, lines_read = 0;
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    if (n < 2) continue;
    ++lines_read;
    std::istringstream v(line);
    std::vector<std::string> fields;
    for (std::string f; v >> f;) fields.push_back(f);
    ASSERT_EQ(fields.size(), 8u) << line;
    for (std::size_t k = 4; k < 6; ++k) {
      widest = std::max(widest, fields[k].size());
      EXPECT_NE(line.find(" " + fields[k]), std::string::npos) << line;
      EXPECT_EQ(fields[k].find('*'), std::string::npos) << line;
    }
  }
  EXPECT_EQ(lines_read, 262u);
  EXPECT_GE(widest, 16u);
  const testing::Console_Outcome again = testing::Run_Console(dir.folder(), {"pbso4pm"});
  ASSERT_EQ(again.status, 0) << again.screen;
  EXPECT_LT(last_chi2(again.screen), 1.05 * last_chi2(first.screen));
}

// The lines of a profile-matching file with every third reflection from the
// second (a third of them, strong ones among them) at 0.001.
std::string third_at_floor(const std::string& hkl) {
  std::istringstream in(hkl);
  std::string out;
  char zero[40];
  std::snprintf(zero, sizeof zero, "%15.3f%15.3f", 0.001, 0.002);
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (n >= 2 && line.size() > 47 && (n - 2) % 3 == 1) line.replace(17, 30, zero);
    out += line + "\n";
  }
  return out;
}

// The measured PbSO4 X-ray pattern (PBSO4.XRA of the shared reference files,
// read in place; skipped without them) fitted without a structure
// (testdata/pbso4_xray_pm.pcr, the widths fixed): the file that run writes,
// with the widths freed, is a good start.  From the same control file with
// its profile-matching file at 0.001 for a third of the reflections (128 of
// 384, among them 7 of the 20 strongest, (0 1 1) the third), the run ends
// where the good start ends, its forty strongest reflections within 20 % of
// the good start's.  A reflection at the floor restarts from its neighbours
// at most at the intensity that the counts left above the background and
// the other reflections at its peak allow, before the first cycle's
// least-squares pass.  (Restarted from the mean of its neighbours after
// that pass, the second cycle started at a chi-square of 232 and stopped
// "Singular matrix" on W, exit 1, where the good start ends at 3.1.)
TEST(ProfileMatching, MeasuredPatternFromAFileAThirdAtTheFloor) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.XRA");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.XRA is not there";
  Scratch_Folder first;
  first.write("xpm.pcr", replaced(Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_xray_pm.pcr"), "\nPBSO4.XRA\n",
                                  "\n" + data + "\n"));
  const testing::Console_Outcome o = testing::Run_Console(first.folder(), {"xpm"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::string pcr = replaced(first.read("xpm.pcr"), "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n!     a",
                             "      0.000      0.000     81.000     91.000    101.000      0.000      0.000\n!     a");
  pcr = replaced(pcr, "       7    !Number of refined", "      10    !Number of refined");
  const std::string hkl = first.read("xpm1.hkl");
  auto run = [&](const std::string& carried, Scratch_Folder& dir) {
    dir.write("xpm.pcr", pcr);
    dir.write("xpm1.hkl", carried);
    return testing::Run_Console(dir.folder(), {"xpm"});
  };
  Scratch_Folder good_dir, floor_dir;
  const testing::Console_Outcome good = run(hkl, good_dir);
  ASSERT_EQ(good.status, 0) << good.screen;
  const std::string floored = third_at_floor(hkl);
  int at_floor = 0;
  for (const auto& [h, e] : intensities_of(floored)) at_floor += e <= 0.0011 ? 1 : 0;
  ASSERT_GE(3 * at_floor, static_cast<int>(intensities_of(hkl).size()));
  ASSERT_EQ(intensities_of(floored).at("0 1 1"), 0.001);
  const testing::Console_Outcome o2 = run(floored, floor_dir);
  ASSERT_EQ(o2.status, 0) << o2.screen;
  EXPECT_EQ(o2.screen.find("Singular"), std::string::npos);
  EXPECT_LT(last_chi2(o2.screen), 1.05 * last_chi2(good.screen));
  const Intensities ends = intensities_of(good_dir.read("xpm1.hkl")), found = intensities_of(floor_dir.read("xpm1.hkl"));
  std::vector<std::pair<double, std::string>> strongest;
  for (const auto& [h, e] : ends) strongest.push_back({e, h});
  std::sort(strongest.rbegin(), strongest.rend());
  ASSERT_GE(strongest.size(), 40u);
  for (std::size_t k = 0; k < 40; ++k) {
    const auto f = found.find(strongest[k].second);
    ASSERT_NE(f, found.end()) << strongest[k].second;
    EXPECT_NEAR(f->second, strongest[k].first, 0.2 * strongest[k].first) << strongest[k].second;
  }
}

// The measured POWGEN pattern, both phases fitted without a structure,
// three runs each from the file the one before wrote (Pcr 1, Irf 2).  No
// reflection is written at 0.001, and each run ends below a chi-square of
// 26.  (The first run ended at 46 with 91 reflections at 0.001, and the next
// ones from its file at 35 with 56 still there.)
TEST(ProfileMatching, MeasuredTimeOfFlightPatternKeepsItsReflections) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/tof/PG3_22048.gsa is not there";
  Scratch_Folder dir;
  fs::copy_file(data, dir.path / "PG3_22048.gsa");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "powgen_nac.irf", dir.path / "powgen_nac.irf");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "powgen_nac_pm.pcr", dir.path / "nacpm.pcr");
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"nacpm"});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_LT(last_chi2(o.screen), 26.0);
    for (const char* file : {"nacpm1.hkl", "nacpm2.hkl"}) {
      int nothing = 0;
      for (const auto& [hkl, e] : intensities_of(dir.read(file))) nothing += e <= 0.0011 ? 1 : 0;
      EXPECT_EQ(nothing, 0) << file;
    }
    // The first run, its widths free, says so when it ends above the lowest
    // chi-square of a later cycle than the first (it said only "Convergence
    // reached" 0.36 % above the lowest, ten cycles after it), and only then.
    if (run == 1) {
      const std::vector<double> chi2 = testing::Cycle_Chi2s(o.screen);
      ASSERT_GE(chi2.size(), 3u);
      if (chi2.back() > 1.001 * *std::min_element(chi2.begin() + 1, chi2.end()))
        testing::Expect_End_Above_Lowest_Said(o.screen, dir.read("nacpm.out"));
      else
        EXPECT_EQ(o.screen.find(" => The final Chi2 ("), std::string::npos) << o.screen;
    }
  }
}

}  // namespace
}  // namespace engine::console
