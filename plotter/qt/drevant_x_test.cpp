// Drevant as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own event loop runs while real mouse and
// key events open the bundled profile through the toolbar and the file
// dialog, zoom into it with a drag, open the text editor and close it; the
// main picture is then compared with a golden image.  Ext. Applications >
// Run Somneth starts the console program in the terminal of the console
// prefix; Run Quorvane cancelled says nothing, and a run that leaves no
// profile file names it.  The Help items offer the user's guide in place of
// a document the suite does not hold, and name a missing viewer in one
// line; with no viewer at all the guide opens in the program's own text
// window; the web items and the Explorer name a missing program in one
// line.  The sequential-refinement file a series of the engine writes plots
// a refined parameter against temperature in the Generic Graphics window.
// The peak searches that mark peaks for trovik leave a profile's excluded
// regions unmarked.  The main window's close button, or its Exit, pressed
// while the Generic Graphics window is open closes that window and asks
// the exit's question: one press ends the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"
#include "plotter/commands.h"
#include "plotter/generic_graphics.h"
#include "plotter/main_window.h"
#include "plotter/qt/scratch_test.h"

namespace plotter {
namespace {

// A fresh kit with drevant started without preferences: Enter closes each
// of the two boxes of such a start.
std::unique_ptr<Plotter_State> Started_Without_Preferences() {
  guikit::Fresh_Qt_Kit();
  auto st = std::make_unique<Plotter_State>();
  Boxes_Answered boxes;
  Plotter_Startup(*st, {});
  return st;
}

TEST(DrevantX, OpenTheProfileZoomAndCloseTheEditorAsAUserDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.internal_editor = true;
  s.prefs.confirm_exit = false;
  const std::string prf = std::string(QUORVANE_TESTDATA) + "/corundum.prf";
  QImage picture;
  guikit::Scenario run;
  run.Step("the PRF button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open_Prf); });
  run.Step("the file chosen", [&] { return guikit::Type_Into_Chooser(prf); });
  run.Step("a drag over the middle of the graph zooms into it", [&] {
    if (s.nperfiles != 1) return false;
    QWidget* canvas = guikit::Qt_Content(guikit::Main_Window);
    const int w = canvas->width(), h = canvas->height();
    const QPoint from(w * 35 / 100, h / 2), to(w * 55 / 100, h * 6 / 10);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    return true;
  });
  run.Step("the text editor's button opens the editor window",
           [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Text_Editor); });
  run.Step("its close button closes it alone", [&] {
    QWidget* editor = guikit::Qt_Window(s.Editor_Window);
    if (!editor || !editor->isVisible()) return false;
    editor->close();
    return true;
  });
  run.Step("the picture, then Exit", [&] {
    if (guikit::Qt_Window(s.Editor_Window)) return false;
    picture = guikit::Qt_Picture(guikit::Main_Window);
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
  });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_LT(s.Plot_XMax - s.Plot_XMin, 0.5f * (s.Data_XMax - s.Data_XMin));
  ASSERT_FALSE(picture.isNull());
  guikit::Expect_Like_Golden(picture, "drevant_corundum_zoomed.png");
  guikit::Close_Window(guikit::Main_Window);
}

// The menu item Run Somneth, picked with the mouse: the terminal of the
// console prefix (here a script that notes what it was asked to run) is
// started with the suite's somneth, which asks for its code there.
TEST(DrevantX, RunSomnethStartsItInATerminal) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path somneth = scratch.path / "suite" / "somneth";
  const fs::path terminal = scratch.path / "terminal";
  const fs::path noted = scratch.path / "terminal_ran";
  std::ofstream(somneth) << "#!/bin/sh\nexit 0\n";
  std::ofstream(terminal) << "#!/bin/sh\necho \"$@\" > " << noted.string() << "\n";
  for (const fs::path& p : {somneth, terminal}) fs::permissions(p, fs::perms::owner_all);
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.console_prefix = terminal.string();
  guikit::Scenario run;
  run.Step("Ext. Applications > Run Somneth", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Somneth); });
  run.Step("the terminal runs somneth, then Exit", [&] {
    return fs::exists(noted) && fs::file_size(noted) > 0 && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
  });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  std::ifstream in(noted);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, somneth.string());
  guikit::Close_Window(guikit::Main_Window);
}

