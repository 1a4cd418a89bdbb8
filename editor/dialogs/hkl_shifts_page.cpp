/*
 * Edits the shifts of one phase's reflections: three general values plus one of three models,
 * chosen by the tab in view. The signed integer ModS picks the model: 1 or -1 is the axis, -2 to
 * -10 counts the relations, and a code in the class table is a Laue class. The same bindings of
 * grid cells to record places serve loading and storing. OK works on a copy of the records and
 * returns a message when input is missing. The class grid must be laid out before its fields are
 * loaded, since its column count depends on the class.
 */
#include "editor/dialogs/hkl_shifts_page.h"

#include <array>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;

using namespace hkl_shifts;
// Bounds both the rows of the relations grid and the models read as relations, so ModS runs from
// -2 to -10 there. Raising it far enough would run into -102, which is a class code.
constexpr int Max_Relations = 10;
const char* const Value_Format = "(f12.5)";

// The Laue classes of the general shift formulation: the shift-model code,
// the list text, and the names of the second- and fourth-order parameters
// in the order of their slots (D2 from slot 64, D4 from slot 70).
struct Laue_Class {
  // Stored as it stands in ModS. One code is negative, so the sign alone does not tell a class
  // from a set of relations.
  int code;
  const char* text;
  std::vector<const char*> d2, d4;
};
// The order is the order of the list on the page: list entry n is element n - 1. Moving a row also
// calls for a change in the layout table of Layout_Of_Entry, which holds positions in this table.
const std::array<Laue_Class, 15>& Classes() {
  static const std::array<Laue_Class, 15> t{{
      {101, "-1", {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121", "D4_112", "D4_310", "D4_301",
        "D4_130", "D4_103", "D4_013", "D4_031"}},
      {102, "1 2/m 1", {"D2_200", "D2_020", "D2_002", "D2_101"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121", "D4_301", "D4_103"}},
      {-102, "1 1 2/m", {"D2_200", "D2_020", "D2_002", "D2_110"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112", "D4_310", "D4_130"}},
      {103, "mmm", {"D2_200", "D2_020", "D2_002"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"}},
      {104, "4/m", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_220", "D4_202"}},
      {105, "4/mmm", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_220", "D4_202"}},
      {106, "-3R", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112", "D4_211"}},
      {107, "-3mR", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112", "D4_211"}},
      {108, "-3H", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {109, "-3m1", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {110, "-31m", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {111, "6/m", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {112, "6/mmm", {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {113, "m3", {"D2_200"}, {"D4_400", "D4_220"}},
      {114, "m3m", {"D2_200"}, {"D4_400", "D4_220"}},
  }};
  return t;
}
// The list entry (1..15) of a class code, 0 for none.
int Entry_Of_Class(int code) {
  // For example 104 is found at index 4 and gives entry 5, and -102 gives entry 3.
  for (std::size_t i = 0; i < Classes().size(); ++i)
    if (Classes()[i].code == code) return static_cast<int>(i) + 1;
  return 0;
}
int Parameters(const Laue_Class& c) { return static_cast<int>(c.d2.size() + c.d4.size()); }
// The place of the class's j-th coefficient (from 1): the D2 set, then the
// D4 set.
engine::model::Phase_Slot Slot_Of(const Laue_Class& c, int j) {
  // The two sets lie in separate runs of slots. For 4/m, with two D2 names, j = 2 gives Shf + 1
  // and j = 3 starts over at D4_Shf; j = 6 ends at D4_Shf + 3.
  const int d = static_cast<int>(c.d2.size());
  return j <= d ? engine::model::Phase_Slot::Shf + (j - 1) : engine::model::Phase_Slot::D4_Shf + (j - d - 1);
}
bool Cubic(const Laue_Class& c) { return c.code == 113 || c.code == 114; }
// The cubic classes have three parameters, so six columns, and two more for the locked pair. The
// class -1 is the widest: 6 + 15 parameters make 42 columns.
int Columns_Of(const Laue_Class& c) { return Cubic(c) ? 8 : 2 * Parameters(c); }

void Define() {
  // Both the page and Define_Hkl_Shifts_Dialog come here, so a second call must leave the
  // registered description alone.
  if (guikit::Dialog_Description(Hkl_Shifts_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Hkl_Shifts_Dialog_Id;
  d.title = "Shift Parameters";
  auto& c = d.controls;
  c.push_back(Control_Of(Check_In_Use, Control::Check, "Shift Parameters in use"));
  c.push_back(Control_Of(Group_Shifts, Control::Group, "hkl-dependent shift parameters"));
  guikit::Control_Spec shifts = Control_Of(Grid_Shifts, Control::Grid, "", Group_Shifts);
  // Values and their refinement boxes alternate, so value i (from 0) is in column 2i + 1 and its
  // box in the next one. The bindings and the button handlers count on this order.
  for (const char* h : {"Shf1", "Shf2", "Shf3"}) {
    shifts.columns.push_back(Col(h, Column_Kind::Real, 12, Value_Format));
    shifts.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  shifts.rows = 1;
  c.push_back(shifts);
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Axis, Control::Page, "Shift Axis Vector", Tabs));
  c.push_back(Control_Of(Page_Rules, Control::Page, "Rules for Shifts on Bragg Pos.", Tabs));
  c.push_back(Control_Of(Page_Laue, Control::Page, "General Shift Formulation", Tabs));
  guikit::Control_Spec axis = Control_Of(Grid_Axis, Control::Grid, "", Page_Axis);
  for (const char* h : {"Sh1", "Sh2", "Sh3"}) axis.columns.push_back(Col(h, Column_Kind::Real, 8, "(f8.4)"));
  axis.rows = 1;
  c.push_back(axis);
  guikit::Control_Spec rules = Control_Of(Grid_Rules, Control::Grid, "", Page_Rules);
  for (const char* h : {"n1", "n2", "n3", "n4", "n5"}) rules.columns.push_back(Col(h, Column_Kind::Integer, 4, "(I4)"));
  // The shift follows five integers, so it is column 6 and its box is column 7; these numbers come
  // back in Rule_Cells and in both event handlers.
  rules.columns.push_back(Col("Shift", Column_Kind::Real, 12, Value_Format));
  rules.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  rules.rows = Max_Relations;
  c.push_back(rules);
  c.push_back(Control_Of(Label_Rules, Control::Label, "n1 H+ n2 K+ n3 L=n4 N + n5", Page_Rules));
  c.push_back(Control_Of(Label_Laue, Control::Label, "Laue Class:", Page_Laue));
  std::vector<std::string> texts;
  for (const Laue_Class& k : Classes()) texts.emplace_back(k.text);
  c.push_back(List_Of(List_Laue, "", texts, Page_Laue));
  guikit::Control_Spec laue = Control_Of(Grid_Laue, Control::Grid, "", Page_Laue);
  // Only a starting layout of 12 columns. Set_Bragg_Shift_Columns adds, drops and renames columns
  // when a class is shown or chosen.
  for (const char* h : {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"}) {
    laue.columns.push_back(Col(h, Column_Kind::Real, 12, Value_Format));
    laue.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
  laue.rows = 1;
  c.push_back(laue);
  c.push_back(Control_Of(Refine_All_Button, Control::Push_Button, "Refine All"));
  c.push_back(Control_Of(Fix_All_Button, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// Lays the class grid out for a class: a value and a box column for each
// parameter; the cubic classes get a fourth, locked pair with a blank title.
void Set_Bragg_Shift_Columns(const Laue_Class& k) {
  const int want = Columns_Of(k);
  int have = guikit::Grid_Column_Count(Grid_Laue);
  if (have > want) guikit::Grid_Columns(Grid_Laue, want);
  // Columns are added one at a time. With an even count the new column holds values and 1 is
  // passed; with an odd count it holds boxes and 2 is passed, so the pairs keep alternating.
  for (; have < want; ++have) guikit::Grid_Columns(Grid_Laue, have + 1, have % 2 == 0 ? 1 : 2);
  for (int j = 1; j <= Parameters(k); ++j) {
    const std::size_t d = k.d2.size();
    const char* name = static_cast<std::size_t>(j) <= d ? k.d2[static_cast<std::size_t>(j - 1)] : k.d4[static_cast<std::size_t>(j) - d - 1];
    guikit::Grid_Label_Column(Grid_Laue, 2 * j - 1, name);
    // Enabled again for every parameter, because a cubic layout shown before has locked columns 7
    // and 8. Going from m3m to mmm needs them back for D4_400.
    guikit::Grid_Column_State(Grid_Laue, 2 * j - 1, guikit::Field_State::Enabled);
    guikit::Grid_Column_State(Grid_Laue, 2 * j, guikit::Field_State::Enabled);
  }
  if (Cubic(k)) {
    guikit::Grid_Label_Column(Grid_Laue, 7, " ");
    guikit::Grid_Column_State(Grid_Laue, 7, guikit::Field_State::Read_Only);
    guikit::Grid_Column_State(Grid_Laue, 8, guikit::Field_State::Read_Only);
  }
}

// The class a list entry lays out: entries that share a layout use one.
const Laue_Class& Layout_Of_Entry(int entry) {
  // Entry 8 uses the layout of 7, entries 10 to 13 that of 9, and 15 that of 14. This holds only
  // while those classes have the same parameter names in the same order. The stored code still
  // comes from the entry chosen, not from the layout.
  static const int layout[15] = {1, 2, 3, 4, 5, 6, 7, 7, 9, 9, 9, 9, 9, 14, 14};
  // The clamp turns an entry of 0, with nothing chosen, into the first layout instead of an index
  // before the table.
  return Classes()[static_cast<std::size_t>(layout[std::clamp(entry, 1, 15) - 1] - 1)];
}

void Show_Tab(int page) { guikit::Put_Tab(Tabs, page); }

void Enable_Below(bool on) {
  // The tick box itself is left out, so that the user can turn the shifts on again.
  Enable({Grid_Shifts, Tabs, Grid_Axis, Grid_Rules, List_Laue, Grid_Laue}, on);
  for (int page : {Page_Axis, Page_Rules, Page_Laue})
    guikit::Tab_State(Tabs, page, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

// The three general shifts.
Bindings Shift_Cells() {
  Bindings b;
  const std::vector<engine::model::Phase_Slot> shifts = engine::model::Line_Places(engine::model::profile_lines::Shift);
  for (std::size_t i = 0; i < shifts.size(); ++i)
    b.push_back(Phase_Slot_Cell(Grid_Shifts, 1, 2 * static_cast<int>(i) + 1, shifts[i],
                                "(f10.5)"));
  // This is the text the user gets when one of these cells holds no value. Each set of bindings
  // names its own, except the relations, where an incomplete row ends the table and is no error.
  Name_Failure(b, 0, "Some cells are undefined");
  return b;
}

Bindings Axis_Cells() {
  Bindings b;
  // The index is captured by value because the binding outlives the loop. The place is looked up
  // in whichever records are passed in, so one binding can load from the model's records and store
  // into a copy.
  for (int k = 0; k < 3; ++k)
    b.push_back({Grid_Axis, 1, k + 1, "(f8.4)",
                 [k](Page_Records& r) { return Place{.real = &r.ph.Shift_Axis[static_cast<std::size_t>(k)]}; }});
  Name_Failure(b, 0, "Some cells are undefined in axis vector");
  return b;
}

Bindings Rule_Cells(int relations) {
  Bindings b;
  for (int row = 1; row <= relations; ++row) {
    for (int k = 0; k < 5; ++k)
      b.push_back({Grid_Rules, row, k + 1, "", [row, k](Page_Records& r) {
                     auto& rules = r.ph.Shift_Conditions;
                     // The vector grows on demand, since a row may be bound before its relation
                     // exists. Growing can move the elements, so an address taken for an earlier
                     // row holds only until the next resize.
                     if (static_cast<int>(rules.size()) < row) rules.resize(static_cast<std::size_t>(row));
                     return Place{.integer = &rules[static_cast<std::size_t>(row - 1)].N[static_cast<std::size_t>(k)]};
                   }});
    // Relation shifts use the slots that start at Shf, where a Laue class keeps its D2 values.
    // ModS therefore decides how the same numbers are read.
    b.push_back(Phase_Slot_Cell(Grid_Rules, row, 6, engine::model::Phase_Slot::Shf + (row - 1), Value_Format));
  }
  return b;
}

Bindings Laue_Cells(const Laue_Class& k) {
  Bindings b;
  for (int j = 1; j <= Parameters(k); ++j) b.push_back(Phase_Slot_Cell(Grid_Laue, 1, 2 * j - 1, Slot_Of(k, j), Value_Format));
  Name_Failure(b, 0, "Some Cells are undefined");
  return b;
}

// The fields of a phase whose shifts are in use (Sol) with the shift model
// ModS.
Bindings Shift_Fields(int sol, int mods) {
  if (sol == 0) return {};
  Bindings b = Shift_Cells();
  Bindings more;
  // A model outside all three cases leaves only the general shifts. The code -102 is below the
  // range of the relations and so reaches the class lookup.
  if (std::abs(mods) == 1)
    more = Axis_Cells();
  else if (mods <= -2 && mods >= -Max_Relations)
    more = Rule_Cells(-mods);
  else if (const int entry = Entry_Of_Class(mods); entry > 0)
    more = Laue_Cells(Classes()[static_cast<std::size_t>(entry - 1)]);
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

// The relations of the rules page: the complete rows from the first down to
// the first incomplete one, into the copy; false with fewer than two.
bool Read_Relations(Page_Records& copy) {
  std::vector<engine::model::Shift_Condition> relations;
  for (int row = 1; row <= Max_Relations; ++row) {
    // Each row is tried on a fresh copy, so a row that fails halfway leaves no trace in the
    // result. Rows 1 to row are read again each time; with rows 1, 2 and 4 filled the loop stops
    // at 3 and two relations remain.
    Page_Records trial = copy;
    if (!Store_Fields(Rule_Cells(row), trial).empty()) break;
    relations.push_back(trial.ph.Shift_Conditions[static_cast<std::size_t>(row - 1)]);
    copy.pp.slot(engine::model::Phase_Slot::Shf + (row - 1)) = trial.pp.slot(engine::model::Phase_Slot::Shf + (row - 1));
  }
  // One relation would be stored as -1, which means the axis model, so two is the least that can
  // be told apart.
  if (relations.size() < 2) return false;
  copy.ph.ModS = -static_cast<int>(relations.size());
  copy.ph.Shift_Conditions = std::move(relations);
  return true;
}

// OK: the shifts in use or not, the model of the tab in view and its
// fields into the copy.
std::string Store_Shifts(Page_Records& copy) {
  // Only Sol changes here. The model and its values stay in the records, whatever was typed in the
  // disabled grids.
  if (!guikit::Get_Check(Check_In_Use)) {
    copy.ph.Sol = 0;
    return {};
  }
  copy.ph.Sol = 1;
  Bindings fields = Shift_Cells();
  // The tab in view at this moment decides the model, not the one the page opened with.
  const int tab = guikit::Get_Tab(Tabs);
  if (tab == Page_Axis) {
    copy.ph.ModS = -1;
    const Bindings axis = Axis_Cells();
    fields.insert(fields.end(), axis.begin(), axis.end());
  } else if (tab == Page_Laue) {
    const int entry = guikit::Get_Option(List_Laue);
    // With no entry chosen ModS keeps its former value and only the three general shifts are
    // stored.
    if (entry >= 1 && entry <= 15) {
      const Laue_Class& k = Classes()[static_cast<std::size_t>(entry - 1)];
      copy.ph.ModS = k.code;
      const Bindings laue = Laue_Cells(k);
      fields.insert(fields.end(), laue.begin(), laue.end());
    }
  }
  const std::string failure = Store_Fields(fields, copy);
  if (!failure.empty()) return failure;
  // Relations are kept out of the common field list because a row that cannot be stored must end
  // the table without failing the page.
  if (tab == Page_Rules && !Read_Relations(copy)) return "Insufficient number of relations";
  return {};
}

}  // namespace

Bindings Hkl_Shifts_Fields(const engine::model::PCR_Model& m, int phase, int) {
  const engine::model::Phase_Record& ph = m.phase(phase);
  return Shift_Fields(ph.Sol, ph.ModS);
}

void Hkl_Shifts_Page(Editor& ed, int& phase, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Phase_Record& ph = m.phase(phase);
  Define();
  guikit::Dialog_Load(Hkl_Shifts_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("HKL Shifts: ", phase, pattern));
  guikit::Grid_Label_Row(Grid_Shifts, 1, "Coefficents");
  guikit::Grid_Label_Row(Grid_Axis, 1, "Parameters");
  guikit::Grid_Label_Row(Grid_Laue, 1, "Coefficients");
  for (int r = 1; r <= Max_Relations; ++r) guikit::Grid_Label_Row(Grid_Rules, r, "#" + std::to_string(r));
  const int mods = ph.ModS;
  if (ph.Sol == 0) {
    Enable_Below(false);
    Show_Tab(Page_Axis);
  } else {
    guikit::Put_Check(Check_In_Use, true);
    if (std::abs(mods) == 1) {
      Show_Tab(Page_Axis);
    } else if (mods <= -2 && mods >= -Max_Relations) {
      Show_Tab(Page_Rules);
    } else if (const int entry = Entry_Of_Class(mods); entry > 0) {
      Show_Tab(Page_Laue);
      guikit::Put_Option(List_Laue, entry);
      // Must come before Load_Fields: the class -1 binds columns up to 41, and the grid is defined
      // with 12.
      Set_Bragg_Shift_Columns(Classes()[static_cast<std::size_t>(entry - 1)]);
    } else {
      // Shifts are in use with a model none of the tabs can show. The general shifts stay open to
      // editing while the tabs are locked.
      Enable({Tabs, Grid_Axis}, false);
      Show_Tab(Page_Axis);
    }
  }
  Page_Records r = Take_Records(m, phase, pattern);
  Load_Fields(m, Hkl_Shifts_Fields(m, phase, pattern), r);
  Page_Events page;
  page.dialog = Hkl_Shifts_Dialog_Id;
  page.help_page = "dialog_refphapatshifts.htm";
  page.changed = [](const guikit::Event& e) {
    // The two numbers are the field that changed and the field with the focus; a change told after
    // the focus has moved on is passed over.
    if (e.values[0] != e.values[1]) return;
    switch (e.values[0]) {
      case Check_In_Use: Enable_Below(guikit::Get_Check(Check_In_Use)); break;
      case Grid_Shifts:
      // The number passed with the event is the place of the box: 2 in the grids of pairs, 7 in
      // the relations.
      case Grid_Laue: Grid_Toggle_Code(e, 2, Value_Format); break;
      case Grid_Rules: Grid_Toggle_Code(e, 7, Value_Format); break;
      case List_Laue: Set_Bragg_Shift_Columns(Layout_Of_Entry(guikit::Get_Option(List_Laue))); break;
      default: break;
    }
  };
  page.button = [](int button) {
    if (button != Refine_All_Button && button != Fix_All_Button) return;
    const bool refine = button == Refine_All_Button;
    if (Enabled(Grid_Shifts)) Rewrite_Value_Pairs(Grid_Shifts, 1, 3, refine, Value_Format);
    if (!guikit::Get_Check(Check_In_Use)) return;
    const int tab = guikit::Get_Tab(Tabs);
    if (tab == Page_Rules) Rewrite_Columns(Grid_Rules, Max_Relations, {6}, refine, Value_Format);
    // The pair count comes from the current layout, for example 12 columns make 6 pairs. The cubic
    // layout counts its locked pair too.
    if (tab == Page_Laue)
      Rewrite_Value_Pairs(Grid_Laue, 1, (guikit::Grid_Column_Count(Grid_Laue) + 1) / 2, refine, Value_Format);
  };
  // The field list is empty because the fields depend on the tab and class at the time of OK;
  // Store_Shifts builds them then.
  page.store = [&] { return Store_Page(m, phase, pattern, {}, Store_Shifts); };
  Run_Page(ed, page);
}

void Define_Hkl_Shifts_Dialog() {
  Define();
}

}  // namespace editor::dialogs
