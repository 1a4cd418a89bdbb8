// The sample displacement SyCos of a constant-wavelength pattern through
// whole runs of the corundum example: in Debye-Scherrer geometry (neutrons,
// Job 1 or 3; X-rays in transmission, Ilo 3 or -2) a peak moves by
// SyCos cos 2theta, otherwise by SyCos cos theta, and the cycle report
// names the form the pattern takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

// The calculated profile of the .prf file (the layout of Prf 1).
struct Profile {
  double first = 0, step = 0;
  std::vector<double> yc;
};

Profile read_profile(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  Profile p;
  std::getline(in, line);  // title
  std::getline(in, line);  // 3111 and the zero
  double last = 0;
  in >> last >> p.first >> p.step;
  std::getline(in, line);
  int phases = 0, points = 0;
  in >> phases >> points;
  std::getline(in, line);
  std::getline(in, line);  // reflection and vector counts
  std::vector<double> y(static_cast<std::size_t>(2 * points));
  for (double& v : y) in >> v;
  p.yc.assign(y.begin() + points, y.end());
  return p;
}

// The top of the peak nearest to 2theta t: the vertex of the parabola
// through the highest point within 0.5 degrees and its two neighbours.
double peak_top(const Profile& p, double t) {
  std::size_t best = 0;
  for (std::size_t i = 1; i + 1 < p.yc.size(); ++i) {
    const double x = p.first + static_cast<double>(i) * p.step;
    if (std::abs(x - t) <= 0.5 && (best == 0 || p.yc[i] > p.yc[best])) best = i;
  }
  const double a = p.yc[best - 1], b = p.yc[best], c = p.yc[best + 1];
  return p.first + (static_cast<double>(best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * p.step;
}

// The sum of the calculated profile above its lowest value within w
// degrees of 2theta t.
double peak_area(const Profile& p, double t, double w) {
  const double low = *std::min_element(p.yc.begin(), p.yc.end());
  double s = 0.0;
  for (std::size_t i = 0; i < p.yc.size(); ++i)
    if (std::abs(p.first + static_cast<double>(i) * p.step - t) <= w) s += p.yc[i] - low;
  return s;
}

// A copy of examples/<folder>/ whose control file <code>.pcr has the
// pattern's Job and Ilo, SyCos and peak range Wdt changed, run by the
// console program; its exit status and files.
struct Example_Run {
  Scratch_Folder dir;
  std::string code;
  testing::Console_Outcome outcome;
  Example_Run(const std::string& folder, const std::string& code_, int job, int ilo, const std::string& sycos,
              const std::string& wdt = " 10.0000")
      : code(code_) {
    for (const auto& e : fs::directory_iterator(testing::Examples_Folder() / folder))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    std::istringstream in(dir.read(code + ".pcr"));
    std::string pcr, line, previous;
    while (std::getline(in, line)) {
      if (previous.rfind("!Job Npr", 0) == 0) {
        std::istringstream v(line);
        std::vector<int> n{std::istream_iterator<int>(v), std::istream_iterator<int>()};
        n[0] = job;
        n[7] = ilo;
        line.clear();
        for (int x : n) {
          char b[16];
          std::snprintf(b, sizeof b, "%4d", x);
          line += b;
        }
      } else if (previous.rfind("! lambda1", 0) == 0) {
        line.replace(line.find(" 10.0000"), 8, wdt);
      } else if (previous.rfind("!  Zero    Code    SyCos", 0) == 0) {
        line.replace(19, 7, sycos);
      }
      pcr += line + "\n";
      previous = line;
    }
    dir.write(code + ".pcr", pcr);
    outcome = testing::Run_Console(dir.folder(), {code});
  }
  Profile profile() const { return read_profile(dir.read(code + ".prf")); }
};

constexpr double kDeg = 3.14159265358979 / 180.0;
// Three single reflections of corundum at 1.594 A: cos 2theta and cos theta
// differ at the first, and have opposite signs at the last.
constexpr double kPeaks[] = {26.458, 54.476, 105.920};

// The peaks of a calculated pattern (Job 3 neutrons, Job 2 X-rays) with
// SyCos 0.3 against SyCos 0: each moves by 0.3 times the cosine of the
// geometry.
TEST(SampleDisplacement, PeaksMoveByTheCosineOfTheGeometry) {
  struct Case {
    int job, ilo;
    bool cos2;  // Debye-Scherrer geometry
  };
  for (const Case c : {Case{3, 0, true}, Case{2, 0, false}, Case{2, 3, true}, Case{2, -2, true}}) {
    SCOPED_TRACE("Job " + std::to_string(c.job) + " Ilo " + std::to_string(c.ilo));
    const Example_Run still("corundum", "corundum", c.job, c.ilo, "0.00000");
    const Example_Run moved("corundum", "corundum", c.job, c.ilo, "0.30000");
    ASSERT_EQ(still.outcome.status, 0) << still.outcome.screen;
    ASSERT_EQ(moved.outcome.status, 0) << moved.outcome.screen;
    const Profile p0 = still.profile(), p1 = moved.profile();
    for (const double t : kPeaks) {
      const double c2 = std::cos(t * kDeg), c1 = std::cos(0.5 * t * kDeg);
      EXPECT_NEAR(peak_top(p1, t) - peak_top(p0, t), 0.3 * (c.cos2 ? c2 : c1), 0.003) << t;
    }
  }
}

// The peak range of each reflection (Wdt widths on either side) is centred
// on the displaced peak.  With a range of two widths and SyCos 1, a range
// placed by cos theta in Debye-Scherrer geometry lies 0.88 degrees above
// the peak at 105.9 degrees and leaves out 1% of its intensity on the low
// side; centred on the peak, the displaced peak keeps all of it.
TEST(SampleDisplacement, PeakRangeFollowsTheDisplacedPeak) {
  const Example_Run still("corundum", "corundum", 3, 0, "0.00000", "  2.0000");
  const Example_Run moved("corundum", "corundum", 3, 0, "1.00000", "  2.0000");
  ASSERT_EQ(still.outcome.status, 0) << still.outcome.screen;
  ASSERT_EQ(moved.outcome.status, 0) << moved.outcome.screen;
  const Profile p0 = still.profile(), p1 = moved.profile();
  const double t = 105.920, a0 = peak_area(p0, t, 0.8), a1 = peak_area(p1, t + std::cos(t * kDeg), 0.8);
  EXPECT_NEAR(a1, a0, 0.002 * a0);
}

// The cycle report of a refinement names the cosine of the pattern's
// geometry, in the listing and in the summary: corundum (neutrons), PbSO4
// (X-rays) as they come and in transmission.
TEST(SampleDisplacement, CycleReportNamesTheCosine) {
  const std::string cos2 = " => Cos(2theta)-shift parameter : ", cos1 = " => Cos( theta)-shift parameter : ";
  struct Case {
    const char* example;
    int job, ilo;
    bool cos2;
  };
  for (const Case c : {Case{"corundum", 1, 0, true}, Case{"pbso4", 0, 0, false}, Case{"pbso4", 0, -2, true}}) {
    const Example_Run r(c.example, c.example, c.job, c.ilo, "0.00000");
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.screen;
    for (const char* ext : {".out", ".sum"}) {
      const std::string text = r.dir.read(r.code + ext);
      const std::string what = std::string(c.example) + " Ilo " + std::to_string(c.ilo) + " " + ext;
      EXPECT_NE(text.find(c.cos2 ? cos2 : cos1), std::string::npos) << what;
      EXPECT_EQ(text.find(c.cos2 ? cos1 : cos2), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace engine::console
