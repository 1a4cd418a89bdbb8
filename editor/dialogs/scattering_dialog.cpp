#include "editor/dialogs/scattering_dialog.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::Scattering_Factor_Entry;
using guikit::Control;

enum : int {
  Field_Total = 1188,
  Check_Analytical = 1189,
  Spin_Analytical = 1186,
  Grid_Analytical = 1193,
  Check_Tabulated = 1192,
  Spin_Tabulated = 1297,
  Grid_Tabulated = 1194,
};
constexpr int Analytical_Rows = 60, Tabulated_Rows = 600;

void Define() {
  if (guikit::Dialog_Description(Scattering_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Scattering_Dialog_Id;
  d.title = "User given Scattering Sets";
  auto& c = d.controls;
  guikit::Control_Spec total = Control_Of(Field_Total, Control::Integer, "Total Number of Scattering Sets:");
  total.format = "(I5)";
  c.push_back(total);
  c.push_back(Control_Of(Check_Analytical, Control::Check,
                         "Analytical Function / Df',Df'' + internal exponential expansion coefficients"));
  // Each count beside the box of its sets.
  c.push_back(Spin_Of(Spin_Analytical, "", 0, 60));
  c.back().same_row = true;
  guikit::Control_Spec a = Control_Of(Grid_Analytical, Control::Grid, "");
  // The set's label, its two values and its expansion coefficients.
  const auto real = [](std::string head) {
    return guikit::Grid_Column{std::move(head), guikit::Column_Kind::Real, 12, "(f12.5)", {}};
  };
  a.columns.push_back(guikit::Grid_Column{"Label", guikit::Column_Kind::Text, 4, "", {}});
  a.columns.push_back(real("Value 1"));
  a.columns.push_back(real("Value 2"));
  for (int k = 1; k <= 9; ++k) a.columns.push_back(real("Coeff. " + std::to_string(k)));
  a.rows = Analytical_Rows;
  c.push_back(a);
  c.push_back(Control_Of(Check_Tabulated, Control::Check, "Tabulated Form Factors"));
  c.push_back(Spin_Of(Spin_Tabulated, "", 0, 60));
  c.back().same_row = true;
  guikit::Control_Spec t = Control_Of(Grid_Tabulated, Control::Grid, "");
  // The set's label and two values on its first row; one tabulated point a row.
  t.columns.push_back(guikit::Grid_Column{"Label", guikit::Column_Kind::Text, 4, "", {}});
  for (const char* head : {"Value 1", "Value 2", "Point X", "Point value"}) t.columns.push_back(real(head));
  t.rows = Tabulated_Rows;
  c.push_back(t);
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// A set is tabulated when the file gave its points (whatever its kind
// says), else by its kind and the radiation.
bool Tabulated(const Scattering_Factor_Entry& s, int job) {
  if (!s.Table.empty()) return true;
  if (s.Kind != 0) return false;
  if (std::abs(job) == engine::model::job::Neutron || std::abs(job) == engine::model::job::Neutron_Calculation)
    return false;
  return std::fabs(s.Coeff[2]) <= 0.001f;
}

void Put(int grid, int row, int column, double v) { guikit::Grid_Put_Real(grid, row, column, v, "(f12.5)"); }

// The cells of an analytical row filled from column 1 up to the first empty.
int Filled_Cells(int row) {
  int n = 0;
  while (n < 12 && !orbelin::text::Trim(guikit::Grid_Get_Text(Grid_Analytical, row, n + 1)).empty()) ++n;
  for (int k = n + 2; k <= 12; ++k)
    if (!orbelin::text::Trim(guikit::Grid_Get_Text(Grid_Analytical, row, k)).empty()) return -1;
  return n;
}

bool Cell_Empty(int grid, int row, int column) {
  return orbelin::text::Trim(guikit::Grid_Get_Text(grid, row, column)).empty();
}

void Spinner_Follows(int check, int spin, int grid) {
  const bool on = guikit::Get_Check(check);
  Enable({spin}, on);
  Enable({grid}, on && guikit::Get_Integer(spin) != 0);
}

// The sets of the pattern in the two grids: the analytical ones a row
// each, the tabulated ones a label row with their points and a blank row.
void Fill_Sets(const engine::model::Pattern_Record& p) {
  const int total = std::min<int>(std::abs(p.Nsc), static_cast<int>(p.Scatt.size()));
  guikit::Put_Integer(Field_Total, std::abs(p.Nsc));
  int analytical = 0, tabulated = 0, table_row = 1;
  if (total == 0) {
    Enable({Spin_Analytical, Spin_Tabulated, Grid_Analytical, Grid_Tabulated}, false);
  } else {
    for (int k = 0; k < total; ++k) {
      const Scattering_Factor_Entry& s = p.Scatt[static_cast<std::size_t>(k)];
      if (Tabulated(s, p.Job)) {
        ++tabulated;
        guikit::Grid_Put_Text(Grid_Tabulated, table_row, 1, s.Name);
        Put(Grid_Tabulated, table_row, 2, s.Value1);
        Put(Grid_Tabulated, table_row, 3, s.Value2);
        for (const auto& pt : s.Table) {
          Put(Grid_Tabulated, table_row, 4, pt[0]);
          Put(Grid_Tabulated, table_row, 5, pt[1]);
          ++table_row;
        }
        ++table_row;  // the separator row
        continue;
      }
      const int row = ++analytical;
      guikit::Grid_Put_Text(Grid_Analytical, row, 1, s.Name);
      Put(Grid_Analytical, row, 2, s.Value1);
      int coefficients = 0;
      if (s.Kind == 1) coefficients = 7;
      if (s.Kind == 0 && !(std::abs(p.Job) == engine::model::job::Neutron || std::abs(p.Job) == engine::model::job::Neutron_Calculation)) coefficients = 9;
      if (s.Kind != 0 || coefficients > 0) Put(Grid_Analytical, row, 3, s.Value2);
      for (int c = 0; c < coefficients; ++c) Put(Grid_Analytical, row, 4 + c, s.Coeff[static_cast<std::size_t>(c)]);
    }
    if (analytical > 0)
      guikit::Put_Check(Check_Analytical, true);
    else
      Enable({Spin_Analytical, Grid_Analytical}, false);
    if (tabulated > 0)
      guikit::Put_Check(Check_Tabulated, true);
    else
      Enable({Spin_Tabulated, Grid_Tabulated}, false);
  }
  guikit::Put_Integer(Spin_Analytical, analytical);
  guikit::Put_Integer(Spin_Tabulated, tabulated);
}

// The places in the pattern's list of its analytical and of its tabulated
// sets, in the order the grids show them.
struct Set_Places {
  std::vector<std::size_t> analytical, tabulated;
};

Set_Places Places_Of(const engine::model::Pattern_Record& p) {
  Set_Places out;
  const std::size_t total = std::min<std::size_t>(static_cast<std::size_t>(std::abs(p.Nsc)), p.Scatt.size());
  for (std::size_t k = 0; k < total; ++k) (Tabulated(p.Scatt[k], p.Job) ? out.tabulated : out.analytical).push_back(k);
  return out;
}

// The value of a cell into `v`, kept as it is while the cell shows it.
bool Read_Set_Value(int grid, int row, int column, float& v) { return Read_Shown_Real(grid, row, column, "(f12.5)", v); }

// The analytical rows, each from the set it shows (a new row from none).
bool Read_Analytical(const engine::model::Pattern_Record& p, const Set_Places& places, int m_rows,
                     std::vector<Scattering_Factor_Entry>& out) {
  bool ok = true;
  for (int r = 1; r <= m_rows; ++r) {
    const int cells = Filled_Cells(r);
    const std::size_t at = static_cast<std::size_t>(r - 1);
    Scattering_Factor_Entry s = at < places.analytical.size() ? p.Scatt[places.analytical[at]] : Scattering_Factor_Entry{};
    if (cells != 2 && cells != 3 && cells != 10 && cells != 12) {
      orbelin::messages::Error_Message_Box("Format is incompatible");
      out.push_back(std::move(s));
      continue;
    }
    s.Name = std::string(orbelin::text::Trim(guikit::Grid_Get_Text(Grid_Analytical, r, 1))).substr(0, 4);
    ok = Read_Set_Value(Grid_Analytical, r, 2, s.Value1) && ok;
    if (cells >= 3) ok = Read_Set_Value(Grid_Analytical, r, 3, s.Value2) && ok;
    s.Kind = cells == 3 ? 2 : cells == 10 ? 1 : 0;
    for (int c = 0; c + 4 <= cells; ++c) ok = Read_Set_Value(Grid_Analytical, r, 4 + c, s.Coeff[static_cast<std::size_t>(c)]) && ok;
    s.Table.clear();
    out.push_back(std::move(s));
  }
  return ok;
}

// The tabulated sets, each from the one it shows: its label row, then its
// points up to the first row without a point or the next label.  False
// when a set has no points.
bool Read_Tabulated(const engine::model::Pattern_Record& p, const Set_Places& places, int n_sets,
                    std::vector<Scattering_Factor_Entry>& out) {
  int row = 1;
  for (int k = 0; k < n_sets; ++k) {
    while (row <= Tabulated_Rows && Cell_Empty(Grid_Tabulated, row, 1)) ++row;
    if (row > Tabulated_Rows) return false;
    const std::size_t at = static_cast<std::size_t>(k);
    const Scattering_Factor_Entry was = at < places.tabulated.size() ? p.Scatt[places.tabulated[at]] : Scattering_Factor_Entry{};
    Scattering_Factor_Entry s;
    s.Kind = was.Kind;
    s.Name = std::string(orbelin::text::Trim(guikit::Grid_Get_Text(Grid_Tabulated, row, 1))).substr(0, 4);
    s.Value1 = was.Value1;
    s.Value2 = was.Value2;
    bool ok = Read_Set_Value(Grid_Tabulated, row, 2, s.Value1);
    ok = Read_Set_Value(Grid_Tabulated, row, 3, s.Value2) && ok;
    int r = row;
    do {
      if (Cell_Empty(Grid_Tabulated, r, 4) || Cell_Empty(Grid_Tabulated, r, 5)) break;
      if (static_cast<int>(s.Table.size()) >= Max_Table_Points) break;
      const std::size_t point = s.Table.size();
      std::array<float, 2> xy = point < was.Table.size() ? was.Table[point] : std::array<float, 2>{};
      ok = Read_Set_Value(Grid_Tabulated, r, 4, xy[0]) && ok;
      ok = Read_Set_Value(Grid_Tabulated, r, 5, xy[1]) && ok;
      s.Table.push_back(xy);
      ++r;
    } while (r <= Tabulated_Rows && Cell_Empty(Grid_Tabulated, r, 1));
    if (s.Table.empty() || !ok) return false;
    out.push_back(std::move(s));
    row = r + 1;
  }
  return true;
}

// OK: the sets as the grids hold them.  A row of the analytical grid whose
// cells match no form is named and skipped; the sets are stored together.
// With as many sets of each kind as before, each set goes back to its place
// in the pattern's list; otherwise the analytical ones come first.
Store_Result Store_Sets(engine::model::Pattern_Record& p) {
  const int m_rows = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Analytical), 0L, 60L));
  const int n_sets = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Tabulated), 0L, 60L));
  if (m_rows + n_sets > Max_Scattering_Sets) return Store_Result("A pattern holds at most 16 scattering sets");
  const Set_Places places = Places_Of(p);
  std::vector<Scattering_Factor_Entry> analytical, tabulated;
  const bool read = Read_Analytical(p, places, m_rows, analytical);
  if (!Read_Tabulated(p, places, n_sets, tabulated) || !read) return Store_Result("Input values are incorrect");
  std::vector<Scattering_Factor_Entry> sets;
  if (analytical.size() == places.analytical.size() && tabulated.size() == places.tabulated.size()) {
    sets.resize(analytical.size() + tabulated.size());
    for (std::size_t k = 0; k < analytical.size(); ++k) sets[places.analytical[k]] = std::move(analytical[k]);
    for (std::size_t k = 0; k < tabulated.size(); ++k) sets[places.tabulated[k]] = std::move(tabulated[k]);
  } else {
    sets = std::move(analytical);
    for (Scattering_Factor_Entry& s : tabulated) sets.push_back(std::move(s));
  }
  p.Scatt = std::move(sets);
  p.Nsc = n_sets == 0 ? m_rows : -(m_rows + n_sets);
  p.Scatt_Count = std::abs(p.Nsc);
  return Store_Result();
}

}  // namespace

