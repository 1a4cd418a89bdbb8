#include "editor/dialogs/restraints_dialog.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/dialogs/soft_restraints.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/refine/param_names.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace restraints;
namespace tail = engine::model::tail_lines;

// The dialog with the variable list of this opening in its list columns.
void Define(const std::vector<std::string>& variables) {
  guikit::Dialog_Spec d;
  d.id = Restraints_Dialog_Id;
  d.title = "Restraints Information";
  d.controls.push_back(Control_Of(Tabs, Control::Tab, ""));
  d.controls.push_back(Control_Of(Page_Limits, Control::Page, "Range Limits  Relations", Tabs));
  d.controls.push_back(Control_Of(Page_Linear, Control::Page, "Linear Restraints Relations", Tabs));
  d.controls.push_back(Control_Of(1007, Control::Label, "Number of  Range Limiting relations:", Page_Limits));
  d.controls.push_back(Spin_Of(Spin_Limits, "", 0, 100, Page_Limits));
  guikit::Control_Spec limits = Control_Of(Grid_Limits, Control::Grid, "", Page_Limits);
  // The columns of a limit's parameter, its low and high ends, its step and
  // its boundary condition.
  const engine::model::Control_Line& limit = tail::Limit_Line_Annealing;
  limits.columns = {Col(Field_Heading(limit, 0), Column_Kind::Drop_Down, 20, {}, variables),
                    Col(Field_Heading(limit, 1), Column_Kind::Real, 10, "(f10.5)"),
                    Col(Field_Heading(limit, 2), Column_Kind::Real, 10, "(f10.5)"),
                    Col(Field_Heading(limit, 3), Column_Kind::Real, 10, "(f10.5)"),
                    Col(Field_Heading(limit, 4), Column_Kind::Check, 3)};
  d.controls.push_back(limits);
  d.controls.push_back(Control_Of(1012, Control::Label, "Number of linear restrains:", Page_Linear));
  d.controls.push_back(Spin_Of(Spin_Linear, "", 0, Max_Linear_Restraints, Page_Linear));
  guikit::Control_Spec linear = Control_Of(Grid_Linear, Control::Grid, "", Page_Linear);
  // The restraint's identifier, number of terms, value and sigma, then the
  // coefficient and the parameter of each term.
  linear.columns = {Col(Field_Heading(tail::Restraint_Line, 0), Column_Kind::Text, 20),
                    Col(Field_Heading(tail::Restraint_Line, 1), Column_Kind::Integer, 4, "(I3)"),
                    Col(Field_Heading(tail::Restraint_Line, 2), Column_Kind::Real, 10, "(f10.5)"),
                    Col(Field_Heading(tail::Restraint_Line, 3), Column_Kind::Real, 10, "(f10.5)")};
  for (std::size_t t = 0; t < 10; ++t) {
    linear.columns.push_back(Col(Field_Heading(tail::Restraint_Terms, 2 * t), Column_Kind::Real, 10, "(f10.5)"));
    linear.columns.push_back(Col(Field_Heading(tail::Restraint_Terms, 2 * t + 1), Column_Kind::Drop_Down, 20, {}, variables));
  }
  d.controls.push_back(linear);
  Define_Soft_Restraint_Pages(d, Tabs);
  d.controls.push_back(Control_Of(1, Control::Push_Button, "OK"));
  d.controls.push_back(Control_Of(2, Control::Push_Button, "Cancel"));
  d.controls.push_back(Control_Of(9, Control::Push_Button, "Help"));
  guikit::Define_Dialog(d);
}

int Number_Of(float c) { return static_cast<int>(std::fabs(c) / 10.0f); }

// The variable list entry of parameter p: by containment with one phase,
// by equality with more; entry 1 (blank) when none matches.
int Entry_Of(const std::vector<std::string>& variables, const std::string& name, bool one_phase) {
  if (name.empty()) return 1;
  for (std::size_t k = 1; k < variables.size(); ++k) {
    const std::string v(Trim(variables[k]));
    if (one_phase ? v.find(name) != std::string::npos : v == name) return static_cast<int>(k) + 1;
  }
  return 1;
}

