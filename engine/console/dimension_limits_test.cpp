// The limits of the dimension file (quorvane.dim) that a run's input
// passes: the console program on copies of the bundled examples and of a real
// time-of-flight pattern stops once, naming every limit the input needs with
// the figure that covers it, and the run with those figures goes through to
// the results of a run with the default limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/dimension_limits_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

using Job = testing::Limits_Job;
using Job_Run = testing::Limits_Run;
using testing::Default_Results;
using testing::Factor_Lines;

fs::path console_testdata() { return fs::path(QUORVANE_TESTDATA); }

Job corundum() {
  const fs::path e = testing::Examples_Folder() / "corundum";
  return {"corundum", {e / "corundum.pcr", e / "corundum.dat"}, {}, {}, {}, {}, {}};
}
Job time_of_flight() {
  const fs::path e = testing::Examples_Folder() / "tof";
  return {"tof", {e / "tof.pcr", e / "tof.dat"}, {}, {}, {}, {}, {}};
}
// The X-ray and the time-of-flight examples refined together.
Job joint() {
  const fs::path e = testing::Examples_Folder();
  return {"joint", {console_testdata() / "joint.pcr", e / "pbso4" / "pbso4.dat", e / "tof" / "tof.dat"}, {}, {}, {}, {}, {}};
}
// The real POWGEN pattern of the shared reference folder (empty code when
// it is absent): 6825 points on a logarithmic time grid, two phases.
Job powgen() {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) return {};
  return {"powgen_nac",
          {console_testdata() / "powgen_nac.pcr", console_testdata() / "powgen_nac.irf"},
          "PG3_22048.gsa",
          data,
          {},
          {},
          {}};
}

// The time-of-flight example's 880 reflections, more than MaxREFLX: the run
// stops naming the least figure that covers them (880 and the row to spare),
// also when the figure of an earlier stop covered only the X-ray pattern of
// the joint refinement (564); a list cut at the limit would refine a part
// of the reflections, as if it were the whole.
TEST(DimensionLimits, ATimeOfFlightListPastMaxREFLXStopsNamingWhatCoversIt) {
  struct Case {
    const char* name;
    Job job;
    const char* dim;
  };
  const Case cases[] = {{"time of flight, 500", time_of_flight(), "MaxREFLX = 500 !\n"},
                        {"time of flight, 100", time_of_flight(), "MaxREFLX = 100 !\n"},
                        {"joint, the X-ray pattern's figure", joint(), "MaxREFLX = 564 !\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job_Run r(c.job);
    const testing::Console_Outcome first = r.run(c.dim);
    EXPECT_NE(first.status, 0) << Factor_Lines(first.screen);
    EXPECT_NE(first.screen.find(" To overcome this problem increase MaxREFLX to at least 881 in quorvane.dim\n"),
              std::string::npos)
        << first.screen;
    EXPECT_EQ(r.control_file(), r.pcr);
    const testing::Console_Outcome next = r.run("MaxREFLX = 881 !\n");
    EXPECT_EQ(next.status, 0) << next.screen;
    EXPECT_EQ(r.results(next), Default_Results(c.job));
    // One row less does not take the list.
    Job_Run short_of_it(c.job);
    EXPECT_NE(short_of_it.run("MaxREFLX = 880 !\n").status, 0);
  }
}

// Two, three and four limits too small at once, on a constant-wavelength
// pattern, a time-of-flight one, the two refined together and a real
// time-of-flight pattern of variable step with two phases: the first stop
// names each limit with its
// whole need, the control file stays as it was, and the dimension file
// given those figures runs as the default limits do.
TEST(DimensionLimits, OneStopNamesEveryLimitTheInputNeeds) {
  struct Case {
    const char* name;
    Job job;
    std::map<std::string, int> limits;
  };
  std::vector<Case> cases = {
      {"corundum, parameters and reflections", corundum(), {{"MaxPARAM", 10}, {"MaxREFLX", 3}}},
      {"corundum, points, reflections and overlap", corundum(), {{"MaxPOINT", 2000}, {"MaxREFLX", 3}, {"MaxOVERL", 3}}},
      {"corundum, all four", corundum(), {{"MaxPOINT", 2000}, {"MaxREFLX", 3}, {"MaxPARAM", 10}, {"MaxOVERL", 3}}},
      {"time of flight, reflections and overlap", time_of_flight(), {{"MaxREFLX", 500}, {"MaxOVERL", 5}}},
      {"time of flight, points, parameters and overlap", time_of_flight(),
       {{"MaxPOINT", 1000}, {"MaxPARAM", 5}, {"MaxOVERL", 5}}},
      {"time of flight, all four", time_of_flight(),
       {{"MaxPOINT", 1000}, {"MaxREFLX", 500}, {"MaxPARAM", 5}, {"MaxOVERL", 5}}},
      {"joint X-ray and time of flight, all four", joint(),
       {{"MaxPOINT", 3000}, {"MaxREFLX", 300}, {"MaxPARAM", 20}, {"MaxOVERL", 10}}},
  };
  if (const Job real = powgen(); !real.code.empty()) {
    cases.push_back({"POWGEN, points and overlap", real, {{"MaxPOINT", 3000}, {"MaxOVERL", 10}}});
    cases.push_back({"POWGEN, all four", real, {{"MaxPOINT", 3000}, {"MaxREFLX", 100}, {"MaxPARAM", 10}, {"MaxOVERL", 10}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Expect_One_Stop_Then_Rerun(c.job, c.limits);
  }
}

// The PbSO4 example's list of two wavelengths (a row for each of K-alpha1
// and K-alpha2 of a reflection) stops below its room naming its rows: the
// list fills them exactly, nothing is left out, and the run is the default
// limits' run; one row less stops again naming the same figure.  (The stop
// asked for one row more than the list needs.)
TEST(DimensionLimits, AListOfTwoWavelengthsThatFillsItsRowsExactlyRuns) {
  const fs::path e = testing::Examples_Folder() / "pbso4";
  const Job pbso4{"pbso4", {e / "pbso4.pcr", e / "pbso4.dat"}, {}, {}, {}, {}, {}};
  Job_Run first(pbso4);
  const testing::Console_Outcome stop = first.run("MaxREFLX = 100 !\n");
  ASSERT_NE(stop.status, 0) << stop.screen;
  const long long rows = testing::Named_Figures(stop.screen).at("MaxREFLX");
  Job_Run exact(pbso4);
  const testing::Console_Outcome o = exact.run("MaxREFLX = " + std::to_string(rows) + " !\n");
  ASSERT_EQ(o.status, 0) << rows << "\n" << o.screen;
  EXPECT_EQ(exact.results(o), Default_Results(pbso4));
  Job_Run short_of_it(pbso4);
  const testing::Console_Outcome less = short_of_it.run("MaxREFLX = " + std::to_string(rows - 1) + " !\n");
  EXPECT_NE(less.status, 0);
  EXPECT_EQ(testing::Named_Figures(less.screen).at("MaxREFLX"), rows) << less.screen;
}

}  // namespace
}  // namespace engine::console
