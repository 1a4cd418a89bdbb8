// The end of a run: the order of its steps and writers, the choice of the
// control file, the correlation listing, the weight fractions against numpy
// propagation, the final parameter list and the sequential summary.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/refine/cycle.h"
#include "engine/refine/test_support_test.h"
#include "engine/results/end_of_run.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {
namespace {

using refine::testing::Scratch_Folder;
using refine::testing::Test_Context;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) v.push_back(l);
  return v;
}

int count_of(const std::string& text, const std::string& key) {
  int n = 0;
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
  return n;
}

// A run of one pattern and one phase in a scratch folder, with its listing
// and summary open and every end-of-run writer stubbed to record its call.
struct Run_Fixture {
  Scratch_Folder dir;
  Test_Context t;
  run::Run_Context& rc = t.rc;
  run::PCR_Model& m = t.rc.Model;
  std::vector<std::string> calls;

  explicit Run_Fixture(int npatt = 1, int nph = 1, int max_param = 80) : t(npatt, nph, max_param) {
    rc.Code = "job";
    rc.Work_Folder = dir.folder();
    t.open_listing(dir.folder() + "job.out");
    rc.Channels[8] = std::make_shared<std::fstream>(dir.folder() + "job.sum",
                                                    std::ios::in | std::ios::out | std::ios::trunc);
    m.Pcr = 0;
    m.Cry = 0;
    for (int n = 1; n <= npatt; ++n) {
      m.pattern(n).NPTS = 10;
      m.pattern(n).Thmin = 10.0f;
      m.pattern(n).Step = 0.1f;
      m.pattern(n).Const_Step = 1;
      m.pattern(n).Job = 0;
      m.pattern(n).Prf = 0;
    }
    for (int k = 1; k <= nph; ++k) {
      m.phase(k).Name = "phase" + std::to_string(k);
      for (int n = 1; n <= npatt; ++n) m.phase_pattern(k, n).Contribution = 1;
    }
    auto& s = rc.Services;
    s.Write_Viewer_File = [this](run::Run_Context&, int p, int a, std::ostream& out, int kind) {
      out << "viewer " << p << '\n';
      calls.push_back("viewer " + std::to_string(p) + " " + std::to_string(a) + " " + std::to_string(kind));
    };
    s.Write_Cell_Header_File = [this](run::Run_Context& c, int u, int, int nref, float, float) {
      calls.push_back("prf " + std::to_string(u) + " " + std::to_string(nref) +
                      (run::Channel_Stream(c, 17) ? " open" : " closed"));
    };
    s.Write_Obs_Calc_Listing = [this](run::Run_Context&, int u, int, int, float, float) {
      calls.push_back("obs-calc " + std::to_string(u));
    };
    s.Write_Obs_Calc_Short = [this](run::Run_Context&, int u) { calls.push_back("short " + std::to_string(u)); };
    s.Write_Calc_File = [this](run::Run_Context&, int u, float) { calls.push_back("calc " + std::to_string(u)); };
    s.Write_Structure_CIF = [this](run::Run_Context&, const std::string& f, int nph, int u) {
      calls.push_back("cif " + f + " " + std::to_string(nph) + " " + std::to_string(u));
    };
  }
  std::string listing() { return t.listing(); }
};

