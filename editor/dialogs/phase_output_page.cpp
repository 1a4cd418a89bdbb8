/*
 * Shows the output choices of each phase in four grids and stores them back. Three grids have a
 * column for each phase, the geometry grid a row. Fill ticks and writes the cells from the model,
 * Modify reacts while the user edits, and Store_Phase_Output turns the cells back into Jvi, Jdi
 * and the bond-valence fields. The geometry grid has a varying number of ion-name columns; their
 * counts sit in one static record, so Layout_Geometry_Grid has to run before a name column is
 * addressed.
 */
#include "editor/dialogs/phase_output_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using guikit::Field_State;
using orbelin::text::Trim;

enum : int {
  Page_Sch = 350,
  Page_Int = 250,
  Page_Dis = 318,
  Page_Atm = 317,
  Grid_Sch = 1523,
  Grid_Int = 1513,
  Grid_Dis = 1524,
  Grid_Atm = 1522,
};
// The phase grids are built with sixteen columns, so the loops over phases in fill and store stop
// at the smaller of Nph and 16.
constexpr int Max_Phases = 16, Max_Ions = 16;

// The column counts of the cation and anion names while the dialog is open.
struct Geometry_Columns {
  int cations = 0, anions = 0;
};
// These counts are the key to the name columns: cation k is in column 7 + k and anion k in column
// 7 + cations + k. With three cations the first anion is in column 11.
Geometry_Columns& Columns() {
  static Geometry_Columns c;
  return c;
}

guikit::Control_Spec Phase_Grid(int id, int page, int rows) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", page);
  for (int p = 1; p <= Max_Phases; ++p) g.columns.push_back(Col(std::to_string(p), Column_Kind::Check, 3));
  g.rows = rows;
  return g;
}

// Fill and Store_Phase_Output both ask this, so the geometry and atom grids are read back under
// the same condition under which they were filled.
bool Has_Atoms(const engine::model::PCR_Model& m) {
  for (int p = 1; p <= m.Nph; ++p)
    if (m.phase(p).Nat != 0) return true;
  return false;
}

// Marks the columns that have no phase: with 2 phases and 16 columns, columns 3 to 16 get "-" and
// are disabled.
void Label_Phase_Columns(int grid, int phases, int columns) {
  for (int c = phases + 1; c <= columns; ++c) {
    guikit::Grid_Label_Column(grid, c, "-");
    guikit::Grid_Column_State(grid, c, Field_State::Disabled);
  }
}

// Makes the boxes of one column behave like radio buttons. Unticking returns early, so a column
// may also end with no box ticked.
void Exclusive(const guikit::Event& e, int rows) {
  const int row = e.values[2], column = e.values[3];
  if (row < 1 || column < 1 || !guikit::Grid_Get_Check(e.values[0], row, column)) return;
  for (int r = 1; r <= rows; ++r)
    if (r != row) guikit::Grid_Put_Check(e.values[0], r, column, false);
}

// A cell that holds a value: a text that is not blank, a ticked box.
bool Holds(int row, int column) { return !Trim(guikit::Grid_Get_Text(Grid_Dis, row, column)).empty(); }

// One row of the geometry grid, held outside the grid while its columns are laid out again. A
// distance, angle or tolerance of -1 stands for a blank cell.
struct Geometry_Row {
  bool gc = false, bvs = false;
  double dist = 0, angle = 0, tolerance = 0;
  int cations = 0, anions = 0;
  std::vector<std::string> cation_names, anion_names;
};

