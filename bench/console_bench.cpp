// One least-squares cycle of a bundled example through the engine the
// console program runs: the reflections ordered for every point, the
// profile and structure-factor sums with their derivatives at every point,
// the normal equations accumulated and solved.  The examples: PbSO4
// (examples/pbso4/: 5 atoms in P n m a, Cu K-alpha1/K-alpha2, 5 551 points,
// 29 refined parameters; goal 0.2 s per cycle) and the same structure on a
// time-of-flight bank (examples/tof/: back-to-back exponentials by
// pseudo-Voigt, 3 301 points, 27 refined parameters; goal 0.3 s per cycle).
// The control file is read and set up once, outside the timing.  Reported:
// s_per_cycle, the wall time of one cycle, and goal_x = goal / s_per_cycle
// (above 1: within the goal).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/console/engine_services.h"
#include "engine/control/read_pcr.h"
#include "engine/job/cycle.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/setup/setup.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/text/free_format.h"

namespace {

namespace fs = std::filesystem;

struct Example_Run {
  fs::path dir;
  std::ostringstream out;
  engine::run::Run_Context rc;
  // The cycles are timed without their results, so that every round
  // calculates the same model.
  engine::job::Cycle_Calls no_results;
  bool ok = false;

  explicit Example_Run(const std::string& name) {
    no_results.Write_Cycle_Results = [](engine::run::Run_Context&, int, int) {};
    const fs::path src = fs::path(QUORVANE_SOURCE_DIR) / "examples" / name;
    std::string tmpl = (fs::temp_directory_path() / "console_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;
    dir = tmpl;
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir / e.path().filename());
    rc.Console_Out = &out;
    rc.Work_Folder = dir.string() + "/";
    rc.Code = name;
    engine::console::Install_Engine_Services(rc);
    engine::run::Open_Run_File(rc, 1, 0, 0);
    engine::run::Open_Run_File(rc, 2, 0, 0);
    engine::control::Read_PCR_File(rc, std::nullopt);
    if (rc.Engine_Error.flag || orbelin::text::FreeFormat_Error.error_code != 0) return;
    engine::refine::Set_Phase_Symmetry_Constraints(rc);
    engine::setup::Setup_Run_Conditions(rc);
    rc.Model.NCY = 1;
    ok = orbelin::text::FreeFormat_Error.error_code == 0;
  }
  ~Example_Run() {
    rc.Channels.clear();
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

void refinement_cycle(benchmark::State& state, const std::string& name, double goal) {
  Example_Run run(name);
  if (!run.ok) {
    state.SkipWithError(("the " + name + " example could not be set up").c_str());
    return;
  }
  double seconds = 0;
  long cycles = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int abnormal = 0;
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, run.no_results);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++cycles;
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
  }
  const double per_cycle = cycles > 0 ? seconds / static_cast<double>(cycles) : 0.0;
  state.counters["s_per_cycle"] = per_cycle;
  state.counters["goal_x"] = per_cycle > 0 ? goal / per_cycle : 0.0;
}

void BM_PbSO4_Refinement_Cycle(benchmark::State& state) { refinement_cycle(state, "pbso4", 0.2); }
BENCHMARK(BM_PbSO4_Refinement_Cycle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TOF_Refinement_Cycle(benchmark::State& state) { refinement_cycle(state, "tof", 0.3); }
BENCHMARK(BM_TOF_Refinement_Cycle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
