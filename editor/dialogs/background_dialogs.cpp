/*
 * Shows and stores the background mode and the excluded regions of one pattern. Each dialog loads
 * a copy of the pattern's records through a list of bindings, lets events enable fields or resize
 * the grid, and on OK builds the bindings again from what the dialog then shows. The mode is kept
 * in the model as Nba and shown as a row from 1 to 8, with a pair of functions converting between
 * the two.
 */
#include "editor/dialogs/background_dialogs.h"

#include <algorithm>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/model/dimensions.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace background_type;
using namespace excluded;
constexpr int Max_Shown_Regions = 25;

struct Mode {
  int control;
  const char* label;
};
// The order fixes the row numbers: entry i is row i + 1 of Background_Row and Background_Nba, so
// Fourier Filtering, the fifth, is row 5. The Group_Radios call in Define repeats this order,
// since the chosen radio is read back as its place in the group.
constexpr Mode Modes[8] = {
    {1171, " 6-Coefficients polynomial function"},
    {1176, "12-Coefficients polynomial function"},
    {1177, "Debye-like (12-coeff.)+ polynomial functions (6-coeff)"},
    {1181, "12-Coefficients Fourier-cosine series"},
    {1174, "Fourier Filtering"},
    {1172, "Background File transformed by 4-coefficients expression"},
    {1173, "Linear Interpolation between a set background points with refinable heights"},
    {1175, "Interpolation by cubic splines"},
};

void Define() {
  // Both dialogs are declared in one go, so finding the first is enough to know that the second
  // exists too.
  if (guikit::Dialog_Description(Background_Dialog_Id)) return;
  guikit::Dialog_Spec b;
  b.id = Background_Dialog_Id;
  b.title = "Background Information";
  b.controls.push_back(Control_Of(1190, Control::Group, "Background Mode"));
  for (const Mode& m : Modes) b.controls.push_back(Control_Of(m.control, Control::Radio, m.label, 1190));
  Group_Radios(b, {1171, 1176, 1177, 1181, 1174, 1172, 1173, 1175});
  b.controls.push_back(Real_Of(Field_Origin, "Origin of the polynomial:", "(f10.3)", -guikit::No_Limit,
                               guikit::No_Limit));
  guikit::Control_Spec window = Control_Of(Spin_Window, Control::Real_Spin, "Number of points taken for Fourier Filter:");
  window.format = "(f10.2)";
  window.minimum = 0;
  window.maximum = 100000;
  window.step = 0.5;
  b.controls.push_back(window);
  b.controls.push_back(Control_Of(Field_File, Control::Text, "File name:"));
  b.controls.push_back(Control_Of(Button_Browse, Control::Push_Button, "Browse..."));
  Add_Dialog_Buttons(b);
  guikit::Define_Dialog(b);

  guikit::Dialog_Spec x;
  x.id = Excluded_Dialog_Id;
  x.title = "Pattern_Exclude Regions";
  x.controls.push_back(Spin_Of(Spin_Count, "Number of excluded Regions:", 0, Max_Shown_Regions));
  guikit::Control_Spec grid = Control_Of(Grid_Regions, Control::Grid, "");
  const engine::model::Control_Line& region = engine::model::pattern_lines::Excluded_Region;
  grid.columns = {Col(Field_Heading(region, 0), guikit::Column_Kind::Real, 12, "(f12.2)"),
                  Col(Field_Heading(region, 1), guikit::Column_Kind::Real, 12, "(f12.2)")};
  grid.rows = Max_Shown_Regions;
  x.controls.push_back(grid);
  Add_Dialog_Buttons(x);
  guikit::Define_Dialog(x);
}

// The window belongs to Fourier filtering (row 5) and the file name to the file background (row
// 6); the other rows disable both.
void Mode_Fields(int row) {
  Enable({Spin_Window}, row == 5);
  Enable({Field_File, Button_Browse}, row == 6);
}

// The fields with the mode as shown: the window is read for Fourier
// filtering (row 5) only.
Bindings Background_Type_Bindings(bool window) {
  std::vector<int> radios;
  for (const Mode& mode : Modes) radios.push_back(mode.control);
  Bindings b = {
      Real_Field(Field_Origin, "(f10.3)", [](Page_Records& r) -> float& { return r.p.Bkpos; }),
      Radio_Field(radios,
                  [](Page_Records& r) {
                    // The record keeps an Nba while the dialog shows a row, so the choice carries
                    // both conversions: an Nba of -4 selects row 4, and choosing row 8 then stores
                    // -10.
                    Choice c;
                    c.value = &r.p.Nba;
                    c.entries = 8;
                    c.entry = Background_Row;
                    c.take = Background_Nba;
                    return c;
                  }),
  };
  if (window) b.push_back(Real_Field(Spin_Window, "(f10.2)", [](Page_Records& r) -> float& { return r.p.FWINDOW; }));
  return Optional(std::move(b));
}

// The limits of `n` regions (the table grows to hold them).
Bindings Region_Bindings(int n) {
  Bindings b;
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= 2; ++c)
      b.push_back({Grid_Regions, k, c, "(f12.2)", [k, c](Page_Records& r) {
                     // The table is grown before the pointer is taken, since resizing may move its
                     // elements.
                     if (static_cast<int>(r.p.Excluded.size()) < k) r.p.Excluded.resize(static_cast<std::size_t>(k));
                     return Place{.real = &r.p.Excluded[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)]};
                   }, "Cells are undefined. Please check it!"});
  return b;
}

