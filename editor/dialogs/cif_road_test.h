#pragma once
// The editor's road from a CIF to a control file, as the user takes it on
// the scripted kit: Conversions -> "CIF -> PCR" on the file, "OK" in the
// simple-calculation template, File -> Save and Exit, through the program's
// own main loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/template_dialog.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"

namespace editor::testing {

class Cif_Road : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    static const char* argv[] = {"tolvex"};
    guikit::Set_Command_Line(1, argv);
  }
  // The road on `cif` with the template's fields `type` set, in an editor
  // started afresh: the control file written beside the CIF (the CIF's name
  // with ".pcr"), empty when none was.
  std::string Convert(const fs::path& cif, const std::vector<guikit::Field_Set>& type = {}) {
    ed = std::make_unique<Editor>();
    dialogs::Connect_Dialogs(ed->Commands);
    script->Menu(cmd::Cif_To_Pcr);
    script->File(cif.string());
    script->Button(dialogs::Template_Dialog_Id, 1, type);
    script->Menu(cmd::Save);
    script->Menu(cmd::Exit);
    Editor_Main(*ed);
    EXPECT_TRUE(script->problems.empty()) << script->problems.front();
    fs::path pcr = cif;
    pcr.replace_extension(".pcr");
    return Read_Text(pcr);
  }
};

}  // namespace editor::testing