// The text of the open modal box (not a file chooser); "" when none is open.
std::string Modal_Box_Text() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box || !box->isVisible() || qobject_cast<QFileDialog*>(box)) return {};
  std::string text;
  for (QLabel* l : box->findChildren<QLabel*>()) text += l->text().toStdString();
  return text;
}

// A step that answers the open box with `button`, its text kept.
std::function<bool()> Answer(std::vector<std::string>& boxes, const char* button) {
  return [&boxes, button] {
    const std::string text = Modal_Box_Text();
    if (text.empty()) return false;
    boxes.push_back(text);
    return guikit::Click_Modal_Button(button);
  };
}

// Ext. Applications > Run Quorvane: Escape in its file dialog starts
// nothing and shows no box; a control file whose run leaves no profile
// file gives one box, saying that the run wrote none and naming the file.
TEST(DrevantX, RunQuorvaneCancelledSaysNothingAndAFailedRunNamesItsFile) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path engine = scratch.path / "wqvrn";
  const fs::path ran = scratch.path / "engine_ran";
  std::ofstream(engine) << "#!/bin/sh\necho \"$@\" > " << ran.string() << "\n";
  fs::permissions(engine, fs::perms::owner_all);
  // A control file of several patterns names its own data files: no data
  // file is asked for.
  const fs::path pcr = scratch.path / "job.pcr";
  std::ofstream(pcr) << "COMM job\nNPATT 2 1 1\n";
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.engine_executable = engine.string();
  std::vector<std::string> boxes;
  int quiet = 0;
  guikit::Scenario run;
  run.Step("Run Quorvane", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Run_Engine); });
  run.Step("Escape in its file dialog", [] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible()) return false;
    QTest::keyClick(chooser, Qt::Key_Escape);
    return true;
  });
  run.Step("no box for half a second", [&] {
    if (!Modal_Box_Text().empty()) boxes.push_back(Modal_Box_Text() + " (after the cancel)");
    return !boxes.empty() || ++quiet >= 10;
  });
  run.Step("Run Quorvane again", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Run_Engine); });
  run.Step("the control file chosen", [&] { return guikit::Type_Into_Chooser(pcr.string()); });
  run.Step("the run's box", [&] {
    const std::string text = Modal_Box_Text();
    if (text.empty()) return false;
    boxes.push_back(text);
    return guikit::Click_Modal_Button("OK");
  });
  int quiet_after = 0;
  run.Step("no second box for half a second", [&] {
    if (!Modal_Box_Text().empty()) {
      boxes.push_back(Modal_Box_Text());
      return guikit::Click_Modal_Button("OK");
    }
    return ++quiet_after >= 10;
  });
  run.Step("Exit", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit); });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_TRUE(fs::exists(ran));
  EXPECT_EQ(boxes, (std::vector<std::string>{"The run wrote no profile: job.prf was not found"}));
  guikit::Close_Window(guikit::Main_Window);
}

