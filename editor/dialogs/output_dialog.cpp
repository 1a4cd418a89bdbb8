#include "editor/dialogs/output_dialog.h"

#include <functional>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/phase_output_page.h"
#include "editor/editor_main.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::run::Pattern_Record;
using guikit::Column_Kind;
using guikit::Control;

enum : int {
  Combo_Pcr = 1016,
  Check_Classical = 1299,
  Check_Rpa = 1019,
  Check_Cif = 1020,
  Check_Sym = 1018,
  Tabs = 1550,
  Page_General = 108,
  Page_Patterns = 327,
  Page_Phases = 328,
  Tabs_General = 1551,
  Tabs_Patterns = 1552,
  Tabs_Phases = 1553,
  Check_Sho = 1031,
  Combo_Mat = 1032,
  Grid_Out = 1514,
  Grid_Sim = 1515,
  Grid_Sum = 1516,
  Grid_Bac = 1517,
  Grid_Fou = 1518,
  Grid_Hkl = 1519,
  Grid_Prf = 1520,
  Grid_Sub = 1521,
  Grid_Sav = 1525,
  Grid_Plot = 1526,
};

// A grid whose columns are the patterns and whose rows are the choices of
// one field.
struct Choice_Grid {
  int page, grid;
  const char* tab;
  std::vector<const char*> rows;
};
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
    const int tabs = g.grid == Grid_Out || g.grid == Grid_Sim || g.grid == Grid_Sum ? Tabs_General : Tabs_Patterns;
    c.push_back(Control_Of(g.page, Control::Page, g.tab, tabs));
    guikit::Control_Spec grid = Control_Of(g.grid, Control::Grid, "", g.page);
    for (int p = 1; p <= 7; ++p)
      grid.columns.push_back(guikit::Grid_Column{std::to_string(p), Column_Kind::Check, 3, "", {}});
    grid.rows = static_cast<int>(g.rows.size());
    c.push_back(grid);
  }
  c.push_back(Control_Of(Check_Sho, Control::Check, "Only Information from the last cycle is printed", 332));
  c.push_back(List_Of(Combo_Mat, "Correlation Matrix Ouput:",
                      {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}, 332));
  for (const auto& [page, grid, tab] : {std::tuple{315, Grid_Sav, "List Reflections File (SAV)"},
                                        std::tuple{352, Grid_Plot, "Refinement Plot on Screen"}}) {
    c.push_back(Control_Of(page, Control::Page, tab, Tabs_Patterns));
    guikit::Control_Spec g = Control_Of(grid, Control::Grid, "", page);
    g.columns = {guikit::Grid_Column{"", Column_Kind::Check, 3, "", {}},
                 guikit::Grid_Column{"TH_min", Column_Kind::Real, 10, "(f10.3)", {}},
                 guikit::Grid_Column{"TH_max", Column_Kind::Real, 10, "(f10.3)", {}}};
    g.rows = 4;
    c.push_back(g);
  }
  Define_Phase_Output_Pages(d, Tabs_Phases);
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

const Choice_Grid& Grid_Of(int grid) {
  for (const Choice_Grid& g : Choice_Grids())
    if (g.grid == grid) return g;
  return Choice_Grids().front();
}

void Label_Grid(const engine::run::PCR_Model& m, int grid) {
  const Choice_Grid& g = Grid_Of(grid);
  for (std::size_t r = 0; r < g.rows.size(); ++r) guikit::Grid_Label_Row(grid, static_cast<int>(r) + 1, g.rows[r]);
  for (int p = m.NPATT + 1; p <= 7; ++p) {
    guikit::Grid_Label_Column(grid, p, "-");
    guikit::Grid_Column_State(grid, p, guikit::Field_State::Disabled);
  }
}

// The rows of an exclusive group: the row values; the field's accessor.
struct Exclusive {
  int grid;
  std::vector<int> values;  // the value row r stands for (positive)
  std::function<int&(Pattern_Record&)> field;
  bool magnitude = false;  // the rows stand for |value|
};

int Shown_Row(const Exclusive& x, int value) {
  const int v = x.magnitude ? std::abs(value) : value;
  for (std::size_t r = 0; r < x.values.size(); ++r)
    if (x.values[r] == v) return static_cast<int>(r) + 1;
  return 0;
}

void Fill_Exclusive(engine::run::PCR_Model& m, const Exclusive& x) {
  for (int p = 1; p <= m.NPATT && p <= 7; ++p) {
    const int row = Shown_Row(x, x.field(m.pattern(p)));
    if (row == 0) continue;
    for (int r = 1; r <= static_cast<int>(x.values.size()); ++r) guikit::Grid_Put_Check(x.grid, r, p, r == row);
  }
}

