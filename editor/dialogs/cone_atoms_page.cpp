/*
 * Edits the atoms of one phase in two grids that share their rows, one row per atom. The cells are
 * loaded and stored through the same bindings, built by Cone_Rows, so both directions agree on
 * which cell belongs to which slot. In between, the handlers change only what the dialog shows,
 * and the spin box decides how many rows are shown, rewritten and stored.
 */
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

using namespace cone_atoms;
const char* const Format = "(f10.5)";

// Returns at once when the dialog is already described, so it can be called on every opening.
void Define() {
  if (guikit::Dialog_Description(Cone_Atoms_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Cone_Atoms_Dialog_Id;
  d.title = "Atoms Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Group_List, Control::Group, "List of Atoms"));
  c.push_back(Spin_Of(Spin_Count, "Number of Atoms:", 0, Max_Page_Atoms, Group_List));
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "", Group_List);
  // These two plain columns push the first coded value of this grid to column 3, while the cone
  // grid starts at column 1. The bindings and the button handlers rely on these numbers.
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("NTyp", Column_Kind::Text, 4)};
  Add_Coded_Columns(atoms, Position_Columns(), Format);
  c.push_back(atoms);
  guikit::Control_Spec cone = Control_Of(Grid_Cone, Control::Grid, "", Group_List);
  Add_Coded_Columns(cone, engine::model::atom_forms::Cone_Columns, Format);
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
    // With no atoms the grids are only disabled and keep their rows; they are not resized to zero.
    if (n == 0) continue;
    guikit::Grid_Rows(g, n);
    for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(g, r, Atom_Row_Label(r));
  }
}

// The fields of the atom rows 1..rows: label, type and the five coded
// values of the atom grid, the five of the cone grid (slots 6 to 10).
Bindings Cone_Rows(int rows) {
  Bindings b;
  for (int i = 1; i <= rows; ++i) {
    Append(b, Atom_Name_Cells(Grid_Atoms, i, i));
    for (int k = 0; k < 5; ++k) {
      // Each value is followed by its code, hence the step of two: for k = 4 the value is in
      // column 11 here and in column 9 of the cone grid.
      b.push_back(Atom_Slot_Cell(Grid_Atoms, i, 3 + 2 * k, i, engine::model::Field_Column(Position_Columns()[static_cast<std::size_t>(k)]), Format));
      b.push_back(Atom_Slot_Cell(Grid_Cone, i, 1 + 2 * k, i, engine::model::Field_Column(engine::model::atom_forms::Cone_Columns[k]), Format));
    }
  }
  Name_Failure(b, 0, "Some Cells are undefined");
  return b;
}

}  // namespace

// Capped like the page itself, so atoms beyond Max_Page_Atoms get no fields.
Bindings Cone_Atoms_Fields(const engine::model::PCR_Model& m, int phase) {
  return Cone_Rows(std::min(m.phase(phase).Nat, Max_Page_Atoms));
}

void Cone_Atoms_Page(Editor& ed, int& phase) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph) return;
  // A copy, because phase refers to the caller's variable and the handlers need one fixed number
  // while the page runs.
  const int p = phase;
  Define();
  guikit::Dialog_Load(Cone_Atoms_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Page_Atoms);
  guikit::Dialog_Title("Atoms Information: Phase " + std::to_string(p));
  const int loaded = std::min(m.phase(p).Nat, Max_Page_Atoms);
  guikit::Put_Integer(Spin_Count, loaded);
  // The rows must exist before Load_Fields fills their cells.
  Rows(loaded);
  Page_Records r = Take_Atoms(m, p);
  Load_Fields(m, Cone_Rows(loaded), r);
  // Limits whatever the spin box holds to the range of the page: -3 counts as 0. The bounds are
  // long to match Get_Integer, as std::clamp needs one type.
  auto count = []() { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})); };
  Page_Events page;
  page.dialog = Cone_Atoms_Dialog_Id;
  page.help_page = "dialog_refphaatm4.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == Spin_Count)
      Rows(count());
    else if (e.values[0] == e.values[1])
      Grid_Toggle_Code(e, 2, Format);
  };
  page.button = [&](int button) {
    const int n = count();
    switch (button) {
      case Button_Positions: Rewrite_Columns(Grid_Atoms, n, {3, 5, 7}, true, Format); break;
      case Button_Biso: Rewrite_Columns(Grid_Atoms, n, {9}, true, Format); break;
      case Button_Fix:
        Rewrite_Columns(Grid_Atoms, n, {3, 5, 7, 9, 11}, false, Format);
        // Fix All also covers column 11, the fifth value, which neither refine button touches, and
        // then the five pairs of the cone grid.
        Rewrite_Value_Pairs(Grid_Cone, n, 5, false, Format);
        break;
      default: break;
    }
  };
  // The atoms are read into a copy of the phase and stored together: an
  // unreadable cell changes nothing and the page stays open for the
  // correction.
  page.store = [&] {
    const int n = count();
    Page_Records copy = Take_Atoms(m, p);
    // The copy must have n atoms before the bindings for rows 1 to n are applied: going from 12 to
    // 10 drops the last two, going to 14 appends two default ones.
    copy.atoms.resize(static_cast<std::size_t>(n));
    return Store_Records(m, std::move(copy), Cone_Rows(n));
  };
  // The handlers refer to locals of this function, so they must not be kept after it returns.
  Run_Page(ed, page);
}

void Define_Cone_Atoms_Dialog() {
  Define();
}

}  // namespace editor::dialogs
