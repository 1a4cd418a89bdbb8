// The bundled time-of-flight example (examples/tof) run by the console
// program from the files users bring it in: its points written as a GSAS
// bank of ALT triplets with RALF binning, read against the same points in
// an x-y-sigma file (the listing's line of the bins is the guide's); its
// reflection list and listing, whose positions are
// those of the profile; its width line set to zero.  The real POWGEN bank
// (shared/ref/patterns/tof, read in place) says on the screen that its
// counts are divided by the bin widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/prf_figures_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using testing::Expect_Guide_Block;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

using Point = testing::Tof_Point;
using testing::Tof_Points;
using testing::Replaced_Once;
using testing::Tof_Pcr;

// The example's points as one GSAS bank of ALT triplets with RALF binning:
// the edges of the bins about the points (half a step below each, and the
// triplet after the last point closing its bin half a step above it) in
// 1/32 microseconds (F8.0), intensity and standard deviation per bin in F7.4
// and F5.4 written without a decimal point, so that 1000 Y/dTOF and 1000
// S/dTOF give back counts and deviations per point.  Also the x-y-sigma file
// of the same points as the bank gives them (the values rounded to the
// bank's fields), at the centres of the bins.
struct Ralf_Files {
  std::string gsas, xy;
  int triplets = 0;
};
Ralf_Files ralf_files(const std::vector<Point>& points) {
  Ralf_Files f;
  const std::size_t n = points.size();
  const double step = points[1].x - points[0].x;
  f.gsas = "PbSO4 (anglesite), simulated time-of-flight neutron pattern, as one RALF bank\n";
  char line[160];
  std::snprintf(line, sizeof line, "BANK 1 %zu %zu RALF %ld %ld %ld 0 ALT\n", n + 1, (n + 4) / 4,
                std::lround((points[0].x - step / 2) * 32), std::lround(step * 32), std::lround(step * 32 / 10));
  f.gsas += line;
  f.xy = "XYDATA\nTEMP   295.0\n! the RALF bank's points\n!\n!\n!\n";
  std::string record;
  for (std::size_t i = 0; i <= n; ++i) {
    const double x = i < n ? points[i].x : points[n - 1].x + step;
    const double edge = x - step / 2, w = i < n ? step : 0.0;
    const long y = i < n ? std::lround(points[i].y * w * 10) : 0, s = i < n ? std::lround(points[i].s * w * 10) : 0;
    std::snprintf(line, sizeof line, "%8ld%7ld%5ld", std::lround(edge * 32), y, s);
    record += line;
    if (record.size() == 80 || i == n) f.gsas += record + "\n", record.clear();
    if (i < n) {
      std::snprintf(line, sizeof line, "%10.2f %14.4f %12.4f\n", x, y * 0.1 / w, s * 0.1 / w);
      f.xy += line;
    }
  }
  f.triplets = static_cast<int>(n + 1);
  return f;
}

// The summary's chi-square over all non-excluded points, and the value
// and standard deviation of a profile parameter that it gives on the line
// of `label` (cell a, the scale, the zero).
double sum_chi2(const std::string& sum) {
  const std::size_t at = sum.rfind("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:");
  const std::size_t c2 = at == std::string::npos ? at : sum.find("Chi2:", at);
  return c2 == std::string::npos ? -1.0 : std::stod(sum.substr(c2 + 5, 12));
}
std::pair<double, double> sum_value(const std::string& sum, const std::string& label) {
  const std::size_t at = sum.rfind(label);
  if (at == std::string::npos) return {-1.0, -1.0};
  std::istringstream s(sum.substr(at + label.size(), 80));
  double v = -1, e = -1;
  s >> v >> e;
  return {v, e};
}

