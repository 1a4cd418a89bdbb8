#include "editor/dialogs/general_dialog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "engine/model/codeword.h"
#include "engine/model/flag_codes.h"
#include "engine/model/places.h"
#include "engine/refine/codewords.h"
#include "guikit/dialogs.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

using namespace general;
using namespace annealing;

const char* const Percentage_Label = "Percentage of accepted configurations for convergence:";
const char* const Step_Label = "Lowest admissible average step for convergence:";

guikit::Control_Spec Spec(int id, Control kind, std::string label, int container = 0) {
  return Control_Of(id, kind, std::move(label), container);
}
guikit::Control_Spec Spin(int id, std::string label, double lo, double hi, int container) {
  return Spin_Of(id, std::move(label), lo, hi, container);
}
// On the row of the control before it.
guikit::Control_Spec Beside(guikit::Control_Spec c) {
  c.same_row = true;
  return c;
}
guikit::Control_Spec Real(int id, std::string label, int container) {
  return Real_Of(id, std::move(label), "(f8.3)", -guikit::No_Limit, guikit::No_Limit, container);
}

void Define_Dialogs() {
  if (guikit::Dialog_Description(General_Dialog_Id)) return;
  guikit::Dialog_Spec g;
  g.id = General_Dialog_Id;
  g.title = "General Information";
  g.controls = {
      Spec(1050, Control::Group, "Title"),
      Spec(Title_Field, Control::Text, "", 1050),
      Spec(1051, Control::Group, "Calculations"),
      Spec(Radio_Powder, Control::Radio, "Refinement/Calculation of a Powder Diffraction Profile", 1051),
      Spec(Radio_Crystal, Control::Radio, "Refinement on Single Crystal Data / Integrated Intensity Data", 1051),
      Spec(Radio_Annealing, Control::Radio, "Simulated Annealing Optimization (Integrated Intensities)", 1051),
      Spec(Button_Options, Control::Push_Button, "S.A. Options", 1051),
      Spec(Check_Opt, Control::Check,
           "Optimize calculations according to the particular options used in this Job"),
  };
  Add_Dialog_Buttons(g);
  Group_Radios(g, {Radio_Powder, Radio_Crystal, Radio_Annealing});
  guikit::Define_Dialog(g);

  guikit::Dialog_Spec a;
  a.id = Annealing_Dialog_Id;
  a.title = "Simulated Annealing Options";
  guikit::Control_Spec algorithm = Spec(List_Algorithm, Control::Drop_Down, "Algorithm:", 1060);
  algorithm.items = {"Conventional Algorithm with Fixed Steps",
                     "Corana Algorithm using the whole interval as initial step (Adaptative Steps)",
                     "Corana Algorithm using the interval given by the user as initial step (Adaptative Steps)"};
  guikit::Control_Spec initial = Spec(List_Initial, Control::Drop_Down, "Initial Configuration:", 1060);
  initial.items = {"Initial configuration is given by user", "Random configuration"};
  guikit::Control_Spec grid = Spec(Grid_Switches, Control::Grid,
                                   "(Useful only when basis functions of Irreducible representations are used)", 1061);
  grid.columns = {guikit::Grid_Column{"Switch", guikit::Column_Kind::Check, 6, "", {}}};
  grid.rows = 25;
  guikit::Control_Spec switches =
      Spin(Spin_Switches, "Number of coefficients to be switched between real or pure imaginary:", 0, 50, 1061);
  a.controls = {
      Spec(1060, Control::Group, "General Conditions for Simulated Annealing"),
      algorithm,
      initial,
      Real(Field_T_Ini, "Starting Temperature:", 1060),
      Real(Field_Anneal, "Cooling rate:", 1060),
      Spin(Spin_NumTemps, "Max. number of tested Temperatures:", 0, 10000, 1060),
      Spec(Label_Accept, Control::Label, Percentage_Label, 1060),
      Real(Field_Accept, "", 1060),
      Spin(Spin_NCyclM,
           "Number of Montecarlo cycles per Temperature: (>10-20 times the number of free parameters)", 0,
           10000, 1060),
      Spin(Spin_NumThCyc, "Number of Montecarlo cycles excluded from average calculations:", 0, 1000, 1060),
      Spin(Spin_Nsolu, "Number of select best solutions (lower R-factor):", 1, 1000, 1060),
      Spin(Spin_Num_Ref, "Number of reflections to be used in the current run:", 0, 10000, 1060),
      // The engine takes any seed its field holds (eight digits and more):
      // a seed typed is not cut to the digits of a million.
      Spin(Spin_Seed, "Seed for Random number Generator (Optional):", 0, std::numeric_limits<int>::max(), 1060),
      Spec(Check_Nscalef, Control::Check, "Scale factor calculated automatically", 1060),
      Spec(Check_Swap, Control::Check, "Allow interchange of atoms in S.A. Algorithm each", 1060),
      Beside(Spin(Spin_ISwap, "", 0, 10000, 1060)),
      Beside(Spec(1062, Control::Label, "Montecarlo cycles", 1060)),
      Spec(1061, Control::Group, "Magnetic Structures"),
      switches,
      grid,
  };
  Add_Dialog_Buttons(a);
  guikit::Define_Dialog(a);
}

