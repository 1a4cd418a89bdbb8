// Uniaxial strain (Strain-Model 7) and uniaxial size (Size-Model 1) of a
// monoclinic phase (the cell of alpha-lactose monohydrate, P 21, 0.70 A),
// read by the control-file reader: the terms of each reflection against
// the angle to the axis worked out from the Cartesian vectors, their
// derivatives and the pattern's derivative columns against central
// differences; then the console program on patterns calculated here and on
// the measured synchrotron pattern of the shared reference files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/read_pattern_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/physics/broadening.h"
#include "engine/physics/metric.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using orbelin::Vec3F;

std::string f(double v, const char* format = "%10.5f") {
  char t[32];
  std::snprintf(t, sizeof t, format, v);
  return t;
}

// The phase's broadening: strain E along `strain_axis` with the Lorentzian
// fraction xi, and (Size-Model 1) the platelet size Sz1 along `size_axis`;
// the codes of E, xi and Sz1 (0 for fixed).
struct Broadening {
  double E = 3.0, xi = 0.4, sz = 0.5;
  double e_code = 11, xi_code = 21, sz_code = 31;
  const char* strain_axis = "  0.0000  1.0000  0.0000";
  const char* size_axis = "  0.0000  1.0000  0.0000";
  int size_model = 1;
  double W = 0.0003, X = 0.002, Y = 0.008;
  int cycles = 1;
};

// The control file of the calculated pattern sim.dat from 4 to 12 degrees
// (three light atoms in P 21; background, widths, cell and scale fixed).
std::string monoclinic_pcr(const Broadening& b) {
  int refined = 0;
  for (double c : {b.e_code, b.xi_code, b.sz_code}) refined = std::max(refined, static_cast<int>(c) / 10);
  std::string pcr =
      "Monoclinic phase, calculated 0.70 A pattern: uniaxial strain and size\n"
      "NPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\nsim.dat\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0  10   0   0   0\n"
      "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR\n"
      " 0.700000 0.700000  0.00000   10.000 12.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" +
      f(b.cycles, "%4.0f") +
      "  0.10  1.00  1.00  1.00  1.00\n"
      "     4.0000   0.005000    12.0000   0.000   0.000\n!\n" +
      f(refined, "%8.0f") +
      "    !Number of refined parameters\n!\n"
      "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
      "     100.000       0.000       0.000       0.000       0.000       0.000\n"
      "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!-------------------------------------------------------------------------------\n"
      "Monoclinic\n!\n   3   0   0   0   0   0   0           0.0000   0   0\n 1\n"
      "   0   7    0      0      0\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      "P 21                     <--Space group symbol\n"
      "O1     O      0.10000  0.20000  0.30000  1.00000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n"
      "C1     C      0.35000  0.05000  0.75000  1.00000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n"
      "C2     C      0.70000  0.40000  0.15000  1.00000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n"
      "   0.020000   0.00000   0.00000" +
      f(b.E) + "   0.00000   0.00000       7\n       0.00      0.000     0.000" + f(b.e_code, "%10.3f") +
      "     0.000     0.000\n"
      "   0.000000   0.000000" +
      f(b.W, "%11.6f") + f(b.X, "%11.6f") + f(b.Y, "%11.6f") + "   0.000000" + f(b.sz, "%11.6f") +
      f(b.size_model, "%5.0f") +
      "\n      0.000      0.000      0.000      0.000      0.000      0.000" + f(b.sz_code, "%11.3f") +
      "\n   7.940000  21.590000   4.818000  90.000000 109.750000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  if (b.size_model == 1) pcr += std::string(b.size_axis) + "             Platelet-Needle vector (Size)\n";
  pcr += std::string(b.strain_axis) + "             Axial vector for microstrains\n";
  pcr += "!  Lorentzian strain coeff.+ code\n" + f(b.xi, "%14.5f") + f(b.xi_code, "%14.5f") + "\n";
  return pcr;
}

// A flat stand-in for the data file (the derivatives do not read it), or
// the given intensities with their Poisson deviations, after six comment
// lines.
std::string data_file(const std::vector<double>& y = {}) {
  std::string t = "calculated\n!\n!\n!\n!\n!\n";
  const int n = y.empty() ? 1601 : static_cast<int>(y.size());
  for (int i = 0; i < n; ++i) {
    const double v = y.empty() ? 100.0 : y[static_cast<std::size_t>(i)];
    t += f(4.0 + 0.005 * i, "%9.3f") + f(v, "%12.2f") + f(std::sqrt(std::max(v, 1.0)), "%10.3f") + "\n";
  }
  return t;
}

