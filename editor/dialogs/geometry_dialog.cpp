#include "editor/dialogs/geometry_dialog.h"

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/data/resolution.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

enum : int {
  List_Geometry = 1114,
  Tabs = 1487,
  Page_Irf = 121,
  Page_Corrections = 301,
  Field_Irf = 1185,
  Button_Browse = 1105,
  Field_Sent0 = 1183,
  Field_Cthm = 1096,
  Field_Rpolarz = 1095,
  Label_Rpolarz = 1184,
  Field_MuR = 1036,
  Field_AsyLim = 1037,
  List_Iabscor = 1109,
};

constexpr int Geometry_Codes[5] = {0, 1, -1, 2, 3};
constexpr int Res_Controls[8] = {1108, 1295, 20001, 1296, 20002, 1297, 1298, 1299};
constexpr int Res_Codes[8] = {0, 1, 2, 3, 4, -1, 5, 6};
constexpr int Cor_Controls[3] = {1291, 1292, 1293};
constexpr int Nor_Controls[4] = {1110, 1187, 1188, 1189};
const char* const Mosaic_Label = "Fraction of mosaic-crystal(transmission):";
const char* const Synchrotron_Label = "Polarisation factor (Synchroton):";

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
void Clear_Replaced_Widths(engine::run::PCR_Model& m, int pattern) {
  using S = engine::run::Phase_Slot;
  struct Rows {
    S first;
    int count;
  };
  constexpr Rows tables[] = {{S::U, 3}, {S::Asy1, 3}, {S::LorStr, 5}, {S::U2, 7}, {S::Alph0t, 4}};
  for (int k = 1; k <= static_cast<int>(m.Phases.size()); ++k)
    for (const Rows& t : tables)
      for (int r = 0; r < t.count; ++r) m.phase_pattern(k, pattern).slot_at(static_cast<int>(t.first) + r) = {};
}

int Geometry_Entry(int ilo) {
  for (int k = 0; k < 5; ++k)
    if (Geometry_Codes[k] == ilo) return k + 1;
  return 1;
}

}  // namespace