// The parameter number of a list entry's name (0 when it names no refined code).
int Number_Of_Entry(engine::model::PCR_Model& m, const std::vector<std::string>& variables, int entry) {
  if (entry < 2 || entry > static_cast<int>(variables.size())) return 0;
  int error = 0;
  const engine::refine::Parsed_Name p =
      engine::refine::Parse_Param_Name(m, Trim(variables[static_cast<std::size_t>(entry - 1)]), error);
  if (error != 0) return 0;
  switch (p.kind) {
    case 1: return Number_Of(m.pattern(p.pattern).Global[static_cast<std::size_t>(p.slot - 1)].code);
    case 2: return Number_Of(m.atom(p.atom).C_at(p.slot));
    case 3: return Number_Of(m.phase_pattern(p.phase, p.pattern).slot_at(p.slot).code);
    case 4: return Number_Of(m.phase(p.phase).Vectors[static_cast<std::size_t>(p.vector - 1)].Code[static_cast<std::size_t>(p.slot - 1)]);
    default: return 0;
  }
}

void Label_Rows(int grid, int n) {
  guikit::Grid_Rows(grid, n);
  for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(grid, r, Relation_Row_Label(r));
}

}  // namespace

std::string Relation_Row_Label(int row) {
  char buf[8];
  if (row >= 0 && row <= 99)
    std::snprintf(buf, sizeof buf, "%2d", row);
  else
    std::snprintf(buf, sizeof buf, "**");
  return "Relation #" + std::string(Trim(buf));
}

namespace {

// The names of the refined parameters the variable lists offer (entry 1
// blank), with the names of the parameter numbers as the opening built
// them.
struct Variable_List {
  std::vector<std::string> entries{std::string(20, ' ')};
  std::vector<std::string> names;  // parameter p at p - 1
  bool one_phase = false;
  std::string Name_Of(int p) const {
    return p >= 1 && p <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(p - 1)] : std::string();
  }
};

// Numbers the codes of the model and lists the refined parameters (the
// kit's lists of names are left built).
std::shared_ptr<const Variable_List> List_Variables(Editor& ed, int& npar,
                                                   std::vector<std::string>* names_before = nullptr) {
  engine::model::PCR_Model& m = ed.rc.Model;
  npar = Refresh_Parameter_Numbers(ed, true, names_before);
  auto list = std::make_shared<Variable_List>();
  Free_Refined_Names();
  for (const char* key : {"glb", "xl", "par", "nvk"}) Build_Refined_Names(m, key);
  for (Code_Kind k : {Code_Kind::Pattern, Code_Kind::Atom, Code_Kind::Phase, Code_Kind::Vector}) {
    const Refined_Name_List& l = Refined_Names(k);
    for (int i = 0; i < l.count && i < static_cast<int>(l.names.size()); ++i) list->entries.push_back(l.names[static_cast<std::size_t>(i)]);
  }
  const auto& names = ed.rc.Arrays.NAMPAR;
  if (names.allocated)
    for (int p = 1; p <= std::min<int>(npar, static_cast<int>(names.data.size())); ++p)
      list->names.push_back(std::string(Trim(names(p))));
  list->one_phase = m.Nph == 1;
  return list;
}

// The variable of a list cell: the refined parameter its name gives.
Choice Variable(const std::shared_ptr<const Variable_List>& list, engine::model::PCR_Model& m, int& param) {
  Choice c;
  c.value = &param;
  c.entries = static_cast<int>(list->entries.size());
  c.entry = [list](int v) { return Entry_Of(list->entries, list->Name_Of(v), list->one_phase); };
  c.take = [list, &m](int e, int) { return Number_Of_Entry(m, list->entries, e); };
  return c;
}

