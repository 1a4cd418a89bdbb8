// Tolvex's resolution-file editor on the Qt backend (offscreen), driven with
// the keyboard and the mouse as a user fills it: the values typed are
// written with the digits they were typed with (a wavelength 1.54056 is not
// saved as 1.5406), a name typed with its extension names that file, and a
// file loaded and saved again keeps its values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/irf_editor.h"
#include "engine/console/console_run_test.h"
#include "editor/editor_state.h"
#include "editor/qt/qt_close_test.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/dialogs.h"
#include "guikit/qt/qt_test_support.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace dialogs::irf;
using dialogs::Irf_Dialog_Id;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the steps in order while the dialog's loop runs, each again every
// 50 ms until it returns true, within the deadline of a state.  A step that
// never succeeds fails the test and closes the open windows, so that the
// loop waiting for them ends.
void Run_Steps(std::shared_ptr<std::vector<std::function<bool()>>> steps, std::size_t next = 0,
               int tries = guikit::State_Deadline_Tries) {
  if (next >= steps->size()) return;
  QTimer::singleShot(50, [steps, next, tries] {
    if ((*steps)[next]()) {
      Run_Steps(steps, next + 1);
      return;
    }
    if (tries > 0) {
      Run_Steps(steps, next, tries - 1);
      return;
    }
    // The dialog's own close (its Exit) ends its loop: a dialog unloaded
    // here would leave the loop waiting for ever.
    ADD_FAILURE() << "step " << next << " found nothing to act on in " << guikit::State_Deadline_Seconds
                  << " s: the open windows are closed";
    testing::Close_Every_Window();
  });
}

template <class W>
W* Widget(int field) {
  QWidget* w = guikit::Qt_Field(Irf_Dialog_Id, field);
  if (!w) return nullptr;
  if (auto* own = qobject_cast<W*>(w)) return own;
  return w->findChild<W*>();
}

QPushButton* Button(const char* text) {
  QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
  if (!d) return nullptr;
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Replaces the text of a line field on the keyboard.
void Type_Into(QWidget* w, const QString& text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, text);
  QTest::keyClick(w, Qt::Key_Tab);
}

// Types the values into the cells of row 1 of a grid: F2 opens a cell's
// editor, Return enters what was typed.
void Type_Row(QTableWidget* t, const std::vector<QString>& values) {
  t->setFocus();
  for (int c = 0; c < static_cast<int>(values.size()); ++c) {
    t->setCurrentCell(0, c);
    QTest::keyClick(t, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, values[static_cast<std::size_t>(c)]);
    QTest::keyClick(editor, Qt::Key_Return);
  }
}

