#include "editor/dialogs/background_pages.h"

#include <cstdio>
#include <fstream>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/run/slots.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using engine::run::Pattern_Slot;

enum : int {
  Radio_Linear = 1700,
  Radio_Cubic = 1701,
  Spin_Points = 1702,
  Grid_Points = 1703,
  Button_Refine_All = 1704,
  Button_Fix_All = 1705,
  Button_Import = 1706,
  Grid_Debye_1 = 1710,
  Grid_Debye_2 = 1711,
  Grid_Polynomial = 1712,
  Group_Debye = 1713,
  Group_Polynomial = 1714,
};
const char* const Point_Format = "(f12.3)";
const char* const Coef_Format = "(g12.5)";

void Define() {
  if (guikit::Dialog_Description(Background_Points_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Background_Points_Dialog_Id;
  d.title = "Background Points";
  d.controls.push_back(Control_Of(1720, Control::Group, "Interpolation Method"));
  d.controls.push_back(Control_Of(Radio_Linear, Control::Radio, "Linear Interpolation", 1720));
  d.controls.push_back(Control_Of(Radio_Cubic, Control::Radio, "Cubic Splines Interpolation", 1720));
  d.controls.push_back(Control_Of(1721, Control::Group, "Information"));
  d.controls.push_back(Spin_Of(Spin_Points, "Number of Points:", 2, Max_Background_Points, 1721));
  guikit::Control_Spec g = Control_Of(Grid_Points, Control::Grid, "");
  g.columns = {Col("2Theta", Column_Kind::Real, 12, Point_Format), Col("Counts", Column_Kind::Real, 12, Point_Format),
               Col("", Column_Kind::Check, 3)};
  d.controls.push_back(g);
  d.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  d.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  d.controls.push_back(Control_Of(Button_Import, Control::Push_Button, "Import from Background File"));
  Add_Dialog_Buttons(d);
  Group_Radios(d, {Radio_Linear, Radio_Cubic});
  guikit::Define_Dialog(d);

  guikit::Dialog_Spec b;
  b.id = Background_Models_Dialog_Id;
  b.title = "Background Definition Parameters";
  b.controls.push_back(Control_Of(Group_Debye, Control::Group, "Debye Polynomial"));
  auto coefficient_grid = [](int id, const char* letter, int first, int container) {
    guikit::Control_Spec c = Control_Of(id, Control::Grid, "", container);
    for (int k = 0; k < 6; ++k) {
      c.columns.push_back(Col(std::string(letter) + "_" + std::to_string(first + k), Column_Kind::Real, 12, Coef_Format));
      c.columns.push_back(Col("", Column_Kind::Check, 3));
    }
    c.rows = 1;
    return c;
  };
  b.controls.push_back(coefficient_grid(Grid_Debye_1, "d", 0, Group_Debye));
  b.controls.push_back(coefficient_grid(Grid_Debye_2, "d", 6, Group_Debye));
  b.controls.push_back(Control_Of(Group_Polynomial, Control::Group, "Background Polynomial"));
  b.controls.push_back(coefficient_grid(Grid_Polynomial, "a", 0, Group_Polynomial));
  b.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  b.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(b);
  guikit::Define_Dialog(b);
}

engine::run::Param_Slot& Bkg_Slot(engine::run::Pattern_Record& p, int k) {
  return p.Global[static_cast<std::size_t>(engine::run::Slot_Index(Pattern_Slot::Bck) + k - 1)];
}

std::string Row_Number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", i);
  return buf;
}

void Point_Rows(int n, bool linear) {
  guikit::Grid_Rows(Grid_Points, n);
  for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(Grid_Points, r, Row_Number(r));
  guikit::Grid_Column_State(Grid_Points, 3, linear ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
  Enable({Button_Refine_All, Button_Fix_All}, linear);
}

void Put_Point(const engine::run::PCR_Model& m, int row, float position, float value, float code, bool linear) {
  guikit::Grid_Put_Real(Grid_Points, row, 1, position, Point_Format);
  if (linear)
    Grid_Put_Coded_Value(Grid_Points, 2, row, value, Codeword_State(m, code), Point_Format);
  else
    guikit::Grid_Put_Real(Grid_Points, row, 2, value, Point_Format);
}

// The coefficients a layout shows: (grid, value column, coefficient k).
struct Coefficient_Cell {
  int grid, column, k;
};
std::vector<Coefficient_Cell> Layout(int nba) {
  std::vector<Coefficient_Cell> cells;
  auto run = [&cells](int grid, int first, int count) {
    for (int j = 0; j < count; ++j) cells.push_back({grid, 2 * j + 1, first + j});
  };
  switch (nba) {
    case 1: run(Grid_Polynomial, 1, 4); break;
    case 0: run(Grid_Polynomial, 1, 6); break;
    case -1:
      run(Grid_Polynomial, 1, 6);
      run(Grid_Debye_1, 13, 6);
      run(Grid_Debye_2, 19, 6);
      break;
    case -3:
    case -4:
      run(Grid_Debye_1, 1, 6);
      run(Grid_Debye_2, 7, 6);
      break;
    default: break;
  }
  return cells;
}

}  // namespace

std::vector<std::array<float, 3>> Read_Background_Points_File(const std::string& path) {
  std::vector<std::array<float, 3>> points;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 150) line.resize(150);
    const std::string_view t = orbelin::text::Trim(line);
    if (t.empty() || t.front() == '!') continue;
    float reals[8] = {};
    int ints[8] = {};
    int count = 0;
    if (orbelin::text::detail::GETNUM(t, reals, ints, count).failed()) continue;
    if (count == 2) points.push_back({reals[0], reals[1], 0.0f});
    if (count == 3) points.push_back({reals[0], reals[1], reals[2]});
  }
  return points;
}

