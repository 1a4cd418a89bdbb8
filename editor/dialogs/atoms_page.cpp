/*
 * Builds and runs the two atoms dialogs, the plain page and the symmetry-modes page, which share
 * one implementation switched by a modes flag. Opening a page defines its dialog if needed, loads
 * the phase into the grids and hands change, button and store callbacks to the page loop. Bindings
 * tie grid cells to atom record fields and serve both loading and storing. Row state kept between
 * events lets the parameter and SASH grids follow the atom grid as counts and kinds change.
 * Storing works on a copy of the phase, put back only when the cells were read without error.
 */
#include "editor/dialogs/atoms_page.h"

#include <cmath>
#include <cstdio>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/dialogs/sash_blocks.h"
#include "editor/editor_main.h"
#include "engine/model/dimensions.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace atoms;
// Both the fixed row count of the two mode grids and the upper limit of their count fields, so a
// clamped count cannot run past the grid.
constexpr int Max_Mode_Rows = 500;
const char* const Mode_Format = "(f11.6)";
// These follow from the column order set up in Define: label and type take 1 and 2, five value and
// checkbox pairs take 3 to 12, then come kind and species. B is the fourth pair, so its value is
// in 3 + 2 * 3 = 9 and its checkbox in 10.
constexpr int Col_Kind = 13, Col_Species = 14, Col_B = 9;
// The order fixes the entry numbers 1 to 4 that Entry_Of_Kind, Kind_Of_Entry and the tests on
// Col_Kind rely on; reordering the texts means changing all of those.
const char* const Kinds[4] = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"};
const char* const Format = "(f10.5)";

// Maps the stored N_t to the list entry, from 1. A value outside the four listed gives 0, no
// selection, which Atom_Rows uses to leave such a value untouched.
int Entry_Of_Kind(int nt) {
  switch (nt) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}
// Inverse of Entry_Of_Kind for entries 1 to 4: entry 3 gives 4, and entry 1 reaches 0 through the
// default. Entry 0 also gives 0, so callers must test for it first if the old value matters.
int Kind_Of_Entry(int entry) {
  switch (entry) {
    case 2: return 2;
    case 3: return 4;
    case 4: return -2;
    default: return 0;
  }
}

