// Tolvex as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own start and event loop run while real
// mouse and key events open the bundled PbSO4 control file through the
// toolbar and the file dialog, view it in the text window and close that
// window, open the Patterns dialog from the main dialog and cancel it, and
// leave through the toolbar; the main dialog is then compared with a golden
// image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

QWidget* Text_Window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "External Tolvex Text Editor") return w;
  return nullptr;
}

TEST(TolvexX, OpenTheExampleViewItAndOpenAMainDialogAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  guikit::Fresh_Qt_Kit();
  char name[] = "tolvex";
  char* argv[] = {name, nullptr};
  guikit::Set_Command_Line(1, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  const std::string pcr = (scratch.path / "runs" / "pbso4.pcr").string();
  bool viewed = false, patterns_shown = false;
  QImage picture;
  guikit::Scenario run;
  run.Step("the Open button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
  run.Step("the file chosen", [&] { return guikit::Type_Into_Chooser(pcr); });
  run.Step("the file is open: its PCR button shows it in the text window", [&] {
    return !ed->Doc.Current_Code.empty() && guikit::Click_Toolbar(guikit::Main_Window, cmd::View_Pcr);
  });
  run.Step("the text window's close button closes it alone", [&] {
    QWidget* w = Text_Window();
    if (!w) return false;
    viewed = true;
    w->close();
    return true;
  });
  run.Step("the Patterns button of the main dialog",
           [] { return !Text_Window() && guikit::Click_Dialog_Button(cmd::Main_Dialog, "Patterns"); });
  run.Step("its Cancel", [&] {
    if (!guikit::Click_Dialog_Button(dialogs::Patterns_Dialog_Id, "Cancel")) return false;
    patterns_shown = true;
    return true;
  });
  run.Step("back in the main dialog: its picture, then Exit", [&] {
    QWidget* d = guikit::Qt_Dialog(dialogs::Patterns_Dialog_Id);
    if (d && d->isVisible()) return false;
    QWidget* main = guikit::Qt_Dialog(cmd::Main_Dialog);
    if (!main) return false;
    picture = main->grab().toImage();
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(ed->Doc.Current_Code, (scratch.path / "runs" / "pbso4").string());
  EXPECT_EQ(ed->rc.Model.NPATT, 1);
  EXPECT_TRUE(viewed);
  EXPECT_TRUE(patterns_shown);
  EXPECT_TRUE(fs::exists(scratch.path / ".zxq" / "tolvex.set"));
  ASSERT_FALSE(picture.isNull());
  guikit::Expect_Like_Golden(picture, "tolvex_main_pbso4.png");
}

}  // namespace
}  // namespace editor
