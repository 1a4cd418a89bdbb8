#include "guikit/dialog_layout.h"

namespace guikit {

bool Takes_Caption(Control k) {
  switch (k) {
    case Control::Text:
    case Control::Text_Block:
    case Control::Integer:
    case Control::Real:
    case Control::Spin:
    case Control::Real_Spin:
    case Control::Drop_Down:
    case Control::List:
    case Control::Trackbar:
    case Control::Progress:
    case Control::Grid:
    case Control::Tree:
      return true;
    default:
      return false;
  }
}

bool Caption_Above(Control k) {
  return k == Control::List || k == Control::Text_Block || k == Control::Grid || k == Control::Tree;
}

namespace {

bool own_button(const Control_Spec& s) {
  return (s.kind == Control::Push_Button || s.kind == Control::Picture_Button) && s.container == 0 &&
         !s.same_row;
}

// The rows of one container as they are being filled.
struct Filling {
  std::vector<Layout_Row> rows{};
  bool label_pending = false;  // the last row holds a lone Label control
};

void place(Filling& box, const Field_Model& f) {
  const Control_Spec& s = f.spec;
  const bool joins_label = box.label_pending && Takes_Caption(s.kind) && !Caption_Above(s.kind);
  const bool new_row = box.rows.empty() || !(s.same_row || joins_label);
  if (Takes_Caption(s.kind) && !s.label.empty() && Caption_Above(s.kind)) {
    box.rows.push_back({{{0, s.label, s.id}}});
    box.rows.push_back({});
  } else if (new_row) {
    box.rows.push_back({});
  }
  Layout_Row& row = box.rows.back();
  if (Takes_Caption(s.kind) && !s.label.empty() && !Caption_Above(s.kind))
    row.cells.push_back({0, s.label, s.id});
  row.cells.push_back({s.id, {}, 0});
  box.label_pending = s.kind == Control::Label;
}

}  // namespace

Dialog_Layout Lay_Out(const Dialog_Model& d) {
  Dialog_Layout out;
  out.placed = !d.fields.empty();
  for (const auto& f : d.fields)
    if (f.spec.width <= 0) out.placed = false;
  if (out.placed) return out;
  std::map<int, Filling> boxes;
  boxes[0];
  for (const auto& f : d.fields)
    if (f.spec.kind == Control::Group || f.spec.kind == Control::Page) boxes[f.spec.id];
  for (const auto& f : d.fields) {
    if (f.spec.kind == Control::Page) continue;
    if (own_button(f.spec)) {
      out.buttons.push_back(f.spec.id);
      continue;
    }
    auto box = boxes.find(f.spec.container);
    place(box == boxes.end() ? boxes[0] : box->second, f);
  }
  for (auto& [id, box] : boxes) out.rows[id] = std::move(box.rows);
  return out;
}

std::string Field_Caption(int dialog, int field) {
  Dialog_Model* d = Dialog_Of(dialog);
  Field_Model* f = d ? d->field(field) : nullptr;
  if (!f) return {};
  if (!Takes_Caption(f->spec.kind)) {
    if (f->spec.kind == Control::Page) return f->spec.label;
    return f->text;
  }
  const Dialog_Layout layout = Lay_Out(*d);
  for (const auto& [container, rows] : layout.rows)
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Layout_Row& row = rows[r];
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Layout_Cell& c = row.cells[i];
        if (c.field == 0 && c.caption_of == field) return c.caption;
        if (c.field != field) continue;
        // A Label control opening the row (or alone on the row above a tall
        // field) captions the field.
        const Layout_Cell* lead = nullptr;
        if (i >= 1)
          lead = &row.cells[i - 1];
        else if (r > 0 && Caption_Above(f->spec.kind) && rows[r - 1].cells.size() == 1)
          lead = &rows[r - 1].cells[0];
        const Field_Model* first = lead && lead->field != 0 ? d->field(lead->field) : nullptr;
        if (first && first->spec.kind == Control::Label) return first->text;
        return {};
      }
    }
  return {};
}

}  // namespace guikit