// Finds the names by the counts in Columns(), so it must run while these still describe the grid
// on screen.
std::vector<Geometry_Row> Read_Geometry_Rows(int n) {
  std::vector<Geometry_Row> rows(static_cast<std::size_t>(n));
  const Geometry_Columns& c = Columns();
  for (int r = 1; r <= n; ++r) {
    Geometry_Row& g = rows[static_cast<std::size_t>(r - 1)];
    g.gc = guikit::Grid_Get_Check(Grid_Dis, r, 1);
    g.bvs = guikit::Grid_Get_Check(Grid_Dis, r, 4);
    // Starts both at the blank marker, so an empty cell comes back empty and not as 0.
    g.dist = g.angle = -1.0;
    if (g.gc || g.bvs) {
      if (Holds(r, 2)) g.dist = guikit::Grid_Get_Real(Grid_Dis, r, 2);
      if (Holds(r, 3)) g.angle = guikit::Grid_Get_Real(Grid_Dis, r, 3);
    }
    if (!g.bvs) continue;
    if (Holds(r, 5)) g.cations = static_cast<int>(guikit::Grid_Get_Integer(Grid_Dis, r, 5));
    if (Holds(r, 6)) g.anions = static_cast<int>(guikit::Grid_Get_Integer(Grid_Dis, r, 6));
    if (g.cations + g.anions >= 1) {
      g.tolerance = -1.0;
      if (Holds(r, 7)) g.tolerance = guikit::Grid_Get_Real(Grid_Dis, r, 7);
    }
    // Only the names the grid has columns for.
    g.cation_names.assign(static_cast<std::size_t>(std::max(g.cations, 0)), "");
    // The name list is as long as the count typed, but only existing columns are read. When 3 is
    // typed where there was one cation column, the list becomes the old name and two empty ones.
    for (int k = 1; k <= g.cations && k <= c.cations; ++k)
      if (Holds(r, 7 + k)) g.cation_names[static_cast<std::size_t>(k - 1)] = guikit::Grid_Get_Text(Grid_Dis, r, 7 + k);
    g.anion_names.assign(static_cast<std::size_t>(std::max(g.anions, 0)), "");
    for (int k = 1; k <= g.anions && k <= c.anions; ++k)
      if (Holds(r, 7 + c.cations + k))
        g.anion_names[static_cast<std::size_t>(k - 1)] = guikit::Grid_Get_Text(Grid_Dis, r, 7 + c.cations + k);
  }
  return rows;
}

// The counterpart of Read_Geometry_Rows. It places the names by the new counts, so Columns() must
// be updated before it is called.
void Write_Geometry_Rows(const std::vector<Geometry_Row>& rows) {
  const Geometry_Columns& c = Columns();
  const int last = guikit::Grid_Column_Count(Grid_Dis);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const Geometry_Row& g = rows[i];
    guikit::Grid_Put_Check(Grid_Dis, r, 1, g.gc);
    guikit::Grid_Put_Check(Grid_Dis, r, 4, g.bvs);
    if (g.gc || g.bvs) {
      // The marker -1 fails this test and leaves the cell blank, while an entered 0 passes and is
      // written.
      if (g.dist > -1.0e-4) guikit::Grid_Put_Real(Grid_Dis, r, 2, g.dist, "(f8.4)");
      if (g.angle > -1.0e-4) guikit::Grid_Put_Real(Grid_Dis, r, 3, g.angle, "(f8.4)");
    } else {
      for (int col : {2, 3}) guikit::Grid_Cell_State(Grid_Dis, r, col, Field_State::Disabled);
    }
    if (!g.bvs) {
      for (int col = 5; col <= last; ++col) guikit::Grid_Cell_State(Grid_Dis, r, col, Field_State::Disabled);
      continue;
    }
    guikit::Grid_Put_Integer(Grid_Dis, r, 5, g.cations);
    guikit::Grid_Put_Integer(Grid_Dis, r, 6, g.anions);
    // Column 7 exists only when some phase has an ion, hence the check on the last column.
    if (g.cations + g.anions >= 1 && g.tolerance > -1.0e-4 && last >= 7)
      guikit::Grid_Put_Real(Grid_Dis, r, 7, g.tolerance, "(f8.4)");
    for (int k = 1; k <= static_cast<int>(g.cation_names.size()) && k <= c.cations; ++k)
      guikit::Grid_Put_Text(Grid_Dis, r, 7 + k, g.cation_names[static_cast<std::size_t>(k - 1)].substr(0, 6));
    for (int k = 1; k <= static_cast<int>(g.anion_names.size()) && k <= c.anions; ++k)
      guikit::Grid_Put_Text(Grid_Dis, r, 7 + c.cations + k, g.anion_names[static_cast<std::size_t>(k - 1)].substr(0, 6));
  }
}

// Reads an ion count as a number from 0 to 16: 20 gives 16, and a cell that reports an error gives
// 0. The result of the first Info_Error call is dropped, so that the second one speaks for this
// read alone.
int Read_Count(int row, int column) {
  guikit::Info_Error();
  const long v = guikit::Grid_Get_Integer(Grid_Dis, row, column);
  if (guikit::Info_Error() != guikit::Error_None) return 0;
  return static_cast<int>(std::clamp(v, 0L, long{Max_Ions}));
}

