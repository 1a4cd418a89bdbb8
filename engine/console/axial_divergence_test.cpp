// The axial-divergence ratios S_L and D_L refined together, on the corundum
// pattern simulated with S_L 0.045 and D_L 0.015 (testdata/axial.*,
// tools/gen/axial_divergence_pattern.py), read by the control-file reader:
// the derivative columns of the two ratios against central differences of
// the calculated pattern, and their equality where S_L = D_L, where the
// profile is symmetric in the two ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/read_pattern_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// The control file of the pattern with only S_L and D_L refined (parameters
// 1 and 2), at the given values, the other parameters at those the
// pattern was made with.
std::string ratios_only(const std::string& sl, const std::string& dl, int cycles = 1,
                        const std::string& codes = "    11.00    21.00") {
  return "Al2O3 (corundum), simulated neutron pattern with axial divergence\n"
         "NPATT      1       1 <- Flags\nW_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\naxial.dat\n"
         "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0  10   0   0   0\n"
         "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
         " 1.594000 1.594000  0.00000   80.000 10.0000  0.0000  0.0000   90.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" + std::string(cycles < 10 ? "   " : "  ") + std::to_string(cycles) +
         "  0.10  1.00  1.00  1.00  1.00\n"
         "    18.0000   0.020000    62.0000   0.000   0.000\n!\n"
         "       " + std::string(codes == "    11.00    11.00" ? "1" : "2") + "    !Number of refined parameters\n!\n"
         "  0.03000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "     400.000     -30.000      20.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "Al2O3\n!\n   2   0   0   0   0   0   0           0.0000   0   0\n 1\n"
         "   0   7    1      0      0\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
         "R -3 c                   <--Space group symbol\n"
         "Al     Al     0.00000  0.00000  0.35216  0.31000   0.33333   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00      0.00\n"
         "O      O      0.30624  0.00000  0.25000  0.33000   0.50000   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00      0.00\n"
         "   1.073000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "       0.00      0.000     0.000     0.000     0.000     0.000\n"
         "   0.020000  -0.020000   0.010000   0.000000   0.020000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   4.758900   4.758900  12.991000  90.000000  90.000000 120.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  " + sl + "  " + dl + "\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00" + codes + "\n";
}

// The pattern read and set up from the control file, in a folder of its own.
struct Axial_Run : testing::Read_Pattern {
  explicit Axial_Run(const std::string& pcr)
      : Read_Pattern("axial", pcr, {{"axial.dat", Read_Text(fs::path(QUORVANE_TESTDATA) / "axial.dat")}}) {}
  model::Param_Slot& ratio(int k) {
    return rc.Model.phase_pattern(1, 1).slot(k == 0 ? model::Phase_Slot::S_L : model::Phase_Slot::D_L);
  }
};

// Away from S_L = D_L the two columns follow central differences of the
// calculated pattern (within 1e-3 of the largest derivative, steps that
// keep every reflection's quadrature rule), as the unit tests of the
// profile sums check on a model made by hand; at S_L = D_L they are equal.
TEST(AxialDivergence, RatioDerivativesThroughTheReader) {
  struct Case {
    const char *sl, *dl;
  };
  for (const Case& k : {Case{"0.04500", "0.01500"}, Case{"0.05000", "0.02000"}, Case{"0.03500", "0.01200"}, Case{"0.01500", "0.04500"},
                        Case{"0.03000", "0.03000"}}) {
    SCOPED_TRACE(std::string(k.sl) + " " + k.dl);
    Axial_Run a(ratios_only(k.sl, k.dl));
    ASSERT_EQ(a.rc.Model.NPARAM, 2);
    std::vector<std::vector<double>> d;
    const std::vector<double> y0 = a.pattern(&d);
    if (std::string(k.sl) == k.dl) {
      double largest = 0, worst = 0;
      for (const auto& row : d) {
        largest = std::max(largest, std::fabs(row[0]));
        worst = std::max(worst, std::fabs(row[0] - row[1]));
      }
      EXPECT_GT(largest, 0.0);
      EXPECT_LE(worst, 1e-4 * largest);
      continue;
    }
    for (int p = 0; p < 2; ++p) {
      model::Param_Slot& s = a.ratio(p);
      const float v0 = s.value, h = 5e-5f;
      s.value = v0 + h;
      const std::vector<double> up = a.pattern(nullptr);
      s.value = v0 - h;
      const std::vector<double> down = a.pattern(nullptr);
      s.value = v0;
      double largest = 0, worst = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < y0.size(); ++i) {
        largest = std::max(largest, std::fabs(d[i][static_cast<std::size_t>(p)]));
        const double diff = std::fabs((up[i] - down[i]) / (2.0 * h) - d[i][static_cast<std::size_t>(p)]);
        if (diff > worst) {
          worst = diff;
          at = i;
        }
      }
      EXPECT_GT(largest, 0.0) << p;
      EXPECT_LE(worst, 1e-3 * largest) << (p == 0 ? "S_L" : "D_L") << " at point " << at + 1 << ": "
                                       << d[at][static_cast<std::size_t>(p)] << " against "
                                       << (up[at] - down[at]) / (2.0 * h) << ", largest " << largest;
    }
  }
}

