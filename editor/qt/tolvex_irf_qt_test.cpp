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
// 50 ms until it returns true.  A step that never succeeds fails the test
// and closes the open windows, so that the loop waiting for them ends.
void Run_Steps(std::shared_ptr<std::vector<std::function<bool()>>> steps, std::size_t next = 0, int tries = 100) {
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
    ADD_FAILURE() << "step " << next << " found nothing to act on in 5 s: the open windows are closed";
    guikit::Dialog_Unload(Irf_Dialog_Id);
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

}  // namespace
}  // namespace editor
