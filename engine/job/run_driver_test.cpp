#include "engine/job/run_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/refine/codewords.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/refine/param_names.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/text/free_format.h"

namespace engine::job {
namespace {

using namespace engine::refine;

namespace fs = std::filesystem;

// The control-file fixtures of the reader's own tests.
fs::path control_fixture(const std::string& name) {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata" / name;
}

// A job in a scratch folder with steps of its own: the set-up decodes the
// codewords and names the parameters, the pattern pass adds one unit row
// per parameter, the other steps record their calls; the console's front
// end.
struct Job {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  std::vector<std::string> calls;
  bool multi_at_setup = false;
  Job_Calls steps;
  explicit Job(const std::string& fixture, const std::string& code = "job") {
    rc.Console_Out = &out;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Code = code;
    rc.Data_File[0] = "job.dat";
    fs::copy_file(control_fixture(fixture), dir.path / (code + ".pcr"));
    for (const char* f : {"ceo2_d1a.dat", "ceo2_d2b.int"}) fs::copy_file(control_fixture(f), dir.path / f);
    rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
    steps.Cycles.Order_Reflections = [](run::Run_Context&, int, int) {};
    steps.Setup_Run_Conditions = [this](run::Run_Context& c) {
      calls.push_back("setup");
      multi_at_setup = c.Multi_Pattern_Naming;
      Decode_Codewords(c);
      Encode_Codewords(c);
      Decode_Codewords(c);
      Build_Param_Names(c, c.Model.NPARAM);
      for (int n = 1; n <= c.Model.NPATT; ++n) c.Model.pattern(n).NPTS = 0;
    };
    steps.Cycles.Write_Cycle_Results = [](run::Run_Context&, int, int) {};
    steps.Cycles.Pattern_Pass = [](run::Run_Context& c, int, bool&, bool&) {
      std::vector<double> d(static_cast<std::size_t>(c.Model.NPARAM), 0.0);
      for (std::size_t k = 0; k < d.size(); ++k) {
        d.assign(d.size(), 0.0);
        d[k] = 1.0;
        Normal_Equations(c).Add_Row(std::span<const double>(d), 1.0, 0.0);
      }
    };
    steps.Final_Output = [this](run::Run_Context&) { calls.push_back("final"); };
    steps.Simulated_Annealing_Run = [this](run::Run_Context&, int) { calls.push_back("annealing"); };
    steps.MonteCarlo_Search = [this](run::Run_Context&) { calls.push_back("montecarlo"); };
  }
  std::string text() const { return out.str(); }
  void run(int from_new = 0) { Run_PCR_Job(rc, from_new, std::nullopt, steps); }
};

TEST(RunDriver, NormalRunWritesBannerAndFinalOutput) {
  Job j("cw_xray_compact.pcr");
  j.run();
  EXPECT_EQ(j.calls, (std::vector<std::string>{"setup", "final"}));
  EXPECT_FALSE(j.multi_at_setup);
  const std::string out = j.dir.read("job.out"), sum = j.dir.read("job.sum");
  for (const std::string* f : {&out, &sum}) {
    EXPECT_EQ(f->rfind("        **********************************************************\n", 0), 0u);
    EXPECT_NE(f->find("        ** PROGRAM Quorvane (Version 1.00 - Dec 2026 - QXV XJQ) **"), std::string::npos);
    EXPECT_NE(f->find(" => PCR file code: job"), std::string::npos);
    EXPECT_NE(f->find(" => Run finished at: "), std::string::npos);
  }
  const std::string msg = j.text();
  EXPECT_NE(msg.find(" => START Date:"), std::string::npos);
  EXPECT_NE(msg.find(" => Reading control file *.PCR ..."), std::string::npos);
  EXPECT_NE(msg.find(" => END   Date:"), std::string::npos);
  EXPECT_NE(msg.find("CPU Time:"), std::string::npos);
  EXPECT_EQ(run::Channel_Stream(j.rc, run::Listing_Channel), nullptr);  // closed
  EXPECT_EQ(j.rc.Job_Status, 0);
}

TEST(RunDriver, ReadsTheNewFileUnderTheCodesOwnNames) {
  Job j("cw_xray_compact.pcr");
  fs::rename(j.dir.path / "job.pcr", j.dir.path / "job.new");
  j.run(1);
  EXPECT_TRUE(j.dir.exists("job.out"));
  EXPECT_TRUE(j.dir.exists("job.sum"));
  EXPECT_EQ(j.calls.back(), "final");
}

TEST(RunDriver, RunModesByCry) {
  for (int cry : {3, -3, 2, -2, 1, 4, 0, -1}) {
    Job j("cw_xray_compact.pcr");
    auto setup = j.steps.Setup_Run_Conditions;
    j.steps.Setup_Run_Conditions = [setup, cry](run::Run_Context& c) {
      setup(c);
      c.Model.Cry = cry;
    };
    j.run();
    const std::string mode = std::abs(cry) == 3 ? "annealing" : std::abs(cry) == 2 ? "montecarlo" : "";
    if (!mode.empty()) {
      EXPECT_EQ(j.calls, (std::vector<std::string>{"setup", mode, "final"})) << cry;
    } else {
      EXPECT_NE(j.text().find(" ===================>>> CYCLE:"), std::string::npos) << cry;
    }
  }
}

// An abnormal end of the cycles: the time and the end are reported, no
// final output is written.
TEST(RunDriver, AbnormalEndSkipsTheFinalOutput) {
  Job j("cw_xray_compact.pcr");
  j.steps.Cycles.Pattern_Pass = [](run::Run_Context&, int, bool&, bool&) {};  // a zero matrix
  j.run();
  EXPECT_EQ(j.calls, (std::vector<std::string>{"setup"}));
  EXPECT_NE(j.text().find("Singular Matrix!!"), std::string::npos);
  EXPECT_EQ(j.rc.Job_Status, 1);  // the run did not complete its cycles
  EXPECT_NE(j.text().find(" => END   Date:"), std::string::npos);
  EXPECT_NE(j.dir.read("job.out").find(" => Run finished at: "), std::string::npos);
}

// Failures end the program: the reader's stored lines and the file's name
// before " Program interrupted"; the set-up's; a control file missing.
TEST(RunDriver, FailuresStopWithTheirLines) {
  {
    Job j("cw_xray_compact.pcr");
    // The file ends after its title: the line of the end follows the
    // reader's own end-of-file line.
    std::ofstream(j.dir.path / "job.pcr") << "A title only\n";
    EXPECT_THROW(j.run(), run::Program_Stop);
    const std::string msg = j.text();
    const auto at = msg.find(" Error reading the PCR file:");
    ASSERT_NE(at, std::string::npos) << msg;
    const auto file = msg.find(" => Non FATAL End of file !,  logical unit:    1\n => File: job.pcr, line 1\n", at);
    EXPECT_NE(file, std::string::npos);
    EXPECT_NE(msg.find(" Program interrupted", file), std::string::npos);
  }
  {
    Job j("cw_xray_compact.pcr");
    j.steps.Setup_Run_Conditions = [](run::Run_Context&) {
      auto& st = orbelin::text::FreeFormat_Error;
      st.error_code = 100;
      st.report_count = 1;
      st.report[0] = " The set-up found a fault";
    };
    EXPECT_THROW(j.run(), run::Program_Stop);
    const std::string msg = j.text();
    EXPECT_NE(msg.find(" Error during treating the content of the PCR file:\n =>  The set-up found a fault"), std::string::npos) << msg;
    EXPECT_NE(msg.find(" => File: job.pcr"), std::string::npos);
  }
  {
    Job j("cw_xray_compact.pcr");
    fs::remove(j.dir.path / "job.pcr");
    EXPECT_THROW(j.run(), run::Program_Stop);
    EXPECT_FALSE(j.dir.exists("job.out"));
  }
}

// Two patterns switch the per-pattern naming on before the set-up; the
// last extinction warning is repeated at the end.
TEST(RunDriver, MultiPatternNamingAndTheExtinctionWarning) {
  Job j("cw_neutron_multi.pcr");
  auto setup = j.steps.Setup_Run_Conditions;
  j.steps.Setup_Run_Conditions = [setup](run::Run_Context& c) {
    setup(c);
    auto& w = c.State<Run_Warnings>();
    w.Ext_Warning_Pending = true;
    w.Ext_Warning_Text = " => Extinction correction set to 1.0 for some reflections";
  };
  j.run();
  EXPECT_TRUE(j.multi_at_setup);
  const std::string msg = j.text();
  const auto w = msg.rfind(" => Extinction correction set to 1.0 for some reflections");
  ASSERT_NE(w, std::string::npos);
  EXPECT_LT(w, msg.find("CPU Time:"));
}

// A job whose context has no front end installed stops before it opens a
// file, naming the first empty slot.
TEST(RunDriver, AJobWithoutItsFrontEndStopsNamingTheService) {
  for (const bool plot : {false, true}) {
    Job j("cw_xray_compact.pcr");
    j.rc.Services = run::Run_Services{};
    if (plot) j.rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    try {
      j.run();
      ADD_FAILURE() << "the job ended normally";
    } catch (const run::Program_Stop& stop) {
      EXPECT_NE(stop.status, 0);
    }
    const std::string missing = plot ? "Check_Stop_Request" : "Plot_Refresh";
    EXPECT_NE(j.text().find(" => Engine service not installed: " + missing), std::string::npos)
        << j.text();
    EXPECT_TRUE(j.calls.empty());
    EXPECT_FALSE(j.dir.exists("job.out"));
  }
}

// The run's "CPU Time" is the processor time it used: a run that waits half
// a second (its final step asleep, as a run waits on a loaded machine or a
// slow disk) reports little more than the processor time the test measures
// around it, in the listing and the summary too.  (It was the time on the
// clock: the half second and more.)
TEST(RunDriver, TheCpuTimeIsTheProcessorTime) {
  Job j("cw_xray_compact.pcr");
  j.steps.Final_Output = [](run::Run_Context&) { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
  const std::clock_t before = std::clock();
  j.run();
  const double used = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  auto seconds = [](const std::string& text) {
    const std::string key = "CPU Time:";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size()));
  };
  const double said = seconds(j.text());
  ASSERT_GE(said, 0.0) << j.text();
  EXPECT_LE(said, used + 0.002);
  EXPECT_LT(said, 0.4);
  EXPECT_EQ(seconds(j.dir.read("job.out")), said);
  EXPECT_EQ(seconds(j.dir.read("job.sum")), said);
}

}  // namespace
}  // namespace engine::job
