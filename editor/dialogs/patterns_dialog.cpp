/*
 * Runs the dialog that steps through a model's patterns, showing one at a time with its weight.
 * Patterns_Dialog holds the number of the pattern shown in its local `current`, 0 while there is
 * none, and the button and store callbacks share it by reference. Moving, adding and deleting
 * write the weight field to the model before `current` or the count changes, since the field still
 * belongs to the old pattern. Add_Pattern and Remove_Pattern touch the model alone; Add_Shown and
 * Delete_Shown wrap them and bring label, weight and buttons up to date.
 */
#include "editor/dialogs/patterns_dialog.h"

#include <cstdio>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/control/model.h"
#include "engine/control/model_edit.h"
#include "engine/model/flag_codes.h"
#include "guikit/dialogs.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace patterns;
// Switched as a set by Page_Buttons_State. A new page button needs an entry here as well as a
// control in Define and a case in the button callback.
constexpr int Page_Buttons[] = {Button_Data, Button_Background, Button_Excluded, Button_Geometry,
                                Button_Scattering};

// Returns at once when the dialog is already described, so both Define_Patterns_Dialog and
// Patterns_Dialog may call it in either order.
void Define() {
  if (guikit::Dialog_Description(Patterns_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Patterns_Dialog_Id;
  d.title = "Patterns Information";
  // The pointer returned leads into d.controls and holds until the next add, which may move the
  // vector's storage.
  auto add = [&d](int id, Control kind, std::string label, int container = 0, bool same_row = false) {
    guikit::Control_Spec c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    c.container = container;
    c.same_row = same_row;
    d.controls.push_back(c);
    return &d.controls.back();
  };
  // The pattern shown with its weight, the buttons that move between
  // patterns in one row with their captions under them, and the pattern's
  // pages in a row of their own.
  constexpr int Group_Pattern = 2101, Group_Pages = 2102;
  add(Group_Pattern, Control::Group, "Patterns");
  add(Label_Pattern, Control::Label, "Pattern:", Group_Pattern);
  // The format and limits have to be set through w before the next control is added.
  guikit::Control_Spec* w = add(Field_Weight, Control::Real, "Weight:", Group_Pattern, true);
  w->format = "(f6.4)";
  w->minimum = 0.0;
  w->maximum = 1.0;
  // The caption ids run without a gap from 1142 to 1147; Patterns_Dialog colours them by that
  // range, so a button added here must keep to it or widen the loop there.
  const struct {
    int id, caption;
    const char* tip;
    const char* text;
  } nav[] = {{Button_First, 1142, "First Pattern", "Initial"},  {Button_Previous, 1143, "Previous Pattern", "Previous"},
             {Button_Add, 1144, "Add Pattern", "Add"},          {Button_Delete, 1145, "Delete Pattern", "Del"},
             {Button_Next, 1146, "Next Pattern", "Next"},       {Button_Last, 1147, "Last Pattern", "Last"}};
  bool first = true;
  // The first button starts a new row and the other five join it. The second loop does the same
  // for the captions, which is why `first` is set again in between.
  for (const auto& b : nav) {
    add(b.id, Control::Push_Button, b.tip, Group_Pattern, !first);
    first = false;
  }
  first = true;
  for (const auto& b : nav) {
    add(b.caption, Control::Label, b.text, Group_Pattern, !first);
    first = false;
  }
  add(Group_Pages, Control::Group, "Pattern pages");
  add(Button_Data, Control::Push_Button, "Data file/Peak shape", Group_Pages);
  add(Button_Background, Control::Push_Button, "Background Type", Group_Pages, true);
  add(Button_Excluded, Control::Push_Button, "Excluded Regions", Group_Pages, true);
  add(Button_Geometry, Control::Push_Button, "Geometry/IRF", Group_Pages, true);
  add(Button_Scattering, Control::Push_Button, "User Scatt. Factors", Group_Pages, true);
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}


void Show_Label(int current, int npatt) {
  guikit::Put_Text(Label_Pattern, "Pattern: " + std::to_string(current) + "/" + std::to_string(npatt));
}

// The weight of the pattern shown is stored when the user moves to another
// pattern (a weight that does not read is dropped then) and on OK.
void Store_Weight(engine::model::PCR_Model& m, int current) {
  // The field is off for the one pattern of a file in the single-pattern form, and there is then
  // no weight to take from it.
  if (current < 1 || current > m.NPATT || !Enabled(Field_Weight)) return;
  Store_Page(m, 0, current, Patterns_Fields(m, current));
}

// The 0 given to Take_Records stands in the place of the phase: this dialog works on a pattern
// record alone.
void Show_Weight(const engine::model::PCR_Model& m, int current) {
  if (current < 1 || current > m.NPATT) return;
  Page_Records r = Take_Records(m, 0, current);
  Load_Fields(m, Patterns_Fields(m, current), r);
}

// The page buttons on or off; on, the background and the excluded regions
// only for a powder profile shown (pattern `current`).
void Page_Buttons_State(const engine::model::PCR_Model& m, bool on, int current) {
  // The order matters: all five go on first, then the second call narrows two of them by the kind
  // of profile. With `on` false, `current` is not looked at.
  for (int b : Page_Buttons) Enable({b}, on);
  if (on) Enable({Button_Background, Button_Excluded}, Powder_Profile(m, current));
}

// The navigation buttons: the weight shown is stored, the pattern chosen
// shown.
void Move_To(engine::model::PCR_Model& m, int b, int& current) {
  // Must come before `current` changes, or the weight typed for the old pattern would go to the
  // new one.
  Store_Weight(m, current);
  if (b == Button_First) current = 1;
  // Previous and Next stop at the ends: from 1 of 3 Previous stays at 1, and from 3 of 3 Next
  // stays at 3.
  if (b == Button_Previous) current = std::max(1, current - 1);
  if (b == Button_Next) current = std::min(m.NPATT, current + 1);
  if (b == Button_Last) current = m.NPATT;
  Enable({Button_First, Button_Previous}, current > 1);
  Enable({Button_Next, Button_Last}, current < m.NPATT);
  Enable({Button_Delete}, true);
  Show_Label(current, m.NPATT);
  Show_Weight(m, current);
  Page_Buttons_State(m, true, current);
}

void Add_Shown(Editor& ed, int& current) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Store_Weight(m, current);
  // When no pattern can be added the dialog stays on the same pattern, whose weight has been
  // stored by then.
  if (!Add_Pattern(ed)) return;
  current = m.NPATT;
  // The field may have been off until now, either because there was no pattern or because the only
  // one was in the single-pattern form.
  Enable({Field_Weight}, true);
  Show_Label(current, m.NPATT);
  Show_Weight(m, current);
  Enable({Button_First, Button_Previous}, m.NPATT > 1);
  Enable({Button_Delete}, true);
  Enable({Button_Next, Button_Last}, false);
  Page_Buttons_State(m, true, current);
}

void Delete_Shown(Editor& ed, int& current) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (current < 1) return;
  // Goes to the pattern about to be removed. With weights 0.1, 0.2 and 0.3 and 0.5 typed for
  // pattern 2, the 0.5 disappears with it and the former pattern 3 arrives with its own 0.3.
  Store_Weight(m, current);
  // Deleting 3 of 3 steps back to 2, and deleting 1 of 1 gives 0. Otherwise the number stays and
  // now names the pattern that followed: deleting 2 of 3 shows 2 of 2.
  if (current == m.NPATT) {
    Remove_Pattern(ed, current);
    current = m.NPATT;
  } else {
    Remove_Pattern(ed, current);
  }
  Show_Label(current, m.NPATT);
  if (m.NPATT == 0) {
    Enable({Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last, Field_Weight}, false);
    Page_Buttons_State(m, false, current);
    return;
  }
  Show_Weight(m, current);
  Page_Buttons_State(m, true, current);
  // No branch is needed for pattern 1 with others after it: First and Previous were already off
  // and Next and Last already on.
  if (m.NPATT == 1) {
    Enable({Button_First, Button_Previous, Button_Next, Button_Last}, false);
    Enable({Button_Delete}, true);
  } else if (current == m.NPATT) {
    Enable({Button_First, Button_Previous, Button_Delete}, true);
    Enable({Button_Next, Button_Last}, false);
  } else if (current > 1) {
    Enable({Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last}, true);
  }
}

}  // namespace

