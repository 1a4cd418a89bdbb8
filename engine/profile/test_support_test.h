#pragma once
// Shared pieces of the profile group's tests: a context with small work
// arrays, a stop hook that throws, and the reading of the numeric fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/run/run_context.h"
#include "engine/run/test_support_test.h"
#include "engine/run/work_arrays.h"

namespace engine::profile::testing {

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
    control::Size_Phase_Tables(rc.Model, nph);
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
  // A listing on channel 7 in memory-backed scratch file.
  void open_listing(const std::string& path) {
    rc.Channels[7] = std::make_shared<std::fstream>(path, std::ios::in | std::ios::out | std::ios::trunc);
  }
  std::string listing() {
    auto it = rc.Channels.find(7);
    if (it == rc.Channels.end() || !it->second) return {};
    std::fstream& s = *it->second;
    s.flush();
    const auto pos = s.tellp();
    s.seekg(0);
    std::stringstream t;
    t << s.rdbuf();
    s.clear();
    s.seekp(pos);
    return t.str();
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

using run::testing::Scratch_Folder;

}  // namespace engine::profile::testing
