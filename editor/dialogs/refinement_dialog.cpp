/*
 * Runs the refinement dialog and its micro-absorption and propagation-vector pages, each a
 * modal-style loop over toolkit events. Define describes all three dialogs once; each page then
 * loads its dialog, fills it from the model of the Editor, and writes back only on button 1. One
 * set of pattern controls and one of phase controls serve all tabs, so Show_Pattern_Page and
 * Show_Phase_Page refill them when the tab changes, and pattern edits wait in local maps until
 * they are stored. Grid cells pair a value with a refine checkbox, shown and read through the
 * refinement code helpers. Other pages are reached through the Editor_Commands callbacks.
 */
#include "editor/dialogs/refinement_dialog.h"
#include "editor/document.h"

#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/flag_codes.h"
#include "engine/model/slots.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Control;
using namespace refinement;

enum : int {
  Spin_NCY = 1450,
  Field_Eps = 1451,
  List_Others = 1452,
  Field_R_at = 1453,
  Field_R_an = 1454,
  Field_R_pr = 1455,
  Field_R_gl = 1456,
  Check_R_Factor = 1457,
  Radio_First_Cycle = 1458,
  Radio_Each_Cycle = 1459,
  // The pattern page (its weighting radios in the header).
  Spin_Ste = 1463,
  Button_Background = 1464,
  Button_Micro = 1465,
  Button_Instrumental = 1466,
  // The phase page.
  Button_Atoms = 1470,
  Button_Vectors = 1471,
  Button_Profile = 1472,
  Button_Micro_Structure = 1473,
  Button_Shifts = 1474,
  Button_Further = 1475,
  // Seven consecutive ids: pattern j has Radio_Pattern_1 + j - 1, so pattern 3 has 1482. Both the
  // definition and Show_Phase_Page compute them this way, so none of these ids may be given to
  // another control.
  Radio_Pattern_1 = 1480,  // .. 1486
  // The micro-absorption and vector pages.
  Check_Micro = 1500,
  Grid_Micro = 1501,
  Button_Refine_All = 1502,
  Button_Fix_All = 1503,
  Spin_Vectors = 1510,
  Check_Minus_K = 1511,
  Grid_Vectors = 1512,
};
// The tab strips have a fixed size; Refinement_Dialog disables the tabs beyond the model's
// patterns and phases. The pattern limit goes with the seven pattern radios.
constexpr int Max_Pattern_Tabs = 7, Max_Phase_Tabs = 8;

