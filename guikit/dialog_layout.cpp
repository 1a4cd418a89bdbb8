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
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const Field_Model& f = d.fields[i];
    if (f.spec.kind == Control::Page) continue;
    // A button with controls declared on its row heads that row instead.
    const bool heads_row = i + 1 < d.fields.size() && d.fields[i + 1].spec.same_row &&
                           d.fields[i + 1].spec.container == f.spec.container;
    if (own_button(f.spec) && !heads_row) {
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

const char* const Set_By_Program = "(written by the program)";

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The text a control shows of itself that can head a row; "" for none.
std::string own_text(const Field_Model& f) {
  switch (f.spec.kind) {
    case Control::Label:
    case Control::Check:
    case Control::Radio:
    case Control::Push_Button:
    case Control::Group:
      return blank(f.text) ? std::string() : f.text;
    default:
      return {};
  }
}

std::string cell_text(Dialog_Model& d, const Layout_Cell& c) {
  if (c.field == 0) return blank(c.caption) ? std::string() : c.caption;
  const Field_Model* f = d.field(c.field);
  return f ? own_text(*f) : std::string();
}

std::string laid_out_heading(Dialog_Model& d, const Dialog_Layout& layout, const Field_Model& f) {
  for (const auto& [container, rows] : layout.rows)
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& cells = rows[r].cells;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].field != f.spec.id) continue;
        if (i > 0) {
          if (std::string t = cell_text(d, cells[0]); !t.empty()) return t;
          const Field_Model* lead = d.field(cells[i - 1].field);
          if (lead && lead->spec.kind == Control::Label && !own_text(*lead).empty()) return own_text(*lead);
          // A Label declared empty right before the field is its caption
          // that the program writes (a prompt that changes with the task).
          if (lead && lead->spec.kind == Control::Label && lead->spec.label.empty()) return Set_By_Program;
        }
        if (i == 0 && r > 0 && Caption_Above(f.spec.kind) && rows[r - 1].cells.size() == 1)
          return cell_text(d, rows[r - 1].cells[0]);
        return {};
      }
    }
  return {};
}

// In a placed dialog: the controls of the field's container on its line,
// left of it, and a label right above it.
std::string placed_heading(Dialog_Model& d, const Field_Model& f) {
  const Control_Spec& s = f.spec;
  const int middle = s.y + s.height / 2;
  const Field_Model *first = nullptr, *left = nullptr, *above = nullptr;
  for (const Field_Model& o : d.fields) {
    const Control_Spec& c = o.spec;
    if (&o == &f || c.container != s.container || c.kind == Control::Group || c.kind == Control::Page) continue;
    const bool overlaps_across = c.x < s.x + s.width && s.x < c.x + c.width;
    if (c.y <= middle && middle < c.y + c.height && c.x + c.width <= s.x + 2) {
      if (!first || c.x < first->spec.x) first = &o;
      if (!left || c.x > left->spec.x) left = &o;
    } else if (overlaps_across && c.y + c.height <= s.y + 2 && c.y + c.height >= s.y - 12 &&
               c.kind == Control::Label) {
      if (!above || c.y > above->spec.y) above = &o;
    }
  }
  if (first && !own_text(*first).empty()) return own_text(*first);
  if (left && left->spec.kind == Control::Label && !own_text(*left).empty()) return own_text(*left);
  if (above && !own_text(*above).empty()) return own_text(*above);
  return {};
}

}  // namespace

bool Needs_Name(const Field_Model& f) {
  // A swatch is declared as a box of blanks; a Label declared empty is a text
  // the program fills (a version, a message), which names itself.
  if (f.spec.kind == Control::Label) return !f.spec.label.empty() && blank(f.spec.label) && blank(f.text);
  switch (f.spec.kind) {
    case Control::Grid:
    case Control::Tree:
    case Control::Text_Block:
    case Control::Progress:
      return false;
    default:
      return Takes_Caption(f.spec.kind);
  }
}

std::string Field_Heading(int dialog, int field) {
  Dialog_Model* d = Dialog_Of(dialog);
  const Field_Model* f = d ? d->field(field) : nullptr;
  if (!f) return {};
  if (Takes_Caption(f->spec.kind))
    if (std::string caption = Field_Caption(dialog, field); !blank(caption)) return caption;
  const Dialog_Layout layout = Lay_Out(*d);
  std::string heading = layout.placed ? placed_heading(*d, *f) : laid_out_heading(*d, layout, *f);
  if (!heading.empty()) return heading;
  // A titled group box or tab page names its one bare field, and the field
  // that opens its first row, right under the title.
  const Field_Model* group = d->field(f->spec.container);
  if (!group || (group->spec.kind != Control::Group && group->spec.kind != Control::Page)) return {};
  const std::string title = group->spec.kind == Control::Page ? group->spec.label : own_text(*group);
  if (blank(title)) return {};
  const Field_Model* first = nullptr;
  int bare = 0;
  for (const Field_Model& o : d->fields)
    if (o.spec.container == group->spec.id) {
      if (!first) first = &o;
      if (Needs_Name(o) && o.state != Field_State::Hidden) ++bare;
    }
  auto rows = layout.rows.find(group->spec.id);
  if (!layout.placed && rows != layout.rows.end() && !rows->second.empty() && !rows->second[0].cells.empty())
    first = d->field(rows->second[0].cells[0].field);
  return bare == 1 || first == f ? title : std::string();
}

}  // namespace guikit
