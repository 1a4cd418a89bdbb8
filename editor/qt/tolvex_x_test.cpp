// Tolvex as a user meets it, on the Qt backend under a private X server
// (run_with_xvfb): the program's own start and event loop run while real
// mouse and key events open the bundled PbSO4 control file through the
// toolbar and the file dialog, view it in the text window and close that
// window, open the Patterns dialog from the main dialog and cancel it, and
// leave through the toolbar; the main dialog is then compared with a golden
// image.  A CIF converted after a refined control file was open is saved
// without that file's header; a calculation made in the template after a
// cancelled import asks for a name of its own.  The strain page's quartic
// form, chosen with the mouse for each Laue class and typed key by key,
// reaches the file that the console engine then runs.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that these headers bring in.
#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/size_strain_page.h"
#include "engine/console/console_run_test.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QWidget>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/template_dialog.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "engine/model/flag_codes.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first part of the main window's status line: the control file's code.
std::string Status_Code() {
  QWidget* frame = guikit::Qt_Window(guikit::Main_Window);
  QLabel* part = frame ? frame->findChild<QLabel*>("part1") : nullptr;
  return part ? part->text().trimmed().toStdString() : std::string();
}

// The open file dialog, nullptr when none is shown.
QFileDialog* Shown_Chooser() {
  auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  return chooser && chooser->isVisible() ? chooser : nullptr;
}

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