void Fill(engine::model::PCR_Model& m) {
  const int n = std::min(m.Nph, Max_Phases);
  for (int grid : {Grid_Sch, Grid_Int}) Label_Phase_Columns(grid, n, Max_Phases);
  guikit::Grid_Label_Row(Grid_Sch, 1, "SCHAKAL Format");
  guikit::Grid_Label_Row(Grid_Sch, 2, "STRUPLO Format");
  guikit::Grid_Label_Row(Grid_Int, 1, "Overlapped peaks");
  for (int p = 1; p <= n; ++p) {
    const int jvi = m.phase(p).Jvi;
    // Jvi feeds two grids: 1 and 2 tick a graphical format, 11 the overlap list. Since it holds
    // one code, a fill ticks at most one of the three boxes of a phase.
    if (jvi == 1 || jvi == 2) {
      guikit::Grid_Put_Check(Grid_Sch, 1, p, jvi == 1);
      guikit::Grid_Put_Check(Grid_Sch, 2, p, jvi == 2);
    }
    guikit::Grid_Put_Check(Grid_Int, 1, p, jvi == 11);
  }
  if (!Has_Atoms(m)) return;
  // Distances, angles and bond valences.
  int cations = 0, anions = 0;
  for (int p = 1; p <= n; ++p) {
    // The grid is as wide as its largest phase needs. With one cation in phase 1 and three in
    // phase 2 there are three cation columns, and phase 1 has the last two disabled.
    cations = std::max(cations, std::min(m.phase(p).N_cations, Max_Ions));
    anions = std::max(anions, std::min(m.phase(p).N_anions, Max_Ions));
  }
  // The empty mode keeps no entries, so the cells have to be written after this call.
  Layout_Geometry_Grid(cations, anions, n, "");
  for (int p = 1; p <= n; ++p) {
    const engine::model::Phase_Record& ph = m.phase(p);
    if (ph.Jdi == 3) guikit::Grid_Put_Check(Grid_Dis, p, 1, true);
    if (ph.Jdi == 4) guikit::Grid_Put_Check(Grid_Dis, p, 4, true);
    if (ph.Jdi == 3 || ph.Jdi == 4) {
      guikit::Grid_Put_Real(Grid_Dis, p, 2, ph.BV_Max_Dist, "(f8.4)");
      guikit::Grid_Put_Real(Grid_Dis, p, 3, ph.BV_Max_Angle, "(f8.4)");
    } else {
      for (int col : {2, 3}) guikit::Grid_Cell_State(Grid_Dis, p, col, Field_State::Disabled);
    }
    const int last = guikit::Grid_Column_Count(Grid_Dis);
    // The keyword ticks the BVS box for Jdi 3 as well; this is how a phase shows both calculations
    // at once.
    if (Trim(ph.BV_Keyword) == "BVS") {
      guikit::Grid_Put_Check(Grid_Dis, p, 4, true);
      const int nc = std::clamp(ph.N_cations, 0, Max_Ions), na = std::clamp(ph.N_anions, 0, Max_Ions);
      guikit::Grid_Put_Integer(Grid_Dis, p, 5, nc);
      guikit::Grid_Put_Integer(Grid_Dis, p, 6, na);
      if (last >= 7) guikit::Grid_Put_Real(Grid_Dis, p, 7, ph.BV_Tolerance, "(f8.3)");
      for (int k = 1; k <= cations; ++k) {
        // A name missing from a list shorter than its count leaves its cell blank but open for
        // typing; only columns past the phase's own count are disabled.
        if (k <= nc && k <= static_cast<int>(ph.Cations.size()))
          guikit::Grid_Put_Text(Grid_Dis, p, 7 + k, Trim(ph.Cations[static_cast<std::size_t>(k - 1)]));
        else if (k > nc)
          guikit::Grid_Cell_State(Grid_Dis, p, 7 + k, Field_State::Disabled);
      }
      for (int k = 1; k <= anions; ++k) {
        if (k <= na && k <= static_cast<int>(ph.Anions.size()))
          guikit::Grid_Put_Text(Grid_Dis, p, 7 + cations + k, Trim(ph.Anions[static_cast<std::size_t>(k - 1)]));
        else if (k > na)
          guikit::Grid_Cell_State(Grid_Dis, p, 7 + cations + k, Field_State::Disabled);
      }
    } else {
      for (int col = 5; col <= last; ++col) guikit::Grid_Cell_State(Grid_Dis, p, col, Field_State::Disabled);
    }
  }
  // Atom files.
  const int columns = std::max(n, 10);
  guikit::Grid_Columns(Grid_Atm, columns);
  Label_Phase_Columns(Grid_Atm, n, columns);
  guikit::Grid_Label_Row(Grid_Atm, 1, "Atoms within a primitive cell for magnetic phase");
  guikit::Grid_Label_Row(Grid_Atm, 2, "Magnetic phase information for TESSALY program");
  guikit::Grid_Label_Row(Grid_Atm, 3, "Atoms inside a conventional cell");
  for (int p = 1; p <= n; ++p) {
    const int jdi = m.phase(p).Jdi;
    // Store_Phase_Output holds the reverse of this mapping, so the two must be changed together.
    const int row = jdi == 1 ? 1 : jdi == -1 ? 2 : jdi == 2 ? 3 : 0;
    if (row > 0) {
      for (int r = 1; r <= 3; ++r) guikit::Grid_Put_Check(Grid_Atm, r, p, r == row);
    } else if (jdi == 3 || jdi == 4) {
      // Jdi is taken by the geometric calculations here, and it can hold one choice only, so the
      // atom-file column of this phase is closed.
      guikit::Grid_Label_Column(Grid_Atm, p, "-");
      guikit::Grid_Column_State(Grid_Atm, p, Field_State::Disabled);
    }
  }
}

}  // namespace