void Set_State(int field, bool on) { Enable({field}, on); }

// Algorithm list entry 1..3 and NAlgor.
int Entry_Of_Algorithm(int nalgor) {
  switch (nalgor) {
    case 0: return 2;
    case 1: return 3;
    default: return 1;
  }
}
int Algorithm_Of_Entry(int entry) {
  switch (entry) {
    case 2: return 0;
    case 3: return 1;
    default: return 2;
  }
}

void Show_Switches(const engine::model::PCR_Model& m, int count) {
  guikit::Grid_Rows(Grid_Switches, count);
  for (int n = 1; n <= count; ++n) {
    guikit::Grid_Label_Row(Grid_Switches, n, "Coefficient #" + std::to_string(n));
    const bool set = n <= static_cast<int>(m.Real_Imag_Switch.size()) &&
                     m.Real_Imag_Switch[static_cast<std::size_t>(n - 1)] != 0;
    guikit::Grid_Put_Check(Grid_Switches, n, 1, set);
  }
}

std::string Title_Shown(const std::string& title) {
  std::string shown = title;
  if (shown.rfind("COMM", 0) == 0) shown = shown.size() > 5 ? shown.substr(5) : std::string();
  const std::size_t end = shown.find_last_not_of(' ');
  shown = end == std::string::npos ? std::string() : shown.substr(0, end + 1);
  if (shown.size() > 80) shown.resize(80);
  return shown;
}

engine::model::PCR_Model& Model(Page_Records& r) { return *r.model; }

// The kind of calculation: powder (0, and the kinds the radios cannot
// show), single crystal (1), simulated annealing (3).
Choice Kind_Choice(int& cry) {
  Choice c;
  c.value = &cry;
  c.entries = 3;
  c.entry = [](int v) { return v == 1 ? 2 : v == 3 ? 3 : 1; };
  c.take = [](int e, int) { return e == 2 ? 1 : e == 3 ? 3 : 0; };
  return c;
}

