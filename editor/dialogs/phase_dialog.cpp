/*
 * Runs the dialog that steps through a model's phases and edits the name, kind of calculation and
 * weight coefficient of the one shown. Phase_Dialog holds the phase number in its local p, 0 while
 * there is none, and passes it by reference to Phase_Button, which moves, adds, deletes or opens a
 * further page. Show_Phase fills the fields from the model and the store callback writes them back
 * through Phase_Bindings. Whether the coefficient is automatic has no flag of its own in the
 * model: a value of about zero means it is, and the radios are set from that.
 */
#include "editor/dialogs/phase_dialog.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/control/model_edit.h"
#include "engine/model/slots.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace phases;

// One entry of the calculation list with the Jbt value it stands for. The option number is the
// array position plus one, so reordering the table changes what a number means. Its length, 14, is
// repeated in Phase_Bindings, Calculation_Position and Calculation_Jbt and must change with it.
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

// Does nothing once the dialog is described, so it can be called again each time the dialog opens.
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
  // The six buttons side by side, each caption below its button; each of
  // the other two buttons with its note beside it.
  const auto beside = [&c] { c.back().same_row = true; };
  for (const auto& b : nav) {
    c.push_back(Control_Of(b.id, Control::Push_Button, b.tip));
    // `b` is a reference into nav, so its address equals nav for the first element alone. That one
    // starts the row and the rest are put beside it; the captions below work the same way.
    if (&b != nav) beside();
  }
  for (const auto& b : nav) {
    c.push_back(Control_Of(b.caption, Control::Label, b.text));
    if (&b != nav) beside();
  }
  c.push_back(Control_Of(Button_Contribution, Control::Push_Button, "Contribution to Patterns"));
  c.push_back(Control_Of(1284, Control::Label,
                         "Contribution to patterns, preferred orientation direction, reflection list, ..."));
  beside();
  c.push_back(Control_Of(Button_Symmetry, Control::Push_Button, "Symmetry"));
  c.push_back(Control_Of(1233, Control::Label, "Space Group symbol/number, symmetry operators, basis functions, etc"));
  beside();
  Add_Dialog_Buttons(d);
  Group_Radios(d, {Radio_Auto, Radio_User});
  guikit::Define_Dialog(d);
}

// The fields with the weight coefficient's radio as given: the coefficient
// is read only while "Provided by user" is chosen.
Bindings Phase_Bindings(bool by_user) {
  // The name is shown without trailing blanks and cut to 164 characters when kept, so of 200 typed
  // characters the first 164 remain.
  Bindings b = {
      {Field_Name, 0, 0, "", [](Page_Records& r) {
         Place p;
         p.text = &r.ph.Name;
         p.show_text = [](const std::string& t) { return std::string(orbelin::text::Trim_Right(t)); };
         p.keep_text = [](const std::string& typed) { return typed.substr(0, 164); };
         return p;
       }},
      Choice_Field(List_Calculation, Shown::Option,
                   [](Page_Records& r) {
                     // Calculation_Position turns the stored Jbt into a list entry and `take`
                     // turns the entry back: Jbt -2 shows entry 5, and choosing entry 8 gives Jbt
                     // 4. For an entry below 1, `take` hands back v, so a Jbt the table lacks is
                     // not replaced by 0.
                     Choice c;
                     c.value = &r.ph.Jbt;
                     c.entries = 14;
                     c.entry = Calculation_Position;
                     c.take = [](int e, int v) { return e >= 1 ? Calculation_Jbt(e) : v; };
                     return c;
                   }),
  };
  if (by_user) b.push_back(Real_Field(Field_ATZ, "(f8.2)", [](Page_Records& r) -> float& { return r.ph.ATZ; }));
  return Optional(std::move(b));
}

void Show_Phase(const engine::model::PCR_Model& m, int p, bool add) {
  // The limit is the number of slots, not Nph, because a slot can outlast its phase.
  if (p < 1 || p > static_cast<int>(m.Phases.size())) return;
  guikit::Dialog_Title("Phase Information: Phase " + std::to_string(p));
  Page_Records r = Take_Records(m, p, 0);
  Load_Fields(m, Phase_Fields(m, p), r);
  // An added phase may sit in a reused slot that still has its old Jbt, so the list is put on the
  // structural model. This changes the display; the model follows when the page is stored.
  if (add) guikit::Put_Option(List_Calculation, 1);
  // The limit is the one Phase_Fields uses, so radio and bindings agree: 0.0005 counts as
  // automatic, 0.01 as given by the user.
  const bool auto_atz = std::fabs(m.phase(p).ATZ) <= 0.001f;
  guikit::Put_Radio(auto_atz ? Radio_Auto : Radio_User);
  // In automatic mode the bindings leave the coefficient out, so without this the number of the
  // phase shown before would stay in the field.
  if (auto_atz) guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
  Enable({Field_ATZ}, !auto_atz);
}

