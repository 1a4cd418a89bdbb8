/*
 * Runs a child window that loads tabulated curves from a file and draws them as lines, scatter,
 * histogram, polar plot or pie. The event loop passes menu commands to the handlers of one command
 * table, which act on the loop's Generic_Window. Reading fills the Generic_Graphics_State and
 * drawing takes the curves from it alone, so repainting, printing and exporting need no second
 * look at the file. The point tables x, y and e are flat, with max_points slots for each curve,
 * and must be sized before they are filled.
 */
#include "plotter/generic_graphics.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/commands.h"
#include "plotter/graph2d.h"
#include "plotter/preferences_dialog.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

using namespace generic_cmd;

const std::vector<int> Generic_Toolbar_Ids = {Open, Close, Reload, 0, Print, 0, Exit};
constexpr std::pair<int, const char*> Generic_Toolbar_Tips[] = {{Open, "Open a generic graphics file"},
                                                                {Close, "Close a generic graphics file"},
                                                                {Print, "Print the plot"},
                                                                {Exit, "Exit from generic graphics mode"}};

// The result 1 is the readers' failure status, so a reader can show its message and give up in one
// return statement.
int fail(const char* message) {
  Error_Message_Box(message);
  return 1;
}

// The number after a keyword between two lines (0-based, inclusive); false
// unless exactly one number is there.
bool key_number(const std::vector<std::string>& lines, int from, int to, const char* key, int& value) {
  std::array<float, 16> reals{};
  std::array<int, 16> integers{};
  int n = 0, start = from;
  std::string rest;
  orbelin::text::Find_Key_Numbers_Text(lines, start, to, key, rest, reals, integers, n);
  // On failure value is left as it was, so callers set it beforehand.
  if (n != 1) return false;
  value = integers[0];
  return true;
}

std::string key_text(const std::vector<std::string>& lines, int from, int to, const char* key) {
  int start = from;
  std::string rest;
  orbelin::text::Find_Key_Text(lines, start, to, key, rest);
  return rest;
}

// The window handle survives because Close empties the state while the window stays open, and the
// next draw still has to select it.
void reset(Generic_Graphics_State& g) {
  const int window = g.window;
  g = Generic_Graphics_State{};
  g.window = window;
}

void banner(const Plotter_State& st) {
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(guikit::White);
  guikit::Clear_Area();
  guikit::Set_Colour(guikit::Blue);
  guikit::Set_Justify(guikit::Justify::Centre);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.05, 0.07);
  guikit::Draw_Text(0.5, 0.6, st.config.program_title);
  guikit::Set_Font("Courier", guikit::Font_Style::Italic, 0.02, 0.04);
  guikit::Draw_Text(0.5, 0.5, "Generic Graphics Mode");
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.015, 0.03);
  guikit::Draw_Text(0.5, 0.2, std::string(Trim(st.config.version_text)) + "  " +
                                  std::string(Trim(st.config.version_date)));
  // The setting outlives this call, and the legend's texts are placed by their left edge without
  // setting it themselves.
  guikit::Set_Justify(guikit::Justify::Left);
}

// Selects the window as the target before drawing. Print and export call Redraw_Generic_Plot
// directly instead, since selecting the window there would take the drawing away from the
// hardcopy.
void draw(const Plotter_State& st, const Generic_Graphics_State& g) {
  guikit::Select_Target(g.window);
  if (g.curves < 1)
    banner(st);
  else
    Redraw_Generic_Plot(st, g);
}

std::vector<double> column(const Generic_Graphics_State& g, const std::vector<float>& v, int c, int n) {
  std::vector<double> out;
  for (int p = 0; p < n; ++p) out.push_back(g.at(v, c, p));
  return out;
}

// One legend flag on any curve brings up the box with all the names. The box is as many units high
// as there are names, so two names sit at y = 1.5 and 0.5, the first on top. Colours repeat after
// 12 entries, in step with the curves and pie slices.
void legend_box(const Plotter_State& st, const Generic_Graphics_State& g, const std::vector<std::string>& names) {
  if (std::none_of(g.legend.begin(), g.legend.end(), [](bool b) { return b; })) return;
  guikit::Set_Area(0.85, 0.5, 0.95, 0.85);
  guikit::Set_Units(0, 0, 1, static_cast<double>(names.size()));
  Set_Preference_Font(st.prefs.legend.font, st.prefs.legend.style, st.prefs.legend.size);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Profile_Style& s = st.prefs.profile_styles[k % 12];
    guikit::Set_Colour(s.line_colour);
    const double y = static_cast<double>(names.size() - k) - 0.5;
    guikit::Draw_Line(0.02, y, 0.2, y);
    guikit::Set_Colour(guikit::Black);
    guikit::Draw_Text(0.25, y, Trim_Right(names[k]));
  }
}