void Store_Phase_Output(engine::model::PCR_Model& m) {
  const int n = std::min(m.Nph, Max_Phases);
  for (int p = 1; p <= n; ++p) {
    engine::model::Phase_Record& ph = m.phase(p);
    const bool sch = guikit::Grid_Get_Check(Grid_Sch, 1, p), str = guikit::Grid_Get_Check(Grid_Sch, 2, p);
    // Exactly one ticked box gives 1 or 2; none or both give 0.
    ph.Jvi = sch != str ? (sch ? 1 : 2) : 0;
    // The overlap list wins over a graphical format, but counts only for a profile matching phase.
    // An 11 on a phase of another kind is therefore stored as 0.
    if (ph.Jbt == engine::model::jbt::Profile_Matching && guikit::Grid_Get_Check(Grid_Int, 1, p)) ph.Jvi = 11;
  }
  if (Has_Atoms(m)) {
    const Geometry_Columns& c = Columns();
    for (int p = 1; p <= n; ++p) {
      engine::model::Phase_Record& ph = m.phase(p);
      const bool gc = guikit::Grid_Get_Check(Grid_Dis, p, 1), bvs = guikit::Grid_Get_Check(Grid_Dis, p, 4);
      // Cleared first, so that the keyword survives only if the BVS box is ticked now.
      ph.BV_Keyword = "   ";
      if (gc) {
        // GC decides the code when both boxes are ticked: GC with BVS gives 3 and the keyword, BVS
        // alone gives 4 and the keyword, GC alone gives 3 with a blank keyword.
        ph.Jdi = 3;
        if (bvs) ph.BV_Keyword = "BVS";
      } else if (bvs) {
        ph.Jdi = 4;
        ph.BV_Keyword = "BVS";
      } else {
        ph.Jdi = 0;
      }
      // Raises a negative entry to 0, so -1.5 is stored as 0.
      auto non_negative = [](double v) { return static_cast<float>(std::max(v, 0.0)); };
      if (ph.Jdi == 3 || ph.Jdi == 4) {
        ph.BV_Max_Dist = non_negative(guikit::Grid_Get_Real(Grid_Dis, p, 2));
        ph.BV_Max_Angle = non_negative(guikit::Grid_Get_Real(Grid_Dis, p, 3));
      }
      if (ph.BV_Keyword == "BVS") {
        // The counts are held to the name columns present, so the loops below never run past the
        // grid or into the other kind of ion. Without BVS this block is skipped and the phase
        // keeps its earlier ions and tolerance.
        ph.N_cations = std::min(Read_Count(p, 5), c.cations);
        ph.N_anions = std::min(Read_Count(p, 6), c.anions);
        if (guikit::Grid_Column_Count(Grid_Dis) >= 7) ph.BV_Tolerance = non_negative(guikit::Grid_Get_Real(Grid_Dis, p, 7));
        // The lists only grow here: names past a lowered count stay in the vector, and the count
        // says how many are in use.
        ph.Cations.resize(std::max<std::size_t>(ph.Cations.size(), static_cast<std::size_t>(ph.N_cations)));
        ph.Anions.resize(std::max<std::size_t>(ph.Anions.size(), static_cast<std::size_t>(ph.N_anions)));
        // Names are trimmed and cut to four characters, and a blank cell is stored as four blanks.
        for (int k = 1; k <= ph.N_cations; ++k)
          ph.Cations[static_cast<std::size_t>(k - 1)] = Holds(p, 7 + k) ? std::string(Trim(guikit::Grid_Get_Text(Grid_Dis, p, 7 + k))).substr(0, 4) : "    ";
        for (int k = 1; k <= ph.N_anions; ++k)
          ph.Anions[static_cast<std::size_t>(k - 1)] =
              Holds(p, 7 + c.cations + k) ? std::string(Trim(guikit::Grid_Get_Text(Grid_Dis, p, 7 + c.cations + k))).substr(0, 4)
                                          : "    ";
      }
    }
    // Comes after the geometry pass because it may overwrite Jdi. One ticked atom box replaces the
    // 3 or 4 set above, while none or several leave it: GC ticked together with row 3 ends as 2.
    for (int p = 1; p <= n; ++p) {
      int ticked = 0, count = 0;
      for (int r = 1; r <= 3; ++r)
        if (guikit::Grid_Get_Check(Grid_Atm, r, p)) {
          ticked = r;
          ++count;
        }
      if (count == 1) m.phase(p).Jdi = ticked == 1 ? 1 : ticked == 2 ? -1 : 2;
    }
  }
  // More is set when a phase has an output option, but it is not cleared when there is none, as
  // this code does not know what else may need it.
  for (int p = 1; p <= n; ++p)
    if (m.phase(p).Jvi != 0 || m.phase(p).Jdi != 0) m.phase(p).More = 1;
}

