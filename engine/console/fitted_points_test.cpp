// The points a run fits, as a user meets them: the bundled time-of-flight
// pattern written in the layouts users bring it in (an x-y-sigma file with
// an XYDATA heading and a regrid step, which gives a constant step; a plain
// column file and GSAS FXYE, ESD and STD banks, which give every abscissa or
// a step of their own), with excluded regions at both ends and inside whose
// points hold their counts or zeros, and zeros inside the fitted range.
// Every layout gives the same fit and the same figures, and the figures the
// screen prints are those of the points the run fits, recomputed from the
// profile file it writes.  Every reader that takes standard deviations
// from the file leaves out the points whose deviation is 0, and says so.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/prf_figures_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

using run::testing::Scratch_Folder;
using testing::Example_Point;
using testing::Tof_Point;

// The layouts, their data-format code and their file name.
enum class Layout { xydata, plain, fxye, esd, std };
struct Layout_File {
  Layout layout;
  const char* name;
  int ins;
};
constexpr Layout_File xydata{Layout::xydata, "tof.xy", 10}, plain{Layout::plain, "tof.dat", 10},
    fxye{Layout::fxye, "tof.gsa", 12}, esd{Layout::esd, "tof.esd", 12}, gsas_std{Layout::std, "tof.std", 12};

// The points written in a layout.  The GSAS banks start at the first point
// with the example's step of 5 microseconds; STD holds counts alone.
std::string written(const std::vector<Tof_Point>& points, Layout layout) {
  std::string out;
  char line[160];
  const std::size_t n = points.size();
  auto bank = [&](const char* type, std::size_t per_line) {
    std::snprintf(line, sizeof line, "BANK 1 %zu %zu CONST %.2f %.2f 0 0 %s\n", n, (n + per_line - 1) / per_line,
                  points[0].x, points[1].x - points[0].x, type);
    return "PbSO4 (anglesite), simulated time-of-flight neutron pattern\n" + std::string(line);
  };
  switch (layout) {
    case Layout::xydata:
    case Layout::plain:
      out = layout == Layout::xydata ? "XYDATA\nINTER    1.0000    1.0000  1  5.0000\nTEMP   295.0\n!\n!\n!\n"
                                     : "the example's points\n!\n!\n!\n!\n!\n";
      for (const Tof_Point& p : points) {
        std::snprintf(line, sizeof line, "%10.2f %12.1f %10.3f\n", p.x, p.y, p.s);
        out += line;
      }
      break;
    case Layout::fxye:
      out = bank("FXYE", 1);
      for (const Tof_Point& p : points) {
        std::snprintf(line, sizeof line, "%15.5f %15.5f %15.5f\n", p.x, p.y, p.s);
        out += line;
      }
      break;
    case Layout::esd:
    case Layout::std: {
      const bool with_sigma = layout == Layout::esd;
      out = bank(with_sigma ? "ESD" : "STD", with_sigma ? 5 : 10);
      std::string record;
      for (std::size_t i = 0; i < n; ++i) {
        if (with_sigma)
          std::snprintf(line, sizeof line, "%8.1f%8.3f", points[i].y, points[i].s);
        else
          std::snprintf(line, sizeof line, "%8.0f", points[i].y);
        record += line;
        if (record.size() == 80 || i + 1 == n) out += record + "\n", record.clear();
      }
      break;
    }
  }
  return out;
}

// The example's points with zero counts and deviations between the times
// of each range.
std::vector<Tof_Point> with_zeros(std::vector<Tof_Point> points, const std::vector<std::array<double, 2>>& ranges) {
  for (Tof_Point& p : points)
    for (const auto& r : ranges)
      if (p.x >= r[0] && p.x <= r[1]) p.y = p.s = 0.0;
  return points;
}

// Three excluded regions, at both ends and inside, of 101, 101 and 201
// points: their limits lie between points, each nearer a point of the
// region (11997.5 would be half-way between 11995 and 12000).
const std::vector<std::array<double, 2>> regions = {{5000.0, 6001.0}, {11998.0, 12502.0}, {20998.0, 30000.0}};
constexpr std::size_t region_points = 403;
// Zeros on every point of each region and on 40 points of the fitted range.
const std::vector<std::array<double, 2>> zeros = {
    {5500.0, 6000.0}, {12000.0, 12500.0}, {15000.0, 15195.0}, {21000.0, 22000.0}};