struct Monoclinic_Run : testing::Read_Pattern {
  explicit Monoclinic_Run(const Broadening& b) : Read_Pattern("mono", monoclinic_pcr(b), {{"sim.dat", data_file()}}) {}
  model::Phase_Pattern_Record& pp() { return rc.Model.phase_pattern(1, 1); }
};

// cos phi of the reciprocal vector h against the axis s (components on the
// reciprocal axes), from their Cartesian vectors in the cell.
double cos_to_axis(const std::array<float, 6>& cell, const Vec3F& h, const Vec3F& s) {
  orbelin::crystal::Cell_Type c;
  orbelin::crystal::Build_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, 'A');
  const Vec3F u = orbelin::crystal::Vector_To_Cartesian("r", h, c);
  const Vec3F v = orbelin::crystal::Vector_To_Cartesian("r", s, c);
  double uv = 0, uu = 0, vv = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    uv += double(u[i]) * v[i];
    uu += double(u[i]) * u[i];
    vv += double(v[i]) * v[i];
  }
  return uv / std::sqrt(uu * vv);
}

Vec3F axis_of(const char* text) {
  std::istringstream in(text);
  Vec3F v{};
  in >> v[0] >> v[1] >> v[2];
  return v;
}

// Each reflection of the phase: the strain term F (E cos^2 phi)^2 and the
// size term N Sz1 |cos phi| (N = 0.036475625 lambda), with phi taken from the
// Cartesian vectors of the reflection and the axis, and their derivatives
// against central differences; along [010] (the two-fold axis) and along
// [101] (through the oblique angle of the cell).
TEST(UniaxialStrain, TermsOfEachReflectionThroughTheReader) {
  constexpr double F = 1.8203743e-4, N = 0.036475625 * 0.7;
  for (const char* axis : {"  0.0000  1.0000  0.0000", "  1.0000  0.0000  1.0000"}) {
    SCOPED_TRACE(axis);
    Broadening b;
    b.strain_axis = b.size_axis = axis;
    Monoclinic_Run a(b);
    model::Phase_Pattern_Record& pp = a.pp();
    const int count = pp.Reflection_Count;
    ASSERT_GT(count, 20);
    const Vec3F s = axis_of(axis);
    int along = 0;
    for (int r = 1; r <= count; ++r) {
      const run::Reflection_Code code = run::Reflection_Code::Decode(a.rc.Arrays.IREFS(static_cast<std::size_t>(r), 1));
      const Vec3F h{float(code.h), float(code.k), float(code.l)};
      const float sq = physics::Inverse_D2(physics::Metric_Terms(pp), h[0], h[1], h[2]);
      const orbelin::Mat3F Qm = physics::Quadratic_Metric(pp);
      const double c = cos_to_axis(pp.Phase_Cell, h, s);
      if (std::fabs(c) > 0.9) ++along;
      physics::Broadening_Derivs dS{}, dZ{};
      const double S = physics::STRAIN(a.rc, 1, r, h, 1, sq, Qm, &dS);
      const double Z = physics::Size_Broadening(a.rc, 1, r, 1, h, 1, sq, Qm, &dZ);
      const std::string at = "reflection " + std::to_string(code.h) + " " + std::to_string(code.k) + " " +
                             std::to_string(code.l) + ", cos phi " + std::to_string(c);
      EXPECT_NEAR(S, F * std::pow(b.E * c * c, 2), 1e-5 * F * b.E * b.E) << at;
      EXPECT_NEAR(Z, N * b.sz * std::fabs(c), 1e-5 * N * b.sz) << at;
      model::Param_Slot& e = pp.slot(model::Phase_Slot::Str1);
      model::Param_Slot& z = pp.slot(model::Phase_Slot::LorSiz);
      const float h_e = 1e-2f, h_z = 1e-2f;
      e.value = float(b.E) + h_e;
      const double S_up = physics::STRAIN(a.rc, 1, r, h, 1, sq, Qm);
      e.value = float(b.E) - h_e;
      const double S_down = physics::STRAIN(a.rc, 1, r, h, 1, sq, Qm);
      e.value = float(b.E);
      z.value = float(b.sz) + h_z;
      const double Z_up = physics::Size_Broadening(a.rc, 1, r, 1, h, 1, sq, Qm);
      z.value = float(b.sz) - h_z;
      const double Z_down = physics::Size_Broadening(a.rc, 1, r, 1, h, 1, sq, Qm);
      z.value = float(b.sz);
      EXPECT_NEAR(dS[0], (S_up - S_down) / (2 * h_e), 1e-4 * 2 * F * b.E) << at;
      EXPECT_NEAR(dZ[0], (Z_up - Z_down) / (2 * h_z), 1e-4 * N) << at;
    }
    EXPECT_GT(along, 0);
  }
}

