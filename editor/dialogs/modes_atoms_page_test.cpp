/*
 * Runs the symmetry-modes page on an example phase and checks the lists of polarisation vectors
 * and amplitudes that it stores. The three tests cover an unchanged page, one more row in each
 * list, and cells that are refused. The script is filled before the page opens; button 1 stores
 * and button 2 leaves the page.
 */
#include "editor/dialogs/atoms_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

using namespace atoms;

// The symmetry-modes example: one polarisation vector, one amplitude.
class Modes_Atoms : public Editor_Test {
 protected:
  // The asserts pin what the tests count on: a phase with |Jbt| 6, one vector and one amplitude.
  // With another example, row 2 would not be the new row.
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("modes/modes.pcr", "modes.dat");
    ASSERT_EQ(std::abs(Ph().Jbt), 6);
    ASSERT_EQ(Ph().NV, 1);
    ASSERT_EQ(Ph().NA, 1);
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
  int phase = 1;
};

TEST_F(Modes_Atoms, OkKeepsTheListsAndSetsTheFurtherParameters) {
  // A copy, not a reference, since the page writes to the phase itself.
  const engine::model::Phase_Record before = Ph();
  script->Button(Modes_Atoms_Dialog_Id, 1);
  Symmetry_Modes_Page(*ed, phase);
  ASSERT_EQ(Ph().Mode_Vectors.size(), 1u);
  EXPECT_EQ(Ph().Mode_Vectors[0].Atm, before.Mode_Vectors[0].Atm);
  EXPECT_EQ(Ph().Mode_Vectors[0].Irrep, before.Mode_Vectors[0].Irrep);
  EXPECT_FLOAT_EQ(Ph().Mode_Vectors[0].Coeff, before.Mode_Vectors[0].Coeff);
  ASSERT_EQ(Ph().Amplitudes.size(), 1u);
  EXPECT_EQ(Ph().Amplitudes[0].Name, before.Amplitudes[0].Name);
  EXPECT_FLOAT_EQ(Ph().Amplitudes[0].Amplitude.value, before.Amplitudes[0].Amplitude.value);
  EXPECT_EQ(Ph().Amplitudes[0].Amplitude.code, before.Amplitudes[0].Amplitude.code);
  // One amplitude gives Furth 1 and Further_Base 98, even though nothing was edited. The next
  // test, with two, gets 2 and 99.
  EXPECT_EQ(Ph().Furth, 1);
  EXPECT_EQ(Ph().Further_Base, 98);
  EXPECT_EQ(Ph().Nat, before.Nat);
}

TEST_F(Modes_Atoms, AddedVectorAndAmplitudeAreStoredAfterAnAtomCountChange) {
  const int nat = Ph().Nat;
  // Changing the atom count disables the vector grid; its rows are stored all the same.
  script->Field_Change(Modes_Atoms_Dialog_Id, Spin_Count, {{Spin_Count, std::to_string(nat)}});
  // Each count is raised ahead of the cells of its second row, which do not exist before that.
  std::vector<guikit::Field_Set> sets{{Spin_Vectors, "2"},
                                      {Grid_Vectors, "2", 2, 1},
                                      {Grid_Vectors, "O2", 2, 2},
                                      {Grid_Vectors, "X5+", 2, 3},
                                      {Grid_Vectors, "0.5", 2, 4},
                                      {Grid_Vectors, "0", 2, 5},
                                      {Grid_Vectors, "-0.5", 2, 6},
                                      {Grid_Vectors, "0.02", 2, 7},
                                      {Spin_Modes, "2"},
                                      {Grid_Amplitudes, "X5+_O2", 2, 1},
                                      {Grid_Amplitudes, "0.25", 2, 2},
                                      {Grid_Amplitudes, "1", 2, 4}};
  // The cells are entered with the press of the refine button, so the new amplitude is already in
  // row 2 when its code is set.
  script->Button(Modes_Atoms_Dialog_Id, Button_Refine_Amplitudes, sets);
  script->Button(Modes_Atoms_Dialog_Id, 1);
  Symmetry_Modes_Page(*ed, phase);
  ASSERT_EQ(Ph().NV, 2);
  EXPECT_EQ(Ph().Mode_Vectors[1].Irrep, "X5+");
  EXPECT_FLOAT_EQ(Ph().Mode_Vectors[1].V[2], -0.5f);
  ASSERT_EQ(Ph().NA, 2);
  EXPECT_EQ(Ph().Amplitudes[1].Name, "X5+_O2");
  EXPECT_FLOAT_EQ(Ph().Amplitudes[1].Amplitude.value, 0.25f);
  // Only a code other than zero is required here; its number is not part of the test.
  EXPECT_NE(Ph().Amplitudes[1].Amplitude.code, 0.0f);
  // The 1 entered in column 4 of the amplitude grid.
  EXPECT_EQ(Ph().Amplitude_Flags[1], 1);
  EXPECT_EQ(Ph().Furth, 2);
  EXPECT_EQ(Ph().Further_Base, 99);
}

TEST_F(Modes_Atoms, AnUnreadableCoefficientNamesTheVectorsAndStoresNothing) {
  const float coeff = Ph().Mode_Vectors[0].Coeff;
  // One store with two bad grids: an empty coefficient in the vectors and a selector out of range
  // in the amplitudes. Both messages are expected, so checking goes on after the first bad grid.
  script->Button(Modes_Atoms_Dialog_Id, 1,
                 {{Grid_Vectors, "", 1, 7}, {Grid_Amplitudes, "3", 1, 4}});
  // Needed to close the page, which the refused store leaves open.
  script->Button(Modes_Atoms_Dialog_Id, 2);
  Symmetry_Modes_Page(*ed, phase);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Some cells are undefined (III)");
  EXPECT_EQ(boxes[1], "Some cells are undefined (IV)");  // an output selector of 3
  // The amplitudes failed as well, but it is the old coefficient that shows nothing was taken
  // over.
  EXPECT_FLOAT_EQ(Ph().Mode_Vectors[0].Coeff, coeff);
}

}  // namespace
}  // namespace editor::dialogs
