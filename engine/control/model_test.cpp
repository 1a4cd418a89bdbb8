/*
 * Exercises Reset_PCR_Model and Dump_Model together: a reset gives known defaults, a second reset
 * drops what was added in between, and the dump lists departures from a reset. Each test sets
 * NPATT before it resets, because the reset sizes the pattern tables from it.
 */
#include "engine/control/model.h"

#include <gtest/gtest.h>

namespace engine::control {
namespace {

using namespace engine::run;
using namespace engine::model;

TEST(ModelReset, Defaults) {
  Run_Context rc;
  rc.Model.NPATT = 3;
  rc.Model.Title = "kept";
  rc.Engine_Error.set("old");
  Reset_PCR_Model(rc);
  const PCR_Model& m = rc.Model;
  // An ASSERT ends the test here, as the loop below would index past a shorter table.
  ASSERT_EQ(m.Patterns.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(m.pattern(n).Job, 2);
    EXPECT_EQ(m.pattern(n).Npr, 7);
    EXPECT_FLOAT_EQ(m.pattern(n).Thmax, 150.0f);
    EXPECT_FLOAT_EQ(m.pattern(n).Correction.Y[149], 1.0f);
    EXPECT_EQ(m.pattern(n).Correction.Mark1, 1);
  }
  // Several defaults belong to pattern 1 alone; pattern 2 holds 0 for them.
  EXPECT_FLOAT_EQ(m.pattern(1).Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(m.pattern(2).Lambda1, 0.0f);
  EXPECT_FLOAT_EQ(m.pattern(1).Ratio, 0.5f);
  EXPECT_FLOAT_EQ(m.pattern(2).Intensity1, 0.0f);
  EXPECT_FLOAT_EQ(m.Eps, 0.1f);
  EXPECT_EQ(m.Title, "kept");
  EXPECT_EQ(m.phase_pattern(1, 1).Jtyp, 2);
  EXPECT_EQ(m.phase_pattern(1, 2).Jtyp, 0);
  EXPECT_FLOAT_EQ(m.phase_pattern(1, 1).slot(model::Phase_Slot::Scale).value, 0.001f);
  EXPECT_FLOAT_EQ(m.phase_pattern(1, 1).slot(model::Phase_Slot::X).value, 0.018961f);
  EXPECT_FLOAT_EQ(m.phase_pattern(1, 2).slot(model::Phase_Slot::Scale).value, 0.0f);
  EXPECT_FLOAT_EQ(m.phase(1).Max_Amplitude, 2.0f);
  EXPECT_FLOAT_EQ(m.phase(1).BV_Max_Dist, 2.5f);
  // The end lies one below the first further slot, so the range starts empty.
  EXPECT_EQ(m.phase(1).Further_Slot_End, model::Slot_Number(model::Phase_Slot::Further) - 1);
  EXPECT_FALSE(rc.Engine_Error.flag);
}

TEST(ModelReset, SecondResetLeavesNothingOfTheFirstFile) {
  Run_Context rc;
  rc.Model.NPATT = 1;
  Reset_PCR_Model(rc);
  model::Size_Phase_Tables(rc.Model, 2);
  rc.Model.Atoms.resize(5);
  rc.Model.phase(2).Ang = 3;
  rc.Model.phase(2).Angles.resize(1);
  rc.Model.SPR_Points.resize(4);
  rc.Model.pattern(1).Job = 0;
  Reset_PCR_Model(rc);
  EXPECT_TRUE(rc.Model.Atoms.empty());
  EXPECT_EQ(rc.Model.Phases.size(), 1u);
  EXPECT_TRUE(rc.Model.SPR_Points.empty());
  EXPECT_EQ(rc.Model.pattern(1).Job, 2);
  // An empty dump means that no listed field differs from a reset model.
  EXPECT_EQ(Dump_Model(rc), "");
}

TEST(ModelDump, ListsWhatDiffersFromTheReset) {
  Run_Context rc;
  rc.Model.NPATT = 2;
  Reset_PCR_Model(rc);
  rc.Model.pattern(2).Job = 0;
  rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Scale).value = 0.0f;  // a default that became zero
  // Value 5 and code 21 take one dump line each; the third member, 0, gets none.
  rc.Model.phase_pattern(1, 2).slot(model::Phase_Slot::Cell_A) = {5.0f, 21.0f, 0};
  rc.Model.phase(1).Symbol = "P n m a";
  rc.Model.Atoms.resize(1);
  rc.Model.atom(1).Label = "Fe1";
  rc.Model.atom(1).P(model::Atom_Column::X) = 0.25f;
  rc.Data_File[0] = "scan";
  // Indices print from 1, so Data_File[0] shows as Data_File[1]. The scale's line comes last, out
  // of slot order, although its slot 1 precedes slot 6.
  EXPECT_EQ(Dump_Model(rc),
            "NPATT = 2\n"
            "pattern[2].Job = 0\n"
            "phase[1].Symbol = \"P n m a\"\n"
            "phase[1].pattern[2].slot[6].value = 5\n"
            "phase[1].pattern[2].slot[6].code = 21\n"
            "atom[1].Label = \"Fe1\"\n"
            "atom[1].P[1] = 0.25\n"
            "Data_File[1] = \"scan\"\n"
            "phase[1].pattern[1].slot[1].value = 0\n");
}

}  // namespace
}  // namespace engine::control
