#pragma once
// Shared pieces of the tests of the broadening and position terms: a
// context with a reset model and small work arrays, a stop hook that
// throws, and the reading of the numeric fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"

namespace engine::physics::testing {

struct Test_Context {
  run::Run_Context rc;
  std::ostringstream out;
  explicit Test_Context(int npatt = 1, int nph = 1, int max_param = 40, int max_point = 400,
                        int max_reflx = 200, int max_overl = 64) {
    rc.Console_Out = &out;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Dims.MaxPARAM = max_param;
    rc.Dims.MaxPOINT = max_point;
    rc.Dims.MaxREFLX = max_reflx;
    rc.Dims.MaxOVERL = max_overl;
    rc.Model.NPATT = npatt;
    rc.Model.Patterns.resize(static_cast<std::size_t>(npatt));
    run::Allocate_Refinement_Arrays(rc);
    control::Reset_PCR_Model(rc);
    model::Size_Phase_Tables(rc.Model, nph);
    rc.Model.Nph = nph;
    for (int n = 1; n <= npatt; ++n) {
      rc.Model.pattern(n).Flag = 1;
      rc.Model.pattern(n).W_PAT = 1.0f;
    }
  }
  ~Test_Context() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
};

// The rows of a whitespace-separated fixture, comment lines (#) skipped.
inline std::vector<std::vector<double>> read_rows(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> r;
    double x;
    while (s >> x) r.push_back(x);
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace engine::physics::testing