// The annealing fields with the swap box as given: the swap interval is
// read only when the box is ticked; the switches of `switches` coefficients.
Bindings Annealing_Bindings(bool swap, int switches) {
  auto model = [](auto member) {
    return [member](Page_Records& r) -> auto& { return Model(r).*member; };
  };
  using M = engine::model::PCR_Model;
  Bindings b = {
      Choice_Field(List_Algorithm, Shown::Option,
                   [](Page_Records& r) {
                     Choice c;
                     c.value = &Model(r).NAlgor;
                     c.entries = 3;
                     c.entry = Entry_Of_Algorithm;
                     c.take = [](int e, int) { return Algorithm_Of_Entry(e); };
                     return c;
                   }),
      Choice_Field(List_Initial, Shown::Option,
                   [](Page_Records& r) {
                     Choice c;
                     c.value = &Model(r).InitConf;
                     c.entries = 2;
                     c.entry = [](int v) { return v == 1 ? 1 : 2; };
                     c.take = [](int e, int) { return e == 1 ? 1 : 0; };
                     return c;
                   }),
      Integer_Field(Spin_Nsolu, model(&M::Nsolu)),
      Integer_Field(Spin_Num_Ref, model(&M::Num_Ref)),
      Real_Field(Field_T_Ini, "(f8.3)", model(&M::T_ini)),
      Real_Field(Field_Anneal, "(f8.3)", model(&M::Anneal)),
      Integer_Field(Spin_NumTemps, model(&M::NumTemps)),
      Integer_Field(Spin_NCyclM, model(&M::NCyclM)),
      Real_Field(Field_Accept, "(f8.3)", model(&M::Accept)),
      Integer_Field(Spin_NumThCyc, model(&M::NumThCyc)),
      Choice_Field(Check_Nscalef, Shown::Check,
                   [](Page_Records& r) { return Flag_Of(Model(r).Nscalef, [](int v) { return v != 0; }, 1, 0); }),
      {Spin_Seed, 0, 0, "", [](Page_Records& r) { return Place{.integer = &Model(r).Seed_Random, .positive_only = true}; }},
  };
  if (swap) b.push_back(Integer_Field(Spin_ISwap, model(&M::ISwap)));
  // Ticking the box keeps the interval read; clearing it gives 0.
  b.push_back(Choice_Field(Check_Swap, Shown::Check,
                           [](Page_Records& r) { return Flag_Of(Model(r).ISwap, [](int v) { return v != 0; }, 0, 0); }));
  for (int n = 1; n <= switches; ++n)
    b.push_back({Grid_Switches, n, 1, "", [n](Page_Records& r) {
                   std::vector<int>& flags = Model(r).Real_Imag_Switch;
                   if (static_cast<int>(flags.size()) < n) flags.resize(static_cast<std::size_t>(n), 0);
                   Place p;
                   p.choice = Flag_Of(flags[static_cast<std::size_t>(n - 1)], [](int v) { return v != 0; }, 1, 0);
                   p.shown = Shown::Check;
                   return p;
                 }});
  return Optional(std::move(b));
}

// A value of the file above its field's range (more reflections or cycles
// than the range reaches) is one the engine takes:
// the field's range is widened to it, so that the field shows it and an OK
// keeps it.  (A field shows a value outside its range as the range's end,
// and stores what it shows.)
void Admit_Larger_Values(const engine::model::PCR_Model& m) {
  const guikit::Dialog_Spec* d = guikit::Dialog_Description(Annealing_Dialog_Id);
  if (!d) return;
  const std::pair<int, int> values[] = {{Spin_NumTemps, m.NumTemps}, {Spin_NCyclM, m.NCyclM},
                                        {Spin_NumThCyc, m.NumThCyc}, {Spin_Num_Ref, m.Num_Ref},
                                        {Spin_Seed, m.Seed_Random},  {Spin_ISwap, m.ISwap}};
  for (const auto& [field, value] : values)
    for (const guikit::Control_Spec& c : d->controls)
      if (c.id == field && value > c.maximum) guikit::Range_Integer(field, std::lround(c.minimum), value);
}

// The kinds of calculation that read integrated intensities: the
// single-crystal refinement (1) and the simulated annealing (3).
bool Reads_Intensities(int cry) { return cry == 1 || cry == engine::model::cry::Annealing; }

