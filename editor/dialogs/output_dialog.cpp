/*
 * Edits which output files a refinement writes, for the whole control file, for each pattern and
 * for each phase. The grids are declared from one table, and lists of bindings tie their boxes to
 * model fields; the same lists fill the pages and store them. Each page function is called with
 * 'F' to fill its page and with 'M' after a change, to keep boxes that depend on each other in
 * step. Several boxes can share one model value (Rpa, Ls2, Ipr, Ioc), so the order of the bindings
 * and the conditions on them matter. Storing works on a copy of the model.
 */
#include "editor/dialogs/output_dialog.h"

#include <functional>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/dialogs/phase_output_page.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::Pattern_Record;
using guikit::Column_Kind;
using guikit::Control;

using namespace output;

// A grid whose columns are the patterns and whose rows are the choices of
// one field.
struct Choice_Grid {
  // The identifiers of the tab page and of the grid that stands on it.
  int page, grid;
  const char* tab;
  // The row texts from top to bottom; row r of the grid is element r - 1.
  std::vector<const char*> rows;
};
// Built on the first call and shared afterwards, so the references that Grid_Of hands out stay
// valid.
const std::vector<Choice_Grid>& Choice_Grids() {
  static const std::vector<Choice_Grid> g = {
      {332, Grid_Out, "Output Information File (OUT)",
       {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
        "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
        "Cal. and Obs. integrated intensities are written", "List reflec. from second wavelength is written"}},
      {340, Grid_Sim, "Simulated Diffraction File (SIM)", {"Simulation diffraction pattern File"}},
      {335, Grid_Sum, "Summary Parameters File (SUM)", {"Analysis of the goodness of the refinement"}},
      {156, Grid_Bac, "Background File (BAC)", {"Background File", "Difference pattern File"}},
      {288, Grid_Fou, "Structure Factors File (FOU)",
       {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "GOMBRIX (fou,inp)"}},
      {157, Grid_Hkl, "Reflections File (HKL)",
       {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
        "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)", "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"}},
      {141, Grid_Prf, "Refinement Profile File (PRF)",
       {"DREVANT", "DREVANT+IGOR", "DREVANT+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}},
      {155, Grid_Sub, "Calculated Profile File (SUB)",
       {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}},
  };
  return g;
}

// Declares the dialog once, before any model is looked at. It therefore makes room for seven
// patterns and leaves it to the fill step to label the grids and switch off what is not used.
void Define() {
  if (guikit::Dialog_Description(Output_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Output_Dialog_Id;
  d.title = "Output Information";
  auto& c = d.controls;
  c.push_back(Control_Of(1079, Control::Group, "PCR Input File"));
  c.push_back(List_Of(Combo_Pcr, "PCR Update:", {"Overwrite PCR File", "Create CODFIL.NEW"}, 1079));
  c.push_back(Control_Of(Check_Classical, Control::Check, "Classical Output Format for a Single Pattern in PCR File", 1079));
  c.push_back(Control_Of(1087, Control::Group, "Output Files"));
  c.push_back(Control_Of(Check_Rpa, Control::Check, "Summary of refined parameters (RPA)", 1087));
  c.push_back(Control_Of(Check_Cif, Control::Check, "Crystallographic Information File (CIF)", 1087));
  c.push_back(Control_Of(Check_Sym, Control::Check, "List of Symmetry operators on file (SYM)", 1087));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_General, Control::Page, "General Output Information", Tabs));
  c.push_back(Control_Of(Page_Patterns, Control::Page, "Patterns Output Information", Tabs));
  c.push_back(Control_Of(Page_Phases, Control::Page, "Phases Output Information", Tabs));
  c.push_back(Control_Of(Tabs_General, Control::Tab, "", Page_General));
  c.push_back(Control_Of(Tabs_Patterns, Control::Tab, "", Page_Patterns));
  c.push_back(Control_Of(Tabs_Phases, Control::Tab, "", Page_Phases));
  for (const Choice_Grid& g : Choice_Grids()) {
    // The first three grids of the table go under the general tab, the others under the patterns
    // tab.
    const int tabs = g.grid == Grid_Out || g.grid == Grid_Sim || g.grid == Grid_Sum ? Tabs_General : Tabs_Patterns;
    c.push_back(Control_Of(g.page, Control::Page, g.tab, tabs));
    guikit::Control_Spec grid = Control_Of(g.grid, Control::Grid, "", g.page);
    // One column of check boxes for each of seven patterns. This is where the limit min(NPATT, 7)
    // in the rest of the code comes from.
    for (int p = 1; p <= 7; ++p)
      grid.columns.push_back(guikit::Grid_Column{std::to_string(p), Column_Kind::Check, 3, "", {}});
    grid.rows = static_cast<int>(g.rows.size());
    c.push_back(grid);
  }
  c.push_back(Control_Of(Check_Sho, Control::Check, "Only Information from the last cycle is printed", 332));
  c.push_back(List_Of(Combo_Mat, "Correlation Matrix Ouput:",
                      {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}, 332));
  // Each pattern's box (its file written, its plot shown) and its limits.
  for (const auto& [page, grid, tab, box] : {std::tuple{315, Grid_Sav, "List Reflections File (SAV)", "Write"},
                                             std::tuple{352, Grid_Plot, "Refinement Plot on Screen", "Plot"}}) {
    c.push_back(Control_Of(page, Control::Page, tab, Tabs_Patterns));
    guikit::Control_Spec g = Control_Of(grid, Control::Grid, "", page);
    g.columns = {guikit::Grid_Column{box, Column_Kind::Check, 5, "", {}},
                 guikit::Grid_Column{"TH_min", Column_Kind::Real, 10, "(f10.3)", {}},
                 guikit::Grid_Column{"TH_max", Column_Kind::Real, 10, "(f10.3)", {}}};
    // Only a starting size; Limit_Rows sets the number of rows when the page is filled.
    g.rows = 4;
    c.push_back(g);
  }
  Define_Phase_Output_Pages(d, Tabs_Phases);
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// Looks a grid up in the table. The callers pass identifiers that are in it, so the first entry at
// the end only gives the function a value to return.
const Choice_Grid& Grid_Of(int grid) {
  for (const Choice_Grid& g : Choice_Grids())
    if (g.grid == grid) return g;
  return Choice_Grids().front();
}

void Label_Grid(const engine::model::PCR_Model& m, int grid) {
  const Choice_Grid& g = Grid_Of(grid);
  for (std::size_t r = 0; r < g.rows.size(); ++r) guikit::Grid_Label_Row(grid, static_cast<int>(r) + 1, g.rows[r]);
  // With two patterns, columns 3 to 7 are headed "-" and disabled.
  for (int p = m.NPATT + 1; p <= 7; ++p) {
    guikit::Grid_Label_Column(grid, p, "-");
    guikit::Grid_Column_State(grid, p, guikit::Field_State::Disabled);
  }
}

// The rows of an exclusive group: the row values; the field's accessor.
struct Exclusive {
  // The grid whose columns, one for each pattern, hold the group.
  int grid;
  std::vector<int> values;  // the value row r stands for (positive)
  std::function<int&(Pattern_Record&)> field;
  bool magnitude = false;  // the rows stand for |value|
};

// Gives the row, counted from 1, that shows a value, or 0 when no box stands for it. For the
// background grid with values {2, 3}, a 3 is row 2 and a 1 is row 0. With magnitude set, -4 is
// shown in the row of 4.
int Shown_Row(const Exclusive& x, int value) {
  const int v = x.magnitude ? std::abs(value) : value;
  for (std::size_t r = 0; r < x.values.size(); ++r)
    if (x.values[r] == v) return static_cast<int>(r) + 1;
  return 0;
}

// A group as a choice of a pattern's column: exactly one box ticked gives
// its row's value; no box (or several) gives `none`, or keeps the value
// when there is none; the row the model's value is shown as keeps it (its
// sign included).
Choice Exclusive_Choice(const Exclusive& x, Pattern_Record& p, std::optional<int> none) {
  Choice c;
  c.value = &x.field(p);
  c.entries = static_cast<int>(x.values.size());
  // The lambdas hold copies of the group's data, because the choice is used after this function
  // has returned. Only c.value points outside, into the pattern passed in, and is good as long as
  // that record is.
  c.entry = [x](int v) { return Shown_Row(x, v); };
  c.take = [values = x.values, none](int e, int v) {
    // Entries count from 1: in the background grid a tick in row 1 gives values[0], which is 2.
    // Without an entry the result is `none`, or the old value v when there is no such number.
    if (e >= 1) return values[static_cast<std::size_t>(e - 1)];
    return none ? *none : v;
  };
  return c;
}

// Makes the boxes of a column work like option buttons: ticking one clears the others in that
// column. Clearing a box changes nothing else, so a column may be left with no tick, which is how
// a user asks for none of the choices.
void Exclusive_Modify(const guikit::Event& e, int rows) {
  const int row = e.values[2], column = e.values[3];
  if (row < 1 || column < 1) return;
  if (!guikit::Grid_Get_Check(e.values[0], row, column)) return;
  for (int r = 1; r <= rows; ++r)
    if (r != row) guikit::Grid_Put_Check(e.values[0], r, column, false);
}

// The order counts: Pattern_Output_Fields treats the last group, Grid_Sub, differently, so a new
// group has to go before it. Its field Ipr is also used by row 4 of the OUT grid, which stands for
// the value 1, and so the boxes here cover only 2 and 3.
std::vector<Exclusive> Pattern_Groups() {
  return {
      {Grid_Bac, {2, 3}, [](Pattern_Record& p) -> int& { return p.Ppl; }},
      {Grid_Fou, {1, 2, 3, 4}, [](Pattern_Record& p) -> int& { return p.Fou; }},
      {Grid_Hkl, {1, 2, 3, 4, 5}, [](Pattern_Record& p) -> int& { return p.Hkl; }, true},
      {Grid_Prf, {1, 2, 3, 4, 5}, [](Pattern_Record& p) -> int& { return p.Prf; }},
      {Grid_Sub, {2, 3}, [](Pattern_Record& p) -> int& { return p.Ipr; }},
  };
}

// Shows at least four rows. With two patterns, rows 1 and 2 are labelled "Pattern 1" and "Pattern
// 2", while rows 3 and 4 are blank and disabled.
void Limit_Rows(const engine::model::PCR_Model& m, int grid) {
  const int rows = std::max(m.NPATT, 4);
  guikit::Grid_Rows(grid, rows);
  for (int r = 1; r <= rows; ++r) {
    guikit::Grid_Label_Row(grid, r, r <= m.NPATT ? "Pattern " + std::to_string(r) : " ");
    if (r > m.NPATT)
      for (int c = 1; c <= 3; ++c) guikit::Grid_Cell_State(grid, r, c, guikit::Field_State::Disabled);
  }
}

// Switches the two limits of a row; the box in column 1 stays usable, since it is what turns them
// on again.
void Limit_Cells(int grid, int row, bool on) {
  for (int c = 2; c <= 3; ++c)
    guikit::Grid_Cell_State(grid, row, c, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}
// A choice of the general page's output grid: ticked when `ticked` says so
// of the value, ticking gives `on`, clearing `off` of the value before.
Field_Binding Out_Cell(int row, int p, int Pattern_Record::*member, std::function<bool(int)> ticked,
                       std::function<int(int e, int v)> take) {
  // The place is worked out only when the binding is given its records, so one binding can read
  // from the model as well as write to a copy of it. The single entry means 1 for ticked and 0 for
  // cleared, and that is the e which `take` receives.
  return {Grid_Out, row, p, "", [=](Page_Records& r) {
            Place place;
            place.choice.value = &(r.model->pattern(p).*member);
            place.choice.entries = 1;
            place.choice.entry = [ticked](int v) { return ticked(v) ? 1 : 0; };
            place.choice.take = take;
            place.shown = Shown::Check;
            return place;
          }};
}

// Whether the pages' boxes of the reflection list (SAV) are ticked, and of
// each pattern's plot limits.
bool Sav_Ticked(const engine::model::PCR_Model& m) {
  // One ticked row is enough, because the list is asked for through a single value, Rpa, for all
  // patterns.
  bool sav = false;
  for (int p = 1; p <= std::min(m.NPATT, 7); ++p) sav = sav || guikit::Grid_Get_Check(Grid_Sav, p, 1);
  return sav;
}
// Element p - 1 belongs to pattern p, the indexing that Pattern_Output_Fields uses.
std::vector<bool> Plot_Ticked(const engine::model::PCR_Model& m) {
  std::vector<bool> on;
  for (int p = 1; p <= std::min(m.NPATT, 7); ++p) on.push_back(guikit::Grid_Get_Check(Grid_Plot, p, 1));
  return on;
}

// The two limits of a pattern in row p of a limits grid, kept when one
// does not read.
Bindings Limit_Cells_Of(int grid, int p) {
  // Both limits grids, SAV and plot, use these cells, and in both they stand for the same two
  // fields of the pattern.
  return Optional({{grid, p, 2, "(f10.3)", [p](Page_Records& r) { return Place{.real = &r.model->pattern(p).Plot_2Th1}; }},
                   {grid, p, 3, "(f10.3)", [p](Page_Records& r) { return Place{.real = &r.model->pattern(p).Plot_2Th2}; }}});
}

}  // namespace

Bindings General_Output_Fields(const engine::model::PCR_Model& m) {
  // The return type is written out because a lambda would otherwise return a copy of the model,
  // and pointers into that copy would be useless.
  auto model = [](Page_Records& r) -> engine::model::PCR_Model& { return *r.model; };
  Bindings b = {
      Choice_Field(Check_Sho, Shown::Check, [=](Page_Records& r) { return Flag_Of(model(r).Sho, [](int v) { return v > 0; }, 1, 0); }),
      Choice_Field(Combo_Mat, Shown::Option,
                   [=](Page_Records& r) {
                     Choice c;
                     c.value = &model(r).Mat;
                     c.entries = 3;
                     // Values 0, 1 and 2 are entries 1, 2 and 3; any other value is shown as
                     // "None".
                     c.entry = [](int v) { return v >= 0 && v <= 2 ? v + 1 : 1; };
                     c.take = [](int e, int v) { return e >= 1 ? e - 1 : v; };
                     return c;
                   }),
  };
  // A value the boxes cannot show is kept while its box is left as shown.
  auto one = [](int v) { return v == 1; };
  auto flag = [](int e, int) { return e == 1 ? 1 : 0; };
  using P = Pattern_Record;
  // The bindings depend on the values the model has now, so the list has to be made again whenever
  // these may have changed, as is done for loading and for storing.
  for (int p = 1; p <= std::min(m.NPATT, 7); ++p) {
    const Pattern_Record& r = m.pattern(p);
    b.push_back(Out_Cell(1, p, &P::Ls1, one, flag));
    // Ls2 also serves the plot page, where 4 stands for the plot. Row 2 is not bound then, or its
    // cleared box could replace the 4.
    if (r.Ls2 != 4) b.push_back(Out_Cell(2, p, &P::Ls2, one, flag));
    b.push_back(Out_Cell(3, p, &P::Ls3, one, flag));
    // The same for Ipr: 2 and 3 belong to the calculated-profile grid, so row 4 is bound only when
    // the value is neither.
    if (r.Ipr != 2 && r.Ipr != 3) b.push_back(Out_Cell(4, p, &P::Ipr, one, flag));
    // Row 5: the observed intensities (Ioc 1, or 2 with row 6's list of the
    // second wavelength).
    b.push_back(Out_Cell(5, p, &P::Ioc, [](int v) { return v == 1 || v == 2; }, [](int e, int) { return e == 1 ? 1 : 0; }));
    // Rows 5 and 6 share Ioc and build on each other in this order. From 0 with both ticked, row 5
    // gives 1 and row 6 raises it to 2. From 2 with only row 6 cleared, the value goes back to 1.
    // From 2 with both cleared, row 5 gives 0 and row 6 leaves that as it is.
    b.push_back(Out_Cell(6, p, &P::Ioc, [](int v) { return v == 2; }, [](int e, int v) { return e == 1 ? 2 : v == 2 ? 1 : v; }));
    // A simulated pattern is asked for by any pattern and not taken back.
    if (!engine::model::job::Is_X_Ray_Or_Neutron_Data(r.Job))
      b.push_back({Grid_Sim, 1, p, "", [=](Page_Records& rec) {
                     Place place;
                     place.choice = Flag_Of(model(rec).Dum, [](int v) { return v == 1; }, 1, 0);
                     // Every simulated pattern's box is bound to the one Dum of the model. If a
                     // cleared box gave 0, pattern 2 left unticked would undo the tick of pattern
                     // 1.
                     place.choice.take = [](int e, int v) { return e == 1 ? 1 : v; };
                     place.shown = Shown::Check;
                     return place;
                   }});
    // Any value of Ana other than 0 shows as ticked, and a newly ticked box gives 1.
    b.push_back({Grid_Sum, 1, p, "", [p](Page_Records& rec) {
                   Place place;
                   place.choice = Flag_Of(rec.model->pattern(p).Ana, [](int v) { return v != 0; }, 1, 0);
                   place.shown = Shown::Check;
                   return place;
                 }});
  }
  return b;
}

// The caller says which limits count, through sav and plot: from the model's values when the page
// is filled, from the boxes on the screen when it is stored. Limits that are not asked for are not
// bound, so whatever stands in their disabled cells is not read.
Bindings Pattern_Output_Fields(const engine::model::PCR_Model& m, bool sav, const std::vector<bool>& plot) {
  Bindings b;
  const std::vector<Exclusive> groups = Pattern_Groups();
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (int p = 1; p <= std::min(m.NPATT, 7); ++p) {
      // The calculated profiles (the last group) keep a value without a box.
      const std::optional<int> none = g + 1 < groups.size() ? std::optional<int>(0) : std::nullopt;
      // The binding covers a whole column, not one cell: row 0 stands for whichever row is ticked.
      // The group is copied into the lambda because the local list ends with this function.
      b.push_back({groups[g].grid, 0, p, "", [x = groups[g], p, none](Page_Records& r) {
                     Place place;
                     place.choice = Exclusive_Choice(x, r.model->pattern(p), none);
                     place.shown = Shown::Ticked_Row;
                     return place;
                   }});
    }
  if (sav)
    for (int p = 1; p <= std::min(m.NPATT, 7); ++p) Append(b, Limit_Cells_Of(Grid_Sav, p));
  for (int p = 1; p <= static_cast<int>(plot.size()); ++p) {
    b.push_back({Grid_Plot, p, 1, "", [p](Page_Records& r) {
                   Place place;
                   place.choice = Flag_Of(r.model->pattern(p).Ls2, [](int v) { return v == 4; }, 4, 0);
                   place.choice.take = [](int e, int v) { return e == 1 ? 4 : v; };
                   place.shown = Shown::Check;
                   return place;
                 }});
    // The limits follow their box in the list and are bound only for patterns that are plotted.
    if (plot[static_cast<std::size_t>(p - 1)]) Append(b, Limit_Cells_Of(Grid_Plot, p));
  }
  return b;
}

namespace {

// The fields of the dialog with the boxes of the reflection list and of
// the plot limits as given.
// The dialog's own fields: how the control file is updated, the symmetry
// file.
Bindings Output_Own_Fields() {
  return {
      Choice_Field(Combo_Pcr, Shown::Option,
                   [](Page_Records& r) {
                     Choice c;
                     c.value = &r.model->Pcr;
                     c.entries = 2;
                     // The list has two entries only, so any value other than 1 is shown as the
                     // second, "Create CODFIL.NEW".
                     c.entry = [](int v) { return v == 1 ? 1 : 2; };
                     c.take = [](int e, int v) { return e == 1 ? 1 : e == 2 ? 2 : v; };
                     return c;
                   }),
      Choice_Field(Check_Sym, Shown::Check,
                   [](Page_Records& r) { return Flag_Of(r.model->Sym, [](int v) { return v >= 1; }, 1, 0); }),
  };
}

// The general fields come before the pattern fields, so for a shared value the pattern page has
// the last word. With Ipr 0, a tick in row 4 of the OUT grid gives 1, and a tick in the first row
// of the calculated-profile grid then makes it 2.
Bindings Output_Bindings(const engine::model::PCR_Model& m, bool sav, const std::vector<bool>& plot) {
  Bindings b = Output_Own_Fields();
  Append(b, General_Output_Fields(m));
  Append(b, Pattern_Output_Fields(m, sav, plot));
  return b;
}

// OK: the fields, then what several boxes decide together (the summary
// files, the classical layout with the title, the phases' pages), read
// into a copy of the model and stored at once.
Store_Result Store_Output(engine::model::PCR_Model& m) {
  // These three boxes end up in one value, Rpa: -1 for CIF, 1 for RPA, 2 for SAV and 0 for none,
  // with CIF before RPA before SAV when more than one is ticked. An Rpa of -2 is shown as CIF and
  // stays -2 unless one of the boxes is changed.
  const bool cif = guikit::Get_Check(Check_Cif), rpa = guikit::Get_Check(Check_Rpa), sav = Sav_Ticked(m);
  // A disabled box counts as cleared, as it is when there are two or more patterns.
  const bool classical = guikit::Get_Check(Check_Classical) && Enabled(Check_Classical);
  // The box as the dialog showed it: the layout and the title change only
  // when the user ticks or clears it.
  const bool shown_classical = m.NPATT < 2 && m.Single_Pattern_Form;
  // The lambda runs on the copy that the bindings have been read into. It captures the box states
  // by value, as they were when the store began.
  return Store_Records(m, Take_Model(m), Output_Bindings(m, sav, Plot_Ticked(m)), [=](Page_Records& copy) {
    engine::model::PCR_Model& c = *copy.model;
    // A value the three boxes cannot show is kept while they stay as shown.
    if (cif != (c.Rpa < 0) || rpa != (c.Rpa == 1) || sav != (c.Rpa == 2)) c.Rpa = cif ? -1 : rpa ? 1 : sav ? 2 : 0;
    std::string& title = c.Title;
    if (classical == shown_classical) {
    } else if (classical) {
      c.Single_Pattern_Form = true;
      // The classical layout marks its title with COMM. A title that has the word anywhere is left
      // alone; otherwise it is put in front, and the result is cut to 150 characters.
      if (title.find("COMM") == std::string::npos) title = ("COMM " + title).substr(0, 150);
    } else {
      c.Single_Pattern_Form = false;
      // Takes off the word and the character after it, but only from the start: "COMM Silicon"
      // becomes "Silicon". A title of five characters or fewer has nothing left and becomes empty.
      if (title.rfind("COMM", 0) == 0) title = title.size() > 5 ? title.substr(5) : std::string();
    }
    // The phases' pages also write to the copy, so they reach the model together with everything
    // else.
    Store_Phase_Output(c);
    return Store_Result();
  });
}

}  // namespace

// Lists the fields without a dialog on the screen: what Store_Output reads from the SAV and plot
// boxes is taken here from Rpa and Ls2.
Bindings Output_Fields(const engine::model::PCR_Model& m) {
  std::vector<bool> plot;
  for (int p = 1; p <= std::min(m.NPATT, 7); ++p) plot.push_back(m.pattern(p).Ls2 == 4);
  return Output_Bindings(m, m.Rpa == 2, plot);
}

// The event is needed only for 'M'; without one that mode does nothing.
void General_Output_Page(Editor& ed, char mode, const guikit::Event* event) {
  engine::model::PCR_Model& m = ed.rc.Model;
  const int n = std::min(m.NPATT, 7);
  switch (mode) {
    case 'F':
    case 'f': {
      for (int g : {Grid_Out, Grid_Sim, Grid_Sum}) Label_Grid(m, g);
      for (int p = 1; p <= n; ++p)
        if (engine::model::job::Is_X_Ray_Or_Neutron_Data(m.pattern(p).Job)) {
          // Simulation does not apply to a pattern with measured data. Its cell is emptied and its
          // column disabled, and General_Output_Fields has no binding for it.
          guikit::Grid_Put_Text(Grid_Sim, 1, p, "");
          guikit::Grid_Column_State(Grid_Sim, p, guikit::Field_State::Disabled);
        }
      Page_Records r = Take_Model(m);
      Load_Fields(m, General_Output_Fields(m), r);
      break;
    }
    case 'M':
    case 'm': {
      // Changes in the SIM grid arrive here too, but only boxes of the OUT grid depend on each
      // other.
      if (!event || event->values[0] != Grid_Out) break;
      const int row = event->values[2], column = event->values[3];
      // Keeps the rule that row 6 implies row 5, since both are stored in Ioc and 2 means both.
      // Clearing row 5 clears row 6 with it; ticking row 6 ticks row 5.
      if (row == 5 && !guikit::Grid_Get_Check(Grid_Out, 5, column)) guikit::Grid_Put_Check(Grid_Out, 6, column, false);
      if (row == 6 && guikit::Grid_Get_Check(Grid_Out, 6, column)) guikit::Grid_Put_Check(Grid_Out, 5, column, true);
      break;
    }
    default: break;
  }
}

void Pattern_Output_Page(Editor& ed, char mode, const guikit::Event* event) {
  engine::model::PCR_Model& m = ed.rc.Model;
  const int n = std::min(m.NPATT, 7);
  const std::vector<Exclusive> groups = Pattern_Groups();
  switch (mode) {
    case 'F':
    case 'f': {
      for (const Exclusive& x : groups) Label_Grid(m, x.grid);
      // Row 1 of the reflections grid gets another text when a simulated pattern has Hkl 1 or -1.
      // The row label is common to all columns, so one such pattern changes it for all.
      for (int p = 1; p <= n; ++p)
        if (std::abs(m.pattern(p).Hkl) == 1 && !engine::model::job::Is_X_Ray_Or_Neutron_Data(m.pattern(p).Job))
          guikit::Grid_Label_Row(Grid_Hkl, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
      std::vector<bool> plot;
      for (int grid : {Grid_Sav, Grid_Plot}) {
        Limit_Rows(m, grid);
        for (int p = 1; p <= n; ++p) {
          // SAV has one answer for all patterns, while the plot has one for each.
          const bool on = grid == Grid_Sav ? m.Rpa == 2 : m.pattern(p).Ls2 == 4;
          // The SAV boxes are set by hand because no binding stands for them; Rpa is put together
          // in Store_Output. The plot boxes have bindings and are filled by Load_Fields below.
          if (grid == Grid_Sav) guikit::Grid_Put_Check(grid, p, 1, on);
          if (grid == Grid_Plot) plot.push_back(on);
          Limit_Cells(grid, p, on);
        }
      }
      Page_Records r = Take_Model(m);
      Load_Fields(m, Pattern_Output_Fields(m, m.Rpa == 2, plot), r);
      break;
    }
    case 'M':
    case 'm': {
      if (!event) break;
      const int grid = event->values[0];
      for (const Exclusive& x : groups)
        if (x.grid == grid) Exclusive_Modify(*event, static_cast<int>(x.values.size()));
      // As one Rpa covers all patterns, a change of one SAV box is copied to every pattern's row,
      // and the limits are switched along with it.
      if (grid == Grid_Sav && event->values[3] == 1) {
        const bool on = guikit::Grid_Get_Check(Grid_Sav, event->values[2], 1);
        for (int p = 1; p <= n; ++p) {
          guikit::Grid_Put_Check(Grid_Sav, p, 1, on);
          Limit_Cells(Grid_Sav, p, on);
        }
      }
      // Here only the row that was changed is concerned.
      if (grid == Grid_Plot && event->values[3] == 1)
        Limit_Cells(Grid_Plot, event->values[2], guikit::Grid_Get_Check(Grid_Plot, event->values[2], 1));
      break;
    }
    default: break;
  }
}

void Output_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Define();
  guikit::Dialog_Load(Output_Dialog_Id);
  // Only the dialog's own fields are loaded here; each page function loads its fields itself.
  Page_Records r = Take_Model(m);
  Load_Fields(m, Output_Own_Fields(), r);
  // The classical layout is for a single pattern, so with two or more the box is disabled and left
  // clear.
  if (m.NPATT >= 2)
    Enable({Check_Classical}, false);
  else
    guikit::Put_Check(Check_Classical, m.Single_Pattern_Form);
  // An Rpa of 2 ticks neither box; the SAV grid shows it when the patterns page is filled.
  if (m.Rpa < 0)
    guikit::Put_Check(Check_Cif, true);
  else if (m.Rpa == 1)
    guikit::Put_Check(Check_Rpa, true);
  General_Output_Page(ed, 'F');
  // The summary files and the SAV list exclude each other, so its tab is closed when RPA or CIF is
  // shown from an Rpa of 1 or -1. The change handler keeps this up while the user works.
  if (std::abs(m.Rpa) == 1) guikit::Tab_State(Tabs_Patterns, 315, guikit::Field_State::Disabled);
  Pattern_Output_Page(ed, 'F');
  Phase_Output_Page(ed, 'F');
  // One phase with atoms is enough to keep pages 317 and 318 open, and one phase with profile
  // matching keeps page 250 open.
  bool atoms = false, integrated = false;
  for (int p = 1; p <= m.Nph; ++p) {
    atoms = atoms || m.phase(p).Nat != 0;
    integrated = integrated || m.phase(p).Jbt == engine::model::jbt::Profile_Matching;
  }
  if (!atoms)
    for (int page : {318, 317}) guikit::Tab_State(Tabs_Phases, page, guikit::Field_State::Disabled);
  if (!integrated) guikit::Tab_State(Tabs_Phases, 250, guikit::Field_State::Disabled);
  Page_Events page;
  page.dialog = Output_Dialog_Id;
  page.help = [&] {
    // Two help pages are shown: the general one of the dialog, then the one for the tab in front.
    Show_Help_Page(ed, "dialog_output.htm");
    const int tab = guikit::Get_Tab(Tabs);
    Show_Help_Page(ed, tab == Page_Patterns ? "dialog_outputpattern.htm"
                       : tab == Page_Phases ? "dialog_outputphase.htm"
                                            : "dialog_outputgeneral.htm");
  };
  page.changed = [&](const guikit::Event& e) {
    const int f = e.values[0];
    if (e.values[1] == f && (f == Check_Rpa || f == Check_Cif)) {
      // RPA and CIF exclude each other because both are stored in Rpa: ticking one clears the
      // other. Clearing one does not tick the other, so both may be off, and then the SAV tab
      // opens again.
      if (f == Check_Rpa && guikit::Get_Check(Check_Rpa)) guikit::Put_Check(Check_Cif, false);
      if (f == Check_Cif && guikit::Get_Check(Check_Cif)) guikit::Put_Check(Check_Rpa, false);
      const bool either = guikit::Get_Check(Check_Rpa) || guikit::Get_Check(Check_Cif);
      guikit::Tab_State(Tabs_Patterns, 315, either ? guikit::Field_State::Disabled : guikit::Field_State::Enabled);
    }
    if (f == Grid_Out || f == Grid_Sim) General_Output_Page(ed, 'M', &e);
    // The grids of exclusive choices are recognised by a range of identifiers, so those from
    // Grid_Bac to Grid_Sub have to stay together. The SAV and plot grids are named one by one.
    if ((f >= Grid_Bac && f <= Grid_Sub) || f == Grid_Sav || f == Grid_Plot) Pattern_Output_Page(ed, 'M', &e);
    if (Phase_Output_Grid(f)) Phase_Output_Page(ed, 'M', &e);
  };
  page.store = [&] { return Store_Output(m); };
  Run_Page(ed, page);
}

void Define_Output_Dialog() {
  Define();
}

}  // namespace editor::dialogs