// The fields of a phase, off while there is none.
const std::initializer_list<int> Whole_Fields = {Button_First, Button_Previous, Button_Delete, Button_Next,
                                                 Button_Last, Button_Contribution, Button_Symmetry, Field_Name,
                                                 List_Calculation};

// A lone phase with a lone pattern has to contribute to it. With more of either the choice is left
// as it is.
void Contribution_One(engine::model::PCR_Model& m) {
  if (m.Nph == 1 && m.NPATT == 1) m.phase_pattern(1, 1).Contribution = 1;
}

}  // namespace

// Decides by the stored coefficient, while the store callback decides by the radio, which the user
// may have switched since. The phase must have a slot, as it is read without a check here.
Bindings Phase_Fields(const engine::model::PCR_Model& m, int phase) {
  return Phase_Bindings(std::fabs(m.phase(phase).ATZ) > 0.001f);
}

// Gives 1 to 14, or 0 for a value not in the table: Jbt 0 is entry 1, Jbt 15 is entry 12.
int Calculation_Position(int jbt) {
  for (int k = 0; k < 14; ++k)
    if (Calculations[k].jbt == jbt) return k + 1;
  return 0;
}

// The inverse of Calculation_Position for 1 to 14. Any other position gives 0, which is also the
// Jbt of entry 1, so a caller that must tell "nothing chosen" apart has to test the position
// first, as `take` does.
int Calculation_Jbt(int position) {
  if (position < 1 || position > 14) return 0;
  return Calculations[position - 1].jbt;
}

bool Add_Phase(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (m.Nph >= Editor_Max_Phases) return false;
  // A slot left by removing the only phase is used again with its contents. A new one is appended
  // when the slots are all taken.
  if (static_cast<int>(m.Phases.size()) <= m.Nph) {
    if (!engine::control::Append_Phase(ed.rc)) return false;
  }
  ++m.Nph;
  return true;
}

void Remove_Phase(Editor& ed, int p) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (p < 1 || p > m.Nph) return;
  if (m.Nph == 1) {
    m.Nph = 0;  // the only phase: its slot stays for a later Add
    return;
  }
  // The engine removes the slot and the count is lowered here, provided it reports success.
  if (engine::control::Delete_Phase(ed.rc, p)) --m.Nph;
}

void Delete_Shown(Editor& ed, int& p) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (p < 1) return;
  // Has to be worked out before the removal, which lowers Nph. Deleting 3 of 3 then shows 2,
  // deleting 2 of 3 stays at 2 with the former phase 3, and deleting 1 of 1 gives p = 0.
  const bool last = p == m.Nph;
  Remove_Phase(ed, p);
  if (last) p = m.Nph;
  if (p >= 1) Show_Phase(m, p, false);
  if (p == 0) {
    Enable(Whole_Fields, false);
  } else if (p == 1 && m.Nph == 1) {
    // Phase 1 with others after it matches no branch, as its buttons are already right: First and
    // Previous off, Next and Last on.
    Enable({Button_First, Button_Previous, Button_Next, Button_Last}, false);
    Enable({Button_Delete}, true);
  } else if (p > 1 && p < m.Nph) {
    Enable({Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last}, true);
  } else if (p > 1 && p == m.Nph) {
    Enable({Button_Next, Button_Last}, false);
    Enable({Button_First, Button_Previous, Button_Delete}, true);
  }
}