TEST(TolvexIrfEditorQt, TypedValuesAreSavedWithTheirDigitsAndLoadBack) {
  testing::Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  std::string loaded_wave;
  auto steps = std::make_shared<std::vector<std::function<bool()>>>();
  *steps = {
      // The name with its extension, the title, the kind of file; then WAVE
      // and ASYM ticked with the mouse.
      [] {
        QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
        auto* name = Widget<QLineEdit>(Field_Name);
        auto* title = Widget<QLineEdit>(Field_Title);
        auto* ireso = Widget<QSpinBox>(Spin_Ireso);
        auto* wave = Widget<QCheckBox>(Check_Wave);
        auto* asym = Widget<QCheckBox>(Check_Asym);
        if (!d || !d->isVisible() || !name || !title || !ireso || !wave || !asym) return false;
        if (!d->isActiveWindow()) {
          d->activateWindow();
          return false;
        }
        Type_Into(name, "lab6.irf");
        Type_Into(title, "LaB6 standard");
        Type_Into(ireso, "1");
        QTest::mouseClick(wave, Qt::LeftButton);
        QTest::mouseClick(asym, Qt::LeftButton);
        QTest::mouseClick(Widget<QCheckBox>(Check_Uvw), Qt::LeftButton);
        return true;
      },
      // The grids the boxes enabled, typed into; then Save.
      [] {
        auto* wave = Widget<QTableWidget>(Grid_Wave);
        auto* asym = Widget<QTableWidget>(Grid_Asym);
        auto* uvw = Widget<QTableWidget>(Grid_Uvw);
        if (!wave || !asym || !uvw || !wave->isEnabled() || !asym->isEnabled() || !uvw->isEnabled()) return false;
        Type_Row(wave, {"1.54056", "1.54439", "0.5"});
        Type_Row(asym, {"0.02345", "0.01234"});
        Type_Row(uvw, {"0.01", "-0.01", "0.01", "0.02", "0.02", "0"});
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      // The file saved is loaded into the dialog again.
      [] {
        if (!fs::exists("lab6.irf")) return false;
        QTest::mouseClick(Button("Load"), Qt::LeftButton);
        return true;
      },
      // What the grid shows after Load; saved again under another name.
      [&loaded_wave] {
        auto* wave = Widget<QTableWidget>(Grid_Wave);
        if (!wave || !wave->item(0, 0)) return false;
        loaded_wave.clear();
        for (int c = 0; c < 3; ++c) loaded_wave += wave->item(0, c)->text().toStdString() + " ";
        Type_Into(Widget<QLineEdit>(Field_Name), "copy");
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      [] {
        if (!fs::exists("copy.irf")) return false;
        QTest::mouseClick(Button("Exit"), Qt::LeftButton);
        return true;
      },
  };
  Run_Steps(steps);
  dialogs::IRF_Editor_Dialog(*ed);
  EXPECT_FALSE(fs::exists("lab6.irf.irf"));
  const std::string saved = Read_Text("lab6.irf");
  EXPECT_NE(saved.find("LaB6 standard ireso    1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nWAVE      1.54056     1.54439      0.5000\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nASYM      0.02345     0.01234\n"), std::string::npos) << saved;
  EXPECT_EQ(loaded_wave, "1.54056 1.54439 0.5000 ");
  EXPECT_EQ(Read_Text("copy.irf"), saved);
}

// A file of kind IRESO 1 saved without its widths would stop the engine
// at the end of the file: Save says which line is missing and writes
// nothing; with UVW ticked and typed the file is written, and the console
// engine refines the bundled pattern with it (Res 1), saying the file's
// range with the digits it was typed with.
TEST(TolvexIrfEditorQt, AFileWithoutItsWidthsIsRefusedAndWithThemTheEngineRunsIt) {
  testing::Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  std::string refused;
  bool written_at_refusal = true;
  auto steps = std::make_shared<std::vector<std::function<bool()>>>();
  *steps = {
      [] {
        QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
        auto* name = Widget<QLineEdit>(Field_Name);
        auto* ireso = Widget<QSpinBox>(Spin_Ireso);
        auto* wave = Widget<QCheckBox>(Check_Wave);
        auto* thrg = Widget<QCheckBox>(Check_Thrg);
        if (!d || !d->isVisible() || !name || !ireso || !wave || !thrg) return false;
        if (!d->isActiveWindow()) {
          d->activateWindow();
          return false;
        }
        Type_Into(name, "res1");
        Type_Into(Widget<QLineEdit>(Field_Title), "PbSO4 Cu K-alpha");
        Type_Into(ireso, "1");
        QTest::mouseClick(wave, Qt::LeftButton);
        QTest::mouseClick(thrg, Qt::LeftButton);
        return true;
      },
      [] {
        auto* wave = Widget<QTableWidget>(Grid_Wave);
        auto* thrg = Widget<QTableWidget>(Grid_Thrg);
        if (!wave || !thrg || !wave->isEnabled() || !thrg->isEnabled()) return false;
        Type_Row(wave, {"1.54056", "1.54439", "0.5"});
        Type_Row(thrg, {"10.00125", "0.02", "119.99875"});
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      // The box that refuses the save.
      [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return false;
        refused = box->text().toStdString();
        written_at_refusal = fs::exists("res1.irf");
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
      },
      // UVW ticked, the widths of the bundled pattern typed; Save again.
      [] {
        QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
        if (!d || qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return false;
        if (!d->isActiveWindow()) {
          d->activateWindow();
          return false;
        }
        QTest::mouseClick(Widget<QCheckBox>(Check_Uvw), Qt::LeftButton);
        return true;
      },
      [] {
        auto* uvw = Widget<QTableWidget>(Grid_Uvw);
        if (!uvw || !uvw->isEnabled()) return false;
        Type_Row(uvw, {"0.0143", "-0.012", "0.012", "0.021", "0.026", "0"});
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      [] {
        if (!fs::exists("res1.irf")) return false;
        QTest::mouseClick(Button("Exit"), Qt::LeftButton);
        return true;
      },
  };
  Run_Steps(steps);
  dialogs::IRF_Editor_Dialog(*ed);
  EXPECT_EQ(refused,
            "The file res1.irf is not saved: a resolution file of kind IRESO 1 needs its line of instrumental widths "
            "(U V W X Y Z), which the engine reads after the keywords: tick UVW and give them (0 for none)");
  EXPECT_FALSE(written_at_refusal);
  const std::string irf = Read_Text("res1.irf");
  EXPECT_NE(irf.find("\nTHRG     10.00125      0.0200   119.99875\n"), std::string::npos) << irf;
  EXPECT_NE(irf.find("\n     0.01430    -0.01200     0.01200     0.02100     0.02600     0.00000\n"), std::string::npos)
      << irf;
  // The bundled control file with Res 1 and the file named after the data file.
  const fs::path example = testing::Source_Root() / "examples" / "pbso4";
  std::string pcr = Read_Text(example / "pbso4.pcr");
  const std::string flags = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\npbso4.dat\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(),
              "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n!\npbso4.dat\n!  Resolution file\nres1.irf\n");
  // The phase's widths hold the sample's broadening alone (user's guide, section 22).
  const std::string widths = "   0.014300  -0.012000   0.012000   0.021000   0.026000   0.000000   0.000000    0\n";
  ASSERT_NE(pcr.find(widths), std::string::npos);
  pcr.replace(pcr.find(widths), widths.size(),
              "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0\n");
  std::ofstream("pbso4.pcr") << pcr;
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console((fs::current_path() / "").string(), {"pbso4", "pbso4.dat"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("(THRG: 10.00125 0.0200 119.99875)"), std::string::npos) << o.screen;
}

// The box on show: its text added to `texts` and its button pressed; false
// while there is none.
bool Answer_Box(std::vector<std::string>& texts) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return false;
  texts.push_back(box->text().toStdString());
  QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
  return true;
}

// A time-of-flight file (IRESO 5): the kind typed and left with Tab, or
// with a click on another field, shows the page of its kind.  Saved with
// its title alone it is refused, naming the lines the kind needs; with
// TWOTH and D2TOF ticked and typed it is written, keeping the user's file
// of that name as .bak and saying so (a second save of the dialog's own
// file keeps nothing), and the console engine refines the bundled
// time-of-flight bank with it (Res 1).  A file of the title alone, as the
// form wrote it before, stops the run naming the file, its kind and the
// line it lacks.
TEST(TolvexIrfEditorQt, ATimeOfFlightFileNeedsItsLinesAndTheKindShowsItsPageHoweverItIsLeft) {
  testing::Scratch scratch(".", "run");
  const std::string users = "The user's own bank file\n";
  std::ofstream("bank.irf") << users;
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  std::vector<int> pages;  // the page on show after each way of leaving the kind
  std::vector<std::string> boxes;
  bool written_at_refusal = true;
  std::string kept_before_second_save;
  auto page = [] { return Widget<QTabWidget>(Tabs)->currentWidget() == guikit::Qt_Field(Irf_Dialog_Id, Page_TOF); };
  // True once the time-of-flight page is on show as `tof` says, or at the
  // deadline of a state, the page then on show kept in `pages`.
  int tries = 0;
  auto page_after = [&](bool tof) {
    if (page() != tof && ++tries < guikit::State_Deadline_Tries) return false;
    tries = 0;
    pages.push_back(page());
    return true;
  };
  auto typed_then_click = [](const char* value) {
    auto* ireso = Widget<QSpinBox>(Spin_Ireso);
    ireso->setFocus();
    QTest::keyClick(ireso, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ireso, value);
    QTest::mouseClick(Widget<QLineEdit>(Field_Title), Qt::LeftButton);
    return true;
  };
  auto steps = std::make_shared<std::vector<std::function<bool()>>>();
  *steps = {
      // The kind typed and left with Tab.
      [&] {
        QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
        auto* name = Widget<QLineEdit>(Field_Name);
        auto* title = Widget<QLineEdit>(Field_Title);
        auto* ireso = Widget<QSpinBox>(Spin_Ireso);
        if (!d || !d->isVisible() || !name || !title || !ireso || !Widget<QTabWidget>(Tabs)) return false;
        if (!d->isActiveWindow()) {
          d->activateWindow();
          return false;
        }
        Type_Into(name, "bank");
        Type_Into(title, "PbSO4 bank");
        Type_Into(ireso, "5");
        return true;
      },
      // The page on show once the dialog's loop has had the change; then 1
      // typed and left with a click on the title, and 5 again; Save.
      [&] { return page_after(true) && typed_then_click("1"); },
      [&] { return page_after(false) && typed_then_click("5"); },
      [&] {
        if (!page_after(true)) return false;
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      // The box that refuses the save.
      [&] {
        written_at_refusal = Read_Text("bank.irf") != users;
        return Answer_Box(boxes);
      },
      // TWOTH and D2TOF ticked with the mouse.
      [] {
        QWidget* d = guikit::Qt_Dialog(Irf_Dialog_Id);
        if (!d || QApplication::activeModalWidget()) return false;
        if (!d->isActiveWindow()) {
          d->activateWindow();
          return false;
        }
        QTest::mouseClick(Widget<QCheckBox>(Check_Twoth), Qt::LeftButton);
        QTest::mouseClick(Widget<QCheckBox>(Check_D2tof), Qt::LeftButton);
        return true;
      },
      // The bank's angle and constants typed; Save.
      [] {
        auto* twoth = Widget<QLineEdit>(Field_Twoth);
        auto* d2tof = Widget<QTableWidget>(Grid_D2tof);
        if (!twoth || !d2tof || !twoth->isEnabled() || !d2tof->isEnabled()) return false;
        Type_Into(twoth, "145");
        Type_Row(d2tof, {"7450", "-2"});
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      // The box that says the user's file is kept; Save again.
      [&] {
        if (!Answer_Box(boxes)) return false;
        kept_before_second_save = Read_Text("bank.irf.bak");
        fs::remove("bank.irf.bak");
        QTest::mouseClick(Button("Save"), Qt::LeftButton);
        return true;
      },
      // Exit (a box after the second save is answered and kept).
      [&] {
        if (Answer_Box(boxes) || QApplication::activeModalWidget()) return false;
        QTest::mouseClick(Button("Exit"), Qt::LeftButton);
        return true;
      },
  };
  Run_Steps(steps);
  dialogs::IRF_Editor_Dialog(*ed);
  EXPECT_EQ(pages, (std::vector<int>{true, false, true}));
  ASSERT_EQ(boxes.size(), 2u) << (boxes.empty() ? std::string() : boxes.back());
  EXPECT_EQ(boxes[0],
            "The file bank.irf is not saved: a resolution file of kind IRESO 5 needs its TWOTH line (the 2theta of "
            "the bank, which takes the place of the control file's) and its D2TOF line (Dtt1 and Dtt2, which add to "
            "the control file's): tick them and give them");
  EXPECT_FALSE(written_at_refusal);
  EXPECT_EQ(boxes[1], " => bank.irf is replaced: the old file is kept as bank.irf.bak");
  EXPECT_EQ(kept_before_second_save, users);
  EXPECT_FALSE(fs::exists("bank.irf.bak"));
  const std::string irf = Read_Text("bank.irf");
  EXPECT_NE(irf.find("\nTWOTH      145.00000\n"), std::string::npos) << irf;
  EXPECT_NE(irf.find("\nD2TOF     7450.00000      -2.00000\n"), std::string::npos) << irf;

  // The bundled time-of-flight bank with Res 1 and the file.
  const fs::path example = testing::Source_Root() / "examples" / "tof";
  fs::copy_file(example / "tof.dat", "tof.dat");
  std::string pcr = Read_Text(example / "tof.pcr");
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n!\ntof.dat\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(),
              "  -1   9   0   0   0   0   0   0   1   0   1   0   0   0\n!\ntof.dat\n!  Resolution file\nbank.irf\n");
  std::ofstream("tof.pcr") << pcr;
  const std::string folder = (fs::current_path() / "").string();
  const engine::console::testing::Console_Outcome o = engine::console::testing::Run_Console(folder, {"tof"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  std::ofstream("tof.pcr") << pcr;
  std::ofstream("bank.irf") << "PbSO4 bank ireso    5\n";
  const engine::console::testing::Console_Outcome bare = engine::console::testing::Run_Console(folder, {"tof"});
  EXPECT_NE(bare.status, 0) << bare.screen;
  EXPECT_NE(bare.screen.find(" => The instrumental resolution file bank.irf of pattern 1, read as a time-of-flight "
                             "file for Res 1, has no TWOTH line (the 2theta of the bank, which takes the place of "
                             "the control file's)"),
            std::string::npos)
      << bare.screen;
  EXPECT_EQ(bare.screen.find("Singular"), std::string::npos) << bare.screen;
}

}  // namespace
}  // namespace editor
