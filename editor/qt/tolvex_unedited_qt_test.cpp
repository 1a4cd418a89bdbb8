// An untouched OK changes nothing: tolvex, started on a control file of the
// project (the bundled examples and the test fixtures of every kind), opens
// each dialog and page its main dialog offers with the mouse on the Qt
// backend (offscreen), presses OK in the page and in the dialog without an
// edit and saves with the toolbar's Save; every save is compared byte for
// byte with the one before it, the first with the file opened.  The one
// field a save is meant to change is Pcr (a save writes 1: the next run
// rewrites the file in place), and the save says so in a box.  An edit made
// the same way is the one change of the file saved, and the engine reads
// the file to the value typed.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that these headers bring in.
#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/instrumental_page.h"
#include "editor/dialogs/output_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "engine/control/model.h"
#include "engine/console/console_run_test.h"
#include "engine/control/read_pcr.h"
#include "engine/run/run_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <sys/stat.h>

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
#include "orbelin/text/free_format.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line of a file given another text, for a variant of a fixture.
struct Edit {
  std::string from, to;
};

// One control file of the table: where it is in the source tree, and the
// edits that make it a variant (its lines given other texts, then the whole
// text given another form).
struct Control_File {
  std::string name;  // the test's name
  std::string path;  // from the source root
  std::vector<Edit> edits{};
  std::function<std::string(std::string)> form{};
};

std::ostream& operator<<(std::ostream& os, const Control_File& f) { return os << f.path; }

// The file a reader's report names after "file: " (up to " does not
// exist!" when the report says so), or an empty text.
std::string Named_File(const std::string& report) {
  const std::size_t at = report.find("file: ");
  if (at == std::string::npos) return "";
  const std::string rest = report.substr(at + 6);
  return rest.substr(0, rest.find(" does not exist!"));
}

// The control file copied into `folder` with the files it names: those
// beside it in the source tree, or empty ones in their place (the editor
// reads no data); the model read as the editor reads it, for the routes.
struct Placed {
  fs::path pcr;
  int npatt = 0, nph = 0;
  bool ok = false;
  std::string error;
};

Placed Place(const fs::path& source, const fs::path& folder, const Control_File& c) {
  Placed out;
  out.pcr = folder / source.filename();
  std::string text = Read_Text(source);
  for (const Edit& e : c.edits) {
    const std::size_t at = text.find(e.from);
    if (at == std::string::npos) {
      out.error = "the variant's line \"" + e.from + "\" is not in the file";
      return out;
    }
    text.replace(at, e.from.size(), e.to);
  }
  if (c.form) text = c.form(text);
  std::ofstream(out.pcr, std::ios::binary) << text;
  // The files the reader names that are not there yet (a data file, a
  // resolution or profile-intensity file).
  for (int tries = 0; tries < 8; ++tries) {
    Editor probe;
    engine::run::Run_Context& rc = probe.rc;
    orbelin::text::FreeFormat_Error = orbelin::text::Free_Format_State{};
    rc.Code = (folder / source.stem()).string();
    engine::control::Reset_PCR_Model(rc);
    engine::run::Open_Run_File(rc, 1, 1, 1);
    engine::control::Read_PCR_File(rc, std::nullopt, engine::control::Read_For::Edit);
    engine::run::Close_Channel(rc, engine::run::Control_Channel);
    const auto& ff = orbelin::text::FreeFormat_Error;
    if (ff.error_code == 0 && !rc.Engine_Error.flag) {
      out.npatt = rc.Model.NPATT;
      out.nph = rc.Model.Nph;
      out.ok = true;
      return out;
    }
    out.error = std::string(ff.report[0]) + " " + rc.Engine_Error.message;
    const std::string name = Named_File(ff.report[0]);
    if (name.empty()) return out;
    const fs::path file = fs::path(name).filename(), beside = source.parent_path() / file;
    if (fs::exists(folder / file)) return out;
    if (fs::exists(beside))
      fs::copy_file(beside, folder / file);
    else
      std::ofstream(folder / file) << "";
  }
  return out;
}

// The original with its Pcr made 1 where it was not: the one change a save
// makes.  The field is found under its heading ("!Mat Pcr ..." or the
// classical "!Ipr Ppl Ioc Mat Pcr ...").
std::string With_Pcr_1(const std::string& text, bool& changed) {
  changed = false;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    std::istringstream names(lines[k]);
    std::vector<std::string> words;
    for (std::string w; names >> w;) words.push_back(w);
    if (words.empty() || words[0].rfind("!", 0) != 0) continue;
    words[0].erase(0, 1);
    const auto at = std::find(words.begin(), words.end(), "Pcr");
    if (at == words.end()) continue;
    std::size_t field = static_cast<std::size_t>(at - words.begin());
    std::string& line = lines[k + 1];
    std::size_t pos = 0;
    for (std::size_t f = 0;; ++f) {
      pos = line.find_first_not_of(' ', pos);
      const std::size_t end = line.find(' ', pos);
      if (f == field) {
        if (line.substr(pos, end - pos) != "1") {
          line.replace(end - 1, 1, "1");
          line.replace(pos, end - 1 - pos, std::string(end - 1 - pos, ' '));
          changed = true;
        }
        break;
      }
      pos = end;
    }
    break;
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  if (!text.empty() && text.back() != '\n') out.pop_back();
  return out;
}