TEST(Final_Output, WritersInTheirOrderForEveryActivePattern) {
  Run_Fixture f(2, 2);
  f.m.Rpa = -1;
  f.m.phase(2).Jbt = 2;  // profile matching: no viewer file
  for (int n = 1; n <= 2; ++n) {
    f.m.pattern(n).Prf = 1;
    f.m.pattern(n).Ipr = 1;
    f.m.phase_pattern(1, n).Reflection_Count = 3;
    f.m.phase_pattern(2, n).Reflection_Count = 4;
  }
  f.m.phase(2).Phase_Inactive = true;  // its reflections are not counted for the profile file
  f.m.pattern(2).Flag = 0;             // excluded from the run: no outputs
  Final_Output(f.rc);
  const std::vector<std::string> want = {"viewer 1 0 0", "prf 1 3 open", "short 1", "cif job_1.cif 2 1",
                                         "cif job_2.cif 2 2"};
  EXPECT_EQ(f.calls, want);
  EXPECT_TRUE(f.dir.exists("job1.jqz"));
  EXPECT_EQ(f.dir.read("job1.jqz"), "viewer 1\n");
  const std::string out = f.listing();
  // The summary of the pattern comes before the final parameter list.
  const auto summary = out.find("BRAGG R-Factors and weight fractions for Pattern #  1");
  const auto params = out.find("SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  ASSERT_NE(summary, std::string::npos);
  ASSERT_NE(params, std::string::npos);
  EXPECT_LT(summary, params);
  EXPECT_EQ(out.find("Pattern #  2"), std::string::npos);
}

TEST(Final_Output, OtherRunModesProcessTheFirstActivePatternOnly) {
  Run_Fixture f(2, 1);
  f.m.Cry = 3;
  f.m.Rpa = -1;
  for (int n = 1; n <= 2; ++n) {
    f.m.pattern(n).Prf = 1;
    f.m.pattern(n).Ipr = 1;
  }
  f.m.pattern(1).Flag = 0;
  Final_Output(f.rc);
  // Pattern 2 is the first active one; no profile file, short table or
  // agreement summary; the CIF of an annealing run is code.cif.
  const std::vector<std::string> want = {"viewer 1 0 0", "cif job.cif 1 1"};
  EXPECT_EQ(f.calls, want);
  const std::string out = f.listing();
  EXPECT_NE(out.find("Pattern#  2 Phase No:   1"), std::string::npos);
  EXPECT_EQ(out.find("BRAGG R-Factors"), std::string::npos);
  EXPECT_NE(out.find("SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"),
            std::string::npos);
}

TEST(Final_Output, BackgroundJoinsTheProfileAndSimulatedPatternsTakeIt) {
  Run_Fixture f(2, 1);
  f.m.pattern(2).Job = 2;  // a calculated pattern
  auto& w = f.rc.Arrays;
  for (int n = 1; n <= 2; ++n)
    for (int i = 1; i <= 10; ++i) {
      const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
      w.BK(I, N) = 5.0f + static_cast<float>(i);
      w.YC(I, N) = 100.0f * static_cast<float>(i == 4);
      w.Y(I, N) = 7.0f;
    }
  Final_Output(f.rc);
  const End_Of_Run_State& st = End_Of_Run(f.rc);
  EXPECT_FLOAT_EQ(w.YC(4, 1), 109.0f);
  EXPECT_FLOAT_EQ(w.Y(4, 1), 7.0f);
  EXPECT_FLOAT_EQ(w.Y(4, 2), 109.0f);
  EXPECT_FLOAT_EQ(st.Plot_Max[0], 109.0f);
  EXPECT_FLOAT_EQ(st.Plot_Min[0], 6.0f);
}

// The choice of the control file at the end: in place, code.new with the
// warnings, code.new without them, or nothing.
struct Choice_Case {
  const char* name;
  float reference, current;
  int pcr, job, sequential;
  const char* written;  // "pcr", "new" or ""
  bool warned;
};

class Control_File_Choice : public ::testing::TestWithParam<Choice_Case> {};

TEST_P(Control_File_Choice, ByTheChiSquareAndTheRun) {
  const Choice_Case& c = GetParam();
  Run_Fixture f;
  f.m.Pcr = c.pcr;
  f.m.pattern(1).Job = c.job;
  f.rc.Sequential_Mode = c.sequential;
  f.m.Current_Global_Chi2 = c.current;
  f.rc.State<refine::Cycle_State>().Chi2_Initial = c.reference;
  f.m.Title = "choice";
  Final_Output(f.rc);
  EXPECT_EQ(f.dir.exists("job.pcr"), std::string(c.written) == "pcr");
  EXPECT_EQ(f.dir.exists("job.new"), std::string(c.written) == "new");
  EXPECT_EQ(f.t.text().find("W A R N I N G!") != std::string::npos, c.warned) << f.t.text();
  if (c.warned) {
    EXPECT_EQ(f.m.Pcr, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Control_File_Choice,
    ::testing::Values(Choice_Case{"worse", 10.0f, 13.0f, 1, 0, 0, "new", true},
                      Choice_Case{"exactly_1_2", 10.0f, 12.0f, 1, 0, 0, "new", true},
                      Choice_Case{"better", 10.0f, 11.9f, 1, 0, 0, "pcr", false},
                      Choice_Case{"not_a_number", 10.0f, NAN, 1, 0, 0, "new", true},
                      Choice_Case{"sequential", 10.0f, 13.0f, 1, 0, 1, "pcr", false},
                      Choice_Case{"simulation", 10.0f, 13.0f, 1, 2, 0, "pcr", false},
                      Choice_Case{"pcr_2", 10.0f, 13.0f, 2, 0, 0, "new", false},
                      Choice_Case{"pcr_0", 10.0f, 13.0f, 0, 0, 0, "", false},
                      Choice_Case{"no_comment_line", 1.0e8f, 13.0f, 1, 0, 0, "pcr", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The correlation listing.
struct Correlation_Fixture {
  Run_Fixture f;
  explicit Correlation_Fixture(int n, int mat = 1) {
    f.m.NPARAM = n;
    f.m.Mat = mat;
    for (int i = 1; i <= n; ++i) {
      f.rc.Arrays.NAMPAR(i) = "Par_" + std::to_string(i);
      f.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(i)) = 25.0f;
      f.rc.Arrays.VX(i) = 0.001f * static_cast<float>(i);
    }
  }
  void set(int i, int j, float v) {
    f.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = v;
    f.rc.Arrays.RJAC(static_cast<std::size_t>(j), static_cast<std::size_t>(i)) = v;
  }
  std::string text() {
    std::ostringstream s;
    Write_Correlation_Listing(f.rc, s);
    return s.str();
  }
};

TEST(Correlation_Listing, PositiveCorrelationsAboveHalfRoundedHalfAway) {
  Correlation_Fixture c(4);
  c.set(1, 2, 12.625f);   // exactly 50.5 %: 51, listed
  c.set(1, 3, 12.6f);     // 50.4 %: 50, not listed
  c.set(2, 3, -22.5f);    // -90 %: negative correlations are not listed
  c.set(3, 4, 22.5f);     // 90 %
  c.f.rc.Arrays.RJAC(4, 4) = -25.0f;  // a negative diagonal product keeps the sign rule: -90 %
  c.set(2, 4, -20.0f);    // with the negative product: +80 %
  const std::string want =
      "\n\n => Parameters with Correlation greater that 50% ==>\n"
      " -> Correlation of parameter: Par_1                     with: Par_2                 ->   51%\n"
      " -> Correlation of parameter: Par_2                     with: Par_4                 ->   80%\n";
  EXPECT_EQ(c.text(), want);
}

TEST(Correlation_Listing, NothingForOneParameterOrMatZero) {
  EXPECT_EQ(Correlation_Fixture(1).text(), "");
  EXPECT_EQ(Correlation_Fixture(3, 0).text(), "");
}

TEST(Correlation_Listing, InverseMatrixWrapsItsColumnNumbers) {
  Correlation_Fixture c(60, 3);
  const std::vector<std::string> l = lines_of(c.text());
  ASSERT_EQ(l.size(), 68u);
  EXPECT_EQ(l[67], " => Parameters with Correlation greater that 50% ==>");
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3].size(), 4u + 50u * 11u);
  EXPECT_EQ(l[3].substr(0, 15), "              1");
  EXPECT_EQ(l[4], "    " + std::string(9, ' ') + "51" + [] {
              std::string s;
              for (int j = 52; j <= 60; ++j) s += std::string(9, ' ') + std::to_string(j);
              return s;
            }());
  for (int r = 0; r < 60; ++r) EXPECT_EQ(l[5 + static_cast<std::size_t>(r)].size(), 4u + 60u * 11u + 14u);
  EXPECT_EQ(l[5].substr(0, 4), "   1");
}

// Weight fractions against the numpy propagation of the fixture.
TEST(Phase_Fractions, AgreeWithNumpyPropagation) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/phase_fractions.txt");
  ASSERT_TRUE(in.good());
  struct Row {
    int phase;
    double S, vS, V, vV, ATZ, B, f, sig;
  };
  std::map<std::string, std::vector<Row>> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    Row r{};
    s >> name >> r.phase >> r.S >> r.vS >> r.V >> r.vV >> r.ATZ >> r.B >> r.f >> r.sig;
    cases[name].push_back(r);
  }
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& [name, rows] : cases) {
    Run_Fixture f(1, static_cast<int>(rows.size()));
    for (const Row& r : rows) {
      run::Phase_Pattern_Record& pp = f.m.phase_pattern(r.phase, 1);
      f.m.phase(r.phase).ATZ = static_cast<float>(r.ATZ);
      pp.slot(1).value = static_cast<float>(r.S);
      pp.Scale_Var = static_cast<float>(r.vS);
      pp.Cell_Volume = static_cast<float>(r.V);
      pp.Cell_Volume_Var = static_cast<float>(r.vV);
      pp.Brind = static_cast<float>(r.B);
    }
    End_Of_Run(f.rc).Phase_Frac.assign(16, 0.0f);
    End_Of_Run(f.rc).Phase_Frac_Sigma.assign(16, 0.0f);
    Phase_Weight_Fractions(f.rc, 1);
    const End_Of_Run_State& st = End_Of_Run(f.rc);
    for (const Row& r : rows) {
      const auto i = static_cast<std::size_t>(r.phase - 1);
      EXPECT_NEAR(st.Phase_Frac[i], r.f, 1e-4 * r.f) << name << " phase " << r.phase;
      EXPECT_NEAR(st.Phase_Frac_Sigma[i], r.sig, 1e-4 * r.sig + 1e-5) << name << " phase " << r.phase;
    }
  }
}

