#include "editor/dialogs/symmetry_dialog.h"

#include <fstream>

#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/control_file_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
namespace fs = std::filesystem;

class Symmetry : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    New_Document(*ed);
    ASSERT_TRUE(Add_Pattern(*ed));
    ed->rc.Model.Nph = 1;
    Ph().Symbol = "P 21/c";
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
  int phase = 1;
};

TEST_F(Symmetry, RotationLinesAreWrittenAndReadBack) {
  EXPECT_EQ(Rotation_Line("MSYM", "  u,v,w ", 0.5), "MSYM u,v,w, 0.500");
  EXPECT_EQ(Rotation_Line("MSYM", "-u,-v,w", 0.0), "MSYM -u,-v,w, 0.000");
  std::string rotation;
  double phase_value = 1.0;
  Split_Rotation("u,v,-w,0.5", rotation, phase_value);
  EXPECT_EQ(rotation, "u,v,-w");
  EXPECT_DOUBLE_EQ(phase_value, 0.5);
}

TEST_F(Symmetry, TheSymbolGivesTheOperatorCountAndCentre) {
  script->Button(Symmetry_Dialog_Id, 1);
  Phase_Symmetry_Dialog(*ed, phase, 0);
  EXPECT_EQ(Ph().Isy, 0);
  EXPECT_EQ(Ph().Nsym, 2);
  EXPECT_EQ(Ph().Cen, 2);
}

TEST_F(Symmetry, UserOperatorsWithMagneticMatricesGoToLinesAndBack) {
  using guikit::Field_Set;
  script->Field_Change(Symmetry_Dialog_Id, 1236, {{1236, "2"}});
  script->Field_Change(Symmetry_Dialog_Id, 1234, {{1234, "2"}});
  script->Field_Change(Symmetry_Dialog_Id, 1240, {{1240, "1"}});
  script->Button(Symmetry_Dialog_Id, 1,
                 {{1237, "x,y,z", 1, 2},
                  {1237, "-x,y+1/2,-z+1/2", 1, 5},
                  {1241, "u,v,w", 1, 2},
                  {1241, "0", 1, 3},
                  {1241, "-u,v,-w", 2, 2},
                  {1241, "0.5", 2, 3},
                  {1235, "2"}});
  Phase_Symmetry_Dialog(*ed, phase, 1);
  const std::vector<std::string> expected{"SYMM x,y,z", "MSYM u,v,w, 0.000", "SYMM -x,y+1/2,-z+1/2",
                                          "MSYM -u,v,-w, 0.500"};
  EXPECT_EQ(Ph().Symmetry_Lines, expected);
  EXPECT_EQ(Ph().Isy, -1);
  EXPECT_EQ(Ph().Nsym, 2);
  EXPECT_EQ(Ph().MagMat, 1);
  EXPECT_EQ(Ph().Laue, 2);
  EXPECT_EQ(Ph().Cen, 1);

  // Opened again and left with OK: the grids give the same lines.
  script->Button(Symmetry_Dialog_Id, 1);
  Phase_Symmetry_Dialog(*ed, phase, 1);
  EXPECT_EQ(Ph().Symmetry_Lines, expected);

  // A phase cell that holds no number: the message, nothing stored.
  script->Button(Symmetry_Dialog_Id, 1, {{1241, "half", 2, 3}, {1240, "1"}});
  script->Button(Symmetry_Dialog_Id, 2);
  Phase_Symmetry_Dialog(*ed, phase, 1);
  EXPECT_EQ(Boxes().back(), "Symmetry Operators undefined");
  EXPECT_EQ(Ph().Symmetry_Lines, expected);
}

TEST_F(Symmetry, ANewSymbolOfAProfileMatchingPhaseResetsItsReflectionList) {
  ed->rc.Model.phase_pattern(1, 1).Irf = 1;
  script->Button(Symmetry_Dialog_Id, 1, {{1233, "p 21/c"}});
  Phase_Symmetry_Dialog(*ed, phase, 2);
  EXPECT_EQ(ed->rc.Model.phase_pattern(1, 1).Irf, 1);  // a change of case alone
  script->Button(Symmetry_Dialog_Id, 1, {{1233, "P 1 21 1"}});
  Phase_Symmetry_Dialog(*ed, phase, -2);
  EXPECT_EQ(ed->rc.Model.phase_pattern(1, 1).Irf, 0);
  EXPECT_EQ(Ph().Symbol, "P 1 21 1");
}

