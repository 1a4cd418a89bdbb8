/*
 * Drives the output dialog through a scripted backend and checks what its OK and Cancel leave in
 * the model. A test first queues the field changes and the closing button, then calls the dialog,
 * which runs on those queued events, so the script must be written before each call.
 */
#include "editor/dialogs/output_dialog.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

class Output : public ::testing::Test {
 protected:
  // The pattern count is set on both sides of the reset, so that one pattern exists whatever the
  // reset leaves in the count.
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.NPATT = 1;
    engine::control::Reset_PCR_Model(ed.rc);
    ed.rc.Model.NPATT = 1;
    ed.rc.Model.Title = "PbSO4 at 295 K";
  }
  engine::model::Pattern_Record& P() { return ed.rc.Model.pattern(1); }
  guikit::Script* script = nullptr;
  Editor ed;
};

// Each value set here must come back unchanged when button 1 (OK) is pressed with no field edited.
TEST_F(Output, OkWithoutEditsKeepsValuesTheBoxesCannotShow) {
  engine::model::PCR_Model& m = ed.rc.Model;
  P().Prf = -3;
  P().Hkl = -4;
  P().Ppl = 1;
  P().Ls1 = 2;
  P().Ioc = 2;
  P().Ipr = 3;
  m.Mat = 5;
  m.Pcr = 0;
  m.Rpa = 2;
  script->Button(Output_Dialog_Id, 1);
  Output_Dialog(ed);
  EXPECT_EQ(P().Prf, -3);
  EXPECT_EQ(P().Hkl, -4);
  EXPECT_EQ(P().Ppl, 1);
  EXPECT_EQ(P().Ls1, 2);
  EXPECT_EQ(P().Ioc, 2);
  EXPECT_EQ(P().Ipr, 3);
  EXPECT_EQ(m.Mat, 5);
  EXPECT_EQ(m.Pcr, 0);
  EXPECT_EQ(m.Rpa, 2);
}

TEST_F(Output, ChoicesAndTheirCompanions) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // PRF row 5 chosen; the second-wavelength list (row 6) brings row 5; CIF
  // wins over RPA; the classical layout puts COMM in front of the title.
  script->Field_Change(Output_Dialog_Id, 1019, {{1019, "1"}});
  script->Field_Change(Output_Dialog_Id, 1020, {{1020, "1"}});
  // A grid entry gives field, text, row and column: {1520, "1", 5, 1} ticks row 5, which the test
  // expects back as Prf 5.
  script->Button(Output_Dialog_Id, 1,
                 {{1520, "0", 1, 1}, {1520, "1", 5, 1}, {1514, "1", 6, 1}, {1514, "1", 5, 1}, {1299, "1"}, {1018, "1"}});
  Output_Dialog(ed);
  EXPECT_EQ(P().Prf, 5);
  EXPECT_EQ(P().Ioc, 2);
  EXPECT_EQ(m.Rpa, -1);
  EXPECT_EQ(m.Sym, 1);
  EXPECT_TRUE(m.Single_Pattern_Form);
  EXPECT_EQ(m.Title, "COMM PbSO4 at 295 K");
  // Unticked again: the title comes back.
  script->Button(Output_Dialog_Id, 1, {{1299, "0"}});
  // This second run starts from the model that the first OK stored.
  Output_Dialog(ed);
  EXPECT_FALSE(m.Single_Pattern_Form);
  EXPECT_EQ(m.Title, "PbSO4 at 295 K");
  // Cancel changes nothing.
  script->Button(Output_Dialog_Id, 2, {{1520, "1", 1, 1}});
  Output_Dialog(ed);
  EXPECT_EQ(P().Prf, 5);
}

}  // namespace
}  // namespace editor::dialogs
