/*
 * Sets up a one-phase pattern calculation from a few choices: the radiation, the instrument and,
 * if wanted, an imported structure. Simple_Calculation_Dialog runs the event loop and works on the
 * document's model through ed. The import buttons change that model at once and
 * Show_Template_Structure copies it into the grids, while the radiation and the instrument reach
 * it only on OK. OK first makes sure there is a model, then sets the pattern type, and lastly
 * deals with the resolution file, whose kind Get_IRF_Ireso takes from its first line. That order
 * matters, since the later steps read or replace what the earlier ones stored.
 */
#include "editor/dialogs/template_dialog.h"

#include <cstdio>
#include <fstream>

#include "editor/dialogs/dialog_support.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/structure_imports.h"
#include "engine/control/read_pcr.h"
#include "engine/model/flag_codes.h"
#include "engine/model/control_lines.h"
#include "engine/model/slots.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

// The three group boxes have no name here: Define gives them 1620 to 1622 directly, so a new
// control must not take those numbers.
enum : int {
  Radio_Xray = 1600,
  Radio_Neutron = 1601,
  Radio_TOF = 1602,
  Radio_Default = 1603,
  Radio_Irf = 1604,
  Field_Irf = 1605,
  Button_Browse = 1606,
  Button_Ascii = 1607,
  Button_Cif = 1608,
  Button_Shelx = 1609,
  Tabs = 1610,
  Page_Cell = 1611,
  Page_Atoms = 1612,
  Grid_Cell = 1613,
  Field_Symbol = 1614,
  Check_Magnetic = 1615,
  Spin_Operators = 1616,
  Grid_Operators = 1617,
  Grid_Atoms = 1618,
  Grid_Moments = 1619,
};

// Registers the dialog once; a second call finds the description and returns, so both the opening
// and Define_Template_Dialog may call it in any order.
void Define() {
  if (guikit::Dialog_Description(Template_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Template_Dialog_Id;
  d.title = "Simple Calculation Template";
  auto& c = d.controls;
  c.push_back(Control_Of(1620, Control::Group, "Type"));
  c.push_back(Control_Of(Radio_Xray, Control::Radio, "Xray", 1620));
  c.push_back(Control_Of(Radio_Neutron, Control::Radio, "Neutron", 1620));
  c.push_back(Control_Of(Radio_TOF, Control::Radio, "T.O.F.", 1620));
  c.push_back(Control_Of(1621, Control::Group, "Instrumental Resolution File"));
  c.push_back(Control_Of(Radio_Default, Control::Radio, "Default values", 1621));
  c.push_back(Control_Of(Radio_Irf, Control::Radio, "IRF File", 1621));
  c.push_back(Control_Of(Field_Irf, Control::Text, "", 1621));
  c.push_back(Control_Of(Button_Browse, Control::Push_Button, "Browse", 1621));
  c.push_back(Control_Of(1622, Control::Group, "Import Files"));
  c.push_back(Control_Of(Button_Ascii, Control::Push_Button, "Ascii", 1622));
  c.push_back(Control_Of(Button_Cif, Control::Push_Button, "Cif", 1622));
  c.push_back(Control_Of(Button_Shelx, Control::Push_Button, "Shelx", 1622));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Cell, Control::Page, "Cell Parameters/ SpaceGroup", Tabs));
  c.push_back(Control_Of(Page_Atoms, Control::Page, "Atoms Information", Tabs));
  // The cell grid has a single row of six columns, in the order in which Show_Template_Structure
  // writes the cell: three lengths, then three angles.
  guikit::Control_Spec cell = Control_Of(Grid_Cell, Control::Grid, "", Page_Cell);
  for (const char* h : {"a", "b", "c"}) cell.columns.push_back(Col(h, Column_Kind::Real, 11, "(f11.6)"));
  for (const char* h : {"alpha", "beta", "gamma"}) cell.columns.push_back(Col(h, Column_Kind::Real, 11, "(f11.3)"));
  cell.rows = 1;
  c.push_back(cell);
  c.push_back(Control_Of(Field_Symbol, Control::Text, "Space Group:", Page_Cell));
  c.push_back(Control_Of(Check_Magnetic, Control::Check, "Magnetic Phase", Page_Cell));
  c.push_back(Spin_Of(Spin_Operators, "Number of total Operators:", 0, 300, Page_Cell));
  guikit::Control_Spec ops = Control_Of(Grid_Operators, Control::Grid, "", Page_Cell);
  ops.columns = {Col("Num", Column_Kind::Integer, 4, "(I3)"), Col("Symmetry", Column_Kind::Text, 30),
                 Col("Magnetic", Column_Kind::Text, 30)};
  c.push_back(ops);
  guikit::Control_Spec atoms = Control_Of(Grid_Atoms, Control::Grid, "", Page_Atoms);
  atoms.columns = {Col("Label", Column_Kind::Text, 6), Col("Type", Column_Kind::Text, 4)};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) atoms.columns.push_back(Col(h, Column_Kind::Real, 10, "(f10.5)"));
  c.push_back(atoms);
  guikit::Control_Spec moments = Control_Of(Grid_Moments, Control::Grid, "", Page_Atoms);
  // A magnetic atom's moment, headed as the atom line's Cartesian moment.
  for (const engine::model::Line_Field& f : engine::model::atom_forms::Cartesian_Columns)
    moments.columns.push_back(Col(std::string(f.heading()), Column_Kind::Real, 10, "(f10.5)"));
  c.push_back(moments);
  Add_Dialog_Buttons(d);
  // Two separate radio sets. Get_Radio on the first button of a set gives the position of the
  // chosen one counted from 1, so the order here fixes the numbers tested later: 1 Xray, 2
  // Neutron, 3 T.O.F., and 2 for the IRF file.
  Group_Radios(d, {Radio_Xray, Radio_Neutron, Radio_TOF});
  Group_Radios(d, {Radio_Default, Radio_Irf});
  guikit::Define_Dialog(d);
}

