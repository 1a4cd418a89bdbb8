/*
 * Edits how one phase contributes to the patterns of a document, with a tab for each of up to
 * seven patterns. One set of controls serves all the tabs, so the page is cleared and refilled
 * from the model whenever the tab changes. A list of bindings ties controls to model values:
 * filling a page builds it from the state of the model, storing a page builds it from the state of
 * the boxes on screen. Changes in between touch just labels and enabled states. The model is
 * written when a tab is left and when the page runner asks for a store.
 */
#include "editor/dialogs/contribution_dialog.h"

#include <cstdio>
#include <set>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace contribution;
// Runs parallel to the six pattern-type buttons built in Define: button 1301 + k stores element k.
// The third button, 1303, therefore stores -1 and the sixth, 1306, stores -3.
constexpr int Type_Jtyp[6] = {0, 1, -1, 2, 3, -3};
// Element k belongs to the text Shape_Text[k], so the two arrays must be reordered together. The
// second entry, Gaussian, stores 0 and the fifth, the numerical profile, stores 8.
// Contribution_Changed tests for entry 5 by number, so that entry must also keep its place.
constexpr int Shape_Npr[14] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
const char* const Shape_Text[14] = {"Cauchy (Lorentzian)",
                                    "Gaussian",
                                    "Modified 1 Lorentzian",
                                    "Modified 2 Lorentzian",
                                    "Numerical profile",
                                    "Pearson VII",
                                    "Pseudo-Voigt",
                                    "Pseudo-Voigt * Axial divergence asymmetry",
                                    "Split pseudo-Voigt",
                                    "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                                    "Tripled pseudo-Voigt",
                                    "T.O.F. p-Voigt * B-t-B exponentials",
                                    "T.O.F. p-Voigt * B-t-B exponentials (TOF versus d-spacing)",
                                    "T.O.F. Ikeda-Carpenter * p-Voigt"};
// The four texts here are swapped into Label_Rmub and Label_Rmuc while the dialog is open, because
// those two fields take another meaning for phases that pass Cluster_Labels.
const char* const Cluster_1 = " Reflections on same cluster: Condition I";
const char* const Cluster_2 = " Reflections on same cluster: Condition II";
const char* const Factor_Label = "Factor for excluding reflections [ < Factor * Sigma(I)]: ";
const char* const Weights_Label = "Weights are divide by reduced Chi**2 of precedent cycle: ";

// The controls switched on and off with the contribution box. The box itself has to stay out of
// the list, or a page once switched off could not be switched on again.
const std::initializer_list<int> Page_Fields = {1301, 1302, 1303, 1304, 1305, 1306, List_Shape, List_Reflections,
                                                Radio_Code_Shp, Radio_Global_Shp, Field_Brind, Field_Rmua,
                                                Field_Rmub, Field_Rmuc};

