// What a run of single-crystal intensities says of the reflections it does
// not fit as the file gives them, by the console program on the simulated
// crystal measured in three runs (testdata/sx_runs.*,
// tools/gen/sx_runs_fixture.py: the run of each reflection in the code
// column; sx_runs.pcr gives the three runs one scale, Sc1 to Sc3 with one
// codeword, and keeps the negative observations with Rmub -99).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

using testing::Replaced_Once;

// The crystal's run with the control file through `edit`: the screen, the
// listing and the refined values by parameter name (the last cycle's).
struct Crystal_Run {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  std::string out;
  std::map<std::string, double> values;
  explicit Crystal_Run(const std::string& pcr) {
    dir.write("sx_runs.pcr", pcr);
    dir.write("sx_runs.int", Read_Text(Data("sx_runs.int")));
    o = testing::Run_Console(dir.folder(), {"sx_runs"});
    out = dir.read("sx_runs.out");
    for (const auto& [name, v] : testing::Refined_Parameters(out)) values[name] = v.value;
  }
};

const std::string Scales = "    3.000       3.000       3.000       0.000       0.000       0.000\n"
                           "    11.00       11.00       11.00        0.00        0.00        0.00\n";

// The code column holds a reflection's scale group (a run or a batch, 1 to
// 24: Sc1 to Sc24).  Codes whose scale the control file leaves at 0 and
// does not refine share Sc1, value and codeword, and are said: the fit is
// that of the scales tied by hand.  A code with its own scale keeps it.
// (Their reflections were calculated 0 without a word.)
TEST(SingleCrystalRuns, CodesWithoutAScaleOfTheirOwnShareSc1AndAreSaid) {
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const Crystal_Run tied(pcr);
  ASSERT_EQ(tied.o.status, 0) << tied.o.screen;
  ASSERT_EQ(tied.values.size(), 13u);
  struct Case {
    const char* what;
    std::string scales, line;
  };
  const Case cases[] = {
      {"Sc2 and Sc3 left at 0",
       "    3.000       0.000       0.000       0.000       0.000       0.000\n"
       "    11.00        0.00        0.00        0.00        0.00        0.00\n",
       " => Warning: 288 reflections of pattern 1, phase 1 carry the codes 2, 3, whose scales Sc2, Sc3 the "
       "control file leaves at 0: they take Sc1, its value and codeword; give a code its own scale and codeword "
       "to refine a scale per code\n"},
      {"Sc2 tied by hand, Sc3 left at 0",
       "    3.000       3.000       0.000       0.000       0.000       0.000\n"
       "    11.00       11.00        0.00        0.00        0.00        0.00\n",
       " => Warning: 144 reflections of pattern 1, phase 1 carry the code 3, whose scale Sc3 the control file "
       "leaves at 0: they take Sc1, its value and codeword; give a code its own scale and codeword to refine a "
       "scale per code\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Crystal_Run r(Replaced_Once(pcr, Scales, c.scales));
    ASSERT_EQ(r.o.status, 0) << r.o.screen;
    EXPECT_NE(r.o.screen.find(c.line), std::string::npos) << r.o.screen;
    EXPECT_NE(r.out.find(c.line), std::string::npos);
    ASSERT_EQ(r.values.size(), tied.values.size());
    for (const auto& [name, v] : tied.values) EXPECT_NEAR(r.values.at(name), v, 1e-6 * std::fabs(v) + 1e-7) << name;
    // The written control file shows the scales the codes took.
    EXPECT_NE(r.dir.read("sx_runs.new").find("       11.00       11.00       11.00        0.00"), std::string::npos);
  }
  EXPECT_EQ(tied.o.screen.find("whose scale"), std::string::npos);
}

// The observations below Rmub sigma (with the default Rmub 0, the negative
// ones) are left out of the fit and the R factors: the screen and the
// listing say how many and by which field, and a negative Rmub keeps them.
// (Nothing said it; the listing's count of observed reflections was the
// only trace.)
TEST(SingleCrystalRuns, ObservationsBelowTheThresholdAreCountedAndANegativeRmubKeepsThem) {
  int negative = 0, all = 0;
  {
    std::istringstream in(Read_Text(Data("sx_runs.int")));
    std::string line;
    for (int k = 0; std::getline(in, line); ++k) {
      if (k < 3) continue;
      std::istringstream s(line);
      int h, kk, l;
      double f2;
      if (!(s >> h >> kk >> l >> f2)) continue;
      ++all;
      if (f2 < 0.0) ++negative;
    }
  }
  ASSERT_GT(negative, 0);
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const std::string kept = "  0.000  0.000  1.000  1.000  0.000-99.000  0.000\n";
  const Crystal_Run left_out(Replaced_Once(pcr, kept, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"));
  const Crystal_Run in(pcr);
  ASSERT_EQ(left_out.o.status, 0) << left_out.o.screen;
  ASSERT_EQ(in.o.status, 0) << in.o.screen;
  const std::string line = " => Warning: " + std::to_string(negative) + " of the " + std::to_string(all) +
                           " reflections of sx_runs.int (phase 1, pattern 1) lie below Rmub*sigma(F2) (Rmub 0.00 on "
                           "the phase's \"Rmua Rmub Rmuc\" line of the pattern): they are left out of the fit and the "
                           "R factors; a negative Rmub (-99) keeps them\n";
  EXPECT_NE(left_out.o.screen.find(line), std::string::npos) << left_out.o.screen;
  EXPECT_NE(left_out.out.find(line), std::string::npos);
  EXPECT_NE(left_out.out.find(" -> Nobserv (I>n*sigma): " + std::string(6 - std::to_string(all - negative).size(), ' ') +
                              std::to_string(all - negative)),
            std::string::npos);
  EXPECT_EQ(in.o.screen.find("lie below Rmub*sigma"), std::string::npos) << in.o.screen;
  EXPECT_NE(in.out.find(" -> Nobserv (I>n*sigma): " + std::string(6 - std::to_string(all).size(), ' ') + std::to_string(all)),
            std::string::npos);
}

// A run that ends with a negative isotropic displacement says so on the
// screen and in the listing, naming the atoms and their values; a run with
// none says nothing of it.  (Nothing was said.)
TEST(SingleCrystalRuns, ARunEndingWithNegativeDisplacementsSaysSo) {
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const Crystal_Run plain(pcr);
  ASSERT_EQ(plain.o.status, 0) << plain.o.screen;
  EXPECT_EQ(plain.o.screen.find("negative isotropic"), std::string::npos);
  // O2's Biso held at -0.3 (Fe's then refines below 0), O1's refined from
  // -0.2 (it returns above 0).
  std::string edited = Replaced_Once(pcr, "O2     O      0.76000  0.16000  0.47000  1.00000", "O2     O      0.76000  0.16000  0.47000 -0.30000");
  edited = Replaced_Once(edited, "101.00   111.00   121.00   131.00", "101.00   111.00   121.00     0.00");
  edited = Replaced_Once(edited, "O1     O      0.42500  0.36000  0.12500  0.50000", "O1     O      0.42500  0.36000  0.12500 -0.20000");
  edited = Replaced_Once(edited, "      13    !Number", "      12    !Number");
  const Crystal_Run r(edited);
  ASSERT_EQ(r.o.status, 0) << r.o.screen;
  ASSERT_GT(r.values.at("Biso_O1_ph1"), 0.0);
  const double fe = r.values.at("Biso_Fe_ph1");
  ASSERT_LT(fe, 0.0);
  char fe_text[32];
  std::snprintf(fe_text, sizeof fe_text, "%.4f", fe);
  const std::string line = " => Warning: the run ends with negative isotropic displacements: Biso(Fe, phase 1) = " +
                           std::string(fe_text) +
                           ", Biso(O2, phase 1) = -0.3000; no motion gives a negative B: look for what the model "
                           "misses (the wavelength of each reflection, absorption, extinction, the weights)\n";
  EXPECT_NE(r.o.screen.find(line), std::string::npos) << r.o.screen;
  EXPECT_NE(r.out.find(line), std::string::npos);
}

// The reflection file of an integrated-intensity phase (Hkl 1 to 5) holds
// every reflection the phase calculates, in the file's order, in the
// columns of its Hkl: Hkl 1 the observed and calculated intensities, Hkl 2
// F^2 and its deviation, Hkl 4 an intensity file of the calculated F^2 in
// the format it names.  (The file held nothing.)
TEST(SingleCrystalRuns, TheReflectionFileOfAnIntegratedPhaseHoldsItsReflections) {
  struct Row {
    int h, k, l;
    double f2;
  };
  std::vector<Row> file;
  {
    std::istringstream in(Read_Text(Data("sx_runs.int")));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
      Row r{};
      if (n >= 3 && (std::istringstream(line) >> r.h >> r.k >> r.l >> r.f2)) file.push_back(r);
    }
  }
  ASSERT_EQ(file.size(), 432u);
  const std::string pcr = Read_Text(Data("sx_runs.pcr"));
  const std::string output_line = "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
  std::map<int, std::vector<std::string>> lines;
  for (const int hkl : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("Hkl " + std::to_string(hkl));
    std::string edited = pcr;
    edited.replace(edited.find(output_line), output_line.size(),
                   "   0   0   0   0   0   0   0   0   " + std::to_string(hkl) + "   0   0  !-> Patt#: 1");
    const Crystal_Run r(edited);
    ASSERT_EQ(r.o.status, 0) << r.o.screen;
    std::istringstream in(r.dir.read("sx_runs.hkl"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 39), ">Phase no.:   1 Simulated monoc    432 ");
    int heads = hkl == 4 ? 3 : 2;
    while (heads-- > 0) std::getline(in, line);
    for (std::size_t i = 0; i < file.size() && std::getline(in, line); ++i) {
      lines[hkl].push_back(line);
      std::istringstream w(line);
      int code = 0, h = 0, k = 0, l = 0;
      if (hkl == 1) w >> code;
      ASSERT_TRUE(static_cast<bool>(w >> h >> k >> l)) << line;
      EXPECT_EQ(h * 10000 + k * 100 + l, file[i].h * 10000 + file[i].k * 100 + file[i].l) << line;
      if (hkl == 1) {
        int mult = 0;
        double d = 0, tth = 0, hw = 0, iobs = 0;
        ASSERT_TRUE(static_cast<bool>(w >> mult >> d >> tth >> hw >> iobs)) << line;
        EXPECT_NEAR(iobs, file[i].f2, 0.051) << line;
      }
    }
    EXPECT_EQ(lines[hkl].size(), file.size());
  }
  // Hkl 4 reads with the format it names: its F^2 and deviation are those
  // of Hkl 2.
  ASSERT_EQ(lines[4].size(), lines[2].size());
  for (std::size_t i = 0; i < lines[4].size(); ++i) {
    const std::string& four = lines[4][i];
    double f2 = 0, sf2 = 0, two_f2 = 0, two_sf2 = 0, sl = 0, tth = 0, fw = 0;
    int h, k, l, mult;
    ASSERT_GE(four.size(), 40u);
    f2 = std::stod(four.substr(12, 14));
    sf2 = std::stod(four.substr(26, 14));
    ASSERT_TRUE(static_cast<bool>(std::istringstream(lines[2][i]) >> h >> k >> l >> mult >> sl >> tth >> fw >> two_f2 >> two_sf2));
    EXPECT_NEAR(f2, two_f2, 1e-3 * std::fabs(two_f2) + 1e-3) << four;
    EXPECT_NEAR(sf2, two_sf2, 1e-3 * std::fabs(two_sf2) + 1e-4) << four;
  }
}

// The mosaic models on data of one wavelength whose header gives no iExt
// (the simulated set of the guide's section 13, made with the isotropic
// model): their coefficients come from the model and the cell, Ext1 and
// Ext2 start where the model acts, and the fit reaches the isotropic
// model's within a few per cent.  (The coefficients stayed 0: a singular
// matrix.)
TEST(SingleCrystalRuns, TheMosaicModelsStartOnDataOfOneWavelength) {
  const fs::path job = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
  const std::string pcr = Read_Text(job / "sx_sim.pcr");
  auto chi2_of = [&](const std::string& control, std::string& screen) {
    Scratch_Folder dir;
    dir.write("sx_sim.pcr", control);
    dir.write("sx_sim.int", Read_Text(job / "sx_sim.int"));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"sx_sim"});
    screen = o.screen;
    const std::string key = "=>    Chi2(Intens): ";
    const std::size_t at = o.status == 0 ? o.screen.rfind(key) : std::string::npos;
    return at == std::string::npos ? -1.0 : std::stod(o.screen.substr(at + key.size()));
  };
  std::string screen;
  const double isotropic = chi2_of(pcr, screen);
  ASSERT_GT(isotropic, 0.0) << screen;
  for (const int model : {2, 3}) {
    SCOPED_TRACE("Ext-Model " + std::to_string(model));
    std::string edited = Replaced_Once(pcr, "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n"
                                       "     91.00      0.00",
                                  "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    " +
                                      std::to_string(model) + "\n     91.00    101.00");
    edited = Replaced_Once(edited, "       9    !Number", "      10    !Number");
    const double chi2 = chi2_of(edited, screen);
    ASSERT_GT(chi2, 0.0) << screen;
    EXPECT_LT(chi2, 1.05 * isotropic) << screen;
    EXPECT_NE(screen.find(" => Extinction model " + std::to_string(model) +
                          " of phase 1, pattern 1: Ext1 0.000 and Ext2 0.000 give the refined mosaic parameters no "
                          "derivative; the fit starts at Ext1 "),
              std::string::npos)
        << screen;
  }
}

