#include "editor/dialogs/geometry_dialog.h"

#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using S = engine::model::Phase_Slot;

class Geometry : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    New_Document(*ed);
    ASSERT_TRUE(Add_Pattern(*ed));
    ed->rc.Model.Nph = 1;
    std::ofstream(root / "lab.irf") << "A laboratory diffractometer\n0.004 -0.006 0.005 0.01 0.02 0.0\n";
  }
  float U() { return ed->rc.Model.phase_pattern(1, 1).slot(S::U).value; }
  int pattern = 1;
};

TEST_F(Geometry, AResolutionFunctionNeedsItsFile) {
  script->Field_Change(Geometry_Dialog_Id, 1295, {{1295, "1"}});
  script->Button(Geometry_Dialog_Id, 1, {{1114, "4"}});
  script->Button(Geometry_Dialog_Id, 2);
  Pattern_Geometry_Dialog(*ed, pattern);
  EXPECT_EQ(Boxes().back(), "Filename for IRF is neccessary");
  EXPECT_EQ(ed->rc.Model.pattern(1).Res, 0);
  EXPECT_EQ(ed->rc.Model.pattern(1).Ilo, 0);
}

// The rows a resolution file gives: U V W; the row before X with X and Y;
// the five from LorStr (GauSiz the second); the seven of the second
// wavelength's and the right side's widths (the time-of-flight gamma line);
// the four thermal shape values; in every phase of the pattern.
TEST_F(Geometry, ANewModelReadsTheFileAndClearsTheWidthsItGives) {
  ASSERT_NE(U(), 0.0f);
  const std::vector<int> cleared = {3, 4, 5, 14, 15, 16, 33, 34, 35, 36, 37, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};
  const int slots = static_cast<int>(ed->rc.Model.Phases.size());
  for (int k = 1; k <= slots; ++k)
    for (int n = 1; n <= 64; ++n) ed->rc.Model.phase_pattern(k, 1).slot_at(n) = {1.0f, 10.0f * n + 1.0f, 0};
  script->Field_Change(Geometry_Dialog_Id, 1295, {{1295, "1"}});
  script->Button(Geometry_Dialog_Id, 1, {{1185, "lab.irf"}});
  Pattern_Geometry_Dialog(*ed, pattern);
  EXPECT_EQ(ed->rc.Model.pattern(1).Res, 1);
  EXPECT_EQ(ed->rc.Model.pattern(1).Resolution_File, "lab.irf");
  for (int k = 1; k <= slots; ++k)
    for (int n = 1; n <= 64; ++n) {
      const bool gone = std::find(cleared.begin(), cleared.end(), n) != cleared.end();
      const engine::model::Param_Slot& slot = ed->rc.Model.phase_pattern(k, 1).slot_at(n);
      EXPECT_EQ(slot.value, gone ? 0.0f : 1.0f) << "phase " << k << " slot " << n;
      EXPECT_EQ(slot.code == 0.0f, gone) << "phase " << k << " slot " << n;
    }

  // A model that came from a file keeps its widths.
  ed->Doc.New_Model_Flag = false;
  ed->rc.Model.phase_pattern(1, 1).slot(S::U).value = 0.01f;
  script->Button(Geometry_Dialog_Id, 1, {{1185, "lab.irf"}});
  Pattern_Geometry_Dialog(*ed, pattern);
  EXPECT_FLOAT_EQ(U(), 0.01f);
}

TEST_F(Geometry, TheGeometryListChangesTheCorrectionAtOnce) {
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  p.Ilo = 2;
  p.Rpolarz = 0.25f;
  p.Iabscor = 3;
  script->Field_Change(Geometry_Dialog_Id, 1114, {{1114, "5"}});
  script->Button(Geometry_Dialog_Id, 2, {{1109, "1"}});
  Pattern_Geometry_Dialog(*ed, pattern);
  EXPECT_EQ(p.Ilo, 3);  // stored by the list, kept by Cancel
  // A 2theta pattern keeps its time-of-flight absorption code.
  script->Button(Geometry_Dialog_Id, 1, {{1109, "1"}, {1095, "0.5"}});
  Pattern_Geometry_Dialog(*ed, pattern);
  EXPECT_EQ(p.Iabscor, 3);
  EXPECT_FLOAT_EQ(p.Rpolarz, 0.5f);
}

}  // namespace
}  // namespace editor::dialogs