// Stores a group: exactly one box ticked gives its row's value, except that
// the row the model's value is shown as keeps the model's value (its sign
// included); no box ticked keeps a value the rows do not show and gives
// `none` otherwise.
void Store_Exclusive(engine::run::PCR_Model& m, const Exclusive& x, std::optional<int> none) {
  for (int p = 1; p <= m.NPATT && p <= 7; ++p) {
    int& field = x.field(m.pattern(p));
    int ticked = 0, count = 0;
    for (int r = 1; r <= static_cast<int>(x.values.size()); ++r)
      if (guikit::Grid_Get_Check(x.grid, r, p)) {
        ticked = r;
        ++count;
      }
    const int shown = Shown_Row(x, field);
    if (count == 1) {
      if (ticked != shown) field = x.values[static_cast<std::size_t>(ticked - 1)];
    } else if (shown != 0 && none) {
      field = *none;
    }
  }
}

void Exclusive_Modify(const guikit::Event& e, int rows) {
  const int row = e.values[2], column = e.values[3];
  if (row < 1 || column < 1) return;
  if (!guikit::Grid_Get_Check(e.values[0], row, column)) return;
  for (int r = 1; r <= rows; ++r)
    if (r != row) guikit::Grid_Put_Check(e.values[0], r, column, false);
}

std::vector<Exclusive> Pattern_Groups() {
  return {
      {Grid_Bac, {2, 3}, [](Pattern_Record& p) -> int& { return p.Ppl; }},
      {Grid_Fou, {1, 2, 3, 4}, [](Pattern_Record& p) -> int& { return p.Fou; }},
      {Grid_Hkl, {1, 2, 3, 4, 5}, [](Pattern_Record& p) -> int& { return p.Hkl; }, true},
      {Grid_Prf, {1, 2, 3, 4, 5}, [](Pattern_Record& p) -> int& { return p.Prf; }},
      {Grid_Sub, {2, 3}, [](Pattern_Record& p) -> int& { return p.Ipr; }},
  };
}

void Limit_Rows(const engine::run::PCR_Model& m, int grid) {
  const int rows = std::max(m.NPATT, 4);
  guikit::Grid_Rows(grid, rows);
  for (int r = 1; r <= rows; ++r) {
    guikit::Grid_Label_Row(grid, r, r <= m.NPATT ? "Pattern " + std::to_string(r) : " ");
    if (r > m.NPATT)
      for (int c = 1; c <= 3; ++c) guikit::Grid_Cell_State(grid, r, c, guikit::Field_State::Disabled);
  }
}

