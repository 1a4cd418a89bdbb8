/*
 * Shows and edits the symmetry of one phase, given by a space group symbol, by operator texts with
 * rotation matrices, or by operators with basis functions. Phase_Symmetry_Dialog copies the
 * phase's settings into a Working record, fills the pages from both and runs the event loop;
 * changes on the way only resize grids or refill pages. On OK Store_Symmetry reads the controls
 * and writes the phase only if every cell could be read. The stored symmetry lines and the grids
 * are turned into each other by Fill_Symmetry_Pages and Grid_Symmetry_Lines, so the row layout of
 * the two must stay the same.
 */
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/document.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

// Every control of the dialog is addressed by these numbers, pages included, so each must be
// unique within it.
enum : int {
  List_Kind = 1236,
  Field_Symbol = 1233,
  Button_Automatic = 1246,
  Tabs = 1216,
  Page_Operators = 145,
  Page_Rotations = 149,
  Page_Irreps = 150,
  List_Laue = 1235,
  Check_Centric = 1238,
  Spin_Nsym = 1234,
  Grid_Operators = 1237,
  Check_Inversion_TR = 1248,
  Spin_MagMat = 1240,
  Grid_Magnetic = 1241,
  Spin_DepMat = 1249,
  Grid_Displacement = 1242,
  Spin_N_Bas = 1251,
  Grid_Coefficients = 1244,
  Spin_Irreps = 1250,
  Check_Complex = 1252,
  Grid_Basis = 1243,
};

// The position in this list, counted from 1, is the Laue number kept in the phase and selected in
// the list. Reordering the names would change the meaning of stored values.
const char* const Laue_Classes[14] = {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R",
                                      "-3", "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m"};

guikit::Grid_Column Column(std::string label, Column_Kind kind, int width, std::vector<std::string> items = {}) {
  guikit::Grid_Column c;
  c.label = std::move(label);
  c.kind = kind;
  c.width = width;
  c.items = std::move(items);
  if (kind == Column_Kind::Real) c.format = "(f8.3)";
  return c;
}