// Registers the dialog description once per id; a second call finds it and returns, so each
// opening of a page can call this freely. The modes variant has the vector and amplitude grids in
// place of the SASH block grid, so code that touches Grid_Blocks must check the flag.
void Define(int id, bool modes) {
  if (guikit::Dialog_Description(id)) return;
  guikit::Dialog_Spec d;
  d.id = id;
  d.title = modes ? "Atoms information (Symmetry Modes)" : "Atoms Information";
  auto& c = d.controls;
  c.push_back(Control_Of(1610, Control::Group, "List of Atoms"));
  c.push_back(Spin_Of(Spin_Count, "Number of Atoms:", 0, Max_Page_Atoms, 1610));
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "", 1610);
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("Ntyp", Column_Kind::Text, 4)};
  // Adds ten columns, 3 to 12; the kind and species columns pushed next must stay right behind
  // them to match Col_Kind and Col_Species.
  Add_Coded_Columns(atoms, Position_Columns(), Format);
  atoms.columns.push_back(Col("Therm. Fact.", Column_Kind::Drop_Down, 14, {}, {Kinds, Kinds + 4}));
  atoms.columns.push_back(Col("Species", Column_Kind::Integer, 5, "(I3)"));
  c.push_back(atoms);
  guikit::Control_Spec params = Control_Of(Grid_Params, Control::Grid, "Anisotropic Thermal Factors / Form Factors", 1610);
  // Parameter k has its value in column 2k - 1 and its checkbox in 2k, so the grid has 28 columns;
  // the loops that lock cells up to 28 depend on this.
  for (int k = 1; k <= 14; ++k) {
    params.columns.push_back(Col(Form_Factor_Heading(k), Column_Kind::Real, 10, Format));
    params.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  c.push_back(params);
  if (!modes) {
    guikit::Control_Spec blocks = Control_Of(Grid_Blocks, Control::Grid, "Special Form Factor", 1610);
    blocks.columns = {Col("SASH-Type", Column_Kind::Drop_Down, 10, {}, {"Spherical", "Cubic"}),
                      Col("Matrix", Column_Kind::Text, 6)};
    for (const char* h : {"j=1", "j=2", "j=3"}) blocks.columns.push_back(Col(h, Column_Kind::Real, 8, "(f8.4)"));
    blocks.columns.push_back(Col("N. Coeff.", Column_Kind::Integer, 3, "(I3)"));
    blocks.columns.push_back(Col("Indices", Column_Kind::Text, 3));
    for (int k = 1; k <= 12; ++k) blocks.columns.push_back(Col("#" + std::to_string(k), Column_Kind::Integer, 3, "(I3)"));
    c.push_back(blocks);
  }
  c.push_back(Control_Of(Button_Positions, Control::Push_Button, "Refine Positions"));
  c.push_back(Control_Of(Button_Biso, Control::Push_Button, "Refine B_iso"));
  c.push_back(Control_Of(Button_Baniso, Control::Push_Button, "Refine B_aniso"));
  c.push_back(Control_Of(Button_Fix, Control::Push_Button, "Fix All"));
  if (modes) {
    c.push_back(Control_Of(Group_Modes, Control::Group, "Symmetry Modes Information"));
    c.push_back(Spin_Of(Spin_Vectors, "Number of Polarisation Vectors", 0, Max_Mode_Rows, Group_Modes));
    guikit::Control_Spec vectors = Control_Of(Grid_Vectors, Control::Grid, "", Group_Modes);
    vectors.columns = {Col("Mode Number", Column_Kind::Integer, 5, "(I4)"), Col("Atom Label", Column_Kind::Text, 6),
                       Col("Irrep Label", Column_Kind::Text, 12)};
    for (const char* h : {"Vx", "Vy", "Vz", "Coefficient"}) vectors.columns.push_back(Col(h, Column_Kind::Real, 11, Mode_Format));
    c.push_back(vectors);
    c.push_back(Spin_Of(Spin_Modes, "Number of Symmetry Modes", 0, Max_Mode_Rows, Group_Modes));
    guikit::Control_Spec amplitudes = Control_Of(Grid_Amplitudes, Control::Grid, "", Group_Modes);
    amplitudes.columns = {Col("Label Amplitude", Column_Kind::Text, 14), Col("Amplitude", Column_Kind::Real, 11, Mode_Format),
                          Col(Refine_Heading, Column_Kind::Check, 3), Col("FST Output", Column_Kind::Integer, 3, "(I2)")};
    c.push_back(amplitudes);
    c.push_back(Control_Of(Button_Refine_Amplitudes, Control::Push_Button, "Refine Mode Amplitudes", Group_Modes));
    c.push_back(Control_Of(Button_Fix_Amplitudes, Control::Push_Button, "Fix All", Group_Modes));
  }
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// The polarisation vectors and mode amplitudes of a symmetry-modes phase:
// the two grids keep their 500 rows, the count fields say how many count.
void Fill_Modes(const engine::model::PCR_Model& m, const engine::model::Phase_Record& ph) {
  // Every row is created and labelled whatever the counts are, so raising a count later needs no
  // new rows.
  guikit::Grid_Rows(Grid_Vectors, Max_Mode_Rows);
  guikit::Grid_Rows(Grid_Amplitudes, Max_Mode_Rows);
  char label[32];
  for (int r = 1; r <= Max_Mode_Rows; ++r) {
    std::snprintf(label, sizeof label, "Vector #%3d", r);
    guikit::Grid_Label_Row(Grid_Vectors, r, label);
    std::snprintf(label, sizeof label, "Mode #%3d", r);
    guikit::Grid_Label_Row(Grid_Amplitudes, r, label);
  }
  // The count fields show the clamped model counts, while the loops below also stop at the end of
  // the record lists. With NV = 10 and eight vectors stored, the field shows 10 and rows 9 and 10
  // are not filled.
  const int nv = std::clamp(ph.NV, 0, Max_Mode_Rows), na = std::clamp(ph.NA, 0, Max_Mode_Rows);
  guikit::Put_Integer(Spin_Vectors, nv);
  guikit::Put_Integer(Spin_Modes, na);
  for (int r = 1; r <= nv && r <= static_cast<int>(ph.Mode_Vectors.size()); ++r) {
    const engine::model::Mode_Vector_Record& v = ph.Mode_Vectors[static_cast<std::size_t>(r - 1)];
    guikit::Grid_Put_Integer(Grid_Vectors, r, 1, v.Nm);
    guikit::Grid_Put_Text(Grid_Vectors, r, 2, Trim(v.Atm));
    guikit::Grid_Put_Text(Grid_Vectors, r, 3, Trim(v.Irrep));
    for (int k = 0; k < 3; ++k) guikit::Grid_Put_Real(Grid_Vectors, r, 4 + k, v.V[static_cast<std::size_t>(k)], Mode_Format);
    guikit::Grid_Put_Real(Grid_Vectors, r, 7, v.Coeff, Mode_Format);
  }
  for (int r = 1; r <= na && r <= static_cast<int>(ph.Amplitudes.size()); ++r) {
    const engine::model::Mode_Amplitude& a = ph.Amplitudes[static_cast<std::size_t>(r - 1)];
    guikit::Grid_Put_Text(Grid_Amplitudes, r, 1, Trim(a.Name));
    Grid_Put_Coded_Value(Grid_Amplitudes, 2, r, a.Amplitude.value, Codeword_State(m, a.Amplitude.code), Mode_Format);
    const std::size_t j = static_cast<std::size_t>(r - 1);
    // The flag list may be shorter than the amplitudes; a missing flag shows as 0.
    guikit::Grid_Put_Integer(Grid_Amplitudes, r, 4, j < ph.Amplitude_Flags.size() ? ph.Amplitude_Flags[j] : 0);
  }
}

// Clamps the count field to 0 to 500 as a long before narrowing, so the cast to int cannot
// overflow and the result is usable as a row limit.
int Mode_Count(int spin) { return static_cast<int>(std::clamp(guikit::Get_Integer(spin), 0L, long{Max_Mode_Rows})); }

// Reads the vectors and amplitudes the count fields name into `ph`; the
// message of each list that holds an unreadable cell.
Store_Result Read_Modes(engine::model::Phase_Record& ph) {
  // Everything is read into local lists first. The phase is written only after both lists pass, so
  // a failure leaves it as it was.
  const int nv = Mode_Count(Spin_Vectors), na = Mode_Count(Spin_Modes);
  bool vectors_ok = true, amplitudes_ok = true;
  std::vector<engine::model::Mode_Vector_Record> vectors(static_cast<std::size_t>(nv));
  for (int r = 1; r <= nv; ++r) {
    engine::model::Mode_Vector_Record& v = vectors[static_cast<std::size_t>(r - 1)];
    // The error query is made before the reads to drop an error left pending, so that the query
    // after them speaks for this row alone.
    guikit::Info_Error();
    v.Nm = static_cast<int>(guikit::Grid_Get_Integer(Grid_Vectors, r, 1));
    // Texts are cut to the widths of their grid columns, 6 and 12 characters here and 14 for
    // amplitude names.
    v.Atm = std::string(Trim(guikit::Grid_Get_Text(Grid_Vectors, r, 2))).substr(0, 6);
    v.Irrep = std::string(Trim(guikit::Grid_Get_Text(Grid_Vectors, r, 3))).substr(0, 12);
    for (int k = 0; k < 3; ++k) v.V[static_cast<std::size_t>(k)] = static_cast<float>(guikit::Grid_Get_Real(Grid_Vectors, r, 4 + k));
    v.Coeff = static_cast<float>(guikit::Grid_Get_Real(Grid_Vectors, r, 7));
    if (guikit::Info_Error() != guikit::Error_None) vectors_ok = false;
  }
  std::vector<engine::model::Mode_Amplitude> amplitudes(static_cast<std::size_t>(na));
  std::vector<int> flags = ph.Amplitude_Flags;
  // Grows the flag list to cover the rows but does not shrink it: with five flags and na = 3,
  // flags 4 and 5 are kept, while with two flags the third starts at 0.
  flags.resize(std::max(flags.size(), static_cast<std::size_t>(na)), 0);
  for (int r = 1; r <= na; ++r) {
    engine::model::Mode_Amplitude& a = amplitudes[static_cast<std::size_t>(r - 1)];
    // Starting from the existing amplitude keeps the parts of the record that the grid does not
    // show; rows past the old list start from a default record.
    if (r <= static_cast<int>(ph.Amplitudes.size())) a = ph.Amplitudes[static_cast<std::size_t>(r - 1)];
    a.Name = std::string(Trim(guikit::Grid_Get_Text(Grid_Amplitudes, r, 1))).substr(0, 14);
    // The read stands before the && so that it still runs for each row after an earlier row has
    // failed; swapping the operands would skip the remaining reads.
    amplitudes_ok = Read_Coded_Slot(Grid_Amplitudes, r, 2, a.Amplitude) && amplitudes_ok;
    guikit::Info_Error();
    const long flag = guikit::Grid_Get_Integer(Grid_Amplitudes, r, 4);
    // Only the flags 0, 1 and 2 are accepted; another number is reported like an unreadable cell.
    if (guikit::Info_Error() != guikit::Error_None || flag < 0 || flag > 2)
      amplitudes_ok = false;
    else
      flags[static_cast<std::size_t>(r - 1)] = static_cast<int>(flag);
  }
  Store_Result result;
  if (!vectors_ok) result.errors.push_back("Some cells are undefined (III)");
  if (!amplitudes_ok) result.errors.push_back("Some cells are undefined (IV)");
  if (!result.Stored()) return result;
  ph.NV = nv;
  ph.Mode_Vectors = std::move(vectors);
  ph.NA = na;
  ph.Amplitudes = std::move(amplitudes);
  ph.Amplitude_Flags = std::move(flags);
  // The further-parameter fields are derived from the amplitude count and must change with it. For
  // na = 5, Furth is 5 and both Further_Base and Further_Slot_End become 102.
  ph.Furth = na;
  ph.Further_Base = 97 + na;
  ph.Further_Slot_End = 97 + ph.Furth;
  return result;
}

// Puts each amplitude shown back as refined or fixed by its checkbox.
void Recolour_Amplitudes() {
  for (int r = 1; r <= Mode_Count(Spin_Modes); ++r) {
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(Grid_Amplitudes, r, 2);
    // An unreadable value is skipped, which leaves the user's text in the cell instead of
    // overwriting it with a number.
    if (guikit::Info_Error() != guikit::Error_None) continue;
    Grid_Put_Coded_Value(Grid_Amplitudes, 2, r, v, guikit::Grid_Get_Check(Grid_Amplitudes, r, 3) ? "refin" : "fixed",
                         Mode_Format);
  }
}

// Decides whether the species column can be edited and is bound to the records. Both the Jdi value
// and the trimmed keyword must match.
bool Bond_Valence_Phase(const engine::model::Phase_Record& ph) {
  return (ph.Jdi == 3 || ph.Jdi == 4) && Trim(ph.BV_Keyword) == "BVS";
}

// The atom rows that need a parameter-grid row, in atom order: entry 2 or 3.
std::vector<int> Parameter_Rows(int rows) {
  std::vector<int> need;
  for (int r = 1; r <= rows; ++r) {
    // The kind is taken from the grid, not the model, so a choice the user has just made already
    // counts.
    const int e = guikit::Grid_Get_Option(Grid_Atoms, r, Col_Kind);
    if (e == 2 || e == 3) need.push_back(r);
  }
  return need;
}

// Labels the value columns for the kinds now in the grid. With both kinds present the first six
// headings join the beta and form-factor names with a slash; with betas alone, headings 7 to 14
// are blank because those columns are unused.
void Parameter_Headers(bool betas, bool factors) {
  for (int k = 1; k <= 14; ++k) {
    std::string h = Form_Factor_Heading(k);
    if (k <= 6 && betas) {
      const std::string b(Beta_Columns()[static_cast<std::size_t>(k - 1)].heading());
      h = factors ? b + "/" + h : b;
    }
    if (k > 6 && betas && !factors) h = "";
    guikit::Grid_Label_Column(Grid_Params, 2 * k - 1, h);
  }
}

// The betas (entry 2, slots 13 to 18) or form-factor parameters (entry 3,
// slots 19 to 32) of atom `atom` in parameter-grid row `row`.
Bindings Parameter_Row(int row, int atom, int entry) {
  // Slots are addressed as an offset from the first one, so the beta and form-factor slots must
  // each stay consecutive in Atom_Column.
  const engine::model::Atom_Column first = entry == 2 ? engine::model::Atom_Column::Beta11 : engine::model::Atom_Column::FF;
  const int count = entry == 2 ? 6 : 14;
  Bindings b;
  for (int k = 0; k < count; ++k) b.push_back(Atom_Slot_Cell(Grid_Params, row, 2 * k + 1, atom, first + k, Format));
  return b;
}

// Puts the parameters of one of the phase's atoms (from 1, in `r`) into
// parameter-grid row `row`.
void Put_Parameters(const engine::model::PCR_Model& m, Page_Records& r, int atom, int row, int entry) {
  Load_Fields(m, Parameter_Row(row, atom, entry), r);
  // Locks the columns the kind does not use. Six betas fill columns 1 to 12, so 13 to 28 become
  // read-only; for entry 3 the loop starts at 29 and does nothing.
  for (int c = 2 * (entry == 2 ? 6 : 14) + 1; c <= 28; ++c)
    guikit::Grid_Cell_State(Grid_Params, row, c, guikit::Field_State::Read_Only);
}

// The fields of rows 1..rows of the atom grid whose kinds are `entries`
// (the list entries; 0 for a kind the list cannot show), and of the
// parameter-grid rows, whose atoms are `param_rows`: label, type, the five
// coded values (not B for an atom the user made anisotropic, whose B cell
// is blank: `no_b`), the kind and, in a bond-valence phase, the species.
Bindings Atom_Rows(int rows, const std::vector<int>& entries, const std::vector<int>& param_rows, bool bvs,
                   const std::vector<bool>& no_b = {}) {
  Bindings b;
  for (int i = 1; i <= rows; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    Append(b, Atom_Name_Cells(Grid_Atoms, i, i));
    // Pair k lies in columns 3 + 2k and 4 + 2k. Index 3 is B, which is left unbound for rows
    // marked in no_b so the zero displayed there is not read as a value.
    for (int k = 0; k < 5; ++k)
      if (!(k == 3 && at < no_b.size() && no_b[at]))
        b.push_back(Atom_Slot_Cell(Grid_Atoms, i, 3 + 2 * k, i, engine::model::Field_Column(Position_Columns()[static_cast<std::size_t>(k)]), Format));
    // The index is captured by value because the binding outlives this loop turn. The address is
    // taken from the records passed in at the time of use, so their atom list must already be long
    // enough.
    b.push_back({Grid_Atoms, i, Col_Kind, "", [at](Page_Records& r) {
                   Place p;
                   p.choice.value = &r.atoms[at].N_t;
                   p.choice.entries = 4;
                   p.choice.entry = Entry_Of_Kind;
                   // An entry of 0 keeps the old value v. An atom with N_t = 1, for example, shows
                   // no selection and is stored as 1 again unless the user picks a kind.
                   p.choice.take = [](int e, int v) { return e > 0 ? Kind_Of_Entry(e) : v; };
                   return p;
                 }});
    if (bvs) b.push_back(Atom_Integer_Cell(Grid_Atoms, i, Col_Species, i, &engine::model::Atom_Record::Spc));
  }
  // Parameter rows are numbered by position and atoms by their own row. With param_rows {2, 5},
  // atom 5 uses parameter row 2 and its kind is entries[4]; that kind must be 2 or 3.
  for (std::size_t k = 0; k < param_rows.size(); ++k) {
    const int atom = param_rows[k];
    Append(b, Parameter_Row(static_cast<int>(k) + 1, atom, entries[static_cast<std::size_t>(atom - 1)]));
  }
  Name_Failure(b, 0, "Some cells are undefined (II)");
  return b;
}

// What the page remembers between events. The grids hold the values themselves; this holds which
// atom each dependent row belongs to, and must be updated together with the grids.
struct Page_State {
  int nat = 0;                  // atoms of the phase in the model
  int rows = 0;                 // rows of the atom grid
  std::vector<int> kinds;       // the kind entry each row showed last
  std::vector<bool> no_b;       // the rows the user made anisotropic: B blank
  std::vector<int> param_rows;  // atom rows of the parameter-grid rows, in order
  std::vector<int> sash_keys;   // owners of the rows of the SASH blocks
};

// The atom rows of form-factor kind whose type is SASH, in order.
std::vector<int> Sash_Rows(int rows) {
  std::vector<int> r;
  for (int i = 1; i <= rows; ++i)
    if (guikit::Grid_Get_Option(Grid_Atoms, i, Col_Kind) == 3 && Trim(guikit::Grid_Get_Text(Grid_Atoms, i, 2)) == "SASH")
      r.push_back(i);
  return r;
}
// Recovers the atom rows from the block keys. Each block has three consecutive keys, and a key
// divided by ten is its atom row, so keys starting with 21, 22, 23 and then 51 give rows 2 and 5.
std::vector<int> Block_Atom_Rows(const std::vector<int>& keys) {
  std::vector<int> r;
  for (std::size_t k = 0; k < keys.size(); k += 3) r.push_back(keys[k] / 10);
  return r;
}

// The parameter grid for the atom rows that need it now.  A row of an atom
// that already had one keeps what the user typed in it; an atom new to the
// grid takes its values from the model (nothing when it has no atom yet).
void Rebuild_Parameters(const engine::model::PCR_Model& m, int p, Page_State& st) {
  const std::vector<int> need = Parameter_Rows(st.rows);
  // Unchanged owners need no rebuild, so ordinary edits in the atom grid leave the parameter grid
  // alone.
  if (need == st.param_rows) return;
  auto entry = [](int atom_row) { return guikit::Grid_Get_Option(Grid_Atoms, atom_row, Col_Kind); };
  Page_Records r = Take_Atoms(m, p);
  // The old owner list tells which rows to carry over, so param_rows must still hold the previous
  // state here; the call's result then replaces it.
  st.param_rows = Follow_Owner_Rows(
      Grid_Params, 28, st.param_rows, need,
      [&](int row, int atom_row) {
        // Rows past the model's atom count were added by the user and have no record to load from.
        if (atom_row <= st.nat && atom_row <= static_cast<int>(r.atoms.size()))
          Put_Parameters(m, r, atom_row, row, entry(atom_row));
      },
      Atom_Row_Label);
  if (need.empty()) return;
  bool betas = false, factors = false;
  for (std::size_t k = 0; k < need.size(); ++k) {
    const int e = entry(need[k]);
    (e == 2 ? betas : factors) = true;
    // The locks are set again for the new row order, since a carried-over atom may now stand in a
    // different row.
    for (int c = (e == 2 ? 12 : 28) + 1; c <= 28; ++c)
      guikit::Grid_Cell_State(Grid_Params, static_cast<int>(k) + 1, c, guikit::Field_State::Read_Only);
  }
  Parameter_Headers(betas, factors);
}

// The B cell of a row the user made anisotropic shows 0 and is read-only;
// made isotropic again, it can be edited.  An atom the file gives as
// anisotropic keeps its B, which the engine adds to its betas.
void B_Cell(int row, bool blank) {
  if (blank) {
    // The zero is only for display: Atom_Rows leaves this cell unbound and Store clears the B slot
    // itself.
    guikit::Grid_Put_Real(Grid_Atoms, row, Col_B, 0.0, Format);
    guikit::Grid_Put_Check(Grid_Atoms, row, Col_B + 1, false);
  }
  const guikit::Field_State state = blank ? guikit::Field_State::Read_Only : guikit::Field_State::Enabled;
  guikit::Grid_Cell_State(Grid_Atoms, row, Col_B, state);
  guikit::Grid_Cell_State(Grid_Atoms, row, Col_B + 1, state);
}

}  // namespace