void Background_Points_Page(Editor& ed, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Background_Points_Dialog_Id);
  guikit::Field_Colour(Spin_Points, -1, guikit::Rgb(255, 255, 0));
  guikit::Dialog_Title(std::string(p.Nba > 0 ? "Linear interpolation between a set of Background Points: "
                                             : "Interpolation by Cubic splines between a set of Background Points: ") +
                       "Pattern " + std::to_string(pattern));
  bool linear = p.Nba > 0;
  const int n0 = std::min(std::abs(p.Nba), Max_Background_Points);
  guikit::Put_Radio(linear ? Radio_Linear : Radio_Cubic);
  guikit::Put_Integer(Spin_Points, n0);
  Point_Rows(n0, linear);
  for (int i = 1; i <= n0; ++i) {
    const float position = i <= static_cast<int>(p.Bkg_Positions.size()) ? p.Bkg_Positions[static_cast<std::size_t>(i - 1)] : 0.0f;
    const engine::run::Param_Slot& s = Bkg_Slot(p, i);
    Put_Point(m, i, position, s.value, s.code, linear);
  }
  // The code each row's checkbox stands for: the model's, or an imported one.
  std::vector<float> row_codes(Max_Background_Points);
  for (int i = 1; i <= Max_Background_Points; ++i) row_codes[static_cast<std::size_t>(i - 1)] = Bkg_Slot(p, i).code;
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  auto count = []() {
    return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Points), 0L, long{Max_Background_Points}));
  };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Background_Points_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      switch (e.values[0]) {
        case Grid_Points:
          if (linear) Grid_Toggle_Code(e, 3, Point_Format);
          break;
        case Spin_Points: Point_Rows(count(), linear); break;
        case Radio_Linear:
          if (count() >= 2) {
            linear = true;
            Point_Rows(count(), true);
            for (int r = 1; r <= count(); ++r) {
              const int k = r;
              float code = row_codes[static_cast<std::size_t>(k - 1)];
              Grid_Read_Code(Grid_Points, 3, r, code);
              if (const auto v = [&]() -> std::optional<double> {
                    guikit::Info_Error();
                    const double x = guikit::Grid_Get_Real(Grid_Points, r, 2);
                    if (guikit::Info_Error() != guikit::Error_None) return std::nullopt;
                    return x;
                  }())
                Grid_Put_Coded_Value(Grid_Points, 2, r, *v, Codeword_State(m, code), Point_Format);
            }
          } else {
            orbelin::messages::Error_Message_Box("You need 2 points as minimum");
            guikit::Dialog_Select(Background_Points_Dialog_Id);
            guikit::Put_Radio(linear ? Radio_Linear : Radio_Cubic);
          }
          break;
        case Radio_Cubic:
          if (count() >= 6) {
            linear = false;
            Point_Rows(count(), false);
          } else {
            orbelin::messages::Error_Message_Box("You need 6 points as minimum for cubic splines");
            guikit::Dialog_Select(Background_Points_Dialog_Id);
            guikit::Put_Radio(linear ? Radio_Linear : Radio_Cubic);
          }
          break;
        default: break;
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All:
        for (int r = 1; r <= count(); ++r) {
          guikit::Info_Error();
          const double v = guikit::Grid_Get_Real(Grid_Points, r, 2);
          if (guikit::Info_Error() == guikit::Error_None)
            Grid_Put_Coded_Value(Grid_Points, 2, r, v, e.values[0] == Button_Refine_All ? "refin" : "fixed", Point_Format);
        }
        break;
      case Button_Import: {
        guikit::File_Request req;
        req.mode = guikit::File_Mode::Open;
        req.filter = "Background Input File|*.bgr|";
        req.title = "Importing Background File";
        req.initial = "*.bgr";
        const guikit::File_Choice choice = guikit::Select_File(req);
        if (!choice.ok || choice.path.empty()) break;
        // The points go into the grid; the model takes them on OK.
        std::vector<std::array<float, 3>> points = Read_Background_Points_File(choice.path);
        if (static_cast<int>(points.size()) > Max_Background_Points) {
          orbelin::messages::Error_Message_Box("The background file " + choice.path + " holds " +
                                               std::to_string(points.size()) + " points: only the first " +
                                               std::to_string(Max_Background_Points) + " are taken");
          guikit::Dialog_Select(Background_Points_Dialog_Id);
          points.resize(Max_Background_Points);
        }
        const int n = static_cast<int>(points.size());
        guikit::Put_Integer(Spin_Points, n);
        Point_Rows(n, linear);
        for (int i = 1; i <= n; ++i) {
          const auto& pt = points[static_cast<std::size_t>(i - 1)];
          row_codes[static_cast<std::size_t>(i - 1)] = pt[2];
          Put_Point(m, i, pt[0], pt[1], pt[2], linear);
        }
        break;
      }
      case 9: Show_Help_Page(ed, "dialog_refpatbackground.htm"); break;
      case 2: open = false; break;
      case 1: {
        const int n = count();
        if (n < (linear ? 2 : 6)) {
          orbelin::messages::Error_Message_Box(linear ? "You need 2 points as minimum"
                                                      : "You need 6 points as minimum for cubic splines");
          guikit::Dialog_Select(Background_Points_Dialog_Id);
          break;
        }
        std::vector<float> positions(static_cast<std::size_t>(n));
        std::vector<engine::run::Param_Slot> values(static_cast<std::size_t>(n));
        bool ok = true;
        for (int i = 1; i <= n && ok; ++i) {
          guikit::Info_Error();
          positions[static_cast<std::size_t>(i - 1)] = static_cast<float>(guikit::Grid_Get_Real(Grid_Points, i, 1));
          values[static_cast<std::size_t>(i - 1)].value = static_cast<float>(guikit::Grid_Get_Real(Grid_Points, i, 2));
          ok = guikit::Info_Error() == guikit::Error_None;
          float& code = values[static_cast<std::size_t>(i - 1)].code;
          code = row_codes[static_cast<std::size_t>(i - 1)];
          if (linear) Grid_Read_Code(Grid_Points, 3, i, code);
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Background_Points_Dialog_Id);
          break;
        }
        if (static_cast<int>(p.Bkg_Positions.size()) < n) p.Bkg_Positions.resize(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
          p.Bkg_Positions[static_cast<std::size_t>(i - 1)] = positions[static_cast<std::size_t>(i - 1)];
          Bkg_Slot(p, i) = values[static_cast<std::size_t>(i - 1)];
        }
        p.Nba = linear ? n : -n;
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Background_Points_Dialog_Id);
}

