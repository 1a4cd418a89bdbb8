/*
 * Runs the dialog for the size and strain models of one phase and pattern. Size_Strain_Page lays
 * out lists, tabs and grids for the phase's models, notes the entries shown, and loads the cells
 * through bindings that tie each cell to a place in the page's records. While the page is open,
 * list changes alter tabs, columns and headings but not the model. On OK, Store_Models reads the
 * lists again, builds bindings for the models now chosen and writes into a copy of the records.
 * The tests on the model codes recur in loading, layout and storing and must stay in step.
 */
#include "editor/dialogs/size_strain_page.h"

#include <array>
#include <cmath>
#include <string>
#include <sstream>
#include <string_view>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using guikit::Field_State;

using namespace size_strain;
// Both the row count of the rules grid and, negated, the lowest Size_Model taken as a set of
// rules.
constexpr int Max_Rules = 9;
const char* const Wide = "(f14.5)";
const char* const Edited = "(f12.5)";

// The quartic strain model by Laue class: code (its Strain-Model), list
// text, grid columns, and the first locked column (0: none).
struct Quartic_Class {
  int code;
  const char* text;
  // Values and refine boxes are counted together, so the 30 columns of class -1 are 15
  // coefficients. Cells from locked_from to the last column are read-only.
  int columns, locked_from;
};
// The order is part of the data: element i belongs to list entry i + 1, on which Label_Shkl_Grid
// and Quartic_Code_Of_Entry rely. Define fills the list from this table, so a class moved here
// moves in the list too.
const std::array<Quartic_Class, 15>& Quartic() {
  static const std::array<Quartic_Class, 15> t{{
      {1, "-1", 30, 0},      {2, "1 2/m 1", 18, 0}, {-2, "1 1 2/m", 18, 0}, {3, "mmm", 12, 0},  {4, "4/m", 8, 0},
      {5, "4/mmm", 8, 0},    {6, "-3R", 8, 0},      {7, "-3mR", 8, 0},      {8, "-3", 8, 7},    {9, "-3m1", 8, 7},
      {10, "-31m", 8, 7},    {11, "6/m", 8, 7},     {12, "6/mmm", 8, 7},    {13, "m3", 8, 5},   {14, "m3m", 8, 5},
  }};
  return t;
}
// The spherical-harmonic size model by Laue class: code (its Size-Model)
// and list entry.
struct Ylm_Class {
  // The entry is kept beside the code because the two orders differ: code 22 is the first entry
  // and code 15 the second.
  int code, entry;
};
const std::array<Ylm_Class, 8>& Ylm() {
  static const std::array<Ylm_Class, 8> t{{
      {15, 2}, {16, 3}, {17, 4}, {18, 6}, {19, 7}, {20, 9}, {21, 10}, {22, 1},
  }};
  return t;
}
// The headings of the coefficients of a model's sets, in their order.
std::vector<std::string> Set_Headings(const std::vector<engine::model::Coefficient_Set>& sets) {
  std::vector<std::string> h;
  for (const engine::model::Coefficient_Set& set : sets)
    for (const engine::model::Coefficient_Group& g : set.groups) {
      // A group's headings come as one string. Splitting it at white space gives one word a
      // coefficient, and the number of words later serves as the number of coefficients.
      std::istringstream words(engine::model::Group_Headings(g));
      for (std::string w; words >> w;) h.push_back(w);
    }
  return h;
}
std::vector<std::string> Headings(const Quartic_Class& c) {
  return Set_Headings(engine::model::Strain_Coefficients(c.code, false));
}
std::vector<std::string> Headings(const Ylm_Class& c) { return Set_Headings(engine::model::Size_Coefficients(c.code)); }
// The result points into the static table, so it stays valid and its offset gives the list entry.
// A code not in the table, such as 0 or -1, gives null.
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
  // Surplus columns go in one call, missing ones are added singly. An even count means the next
  // column is a value, copied from column 1; an odd count means it is a box, copied from column 2.
  // Going from 8 to 10, column 9 copies 1 and column 10 copies 2.
  int have = guikit::Grid_Column_Count(grid);
  if (have > n) guikit::Grid_Columns(grid, n);
  for (; have < n; ++have) guikit::Grid_Columns(grid, have + 1, have % 2 == 0 ? 1 : 2);
}

void Label_Shkl_Grid(int code) {
  const Quartic_Class* c = Quartic_Of(code);
  // A code without a class, such as the 0 of the blank entry, leaves list and grid as they are.
  if (!c) return;
  guikit::Put_Option(List_Quartic, static_cast<int>(c - Quartic().data()) + 1);
  Alternating_Columns(Grid_Quartic, c->columns);
  // All columns are opened first, because the class shown before may have locked some that this
  // one uses.
  for (int col = 1; col <= c->columns; ++col) guikit::Grid_Column_State(Grid_Quartic, col, Field_State::Enabled);
  // For m3, locked from column 5 of 8, the value columns 5 and 7 get blank headings and columns 5
  // to 8 are locked. The blanks must come before the real headings below, or they could wipe them.
  if (c->locked_from > 0) {
    for (int col = c->locked_from; col <= c->columns; col += 2) guikit::Grid_Label_Column(Grid_Quartic, col, " ");
    for (int col = c->locked_from; col <= c->columns; ++col) guikit::Grid_Column_State(Grid_Quartic, col, Field_State::Read_Only);
  }
  const std::vector<std::string> headers = Headings(*c);
  // Counted from 0, coefficient k has its value in column 2k + 1 and its box in the column after
  // it.
  for (std::size_t k = 0; k < headers.size(); ++k) guikit::Grid_Label_Column(Grid_Quartic, 2 * static_cast<int>(k) + 1, headers[k]);
}