TEST(Phase_Fractions, MagneticProfileMatchingAndBrindleyCases) {
  // A nuclear phase of Brindley 0 with its magnetic phase: 100 % and a
  // deviation of 0, the magnetic phase a line of its own.
  Run_Fixture f(1, 2);
  run::Phase_Pattern_Record& n = f.m.phase_pattern(1, 1);
  f.m.phase(1).ATZ = 400.0f;
  n.slot(1).value = 0.01f;
  n.Scale_Var = 1.0e-8f;
  n.Cell_Volume = 250.0f;
  n.Cell_Volume_Var = 0.01f;
  n.Brind = 0.0f;
  f.m.phase(2).Jbt = 1;
  f.m.phase_pattern(2, 1).slot(1).value = 0.5f;
  Final_Output(f.rc);
  const End_Of_Run_State& st = End_Of_Run(f.rc);
  EXPECT_FLOAT_EQ(st.Phase_Frac[0], 100.0f);
  EXPECT_FLOAT_EQ(st.Phase_Frac_Sigma[0], 0.0f);
  EXPECT_FLOAT_EQ(st.Phase_Frac[1], 0.0f);
  EXPECT_FLOAT_EQ(n.Brind, 1.0f);
  const std::string out = f.listing();
  const std::string block =
      "\n => Phase:  1     phase1\n"
      " => Bragg R-factor:   0.00       Vol:  250.000( 0.100)  Fract(%):  100.00( 0.00)\n"
      " => Rf-factor=  0.00             ATZ:         400.000   Brindley:  1.0000\n"
      "\n => Phase:  2     phase2\n"
      " => Magnetic R-factor:   0.00    \n";
  EXPECT_NE(out.find(block), std::string::npos) << out;
  // The summary file gets the same lines.
  std::ifstream sum(f.dir.folder() + "job.sum");
  std::stringstream s;
  f.rc.Channels[8]->flush();
  s << sum.rdbuf();
  EXPECT_NE(s.str().find(block), std::string::npos);

  // Only profile-matching phases: every fraction 0.
  Run_Fixture g(1, 2);
  for (int k = 1; k <= 2; ++k) {
    g.m.phase(k).Jbt = 2;
    g.m.phase(k).ATZ = 100.0f;
    g.m.phase_pattern(k, 1).slot(1).value = 1.0f;
    g.m.phase_pattern(k, 1).Cell_Volume = 100.0f;
  }
  Final_Output(g.rc);
  EXPECT_EQ(count_of(g.listing(), "Fract(%):    0.00( 0.00)"), 2);
}

