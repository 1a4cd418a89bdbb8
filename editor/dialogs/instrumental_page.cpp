/*
 * Edits the zero shift, the conversion terms, and the wavelength or bank angle of one pattern,
 * with a second grid for the thermal side of the epithermal form. Instrumental_Fields decides from
 * the pattern's unit and profile which cells are tied to which places. The page asks for that list
 * once and uses it for loading, for the two buttons that set or clear refinement, and for storing.
 * Headings and window height are fitted to the unit before the values are loaded.
 */
#include "editor/dialogs/instrumental_page.h"

#include <string>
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

using namespace instrumental;
namespace lines = engine::model::pattern_lines;

guikit::Control_Spec Coded_Grid(int id, std::vector<std::string> labels) {
  guikit::Control_Spec c = Control_Of(id, Control::Grid, "");
  for (const std::string& l : labels) {
    // Every label gives a value column and a box column, so label i (from 0) has its value in
    // column 2i + 1. The slot tables of Instrumental_Fields rely on this.
    c.columns.push_back(guikit::Grid_Column{l, Column_Kind::Real, 14, "(f11.6)", {}});
    c.columns.push_back(guikit::Grid_Column{Refine_Heading, Column_Kind::Check, 3, "", {}});
  }
  c.rows = 1;
  return c;
}

