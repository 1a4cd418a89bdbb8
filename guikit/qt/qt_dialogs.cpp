// Dialogs of the Qt backend: widgets built from the kit's model of a loaded
// dialog, laid out by the kit's rules, kept in step with the model both ways.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "guikit/dialog_layout.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/qt/qt_render.h"
#include "guikit/qt/qt_state.h"
#include "guikit/system.h"

namespace guikit {

namespace {

QString plain(const std::string& s) { return QString::fromStdString(s); }

Dialog_View* view_of(int id) {
  auto it = Qt_Kit().dialogs.find(id);
  return it == Qt_Kit().dialogs.end() ? nullptr : &it->second;
}

// What the user did, into the model; a change report for dialogs that are
// not modal.
void user_set(int dialog, const Field_Set& set, bool report) {
  Dialog_View* v = view_of(dialog);
  if (!v || v->updating) return;
  User_Set_Field(dialog, set);
  if (report && !v->modal) {
    Event e;
    e.kind = Event_Kind::Field_Changed;
    e.window = dialog;
    e.values[0] = set.field;
    e.values[1] = set.field;
    e.values[2] = set.row;
    e.values[3] = set.column;
    // The field with focus is the innermost one holding the focus widget
    // (a list on a tab page, not the tab control around it), found up its
    // parents (an open list's popup belongs to its list).
    bool found = false;
    for (QWidget* w = QApplication::focusWidget(); w && !found; w = w->parentWidget())
      for (auto& [id, widget] : v->widgets)
        if (widget == w) {
          e.values[1] = id;
          found = true;
          break;
        }
    Qt_Post(e);
  }
}

// The decimals of a display format "(F8.3)".
int decimals_of(const std::string& format) {
  auto dot = format.find('.');
  if (dot == std::string::npos) return 4;
  return std::max(0, std::atoi(format.c_str() + dot + 1));
}

// The push button that Escape and the window's close button press: the
// dialog's button 2 (its Cancel), else the button whose text begins with
// the word "Cancel", "Close", "Exit", "Return" or "Quit" ("Close Light
// Control"); 2 when the dialog has none, as a closed window always gave.
// A disabled or hidden one is not pressed (-1).
int cancel_button(const Dialog_Model& d) {
  auto reads = [](std::string t) {
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    const auto start = t.find_first_not_of(' ');
    t = start == std::string::npos ? std::string() : t.substr(start);
    t = t.substr(0, t.find_first_of(" ."));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "cancel" || t == "close" || t == "exit" || t == "return" || t == "quit";
  };
  const Field_Model* found = nullptr;
  for (const Field_Model& f : d.fields)
    if (f.spec.kind == Control::Push_Button && f.spec.id == 2) found = &f;
  for (const Field_Model& f : d.fields)
    if (!found && f.spec.kind == Control::Push_Button && reads(f.text)) found = &f;
  if (!found) return 2;
  return found->state == Field_State::Enabled ? found->spec.id : -1;
}

// A dialog window: Escape and its close button act as its Cancel or Close
// button, as the user expects of any dialog.  A modal dialog ends with that
// button's number; one that is not modal reports the press of that button
// to the program's loop.  A dialog shown inside a pane has neither.
// A dialog window takes the keyboard when it is shown: without a window
// manager (a bare X server) nothing else would activate it, and Escape or
// typed keys would go to the window below until the dialog was clicked.
class Kit_Dialog : public QDialog {
 public:
  Kit_Dialog(int id, QWidget* parent) : QDialog(parent), id_(id) {}

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    if (isWindow()) take_keyboard();
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    cancel();
  }
  void reject() override { cancel(); }  // Escape

 private:
  // Raised and made the active window, with the keyboard focus on its first
  // field that takes it (or on its default button when none does).
  void take_keyboard() {
    raise();
    activateWindow();
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
      if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
          !qobject_cast<QPushButton*>(w)) {
        w->setFocus(Qt::ActiveWindowFocusReason);
        return;
      }
    for (QPushButton* b : findChildren<QPushButton*>())
      if (b->isDefault() && b->isVisibleTo(this) && b->isEnabled()) {
        b->setFocus(Qt::ActiveWindowFocusReason);
        return;
      }
  }
  void cancel() {
    Dialog_View* v = view_of(id_);
    const Dialog_Model* d = Dialog_Of(id_);
    if (!v || !d || !isWindow()) return;
    const int button = cancel_button(*d);
    if (button < 0) return;
    if (v->modal) {
      done(button);
      return;
    }
    Event ev;
    ev.window = id_;
    ev.kind = Event_Kind::Push_Button;
    ev.values[0] = button;
    Qt_Post(ev);
  }

  int id_;
};

// ---------------------------------------------------------------- widgets from the model