void titles(const Plotter_State& st, const Generic_Graphics_State& g, bool axes) {
  const Plotter_Preferences& p = st.prefs;
  guikit::Set_Colour(p.title_text.colour);
  Set_Preference_Font(p.title_text.font, p.title_text.style, p.title_text.size);
  guikit::Chart_Title(Trim_Right(g.title));
  guikit::Set_Colour(p.label_x.colour);
  Set_Preference_Font(p.scale_x.font, p.scale_x.style, p.scale_x.size);
  if (axes) guikit::Chart_Axes({std::string(Trim_Right(g.x_legend))}, {std::string(Trim_Right(g.y_legend))});
}

// Outlines the units in force, so it must run after Set_Units. The line width goes back to 1 for
// whatever is drawn next.
void frame(const Plotter_State& st) {
  guikit::Set_Colour(guikit::Black);
  guikit::Set_Line_Width(2);
  const guikit::Rect u = guikit::Units();
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(u.x1, u.y1, u.x2, u.y2);
  guikit::Set_Line_Width(1);
  (void)st;
}

}  // namespace

// The kind replaces an ending that is there and is appended otherwise: "plot.old" and "plot" both
// become "plot.ps". A dot in first place does not count as the start of an ending, so ".plot"
// becomes ".plot.ps".
std::string Export_Name(const std::string& name, const std::string& kind) {
  const std::size_t d = name.rfind('.');
  if (d != std::string::npos && d > 0) return name.substr(0, d + 1) + kind;
  return std::string(Trim_Right(name)) + "." + kind;
}

void Define_Generic_Resources() {
  const Generic_Command_Table& t = Generic_Commands();
  t.Define_Menu(Generic_Menu);
  // The buttons' tips are their own, not the menu items' hints.
  std::vector<guikit::Toolbar_Button> bar = t.Toolbar_Buttons(Generic_Toolbar_Ids);
  for (guikit::Toolbar_Button& b : bar)
    for (auto [id, tip] : Generic_Toolbar_Tips)
      if (b.command == id) b.tip = tip;
  guikit::Define_Toolbar(Generic_Toolbar, "", bar);
}