// The console program on the control file in a folder of its own.
struct Console_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  explicit Console_Run(const std::string& pcr) {
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial.dat", dir.path / "axial.dat");
    dir.write("axial.pcr", pcr);
    o = testing::Run_Console(dir.folder(), {"axial"});
  }
};

// Refined as two parameters from equal values the two ratios make the
// matrix singular by the model's symmetry, and the run says so; refined as
// one (one codeword) they move together and the run ends normally.
TEST(AxialDivergence, EqualRatiosRefinedApartAreSaidToBeSingular) {
  const std::string said =
      " => S_L and D_L of phase 1 in pattern 1 are refined as two parameters at equal values (0.03): the profile is"
      " symmetric in them, so their derivatives are equal there and the normal matrix is singular";
  {
    Console_Run r(ratios_only("0.03000", "0.03000", 5));
    EXPECT_NE(r.o.status, 0);
    EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
    EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
    // The stop names the parameter that depends on the others.
    EXPECT_NE(r.o.screen.find(" ==> Singular matrix!!, problem with DL_asym_ph1_pat1 no.:"), std::string::npos)
        << r.o.screen;
    EXPECT_NE(r.dir.read("axial.out").find(" ==> Singular matrix!!, problem with parameter no.:    2 ->DL_asym_ph1_pat1"),
              std::string::npos);
  }
  Console_Run one(ratios_only("0.03000", "0.03000", 5, "    11.00    11.00"));
  EXPECT_EQ(one.o.status, 0) << one.o.screen;
  EXPECT_EQ(one.o.screen.find(" => S_L and D_L of phase"), std::string::npos);
}

// D_L freed from 0: below 1e-6 the profile takes the half difference and the
// half sum of the two ratios, which are equal there, so D_L cannot change
// the pattern; the run says so before the singular stop.
TEST(AxialDivergence, DLFreedFromZeroIsSaidToBeSingular) {
  const std::string said =
      " => D_L of phase 1 in pattern 1 is refined from 0: below 1e-06 the profile takes half the difference and"
      " half the sum of S_L and D_L, which are equal there, so D_L does not change the pattern and the normal"
      " matrix is singular; start D_L above 0";
  Console_Run r(ratios_only("0.04500", "0.00000", 5));
  EXPECT_NE(r.o.status, 0) << r.o.screen;
  EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
  EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
  Console_Run apart(ratios_only("0.04500", "0.01500", 2));
  EXPECT_EQ(apart.o.screen.find(" => D_L of phase"), std::string::npos) << apart.o.screen;
}

// With AsyLim 0 no peak is made asymmetric: the ratios cannot change the
// pattern, and the singular matrix they make names that setting and its line.
TEST(AxialDivergence, RatiosWithoutAsymmetricPeaksNameAsyLim) {
  std::string pcr = ratios_only("0.04500", "0.01500", 3);
  const std::string limit = "   90.00    0.0000";
  ASSERT_NE(pcr.find(limit), std::string::npos);
  pcr.replace(pcr.find(limit), limit.size(), "    0.00    0.0000");
  Console_Run r(pcr);
  EXPECT_NE(r.o.status, 0);
  const std::string said =
      " => SL_asym_ph1_pat1 cannot change the calculated pattern: no reflection of pattern 1 is below AsyLim"
      " (0 degrees, line 15 of axial.pcr), so no peak is made asymmetric";
  EXPECT_NE(r.o.screen.find(" ==> Singular matrix!!, problem with SL_asym_ph1_pat1 no.:"), std::string::npos)
      << r.o.screen;
  EXPECT_NE(r.o.screen.find(said), std::string::npos) << r.o.screen;
  EXPECT_NE(r.dir.read("axial.out").find(said), std::string::npos);
}

