// The stop file against a real refinement: the 20 cycles of the PbSO4
// example with the stop-file poll of the windowed engine in its slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/console/engine_services.h"
#include "engine/job/run_driver.h"
#include "engine/run/stop_request.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

fs::path example_folder() {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
         "pbso4";
}

// The example in a scratch folder, its output line asking for the live plot
// and the stop-file poll (Ls2 -4), with QUORVANE naming a folder of its own
// that holds the stop file.
struct Polled_Run {
  Scratch_Folder dir, suite;
  Captured_Context c;
  std::optional<std::string> saved;
  std::string input;  // the control file as the run starts
  Polled_Run(int found_at, const std::string& request) {
    for (const auto& e : fs::directory_iterator(example_folder()))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    std::string pcr = dir.read("pbso4.pcr");
    const std::string line = "   0   0   1   0   0   0   1  10   0   0   0";
    const std::size_t at = pcr.find(line);
    if (at != std::string::npos) pcr.replace(at, line.size(), "   0   0   1   0  -4   0   1  10   0   0   0");
    dir.write("pbso4.pcr", pcr);
    input = pcr;
    if (const char* v = std::getenv("QUORVANE")) saved = v;
    setenv("QUORVANE", suite.path.c_str(), 1);
    run::Run_Context& rc = c.rc;
    rc.Work_Folder = dir.folder();
    rc.Code = "pbso4";
    Install_Engine_Services(rc);
    // The file appears while cycle `found_at` runs.
    rc.Services.Check_Stop_Request = [this, found_at, request](run::Run_Context& r, int& cycle) {
      if (cycle == found_at) suite.write("quorvane.tmp", request + "\n");
      run::Check_Stop_Request(r, cycle);
    };
  }
  ~Polled_Run() {
    if (saved)
      setenv("QUORVANE", saved->c_str(), 1);
    else
      unsetenv("QUORVANE");
  }
};

TEST(StopFile, FinishEndsAfterTheCycleItWasFoundIn) {
  Polled_Run run(3, "  QUORVANE FINISH REQUIRED");
  job::Run_PCR_Job(run.c.rc, 0);
  const std::string out = run.c.text();
  EXPECT_NE(out.find(" Termination forced by user at cycle       3"), std::string::npos) << out;
  EXPECT_NE(out.find(" The program proceeds with final calculations"), std::string::npos);
  EXPECT_EQ(out.find(" Writing results for cycle       4"), std::string::npos);
  EXPECT_EQ(run.c.rc.Job_Status, 0);
  // The final output was written: the listing, the summary and the
  // rewritten control file.
  run.c.rc.Channels.clear();
  EXPECT_TRUE(run.dir.exists("pbso4.sum"));
  EXPECT_TRUE(run.dir.exists("pbso4.out"));
  EXPECT_TRUE(run.dir.read("pbso4.pcr") != run.input || run.dir.exists("pbso4.new"));
  EXPECT_TRUE(run.suite.exists("quorvane.tmp"));  // left for its writer to remove
}

TEST(StopFile, StopEndsTheProgramThroughTheStopHook) {
  Polled_Run run(2, "QUORVANE STOP REQUIRED");
  int status = 0;
  try {
    job::Run_PCR_Job(run.c.rc, 0);
  } catch (const run::Program_Stop& s) {
    status = s.status;
  }
  EXPECT_NE(status, 0);
  const std::string out = run.c.text();
  EXPECT_NE(out.find(" => QUORVANE INTERRUPTED"), std::string::npos) << out;
  EXPECT_EQ(out.find(" Writing results for cycle       3"), std::string::npos);
}

// Lower case is not a command: the run does its 20 cycles.
TEST(StopFile, OtherContentLeavesTheRunAlone) {
  Polled_Run run(2, "quorvane finish required");
  job::Run_PCR_Job(run.c.rc, 0);
  const std::string out = run.c.text();
  EXPECT_EQ(out.find("Termination forced by user"), std::string::npos);
}

}  // namespace
}  // namespace engine::console
