/*
 * Runs the instrumental page on a model with a single pattern and scripted input, then checks the
 * pattern's values and refinement codes. Cells are given as row and column, where a value has an
 * odd column and its box the next even one.
 */
#include "editor/dialogs/instrumental_page.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

class Instrumental : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.NPATT = 1;
    engine::control::Reset_PCR_Model(ed.rc);
    ed.rc.Model.NPATT = 1;
  }
  engine::model::Pattern_Record& P() { return ed.rc.Model.pattern(1); }
  guikit::Script* script = nullptr;
  Editor ed;
  int pattern = 1;
};

TEST_F(Instrumental, TwoThetaZeroAndWavelengthWithTheirCodes) {
  P().Global[0].value = 0.05f;
  P().Global[8].value = 1.5406f;
  // Column 8 is the box of the wavelength; its value in column 7 is not typed and must come back
  // as loaded.
  script->Button(Instrumental_Dialog_Id, 1, {{1415, "0.06", 1, 1}, {1415, "1", 1, 2}, {1415, "1", 1, 8}});
  Instrumental_Page(ed, pattern);
  EXPECT_FLOAT_EQ(P().Global[0].value, 0.06f);
  EXPECT_EQ(P().Global[0].code, 1.0f);
  EXPECT_FLOAT_EQ(P().Global[8].value, 1.5406f);
  EXPECT_EQ(P().Global[8].code, 1.0f);
}

TEST_F(Instrumental, EpithermalTimeOfFlightStoresTheBankAngleWithoutACode) {
  P().Uni = 1;
  P().Npr = 10;
  P().Bank_Angle = 90.0f;
  for (int k = 0; k < 8; ++k) P().Global[static_cast<std::size_t>(k)].value = static_cast<float>(k + 1);
  script->Button(Instrumental_Dialog_Id, 1342);
  // Column 9 of the thermal grid is its fifth value, slot 8, which is Global[7].
  script->Button(Instrumental_Dialog_Id, 1, {{1415, "145.0", 1, 7}, {1416, "9.5", 1, 9}});
  Instrumental_Page(ed, pattern);
  EXPECT_FLOAT_EQ(P().Bank_Angle, 145.0f);
  EXPECT_FLOAT_EQ(P().Global[7].value, 9.5f);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(P().Global[static_cast<std::size_t>(k)].code, 1.0f) << k;
  // Refine All reaches the eight coded slots and must leave the slot of the wavelength without a
  // code.
  EXPECT_EQ(P().Global[8].code, 0.0f);
}

TEST_F(Instrumental, AnEmptyCellStoresNothing) {
  P().Global[0].value = 0.05f;
  script->Button(Instrumental_Dialog_Id, 1, {{1415, "0.07", 1, 1}, {1415, "", 1, 3}});
  // Leaves the page after the refused OK; even the valid 0.07 must not have been stored.
  script->Button(Instrumental_Dialog_Id, 2);
  Instrumental_Page(ed, pattern);
  EXPECT_FLOAT_EQ(P().Global[0].value, 0.05f);
}

}  // namespace
}  // namespace editor::dialogs