// A negative Ext1 of the mosaic models is no mosaic size: the run takes 0
// and says so, naming the value given, whether Ext1 is refined or held
// (it became 0 without a word, and the control file written carried 0).
TEST(SingleCrystalRuns, ANegativeMosaicSizeIsSaidAsTheRunTakesIt0) {
  const fs::path job = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
  const std::string pcr = Read_Text(job / "sx_sim.pcr");
  for (const char* code : {"91.00", " 0.00"}) {
    SCOPED_TRACE(code);
    Scratch_Folder dir;
    std::string edited = Replaced_Once(pcr, "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n"
                                            "     91.00",
                                       "  -0.500     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    2\n"
                                       "     " + std::string(code));
    if (code[1] == '0') edited = Replaced_Once(edited, "       9    !Number", "       8    !Number");
    dir.write("sx_sim.pcr", edited);
    dir.write("sx_sim.int", Read_Text(job / "sx_sim.int"));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"sx_sim"});
    ASSERT_EQ(o.status, 0) << o.screen;
    const std::string said = " => Extinction model 2 of phase 1, pattern 1: Ext1 -0.5000 is no mosaic size (it is "
                             "not negative): the run takes Ext1 0";
    EXPECT_NE(o.screen.find(said), std::string::npos) << o.screen;
    EXPECT_NE(dir.read("sx_sim.out").find(said), std::string::npos);
  }
}

}  // namespace
}  // namespace engine::console
