#include "editor/dialogs/phase_dialog.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/control/model_edit.h"
#include "engine/run/slots.h"
#include "engine/run/table_schema.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

enum : int {
  Field_Name = 1239,
  List_Calculation = 1270,
  Radio_Auto = 1205,
  Radio_User = 1206,
  Field_ATZ = 1268,
  Button_First = 1136,
  Button_Previous = 1137,
  Button_Add = 1138,
  Button_Delete = 1139,
  Button_Next = 1140,
  Button_Last = 1141,
  Button_Contribution = 1283,
  Button_Symmetry = 1232,
};

struct Calculation {
  const char* text;
  int jbt;
};
// The thirteen kinds of the list, and the symmetry-mode phases after them.
constexpr Calculation Calculations[14] = {
    {"Structural Model (Rietveld Method)", 0},
    {"Magnetic Phase (Rietveld Method)", 1},
    {"Magnetic Phase with magnetic moments in spherical mode (Rietveld Method)", -1},
    {"Profile Matching with constant scale factor", 2},
    {"Profile Matching with constant scale factor using CODFILn.HKL external file", -2},
    {"Profile Matching with constant relative intensities", 3},
    {"Profile Matching with constant relative intensities using CODFILn.HKL external file", -3},
    {"Intensities of nuclear reflections are calculated using Rigid Body", 4},
    {"Intensities of magnetic reflections are calculated using conical magnetic structures in real space", 5},
    {"Nuclear and Magnetic phase", 10},
    {"Nuclear and Magnetic phase using spherical components", -10},
    {"Commensurate modulated crystal structure", 15},
    {"Commensurate modulated structure with spherical components for magnetic contribution", -15},
    {"Structure described by symmetry-mode amplitudes of a parent structure", 6},
};

void Define() {
  if (guikit::Dialog_Description(Phase_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Phase_Dialog_Id;
  d.title = "Phases Information";
  auto& c = d.controls;
  c.push_back(Control_Of(1240, Control::Group, "General Information on Phases"));
  c.push_back(Control_Of(Field_Name, Control::Text, "Name of Phase :", 1240));
  std::vector<std::string> items;
  for (const Calculation& k : Calculations) items.push_back(k.text);
  c.push_back(List_Of(List_Calculation, "Calculation:", items, 1240));
  c.push_back(Control_Of(Radio_Auto, Control::Radio, "Calculated automatically", 1240));
  c.push_back(Control_Of(Radio_User, Control::Radio, "Provided by user", 1240));
  c.push_back(Real_Of(Field_ATZ, "Coefficient to calculate the weight percentage of the Phase:", "(f8.2)", 0, 1e15,
                      1240));
  const struct {
    int id, caption;
    const char* tip;
    const char* text;
  } nav[] = {{Button_First, 1242, "First Phase", "Initial"},  {Button_Previous, 1243, "Previous Phase", "Previous"},
             {Button_Add, 1244, "Add Phase", "Add"},          {Button_Delete, 1245, "Delete Phase", "Del"},
             {Button_Next, 1246, "Next Phase", "Next"},       {Button_Last, 1247, "Last Phase", "Last"}};
  for (const auto& b : nav) {
    c.push_back(Control_Of(b.id, Control::Push_Button, b.tip));
    c.push_back(Control_Of(b.caption, Control::Label, b.text));
  }
  c.push_back(Control_Of(Button_Contribution, Control::Push_Button, "Contribution to Patterns"));
  c.push_back(Control_Of(1284, Control::Label,
                         "Contribution to patterns, preferred orientation direction, reflection list, ..."));
  c.push_back(Control_Of(Button_Symmetry, Control::Push_Button, "Symmetry"));
  c.push_back(Control_Of(1233, Control::Label, "Space Group symbol/number, symmetry operators, basis functions, etc"));
  Add_Dialog_Buttons(d);
  Group_Radios(d, {Radio_Auto, Radio_User});
  guikit::Define_Dialog(d);
}

void Show_Phase(const engine::run::PCR_Model& m, int p, bool add) {
  if (p < 1 || p > static_cast<int>(m.Phases.size())) return;
  const engine::run::Phase_Record& ph = m.phase(p);
  guikit::Dialog_Title("Phase Information: Phase " + std::to_string(p));
  guikit::Put_Text(Field_Name, orbelin::text::Trim_Right(ph.Name));
  const int position = add ? 1 : Calculation_Position(ph.Jbt);
  if (position > 0) guikit::Put_Option(List_Calculation, position);
  if (std::fabs(ph.ATZ) <= 0.001f) {
    guikit::Put_Radio(Radio_Auto);
    guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
    Enable({Field_ATZ}, false);
  } else {
    guikit::Put_Radio(Radio_User);
    guikit::Put_Real(Field_ATZ, ph.ATZ, "(f8.2)");
    Enable({Field_ATZ}, true);
  }
}

void Contribution_One(engine::run::PCR_Model& m) {
  if (m.Nph == 1 && m.NPATT == 1) m.phase_pattern(1, 1).Contribution = 1;
}

}  // namespace

int Calculation_Position(int jbt) {
  for (int k = 0; k < 14; ++k)
    if (Calculations[k].jbt == jbt) return k + 1;
  return 0;
}

int Calculation_Jbt(int position) {
  if (position < 1 || position > 14) return 0;
  return Calculations[position - 1].jbt;
}

bool Add_Phase(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (m.Nph >= Editor_Max_Phases) return false;
  if (static_cast<int>(m.Phases.size()) <= m.Nph) {
    const engine::run::Slot_Edit e{engine::run::Slot_Edit::Kind::Append, m.Nph, 0, 1};
    if (!engine::run::Apply_Slot_Edit(ed.rc, engine::run::Table_Axis::Phase, e,
                                      engine::run::Edit_Scope::Model_Tables))
      return false;
    // The defaults of a phase of a reset model.
    engine::run::Phase_Record& ph = m.phase(m.Nph + 1);
    ph.Max_Amplitude = 2.0f;
    ph.BV_Max_Dist = 2.5f;
    ph.Further_Slot_End = engine::run::Slot_Number(engine::run::Phase_Slot::Further) - 1;
    ph.Reflection_Files.assign(m.Patterns.size(), std::string());
  }
  ++m.Nph;
  return true;
}

void Remove_Phase(Editor& ed, int p) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (p < 1 || p > m.Nph) return;
  if (m.Nph == 1) {
    m.Nph = 0;  // the only phase: its slot stays for a later Add
    return;
  }
  if (engine::control::Delete_Phase(ed.rc, p)) --m.Nph;
}