// The example's control file for a layout, with the excluded regions, in
// profile matching (the structure left out, the scale fixed) when asked.
std::string control_file(const Layout_File& f, bool profile_matching) {
  std::string regions_text = "!\n! Excluded regions (LowT  HighT) for Pattern#  1\n";
  char line[64];
  for (const auto& r : regions) {
    std::snprintf(line, sizeof line, "%12.2f%12.2f\n", r[0], r[1]);
    regions_text += line;
  }
  std::vector<std::pair<std::string, std::string>> edits = {
      {"  -1   9   0   0   0", "  -1   9   0   3   0"},
      {"  20  0.10", "  40  0.10"},
      {"   5500.0000      5.0000  22000.0000\n", "   5500.0000      5.0000  22000.0000\n" + regions_text}};
  if (profile_matching) {
    const std::string pcr = testing::Tof_Pcr(f.name, f.ins);
    const std::size_t atoms = pcr.find("Pb     Pb"), profile = pcr.find("!-------> Profile Parameters");
    edits.push_back({pcr.substr(atoms, profile - atoms), ""});
    for (const auto& e : std::vector<std::pair<std::string, std::string>>{
             {"   5   0   0   0   0   0   0           0.0000", "   0   0   0   2   0   0   0           0.0000"},
             {"       51.00       0.00     0.00", "        0.00       0.00     0.00"},
             {"      61.00      71.00       0.00", "      51.00      61.00       0.00"},
             {"      0.00     81.00      0.00", "      0.00     71.00      0.00"},
             {"   91.00000  101.00000  111.00000", "   81.00000   91.00000  101.00000"},
             {"      27    !Number of refined", "      10    !Number of refined"}})
      edits.push_back(e);
  }
  return testing::Tof_Pcr(f.name, f.ins, edits);
}

struct Outcome {
  testing::Console_Outcome run;
  std::string written_pcr, prf;
};

Outcome run_layout(const std::vector<Tof_Point>& points, const Layout_File& f, bool profile_matching) {
  Scratch_Folder dir;
  dir.write(f.name, written(points, f.layout));
  dir.write("tof.pcr", control_file(f, profile_matching));
  Outcome o{testing::Run_Console(dir.folder(), {"tof"}), "", ""};
  o.written_pcr = dir.read("tof.pcr");
  o.prf = dir.read("tof.prf");
  return o;
}

// The numbers of the refined model in a written control file: those of
// every line after the data-format line (parameters, codewords, the cell),
// each with a unit of its last digit.
std::vector<std::pair<double, double>> model_numbers(const std::string& pcr) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in(pcr.substr(pcr.find("!Ipr Ppl")));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);  // the data-format line
  for (; std::getline(in, line);) {
    if (line.rfind('!', 0) == 0) continue;
    std::istringstream w(line);
    for (std::string t; w >> t;) {
      char* end = nullptr;
      const double v = std::strtod(t.c_str(), &end);
      const std::size_t dot = t.find('.');
      const double unit = dot == std::string::npos ? 1.0 : std::pow(10.0, -static_cast<double>(t.size() - dot - 1));
      if (end != t.c_str() && *end == '\0') out.push_back({v, unit});
    }
  }
  return out;
}