void Region_Rows(int count) {
  guikit::Grid_Rows(Grid_Regions, count);
  for (int k = 1; k <= count; ++k) guikit::Grid_Label_Row(Grid_Regions, k, "Region " + std::to_string(k));
}

// The regions the dialog holds for a pattern: its first 25 rows, or as many
// as the pattern has up to the engine's limit, so that an OK keeps them all.
int Most_Regions(const engine::model::Pattern_Record& p) {
  // A pattern with 10 regions still gets 25 rows; one with 30 gets 30 if IEXCL allows that many.
  return std::max(Max_Shown_Regions, std::min(p.Nex, engine::model::IEXCL));
}

}  // namespace

int Background_Row(int nba) {
  switch (nba) {
    case engine::model::nba::Polynomial: return 1;
    case engine::model::nba::Polynomial_12: return 2;
    case engine::model::nba::Debye_Polynomial: return 3;
    case engine::model::nba::Fourier_Cosine: return 4;
    case engine::model::nba::Fourier_Filter: return 5;
    case engine::model::nba::Background_File: return 6;
    default: break;
  }
  // The remaining values carry a count of points: 2 and up are linear interpolation, -5 and below
  // splines, so 7 gives row 7 and -7 gives row 8.
  if (nba >= 2) return 7;
  if (nba <= -5) return 8;
  return 1;
}

// Rows 7 and 8 need the present value because it holds the number of points. A count that already
// fits the row is kept; otherwise 10 points are taken, so choosing row 7 on an Nba of -7 stores
// 10.
int Background_Nba(int row, int nba) {
  switch (row) {
    case 2: return -3;
    case 3: return -1;
    case 4: return -4;
    case 5: return -2;
    case 6: return 1;
    case 7: return nba >= 2 ? nba : 10;
    case 8: return nba <= -5 ? nba : -10;
    default: return 0;
  }
}

Bindings Background_Type_Fields(const engine::model::PCR_Model& m, int pattern) {
  return Background_Type_Bindings(Background_Row(m.pattern(pattern).Nba) == 5);
}

Bindings Excluded_Fields(const engine::model::PCR_Model& m, int pattern) {
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  // Bounding by the table's own size keeps loading from binding regions the pattern has no limits
  // for.
  return Region_Bindings(std::min({p.Nex, Most_Regions(p), static_cast<int>(p.Excluded.size())}));
}

void Background_Type_Dialog(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  Define();
  guikit::Dialog_Load(Background_Dialog_Id);
  Enable({Spin_Window, Field_File, Button_Browse}, false);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, Background_Type_Fields(m, pattern), r);
  Mode_Fields(Background_Row(m.pattern(pattern).Nba));
  Page_Events page;
  page.dialog = Background_Dialog_Id;
  page.help_page = "dialog_patbackground.htm";
  page.changed = [](const guikit::Event&) { Mode_Fields(guikit::Get_Radio(Modes[0].control)); };
  page.button = [](int button) {
    if (button == Button_Browse)
      guikit::Put_Text(Field_File, Browse_File("Name of Background Data File|*.bac|", "Quorvane Input Files", ".bac"));
  };
  page.store = [&] {
    // The fields are built anew from the radio as it stands at OK: the mode may have changed since
    // loading, and the window is stored just when row 5 is chosen.
    return Store_Page(m, 0, pattern, Background_Type_Bindings(guikit::Get_Radio(Modes[0].control) == 5));
  };
  Run_Page(ed, page);
}

void Excluded_Regions_Dialog(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Excluded_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  const int most = Most_Regions(p);
  // The declared range ends at 25, so it is widened before the count is put in.
  guikit::Range_Integer(Spin_Count, 0, most);
  guikit::Dialog_Title("Exclude Regions: Pattern " + std::to_string(pattern));
  guikit::Put_Integer(Spin_Count, p.Nex);
  const int shown = std::min(p.Nex, most);
  if (shown <= 0)
    Enable({Grid_Regions}, false);
  else
    Region_Rows(shown);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, Excluded_Fields(m, pattern), r);
  // The same clamped count sizes the rows and the store, so both agree on which regions exist.
  auto count = [most] { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{most})); };
  Page_Events page;
  page.dialog = Excluded_Dialog_Id;
  page.help_page = "dialog_patexcludereg.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] != Spin_Count) return;
    const int n = count();
    Enable({Grid_Regions}, n != 0);
    if (n != 0) Region_Rows(n);
  };
  // Every limit is read before any is stored: a region with an unreadable
  // limit changes nothing.
  page.store = [&] {
    const int n = count();
    // Nex is set on the copied records along with the limits, so a refused page leaves the old
    // count too. Lowering the count binds fewer rows and leaves the later limits in the table.
    return Store_Page(m, 0, pattern, Region_Bindings(n), [n](Page_Records& copy) {
      copy.p.Nex = n;
      return Store_Result();
    });
  };
  Run_Page(ed, page);
}

void Define_Background_Dialogs() {
  Define();
}

}  // namespace editor::dialogs