// The lines that differ, for the message.
std::string Differences(const std::string& before, const std::string& after) {
  std::vector<std::string> a, b;
  std::istringstream ia(before), ib(after);
  for (std::string l; std::getline(ia, l);) a.push_back(l);
  for (std::string l; std::getline(ib, l);) b.push_back(l);
  std::string out;
  int shown = 0;
  for (std::size_t k = 0; k < std::max(a.size(), b.size()) && shown < 8; ++k) {
    const std::string x = k < a.size() ? a[k] : "(none)", y = k < b.size() ? b[k] : "(none)";
    if (x == y) continue;
    out += "\n  line " + std::to_string(k + 1) + ": \"" + x + "\"\n       now \"" + y + "\"";
    ++shown;
  }
  if (a.size() != b.size()) out += "\n  " + std::to_string(a.size()) + " lines, now " + std::to_string(b.size());
  return out;
}

ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A click on the button of a kit dialog named by its id; false while it is
// not shown.  `enabled` tells whether it could be pressed.
bool Click_Field(int dialog, int field, bool* enabled = nullptr) {
  QWidget* d = guikit::Qt_Dialog(dialog);
  auto* b = qobject_cast<QAbstractButton*>(guikit::Qt_Field(dialog, field));
  if (!d || !d->isVisible() || !b || !b->isVisible()) return false;
  if (enabled) *enabled = b->isEnabled();
  if (b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  return true;
}

// The tab of page `page` of the tab field `tabs` chosen with the mouse; a
// tab that is not enabled is said in `enabled`.
bool Click_Tab(int dialog, int tabs, int page, bool* enabled) {
  auto* t = qobject_cast<QTabWidget*>(guikit::Qt_Field(dialog, tabs));
  QWidget* p = guikit::Qt_Field(dialog, page);
  if (!t || !p || !t->isVisible()) return false;
  const int index = t->indexOf(p);
  if (index < 0) return false;
  *enabled = t->isTabEnabled(index);
  if (!*enabled || t->currentIndex() == index) return true;
  QTabBar* bar = t->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  return t->currentIndex() == index;
}

// One way to a dialog or page: the main dialog's button, what is clicked in
// the dialog it opens (tabs, the pattern or phase shown), and the page's
// button (none: the dialog alone).
struct Route {
  std::string name;
  std::string main_button;
  int dialog = 0;
  std::vector<std::function<bool(bool& enabled)>> choose{};
  std::function<bool(bool& enabled)> page{};
  // Whether the page's button opens a page for the model (the background
  // button of a pattern whose background has no page opens none).
  std::function<bool(const Editor&)> opens{};
};

std::function<bool(bool&)> By_Text(int dialog, std::string text) {
  return [dialog, text](bool& enabled) {
    QWidget* d = guikit::Qt_Dialog(dialog);
    if (!d || !d->isVisible()) return false;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (!b->isVisible() || b->text().remove('&').toStdString() != text) continue;
      enabled = b->isEnabled();
      if (enabled) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      return true;
    }
    return false;
  };
}
std::function<bool(bool&)> By_Id(int dialog, int field) {
  return [dialog, field](bool& enabled) { return Click_Field(dialog, field, &enabled); };
}
std::function<bool(bool&)> Tab(int dialog, int tabs, int page) {
  return [=](bool& enabled) { return Click_Tab(dialog, tabs, page, &enabled); };
}

std::vector<Route> Routes(const Placed& p) {
  using namespace dialogs;
  std::vector<Route> r;
  r.push_back({"General", "General", General_Dialog_Id});
  r.push_back({"General > S.A. Options", "General", General_Dialog_Id, {}, By_Text(General_Dialog_Id, "S.A. Options")});
  r.push_back({"Patterns", "Patterns", Patterns_Dialog_Id});
  for (int n = 1; n <= p.npatt; ++n)
    for (const char* page : {"Data file/Peak shape", "Background Type", "Excluded Regions", "Geometry/IRF",
                             "User Scatt. Factors"}) {
      Route route{"Patterns > pattern " + std::to_string(n) + " > " + page, "Patterns", Patterns_Dialog_Id};
      for (int k = 1; k < n; ++k) route.choose.push_back(By_Text(Patterns_Dialog_Id, "Next Pattern"));
      route.page = By_Text(Patterns_Dialog_Id, page);
      r.push_back(route);
    }
  r.push_back({"Phases", "Phases", Phase_Dialog_Id});
  for (int k = 1; k <= p.nph; ++k)
    for (const char* page : {"Contribution to Patterns", "Symmetry"}) {
      Route route{"Phases > phase " + std::to_string(k) + " > " + page, "Phases", Phase_Dialog_Id};
      for (int j = 1; j < k; ++j) route.choose.push_back(By_Text(Phase_Dialog_Id, "Next Phase"));
      route.page = By_Text(Phase_Dialog_Id, page);
      r.push_back(route);
    }
  r.push_back({"Refinement", "Refinement", Refinement_Dialog_Id});
  const struct {
    int id;
    const char* name;
    bool per_pattern;
  } pattern_pages[] = {{1464, "Background", false}, {1465, "Micro-Absorption", false}, {1466, "Instrumental", false}},
    phase_pages[] = {{1470, "Atoms", false},          {1471, "Prop. Vectors", false}, {1472, "Profile", true},
                     {1473, "Micro-Structure", true}, {1474, "HKL Shifts", true},     {1475, "Further Parameters", true}};
  for (int n = 1; n <= p.npatt; ++n)
    for (const auto& page : pattern_pages) {
      r.push_back({"Refinement > pattern " + std::to_string(n) + " > " + page.name, "Refinement", Refinement_Dialog_Id,
                   {Tab(Refinement_Dialog_Id, Pattern_Tabs, Pattern_Tabs + n)}, By_Id(Refinement_Dialog_Id, page.id)});
      if (page.id == 1464)
        r.back().opens = [n](const Editor& ed) { return Background_Page_Kind(ed.rc.Model.pattern(n).Nba) != 0; };
    }
  for (int k = 1; k <= p.nph; ++k)
    for (const auto& page : phase_pages)
      for (int n = 1; n <= (page.per_pattern ? p.npatt : 1); ++n) {
        Route route{"Refinement > phase " + std::to_string(k) + " > " + page.name, "Refinement", Refinement_Dialog_Id,
                    {Tab(Refinement_Dialog_Id, Phase_Tabs, Phase_Tabs + k)}, By_Id(Refinement_Dialog_Id, page.id)};
        if (page.per_pattern && p.npatt > 1) {
          route.name += " of pattern " + std::to_string(n);
          route.choose.push_back(By_Id(Refinement_Dialog_Id, 1480 + n - 1));
        }
        r.push_back(route);
      }
  r.push_back({"Constraints", "Constraints", Constraints_Dialog_Id});
  r.push_back({"Box/Restraints", "Box/Restraints", Restraints_Dialog_Id});
  r.push_back({"Output", "Output", Output_Dialog_Id});
  return r;
}