TEST(TofBanks, ARalfBankWeighsItsPointsAsTheSameXySigmaFile) {
  const std::vector<Point> points = Tof_Points();
  ASSERT_EQ(points.size(), 3301u);
  const Ralf_Files f = ralf_files(points);
  Scratch_Folder xy, ralf;
  xy.write("tof.dat", f.xy);
  xy.write("tof.pcr", Tof_Pcr("tof.dat", 10));
  ralf.write("tof.gsa", f.gsas);
  ralf.write("tof.pcr", Tof_Pcr("tof.gsa", 12));
  const testing::Console_Outcome a = testing::Run_Console(xy.folder(), {"tof"});
  const testing::Console_Outcome b = testing::Run_Console(ralf.folder(), {"tof"});
  ASSERT_EQ(a.status, 0) << a.screen;
  ASSERT_EQ(b.status, 0) << b.screen;
  const std::string sa = xy.read("tof.sum"), sb = ralf.read("tof.sum");
  const double chi2 = sum_chi2(sa);
  ASSERT_GT(chi2, 0.5);
  EXPECT_NEAR(sum_chi2(sb), chi2, 1e-3 * chi2);
  for (const char* label : {" => Cell parameters      :", " => Overall scale factor :", " => Zero-point:"}) {
    SCOPED_TRACE(label);
    const auto [va, ea] = sum_value(sa, label);
    const auto [vb, eb] = sum_value(sb, label);
    EXPECT_NEAR(vb, va, 1e-4 * std::fabs(va) + 1e-6);
    EXPECT_NEAR(eb, ea, 0.01 * ea);
  }
  // Each point is its bin's centre, and the bank's last triplet closes the
  // bin of the last point: said on the listing, with its line and its time
  // of flight.
  const std::string note = " => RALF binning: the " + std::to_string(f.triplets) +
                           " triplets of the bank are the edges of " + std::to_string(f.triplets - 1) +
                           " bins, each point at its bin's centre; the last triplet (file tof.gsa, line " +
                           std::to_string(2 + (f.triplets + 3) / 4) + ", TOF 22002.5000) closes the bin of the last point, point " +
                           std::to_string(f.triplets - 1) + " at TOF 22000.0000, and is no point of its own";
  EXPECT_NE(ralf.read("tof.out").find(note), std::string::npos) << ralf.read("tof.out").substr(0, 6000);
  Expect_Guide_Block("ralf-listing", testing::Fenced(note));
  EXPECT_EQ(b.screen.find("the range line"), std::string::npos) << b.screen;
}

// A range line that ends at the edge past the last point of a RALF bank:
// the screen says which point is the last and why, naming the range line's
// fields as that line does (TOF-min, TOF-max), and the excluded regions as
// the pattern has them or not.
TEST(TofBanks, ARangeLineBeyondARalfBankNamesItsLastPoint) {
  std::vector<Point> points = Tof_Points();
  const Ralf_Files f = ralf_files(points);
  const std::string range = "   5500.0000      5.0000  22010.0000";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string regions;  // what the warning says of excluded regions
  };
  const Case cases[] = {
      {"no excluded region", {}, "; to fit a part of the points, give excluded regions (Nex))"},
      {"one excluded region",
       {{"  -1   9   0   0   0", "  -1   9   0   1   0"}, {range + "\n", range + "\n   5500.0000   5600.0000\n"}},
       "; its excluded regions limit the fit to a part of the points)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder ralf;
    ralf.write("tof.gsa", f.gsas);
    std::vector<std::pair<std::string, std::string>> edits = {{"   5500.0000      5.0000  22000.0000", range}};
    edits.insert(edits.end(), c.edits.begin(), c.edits.end());
    ralf.write("tof.pcr", Tof_Pcr("tof.gsa", 12, edits));
    const testing::Console_Outcome o = testing::Run_Console(ralf.folder(), {"tof"});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(" => Warning: the range line of pattern 1 (TOF-min  5500.0000, TOF-max 22010.0000) differs by "
                            "more than a step from the points read from tof.gsa ( 5500.0000 to 22000.0000)"),
              std::string::npos)
        << o.screen;
    EXPECT_NE(o.screen.find(c.regions + "; the last triplet of the RALF bank (line " +
                            std::to_string(2 + (f.triplets + 3) / 4) +
                            ", TOF 22002.5000) closes the bin of its last point (22000.0000)"),
              std::string::npos)
        << o.screen;
  }
}