void Define() {
  // A description that already exists ends the call, so this may run on each opening and again
  // through Define_Contribution_Dialog.
  if (guikit::Dialog_Description(Contribution_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Contribution_Dialog_Id;
  d.title = "Pattern Contribution Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Contribution_Tabs, Control::Tab, ""));
  // The page ids run from 216 to 222, and the tab handler subtracts the same 215 to get the
  // pattern number back. The controls added below do not name a page as parent, which is what lets
  // one set serve the seven tabs.
  for (int j = 1; j <= 7; ++j)
    c.push_back(Control_Of(215 + j, Control::Page, "Pattern " + std::to_string(j), Contribution_Tabs));
  c.push_back(Control_Of(Check_Contributes, Control::Check, "Current Phase contributes to the pattern"));
  c.push_back(Control_Of(1320, Control::Group, "Type of Pattern"));
  const char* types[6] = {"X-Ray", "Neutron (Constant Wavelength)", "Neutron (T.O.F)", "Pattern Calculation (X-Ray)",
                          "Pattern Calculation (Neutron - Constant Wavelength)",
                          "Pattern Calculation (Neutron - T.O.F.)"};
  // The two neutron buttons each with its note under it.
  for (int k = 0; k < 6; ++k) {
    c.push_back(Control_Of(1301 + k, Control::Radio, types[k], 1320));
    // Gives the ids 1321 and 1322, which lie between the group 1320 and the next group 1323.
    if (k == 1 || k == 2) c.push_back(Control_Of(1320 + k, Control::Label, "Nuclear and Magnetic", 1320));
  }
  c.push_back(Control_Of(1323, Control::Group, "Peak Shape"));
  c.push_back(List_Of(List_Shape, "", std::vector<std::string>(Shape_Text, Shape_Text + 14), 1323));
  c.push_back(Control_Of(Radio_Code_Shp, Control::Radio, "Codefil.shp", 1323));
  c.push_back(Control_Of(Radio_Global_Shp, Control::Radio, "Global.shp", 1323));
  c.push_back(Control_Of(1324, Control::Group, "Intensities"));
  // The order of these entries is fixed by Reflection_List_Position and Reflection_List_Irf. Entry
  // 6, the integrated intensities, is also tested by number when the page changes and when it is
  // stored.
  c.push_back(List_Of(List_Reflections, "Reflection list:",
                      {"Automatically generated from the Space Group symbol",
                       "Satellite reflections are generated automatically from Space group symbol",
                       "H,K,L,Mult (read from CODFILn.HKL)", "H,K,L,Mult,Intensity (read from CODFILn.HKL)",
                       "H,K,L,Mult, Freal, Fimag (read from CODFILn.HKL)", "Integrated Intensities"},
                      1324));
  c.push_back(Control_Of(Check_More, Control::Check,
                         "Use special control of parameters for peak overlap, rejected reflections for current phase",
                         1324));
  c.push_back(Real_Of(Field_Brind, "Brindley coefficient:", "(f7.3)", -guikit::No_Limit, guikit::No_Limit, 1324));
  c.push_back(Real_Of(Field_Rmua, "Global weight of the integrated intensity data vs profile data:", "(f7.3)",
                      -guikit::No_Limit, guikit::No_Limit, 1324));
  // The caption is a control of its own, and the field after it has an empty one, so that the text
  // can be replaced at run time.
  c.push_back(Control_Of(Label_Rmub, Control::Label, "Factor for excluding reflections [  I < Factor * Sigma(I) ]:", 1324));
  c.push_back(Real_Of(Field_Rmub, "", "(f7.3)", -guikit::No_Limit, guikit::No_Limit, 1324));
  c.push_back(Control_Of(Label_Rmuc, Control::Label, "Weights are divided by reduced Chi**2 of precedent cycle:", 1324));
  c.push_back(Real_Of(Field_Rmuc, "", "(f7.3)", -guikit::No_Limit, guikit::No_Limit, 1324));
  Add_Dialog_Buttons(d);
  // The buttons form two groups, so the pattern type and the source of the numerical shape are
  // chosen independently.
  Group_Radios(d, {1301, 1302, 1303, 1304, 1305, 1306});
  Group_Radios(d, {Radio_Code_Shp, Radio_Global_Shp});
  guikit::Define_Dialog(d);
}

// Either sign of Jbt passes, since its magnitude is compared. Callers ask this once they know that
// the reflection list is not integrated intensities, because that case has label texts of its own.
bool Cluster_Labels(const engine::model::Phase_Record& ph) { return ph.Jvi == 11 && std::abs(ph.Jbt) == engine::model::jbt::Profile_Matching; }

// The page as the resource starts it.
void Clear_Page() {
  // The controls still hold the values of the tab shown before, and a page that does not
  // contribute loads nothing but its box. Without this reset such a page would show the values of
  // another pattern.
  guikit::Put_Check(Check_Contributes, false);
  guikit::Put_Radio(Radio_First_Type);
  guikit::Put_Radio(Radio_Code_Shp);
  guikit::Put_Check(Check_More, false);
  guikit::Put_Option(List_Shape, 1);
  guikit::Put_Option(List_Reflections, 1);
  for (int f : {Field_Brind, Field_Rmua, Field_Rmub, Field_Rmuc}) guikit::Clear_Field(f);
  // Switching everything on has to come before the next line, which takes out the controls that
  // need a further condition. In the reverse order they would end up enabled.
  Enable(Page_Fields, true);
  Enable({Radio_Code_Shp, Radio_Global_Shp, Field_Rmua}, false);
}

// An integer shown by entry k for values[k - 1]; another value shows the
// entry 1 that the page starts with.
Choice Listed_Choice(int& value, const int* values, int count) {
  Choice c;
  c.value = &value;
  c.entries = count;
  // Captures the pointer and not the numbers, so the array must outlive the Choice. The arrays
  // passed here are constants of this file. With Type_Jtyp, a value of -1 is found at k = 2 and
  // shows entry 3.
  c.entry = [values, count](int v) {
    for (int k = 0; k < count; ++k)
      if (values[k] == v) return k + 1;
    return 1;
  };
  // An entry outside 1 to count gives back the value already held, so a list with nothing chosen
  // does not alter it.
  c.take = [values, count](int e, int v) { return e >= 1 && e <= count ? values[e - 1] : v; };
  return c;
}

// The fields of a page with its boxes as given: nothing but the box of the
// contribution when the phase does not contribute, the special controls
// only with their box ticked, the weight of the integrated intensities only
// for them.
Bindings Contribution_Bindings(bool contributes, bool more, bool integrated) {
  // The box is bound whatever the arguments say, so clearing it can be stored even though the rest
  // of the page is then left out.
  Bindings b = {Choice_Field(Check_Contributes, Shown::Check, [](Page_Records& r) {
    return Flag_Of(r.pp.Contribution, [](int v) { return v != 0; }, 1, 0);
  })};
  // A pattern that gets no contribution keeps its earlier type, shape and reflection source, as
  // nothing below is bound.
  if (!contributes) return b;
  std::vector<int> types;
  // The ids are collected in the order of Type_Jtyp, which makes the k-th button the k-th entry.
  for (int k = 0; k < 6; ++k) types.push_back(Radio_First_Type + k);
  b.push_back(Radio_Field(types, [](Page_Records& r) { return Listed_Choice(r.pp.Jtyp, Type_Jtyp, 6); }));
  b.push_back(Choice_Field(List_Shape, Shown::Option, [](Page_Records& r) { return Listed_Choice(r.pp.Npr, Shape_Npr, 14); }));
  b.push_back(Choice_Field(List_Reflections, Shown::Option, [](Page_Records& r) {
    Choice c;
    c.value = &r.pp.Irf;
    c.entries = 6;
    // Reflection_List_Position gives 0 for an Irf the list does not hold; raising it to 1 makes
    // the list show its first entry in that case.
    c.entry = [](int v) { return std::max(Reflection_List_Position(v), 1); };
    // Called with the chosen entry and the Irf held so far. The second argument is needed because
    // entry 6 stands for two values.
    c.take = Reflection_List_Irf;
    return c;
  }));
  // More belongs to the phase and not to the pattern, so ticking the box on one tab changes what
  // the other tabs of the phase show.
  b.push_back(Choice_Field(Check_More, Shown::Check,
                           [](Page_Records& r) { return Flag_Of(r.ph.More, [](int v) { return v != 0; }, 1, 0); }));
  if (!more) return b;
  // The member pointer lets one helper bind the four real fields. It is applied to whichever
  // record is passed in later, so no address into the model is kept here.
  auto real = [](int field, float engine::model::Phase_Pattern_Record::*member) {
    return Real_Field(field, "(f7.3)", [member](Page_Records& r) -> float& { return r.pp.*member; });
  };
  using PP = engine::model::Phase_Pattern_Record;
  b.push_back(real(Field_Brind, &PP::Brind));
  // With another reflection source the field is not bound, and a number left in it does not reach
  // the model.
  if (integrated) b.push_back(real(Field_Rmua, &PP::Rmua));
  b.push_back(real(Field_Rmub, &PP::Rmub));
  b.push_back(real(Field_Rmuc, &PP::Rmuc));
  return Optional(std::move(b));
}

// Loads the values first and then sets the enabled states, narrowing them step by step:
// contribution, numerical shape, special controls, integrated intensities. Each early return
// leaves a page whose remaining fields need no further treatment.
void Fill_Contribution_Page(const engine::model::PCR_Model& m, int p, int j) {
  const engine::model::Phase_Record& ph = m.phase(p);
  const engine::model::Phase_Pattern_Record& pp = m.phase_pattern(p, j);
  Clear_Page();
  Page_Records r = Take_Records(m, p, j);
  Load_Fields(m, Contribution_Fields(m, p, j), r);
  // Clear_Page has just enabled these controls, so they must be switched off again for a pattern
  // the phase does not contribute to.
  if (pp.Contribution == 0) {
    Enable(Page_Fields, false);
    return;
  }
  Enable({Radio_Code_Shp, Radio_Global_Shp}, pp.Npr == engine::model::npr::Numerical);
  if (ph.More == 0) {
    Enable({Field_Brind, Field_Rmua, Field_Rmub, Field_Rmuc}, false);
    return;
  }
  // Both Irf values that share entry 6 of the list count as integrated here, as they do in
  // Contribution_Fields.
  if (pp.Irf == engine::model::irf::Integrated || pp.Irf == engine::model::irf::Integrated_Stored) {
    Enable({Field_Rmua}, true);
  } else {
    Enable({Field_Rmua}, false);
    if (Cluster_Labels(ph)) {
      guikit::Put_Text(Label_Rmub, Cluster_1);
      guikit::Put_Text(Label_Rmuc, Cluster_2);
    }
  }
}

// The page shown read into the model (when it reads).
std::string Store_Contribution_Page(engine::model::PCR_Model& m, int p, int j) {
  // The conditions are read from the controls, since the user may have changed the boxes after the
  // page was filled. Taking them from the model would skip fields that have just been switched on.
  return Store_Page(m, p, j,
                    Contribution_Bindings(guikit::Get_Check(Check_Contributes), guikit::Get_Check(Check_More),
                                          guikit::Get_Option(List_Reflections) == 6));
}

// Follows the list on screen, where Fill_Contribution_Page follows the stored Irf. Entry 6 frees
// the weight field if the special controls are ticked too.
void Reflection_List_Changed(const engine::model::Phase_Record& ph) {
  if (guikit::Get_Option(List_Reflections) == 6) {
    Enable({Field_Rmua}, guikit::Get_Check(Check_More));
    // Puts the ordinary captions back, because a choice made earlier may have left the cluster
    // texts in place.
    guikit::Put_Text(Label_Rmub, Factor_Label);
    guikit::Put_Text(Label_Rmuc, Weights_Label);
  } else {
    Enable({Field_Rmua}, false);
    if (Cluster_Labels(ph)) {
      guikit::Put_Text(Label_Rmub, Cluster_1);
      guikit::Put_Text(Label_Rmuc, Cluster_2);
    }
  }
}

// The fields that follow the boxes and lists of the page.
void Contribution_Changed(const engine::model::Phase_Record& ph, int field) {
  switch (field) {
    case Check_Contributes: {
      const bool on = guikit::Get_Check(Check_Contributes);
      Enable(Page_Fields, on);
      if (on) {
        // Page_Fields was enabled as a whole just above, so the shape buttons and the weight field
        // have to be limited again to the choices now on screen.
        Enable({Radio_Code_Shp, Radio_Global_Shp}, guikit::Get_Option(List_Shape) == 5);
        Reflection_List_Changed(ph);
      }
      break;
    }
    case List_Shape: Enable({Radio_Code_Shp, Radio_Global_Shp}, guikit::Get_Option(List_Shape) == 5); break;
    case List_Reflections: Reflection_List_Changed(ph); break;
    case Check_More:
      if (guikit::Get_Check(Check_More)) {
        Enable({Field_Brind, Field_Rmub, Field_Rmuc}, true);
        Enable({Field_Rmua}, guikit::Get_Option(List_Reflections) == 6);
      } else {
        orbelin::messages::Info_Message_Box("Disabling this option could be affect other options. See the manual");
        // The message box comes between this dialog and the next call. Selecting the dialog again
        // makes Enable act on the controls of this page.
        guikit::Dialog_Select(Contribution_Dialog_Id);
        Enable({Field_Brind, Field_Rmua, Field_Rmub, Field_Rmuc}, false);
      }
      break;
    default: break;
  }
}

}  // namespace

// Takes its three conditions from the model, which suits loading a page. Storing uses
// Contribution_Bindings directly with the state of the boxes.
Bindings Contribution_Fields(const engine::model::PCR_Model& m, int phase, int pattern) {
  const engine::model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  return Contribution_Bindings(pp.Contribution != 0, m.phase(phase).More != 0, pp.Irf == engine::model::irf::Integrated || pp.Irf == engine::model::irf::Integrated_Stored);
}

// Two Irf values share position 6, so the position alone cannot tell which one was held. An
// unlisted value such as 7 gives 0.
int Reflection_List_Position(int irf) {
  switch (irf) {
    case engine::model::irf::Generate: return 1;
    case engine::model::irf::Satellites_Only: return 2;
    case engine::model::irf::Reflection_List: return 3;
    case engine::model::irf::Intensity_List: return 4;
    case engine::model::irf::Structure_Factor_List: return 5;
    case engine::model::irf::Integrated:
    case engine::model::irf::Integrated_Stored: return 6;
    default: return 0;
  }
}

// Undoes Reflection_List_Position when given the same irf. For position 6, a held -4 stays -4
// while a held 2 becomes 4. Position 0 returns irf as it is.
int Reflection_List_Irf(int position, int irf) {
  switch (position) {
    case 1: return 0;
    case 2: return -1;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    // Integrated intensities keep the sign the phase had.
    case 6: return irf == engine::model::irf::Integrated_Stored ? -4 : 4;
    default: return irf;
  }
}

void Pattern_Contribution_Dialog(Editor& ed, int& phase) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // Phases count from 1. Without a valid phase or a single pattern the call ends before any dialog
  // is loaded.
  if (phase < 1 || phase > m.Nph || m.NPATT < 1) return;
  const int p = phase;
  Define();
  guikit::Dialog_Load(Contribution_Dialog_Id);
  char title[64];
  std::snprintf(title, sizeof title, "Pattern Contribution Information for Phase %3d", p);
  guikit::Dialog_Title(title);
  const int shown_patterns = std::min(m.NPATT, 7);
  // With four patterns, the tabs 5 to 7 (ids 220 to 222) are disabled. Patterns beyond the seventh
  // have no tab.
  for (int j = shown_patterns + 1; j <= 7; ++j)
    guikit::Tab_State(Contribution_Tabs, 215 + j, guikit::Field_State::Disabled);
  int current = 1;
  // Counting down leaves the lowest contributing pattern in current: if 3 and 5 contribute, the
  // dialog opens on 3. If none does, it stays on 1.
  for (int j = shown_patterns; j >= 1; --j)
    if (m.phase_pattern(p, j).Contribution != 0) current = j;
  guikit::Put_Tab(Contribution_Tabs, 215 + current);
  Fill_Contribution_Page(m, p, current);
  Page_Events page;
  page.dialog = Contribution_Dialog_Id;
  page.help_page = "dialog_phapatcontrib.htm";
  // The page the user leaves is stored when left; OK stores the page shown.
  page.tab = [&](const guikit::Event& e) {
    const int j = e.values[1] - 215;
    // Ignores tabs without a pattern and a repeated choice of the current tab, which would
    // otherwise store and refill the page for nothing.
    if (j < 1 || j > shown_patterns || j == current) return;
    // Must run before current changes and before the refill, as the shared controls still hold the
    // values of the pattern being left. What is stored here stays in the model if the dialog is
    // cancelled later.
    Store_Contribution_Page(m, p, current);
    current = j;
    Fill_Contribution_Page(m, p, current);
  };
  page.changed = [&](const guikit::Event& e) { Contribution_Changed(m.phase(p), e.values[0]); };
  page.store = [&] { return Store_Contribution_Page(m, p, current); };
  // The handlers refer to current and shown_patterns of this function, so they are valid just
  // while it runs.
  Run_Page(ed, page);
}

void Define_Contribution_Dialog() {
  Define();
}

}  // namespace editor::dialogs
