// The simulated-annealing road of tolvex under a private X server
// (run_with_xvfb), with real mouse and key events.  The bundled rigid-body
// powder file given the annealing choice, its options, and two range
// limits whose count is typed on the keyboard: the file saved is one the
// console engine reads and runs on a file of intensities, and a second OK
// of the same choice changes nothing.  A profile-matching file given the
// choice holds what the box says; the powder kind chosen again puts back
// what the choice changed, twice in a row, ties between parameters
// included.  An annealing file opened and saved through its
// dialogs keeps the values the user did not touch (Rmua, Ioc).  The
// options dialog's Help shows its page.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that these headers bring in.
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "engine/console/console_run_test.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "editor/qt/qt_started_test.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::Read_Text;
using testing::Click_Radio;
using testing::Started_With;
using testing::Type_Into_Field;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The line after the comment line that begins with `head`.
std::string Line_Under(const std::string& text, const std::string& head) {
  const std::vector<std::string> ls = Lines(text);
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) return ls[i + 1];
  return "(no line " + head + ")";
}


// The entry `text` of a grid cell's drop-down list chosen with the mouse.
bool Pick_Grid_Entry(int dialog, int grid, int row, int column, const std::string& text) {
  auto* table = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialog, grid));
  if (!table || !table->isVisible() || row > table->rowCount()) return false;
  auto* box = qobject_cast<QComboBox*>(table->cellWidget(row - 1, column - 1));
  if (!box || !box->isEnabled()) return false;
  const int entry = box->findText(QString::fromStdString(text), Qt::MatchStartsWith);
  if (entry < 0) return false;
  if (box->currentIndex() == entry) return true;
  table->scrollTo(table->model()->index(row - 1, column - 1));
  QAbstractItemView* view = box->view();
  if (!view->isVisible()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  if (!guikit::Wait_For_State([view] { return view->isVisible(); })) return false;
  const QModelIndex index = view->model()->index(entry, box->modelColumn(), view->rootIndex());
  view->scrollTo(index);
  // The least time the toolkit asks for before the list takes a click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPoint at = view->visualRect(index).center();
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  return box->currentIndex() == entry;
}

QMessageBox* Shown_Box() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}

bool Shown(int dialog) {
  QWidget* d = guikit::Qt_Dialog(dialog);
  return d && d->isVisible();
}

// The field of a control-file line under the comment line that begins with
// `head` (from 0).
std::string Field_Under(const std::string& text, const std::string& head, std::size_t field) {
  std::istringstream in(Line_Under(text, head));
  std::string word;
  for (std::size_t k = 0; k <= field && in >> word; ++k) {
  }
  return word;
}

// General, the radio of `kind` clicked, OK, and the box that follows read
// into `box_text` and closed when `box_text` is given.
void Choice_Steps(guikit::Scenario& run, int kind, std::string* box_text) {
  run.Step("General", [] {
    return !Shown(dialogs::General_Dialog_Id) && guikit::Click_Dialog_Button(cmd::Main_Dialog, "General");
  });
  run.Step("the kind of calculation", [kind] { return Click_Radio(dialogs::General_Dialog_Id, kind); });
  run.Step("General's OK", [] { return guikit::Click_Dialog_Button(dialogs::General_Dialog_Id, "OK"); });
  if (box_text)
    run.Step("the box read and closed", [box_text] {
      QMessageBox* box = Shown_Box();
      if (!box) return false;
      *box_text = box->text().toStdString();
      return guikit::Click_Modal_Button("OK");
    });
}