// Works in passes over the lines held in memory: the file's keywords, then the limits of the
// blocks, then the largest point count, and last the points and flags of each block. The tables
// can only be sized once the first three are done.
int Read_Generic_Data_File(Generic_Graphics_State& g, const std::string& file) {
  std::vector<std::string> lines;
  {
    orbelin::text::Text_Input in(file);
    std::string line;
    while (orbelin::text::Read_Text_Line(in, line)) {
      lines.push_back(line.substr(0, 132));
    }
  }
  if (lines.empty()) return fail("No lines could be read");
  g.lines = lines;
  // The blocks below only ever switch flags on, so those of a file read earlier have to be cleared
  // first.
  g.legend.fill(false);
  g.errbar.fill(false);
  g.marker.fill(false);
  g.scatter.fill(false);
  const int last = static_cast<int>(lines.size()) - 1;
  g.title = key_text(lines, 0, last, "TITLE").substr(0, 132);
  int curves = 0;
  if (!key_number(lines, 0, last, "N_PLOTS", curves)) return fail("Error reading the number of Plots!");
  g.curves = curves;
  if (curves < 1) return fail("Number of plots to draw is zero!");
  g.x_legend = key_text(lines, 0, last, "LEGEND_X").substr(0, 132);
  g.y_legend = key_text(lines, 0, last, "LEGEND_Y").substr(0, 132);
  const std::string type = key_text(lines, 0, last, "PLOT_TYPE").substr(0, 7);
  // Only five lower-case letters are kept, the form the drawing code compares with: " PIECHART" is
  // cut to " PIECHA", shifted left and stored as "piech".
  if (!Trim(type).empty()) g.plot_type = orbelin::text::Lower_Case(orbelin::text::Adjust_Left(type)).substr(0, 5);
  // The blocks "{/" ... "/}".
  std::vector<std::array<int, 2>> blocks;
  for (int i = 0; i <= last; ++i) {
    const std::string l = orbelin::text::Adjust_Left(lines[static_cast<std::size_t>(i)]);
    if (l.rfind("{/", 0) == 0) {
      if (blocks.size() >= static_cast<std::size_t>(Max_Generic_Curves))
        return fail("More than 40 curves in the file!");
      // The end stays -1 until a "/}" arrives, so a block that is never closed fails the order
      // test below. Blocks do not nest: a "/}" belongs to the block opened last.
      blocks.push_back({i, -1});
    } else if (l.rfind("/}", 0) == 0) {
      if (blocks.empty()) return fail("Plot information incompatible with the number of curves!");
      blocks.back()[1] = i;
    }
  }
  int complete = 0;
  for (const auto& b : blocks) {
    if (!(b[0] < b[1])) break;
    ++complete;
  }
  // Equality also keeps curves within Max_Generic_Curves, since no more blocks than that are
  // collected; the fixed arrays can then be indexed by curve.
  if (complete != curves) return fail("Plot information incompatible with the number of curves!");
  int max_points = 0;
  // The longest curve sets the slots of all: with 5 and 8 points max_points is 8, the tables hold
  // 16 values and the second curve starts at index 8. A block without a readable count is passed
  // over here and refused in its own turn below.
  for (const auto& b : blocks) {
    int n = 0;
    if (key_number(lines, b[0], b[1], "N_POINTS", n)) max_points = std::max(max_points, n);
  }
  if (max_points <= 0) return fail("Error reading the maximum points for curves!");
  g.max_points = max_points;
  const std::size_t size = static_cast<std::size_t>(max_points) * static_cast<std::size_t>(curves);
  g.x.assign(size, 0);
  g.y.assign(size, 0);
  g.e.assign(size, 0);
  g.points.fill(0);
  for (int c = 0; c < curves; ++c) {
    const auto& b = blocks[static_cast<std::size_t>(c)];
    const std::string head = orbelin::text::Adjust_Left(lines[static_cast<std::size_t>(b[0])]);
    g.names[static_cast<std::size_t>(c)] = std::string(Trim(head.substr(2))).substr(0, 40);
    int n = 0;
    int at = b[0] + 1;
    {
      std::array<float, 16> reals{};
      std::array<int, 16> integers{};
      int count = 0;
      std::string rest;
      // The search moves `at` to the line of N_POINTS, and the points are read from the line after
      // it.
      orbelin::text::Find_Key_Numbers_Text(lines, at, b[1] - 1, "N_POINTS", rest, reals, integers, count);
      if (count != 1) return fail("Error in the number of points for this data set");
      n = integers[0];
    }
    // The last point stands on line at + n, so that index may not go beyond the last line of the
    // file.
    if (n < 0 || n > max_points || at + n > last) return fail("Error in the number of points for this data set");
    g.points[static_cast<std::size_t>(c)] = n;
    for (int p = 0; p < n; ++p) {
      const std::string& line = lines[static_cast<std::size_t>(at + 1 + p)];
      const std::size_t k = static_cast<std::size_t>(c * max_points + p);
      // A pie line holds two numbers and a label. The labels go into names by point, replacing the
      // block's name, because the legend of a pie lists its slices.
      if (g.plot_type == "piech") {
        std::size_t pos = 0;
        std::string_view a, bb;
        float vx = 0, vy = 0;
        if (!orbelin::text::Next_List_Item(line, pos, a) || !orbelin::text::Parse_Real(a, vx) ||
            !orbelin::text::Next_List_Item(line, pos, bb) || !orbelin::text::Parse_Real(bb, vy))
          return fail("Error reading data!");
        std::string_view label;
        // The result is not tested, so a slice without a label is accepted.
        orbelin::text::Next_List_Item(line, pos, label);
        if (p < Max_Generic_Curves) g.names[static_cast<std::size_t>(p)] = std::string(label).substr(0, 40);
        g.x[k] = vx;
        g.y[k] = vy;
      } else {
        // The arrays are made anew for each line, so a y or an error left out does not take over
        // the value of the line before. One number is enough for a line to be accepted.
        std::array<float, 16> reals{};
        std::array<int, 16> integers{};
        int count = 0;
        orbelin::text::GETNUM(line, reals, integers, count);
        if (count < 1) return fail("Error reading data!");
        g.x[k] = reals[0];
        g.y[k] = reals[1];
        g.e[k] = reals[2];
      }
    }
    // Every line between the braces is looked at, the points included, which match no keyword. The
    // first seven characters must equal the keyword once trailing blanks are gone, so "MARKER"
    // counts and "MARKERS" does not.
    for (int i = b[0] + 1; i < b[1]; ++i) {
      std::string word = orbelin::text::Lower_Case(
          orbelin::text::Adjust_Left(lines[static_cast<std::size_t>(i)]).substr(0, 7));
      word = std::string(Trim_Right(word));
      const std::size_t u = static_cast<std::size_t>(c);
      if (word == "marker") g.marker[u] = true;
      // A scatter curve gets markers too; the drawing then leaves out its line.
      if (word == "scatter") g.marker[u] = g.scatter[u] = true;
      if (word == "errbar") g.errbar[u] = true;
      if (word == "legend") g.legend[u] = true;
    }
  }
  return 0;
}