// The time-of-flight range of a resolution file (TOFRG) above the first
// point of a bank leaves points out: the screen says how many and on which
// side, also where the range line is named (then "the points are used" is
// no longer said of points the range left out).  A range from the first
// bin's centre of the RALF bank leaves none out.  (2 points of the
// two-bank file's first bank went without a word; the RALF bank lost its
// first point to a range at its first bin's centre, its point then at the
// bin's lower edge.)
TEST(TofBanks, ATimeOfFlightRangeAboveTheFirstPointSaysThePointsItLeavesOut) {
  const fs::path fixtures(QUORVANE_TESTDATA);
  struct Case {
    const char* tofrg;  // bank 1's range in the resolution file
    const char* range;  // the range line of pattern 1
    std::string said;
  };
  const Case cases[] = {
      {"5500.50    10.00    9000.00", "5500.0000     10.0000   9000.0000",
       " => Pattern 1: the time-of-flight range 5500.5000 to 9000.0000 of line 5 of two_banks.irf (bank 1) (TOFRG) "
       "leaves out 1 of the 351 points of two_banks.gsa (1 below it, 0 above it): the pattern has the 350 points "
       "within it\n"},
      {"6000.00    10.00    8500.00", "5500.0000     10.0000   8500.0000",
       " => Pattern 1: the time-of-flight range 6000.0000 to 8500.0000 of line 5 of two_banks.irf (bank 1) (TOFRG) "
       "leaves out 100 of the 351 points of two_banks.gsa (50 below it, 50 above it): the pattern has the 251 points "
       "within it\n"},
      {"6000.00    10.00    9500.00", "5500.0000     10.0000   9500.0000",
       "; the points within the time-of-flight range of the resolution file are used, 50 of the 351 points of "
       "two_banks.gsa (50 below it, 0 above it) left out (the range line: Thmin from line 5 of two_banks.irf "
       "(bank 1) (TOFRG), Thmax from line 25 of two_banks.pcr; to fit a part of the points, give excluded regions "
       "(Nex))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tofrg);
    Scratch_Folder dir;
    dir.write("two_banks.gsa", Read_Text(fixtures / "two_banks.gsa"));
    dir.write("two_banks.irf",
              Replaced_Once(Read_Text(fixtures / "two_banks.irf"), "TOFRG     5500.00    10.00    9000.00", std::string("TOFRG     ") + c.tofrg));
    dir.write("two_banks.pcr",
              Replaced_Once(Read_Text(fixtures / "two_banks.pcr"), "   5500.0000     10.0000   9000.0000", std::string("   ") + c.range));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"two_banks"});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find(c.said), std::string::npos) << c.said << "\n" << o.screen;
    EXPECT_EQ(o.screen.find("the points are used"), std::string::npos) << o.screen;
    EXPECT_NE(dir.read("two_banks.out").find(c.said), std::string::npos);
  }
  Scratch_Folder ralf;
  ralf.write("tof.gsa", ralf_files(Tof_Points()).gsas);
  ralf.write("tof.irf", "RALF bank\nNPROF 9\nTOFRG     5500.00    5.00    22000.00\nZD2TOF      0.000    7450.000    -2.000\n"
                        "TWOTH  145.000\nSIGMA   0.7000    50.0000     2.0000\nGAMMA   0.000     3.75     0.000\n"
                        "ALFBE   0.000     0.030     0.600     0.004\nEND\n");
  // The points as read, without cycles.
  ralf.write("tof.pcr", Tof_Pcr("tof.gsa", 12, {{"\n  -1   9   0   0   0   0   0   0   0", "\n  -1   9   0   0   0   0   0   0   5"},
                                                {"\ntof.gsa\n", "\ntof.gsa\ntof.irf\n"},
                                                {"\n  20  0.10", "\n   0  0.10"}}));
  const testing::Console_Outcome o = testing::Run_Console(ralf.folder(), {"tof"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_EQ(o.screen.find("leaves out"), std::string::npos) << o.screen;
  testing::Prf_Pattern prf;
  ASSERT_TRUE(testing::Read_Prf(ralf.read("tof.prf"), prf));
  EXPECT_EQ(prf.x.size(), 3301u);
  EXPECT_DOUBLE_EQ(prf.x.front(), 5500.0);
}

// The blank-separated items of a line.
std::vector<std::string> items(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> out;
  for (std::string w; s >> w;) out.push_back(w);
  return out;
}

// The tick positions of the profile file by (h, k, l).
std::map<std::tuple<int, int, int>, double> prf_positions(const std::string& prf) {
  std::map<std::tuple<int, int, int>, double> at;
  std::istringstream in(prf);
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream hkl(line.substr(open + 1, close - open - 1));
    int h = 0, k = 0, l = 0;
    double x = 0;
    if (hkl >> h >> k >> l && std::istringstream(line) >> x) at[{h, k, l}] = x;
  }
  return at;
}

