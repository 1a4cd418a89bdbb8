#include "editor/dialogs/fourier_atoms_pages.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

using namespace fourier_atoms;

// The magnetic phase of the MnF2 example (one atom) read as a phase of
// Fourier components (|Jbt| 10) or a modulated one (|Jbt| 15).
class Fourier_Atoms : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("mnf2/mnf2.pcr", "mnf2.dat");
    ASSERT_EQ(M().phase(2).Nat, 1);
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  const engine::model::Atom_Record& Atom(int i) { return M().atom(M().atoms_before(2) + i); }
  // Gives the page three atoms, the two new ones with every plain cell set.
  void Three_Atoms(int dialog) {
    script->Field_Change(dialog, Spin_Count, {{Spin_Count, "3"}});
    std::vector<guikit::Field_Set> cells;
    for (int r = 2; r <= 3; ++r) {
      cells.push_back({Grid_Atoms, "A" + std::to_string(r), r, 1});
      cells.push_back({Grid_Atoms, "MMN2", r, 2});
      for (int c = 5; c <= 13; c += 2) cells.push_back({Grid_Atoms, "0.5", r, c});
    }
    script->Field_Change(dialog, Grid_Atoms, cells);
  }
  void Kind(int dialog, int row, int entry) {
    script->Field_Change(dialog, Grid_Atoms, {{Grid_Atoms, std::to_string(entry), row, 15}});
  }
  static std::vector<guikit::Field_Set> Row(int grid, int row, int values, double first) {
    std::vector<guikit::Field_Set> cells;
    for (int k = 0; k < values; ++k) cells.push_back({grid, std::to_string(first + k), row, 2 * k + 1});
    return cells;
  }
  int phase = 2;
};

TEST_F(Fourier_Atoms, EachGridRowGoesToItsAtomWhateverTheKindsDid) {
  M().phase(2).Jbt = 10;
  const int d = Fourier_Atoms_Dialog_Id;
  Three_Atoms(d);
  Kind(d, 1, 2);  // Magnetic: moment row 1
  Kind(d, 3, 4);  // Mag + Aniso: moment row 2, parameter row 1
  script->Field_Change(d, Grid_Moments, Row(Grid_Moments, 2, 7, 30));
  script->Field_Change(d, Grid_Params, Row(Grid_Params, 1, 6, 40));
  // Atom 2 becomes a form-factor atom and then magnetic as well: the rows of
  // atom 3 move down and keep what was typed in them.
  Kind(d, 2, 5);
  script->Field_Change(d, Grid_Params, Row(Grid_Params, 1, 14, 60));
  Kind(d, 2, 2);
  script->Field_Change(d, Grid_Moments, Row(Grid_Moments, 1, 7, 10));
  script->Field_Change(d, Grid_Moments, Row(Grid_Moments, 2, 7, 20));
  script->Button(d, 1);
  Fourier_Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(2).Nat, 3);
  EXPECT_EQ(Atom(1).N_t, 1);
  EXPECT_EQ(Atom(2).N_t, 1);
  EXPECT_EQ(Atom(3).N_t, 3);
  EXPECT_FLOAT_EQ(Atom(1).P_at(6), 10.0f);
  EXPECT_FLOAT_EQ(Atom(2).P_at(6), 20.0f);
  EXPECT_FLOAT_EQ(Atom(3).P_at(6), 30.0f);
  EXPECT_FLOAT_EQ(Atom(3).P_at(12), 36.0f);  // the magnetic phase
  EXPECT_FLOAT_EQ(Atom(3).P_at(13), 40.0f);  // beta11
  EXPECT_FLOAT_EQ(Atom(3).P_at(18), 45.0f);  // beta23
  EXPECT_EQ(Atom(2).P_at(19), 0.0f);         // its form factors went with its kind
  EXPECT_EQ(Atom(2).Label, "A2");
}

TEST_F(Fourier_Atoms, FormFactorsAndBetasShareTheParameterGrid) {
  M().phase(2).Jbt = -10;
  const int d = Fourier_Atoms_Dialog_Id;
  Three_Atoms(d);
  Kind(d, 1, 5);  // Form Factor: parameter row 1
  Kind(d, 2, 3);  // Anisotropic: parameter row 2
  script->Field_Change(d, Grid_Params, Row(Grid_Params, 1, 14, 1));
  script->Button(d, 1, Row(Grid_Params, 2, 6, 101));
  Fourier_Atoms_Page(*ed, phase);
  EXPECT_EQ(Atom(1).N_t, 4);
  EXPECT_FLOAT_EQ(Atom(1).P_at(19), 1.0f);
  EXPECT_FLOAT_EQ(Atom(1).P_at(32), 14.0f);
  EXPECT_EQ(Atom(2).N_t, 2);
  EXPECT_FLOAT_EQ(Atom(2).P_at(13), 101.0f);
  EXPECT_FLOAT_EQ(Atom(2).P_at(18), 106.0f);
  EXPECT_EQ(Atom(3).N_t, 0);
}