// Describes all three dialogs in one go, so finding the refinement dialog is enough to know that
// the others exist too. Every page calls it before loading, which lets any of them be opened
// first.
void Define() {
  if (guikit::Dialog_Description(Refinement_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Refinement_Dialog_Id;
  d.title = "Refinement Information";
  auto& c = d.controls;
  // Rows of related controls: the convergence criterion with its unit, the
  // four relaxation factors, the radios of a group, the buttons of the
  // pattern and of the phase under their tabs.
  auto beside = [&c](guikit::Control_Spec control) {
    control.same_row = true;
    c.push_back(std::move(control));
  };
  c.push_back(Spin_Of(Spin_NCY, "Cycles of Refinement:", 0, 100000));
  c.push_back(Control_Of(1440, Control::Group, "Stop Criterium of Covergence"));
  c.push_back(List_Of(List_Others, "Others:",
                      {"None", "Criterion of Convergence is NOT applied (Profile Matching Mode)",
                       "Local Divergence (Increase Chi**2)"},
                      1440));
  c.push_back(Real_Of(Field_Eps, "Forced Termination when  shifts <", "(f5.2)", -guikit::No_Limit, guikit::No_Limit, 1440));
  beside(Control_Of(1441, Control::Label, " x  E.S.D.", 1440));
  c.push_back(Control_Of(1442, Control::Group, "Relaxation Factors for Shifts"));
  const std::pair<int, const char*> factors[] = {
      {Field_R_at, "Atomic"}, {Field_R_an, "Anisotropic"}, {Field_R_pr, "Profile"}, {Field_R_gl, "Global"}};
  for (const auto& [id, label] : factors) {
    guikit::Control_Spec f = Real_Of(id, label, "(f5.2)", -guikit::No_Limit, guikit::No_Limit, 1442);
    f.same_row = id != Field_R_at;
    c.push_back(f);
  }
  c.push_back(Control_Of(Check_R_Factor, Control::Check, "Bragg R-Factor excluding  reflections limiting excluded regions"));
  c.push_back(Control_Of(1443, Control::Group, "Reflections ordering"));
  c.push_back(Control_Of(Radio_First_Cycle, Control::Radio, "Only at the first cycle", 1443));
  beside(Control_Of(Radio_Each_Cycle, Control::Radio, "Each cycle", 1443));
  c.push_back(Control_Of(Pattern_Tabs, Control::Tab, ""));
  // A page's id is the tab control's id plus its number; the tab-changed handler subtracts the
  // same base to get the pattern or phase back.
  for (int n = 1; n <= Max_Pattern_Tabs; ++n)
    c.push_back(Control_Of(Pattern_Tabs + n, Control::Page, "Pattern " + std::to_string(n), Pattern_Tabs));
  c.push_back(Control_Of(1444, Control::Group, "Refinement weighting model"));
  c.push_back(Control_Of(Radio_LSQ, Control::Radio, "Least Squares", 1444));
  beside(Control_Of(Radio_ML, Control::Radio, "Maximum Likelihood", 1444));
  beside(Control_Of(Radio_Unit, Control::Radio, "Unit Weights", 1444));
  beside(Control_Of(Radio_Shelx, Control::Radio, "SHELX-like Weights", 1444));
  constexpr int Group_Pattern_Pages = 1446, Group_Phase_Pages = 1447;
  // The controls belong to this group and not to the tab pages. They exist once for all patterns,
  // so whatever the user typed must be saved before another pattern is shown in them.
  c.push_back(Control_Of(Group_Pattern_Pages, Control::Group, "Parameters of the pattern"));
  c.push_back(Spin_Of(Spin_Ste, "Reduction factor of number of data points:", 0, 1000, Group_Pattern_Pages));
  c.push_back(Control_Of(Button_Background, Control::Push_Button, "Background", Group_Pattern_Pages));
  beside(Control_Of(Button_Micro, Control::Push_Button, "Micro-Absorption", Group_Pattern_Pages));
  beside(Control_Of(Button_Instrumental, Control::Push_Button, "Instrumental", Group_Pattern_Pages));
  c.push_back(Control_Of(Phase_Tabs, Control::Tab, ""));
  for (int n = 1; n <= Max_Phase_Tabs; ++n)
    c.push_back(Control_Of(Phase_Tabs + n, Control::Page, "Phase " + std::to_string(n), Phase_Tabs));
  c.push_back(Control_Of(Group_Phase_Pages, Control::Group, "Parameters of the phase"));
  const std::pair<int, const char*> phase_buttons[] = {
      {Button_Atoms, "Atoms"},   {Button_Vectors, "Prop. Vectors"}, {Button_Profile, "Profile"},
      {Button_Micro_Structure, "Micro-Structure"}, {Button_Shifts, "HKL Shifts"}, {Button_Further, "Further Parameters"}};
  for (const auto& [id, label] : phase_buttons) {
    guikit::Control_Spec b = Control_Of(id, Control::Push_Button, label, Group_Phase_Pages);
    b.same_row = id != Button_Atoms;
    c.push_back(b);
  }
  c.push_back(Control_Of(1445, Control::Group, "Patterns"));
  for (int n = 1; n <= 7; ++n) {
    guikit::Control_Spec r = Control_Of(Radio_Pattern_1 + n - 1, Control::Radio, std::to_string(n), 1445);
    r.same_row = n > 1;
    c.push_back(r);
  }
  Add_Dialog_Buttons(d);
  // The order inside each group carries meaning, because Get_Radio gives the 1-based position of
  // the chosen radio. Position 2 here means each cycle, position k of the weighting group means
  // Iwg = k - 1, and position k of the last group means pattern k.
  Group_Radios(d, {Radio_First_Cycle, Radio_Each_Cycle});
  Group_Radios(d, {Radio_LSQ, Radio_ML, Radio_Unit, Radio_Shelx});
  Group_Radios(d, {1480, 1481, 1482, 1483, 1484, 1485, 1486});
  guikit::Define_Dialog(d);

  // Builds a grid with two columns per label, the value and then its checkbox. Values therefore
  // sit in columns 1, 3, 5 and checkboxes in 2, 4, 6, which is the layout the 2 * k + 1 and 2 * k
  // + 2 below and the group width 2 of Grid_Toggle_Code rely on.
  auto coded_grid = [](int id, std::vector<std::string> labels, std::string format, int rows) {
    guikit::Control_Spec g = Control_Of(id, Control::Grid, "");
    for (const std::string& l : labels) {
      g.columns.push_back(guikit::Grid_Column{l, guikit::Column_Kind::Real, 12, format, {}});
      g.columns.push_back(guikit::Grid_Column{Refine_Heading, guikit::Column_Kind::Check, 3, "", {}});
    }
    g.rows = rows;
    return g;
  };
  guikit::Dialog_Spec a;
  a.id = Micro_Absorption_Dialog_Id;
  a.title = "Microabsorption (X-Rays)";
  a.controls.push_back(Control_Of(Check_Micro, Control::Check, "Active Microabsorption option"));
  a.controls.push_back(coded_grid(Grid_Micro, {"P0", "Cp", "Tau"}, "(f10.5)", 1));
  a.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  a.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(a);
  guikit::Define_Dialog(a);

  guikit::Dialog_Spec v;
  v.id = Vectors_Dialog_Id;
  v.title = "Propagation vectors";
  v.controls.push_back(Spin_Of(Spin_Vectors, "Number of Propagation vectors:", 0, 50));
  v.controls.push_back(Control_Of(Check_Minus_K, Control::Check, "-k is added to the list"));
  // It starts with no rows; Propagation_Vectors_Page sets their number from the phase and again
  // whenever the spin changes.
  v.controls.push_back(coded_grid(Grid_Vectors, {"X", "Y", "Z"}, "(f12.5)", 0));
  v.controls.push_back(Control_Of(Button_Refine_All, Control::Push_Button, "Refine All"));
  v.controls.push_back(Control_Of(Button_Fix_All, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(v);
  guikit::Define_Dialog(v);
}

// The radio of a weighting scheme (0 for a code it has none for), and the
// scheme of the k-th radio.
constexpr int Weighting_Radios[] = {Radio_LSQ, Radio_ML, Radio_Unit, Radio_Shelx};
// The scheme number indexes the table directly. The way back, in Refinement_Dialog, is the radio's
// position less 1, so the table and the radio group must keep the same order.
int Weighting_Radio(int iwg) {
  return iwg >= engine::model::iwg::Least_Squares && iwg <= engine::model::iwg::Weight_File
             ? Weighting_Radios[iwg]
             : 0;
}

// Fills the shared pattern controls from the model, not from edits still pending; the caller puts
// those back afterwards. With n below 1 there is no pattern, so the first tab is shown with
// everything disabled.
void Show_Pattern_Page(const Editor& ed, int n) {
  const engine::model::PCR_Model& m = ed.rc.Model;
  const std::initializer_list<int> page = {Button_Background, Button_Micro, Button_Instrumental, Spin_Ste,
                                           Radio_LSQ, Radio_ML, Radio_Unit, Radio_Shelx};
  if (n < 1) {
    guikit::Put_Tab(Pattern_Tabs, Pattern_Tabs + 1);
    Enable(page, false);
    return;
  }
  guikit::Put_Tab(Pattern_Tabs, Pattern_Tabs + n);
  // Everything is enabled first because the controls still carry the state of the pattern shown
  // before. The tests further down only take buttons away, so their order among themselves does
  // not matter, but they must follow this line.
  Enable(page, true);
  const engine::model::Pattern_Record& p = m.pattern(n);
  guikit::Range_Integer(Spin_Ste, 0, 1000);
  guikit::Put_Integer(Spin_Ste, p.Ste);
  // For a scheme without a radio the group keeps whatever it showed before. Refinement_Dialog
  // remembers that first display so that it is not mistaken for a choice.
  if (const int radio = Weighting_Radio(p.Iwg); radio != 0) guikit::Put_Radio(radio);
  if (p.Nba == engine::model::nba::Fourier_Filter) Enable({Button_Background}, false);
  if (!Powder_Profile(m, n)) Enable({Button_Background, Button_Instrumental, Button_Micro}, false);
  // Micro-absorption is offered only for an X-ray pattern, measured or calculated, in
  // Bragg-Brentano geometry; either condition failing disables the button.
  if ((p.Job != engine::model::job::X_Ray && p.Job != engine::model::job::X_Ray_Calculation) || p.Ilo != engine::model::ilo::Bragg_Brentano) Enable({Button_Micro}, false);
}

// Sets the phase buttons and the pattern radios for phase n and chooses the first pattern the
// phase contributes to. It changes nothing in the model, so switching phases needs no saving step.
void Show_Phase_Page(const Editor& ed, int n) {
  const engine::model::PCR_Model& m = ed.rc.Model;
  const std::initializer_list<int> buttons = {Button_Atoms, Button_Vectors, Button_Profile,
                                              Button_Micro_Structure, Button_Shifts, Button_Further};
  const std::initializer_list<int> radios = {1480, 1481, 1482, 1483, 1484, 1485, 1486};
  if (n < 1) {
    guikit::Put_Tab(Phase_Tabs, Phase_Tabs + 1);
    Enable(buttons, false);
    Enable(radios, false);
    return;
  }
  guikit::Put_Tab(Phase_Tabs, Phase_Tabs + n);
  Enable(buttons, true);
  // The caption is reset each time, since the phase shown before may have changed it to
  // "Intensities".
  guikit::Put_Text(Button_Profile, "Profile");
  int first = 0;
  for (int j = 1; j <= 7; ++j) {
    // The test on NPATT comes first so that phase_pattern is not asked for a pattern the model
    // does not have. With contributions 0, 1, 1 the radios 2 and 3 are enabled and first becomes
    // 2.
    const bool there = j <= m.NPATT && m.phase_pattern(n, j).Contribution != 0;
    Enable({Radio_Pattern_1 + j - 1}, there);
    if (there && first == 0) first = j;
  }
  if (first > 0) {
    guikit::Put_Radio(Radio_Pattern_1 + first - 1);
    if (std::abs(m.phase_pattern(n, first).Irf) == engine::model::irf::Integrated) {
      guikit::Put_Text(Button_Profile, "Intensities");
      Enable({Button_Micro_Structure}, false);
    }
  } else {
    // These four pages need a phase and a pattern together, so without a contributing pattern they
    // have nothing to edit. Atoms and Prop. Vectors depend on the phase alone and stay available.
    Enable({Button_Profile, Button_Micro_Structure, Button_Shifts, Button_Further}, false);
  }
  const int aj = std::abs(m.phase(n).Jbt);
  if (aj == 2 || aj == 3) Enable({Button_Atoms}, false);
}

// Shows every value of the grid again as refined or fixed, which also sets its checkbox. Only the
// display changes: the model's codes follow when the page is accepted, where Grid_Read_Code lets a
// ticked code such as 31 keep its number.
void Rewrite_All(int grid, int rows, bool refine, std::string_view format) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 5; c += 2) {
      // Called before the read as well as after it, so that the test below concerns this cell
      // alone. A cell that cannot be read, such as an empty one, is skipped and keeps its
      // checkbox.
      guikit::Info_Error();
      const double v = guikit::Grid_Get_Real(grid, r, c);
      if (guikit::Info_Error() != guikit::Error_None) continue;
      // The helper takes column before row, while the toolkit's Grid_Get_Real above takes row
      // before column.
      Grid_Put_Coded_Value(grid, c, r, v, refine ? "refin" : "fixed", format);
    }
}

}  // namespace

// Tells which background page suits an Nba: 1 for the points page, 2 for the models page, 0 for
// none, in which case the button does nothing. The range test comes first and wins, so 5 and -8
// both give 1.
int Background_Page_Kind(int nba) {
  if (nba >= 2 || nba <= -6) return 1;
  if (nba == engine::model::nba::Background_File || nba == engine::model::nba::Polynomial || nba == engine::model::nba::Debye_Polynomial || nba == engine::model::nba::Polynomial_12 || nba == engine::model::nba::Fourier_Cosine) return 2;
  return 0;
}

// Edits the refinement controls and leads to the pages of the chosen pattern and phase. The
// general fields stay in the controls until button 1 stores them, while a page opened from here
// stores its own data by itself.
void Refinement_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Editor_Commands& c = ed.Commands;
  Define();
  guikit::Dialog_Load(Refinement_Dialog_Id);
  // With a single pattern and phase the contribution is set before the phase page is shown; at 0,
  // Show_Phase_Page would disable the only pattern radio and the four buttons that need a pattern.
  if (m.NPATT == 1 && m.Nph == 1) m.phase_pattern(1, 1).Contribution = 1;
  for (int n = m.NPATT + 1; n <= Max_Pattern_Tabs; ++n)
    guikit::Tab_State(Pattern_Tabs, Pattern_Tabs + n, guikit::Field_State::Disabled);
  for (int n = m.Nph + 1; n <= Max_Phase_Tabs; ++n)
    guikit::Tab_State(Phase_Tabs, Phase_Tabs + n, guikit::Field_State::Disabled);
  guikit::Put_Integer(Spin_NCY, m.NCY);
  guikit::Put_Real(Field_Eps, m.Eps, "(f5.2)");
  guikit::Put_Real(Field_R_at, m.R_at, "(f5.2)");
  guikit::Put_Real(Field_R_an, m.R_an, "(f5.2)");
  guikit::Put_Real(Field_R_pr, m.R_pr, "(f5.2)");
  guikit::Put_Real(Field_R_gl, m.R_gl, "(f5.2)");
  // Dum 0 to 2 are the list's options 1 to 3. Dum 3 has no option: it is the R-factor checkbox,
  // which disables the list while ticked.
  if (m.Dum >= 0 && m.Dum <= 2) guikit::Put_Option(List_Others, m.Dum + 1);
  if (m.Dum == 3) {
    guikit::Put_Check(Check_R_Factor, true);
    Enable({List_Others}, false);
  }
  guikit::Put_Radio(m.Ias == engine::model::ias::Every_Cycle ? Radio_Each_Cycle : Radio_First_Cycle);
  // Zero stands for no pattern or no phase; the button handlers below test for it before they
  // touch the model.
  int pattern = m.NPATT >= 1 ? 1 : 0;
  int phase = m.Nph >= 1 ? 1 : 0;
  Show_Pattern_Page(ed, pattern);
  Show_Phase_Page(ed, phase);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // The micro-absorption and vector pages handle field-changed events too but do not make this
  // call themselves.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  guikit::Report_Events(guikit::Event_Kind::Tab_Changed, true);
  // The weighting and reduction of each pattern shown, as the user left
  // them, and the weighting radio each pattern's page showed first: a
  // scheme the radios do not show is kept unless another radio is chosen.
  std::map<int, std::pair<int, int>> pattern_fields;
  std::map<int, int> first_radio;
  auto keep_pattern = [&]() {
    if (pattern >= 1)
      pattern_fields[pattern] = {static_cast<int>(guikit::Get_Integer(Spin_Ste)), guikit::Get_Radio(Radio_LSQ)};
  };
  if (pattern >= 1) first_radio[pattern] = guikit::Get_Radio(Radio_LSQ);
  // A page opened from here loads and unloads a dialog of its own, so this one must be made
  // current again before its controls are read.
  auto back = [&]() { guikit::Dialog_Select(Refinement_Dialog_Id); };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Refinement_Dialog_Id) {
      // The main window can end the dialog; the loop is then left without storing the fields.
      // Events of other windows are ignored.
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Check_R_Factor) Enable({List_Others}, !guikit::Get_Check(Check_R_Factor));
      continue;
    }
    if (e.kind == guikit::Event_Kind::Tab_Changed) {
      if (e.values[0] == Pattern_Tabs) {
        const int n = e.values[1] - Pattern_Tabs;
        if (n >= 1 && n <= m.NPATT) {
          // Must come before the pattern number changes and the controls are refilled, otherwise
          // the new pattern would get the old one's edits or they would be lost.
          keep_pattern();
          pattern = n;
          Show_Pattern_Page(ed, pattern);
          // Records the radio only on the first visit. On a later visit the entry stays, so the
          // comparison made when storing is still against what was shown first.
          first_radio.try_emplace(n, guikit::Get_Radio(Radio_LSQ));
          // On a return to a pattern, its pending edits replace the model's values that
          // Show_Pattern_Page has just put in.
          if (auto it = pattern_fields.find(n); it != pattern_fields.end()) {
            guikit::Put_Integer(Spin_Ste, it->second.first);
            if (it->second.second >= 1 && it->second.second <= 4)
              guikit::Put_Radio(Weighting_Radios[it->second.second - 1]);
          }
        }
      } else if (e.values[0] == Phase_Tabs) {
        const int n = e.values[1] - Phase_Tabs;
        if (n >= 1 && n <= m.Nph) {
          phase = n;
          Show_Phase_Page(ed, phase);
        }
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    const int b = e.values[0];
    int chosen = 0;
    {
      const int r = guikit::Get_Radio(Radio_Pattern_1);
      chosen = r >= 1 ? r : 0;
    }
    // An empty callback or a missing pattern opens nothing, but the dialog is selected again in
    // every case.
    auto pattern_page = [&](const std::function<void(Editor&, int&)>& f) {
      if (f && pattern >= 1) f(ed, pattern);
      back();
    };
    auto phase_pattern_page = [&](const std::function<void(Editor&, int&, int&)>& f) {
      if (f && phase >= 1 && chosen >= 1) f(ed, phase, chosen);
      back();
    };
    switch (b) {
      case Button_Background:
        if (pattern >= 1) {
          const int kind = Background_Page_Kind(m.pattern(pattern).Nba);
          if (kind == 1) pattern_page(c.Background_Points_Page);
          if (kind == 2) pattern_page(c.Background_Models_Page);
        }
        break;
      case Button_Micro:
        if (pattern >= 1) Micro_Absorption_Page(ed, pattern);
        back();
        break;
      case Button_Instrumental: pattern_page(c.Instrumental_Page); break;
      case Button_Atoms:
        if (phase >= 1) {
          // The pages are keyed by Jbt without its sign, with 2 looked up as 0: -4 asks for page
          // 4. A key with no page leaves the dialog as it is.
          int aj = std::abs(m.phase(phase).Jbt);
          if (aj == 2) aj = 0;
          if (auto it = c.Atoms_Pages.find(aj); it != c.Atoms_Pages.end() && it->second) it->second(ed, phase);
        }
        back();
        break;
      case Button_Vectors:
        if (phase >= 1) Propagation_Vectors_Page(ed, phase);
        back();
        break;
      case Button_Profile:
        // The chosen pattern decides here, by the same Irf test that sets the button's caption for
        // the first contributing pattern.
        if (phase >= 1 && chosen >= 1 && std::abs(m.phase_pattern(phase, chosen).Irf) == engine::model::irf::Integrated)
          phase_pattern_page(c.Intensities_Page);
        else
          phase_pattern_page(c.Profile_Page);
        break;
      case Button_Micro_Structure: phase_pattern_page(c.Size_Strain_Page); break;
      case Button_Shifts: phase_pattern_page(c.HKL_Shifts_Page); break;
      case Button_Further: phase_pattern_page(c.Further_Parameters_Page); break;
      case 9: Show_Help_Page(ed, "dialog_refinement.htm"); break;
      case 1: {
        m.NCY = static_cast<int>(guikit::Get_Integer(Spin_NCY));
        // A field that yields no value leaves the model's number unchanged; the four factors below
        // work the same way.
        if (const auto v = Read_Real(Field_Eps)) m.Eps = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_R_at)) m.R_at = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_R_an)) m.R_an = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_R_pr)) m.R_pr = static_cast<float>(*v);
        if (const auto v = Read_Real(Field_R_gl)) m.R_gl = static_cast<float>(*v);
        m.Ias = guikit::Get_Radio(Radio_First_Cycle) == 2 ? 1 : 0;
        // The checkbox takes precedence over the list. Otherwise option 3 gives Dum 2, and the
        // lower bound turns "no option chosen" into 0.
        m.Dum = guikit::Get_Check(Check_R_Factor) ? 3 : std::max(guikit::Get_Option(List_Others) - 1, 0);
        // The pattern on screen has its latest edits only in the controls, so they are added to
        // the map before it is stored. Patterns never shown have no entry and are not touched.
        keep_pattern();
        for (const auto& [n, fields] : pattern_fields) {
          if (n < 1 || n > m.NPATT) continue;
          m.pattern(n).Ste = fields.first;
          // Iwg is written only if the radio differs from the one shown first. If a scheme without
          // a radio was displayed with position 1, leaving it keeps the scheme, while choosing
          // position 3 stores Iwg 2.
          if (fields.second >= 1 && fields.second != first_radio[n]) m.pattern(n).Iwg = fields.second - 1;
        }
        open = false;
        break;
      }
      // Drops this dialog's own fields only; what the micro-absorption or vector page has already
      // stored remains in the model.
      case 2: open = false; break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Report_Events(guikit::Event_Kind::Tab_Changed, false);
  guikit::Dialog_Unload(Refinement_Dialog_Id);
}