// Draws into whatever target is selected, which lets the window, the printer and the export files
// share it. Each plot type sets its area and units before titles and curves, as these are placed
// by them. An unknown type leaves a blank page without a legend.
void Redraw_Generic_Plot(const Plotter_State& st, const Generic_Graphics_State& g) {
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(guikit::White);
  guikit::Clear_Area();
  // With no file loaded the tables are empty, and the minimum and maximum searches below would
  // have no element to point at.
  if (g.curves < 1 || g.max_points < 1) return;
  const auto& a = st.Graph_Area;
  const std::string& type = g.plot_type;
  std::vector<std::string> names(g.names.begin(), g.names.begin() + g.curves);
  if (type == "polyl" || type == "scatt") {
    // The limits run over the points each curve really has; the unused slots of shorter curves
    // hold 0 and would stretch the axes.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300, emax = 0;
    for (int c = 0; c < g.curves; ++c)
      for (int p = 0; p < g.points[static_cast<std::size_t>(c)]; ++p) {
        x0 = std::min<double>(x0, g.at(g.x, c, p));
        x1 = std::max<double>(x1, g.at(g.x, c, p));
        y0 = std::min<double>(y0, g.at(g.y, c, p));
        y1 = std::max<double>(y1, g.at(g.y, c, p));
      }
    // The largest error widens the range on both sides. With y from 2 to 10 and an error of 1 the
    // axis runs from 1 to 11, while the bars themselves reach only half the error up and down.
    if (std::any_of(g.errbar.begin(), g.errbar.end(), [](bool b) { return b; }))
      for (float v : g.e) emax = std::max<double>(emax, std::fabs(v));
    y0 -= emax;
    y1 += emax;
    // A single point or a constant value would give an axis without length, so it gets a span of
    // one: all x at 5 gives 5 to 6.
    if (!(x1 > x0)) x1 = x0 + 1;
    if (!(y1 > y0)) y1 = y0 + 1;
    guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
    guikit::Set_Units(x0, y0, x1, y1);
    titles(st, g, true);
    frame(st);
    for (int c = 0; c < g.curves; ++c) {
      const std::size_t u = static_cast<std::size_t>(c);
      const Profile_Style& s = st.prefs.profile_styles[u % 12];
      const int n = g.points[u];
      const auto x = column(g, g.x, c, n), y = column(g, g.y, c, n);
      guikit::Set_Line_Width(s.line_width);
      guikit::Set_Colour(s.line_colour);
      if (!g.scatter[u]) guikit::Chart_Lines(x, y);
      if (g.marker[u] || g.scatter[u]) {
        guikit::Set_Colour(s.marker_colour);
        guikit::Chart_Markers(x, y);
      }
      if (g.errbar[u]) {
        std::vector<double> e = column(g, g.e, c, n);
        // The markers may have changed the colour, so the curve's own is set again for the bars.
        guikit::Set_Colour(s.line_colour);
        for (std::size_t p = 0; p < e.size(); ++p) guikit::Draw_Line(x[p], y[p] - e[p] / 2, x[p], y[p] + e[p] / 2);
      }
      guikit::Set_Line_Width(1);
    }
  } else if (type == "histo") {
    const auto [xlo, xhi] = std::minmax_element(g.x.begin(), g.x.end());
    const auto [ylo, yhi] = std::minmax_element(g.y.begin(), g.y.end());
    const double x0 = *xlo, x1 = *xhi > *xlo ? *xhi : *xlo + 1;
    // Zero is always inside the y-range: values from 3 to 8 give an axis from 0 to 8, and values
    // from -2 to 8 one from -2 to 8.
    const double y0 = std::min(0.0f, *ylo), y1 = *yhi > y0 ? *yhi : y0 + 1;
    guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
    guikit::Set_Units(x0, y0, x1, y1);
    titles(st, g, true);
    frame(st);
    guikit::Set_Fill(guikit::Fill::Solid);
    for (int c = 0; c < g.curves; ++c) {
      guikit::Set_Colour(st.prefs.profile_styles[static_cast<std::size_t>(c) % 12].line_colour);
      guikit::Chart_Histogram(column(g, g.x, c, g.max_points), column(g, g.y, c, g.max_points));
    }
    guikit::Set_Fill(guikit::Fill::Outline);
  } else if (type == "polar") {
    // The x column is the radius here, and the largest one sets units that run equally far on all
    // sides of the centre. The tiny lower bound keeps the units from collapsing when all radii are
    // zero.
    const double r = std::max(1e-30, static_cast<double>(*std::max_element(g.x.begin(), g.x.end())));
    guikit::Set_Area(0.1, 0.1, 0.8, 0.8);
    guikit::Set_Units(-r, -r, r, r);
    titles(st, g, false);
    for (int c = 0; c < g.curves; ++c) {
      const Profile_Style& s = st.prefs.profile_styles[static_cast<std::size_t>(c) % 12];
      guikit::Set_Colour(s.marker_colour);
      const int n = g.points[static_cast<std::size_t>(c)];
      guikit::Chart_Polar(column(g, g.x, c, n), column(g, g.y, c, n));
    }
  } else if (type == "piech") {
    guikit::Set_Area(0.2, 0.2, 0.8, 0.8);
    guikit::Set_Units(0, 0, 1, 1);
    titles(st, g, false);
    // A pie is drawn from the first curve alone, with its y values as the slices.
    const int n = g.points[0];
    std::vector<int> colours;
    for (int p = 0; p < n; ++p) colours.push_back(st.prefs.profile_styles[static_cast<std::size_t>(p) % 12].line_colour);
    guikit::Chart_Pie(column(g, g.y, 0, n), colours);
    // The names array has Max_Generic_Curves entries, so a pie with more slices lists only the
    // first 40.
    names.assign(g.names.begin(), g.names.begin() + std::min(n, Max_Generic_Curves));
  } else {
    return;
  }
  legend_box(st, g, names);
}

