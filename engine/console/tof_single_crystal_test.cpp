// Time-of-flight Laue single-crystal data by the console program: each
// reflection with its own wavelength, 2theta and path length after its code
// (testdata/tof_laue.*, tools/gen/tof_laue_fixture.py: sapphire, each
// reflection seen twice, secondary extinction of the Gaussian mosaic model
// with the path length; tof_laue.pcr refines it with Job -1 and
// Ext-Model 2 from Ext1 = Ext2 = 0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/refined_values_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path Data(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

using testing::Refined;
using testing::Replaced_Once;

// The run of the sapphire set with its control file `pcr`.
struct Sapphire_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  std::string out;
  std::map<std::string, Refined> p;
  explicit Sapphire_Run(const std::string& pcr) {
    dir.write("tof_laue.pcr", pcr);
    dir.write("tof_laue.int", Read_Text(Data("tof_laue.int")));
    o = testing::Run_Console(dir.folder(), {"tof_laue"});
    out = dir.read("tof_laue.out");
    p = testing::Refined_Parameters(out);
  }
};

// The values the set was made with.
std::map<std::string, double> True_Values() {
  std::map<std::string, double> t;
  std::istringstream in(Read_Text(Data("tof_laue_true.txt")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string name;
    double v = 0.0;
    if (!line.empty() && line[0] != '#' && (s >> name >> v)) t[name] = v;
  }
  return t;
}

struct Reflection {
  int h = 0, k = 0, l = 0;
  double lambda = 0.0, two_theta = 0.0, d = 0.0;
};

// The reflections of the file, d from the hexagonal cell of sapphire.
std::vector<Reflection> File_Reflections(double& header_lambda) {
  std::vector<Reflection> r;
  std::istringstream in(Read_Text(Data("tof_laue.int")));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n == 2) header_lambda = std::stod(line);
    if (n < 3) continue;
    Reflection x;
    double f2 = 0, s = 0, pre = 0, path = 0;
    int code = 0;
    std::istringstream w(line);
    if (!(w >> x.h >> x.k >> x.l >> f2 >> s >> code >> x.lambda >> x.two_theta >> pre >> path)) continue;
    const double a = 4.7589, c = 12.991;
    x.d = 1.0 / std::sqrt(4.0 / 3.0 * (x.h * x.h + x.h * x.k + x.k * x.k) / (a * a) + x.l * x.l / (c * c));
    r.push_back(x);
  }
  return r;
}

