// Tolvex's dialogs on the Qt backend (offscreen): every labelled control
// shows its label and every dialog fits a screen of 1280 x 800; a count
// typed into a count field on the keyboard sizes its grid once, keeping the
// rows the user has; the text window of a run's file saves what is typed
// into it.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that this page's header brings in.
#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/general_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/background_pages.h"
#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/fourier_atoms_pages.h"
#include "editor/dialogs/instrumental_page.h"
#include "editor/dialogs/magnetic_atoms_page.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/soft_restraints.h"
#include "editor/dialogs/size_strain_page.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/engine_run.h"
#include "editor/qt/qt_close_test.h"
#include "editor/qt/qt_scratch_test.h"
#include "engine/model/flag_codes.h"
#include "guikit/dialogs.h"
#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_test_support.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::Scratch;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `step` while the loop of a dialog or window runs, again every 50 ms
// until it returns true, within the deadline of a state.  A step that never
// succeeds fails the test and closes the open windows, so that the loop
// waiting for them ends.
void While_Open(std::function<bool()> step, int tries = guikit::State_Deadline_Tries) {
  QTimer::singleShot(50, [step, tries] {
    if (step()) return;
    if (tries > 0) {
      While_Open(step, tries - 1);
      return;
    }
    ADD_FAILURE() << "a step found nothing to act on in " << guikit::State_Deadline_Seconds
                  << " s: the open windows are closed";
    testing::Close_Every_Window();
  });
}

// The columns of a grid not shown whole: narrower than a value they hold,
// or (`in_view`: a grid narrower than the widest the kit lays
// out, which does not scroll sideways) reaching beyond its view, behind its
// scroll bar or frame.
std::vector<std::string> Columns_Cut(QTableWidget* t, bool in_view) {
  std::vector<std::string> cut;
  const QFontMetrics fm(t->font());
  for (int c = 0; c < t->columnCount(); ++c) {
    if (t->isColumnHidden(c)) continue;
    const QString head = t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString::number(c + 1);
    if (in_view && t->columnViewportPosition(c) + t->columnWidth(c) > t->viewport()->width())
      cut.push_back(head.toStdString() + " beyond the view");
    QString widest;
    for (int r = 0; r < t->rowCount(); ++r)
      if (const QTableWidgetItem* item = t->item(r, c); item && fm.horizontalAdvance(item->text()) > fm.horizontalAdvance(widest))
        widest = item->text();
    if (fm.horizontalAdvance(widest) + 6 > t->columnWidth(c))
      cut.push_back(head.toStdString() + " narrower than \"" + widest.toStdString() + "\"");
  }
  return cut;
}

// A fresh kit and an editor on the run "run" of the scratch folder whose
// first pattern has two excluded regions, 0 to 5 and 10 to 12.5.
std::unique_ptr<Editor> Editor_With_Two_Regions() {
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  p.Nex = 2;
  p.Excluded.assign(2, {});
  p.Excluded[0] = {0.0f, 5.0f};
  p.Excluded[1] = {10.0f, 12.5f};
  return ed;
}

TEST(TolvexDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  Define_Main_Dialogs();
  dialogs::Define_Editor_Dialogs();
  for (const std::string& problem : guikit::Check_Dialogs()) ADD_FAILURE() << problem;
}

// Typing "14" into the count of excluded regions and leaving the field: the
// grid gets its 14 rows at once, and region 2 keeps its limits (a report of
// every keystroke made it one row first and wiped region 2).
TEST(TolvexDialogsQt, ACountTypedOnTheKeyboardKeepsTheRowsAbove) {
  Scratch scratch(".", "run");
  auto ed = Editor_With_Two_Regions();
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  int rows_seen = 0;
  std::string region2_low, region2_high;
  While_Open([&] {
    QWidget* spin = guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Spin_Count);
    auto* table = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Grid_Regions));
    if (!spin || !table || !spin->isVisible()) return false;
    auto* box = qobject_cast<QSpinBox*>(spin);
    if (!box) box = spin->findChild<QSpinBox*>();
    if (!box) return false;
    // Tab moves the focus only in the active window (an X server has no
    // window manager here to make it so).
    if (!box->isActiveWindow()) {
      box->activateWindow();
      return false;
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // One key at a time, the dialog's loop running in between as it does
    // while a person types; then Tab to the grid, which enters the count.
    QTest::keyClick(box, Qt::Key_1);
    While_Open([box] {
      QTest::keyClick(box, Qt::Key_4);
      While_Open([box] {
        QTest::keyClick(box, Qt::Key_Tab);
        return true;
      });
      return true;
    });
    // What the loop made of it, seen on the next turn.
    While_Open([&, table] {
      if (table->rowCount() != 14) return false;
      rows_seen = table->rowCount();
      region2_low = table->item(1, 0) ? table->item(1, 0)->text().toStdString() : "";
      region2_high = table->item(1, 1) ? table->item(1, 1)->text().toStdString() : "";
      QWidget* dialog = guikit::Qt_Dialog(dialogs::Excluded_Dialog_Id);
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Cancel") QTest::mouseClick(b, Qt::LeftButton);
      return true;
    });
    return true;
  });
  int pattern = 1;
  dialogs::Excluded_Regions_Dialog(*ed, pattern);
  EXPECT_EQ(rows_seen, 14);
  EXPECT_EQ(region2_low, "10.00");
  EXPECT_EQ(region2_high, "12.50");
  EXPECT_EQ(p.Nex, 2);  // cancelled
}

