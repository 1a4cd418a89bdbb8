/*
 * Shows and edits the atoms of a phase described by Fourier terms or displacement waves, with one
 * Page type and two dialogs told apart by `modulated`. The atom grid leads: its kind and
 * wave-number columns decide which atoms own rows in the moment, parameter and wave grids, and
 * Rebuild brings those grids in line after a change. Fourier_Rows ties grid cells to atom fields
 * and serves loading, storing and the two field lists alike. At opening the atom grid must be
 * filled before Rebuild reads it; at storing the values go into a copy of the phase first.
 */
#include "editor/dialogs/fourier_atoms_pages.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::Atom_Record;
using engine::model::PCR_Model;
using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace fourier_atoms;
// Columns 1 to 4 are label, type, matrix and vector; five values with their boxes fill 5 to 14, so
// value k from 0 stands in column 5 + 2k, and B, k = 3, in 11. The column order in Define must
// keep these numbers true.
constexpr int Col_Kind = 15, Col_Last = 16, Col_B = 11;
constexpr int Max_Waves = 6;  // an atom's 64 slots hold six waves after its betas
const char* const Kinds[6] = {"Isotropic", "Magnetic", "Anisotropic", "Mag + Aniso", "Form Factor", "Biso -> BAniso"};
const char* const Format = "(f10.5)";

// The kind menu holds N_t + 1; any other N_t shows no entry.
int Entry_Of_Kind(int nt) { return nt >= 0 && nt <= 5 ? nt + 1 : 0; }
// Entries are one above N_t, so these are N_t 1 and 3, the two kinds with a magnetic part.
bool Moment_Entry(int e) { return e == 2 || e == 4; }

