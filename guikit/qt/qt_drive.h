#pragma once
// Driving a windowed program on the Qt backend the way a user does, for the
// tests that run a program's own event loop: the steps of a scenario run
// from Qt timers while the program waits for its events (a modal dialog or
// chooser included), and each step acts with real mouse and key events on
// the widgets behind the kit's handles.
//
//   guikit::Scenario run;
//   run.Step("open", [] { return guikit::Click_Command(guikit::Main_Window, 40007); });
//   run.Step("choose the file", [&] { return guikit::Type_Into_Chooser(path); });
//   run.Start();            // the first step runs once the program waits
//   program_main();         // returns when a step has ended the program
//   EXPECT_TRUE(run.Done()) << run.Report();
//
// A step returns false while what it acts on is not there yet; it is tried
// again every 50 ms until it succeeds or its time runs out: the test binary
// then ends at once with the step's name (the program would wait for ever).
// Steps and the helpers here wait for the state they need (a window mapped,
// a menu shown, a command taken, a text set), never for a time, and give up
// only after State_Deadline_Seconds (qt_test_support.h).
#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "guikit/guikit.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/qt/qt_test_support.h"

namespace guikit {

// Runs `act` (real events on the widgets) and tells whether it triggered
// the action: a click that the widget did not take (a menu not ready for
// it on a loaded machine) is no click, and the caller tries again.
inline bool Triggers(QAction* action, const std::function<void()>& act) {
  bool triggered = false;
  const QMetaObject::Connection c = QObject::connect(action, &QAction::triggered, [&triggered] { triggered = true; });
  act();
  QObject::disconnect(c);
  return triggered;
}

class Scenario {
 public:
  // A step tried until it returns true, for at most `seconds`.
  void Step(std::string name, std::function<bool()> action, double seconds = State_Deadline_Seconds) {
    steps_.push_back({std::move(name), std::move(action), seconds});
  }
  void Start() { Schedule(0); }
  // The pause before the step that follows one that succeeded: 50 ms unless
  // set.  A long scenario whose every step waits for the state it needs
  // sets 0 and runs at the program's own pace (its steps are still tried
  // again every 50 ms while they fail).
  void Pause_After_Success(int milliseconds) { pause_ = milliseconds; }
  bool Done() const { return next_ == steps_.size() && failed_.empty(); }
  std::string Report() const {
    if (!failed_.empty()) return "the step \"" + failed_ + "\" did not succeed";
    if (next_ < steps_.size()) return "the scenario stopped before \"" + steps_[next_].name + "\"";
    return "all steps done";
  }