TEST(DrevantX, HelpItemsOfferTheUsersGuideAndNameAMissingViewer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path docs = scratch.path / "suite" / "docs";
  fs::create_directories(docs);
  const fs::path guide = docs / "user-guide.md";
  std::ofstream(guide) << "# The user's guide\n";
  std::ofstream(docs / "Quorvane_Manual.pdf") << "%PDF-1.4\n";
  const fs::path editor = scratch.path / "text_editor", noted = scratch.path / "editor_ran";
  std::ofstream(editor) << "#!/bin/sh\necho \"$@\" > " << noted.string() << "\n";
  fs::permissions(editor, fs::perms::owner_all);
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.suite_folder = (scratch.path / "suite").string();
  s.prefs.text_editor = editor.string();
  s.prefs.pdf_reader = "no_such_reader";
  std::vector<std::string> boxes;
  const auto answer = [&](const char* button) { return Answer(boxes, button); };
  guikit::Scenario run;
  run.Step("Help > Drevant news?", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Drevant_News); });
  run.Step("Yes: the user's guide", answer("Yes"));
  run.Step("the text editor shows it", [&] { return fs::exists(noted) && fs::file_size(noted) > 0; });
  run.Step("Help > Quorvane Manual > PDF file", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Manual_Pdf); });
  run.Step("the missing reader's box", answer("OK"));
  run.Step("Exit", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit); });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "The help page drevant_news.txt was not found: looked for " + (docs / "drevant_news.txt").string() +
                          " (in the suite folder, which QUORVANE names)\n\nShow the user's guide " + guide.string() +
                          " instead?");
  std::ifstream in(noted);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, guide.string());
  EXPECT_EQ(boxes[1], "The file " + (docs / "Quorvane_Manual.pdf").string() +
                          " could not be shown: its viewer no_such_reader was not found beside this program or "
                          "along PATH");
  guikit::Close_Window(guikit::Main_Window);
}

// A suite folder whose docs/ holds the user's guide, with PATH set to an
// empty folder of programs (so that no viewer can be found) until the end
// of the test.
struct Suite_Without_Viewers {
  Scratch scratch;
  fs::path guide = scratch.path / "suite" / "docs" / "user-guide.md";
  std::string path = guikit::Environment("PATH");
  Suite_Without_Viewers() {
    fs::create_directories(guide.parent_path());
    fs::create_directories(scratch.path / "bin");
    std::ofstream(guide) << "# The user's guide\n";
    setenv("PATH", (scratch.path / "bin").c_str(), 1);
  }
  ~Suite_Without_Viewers() { setenv("PATH", path.c_str(), 1); }
};

// Help > Drevant news with no viewer at all (no text editor set, no
// desktop viewer along PATH): Yes to the user's guide opens it in the
// program's own text window, which its close button closes.  Web Site and
// Ext. Applications > Explorer with programs that are not there: one line
// each, naming the program, not every folder of PATH.
TEST(DrevantX, WithoutViewersTheGuideOpensInItsOwnWindowAndAMissingProgramIsSaidInOneLine) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  const Suite_Without_Viewers suite;
  const fs::path& guide = suite.guide;
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.suite_folder = (suite.scratch.path / "suite").string();
  s.prefs.text_editor = "";
  s.prefs.web_browser = "no_such_browser";
  s.config.file_manager = "no_such_manager";
  std::vector<std::string> boxes;
  std::string shown;
  int window = 0;
  const auto answer = [&](const char* button) { return Answer(boxes, button); };
  guikit::Scenario run;
  run.Step("Help > Drevant news", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Drevant_News); });
  run.Step("Yes: the user's guide", answer("Yes"));
  run.Step("the guide in a window of the program's own",
           [&] { return guikit::Close_Text_Window_Titled(guide.string(), window, shown); });
  run.Step("its close button closed it", [&] {
    QApplication::processEvents();
    return !guikit::Window_Open(window) && Modal_Box_Text().empty();
  });
  run.Step("Web Site", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Web_Site); });
  run.Step("its box", answer("OK"));
  run.Step("Explorer", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Explorer); });
  run.Step("its box", answer("OK"));
  run.Step("Exit", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit); });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(shown, "# The user's guide\n");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "Unable to start no_such_browser: no_such_browser was not found beside this program or along PATH");
  EXPECT_EQ(boxes[2], "Unable to start no_such_manager: no_such_manager was not found beside this program or along PATH");
  guikit::Close_Window(guikit::Main_Window);
}

