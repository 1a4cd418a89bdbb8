// The points a run fits, as a user meets them: the bundled time-of-flight
// pattern written in the layouts users bring it in (an x-y-sigma file with
// an XYDATA heading and a regrid step, which gives a constant step; a plain
// column file and GSAS FXYE, ESD and STD banks, which give every abscissa or
// a step of their own), with excluded regions at both ends and inside whose
// points hold their counts or zeros, and zeros inside the fitted range.
// Every layout gives the same fit and the same figures, and the figures the
// screen prints are those of the points the run fits, recomputed from the
// profile file it writes.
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

}  // namespace
}  // namespace engine::console