void Label_Ylm_Grid(int code) {
  const Ylm_Class* c = Ylm_Of(code);
  if (!c) return;
  const std::vector<std::string> headers = Headings(*c);
  // The width follows from the number of headings here, while the quartic grid takes it from its
  // table.
  Alternating_Columns(Grid_Harmonics, 2 * static_cast<int>(headers.size()));
  // Entries that share a code end up on one of them: choosing 6/mmm, entry 8 with code 19, moves
  // the list to entry 7.
  guikit::Put_Option(List_Harmonics, c->entry);
  for (std::size_t k = 0; k < headers.size(); ++k) guikit::Grid_Label_Column(Grid_Harmonics, 2 * static_cast<int>(k) + 1, headers[k]);
}

// A heading stem of the line tables followed by a number ("Str4", "Sz1",
// "Ax1"), and by each number from `from` to `to`.
std::string Numbered(std::string_view stem, int k) { return std::string(stem) + std::to_string(k); }
std::vector<std::string> Numbered(std::string_view stem, int from, int to) {
  std::vector<std::string> h;
  for (int k = from; k <= to; ++k) h.push_back(Numbered(stem, k));
  return h;
}

// Makes a value column and a refine box for each heading, the layout that Alternating_Columns,
// Coded_Row and Rewrite_Values take for granted.
guikit::Control_Spec Coded_Grid(int id, int container, const std::vector<std::string>& headers, const char* format) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", container);
  for (const std::string& h : headers) {
    g.columns.push_back(Col(h, Column_Kind::Real, 14, format));
    g.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  g.rows = 1;
  return g;
}
// Makes value columns without boxes, as Vector_Row expects: component k, from 0, is in column k +
// 1.
guikit::Control_Spec Plain_Grid(int id, int container, const std::vector<std::string>& headers, const char* format) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", container);
  for (const std::string& h : headers) g.columns.push_back(Col(h, Column_Kind::Real, 14, format));
  g.rows = 1;
  return g;
}

// The entries of the formulation list, in the order of their Str values
// 0, 1, 2, -1 and 3.
constexpr std::array<const char*, 5> Formulations = {
    "Strain/Size parameters according to selected models", "General Strain formulation", "General Size formulation",
    "General Size and Strain formulation (Quadratic form)", "General Size and Strain formulation"};
// Indexed by list entry minus 1, in step with Formulations. Lay_Out_Models holds the reverse
// mapping, so a change here needs one there.
constexpr std::array<int, 5> Formulation_Str = {0, 1, 2, -1, 3};
// The place of Quartic_Strain_Text in the strain list that Define builds.
constexpr int Quartic_Strain_Entry = 4;
constexpr const char* Quartic_Strain_Text = "Broadening Model (Quartic form)";