// Help > Quorvane user's guide with the text editor of a start without
// preferences (gedit on Linux), which is not installed: the suite holds no
// such document, Yes to the user's guide in its place, and the guide opens
// in the program's own text window, with no box about the missing viewer.
TEST(DrevantX, WithTheDefaultViewerMissingTheGuideOpensInItsOwnWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  const Suite_Without_Viewers suite;
  const fs::path& guide = suite.guide;
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  s.prefs.suite_folder = (suite.scratch.path / "suite").string();
  const std::string viewer = s.prefs.text_editor;
  std::vector<std::string> boxes;
  std::string shown;
  int window = 0;
  guikit::Scenario run;
  run.Step("Help > Quorvane user's guide", [] { return guikit::Click_Menu(guikit::Main_Window, cmd::Guide); });
  run.Step("Yes: the user's guide", Answer(boxes, "Yes"));
  run.Step("the guide in a window of the program's own", [&] {
    if (!Modal_Box_Text().empty()) {
      boxes.push_back(Modal_Box_Text());
      return guikit::Click_Modal_Button("OK") && false;
    }
    return guikit::Close_Text_Window_Titled(guide.string(), window, shown);
  });
  run.Step("Exit", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit); });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(viewer, "gedit");
  EXPECT_EQ(shown, "# The user's guide\n");
  ASSERT_EQ(boxes.size(), 1u) << boxes.back();
  EXPECT_NE(boxes[0].find("Show the user's guide " + guide.string() + " instead?"), std::string::npos) << boxes[0];
  guikit::Close_Window(guikit::Main_Window);
}

