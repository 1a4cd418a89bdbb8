/*
 * Edits the refinable part of a pattern's background: the points of an interpolation on one page,
 * the coefficients of a model on the other. Both keep their values and codes in the pattern's
 * global slots from Bck on, and Nba decides how many are used and in which grid they appear. The
 * points page holds its method and row codes in a Points_Page shared by the event handlers, since
 * a switch of method or an import changes them before OK. Storing works on a copy of the records
 * and, for points, ends by writing the count and method back into Nba.
 */
#include "editor/dialogs/background_pages.h"

#include <cstdio>
#include <fstream>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "engine/model/slots.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using engine::model::Pattern_Slot;

using namespace background;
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
  // The spin starts at 2, the least for linear interpolation; the 6 that splines need is checked
  // when the method changes and again at OK.
  d.controls.push_back(Spin_Of(Spin_Points, "Number of Points:", 2, Max_Background_Points, 1721));
  guikit::Control_Spec g = Control_Of(Grid_Points, Control::Grid, "");
  // A point's position and its intensity with its code box.
  const engine::model::Control_Line& point = engine::model::pattern_lines::Background_Point;
  g.columns = {Col(Field_Heading(point, 0), Column_Kind::Real, 12, Point_Format),
               Col(Field_Heading(point, 1), Column_Kind::Real, 12, Point_Format), Col(Refine_Heading, Column_Kind::Check, 3)};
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
  // Six coefficients take twelve columns, a value and then its box, so coefficient j of a grid
  // (from 0) has its value in column 2j + 1. The headings run on from first: d_0 to d_5 in one
  // Debye grid and d_6 to d_11 in the other.
  auto coefficient_grid = [](int id, const char* letter, int first, int container) {
    guikit::Control_Spec c = Control_Of(id, Control::Grid, "", container);
    for (int k = 0; k < 6; ++k) {
      c.columns.push_back(Col(std::string(letter) + "_" + std::to_string(first + k), Column_Kind::Real, 12, Coef_Format));
      c.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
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

// k counts from 1 and Global from 0, so point 1 is the element at Slot_Index(Bck) itself. Points
// and model coefficients share this run of slots; Nba decides which of the two they are.
engine::model::Param_Slot& Bkg_Slot(engine::model::Pattern_Record& p, int k) {
  return p.Global[static_cast<std::size_t>(engine::model::Slot_Index(Pattern_Slot::Bck) + k - 1)];
}

std::string Row_Number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", i);
  return buf;
}

// For splines the box column is read-only and both buttons are disabled, since the codes are not
// edited in that method.
void Point_Rows(int n, bool linear) {
  guikit::Grid_Rows(Grid_Points, n);
  for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(Grid_Points, r, Row_Number(r));
  guikit::Grid_Column_State(Grid_Points, 3, linear ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
  Enable({Button_Refine_All, Button_Fix_All}, linear);
}

// For splines the code is not shown, so the caller has to keep it, as Import does in row_codes.
void Put_Point(const engine::model::PCR_Model& m, int row, float position, float value, float code, bool linear) {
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
  // Lays count coefficients, from first on, over the value columns of one grid: run(Grid_Debye_2,
  // 19, 6) puts coefficient 21, its third, in column 5.
  auto run = [&cells](int grid, int first, int count) {
    for (int j = 0; j < count; ++j) cells.push_back({grid, 2 * j + 1, first + j});
  };
  switch (nba) {
    // The file expression has four coefficients, so columns 9 to 12 of the grid stay unbound.
    case 1: run(Grid_Polynomial, 1, 4); break;
    case 0: run(Grid_Polynomial, 1, 6); break;
    // The Debye part lies in coefficients 13 to 24; 7 to 12 are not shown in this mode.
    case -1:
      run(Grid_Polynomial, 1, 6);
      run(Grid_Debye_1, 13, 6);
      run(Grid_Debye_2, 19, 6);
      break;
    // The twelve coefficients borrow the two Debye grids, six in each.
    case -3:
    case -4:
      run(Grid_Debye_1, 1, 6);
      run(Grid_Debye_2, 7, 6);
      break;
    // Fourier filtering and the interpolations have no coefficients here, so the list is empty.
    default: break;
  }
  return cells;
}

// The number of the slot of background coefficient or point k (from 1).
int Bkg_Number(int k) { return static_cast<int>(engine::model::Slot_Index(Pattern_Slot::Bck)) + k; }

// The fields of `n` points: the position, and the height with its refine
// box (linear interpolation) or alone (splines, whose codes the page keeps).
Bindings Point_Fields(int n, bool linear) {
  Bindings b;
  for (int i = 1; i <= n; ++i) {
    b.push_back({Grid_Points, i, 1, Point_Format, [i](Page_Records& r) {
                   // The pointer is taken after the table has grown, since resizing may move the
                   // elements.
                   if (static_cast<int>(r.p.Bkg_Positions.size()) < i) r.p.Bkg_Positions.resize(static_cast<std::size_t>(i));
                   return Place{.real = &r.p.Bkg_Positions[static_cast<std::size_t>(i - 1)]};
                 }});
    if (linear)
      b.push_back(Pattern_Slot_Cell(Grid_Points, i, 2, Bkg_Number(i), Point_Format));
    else
      b.push_back({Grid_Points, i, 2, Point_Format, [i](Page_Records& r) { return Place{.real = &Bkg_Slot(r.p, i).value}; }});
  }
  return b;
}

// The coefficients of a background model.
Bindings Model_Fields(int nba) {
  Bindings b;
  for (const Coefficient_Cell& c : Layout(nba)) b.push_back(Pattern_Slot_Cell(c.grid, 1, c.column, Bkg_Number(c.k), Coef_Format));
  return b;
}

// The points page: its interpolation, the codes its boxes stand for (the
// model's, or an imported file's) and the events that change them.
struct Points_Page {
  engine::model::PCR_Model& m;
  int pattern = 0;
  bool linear = false;
  // One code for each possible row, filled by Load up to Max_Background_Points, so that a row
  // added later already has the code its slot holds in the model.
  std::vector<float> row_codes{};

  int Count() const {
    // A count below zero is taken as 0 rows, which Store then refuses; one above the limit is cut
    // to it.
    return static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Points), 0L, long{Max_Background_Points}));
  }
  void Load() {
    const engine::model::Pattern_Record& p = m.pattern(pattern);
    // The sign of Nba gives the method and its size the number of points: 12 is twelve points for
    // linear interpolation, -12 twelve for splines.
    linear = p.Nba > 0;
    const int n0 = std::min(std::abs(p.Nba), Max_Background_Points);
    guikit::Put_Radio(linear ? Radio_Linear : Radio_Cubic);
    guikit::Put_Integer(Spin_Points, n0);
    Point_Rows(n0, linear);
    Page_Records r = Take_Records(m, 0, pattern);
    if (static_cast<int>(r.p.Bkg_Positions.size()) < n0) r.p.Bkg_Positions.resize(static_cast<std::size_t>(n0), 0.0f);
    Load_Fields(m, Point_Fields(n0, linear), r);
    row_codes.resize(Max_Background_Points);
    for (int i = 1; i <= Max_Background_Points; ++i) row_codes[static_cast<std::size_t>(i - 1)] = Bkg_Slot(r.p, i).code;
  }
  // A change of the interpolation: refused below its least number of points.
  void Interpolation(bool to_linear) {
    const int n = Count();
    if (n < (to_linear ? 2 : 6)) {
      orbelin::messages::Error_Message_Box(to_linear ? "You need 2 points as minimum"
                                                     : "You need 6 points as minimum for cubic splines");
      guikit::Dialog_Select(Background_Points_Dialog_Id);
      // The click has already moved the radio, so it is put back to the method still in force.
      guikit::Put_Radio(linear ? Radio_Linear : Radio_Cubic);
      return;
    }
    linear = to_linear;
    Point_Rows(n, linear);
    if (!linear) return;
    for (int r = 1; r <= n; ++r) {
      // This is a copy of the row's code, brought up to date from the box; row_codes itself stays
      // as it was.
      float code = row_codes[static_cast<std::size_t>(r - 1)];
      Grid_Read_Code(Grid_Points, 3, r, code);
      // The first call discards an earlier error, so that the second one reports on this read
      // alone. A row whose height does not read keeps its cells as they are.
      guikit::Info_Error();
      const double v = guikit::Grid_Get_Real(Grid_Points, r, 2);
      if (guikit::Info_Error() == guikit::Error_None) Grid_Put_Coded_Value(Grid_Points, 2, r, v, Codeword_State(m, code), Point_Format);
    }
  }
  void Changed(const guikit::Event& e) {
    switch (e.values[0]) {
      case Grid_Points:
        // Spline rows have read-only boxes, so a change in their grid needs no work.
        if (linear) Grid_Toggle_Code(e, 3, Point_Format);
        break;
      case Spin_Points: Point_Rows(Count(), linear); break;
      case Radio_Linear: Interpolation(true); break;
      case Radio_Cubic: Interpolation(false); break;
      default: break;
    }
  }
  void Import() {
    guikit::File_Request req;
    req.mode = guikit::File_Mode::Open;
    req.filter = "Background Input File|*.bgr|";
    req.title = "Importing Background File";
    req.initial = "*.bgr";
    const guikit::File_Choice choice = guikit::Select_File(req);
    if (!choice.ok || choice.path.empty()) return;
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
      // The code is kept for splines too, where no box shows it, and Store writes it to the slot.
      // Rows past the imported ones keep the codes they had.
      row_codes[static_cast<std::size_t>(i - 1)] = pt[2];
      Put_Point(m, i, pt[0], pt[1], pt[2], linear);
    }
  }
  void Button(int button) {
    switch (button) {
      case Button_Refine_All:
      case Button_Fix_All:
        // The heights are put back as they stand in the grid with the new state, and a row whose
        // height does not read is passed over. row_codes is left alone: the box decides at OK what
        // becomes of the code.
        for (int r = 1; r <= Count(); ++r) {
          guikit::Info_Error();
          const double v = guikit::Grid_Get_Real(Grid_Points, r, 2);
          if (guikit::Info_Error() == guikit::Error_None)
            Grid_Put_Coded_Value(Grid_Points, 2, r, v, button == Button_Refine_All ? "refin" : "fixed", Point_Format);
        }
        break;
      case Button_Import: Import(); break;
      default: break;
    }
  }
  Store_Result Store() {
    const int n = Count();
    // These least counts also keep Nba unambiguous: linear interpolation gives 2 or more and
    // splines -6 or less, so neither can meet the values from 1 down to -4 that name the other
    // backgrounds.
    if (n < (linear ? 2 : 6))
      return Store_Result(linear ? "You need 2 points as minimum" : "You need 6 points as minimum for cubic splines");
    Page_Records copy = Take_Records(m, 0, pattern);
    // The boxes stand for the codes of the rows (imported or the model's).
    for (int i = 1; i <= n; ++i) Bkg_Slot(copy.p, i).code = row_codes[static_cast<std::size_t>(i - 1)];
    const bool lin = linear;
    // The codes have to be in the copy by now, because the boxes are read against the codes found
    // there. For splines no box is read, and the codes go in unchanged.
    return Store_Records(m, std::move(copy), Point_Fields(n, linear), [n, lin](Page_Records& c) {
      // Eight points become an Nba of 8 or -8, the form Load takes apart again.
      c.p.Nba = lin ? n : -n;
      return Store_Result();
    });
  }
};

}  // namespace