// The same pattern with an XYDATA heading (a constant step), as a plain
// column file and as an FXYE bank (every abscissa): the same fit and the
// same figures, the regions' points holding their counts or zeros, zeros
// also in the fitted range.  (The excluded points of the files without a
// constant step lay one or two points below the regions: the zeros at a
// region's top were fitted, chi-square 33 where the XYDATA file gave 1.02.)
TEST(FittedPoints, AFileWithAStepAndOneWithEveryAbscissaGiveOneFit) {
  const std::vector<Tof_Point> points = testing::Tof_Points();
  ASSERT_EQ(points.size(), 3301u);
  for (const bool zeroed : {false, true}) {
    SCOPED_TRACE(zeroed ? "zeros in the regions and the fitted range" : "counts in the regions");
    const std::vector<Tof_Point> data = zeroed ? with_zeros(points, zeros) : points;
    const Outcome a = run_layout(data, xydata, false);
    ASSERT_EQ(a.run.status, 0) << a.run.screen;
    const testing::Figures fa = testing::Printed(a.run.screen, 1);
    ASSERT_LT(fa.chi2, 1.1) << a.run.screen;
    const auto ma = model_numbers(a.written_pcr);
    for (const Layout_File& f : {plain, fxye}) {
      SCOPED_TRACE(f.name);
      const Outcome b = run_layout(data, f, false);
      ASSERT_EQ(b.run.status, 0) << b.run.screen;
      const testing::Figures fb = testing::Printed(b.run.screen, 1);
      EXPECT_EQ(fb.Rp_text + " " + fb.Rwp_text + " " + fb.chi2_text, fa.Rp_text + " " + fa.Rwp_text + " " + fa.chi2_text);
      // Within a unit of the last digit written or 1e-4 of the value: the
      // regrid of the XYDATA file puts its points on the step in single
      // precision, and the refined values carry that rounding.
      const auto mb = model_numbers(b.written_pcr);
      ASSERT_EQ(mb.size(), ma.size());
      for (std::size_t k = 0; k < ma.size(); ++k)
        EXPECT_NEAR(mb[k].first, ma[k].first, std::max(1.01 * ma[k].second, 1.0e-4 * std::fabs(ma[k].first)))
            << "number " << k;
    }
  }
}

// The variance of each point as the layout gives it: the deviation squared,
// a point of deviation 0 no measurement (left out); an STD bank's count,
// a count of 0 read as a count of 1 (its variance 1).
std::vector<double> variances(const std::vector<Tof_Point>& points, Layout layout, std::vector<char>& left_out) {
  std::vector<double> v;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (layout == Layout::std) {
      v.push_back(std::max(points[i].y, 1.0));
    } else {
      v.push_back(points[i].s > 0.0 ? points[i].s * points[i].s : 1.0e6);
      if (!(points[i].s > 0.0)) left_out[i] = 1;
    }
  }
  return v;
}

// The screen's figures against those recomputed from the profile file with
// the points' variances, for the layouts that give deviations (x-y-sigma,
// FXYE, ESD) and counts (STD), in Rietveld refinement and profile matching:
// zeros in the regions and in the fitted range.  The zeros with a deviation
// of 0 are no measurement and are not fitted, which the screen says with
// their count; the zero counts of the STD bank are counts of 1, said so
// (the profile matching of the STD bank has its zeros in the regions only:
// counts of 1 at a weight 294 times the others' send it off).  (The figures
// took the zeros at a region's top: chi-square 33 to 36 for 1.0 to 1.3.)
TEST(FittedPoints, ThePrintedFiguresAreThoseOfThePointsFitted) {
  const std::vector<Tof_Point> points = testing::Tof_Points();
  const std::vector<std::array<double, 2>> in_regions = {zeros[0], zeros[1], zeros[3]};
  for (const bool profile_matching : {false, true})
    for (const Layout_File& f : {plain, fxye, esd, gsas_std}) {
      const std::string what = std::string(f.name) + (profile_matching ? ", profile matching" : ", Rietveld");
      SCOPED_TRACE(what);
      const bool fitted_zeros = f.layout != Layout::std || !profile_matching;
      const std::vector<Tof_Point> data = with_zeros(points, fitted_zeros ? zeros : in_regions);
      const Outcome o = run_layout(data, f, profile_matching);
      ASSERT_EQ(o.run.status, 0) << o.run.screen;
      testing::Prf_Pattern prf;
      ASSERT_TRUE(testing::Read_Prf(o.prf, prf)) << o.prf.substr(0, 2000);
      ASSERT_EQ(prf.x.size(), data.size());
      std::vector<char> left_out = testing::Region_Points(prf);
      const std::vector<double> v = variances(data, f.layout, left_out);
      const testing::Figures recomputed = testing::Recomputed(prf, v, left_out, profile_matching ? 10 : 27);
      EXPECT_EQ(recomputed.points, static_cast<int>(data.size() - region_points) - (f.layout == Layout::std ? 0 : 40));
      if (!fitted_zeros) continue;
      testing::Expect_Printed_As_Recomputed(testing::Printed(o.run.screen, 1), recomputed, what);
      const std::string said =
          f.layout == Layout::std
              ? " => Pattern 1: 40 points of " + std::string(f.name) + " (GSAS STD) hold zero counts, as behind a beam stop (TOF 15000.0000 to 15195.0000)"
              : " => Pattern 1: 40 points of " + std::string(f.name) + " outside the excluded regions give a standard "
                "deviation of 0 (TOF 15000.0000 to 15195.0000): they are no measurement and are not fitted";
      EXPECT_NE(o.run.screen.find(said), std::string::npos) << said << "\n" << o.run.screen;
    }
}