// A model of a powder pattern given a kind of calculation that reads
// integrated intensities becomes the model the engine reads back from the
// file it writes: pattern 1 a pattern of intensities (Int 1: the file then
// holds no wavelength, range, background or zero line for it; its profile
// function, background, excluded regions, resolution and reduction 0, as
// the reader sets them for these kinds; the codes of the lines it drops
// cleared, so that the numbers close up over them), its phases reading
// their intensities from it (Irf 4: each holds its scale, extinction and
// cell lines in place of its profile lines; a profile-matching phase, which
// has no atoms and is written with Irf 2 whatever it holds, becomes a phase
// of atoms), and its data file the file of intensities that a profile
// matching of this control file writes (Jvi 11: code, phase 1 and
// "_cltr.int").  The annealing searches the parameters the user gives: the
// codes of the scale and the cell, which a refinement gave, are cleared.
// The values are kept (the powder kind chosen again puts them back).
// Returns what was set and what the user still gives, for the box shown on
// OK; blank when the model read intensities already (`cry_before`, the kind
// the model had).  Refused (`refused` set) for a model of more patterns
// than one.
std::string Set_Intensity_Input(Editor& ed, engine::model::PCR_Model& m, int cry, int cry_before, bool& refused) {
  refused = false;
  if (m.NPATT < 1 || m.Patterns.empty()) return {};
  engine::model::Pattern_Record& p = m.pattern(1);
  if (!Reads_Intensities(cry) || Reads_Intensities(cry_before) || p.Int || p.Uni == engine::model::uni::Laue)
    return {};
  const bool annealing = cry == engine::model::cry::Annealing;
  const std::string kind = annealing ? "Simulated annealing" : "The refinement on integrated intensities";
  if (m.NPATT > 1) {
    refused = true;
    return kind + " works on one pattern of integrated intensities: this file has " + std::to_string(m.NPATT) +
           " patterns; delete the others (Patterns) first";
  }
  namespace model = engine::model;
  Intensity_Choice undo{m, {}, ed.rc.Data_File[0], ed.rc.Data_Ext[0], {}, {}};
  p.Int = true;
  p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0;
  m.Dum = 0;
  for (model::Param_Slot& s : p.Global) s.code = 0.0f;
  std::string matched;
  for (int ph = 1; ph <= m.Nph; ++ph) {
    if (const int jbt = std::abs(m.phase(ph).Jbt); jbt == model::jbt::Profile_Matching || jbt == model::jbt::Profile_Matching_Scaled) {
      m.phase(ph).Jbt = model::jbt::Nuclear;
      matched += (matched.empty() ? "" : ", ") + std::to_string(ph);
    }
    model::Phase_Pattern_Record& pp = m.phase_pattern(ph, 1);
    pp.Irf = model::irf::Integrated;
    // The places of the other scale factors, the extinction and the
    // x-Lambda/2 line hold the powder pattern's profile (widths, shape,
    // asymmetry ...), which means nothing there: they start at 0, codes
    // and all.  The scale and the cell are kept.
    for (std::size_t k = 1; k < model::Integrated_Scale_Numbers.size(); ++k)
      pp.slot_at(model::Integrated_Scale_Numbers[k]) = {};
    for (int k = 0; k < 7; ++k) pp.slot(model::Phase_Slot::Ext1 + k) = {};
    for (int k = 0; k < 5; ++k) pp.slot(model::Phase_Slot::X_Lambda2 + k) = {};
    if (annealing)
      for (model::Param_Slot& s : pp.Profile) s.code = 0.0f;
  }
  std::string code = ed.Doc.Current_Code;
  if (const std::size_t slash = code.find_last_of("/\\"); slash != std::string::npos) code.erase(0, slash + 1);
  const std::string before = ed.rc.Data_File[0] + ed.rc.Data_Ext[0];
  ed.rc.Data_File[0] = (code.empty() ? std::string("code") : code) + "1_cltr";
  ed.rc.Data_Ext[0] = ".int";
  undo.after = m;
  undo.data_file_after = ed.rc.Data_File[0];
  undo.data_ext_after = ed.rc.Data_Ext[0];
  ed.Doc.Powder_Before = std::move(undo);
  return kind + " works on integrated intensities. Tolvex has set:\n"
         "- Int 1 on pattern 1 and Irf 4 on its phases: the file holds no wavelength, 2theta range, background "
         "or zero line (their codes cleared), and each phase holds its scale, extinction and cell lines in place "
         "of its profile lines (the scale and the cell kept" +
         std::string(annealing ? ", their codes cleared" : "") +
         ", the other scale factors and the extinction at 0);\n" +
         (matched.empty() ? std::string()
                          : "- Jbt 0 on the profile-matching phase " + matched +
                                ": a phase of atoms, whose atoms you give (Phases > Atoms);\n") +
         "- the data file of pattern 1 to " + ed.rc.Data_File[0] + ed.rc.Data_Ext[0] + " (it was " + before +
         "): the intensities that a profile matching of this file writes with Jvi 11 (More 1 on its phase). "
         "Name your own file of intensities in Patterns > Data file/Peak shape when they are in another.\n"
         "Choosing the powder profile again puts back what was changed.\n"
         "Yours to give: the parameters to search, each with its code and with its limits and step "
         "(Box/Restraints > Range Limits)" +
         std::string(annealing ? ", and the options of the search (S.A. Options)." : ".");
}