void fill_cell(QTableWidget* t, int dialog, Field_Model& f, int r, int c) {
  const Grid_Column& col = f.columns[static_cast<std::size_t>(c - 1)];
  Field_State cs = f.column_states[static_cast<std::size_t>(c - 1)];
  Grid_Cell& cell = f.cell(r, c);
  bool enabled = cs == Field_State::Enabled && cell.state == Field_State::Enabled;
  if (col.kind == Column_Kind::Drop_Down) {
    auto* box = qobject_cast<QComboBox*>(t->cellWidget(r - 1, c - 1));
    if (!box) {
      box = new QComboBox;
      int id = f.spec.id;
      QObject::connect(box, &QComboBox::currentIndexChanged, box, [dialog, id, r, c](int i) {
        user_set(dialog, {id, std::to_string(i + 1), r, c}, true);
      });
      t->setCellWidget(r - 1, c - 1, box);
    }
    QSignalBlocker block(box);
    box->clear();
    for (const auto& item : col.items) box->addItem(plain(item));
    box->setCurrentIndex(std::atoi(cell.text.c_str()) - 1);
    box->setEnabled(enabled);
    return;
  }
  auto* item = new QTableWidgetItem;
  Qt::ItemFlags flags = Qt::ItemIsSelectable;
  if (enabled || cell.state == Field_State::Read_Only) flags |= Qt::ItemIsEnabled;
  if (col.kind == Column_Kind::Check) {
    if (enabled) flags |= Qt::ItemIsUserCheckable;
    item->setCheckState(cell.text == "1" ? Qt::Checked : Qt::Unchecked);
  } else {
    item->setText(plain(cell.text));
    if (col.kind != Column_Kind::Label && enabled) flags |= Qt::ItemIsEditable;
    if (col.kind == Column_Kind::Integer || col.kind == Column_Kind::Real)
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  item->setFlags(flags);
  if (cell.foreground >= 0) item->setForeground(Qt_Colour(cell.foreground));
  if (cell.background >= 0) item->setBackground(Qt_Colour(cell.background));
  if (cell.state == Field_State::Hidden) item->setText("");
  t->setItem(r - 1, c - 1, item);
}

// A grid as tall as its rows, up to ten of them (more scroll).
void fit_grid_height(QTableWidget* t) {
  int h = t->horizontalHeader()->isHidden() ? 0 : t->horizontalHeader()->sizeHint().height();
  const int shown = std::clamp(t->rowCount(), 1, 10);
  h += shown * t->verticalHeader()->defaultSectionSize();
  h += 2 * t->frameWidth() + t->horizontalScrollBar()->sizeHint().height();
  t->setMaximumHeight(h);
  t->setMinimumHeight(std::min(h, 4 * t->verticalHeader()->defaultSectionSize()));
}

// A grid as wide as its columns: each as wide as it was declared, and
// wider for its heading or a value that needs it (a translation "0.0000
// 0.0000 0.0000" in a column declared for nine characters); beside them the row
// labels, and the vertical scroll bar of a grid with more rows than it
// shows (which otherwise covers the last column); 900 pixels at most (a
// wider grid scrolls: its dialog still fits the screen).
void fit_grid_width(QTableWidget* t, const Field_Model& f) {
  const QFontMetrics fm(t->font());
  // The declared widths are given once (the columns exist from the first
  // fill on); later fills only widen a column, keeping what the user set.
  const bool first = !t->property("quorvane_widths").toBool();
  t->setProperty("quorvane_widths", true);
  int sum = 0;
  for (int c = 0; c < t->columnCount() && c < static_cast<int>(f.columns.size()); ++c) {
    int w = fm.horizontalAdvance('0') * std::max(f.columns[static_cast<std::size_t>(c)].width, 3) + 12;
    w = std::max(w, t->horizontalHeader()->sectionSizeHint(c));
    for (int r = 0; r < t->rowCount(); ++r) {
      if (const QTableWidgetItem* item = t->item(r, c)) w = std::max(w, fm.horizontalAdvance(item->text()) + 12);
      if (const QWidget* cell = t->cellWidget(r, c)) w = std::max(w, cell->sizeHint().width());
    }
    if (first || w > t->columnWidth(c)) t->setColumnWidth(c, w);
    if (!t->isColumnHidden(c)) sum += t->columnWidth(c);
  }
  const int labels = t->verticalHeader()->isHidden() ? 0 : t->verticalHeader()->sizeHint().width();
  const int bar = t->rowCount() > 10 ? t->verticalScrollBar()->sizeHint().width() : 0;
  t->setMinimumWidth(std::min(900, sum + labels + bar + 2 * t->frameWidth() + 2));
}

void fill_grid(QTableWidget* t, int dialog, Field_Model& f) {
  t->setColumnCount(static_cast<int>(f.columns.size()));
  t->setRowCount(f.rows);
  fit_grid_height(t);
  QStringList heads;
  for (const auto& c : f.columns) heads << plain(c.label);
  t->setHorizontalHeaderLabels(heads);
  QStringList rows;
  for (int r = 0; r < f.rows; ++r) {
    std::string label = f.row_labels[static_cast<std::size_t>(r)];
    rows << (label.empty() ? QString::number(r + 1) : plain(label));
  }
  t->setVerticalHeaderLabels(rows);
  for (int c = 1; c <= static_cast<int>(f.columns.size()); ++c) {
    const Grid_Column& col = f.columns[static_cast<std::size_t>(c - 1)];
    Field_State cs = f.column_states[static_cast<std::size_t>(c - 1)];
    t->setColumnHidden(c - 1, cs == Field_State::Hidden);
    if (col.kind != Column_Kind::Drop_Down)
      for (int r = 1; r <= f.rows; ++r) t->removeCellWidget(r - 1, c - 1);
    for (int r = 1; r <= f.rows; ++r) fill_cell(t, dialog, f, r, c);
  }
  fit_grid_width(t, f);
}

QPixmap pixmap_of(const Field_Model& f) {
  if (f.bitmap != 0) {
    QImage img = Qt_Picture(f.bitmap);
    return QPixmap::fromImage(img);
  }
  if (!f.image.empty()) return QPixmap(plain(f.image));
  return {};
}

void apply_state(Dialog_Model& d, Field_Model& f, QWidget* w);

// Puts the model's value of one field into its widget.
void refresh(Dialog_Model& d, Field_Model& f, QWidget* w) {
  if (!w) return;
  switch (f.spec.kind) {
    case Control::Label:
      static_cast<QLabel*>(w)->setText(plain(f.text));
      break;
    case Control::Group:
      static_cast<QGroupBox*>(w)->setTitle(plain(f.text));
      break;
    case Control::Text:
    case Control::Integer:
    case Control::Real:
      if (static_cast<QLineEdit*>(w)->text() != plain(f.text)) static_cast<QLineEdit*>(w)->setText(plain(f.text));
      break;
    case Control::Text_Block:
      if (static_cast<QPlainTextEdit*>(w)->toPlainText() != plain(f.text))
        static_cast<QPlainTextEdit*>(w)->setPlainText(plain(f.text));
      break;
    case Control::Spin: {
      auto* s = static_cast<QSpinBox*>(w);
      s->setRange(std::isfinite(f.spec.minimum) ? static_cast<int>(f.spec.minimum) : -2147483647,
                  std::isfinite(f.spec.maximum) ? static_cast<int>(f.spec.maximum) : 2147483647);
      s->setSingleStep(std::max(1, static_cast<int>(f.spec.step)));
      s->setValue(std::atoi(f.text.c_str()));
      break;
    }
    case Control::Real_Spin: {
      auto* s = static_cast<QDoubleSpinBox*>(w);
      s->setDecimals(decimals_of(f.spec.format));
      s->setRange(std::isfinite(f.spec.minimum) ? f.spec.minimum : -1e300,
                  std::isfinite(f.spec.maximum) ? f.spec.maximum : 1e300);
      s->setSingleStep(f.spec.step);
      s->setValue(std::atof(f.text.c_str()));
      break;
    }
    case Control::Check:
      static_cast<QCheckBox*>(w)->setChecked(f.value != 0);
      static_cast<QCheckBox*>(w)->setText(plain(f.text));
      break;
    case Control::Radio: {
      // A put names the group: every button of it is shown again.
      int first = f.spec.radio_group != 0 ? f.spec.radio_group : f.spec.id;
      Dialog_View* v = view_of(d.id);
      for (auto& g : d.fields) {
        int gf = g.spec.radio_group != 0 ? g.spec.radio_group : g.spec.id;
        if (g.spec.kind == Control::Radio && gf == first && v && v->widgets.count(g.spec.id))
          static_cast<QRadioButton*>(v->widgets[g.spec.id])->setChecked(g.value != 0);
      }
      break;
    }
    case Control::Drop_Down: {
      auto* b = static_cast<QComboBox*>(w);
      b->clear();
      for (const auto& item : f.items) b->addItem(plain(item));
      b->setCurrentIndex(f.value - 1);
      break;
    }
    case Control::List: {
      auto* l = static_cast<QListWidget*>(w);
      l->clear();
      for (const auto& item : f.items) l->addItem(plain(item));
      for (int c : f.choices)
        if (auto* it = l->item(c - 1)) it->setSelected(true);
      break;
    }
    case Control::Push_Button:
      static_cast<QPushButton*>(w)->setText(plain(f.text));
      break;
    case Control::Picture_Button: {
      QPixmap pm = pixmap_of(f);
      static_cast<QPushButton*>(w)->setIcon(QIcon(pm));
      if (!pm.isNull()) static_cast<QPushButton*>(w)->setIconSize(pm.size());
      break;
    }
    case Control::Picture:
      static_cast<QLabel*>(w)->setPixmap(pixmap_of(f));
      break;
    case Control::Tab: {
      auto* t = static_cast<QTabWidget*>(w);
      Dialog_View* v = view_of(d.id);
      if (!v) break;
      for (int i = 0; i < t->count(); ++i) {
        QWidget* page = t->widget(i);
        for (auto& [id, pw] : v->widgets)
          if (pw == page) {
            auto s = f.page_states.find(id);
            Field_State st = s == f.page_states.end() ? Field_State::Enabled : s->second;
            t->setTabEnabled(i, st == Field_State::Enabled);
            t->setTabVisible(i, st != Field_State::Hidden);
            if (id == f.value) t->setCurrentIndex(i);
          }
      }
      break;
    }
    case Control::Trackbar: {
      auto* s = static_cast<QSlider*>(w);
      s->setRange(static_cast<int>(std::isfinite(f.spec.minimum) ? f.spec.minimum : 0),
                  static_cast<int>(std::isfinite(f.spec.maximum) ? f.spec.maximum : 100));
      s->setValue(f.value);
      break;
    }
    case Control::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      p->setRange(static_cast<int>(std::isfinite(f.spec.minimum) ? f.spec.minimum : 0),
                  static_cast<int>(std::isfinite(f.spec.maximum) ? f.spec.maximum : 100));
      p->setValue(f.value);
      break;
    }
    case Control::Grid:
      fill_grid(static_cast<QTableWidget*>(w), d.id, f);
      break;
    case Control::Tree: {
      auto* t = static_cast<QTreeWidget*>(w);
      t->clear();
      std::map<int, QTreeWidgetItem*> items;
      for (const auto& n : f.tree) {
        auto parent = items.find(n.parent);
        auto* item = parent == items.end() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(parent->second);
        item->setText(0, plain(n.text));
        item->setData(0, Qt::UserRole, n.id);
        items[n.id] = item;
      }
      for (const auto& n : f.tree) items[n.id]->setExpanded(n.expanded);
      if (items.count(f.selected)) t->setCurrentItem(items[f.selected]);
      break;
    }
    case Control::Page:
      break;
  }
  if (f.spec.kind != Control::Page) apply_state(d, f, w);
}