namespace {

// Goes on only if the first two event values name the same field; the row and column of the cell
// are then in values 2 and 3.
void Modify(const engine::model::PCR_Model& m, const guikit::Event& e) {
  if (e.values[0] != e.values[1]) return;
  const int grid = e.values[0], r = e.values[2], c = e.values[3];
  if (grid == Grid_Sch) Exclusive(e, 2);
  if (grid == Grid_Atm) Exclusive(e, 3);
  if (grid != Grid_Dis || r < 1) return;
  const int n = std::min(m.Nph, Max_Phases);
  auto cells = [&](int from, int to, bool on) {
    for (int col = from; col <= to; ++col) guikit::Grid_Cell_State(Grid_Dis, r, col, on ? Field_State::Enabled : Field_State::Disabled);
  };
  const bool gc = guikit::Grid_Get_Check(Grid_Dis, r, 1), bvs = guikit::Grid_Get_Check(Grid_Dis, r, 4);
  if (c == 1) {
    // The two distances serve both calculations, so unticking GC leaves them open while BVS is
    // still ticked.
    cells(2, 3, gc || bvs);
  } else if (c == 4) {
    if (bvs) {
      cells(2, 3, true);
      // Ticking opens only the two counts; the tolerance and name columns depend on the numbers
      // typed there.
      cells(5, 6, true);
    } else {
      cells(5, guikit::Grid_Column_Count(Grid_Dis), false);
      cells(2, 3, gc);
    }
  } else if (c == 5 || c == 6) {
    // The name columns are shared by all rows, so the largest count of the shown phases decides.
    // Lowering one phase from 3 to 1 still leaves three columns if another phase has 3.
    int largest = 0;
    for (int row = 1; row <= n; ++row) largest = std::max(largest, Read_Count(row, c));
    if (c == 5)
      Layout_Geometry_Grid(largest, Columns().anions, n, "modify");
    else
      Layout_Geometry_Grid(Columns().cations, largest, n, "modify");
  }
}

}  // namespace

