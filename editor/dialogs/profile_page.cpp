#include "editor/dialogs/profile_page.h"

#include <cstdio>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/run/slots.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;

enum : int {
  Grid_Factors = 1266,
  Grid_Cell = 1378,
  Tabs = 1441,
  Page_Widths = 143,
  Page_Asymmetry = 266,
  Page_Orientation = 287,
  Grid_FWHM = 1381,
  Grid_Shape = 1380,
  Check_Second = 1104,
  Grid_Second = 1222,
  Grid_SL_DL = 1383,
  Grid_Asym = 1382,
  Grid_Asym_T = 1384,
  Grid_Pref = 1068,
  Grid_Axes = 1069,
  Spin_Axes = 1511,
  Spin_Steps = 1512,
  Button_Refine_All = 1342,
  Button_Fix_All = 1343,
};
const char* const Width_Format = "(f12.6)";

guikit::Control_Spec Coded_Grid(int id, std::vector<std::string> labels, int container, std::string format) {
  guikit::Control_Spec c = Control_Of(id, Control::Grid, "", container);
  for (const std::string& l : labels) {
    c.columns.push_back(guikit::Grid_Column{l, Column_Kind::Real, 12, format, {}});
    c.columns.push_back(guikit::Grid_Column{"", Column_Kind::Check, 3, "", {}});
  }
  c.rows = 1;
  return c;
}