// The buttons that move through the phases, add and delete one, and open
// the pages of the phase shown.
void Phase_Button(Editor& ed, int button, int& p) {
  engine::model::PCR_Model& m = ed.rc.Model;
  switch (button) {
    case Button_First:
    case Button_Previous:
    case Button_Next:
    case Button_Last: {
      // Without phases, Next would compute min(p + 1, 0) and Last would take 0, neither of which
      // names a phase.
      if (m.Nph < 1) break;
      if (button == Button_First) p = 1;
      if (button == Button_Previous) p = std::max(p - 1, 1);
      if (button == Button_Next) p = std::min(p + 1, m.Nph);
      if (button == Button_Last) p = m.Nph;
      Show_Phase(m, p, false);
      Enable({Button_First, Button_Previous}, p > 1);
      Enable({Button_Next, Button_Last}, p < m.Nph);
      Enable({Button_Delete}, true);
      break;
    }
    case Button_Add:
      // A phase is added after the last, whatever phase is shown.
      if (!Add_Phase(ed)) break;
      p = m.Nph;
      Show_Phase(m, p, true);
      Enable({Button_First, Button_Previous}, p > 1);
      Enable({Button_Delete}, true);
      Enable({Button_Next, Button_Last}, false);
      // The first phase of an empty model turns on again what Whole_Fields had turned off.
      // Contribution also needs a pattern to contribute to.
      if (m.Nph == 1) Enable({Button_Symmetry, Field_Name, List_Calculation}, true);
      if (m.Nph == 1 && m.NPATT > 0) Enable({Button_Contribution}, true);
      break;
    case Button_Delete: Delete_Shown(ed, p); break;
    case Button_Symmetry:
      // The page is given the Jbt of the entry chosen in the list at this moment, which may not be
      // stored in the model yet.
      if (ed.Commands.Phase_Symmetry_Dialog && p >= 1)
        ed.Commands.Phase_Symmetry_Dialog(ed, p, Calculation_Jbt(guikit::Get_Option(List_Calculation)));
      guikit::Dialog_Select(Phase_Dialog_Id);
      break;
    case Button_Contribution:
      if (ed.Commands.Pattern_Contribution_Dialog && p >= 1) ed.Commands.Pattern_Contribution_Dialog(ed, p);
      guikit::Dialog_Select(Phase_Dialog_Id);
      break;
    default: break;
  }
}

void Phase_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Define();
  guikit::Dialog_Load(Phase_Dialog_Id);
  for (int caption = 1242; caption <= 1247; ++caption) guikit::Field_Colour(caption, guikit::Rgb(0, 0, 128), -1);
  int p = 0;
  if (m.Nph <= 0) {
    Enable(Whole_Fields, false);
    guikit::Put_Radio(Radio_User);
    guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
  } else {
    p = 1;
    Show_Phase(m, p, false);
    Enable({Button_First, Button_Previous}, false);
    if (m.Nph == 1) Enable({Button_Next, Button_Last}, false);
  }
  // Stands after the branches above so that it holds with or without phases.
  if (m.NPATT <= 0) Enable({Button_Contribution}, false);
  // Done on opening, so a contribution page opened from here already finds the value, and again on
  // storing, because adding or deleting may have brought the model to one phase in the meantime.
  Contribution_One(m);
  Page_Events page;
  page.dialog = Phase_Dialog_Id;
  page.help_page = "dialog_phases.htm";
  page.changed = [&](const guikit::Event& e) {
    // Other controls report changes here too; just the two radios affect the coefficient.
    if (e.values[0] != Radio_Auto && e.values[0] != Radio_User) return;
    if (guikit::Get_Radio(Radio_Auto) == 1) {
      guikit::Put_Real(Field_ATZ, 0.0, "(f8.2)");
      Enable({Field_ATZ}, false);
    } else {
      Enable({Field_ATZ}, true);
      // The number comes from the model, so a value typed but not stored is lost by switching to
      // automatic and back.
      if (p >= 1) guikit::Put_Real(Field_ATZ, m.phase(p).ATZ, "(f8.2)");
    }
  };
  page.button = [&](int button) { Phase_Button(ed, button, p); };
  page.store = [&]() -> Store_Result {
    if (p >= 1) {
      // With "Calculated automatically" chosen the coefficient field is not read and 0 is stored
      // in its place. Show_Phase later recognises that 0 as automatic, whatever coefficient the
      // phase had before.
      const bool by_user = guikit::Get_Radio(Radio_Auto) != 1;
      const Store_Result result = Store_Page(m, p, 0, Phase_Bindings(by_user), [by_user](Page_Records& copy) {
        if (!by_user) copy.ph.ATZ = 0.0f;
        return Store_Result();
      });
      // A page that could not be stored ends here with its result, before the contribution is
      // touched.
      if (!result.Stored()) return result;
    }
    Contribution_One(m);
    return Store_Result();
  };
  Run_Page(ed, page);
}

void Define_Phase_Dialog() {
  Define();
}

}  // namespace editor::dialogs
