// A whole job refining simulated single-crystal intensities: the control
// file and the data set of tools/gen/single_crystal_fixture.py (cctbx F^2
// of a three-atom P 1 21/c 1 structure, extinction, 2 % noise), refined from
// a perturbed model with the engine's own calculators.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job/calculators.h"
#include "engine/job/run_driver.h"
#include "engine/refine/test_support_test.h"

namespace engine::job {
namespace {

namespace fs = std::filesystem;
using run::Atom_Column;
using run::Phase_Slot;

TEST(SingleCrystalJob, RefinementReturnsToTheSimulatedModel) {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  rc.Console_Out = &out;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  rc.Work_Folder = dir.folder();
  rc.Code = "sx_sim";
  for (const char* f : {"sx_sim.pcr", "sx_sim.int"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / f, dir.path / f);
  rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  Install_Calculators(rc.Services);
  try {
    Run_PCR_Job(rc, 0, std::nullopt);
  } catch (const run::Program_Stop&) {
    FAIL() << out.str();
  }
  const run::PCR_Model& m = rc.Model;
  const run::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  struct Expect {
    const char* name;
    float value, truth, tolerance;
  };
  const Expect expect[] = {
      {"Fe x", m.atom(1).slot(Atom_Column::X).value, 0.1832f, 0.002f},
      {"Fe y", m.atom(1).slot(Atom_Column::Y).value, 0.0921f, 0.002f},
      {"Fe z", m.atom(1).slot(Atom_Column::Z).value, 0.3377f, 0.002f},
      {"O1 x", m.atom(2).slot(Atom_Column::X).value, 0.4215f, 0.003f},
      {"Fe B", m.atom(1).slot(Atom_Column::Biso).value, 0.45f, 0.15f},
      {"O1 B", m.atom(2).slot(Atom_Column::Biso).value, 0.70f, 0.2f},
      {"O2 B", m.atom(3).slot(Atom_Column::Biso).value, 0.85f, 0.2f},
      {"Ext1", pp.value(Phase_Slot::Ext1), 4.0f, 0.8f},
  };
  for (const Expect& e : expect) EXPECT_NEAR(e.value, e.truth, e.tolerance) << e.name << "\n" << out.str();
  EXPECT_NEAR(pp.value(Phase_Slot::Scale), 3.2f, 0.15f);
  EXPECT_LT(pp.Current_RBragg, 5.0f);
  EXPECT_GT(pp.Chi2_Intens, 0.5f);
  EXPECT_LT(pp.Chi2_Intens, 2.0f);
}

}  // namespace
}  // namespace engine::job
