/*
 * Runs the preferences dialog of the plotter: declares its pages, fills them from st.prefs,
 * answers its events and writes the result back. Filling also resets a working copy, which edit()
 * hands out; colours, line styles, pitches and graph types picked in the dialog change that copy,
 * while texts, fonts, sizes and marker types stay in their fields. Apply_Preferences joins both
 * sources into st.prefs and redraws. A few environment settings go to st.prefs at once.
 * Define_Preferences_Dialog has to run before Show_Preferences loads the dialog, and the id tables
 * below tie declaration, filling, painting and event handling together.
 */
#include "plotter/preferences_dialog.h"

#include <algorithm>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/fault.h"
#include "plotter/multi_graphs.h"
#include "plotter/preferences_file.h"
#include "plotter/quick_view.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using guikit::Control;
using guikit::Field_State;
using orbelin::text::Trim_Right;

constexpr int Tab = 1075, Save_Global = 1076, Save_Local = 1321, Load_Local = 1393;
// Each page id has two uses: the controls on a page name it as their parent, and Show_Preferences
// passes it to Put_Tab and Tab_State to open or disable that page.
constexpr int Page_Environment = 118, Page_2D = 111, Page_3D = 112, Page_Surface = 114,
              Page_Profiles = 116, Page_PRF = 117, Page_QuickView = 113, Page_Contour = 125;

// The working copy of the open dialog (one dialog at a time).
Plotter_Preferences& edit() {
  // Being static, the copy outlives the dialog and keeps its last contents until
  // Fill_Preferences_Dialog overwrites it. Handlers may therefore rely on it only after a fill.
  static Plotter_Preferences copy;
  return copy;
}

// ------------------------------------------------------------ value lists