// A message box shown: its text kept, its default button pressed.
bool Answer_Box(std::vector<std::string>& boxes) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return false;
  boxes.push_back(box->text().toStdString());
  QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
  if (b) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  return true;
}

bool Shown(int dialog) {
  QWidget* d = guikit::Qt_Dialog(dialog);
  return d && d->isVisible();
}

// The page shown over dialog `hub` (the editor's dialogs run their own
// loops, not modal): a shown dialog window other than the hub and a box.
QWidget* Page_Over(int hub) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QDialog*>(w) && !qobject_cast<QMessageBox*>(w) && w != guikit::Qt_Dialog(hub))
      return w;
  return nullptr;
}

bool Press(QWidget* dialog, const std::string& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isVisible() && b->isEnabled() && b->text().remove('&').toStdString() == text) {
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      return true;
    }
  return false;
}

// One control file through the routes: the steps of the scenario, and what
// they found.
struct Sweep {
  const Control_File& c;
  const Placed& placed;
  Editor& ed;
  guikit::Scenario& run;
  std::string original, last;
  ino_t written = 0;
  bool first = true;
  std::vector<std::string> faults{}, boxes{}, first_boxes{};

  // The file after a save against the one before (the first against the
  // file opened, its Pcr made 1).
  void Compare(const std::string& route) {
    const std::string now = Read_Text(placed.pcr);
    bool pcr_changed = false;
    const std::string expected = first ? With_Pcr_1(original, pcr_changed) : last;
    if (now != expected) faults.push_back(route + " changed " + c.path + ":" + Differences(expected, now));
    if (first && pcr_changed && first_boxes.empty()) faults.push_back("the save that made Pcr 1 said nothing");
    first = false;
    last = now;
  }

  // The toolbar's Save, then the file once it is written.
  void Save(const std::string& route) {
    run.Step(route + ": Save", [this] {
      if (guikit::Held_By_Modal(guikit::Main_Window)) {
        Answer_Box(boxes);
        return false;
      }
      return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
    });
    run.Step(route + ": the file written", [this, route] {
      if (Answer_Box(first ? first_boxes : boxes)) return false;
      if (Inode(placed.pcr) == written || guikit::Held_By_Modal(guikit::Main_Window)) return false;
      written = Inode(placed.pcr);
      Compare(route);
      return true;
    });
  }

  // A box after OK, or the window still open, is a fault of the route.
  bool Closed_After_Ok(const std::string& route, QWidget* open, const char* what) {
    const std::size_t before = boxes.size();
    if (Answer_Box(boxes)) {
      faults.push_back(route + ": OK showed \"" + boxes[before] + "\"");
      return false;
    }
    if (open) {
      faults.push_back(route + ": the " + what + " stayed open after OK");
      Press(open, "Cancel");
      return false;
    }
    return true;
  }

  // A step of the dialog that passes once skipped (a tab, a page or the
  // dialog itself the model does not offer).
  void Choose(const std::string& step, std::function<bool(bool&)> choose, std::shared_ptr<bool> skipped) {
    run.Step(step, [this, choose, skipped] {
      if (Answer_Box(boxes)) return false;
      bool enabled = true;
      if (*skipped) return true;
      if (!choose(enabled)) return false;
      if (!enabled) *skipped = true;
      return true;
    });
  }

  // The main dialog's button, the dialog shown (or refused with a box),
  // its tabs, the page and its OK, the dialog's OK, and a save.
  void Go(const Route& route) {
    auto skipped = std::make_shared<bool>(false), refused = std::make_shared<bool>(false);
    auto clicked = std::make_shared<std::size_t>(0);
    run.Step(route.name + ": the main dialog's button", [this, route, clicked] {
      if (Answer_Box(boxes)) return false;
      *clicked = boxes.size();
      return !guikit::Held_By_Modal(guikit::Main_Window) && guikit::Click_Dialog_Button(cmd::Main_Dialog, route.main_button);
    });
    run.Step(route.name + ": the dialog shown", [this, route, clicked, refused, skipped] {
      if (Answer_Box(boxes)) return false;
      if (Shown(route.dialog)) return true;
      // A dialog the editor refuses to open says why in a box.
      if (boxes.size() > *clicked && !guikit::Held_By_Modal(guikit::Main_Window)) *refused = *skipped = true;
      return *refused;
    });
    for (const auto& choose : route.choose) Choose(route.name + ": a tab or the next one", choose, skipped);
    if (route.page) {
      Editor& e = ed;
      const Route r = route;
      Choose(route.name + ": the page's button", [&e, r](bool& enabled) {
        if (r.opens && !r.opens(e)) {
          enabled = false;  // no page for this model: the route is skipped
          return true;
        }
        return r.page(enabled);
      }, skipped);
      run.Step(route.name + ": OK in the page", [this, route, skipped] {
        if (*skipped || Answer_Box(boxes)) return *skipped;
        QWidget* page = Page_Over(route.dialog);
        return page && Press(page, "OK");
      });
      run.Step(route.name + ": back in the dialog", [this, route, skipped] {
        return *skipped || (Closed_After_Ok(route.name, Page_Over(route.dialog), "page") && Shown(route.dialog));
      });
    }
    run.Step(route.name + ": OK in the dialog", [this, route, refused] {
      if (*refused) return true;
      if (Answer_Box(boxes) || !Shown(route.dialog) || Page_Over(route.dialog)) return false;
      return Press(guikit::Qt_Dialog(route.dialog), "OK");
    });
    run.Step(route.name + ": the dialog closed", [this, route] {
      return Closed_After_Ok(route.name, Shown(route.dialog) ? guikit::Qt_Dialog(route.dialog) : nullptr, "dialog");
    });
    Save(route.name);
  }
};

class Unedited : public ::testing::TestWithParam<Control_File> {};