Bindings Background_Points_Fields(const engine::model::PCR_Model& m, int pattern) {
  const int nba = m.pattern(pattern).Nba;
  return Point_Fields(std::min(std::abs(nba), Max_Background_Points), nba > 0);
}

Bindings Background_Models_Fields(const engine::model::PCR_Model& m, int pattern) {
  return Model_Fields(m.pattern(pattern).Nba);
}

std::vector<std::array<float, 3>> Read_Background_Points_File(const std::string& path) {
  std::vector<std::array<float, 3>> points;
  orbelin::text::Text_Input in(path);
  std::string line;
  while (orbelin::text::Read_Text_Line(in, line)) {
    if (line.size() > 150) line.resize(150);
    const std::string_view t = orbelin::text::Trim(line);
    if (t.empty() || t.front() == '!') continue;
    float reals[8] = {};
    int ints[8] = {};
    int count = 0;
    // A line that does not read as numbers is passed over and the reading goes on, so a heading
    // among the points does not end the list.
    if (orbelin::text::detail::GETNUM(t, reals, ints, count).failed()) continue;
    if (count == 2) points.push_back({reals[0], reals[1], 0.0f});
    if (count == 3) points.push_back({reals[0], reals[1], reals[2]});
  }
  return points;
}

void Background_Points_Page(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Background_Points_Dialog_Id);
  guikit::Field_Colour(Spin_Points, -1, guikit::Rgb(255, 255, 0));
  guikit::Dialog_Title(std::string(p.Nba > 0 ? "Linear interpolation between a set of Background Points: "
                                             : "Interpolation by Cubic splines between a set of Background Points: ") +
                       "Pattern " + std::to_string(pattern));
  // The three handlers refer to this one object, so it has to last until Run_Page returns; a
  // method chosen or a file imported in one event is then what Store finds at OK.
  Points_Page pg{m, pattern};
  pg.Load();
  Page_Events page;
  page.dialog = Background_Points_Dialog_Id;
  page.help_page = "dialog_refpatbackground.htm";
  page.changed = [&](const guikit::Event& e) { pg.Changed(e); };
  page.button = [&](int button) { pg.Button(button); };
  page.store = [&] { return pg.Store(); };
  Run_Page(ed, page);
}