// A value the choice of intensities changed, put back when the user has
// not changed it since.
template <class T>
void Put_Back_Unchanged(T& now, const T& after, const T& before) {
  if (now == after) now = before;
}
// The same for a refinable place, compared by value and codeword; the
// places put back are collected.
void Put_Back_Slot(engine::model::Param_Slot& now, const engine::model::Param_Slot& after,
                   const engine::model::Param_Slot& before, std::vector<engine::model::Param_Slot*>& put) {
  if (now.value != after.value || now.code != after.code) return;
  if (now.value == before.value && now.code == before.code) return;
  now.value = before.value;
  now.code = before.code;
  put.push_back(&now);
}

// The codewords of every place of `m`, in numbering order.
std::vector<float*> Codes_In_Order(engine::model::PCR_Model& m) {
  std::vector<float*> codes;
  engine::model::For_All_Places_Numbering_Order(m, [&](const engine::model::Place& place) {
    codes.push_back(place.code);
    return true;
  });
  return codes;
}

// The codewords put back (`put`) whose number another parameter has taken
// since the choice (a save closed the numbers up over the codes it cleared,
// or a box was ticked): a place not put back holds the number with another
// codeword than it had after the choice (`after`).  Each such number is
// given a new one, the same for every codeword put back that carried it, so
// that the places the file tied stay tied; the multipliers are kept.  A
// number held as it was at the choice is the file's own tie, and stays.
void Renumber_Taken_Codes(engine::model::PCR_Model& m, engine::model::PCR_Model after,
                          const std::vector<engine::model::Param_Slot*>& put) {
  std::set<const float*> put_codes;
  for (const engine::model::Param_Slot* s : put) put_codes.insert(&s->code);
  const std::vector<float*> now = Codes_In_Order(m), then = Codes_In_Order(after);
  std::set<int> taken;
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (put_codes.count(now[k]) != 0 || *now[k] == 0.0f) continue;
    if (now.size() == then.size() && *then[k] == *now[k]) continue;
    taken.insert(engine::refine::Split_Codeword(*now[k]).number);
  }
  std::map<int, int> renumbered;
  int next = engine::refine::Highest_Param_Number(m);
  for (engine::model::Param_Slot* s : put) {
    const engine::refine::Codeword_Parts c = engine::refine::Split_Codeword(s->code);
    if (c.number <= 0 || taken.count(c.number) == 0) continue;
    const auto [at, fresh] = renumbered.try_emplace(c.number, 0);
    if (fresh) at->second = ++next;
    s->code = engine::model::Encode_Codeword(at->second, c.multiplier, m.Aut);
  }
}

