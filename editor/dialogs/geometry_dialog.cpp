/*
 * Builds the dialog once, fills it from one pattern's record and writes the page back on OK.
 * Geometry_Bindings is the link between screen and model: it lists which controls belong to which
 * record members, and the same list serves loading and storing. Loading uses the stored resolution
 * function and geometry, storing uses the function selected on screen and the geometry held since
 * opening. A control that does not apply to the pattern is disabled in Pattern_Geometry_Dialog and
 * left out of the bindings, so its stored value survives OK; the conditions in the two places have
 * to agree.
 */
#include "editor/dialogs/geometry_dialog.h"

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/control/read_pcr.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace geometry;

// The model code for each line of the geometry list, in list order. The codes do not follow the
// positions: entry 3 stands for -1, entry 4 for 2 and entry 5 for 3.
constexpr int Geometry_Codes[5] = {0, 1, -1, 2, 3};
// Parallel to Res_Codes and to the labels in Define: the radio at index k stores the code at index
// k, so the three change together. The sixth radio, 1297, stores -1, and 1298 after it stores 5.
constexpr int Res_Controls[8] = {1108, 1295, 20001, 1296, 20002, 1297, 1298, 1299};
constexpr int Res_Codes[8] = {0, 1, 2, 3, 4, -1, 5, 6};
// For these two groups the position alone gives the code (first radio 0, second 1), so reordering
// the ids would change what is stored.
constexpr int Cor_Controls[3] = {1291, 1292, 1293};
constexpr int Nor_Controls[4] = {1110, 1187, 1188, 1189};
const char* const Mosaic_Label = "Fraction of mosaic-crystal(transmission):";
const char* const Synchrotron_Label = "Polarisation factor (Synchroton):";

// Returns at once when the dialog is already declared, so both the dialog itself and
// Define_Geometry_Dialog can call it in either order.
void Define() {
  if (guikit::Dialog_Description(Geometry_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Geometry_Dialog_Id;
  d.title = "Pattern Diffraction Geometry";
  auto& c = d.controls;
  c.push_back(Control_Of(1300, Control::Group, "Diffraction Geometry"));
  c.push_back(List_Of(List_Geometry, "",
                      {"Bragg-Brentano or Debye-Scherrer  Geometry", "Flat Plate PSD Geometry",
                       "Lorent Polarization NOT perfomed", "Transmission Geometry (Stoe Geometry)",
                       "Special Polarization Correction (Synchrotron)"},
                      1300));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Irf, Control::Page, "IRF", Tabs));
  c.push_back(Control_Of(Page_Corrections, Control::Page, "Corrections", Tabs));
  c.push_back(Control_Of(1301, Control::Group, "Instrumental Resolution Function", Page_Irf));
  const char* res_labels[8] = {
      "None",
      "HG^2 = (U tan(theta) + V) tan(theta) + W,  HL = X tan(theta) + Y/cos(theta) + Z",
      "HG^2 = (U tan(theta) + V) tan(theta) + W,  HL = (X 2theta + Y) 2theta + Z",
      "HG^2 = (U 2theta + V) 2theta + W,  HL = (X 2theta + Y) 2theta + Z",
      "List of 2theta, HG(2theta), HL(2theta)",
      "FWHM = sqrt(U tan^2(theta) + V tan(theta) + W),  eta = eta0 + X 2theta + Y (2theta)^2",
      "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter)",
      "T.O.F. p-Voigt * B-to-b exponentials, TOF versus d-spacing",
  };
  for (int k = 0; k < 8; ++k) c.push_back(Control_Of(Res_Controls[k], Control::Radio, res_labels[k], 1301));
  c.push_back(Control_Of(Field_Irf, Control::Text, "Name of IRF file:", Page_Irf));
  c.push_back(Control_Of(Button_Browse, Control::Push_Button, "Browse...", Page_Irf));
  c.push_back(Control_Of(1302, Control::Group, "External Correction of Integrated/Profile Intensities", Page_Corrections));
  const char* cor_labels[3] = {"None", "Linear Interpolation", "Empirical Function"};
  for (int k = 0; k < 3; ++k) c.push_back(Control_Of(Cor_Controls[k], Control::Radio, cor_labels[k], 1302));
  c.push_back(Control_Of(1303, Control::Group, "Preferred Orientation", Page_Corrections));
  const char* nor_labels[4] = {"Rietveld-Toraya (Exponential Function)", "Modified March's Function",
                               "March-Dollase Multiaxial Function", "March-Dollase Numeric Multiaxial Function"};
  for (int k = 0; k < 4; ++k) c.push_back(Control_Of(Nor_Controls[k], Control::Radio, nor_labels[k], 1303));
  c.push_back(Real_Of(Field_Sent0, "Correction for iluminated area exceeding the Sample surface:", "(f8.3)", 0, 360,
                      Page_Corrections));
  c.push_back(Real_Of(Field_Cthm, "Monochromator Polarization Correction (cos^2ThetaMon):", "(f8.4)",
                      -guikit::No_Limit, guikit::No_Limit, Page_Corrections));
  // The caption is a control of its own, apart from the value field, because its text is swapped
  // between the mosaic and the synchrotron wording while the dialog is open.
  c.push_back(Control_Of(Label_Rpolarz, Control::Label, Mosaic_Label, Page_Corrections));
  c.push_back(Real_Of(Field_Rpolarz, "", "(f9.4)", -guikit::No_Limit, guikit::No_Limit, Page_Corrections));
  c.push_back(Real_Of(Field_MuR, "Absorption Correction Coefficient (muR):", "(f8.4)", -guikit::No_Limit,
                      guikit::No_Limit, Page_Corrections));
  c.push_back(Real_Of(Field_AsyLim, "Peaks below this 2Theta limit are corrected for asymmetry:", "(f8.2)", 0, 360,
                      Page_Corrections));
  c.push_back(Control_Of(1304, Control::Group, "Absorption correction (T.O.F.)", Page_Corrections));
  c.push_back(List_Of(List_Iabscor, "",
                      {"None", "Flat plate perpendicular to the incident beam", "Cylindrical sample (Hewat)",
                       "Exponential correction", "Cylindrical  sample (Lobanov)"},
                      1304));
  c.push_back(Control_Of(1, Control::Push_Button, "OK"));
  c.push_back(Control_Of(2, Control::Push_Button, "Cancel"));
  // Ties the radios into sets of their own. The first id of a set is the one later passed to
  // Get_Radio to ask for the position selected in it.
  Group_Radios(d, {1108, 1295, 20001, 1296, 20002, 1297, 1298, 1299});
  Group_Radios(d, {1291, 1292, 1293});
  Group_Radios(d, {1110, 1187, 1188, 1189});
  guikit::Define_Dialog(d);
}