// The bundled PbSO4 pattern (2theta 10 to 120 degrees, step 0.02) with its
// deviations to one decimal, as every layout holds them, and counts and
// deviations of 0 on the 20 points from 50 to 50.38 degrees.
std::vector<Example_Point> pbso4_with_zeros(std::vector<char>& zero) {
  std::vector<Example_Point> points = testing::Example_Points("pbso4", "pbso4.dat");
  zero.assign(points.size(), 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    Example_Point& p = points[i];
    p.s = std::round(10.0 * p.s) / 10.0;
    if (p.x > 49.999 && p.x < 50.381) p.y = p.s = 0.0, zero[i] = 1;
  }
  return points;
}

// Values written `per_line` a line, each with the format.
std::string rows(const std::vector<double>& v, std::size_t per_line, const char* format) {
  std::string out;
  char field[32];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(field, sizeof field, format, v[i]);
    out += field;
    if ((i + 1) % per_line == 0 || i + 1 == v.size()) out += "\n";
  }
  return out;
}

// The pattern in the layout of a reader that takes deviations from the
// file: x-y-sigma (`heading` above the points), GSAS FXYE and ESD (x in
// hundredths of a degree), the counting-conditions scan (Ins 5), the
// triples (Ins 7) and the blocks of counts and deviations (Ins 8).
enum class Deviations { xy, fxye, esd, conditions, triples, blocks };
std::string with_deviations(const std::vector<Example_Point>& points, Deviations layout, const std::string& heading) {
  std::vector<double> y, s;
  for (const Example_Point& p : points) y.push_back(p.y), s.push_back(p.s);
  const std::string n = std::to_string(points.size());
  char line[128];
  std::string out;
  switch (layout) {
    case Deviations::xy:
      out = heading;
      for (const Example_Point& p : points) {
        std::snprintf(line, sizeof line, "%10.4f %12.1f %10.1f\n", p.x, p.y, p.s);
        out += line;
      }
      return out;
    case Deviations::fxye:
      out = "PbSO4 as FXYE\nBANK 1 " + n + " " + n + " CONST 1000.00 2.00 0 0 FXYE\n";
      for (const Example_Point& p : points) {
        std::snprintf(line, sizeof line, "%15.5f %15.5f %15.5f\n", 100.0 * p.x, p.y, p.s);
        out += line;
      }
      return out;
    case Deviations::esd: {
      out = "PbSO4 as ESD\nBANK 1 " + n + " " + std::to_string((points.size() + 4) / 5) + " CONST 1000.00 2.00 0 0 ESD\n";
      std::vector<double> pairs;
      for (const Example_Point& p : points) pairs.push_back(p.y), pairs.push_back(p.s);
      return out + rows(pairs, 10, "%8.1f");
    }
    case Deviations::conditions:
      return "PbSO4\ncounting conditions\nand deviations\n" + n + " 295.0 295.0 1 0 0\n10.0 0.02 120.0\n" +
             rows(y, 10, " %.1f") + rows(s, 10, " %.1f");
    case Deviations::triples:
      out = n + "   295 PbSO4 as triples\n";
      for (std::size_t i = 0; i < points.size(); ++i) {
        std::snprintf(line, sizeof line, "%7.2f %8.1f %5.1f", points[i].x, points[i].y, points[i].s);
        out += line;
        if ((i + 1) % 5 == 0 || i + 1 == points.size()) out += "\n";
      }
      return out;
    case Deviations::blocks:
      return "PbSO4\nin blocks of counts\nand deviations\n10.0 0.02 120.0\n" + rows(y, 10, "%8.1f") + rows(s, 10, "%8.1f");
  }
  return out;
}