// The derivative columns of the calculated pattern by E, its Lorentzian
// fraction xi and the size Sz1 against central differences, within 2e-3 of
// each column's largest value: E from both sides of 0 (the widths are even
// in E), a Gaussian strain (xi 0), a mixed one and a nearly Lorentzian one.
TEST(UniaxialStrain, PatternDerivativesThroughTheReader) {
  struct Case {
    double E, xi;
    const char* axis;
  };
  for (const Case& k : {Case{3.0, 0.4, "  0.0000  1.0000  0.0000"}, Case{-3.0, 0.4, "  0.0000  1.0000  0.0000"},
                        Case{5.0, 0.0, "  1.0000  0.0000  1.0000"}, Case{2.0, 0.9, "  0.0000  1.0000  0.0000"}}) {
    SCOPED_TRACE("E " + std::to_string(k.E) + " xi " + std::to_string(k.xi) + " axis" + k.axis);
    Broadening b;
    b.E = k.E;
    b.xi = k.xi;
    b.strain_axis = b.size_axis = k.axis;
    Monoclinic_Run a(b);
    ASSERT_EQ(a.rc.Model.NPARAM, 3);
    std::vector<std::vector<double>> d;
    const std::vector<double> y0 = a.pattern(&d);
    const model::Phase_Slot slots[3] = {model::Phase_Slot::Str1, model::Phase_Slot::LorStr, model::Phase_Slot::LorSiz};
    const float steps[3] = {2e-2f, 5e-3f, 2e-3f};
    const char* names[3] = {"Strain1", "LorStr", "Sz1"};
    for (std::size_t p = 0; p < 3; ++p) {
      model::Param_Slot& s = a.pp().slot(slots[p]);
      const float v0 = s.value;
      s.value = v0 + steps[p];
      const std::vector<double> up = a.pattern(nullptr);
      s.value = v0 - steps[p];
      const std::vector<double> down = a.pattern(nullptr);
      s.value = v0;
      double largest = 0, worst = 0;
      std::size_t at = 0, smooth = 0;
      for (std::size_t i = 0; i < y0.size(); ++i) {
        const double num = (up[i] - down[i]) / (2.0 * steps[p]);
        // A point at the edge of a reflection's window (Wdt widths), which
        // the step moves, jumps: its one-sided differences disagree.
        const double ahead = (up[i] - y0[i]) / steps[p], behind = (y0[i] - down[i]) / steps[p];
        if (std::fabs(ahead - behind) > 0.05 * std::max(std::fabs(ahead), std::fabs(behind)) + 1e-3) continue;
        ++smooth;
        largest = std::max(largest, std::fabs(num));
        if (std::fabs(num - d[i][p]) > worst) {
          worst = std::fabs(num - d[i][p]);
          at = i;
        }
      }
      EXPECT_GT(smooth, y0.size() / 2) << names[p];
      EXPECT_GT(largest, 0.0) << names[p];
      EXPECT_LE(worst, 2e-3 * largest) << names[p] << " at point " << at + 1 << ": " << d[at][p] << " against "
                                       << (up[at] - down[at]) / (2.0 * steps[p]) << ", largest " << largest;
    }
  }
}

// The data file of the calculated pattern of `truth`, the control file of
// `start` beside it, run by the console program (status, screen, and the
// value of E the control file was written back with).
struct Refined {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  double E = 0.0;
  Refined(const Broadening& truth, const Broadening& start) {
    std::vector<double> y;
    {
      Monoclinic_Run t(truth);
      y = t.pattern(nullptr);
      // Calculated at the points data_file writes them at.
      EXPECT_EQ(y.size(), 1601u);
      EXPECT_EQ(t.rc.Arrays.TXV(1, 1), 4.0f);
    }
    // The peaks on the flat background of the control file.
    for (double& v : y) v += 100.0;
    dir.write("sim.dat", data_file(y));
    dir.write("mono.pcr", monoclinic_pcr(start));
    o = testing::Run_Console(dir.folder(), {"mono"});
    const std::string written = dir.read("mono.pcr");
    const std::size_t at = written.find("Strain-Model\n");
    if (at == std::string::npos) return;
    std::istringstream line(written.substr(at + 13));
    double scale = 0, shape = 0, bov = 0;
    line >> scale >> shape >> bov >> E;
  }
};