// The powder kind chosen again: what the choice of intensities changed and
// the user has not changed since goes back (the model `m`, a copy of the
// document's, and the data file of pattern 1).  A codeword put back whose
// number another parameter has taken since (a save closes the numbers up)
// keeps its multiplier and gets a new number (Renumber_Taken_Codes).
void Undo_Intensity_Input(Editor& ed, engine::model::PCR_Model& m) {
  if (!ed.Doc.Powder_Before) return;
  const Intensity_Choice& u = *ed.Doc.Powder_Before;
  const engine::model::PCR_Model &b = u.before, &a = u.after;
  if (m.NPATT < 1 || m.Patterns.empty() || b.Patterns.empty() || a.Patterns.empty()) return;
  std::vector<engine::model::Param_Slot*> put;
  engine::model::Pattern_Record& p = m.pattern(1);
  const engine::model::Pattern_Record &pb = b.pattern(1), &pa = a.pattern(1);
  Put_Back_Unchanged(p.Int, pa.Int, pb.Int);
  for (int engine::model::Pattern_Record::*flag : {&engine::model::Pattern_Record::Npr, &engine::model::Pattern_Record::Nba,
                                                    &engine::model::Pattern_Record::Nex, &engine::model::Pattern_Record::Res,
                                                    &engine::model::Pattern_Record::Ste})
    Put_Back_Unchanged(p.*flag, pa.*flag, pb.*flag);
  Put_Back_Unchanged(m.Dum, a.Dum, b.Dum);
  for (std::size_t k = 0; k < p.Global.size(); ++k) Put_Back_Slot(p.Global[k], pa.Global[k], pb.Global[k], put);
  const int phases = std::min({m.Nph, a.Nph, b.Nph});
  for (int ph = 1; ph <= phases; ++ph) {
    Put_Back_Unchanged(m.phase(ph).Jbt, a.phase(ph).Jbt, b.phase(ph).Jbt);
    engine::model::Phase_Pattern_Record& pp = m.phase_pattern(ph, 1);
    const engine::model::Phase_Pattern_Record &ppb = b.phase_pattern(ph, 1), &ppa = a.phase_pattern(ph, 1);
    Put_Back_Unchanged(pp.Irf, ppa.Irf, ppb.Irf);
    for (std::size_t k = 0; k < pp.Profile.size(); ++k) Put_Back_Slot(pp.Profile[k], ppa.Profile[k], ppb.Profile[k], put);
  }
  if (ed.rc.Data_File[0] == u.data_file_after && ed.rc.Data_Ext[0] == u.data_ext_after) {
    ed.rc.Data_File[0] = u.data_file;
    ed.rc.Data_Ext[0] = u.data_ext;
  }
  Renumber_Taken_Codes(m, u.after, put);
  ed.Doc.Powder_Before.reset();
}

}  // namespace

Bindings General_Fields(const engine::model::PCR_Model&) {
  return {
      {Title_Field, 0, 0, "", [](Page_Records& r) {
         Place p;
         p.text = &Model(r).Title;
         p.show_text = Title_Shown;
         const bool comm = Model(r).Single_Pattern_Form;
         p.keep_text = [comm](const std::string& typed) {
           std::string text = typed;
           text.resize(80, ' ');
           return comm ? "COMM " + text : text;
         };
         return p;
       }},
      Radio_Field({Radio_Powder, Radio_Crystal, Radio_Annealing}, [](Page_Records& r) { return Kind_Choice(Model(r).Cry); }),
      Flag_Field(Check_Opt, [](Page_Records& r) -> bool& { return Model(r).Opt; }),
  };
}

Bindings Annealing_Fields(const engine::model::PCR_Model& m) {
  return Annealing_Bindings(m.ISwap != 0, m.Var_Real_Imag != 0 ? std::clamp(std::abs(m.Var_Real_Imag), 0, 50) : 0);
}