// The spin box of a count field of a shown dialog (nullptr while there is none).
QSpinBox* Spin_Box(int dialog, int field) {
  QWidget* spin = guikit::Qt_Field(dialog, field);
  auto* box = spin ? qobject_cast<QSpinBox*>(spin) : nullptr;
  return box || !spin ? box : spin->findChild<QSpinBox*>();
}

// The OK button of a dialog clicked with the mouse.
void Click_OK(QWidget* dialog) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == "OK") QTest::mouseClick(b, Qt::LeftButton);
}

// A pattern with the engine's 30 excluded regions, more than the 25 rows
// the dialog starts with: the count shows 30, the grid its 30 rows, both
// columns whole beside the scroll bar (the dialog was 316 pixels wide, the
// High column behind the bar), and OK pressed with the mouse keeps every
// region (the count showed 25, and OK dropped the regions beyond it, or
// all of them).
TEST(TolvexDialogsQt, ExcludedRegionsBeyondTheFirstRowsAreShownAndKept) {
  Scratch scratch(".", "run");
  auto ed = Editor_With_Two_Regions();
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  p.Nex = 30;
  p.Excluded.assign(30, {});
  for (int k = 0; k < 30; ++k) p.Excluded[static_cast<std::size_t>(k)] = {4.0f * k, 4.0f * k + 1.5f};
  const auto regions = p.Excluded;
  int count_shown = 0, rows_shown = 0;
  std::vector<std::string> cut{"(not read)"};
  While_Open([&] {
    QWidget* dialog = guikit::Qt_Dialog(dialogs::Excluded_Dialog_Id);
    auto* table = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Grid_Regions));
    QSpinBox* box = Spin_Box(dialogs::Excluded_Dialog_Id, dialogs::excluded::Spin_Count);
    if (!dialog || !dialog->isVisible() || !table || !box) return false;
    count_shown = box->value();
    rows_shown = table->rowCount();
    cut = Columns_Cut(table, true);
    Click_OK(dialog);
    return true;
  });
  int pattern = 1;
  dialogs::Excluded_Regions_Dialog(*ed, pattern);
  EXPECT_EQ(count_shown, 30);
  EXPECT_EQ(rows_shown, 30);
  EXPECT_EQ(cut, std::vector<std::string>{});
  const engine::model::Pattern_Record& stored = ed->rc.Model.pattern(1);  // the OK puts back a copy
  EXPECT_EQ(stored.Nex, 30);
  EXPECT_EQ(stored.Excluded, regions);
}

// A phase with 120 distance restraints, more than the 100 rows the page
// starts with and within the engine's 500: the count shows 120, every
// column of the grid is as wide as its values (the translations read
// "0.0000 0.0000 ..."), and the restraints' OK pressed with the mouse keeps
// every one (the count showed 100, and OK dropped the restraints beyond
// it, or all of them).
TEST(TolvexDialogsQt, DistanceRestraintsBeyondTheFirstRowsAreShownAndKept) {
  Scratch scratch(".", "run");
  auto ed = Editor_With_Two_Regions();
  engine::model::Phase_Record& ph = ed->rc.Model.phase(1);
  ph.Dis = 120;
  ph.Distances.assign(120, {});
  for (int k = 0; k < 120; ++k) {
    engine::model::Soft_Distance& d = ph.Distances[static_cast<std::size_t>(k)];
    d.Label1 = "Pb";
    d.Label2 = "S";
    d.Symop = 1;
    d.Distance = 3.0f + 0.001f * static_cast<float>(k);
    d.Sigma = 0.01f;
    d.Translation = {-1.0f, 0.5f, 1.0f};
  }
  int count_shown = 0;
  std::vector<std::string> cut{"(not read)"};
  While_Open([&] {
    QWidget* dialog = guikit::Qt_Dialog(dialogs::Restraints_Dialog_Id);
    QSpinBox* box = Spin_Box(dialogs::Restraints_Dialog_Id, dialogs::soft_restraints::Spin_Distances);
    auto* table =
        qobject_cast<QTableWidget*>(guikit::Qt_Field(dialogs::Restraints_Dialog_Id, dialogs::soft_restraints::Grid_Distances));
    if (!dialog || !dialog->isVisible() || !box || !table) return false;
    // The distances' page brought to the front, and laid out.
    if (!table->isVisible()) {
      QWidget* page = table;
      while (page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget())) page = page->parentWidget();
      if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) stack->setCurrentWidget(page);
      return false;
    }
    count_shown = box->value();
    cut = Columns_Cut(table, false);
    Click_OK(dialog);
    return true;
  });
  dialogs::Restraints_Dialog(*ed);
  EXPECT_EQ(count_shown, 120);
  EXPECT_EQ(cut, std::vector<std::string>{});
  const engine::model::Phase_Record& stored = ed->rc.Model.phase(1);  // the OK puts back a copy of the model
  ASSERT_EQ(stored.Dis, 120);
  ASSERT_EQ(stored.Distances.size(), 120u);
  EXPECT_FLOAT_EQ(stored.Distances.back().Distance, 3.119f);
}