// A file users write: a byte-order mark, CRLF line ends, the values of a
// line of numbers separated by a tab and, with `comment`, a comment line
// among the points (after the one at 50.38 degrees).
std::string as_users_write(const std::string& text, bool comment) {
  std::istringstream in(text);
  std::string out = "\xEF\xBB\xBF";
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, word;
    if (!(words >> first) || first.find_first_not_of("0123456789.-") != std::string::npos) {
      out += line + "\r\n";
      continue;
    }
    out += first;
    while (words >> word) out += "\t" + word;
    out += "\r\n";
    if (comment && first == "50.3800") out += "! the beam stop was moved here\r\n";
  }
  return out;
}

// Every reader that takes standard deviations from the file, the pattern
// with 20 points of deviation 0 in its fitted range: the screen says how
// many there are and where, the listing names each, and they are not fitted
// (the printed figures are those of the other points, recomputed from the
// profile file with the variances the layout gives: the deviation squared,
// half of it for the triples).  (The triples were read with a variance of 1:
// the 20 zero counts were fitted, chi-square 41 for 1.96.)
TEST(FittedPoints, EveryReaderOfDeviationsLeavesOutThePointsOfDeviation0) {
  std::vector<char> zero;
  const std::vector<Example_Point> points = pbso4_with_zeros(zero);
  ASSERT_EQ(points.size(), 5501u);
  const std::string plain = "the example's points\n!\n!\n!\n!\n!\n";
  struct Case {
    const char* what;
    int ins;
    std::string file, data;
    double factor;
  };
  const Case cases[] = {
      {"x-y-sigma", 10, "pbso4.dat", with_deviations(points, Deviations::xy, plain), 1.0},
      {"x-y-sigma as users write it", 10, "pbso4.dat", as_users_write(with_deviations(points, Deviations::xy, plain), true), 1.0},
      {"XYDATA on a step", 10, "pbso4.dat",
       with_deviations(points, Deviations::xy, "XYDATA\nINTER    1.0000    1.0000  2  0.0200\nTEMP   295.0\n!\n!\n!\n"), 1.0},
      {"FXYE", 12, "pbso4.gsa", with_deviations(points, Deviations::fxye, ""), 1.0},
      {"FXYE as users write it", 12, "pbso4.gsa", as_users_write(with_deviations(points, Deviations::fxye, ""), false), 1.0},
      {"ESD", 12, "pbso4.gsa", with_deviations(points, Deviations::esd, ""), 1.0},
      {"counting conditions", 5, "pbso4.dat", with_deviations(points, Deviations::conditions, ""), 1.0},
      {"triples", 7, "pbso4.dat", with_deviations(points, Deviations::triples, ""), 0.5},
      {"blocks", 8, "pbso4.dat", with_deviations(points, Deviations::blocks, ""), 1.0},
  };
  const std::string pcr = run::testing::Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.pcr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    dir.write(c.file, c.data);
    char formats[64];
    std::snprintf(formats, sizeof formats, "   0   0   1   0   0   0   1%4d   0   0   0", c.ins);
    dir.write("pbso4.pcr", testing::Replaced_Once(testing::Replaced_Once(pcr, "\npbso4.dat\n", "\n" + c.file + "\n"),
                                                  "   0   0   1   0   0   0   1  10   0   0   0", formats));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
    ASSERT_EQ(o.status, 0) << o.screen;
    const std::string said = " => Pattern 1: 20 points of " + c.file + " outside the excluded regions give a standard "
                             "deviation of 0 (2theta 50.0000 to 50.3800): they are no measurement and are not fitted";
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
    const std::string listing = dir.read("pbso4.out");
    std::size_t named = 0;
    for (std::size_t at = 0; (at = listing.find(" => Zero counts at step no.", at)) != std::string::npos; ++at) ++named;
    EXPECT_EQ(named, 20u);
    testing::Prf_Pattern prf;
    ASSERT_TRUE(testing::Read_Prf(dir.read("pbso4.prf"), prf));
    ASSERT_EQ(prf.x.size(), points.size());
    std::vector<double> variance;
    for (const Example_Point& p : points) variance.push_back(c.factor * std::max(p.s * p.s, 1.0e-6));
    testing::Expect_Printed_As_Recomputed(testing::Printed(o.screen, 1), testing::Recomputed(prf, variance, zero, 29),
                                          c.what);
  }
}