#ifdef QUORVANE_QVRN
// The sequential-refinement file of a series of the bundled PbSO4 example
// (three patterns at 10, 150 and 295 K, the summary asked for with Rpa -3),
// written by the built engine: opened in the Generic Graphics window through
// its file chooser, Cell_A ticked in the dialog with the mouse and OK
// clicked, it plots Cell_A against the temperatures of the file.
TEST(DrevantX, TheSeriesFileOfTheEnginePlotsAParameterAgainstTemperature) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path example =
      fs::path(QUORVANE_TESTDATA).lexically_normal().parent_path().parent_path() / "examples" / "pbso4";
  {
    std::ifstream in(example / "pbso4.pcr");
    std::string pcr((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Rpa Sym Sho\n   0   1   0   0", "Rpa Sym Sho\n   0   1   0  -3"},
                                   {"\n  20  0.10", "\n   3  0.10"}}) {
      ASSERT_NE(pcr.find(from), std::string::npos) << from;
      pcr.replace(pcr.find(from), from.size(), to);
    }
    std::ofstream(scratch.path / "pbso4.pcr") << pcr;
  }
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) fs::copy_file(example / "pbso4.dat", scratch.path / n);
  std::ofstream(scratch.path / "temps.txt") << "yy1.dat TSAMP 10\nyy2.dat TSAMP 150\nyy3.dat TSAMP 295\n";
  const std::string series = "cd '" + scratch.path.string() + "' && '" + QUORVANE_QVRN +
                             "' seq pbso4 yy 1 3 nnnnn n -temp temps.txt > screen.txt 2>&1";
  ASSERT_EQ(std::system(series.c_str()), 0);
  // Cell_A of every block, as the engine wrote it.
  std::vector<float> cell_a;
  {
    std::ifstream in(scratch.path / "pbso4.seq");
    for (std::string line; std::getline(in, line);)
      if (const std::size_t at = line.find("Cell_A_ph1_pat1"); at != std::string::npos)
        cell_a.push_back(std::stof(line.substr(at + 15)));
  }
  ASSERT_EQ(cell_a.size(), 3u);

  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  Generic_Graphics_State g;
  constexpr int Y_Grid = 1634, Cell_A_Row = 16;  // Temperature, Chi2, 3 of the phase, then the parameters
  guikit::Scenario run;
  run.Step("the series file chosen", [&] { return guikit::Type_Into_Chooser((scratch.path / "pbso4.seq").string()); });
  run.Step("Cell_A ticked as a curve", [] { return guikit::Click_Grid_Check(Sequential_Dialog, Y_Grid, Cell_A_Row, 1, true); });
  run.Step("OK", [] { return guikit::Click_Dialog_Button(Sequential_Dialog, "OK"); });
  run.Step("the plot drawn, then Exit", [&] { return g.curves == 1 && guikit::Click_Menu(g.window, generic_cmd::Exit); });
  run.Start();
  Generic_Graphics_Mode(s, g, -1);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(g.curves, 1);
  EXPECT_EQ(g.names[0], "Cell_A_ph1_pat1");
  ASSERT_EQ(g.points[0], 3);
  const float temperatures[] = {10.0f, 150.0f, 295.0f};
  for (int b = 0; b < 3; ++b) {
    EXPECT_FLOAT_EQ(g.at(g.x, 0, b), temperatures[b]);
    EXPECT_FLOAT_EQ(g.at(g.y, 0, b), cell_a[static_cast<std::size_t>(b)]);
    EXPECT_GT(g.at(g.e, 0, b), 0.0f);
  }
  guikit::Close_Window(guikit::Main_Window);
}
#endif
#ifdef QUORVANE_QVRN
// The series file of two segments, as a series run again in its folder
// writes it: the second with Cell_A refined as the first parameter and
// Zero as the eleventh (their codewords swapped), Biso_O3 fixed.  The
// curves follow their parameters by name through every block: Cell_A
// takes the second segment's Cell_A, not its eleventh line; Biso_O3 has
// points for the first three blocks only, and a box says so, naming a run
// of blocks by its ends (a series of hundreds of runs appended to another).
TEST(DrevantX, ACurveFollowsItsParameterByNameThroughEveryBlock) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path example =
      fs::path(QUORVANE_TESTDATA).lexically_normal().parent_path().parent_path() / "examples" / "pbso4";
  auto edit = [](std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
      EXPECT_NE(text.find(from), std::string::npos) << from;
      if (text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), to);
    }
    return text;
  };
  auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::ofstream(scratch.path / "pbso4.pcr") << edit(read(example / "pbso4.pcr"), {{"Rpa Sym Sho\n   0   1   0   0", "Rpa Sym Sho\n   0   1   0  -3"},
                                                                                 {"\n  20  0.10", "\n   3  0.10"}});
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"}) fs::copy_file(example / "pbso4.dat", scratch.path / n);
  const std::string series = "cd '" + scratch.path.string() + "' && '" + QUORVANE_QVRN + "' seq pbso4 yy 1 3 nnnnn n -temp ";
  std::ofstream(scratch.path / "first.txt") << "yy1.dat TSAMP 10\nyy2.dat TSAMP 150\nyy3.dat TSAMP 295\n";
  ASSERT_EQ(std::system((series + "first.txt > screen.txt 2>&1").c_str()), 0);
  const std::string rewritten = read(scratch.path / "pbso4.pcr");
  std::ofstream(scratch.path / "pbso4.pcr")
      << edit(rewritten, {{"   11.0  0.00000", "  111.0  0.00000"},
                                                  {"  111.00000  121.00000", "   11.00000  121.00000"},
                                                  {"261.00   271.00   281.00   291.00", "261.00   271.00   281.00     0.00"},
                                                  {"      29    !Number of refined", "      28    !Number of refined"}});
  std::ofstream(scratch.path / "second.txt") << "yy1.dat TSAMP 20\nyy2.dat TSAMP 160\nyy3.dat TSAMP 300\n";
  ASSERT_EQ(std::system((series + "second.txt > screen.txt 2>&1").c_str()), 0);
  // The values of each parameter in every block, by its name.
  auto values = [&](const std::string& name) {
    std::vector<float> v;
    std::ifstream in(scratch.path / "pbso4.seq");
    for (std::string line; std::getline(in, line);)
      if (const std::size_t at = line.find(name + " "); at != std::string::npos) v.push_back(std::stof(line.substr(at + name.size())));
    return v;
  };
  const std::vector<float> cell_a = values("Cell_A_ph1_pat1"), biso = values("Biso_O3_ph1");
  ASSERT_EQ(cell_a.size(), 6u);
  ASSERT_EQ(biso.size(), 3u);

  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  Generic_Graphics_State g;
  constexpr int Y_Grid = 1634, Cell_A_Row = 16, Biso_O3_Row = 34;  // the rows of the first block's quantities
  std::string box;
  guikit::Scenario run;
  run.Step("the series file chosen", [&] { return guikit::Type_Into_Chooser((scratch.path / "pbso4.seq").string()); });
  run.Step("Cell_A ticked as a curve", [] { return guikit::Click_Grid_Check(Sequential_Dialog, Y_Grid, Cell_A_Row, 1, true); });
  run.Step("Biso_O3 ticked as a curve", [] { return guikit::Click_Grid_Check(Sequential_Dialog, Y_Grid, Biso_O3_Row, 1, true); });
  run.Step("OK", [] { return guikit::Click_Dialog_Button(Sequential_Dialog, "OK"); });
  run.Step("the box of the blocks without Biso_O3", [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (QLabel* l : modal->findChildren<QLabel*>()) box += l->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("the plot drawn, then Exit", [&] { return g.curves == 2 && guikit::Click_Menu(g.window, generic_cmd::Exit); });
  run.Start();
  Generic_Graphics_Mode(s, g, -1);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(g.curves, 2);
  EXPECT_EQ(g.names[0], "Cell_A_ph1_pat1");
  EXPECT_EQ(g.names[1], "Biso_O3_ph1");
  ASSERT_EQ(g.points[0], 6);
  ASSERT_EQ(g.points[1], 3);
  const float temperatures[] = {10.0f, 150.0f, 295.0f, 20.0f, 160.0f, 300.0f};
  for (int b = 0; b < 6; ++b) {
    EXPECT_FLOAT_EQ(g.at(g.x, 0, b), temperatures[b]);
    EXPECT_FLOAT_EQ(g.at(g.y, 0, b), cell_a[static_cast<std::size_t>(b)]) << b;
  }
  for (int b = 0; b < 3; ++b) {
    EXPECT_FLOAT_EQ(g.at(g.x, 1, b), temperatures[b]);
    EXPECT_FLOAT_EQ(g.at(g.y, 1, b), biso[static_cast<std::size_t>(b)]) << b;
  }
  EXPECT_NE(box.find("Biso_O3_ph1: no point for blocks 4 to 6 of the file, which do not hold it"), std::string::npos) << box;
  guikit::Close_Window(guikit::Main_Window);
}
#endif
// The peaks marked for trovik on a profile file with an excluded region
// (the bundled corundum profile with 40 to 48 degrees left out, where three
// of its reflections lie), picked with the mouse: Calculations > Peak
// detection > Enable, then Auto detection and Satellites detection with the
// settings dialog's OK.  Each search marks peaks outside the region and
// none inside it.
TEST(DrevantX, PeakMarkingLeavesTheExcludedRegionsUnmarked) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/corundum.prf");
  std::string prf((std::istreambuf_iterator<char>(in)), {});
  const std::string none = "\n       0\n";
  ASSERT_EQ(prf.rfind(none), prf.size() - none.size());
  prf.replace(prf.size() - none.size(), none.size(), "\n       1\n   40.00   48.00\n");
  std::ofstream("corundum.prf") << prf;
  auto st = Started_Without_Preferences();
  Plotter_State& s = *st;
  s.prefs.confirm_exit = false;
  std::vector<std::vector<float>> marked;  // the positions each search marked
  auto search = [&](int command) {
    return [&s, command] { return s.nperfiles == 1 && guikit::Click_Menu(guikit::Main_Window, command); };
  };
  auto settings_ok = [&] {
    if (!guikit::Click_Modal_Button("OK")) return false;
    marked.emplace_back();
    return true;
  };
  auto kept = [&] {
    if (QApplication::activeModalWidget() || marked.empty()) return false;
    for (const Detected_Peak& p : s.Detected_Peaks) marked.back().push_back(p.position);
    return true;
  };
  guikit::Scenario run;
  run.Step("the PRF button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open_Prf); });
  run.Step("the file chosen", [&] { return guikit::Type_Into_Chooser((scratch.path / "corundum.prf").string()); });
  run.Step("Peak detection > Enable", search(cmd::Peaks_Enable));
  run.Step("Peak detection > Auto detection", search(cmd::Peaks_Auto));
  run.Step("its settings' OK", settings_ok);
  run.Step("the peaks marked", kept);
  run.Step("Peak detection > Satellites detection", search(cmd::Peaks_Satellites));
  run.Step("its settings' OK", settings_ok);
  run.Step("the peaks marked, then Exit", [&] {
    return kept() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
  });
  run.Start();
  Plotter_Event_Loop(s);
  ASSERT_TRUE(run.Done()) << run.Report();
  ASSERT_EQ(marked.size(), 2u);
  ASSERT_EQ(s.record(1).nexcl, 1);
  for (std::size_t k = 0; k < marked.size(); ++k) {
    std::string positions;
    bool outside = false;
    for (float x : marked[k]) {
      positions += " " + std::to_string(x);
      EXPECT_FALSE(x >= 40.0f && x <= 48.0f) << "search " << k << " marked " << x;
      outside = outside || x < 40.0f || x > 48.0f;
    }
    if (k == 0) {
      EXPECT_TRUE(outside) << "the auto detection marked:" << positions;
    }
  }
  guikit::Close_Window(guikit::Main_Window);
}

// File > Drevant Generic Graphs, then the main window's close button (or
// its toolbar's Exit) pressed while that window is open: the question of
// the exit comes at once ("Are you sure?"), and Yes ends the program (the
// press was ignored, and a second one after closing the Generic Graphics
// window asked).
TEST(DrevantX, TheMainWindowsCloseWhileGenericGraphicsIsOpenAsksOnceAndEnds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  for (const bool close_button : {true, false}) {
    SCOPED_TRACE(close_button ? "the close button" : "Exit");
    Scratch scratch;
    auto st = Started_Without_Preferences();
    Plotter_State& s = *st;
    s.prefs.confirm_exit = true;
    std::vector<std::string> questions;
    bool second_press = false;
    QObject watch;  // its pending timer goes with the case
    auto press = [close_button] {
      if (close_button)
        guikit::Qt_Window(guikit::Main_Window)->close();
      else
        guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit);
    };
    guikit::Scenario run;
    run.Step("File > Drevant Generic Graphs", [] { return guikit::Click_Command(guikit::Main_Window, cmd::Generic_Graphs); });
    run.Step("the press, once the window is open", [&] {
      QWidget* generic = guikit::Qt_Window(guikit::Window_Titled("Generic Graphics on Drevant"));
      if (!generic || !generic->isVisible()) return false;
      press();
      // A program still there ten seconds later (without a question, or
      // after its answer) waited for a second press: it gets one after the
      // Generic Graphics window is closed.
      QTimer::singleShot(10000, &watch, [&] {
        second_press = true;
        if (QWidget* g = guikit::Qt_Window(guikit::Window_Titled("Generic Graphics on Drevant"))) g->close();
        QTimer::singleShot(200, &watch, press);
      });
      return true;
    });
    run.Step("Yes to the question", [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return false;
      questions.push_back(box->text().toStdString());
      return guikit::Click_Modal_Button("Yes");
    });
    run.Start();
    Plotter_Event_Loop(s);
    ASSERT_TRUE(run.Done()) << run.Report();
    EXPECT_FALSE(second_press) << "the program waited for a second press";
    EXPECT_EQ(questions, std::vector<std::string>{"Are you sure?"});
    EXPECT_EQ(guikit::Window_Titled("Generic Graphics on Drevant"), 0);
    guikit::Close_Window(guikit::Main_Window);
  }
}

}  // namespace
}  // namespace plotter