// The listing's HwG of a time-of-flight reflection is its Gaussian FWHM in
// a refinement and in a calculation of the pattern (Job -3) alike: never
// above the whole FWHM Hw that it makes with HwL (the variance sigma^2,
// printed in its place before, stood far above it).
TEST(TofBanks, TheGaussianWidthOfTheListingIsAFwhmInEveryJob) {
  for (const char* job : {"  -1   9", "  -3   9"}) {
    SCOPED_TRACE(job);
    Scratch_Folder dir;
    dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
    dir.write("tof.pcr", Tof_Pcr("tof.dat", 10, {{"\n  -1   9   0", std::string("\n") + job + "   0"}}));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
    ASSERT_EQ(o.status, 0) << o.screen;
    std::istringstream out(dir.read("tof.out"));
    int rows = 0, wider = 0;
    std::string first_wider;
    bool table = false;
    for (std::string line; std::getline(out, line);) {
      if (line.find("   No.  Code     H   K   L  Mult     Hw     2theta/TOF") == 0) table = true;
      const std::vector<std::string> w = items(line);
      if (!table || w.size() != 18 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
      ++rows;
      // No. Code H K L Mult Hw TOF Icalc Iobs Sigma HwG ...
      if (std::stod(w[11]) > std::stod(w[6]) * 1.001 + 0.002 && wider++ == 0) first_wider = line;
    }
    EXPECT_GT(rows, 500);
    EXPECT_EQ(wider, 0) << "HwG above Hw, the first: " << first_wider;
  }
}

// The reflection list (Hkl 1 and 2) of the example, whose times of flight
// pass 10,000 microseconds, and the listing's reflection table: every line
// holds its fields apart, and the position of each reflection is the one
// at which the profile puts its peak (with Zero and Dtt2), as the profile
// file's ticks give it.
TEST(TofBanks, TheReflectionListAndListingGiveTheProfilesPositions) {
  struct Case {
    int hkl;
    const char* file;
    std::size_t fields, h, x;  // the items of a reflection line; where h and the position stand
  };
  for (const Case& k : {Case{1, "tof.hkl", 11, 1, 6}, Case{2, "tof.hkl", 9, 0, 5}}) {
    SCOPED_TRACE("Hkl " + std::to_string(k.hkl));
    Scratch_Folder dir;
    dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
    dir.write("tof.pcr", Tof_Pcr("tof.dat", 10,
                                 {{"   1  10   0   0   0\n", "   1  10   " + std::to_string(k.hkl) + "   0   0\n"}}));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
    ASSERT_EQ(o.status, 0) << o.screen;
    const auto ticks = prf_positions(dir.read("tof.prf"));
    // The tables give the peaks of the last pass, the profile file those of
    // the parameters after its shifts: the converged run's last shift of
    // Zero is far below this.
    const double tolerance = 0.01;
    ASSERT_GT(ticks.size(), 500u);
    std::istringstream hkl(dir.read(k.file));
    int lines = 0, beyond = 0, apart = 0, off = 0;
    std::string first_apart, first_off;
    for (std::string line; std::getline(hkl, line);) {
      const std::vector<std::string> w = items(line);
      if (w.size() < 4 || w[0].find_first_not_of("-0123456789") != std::string::npos) continue;
      ++lines;
      if (w.size() != k.fields) {
        if (apart++ == 0) first_apart = line;
        continue;
      }
      const auto at = ticks.find({std::stoi(w[k.h]), std::stoi(w[k.h + 1]), std::stoi(w[k.h + 2])});
      ASSERT_NE(at, ticks.end()) << line;
      if (std::fabs(std::stod(w[k.x]) - at->second) > tolerance && off++ == 0)
        first_off = line + " (the profile's position " + std::to_string(at->second) + ")";
      if (at->second >= 10000.0) ++beyond;
    }
    EXPECT_GT(lines, 500);
    EXPECT_GT(beyond, 50);
    EXPECT_EQ(apart, 0) << "fields run together, the first: " << first_apart;
    EXPECT_EQ(off, 0) << "positions away from the profile's, the first: " << first_off;
    if (k.hkl != 1) continue;
    // The listing: No. Code H K L Mult Hw TOF ...
    std::istringstream out(dir.read("tof.out"));
    int rows = 0, rows_off = 0;
    std::string first_row_off;
    bool table = false;
    for (std::string line; std::getline(out, line);) {
      if (line.find("   No.  Code     H   K   L  Mult     Hw     2theta/TOF") == 0) table = true;
      const std::vector<std::string> w = items(line);
      if (!table || w.size() != 18 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
      const auto at = ticks.find({std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])});
      if (at == ticks.end()) continue;
      ++rows;
      if (std::fabs(std::stod(w[7]) - at->second) > tolerance && rows_off++ == 0)
        first_row_off = line + " (the profile's position " + std::to_string(at->second) + ")";
    }
    EXPECT_GT(rows, 500);
    EXPECT_EQ(rows_off, 0) << "listed positions away from the profile's, the first: " << first_row_off;
  }
}

