// wqvrn on the Qt backend (offscreen): the bundled example run from the
// command line shows its messages in the text pane and its live plot in the
// plot pane; real mouse events on the plot zoom it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/window/main_window.h"
#include "engine/window/sequential.h"
#include "guikit/backend.h"
#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"

namespace engine::window {
namespace {

namespace fs = std::filesystem;

fs::path examples_folder() {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path().parent_path() / "examples";
}


// A bundled example with 3 cycles.
void copy_example(const fs::path& to, const std::string& name = "pbso4") {
  for (const auto& e : fs::directory_iterator(examples_folder() / name))
    fs::copy_file(e.path(), to / e.path().filename());
  std::ifstream in(to / (name + ".pcr"));
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  const std::size_t at = text.find("\n  20  0.10");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 11, "\n   3  0.10");
  std::ofstream(to / (name + ".pcr"), std::ios::trunc) << text;
}

// Shares of the picture's pixels near a colour.
double share_of(const QImage& picture, QRgb colour) {
  const QImage p = picture.convertToFormat(QImage::Format_RGB32);
  long n = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const QRgb c = p.pixel(x, y);
      if (std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40 &&
          std::abs(qBlue(c) - qBlue(colour)) < 40)
        ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(p.width()) * p.height());
}

// The Qt kit on a screen of a fixed size: the window is a share of the
// screen, and the pictures compared with the golden images must not depend
// on the display the tests run on.
void fresh_kit_on_fixed_screen() {
  guikit::Fresh_Qt_Kit();
  guikit::Backend b = guikit::Current_Backend();
  b.screen_width = [] { return 1280; };
  b.screen_height = [] { return 800; };
  guikit::Set_Backend(b);
}

std::string pane_text(int pane) {
  QWidget* w = guikit::Qt_Content(pane);
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText().toStdString();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText().toStdString();
  return guikit::Text_Of(pane);
}

TEST(WqvrnQt, ExampleRunShowsItsMessagesAndItsLivePlot) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  Shell shell;
  Start_Up(shell, {"pbso4"});
  guikit::Drain_Events();
  const std::string text = pane_text(shell.Text_Pane);
  EXPECT_NE(text.find(" =>  ** PROGRAM Quorvane (Version 1.00 - Dec 2026 - QXV XJQ) **"), std::string::npos);
  EXPECT_NE(text.find("CYCLE:       3"), std::string::npos);
  QWidget* window = guikit::Qt_Window(guikit::Main_Window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Quorvane Program");

  // The plot: observed in red, calculated in black, on white.
  const QImage plot = guikit::Qt_Picture(shell.Plot_Pane);
  ASSERT_FALSE(plot.isNull());
  EXPECT_GT(share_of(plot, qRgb(255, 255, 255)), 0.5);
  EXPECT_GT(share_of(plot, qRgb(255, 0, 0)), 0.002);
  EXPECT_GT(share_of(plot, qRgb(0, 0, 0)), 0.002);
  guikit::Expect_Like_Golden(plot, "live_plot.png");

  // A real drag over the middle of the plot zooms into it.
  QWidget* canvas = guikit::Qt_Content(shell.Plot_Pane);
  ASSERT_NE(canvas, nullptr);
  const int w = canvas->width(), h = canvas->height();
  const float xmin = shell.Plot.Xmin, xmax = shell.Plot.Xmax;
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(w * 4 / 10, h * 3 / 10));
  QTest::mouseMove(canvas, QPoint(w * 5 / 10, h * 5 / 10));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(w * 6 / 10, h * 6 / 10));
  QApplication::processEvents();
  for (guikit::Event e = guikit::Next_Event(false); e.kind != guikit::Event_Kind::None; e = guikit::Next_Event(false))
    Dispatch_Event(shell, e);
  // The plot's frame covers 0.15 to 0.85 of the pane.
  const float span = xmax - xmin;
  EXPECT_NEAR(shell.Plot.Xmin, xmin + (0.4f - 0.15f) / 0.7f * span, 0.01f * span);
  EXPECT_NEAR(shell.Plot.Xmax, xmin + (0.6f - 0.15f) / 0.7f * span, 0.01f * span);
  Exit_Sequence(shell);
}

