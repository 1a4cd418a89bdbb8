// An untouched OK changes nothing: tolvex, started on a control file of the
// project (the bundled examples and the test fixtures of every kind), opens
// each dialog and page its main dialog offers with the mouse on the Qt
// backend (offscreen), presses OK in the page and in the dialog without an
// edit and saves with the toolbar's Save; every save is compared byte for
// byte with the one before it, the first with the file opened.  The one
// field a save is meant to change is Pcr (a save writes 1: the next run
// rewrites the file in place), and the save says so in a box.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that these headers bring in.
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/output_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "engine/control/model.h"
#include "engine/control/read_pcr.h"
#include "engine/run/run_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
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
// edits that make it a variant.
struct Control_File {
  std::string name;  // the test's name
  std::string path;  // from the source root
  std::vector<Edit> edits{};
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

Placed Place(const fs::path& source, const fs::path& folder, const std::vector<Edit>& edits) {
  Placed out;
  out.pcr = folder / source.filename();
  std::string text = Read_Text(source);
  for (const Edit& e : edits) {
    const std::size_t at = text.find(e.from);
    if (at == std::string::npos) {
      out.error = "the variant's line \"" + e.from + "\" is not in the file";
      return out;
    }
    text.replace(at, e.from.size(), e.to);
  }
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
  const Placed placed = Place(source, home.path, c.edits);
  ASSERT_TRUE(placed.ok) << c.path << " does not open: " << placed.error;
  guikit::Fresh_Qt_Kit();
  static std::string code;
  code = source.stem().string();
  static char name[] = "tolvex";
  static char* argv[] = {name, code.data(), nullptr};
  guikit::Set_Command_Line(2, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  guikit::Scenario run;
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

const Control_File Files[] = {
    {"CorundumXray", "examples/corundum/corundum.pcr"},
    {"EnergyDispersive", "examples/eds/eds.pcr"},
    {"HelixMagneticOperators", "examples/helix/helix.pcr"},
    {"Mnf2PropagationVector", "examples/mnf2/mnf2.pcr"},
    {"Mnf2NuclearAndMagnetic", "examples/mnf2/mnf2_combined.pcr"},
    {"SymmetryModesNeutron", "examples/modes/modes.pcr"},
    {"SymmetryModesXray", "examples/modes/modes_x.pcr"},
    {"Pbso4Xray", "examples/pbso4/pbso4.pcr"},
    {"Pbso4RigidBody", "examples/pbso4/pbso4_rigid.pcr"},
    {"Pbso4ZMatrix", "examples/pbso4/pbso4_zmatrix.pcr"},
    {"TimeOfFlight", "examples/tof/tof.pcr"},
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

}  // namespace
}  // namespace editor