TEST(Final_Files, ParameterListAndSequentialSummary) {
  Run_Fixture f;
  f.m.NPARAM = 2;
  auto& w = f.rc.Arrays;
  w.NAMPAR(1) = "Scale_ph1_pat1";
  w.VALX(1) = 0.01f;
  w.SVALX(1) = 0.05f;  // more than twice the value: 0 and the value as error
  w.NAMPAR(2) = "Cell_A_ph1_pat1";
  w.VALX(2) = 5.4f;
  w.SVALX(2) = 0.002f;
  std::ostringstream list;
  Write_Final_Parameter_List(f.rc, list);
  const std::vector<std::string> l = lines_of(list.str());
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "     " + std::string(65, '-'));
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[6], "      ->  Parameter number    2 : Cell_A_ph1_pat1          5.4000001    ( +/-    0.20000001E-02 )");

  f.rc.Data_File[0] = "data1";
  f.m.Rpa = -3;
  f.m.Current_Global_Chi2 = 1.25f;
  for (int run = 0; run < 3; ++run) Write_Sequential_Summary(f.rc);
  EXPECT_EQ(f.m.Rpa, -2);
  const std::string seq = f.dir.read("job.seq");
  EXPECT_EQ(count_of(seq, "NEW_REFINEMENT       data1\n"), 3);
  const std::vector<std::string> s = lines_of(seq);
  EXPECT_EQ(s[1], "NUMPAR     2");
  EXPECT_EQ(s[5], "GLOBAL_CHI_2       1.25000    ");
  EXPECT_EQ(s[9], "     1Scale_ph1_pat1           0.0000000        0.99999998E-02");
  // A second series starts the file anew.
  f.m.Rpa = -3;
  Write_Sequential_Summary(f.rc);
  EXPECT_EQ(count_of(f.dir.read("job.seq"), "NEW_REFINEMENT"), 1);
}

