// GOmbrix on the Qt backend: every dialog shows its labels and fits the
// screen, and a malformed input file opened over the example is told and
// leaves the example open (offscreen); the program itself driven with real mouse and key
// events under a private X server: the PbSO4 example opened through the
// toolbar and the file chooser, its cell shown by Edit > Cell Parameters,
// Ombrix run by Fourier Program, the filled section against a golden image,
// the listing's window opened and closed, the job saved from the File menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/input_dialog.h"
#include "fourier/gombrix/main_window.h"
#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace fourier::gombrix {
namespace {

namespace fs = std::filesystem;

TEST(GombrixDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  Define_Gombrix_Dialogs();
  for (const std::string& problem : guikit::Check_Dialogs()) ADD_FAILURE() << problem;
}

// A Fourier input file with a malformed line, opened from the toolbar over
// the example: the error box names the file, the line and the field, and
// the example's job stays open (its cell, its title, its name in the
// status bar, the Fourier program ready to run it).
TEST(GombrixOpenQt, AMalformedInputFileIsToldAndTheOpenJobKept) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("gombrix_open");
  fs::copy_file(fs::path(QUORVANE_EXAMPLE) / "pbso4.inp", dir.path / "pbso4.inp");
  std::ofstream(dir.path / "bad.inp") << "Titl  Two numbers for the grid\n"
                                          "Cell 5 5 5 90 90 90\n"
                                          "\n"
                                          "Grid 32 32\n"
                                          "End\n";
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"gombrix"}.data());
  Gombrix g;
  std::string message, cell_a, status;
  bool run_enabled = false;
  guikit::Scenario run;
  run.Step("open the example", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose it", [&] { return guikit::Type_Into_Chooser((dir.path / "pbso4.inp").string()); });
  run.Step("open the malformed file", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose it", [&] { return guikit::Type_Into_Chooser((dir.path / "bad.inp").string()); });
  run.Step("read the error box", [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    message = box->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("the example's cell", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Cell); });
  run.Step("read the cell page", [&] {
    auto* a = qobject_cast<QLineEdit*>(guikit::Qt_Field(Dialog_Input, 1008));
    if (!a || !a->isVisible()) return false;
    cell_a = a->text().trimmed().toStdString();
    return guikit::Click_Dialog_Button(Dialog_Input, "Cancel");
  });
  run.Step("the status bar and the menus", [&] {
    status = guikit::Status_Text(guikit::Main_Window, 2);
    run_enabled = guikit::Menu_Enabled(Cmd_Run);
    return guikit::Click_Command(guikit::Main_Window, Cmd_Quit);
  });
  run.Start();
  Gombrix_Main(g);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(message, "Error reading the input file bad.inp, line 4, field Grid: the grid needs three numbers");
  EXPECT_EQ(cell_a, "8.4868");
  EXPECT_EQ(g.map.title.substr(0, 17), "PbSO4 (anglesite)");
  EXPECT_EQ(g.map.input_file, "pbso4.inp");
  EXPECT_EQ(g.map.job_atoms.Count, 5);
  EXPECT_EQ(status, "File: pbso4.inp");
  EXPECT_TRUE(run_enabled);
}

// A first start, before any last-folder file exists: File > Open starts in
// the current folder, not the filesystem's root.  The example opened, a
// second File > Open left with Escape: the Fourier program, which would not
// run now, is disabled, and the example's job is kept.
TEST(GombrixOpenQt, OpenStartsInTheCurrentFolderAndACancelledOpenDisablesTheFourierProgram) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("gombrix_cancel");
  fs::copy_file(fs::path(QUORVANE_EXAMPLE) / "pbso4.inp", dir.path / "pbso4.inp");
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"gombrix"}.data());
  Gombrix g;
  std::string folder;
  bool run_after_open = false, run_after_cancel = true, button_after_cancel = true;
  guikit::Scenario run;
  run.Step("open", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("the chooser's folder, the example chosen", [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible()) return false;
    folder = chooser->directory().absolutePath().toStdString();
    return guikit::Type_Into_Chooser((dir.path / "pbso4.inp").string());
  });
  run.Step("open again", [&] {
    run_after_open = guikit::Menu_Enabled(Cmd_Run);
    return guikit::Click_Command(guikit::Main_Window, Cmd_Open);
  });
  run.Step("Escape in the chooser", [] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible()) return false;
    QTest::keyClick(chooser, Qt::Key_Escape);
    return true;
  });
  run.Step("the Fourier program's state", [&] {
    if (QApplication::activeModalWidget()) return false;
    run_after_cancel = guikit::Menu_Enabled(Cmd_Run);
    QWidget* button = guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Run);
    button_after_cancel = button && button->isEnabled();
    return guikit::Click_Command(guikit::Main_Window, Cmd_Quit);
  });
  run.Start();
  Gombrix_Main(g);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(folder, fs::canonical(dir.path).string());
  EXPECT_TRUE(run_after_open);
  EXPECT_FALSE(run_after_cancel);
  EXPECT_FALSE(button_after_cancel);
  EXPECT_EQ(g.map.input_file, "pbso4.inp");
}