// One session of the editor on `code`.pcr of the current folder: `steps`
// once the document is open, then Save and Exit.
void Edit_And_Save(const std::string& code, const std::function<void(guikit::Scenario&)>& steps) {
  auto ed = Started_With(code);
  guikit::Scenario run;
  run.Step("the document open", [&] { return !ed->Doc.Current_Code.empty() && ed->Doc.Known_File_Stamp.size > 0; });
  steps(run);
  run.Step("Save", [] {
    return !Shown(dialogs::General_Dialog_Id) && !Shown(dialogs::Restraints_Dialog_Id) && !Shown_Box() &&
           guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("Exit", [&] { return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
}

// The steps of the annealing options: a short search, one solution kept,
// a seed of eight digits.
void Options_Steps(guikit::Scenario& run) {
  using namespace dialogs::annealing;
  const std::pair<int, const char*> typed[] = {{Field_T_Ini, "20"},   {Field_Anneal, "0.9"}, {Spin_NumTemps, "20"},
                                               {Field_Accept, "0.1"}, {Spin_NCyclM, "20"},   {Spin_Nsolu, "2"},
                                               {Spin_Seed, "20260101"}};
  for (const auto& [field, text] : typed)
    run.Step(std::string("the option ") + std::to_string(field) + " typed",
             [field, text] { return Type_Into_Field(dialogs::Annealing_Dialog_Id, field, text); });
  run.Step("the options' OK", [] { return guikit::Click_Dialog_Button(dialogs::Annealing_Dialog_Id, "OK"); });
}

// The bundled rigid-body file (Pb and the sulphate as a rigid body, a
// powder pattern): General, the annealing choice, its options, OK; the box
// that says what was set; Box/Restraints, "2" typed into the count of range
// limits and Tab (the grid then has its two rows), x and z of Pb chosen with
// the mouse and their boxes typed; Save.  The file saved is one of
// integrated intensities, and the console engine runs it on a file of
// intensities of PbSO4 under the name the box gave.
TEST(TolvexAnnealingX, TheAnnealingChoiceSavesAFileTheEngineRuns) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  fs::copy_file(testing::Source_Root() / "examples" / "pbso4" / "pbso4_rigid.pcr", runs / "rigid.pcr");
  fs::current_path(runs);
  auto ed = Started_With("rigid");
  std::string box_text;
  int rows_after_typing = 0;
  std::vector<std::string> offered;
  guikit::Scenario run;
  run.Step("General", [&] {
    return !ed->Doc.Current_Code.empty() && guikit::Click_Dialog_Button(cmd::Main_Dialog, "General");
  });
  run.Step("the annealing choice", [] { return Click_Radio(dialogs::General_Dialog_Id, dialogs::general::Radio_Annealing); });
  run.Step("S.A. Options", [] { return guikit::Click_Dialog_Button(dialogs::General_Dialog_Id, "S.A. Options"); });
  Options_Steps(run);
  run.Step("General's OK", [] {
    return !Shown(dialogs::Annealing_Dialog_Id) && guikit::Click_Dialog_Button(dialogs::General_Dialog_Id, "OK");
  });
  run.Step("the box read and closed", [&] {
    QMessageBox* box = Shown_Box();
    if (!box) return false;
    box_text = box->text().toStdString();
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("Box/Restraints", [] {
    return !Shown_Box() && !Shown(dialogs::General_Dialog_Id) &&
           guikit::Click_Dialog_Button(cmd::Main_Dialog, "Box/Restraints");
  });
  run.Step("2 typed into the count of range limits, then Tab", [] {
    return Type_Into_Field(dialogs::Restraints_Dialog_Id, dialogs::restraints::Spin_Limits, "2");
  });
  run.Step("the grid has two rows", [&] {
    auto* table = qobject_cast<QTableWidget*>(
        guikit::Qt_Field(dialogs::Restraints_Dialog_Id, dialogs::restraints::Grid_Limits));
    if (!table) return false;
    rows_after_typing = table->rowCount();
    if (auto* list = rows_after_typing > 0 ? qobject_cast<QComboBox*>(table->cellWidget(0, 0)) : nullptr)
      for (int k = 0; k < list->count(); ++k) offered.push_back(list->itemText(k).trimmed().toStdString());
    return true;
  });
  const int grid = dialogs::restraints::Grid_Limits, dialog = dialogs::Restraints_Dialog_Id;
  for (int row : {1, 2}) {
    run.Step("the parameter of row " + std::to_string(row),
             [=] { return Pick_Grid_Entry(dialog, grid, row, 1, row == 1 ? "X_Pb" : "Z_Pb"); });
    run.Step("its low limit", [=] { return guikit::Type_Into_Grid(dialog, grid, row, 2, "0"); });
    run.Step("its high limit", [=] { return guikit::Type_Into_Grid(dialog, grid, row, 3, "1"); });
    run.Step("its step", [=] { return guikit::Type_Into_Grid(dialog, grid, row, 4, "0.1"); });
    run.Step("its periodic box", [=] { return guikit::Click_Grid_Check(dialog, grid, row, 5, true); });
  }
  run.Step("the restraints' OK", [] { return guikit::Click_Dialog_Button(dialogs::Restraints_Dialog_Id, "OK"); });
  run.Step("Save", [] {
    return !Shown(dialogs::Restraints_Dialog_Id) && !Shown_Box() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("Exit", [&] { return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(rows_after_typing, 2);
  // The parameters a limit is offered for: the atoms', not those of the
  // zero and background lines the file no longer holds.
  std::string list;
  for (const std::string& o : offered) list += o + " ";
  EXPECT_NE(list.find("X_Pb"), std::string::npos) << list;
  for (const char* dropped : {"Zero", "Bck"}) EXPECT_EQ(list.find(dropped), std::string::npos) << list;
  EXPECT_NE(box_text.find("the data file of pattern 1 to rigid1_cltr.int (it was pbso4.dat)"), std::string::npos)
      << box_text;
  // The way to the limits as the buttons the user has just pressed read.
  EXPECT_NE(box_text.find("(Box/Restraints > Range Limits)"), std::string::npos) << box_text;
  const std::string saved = Read_Text(runs / "rigid.pcr");
  EXPECT_EQ(Line_Under(saved, "!File names of data"), "rigid1_cltr.int");
  EXPECT_EQ(saved.find("Lambda1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("! Limits for selected parameters (+ steps & BoundCond for SA):"), std::string::npos) << saved;
  // The seed typed in full (its field was cut at 1000000: 202601).
  EXPECT_EQ(Field_Under(saved, "! T_ini", 6), "20260101") << saved;
  // The intensities under the name the box gave.
  fs::copy_file(testing::Source_Root() / "engine" / "job" / "testdata" / "pbso4_sim.int", runs / "rigid1_cltr.int");
  // A second OK of the same choice, in a later session, changes nothing
  // (it gave the pattern Npr 0, dropped the cell's codes and moved the
  // numbers, the limits' among them).
  Edit_And_Save("rigid", [](guikit::Scenario& again) {
    Choice_Steps(again, dialogs::general::Radio_Annealing, nullptr);
  });
  EXPECT_EQ(Read_Text(runs / "rigid.pcr"), saved);
  // The engine's run.
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(runs.string() + "/", {"rigid"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("BEST CONFIGURATIONS FOUND BY Simulated Annealing"), std::string::npos) << o.screen;
}

// The profile matching of the user's guide after its run (Jbt 2, Irf 2,
// the zero, the background, the widths and the cell refined) given the
// annealing choice: the file saved holds what the box says, Int 1, Irf 4 and
// a phase of atoms (it kept Irf 2 and Jbt 2, which the engine does not
// anneal, and the codes of the lines it dropped: a count of 7 where
// nothing refined 1 to 4), no codes (the cell's, a refinement's, were
// kept), and the pattern and run flags the engine reads back (Npr 0,
// Dum 0); a second OK of the same choice changes nothing.
TEST(TolvexAnnealingX, AProfileMatchingFileGivenTheAnnealingChoiceHoldsWhatTheBoxSays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_pm.pcr", runs / "pm.pcr");
  // The intensities its run wrote (Jvi 11).
  fs::copy_file(testing::Source_Root() / "engine" / "job" / "testdata" / "pbso4_sim.int", runs / "pm1_cltr.int");
  fs::current_path(runs);
  std::string box_text;
  Edit_And_Save("pm", [&](guikit::Scenario& run) {
    Choice_Steps(run, dialogs::general::Radio_Annealing, &box_text);
  });
  const std::string saved = Read_Text(runs / "pm.pcr");
  EXPECT_NE(box_text.find("Irf 4"), std::string::npos) << box_text;
  EXPECT_NE(box_text.find("Jbt 0 on the profile-matching phase 1"), std::string::npos) << box_text;
  EXPECT_EQ(Field_Under(saved, "!Nph Dum Ias Nre Cry", 4), "3") << saved;  // Cry
  EXPECT_EQ(Field_Under(saved, "!Nph Dum Ias Nre Cry", 1), "0") << saved;  // Dum
  EXPECT_EQ(Field_Under(saved, "!Job Npr", 1), "0") << saved;              // Npr
  EXPECT_EQ(Field_Under(saved, "!Job Npr", 13), "1") << saved;             // Int
  EXPECT_EQ(Field_Under(saved, "!Nat Dis Ang Jbt", 3), "0") << saved;      // Jbt
  EXPECT_EQ(Field_Under(saved, "!Irf Npr", 0), "4") << saved;              // Irf
  EXPECT_NE(saved.find("       0    !Number of refined parameters"), std::string::npos) << saved;
  // The codes of the cell: the line after its values.
  const std::string cell = Line_Under(saved, "!     a          b         c");
  EXPECT_EQ(Line_Under(saved, cell), "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000") << saved;
  EXPECT_EQ(saved.find("Zero"), std::string::npos) << saved;
  Edit_And_Save("pm", [](guikit::Scenario& run) { Choice_Steps(run, dialogs::general::Radio_Annealing, nullptr); });
  EXPECT_EQ(Read_Text(runs / "pm.pcr"), saved);
}

// The bundled rigid-body powder file given the annealing choice, then the
// powder kind again, in one session: the file saved is the one a plain
// save writes (the choice had set the profile values it does not hold to 0
// and the powder kind left them so, and left Int 1).
TEST(TolvexAnnealingX, ThePowderKindChosenAgainPutsBackWhatTheAnnealingChoiceChanged) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  for (const char* code : {"plain", "undone"})
    fs::copy_file(testing::Source_Root() / "examples" / "pbso4" / "pbso4_rigid.pcr", runs / (std::string(code) + ".pcr"));
  fs::current_path(runs);
  Edit_And_Save("plain", [](guikit::Scenario&) {});
  std::string told;
  Edit_And_Save("undone", [&told](guikit::Scenario& run) {
    Choice_Steps(run, dialogs::general::Radio_Annealing, &told);
    Choice_Steps(run, dialogs::general::Radio_Powder, nullptr);
  });
  EXPECT_NE(told.find("Choosing the powder profile again puts back what was changed."), std::string::npos) << told;
  EXPECT_EQ(Read_Text(runs / "undone.pcr"), Read_Text(runs / "plain.pcr"));
}

// The bundled PbSO4 file with a second phase, a copy of the first whose
// widths U, V, W, X and Y are tied to the first's (their codes the same
// numbers) and whose other parameters are fixed.
std::string Two_Phases_Tied_Widths(const std::string& text) {
  const std::string phase_start = "!-------------------------------------------------------------------------------\n!  Data for PHASE";
  const std::size_t at = text.find(phase_start);
  std::string phase = text.substr(at);
  for (const char* code : {"141.00     0.00   151.00   161.00", "171.00     0.00   181.00   191.00",
                           "201.00     0.00   211.00   221.00", "231.00     0.00   241.00   251.00",
                           "261.00   271.00   281.00   291.00"})
    phase.replace(phase.find(code), 33, "  0.00     0.00     0.00     0.00");
  phase.replace(phase.find("       51.00      0.000"), 23, "        0.00      0.000");
  phase.replace(phase.find("  111.00000  121.00000  131.00000"), 33, "    0.00000    0.00000    0.00000");
  phase.replace(phase.find("PHASE number:   1"), 17, "PHASE number:   2");
  std::string two = text + phase;
  two.replace(two.find("!Nph Dum Ias Nre Cry Opt Aut\n   1"), 33, "!Nph Dum Ias Nre Cry Opt Aut\n   2");
  return two;
}

// A profile-matching file, a Rietveld file and one whose two phases share
// their widths: in one session the annealing choice, the powder kind, the
// annealing choice and the powder kind again, then Save.  The file is the
// one opened, byte for byte: the values, the codes and the ties come back.
TEST(TolvexAnnealingX, TheAnnealingChoiceUndoneTwiceLeavesTheFileAsItWas) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  const std::string pbso4 = Read_Text(runs / "pbso4.pcr");
  const struct {
    const char* code;
    std::string text;
  } files[] = {{"pm", Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_pm.pcr")},
               {"rietveld", pbso4},
               {"tied", Two_Phases_Tied_Widths(pbso4)}};
  fs::current_path(runs);
  for (const auto& f : files) {
    SCOPED_TRACE(f.code);
    std::ofstream(runs / (std::string(f.code) + ".pcr"), std::ios::binary) << f.text;
    std::string told;
    Edit_And_Save(f.code, [&told](guikit::Scenario& run) {
      for (int round = 0; round < 2; ++round) {
        Choice_Steps(run, dialogs::general::Radio_Annealing, &told);
        Choice_Steps(run, dialogs::general::Radio_Powder, nullptr);
      }
    });
    EXPECT_EQ(Read_Text(runs / (std::string(f.code) + ".pcr")), f.text);
  }
  // A save between the choice and its undo closes the numbers up over the
  // codes the choice cleared: the codes put back are numbered anew, the
  // widths of the two phases still under one number each (29 parameters,
  // not 34).  The headings follow the layout back.
  std::string told, between;
  Edit_And_Save("tied", [&](guikit::Scenario& run) {
    Choice_Steps(run, dialogs::general::Radio_Annealing, &told);
    run.Step("Save between", [] { return !Shown_Box() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save); });
    run.Step("the file saved", [&] {
      between = Read_Text(runs / "tied.pcr");
      return between != files[2].text;
    });
    Choice_Steps(run, dialogs::general::Radio_Powder, nullptr);
  });
  // The file of intensities has their headings, not the profile's.
  EXPECT_NE(between.find("!  Scale Factors"), std::string::npos) << between;
  EXPECT_EQ(between.find("!  Scale        Shape1"), std::string::npos) << between;
  const std::string saved = Read_Text(runs / "tied.pcr");
  EXPECT_NE(saved.find("      29    !Number of refined parameters"), std::string::npos) << saved;
  // The headings are the powder model's again (those of the intensities'
  // lines stood above the profile lines), and under the widths' heading
  // the two phases' codes are the same.
  for (const char* gone : {"!  Scale Factors", "!  Extinction Parameters", "! Ext1", "! x-Lambda/2"})
    EXPECT_EQ(saved.find(gone), std::string::npos) << gone << "\n" << saved;
  const std::string widths = "!       U         V          W";
  const std::size_t first = saved.find(widths), second = saved.find(widths, first + 1);
  ASSERT_NE(second, std::string::npos) << saved;
  auto codes = [&](std::size_t at) {
    const std::string part = saved.substr(at);
    return Line_Under(part, Line_Under(part, widths));
  };
  EXPECT_EQ(codes(second), codes(first)) << saved;
}

// An annealing file of the engine's tests (integrated intensities, Rmua 0,
// Ioc 0) opened; General, S.A. Options, its Help (the help page beside the
// program, shown by the browser of the settings), OK, General's OK, Save.
// The saved file keeps Rmua and Ioc as they were (the run's own values, 1,
// were written back), and the engine runs it.
TEST(TolvexAnnealingX, AnUneditedAnnealingFileKeepsItsValuesAndTheOptionsHaveTheirHelp) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  const fs::path job = testing::Source_Root() / "engine" / "job" / "testdata";
  fs::copy_file(job / "pbso4_sa.pcr", runs / "sa.pcr");
  fs::copy_file(job / "pbso4_sim.int", runs / "pbso4_sim.int");
  const std::string original = Read_Text(runs / "sa.pcr");
  // The help pages beside the program (no suite folder named), shown by a
  // browser that notes the page it was given.
  unsetenv("QUORVANE");
  const fs::path browser = scratch.path / "browser", shown = scratch.path / "shown.txt";
  std::ofstream(browser) << "#!/bin/sh\necho \"$1\" > " << shown.string() << "\n";
  fs::permissions(browser, fs::perms::owner_all);
  fs::create_directories(scratch.path / ".zxq");
  std::ofstream(scratch.path / ".zxq" / "tolvex.set") << "! Browser for Linux version\n  Browser = " << browser.string()
                                                       << "\n";
  fs::current_path(runs);
  auto ed = Started_With("sa");
  guikit::Scenario run;
  run.Step("General", [&] {
    return !ed->Doc.Current_Code.empty() && guikit::Click_Dialog_Button(cmd::Main_Dialog, "General");
  });
  run.Step("S.A. Options", [] { return guikit::Click_Dialog_Button(dialogs::General_Dialog_Id, "S.A. Options"); });
  run.Step("its Help", [] { return guikit::Click_Dialog_Button(dialogs::Annealing_Dialog_Id, "Help"); });
  run.Step("the page shown, then the options' OK", [&] {
    if (Shown_Box()) return false;
    return fs::exists(shown) && guikit::Click_Dialog_Button(dialogs::Annealing_Dialog_Id, "OK");
  });
  run.Step("General's OK", [] {
    return !Shown(dialogs::Annealing_Dialog_Id) && guikit::Click_Dialog_Button(dialogs::General_Dialog_Id, "OK");
  });
  run.Step("Save", [] {
    return !Shown(dialogs::General_Dialog_Id) && !Shown_Box() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  // The file asked for a .new copy (Pcr 2): the save says it writes Pcr 1.
  std::string saved_box;
  run.Step("the box of the save, then Exit", [&] {
    if (QMessageBox* box = Shown_Box()) {
      saved_box = box->text().toStdString();
      guikit::Click_Modal_Button("OK");
      return false;
    }
    return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_NE(saved_box.find("is saved with Pcr = 1 (the model had 2)"), std::string::npos) << saved_box;
  std::string page = Read_Text(shown);
  while (!page.empty() && page.back() == '\n') page.pop_back();
  EXPECT_EQ(page, (fs::path(guikit::Program_Folder()) / "tolvex_htman" / "dialog_simann.htm").string());
  EXPECT_NE(Read_Text(page).find("<title>Simulated Annealing Options</title>"), std::string::npos);
  const std::string saved = Read_Text(runs / "sa.pcr");
  const std::string pr = "! Pr1    Pr2    Pr3   Brind.   Rmua", out = "!Ipr Ppl Ioc";
  EXPECT_EQ(Field_Under(saved, pr, 4), Field_Under(original, pr, 4)) << saved;  // Rmua
  EXPECT_EQ(Field_Under(saved, out, 2), Field_Under(original, out, 2)) << saved;  // Ioc
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(runs.string() + "/", {"sa"});
  EXPECT_EQ(o.status, 0) << o.screen;
}

}  // namespace
}  // namespace editor