// The state and colours of a field's widget and its caption.
void apply_state(Dialog_Model& d, Field_Model& f, QWidget* w) {
  // Read-only text fields stay selectable; other kinds are greyed.
  bool editable_text = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(f.state == Field_State::Read_Only);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(f.state == Field_State::Read_Only);
  w->setEnabled(f.state == Field_State::Enabled ||
                (f.state == Field_State::Read_Only && editable_text));
  w->setVisible(f.state != Field_State::Hidden);
  if (Dialog_View* v = view_of(d.id)) {
    auto caption = v->captions.find(f.spec.id);
    if (caption != v->captions.end() && caption->second) {
      caption->second->setVisible(f.state != Field_State::Hidden);
      caption->second->setEnabled(f.state != Field_State::Disabled);
    }
  }
  if (f.foreground >= 0 || f.background >= 0) {
    QPalette pal = w->palette();
    if (f.foreground >= 0) {
      pal.setColor(QPalette::WindowText, Qt_Colour(f.foreground));
      pal.setColor(QPalette::Text, Qt_Colour(f.foreground));
    }
    if (f.background >= 0) {
      pal.setColor(QPalette::Base, Qt_Colour(f.background));
      pal.setColor(QPalette::Window, Qt_Colour(f.background));
      w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
  }
}

// A grid's table; an edited cell is a change.
QWidget* make_grid(int dialog, Field_Model& f, QWidget* parent) {
  const int id = f.spec.id;
  auto* t = new QTableWidget(parent);
  t->horizontalHeader()->setStretchLastSection(true);
  // Its columns and their widths come with its first fill.
  QObject::connect(t, &QTableWidget::itemChanged, t, [dialog, id](QTableWidgetItem* item) {
    Dialog_Model* d = Dialog_Of(dialog);
    Field_Model* fm = d ? d->field(id) : nullptr;
    if (!fm) return;
    int col = item->column() + 1;
    bool check = col <= static_cast<int>(fm->columns.size()) &&
                 fm->columns[static_cast<std::size_t>(col - 1)].kind == Column_Kind::Check;
    std::string value = check ? (item->checkState() == Qt::Checked ? "1" : "0") : item->text().toStdString();
    user_set(dialog, {id, value, item->row() + 1, col}, true);
  });
  return t;
}

// ---------------------------------------------------------------- one widget per control kind

// What a widget is made for: its dialog, its field, its parent, and whether
// its push button ends a modal dialog.
struct Widget_Request {
  int dialog;
  Field_Model& f;
  QWidget* parent;
  bool modal_close;
  int id() const { return f.spec.id; }
};

QWidget* make_label(const Widget_Request& q) { return new QLabel(q.parent); }
QWidget* make_group(const Widget_Request& q) { return new QGroupBox(q.parent); }

// A text, integer or real field.  The model follows every keystroke; the
// change is reported when the edit is committed, or at once for a field
// declared continuous.
QWidget* make_line_edit(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* e = new QLineEdit(q.parent);
  if (q.f.spec.kind != Control::Text) e->setAlignment(Qt::AlignRight);
  const bool continuous = q.f.spec.continuous;
  QObject::connect(e, &QLineEdit::textEdited, e, [dialog, id, continuous](const QString& t) {
    user_set(dialog, {id, t.toStdString()}, continuous);
  });
  QObject::connect(e, &QLineEdit::editingFinished, e, [dialog, id, e, continuous] {
    if (e->isModified() && !continuous) user_set(dialog, {id, e->text().toStdString()}, true);
    e->setModified(false);
  });
  return e;
}

QWidget* make_text_block(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* e = new QPlainTextEdit(q.parent);
  const bool continuous = q.f.spec.continuous;
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [dialog, id, e, continuous] {
    user_set(dialog, {id, e->toPlainText().toStdString()}, continuous);
  });
  return e;
}