void Pattern_Geometry_Dialog(Editor& ed, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  const bool two_theta = p.Uni == 0;
  Define();
  guikit::Dialog_Load(Geometry_Dialog_Id);
  guikit::Dialog_Title("Pattern Diffraction Geometry Information: Pattern " + std::to_string(pattern));
  guikit::Put_Option(List_Geometry, Geometry_Entry(p.Ilo));
  int res_choice = 0;
  for (int k = 0; k < 8; ++k)
    if (Res_Codes[k] == p.Res) res_choice = k;
  guikit::Put_Radio(Res_Controls[res_choice]);
  if (res_choice == 0)
    Enable({Field_Irf, Button_Browse}, false);
  else
    guikit::Put_Text(Field_Irf, orbelin::text::Trim(p.Resolution_File));
  if (two_theta) {
    Enable({Res_Controls[6], Res_Controls[7]}, false);
  } else {
    if (p.Npr == 9) Enable({Res_Controls[7]}, false);
    if (p.Npr == 10) Enable({Res_Controls[6]}, false);
  }
  guikit::Put_Radio(Cor_Controls[p.Cor >= 0 && p.Cor <= 2 ? p.Cor : 0]);
  guikit::Put_Radio(Nor_Controls[p.Nor >= 0 && p.Nor <= 3 ? p.Nor : 0]);
  if (two_theta)
    guikit::Put_Real(Field_Sent0, p.Sent0, "(f8.3)");
  else
    Enable({Field_Sent0}, false);
  if (m.Cry == 0) {
    if (p.Ilo == 2) {
      guikit::Put_Real(Field_Rpolarz, p.Rpolarz, "(f9.4)");
    } else if (p.Ilo == 3) {
      guikit::Put_Text(Label_Rpolarz, Synchrotron_Label);
      guikit::Put_Real(Field_Rpolarz, p.Rpolarz, "(g12.5)");
    } else {
      Enable({Field_Rpolarz}, false);
    }
    guikit::Put_Real(Field_Cthm, p.Cthm, "(f8.4)");
    guikit::Put_Real(Field_MuR, p.muR, "(f8.4)");
    guikit::Put_Real(Field_AsyLim, p.AsyLim, "(f8.2)");
  } else {
    Enable({Field_Rpolarz, Field_Cthm, Field_MuR, Field_AsyLim}, false);
  }
  if (two_theta)
    Enable({List_Iabscor}, false);
  else
    guikit::Put_Option(List_Iabscor, p.Iabscor >= 0 && p.Iabscor <= 3 ? p.Iabscor + 1 : 1);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Geometry_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int f = e.values[0];
      if (f == List_Geometry) {
        if (m.Cry == 0) {
          const int entry = guikit::Get_Option(List_Geometry);
          guikit::Put_Text(Label_Rpolarz, entry == 5 ? Synchrotron_Label : Mosaic_Label);
          if (entry >= 1 && entry <= 5) p.Ilo = Geometry_Codes[entry - 1];
        }
      } else {
        for (int k = 0; k < 8; ++k)
          if (f == Res_Controls[k]) Enable({Field_Irf, Button_Browse}, guikit::Get_Radio(Res_Controls[0]) != 1);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Browse: {
        guikit::Put_Text(Field_Irf, Browse_File("Instrumental Resolution File|*.irf|", "Quorvane Input Files", ".irf"));
        break;
      }
      case 9: Show_Help_Page(ed, "dialog_patgeometry.htm"); break;
      case 1: {
        const int choice = guikit::Get_Radio(Res_Controls[0]);
        const std::string name(orbelin::text::Trim(guikit::Get_Text(Field_Irf)));
        // A resolution function needs its file: nothing is stored without it.
        if (choice > 1 && name.empty()) {
          orbelin::messages::Error_Message_Box("Filename for IRF is neccessary");
          guikit::Dialog_Select(Geometry_Dialog_Id);
          break;
        }
        const int entry = guikit::Get_Option(List_Geometry);
        if (entry >= 1 && entry <= 5) p.Ilo = Geometry_Codes[entry - 1];
        p.Res = choice >= 1 && choice <= 8 ? Res_Codes[choice - 1] : 0;
        if (choice > 1) {
          p.Resolution_File = name;
          if (ed.Doc.New_Model_Flag) {
            try {
              ed.rc.Engine_Error.clear();
              engine::data::Read_Resolution_File(ed.rc, pattern);
              if (!ed.rc.Engine_Error.flag) Clear_Replaced_Widths(m, pattern);
            } catch (const Engine_Stop_Request&) {
            }
          }
        }
        const int cor = guikit::Get_Radio(Cor_Controls[0]);
        if (cor >= 1) p.Cor = cor - 1;
        const int nor = guikit::Get_Radio(Nor_Controls[0]);
        if (nor >= 1) p.Nor = nor - 1;
        if (two_theta)
          if (const auto v = Read_Real(Field_Sent0)) p.Sent0 = static_cast<float>(*v);
        if (m.Cry == 0) {
          if (const auto v = Read_Real(Field_Cthm)) p.Cthm = static_cast<float>(*v);
          if (const auto v = Read_Real(Field_MuR)) p.muR = static_cast<float>(*v);
          if (const auto v = Read_Real(Field_AsyLim)) p.AsyLim = static_cast<float>(*v);
          if (Enabled(Field_Rpolarz))
            if (const auto v = Read_Real(Field_Rpolarz)) p.Rpolarz = static_cast<float>(*v);
        }
        if (!two_theta) {
          const int abs_entry = guikit::Get_Option(List_Iabscor);
          if (abs_entry >= 1 && abs_entry <= 4) p.Iabscor = abs_entry - 1;
        }
        open = false;
        break;
      }
      case 2: open = false; break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Geometry_Dialog_Id);
}

void Define_Geometry_Dialog() {
  Define();
}

}  // namespace editor::dialogs
