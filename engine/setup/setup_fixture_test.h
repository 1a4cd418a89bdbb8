#pragma once
// A run of the set-up on a control file read into a fresh context: the
// listing and summary in a scratch folder, the console captured, the stop
// hook throwing, and stubs in place of the data readers and the reflection
// generators (points on the pattern's grid, three reflections per phase).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control/read_pcr.h"
#include "engine/profile/pattern_pass.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"

namespace engine::setup::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string fixture(const std::string& name) {
  return read_file(std::string(QUORVANE_TESTDATA) + "/" + name);
}

struct Setup_Run {
  run::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  int reflections_per_phase = 3;
  int generated = 0, read_from_file = 0, intensity_files = 0;

  explicit Setup_Run(const std::string& pcr, const std::string& code = "run") {
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Code = code;
    dir.write("quorvane.dim",
              "MaxPOINT= 20000 !\nMaxREFLX= 2000 !\nMaxPARAM= 60 !\nMaxOVERL= 100 !\n");
    rc.Data_File[0] = "pbso4";
    refine::Install_Refine_Services(rc.Services);
    control::Read_PCR_Text(rc, pcr);
    const auto& e = orbelin::text::FreeFormat_Error;
    EXPECT_EQ(e.error_code, 0) << (e.report_count > 0 ? e.report[0] : std::string());
    run::Open_Run_File(rc, 2, 0, 0);
    EXPECT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
    // A structure-factor kernel of nuclear phases (the calculation is not run).
    profile::Set_Structure_Factor_Kernel(
        rc, 0,
        [](run::Run_Context&, int, int, int, const run::Vec3F&, const std::array<int, 4>&, float,
           bool) { return 1.0f; });
    rc.Services.Read_Pattern_Data = [](run::Run_Context& c, int n) {
      run::Pattern_Record& p = c.Model.pattern(n);
      p.Const_Step = 1;
      p.NPTS = static_cast<int>((p.Thmax - p.Thmin) / p.Step + 1.5f);
      for (int i = 1; i <= p.NPTS; ++i) {
        const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
        const float x = p.Thmin + static_cast<float>(i - 1) * p.Step;
        c.Arrays.TXV(I, N) = x;
        c.Arrays.Y(I, N) = 100.0f + 50.0f * std::exp(-(x - 30.0f) * (x - 30.0f));
        c.Arrays.VAR(I, N) = c.Arrays.Y(I, N);
      }
    };
    auto reflections = [this](run::Run_Context& c, int p, int, int phase) {
      int first = 1;
      for (int j = 1; j < phase; ++j) first += c.Model.phase_pattern(j, p).Reflection_Count;
      c.Model.phase_pattern(phase, p).Reflection_Count = reflections_per_phase;
      for (int r = first; r < first + reflections_per_phase; ++r) {
        const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
        c.Arrays.IREFS(R, P) = ((128 + 1) << 16) | ((128 + r) << 8) | (128 - 1);
        c.Arrays.MLT(R, P) = 4;
        c.Arrays.REFS(R, 3, P) = 2.5f;
      }
    };
    rc.Services.Generate_Reflections_Laue = [this, reflections](run::Run_Context& c, int p, int cap,
                                                                int ph) {
      ++generated;
      reflections(c, p, cap, ph);
    };
    rc.Services.Generate_Reflections = [this, reflections](run::Run_Context& c, int p, int cap,
                                                           int ph) {
      ++read_from_file;
      reflections(c, p, cap, ph);
    };
    rc.Services.Read_Intensity_File = [this](run::Run_Context&, int, int) { ++intensity_files; };
  }
  ~Setup_Run() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  void setup() { Setup_Run_Conditions(rc); }
  // The set-up expected to stop: the console text.
  std::string stops() {
    EXPECT_THROW(Setup_Run_Conditions(rc), run::Program_Stop);
    return out.str();
  }
  std::string file(const std::string& ext) {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->flush();
    return dir.read(rc.Code + ext);
  }
};

}  // namespace engine::setup::testing
