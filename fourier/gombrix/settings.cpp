/*
 * Sets up a session and keeps its lasting preferences in a text file. Start_Up opens the window,
 * puts default colours in the palette and default styles in g.settings, and then lets a settings
 * file override them, so the defaults must come first. Reader and writer share one line order: two
 * colours, the level mode, 20 level lines, then the browser on Unix. Palette changes go straight
 * to guikit, while the values behind them stay in g.settings. Drawing helpers here work in units
 * from 0 to 1 across the window, which must already be open.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/settings.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fourier/gombrix/main_menu.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim_Right;

// Minimum width of the browser value when saved; it does not limit what is read.
constexpr std::size_t Line_Length = 150;

const std::array<std::array<int, 3>, Max_Levels> Colour_Set_1{{
    {128, 255, 255}, {55, 255, 255}, {0, 255, 255},  {181, 218, 255}, {77, 166, 255},
    {6, 131, 255},   {153, 153, 255}, {94, 94, 255}, {0, 0, 249},     {0, 0, 170},
    {231, 81, 16},   {241, 107, 50}, {255, 128, 0},  {255, 152, 49},  {230, 169, 9},
    {247, 189, 36},  {249, 205, 89}, {206, 191, 2},  {251, 232, 2},   {254, 240, 73},
}};
const std::array<std::array<int, 3>, Max_Levels> Colour_Set_2{{
    {68, 120, 57},  {73, 150, 57},  {76, 186, 54},  {44, 252, 3},   {166, 163, 72},
    {199, 194, 55}, {224, 218, 33}, {250, 242, 0},  {120, 48, 6},   {158, 67, 14},
    {214, 91, 19},  {250, 144, 82}, {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
    {242, 3, 255},  {31, 95, 115},  {37, 132, 161}, {18, 161, 204}, {3, 204, 255},
}};

void Put_Level_Colours(const std::array<std::array<int, 3>, Max_Levels>& set) {
  for (int k = 0; k < Max_Levels; ++k)
    guikit::Set_Palette(Palette_First_Level + k,
                        guikit::Rgb(set[static_cast<std::size_t>(k)][0], set[static_cast<std::size_t>(k)][1],
                                    set[static_cast<std::size_t>(k)][2]));
}

// Anything but exactly "WIND" counts as Unix, an empty os_kind included.
bool Unix(const Gombrix& g) { return g.settings.os_kind != "WIND"; }

// The separator is put in without looking at the end of the folder, so a folder that already ends
// in one gets two.
std::string Join(const Gombrix& g, std::string_view folder, std::string_view name) {
  return std::string(folder) + g.settings.dir_sep + std::string(name);
}

// A whole line: a folder or program path is kept however long it is.
bool Next_Line(std::istream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  return true;
}

// A line that is neither a comment ("!" first) nor blank.  The writer's own
// number lines begin with blanks, so leading blanks do not make a line blank.
bool Data_Line(const std::string& line) {
  // The "!" counts only in the first column: "  !x" is taken as data.
  return !line.empty() && line[0] != '!' && line.find_first_not_of(" \t") != std::string::npos;
}

// The numbers of a line in free format; absent ones are 0.
struct Numbers {
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
};
// Callers index ints without looking at count, so the tail is zeroed here. A colour line " 255"
// gives count 1, ints[0] = 255 and ints[1] = 0, which makes the foreground 0. The max guards the
// index against a negative count.
Numbers Numbers_Of(const std::string& line) {
  Numbers n;
  orbelin::text::GETNUM(line, n.reals, n.ints, n.count);
  for (int i = std::max(n.count, 0); i < 10; ++i) n.ints[static_cast<std::size_t>(i)] = 0;
  return n;
}

// Arguments the format does not use are ignored, so one helper serves one to three numbers. The
// longest format here, "%20d%20d", fills 40 of the 64 characters; longer text would be cut, not
// overrun.
std::string Fixed(const char* format, int a, int b = 0, int c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

// Any number other than 2 gives set 1. The reference is to a constant table and stays valid for
// the whole run.
const std::array<std::array<int, 3>, Max_Levels>& Level_Colour_Set(int set) {
  return set == 2 ? Colour_Set_2 : Colour_Set_1;
}

void Put_Depth_Shades() {
  // From a light gold at the front (entry 83) to a dark brown at the back
  // (entry 95): the depth of the isosurface reads as its shading.
  for (int k = 0; k <= Palette_Shade_Far - Palette_Shade_Near; ++k) {
    // t runs from 0 at the front to 1 at the back, both ends included. For entry 89, k = 6 and t =
    // 0.5: red is 255 - 92.5 = 162.5, rounded to 163, green 135 and blue 79.
    const double t = static_cast<double>(k) / (Palette_Shade_Far - Palette_Shade_Near);
    auto mix = [t](int front, int back) { return static_cast<int>(std::lround(front + t * (back - front))); };
    guikit::Set_Palette(Palette_Shade_Near + k, guikit::Rgb(mix(255, 70), mix(236, 34), mix(150, 8)));
  }
}

void Start_Up(Gombrix& g) {
  Define_Main_Menu();
  guikit::Window_Spec spec = Main_Window_Spec();
  guikit::Open_Main_Window(spec);
  for (int id : {Popup_Edit, Popup_Calculations, Cmd_Plot, Cmd_Save, Cmd_Run, Cmd_Output})
    guikit::Menu_Set_Enabled(id, false);
  // A clock set in g replaces the system's, which gives tests a fixed date.
  const orbelin::text::Clock_Reading now = g.clock ? g.clock() : orbelin::text::Read_Clock();
  char date[40];
  // Day and month are padded with blanks, not zeros: 5 March 2014 shows as "Date:  5- 3-2014".
  std::snprintf(date, sizeof date, "Date: %2d-%2d-%4d", now.day, now.month, now.year);
  guikit::Status_Bar_Text(guikit::Main_Window, 3, date);

  Put_Level_Colours(Colour_Set_1);
  Put_Depth_Shades();
  // Set before the file is read, because a file without a valid mode line leaves the mode as it
  // stands.
  g.settings.level_colour_mode = 1;
  // The first number is the palette entry, 197 for level 1 up to 216 for level 20. Reading a
  // settings file replaces just the other two.
  for (int k = 0; k < Max_Levels; ++k) g.settings.level_line[static_cast<std::size_t>(k)] = {196 + k + 1, 0, 1};

  const std::string suite = Adjust_Left(guikit::Environment("QUORVANE"));
  const std::string path = Settings_File_Name(g, "QUORVANE", false);
  g.settings.suite_folder = std::string(Trim_Right(suite));
  g.settings.settings_file = path;
  if (guikit::File_Exists(path)) Read_Settings_File(g, path);
  Reset_View_State(g);
}

std::string Settings_File_Name(Gombrix& g, std::string_view variable, bool make_folder) {
  return guikit::Settings_File_Path(Unix(g), Adjust_Left(guikit::Environment(variable)), "gombrix.set",
                                    g.settings.dir_sep, make_folder);
}

// The path is remembered even when no file exists there; the settings then stay as they are.
void Load_Settings_File(Gombrix& g, std::string_view variable) {
  const std::string path = Settings_File_Name(g, variable, false);
  g.settings.settings_file = path;
  if (guikit::File_Exists(path)) Read_Settings_File(g, path);
}

// Sections are read in file order, and `more` turns false at the end of the file, so a short file
// skips the later sections and keeps their old values. A file that cannot be opened changes
// nothing, the palette included.
void Read_Settings_File(Gombrix& g, const std::string& path) {
  Program_Settings& s = g.settings;
  orbelin::text::Text_Input in(path);
  if (!in) return;
  std::string line;
  bool more = true;
  // The colours.
  while ((more = Next_Line(in, line)))
    if (Data_Line(line)) {
      const Numbers n = Numbers_Of(line);
      s.background_rgb = n.ints[0];
      s.foreground_rgb = n.ints[1];
      break;
    }
  // The level mode: a line of exactly one number.
  if (more)
    while ((more = Next_Line(in, line)))
      if (Data_Line(line)) {
        const Numbers n = Numbers_Of(line);
        // A line such as "2 7" leaves the mode alone but is still used up, so the level lines
        // start right after it.
        if (n.count == 1) s.level_colour_mode = n.ints[0];
        break;
      }
  // The 20 level lines, read as they come.
  if (more && s.level_colour_mode >= 1 && s.level_colour_mode <= 3)
    for (int k = 0; k < Max_Levels; ++k) {
      // Data_Line is not asked here: a comment or blank line takes the place of a level, and one
      // without numbers sets that level's styles to 0.
      if (!(more = Next_Line(in, line))) break;
      const Numbers n = Numbers_Of(line);
      auto& style = s.level_line[static_cast<std::size_t>(k)];
      if (s.level_colour_mode == 3) {
        const int rgb = n.ints[0];
        // Red is in the low byte, as guikit::Rgb packs it: 16711680 is 255 * 65536 and gives {0,
        // 0, 255}.
        s.level_rgb[static_cast<std::size_t>(k)] = {rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255};
        style[1] = n.ints[1];
        style[2] = n.ints[2];
      } else {
        style[1] = n.ints[0];
        style[2] = n.ints[1];
      }
    }
  if (more && Unix(g))
    while (Next_Line(in, line))
      if (Data_Line(line) && Adjust_Left(line).compare(0, 4, "Brow") == 0) {
        // The value starts after the first "=", so a path may itself contain one. Trimming the
        // right end removes the padding added on saving.
        const auto eq = line.find('=');
        s.browser = eq == std::string::npos ? std::string() : Adjust_Left(line.substr(eq + 1));
        s.browser = std::string(Trim_Right(s.browser));
        break;
      }
  // Runs even if the file held no colour line, with whatever colours the settings have at that
  // point.
  guikit::Set_Palette(Palette_Background, s.background_rgb);
  guikit::Set_Palette(Palette_Foreground, s.foreground_rgb);
  // Mode 1 puts no colours and relies on set 1 being in the palette already, as Start_Up leaves
  // it.
  if (s.level_colour_mode == 2) Put_Level_Colours(Colour_Set_2);
  if (s.level_colour_mode == 3) Put_Level_Colours(s.level_rgb);
}

void Save_Settings_File(Gombrix& g, std::string_view variable) {
  Program_Settings& s = g.settings;
  s.settings_file = Settings_File_Name(g, variable, true);
  // The file is replaced only once the new text is whole on disk.
  std::ostringstream out;
  // Headings begin with "!" so that the reader skips them. None may stand between the mode and the
  // level lines, where it would be read as level 1.
  out << "!---- Background /Foreground ----!\n"
      << Fixed("%20d%20d", s.background_rgb, s.foreground_rgb) << "\n"
      << "!---- Levels ----!\n"
      << Fixed("%3d", s.level_colour_mode) << "\n";
  if (s.level_colour_mode >= 1 && s.level_colour_mode <= 3)
    for (int k = 0; k < Max_Levels; ++k) {
      const auto& style = s.level_line[static_cast<std::size_t>(k)];
      if (s.level_colour_mode == 3) {
        const auto& c = s.level_rgb[static_cast<std::size_t>(k)];
        // In mode 3 the packed colour comes before the two style numbers; in the other modes the
        // line has the styles alone. The reader chooses the layout by the mode it has just read.
        out << Fixed("%15d", guikit::Rgb(c[0], c[1], c[2])) << Fixed("%5d%5d", style[1], style[2]) << "\n";
      } else {
        out << Fixed("%5d%5d", style[1], style[2]) << "\n";
      }
    }
  if (Unix(g)) {
    // At least 150 columns; a longer path is written whole.
    std::string browser = s.browser;
    // "firefox" gets 143 blanks after it to reach 150.
    if (browser.size() < Line_Length) browser.resize(Line_Length, ' ');
    out << "!---- Browser for Linux version ----!\n  Browser = " << browser << "\n \n";
  }
  guikit::Write_Settings_File(s.settings_file, out.str());
}

void Last_Folder_File(Gombrix& g, std::string_view mode) {
  const std::string m = Adjust_Left(mode);
  // Only the first non-blank letter matters, in either case: " Write" writes, an empty mode reads.
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  const char letter = m.empty() ? 'r' : static_cast<char>(std::tolower(static_cast<unsigned char>(m[0])));
  std::string last, toolbar;
  if (Unix(g)) {
    const std::string home = guikit::Environment("HOME");
    last = Join(g, home, ".gombrix_dir");
    toolbar = guikit::Settings_File_Path(true, "", "zvq.set", g.settings.dir_sep, false);
  } else {
    // On Windows the first of the two variables with a value names the folder; with neither,
    // nothing is read or written.
    std::string base(Trim_Right(Adjust_Left(guikit::Environment("QUORVANE"))));
    if (base.empty()) base = std::string(Trim_Right(Adjust_Left(guikit::Environment("GOMBRIX"))));
    if (base.empty()) return;
    last = Join(g, base, "gombrix.dir");
    toolbar = Join(g, base, "zvq.set");
  }
  if (letter == 'w') {
    guikit::Write_Last_Folder(last, guikit::Current_Folder());
    return;
  }
  std::string line;
  // Once the toolbar file exists it alone decides: the last-folder file is not tried, even when no
  // LastD line has a value.
  if (guikit::File_Exists(toolbar)) {
    orbelin::text::Text_Input in(toolbar);
    while (Next_Line(in, line)) {
      if (line.find("LastD") == std::string::npos) continue;
      const std::string folder = guikit::Settings_Value(line);
      // A blank value does not end the search; the first LastD line with a folder does.
      if (folder.empty()) continue;
      guikit::Change_Folder(folder);
      break;
    }
    return;
  }
  if (guikit::File_Exists(last)) {
    const std::string folder = guikit::Read_Last_Folder(last);
    if (!folder.empty()) guikit::Change_Folder(folder);
  }
}

// The About box, declared once.
void Declare_About_Dialog() {
  // The description stays registered with guikit, so later calls find it and add nothing. The date
  // and version labels are left empty here and filled by field number when the box is shown.
  if (!guikit::Dialog_Description(Dialog_About)) {
    guikit::Dialog_Spec spec{Dialog_About, Program_Title, 0, 0, {}};
    spec.controls.push_back({.id = 1001, .kind = guikit::Control::Label, .label = "A graphical tool for Fourier Maps"});
    spec.controls.push_back({.id = 1002, .kind = guikit::Control::Label, .label = "(X-ray & Neutron Data)"});
    spec.controls.push_back({.id = Field_About_Date, .kind = guikit::Control::Label});
    spec.controls.push_back({.id = Field_About_Version, .kind = guikit::Control::Label});
    spec.controls.push_back({.id = 1, .kind = guikit::Control::Push_Button, .label = "OK"});
    guikit::Define_Dialog(spec);
  }
}

void Show_About_Box(Gombrix&) {
  Declare_About_Dialog();
  guikit::Show_About_Box(Dialog_About, {{Field_About_Date, Program_Date}, {Field_About_Version, Program_Version}});
}

void Show_Help_File(Gombrix& g) {
  if (g.settings.suite_folder.empty()) return;
  Open_Help(g);
}

void Draw_Title_Screen(Gombrix&) {
  guikit::Select_Target(guikit::Main_Window);
  // The title screen is white whatever the plot's background is.
  guikit::Set_Background(guikit::White);
  // Also sets the 0 to 1 units in which the text positions below are given.
  Clear_Graphics_Area();
  guikit::Set_Justify(guikit::Justify::Centre);
  guikit::Set_Font("103", guikit::Font_Style::Bold_Italic, 0.04, 0.1);
  guikit::Set_Colour(guikit::Blue);
  guikit::Draw_Text(0.5, 0.6, std::string("GOmbrix Program ") + Program_Version);
  guikit::Set_Font("103", guikit::Font_Style::Italic, 0.018, 0.05);
  guikit::Draw_Text(0.5, 0.5, "A graphical tool for Fourier Maps");
  guikit::Draw_Text(0.5, 0.45, "(X-ray & Neutron Data)");
  guikit::Set_Font("101", guikit::Font_Style::Normal, 0.013333, 0.04);
  guikit::Set_Colour(guikit::Black);
}

// Puts back the starting view, including the oblique flags kept in g.map, and wipes the drawing
// area. Layers and the section axis count from 1. Colours and line styles in g.settings are not
// touched.
void Reset_View_State(Gombrix& g) {
  Contour_View& v = g.view;
  v.view_mode = 1;
  v.layer_sum = v.legends = v.pointer = v.atoms_shown = v.peaks_shown = v.plane_mode = false;
  v.user_colours_set = false;
  v.iso_box_set = v.enl_loaded = false;
  v.plane_texts = {};
  g.map.oblique = {};
  v.user_range = v.sigma_levels = false;
  v.sum_count = 1;
  v.section_axis = 1;
  v.layer_x = v.layer_y = v.layer_z = 1;
  v.level_count = Max_Levels;
  v.iso_sigma = 1.5f;
  v.view_angles = {-90.0f, 22.5f};
  Clear_Graphics_Area();
}

// Area and units are both reset, so a plot's own window or scale does not carry over into what is
// drawn next.
void Clear_Graphics_Area() {
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Clear_Area();
}

namespace {
// The position in this list is the index into g.menu_states, so saving and restoring must share
// it, and menu_states needs room for each item.
constexpr std::array<int, 5> Kept_Menu_Items{Popup_Edit, Cmd_Plot, Cmd_Save, Cmd_Print, Cmd_Run};
}

// There is one set of saved states: a second save before a restore overwrites the first.
void Save_Menu_States(Gombrix& g) {
  for (std::size_t i = 0; i < Kept_Menu_Items.size(); ++i) g.menu_states[i] = guikit::Menu_Enabled(Kept_Menu_Items[i]);
}

// Needs an earlier Save_Menu_States; items outside the list keep their present state.
void Restore_Menu_States(Gombrix& g) {
  for (std::size_t i = 0; i < Kept_Menu_Items.size(); ++i) guikit::Menu_Set_Enabled(Kept_Menu_Items[i], g.menu_states[i]);
}

}  // namespace fourier::gombrix