 private:
  struct Entry {
    std::string name;
    std::function<bool()> action;
    double seconds;
  };
  // The timer belongs to the scenario's own object: a scenario that ends
  // (its test returned) takes its pending try with it, so no try of one
  // test runs in the next one's event loop.
  void Schedule(int delay_ms) {
    QTimer::singleShot(delay_ms, &owner_, [this] { Try(); });
  }
  void Try() {
    if (next_ >= steps_.size() || !failed_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      since_ = now;
    }
    Entry& e = steps_[next_];
    if (std::getenv("QUORVANE_SCENARIO_TRACE")) std::fprintf(stderr, "step: %s\n", e.name.c_str());
    if (e.action()) {
      ++next_;
      started_ = false;
      if (next_ < steps_.size()) Schedule(pause_);
      return;
    }
    if (std::chrono::duration<double>(now - since_).count() > e.seconds) {
      // The program would wait for the user for ever: the test ends here.
      failed_ = e.name;
      std::fprintf(stderr, "%s\n", Report().c_str());
      std::fflush(nullptr);
      std::_Exit(1);
    }
    Schedule(50);
  }
  std::vector<Entry> steps_;
  std::size_t next_ = 0;
  int pause_ = 50;
  bool started_ = false;
  std::chrono::steady_clock::time_point since_;
  std::string failed_;
  QObject owner_;
};

// The action of a window that carries a command (one for its menu item and
// its toolbar buttons).
inline QAction* Command_Action(int window, int command) {
  QWidget* frame = Qt_Window(window);
  if (!frame) return nullptr;
  for (QAction* a : frame->findChildren<QAction*>()) {
    bool ok = false;
    if (a->data().toInt(&ok) == command && ok && !a->menu()) return a;
  }
  return nullptr;
}

// The shown toolbars of a window that hold a command, with the command's
// button in each (shown or not).
inline std::vector<std::pair<QToolBar*, QWidget*>> Toolbars_With(int window, int command) {
  std::vector<std::pair<QToolBar*, QWidget*>> out;
  QAction* a = Command_Action(window, command);
  QWidget* frame = Qt_Window(window);
  if (!a || !frame) return out;
  for (QToolBar* bar : frame->findChildren<QToolBar*>())
    if (bar->isVisible() && bar->actions().contains(a))
      if (QWidget* button = bar->widgetForAction(a)) out.emplace_back(bar, button);
  return out;
}

// The shown toolbar button of a command; nullptr when no toolbar shows it.
inline QWidget* Toolbar_Button_Of(int window, int command) {
  for (const auto& [bar, button] : Toolbars_With(window, command))
    if (button->isVisible()) return button;
  return nullptr;
}

// True while a modal box or dialog other than the window holds the input
// (a click on the window would be swallowed).
inline bool Held_By_Modal(int window) {
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* frame = Qt_Window(window);
  return modal && modal->isVisible() && (!frame || modal->window() != frame->window());
}

// The button of a command that a shown toolbar holds past its end (the
// window is narrower than the toolbar): shown once the toolbar's extension
// arrow is clicked, as a user does.  nullptr when no toolbar holds it so.
inline QWidget* Overflowed_Button_Of(int window, int command) {
  for (const auto& [bar, button] : Toolbars_With(window, command)) {
    auto* arrow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    if (!arrow || !arrow->isVisible()) continue;
    if (!button->isVisible()) {
      QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
      Wait_For_State([button] { return button->isVisible(); });
    }
    if (button->isVisible()) return button;
  }
  return nullptr;
}

// Clicks the toolbar button of a command with the mouse (through the
// toolbar's extension arrow when the button lies past the window's edge);
// false while it is not shown or not enabled, a modal box holds the input,
// or the click did not reach the command.
inline bool Click_Toolbar(int window, int command) {
  QAction* a = Command_Action(window, command);
  if (!a || !a->isEnabled() || Held_By_Modal(window)) return false;
  QWidget* button = Toolbar_Button_Of(window, command);
  if (!button) button = Overflowed_Button_Of(window, command);
  if (!button) return false;
  return Triggers(a, [button] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); });
}

// Picks a menu item of a window with the mouse: its menu bar title, then
// each submenu down to the item.  False while the item is not enabled or a
// modal box holds the input, or when the pick did not reach the command
// (the menus it opened are closed again, for the next try).
inline bool Click_Menu(int window, int command) {
  QAction* a = Command_Action(window, command);
  auto* frame = qobject_cast<QMainWindow*>(Qt_Window(window));
  if (!a || !a->isEnabled() || !frame || Held_By_Modal(window)) return false;
  QMenuBar* bar = frame->menuBar();
  if (bar->actions().contains(a)) {
    // An item of the bar itself.
    return Triggers(a, [bar, a] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center()); });
  }
  // The chain of menus from the bar down to the item.
  std::vector<QMenu*> chain;
  QAction* below = a;
  for (int depth = 0; depth < 8 && !bar->actions().contains(below); ++depth) {
    QMenu* holder = nullptr;
    for (QMenu* m : bar->findChildren<QMenu*>())
      if (m->actions().contains(below)) holder = m;
    if (!holder) return false;
    chain.insert(chain.begin(), holder);
    below = holder->menuAction();
  }
  if (chain.empty() || !chain.front()->isEnabled()) return false;
  const bool taken = Triggers(a, [&] {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(chain.front()->menuAction()).center());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      QMenu* menu = chain[i];
      if (!Wait_For_State([menu] { return menu->isVisible(); })) return;
      QAction* next = i + 1 < chain.size() ? chain[i + 1]->menuAction() : a;
      const QPoint at = menu->actionGeometry(next).center();
      QTest::mouseMove(menu, at);
      QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    }
  });
  if (!taken)
    for (auto m = chain.rbegin(); m != chain.rend(); ++m)
      if ((*m)->isVisible()) (*m)->close();
  return taken;
}

