#pragma once
// Shared pieces of the intensities group's tests: a job context with a reset
// model of one pattern (or more) and the wanted phases, small work arrays and a stop
// hook that throws.
#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "engine/run/test_support_test.h"
#include "engine/run/allocation.h"
#include "engine/run/work_arrays.h"

namespace engine::intensities::testing {

struct Job {
  run::testing::Captured_Context cc;
  run::Run_Context& rc = cc.rc;
  model::PCR_Model& m = rc.Model;
  explicit Job(int nph = 1, int max_reflx = 200, int max_param = 12, int npatt = 1) {
    m.NPATT = npatt;
    control::Reset_PCR_Model(rc);
    m.Nph = nph;
    model::Size_Phase_Tables(m, nph);
    rc.Dims.MaxPOINT = 400;
    rc.Dims.MaxREFLX = max_reflx;
    rc.Dims.MaxPARAM = max_param;
    rc.Dims.MaxOVERL = 40;
    run::Allocate_Refinement_Arrays(rc);
  }
  model::Phase_Pattern_Record& pp(int k = 1) { return m.phase_pattern(k, 1); }
  // Refines place `slot` of phase k as parameter `number` (multiplier 1).
  void refine(model::Phase_Slot slot, int number, int k = 1) {
    pp(k).slot(slot).number = number;
    pp(k).slot(slot).code = 1.0f;
  }
};

}  // namespace engine::intensities::testing