void Background_Models_Page(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::model::Pattern_Record& p = m.pattern(pattern);
  Define();
  guikit::Dialog_Load(Background_Models_Dialog_Id);
  const char* title = "";
  switch (p.Nba) {
    case engine::model::nba::Background_File: title = "Background read from file and transformed by 4 coefficients expression: "; break;
    case engine::model::nba::Polynomial: title = "6 Coefficients Polynomial Background: "; break;
    case engine::model::nba::Debye_Polynomial: title = "Debye-like (12 Coeff.) + Polynomial Function: "; break;
    case engine::model::nba::Polynomial_12: title = "12 Coefficients Polynomial Background: "; break;
    case engine::model::nba::Fourier_Cosine: title = "12 Coefficients Fourier-Cosine series background: "; break;
    default: break;
  }
  guikit::Dialog_Title(std::string(title) + "Pattern " + std::to_string(pattern));
  for (int g : {Grid_Debye_1, Grid_Debye_2, Grid_Polynomial}) guikit::Grid_Label_Row(g, 1, g == Grid_Polynomial ? "Coefficients" : "Coefficents");
  if (p.Nba == engine::model::nba::Background_File) {
    // Four coefficients with their boxes fill columns 1 to 8, so the last two pairs are closed to
    // typing.
    for (int c = 9; c <= 12; ++c) guikit::Grid_Cell_State(Grid_Polynomial, 1, c, guikit::Field_State::Read_Only);
    Enable({Grid_Debye_1, Grid_Debye_2}, false);
    guikit::Put_Text(Group_Polynomial, "");
  } else if (p.Nba == engine::model::nba::Polynomial) {
    Enable({Grid_Debye_1, Grid_Debye_2}, false);
    guikit::Put_Text(Group_Debye, "");
  } else if (p.Nba == engine::model::nba::Polynomial_12 || p.Nba == engine::model::nba::Fourier_Cosine) {
    // The twelve coefficients are shown in the Debye grids, so that group takes the polynomial's
    // title and the other group's title is emptied.
    guikit::Put_Text(Group_Debye, "Background Polynomial");
    guikit::Put_Text(Group_Polynomial, "");
    Enable({Grid_Polynomial}, false);
  }
  // Nothing on this page changes Nba, so one list of fields serves for both loading and storing.
  const Bindings fields = Model_Fields(p.Nba);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, fields, r);
  // Refine All and Fix All show the model's values in their new state.
  auto show = [&](std::string_view state) {
    for (const Coefficient_Cell& c : Layout(p.Nba))
      Grid_Put_Coded_Value(c.grid, c.column, 1, Bkg_Slot(p, c.k).value, state, Coef_Format);
  };
  Page_Events page;
  page.dialog = Background_Models_Dialog_Id;
  page.help_page = "dialog_refpatbackground.htm";
  page.changed = [](const guikit::Event& e) {
    if (e.values[0] == Grid_Debye_1 || e.values[0] == Grid_Debye_2 || e.values[0] == Grid_Polynomial)
      Grid_Toggle_Code(e, 2, Coef_Format);
  };
  page.button = [&](int button) {
    if (button == Button_Refine_All) show("refin");
    if (button == Button_Fix_All) show("fixed");
  };
  page.store = [&] { return Store_Page(m, 0, pattern, fields); };
  Run_Page(ed, page);
}

void Define_Background_Pages() {
  Define();
}

}  // namespace editor::dialogs
