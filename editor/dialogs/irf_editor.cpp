/*
 * Reads, edits and writes instrumental resolution files. An Irf_File stands between the two forms:
 * Read_Irf and Irf_Text turn text into it and back, while To_Dialog and From_Dialog do the same
 * for the dialog. The kind, IRESO, chooses everything else: -1 and 1 to 3 use the
 * constant-wavelength page, 4 the table of widths, 5 and 6 the time-of-flight page. Saving checks
 * for lines the kind cannot do without before it touches the disk. The event loop remembers the
 * name and text of the file last loaded or saved, so that it can tell its own file from one the
 * user changed.
 */
#include "editor/dialogs/irf_editor.h"
#include "editor/document.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "editor/dialogs/dialog_support.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace irf;
// The table shows two points on a row, so 30 rows hold the 60 points. The two numbers have to
// change together.
constexpr int Max_Points = 60, Table_Rows = 30;

// The order is shared with Job_Words: list entry n is written as word n - 1. Entries 1 to 4 suit
// constant wavelength and 5 and 6 time of flight, which From_Dialog checks by number.
const std::vector<std::string>& Jobs() {
  static const std::vector<std::string> j{"X-Ray", "X-Ray - Pattern calculation", "Neutron",
                                          "Neutron - Pattern Calculation", "T.O.F.", "T.O.F. - Pattern Calculation"};
  return j;
}
// Read_Irf compares whole words, so XR does not match XRC.
const char* const Job_Words[6] = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
const std::vector<std::string>& Profiles() {
  static const std::vector<std::string> p{"Cauchy (Lorentzian)",
                                          "Gaussian",
                                          "Modified 1 Lorentzian",
                                          "Modified 2 Lorentzian",
                                          "Numerical profile",
                                          "Pearson VII",
                                          "Pseudo-Voigt",
                                          "Pseudo-Voigt * Axial divergence asymmetry",
                                          "Split pseudo-Voigt",
                                          "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                                          "Tripled pseudo-Voigt",
                                          "T.O.F. pseudo-Voigt * Exponential function",
                                          "T.O.F. pseudo-Voigt * D-Spacing"};
  return p;
}
// The file's profile number for each list entry, in the order of Profiles. Entry 10 gives 7 and
// entry 7 gives 5; To_Dialog searches the table the other way.
constexpr int Profile_Codes[13] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
constexpr int Tch_Item = 10;  // the profile without shape parameters
const std::vector<std::string>& Geometries() {
  static const std::vector<std::string> g{"Bragg-Bretano (BB)",        "Debye-Scherrer (DS)",
                                          "Synchroton (BB, DS)",       "Flat plate PSD Geometry",
                                          "Transmission bisecting Geometry", "Transmission fixed Geometry"};
  return g;
}
// The entries that take a value end in a blank, and their lengths, 10 or 9, are the columns from
// which Read_Irf looks for the value. The others stand alone on their line.
const char* const Geometry_Lines[6] = {"GEOM BRAG", "GEOM DEBY", "GEOM SYNC ", "GEOM PSD ", "GEOM TRMB", "GEOM TRMF "};
bool Geometry_Has_Value(int item) { return item == 3 || item == 4 || item == 6; }

// A value in a field of w columns with d decimals, or with more when d
// would not give the value back: the engine reads these files as the user's
// instrument, so a wavelength typed 1.54056 is written 1.54056, not 1.5406.
// The decimals grow while the field keeps a blank before the number (values
// follow each other in the fixed fields of a line).
std::string F(double v, int w, int d) {
  char buf[64];
  // The comparison is made in float, since that is what the records hold. With d = 4, 1.54056
  // first gives 1.5406, which reads back as another float, and then 1.54056, which matches.
  const float value = static_cast<float>(v);
  for (int decimals = d; decimals <= 9; ++decimals) {
    std::snprintf(buf, sizeof buf, "%*.*f", w, decimals, v);
    // The first try is exempt, so a number that fills its field at d decimals is still written.
    // Further decimals are given up once they would touch the value before.
    if (decimals > d && buf[0] != ' ') break;
    if (static_cast<float>(std::strtod(buf, nullptr)) == value) return buf;
  }
  // Nothing up to 9 decimals gave the value back within the field, so it is rounded to d decimals
  // after all.
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}
// The same digits for a field or cell of the dialog: at least d decimals.
std::string Shown(double v, int d = 4) { return std::string(Trim(F(v, 20, d))); }
// Joins the first n values in fields of equal width; n is also held to the size of the array, so a
// larger n adds nothing.
template <std::size_t N>
std::string Fs(const std::array<float, N>& a, std::size_t n, int w, int d) {
  std::string s;
  for (std::size_t i = 0; i < n && i < N; ++i) s += F(a[i], w, d);
  return s;
}

std::string Upper(std::string s) {
  // toupper is defined only for values of unsigned char and EOF, so a char that is negative, as in
  // accented text, has to be converted first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Free-format reals of a text (blanks or commas between them); false when
// fewer than `out.size()` can be read.
bool Reals(std::string_view text, std::span<float> out) {
  // Works on a copy, because the commas are replaced and strtod needs text that ends in a null,
  // which a string_view does not promise.
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = ' ';
  const char* p = s.c_str();
  for (float& v : out) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    // No number starts here. The values before this one have already been written to out, so
    // callers that must not keep a partial row read into a temporary.
    if (end == p) return false;
    v = static_cast<float>(x);
    p = end;
  }
  return true;
}
std::string First_Word(std::string_view text) {
  const std::string t(Trim(text));
  // Without a blank, find gives npos and substr returns the whole text.
  return t.substr(0, t.find(' '));
}

// The dialog's pieces.
guikit::Control_Spec Real_Grid(int id, int page, std::initializer_list<const char*> headers, int rows = 1) {
  guikit::Control_Spec g = Control_Of(id, Control::Grid, "", page);
  for (const char* h : headers) g.columns.push_back(Col(h, Column_Kind::Real, 12, "(f12.4)"));
  g.rows = rows;
  return g;
}

