/*
 * Runs the two background pages against pattern 1 of a fresh document, with the user's actions
 * scripted. Each test puts a background into the model, queues the answers, then calls the page,
 * so the queue must be filled before the call. The results are read back from the pattern record:
 * Nba gives the kind and number of points, the Bck slots the values and codes.
 */
#include "editor/dialogs/background_pages.h"

#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/model/slots.h"
#include "guikit/dialogs.h"
#include "orbelin/text/text_variants_test.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

class Background_Pages : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    New_Document(*ed);
    ASSERT_TRUE(Add_Pattern(*ed));
  }
  engine::model::Pattern_Record& P() { return ed->rc.Model.pattern(1); }
  // k counts from 1 as the coefficients do, so Bk(1) is the Bck slot itself and Bk(24) lies 23
  // slots after it.
  engine::model::Param_Slot& Bk(int k) {
    return P().Global[static_cast<std::size_t>(engine::model::Slot_Index(engine::model::Pattern_Slot::Bck) + k - 1)];
  }
  // The sign of n goes into Nba while its size gives the number of points: Points(-8) stores
  // positions 10 to 80 with intensities 101 to 108. Codes are left as they were.
  void Points(int n) {
    P().Nba = n;
    P().Bkg_Positions.clear();
    for (int i = 1; i <= std::abs(n); ++i) {
      P().Bkg_Positions.push_back(10.0f * static_cast<float>(i));
      Bk(i).value = 100.0f + static_cast<float>(i);
    }
  }
  // The pages take the pattern as int&, so a literal 1 cannot be passed.
  int one = 1;
};

TEST_F(Background_Pages, PointsKeepTheirCodesAndKind) {
  Points(10);
  Bk(3).code = 21.0f;
  script->Button(Background_Points_Dialog_Id, 1);
  Background_Points_Page(*ed, one);
  EXPECT_EQ(P().Nba, 10);
  EXPECT_EQ(Bk(3).code, 21.0f);
  EXPECT_FLOAT_EQ(P().Bkg_Positions[9], 100.0f);

  // Five points cannot be splines; lowering the count stores a linear
  // background of five points.
  script->Field_Change(Background_Points_Dialog_Id, 1702, {{1702, "5"}});
  // The count is already 5 here, so the cubic choice is refused with the message and Nba stays
  // positive.
  script->Field_Change(Background_Points_Dialog_Id, 1701, {{1701, "1"}});
  script->Button(Background_Points_Dialog_Id, 1);
  Background_Points_Page(*ed, one);
  EXPECT_EQ(P().Nba, 5);
  EXPECT_NE(Boxes().back().find("6 points"), std::string::npos);

  // Accepting an untouched page must keep the negative sign; writing back the bare number of rows
  // would give 8.
  Points(-8);
  script->Button(Background_Points_Dialog_Id, 1);
  Background_Points_Page(*ed, one);
  EXPECT_EQ(P().Nba, -8);
}

TEST_F(Background_Pages, ImportedPointsReachTheModelOnlyByOk) {
  // Only the second and third of the four lines give points, and the one without a third number
  // gets code 0.
  std::ofstream(root / "b.bgr") << "! Data file : x.dat\n  20.0  150.5\n 30.0 140.0 11.0\nnot numbers here\n";
  const auto points = Read_Background_Points_File((root / "b.bgr").string());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0][2], 0.0f);
  EXPECT_FLOAT_EQ(points[1][2], 11.0f);

  Points(3);
  script->File((root / "b.bgr").string());
  script->Button(Background_Points_Dialog_Id, 1706);
  script->Button(Background_Points_Dialog_Id, 2);
  Background_Points_Page(*ed, one);
  EXPECT_FLOAT_EQ(P().Bkg_Positions[0], 10.0f);  // cancelled: nothing taken
  EXPECT_EQ(P().Nba, 3);

  script->File((root / "b.bgr").string());
  script->Button(Background_Points_Dialog_Id, 1706);
  script->Button(Background_Points_Dialog_Id, 1);
  Background_Points_Page(*ed, one);
  EXPECT_EQ(P().Nba, 2);
  EXPECT_FLOAT_EQ(P().Bkg_Positions[1], 30.0f);
  EXPECT_FLOAT_EQ(Bk(1).value, 150.5f);
  EXPECT_EQ(Bk(2).code, 11.0f);
}