// The fields of linear restraints 1..rows with their numbers of terms:
// name, value, sigma and each term's coefficient and variable.
Bindings Linear_Rows(const std::shared_ptr<const Variable_List>& list, const std::vector<int>& terms) {
  Bindings b;
  for (int i = 1; i <= static_cast<int>(terms.size()); ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    auto restraint = [at](Page_Records& r) -> engine::model::Linear_Restraint& { return r.model->Restraints[at]; };
    b.push_back({Grid_Linear, i, 1, "", [=](Page_Records& r) {
                   return Place{.text = &restraint(r).Id, .text_width = 8, .trimmed = true};
                 }});
    b.push_back({Grid_Linear, i, 3, "(f10.5)", [=](Page_Records& r) { return Place{.real = &restraint(r).Value}; }});
    b.push_back({Grid_Linear, i, 4, "(f10.5)", [=](Page_Records& r) { return Place{.real = &restraint(r).Sigma}; }});
    for (int k = 1; k <= terms[at]; ++k) {
      const std::size_t t = static_cast<std::size_t>(k - 1);
      b.push_back({Grid_Linear, i, 2 * k + 3, "(f10.5)", [=](Page_Records& r) { return Place{.real = &restraint(r).Coeff[t]}; }});
      b.push_back({Grid_Linear, i, 2 * k + 4, "", [=](Page_Records& r) {
                     Place p;
                     p.choice = Variable(list, *r.model, restraint(r).Param[t]);
                     return p;
                   }});
    }
  }
  Name_Failure(b, 0, "There are some fields undefined");
  return b;
}

// The numbers of terms of the model's linear restraints.
std::vector<int> Model_Terms(const engine::model::PCR_Model& m) {
  std::vector<int> terms;
  for (int i = 1; i <= std::min<int>(m.NLI, static_cast<int>(m.Restraints.size())); ++i)
    terms.push_back(std::clamp(m.Restraints[static_cast<std::size_t>(i - 1)].N, 0, 10));
  return terms;
}

// One opening of the dialog, and the rows of the two grids that hold what
// the user has or was shown.
struct Restraints_Page {
  Editor& ed;
  engine::model::PCR_Model& m;
  int npar = 0;
  std::shared_ptr<const Variable_List> list{};
  int limit_rows = 0, linear_rows = 0;
  std::vector<std::string> names_before{};  // the parameters' names before the lists' were built

  engine::run::Work_Arrays& A() { return ed.rc.Arrays; }
  bool Limits_Held() {
    engine::run::Work_Arrays& a = A();
    return a.ILI.allocated && a.VLIM1.allocated && a.VLIM2.allocated && a.DVX.allocated && a.JPOUT.allocated;
  }
  void Open();
  void Load();
  void Count_Changed(int field);
  Store_Result Store();
};

void Restraints_Page::Open() {
  list = List_Variables(ed, npar, &names_before);
  Define(list->entries);
  guikit::Dialog_Load(Restraints_Dialog_Id);
  const int yellow = guikit::Rgb(255, 255, 0);
  guikit::Field_Colour(Spin_Limits, -1, yellow);
  guikit::Range_Integer(Spin_Limits, 0, 100);
  guikit::Field_Colour(Spin_Linear, -1, yellow);
  guikit::Range_Integer(Spin_Linear, 0, Max_Linear_Restraints);
  Load();
  Fill_Soft_Restraint_Pages(m, Tabs);
  guikit::Dialog_Select(Restraints_Dialog_Id);
}

