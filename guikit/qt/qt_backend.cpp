/*
 * Puts the kit's window model on the screen with Qt and turns what the user does into kit events.
 * Use_Qt_Backend hands the kit a table of functions; they take a window's handle, look up its
 * model and build or update the widgets remembered in one shared Qt_State. The other way, widgets
 * report through Qt_Post, whose mark ends the wait in qt_pump. Drawing goes into an image per
 * canvas or bitmap, which painting copies to the screen, and a resized canvas is drawn again from
 * its model's command list. The lookups at the end let tests reach the widgets by number.
 */
#include "guikit/qt/qt_backend.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/qt/qt_render.h"
#include "guikit/qt/qt_state.h"
#include "guikit/system.h"

namespace guikit {

// Made at the first call and kept for the whole run; installing the backend again assigns an empty
// state to it instead of making another.
Qt_State& Qt_Kit() {
  static Qt_State s;
  return s;
}

// Widgets must report through here and not by Post_Event alone: without the mark, a qt_pump that
// waits would go on waiting although the event is already queued.
void Qt_Post(const Event& event) {
  Post_Event(event);
  Qt_Kit().posted = true;
}

// Named keys are matched before the text, because keys such as Escape, Return and Delete may carry
// a control character as text and would otherwise be reported as that. Other keys give the first
// UTF-16 unit of their text; 0 means a key without either, such as Shift alone, and the canvas
// drops it.
int Qt_Key_Code(int key, const QString& text) {
  switch (key) {
    case Qt::Key_Left:
      return Key_Left;
    case Qt::Key_Right:
      return Key_Right;
    case Qt::Key_Up:
      return Key_Up;
    case Qt::Key_Down:
      return Key_Down;
    case Qt::Key_PageUp:
      return Key_Page_Up;
    case Qt::Key_PageDown:
      return Key_Page_Down;
    case Qt::Key_Home:
      return Key_Home;
    case Qt::Key_End:
      return Key_End;
    case Qt::Key_Delete:
      return Key_Delete;
    case Qt::Key_Escape:
      return Key_Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key_Return;
    default:
      break;
  }
  if (!text.isEmpty()) return text.at(0).unicode();
  return 0;
}

namespace {

Qt_State& qs() { return Qt_Kit(); }

// ---------------------------------------------------------------- windows

// A window frame: the close button asks the program, which closes it.
class Frame : public QMainWindow {
 public:
  explicit Frame(int h) : handle(h) {}
  int handle;
  // The guarded pointer turns null when its action is deleted, so an entry may be present and
  // still hold nothing.
  std::map<int, QPointer<QAction>> actions;  // by command