// The |Jbt| 15 page has the wave grid, and its last atom column holds the
// number of waves instead of the species.
void Define(int id, bool modulated) {
  if (guikit::Dialog_Description(id)) return;
  guikit::Dialog_Spec d;
  d.id = id;
  d.title = "Atoms Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Group_List, Control::Group, "List of Atoms"));
  c.push_back(Spin_Of(Spin_Count, "Number of Atoms:", 0, Max_Page_Atoms, Group_List));
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "", Group_List);
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("Ntyp", Column_Kind::Text, 4),
                   Col("Mag. Rot.", Column_Kind::Integer, 4, "(I3)"), Col("Prog. Vec.", Column_Kind::Integer, 4, "(I3)")};
  Add_Coded_Columns(atoms, Position_Columns(), Format);
  atoms.columns.push_back(Col("Therm. Fact.", Column_Kind::Drop_Down, 14, {}, {Kinds, Kinds + 6}));
  atoms.columns.push_back(Col(modulated ? "Ndvk" : "Species", Column_Kind::Integer, 5, "(I3)"));
  c.push_back(atoms);
  guikit::Control_Spec moments = Control_Of(Grid_Moments, Control::Grid, "", Group_List);
  Add_Coded_Columns(moments, engine::model::atom_forms::Fourier_Cartesian.columns, Format);
  c.push_back(moments);
  guikit::Control_Spec params = Control_Of(Grid_Params, Control::Grid, "", Group_List);
  for (int k = 1; k <= 14; ++k) {
    params.columns.push_back(Col(Form_Factor_Heading(k), Column_Kind::Real, 10, Format));
    params.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  c.push_back(params);
  guikit::Control_Spec waves = Control_Of(Grid_Waves, Control::Grid, "", Group_List);
  // The wave line's seven places (their codes in boxes), then Dep and Dvek.
  for (const engine::model::Line_Field& f : engine::model::atom_lines::Wave_Cartesian.fields) {
    if (f.place()) {
      waves.columns.push_back(Col(std::string(f.heading()), Column_Kind::Real, 10, Format));
      waves.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
    } else {
      waves.columns.push_back(Col(std::string(f.heading()), Column_Kind::Integer, 4, "(I3)"));
    }
  }
  // The plain page has no wave grid, which is why calls on Grid_Waves elsewhere are guarded by
  // `modulated`.
  if (modulated) c.push_back(waves);
  c.push_back(Control_Of(Button_Positions, Control::Push_Button, "Refine Positions"));
  c.push_back(Control_Of(Button_Biso, Control::Push_Button, "Refine B_iso"));
  c.push_back(Control_Of(Button_Baniso, Control::Push_Button, "Refine B_aniso"));
  c.push_back(Control_Of(Button_Fix, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// "Atom #" and the atom's number left-aligned in three columns.
std::string Left_Label(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Atom #%-3d", i);
  return buf;
}

// Atom 12, wave 3 gives 1203; dividing by 100 gives the atom back and the remainder the wave. This
// holds while a wave number stays below 100, and Max_Waves is 6.
int Wave_Key(int atom, int wave) { return atom * 100 + wave; }
// Entries 5 and 6 open no row on the modulated page, where the form-factor places hold the wave
// terms.
bool Param_Entry_Of(int e, bool modulated) { return e == 3 || e == 4 || (!modulated && (e == 5 || e == 6)); }

// The grid rows of a page: the kind entries of the atom rows and the owners
// of the rows of the moment, parameter and wave grids.
struct Row_Owners {
  // `entries` has one item per atom row; `moments` and `params` hold atom numbers from 1, and
  // `waves` holds Wave_Key values. The position in the last three is the grid row less one.
  std::vector<int> entries, moments, params, waves;
};

// The fields of the atom rows and of the rows of the other grids: label,
// type, magnetic matrix, vector, the five coded values, the kind and the
// species (not the number of waves of the |Jbt| 15 page); a moment row's seven
// values; a parameter row's betas (or, for entry 5, the form factors); a
// wave row's seven values with its Dep and Dvek.
Bindings Fourier_Rows(const Row_Owners& o, bool modulated) {
  using A = engine::model::Atom_Record;
  Bindings b;
  for (int i = 1; i <= static_cast<int>(o.entries.size()); ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    Append(b, Atom_Name_Cells(Grid_Atoms, i, i));
    b.push_back(Atom_Integer_Cell(Grid_Atoms, i, 3, i, &A::Mag));
    b.push_back(Atom_Integer_Cell(Grid_Atoms, i, 4, i, &A::Vek));
    for (std::size_t k = 0; k < Position_Columns().size(); ++k)
      b.push_back(Atom_Slot_Cell(Grid_Atoms, i, 5 + 2 * static_cast<int>(k), i, engine::model::Field_Column(Position_Columns()[k]), Format));
    b.push_back({Grid_Atoms, i, Col_Kind, "", [at](Page_Records& r) {
                   Place p;
                   p.choice.value = &r.atoms[at].N_t;
                   p.choice.entries = 6;
                   p.choice.entry = Entry_Of_Kind;
                   // Entry 0 means nothing is chosen, so the old N_t, perhaps one outside 0 to 5,
                   // is kept; entry 3 stores N_t 2.
                   p.choice.take = [](int e, int v) { return e > 0 ? e - 1 : v; };
                   return p;
                 }});
    // The number of waves sizes the wave grid: the page reads it apart.
    if (!modulated) b.push_back(Atom_Integer_Cell(Grid_Atoms, i, Col_Last, i, &A::Spc));
  }
  for (std::size_t k = 0; k < o.moments.size(); ++k)
    for (int j = 0; j < 7; ++j)
      b.push_back(Atom_Slot_Cell(Grid_Moments, static_cast<int>(k) + 1, 2 * j + 1, o.moments[k],
                                 engine::model::Atom_Column::Rx + j, Format));
  for (std::size_t k = 0; k < o.params.size(); ++k) {
    // Atom numbers index `entries`, so it must cover the atoms named in `params`. Entry 5 binds 14
    // form factors; the others bind six betas, in the value columns 1 to 11.
    const bool ff = o.entries[static_cast<std::size_t>(o.params[k] - 1)] == 5;
    for (int j = 0; j < (ff ? 14 : 6); ++j)
      b.push_back(Atom_Slot_Cell(Grid_Params, static_cast<int>(k) + 1, 2 * j + 1, o.params[k],
                                 (ff ? engine::model::Atom_Column::FF : engine::model::Atom_Column::Beta11) + j, Format));
  }
  for (std::size_t k = 0; k < o.waves.size(); ++k) {
    // For key 1202 the row shows atom 12, wave 2, whose seven terms are FF+7 to FF+13.
    const int row = static_cast<int>(k) + 1, atom = o.waves[k] / 100, wave = o.waves[k] % 100;
    // Wave q's seven terms from the form-factor place FF<7(q-1)+1>.
    for (int j = 0; j < 7; ++j)
      b.push_back(Atom_Slot_Cell(Grid_Waves, row, 2 * j + 1, atom, engine::model::Atom_Column::FF + (7 * (wave - 1) + j), Format));
    const std::size_t at = static_cast<std::size_t>(atom - 1), w = static_cast<std::size_t>(wave - 1);
    b.push_back({Grid_Waves, row, 15, "", [at, w](Page_Records& r) { return Place{.integer = &r.atoms[at].Dep[w]}; }, "", true});
    b.push_back({Grid_Waves, row, 16, "", [at, w](Page_Records& r) { return Place{.integer = &r.atoms[at].Dvek[w]}; }, "", true});
  }
  Name_Failure(b, 0, "Some Cells are undefined");
  return b;
}

// The rows of the grids for the atoms as the model holds them.
Row_Owners Model_Owners(const std::vector<Atom_Record>& atoms, bool modulated) {
  Row_Owners o;
  for (int i = 1; i <= std::min(static_cast<int>(atoms.size()), Max_Page_Atoms); ++i) {
    const Atom_Record& a = atoms[static_cast<std::size_t>(i - 1)];
    const int e = Entry_Of_Kind(a.N_t);
    o.entries.push_back(e);
    if (Moment_Entry(e)) o.moments.push_back(i);
    if (Param_Entry_Of(e, modulated)) o.params.push_back(i);
    if (modulated)
      for (int k = 1; k <= std::clamp(a.Nki, 0, Max_Waves); ++k) o.waves.push_back(Wave_Key(i, k));
  }
  return o;
}

// The grids are the working state while the page is open; this struct remembers who owns their
// rows. `rows` follows the spin field, while `nat` stays at the opening count.
struct Page {
  PCR_Model& m;
  int p = 0, s = 0;
  bool modulated = false;  // |Jbt| 15
  int nat = 0;             // the phase's atoms in the model at opening
  int rows = 0;            // rows of the atom grid
  std::vector<int> moment_rows{}, param_rows{}, wave_rows{};  // owners of the rows of each grid

  // Atoms added on the page have no record to fill from; without this test Rebuild would ask the
  // model for another phase's atom or for one past the end.
  bool From_Model(int atom) const { return atom <= nat && s + atom <= static_cast<int>(m.Atoms.size()); }
  int Entry(int row) const { return guikit::Grid_Get_Option(Grid_Atoms, row, Col_Kind); }
  // The parameter-grid rows: betas of entries 3 and 4, and on the |Jbt| 10
  // page the form factors of entry 5 and the betas of entry 6 (an atom whose
  // B becomes betas: the control file gets its betas line).
  bool Param_Entry(int e) const { return Param_Entry_Of(e, modulated); }
  // An unreadable cell counts as no waves and a number above 6 as six, so Rebuild can work with
  // whatever the cell holds; Too_Many_Waves refuses the excess at storing.
  int Waves_Of(int row) const {
    guikit::Info_Error();
    const long n = guikit::Grid_Get_Integer(Grid_Atoms, row, Col_Last);
    if (guikit::Info_Error() != guikit::Error_None) return 0;
    return static_cast<int>(std::clamp(n, 0L, long{Max_Waves}));
  }

  void Put_Slots(int grid, int row, const Atom_Record& a, engine::model::Atom_Column first, int count, int column = 1) const {
    for (int k = 0; k < count; ++k) {
      const engine::model::Param_Slot& sl = a.slot(first + k);
      Grid_Put_Coded_Value(grid, column + 2 * k, row, sl.value, Codeword_State(m, sl.code), Format);
    }
  }

  void Parameter_Layout() const {
    bool betas = false, factors = false;
    // One heading serves both kinds of row: with betas and form factors together, the first six
    // values are headed beta/form factor; with betas alone, the headings after the sixth value are
    // blanked.
    for (int a : param_rows) (Entry(a) == 5 ? factors : betas) = true;
    for (int k = 1; k <= 14; ++k) {
      std::string h = Form_Factor_Heading(k);
      if (k <= 6 && betas) {
        const std::string b(Beta_Columns()[static_cast<std::size_t>(k - 1)].heading());
        h = factors ? b + "/" + h : b;
      }
      if (k > 6 && betas && !factors) h = k == 7 ? " " : "";
      guikit::Grid_Label_Column(Grid_Params, 2 * k - 1, h);
    }
    for (std::size_t r = 0; r < param_rows.size(); ++r) {
      const int used = Entry(param_rows[r]) == 5 ? 28 : 12;
      for (int c = used + 1; c <= 28; ++c)
        guikit::Grid_Cell_State(Grid_Params, static_cast<int>(r) + 1, c, guikit::Field_State::Read_Only);
    }
  }

  // The moment, parameter and wave grids for the kinds and wave numbers the
  // atom grid holds now: rows of owners that stay keep their cells.
  void Rebuild() {
    // The wanted owners are gathered from the atom grid in row order, then each grid is adapted
    // from its old list to the new one. The new lists are kept, as the next call compares against
    // them.
    std::vector<int> mom, par, wav;
    for (int r = 1; r <= rows; ++r) {
      const int e = Entry(r);
      if (Moment_Entry(e)) mom.push_back(r);
      if (Param_Entry(e)) par.push_back(r);
      if (modulated)
        for (int k = 1; k <= Waves_Of(r); ++k) wav.push_back(Wave_Key(r, k));
    }
    moment_rows = Follow_Owner_Rows(
        Grid_Moments, 14, moment_rows, mom,
        [&](int row, int atom) {
          if (From_Model(atom)) Put_Slots(Grid_Moments, row, m.atom(s + atom), engine::model::Atom_Column::Rx, 7);
        },
        Left_Label);
    param_rows = Follow_Owner_Rows(
        Grid_Params, 28, param_rows, par,
        [&](int row, int atom) {
          if (!From_Model(atom)) return;
          const bool ff = Entry(atom) == 5;
          Put_Slots(Grid_Params, row, m.atom(s + atom), ff ? engine::model::Atom_Column::FF : engine::model::Atom_Column::Beta11, ff ? 14 : 6);
        },
        Left_Label);
    // Must follow the row change, since it sets the state of cells row by row.
    if (!param_rows.empty()) Parameter_Layout();
    if (!modulated) return;
    wave_rows = Follow_Owner_Rows(
        Grid_Waves, 16, wave_rows, wav,
        [&](int row, int key) {
          const int atom = key / 100, k = key % 100;
          // A wave beyond the stored number, or one of a new atom, stays blank for the user to
          // fill, so slot contents that belong to no wave are not shown as one.
          if (!From_Model(atom) || k > m.atom(s + atom).Nki) return;
          const Atom_Record& a = m.atom(s + atom);
          Put_Slots(Grid_Waves, row, a, engine::model::Atom_Column::FF + (7 * (k - 1)), 7);
          guikit::Grid_Put_Integer(Grid_Waves, row, 15, a.Dep[static_cast<std::size_t>(k - 1)]);
          guikit::Grid_Put_Integer(Grid_Waves, row, 16, a.Dvek[static_cast<std::size_t>(k - 1)]);
        },
        [](int key) { return Atom_Row_Label(key / 100); });
  }

  void Moment_Headers() const {
    namespace f = engine::model::atom_forms;
    const int jbt = m.phase(p).Jbt;
    // Basis headings apply to the plain page with Jbt 0 or less and the matching Isy. They replace
    // six headings; the seventh is still taken from `moment`.
    const bool basis = jbt <= 0 && !modulated && m.phase(p).Isy == engine::model::isy::Basis_Functions;
    const std::span<const engine::model::Line_Field> moment =
        jbt > 0 ? f::Fourier_Cartesian.columns : f::Fourier_Spherical.columns;
    const std::span<const engine::model::Line_Field> shown = basis ? f::Basis.columns : moment;
    for (std::size_t k = 0; k < 6; ++k)
      guikit::Grid_Label_Column(Grid_Moments, 2 * static_cast<int>(k) + 1, std::string(shown[k].heading()));
    guikit::Grid_Label_Column(Grid_Moments, 13, std::string(moment[6].heading()));
  }

  // Rows past the old count are blanked and set to Isotropic, so going from 3 to 5 clears 4 and 5
  // and leaves 1 to 3. After a count of 0, raising it again clears every row.
  void Set_Count(int n) {
    if (n == 0) {
      Enable({Grid_Atoms, Grid_Moments, Grid_Params}, false);
      if (modulated) Enable({Grid_Waves}, false);
    } else {
      Enable({Grid_Atoms}, true);
      guikit::Grid_Rows(Grid_Atoms, n);
      for (int r = rows + 1; r <= n; ++r) {
        for (int c = 1; c <= Col_Last; ++c) guikit::Grid_Put_Text(Grid_Atoms, r, c, "");
        guikit::Grid_Label_Row(Grid_Atoms, r, Atom_Row_Label(r));
        guikit::Grid_Put_Option(Grid_Atoms, r, Col_Kind, 1);
      }
    }
    // Set before Rebuild, which looks at rows 1 to `rows`, but after the loop above, which still
    // needs the old count.
    rows = n;
    Rebuild();
  }

  // Reads the cell directly: Waves_Of caps at 6 and would hide a 7.
  bool Too_Many_Waves() const {
    if (!modulated) return false;
    for (int r = 1; r <= rows; ++r)
      if (guikit::Grid_Get_Integer(Grid_Atoms, r, Col_Last) > Max_Waves) return true;
    return false;
  }

  // Blank cells are skipped by Rewrite_Coded, so 14 pairs can be asked for although a beta row
  // fills six.
  void Rewrite_Grid(int grid, const std::vector<int>& owners, int values, bool refine) const {
    if (!Enabled(grid)) return;
    Rewrite_Value_Pairs(grid, static_cast<int>(owners.size()), values, refine, Format);
  }

  // The rows as the grids hold them now.
  Row_Owners Owners() const {
    Row_Owners o{{}, moment_rows, param_rows, modulated ? wave_rows : std::vector<int>{}};
    for (int i = 1; i <= rows; ++i) o.entries.push_back(Entry(i));
    return o;
  }
};

void Run_Atoms(Editor& ed, int phase, bool modulated) {
  PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph) return;
  Page pg{m};
  pg.p = phase;
  pg.s = m.atoms_before(phase);
  pg.modulated = modulated;
  pg.nat = std::min(m.phase(phase).Nat, Max_Page_Atoms);
  const int id = modulated ? Modulated_Atoms_Dialog_Id : Fourier_Atoms_Dialog_Id;
  Define(id, modulated);
  guikit::Dialog_Load(id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Page_Atoms);
  guikit::Dialog_Title("Atoms Information: Phase " + std::to_string(phase));
  pg.Moment_Headers();
  guikit::Put_Integer(Spin_Count, pg.nat);
  // Follow_Owner_Rows does nothing when there was no owner and still is none, so these grids must
  // start out disabled.
  Enable({Grid_Moments, Grid_Params}, false);
  if (modulated) Enable({Grid_Waves}, false);
  if (pg.nat == 0) {
    Enable({Grid_Atoms}, false);
  } else {
    guikit::Grid_Rows(Grid_Atoms, pg.nat);
    pg.rows = pg.nat;
    Page_Records r = Take_Atoms(m, phase);
    r.atoms.resize(static_cast<std::size_t>(pg.nat));
    Row_Owners o = Model_Owners(r.atoms, modulated);
    // With these lists empty, Load_Fields writes the atom grid alone; the other grids get rows and
    // values from Rebuild, which reads the kinds just loaded.
    o.moments.clear();
    o.params.clear();
    o.waves.clear();
    for (int i = 1; i <= pg.nat; ++i) guikit::Grid_Label_Row(Grid_Atoms, i, Atom_Row_Label(i));
    Load_Fields(m, Fourier_Rows(o, modulated), r);
    // The wave number has no binding, so it is put here by hand, and before Rebuild, which sizes
    // the wave grid by it.
    if (modulated)
      for (int i = 1; i <= pg.nat; ++i) guikit::Grid_Put_Integer(Grid_Atoms, i, Col_Last, r.atoms[static_cast<std::size_t>(i - 1)].Nki);
    pg.Rebuild();
  }
  Page_Events page;
  page.dialog = id;
  page.help_page = modulated ? "dialog_refphaatm6.htm" : "dialog_refphaatm5.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == Spin_Count) {
      pg.Set_Count(static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})));
    } else if (e.values[0] == e.values[1]) {
      const int column = e.values[3];
      // Keeps Grid_Toggle_Code to the coded pairs: 6 to 14 leaves out the atom grid's plain
      // columns and the kind, and in the wave grid 15 and 16 are Dep and Dvek, integers without a
      // code.
      const bool code_cell = e.values[0] == Grid_Atoms   ? column >= 6 && column <= 14
                             : e.values[0] == Grid_Waves ? column <= 14
                                                         : true;
      if (code_cell) Grid_Toggle_Code(e, 2, Format);
      // The changed cell may have been the kind or the wave number; if the owners come out the
      // same, the rows of the other grids are kept as they are.
      if (e.values[0] == Grid_Atoms) pg.Rebuild();
    }
  };
  page.button = [&](int button) {
    switch (button) {
      case Button_Positions: Rewrite_Columns(Grid_Atoms, pg.rows, {5, 7, 9}, true, Format); break;
      case Button_Biso: Rewrite_Columns(Grid_Atoms, pg.rows, {Col_B}, true, Format); break;
      case Button_Baniso: pg.Rewrite_Grid(Grid_Params, pg.param_rows, 14, true); break;
      case Button_Fix:
        Rewrite_Columns(Grid_Atoms, pg.rows, {5, 7, 9, 11, 13}, false, Format);
        pg.Rewrite_Grid(Grid_Moments, pg.moment_rows, 7, false);
        pg.Rewrite_Grid(Grid_Params, pg.param_rows, 14, false);
        if (modulated) pg.Rewrite_Grid(Grid_Waves, pg.wave_rows, 7, false);
        break;
      default: break;
    }
  };
  // Read in atom order from every grid into a copy of the phase, then
  // stored together: one atom's values never go to another, and an
  // unreadable cell stores nothing and leaves the page open.
  page.store = [&]() -> Store_Result {
    // Taking the count again brings `rows` and the other grids in line with the fields before
    // Owners is read, even if no change event came.
    pg.Set_Count(static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})));
    // Must come before the wave rows are used, since they are capped at six and a seventh would be
    // lost without a message.
    if (pg.Too_Many_Waves()) return Store_Result("An atom holds at most 6 displacement waves");
    Page_Records copy = Take_Atoms(m, phase);
    // Shrinking drops atoms from the end of the copy; growing adds default records for the new
    // rows to fill. The model is still untouched here.
    copy.atoms.resize(static_cast<std::size_t>(pg.rows));
    return Store_Records(m, std::move(copy), Fourier_Rows(pg.Owners(), modulated), [&](Page_Records& c) {
      if (modulated)
        for (int i = 1; i <= pg.rows; ++i) c.atoms[static_cast<std::size_t>(i - 1)].Nki = pg.Waves_Of(i);
      return Store_Result();
    });
  };
  Run_Page(ed, page);
}

}  // namespace

// Built from the model alone, with no grid read, through the same Fourier_Rows as the page, so the
// list and the page share one set of bindings.
Bindings Fourier_Atoms_Fields(const engine::model::PCR_Model& m, int phase) {
  return Fourier_Rows(Model_Owners(Take_Atoms(m, phase).atoms, false), false);
}

Bindings Modulated_Atoms_Fields(const engine::model::PCR_Model& m, int phase) {
  return Fourier_Rows(Model_Owners(Take_Atoms(m, phase).atoms, true), true);
}

void Fourier_Atoms_Page(Editor& ed, int& phase) { Run_Atoms(ed, phase, false); }
void Modulated_Atoms_Page(Editor& ed, int& phase) { Run_Atoms(ed, phase, true); }

void Define_Fourier_Atoms_Dialogs() {
  Define(Fourier_Atoms_Dialog_Id, false);
  Define(Modulated_Atoms_Dialog_Id, true);
}

}  // namespace editor::dialogs