// The other example refines in the window as well, to its listing.
TEST(WqvrnQt, CorundumRunsInTheWindow) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path, "corundum");
  Shell shell;
  Start_Up(shell, {"corundum"});
  guikit::Drain_Events();
  const std::string text = pane_text(shell.Text_Pane);
  EXPECT_NE(text.find("CYCLE:       3"), std::string::npos);
  EXPECT_EQ(shell.Plot.Last_Cycle, 3);
  EXPECT_TRUE(fs::exists(dir.path / "corundum.out"));
  EXPECT_FALSE(guikit::Qt_Picture(shell.Plot_Pane).isNull());
  Exit_Sequence(shell);
}

TEST(WqvrnDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  Define_Sequential_Dialog();
  for (const std::string& problem : guikit::Check_Dialogs()) ADD_FAILURE() << problem;
}

// The program as a user runs it, under a private X server: the example
// loaded from the menu and its file chooser and refined, the plot zoomed by
// a drag (its curves cut at the frame), the options dialog of a sequential
// series closed by its window, an editor that cannot be started named, and
// the program left.
TEST(WqvrnProgramQt, LoadRefineZoomAndCloseADialog) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  Shell shell;
  shell.Editor_Program = "no_such_editor";
  const std::string pcr = (dir.path / "pbso4.pcr").string();
  QImage zoomed, unzoomed;
  float unzoomed_xmin = 0.0f;
  std::string editor_box;
  guikit::Scenario run;
  run.Step("load", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Load); });
  run.Step("choose the example", [&] { return guikit::Type_Into_Chooser(pcr); });
  run.Step("drag over the plot", [&] {
    if (shell.Plot.Last_Cycle != 3) return false;
    QWidget* canvas = guikit::Qt_Content(shell.Plot_Pane);
    if (!canvas || !canvas->isVisible()) return false;
    const int w = canvas->width(), h = canvas->height();
    unzoomed = guikit::Qt_Picture(shell.Plot_Pane);
    unzoomed_xmin = shell.Plot.Xmin;
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(w * 45 / 100, h * 3 / 10));
    QTest::mouseMove(canvas, QPoint(w * 5 / 10, h * 5 / 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(w * 55 / 100, h * 7 / 10));
    return true;
  });
  // The plot once the program has taken the drag and drawn the new range.
  run.Step("the zoomed plot", [&] {
    QApplication::processEvents();
    if (shell.Plot.Xmin == unzoomed_xmin) return false;
    zoomed = guikit::Qt_Picture(shell.Plot_Pane);
    return !zoomed.isNull() && zoomed != unzoomed;
  });
  run.Step("edit the control file", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Edit_PCR); });
  run.Step("the editor is named", [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return false;
    for (QLabel* l : box->findChildren<QLabel*>()) editor_box += l->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("sequential mode", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Sequential); });
  run.Step("load a series", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Load); });
  run.Step("close the options dialog", [] {
    QWidget* dialog = guikit::Qt_Dialog(Sequential_Dialog);
    if (!dialog || !dialog->isVisible()) return false;
    dialog->close();
    return true;
  });
  run.Step("exit", [&] {
    QApplication::processEvents();
    return !guikit::Dialog_Loaded(Sequential_Dialog) && guikit::Click_Menu(guikit::Main_Window, Cmd_Exit);
  });
  run.Start();
  Engine_Main(shell, {});
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_NE(editor_box.find("no_such_editor"), std::string::npos) << editor_box;
  EXPECT_NE(editor_box.find("looked for in"), std::string::npos) << editor_box;
  // Nothing of the observed points (red) outside the frame, 15 % to 85 % of
  // the pane, where the axis numbers and titles are black.
  const QImage p = zoomed.convertToFormat(QImage::Format_RGB32);
  long outside_red = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const bool inside = x > p.width() * 0.15 - 2 && x < p.width() * 0.85 + 2 && y > p.height() * 0.15 - 2 &&
                          y < p.height() * 0.85 + 2;
      const QRgb c = p.pixel(x, y);
      if (!inside && qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++outside_red;
    }
  EXPECT_EQ(outside_red, 0);
  guikit::Expect_Like_Golden(zoomed, "zoomed_plot.png");
}