// The example run and its map shown, then the main window and the map
// window in turn, seven switches: the window keeps its outer size.
TEST(GombrixProgramQt, SwitchingBetweenTheMapAndTheMainWindowKeepsTheWindowsSize) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("gombrix_switch");
  for (const char* name : {"pbso4.inp", "pbso4.fou"}) fs::copy_file(fs::path(QUORVANE_EXAMPLE) / name, dir.path / name);
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"gombrix"}.data());
  Gombrix g;
  g.ombrix_program = QUORVANE_OMBRIX;
  std::vector<int> heights, widths;
  // The outer size once the window has settled (the same twice in a row).
  QSize last;
  auto settled = [&](bool plot) {
    QApplication::processEvents();
    QWidget* frame = guikit::Qt_Window(guikit::Main_Window);
    if (!frame || !frame->isVisible() || (guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Leave_Plot) != nullptr) != plot)
      return false;
    const QSize now = frame->size();
    if (now != last) {
      last = now;
      return false;
    }
    heights.push_back(now.height());
    widths.push_back(now.width());
    last = QSize();
    return true;
  };
  guikit::Scenario run;
  run.Step("open the example", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose it", [&] { return guikit::Type_Into_Chooser((dir.path / "pbso4.inp").string()); });
  run.Step("the main window's size", [&] { return settled(false); });
  run.Step("run the Fourier program", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Run); });
  for (int k = 1; k <= 7; ++k) {
    const bool plot = k % 2 == 1;
    run.Step("the size after switch " + std::to_string(k), [&, plot] { return settled(plot); });
    run.Step("switch " + std::to_string(k + 1), [plot] {
      return guikit::Click_Command(guikit::Main_Window, plot ? Cmd_Leave_Plot : Cmd_Plot);
    });
  }
  run.Step("the size at the end", [&] { return settled(false); });
  run.Step("quit", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Quit); });
  run.Start();
  Gombrix_Main(g);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(heights.size(), 9u);
  for (std::size_t k = 1; k < heights.size(); ++k) {
    EXPECT_EQ(heights[k], heights[0]) << "after switch " << k;
    EXPECT_EQ(widths[k], widths[0]) << "after switch " << k;
  }
}