// Typed digits are one change when committed (Enter, focus out); the
// arrows commit each step.
QWidget* make_spin(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* s = new QSpinBox(q.parent);
  s->setKeyboardTracking(q.f.spec.continuous);
  QObject::connect(s, &QSpinBox::valueChanged, s, [dialog, id](int v) {
    user_set(dialog, {id, std::to_string(v)}, true);
  });
  return s;
}

QWidget* make_real_spin(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* s = new QDoubleSpinBox(q.parent);
  s->setLocale(QLocale::c());
  s->setKeyboardTracking(q.f.spec.continuous);
  QObject::connect(s, &QDoubleSpinBox::valueChanged, s, [dialog, id](double v) {
    user_set(dialog, {id, QString::number(v, 'g', 15).toStdString()}, true);
  });
  return s;
}

QWidget* make_check(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* c = new QCheckBox(q.parent);
  QObject::connect(c, &QCheckBox::toggled, c, [dialog, id](bool on) {
    user_set(dialog, {id, on ? "1" : "0"}, true);
  });
  return c;
}

QWidget* make_radio(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* r = new QRadioButton(plain(q.f.spec.label), q.parent);
  r->setAutoExclusive(false);  // the kit's groups decide
  QObject::connect(r, &QRadioButton::clicked, r, [dialog, id](bool) {
    user_set(dialog, {id, "1"}, true);
    if (Dialog_Model* d = Dialog_Of(dialog))
      if (Field_Model* fm = d->field(id)) {
        Dialog_View* v = view_of(dialog);
        if (v) {
          v->updating = true;
          refresh(*d, *fm, v->widgets[id]);
          v->updating = false;
        }
      }
  });
  return r;
}

