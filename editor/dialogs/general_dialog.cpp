#include "editor/dialogs/general_dialog.h"

#include <algorithm>

#include "editor/dialogs/dialog_support.h"
#include "editor/editor_main.h"
#include "guikit/dialogs.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace {

using guikit::Control;

enum : int {
  Title_Field = 1023,
  Radio_Powder = 1001,
  Radio_Crystal = 1002,
  Radio_Annealing = 1003,
  Button_Options = 1040,
  Check_Opt = 1038,
  List_Algorithm = 1220,
  List_Initial = 1223,
  Field_T_Ini = 1221,
  Field_Anneal = 1285,
  Spin_NumTemps = 1224,
  Field_Accept = 1225,
  Label_Accept = 1009,
  Spin_NCyclM = 1226,
  Spin_NumThCyc = 1227,
  Spin_Nsolu = 1217,
  Spin_Num_Ref = 1218,
  Spin_Seed = 1029,
  Check_Nscalef = 1219,
  Check_Swap = 1228,
  Spin_ISwap = 1229,
  Spin_Switches = 1230,
  Grid_Switches = 1231,
};

const char* const Percentage_Label = "Percentage of accepted configurations for convergence:";
const char* const Step_Label = "Lowest admissible average step for convergence:";

guikit::Control_Spec Spec(int id, Control kind, std::string label, int container = 0) {
  return Control_Of(id, kind, std::move(label), container);
}
guikit::Control_Spec Spin(int id, std::string label, double lo, double hi, int container) {
  return Spin_Of(id, std::move(label), lo, hi, container);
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
      Spin(Spin_Seed, "Seed for Random number Generator (Optional):", 0, 1000000, 1060),
      Spec(Check_Nscalef, Control::Check, "Scale factor calculated automatically", 1060),
      Spec(Check_Swap, Control::Check, "Allow interchange of atoms in S.A. Algorithm each", 1060),
      Spin(Spin_ISwap, "", 0, 10000, 1060),
      Spec(1062, Control::Label, "Montecarlo cycles", 1060),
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

void Show_Switches(const engine::run::PCR_Model& m, int count) {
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

}  // namespace

void General_Dialog(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  Define_Dialogs();
  guikit::Dialog_Load(General_Dialog_Id);
  guikit::Put_Text(Title_Field, Title_Shown(m.Title));
  guikit::Put_Radio(Radio_Powder);
  Set_State(Button_Options, false);
  switch (m.Cry) {
    case 0: break;
    case 1: guikit::Put_Radio(Radio_Crystal); break;
    case 3:
      guikit::Put_Radio(Radio_Annealing);
      Set_State(Button_Options, true);
      break;
    case 2: orbelin::messages::Info_Message_Box("Option not available in Tolvex"); break;
    default: break;
  }
  guikit::Put_Check(Check_Opt, m.Opt);
  // A Monte Carlo job cannot be shown: it is kept unless another kind is chosen.
  bool kind_chosen = m.Cry != 2;
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != General_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[0] == e.values[1]) {
        if (e.values[0] >= Radio_Powder && e.values[0] <= Radio_Annealing) kind_chosen = true;
        Set_State(Button_Options, guikit::Get_Radio(Radio_Powder) == 3);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Options:
        Annealing_Options_Dialog(ed);
        guikit::Dialog_Select(General_Dialog_Id);
        break;
      case 9: Show_Help_Page(ed, "dialog_general.htm"); break;
      case 1: {
        std::string text = guikit::Get_Text(Title_Field);
        text.resize(80, ' ');
        m.Title = m.Single_Pattern_Form ? "COMM " + text : text;
        if (kind_chosen) {
          const int r = guikit::Get_Radio(Radio_Powder);
          m.Cry = r == 2 ? 1 : r == 3 ? 3 : 0;
        }
        m.Opt = guikit::Get_Check(Check_Opt);
        open = false;
        break;
      }
      case 2: open = false; break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(General_Dialog_Id);
}

void Annealing_Options_Dialog(Editor& ed) {
  engine::run::PCR_Model& m = ed.rc.Model;
  Define_Dialogs();
  guikit::Dialog_Load(Annealing_Dialog_Id);
  Set_State(Spin_ISwap, false);
  Set_State(Grid_Switches, false);
  guikit::Put_Option(List_Algorithm, Entry_Of_Algorithm(m.NAlgor));
  if (m.NAlgor == 0 || m.NAlgor == 1) guikit::Put_Text(Label_Accept, Step_Label);
  guikit::Put_Option(List_Initial, m.InitConf == 1 ? 1 : 2);
  if (m.ISwap != 0) {
    guikit::Put_Check(Check_Swap, true);
    Set_State(Spin_ISwap, true);
    guikit::Put_Integer(Spin_ISwap, m.ISwap);
  }
  guikit::Put_Integer(Spin_Nsolu, m.Nsolu);
  guikit::Put_Integer(Spin_Num_Ref, m.Num_Ref);
  guikit::Put_Real(Field_T_Ini, m.T_ini);
  guikit::Put_Real(Field_Anneal, m.Anneal);
  guikit::Put_Integer(Spin_NumTemps, m.NumTemps);
  guikit::Put_Integer(Spin_NCyclM, m.NCyclM);
  guikit::Put_Real(Field_Accept, m.Accept);
  guikit::Put_Integer(Spin_NumThCyc, m.NumThCyc);
  guikit::Put_Check(Check_Nscalef, m.Nscalef != 0);
  if (m.Seed_Random > 0) guikit::Put_Integer(Spin_Seed, m.Seed_Random);
  guikit::Field_Colour(Spin_Switches, -1, guikit::Rgb(255, 255, 0));
  if (m.Var_Real_Imag != 0) {
    guikit::Put_Integer(Spin_Switches, m.Var_Real_Imag);
    Set_State(Grid_Switches, true);
    Show_Switches(m, std::clamp(std::abs(m.Var_Real_Imag), 0, 50));
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Annealing_Dialog_Id) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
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
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    if (e.values[0] == 9) {
      Show_Help_Page(ed, "dialog_simann.htm");
      continue;
    }
    if (e.values[0] == 2) break;
    if (e.values[0] != 1) continue;
    m.NAlgor = Algorithm_Of_Entry(guikit::Get_Option(List_Algorithm));
    m.InitConf = guikit::Get_Option(List_Initial) == 1 ? 1 : 0;
    m.ISwap = guikit::Get_Check(Check_Swap) ? static_cast<int>(guikit::Get_Integer(Spin_ISwap)) : 0;
    m.Num_Ref = static_cast<int>(guikit::Get_Integer(Spin_Num_Ref));
    m.Nscalef = guikit::Get_Check(Check_Nscalef) ? 1 : 0;
    m.Nsolu = static_cast<int>(guikit::Get_Integer(Spin_Nsolu));
    m.T_ini = static_cast<float>(guikit::Get_Real(Field_T_Ini));
    m.Anneal = static_cast<float>(guikit::Get_Real(Field_Anneal));
    m.NumTemps = static_cast<int>(guikit::Get_Integer(Spin_NumTemps));
    m.NCyclM = static_cast<int>(guikit::Get_Integer(Spin_NCyclM));
    m.Accept = static_cast<float>(guikit::Get_Real(Field_Accept));
    m.NumThCyc = static_cast<int>(guikit::Get_Integer(Spin_NumThCyc));
    const int seed = static_cast<int>(guikit::Get_Integer(Spin_Seed));
    if (seed != m.Seed_Random) m.Seed_Random = seed;
    const int count = static_cast<int>(guikit::Get_Integer(Spin_Switches));
    if (count != 0) {
      m.Var_Real_Imag = count;
      m.Real_Imag_Switch.assign(static_cast<std::size_t>(count), 0);
      for (int n = 1; n <= count; ++n)
        m.Real_Imag_Switch[static_cast<std::size_t>(n - 1)] = guikit::Grid_Get_Check(Grid_Switches, n, 1) ? 1 : 0;
    }
    break;
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Annealing_Dialog_Id);
}

void Define_General_Dialogs() {
  Define_Dialogs();
}

}  // namespace editor::dialogs