TEST(Final_Files, MagneticPhaseJoinsItsPartnersViewerFile) {
  Run_Fixture f(1, 3);
  f.m.phase(1).Name = "nuclear magph2";
  f.m.phase(2).Jbt = 1;
  f.m.phase(3).Jbt = -1;  // no partner: a file of its own, mode -1
  Final_Output(f.rc);
  const std::vector<std::string> want = {"viewer 1 0 0", "viewer 2 0 1", "viewer 3 0 -1"};
  EXPECT_EQ(f.calls, want);
  EXPECT_EQ(f.dir.read("job1.jqz"), "viewer 1\nviewer 2\n");
  EXPECT_FALSE(f.dir.exists("job2.jqz"));
  EXPECT_EQ(f.dir.read("job3.jqz"), "viewer 3\n");
}


TEST(Final_Files, DataFactorsRescaleTheCalculatedProfile) {
  // Input format -11: the factor column of the data file, normalised to
  // mean 1, multiplies the calculated profile; a range that promises more
  // points than the pattern has is read only up to the pattern's points.
  Run_Fixture f;
  f.rc.Data_File[0] = "data1";
  f.m.pattern(1).Prf = 1;
  f.m.pattern(1).Ins = -11;
  std::string text = "head 1\nhead 2\nhead 3\nhead 4\n10.0 0.1 12.0\n";
  for (int j = 1; j <= 21; ++j) {
    text += orbelin::text::Write_I(j, 6) + orbelin::text::Write_I(100 + j, 10);
    if (j % 5 == 0) text += "\n";
  }
  f.dir.write("data1.dat", text + "\n");
  auto& w = f.rc.Arrays;
  for (std::size_t i = 1; i <= 10; ++i) w.YC(i, 1) = 11.0f;
  End_Of_Run(f.rc).Plot_Max.assign(1, 0.0f);
  End_Of_Run(f.rc).Plot_Min.assign(1, 0.0f);
  Write_Profile_Files(f.rc, 1);
  for (std::size_t i = 1; i <= 10; ++i) {
    EXPECT_FLOAT_EQ(w.YC(i, 1), 2.0f * static_cast<float>(i)) << i;  // 11 i / 5.5
    EXPECT_FLOAT_EQ(w.Y(i, 1), 100.0f + static_cast<float>(i));
  }
  EXPECT_FLOAT_EQ(w.VAR(10, 1), 10.0f);
  EXPECT_FLOAT_EQ(w.YC(11, 1), 0.0f);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"prf 1 0 open"}));

  // A file that is not there leaves the profile as it was, and says so.
  Run_Fixture g;
  g.rc.Data_File[0] = "missing";
  g.m.pattern(1).Prf = 1;
  g.m.pattern(1).Ins = -11;
  g.rc.Arrays.YC(3, 1) = 7.0f;
  End_Of_Run(g.rc).Plot_Max.assign(1, 0.0f);
  End_Of_Run(g.rc).Plot_Min.assign(1, 0.0f);
  Write_Profile_Files(g.rc, 1);
  EXPECT_FLOAT_EQ(g.rc.Arrays.YC(3, 1), 7.0f);
  EXPECT_NE(g.t.text().find("Profile factors not applied, file not opened: missing.dat"), std::string::npos);
}

}  // namespace
}  // namespace engine::results
