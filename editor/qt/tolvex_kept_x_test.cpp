// Tolvex under a private X server (run_with_xvfb), with real mouse events:
// what the user did not change stays as the file had it.  The Refinement
// dialog shows a pattern's SHELX-like weights (Iwg 3) and an untouched OK
// keeps them and their WGHT line; a control file named on the command line
// with its folder is the file opened and saved, not the current folder's
// file of the same name.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that this header brings in.
#include "editor/dialogs/refinement_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh kit and an editor with its dialogs, started as "tolvex `arg`"
// (the document opens when its loop starts).
std::unique_ptr<Editor> Started_With(const std::string& arg) {
  guikit::Fresh_Qt_Kit();
  static char name[] = "tolvex";
  static std::string kept;
  kept = arg;
  static char* argv[] = {name, nullptr, nullptr};
  argv[1] = kept.data();
  guikit::Set_Command_Line(2, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  return ed;
}

bool Shown(int dialog) {
  QWidget* d = guikit::Qt_Dialog(dialog);
  return d && d->isVisible();
}

QMessageBox* Shown_Box() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}

// A control file given the SHELX-like weights on pattern 1: Iwg 3 on its
// flag line and, in the place the writer puts it (after the comment line
// that follows the flag lines), the WGHT line.
std::string With_Shelx_Weights(const std::string& text, const std::string& wght) {
  std::istringstream in(text);
  std::string out, line;
  bool flags_next = false, pattern_seen = false, inserted = false;
  while (std::getline(in, line)) {
    if (flags_next) {
      // Iwg is the seventh field of the flag line, in columns 25 to 28.
      line.replace(24, 4, "   3");
      flags_next = false;
      pattern_seen = true;
    } else if (line.rfind("!Job Npr", 0) == 0) {
      flags_next = true;
    } else if (pattern_seen && !inserted && line == "!") {
      out += line + "\n" + wght + "\n";
      inserted = true;
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// One session of the editor on `code`.pcr of the current folder: `steps`
// (the document open), then Save and Exit.
void Edit_And_Save(const std::string& code, const std::function<void(guikit::Scenario&, Editor&)>& steps) {
  auto ed = Started_With(code);
  guikit::Scenario run;
  run.Step("the document open", [&] { return !ed->Doc.Current_Code.empty() && ed->Doc.Known_File_Stamp.size > 0; });
  if (steps) steps(run, *ed);
  run.Step("Save", [&] {
    return !Shown(dialogs::Refinement_Dialog_Id) && !Shown_Box() && guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
  });
  run.Step("Exit", [&] { return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
}

// The guide's single-crystal file (Int 1, Irf 4) and the bundled powder
// file, each with SHELX-like weights (the crystal's fixed, the powder's
// refined): Refinement shows "SHELX-like Weights" chosen, and its OK
// untouched then Save writes the file a plain Save writes, which keeps
// Iwg 3 and the WGHT line (the OK gave Iwg 0, and the save dropped the
// WGHT line).
TEST(TolvexKeptX, AnUntouchedRefinementOkKeepsTheShelxWeights) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  struct Case {
    const char* name;
    fs::path from;
    std::vector<std::string> beside;
    std::string wght;
  };
  const fs::path root = testing::Source_Root();
  const Case cases[] = {
      {"single crystal", root / "engine" / "job" / "testdata" / "sx_sim.pcr", {"sx_sim.int"},
       "WGHT    0.0282   0.3122   0.0000   0.0000   0.0000   0.3333  fixed"},
      {"powder", root / "examples" / "pbso4" / "pbso4.pcr", {},
       "WGHT    0.1000   0.0500   0.0000   0.0000   0.0000   0.3333  refine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Scratch scratch;
    const fs::path runs = scratch.path / "runs";
    for (const std::string& f : c.beside) fs::copy_file(c.from.parent_path() / f, runs / f);
    const std::string original = With_Shelx_Weights(Read_Text(c.from), c.wght);
    ASSERT_NE(original.find(c.wght), std::string::npos);
    fs::current_path(runs);
    std::ofstream(runs / "plain.pcr") << original;
    Edit_And_Save("plain", {});
    const std::string plain = Read_Text(runs / "plain.pcr");
    EXPECT_NE(plain.find(c.wght), std::string::npos) << plain;
    std::ofstream(runs / "ok.pcr") << original;
    bool shelx_chosen = false;
    Edit_And_Save("ok", [&](guikit::Scenario& run, Editor&) {
      run.Step("Refinement", [] { return guikit::Click_Dialog_Button(cmd::Main_Dialog, "Refinement"); });
      run.Step("the weighting read, then OK", [&] {
        if (!Shown(dialogs::Refinement_Dialog_Id)) return false;
        auto* radio = qobject_cast<QRadioButton*>(
            guikit::Qt_Field(dialogs::Refinement_Dialog_Id, dialogs::refinement::Radio_Shelx));
        shelx_chosen = radio && radio->isVisible() && radio->isChecked() && radio->text() == "SHELX-like Weights";
        return guikit::Click_Dialog_Button(dialogs::Refinement_Dialog_Id, "OK");
      });
    });
    EXPECT_TRUE(shelx_chosen);
    EXPECT_EQ(Read_Text(runs / "ok.pcr"), plain);
  }
}

// "tolvex <folder>/pbso4" started in another folder that holds a
// pbso4.pcr of its own (by its whole path, and by a path from the current
// folder): the document is the file named; Save rewrites it and leaves the
// current folder's file as it was (it opened and rewrote that one).
TEST(TolvexKeptX, AFileNamedWithItsFolderIsTheFileOpenedAndSaved) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole path" : "path from the current folder");
    testing::Scratch scratch("w4", "pbso4");
    const fs::path w1 = scratch.path / "w1", w4 = scratch.path / "w4";
    fs::create_directories(w1);
    // The current folder's file: the example under another title, with
    // its data file.
    const std::string named = Read_Text(w4 / "pbso4.pcr");
    const std::string others = "The current folder's own file" + named.substr(named.find('\n'));
    std::ofstream(w1 / "pbso4.pcr") << others;
    fs::copy_file(w4 / "pbso4.dat", w1 / "pbso4.dat");
    fs::current_path(w1);
    auto ed = Started_With(whole ? (w4 / "pbso4").string() : "../w4/pbso4.pcr");
    std::string title;
    guikit::Scenario run;
    run.Step("Save", [&] {
      if (ed->Doc.Known_File_Stamp.size <= 0) return false;
      title = ed->rc.Model.Title;
      return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
    });
    run.Step("Exit", [&] { return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
    run.Start();
    Editor_Main(*ed);
    ASSERT_TRUE(run.Done()) << run.Report();
    EXPECT_EQ(title.substr(0, 6), "PbSO4 ");
    EXPECT_EQ(Read_Text(w1 / "pbso4.pcr"), others);
    EXPECT_FALSE(fs::exists(w1 / "pbso4.pcr.bak"));
    // The example is not written as the editor writes it: the save shows.
    EXPECT_NE(Read_Text(w4 / "pbso4.pcr"), named);
    EXPECT_EQ(fs::current_path(), fs::canonical(w4));
  }
}

}  // namespace
}  // namespace editor