const std::vector<std::string> Row_Line_Styles = {"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
// These curves have no "-None-" entry, so the offset is one instead of two: line_style 0 is
// "Solid" at position 1. The two line style lists must not be swapped without changing the
// arithmetic.
const std::vector<std::string> Curve_Line_Styles = {"Solid", "Dotted", "Dashed", "DotDash"};
const std::vector<std::string> Pitches = {"1", "2", "3", "4", "5"};
// marker_type is stored as the list position itself, so 1 is "-none-" and 2 is "circle"; no offset
// is applied when filling or reading it.
const std::vector<std::string> Marker_Types = {"-none-", "circle", "custom1", "custom2",
                                               "custom3", "custom4", "custom5", "custom6"};
const std::vector<std::string> Text_Positions = {"-none-", "Left", "Centre", "Right"};
// The position in this list is the stored value. After the first entry come three heights with
// three orientations each, so position 5 is "Cent/Vert".
const std::vector<std::string> Y_Positions = {" -none-", "Top/Vert", "Top/Rot-", "Top/Rot+",
                                              "Cent/Vert", "Cent/Rot-", "Cent/Rot+",
                                              "Bott/Vert", "Bott/Rot-", "Bott/Rot+"};
const std::vector<std::string> Legend_Positions = {"No leyend", "In left", "In right", "Out right"};
const std::vector<std::string> Fonts = {"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
const std::vector<std::string> Font_Styles = {"Normal", "Bold", "Italic", "Underline", "Opaque",
                                              "B+I", "B+I+U", "I+U", "B+U"};
const std::vector<std::string> Contour_Types = {"Line base - fine", "Line base - gross",
                                                "Fill base - granulated", "Fill base - smooth",
                                                "Fill custom - granulated"};
// Entry n must read 4 * n, because Preferences_Field_Changed computes the granularity from the
// position and never parses the text.
const std::vector<std::string> Granularities = {"4", "8", "12", "16", "20"};
const std::vector<std::string> Surface_Types = {"Graduated contouring, smooth shading",
                                                "Uniform colour", "Graduated colour", "Variable"};

// Puts a neutral entry ahead of a list for the "All" row of page 116. It moves the real entries
// down by one, which is why the handlers of that row subtract one more than those of a single
// profile's row.
std::vector<std::string> with_first(std::string first, const std::vector<std::string>& items) {
  std::vector<std::string> out{std::move(first)};
  out.insert(out.end(), items.begin(), items.end());
  return out;
}

// ------------------------------------------------------------ page 118

struct Program_Field {
  int text, button;
  // A pointer to member lets one table row serve st.prefs and the working copy alike. The same
  // table drives the declaration, the filling, the file selection and the reading back, so a
  // further program needs just a row here with two unused ids.
  std::string Plotter_Preferences::*value;
  const char* label;
  const char* title;
};
const Program_Field Programs[] = {
    {1563, 1564, &Plotter_Preferences::engine_executable, "Quorvane exe", "Select Quorvane Executable file"},
    {1233, 1238, &Plotter_Preferences::text_editor, "Text editor", "Select text editor program"},
    {1234, 1239, &Plotter_Preferences::web_browser, "Web navigator", "Select web navigator program"},
    {1387, 1388, &Plotter_Preferences::pdf_reader, "PDF reader", "Select PDF reader program"},
    {1389, 1390, &Plotter_Preferences::cif_viewer, "CIF viewer", "Select CIF viewer program"},
    {1391, 1392, &Plotter_Preferences::ps_viewer, "PS viewer", "Select PS viewer program"},
    {1645, 1646, &Plotter_Preferences::archiver, "Compression", "Select Compression program"},
};
constexpr int Suite_Text = 1232, Suite_Button = 1237, Save_Context_Box = 1235, Internal_Box = 1236,
              Prefix_Text = 1576;

// ------------------------------------------------------------ page 111

// A colour of the working copy with its swatch and button.
struct Swatch {
  // The swatch is the field painted in the colour; the button is the id that arrives in
  // Preferences_Button and that colour_button looks for.
  int swatch, button;
  // Returns the address of the colour inside whichever preferences object it is given. Painting
  // and choosing pass the working copy, and Apply_Preferences calls it on both objects to copy one
  // into the other.
  int* (*colour)(Plotter_Preferences&);
};
// The lambda captures nothing, so it converts to the plain function pointer held in Swatch. The
// macro is needed just for the tables below and is undefined after them.
#define COLOUR(expr) [](Plotter_Preferences& p) -> int* { return &(expr); }
// Define_Preferences_Dialog picks entries by index: 0 and 1 are background and foreground, 2 to 6
// the title, the labels and the scales. Keep the order when adding one. Buttons 1059 and 1060 are
// also named directly in Preferences_Button.
const Swatch Swatches_2D[] = {
    {1057, 1059, COLOUR(p.graph2d_background)}, {1058, 1060, COLOUR(p.graph2d_foreground)},
    {1077, 1078, COLOUR(p.title_text.colour)},  {1083, 1084, COLOUR(p.label_x.colour)},
    {1292, 1090, COLOUR(p.label_y.colour)},     {1095, 1096, COLOUR(p.scale_x.colour)},
    {1101, 1102, COLOUR(p.scale_y.colour)}};
const Swatch Swatches_3D[] = {{1073, 1074, COLOUR(p.graph3d_background)}};
const Swatch Swatches_Surface[] = {{1061, 1065, COLOUR(p.surface_background)},
                                   {1062, 1066, COLOUR(p.surface_lattice_colour)},
                                   {1063, 1067, COLOUR(p.surface_min_colour)},
                                   {1064, 1068, COLOUR(p.surface_max_colour)}};
const Swatch Swatches_QuickView[] = {{1069, 1071, COLOUR(p.qv_background)},
                                     {1070, 1072, COLOUR(p.qv_foreground)}};
// The order is fixed by the indexes used when the page is declared: 0 and 1 for the two curves, 2
// for the reflections, 3 for the excluded regions. Button 1398 of the last entry is also enabled
// and disabled by its number, following Match_Fg_Box.
const Swatch Swatches_PRF[] = {{1251, 1255, COLOUR(p.ycalc_style.colour)},
                               {1250, 1254, COLOUR(p.ydiff_style.colour)},
                               {1252, 1256, COLOUR(p.reflections_colour)},
                               {1399, 1398, COLOUR(p.excluded_colour)}};
const Swatch Swatches_Contour[] = {{1273, 1277, COLOUR(p.contour_background)},
                                   {1274, 1278, COLOUR(p.contour_foreground)},
                                   {1275, 1279, COLOUR(p.contour_min_colour)},
                                   {1276, 1280, COLOUR(p.contour_max_colour)}};
#undef COLOUR

// The text rows of page 111: position list (0 none), font, style, size spin.
struct Text_Row {
  // The first four numbers are control ids and the last two are limits. The limits serve twice: as
  // the range of the spin control and as the clamp on the stored size when the row is filled.
  int position, font, style, size, size_min, size_max;
};
constexpr Text_Row Title_Row{1080, 1079, 1081, 1088, 10, 60}, X_Row{1085, 1086, 1087, 1296, 1, 40},
                   Y_Row{1091, 1092, 1093, 1298, 1, 40}, Legend_Row{1302, 1303, 1295, 1297, 1, 30},
                   Scale_X_Row{1098, 1294, 1099, 1100, 1, 30}, Scale_Y_Row{1103, 1104, 1105, 1304, 1, 30};
constexpr int Title_Single_Text = 1301, Title_Multi_Text = 1283;

// ------------------------------------------------------------ page 116

struct Style_Row {
  // Ids of one profile's row. The line part, the match box and the colours are tracked in the
  // working copy as they change; marker_type and marker_size are read from their fields by
  // Apply_Preferences.
  int line_swatch, line_button, line_style, pitch, marker_swatch, marker_button, marker_type,
      marker_size, match;
};
// Row k belongs to profile_styles[k], and the loops over this table run to a fixed 12. The ids do
// not follow a regular step from row to row, so they have to be looked up here and cannot be
// computed from k.
constexpr Style_Row Rows[12] = {
    {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114},
    {1115, 1191, 1205, 1209, 1116, 1200, 1214, 1089, 1117},
    {1118, 1195, 1206, 1210, 1119, 1201, 1215, 1094, 1120},
    {1121, 1196, 1122, 1123, 1124, 1202, 1216, 1097, 1125},
    {1126, 1197, 1207, 1211, 1127, 1203, 1217, 1106, 1128},
    {1129, 1198, 1208, 1212, 1130, 1204, 1131, 1132, 1133},
    {1134, 1139, 1135, 1136, 1137, 1140, 1218, 1138, 1141},
    {1142, 1143, 1144, 1145, 1182, 1147, 1148, 1149, 1150},
    {1151, 1152, 1153, 1154, 1146, 1156, 1157, 1158, 1159},
    {1160, 1161, 1162, 1163, 1155, 1165, 1166, 1167, 1168},
    {1169, 1170, 1171, 1172, 1164, 1174, 1175, 1176, 1177},
    {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186}};
constexpr int All_Line_Colour = 1188, All_Line_Style = 1189, All_Pitch = 1190,
              All_Marker_Colour = 1192, All_Marker_Type = 1193;

// ------------------------------------------------------------ page 117

constexpr int PRF_Number = 1240, PRF_Name = 1241, Ycalc_Line = 1243, Ycalc_Pitch = 1242,
              Ycalc_Marker = 1244, Ycalc_Size = 1194, Ydiff_Line = 1249, Ydiff_Pitch = 1248,
              Ydiff_Marker = 1247, Ydiff_Size = 1245, Refl_Pitch = 1253, Live_Box = 1260,
              Show_Excl_Box = 1394, Match_Fg_Box = 1396, Ignore_Sides_Box = 1395,
              Hide_Negative_Box = 1397;

// ------------------------------------------------------------ pages 112, 114, 125

constexpr int Title_3D = 1284, Type_3D = 1223, Title_Surface = 1287, Type_Surface = 1222,
              Title_Contour = 1286, Type_Contour = 1281, Granularity_List = 1442,
              Levels_Spin = 1484, Palette_A = 1506;
// The 20 fill colours use consecutive ids computed as base + k: swatches 1444 to 1463 and buttons
// 1464 to 1483. Both ranges are full, since 1464 starts the buttons and 1484 is Levels_Spin, so
// more colours would need new bases.
constexpr int Fill_Swatch0 = 1444, Fill_Button0 = 1464;
// The group boxes of pages 117 and 125, ids of their own next to the headings.
constexpr int PRF_Group = 1890, Axe_Y_Group = 1891, Contour_Group = 1892, Fill_Group = 1893;

// ------------------------------------------------------------ helpers

void paint(const Swatch& s, Plotter_Preferences& p) {
  // Works on the object passed in, so the caller decides whose colours are shown; paint_all passes
  // the working copy, which makes a picked colour visible before it is applied.
  guikit::Field_Colour(s.swatch, -1, *s.colour(p));
}

// The array length is deduced from the table, so adding an entry to a swatch table needs no change
// here or in colour_button.
template <std::size_t N>
void paint_all(const Swatch (&list)[N]) {
  for (const Swatch& s : list) paint(s, edit());
}

void paint_profiles() {
  for (std::size_t k = 0; k < 12; ++k) {
    guikit::Field_Colour(Rows[k].line_swatch, -1, edit().profile_styles[k].line_colour);
    guikit::Field_Colour(Rows[k].marker_swatch, -1, edit().profile_styles[k].marker_colour);
  }
}

// Serves both as the number of active groups of four colours and as the position in Granularities:
// a granularity of 12 gives 3, that is, twelve active colours and the third entry "12". It relies
// on the granularity being a multiple of 4 from 4 to 20, which Fill_Preferences_Dialog
// establishes.
int granularity_groups() { return edit().contour_granularity / 4; }

void paint_contour() {
  paint_all(Swatches_Contour);
  const int groups = granularity_groups();
  for (int k = 0; k < 20; ++k) {
    // With a granularity of 8 there are 2 groups, so k from 0 to 7 gives k / 4 of 0 or 1 and is
    // painted in its colour, and k from 8 on is painted grey. The grey is display only; the stored
    // colours stay and show again when the granularity is raised.
    const bool on = k / 4 < groups;
    guikit::Field_Colour(Fill_Swatch0 + k, -1,
                         on ? edit().contour_fill_colours[static_cast<std::size_t>(k)] : guikit::Rgb(192, 192, 192));
  }
}

// Applies the same test as paint_contour to the buttons. The two belong together: after a change
// of granularity both must run, or a greyed swatch could keep an active button.
void contour_groups() {
  const int groups = granularity_groups();
  for (int k = 0; k < 20; ++k)
    guikit::Set_Field_State(Fill_Button0 + k, k / 4 < groups ? Field_State::Enabled : Field_State::Disabled);
}

// Repaints the swatches of all pages from the working copy. Show_Preferences calls it on an expose
// event too, so it must not change any setting.
void paint_pages() {
  paint_profiles();
  paint_all(Swatches_PRF);
  paint_contour();
  paint_all(Swatches_2D);
  paint_all(Swatches_3D);
  paint_all(Swatches_Surface);
  paint_all(Swatches_QuickView);
}

void enable(int field, bool on) { guikit::Set_Field_State(field, on ? Field_State::Enabled : Field_State::Disabled); }

// Passing a null positions list skips the position control, as is done for the two scale rows. The
// size is clamped to the row's limits before it is shown: in the title row an 8 appears as 10 and
// a 75 as 60, and the clamped number is what a later Apply stores.
void fill_text_row(const Text_Row& r, const std::vector<std::string>* positions, int position, int font,
                   int style, int size) {
  if (positions) guikit::Put_Options(r.position, *positions, position);
  guikit::Put_Options(r.font, Fonts, font);
  guikit::Put_Options(r.style, Font_Styles, style);
  guikit::Put_Integer(r.size, std::clamp(size, r.size_min, r.size_max));
}

template <class S>
void read_text_row(const Text_Row& r, S& s, bool with_position) {
  // The requires test lets the template compile for a style type that has no position member, and
  // with_position decides at run time for those that have one. Colour is not touched here;
  // Apply_Preferences copies it through the swatch tables.
  if constexpr (requires { s.position; })
    if (with_position) s.position = guikit::Get_Option(r.position);
  s.font = guikit::Get_Option(r.font);
  s.style = guikit::Get_Option(r.style);
  s.size = static_cast<int>(guikit::Get_Integer(r.size));
}

// Sets the line part, the match box and the marker button of one profile from the working copy.
// Marker type and size are left to the caller.
void fill_row(std::size_t k) {
  const Profile_Style& w = edit().profile_styles[k];
  const Style_Row& r = Rows[k];
  guikit::Put_Options(r.line_style, Row_Line_Styles, w.line_style + 2);
  guikit::Put_Options(r.pitch, Pitches, w.line_width);
  // A profile drawn without a line has no use for a pitch, so style -1 disables that list.
  // Preferences_Field_Changed keeps the same rule when the style changes.
  enable(r.pitch, w.line_style != -1);
  guikit::Put_Check(r.match, w.match_colour);
  enable(r.marker_button, !w.match_colour);
  // Establishes the rule that a matched profile has equal line and marker colours, even if the
  // loaded preferences differ. It changes the working copy only, and so must come before
  // paint_profiles runs.
  if (w.match_colour) edit().profile_styles[k].marker_colour = w.line_colour;
}

// Shows line and pitch settings from the working copy but markers and the excluded region boxes
// from st.prefs. The latter group is read from its fields at Apply, so the copy is not their
// source.
void fill_prf_page(Plotter_State& st) {
  Plotter_Preferences& w = edit();
  if (st.PRF_Loaded) {
    // The active profile is a number counted from 1 and must lie in 1 to nperfiles, because
    // record() is asked for it just below. Both ends are checked before that call.
    if (st.ProfilePRFactive < 1) Fault("Fault: /dvr_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (st.ProfilePRFactive > st.nperfiles)
      Fault("Fault: /dvr_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    guikit::Put_Text(PRF_Name, st.record(st.ProfilePRFactive).file_name);
    // Profiles reuse the twelve styles in turn, and this shows the style number: profile 12 gives
    // 11 % 12 + 1 = 12, and profile 13 gives 12 % 12 + 1 = 1.
    guikit::Put_Text(PRF_Number, orbelin::text::Write_I((st.ProfilePRFactive - 1) % 12 + 1, 5));
  } else {
    guikit::Put_Text(PRF_Name, "--- No file PRF loaded --");
    guikit::Put_Text(PRF_Number, "---");
  }
  guikit::Put_Options(Ycalc_Line, Curve_Line_Styles, w.ycalc_style.line_style + 1);
  guikit::Put_Options(Ycalc_Pitch, Pitches, w.ycalc_style.line_width);
  guikit::Put_Options(Ycalc_Marker, Marker_Types, st.prefs.ycalc_style.marker_type);
  guikit::Put_Integer(Ycalc_Size, st.prefs.ycalc_style.marker_size);
  guikit::Put_Options(Ydiff_Line, Curve_Line_Styles, w.ydiff_style.line_style + 1);
  guikit::Put_Options(Ydiff_Pitch, Pitches, w.ydiff_style.line_width);
  guikit::Put_Options(Ydiff_Marker, Marker_Types, st.prefs.ydiff_style.marker_type);
  guikit::Put_Integer(Ydiff_Size, st.prefs.ydiff_style.marker_size);
  // PRF_Loaded is tested first so that record() is not called without a loaded profile. For the
  // kind "MONO" the line and pitch lists of both curves are disabled, while their marker fields
  // stay usable.
  const bool mono = st.PRF_Loaded && Profile_Kind(st.record(st.ProfilePRFactive)) == "MONO";
  for (int f : {Ycalc_Line, Ycalc_Pitch, Ydiff_Line, Ydiff_Pitch}) enable(f, !mono);
  guikit::Put_Options(Refl_Pitch, Pitches, w.reflections_width);
  guikit::Put_Check(Live_Box, w.live_reflections);
  guikit::Put_Check(Show_Excl_Box, st.prefs.show_excluded);
  guikit::Put_Check(Match_Fg_Box, st.prefs.excluded_match_foreground);
  enable(1398, !st.prefs.excluded_match_foreground);
  guikit::Put_Check(Ignore_Sides_Box, st.prefs.ignore_excluded_sides);
  guikit::Put_Check(Hide_Negative_Box, st.prefs.hide_negative);
}

// A program or folder chosen on page 118 goes into the preferences at once
// (and into the working copy, so that Apply keeps it).
void set_environment(Plotter_State& st, std::string Plotter_Preferences::*field, const std::string& value, int text) {
  // Writes both objects because Preferences_Button saves st.prefs, so a chosen path can be saved
  // without Apply. The text field has to follow as well: Apply_Preferences reads the paths from
  // their fields and would otherwise put the old text back.
  st.prefs.*field = value;
  edit().*field = value;
  guikit::Put_Text(text, value);
}

bool choose_colour(int* colour) {
  // An empty result means that no colour was chosen. The colour then stays as it was and the
  // caller gets false, which most callers use to skip a repaint.
  const std::optional<int> c = guikit::Select_Colour(*colour);
  if (!c) return false;
  *colour = *c;
  return true;
}

template <std::size_t N>
bool colour_button(const Swatch (&list)[N], int button) {
  // Returns true as soon as the button belongs to the list, also when the selection was cancelled.
  // The result means that the button was handled, so the caller stops looking and does not try
  // other tables.
  for (const Swatch& s : list)
    if (s.button == button) {
      if (choose_colour(s.colour(edit()))) paint_all(list);
      return true;
    }
  return false;
}

// The fixed palette of "Palette A" for a granularity.
std::vector<int> palette_a(int granularity) {
  using guikit::Rgb;
  const std::vector<int> row12 = {Rgb(255, 255, 255), Rgb(255, 255, 162), Rgb(255, 255, 0),
                                  Rgb(212, 255, 0),   Rgb(150, 255, 0),   Rgb(0, 255, 0),
                                  Rgb(0, 192, 64),    Rgb(0, 128, 128),   Rgb(0, 0, 255),
                                  Rgb(64, 0, 192),    Rgb(128, 0, 128),   Rgb(255, 0, 0)};
  // The 16 colour row takes the first 8 entries of the 12 colour row and adds 8 more, so a change
  // to one of those 8 alters the palettes for 12, 16 and 20 together.
  std::vector<int> row16(row12.begin(), row12.begin() + 8);
  for (int c : {Rgb(200, 193, 255), Rgb(0, 169, 255), Rgb(0, 0, 255), Rgb(100, 0, 115),
                Rgb(170, 0, 153), Rgb(255, 0, 137), Rgb(100, 0, 115), Rgb(255, 0, 0)})
    row16.push_back(c);
  switch (granularity) {
    case 4: return {Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 0, 0)};
    case 8:
      return {Rgb(255, 255, 192), Rgb(255, 255, 0), Rgb(192, 255, 0), Rgb(0, 255, 0),
              Rgb(0, 128, 128),   Rgb(0, 0, 255),   Rgb(128, 0, 128), Rgb(255, 0, 0)};
    case 12: return row12;
    case 16: return row16;
    case 20: {
      // Takes 13 entries of the 16 colour row and adds 7, which makes 20. Each case has to return
      // exactly as many colours as its granularity.
      std::vector<int> row20(row16.begin(), row16.begin() + 13);
      for (int c : {Rgb(255, 0, 137), Rgb(100, 0, 115), Rgb(255, 0, 0), Rgb(170, 0, 153),
                    Rgb(255, 0, 137), Rgb(100, 0, 115), Rgb(255, 0, 0)})
        row20.push_back(c);
      return row20;
    }
    // An empty result makes the copy in Preferences_Button do nothing, so the fill colours are
    // kept for a granularity without a palette.
    default: return {};
  }
}

}  // namespace

// Declares the controls without any values; Fill_Preferences_Dialog supplies those. Each control
// names its page or group as parent, and the order of the push_back calls is the order of the
// rows, so moving a line changes the layout.
void Define_Preferences_Dialog() {
  guikit::Dialog_Spec d{Preferences_Dialog, "Preferences", 0, 0, {}};
  auto& c = d.controls;
  c.push_back({Tab, Control::Tab, ""});
  const std::pair<int, const char*> pages[] = {
      {Page_Environment, "Environment"}, {Page_2D, "Graphic 2D"},         {Page_3D, "Graphic 3D"},
      {Page_Surface, "Graphic 3D Surf"}, {Page_Profiles, "Profiles Data"}, {Page_PRF, "Profile PRF"},
      {Page_QuickView, "QuickView PRF"}, {Page_Contour, "Graph 2D contour"}};
  // The pages name Tab as their parent and are declared before the controls placed on them.
  for (const auto& [id, title] : pages) c.push_back({id, Control::Page, title, Tab});
  const auto text = [&](int id, const char* label, int page) { c.push_back({id, Control::Text, label, page}); };
  const auto button = [&](int id, const char* label, int page) { c.push_back({id, Control::Push_Button, label, page}); };
  const auto check = [&](int id, const char* label, int page) { c.push_back({id, Control::Check, label, page}); };
  const auto list = [&](int id, const char* label, int page) { c.push_back({id, Control::Drop_Down, label, page}); };
  const auto spin = [&](int id, const char* label, int page, int lo, int hi) {
    guikit::Control_Spec s{id, Control::Spin, label, page};
    s.minimum = lo;
    s.maximum = hi;
    c.push_back(s);
  };
  const auto swatch = [&](int id, int page) { c.push_back({id, Control::Label, "    ", page}); };
  // The control just declared goes on the row of the one before it.
  const auto beside = [&] { c.back().same_row = true; };
  // A text heading a row (or one column of a row): static, with an id of
  // its own above those of the pages' fields.
  int heading_id = 1900;
  // Takes a fresh id for each call, counting up from 1900, above the group ids 1890 to 1893. The
  // headings are never addressed afterwards, so their ids may shift when rows are added.
  const auto heading = [&](const std::string& text, int page, bool same_row = false) {
    c.push_back({heading_id++, Control::Label, text, page});
    c.back().same_row = same_row;
  };
  // A row: its heading, the swatch and the colour button.
  const auto colour_row = [&](const std::string& text, const Swatch& s, const char* button_text, int page) {
    // The heading starts the row and the next two controls join it. beside() marks the last
    // control in the list, so it has to follow directly after the control it is meant for.
    heading(text, page);
    swatch(s.swatch, page), beside();
    button(s.button, button_text, page), beside();
  };
  // Environment.
  text(Suite_Text, "Path Quorvane", Page_Environment);
  button(Suite_Button, "Search...", Page_Environment);
  beside();
  check(Save_Context_Box, "Always save context", Page_Environment);
  check(Internal_Box, "Use internal text editor", Page_Environment);
  for (const Program_Field& p : Programs) {
    text(p.text, p.label, Page_Environment);
    button(p.button, "Select...", Page_Environment);
    beside();
  }
  text(Prefix_Text, "Prefix command for invoking console programs", Page_Environment);
  // Graphic 2D: each row a swatch and its colour button, then the text's
  // position, font, style and size.
  colour_row("Background", Swatches_2D[0], "Color", Page_2D);
  colour_row("Foreground", Swatches_2D[1], "Color", Page_2D);
  text(Title_Single_Text, "Single", Page_2D);
  text(Title_Multi_Text, "Multi", Page_2D);
  // Pairs each text's name with its swatch and its ids. The legend has no colour of its own, so
  // its pointer is null and the loop below gives it a plain heading instead of a colour row.
  const struct {
    const char* name;
    const Swatch* colour;
    Text_Row row;
  } text_rows[] = {{"Title", &Swatches_2D[2], Title_Row},  {"Label X", &Swatches_2D[3], X_Row},
                   {"Label Y", &Swatches_2D[4], Y_Row},    {"Legend", nullptr, Legend_Row},
                   {"Scale X", &Swatches_2D[5], Scale_X_Row}, {"Scale Y", &Swatches_2D[6], Scale_Y_Row}};
  for (const auto& t : text_rows) {
    if (t.colour)
      colour_row(t.name, *t.colour, "Color", Page_2D);
    else
      heading(t.name, Page_2D);
    // The two scale rows are recognised by their position id. Their first list is labelled
    // "Format"; Fill_Preferences_Dialog puts no options into it and disables it.
    const bool format = t.row.position == Scale_X_Row.position || t.row.position == Scale_Y_Row.position;
    list(t.row.position, format ? "Format" : "", Page_2D), beside();
    list(t.row.font, "", Page_2D), beside();
    list(t.row.style, "", Page_2D), beside();
    spin(t.row.size, "", Page_2D, t.row.size_min, t.row.size_max), beside();
  }
  // Graphic 3D, 3D surface, quick view.
  text(Title_3D, "Title for graph multi file 3D", Page_3D);
  list(Type_3D, "Type", Page_3D);
  colour_row("Background", Swatches_3D[0], "Change", Page_3D);
  text(Title_Surface, "Title", Page_Surface);
  list(Type_Surface, "Type graph", Page_Surface);
  const char* surface_rows[] = {"Background", "Lattice", "Minimun Z", "Maximum Z"};
  for (int k = 0; k < 4; ++k) colour_row(surface_rows[k], Swatches_Surface[k], "Change", Page_Surface);
  colour_row("Background", Swatches_QuickView[0], "Color", Page_QuickView);
  colour_row("Foreground", Swatches_QuickView[1], "Color", Page_QuickView);
  // Profiles data: a row of the columns' headings, then one row a profile
  // style, headed by its number.
  heading("", Page_Profiles);
  // Ten headings match the ten controls of a profile row, counting the empty one above the row
  // numbers. The other empty ones stand over the two colour buttons and the match box, so a column
  // added to the rows needs a heading here.
  for (const char* h : {"Line colour", "", "Line style", "Pitch", "Marker colour", "", "Marker type", "Marker size", ""})
    heading(h, Page_Profiles, true);
  for (std::size_t k = 0; k < 12; ++k) {
    const Style_Row& r = Rows[k];
    heading(std::to_string(k + 1), Page_Profiles);
    swatch(r.line_swatch, Page_Profiles), beside();
    button(r.line_button, "C", Page_Profiles), beside();
    list(r.line_style, "", Page_Profiles), beside();
    list(r.pitch, "", Page_Profiles), beside();
    swatch(r.marker_swatch, Page_Profiles), beside();
    button(r.marker_button, "C", Page_Profiles), beside();
    list(r.marker_type, "", Page_Profiles), beside();
    spin(r.marker_size, "", Page_Profiles, 1, 30), beside();
    check(r.match, "Match", Page_Profiles), beside();
  }
  // This row has no swatches or marker size. Its controls act on the twelve profiles together,
  // through the All_ branches of the two event handlers.
  heading("All", Page_Profiles);
  button(All_Line_Colour, "Same color", Page_Profiles), beside();
  list(All_Line_Style, "", Page_Profiles), beside();
  list(All_Pitch, "", Page_Profiles), beside();
  button(All_Marker_Colour, "Same color", Page_Profiles), beside();
  list(All_Marker_Type, "", Page_Profiles), beside();
  // Profile PRF: the observed profile, the calculated and difference curves,
  // the reflections and the excluded regions.
  c.push_back({PRF_Group, Control::Group, "Yobs", Page_PRF});
  heading("Profile # :", PRF_Group);
  c.push_back({PRF_Number, Control::Label, "", PRF_Group}), beside();
  heading("Filename :", PRF_Group);
  c.push_back({PRF_Name, Control::Label, "", PRF_Group}), beside();
  colour_row("Ycalc", Swatches_PRF[0], "Color", Page_PRF);
  list(Ycalc_Line, "", Page_PRF), beside();
  list(Ycalc_Pitch, "", Page_PRF), beside();
  list(Ycalc_Marker, "", Page_PRF), beside();
  spin(Ycalc_Size, "", Page_PRF, 1, 30), beside();
  colour_row("Ydif", Swatches_PRF[1], "Color", Page_PRF);
  list(Ydiff_Line, "", Page_PRF), beside();
  list(Ydiff_Pitch, "", Page_PRF), beside();
  list(Ydiff_Marker, "", Page_PRF), beside();
  spin(Ydiff_Size, "", Page_PRF, 1, 30), beside();
  colour_row("Reflections", Swatches_PRF[2], "Color", Page_PRF);
  list(Refl_Pitch, "", Page_PRF), beside();
  check(Live_Box, "Enable Live mode  Reflexions", Page_PRF);
  check(Show_Excl_Box, "Show exclude regions", Page_PRF);
  // Carries no heading of its own and joins the row of the check box above it, so the excluded
  // regions' colour stands next to the box that shows them.
  swatch(Swatches_PRF[3].swatch, Page_PRF), beside();
  button(Swatches_PRF[3].button, "Color", Page_PRF), beside();
  check(Match_Fg_Box, "Match color with foreground", Page_PRF);
  check(Ignore_Sides_Box, "Ignore exclude region at sides", Page_PRF);
  c.push_back({Axe_Y_Group, Control::Group, "Axe Y", Page_PRF});
  check(Hide_Negative_Box, "Hide negative values", Axe_Y_Group);
  // Graph 2D contour.
  text(Title_Contour, "Title for graph multi file 2D contour", Page_Contour);
  list(Type_Contour, "Type graph", Page_Contour);
  c.push_back({Contour_Group, Control::Group, "Plot 2D contour", Page_Contour});
  const char* contour_rows[] = {"Background", "Foreground", "Minimun Z", "Maximum Z"};
  for (int k = 0; k < 4; ++k) colour_row(contour_rows[k], Swatches_Contour[k], "Change", Contour_Group);
  c.push_back({Fill_Group, Control::Group, "Type graph Fill Custom setting", Page_Contour});
  list(Granularity_List, "Granularity", Fill_Group);
  spin(Levels_Spin, "# Levels", Fill_Group, 3, 50);
  // The fill colours four to a row (the granularity's groups), each headed
  // by its number.
  for (int k = 0; k < 20; ++k) {
    // A heading starts a new row when k is a multiple of 4: k = 4, headed "5", opens the second
    // row. The rows thus match the groups that contour_groups enables or disables as a whole.
    heading(std::to_string(k + 1), Fill_Group, k % 4 != 0);
    swatch(Fill_Swatch0 + k, Fill_Group), beside();
    button(Fill_Button0 + k, "C", Fill_Group), beside();
  }
  button(Palette_A, "Palette A", Fill_Group);
  // Apply and the buttons after it name no page, so they stand outside the tab pages. Id 1 is
  // handled in Preferences_Button, whereas id 2 ends the loop in Show_Preferences and never gets
  // there.
  c.push_back({1, Control::Push_Button, "Apply"});
  c.push_back({2, Control::Push_Button, "Exit"});
  c.push_back({Save_Global, Control::Push_Button, "Save global preferences"});
  c.push_back({Save_Local, Control::Push_Button, "Save local pref."});
  c.push_back({Load_Local, Control::Push_Button, "Load local pref."});
  guikit::Define_Dialog(d);
}

void Fill_Preferences_Dialog(Plotter_State& st) {
  Plotter_Preferences& p = st.prefs;
  // Replaces the working copy, so choices made in the dialog but not applied are lost here. It has
  // to come first, as the helpers called below read edit().
  edit() = p;
  Plotter_Preferences& w = edit();
  guikit::Dialog_Select(Preferences_Dialog);
  // Environment.
  guikit::Put_Text(Suite_Text, p.suite_folder);
  guikit::Put_Check(Save_Context_Box, p.save_context);
  guikit::Put_Check(Internal_Box, p.internal_editor);
  for (const Program_Field& f : Programs) guikit::Put_Text(f.text, p.*(f.value));
  // 1233 and 1238 are the path and the button of the external text editor, which are of no use
  // while the internal one is selected.
  enable(1233, !p.internal_editor);
  enable(1238, !p.internal_editor);
  guikit::Put_Text(Prefix_Text, p.console_prefix);
  // Profiles data.
  for (std::size_t k = 0; k < 12; ++k) {
    fill_row(k);
    guikit::Put_Options(Rows[k].marker_type, Marker_Types, p.profile_styles[k].marker_type);
    guikit::Put_Integer(Rows[k].marker_size, p.profile_styles[k].marker_size);
  }
  // The three lists of the "All" row start on their neutral entry, since the twelve profiles may
  // differ and no single value would describe them.
  guikit::Put_Options(All_Line_Style, with_first("------", Row_Line_Styles), 1);
  guikit::Put_Options(All_Pitch, with_first("---", Pitches), 1);
  guikit::Put_Options(All_Marker_Type, with_first("--------", Marker_Types), 1);
  fill_prf_page(st);
  // Contour.
  p.contour_levels = std::clamp(p.contour_levels, 3, 50);
  w.contour_levels = p.contour_levels;
  // Limits the granularity to 4 to 20 and rounds it down to a multiple of 4: 10 becomes 8, 3
  // becomes 4 and 30 becomes 20. It must precede contour_groups and paint_pages, which count
  // groups from it. Only the copy is corrected, so st.prefs gets the new value at Apply.
  w.contour_granularity = std::clamp(w.contour_granularity, 4, 20) / 4 * 4;
  guikit::Put_Text(Title_Contour, p.contour_title);
  guikit::Put_Options(Type_Contour, Contour_Types, w.contour_type);
  guikit::Put_Options(Granularity_List, Granularities, granularity_groups());
  guikit::Put_Integer(Levels_Spin, p.contour_levels);
  contour_groups();
  // Graphic 2D.
  guikit::Put_Text(Title_Single_Text, p.title_single);
  guikit::Put_Text(Title_Multi_Text, p.title_multi);
  fill_text_row(Title_Row, &Text_Positions, p.title_text.position, p.title_text.font, p.title_text.style, p.title_text.size);
  fill_text_row(X_Row, &Text_Positions, p.label_x.position, p.label_x.font, p.label_x.style, p.label_x.size);
  fill_text_row(Y_Row, &Y_Positions, p.label_y.position, p.label_y.font, p.label_y.style, p.label_y.size);
  fill_text_row(Legend_Row, &Legend_Positions, p.legend.position, p.legend.font, p.legend.style, p.legend.size);
  fill_text_row(Scale_X_Row, nullptr, 0, p.scale_x.font, p.scale_x.style, p.scale_x.size);
  fill_text_row(Scale_Y_Row, nullptr, 0, p.scale_y.font, p.scale_y.style, p.scale_y.size);
  enable(Scale_X_Row.position, false);
  enable(Scale_Y_Row.position, false);
  // 3-D, surface.
  guikit::Put_Text(Title_3D, p.graph3d_title);
  enable(Type_3D, false);
  guikit::Put_Text(Title_Surface, p.surface_title);
  guikit::Put_Options(Type_Surface, Surface_Types, w.surface_type);
  paint_pages();
}

// Collects the settings from two sources: fields whose changes are not tracked are read from the
// dialog, and the rest come from the working copy. The dialog must therefore still be loaded. A
// new setting has to be added here as well as in the filling, or it will not reach st.prefs.
void Apply_Preferences(Plotter_State& st) {
  Plotter_Preferences& p = st.prefs;
  Plotter_Preferences& w = edit();
  guikit::Dialog_Select(Preferences_Dialog);
  for (std::size_t k = 0; k < 12; ++k) {
    // Starts from the tracked line settings and colours, then takes marker type and size from the
    // fields, because Preferences_Field_Changed does not record a change in a single row's marker
    // fields.
    Profile_Style s = w.profile_styles[k];
    s.marker_type = guikit::Get_Option(Rows[k].marker_type);
    s.marker_size = static_cast<int>(guikit::Get_Integer(Rows[k].marker_size));
    p.profile_styles[k] = s;
  }
  p.title_multi = guikit::Get_Text(Title_Multi_Text);
  p.title_single = guikit::Get_Text(Title_Single_Text);
  read_text_row(Title_Row, p.title_text, true);
  read_text_row(X_Row, p.label_x, true);
  read_text_row(Y_Row, p.label_y, true);
  read_text_row(Legend_Row, p.legend, true);
  read_text_row(Scale_X_Row, p.scale_x, false);
  read_text_row(Scale_Y_Row, p.scale_y, false);
  // The same accessor is applied to both objects, so each colour of the table is copied from the
  // working copy into st.prefs. This completes the text rows above, which were read without their
  // colours.
  for (const Swatch& s : Swatches_2D) *s.colour(p) = *s.colour(w);
  // Profile-file curves.
  for (auto [style, copy, marker, size] :
       {std::tuple{&p.ycalc_style, &w.ycalc_style, Ycalc_Marker, Ycalc_Size},
        std::tuple{&p.ydiff_style, &w.ydiff_style, Ydiff_Marker, Ydiff_Size}}) {
    style->marker_type = guikit::Get_Option(marker);
    style->marker_size = static_cast<int>(guikit::Get_Integer(size));
    style->line_style = copy->line_style;
    style->line_width = copy->line_width;
    style->colour = copy->colour;
  }
  p.reflections_width = w.reflections_width;
  p.reflections_colour = w.reflections_colour;
  p.live_reflections = w.live_reflections;
  p.show_excluded = guikit::Get_Check(Show_Excl_Box);
  p.excluded_colour = w.excluded_colour;
  p.excluded_match_foreground = guikit::Get_Check(Match_Fg_Box);
  p.ignore_excluded_sides = guikit::Get_Check(Ignore_Sides_Box);
  p.hide_negative = guikit::Get_Check(Hide_Negative_Box);
  p.qv_background = w.qv_background;
  p.qv_foreground = w.qv_foreground;
  p.graph3d_title = guikit::Get_Text(Title_3D);
  p.graph3d_background = w.graph3d_background;
  p.contour_title = guikit::Get_Text(Title_Contour);
  for (const Swatch& s : Swatches_Contour) *s.colour(p) = *s.colour(w);
  p.contour_type = w.contour_type;
  p.contour_granularity = w.contour_granularity;
  p.contour_fill_colours = w.contour_fill_colours;
  p.contour_levels = static_cast<int>(guikit::Get_Integer(Levels_Spin));
  p.surface_title = guikit::Get_Text(Title_Surface);
  for (const Swatch& s : Swatches_Surface) *s.colour(p) = *s.colour(w);
  p.surface_type = w.surface_type;
  p.suite_folder = guikit::Get_Text(Suite_Text);
  for (const Program_Field& f : Programs) p.*(f.value) = guikit::Get_Text(f.text);
  p.console_prefix = guikit::Get_Text(Prefix_Text);
  // An open quick view is redrawn before the main plot, using its home limits, so that the new
  // colours show at once.
  if (st.QuickView_Open) {
    const auto& h = st.QuickView_Home_Limits;
    QuickView_Draw(st, h[0], h[1], h[2], h[3]);
  }
  // In Detector_Contour mode the preferences are stored but the plot is not prepared or drawn
  // again here. In the other modes Prepare_Contour_Data runs first, so that Plot_by_Mode draws
  // with data made from the new settings.
  if (st.Plot_Mode != Plot_Mode::Detector_Contour) {
    Prepare_Contour_Data(st);
    Plot_by_Mode(st);
  }
}

// Tries the possible owners of the button in turn and returns at the first match. An id that
// belongs to none of them has no effect.
void Preferences_Button(Plotter_State& st, int button) {
  Plotter_Preferences& w = edit();
  guikit::Dialog_Select(Preferences_Dialog);
  if (button == 1) {
    Apply_Preferences(st);
    return;
  }
  if (button == Save_Global || button == Save_Local) {
    int status = 0;
    std::string message;
    // Writes st.prefs and not the working copy, so colours and styles picked but not yet applied
    // are not in the file. Both buttons take this path and differ in the word passed.
    Write_Preferences_File(st.config, st.prefs, button == Save_Global ? "global" : "local", status, message);
    if (status != 0) orbelin::messages::Error_Message_Box("Trouble saving preferences! Check file!\r" + message);
    return;
  }
  if (button == Load_Local) {
    const std::string path =
        (guikit::Current_Folder() + st.config.dir_sep + st.config.prefs_file).substr(0, 180);
    // A missing file is reported before anything is read, so the current preferences and the open
    // dialog stay as they are.
    if (!guikit::File_Exists(path)) {
      guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                          "ERROR: Local preferences file not found", "Loading preferences file");
      return;
    }
    int status = 0;
    std::string message;
    // The file is read straight into st.prefs. After a failed read the plot defaults are set
    // there, so the dialog and the plot do not go on with a partly read result.
    Read_Preferences_File(path, st.prefs, status, message);
    if (status != 0) {
      guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                          "ERROR: Reading local preferences file.\r" + std::string(Trim_Right(message)) +
                              "The preferences default will be restore",
                          "Loading preferences file");
      Set_Default_Plot_Preferences(st.prefs);
    }
    // Runs after a good and a failed read alike: the fields and the working copy must be rebuilt
    // from st.prefs, or the next Apply would write the earlier choices back over what was loaded.
    Fill_Preferences_Dialog(st);
    Plot_by_Mode(st);
    return;
  }
  // Page 118: the folder and the programs.
  if (button == Suite_Button) {
    const auto folder = guikit::Select_Folder("Select Quorvane Directory", st.prefs.suite_folder.substr(0, 180));
    // A cancelled selection gives no folder and changes nothing. A chosen one is limited to 512
    // characters and takes effect without Apply.
    if (folder) set_environment(st, &Plotter_Preferences::suite_folder, folder->substr(0, 512), Suite_Text);
    return;
  }
  for (const Program_Field& f : Programs)
    if (f.button == button) {
      guikit::File_Request r;
      r.title = f.title;
      r.filter = f.text == 1563 ? "Input executable Quorvane File |*.exe|" : "Programs files|*.exe;*|";
      r.initial = (st.prefs.*(f.value)).substr(0, 180);
      const guikit::File_Choice choice = guikit::Select_File(r);
      if (choice.ok)
        set_environment(st, f.value, choice.path.substr(0, f.text == 1563 ? 30 : 200), f.text);
      return;
    }
  // Colours.
  if (button == 1060 || button == 1059) {
    // The foreground button has to be caught before the general search below, which would also
    // find it and return without the step that follows.
    colour_button(Swatches_2D, button);
    // While Match_Fg_Box is checked the excluded regions follow the foreground, so their colour is
    // copied again and their page repainted. After a cancelled selection this copies the unchanged
    // colour.
    if (button == 1060 && guikit::Get_Check(Match_Fg_Box)) {
      w.excluded_colour = w.graph2d_foreground;
      paint_all(Swatches_PRF);
    }
    return;
  }
  // The calls are joined by ||, so the search ends at the table that owns the button and at most
  // one colour selection opens.
  if (colour_button(Swatches_2D, button) || colour_button(Swatches_3D, button) ||
      colour_button(Swatches_Surface, button) || colour_button(Swatches_QuickView, button) ||
      colour_button(Swatches_PRF, button) || colour_button(Swatches_Contour, button))
    return;
  for (std::size_t k = 0; k < 12; ++k) {
    Profile_Style& s = w.profile_styles[k];
    if (button == Rows[k].line_button) {
      // A matched profile's marker takes the new line colour, which keeps the two equal. When the
      // selection is cancelled the second test is not reached.
      if (choose_colour(&s.line_colour) && s.match_colour) s.marker_colour = s.line_colour;
      paint_profiles();
      return;
    }
    if (button == Rows[k].marker_button) {
      if (choose_colour(&s.marker_colour)) paint_profiles();
      return;
    }
  }
  if (button == All_Line_Colour || button == All_Marker_Colour) {
    const bool lines = button == All_Line_Colour;
    // The selection opens on the first profile's colour and works on a local variable, so
    // cancelling leaves the twelve profiles unchanged.
    int colour = lines ? w.profile_styles[0].line_colour : w.profile_styles[0].marker_colour;
    if (choose_colour(&colour))
      for (Profile_Style& s : w.profile_styles) {
        // Setting the lines also moves the markers of matched profiles. Setting the markers skips
        // matched profiles, since a different marker colour would break the match their box still
        // shows.
        if (lines) {
          s.line_colour = colour;
          if (s.match_colour) s.marker_colour = colour;
        } else if (!s.match_colour) {
          s.marker_colour = colour;
        }
      }
    paint_profiles();
    return;
  }
  for (int k = 0; k < 20; ++k)
    if (button == Fill_Button0 + k) {
      if (choose_colour(&w.contour_fill_colours[static_cast<std::size_t>(k)])) paint_contour();
      return;
    }
  if (button == Palette_A) {
    const std::vector<int> colours = palette_a(w.contour_granularity);
    // Overwrites as many entries as the granularity has: with 8, entries 0 to 7 are replaced and 8
    // to 19 keep their colours.
    std::copy(colours.begin(), colours.end(), w.contour_fill_colours.begin());
    paint_contour();
  }
}