// A drop-down list; in a dialog the kit lays out, never narrower than its
// longest choice (which the program may put after building), so that no
// choice shows cut short.
class Kit_Combo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  bool fit = false;
  QSize minimumSizeHint() const override {
    const QSize least = QComboBox::minimumSizeHint();
    return fit ? QSize(sizeHint().width(), least.height()) : least;
  }
};

QWidget* make_drop_down(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* b = new Kit_Combo(q.parent);
  b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QObject::connect(b, &QComboBox::currentIndexChanged, b, [dialog, id](int i) {
    user_set(dialog, {id, std::to_string(i + 1)}, true);
  });
  return b;
}

QWidget* make_list(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* l = new QListWidget(q.parent);
  l->setSelectionMode(q.f.spec.multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [dialog, id, l] {
    std::string chosen;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) chosen += (chosen.empty() ? "" : ",") + std::to_string(i + 1);
    user_set(dialog, {id, chosen}, true);
  });
  return l;
}

// A push button (or one showing a picture): it ends a modal dialog with its
// number, or reports the press.
QWidget* make_push_button(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  const bool modal_close = q.modal_close;
  auto* b = new QPushButton(q.parent);
  b->setAutoDefault(false);
  if (id == 1) b->setDefault(true);
  QObject::connect(b, &QPushButton::clicked, b, [dialog, id, modal_close](bool) {
    Dialog_View* v = view_of(dialog);
    if (!v || !v->dialog) return;
    if (v->modal && modal_close) {
      v->dialog->done(id);
      return;
    }
    Event e;
    e.kind = Event_Kind::Push_Button;
    e.window = dialog;
    e.values[0] = id;
    Qt_Post(e);
  });
  return b;
}

QWidget* make_picture(const Widget_Request& q) {
  auto* l = new QLabel(q.parent);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// A tab control: the page chosen is the field's value, reported when the
// dialog is not modal.
QWidget* make_tab(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* t = new QTabWidget(q.parent);
  QObject::connect(t, &QTabWidget::currentChanged, t, [dialog, id, t](int index) {
    Dialog_View* v = view_of(dialog);
    if (!v || v->updating) return;
    QWidget* page = t->widget(index);
    for (auto& [pid, pw] : v->widgets)
      if (pw == page) {
        User_Set_Field(dialog, {id, std::to_string(pid)});
        if (!v->modal) {
          Event e;
          e.kind = Event_Kind::Tab_Changed;
          e.window = dialog;
          e.values[0] = id;
          e.values[1] = pid;
          Qt_Post(e);
        }
      }
  });
  return t;
}

QWidget* make_page(const Widget_Request& q) { return new QWidget(q.parent); }

// A drag is one change when the slider is let go, unless continuous.
QWidget* make_trackbar(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* s = new QSlider(Qt::Horizontal, q.parent);
  s->setTracking(q.f.spec.continuous);
  QObject::connect(s, &QSlider::valueChanged, s, [dialog, id](int v) {
    user_set(dialog, {id, std::to_string(v)}, true);
  });
  return s;
}

QWidget* make_progress(const Widget_Request& q) { return new QProgressBar(q.parent); }
QWidget* make_grid_widget(const Widget_Request& q) { return make_grid(q.dialog, q.f, q.parent); }

// A tree: the current item is a selection; opening and closing an item go
// into the model without a report.
QWidget* make_tree(const Widget_Request& q) {
  const int dialog = q.dialog, id = q.id();
  auto* t = new QTreeWidget(q.parent);
  t->setHeaderHidden(true);
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [dialog, id](QTreeWidgetItem* item, QTreeWidgetItem*) {
    int n = item ? item->data(0, Qt::UserRole).toInt() : -1;
    user_set(dialog, {id, "select:" + std::to_string(n)}, true);
  });
  auto expansion = [dialog, id](QTreeWidgetItem* item, bool open) {
    user_set(dialog, {id, "expand:" + std::to_string(item->data(0, Qt::UserRole).toInt()) + (open ? ":1" : ":0")},
             false);
  };
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [expansion](QTreeWidgetItem* i) { expansion(i, true); });
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, [expansion](QTreeWidgetItem* i) { expansion(i, false); });
  return t;
}

