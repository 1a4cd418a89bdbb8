#include "editor/dialogs/data_file_dialog.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;
using orbelin::text::Trim;

enum : int {
  Tabs = 1441,
  Page_File = 304,
  Page_Radiation = 303,
  Page_Shape = 109,
  Field_Name = 1099,
  Button_Browse = 1105,
  Radio_X_Ray = 1153,
  List_Anode = 1207,
  Field_Lambda1 = 1159,
  Field_Lambda2 = 1160,
  Field_Ratio = 1161,
  List_Shape = 1107,
  Radio_Code_Shp = 1286,
  Radio_Global_Shp = 1288,
  Radio_2Theta = 1162,
  Radio_TOF = 1163,
  Radio_Energy = 1164,
  Field_Min = 1165,
  Field_Max = 1166,
  Field_Step = 1167,
  Field_Wdt = 1168,
  Field_PSD = 1169,
  Label_Min = 1098,
  Label_Max = 1130,
};

struct Choice {
  int control;
  const char* label;
  int value;
};
constexpr Choice Formats[] = {
    {1100, "Nx01/Nx03 (Old Format)", 1},
    {1101, "Nx01/Nx03/Lx01/Lx04", 6},
    {1102, "Nx02 (Old Format)", 2},
    {1142, "Nx02/Nx13", 3},
    {1143, "Nx05/Nx13L", 7},
    {1144, "DMC/HRPD (P.S.I.)", 8},
    {1145, "Free Format (2thetaI, step, 2ThetaF)", 0},
    {1146, "Two Axis Instrument, Lx03", 5},
    {1147, "GSAS Format", 12},
    {1148, "Socabim Software", 9},
    {1149, "Synchroton (Brookhaven)", 4},
    {1150, "Synchroton (DBWS Software)", -4},
    {1151, "Variable Time X-ray Data", 11},
    {1152, "X,Y,SIGMA (XYDATA)", 10},
    {1170, "X'Celerator (PANalytical)", 13},
    {1171, "ISIS multi-bank normalized", 14},
};
constexpr Choice Jobs[] = {
    {1153, "X-Ray", 0},
    {1154, "Neutron - CW (Nuclear and Magnetic)", 1},
    {1155, "Neutron - T.O.F (Nuclear and Magnetic)", -1},
    {1156, "Pattern Calculation (X-Ray)", 2},
    {1157, "Pattern Calculation (Neutron - CW)", 3},
    {1158, "Pattern Calculation (Neutron - T.O.F.)", -3},
};
// Peak-shape list entries 1..14 and Npr.
constexpr Choice Shapes[] = {
    {1, "Cauchy (Lorentzian)", 1},
    {2, "Gaussian", 0},
    {3, "Modified 1 Lorentzian", 2},
    {4, "Modified 2 Lorentzian", 3},
    {5, "Numerical profile", 8},
    {6, "Pearson VII", 6},
    {7, "Pseudo-Voigt", 5},
    {8, "Pseudo-Voigt * Axial divergence asymmetry", 12},
    {9, "Split pseudo-Voigt", 11},
    {10, "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", 7},
    {11, "Tripled pseudo-Voigt", 4},
    {12, "T.O.F. p-Voigt * B-t-B exponential", 9},
    {13, "T.O.F. p-Voigt * B-t-B exponential (TOF versus d-spacing)", 10},
    {14, "T.O.F. Ikeda-Carpenter * pVoigt", 13},
};

template <std::size_t N>
int Control_Of_Value(const Choice (&table)[N], int value, int fallback) {
  for (const Choice& c : table)
    if (c.value == value) return c.control;
  return fallback;
}

template <std::size_t N>
int Value_Of_Radio(const Choice (&table)[N]) {
  const int position = guikit::Get_Radio(table[0].control);
  if (position >= 1 && position <= static_cast<int>(N)) return table[position - 1].value;
  return table[0].value;
}

