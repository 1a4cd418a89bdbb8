/*
 * Checks the conversion between Nba and dialog rows directly, then runs both pattern dialogs on a
 * scripted backend against a model with one pattern. Events are queued before a dialog is opened,
 * and the pattern record is examined after it closes.
 */
#include "editor/dialogs/background_dialogs.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

TEST(Background_Mode, RowsShownAndTheCountsKept) {
  // nba is the model's value and row the one shown for it; stored is what picking the row chosen
  // then writes. In {1, 6, 1, 0} a background file becomes the 6-coefficient polynomial.
  struct Case {
    int nba;
    int row;
    int chosen;
    int stored;
  };
  // Interpolation counts are kept when the row does not change and take 10
  // or -10 when it does; the Chebychev -5 survives as the spline row.
  const Case cases[] = {{7, 7, 7, 7},    {0, 1, 7, 10},  {-4, 4, 8, -10}, {-7, 8, 8, -7},
                        {-5, 8, 8, -5},  {-2, 5, 5, -2}, {1, 6, 1, 0},    {99, 7, 7, 99},
                        {-3, 2, 3, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Background_Row(c.nba), c.row) << c.nba;
    EXPECT_EQ(Background_Nba(c.chosen, c.nba), c.stored) << c.nba;
  }
}

class Pattern_Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.NPATT = 1;
    engine::control::Reset_PCR_Model(ed.rc);
    // The dialogs return at once for a pattern above NPATT, so the count must be 1 after the reset
    // as well.
    ed.rc.Model.NPATT = 1;
  }
  engine::model::Pattern_Record& P() { return ed.rc.Model.pattern(1); }
  guikit::Script* script = nullptr;
  Editor ed;
  int pattern = 1;
};

TEST_F(Pattern_Dialogs, FourierFilteringStoresItsWindow) {
  // The mode has to change before OK, because the window is bound just for Fourier filtering, row
  // 5.
  script->Field_Change(Background_Dialog_Id, 1174, {{1174, "1"}});
  script->Button(Background_Dialog_Id, 1, {{1112, "200.5"}, {1180, "45.0"}});
  Background_Type_Dialog(ed, pattern);
  EXPECT_EQ(P().Nba, -2);
  EXPECT_FLOAT_EQ(P().FWINDOW, 200.5f);
  EXPECT_FLOAT_EQ(P().Bkpos, 45.0f);
}

TEST_F(Pattern_Dialogs, ExcludedRegionsAreStoredOnlyWhenEveryLimitReads) {
  P().Nex = 2;
  P().Excluded = {{0.0f, 5.0f}, {150.0f, 180.0f}};
  // A third row left empty: the message, and nothing stored; then Cancel.
  script->Field_Change(Excluded_Dialog_Id, 1181, {{1181, "3"}});
  script->Button(Excluded_Dialog_Id, 1);
  script->Button(Excluded_Dialog_Id, 2);
  Excluded_Regions_Dialog(ed, pattern);
  EXPECT_EQ(P().Nex, 2);
  bool told = false;
  for (const auto& c : script->Calls("message_box"))
    if (!c.texts.empty() && c.texts[0] == "Cells are undefined. Please check it!") told = true;
  EXPECT_TRUE(told);

  script->Field_Change(Excluded_Dialog_Id, 1181, {{1181, "3"}});
  script->Button(Excluded_Dialog_Id, 1,
                 {{1182, "100", 3, 1}, {1182, "110", 3, 2}});
  Excluded_Regions_Dialog(ed, pattern);
  ASSERT_EQ(P().Nex, 3);
  EXPECT_FLOAT_EQ(P().Excluded[2][0], 100.0f);
  // The second region was not touched, so it must come through the store with its old limit.
  EXPECT_FLOAT_EQ(P().Excluded[1][1], 180.0f);

  // A count of 0 keeps the old limits in the table.
  script->Button(Excluded_Dialog_Id, 1, {{1181, "0"}});
  Excluded_Regions_Dialog(ed, pattern);
  EXPECT_EQ(P().Nex, 0);
  EXPECT_EQ(P().Excluded.size(), 3u);
}

}  // namespace
}  // namespace editor::dialogs
