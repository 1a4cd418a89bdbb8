// Quendra on the Qt backend: every dialog shows its labels and fits the
// screen (offscreen); the program itself driven with real mouse and key
// events under a private X server: a job opened with the key its menu shows
// and the file chooser, the plane seen along b*, the job edited and saved in an
// editor window which is then closed, and the plane's picture against a
// golden image; the unit cell determined from the plane's view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"
#include "visualiser/events/program.h"
#include "visualiser/plot/crystal_dialogs.h"
#include "visualiser/plot/settings_dialogs.h"
#include "visualiser/window/main_window.h"

namespace visualiser {
namespace {

namespace fs = std::filesystem;
namespace w = visualiser::window;

TEST(QuendraDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  state::Quendra_State st;
  w::MAIN_WINDOW(st);
  plot::Declare_Crystal_Dialogs();
  plot::Declare_Settings_Dialogs();
  for (const std::string& problem : guikit::Check_Dialogs()) ADD_FAILURE() << problem;
}



TEST(QuendraProgramQt, OpenViewEditAndClose) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("quendra_qt");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4.qrl", dir.path / "pbso4.qrl");
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"quendra"}.data());
  const std::string job = (dir.path / "pbso4.qrl").string();
  QImage plane;
  int editor = 0;
  guikit::Scenario run;
  // The key its File menu shows for Open.
  run.Step("open the job", [] {
    QWidget* frame = guikit::Qt_Window(guikit::Main_Window);
    if (!frame || !frame->isActiveWindow()) {
      if (frame) frame->activateWindow();
      return false;
    }
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    return true;
  });
  run.Step("choose it", [&] { return guikit::Type_Into_Chooser(job); });
  run.Step("view along b*", [] { return guikit::Click_Command(guikit::Main_Window, w::Cmd_View_B); });
  // The job has no observed intensities: the calculated ones, from the menu.
  run.Step("calculated intensities", [] { return guikit::Click_Menu(guikit::Main_Window, w::Cmd_I_Calc); });
  run.Step("the plane", [&] {
    QApplication::processEvents();
    plane = guikit::Qt_Picture(guikit::Main_Window);
    return !plane.isNull();
  });
  run.Step("edit the job", [] { return guikit::Click_Command(guikit::Main_Window, w::Cmd_Edit_Input); });
  // The editor's window shows before the program has put the job's text
  // in it (a loaded machine runs this step in between): the typing waits
  // for it.
  run.Step("type at the end of the job's text", [&] {
    editor = guikit::Window_Titled("Quendra ASCII Editor");
    auto* text = qobject_cast<QPlainTextEdit*>(guikit::Qt_Content(editor));
    if (!text || !text->isVisible()) return false;
    std::ifstream given(job);
    const std::string on_disk((std::istreambuf_iterator<char>(given)), std::istreambuf_iterator<char>());
    if (text->toPlainText().toStdString() != on_disk || guikit::Text_Of(editor) != on_disk) return false;
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, "END");
    return true;
  });
  run.Step("save it", [&] { return guikit::Click_Menu(editor, w::Cmd_Editor_Save); });
  run.Step("close the editor", [&] {
    QWidget* frame = guikit::Qt_Window(editor);
    if (!frame) return false;
    frame->close();
    return true;
  });
  run.Step("the editor is closed, the program goes on", [&] {
    QApplication::processEvents();
    return !guikit::Window_Open(editor) && guikit::Window_Open(guikit::Main_Window);
  });
  run.Step("exit", [] { return guikit::Click_Command(guikit::Main_Window, w::Cmd_Exit); });
  run.Start();
  events::Quendra_Main(std::cout);
  ASSERT_TRUE(run.Done()) << run.Report();

  std::ifstream in(dir.path / "pbso4.qrl");
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_NE(saved.str().find("D_MIN 1.2\nEND"), std::string::npos) << saved.str();
  // The plane of a* and c* with its key and the calculated intensities.
  guikit::Expect_Like_Golden(plane, "pbso4_along_b.png");
}

// Determine Unit Cell picked from the menu of the plane's view (where the
// job opens) finds the cell of the job's observed reflections, as it does
// from the 3-D view; a job without them is told what the search needs.
TEST(QuendraProgramQt, DetermineUnitCellFromThePlaneView) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("quendra_qt");
  {
    std::ofstream refl(dir.path / "refl.hkl");
    for (int h = -2; h <= 2; ++h)
      for (int k = -2; k <= 2; ++k)
        for (int l = -2; l <= 2; ++l)
          if (h || k || l) refl << h << ' ' << k << ' ' << l << " 10 1\n";
  }
  std::ofstream(dir.path / "cell.qrl") << "CELL 7 5 4 90 90 90\nSPGR P n m a\nHKLFIL refl.hkl\nD_MIN 1.0\n";
  std::ofstream(dir.path / "bare.qrl") << "CELL 7 5 4 90 90 90\nSPGR P 1\nD_MIN 1.0\n";
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"quendra"}.data());
  std::vector<std::string> boxes;
  const auto box_text = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    boxes.push_back(box->text().toStdString());
    return guikit::Click_Modal_Button("OK");
  };
  guikit::Scenario run;
  // The job without reflections first: the reader keeps the lists of a
  // job that names none.
  for (const char* job : {"bare.qrl", "cell.qrl"}) {
    const std::string path = (dir.path / job).string();
    run.Step(std::string("open ") + job, [] { return guikit::Click_Menu(guikit::Main_Window, w::Cmd_Open); });
    run.Step(std::string("choose ") + job, [path] { return guikit::Type_Into_Chooser(path); });
    run.Step("Determine Unit Cell", [] { return guikit::Click_Menu(guikit::Main_Window, w::Cmd_Determine_Cell); });
    run.Step("its box", box_text);
  }
  run.Step("exit", [] { return guikit::Click_Command(guikit::Main_Window, w::Cmd_Exit); });
  run.Start();
  events::Quendra_Main(std::cout);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind(" Problem! The unit cell has not been determined! ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("and this job has none"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Unit cell determined from the spots"), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[1].find("rthorhombic"), std::string::npos) << boxes[1];
}

}  // namespace
}  // namespace visualiser
