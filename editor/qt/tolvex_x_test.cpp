// Tolvex as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own start and event loop run while real
// mouse and key events open the bundled PbSO4 control file through the
// toolbar and the file dialog, view it in the text window and close that
// window, open the Patterns dialog from the main dialog and cancel it, and
// leave through the toolbar; the main dialog is then compared with a golden
// image.  A CIF converted after a refined control file was open is saved
// without that file's header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/template_dialog.h"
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

// A fresh kit and an editor started without arguments, its dialogs wired.
std::unique_ptr<Editor> Fresh_Editor() {
  guikit::Fresh_Qt_Kit();
  static char name[] = "tolvex";
  static char* argv[] = {name, nullptr};
  guikit::Set_Command_Line(1, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  return ed;
}

TEST(TolvexX, OpenTheExampleViewItAndOpenAMainDialogAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  auto ed = Fresh_Editor();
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

// Open a control file that a run has rewritten (its agreement line and its
// name in the header), then Conversions > CIF -> PCR on the CIF of the
// user's guide, OK in the template and Save: the control file written is
// the guide's, naming no file and giving no chi2 of the file before.
TEST(TolvexX, ACifConvertedAfterARefinedFileKeepsNothingOfIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  std::string refined;
  {
    std::ifstream in(runs / "pbso4.pcr");
    refined.assign(std::istreambuf_iterator<char>(in), {});
  }
  refined.insert(refined.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      1.055\n");
  std::ofstream(runs / "pbso4.pcr") << refined;
  fs::create_directories(scratch.path / "cif");
  const fs::path cif = scratch.path / "cif" / "anglesite.cif";
  fs::copy_file(testing::Source_Root() / "editor" / "dialogs" / "testdata" / "anglesite.cif", cif);
  auto ed = Fresh_Editor();
  guikit::Scenario run;
  run.Step("the Open button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
  run.Step("the refined file chosen", [&] { return guikit::Type_Into_Chooser((runs / "pbso4.pcr").string()); });
  run.Step("Conversions > CIF -> PCR", [&] {
    return !ed->Doc.Current_Code.empty() && guikit::Click_Menu(guikit::Main_Window, cmd::Cif_To_Pcr);
  });
  run.Step("the CIF chosen", [&] { return guikit::Type_Into_Chooser(cif.string()); });
  run.Step("OK in the template", [] { return guikit::Click_Dialog_Button(dialogs::Template_Dialog_Id, "OK"); });
  run.Step("Save", [] {
    QWidget* d = guikit::Qt_Dialog(dialogs::Template_Dialog_Id);
    if (d && d->isVisible()) return false;
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("Exit", [&] {
    return fs::exists(scratch.path / "cif" / "anglesite.pcr") && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  std::ifstream in(scratch.path / "cif" / "anglesite.pcr");
  std::string line, header;
  for (int i = 0; i < 2 && std::getline(in, line); ++i) header += line + "\n";
  EXPECT_EQ(header, "COMM\n! Files => DAT-file: ,  PCR-file: \n");
}

}  // namespace
}  // namespace editor
