#include "guikit/qt/dialog_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <set>

#include "guikit/backend.h"
#include "guikit/dialog_layout.h"
#include "guikit/dialogs.h"
#include "guikit/qt/qt_backend.h"

namespace guikit {

namespace {

std::string plain_text(const QString& s) { return s.toStdString(); }

// What a control shows of its label; "" when it shows nothing.
std::string shown_label(int dialog, const Control_Spec& c, QWidget* w, std::string& cut) {
  if (Takes_Caption(c.kind)) {
    auto* label = qobject_cast<QLabel*>(Qt_Caption(dialog, c.id));
    if (!label) return {};
    if (label->isHidden() && w && !w->isHidden()) return {};
    if (label->isVisible() && label->width() + 1 < label->sizeHint().width()) cut = "cut short";
    return plain_text(label->text());
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->isVisible() && b->width() + 1 < b->sizeHint().width()) cut = "cut short";
    return plain_text(b->text());
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) return plain_text(g->title());
  if (auto* l = qobject_cast<QLabel*>(w)) return plain_text(l->text());
  return c.label;
}

// The longest choice of a shown drop-down list that it would show cut
// short ("Automatically generated fr..."); empty when every choice fits.
// In a dialog of placed controls (a resource's places) only the choice it
// shows counts.
QString cut_choice(QComboBox* box, bool placed) {
  if (!box->isVisible()) return {};
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  QString longest = placed ? box->currentText() : QString();
  for (int i = 0; i < box->count() && !placed; ++i)
    if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > box->fontMetrics().horizontalAdvance(longest))
      longest = box->itemText(i);
  return room.width() < box->fontMetrics().horizontalAdvance(longest) ? longest : QString();
}

// The choices of a dialog's drop-down lists (not those of grid cells):
// none may be cut.
void check_cut_choices(QWidget* dialog, bool placed, std::set<std::string>& problems) {
  for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
    if (qobject_cast<QTableWidget*>(box->parentWidget() ? box->parentWidget()->parentWidget() : nullptr)) continue;
    if (const QString cut = cut_choice(box, placed); !cut.isEmpty())
      problems.insert("choice \"" + plain_text(cut) + "\" cut short");
  }
}

// A shown grid column that takes the user's values must be headed.
void check_grid_headings(int id, std::set<std::string>& problems) {
  Dialog_Model* d = Dialog_Of(id);
  if (!d) return;
  for (const Field_Model& f : d->fields) {
    if (f.spec.kind != Control::Grid) continue;
    auto* t = qobject_cast<QTableWidget*>(Qt_Field(id, f.spec.id));
    if (!t || !t->isVisible() || t->horizontalHeader()->isHidden()) continue;
    for (int c = 0; c < t->columnCount() && c < static_cast<int>(f.columns.size()); ++c) {
      if (t->isColumnHidden(c) || f.column_states[static_cast<std::size_t>(c)] != Field_State::Enabled) continue;
      const QTableWidgetItem* head = t->horizontalHeaderItem(c);
      if (!head || head->text().trimmed().isEmpty())
        problems.insert("field " + std::to_string(f.spec.id) + ": grid column " + std::to_string(c + 1) +
                        " has no heading");
    }
  }
}

void check_fields(int id, const Dialog_Spec& spec, std::set<std::string>& problems) {
  for (const Control_Spec& c : spec.controls) {
    // Controls without an id of their own (static labels) cannot be told apart.
    if (c.id == 0 || c.label.empty() || c.kind == Control::Page || c.kind == Control::Picture ||
        c.kind == Control::Picture_Button || c.kind == Control::Tab)
      continue;
    QWidget* w = Qt_Field(id, c.id);
    std::string cut;
    const std::string shown = shown_label(id, c, w, cut);
    const std::string field = "field " + std::to_string(c.id) + " \"" + c.label + "\"";
    if (shown != c.label)
      problems.insert(field + (shown.empty() ? ": no label shown" : ": shows \"" + shown + "\""));
    else if (!cut.empty())
      problems.insert(field + ": label " + cut);
  }
}

// A shown control that shows no text of its own and that neither a caption
// nor a row heading names (a bare field, a colour swatch alone).
void check_names(int id, std::set<std::string>& problems) {
  Dialog_Model* d = Dialog_Of(id);
  if (!d) return;
  for (const Field_Model& f : d->fields) {
    if (f.spec.id == 0 || !Needs_Name(f)) continue;
    QWidget* w = Qt_Field(id, f.spec.id);
    if (!w || !w->isVisible()) continue;
    if (Field_Heading(id, f.spec.id).empty())
      problems.insert("field " + std::to_string(f.spec.id) + ": no caption or row heading");
  }
}

void check_dialog(int id, Dialog_Check_Limits limits, std::vector<std::string>& out) {
  const Dialog_Spec* spec = Dialog_Description(id);
  if (!spec || !Dialog_Load(id)) return;
  Dialog_Show(Dialog_Mode::Modeless);
  QApplication::processEvents();
  QWidget* d = Qt_Dialog(id);
  const Dialog_Model* model = Dialog_Of(id);
  const bool placed = model && Lay_Out(*model).placed;
  std::set<std::string> problems;
  if (d) {
    // Each page of each tab control in turn: pages are laid out when shown.
    std::vector<std::pair<QTabWidget*, int>> pages{{nullptr, 0}};
    for (QTabWidget* t : d->findChildren<QTabWidget*>())
      for (int i = 0; i < t->count(); ++i) pages.push_back({t, i});
    int width = 0, height = 0;
    for (auto [tab, index] : pages) {
      if (tab) tab->setCurrentIndex(index);
      QApplication::processEvents();
      d->adjustSize();
      width = std::max(width, d->frameGeometry().width());
      height = std::max(height, d->frameGeometry().height());
      check_fields(id, *spec, problems);
      check_names(id, problems);
      check_cut_choices(d, placed, problems);
      check_grid_headings(id, problems);
    }
    if (width > limits.width || height > limits.height)
      problems.insert(std::to_string(width) + " x " + std::to_string(height) + " pixels, larger than " +
                      std::to_string(limits.width) + " x " + std::to_string(limits.height));
  } else {
    problems.insert("not shown");
  }
  for (const std::string& p : problems)
    out.push_back("dialog " + std::to_string(id) + " \"" + spec->title + "\": " + p);
  Dialog_Unload(id);
  QApplication::processEvents();
}

}  // namespace

std::vector<std::string> Check_Dialogs(const std::vector<int>& ids, Dialog_Check_Limits limits) {
  std::vector<std::string> out;
  for (int id : ids.empty() ? Declared_Dialogs() : ids) check_dialog(id, limits, out);
  return out;
}

}  // namespace guikit