std::string F4(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

// The same file refined as data of one wavelength (Job 1) is said twice:
// the wavelengths its reflections carry and the job leaves unused, and the
// reflections the header's wavelength gives no Bragg angle, which get no
// extinction correction (those with d below lambda/2; one of them was named
// once a cycle).  Job -1 says neither.
TEST(TofSingleCrystal, OneWavelengthJobSaysTheWavelengthsItLeavesAndTheReflectionsWithoutCorrection) {
  double header = 0.0;
  const std::vector<Reflection> refl = File_Reflections(header);
  ASSERT_EQ(refl.size(), 389u);
  double shortest = 1e9, longest = 0.0;
  int below = 0;
  for (const Reflection& x : refl) {
    shortest = std::min(shortest, x.lambda);
    longest = std::max(longest, x.lambda);
    if (x.d < header / 2.0) ++below;
  }
  ASSERT_GT(below, 0);
  const std::string pcr = Read_Text(Data("tof_laue.pcr"));
  std::string one = Replaced_Once(pcr, "  -1   0   0   0   0   0   0   0   0   0   0   0   0   1", "   1   0   0   0   0   0   0   0   0   0   0   0   0   1");
  one = Replaced_Once(one, "   4   0   -1      0      0", "   4   0    1      0      0");
  one = Replaced_Once(one, "0.0000     0.0000    2\n     61.00     71.00", "0.0000     0.0000    1\n     61.00      0.00");
  one = Replaced_Once(one, "       7    !Number", "       6    !Number");
  const Sapphire_Run job1(one);
  ASSERT_EQ(job1.o.status, 0) << job1.o.screen;
  const std::string unused = " => Warning: every reflection of tof_laue.int (phase 1, pattern 1) carries a wavelength after its code (" +
                             F4(shortest) + " to " + F4(longest) + " A) with its 2theta, which Job 1 does not use: each "
                             "reflection takes the header's " + F4(header) + " A; Job -1 (neutron time of flight, Laue) "
                             "takes each reflection's wavelength, 2theta and path length\n";
  const std::string uncorrected = " => Warning: " + std::to_string(below) + " of the " + std::to_string(refl.size()) +
                                  " reflections of pattern 1, phase 1 get no extinction correction (y = 1): their d lies "
                                  "below lambda/2 = " + F4(header / 2.0) + " A at the wavelength " + F4(header) +
                                  " A of the intensity file's header, where they have no Bragg angle\n";
  for (const std::string& line : {unused, uncorrected}) {
    EXPECT_NE(job1.o.screen.find(line), std::string::npos) << line << job1.o.screen;
    EXPECT_NE(job1.out.find(line), std::string::npos) << line;
  }
  const Sapphire_Run tof(pcr);
  ASSERT_EQ(tof.o.status, 0) << tof.o.screen;
  EXPECT_EQ(tof.o.screen.find("does not use"), std::string::npos) << tof.o.screen;
  EXPECT_EQ(tof.o.screen.find("get no extinction correction"), std::string::npos);
}

// Job -1 refines the crystal back with each extinction model that takes the
// path length, from Ext1 = Ext2 = 0: the run starts the mosaic parameters
// where the model acts and says so (both started at 0 the chi-square was
// not a number; Ext1 alone from 0, the matrix singular).
TEST(TofSingleCrystal, TheMosaicModelsStartFromZeroAndRefineTheCrystalBack) {
  const std::map<std::string, double> truth = True_Values();
  struct Case {
    const char* what;
    std::string model_line;  // the Ext-Model and its codewords
    int nparam;
    bool started;
  };
  const Case cases[] = {
      {"Gaussian mosaic, Ext1 and Ext2 refined", "0.0000     0.0000    2\n     61.00     71.00", 7, true},
      {"Lorentzian mosaic, Ext1 and Ext2 refined", "0.0000     0.0000    3\n     61.00     71.00", 7, true},
      {"Gaussian mosaic, Ext1 alone", "0.0000     0.0000    2\n     61.00      0.00", 6, false},
  };
  const std::string pcr = Read_Text(Data("tof_laue.pcr"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = Replaced_Once(pcr, "0.0000     0.0000    2\n     61.00     71.00", c.model_line);
    edited = Replaced_Once(edited, "       7    !Number", "       " + std::to_string(c.nparam) + "    !Number");
    const Sapphire_Run r(edited);
    ASSERT_EQ(r.o.status, 0) << r.o.screen;
    const std::size_t start = r.o.screen.find(" => Extinction model ");
    EXPECT_EQ(start != std::string::npos, c.started) << r.o.screen;
    if (c.started) {
      EXPECT_NE(r.o.screen.find(" of phase 1, pattern 1: Ext1 0.000 and Ext2 0.000 give the refined mosaic parameters no "
                                "derivative; the fit starts at Ext1 "),
                std::string::npos);
    }
    for (const char* name : {"Scale1_ph1_pat1", "Z_Al_ph1", "Biso_Al_ph1", "X_O_ph1", "Biso_O_ph1"}) {
      const std::string key = std::string(name).substr(0, std::string(name).find("_ph1"));
      const auto e = r.p.find(name);
      ASSERT_NE(e, r.p.end()) << name;
      EXPECT_LE(std::fabs(e->second.value - truth.at(key)), 4.0 * e->second.sigma)
          << name << " " << e->second.value << " +- " << e->second.sigma;
    }
    if (c.nparam == 7 && c.model_line.find("    2\n") != std::string::npos) {
      for (const char* name : {"Ext1", "Ext2"}) {
        const Refined& e = r.p.at(std::string(name) + "_ph1_pat1");
        EXPECT_LE(std::fabs(std::fabs(e.value) - truth.at(name)), 4.0 * e.sigma) << name << " " << e.value;
      }
    }
  }
}

}  // namespace
}  // namespace engine::console