TEST_P(Unedited, EveryDialogAndPageOkAndSaveLeaveTheFileAsItWas) {
  const Control_File& c = GetParam();
  guikit::Scratch_Home home("tolvex_unedited");
  const fs::path source = testing::Source_Root() / c.path;
  const Placed placed = Place(source, home.path, c);
  ASSERT_TRUE(placed.ok) << c.path << " does not open: " << placed.error;
  auto ed = testing::Started_With(source.stem().string());
  guikit::Scenario run;
  // Every step waits for its state (a dialog shown, a box, the file
  // written): no pause between them (a pause of 50 ms made a row take 10
  // to 30 s, all but a second of it waiting).
  run.Pause_After_Success(0);
  Sweep sweep{c, placed, *ed, run, Read_Text(placed.pcr), Read_Text(placed.pcr), Inode(placed.pcr)};
  run.Step("the file open", [&] { return !ed->Doc.Current_Code.empty() && guikit::Qt_Dialog(cmd::Main_Dialog); });
  sweep.Save("the plain save");
  for (const Route& route : Routes(placed)) sweep.Go(route);
  run.Step("Exit", [&] {
    if (Answer_Box(sweep.boxes)) return false;
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const std::string& f : sweep.faults) ADD_FAILURE() << f;
}

// The pattern line of the single-crystal fixture, and the same with the
// weighting `iwg`.
const std::string Sx_Pattern_Line = "   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1\n";
std::string Sx_Weighted(int iwg) {
  std::string line = Sx_Pattern_Line;
  line[27] = static_cast<char>('0' + iwg);
  return line;
}

// The file as a Windows editor keeps it: a byte-order mark, the lines
// ended by CR LF, and tabs between the cell's values and the first atom's
// names and x.
const std::string Pbso4_Cell = "   8.486784   5.401318   6.964567  90.000000  90.000000  90.000000";
const std::string Pb_Line = "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0";
const std::string Pb_Tabbed = "Pb\tPb\t0.19190\t0.25000  0.16320  1.83000   0.50000   0   0   0    0";
std::string Windows_Form(std::string text) {
  if (const std::size_t cell = text.find(Pbso4_Cell); cell != std::string::npos)
    text.replace(cell, Pbso4_Cell.size(), "\t8.486784\t5.401318\t6.964567\t90.000000\t90.000000\t90.000000");
  if (const std::size_t pb = text.find(Pb_Line); pb != std::string::npos) text.replace(pb, Pb_Line.size(), Pb_Tabbed);
  std::string out = "\xEF\xBB\xBF";
  for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return out;
}

const Control_File Files[] = {
    {"CorundumXray", "examples/corundum/corundum.pcr"},
    {"EnergyDispersive", "examples/eds/eds.pcr"},
    {"HelixMagneticOperators", "examples/helix/helix.pcr"},
    {"Mnf2PropagationVector", "examples/mnf2/mnf2.pcr"},
    {"Mnf2NuclearAndMagnetic", "examples/mnf2/mnf2_combined.pcr"},
    {"SymmetryModesNeutron", "examples/modes/modes.pcr"},
    {"SymmetryModesXray", "examples/modes/modes_x.pcr"},
    {"Pbso4Xray", "examples/pbso4/pbso4.pcr"},
    {"Pbso4WindowsLineEndsTabsAndByteOrderMark", "examples/pbso4/pbso4.pcr", {}, Windows_Form},
    {"Pbso4RigidBody", "examples/pbso4/pbso4_rigid.pcr"},
    {"Pbso4ZMatrix", "examples/pbso4/pbso4_zmatrix.pcr"},
    {"TimeOfFlight", "examples/tof/tof.pcr"},
    // A bank on the other side of the beam, its 2theta given negative.
    {"TimeOfFlightNegativeBank", "examples/tof/tof.pcr", {{"    0.00   145.000  0.00", "    0.00   -90.000  0.00"}}},
    {"BasisFunctions", "editor/dialogs/testdata/basis_functions.pcr"},
    {"SplitProfile", "engine/console/testdata/alumina_held_split.pcr"},
    {"AxialDivergence", "engine/console/testdata/axial.pcr"},
    {"TwoPatternsAxial", "engine/console/testdata/axial_two.pcr"},
    {"SizeStrainMinorPhase", "engine/console/testdata/broad_minor_phase.pcr"},
    {"FourierFlipping", "engine/console/testdata/flip_density.pcr"},
    {"JointXrayAndTimeOfFlight", "engine/console/testdata/joint.pcr"},
    {"LactoseXray", "engine/console/testdata/lactose_x3.pcr"},
    {"SizeStrain", "engine/console/testdata/pbso4_broad.pcr"},
    {"FourierMaps", "engine/console/testdata/pbso4_fourier.pcr"},
    {"Neutron", "engine/console/testdata/pbso4_neutron.pcr"},
    {"NeutronChebyshev", "engine/console/testdata/pbso4_neutron_chebyshev.pcr"},
    {"RigidBodyAnnealing", "engine/console/testdata/pbso4_rigid_sa.pcr"},
    {"ProfileMatchingXray", "engine/console/testdata/pbso4_xray_pm.pcr"},
    {"XrayRatios", "engine/console/testdata/pbso4_xray_ratios.pcr"},
    {"ProfileMatching", "engine/console/testdata/pbso4pm.pcr"},
    {"TimeOfFlightResolutionFile", "engine/console/testdata/powgen_nac.pcr"},
    {"TimeOfFlightProfileMatching", "engine/console/testdata/powgen_nac_pm.pcr"},
    {"SingleCrystalAnnealing", "engine/console/testdata/sx_sa.pcr"},
    {"TwoBanks", "engine/console/testdata/two_banks.pcr"},
    {"CrystalThenPowder", "engine/control/testdata/crystal_then_powder.pcr"},
    {"NeutronPatternsRestraintsShelxWeights", "engine/control/testdata/cw_neutron_multi.pcr"},
    // A restraint given with more digits than its cells show.
    {"RestraintsDigits", "engine/control/testdata/cw_neutron_multi.pcr",
     {{"Ce   O      1    0.00000    0.00000    0.00000    2.34000    0.00000",
       "Ce   O      1    0.33333    0.00000    0.00000    2.34000    0.00001"}}},
    {"ClassicalLayout", "engine/control/testdata/cw_xray_compact.pcr"},
    {"PatternsWithShelxWeights", "engine/control/testdata/edit_patterns.pcr"},
    {"PhasesEdited", "engine/control/testdata/edit_phases.pcr"},
    {"FormFactors", "engine/control/testdata/form_factors.pcr"},
    {"Laue", "engine/control/testdata/laue.pcr"},
    {"MagneticPatterns", "engine/control/testdata/magnetic_multi.pcr"},
    {"MonteCarlo", "engine/control/testdata/monte_carlo.pcr"},
    {"MultiPhase", "engine/control/testdata/multi_phase.pcr"},
    {"PowderThenCrystalShelxWeights", "engine/control/testdata/powder_then_crystal.pcr"},
    {"RigidBodies", "engine/control/testdata/rigid_body.pcr"},
    {"RigidObjects", "engine/control/testdata/rigid_objects.pcr"},
    {"AnnealingClassicalLayout", "engine/control/testdata/sa_spr.pcr"},
    {"SingleCrystalCalculation", "engine/control/testdata/sx_calc.pcr"},
    {"TimeOfFlightChebyshev", "engine/control/testdata/tof_chebychev.pcr"},
    {"AnnealingLimits", "engine/job/testdata/pbso4_sa.pcr"},
    {"SingleCrystal", "engine/job/testdata/sx_sim.pcr"},
    // The single crystal with each other weighting: Iwg 1 and 2, and the
    // SHELX kind with its WGHT line (the user's guide's).
    {"SingleCrystalWeights1", "engine/job/testdata/sx_sim.pcr", {{Sx_Pattern_Line, Sx_Weighted(1)}}},
    {"SingleCrystalWeights2", "engine/job/testdata/sx_sim.pcr", {{Sx_Pattern_Line, Sx_Weighted(2)}}},
    {"SingleCrystalShelxWeights", "engine/job/testdata/sx_sim.pcr",
     {{Sx_Pattern_Line + "!\n", Sx_Weighted(3) + "!\nWGHT  0.0282  0.3122  0.0  0.0  0.0  0.333333\n"}}},
    {"SetupXray", "engine/setup/testdata/pbso4.pcr"},
    {"TemplateCentrings", "tools/dalmeno/testdata/centrings_2016.pcr"},
    {"TemplateOldForm", "tools/dalmeno/testdata/old_form.pcr"},
};

INSTANTIATE_TEST_SUITE_P(ControlFiles, Unedited, ::testing::ValuesIn(Files),
                         [](const ::testing::TestParamInfo<Control_File>& info) { return info.param.name; });

// The lines of `after` that are not in `before` ("+") and those of `before`
// that are not in `after` ("-"), in the order of the files (their longest
// common run of lines left out).
std::vector<std::string> Changed_Lines(const std::string& before, const std::string& after) {
  std::vector<std::string> a, b;
  std::istringstream ia(before), ib(after);
  for (std::string l; std::getline(ia, l);) a.push_back(l);
  for (std::string l; std::getline(ib, l);) b.push_back(l);
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::string> out;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i, ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      out.push_back("-" + a[i++]);
    } else {
      out.push_back("+" + b[j++]);
    }
  }
  return out;
}


