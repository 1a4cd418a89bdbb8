/*
 * Drives the refinement dialog, the micro-absorption page and the propagation-vector page with
 * scripted presses and checks what they leave in the model. Each test queues its answers on the
 * script first and then calls the dialog function, which takes them in order until a press closes
 * it. An answer names a field and its text, with row and column for a grid cell.
 */
#include "editor/dialogs/refinement_dialog.h"

#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

// Sign alone does not pick the kind: -4 gives 2, while its neighbour -5 gives 0 and -6 gives 1.
TEST(Refinement_Pages, BackgroundPageByItsModel) {
  struct Case {
    int nba, kind;
  };
  for (const Case& c : {Case{8, 1}, Case{-10, 1}, Case{-6, 1}, Case{-4, 2}, Case{0, 2}, Case{1, 2}, Case{-5, 0},
                        Case{-2, 0}})
    EXPECT_EQ(Background_Page_Kind(c.nba), c.kind) << c.nba;
}

class Refinement : public Editor_Test {
 protected:
  // Pattern 1 and phase 1 exist before each test body; a failed assertion here keeps the body from
  // running.
  void SetUp() override {
    Editor_Test::SetUp();
    New_Document(*ed);
    ASSERT_TRUE(Add_Pattern(*ed));
    ASSERT_TRUE(Add_Phase(*ed));
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  // Replaces the page commands with recorders, so a test sees which page a button opened and with
  // which phase and pattern numbers.
  void Record_Pages() {
    Editor_Commands& c = ed->Commands;
    c.Atoms_Pages[6] = [this](Editor&, int& p) { seen.push_back("modes " + std::to_string(p)); };
    c.Atoms_Pages[0] = [this](Editor&, int& p) { seen.push_back("atoms " + std::to_string(p)); };
    c.Profile_Page = [this](Editor&, int& p, int& n) { seen.push_back("profile " + std::to_string(p) + " " + std::to_string(n)); };
    c.Intensities_Page = [this](Editor&, int& p, int& n) {
      seen.push_back("intensities " + std::to_string(p) + " " + std::to_string(n));
    };
  }
  std::vector<std::string> seen;
  // The pages take their pattern or phase number by reference, so a literal 1 cannot be passed.
  int one = 1;
};

TEST_F(Refinement, GlobalSettingsAndTheSinglePhaseContributes) {
  M().phase_pattern(1, 1).Contribution = 0;
  // 1462 is Radio_Unit, the third weighting, hence Iwg 2 below.
  script->Button(Refinement_Dialog_Id, 1, {{1450, "25"}, {1457, "1"}, {1452, "2"}, {1459, "1"}, {1462, "1"}});
  Refinement_Dialog(*ed);
  EXPECT_EQ(M().phase_pattern(1, 1).Contribution, 1);
  EXPECT_EQ(M().NCY, 25);
  EXPECT_EQ(M().Dum, 3);  // the R-factor box wins over the list
  EXPECT_EQ(M().Ias, 1);
  EXPECT_EQ(M().pattern(1).Iwg, 2);
}

TEST_F(Refinement, PhaseButtonsOpenThePageOfTheirKind) {
  Record_Pages();
  // With a second pattern the same button 1472 can lead to two pages: Irf -4 in pattern 1 opens
  // the intensities, pattern 2 the profile.
  ASSERT_TRUE(Add_Pattern(*ed));
  M().phase_pattern(1, 1).Contribution = 1;
  M().phase_pattern(1, 1).Irf = -4;
  M().phase_pattern(1, 2).Contribution = 1;
  M().phase(1).Jbt = -6;
  script->Button(Refinement_Dialog_Id, 1470);
  script->Button(Refinement_Dialog_Id, 1472);              // pattern 1: integrated intensities
  script->Button(Refinement_Dialog_Id, 1472, {{1481, "1"}});  // pattern 2 chosen: the profile
  script->Button(Refinement_Dialog_Id, 2);
  Refinement_Dialog(*ed);
  EXPECT_EQ(seen, (std::vector<std::string>{"modes 1", "intensities 1 1", "profile 1 2"}));
  // A kind without a page opens nothing.
  M().phase(1).Jbt = 7;
  script->Button(Refinement_Dialog_Id, 1470);
  script->Button(Refinement_Dialog_Id, 2);
  Refinement_Dialog(*ed);
  // The list is not cleared between the two runs, so it still holds the three earlier entries.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Refinement, MicroAbsorptionMarksTheFlagOfThePattern) {
  engine::model::Pattern_Record& p = M().pattern(1);
  // MORE starts at 2 so that the test sees the rest of the value survive: ticking box 1500 gives
  // 3, clearing it gives 2 again.
  p.MORE = 2;
  script->Button(Micro_Absorption_Dialog_Id, 1,
                 {{1500, "1"}, {1501, "0.5", 1, 1}, {1501, "1", 1, 2}, {1501, "0.1", 1, 3}, {1501, "0.2", 1, 5}});
  Micro_Absorption_Page(*ed, one);
  EXPECT_EQ(p.MORE, 3);
  EXPECT_FLOAT_EQ(p.slot(engine::model::Pattern_Slot::P0_mabs).value, 0.5f);
  EXPECT_EQ(p.slot(engine::model::Pattern_Slot::P0_mabs).code, 1.0f);
  EXPECT_EQ(p.slot(engine::model::Pattern_Slot::Cp_mabs).code, 0.0f);
  script->Button(Micro_Absorption_Dialog_Id, 1, {{1500, "0"}});
  Micro_Absorption_Page(*ed, one);
  EXPECT_EQ(p.MORE, 2);
  // A value that reads as nothing keeps the page open.
  script->Button(Micro_Absorption_Dialog_Id, 1, {{1500, "1"}, {1501, "", 1, 3}});
  // The refused OK leaves the page open, so a second press is needed to end it.
  script->Button(Micro_Absorption_Dialog_Id, 2);
  Micro_Absorption_Page(*ed, one);
  EXPECT_EQ(Boxes().back(), "Some fields are undefined");
  EXPECT_EQ(p.MORE, 2);
}

TEST_F(Refinement, PropagationVectorsWithTheMinusKFlag) {
  engine::model::Phase_Record& ph = M().phase(1);
  // Six vectors with the doubled flag stand for three and their negatives; clearing the box brings
  // Nvk back to 3.
  ph.Nvk = 6;
  ph.Minus_K = 'Y';
  ph.Nvk_Doubled = true;
  ph.Vectors.resize(6);
  ph.Vectors[0].K = {0.5f, 0.0f, 0.0f};
  // Three vectors shown; the -k box cleared.
  script->Button(Vectors_Dialog_Id, 1, {{1511, "0"}, {1512, "0", 2, 1}, {1512, "0", 2, 3}, {1512, "0.5", 2, 5},
                                        {1512, "0", 3, 1}, {1512, "0", 3, 3}, {1512, "0", 3, 5}});
  Propagation_Vectors_Page(*ed, one);
  EXPECT_EQ(ph.Nvk, 3);
  EXPECT_EQ(ph.Minus_K, 'N');
  EXPECT_FLOAT_EQ(ph.Vectors[0].K[0], 0.5f);
  // Row 2, column 5 is the third component of the second vector: the components sit in columns 1,
  // 3 and 5.
  EXPECT_FLOAT_EQ(ph.Vectors[1].K[2], 0.5f);
}

}  // namespace
}  // namespace editor::dialogs