// The control file of a pattern calculated by the console program's
// calculation mode (Job 3) from `from` over 1401 points in steps of 0.002
// degrees: a cubic cell of 4 A at 1.594 A with no background, its
// reflections more than 4 degrees apart below 110 degrees, with the given
// ratios and AsyLim.
std::string one_reflection(const char* sl, const char* dl, const char* asylim, double from) {
  char range[64];
  std::snprintf(range, sizeof range, "%11.4f   0.002000%11.4f   0.000   0.000\n", from, from + 2.8);
  return std::string("One cubic reflection with axial divergence\n"
                     "NPATT      1       1 <- Flags\nW_PAT   1.000\n"
                     "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                     "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                     "   3   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\none.dat\n"
                     "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n"
                     "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   1  10   0   0   0\n"
                     "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
                     " 1.594000 1.594000  0.00000   80.000 10.0000  0.0000  0.0000") +
         asylim +
         "    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n   1  0.10  1.00  1.00  1.00  1.00\n" +
         range +
         "!\n"
         "       0    !Number of refined parameters\n!\n"
         "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "       0.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "Cubic\n!\n   1   0   0   0   0   0   0           0.0000   0   0\n 1\n"
         "   0   7    1      0      0\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
         "P m -3 m                 <--Space group symbol\n"
         "Fe     Fe     0.00000  0.00000  0.00000  0.50000   0.02083   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00      0.00\n"
         "   1.000000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "       0.00      0.000     0.000     0.000     0.000     0.000\n"
         "   0.020000  -0.020000   0.010000   0.000000   0.020000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   4.000000   4.000000   4.000000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  " +
         sl + "  " + dl + "\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The first n calculated counts of a profile file of the older layout
// (eight to a line after five heading lines).
std::vector<double> calculated_counts(const std::string& prf, int n) {
  std::istringstream in(prf);
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(in, line);
  std::vector<double> y;
  double v = 0;
  while (static_cast<int>(y.size()) < n && in >> v) y.push_back(v);
  return y;
}

// The profile of unit area of a reflection at tth0 (degrees) of pseudo-Voigt
// width H and mixing eta, with the axial-divergence weight of the ratios S
// and D (Finger, Cox and Jephcoat, J. Appl. Cryst. 27 (1994) 892):
//   Omega(x) = int W(d) PV(x - d) dd / int W(d) dd,  d from 2phi_min to tth0,
// h(d) = sqrt(cos^2 d / cos^2 tth0 - 1), cos 2phi_min = cos tth0 sqrt((S + D)^2 + 1),
// cos 2phi_infl = cos tth0 sqrt((S - D)^2 + 1),
// W = (S + D - h) / (h cos d) from 2phi_min to 2phi_infl, 2 min(S, D) / (h cos d)
// from 2phi_infl to tth0.  Both integrals are taken in double precision by a
// composite 5-point Gauss-Legendre rule on each piece in
// v = sqrt(|tth0 - d|), which takes away the 1/sqrt(|tth0 - d|) of W at tth0.
// S = D = 0 gives the pseudo-Voigt itself.
struct Axial_Reference {
  double tth0, H, eta, S, D;
  static double pseudo_voigt(double x, double H, double eta) {
    const double ln2 = std::log(2.0), pi = std::acos(-1.0);
    const double g = 2.0 / H * std::sqrt(ln2 / pi) * std::exp(-4.0 * ln2 * x * x / (H * H));
    const double l = 2.0 / (pi * H) / (1.0 + 4.0 * x * x / (H * H));
    return eta * l + (1.0 - eta) * g;
  }
  // Calls f(d, weight) at the nodes of the rule over the weight.
  template <class F>
  void nodes(F&& f) const {
    const double rad = std::acos(-1.0) / 180.0, c0 = std::cos(tth0 * rad);
    auto deg = [&](double c) { return std::acos(std::clamp(c, -1.0, 1.0)) / rad; };
    const double phi_min = deg(c0 * std::sqrt((S + D) * (S + D) + 1.0));
    const double phi_infl = S == D ? tth0 : deg(c0 * std::sqrt((S - D) * (S - D) + 1.0));
    const double side = tth0 > phi_min ? 1.0 : -1.0;  // the weight lies below tth0 under 90 degrees
    auto h = [&](double d) {
      const double c = std::cos(d * rad);
      return std::sqrt(std::max(c * c / (c0 * c0) - 1.0, 0.0));
    };
    const double a = std::sqrt(5.0 - 2.0 * std::sqrt(10.0 / 7.0)) / 3.0,
                 b = std::sqrt(5.0 + 2.0 * std::sqrt(10.0 / 7.0)) / 3.0;
    const double gx[5] = {-b, -a, 0.0, a, b};
    const double gw[5] = {(322.0 - 13.0 * std::sqrt(70.0)) / 900.0, (322.0 + 13.0 * std::sqrt(70.0)) / 900.0,
                          128.0 / 225.0, (322.0 + 13.0 * std::sqrt(70.0)) / 900.0,
                          (322.0 - 13.0 * std::sqrt(70.0)) / 900.0};
    const int panels = 50;
    // In v = sqrt(|tth0 - d|), from tth0 to 2phi_infl and on to 2phi_min.
    const double v_infl = std::sqrt(std::fabs(tth0 - phi_infl)), v_min = std::sqrt(std::fabs(tth0 - phi_min));
    for (const auto& [v0, v1] : {std::pair{0.0, v_infl}, std::pair{v_infl, v_min}}) {
      const double half = 0.5 * (v1 - v0) / panels;
      for (int k = 0; k < panels && half > 0.0; ++k)
        for (int j = 0; j < 5; ++j) {
          const double v = v0 + (2 * k + 1 + gx[j]) * half, d = tth0 - side * v * v;
          const double hd = h(d), weight = v <= v_infl ? 2.0 * std::min(S, D) : S + D - hd;
          f(d, gw[j] * half * 2.0 * v * weight / (hd * std::cos(d * rad)));
        }
    }
  }
  double operator()(double x) const {
    if (S == 0.0 && D == 0.0) return pseudo_voigt(x - tth0, H, eta);
    double sum = 0.0, norm = 0.0;
    nodes([&](double d, double w) {
      sum += w * pseudo_voigt(x - d, H, eta);
      norm += w;
    });
    return sum / norm;
  }
};

// The console program's calculated profile of one reflection against the
// axial-divergence integral worked out here, its position from the cell, its
// width and mixing from U V W and Y by the Thompson-Cox-Hastings combination:
// within 0.5 % of the peak's height at every point of the peak's window of
// Wdt widths.  The intensity factor of the reflection is that of the
// pseudo-Voigt the profile stays below AsyLim (0.1 degree below the
// reflection), so that the test also holds the asymmetric profile's area.
// Above AsyLim the (100) at 23 degrees is made asymmetric towards low
// angles, the (321) at 96.4 towards high angles; equal ratios take the
// weight's other form; D_L 0 takes half of S_L for both ratios (the
// sum-and-difference form).
TEST(AxialDivergence, CalculatedProfileIsTheAxialDivergenceIntegral) {
  struct Case {
    const char *sl, *dl;
    double S, D;  // of the reference
  };
  struct Reflection {
    int hkl2;  // h^2 + k^2 + l^2
    const char *below, *above;  // AsyLim
    std::vector<Case> cases;
  };
  const double pi = std::acos(-1.0), rad = pi / 180.0;
  for (const Reflection& f : {Reflection{1, "   22.88", "   90.00",
                                         {{"0.04500", "0.01500", 0.045, 0.015},
                                          {"0.03000", "0.03000", 0.03, 0.03},
                                          {"0.06000", "0.00000", 0.03, 0.03}}},
                              Reflection{14, "   96.30", "  180.00", {{"0.04500", "0.01500", 0.045, 0.015}}}}) {
    const double theta = std::asin(1.594 * std::sqrt(f.hkl2) / 8.0), t = std::tan(theta);
    const double hg = std::sqrt((0.02 * t - 0.02) * t + 0.01), hl = 0.02 / std::cos(theta);
    const double H =
        std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                     4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                 0.2);
    const double q = hl / H, eta = (1.36603 - (0.47719 - 0.11116 * q) * q) * q;
    const double tth0 = 2.0 * theta / rad, from = std::round(tth0 * 10.0) / 10.0 - 1.4;
    const int n = 1401;
    auto calculated = [&](const char* sl, const char* dl, const char* asylim) {
      Scratch_Folder dir;
      dir.write("one.dat", "calculated\n");  // named by the control file, not read
      dir.write("one.pcr", one_reflection(sl, dl, asylim, from));
      const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"one"});
      EXPECT_EQ(o.status, 0) << o.screen;
      std::vector<double> y = calculated_counts(dir.read("one.prf"), n);
      EXPECT_EQ(static_cast<int>(y.size()), n);
      y.resize(static_cast<std::size_t>(n));
      return y;
    };
    auto reference = [&](double S, double D) {
      const Axial_Reference ref{tth0, H, eta, S, D};
      std::vector<double> r(static_cast<std::size_t>(n), 0.0);
      for (int i = 0; i < n; ++i) {
        const double x = from + 0.002 * i;
        if (std::fabs(x - tth0) <= 10.0 * H) r[static_cast<std::size_t>(i)] = ref(x);
      }
      return r;
    };
    // The worst difference of y from K r, over the largest K r.
    auto worst = [&](const std::vector<double>& y, const std::vector<double>& r, double K) {
      double top = 0, most = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < r.size(); ++i) {
        top = std::max(top, K * r[i]);
        if (std::fabs(y[i] - K * r[i]) > most) {
          most = std::fabs(y[i] - K * r[i]);
          at = i;
        }
      }
      return std::pair{most / top, from + 0.002 * static_cast<double>(at)};
    };
    SCOPED_TRACE("reflection at " + std::to_string(tth0));
    const std::vector<double> y0 = calculated(f.cases[0].sl, f.cases[0].dl, f.below);
    const std::vector<double> r0 = reference(0.0, 0.0);
    const double K = std::accumulate(y0.begin(), y0.end(), 0.0) / std::accumulate(r0.begin(), r0.end(), 0.0);
    ASSERT_GT(K, 0.0);
    const auto [symmetric, at0] = worst(y0, r0, K);
    EXPECT_LE(symmetric, 5e-3) << "below AsyLim, at " << at0;
    for (const Case& k : f.cases) {
      SCOPED_TRACE(std::string(k.sl) + " " + k.dl);
      const auto [asymmetric, at] = worst(calculated(k.sl, k.dl, f.above), reference(k.S, k.D), K);
      EXPECT_LE(asymmetric, 5e-3) << "at " << at;
    }
  }
}