Bindings Patterns_Fields(const engine::model::PCR_Model& m, int pattern) {
  // An empty list makes Show_Weight and the store leave the weight alone. As soon as a second
  // pattern is added the count is 2, and the weight is offered even before the form flag is
  // cleared.
  if (pattern < 1 || (m.NPATT == 1 && m.Single_Pattern_Form)) return {};
  return Optional({Real_Field(Field_Weight, "(f6.4)", [](Page_Records& r) -> float& { return r.p.W_PAT; })});
}

bool Add_Pattern(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (m.NPATT >= Editor_Max_Patterns) return false;
  // There can be more slots than patterns: after the only pattern is removed, one slot remains
  // with a count of 0, and it is used again without an append. With 2 slots and 2 patterns a third
  // slot is appended.
  if (static_cast<int>(m.Patterns.size()) <= m.NPATT) {
    if (!engine::control::Append_Pattern(ed.rc, ed.Arrays_Allocated)) return false;
    // A pattern the user adds is one to refine.
    m.pattern(m.NPATT + 1).Flag = 1;
  }
  // Appending makes the slot but does not count it, so the count is raised here for a new and a
  // reused slot alike. The weight is set to 1 in both cases.
  ++m.NPATT;
  m.pattern(m.NPATT).W_PAT = 1.0f;
  return true;
}