void Scattering_Sets_Dialog(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::model::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Scattering_Dialog_Id);
  for (int f : {Spin_Analytical, Spin_Tabulated}) {
    guikit::Field_Colour(f, -1, guikit::Rgb(255, 255, 0));
    guikit::Range_Integer(f, 0, 60);
  }
  guikit::Dialog_Title("User given Scattering Sets: Pattern " + std::to_string(pattern));
  Fill_Sets(p);
  Page_Events page;
  page.dialog = Scattering_Dialog_Id;
  page.help_page = "dialog_patscatterform.htm";
  page.changed = [](const guikit::Event& e) {
    switch (e.values[0]) {
      case Spin_Analytical: Enable({Grid_Analytical}, guikit::Get_Integer(Spin_Analytical) != 0); break;
      case Spin_Tabulated: Enable({Grid_Tabulated}, guikit::Get_Integer(Spin_Tabulated) != 0); break;
      case Check_Analytical: Spinner_Follows(Check_Analytical, Spin_Analytical, Grid_Analytical); break;
      case Check_Tabulated: Spinner_Follows(Check_Tabulated, Spin_Tabulated, Grid_Tabulated); break;
      default: break;
    }
  };
  page.store = [&p] { return Store_Sets(p); };
  Run_Page(ed, page);
}

void Define_Scattering_Dialog() {
  Define();
}

}  // namespace editor::dialogs
