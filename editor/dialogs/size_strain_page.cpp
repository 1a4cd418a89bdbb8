#include "editor/dialogs/size_strain_page.h"

#include <array>
#include <cmath>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using guikit::Field_State;

enum : int {
  List_Formulation = 1413,
  Tabs_Main = 1208,
  Page_Strain = 210,
  Page_Size = 134,
  List_Strain = 1310,
  Grid_Str = 1385,
  Grid_Xi = 1414,
  Tabs_Strain = 1410,
  Page_Axial = 169,
  Page_Additional = 244,
  Page_Quartic = 269,
  Grid_Axial = 1247,
  Grid_Additional = 1398,
  List_Quartic = 1392,
  Grid_Quartic = 1402,
  List_Size = 1255,
  Tabs_Size = 1290,
  Page_Platelet = 205,
  Page_Rules = 265,
  Page_Harmonics = 280,
  Page_General_Size = 286,
  Grid_Platelet = 1294,
  Grid_Rules = 1387,
  List_Harmonics = 1393,
  Grid_Harmonics = 1391,
  Grid_General_Size = 1394,
  Button_Refine_All = 1342,
  Button_Fix_All = 1343,
};
constexpr int Max_Rules = 9;
const char* const Wide = "(f14.5)";
const char* const Edited = "(f12.5)";

