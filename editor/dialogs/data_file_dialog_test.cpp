/*
 * Drives the data-file dialog with scripted presses and field changes on a loaded example, then
 * compares the pattern record and the run's file names. The page cases queue their script first
 * and then open the dialog. The anode lookup is checked apart, without a page.
 */
#include "editor/dialogs/data_file_dialog.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

TEST(Data_File, AnodesAreFoundWithinATenThousandth) {
  EXPECT_EQ(Anode_Entry(1.54059), 4);
  // 1.5406 is 0.00001 from the table's 1.54059, so it still finds Cu, the third row and so entry
  // 4; 1.5410 is 0.00041 away and falls back to 1.
  EXPECT_EQ(Anode_Entry(1.5406), 4);
  EXPECT_EQ(Anode_Entry(1.5410), 1);
  EXPECT_EQ(Anode_Entry(0.70932), 5);
}

class Data_File_Page : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  engine::model::Pattern_Record& P() { return ed->rc.Model.pattern(1); }
  int pattern = 1;
};

TEST_F(Data_File_Page, NamesFormatsAndTheShape) {
  // Two dots: the extension is the last part.
  script->Button(Data_File_Dialog_Id, 1, {{1099, "run7.xy.dat"}, {1152, "1"}, {1107, "7"}, {1154, "1"}});
  Pattern_Data_File_Dialog(*ed, pattern);
  EXPECT_EQ(ed->rc.Data_File[0], "run7.xy");
  EXPECT_EQ(ed->rc.Data_Ext[0], ".dat");
  EXPECT_EQ(P().Ins, 10);
  EXPECT_EQ(P().Npr, 5);
  EXPECT_EQ(P().Job, 1);
  // No extension: the old one stays.
  script->Button(Data_File_Dialog_Id, 1, {{1099, "other"}});
  Pattern_Data_File_Dialog(*ed, pattern);
  EXPECT_EQ(ed->rc.Data_File[0], "other");
  EXPECT_EQ(ed->rc.Data_Ext[0], ".dat");
}

TEST_F(Data_File_Page, AnodeWavelengthsAreStoredOnlyByOk) {
  const float l1 = P().Lambda1;
  // Entry 5 is Mo, table row 5 - 2 = 3 counted from 0; button 2 then cancels, so the wavelength
  // must stay.
  script->Field_Change(Data_File_Dialog_Id, 1207, {{1207, "5"}});
  script->Button(Data_File_Dialog_Id, 2);
  Pattern_Data_File_Dialog(*ed, pattern);
  EXPECT_EQ(P().Lambda1, l1);
  script->Field_Change(Data_File_Dialog_Id, 1207, {{1207, "5"}});
  script->Button(Data_File_Dialog_Id, 1);
  Pattern_Data_File_Dialog(*ed, pattern);
  EXPECT_FLOAT_EQ(P().Lambda1, 0.70932f);
  EXPECT_FLOAT_EQ(P().Lambda2, 0.7136f);
  EXPECT_FLOAT_EQ(P().Ratio, 0.5f);
}

TEST_F(Data_File_Page, ASingleCrystalRunKeepsItsWavelengthsAndWidth) {
  // Cry 1 makes Powder_Profile false, so the values typed below must not reach the record although
  // OK is pressed.
  ed->rc.Model.Cry = 1;
  const float l1 = P().Lambda1, wdt = P().Wdt;
  script->Button(Data_File_Dialog_Id, 1, {{1159, "1.0"}, {1168, "3.0"}});
  Pattern_Data_File_Dialog(*ed, pattern);
  EXPECT_EQ(P().Lambda1, l1);
  EXPECT_EQ(P().Wdt, wdt);
}

}  // namespace
}  // namespace editor::dialogs