// One edit through the dialogs with the mouse and the keys: its steps, the
// lines it changes in the file (as Changed_Lines gives them), and what the
// engine reads from the file saved.
struct Edit_Case {
  std::string name;
  std::string file;  // from examples/
  std::function<std::string(std::string)> variant{};
  std::function<void(guikit::Scenario&)> steps;
  std::vector<std::string> changes;
  std::function<bool(const engine::model::PCR_Model&)> read_back;
};

// Steps that click, type or press while their dialog is shown and no box
// (nor, over a dialog that opens pages, a page) stands over it.
bool Free(int dialog) {
  const bool hub = dialog == dialogs::Refinement_Dialog_Id || dialog == dialogs::Patterns_Dialog_Id;
  return Shown(dialog) && !(hub && Page_Over(dialog)) && !QApplication::activeModalWidget();
}
std::function<bool()> Main_Button(std::string name) {
  return [name] { return !QApplication::activeModalWidget() && guikit::Click_Dialog_Button(cmd::Main_Dialog, name); };
}
std::function<bool()> Tab_Of(int dialog, int tabs, int page) {
  return [=] {
    bool enabled = false;
    return Free(dialog) && Click_Tab(dialog, tabs, page, &enabled) && enabled;
  };
}
std::function<bool()> Button(int dialog, int field) {
  return [=] {
    bool enabled = false;
    return Free(dialog) && Click_Field(dialog, field, &enabled) && enabled;
  };
}
std::function<bool()> Ok(int dialog) {
  return [=] { return Free(dialog) && Press(guikit::Qt_Dialog(dialog), "OK"); };
}
std::function<bool()> Gone(int dialog) { return [=] { return !Shown(dialog); }; }

void Refinement_Page(guikit::Scenario& run, int phase, int button, int page) {
  using dialogs::Refinement_Dialog_Id;
  run.Step("Refinement", Main_Button("Refinement"));
  run.Step("the phase's tab", Tab_Of(Refinement_Dialog_Id, dialogs::Phase_Tabs, dialogs::Phase_Tabs + phase));
  run.Step("the page's button", Button(Refinement_Dialog_Id, button));
  run.Step("the page shown", [page] { return Shown(page); });
}
void Close_Page(guikit::Scenario& run, int page) {
  run.Step("the page's OK", Ok(page));
  run.Step("the page closed", Gone(page));
  run.Step("Refinement's OK", Ok(dialogs::Refinement_Dialog_Id));
  run.Step("Refinement closed", Gone(dialogs::Refinement_Dialog_Id));
}
std::function<bool()> Typed(int dialog, int grid, int row, int column, std::string text) {
  return [=] { return Free(dialog) && guikit::Type_Into_Grid(dialog, grid, row, column, text); };
}