void Define() {
  // Once the dialog is described a further call does nothing, so each opening of the page may call
  // this.
  if (guikit::Dialog_Description(Size_Strain_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Size_Strain_Dialog_Id;
  d.title = "Size / Strain Information";
  auto& c = d.controls;
  c.push_back(List_Of(List_Formulation, "Model:", {Formulations.begin(), Formulations.end()}));
  c.push_back(Control_Of(Tabs_Main, Control::Tab, ""));
  c.push_back(Control_Of(Page_Strain, Control::Page, "Strain", Tabs_Main));
  c.push_back(Control_Of(Page_Size, Control::Page, "Size", Tabs_Main));
  // Strain.
  c.push_back(List_Of(List_Strain, "Model:",
                      {"None", "Axial Vector", "Additional Strain Parameters", Quartic_Strain_Text}, Page_Strain));
  c.push_back(Control_Of(2101, Control::Label, "Anisotropic strain parameters", Page_Strain));
  // Str1..Str3 are the first three places of the strain run.
  c.push_back(Coded_Grid(Grid_Str, Page_Strain, Numbered(engine::model::place_runs::Strain.heading, 1, 3), "(f10.5)"));
  c.push_back(Control_Of(2102, Control::Label, "Lorentzian strain mixing coefficient", Page_Strain));
  c.push_back(Coded_Grid(Grid_Xi, Page_Strain, {std::string(engine::model::Place_Heading(engine::model::profile_lines::Lorentzian_Strain, 0))}, Wide));
  c.push_back(Control_Of(Tabs_Strain, Control::Tab, "", Page_Strain));
  c.push_back(Control_Of(Page_Axial, Control::Page, "Axial Vector", Tabs_Strain));
  c.push_back(Control_Of(Page_Additional, Control::Page, "Additional Parameters", Tabs_Strain));
  c.push_back(Control_Of(Page_Quartic, Control::Page, "Broadening model (Quartic form)", Tabs_Strain));
  c.push_back(Plain_Grid(Grid_Axial, Page_Axial, Numbered(engine::model::phase_directions::Strain_Axis.heading, 1, 3), "(f8.4)"));
  // The strain coefficients after Str1..Str3, headed by their number in
  // the run.
  const int first = engine::model::place_runs::Strain.number;
  // The grid starts with nine pairs; the layouts cut it to five or widen it to twelve.
  c.push_back(Coded_Grid(Grid_Additional, Page_Additional, Numbered(engine::model::place_runs::Strain.heading, first + 3, first + 11), Wide));
  std::vector<std::string> quartic;
  for (const Quartic_Class& k : Quartic()) quartic.emplace_back(k.text);
  // The blank sixteenth entry stands for no class, and Quartic_Code_Of_Entry gives 0 for it.
  quartic.emplace_back(" ");
  c.push_back(List_Of(List_Quartic, "Laue class:", quartic, Page_Quartic));
  // The first class has the most columns, so the other classes narrow the grid from there.
  c.push_back(Coded_Grid(Grid_Quartic, Page_Quartic, Headings(Quartic()[0]), Wide));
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
  c.push_back(Plain_Grid(Grid_Platelet, Page_Platelet, Numbered(engine::model::phase_directions::Size_Axis.heading, 1, 3), Wide));
  guikit::Control_Spec rules = Control_Of(Grid_Rules, Control::Grid, "", Page_Rules);
  for (const char* h : {"n1", "n2", "n3", "n4", "n5"}) rules.columns.push_back(Col(h, Column_Kind::Integer, 4, "(I4)"));
  // A rule's size parameter: the size run's place of the rule's number.
  rules.columns.push_back(Col(std::string(engine::model::place_runs::Size.heading), Column_Kind::Real, 14, Wide));
  rules.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  rules.rows = Max_Rules;
  c.push_back(rules);
  c.push_back(Control_Of(2103, Control::Label, "n1 H + n2 K + n3 L = n4 N + n5", Page_Rules));
  c.push_back(List_Of(List_Harmonics, "Laue class:",
                      {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm", " "}, Page_Harmonics));
  c.push_back(Coded_Grid(Grid_Harmonics, Page_Harmonics, Headings(Ylm()[0]), Wide));
  c.push_back(Coded_Grid(Grid_General_Size, Page_General_Size, Numbered(engine::model::place_runs::Size.heading, 1, 6), Wide));
  c.push_back(Control_Of(Refine_All_Button, Control::Push_Button, "Refine All"));
  c.push_back(Control_Of(Fix_All_Button, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

void Pages(int tabs, std::initializer_list<int> pages, Field_State s) {
  for (int page : pages) guikit::Tab_State(tabs, page, s);
}

// The general strain parameters headed by the strain run's heading and
// their own number from 1.
void General_Strain_Grid() {
  // Twelve pairs match the twelve cells that Size_Strain_Fields and Store_Models bind for the
  // general strain.
  Alternating_Columns(Grid_Additional, 24);
  for (int k = 1; k <= 12; ++k) guikit::Grid_Label_Column(Grid_Additional, 2 * k - 1, Numbered(engine::model::place_runs::Strain.heading, k));
}

// Every value column of a one-row grid of value and box pairs rewritten as
// refined or fixed.
void Rewrite_Values(int grid, bool refine) {
  // The number of pairs is half the columns: for 24 columns, (24 + 1) / 2 gives 12.
  Rewrite_Value_Pairs(grid, 1, (guikit::Grid_Column_Count(grid) + 1) / 2, refine, "(f10.5)");
}

// Row 1 of a grid of value and box pairs: `count` slots from `first`.
Bindings Coded_Row(int grid, int count, engine::model::Phase_Slot first, const char* format, const char* message) {
  // Value k sits in column 2k - 1 and goes to the slot k - 1 places after `first`, so the slots
  // must be consecutive. With count 3, columns 1, 3 and 5 take first, first + 1 and first + 2.
  Bindings b;
  for (int k = 1; k <= count; ++k) b.push_back(Phase_Slot_Cell(grid, 1, 2 * k - 1, first + (k - 1), format));
  Name_Failure(b, 0, message);
  return b;
}

// Row 1 of a grid of three plain reals: a direction of the phase.
Bindings Vector_Row(int grid, const engine::model::Phase_Direction& direction, const char* format,
                    const char* message) {
  Bindings b;
  // The pointer to member is copied, so the closures do not depend on the lifetime of `direction`.
  // They find the element in whichever records they are given, so a binding can serve the page's
  // records as well as a copy.
  const auto axis = direction.axis;
  for (int k = 0; k < 3; ++k)
    b.push_back({grid, 1, k + 1, format,
                 [axis, k](Page_Records& r) { return Place{.real = &(r.ph.*axis)[static_cast<std::size_t>(k)]}; }});
  Name_Failure(b, 0, message);
  return b;
}

// In each row, columns 1 to 5 go to the five numbers of that row's condition and column 6 to the
// size slot of the same number.
Bindings Rule_Rows(int rules) {
  Bindings b;
  for (int row = 1; row <= rules; ++row) {
    for (int k = 0; k < 5; ++k)
      b.push_back({Grid_Rules, row, k + 1, "", [row, k](Page_Records& r) {
                     auto& c = r.ph.Size_Conditions;
                     // The list grows when a row beyond its end is bound. Growing may move the
                     // elements, so a place taken for an earlier row must be used before a later
                     // row's place is asked for.
                     if (static_cast<int>(c.size()) < row) c.resize(static_cast<std::size_t>(row));
                     Place place;
                     place.real = &c[static_cast<std::size_t>(row - 1)].R[static_cast<std::size_t>(k)];
                     place.whole = true;
                     return place;
                   }});
    b.push_back(Phase_Slot_Cell(Grid_Rules, row, 6, engine::model::Phase_Slot::Size + (row - 1), Wide));
  }
  return b;
}

// The general-size formulations.
bool General_Size(int str) { return str == -1 || str == engine::model::str::General_Size || str == engine::model::str::General_Size_Strain; }

// The fields of the size models: platelets, rules, harmonics (as the model
// says), and the generalised parameters of the general formulations.
Bindings Size_Fields(int str, int zm) {
  // At most one model is bound: -2 to -9 give that many rule rows, so -4 gives four; 1 and -1 give
  // the platelets direction and 15 to 22 the harmonics. The general size cells are added after
  // them and share the slots from Size on with the rules and the harmonics.
  Bindings b;
  if (zm <= -2 && zm >= -Max_Rules)
    b = Rule_Rows(-zm);
  else if (std::abs(zm) == 1)
    b = Vector_Row(Grid_Platelet, engine::model::phase_directions::Size_Axis, Wide, "Platelets vector is undefined");
  else if (zm >= 15 && zm <= 22)
    b = Coded_Row(Grid_Harmonics, Ylm_Count(zm), engine::model::Phase_Slot::Size, Wide, "Broadening Spherical Model are undefined");
  if (General_Size(str)) Append(b, Coded_Row(Grid_General_Size, 6, engine::model::Phase_Slot::Size, Wide, "Generalized Size Parameters undefined"));
  return b;
}

// The rules of the size page: the complete rows from the first down to the
// first incomplete one, into the copy; false with fewer than two.
bool Read_Size_Rules(Page_Records& copy) {
  std::vector<engine::model::Size_Condition> conditions;
  for (int row = 1; row <= Max_Rules; ++row) {
    // Each row is tried on a fresh copy, so a row that fails leaves nothing of itself in `copy`.
    // Rule_Rows(row) reads the rows above it again too, as its bindings start at row 1.
    Page_Records trial = copy;
    if (!Store_Fields(Rule_Rows(row), trial).empty()) break;
    conditions.push_back(trial.ph.Size_Conditions[static_cast<std::size_t>(row - 1)]);
    copy.pp.slot(engine::model::Phase_Slot::Size + (row - 1)) = trial.pp.slot(engine::model::Phase_Slot::Size + (row - 1));
  }
  // Three rules give -3. A single rule gives -1, which is a platelets code, so the copy must not
  // be kept when this returns false.
  copy.ph.Size_Model = -static_cast<int>(conditions.size());
  copy.ph.General_Size_Count = 0;
  // Counts the rules whose n1, n2 and n3 are all zero, that is, whose condition does not depend on
  // H, K and L.
  for (const engine::model::Size_Condition& c : conditions)
    if (c.R[0] == 0.0f && c.R[1] == 0.0f && c.R[2] == 0.0f) ++copy.ph.General_Size_Count;
  copy.ph.Size_Conditions = std::move(conditions);
  return copy.ph.Size_Conditions.size() >= 2;
}

}  // namespace

int Quartic_Count(int code) {
  // Code -1 has no class in the table but takes one coefficient; other codes without a class take
  // none.
  if (code == -1) return 1;
  const Quartic_Class* c = Quartic_Of(code);
  return c ? static_cast<int>(Headings(*c).size()) : 0;
}
int Ylm_Count(int code) {
  const Ylm_Class* c = Ylm_Of(code);
  return c ? static_cast<int>(Headings(*c).size()) : 0;
}
int Quartic_Code_Of_Entry(int entry) {
  // The entry minus 1 is the table index, so entry 3 gives -2. A result of 0 tells the callers to
  // keep what they have.
  return entry >= 1 && entry <= 15 ? Quartic()[static_cast<std::size_t>(entry - 1)].code : 0;
}
int Ylm_Code_Of_Entry(int entry) {
  // Indexed by entry minus 1. Some entries share a code: m3 and m3m give 17, 6/m and 6/mmm give
  // 19, 4/m and 4/mmm give 21. Ylm() names one entry for each code, so this table cannot be
  // derived from it.
  static const int codes[11] = {22, 15, 16, 17, 17, 18, 19, 19, 20, 21, 21};
  return entry >= 1 && entry <= 11 ? codes[entry - 1] : 0;
}

Bindings Size_Strain_Fields(const engine::model::PCR_Model& m, int phase, int pattern) {
  // The bindings follow the models in the record and not the lists, so they fit the page as
  // Lay_Out_Models sets it up from the same record, before the user changes a list.
  const engine::model::Phase_Record& ph = m.phase(phase);
  const int str = ph.Str, sm = ph.Strain_Model;
  Bindings b;
  // The same condition decides in Lay_Out_Models whether Str1 to Str3 are shown and in
  // Store_Models whether they are kept; the three must change together.
  if (str == engine::model::str::Models || str == engine::model::str::General_Size_Strain || (str == engine::model::str::General_Strain && sm == 0)) Append(b, Coded_Row(Grid_Str, 3, engine::model::Phase_Slot::Str1, "(f10.5)", ""));
  // Size_Strain_Page enables the mixing grid when this binding is present, and OK reads the grid
  // only while it is enabled.
  if ((sm != 0 || str == engine::model::str::General_Strain || str == engine::model::str::General_Size_Strain) && m.phase_pattern(phase, pattern).Npr >= engine::model::npr::TCH_Pseudo_Voigt)
    Append(b, Coded_Row(Grid_Xi, 1, engine::model::Phase_Slot::LorStr, Wide, ""));
  // At most one of the strain grids below is bound. The additional parameters start at Strain + 3,
  // behind the three places shown as Str1 to Str3: five of them for a model from 9 up, twelve in
  // the general formulations. The quartic form starts at Strain itself and is limited to the pairs
  // its class has columns for.
  if (str == engine::model::str::Models && sm == 7)
    Append(b, Vector_Row(Grid_Axial, engine::model::phase_directions::Strain_Axis, "(f8.4)", ""));
  else if (str == engine::model::str::Models && sm >= 9)
    Append(b, Coded_Row(Grid_Additional, 5, engine::model::Phase_Slot::Strain + 3, Wide, ""));
  else if (std::abs(str) == engine::model::str::General_Strain && sm != 0)
    Append(b, Coded_Row(Grid_Quartic, std::min(Quartic_Count(sm), Quartic_Of(sm) ? Quartic_Of(sm)->columns / 2 : 1), engine::model::Phase_Slot::Strain,
                        Wide, ""));
  else if ((std::abs(str) == engine::model::str::General_Strain && sm == 0) || str == engine::model::str::General_Size_Strain)
    Append(b, Coded_Row(Grid_Additional, 12, engine::model::Phase_Slot::Strain + 3, Wide, ""));
  Append(b, Size_Fields(str, ph.Size_Model));
  return b;
}

namespace {

// The lists, tabs and grid layouts of the page for the phase's models.
void Lay_Out_Models(const engine::model::Phase_Record& ph) {
  const int str = ph.Str, sm = ph.Strain_Model, zm = ph.Size_Model;
  // The reverse of Formulation_Str. A Str outside the five shows as the first entry; Models_Shown
  // notes its real value, so an untouched list does not lose it.
  const int formulation_entry = str == -1 ? 4 : str == engine::model::str::Models ? 1 : str == engine::model::str::General_Strain ? 2 : str == engine::model::str::General_Size ? 3 : str == engine::model::str::General_Size_Strain ? 5 : 1;
  guikit::Put_Option(List_Formulation, formulation_entry);
  // Strain: the values of Str1..Str3 the formulation does not use are shown 0.
  const bool str_shown = str == engine::model::str::Models || str == engine::model::str::General_Size_Strain || (str == engine::model::str::General_Strain && sm == 0);
  // The zeros also give these cells a number to read: Store_Models reads them under every
  // formulation, and a failed read there refuses OK.
  if (!str_shown)
    for (int k = 1; k <= 3; ++k) Grid_Put_Coded_Value(Grid_Str, 2 * k - 1, 1, 0.0, "fixed", "(f10.5)");
  // Everything is closed and the list set to None first; the branches below then open what the
  // models need.
  Pages(Tabs_Strain, {Page_Axial, Page_Additional, Page_Quartic}, Field_State::Disabled);
  guikit::Put_Option(List_Strain, 1);
  auto general_strain = [&]() {
    guikit::Put_Option(List_Strain, 3);
    guikit::Put_Text(Page_Additional, "General Parameters");
    guikit::Put_Tab(Tabs_Strain, Page_Additional);
    General_Strain_Grid();
  };
  if (str == engine::model::str::Models) {
    if (sm == 7) {
      guikit::Put_Option(List_Strain, 2);
      guikit::Tab_State(Tabs_Strain, Page_Axial, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Axial);
    } else if (sm >= 9) {
      guikit::Put_Option(List_Strain, 3);
      guikit::Tab_State(Tabs_Strain, Page_Additional, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Additional);
      // Five pairs, as many as Size_Strain_Fields binds for these models.
      Alternating_Columns(Grid_Additional, 10);
    } else {
      // Without a model to edit, the axial page is in front but its grid takes no input.
      guikit::Put_Tab(Tabs_Strain, Page_Axial);
      Enable({Grid_Axial}, false);
    }
  } else if (std::abs(str) == engine::model::str::General_Strain) {
    if (sm != 0) {
      guikit::Put_Option(List_Strain, 4);
      guikit::Tab_State(Tabs_Strain, Page_Quartic, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, Page_Quartic);
      // The columns of the Laue class must be in place before Load_Fields fills the cells, as the
      // grid may have been narrower.
      Label_Shkl_Grid(sm);
    } else {
      guikit::Tab_State(Tabs_Strain, Page_Additional, Field_State::Enabled);
      general_strain();
    }
  } else if (str == engine::model::str::General_Size_Strain) {
    general_strain();
  }
  // Size.
  Pages(Tabs_Size, {Page_Platelet, Page_Rules, Page_Harmonics, Page_General_Size}, Field_State::Disabled);
  guikit::Put_Option(List_Size, 1);
  if (General_Size(str)) guikit::Tab_State(Tabs_Size, Page_General_Size, Field_State::Enabled);
  // The same ranges as in Size_Fields; at most one of the three holds.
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
  if (General_Size(str)) guikit::Put_Tab(Tabs_Size, Page_General_Size);
  if (rules) {
    guikit::Put_Tab(Tabs_Size, Page_Rules);
  } else if (platelet) {
    guikit::Put_Tab(Tabs_Size, Page_Platelet);
  } else if (harmonics) {
    guikit::Put_Tab(Tabs_Size, Page_Harmonics);
    Label_Ylm_Grid(zm);
  } else {
    guikit::Put_Tab(Tabs_Size, Page_Platelet);
    Enable({Grid_Platelet}, false);
  }
  guikit::Put_Tab(Tabs_Main, Page_Strain);
}

void Model_List_Changed(const guikit::Event& e) {
  switch (e.values[0]) {
    case List_Formulation: {
      const int entry = guikit::Get_Option(List_Formulation);
      // Entries 3, 4 and 5 stand for Str 2, -1 and 3, the formulations with general size
      // parameters.
      guikit::Tab_State(Tabs_Size, Page_General_Size, entry >= 3 ? Field_State::Enabled : Field_State::Disabled);
      break;
    }
    case List_Strain: {
      const int entry = guikit::Get_Option(List_Strain);
      Pages(Tabs_Strain, {Page_Axial, Page_Additional, Page_Quartic}, Field_State::Disabled);
      // Entry 1, None, falls back to the axial page, whose tab stays disabled and whose grid is
      // closed below.
      const int page = entry == 2 ? Page_Axial : entry == 3 ? Page_Additional : entry == 4 ? Page_Quartic : Page_Axial;
      if (entry >= 2) guikit::Tab_State(Tabs_Strain, page, Field_State::Enabled);
      guikit::Put_Tab(Tabs_Strain, page);
      if (entry <= 2) Enable({Grid_Axial}, entry == 2);
      if (entry == 3) Enable({Grid_Additional}, true);
      if (entry == 4) {
        Enable({List_Quartic, Grid_Quartic}, true);
        // The columns must fit the Laue class already chosen in the other list. A blank class
        // gives code 0 and leaves the grid unchanged.
        Label_Shkl_Grid(Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic)));
      }
      break;
    }
    case List_Quartic: Label_Shkl_Grid(Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic))); break;
    case List_Size: {
      const int entry = guikit::Get_Option(List_Size);
      // The page of the generalised parameters is left out, because it follows the formulation and
      // not the size model.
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
    // The rules have their refine box in column 7, after n1 to n5 and the value; in the grids of
    // pairs below the first box is in column 2.
    case Grid_Rules: Grid_Toggle_Code(e, 7, Edited); break;
    case Grid_Str:
    case Grid_Xi:
    case Grid_Additional:
    case Grid_Quartic:
    case Grid_Harmonics:
    case Grid_General_Size: Grid_Toggle_Code(e, 2, Edited); break;
    default: break;
  }
}

void Refine_Or_Fix(bool refine) {
  // Acts only on the main page in front and on the inner tab in front of it. The axial and
  // platelets vectors have no refine boxes and are passed over.
  if (guikit::Get_Tab(Tabs_Main) == Page_Strain) {
    Rewrite_Values(Grid_Str, refine);
    // A disabled mixing grid is not read on OK, so its box is left alone.
    if (Enabled(Grid_Xi)) Rewrite_Values(Grid_Xi, refine);
    const int tab = guikit::Get_Tab(Tabs_Strain);
    if (tab == Page_Additional) Rewrite_Values(Grid_Additional, refine);
    if (tab == Page_Quartic) Rewrite_Values(Grid_Quartic, refine);
  } else {
    const int tab = guikit::Get_Tab(Tabs_Size);
    if (tab == Page_Harmonics) Rewrite_Values(Grid_Harmonics, refine);
    if (tab == Page_General_Size) Rewrite_Values(Grid_General_Size, refine);
    // Column 6, the size parameter, is the one value of a rule with a refine box; n1 to n5 are
    // plain numbers.
    if (tab == Page_Rules) Rewrite_Columns(Grid_Rules, Max_Rules, {6}, refine, "(f10.5)");
  }
}

// The S_hkl of the quartic form reach the control file only under a
// general strain formulation (Str 1, or -1 beside the general size
// parameters).  Chosen under another formulation, whose file would hold
// none of them, the page asks to change to the general one that keeps the
// size part; false (the page stays open) when the user declines.
bool Quartic_Formulation_Agreed() {
  if (guikit::Get_Option(List_Strain) != Quartic_Strain_Entry) return true;
  const int entry = guikit::Get_Option(List_Formulation);
  // Entries 2 and 4 stand for Str 1 and -1, which keep the quartic coefficients. An entry outside
  // 1 to 5 must leave here, as it would index outside the arrays below.
  if (entry == 2 || entry == 4 || entry < 1 || entry > 5) return true;
  // Entry 1 changes to 2; entries 3 and 5, which have general size parameters, change to 4.
  const int to = entry == 1 ? 2 : 4;
  const auto quoted = [](const char* text) { return "\"" + std::string(text) + "\""; };
  std::string question = "The " + quoted(Quartic_Strain_Text) + " is written to the control file only with " +
                         quoted(Formulations[1]) + " or " + quoted(Formulations[3]) + ": with " +
                         quoted(Formulations[static_cast<std::size_t>(entry - 1)]) + " the file would hold Str " +
                         std::to_string(Formulation_Str[static_cast<std::size_t>(entry - 1)]) + " and none of the S_hkl of the grid.";
  question += "\r\n";
  question += "Change the formulation to " + quoted(Formulations[static_cast<std::size_t>(to - 1)]) + "?";
  orbelin::messages::Question_Box(question);
  if (guikit::Last_Button() != guikit::Button_Yes) return false;
  // The dialog is selected again after the message box, before its list is set. Store_Models reads
  // that list afterwards and so takes up the new formulation.
  guikit::Dialog_Select(Size_Strain_Dialog_Id);
  guikit::Put_Option(List_Formulation, to);
  return true;
}

// The entries the model lists showed when the page opened, with the codes
// they stood for: a list left as it was keeps its code, even one its entry
// cannot name (a Size-Model of -1, a Strain-Model of -1 or 10).
struct Shown_Models {
  int formulation = 0, strain = 0, size = 0;
  int str = 0, strain_model = 0, size_model = 0;
};

Shown_Models Models_Shown(const engine::model::Phase_Record& ph) {
  return {guikit::Get_Option(List_Formulation), guikit::Get_Option(List_Strain), guikit::Get_Option(List_Size),
          ph.Str, ph.Strain_Model, ph.Size_Model};
}

// OK: the models chosen in the lists and their fields into the copy, the
// checks in the page's order; the text of the first that fails.
std::string Store_Models(Page_Records& copy, const Shown_Models& shown) {
  engine::model::Phase_Record& nph = copy.ph;
  std::string failure;
  // Keeps the first failure. The later reads still run, but their messages are dropped.
  auto note = [&failure](const std::string& f) {
    if (failure.empty()) failure = f;
  };
  const int fe = guikit::Get_Option(List_Formulation);
  nph.Str = fe >= 1 && fe <= 5 ? Formulation_Str[static_cast<std::size_t>(fe - 1)] : 0;
  // An untouched list keeps even a Str outside the table, which shows as entry 1 and would
  // otherwise become 0.
  if (fe == shown.formulation) nph.Str = shown.str;
  // Str1..Str3 are read apart and kept only by the formulations that use them.
  Page_Records temp = copy;
  // Whether these values count depends on the strain model, which is settled only further down;
  // until then they wait in `temp`.
  note(Store_Fields(Coded_Row(Grid_Str, 3, engine::model::Phase_Slot::Str1, "(f10.5)", "Undefine Values parameters"), temp));
  if (Enabled(Grid_Xi)) note(Store_Fields(Coded_Row(Grid_Xi, 1, engine::model::Phase_Slot::LorStr, Wide, "Lorentzian Strain mixing is undefined"), copy));
  switch (guikit::Get_Option(List_Strain)) {
    case 2:
      nph.Strain_Model = 7;
      note(Store_Fields(Vector_Row(Grid_Axial, engine::model::phase_directions::Strain_Axis, "(f8.4)",
                                   "Axial vector is undefined"),
                        copy));
      break;
    case 3:
      // Under the models formulation this is model 9 with five coefficients, under the others
      // model 0 with twelve. Str must therefore be final before this switch.
      nph.Strain_Model = nph.Str != engine::model::str::Models ? 0 : 9;
      note(Store_Fields(Coded_Row(Grid_Additional, nph.Str != engine::model::str::Models ? 12 : 5, engine::model::Phase_Slot::Strain + 3, Wide,
                                  "Additional Strain Parameters are undefined"),
                        copy));
      break;
    case 4: {
      // The blank Laue entry keeps the model's code.
      const int code = Quartic_Code_Of_Entry(guikit::Get_Option(List_Quartic));
      if (code != 0) nph.Strain_Model = code;
      // Takes the smaller of the class's coefficients and the grid's pairs, so that no binding
      // names a column the grid does not have.
      const int n = std::min(Quartic_Count(nph.Strain_Model), guikit::Grid_Column_Count(Grid_Quartic) / 2);
      note(Store_Fields(Coded_Row(Grid_Quartic, n, engine::model::Phase_Slot::Strain, Wide, "Broadening model was not completly fill"), copy));
      break;
    }
    default: nph.Strain_Model = 0; break;
  }
  // The quartic form takes the Laue class its list shows (blank: the model's).
  const int strain_entry = guikit::Get_Option(List_Strain);
  // Entry 3 shows models above 9 as well: a model of 10 was set to 9 in the switch and gets its 10
  // back here. Under a changed Str the old code is not restored, because the same code can select
  // other fields there.
  if (strain_entry == shown.strain && strain_entry != 4 && nph.Str == shown.str) nph.Strain_Model = shown.strain_model;
  // Needs the final Str and Strain_Model, so it must follow the line that may restore the old
  // code. When the condition fails, the copy keeps its former Str1 to Str3 and not the zeros shown
  // in the grid.
  if (nph.Str == engine::model::str::Models || nph.Str == engine::model::str::General_Size_Strain || (nph.Str == engine::model::str::General_Strain && nph.Strain_Model == 0))
    for (const engine::model::Phase_Slot s : {engine::model::Phase_Slot::Str1, engine::model::Phase_Slot::Str2, engine::model::Phase_Slot::Str3})
      copy.pp.slot(s) = temp.pp.slot(s);
  switch (guikit::Get_Option(List_Size)) {
    case 2:
      nph.Size_Model = 1;
      note(Store_Fields(Vector_Row(Grid_Platelet, engine::model::phase_directions::Size_Axis, Wide,
                                   "Platelets vector is undefined"),
                        copy));
      break;
    case 3:
      // Read_Size_Rules sets Size_Model itself, to minus the number of rules read.
      if (!Read_Size_Rules(copy)) note("Incorrect number of rules");
      break;
    case 4: {
      const int code = Ylm_Code_Of_Entry(guikit::Get_Option(List_Harmonics));
      // The blank twelfth entry gives 0 and leaves Size_Model, and with it the number of
      // coefficients read, as it was.
      if (code != 0) nph.Size_Model = code;
      const int n = std::min(Ylm_Count(nph.Size_Model), guikit::Grid_Column_Count(Grid_Harmonics) / 2);
      note(Store_Fields(Coded_Row(Grid_Harmonics, n, engine::model::Phase_Slot::Size, Wide, "Broadening Spherical Model are undefined"), copy));
      break;
    }
    default: nph.Size_Model = 0; break;
  }
  // The rules count their rows; the harmonics take the Laue class shown.
  const int size_entry = guikit::Get_Option(List_Size);
  // Restores a platelets code of -1, which the switch has set to 1, and a code that no entry
  // names, which shows as None and was set to 0.
  if (size_entry == shown.size && (size_entry == 1 || size_entry == 2)) nph.Size_Model = shown.size_model;
  // Comes after the size models because the rules and the harmonics write the same slots from Size
  // on: under a general formulation the generalised parameters have the last word.
  if (General_Size(nph.Str))
    note(Store_Fields(Coded_Row(Grid_General_Size, 6, engine::model::Phase_Slot::Size, Wide, "Generalized Size Parameters undefined"), copy));
  return failure;
}

}  // namespace

void Size_Strain_Page(Editor& ed, int& phase, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // Phase and pattern count from 1; if either is out of range no dialog opens.
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  Define();
  guikit::Dialog_Load(Size_Strain_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Size / Strain Information: ", phase, pattern));
  for (int g : {Grid_Str, Grid_Xi, Grid_Axial, Grid_Quartic, Grid_Platelet, Grid_Harmonics, Grid_General_Size})
    guikit::Grid_Label_Row(g, 1, g == Grid_Xi ? "Coefficient" : "Coefficients");
  guikit::Grid_Label_Row(Grid_Additional, 1, "Coefficents");
  // This has to come first: Models_Shown reads back the entries selected here, and Load_Fields
  // fills the columns laid out here.
  Lay_Out_Models(m.phase(phase));
  const Shown_Models shown = Models_Shown(m.phase(phase));
  const Bindings fields = Size_Strain_Fields(m, phase, pattern);
  // The grid is closed, then opened again if a binding for it exists, so its state tells
  // Store_Models whether to read it.
  Enable({Grid_Xi}, false);
  for (const Field_Binding& b : fields)
    if (b.field == Grid_Xi) Enable({Grid_Xi}, true);
  Page_Records r = Take_Records(m, phase, pattern);
  Load_Fields(m, fields, r);
  Page_Events page;
  page.dialog = Size_Strain_Dialog_Id;
  page.help_page = "dialog_refphapatmicrostruct.htm";
  page.changed = [](const guikit::Event& e) {
    // An event whose first two values differ is ignored; only one where they agree goes on to the
    // lists and grids.
    if (e.values[0] == e.values[1]) Model_List_Changed(e);
  };
  page.button = [](int button) {
    if (button == Refine_All_Button || button == Fix_All_Button) Refine_Or_Fix(button == Refine_All_Button);
  };
  // The question about the quartic form comes before any cell is read, since its answer may change
  // the formulation list. If the user declines, `stays` is returned and nothing is stored.
  page.store = [&] {
    Store_Result stays;
    stays.stays = true;
    const auto models = [&shown](Page_Records& copy) { return Store_Result(Store_Models(copy, shown)); };
    // No bindings are passed here: those in `fields` fit the models at opening, while Store_Models
    // builds its own for the models chosen now.
    return Quartic_Formulation_Agreed() ? Store_Result(Store_Page(m, phase, pattern, {}, models)) : stays;
  };
  // The store handler refers to locals of this function, so it can be used only until this
  // function returns.
  Run_Page(ed, page);
}

void Define_Size_Strain_Dialog() {
  Define();
}

}  // namespace editor::dialogs