void Define() {
  if (guikit::Dialog_Description(Data_File_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Data_File_Dialog_Id;
  d.title = "Profile Data Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_File, Control::Page, "Data File / Format", Tabs));
  c.push_back(Control_Of(Page_Radiation, Control::Page, "Refinement / Simulation", Tabs));
  c.push_back(Control_Of(Page_Shape, Control::Page, "Pattern Calculation/Peak Shape", Tabs));
  c.push_back(Control_Of(Field_Name, Control::Text, "Data File:", Page_File));
  c.push_back(Control_Of(Button_Browse, Control::Push_Button, "Browse...", Page_File));
  c.push_back(Control_Of(1310, Control::Group, "Format", Page_File));
  for (const Choice& f : Formats) c.push_back(Control_Of(f.control, Control::Radio, f.label, 1310));
  for (const Choice& j : Jobs) c.push_back(Control_Of(j.control, Control::Radio, j.label, Page_Radiation));
  c.push_back(Control_Of(1311, Control::Group, "Wavelength", Page_Radiation));
  std::vector<std::string> anodes{"User Defined"};
  for (const Anode& a : Anode_Table) anodes.push_back(a.name);
  c.push_back(List_Of(List_Anode, "", anodes, 1311));
  c.push_back(Real_Of(Field_Lambda1, "Lambda1", "(f9.6)", 0, 50, 1311));
  c.push_back(Real_Of(Field_Lambda2, "Lambda2", "(f9.6)", 0, 50, 1311));
  c.push_back(Real_Of(Field_Ratio, "Ratio", "(f8.4)", 0, 10, 1311));
  c.push_back(Control_Of(1312, Control::Group, "Peak Shape", Page_Shape));
  std::vector<std::string> shapes;
  for (const Choice& s : Shapes) shapes.push_back(s.label);
  c.push_back(List_Of(List_Shape, "", shapes, 1312));
  c.push_back(Control_Of(Radio_Code_Shp, Control::Radio, "Codefil.SHP", 1312));
  c.push_back(Control_Of(Radio_Global_Shp, Control::Radio, "Global.SHP", 1312));
  c.push_back(Control_Of(Radio_2Theta, Control::Radio, "2Theta", Page_Shape));
  c.push_back(Control_Of(Radio_TOF, Control::Radio, "T.O.F. (microseconds)", Page_Shape));
  c.push_back(Control_Of(Radio_Energy, Control::Radio, "Energy (keV)", Page_Shape));
  c.push_back(Control_Of(Label_Min, Control::Label, "Theta_min:", Page_Shape));
  c.push_back(Real_Of(Field_Min, "", "(f11.4)", 0, 360, Page_Shape));
  c.push_back(Control_Of(Label_Max, Control::Label, "Theta_max:", Page_Shape));
  c.push_back(Real_Of(Field_Max, "", "(f11.4)", 0, 360, Page_Shape));
  c.push_back(Real_Of(Field_Step, "Step:", "(f11.4)", 0, 360, Page_Shape));
  c.push_back(Real_Of(Field_Wdt, "Range of calculation of a single reflection in units of FWHM:", "(f8.4)",
                      -guikit::No_Limit, guikit::No_Limit, Page_Shape));
  c.push_back(Real_Of(Field_PSD, "Incident beam angle at sample surface (\xC2\xBA):", "(f8.3)",
                      -guikit::No_Limit, guikit::No_Limit, Page_Shape));
  c.push_back(Control_Of(1, Control::Push_Button, "OK"));
  c.push_back(Control_Of(2, Control::Push_Button, "Cancel"));
  Group_Radios(d, {1100, 1101, 1102, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1150, 1151, 1152, 1170, 1171});
  Group_Radios(d, {1153, 1154, 1155, 1156, 1157, 1158});
  Group_Radios(d, {Radio_Code_Shp, Radio_Global_Shp});
  Group_Radios(d, {Radio_2Theta, Radio_TOF, Radio_Energy});
  guikit::Define_Dialog(d);
}

void Show_Wavelengths(double l1, double l2, double ratio) {
  guikit::Put_Real(Field_Lambda1, l1, "(f9.6)");
  guikit::Put_Real(Field_Lambda2, l2, "(f9.6)");
  guikit::Put_Real(Field_Ratio, std::fabs(ratio), "(f8.4)");
}

// Labels, ranges and the fields that follow the scattering variable.
void Show_Variable(int uni, int cry) {
  const char* labels[3][2] = {{"Theta_min:", "Theta_max:"}, {"TOF_min:", "TOF_max:"}, {"E_min:", "E_max:"}};
  const int k = uni == 1 ? 1 : uni == 2 ? 2 : 0;
  guikit::Put_Text(Label_Min, labels[k][0]);
  guikit::Put_Text(Label_Max, labels[k][1]);
  const double high = k == 0 ? 360.0 : 1e16;
  for (int f : {Field_Min, Field_Max, Field_Step, Field_Wdt, Field_PSD}) guikit::Range_Real(f, 0.0, high);
  Enable({Field_PSD}, k == 0);
  Enable({Field_Lambda1, Field_Lambda2, Field_Ratio, List_Anode}, k == 0 && cry == 0);
}

std::string Detected_Extension(const std::string& code) {
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (guikit::File_Exists(code + ext)) return ext;
  return {};
}

}  // namespace

int Anode_Entry(double lambda1) {
  for (int k = 0; k < 7; ++k)
    if (std::fabs(Anode_Table[k].k_alpha1 - lambda1) <= 0.0001 + 1e-9) return k + 2;
  return 1;
}

void Pattern_Data_File_Dialog(Editor& ed, int& pattern) {
  engine::run::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::run::Pattern_Record& p = m.pattern(pattern);
  std::string& stem = ed.rc.Data_File[static_cast<std::size_t>(pattern - 1)];
  std::string& ext = ed.rc.Data_Ext[static_cast<std::size_t>(pattern - 1)];
  Define();
  guikit::Dialog_Load(Data_File_Dialog_Id);
  guikit::Dialog_Title("Profile Data Information: Pattern " + std::to_string(pattern));
  const std::string code(Trim(ed.Doc.Current_Code));
  const std::string detected = Detected_Extension(code);
  std::string name = m.Single_Pattern_Form ? code + detected
                                           : std::string(Trim(stem)) + std::string(Trim(ext));
  guikit::Put_Text(Field_Name, name);
  guikit::Put_Radio(Control_Of_Value(Formats, p.Ins, 1145));
  guikit::Put_Radio(Control_Of_Value(Jobs, p.Job, Radio_X_Ray));
  const int uni = p.Uni == 1 || p.Uni == 2 ? p.Uni : 0;
  Show_Variable(uni, m.Cry);
  if (m.Cry == 0 && uni == 0) {
    Show_Wavelengths(p.Lambda1, p.Lambda2, p.Ratio);
    guikit::Put_Option(List_Anode, Anode_Entry(p.Lambda1));
  }
  guikit::Put_Radio(uni == 1 ? Radio_TOF : uni == 2 ? Radio_Energy : Radio_2Theta);
  if (uni == 0) guikit::Put_Real(Field_PSD, p.PSD, "(f8.3)");
  guikit::Put_Real(Field_Min, p.Thmin, "(f11.4)");
  guikit::Put_Real(Field_Max, p.Thmax, "(f11.4)");
  guikit::Put_Real(Field_Step, p.Step, "(f11.4)");
  if (m.Cry == 0)
    guikit::Put_Real(Field_Wdt, p.Wdt, "(f8.4)");
  else
    Enable({Field_Wdt}, false);
  Enable({Radio_Code_Shp, Radio_Global_Shp}, false);
  int shape_entry = 1;
  for (const Choice& s : Shapes)
    if (s.value == p.Npr && p.Npr >= 0 && p.Npr <= 13) shape_entry = s.control;
  guikit::Put_Option(List_Shape, shape_entry);
  if (p.Npr == 8) {
    Enable({Radio_Code_Shp, Radio_Global_Shp}, true);
    guikit::Put_Radio(guikit::File_Exists(code + ".shp") ? Radio_Code_Shp : Radio_Global_Shp);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Data_File_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      switch (e.values[0]) {
        case Radio_2Theta: Show_Variable(0, m.Cry); break;
        case Radio_TOF: Show_Variable(1, m.Cry); break;
        case Radio_Energy: Show_Variable(2, m.Cry); break;
        case List_Anode: {
          const int entry = guikit::Get_Option(List_Anode);
          if (entry >= 2 && entry <= 8)
            Show_Wavelengths(Anode_Table[entry - 2].k_alpha1, Anode_Table[entry - 2].k_alpha2, 0.5);
          else
            Show_Wavelengths(p.Lambda1, p.Lambda2, p.Ratio);
          break;
        }
        case List_Shape: Enable({Radio_Code_Shp, Radio_Global_Shp}, guikit::Get_Option(List_Shape) == 5); break;
        default: break;
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Browse: {
        const std::string chosen =
            Browse_File("Name of Profile Data|*.dat;*.csv;*.xrdml|", "Quorvane Input Files", detected, name);
        if (!chosen.empty()) name = chosen;
        guikit::Put_Text(Field_Name, name);
        break;
      }
      case 9: Show_Help_Page(ed, "dialog_patdatafile.htm"); break;
      case 1: {
        std::string given = guikit::Get_Text(Field_Name);
        if (given.size() > 255) given.resize(255);
        const std::size_t dot = given.rfind('.');
        if (dot == std::string::npos) {
          stem = std::string(Trim(given));
        } else {
          stem = given.substr(0, dot);
          std::string e2(Trim(given.substr(dot)));
          if (e2.size() > 6) e2.resize(6);
          ext = e2;
        }
        p.Ins = Value_Of_Radio(Formats);
        p.Job = Value_Of_Radio(Jobs);
        if (m.Cry == 0 && p.Uni == 0) {
          if (const auto v = Read_Real(Field_Lambda1)) p.Lambda1 = static_cast<float>(*v);
          if (const auto v = Read_Real(Field_Lambda2)) p.Lambda2 = static_cast<float>(*v);
          if (const auto v = Read_Real(Field_Ratio)) {
            // The magnitude: the writer gives it back the sign the file had.
            p.Ratio = static_cast<float>(std::fabs(*v));
          }
        }
        const int r = guikit::Get_Radio(Radio_2Theta);
        p.Uni = r == 2 ? 1 : r == 3 ? 2 : 0;
        if (p.Uni == 0)
          if (const auto v = Read_Real(Field_PSD)) p.PSD = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_Min)) p.Thmin = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_Max)) p.Thmax = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_Step)) p.Step = static_cast<float>(*v);
        if (m.Cry == 0)
          if (const auto v = Read_Real(Field_Wdt)) p.Wdt = static_cast<float>(*v);
        const int entry = guikit::Get_Option(List_Shape);
        if (entry >= 1 && entry <= 14) p.Npr = Shapes[entry - 1].value;
        open = false;
        break;
      }
      case 2: open = false; break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Data_File_Dialog_Id);
}

void Define_Data_File_Dialog() {
  Define();
}

}  // namespace editor::dialogs
