#include "editor/dialogs/rigid_atoms_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

enum : int { Free_Count = 1671, Free = 1672, Block_Count = 1674, Blocks = 1675, Zmatrix = 1676, Internal = 1678,
             Refine_Biso = 1680 };

// The rigid PbSO4 example: Pb free, the sulphate a block "SO" of four atoms
// (S and three O, one of them on the mirror twice).
class Rigid_Atoms : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4_rigid.pcr", "pbso4.dat");
    ASSERT_EQ(std::abs(M().phase(1).Jbt), 4);
    before = M().Atoms;
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  std::vector<engine::model::Atom_Record> before;
  int phase = 1;
};

// An untouched OK: every atom as it was, the members of the block with
// their own THETA and PHI (0 0, where the first atom holds the body's 1 0)
// and the block's position.
TEST_F(Rigid_Atoms, OkKeepsTheAtomListAndTheMembersTheirOwnAngles) {
  ASSERT_EQ(M().phase(1).Nat, 5);
  script->Button(Rigid_Atoms_Dialog_Id, 1);
  Rigid_Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(1).Nat, 5);
  for (int i = 1; i <= 5; ++i) {
    const engine::model::Atom_Record &a = M().atom(i), &b = before[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(a.Label, b.Label);
    EXPECT_EQ(a.Typ, b.Typ);
    EXPECT_EQ(a.Mag, b.Mag) << "KIND of " << a.Label;
    EXPECT_EQ(a.Vek, b.Vek) << "DEG of " << a.Label;
    for (int k = 1; k <= 11; ++k) {
      if (i > 1 && k <= 3) continue;  // block atoms are placed by the block
      EXPECT_NEAR(a.P_at(k), b.P_at(k), 5e-6) << a.Label << " slot " << k;
      EXPECT_EQ(a.C_at(k), b.C_at(k)) << a.Label << " slot " << k;
    }
    if (i > 1) {
      for (int k : {12, 13, 14, 15}) EXPECT_EQ(a.P_at(k), before[1].P_at(k)) << a.Label << " slot " << k;
    }
  }
}

TEST_F(Rigid_Atoms, ABlockCutToThreeCharactersAndGrownByOneAtom) {
  std::vector<guikit::Field_Set> sets{{Blocks, "SULF", 1, 1}, {Blocks, "0.125", 1, 3}, {Blocks, "5", 1, 2}};
  script->Field_Change(Rigid_Atoms_Dialog_Id, Blocks, sets);
  std::vector<guikit::Field_Set> fifth{{Internal, "O", 5, 1}};
  for (int c = 2; c <= 10; c += 2) fifth.push_back({Internal, "0.75", 5, c});
  script->Button(Rigid_Atoms_Dialog_Id, 1, fifth);
  Rigid_Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(1).Nat, 6);
  EXPECT_EQ(M().atom(1).Label, "Pb");
  for (int i = 1; i <= 5; ++i) {
    const engine::model::Atom_Record& a = M().atom(i + 1);
    EXPECT_EQ(a.Label, "SUL" + std::to_string(i));
    EXPECT_FLOAT_EQ(a.P_at(12), 0.125f);  // X0 of the block
  }
  EXPECT_FLOAT_EQ(M().atom(5).P_at(9), before[4].P_at(9));  // SO4's internal coordinates stay its own
  EXPECT_FLOAT_EQ(M().atom(6).P_at(9), 0.75f);
  EXPECT_FLOAT_EQ(M().atom(6).P_at(5), 0.75f);
}

TEST_F(Rigid_Atoms, TheZmatrixLayoutKeepsBAndOccAndBisoSkipsIt) {
  M().atom(3).slot(engine::model::Atom_Column::Biso).code = 0.0f;
  M().atom(1).slot(engine::model::Atom_Column::Biso).code = 0.0f;
  script->Field_Change(Rigid_Atoms_Dialog_Id, Zmatrix, {{Zmatrix, "1"}});
  script->Button(Rigid_Atoms_Dialog_Id, Refine_Biso);
  script->Button(Rigid_Atoms_Dialog_Id, 1);
  Rigid_Atoms_Page(*ed, phase);
  EXPECT_FLOAT_EQ(M().atom(3).P_at(4), before[2].P_at(4));
  EXPECT_FLOAT_EQ(M().atom(3).P_at(5), before[2].P_at(5));
  EXPECT_EQ(M().atom(3).C_at(4), 0.0f);
  EXPECT_NE(M().atom(1).C_at(4), 0.0f);  // the free atom's B is refined
  // In the plain layout Refine B_iso reaches the block atoms too.
  script->Button(Rigid_Atoms_Dialog_Id, Refine_Biso);
  script->Button(Rigid_Atoms_Dialog_Id, 1);
  Rigid_Atoms_Page(*ed, phase);
  EXPECT_NE(M().atom(3).C_at(4), 0.0f);
}

// The Z-matrix example opens in the Z-matrix layout, which shows each
// member's reference atoms (SO2 1 0 0, SO3 1 2 0, SO4 1 2 3, held in its P6,
// THETA and PHI): a typed reference goes to the member, the others and the
// members' B and Occ stay as they were, and the body keeps its angles.
TEST_F(Rigid_Atoms, AZmatrixBodyShowsAndKeepsItsReferenceAtoms) {
  Open_Example("pbso4/pbso4_zmatrix.pcr", "pbso4.dat");
  before = M().Atoms;
  script->Button(Rigid_Atoms_Dialog_Id, 1, {{Internal, "1", 4, 9}});
  Rigid_Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(1).Nat, 5);
  using A = engine::model::Atom_Column;
  EXPECT_EQ(M().atom(5).P(A::ThRGB), 1.0f);  // SO4: 1 1 3
  for (int i = 1; i <= 5; ++i)
    for (A k : {A::Rx, A::ThRGB, A::PhRGB, A::Biso, A::Occ}) {
      if (i == 5 && k == A::ThRGB) continue;
      EXPECT_EQ(M().atom(i).P(k), before[static_cast<std::size_t>(i - 1)].P(k)) << M().atom(i).Label << " slot "
                                                                                  << static_cast<int>(k);
    }
}

TEST_F(Rigid_Atoms, UnreadableCellsNameTheirAreaAndStoreNothing) {
  script->Button(Rigid_Atoms_Dialog_Id, 1, {{Free, "", 1, 3}, {Internal, "x", 2, 2}});
  script->Button(Rigid_Atoms_Dialog_Id, 2);
  Rigid_Atoms_Page(*ed, phase);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2], "Some Cells are undefined in free atoms area");
  EXPECT_EQ(boxes.back(), "Some Cells are undefined in ridig blocks area");
  EXPECT_EQ(M().atom(1).P_at(1), before[0].P_at(1));
  // An atom continuing a block before any block starts is kept as free.
  M().atom(1).Label = "Pb2";
  script->Button(Rigid_Atoms_Dialog_Id, 1);
  Rigid_Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Bad Format for Rigid Body");
  EXPECT_EQ(M().phase(1).Nat, 5);
  EXPECT_EQ(M().atom(1).Label, "Pb2");
}

}  // namespace
}  // namespace editor::dialogs