// The annealing options of a powder file given the annealing choice: its
// Nsolu is 0 (no annealing lines), below the range of its field (1 to
// 1000), which keeps no solution; a Num_Ref of 15000 reflections lies above
// its field's range (0 to 10000) and the seed has eight digits: values the
// engine takes.  OK pressed with the mouse, the fields untouched, stores
// what they showed: 1 solution (the field showed 1 and 0 was saved), and
// the file's reflections and seed, which the fields admit and show (they
// showed the ends of their ranges).
TEST(TolvexDialogsQt, TheAnnealingOptionsStoreWhatTheirFieldsShow) {
  Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  engine::model::PCR_Model& m = ed->rc.Model;
  m.Nsolu = 0;
  m.Num_Ref = 15000;
  m.Seed_Random = 20260101;
  using namespace dialogs::annealing;
  std::map<int, int> shown;
  While_Open([&] {
    QWidget* dialog = guikit::Qt_Dialog(dialogs::Annealing_Dialog_Id);
    if (!dialog || !dialog->isVisible()) return false;
    for (int id : {Spin_Nsolu, Spin_Num_Ref, Spin_Seed, Spin_NCyclM}) {
      QSpinBox* box = Spin_Box(dialogs::Annealing_Dialog_Id, id);
      if (!box) return false;
      shown[id] = box->value();
    }
    Click_OK(dialog);
    return true;
  });
  dialogs::Annealing_Options_Dialog(*ed);
  EXPECT_EQ(shown[Spin_Nsolu], 1);
  EXPECT_EQ(shown[Spin_Num_Ref], 15000);
  EXPECT_EQ(shown[Spin_Seed], 20260101);
  EXPECT_EQ(m.Nsolu, shown[Spin_Nsolu]);
  EXPECT_EQ(m.Num_Ref, shown[Spin_Num_Ref]);
  EXPECT_EQ(m.Seed_Random, shown[Spin_Seed]);
  EXPECT_EQ(m.NCyclM, shown[Spin_NCyclM]);
}

// The text window of a run's file: what is typed into it is saved by its
// File menu's Save, picked with the keyboard.
TEST(TolvexDialogsQt, TheTextWindowSavesWhatIsTypedIntoIt) {
  Scratch scratch(".", "run");
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  Open_Main_Window(*ed);
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  std::ofstream(scratch.path / "run.out") << "listing\n";
  bool typed = false;
  While_Open([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->windowTitle() != "External Tolvex Text Editor") continue;
      auto* text = w->findChild<QPlainTextEdit*>();
      if (!text) return false;
      if (!w->isActiveWindow()) {
        w->activateWindow();
        return false;
      }
      text->setFocus();
      QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClicks(text, "a note");
      // Alt+F opens the File menu, S picks Save.  On a loaded machine the
      // menu may take the S before it shows, and close without saving: the
      // keys are given again until the file holds what was typed.
      QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
      typed = true;
      const std::filesystem::path saved = scratch.path / "run.out";
      While_Open([w, saved] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
          QTest::keyClick(menu, Qt::Key_S);
          return false;
        }
        if (Read_Text(saved) == "listing\na note") {
          w->close();
          return true;
        }
        QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
        return false;
      });
      return true;
    }
    return false;
  });
  View_Run_File(*ed, "out");
  EXPECT_TRUE(typed);
  EXPECT_EQ(Read_Text(scratch.path / "run.out"), "listing\na note");
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

// Escape and the window's close button cancel a dialog of the editor, as
// its Cancel does (the count stays as it was).
TEST(TolvexDialogsQt, EscapeAndTheCloseButtonCancelADialog) {
  Scratch scratch(".", "run");
  auto ed = Editor_With_Two_Regions();
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  const std::function<void(QWidget*)> acts[] = {
      [](QWidget* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape); },
      [](QWidget* d) {
        QCloseEvent e;
        QApplication::sendEvent(d, &e);
      }};
  for (const auto& act : acts) {
    bool acted = false;
    While_Open([&] {
      QWidget* dialog = guikit::Qt_Dialog(dialogs::Excluded_Dialog_Id);
      if (!dialog || !dialog->isVisible()) return false;
      QWidget* spin = guikit::Qt_Field(dialogs::Excluded_Dialog_Id, dialogs::excluded::Spin_Count);
      spin->setFocus();
      if (auto* box = spin->findChild<QSpinBox*>()) box->setFocus();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : spin, Qt::Key_9);
      act(dialog);
      acted = true;
      // A dialog that ignored it is left with its Cancel, so that the test ends.
      While_Open([still = QPointer<QWidget>(dialog)] {
        if (!still || !still->isVisible()) return true;
        ADD_FAILURE() << "the dialog stayed open";
        for (QPushButton* b : still->findChildren<QPushButton*>())
          if (b->text() == "Cancel") QTest::mouseClick(b, Qt::LeftButton);
        return true;
      }, 0);
      return true;
    });
    int pattern = 1;
    dialogs::Excluded_Regions_Dialog(*ed, pattern);
    EXPECT_TRUE(acted);
    EXPECT_EQ(p.Nex, 2);
  }
}