// The quartic strain model by Laue class: code, list text, headers, grid
// columns, and the first locked column (0: none).
struct Quartic_Class {
  int code;
  const char* text;
  std::vector<const char*> headers;
  int columns, locked_from;
};
const std::array<Quartic_Class, 15>& Quartic() {
  static const std::array<Quartic_Class, 15> t{{
      {1, "-1",
       {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130", "S_103",
        "S_013", "S_031"},
       30, 0},
      {2, "1 2/m 1", {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"}, 18, 0},
      {-2, "1 1 2/m", {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}, 18, 0},
      {3, "mmm", {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}, 12, 0},
      {4, "4/m", {"S_400", "S_004", "S_220", "S_202"}, 8, 0},
      {5, "4/mmm", {"S_400", "S_004", "S_220", "S_202"}, 8, 0},
      {6, "-3R", {"S_400", "S_004", "S_112", "S_211"}, 8, 0},
      {7, "-3mR", {"S_400", "S_004", "S_112", "S_211"}, 8, 0},
      {8, "-3", {"S_400", "S_004", "S_112"}, 8, 7},
      {9, "-3m1", {"S_400", "S_004", "S_112"}, 8, 7},
      {10, "-31m", {"S_400", "S_004", "S_112"}, 8, 7},
      {11, "6/m", {"S_400", "S_004", "S_112"}, 8, 7},
      {12, "6/mmm", {"S_400", "S_004", "S_112"}, 8, 7},
      {13, "m3", {"S_400", "S_220"}, 8, 5},
      {14, "m3m", {"S_400", "S_220"}, 8, 5},
  }};
  return t;
}
// The spherical-harmonic size model by Laue class: code, list entry, headers.
struct Ylm_Class {
  int code, entry;
  std::vector<const char*> headers;
};
const std::array<Ylm_Class, 8>& Ylm() {
  static const std::array<Ylm_Class, 8> t{{
      {15, 2, {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"}},
      {16, 3, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
      {17, 4, {"K00", "K41", "K61", "K62", "K81"}},
      {18, 6, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
      {19, 7, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
      {20, 9, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
      {21, 10, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
      {22, 1, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
  }};
  return t;
}
const Quartic_Class* Quartic_Of(int code) {
  for (const Quartic_Class& c : Quartic())
    if (c.code == code) return &c;
  return nullptr;
}
const Ylm_Class* Ylm_Of(int code) {
  for (const Ylm_Class& c : Ylm())
    if (c.code == code) return &c;
  return nullptr;
}

// A grid of value and refine-box pairs given `n` columns: new columns copy
// the value or the box column of the template.
void Alternating_Columns(int grid, int n) {
  int have = guikit::Grid_Column_Count(grid);
  if (have > n) guikit::Grid_Columns(grid, n);
  for (; have < n; ++have) guikit::Grid_Columns(grid, have + 1, have % 2 == 0 ? 1 : 2);
}

void Label_Shkl_Grid(int code) {
  const Quartic_Class* c = Quartic_Of(code);
  if (!c) return;
  guikit::Put_Option(List_Quartic, static_cast<int>(c - Quartic().data()) + 1);
  Alternating_Columns(Grid_Quartic, c->columns);
  for (int col = 1; col <= c->columns; ++col) guikit::Grid_Column_State(Grid_Quartic, col, Field_State::Enabled);
  if (c->locked_from > 0) {
    for (int col = c->locked_from; col <= c->columns; col += 2) guikit::Grid_Label_Column(Grid_Quartic, col, " ");
    for (int col = c->locked_from; col <= c->columns; ++col) guikit::Grid_Column_State(Grid_Quartic, col, Field_State::Read_Only);
  }
  for (std::size_t k = 0; k < c->headers.size(); ++k) guikit::Grid_Label_Column(Grid_Quartic, 2 * static_cast<int>(k) + 1, c->headers[k]);
}

void Label_Ylm_Grid(int code) {
  const Ylm_Class* c = Ylm_Of(code);
  if (!c) return;
  Alternating_Columns(Grid_Harmonics, 2 * static_cast<int>(c->headers.size()));
  guikit::Put_Option(List_Harmonics, c->entry);
  for (std::size_t k = 0; k < c->headers.size(); ++k) guikit::Grid_Label_Column(Grid_Harmonics, 2 * static_cast<int>(k) + 1, c->headers[k]);
}

guikit::Control_Spec Coded_Grid(int id, int container, const std::vector<std::string>& headers, const char* format) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", container);
  for (const std::string& h : headers) {
    g.columns.push_back(Col(h, Column_Kind::Real, 14, format));
    g.columns.push_back(Col("", Column_Kind::Check, 3));
  }
  g.rows = 1;
  return g;
}
guikit::Control_Spec Plain_Grid(int id, int container, std::initializer_list<const char*> headers, const char* format) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", container);
  for (const char* h : headers) g.columns.push_back(Col(h, Column_Kind::Real, 14, format));
  g.rows = 1;
  return g;
}

void Define() {
  if (guikit::Dialog_Description(Size_Strain_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Size_Strain_Dialog_Id;
  d.title = "Size / Strain Information";
  auto& c = d.controls;
  c.push_back(List_Of(List_Formulation, "Model:",
                      {"Strain/Size parameters according to selected models", "General Strain formulation",
                       "General Size formulation", "General Size and Strain formulation (Quadratic form)",
                       "General Size and Strain formulation"}));
  c.push_back(Control_Of(Tabs_Main, Control::Tab, ""));
  c.push_back(Control_Of(Page_Strain, Control::Page, "Strain", Tabs_Main));
  c.push_back(Control_Of(Page_Size, Control::Page, "Size", Tabs_Main));
  // Strain.
  c.push_back(List_Of(List_Strain, "Model:",
                      {"None", "Axial Vector", "Additional Strain Parameters", "Broadening Model (Quartic form)"}, Page_Strain));
  c.push_back(Control_Of(2101, Control::Label, "Anisotropic strain parameters", Page_Strain));
  c.push_back(Coded_Grid(Grid_Str, Page_Strain, {"Str1", "Str2", "Str3"}, "(f10.5)"));
  c.push_back(Control_Of(2102, Control::Label, "Lorentzian strain mixing coefficient", Page_Strain));
  c.push_back(Coded_Grid(Grid_Xi, Page_Strain, {"XI"}, Wide));
  c.push_back(Control_Of(Tabs_Strain, Control::Tab, "", Page_Strain));
  c.push_back(Control_Of(Page_Axial, Control::Page, "Axial Vector", Tabs_Strain));
  c.push_back(Control_Of(Page_Additional, Control::Page, "Additional Parameters", Tabs_Strain));
  c.push_back(Control_Of(Page_Quartic, Control::Page, "Broadening model (Quartic form)", Tabs_Strain));
  c.push_back(Plain_Grid(Grid_Axial, Page_Axial, {"Ax1", "Ax2", "Ax3"}, "(f8.4)"));
  c.push_back(Coded_Grid(Grid_Additional, Page_Additional,
                         {"Str4", "Str5", "Str6", "Str7", "Str8", "Str9", "Str10", "Str11", "Str12"}, Wide));
  std::vector<std::string> quartic;
  for (const Quartic_Class& k : Quartic()) quartic.emplace_back(k.text);
  quartic.emplace_back(" ");
  c.push_back(List_Of(List_Quartic, "Laue class:", quartic, Page_Quartic));
  c.push_back(Coded_Grid(Grid_Quartic, Page_Quartic, {Quartic()[0].headers.begin(), Quartic()[0].headers.end()}, Wide));
  // Size.
  c.push_back(List_Of(List_Size, "Model:",
                      {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
                       "Anisotropic Lorentzian size broadening (Spherical Harmonic)"},
                      Page_Size));
  c.push_back(Control_Of(Tabs_Size, Control::Tab, "", Page_Size));
  c.push_back(Control_Of(Page_Platelet, Control::Page, "Platelets Vector", Tabs_Size));
  c.push_back(Control_Of(Page_Rules, Control::Page, "Broadening rules on reflections", Tabs_Size));
  c.push_back(Control_Of(Page_Harmonics, Control::Page, "Broadening Size (SH)", Tabs_Size));
  c.push_back(Control_Of(Page_General_Size, Control::Page, "Generalized Size Parameters", Tabs_Size));
  c.push_back(Plain_Grid(Grid_Platelet, Page_Platelet, {"V1", "V2", "V3"}, Wide));
  guikit::Control_Spec rules = Control_Of(Grid_Rules, Control::Grid, "", Page_Rules);
  for (const char* h : {"n1", "n2", "n3", "n4", "n5"}) rules.columns.push_back(Col(h, Column_Kind::Integer, 4, "(I4)"));
  rules.columns.push_back(Col("Sz", Column_Kind::Real, 14, Wide));
  rules.columns.push_back(Col("", Column_Kind::Check, 3));
  rules.rows = Max_Rules;
  c.push_back(rules);
  c.push_back(Control_Of(2103, Control::Label, "n1 H + n2 K + n3 L = n4 N + n5", Page_Rules));
  c.push_back(List_Of(List_Harmonics, "Laue class:",
                      {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm", " "}, Page_Harmonics));
  c.push_back(Coded_Grid(Grid_Harmonics, Page_Harmonics, {Ylm()[0].headers.begin(), Ylm()[0].headers.end()}, Wide));
  c.push_back(Coded_Grid(Grid_General_Size, Page_General_Size, {"Sz1", "Sz2", "Sz3", "Sz4", "Sz5", "Sz6"}, Wide));
  c.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  c.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

void Pages(int tabs, std::initializer_list<int> pages, Field_State s) {
  for (int page : pages) guikit::Tab_State(tabs, page, s);
}

// "Str" and k, for the general strain parameters' headers.
void General_Strain_Grid() {
  Alternating_Columns(Grid_Additional, 24);
  for (int k = 1; k <= 12; ++k) guikit::Grid_Label_Column(Grid_Additional, 2 * k - 1, "Str" + std::to_string(k));
}

// Every value column of a one-row grid of value and box pairs rewritten as
// refined or fixed.
void Rewrite_Values(int grid, bool refine) {
  Rewrite_Value_Pairs(grid, 1, (guikit::Grid_Column_Count(grid) + 1) / 2, refine, "(f10.5)");
}

}  // namespace

int Quartic_Count(int code) {
  if (code == -1) return 1;
  const Quartic_Class* c = Quartic_Of(code);
  return c ? static_cast<int>(c->headers.size()) : 0;
}
int Ylm_Count(int code) {
  const Ylm_Class* c = Ylm_Of(code);
  return c ? static_cast<int>(c->headers.size()) : 0;
}
int Quartic_Code_Of_Entry(int entry) {
  return entry >= 1 && entry <= 15 ? Quartic()[static_cast<std::size_t>(entry - 1)].code : 0;
}
int Ylm_Code_Of_Entry(int entry) {
  static const int codes[11] = {22, 15, 16, 17, 17, 18, 19, 19, 20, 21, 21};
  return entry >= 1 && entry <= 11 ? codes[entry - 1] : 0;
}

void Size_Strain_Page(Editor& ed, int& phase, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  engine::run::Phase_Record& ph = m.phase(phase);
  engine::run::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  Define();
  guikit::Dialog_Load(Size_Strain_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Size / Strain Information: ", phase, pattern));
  for (int g : {Grid_Str, Grid_Xi, Grid_Axial, Grid_Quartic, Grid_Platelet, Grid_Harmonics, Grid_General_Size})
    guikit::Grid_Label_Row(g, 1, g == Grid_Xi ? "Coefficient" : "Coefficients");
  guikit::Grid_Label_Row(Grid_Additional, 1, "Coefficents");
  auto put = [&](int grid, int row, int column, int slot, const char* format) {
    const engine::run::Param_Slot& s = pp.slot_at(slot);
    Grid_Put_Coded_Value(grid, column, row, s.value, Codeword_State(m, s.code), format);
  };
  const int str = ph.Str, sm = ph.Strain_Model, zm = ph.Size_Model;
  const int formulation_entry = str == -1 ? 4 : str == 0 ? 1 : str == 1 ? 2 : str == 2 ? 3 : str == 3 ? 5 : 1;
  guikit::Put_Option(List_Formulation, formulation_entry);
  // Strain.
  const bool str_shown = str == 0 || str == 3 || (str == 1 && sm == 0);
  for (int k = 1; k <= 3; ++k) {
    if (str_shown)
      put(Grid_Str, 1, 2 * k - 1, 17 + k, "(f10.5)");
    else
      Grid_Put_Coded_Value(Grid_Str, 2 * k - 1, 1, 0.0, "fixed", "(f10.5)");
  }
  if ((sm != 0 || str == 1 || str == 3) && pp.Npr >= 7)
    put(Grid_Xi, 1, 1, 33, Wide);
  else
    Enable({Grid_Xi}, false);
  Pages(Tabs_Strain, {Page_Axial, Page_Additional, Page_Quartic}, Field_State::Disabled);
  guikit::Put_Option(List_Strain, 1);
  auto general_strain = [&]() {
    guikit::Put_Option(List_Strain, 3);
    guikit::Put_Text(Page_Additional, "General Parameters");
    guikit::Put_Tab(Tabs_Strain, Page_Additional);
    General_Strain_Grid();
    for (int k = 1; k <= 12; ++k) put(Grid_Additional, 1, 2 * k - 1, 20 + k, Wide);
  };
  if (str == 0) {
    if (sm == 7) {
      guikit::Put_Option(List_Strain, 2);
      guikit::Tab_State(Tabs_Strain, Page_Axial, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Axial);
      for (int k = 0; k < 3; ++k) guikit::Grid_Put_Real(Grid_Axial, 1, k + 1, ph.Strain_Axis[static_cast<std::size_t>(k)], "(f8.4)");
    } else if (sm >= 9) {
      guikit::Put_Option(List_Strain, 3);
      guikit::Tab_State(Tabs_Strain, Page_Additional, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Additional);
      Alternating_Columns(Grid_Additional, 10);
      for (int k = 1; k <= 5; ++k) put(Grid_Additional, 1, 2 * k - 1, 20 + k, Wide);
    } else {
      guikit::Put_Tab(Tabs_Strain, Page_Axial);
      Enable({Grid_Axial}, false);
    }
  } else if (std::abs(str) == 1) {
    if (sm != 0) {
      guikit::Put_Option(List_Strain, 4);
      guikit::Tab_State(Tabs_Strain, Page_Quartic, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Quartic);
      Label_Shkl_Grid(sm);
      const int n = std::min(Quartic_Count(sm), guikit::Grid_Column_Count(Grid_Quartic) / 2);
      for (int k = 1; k <= n; ++k) put(Grid_Quartic, 1, 2 * k - 1, 17 + k, Wide);
    } else {
      guikit::Tab_State(Tabs_Strain, Page_Additional, Field_State::Enabled);
      general_strain();
    }
  } else if (str == 3) {
    general_strain();
  }
  // Size.
  Pages(Tabs_Size, {Page_Platelet, Page_Rules, Page_Harmonics, Page_General_Size}, Field_State::Disabled);
  guikit::Put_Option(List_Size, 1);
  const bool general_size = str == -1 || str == 2 || str == 3;
  if (general_size) guikit::Tab_State(Tabs_Size, Page_General_Size, Field_State::Enabled);
  const bool rules = zm <= -2 && zm >= -Max_Rules, platelet = std::abs(zm) == 1, harmonics = zm >= 15 && zm <= 22;
  if (rules) {
    guikit::Tab_State(Tabs_Size, Page_Rules, Field_State::Enabled);
    guikit::Put_Option(List_Size, 3);
  } else if (platelet) {
    guikit::Tab_State(Tabs_Size, Page_Platelet, Field_State::Enabled);
    guikit::Put_Option(List_Size, 2);
  } else if (harmonics) {
    guikit::Tab_State(Tabs_Size, Page_Harmonics, Field_State::Enabled);
    guikit::Put_Option(List_Size, 4);
  }
  if (general_size) {
    guikit::Put_Tab(Tabs_Size, Page_General_Size);
    for (int k = 1; k <= 6; ++k) put(Grid_General_Size, 1, 2 * k - 1, 50 + k, Wide);
  }
  if (rules) {
    guikit::Put_Tab(Tabs_Size, Page_Rules);
    for (int r = 1; r <= -zm; ++r) {
      if (r <= static_cast<int>(ph.Size_Conditions.size()))
        for (int k = 0; k < 5; ++k)
          guikit::Grid_Put_Integer(Grid_Rules, r, k + 1,
                                   std::lround(ph.Size_Conditions[static_cast<std::size_t>(r - 1)].R[static_cast<std::size_t>(k)]));
      put(Grid_Rules, r, 6, 50 + r, Wide);
    }
  } else if (platelet) {
    guikit::Put_Tab(Tabs_Size, Page_Platelet);
    for (int k = 0; k < 3; ++k) guikit::Grid_Put_Real(Grid_Platelet, 1, k + 1, ph.Size_Axis[static_cast<std::size_t>(k)], Wide);
  } else if (harmonics) {
    guikit::Put_Tab(Tabs_Size, Page_Harmonics);
    Label_Ylm_Grid(zm);
    for (int k = 1; k <= Ylm_Count(zm); ++k) put(Grid_Harmonics, 1, 2 * k - 1, 50 + k, Wide);
  } else {
    guikit::Put_Tab(Tabs_Size, Page_Platelet);
    Enable({Grid_Platelet}, false);
  }
  guikit::Put_Tab(Tabs_Main, Page_Strain);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Size_Strain_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] != e.values[1]) continue;
      switch (e.values[0]) {
        case List_Formulation: {
          const int entry = guikit::Get_Option(List_Formulation);
          guikit::Tab_State(Tabs_Size, Page_General_Size, entry >= 3 ? Field_State::Enabled : Field_State::Disabled);
          break;
        }
        case List_Strain: {
          const int entry = guikit::Get_Option(List_Strain);
          Pages(Tabs_Strain, {Page_Axial, Page_Additional, Page_Quartic}, Field_State::Disabled);
          const int page = entry == 2 ? Page_Axial : entry == 3 ? Page_Additional : entry == 4 ? Page_Quartic : Page_Axial;
          if (entry >= 2) guikit::Tab_State(Tabs_Strain, page, Field_State::Enabled);
          guikit::Put_Tab(Tabs_Strain, page);
          if (entry <= 2) Enable({Grid_Axial}, entry == 2);
          if (entry == 3) Enable({Grid_Additional}, true);
          if (entry == 4) {
            Enable({List_Quartic, Grid_Quartic}, true);
            Label_Shkl_Grid(Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic)));
          }
          break;
        }
        case List_Quartic: Label_Shkl_Grid(Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic))); break;
        case List_Size: {
          const int entry = guikit::Get_Option(List_Size);
          Pages(Tabs_Size, {Page_Platelet, Page_Rules, Page_Harmonics}, Field_State::Disabled);
          const int page = entry == 2 ? Page_Platelet : entry == 3 ? Page_Rules : entry == 4 ? Page_Harmonics : Page_Platelet;
          if (entry >= 2) guikit::Tab_State(Tabs_Size, page, Field_State::Enabled);
          guikit::Put_Tab(Tabs_Size, page);
          if (entry <= 2) Enable({Grid_Platelet}, entry == 2);
          if (entry == 3) Enable({Grid_Rules}, true);
          if (entry == 4) {
            Enable({List_Harmonics, Grid_Harmonics}, true);
            Label_Ylm_Grid(Ylm_Code_Of_Entry(guikit::Get_Option(List_Harmonics)));
          }
          break;
        }
        case List_Harmonics: Label_Ylm_Grid(Ylm_Code_Of_Entry(guikit::Get_Option(List_Harmonics))); break;
        case Grid_Rules: Grid_Toggle_Code(e, 7, Edited); break;
        case Grid_Str:
        case Grid_Xi:
        case Grid_Additional:
        case Grid_Quartic:
        case Grid_Harmonics:
        case Grid_General_Size: Grid_Toggle_Code(e, 2, Edited); break;
        default: break;
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All: {
        const bool refine = e.values[0] == Button_Refine_All;
        if (guikit::Get_Tab(Tabs_Main) == Page_Strain) {
          Rewrite_Values(Grid_Str, refine);
          if (Enabled(Grid_Xi)) Rewrite_Values(Grid_Xi, refine);
          const int tab = guikit::Get_Tab(Tabs_Strain);
          if (tab == Page_Additional) Rewrite_Values(Grid_Additional, refine);
          if (tab == Page_Quartic) Rewrite_Values(Grid_Quartic, refine);
        } else {
          const int tab = guikit::Get_Tab(Tabs_Size);
          if (tab == Page_Harmonics) Rewrite_Values(Grid_Harmonics, refine);
          if (tab == Page_General_Size) Rewrite_Values(Grid_General_Size, refine);
          if (tab == Page_Rules)
            Rewrite_Columns(Grid_Rules, Max_Rules, {6}, refine, "(f10.5)");
        }
        break;
      }
      case 9: Show_Help_Page(ed, "dialog_refphapatmicrostruct.htm"); break;
      case 2: open = false; break;
      case 1: {
        // Every check reads into copies; the model takes them only when all pass.
        engine::run::Phase_Record nph = ph;
        engine::run::Phase_Pattern_Record npp = pp;
        const char* message = nullptr;
        auto fail = [&](const char* text) {
          if (!message) message = text;
        };
        // Reads value and box pairs of row 1 into consecutive slots.
        auto coded = [&](int grid, int count, int first_slot) {
          bool ok = true;
          for (int k = 1; k <= count; ++k) ok = Read_Coded_Slot(grid, 1, 2 * k - 1, npp.slot_at(first_slot + k - 1)) && ok;
          return ok;
        };
        auto vector = [&](int grid, std::array<float, 4>& axis) {
          guikit::Info_Error();
          for (int k = 0; k < 3; ++k) axis[static_cast<std::size_t>(k)] = static_cast<float>(guikit::Grid_Get_Real(grid, 1, k + 1));
          return guikit::Info_Error() == guikit::Error_None;
        };
        static const int formulation[5] = {0, 1, 2, -1, 3};
        const int fe = guikit::Get_Option(List_Formulation);
        nph.Str = fe >= 1 && fe <= 5 ? formulation[fe - 1] : 0;
        std::array<engine::run::Param_Slot, 3> temp{pp.slot_at(18), pp.slot_at(19), pp.slot_at(20)};
        for (int k = 0; k < 3; ++k)
          if (!Read_Coded_Slot(Grid_Str, 1, 2 * k + 1, temp[static_cast<std::size_t>(k)])) fail("Undefine Values parameters");
        if (Enabled(Grid_Xi) && !coded(Grid_Xi, 1, 33)) fail("Lorentzian Strain mixing is undefined");
        switch (guikit::Get_Option(List_Strain)) {
          case 2:
            nph.Strain_Model = 7;
            if (!vector(Grid_Axial, nph.Strain_Axis)) fail("Axial vector is undefined");
            break;
          case 3:
            nph.Strain_Model = nph.Str != 0 ? 0 : 9;
            if (!coded(Grid_Additional, nph.Str != 0 ? 12 : 5, 21)) fail("Additional Strain Parameters are undefined");
            break;
          case 4: {
            // The blank Laue entry keeps the model's code.
            const int code = Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic));
            if (code != 0) nph.Strain_Model = code;
            const int n = std::min(Quartic_Count(nph.Strain_Model), guikit::Grid_Column_Count(Grid_Quartic) / 2);
            if (!coded(Grid_Quartic, n, 18)) fail("Broadening model was not completly fill");
            break;
          }
          default: nph.Strain_Model = 0; break;
        }
        if (nph.Str == 0 || nph.Str == 3 || (nph.Str == 1 && nph.Strain_Model == 0))
          for (int k = 0; k < 3; ++k) npp.slot_at(18 + k) = temp[static_cast<std::size_t>(k)];
        switch (guikit::Get_Option(List_Size)) {
          case 2:
            nph.Size_Model = 1;
            if (!vector(Grid_Platelet, nph.Size_Axis)) fail("Platelets vector is undefined");
            break;
          case 3: {
            std::vector<engine::run::Size_Condition> conditions;
            for (int r = 1; r <= Max_Rules; ++r) {
              guikit::Info_Error();
              engine::run::Size_Condition c =
                  r <= static_cast<int>(ph.Size_Conditions.size()) ? ph.Size_Conditions[static_cast<std::size_t>(r - 1)]
                                                                   : engine::run::Size_Condition{};
              for (int k = 0; k < 5; ++k)
                c.R[static_cast<std::size_t>(k)] = static_cast<float>(guikit::Grid_Get_Integer(Grid_Rules, r, k + 1));
              engine::run::Param_Slot s = npp.slot_at(50 + r);
              const bool value = Read_Coded_Slot(Grid_Rules, r, 6, s);
              if (!value || guikit::Info_Error() != guikit::Error_None) break;
              conditions.push_back(c);
              npp.slot_at(50 + r) = s;
            }
            if (conditions.size() < 2) fail("Incorrect number of rules");
            nph.Size_Model = -static_cast<int>(conditions.size());
            nph.General_Size_Count = 0;
            for (const engine::run::Size_Condition& c : conditions)
              if (c.R[0] == 0.0f && c.R[1] == 0.0f && c.R[2] == 0.0f) ++nph.General_Size_Count;
            nph.Size_Conditions = std::move(conditions);
            break;
          }
          case 4: {
            const int code = Ylm_Code_Of_Entry(guikit::Get_Option(List_Harmonics));
            if (code != 0) nph.Size_Model = code;
            const int n = std::min(Ylm_Count(nph.Size_Model), guikit::Grid_Column_Count(Grid_Harmonics) / 2);
            if (!coded(Grid_Harmonics, n, 51)) fail("Broadening Spherical Model are undefined");
            break;
          }
          default: nph.Size_Model = 0; break;
        }
        if ((nph.Str == -1 || nph.Str == 2 || nph.Str == 3) && !coded(Grid_General_Size, 6, 51))
          fail("Generalized Size Parameters undefined");
        if (message) {
          orbelin::messages::Error_Message_Box(message);
          guikit::Dialog_Select(Size_Strain_Dialog_Id);
          break;
        }
        ph = std::move(nph);
        pp = std::move(npp);
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Size_Strain_Dialog_Id);
}

}  // namespace editor::dialogs
