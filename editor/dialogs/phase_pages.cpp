/*
 * Runs two parameter pages for one phase and pattern: a list of named further parameters whose
 * length the user sets, and a fixed set of cell, scale and extinction values. Both load their
 * dialog, take the records of the phase and pattern, fill the cells through bindings and pass
 * callbacks to Run_Page. Bindings also drive the refine and fix buttons and the store. The further
 * page builds its bindings anew from the spin count, because its rows can change while it is open.
 */
#include "editor/dialogs/phase_pages.h"

#include <cstdio>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;

using namespace further;
using namespace intensities;
constexpr int Max_Further = 100;
// Twelve columns: a small negative value does not fit ten ("-.76180E-02").
const char* const Coefficient_Format = "(g12.5)";

void Define() {
  // Both dialogs are defined together below, so finding the first one means that neither needs
  // defining again.
  if (guikit::Dialog_Description(Further_Dialog_Id)) return;
  guikit::Dialog_Spec f;
  f.id = Further_Dialog_Id;
  f.title = "Rigid Body Parameters";
  f.controls.push_back(Control_Of(1007, Control::Label, "Number of Parameters:"));
  f.controls.push_back(Spin_Of(Spin_Count, "", 0, Max_Further));
  guikit::Control_Spec g = Control_Of(Grid_Further, Control::Grid, "");
  g.columns = {Col("Name", Column_Kind::Text, 14), Col("Coefficients", Column_Kind::Real, 10, "(f10.4)"),
               Col(Refine_Heading, Column_Kind::Check, 3)};
  f.controls.push_back(g);
  f.controls.push_back(Control_Of(Refine_All_Button, Control::Push_Button, "Refine All"));
  f.controls.push_back(Control_Of(Fix_All_Button, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(f);
  guikit::Define_Dialog(f);

  guikit::Dialog_Spec d;
  d.id = Intensities_Dialog_Id;
  d.title = "Integrate Intensity";
  auto group_grid = [&d](int group, const char* label, int grid, std::vector<guikit::Grid_Column> columns) {
    d.controls.push_back(Control_Of(group, Control::Group, label));
    guikit::Control_Spec c = Control_Of(grid, Control::Grid, "", group);
    c.columns = std::move(columns);
    c.rows = 1;
    d.controls.push_back(c);
  };
  std::vector<guikit::Grid_Column> cell;
  for (const char* h : {"a", "b", "c"}) cell.push_back(Col(h, Column_Kind::Real, 10, "(f10.5)"));
  for (const char* h : {"alpha", "beta", "gamma"}) cell.push_back(Col(h, Column_Kind::Real, 10, "(f10.2)"));
  // Makes n pairs of columns, a value followed by its refine box, so six scale factors take twelve
  // columns. Intensities_Fields relies on this pairing for its column numbers.
  auto coded = [](int n) {
    std::vector<guikit::Grid_Column> c;
    for (int k = 1; k <= n; ++k) {
      c.push_back(Col(std::to_string(k), Column_Kind::Real, 10, Coefficient_Format));
      c.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
    }
    return c;
  };
  group_grid(1950, "Cell Parameters", Grid_Cell, cell);
  group_grid(1951, "Scale Factors", Grid_Scales, coded(6));
  group_grid(1952, "Extintion Parameters", Grid_Extinction, coded(7));
  d.controls.push_back(Control_Of(Refine_All_Button, Control::Push_Button, "Refine All"));
  d.controls.push_back(Control_Of(Fix_All_Button, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// Pads the title to the 14 characters of the name column: "Parameter #7" gets two blanks, and
// "Parameter #100", the longest for the 100 rows allowed, fits exactly.
std::string Parameter_Title(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", i);
  std::string number(orbelin::text::Trim(buf));
  std::string t = "Parameter #" + number;
  t.resize(14, ' ');
  return t;
}

void Further_Rows(int n) {
  guikit::Grid_Rows(Grid_Further, n);
  for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(Grid_Further, r, Parameter_Title(r));
}

// The rows of `n` further parameters: their names and values.
Bindings Further_Rows_Fields(int n) {
  Bindings b;
  for (int i = 1; i <= n; ++i) {
    // The vector is grown before the address is taken, because a resize can move its elements.
    // This lets a row added on the page be bound before the model has an entry for it.
    b.push_back({Grid_Further, i, 1, "", [i](Page_Records& r) {
                   if (static_cast<int>(r.ph.Further.size()) < i) r.ph.Further.resize(static_cast<std::size_t>(i));
                   Place place;
                   place.text = &r.ph.Further[static_cast<std::size_t>(i - 1)].Name;
                   place.text_width = 14;
                   return place;
                 }});
    // The values are slots in sequence, apart from the names: row 3 uses the slot two after the
    // first.
    b.push_back(Phase_Slot_Cell(Grid_Further, i, 2, engine::model::Phase_Slot::Further + (i - 1), "(f10.4)"));
  }
  return b;
}

}  // namespace

// Uses the count stored in the model, which fits the first load; after that the page follows its
// spin field.
Bindings Further_Fields(const engine::model::PCR_Model& m, int phase, int) {
  return Further_Rows_Fields(std::min(m.phase(phase).Furth, Max_Further));
}

Bindings Intensities_Fields(const engine::model::PCR_Model&, int, int) {
  Bindings b;
  // The cell has plain values with no refine boxes, so its columns run from 1 to 6, unlike the
  // paired columns of the other two grids.
  for (int k = 0; k < 6; ++k)
    b.push_back({Grid_Cell, 1, k + 1, k < 3 ? "(f10.5)" : "(f10.2)",
                 [k](Page_Records& r) { return Place{.real = &r.pp.Phase_Cell[static_cast<std::size_t>(k)]}; }});
  // The scale factors and the extinction parameters of their lines.
  namespace lines = engine::model::profile_lines;
  // Place k of a line, counted from 0, goes to column 2k + 1: the third scale factor is in column
  // 5 and its refine box in column 6.
  for (const engine::model::Control_Line* line : {&lines::Scales, &lines::Extinction})
    for (std::size_t k = 0; k < engine::model::Place_Count(*line); ++k)
      b.push_back(Phase_Slot_Cell(line == &lines::Scales ? Grid_Scales : Grid_Extinction, 1, 2 * static_cast<int>(k) + 1,
                                  engine::model::Line_Place(*line, k), Coefficient_Format));
  return b;
}

void Further_Params_Page(Editor& ed, int& phase, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // A phase or pattern outside the model ends the call before a dialog is loaded.
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  Define();
  guikit::Dialog_Load(Further_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Further);
  guikit::Dialog_Title(Refinement_Page_Title("Futher Parameters: ", phase, pattern));
  const int count = std::min(m.phase(phase).Furth, Max_Further);
  guikit::Put_Integer(Spin_Count, count);
  if (count == 0)
    Enable({Grid_Further}, false);
  else
    Further_Rows(count);
  // Comes after the rows are made, as the loaded names and values need cells to go into.
  Page_Records r = Take_Records(m, phase, pattern);
  Load_Fields(m, Further_Fields(m, phase, pattern), r);
  // Clamps the count at each read, so the callbacks below work with 0 to 100 rows whatever the
  // field holds.
  auto spin = []() { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Further})); };
  Page_Events page;
  page.dialog = Further_Dialog_Id;
  page.help_page = "dialog_refphapatfurther.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == Grid_Further && e.values[1] == Grid_Further) Grid_Toggle_Code(e, 3, "(f10.4)");
    if (e.values[0] == Spin_Count || e.values[1] == Spin_Count) {
      // A new count changes only the grid here; the model's Furth stays as it was until the store.
      // At 0 the grid is disabled and its rows are left alone.
      const int n = spin();
      Enable({Grid_Further}, n > 0);
      if (n > 0) Further_Rows(n);
    }
  };
  page.button = [&](int button) {
    // Built from the count on screen, so rows added since the page opened are refined or fixed
    // too.
    if (button == Refine_All_Button || button == Fix_All_Button)
      Rewrite_Fields(Further_Rows_Fields(spin()), button == Refine_All_Button);
  };
  page.store = [&] {
    const int n = spin();
    // The new count is set in the same records that receive the rows, so the two are stored
    // together.
    return Store_Page(m, phase, pattern, Further_Rows_Fields(n), [n](Page_Records& copy) {
      copy.ph.Furth = n;
      return std::string();
    });
  };
  Run_Page(ed, page);
}