// The Atoms page of phase 1, the cells typed, OK, OK.
std::function<void(guikit::Scenario&)> Atoms_Typed(std::vector<std::pair<std::pair<int, int>, std::string>> cells) {
  return [cells](guikit::Scenario& run) {
    Refinement_Page(run, 1, 1470, dialogs::Atoms_Dialog_Id);
    for (const auto& [at, text] : cells)
      run.Step("a cell typed", Typed(dialogs::Atoms_Dialog_Id, dialogs::atoms::Grid_Atoms, at.first, at.second, text));
    Close_Page(run, dialogs::Atoms_Dialog_Id);
  };
}

// The Instrumental page of pattern 1: the bank angle it shows kept in
// `shown`, the cells of its line typed, OK, OK.
std::function<void(guikit::Scenario&)> Instrumental_Typed(std::shared_ptr<std::string> shown,
                                                          std::vector<std::pair<int, std::string>> cells) {
  return [shown, cells](guikit::Scenario& run) {
    using dialogs::Instrumental_Dialog_Id;
    run.Step("Refinement", Main_Button("Refinement"));
    run.Step("the pattern's tab", Tab_Of(dialogs::Refinement_Dialog_Id, dialogs::Pattern_Tabs, dialogs::Pattern_Tabs + 1));
    run.Step("Instrumental", Button(dialogs::Refinement_Dialog_Id, 1466));
    run.Step("the bank seen", [shown] {
      auto* t = qobject_cast<QTableWidget*>(guikit::Qt_Field(Instrumental_Dialog_Id, dialogs::instrumental::Grid_Main));
      if (!Shown(Instrumental_Dialog_Id) || !t || !t->item(0, 6)) return false;
      *shown = t->item(0, 6)->text().trimmed().toStdString();
      return true;
    });
    for (const auto& [column, text] : cells)
      run.Step("a cell typed", Typed(Instrumental_Dialog_Id, dialogs::instrumental::Grid_Main, 1, column, text));
    Close_Page(run, Instrumental_Dialog_Id);
  };
}

