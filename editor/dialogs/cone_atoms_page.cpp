#include "editor/dialogs/cone_atoms_page.h"

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

enum : int {
  Group_List = 1640,
  Spin_Count = 1641,
  Grid_Atoms = 1642,
  Grid_Cone = 1643,
  Button_Positions = 1644,
  Button_Biso = 1645,
  Button_Fix = 1646,
};
const char* const Format = "(f10.5)";

void Define() {
  if (guikit::Dialog_Description(Cone_Atoms_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Cone_Atoms_Dialog_Id;
  d.title = "Atoms Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Group_List, Control::Group, "List of Atoms"));
  c.push_back(Spin_Of(Spin_Count, "Number of Atoms:", 0, Max_Page_Atoms, Group_List));
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "", Group_List);
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("NTyp", Column_Kind::Text, 4)};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) {
    atoms.columns.push_back(Col(h, Column_Kind::Real, 10, Format));
    atoms.columns.push_back(Col("", Column_Kind::Check, 3));
  }
  c.push_back(atoms);
  guikit::Control_Spec cone = Control_Of(Grid_Cone, Control::Grid, "", Group_List);
  for (const char* h : {"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"}) {
    cone.columns.push_back(Col(h, Column_Kind::Real, 10, Format));
    cone.columns.push_back(Col("", Column_Kind::Check, 3));
  }
  c.push_back(cone);
  c.push_back(Control_Of(Button_Positions, Control::Push_Button, "Refine Positions"));
  c.push_back(Control_Of(Button_Biso, Control::Push_Button, "Refine B_iso"));
  c.push_back(Control_Of(Button_Fix, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// Both grids get n rows labelled by atom; cells keep their contents by row.
void Rows(int n) {
  for (int g : {Grid_Atoms, Grid_Cone}) {
    Enable({g}, n > 0);
    if (n == 0) continue;
    guikit::Grid_Rows(g, n);
    for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(g, r, Atom_Row_Label(r));
  }
}

}  // namespace

void Cone_Atoms_Page(Editor& ed, int& phase) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph) return;
  const int p = phase;
  const int s = m.atoms_before(p);
  Define();
  guikit::Dialog_Load(Cone_Atoms_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Page_Atoms);
  guikit::Dialog_Title("Atoms Information: Phase " + std::to_string(p));
  int loaded = std::min(m.phase(p).Nat, Max_Page_Atoms);
  guikit::Put_Integer(Spin_Count, loaded);
  Rows(loaded);
  for (int i = 1; i <= loaded; ++i) {
    const engine::run::Atom_Record& a = m.atom(s + i);
    guikit::Grid_Put_Text(Grid_Atoms, i, 1, Trim(a.Label));
    guikit::Grid_Put_Text(Grid_Atoms, i, 2, Trim(a.Typ));
    for (int k = 0; k < 5; ++k) {
      const engine::run::Param_Slot& pos = a.slot_at(k + 1);
      Grid_Put_Coded_Value(Grid_Atoms, 3 + 2 * k, i, pos.value, Codeword_State(m, pos.code), Format);
      const engine::run::Param_Slot& mag = a.slot_at(k + 6);
      Grid_Put_Coded_Value(Grid_Cone, 1 + 2 * k, i, mag.value, Codeword_State(m, mag.code), Format);
    }
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  auto count = []() { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})); };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Cone_Atoms_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Spin_Count)
        Rows(count());
      else if (e.values[0] == e.values[1])
        Grid_Toggle_Code(e, 2, Format);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    const int n = count();
    switch (e.values[0]) {
      case Button_Positions:
        Rewrite_Columns(Grid_Atoms, n, {3, 5, 7}, true, Format);
        break;
      case Button_Biso:
        Rewrite_Columns(Grid_Atoms, n, {9}, true, Format);
        break;
      case Button_Fix:
        Rewrite_Columns(Grid_Atoms, n, {3, 5, 7, 9, 11}, false, Format);
        Rewrite_Value_Pairs(Grid_Cone, n, 5, false, Format);
        break;
      case 9: Show_Help_Page(ed, "dialog_refphaatm4.htm"); break;
      case 2: open = false; break;
      case 1: {
        // The atoms are built apart and stored together: an unreadable cell
        // changes nothing and the page stays open for the correction.
        const int nat = m.phase(p).Nat;
        std::vector<engine::run::Atom_Record> atoms(static_cast<std::size_t>(n));
        bool ok = true;
        for (int i = 1; i <= n; ++i) {
          engine::run::Atom_Record& a = atoms[static_cast<std::size_t>(i - 1)];
          if (i <= nat) a = m.atom(s + i);
          a.Label = std::string(Trim(guikit::Grid_Get_Text(Grid_Atoms, i, 1))).substr(0, 6);
          a.Typ = std::string(Trim(guikit::Grid_Get_Text(Grid_Atoms, i, 2))).substr(0, 4);
          for (int k = 0; k < 5; ++k) {
            ok = Read_Coded_Slot(Grid_Atoms, i, 3 + 2 * k, a.slot_at(k + 1)) && ok;
            ok = Read_Coded_Slot(Grid_Cone, i, 1 + 2 * k, a.slot_at(k + 6)) && ok;
          }
        }
        open = !Store_Phase_Atoms(m, p, std::move(atoms), ok, "Some Cells are undefined", Cone_Atoms_Dialog_Id);
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Cone_Atoms_Dialog_Id);
}

void Define_Cone_Atoms_Dialog() {
  Define();
}

}  // namespace editor::dialogs