// Edits the three micro-absorption coefficients of one pattern and the flag in MORE that says
// whether they are used. A pattern number outside the model returns before any dialog is loaded.
void Micro_Absorption_Page(Editor& ed, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (pattern < 1 || pattern > m.NPATT) return;
  engine::model::Pattern_Record& p = m.pattern(pattern);
  using S = engine::model::Pattern_Slot;
  const S slots[3] = {S::P0_mabs, S::Cp_mabs, S::Tau_mabs};
  Define();
  guikit::Dialog_Load(Micro_Absorption_Dialog_Id);
  guikit::Dialog_Title("Micro-absorption parameters: Pattern " + std::to_string(pattern));
  guikit::Grid_Label_Row(Grid_Micro, 1, "Coefficients");
  // MORE combines two choices: 1 and 3 have micro-absorption, 0 and 2 do not. Turning it on or off
  // moves between 0 and 1 or between 2 and 3, so the other choice is preserved.
  const bool present = p.MORE == 1 || p.MORE == 3;
  if (present) {
    guikit::Put_Check(Check_Micro, true);
    for (int k = 0; k < 3; ++k) {
      const engine::model::Param_Slot& s = p.slot(slots[k]);
      Grid_Put_Coded_Value(Grid_Micro, 2 * k + 1, 1, s.value, Codeword_State(m, s.code), "(f10.5)");
    }
  } else {
    Enable({Grid_Micro}, false);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Micro_Absorption_Dialog_Id) {
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Check_Micro) Enable({Grid_Micro}, guikit::Get_Check(Check_Micro));
      if (e.values[0] == Grid_Micro) Grid_Toggle_Code(e, 2, "(g12.5)");
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All:
        // While the option is unticked the grid is disabled, and the two buttons then leave it
        // alone.
        if (Enabled(Grid_Micro)) Rewrite_All(Grid_Micro, 1, e.values[0] == Button_Refine_All, "(f10.5)");
        break;
      case 9: Show_Help_Page(ed, "dialog_refpatmicroabs.htm"); break;
      case 2: open = false; break;
      case 1: {
        if (!guikit::Get_Check(Check_Micro)) {
          // Switching the option off changes only the flag, 1 to 0 or 3 to 2; the coefficients and
          // their codes stay in the pattern.
          if (p.MORE == 1) p.MORE = 0;
          if (p.MORE == 3) p.MORE = 2;
          open = false;
          break;
        }
        float values[3];
        bool ok = true;
        // All three values are read before any is stored, so an unreadable cell leaves the pattern
        // exactly as it was. The loop stops at the first failure.
        for (int k = 0; k < 3 && ok; ++k) {
          guikit::Info_Error();
          values[k] = static_cast<float>(guikit::Grid_Get_Real(Grid_Micro, 1, 2 * k + 1));
          ok = guikit::Info_Error() == guikit::Error_None;
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          // The dialog stays open for the user to complete the fields, and is made current again
          // after the message box.
          guikit::Dialog_Select(Micro_Absorption_Dialog_Id);
          break;
        }
        for (int k = 0; k < 3; ++k) {
          engine::model::Param_Slot& s = p.slot(slots[k]);
          s.value = values[k];
          // The old code is passed in and updated: unticked becomes 0, a newly ticked fixed value
          // becomes 1, and a refined 31 stays 31.
          Grid_Read_Code(Grid_Micro, 2 * k + 2, 1, s.code);
        }
        if (p.MORE == 0) p.MORE = 1;
        if (p.MORE == 2) p.MORE = 3;
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Dialog_Unload(Micro_Absorption_Dialog_Id);
}

// Edits the number, components and codes of a phase's propagation vectors. The edited list is
// built apart and replaces the phase's list only when every component could be read.
void Propagation_Vectors_Page(Editor& ed, int& phase) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph) return;
  engine::model::Phase_Record& ph = m.phase(phase);
  Define();
  guikit::Dialog_Load(Vectors_Dialog_Id);
  guikit::Field_Colour(Spin_Vectors, -1, guikit::Rgb(255, 255, 0));
  guikit::Range_Integer(Spin_Vectors, 0, 50);
  guikit::Dialog_Title("Propagation vectors: Phase " + std::to_string(phase));
  auto label_rows = [](int n) {
    guikit::Grid_Rows(Grid_Vectors, n);
    for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(Grid_Vectors, r, "Vec #" + std::to_string(r));
  };
  // The vectors the user gave: half of them after the -k vectors were added.
  const int given = ph.Minus_K == 'Y' && ph.Nvk_Doubled ? ph.Nvk / 2 : ph.Nvk;
  // With Nvk 4 already doubled by -k, given is 2 and only those two rows are shown; with Nvk 4 not
  // yet doubled it is 4. At 0 the grid stays disabled until the spin is raised.
  if (given == 0) {
    Enable({Grid_Vectors, Check_Minus_K}, false);
  } else {
    guikit::Put_Integer(Spin_Vectors, given);
    guikit::Put_Check(Check_Minus_K, ph.Minus_K == 'Y');
    label_rows(given);
    // The second bound covers an Nvk larger than the stored list; the extra rows appear without
    // values.
    for (int r = 1; r <= given && r <= static_cast<int>(ph.Vectors.size()); ++r)
      for (int k = 0; k < 3; ++k) {
        const auto& v = ph.Vectors[static_cast<std::size_t>(r - 1)];
        Grid_Put_Coded_Value(Grid_Vectors, 2 * k + 1, r, v.K[static_cast<std::size_t>(k)],
                             Codeword_State(m, v.Code[static_cast<std::size_t>(k)]), "(f12.5)");
      }
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Vectors_Dialog_Id) {
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == Spin_Vectors) {
        const int n = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Vectors), 0L, 50L));
        Enable({Grid_Vectors, Check_Minus_K}, n != 0);
        // At 0 the rows are left in the disabled grid rather than removed.
        if (n != 0) label_rows(n);
      }
      if (e.values[0] == Grid_Vectors) Grid_Toggle_Code(e, 2, "(f12.5)");
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Refine_All:
      case Button_Fix_All:
        // The row count comes from the spin, so rows the user has just added are visited too;
        // those without values are skipped.
        Rewrite_All(Grid_Vectors, static_cast<int>(guikit::Get_Integer(Spin_Vectors)),
                    e.values[0] == Button_Refine_All, "(f12.5)");
        break;
      case 9: Show_Help_Page(ed, "dialog_refphapropvec.htm"); break;
      case 2: open = false; break;
      case 1: {
        const int n = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Vectors), 0L, 50L));
        // Every component is read before any is stored.
        std::vector<engine::model::Propagation_Vector> vectors(static_cast<std::size_t>(n));
        bool ok = true;
        for (int r = 1; r <= n && ok; ++r) {
          engine::model::Propagation_Vector& v = vectors[static_cast<std::size_t>(r - 1)];
          // Starting from the stored vector gives Read_Shown_Real the full digits to keep and
          // Grid_Read_Code the old code to update. Rows beyond the stored list start from a
          // default vector.
          if (r <= static_cast<int>(ph.Vectors.size())) v = ph.Vectors[static_cast<std::size_t>(r - 1)];
          for (int k = 0; k < 3 && ok; ++k) {
            // A component shown as it was read keeps its digits.
            float& component = v.K[static_cast<std::size_t>(k)];
            ok = Read_Shown_Real(Grid_Vectors, r, 2 * k + 1, "(f12.5)", component);
            Grid_Read_Code(Grid_Vectors, 2 * k + 2, r, v.Code[static_cast<std::size_t>(k)]);
          }
        }
        if (!ok) {
          orbelin::messages::Error_Message_Box("Some fields are undefined");
          guikit::Dialog_Select(Vectors_Dialog_Id);
          break;
        }
        // The new list holds only the n vectors of the grid, so any -k vectors added earlier go
        // with the old list.
        ph.Vectors = std::move(vectors);
        ph.Nvk = n;
        // Must be cleared together with the new count: with Nvk 2, 'Y' and the flag still set, the
        // next opening would halve the count and show one vector.
        ph.Nvk_Doubled = false;
        ph.Minus_K = guikit::Get_Check(Check_Minus_K) ? 'Y' : 'N';
        open = false;
        break;
      }
      default: break;
    }
  }
  guikit::Dialog_Unload(Vectors_Dialog_Id);
}

// Makes the definitions available without opening a dialog; repeated calls do nothing because
// Define returns once they exist.
void Define_Refinement_Dialogs() {
  Define();
}

}  // namespace editor::dialogs