namespace {

// One opening of an atoms page.
struct Atoms_Page_Run {
  Editor& ed;
  engine::model::PCR_Model& m;
  // The phase number p counts from 1 and is fixed for the whole run, as are the dialog id and the
  // two flags.
  int p = 0, id = 0;
  bool modes = false, bvs = false;
  Page_State st{};

  // The kind entries of the atom rows as the grid shows them.
  std::vector<int> Entries() const {
    // Element i belongs to atom row i + 1, the indexing Atom_Rows expects. Rows without a
    // selection give 0.
    std::vector<int> e;
    for (int r = 1; r <= st.rows; ++r) e.push_back(guikit::Grid_Get_Option(Grid_Atoms, r, Col_Kind));
    return e;
  }
  int Count() const { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Page_Atoms})); }
  void Rebuild_Blocks() {
    if (!modes) Rebuild_Sash_Blocks(Grid_Blocks, m, p, st.nat, Sash_Rows(st.rows), st.sash_keys);
  }

  // Fills the dialog from the model. The atom grid has to be loaded before the dependent grids are
  // rebuilt, because Parameter_Rows and Sash_Rows read kinds and types from its cells.
  void Load() {
    const engine::model::Phase_Record& ph = m.phase(p);
    st.nat = ph.Nat;
    st.rows = std::min(ph.Nat, Max_Page_Atoms);
    guikit::Put_Integer(Spin_Count, st.rows);
    if (modes) {
      for (int f : {Spin_Vectors, Spin_Modes}) guikit::Range_Integer(f, 0, Max_Mode_Rows);
      Fill_Modes(m, ph);
    } else {
      Enable({Grid_Blocks}, false);
    }
    // With no atoms the dependent grids have nothing to show, and the state keeps its empty lists.
    if (st.rows == 0) {
      Enable({Grid_Atoms, Grid_Params}, false);
      return;
    }
    guikit::Grid_Rows(Grid_Atoms, st.rows);
    guikit::Grid_Column_State(Grid_Atoms, Col_Species, guikit::Field_State::Read_Only);
    Page_Records r = Take_Atoms(m, p);
    std::vector<int> entries;
    for (int i = 1; i <= st.rows; ++i) entries.push_back(Entry_Of_Kind(r.atoms[static_cast<std::size_t>(i - 1)].N_t));
    for (int i = 1; i <= st.rows; ++i) {
      guikit::Grid_Label_Row(Grid_Atoms, i, Atom_Row_Label(i));
      if (bvs) guikit::Grid_Cell_State(Grid_Atoms, i, Col_Species, guikit::Field_State::Enabled);
    }
    // No parameter rows are bound here; Rebuild_Parameters fills that grid afterwards and records
    // its owners.
    Load_Fields(m, Atom_Rows(st.rows, entries, {}, bvs), r);
    st.kinds = entries;
    // Atoms that are anisotropic in the model start unmarked, so their B stays visible and is
    // stored.
    st.no_b.assign(entries.size(), false);
    Enable({Grid_Params}, false);
    Rebuild_Parameters(m, p, st);
    Rebuild_Blocks();
  }

  // The B cells of the rows whose kind changed to or from anisotropic.
  void Follow_Kinds() {
    // Added rows count as isotropic before, matching the entry Count_Changed gives them.
    st.kinds.resize(static_cast<std::size_t>(st.rows), 1);
    st.no_b.resize(static_cast<std::size_t>(st.rows), false);
    for (int r = 1; r <= st.rows; ++r) {
      const std::size_t at = static_cast<std::size_t>(r - 1);
      const int now = guikit::Grid_Get_Option(Grid_Atoms, r, Col_Kind);
      // Only a change into or out of entry 2 matters. Going from 1 to 2 blanks B and going back to
      // 1 frees it, while 1 to 3 changes nothing. An atom loaded as 2 is blanked only if the user
      // leaves that kind and returns to it.
      if ((now == 2) != (st.kinds[at] == 2)) {
        st.no_b[at] = now == 2;
        B_Cell(r, st.no_b[at]);
      }
      st.kinds[at] = now;
    }
  }

  void Count_Changed() {
    const int n = Count();
    if (modes) Enable({Grid_Vectors}, false);
    if (n == 0) {
      Enable({Grid_Atoms, Grid_Params}, false);
      Enable({modes ? Grid_Amplitudes : Grid_Blocks}, false);
    } else {
      Enable({Grid_Atoms}, true);
      guikit::Grid_Rows(Grid_Atoms, n);
      // Only rows beyond the old count are cleared and given defaults, so st.rows must keep its
      // old value until this loop ends. Going from 3 to 5 initialises rows 4 and 5.
      for (int r = st.rows + 1; r <= n; ++r) {
        for (int c = 1; c <= 12; ++c) guikit::Grid_Put_Text(Grid_Atoms, r, c, "");
        guikit::Grid_Label_Row(Grid_Atoms, r, Atom_Row_Label(r));
        guikit::Grid_Put_Option(Grid_Atoms, r, Col_Kind, 1);
        guikit::Grid_Cell_State(Grid_Atoms, r, Col_Species,
                                bvs ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
      }
    }
    // The rebuilds below scan rows up to st.rows, so the new count has to be set before them.
    st.rows = n;
    Rebuild_Parameters(m, p, st);
    if (n > 0) Rebuild_Blocks();
  }

  void Changed(const guikit::Event& e) {
    if (e.values[0] == Spin_Count) {
      Count_Changed();
    } else if (e.values[0] == Grid_Atoms && e.values[0] == e.values[1]) {
      // Columns 13 and 14 are kind and species, which have no value and checkbox pair to toggle.
      if (e.values[3] <= 12) Grid_Toggle_Code(e, 2, Format);
      Follow_Kinds();
      Rebuild_Parameters(m, p, st);
      Rebuild_Blocks();
    } else if (!modes && e.values[0] == Grid_Blocks) {
      Sash_Block_States(Grid_Blocks, st.sash_keys);
    } else if (e.values[0] == Grid_Params && e.values[0] == e.values[1]) {
      Grid_Toggle_Code(e, 2, Format);
    } else if (modes && e.values[0] == Grid_Amplitudes) {
      Recolour_Amplitudes();
    }
  }

  void Button(int button) {
    const int params = static_cast<int>(st.param_rows.size());
    switch (button) {
      case Button_Positions: Rewrite_Columns(Grid_Atoms, st.rows, {3, 5, 7}, true, Format); break;
      case Button_Biso:
        for (int r = 1; r <= st.rows; ++r) {
          // Entries 2 and 3 are passed over: their thermal parameters are not refined through B
          // with this button.
          const int kind = guikit::Grid_Get_Option(Grid_Atoms, r, Col_Kind);
          if (kind == 1 || kind == 4) Rewrite_Coded(Grid_Atoms, r, Col_B, true, Format);
        }
        break;
      case Button_Baniso:
        // The button acts on all 14 pairs of each parameter row, so it covers form-factor rows as
        // well as betas. A disabled grid is left alone.
        if (Enabled(Grid_Params)) Rewrite_Value_Pairs(Grid_Params, params, 14, true, Format);
        break;
      case Button_Fix:
        // The value columns of all five pairs, so occupancy and B are fixed along with the
        // positions. Mode amplitudes have their own button.
        Rewrite_Columns(Grid_Atoms, st.rows, {3, 5, 7, 9, 11}, false, Format);
        if (Enabled(Grid_Params)) Rewrite_Value_Pairs(Grid_Params, params, 14, false, Format);
        break;
      case Button_Refine_Amplitudes:
      case Button_Fix_Amplitudes:
        for (int r = 1; r <= Mode_Count(Spin_Modes); ++r)
          Rewrite_Coded(Grid_Amplitudes, r, 2, button == Button_Refine_Amplitudes, Mode_Format);
        break;
      default: break;
    }
  }

  // The atoms (with the modes or the SASH blocks) are read into a copy of
  // the phase and stored together, so an unreadable cell changes nothing
  // and the page stays open.
  Store_Result Store() {
    // The count and the dependent grids are brought up to date first, so that param_rows and
    // sash_keys agree with the kinds read below.
    st.rows = Count();
    Rebuild_Parameters(m, p, st);
    Rebuild_Blocks();
    Page_Records copy = Take_Atoms(m, p);
    // The unresized atoms are kept for Store_Sash_Records, which runs after the copy has been
    // moved away.
    const std::vector<engine::model::Atom_Record> old_atoms = copy.atoms;
    // Must come before the fields are stored, because the bindings index the atom list up to
    // st.rows.
    copy.atoms.resize(static_cast<std::size_t>(st.rows));
    const std::vector<int> entries = Entries();
    // Updates no_b before Atom_Rows uses it to decide which B cells to bind.
    Follow_Kinds();
    Store_Result result(Store_Fields(Atom_Rows(st.rows, entries, st.param_rows, bvs, st.no_b), copy));
    // An atom made anisotropic here has no B.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == 2 && st.no_b[i]) copy.atoms[i].slot(engine::model::Atom_Column::Biso) = {};
    std::vector<engine::model::Form_Factor_Table_Record> records;
    if (modes)
      result += Read_Modes(copy.ph);
    else if (!Read_Sash_Blocks(Grid_Blocks, m, p, st.nat, st.sash_keys, records))
      result.errors.push_back("Some cells are undefined (III)");
    // Errors from the atoms and from the modes or blocks are collected before this point, so the
    // user sees them together and the model is still untouched.
    if (!result.Stored()) return result;
    result = Store_Result(Put_Back(m, std::move(copy)));
    // The SASH records follow only once the atoms are in the model, so a refused phase does not
    // get new blocks.
    if (result.Stored() && !modes) Store_Sash_Records(m, p, old_atoms, Block_Atom_Rows(st.sash_keys), std::move(records));
    return result;
  }
};