// The refined PbSO4 example open; Conversions > CIF -> PCR left with Escape
// in its file dialog opens the template on the open model; OK and Save then
// ask for a name (the file read is not rewritten as a calculation job); the
// status line names no file between and the file saved after.
TEST(TolvexX, ACalculationAfterACancelledImportIsSavedUnderANameOfItsOwn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  const std::string before = Read_Text(runs / "pbso4.pcr");
  auto ed = Fresh_Editor();
  bool asked = false;
  std::string status_after_template = "not seen", status_after_save;
  guikit::Scenario run;
  run.Step("the Open button of the toolbar", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
  run.Step("the example chosen", [&] { return guikit::Type_Into_Chooser((runs / "pbso4.pcr").string()); });
  run.Step("Conversions > CIF -> PCR", [&] {
    return !ed->Doc.Current_Code.empty() && guikit::Click_Menu(guikit::Main_Window, cmd::Cif_To_Pcr);
  });
  run.Step("Escape in its file dialog", [] {
    QFileDialog* chooser = Shown_Chooser();
    if (!chooser) return false;
    QTest::keyClick(chooser, Qt::Key_Escape);
    return true;
  });
  run.Step("OK in the template", [] { return guikit::Click_Dialog_Button(dialogs::Template_Dialog_Id, "OK"); });
  run.Step("Save", [&] {
    QWidget* d = guikit::Qt_Dialog(dialogs::Template_Dialog_Id);
    if (d && d->isVisible()) return false;
    status_after_template = Status_Code();
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("a name asked for the calculation", [&] {
    // Written without a question, the example is a calculation job now.
    if (Read_Text(runs / "pbso4.pcr") != before) return true;
    if (!Shown_Chooser() || !guikit::Type_Into_Chooser((runs / "calc.pcr").string())) return false;
    asked = true;
    return true;
  });
  run.Step("Exit", [&] {
    if (Shown_Chooser() || (asked && !fs::exists(runs / "calc.pcr"))) return false;
    status_after_save = Status_Code();
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_TRUE(asked);
  EXPECT_EQ(Read_Text(runs / "pbso4.pcr"), before);
  EXPECT_EQ(ed->Doc.Current_Code, (runs / "calc").string());
  EXPECT_EQ(status_after_template, "");
  EXPECT_EQ(status_after_save, (runs / "calc").string());
  EXPECT_EQ(ed->rc.Model.pattern(1).Job, engine::model::job::X_Ray_Calculation);
  EXPECT_TRUE(fs::exists(runs / "calc.pcr"));
}

// The value of the atom line `label` in column `column` (from 1, after
// the label) of a control file's text, and the codes line under it.
std::vector<std::string> Atom_Lines(const std::string& pcr, const std::string& label) {
  std::istringstream in(pcr);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(label + " ", 0) == 0) {
      std::string codes;
      std::getline(in, codes);
      return {line, codes};
    }
  return {};
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

bool Shown_Dialog(int id) {
  QWidget* d = guikit::Qt_Dialog(id);
  return d && d->isVisible();
}

// The steps of Refinement > Atoms, the boxes of `clicks` set with the mouse
// (O3 is the fifth atom, its occupancy's box the twelfth column; Pb's x box
// the fourth), OK of the atoms page and of the refinement dialog.
struct Box_Click {
  const char* name;
  int row, column;
  bool ticked;
};
void Atom_Box_Steps(guikit::Scenario& run, std::function<bool()> ready, const std::vector<Box_Click>& clicks) {
  const int atoms = dialogs::Atoms_Dialog_Id, refinement = dialogs::Refinement_Dialog_Id;
  run.Step("Refinement", [ready] { return ready() && guikit::Click_Dialog_Button(cmd::Main_Dialog, "Refinement"); });
  run.Step("Atoms", [=] { return guikit::Click_Dialog_Button(refinement, "Atoms"); });
  for (const Box_Click& c : clicks)
    run.Step(c.name, [=] { return guikit::Click_Grid_Check(atoms, dialogs::atoms::Grid_Atoms, c.row, c.column, c.ticked); });
  run.Step("OK of the atoms page", [=] { return guikit::Click_Dialog_Button(atoms, "OK"); });
  run.Step("OK of the refinement dialog",
           [=] { return !Shown_Dialog(atoms) && guikit::Click_Dialog_Button(refinement, "OK"); });
}

// A fresh tolvex: Open of `file` through the toolbar and the file dialog,
// Refinement > Atoms with the boxes of `clicks` set with the mouse, OK, OK,
// Save, Exit; false (the steps' report printed) when a step did not come.
::testing::AssertionResult Saved_After_Atom_Boxes(const fs::path& file, const std::vector<Box_Click>& clicks) {
  auto ed = Fresh_Editor();
  guikit::Scenario run;
  run.Step("Open", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
  run.Step("the file chosen", [&] { return guikit::Type_Into_Chooser(file.string()); });
  Atom_Box_Steps(run, [] { return true; }, clicks);
  run.Step("Save", [] {
    return !Shown_Dialog(dialogs::Refinement_Dialog_Id) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("Exit", [&] { return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  if (run.Done()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << run.Report();
}

// The PbSO4 example, Refinement > Atoms: O3's occupancy ticked and Pb's x
// unticked with the mouse, OK, OK, Save.  The file saved counts the
// parameters it numbers (29 before, one more and one less) with no number
// left unused, and the console engine refines what is ticked: O3's
// occupancy moves, Pb's x stays.
TEST(TolvexX, TickedAndUntickedBoxesAreNumberedAndCountedForTheRun) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  ASSERT_TRUE(Saved_After_Atom_Boxes(runs / "pbso4.pcr",
                                     {{"O3's occupancy ticked", 5, 12, true}, {"Pb's x unticked", 1, 4, false}}));
  const std::string saved = Read_Text(runs / "pbso4.pcr");
  EXPECT_NE(saved.find("      29    !Number of refined parameters"), std::string::npos) << saved;
  const std::vector<std::string> pb = Atom_Lines(saved, "Pb"), o3 = Atom_Lines(saved, "O3");
  ASSERT_EQ(pb.size(), 2u);
  ASSERT_EQ(o3.size(), 2u);
  EXPECT_EQ(Words(pb[1]).at(0), "0.00") << pb[1];
  // Every number from 1 to 29 is carried by a code of the file.
  std::set<int> numbers;
  std::istringstream in(saved);
  for (std::string line; std::getline(in, line);)
    for (const std::string& w : Words(line)) {
      if (w.find('.') == std::string::npos || w.find_first_not_of("-0123456789.") != std::string::npos) continue;
      const double c = std::fabs(std::stod(w));
      if (c >= 10.0 && c - 10.0 * std::floor(c / 10.0) > 0.5 && c - 10.0 * std::floor(c / 10.0) < 1.5)
        numbers.insert(static_cast<int>(c / 10.0));
    }
  for (int n = 1; n <= 29; ++n) EXPECT_TRUE(numbers.count(n)) << "no code carries parameter " << n << "\n" << saved;

  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(runs.string() + "/", {"pbso4", "pbso4.dat"});
  EXPECT_EQ(o.status, 0) << o.screen;
  const std::string refined = Read_Text(runs / "pbso4.pcr");
  const std::vector<std::string> pb_after = Atom_Lines(refined, "Pb"), o3_after = Atom_Lines(refined, "O3");
  ASSERT_EQ(o3_after.size(), 2u) << refined;
  EXPECT_EQ(Words(pb_after[0]).at(2), Words(pb[0]).at(2)) << "Pb's x fixed";
  EXPECT_NE(Words(o3_after[0]).at(6), "1.00000") << "O3's occupancy refined\n" << o3_after[0];
}

// The folder a shown file chooser is in, empty when none is shown.
std::string Chooser_Folder() {
  QFileDialog* chooser = Shown_Chooser();
  return chooser ? chooser->directory().absolutePath().toStdString() : std::string();
}

// The text of the open message box, empty when none is shown.
std::string Box_Text() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box->text().toStdString() : std::string();
}

// A first start, before any settings file exists: Open starts in the
// current folder (not the filesystem's root); the example opened, Save As
// starts in its folder, and a bare name typed there lands beside it.  An
// atom's box ticked, a Save As whose file cannot be written
// (files limited to 0 bytes) keeps the document's name; Exit then asks
// before it drops the edits: Cancel stays, No leaves with the file on disk
// as the Save As left it.
TEST(TolvexX, FileDialogsStartInTheDocumentsFolderAndExitAsksBeforeDroppingEdits) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  auto ed = Fresh_Editor();
  std::string open_folder, save_folder, failed_box, code_after_failure, exit_question;
  rlimit files{};
  getrlimit(RLIMIT_FSIZE, &files);
  const rlimit none{0, files.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  guikit::Scenario run;
  run.Step("Open", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
  run.Step("the chooser's folder seen, the example chosen", [&] {
    // The folder the chooser showed first: a try whose Enter came too early
    // leaves the chooser in the folder it was browsed to.
    if (open_folder.empty()) open_folder = Chooser_Folder();
    return !open_folder.empty() && guikit::Type_Into_Chooser((runs / "pbso4.pcr").string());
  });
  run.Step("Save As", [&] { return !ed->Doc.Current_Code.empty() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save_As); });
  run.Step("a bare name typed where the chooser starts", [&] {
    // The folder the chooser showed first: a try whose Enter came too early
    // leaves the chooser in the folder it was browsed to.
    if (save_folder.empty()) save_folder = Chooser_Folder();
    return !save_folder.empty() && guikit::Type_Into_Chooser("mycopy");
  });
  Atom_Box_Steps(run, [&] { return fs::exists(runs / "mycopy.pcr") && !Shown_Chooser(); },
                 {{"O3's occupancy ticked", 5, 12, true}});
  run.Step("Save As again, its file not writable", [] {
    return !Shown_Dialog(dialogs::Refinement_Dialog_Id) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save_As);
  });
  run.Step("the name typed", [&] {
    if (!Shown_Chooser()) return false;
    setrlimit(RLIMIT_FSIZE, &none);
    return guikit::Type_Into_Chooser("other");
  });
  run.Step("the failure said", [&] {
    failed_box = Box_Text();
    if (failed_box.empty()) return false;
    setrlimit(RLIMIT_FSIZE, &files);
    return guikit::Click_Modal_Button("OK");
  });
  run.Step("Exit", [&] {
    if (!Box_Text().empty()) return false;
    code_after_failure = ed->Doc.Current_Code;
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Step("Cancel of the question", [&] {
    exit_question = Box_Text();
    return !exit_question.empty() && guikit::Click_Modal_Button("Cancel");
  });
  run.Step("Exit again", [&] { return Box_Text().empty() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Step("No", [] { return guikit::Click_Modal_Button("No"); });
  run.Start();
  Editor_Main(*ed);
  setrlimit(RLIMIT_FSIZE, &files);
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(open_folder, fs::canonical(scratch.path).string());
  EXPECT_EQ(save_folder, fs::canonical(runs).string());
  EXPECT_NE(failed_box.find("could not be written"), std::string::npos) << failed_box;
  EXPECT_EQ(code_after_failure, (runs / "mycopy").string());
  EXPECT_FALSE(fs::exists(runs / "other.pcr"));
  EXPECT_NE(exit_question.find("mycopy.pcr"), std::string::npos) << exit_question;
  EXPECT_EQ(Words(Atom_Lines(Read_Text(runs / "mycopy.pcr"), "O3").at(1)).at(4), "0.00");
}

// One Laue class of the quartic strain form: its entry in the page's list,
// the terms its grid heads (a blank heading over a locked column).
struct Laue_Case {
  int entry;
  std::vector<std::string> terms;
};

// The headings of the value columns (1, 3, 5, ...) of the quartic grid.
std::vector<std::string> Quartic_Headings() {
  auto* t = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialogs::Size_Strain_Dialog_Id, dialogs::size_strain::Grid_Quartic));
  std::vector<std::string> h;
  if (!t) return h;
  for (int c = 0; c < t->columnCount(); c += 2)
    if (!t->isColumnHidden(c)) h.push_back(t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text().toStdString() : "");
  return h;
}

// The value typed for term k of a class: small strains, distinct per class.
std::string Typed_Value(int entry, int k) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", 0.01 * k + 0.001 * entry);
  return text;
}

// The PbSO4 example, Refinement > Micro-Structure > Strain: the quartic
// form and, for each Laue class, the grid of its terms, filled key by key;
// OK (the page asks to change the formulation that would write none of
// them, and the answer is yes), Save As, the saved file opened again with
// the class and values on the page; then the console engine runs each
// saved file to its end.
TEST(TolvexX, TheStrainPageSavesTheQuarticFormOfEachLaueClass) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  namespace ss = dialogs::size_strain;
  const int page = dialogs::Size_Strain_Dialog_Id, refinement = dialogs::Refinement_Dialog_Id;
  const std::vector<Laue_Case> classes = {
      {1, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130",
           "S_103", "S_013", "S_031"}},
      {2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"}},
      {4, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}},
      {6, {"S_400", "S_004", "S_220", "S_202"}},
      {13, {"S_400", "S_004", "S_112", " "}},
      {15, {"S_400", "S_220", " ", " "}},
  };
  auto ed = Fresh_Editor();
  std::map<int, std::vector<std::string>> shown, shown_again, values_again;
  std::map<int, int> entry_again;
  std::map<int, bool> asked;
  auto shown_dialog = [](int id) {
    QWidget* d = guikit::Qt_Dialog(id);
    return d && d->isVisible();
  };
  auto file_of = [&](const Laue_Case& c) { return runs / ("strain" + std::to_string(c.entry) + ".pcr"); };
  guikit::Scenario run;
  for (const Laue_Case& c : classes) {
    const std::string n = " (class entry " + std::to_string(c.entry) + ")";
    const int count = static_cast<int>(c.terms.size());
    run.Step("Open" + n, [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
    run.Step("the example chosen" + n, [&] { return guikit::Type_Into_Chooser((runs / "pbso4.pcr").string()); });
    run.Step("Refinement" + n, [] { return guikit::Click_Dialog_Button(cmd::Main_Dialog, "Refinement"); });
    run.Step("Micro-Structure" + n, [=] { return guikit::Click_Dialog_Button(refinement, "Micro-Structure"); });
    run.Step("the quartic form" + n, [=] { return guikit::Pick_List_Entry(page, ss::List_Strain, 4); });
    run.Step("the Laue class" + n, [=] { return guikit::Pick_List_Entry(page, ss::List_Quartic, c.entry); });
    run.Step("its terms seen" + n, [&, c] {
      shown[c.entry] = Quartic_Headings();
      return true;
    });
    for (int k = 1; k <= count && c.terms[static_cast<std::size_t>(k - 1)] != " "; ++k)
      run.Step("term " + std::to_string(k) + " typed" + n,
               [=] { return guikit::Type_Into_Grid(page, ss::Grid_Quartic, 1, 2 * k - 1, Typed_Value(c.entry, k)); });
    run.Step("OK of the page" + n, [=] { return guikit::Click_Dialog_Button(page, "OK"); });
    run.Step("its question answered" + n, [&, c] {
      if (guikit::Click_Modal_Button("Yes")) {
        asked[c.entry] = true;
        return true;
      }
      return !shown_dialog(page) && !QApplication::activeModalWidget();
    });
    run.Step("OK of the refinement dialog" + n, [=] {
      return !shown_dialog(page) && guikit::Click_Dialog_Button(refinement, "OK");
    });
    run.Step("Save As" + n, [=] {
      return !shown_dialog(refinement) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save_As);
    });
    run.Step("its name" + n, [&, c] { return guikit::Type_Into_Chooser(file_of(c).string()); });
    run.Step("Open again" + n, [&, c] {
      return fs::exists(file_of(c)) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Open);
    });
    run.Step("the saved file chosen" + n, [&, c] { return guikit::Type_Into_Chooser(file_of(c).string()); });
    run.Step("Refinement again" + n, [] { return guikit::Click_Dialog_Button(cmd::Main_Dialog, "Refinement"); });
    run.Step("Micro-Structure again" + n, [=] { return guikit::Click_Dialog_Button(refinement, "Micro-Structure"); });
    run.Step("the page read back" + n, [&, c] {
      auto* t = qobject_cast<QTableWidget*>(guikit::Qt_Field(page, ss::Grid_Quartic));
      auto* laue = qobject_cast<QComboBox*>(guikit::Qt_Field(page, ss::List_Quartic));
      if (!t || !laue || !t->isVisible()) return false;
      shown_again[c.entry] = Quartic_Headings();
      entry_again[c.entry] = laue->currentIndex() + 1;
      for (int col = 0; col < t->columnCount(); col += 2)
        if (t->item(0, col) && !t->isColumnHidden(col)) values_again[c.entry].push_back(t->item(0, col)->text().trimmed().toStdString());
      return guikit::Click_Dialog_Button(page, "Cancel");
    });
    run.Step("Cancel of the refinement dialog" + n, [=] {
      return !shown_dialog(page) && guikit::Click_Dialog_Button(refinement, "Cancel");
    });
  }
  run.Step("Exit", [=] { return !shown_dialog(refinement) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const Laue_Case& c : classes) {
    SCOPED_TRACE("Laue class entry " + std::to_string(c.entry));
    EXPECT_EQ(shown[c.entry], c.terms);
    EXPECT_TRUE(asked[c.entry]);
    EXPECT_EQ(entry_again[c.entry], c.entry);
    EXPECT_EQ(shown_again[c.entry], c.terms);
    std::vector<std::string> typed;
    for (int k = 1; k <= static_cast<int>(c.terms.size()) && c.terms[static_cast<std::size_t>(k - 1)] != " "; ++k)
      typed.push_back(Typed_Value(c.entry, k) + "0");
    ASSERT_GE(values_again[c.entry].size(), typed.size());
    EXPECT_EQ(std::vector<std::string>(values_again[c.entry].begin(), values_again[c.entry].begin() + static_cast<std::ptrdiff_t>(typed.size())), typed);
    const std::string pcr = Read_Text(file_of(c));
    EXPECT_NE(pcr.find(c.terms.front()), std::string::npos) << pcr;
    const engine::console::testing::Console_Outcome o = engine::console::testing::Run_Console(
        runs.string() + "/", {"strain" + std::to_string(c.entry), "pbso4.dat"});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.screen.find("Singular matrix"), std::string::npos) << o.screen;
  }
}

// The PbSO4 example with O3's B fixed by a codeword of multiplier 0,
// 290.00, above its count of 28: Refinement > Atoms, Pb's x unticked with
// the mouse, OK, OK, Save.  The numbers close up over Pb's x and the count
// line counts the 27 refined parameters, not the fixed place, whose number
// follows them (280.00); the console engine runs the file saved.  (The
// fixed place was counted: the count line said 28 for 27 parameters and
// the run stopped on the hole.)
TEST(TolvexX, ACodeOfMultiplierZeroIsNotCountedWhenTheNumbersCloseUp) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  Scratch scratch;
  const fs::path runs = scratch.path / "runs";
  {
    std::string pcr = Read_Text(runs / "pbso4.pcr");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"                 261.00   271.00   281.00   291.00      0.00", "                 261.00   271.00   281.00   290.00      0.00"},
             {"      29    !Number of refined parameters", "      28    !Number of refined parameters"}}) {
      ASSERT_NE(pcr.find(from), std::string::npos) << from;
      pcr.replace(pcr.find(from), from.size(), to);
    }
    std::ofstream(runs / "pbso4.pcr") << pcr;
  }
  ASSERT_TRUE(Saved_After_Atom_Boxes(runs / "pbso4.pcr", {{"Pb's x unticked", 1, 4, false}}));
  const std::string saved = Read_Text(runs / "pbso4.pcr");
  EXPECT_NE(saved.find("      27    !Number of refined parameters"), std::string::npos) << saved;
  const std::vector<std::string> o3 = Atom_Lines(saved, "O3");
  ASSERT_EQ(o3.size(), 2u);
  EXPECT_EQ(Words(o3[1]), (std::vector<std::string>{"251.00", "261.00", "271.00", "280.00", "0.00"})) << o3[1];
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(runs.string() + "/", {"pbso4", "pbso4.dat"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
}

}  // namespace
}  // namespace editor
