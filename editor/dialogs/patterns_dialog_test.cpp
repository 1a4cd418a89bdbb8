#include "editor/dialogs/patterns_dialog.h"

#include <sstream>

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model.h"
#include "engine/control/model_edit.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

class Patterns : public Editor_Test {
 protected:
  // Three patterns told apart by their weight and first angle.
  void Three_Patterns() {
    Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
    ed->Doc.Current_Code = "run";
    Open_Current_Code(*ed);
    engine::model::PCR_Model& m = ed->rc.Model;
    for (int k = 2; k <= 3; ++k) {
      ASSERT_TRUE(engine::control::Copy_Pattern(ed->rc, 1));
      ++m.NPATT;
    }
    for (int k = 1; k <= 3; ++k) {
      m.pattern(k).W_PAT = 0.1f * static_cast<float>(k);
      m.pattern(k).Thmin = static_cast<float>(k);
    }
    m.Single_Pattern_Form = false;
  }
  // The data-file page records the pattern it is opened for and the
  // label and weight the dialog shows then.
  void Record_Pages() {
    ed->Commands.Pattern_Data_File_Dialog = [this](Editor&, int& pattern) {
      guikit::Dialog_Select(Patterns_Dialog_Id);
      seen.push_back(std::to_string(pattern) + " " + guikit::Get_Text(1035) + " " +
                     guikit::Get_Text(1132));
    };
  }
  std::vector<std::string> seen;
};

TEST_F(Patterns, AddingToAnEmptyModelAndTheLimitOfSeven) {
  New_Document(*ed);
  script->Button(Patterns_Dialog_Id, 1138);
  script->Button(Patterns_Dialog_Id, 1);
  Patterns_Dialog(*ed);
  engine::model::PCR_Model& m = ed->rc.Model;
  ASSERT_EQ(m.NPATT, 1);
  EXPECT_FLOAT_EQ(m.pattern(1).W_PAT, 1.0f);
  EXPECT_EQ(m.pattern(1).Job, 2);

  for (int k = 0; k < 7; ++k) script->Button(Patterns_Dialog_Id, 1138);
  script->Button(Patterns_Dialog_Id, 1);
  Patterns_Dialog(*ed);
  ASSERT_EQ(m.NPATT, 7);
  // A pattern added to a model read from a file starts from the defaults
  // and is refined.
  EXPECT_EQ(m.pattern(7).Job, 2);
  EXPECT_FLOAT_EQ(m.pattern(7).Thmin, 1.0f);
  EXPECT_EQ(m.pattern(7).Flag, 1);
  EXPECT_FALSE(m.Single_Pattern_Form);
}

TEST_F(Patterns, DeletingMovesTheLaterPatternsDown) {
  Three_Patterns();
  engine::model::PCR_Model& m = ed->rc.Model;
  // Go to pattern 2, change its weight, delete it: the former pattern 3
  // takes its place and its own weight is shown.
  Record_Pages();
  script->Button(Patterns_Dialog_Id, 1022);
  script->Button(Patterns_Dialog_Id, 1140);
  script->Button(Patterns_Dialog_Id, 1139, {{1132, "0.5"}});
  script->Button(Patterns_Dialog_Id, 1022);
  script->Button(Patterns_Dialog_Id, 2);
  Patterns_Dialog(*ed);
  ASSERT_EQ(m.NPATT, 2);
  EXPECT_FLOAT_EQ(m.pattern(1).Thmin, 1.0f);
  EXPECT_FLOAT_EQ(m.pattern(2).Thmin, 3.0f);
  EXPECT_FLOAT_EQ(m.pattern(2).W_PAT, 0.3f);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Pattern: 1/3 0.1000", "2 Pattern: 2/2 0.3000"}));

  // The last pattern deleted: the one before it is shown.
  script->Button(Patterns_Dialog_Id, 1141);
  script->Button(Patterns_Dialog_Id, 1139);
  script->Button(Patterns_Dialog_Id, 1, {{1132, "0.75"}});
  Patterns_Dialog(*ed);
  ASSERT_EQ(m.NPATT, 1);
  EXPECT_FLOAT_EQ(m.pattern(1).W_PAT, 0.75f);
  EXPECT_FLOAT_EQ(m.pattern(1).Thmin, 1.0f);
}

// A pattern the user adds has the defaults of a pattern of a reset model:
// the dump of the model (every field that differs from a reset model of the
// same size) names nothing of the new pattern but its flag and weight.
TEST_F(Patterns, AnAddedPatternHasTheResetDefaults) {
  ed->rc.Model.NPATT = 1;
  engine::control::Reset_PCR_Model(ed->rc);
  ASSERT_TRUE(Add_Pattern(*ed));
  ASSERT_EQ(ed->rc.Model.NPATT, 2);
  std::istringstream dump(engine::control::Dump_Model(ed->rc));
  for (std::string line; std::getline(dump, line);) {
    if (line.rfind("pattern[2].", 0) != 0) continue;
    EXPECT_TRUE(line.rfind("pattern[2].Flag ", 0) == 0 || line.rfind("pattern[2].W_PAT ", 0) == 0) << line;
  }
}

}  // namespace
}  // namespace editor::dialogs