 protected:
  // As long as the model has the window, the close is refused and passed on as a request: the
  // window stays until the program closes it. Once the model no longer knows the handle, the close
  // goes through.
  void closeEvent(QCloseEvent* e) override {
    if (Window_Of(handle)) {
      Event ev;
      ev.kind = Event_Kind::Close_Request;
      ev.window = handle;
      Qt_Post(ev);
      e->ignore();
    } else {
      e->accept();
    }
  }
};

// Makes the widget for a window or pane and records it under the handle in place of any earlier
// one. The earlier widget is not deleted here; that is left to the caller.
QWidget* make_content(int handle, Content content, QWidget* parent) {
  QWidget* w = nullptr;
  switch (content) {
    case Content::Text_View:
    case Content::Text_Editor: {
      auto* t = new QPlainTextEdit(parent);
      t->setReadOnly(content == Content::Text_View);
      QFont mono("DejaVu Sans Mono");
      mono.setPointSize(9);
      t->setFont(mono);
      t->setLineWrapMode(QPlainTextEdit::NoWrap);
      // Filled before the connection below is made, so that loading the model's text does not come
      // back as an edit.
      if (Window_Model* m = Window_Of(handle)) t->setPlainText(QString::fromStdString(m->text));
      // The user's edits go into the model.
      QObject::connect(t, &QPlainTextEdit::textChanged, t, [handle, t] {
        // The model is looked up by handle at each edit and not captured, since the widget can
        // outlive its window's model until Qt deletes it.
        if (Window_Model* m = Window_Of(handle)) m->text = t->toPlainText().toStdString();
      });
      w = t;
      break;
    }
    case Content::Canvas_3D:
      w = Qt_Make_Scene_Widget(handle, parent);
      break;
    default:
      w = new Canvas(handle, parent);
      break;
  }
  qs().contents[handle] = w;
  return w;
}

QString plain(const std::string& s) { return QString::fromStdString(s); }

// A menu text may show its key after a tab ("&Open\tCtrl+O"): the key is
// the action's shortcut, which Qt then shows in the menu itself.
void set_menu_text(QAction* a, const std::string& text) {
  // With "&Open\tCtrl+O" the text becomes "&Open" and the shortcut Ctrl+O. Without a tab the cut
  // at npos keeps the whole text, and the empty sequence removes a shortcut left by an earlier
  // text.
  const std::size_t tab = text.find('\t');
  a->setText(plain(text.substr(0, tab)));
  a->setShortcut(tab == std::string::npos
                     ? QKeySequence()
                     : QKeySequence::fromString(plain(text.substr(tab + 1)), QKeySequence::PortableText));
}

// The window's states of a command: its menu item, else the item kept for
// its toolbar buttons.
const Menu_Item* model_item(const Window_Model& w, int command) {
  // The menu's item comes first, so it decides when a command is in both lists. The pointer
  // returned leads into the model's own list and must not be kept across a change of it.
  for (const auto* items : {&w.menu_items, &w.toolbar_items})
    for (const auto& m : *items)
      if (m.command == command) return &m;
  return nullptr;
}

// One action per command of a window, shared by its menu item and its
// toolbar buttons as a QAction is meant to be: text (the menu's), icon text
// (the button's caption), tip, check box, enabled and checked states.
QAction* action_for(Frame* f, const Window_Model& w, int command) {
  auto it = f->actions.find(command);
  // An entry whose action has been deleted counts as missing and is replaced below.
  if (it != f->actions.end() && it->second) return it->second;
  auto* a = new QAction(f);
  a->setData(command);
  // The handle is copied for the handler, because the model `w` refers to may be gone by the time
  // the user clicks.
  int window = w.handle;
  // Qt flips the mark of a checkable action before it reports the click. The handler puts the
  // model's mark back and posts the command; the new mark appears when the program sets it.
  // setChecked does not raise `triggered`, so this cannot call itself.
  QObject::connect(a, &QAction::triggered, a, [window, command, a](bool) {
    // The kit keeps the check marks: the program sets them.
    if (Window_Model* wm = Window_Of(window))
      if (const Menu_Item* item = model_item(*wm, command)) a->setChecked(item->checked);
    Event e;
    e.kind = Event_Kind::Menu_Select;
    e.window = window;
    e.values[0] = command;
    Qt_Post(e);
  });
  f->actions[command] = a;
  return a;
}

// Builds nested menus from a flat list whose items carry a level. level1 and level2 remember the
// popups now open, and an item goes into the one its level names.
void build_menu(Frame* f, Window_Model& w) {
  QMenuBar* bar = f->menuBar();
  bar->clear();
  if (w.menu_items.empty()) {
    bar->hide();
    return;
  }
  bar->show();
  QMenu* level1 = nullptr;
  QMenu* level2 = nullptr;
  for (std::size_t i = 0; i < w.menu_items.size(); ++i) {
    const Menu_Item& m = w.menu_items[i];
    // An item is a popup when the next one lies deeper: with levels 0, 1, 1, 0 the first item
    // opens a menu that holds the second and third.
    bool popup = i + 1 < w.menu_items.size() && w.menu_items[i + 1].level > m.level;
    QWidget* owner = m.level == 0 ? static_cast<QWidget*>(bar) : m.level == 1 ? level1 : level2;
    // An item with no open popup above it has nowhere to go and is left out.
    if (!owner) continue;
    if (m.command == 0 && m.text.empty()) {
      if (auto* menu = qobject_cast<QMenu*>(owner)) menu->addSeparator();
      continue;
    }
    if (popup) {
      QMenu* sub = m.level == 0 ? bar->addMenu(plain(m.text))
                                : qobject_cast<QMenu*>(owner)->addMenu(plain(m.text));
      sub->setEnabled(m.enabled);
      // Popups are not in the frame's list of actions, so the command is kept here for
      // sync_menu_states to find.
      if (m.command != 0) sub->menuAction()->setData(m.command);
      (m.level == 0 ? level1 : level2) = sub;
      // A new top menu forgets the inner popup of the one before, or a later item of level 2 could
      // land in the wrong menu.
      if (m.level == 0) level2 = nullptr;
      continue;
    }
    QAction* a = action_for(f, w, m.command);
    set_menu_text(a, m.text);
    a->setStatusTip(plain(m.hint));
    owner->addAction(a);
  }
}

// Returns null for a toolbar number the kit does not know, as for a window without one; build_bars
// allows for it.
QToolBar* build_toolbar(Frame* f, const Window_Model& w, int toolbar) {
  const Toolbar_Model* t = Toolbar_Of(toolbar);
  if (!t) return nullptr;
  QToolBar* bar = f->addToolBar("Tools");
  bar->setMovable(false);
  QImage strip;
  if (!t->image_strip.empty()) strip.load(plain(t->image_strip));
  // The strip holds square images side by side, so its height is also the width of one. A strip
  // that is absent or fails to load gives 0, and the buttons then go without icons.
  int size = strip.isNull() ? 0 : strip.height();
  for (const auto& b : t->buttons) {
    if (b.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = action_for(f, w, b.command);
    const QString caption = plain(Toolbar_Caption(w.handle, b.command));
    // The action is shared with the menu, so a text it already has from there is kept; a command
    // found on toolbars alone takes the caption.
    if (a->text().isEmpty()) a->setText(caption);
    a->setIconText(caption);
    a->setToolTip(plain(b.tip.empty() ? caption.toStdString() : b.tip));
    // The image must lie wholly inside the strip: at a height of 16 and a width of 48, images 0 to
    // 2 exist, while image 3 would need 64 pixels and is passed over.
    if (size > 0 && b.image >= 0 && (b.image + 1) * size <= strip.width())
      a->setIcon(QIcon(QPixmap::fromImage(strip.copy(b.image * size, 0, size, size))));
    bar->addAction(a);
  }
  return bar;
}

// Enabled and checked states, check boxes and menu texts from the model.
void sync_menu_states(Frame* f, const Window_Model& w, int command) {
  // Command 0 stands for all commands here; any other number limits the update to that one.
  for (auto& [c, a] : f->actions) {
    if (!a || (command != 0 && c != command)) continue;
    const Menu_Item* m = model_item(w, c);
    if (!m) continue;
    a->setEnabled(m->enabled);
    a->setCheckable(m->checkable);
    // The mark counts only together with the check box, so a plain command is not shown checked
    // whatever its model says.
    a->setChecked(m->checkable && m->checked);
    for (const auto& item : w.menu_items)
      if (item.command == c) set_menu_text(a, item.text);
  }
  // Popups that carry a command follow its enabled state.
  for (QMenu* menu : f->menuBar()->findChildren<QMenu*>()) {
    bool ok = false;
    const int c = menu->menuAction()->data().toInt(&ok);
    // A popup without a command has no data, and the conversion fails with `ok` false; such menus
    // keep the state they were built with.
    if (!ok || c == 0 || (command != 0 && c != command)) continue;
    if (const Menu_Item* m = model_item(w, c)) menu->setEnabled(m->enabled);
  }
}

// The menu bar and the toolbars (the window's own, then the one of its
// second position) built again, with their actions.
void build_bars(Frame* f, Window_Model& w) {
  // The bars go first, then the actions they share, and then both are built anew. The menu comes
  // before the toolbars, because build_toolbar sets an action's text only where the menu has left
  // it empty.
  for (QToolBar* bar : f->findChildren<QToolBar*>()) {
    f->removeToolBar(bar);
    delete bar;
  }
  f->menuBar()->clear();
  for (auto& [c, a] : f->actions) delete a.data();
  f->actions.clear();
  build_menu(f, w);
  QToolBar* first = build_toolbar(f, w, w.toolbar);
  // For a window 500 wide the limit is 400: toolbars of 250 and 160 together need 410 and get two
  // rows, while 250 and 140 share one.
  QToolBar* second = build_toolbar(f, w, w.second_toolbar);
  // The second position takes a row of its own under the first when the two
  // do not fit side by side with room to spare (the toolbars' handles and
  // the window's frame take some; squeezed, Qt hides buttons behind an
  // arrow).
  if (first && second && first->sizeHint().width() + second->sizeHint().width() > w.width * 4 / 5)
    f->insertToolBarBreak(second);
  // The actions are new and carry no states yet, so all of them are set from the model.
  sync_menu_states(f, w, 0);
}

void build_status(Frame* f, const Window_Model& w) {
  QStatusBar* bar = f->statusBar();
  for (QLabel* l : bar->findChildren<QLabel*>()) {
    bar->removeWidget(l);
    // removeWidget takes the label off the bar but leaves it the bar's child. It has to be deleted
    // as well, since update_status counts the label children to see whether the parts still match.
    delete l;
  }
  if (w.status_parts.empty()) {
    bar->hide();
    return;
  }
  bar->show();
  for (std::size_t i = 0; i < w.status_parts.size(); ++i) {
    auto* l = new QLabel(plain(w.status_texts[i]), bar);
    // The names count from 1, "part1" onward, and are how update_status finds the label of a part.
    l->setObjectName(QString("part%1").arg(i + 1));
    // The parts' widths serve as stretch factors, so 100 and 50 share the bar two to one. At least
    // 1 keeps a part of width 0 growing with the bar.
    bar->addWidget(l, std::max(1, w.status_parts[i]));
  }
}

void update_status(Frame* f, const Window_Model& w) {
  QStatusBar* bar = f->statusBar();
  auto labels = bar->findChildren<QLabel*>();
  // Another number of parts means another layout, and the bar is built again; otherwise the texts
  // alone are replaced.
  if (static_cast<std::size_t>(labels.size()) != w.status_parts.size()) {
    build_status(f, w);
    return;
  }
  for (std::size_t i = 0; i < w.status_texts.size(); ++i)
    if (auto* l = bar->findChild<QLabel*>(QString("part%1").arg(i + 1))) l->setText(plain(w.status_texts[i]));
}

void qt_window_opened(int handle) {
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  // A window opened again while it is shown (a program exchanging its
  // displays, each with its own bars) keeps its place and outer size: the
  // client area gives way to the bars, so that no exchange shrinks the
  // window or moves it.
  QRect kept;
  // `kept` stays an invalid rectangle unless a visible frame is being replaced, and the test
  // further down uses that to tell an exchange from a first opening.
  if (qs().frames.count(handle) && qs().frames[handle]) {
    QWidget* old = qs().frames[handle].data();
    if (old->isVisible()) kept = QRect(old->pos(), old->size());
    // Deleted at once, so that the old and the new frame are never on the screen together.
    delete old;
  }
  auto* f = new Frame(handle);
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  f->setWindowTitle(plain(w->title));
  build_bars(f, *w);
  build_status(f, *w);
  f->setCentralWidget(make_content(handle, w->content, f));
  qs().frames[handle] = f;
  if (kept.isValid()) {
    f->resize(kept.size());
    f->move(kept.topLeft());
    f->show();
    QApplication::processEvents();
    return;
  }
  QSize want(w->width, w->height);
  f->resize(want);
  f->show();
  // A negative x or y leaves the place to the window system.
  if (w->x >= 0 && w->y >= 0) f->move(w->x, w->y);
  // The requested size is the client area's: the bars come on top of it.
  for (int pass = 0; pass < 2; ++pass) {
    QApplication::processEvents();
    QWidget* central = f->centralWidget();
    if (!central || central->size() == want) break;
    f->resize(f->size() + (want - central->size()));
  }
  QApplication::processEvents();
}

void qt_window_closed(int handle) {
  Window_Model* w = Window_Of(handle);
  if (w)
    for (int p : w->panes) qs().contents.erase(p);
  qs().contents.erase(handle);
  auto it = qs().frames.find(handle);
  if (it != qs().frames.end()) {
    if (it->second) {
      it->second->hide();
      // Deleted later and not now, since the close may come from a handler of this very frame or
      // of a widget in it.
      it->second->deleteLater();
    }
    qs().frames.erase(it);
  }
}

// Null for a handle without a frame, such as a pane or a bitmap. The cast relies on `frames`
// holding nothing but Frame objects, which qt_window_opened puts there.
Frame* frame_of(int handle) {
  auto it = qs().frames.find(handle);
  return it == qs().frames.end() ? nullptr : static_cast<Frame*>(it->second.data());
}

void qt_window_changed(int handle, Window_Change change) {
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  Frame* f = frame_of(handle);
  switch (change) {
    case Window_Change::Title:
      if (f) f->setWindowTitle(plain(w->title));
      break;
    case Window_Change::Status:
      if (f) update_status(f, *w);
      break;
    case Window_Change::Content:
      if (f) {
        // The old widget is fetched before it is replaced, and deleted after make_content has
        // recorded the new one under the same handle.
        QWidget* old = f->centralWidget();
        f->setCentralWidget(make_content(handle, w->content, f));
        delete old;
      }
      break;
    case Window_Change::Toolbar:
      if (f) build_bars(f, *w);
      break;
    case Window_Change::Cursor:
      if (f) {
        const Qt::CursorShape shape = w->cursor == Cursor_Shape::Cross_Hair ? Qt::CrossCursor
                                      : w->cursor == Cursor_Shape::Move     ? Qt::SizeAllCursor
                                                                            : Qt::ArrowCursor;
        if (QWidget* c = f->centralWidget()) c->setCursor(shape);
      }
      break;
    case Window_Change::Text_Set:
      if (auto* t = qobject_cast<QPlainTextEdit*>(qs().contents[handle].data())) {
        // Setting the text would otherwise raise textChanged, and the handler would copy the
        // widget's text back into the model it came from.
        QSignalBlocker block(t);
        t->setPlainText(plain(w->text));
      }
      break;
  }
}

void qt_window_split(int handle) {
  Window_Model* w = Window_Of(handle);
  Frame* f = frame_of(handle);
  if (!w || !f) return;
  auto* split = new QSplitter(w->split == Split::Side_By_Side ? Qt::Horizontal : Qt::Vertical, f);
  // The user can move the divider but cannot drag a pane away to nothing.
  split->setChildrenCollapsible(false);
  QList<int> sizes;
  for (std::size_t i = 0; i < w->panes.size(); ++i) {
    Window_Model* p = Window_Of(w->panes[i]);
    split->addWidget(make_content(w->panes[i], p ? p->content : Content::Canvas, split));
    // The shares are passed as sizes, which the splitter scales to the room it has, so their ratio
    // is what counts. At least 1 keeps a pane with share 0 from starting without any room.
    sizes << std::max(1, w->shares[i]);
  }
  split->setSizes(sizes);
  QWidget* old = f->centralWidget();
  // The window's own content is gone once it is split. Without its entry, drawing to the window's
  // handle finds no picture and does nothing; the panes are reached by their own handles.
  qs().contents.erase(handle);
  f->setCentralWidget(split);
  delete old;
  QApplication::processEvents();
}

void qt_menu_changed(int window, int command) {
  Window_Model* w = Window_Of(window);
  Frame* f = frame_of(window);
  if (!w || !f) return;
  // Command 0 means that the menu as a whole has changed and the bars are built again; a single
  // command needs just its states brought up to date.
  if (command == 0)
    build_bars(f, *w);
  else
    sync_menu_states(f, *w, command);
}

void qt_text_appended(int handle, std::string_view text) {
  auto it = qs().contents.find(handle);
  if (it == qs().contents.end()) return;
  auto* t = qobject_cast<QPlainTextEdit*>(it->second.data());
  if (!t) return;
  // Signals stay blocked for the insertion: the textChanged handler would copy the widget's entire
  // text into the model for every piece appended.
  QSignalBlocker block(t);
  // The length is passed along because a string_view need not end in a zero.
  QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  s.remove('\r');
  // A cursor of its own, set to the end, so that the text is added there wherever the user's
  // cursor stands. The view's cursor is then moved to the end as well, which makes the window
  // follow the output.
  QTextCursor cursor(t->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(s);
  t->moveCursor(QTextCursor::End);
  t->ensureCursorVisible();
}

// ---------------------------------------------------------------- events

bool anything_open() {
  // Tells whether a waiting pump can still expect an event: a visible frame, a visible dialog or a
  // running timer. A hidden window does not count, since the user cannot act on it.
  for (auto& [h, f] : qs().frames)
    if (f && f->isVisible()) return true;
  for (auto& [id, d] : qs().dialogs)
    if (d.dialog && d.dialog->isVisible()) return true;
  for (auto& [id, t] : qs().timers)
    if (t->isActive()) return true;
  return false;
}

bool qt_pump(bool wait) {
  // Cleared first, so that the answer speaks of events posted during this call.
  qs().posted = false;
  if (!wait) {
    QApplication::processEvents();
    return qs().posted;
  }
  // Many Qt events, painting among them, post nothing to the kit, hence the loop. What is open is
  // checked again in each round, so the wait also ends, with false, when the last window goes.
  while (!qs().posted) {
    if (!anything_open()) return false;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void qt_timer(int id, int milliseconds, bool repeat, bool start) {
  auto it = qs().timers.find(id);
  if (!start) {
    if (it != qs().timers.end()) it->second->stop();
    return;
  }
  // A timer id keeps its one QTimer, which is restarted with new settings.
  QTimer* t = it == qs().timers.end() ? new QTimer(qApp) : it->second;
  qs().timers[id] = t;
  // Drops the connection of an earlier start; with both in place each timeout would be posted
  // twice.
  t->disconnect();
  t->setSingleShot(!repeat);
  // The window current at the start is the one named in the events, even if another is current
  // when the timer fires.
  int window = Current_Window();
  QObject::connect(t, &QTimer::timeout, t, [id, window] {
    Event e;
    e.kind = Event_Kind::Timer;
    e.window = window;
    e.values[0] = id;
    Qt_Post(e);
  });
  // At least 1 millisecond, because a QTimer of 0 fires on every turn of the event loop.
  t->start(std::max(milliseconds, 1));
}

// Lets pending painting through while clicks and keys stay queued for the next pump, so that a
// program refreshing its windows in mid-computation is not entered by the user.
void qt_update_windows() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void qt_busy_cursor(bool busy) {
  // Qt stacks override cursors, so each call with true needs one with false before the normal
  // cursor returns.
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- boxes and choosers

QWidget* parent_widget() {
  // The current window may be a pane or a bitmap without a frame; the main window then stands in.
  // With neither, the result is null and a box has no parent.
  Frame* f = frame_of(Current_Window());
  if (!f) f = frame_of(Main_Window);
  return f;
}

// The pieces of a paragraph that a line may not break inside: a word with
// the blanks before it.  A leading piece of signs alone (" =>", "-") goes
// with the word after it, so that it never stands alone on a line.
std::vector<QString> Unbroken_Pieces(const QString& paragraph) {
  std::vector<QString> pieces;
  for (int i = 0; i < paragraph.size();) {
    // A piece takes its leading blanks and then its word, so "open /a/b c" gives "open", " /a/b"
    // and " c". Joined again, the pieces are the paragraph unchanged.
    int j = i;
    while (j < paragraph.size() && paragraph[j] == ' ') ++j;
    while (j < paragraph.size() && paragraph[j] != ' ') ++j;
    pieces.push_back(paragraph.mid(i, j - i));
    i = j;
  }
  if (pieces.size() >= 2) {
    // For " => file" the first piece holds no letter or digit, and the two become the one piece "
    // => file". A paragraph of a single piece has nothing to join and stays as it is.
    bool signs = true;
    for (QChar c : pieces.front()) signs = signs && !c.isLetterOrNumber();
    if (signs) {
      pieces[1].prepend(pieces.front());
      pieces.erase(pieces.begin());
    }
  }
  return pieces;
}

// A line wider than `width` pixels cut into lines that fit: after the last
// "/" that lets its start fit (a path breaks between its folders), else
// after the last character that fits; the last part is left in `line`.
void Break_Wide_Line(QString& line, const QFontMetricsF& fm, double width, std::vector<QString>& lines) {
  while (line.size() > 1 && fm.horizontalAdvance(line) > width) {
    // At least one character is taken even if none fits, so each round shortens the line and the
    // loop ends at any width.
    int fits = 1;
    while (fits < line.size() && fm.horizontalAdvance(line.left(fits + 1)) <= width) ++fits;
    // If 12 characters of "/home/data/run1.pcr" fit, the last slash among them is at index 10, and
    // the line is cut into "/home/data/" and "run1.pcr". Without a slash in the part that fits,
    // the cut comes after the 12 characters.
    const int slash = line.lastIndexOf('/', fits - 1);
    const int at = slash >= 0 && slash + 1 < line.size() ? slash + 1 : fits;
    lines.push_back(line.left(at));
    line = line.mid(at);
  }
}

// The lines of a box's text at `width` pixels: each paragraph (the text's
// own line ends) filled word by word and broken at blanks, never inside a
// path or after its hyphens and slashes as Qt's line breaking would; a word
// wider than the line stands alone, broken after a "/" (a path too wide
// for the widest box: nothing of it is cut off at the box's edge).
std::vector<QString> Box_Lines(const QString& text, const QFontMetricsF& fm, double width) {
  std::vector<QString> lines;
  QString flat = text;
  // The pair is replaced before the single sign; the other way round a "\r\n" would give two line
  // ends and an empty line between.
  flat.replace("\r\n", "\n").replace('\r', '\n');
  for (const QString& paragraph : flat.split('\n')) {
    QString line;
    for (const QString& piece : Unbroken_Pieces(paragraph)) {
      // An empty line takes any piece, even one too wide, which Break_Wide_Line then cuts;
      // otherwise an empty line would be put out before each wide word.
      if (line.isEmpty() || fm.horizontalAdvance(line + piece) <= width) {
        line += piece;
      } else {
        lines.push_back(line);
        // The blanks that led the piece are dropped at a break, so that the new line starts at the
        // margin.
        line = piece.trimmed();
      }
      Break_Wide_Line(line, fm, width, lines);
    }
    // Put out even when empty: a blank line in the message stays one, and an empty text still
    // gives one line.
    lines.push_back(line);
  }
  return lines;
}

// Paints a message box's text in the lines of Box_Lines.  The label keeps
// its text as given, so that what a copy of the box's text takes is the
// message itself.
class Whole_Path_Text : public QObject {
 public:
  // The label is also the parent, so this object goes when the label goes. The object name is how
  // Qt_Box_Lines finds it again.
  explicit Whole_Path_Text(QLabel* label) : QObject(label), label_(label) {
    setObjectName(Name);
    label->installEventFilter(this);
  }
  static constexpr const char* Name = "whole_path_text";

  // Worked out anew from the label's present text, font and width, so that what is painted and
  // what Qt_Box_Lines returns come from one source.
  std::vector<QString> lines() const {
    return Box_Lines(label_->text(), QFontMetricsF(label_->font()), label_->contentsRect().width());
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // Everything but the label's painting passes through. For a paint event the filter returns
    // true, which keeps QLabel from drawing its own line breaks underneath.
    if (watched != label_ || e->type() != QEvent::Paint) return false;
    QPainter p(label_);
    p.setFont(label_->font());
    p.setPen(label_->palette().color(QPalette::WindowText));
    const QRect r = label_->contentsRect();
    const std::vector<QString> shown = lines();
    const QFontMetricsF fm(label_->font());
    // Centres the lines when the label is taller than they need and starts at the top when it is
    // not. drawText wants the baseline, hence the ascent added to each line's top.
    double y = r.top() + std::max(0.0, (r.height() - fm.lineSpacing() * static_cast<double>(shown.size())) / 2);
    for (const QString& line : shown) {
      p.drawText(QPointF(r.left(), y + fm.ascent()), line);
      y += fm.lineSpacing();
    }
    return true;
  }

 private:
  QLabel* label_;
};

// A box about as wide as its text: the text's longest paragraph up to the
// width of a box Qt lays out on one line (half the screen, 500 pixels at
// most), and at least its longest unbroken piece (a path) up to the widest
// box the screen allows; the label is given the size of the lines it then
// shows, so the box holds them all and no more.
void Fit_Whole_Paths(QMessageBox& box) {
  // The name is the one Qt gives the text label of its message box. If it is not found, or the
  // text may be rich text, the box keeps Qt's own layout.
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (!label || Qt::mightBeRichText(label->text())) return;
  new Whole_Path_Text(label);
  const QFontMetricsF fm(label->font());
  QString flat = label->text();
  // A "\r\n" becomes two line ends here, which does no harm: the extra paragraph has width 0 and
  // this text is used for measuring alone.
  flat.replace('\r', '\n');
  double natural = 0, longest = 0;
  for (const QString& paragraph : flat.split('\n')) {
    natural = std::max(natural, fm.horizontalAdvance(paragraph));
    for (const QString& piece : Unbroken_Pieces(paragraph)) longest = std::max(longest, fm.horizontalAdvance(piece));
  }
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int available = screen ? screen->availableGeometry().width() : 1024;
  // The widest box Qt lays out without cutting words anywhere, less the
  // icon and the margins; the width up to which it keeps a text on one line.
  const double widest = std::max((available <= 1024 ? available : std::min(available - 480, 1000)) - 120, 100);
  const double one_line = std::min(available / 2, 500) - 120;
  // On a screen 1920 wide, one_line is 380 and widest 880. A text of 700 in short words is filled
  // at 380; one with a path of 600 gets 600, so the path stays whole; a path of 1200 gets 880 and
  // is broken at its slashes.
  const double width = std::min(std::max(std::min(natural, one_line), longest), widest);
  double used = 0;
  const std::vector<QString> lines = Box_Lines(label->text(), fm, width);
  for (const QString& line : lines) used = std::max(used, fm.horizontalAdvance(line));
  const QMargins m = label->contentsMargins();
  const int margin = 2 * label->margin();
  // The label becomes as wide as its widest line, not as `width`. It is rounded up because the
  // painting breaks the text again at the label's width, where a fraction too little would push a
  // word onto a line the height has no room for.
  label->setFixedSize(static_cast<int>(std::ceil(std::max(used, 1.0))) + m.left() + m.right() + margin,
                      static_cast<int>(std::ceil(fm.lineSpacing() * static_cast<double>(lines.size()))) + m.top() +
                          m.bottom() + margin);
}

int qt_message_box(int buttons, int icon, int default_button, std::string_view message,
                   std::string_view title) {
  QMessageBox box(parent_widget());
  box.setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
  box.setText(QString::fromUtf8(message.data(), static_cast<int>(message.size())));
  // Called after setText, as it measures the label's text, and before exec, as it fixes the size
  // the box is laid out around.
  Fit_Whole_Paths(box);
  switch (icon) {
    case Icon_Stop:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon_Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Icon_Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon_Information:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  // Pairs Qt's button with the kit's number for it; the one list serves to set the buttons, to
  // choose the default and to translate the answer.
  struct Choice {
    QMessageBox::StandardButton qt;
    int kit;
  };
  std::vector<Choice> choices;
  switch (buttons) {
    case Buttons_OK_Cancel:
      choices = {{QMessageBox::Ok, Button_OK}, {QMessageBox::Cancel, Button_Cancel}};
      break;
    case Buttons_Retry_Cancel:
      choices = {{QMessageBox::Retry, Button_Retry}, {QMessageBox::Cancel, Button_Cancel}};
      break;
    case Buttons_Yes_No:
      choices = {{QMessageBox::Yes, Button_Yes}, {QMessageBox::No, Button_No}};
      break;
    case Buttons_Yes_No_Cancel:
      choices = {{QMessageBox::Yes, Button_Yes}, {QMessageBox::No, Button_No},
                 {QMessageBox::Cancel, Button_Cancel}};
      break;
    default:
      choices = {{QMessageBox::Ok, Button_OK}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (auto& c : choices) set |= c.qt;
  box.setStandardButtons(set);
  // A default that is not among the box's buttons matches nothing, and the choice is left to Qt.
  for (auto& c : choices)
    if (c.kit == default_button) box.setDefaultButton(c.qt);
  box.exec();
  auto* clicked = box.clickedButton();
  for (auto& c : choices)
    if (clicked == box.button(c.qt)) return c.kit;
  // Reached when the box ended without one of its buttons: a plain OK box counts as confirmed, and
  // the others give Button_Cancel, the Yes and No box included.
  return buttons == Buttons_OK ? Button_OK : Button_Cancel;
}

int qt_screen_width() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int qt_screen_height() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

// "PCR files|*.pcr;*.new|" as Qt's "PCR files (*.pcr *.new)".
QString qt_filter(const std::string& filter) {
  QStringList parts = plain(filter).split('|');
  QStringList out;
  // Names and patterns alternate. "A|*.a|B|*.b|" splits into five parts, the last one empty, and
  // the bound i + 1 leaves it out: the result is "A (*.a);;B (*.b)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ').replace(',', ' ');
    out << QString("%1 (%2)").arg(parts[i].trimmed(), patterns.simplified());
  }
  return out.join(";;");
}

File_Choice qt_select_file(const File_Request& r) {
  File_Choice c;
  QString title = plain(r.title), initial = plain(r.initial), filter = qt_filter(r.filter);
  // Several files are returned in `paths`, a single one in `path`. Qt gives an empty result when
  // the user cancels, and `ok` is then false.
  if (r.mode == File_Mode::Open_Multiple) {
    QStringList files = QFileDialog::getOpenFileNames(parent_widget(), title, initial, filter);
    for (const auto& f : files) c.paths.push_back(f.toStdString());
    c.ok = !c.paths.empty();
  } else {
    QString f = r.mode == File_Mode::Save
                    ? QFileDialog::getSaveFileName(parent_widget(), title, initial, filter)
                    : QFileDialog::getOpenFileName(parent_widget(), title, initial, filter);
    c.ok = !f.isEmpty();
    c.path = f.toStdString();
  }
  return c;
}

std::optional<std::string> qt_select_folder(std::string_view title, std::string_view initial) {
  QString f = QFileDialog::getExistingDirectory(parent_widget(), plain(std::string(title)),
                                                plain(std::string(initial)));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<int> qt_select_colour(int initial) {
  QColor c = QColorDialog::getColor(Qt_Colour(initial), parent_widget());
  // Qt returns an invalid colour when the user cancels, so the initial colour is not mistaken for
  // a choice.
  if (!c.isValid()) return std::nullopt;
  return Rgb(c.red(), c.green(), c.blue());
}

// ---------------------------------------------------------------- drawing

QImage* picture_of(int handle) {
  // Bitmaps are looked up before window contents. Text views, 3D scenes and unknown handles have
  // no picture and give null. The pointer leads into the stored image and lasts no longer than the
  // bitmap or canvas itself.
  auto b = qs().bitmaps.find(handle);
  if (b != qs().bitmaps.end()) return &b->second;
  auto c = qs().contents.find(handle);
  if (c == qs().contents.end()) return nullptr;
  auto* canvas = dynamic_cast<Canvas*>(c->second.data());
  return canvas ? &canvas->picture : nullptr;
}

void repaint(int handle) {
  auto c = qs().contents.find(handle);
  // update() asks for a paint event and does not paint here, so many drawing commands in a row can
  // end in one repaint.
  if (c != qs().contents.end() && c->second) c->second->update();
}

void qt_draw(int target, const Draw_Command& command) {
  if (target < 0) return;  // the hardcopy is written at its end
  QImage* img = picture_of(target);
  if (!img || img->isNull()) return;
  // One command is added to the picture as it stands; the whole list is drawn again only when the
  // canvas calls render_all.
  QPainter p(img);
  Render_Command(p, command, img->width(), img->height());
  p.end();
  repaint(target);
}

void qt_bitmap_created(int handle) {
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  QImage img(w->width, w->height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before anything can copy from it.
  img.fill(Qt::white);
  qs().bitmaps[handle] = img;
}

void qt_bitmap_destroyed(int handle) { qs().bitmaps.erase(handle); }

void qt_bitmap_put(int bitmap, int target) {
  auto b = qs().bitmaps.find(bitmap);
  QImage* img = picture_of(target);
  if (b == qs().bitmaps.end() || !img || img->isNull()) return;
  QPainter p(img);
  // The bitmap is stretched to the whole target, so its shape changes if the two sizes differ in
  // proportion.
  p.drawImage(QRect(0, 0, img->width(), img->height()), b->second);
  p.end();
  repaint(target);
}

// ---------------------------------------------------------------- hardcopy

bool qt_hardcopy_writable(Hardcopy_Format f) {
  return f == Hardcopy_Format::SVG || f == Hardcopy_Format::PNG || f == Hardcopy_Format::BMP ||
         f == Hardcopy_Format::PDF || f == Hardcopy_Format::Printer;
}

bool qt_hardcopy_options(Hardcopy& h) {
  QDialog d(parent_widget());
  d.setWindowTitle("Hardcopy Options - " + plain(Format_Name(h.format)));
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(plain(h.path));
  auto* browse = new QPushButton("Browse...");
  auto* row = new QHBoxLayout;
  row->addWidget(name);
  row->addWidget(browse);
  auto* width = new QSpinBox;
  auto* height = new QSpinBox;
  width->setRange(16, 20000);
  height->setRange(16, 20000);
  width->setValue(h.width);
  height->setValue(h.height);
  if (h.format != Hardcopy_Format::Printer) form->addRow("File:", row);
  form->addRow("Width (pixels):", width);
  form->addRow("Height (pixels):", height);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // The locals may be captured by reference, as exec runs the dialog before this function returns.
  QObject::connect(browse, &QPushButton::clicked, &d, [&] {
    QString f = QFileDialog::getSaveFileName(&d, "Hardcopy file", name->text());
    if (!f.isEmpty()) name->setText(f);
  });
  auto* all = new QVBoxLayout(&d);
  all->addLayout(form);
  all->addWidget(buttons);
  // `h` is written to after this point, so a cancelled dialog leaves the caller's settings as they
  // were.
  if (d.exec() != QDialog::Accepted) return false;
  h.path = name->text().toStdString();
  h.width = width->value();
  h.height = height->value();
  return true;
}

bool qt_print_text_file(std::string_view path) {
  QFile file(plain(std::string(path)));
  // False stands for a file that cannot be opened and, below, for a print dialog the user cancels;
  // the caller cannot tell the two apart.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextDocument doc;
  doc.setDefaultFont(QFont("DejaVu Sans Mono", 9));
  doc.setPlainText(QString::fromUtf8(file.readAll()));
  QPrinter printer;
  QPrintDialog dialog(&printer, parent_widget());
  if (dialog.exec() != QDialog::Accepted) return false;
  doc.print(&printer);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int h, QWidget* parent) : QWidget(parent), handle(h) {
  // With tracking on, moves are reported while no button is held, too.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt then does not erase the widget before painting, so paintEvent has to cover every pixel; the
  // picture is therefore kept at the widget's size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

void Canvas::render_all() {
  Window_Model* w = Window_Of(handle);
  // At least 1 by 1, because an empty image cannot be painted on.
  QSize s = size().expandedTo(QSize(1, 1));
  picture = QImage(s, QImage::Format_RGB32);
  picture.fill(Qt::white);
  if (w) {
    // The size goes back into the model, where the drawing and the conversion of mouse positions
    // both find it, so that they agree with what is on the screen.
    w->width = s.width();
    w->height = s.height();
    QPainter p(&picture);
    Render_List(p, w->commands, s.width(), s.height());
  }
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Catches a picture that does not match the widget's size, such as one not made yet.
  if (picture.size() != size()) render_all();
  p.drawImage(0, 0, picture);
}

void Canvas::resizeEvent(QResizeEvent*) {
  render_all();
  // Resizes before the first showing draw the picture but are not reported; the Expose posted on
  // showing is the first the program hears of the canvas.
  if (!shown) return;
  Event e;
  e.kind = Event_Kind::Resize;
  e.window = handle;
  e.values[0] = width();
  e.values[1] = height();
  Qt_Post(e);
}

void Canvas::showEvent(QShowEvent*) {
  shown = true;
  Event e;
  e.kind = Event_Kind::Expose;
  e.window = handle;
  Qt_Post(e);
}

namespace {

// Right is 2 and middle 3, an order of the kit's own and not Qt's. Other buttons give 0.
int button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 3;
    default:
      return 0;
  }
}

Event mouse_event(int handle, Event_Kind kind, QPointF at, int value) {
  Event e;
  e.kind = kind;
  e.window = handle;
  e.values[0] = value;
  // The position is converted with the window's present units, at the moment of the event. If the
  // model is gone, the event keeps the position it was made with.
  if (Window_Model* w = Window_Of(handle)) {
    Point u = Pixel_To_Units_Of(*w, at.x(), at.y());
    e.x = u.x;
    e.y = u.y;
  }
  return e;
}

}  // namespace

void Canvas::mousePressEvent(QMouseEvent* m) {
  Qt_Post(mouse_event(handle, Event_Kind::Mouse_Down, m->position(), button_of(m->button())));
}

void Canvas::mouseReleaseEvent(QMouseEvent* m) {
  Qt_Post(mouse_event(handle, Event_Kind::Mouse_Up, m->position(), button_of(m->button())));
}

void Canvas::mouseMoveEvent(QMouseEvent* m) {
  // A sum of the buttons held, left 1, right 2 and middle 4, so left and right together give 3.
  // These are not button_of's numbers, where 3 is the middle button.
  int held = (m->buttons() & Qt::LeftButton ? 1 : 0) + (m->buttons() & Qt::RightButton ? 2 : 0) +
             (m->buttons() & Qt::MiddleButton ? 4 : 0);
  Qt_Post(mouse_event(handle, Event_Kind::Mouse_Move, m->position(), held));
}

void Canvas::wheelEvent(QWheelEvent* w) {
  // The wheel is reported as a press of button 4 (away from the user) or 5, and no Mouse_Up
  // follows it.
  int b = w->angleDelta().y() > 0 ? 4 : 5;
  Qt_Post(mouse_event(handle, Event_Kind::Mouse_Down, w->position(), b));
}

void Canvas::keyPressEvent(QKeyEvent* k) {
  int code = Qt_Key_Code(k->key(), k->text());
  if (code == 0) return;
  Event e;
  e.kind = Event_Kind::Key_Down;
  e.window = handle;
  e.values[0] = code;
  Qt_Post(e);
}

// ---------------------------------------------------------------- installation

void Use_Qt_Backend(int& argc, char** argv) {
  // Made once and left in place, as a process can have one QApplication. It keeps the reference to
  // argc, so the caller's variable must live as long as it does.
  if (!QApplication::instance()) new QApplication(argc, argv);
  Backend b;
  b.message_box = qt_message_box;
  b.screen_width = qt_screen_width;
  b.screen_height = qt_screen_height;
  b.window_opened = qt_window_opened;
  b.window_changed = qt_window_changed;
  b.window_split = qt_window_split;
  b.window_closed = qt_window_closed;
  b.text_appended = qt_text_appended;
  b.menu_changed = qt_menu_changed;
  b.pump = qt_pump;
  b.timer = qt_timer;
  b.busy_cursor = qt_busy_cursor;
  b.update_windows = qt_update_windows;
  b.select_file = qt_select_file;
  b.select_folder = qt_select_folder;
  b.select_colour = qt_select_colour;
  b.dialog_show = Qt_Dialog_Show;
  b.dialog_changed = Qt_Dialog_Changed;
  b.grid_cell_changed = Qt_Grid_Cell_Changed;
  b.dialog_hidden = Qt_Dialog_Hidden;
  b.dialog_unloaded = Qt_Dialog_Unloaded;
  b.dialog_in_pane = Qt_Dialog_In_Pane;
  b.draw = qt_draw;
  b.bitmap_created = qt_bitmap_created;
  b.bitmap_destroyed = qt_bitmap_destroyed;
  b.bitmap_put = qt_bitmap_put;
  b.scene_draw = Qt_Scene_Draw;
  b.hardcopy_options = qt_hardcopy_options;
  b.hardcopy_writable = qt_hardcopy_writable;
  b.hardcopy_write = Write_Hardcopy;
  b.print_text_file = qt_print_text_file;
  // Widgets of an earlier installation go with the kit's model.
  for (auto& [h, f] : Qt_Kit().frames)
    if (f) delete f.data();
  for (auto& [id, d] : Qt_Kit().dialogs)
    if (d.dialog) delete d.dialog.data();
  for (auto& [id, t] : Qt_Kit().timers) delete t;
  // The old state is dropped after its widgets and timers are deleted: the timers are plain
  // pointers and would be lost if the state were emptied first.
  Qt_Kit() = Qt_State{};
  Set_Backend(b);
  // Comes after the QApplication is made, since Qt takes its own options out of argc and argv and
  // leaves the program's.
  Set_Command_Line(argc, argv);
}

QWidget* Qt_Window(int handle) { return frame_of(handle); }

QWidget* Qt_Content(int handle) {
  auto it = qs().contents.find(handle);
  return it == qs().contents.end() ? nullptr : it->second.data();
}

QWidget* Qt_Dialog(int dialog) {
  auto it = qs().dialogs.find(dialog);
  return it == qs().dialogs.end() ? nullptr : it->second.dialog.data();
}

// Null for a dialog that has no widgets yet as well as for a field it does not have; Qt_Caption
// answers in the same way.
QWidget* Qt_Field(int dialog, int field) {
  auto it = qs().dialogs.find(dialog);
  if (it == qs().dialogs.end()) return nullptr;
  auto f = it->second.widgets.find(field);
  return f == it->second.widgets.end() ? nullptr : f->second;
}

QWidget* Qt_Caption(int dialog, int field) {
  auto it = qs().dialogs.find(dialog);
  if (it == qs().dialogs.end()) return nullptr;
  auto f = it->second.captions.find(field);
  return f == it->second.captions.end() ? nullptr : f->second;
}

QImage Qt_Picture(int handle) {
  QImage* img = picture_of(handle);
  // The caller gets an image of its own: later drawing to the window does not change it.
  return img ? *img : QImage();
}

// Drawn afresh from the command list at the model's size, while Qt_Picture gives what has gathered
// on the screen's picture.
QImage Qt_Render(int handle) {
  Window_Model* w = Window_Of(handle);
  if (!w) return {};
  return Render_Image(w->commands, w->width, w->height);
}

std::vector<std::string> Qt_Box_Lines(QWidget* box) {
  std::vector<std::string> out;
  auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
  if (!label) return out;
  // Found by name and cast statically, because the class has no Q_OBJECT for qobject_cast to work
  // with. That holds as long as no other child of the label uses this name.
  const auto* own =
      static_cast<const Whole_Path_Text*>(label->findChild<QObject*>(Whole_Path_Text::Name, Qt::FindDirectChildrenOnly));
  // A label the kit paints itself, else (a rich text, which Qt lays out)
  // the text's own lines.
  if (own) {
    for (const QString& l : own->lines()) out.push_back(l.toStdString());
  } else {
    for (const QString& l : label->text().split('\n')) out.push_back(l.toStdString());
  }
  return out;
}

}  // namespace guikit
