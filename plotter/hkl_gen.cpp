/*
 * Generates the reflections a space group and cell allow within the plotted x range and turns them
 * into labelled markers on the first profile. A first dialog takes the space group and the
 * wavelength or time of flight constants; a second, modeless one holds the cell, and its events
 * start, stop and steer the generation. Group, cell, slider bases and steps and the marker list
 * are shared through the plotter state. All limits and positions pass through s =
 * sin(theta)/lambda = 1/(2d), whatever variable the graph shows. While sliders are active, each
 * accepted move writes the cell field, generates the list again and redraws.
 */
#include "plotter/hkl_gen.h"

#include <cmath>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using guikit::Field_State;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

constexpr double Pi = 3.141592653589793;
constexpr double Four_Pi = 12.566370614359172;

// Dialog 157.
constexpr int Symbol_Field = 1424, Radio_2Theta = 1020, Radio_TOF = 1021, Lambda_Field = 1421,
              Dtt1_Field = 1422, Dtt2_Field = 1435;
// Dialog 156.
constexpr int Group_Label = 1439, System_Label = 1440, Change_Button = 1441, Start_Button = 1437,
              Stop_Button = 1438;
// These five tables share one index k in the order a, b, c, alpha, beta, gamma, the order of
// HKLGen_Cell. The control numbers do not run evenly (1510 stands before 1509), so they cannot be
// computed from k.
constexpr int Cell_Field[6] = {1423, 1425, 1427, 1429, 1432, 1433};
constexpr int Slider[6] = {1426, 1428, 1430, 1431, 1434, 1436};
constexpr int Fine_Box[6] = {1507, 1508, 1510, 1509, 1511, 1512};
constexpr int Left_Label[6] = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr int Right_Label[6] = {1524, 1523, 1522, 1521, 1520, 1519};

// The free cell parameters of a crystal system (a, b, c, alpha, beta,
// gamma); none for an unknown one.
std::array<bool, 6> free_parameters(std::string_view system) {
  // The names must match exactly, apart from outer blanks. An unknown or empty name leaves all six
  // false.
  const std::string s(Trim(system));
  if (s == "Triclinic") return {true, true, true, true, true, true};
  if (s == "Monoclinic") return {true, true, true, false, true, false};
  if (s == "Orthorhombic") return {true, true, true, false, false, false};
  if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") return {true, false, true, false, false, false};
  if (s == "Cubic") return {true, false, false, false, false, false};
  return {};
}

bool known_system(std::string_view system) {
  // The parameter a is free in every system listed above, so its flag alone tells a known system
  // from an unknown one.
  const auto f = free_parameters(system);
  return f[0];
}

// The fixed values of the system from the present a (and c).
void fix_cell(std::string_view system, std::array<float, 6>& cell) {
  // Only the dependent values are overwritten; triclinic and unknown systems leave the cell as it
  // is. For example, a hexagonal cell of 5, 6, 12, 80, 80, 80 becomes 5, 5, 12, 90, 90, 120.
  const std::string s(Trim(system));
  if (s == "Monoclinic") {
    cell[3] = cell[5] = 90;
  } else if (s == "Orthorhombic") {
    cell[3] = cell[4] = cell[5] = 90;
  } else if (s == "Tetragonal") {
    cell[1] = cell[0];
    cell[3] = cell[4] = cell[5] = 90;
  } else if (s == "Trigonal" || s == "Hexagonal") {
    cell[1] = cell[0];
    cell[3] = cell[4] = 90;
    cell[5] = 120;
  } else if (s == "Cubic") {
    cell[1] = cell[2] = cell[0];
    cell[3] = cell[4] = cell[5] = 90;
  }
}

void show_unless_cancelled(const std::string& message) {
  // "Cancelled" is the text HKLGen_Dialog gives when the user closes it without OK, which needs no
  // error box.
  if (Trim_Right(message) != "Cancelled") orbelin::messages::Error_Message_Box(Trim_Right(message));
}

// s = sin(theta)/lambda of a time of flight.
double tof_to_s(double t, double dtt1, double dtt2) {
  // Without the quadratic term t = dtt1 * d, so s = 1/(2d) = dtt1/(2t). This also avoids the
  // division by dtt2 below.
  if (std::fabs(dtt2) <= 1e-20) return dtt1 / (2 * t);
  // Solves dtt2 * d^2 + dtt1 * d - t = 0 and takes the first root if it is positive, otherwise the
  // second. With dtt1 = 3, dtt2 = 1 and t = 10, r is 7, the roots are 2 and -5, and s is 1/(2 * 2)
  // = 0.25.
  const double r = std::sqrt(dtt1 * dtt1 + 4 * dtt2 * t);
  const double d1 = (r - dtt1) / (2 * dtt2), d2 = -(dtt1 + r) / (2 * dtt2);
  return d1 > 0 ? 1 / (2 * d1) : 1 / (2 * d2);
}