// The command by its toolbar button when it has one, else by its menu item.
inline bool Click_Command(int window, int command) {
  if (Toolbar_Button_Of(window, command)) return Click_Toolbar(window, command);
  return Click_Menu(window, command);
}

// Chooses a file in the open file chooser: its folder shown (as a user
// browses to it), then its name typed and Enter pressed.  False while no
// chooser is open, or while it is still open after the Enter.
inline bool Type_Into_Chooser(const std::string& path) {
  auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!chooser || !chooser->isVisible()) return false;
  QLineEdit* name = chooser->findChild<QLineEdit*>("fileNameEdit");
  if (!name) return false;
  auto type = [&](const QString& text) {
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, text);
    // The completer's list, when it shows, would take the Enter.
    if (QCompleter* completer = name->completer())
      if (completer->popup() && completer->popup()->isVisible()) completer->popup()->hide();
    QTest::keyClick(name, Qt::Key_Return);
  };
  const QFileInfo file(QString::fromStdString(path));
  if (file.isAbsolute() && file.absolutePath() != chooser->directory().absolutePath()) {
    // The folder is shown as a user would browse to it.
    chooser->setDirectory(file.absolutePath());
    QApplication::processEvents();
  }
  type(file.isAbsolute() ? file.fileName() : QString::fromStdString(path));
  // The chooser reads its folder while it is shown: an Enter that came
  // before it knew the file leaves it open, and the step is tried again.
  return !chooser->isVisible();
}

// The open window with the title (the first one), 0 when there is none.
inline int Window_Titled(const std::string& title) {
  for (int h = 1; h < 1000; ++h)
    if (Window_Open(h) && Window_Title(h) == title) return h;
  return 0;
}