void Restraints_Page::Load() {
  engine::run::Work_Arrays& a = A();
  if (m.Nre != 0 && Limits_Held()) {
    guikit::Put_Integer(Spin_Limits, m.Nre);
    Label_Rows(Grid_Limits, m.Nre);
    for (int i = 1; i <= m.Nre; ++i) {
      const int p = a.ILI(i);
      guikit::Grid_Put_Option(Grid_Limits, i, 1, Entry_Of(list->entries, list->Name_Of(p), list->one_phase));
      if (p >= 1 && p <= static_cast<int>(a.VLIM1.data.size())) {
        guikit::Grid_Put_Real(Grid_Limits, i, 2, a.VLIM1(p), "(f10.5)");
        guikit::Grid_Put_Real(Grid_Limits, i, 3, a.VLIM2(p), "(f10.5)");
      }
      guikit::Grid_Put_Real(Grid_Limits, i, 4, a.DVX(i), "(f10.5)");
      guikit::Grid_Put_Check(Grid_Limits, i, 5, a.JPOUT(i) != 0);
    }
    limit_rows = m.Nre;
  } else {
    Enable({Grid_Limits}, false);
  }
  linear_rows = std::min<int>(m.NLI, static_cast<int>(m.Restraints.size()));
  if (linear_rows == 0) {
    Enable({Grid_Linear}, false);
    return;
  }
  guikit::Put_Integer(Spin_Linear, linear_rows);
  Label_Rows(Grid_Linear, linear_rows);
  for (int i = 1; i <= linear_rows; ++i) {
    const engine::model::Linear_Restraint& r = m.Restraints[static_cast<std::size_t>(i - 1)];
    guikit::Grid_Put_Integer(Grid_Linear, i, 2, r.N);
    for (int k = r.N + 1; k <= 10; ++k) {
      guikit::Grid_Cell_State(Grid_Linear, i, 2 * k + 3, guikit::Field_State::Read_Only);
      guikit::Grid_Cell_State(Grid_Linear, i, 2 * k + 4, guikit::Field_State::Read_Only);
    }
  }
  Page_Records r = Take_Model(m);
  Load_Fields(m, Linear_Rows(list, Model_Terms(m)), r);
}

// A count changed: its grid follows, the rows added start at the blank
// entry and those the user has keep their parameters.
void Restraints_Page::Count_Changed(int field) {
  const bool limits = field == Spin_Limits;
  const int grid = limits ? Grid_Limits : Grid_Linear;
  const int c = static_cast<int>(guikit::Get_Integer(field));
  int& shown = limits ? limit_rows : linear_rows;
  Enable({grid}, c != 0);
  if (c != 0) {
    Label_Rows(grid, c);
    for (int r = shown + 1; r <= c; ++r) {
      if (limits) {
        guikit::Grid_Put_Option(grid, r, 1, 1);
      } else {
        for (int k = 1; k <= 10; ++k) guikit::Grid_Put_Option(grid, r, 2 * k + 4, 1);
      }
    }
  }
  shown = std::max(c, 0);
}

