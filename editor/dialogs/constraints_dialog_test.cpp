/*
 * Checks the column layout of the relation texts, the grouping of codes by shared number, and the
 * dialog's operations on an example with one relation. The fixture sets that relation up in the
 * model; the dialog test queues all its events before it opens the dialog and then compares the
 * codes.
 */
#include "editor/dialogs/constraints_dialog.h"

#include <cmath>

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/refine/param_names.h"
#include "guikit/dialogs.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

TEST(Constraint_Texts, NameAndFactorColumns) {
  const std::string root = Relation_Text("X_Pb_ph1", 1.0f, false);
  EXPECT_EQ(root.substr(0, 8), "X_Pb_ph1");
  // Index 29 is column 30: "Factor:" followed by the number, right-aligned in 12 columns. A member
  // starts two columns earlier, and the extra blank moves only the number.
  EXPECT_EQ(root.substr(29), "Factor:      1.0000");
  EXPECT_EQ(Relation_Text("Y_S_ph1", -0.5f, true).substr(27), "Factor:     -0.5000");
  EXPECT_EQ(Relation_Text("Y_S_ph1", 2.0f, true, true).substr(27), "Factor:       2.0000");
}

class Constraints : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
    // The x of Pb refined; the y of S follows it with the factor -0.5.
    engine::model::PCR_Model& m = ed->rc.Model;
    // The code 1.0 asks for refinement without naming a parameter; the refresh below gives it a
    // number.
    m.atom(1).C_at(1) = 1.0f;
    Refresh_Parameter_Numbers(*ed, true);
    p = static_cast<int>(std::fabs(m.atom(1).C_at(1)) / 10.0f);
    ASSERT_GT(p, 0);
    // Set after the refresh, so that p is known and the code keeps exactly this value.
    m.atom(2).C_at(2) = Make_Codeword(p, -0.5f);
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  void Select(int tree, int id) {
    script->Field_Change(Constraints_Dialog_Id, tree, {{tree, "select:" + std::to_string(id)}});
  }
  int p = 0;
};

TEST_F(Constraints, ASharedNumberIsOneRelationOnTheTabOfItsKind) {
  const std::vector<Constraint_Relation> atoms = Build_Constraint_Relations(*ed, Code_Kind::Atom);
  ASSERT_EQ(atoms.size(), 1u);
  EXPECT_EQ(atoms[0].root.substr(0, 8), "X_Pb_ph1");
  ASSERT_EQ(atoms[0].members.size(), 1u);
  EXPECT_EQ(atoms[0].members[0], Relation_Text("Y_S_ph1", -0.5f, true));
  // The first member of relation 1: 1000 * 1 + 1.
  EXPECT_EQ(atoms[0].member_ids[0], 1001);
  EXPECT_TRUE(Build_Constraint_Relations(*ed, Code_Kind::Pattern).empty());
}

TEST_F(Constraints, AddModifyAndDeleteChangeTheCodes) {
  // The atom tab; another refined atom code joins the relation with the
  // factor 2; the member Y_S leaves it; the root's factor becomes 3.
  Build_Refined_Names(M(), "xl");
  const Refined_Name_List& names = Refined_Names(Code_Kind::Atom);
  // List entries count from 1, so 0 means that no third atom parameter was found.
  int entry = 0;
  std::string joined;
  for (int k = 0; k < names.count; ++k) {
    const std::string n(names.names[static_cast<std::size_t>(k)].substr(0, 8));
    // The blank at the end matters: eight characters are compared, and this name has only seven.
    if (n != "X_Pb_ph1" && n != "Y_S_ph1 ") {
      entry = k + 1;
      joined = std::string(orbelin::text::Trim(names.names[static_cast<std::size_t>(k)]));
      break;
    }
  }
  ASSERT_GT(entry, 0);
  script->Field_Change(Constraints_Dialog_Id, 1448, {{1443, "285"}, {1448, "select:1"}});
  script->Button(Constraints_Dialog_Id, 1454);
  script->Button(Parameter_Dialog_Id, 1, {{1046, std::to_string(entry)}, {1444, "2.0"}});
  // Y_S is still member 1001, since the parameter just added became 1002. With two members
  // present, deleting one leaves the relation in place, and its root can be modified next.
  script->Field_Change(Constraints_Dialog_Id, 1448, {{1448, "select:1001"}});
  script->Button(Constraints_Dialog_Id, 1455);
  script->Field_Change(Constraints_Dialog_Id, 1448, {{1448, "select:1"}});
  script->Button(Constraints_Dialog_Id, 1453);
  // No list entry is given, because Modify fixes the name and asks only for the factor.
  script->Button(Parameter_Dialog_Id, 1, {{1444, "3.0"}});
  script->Button(Constraints_Dialog_Id, 2);  // Cancel keeps the codes the operations set
  Constraints_Dialog(*ed);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Exactly 1.0, as Cancel does not renumber the codes.
  EXPECT_FLOAT_EQ(M().atom(2).C_at(2), 1.0f);
  EXPECT_FLOAT_EQ(M().atom(1).C_at(1), Make_Codeword(p, 3.0f));
  int error = 0;
  const auto place = engine::refine::Parse_Param_Name(M(), joined, error);
  ASSERT_EQ(error, 0);
  EXPECT_FLOAT_EQ(M().atom(place.atom).C_at(place.slot), Make_Codeword(p, 2.0f));
}

}  // namespace
}  // namespace editor::dialogs