// A control file cut short, loaded from the menu and its file chooser: the
// reader's end-of-file line is followed by the file and the line where it
// ended, and the program ends after its stop box.
TEST(WqvrnProgramQt, ATruncatedControlFileNamesItsLastLine) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  {
    std::ifstream in(dir.path / "pbso4.pcr");
    std::ofstream out(dir.path / "trunc.pcr");
    std::string line;
    for (int n = 0; n < 45 && std::getline(in, line); ++n) out << line << '\n';
  }
  Shell shell;
  std::string box;
  guikit::Scenario run;
  run.Step("load", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Load); });
  run.Step("choose the cut file", [&] { return guikit::Type_Into_Chooser((dir.path / "trunc.pcr").string()); });
  run.Step("the stop box", [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (QLabel* l : modal->findChildren<QLabel*>()) box += l->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  // The program ends after its stop box, as it does for the user.
  shell.rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  run.Start();
  EXPECT_THROW(Engine_Main(shell, {}), run::Program_Stop);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_NE(box.find("Program interrupted"), std::string::npos) << box;
  const std::string text = pane_text(shell.Text_Pane);
  const std::size_t end = text.find("Non FATAL End of file !,  logical unit:    1");
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_NE(text.find("=> File: trunc.pcr, line 45", end), std::string::npos) << text;
}

// A series started from the command line with a temperature file that is
// not there: the error box names it, and no file of the series is run.
TEST(WqvrnQt, ASeriesWithAMissingTemperatureFileRunsNoFile) {
  guikit::Fresh_Qt_Kit();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  fs::copy_file(dir.path / "pbso4.dat", dir.path / "yy1.dat");
  Shell shell;
  std::string box;
  guikit::Scenario run;
  run.Step("the error box", [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (QLabel* l : modal->findChildren<QLabel*>()) box += l->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Start();
  Start_Up(shell, {"seq", "pbso4", "yy", "1", "1", "-temp", "nosuch.txt"});
  guikit::Drain_Events();
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_NE(box.find("The temperature file nosuch.txt cannot be read: No such file or directory"), std::string::npos)
      << box;
  EXPECT_FALSE(fs::exists(dir.path / "pbso4.log"));
  EXPECT_EQ(pane_text(shell.Text_Pane).find("Chi2"), std::string::npos);
  Exit_Sequence(shell);
}

// Types `text` into a field of a shown kit dialog as a user does: a click
// in it, its text selected with Ctrl+A and replaced key by key.  False while
// the field is not shown.
bool type_into_field(int dialog, int field, const std::string& text) {
  QWidget* w = guikit::Qt_Field(dialog, field);
  if (!w || !w->isVisible() || !w->isEnabled()) return false;
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, QString::fromStdString(text));
  return true;
}

// Mode > Sequential and Load, the options dialog filled with the keyboard
// for the starting control file `code` over the data files `data` 1 and 2,
// and OK.
void series_steps(guikit::Scenario& run, const std::string& code, const std::string& data) {
  run.Step("sequential mode", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Sequential); });
  run.Step("load a series", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Load); });
  run.Step("the starting control file", [code] { return type_into_field(Sequential_Dialog, 1007, code); });
  run.Step("the data files' code", [data] { return type_into_field(Sequential_Dialog, 1009, data); });
  run.Step("the first number", [] { return type_into_field(Sequential_Dialog, 1014, "1"); });
  run.Step("the last number", [] { return type_into_field(Sequential_Dialog, 1015, "2"); });
  run.Step("OK", [] { return guikit::Click_Dialog_Button(Sequential_Dialog, "OK"); });
}

// The steps of a series that is refused: the options dialog as above, then
// the text of the error box into `box`, its OK, and Exit.
void refused_series_steps(guikit::Scenario& run, const std::string& code, const std::string& data, std::string& box) {
  series_steps(run, code, data);
  run.Step("the error box", [&box] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (QLabel* l : modal->findChildren<QLabel*>()) box += l->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("exit", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Exit); });
}

// wqvrn started on the example, then Mode > Sequential and Load, the
// options dialog filled with the keyboard and OK clicked: every run of the
// series reads its own data file, not the one of the run before.
TEST(WqvrnProgramQt, ASeriesAfterANormalRunReadsItsOwnDataFiles) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  for (const char* n : {"zz1.dat", "zz2.dat"}) fs::copy_file(dir.path / "pbso4.dat", dir.path / n);
  Shell shell;
  std::string pane;
  guikit::Scenario run;
  series_steps(run, "pbso4", "zz");
  run.Step("the series' end, then exit", [&] {
    pane = pane_text(shell.Text_Pane);
    return pane.find("Details in pbso4.log file") != std::string::npos && guikit::Click_Menu(guikit::Main_Window, Cmd_Exit);
  }, 120);
  run.Start();
  Engine_Main(shell, {"pbso4"});
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const char* said : {"## Quorvane processing zz1.dat", "## Quorvane processing zz2.dat",
                           "Number of processed files:       2", " => Normal end...Details in pbso4.log file"})
    EXPECT_NE(pane.find(said), std::string::npos) << said << "\n" << pane;
  EXPECT_EQ(pane.find("## Quorvane processing pbso4.dat"), std::string::npos) << pane;
  std::ifstream in(dir.path / "pbso4.log");
  std::stringstream log;
  log << in.rdbuf();
  for (const char* read : {"Reading intensity file of pattern  1  zz1.dat", "Reading intensity file of pattern  1  zz2.dat"})
    EXPECT_NE(log.str().find(read), std::string::npos) << read;
}

}  // namespace
}  // namespace engine::window