// The widget of each control kind.
struct Widget_Maker {
  Control kind;
  QWidget* (*make)(const Widget_Request&);
};
constexpr Widget_Maker Widget_Makers[] = {
    {Control::Label, make_label},
    {Control::Group, make_group},
    {Control::Text, make_line_edit},
    {Control::Integer, make_line_edit},
    {Control::Real, make_line_edit},
    {Control::Text_Block, make_text_block},
    {Control::Spin, make_spin},
    {Control::Real_Spin, make_real_spin},
    {Control::Check, make_check},
    {Control::Radio, make_radio},
    {Control::Drop_Down, make_drop_down},
    {Control::List, make_list},
    {Control::Push_Button, make_push_button},
    {Control::Picture_Button, make_push_button},
    {Control::Picture, make_picture},
    {Control::Tab, make_tab},
    {Control::Page, make_page},
    {Control::Trackbar, make_trackbar},
    {Control::Progress, make_progress},
    {Control::Grid, make_grid_widget},
    {Control::Tree, make_tree},
};

QWidget* make_widget(int dialog, Field_Model& f, QWidget* parent, bool modal_close) {
  const Widget_Request q{dialog, f, parent, modal_close};
  for (const Widget_Maker& m : Widget_Makers)
    if (m.kind == f.spec.kind) return m.make(q);
  return new QWidget(parent);
}

// A group box of a placed dialog holds the controls placed inside it (those
// of its container whose corner lies in its box): a wrapped label grows to
// the height its text needs at its width, measured in the dialog's font,
// and the box grows to hold them clear of its frame and title.  Where the
// box cannot grow upwards, the controls that reach into its title move down
// below it.
void fit_placed_groups(Dialog_Model& d, Dialog_View& v) {
  for (const Field_Model& g : d.fields) {
    auto* box = g.spec.kind == Control::Group ? qobject_cast<QGroupBox*>(v.widgets[g.spec.id]) : nullptr;
    if (!box) continue;
    const QRect declared = box->geometry();
    std::vector<QWidget*> members;
    QRect held;
    for (const Field_Model& f : d.fields) {
      if (f.spec.kind == Control::Group || f.spec.container != g.spec.container) continue;
      QWidget* w = v.widgets[f.spec.id];
      if (!w || !declared.contains(w->geometry().topLeft())) continue;
      if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
        w->resize(w->width(), std::max(w->height(), label->heightForWidth(w->width())));
      members.push_back(w);
      held |= w->geometry();
    }
    if (members.empty()) continue;
    // The margins of its frame and title as the style draws them.
    box->ensurePolished();
    const QMargins m = box->contentsMargins();
    QRect fitted = declared;
    fitted.setLeft(std::max(0, std::min(declared.left(), held.left() - m.left())));
    fitted.setTop(std::max(0, std::min(declared.top(), held.top() - m.top())));
    if (const int down = fitted.top() + m.top() - held.top(); down > 0) {
      for (QWidget* w : members) w->move(w->x(), w->y() + down);
      held.translate(0, down);
    }
    fitted.setRight(std::max(declared.right(), held.right() + m.right()));
    fitted.setBottom(std::max(declared.bottom(), held.bottom() + m.bottom()));
    box->setGeometry(fitted);
  }
}

// A tab control whose pages hold no controls chooses what the controls
// after it show (one page a pattern, say): it is a row of tabs, without the
// empty frame of a page under them.
void bare_tabs(Dialog_Model& d, Dialog_View& v) {
  for (const Field_Model& t : d.fields) {
    if (t.spec.kind != Control::Tab) continue;
    auto* tabs = qobject_cast<QTabWidget*>(v.widgets[t.spec.id]);
    if (!tabs) continue;
    bool held = false;
    for (const Field_Model& f : d.fields) {
      const Field_Model* page = d.field(f.spec.container);
      held = held || (page && page->spec.kind == Control::Page && page->spec.container == t.spec.id);
    }
    if (held) continue;
    tabs->setDocumentMode(true);
    tabs->setFixedHeight(tabs->tabBar()->sizeHint().height());
  }
}

// A text on the row under a radio button (of its container) is the
// button's note: it starts where the button's own text does.
void radio_notes(const Dialog_Model& d, Dialog_View& v) {
  for (std::size_t i = 1; i < d.fields.size(); ++i) {
    const Control_Spec& note = d.fields[i].spec;
    const Control_Spec& above = d.fields[i - 1].spec;
    if (note.kind != Control::Label || note.same_row || above.kind != Control::Radio ||
        above.container != note.container)
      continue;
    auto* label = qobject_cast<QLabel*>(v.widgets[note.id]);
    QWidget* radio = v.widgets[above.id];
    if (!label || !radio) continue;
    QStyle* style = radio->style();
    label->setIndent(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio));
  }
}