// Fills the grids from phase 1 and pattern 1. With no phase or no pattern it stops after disabling
// the magnetic controls, and the grids keep what they had.
void Show_Template_Structure(const Editor& ed) {
  const engine::model::PCR_Model& m = ed.rc.Model;
  Enable({Spin_Operators, Grid_Operators, Grid_Moments}, false);
  if (m.Phases.empty() || m.Patterns.empty()) return;
  const auto& cell = m.phase_pattern(1, 1).Phase_Cell;
  // The array counts from 0 and the grid from 1, so k = 3, the first angle, goes to column 4 and
  // is the first to get three decimals.
  for (int k = 0; k < 6; ++k)
    guikit::Grid_Put_Real(Grid_Cell, 1, k + 1, cell[static_cast<std::size_t>(k)], k < 3 ? "(f11.6)" : "(f11.3)");
  guikit::Put_Text(Field_Symbol, Trim(m.phase(1).Symbol));
  // The phase's own count is capped by the atoms really stored, so m.atom(i) stays in range: a Nat
  // of 5 with 3 atoms stored shows 3 rows.
  const int nat = std::min<int>(m.phase(1).Nat, static_cast<int>(m.Atoms.size()));
  guikit::Grid_Rows(Grid_Atoms, nat);
  for (int i = 1; i <= nat; ++i) {
    const engine::model::Atom_Record& a = m.atom(i);
    guikit::Grid_Label_Row(Grid_Atoms, i, "Atom #" + std::to_string(i));
    guikit::Grid_Put_Text(Grid_Atoms, i, 1, Trim(a.Label));
    guikit::Grid_Put_Text(Grid_Atoms, i, 2, Trim(a.Typ));
    // Columns 1 and 2 hold the label and type, so parameters 1 to 5 land in columns 3 to 7, under
    // X, Y, Z, B and Occ.
    for (int k = 0; k < 5; ++k) guikit::Grid_Put_Real(Grid_Atoms, i, 3 + k, a.P_at(k + 1), "(f10.5)");
  }
}

// The profile parameters of phase 1 that a resolution file supplies.
void Clear_Instrumental_Widths(engine::model::PCR_Model& m) {
  using S = engine::model::Phase_Slot;
  // Whole slots are reset here, not just their values.
  engine::model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  for (S s : {S::U, S::V, S::W, S::X, S::Y, S::GauSiz, S::LorStr, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::U2, S::V2,
              S::W2, S::Ur, S::Vr, S::Wr, S::Etar0})
    pp.slot(s) = {};
  for (const S s : engine::model::Line_Places(engine::model::profile_lines::Thermal_Shape_TOF)) pp.slot(s) = {};
}

