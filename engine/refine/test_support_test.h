#pragma once
// Shared pieces of the refine group's tests: a context with small work
// arrays, captured console output and a stop hook that throws; the numeric
// fixtures of testdata/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/test_support_test.h"
#include "engine/run/work_arrays.h"

namespace engine::refine::testing {

// A context whose work arrays are allocated for small dimensions and npatt
// patterns, with a reset model of nph phases.
struct Test_Context {
  run::Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  explicit Test_Context(int npatt = 1, int nph = 1, int max_param = 40, int max_point = 400,
                        int max_reflx = 200) {
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Dims.MaxPARAM = max_param;
    rc.Dims.MaxPOINT = max_point;
    rc.Dims.MaxREFLX = max_reflx;
    rc.Dims.MaxOVERL = 16;
    rc.Model.NPATT = npatt;
    for (int n = 1; n <= npatt; ++n) {
      if (static_cast<int>(rc.Model.Patterns.size()) < n) rc.Model.Patterns.resize(static_cast<std::size_t>(n));
    }
    run::Allocate_Refinement_Arrays(rc);
    control::Reset_PCR_Model(rc);
    model::Size_Phase_Tables(rc.Model, nph);
    rc.Model.Nph = nph;
    for (int n = 1; n <= npatt; ++n) {
      rc.Model.pattern(n).Flag = 1;
      rc.Model.pattern(n).W_PAT = 1.0f / static_cast<float>(npatt);
    }
  }
  ~Test_Context() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  std::string text() const { return out.str(); }
  // A listing on channel 7 in a scratch file; its text.
  void open_listing(const std::string& path) {
    auto s = std::make_shared<std::fstream>(path, std::ios::in | std::ios::out | std::ios::trunc);
    rc.Channels[run::Listing_Channel] = s;
  }
  std::string listing() {
    auto it = rc.Channels.find(run::Listing_Channel);
    if (it == rc.Channels.end() || !it->second) return {};
    it->second->flush();
    std::fstream& s = *it->second;
    const auto pos = s.tellp();
    s.seekg(0);
    std::stringstream t;
    t << s.rdbuf();
    s.clear();
    s.seekp(pos);
    return t.str();
  }
};

using run::testing::Scratch_Folder;

// Appends an atom to the last phase that has atoms (phases must be filled in
// order) and returns its number through all phases.
inline int add_atom(model::PCR_Model& m, int phase, const std::string& label, int n_t = 0) {
  model::Atom_Record a;
  a.Label = label;
  a.N_t = n_t;
  const int at = m.atoms_before(phase + 1);
  m.Atoms.insert(m.Atoms.begin() + at, a);
  ++m.phase(phase).Nat;
  return at + 1;
}

using run::testing::Fixture;
using run::testing::Fixture_Matrix;
using run::testing::read_fixture;

}  // namespace engine::refine::testing
