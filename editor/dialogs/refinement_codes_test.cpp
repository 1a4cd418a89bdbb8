#include "editor/dialogs/refinement_codes.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

// A model of one pattern and one phase with two atoms.
engine::run::Run_Context Small_Model() {
  engine::run::Run_Context rc;
  rc.Model.NPATT = 1;
  engine::control::Reset_PCR_Model(rc);
  rc.Model.phase(1).Nat = 2;
  rc.Model.Atoms.resize(2);
  rc.Model.atom(1).Label = "Pb";
  rc.Model.atom(2).Label = "S";
  return rc;
}

TEST(Refinement_Codes, StatesSplitsAndSharers) {
  engine::run::Run_Context rc = Small_Model();
  engine::model::PCR_Model& m = rc.Model;
  struct Case {
    float code;
    const char* state;
  };
  for (const Case& c : {Case{0.0009f, "fixed"}, Case{-0.001f, "fixed"}, Case{0.9995f, "refin"},
                        Case{1.0005f, "refin"}, Case{-1.0f, "refin"}, Case{5.0f, "refin"}})
    EXPECT_EQ(Codeword_State(m, c.code), c.state) << c.code;

  m.atom(1).C_at(1) = 21.0f;
  EXPECT_EQ(Codeword_State(m, 21.0f), "refin");
  EXPECT_EQ(Codeword_Sharers(m, 21.0f), 0);
  m.phase_pattern(1, 1).slot(engine::model::Phase_Slot::Scale).code = -20.5f;
  EXPECT_EQ(Codeword_State(m, 21.0f), "refco");
  EXPECT_EQ(Codeword_State(m, -20.5f), "refco");
  EXPECT_EQ(Codeword_Sharers(m, 21.0f), 1);
  EXPECT_EQ(Codeword_Sharers(m, 9.6f), -1);

  // The parameter number is the engine's, INT(|c| / 10): 19.6 is parameter
  // 1 with the multiplier 9.6, and splitting and making give it back.
  struct Split_Case {
    float code;
    int n;
    float m;
  };
  for (const Split_Case& c : {Split_Case{-31.5f, 3, -1.5f}, Split_Case{19.6f, 1, 9.6f}, Split_Case{40.0f, 4, 0.0f}}) {
    const Codeword_Parts p = Split_Codeword(c.code);
    EXPECT_EQ(p.n, c.n) << c.code;
    EXPECT_NEAR(p.m, c.m, 1e-5) << c.code;
    EXPECT_NEAR(Make_Codeword(p.n, p.m), c.code, 1e-5) << c.code;
  }
  EXPECT_EQ(Make_Codeword(4, 0.0f), 40.0f);
}

class Code_Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    guikit::Use_Scripted_Backend();
    guikit::Dialog_Spec d;
    d.id = 500;
    guikit::Control_Spec g;
    g.id = 600;
    g.kind = guikit::Control::Grid;
    g.columns = {guikit::Grid_Column{"x", guikit::Column_Kind::Real, 10, "(f10.5)", {}},
                 guikit::Grid_Column{"", guikit::Column_Kind::Check, 3, "", {}}};
    g.rows = 2;
    d.controls = {g};
    guikit::Define_Dialog(d);
    guikit::Dialog_Load(500);
    Refinement_Codes_Module = Refinement_Codes_Module_State{};
  }
  guikit::Event Toggle(int row, int column) const {
    guikit::Event e;
    e.kind = guikit::Event_Kind::Field_Changed;
    e.window = 500;
    e.values[0] = e.values[1] = 600;
    e.values[2] = row;
    e.values[3] = column;
    return e;
  }
};

TEST_F(Code_Grid, TicksRecolourAndCodesFollowTheBoxesOnlyWhenRead) {
  Grid_Put_Coded_Value(600, 1, 1, 0.25, "fixed", "(f10.5)");
  EXPECT_EQ(guikit::Grid_Get_Text(600, 1, 1), "0.25000");
  EXPECT_FALSE(guikit::Grid_Get_Check(600, 1, 2));

  // The user ticks the fixed value: blue, and on reading the code 1.
  guikit::Grid_Put_Check(600, 1, 2, true);
  Grid_Toggle_Code(Toggle(1, 2), 2, "(f10.5)");
  EXPECT_EQ(Refinement_Codes_Module.Cell_State, "refin");
  EXPECT_TRUE(guikit::Grid_Get_Check(600, 1, 2));
  float code = 0.0f;
  Grid_Read_Code(600, 2, 1, code);
  EXPECT_EQ(code, 1.0f);
  // A refined code keeps its number; an unticked one becomes 0.
  code = 31.0f;
  Grid_Read_Code(600, 2, 1, code);
  EXPECT_EQ(code, 31.0f);
  guikit::Grid_Put_Check(600, 1, 2, false);
  Grid_Read_Code(600, 2, 1, code);
  EXPECT_EQ(code, 0.0f);

  // An empty value cell, or a click in the value column, changes nothing
  // but the checkbox.
  guikit::Grid_Put_Check(600, 2, 2, true);
  Grid_Toggle_Code(Toggle(2, 2), 2, "(f10.5)");
  EXPECT_EQ(guikit::Grid_Get_Text(600, 2, 1), "");
  const std::string before = guikit::Grid_Get_Text(600, 1, 1);
  Grid_Toggle_Code(Toggle(1, 1), 2, "(f10.5)");
  EXPECT_EQ(guikit::Grid_Get_Text(600, 1, 1), before);
}

TEST(Refinement_Codes, NamesOfTheRefinedCodesByKind) {
  engine::run::Run_Context rc = Small_Model();
  engine::model::PCR_Model& m = rc.Model;
  m.atom(1).C_at(1) = 11.0f;   // X of Pb
  m.atom(2).C_at(4) = 21.0f;   // Biso of S
  m.atom(2).C_at(5) = 1.0f;    // refined, no number yet: not listed
  Free_Refined_Names();
  Build_Refined_Names(m, "xl");
  const Refined_Name_List& atoms = Refined_Names(Code_Kind::Atom);
  ASSERT_EQ(atoms.count, 2);
  EXPECT_EQ(atoms.names[0], "X_Pb_ph1            ");
  EXPECT_EQ(atoms.names[1], "Biso_S_ph1          ");
  // No refined pattern codes: the count is 0 and the old list stays.
  Build_Refined_Names(m, "glb");
  EXPECT_EQ(Refined_Names(Code_Kind::Pattern).count, 0);
  m.atom(1).C_at(1) = 0.0f;
  m.atom(2).C_at(4) = 0.0f;
  Build_Refined_Names(m, "xl");
  EXPECT_EQ(Refined_Names(Code_Kind::Atom).count, 0);
  EXPECT_EQ(Refined_Names(Code_Kind::Atom).names.size(), 2u);
}

}  // namespace
}  // namespace editor::dialogs
