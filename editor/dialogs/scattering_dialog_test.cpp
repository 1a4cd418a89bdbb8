/*
 * Runs the scattering sets dialog against a scripted backend, with no window, and checks the sets
 * left in the pattern and the message boxes raised. The cases cover sets stored unchanged, rows
 * whose kind follows from their filled cells, and a refused store.
 */
#include "editor/dialogs/scattering_dialog.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

class Scattering : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.NPATT = 1;
    engine::control::Reset_PCR_Model(ed.rc);
    // Set again after the reset, so that pattern 1 is in range for the dialog whatever the reset
    // leaves in the count.
    ed.rc.Model.NPATT = 1;
  }
  engine::model::Pattern_Record& P() { return ed.rc.Model.pattern(1); }
  // Collects the first text of each message box, in the order of the calls.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> t;
    for (const auto& c : script->Calls("message_box"))
      if (!c.texts.empty()) t.push_back(c.texts[0]);
    return t;
  }
  guikit::Script* script = nullptr;
  Editor ed;
  int pattern = 1;
};

TEST_F(Scattering, NeutronLengthsStayLengths) {
  // These sets have kind 0, no points and zero coefficients, so the job alone makes them
  // analytical; by Coeff[2] they would count as tabulated.
  P().Job = 1;
  P().Nsc = 2;
  P().Scatt = {{"Mn", -0.373f, 0.0f, 0, {}, {}}, {"F", 0.5654f, 0.0f, 0, {}, {}}};
  script->Button(Scattering_Dialog_Id, 1);
  Scattering_Sets_Dialog(ed, pattern);
  // A positive Nsc means that no set is tabulated.
  ASSERT_EQ(P().Nsc, 2);
  EXPECT_EQ(P().Scatt[0].Kind, 0);
  EXPECT_EQ(P().Scatt[0].Name, "Mn");
  EXPECT_FLOAT_EQ(P().Scatt[1].Value1, 0.5654f);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Scattering, RowsAreReadByTheirFilledCells) {
  using guikit::Field_Set;
  std::vector<Field_Set> sets{{1186, "3"}};
  // Fills the cells of row r from column 1 on; the number of cells given is what decides the form.
  auto row = [&sets](int r, std::vector<std::string> cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) sets.push_back({1193, cells[c], r, static_cast<int>(c) + 1});
  };
  row(1, {"Fe", "0.1", "0.2", "1", "2", "3", "4", "5", "6", "7", "8", "9"});  // 9 coefficients: kind 0
  row(2, {"O", "0.0", "0.1", "1", "2", "3", "4", "5", "6", "7"});             // 7 coefficients: kind 1
  row(3, {"Xx", "1", "2", "3", "4", "5"});                                   // no such form
  // One tabulated set of three points.
  sets.push_back({1297, "1"});
  sets.push_back({1194, "Pb", 1, 1});
  sets.push_back({1194, "0", 1, 2});
  sets.push_back({1194, "0", 1, 3});
  // The points are (0.1, 70), (0.2, 60) and (0.3, 50), one a row beginning on the label's row.
  for (int r = 1; r <= 3; ++r) {
    sets.push_back({1194, std::to_string(0.1 * r), r, 4});
    sets.push_back({1194, std::to_string(80 - 10 * r), r, 5});
  }
  script->Button(Scattering_Dialog_Id, 1, sets);
  Scattering_Sets_Dialog(ed, pattern);
  // Three analytical rows and one tabulated set give -(3 + 1). The row without a form still counts
  // and keeps its place as an empty set.
  ASSERT_EQ(P().Nsc, -4);
  EXPECT_EQ(P().Scatt[0].Kind, 0);
  EXPECT_FLOAT_EQ(P().Scatt[0].Coeff[8], 9.0f);
  EXPECT_EQ(P().Scatt[1].Kind, 1);
  EXPECT_EQ(P().Scatt[2].Name, "");  // left as it was
  EXPECT_EQ(P().Scatt[3].Name, "Pb");
  ASSERT_EQ(P().Scatt[3].Table.size(), 3u);
  EXPECT_FLOAT_EQ(P().Scatt[3].Table[2][1], 50.0f);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Format is incompatible"});
}

TEST_F(Scattering, ATabulatedSetWithoutPointsKeepsTheDialogOpen) {
  script->Button(Scattering_Dialog_Id, 1, {{1297, "1"}, {1194, "Pb", 1, 1}});
  // The first OK is refused for want of points, so a second button is needed to close the dialog.
  script->Button(Scattering_Dialog_Id, 2);
  Scattering_Sets_Dialog(ed, pattern);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Input values are incorrect"});
  EXPECT_EQ(P().Nsc, 0);
  EXPECT_TRUE(P().Scatt.empty());
}

}  // namespace
}  // namespace editor::dialogs
