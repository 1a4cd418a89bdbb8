#pragma once
// The fixture of the end-of-run tests: a run of one pattern and one phase in
// a scratch folder with its listing and summary open.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/refine/test_support_test.h"

namespace engine::results::testing {

using refine::testing::Scratch_Folder;
using refine::testing::Test_Context;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) v.push_back(l);
  return v;
}

inline int count_of(const std::string& text, const std::string& key) {
  int n = 0;
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
  return n;
}

// A run of one pattern and one phase in a scratch folder, with its listing
// and summary open.
struct Run_Fixture {
  Scratch_Folder dir;
  Test_Context t;
  run::Run_Context& rc = t.rc;
  model::PCR_Model& m = t.rc.Model;

  explicit Run_Fixture(int npatt = 1, int nph = 1, int max_param = 80) : t(npatt, nph, max_param) {
    rc.Code = "job";
    rc.Work_Folder = dir.folder();
    t.open_listing(dir.folder() + "job.out");
    rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>(dir.folder() + "job.sum",
                                                    std::ios::in | std::ios::out | std::ios::trunc);
    m.Pcr = 0;
    m.Cry = 0;
    for (int n = 1; n <= npatt; ++n) {
      m.pattern(n).NPTS = 10;
      m.pattern(n).Thmin = 10.0f;
      m.pattern(n).Step = 0.1f;
      m.pattern(n).Const_Step = 1;
      m.pattern(n).Job = 0;
      m.pattern(n).Prf = 0;
    }
    for (int k = 1; k <= nph; ++k) {
      m.phase(k).Name = "phase" + std::to_string(k);
      for (int n = 1; n <= npatt; ++n) m.phase_pattern(k, n).Contribution = 1;
    }
  }
  std::string listing() { return t.listing(); }
};

}  // namespace engine::results::testing