// Rebuilds the geometry grid for new ion counts. The order is fixed: save the rows under the old
// counts, change the columns, record the new counts, remake the rows and write the saved entries
// back.
void Layout_Geometry_Grid(int cations, int anions, int phases, const std::string& mode) {
  // An empty mode or one starting with "ini" begins with blank cells; another mode, such as
  // "modify", carries the entries over.
  const bool keep = !mode.empty() && mode.substr(0, 3) != "ini";
  std::vector<Geometry_Row> rows;
  if (keep) rows = Read_Geometry_Rows(phases);
  // The numbers are positions in the column list of Define_Phase_Output_Pages, where 8 is the
  // cation column and 9 the anion column, repeated as needed. Three cations and one anion give 1
  // to 7, 8, 8, 8, 9, eleven columns in all.
  std::vector<int> layout{1, 2, 3, 4, 5, 6};
  if (cations + anions > 0) {
    layout.push_back(7);
    layout.insert(layout.end(), static_cast<std::size_t>(cations), 8);
    layout.insert(layout.end(), static_cast<std::size_t>(anions), 9);
  }
  guikit::Grid_Layout_Columns(Grid_Dis, layout);
  Columns() = {cations, anions};
  const int nrows = std::max(phases, 3);
  // The entries to keep are in `rows` by now, so the grid can be emptied before it gets its new
  // rows.
  guikit::Grid_Rows(Grid_Dis, 0);
  guikit::Grid_Rows(Grid_Dis, nrows);
  for (int r = 1; r <= nrows; ++r) {
    guikit::Grid_Label_Row(Grid_Dis, r, r <= phases ? "Phase " + std::to_string(r) : " ");
    // The grid has at least three rows; those without a phase are closed to input.
    if (r > phases)
      for (int col = 1; col <= static_cast<int>(layout.size()); ++col) guikit::Grid_Cell_State(Grid_Dis, r, col, Field_State::Disabled);
  }
  if (keep) Write_Geometry_Rows(rows);
}

void Define_Phase_Output_Pages(guikit::Dialog_Spec& d, int tabs) {
  auto& c = d.controls;
  c.push_back(Control_Of(Page_Sch, Control::Page, "Graphical Format (SCH)", tabs));
  c.push_back(Phase_Grid(Grid_Sch, Page_Sch, 2));
  c.push_back(Control_Of(Page_Int, Control::Page, "Overlapped peaks List (INT)", tabs));
  c.push_back(Phase_Grid(Grid_Int, Page_Int, 1));
  c.push_back(Control_Of(Page_Dis, Control::Page, "Geometric Calculations (DIS)", tabs));
  guikit::Control_Spec dis = Control_Of(Grid_Dis, Control::Grid, "", Page_Dis);
  // The order matters: Layout_Geometry_Grid picks these columns by position, and the cells are
  // read and written by fixed numbers up to 7.
  dis.columns = {Col("GC", Column_Kind::Check, 3),
                 Col("Max. Distance", Column_Kind::Real, 8, "(f8.4)"),
                 Col("Max. Distance (Angle)", Column_Kind::Real, 8, "(f8.4)"),
                 Col("BVS", Column_Kind::Check, 3),
                 Col("N. Cations", Column_Kind::Integer, 3, "(I3)"),
                 Col("N. Anions", Column_Kind::Integer, 3, "(I3)"),
                 Col("(%) Tolerance", Column_Kind::Real, 8, "(f8.3)"),
                 Col("Cation", Column_Kind::Text, 4),
                 Col("Anion", Column_Kind::Text, 4)};
  dis.rows = 3;
  c.push_back(dis);
  c.push_back(Control_Of(3181, Control::Label, "GC= Active the Geometric Calculations", Page_Dis));
  c.push_back(Control_Of(3182, Control::Label, "BVS= Active the Bond Valence Sum calculations", Page_Dis));
  c.push_back(Control_Of(Page_Atm, Control::Page, "Atoms Information File (ATM)", tabs));
  c.push_back(Phase_Grid(Grid_Atm, Page_Atm, 3));
}

bool Phase_Output_Grid(int field) {
  return field == Grid_Sch || field == Grid_Int || field == Grid_Dis || field == Grid_Atm;
}

// Takes the mode in either case. 'M' without an event and an unknown mode do nothing.
void Phase_Output_Page(Editor& ed, char mode, const guikit::Event* event) {
  engine::model::PCR_Model& m = ed.rc.Model;
  switch (mode) {
    case 'F':
    case 'f': Fill(m); break;
    case 'S':
    case 's': Store_Phase_Output(m); break;
    case 'M':
    case 'm':
      if (event) Modify(m, *event);
      break;
    default: break;
  }
}

}  // namespace editor::dialogs
