#include "editor/dialogs/phase_pages.h"

#include <cstdio>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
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

enum : int {
  Spin_Count = 1274,
  Grid_Further = 1350,
  Grid_Cell = 1267,
  Grid_Scales = 1359,
  Grid_Extinction = 1369,
  Button_Refine_All = 1342,
  Button_Fix_All = 1343,
};
constexpr int Max_Further = 100, First_Further_Slot = 98;
// Twelve columns: a small negative value does not fit ten ("-.76180E-02").
const char* const Coefficient_Format = "(g12.5)";

void Define() {
  if (guikit::Dialog_Description(Further_Dialog_Id)) return;
  guikit::Dialog_Spec f;
  f.id = Further_Dialog_Id;
  f.title = "Rigid Body Parameters";
  f.controls.push_back(Control_Of(1007, Control::Label, "Number of Parameters:"));
  f.controls.push_back(Spin_Of(Spin_Count, "", 0, Max_Further));
  guikit::Control_Spec g = Control_Of(Grid_Further, Control::Grid, "");
  g.columns = {Col("Name", Column_Kind::Text, 14), Col("Coefficients", Column_Kind::Real, 10, "(f10.4)"),
               Col("", Column_Kind::Check, 3)};
  f.controls.push_back(g);
  f.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  f.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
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
  auto coded = [](int n) {
    std::vector<guikit::Grid_Column> c;
    for (int k = 1; k <= n; ++k) {
      c.push_back(Col(std::to_string(k), Column_Kind::Real, 10, Coefficient_Format));
      c.push_back(Col("", Column_Kind::Check, 3));
    }
    return c;
  };
  group_grid(1950, "Cell Parameters", Grid_Cell, cell);
  group_grid(1951, "Scale Factors", Grid_Scales, coded(6));
  group_grid(1952, "Extintion Parameters", Grid_Extinction, coded(7));
  d.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  d.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

std::string Parameter_Title(int i) {
  char buf[8];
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

// Reads (grid, value column, slot) cells with their boxes into a copy.
struct Coded_Cell {
  int grid, column, slot;
};

bool Read_Coded(const std::vector<Coded_Cell>& cells, engine::run::Phase_Pattern_Record& pp) {
  bool ok = true;
  for (const Coded_Cell& c : cells) {
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(c.grid, 1, c.column);
    if (guikit::Info_Error() != guikit::Error_None) {
      ok = false;
      continue;
    }
    pp.slot_at(c.slot).value = static_cast<float>(v);
    Grid_Read_Code(c.grid, c.column + 1, 1, pp.slot_at(c.slot).code);
  }
  return ok;
}

void Rewrite(int grid, int row, int column, bool refine, const char* format) {
  guikit::Info_Error();
  const double v = guikit::Grid_Get_Real(grid, row, column);
  if (guikit::Info_Error() != guikit::Error_None) return;
  Grid_Put_Coded_Value(grid, column, row, v, refine ? "refin" : "fixed", format);
}

}  // namespace

void Further_Params_Page(Editor& ed, int& phase, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  engine::run::Phase_Record& ph = m.phase(phase);
  engine::run::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  Define();
  guikit::Dialog_Load(Further_Dialog_Id);
  guikit::Field_Colour(Spin_Count, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Count, 0, Max_Further);
  guikit::Dialog_Title(Refinement_Page_Title("Futher Parameters: ", phase, pattern));
  const int count = std::min(ph.Furth, Max_Further);
  if (count == 0) {
    guikit::Put_Integer(Spin_Count, 0);
    Enable({Grid_Further}, false);
  } else {
    guikit::Put_Integer(Spin_Count, count);
    Further_Rows(count);
    for (int i = 1; i <= count; ++i) {
      const std::string name = i <= static_cast<int>(ph.Further.size()) ? ph.Further[static_cast<std::size_t>(i - 1)].Name : "";
      guikit::Grid_Put_Text(Grid_Further, i, 1, orbelin::text::Trim_Right(name));
      const engine::run::Param_Slot& s = pp.slot_at(First_Further_Slot + i - 1);
      Grid_Put_Coded_Value(Grid_Further, 2, i, s.value, Codeword_State(m, s.code), "(f10.4)");
    }
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  auto spin = []() { return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Count), 0L, long{Max_Further})); };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Further_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Grid_Further && e.values[1] == Grid_Further) Grid_Toggle_Code(e, 3, "(f10.4)");
      if (e.values[0] == Spin_Count || e.values[1] == Spin_Count) {
        const int n = spin();
        Enable({Grid_Further}, n > 0);
        if (n > 0) Further_Rows(n);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All:
        for (int r = 1; r <= spin(); ++r) Rewrite(Grid_Further, r, 2, e.values[0] == Button_Refine_All, "(f10.4)");
        break;
      case 9: Show_Help_Page(ed, "dialog_refphapatfurther.htm"); break;
      case 2: open = false; break;
      case 1: {
        const int n = spin();
        engine::run::Phase_Pattern_Record copy = pp;
        std::vector<engine::run::Further_Parameter> names = ph.Further;
        if (static_cast<int>(names.size()) < n) names.resize(static_cast<std::size_t>(n));
        bool ok = true;
        for (int i = 1; i <= n; ++i) {
          names[static_cast<std::size_t>(i - 1)].Name = guikit::Grid_Get_Text(Grid_Further, i, 1).substr(0, 14);
          guikit::Info_Error();
          const double v = guikit::Grid_Get_Real(Grid_Further, i, 2);
          if (guikit::Info_Error() != guikit::Error_None) {
            ok = false;
            continue;
          }
          engine::run::Param_Slot& s = copy.slot_at(First_Further_Slot + i - 1);
          s.value = static_cast<float>(v);
          Grid_Read_Code(Grid_Further, 3, i, s.code);
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Further_Dialog_Id);
          break;
        }
        ph.Furth = n;
        ph.Further = std::move(names);
        pp = std::move(copy);
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Further_Dialog_Id);
}

