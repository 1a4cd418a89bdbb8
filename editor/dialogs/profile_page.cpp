/*
 * Shows, edits and stores the profile parameters of one phase in one pattern. The layout follows
 * from the data kind and the profile function: Width_Cells and Asymmetry_Cells map grid columns to
 * model places, and Fields_Shown joins them with the factors, the cell and the orientation into
 * one list of bindings that serves loading, Refine All or Fix All, and storing. Profile_Page loads
 * the dialog, sets headings and states, fills the fields and hands its callbacks to Run_Page. The
 * list is rebuilt from the check box and the axis count when a callback needs it, because the user
 * can change both while the page is open.
 */
#include "editor/dialogs/profile_page.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "engine/model/slots.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"

namespace editor::dialogs {

namespace lines = engine::model::profile_lines;

namespace {

using guikit::Column_Kind;
using guikit::Control;
using engine::model::Phase_Slot;

using namespace profile;
using guikit::Field_State;
const char* const Width_Format = "(f12.6)";

// Gives every label two columns, the value and its refine box, so label n (from 1) has its value
// in column 2n - 1 and its box in 2n. The bindings, headings and click handling of the page rely
// on this spacing.
guikit::Control_Spec Coded_Grid(int id, std::vector<std::string> labels, int container, std::string format) {
  guikit::Control_Spec c = Control_Of(id, Control::Grid, "", container);
  for (const std::string& l : labels) {
    c.columns.push_back(guikit::Grid_Column{l, Column_Kind::Real, 12, format, {}});
    c.columns.push_back(guikit::Grid_Column{Refine_Heading, Column_Kind::Check, 3, "", {}});
  }
  c.rows = 1;
  return c;
}

// Joins two heading lists; the left one is taken by value, so neither operand changes.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Define() {
  // The dialog is declared once; later openings find its description and leave here.
  if (guikit::Dialog_Description(Profile_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Profile_Dialog_Id;
  d.title = "Profile Parameters";
  auto& c = d.controls;
  c.push_back(Control_Of(2001, Control::Group, "Factors"));
  c.push_back(Coded_Grid(Grid_Factors, Field_Headings(lines::Scale_CW, {0, 2}), 2001, "(g12.5)"));
  c.push_back(Control_Of(2002, Control::Group, "Cell Parameters"));
  c.push_back(Coded_Grid(Grid_Cell, Field_Headings(lines::Cell, {0, 1, 2, 3, 4, 5}), 2002, "(f11.6)"));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_Widths, Control::Page, "FWHM / Shape Parameters", Tabs));
  c.push_back(Control_Of(Page_Asymmetry, Control::Page, "Asymmetry Parameters", Tabs));
  c.push_back(Control_Of(Page_Orientation, Control::Page, "Preferred Orientation", Tabs));
  c.push_back(Control_Of(2003, Control::Label, "FWHM Parameters", Page_Widths));
  // Nine labels make 18 columns: four left widths in 1 to 7, three right widths in 9 to 13 and two
  // shape values in 15 and 17. Width_Cells uses the same numbers, so a label added or moved here
  // has to move there too.
  c.push_back(Coded_Grid(Grid_FWHM,
                         Field_Headings(lines::Width_CW, {0, 1, 2, 5}) + Field_Headings(lines::Right_Widths, {0, 1, 2}) +
                             Field_Headings(lines::Shape, {0, 1}),
                         Page_Widths, Width_Format));
  c.push_back(Control_Of(2004, Control::Label, "Shape Parameters", Page_Widths));
  c.push_back(Coded_Grid(Grid_Shape, {std::begin(lines::Shape_Column_Headings), std::end(lines::Shape_Column_Headings)},
                         Page_Widths, Width_Format));
  c.push_back(Control_Of(Check_Second, Control::Check, "Refine FWHM for second wavelength", Page_Widths));
  c.push_back(Coded_Grid(Grid_Second, Field_Headings(lines::Lambda2_Widths, {0, 1, 2}), Page_Widths, Width_Format));
  c.push_back(Coded_Grid(Grid_SL_DL, Field_Headings(lines::Orientation_Asymmetry_Axial, {6, 7}), Page_Asymmetry, Width_Format));
  // The asymmetry places of the orientation line (time of flight heads its
  // pulse shape there on opening); the thermal grid binds the thermal shape
  // of the epithermal form alone, which heads it then.
  c.push_back(Coded_Grid(Grid_Asym, Field_Headings(lines::Orientation_Asymmetry, {2, 3, 4, 5}), Page_Asymmetry,
                         Width_Format));
  c.push_back(Coded_Grid(Grid_Asym_T, {"P5", "P6", "P7", "P8"}, Page_Asymmetry, Width_Format));
  c.push_back(Coded_Grid(Grid_Pref, Field_Headings(lines::Orientation_Asymmetry, {0, 1}), Page_Orientation, Width_Format));
  // No box follows h, k or l, so this grid does not keep to the value and box pairs of Coded_Grid:
  // MD-r is column 4 with its box in 5, the fraction column 6 with its box in 7.
  guikit::Control_Spec axes = Control_Of(Grid_Axes, Control::Grid, "", Page_Orientation);
  for (const char* h : {"h", "k", "l"}) axes.columns.push_back(guikit::Grid_Column{h, Column_Kind::Real, 8, "(f8.3)", {}});
  axes.columns.push_back(guikit::Grid_Column{"MD-r", Column_Kind::Real, 12, Width_Format, {}});
  axes.columns.push_back(guikit::Grid_Column{Refine_Heading, Column_Kind::Check, 3, "", {}});
  axes.columns.push_back(guikit::Grid_Column{"Fraction", Column_Kind::Real, 12, Width_Format, {}});
  axes.columns.push_back(guikit::Grid_Column{Refine_Heading, Column_Kind::Check, 3, "", {}});
  // Five rows bound the axes the page can show; the spin range, Axis_Rows and the limits put on
  // the count use the same number.
  axes.rows = 5;
  c.push_back(axes);
  c.push_back(Spin_Of(Spin_Axes, "N. of Preferred Orientations:", 0, 5, Page_Orientation));
  c.push_back(Spin_Of(Spin_Steps, "Integration Step:", 0, 100000, Page_Orientation));
  c.push_back(Control_Of(Refine_All_Button, Control::Push_Button, "Refine All"));
  c.push_back(Control_Of(Fix_All_Button, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

// One value cell of the page and the place it shows.
struct Cell {
  int grid, column;
  Phase_Slot place;
};

// The values of the widths page for the data kind and profile function.
std::vector<Cell> Width_Cells(bool tof_layout, int npr) {
  using S = Phase_Slot;
  std::vector<Cell> cells{{Grid_FWHM, 1, S::U}, {Grid_FWHM, 3, S::V}, {Grid_FWHM, 5, S::W}, {Grid_FWHM, 7, S::GauSiz}};
  // Places the shape values in the order given, from column 1 in steps of two: {X, Y, LorSiz} land
  // in columns 1, 3 and 5.
  auto shape = [&cells](std::initializer_list<S> places) {
    int column = 1;
    for (S s : places) {
      cells.push_back({Grid_Shape, column, s});
      column += 2;
    }
  };
  // The right-side (or gamma) widths after the left ones.
  auto right = [&cells](const engine::model::Control_Line& line, std::size_t count) {
    // The first of these takes column 9, just after the box of the fourth width in column 8; a
    // fifth would take column 17.
    for (std::size_t k = 0; k < count; ++k)
      cells.push_back({Grid_FWHM, 9 + 2 * static_cast<int>(k), engine::model::Line_Place(line, k)});
  };
  // Time of flight returns before the switch, so the switch sees the other data kinds alone, even
  // in its cases for functions named after time of flight.
  if (tof_layout) {
    right(lines::Gamma_TOF, engine::model::Place_Count(lines::Gamma_TOF));
    if (npr == engine::model::npr::Tripled_Pseudo_Voigt || npr >= engine::model::npr::Numerical)
      shape({S::Extinc, S::Shp1, S::Shp2});
    else
      shape({S::Extinc});
    return cells;
  }
  if (npr == engine::model::npr::Split_Pseudo_Voigt) {
    right(lines::Right_Widths, 3);
    cells.push_back({Grid_FWHM, 15, S::Shp1});
    cells.push_back({Grid_FWHM, 17, S::Shp2});
  }
  switch (npr) {
    case engine::model::npr::Tripled_Pseudo_Voigt: shape({S::Shape1, S::X, S::Y, S::Shp1}); break;
    case engine::model::npr::Pseudo_Voigt: shape({S::Shape1, S::X}); break;
    case engine::model::npr::Pearson_VII: shape({S::Shape1, S::X, S::Y}); break;
    case engine::model::npr::TCH_Pseudo_Voigt: shape({S::X, S::Y, S::LorSiz}); break;
    case engine::model::npr::Numerical:
    case engine::model::npr::TOF_Back_To_Back:
    case engine::model::npr::TOF_Epithermal_Thermal: shape({S::Shp1, S::Shp2}); break;
    case engine::model::npr::Split_Pseudo_Voigt: shape({S::Shape1, S::X, S::Etar0, S::Xr}); break;
    case engine::model::npr::Axial_Pseudo_Voigt: shape({S::Shape1, S::X}); break;
    // Other functions bind no shape value; the widths above still apply to them.
    default: break;
  }
  return cells;
}

// The asymmetry places of the orientation line, the thermal shape of time
// of flight and the axial pair.
std::vector<Cell> Asymmetry_Cells(int uni, int npr) {
  // Places 0 and 1 of the orientation line belong to the preferred-orientation grid. Place k
  // therefore goes to column 2k - 3: k = 2 gives column 1 and k = 5 gives column 7.
  std::vector<Cell> cells;
  // The places after the orientation's two.
  for (std::size_t k = 2; k < engine::model::Place_Count(lines::Orientation_Asymmetry); ++k)
    cells.push_back({Grid_Asym, 2 * static_cast<int>(k) - 3, engine::model::Line_Place(lines::Orientation_Asymmetry, k)});
  if (uni == engine::model::uni::Time_Of_Flight && npr == engine::model::npr::TOF_Epithermal_Thermal)
    for (std::size_t k = 0; k < engine::model::Place_Count(lines::Thermal_Shape_TOF); ++k)
      cells.push_back({Grid_Asym_T, 1 + 2 * static_cast<int>(k), engine::model::Line_Place(lines::Thermal_Shape_TOF, k)});
  // Profile_Page disables the grid of this pair unless the function is one of these two; both
  // conditions have to stay the same, or a bound cell could not be edited.
  if (npr == engine::model::npr::TCH_Pseudo_Voigt || npr == engine::model::npr::Axial_Pseudo_Voigt) {
    cells.push_back({Grid_SL_DL, 1, Phase_Slot::S_L});
    cells.push_back({Grid_SL_DL, 3, Phase_Slot::D_L});
  }
  return cells;
}

// Relabels the value columns and skips the box columns between them, so the third label goes to
// column 5.
void Headings(int grid, const std::vector<std::string>& labels) {
  int column = 1;
  for (const std::string& l : labels) {
    guikit::Grid_Label_Column(grid, column, l);
    column += 2;
  }
}

// Both ends are included: 7 to 8 locks the fourth value and its box.
void Read_Only_Columns(int grid, int first, int last) {
  for (int c = first; c <= last; ++c) guikit::Grid_Column_State(grid, c, guikit::Field_State::Read_Only);
}

void Width_Headings(int uni, int npr) {
  if (uni == engine::model::uni::Time_Of_Flight) {
    Headings(Grid_FWHM, Field_Headings(lines::Sigma_TOF, {0, 1, 2, 5}) + Field_Headings(lines::Gamma_TOF, {0, 1, 2, 3, 4}));
    // Headed as time of flight names the places: the extinction and the
    // absorption pair.
    const engine::model::Phase_Naming tof{.uni = uni, .npr = npr};
    Headings(Grid_Shape, std::vector<std::string>{std::string(engine::model::Phase_Place_Heading(tof, Phase_Slot::Extinc)),
                                                  std::string(engine::model::Phase_Place_Heading(tof, Phase_Slot::Shp1)),
                                                  std::string(engine::model::Phase_Place_Heading(tof, Phase_Slot::Shp2)), " "});
    Read_Only_Columns(Grid_Shape, 7, 8);
    Enable({Check_Second, Grid_Second}, false);
    return;
  }
  // The other abscissae head their columns as constant wavelength does.
  const engine::model::Phase_Naming kind{.uni = engine::model::uni::Two_Theta, .npr = npr};
  auto heading = [&kind](Phase_Slot place) { return std::string(engine::model::Phase_Place_Heading(kind, place)); };
  if (npr == engine::model::npr::Split_Pseudo_Voigt) {
    Headings(Grid_FWHM, std::vector<std::string>{heading(Phase_Slot::U), heading(Phase_Slot::V), heading(Phase_Slot::W)});
  } else {
    // Cuts the grid to the four common widths and their boxes; of the functions laid out this way,
    // the split one alone binds columns 9 to 17.
    guikit::Grid_Columns(Grid_FWHM, 8);
  }
  // The moderator pulse has no shape columns of its own here.
  if (npr < engine::model::npr::Gaussian || npr > engine::model::npr::Axial_Pseudo_Voigt) return;
  // The shape columns the profile function shows, headed by their places;
  // the columns after them blank and read-only.
  std::vector<std::string> shape;
  // Taking the headings from Width_Cells keeps them in the same order and columns as the bindings.
  for (const Cell& c : Width_Cells(false, npr))
    if (c.grid == Grid_Shape) shape.push_back(heading(c.place));
  const int shown = static_cast<int>(shape.size());
  shape.resize(4, " ");
  Headings(Grid_Shape, shape);
  // A pseudo-Voigt shows two places, so columns 5 to 8 are locked; with three places it is 7 and
  // 8, and with four nothing is left to lock.
  if (shown < 4) Read_Only_Columns(Grid_Shape, 2 * shown + 1, 8);
}

void Add_Cells(Bindings& b, const std::vector<Cell>& cells) {
  for (const Cell& c : cells) b.push_back(Phase_Slot_Cell(c.grid, 1, c.column, c.place, Width_Format));
}

// The page's fields for the widths of the second wavelength shown or not
// and `axes` axes of a multi-axial orientation.
Bindings Fields_Shown(const engine::model::PCR_Model& m, int pattern, int npr, bool second, int axes) {
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const bool tof_layout = p.Uni == engine::model::uni::Time_Of_Flight;
  Bindings b{Phase_Slot_Cell(Grid_Factors, 1, 1, Phase_Slot::Scale, "(g12.5)"),
             Phase_Slot_Cell(Grid_Factors, 1, 3, Phase_Slot::Bov, "(g12.5)")};
  // Each Name_Failure call gets the index of the first field of its group and comes after the
  // group has been added; the 2 below skips scale and overall B. A new field has to be pushed
  // within its own group, before that group's call, to go with the right message.
  Name_Failure(b, 0, "Undefine Scale or Overall Displacement parameters");
  // A cell value lies in Phase_Cell but its code in the slot of the cell line, so the place is put
  // together from both. Lengths (k below 3) show six decimals, angles three. The lambda holds k by
  // value and takes its addresses from the records it is given, so one binding can serve different
  // sets of records.
  for (int k = 0; k < 6; ++k)
    b.push_back({Grid_Cell, 1, 2 * k + 1, k < 3 ? "(f11.6)" : "(f11.3)", [k](Page_Records& r) {
                   Place place;
                   place.real = &r.pp.Phase_Cell[static_cast<std::size_t>(k)];
                   place.code = &r.pp.slot(engine::model::Line_Place(lines::Cell, static_cast<std::size_t>(k))).code;
                   return place;
                 }});
  Name_Failure(b, 2, "Undefine Cell parameters");
  std::size_t group = b.size();
  Add_Cells(b, Width_Cells(tof_layout, npr));
  // Left out while the box is clear, so widths of the second wavelength that are not in use are
  // neither checked nor stored.
  if (!tof_layout && second)
    for (std::size_t k = 0; k < engine::model::Place_Count(lines::Lambda2_Widths); ++k)
      b.push_back(Phase_Slot_Cell(Grid_Second, 1, 2 * static_cast<int>(k) + 1,
                                  engine::model::Line_Place(lines::Lambda2_Widths, k), Width_Format));
  Name_Failure(b, group, "Some fields are undefined (1)");
  group = b.size();
  Add_Cells(b, Asymmetry_Cells(p.Uni, npr));
  Name_Failure(b, group, "Some fields are undefined (2)");
  group = b.size();
  if (p.Nor >= engine::model::nor::March_Dollase_Multiaxial) {
    if (p.Nor == engine::model::nor::March_Dollase_Numeric)
      b.push_back({Spin_Steps, 0, 0, "", [](Page_Records& r) { return Place{.integer = &r.pp.N_Int_steps}; }});
    for (int i = 1; i <= axes; ++i) {
      for (int c = 0; c < 3; ++c)
        b.push_back({Grid_Axes, i, c + 1, "(f8.3)", [i, c](Page_Records& r) {
                       // The record may hold fewer axes than the count now shown. Growing the
                       // vector can move its elements, so a pointer obtained for an earlier axis
                       // must not be kept across the call for a later one.
                       if (static_cast<int>(r.pp.PO_Axes.size()) < i) r.pp.PO_Axes.resize(static_cast<std::size_t>(i));
                       return Place{.real = &r.pp.PO_Axes[static_cast<std::size_t>(i - 1)].Hkl_Q[static_cast<std::size_t>(c)]};
                     }});
      // The r and the fraction of an axis are neighbouring slots: axis 3 uses PO_Axes + 4 and
      // PO_Axes + 5.
      b.push_back(Phase_Slot_Cell(Grid_Axes, i, 4, Phase_Slot::PO_Axes + 2 * (i - 1), Width_Format));
      b.push_back(Phase_Slot_Cell(Grid_Axes, i, 6, Phase_Slot::PO_Axes + (2 * (i - 1) + 1), Width_Format));
    }
  } else {
    // Without a multi-axial model the first row holds the single direction, which has no codes;
    // the columns after it stay unbound.
    b.push_back({Grid_Axes, 1, 1, "(f8.3)", [](Page_Records& r) { return Place{.real = &r.pp.Pr1}; }});
    b.push_back({Grid_Axes, 1, 2, "(f8.3)", [](Page_Records& r) { return Place{.real = &r.pp.Pr2}; }});
    b.push_back({Grid_Axes, 1, 3, "(f8.3)", [](Page_Records& r) { return Place{.real = &r.pp.Pr3}; }});
  }
  // Stands after the branch because both kinds of orientation bind these two places.
  Add_Cells(b, {{Grid_Pref, 1, Phase_Slot::Pref1}, {Grid_Pref, 3, Phase_Slot::Pref2}});
  Name_Failure(b, group, "Some fields are undefined (3)");
  return b;
}

// Opens rows 1 to n, locks the rest and then locks the fraction's box of the last axis. The order
// matters: when n goes from 3 to 4, the loop reopens the box in row 3 before the one in row 4 is
// locked. With n = 0 the whole grid is read-only.
void Axis_Rows(int n) {
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c)
      guikit::Grid_Cell_State(Grid_Axes, r, c, r <= n ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
  if (n >= 1) guikit::Grid_Cell_State(Grid_Axes, n, 7, guikit::Field_State::Read_Only);
}

}  // namespace

std::string Refinement_Page_Title(const std::string& prefix, int phase, int pattern, const std::string& separator) {
  char phase_text[16], pattern_text[16];
  std::snprintf(phase_text, sizeof phase_text, "Phase %2d  ", phase);
  // A number outside 0 to 9 shows as a star, which keeps this part at one width. The phase has no
  // such limit: %2d sets a minimum, so 100 makes the title one character longer.
  if (pattern >= 0 && pattern <= 9)
    std::snprintf(pattern_text, sizeof pattern_text, "Pattern %1d ", pattern);
  else
    std::snprintf(pattern_text, sizeof pattern_text, "Pattern * ");
  return prefix + phase_text + separator + pattern_text;
}

// Takes the box and the count from the model instead of the controls, so the list matches the page
// as it opens and needs no loaded dialog. The count is held to the five rows of the grid.
Bindings Profile_Fields(const engine::model::PCR_Model& m, int phase, int pattern) {
  const engine::model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  return Fields_Shown(m, pattern, pp.Npr, m.pattern(pattern).Ratio_Negative, std::min(pp.naxes, 5));
}

void Profile_Page(Editor& ed, int& phase, int& pattern) {
  engine::model::PCR_Model& m = ed.rc.Model;
  // Phases and patterns count from 1. Numbers outside the model open nothing, and the check has to
  // come before the references below are taken.
  if (phase < 1 || phase > m.Nph || pattern < 1 || pattern > m.NPATT) return;
  const engine::model::Pattern_Record& p = m.pattern(pattern);
  const engine::model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  const int uni = p.Uni, npr = pp.Npr;
  // Energy-dispersive and Laue patterns are shown as constant-wavelength ones.
  const bool tof_layout = uni == engine::model::uni::Time_Of_Flight;
  Define();
  guikit::Dialog_Load(Profile_Dialog_Id);
  guikit::Dialog_Title(Refinement_Page_Title("Profile Parameters: ", phase, pattern));
  guikit::Put_Tab(Tabs, Page_Widths);
  Width_Headings(uni, npr);
  if (!tof_layout) {
    guikit::Put_Check(Check_Second, p.Ratio_Negative);
    Enable({Grid_Second}, p.Ratio_Negative);
  }
  // The asymmetry page.
  Enable({Grid_Asym_T}, false);
  // Wider than the tof_layout test: an abscissa that is neither two-theta nor time of flight gets
  // the decay headings here, though its widths are laid out as for constant wavelength.
  if (uni != engine::model::uni::Two_Theta) {
    guikit::Put_Text(Page_Asymmetry, "Exponential Decay Parameters");
    // The moderator pulse heads its kappa.
    Headings(Grid_Asym, Field_Headings(npr == engine::model::npr::TOF_Moderator ? lines::Orientation_Shape_Moderator
                                                                             : lines::Orientation_Shape_TOF,
                                      {2, 3, 4, 5}));
    if (npr == engine::model::npr::TOF_Epithermal_Thermal) {
      Enable({Grid_Asym_T}, true);
      Headings(Grid_Asym_T, Field_Headings(lines::Thermal_Shape_TOF, {0, 1, 2, 3}));
    }
  } else {
    Headings(Grid_Asym, Field_Headings(lines::Orientation_Asymmetry, {2, 3, 4, 5}));
  }
  if (!(npr == engine::model::npr::TCH_Pseudo_Voigt || npr == engine::model::npr::Axial_Pseudo_Voigt)) Enable({Grid_SL_DL}, false);
  // The preferred-orientation page.
  const bool axes = p.Nor >= engine::model::nor::March_Dollase_Multiaxial;
  if (axes) {
    // The count of axes sizes the grid: the page reads it apart.
    guikit::Put_Integer(Spin_Axes, pp.naxes);
    if (p.Nor == engine::model::nor::March_Dollase_Multiaxial) Enable({Spin_Steps}, false);
    Axis_Rows(std::min(pp.naxes, 5));
  } else {
    guikit::Put_Integer(Spin_Axes, 1);
    Enable({Spin_Axes, Spin_Steps}, false);
    // Locks the whole grid and then opens h, k and l of the first row for the single direction; in
    // the other order the lock would win.
    Axis_Rows(0);
    for (int c = 1; c <= 3; ++c) guikit::Grid_Cell_State(Grid_Axes, 1, c, Field_State::Enabled);
  }
  const Bindings fields = Profile_Fields(m, phase, pattern);
  Page_Records r = Take_Records(m, phase, pattern);
  Load_Fields(m, fields, r);
  // The fields the page reads at OK: the second wavelength's widths as the
  // box now says, the axes as the count now says.
  auto fields_now = [&]() {
    // The clamp on the count holds a typed number to the five rows, so 8 reads as 5. Without axes
    // the count is 0, and Fields_Shown does not look at it.
    const bool second = !tof_layout && guikit::Get_Check(Check_Second);
    const int n = axes ? static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Axes), 0L, 5L)) : 0;
    return Fields_Shown(m, pattern, npr, second, n);
  };
  guikit::Dialog_Select(Profile_Dialog_Id);
  // The callbacks hold the locals above by reference, so they are valid only while Profile_Page is
  // running.
  Page_Events page;
  page.dialog = Profile_Dialog_Id;
  page.help_page = uni != engine::model::uni::Two_Theta ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm";
  page.changed = [&](const guikit::Event& e) {
    const int f = e.values[0];
    if (f == Check_Second) {
      Enable({Grid_Second}, guikit::Get_Check(Check_Second));
    } else if (f == Spin_Axes) {
      Axis_Rows(static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Axes), 0L, 5L)));
    } else if (f == Grid_Axes && e.values[1] == f) {
      // The boxes are columns 5 and 7 here, hence two calls. With columns 1 to 7 and no offset, a
      // step of 5 matches column 5 alone and a step of 7 column 7 alone, so one click is handled
      // once at most.
      Grid_Toggle_Code(e, 5, Width_Format);
      Grid_Toggle_Code(e, 7, Width_Format);
    } else if (f == Grid_Factors && e.values[1] == f) {
      Grid_Toggle_Code(e, 2, "(g12.5)");
    } else if (f == Grid_Cell && e.values[1] == f) {
      // Columns from 7 on are the angles, since alpha is the fourth value: 2 * 4 - 1 = 7. The
      // formats have to match those in Fields_Shown, because the toggle writes the value back and
      // would otherwise change its decimals.
      Grid_Toggle_Code(e, 2, e.values[3] >= 7 ? "(f11.3)" : "(f11.6)");
    } else if (e.values[1] == f) {
      Grid_Toggle_Code(e, 2, Width_Format);
    }
  };
  page.button = [&](int button) {
    if (button != Refine_All_Button && button != Fix_All_Button) return;
    // The factors, the cell and the tab in view.
    const int tab = guikit::Get_Tab(Tabs);
    Bindings shown;
    // While the second wavelength's box is clear, fields_now leaves its widths out, and the
    // buttons pass them by. The axes grid is not in the conditions below either, so on the
    // orientation tab the buttons reach Pref1 and Pref2 but not the boxes of the axes.
    for (const Field_Binding& b : fields_now()) {
      const bool always = b.field == Grid_Factors || b.field == Grid_Cell;
      const bool widths = b.field == Grid_FWHM || b.field == Grid_Shape || b.field == Grid_Second;
      const bool asymmetry = b.field == Grid_Asym || b.field == Grid_Asym_T || b.field == Grid_SL_DL;
      if (always || (tab == Page_Widths && widths) || (tab == Page_Asymmetry && asymmetry) ||
          (tab == Page_Orientation && b.field == Grid_Pref))
        shown.push_back(b);
    }
    Rewrite_Fields(shown, button == Refine_All_Button);
  };
  page.store = [&] {
    // The axis count and the wavelength flag have no bindings, so they are written to the copy
    // here. The vector of axes follows the count: lowering it from 5 to 3 drops axes 4 and 5.
    return Store_Page(m, phase, pattern, fields_now(), [&](Page_Records& copy) {
      if (axes) {
        copy.pp.naxes = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Axes), 0L, 5L));
        copy.pp.PO_Axes.resize(static_cast<std::size_t>(copy.pp.naxes));
      }
      // For time of flight the box is disabled and was not filled from the model, so reading it
      // could overwrite the stored flag.
      if (!tof_layout) copy.p.Ratio_Negative = guikit::Get_Check(Check_Second);
      return std::string();
    });
  };
  Run_Page(ed, page);
}

void Define_Profile_Dialog() {
  Define();
}

}  // namespace editor::dialogs