void Define() {
  // The description is built once; later calls find it and return, so both the dialog itself and
  // Define_Symmetry_Dialog may call this in any order.
  if (guikit::Dialog_Description(Symmetry_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Symmetry_Dialog_Id;
  d.title = "Symmetry Information";
  auto& c = d.controls;
  c.push_back(List_Of(List_Kind, "Symmetry Operators:",
                      {"Generated automatically from the symbol", "User defined",
                       "Basis functions of the irreducible representations of the propagation vector group"}));
  c.push_back(Control_Of(Field_Symbol, Control::Text, "Spacegroup:"));
  c.push_back(Control_Of(Button_Automatic, Control::Push_Button, "Symm.Op. Automatic"));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Operators, Control::Page, "Symmetry operators", Tabs));
  c.push_back(Control_Of(Page_Rotations, Control::Page, "Magnetic/Displacement Operators", Tabs));
  c.push_back(Control_Of(Page_Irreps, Control::Page, "Irreducible representations", Tabs));
  c.push_back(List_Of(List_Laue, "Laue Class:", std::vector<std::string>(Laue_Classes, Laue_Classes + 14),
                      Page_Operators));
  c.push_back(Control_Of(Check_Centric, Control::Check, "Centrosymmetric Case", Page_Operators));
  c.push_back(Spin_Of(Spin_Nsym, "Number of Symmetry Operators:", 0, 192, Page_Operators));
  guikit::Control_Spec ops = Control_Of(Grid_Operators, Control::Grid, "", Page_Operators);
  // Two operators share a row: columns 1 to 3 hold the odd one, 4 to 6 the even one. Operator_Cell
  // and the column numbers used for filling and reading depend on this layout.
  ops.columns = {Column("Num", Column_Kind::Integer, 4), Column("Symmetry", Column_Kind::Text, 30),
                 Column("TR", Column_Kind::Check, 3), Column("Num", Column_Kind::Integer, 4),
                 Column("Symmetry", Column_Kind::Text, 30), Column("TR", Column_Kind::Check, 3)};
  ops.rows = 24;
  c.push_back(ops);
  c.push_back(Control_Of(Check_Inversion_TR, Control::Check, "Time Reversal for Inversion operator", Page_Operators));
  c.push_back(Control_Of(1253, Control::Label, "TR=Time reversal associated to symmetry operator", Page_Operators));
  c.push_back(Spin_Of(Spin_MagMat, "Number of Magnetic Rotation Matrices for each symmetry operator:", 0, 48,
                      Page_Rotations));
  guikit::Control_Spec mag = Control_Of(Grid_Magnetic, Control::Grid, "", Page_Rotations);
  mag.columns = {Column("Num", Column_Kind::Integer, 4), Column("Rotation", Column_Kind::Text, 30),
                 Column("Phase", Column_Kind::Real, 8)};
  c.push_back(mag);
  c.push_back(Spin_Of(Spin_DepMat, "Number of Atomic Displacement rotation matrices for each symmetry operator:", 0,
                      48, Page_Rotations));
  guikit::Control_Spec dep = Control_Of(Grid_Displacement, Control::Grid, "", Page_Rotations);
  dep.columns = {Column("Num", Column_Kind::Integer, 4), Column("Displacement", Column_Kind::Text, 30),
                 Column("Phase", Column_Kind::Real, 8)};
  c.push_back(dep);
  c.push_back(Spin_Of(Spin_N_Bas, "Number of Atomic basis functions:", 0, 9, Page_Irreps));
  guikit::Control_Spec coef = Control_Of(Grid_Coefficients, Control::Grid, "", Page_Irreps);
  coef.columns = {Column("Num", Column_Kind::Integer, 4),
                  Column("Coefficient Ci Type", Column_Kind::Drop_Down, 10, {"Real", "Imaginary"})};
  c.push_back(coef);
  c.push_back(Spin_Of(Spin_Irreps, "Number of Irreducible Representations:", 0, 48, Page_Irreps));
  c.push_back(Control_Of(Check_Complex, Control::Check, "Complex basis functions", Page_Irreps));
  guikit::Control_Spec basis = Control_Of(Grid_Basis, Control::Grid, "", Page_Irreps);
  basis.columns = {Column("Num", Column_Kind::Integer, 4), Column("Expresion", Column_Kind::Text, 60)};
  c.push_back(basis);
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// The working copies while the dialog is open.  `magmat` is the count of
// the rotation matrices per operator, or for Isy -2 the representations'
// count (the model's Ireps, negative for complex basis functions).
struct Working {
  // isy is 0 for a symbol, -1 for operator texts, -2 for basis functions, and may be positive when
  // the phase opened with such a form. The counts follow the number fields so that the grids can
  // be resized.
  int isy = 0, nsym = 0, magmat = 0, depmat = 0;
  // symbol follows the text field whenever the pages are refilled; opening_symbol stays as it was
  // at the start, because the test for a changed symbol needs the first value.
  std::string symbol, opening_symbol;
  // The lines the grids gave when the dialog opened, beside the phase's
  // lines they show: a line the user did not change keeps its text.
  std::vector<std::string> shown_lines;
};

// The kinds of phase whose basis functions the control file carries (the
// reader takes BASR and BASI lines for every magnetic kind).
bool Has_Basis_Functions(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

std::string Upper(std::string s) {
  // toupper is defined only for values of unsigned char and EOF, so a char that may be negative is
  // cast first.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string Keyword(const std::string& line) { return line.substr(0, 4); }
// The text after the first blank, so "SYMM x,y,z" gives "x,y,z". Further leading blanks are kept
// and trailing ones removed; a line without a blank gives an empty text.
std::string Text_After_Blank(const std::string& line, std::size_t width) {
  const std::size_t at = line.find(' ');
  std::string t = at == std::string::npos ? std::string() : line.substr(at + 1);
  t = std::string(orbelin::text::Trim_Right(t));
  if (t.size() > width) t.resize(width);
  return t;
}

void Operator_Rows(int nsym) {
  if (nsym < 1) {
    Enable({Grid_Operators}, false);
    return;
  }
  Enable({Grid_Operators}, true);
  // Rounded up, since two operators share a row: 5 operators need 3 rows.
  guikit::Grid_Rows(Grid_Operators, (nsym + 1) / 2);
}

// Operator 5 is at row 3, column 1, and operator 6 at row 3, column 4. The column returned is that
// of the number; the text is one to the right and the time reversal box two.
void Operator_Cell(int i, int& row, int& column) {
  row = (i + 1) / 2;
  column = i % 2 == 1 ? 1 : 4;
}

void Fill_Operators_Page(const engine::model::Phase_Record& ph, int jbt, int isy, const std::string& symbol) {
  // Everything is cleared and disabled first, because this runs again on a page that may still
  // show another form. Each branch below then enables just what its form lets the user edit.
  guikit::Put_Check(Check_Centric, false);
  guikit::Put_Integer(Spin_Nsym, 0);
  guikit::Grid_Rows(Grid_Operators, 0);
  guikit::Put_Check(Check_Inversion_TR, false);
  Enable({List_Laue, Check_Centric, Spin_Nsym, Grid_Operators, Check_Inversion_TR}, false);
  int rows = 0;
  // The operators the time reversals are given for, and whether one more
  // follows for the centre: for a symbol, its group's reduced operators and
  // centre, at the origin or off it.
  int reduced = ph.Nsym;
  bool centre = ph.Cen != 1;
  if (std::abs(isy) == engine::model::isy::Space_Group) {
    orbelin::symmetry::Spg_Record g;
    orbelin::symmetry::Set_SpaceGroup(symbol, g);
    const int laue = orbelin::symmetry::Laue_Symbol_Index(g.Laue_Class);
    // An index outside 1 to 14 has no entry in the list, so the selection is left alone.
    if (laue >= 1 && laue <= 14) guikit::Put_Option(List_Laue, laue);
    // The box is ticked for code 2 only, while `centre` below takes any code but 1. A group with
    // its centre off the origin therefore shows no tick but still has a time reversal for that
    // centre.
    guikit::Put_Check(Check_Centric, g.Centre_Code == 2);
    // The field shows the full multiplicity, while the grid lists only the reduced operators, so
    // the two numbers can differ.
    guikit::Put_Integer(Spin_Nsym, g.Multiplicity);
    const int n = g.Num_Ops;
    reduced = n;
    centre = g.Centre_Code != 1;
    if (n > 0) {
      rows = (n + 1) / 2;
      Enable({Grid_Operators}, true);
      guikit::Grid_Rows(Grid_Operators, rows);
      for (int i = 1; i <= n && i <= static_cast<int>(g.Sym_Op_Text.size()); ++i) {
        int r, col;
        Operator_Cell(i, r, col);
        guikit::Grid_Put_Integer(Grid_Operators, r, col, i);
        guikit::Grid_Put_Text(Grid_Operators, r, col + 1, Trim(g.Sym_Op_Text[static_cast<std::size_t>(i - 1)]));
      }
      // These operators follow from the symbol, so their texts cannot be typed over; the time
      // reversal columns may be opened again further down.
      for (int col : {2, 3, 5, 6}) guikit::Grid_Column_State(Grid_Operators, col, guikit::Field_State::Read_Only);
    }
  } else {
    Enable({List_Laue, Check_Centric, Spin_Nsym}, true);
    guikit::Put_Integer(Spin_Nsym, ph.Nsym);
    if (ph.Nsym > 0) {
      rows = (ph.Nsym + 1) / 2;
      Operator_Rows(ph.Nsym);
    }
    guikit::Put_Check(Check_Centric, ph.Cen == 2);
    if (ph.Laue >= 1 && ph.Laue <= 14) guikit::Put_Option(List_Laue, ph.Laue);
  }
  const int aj = std::abs(jbt);
  // Time reversals apply only to kinds 10 and 15 of either sign, and only when the phase says that
  // its magnetic symmetry is given below.
  if ((aj == 10 || aj == 15) && ph.Mag_Symmetry_Below) {
    Enable({Check_Inversion_TR}, true);
    if (rows > 0) {
      for (int col : {3, 6}) guikit::Grid_Column_State(Grid_Operators, col, guikit::Field_State::Enabled);
      // The loop also stops at the end of the stored list, so a phase with fewer time reversals
      // than operators leaves the remaining boxes clear.
      for (int i = 1; i <= reduced && i <= static_cast<int>(ph.Time_Reversal.size()); ++i) {
        int r, col;
        Operator_Cell(i, r, col);
        if (ph.Time_Reversal[static_cast<std::size_t>(i - 1)] == -1) guikit::Grid_Put_Check(Grid_Operators, r, col + 2, true);
      }
    }
    // The value for the centre stands right after those of the operators: with 4 reduced operators
    // it is index 4, the fifth element. The size test makes sure that it is there.
    if (centre && reduced >= 0 && static_cast<int>(ph.Time_Reversal.size()) > reduced)
      guikit::Put_Check(Check_Inversion_TR, ph.Time_Reversal[static_cast<std::size_t>(reduced)] == -1);
  }
}

void Rotation_Rows(int grid, int count, int nsym) {
  if (count < 1 || nsym < 1) {
    Enable({grid}, false);
    return;
  }
  Enable({grid}, true);
  // One row per matrix and operator, grouped by operator: 2 matrices for 4 operators make 8 rows.
  guikit::Grid_Rows(grid, count * nsym);
}

void Basis_Rows(int n, int nsym) {
  if (n < 1 || nsym < 1) {
    Enable({Grid_Basis}, false);
    return;
  }
  Enable({Grid_Basis}, true);
  // Every basis function line has a real and an imaginary row, even when the functions are not
  // complex: n = 2 with 4 operators gives 16 rows, odd ones real and even ones imaginary.
  guikit::Grid_Rows(Grid_Basis, 2 * n * nsym);
  for (int r = 1; r <= 2 * n * nsym; ++r) guikit::Grid_Label_Row(Grid_Basis, r, r % 2 == 1 ? "Real" : "Imag");
}

void Fill_Symmetry_Pages(const engine::model::Phase_Record& ph, int jbt, const Working& w) {
  const int ai = std::abs(w.isy), aj = std::abs(jbt);
  // All pages go off first and those of the chosen form come back on, so that none stays open from
  // the form shown before.
  for (int page : {Page_Operators, Page_Rotations, Page_Irreps}) guikit::Tab_State(Tabs, page, guikit::Field_State::Disabled);
  // Forms 0, -1 and -2 are entries 1, 2 and 3. Because of the absolute value, a positive Isy of 1
  // or 2 lands on entry 2 or 3 as well, which Store_Symmetry relies on to notice that the list was
  // left as it was.
  guikit::Put_Option(List_Kind, ai + 1);
  Enable({Button_Automatic}, ai == 0);
  if (!Trim(w.symbol).empty()) guikit::Put_Text(Field_Symbol, w.symbol);
  guikit::Tab_State(Tabs, Page_Operators, guikit::Field_State::Enabled);
  Fill_Operators_Page(ph, jbt, w.isy, w.symbol);
  if (ai == 1) {
    guikit::Tab_State(Tabs, Page_Rotations, guikit::Field_State::Enabled);
    Enable({Spin_DepMat, Grid_Magnetic, Grid_Displacement}, false);
    guikit::Put_Integer(Spin_MagMat, w.magmat);
    if (w.magmat > 0) Rotation_Rows(Grid_Magnetic, w.magmat, w.nsym);
    // Displacement matrices belong to kind 15 alone; for other kinds the field stays disabled and
    // Store_Symmetry writes a count of 0.
    if (ai == 1 && aj == 15) {
      Enable({Spin_DepMat}, true);
      guikit::Put_Integer(Spin_DepMat, w.depmat);
      if (w.depmat > 0) Rotation_Rows(Grid_Displacement, w.depmat, w.nsym);
    }
  }
  if (w.isy == engine::model::isy::Basis_Functions || (ai == 2 && Has_Basis_Functions(jbt))) {
    guikit::Tab_State(Tabs, Page_Irreps, guikit::Field_State::Enabled);
    Enable({Grid_Coefficients, Grid_Basis}, false);
    if (w.isy == engine::model::isy::Basis_Functions) {
      guikit::Put_Integer(Spin_N_Bas, ph.N_Bas);
      if (ph.N_Bas > 0) {
        Enable({Grid_Coefficients}, true);
        guikit::Grid_Rows(Grid_Coefficients, ph.N_Bas);
        for (int dd = 1; dd <= ph.N_Bas; ++dd) {
          guikit::Grid_Put_Integer(Grid_Coefficients, dd, 1, dd);
          // A coefficient without a stored flag counts as 0, which is "Real"; flag 1 is
          // "Imaginary". The list counts from 1, hence the + 1 here and the - 1 when storing.
          const int kind = dd <= static_cast<int>(ph.Basis_Imag_Flags.size())
                               ? ph.Basis_Imag_Flags[static_cast<std::size_t>(dd - 1)]
                               : 0;
          guikit::Grid_Put_Option(Grid_Coefficients, dd, 2, kind + 1);
        }
      }
    }
    if (Has_Basis_Functions(jbt)) {
      // One signed number is shown in two controls: -2 becomes a count of 2 with the complex box
      // ticked.
      guikit::Put_Integer(Spin_Irreps, std::abs(w.magmat));
      guikit::Put_Check(Check_Complex, w.magmat < 0);
      if (w.magmat != 0) Basis_Rows(std::abs(w.magmat), w.nsym);
    }
  }
  // The stored lines back into the grids.
  int g = 0, mag_row = 0, dep_row = 0, real_row = -1, imag_row = 0;
  for (const std::string& line : ph.Symmetry_Lines) {
    const std::string key = Keyword(line);
    // The lines are shown only when the form chosen now can hold them; for a positive Isy the
    // grids get none.
    if (key == "SYMM" && (w.isy == engine::model::isy::Operators_Text || w.isy == engine::model::isy::Basis_Functions)) {
      ++g;
      int r, col;
      Operator_Cell(g, r, col);
      guikit::Grid_Put_Integer(Grid_Operators, r, col, g);
      guikit::Grid_Put_Text(Grid_Operators, r, col + 1, Text_After_Blank(line, w.isy == engine::model::isy::Operators_Text ? 80 : 120));
    } else if ((key == "MSYM" || key == "DSYM") && w.isy == engine::model::isy::Operators_Text) {
      const int grid = key == "MSYM" ? Grid_Magnetic : Grid_Displacement;
      // The row is a running count, while Rotation_Lines computes it from operator and matrix. The
      // two agree as long as each operator has the full number of matrix lines.
      const int row = key == "MSYM" ? ++mag_row : ++dep_row;
      std::string rotation;
      double phase = 0.0;
      Split_Rotation(Text_After_Blank(line, 256), rotation, phase);
      guikit::Grid_Put_Integer(grid, row, 1, g);
      guikit::Grid_Put_Text(grid, row, 2, rotation);
      guikit::Grid_Put_Real(grid, row, 3, phase, "(f8.3)");
    } else if ((key == "BASR" || key == "BASI") && w.isy == engine::model::isy::Basis_Functions) {
      const int row = key == "BASR" ? (real_row += 2) : (imag_row += 2);
      guikit::Grid_Put_Integer(Grid_Basis, row, 1, g);
      guikit::Grid_Put_Text(Grid_Basis, row, 2, Text_After_Blank(line, 120));
    }
  }
}

// Cuts a line at 256 characters; a shorter one comes back unchanged.
std::string Padded_Line(std::string line) {
  if (line.size() > 256) line.resize(256);
  return line;
}

std::string Cell_Text(int grid, int row, int column, std::size_t width) {
  std::string t = guikit::Grid_Get_Text(grid, row, column);
  if (t.size() > width) t.resize(width);
  return t;
}

// The operator lines of the grids, each operator followed by its lines of
// `per_operator` (the rotation matrices or the basis functions); false when
// a cell that must hold a number does not.
using Operator_Lines = std::function<bool(int op, std::vector<std::string>& lines)>;
bool Grid_Lines(int nsym, std::size_t width, const Operator_Lines& per_operator, std::vector<std::string>& lines) {
  // An unreadable cell does not end the loop, so the lines are always gathered for all nsym
  // operators and only the result tells of the failure.
  bool readable = true;
  for (int t = 1; t <= nsym; ++t) {
    int r, col;
    Operator_Cell(t, r, col);
    lines.push_back(Padded_Line("SYMM " + Cell_Text(Grid_Operators, r, col + 1, width)));
    // per_operator may be an empty function, in which case the result is the SYMM lines alone.
    if (per_operator && !per_operator(t, lines)) readable = false;
  }
  return readable;
}

bool Rotation_Lines(int grid, const char* keyword, int count, int t, std::vector<std::string>& lines) {
  bool readable = true;
  for (int k = 1; k <= count; ++k) {
    // With 2 matrices per operator, the first one of operator 3 is row (3 - 1) * 2 + 1 = 5.
    const int row = (t - 1) * count + k;
    const double value = guikit::Grid_Get_Real(grid, row, 3);
    // Asked after each number, so that the failure is tied to this read. The line is still added,
    // which keeps the number of lines independent of bad cells.
    if (guikit::Info_Error() != guikit::Error_None) readable = false;
    lines.push_back(Padded_Line(Rotation_Line(keyword, guikit::Grid_Get_Text(grid, row, 2), value)));
  }
  return readable;
}

// The symmetry lines the grids hold for the operator form `isy` (text
// operators with their magnetic and displacement matrices, or operators
// with the basis functions of the magnetic kinds); false when a cell that
// must hold a number does not.
bool Grid_Symmetry_Lines(int isy, int jbt, std::vector<std::string>& lines) {
  // Called for its side effect, so that an error from before does not make these cells count as
  // unreadable.
  guikit::Info_Error();
  const int nsym = static_cast<int>(guikit::Get_Integer(Spin_Nsym));
  bool readable = true;
  if (isy == engine::model::isy::Operators_Text) {
    const int magmat = static_cast<int>(guikit::Get_Integer(Spin_MagMat));
    const int depmat = std::abs(jbt) == 15 ? static_cast<int>(guikit::Get_Integer(Spin_DepMat)) : 0;
    readable = Grid_Lines(nsym, 80, [&](int t, std::vector<std::string>& out) {
      // The result is kept in a variable so that the DSYM lines are gathered even when a magnetic
      // phase cell is bad; it also puts the MSYM lines ahead of the DSYM lines of the same
      // operator.
      const bool mag = Rotation_Lines(Grid_Magnetic, "MSYM", magmat, t, out);
      return Rotation_Lines(Grid_Displacement, "DSYM", depmat, t, out) && mag;
    }, lines);
  } else {
    Operator_Lines basis;
    if (Has_Basis_Functions(jbt)) {
      const int ireps = static_cast<int>(guikit::Get_Integer(Spin_Irreps)) * (guikit::Get_Check(Check_Complex) ? -1 : 1);
      const int n = std::abs(ireps);
      // The counts are captured by value because the function is called after the block that
      // declares them has ended.
      basis = [n, ireps](int t, std::vector<std::string>& out) {
        for (int k = 1; k <= n; ++k) {
          // The inverse of the row counters used for filling: with n = 2, the first function of
          // operator 2 is row 2 * (1 * 2 + 1) - 1 = 5, and its imaginary part is row 6.
          const int real_row = 2 * ((t - 1) * n + k) - 1;
          out.push_back(Padded_Line("BASR " + Cell_Text(Grid_Basis, real_row, 2, 80)));
          if (ireps < 0) out.push_back(Padded_Line("BASI " + Cell_Text(Grid_Basis, real_row + 1, 2, 80)));
        }
        return true;
      };
    }
    // The result can be ignored, since these rows hold only text and the function given always
    // returns true; errors are picked up by the last test.
    Grid_Lines(nsym, 80, basis, lines);
  }
  return readable && guikit::Info_Error() == guikit::Error_None;
}

// The lines the grids give that are the ones they gave when the dialog
// opened take the text the phase holds (an operator's phase of 0.3333 is
// not cut to the 0.333 its cell shows, nor its blanks changed), when the
// grids showed the phase's lines one for one.
void Keep_Read_Lines(std::vector<std::string>& lines, const std::vector<std::string>& read,
                     const std::vector<std::string>& shown) {
  // With unequal lengths line k of one list need not belong to line k of the other, so nothing is
  // replaced.
  if (read.size() != shown.size()) return;
  // Only equal positions are compared. After a change in the number of operators the lists may
  // differ in length, and the shorter one ends the loop.
  for (std::size_t k = 0; k < std::min(lines.size(), shown.size()); ++k)
    if (lines[k] == shown[k]) lines[k] = read[k];
}

// OK: the dialog into the phase.  Everything is read first and stored only
// when every cell reads (false: nothing is stored).  The forms the list
// cannot show (numeric and Shubnikov operators, Isy 1 and 2) are kept, with
// their lines and counts, when the user leaves the list as it was: only the
// symbol is stored for them.
bool Store_Symmetry(engine::model::PCR_Model& m, int phase, int jbt, const Working& w) {
  engine::model::Phase_Record& ph = m.phase(phase);
  // Trimmed and cut to 20 characters before use, so the group is built from the same symbol that
  // is stored.
  const std::string symbol = std::string(Trim(guikit::Get_Text(Field_Symbol))).substr(0, 20);
  const int position = guikit::Get_Option(List_Kind);
  const int isy = position == 2 ? -1 : position == 3 ? -2 : 0;
  const int aj = std::abs(jbt);
  // True for a phase that opened with a positive Isy and whose list entry was not moved: Isy 2 was
  // shown as entry 3.
  const bool kept_form = ph.Isy > 0 && position == ph.Isy + 1;
  int nsym = ph.Nsym, cen = ph.Cen, laue = ph.Laue, magmat = ph.MagMat, depmat = ph.DepMat;
  int ireps = ph.Ireps, n_bas = ph.N_Bas;
  // -1 means "not set by a space group"; the operator forms take the number from nsym once their
  // values are stored.
  int reduced = -1;
  bool centre = false;
  std::vector<std::string> lines = ph.Symmetry_Lines;
  std::vector<int> imag_flags = ph.Basis_Imag_Flags;
  bool readable = true;
  guikit::Info_Error();
  // Nothing to read: the locals already hold the phase's own values, and only the symbol is
  // written further down.
  if (kept_form) {
  } else if (isy == engine::model::isy::Space_Group) {
    orbelin::symmetry::Spg_Record g;
    orbelin::symmetry::Set_SpaceGroup(symbol, g);
    // As the control-file reader sets them: the operators the kernels sum
    // (with a centre off the origin, the products with it too) and the
    // centric factor; the time reversals are given for the reduced
    // operators and the centre.
    nsym = static_cast<int>(orbelin::structurefactors::Summed_Operators(g).size());
    cen = orbelin::structurefactors::Centric_Factor(g);
    reduced = g.Num_Ops;
    centre = g.Centre_Code != 1;
    magmat = depmat = 0;
  } else {
    laue = guikit::Get_Option(List_Laue);
    cen = guikit::Get_Check(Check_Centric) ? 2 : 1;
    nsym = static_cast<int>(guikit::Get_Integer(Spin_Nsym));
    lines.clear();
    readable = Grid_Symmetry_Lines(isy, jbt, lines);
    // Must follow the reading of the grids and precede the move into the phase, since it needs the
    // old lines of the phase beside the new ones.
    Keep_Read_Lines(lines, ph.Symmetry_Lines, w.shown_lines);
    if (isy == engine::model::isy::Operators_Text) {
      magmat = static_cast<int>(guikit::Get_Integer(Spin_MagMat));
      depmat = aj == 15 ? static_cast<int>(guikit::Get_Integer(Spin_DepMat)) : 0;
    } else {
      // The representations' count is the model's Ireps; the magnetic
      // kinds carry their basis functions after each operator.
      magmat = depmat = 0;
      if (Has_Basis_Functions(jbt)) {
        ireps = static_cast<int>(guikit::Get_Integer(Spin_Irreps));
        if (guikit::Get_Check(Check_Complex)) ireps = -ireps;
      }
      n_bas = static_cast<int>(guikit::Get_Integer(Spin_N_Bas));
      // The flags are rebuilt at the new length, so flags of coefficients that were taken away do
      // not stay behind.
      imag_flags.assign(static_cast<std::size_t>(std::max(n_bas, 0)), 0);
      for (int dd = 1; dd <= n_bas; ++dd)
        imag_flags[static_cast<std::size_t>(dd - 1)] = guikit::Grid_Get_Option(Grid_Coefficients, dd, 2) - 1;
    }
    if (guikit::Info_Error() != guikit::Error_None) readable = false;
  }
  // No line above this one writes to the phase; everything below does. A new check that can fail
  // belongs before this point.
  if (!readable) return false;
  // A symbol that differs only in case counts as unchanged. For kind 2 a real change sets Irf back
  // to 0 in up to 7 patterns.
  if (Upper(symbol) != Upper(w.opening_symbol) && aj == 2)
    for (int j = 1; j <= std::min(m.NPATT, 7); ++j) m.phase_pattern(phase, j).Irf = 0;
  ph.Symbol = symbol;
  if (kept_form) return true;
  ph.Isy = isy;
  ph.Nsym = nsym;
  ph.Cen = cen;
  ph.MagMat = magmat;
  ph.DepMat = depmat;
  // With a space group symbol the phase keeps its earlier Laue number and symmetry lines, so they
  // can be shown again if the form is changed back.
  if (isy != engine::model::isy::Space_Group) {
    ph.Laue = laue;
    ph.Symmetry_Lines = std::move(lines);
  }
  if (isy == engine::model::isy::Basis_Functions) {
    ph.Ireps = ireps;
    ph.N_Bas = n_bas;
    ph.Basis_Imag_Flags = std::move(imag_flags);
  }
  if ((aj == 10 || aj == 15) && ph.Mag_Symmetry_Below) {
    // For the operator forms every operator counts, and the centre is taken from the value just
    // stored in ph.Cen.
    if (reduced < 0) {
      reduced = nsym;
      centre = ph.Cen != 1;
    }
    // All values start as 1 and the ticked boxes turn theirs to -1. With 4 operators and a centre
    // the list has 5 elements, the last for the centre, which is the order Fill_Operators_Page
    // expects.
    ph.Time_Reversal.assign(static_cast<std::size_t>(reduced) + (centre ? 1 : 0), 1);
    for (int i = 1; i <= reduced; ++i) {
      int r, col;
      Operator_Cell(i, r, col);
      if (guikit::Grid_Get_Check(Grid_Operators, r, col + 2)) ph.Time_Reversal[static_cast<std::size_t>(i - 1)] = -1;
    }
    if (centre) ph.Time_Reversal[static_cast<std::size_t>(reduced)] = guikit::Get_Check(Check_Inversion_TR) ? -1 : 1;
  }
  return true;
}

}  // namespace

// Keyword "MSYM", rotation "x,y,z" and phase 0.5 give "MSYM x,y,z, 0.500"; the blank after the
// last comma comes from the field width of 6. Split_Rotation takes the part after the keyword
// apart again.
std::string Rotation_Line(const std::string& keyword, const std::string& rotation, double phase) {
  char number[16];
  std::snprintf(number, sizeof number, "%6.3f", phase);
  return keyword + " " + std::string(Trim(rotation)) + "," + number;
}

void Split_Rotation(const std::string& text, std::string& rotation, double& phase) {
  // The last comma is used because the rotation has commas of its own: "x,-y,z, 0.333" splits into
  // "x,-y,z" and 0.333. A text without any comma is all rotation, with phase 0.
  const std::size_t comma = text.rfind(',');
  phase = 0.0;
  if (comma == std::string::npos) {
    rotation = std::string(Trim(text));
    return;
  }
  rotation = std::string(Trim(text.substr(0, comma)));
  // stod throws both when there is no number and when it is out of range; either way the phase
  // becomes 0 and the dialog still opens.
  try {
    phase = std::stod(text.substr(comma + 1));
  } catch (...) {
    phase = 0.0;
  }
}

void Phase_Symmetry_Dialog(Editor& ed, int& phase, int jbt) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // A phase number outside the model returns before anything is loaded.
  if (phase < 1 || phase > m.Nph) return;
  engine::model::Phase_Record& ph = m.phase(phase);
  Define();
  guikit::Dialog_Load(Symmetry_Dialog_Id);
  const int yellow = guikit::Rgb(255, 255, 0);
  for (int f : {Field_Symbol, Spin_Nsym, Spin_MagMat, Spin_DepMat, Spin_N_Bas, Spin_Irreps})
    guikit::Field_Colour(f, -1, yellow);
  Working w;
  w.isy = ph.Isy;
  w.nsym = ph.Nsym;
  // The working count has two sources, because the number of matrices and the number of
  // representations share one variable; the sign of Ireps is kept, as it marks complex functions.
  w.magmat = ph.Isy == engine::model::isy::Basis_Functions ? ph.Ireps : ph.MagMat;
  w.depmat = ph.DepMat;
  w.symbol = std::string(Trim(ph.Symbol));
  w.opening_symbol = w.symbol;
  Fill_Symmetry_Pages(ph, jbt, w);
  // Taken after the grids are filled and before the user can type, so that these are the stored
  // lines as the cells render them. Taken later, edits would pass for untouched lines.
  if (ph.Isy == engine::model::isy::Operators_Text || ph.Isy == engine::model::isy::Basis_Functions)
    Grid_Symmetry_Lines(ph.Isy, jbt, w.shown_lines);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  // Takes over symbol and form only; the counts in w stay. Entries 2 and 3 give the negative
  // forms, so a positive Isy is replaced here as soon as the pages are refilled by the user.
  auto read_kind = [&w]() {
    w.symbol = std::string(Trim(guikit::Get_Text(Field_Symbol)));
    const int position = guikit::Get_Option(List_Kind);
    w.isy = position == 2 ? -1 : position == 3 ? -2 : 0;
  };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Symmetry_Dialog_Id) {
      // Events of other windows are passed on. If they end the loop, the code after it still runs,
      // so the dialog is unloaded and nothing is stored.
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      switch (e.values[0]) {
        case List_Kind:
          read_kind();
          Fill_Symmetry_Pages(ph, jbt, w);
          break;
        case Field_Symbol:
          // The button is offered once the typed symbol differs from the opening one, apart from
          // case; the operators are not rebuilt until it is pressed.
          if (Upper(std::string(Trim(guikit::Get_Text(Field_Symbol)))) != Upper(w.opening_symbol))
            Enable({Button_Automatic}, true);
          break;
        case Spin_Nsym:
          w.nsym = static_cast<int>(guikit::Get_Integer(Spin_Nsym));
          Operator_Rows(w.nsym);
          break;
        case Spin_MagMat:
          w.magmat = static_cast<int>(guikit::Get_Integer(Spin_MagMat));
          Rotation_Rows(Grid_Magnetic, w.magmat, w.nsym);
          break;
        case Spin_DepMat:
          w.depmat = static_cast<int>(guikit::Get_Integer(Spin_DepMat));
          Rotation_Rows(Grid_Displacement, w.depmat, w.nsym);
          break;
        case Spin_N_Bas: {
          const int n = static_cast<int>(guikit::Get_Integer(Spin_N_Bas));
          // With a count of 0 the grid is only disabled, as in the other row functions, and keeps
          // its old rows.
          Enable({Grid_Coefficients}, n >= 1);
          if (n >= 1) guikit::Grid_Rows(Grid_Coefficients, n);
          break;
        }
        case Spin_Irreps:
          w.magmat = static_cast<int>(guikit::Get_Integer(Spin_Irreps));
          Basis_Rows(w.magmat, w.nsym);
          break;
        case Check_Complex:
          Enable({Grid_Basis}, true);
          if (guikit::Get_Check(Check_Complex)) w.magmat = -static_cast<int>(guikit::Get_Integer(Spin_Irreps));
          break;
        default: break;
      }
      guikit::Dialog_Select(Symmetry_Dialog_Id);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Automatic:
        // The typed symbol has to be taken into w first, because the operators are generated from
        // w.symbol. Refilling starts from the phase again, so other unsaved entries on the
        // refilled pages give way to its values.
        read_kind();
        Fill_Symmetry_Pages(ph, jbt, w);
        Enable({Button_Automatic}, false);
        break;
      case 9: Show_Help_Page(ed, "dialog_phasymmetry.htm"); break;
      // Leaving this way needs no undoing, since the loop has changed only w and the controls,
      // never the phase.
      case 2: open = false; break;
      case 1:
        // Of w, storing uses only the opening symbol and the shown lines; everything else is read
        // from the controls. On failure the dialog stays open with its entries for correction.
        if (Store_Symmetry(m, phase, jbt, w)) {
          open = false;
        } else {
          orbelin::messages::Info_Message_Box("Symmetry Operators undefined");
          guikit::Dialog_Select(Symmetry_Dialog_Id);
        }
        break;
      default: break;
    }
  }
  // Reporting of field changes was switched on for this loop alone, so it is switched off again on
  // every way out of it.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Symmetry_Dialog_Id);
}

// Makes the description available without opening the dialog or needing a phase.
void Define_Symmetry_Dialog() {
  Define();
}

}  // namespace editor::dialogs