namespace {

// A file chosen in the chooser: false when it was cancelled.
bool choose_file(Generic_Window& w) {
  guikit::File_Request r;
  r.title = "Generic Data Files";
  r.filter = "Generic Data Files|*.gdf;*.seq|";
  const guikit::File_Choice choice = guikit::Select_File(r);
  if (!choice.ok) return false;
  // The name is kept before the file is read, so Reload can try the same file again after a failed
  // read.
  w.g.file_name = choice.path;
  return true;
}

// The chosen file read by its ending: 0 when curves were built.
int read_file(Generic_Window& w) {
  Generic_Graphics_State& g = w.g;
  const std::size_t dot = g.file_name.rfind('.');
  // The ending is compared by four characters including the dot, in lower case, so "RUN.GDF" is
  // read as ".gdf".
  const std::string ext = dot == std::string::npos ? "" : orbelin::text::Lower_Case(g.file_name.substr(dot, 4));
  if (ext == ".gdf") return Read_Generic_Data_File(g, g.file_name);
  if (ext == ".seq") return Read_Sequential_File(g, g.file_name, w.reread);
  return fail("Incompatible format for Graphics representation!");
}

void open_and_draw(Generic_Window& w) {
  if (choose_file(w) && read_file(w) == 0) draw(w.st, w.g);
}

void export_to(Generic_Window& w, const std::string& kind) {
  guikit::File_Request r;
  r.mode = guikit::File_Mode::Save;
  r.title = "Export Graphics Files";
  r.filter = "Graphic Plot File|*.ps; *.emf|";
  const guikit::File_Choice choice = guikit::Select_File(r);
  if (!choice.ok || Trim(choice.path).empty()) return;
  guikit::Hardcopy h;
  h.format = kind == "ps" ? guikit::Hardcopy_Format::PostScript : guikit::Hardcopy_Format::Metafile;
  // The chosen command decides the ending, not the name typed: "plot.ps" exported as a metafile is
  // written to "plot.emf".
  h.path = Export_Name(std::string(Trim_Right(choice.path)), kind);
  if (!guikit::Hardcopy_Begin(h)) return;
  Redraw_Generic_Plot(w.st, w.g);
  guikit::Hardcopy_End();
}

Generic_Command_Table build_commands() {
  using W = Generic_Window;
  Generic_Command_Table t;
  t.Add({Open, "&File|Open ...", "Open"});
  t.Add({Close, "&File|Close", "Close"});
  t.Add({Print, "&File|Print", "Print"});
  t.Add({Export_PS, "&File|Export Graphics as...|PostScript File (.ps)"});
  t.Add({Export_EMF, "&File|Export Graphics as...|Enhanced Windows Metafile (.emf)"});
  t.Add({Exit, "&File|Exit", "Exit"});
  t.Add({Preferences, "&Options|Preferences"});
  t.Add({Reload, "", "Reload", "Reload Information for plots"});
  t.Toolbar(Generic_Toolbar, Generic_Toolbar_Ids);

  t.Handle(Open, [](W& w, int) { open_and_draw(w); });
  t.Handle(Reload, [](W& w, int) {
    if (Trim(w.g.file_name).empty()) {
      open_and_draw(w);
      return;
    }
    // The file read again; a sequential file shows its dialog on the
    // quantities kept.
    w.reread = false;
    const int status = read_file(w);
    // Set back before the status is looked at, so that a failed reload does not keep the next Open
    // from parsing its file.
    w.reread = true;
    if (status == 0) draw(w.st, w.g);
  });
  t.Handle(Close, [](W& w, int) {
    reset(w.g);  // the file lines and the sequential tables go with it
    draw(w.st, w.g);
  });
  t.Handle(Print, [](W& w, int) {
    guikit::Hardcopy h;
    h.format = guikit::Hardcopy_Format::Printer;
    // The order matters: the options are settled in h before the hardcopy begins with it, and a
    // refusal at either step draws nothing.
    if (guikit::Hardcopy_Options(h) && guikit::Hardcopy_Begin(h)) {
      Redraw_Generic_Plot(w.st, w.g);
      guikit::Hardcopy_End();
    }
  });
  t.Handle({Export_PS, Export_EMF}, [](W& w, int c) { export_to(w, c == Export_PS ? "ps" : "emf"); });
  t.Handle(Preferences, [](W& w, int) {
    Show_Preferences(w.st, w.g.window);
    guikit::Select_Target(w.g.window);
    draw(w.st, w.g);
  });
  t.Handle(Exit, [](W& w, int) { w.leave = true; });
  return t;
}

}  // namespace

