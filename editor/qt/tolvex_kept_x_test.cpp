// Tolvex under a private X server (run_with_xvfb), with real mouse events:
// what the user did not change stays as the file had it.  The Refinement
// dialog shows a pattern's SHELX-like weights (Iwg 3) and an untouched OK
// keeps them and their WGHT line; a control file named on the command line
// with its folder is the file opened and saved, not the current folder's
// file of the same name.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that this header brings in.
#include "editor/dialogs/data_file_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/refinement_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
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
using testing::Started_With;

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
  // The box of a save that makes Pcr 1 (the single crystal asks for a .new
  // file) answered, then Exit.
  run.Step("Exit", [&] {
    if (Shown_Box()) {
      guikit::Click_Modal_Button("OK");
      return false;
    }
    return ed->Doc.Saved_Flag && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
}

// The file's inode: a save puts a new file in place.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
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
    const ino_t before = Inode(w4 / "pbso4.pcr");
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
    // The example was saved (a new file in its place), unedited as it was.
    EXPECT_NE(Inode(w4 / "pbso4.pcr"), before);
    EXPECT_EQ(Read_Text(w4 / "pbso4.pcr"), named);
    EXPECT_EQ(fs::current_path(), fs::canonical(w4));
  }
}

// A field of a dialog: enabled, and the text it shows (a line or a list).
struct Field_Seen {
  bool enabled = true;
  std::string text;
};
Field_Seen Seen(int dialog, int field) {
  QWidget* w = guikit::Qt_Field(dialog, field);
  if (!w) return {true, "(no field)"};
  auto* line = qobject_cast<QLineEdit*>(w);
  if (!line) line = w->findChild<QLineEdit*>();
  return {w->isEnabled(), line ? line->text().trimmed().toStdString() : std::string()};
}

// The user's guide's single-crystal file (Int 1 on its pattern, Irf 4 on
// its phase, Cry 0), opened: the pages of its pattern offer nothing of a
// powder profile, which its file does not hold: Patterns has no
// background or excluded regions, its data-file page no wavelengths (the
// editor showed 1.54056), range, width of a reflection or peak shape, its
// geometry page no monochromator or absorption corrections, and the
// Refinement dialog's pattern page no background, instrument or
// micro-absorption; the OKs of the pages untouched keep the file as a
// plain Save writes it.
TEST(TolvexKeptX, ASingleCrystalFileShowsNoPowderPages) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch;
  const fs::path runs = scratch.path / "runs", job = testing::Source_Root() / "engine" / "job" / "testdata";
  fs::copy_file(job / "sx_sim.int", runs / "sx_sim.int");
  for (const char* code : {"plain", "sx"}) fs::copy_file(job / "sx_sim.pcr", runs / (std::string(code) + ".pcr"));
  fs::current_path(runs);
  Edit_And_Save("plain", {});
  using namespace dialogs;
  std::map<std::string, Field_Seen> seen;
  auto look = [&seen](const char* name, int dialog, int field) { seen[name] = Seen(dialog, field); };
  Edit_And_Save("sx", [&](guikit::Scenario& run, Editor&) {
    run.Step("Patterns", [] { return guikit::Click_Dialog_Button(cmd::Main_Dialog, "Patterns"); });
    run.Step("its buttons read, then Data file/Peak shape", [&] {
      if (!Shown(Patterns_Dialog_Id)) return false;
      look("Background Type", Patterns_Dialog_Id, patterns::Button_Background);
      look("Excluded Regions", Patterns_Dialog_Id, patterns::Button_Excluded);
      return guikit::Click_Dialog_Button(Patterns_Dialog_Id, "Data file/Peak shape");
    });
    run.Step("its fields read, then OK", [&] {
      if (!Shown(Data_File_Dialog_Id)) return false;
      look("Lambda1", Data_File_Dialog_Id, data_file::Field_Lambda1);
      look("anode", Data_File_Dialog_Id, data_file::List_Anode);
      look("Theta_min", Data_File_Dialog_Id, data_file::Field_Min);
      look("Theta_max", Data_File_Dialog_Id, data_file::Field_Max);
      look("Step", Data_File_Dialog_Id, data_file::Field_Step);
      look("Wdt", Data_File_Dialog_Id, data_file::Field_Wdt);
      look("PSD", Data_File_Dialog_Id, data_file::Field_PSD);
      look("peak shape", Data_File_Dialog_Id, data_file::List_Shape);
      return guikit::Click_Dialog_Button(Data_File_Dialog_Id, "OK");
    });
    run.Step("Geometry/IRF", [] {
      return !Shown(Data_File_Dialog_Id) && guikit::Click_Dialog_Button(Patterns_Dialog_Id, "Geometry/IRF");
    });
    run.Step("its fields read, then OK", [&] {
      if (!Shown(Geometry_Dialog_Id)) return false;
      look("Cthm", Geometry_Dialog_Id, geometry::Field_Cthm);
      look("muR", Geometry_Dialog_Id, geometry::Field_MuR);
      look("AsyLim", Geometry_Dialog_Id, geometry::Field_AsyLim);
      return guikit::Click_Dialog_Button(Geometry_Dialog_Id, "OK");
    });
    run.Step("the patterns' OK", [] {
      return !Shown(Geometry_Dialog_Id) && guikit::Click_Dialog_Button(Patterns_Dialog_Id, "OK");
    });
    run.Step("Refinement", [] {
      return !Shown(Patterns_Dialog_Id) && guikit::Click_Dialog_Button(cmd::Main_Dialog, "Refinement");
    });
    run.Step("its pattern page read, then OK", [&] {
      if (!Shown(Refinement_Dialog_Id)) return false;
      for (const char* name : {"Background", "Micro-Absorption", "Instrumental"}) {
        QWidget* b = nullptr;
        for (auto* button : guikit::Qt_Dialog(Refinement_Dialog_Id)->findChildren<QAbstractButton*>())
          if (button->text() == name) b = button;
        seen[std::string("Refinement > ") + name] = {b == nullptr || b->isEnabled(), ""};
      }
      return guikit::Click_Dialog_Button(Refinement_Dialog_Id, "OK");
    });
  });
  for (const auto& [name, field] : seen) {
    EXPECT_FALSE(field.enabled) << name;
    EXPECT_EQ(field.text, "") << name;
  }
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(Read_Text(runs / "sx.pcr"), Read_Text(runs / "plain.pcr"));
}

}  // namespace
}  // namespace editor
