#include "editor/dialogs/restraints_dialog.h"

#include <cmath>
#include <cstdio>

#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/dialogs/soft_restraints.h"
#include "editor/editor_main.h"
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

enum : int {
  Tabs = 1508,
  Page_Limits = 294,
  Page_Linear = 296,
  Spin_Limits = 1214,
  Grid_Limits = 1215,
  Spin_Linear = 1371,
  Grid_Linear = 1427,
};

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
  limits.columns = {Col("Variable", Column_Kind::Drop_Down, 20, {}, variables),
                    Col("Low Limit", Column_Kind::Real, 10, "(f10.5)"), Col("High Limit", Column_Kind::Real, 10, "(f10.5)"),
                    Col("Step", Column_Kind::Real, 10, "(f10.5)"), Col("BP", Column_Kind::Check, 3)};
  d.controls.push_back(limits);
  d.controls.push_back(Control_Of(1012, Control::Label, "Number of linear restrains:", Page_Linear));
  d.controls.push_back(Spin_Of(Spin_Linear, "", 0, Max_Linear_Restraints, Page_Linear));
  guikit::Control_Spec linear = Control_Of(Grid_Linear, Control::Grid, "", Page_Linear);
  linear.columns = {Col("Name", Column_Kind::Text, 20), Col("N. Coeff", Column_Kind::Integer, 4, "(I3)"),
                    Col("Value", Column_Kind::Real, 10, "(f10.5)"), Col("Sigma", Column_Kind::Real, 10, "(f10.5)")};
  for (int k = 1; k <= 10; ++k) {
    linear.columns.push_back(Col("Coeff " + std::to_string(k), Column_Kind::Real, 10, "(f10.5)"));
    linear.columns.push_back(Col("Variable " + std::to_string(k), Column_Kind::Drop_Down, 20, {}, variables));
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
int Number_Of_Entry(engine::run::PCR_Model& m, const std::vector<std::string>& variables, int entry) {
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

void Restraints_Dialog(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  engine::run::Work_Arrays& a = ed.rc.Arrays;
  const int npar = Refresh_Parameter_Numbers(ed, true);
  std::vector<std::string> variables{std::string(20, ' ')};
  Free_Refined_Names();
  for (const char* key : {"glb", "xl", "par", "nvk"}) {
    Build_Refined_Names(m, key);
  }
  for (Code_Kind k : {Code_Kind::Pattern, Code_Kind::Atom, Code_Kind::Phase, Code_Kind::Vector}) {
    const Refined_Name_List& l = Refined_Names(k);
    for (int i = 0; i < l.count && i < static_cast<int>(l.names.size()); ++i) variables.push_back(l.names[static_cast<std::size_t>(i)]);
  }
  const bool one_phase = m.Nph == 1;
  auto name_of = [&](int p) -> std::string {
    if (!a.NAMPAR.allocated || p < 1 || p > std::min<int>(npar, static_cast<int>(a.NAMPAR.data.size()))) return {};
    return std::string(Trim(a.NAMPAR(p)));
  };
  auto limits_ok = [&]() { return a.ILI.allocated && a.VLIM1.allocated && a.VLIM2.allocated && a.DVX.allocated && a.JPOUT.allocated; };
  Define(variables);
  guikit::Dialog_Load(Restraints_Dialog_Id);
  const int yellow = guikit::Rgb(255, 255, 0);
  guikit::Field_Colour(Spin_Limits, -1, yellow);
  guikit::Range_Integer(Spin_Limits, 0, 100);
  guikit::Field_Colour(Spin_Linear, -1, yellow);
  guikit::Range_Integer(Spin_Linear, 0, Max_Linear_Restraints);
  if (m.Nre != 0 && limits_ok()) {
    guikit::Put_Integer(Spin_Limits, m.Nre);
    Label_Rows(Grid_Limits, m.Nre);
    for (int i = 1; i <= m.Nre; ++i) {
      const int p = a.ILI(i);
      guikit::Grid_Put_Option(Grid_Limits, i, 1, Entry_Of(variables, name_of(p), one_phase));
      if (p >= 1 && p <= static_cast<int>(a.VLIM1.data.size())) {
        guikit::Grid_Put_Real(Grid_Limits, i, 2, a.VLIM1(p), "(f10.5)");
        guikit::Grid_Put_Real(Grid_Limits, i, 3, a.VLIM2(p), "(f10.5)");
      }
      guikit::Grid_Put_Real(Grid_Limits, i, 4, a.DVX(i), "(f10.5)");
      guikit::Grid_Put_Check(Grid_Limits, i, 5, a.JPOUT(i) != 0);
    }
  } else {
    Enable({Grid_Limits}, false);
  }
  const int nli = std::min<int>(m.NLI, static_cast<int>(m.Restraints.size()));
  if (nli != 0) {
    guikit::Put_Integer(Spin_Linear, nli);
    Label_Rows(Grid_Linear, nli);
    for (int i = 1; i <= nli; ++i) {
      const engine::run::Linear_Restraint& r = m.Restraints[static_cast<std::size_t>(i - 1)];
      guikit::Grid_Put_Text(Grid_Linear, i, 1, Trim(r.Id));
      guikit::Grid_Put_Integer(Grid_Linear, i, 2, r.N);
      guikit::Grid_Put_Real(Grid_Linear, i, 3, r.Value, "(f10.5)");
      guikit::Grid_Put_Real(Grid_Linear, i, 4, r.Sigma, "(f10.5)");
      for (int k = 1; k <= 10; ++k) {
        if (k > r.N) {
          guikit::Grid_Cell_State(Grid_Linear, i, 2 * k + 3, guikit::Field_State::Read_Only);
          guikit::Grid_Cell_State(Grid_Linear, i, 2 * k + 4, guikit::Field_State::Read_Only);
          continue;
        }
        guikit::Grid_Put_Real(Grid_Linear, i, 2 * k + 3, r.Coeff[static_cast<std::size_t>(k - 1)], "(f10.5)");
        guikit::Grid_Put_Option(Grid_Linear, i, 2 * k + 4,
                                Entry_Of(variables, name_of(r.Param[static_cast<std::size_t>(k - 1)]), one_phase));
      }
    }
  } else {
    Enable({Grid_Linear}, false);
  }
  Fill_Soft_Restraint_Pages(m, Tabs);
  // The rows of the two grids that hold what the user has or was shown.
  int limit_rows = m.Nre != 0 && limits_ok() ? m.Nre : 0, linear_rows = nli;
  guikit::Dialog_Select(Restraints_Dialog_Id);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Restraints_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed && e.values[0] == e.values[1]) {
      if (!Soft_Restraint_Count_Changed(e.values[0]) && (e.values[0] == Spin_Limits || e.values[0] == Spin_Linear)) {
        const bool limits = e.values[0] == Spin_Limits;
        const int grid = limits ? Grid_Limits : Grid_Linear;
        const int c = static_cast<int>(guikit::Get_Integer(e.values[0]));
        int& shown = limits ? limit_rows : linear_rows;
        Enable({grid}, c != 0);
        if (c != 0) {
          Label_Rows(grid, c);
          // The rows added start at the blank entry; those the user has keep
          // their parameters.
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
      guikit::Dialog_Select(Restraints_Dialog_Id);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    if (e.values[0] == 9) {
      Show_Help_Page(ed, "dialog_restraints.htm");
      continue;
    }
    if (e.values[0] == 2) break;
    if (e.values[0] != 1) continue;
    // Both pages are read whole before anything is stored; a row whose
    // variable names no refined parameter is refused.
    struct Limit {
      int p;
      float low, high, step;
      int flag;
    };
    std::vector<Limit> new_limits;
    const int nre = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Limits), 0L, 100L));
    std::string failure;
    guikit::Info_Error();
    for (int i = 1; i <= nre; ++i) {
      Limit l{};
      l.p = Number_Of_Entry(m, variables, guikit::Grid_Get_Option(Grid_Limits, i, 1));
      l.low = static_cast<float>(guikit::Grid_Get_Real(Grid_Limits, i, 2));
      l.high = static_cast<float>(guikit::Grid_Get_Real(Grid_Limits, i, 3));
      l.step = static_cast<float>(guikit::Grid_Get_Real(Grid_Limits, i, 4));
      l.flag = guikit::Grid_Get_Check(Grid_Limits, i, 5) ? 1 : 0;
      if (l.p == 0 && failure.empty()) failure = "The range limit " + Relation_Row_Label(i) + " names no refined parameter";
      new_limits.push_back(l);
    }
    if (guikit::Info_Error() != guikit::Error_None) failure = "There are some fields undefined";
    std::vector<engine::run::Linear_Restraint> restraints;
    const int nl = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Linear), 0L, long{Max_Linear_Restraints}));
    if (failure.empty()) {
      guikit::Info_Error();
      for (int i = 1; i <= nl; ++i) {
        engine::run::Linear_Restraint r = i <= static_cast<int>(m.Restraints.size()) ? m.Restraints[static_cast<std::size_t>(i - 1)]
                                                                                   : engine::run::Linear_Restraint{};
        r.Id = std::string(Trim(guikit::Grid_Get_Text(Grid_Linear, i, 1))).substr(0, 8);
        r.N = static_cast<int>(std::clamp(guikit::Grid_Get_Integer(Grid_Linear, i, 2), 0L, 10L));
        r.Value = static_cast<float>(guikit::Grid_Get_Real(Grid_Linear, i, 3));
        r.Sigma = static_cast<float>(guikit::Grid_Get_Real(Grid_Linear, i, 4));
        for (int k = 1; k <= r.N; ++k) {
          r.Coeff[static_cast<std::size_t>(k - 1)] = static_cast<float>(guikit::Grid_Get_Real(Grid_Linear, i, 2 * k + 3));
          r.Param[static_cast<std::size_t>(k - 1)] = Number_Of_Entry(m, variables, guikit::Grid_Get_Option(Grid_Linear, i, 2 * k + 4));
        }
        restraints.push_back(r);
      }
      if (guikit::Info_Error() != guikit::Error_None) failure = "There are some fields undefined";
    }
    if (nre > 0 && !limits_ok() && failure.empty()) failure = "The engine's work arrays hold no limits";
    // The distance, angle and moment pages of phase 1; an unreadable
    // distance or angle cell keeps the dialog open without a message.
    engine::run::Phase_Record first = m.Nph >= 1 ? m.phase(1) : engine::run::Phase_Record{};
    bool soft_ok = true;
    if (failure.empty()) soft_ok = Read_Soft_Restraints(m, first, failure);
    if (!failure.empty() || !soft_ok) {
      if (!failure.empty()) orbelin::messages::Info_Message_Box(failure);
      guikit::Dialog_Select(Restraints_Dialog_Id);
      continue;
    }
    if (m.Nph >= 1) m.phase(1) = std::move(first);
    m.Nre = nre;
    for (int i = 1; i <= nre; ++i) {
      const Limit& l = new_limits[static_cast<std::size_t>(i - 1)];
      if (i > static_cast<int>(a.ILI.data.size()) || l.p > static_cast<int>(a.VLIM1.data.size())) continue;
      a.ILI(i) = l.p;
      a.VLIM1(l.p) = l.low;
      a.VLIM2(l.p) = l.high;
      a.DVX(i) = l.step;
      a.JPOUT(i) = l.flag;
    }
    m.NLI = nl;
    m.Restraints = std::move(restraints);
    break;
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Restraints_Dialog_Id);
  Free_Refined_Names();
}

void Define_Restraints_Dialog() {
  Define({});
}

}  // namespace editor::dialogs