void Limit_Cells(int grid, int row, bool on) {
  for (int c = 2; c <= 3; ++c)
    guikit::Grid_Cell_State(grid, row, c, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

}  // namespace

void General_Output_Page(Editor& ed, char mode, const guikit::Event* event) {
  engine::run::PCR_Model& m = ed.rc.Model;
  const int n = std::min(m.NPATT, 7);
  switch (mode) {
    case 'F':
    case 'f': {
      guikit::Put_Check(Check_Sho, m.Sho > 0);
      guikit::Put_Option(Combo_Mat, m.Mat >= 0 && m.Mat <= 2 ? m.Mat + 1 : 1);
      for (int g : {Grid_Out, Grid_Sim, Grid_Sum}) Label_Grid(m, g);
      for (int p = 1; p <= n; ++p) {
        const Pattern_Record& r = m.pattern(p);
        guikit::Grid_Put_Check(Grid_Out, 1, p, r.Ls1 == 1);
        guikit::Grid_Put_Check(Grid_Out, 2, p, r.Ls2 == 1);
        guikit::Grid_Put_Check(Grid_Out, 3, p, r.Ls3 == 1);
        guikit::Grid_Put_Check(Grid_Out, 4, p, r.Ipr == 1);
        guikit::Grid_Put_Check(Grid_Out, 5, p, r.Ioc == 1 || r.Ioc == 2);
        guikit::Grid_Put_Check(Grid_Out, 6, p, r.Ioc == 2);
        if (std::abs(r.Job) <= 1) {
          guikit::Grid_Put_Text(Grid_Sim, 1, p, "");
          guikit::Grid_Column_State(Grid_Sim, p, guikit::Field_State::Disabled);
        } else {
          guikit::Grid_Put_Check(Grid_Sim, 1, p, m.Dum == 1);
        }
        guikit::Grid_Put_Check(Grid_Sum, 1, p, r.Ana != 0);
      }
      break;
    }
    case 'S':
    case 's': {
      m.Sho = guikit::Get_Check(Check_Sho) ? 1 : 0;
      if (const int item = guikit::Get_Option(Combo_Mat); item >= 1 && !(m.Mat > 2 && item == 1)) m.Mat = item - 1;
      bool sim = false;
      for (int p = 1; p <= n; ++p) {
        Pattern_Record& r = m.pattern(p);
        // A value the boxes cannot show is kept when its box is left as shown.
        auto flag = [&](int& field, int row) {
          const bool ticked = guikit::Grid_Get_Check(Grid_Out, row, p);
          if (ticked)
            field = 1;
          else if (field == 1)
            field = 0;
        };
        flag(r.Ls1, 1);
        if (r.Ls2 != 4) flag(r.Ls2, 2);
        flag(r.Ls3, 3);
        if (r.Ipr != 2 && r.Ipr != 3) flag(r.Ipr, 4);
        const bool row5 = guikit::Grid_Get_Check(Grid_Out, 5, p), row6 = guikit::Grid_Get_Check(Grid_Out, 6, p);
        if (row6)
          r.Ioc = 2;
        else if (row5)
          r.Ioc = 1;
        else if (r.Ioc == 1 || r.Ioc == 2)
          r.Ioc = 0;
        if (std::abs(r.Job) > 1 && guikit::Grid_Get_Check(Grid_Sim, 1, p)) sim = true;
        const bool ana = guikit::Grid_Get_Check(Grid_Sum, 1, p);
        if (ana != (r.Ana != 0)) r.Ana = ana ? 1 : 0;
      }
      if (sim) m.Dum = 1;
      break;
    }
    case 'M':
    case 'm': {
      if (!event || event->values[0] != Grid_Out) break;
      const int row = event->values[2], column = event->values[3];
      if (row == 5 && !guikit::Grid_Get_Check(Grid_Out, 5, column)) guikit::Grid_Put_Check(Grid_Out, 6, column, false);
      if (row == 6 && guikit::Grid_Get_Check(Grid_Out, 6, column)) guikit::Grid_Put_Check(Grid_Out, 5, column, true);
      break;
    }
    default: break;
  }
}

void Pattern_Output_Page(Editor& ed, char mode, const guikit::Event* event) {
  engine::run::PCR_Model& m = ed.rc.Model;
  const int n = std::min(m.NPATT, 7);
  const std::vector<Exclusive> groups = Pattern_Groups();
  switch (mode) {
    case 'F':
    case 'f': {
      for (const Exclusive& x : groups) {
        Label_Grid(m, x.grid);
        Fill_Exclusive(m, x);
      }
      for (int p = 1; p <= n; ++p)
        if (std::abs(m.pattern(p).Hkl) == 1 && std::abs(m.pattern(p).Job) > 1)
          guikit::Grid_Label_Row(Grid_Hkl, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
      for (int grid : {Grid_Sav, Grid_Plot}) {
        Limit_Rows(m, grid);
        for (int p = 1; p <= n; ++p) {
          const Pattern_Record& r = m.pattern(p);
          const bool on = grid == Grid_Sav ? m.Rpa == 2 : r.Ls2 == 4;
          guikit::Grid_Put_Check(grid, p, 1, on);
          if (on) {
            guikit::Grid_Put_Real(grid, p, 2, r.Plot_2Th1, "(f10.3)");
            guikit::Grid_Put_Real(grid, p, 3, r.Plot_2Th2, "(f10.3)");
          }
          Limit_Cells(grid, p, on);
        }
      }
      break;
    }
    case 'S':
    case 's': {
      Store_Exclusive(m, groups[0], 0);
      Store_Exclusive(m, groups[1], 0);
      Store_Exclusive(m, groups[2], 0);
      Store_Exclusive(m, groups[3], 0);
      Store_Exclusive(m, groups[4], std::nullopt);
      bool sav = false;
      for (int p = 1; p <= n; ++p) sav = sav || guikit::Grid_Get_Check(Grid_Sav, p, 1);
      auto read_limits = [](int grid, int p, Pattern_Record& r) {
        guikit::Info_Error();
        const double lo = guikit::Grid_Get_Real(grid, p, 2), hi = guikit::Grid_Get_Real(grid, p, 3);
        if (guikit::Info_Error() != guikit::Error_None) return;
        r.Plot_2Th1 = static_cast<float>(lo);
        r.Plot_2Th2 = static_cast<float>(hi);
      };
      if (sav) {
        m.Rpa = 2;
        for (int p = 1; p <= n; ++p) read_limits(Grid_Sav, p, m.pattern(p));
      }
      for (int p = 1; p <= n; ++p)
        if (guikit::Grid_Get_Check(Grid_Plot, p, 1)) {
          m.pattern(p).Ls2 = 4;
          read_limits(Grid_Plot, p, m.pattern(p));
        }
      break;
    }
    case 'M':
    case 'm': {
      if (!event) break;
      const int grid = event->values[0];
      for (const Exclusive& x : groups)
        if (x.grid == grid) Exclusive_Modify(*event, static_cast<int>(x.values.size()));
      if (grid == Grid_Sav && event->values[3] == 1) {
        const bool on = guikit::Grid_Get_Check(Grid_Sav, event->values[2], 1);
        for (int p = 1; p <= n; ++p) {
          guikit::Grid_Put_Check(Grid_Sav, p, 1, on);
          Limit_Cells(Grid_Sav, p, on);
        }
      }
      if (grid == Grid_Plot && event->values[3] == 1)
        Limit_Cells(Grid_Plot, event->values[2], guikit::Grid_Get_Check(Grid_Plot, event->values[2], 1));
      break;
    }
    default: break;
  }
}

void Output_Dialog(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  Define();
  guikit::Dialog_Load(Output_Dialog_Id);
  guikit::Put_Option(Combo_Pcr, m.Pcr == 1 ? 1 : 2);
  if (m.NPATT >= 2)
    Enable({Check_Classical}, false);
  else
    guikit::Put_Check(Check_Classical, m.Single_Pattern_Form);
  if (m.Rpa < 0)
    guikit::Put_Check(Check_Cif, true);
  else if (m.Rpa == 1)
    guikit::Put_Check(Check_Rpa, true);
  guikit::Put_Check(Check_Sym, m.Sym >= 1);
  General_Output_Page(ed, 'F');
  if (std::abs(m.Rpa) == 1) guikit::Tab_State(Tabs_Patterns, 315, guikit::Field_State::Disabled);
  Pattern_Output_Page(ed, 'F');
  Phase_Output_Page(ed, 'F');
  bool atoms = false, integrated = false;
  for (int p = 1; p <= m.Nph; ++p) {
    atoms = atoms || m.phase(p).Nat != 0;
    integrated = integrated || m.phase(p).Jbt == 2;
  }
  if (!atoms)
    for (int page : {318, 317}) guikit::Tab_State(Tabs_Phases, page, guikit::Field_State::Disabled);
  if (!integrated) guikit::Tab_State(Tabs_Phases, 250, guikit::Field_State::Disabled);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Output_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int f = e.values[0];
      if (e.values[1] == f && (f == Check_Rpa || f == Check_Cif)) {
        if (f == Check_Rpa && guikit::Get_Check(Check_Rpa)) guikit::Put_Check(Check_Cif, false);
        if (f == Check_Cif && guikit::Get_Check(Check_Cif)) guikit::Put_Check(Check_Rpa, false);
        const bool either = guikit::Get_Check(Check_Rpa) || guikit::Get_Check(Check_Cif);
        guikit::Tab_State(Tabs_Patterns, 315, either ? guikit::Field_State::Disabled : guikit::Field_State::Enabled);
      }
      if (f == Grid_Out || f == Grid_Sim) General_Output_Page(ed, 'M', &e);
      if ((f >= Grid_Bac && f <= Grid_Sub) || f == Grid_Sav || f == Grid_Plot) Pattern_Output_Page(ed, 'M', &e);
      if (Phase_Output_Grid(f)) Phase_Output_Page(ed, 'M', &e);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case 9: {
        Show_Help_Page(ed, "dialog_output.htm");
        const int tab = guikit::Get_Tab(Tabs);
        Show_Help_Page(ed, tab == Page_Patterns ? "dialog_outputpattern.htm"
                           : tab == Page_Phases ? "dialog_outputphase.htm"
                                                : "dialog_outputgeneral.htm");
        break;
      }
      case 2: open = false; break;
      case 1: {
        m.Rpa = 0;
        General_Output_Page(ed, 'S');
        Pattern_Output_Page(ed, 'S');
        Phase_Output_Page(ed, 'S');
        const int pcr_item = guikit::Get_Option(Combo_Pcr);
        // Pcr 0 (the file is not rewritten) is shown as the second item and
        // kept while that item stays chosen.
        if (!(m.Pcr == 0 && pcr_item == 2)) m.Pcr = pcr_item == 2 ? 2 : 1;
        std::string& title = m.Title;
        if (guikit::Get_Check(Check_Classical) && Enabled(Check_Classical)) {
          m.Single_Pattern_Form = true;
          if (title.find("COMM") == std::string::npos) title = ("COMM " + title).substr(0, 150);
        } else {
          m.Single_Pattern_Form = false;
          if (title.rfind("COMM", 0) == 0) title = title.size() > 5 ? title.substr(5) : std::string();
        }
        if (guikit::Get_Check(Check_Rpa)) m.Rpa = 1;
        if (guikit::Get_Check(Check_Cif)) m.Rpa = -1;
        m.Sym = guikit::Get_Check(Check_Sym) ? 1 : 0;
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Output_Dialog_Id);
}

void Define_Output_Dialog() {
  Define();
}

}  // namespace editor::dialogs