// The phase profile values of the pattern that a resolution file gives
// instead, in the rows of the profile tables: U V W (Sig-2 Sig-1 Sig-0);
// Asy1, X, Y (alph0, Xt, Yt); LorStr, GauSiz, Asy2 to Asy4 (Z1, beta0,
// alph1, beta1); U2 V2 W2 and the right side's Ur Vr Wr Etar0 (the gamma
// line Gam-2 Gam-1 Gam-0 and LStr); the thermal alph0t beta0t alph1t
// beta1t.
void Clear_Replaced_Widths(engine::model::PCR_Model& m, int pattern) {
  using S = engine::model::Phase_Slot;
  // A run of neighbouring slots: `count` rows starting at `first`. The runs rely on the numeric
  // order of Phase_Slot, so {S::Asy1, 3} covers Asy1, X and Y only while these stay consecutive.
  struct Rows {
    S first;
    int count;
  };
  constexpr Rows tables[] = {{S::U, 3}, {S::Asy1, 3}, {S::LorStr, 5}, {S::U2, 7}, {S::Alph0t, 4}};
  // Goes through the whole phase table, not just the first Nph phases. Assigning an empty slot
  // zeroes the refinement code along with the value, so a replaced width is no longer refined
  // either.
  for (int k = 1; k <= static_cast<int>(m.Phases.size()); ++k)
    for (const Rows& t : tables)
      for (int r = 0; r < t.count; ++r) m.phase_pattern(k, pattern).slot_at(static_cast<int>(t.first) + r) = {};
}

// Inverse of Geometry_Codes, counted from 1: code -1 gives entry 3 and code 3 gives entry 5. A
// code outside the table shows the first entry.
int Geometry_Entry(int ilo) {
  for (int k = 0; k < 5; ++k)
    if (Geometry_Codes[k] == ilo) return k + 1;
  return 1;
}

// An integer shown by entry k for k - 1 (entries 1 to `entries`); another
// value shows entry 1.
Choice Counted_Choice(int& value, int entries) {
  // With 4 entries, value 2 shows entry 3 and entry 3 stores 2. An entry out of range hands back
  // the old value, which is how a list with more lines than `entries` leaves the model unchanged
  // for the extra ones. The Choice keeps a pointer to `value`, so the record must outlive it.
  Choice c;
  c.value = &value;
  c.entries = entries;
  c.entry = [entries](int v) { return v >= 0 && v < entries ? v + 1 : 1; };
  c.take = [entries](int e, int v) { return e >= 1 && e <= entries ? e - 1 : v; };
  return c;
}