void General_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Define_Dialogs();
  guikit::Dialog_Load(General_Dialog_Id);
  Set_State(Button_Options, m.Cry == engine::model::cry::Annealing);
  if (m.Cry == engine::model::cry::Monte_Carlo) orbelin::messages::Info_Message_Box("Option not available in Tolvex");
  const Bindings fields = General_Fields(m);
  Page_Records r = Take_Model(m);
  Load_Fields(m, fields, r);
  // A Monte Carlo job cannot be shown: it is kept unless a kind is chosen.
  bool kind_chosen = false;
  Page_Events page;
  page.dialog = General_Dialog_Id;
  page.help_page = "dialog_general.htm";
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] != e.values[1]) return;
    if (e.values[0] >= Radio_Powder && e.values[0] <= Radio_Annealing) kind_chosen = true;
    Set_State(Button_Options, guikit::Get_Radio(Radio_Powder) == 3);
  };
  page.button = [&](int button) {
    if (button != Button_Options) return;
    Annealing_Options_Dialog(ed);
    guikit::Dialog_Select(General_Dialog_Id);
  };
  page.store = [&] {
    std::string told;
    const Store_Result stored = Store_Records(m, Take_Model(m), fields, [&](Page_Records& copy) {
      if (!kind_chosen) return Store_Result();
      const int cry = Kind_Choice(copy.model->Cry).take(guikit::Get_Radio(Radio_Powder), 0);
      bool refused = false;
      told = Set_Intensity_Input(ed, *copy.model, cry, m.Cry, refused);
      if (refused) return Store_Result(told);
      if (cry == engine::model::cry::Refinement && Reads_Intensities(m.Cry)) Undo_Intensity_Input(ed, *copy.model);
      copy.model->Cry = cry;
      return Store_Result();
    });
    if (stored.Stored() && !told.empty()) orbelin::messages::Info_Message_Box(told);
    return stored;
  };
  Run_Page(ed, page);
}

void Annealing_Options_Dialog(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  Define_Dialogs();
  guikit::Dialog_Load(Annealing_Dialog_Id);
  Admit_Larger_Values(m);
  Set_State(Spin_ISwap, m.ISwap != 0);
  Set_State(Grid_Switches, false);
  if (m.NAlgor == 0 || m.NAlgor == 1) guikit::Put_Text(Label_Accept, Step_Label);
  guikit::Field_Colour(Spin_Switches, -1, guikit::Rgb(255, 255, 0));
  const int switches = m.Var_Real_Imag != 0 ? std::clamp(std::abs(m.Var_Real_Imag), 0, 50) : 0;
  if (m.Var_Real_Imag != 0) {
    guikit::Put_Integer(Spin_Switches, m.Var_Real_Imag);
    Set_State(Grid_Switches, true);
    Show_Switches(m, switches);
  }
  Page_Records r = Take_Model(m);
  Load_Fields(m, Annealing_Fields(m), r);
  Page_Events page;
  page.dialog = Annealing_Dialog_Id;
  page.help_page = "dialog_simann.htm";
  page.changed = [&](const guikit::Event& e) {
    switch (e.values[0]) {
      case Check_Swap: Set_State(Spin_ISwap, guikit::Get_Check(Check_Swap)); break;
      case List_Algorithm:
        guikit::Put_Text(Label_Accept, guikit::Get_Option(List_Algorithm) == 1 ? Percentage_Label : Step_Label);
        break;
      case Spin_Switches: {
        const int n = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Switches), 0L, 50L));
        Set_State(Grid_Switches, n != 0);
        if (n != 0) Show_Switches(m, n);
        break;
      }
      default: break;
    }
  };
  page.store = [&] {
    // A count of 0 keeps the coefficients and their switches.
    const int count = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Switches), 0L, 50L));
    return Store_Records(m, Take_Model(m), Annealing_Bindings(guikit::Get_Check(Check_Swap), count),
                         [count](Page_Records& copy) {
                           if (count == 0) return Store_Result();
                           copy.model->Var_Real_Imag = count;
                           copy.model->Real_Imag_Switch.resize(static_cast<std::size_t>(count), 0);
                           return Store_Result();
                         });
  };
  Run_Page(ed, page);
}

void Define_General_Dialogs() {
  Define_Dialogs();
}

}  // namespace editor::dialogs