// The pattern that the derivative tests difference, of the control file read
// with its data (axial.dat), is what the console program's calculation mode
// (Job 3, on the points of the range line) gives for the same control file,
// point by point matched by abscissa (the data file's points and the range
// line's need not start at the same point): within 1e-4 of the largest count
// (single-precision abscissae of the file against those of the range line,
// on the steepest flanks), with AsyLim 90 (every peak asymmetric) and 0 (no
// peak).  Compared by their order they stand one step apart while the data
// file's first point is passed over, and their flanks differ by a third of
// the largest count.
TEST(AxialDivergence, ReadPatternIsTheConsoleCalculation) {
  for (const char* asylim : {"   90.00", "    0.00"}) {
    SCOPED_TRACE(std::string("AsyLim") + asylim);
    std::string pcr = ratios_only("0.04500", "0.01500");
    auto edit = [&](const std::string& from, const std::string& to) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    edit("   90.00    0.0000", std::string(asylim) + "    0.0000");
    edit("     400.000     -30.000      20.000", "       0.000       0.000       0.000");
    Axial_Run a(pcr);
    const std::vector<double> y = a.pattern(nullptr);
    // The calculation mode, with its profile file.
    edit("\n   1   7   0   0", "\n   3   7   0   0");
    edit("   0   0   1   0   0   0   0  10", "   0   0   1   0   0   0   1  10");
    Console_Run c(pcr);
    ASSERT_EQ(c.o.status, 0) << c.o.screen;
    const std::vector<double> z = calculated_counts(c.dir.read("axial.prf"), 2201);
    ASSERT_EQ(z.size(), 2201u);
    const double top = *std::max_element(z.begin(), z.end());
    EXPECT_GT(top, 20000.0);
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double x = a.rc.Arrays.TXV(i + 1, 1);
      const long k = std::lround((x - 18.0) / 0.02);
      ASSERT_TRUE(k >= 0 && k < 2201 && std::fabs(18.0 + 0.02 * static_cast<double>(k) - x) < 1e-3) << x;
      const double diff = std::fabs(y[i] - z[static_cast<std::size_t>(k)]);
      if (diff > worst) {
        worst = diff;
        at = i;
      }
    }
    EXPECT_LE(worst, 1e-4 * top) << "at " << a.rc.Arrays.TXV(at + 1, 1) << ": " << y[at];
  }
}

