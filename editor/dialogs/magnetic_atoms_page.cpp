/*
 * Shows and stores the atoms of one magnetic phase in three grids in which row i is atom i.
 * Whether the phase uses basis functions is looked up once on opening and fixes the layout: which
 * atom value stands in which grid column. Magnetic_Rows turns that layout into bindings between
 * cells and atom fields, and the same bindings fill the grids and read them back. Buttons and
 * changes of the count touch only the grids; the model changes when the page is stored.
 */
#include "editor/dialogs/magnetic_atoms_page.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace magnetic_atoms;
// The one format for the coded values, both when cells are filled and when a button rewrites them.
const char* const Format = "(f10.5)";

// Declares the dialog once; later calls find its description and return. The moment grid is
// declared with the Cartesian headings, and Headings changes what the phase at hand needs
// otherwise.
void Define() {
  if (guikit::Dialog_Description(Magnetic_Atoms_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Magnetic_Atoms_Dialog_Id;
  d.title = "Atoms Information";
  auto& c = d.controls;
  c.push_back(Spin_Of(Spin_Count, "Number of Atoms:", 0, Max_Page_Atoms));
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "");
  // These four columns come before the coded ones, so the first coded value of the atom grid is in
  // column 5. Magnetic_Rows and the buttons count on that.
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("Ntyp", Column_Kind::Text, 4),
                   Col("Mag. Rot.", Column_Kind::Integer, 4, "(I3)"), Col("Prog. Vec.", Column_Kind::Integer, 4, "(I3)")};
  Add_Coded_Columns(atoms, Position_Columns(), Format);
  c.push_back(atoms);
  c.push_back(Control_Of(Label_Moments, Control::Label, "Magnetic Parameters"));
  guikit::Control_Spec moments = Control_Of(Grid_Moments, Control::Grid, "");
  Add_Coded_Columns(moments, engine::model::atom_forms::Cartesian_Columns, Format);
  c.push_back(moments);
  c.push_back(Control_Of(Label_Other, Control::Label, "Other Parameters"));
  guikit::Control_Spec other = Control_Of(Grid_Other, Control::Grid, "");
  // Headed as the basis functions' layout, its widest (the page heads them
  // again for the phase it shows): the nine coefficients and the phase.
  namespace forms = engine::model::atom_forms;
  // Pair k has its value in column 2k+1 and its refine box in column 2k+2. The phase, k = 9, is
  // therefore in columns 19 and 20.
  for (int k = 0; k < 10; ++k) {
    const engine::model::Line_Field& head = k < 9 ? forms::Basis_Columns[k] : forms::Cartesian_Columns[6];
    other.columns.push_back(Col(std::string(head.heading()), Column_Kind::Real, 10, Format));
    other.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  c.push_back(other);
  c.push_back(Control_Of(Button_Positions, Control::Push_Button, "Refine Positions"));
  c.push_back(Control_Of(Button_Biso, Control::Push_Button, "Refine B_iso"));
  c.push_back(Control_Of(Button_Fix, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// The atom columns of the moment and other grids, by the atom line's table:
// the moment's seven columns (Cartesian or spherical, the same places), the
// first three betas; or the coefficients of the basis functions and the
// moment's phase.
using Column_Names = std::vector<engine::model::Line_Field>;
Column_Names Moment_Columns(int jbt) {
  namespace f = engine::model::atom_forms;
  // A negative Jbt selects the spherical form. Only the headings differ; the atom places are the
  // same.
  if (jbt < 0) return {std::begin(f::Spherical_Columns), std::end(f::Spherical_Columns)};
  return {std::begin(f::Cartesian_Columns), std::end(f::Cartesian_Columns)};
}
Column_Names Other_Columns(bool basis) {
  namespace f = engine::model::atom_forms;
  if (!basis) return {Beta_Columns().begin(), Beta_Columns().begin() + 3};
  Column_Names c(std::begin(f::Basis_Columns), std::end(f::Basis_Columns));
  c.push_back(f::Cartesian_Columns[6]);
  return c;
}

// The places of the value columns of the moment and other grids.
struct Layout {
  std::vector<std::pair<int, engine::model::Atom_Column>> moments;  // (grid column, atom column)
  std::vector<std::pair<int, engine::model::Atom_Column>> other;
};
// A value's column is worked out from the number of entries already there: 0 entries give column
// 1, 1 give column 3, and the seventh moment value gets column 13. With basis functions the moment
// list stays empty, so no moment cell is bound, filled or read. Moment_Columns(0) serves both
// forms of the moment, as their places agree.
Layout Layout_Of(bool basis) {
  Layout l;
  if (!basis)
    for (const engine::model::Line_Field& c : Moment_Columns(0))
      l.moments.push_back({2 * static_cast<int>(l.moments.size()) + 1, engine::model::Field_Column(c)});
  for (const engine::model::Line_Field& c : Other_Columns(basis))
    l.other.push_back({2 * static_cast<int>(l.other.size()) + 1, engine::model::Field_Column(c)});
  return l;
}

// Names the value columns only, 1, 3, 5 and so on; the refine boxes between them keep their
// heading.
void Label_Columns(int grid, const Column_Names& columns) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    guikit::Grid_Label_Column(grid, 2 * static_cast<int>(k) + 1, std::string(columns[k].heading()));
}

void Headings(bool basis, int jbt) {
  if (basis) {
    // The moment grid is left without a title here, since the page disables it for basis
    // functions.
    Label_Columns(Grid_Other, Other_Columns(true));
    guikit::Put_Text(Label_Other, "Basis Functions Coefficients");
    guikit::Put_Text(Label_Moments, "");
    return;
  }
  // Nothing to do for a Cartesian phase, whose headings are the declared ones.
  if (jbt < 0) Label_Columns(Grid_Moments, Moment_Columns(jbt));
  Label_Columns(Grid_Other, Other_Columns(false));
  // The three betas use columns 1 to 6 of a grid made for ten pairs. The seven pairs left, columns
  // 7 to 20, lose their heading and cannot be edited.
  for (int k = 3; k < 10; ++k) guikit::Grid_Label_Column(Grid_Other, 2 * k + 1, " ");
  for (int c = 7; c <= 20; ++c) guikit::Grid_Column_State(Grid_Other, c, guikit::Field_State::Read_Only);
}

// Sizes and labels the grids for n atoms. The moment grid is passed over with basis functions,
// because enabling it here would undo the page's own disabling.
void Rows(int n, bool basis) {
  for (int g : {Grid_Atoms, Grid_Moments, Grid_Other}) {
    if (g == Grid_Moments && basis) continue;
    Enable({g}, n > 0);
    guikit::Grid_Rows(g, n);
    for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(g, r, Atom_Row_Label(r));
  }
}

// The fields of the atom rows 1..rows: label, type, magnetic matrix,
// vector and the five coded values of the atom grid, and the coded values
// of the moment and other grids.
Bindings Magnetic_Rows(int rows, const Layout& layout) {
  using A = engine::model::Atom_Record;
  Bindings b;
  for (int i = 1; i <= rows; ++i) {
    Append(b, Atom_Name_Cells(Grid_Atoms, i, i));
    b.push_back(Atom_Integer_Cell(Grid_Atoms, i, 3, i, &A::Mag));
    b.push_back(Atom_Integer_Cell(Grid_Atoms, i, 4, i, &A::Vek));
    // The five coded values go to columns 5, 7, 9, 11 and 13, each with its refine box to the
    // right.
    for (std::size_t k = 0; k < Position_Columns().size(); ++k)
      b.push_back(Atom_Slot_Cell(Grid_Atoms, i, 5 + 2 * static_cast<int>(k), i, engine::model::Field_Column(Position_Columns()[k]), Format));
    for (const auto& [column, slot] : layout.moments) b.push_back(Atom_Slot_Cell(Grid_Moments, i, column, i, slot, Format));
    for (const auto& [column, slot] : layout.other) b.push_back(Atom_Slot_Cell(Grid_Other, i, column, i, slot, Format));
  }
  // An empty or unreadable cell stops the store with this message, and the atoms stay as they
  // were.
  Name_Failure(b, 0, "Some Cells are undefined");
  return b;
}

}  // namespace

// Uses the same layout and the same limit on rows as the page, so the fields listed here are those
// the page binds on opening.
Bindings Magnetic_Atoms_Fields(const engine::model::PCR_Model& m, int phase) {
  return Magnetic_Rows(std::min(m.phase(phase).Nat, Max_Page_Atoms), Layout_Of(m.phase(phase).Isy == engine::model::isy::Basis_Functions));
}

void Magnetic_Atoms_Page(Editor& ed, int& phase) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // A phase number outside 1..Nph opens no dialog and changes nothing.
  if (phase < 1 || phase > m.Nph) return;
  const int p = phase;
  const engine::model::Phase_Record& ph = m.phase(p);
  const bool basis = ph.Isy == engine::model::isy::Basis_Functions;
  const Layout layout = Layout_Of(basis);
  Define();
  guikit::Dialog_Load(Magnetic_Atoms_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Page_Atoms);
  guikit::Dialog_Title("Atoms Information: Phase " + std::to_string(p));
  const int nat = std::min(ph.Nat, Max_Page_Atoms);
  guikit::Put_Integer(Spin_Count, nat);
  Headings(basis, ph.Jbt);
  if (basis) Enable({Grid_Moments}, false);
  if (nat == 0) {
    Enable({Grid_Atoms, Grid_Moments, Grid_Other}, false);
  } else {
    Rows(nat, basis);
    Page_Records r = Take_Atoms(m, p);
    Load_Fields(m, Magnetic_Rows(nat, layout), r);
  }
  // The number typed is held within 0 and Max_Page_Atoms on each use, so rows and atoms are never
  // counted beyond what the grids are made for.
  auto count = []() { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})); };
  Page_Events page;
  page.dialog = Magnetic_Atoms_Dialog_Id;
  page.help_page = "dialog_refphaatm2.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == Spin_Count) {
      const int n = count();
      // With no atoms the grids are only disabled; Rows sizes and enables them again at the next
      // count above zero.
      if (n == 0)
        Enable({Grid_Atoms, Grid_Moments, Grid_Other}, false);
      else
        Rows(n, basis);
    } else if (e.values[0] == e.values[1]) {
      Grid_Toggle_Code(e, 2, Format);
    }
  };
  page.button = [&](int button) {
    const int n = count();
    switch (button) {
      // Columns 5, 7 and 9 are the three coordinates and 11 is B; the true asks for a refined
      // value. Fix All below passes false and also covers column 13, the occupancy.
      case Button_Positions: Rewrite_Columns(Grid_Atoms, n, {5, 7, 9}, true, Format); break;
      case Button_Biso: Rewrite_Columns(Grid_Atoms, n, {11}, true, Format); break;
      case Button_Fix:
        for (int r = 1; r <= n; ++r) {
          for (int c : {5, 7, 9, 11, 13}) Rewrite_Coded(Grid_Atoms, r, c, false, Format);
          // With basis functions the moment grid is disabled, so its cells are left alone.
          if (Enabled(Grid_Moments))
            for (const auto& [column, slot] : layout.moments) Rewrite_Coded(Grid_Moments, r, column, false, Format);
          if (Enabled(Grid_Other))
            for (const auto& [column, slot] : layout.other) Rewrite_Coded(Grid_Other, r, column, false, Format);
        }
        break;
      default: break;
    }
  };
  // The atoms are read into a copy of the phase and stored together.
  page.store = [&] {
    const int n = count();
    Page_Records copy = Take_Atoms(m, p);
    // The copy must have n atoms before the rows are bound to it. Going from 3 to 2 drops the last
    // atom; going from 2 to 3 adds a new one that row 3 then fills.
    copy.atoms.resize(static_cast<std::size_t>(n));
    return Store_Records(m, std::move(copy), Magnetic_Rows(n, layout));
  };
  Run_Page(ed, page);
}

void Define_Magnetic_Atoms_Dialog() {
  Define();
}

}  // namespace editor::dialogs
