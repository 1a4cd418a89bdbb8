#include "editor/dialogs/size_strain_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/model/flag_codes.h"
#include "guikit/dialogs.h"
#include "guikit/guikit_types.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

enum : int { Formulation = 1413, Strain_List = 1310, Str = 1385, Quartic_List = 1392, Quartic = 1402, Size_List = 1255,
             Rules = 1387, Harmonics_List = 1393, Harmonics = 1391, Main_Tabs = 1208, Size_Page = 134 };

TEST(Laue_Class_Tables, CountsAndEntryCodes) {
  struct Case {
    int code, quartic, ylm;
  };
  for (const Case& c : {Case{1, 15, 0}, Case{-2, 9, 0}, Case{-1, 1, 0}, Case{8, 3, 0}, Case{14, 2, 0}, Case{17, 0, 5},
                        Case{21, 0, 8}, Case{30, 0, 0}, Case{0, 0, 0}}) {
    EXPECT_EQ(Quartic_Count(c.code), c.quartic) << c.code;
    EXPECT_EQ(Ylm_Count(c.code), c.ylm) << c.code;
  }
  EXPECT_EQ(Quartic_Code_Of_Entry(3), -2);
  EXPECT_EQ(Quartic_Code_Of_Entry(15), 14);
  EXPECT_EQ(Quartic_Code_Of_Entry(16), 0);  // the blank entry
  EXPECT_EQ(Ylm_Code_Of_Entry(1), 22);
  EXPECT_EQ(Ylm_Code_Of_Entry(5), 17);  // m3m reads back as m3
  EXPECT_EQ(Ylm_Code_Of_Entry(12), 0);
}

class Size_Strain : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
    for (int s = 18; s <= 60; ++s) PP().slot_at(s).value = static_cast<float>(s);
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
  engine::model::Phase_Pattern_Record& PP() { return ed->rc.Model.phase_pattern(1, 1); }
  int phase = 1, pattern = 1;
};

// The quartic form chosen under the per-model formulation (Str 0), whose
// file would hold none of its S_hkl: OK asks to change to the general
// strain formulation.  Yes stores Str 1, the Laue code and the grid's S_hkl
// from slot 18 (Str1..Str3 of the per-model form are not kept over them);
// No keeps the page open and the model as it was.
TEST_F(Size_Strain, TheQuarticFormUnderThePerModelFormulationAsksForTheGeneralOne) {
  for (const int answer : {guikit::Button_Yes, guikit::Button_No}) {
    SCOPED_TRACE(answer == guikit::Button_Yes ? "yes" : "no");
    Ph().Str = 0;
    Ph().Strain_Model = 0;
    script->Field_Change(Size_Strain_Dialog_Id, Strain_List, {{Strain_List, "4"}});
    script->Field_Change(Size_Strain_Dialog_Id, Quartic_List, {{Quartic_List, "6"}});  // 4/mmm, four S_hkl
    std::vector<guikit::Field_Set> typed{{Str, "0.5", 1, 1}, {Str, "0.25", 1, 3}, {Str, "0.125", 1, 5}};
    for (int k = 1; k <= 4; ++k) typed.push_back({Quartic, std::to_string(100 + k), 1, 2 * k - 1});
    script->Button(Size_Strain_Dialog_Id, 1, typed);
    script->buttons.push_back(answer);
    if (answer == guikit::Button_No) script->Button(Size_Strain_Dialog_Id, 2);
    const std::size_t boxes = Boxes().size();
    const float before = PP().slot(engine::model::Phase_Slot::Strain).value;
    Size_Strain_Page(*ed, phase, pattern);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_NE(Boxes().back().find("Str 0 and none of the S_hkl"), std::string::npos) << Boxes().back();
    if (answer == guikit::Button_Yes) {
      EXPECT_EQ(Ph().Str, engine::model::str::General_Strain);
      EXPECT_EQ(Ph().Strain_Model, 5);
      for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Strain + k).value, static_cast<float>(101 + k));
    } else {
      EXPECT_EQ(Ph().Str, 0);
      EXPECT_EQ(Ph().Strain_Model, 0);
      EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Strain).value, before);
    }
  }
}

// A formulation the list cannot name (Str 4, the engine's spherical
// harmonics) shows the first entry and an untouched OK keeps it, as it keeps
// a strain or size model the lists cannot name.
TEST_F(Size_Strain, GeneralSizeLeavesTheStrainCoefficientsAndAFormulationTheListCannotNameIsKept) {
  Ph().Str = 2;
  script->Button(Size_Strain_Dialog_Id, 1);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Str, 2);
  for (int s = 18; s <= 20; ++s) EXPECT_FLOAT_EQ(PP().slot_at(s).value, static_cast<float>(s));
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Size + 5).value, 56.0f);
  Ph().Str = 4;
  Ph().Size_Model = 30;
  script->Button(Size_Strain_Dialog_Id, 1);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Str, 4);
  EXPECT_EQ(Ph().Size_Model, 30);
  Ph().Str = 0;
  Ph().Strain_Model = 8;
  Ph().Size_Model = -1;
  script->Button(Size_Strain_Dialog_Id, 1);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Strain_Model, 8);
  EXPECT_EQ(Ph().Size_Model, -1);
}

TEST_F(Size_Strain, RulesUpToTheFirstIncompleteRowAndHarmonicsByClass) {
  Ph().Size_Model = 0;
  script->Field_Change(Size_Strain_Dialog_Id, Main_Tabs, {{Main_Tabs, std::to_string(Size_Page)}});
  script->Field_Change(Size_Strain_Dialog_Id, Size_List, {{Size_List, "3"}});
  std::vector<guikit::Field_Set> rows;
  for (int r = 1; r <= 3; ++r) {
    for (int k = 1; k <= 5; ++k) rows.push_back({Rules, std::to_string(k == 4 ? 2 : (k == r ? 1 : 0)), r, k});
    rows.push_back({Rules, std::to_string(0.5 * r), r, 6});
  }
  for (int k = 1; k <= 5; ++k) rows.push_back({Rules, "1", 5, k});  // after the empty fourth row: ignored
  rows.push_back({Rules, "7", 5, 6});
  script->Button(Size_Strain_Dialog_Id, 1, rows);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Size_Model, -3);
  ASSERT_EQ(Ph().Size_Conditions.size(), 3u);
  EXPECT_FLOAT_EQ(Ph().Size_Conditions[1].R[1], 1.0f);
  EXPECT_FLOAT_EQ(Ph().Size_Conditions[2].R[3], 2.0f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Size + 2).value, 1.5f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Size + 4).value, 55.0f);
  // Only one complete row: the message, the page stays open.
  script->Button(Size_Strain_Dialog_Id, 1, {{Rules, "", 2, 6}});
  script->Button(Size_Strain_Dialog_Id, 2);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Incorrect number of rules");
  EXPECT_EQ(Ph().Size_Model, -3);
  // m3m is kept as m3: code 17, five K_lm.
  script->Field_Change(Size_Strain_Dialog_Id, Size_List, {{Size_List, "4"}});
  script->Field_Change(Size_Strain_Dialog_Id, Harmonics_List, {{Harmonics_List, "5"}});
  std::vector<guikit::Field_Set> k;
  for (int j = 1; j <= 5; ++j) k.push_back({Harmonics, std::to_string(j), 1, 2 * j - 1});
  script->Button(Size_Strain_Dialog_Id, 1, k);
  Size_Strain_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Size_Model, 17);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Size + 4).value, 5.0f);
}

}  // namespace
}  // namespace editor::dialogs