void Phase_Dialog(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  Define();
  guikit::Dialog_Load(Phase_Dialog_Id);
  for (int caption = 1242; caption <= 1247; ++caption) guikit::Field_Colour(caption, guikit::Rgb(0, 0, 128), -1);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  const std::initializer_list<int> whole = {Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last,
                      Button_Contribution, Button_Symmetry, Field_Name, List_Calculation};
  int p = 0;
  if (m.Nph <= 0) {
    Enable(whole, false);
    guikit::Put_Radio(Radio_User);
    guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
  } else {
    p = 1;
    Show_Phase(m, p, false);
    Enable({Button_First, Button_Previous}, false);
    if (m.Nph == 1) Enable({Button_Next, Button_Last}, false);
  }
  if (m.NPATT <= 0) Enable({Button_Contribution}, false);
  Contribution_One(m);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Phase_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Radio_Auto || e.values[0] == Radio_User) {
        if (guikit::Get_Radio(Radio_Auto) == 1) {
          guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
          Enable({Field_ATZ}, false);
        } else {
          Enable({Field_ATZ}, true);
          if (p >= 1) guikit::Put_Real(Field_ATZ, m.phase(p).ATZ, "(f8.2)");
        }
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_First:
      case Button_Previous:
      case Button_Next:
      case Button_Last: {
        if (m.Nph < 1) break;
        const int b = e.values[0];
        if (b == Button_First) p = 1;
        if (b == Button_Previous) p = std::max(p - 1, 1);
        if (b == Button_Next) p = std::min(p + 1, m.Nph);
        if (b == Button_Last) p = m.Nph;
        Show_Phase(m, p, false);
        Enable({Button_First, Button_Previous}, p > 1);
        Enable({Button_Next, Button_Last}, p < m.Nph);
        Enable({Button_Delete}, true);
        break;
      }
      case Button_Add: {
        // A phase is added after the last, whatever phase is shown.
        if (!Add_Phase(ed)) break;
        p = m.Nph;
        Show_Phase(m, p, true);
        Enable({Button_First, Button_Previous}, p > 1);
        Enable({Button_Delete}, true);
        Enable({Button_Next, Button_Last}, false);
        if (m.Nph == 1) Enable({Button_Symmetry, Field_Name, List_Calculation}, true);
        if (m.Nph == 1 && m.NPATT > 0) Enable({Button_Contribution}, true);
        break;
      }
      case Button_Delete: {
        if (p < 1) break;
        const bool last = p == m.Nph;
        Remove_Phase(ed, p);
        if (last) p = m.Nph;
        if (p >= 1) Show_Phase(m, p, false);
        if (p == 0) {
          Enable(whole, false);
        } else if (p == 1 && m.Nph == 1) {
          Enable({Button_First, Button_Previous, Button_Next, Button_Last}, false);
          Enable({Button_Delete}, true);
        } else if (p > 1 && p < m.Nph) {
          Enable({Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last}, true);
        } else if (p > 1 && p == m.Nph) {
          Enable({Button_Next, Button_Last}, false);
          Enable({Button_First, Button_Previous, Button_Delete}, true);
        }
        break;
      }
      case Button_Symmetry:
        if (ed.Commands.Phase_Symmetry_Dialog && p >= 1)
          ed.Commands.Phase_Symmetry_Dialog(ed, p, Calculation_Jbt(guikit::Get_Option(List_Calculation)));
        guikit::Dialog_Select(Phase_Dialog_Id);
        break;
      case Button_Contribution:
        if (ed.Commands.Pattern_Contribution_Dialog && p >= 1) ed.Commands.Pattern_Contribution_Dialog(ed, p);
        guikit::Dialog_Select(Phase_Dialog_Id);
        break;
      case 9: Show_Help_Page(ed, "dialog_phases.htm"); break;
      case 1:
        if (p >= 1) {
          engine::run::Phase_Record& ph = m.phase(p);
          ph.Name = guikit::Get_Text(Field_Name).substr(0, 164);
          const int position = guikit::Get_Option(List_Calculation);
          if (position >= 1) ph.Jbt = Calculation_Jbt(position);
          if (guikit::Get_Radio(Radio_Auto) == 1)
            ph.ATZ = 0.0f;
          else if (const auto v = Read_Real(Field_ATZ))
            ph.ATZ = static_cast<float>(*v);
        }
        Contribution_One(m);
        open = false;
        break;
      case 2: open = false; break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Phase_Dialog_Id);
}

void Define_Phase_Dialog() {
  Define();
}

}  // namespace editor::dialogs