// A pattern made by the console program's calculation mode with S_L = D_L
// (0.031; the corundum model of the control file, background 400), with the
// counts' deviations, read back as data: the ratios refined as two
// parameters from 0.035 and 0.027 go towards each other, and their split is
// held at 2 % of their sum, said once, with the cause and the remedy: the
// run converges to the pattern.  Started within that share (0.0311 and
// 0.0309) the matrix is singular at the first cycle, and the cause and the
// remedy are said before the stop.  (The split halved on towards 0, and
// within about 1 % of the sum the run stopped singular on D_L, the cycles
// before it lost, with no word of why.)
TEST(AxialDivergence, RatiosTheDataWantEqualAreHeldApart) {
  std::string made;
  {
    std::string calc = ratios_only("0.03100", "0.03100", 1, "    11.00    11.00");
    auto edit = [&](std::string& t, const std::string& from, const std::string& to) {
      const std::size_t at = t.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      t.replace(at, from.size(), to);
    };
    edit(calc, "     400.000     -30.000      20.000", "     400.000       0.000       0.000");
    edit(calc, "\n   1   7   0   0", "\n   3   7   0   0");
    edit(calc, "   0   0   1   0   0   0   0  10", "   0   0   1   0   0   0   1  10");
    Console_Run c(calc);
    ASSERT_EQ(c.o.status, 0) << c.o.screen;
    made = "made with S_L = D_L = 0.031\n!\n!\n!\n!\n!\n";
    const std::vector<double> counts = calculated_counts(c.dir.read("axial.prf"), 2201);
    char row[64];
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const double y = counts[i];
      std::snprintf(row, sizeof row, "%9.3f%12.2f%10.3f\n", 18.0 + 0.02 * static_cast<double>(i), y,
                    std::sqrt(std::max(y, 1.0)));
      made += row;
    }
  }
  auto refined = [&](const char* sl, const char* dl, Scratch_Folder& dir) {
    std::string pcr = ratios_only(sl, dl, 20);
    pcr.replace(pcr.find("     400.000     -30.000      20.000"), 36, "     400.000       0.000       0.000");
    dir.write("axial.dat", made);
    dir.write("axial.pcr", pcr);
    return testing::Run_Console(dir.folder(), {"axial"});
  };
  {
    Scratch_Folder dir;
    const testing::Console_Outcome o = refined("0.03500", "0.02700", dir);
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
    const std::string held = " => S_L and D_L of phase 1 in pattern 1 are held apart at S_L - D_L = 0.00124 (2 % of"
                             " their sum): the data ask for S_L = D_L, where their derivatives, refined as two"
                             " parameters, are equal and the normal matrix is singular; give both one codeword to"
                             " refine them as one\n";
    const std::size_t at = o.screen.find(held);
    EXPECT_NE(at, std::string::npos) << o.screen;
    EXPECT_EQ(o.screen.find(held, at + 1), std::string::npos);
    EXPECT_NE(dir.read("axial.out").find(held), std::string::npos);
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    EXPECT_LT(std::stod(o.screen.substr(o.screen.rfind(key) + key.size())), 0.01);
  }
  Scratch_Folder dir;
  const testing::Console_Outcome o = refined("0.03110", "0.03090", dir);
  EXPECT_NE(o.status, 0);
  const std::string said = " => S_L and D_L of phase 1 in pattern 1 are refined as two parameters from nearly equal"
                           " values (0.0311 and 0.0309): their derivatives are nearly equal there and the normal"
                           " matrix may be singular; give both one codeword to refine them as one, or start them"
                           " apart";
  const std::size_t at = o.screen.find(said);
  EXPECT_NE(at, std::string::npos) << o.screen;
  EXPECT_LT(at, o.screen.find("Singular matrix!!"));
}