// Records a changed list or box in the working copy and updates the fields that depend on it.
// Fields without a branch, such as texts and sizes, fall through to the default and are read at
// Apply.
void Preferences_Field_Changed(Plotter_State& st, int field) {
  Plotter_Preferences& w = edit();
  guikit::Dialog_Select(Preferences_Dialog);
  // Read once for the list branches below; the check box branches ignore it and call Get_Check
  // instead.
  const int position = guikit::Get_Option(field);
  if (field == Save_Context_Box) {
    // This box and the next go into st.prefs at once as well as into the copy. Apply_Preferences
    // does not handle them, so this is where they take effect.
    st.prefs.save_context = w.save_context = guikit::Get_Check(field);
    return;
  }
  if (field == Internal_Box) {
    st.prefs.internal_editor = w.internal_editor = guikit::Get_Check(field);
    enable(1233, !st.prefs.internal_editor);
    enable(1238, !st.prefs.internal_editor);
    return;
  }
  for (std::size_t k = 0; k < 12; ++k) {
    const Style_Row& r = Rows[k];
    Profile_Style& s = w.profile_styles[k];
    if (field == r.line_style) {
      // Reverses the offset used in fill_row: position 1 gives -1, no line, and position 2 gives
      // 0, solid. The pitch list is disabled for position 1.
      s.line_style = position - 2;
      enable(r.pitch, position != 1);
      return;
    }
    if (field == r.pitch) {
      s.line_width = position;
      return;
    }
    if (field == r.match) {
      s.match_colour = guikit::Get_Check(field);
      enable(r.marker_button, !s.match_colour);
      // Checking the box overwrites the marker colour with the line colour. Unchecking does not
      // bring the earlier one back; it only makes the marker button available again.
      if (s.match_colour) s.marker_colour = s.line_colour;
      paint_profiles();
      return;
    }
  }
  // Position 1 is the neutral entry and must change nothing, hence the test for 2 or more. Should
  // setting the list back to 1 below bring another event, it ends at the default of the switch.
  if (field == All_Line_Style && position >= 2) {
    for (std::size_t k = 0; k < 12; ++k) {
      // The neutral entry shifts the list by one more: position 2 is "-None-" and gives 2 - 3 =
      // -1, position 3 is "Solid" and gives 0. The rows' own lists lack that entry, so they are
      // set to position - 1.
      w.profile_styles[k].line_style = position - 3;
      guikit::Put_Options(Rows[k].line_style, Row_Line_Styles, position - 1);
      enable(Rows[k].pitch, position != 2);
    }
    enable(All_Pitch, position != 2);
    guikit::Put_Option(All_Line_Style, 1);
    return;
  }
  if (field == All_Pitch && position >= 2) {
    for (std::size_t k = 0; k < 12; ++k) {
      // Widths count from 1, so only the neutral entry is taken off: position 4 reads "3" and
      // gives width 3.
      w.profile_styles[k].line_width = position - 1;
      guikit::Put_Options(Rows[k].pitch, Pitches, position - 1);
    }
    guikit::Put_Option(All_Pitch, 1);
    return;
  }
  if (field == All_Marker_Type && position >= 2) {
    for (std::size_t k = 0; k < 12; ++k) {
      w.profile_styles[k].marker_type = position - 1;
      // Setting the twelve lists is what counts here, because Apply_Preferences reads the marker
      // types from these fields and replaces the values in the copy.
      guikit::Put_Options(Rows[k].marker_type, Marker_Types, position - 1);
    }
    guikit::Put_Option(All_Marker_Type, 1);
    return;
  }
  switch (field) {
    case Ycalc_Line: w.ycalc_style.line_style = position - 1; return;
    case Ydiff_Line: w.ydiff_style.line_style = position - 1; return;
    case Ycalc_Pitch: w.ycalc_style.line_width = position; return;
    case Ydiff_Pitch: w.ydiff_style.line_width = position; return;
    case Refl_Pitch: w.reflections_width = position; return;
    case Live_Box: w.live_reflections = guikit::Get_Check(field); return;
    case Match_Fg_Box:
      if (guikit::Get_Check(field)) {
        enable(1398, false);
        // Copies the colour now, and Preferences_Button copies it again when the foreground
        // changes. Unchecking keeps the copied colour and just enables the button, so the user
        // goes on from there.
        w.excluded_colour = w.graph2d_foreground;
        paint_all(Swatches_PRF);
      } else {
        enable(1398, true);
      }
      return;
    case Type_Surface:
      w.surface_type = position;
      paint_all(Swatches_Surface);
      return;
    case Type_Contour: w.contour_type = position; return;
    case Granularity_List:
      // Position 3 gives 12. Buttons and swatches are then brought in line with the new number of
      // groups; the colours beyond it are kept.
      w.contour_granularity = 4 * position;
      contour_groups();
      paint_contour();
      return;
    default: return;
  }
}

