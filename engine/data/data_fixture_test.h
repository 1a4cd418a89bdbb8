#pragma once
// Shared pieces of the data group's tests: a job context with a reset
// control model of the wanted size, small work arrays, a captured console
// and a stop hook that throws, and the set-up of a phase's cell and group.
#include <gtest/gtest.h>

#include <string>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/run/test_support_test.h"
#include "engine/run/work_arrays.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace engine::data::testing {

struct Data_Job {
  run::testing::Captured_Context cc;
  run::Run_Context& rc = cc.rc;
  model::PCR_Model& m = rc.Model;

  explicit Data_Job(int npatt = 1, int nph = 1, int max_point = 3000, int max_reflx = 3000) {
    m.NPATT = npatt;
    control::Reset_PCR_Model(rc);
    m.Nph = nph;
    model::Size_Phase_Tables(m, nph);
    rc.Dims.MaxPOINT = max_point;
    rc.Dims.MaxREFLX = max_reflx;
    rc.Dims.MaxPARAM = 40;
    rc.Dims.MaxOVERL = 40;
    run::Allocate_Refinement_Arrays(rc);
  }

  // The phase's cell, group and the reciprocal metric coefficients A to F of
  // its cell slots in every pattern.
  void phase_cell(int k, float a, float b, float c, float al, float be, float ga,
                  const std::string& symbol) {
    model::Phase_Record& ph = m.phase(k);
    orbelin::crystal::Build_Crystal_Cell({a, b, c}, {al, be, ga}, ph.Cell);
    ph.Symbol = symbol;
    orbelin::symmetry::Set_SpaceGroup(symbol, ph.Spg);
    const auto& G = ph.Cell.GR;
    const float metric[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int n = 1; n <= static_cast<int>(m.Patterns.size()); ++n)
      for (int i = 0; i < 6; ++i) m.phase_pattern(k, n).slot(model::Phase_Slot::Cell_A + i).value = metric[i];
  }

  template <class F>
  std::string stop_text(F&& f) {
    try {
      f();
    } catch (const run::Program_Stop&) {
      return cc.text();
    }
    ADD_FAILURE() << "the run did not stop";
    return cc.text();
  }
};

}  // namespace engine::data::testing