// Two patterns (testdata/axial_two.pcr: the simulated pattern twice, the
// ratios of the first held at the values it was made with, those of the
// second refined from 0.02, 0.01): the first cycle's solution would take the
// second's S_L below 0.  The steps of the pair are bounded (their sum and
// split by half the sum), a ratio still shifted below 0 goes half-way there,
// and the multipliers are kept, so that the pair goes on to the minimum (the
// simulated pair or its exchange: the profile is symmetric in the two) and
// the run converges, with no negative ratio in any cycle.  (Held at its value
// with its multiplier halved, S_L stayed there while D_L ran away, and the
// matrix became singular.)
TEST(AxialDivergence, ANegativeRatioIsDampedTowardsZero) {
  Scratch_Folder dir;
  for (const char* name : {"axial.dat", "axial2.dat"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial.dat", dir.path / name);
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "axial_two.pcr", dir.path / "axial_two.pcr");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"axial_two"});
  const std::string listing = dir.read("axial_two.out");
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  // Every cycle's values of the ratios (the listing's shape-parameter rows,
  // pattern 1 then pattern 2).
  double sl = 0, dl = 0;
  int rows = 0;
  for (std::size_t at = listing.find(" => Further shape parameters (S_L and D_L): \n"); at != std::string::npos;
       at = listing.find(" => Further shape parameters (S_L and D_L): \n", at + 1)) {
    std::istringstream v(listing.substr(listing.find('\n', at) + 1));
    double sl_shift = 0, sl_sigma = 0;
    ASSERT_TRUE(v >> sl >> sl_shift >> sl_sigma >> dl) << listing.substr(at, 200);
    EXPECT_GE(sl, 0.0);
    EXPECT_GE(dl, 0.0);
    ++rows;
  }
  EXPECT_GE(rows, 6);
  EXPECT_NEAR(std::min(sl, dl), 0.015, 0.003);
  EXPECT_NEAR(std::max(sl, dl), 0.045, 0.003);
}