TEST_F(Fourier_Atoms, UnreadableCellsAndUnknownKindsLoseNothing) {
  M().phase(2).Jbt = 10;
  M().atom(M().atoms_before(2) + 1).N_t = 7;
  const engine::model::Atom_Record before = Atom(1);
  const int d = Fourier_Atoms_Dialog_Id;
  // A magnetic atom whose moment is emptied: the message, nothing stored.
  Kind(d, 1, 2);
  script->Button(d, 1, {{Grid_Moments, "", 1, 3}});
  script->Button(d, 2);
  Fourier_Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Some Cells are undefined");
  EXPECT_EQ(Atom(1).N_t, 7);
  // An atom whose kind the menu cannot show keeps it.
  script->Button(d, 1, {{Grid_Atoms, "4", 1, 3}});
  Fourier_Atoms_Page(*ed, phase);
  EXPECT_EQ(Atom(1).N_t, 7);
  EXPECT_EQ(Atom(1).Mag, 4);
  EXPECT_NEAR(Atom(1).P_at(1), before.P_at(1), 1e-5);
}

TEST_F(Fourier_Atoms, WavesFollowTheirAtomsAndAreLimitedToSix) {
  M().phase(2).Jbt = 15;
  const int d = Modulated_Atoms_Dialog_Id;
  Three_Atoms(d);
  script->Field_Change(d, Grid_Atoms, {{Grid_Atoms, "1", 1, 16}});
  script->Field_Change(d, Grid_Atoms, {{Grid_Atoms, "1", 3, 16}});
  std::vector<guikit::Field_Set> third = Row(Grid_Waves, 2, 7, 30);
  third.push_back({Grid_Waves, "7", 2, 15});
  third.push_back({Grid_Waves, "8", 2, 16});
  script->Field_Change(d, Grid_Waves, third);
  // The first atom gets a second wave: the third atom's wave moves to row 3.
  script->Field_Change(d, Grid_Atoms, {{Grid_Atoms, "2", 1, 16}});
  script->Field_Change(d, Grid_Waves, Row(Grid_Waves, 1, 7, 10));
  std::vector<guikit::Field_Set> second = Row(Grid_Waves, 2, 7, 20);
  second.push_back({Grid_Waves, "0", 2, 15});
  second.push_back({Grid_Waves, "0", 2, 16});
  second.push_back({Grid_Waves, "0", 1, 15});
  second.push_back({Grid_Waves, "0", 1, 16});
  script->Field_Change(d, Grid_Waves, second);
  // Seven waves are refused, the page stays open; six are not asked.
  script->Button(d, 1, {{Grid_Atoms, "7", 2, 16}});
  script->Button(d, 1, {{Grid_Atoms, "0", 2, 16}});
  Modulated_Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "An atom holds at most 6 displacement waves");
  ASSERT_EQ(M().phase(2).Nat, 3);
  EXPECT_EQ(Atom(1).Nki, 2);
  EXPECT_EQ(Atom(3).Nki, 1);
  EXPECT_FLOAT_EQ(Atom(1).P_at(19), 10.0f);  // wave 1 of atom 1
  EXPECT_FLOAT_EQ(Atom(1).P_at(26), 20.0f);  // wave 2 of atom 1
  EXPECT_FLOAT_EQ(Atom(3).P_at(19), 30.0f);
  EXPECT_FLOAT_EQ(Atom(3).P_at(25), 36.0f);  // its phase
  EXPECT_EQ(Atom(3).Dep[0], 7);
  EXPECT_EQ(Atom(3).Dvek[0], 8);
}

TEST_F(Fourier_Atoms, FixAllClearsTheCodesOfEveryShownRow) {
  M().phase(2).Jbt = 15;
  engine::model::Atom_Record& a = M().atom(M().atoms_before(2) + 1);
  a.N_t = 1;
  a.Nki = 1;
  for (int k : {1, 6, 19}) a.slot_at(k).code = 11.0f + k;
  const int d = Modulated_Atoms_Dialog_Id;
  script->Button(d, Button_Fix);
  script->Button(d, 1);
  Modulated_Atoms_Page(*ed, phase);
  for (int k : {1, 6, 19}) EXPECT_EQ(Atom(1).C_at(k), 0.0f) << k;
}

}  // namespace
}  // namespace editor::dialogs