void Define() {
  if (guikit::Dialog_Description(Irf_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Irf_Dialog_Id;
  d.title = "Visualize | Create | Modify Instrumental Resolution File";
  auto& c = d.controls;
  c.push_back(Control_Of(Group_File, Control::Group, "IRF File"));
  c.push_back(Control_Of(Field_Name, Control::Text, "", Group_File));
  // Each keyword's box with its field on one row, the file's name with its
  // buttons.
  auto beside = [&c](guikit::Control_Spec control) {
    control.same_row = true;
    c.push_back(std::move(control));
  };
  beside(Control_Of(Button_Browse, Control::Push_Button, "Browse", Group_File));
  beside(Control_Of(Button_Load, Control::Push_Button, "Load", Group_File));
  beside(Control_Of(Button_Save, Control::Push_Button, "Save", Group_File));
  c.push_back(Control_Of(Group_General, Control::Group, "General"));
  c.push_back(Control_Of(Field_Title, Control::Text, "TITLE", Group_General));
  // The range has to include 0 because it runs on from -1 to 1; the event loop refuses 0 through
  // Valid_Ireso.
  beside(Spin_Of(Spin_Ireso, "IRESO", -1, 6, Group_General));
  c.push_back(Control_Of(Tabs, Control::Tab, ""));
  c.push_back(Control_Of(Page_CW, Control::Page, "X-Ray / Neutron (CW)", Tabs));
  c.push_back(Control_Of(Page_TOF, Control::Page, "T.O.F.", Tabs));
  c.push_back(Control_Of(Page_Table, Control::Page, "Gaussian - Lorentzian Table", Tabs));
  auto check = [&](int id, const char* text, int page) { c.push_back(Control_Of(id, Control::Check, text, page)); };
  check(Check_Job, "JOBT", Page_CW);
  beside(List_Of(List_Job, "", Jobs(), Page_CW));
  check(Check_Prof, "PROF", Page_CW);
  beside(List_Of(List_Prof, "", Profiles(), Page_CW));
  c.push_back(Real_Grid(Grid_Shapes, Page_CW, {"Shape_1", "Shape_2", "Shape_3"}));
  check(Check_Wave, "WAVE", Page_CW);
  beside(Real_Grid(Grid_Wave, Page_CW, {"Lambda_1", "Lambda_2", "Ratio"}));
  check(Check_Geom, "GEOM", Page_CW);
  beside(List_Of(List_Geom, "", Geometries(), Page_CW));
  beside(Real_Of(Field_Geom, "", "(g12.5)", -guikit::No_Limit, guikit::No_Limit, Page_CW));
  check(Check_Cthm, "CTHM", Page_CW);
  beside(Real_Of(Field_Cthm, "", "(g12.5)", -guikit::No_Limit, guikit::No_Limit, Page_CW));
  check(Check_Rkk, "RKK", Page_CW);
  beside(Real_Of(Field_Rkk, "", "(g12.5)", -guikit::No_Limit, guikit::No_Limit, Page_CW));
  check(Check_Asym, "ASYM", Page_CW);
  beside(Real_Grid(Grid_Asym, Page_CW, {"S_L", "S_D"}));
  check(Check_Thrg, "THRG", Page_CW);
  beside(Real_Grid(Grid_Thrg, Page_CW, {"Th_min", "Step", "Th_max"}));
  check(Check_Uvw, "UVW", Page_CW);
  beside(Real_Grid(Grid_Uvw, Page_CW, {"U", "V", "W", "X", "Y", "Z"}, 2));
  check(Check_Tjob, "JOBT", Page_TOF);
  beside(List_Of(List_Tjob, "", Jobs(), Page_TOF));
  check(Check_Twoth, "TWOTH", Page_TOF);
  beside(Real_Of(Field_Twoth, "", "(g12.4)", -guikit::No_Limit, guikit::No_Limit, Page_TOF));
  check(Check_Tofrg, "TOFRG", Page_TOF);
  beside(Real_Grid(Grid_Tofrg, Page_TOF, {"Tof_min", "Step", "Tof_max"}));
  check(Check_D2tof, "D2TOF", Page_TOF);
  beside(Real_Grid(Grid_D2tof, Page_TOF, {"Dtt1", "Dtt2"}));
  check(Check_Sigma, "SIGMA", Page_TOF);
  beside(Real_Grid(Grid_Sigma, Page_TOF, {"Sig2", "Sig1", "Sig0"}));
  check(Check_Gamma, "GAMMA", Page_TOF);
  beside(Real_Grid(Grid_Gamma, Page_TOF, {"Gamma2", "Gamma1", "Gamma0"}));
  check(Check_D2tot, "D2TOT", Page_TOF);
  beside(Real_Grid(Grid_D2tot, Page_TOF, {"Dtt1t", "Dtt2t", "Xcross", "Wcross"}));
  check(Check_Alfbe, "ALFBE", Page_TOF);
  beside(Real_Grid(Grid_Alfbe, Page_TOF, {"Alpha0", "Beta0", "Alfa1", "Beta1"}));
  check(Check_Alfbt, "ALFBT", Page_TOF);
  beside(Real_Grid(Grid_Alfbt, Page_TOF, {"Alpha0t", "Beta0t", "Alfa1t", "Beta1t"}));
  c.push_back(Spin_Of(Spin_Points, "N. of Points:", 0, Max_Points, Page_Table));
  guikit::Control_Spec points = Control_Of(Grid_Points, Control::Grid, "", Page_Table);
  // Each half is a point number and three values, so the left half is columns 1 to 4 and the right
  // half 5 to 8.
  for (int half = 0; half < 2; ++half) {
    points.columns.push_back(Col("N", Column_Kind::Integer, 3, "(i2)"));
    for (const char* h : {"2-Theta", "Gaussian-HW", "Lorentzian-HW"}) points.columns.push_back(Col(h, Column_Kind::Real, 10, "(f10.4)"));
  }
  points.rows = Table_Rows;
  c.push_back(points);
  c.push_back(Control_Of(Button_Exit, Control::Push_Button, "Exit"));
  guikit::Define_Dialog(d);
}

// The boxes of a page and the fields each enables.
struct Box {
  int check;
  std::vector<int> fields;
};
// The table ties each keyword's box to its fields in one place; enabling, clearing and the first
// state of the dialog all go through it. A keyword added to the page needs its entry here.
const std::vector<Box>& CW_Boxes() {
  static const std::vector<Box> b{{Check_Job, {List_Job}},    {Check_Prof, {List_Prof, Grid_Shapes}},
                                  {Check_Wave, {Grid_Wave}},  {Check_Geom, {List_Geom, Field_Geom}},
                                  {Check_Cthm, {Field_Cthm}}, {Check_Rkk, {Field_Rkk}},
                                  {Check_Asym, {Grid_Asym}},  {Check_Thrg, {Grid_Thrg}},
                                  {Check_Uvw, {Grid_Uvw}}};
  return b;
}
const std::vector<Box>& TOF_Boxes() {
  static const std::vector<Box> b{{Check_Tjob, {List_Tjob}},   {Check_Twoth, {Field_Twoth}}, {Check_Tofrg, {Grid_Tofrg}},
                                  {Check_D2tof, {Grid_D2tof}}, {Check_Sigma, {Grid_Sigma}},  {Check_Gamma, {Grid_Gamma}},
                                  {Check_D2tot, {Grid_D2tot}}, {Check_Alfbe, {Grid_Alfbe}},  {Check_Alfbt, {Grid_Alfbt}}};
  return b;
}

void Enable_Field(int field, bool on) {
  guikit::Set_Field_State(field, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

void Box_Changed(int check) {
  const bool on = guikit::Get_Check(check);
  // Both pages are searched, so the caller need not know which one the box is on. An id found in
  // neither enables no field.
  for (const std::vector<Box>* boxes : {&CW_Boxes(), &TOF_Boxes()})
    for (const Box& b : *boxes)
      if (b.check == check)
        for (int f : b.fields) Enable_Field(f, on);
  // Comes after the loop, which has just enabled both geometry fields: the value is locked again
  // for a geometry that takes none.
  if (check == Check_Geom && on) Enable_Field(Field_Geom, Geometry_Has_Value(guikit::Get_Option(List_Geom)));
}

void Show_Page(int ireso) {
  // Any number not named here ends on the time-of-flight page, 0 included, so callers check
  // Valid_Ireso first. The other two tabs are locked, which leaves one page open to input.
  const int page = (ireso == -1 || (ireso >= 1 && ireso <= 3)) ? Page_CW : ireso == 4 ? Page_Table : Page_TOF;
  for (int p : {Page_CW, Page_TOF, Page_Table})
    guikit::Tab_State(Tabs, p, p == page ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
  guikit::Put_Tab(Tabs, page);
}
bool Valid_Ireso(int ireso) { return ireso == -1 || (ireso >= 1 && ireso <= 6); }

void Table_Rows_For(int n) {
  Enable_Field(Grid_Points, n >= 1);
  if (n < 1) return;
  // Two points share a row. For n = 5 three rows are used, and in the third only the left half is
  // open, because the last point is odd.
  const int used = (n + 1) / 2;
  for (int r = 1; r <= Table_Rows; ++r)
    for (int c = 1; c <= 8; ++c) {
      const bool on = r < used || (r == used && (c <= 4 || n % 2 == 0));
      // Cells that fall out of use are emptied, so lowering the number of points and raising it
      // again does not bring old values back.
      if (!on) guikit::Grid_Put_Text(Grid_Points, r, c, "");
      guikit::Grid_Cell_State(Grid_Points, r, c, on ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
    }
}

// A cell or field that holds no number counts as 0.
float Cell(int grid, int row, int column) {
  // The result of this first call is dropped; the one asked for after the read decides whether the
  // cell held a number.
  guikit::Info_Error();
  const double v = guikit::Grid_Get_Real(grid, row, column);
  return guikit::Info_Error() == guikit::Error_None ? static_cast<float>(v) : 0.0f;
}
float Value(int field) {
  guikit::Info_Error();
  const double v = guikit::Get_Real(field);
  return guikit::Info_Error() == guikit::Error_None ? static_cast<float>(v) : 0.0f;
}
// Reads n cells from column 1 on into the array. The caller must keep n within N, as there is no
// check here; the rest of the array keeps its values.
template <std::size_t N>
void Row(int grid, std::array<float, N>& a, std::size_t n = N, int row = 1) {
  for (std::size_t i = 0; i < n; ++i) a[i] = Cell(grid, row, static_cast<int>(i) + 1);
}
template <std::size_t N>
void Put_Row(int grid, const std::array<float, N>& a, std::size_t n = N, int row = 1) {
  for (std::size_t i = 0; i < n; ++i) guikit::Grid_Put_Text(grid, row, static_cast<int>(i) + 1, Shown(a[i]));
}

// The dialog's fields as a file; false (with the message shown) when the
// job does not suit the kind of file.
bool From_Dialog(Irf_File& f) {
  // Starting from a blank record means a keyword that is not ticked keeps its defaults, even if
  // its disabled cells still hold text.
  f = Irf_File{};
  f.title = std::string(Trim(guikit::Get_Text(Field_Title))).substr(0, 150);
  f.ireso = static_cast<int>(guikit::Get_Integer(Spin_Ireso));
  const int k = f.ireso;
  if (k == -1 || (k >= 1 && k <= 3)) {
    // The assignment inside the condition is meant: it records the tick and tests it at once. The
    // same form is used for the other keywords.
    if ((f.has_job = guikit::Get_Check(Check_Job))) {
      f.job = guikit::Get_Option(List_Job);
      // Jobs 5 and 6 are the time-of-flight ones. A list with nothing chosen passes this test.
      if (f.job == 5 || f.job == 6) {
        orbelin::messages::Error_Message_Box("JOBT and IRESO are incompatibles!");
        return false;
      }
    }
    if ((f.has_prof = guikit::Get_Check(Check_Prof))) {
      const int item = guikit::Get_Option(List_Prof);
      f.profile = item >= 1 && item <= 13 ? Profile_Codes[item - 1] : 0;
      // The profile of Tch_Item has no shape parameters, so whatever its disabled cells hold is
      // not read.
      if (item != Tch_Item) Row(Grid_Shapes, f.shapes);
    }
    if ((f.has_thrg = guikit::Get_Check(Check_Thrg))) Row(Grid_Thrg, f.range);
    if ((f.has_wave = guikit::Get_Check(Check_Wave))) Row(Grid_Wave, f.wave);
    if ((f.has_geom = guikit::Get_Check(Check_Geom))) {
      f.geometry = guikit::Get_Option(List_Geom);
      if (Geometry_Has_Value(f.geometry)) f.geometry_value = Value(Field_Geom);
    }
    if ((f.has_cthm = guikit::Get_Check(Check_Cthm))) f.cthm = Value(Field_Cthm);
    if ((f.has_rkk = guikit::Get_Check(Check_Rkk))) f.rkk = Value(Field_Rkk);
    if ((f.has_asym = guikit::Get_Check(Check_Asym))) Row(Grid_Asym, f.asym);
    if ((f.has_uvw = guikit::Get_Check(Check_Uvw))) {
      std::array<float, 6> first{}, second{};
      Row(Grid_Uvw, first);
      // The first row is stored even when cells are empty, which then count as 0, so a ticked UVW
      // has at least one row.
      f.uvw.push_back(first);
      // Row 2 up to its first cell without a number.
      bool any = false;
      for (int c = 1; c <= 6; ++c) {
        guikit::Info_Error();
        const double v = guikit::Grid_Get_Real(Grid_Uvw, 2, c);
        // An empty cell is tested by its text as well as by the read error. Three numbers followed
        // by a blank give a second row of those three and three zeros; a blank first cell gives no
        // second row.
        if (guikit::Info_Error() != guikit::Error_None || Trim(guikit::Grid_Get_Text(Grid_Uvw, 2, c)).empty()) break;
        second[static_cast<std::size_t>(c - 1)] = static_cast<float>(v);
        any = true;
      }
      if (any) f.uvw.push_back(second);
    }
  } else if (k == 4) {
    f.point_count = std::clamp(static_cast<int>(guikit::Get_Integer(Spin_Points)), 0, Max_Points);
    for (int i = 1; i <= f.point_count; ++i) {
      // Point 5 is in row 3 from column 2 on and point 6 in the same row from column 6 on; columns
      // 1 and 5 hold the point numbers and are skipped.
      const int r = (i + 1) / 2, c0 = i % 2 == 1 ? 2 : 6;
      f.points.push_back({Cell(Grid_Points, r, c0), Cell(Grid_Points, r, c0 + 1), Cell(Grid_Points, r, c0 + 2)});
    }
  } else if (k == 5 || k == 6) {
    if ((f.has_job = guikit::Get_Check(Check_Tjob))) {
      f.job = guikit::Get_Option(List_Tjob);
      if (f.job >= 1 && f.job <= 4) {
        orbelin::messages::Error_Message_Box("JOBT and IRESO are incompatibles!");
        return false;
      }
    }
    if ((f.has_twoth = guikit::Get_Check(Check_Twoth))) f.twoth = Value(Field_Twoth);
    if ((f.has_tofrg = guikit::Get_Check(Check_Tofrg))) Row(Grid_Tofrg, f.range);
    // Kind 5 has two conversion constants and kind 6 one, so for 6 the second cell is not read.
    if ((f.has_d2tof = guikit::Get_Check(Check_D2tof))) Row(Grid_D2tof, f.d2tof, k == 5 ? 2 : 1);
    if ((f.has_sigma = guikit::Get_Check(Check_Sigma))) Row(Grid_Sigma, f.sigma);
    if ((f.has_gamma = guikit::Get_Check(Check_Gamma))) Row(Grid_Gamma, f.gamma);
    if ((f.has_d2tot = guikit::Get_Check(Check_D2tot))) Row(Grid_D2tot, f.d2tot);
    if ((f.has_alfbe = guikit::Get_Check(Check_Alfbe))) Row(Grid_Alfbe, f.alfbe);
    if ((f.has_alfbt = guikit::Get_Check(Check_Alfbt))) Row(Grid_Alfbt, f.alfbt);
  }
  return true;
}

void Clear_Page(const std::vector<Box>& boxes) {
  for (const Box& b : boxes) {
    guikit::Put_Check(b.check, false);
    for (int field : b.fields) {
      Enable_Field(field, false);
      // The grids are listed by id because they need every cell emptied, while the single fields
      // take one empty text. Lists are in neither group and keep their choice, which does no harm
      // while they are disabled.
      if (field == Grid_Uvw || field == Grid_Shapes || field == Grid_Wave || field == Grid_Asym || field == Grid_Thrg ||
          field == Grid_Tofrg || field == Grid_D2tof || field == Grid_Sigma || field == Grid_Gamma ||
          field == Grid_D2tot || field == Grid_Alfbe || field == Grid_Alfbt)
        for (int r = 1; r <= guikit::Grid_Row_Count(field); ++r)
          for (int c = 1; c <= guikit::Grid_Column_Count(field); ++c) guikit::Grid_Put_Text(field, r, c, "");
      else if (field == Field_Geom || field == Field_Cthm || field == Field_Rkk || field == Field_Twoth)
        guikit::Put_Text(field, "");
    }
  }
}
void Mark(int check, bool on) {
  guikit::Put_Check(check, on);
}

void To_Dialog(const Irf_File& f) {
  guikit::Put_Text(Field_Title, f.title);
  guikit::Put_Integer(Spin_Ireso, f.ireso);
  const int k = f.ireso;
  if (k == -1 || (k >= 1 && k <= 3)) {
    // Clears the page first, so a keyword the new file lacks does not stay ticked from the file
    // shown before.
    Clear_Page(CW_Boxes());
    if (f.has_job) {
      Mark(Check_Job, true);
      Enable_Field(List_Job, true);
      if (f.job >= 1) guikit::Put_Option(List_Job, f.job);
    }
    if (f.has_prof) {
      Mark(Check_Prof, true);
      Enable_Field(List_Prof, true);
      // Turns the profile number back into its list entry, for example 7 into 10. A number not in
      // the table leaves the list as it was.
      for (int i = 0; i < 13; ++i)
        if (Profile_Codes[i] == f.profile) guikit::Put_Option(List_Prof, i + 1);
      // Profile number 7 is entry Tch_Item, the one without shape parameters; the two must be kept
      // in step.
      Enable_Field(Grid_Shapes, f.profile != 7);
      if (f.profile != 7) Put_Row(Grid_Shapes, f.shapes);
    }
    auto grid = [](bool has, int check, int field, const auto& row) {
      if (!has) return;
      Mark(check, true);
      Enable_Field(field, true);
      Put_Row(field, row);
    };
    grid(f.has_wave, Check_Wave, Grid_Wave, f.wave);
    grid(f.has_thrg, Check_Thrg, Grid_Thrg, f.range);
    grid(f.has_asym, Check_Asym, Grid_Asym, f.asym);
    if (f.has_geom) {
      Mark(Check_Geom, true);
      Enable_Field(List_Geom, true);
      Enable_Field(Field_Geom, true);
      if (f.geometry >= 1) guikit::Put_Option(List_Geom, f.geometry);
      guikit::Put_Text(Field_Geom, Shown(f.geometry_value));
    }
    for (const auto& [has, check, field, value] :
         {std::tuple{f.has_cthm, Check_Cthm, Field_Cthm, f.cthm}, std::tuple{f.has_rkk, Check_Rkk, Field_Rkk, f.rkk}})
      if (has) {
        Mark(check, true);
        Enable_Field(field, true);
        guikit::Put_Text(field, Shown(value));
      }
    if (f.has_uvw) {
      Mark(Check_Uvw, true);
      Enable_Field(Grid_Uvw, true);
      for (std::size_t r = 0; r < f.uvw.size() && r < 2; ++r) Put_Row(Grid_Uvw, f.uvw[r], 6, static_cast<int>(r) + 1);
    }
  } else if (k == 4) {
    guikit::Put_Integer(Spin_Points, f.point_count);
    // Sets up the rows before the values go in, because it also empties the cells outside the
    // count.
    Table_Rows_For(f.point_count);
    // The count and the points come from different lines of the file and may disagree, so the
    // smaller of the two ends the loop.
    for (int i = 1; i <= f.point_count && i <= static_cast<int>(f.points.size()); ++i) {
      // Here the point number is written too, so the start is column 1 or 5, one to the left of
      // the columns From_Dialog reads.
      const int r = (i + 1) / 2, c0 = i % 2 == 1 ? 1 : 5;
      guikit::Grid_Put_Integer(Grid_Points, r, c0, i);
      for (int j = 0; j < 3; ++j)
        guikit::Grid_Put_Text(Grid_Points, r, c0 + 1 + j,
                              Shown(f.points[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j)]));
    }
  } else if (k == 5 || k == 6) {
    Clear_Page(TOF_Boxes());
    if (f.has_job) {
      Mark(Check_Tjob, true);
      Enable_Field(List_Tjob, true);
      if (f.job >= 1) guikit::Put_Option(List_Tjob, f.job);
    }
    if (f.has_twoth) {
      Mark(Check_Twoth, true);
      Enable_Field(Field_Twoth, true);
      guikit::Put_Text(Field_Twoth, Shown(f.twoth));
    }
    auto grid = [](bool has, int check, int field, const auto& row) {
      if (!has) return;
      Mark(check, true);
      Enable_Field(field, true);
      Put_Row(field, row);
    };
    grid(f.has_tofrg, Check_Tofrg, Grid_Tofrg, f.range);
    grid(f.has_d2tof, Check_D2tof, Grid_D2tof, f.d2tof);
    grid(f.has_sigma, Check_Sigma, Grid_Sigma, f.sigma);
    grid(f.has_gamma, Check_Gamma, Grid_Gamma, f.gamma);
    grid(f.has_d2tot, Check_D2tot, Grid_D2tot, f.d2tot);
    grid(f.has_alfbe, Check_Alfbe, Grid_Alfbe, f.alfbe);
    grid(f.has_alfbt, Check_Alfbt, Grid_Alfbt, f.alfbt);
  }
}

// The file of a name typed with or without its extension (abc and abc.irf
// both name abc.irf).
std::string File_Of(const std::string& name) {
  // The test ignores case, so abc.IRF is used as typed. A name of just four characters such as
  // .irf counts as having no extension.
  const bool has_extension = name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".IRF";
  return has_extension ? name : name + ".irf";
}

// The file the dialog loaded or saved last, with the text it then held: a
// save over it while it still holds that text replaces the dialog's own
// file, with no copy.
struct Own_File {
  std::string name, text;
};

std::string Whole_Text(const std::string& file) {
  // Binary mode keeps the line ends as they are on disk, so that the text can be compared with
  // what is found there at the next save. A file that cannot be opened gives an empty text.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes `text` as `file`.  A file of that name the user made (any file but
// the dialog's own) is kept as NAME.bak first, and a box says so, as the
// control file's save does; when it cannot be kept nothing is written.  A
// failed write is told in a box.  `own` becomes the file written.
void Save_Irf(const std::string& file, const std::string& text, Own_File& own) {
  // The file counts as the dialog's own only if both the name and the present content match. One
  // that was edited elsewhere since the load is therefore kept as a copy before it is replaced.
  const orbelin::text::Kept_File k = orbelin::text::Keep_User_File(
      file, [&](std::string_view found) { return file == own.name && found == own.text; });
  if (k.action == orbelin::text::Keep_Action::Failed) {
    orbelin::messages::Error_Message_Box(k.message(file));
    return;
  }
  std::string reason;
  if (orbelin::text::Replace_File(file, text, reason, orbelin::text::System_Replace_Calls()) !=
      orbelin::text::Replace_Outcome::Done) {
    orbelin::messages::Error_Message_Box("The file " + file + " could not be written" +
                                         (reason.empty() ? std::string() : ": " + reason));
    return;
  }
  // Set only after the write has succeeded; after a failure the earlier name and text still stand
  // for the next comparison.
  own = Own_File{file, text};
  if (k.action == orbelin::text::Keep_Action::Kept) orbelin::messages::Info_Message_Box(k.message(file));
}

}  // namespace

int Ireso_Of_Title(const std::string& line) {
  const std::size_t at = line.find("ireso");
  // Only the lower-case word is recognised. A title without it gives 0, which the loading code
  // takes as no kind given.
  if (at == std::string::npos) return 0;
  std::string rest = line.substr(at);
  const std::size_t blank = rest.find(' ');
  // Drops the word and anything joined to it up to the first blank. From a title ending in "ireso
  // 5" the number 5 is left.
  rest = blank == std::string::npos ? std::string() : rest.substr(blank);
  std::array<float, 8> reals{};
  std::array<int, 8> integers{};
  int n = 0;
  if (orbelin::text::detail::GETNUM(rest, reals, integers, n).failed()) n = 0;
  // Exactly one number must follow the word; several, or none that can be read, count as no kind.
  return n == 1 ? integers[0] : 0;
}

std::string Irf_Missing_Line(const Irf_File& f) {
  // Gives the empty text when nothing is lacking, and otherwise the end of a sentence that the
  // save button completes with the file's name.
  const int k = f.ireso;
  const std::string kind = "a resolution file of kind IRESO " + std::to_string(k);
  if ((k == -1 || (k >= 1 && k <= 3)) && !f.has_uvw)
    return kind + " needs its line of instrumental widths (" + (k == -1 ? "U V W Eta X" : "U V W X Y Z") +
           "), which the engine reads after the keywords: tick UVW and give them (0 for none)";
  // Kind 4 and the constant-wavelength kinds that have their widths ask for nothing more.
  if (k != 5 && k != 6) return {};
  // The engine takes the bank's angle from the file in place of the control
  // file's, and adds the file's constants to the control file's (which a
  // control file made with the file gives as 0).
  std::vector<std::string> lines;
  if (!f.has_twoth) lines.emplace_back("TWOTH line (the 2theta of the bank, which takes the place of the control file's)");
  if (!f.has_d2tof)
    lines.emplace_back(k == 5 ? "D2TOF line (Dtt1 and Dtt2, which add to the control file's)"
                              : "D2TOF line (Dtt1, which adds to the control file's)");
  if (lines.empty()) return {};
  // At most two lines can be missing, so the first and the last name them all, and the wording
  // turns plural for two.
  return kind + " needs its " + lines.front() + (lines.size() > 1 ? " and its " + lines.back() : std::string()) +
         (lines.size() > 1 ? ": tick them and give them" : ": tick it and give it");
}

std::string Irf_Text(const Irf_File& f) {
  std::ostringstream o;
  const std::string title(Trim(f.title));
  // A title read from a file already carries its kind and is written as it stands, so saving it
  // again does not add a second one. Otherwise "Bank" with kind 5 becomes "Bank ireso    5".
  if (f.title.find("ireso") != std::string::npos) {
    o << title << '\n';
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", f.ireso);
    o << title << " ireso " << buf << '\n';
  }
  const int k = f.ireso;
  const bool cw = k == -1 || (k >= 1 && k <= 3), tof = k == 5 || k == 6;
  if ((cw || tof) && f.has_job) {
    // Lines that start with an exclamation mark are headings for people; Read_Irf skips them. A
    // job outside 1 to 6 writes this heading alone.
    o << "!       JOBT\n";
    if (f.job >= 1 && f.job <= 6) o << "JOBT " << Job_Words[f.job - 1] << '\n';
  }
  if (cw) {
    if (f.has_prof) {
      char code[16];
      std::snprintf(code, sizeof code, "%6d", f.profile);
      o << "!      Profile      Shape_1     Shape_2     Shape_3\nPROF " << code << "   " << Fs(f.shapes, 3, 12, 4) << '\n';
    }
    if (f.has_wave) o << "!         Lambda_1    Lambda_2    Ratio\nWAVE " << Fs(f.wave, 3, 12, 4) << '\n';
    if (f.has_geom) {
      o << "!   Geometry Type\n";
      if (f.geometry >= 1 && f.geometry <= 6)
        o << Geometry_Lines[f.geometry - 1] << (Geometry_Has_Value(f.geometry) ? F(f.geometry_value, 12, 4) : "") << '\n';
    }
    if (f.has_thrg) o << "!         Th_min       Step        Th_max\nTHRG " << Fs(f.range, 3, 12, 4) << '\n';
    if (f.has_cthm) o << "!       Cos(TwoThetaMonochromator)^2\nCTHM " << F(f.cthm, 12, 4) << '\n';
    if (f.has_rkk) o << "!     Polarization factor\nRKK " << F(f.rkk, 12, 4) << '\n';
    if (f.has_asym) o << "!         S_L         S_D\nASYM " << Fs(f.asym, 2, 12, 4) << '\n';
    if (f.has_uvw) {
      o << (k == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst\n"
                    : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n");
      // The width rows have no keyword. Read_Irf knows them by their six numbers, so all six are
      // written for every kind, also for -1, whose heading names five.
      for (std::size_t r = 0; r < f.uvw.size() && r < 2; ++r) o << Fs(f.uvw[r], 6, 12, 5) << '\n';
    }
  } else if (k == 4) {
    char n[16];
    std::snprintf(n, sizeof n, "%4d", f.point_count);
    o << "!   Points\n" << n << "\n!     2-Theta     Gaussian-HW   Lorentzian-HW\n";
    // Ends at the shorter of the count and the list, so an index past the points cannot occur.
    for (int i = 0; i < f.point_count && i < static_cast<int>(f.points.size()); ++i) {
      const auto& p = f.points[static_cast<std::size_t>(i)];
      o << F(p[0], 15, 4) << F(p[1], 15, 6) << F(p[2], 15, 6) << '\n';
    }
  } else if (tof) {
    if (f.has_twoth) o << "!     TwoThetaBank\nTWOTH " << F(f.twoth, 14, 5) << '\n';
    if (f.has_tofrg) o << "!         Tof_min       Step        Tof_max\nTOFRG " << Fs(f.range, 3, 12, 4) << '\n';
    if (f.has_d2tof) {
      // Matches what is read back: two constants for kind 5 and one for kind 6.
      if (k == 5)
        o << "!      Dtt1_i         Dtt2_i\nD2TOF " << Fs(f.d2tof, 2, 14, 5) << '\n';
      else
        o << "!      Dtt1_i\nD2TOF " << F(f.d2tof[0], 14, 5) << '\n';
    }
    if (f.has_sigma) o << "!      Sig2_i        Sig1_i        Sig0_i\nSIGMA " << Fs(f.sigma, 3, 14, 5) << '\n';
    if (f.has_gamma) o << "!      Gamma2_i      Gamma1_i      Gamma0_i\nGAMMA " << Fs(f.gamma, 3, 14, 5) << '\n';
    if (f.has_d2tot) o << "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i\nD2TOT " << Fs(f.d2tot, 4, 14, 5) << '\n';
    if (f.has_alfbe) o << "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i\nALFBE " << Fs(f.alfbe, 4, 14, 5) << '\n';
    if (f.has_alfbt) o << "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i\nALFBT " << Fs(f.alfbt, 4, 14, 5) << '\n';
  }
  return o.str();
}

bool Read_Irf(std::istream& in, int ireso, Irf_File& f) {
  f = Irf_File{};
  std::string line;
  // The only failure is a stream without a first line. Lines further on that cannot be understood
  // are passed over and the result is still true.
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  f.title = std::string(Trim(line.substr(0, 150)));
  f.ireso = ireso;
  while (orbelin::text::Read_Text_Line(in, line)) {
    line = std::string(Trim(line.substr(0, std::min<std::size_t>(line.size(), 150))));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Five characters cover the longest keywords, and the cut at the blank shortens the rest: "RKK
    // 0.5" gives "RKK 0" and then RKK. A line of numbers gives a key that matches none and goes to
    // the last branch.
    std::string key = line.substr(0, 5);
    key = Upper(key.substr(0, key.find(' ')));
    // A line that ends before the column gives an empty view, since substr would throw past the
    // end.
    auto after = [&](std::size_t column) { return line.size() > column ? std::string_view(line).substr(column) : std::string_view(); };
    auto reals = [&](std::size_t column, auto& a, std::size_t n, bool& mark) {
      // Read into a temporary first, so a keyword with too few numbers changes neither its values
      // nor its mark.
      std::vector<float> v(n);
      if (!Reals(after(column), v)) return;
      for (std::size_t i = 0; i < n; ++i) a[i] = v[i];
      mark = true;
    };
    if (key == "JOBT") {
      const std::string w = Upper(First_Word(after(4)));
      for (int j = 0; j < 6; ++j)
        if (w == Job_Words[j]) f.job = j + 1;
      // Marked even when the word is not known, in which case the job keeps its default.
      f.has_job = true;
    } else if (key == "PROF") {
      std::array<float, 4> v{};
      if (Reals(after(4), v)) {
        f.profile = static_cast<int>(v[0]);
        f.shapes = {v[1], v[2], v[3]};
        f.has_prof = true;
      }
    } else if (key == "THRG") {
      reals(4, f.range, 3, f.has_thrg);
    } else if (key == "WAVE") {
      reals(4, f.wave, 3, f.has_wave);
    } else if (key == "GEOM") {
      const std::string w = Upper(First_Word(after(4)));
      std::array<float, 1> v{};
      if (w == "BRAG") f.geometry = 1;
      if (w == "DEBY") f.geometry = 2;
      // A geometry that needs a value is taken only when the number can be read; without it the
      // geometry keeps its default although the keyword is marked. The columns 10 and 9 are the
      // lengths of the texts in Geometry_Lines.
      if (w == "SYNC" && Reals(after(10), v)) f.geometry = 3, f.geometry_value = v[0];
      if (w.rfind("PSD", 0) == 0 && Reals(after(9), v)) f.geometry = 4, f.geometry_value = v[0];
      if (w == "TRMB") f.geometry = 5;
      if (w == "TRMF" && Reals(after(10), v)) f.geometry = 6, f.geometry_value = v[0];
      f.has_geom = true;
    } else if (key == "CTHM") {
      std::array<float, 1> v{};
      // The array starts at zero, so a failed read leaves the value 0 and the mark unset. The
      // other single values are read the same way.
      reals(4, v, 1, f.has_cthm);
      f.cthm = v[0];
    } else if (key == "RKK") {
      std::array<float, 1> v{};
      reals(3, v, 1, f.has_rkk);
      f.rkk = v[0];
    } else if (key == "ASYM") {
      reals(4, f.asym, 2, f.has_asym);
    } else if (key == "D2TOF") {
      // A file of kind 6 has one constant on this line, and asking for two would reject it.
      reals(5, f.d2tof, ireso == 5 ? 2 : 1, f.has_d2tof);
    } else if (key == "TWOTH") {
      std::array<float, 1> v{};
      reals(5, v, 1, f.has_twoth);
      f.twoth = v[0];
    } else if (key == "TOFRG") {
      reals(5, f.range, 3, f.has_tofrg);
    } else if (key == "D2TOT") {
      reals(5, f.d2tot, 4, f.has_d2tot);
    } else if (key == "SIGMA") {
      reals(5, f.sigma, 3, f.has_sigma);
    } else if (key == "GAMMA") {
      reals(5, f.gamma, 3, f.has_gamma);
    } else if (key == "ALFBE") {
      reals(5, f.alfbe, 4, f.has_alfbe);
    } else if (key == "ALFBT") {
      reals(5, f.alfbt, 4, f.has_alfbt);
    } else {
      std::array<float, 12> v{};
      std::array<int, 12> iv{};
      int n = 0;
      if (orbelin::text::detail::GETNUM(line, v, iv, n).failed()) n = 0;
      // Lines without a keyword are told apart by how many numbers they hold: one is the number of
      // points, three are a point and six a row of widths. Any other count is ignored.
      if (n == 1) {
        f.point_count = std::clamp(iv[0], 0, Max_Points);
      } else if (n == 3 && static_cast<int>(f.points.size()) < Max_Points) {
        f.points.push_back({v[0], v[1], v[2]});
      } else if (n == 6 && f.uvw.size() < 2) {
        f.uvw.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        f.has_uvw = true;
      }
    }
  }
  return true;
}

void IRF_Editor_Dialog(Editor&) {
  Define();
  guikit::Dialog_Load(Irf_Dialog_Id);
  // The dialog opens on the constant-wavelength page with its fields locked until their boxes are
  // ticked.
  for (int p : {Page_TOF, Page_Table}) guikit::Tab_State(Tabs, p, guikit::Field_State::Disabled);
  for (const Box& b : CW_Boxes())
    for (int f : b.fields) Enable_Field(f, false);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  auto name_field = []() { return std::string(Trim(guikit::Get_Text(Field_Name))); };
  // Empty at first, so a file saved before anything was loaded is not taken for the dialog's own.
  Own_File own;
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    // Events of other windows are dropped, but one that ends the main window has to end this loop
    // too.
    if (e.window != Irf_Dialog_Id) {
      if (Main_Window_Ends_Loop(e)) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int f = e.values[0];
      // The kind and the number of points follow their value however the
      // field is left (Enter, Tab, a click elsewhere, where the focus is on
      // another field by the time the change is told); the other changes
      // are acted on while their field has the focus.
      if (f != e.values[1] && f != Spin_Ireso && f != Spin_Points) continue;
      if (f == Spin_Ireso) {
        const int k = static_cast<int>(guikit::Get_Integer(Spin_Ireso));
        // A kind that is not valid leaves the page in view unchanged and shows the message.
        if (Valid_Ireso(k))
          Show_Page(k);
        else
          orbelin::messages::Error_Message_Box("Zero value is not permitted");
      } else if (f == List_Prof) {
        Enable_Field(Grid_Shapes, guikit::Get_Option(List_Prof) != Tch_Item);
      } else if (f == List_Geom) {
        Enable_Field(Field_Geom, Geometry_Has_Value(guikit::Get_Option(List_Geom)));
      } else if (f == Spin_Points) {
        // Clamped to the table, so a number typed beyond 60 cannot ask for rows that do not exist.
        Table_Rows_For(static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Points), 0L, long{Max_Points})));
      } else {
        // Every other field ends here, and Box_Changed acts only on the ids of its two tables.
        Box_Changed(f);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Browse: {
        guikit::Put_Text(Field_Name, "");
        std::string chosen = Browse_File("Name of Instrumental Resolution File|*.irf|", "Template Files for Quorvane", "");
        const std::size_t slash = chosen.find_last_of("/\\");
        const std::size_t dot = chosen.find_last_of('.');
        // Cuts the extension only if the last dot is in the file's own name: "a/abc.irf" becomes
        // "a/abc", while "a.b/abc" stays whole. File_Of adds the extension again.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) chosen = chosen.substr(0, dot);
        guikit::Put_Text(Field_Name, chosen);
        break;
      }
      case Button_Save: {
        const std::string name = name_field();
        if (name.empty()) {
          orbelin::messages::Error_Message_Box("You need introduce the name of the IRF file");
          break;
        }
        Irf_File f;
        // From_Dialog has already shown its message when it fails.
        if (!From_Dialog(f)) break;
        // Checked before the save, so a refused file leaves the one on disk and any copy of it
        // untouched.
        if (const std::string missing = Irf_Missing_Line(f); !missing.empty()) {
          orbelin::messages::Error_Message_Box("The file " + File_Of(name) + " is not saved: " + missing);
          break;
        }
        Save_Irf(File_Of(name), Irf_Text(f), own);
        break;
      }
      case Button_Load: {
        const std::string name = name_field();
        if (name.empty()) {
          orbelin::messages::Error_Message_Box("You need introduce the name of the IRF file");
          break;
        }
        orbelin::text::Text_Input in(File_Of(name));
        std::string first;
        if (!in || !orbelin::text::Read_Text_Line(in, first)) {
          orbelin::messages::Error_Message_Box("Error reading IRF File! ");
          break;
        }
        // The kind has to be known before the rest is read, since it decides how many constants
        // D2TOF holds.
        const int ireso = Ireso_Of_Title(first.substr(0, 150));
        if (ireso != 0) {
          guikit::Put_Integer(Spin_Ireso, ireso);
          if (Valid_Ireso(ireso)) Show_Page(ireso);
        }
        // The first line was read just to find the kind, so the stream goes back to the start. A
        // file of one line may have set the end flag, which is cleared first; the byte order mark
        // comes into view again at position 0 and is skipped once more.
        in.clear();
        in.seekg(0);
        orbelin::text::Skip_Byte_Order_Mark(in);
        Irf_File f;
        if (!Read_Irf(in, ireso, f)) {
          orbelin::messages::Error_Message_Box("Error reading IRF File! ");
          break;
        }
        To_Dialog(f);
        // Noted only after the whole load has worked, with the bytes as they are on disk, for the
        // comparison in Save_Irf.
        own = Own_File{File_Of(name), Whole_Text(File_Of(name))};
        break;
      }
      // A break would leave the switch alone, so the loop is ended through its condition.
      case Button_Exit: open = false; break;
      default: break;
    }
  }
  // Every way out of the loop passes here, so the reporting turned on above does not stay on for
  // the main window.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Irf_Dialog_Id);
}

void Define_Irf_Dialog() {
  Define();
}

}  // namespace editor::dialogs