// The measured PbSO4 neutron pattern (1.909 A; shared reference files,
// skipped without them), refined by the console program from two control
// files that refine the zero, U V W and Y, the cell, the atoms' positions
// and Biso and the scale with S_L alone, D_L 0: testdata/pbso4_neutron.pcr
// with three polynomial terms of background (chi-square 3.9, most of the
// misfit the background's) and testdata/pbso4_neutron_chebyshev.pcr with a
// 24-term Chebyshev background (2.87).  S_L and D_L freed together from
// starts on either side of S_L = D_L converge, with positive ratios, a
// chi-square within 1 % of S_L's alone, the sum of the two at S_L's alone
// and one split |S_L - D_L| (about 0.024; the profile is symmetric in the
// two, so a start may end at either (S_L, D_L) or its exchange).  The split
// is the part of the pair the data fix least: with a bound on the ratios'
// steps alone, from the first two starts of the first file the split went
// back and forth around the optimum to the last cycle, and from
// (0.105, 0.01) it crossed S_L = D_L twice and diverged.  From the far start
// (0.01, 0.15), with each ratio's step bounded by the sum of the two, the
// pair tripled at each cycle and U followed it (both files stopped singular,
// U at -44); the step of a ratio is now bounded by half its value, and the
// other shifts are re-solved for the ratios' step taken.
TEST(AxialDivergence, RatiosRefineTogetherOnTheMeasuredNeutronPattern) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.CWN");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.CWN is not there";
  struct Case {
    const char* file;
    double alone_below;  // the chi-square of S_L alone
    std::vector<std::pair<const char*, const char*>> starts;
  };
  const std::vector<Case> cases{
      {"pbso4_neutron.pcr", 4.0,
       {{"0.09000", "0.05000"}, {"0.12000", "0.03000"}, {"0.10500", "0.01000"}, {"0.01000", "0.15000"}}},
      {"pbso4_neutron_chebyshev.pcr", 3.0,
       {{"0.06000", "0.02000"}, {"0.10500", "0.01000"}, {"0.01000", "0.15000"}, {"0.09660", "0.10500"}}}};
  const std::string ratios = "  0.13870  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string start = Read_Text(fs::path(QUORVANE_TESTDATA) / c.file);
    ASSERT_NE(start.find(ratios), std::string::npos);
    auto run = [&](const std::string& sl, const std::string& dl, const std::string& codes) {
      Scratch_Folder dir;
      fs::copy_file(data, dir.path / "PBSO4.CWN");
      std::string pcr = start;
      pcr.replace(pcr.find(ratios), ratios.size(),
                  "  " + sl + "  " + dl + "\n     0.00     0.00     0.00     0.00     0.00     0.00" + codes);
      dir.write("n.pcr", pcr);
      const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"n"});
      EXPECT_EQ(o.status, 0) << o.screen;
      EXPECT_EQ(o.screen.find("Singular"), std::string::npos) << o.screen;
      const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
      const std::size_t at = o.screen.rfind(key);
      EXPECT_NE(at, std::string::npos);
      const std::string written = dir.read("n.pcr");
      const std::size_t line = written.rfind('\n', written.rfind("S_L      D_L\n")) + 1;
      std::istringstream v(written.substr(written.find('\n', line) + 1));
      std::vector<double> values(8);
      for (double& x : values) v >> x;
      const bool converged = o.screen.find("Convergence reached") != std::string::npos;
      return std::tuple<double, double, double, bool>{
          at == std::string::npos ? 1e9 : std::stod(o.screen.substr(at + key.size())), values[6], values[7],
          converged};
    };
    const double alone = std::get<0>(run("0.13870", "0.00000", "     1.00     0.00"));
    EXPECT_LT(alone, c.alone_below);
    std::vector<double> splits;
    for (const auto& [sl, dl] : c.starts) {
      SCOPED_TRACE(std::string(sl) + " " + dl);
      const auto [chi2, s, d, converged] = run(sl, dl, "     1.00     1.00");
      EXPECT_TRUE(converged);
      EXPECT_LT(chi2, 1.01 * alone);
      EXPECT_GT(s, 0.0);
      EXPECT_GT(d, 0.0);
      EXPECT_NEAR(s + d, 0.139, 0.01);
      splits.push_back(std::fabs(s - d));
    }
    EXPECT_LT(*std::max_element(splits.begin(), splits.end()) - *std::min_element(splits.begin(), splits.end()),
              0.004);
  }
}

// The measured PbSO4 X-ray pattern (PBSO4.XRA of the shared reference
// files; skipped without them) with S_L and D_L refined as two parameters
// from a file a run wrote with their split held at its floor
// (testdata/pbso4_xray_ratios.pcr, AsyLim 160, automatic numbering).  The
// split and the sum move, the run converges, and it ends no worse than its
// first cycle.  (The first step from the floor threw the split out to half
// the sum, the chi-square went from 3.509 to 4.713, and the run said
// "Convergence reached" at 3.521, above its first cycle, writing those
// values.)  The sum of a held split takes the least-squares step for the
// split taken, and a step from the floor at most doubles the split, kept
// only when the chi-square does not rise.
TEST(AxialDivergence, RatiosFromTheirHeldSplitEndNoWorseThanTheyStarted) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.XRA");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.XRA is not there";
  Scratch_Folder dir;
  fs::copy_file(data, dir.path / "PBSO4.XRA");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_xray_ratios.pcr", dir.path / "pbso4.pcr");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::vector<double> chi2;
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  for (std::size_t at = o.screen.find(key); at != std::string::npos; at = o.screen.find(key, at + 1))
    chi2.push_back(std::stod(o.screen.substr(at + key.size())));
  ASSERT_GE(chi2.size(), 2u);
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  EXPECT_LE(chi2.back(), chi2.front());
  EXPECT_EQ(o.screen.find("is above that of the first cycle"), std::string::npos);
  const std::string written = dir.read("pbso4.pcr");
  const std::size_t line = written.rfind('\n', written.rfind("S_L      D_L\n")) + 1;
  std::istringstream v(written.substr(written.find('\n', line) + 1));
  std::vector<double> values(8);
  for (double& x : values) v >> x;
  EXPECT_GT(values[6], values[7]);
  EXPECT_GT(values[7], 0.0);
}