// A width line of zeros without a resolution file stops the run naming the
// terms of the pattern's own width line.
TEST(TofBanks, AWidthLineOfZerosNamesTheTimeOfFlightTerms) {
  Scratch_Folder dir;
  dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
  dir.write("tof.pcr", Tof_Pcr("tof.dat", 10,
                               {{"     0.7000    50.0000     2.0000", "     0.0000     0.0000     0.0000"},
                                {"      61.00      71.00       0.00", "       0.00       0.00       0.00"}}));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.screen.find(" Please provide a resolution file (Res/=0) or give appropriate values for "
                          "Sig-2,Sig-1,Sig-0,Xt,Yt .."),
            std::string::npos)
      << o.screen;
  EXPECT_EQ(o.screen.find("U,V,W"), std::string::npos) << o.screen;
}

// A time-of-flight resolution file that lacks a line its kind needs stops
// the run naming the file, the kind it was read as and the lines (not a
// singular matrix that blames the zero): TWOTH for Res 1, 5 and 6, whose
// bank angle takes the place of the control file's, and D2TOF for Res 5
// when the control file's Dtt1 is 0 (a control file made with the file);
// with them the bundled bank refines.
TEST(TofBanks, AResolutionFileWithoutTheLinesOfItsKindIsNamed) {
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n!\ntof.dat\n";
  auto with_res = [&](int res) {
    return std::pair{flags, "  -1   9   0   0   0   0   0   0   " + std::to_string(res) +
                                "   0   1   0   0   0\n!\ntof.dat\n!  Resolution file\nbank.irf\n"};
  };
  const std::pair<std::string, std::string> no_dtt1 = {"  7450.000    0.00    -2.000    0.00   145.000",
                                                       "     0.000    0.00     0.000    0.00     0.000"};
  struct Case {
    int res;
    bool control_dtt1;
    const char* file;
    const char* lacks;  // "" when the run refines
  };
  const Case cases[] = {
      {1, true, "PbSO4 bank ireso    5\n", "has no TWOTH line (the 2theta of the bank, which takes the place of the "
                                            "control file's)"},
      {5, false, "PbSO4 bank ireso    5\nTWOTH 145\n",
       "has no D2TOF line (Dtt1, which the control file gives as 0)"},
      {5, false, "PbSO4 bank ireso    5\n! no lines\n",
       "has no TWOTH line (the 2theta of the bank, which takes the place of the control file's) and no D2TOF line "
       "(Dtt1, which the control file gives as 0)"},
      {5, false, "PbSO4 bank ireso    5\nTWOTH 145\nD2TOF 7450 -2\n", ""},
      {1, true, "PbSO4 bank ireso    5\nTWOTH 145\n", ""},
  };
  for (const Case& c : cases) {
    Scratch_Folder dir;
    dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
    std::vector<std::pair<std::string, std::string>> edits = {with_res(c.res)};
    if (!c.control_dtt1) edits.push_back(no_dtt1);
    dir.write("tof.pcr", Tof_Pcr("tof.dat", 10, edits));
    dir.write("bank.irf", c.file);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
    const std::string what = "Res " + std::to_string(c.res) + ", file:\n" + c.file;
    if (*c.lacks == '\0') {
      EXPECT_EQ(o.status, 0) << what << o.screen;
      EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << what << o.screen;
      continue;
    }
    EXPECT_NE(o.status, 0) << what;
    EXPECT_NE(o.screen.find(" => The instrumental resolution file bank.irf of pattern 1, read as a time-of-flight "
                            "file for Res " +
                            std::to_string(c.res) + ", " + c.lacks + "\n"),
              std::string::npos)
        << what << o.screen;
    EXPECT_EQ(o.screen.find("Singular"), std::string::npos) << what << o.screen;
  }
}

