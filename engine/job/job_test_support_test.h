#pragma once
// Whole jobs in a scratch folder, as the console program runs them.
#include <optional>
#include <sstream>
#include <string>

#include "engine/job/run_driver.h"
#include "engine/refine/test_support_test.h"

namespace engine::job::testing {

// The context of a job on the control file <code>.pcr of the folder: the
// console output in out, a stop that throws, no live plot, the engine's
// calculators.
inline void Prepare_Job(run::Run_Context& rc, const refine::testing::Scratch_Folder& dir, const std::string& code,
                        std::ostringstream& out) {
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = code;
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
}

// Runs the job; false when it stopped (its output says why).
inline bool Run_Job(run::Run_Context& rc) {
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    return false;
  }
  return true;
}

}  // namespace engine::job::testing
