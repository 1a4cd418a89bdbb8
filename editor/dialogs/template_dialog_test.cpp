#include "editor/dialogs/template_dialog.h"

#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/structure_imports.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

class Template : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Main_Window(*ed);
  }
};

TEST_F(Template, WithoutAStructureAResetModelForACalculatedPattern) {
  script->Button(Template_Dialog_Id, 1, {{1602, "1"}});
  Simple_Calculation_Dialog(*ed, "");
  const engine::model::PCR_Model& m = ed->rc.Model;
  EXPECT_EQ(m.NPATT, 1);
  EXPECT_EQ(m.Nph, 1);
  EXPECT_EQ(m.pattern(1).Job, -3);
  EXPECT_EQ(m.pattern(1).Uni, 1);
  EXPECT_EQ(m.pattern(1).Ls2, 4);
  EXPECT_EQ(m.pattern(1).Prf, 3);
  EXPECT_EQ(m.phase(1).Nat, 0);
  EXPECT_TRUE(ed->Doc.New_Model_Flag);
}

TEST_F(Template, AResolutionFileIsNeededAndItsKindReadFromTheFirstLine) {
  script->Field_Change(Template_Dialog_Id, 1604, {{1604, "1"}});
  script->Button(Template_Dialog_Id, 1);
  script->Button(Template_Dialog_Id, 2);
  Simple_Calculation_Dialog(*ed, "");
  EXPECT_EQ(Boxes().back(), "Instrumental Resolution File is neccesary...");

  std::ofstream(root / "plain.irf") << "no kind here\n";
  std::ofstream(root / "kind.irf") << "Instrument  ireso 5\n";
  EXPECT_EQ(Get_IRF_Ireso((root / "plain.irf").string()), 0);
  EXPECT_EQ(Get_IRF_Ireso((root / "kind.irf").string()), 5);
  EXPECT_EQ(Get_IRF_Ireso((root / "absent.irf").string()), 0);
  script->Button(Template_Dialog_Id, 1, {{1604, "1"}, {1605, (root / "plain.irf").string()}});
  Simple_Calculation_Dialog(*ed, "");
  EXPECT_EQ(ed->rc.Model.pattern(1).Res, 0);
  EXPECT_EQ(ed->rc.Model.pattern(1).Resolution_File, (root / "plain.irf").string());
  EXPECT_NE(ed->rc.Model.phase_pattern(1, 1).slot(engine::model::Phase_Slot::U).value, 0.0f);
}

// A file named as the resolution file that is none (an instrument
// parameter file of another program, a missing file): the template goes
// on with its default instrument, and a box says what was used instead.
TEST_F(Template, AFileThatIsNoResolutionFileIsSaidSo) {
  std::ofstream(root / "inst.prm") << "            123456789012345678901234567890123456789012345678901234567890\n"
                                      "INS   BANK      1\n"
                                      "INS   HTYPE   PNTR\n";
  const struct {
    std::string file, why;
  } cases[] = {{(root / "inst.prm").string(), "its first line gives no \"ireso\" kind"},
               {(root / "absent.irf").string(), "it cannot be opened"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    script->Button(Template_Dialog_Id, 1, {{1604, "1"}, {1605, c.file}});
    Simple_Calculation_Dialog(*ed, "");
    EXPECT_EQ(ed->rc.Model.pattern(1).Res, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "The file " + c.file + " was not read as an instrumental resolution file: " + c.why +
                                  ".\rThe default instrument values are used instead (Res 0, wavelengths 1.54056 and "
                                  "1.54439).");
  }
}

// The template's model is a new document: opened on a control file, its
// OK drops the file's name, so that Save asks for one; a structure imported
// from a CIF keeps the CIF's name for its control file.
TEST_F(Template, ItsModelIsANewDocumentThatDoesNotReplaceTheFileRead) {
  Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  script->Button(Template_Dialog_Id, 1);
  Simple_Calculation_Dialog(*ed, "cif");
  EXPECT_TRUE(ed->Doc.Current_Code.empty());
  EXPECT_TRUE(ed->Doc.New_Model_Flag);
  EXPECT_FALSE(ed->Doc.Saved_Flag);
  script->File((root / "calc.pcr").string());
  Save_Document(*ed);
  EXPECT_EQ(ed->Doc.Current_Code, (root / "calc").string());
  EXPECT_TRUE(std::filesystem::exists(root / "calc.pcr"));

  Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  std::filesystem::copy_file(std::filesystem::path(QUORVANE_TESTDATA) / "anglesite.cif", root / "anglesite.cif");
  script->File((root / "anglesite.cif").string());
  Select_Cif_Structure_File(*ed);
  script->Button(Template_Dialog_Id, 1);
  Simple_Calculation_Dialog(*ed, "cif");
  EXPECT_EQ(ed->Doc.Current_Code, (root / "anglesite").string());
}

}  // namespace
}  // namespace editor::dialogs