std::vector<Edit_Case> Edit_Cases() {
  using engine::model::Atom_Column;
  using engine::model::PCR_Model;
  std::vector<Edit_Case> c;
  // The cell's a.
  c.push_back({"cell", "pbso4/pbso4.pcr", {},
               [](guikit::Scenario& run) {
                 Refinement_Page(run, 1, 1472, dialogs::Profile_Dialog_Id);
                 run.Step("a typed", Typed(dialogs::Profile_Dialog_Id, dialogs::profile::Grid_Cell, 1, 1, "8.4868"));
                 Close_Page(run, dialogs::Profile_Dialog_Id);
               },
               {"-   8.486784   5.401318   6.964567  90.000000  90.000000  90.000000",
                "+   8.486800   5.401318   6.964567  90.000000  90.000000  90.000000"},
               [](const PCR_Model& m) { return m.phase_pattern(1, 1).Phase_Cell[0] == 8.4868f; }});
  // Pb's x changed by less than the file's last digit, S's B.
  c.push_back({"atoms", "pbso4/pbso4.pcr", {}, Atoms_Typed({{{1, 3}, "0.191905"}, {{2, 9}, "1.5"}}),
               {"-" + Pb_Line, "+Pb     Pb    0.191905  0.25000  0.16320  1.83000   0.50000   0   0   0    0",
                "-S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0",
                "+S      S      0.06940  0.25000  0.67970  1.50000   0.50000   0   0   0    0"},
               [](const PCR_Model& m) {
                 return m.atom(1).P(Atom_Column::X) == 0.191905f && m.atom(2).P(Atom_Column::Biso) == 1.5f;
               }});
  // A value changed and changed back in a second visit: nothing changes.
  c.push_back({"changed back", "pbso4/pbso4.pcr", {},
               [](guikit::Scenario& run) {
                 Atoms_Typed({{{1, 3}, "0.3"}})(run);
                 Atoms_Typed({{{1, 3}, "0.19190"}})(run);
               },
               {}, [](const PCR_Model& m) { return m.atom(1).P(Atom_Column::X) == 0.1919f; }});
  // Pb's y refined: its box ticked gets the next number, and the count
  // follows.
  c.push_back({"codeword", "pbso4/pbso4.pcr", {},
               [](guikit::Scenario& run) {
                 Refinement_Page(run, 1, 1470, dialogs::Atoms_Dialog_Id);
                 run.Step("Pb's y box", [] {
                   return Free(dialogs::Atoms_Dialog_Id) &&
                          guikit::Click_Grid_Check(dialogs::Atoms_Dialog_Id, dialogs::atoms::Grid_Atoms, 1, 6, true);
                 });
                 Close_Page(run, dialogs::Atoms_Dialog_Id);
               },
               {"-      29    !Number of refined parameters", "+      30    !Number of refined parameters",
                "-                 141.00     0.00   151.00   161.00      0.00",
                "+                 141.00   301.00   151.00   161.00      0.00"},
               [](const PCR_Model& m) { return m.atom(1).C(Atom_Column::Y) == 301.0f; }});
  // The magnetic phase's propagation vector given more digits than its
  // cell shows.
  c.push_back({"propagation vector", "helix/helix.pcr", {},
               [](guikit::Scenario& run) {
                 Refinement_Page(run, 2, 1471, dialogs::Vectors_Dialog_Id);
                 run.Step("kz typed", Typed(dialogs::Vectors_Dialog_Id, 1512, 1, 5, "0.1814286"));
                 Close_Page(run, dialogs::Vectors_Dialog_Id);
               },
               {"-   0.0000000   0.0000000   0.1800000          Propagation Vector  1",
                "+   0.0000000   0.0000000   0.1814286          Propagation Vector  1"},
               [](const PCR_Model& m) { return m.phase(2).Vectors.at(0).K[2] == 0.1814286f; }});
  // A region excluded: its count typed, its limits typed.
  c.push_back({"excluded region", "pbso4/pbso4.pcr", {},
               [](guikit::Scenario& run) {
                 using dialogs::Excluded_Dialog_Id;
                 run.Step("Patterns", Main_Button("Patterns"));
                 run.Step("Excluded Regions", [] {
                   bool enabled = false;
                   return Free(dialogs::Patterns_Dialog_Id) &&
                          By_Text(dialogs::Patterns_Dialog_Id, "Excluded Regions")(enabled) && enabled;
                 });
                 run.Step("the count typed", [] {
                   return Free(Excluded_Dialog_Id) && testing::Type_Into_Field(Excluded_Dialog_Id, dialogs::excluded::Spin_Count, "1");
                 });
                 run.Step("low", Typed(Excluded_Dialog_Id, dialogs::excluded::Grid_Regions, 1, 1, "100"));
                 run.Step("high", Typed(Excluded_Dialog_Id, dialogs::excluded::Grid_Regions, 1, 2, "120"));
                 run.Step("the regions' OK", Ok(Excluded_Dialog_Id));
                 run.Step("the regions closed", Gone(Excluded_Dialog_Id));
                 run.Step("Patterns' OK", Ok(dialogs::Patterns_Dialog_Id));
                 run.Step("Patterns closed", Gone(dialogs::Patterns_Dialog_Id));
               },
               {"-   0   7   0   0   0   0   0   0   0   0   0   0   0   0",
                "+   0   7   0   1   0   0   0   0   0   0   0   0   0   0", "+! Excluded regions (LowT  HighT) for Pattern#  1",
                "+      100.00      120.00", "+! "},
               [](const PCR_Model& m) {
                 return m.pattern(1).Nex == 1 && m.pattern(1).Excluded.at(0) == std::array<float, 2>{100.0f, 120.0f};
               }});
  // The weighting of the pattern.
  c.push_back({"weighting", "pbso4/pbso4.pcr", {},
               [](guikit::Scenario& run) {
                 run.Step("Refinement", Main_Button("Refinement"));
                 run.Step("the pattern's tab", Tab_Of(dialogs::Refinement_Dialog_Id, dialogs::Pattern_Tabs, dialogs::Pattern_Tabs + 1));
                 run.Step("Maximum likelihood", [] {
                   return Free(dialogs::Refinement_Dialog_Id) && testing::Click_Radio(dialogs::Refinement_Dialog_Id, dialogs::refinement::Radio_ML);
                 });
                 run.Step("Refinement's OK", Ok(dialogs::Refinement_Dialog_Id));
                 run.Step("Refinement closed", Gone(dialogs::Refinement_Dialog_Id));
               },
               {"-   0   7   0   0   0   0   0   0   0   0   0   0   0   0",
                "+   0   7   0   0   0   0   1   0   0   0   0   0   0   0"},
               [](const PCR_Model& m) { return m.pattern(1).Iwg == 1; }});
  // A line the user wrote with tabs keeps them around the value changed.
  c.push_back({"tabs", "pbso4/pbso4.pcr",
               [](std::string t) { return t.replace(t.find(Pb_Line), Pb_Line.size(), Pb_Tabbed); },
               Atoms_Typed({{{1, 3}, "0.191905"}}),
               {"-" + Pb_Tabbed, "+Pb\tPb\t0.191905\t0.25000  0.16320  1.83000   0.50000   0   0   0    0"},
               [](const PCR_Model& m) { return m.atom(1).P(Atom_Column::X) == 0.191905f; }});
  // The file a Windows editor kept: the byte-order mark, the CR LF ends and
  // the tabs stay about the one value typed.
  c.push_back({"Windows line ends, tabs and a byte-order mark", "pbso4/pbso4.pcr", Windows_Form,
               Atoms_Typed({{{2, 9}, "1.5"}}),
               {"-S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0\r",
                "+S      S      0.06940  0.25000  0.67970  1.50000   0.50000   0   0   0    0\r"},
               [](const PCR_Model& m) { return m.atom(2).P(Atom_Column::Biso) == 1.5f; }});
  // A bank on the other side of the beam: the page shows its 2theta as the
  // file gives it, negative; a value typed on its line leaves it so, and a
  // negative angle typed is written as typed (the engine reads each as its
  // magnitude).
  const std::string bank_line = "     0.000   11.00  7450.000    0.00    -2.000    0.00   -90.000  0.00   0";
  auto other_side = [](std::string t) {
    const std::string given = "    0.00   145.000  0.00";
    return t.replace(t.find(given), given.size(), "    0.00   -90.000  0.00");
  };
  auto shown_bank = std::make_shared<std::string>();
  auto instrumental = [shown_bank](std::vector<std::pair<int, std::string>> cells) {
    return Instrumental_Typed(shown_bank, std::move(cells));
  };
  auto seen_negative = [shown_bank](const PCR_Model& m, float bank) {
    EXPECT_EQ(*shown_bank, "-90.0000");
    return m.pattern(1).Bank_Angle == bank;
  };
  c.push_back({"a bank given negative, its zero typed", "tof/tof.pcr", other_side, instrumental({{1, "1.5"}}),
               {"-" + bank_line, "+     1.500   11.00  7450.000    0.00    -2.000    0.00   -90.000  0.00   0"},
               [seen_negative](const PCR_Model& m) { return seen_negative(m, 90.0f); }});
  c.push_back({"a bank given negative, another typed", "tof/tof.pcr", other_side, instrumental({{7, "-145"}}),
               {"-" + bank_line, "+     0.000   11.00  7450.000    0.00    -2.000    0.00  -145.000  0.00   0"},
               [seen_negative](const PCR_Model& m) { return seen_negative(m, 145.0f); }});
  return c;
}

