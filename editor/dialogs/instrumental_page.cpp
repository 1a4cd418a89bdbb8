#include "editor/dialogs/instrumental_page.h"

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;

enum : int { Group_Form = 1345, Grid_Main = 1415, Group_Thermal = 1050, Grid_Thermal = 1416 };

guikit::Control_Spec Coded_Grid(int id, std::vector<std::string> labels) {
  guikit::Control_Spec c = Control_Of(id, Control::Grid, "");
  for (const std::string& l : labels) {
    c.columns.push_back(guikit::Grid_Column{l, Column_Kind::Real, 14, "(f11.6)", {}});
    c.columns.push_back(guikit::Grid_Column{"", Column_Kind::Check, 3, "", {}});
  }
  c.rows = 1;
  return c;
}

void Define() {
  if (guikit::Dialog_Description(Instrumental_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Instrumental_Dialog_Id;
  d.title = "Intrumental Parameters";
  d.width = 510;
  d.height = 140;
  d.controls.push_back(Control_Of(Group_Form, Control::Group, "2Theta/T.O.F. / Energy"));
  guikit::Control_Spec main = Coded_Grid(Grid_Main, {"Zero", "Displacement", "Transparency", "Wavelength"});
  main.container = Group_Form;
  d.controls.push_back(main);
  d.controls.push_back(Control_Of(Group_Thermal, Control::Group, "T.O.F. (TOF vs D_Spacing -> Veldrake)"));
  guikit::Control_Spec thermal =
      Coded_Grid(Grid_Thermal, {"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal", "Centre Crossover", "Width Crossover"});
  thermal.container = Group_Thermal;
  d.controls.push_back(thermal);
  d.controls.push_back(Control_Of(1342, Control::Push_Button, "Refine All"));
  d.controls.push_back(Control_Of(1343, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

struct Cell {
  int grid, column, slot;  // slot 0: the bank angle (no code)
};

}  // namespace

void Instrumental_Page(Editor& ed, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  const int uni = p.Uni;
  const bool epithermal = uni == 1 && p.Npr == 10;
  const char* format = uni == 0 ? "(f11.6)" : "(f10.4)";
  Define();
  guikit::Dialog_Load(Instrumental_Dialog_Id);
  const std::string title = Refinement_Page_Title("", 0, pattern);
  guikit::Dialog_Title("Instrumental Parameters Refinement: " + title.substr(title.find("Pattern")));
  guikit::Dialog_Size(510, epithermal ? 140 : 70);
  std::vector<Cell> cells;
  if (uni == 0) {
    guikit::Put_Text(Group_Form, "2_Theta");
    cells = {{Grid_Main, 1, 1}, {Grid_Main, 3, 2}, {Grid_Main, 5, 3}, {Grid_Main, 7, 9}};
  } else if (uni == 1 || uni == 2) {
    const char* degrees = "2Theta(\xC2\xBA)";
    if (uni == 2) {
      guikit::Put_Text(Group_Form, "Energy");
      guikit::Grid_Label_Column(Grid_Main, 3, "Energy Pos.1");
      guikit::Grid_Label_Column(Grid_Main, 5, "Energy Pos.2");
    } else {
      guikit::Put_Text(Group_Form, epithermal ? "T.O.F. (TOF vs D_Spacing -> Veldrake)"
                                              : "T.O.F. (TOF vs D_Spacing -> quadratic)");
      guikit::Grid_Label_Column(Grid_Main, 1, epithermal ? "Zero-epithermal" : "Zero");
      guikit::Grid_Label_Column(Grid_Main, 3, epithermal ? "Dtt1-epithermal" : "Dtt1");
      guikit::Grid_Label_Column(Grid_Main, 5, epithermal ? "Dtt2 (not used)" : "Dtt2");
    }
    guikit::Grid_Label_Column(Grid_Main, 7, degrees);
    guikit::Grid_Cell_State(Grid_Main, 1, 8, guikit::Field_State::Read_Only);
    cells = {{Grid_Main, 1, 1}, {Grid_Main, 3, 2}, {Grid_Main, 5, 3}, {Grid_Main, 7, 0}};
    if (epithermal)
      for (int k = 0; k < 5; ++k) cells.push_back({Grid_Thermal, 2 * k + 1, 4 + k});
  }
  if (!epithermal) Enable({Grid_Thermal}, false);
  auto fmt = [&](const Cell& c) { return c.grid == Grid_Thermal ? "(f14.6)" : format; };
  for (const Cell& c : cells) {
    if (c.slot == 0) {
      Grid_Put_Coded_Value(c.grid, c.column, 1, p.Bank_Angle, "fixed", fmt(c));
      continue;
    }
    const engine::run::Param_Slot& s = p.Global[static_cast<std::size_t>(c.slot - 1)];
    Grid_Put_Coded_Value(c.grid, c.column, 1, s.value, Codeword_State(m, s.code), fmt(c));
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Instrumental_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Grid_Thermal) Grid_Toggle_Code(e, 2, "(f14.6)");
      if (e.values[0] == Grid_Main) Grid_Toggle_Code(e, 2, format);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case 1342:
      case 1343:
        for (const Cell& c : cells) {
          guikit::Info_Error();
          const double v = guikit::Grid_Get_Real(c.grid, 1, c.column);
          if (guikit::Info_Error() != guikit::Error_None) continue;
          Grid_Put_Coded_Value(c.grid, c.column, 1, v, e.values[0] == 1342 ? "refin" : "fixed", fmt(c));
        }
        break;
      case 9: Show_Help_Page(ed, uni != 0 ? "dialog_refpatinstrum2.htm" : "dialog_refpatinstrum.htm"); break;
      case 2: open = false; break;
      case 1: {
        // Read whole before anything is stored.
        std::vector<engine::run::Param_Slot> slots(cells.size());
        float bank = p.Bank_Angle;
        bool ok = true;
        for (std::size_t k = 0; k < cells.size(); ++k) {
          const Cell& c = cells[k];
          guikit::Info_Error();
          const float v = static_cast<float>(guikit::Grid_Get_Real(c.grid, 1, c.column));
          if (guikit::Info_Error() != guikit::Error_None) ok = false;
          if (c.slot == 0) {
            bank = v;
            continue;
          }
          slots[k] = p.Global[static_cast<std::size_t>(c.slot - 1)];
          slots[k].value = v;
          Grid_Read_Code(c.grid, c.column + 1, 1, slots[k].code);
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Instrumental_Dialog_Id);
          break;
        }
        for (std::size_t k = 0; k < cells.size(); ++k)
          if (cells[k].slot != 0) p.Global[static_cast<std::size_t>(cells[k].slot - 1)] = slots[k];
        if (uni == 1 || uni == 2) p.Bank_Angle = bank;
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Instrumental_Dialog_Id);
}

}  // namespace editor::dialogs