// A combined phase in P n n n:1 (its centre off the origin) whose magnetic
// symmetry is given by time reversals, read from its control file: the
// dialog shows a sign for each of the four reduced operators and the
// centre's, and an OK keeps them, the counts the reader sets (the eight
// operators summed, Cen 1) and the written line.
TEST_F(Symmetry, TheTimeReversalsOfACentreOffTheOriginAreShownAndKept) {
  engine::control::testing::Control_File f;
  f.pattern = "   1   5   0   0   0   0   0   0   0   0   0   0   0   0";
  f.phase_header = "   1   0   0  10   0   0   0           0.0000   0   0";
  f.space_group = "P n n n:1            Magnetic symmetry below";
  f.symmetry = "! Time Reversal Operations on Crystal Space Group\n  1  1 -1 -1 -1";
  f.atoms = "Fe1  MFE3    1  0   0.13700   0.22100   0.31800   0.40000   1.00000    1    0\n"
            "                      0.00      0.00      0.00      0.00      0.00\n"
            "    1.50000   0.50000   2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
            "       0.00      0.00      0.00      0.00      0.00      0.00      0.00";
  std::ofstream(root / "mag.pcr") << f.text();
  std::ofstream(root / "phase.dat") << "10 0.02 120\n";
  ed->Doc.Current_Code = "mag";
  Open_Current_Code(*ed);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  const std::vector<int> signs{1, 1, -1, -1, -1};
  ASSERT_EQ(Ph().Time_Reversal, signs);
  ASSERT_EQ(Ph().Nsym, 8);
  script->Button(Symmetry_Dialog_Id, 1);
  Phase_Symmetry_Dialog(*ed, phase, 10);
  EXPECT_EQ(Ph().Time_Reversal, signs);
  EXPECT_EQ(Ph().Nsym, 8);
  EXPECT_EQ(Ph().Cen, 1);
  ASSERT_TRUE(Write_Model_File(*ed, (root / "saved.pcr").string(), false));
  EXPECT_NE(testing::Read_Text(root / "saved.pcr").find("\n  1  1 -1 -1 -1\n"), std::string::npos);
}

// A magnetic phase whose moments are basis functions (Isy -2, Ireps -1:
// one complex representation, two operators).
class Basis_Functions : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Place(fs::path(QUORVANE_TESTDATA) / "basis_functions.pcr", "run");
    fs::copy_file(testing::Example("mnf2/mnf2.dat"), root / "mnf2.dat");
    ed->Doc.Current_Code = "run";
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(Ph().Isy, -2);
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(2); }
  // The file written now, and the model read back from it.
  std::string Written() {
    EXPECT_TRUE(Write_Model_File(*ed, (root / "saved.pcr").string(), false));
    return testing::Read_Text(root / "saved.pcr");
  }
  int phase = 2;
  const std::vector<std::string> lines{"SYMM x,y,z", "BASR  0 0 1", "BASI  0 0 0",
                                       "SYMM -x,-y,z", "BASR  0 0 1", "BASI  0 0 0"};
};

// An unedited OK keeps the representations' count, the lines and so the
// file, for the kind 1 and for the other magnetic kinds.
TEST_F(Basis_Functions, AnUneditedOkKeepsTheBasisFunctions) {
  ASSERT_EQ(Ph().Symmetry_Lines, lines);
  ASSERT_EQ(Ph().Ireps, -1);
  const std::string before = Written();
  ASSERT_NE(before.find("     2     1     1    -1     1"), std::string::npos) << before;
  for (int jbt : {1, 10}) {
    SCOPED_TRACE(jbt);
    script->Button(Symmetry_Dialog_Id, 1);
    Phase_Symmetry_Dialog(*ed, phase, jbt);
    EXPECT_EQ(Ph().Isy, -2);
    EXPECT_EQ(Ph().Ireps, -1);
    EXPECT_EQ(Ph().Nsym, 2);
    EXPECT_EQ(Ph().Symmetry_Lines, lines);
    EXPECT_EQ(Written(), before);
  }
}

TEST_F(Basis_Functions, TheCountAndTheRealRowsAreStoredAsIreps) {
  script->Field_Change(Symmetry_Dialog_Id, 1252, {{1252, "0"}});
  script->Button(Symmetry_Dialog_Id, 1, {{1243, "1 0 0", 1, 2}, {1243, "0 1 0", 3, 2}});
  Phase_Symmetry_Dialog(*ed, phase, 1);
  EXPECT_EQ(Ph().Ireps, 1);
  EXPECT_EQ(Ph().MagMat, 0);
  EXPECT_EQ(Ph().Symmetry_Lines,
            (std::vector<std::string>{"SYMM x,y,z", "BASR 1 0 0", "SYMM -x,-y,z", "BASR 0 1 0"}));
  EXPECT_NE(Written().find("     2     1     1     1     1"), std::string::npos);
}

// Operators the list cannot show (numeric ones, Isy 1) stay as they are
// when the list is left alone.
TEST_F(Basis_Functions, AFormTheListCannotShowIsKept) {
  ed->rc.Model.phase(1).Isy = 1;
  const engine::model::Phase_Record kept = ed->rc.Model.phase(1);
  const std::string before = Written();
  int first = 1;
  script->Button(Symmetry_Dialog_Id, 1);
  Phase_Symmetry_Dialog(*ed, first, 0);
  EXPECT_EQ(ed->rc.Model.phase(1).Isy, 1);
  EXPECT_EQ(ed->rc.Model.phase(1).Nsym, kept.Nsym);
  EXPECT_EQ(Written(), before);
}

}  // namespace
}  // namespace editor::dialogs