// A scratch folder for a program's run: the current folder and the home
// folder while it lives, QUORVANE unset; removed with what the run wrote.
struct Scratch_Home {
  std::filesystem::path path;
  std::filesystem::path old = std::filesystem::current_path();
  explicit Scratch_Home(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
    path = mkdtemp(pattern.data());
    std::filesystem::current_path(path);
    setenv("HOME", path.c_str(), 1);
    unsetenv("QUORVANE");
  }
  ~Scratch_Home() {
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Clicks the push button of a shown kit dialog whose text is `text`
// (without the access-key "&"); false while the dialog is not shown or the
// button is not there or not enabled.
inline bool Click_Dialog_Button(int dialog, const std::string& text) {
  QWidget* d = Qt_Dialog(dialog);
  if (!d || !d->isVisible()) return false;
  for (QPushButton* b : d->findChildren<QPushButton*>()) {
    if (!b->isVisible() || !b->isEnabled() || b->text().remove('&').toStdString() != text) continue;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
  }
  return false;
}

// Picks entry `entry` (from 1) of a drop-down list of a shown kit dialog
// with the mouse: a click opens the list, a click on the entry chooses it.
// False while the list is not shown or not enabled, or the entry is not
// chosen yet.
inline bool Pick_List_Entry(int dialog, int field, int entry) {
  auto* box = qobject_cast<QComboBox*>(Qt_Field(dialog, field));
  if (!box || !box->isVisible() || !box->isEnabled() || entry < 1 || entry > box->count()) return false;
  if (box->currentIndex() == entry - 1) return true;
  QAbstractItemView* view = box->view();
  if (!view->isVisible()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  if (!Wait_For_State([view] { return view->isVisible(); })) return false;
  const QModelIndex index = view->model()->index(entry - 1, box->modelColumn(), view->rootIndex());
  view->scrollTo(index);
  // The list takes no click as soon as it opens (a press that opened it
  // may be released over an entry): the least time the toolkit asks for,
  // whatever the machine.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPoint at = view->visualRect(index).center();
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  return box->currentIndex() == entry - 1;
}

// Types `text` into a cell (row and column from 1) of a grid of a shown kit
// dialog: a double click opens the cell's editor, its text is replaced key
// by key and Enter ends the edit.  False while the grid or the cell is not
// shown or not editable.
inline bool Type_Into_Grid(int dialog, int field, int row, int column, const std::string& text) {
  auto* table = qobject_cast<QTableWidget*>(Qt_Field(dialog, field));
  if (!table || !table->isVisible() || row > table->rowCount() || column > table->columnCount()) return false;
  QTableWidgetItem* item = table->item(row - 1, column - 1);
  if (!item || !(item->flags() & Qt::ItemIsEditable)) return false;
  // Keys go to the active window only (a bare X server has no window
  // manager to make the dialog so).
  if (!table->isActiveWindow()) {
    table->activateWindow();
    return false;
  }
  table->scrollToItem(item);
  const QPoint at = table->visualItemRect(item).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  if (!editor) return false;
  editor->setFocus();
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, QString::fromStdString(text));
  QTest::keyClick(editor, Qt::Key_Return);
  return true;
}

// Clicks the check box of a cell (row and column from 1) of a grid of a
// shown kit dialog with the mouse, on the box the style draws; true once
// the box shows `checked`.  False while the grid or the cell is not shown
// or the box cannot be changed.
inline bool Click_Grid_Check(int dialog, int field, int row, int column, bool checked) {
  auto* table = qobject_cast<QTableWidget*>(Qt_Field(dialog, field));
  if (!table || !table->isVisible() || row > table->rowCount() || column > table->columnCount()) return false;
  QTableWidgetItem* item = table->item(row - 1, column - 1);
  if (!item || !(item->flags() & Qt::ItemIsUserCheckable)) return false;
  if ((item->checkState() == Qt::Checked) == checked) return true;
  table->scrollToItem(item);
  QStyleOptionViewItem option;
  option.initFrom(table->viewport());
  option.rect = table->visualItemRect(item);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.checkState = item->checkState();
  const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
  const QPoint at = box.isValid() ? box.center() : table->visualItemRect(item).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  // The program may put the cell again (a new item).
  QTableWidgetItem* now = table->item(row - 1, column - 1);
  return now && (now->checkState() == Qt::Checked) == checked;
}

// The shown window titled `title` (a text window of a file that holds
// text): the text it shows kept in `text`, then its close button pressed
// (the window's own close, as the title bar's does); false while it is not
// mapped or does not show its text yet.
inline bool Close_Text_Window_Titled(const std::string& title, int& window, std::string& text) {
  window = Window_Titled(title);
  QWidget* frame = window != 0 ? Qt_Window(window) : nullptr;
  auto* shown = window != 0 ? qobject_cast<QPlainTextEdit*>(Qt_Content(window)) : nullptr;
  if (!frame || !frame->isVisible() || !frame->windowHandle() || !frame->windowHandle()->isExposed() || !shown)
    return false;
  const std::string on_screen = shown->toPlainText().toStdString();
  if (on_screen.empty() || on_screen != Text_Of(window)) return false;
  text = on_screen;
  frame->close();
  return true;
}

// Clicks the button of the open modal box or dialog whose text is `text`
// (without the access-key "&"); false while there is none.
inline bool Click_Modal_Button(const std::string& text) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return false;
  for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled()) continue;
    if (b->text().remove('&').toStdString() != text) continue;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
  }
  return false;
}

}  // namespace guikit
