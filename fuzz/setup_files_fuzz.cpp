// The files that the run set-up reads itself, on arbitrary text: the
// intensity-correction file (.cor) in its two forms and the point background
// (.bac) of a constant-step and of a variable-step pattern.  The first byte
// chooses the case, the rest is the file.  Whatever the text, the reading
// either ends normally with its tables within their limits or ends the run
// through the stop hook with its message; nothing else happens.
// Links: engine_setup engine_refine engine_control engine_run orbelin
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"
#include "engine/setup/setup.h"

using namespace engine::run;
using namespace engine::model;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "setup_fuzz_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    check(made != nullptr, "scratch folder");
    return std::string(made) + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  const int which = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  rc.Console_Out = &out;
  rc.Console_In = &in;
  rc.Work_Folder = scratch_folder();
  rc.Code = "fuzz";
  rc.Data_File[0] = "fuzz";
  rc.Stop = [](int status) { throw Program_Stop{status}; };
  rc.Dims.MaxPOINT = 200;
  rc.Dims.MaxREFLX = 20;
  rc.Dims.MaxPARAM = 10;
  rc.Dims.MaxOVERL = 10;
  rc.Model.NPATT = 1;
  rc.Model.Patterns.resize(1);
  Allocate_Refinement_Arrays(rc);
  engine::control::Reset_PCR_Model(rc);
  Pattern_Record& p = rc.Model.pattern(1);
  std::ofstream(rc.Work_Folder + (which < 2 ? "fuzz.cor" : "fuzz.bac"), std::ios::binary) << text;
  try {
    if (which < 2) {
      p.Cor = which + 1;
      engine::setup::Read_Correction_File(rc, 1);
      check(p.Correction.Count >= 0 && p.Correction.Count <= NPRC, "correction count");
    } else {
      p.Nba = 1;
      p.Nba_Sign = 1;
      p.NPTS = 50;
      p.Const_Step = which == 2 ? 1 : 0;
      p.Thmin = 10.0f;
      p.Step = 1.0f;
      p.Thmax = 59.0f;
      for (int i = 1; i <= 50; ++i)
        rc.Arrays.TXV(static_cast<std::size_t>(i), 1) = 9.0f + static_cast<float>(i);
      engine::setup::Setup_Data(rc).pattern(1).Bac_Background = true;
      engine::setup::Pattern_Background(rc, 1);
    }
  } catch (const Program_Stop& s) {
    check(s.status != 0, "stop status");
  }
  for (auto& [ch, s] : rc.Channels)
    if (s) s->close();
  return 0;
}
