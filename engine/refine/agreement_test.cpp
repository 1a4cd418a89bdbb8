#include "engine/refine/agreement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/refine/cycle_state.h"
#include "engine/refine/test_support_test.h"

namespace engine::refine {
namespace {

using testing::read_fixture;
using testing::Test_Context;

// The fixture's pattern: points with their background and Bragg sum, two
// excluded regions (one before Thmin), points without Bragg contributions.
struct Pattern_Case : Test_Context {
  testing::Fixture f = read_fixture("agreement.txt");
  Pattern_Case() : Test_Context(3, 1, 40, 400) {
    auto& m = rc.Model;
    const auto& meta = f["pattern"]["meta"].v;
    const auto& pts = f["pattern"]["points"];
    const auto& reg = f["pattern"]["regions"];
    auto& p = m.pattern(1);
    p.Thmin = static_cast<float>(meta[0]);
    p.Step = static_cast<float>(meta[1]);
    p.NPTS = static_cast<int>(meta[2]);
    p.Const_Step = 1;
    m.NPARAM = static_cast<int>(meta[3]);
    m.NPATT = static_cast<int>(meta[4]);
    for (int k = 0; k < reg.rows; ++k) p.Excluded.push_back({float(reg(k, 0)), float(reg(k, 1))});
    for (int i = 1; i <= p.NPTS; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const int c = i - 1;
      rc.Arrays.Y(I, 1) = float(pts(0, c));
      rc.Arrays.VAR(I, 1) = float(pts(1, c));
      rc.Arrays.BK(I, 1) = float(pts(2, c));
      rc.Arrays.YC(I, 1) = float(pts(3, c));
      auto& kr = rc.Arrays.KR(I, 1);
      kr.Excluded = pts(5, c) != 0.0;
      kr.First = kr.Last = pts(4, c) != 0.0 ? 7 : 0;
    }
  }
};

// Rp, Rwp, Rexp, chi-square (both kinds and both sets), DW-Stat, DW-exp,
// deviance and Dev*, GoF, N-sigma and Scor against direct numpy formulas;
// with P' = NPARAM div NPATT = 3.
TEST(Agreement, FactorsAgainstNumpy) {
  Pattern_Case t;
  Scor_Correction(t.rc, 1, t.rc.Model.NCY, 0);
  Pattern_Fit_Indicators(t.rc, 1);
  Write_Reliability_Factors(t.rc, 1, false, false, 1, "M.L.");
  const Pattern_Agreement& a = t.rc.State<Agreement_State>().of(1);
  EXPECT_EQ(a.P_prime, 3);
  for (const char* name : {"all", "bragg"}) {
    const auto& e = t.f["pattern"][name].v;
    const Agreement_Set& s = std::string(name) == "all" ? a.all : a.bragg;
    auto near = [&](double got, std::size_t k, const char* what) {
      EXPECT_NEAR(got, e[k], 1e-4 * (1.0 + std::abs(e[k]))) << name << " " << what;
    };
    EXPECT_EQ(s.N, static_cast<int>(e[0])) << name;
    near(s.S, 1, "S");
    near(s.Rp, 2, "Rp");
    near(s.Rwp, 3, "Rwp");
    near(s.cRp, 4, "cRp");
    near(s.cRwp, 5, "cRwp");
    near(s.DW, 6, "DW");
    near(s.nu, 7, "nu");
    near(s.Rexp, 8, "Rexp");
    near(s.cRexp, 9, "cRexp");
    near(s.Chi2, 10, "Chi2");
    near(s.cChi2, 11, "cChi2");
    near(s.N_sigma, 12, "N-sigma");
    near(s.Dev, 13, "Dev*");
    near(s.DW_exp, 14, "DW-exp");
    near(s.GoF, 15, "GoF");
    near(s.G, 16, "G");
  }
  EXPECT_NEAR(a.Scor, t.f["pattern"]["scor"].v[0], 1e-4);
}

// Zero divisors give 0, not NaN: no points, a pattern of zeros, nu = 0.
TEST(Agreement, ZeroDivisorsReportZero) {
  Pattern_Case t;
  auto& p = t.rc.Model.pattern(1);
  for (int i = 1; i <= p.NPTS; ++i) {
    const auto I = static_cast<std::size_t>(i);
    t.rc.Arrays.Y(I, 1) = t.rc.Arrays.YC(I, 1) = t.rc.Arrays.BK(I, 1) = 0.0f;
    t.rc.Arrays.KR(I, 1) = {};
  }
  Scor_Correction(t.rc, 1, 1, 123);
  Pattern_Fit_Indicators(t.rc, 1);
  const Pattern_Agreement& a = t.rc.State<Agreement_State>().of(1);
  for (const Agreement_Set* s : {&a.all, &a.bragg})
    for (float v : {s->Rp, s->Rwp, s->cRp, s->cRwp, s->DW, s->Rexp, s->Chi2, s->Dev, s->GoF})
      EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(a.bragg.N, 0);
  EXPECT_EQ(a.Scor, 0.0f);
  // nu = 0: N equal to P'.
  p.NPTS = 3;
  p.Excluded.clear();
  Scor_Correction(t.rc, 1, 1, 0);
  Pattern_Fit_Indicators(t.rc, 1);
  EXPECT_EQ(t.rc.State<Agreement_State>().of(1).all.nu, 0.0f);
  EXPECT_EQ(t.rc.State<Agreement_State>().of(1).all.DW_exp, 0.0f);
}

// The report's keys go to the R-factor file only with Rpa above 0; Scor's
// lines only at the last cycle or at convergence.
TEST(Agreement, ReportLines) {
  Pattern_Case t;
  testing::Scratch_Folder dir;
  t.open_listing(dir.folder() + "x.out");
  auto r = std::make_shared<std::fstream>(dir.folder() + "x.rpa", std::ios::in | std::ios::out | std::ios::trunc);
  t.rc.Channels[run::Rpa_Channel] = r;
  t.rc.Model.NCY = 5;
  Scor_Correction(t.rc, 1, 2, 0);
  EXPECT_EQ(t.listing().find("Standard deviations"), std::string::npos);
  Scor_Correction(t.rc, 1, 2, 123);
  EXPECT_NE(t.listing().find("   Standard deviations have to be multiplied by:"), std::string::npos);
  Pattern_Fit_Indicators(t.rc, 1);
  Write_Reliability_Factors(t.rc, 1, true, true, 2, "M.L.");
  r->flush();
  EXPECT_EQ(dir.read("x.rpa"), "");
  t.rc.Model.Rpa = 1;
  Write_Reliability_Factors(t.rc, 1, true, true, 2, "M.L.");
  r->flush();
  const std::string rp = dir.read("x.rpa");
  for (const char* key : {"RFAR ", "RFAC ", "DEVA ", "RFBR ", "RFBC ", "DEVB "})
    EXPECT_NE(rp.find(key), std::string::npos) << key;
  const std::string out = t.listing();
  EXPECT_NE(out.find(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  EXPECT_NE(out.find(" ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  1"), std::string::npos);
  EXPECT_NE(out.find(" => N-P+C:      221"), std::string::npos) << out;
}

// The end above the lowest chi-square of a later cycle: nothing within
// 0.1 % of it or when the first cycle is the lowest; the final chi-square
// of a run that wrote its values, or the last one of a run a stop ended.
TEST(Agreement, EndAboveTheLowestCycle) {
  Pattern_Case t;
  testing::Scratch_Folder dir;
  t.open_listing(dir.folder() + "x.out");
  Cycle_State& st = t.rc.State<Cycle_State>();
  st.Chi2_Lowest = 1.664f;
  struct Case {
    float end;
    int lowest_cycle, pcr;
    bool completed;
    std::string said;
  };
  for (const Case& c : {Case{1.665f, 7, 1, true, ""}, Case{1.776f, 1, 1, true, ""},
                        Case{1.776f, 7, 1, true,
                             " => The final Chi2 (1.7760) is 6.7 % above the lowest of the run, 1.6640 at cycle 7: the values"
                             " written are the last cycle's\n"},
                        Case{1.776f, 7, 0, true, " => The final Chi2 (1.7760) is 6.7 % above the lowest of the run, 1.6640 at cycle 7\n"},
                        Case{40.0f, 22, 1, false, " => The last Chi2 (40.000) is 2304 % above the lowest of the run, 1.6640 at cycle 22\n"}}) {
    st.Chi2 = c.end;
    st.Lowest_Cycle = c.lowest_cycle;
    t.rc.Model.Pcr = c.pcr;
    const std::size_t before = t.text().size();
    Say_End_Above_Lowest(t.rc, c.completed);
    EXPECT_EQ(t.text().substr(before).find(c.said.empty() ? " => The " : c.said) != std::string::npos, !c.said.empty())
        << t.text().substr(before);
    if (!c.said.empty()) {
      EXPECT_NE(t.listing().find(c.said), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace engine::refine