void Intensities_Page(Editor& ed, int& phase, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  Define();
  guikit::Dialog_Load(Intensities_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Integrate Intensities: ", phase, pattern, "  "));
  for (int g : {Grid_Cell, Grid_Scales, Grid_Extinction}) guikit::Grid_Label_Row(g, 1, "Coefficients");
  // The set of fields does not change while the page is open, so one list serves loading, buttons
  // and store. The callbacks hold it by reference, so it has to live until Run_Page returns.
  const Bindings fields = Intensities_Fields(m, phase, pattern);
  Page_Records r = Take_Records(m, phase, pattern);
  Load_Fields(m, fields, r);
  Page_Events page;
  page.dialog = Intensities_Dialog_Id;
  page.help_page = "dialog_refphapatintensities.htm";
  page.changed = [](const guikit::Event& e) {
    // The cell grid has no refine boxes, so its changes are left out; in the other two the box is
    // the second column of each pair.
    if (e.values[0] == e.values[1] && e.values[0] != Grid_Cell) Grid_Toggle_Code(e, 2, Coefficient_Format);
  };
  page.button = [&](int button) {
    if (button == Refine_All_Button || button == Fix_All_Button) Rewrite_Fields(fields, button == Refine_All_Button);
  };
  page.store = [&] { return Store_Page(m, phase, pattern, fields); };
  Run_Page(ed, page);
}

void Define_Phase_Pages() {
  Define();
}

}  // namespace editor::dialogs