void set_labels(int k, const char* span) {
  guikit::Put_Text(Left_Label[k], std::string("-") + span);
  guikit::Put_Text(Right_Label[k], std::string("+") + span);
}

}  // namespace

void Define_HKL_Gen_Dialogs() {
  using guikit::Control;
  guikit::Dialog_Spec g{HKL_Gen_Group_Dialog, "HKL Gen", 0, 0, {}};
  g.controls = {{Symbol_Field, Control::Text, "Sp. group"},
                {1019, Control::Group, "X space"},
                {Radio_2Theta, Control::Radio, "2theta", 1019},
                {Radio_TOF, Control::Radio, "TOF", 1019},
                {Lambda_Field, Control::Real, "Lambda", 0, 0, 0, 0, 0, "(F10.5)"},
                {Dtt1_Field, Control::Real, "dtt1", 0, 0, 0, 0, 0, "(F10.3)"},
                {Dtt2_Field, Control::Real, "dtt2", 0, 0, 0, 0, 0, "(F10.5)"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  // Indices 3 and 2 are the TOF and 2theta buttons in the list above; a control inserted before
  // them shifts these indices.
  g.controls[3].radio_group = Radio_2Theta;
  g.controls[2].radio_group = Radio_2Theta;
  guikit::Define_Dialog(g);

  guikit::Dialog_Spec d{HKL_Gen_Dialog, "HKL Gen", 0, 0, {}};
  d.controls = {{Group_Label, Control::Label, "---"},
                {System_Label, Control::Label, "---"},
                {Change_Button, Control::Push_Button, "Change"},
                {1400, Control::Group, "Cell parameters"}};
  const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (int k = 0; k < 6; ++k) {
    guikit::Control_Spec field{Cell_Field[k], Control::Real, names[k], 1400, 0, 0, 0, 0, "(F10.3)"};
    // Lengths start just above zero and angles end at 180 degrees; k below 3 is a length.
    field.minimum = k < 3 ? 1e-5 : 0;
    field.maximum = k < 3 ? 1000 : 180;
    guikit::Control_Spec slider{Slider[k], Control::Trackbar, "", 1400};
    slider.minimum = -40;
    slider.maximum = 40;
    d.controls.push_back(field);
    d.controls.push_back({Left_Label[k], Control::Label, "-50%", 1400});
    d.controls.push_back(slider);
    d.controls.push_back({Right_Label[k], Control::Label, "+50%", 1400});
    d.controls.push_back({Fine_Box[k], Control::Check, "Fine", 1400});
  }
  d.controls.push_back({Start_Button, Control::Push_Button, "Start HKL Gen"});
  d.controls.push_back({Stop_Button, Control::Push_Button, "Stop HKL Gen"});
  d.controls.push_back({2, Control::Push_Button, "Close"});
  guikit::Define_Dialog(d);
}

// Asks for the space group and the constants of the x variable. Returns 0 with group and crystal
// system stored, or -1 with the reason in message; the stored group changes only on success.
int HKLGen_Dialog(Plotter_State& st, std::string& message) {
  const std::string space(Trim_Right(st.Present_XSpace));
  if (space != "2theta" && space != "TOF" && space != "d-space" && space != "q-space" &&
      space != "s-space") {
    message = "xspace not permitted for this operation";
    return -1;
  }
  Diffraction_Pattern& p1 = st.pattern(1);
  guikit::Dialog_Load(HKL_Gen_Group_Dialog);
  guikit::Put_Text(Symbol_Field, st.HKLGen_Spg_Symbol);
  const auto state = [](int field, bool on) {
    guikit::Set_Field_State(field, on ? Field_State::Enabled : Field_State::Disabled);
  };
  const std::string own(Trim_Right(p1.scat_var));
  // In d, q or s space the constants shown come from the profile's own variable. A 2theta profile
  // drawn in d-space thus shows its wavelength, in a disabled field.
  const bool angle = space == "2theta" || (space != "TOF" && own == "2theta");
  state(Radio_2Theta, space == "2theta");
  state(Lambda_Field, space == "2theta");
  state(Radio_TOF, space == "TOF");
  state(Dtt1_Field, space == "TOF");
  state(Dtt2_Field, space == "TOF");
  if (space == "2theta" || space == "TOF") guikit::Put_Radio(space == "2theta" ? Radio_2Theta : Radio_TOF);
  if (angle) {
    guikit::Put_Real(Lambda_Field, p1.conversion[0]);
  } else if (space == "TOF" || own == "TOF") {
    guikit::Put_Real(Dtt1_Field, p1.conversion[0]);
    guikit::Put_Real(Dtt2_Field, p1.conversion[1]);
  }
  if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
    guikit::Dialog_Unload(HKL_Gen_Group_Dialog);
    message = "Cancelled";
    return -1;
  }
  const std::string symbol(Trim(guikit::Get_Text(Symbol_Field)));
  if (space == "2theta") {
    const double lambda = guikit::Get_Real(Lambda_Field);
    // Written as a negated comparison so that a value that is not a number is refused as well as
    // zero and negative ones.
    if (!(lambda > 0)) {
      guikit::Dialog_Unload(HKL_Gen_Group_Dialog);
      message = "Bad wavelength";
      return -1;
    }
    // conversion[0] holds the wavelength for 2theta but dtt1 for TOF. It is stored before the
    // symbol is checked, so it stays changed even if the space group is then refused.
    p1.conversion[0] = static_cast<float>(lambda);
  } else if (space == "TOF") {
    const double dtt1 = guikit::Get_Real(Dtt1_Field), dtt2 = guikit::Get_Real(Dtt2_Field);
    // With dtt2 zero, tof_to_s gives dtt1/(2t), which is a positive s only for a positive dtt1.
    if (std::fabs(dtt2) <= 1e-20 && !(dtt1 > 0)) {
      guikit::Dialog_Unload(HKL_Gen_Group_Dialog);
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      return -1;
    }
    p1.conversion[0] = static_cast<float>(dtt1);
    p1.conversion[1] = static_cast<float>(dtt2);
  }
  guikit::Dialog_Unload(HKL_Gen_Group_Dialog);
  if (symbol.empty()) {
    message = "Empty SPGR field";
    return -1;
  }
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup(symbol, spg);
  // A symmetry error leaves the system empty, which known_system refuses, so a bad symbol and an
  // unknown crystal system end in the same message.
  const std::string system = orbelin::symmetry::Symm_Error.flag ? std::string()
                                                                : std::string(Trim(spg.Crystal_System));
  if (!known_system(system)) {
    message = "Bad SPGR, unknow CrystalSys";
    return -1;
  }
  st.HKLGen_Crystal_System = system;
  // The symbol from the space group record replaces the typed one, and Generate_HKL_Markers looks
  // the group up again from this text.
  st.HKLGen_Spg_Symbol = std::string(Trim_Right(spg.HM_Symbol));
  return 0;
}

void Reset_Cell_Sliders(Plotter_State& st) {
  guikit::Dialog_Select(HKL_Gen_Dialog);
  for (int k = 0; k < 6; ++k) {
    set_labels(k, "50%");
    guikit::Put_Check(Fine_Box[k], false);
    // The step is the divisor of the slider position: position 20 at step 200 changes a parameter
    // by 20/200, or 10 %.
    st.Slider_Step[static_cast<std::size_t>(k)] = 200;
  }
}

// Puts the dialog in its idle state, with the free cell fields open for entry and the sliders off.
// It serves on opening, after Stop and after a change of group.
void Cell_Dialog_Init(Plotter_State& st) {
  guikit::Dialog_Select(HKL_Gen_Dialog);
  guikit::Set_Field_State(Start_Button, Field_State::Enabled);
  guikit::Set_Field_State(Change_Button, Field_State::Enabled);
  guikit::Set_Field_State(Stop_Button, Field_State::Disabled);
  guikit::Put_Text(Group_Label, st.HKLGen_Spg_Symbol);
  guikit::Put_Text(System_Label, st.HKLGen_Crystal_System);
  for (int k = 0; k < 6; ++k) {
    guikit::Set_Field_State(Slider[k], Field_State::Disabled);
    guikit::Set_Field_State(Fine_Box[k], Field_State::Read_Only);
  }
  if (!known_system(st.HKLGen_Crystal_System)) return;
  const auto free = free_parameters(st.HKLGen_Crystal_System);
  for (int k = 0; k < 6; ++k)
    guikit::Set_Field_State(Cell_Field[k], free[static_cast<std::size_t>(k)] ? Field_State::Enabled
                                                                            : Field_State::Read_Only);
  // This can change the stored cell without touching the fields, so callers follow with
  // Load_Cell_Dialog_Values to show it.
  fix_cell(st.HKLGen_Crystal_System, st.HKLGen_Cell);
}

void Load_Cell_Dialog_Values(const Plotter_State& st) {
  guikit::Dialog_Select(HKL_Gen_Dialog);
  for (int k = 0; k < 6; ++k) guikit::Put_Real(Cell_Field[k], st.HKLGen_Cell[static_cast<std::size_t>(k)]);
}

// Rebuilds the marker list for the present x range. A failure returns -1 before the list is
// replaced, so the earlier markers and their count stay, though the stored cell may already hold
// the new field values.
int Generate_HKL_Markers(Plotter_State& st, std::string& message) {
  message.clear();
  guikit::Dialog_Select(HKL_Gen_Dialog);
  const std::string space(Trim_Right(st.Present_XSpace));
  const Diffraction_Pattern& p1 = st.pattern(1);
  // lambda and dtt1 read the same element; the x space decides below which of them has a meaning.
  const double lambda = p1.conversion[0], dtt1 = p1.conversion[0], dtt2 = p1.conversion[1];
  const auto sin_deg = [](double x) { return std::sin(x * Pi / 180); };
  double s_low = 0, s_high = 0;
  if (space == "2theta") {
    // The axis shows 2theta, so half of it is the angle. With lambda = 2, a limit of 60 degrees
    // gives sin(30)/2 = 0.25.
    s_low = sin_deg(st.Plot_XMin / 2) / lambda;
    s_high = sin_deg(st.Plot_XMax / 2) / lambda;
  } else if (space == "TOF") {
    // Long times and large d mean small s, so the right edge of the graph gives the lower limit
    // here and in d-space.
    s_low = tof_to_s(st.Plot_XMax, dtt1, dtt2);
    s_high = tof_to_s(st.Plot_XMin, dtt1, dtt2);
  } else if (space == "d-space") {
    s_low = 1 / (2.0 * st.Plot_XMax);
    s_high = 1 / (2.0 * st.Plot_XMin);
  } else if (space == "q-space") {
    s_low = st.Plot_XMin / Four_Pi;
    s_high = st.Plot_XMax / Four_Pi;
  } else if (space == "s-space") {
    s_low = st.Plot_XMin / 2.0;
    s_high = st.Plot_XMax / 2.0;
  } else {
    message = "xspace not permited";
    return -1;
  }
  if (s_low <= 0 && s_high <= 0) {
    message = "Bad window limits";
    return -1;
  }
  if (s_low <= 1e-4) s_low = 2e-4;
  if (s_low * s_high < 1e-4) {
    message = "Error liminf*limsup < 0.0001";
    return -1;
  }
  if (known_system(st.HKLGen_Crystal_System)) {
    const auto free = free_parameters(st.HKLGen_Crystal_System);
    // Only the free parameters are read from the fields; the others follow from them through
    // fix_cell, whatever their fields show.
    for (int k = 0; k < 6; ++k)
      if (free[static_cast<std::size_t>(k)])
        st.HKLGen_Cell[static_cast<std::size_t>(k)] = static_cast<float>(guikit::Get_Real(Cell_Field[k]));
    fix_cell(st.HKLGen_Crystal_System, st.HKLGen_Cell);
  }
  for (float v : st.HKLGen_Cell)
    if (!(v > 0)) {
      message = "Wrong cell parameters";
      return -1;
    }
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup(st.HKLGen_Spg_Symbol, spg);
  if (orbelin::symmetry::Symm_Error.flag) {
    message = "Bad SPGR, unknow CrystalSys";
    return -1;
  }
  st.HKLGen_Crystal_System = std::string(Trim(spg.Crystal_System));
  orbelin::crystal::Cell_Type cell;
  const auto& c = st.HKLGen_Cell;
  orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  if (orbelin::crystal::Crystal_Metrics_Error.flag) {
    message = "Wrong cell parameters";
    return -1;
  }
  // The estimate sizes the list ahead of the generation. It is taken for a limit 0.2 above s_high,
  // which leaves room beyond the range really asked for.
  int n = orbelin::reflections::Estimate_Reflection_Count(static_cast<float>(s_high + 0.2), cell.Volume);
  std::vector<orbelin::reflections::Hkl_Record> list(static_cast<std::size_t>(std::max(n, 1)));
  orbelin::reflections::Generate_Hkl_Sorted(cell, spg, true, static_cast<float>(s_low),
                                            static_cast<float>(s_high), "s", n, list);
  st.HKLGen_Reflections.assign(static_cast<std::size_t>(std::max(n, 0)), {});
  for (int i = 0; i < n; ++i) {
    const auto& r = list[static_cast<std::size_t>(i)];
    HKLGen_Reflection& m = st.HKLGen_Reflections[static_cast<std::size_t>(i)];
    // The label is a blank and the three indices parted by single blanks; 1, 0, -1 becomes " 1 0
    // -1".
    m.label = " ";
    for (int j = 0; j < 3; ++j) {
      if (j > 0) m.label += ' ';
      m.label += std::string(Trim(orbelin::text::Write_I(r.H[static_cast<std::size_t>(j)], 8)));
    }
    const double s = r.S;
    // The reverse of the conversions of the limits above; the two must stay in step or the markers
    // leave the range they were generated for. The factor for 2theta is 360/pi, twice the arcsine
    // in degrees, and the cut at 1 keeps the arcsine defined. With lambda = 2, s = 0.25 gives 60
    // degrees.
    double x = s;
    if (space == "2theta")
      x = 114.59155902616465 * std::asin(std::min(1.0, lambda * s));
    else if (space == "TOF")
      x = dtt1 / (2 * s) + dtt2 / (4 * s * s);
    else if (space == "d-space")
      x = 1 / (2 * s);
    else if (space == "q-space")
      x = Four_Pi * s;
    else
      x = 2 * s;
    m.position = static_cast<float>(x);
    const int j = orbelin::math::Locate_Sorted(p1.x, p1.n_points, m.position);
    // The marker takes the intensity of the first profile at the located point, or 0 if the index
    // falls outside the data.
    m.height = j >= 0 && static_cast<std::size_t>(j) < p1.y.size() ? p1.y[static_cast<std::size_t>(j)] : 0;
  }
  st.HKLGen_Count = n;
  return 0;
}

void Start_HKL_Gen(Plotter_State& st) {
  std::string message;
  if (HKLGen_Dialog(st, message) != 0) {
    show_unless_cancelled(message);
    return;
  }
  // With the cell dialog already open, it is not loaded again and the present markers are kept.
  if (st.HKL_Gen_Dialog_Open) return;
  st.HKLGen_Count = 0;
  st.HKLGen_Reflections.clear();
  Enter_Mode_Calculation(st, 4);
  guikit::Dialog_Load(HKL_Gen_Dialog);
  Reset_Cell_Sliders(st);
  // The order matters: the dialog must be loaded before its fields are set, and the cell is made
  // to fit the crystal system before its values are shown.
  Cell_Dialog_Init(st);
  Load_Cell_Dialog_Values(st);
  guikit::Dialog_Select(HKL_Gen_Dialog);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  st.HKL_Gen_Dialog_Open = true;
}

// Handles the events of the cell dialog. Sliders act between Start and Stop; outside that time the
// cell is typed into the fields.
void Cell_Dialog_Markers(Plotter_State& st) {
  using guikit::Event_Kind;
  const guikit::Event& e = st.Event_Message;
  guikit::Dialog_Select(HKL_Gen_Dialog);
  if (e.kind == Event_Kind::Close_Request || (e.kind == Event_Kind::Push_Button && e.values[0] == 2)) {
    guikit::Dialog_Unload(HKL_Gen_Dialog);
    st.HKL_Gen_Dialog_Open = false;
    Enter_Mode_Calculation(st, 0);
    Enter_Mode_Single(st);
    Plot_by_Mode(st);
    return;
  }
  if (e.kind == Event_Kind::Push_Button) {
    std::string message;
    switch (e.values[0]) {
      case Start_Button: {
        if (Generate_HKL_Markers(st, message) != 0) {
          orbelin::messages::Error_Message_Box(message);
          return;
        }
        // Reports of changed fields are turned on here and off again by Stop; slider moves and
        // Fine boxes arrive as such events.
        guikit::Report_Events(Event_Kind::Field_Changed, true);
        Plot_by_Mode(st);
        guikit::Dialog_Select(HKL_Gen_Dialog);
        // The present cell becomes the zero point of the sliders, which are set to 0 to match.
        // Slider_Step is left alone, so it still agrees with Fine boxes ticked in an earlier run.
        st.Slider_Base = st.HKLGen_Cell;
        const auto free = free_parameters(st.HKLGen_Crystal_System);
        for (int k = 0; k < 6; ++k) {
          guikit::Put_Trackbar(Slider[k], 0);
          const bool on = free[static_cast<std::size_t>(k)];
          guikit::Set_Field_State(Slider[k], on ? Field_State::Enabled : Field_State::Read_Only);
          guikit::Set_Field_State(Fine_Box[k], on ? Field_State::Enabled : Field_State::Read_Only);
          guikit::Set_Field_State(Cell_Field[k], Field_State::Read_Only);
        }
        guikit::Set_Field_State(Start_Button, Field_State::Disabled);
        guikit::Set_Field_State(Change_Button, Field_State::Disabled);
        guikit::Set_Field_State(Stop_Button, Field_State::Enabled);
        Load_Cell_Dialog_Values(st);
        return;
      }
      case Stop_Button:
        // The cell reached with the sliders is kept and becomes the start for typing.
        Cell_Dialog_Init(st);
        Load_Cell_Dialog_Values(st);
        guikit::Report_Events(Event_Kind::Field_Changed, false);
        Plot_by_Mode(st);
        return;
      case Change_Button:
        if (HKLGen_Dialog(st, message) != 0) {
          show_unless_cancelled(message);
          return;
        }
        // The old cell is fitted to the new system. Changing from a triclinic cell with lengths 5,
        // 6, 7 to a cubic group leaves 5, 5, 5 and angles of 90.
        Cell_Dialog_Init(st);
        Load_Cell_Dialog_Values(st);
        return;
      default:
        return;
    }
  }
  if (e.kind != Event_Kind::Field_Changed || e.values[0] != e.values[1]) return;
  const int field = e.values[0];
  const auto free = free_parameters(st.HKLGen_Crystal_System);
  const std::string system(Trim(st.HKLGen_Crystal_System));
  for (int k = 0; k < 6; ++k) {
    const std::size_t u = static_cast<std::size_t>(k);
    if (field == Slider[k]) {
      // A slider of a dependent parameter, such as b in a cubic cell, has no effect of its own.
      if (!free[u]) return;
      const int position = guikit::Get_Trackbar(Slider[k]);
      // Computed from the base and not from the last value, so repeated moves do not add up. With
      // a base of 10 and a step of 200, position 20 gives 11 and position 0 gives 10 again.
      st.HKLGen_Cell[u] = st.Slider_Base[u] * (1 + static_cast<float>(position) / st.Slider_Step[u]);
      // Must come before Generate_HKL_Markers, which reads the free parameters back from the
      // fields and would otherwise restore the old value.
      guikit::Put_Real(Cell_Field[k], st.HKLGen_Cell[u]);
      if (k == 0) {
        std::vector<int> dependent;
        if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") dependent = {1};
        if (system == "Cubic") dependent = {1, 2};
        // fix_cell sets the same values later, but the fields and sliders of b and c would not
        // follow a without this.
        for (int d : dependent) {
          st.HKLGen_Cell[static_cast<std::size_t>(d)] = st.HKLGen_Cell[0];
          guikit::Put_Trackbar(Slider[d], position);
          guikit::Put_Real(Cell_Field[d], st.HKLGen_Cell[0]);
        }
      }
      std::string message;
      // The result is not used: during a slider move a refused cell brings no error box, and the
      // graph is redrawn with the last list.
      Generate_HKL_Markers(st, message);
      Plot_by_Mode(st);
      return;
    }
    if (field == Fine_Box[k]) {
      // Moving the zero point to the present value lets the step change without a jump in the
      // cell. From 11, position 20 at the fine step of 10000 then gives 11.022.
      st.Slider_Base[u] = st.HKLGen_Cell[u];
      guikit::Put_Trackbar(Slider[k], 0);
      const bool fine = guikit::Get_Check(Fine_Box[k]);
      // The fine step depends on the kind of parameter: position 20 changes a length by 0.2 % but
      // an angle by 1 %, for example 90 to 90.9.
      st.Slider_Step[u] = fine ? (k < 3 ? 10000.0f : 2000.0f) : 200.0f;
      set_labels(k, fine ? (k < 3 ? "1%" : "5%") : "50%");
      return;
    }
  }
}

}  // namespace plotter