namespace engine::window {
namespace {

// The options dialog filled with the keyboard for a series whose control
// file is named as its first data file, with a second one after it: the
// error box says which files the later run would write over, and no file of
// the series is run.
TEST(WqvrnProgramQt, ASeriesThatWouldWriteOverItsFirstResultsIsRefused) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  fs::rename(dir.path / "pbso4.pcr", dir.path / "yy1.pcr");
  fs::rename(dir.path / "pbso4.dat", dir.path / "yy1.dat");
  fs::copy_file(dir.path / "yy1.dat", dir.path / "yy2.dat");
  Shell shell;
  std::string box;
  guikit::Scenario run;
  refused_series_steps(run, "yy1", "yy", box);
  run.Start();
  Engine_Main(shell, {});
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_NE(box.find("The results kept for yy1.dat (yy1.out, yy1.sum) have the names of files that every run of yy1.pcr "
                     "writes"),
            std::string::npos)
      << box;
  EXPECT_EQ(pane_text(shell.Text_Pane).find("Chi2"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path / "yy1.log"));
  EXPECT_FALSE(fs::exists(dir.path / "yy1.out"));
}

// A series whose second data file is not a pattern (two lines of text):
// the run of that file stops the program, and its box names the file, the
// line and the field as the console does (it said "Error on Intensity
// file, check your instr parameter!" alone).
TEST(WqvrnProgramQt, ASeriesStoppedByADataFileThatIsNoPatternNamesItsPlace) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  fs::copy_file(dir.path / "pbso4.dat", dir.path / "zz1.dat");
  std::ofstream(dir.path / "zz2.dat") << "this is no pattern\nat all\n";
  Shell shell;
  // The program's end, which the stop asks for, as an exception the test
  // catches.
  shell.rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  std::string box;
  guikit::Scenario run;
  series_steps(run, "pbso4", "zz");
  run.Step("the stop box read and closed", [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible()) return false;
    box = shown->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  }, 120);
  run.Start();
  EXPECT_THROW(Engine_Main(shell, {}), run::Program_Stop);
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const char* said : {"Error on Intensity file, check your instr parameter!", "file zz2.dat, line 2, field"})
    EXPECT_NE(box.find(said), std::string::npos) << said << "\n" << box;
}

}  // namespace
}  // namespace engine::window

