// The end of a run: the order of its steps and files, the choice of the
// control file, the fractions listed, the viewer and profile files and the
// sequential summary.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/final_output.h"
#include "engine/refine/cycle_state.h"
#include "engine/results/end_of_run.h"
#include "engine/results/end_of_run_fixture_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {
namespace {

using results::End_Of_Run;
using results::End_Of_Run_State;
using results::testing::count_of;
using results::testing::lines_of;
using results::testing::Run_Fixture;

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
  f.rc.Data_File[0] = "../data/scan";  // both patterns share a data-file stem
  f.rc.Data_File[1] = "../data/scan";
  Final_Output(f.rc);
  // The viewer file of phase 1 only (phase 2 matches profiles), the profile
  // file and the short table of pattern 1, the CIF of every pattern.
  EXPECT_TRUE(f.dir.exists("job1.jqz"));
  EXPECT_FALSE(f.dir.exists("job2.jqz"));
  EXPECT_TRUE(f.dir.exists("job.prf"));
  EXPECT_TRUE(f.dir.exists("job_1.cif"));
  EXPECT_TRUE(f.dir.exists("job_2.cif"));
  EXPECT_TRUE(f.dir.exists("scan_1_prof.cif"));
  EXPECT_TRUE(f.dir.exists("scan_2_prof.cif"));
  const std::string out = f.listing();
  EXPECT_EQ(count_of(out, "1 2THETA   YOBS    YCALC VARIANCE"), 2);  // one table of ten points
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
  EXPECT_TRUE(f.dir.exists("job1.jqz"));
  EXPECT_TRUE(f.dir.exists("job.cif"));
  EXPECT_FALSE(f.dir.exists("job_prof.cif"));  // no profile CIF but of a refinement
  EXPECT_FALSE(f.dir.exists("job.prf"));
  const std::string out = f.listing();
  EXPECT_EQ(out.find("2THETA   YOBS    YCALC VARIANCE"), std::string::npos);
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
// Printed by its name: the default byte dump holds pointers, which would
// give the listed test names different texts from one listing to the next.
void PrintTo(const Choice_Case& c, std::ostream* os) { *os << c.name; }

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

TEST(Phase_Fractions, MagneticProfileMatchingAndBrindleyCases) {
  // A nuclear phase of Brindley 0 with its magnetic phase: 100 % and a
  // deviation of 0, the magnetic phase a line of its own.
  Run_Fixture f(1, 2);
  model::Phase_Pattern_Record& n = f.m.phase_pattern(1, 1);
  f.m.phase(1).ATZ = 400.0f;
  n.slot(model::Phase_Slot::Scale).value = 0.01f;
  n.Scale_Var = 1.0e-8f;
  n.Cell_Volume = 250.0f;
  n.Cell_Volume_Var = 0.01f;
  n.Brind = 0.0f;
  f.m.phase(2).Jbt = 1;
  f.m.phase_pattern(2, 1).slot(model::Phase_Slot::Scale).value = 0.5f;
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
  f.rc.Channels[run::Summary_Channel]->flush();
  s << sum.rdbuf();
  EXPECT_NE(s.str().find(block), std::string::npos);

  // Only profile-matching phases: every fraction 0.
  Run_Fixture g(1, 2);
  for (int k = 1; k <= 2; ++k) {
    g.m.phase(k).Jbt = 2;
    g.m.phase(k).ATZ = 100.0f;
    g.m.phase_pattern(k, 1).slot(model::Phase_Slot::Scale).value = 1.0f;
    g.m.phase_pattern(k, 1).Cell_Volume = 100.0f;
  }
  Final_Output(g.rc);
  EXPECT_EQ(count_of(g.listing(), "Fract(%):    0.00( 0.00)"), 2);
}

TEST(Final_Files, SequentialSummary) {
  Run_Fixture f;
  f.m.NPARAM = 2;
  auto& w = f.rc.Arrays;
  w.NAMPAR(1) = "Scale_ph1_pat1";
  w.VALX(1) = 0.01f;
  w.SVALX(1) = 0.05f;  // more than twice the value: 0 and the value as error
  w.NAMPAR(2) = "Cell_A_ph1_pat1";
  w.VALX(2) = 5.4f;
  w.SVALX(2) = 0.002f;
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
  // Phase 2 goes into its partner's file, phase 3 into one of its own.
  EXPECT_NE(f.dir.read("job1.jqz").find("!Title: nuclear magph2"), std::string::npos);
  EXPECT_FALSE(f.dir.exists("job2.jqz"));
  EXPECT_NE(f.dir.read("job3.jqz").find("!Title: phase3"), std::string::npos);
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
  EXPECT_TRUE(f.dir.exists("job.prf"));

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
}  // namespace engine::outputs