void Background_Models_Page(Editor& ed, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Background_Models_Dialog_Id);
  const char* title = "";
  switch (p.Nba) {
    case 1: title = "Background read from file and transformed by 4 coefficients expression: "; break;
    case 0: title = "6 Coefficients Polynomial Background: "; break;
    case -1: title = "Debye-like (12 Coeff.) + Polynomial Function: "; break;
    case -3: title = "12 Coefficients Polynomial Background: "; break;
    case -4: title = "12 Coefficients Fourier-Cosine series background: "; break;
    default: break;
  }
  guikit::Dialog_Title(std::string(title) + "Pattern " + std::to_string(pattern));
  for (int g : {Grid_Debye_1, Grid_Debye_2, Grid_Polynomial}) guikit::Grid_Label_Row(g, 1, g == Grid_Polynomial ? "Coefficients" : "Coefficents");
  if (p.Nba == 1) {
    for (int c = 9; c <= 12; ++c) guikit::Grid_Cell_State(Grid_Polynomial, 1, c, guikit::Field_State::Read_Only);
    Enable({Grid_Debye_1, Grid_Debye_2}, false);
    guikit::Put_Text(Group_Polynomial, "");
  } else if (p.Nba == 0) {
    Enable({Grid_Debye_1, Grid_Debye_2}, false);
    guikit::Put_Text(Group_Debye, "");
  } else if (p.Nba == -3 || p.Nba == -4) {
    guikit::Put_Text(Group_Debye, "Background Polynomial");
    guikit::Put_Text(Group_Polynomial, "");
    Enable({Grid_Polynomial}, false);
  }
  const std::vector<Coefficient_Cell> cells = Layout(p.Nba);
  auto show = [&](std::optional<std::string_view> state) {
    for (const Coefficient_Cell& c : cells) {
      const engine::run::Param_Slot& s = Bkg_Slot(p, c.k);
      Grid_Put_Coded_Value(c.grid, c.column, 1, s.value, state ? std::string(*state) : Codeword_State(m, s.code),
                           Coef_Format);
    }
  };
  show(std::nullopt);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Background_Models_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Grid_Debye_1 || e.values[0] == Grid_Debye_2 || e.values[0] == Grid_Polynomial)
        Grid_Toggle_Code(e, 2, Coef_Format);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All: show("refin"); break;
      case Button_Fix_All: show("fixed"); break;
      case 9: Show_Help_Page(ed, "dialog_refpatbackground.htm"); break;
      case 2: open = false; break;
      case 1: {
        std::vector<engine::run::Param_Slot> read(cells.size());
        bool ok = true;
        for (std::size_t j = 0; j < cells.size() && ok; ++j) {
          guikit::Info_Error();
          read[j].value = static_cast<float>(guikit::Grid_Get_Real(cells[j].grid, 1, cells[j].column));
          ok = guikit::Info_Error() == guikit::Error_None;
          read[j].code = Bkg_Slot(p, cells[j].k).code;
          Grid_Read_Code(cells[j].grid, cells[j].column + 1, 1, read[j].code);
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Background_Models_Dialog_Id);
          break;
        }
        for (std::size_t j = 0; j < cells.size(); ++j) Bkg_Slot(p, cells[j].k) = read[j];
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Background_Models_Dialog_Id);
}

void Define_Background_Pages() {
  Define();
}

}  // namespace editor::dialogs