// Builds the widgets and places them on the rows of the kit's layout
// (dialog_layout.h): the captions it gives become labels, the dialog's own
// push buttons a row at the bottom.  Controls with a geometry are placed
// there.
void build(Dialog_Model& d, Dialog_View& v) {
  // Building reports nothing to the model: a tab control's first page,
  // added first, would otherwise replace the page the program chose.
  v.updating = true;
  auto* dialog = v.dialog.data();
  const Dialog_Layout layout = Lay_Out(d);
  QFontMetrics fm(dialog->font());
  double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
  auto* root = new QWidget(dialog);
  auto is_own_button = [&](int id) {
    return std::find(layout.buttons.begin(), layout.buttons.end(), id) != layout.buttons.end();
  };
  for (auto& f : d.fields) {
    int parent_id = f.spec.container;
    QWidget* parent = v.widgets.count(parent_id) ? v.widgets[parent_id] : root;
    QWidget* w = make_widget(d.id, f, is_own_button(f.spec.id) ? dialog : parent, true);
    v.widgets[f.spec.id] = w;
    if (f.spec.kind == Control::Page)
      if (auto* tab = qobject_cast<QTabWidget*>(v.widgets[parent_id])) tab->addTab(w, plain(f.spec.label));
    if (layout.placed) {
      w->setGeometry(static_cast<int>(f.spec.x * ux), static_cast<int>(f.spec.y * uy),
                     static_cast<int>(f.spec.width * ux), static_cast<int>(f.spec.height * uy));
      // A label placed in a box of more than one line wraps its text there,
      // as a resource dialog's static text does.
      if (auto* label = qobject_cast<QLabel*>(w); label && f.spec.kind == Control::Label && f.spec.height > 8)
        label->setWordWrap(true);
    }
  }
  for (const auto& [container, rows] : layout.rows) {
    QWidget* holder = container == 0 ? root : v.widgets.count(container) ? v.widgets[container] : nullptr;
    if (!holder) continue;
    auto* grid = new QGridLayout(holder);
    int columns = 1;
    for (const Layout_Row& row : rows) columns = std::max(columns, static_cast<int>(row.cells.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& cells = rows[r].cells;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        QWidget* w = nullptr;
        if (cells[i].field != 0) {
          w = v.widgets[cells[i].field];
        } else {
          auto* caption = new QLabel(plain(cells[i].caption), holder);
          caption->setTextFormat(Qt::PlainText);
          if (v.widgets.count(cells[i].caption_of)) caption->setBuddy(v.widgets[cells[i].caption_of]);
          v.captions[cells[i].caption_of] = caption;
          w = caption;
        }
        // A Label control captions the field after it.
        if (i >= 1 && cells[i - 1].field != 0 && cells[i].field != 0) {
          const Field_Model* lead = d.field(cells[i - 1].field);
          const Field_Model* field = d.field(cells[i].field);
          if (lead && field && lead->spec.kind == Control::Label && Takes_Caption(field->spec.kind)) {
            v.captions[field->spec.id] = v.widgets[lead->spec.id];
            if (auto* label = qobject_cast<QLabel*>(v.widgets[lead->spec.id])) label->setBuddy(w);
          }
        }
        const int span = i + 1 == cells.size() ? columns - static_cast<int>(i) : 1;
        grid->addWidget(w, static_cast<int>(r), static_cast<int>(i), 1, span);
      }
    }
    // Rows keep their height; what is left stays below them.
    grid->setRowStretch(static_cast<int>(rows.size()), 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int id : layout.buttons) buttons->addWidget(v.widgets[id]);
  auto* all = new QVBoxLayout(dialog);
  all->addWidget(root);
  // A placed dialog has no row of buttons: the empty one would be left over.
  if (!layout.placed)
    all->addLayout(buttons);
  else
    delete buttons;
  if (layout.placed || d.width > 0 || d.height > 0) {
    int w = static_cast<int>(d.width * ux), h = static_cast<int>(d.height * uy);
    if (layout.placed) {
      for (const auto& f : d.fields) {
        w = std::max(w, static_cast<int>((f.spec.x + f.spec.width) * ux) + 8);
        h = std::max(h, static_cast<int>((f.spec.y + f.spec.height) * uy) + 8);
      }
      root->setMinimumSize(w, h);
    } else {
      QSize hint = dialog->sizeHint();
      dialog->resize(w > 0 ? w : hint.width(), h > 0 ? h : hint.height());
    }
  }
  bare_tabs(d, v);
  if (!layout.placed) {
    for (Kit_Combo* b : dialog->findChildren<Kit_Combo*>()) b->fit = true;
    radio_notes(d, v);
  }
  // The button groups of the radio buttons are the kit's; Qt's are off.
  v.updating = true;
  for (auto& f : d.fields) refresh(d, f, v.widgets[f.spec.id]);
  v.updating = false;
  if (layout.placed) {
    // The groups are fitted once their titles and texts are shown; the
    // dialog holds what they grew.
    fit_placed_groups(d, v);
    QSize least = root->minimumSize();
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      least = least.expandedTo(QSize(child->geometry().right() + 1 + 8, child->geometry().bottom() + 1 + 8));
    root->setMinimumSize(least);
  }
}

}  // namespace

int Qt_Dialog_Show(int id, Dialog_Mode mode) {
  Dialog_Model* d = Dialog_Of(id);
  if (!d) return 0;
  Dialog_View& v = Qt_Kit().dialogs[id];
  if (!v.dialog) {
    QWidget* parent = Qt_Window(d->parent);
    if (!parent) parent = Qt_Window(Main_Window);
    v.dialog = new Kit_Dialog(id, parent);
    v.widgets.clear();
    v.captions.clear();
    v.modal = mode == Dialog_Mode::Modal;
    build(*d, v);
  }
  v.dialog->setWindowTitle(plain(d->title));
  v.modal = mode == Dialog_Mode::Modal;
  if (v.modal) {
    int button = v.dialog->exec();
    // The model holds every edit already; a line edit still focused commits now.
    return button;
  }
  v.dialog->setModal(false);
  v.dialog->show();
  v.dialog->raise();
  return 0;
}