// Both pages are read whole before anything is stored; a row whose variable
// names no refined parameter is refused.
Store_Result Restraints_Page::Store() {
  struct Limit {
    int p;
    float low, high, step;
    int flag;
  };
  std::vector<Limit> new_limits;
  const int nre = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Limits), 0L, 100L));
  std::string failure;
  bool cells = true;
  const engine::run::Work_Arrays& held = A();
  guikit::Info_Error();
  for (int i = 1; i <= nre; ++i) {
    Limit l{};
    l.p = Number_Of_Entry(m, list->entries, guikit::Grid_Get_Option(Grid_Limits, i, 1));
    // The values a row still shows as they were put there keep their digits.
    if (i <= limit_rows && Limits_Held() && i <= m.Nre) {
      const int was = held.ILI(i);
      if (was >= 1 && was <= static_cast<int>(held.VLIM1.data.size())) {
        l.low = held.VLIM1(was);
        l.high = held.VLIM2(was);
      }
      l.step = held.DVX(i);
    }
    cells = Read_Shown_Real(Grid_Limits, i, 2, "(f10.5)", l.low) && cells;
    cells = Read_Shown_Real(Grid_Limits, i, 3, "(f10.5)", l.high) && cells;
    cells = Read_Shown_Real(Grid_Limits, i, 4, "(f10.5)", l.step) && cells;
    l.flag = guikit::Grid_Get_Check(Grid_Limits, i, 5) ? 1 : 0;
    if (l.p == 0 && failure.empty()) failure = "The range limit " + Relation_Row_Label(i) + " names no refined parameter";
    new_limits.push_back(l);
  }
  if (guikit::Info_Error() != guikit::Error_None || !cells) failure = "There are some fields undefined";
  const int nl = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Linear), 0L, long{Max_Linear_Restraints}));
  Page_Records copy = Take_Model(m);
  std::vector<engine::model::Linear_Restraint>& restraints = copy.model->Restraints;
  restraints.resize(static_cast<std::size_t>(nl));
  if (failure.empty()) {
    // The number of terms decides which cells of a row are read.
    std::vector<int> terms;
    guikit::Info_Error();
    for (int i = 1; i <= nl; ++i) {
      engine::model::Linear_Restraint& r = restraints[static_cast<std::size_t>(i - 1)];
      r.N = static_cast<int>(std::clamp(guikit::Grid_Get_Integer(Grid_Linear, i, 2), 0L, 10L));
      terms.push_back(r.N);
    }
    failure = guikit::Info_Error() != guikit::Error_None ? "There are some fields undefined"
                                                         : Store_Fields(Linear_Rows(list, terms), copy);
  }
  copy.model->NLI = nl;
  if (nre > 0 && !Limits_Held() && failure.empty()) failure = "The engine's work arrays hold no limits";
  // The distance, angle and moment pages of phase 1; an unreadable
  // distance or angle cell keeps the dialog open without a message.
  bool soft_ok = true;
  if (failure.empty() && m.Nph >= 1) soft_ok = Read_Soft_Restraints(m, copy.model->phase(1), failure);
  if (!failure.empty() || !soft_ok) {
    if (!failure.empty()) orbelin::messages::Info_Message_Box(failure);
    Store_Result stays;
    stays.stays = true;
    return stays;
  }
  Put_Back(m, std::move(copy));
  m.Nre = nre;
  engine::run::Work_Arrays& a = A();
  for (int i = 1; i <= nre; ++i) {
    const Limit& l = new_limits[static_cast<std::size_t>(i - 1)];
    if (i > static_cast<int>(a.ILI.data.size()) || l.p > static_cast<int>(a.VLIM1.data.size())) continue;
    a.ILI(i) = l.p;
    a.VLIM1(l.p) = l.low;
    a.VLIM2(l.p) = l.high;
    a.DVX(i) = l.step;
    a.JPOUT(i) = l.flag;
  }
  return Store_Result();
}

}  // namespace

void Restraints_Dialog(Editor& ed) {
  Restraints_Page pg{ed, ed.rc.Model};
  pg.Open();
  Page_Events page;
  page.dialog = Restraints_Dialog_Id;
  page.help_page = "dialog_restraints.htm";
  // A count changed, by its arrows or typed and left for another field (the
  // report then names the field that took the focus): its grid follows.
  page.changed = [&](const guikit::Event& e) {
    const int field = e.values[0];
    if (!Soft_Restraint_Count_Changed(field) && (field == Spin_Limits || field == Spin_Linear)) pg.Count_Changed(field);
    guikit::Dialog_Select(Restraints_Dialog_Id);
  };
  page.store = [&] { return pg.Store(); };
  Run_Page(ed, page);
  // The limits keep the names they had (a new one the name of its list).
  Restore_Parameter_Names(ed, pg.names_before);
  Free_Refined_Names();
}

Bindings Restraints_Fields(Editor& ed) {
  int npar = 0;
  const std::shared_ptr<const Variable_List> list = List_Variables(ed, npar);
  Free_Refined_Names();
  return Linear_Rows(list, Model_Terms(ed.rc.Model));
}

void Define_Restraints_Dialog() {
  Define({});
}

}  // namespace editor::dialogs