// A Dtt1 of 0 that stops the run names where it came from: a Res 1 file
// whose resolution file gives D2TOF (which only Res 5 and 6 read) says that
// the 0 is the control file's and that its line is not read; a Res 5 file
// whose D2TOF cancels the control file's Dtt1 gives both values and the
// line (both said "(resolution file bank.irf, lines 2 to 3)" as though
// the file gave the 0).
TEST(TofBanks, ADtt1OfZeroNamesWhereItCameFrom) {
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n!\ntof.dat\n";
  struct Case {
    int res;
    const char* control_dtt1;
    const char* d2tof;
    const char* said;
  };
  const Case cases[] = {
      {1, "     0.000", "D2TOF 7450 -2\n",
       "the time-of-flight constant Dtt1 of pattern 1 (the control file's Dtt1 0; the resolution file bank.irf, "
       "read for Res 1, takes no Dtt1 from its line 3: only Res 5 and 6 read it) = 0"},
      {5, "  7450.000", "D2TOF -7450 -2\n",
       "the time-of-flight constant Dtt1 of pattern 1 (the control file's Dtt1 7450 plus -7450 from line 3 of "
       "bank.irf) = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Res " + std::to_string(c.res));
    Scratch_Folder dir;
    dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
    dir.write("tof.pcr", Tof_Pcr("tof.dat", 10,
                                 {{flags, "  -1   9   0   0   0   0   0   0   " + std::to_string(c.res) +
                                              "   0   1   0   0   0\n!\ntof.dat\n!  Resolution file\nbank.irf\n"},
                                  {"  7450.000    0.00    -2.000    0.00   145.000",
                                   std::string(c.control_dtt1) + "    0.00    -2.000    0.00   145.000"}}));
    dir.write("bank.irf", std::string("PbSO4 bank ireso    5\nTWOTH 145\n") + c.d2tof);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.screen.find(" => Value out of range: " + std::string(c.said) + "\n"), std::string::npos) << o.screen;
  }
}