// Excluded regions of the bundled PbSO4 pattern (step 0.02 from 10
// degrees) whose limits fall half-way between points or on a point, at the
// ends and inside, the one at the top given first: a region is the points
// from the one nearest its low limit to the one nearest its high limit, a
// limit half-way between two points taking the upper one, whether the file
// gives a step (XYDATA) or every abscissa, and every region counts whatever
// its place in the list; the profile file writes a difference of 0 at every
// such point, and the printed figures are those of the others.  (Every
// abscissa took the lower point at 32.01 and 35.05 degrees, a constant step
// the upper one: the two files left out different points; and the regions
// after one that reached the last point were fitted.)
TEST(FittedPoints, RegionLimitsHalfWayBetweenPointsLeaveOutTheSamePointsWhateverTheFileGives) {
  const std::vector<Example_Point> points = testing::Example_Points("pbso4", "pbso4.dat");
  ASSERT_EQ(points.size(), 5501u);
  const std::vector<std::array<double, 2>> regions = {{119.95, 125.0}, {5.0, 10.01}, {32.01, 35.05}, {60.0, 62.0}};
  // The points left out, 2theta of the first and the last of each region.
  const std::vector<std::array<double, 2>> left_out = {{10.0, 10.02}, {32.02, 35.06}, {60.0, 62.0}, {119.96, 120.0}};
  std::string pcr = run::testing::Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.pcr");
  std::string regions_text = "! Excluded regions (LowT  HighT) for Pattern#  1\n";
  for (const auto& r : regions) {
    char line[64];
    std::snprintf(line, sizeof line, "%12.2f%12.2f\n", r[0], r[1]);
    regions_text += line;
  }
  pcr = testing::Replaced_Once(pcr, "\n   0   7   0   0   0", "\n   0   7   0   4   0");
  pcr = testing::Replaced_Once(pcr, "   0   0   1   0   0   0   1  10", "   0   0   1   0   0   0   3  10");
  pcr = testing::Replaced_Once(pcr, "120.0000   0.000   0.000\n", "120.0000   0.000   0.000\n" + regions_text);
  const std::string step = run::testing::Read_Text(testing::Examples_Folder() / "pbso4" / "pbso4.dat");
  const std::string every = "the example's points\n!\n!\n!\n!\n!\n" + step.substr(step.find("\n   10.0000") + 1);
  std::vector<std::string> figures;
  for (const auto& [what, data] : {std::pair<const char*, std::string>{"XYDATA on a step", step}, {"every abscissa", every}}) {
    SCOPED_TRACE(what);
    Scratch_Folder dir;
    dir.write("pbso4.dat", data);
    dir.write("pbso4.pcr", pcr);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
    ASSERT_EQ(o.status, 0) << o.screen;
    testing::Prf_Pattern prf;
    ASSERT_TRUE(testing::Read_Prf(dir.read("pbso4.prf"), prf));
    ASSERT_EQ(prf.x.size(), points.size());
    std::vector<char> expected(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i)
      for (const auto& r : left_out)
        if (points[i].x > r[0] - 1.0e-3 && points[i].x < r[1] + 1.0e-3) expected[i] = 1;
    EXPECT_EQ(testing::Region_Points(prf), expected);
    // The difference written at a point left out (one inside a region), at
    // the points of each region's limits and at their neighbours outside.
    const double none = prf.difference[1200];  // 34.00 degrees
    for (std::size_t i = 0; i < points.size(); ++i) {
      const bool limit = expected[i] != (i > 0 && expected[i - 1]) || expected[i] != (i + 1 < points.size() && expected[i + 1]);
      if (limit) {
        EXPECT_EQ(prf.difference[i] == none, expected[i] != 0) << "2theta " << points[i].x;
      }
    }
    const testing::Figures printed = testing::Printed(o.screen, 1);
    std::vector<double> variance;
    for (const Example_Point& p : points) variance.push_back(p.s * p.s);
    testing::Expect_Printed_As_Recomputed(printed, testing::Recomputed(prf, variance, expected, 29), what);
    figures.push_back(printed.Rp_text + " " + printed.Rwp_text + " " + printed.chi2_text);
  }
  EXPECT_EQ(figures[0], figures[1]);
}

}  // namespace
}  // namespace engine::console