// The fields with the resolution function as chosen (its file is read only
// for a function that needs one) and the geometry the dialog opened with
// (it decides which correction the dialog shows).
Bindings Geometry_Bindings(const engine::model::PCR_Model& m, int pattern, bool with_file, int ilo) {
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const bool two_theta = p.Uni == engine::model::uni::Two_Theta;
  // The accessor captures only the member pointer and looks the member up in whichever records it
  // is given, so one binding works for loading and for storing.
  auto real = [](int field, const char* format, float engine::model::Pattern_Record::*member) {
    return Real_Field(field, format, [member](Page_Records& r) -> float& { return r.p.*member; });
  };
  using P = engine::model::Pattern_Record;
  Bindings b = {
      Choice_Field(List_Geometry, Shown::Option,
                   [](Page_Records& r) {
                     Choice c;
                     c.value = &r.p.Ilo;
                     c.entries = 5;
                     c.entry = Geometry_Entry;
                     c.take = [](int e, int v) { return e >= 1 && e <= 5 ? Geometry_Codes[e - 1] : v; };
                     return c;
                   }),
      Radio_Field(std::vector<int>(Res_Controls, Res_Controls + 8),
                  [](Page_Records& r) {
                    Choice c;
                    c.value = &r.p.Res;
                    c.entries = 8;
                    c.entry = [](int v) {
                      for (int k = 0; k < 8; ++k)
                        if (Res_Codes[k] == v) return k + 1;
                      return 1;
                    };
                    // Unlike the geometry list, which keeps the old code, an entry outside 1 to 8
                    // falls back to 0, no resolution function.
                    c.take = [](int e, int) { return e >= 1 && e <= 8 ? Res_Codes[e - 1] : 0; };
                    return c;
                  }),
  };
  if (with_file)
    b.push_back({Field_Irf, 0, 0, "", [](Page_Records& r) { return Place{.text = &r.p.Resolution_File, .trimmed = true}; }});
  b.push_back(Radio_Field(std::vector<int>(Cor_Controls, Cor_Controls + 3),
                          [](Page_Records& r) { return Counted_Choice(r.p.Cor, 3); }));
  b.push_back(Radio_Field(std::vector<int>(Nor_Controls, Nor_Controls + 4),
                          [](Page_Records& r) { return Counted_Choice(r.p.Nor, 4); }));
  if (two_theta) b.push_back(real(Field_Sent0, "(f8.3)", &P::Sent0));
  if (Powder_Profile(m, pattern)) {
    // One control serves both geometries with a different number format. `ilo` holds a single
    // value, so at most one of the two bindings is added; for other geometries Rpolarz is left
    // untouched.
    if (ilo == engine::model::ilo::Transmission) b.push_back(real(Field_Rpolarz, "(f9.4)", &P::Rpolarz));
    if (ilo == engine::model::ilo::Synchrotron) b.push_back(real(Field_Rpolarz, "(g12.5)", &P::Rpolarz));
    b.push_back(real(Field_Cthm, "(f8.4)", &P::Cthm));
    b.push_back(real(Field_MuR, "(f8.4)", &P::muR));
    b.push_back(real(Field_AsyLim, "(f8.2)", &P::AsyLim));
  }
  // The last entry (the Lobanov correction) stores nothing.
  if (!two_theta)
    b.push_back(Choice_Field(List_Iabscor, Shown::Option, [](Page_Records& r) { return Counted_Choice(r.p.Iabscor, 4); }));
  return Optional(std::move(b));
}

}  // namespace

Bindings Geometry_Fields(const engine::model::PCR_Model& m, int pattern) {
  // Uses the function and geometry now in the model, so a pattern without a resolution function
  // lists no file field.
  return Geometry_Bindings(m, pattern, m.pattern(pattern).Res != engine::model::res::None, m.pattern(pattern).Ilo);
}

