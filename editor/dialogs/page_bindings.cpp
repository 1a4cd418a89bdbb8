#include "editor/dialogs/page_bindings.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "guikit/dialogs.h"
#include "guikit/format.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

bool In_Grid(const Field_Binding& b) { return b.row > 0; }

std::string Shown_Text(const Field_Binding& b) {
  return In_Grid(b) ? guikit::Grid_Get_Text(b.field, b.row, b.column) : guikit::Get_Text(b.field);
}

// The number of a field, or the model's own value when the field still
// shows it as it was loaded (a value held with more digits than the format
// shows is not rounded by an OK); false when the field holds no number.
bool Read_Number(const Field_Binding& b, float& value) {
  const std::string shown = guikit::Trim_Left(Shown_Text(b));
  const std::string loaded = guikit::Trim_Left(guikit::Format_Real(value, b.format));
  if (shown.substr(0, shown.find_last_not_of(' ') + 1) == loaded.substr(0, loaded.find_last_not_of(' ') + 1))
    return true;
  guikit::Info_Error();
  const double v = In_Grid(b) ? guikit::Grid_Get_Real(b.field, b.row, b.column) : guikit::Get_Real(b.field);
  if (guikit::Info_Error() != guikit::Error_None) return false;
  value = static_cast<float>(v);
  return true;
}

void Put_Real(const Field_Binding& b, double value) {
  if (In_Grid(b))
    guikit::Grid_Put_Real(b.field, b.row, b.column, value, b.format);
  else
    guikit::Put_Real(b.field, value, b.format);
}

}  // namespace

Page_Records Take_Records(const engine::run::PCR_Model& m, int phase, int pattern) {
  Page_Records r;
  r.phase = phase;
  r.pattern = pattern;
  r.p = m.pattern(pattern);
  if (phase > 0) {
    r.ph = m.phase(phase);
    r.pp = m.phase_pattern(phase, pattern);
  }
  return r;
}

void Put_Back(engine::run::PCR_Model& m, Page_Records&& r) {
  m.pattern(r.pattern) = std::move(r.p);
  if (r.phase > 0) {
    m.phase(r.phase) = std::move(r.ph);
    m.phase_pattern(r.phase, r.pattern) = std::move(r.pp);
  }
}

Field_Binding Phase_Slot_Cell(int grid, int row, int column, int number, std::string format) {
  return {grid, row, column, std::move(format), [number](Page_Records& r) { return Place{&r.pp.slot_at(number)}; }};
}

Field_Binding Pattern_Slot_Cell(int grid, int row, int column, int number, std::string format) {
  return {grid, row, column, std::move(format),
          [number](Page_Records& r) { return Place{&r.p.Global[static_cast<std::size_t>(number - 1)]}; }};
}

void Load_Fields(const engine::run::PCR_Model& m, const Bindings& fields, Page_Records& r) {
  for (const Field_Binding& b : fields) {
    const Place p = b.place(r);
    if (p.slot) {
      Grid_Put_Coded_Value(b.field, b.column, b.row, p.slot->value, Codeword_State(m, p.slot->code), b.format);
    } else if (p.real && (p.code || p.fixed_box)) {
      Grid_Put_Coded_Value(b.field, b.column, b.row, *p.real, p.code ? Codeword_State(m, *p.code) : "fixed",
                           b.format);
    } else if (p.real && p.whole) {
      const long v = std::lround(*p.real);
      In_Grid(b) ? guikit::Grid_Put_Integer(b.field, b.row, b.column, v) : guikit::Put_Integer(b.field, v);
    } else if (p.real) {
      Put_Real(b, *p.real);
    } else if (p.integer) {
      if (In_Grid(b))
        guikit::Grid_Put_Integer(b.field, b.row, b.column, *p.integer);
      else
        guikit::Put_Integer(b.field, *p.integer);
    } else if (p.text) {
      if (In_Grid(b))
        guikit::Grid_Put_Text(b.field, b.row, b.column, *p.text);
      else
        guikit::Put_Text(b.field, *p.text);
    }
  }
}

void Name_Failure(Bindings& fields, std::size_t first, const std::string& message) {
  for (std::size_t k = first; k < fields.size(); ++k) fields[k].message = message;
}

std::string Store_Fields(const Bindings& fields, Page_Records& r) {
  std::string failure;
  for (const Field_Binding& b : fields) {
    const Place p = b.place(r);
    bool ok = true;
    if (p.slot) {
      ok = Read_Number(b, p.slot->value);
      Grid_Read_Code(b.field, b.column + 1, b.row, p.slot->code);
    } else if (p.real && !p.whole) {
      ok = Read_Number(b, *p.real);
      if (p.code) Grid_Read_Code(b.field, b.column + 1, b.row, *p.code);
    } else if (p.integer || p.real) {
      guikit::Info_Error();
      const long v = In_Grid(b) ? guikit::Grid_Get_Integer(b.field, b.row, b.column) : guikit::Get_Integer(b.field);
      ok = guikit::Info_Error() == guikit::Error_None;
      if (ok && p.integer) *p.integer = static_cast<int>(v);
      if (ok && p.real && std::lround(*p.real) != v) *p.real = static_cast<float>(v);
    } else if (p.text) {
      std::string t = Shown_Text(b);
      if (p.text_width > 0 && t.size() > p.text_width) t.resize(p.text_width);
      *p.text = std::move(t);
    }
    if (!ok && failure.empty()) failure = b.message.empty() ? "Some fields are undefined" : b.message;
  }
  return failure;
}

std::string Store_Page(engine::run::PCR_Model& m, int phase, int pattern, const Bindings& fields,
                       const std::function<std::string(Page_Records&)>& more) {
  Page_Records copy = Take_Records(m, phase, pattern);
  std::string failure = Store_Fields(fields, copy);
  if (failure.empty() && more) failure = more(copy);
  if (failure.empty()) Put_Back(m, std::move(copy));
  return failure;
}

void Rewrite_Fields(const Bindings& fields, bool refine) {
  for (const Field_Binding& b : fields) {
    if (!In_Grid(b) || !Enabled(b.field)) continue;
    Page_Records probe;
    const Place p = b.place(probe);
    if (!p.slot && !p.code) continue;
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(b.field, b.row, b.column);
    if (guikit::Info_Error() != guikit::Error_None) continue;
    Grid_Put_Coded_Value(b.field, b.column, b.row, v, refine ? "refin" : "fixed", b.format);
  }
}

void Run_Page(Editor& ed, const Page_Events& page) {
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != page.dialog) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (page.changed) page.changed(e);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case 9: Show_Help_Page(ed, page.help_page); break;
      case 2: open = false; break;
      case 1: {
        const std::string failure = page.store ? page.store() : std::string();
        if (failure.empty()) {
          open = false;
          break;
        }
        orbelin::messages::Error_Message_Box(failure);
        guikit::Dialog_Select(page.dialog);
        break;
      }
      default:
        if (page.button) page.button(e.values[0]);
        break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(page.dialog);
}

}  // namespace editor::dialogs
