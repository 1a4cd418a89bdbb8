// Every text file the editor reads, in each form users write it (tabs
// between and after fields, a line that starts with a tab, a byte-order
// mark, Windows line ends): the settings file, a control file opened, and
// the structure files a model is started from read as the file itself.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "editor/settings.h"
#include "editor/structure_imports.h"
#include "engine/control/model.h"
#include "orbelin/text/text_variants_test.h"

namespace editor {
namespace {

using orbelin::text::testing::Valid_Variants;
using testing::Editor_Test;

class Editor_Text_Forms : public Editor_Test {
 protected:
  // What the editor read from `file` written as `text`, by `read`.
  std::string Read_As(const std::string& file, const std::string& text,
                      const std::function<std::string()>& read) {
    std::ofstream(root / file, std::ios::binary) << text;
    const std::string got = read();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    return got;
  }
  // Each form of `text` as `file` reads as `text` itself.
  void Expect_Forms_Read_Alike(const std::string& file, const std::string& text,
                               const std::function<std::string()>& read) {
    const std::string reference = Read_As(file, text, read);
    ASSERT_FALSE(reference.empty());
    for (const auto& v : Valid_Variants(text)) {
      SCOPED_TRACE(file + ", " + v.name);
      EXPECT_EQ(Read_As(file, v.text, read), reference);
    }
  }
};

TEST_F(Editor_Text_Forms, EveryFileTheEditorReadsReadsAsItselfInTheFormsUsersWriteIt) {
  // The settings file, with a value of every key.
  std::filesystem::create_directories(root / "home" / ".zxq");
  Expect_Forms_Read_Alike("home/.zxq/tolvex.set",
                          "! External ASCII Editor for Tolvex\n  Editor = vim\n \n"
                          "! Executable Quorvane program\n  Quorvane = /opt/quorvane/bin/qvrn\n \n"
                          "! Browser for Linux version\n  Browser = firefox\n \n"
                          "! Last Directory Worked\n  LastDirectory = /\n \n"
                          "! External Programs\n  Tools Defined = myprog -v Text= My Program\n"
                          "  Tools Defined = other\n \n",
                          [&] {
                            Read_Settings(*ed);
                            const Editor_Settings& s = ed->Settings;
                            std::string got = s.Editor + "|" + s.Engine + "|" + s.Browser + "|" + ed->Doc.Last_Directory;
                            for (const User_Tool& t : s.Tools) got += "|" + t.command_line + "|" + t.text;
                            return got;
                          });
  // Control files opened, and the structure files a model is started from:
  // the model read.
  Open_Main_Window(*ed);
  const auto opened = [&] {
    Open_Current_Code(*ed);
    return engine::control::Dump_Model(ed->rc);
  };
  for (const char* example : {"pbso4", "mnf2"}) {
    const std::string pcr = std::string(example) + "/" + example + ".pcr";
    Place(testing::Example(pcr), "run", {std::string(example) + ".dat"});
    ed->Doc.Current_Code = "run";
    Expect_Forms_Read_Alike("run.pcr", testing::Read_Text(testing::Example(pcr)), opened);
  }
  const auto imported = [&](bool (*import)(Editor&, const std::string&), const std::string& file) {
    return [this, import, file] {
      return import(*ed, (root / file).string()) ? engine::control::Dump_Model(ed->rc) : std::string();
    };
  };
  Expect_Forms_Read_Alike("ps.ins",
                          "TITL lead sulphate test\nCELL 0.71073 8.48 5.40 6.96 90 90 90\n"
                          "ZERR 4 0.001 0.001 0.001 0 0 0\nLATT 1\nSYMM -X,1/2+Y,1/2-Z\nSFAC PB O\nUNIT 4 16\n"
                          "FVAR 1.0\nPB1 1 0.18 0.25 0.16 11.0 0.02\n"
                          "O1 2 0.9 0.25 0.6 11.0 0.01 0.02 0.03 0.0 0.0 0.0\nHKLF 4\nEND\n",
                          imported(Import_Shelx_Structure, "ps.ins"));
  Expect_Forms_Read_Alike("anglesite.cif",
                          testing::Read_Text(testing::Source_Root() / "editor" / "dialogs" / "testdata" / "anglesite.cif"),
                          imported(Import_Cif_Structure, "anglesite.cif"));
  Expect_Forms_Read_Alike("spinel.txt",
                          "! a comment\nTitle  spinel\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\n"
                          "atom Mg1 Mg 0.125 0.125 0.125\natom Al1 Al 0.5 0.5 0.5 0.4\n"
                          "atom O1 O 0.26 0.26 0.26 0.6 0.9\n",
                          imported(Import_Keyword_Structure, "spinel.txt"));
}

}  // namespace
}  // namespace editor