// Each edit on a fresh copy of its file: tolvex started on it, the edit
// made with the mouse and the keys, Save, Exit.  The file saved differs from
// the one opened in the lines of the edit alone, and the engine reads it to
// the values typed; the console engine runs the first.
TEST(Edited, AnEditIsTheOneChangeOfTheFileSavedAndTheEngineReadsIt) {
  bool ran = false;
  for (const Edit_Case& e : Edit_Cases()) {
    SCOPED_TRACE(e.name);
    guikit::Scratch_Home home("tolvex_edited");
    const fs::path example = testing::Source_Root() / "examples" / e.file;
    std::string original = Read_Text(example);
    if (e.variant) original = e.variant(original);
    const fs::path pcr = home.path / example.filename();
    std::ofstream(pcr, std::ios::binary) << original;
    for (const auto& f : fs::directory_iterator(example.parent_path()))
      if (f.path().extension() == ".dat") fs::copy_file(f.path(), home.path / f.path().filename());
    const std::string code = example.stem().string();
    auto ed = testing::Started_With(code);
    guikit::Scenario run;
    run.Pause_After_Success(0);
    std::vector<std::string> boxes;
    run.Step("the file open", [&] { return !ed->Doc.Current_Code.empty() && guikit::Qt_Dialog(cmd::Main_Dialog); });
    e.steps(run);
    const ino_t opened = Inode(pcr);
    run.Step("Save", [&] {
      if (Answer_Box(boxes)) return false;
      return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
    });
    run.Step("Exit", [&] {
      if (Answer_Box(boxes)) return false;
      return (Inode(pcr) != opened || e.changes.empty()) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
    });
    run.Start();
    Editor_Main(*ed);
    ASSERT_TRUE(run.Done()) << run.Report();
    for (const std::string& b : boxes) ADD_FAILURE() << "a box: " << b;
    const std::string saved = Read_Text(pcr);
    EXPECT_EQ(Changed_Lines(original, saved), e.changes) << saved;
    engine::run::Run_Context rc;
    std::ostream dropped(nullptr);
    rc.Console_Out = &dropped;
    rc.Work_Folder = home.path.string() + "/";
    rc.Code = code;
    engine::control::Read_PCR_Text(rc, saved);
    EXPECT_TRUE(e.read_back(rc.Model)) << saved;
    if (!ran) {
      const engine::console::testing::Console_Outcome o =
          engine::console::testing::Run_Console(home.path.string() + "/", {code});
      EXPECT_EQ(o.status, 0) << o.screen;
      ran = true;
    }
  }
}

// One session over two files: the PbSO4 example edited and saved, the time
// of flight example (its bank at -90) opened after it, edited and saved,
// then the first opened again and saved untouched.  Each save is its file
// as read with the one edit: the second file is patched from its own text,
// not the first's, and the file saved reads back to a save that changes
// nothing.
TEST(Edited, ASecondFileOpenedAfterASaveAndTheFirstOpenedAgainKeepTheirOwnTexts) {
  guikit::Scratch_Home home("tolvex_second");
  const fs::path examples = testing::Source_Root() / "examples";
  const std::string pbso4 = Read_Text(examples / "pbso4" / "pbso4.pcr");
  std::string tof = Read_Text(examples / "tof" / "tof.pcr");
  const std::string bank = "    0.00   145.000  0.00";
  tof.replace(tof.find(bank), bank.size(), "    0.00   -90.000  0.00");
  std::ofstream(home.path / "pbso4.pcr", std::ios::binary) << pbso4;
  std::ofstream(home.path / "tof.pcr", std::ios::binary) << tof;
  for (const char* data : {"pbso4/pbso4.dat", "tof/tof.dat"})
    fs::copy_file(examples / data, home.path / fs::path(data).filename());
  auto ed = testing::Started_With("pbso4");
  guikit::Scenario run;
  run.Pause_After_Success(0);
  std::vector<std::string> boxes;
  std::string first_saved;
  auto save = [&](const std::string& name, const fs::path& file) {
    auto inode = std::make_shared<ino_t>(0);
    run.Step("Save " + name, [&, inode, file] {
      if (Answer_Box(boxes)) return false;
      *inode = Inode(file);
      return guikit::Click_Toolbar(guikit::Main_Window, cmd::Save);
    });
    run.Step(name + " saved", [&, inode, file] {
      return !Answer_Box(boxes) && Inode(file) != *inode && !guikit::Held_By_Modal(guikit::Main_Window);
    });
  };
  auto open = [&](const std::string& name) {
    run.Step("Open " + name, [&] { return !Answer_Box(boxes) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Open); });
    run.Step(name + " chosen", [&, name] { return guikit::Type_Into_Chooser((home.path / name).string()); });
    run.Step(name + " open", [&, name] { return fs::path(ed->Doc.Current_Code).filename() == fs::path(name).stem(); });
  };
  run.Step("the file open", [&] { return !ed->Doc.Current_Code.empty() && guikit::Qt_Dialog(cmd::Main_Dialog); });
  Atoms_Typed({{{2, 9}, "1.5"}})(run);
  save("pbso4", home.path / "pbso4.pcr");
  run.Step("pbso4 kept", [&] {
    first_saved = Read_Text(home.path / "pbso4.pcr");
    return true;
  });
  open("tof.pcr");
  auto shown = std::make_shared<std::string>();
  Instrumental_Typed(shown, {{1, "1.5"}})(run);
  save("tof", home.path / "tof.pcr");
  open("pbso4.pcr");
  save("pbso4 again", home.path / "pbso4.pcr");
  run.Step("Exit", [&] { return !Answer_Box(boxes) && guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  for (const std::string& b : boxes) ADD_FAILURE() << "a box: " << b;
  const std::vector<std::string> s_line = {
      "-S      S      0.06940  0.25000  0.67970  1.09000   0.50000   0   0   0    0",
      "+S      S      0.06940  0.25000  0.67970  1.50000   0.50000   0   0   0    0"};
  EXPECT_EQ(Changed_Lines(pbso4, first_saved), s_line);
  EXPECT_EQ(Read_Text(home.path / "pbso4.pcr"), first_saved);
  EXPECT_EQ(*shown, "-90.0000");
  const std::vector<std::string> zero_line = {
      "-     0.000   11.00  7450.000    0.00    -2.000    0.00   -90.000  0.00   0",
      "+     1.500   11.00  7450.000    0.00    -2.000    0.00   -90.000  0.00   0"};
  EXPECT_EQ(Changed_Lines(tof, Read_Text(home.path / "tof.pcr")), zero_line);
}

}  // namespace
}  // namespace editor
