#pragma once
// A bundled example made ready for timed cycles: its folder copied to a
// scratch folder, the control file read (after an optional edit of its
// text) and set up (after an optional change of the model), one cycle per
// call.  The cycles are timed without their results, so that every round
// calculates the same model.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/console/engine_services.h"
#include "engine/control/read_pcr.h"
#include "engine/job/cycle.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"

namespace bench_support {

// The thread's processor seconds (the peers' times are processor times too).
inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Example_Run {
  std::filesystem::path dir;
  std::ostringstream out;
  engine::run::Run_Context rc;
  engine::job::Cycle_Calls no_results;
  bool ok = false;

  // edit_folder, when given, changes the scratch copy of the example's files
  // before the control file is read.
  explicit Example_Run(const std::string& name, const std::function<void(std::string&)>& edit_text = {},
                       const std::function<void(engine::model::PCR_Model&)>& edit_model = {},
                       const std::function<void(const std::filesystem::path&)>& edit_folder = {}) {
    namespace fs = std::filesystem;
    no_results.Write_Cycle_Results = [](engine::run::Run_Context&, int, int) {};
    const fs::path src = fs::path(QUORVANE_SOURCE_DIR) / "examples" / name;
    std::string tmpl = (fs::temp_directory_path() / "console_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;
    dir = tmpl;
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir / e.path().filename());
    if (edit_folder) edit_folder(dir);
    if (edit_text) {
      const fs::path pcr = dir / (name + ".pcr");
      std::ifstream in(pcr);
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      edit_text(s);
      std::ofstream(pcr) << s;
    }
    rc.Console_Out = &out;
    // A stop of the engine ends the benchmark, not the program.
    rc.Stop = [](int status) { throw engine::run::Program_Stop{status}; };
    rc.Work_Folder = dir.string() + "/";
    rc.Code = name;
    engine::console::Install_Engine_Services(rc);
    engine::run::Open_Run_File(rc, 1, 0, 0);
    engine::run::Open_Run_File(rc, 2, 0, 0);
    try {
      engine::control::Read_PCR_File(rc, std::nullopt);
      if (rc.Engine_Error.flag || orbelin::text::FreeFormat_Error.error_code != 0) return;
      if (edit_model) edit_model(rc.Model);
      engine::refine::Set_Phase_Symmetry_Constraints(rc);
      engine::setup::Setup_Run_Conditions(rc);
    } catch (const engine::run::Program_Stop&) {
      return;
    }
    rc.Model.NCY = 1;
    ok = orbelin::text::FreeFormat_Error.error_code == 0;
  }
  ~Example_Run() {
    rc.Channels.clear();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  // One cycle (with the derivatives of the refined parameters).
  void cycle() {
    int abnormal = 0;
    engine::job::Refinement_Cycles(rc, abnormal, rc.Model.NPARAM, no_results);
    out.str("");
  }
};

}  // namespace bench_support
