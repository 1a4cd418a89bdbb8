#include "editor/dialogs/dialogs.h"

#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

class Editor_Dialogs : public Editor_Test {};

// Every dialog has an id of its own: the main window's dialogs (181 and the
// About box) replace none of the model's dialogs.  (The page of modulated
// atoms had the main dialog's 181, so the main window's dialog stood in for
// it.)
TEST_F(Editor_Dialogs, EachDialogHasAnIdOfItsOwn) {
  Define_Editor_Dialogs();
  std::map<int, std::string> titles;
  for (int id : guikit::Declared_Dialogs()) titles[id] = guikit::Dialog_Description(id)->title;
  EXPECT_GE(titles.size(), 30u);
  Open_Main_Window(*ed);
  for (const auto& [id, title] : titles) EXPECT_EQ(guikit::Dialog_Description(id)->title, title) << id;
  // Every call of the main window and of the dialogs that open others is
  // wired.
  Editor_Commands c;
  Connect_Dialogs(c);
  for (const auto* f : {&c.General_Dialog, &c.Patterns_Dialog, &c.Phase_Dialog, &c.Refinement_Dialog,
                        &c.Constraints_Dialog, &c.Restraints_Dialog, &c.Output_Dialog, &c.IRF_Editor_Dialog})
    EXPECT_TRUE(static_cast<bool>(*f));
}

}  // namespace
}  // namespace editor::dialogs