// Refined from exactly 0, where its derivative vanishes (the widths depend
// on E^2 and |E|), E cannot move: the run says so before the first cycle's
// solution, with the start to take, keeps the user's value and stops on the
// singular matrix it meets; from 1, as said, E reaches the value the pattern
// was made with.  (The run moved the user's 0 to 1 without being asked.)
TEST(UniaxialStrain, RefinedFromZeroIsSaidToBeSingular) {
  Broadening truth;
  truth.E = 10.0;
  truth.xi = 0.0;
  truth.size_model = 0;
  truth.sz = 0.0;
  truth.e_code = truth.xi_code = truth.sz_code = 0;
  Broadening start = truth;
  start.E = 0.0;
  start.e_code = 11;
  start.cycles = 20;
  const std::string said = " => Strain1 (uniaxial strain, Strain-Model 7) of phase 1 in pattern 1 is refined from 0,"
                           " where the widths do not change with it (they depend on its square and its absolute"
                           " value), so it cannot move and the normal matrix is singular; start it above 0 (1 is a"
                           " strain width of a few 1e-4 of the spacing)";
  {
    Refined r(truth, start);
    EXPECT_NE(r.o.status, 0) << r.o.screen;
    const std::size_t at = r.o.screen.find(said);
    EXPECT_NE(at, std::string::npos) << r.o.screen;
    EXPECT_LT(at, r.o.screen.find("Singular matrix!!, problem with Strain1_ph1_pat1"));
    EXPECT_NE(r.dir.read("mono.out").find(said), std::string::npos);
    EXPECT_EQ(r.E, 0.0);
  }
  start.E = 1.0;
  Refined r(truth, start);
  EXPECT_EQ(r.o.status, 0) << r.o.screen;
  EXPECT_EQ(r.o.screen.find(" is refined from 0"), std::string::npos);
  EXPECT_NE(r.o.screen.find("Convergence reached"), std::string::npos);
  EXPECT_NEAR(r.E, 10.0, 0.1) << r.o.screen;
}

// Patterns narrower than the fixed widths give (the data want a negative
// square of the strain width along the axis): the linear step takes E across
// 0 or below half its value, which gives the same widths from the other side,
// and E jumped about to the last cycle.  Now E goes half-way to 0 at such a
// step, with a warning, and the run converges with E near 0: a Gaussian
// strain on a pattern of a narrower Gaussian width (W), a Lorentzian one on
// a narrower Lorentzian width (Y), and a Gaussian strain refined with the
// size along the same axis (Size-Model 1), which the pattern was made with.
// Started near 0 (0.0015), E is held below 1e-3, and the line says that the
// data ask for less width along the axis than across it and names the form
// that gives it.
TEST(UniaxialStrain, DataWithoutStrainTakeItToZero) {
  struct Case {
    const char* what;
    double xi;
    int size_model;
    double W, Y;  // of the pattern (the control file's: 0.0003, 0.008)
    double E = 3.0;  // the start
  };
  for (const Case& k : {Case{"Gaussian", 0.0, 0, 0.0002, 0.008}, Case{"Lorentzian", 1.0, 0, 0.0003, 0.006},
                        Case{"with size", 0.0, 1, 0.0001, 0.008}, Case{"held", 0.0, 0, 0.0002, 0.008, 0.0015}}) {
    SCOPED_TRACE(k.what);
    Broadening truth;
    truth.E = 0.0;
    truth.xi = k.xi;
    truth.size_model = k.size_model;
    truth.sz = k.size_model == 1 ? 0.3 : 0.0;
    truth.W = k.W;
    truth.Y = k.Y;
    truth.e_code = truth.xi_code = truth.sz_code = 0;
    Broadening start = truth;
    start.E = k.E;
    start.W = 0.0003;
    start.Y = 0.008;
    start.e_code = 11;
    start.sz_code = k.size_model == 1 ? 21 : 0;
    start.sz = k.size_model == 1 ? 0.2 : 0.0;
    start.cycles = 30;
    Refined r(truth, start);
    EXPECT_EQ(r.o.status, 0) << r.o.screen;
    EXPECT_EQ(r.o.screen.find("Singular"), std::string::npos) << r.o.screen;
    EXPECT_NE(r.o.screen.find("Convergence reached"), std::string::npos) << r.o.screen;
    EXPECT_NE(r.o.screen.find(" => WARNING, Strain1 (uniaxial strain) of phase 1 in pattern 1: the step from " +
                              std::string(k.E == 3.0 ? "3" : "0.0015") + " to "),
              std::string::npos)
        << r.o.screen;
    EXPECT_GE(r.E, 0.0);
    EXPECT_LT(r.E, 0.1) << r.o.screen;
    if (k.E == 3.0) continue;
    // Held near 0: the guide's section 19 shows the part of the line from
    // the hold on, the value held written E.
    const std::size_t held = r.o.screen.find("; Strain1 (uniaxial strain) of phase 1 in pattern 1 is held at ");
    ASSERT_NE(held, std::string::npos) << r.o.screen;
    std::string line = r.o.screen.substr(held + 2, r.o.screen.find('\n', held) - held - 2);
    const std::size_t value = line.find(" is held at ") + 12;
    line.replace(value, line.find(' ', value) - value, "E");
    EXPECT_NE(line.find(": the data ask for less width along the axis than across it, which a uniaxial strain cannot"
                        " give (a uniaxial size would take a negative value there); the general strain's quartic"
                        " form (Str 1, its S_hkl terms) can give it"),
              std::string::npos)
        << line;
    testing::Expect_Guide_Block("uniaxial-strain-held", testing::Fenced(line));
  }
}