// The main dialog fills the window's client area and follows its size: in
// a large window it stands in the middle, in a small one the window keeps
// it whole across (its seven buttons were once cut off).
TEST(TolvexDialogsQt, TheMainDialogFollowsTheWindow) {
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  Open_Main_Window(*ed);
  QWidget* window = guikit::Qt_Window(guikit::Main_Window);
  QWidget* main = guikit::Qt_Dialog(cmd::Main_Dialog);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(window->isAncestorOf(main)) << "the main dialog is a window of its own";
  auto* scroll = qobject_cast<QScrollArea*>(main->parentWidget() ? main->parentWidget()->parentWidget() : nullptr);
  ASSERT_NE(scroll, nullptr);
  const int buttons[] = {cmd::General, cmd::Patterns, cmd::Phases, cmd::Refinement, cmd::Constraints,
                         cmd::Restraints, cmd::Output};
  window->resize(1600, 1100);
  QApplication::processEvents();
  for (const std::string& cut : guikit::Fields_Cut(cmd::Main_Dialog, scroll->viewport(), true)) ADD_FAILURE() << cut;
  const QRect area(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
  QWidget* picture = guikit::Qt_Field(cmd::Main_Dialog, cmd::Picture);
  QWidget* output = guikit::Qt_Field(cmd::Main_Dialog, cmd::Output);
  const int left = picture->mapTo(window, QPoint(0, 0)).x() - area.left();
  const int right = area.right() - (output->mapTo(window, QPoint(0, 0)).x() + output->width());
  EXPECT_NEAR(left, right, 30) << "the panel is not in the middle of the window";
  window->resize(300, 200);
  QApplication::processEvents();
  for (const std::string& cut : guikit::Fields_Cut(cmd::Main_Dialog, scroll->viewport())) ADD_FAILURE() << cut;
  for (int b : buttons) EXPECT_TRUE(guikit::Qt_Field(cmd::Main_Dialog, b)->isVisible()) << b;
  guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

// The frame "Information" of the main dialog holds its notes: each note's
// text fits its label, measured in the dialog's font, and each label lies
// inside the frame, clear of its border and title (they once ran past the
// frame's right and bottom edges).
TEST(TolvexDialogsQt, TheInformationFrameHoldsItsNotes) {
  guikit::Fresh_Qt_Kit();
  auto ed = std::make_unique<Editor>();
  Open_Main_Window(*ed);
  QApplication::processEvents();
  QWidget* main = guikit::Qt_Dialog(cmd::Main_Dialog);
  ASSERT_NE(main, nullptr);
  auto* frame = qobject_cast<QGroupBox*>(guikit::Qt_Field(cmd::Main_Dialog, 1015));
  ASSERT_NE(frame, nullptr);
  const QRect inside = frame->contentsRect().translated(frame->mapTo(main, QPoint(0, 0)));
  for (int id : {1010, 1011, 1012, 1013, 1021, 1014, 1056}) {
    auto* note = qobject_cast<QLabel*>(guikit::Qt_Field(cmd::Main_Dialog, id));
    ASSERT_NE(note, nullptr) << id;
    const QRect at(note->mapTo(main, QPoint(0, 0)), note->size());
    EXPECT_TRUE(inside.contains(at)) << "note " << id << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                     << at.height() << " outside the frame's inside " << inside.x() << ","
                                     << inside.y() << " " << inside.width() << "x" << inside.height();
    EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "the text of note " << id << " is cut";
  }
  guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

// "Phases Information": the six buttons side by side with each caption
// below its own button, and each note beside its button (the captions once
// stood in a column, away from the buttons in the dialog's bottom row).
TEST(TolvexDialogsQt, ThePhasesCaptionsStandByTheirButtons) {
  guikit::Fresh_Qt_Kit();
  dialogs::Define_Phase_Dialog();
  ASSERT_TRUE(guikit::Dialog_Load(dialogs::Phase_Dialog_Id));
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  QApplication::processEvents();
  QWidget* d = guikit::Qt_Dialog(dialogs::Phase_Dialog_Id);
  ASSERT_NE(d, nullptr);
  const auto rect = [d](int field) {
    QWidget* w = guikit::Qt_Field(dialogs::Phase_Dialog_Id, field);
    return w ? QRect(w->mapTo(d, QPoint(0, 0)), w->size()) : QRect();
  };
  for (int k = 0; k < 6; ++k) {
    const QRect button = rect(1136 + k), caption = rect(1242 + k);
    EXPECT_TRUE(button.left() <= caption.center().x() && caption.center().x() <= button.right() + 1)
        << "caption " << 1242 + k << " is not below its button";
    EXPECT_GE(caption.top(), button.bottom() - 1) << 1242 + k;
    EXPECT_LT(caption.top(), button.bottom() + 30) << 1242 + k;
    EXPECT_EQ(rect(1136 + k).top(), rect(1136).top()) << "the buttons are not side by side";
  }
  for (auto [button, note] : {std::pair{1283, 1284}, {1232, 1233}}) {
    const QRect b = rect(button), n = rect(note);
    EXPECT_TRUE(b.top() <= n.center().y() && n.center().y() <= b.bottom() + 1) << note;
    EXPECT_GT(n.left(), b.right()) << note;
  }
  for (const std::string& cut : guikit::Fields_Cut(dialogs::Phase_Dialog_Id, d, true)) ADD_FAILURE() << cut;
  guikit::Dialog_Unload(dialogs::Phase_Dialog_Id);
}


// The headings of the value columns (every other column) of the grids of a
// page, as the window shows them while the page runs; `prepare` makes the
// model, `run` opens the page, which is closed at once.
std::map<int, std::vector<std::string>> Shown_Headings(int dialog, const std::vector<int>& grids,
                                                       const std::function<void(Editor&)>& prepare,
                                                       const std::function<void(Editor&)>& run, int step = 2) {
  guikit::Fresh_Qt_Kit();
  Editor ed;
  ed.Doc.Current_Code = "run";
  Open_Current_Code(ed);
  prepare(ed);
  dialogs::Define_Editor_Dialogs();
  std::map<int, std::vector<std::string>> shown;
  While_Open([&] {
    QWidget* d = guikit::Qt_Dialog(dialog);
    if (!d || !d->isVisible()) return false;
    for (const int g : grids) {
      auto* table = qobject_cast<QTableWidget*>(guikit::Qt_Field(dialog, g));
      if (!table) return false;
      for (int c = 0; c < table->columnCount(); c += step)
        if (table->horizontalHeaderItem(c)) shown[g].push_back(table->horizontalHeaderItem(c)->text().toStdString());
    }
    QTest::keyClick(d, Qt::Key_Escape);
    return true;
  });
  run(ed);
  return shown;
}

// The pages head their columns with the headings of the control-line
// tables: the magnetic atoms page of a phase with spherical moments (the
// moment's spherical columns, the first betas), the profile page of a
// constant-wavelength phase (scale and overall B, the widths, the
// asymmetry, the orientation, the shape) and of a time-of-flight phase.
// The headings of one grid of a page shown for phase 1 as `prepare` sets it.
std::vector<std::string> Phase_Grid_Headings(int dialog, int grid,
                                             const std::function<void(engine::model::Phase_Record&)>& prepare,
                                             const std::function<void(Editor&)>& run) {
  return Shown_Headings(dialog, {grid}, [&](Editor& ed) { prepare(ed.rc.Model.phase(1)); }, run)[grid];
}

// The grids of the rows after the phases and of a pattern's lines: the
// restraints dialog's limits, linear restraints and soft constraints (the
// rotation, "C" and translation columns, which show parts or runs of
// fields, keep the page's own headings), the instrumental page of each
// abscissa (the epithermal side heads its places its own way), the
// background points and the excluded regions.
void Expect_Tail_And_Pattern_Headings() {
  using Texts = std::vector<std::string>;
  namespace rs = dialogs::restraints;
  namespace sr = dialogs::soft_restraints;
  auto restraints = Shown_Headings(
      dialogs::Restraints_Dialog_Id,
      {rs::Grid_Limits, rs::Grid_Linear, sr::Grid_Distances, sr::Grid_Angles, sr::Grid_Moments}, [](Editor&) {},
      [](Editor& ed) { dialogs::Restraints_Dialog(ed); }, 1);
  EXPECT_EQ(restraints[rs::Grid_Limits], (Texts{"Variable", "Low Limit", "High Limit", "Step", "BP"}));
  Texts linear{"Name", "N. Coeff", "Value", "Sigma"};
  for (int k = 1; k <= 10; ++k) {
    linear.push_back("Coeff " + std::to_string(k));
    linear.push_back("Variable " + std::to_string(k));
  }
  EXPECT_EQ(restraints[rs::Grid_Linear], linear);
  EXPECT_EQ(restraints[sr::Grid_Distances],
            (Texts{"Atom #1", "Atom #2", "Rotation Part #2", "C", "Traslation #2", "Distance", "Sigma"}));
  EXPECT_EQ(restraints[sr::Grid_Angles], (Texts{"Atom #1", "Atom #2", "Atom #3", "Rotation Part #2", "C",
                                                "Rotarion Part #3", "C", "Traslation #2", "Traslation #3", "Angle",
                                                "Sigma"}));
  EXPECT_EQ(restraints[sr::Grid_Moments], (Texts{"Atom", "Moment", "Sigma"}));
  namespace in = dialogs::instrumental;
  namespace uni = engine::model::uni;
  namespace npr = engine::model::npr;
  int pattern = 1;
  const std::string bank = "2Theta(\xC2\xBA)";
  const struct {
    int uni, npr;
    Texts main;
  } instrumental[] = {
      {uni::Two_Theta, npr::Pseudo_Voigt, {"Zero", "Displacement", "Transparency", "Wavelength"}},
      {uni::Time_Of_Flight, npr::TOF_Back_To_Back, {"Zero", "Dtt1", "Dtt2", bank}},
      {uni::Time_Of_Flight, npr::TOF_Epithermal_Thermal, {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", bank}},
      {uni::Energy, npr::Pseudo_Voigt, {"Zero", "Energy Pos.1", "Energy Pos.2", bank}},
  };
  for (const auto& c : instrumental) {
    auto shown = Shown_Headings(
        dialogs::Instrumental_Dialog_Id, {in::Grid_Main, in::Grid_Thermal},
        [&](Editor& ed) {
          ed.rc.Model.pattern(1).Uni = c.uni;
          ed.rc.Model.pattern(1).Npr = c.npr;
        },
        [&](Editor& ed) { dialogs::Instrumental_Page(ed, pattern); });
    SCOPED_TRACE("Uni " + std::to_string(c.uni) + ", Npr " + std::to_string(c.npr));
    EXPECT_EQ(shown[in::Grid_Main], c.main);
    if (c.npr == npr::TOF_Epithermal_Thermal) {
      EXPECT_EQ(shown[in::Grid_Thermal],
                (Texts{"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal", "Centre Crossover", "Width Crossover"}));
    }
  }
  auto points = Shown_Headings(
      dialogs::Background_Points_Dialog_Id, {dialogs::background::Grid_Points}, [](Editor&) {},
      [&](Editor& ed) { dialogs::Background_Points_Page(ed, pattern); }, 1)[dialogs::background::Grid_Points];
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(Texts(points.begin(), points.begin() + 2), (Texts{"2Theta", "Counts"}));
  EXPECT_EQ(Shown_Headings(
                dialogs::Excluded_Dialog_Id, {dialogs::excluded::Grid_Regions}, [](Editor&) {},
                [&](Editor& ed) { dialogs::Excluded_Regions_Dialog(ed, pattern); }, 1)[dialogs::excluded::Grid_Regions],
            (Texts{"Low", "High"}));
}

// The size/strain page's quartic strain coefficients of a Strain-Model
// (the columns a Laue class locks headed blank) and its spherical-harmonic
// size coefficients of a Size-Model, as their coefficient sets head them
// (of Size-Model 21 the last one as the page has it, not as the file's
// header).
void Expect_Coefficient_Headings() {
  using Texts = std::vector<std::string>;
  namespace ss = dialogs::size_strain;
  int phase = 1, pattern = 1;
  const struct {
    int grid, strain_model, size_model;
    Texts shown;
  } sets[] = {
      {ss::Grid_Quartic, 1, 0, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112",
                                "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"}},
      {ss::Grid_Quartic, -2, 0, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}},
      {ss::Grid_Quartic, 8, 0, {"S_400", "S_004", "S_112", " "}},
      {ss::Grid_Quartic, 14, 0, {"S_400", "S_220", " ", " "}},
      {ss::Grid_Harmonics, 0, 17, {"K00", "K41", "K61", "K62", "K81"}},
      {ss::Grid_Harmonics, 0, 21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
  };
  for (const auto& c : sets) {
    const Texts shown = Phase_Grid_Headings(
        dialogs::Size_Strain_Dialog_Id, c.grid,
        [&](engine::model::Phase_Record& ph) {
          ph.Str = engine::model::str::General_Strain;
          ph.Strain_Model = c.strain_model;
          ph.Size_Model = c.size_model;
        },
        [&](Editor& ed) { dialogs::Size_Strain_Page(ed, phase, pattern); });
    SCOPED_TRACE("Strain-Model " + std::to_string(c.strain_model) + ", Size-Model " + std::to_string(c.size_model));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(TolvexDialogsQt, ThePagesHeadTheirColumnsFromTheLineTables) {
  Scratch scratch(".", "run");
  namespace ma = dialogs::magnetic_atoms;
  int phase = 1, pattern = 1;
  auto magnetic = Shown_Headings(
      dialogs::Magnetic_Atoms_Dialog_Id, {ma::Grid_Moments, ma::Grid_Other},
      [](Editor& ed) { ed.rc.Model.phase(1).Jbt = engine::model::jbt::Magnetic_Spherical; },
      [&](Editor& ed) { dialogs::Magnetic_Atoms_Page(ed, phase); });
  using Texts = std::vector<std::string>;
  EXPECT_EQ(magnetic[ma::Grid_Moments], (Texts{"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]", "MPhase"}));
  ASSERT_GE(magnetic[ma::Grid_Other].size(), 3u);
  EXPECT_EQ(Texts(magnetic[ma::Grid_Other].begin(), magnetic[ma::Grid_Other].begin() + 3), (Texts{"B11", "B22", "B33"}));
  namespace pr = dialogs::profile;
  auto profile = Shown_Headings(
      dialogs::Profile_Dialog_Id, {pr::Grid_Factors, pr::Grid_Asym}, [](Editor&) {},
      [&](Editor& ed) { dialogs::Profile_Page(ed, phase, pattern); });
  EXPECT_EQ(profile[pr::Grid_Factors], (Texts{"Scale", "Overall B-factor"}));
  EXPECT_EQ(profile[pr::Grid_Asym], (Texts{"Asym1", "Asym2", "Asym3", "Asym4"}));
  // The shape columns and the split profile's left widths change with the
  // profile function.
  namespace npr = engine::model::npr;
  const struct {
    int npr;
    Texts widths, shape;
  } shapes[] = {
      {npr::Gaussian, {"U", "V", "W"}, {" ", " ", " ", " "}},
      {npr::Tripled_Pseudo_Voigt, {"U", "V", "W"}, {"Eta_0", "X", "Y", "Shp1"}},
      {npr::Pseudo_Voigt, {"U", "V", "W"}, {"Eta_0", "X", " ", " "}},
      {npr::Pearson_VII, {"U", "V", "W"}, {"m_0", "X", "Y", " "}},
      {npr::TCH_Pseudo_Voigt, {"U", "V", "W"}, {"X", "Y", "SZ", " "}},
      {npr::Numerical, {"U", "V", "W"}, {"Shp1", "Shp2", " ", " "}},
      {npr::Split_Pseudo_Voigt, {"Ul", "Vl", "Wl"}, {"Eta_0l", "X_l", "Eta_0r", "X_r "}},
  };
  for (const auto& c : shapes) {
    auto shown = Shown_Headings(
        dialogs::Profile_Dialog_Id, {pr::Grid_FWHM, pr::Grid_Shape},
        [&](Editor& ed) { ed.rc.Model.phase_pattern(1, 1).Npr = c.npr; },
        [&](Editor& ed) { dialogs::Profile_Page(ed, phase, pattern); });
    SCOPED_TRACE(c.npr);
    ASSERT_GE(shown[pr::Grid_FWHM].size(), 3u);
    EXPECT_EQ(Texts(shown[pr::Grid_FWHM].begin(), shown[pr::Grid_FWHM].begin() + 3), c.widths);
    EXPECT_EQ(shown[pr::Grid_Shape], c.shape);
  }
  // The page's other own headings: the orientation's, the shape grid's
  // before a profile function heads it (the moderator pulse on a
  // constant-wavelength pattern heads none), and of time of flight the
  // extinction and absorption, the pulse shape (the moderator's kappa) and
  // its thermal part.
  const int two_theta = engine::model::uni::Two_Theta, tof = engine::model::uni::Time_Of_Flight;
  const struct {
    int uni, npr, grid;
    Texts headings;
  } own[] = {
      {two_theta, npr::Pseudo_Voigt, pr::Grid_Pref, {"G1", "G2"}},
      {two_theta, npr::TOF_Moderator, pr::Grid_Shape, {"Shape", "Shape #1", "Shape #2", "Shape #3"}},
      {tof, npr::TOF_Back_To_Back, pr::Grid_Shape, {"Extinc", "Abs1", "Abs2", " "}},
      {tof, npr::TOF_Back_To_Back, pr::Grid_Asym, {"Alph0", "Beta0", "Alph1", "Beta1"}},
      {tof, npr::TOF_Moderator, pr::Grid_Asym, {"Alph0", "Beta0", "Alph1", "kappa"}},
      {tof, npr::TOF_Epithermal_Thermal, pr::Grid_Asym_T, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"}},
  };
  for (const auto& c : own) {
    auto shown = Shown_Headings(
        dialogs::Profile_Dialog_Id, {c.grid},
        [&](Editor& ed) {
          ed.rc.Model.pattern(1).Uni = c.uni;
          ed.rc.Model.phase_pattern(1, 1).Npr = c.npr;
        },
        [&](Editor& ed) { dialogs::Profile_Page(ed, phase, pattern); });
    SCOPED_TRACE("Uni " + std::to_string(c.uni) + ", Npr " + std::to_string(c.npr));
    EXPECT_EQ(shown[c.grid], c.headings);
  }
  // The Fourier components of the moment: Cartesian, spherical, or the
  // coefficients of the basis functions.
  namespace fa = dialogs::fourier_atoms;
  namespace jbt = engine::model::jbt;
  const struct {
    int jbt, isy;
    Texts moments;
  } fourier[] = {
      {jbt::Nuclear_Magnetic, 0, {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]", "MPhase"}},
      {jbt::Nuclear_Magnetic_Spherical, 0, {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]", "MPhase"}},
      {jbt::Nuclear_Magnetic_Spherical, engine::model::isy::Basis_Functions, {"C1", "C2", "C3", "C4", "C5", "C6", "MPhase"}},
  };
  for (const auto& c : fourier) {
    const Texts shown = Phase_Grid_Headings(
        dialogs::Fourier_Atoms_Dialog_Id, fa::Grid_Moments,
        [&](engine::model::Phase_Record& ph) {
          ph.Jbt = c.jbt;
          ph.Isy = c.isy;
        },
        [&](Editor& ed) { dialogs::Fourier_Atoms_Page(ed, phase); });
    SCOPED_TRACE(c.jbt);
    EXPECT_EQ(shown, c.moments);
  }
  // The strain coefficients after Str1..Str3 of the models, and the
  // general strain parameters numbered from 1.
  namespace ss = dialogs::size_strain;
  const struct {
    int str, model;
    Texts additional;
  } strains[] = {
      {engine::model::str::Models, 9, {"Str4", "Str5", "Str6", "Str7", "Str8"}},
      {engine::model::str::General_Strain, 0,
       {"Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7", "Str8", "Str9", "Str10", "Str11", "Str12"}},
  };
  for (const auto& c : strains) {
    const Texts shown = Phase_Grid_Headings(
        dialogs::Size_Strain_Dialog_Id, ss::Grid_Additional,
        [&](engine::model::Phase_Record& ph) {
          ph.Str = c.str;
          ph.Strain_Model = c.model;
        },
        [&](Editor& ed) { dialogs::Size_Strain_Page(ed, phase, pattern); });
    SCOPED_TRACE(c.str);
    EXPECT_EQ(shown, c.additional);
  }
  // The size/strain page's other grids: Str1..Str3, the Lorentzian strain
  // and the general size parameters with their boxes; the axial and platelet vectors and the
  // rules (their size column) without.
  auto strain_size = [&](Editor& ed) { dialogs::Size_Strain_Page(ed, phase, pattern); };
  auto coded = Shown_Headings(
      dialogs::Size_Strain_Dialog_Id, {ss::Grid_Str, ss::Grid_Xi, ss::Grid_General_Size},
      [](Editor& ed) { ed.rc.Model.phase(1).Str = engine::model::str::General_Size_Strain; }, strain_size);
  EXPECT_EQ(coded[ss::Grid_Str], (Texts{"Str1", "Str2", "Str3"}));
  EXPECT_EQ(coded[ss::Grid_Xi], (Texts{"XI"}));
  EXPECT_EQ(coded[ss::Grid_General_Size], (Texts{"Sz1", "Sz2", "Sz3", "Sz4", "Sz5", "Sz6"}));
  auto plain = Shown_Headings(
      dialogs::Size_Strain_Dialog_Id, {ss::Grid_Axial, ss::Grid_Platelet, ss::Grid_Rules}, [](Editor&) {},
      strain_size, 1);
  EXPECT_EQ(plain[ss::Grid_Axial], (Texts{"Ax1", "Ax2", "Ax3"}));
  EXPECT_EQ(plain[ss::Grid_Platelet], (Texts{"V1", "V2", "V3"}));
  ASSERT_GE(plain[ss::Grid_Rules].size(), 6u);
  EXPECT_EQ(plain[ss::Grid_Rules][5], "Sz");
  // The parameter grid of the atom pages: the form factors F1..F14, the
  // first six under the betas' headings when an atom with betas and one
  // with form factors share it; the displacement waves of |Jbt| 15.
  const Texts factors{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14"};
  const Texts betas{"B11", "B22", "B33", "B12", "B13", "B23"};
  Texts betas_factors = factors;
  for (std::size_t k = 0; k < betas.size(); ++k) betas_factors[k] = betas[k] + "/" + factors[k];
  const struct {
    int dialog, grid, jbt;
    bool mixed;
    void (*page)(Editor&, int&);
    const Texts& shown;
  } parameters[] = {
      {dialogs::Atoms_Dialog_Id, dialogs::atoms::Grid_Params, 0, false, dialogs::Atoms_Page, factors},
      {dialogs::Atoms_Dialog_Id, dialogs::atoms::Grid_Params, 0, true, dialogs::Atoms_Page, betas_factors},
      {dialogs::Fourier_Atoms_Dialog_Id, fa::Grid_Params, jbt::Nuclear_Magnetic, false, dialogs::Fourier_Atoms_Page, factors},
      {dialogs::Fourier_Atoms_Dialog_Id, fa::Grid_Params, jbt::Nuclear_Magnetic, true, dialogs::Fourier_Atoms_Page, betas_factors},
  };
  for (const auto& c : parameters) {
    auto shown = Shown_Headings(
        c.dialog, {c.grid},
        [&](Editor& ed) {
          ed.rc.Model.phase(1).Jbt = c.jbt;
          if (!c.mixed) return;
          ed.rc.Model.atom(1).N_t = 2;
          ed.rc.Model.atom(2).N_t = 4;
        },
        [&](Editor& ed) { c.page(ed, phase); });
    SCOPED_TRACE(std::to_string(c.dialog) + (c.mixed ? " betas and form factors" : ""));
    EXPECT_EQ(shown[c.grid], c.shown);
  }
  EXPECT_EQ(Phase_Grid_Headings(
                dialogs::Modulated_Atoms_Dialog_Id, fa::Grid_Waves, [](engine::model::Phase_Record& ph) { ph.Jbt = jbt::Modulated; },
                [&](Editor& ed) { dialogs::Modulated_Atoms_Page(ed, phase); }),
            (Texts{"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas", "Dep"}));
  Expect_Coefficient_Headings();
  Expect_Tail_And_Pattern_Headings();
}

}  // namespace
}  // namespace editor