void Pattern_Geometry_Dialog(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // Patterns count from 1; a number outside 1 to NPATT opens nothing.
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::model::Pattern_Record& p = m.pattern(pattern);
  const bool two_theta = p.Uni == engine::model::uni::Two_Theta;
  // Copied before any event runs, because the geometry list writes p.Ilo while the dialog is open.
  // Reading p.Ilo again at OK would pick the correction field by the new geometry instead of the
  // one the page was opened for.
  const int ilo = p.Ilo;
  Define();
  guikit::Dialog_Load(Geometry_Dialog_Id);
  guikit::Dialog_Title("Pattern Diffraction Geometry Information: Pattern " + std::to_string(pattern));
  if (p.Res == engine::model::res::None) Enable({Field_Irf, Button_Browse}, false);
  // The last two radios are the time-of-flight functions. A 2theta pattern gets neither, and a
  // time-of-flight pattern loses the one that does not fit its profile function.
  if (two_theta) {
    Enable({Res_Controls[6], Res_Controls[7]}, false);
  } else {
    if (p.Npr == engine::model::npr::TOF_Back_To_Back) Enable({Res_Controls[7]}, false);
    if (p.Npr == engine::model::npr::TOF_Epithermal_Thermal) Enable({Res_Controls[6]}, false);
  }
  if (!two_theta) Enable({Field_Sent0}, false);
  if (Powder_Profile(m, pattern)) {
    if (p.Ilo == engine::model::ilo::Synchrotron) guikit::Put_Text(Label_Rpolarz, Synchrotron_Label);
    if (p.Ilo != engine::model::ilo::Transmission && p.Ilo != engine::model::ilo::Synchrotron) Enable({Field_Rpolarz}, false);
  } else {
    Enable({Field_Rpolarz, Field_Cthm, Field_MuR, Field_AsyLim}, false);
  }
  if (two_theta) Enable({List_Iabscor}, false);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, Geometry_Fields(m, pattern), r);
  Page_Events page;
  page.dialog = Geometry_Dialog_Id;
  page.help_page = "dialog_patgeometry.htm";
  // The handlers capture locals of this function by reference, so they are valid only while
  // Run_Page below is running.
  page.changed = [&](const guikit::Event& e) {
    const int f = e.values[0];
    if (f == List_Geometry) {
      // The geometry is taken at once (Cancel keeps it).
      if (Powder_Profile(m, pattern)) {
        // Choosing entry 5 switches the caption to the synchrotron text and sets Ilo to 3; entries
        // 1 to 4 bring back the mosaic caption. For a pattern without a powder profile nothing
        // happens here, and the list is read only at OK.
        const int entry = guikit::Get_Option(List_Geometry);
        guikit::Put_Text(Label_Rpolarz, entry == 5 ? Synchrotron_Label : Mosaic_Label);
        if (entry >= 1 && entry <= 5) p.Ilo = Geometry_Codes[entry - 1];
      }
      return;
    }
    // Any radio of the set leads here, and the position selected now decides: 1 is "None", which
    // disables the file name and its Browse button.
    for (int k = 0; k < 8; ++k)
      if (f == Res_Controls[k]) Enable({Field_Irf, Button_Browse}, guikit::Get_Radio(Res_Controls[0]) != 1);
  };
  page.button = [](int button) {
    if (button == Button_Browse)
      guikit::Put_Text(Field_Irf, Browse_File("Instrumental Resolution File|*.irf|", "Quorvane Input Files", ".irf"));
  };
  page.store = [&]() -> Store_Result {
    // Position in the set, not the model code: 1 means no function, and anything above 1 needs a
    // file.
    const int choice = guikit::Get_Radio(Res_Controls[0]);
    // A resolution function needs its file: nothing is stored without it.
    if (choice > 1 && orbelin::text::Trim(guikit::Get_Text(Field_Irf)).empty())
      return Store_Result("Filename for IRF is neccessary");
    // The bindings are rebuilt from the choice on screen, since the stored Res may still say
    // "None" when a function has just been selected. With "None" selected the file name is left
    // out and the model's name is not rewritten.
    const Store_Result result = Store_Page(m, 0, pattern, Geometry_Bindings(m, pattern, choice > 1, ilo));
    if (result.Stored() && choice > 1 && ed.Doc.New_Model_Flag) {
      try {
        // Cleared first so that the flag tested after the read speaks for this read alone. The
        // read comes after Store_Page because only then does the pattern hold the new function and
        // file name. If the read raises the flag or stops the engine, the phase widths stay as
        // they were, while the page remains stored.
        ed.rc.Engine_Error.clear();
        engine::control::Read_Resolution(ed.rc, pattern);
        if (!ed.rc.Engine_Error.flag) Clear_Replaced_Widths(m, pattern);
      } catch (const Engine_Stop_Request&) {
      }
    }
    return result;
  };
  Run_Page(ed, page);
}

void Define_Geometry_Dialog() {
  Define();
}

}  // namespace editor::dialogs