// The measured synchrotron pattern of alpha-lactose monohydrate
// (x3lactos.xye of the shared reference files, read where it is; skipped
// without them) in profile matching to 16 degrees (testdata/lactose_x3.pcr:
// zero, background, cell, X, S_L, Asy1 and Asy2 refined; chi-square 41.4
// without a strain), the strain refined along [010] from 1, alone and with
// the platelet size along the same axis.  On these data the fixed Gaussian
// width is already above what the peaks show: every step of E wants it
// below 0, E goes half-way to 0 cycle after cycle and is held near 0, and the
// runs converge, slowly (in 177 and 215 cycles: 300 are given; the size along
// [010] is what the data take: 39.0).  Before, E jumped from one side of 0 to
// the other for as many cycles as were given.
TEST(UniaxialStrain, RefinesOnTheMeasuredLactosePattern) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/x3lactos.xye");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/x3lactos.xye is not there";
  std::string start = Read_Text(fs::path(QUORVANE_TESTDATA) / "lactose_x3.pcr");
  auto edit = [&](const std::string& from, const std::string& to) {
    const std::size_t at = start.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    start.replace(at, from.size(), to);
  };
  edit("\nx3lactos.xye\n", "\n" + data + "\n");
  edit("\n200  0.10  1.00", "\n300  0.10  1.00");
  edit("     0.00000     0.000     0.000     0.000     0.000     0.000\n!       U",
       "     0.00000     0.000     0.000     1.000     0.000     0.000\n!       U");
  edit("  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       7",
       "  1.0000       0.00000   0.00000   1.00000   0.00000   0.00000       7");
  const std::string width = "   0.000200   0.130897   0.002000   0.000000   0.000000    0\n"
                            "      0.000      0.000      0.000    101.000      0.000      0.000      0.000";
  const std::string axis = "  0.0000  1.0000  0.0000             Axial vector";
  std::string with_size = start;
  with_size.replace(with_size.find(width), width.size(),
                    "   0.000200   0.130897   0.002000   0.000000   0.000000    1\n"
                    "      0.000      0.000      0.000    101.000      0.000      0.000      1.000");
  with_size.replace(with_size.find(axis), axis.size(),
                    "  0.0000  1.0000  0.0000             Platelet-Needle vector (Size)\n" + axis);
  struct Case {
    const char* what;
    const std::string& pcr;
    double chi2_below;
  };
  for (const Case& c : {Case{"strain", start, 41.6}, Case{"strain and size", with_size, 39.5}}) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    dir.write("lactose.pcr", c.pcr);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"lactose"});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.screen.find("Singular"), std::string::npos) << o.screen;
    EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
    EXPECT_NE(o.screen.find(" is held at "), std::string::npos);
    const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    const std::size_t at = o.screen.rfind(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(std::stod(o.screen.substr(at + key.size())), c.chi2_below);
  }
}

}  // namespace
}  // namespace engine::console