// Picks the page that suits the current plot, with the environment page when no mode matches. An
// open quick view overrides the choice made from the mode.
int Preferences_Start_Page(const Plotter_State& st) {
  const Plot_Mode mode = st.Plot_Mode;
  int page = Page_Environment;
  if (mode == Plot_Mode::Single || mode == Plot_Mode::Multi)
    page = st.PRF_Loaded ? Page_PRF : Page_2D;
  else if (mode == Plot_Mode::Graph2D_Contour || mode == Plot_Mode::Detector_Contour)
    page = Page_Contour;
  else if (mode == Plot_Mode::Graph3D)
    page = Page_3D;
  else if (mode == Plot_Mode::Graph3D_Surface)
    page = Page_Surface;
  return st.QuickView_Open ? Page_QuickView : page;
}

// Runs the dialog from loading to unloading with its own event loop, and returns when the user
// leaves. Leaving does not apply anything: unapplied choices remain in the working copy and are
// overwritten at the next fill.
void Show_Preferences(Plotter_State& st, int parent) {
  guikit::Dialog_Load(Preferences_Dialog, parent);
  Fill_Preferences_Dialog(st);
  guikit::Dialog_Select(Preferences_Dialog);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  const Plot_Mode mode = st.Plot_Mode;
  // In the contour and 3D modes the two profile pages are disabled. Preferences_Start_Page does
  // not choose either of them in these modes, so the dialog does not open on a disabled page.
  if (mode == Plot_Mode::Graph2D_Contour || mode == Plot_Mode::Detector_Contour || mode == Plot_Mode::Graph3D ||
      mode == Plot_Mode::Graph3D_Surface) {
    guikit::Tab_State(Tab, Page_Profiles, Field_State::Disabled);
    guikit::Tab_State(Tab, Page_PRF, Field_State::Disabled);
  }
  guikit::Put_Tab(Tab, Preferences_Start_Page(st));
  // Field change events are requested after the first fill and switched off again after the loop.
  // Both ways out are breaks, so that cleanup and the unloading run in either case.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    st.Event_Message = e;
    // Selected anew for each event, because the handlers also draw plots and the field calls that
    // follow must address this dialog.
    guikit::Dialog_Select(Preferences_Dialog);
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    // Tested before the check of the window, so an expose event is answered whichever window it
    // names: the swatches are painted again and the plot is refreshed.
    if (e.kind == guikit::Event_Kind::Expose) {
      paint_pages();
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Preferences_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Push_Button) {
      // Exit is caught here, before Preferences_Button, and leaves without storing anything. Other
      // button ids are passed on.
      if (e.values[0] == 2) break;
      Preferences_Button(st, e.values[0]);
    } else if (e.kind == guikit::Event_Kind::Field_Changed && e.values[0] == e.values[1]) {
      Preferences_Field_Changed(st, e.values[0]);
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Preferences_Dialog);
}

}  // namespace plotter