void Run_Atoms_Page(Editor& ed, int& phase, bool modes) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // A phase number outside 1 to Nph opens nothing.
  if (phase < 1 || phase > m.Nph) return;
  Atoms_Page_Run run{ed, m, phase, modes ? Modes_Atoms_Dialog_Id : Atoms_Dialog_Id, modes,
                     Bond_Valence_Phase(m.phase(phase))};
  // The description must exist before the dialog is loaded, and the dialog must be loaded before
  // its fields are set or filled.
  Define(run.id, modes);
  guikit::Dialog_Load(run.id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Page_Atoms);
  guikit::Dialog_Title((modes ? "Atoms Information (Symmetry Modes): Phase " : "Atoms Information: Phase ") +
                       std::to_string(phase));
  run.Load();
  Page_Events page;
  page.dialog = run.id;
  page.help = [&] {
    if (!modes) Show_Help_Page(ed, "dialog_refphaatm1.htm");
  };
  // The callbacks hold references to the local run, which stays alive because Run_Page is called
  // within this function.
  page.changed = [&](const guikit::Event& e) { run.Changed(e); };
  page.button = [&](int button) { run.Button(button); };
  page.store = [&] { return run.Store(); };
  Run_Page(ed, page);
}

}  // namespace

// The first five nuclear columns, in the order of the atom grid's pairs; the fourth must remain B
// for Col_B to hold.
std::span<const engine::model::Line_Field> Position_Columns() {
  return std::span(engine::model::atom_forms::Nuclear_Columns).first(5);
}

