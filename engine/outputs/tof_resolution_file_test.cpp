// The time-of-flight resolution file of the end of run: which reflections
// become rows, the bank's layout under the real count, and which patterns
// get a bank.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/final_output.h"
#include "engine/outputs/test_support_test.h"
#include "engine/results/end_of_run_fixture_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

struct Tof_Bank : Output_Run {
  Tof_Bank() : Output_Run(2, 1) {
    model::Pattern_Record& p = pattern();
    p.Uni = 1;
    p.Job = -1;
    p.Ioc = 1;
    p.Thmin = 2000.0f;
    p.Step = 4.0f;
    p.Thmax = 20000.0f;
    p.Bank_Angle = 145.0f;
    p.slot(model::Pattern_Slot::Zero).value = -2.5f;
    p.Eff_Dtt1 = 7000.0f;
    p.Eff_Dtt2 = -1.5f;
    for (int k = 1; k <= 2; ++k) rc.Model.phase_pattern(k, 1).Contribution = 1;
  }
  // Reflection j of phase k at d, with its widths and exponentials from d.
  void row(int j, int k, float d, float pos = 0.0f) {
    reflection(1, j, k, 1, j, 0, 0, pos > 0.0f ? pos : 7000.0f * d, d);
    const auto J = static_cast<std::size_t>(j);
    rc.Arrays.HALFG(J, 1) = 10.0f * d;
    rc.Arrays.HALFL(J, 1) = 2.0f * d;
    rc.Arrays.REFS(J, model::Refs_Column::Alpha, 1) = 0.5f / d;
    rc.Arrays.REFS(J, model::Refs_Column::Beta, 1) = 0.03f + 0.004f / (d * d * d * d);
  }
  std::string bank() {
    std::ostringstream out;
    Write_TOF_Resolution_Bank(rc, out, 1);
    return out.str();
  }
};

TEST(TOF_Resolution_File, RowsOfGrowingDUnderTheirCount) {
  Tof_Bank b;
  b.row(1, 1, 1.2345f);
  b.row(2, 1, 1.2350f);  // within 0.001 of the last d written: left out
  b.row(3, 1, 2.0f);
  b.row(4, 1, 2.9f);     // beyond Thmax (20300 us): not listed
  b.row(5, 2, 1.5f);     // the second phase starts again below the last d
  b.row(6, 2, 2.5f);
  const std::vector<std::string> l = lines_of(b.bank());
  const std::vector<std::string> want = {
      "! ----------------------------------------------------  Bank 1",
      "!  Type of profile function: back-to-back expon * pseudo-Voigt",
      "NPROF   9",
      "!       Tof-min(us)       step      Tof-max(us)",
      "TOFRG    2000.00000       4.00000   20000.00000",
      "!             Zero        Dtt1              Dtt2",
      "ZD2TOF      -2.50000    7000.00000      -1.50000",
      "!     TOF-TWOTH of the bank",
      "TWOTH     145.000",
      "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern # 1",
      "LIST_SIG_GAM_ALF_BET_SHIFT       3",
      "     1.23450      12.34500       2.46900       0.40502       0.03172       0.00000",
      "     2.00000      20.00000       4.00000       0.25000       0.03025       0.00000",
      "     2.50000      25.00000       5.00000       0.20000       0.03010       0.00000",
      "END"};
  EXPECT_EQ(l, want);
}

// Code 10 lists the position's distance from Dtt1 d as the shift, plus a
// special reflection's own shift; Ioc 0 lists no reflection.
TEST(TOF_Resolution_File, ShiftsOfCodeTenAndTheEmptyList) {
  Tof_Bank b;
  b.rc.Model.phase_pattern(1, 1).Npr = 10;
  b.row(1, 1, 1.0f, 7003.25f);
  EXPECT_NE(b.bank().find("     1.00000      10.00000       2.00000       0.50000       0.03400       3.25000\n"),
            std::string::npos)
      << b.bank();
  b.pattern().Ioc = 0;
  const std::string empty = b.bank();
  EXPECT_NE(empty.find("LIST_SIG_GAM_ALF_BET_SHIFT       0\nEND\n"), std::string::npos) << empty;
}

// The end of run writes TOF_irf_file.irf with a bank for each active
// time-of-flight pattern without a resolution file, numbered by pattern.
TEST(TOF_Resolution_File, OneBankPerTimeOfFlightPatternWithoutResolutionFile) {
  results::testing::Run_Fixture f(4, 1);
  for (int n = 1; n <= 4; ++n) {
    f.m.pattern(n).Uni = n == 4 ? 0 : 1;
    f.m.pattern(n).Job = n == 4 ? 0 : -1;
  }
  f.m.pattern(2).Res = 5;  // has its resolution file
  Final_Output(f.rc);
  ASSERT_TRUE(f.dir.exists("TOF_irf_file.irf"));
  const std::string irf = f.dir.read("TOF_irf_file.irf");
  EXPECT_EQ(irf.rfind("  Instrumental Resolution Parameters for TOF (numerical look-up table)\n", 0), 0u);
  EXPECT_NE(irf.find("  Bank 1\n"), std::string::npos);
  EXPECT_EQ(irf.find("  Bank 2\n"), std::string::npos);
  EXPECT_NE(irf.find("  Bank 3\n"), std::string::npos);
  EXPECT_EQ(irf.find("  Bank 4\n"), std::string::npos);
  EXPECT_EQ(results::testing::count_of(irf, "\nEND\n"), 2);

  // No time-of-flight pattern: no file.
  results::testing::Run_Fixture cw(1, 1);
  Final_Output(cw.rc);
  EXPECT_FALSE(cw.dir.exists("TOF_irf_file.irf"));
}

}  // namespace
}  // namespace engine::outputs
