/*
 * Edits the data file, format, radiation, wavelengths, range and peak shape of one pattern.
 * Constant tables give both the controls and the translation between list entries and model
 * values. Data_File_Bindings picks the controls that are tied to the model: opening the dialog
 * loads through it, and storing reads back through it with the scattering variable chosen on
 * screen. Events in between change labels, limits, enabled states and the wavelengths shown, but
 * not the model. The file name travels separately, in the stem and extension strings of the run,
 * and is written after the records have been stored.
 */
#include "editor/dialogs/data_file_dialog.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Control;
using orbelin::text::Trim;

using namespace data_file;

// In Formats and Jobs the control is the id of a radio button; in Shapes it is the position in the
// list. The value is what the model stores. Entries are counted by row, so the order of a table
// matters as well as its contents.
struct Table_Row {
  int control;
  const char* label;
  int value;
};
// The free format with value 0 is row 7, and Data_File_Bindings names that row as its fallback, so
// a row inserted above it shifts the fallback. The button ids are listed again by hand in the
// radio groups of Define, where a new row is needed too.
constexpr Table_Row Formats[] = {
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
// Row 1 is the fallback for a Job that is not listed. Moving the rows changes the entry numbers
// but not the stored values, as both directions go through this table.
constexpr Table_Row Jobs[] = {
    {1153, "X-Ray", 0},
    {1154, "Neutron - CW (Nuclear and Magnetic)", 1},
    {1155, "Neutron - T.O.F (Nuclear and Magnetic)", -1},
    {1156, "Pattern Calculation (X-Ray)", 2},
    {1157, "Pattern Calculation (Neutron - CW)", 3},
    {1158, "Pattern Calculation (Neutron - T.O.F.)", -3},
};
// Peak-shape list entries 1..14 and Npr.
constexpr Table_Row Shapes[] = {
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

// A radio group or list of a table: entry k shows the value of the k-th
// row; a value no row holds shows the entry `fallback`.
template <std::size_t N>
Choice Table_Choice(int& value, const Table_Row (&table)[N], int fallback) {
  // The Choice keeps a reference to the table, which must therefore live as long as the Choice
  // does. The tables of this file are constants with static lifetime.
  Choice c;
  c.value = &value;
  c.entries = static_cast<int>(N);
  // An Ins of 3 is found in the fourth row of Formats and shows entry 4. A value such as 99 is in
  // no row and shows the fallback, 7 for the formats.
  c.entry = [&table, fallback](int v) {
    for (std::size_t k = 0; k < N; ++k)
      if (table[k].value == v) return static_cast<int>(k) + 1;
    return fallback;
  };
  // An entry outside the table returns the value already held, so a group with no button chosen
  // leaves it alone.
  c.take = [&table](int e, int v) { return e >= 1 && e <= static_cast<int>(N) ? table[e - 1].value : v; };
  return c;
}

template <std::size_t N>
std::vector<int> Radios_Of(const Table_Row (&table)[N]) {
  // The ids keep the order of the rows, so the position of a button in the group equals the entry
  // number used by Table_Choice.
  std::vector<int> r;
  for (const Table_Row& row : table) r.push_back(row.control);
  return r;
}

void Define() {
  // The resource is declared once; later calls find its description and return.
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
  for (const Table_Row& f : Formats) c.push_back(Control_Of(f.control, Control::Radio, f.label, 1310));
  for (const Table_Row& j : Jobs) c.push_back(Control_Of(j.control, Control::Radio, j.label, Page_Radiation));
  c.push_back(Control_Of(1311, Control::Group, "Wavelength", Page_Radiation));
  // The extra first entry shifts the anodes: Anode_Table[k] stands at entry k + 2. Anode_Entry and
  // the handler of List_Anode both count on that offset.
  std::vector<std::string> anodes{"User Defined"};
  for (const Anode& a : Anode_Table) anodes.push_back(a.name);
  c.push_back(List_Of(List_Anode, "", anodes, 1311));
  c.push_back(Real_Of(Field_Lambda1, "Lambda1", "(f9.6)", 0, 50, 1311));
  c.push_back(Real_Of(Field_Lambda2, "Lambda2", "(f9.6)", 0, 50, 1311));
  c.push_back(Real_Of(Field_Ratio, "Ratio", "(f8.4)", 0, 10, 1311));
  c.push_back(Control_Of(1312, Control::Group, "Peak Shape", Page_Shape));
  std::vector<std::string> shapes;
  for (const Table_Row& s : Shapes) shapes.push_back(s.label);
  c.push_back(List_Of(List_Shape, "", shapes, 1312));
  c.push_back(Control_Of(Radio_Code_Shp, Control::Radio, "Codefil.SHP", 1312));
  c.push_back(Control_Of(Radio_Global_Shp, Control::Radio, "Global.SHP", 1312));
  c.push_back(Control_Of(Radio_2Theta, Control::Radio, "2Theta", Page_Shape));
  c.push_back(Control_Of(Radio_TOF, Control::Radio, "T.O.F. (microseconds)", Page_Shape));
  c.push_back(Control_Of(Radio_Energy, Control::Radio, "Energy (keV)", Page_Shape));
  c.push_back(Control_Of(Label_Min, Control::Label, "Theta_min:", Page_Shape));
  // The limits of 0 to 360 given here suit angles. Show_Variable sets them anew when the dialog
  // opens and when another scattering variable is chosen.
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
  // Four groups keep format, radiation, shape source and scattering variable independent of each
  // other.
  Group_Radios(d, {1100, 1101, 1102, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1150, 1151, 1152, 1170, 1171});
  Group_Radios(d, {1153, 1154, 1155, 1156, 1157, 1158});
  Group_Radios(d, {Radio_Code_Shp, Radio_Global_Shp});
  Group_Radios(d, {Radio_2Theta, Radio_TOF, Radio_Energy});
  guikit::Define_Dialog(d);
}

// Writes to the controls and not to the model. The ratio is shown without its sign, so a stored
// -0.5 appears as 0.5.
void Show_Wavelengths(double l1, double l2, double ratio) {
  guikit::Put_Real(Field_Lambda1, l1, "(f9.6)");
  guikit::Put_Real(Field_Lambda2, l2, "(f9.6)");
  guikit::Put_Real(Field_Ratio, std::fabs(ratio), "(f8.4)");
}

// Labels, ranges and the fields that follow the scattering variable (the
// wavelengths only for a powder profile, the incidence angle not for
// integrated intensities).
void Show_Variable(int uni, bool profile, bool integrated) {
  const char* labels[3][2] = {{"Theta_min:", "Theta_max:"}, {"TOF_min:", "TOF_max:"}, {"E_min:", "E_max:"}};
  // Any value other than time of flight or energy is treated as 2theta and uses the first row of
  // labels.
  const int k = uni == engine::model::uni::Time_Of_Flight ? 1 : uni == engine::model::uni::Energy ? 2 : 0;
  guikit::Put_Text(Label_Min, labels[k][0]);
  guikit::Put_Text(Label_Max, labels[k][1]);
  // Times of flight in microseconds go far beyond 360, so the upper limit is lifted for the other
  // two variables. The same limit is applied to all five fields in the loop.
  const double high = k == 0 ? 360.0 : 1e16;
  for (int f : {Field_Min, Field_Max, Field_Step, Field_Wdt, Field_PSD}) guikit::Range_Real(f, 0.0, high);
  Enable({Field_PSD}, k == 0 && !integrated);
  // A time-of-flight or energy pattern has the wavelength fields and the anode list disabled, and
  // so has a 2theta pattern that is not a powder profile.
  Enable({Field_Lambda1, Field_Lambda2, Field_Ratio, List_Anode}, k == 0 && profile);
}

std::string Detected_Extension(const std::string& code) {
  // The order sets the priority: if both a .dat and a .csv file exist for the code, .dat is
  // returned. With none of the three the result is empty.
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (guikit::File_Exists(code + ext)) return ext;
  return {};
}

// The fields with the scattering variable as shown: the incidence angle
// of 2theta patterns is read only while 2theta is chosen.  A pattern of
// integrated intensities has neither range nor peak shape in its file:
// they are not shown (nor read).
Bindings Data_File_Bindings(const engine::model::PCR_Model& m, int pattern, bool two_theta) {
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const bool profile = Powder_Profile(m, pattern);
  // Reduces Uni to one of three cases, so an unexpected value is handled as 2theta here just as it
  // is when the dialog opens.
  const int uni = p.Uni == engine::model::uni::Time_Of_Flight || p.Uni == engine::model::uni::Energy ? p.Uni : 0;
  auto real = [](int field, const char* format, float engine::model::Pattern_Record::*member) {
    return Real_Field(field, format, [member](Page_Records& r) -> float& { return r.p.*member; });
  };
  using P = engine::model::Pattern_Record;
  // Format and radiation are bound for every pattern, with the free format (row 7) and X-ray (row
  // 1) shown for values missing from the tables.
  Bindings b = {
      Radio_Field(Radios_Of(Formats), [](Page_Records& r) { return Table_Choice(r.p.Ins, Formats, 7); }),
      Radio_Field(Radios_Of(Jobs), [](Page_Records& r) { return Table_Choice(r.p.Job, Jobs, 1); }),
  };
  // This condition looks at the variable the model holds, not the one chosen on screen. The
  // wavelengths are therefore still read if the user has just switched a 2theta profile to another
  // variable.
  if (profile && uni == engine::model::uni::Two_Theta) {
    b.push_back(real(Field_Lambda1, "(f9.6)", &P::Lambda1));
    b.push_back(real(Field_Lambda2, "(f9.6)", &P::Lambda2));
    // The magnitude: the writer gives it back the sign the file had.
    b.push_back({Field_Ratio, 0, 0, "(f8.4)", [](Page_Records& r) { return Place{.real = &r.p.Ratio, .magnitude = true}; }});
  }
  b.push_back(Radio_Field({Radio_2Theta, Radio_TOF, Radio_Energy}, [](Page_Records& r) {
    Choice c;
    c.value = &r.p.Uni;
    c.entries = 3;
    // Uni counts from 0 and the buttons from 1: values 0, 1 and 2 show buttons 1, 2 and 3, and
    // anything else shows the first. The next line is the reverse and falls back to 0.
    c.entry = [](int v) { return v == 1 ? 2 : v == 2 ? 3 : 1; };
    c.take = [](int e, int) { return e == 2 ? 1 : e == 3 ? 2 : 0; };
    return c;
  }));
  // Returns ahead of the range, the step and the shape, so storing a pattern of integrated
  // intensities leaves those values as they are.
  if (p.Int) return Optional(std::move(b));
  // Both conditions are needed: the stored variable must be 2theta and the button must still be on
  // it. After a switch to time of flight the angle is not read.
  if (uni == engine::model::uni::Two_Theta && two_theta) b.push_back(real(Field_PSD, "(f8.3)", &P::PSD));
  b.push_back(real(Field_Min, "(f11.4)", &P::Thmin));
  b.push_back(real(Field_Max, "(f11.4)", &P::Thmax));
  b.push_back(real(Field_Step, "(f11.4)", &P::Step));
  if (profile) b.push_back(real(Field_Wdt, "(f8.4)", &P::Wdt));
  b.push_back(Choice_Field(List_Shape, Shown::Option, [](Page_Records& r) {
    Choice c = Table_Choice(r.p.Npr, Shapes, 1);
    // Replaces the lookup made by Table_Choice but keeps its take. The control column of Shapes
    // equals the row number, so an Npr of 8 shows entry 5. Values outside 0 to 13 or not in the
    // table show entry 1.
    c.entry = [](int v) {
      for (const Table_Row& s : Shapes)
        if (s.value == v && v >= 0 && v <= 13) return s.control;
      return 1;
    };
    return c;
  }));
  return Optional(std::move(b));
}

// The data file named: its stem and extension for the run.
void Store_Name(std::string given, std::string& stem, std::string& ext) {
  // The limit of 255 characters applies to the whole name, before it is split, so an overlong name
  // can lose its extension.
  if (given.size() > 255) given.resize(255);
  // Splits at the last dot, so run.1.dat gives the stem run.1 and the extension .dat.
  const std::size_t dot = given.rfind('.');
  if (dot == std::string::npos) {
    // A name without a dot replaces just the stem, and the extension held before stays in force.
    stem = std::string(Trim(given));
    return;
  }
  stem = given.substr(0, dot);
  std::string e2(Trim(given.substr(dot)));
  // The limit of six counts the dot, which is exactly the length of .xrdml.
  if (e2.size() > 6) e2.resize(6);
  ext = e2;
}

}  // namespace

// Passes true for the 2theta choice, so the incidence angle is included whenever the model itself
// holds a 2theta pattern that is not integrated intensities.
Bindings Data_File_Fields(const engine::model::PCR_Model& m, int pattern) {
  return Data_File_Bindings(m, pattern, true);
}

int Anode_Entry(double lambda1) {
  // Seven anodes give the entries 2 to 8, and the first one close enough wins. The extra 1e-9
  // keeps a difference of 0.0001 from failing through rounding. With no match the result is 1, the
  // user-defined entry.
  for (int k = 0; k < 7; ++k)
    if (std::fabs(Anode_Table[k].k_alpha1 - lambda1) <= 0.0001 + 1e-9) return k + 2;
  return 1;
}

void Pattern_Data_File_Dialog(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // Patterns count from 1, and this test also protects the two lookups with pattern - 1 below.
  if (pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  // Stem and extension are references into the run, so Store_Name changes the run directly when
  // the page is stored.
  std::string& stem = ed.rc.Data_File[static_cast<std::size_t>(pattern - 1)];
  std::string& ext = ed.rc.Data_Ext[static_cast<std::size_t>(pattern - 1)];
  Define();
  guikit::Dialog_Load(Data_File_Dialog_Id);
  guikit::Dialog_Title("Profile Data Information: Pattern " + std::to_string(pattern));
  const std::string code(Trim(ed.Doc.Current_Code));
  const std::string detected = Detected_Extension(code);
  // In the single-pattern form the name follows the current code and the file found on disk;
  // otherwise it is joined from the stem and extension held for this pattern.
  std::string name = m.Single_Pattern_Form ? code + detected
                                           : std::string(Trim(stem)) + std::string(Trim(ext));
  guikit::Put_Text(Field_Name, name);
  const int uni = p.Uni == engine::model::uni::Time_Of_Flight || p.Uni == engine::model::uni::Energy ? p.Uni : 0;
  // Both are worked out once and used by the handlers below for as long as the dialog is open.
  const bool profile = Powder_Profile(m, pattern), integrated = p.Int;
  Show_Variable(uni, profile, integrated);
  if (profile && uni == engine::model::uni::Two_Theta) guikit::Put_Option(List_Anode, Anode_Entry(p.Lambda1));
  if (!profile) Enable({Field_Wdt}, false);
  if (integrated) Enable({Field_Min, Field_Max, Field_Step, List_Shape}, false);
  // The shape buttons start disabled and are freed further down for a numerical profile, or later
  // by the peak-shape list.
  Enable({Radio_Code_Shp, Radio_Global_Shp}, false);
  Page_Records r = Take_Records(m, 0, pattern);
  Load_Fields(m, Data_File_Fields(m, pattern), r);
  if (p.Npr == engine::model::npr::Numerical && !integrated) {
    Enable({Radio_Code_Shp, Radio_Global_Shp}, true);
    // Picks the button by looking for a .shp file named after the code. The bindings do not
    // include these two buttons, so the choice is worked out again at the next opening.
    guikit::Put_Radio(guikit::File_Exists(code + ".shp") ? Radio_Code_Shp : Radio_Global_Shp);
  }
  Page_Events page;
  page.dialog = Data_File_Dialog_Id;
  page.help_page = "dialog_patdatafile.htm";
  page.changed = [&](const guikit::Event& e) {
    switch (e.values[0]) {
      case Radio_2Theta: Show_Variable(0, profile, integrated); break;
      case Radio_TOF: Show_Variable(1, profile, integrated); break;
      case Radio_Energy: Show_Variable(2, profile, integrated); break;
      case List_Anode: {
        const int entry = guikit::Get_Option(List_Anode);
        // Entries 2 to 8 are anodes and bring their two wavelengths with a ratio of 0.5. Entry 1
        // returns to the values in the model, which p still refers to, and drops numbers typed
        // since.
        if (entry >= 2 && entry <= 8)
          Show_Wavelengths(Anode_Table[entry - 2].k_alpha1, Anode_Table[entry - 2].k_alpha2, 0.5);
        else
          Show_Wavelengths(p.Lambda1, p.Lambda2, p.Ratio);
        break;
      }
      // Entry 5 is the numerical profile in Shapes, the one shape that reads its points from a
      // .shp file.
      case List_Shape: Enable({Radio_Code_Shp, Radio_Global_Shp}, guikit::Get_Option(List_Shape) == 5); break;
      default: break;
    }
  };
  page.button = [&](int button) {
    if (button != Button_Browse) return;
    const std::string chosen =
        Browse_File("Name of Profile Data|*.dat;*.csv;*.xrdml|", "Quorvane Input Files", detected, name);
    // An empty result leaves the previous name standing, and the field is then written with it.
    if (!chosen.empty()) name = chosen;
    guikit::Put_Text(Field_Name, name);
  };
  page.store = [&] {
    // Takes the records afresh from the model and builds the bindings with the variable now on
    // screen, so the incidence angle is read just while 2theta is chosen.
    const Store_Result result = Store_Records(m, Take_Records(m, 0, pattern),
                                              Data_File_Bindings(m, pattern, guikit::Get_Radio(Radio_2Theta) == 1));
    // The name is split into the run after the records have been accepted. If they are not, stem
    // and extension stay as they were and match the unchanged model.
    if (result.Stored()) Store_Name(guikit::Get_Text(Field_Name), stem, ext);
    return result;
  };
  // The handlers hold references to name, detected and the other locals, so they must not be kept
  // after this function returns.
  Run_Page(ed, page);
}

void Define_Data_File_Dialog() {
  Define();
}

}  // namespace editor::dialogs