// A points file in each form users write it (tabs between and after fields,
// a line that starts with a tab, a byte-order mark, Windows line ends) gives
// the points of the file itself.
TEST_F(Background_Pages, APointsFileInEachFormUsersWriteItGivesItsPoints) {
  const std::string text = "! Data file : x.dat\n  20.0  150.5\n 30.0 140.0 11.0\n   45.5    132.25  0.0\n";
  // Returns position, value and code of each point in one flat list. Points(3) first restores
  // known positions and values, so a form that fails to import cannot pass on the result of the
  // form before it.
  const auto taken = [&](const std::string& form) {
    std::ofstream(root / "b.bgr", std::ios::binary) << form;
    Points(3);
    script->File((root / "b.bgr").string());
    script->Button(Background_Points_Dialog_Id, 1706);
    script->Button(Background_Points_Dialog_Id, 1);
    Background_Points_Page(*ed, one);
    std::vector<float> points;
    for (int i = 1; i <= std::abs(P().Nba); ++i)
      points.insert(points.end(), {P().Bkg_Positions[static_cast<std::size_t>(i - 1)], Bk(i).value, Bk(i).code});
    return points;
  };
  const std::vector<float> reference = taken(text);
  ASSERT_EQ(reference.size(), 9u);
  for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(taken(v.text), reference);
  }
}

TEST_F(Background_Pages, ModelCoefficientsByTheirLayout) {
  P().Nba = -1;
  // Each value equals its index, so a coefficient stored in the wrong slot shows up.
  for (int k = 1; k <= 24; ++k) Bk(k).value = static_cast<float>(k);
  std::vector<guikit::Field_Set> sets{{1710, "99", 1, 1}, {1710, "1", 1, 2}};
  script->Button(Background_Models_Dialog_Id, 1, sets);
  Background_Models_Page(*ed, one);
  EXPECT_FLOAT_EQ(Bk(13).value, 99.0f);
  EXPECT_EQ(Bk(13).code, 1.0f);
  EXPECT_FLOAT_EQ(Bk(24).value, 24.0f);

  // Fourier-cosine: 13 to 18 untouched; Refine All shows the stored values.
  P().Nba = -4;
  Bk(13).value = 5.0f;
  // Columns alternate value and code, so column 3 is the value of coefficient 2. The typed 77 is
  // replaced by the stored 2 when Refine All rewrites the grid, and only the code changes to 1.
  script->Button(Background_Models_Dialog_Id, 1704, {{1710, "77", 1, 3}});
  script->Button(Background_Models_Dialog_Id, 1);
  Background_Models_Page(*ed, one);
  EXPECT_FLOAT_EQ(Bk(2).value, 2.0f);
  EXPECT_EQ(Bk(2).code, 1.0f);
  EXPECT_FLOAT_EQ(Bk(13).value, 5.0f);

  // An emptied cell: the message, nothing stored.
  P().Nba = 0;
  // The failed OK leaves the page open, so a second answer, Cancel, is needed to end it.
  script->Button(Background_Models_Dialog_Id, 1, {{1712, "", 1, 1}});
  script->Button(Background_Models_Dialog_Id, 2);
  Background_Models_Page(*ed, one);
  EXPECT_EQ(Boxes().back(), "Some fields are undefined");
  EXPECT_FLOAT_EQ(Bk(1).value, 1.0f);
}

}  // namespace
}  // namespace editor::dialogs
