#include <gtest/gtest.h>

#include <string>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "engine/run/run_files.h"

namespace engine::outputs {
namespace {

using testing::Output_Run;

// Points from 10 by 0.02 (point i at 10 + 0.02 (i - 1)), 100 counts, the
// variance 100, no background; phase 1 refined by profile matching at scale
// 2, every reflection's F^2 3, factor 2 and correction 1.5 under a profile
// of 0.5: each contribution 1.5, each phase intensity term 9.
struct Points_Run : Output_Run {
  Points_Run() : Output_Run(1, 1, 100, 30) {
    points(1, 50, 10.0f, 0.02f, [](float) { return 100.0f; }, [](float) { return 60.0f; },
           [](float) { return 0.0f; });
    model::Pattern_Record& p = pattern();
    p.Ipr = -1;
    p.SPR_File = "run";
    rc.Model.phase(1).Jbt = 2;
    rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Scale).value = 2.0f;
  }
  void add(int j, int wavelength, float pos) {
    reflection(1, j, 1, wavelength, j, 0, 0, pos, 0.0f);
    const auto J = static_cast<std::size_t>(j);
    rc.Arrays.REFS(J, model::Refs_Column::Factor, 1) = 2.0f;
    rc.Arrays.CORR(J, 1) = 1.5f;
    rc.Arrays.FF(J, 1) = 3.0f;
  }
  void reach(int i, int first, int last) {
    rc.Arrays.KR(static_cast<std::size_t>(i), 1) = {first, last, false};
  }
  std::string write() {
    EXPECT_TRUE(Write_SPR_File(rc, 1, pattern().NPTS, [](run::Run_Context&, int, int, float) { return 0.5f; }));
    return dir.read("run.spr");
  }
};

// Two reflections on one point list it once; a second-wavelength copy is
// neither numbered nor a contribution; nine contributions take two block
// lines; a reflection on the limit of an excluded region lists no point but
// keeps its number and still contributes where it reaches; every listed
// point is written, the last one too.
TEST(PointsFile, ListsEveryPointWithItsContributions) {
  Points_Run r;
  r.pattern().Excluded = {{10.60f, 10.70f}};
  r.add(1, 1, 10.10f);
  r.add(2, 2, 10.12f);
  r.add(3, 1, 10.105f);
  for (int j = 4; j <= 12; ++j) r.add(j, 1, 10.40f);
  r.add(13, 1, 10.60f);
  r.add(14, 1, 10.80f);
  r.reach(6, 1, 3);
  r.reach(21, 4, 12);
  r.reach(41, 13, 14);
  const std::string blank(24, ' ');
  EXPECT_EQ(r.write(),
            "! Npoi  Neff x-unit\n"
            "     3    14     0\n"
            "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      "
            "2theta     2theta1     2theta2\n"
            "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions\n"
            "     1     6     1     2      18.000     100.000     100.000       0.000      10.100      10.100      10.105\n" +
                blank + "      1.5000      1.5000\n" +
                "     2    21     3    11      81.000     100.000     100.000       0.000      10.400      10.400      10.400\n" +
                blank + "      1.5000      1.5000      1.5000      1.5000      1.5000      1.5000      1.5000      1.5000\n" +
                blank + "      1.5000\n" +
                "     3    41    12    13      18.000     100.000     100.000       0.000      10.800      10.600      10.800\n" +
                blank + "      1.5000      1.5000\n");
}

// Without a profile-matching phase nothing is listed: a count line of
// zeros; an energy-dispersive pattern gets the two count lines alone.
TEST(PointsFile, EmptyAndEnergyDispersiveFiles) {
  Points_Run none;
  none.rc.Model.phase(1).Jbt = 0;
  none.add(1, 1, 10.10f);
  none.reach(6, 1, 1);
  const std::string text = none.write();
  EXPECT_EQ(text.substr(0, text.find('\n', 20) + 1), "! Npoi  Neff x-unit\n     0     0     0\n");
  Points_Run eds;
  eds.pattern().Uni = 2;
  eds.add(1, 1, 10.10f);
  eds.reach(6, 1, 1);
  EXPECT_EQ(eds.write(), "! Npoi  Neff x-unit\n     1     1     2\n");
}

// The points file replaces what its name names: the run's control file, a
// data file and names outside the working folder are refused.
TEST(PointsFile, NamesThatCannotBeWritten) {
  struct Case {
    const char* name;
    const char* fault;  // "" when the name is good
  };
  const Case cases[] = {
      {"run", ""},
      {"sub/points.spr", ""},
      {"run.pcr", "is the control file of the run"},
      {"scan.dat", "is the data file of pattern 1"},
      {"scan", ""},
      {"../points.spr", "leaves the working folder"},
      {"sub/../../points.spr", "leaves the working folder"},
      {"/tmp/points.spr", "leaves the working folder"},
  };
  Output_Run r;
  r.rc.Data_File[0] = "scan";
  r.rc.Data_Ext[0] = ".dat";
  for (const Case& c : cases) {
    r.pattern().SPR_File = c.name;
    const std::string fault = run::Points_File_Name_Fault(r.rc, 1);
    if (*c.fault == '\0')
      EXPECT_EQ(fault, "") << c.name;
    else
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
  }
}

}  // namespace
}  // namespace engine::outputs