// A time-of-flight pattern (Type "T.O.F."): the range, the background's
// origin and the profile function of a neutron bank in place of the
// reset's angles and X-ray widths; with the default instrument also the
// constants and widths of a backscattering bank (2theta 145 degrees), so
// that the calculated pattern runs as it stands.  A resolution file gives
// its own constants and widths, which the control file's are added to.
void Set_Time_Of_Flight_Pattern(engine::model::PCR_Model& m, bool default_instrument) {
  using P = engine::model::Pattern_Slot;
  using S = engine::model::Phase_Slot;
  // The profile function is set both for the pattern and for phase 1. The range gives (20000 -
  // 1000) / 5 = 3800 steps.
  engine::model::Pattern_Record& p = m.pattern(1);
  p.Npr = 9;
  m.phase_pattern(1, 1).Npr = 9;
  p.Thmin = 1000.0f;
  p.Step = 5.0f;
  p.Thmax = 20000.0f;
  p.Bkpos = 10000.0f;
  p.Cthm = 0.0f;
  if (!default_instrument) return;
  // Taking the flight time as Dtt1 times d alone, the range 1000 to 20000 covers d from about 0.14
  // to 2.86.
  p.slot(P::Dtt1).value = 7000.0f;
  p.slot(P::TOF_2Theta).value = 145.0f;
  engine::model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  // All thirteen are emptied first, so that the nine not set below cannot keep values from an
  // imported or earlier model.
  for (S s : {S::Sig2, S::Sig1, S::Sig0, S::Xt, S::Yt, S::Z1, S::Gam2, S::Gam1, S::Gam0, S::Alph0, S::Beta0,
              S::Alph1, S::Beta1})
    pp.slot(s) = {};
  pp.slot(S::Sig1).value = 50.0f;
  pp.slot(S::Beta0).value = 0.03f;
  pp.slot(S::Alph1).value = 0.6f;
  pp.slot(S::Beta1).value = 0.004f;
}

// A file named as the resolution file whose first line gives no kind: the
// template goes on with its default instrument, and says so.
void Say_Not_A_Resolution_File(const std::string& name, const engine::model::Pattern_Record& p) {
  // Stays empty for a time-of-flight pattern, so the message then ends without wavelengths. The
  // caller must have set Uni before this point.
  char lambdas[64] = "";
  if (p.Uni != engine::model::uni::Time_Of_Flight)
    std::snprintf(lambdas, sizeof lambdas, ", wavelengths %.5f and %.5f", static_cast<double>(p.Lambda1),
                  static_cast<double>(p.Lambda2));
  // Get_IRF_Ireso returns 0 both for a file it cannot read and for a line without a kind; opening
  // the file again tells the two apart.
  const std::string why = std::ifstream(name) ? "its first line gives no \"ireso\" kind" : "it cannot be opened";
  orbelin::messages::Warning_Message_Box("The file " + name + " was not read as an instrumental resolution file: " + why +
                                         ".\rThe default instrument values are used instead (Res 0" + lambdas + ").");
}

}  // namespace

// Returns the number after the word "ireso" in the first line, in any case of letters, or 0 if the
// file, the line, the word or the number is missing.
int Get_IRF_Ireso(const std::string& file) {
  orbelin::text::Text_Input in(file);
  std::string first;
  if (!orbelin::text::Read_Text_Line(in, first)) return 0;
  // The search uses a lower-case copy of the same length, so the position found also holds in the
  // original line.
  std::string lower = first;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::size_t at = lower.find("ireso");
  if (at == std::string::npos) return 0;
  try {
    // stoi skips blanks but no other characters: "! IRESO 4" gives 4, while "ireso=4" makes it
    // throw and gives 0. A number too large for an int also ends as 0.
    return std::stoi(first.substr(at + 5));
  } catch (...) {
    return 0;
  }
}