// A bank on the other side of the beam, whose 2theta an instrument file
// gives as -90: the bank angle, the control file's 2ThetaBank or the TWOTH
// line of the resolution file, is taken as its magnitude with a line on the
// screen and in the listing that says so, and the run is the run of the
// magnitude.  (Taken as 2 sin(theta), it was listed as -180 degrees and the
// run failed.)  A bank angle of 0 is refused.
TEST(TofBanks, ABankAngleThatIsNoAngleIsTakenAsItsMagnitudeOrRefused) {
  struct Case {
    const char* name;
    bool file;  // the angle in the resolution file (Res 1)
    const char *negative, *positive, *said;
  };
  const Case cases[] = {
      {"2ThetaBank -90", false, "-90.000", " 90.000",
       " => The bank angle of pattern 1 is negative, -90.000 (2ThetaBank of the zero-point line, file tof.pcr, "
       "line 25): taken as its magnitude, 90.000 degrees, as a bank on the other side of the beam gives it"},
      {"2ThetaBank -145", false, "-145.000", " 145.000",
       " => The bank angle of pattern 1 is negative, -145.000 (2ThetaBank of the zero-point line, file tof.pcr, "
       "line 25): taken as its magnitude, 145.000 degrees, as a bank on the other side of the beam gives it"},
      {"TWOTH -90", true, "-90", "90",
       " => The bank angle of pattern 1 is negative, -90.000 (TWOTH of the resolution file bank.irf): taken as its "
       "magnitude, 90.000 degrees, as a bank on the other side of the beam gives it"},
  };
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n!\ntof.dat\n";
  const std::string res1 = "  -1   9   0   0   0   0   0   0   1   0   1   0   0   0\n!\ntof.dat\n!  Resolution file\nbank.irf\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<testing::Console_Outcome> runs;
    std::vector<std::string> listings;
    for (const char* angle : {c.negative, c.positive}) {
      Scratch_Folder dir;
      dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
      std::vector<std::pair<std::string, std::string>> edits;
      if (c.file) {
        edits.push_back({flags, res1});
        dir.write("bank.irf", std::string("PbSO4 bank ireso    5\nTWOTH ") + angle + "\n");
      } else {
        edits.push_back({"   145.000  0.00   0\n", std::string("  ") + angle + "  0.00   0\n"});
      }
      dir.write("tof.pcr", Tof_Pcr("tof.dat", 10, edits));
      runs.push_back(testing::Run_Console(dir.folder(), {"tof"}));
      listings.push_back(dir.exists("tof.out") ? dir.read("tof.out") : std::string());
    }
    const testing::Console_Outcome& negative = runs[0];
    ASSERT_EQ(negative.status, 0) << negative.screen;
    ASSERT_EQ(runs[1].status, 0) << runs[1].screen;
    EXPECT_NE(negative.screen.find(std::string(c.said) + "\n"), std::string::npos) << negative.screen;
    EXPECT_NE(listings[0].find(std::string(c.said) + "\n"), std::string::npos);
    EXPECT_EQ(runs[1].screen.find("is negative"), std::string::npos);
    const std::string angle = std::string(c.positive).find("145") != std::string::npos ? "   145.000" : "    90.000";
    EXPECT_NE(listings[0].find(" => T.O.F. 2theta average detector angle      : " + angle + "\n"), std::string::npos);
    EXPECT_EQ(testing::Cycle_Chi2s(negative.screen), testing::Cycle_Chi2s(runs[1].screen));
  }
  // A bank at 2theta 0 scatters nothing: refused naming the field (it ended
  // on a singular matrix that named the zero shift).
  Scratch_Folder dir;
  dir.write("tof.dat", Read_Text(testing::Examples_Folder() / "tof" / "tof.dat"));
  dir.write("tof.pcr", Tof_Pcr("tof.dat", 10, {{"   145.000  0.00   0\n", "     0.000  0.00   0\n"}}));
  const testing::Console_Outcome zero = testing::Run_Console(dir.folder(), {"tof"});
  EXPECT_NE(zero.status, 0);
  EXPECT_NE(zero.screen.find(" The bank angle of pattern 1 is 0 (2ThetaBank): give its 2theta in degrees, or 2 "
                             "sin(theta)\n => File: tof.pcr, line 25\n"),
            std::string::npos)
      << zero.screen;
  EXPECT_EQ(zero.screen.find("Singular"), std::string::npos);
}

// The real POWGEN bank, written by Mantid "with Y multiplied by the bin
// widths": the screen says that its counts are divided by the bin widths,
// and by how much.
TEST(RealData, APowgenBankSaysItsCountsAreDividedByTheBinWidths) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/tof/PG3_22048.gsa is not there";
  Scratch_Folder dir;
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "powgen_nac.pcr");
  pcr = Replaced_Once(pcr, "\nPG3_22048.gsa\n", "\n" + data + "\n");
  pcr = Replaced_Once(pcr, "  30  0.10", "   1  0.10");
  dir.write("powgen.pcr", pcr);
  dir.write("powgen_nac.irf", Read_Text(fs::path(QUORVANE_TESTDATA) / "powgen_nac.irf"));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"powgen"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" => The file " + data +
                          " states its intensities multiplied by the bin widths: intensities and standard "
                          "deviations are divided by each point's bin width (2.7108 to 43.028 microseconds)"),
            std::string::npos)
      << o.screen;
}

}  // namespace
}  // namespace engine::console
