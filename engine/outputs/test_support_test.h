#pragma once
// A small run for the writers' tests: work arrays of a few points and
// reflections, a reset model of one pattern and the given phases, the
// console captured and the stop hook throwing; helpers that fill a pattern
// and its reflections and read the golden files beside the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/data/reflection_setup.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/test_support_test.h"
#include "engine/run/work_arrays.h"

namespace engine::outputs::testing {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::string golden(const std::string& name) {
  return read_text(std::string(QUORVANE_TESTDATA) + "/" + name);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

struct Output_Run {
  run::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream console;
  explicit Output_Run(int nph = 1, int npatt = 1, int max_point = 700, int max_reflx = 60) {
    rc.Console_Out = &console;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Code = "run";
    rc.Dims.MaxPARAM = 20;
    rc.Dims.MaxPOINT = max_point;
    rc.Dims.MaxREFLX = max_reflx;
    rc.Dims.MaxOVERL = 16;
    rc.Model.NPATT = npatt;
    rc.Model.Patterns.resize(static_cast<std::size_t>(npatt));
    run::Allocate_Refinement_Arrays(rc);
    control::Reset_PCR_Model(rc);
    model::Size_Phase_Tables(rc.Model, nph);
    rc.Model.Nph = nph;
    for (int n = 1; n <= npatt; ++n) rc.Model.pattern(n).Flag = 1;
  }
  ~Output_Run() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  model::Pattern_Record& pattern(int n = 1) { return rc.Model.pattern(n); }

  // n points from x0 by step of pattern p, with the values the functions give.
  template <class Yo, class Yc, class Bk>
  void points(int p, int n, float x0, float step, Yo yo, Yc yc, Bk bk) {
    model::Pattern_Record& pat = pattern(p);
    pat.NPTS = n;
    pat.Thmin = x0;
    pat.Step = step;
    pat.Thmax = x0 + step * static_cast<float>(n - 1);
    pat.Const_Step = 1;
    const auto P = static_cast<std::size_t>(p);
    for (int i = 1; i <= n; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const float x = x0 + step * static_cast<float>(i - 1);
      rc.Arrays.TXV(I, P) = x;
      rc.Arrays.Y(I, P) = yo(x);
      rc.Arrays.YC(I, P) = yc(x);
      rc.Arrays.BK(I, P) = bk(x);
      rc.Arrays.VAR(I, P) = std::max(rc.Arrays.Y(I, P), 1.0f);
    }
  }

  // Reflection j of pattern p: phase, wavelength, indices, position, d.
  void reflection(int p, int j, int phase, int w, int h, int k, int l, float pos, float d,
                  int ivk = 0) {
    const auto J = static_cast<std::size_t>(j), P = static_cast<std::size_t>(p);
    rc.Arrays.IREFS(J, P) = run::Reflection_Code{phase, w, h, k, l}.Encode();
    rc.Arrays.REFS(J, model::Refs_Column::Position, P) = pos;
    rc.Arrays.REFS(J, model::Refs_Column::Spacing, P) = d;
    rc.Arrays.IHKL(J, P) = ivk;
    ++rc.Model.phase_pattern(phase, p).Reflection_Count;
  }
};

}  // namespace engine::outputs::testing

namespace engine::outputs::testing {

// Compares a written text with its golden file.  With QUORVANE_GOLDEN_OUT
// set to a folder, the written text is also stored there under the same
// name, to review a deliberate change of layout before it replaces the
// golden file.
inline void expect_golden(const std::string& text, const std::string& name) {
  if (const char* dir = std::getenv("QUORVANE_GOLDEN_OUT"))
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << text;
  EXPECT_EQ(text, golden(name)) << "golden file " << name;
}

}  // namespace engine::outputs::testing