// The six columns directly after the positions, at indices 5 to 10 of the same table.
std::span<const engine::model::Line_Field> Beta_Columns() {
  return std::span(engine::model::atom_forms::Nuclear_Columns).subspan(5, 6);
}

// Takes the heading of the first FF column and appends k; the result is empty if the table has no
// such column.
std::string Form_Factor_Heading(int k) {
  for (const engine::model::Line_Field& c : engine::model::atom_forms::Nuclear_Columns)
    if (engine::model::Field_Column(c) == engine::model::Atom_Column::FF) return std::string(c.heading()) + std::to_string(k);
  return {};
}

// Each field becomes a value column followed by its refine checkbox, the layout the toggle and
// rewrite calls count on.
void Add_Coded_Columns(guikit::Control_Spec& grid, std::span<const engine::model::Line_Field> columns,
                       const char* format) {
  for (const engine::model::Line_Field& c : columns) {
    grid.columns.push_back(Col(std::string(c.heading()), guikit::Column_Kind::Real, 10, format));
    grid.columns.push_back(Col(Refine_Heading, guikit::Column_Kind::Check, 3));
  }
}

// Gives the page's bindings straight from the model, without an open dialog: kinds come from N_t
// instead of the grid, and no B cell is left out. Rows are limited to Max_Page_Atoms, as on the
// page.
Bindings Atoms_Fields(const engine::model::PCR_Model& m, int phase) {
  const engine::model::Phase_Record& ph = m.phase(phase);
  const Page_Records r = Take_Atoms(m, phase);
  const int rows = std::min(static_cast<int>(r.atoms.size()), Max_Page_Atoms);
  std::vector<int> entries, params;
  for (int i = 1; i <= rows; ++i) {
    entries.push_back(Entry_Of_Kind(r.atoms[static_cast<std::size_t>(i - 1)].N_t));
    if (entries.back() == 2 || entries.back() == 3) params.push_back(i);
  }
  return Atom_Rows(rows, entries, params, Bond_Valence_Phase(ph));
}

void Atoms_Page(Editor& ed, int& phase) { Run_Atoms_Page(ed, phase, false); }
void Symmetry_Modes_Page(Editor& ed, int& phase) { Run_Atoms_Page(ed, phase, true); }

void Define_Atoms_Dialogs() {
  Define(Atoms_Dialog_Id, false);
  Define(Modes_Atoms_Dialog_Id, true);
}

}  // namespace editor::dialogs