TEST(GombrixProgramQt, OpenRunPlotAndCloseTheListing) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("gombrix_qt");
  for (const char* name : {"pbso4.inp", "pbso4.fou"}) fs::copy_file(fs::path(QUORVANE_EXAMPLE) / name, dir.path / name);
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"gombrix"}.data());
  Gombrix g;
  g.ombrix_program = QUORVANE_OMBRIX;
  const std::string input = (dir.path / "pbso4.inp").string(), saved = (dir.path / "saved.inp").string();
  std::string cell_a, cell_caption;
  QImage filled;
  int listing = 0;
  guikit::Scenario run;
  run.Step("open the example", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose it", [&] { return guikit::Type_Into_Chooser(input); });
  run.Step("its cell", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Cell); });
  run.Step("read the cell page", [&] {
    auto* a = qobject_cast<QLineEdit*>(guikit::Qt_Field(Dialog_Input, 1008));
    auto* caption = qobject_cast<QLabel*>(guikit::Qt_Caption(Dialog_Input, 1008));
    if (!a || !a->isVisible() || !caption) return false;
    cell_a = a->text().trimmed().toStdString();
    cell_caption = caption->text().toStdString();
    return guikit::Click_Dialog_Button(Dialog_Input, "Cancel");
  });
  run.Step("the dialog is closed", [] { return !guikit::Dialog_Loaded(Dialog_Input); });
  run.Step("run the Fourier program", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Run); });
  run.Step("filled contours", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Fill_2D); });
  // The picture once the program has drawn it for the window's final size:
  // the plot window's toolbars settle after the first drawing, and the
  // program draws again on the resize.
  QImage last;
  run.Step("the picture", [&] {
    QApplication::processEvents();
    QImage now = guikit::Qt_Picture(guikit::Main_Window);
    if (now.isNull() || now != last) {
      last = now;
      return false;
    }
    filled = now;
    return true;
  });
  run.Step("leave the plot", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Leave_Plot); });
  run.Step("the listing", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Output); });
  run.Step("close its window", [&] {
    listing = guikit::Window_Titled("View of calculations");
    QWidget* frame = guikit::Qt_Window(listing);
    if (!frame || !frame->isVisible()) return false;
    frame->close();
    return true;
  });
  run.Step("the listing is closed, the program goes on", [&] {
    QApplication::processEvents();
    return !guikit::Window_Open(listing) && guikit::Window_Open(guikit::Main_Window);
  });
  run.Step("save the job unedited", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Save); });
  run.Step("under a new name", [&] { return guikit::Type_Into_Chooser(saved); });
  run.Step("quit", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Quit); });
  run.Start();
  Gombrix_Main(g);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(cell_a, "8.4868");
  EXPECT_EQ(cell_caption, "a:");
  EXPECT_EQ(g.map.title.substr(0, 17), "PbSO4 (anglesite)");
  // The job saved after the map was drawn holds its own atoms, not the
  // map's peaks or site occupancies.
  std::ifstream written(saved);
  std::vector<std::string> atoms;
  for (std::string line; std::getline(written, line);)
    if (line.rfind(" Atom ", 0) == 0) atoms.push_back(line);
  EXPECT_EQ(atoms, (std::vector<std::string>{" Atom  pb    0.1919  0.2500  0.1632   1.000",
                                             " Atom  s     0.0694  0.2500  0.6797   1.000",
                                             " Atom  o1    0.9120  0.2500  0.5915   1.000",
                                             " Atom  o2    0.1975  0.2500  0.5393   1.000",
                                             " Atom  o3    0.0852  0.0243  0.8048   2.000"}));
  // The first section of the observed map, filled, with its frame and axes.
  guikit::Expect_Like_Golden(filled, "pbso4_filled.png");
}

// Gombrix started on the example's input file draws its first map at once,
// before the main window has shown its title screen (as under a window
// manager, whose expose comes later): that map has the lettering of every
// later one, drawn after the title screen when the map is shown again.
TEST(GombrixProgramQt, TheFirstMapHasTheLetteringOfTheLaterOnes) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("gombrix_first_map");
  for (const char* name : {"pbso4.inp", "pbso4.fou"}) fs::copy_file(fs::path(QUORVANE_EXAMPLE) / name, dir.path / name);
  guikit::Set_Command_Line(2, std::array<const char*, 2>{"gombrix", "pbso4.inp"}.data());
  Gombrix g;
  g.ombrix_program = QUORVANE_OMBRIX;
  QImage first, again, last;
  // The picture once it stays the same.
  auto settled = [&last](QImage& into) {
    QApplication::processEvents();
    if (!guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Leave_Plot)) return false;
    const QImage now = guikit::Qt_Picture(guikit::Main_Window);
    if (now.isNull() || now != last) {
      last = now;
      return false;
    }
    into = now;
    last = QImage();
    return true;
  };
  guikit::Scenario run;
  run.Step("the first map", [&] { return settled(first); }, 60);
  run.Step("leave the plot", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Leave_Plot); });
  run.Step("the map again", [] {
    return !guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Leave_Plot) &&
           guikit::Click_Command(guikit::Main_Window, Cmd_Plot);
  });
  run.Step("its picture", [&] { return settled(again); });
  run.Step("quit", [] {
    return guikit::Click_Command(guikit::Main_Window, Cmd_Leave_Plot);
  });
  run.Step("quit the program", [] {
    return !guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Leave_Plot) &&
           guikit::Click_Command(guikit::Main_Window, Cmd_Quit);
  });
  run.Start();
  Gombrix_Main(g);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), again.size());
  EXPECT_TRUE(first == again) << "the first map differs from the map drawn again";
}

}  // namespace
}  // namespace fourier::gombrix