namespace engine::window {
namespace {

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// wqvrn opened on the example in its folder, then a series loaded with a
// control file of another folder, typed with its extension: the two
// time-of-flight banks of one GSAS file over two data files of that folder,
// a temperature file and the profiles kept.  The series works in the
// control file's folder: it reads that folder's data files and temperature
// file, keeps every bank's profile of every run there, with each run's
// listing and summary, saves the starting control file, and writes nothing
// into the window's first folder.
TEST(WqvrnProgramQt, ASeriesOfAControlFileInAnotherFolderWorksThere) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  copy_example(dir.path);
  const fs::path testdata = examples_folder().parent_path() / "engine" / "console" / "testdata";
  const fs::path other = dir.path / "bank series";
  fs::create_directory(other);
  std::string pcr = file_text(testdata / "two_banks.pcr");
  for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"   0   0   1   0   0   0   0  12   0   0   0\n   0   0   1   0   0   0   0  12",
            "   0   0   1   0   0   0   1  12   0   0   0\n   0   0   1   0   0   0   1  12"},
           {"\n  20  0.10", "\n   2  0.10"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(other / "tb.pcr") << pcr;
  fs::copy_file(testdata / "two_banks.irf", other / "two_banks.irf");
  std::ofstream(other / "temps.txt") << "yy1.gsa  TSAMP  10.0\nyy2.gsa  TSAMP  20.0\n";
  for (const char* n : {"yy1.gsa", "yy2.gsa"}) {
    fs::copy_file(testdata / "two_banks.gsa", other / n);
    fs::copy_file(testdata / "two_banks.gsa", dir.path / n);  // the window's folder has files of that name too
  }
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  Shell shell;
  std::string pane;
  std::vector<std::string> first_folder;
  guikit::Scenario run;
  run.Step("the example's run, then sequential mode", [&] {
    if (pane_text(shell.Text_Pane).find("CPU Time") == std::string::npos) return false;
    first_folder = before();
    return guikit::Click_Menu(guikit::Main_Window, Cmd_Sequential);
  }, 120);
  run.Step("load a series", [] { return guikit::Click_Menu(guikit::Main_Window, Cmd_Load); });
  run.Step("the starting control file, with its folder and extension",
           [&] { return type_into_field(Sequential_Dialog, 1007, (other / "tb.pcr").string()); });
  run.Step("the data files' code", [] { return type_into_field(Sequential_Dialog, 1009, "yy"); });
  run.Step("their extension", [] { return type_into_field(Sequential_Dialog, 1011, ".gsa"); });
  run.Step("the first number", [] { return type_into_field(Sequential_Dialog, 1014, "1"); });
  run.Step("the last number", [] { return type_into_field(Sequential_Dialog, 1015, "2"); });
  run.Step("the temperature file", [] { return type_into_field(Sequential_Dialog, 1022, "temps.txt"); });
  run.Step("keep the profiles", [] {
    QWidget* w = guikit::Qt_Field(Sequential_Dialog, 1017);
    if (!w || !w->isVisible()) return false;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    return true;
  });
  run.Step("OK", [] { return guikit::Click_Dialog_Button(Sequential_Dialog, "OK"); });
  run.Step("the series' end, then exit", [&] {
    pane = pane_text(shell.Text_Pane);
    return pane.find("Details in tb.log file") != std::string::npos && guikit::Click_Menu(guikit::Main_Window, Cmd_Exit);
  }, 120);
  run.Start();
  Engine_Main(shell, {"pbso4"});
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const char* said : {"## Quorvane processing yy1.gsa", "## Quorvane processing yy2.gsa",
                           " => Normal end...Details in tb.log file"})
    EXPECT_NE(pane.find(said), std::string::npos) << said << "\n" << pane;
  for (const char* kept : {"yy1_1.prf", "yy1_2.prf", "yy2_1.prf", "yy2_2.prf", "yy1.out", "yy1.sum", "yy2.out", "tb.log",
                           "tb.seq"})
    EXPECT_TRUE(fs::exists(other / kept)) << kept;
  EXPECT_EQ(file_text(other / "tb_init_save.pcr"), pcr);
  const std::string seq = file_text(other / "tb.seq");
  EXPECT_NE(seq.find("PARVAL     0     10.0000"), std::string::npos) << seq.substr(0, 400);
  EXPECT_NE(seq.find("PARVAL     1     20.0000"), std::string::npos) << seq.substr(0, 400);
  EXPECT_EQ(before(), first_folder) << "the series wrote into the window's first folder";
}

// The control file in one folder and the data files named in another: the
// series is refused in an error box that names both folders, and no file of
// the series is run or written in either.
TEST(WqvrnProgramQt, ASeriesWhoseDataFilesAreInAnotherFolderThanItsControlFileIsRefused) {
  fresh_kit_on_fixed_screen();
  guikit::Scratch_Home dir("wqvrn_qt");
  const fs::path control = dir.path / "control";
  fs::create_directory(control);
  copy_example(control);
  for (const char* n : {"yy1.dat", "yy2.dat"}) fs::copy_file(control / "pbso4.dat", dir.path / n);
  // The files of a folder but the window's own settings (the folder is its home).
  const auto listing = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().front() != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> data_files = listing(dir.path), control_files = listing(control);
  Shell shell;
  std::string box;
  guikit::Scenario run;
  refused_series_steps(run, (control / "pbso4").string(), (dir.path / "yy").string(), box);
  run.Start();
  Engine_Main(shell, {});
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const std::string& said : std::vector<std::string>{"The control file pbso4.pcr is in the folder " + control.string(),
                                  " and the data files yy... in the folder " + dir.path.string(),
                                  "a series runs in one folder; put the data files beside the control file"})
    EXPECT_NE(box.find(said), std::string::npos) << said << "\n" << box;
  EXPECT_EQ(pane_text(shell.Text_Pane).find("Chi2"), std::string::npos);
  EXPECT_EQ(listing(dir.path), data_files);
  EXPECT_EQ(listing(control), control_files);
}

}  // namespace
}  // namespace engine::window