namespace {

// The scroll area of a dialog in a pane: never narrower than the dialog
// needs, as its content grows or shrinks (a list filled, a text put), so
// that its window holds the dialog whole and the other panes give way.  A
// window made narrower all the same (a screen without a window manager, a
// small screen) gets a scroll area as wide as it has room for, which
// scrolls across.
class Pane_Scroll : public QScrollArea {
 public:
  QSize minimumSizeHint() const override {
    QSize s = QScrollArea::minimumSizeHint();
    if (QWidget* w = widget(); w && !squeezed_)
      s.setWidth(w->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    return s;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
    if (o == window() && o != this && e->type() == QEvent::Resize) follow_window();
    return QScrollArea::eventFilter(o, e);
  }
  void showEvent(QShowEvent* e) override {
    QScrollArea::showEvent(e);
    if (window() != this && !watching_) {
      window()->installEventFilter(this);
      watching_ = true;
    }
  }

 private:
  // Squeezed while the window is narrower than it asks to be at least.
  void follow_window() {
    QWidget* top = window();
    if (!squeezed_) least_ = top->minimumSizeHint().width();
    const bool squeeze = top->width() < least_;
    if (squeeze == squeezed_) return;
    squeezed_ = squeeze;
    updateGeometry();
  }
  bool squeezed_ = false, watching_ = false;
  int least_ = 0;
};

}  // namespace

void Qt_Dialog_In_Pane(int id, int pane) {
  Dialog_Model* d = Dialog_Of(id);
  Window_Model* p = Window_Of(pane);
  auto content = Qt_Kit().contents.find(pane);
  if (!d || !p || content == Qt_Kit().contents.end() || !content->second) return;
  auto* split = qobject_cast<QSplitter*>(content->second->parentWidget());
  if (!split) return;
  Dialog_View& v = Qt_Kit().dialogs[id];
  if (v.dialog) {
    v.dialog->hide();
    v.dialog->deleteLater();
  }
  // A dialog without a frame of its own, in a scroll area that takes the
  // pane's place in the splitter (made without a parent: a splitter takes
  // in every child widget it is given).
  v.dialog = new Kit_Dialog(id, nullptr);
  v.dialog->setWindowFlags(Qt::Widget);
  v.widgets.clear();
  v.captions.clear();
  v.modal = false;
  build(*d, v);
  // The pane follows the window: the dialog fills it, a dialog of placed
  // controls stands in its middle.  The pane is never narrower than the
  // dialog, so that nothing is cut at its right edge (the other panes give
  // way); a window too low for it scrolls.
  if (Lay_Out(*d).placed)
    if (QLayout* all = v.dialog->layout(); all && all->count() > 0)
      all->setAlignment(all->itemAt(0)->widget(), Qt::AlignCenter);
  auto* scroll = new Pane_Scroll;
  scroll->setWidgetResizable(true);
  scroll->setWidget(v.dialog);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  split->setChildrenCollapsible(false);
  QWidget* old = content->second.data();
  split->replaceWidget(split->indexOf(old), scroll);
  // The window's shares again: the new content's size hint must not take them.
  if (Window_Model* w = Window_Of(p->parent)) {
    long total = 0;
    for (int share : w->shares) total += std::max(share, 1);
    const int length = split->orientation() == Qt::Horizontal ? w->width : w->height;
    QList<int> sizes;
    for (std::size_t i = 0; i < w->shares.size(); ++i) {
      const int share = std::max(w->shares[i], 1);
      split->setStretchFactor(static_cast<int>(i), share);
      sizes << static_cast<int>(static_cast<long>(length) * share / std::max(total, 1L));
    }
    split->setSizes(sizes);
  }
  old->hide();
  old->deleteLater();
  content->second = scroll;
  v.dialog->show();
}

void Qt_Dialog_Changed(int id, int field) {
  Dialog_Model* d = Dialog_Of(id);
  Dialog_View* v = view_of(id);
  if (!d || !v || !v->dialog) return;
  v->updating = true;
  if (field == 0) {
    v->dialog->setWindowTitle(plain(d->title));
    if (d->width > 0 || d->height > 0) {
      QFontMetrics fm(v->dialog->font());
      QSize s = v->dialog->size();
      if (d->width > 0) s.setWidth(static_cast<int>(d->width * fm.averageCharWidth() / 4.0));
      if (d->height > 0) s.setHeight(static_cast<int>(d->height * fm.height() / 8.0));
      v->dialog->resize(s);
    }
  } else if (Field_Model* f = d->field(field)) {
    refresh(*d, *f, v->widgets[field]);
  }
  v->updating = false;
}

void Qt_Grid_Cell_Changed(int id, int field, int row, int column) {
  Dialog_Model* d = Dialog_Of(id);
  Dialog_View* v = view_of(id);
  if (!d || !v || !v->dialog) return;
  Field_Model* f = d->field(field);
  auto* t = qobject_cast<QTableWidget*>(v->widgets[field]);
  if (!f || !t) return;
  v->updating = true;
  fill_cell(t, id, *f, row, column);
  v->updating = false;
}

void Qt_Dialog_Hidden(int id) {
  if (Dialog_View* v = view_of(id))
    if (v->dialog) v->dialog->hide();
}

void Qt_Dialog_Unloaded(int id) {
  auto it = Qt_Kit().dialogs.find(id);
  if (it == Qt_Kit().dialogs.end()) return;
  if (it->second.dialog) {
    it->second.dialog->hide();
    it->second.dialog->deleteLater();
  }
  Qt_Kit().dialogs.erase(it);
}

}  // namespace guikit