// A kind of "cif" or "shelx" means that the caller has already put the structure into the model;
// with other kinds the dialog opens with empty grids.
void Simple_Calculation_Dialog(Editor& ed, const std::string& kind) {
  Define();
  guikit::Dialog_Load(Template_Dialog_Id);
  guikit::Put_Radio(Radio_Xray);
  guikit::Put_Radio(Radio_Default);
  Enable({Spin_Operators, Grid_Operators, Field_Irf, Button_Browse}, false);
  // While this is false, OK starts a new document; once true, OK builds on the model as it stands.
  bool supplied = false;
  if (kind == "cif" || kind == "shelx") {
    Show_Template_Structure(ed);
    supplied = true;
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Template_Dialog_Id) {
      // Leaves the loop without applying the choices, but still passes through the clean-up after
      // it.
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int f = e.values[0];
      if (f == Radio_Default || f == Radio_Irf) Enable({Field_Irf, Button_Browse}, guikit::Get_Radio(Radio_Default) == 2);
      if (f == Check_Magnetic || f == Spin_Operators) {
        const bool magnetic = guikit::Get_Check(Check_Magnetic);
        const int n = static_cast<int>(guikit::Get_Integer(Spin_Operators));
        Enable({Spin_Operators}, magnetic);
        // The operator grid needs both the check and a count above 0: a magnetic phase with 3
        // operators gets three rows, one with 0 leaves the grid disabled.
        Enable({Grid_Operators}, magnetic && n > 0);
        if (magnetic && n > 0) guikit::Grid_Rows(Grid_Operators, n);
        Enable({Grid_Moments}, magnetic);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    // A break inside this switch leaves only the switch; the loop ends through the open flag.
    switch (e.values[0]) {
      case Button_Shelx:
      case Button_Cif:
      case Button_Ascii:
        if (e.values[0] == Button_Shelx) Select_Shelx_Structure_File(ed);
        if (e.values[0] == Button_Cif) Select_Cif_Structure_File(ed);
        if (e.values[0] == Button_Ascii) Select_Ascii_Structure_File(ed);
        guikit::Dialog_Select(Template_Dialog_Id);
        Show_Template_Structure(ed);
        supplied = true;
        break;
      case Button_Browse: {
        guikit::Put_Text(Field_Irf, Browse_File("Name of Intrumental Resolution File|*.irf|", "IRF Files", ".irf"));
        break;
      }
      case 9: Show_Help_Page(ed, "dialog_template.htm"); break;
      case 2: open = false; break;
      case 1: {
        const bool irf = guikit::Get_Radio(Radio_Default) == 2;
        const std::string name(Trim(guikit::Get_Text(Field_Irf)));
        // Tested before the model is touched, so a missing name leaves the document unchanged and
        // the dialog open.
        if (irf && name.empty()) {
          orbelin::messages::Error_Message_Box("Instrumental Resolution File is neccesary...");
          guikit::Dialog_Select(Template_Dialog_Id);
          break;
        }
        const int type = guikit::Get_Radio(Radio_Xray);
        engine::model::PCR_Model& m = ed.rc.Model;
        if (!supplied) {
          New_Document(ed);
          m.NPATT = 1;
          m.Nph = 1;
          m.Single_Pattern_Form = true;
          // Grows an empty list to one pattern but never shortens a longer one; it must come
          // before the first use of m.pattern(1).
          m.Patterns.resize(std::max<std::size_t>(m.Patterns.size(), 1));
          m.pattern(1).Flag = 1;
          m.pattern(1).W_PAT = 1.0f;
          m.phase_pattern(1, 1).Contribution = 1;
          if (Trim(m.Title).empty()) m.Title = "COMM ";
          guikit::Dialog_Select(Template_Dialog_Id);
        }
        Mark_Document_New(ed);
        engine::model::Pattern_Record& p = m.pattern(1);
        p.Ls2 = 4;
        if (type == 2) {
          p.Job = 3;
        } else if (type == 3) {
          p.Job = -3;
          p.Uni = 1;
        } else {
          p.Job = 2;
        }
        p.Prf = 3;
        // Comes before the file is handled because it sets Npr to 9, which the epithermal kind
        // below has to replace by 10. With a resolution file the constants and widths are left out
        // at first.
        if (type == 3) Set_Time_Of_Flight_Pattern(m, !irf);
        if (irf) {
          p.Resolution_File = name;
          p.Res = Get_IRF_Ireso(name);
          if (p.Res == engine::model::res::None) {
            // The earlier call left out the default constants in expectation of the file's, so
            // they are filled in now.
            if (type == 3) Set_Time_Of_Flight_Pattern(m, true);
            Say_Not_A_Resolution_File(name, p);
          } else {
            bool read = true;
            try {
              // An error left by an earlier operation would otherwise be reported as a failure of
              // this file. Failure can show in two ways, a thrown stop request or the flag, and
              // both lead to the same warning.
              ed.rc.Engine_Error.clear();
              engine::control::Read_Resolution(ed.rc, 1);
            } catch (const Engine_Stop_Request&) {
              read = false;
            }
            if (!read || ed.rc.Engine_Error.flag)
              orbelin::messages::Warning_Message_Box(
                  "The instrumental resolution file " + name + " could not be read" +
                  (ed.rc.Engine_Error.flag ? ":\r" + std::string(Trim(ed.rc.Engine_Error.message)) : std::string()));
            // Done after the attempt whether or not it succeeded; a failed read warns but does not
            // keep the dialog open.
            Clear_Instrumental_Widths(m);
            if (p.Res == engine::model::res::TOF_Analytic) m.phase_pattern(1, 1).Npr = 9;
            if (p.Res == engine::model::res::TOF_Epithermal_Thermal) m.phase_pattern(1, 1).Npr = 10;
          }
        }
        open = false;
        break;
      }
      default: break;
    }
  }
  // OK, Cancel and the main window's end all arrive here, so field reports do not stay on for the
  // next dialog.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Template_Dialog_Id);
}

// Gives code outside this file access to Define, which is local to it, so the dialog can be
// registered without being opened.
void Define_Template_Dialog() {
  Define();
}

}  // namespace editor::dialogs