void Define() {
  if (guikit::Dialog_Description(Profile_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Profile_Dialog_Id;
  d.title = "Profile Parameters";
  auto& c = d.controls;
  c.push_back(Control_Of(2001, Control::Group, "Factors"));
  c.push_back(Coded_Grid(Grid_Factors, {"Scale", "Overall B-factor"}, 2001, "(g12.5)"));
  c.push_back(Control_Of(2002, Control::Group, "Cell Parameters"));
  c.push_back(Coded_Grid(Grid_Cell, {"a", "b", "c", "alpha", "beta", "gamma"}, 2002, "(f11.6)"));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Widths, Control::Page, "FWHM / Shape Parameters", Tabs));
  c.push_back(Control_Of(Page_Asymmetry, Control::Page, "Asymmetry Parameters", Tabs));
  c.push_back(Control_Of(Page_Orientation, Control::Page, "Preferred Orientation", Tabs));
  c.push_back(Control_Of(2003, Control::Label, "FWHM Parameters", Page_Widths));
  c.push_back(Coded_Grid(Grid_FWHM, {"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}, Page_Widths, Width_Format));
  c.push_back(Control_Of(2004, Control::Label, "Shape Parameters", Page_Widths));
  c.push_back(Coded_Grid(Grid_Shape, {"Shape", "Shape #1", "Shape #2", "Shape #3"}, Page_Widths, Width_Format));
  c.push_back(Control_Of(Check_Second, Control::Check, "Refine FWHM for second wavelength", Page_Widths));
  c.push_back(Coded_Grid(Grid_Second, {"U2", "V2", "W2"}, Page_Widths, Width_Format));
  c.push_back(Coded_Grid(Grid_SL_DL, {"S_L", "D_L"}, Page_Asymmetry, Width_Format));
  c.push_back(Coded_Grid(Grid_Asym, {"P1", "P2", "P3", "P4"}, Page_Asymmetry, Width_Format));
  c.push_back(Coded_Grid(Grid_Asym_T, {"P5", "P6", "P7", "P8"}, Page_Asymmetry, Width_Format));
  c.push_back(Coded_Grid(Grid_Pref, {"G1", "G2"}, Page_Orientation, Width_Format));
  guikit::Control_Spec axes = Control_Of(Grid_Axes, Control::Grid, "", Page_Orientation);
  for (const char* h : {"h", "k", "l"}) axes.columns.push_back(guikit::Grid_Column{h, Column_Kind::Real, 8, "(f8.3)", {}});
  axes.columns.push_back(guikit::Grid_Column{"MD-r", Column_Kind::Real, 12, Width_Format, {}});
  axes.columns.push_back(guikit::Grid_Column{"", Column_Kind::Check, 3, "", {}});
  axes.columns.push_back(guikit::Grid_Column{"Fraction", Column_Kind::Real, 12, Width_Format, {}});
  axes.columns.push_back(guikit::Grid_Column{"", Column_Kind::Check, 3, "", {}});
  axes.rows = 5;
  c.push_back(axes);
  c.push_back(Spin_Of(Spin_Axes, "N. of Preferred Orientations:", 0, 5, Page_Orientation));
  c.push_back(Spin_Of(Spin_Steps, "Integration Step:", 0, 100000, Page_Orientation));
  c.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  c.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// One value cell of the page and the slot it shows.
struct Cell {
  int grid, column, slot;
};

// The values of the widths page for the data kind and profile function.
std::vector<Cell> Width_Cells(bool tof_layout, int npr) {
  std::vector<Cell> cells{{Grid_FWHM, 1, 3}, {Grid_FWHM, 3, 4}, {Grid_FWHM, 5, 5}, {Grid_FWHM, 7, 34}};
  auto shape = [&cells](std::initializer_list<int> slots) {
    int column = 1;
    for (int s : slots) {
      cells.push_back({Grid_Shape, column, s});
      column += 2;
    }
  };
  if (tof_layout) {
    for (int k = 0; k < 5; ++k) cells.push_back({Grid_FWHM, 9 + 2 * k, 46 + k});
    if (npr == 4 || npr >= 8)
      shape({17, 41, 42});
    else
      shape({17});
    return cells;
  }
  if (npr == 11) {
    for (int k = 0; k < 3; ++k) cells.push_back({Grid_FWHM, 9 + 2 * k, 46 + k});
    cells.push_back({Grid_FWHM, 15, 41});
    cells.push_back({Grid_FWHM, 17, 42});
  }
  switch (npr) {
    case 4: shape({17, 15, 16, 41}); break;
    case 5: shape({17, 15}); break;
    case 6: shape({17, 15, 16}); break;
    case 7: shape({15, 16, 51}); break;
    case 8:
    case 9:
    case 10: shape({41, 42}); break;
    case 11: shape({17, 15, 49, 50}); break;
    case 12: shape({17, 15}); break;
    default: break;
  }
  return cells;
}

std::vector<Cell> Asymmetry_Cells(int uni, int npr) {
  std::vector<Cell> cells{{Grid_Asym, 1, 14}, {Grid_Asym, 3, 35}, {Grid_Asym, 5, 36}, {Grid_Asym, 7, 37}};
  if (uni == 1 && npr == 10)
    for (int k = 0; k < 4; ++k) cells.push_back({Grid_Asym_T, 1 + 2 * k, 60 + k});
  if (npr == 7 || npr == 12) {
    cells.push_back({Grid_SL_DL, 1, 41});
    cells.push_back({Grid_SL_DL, 3, 42});
  }
  return cells;
}

void Headings(int grid, std::initializer_list<const char*> labels) {
  int column = 1;
  for (const char* l : labels) {
    guikit::Grid_Label_Column(grid, column, l);
    column += 2;
  }
}

void Read_Only_Columns(int grid, int first, int last) {
  for (int c = first; c <= last; ++c) guikit::Grid_Column_State(grid, c, guikit::Field_State::Read_Only);
}

void Width_Headings(int uni, int npr) {
  if (uni == 1) {
    Headings(Grid_FWHM, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    Headings(Grid_Shape, {"Extinc", "Abs1", "Abs2", " "});
    Read_Only_Columns(Grid_Shape, 7, 8);
    Enable({Check_Second, Grid_Second}, false);
    return;
  }
  if (npr == 11) {
    Headings(Grid_FWHM, {"Ul", "Vl", "Wl"});
  } else {
    guikit::Grid_Columns(Grid_FWHM, 8);
  }
  switch (npr) {
    case 0:
    case 1:
    case 2:
    case 3:
      Headings(Grid_Shape, {" ", " ", " ", " "});
      Read_Only_Columns(Grid_Shape, 1, 8);
      break;
    case 4: Headings(Grid_Shape, {"Eta_0", "X", "Y", "Shp1"}); break;
    case 5:
    case 12:
      Headings(Grid_Shape, {"Eta_0", "X", " ", " "});
      Read_Only_Columns(Grid_Shape, 5, 8);
      break;
    case 6:
      Headings(Grid_Shape, {"m_0", "X", "Y", " "});
      Read_Only_Columns(Grid_Shape, 7, 8);
      break;
    case 7:
      Headings(Grid_Shape, {"X", "Y", "SZ", " "});
      Read_Only_Columns(Grid_Shape, 7, 8);
      break;
    case 8:
    case 9:
    case 10:
      Headings(Grid_Shape, {"Shp1", "Shp2", " ", " "});
      Read_Only_Columns(Grid_Shape, 5, 8);
      break;
    case 11: Headings(Grid_Shape, {"Eta_0l", "X_l", "Eta_0r", "X_r "}); break;
    default: break;
  }
}

void Put_Slot(const engine::run::PCR_Model& m, const engine::run::Phase_Pattern_Record& pp, const Cell& c,
              const char* format) {
  const engine::run::Param_Slot& s = pp.slot_at(c.slot);
  Grid_Put_Coded_Value(c.grid, c.column, 1, s.value, Codeword_State(m, s.code), format);
}

// Reads a list of cells into a record; false when a value cell holds no number.
bool Read_Cells(engine::run::Phase_Pattern_Record& pp, const std::vector<Cell>& cells, int row = 1) {
  bool ok = true;
  for (const Cell& c : cells) {
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(c.grid, row, c.column);
    if (guikit::Info_Error() != guikit::Error_None) {
      ok = false;
      continue;
    }
    engine::run::Param_Slot& s = pp.slot_at(c.slot);
    s.value = static_cast<float>(v);
    Grid_Read_Code(c.grid, c.column + 1, row, s.code);
  }
  return ok;
}

void Rewrite(const std::vector<Cell>& cells, bool refine, const char* format) {
  for (const Cell& c : cells) {
    if (!Enabled(c.grid)) continue;
    guikit::Info_Error();
    const double v = guikit::Grid_Get_Real(c.grid, 1, c.column);
    if (guikit::Info_Error() != guikit::Error_None) continue;
    Grid_Put_Coded_Value(c.grid, c.column, 1, v, refine ? "refin" : "fixed", format);
  }
}

void Axis_Rows(int n) {
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c)
      guikit::Grid_Cell_State(Grid_Axes, r, c, r <= n ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
  if (n >= 1) guikit::Grid_Cell_State(Grid_Axes, n, 7, guikit::Field_State::Read_Only);
}

}  // namespace

std::string Refinement_Page_Title(const std::string& prefix, int phase, int pattern, const std::string& separator) {
  char phase_text[16], pattern_text[16];
  std::snprintf(phase_text, sizeof phase_text, "Phase %2d  ", phase);
  if (pattern >= 0 && pattern <= 9)
    std::snprintf(pattern_text, sizeof pattern_text, "Pattern %1d ", pattern);
  else
    std::snprintf(pattern_text, sizeof pattern_text, "Pattern * ");
  return prefix + phase_text + separator + pattern_text;
}

void Profile_Page(Editor& ed, int& phase, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  engine::run::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  const int uni = p.Uni, npr = pp.Npr;
  // Energy-dispersive and Laue patterns are shown as constant-wavelength ones.
  const bool tof_layout = uni == 1;
  Define();
  guikit::Dialog_Load(Profile_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Profile Parameters: ", phase, pattern));
  Grid_Put_Coded_Value(Grid_Factors, 1, 1, pp.slot_at(1).value, Codeword_State(m, pp.slot_at(1).code), "(g12.5)");
  Grid_Put_Coded_Value(Grid_Factors, 3, 1, pp.slot_at(2).value, Codeword_State(m, pp.slot_at(2).code), "(g12.5)");
  for (int k = 0; k < 6; ++k)
    Grid_Put_Coded_Value(Grid_Cell, 2 * k + 1, 1, pp.Phase_Cell[static_cast<std::size_t>(k)],
                         Codeword_State(m, pp.slot_at(6 + k).code), k < 3 ? "(f11.6)" : "(f11.3)");
  guikit::Put_Tab(Tabs, Page_Widths);
  Width_Headings(uni, npr);
  const std::vector<Cell> widths = Width_Cells(tof_layout, npr);
  for (const Cell& c : widths) Put_Slot(m, pp, c, Width_Format);
  const std::vector<Cell> second{{Grid_Second, 1, 43}, {Grid_Second, 3, 44}, {Grid_Second, 5, 45}};
  if (!tof_layout) {
    guikit::Put_Check(Check_Second, p.Ratio_Negative);
    Enable({Grid_Second}, p.Ratio_Negative);
    if (p.Ratio_Negative)
      for (const Cell& c : second) Put_Slot(m, pp, c, Width_Format);
  }
  // The asymmetry page.
  Enable({Grid_Asym_T}, false);
  if (uni != 0) {
    guikit::Put_Text(Page_Asymmetry, "Exponential Decay Parameters");
    Headings(Grid_Asym, {"Alph0", "Beta0", "Alph1", npr == 13 ? "kappa" : "Beta1"});
    if (npr == 10) {
      Enable({Grid_Asym_T}, true);
      Headings(Grid_Asym_T, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    }
  } else {
    Headings(Grid_Asym, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  const std::vector<Cell> asymmetry = Asymmetry_Cells(uni, npr);
  if (!(npr == 7 || npr == 12)) Enable({Grid_SL_DL}, false);
  for (const Cell& c : asymmetry) Put_Slot(m, pp, c, Width_Format);
  // The preferred-orientation page.
  const bool axes = p.Nor >= 2;
  if (axes) {
    guikit::Put_Integer(Spin_Axes, pp.naxes);
    if (p.Nor == 2)
      Enable({Spin_Steps}, false);
    else
      guikit::Put_Integer(Spin_Steps, pp.N_Int_steps);
    for (int i = 1; i <= std::min(pp.naxes, 5); ++i) {
      const engine::run::PO_Axis a = i <= static_cast<int>(pp.PO_Axes.size()) ? pp.PO_Axes[static_cast<std::size_t>(i - 1)]
                                                                              : engine::run::PO_Axis{};
      for (int c = 0; c < 3; ++c) guikit::Grid_Put_Real(Grid_Axes, i, c + 1, a.Hkl_Q[static_cast<std::size_t>(c)], "(f8.3)");
      const engine::run::Param_Slot& md = pp.slot_at(83 + 2 * i);
      const engine::run::Param_Slot& fr = pp.slot_at(84 + 2 * i);
      Grid_Put_Coded_Value(Grid_Axes, 4, i, md.value, Codeword_State(m, md.code), Width_Format);
      Grid_Put_Coded_Value(Grid_Axes, 6, i, fr.value, Codeword_State(m, fr.code), Width_Format);
    }
    Axis_Rows(std::min(pp.naxes, 5));
  } else {
    guikit::Put_Integer(Spin_Axes, 1);
    Enable({Spin_Axes, Spin_Steps}, false);
    guikit::Grid_Put_Real(Grid_Axes, 1, 1, pp.Pr1, "(f8.3)");
    guikit::Grid_Put_Real(Grid_Axes, 1, 2, pp.Pr2, "(f8.3)");
    guikit::Grid_Put_Real(Grid_Axes, 1, 3, pp.Pr3, "(f8.3)");
    Axis_Rows(0);
    for (int c = 1; c <= 3; ++c) guikit::Grid_Cell_State(Grid_Axes, 1, c, guikit::Field_State::Enabled);
  }
  const std::vector<Cell> pref{{Grid_Pref, 1, 12}, {Grid_Pref, 3, 13}};
  for (const Cell& c : pref) Put_Slot(m, pp, c, Width_Format);

  guikit::Dialog_Select(Profile_Dialog_Id);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Profile_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int f = e.values[0];
      if (f == Check_Second) {
        Enable({Grid_Second}, guikit::Get_Check(Check_Second));
      } else if (f == Spin_Axes) {
        Axis_Rows(static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Axes), 0L, 5L)));
      } else if (f == Grid_Axes && e.values[1] == f) {
        Grid_Toggle_Code(e, 5, Width_Format);
        Grid_Toggle_Code(e, 7, Width_Format);
      } else if (f == Grid_Factors && e.values[1] == f) {
        Grid_Toggle_Code(e, 2, "(g12.5)");
      } else if (f == Grid_Cell && e.values[1] == f) {
        Grid_Toggle_Code(e, 2, e.values[3] >= 7 ? "(f11.3)" : "(f11.6)");
      } else if (e.values[1] == f) {
        Grid_Toggle_Code(e, 2, Width_Format);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All: {
        const bool refine = e.values[0] == Button_Refine_All;
        Rewrite({{Grid_Factors, 1, 1}, {Grid_Factors, 3, 2}}, refine, "(g12.5)");
        std::vector<Cell> cell_cells;
        for (int k = 0; k < 6; ++k) cell_cells.push_back({Grid_Cell, 2 * k + 1, 6 + k});
        Rewrite(cell_cells, refine, "(f11.6)");
        // The tab in view; its values keep the digits they were shown with.
        const int tab = guikit::Get_Tab(Tabs);
        if (tab == Page_Widths) {
          Rewrite(widths, refine, Width_Format);
          if (!tof_layout) Rewrite(second, refine, Width_Format);
        } else if (tab == Page_Asymmetry) {
          Rewrite(asymmetry, refine, Width_Format);
        } else if (tab == Page_Orientation) {
          Rewrite(pref, refine, Width_Format);
        }
        break;
      }
      case 9:
        Show_Help_Page(ed, uni != 0 ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm");
        break;
      case 2: open = false; break;
      case 1: {
        // The whole page is read into a copy and stored only when every
        // group reads.
        engine::run::Phase_Pattern_Record copy = pp;
        bool second_flag = p.Ratio_Negative;
        const char* failure = nullptr;
        if (!Read_Cells(copy, {{Grid_Factors, 1, 1}, {Grid_Factors, 3, 2}}))
          failure = "Undefine Scale or Overall Displacement parameters";
        if (!failure) {
          for (int k = 0; k < 6 && !failure; ++k) {
            guikit::Info_Error();
            const double v = guikit::Grid_Get_Real(Grid_Cell, 1, 2 * k + 1);
            if (guikit::Info_Error() != guikit::Error_None) {
              failure = "Undefine Cell parameters";
              break;
            }
            copy.Phase_Cell[static_cast<std::size_t>(k)] = static_cast<float>(v);
            Grid_Read_Code(Grid_Cell, 2 * k + 2, 1, copy.slot_at(6 + k).code);
          }
        }
        if (!failure) {
          bool ok = Read_Cells(copy, widths);
          if (!tof_layout) {
            second_flag = guikit::Get_Check(Check_Second);
            if (second_flag) ok = Read_Cells(copy, second) && ok;
          }
          if (!ok) failure = "Some fields are undefined (1)";
        }
        if (!failure) {
          std::vector<Cell> enabled;
          for (const Cell& c : asymmetry)
            if (Enabled(c.grid)) enabled.push_back(c);
          if (!Read_Cells(copy, enabled)) failure = "Some fields are undefined (2)";
        }
        if (!failure) {
          bool ok = true;
          if (axes) {
            const int n = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Axes), 0L, 5L));
            copy.naxes = n;
            if (p.Nor == 3) copy.N_Int_steps = static_cast<int>(guikit::Get_Integer(Spin_Steps));
            copy.PO_Axes.resize(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i) {
              for (int c = 0; c < 3; ++c) {
                guikit::Info_Error();
                copy.PO_Axes[static_cast<std::size_t>(i - 1)].Hkl_Q[static_cast<std::size_t>(c)] =
                    static_cast<float>(guikit::Grid_Get_Real(Grid_Axes, i, c + 1));
                if (guikit::Info_Error() != guikit::Error_None) ok = false;
              }
              ok = Read_Cells(copy, {{Grid_Axes, 4, 83 + 2 * i}, {Grid_Axes, 6, 84 + 2 * i}}, i) && ok;
            }
          } else {
            float* pr[3] = {&copy.Pr1, &copy.Pr2, &copy.Pr3};
            for (int c = 0; c < 3; ++c) {
              guikit::Info_Error();
              *pr[c] = static_cast<float>(guikit::Grid_Get_Real(Grid_Axes, 1, c + 1));
              if (guikit::Info_Error() != guikit::Error_None) ok = false;
            }
          }
          ok = Read_Cells(copy, pref) && ok;
          if (!ok) failure = "Some fields are undefined (3)";
        }
        if (failure) {
          orbelin::messages::Error_Message_Box(failure);
          guikit::Dialog_Select(Profile_Dialog_Id);
          break;
        }
        pp = std::move(copy);
        p.Ratio_Negative = second_flag;
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Profile_Dialog_Id);
}

}  // namespace editor::dialogs