void Intensities_Page(Editor& ed, int& phase, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  engine::run::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  Define();
  guikit::Dialog_Load(Intensities_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Integrate Intensities: ", phase, pattern, "  "));
  for (int g : {Grid_Cell, Grid_Scales, Grid_Extinction}) guikit::Grid_Label_Row(g, 1, "Coefficients");
  for (int k = 0; k < 6; ++k)
    guikit::Grid_Put_Real(Grid_Cell, 1, k + 1, pp.Phase_Cell[static_cast<std::size_t>(k)], k < 3 ? "(f10.5)" : "(f10.2)");
  std::vector<Coded_Cell> scales, extinction;
  for (int k = 0; k < 5; ++k) scales.push_back({Grid_Scales, 2 * k + 1, k + 1});
  scales.push_back({Grid_Scales, 11, 12});
  for (int k = 0; k < 7; ++k) extinction.push_back({Grid_Extinction, 2 * k + 1, 13 + k});
  for (const auto* list : {&scales, &extinction})
    for (const Coded_Cell& c : *list) {
      const engine::run::Param_Slot& s = pp.slot_at(c.slot);
      Grid_Put_Coded_Value(c.grid, c.column, 1, s.value, Codeword_State(m, s.code), Coefficient_Format);
    }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Intensities_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == e.values[1] && e.values[0] != Grid_Cell) Grid_Toggle_Code(e, 2, Coefficient_Format);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All:
        for (const auto* list : {&scales, &extinction})
          for (const Coded_Cell& c : *list) Rewrite(c.grid, 1, c.column, e.values[0] == Button_Refine_All, Coefficient_Format);
        break;
      case 9: Show_Help_Page(ed, "dialog_refphapatintensities.htm"); break;
      case 2: open = false; break;
      case 1: {
        engine::run::Phase_Pattern_Record copy = pp;
        bool ok = true;
        for (int k = 0; k < 6; ++k) {
          guikit::Info_Error();
          const double v = guikit::Grid_Get_Real(Grid_Cell, 1, k + 1);
          if (guikit::Info_Error() != guikit::Error_None) ok = false;
          else copy.Phase_Cell[static_cast<std::size_t>(k)] = static_cast<float>(v);
        }
        ok = Read_Coded(scales, copy) && ok;
        ok = Read_Coded(extinction, copy) && ok;
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Intensities_Dialog_Id);
          break;
        }
        pp = std::move(copy);
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Intensities_Dialog_Id);
}

}  // namespace editor::dialogs