void Define() {
  // A description already registered is kept, so the call from Define_Instrumental_Dialog and
  // those from the page can come in any order.
  if (guikit::Dialog_Description(Instrumental_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Instrumental_Dialog_Id;
  d.title = "Intrumental Parameters";
  d.width = 510;
  d.height = 140;
  d.controls.push_back(Control_Of(Group_Form, Control::Group, "2Theta/T.O.F. / Energy"));
  guikit::Control_Spec main = Coded_Grid(Grid_Main, Field_Headings(lines::Zero_Line, {0, 1, 2, 3}));
  main.container = Group_Form;
  d.controls.push_back(main);
  d.controls.push_back(Control_Of(Group_Thermal, Control::Group, "T.O.F. (TOF vs D_Spacing -> Veldrake)"));
  guikit::Control_Spec thermal = Coded_Grid(Grid_Thermal, Field_Headings(lines::Thermal_Zero_Line, {0, 1, 2, 3, 4}));
  thermal.container = Group_Thermal;
  d.controls.push_back(thermal);
  d.controls.push_back(Control_Of(1342, Control::Push_Button, "Refine All"));
  d.controls.push_back(Control_Of(1343, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// Both conditions are needed: the profile number counts as epithermal only for a time-of-flight
// pattern.
bool Epithermal(const engine::model::Pattern_Record& p) { return p.Uni == engine::model::uni::Time_Of_Flight && p.Npr == engine::model::npr::TOF_Epithermal_Thermal; }

}  // namespace

Bindings Instrumental_Fields(const engine::model::PCR_Model& m, int pattern) {
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const int uni = p.Uni;
  const std::string format = uni == engine::model::uni::Two_Theta ? "(f11.6)" : "(f10.4)";
  Bindings b;
  if (uni == engine::model::uni::Two_Theta) {
    // Pairs of grid column and slot. The first three slots follow each other, but the wavelength
    // in column 7 is slot 9, because slots 4 to 8 belong to the thermal grid.
    for (const auto& [column, slot] : {std::pair{1, 1}, {3, 2}, {5, 3}, {7, 9}})
      b.push_back(Pattern_Slot_Cell(Grid_Main, 1, column, slot, format));
  } else if (uni == engine::model::uni::Time_Of_Flight || uni == engine::model::uni::Energy) {
    for (const auto& [column, slot] : {std::pair{1, 1}, {3, 2}, {5, 3}})
      b.push_back(Pattern_Slot_Cell(Grid_Main, 1, column, slot, format));
    // The bank angle is a plain number of the pattern without a refinement code, so it is bound by
    // hand and its box is marked as fixed.
    b.push_back({Grid_Main, 1, 7, format, [](Page_Records& r) {
                   Place place;
                   place.real = &r.p.Bank_Angle;
                   place.fixed_box = true;
                   return place;
                 }});
    if (Epithermal(p))
      for (int k = 0; k < 5; ++k) b.push_back(Pattern_Slot_Cell(Grid_Thermal, 1, 2 * k + 1, 4 + k, "(f14.6)"));
  }
  return b;
}

void Instrumental_Page(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const int uni = p.Uni;
  const bool epithermal = Epithermal(p);
  Define();
  guikit::Dialog_Load(Instrumental_Dialog_Id);
  const std::string title = Refinement_Page_Title("", 0, pattern);
  // Keeps the title from the word Pattern on. The word must be there, as substr throws when given
  // the position find returns for no match.
  guikit::Dialog_Title("Instrumental Parameters Refinement: " + title.substr(title.find("Pattern")));
  // The lower height leaves out the thermal grid, which is of use only to the epithermal form.
  guikit::Dialog_Size(510, epithermal ? 140 : 70);
  if (uni == engine::model::uni::Two_Theta) {
    guikit::Put_Text(Group_Form, "2_Theta");
  } else if (uni == engine::model::uni::Time_Of_Flight || uni == engine::model::uni::Energy) {
    const char* degrees = "2Theta(\xC2\xBA)";
    if (uni == engine::model::uni::Energy) {
      guikit::Put_Text(Group_Form, "Energy");
      // Energy renames just the two conversion terms; the heading of the zero stays as defined.
      guikit::Grid_Label_Column(Grid_Main, 3, Field_Heading(lines::Zero_Line_Energy, 1));
      guikit::Grid_Label_Column(Grid_Main, 5, Field_Heading(lines::Zero_Line_Energy, 2));
    } else {
      guikit::Put_Text(Group_Form, epithermal ? "T.O.F. (TOF vs D_Spacing -> Veldrake)"
                                              : "T.O.F. (TOF vs D_Spacing -> quadratic)");
      // The epithermal side of the Veldrake form heads these places its own way.
      const engine::model::Control_Line& tof = lines::Zero_Line_TOF;
      guikit::Grid_Label_Column(Grid_Main, 1, epithermal ? "Zero-epithermal" : Field_Heading(tof, 0));
      guikit::Grid_Label_Column(Grid_Main, 3, epithermal ? "Dtt1-epithermal" : Field_Heading(tof, 1));
      guikit::Grid_Label_Column(Grid_Main, 5, epithermal ? "Dtt2 (not used)" : Field_Heading(tof, 2));
    }
    guikit::Grid_Label_Column(Grid_Main, 7, degrees);
    // Column 8 is the box beside the bank angle. It is locked to match the binding, which has no
    // code to store.
    guikit::Grid_Cell_State(Grid_Main, 1, 8, guikit::Field_State::Read_Only);
  }
  if (!epithermal) Enable({Grid_Thermal}, false);
  // The list is built once, since neither the unit nor the profile can change on this page. The
  // handlers below hold it by reference, which is sound because Run_Page ends before this function
  // does.
  const Bindings fields = Instrumental_Fields(m, pattern);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, fields, r);
  const std::string format = uni == engine::model::uni::Two_Theta ? "(f11.6)" : "(f10.4)";
  Page_Events page;
  page.dialog = Instrumental_Dialog_Id;
  page.help_page = uni != engine::model::uni::Two_Theta ? "dialog_refpatinstrum2.htm" : "dialog_refpatinstrum.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == Grid_Thermal) Grid_Toggle_Code(e, 2, "(f14.6)");
    if (e.values[0] == Grid_Main) Grid_Toggle_Code(e, 2, format);
  };
  page.button = [&](int button) {
    if (button == Refine_All_Button || button == Fix_All_Button) Rewrite_Fields(fields, button == Refine_All_Button);
  };
  // With the whole list passed in, one empty cell refuses the store and the pattern keeps all its
  // former values.
  page.store = [&] { return Store_Page(m, 0, pattern, fields); };
  Run_Page(ed, page);
}

void Define_Instrumental_Dialog() {
  Define();
}

}  // namespace editor::dialogs