// The measured alumina neutron pattern (al2o3001.gsa of the shared reference
// files, read in place; skipped without them) with S_L and D_L refined as
// two parameters from 0.02 and 0.03 (testdata/alumina_held_split.pcr): the
// data ask for S_L = D_L, the split is held apart, and the run converges
// above the lowest chi-square it reached ten cycles before (3.67 against
// 3.55).  It says so, naming that cycle and by how much, on the screen and
// in the listing.  (It said only "Convergence reached": the guard compared
// the end with the first cycle, 4.19.)
TEST(AxialDivergence, AHeldSplitThatEndsAboveItsLowestSaysSo) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/al2o3001.gsa");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/al2o3001.gsa is not there";
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "alumina_held_split.pcr");
  const std::string named = "\nal2o3001.gsa\n";
  ASSERT_NE(pcr.find(named), std::string::npos);
  pcr.replace(pcr.find(named), named.size(), "\n" + data + "\n");
  Scratch_Folder dir;
  dir.write("alumina.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"alumina"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" => S_L and D_L of phase 1 in pattern 1 are held apart"), std::string::npos) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos);
  testing::Expect_End_Above_Lowest_Said(o.screen, dir.read("alumina.out"));
  EXPECT_NE(o.screen.find(": the values written are the last cycle's; refined: Zero, the background (3), Scale, "
                          "U-Cagl, V-Cagl, W-Cagl, Y-cos, Cell_A, Cell_C, the atoms' coordinates (2), the atoms' Biso "
                          "(2), SL_asym, DL_asym\n"),
            std::string::npos);
}

// S_L and D_L refined from 0 with one codeword, or S_L alone with D_L fixed
// at 0: the peaks have no axial asymmetry there and it grows with the square
// of the sum, so the ratios cannot move; the run says so before the first
// cycle's singular stop, as for a uniaxial strain refined from 0.  Started
// above 0 with one codeword, the pair refines and nothing is said.  (The
// run stopped "Singular matrix!!, problem with SL_asym_ph1_pat1" with no
// word of why.)
TEST(AxialDivergence, RatiosRefinedFromZeroAreSaidToBeSingular) {
  struct Case {
    std::string pcr, said;
  };
  std::string alone = ratios_only("0.00000", "0.00000", 5, "    11.00     0.00");
  alone.replace(alone.find("       2    !Number"), 19, "       1    !Number");
  const std::string cannot = ", where the peaks do not change with ";
  const Case cases[] = {
      {ratios_only("0.00000", "0.00000", 5, "    11.00    11.00"),
       " => S_L and D_L (axial divergence) of phase 1 in pattern 1 are refined with one codeword from 0" + cannot +
           "them (their asymmetry grows with the square of S_L + D_L), so they cannot move and the normal matrix is"
           " singular; start them above 0 (0.02 each is a laboratory diffractometer's)\n"},
      {alone, " => S_L (axial divergence) of phase 1 in pattern 1 is refined from 0 with D_L fixed at 0" + cannot +
                  "it (their asymmetry grows with the square of S_L + D_L), so it cannot move and the normal matrix"
                  " is singular; start it above 0 (0.02 is a laboratory diffractometer's)\n"}};
  for (const Case& c : cases) {
    Console_Run r(c.pcr);
    EXPECT_NE(r.o.status, 0);
    const std::size_t at = r.o.screen.find(c.said);
    EXPECT_NE(at, std::string::npos) << r.o.screen;
    EXPECT_LT(at, r.o.screen.find("Singular matrix!!"));
    EXPECT_NE(r.dir.read("axial.out").find(c.said), std::string::npos);
  }
  Console_Run above(ratios_only("0.02000", "0.02000", 5, "    11.00    11.00"));
  EXPECT_EQ(above.o.status, 0) << above.o.screen;
  EXPECT_EQ(above.o.screen.find(cannot), std::string::npos);
}

// The simulated pattern (testdata/axial.*, made with S_L 0.038 and D_L
// 0.013) refined with the ratios apart from S_L 0.06 and D_L 0.001: the
// first step asks for D_L below 0, and D_L goes half-way to 0, said in the
// one form of every bound; the run converges.  (The line was the older
// " WARNING, parameter D_L < 0, set to half its previous value".)
TEST(AxialDivergence, ARatioBelowZeroIsSaidAsEveryBound) {
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "axial.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.03800  0.01300\n"
            "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
            "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.06000  0.00100\n"
            "     0.00     0.00     0.00     0.00     0.00     0.00   161.00   171.00"},
           {"      15    !Number", "      17    !Number"}}) {
    ASSERT_NE(pcr.find(from), std::string::npos) << from;
    pcr.replace(pcr.find(from), from.size(), to);
  }
  Console_Run r(pcr);
  ASSERT_EQ(r.o.status, 0) << r.o.screen;
  EXPECT_NE(r.o.screen.find("Convergence reached"), std::string::npos);
  const std::string said = " WARNING, DL_asym_ph1_pat1: the shift asks for -";
  const std::size_t at = r.o.screen.find(said);
  ASSERT_NE(at, std::string::npos) << r.o.screen;
  const std::string line = r.o.screen.substr(at, r.o.screen.find('\n', at) - at);
  EXPECT_NE(line.find(", below its bound 0; it goes half-way there from its value before the cycle, 0.001, to"
                      " 0.0005"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.compare(line.size() - 22, 22, " (its multiplier kept)"), 0) << line;
  EXPECT_EQ(r.o.screen.find("set to half its previous value"), std::string::npos);
  EXPECT_NE(r.dir.read("axial.out").find(line), std::string::npos);
}

}  // namespace
}  // namespace engine::console