void Remove_Pattern(Editor& ed, int p) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (p < 1 || p > m.NPATT) return;
  if (m.NPATT == 1) {
    m.NPATT = 0;
    return;
  }
  // The count follows the engine's answer, so a refused deletion leaves slots and count in step.
  if (engine::control::Delete_Pattern(ed.rc, p)) --m.NPATT;
}

void Patterns_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Define();
  guikit::Dialog_Load(Patterns_Dialog_Id);
  for (int caption = 1142; caption <= 1147; ++caption) guikit::Field_Colour(caption, guikit::Rgb(0, 0, 128), -1);
  int current = m.NPATT >= 1 ? 1 : 0;
  Show_Label(current, m.NPATT);
  if (m.NPATT == 1) {
    if (m.Single_Pattern_Form)
      Enable({Field_Weight}, false);
    else
      Show_Weight(m, 1);
    Enable({Button_First, Button_Previous, Button_Next, Button_Last}, false);
  } else if (m.NPATT >= 2) {
    Show_Weight(m, 1);
    Enable({Button_First, Button_Previous}, false);
  } else {
    Enable({Button_First, Button_Previous, Button_Delete, Button_Next, Button_Last, Field_Weight}, false);
    Page_Buttons_State(m, false, current);
  }
  // Comes after the branches above because it serves one pattern and several alike.
  if (current >= 1) Page_Buttons_State(m, true, current);
  Page_Events page;
  page.dialog = Patterns_Dialog_Id;
  page.help_page = "dialog_patterns.htm";
  // The callbacks refer to locals of this function and are valid just while Run_Page is running
  // below.
  page.button = [&](int b) {
    auto open_page = [&](const std::function<void(Editor&, int&)>& f) {
      // The command may be unset, and calling an empty std::function would throw. The page
      // receives `current` itself rather than a copy, and this dialog is selected again afterwards
      // whether or not a page was opened.
      if (f && current >= 1) f(ed, current);
      guikit::Dialog_Select(Patterns_Dialog_Id);
    };
    switch (b) {
      case Button_First:
      case Button_Previous:
      case Button_Next:
      case Button_Last: Move_To(m, b, current); break;
      case Button_Add: Add_Shown(ed, current); break;
      case Button_Delete: Delete_Shown(ed, current); break;
      case Button_Data: open_page(ed.Commands.Pattern_Data_File_Dialog); break;
      case Button_Background: open_page(ed.Commands.Background_Type_Dialog); break;
      case Button_Excluded: open_page(ed.Commands.Excluded_Regions_Dialog); break;
      case Button_Geometry: open_page(ed.Commands.Pattern_Geometry_Dialog); break;
      case Button_Scattering: open_page(ed.Commands.Scattering_Sets_Dialog); break;
      default: break;
    }
  };
  page.store = [&]() -> Store_Result {
    Store_Result result;
    if (current >= 1 && current <= m.NPATT && Enabled(Field_Weight))
      result = Store_Page(m, 0, current, Patterns_Fields(m, current));
    // The single-pattern form cannot describe any other number of patterns, so the flag is dropped
    // once the page is stored. With exactly one pattern it keeps its value.
    if (result.Stored() && m.NPATT != 1) m.Single_Pattern_Form = false;
    return result;
  };
  Run_Page(ed, page);
}

void Define_Patterns_Dialog() {
  Define();
}

}  // namespace editor::dialogs