// Built on the first call and kept from then on, so the menu, the toolbar and the event loop all
// work from the same table.
const Generic_Command_Table& Generic_Commands() {
  static const Generic_Command_Table table = build_commands();
  return table;
}

// Each entry starts from an empty state. The handle of the new window must be stored before the
// first draw, which selects it.
void Generic_Graphics_Mode(Plotter_State& st, Generic_Graphics_State& g, int load_at_once) {
  guikit::Window_Spec spec;
  spec.title = "Generic Graphics on Drevant";
  spec.width = 1000;
  spec.height = 600;
  spec.menu = Generic_Menu;
  spec.toolbar = Generic_Toolbar;
  reset(g);
  g.window = guikit::Open_Child(spec);
  guikit::Select_Window(g.window);
  Generic_Window w{st, g};
  if (load_at_once < 0)
    open_and_draw(w);
  else
    draw(st, g);
  while (!w.leave) {
    const guikit::Event e = guikit::Next_Event(true);
    // The main window's close button, or its Exit, closes this window, and
    // the main loop then carries the request out (with its question): one
    // press ends the program.
    if (e.window == guikit::Main_Window &&
        (e.kind == guikit::Event_Kind::Close_Request ||
         (e.kind == guikit::Event_Kind::Menu_Select && e.values[0] == cmd::Exit))) {
      guikit::Put_Back_Event(e);
      break;
    }
    // A close request for another window is dropped while the mode runs.
    if (e.kind == guikit::Event_Kind::Close_Request) {
      if (e.window == g.window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Expose || e.kind == guikit::Event_Kind::Resize) {
      draw(st, g);
      continue;
    }
    // The window is checked as well, so a menu choice made in another window is not run as a
    // command of this one.
    if (e.kind == guikit::Event_Kind::Menu_Select && e.window == g.window) Generic_Commands().Run(w, e.values[0]);
  }
  guikit::Close_Window(g.window);
}

}  // namespace plotter
