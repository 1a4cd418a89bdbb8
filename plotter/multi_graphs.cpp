/*
 * Draws several patterns in one graph, as a contour map, as curves in depth or as a surface, and
 * follows the mouse in these views. Build_Multi_Grid puts the patterns on a common grid in
 * Plotter_State; the contour and the surface draw from that grid, so it has to be built before
 * them, while the curves read the patterns directly. The plot functions draw into a fresh
 * Plot_Bitmap and copy it to the main window at the end. In the contour a dragged band picks a new
 * range, rebuilds the grid and redraws; in the other two a drag turns the view.
 */
#include "plotter/multi_graphs.h"

#include <algorithm>
#include <cmath>

#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/colour_key.h"
#include "plotter/graph2d.h"
#include "plotter/plot_coordinates.h"
#include "plotter/plot_modes.h"

namespace plotter {

namespace {

using guikit::Event_Kind;
using orbelin::text::Trim_Right;

constexpr int Left = 1, Right = 2;


// Replaces the plot bitmap by one of the window's present size and leaves it as the drawing
// target, in window units over its full area. What is drawn afterwards shows up in the window
// through show_bitmap.
void new_bitmap(Plotter_State& st, int background) {
  guikit::Select_Window(guikit::Main_Window);
  if (st.Plot_Bitmap != 0) guikit::Bitmap_Destroy(st.Plot_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  st.Plot_Bitmap = guikit::Bitmap_Create(size.width, size.height);
  guikit::Select_Target(st.Plot_Bitmap);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
  guikit::Set_Background(background);
  guikit::Clear_Area();
}

void show_bitmap(const Plotter_State& st) {
  guikit::Select_Window(guikit::Main_Window);
  // The window becomes the target again, so later drawing such as the mouse band goes there and
  // not into the bitmap.
  guikit::Select_Target(guikit::Main_Window);
  guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
}

void graph_area(const Plotter_State& st, double x1, double y1, double x2, double y2) {
  guikit::Set_Area(st.Graph_Area.x1, st.Graph_Area.y1, st.Graph_Area.x2, st.Graph_Area.y2);
  // An empty or reversed range is widened to 1, so that the units span more than zero: 5 to 5
  // becomes 5 to 6.
  guikit::Set_Units(x1, y1, x2 > x1 ? x2 : x1 + 1, y2 > y1 ? y2 : y1 + 1);
}

std::vector<double> as_double(const std::vector<float>& v) { return {v.begin(), v.end()}; }

// Tells the two titles of Build_Multi_Grid apart: with "Pattern" the axis holds pattern numbers,
// otherwise sample temperatures.
bool title_names_patterns(const std::string& title) { return title.find("Patt") != std::string::npos; }

// The kit's drawing of the present grid, values by pattern rows.
guikit::Grid_Data grid_of(const std::vector<double>& values, const Plotter_State& st) {
  return {values, static_cast<int>(st.Grid_X.size()), static_cast<int>(st.Grid_Pattern_Values.size())};
}

// Draws the band between the two contour corners on the window itself. Under xor a second call
// with the same corners wipes out the first.
void contour_rectangle(const Plotter_State& st) {
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(st.Contour_Start.x, st.Contour_Start.y, st.Contour_End.x, st.Contour_End.y);
}

void show_message(const std::string& message) {
  orbelin::messages::Error_Message_Box("ERROR: " + std::string(Trim_Right(message)));
}

}  // namespace

// Fills the grid from patterns first to last, numbered from 1 and both included, with the points
// between xmin and xmax. Returns 0, or -1 with a message; the checks come before the first change
// to the state, so a refusal leaves the former grid whole.
int Build_Multi_Grid(Plotter_State& st, float xmin, float xmax, int first, int last,
                     std::string& message) {
  const std::string_view space = Trim_Right(st.Present_XSpace);
  if (space != "2theta" && space != "TOF" && space != "mono") {
    message = "Graphic type not permitted in present xspace";
    return -1;
  }
  for (int k = 1; k < st.nperfiles; ++k)
    if (st.pattern(k).n_points != st.pattern(k + 1).n_points) {
      message = "X Size mismatch data";
      return -1;
    }
  // One set of abscissae serves for the rows, so the values must match exactly. Neighbours are
  // compared over the loaded patterns, even those outside first to last.
  for (int k = 1; k < st.nperfiles; ++k) {
    const auto& a = st.pattern(k).x;
    const auto& b = st.pattern(k + 1).x;
    for (int i = 0; i < st.pattern(k).n_points; ++i)
      if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
        message = "X-values of different patterns are not equal ";
        return -1;
      }
  }
  const Diffraction_Pattern& p1 = st.pattern(1);
  int ja = -1, jb = -1;
  for (int i = 0; i < p1.n_points; ++i) {
    const float x = p1.x[static_cast<std::size_t>(i)];
    // Both limits are exclusive: with points 10, 11 .. 20 and limits 10 and 20 the range is 11 to
    // 19, nine points, which is refused below as under ten.
    if (ja < 0 && x > xmin) ja = i;
    if (x < xmax) jb = i;
  }
  const int n1 = ja < 0 || jb < ja ? 0 : jb - ja + 1;
  const int n2 = last - first + 1;
  if (n2 < 4) {
    message = "Data points along Y < 4";
    return -1;
  }
  if (n1 < 10) {
    message = "Data points along X < 10";
    return -1;
  }
  st.Grid_X.assign(p1.x.begin() + ja, p1.x.begin() + jb + 1);
  // Temperatures are the pattern axis when they run one way from pattern to
  // pattern (the second may equal the first).
  bool ordered = true;
  if (st.nperfiles >= 3) {
    // The first two patterns set the direction, and an equal pair counts as falling: 300, 300,
    // 290, 280 is ordered, 300, 300, 310, 320 is not. From the third on a step must be strict.
    const bool up = st.pattern(2).t_sample > st.pattern(1).t_sample;
    for (int k = 3; k <= st.nperfiles; ++k) {
      const float t = st.pattern(k).t_sample, before = st.pattern(k - 1).t_sample;
      if (up ? !(t > before) : !(t < before)) ordered = false;
    }
  }
  st.Grid_Pattern_Values.resize(static_cast<std::size_t>(n2));
  for (int k = 0; k < n2; ++k)
    st.Grid_Pattern_Values[static_cast<std::size_t>(k)] =
        ordered ? st.pattern(first + k).t_sample : static_cast<float>(first + k);
  st.Grid_Pattern_Title = ordered ? "Temperature" : "Pattern";
  st.Grid_Intensity.resize(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2));
  // Rows follow one another by pattern: with n1 = 50, point 3 of row 2 is at 103, taken from index
  // ja + 3 of pattern first + 2.
  for (int k = 0; k < n2; ++k)
    for (int j = 0; j < n1; ++j)
      st.Grid_Intensity[static_cast<std::size_t>(k * n1 + j)] =
          st.pattern(first + k).y[static_cast<std::size_t>(ja + j)];
  return 0;
}

void Prepare_Contour_Data(Plotter_State& st) { Set_Data_X_Extent(st); }

// Draws the grid now in the state. The limits and pattern numbers passed in do not select data;
// they are recorded as the drawn range, which the mouse handler uses to bound or restore a
// selection.
void Plot_Graph2D_Contour(Plotter_State& st, int /*n*/, float xmin, float xmax, int first, int last) {
  Plotter_Preferences& pr = st.prefs;
  st.Drawn_Limits[0] = xmin;
  st.Drawn_Limits[1] = xmax;
  st.Drawn_Pattern_Range = {first, last};
  new_bitmap(st, pr.contour_background);
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  const auto& a = st.Graph_Area;
  guikit::Set_Colour(pr.contour_foreground);
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Fill(guikit::Fill::Outline);
  // Without a grid there is no lowest or highest value to read, so just the background and the
  // empty area are shown.
  if (st.Grid_X.empty() || st.Grid_Pattern_Values.empty()) {
    show_bitmap(st);
    return;
  }
  const auto [gx0, gx1] = std::minmax_element(st.Grid_X.begin(), st.Grid_X.end());
  const auto [gy0, gy1] = std::minmax_element(st.Grid_Pattern_Values.begin(), st.Grid_Pattern_Values.end());
  const auto [gz0, gz1] = std::minmax_element(st.Grid_Intensity.begin(), st.Grid_Intensity.end());
  const double zmin = *gz0, zmax = *gz1;
  graph_area(st, *gx0, *gy0, *gx1, *gy1);
  const std::vector<double> values = as_double(st.Grid_Intensity);
  const guikit::Grid_Data grid = grid_of(values, st);
  const auto levels = [&](int count) {
    std::vector<double> l;
    // The levels lie evenly between the extremes and leave both out: four over 0 to 100 are 20,
    // 40, 60 and 80.
    for (int k = 1; k <= count; ++k) l.push_back(zmin + k * (zmax - zmin) / (count + 1));
    return l;
  };
  switch (pr.contour_type) {
    case 1:
    case 2: {
      const auto l = levels(pr.contour_type == 1 ? 10 : 5);
      const auto colours = Graded_Colours(pr.contour_min_colour, pr.contour_max_colour, static_cast<int>(l.size()));
      guikit::Chart_Contour(grid, l, colours);
      break;
    }
    case 3:
    case 4: {
      const auto l = levels(pr.contour_type == 3 ? 10 : 30);
      // Filling needs one colour more than there are levels, since n levels part the heights into
      // n + 1 bands.
      guikit::Chart_Filled_Contour(
          grid, l, Graded_Colours(pr.contour_min_colour, pr.contour_max_colour, static_cast<int>(l.size()) + 1));
      break;
    }
    case 5: {
      pr.contour_levels = std::clamp(pr.contour_levels, 3, 50);
      // Limited to 4 .. 20, then rounded down to a multiple of 4, so 10 becomes 8. The result is
      // written back to the preferences, and it sets how many fill colours are read below.
      pr.contour_granularity = std::clamp(pr.contour_granularity, 4, 20) / 4 * 4;
      const int g = pr.contour_granularity;
      std::vector<double> l;
      for (int k = 1; k < g; ++k) l.push_back(zmin + k * (zmax - zmin) / g);
      std::vector<int> colours(pr.contour_fill_colours.begin(), pr.contour_fill_colours.begin() + g);
      guikit::Chart_Filled_Contour(grid, l, colours);
      // The colour key to the right of the graph.
      guikit::Set_Area(0, 0, 1, 1);
      // The key lies outside the graph, so it is placed in window units, with boxes of the graph's
      // height over g; the graph's units are set again afterwards for the title and the axes.
      guikit::Set_Units(0, 0, W, H);
      const Scale_Style& s = pr.scale_y;
      Set_Preference_Font(s.font, s.style, s.size);
      Draw_Colour_Key(colours, (a.x2 + 0.01) * W, a.y1 * H, (a.y2 - a.y1) * H / g, W, s.colour);
      graph_area(st, *gx0, *gy0, *gx1, *gy1);
      break;
    }
    default:
      break;
  }
  // Title, legends and scales.
  Set_Preference_Font(pr.title_text.font, pr.title_text.style, pr.title_text.size);
  guikit::Set_Colour(pr.title_text.colour);
  if (pr.title_text.position != 1) guikit::Chart_Title(Trim_Right(pr.contour_title));
  guikit::Axis_Spec xs{st.XAxis_Title}, ys{title_names_patterns(st.Grid_Pattern_Title) ? "Pattern" : "Temperature"};
  guikit::Set_Colour(pr.scale_x.colour);
  Set_Preference_Font(pr.scale_x.font, pr.scale_x.style, pr.scale_x.size);
  guikit::Chart_Axes(xs, ys);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
  guikit::Set_Line_Width(2);
  guikit::Set_Colour(0);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Line_Width(1);
  show_bitmap(st);
}

// Draws patterns 1 to n as curves one behind the other, straight from their points, so they need
// not share abscissae as the grid demands.
void Plot_Graph3D(Plotter_State& st, int n, float xmin, float xmax, float zmin, float zmax,
                  float rotation, float elevation) {
  const Plotter_Preferences& pr = st.prefs;
  new_bitmap(st, pr.graph3d_background);
  if (n < 1) {
    show_bitmap(st);
    return;
  }
  // The shortest pattern bounds the points read: with 100 and 80 points, 80 of each are
  // considered.
  int m = st.pattern(1).n_points;
  for (int k = 2; k <= n; ++k) m = std::min(m, st.pattern(k).n_points);
  graph_area(st, xmin, zmin, xmax, zmax);
  guikit::Set_Colour(guikit::Palette_Colour(1));
  guikit::Set_Font("Helvetica", guikit::Font_Style::Normal, 0.013333, 0.04);
  guikit::Chart_Title(Trim_Right(pr.graph3d_title));
  std::vector<std::vector<double>> xs, ys;
  std::vector<double> depth;
  for (int k = 1; k <= n; ++k) {
    const Diffraction_Pattern& p = st.pattern(k);
    std::vector<double> x, y;
    for (int i = 0; i < m; ++i) {
      const float xi = p.x[static_cast<std::size_t>(i)];
      if (xi < xmin || xi > xmax) continue;
      x.push_back(xi);
      // Heights are cut to the range, so a peak above zmax is drawn flat at zmax; this needs zmin
      // <= zmax.
      y.push_back(std::clamp(p.y[static_cast<std::size_t>(i)], zmin, zmax));
    }
    xs.push_back(std::move(x));
    ys.push_back(std::move(y));
    depth.push_back(k - 1);
  }
  // One colour per curve: the kit draws the curves in the current colour,
  // so each is drawn on its own, far ones first.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
  for (int k : order) {
    // The twelve styles repeat, so the thirteenth curve has the colour of the first.
    guikit::Set_Colour(pr.profile_styles[static_cast<std::size_t>(k % 12)].line_colour);
    guikit::Chart_Lines_3D({xs[static_cast<std::size_t>(k)]}, {ys[static_cast<std::size_t>(k)]},
                           std::vector<double>{depth[static_cast<std::size_t>(k)]}, elevation,
                           rotation, 0.6);
  }
  guikit::Set_Colour(guikit::Palette_Colour(1));
  guikit::Chart_Axes(guikit::Axis_Spec{st.XAxis_Title}, guikit::Axis_Spec{"Intensity (arb. units)"});
  show_bitmap(st);
}

void Plot_Graph3D_Surface(Plotter_State& st, float rotation, float elevation) {
  const Plotter_Preferences& pr = st.prefs;
  new_bitmap(st, pr.surface_background);
  if (st.Grid_X.empty() || st.Grid_Pattern_Values.empty()) {
    show_bitmap(st);
    return;
  }
  const auto [gx0, gx1] = std::minmax_element(st.Grid_X.begin(), st.Grid_X.end());
  const auto [gy0, gy1] = std::minmax_element(st.Grid_Pattern_Values.begin(), st.Grid_Pattern_Values.end());
  graph_area(st, *gx0, *gy0, *gx1, *gy1);
  const std::vector<double> values = as_double(st.Grid_Intensity);
  guikit::Set_Colour(pr.surface_lattice_colour);
  if (pr.surface_type == 2) {
    guikit::Chart_Surface(grid_of(values, st), elevation, rotation, 0.6, pr.surface_min_colour);
  } else {
    // Graded by height from the lowest to the highest colour; the smooth
    // kinds in more bands.
    const int bands = pr.surface_type == 1 ? 32 : pr.surface_type == 3 ? 8 : 16;
    guikit::Chart_Surface(grid_of(values, st), elevation, rotation, 0.6,
                          Graded_Colours(pr.surface_min_colour, pr.surface_max_colour, bands));
  }
  guikit::Set_Colour(guikit::Blue);
  guikit::Set_Font("Times", guikit::Font_Style::Normal, 0.02, 0.04);
  guikit::Chart_Title(Trim_Right(pr.surface_title));
  guikit::Set_Colour(guikit::Black);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.015, 0.03);
  guikit::Chart_Axes(guikit::Axis_Spec{st.XAxis_Title}, guikit::Axis_Spec{st.Grid_Pattern_Title});
  show_bitmap(st);
}

void Show_View_Angles(const Plotter_State& st) {
  using orbelin::text::Write_F;
  guikit::Status_Bar_Text(guikit::Main_Window, 3, " Rotation : " + Write_F(st.View_Rotation, 8, 2));
  guikit::Status_Bar_Text(guikit::Main_Window, 4, " Elevation : " + Write_F(st.View_Elevation, 8, 2));
}

// A left press starts a band, moves redraw it and the release turns it into a new range; a right
// press goes back to the full data. The state between events is Contour_Drag_Held with the two
// corners, kept in window units.
void MouseMovement_graph2dcontour(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  const guikit::Point here{e.x, e.y};
  // The contour's units: the grid's abscissae across, its pattern axis up.
  const auto grid_x = [&](double wx) {
    if (st.Grid_X.empty()) return Window_To_Plot(st, wx, 0).x;
    const auto [lo, hi] = std::minmax_element(st.Grid_X.begin(), st.Grid_X.end());
    const auto& a = st.Graph_Area;
    const double f = (wx / st.Window_Units.x2 - a.x1) / (a.x2 - a.x1);
    return *lo + f * (*hi - *lo);
  };
  const guikit::Point p{grid_x(here.x), 0};
  const auto pattern_y = [&](double wy) {
    if (st.Grid_Pattern_Values.empty()) return 0.0;
    const auto [lo, hi] = std::minmax_element(st.Grid_Pattern_Values.begin(), st.Grid_Pattern_Values.end());
    const auto& a = st.Graph_Area;
    const double f = (wy / st.Window_Units.y2 - a.y1) / (a.y2 - a.y1);
    return *lo + f * (*hi - *lo);
  };
  if (e.kind == Event_Kind::Mouse_Move) {
    const double y = pattern_y(here.y);
    if (p.x >= st.Drawn_Limits[0] && p.x <= st.Drawn_Limits[1] && y >= 1 && y <= st.nperfiles) {
      using orbelin::text::Write_F;
      guikit::Status_Bar_Text(guikit::Main_Window, 3, " X= " + Write_F(p.x, 12, 4));
      guikit::Status_Bar_Text(guikit::Main_Window, 4,
                              " Pattern: " + orbelin::text::Write_I(static_cast<int>(y + 0.5), 3));
    } else {
      guikit::Status_Bar_Text(guikit::Main_Window, 3, " ");
      guikit::Status_Bar_Text(guikit::Main_Window, 4, " ");
    }
    if (st.Contour_Drag_Held) {
      // The band is drawn over its old place first, which erases it under xor, and then at the new
      // corner.
      guikit::Set_Xor(true);
      contour_rectangle(st);
      st.Contour_End = here;
      contour_rectangle(st);
    }
    return;
  }
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    st.Contour_Drag_Held = true;
    // Both corners start at the press, and the band is drawn at once so that the first move has
    // one to erase.
    st.Contour_Start = st.Contour_End = here;
    guikit::Set_Xor(true);
    contour_rectangle(st);
    return;
  }
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    Prepare_Contour_Data(st);
    std::string message;
    if (Build_Multi_Grid(st, st.Data_XMin, st.Data_XMax, 1, st.nperfiles, message) == 0) {
      st.Plot_XMin = st.Data_XMin;
      st.Plot_XMax = st.Data_XMax;
      st.First_Pattern = 1;
      st.Last_Pattern = st.nperfiles;
    } else {
      show_message(message);
    }
    Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, 1, st.nperfiles);
    return;
  }
  if (e.kind != Event_Kind::Mouse_Up || e.values[0] != Left || !st.Contour_Drag_Held) return;
  st.Contour_Drag_Held = false;
  guikit::Report_Events(Event_Kind::Mouse_Up, false);
  // Still under xor, this wipes the last band; the final one is then drawn plainly and goes with
  // the redraw at the end.
  contour_rectangle(st);
  guikit::Set_Xor(false);
  st.Contour_End = here;
  contour_rectangle(st);
  const double x1 = grid_x(st.Contour_Start.x), x2 = p.x;
  const double y1 = pattern_y(st.Contour_Start.y), y2 = pattern_y(here.y);
  const float drawn_left = st.Drawn_Limits[0], drawn_right = st.Drawn_Limits[1];
  const std::array<int, 2> drawn = st.Drawn_Pattern_Range;
  st.Plot_XMin = static_cast<float>(std::min(x1, x2));
  st.Plot_XMax = static_cast<float>(std::max(x1, x2));
  if (title_names_patterns(st.Grid_Pattern_Title)) {
    // Rounded to the nearest pattern: a band from 2.4 to 4.6 selects 2 to 5.
    st.First_Pattern = static_cast<int>(std::min(y1, y2) + 0.5);
    st.Last_Pattern = static_cast<int>(std::max(y1, y2) + 0.5);
  } else {
    // The patterns' own values place them on the axis (in table order).
    std::vector<float> values;
    for (int k = 1; k <= st.nperfiles; ++k) values.push_back(st.pattern(k).t_sample);
    // upper_bound needs rising values, so a falling table is turned round and the counts are
    // turned back into pattern numbers.
    const bool down = values.size() > 1 && values[1] < values[0];
    if (down) std::reverse(values.begin(), values.end());
    // Counts the values up to v. For 10, 20, 30, 40 a band from 15 to 35 gives patterns 1 to 3;
    // for 40, 30, 20, 10 the counts 1 and 3 become 5 - 1 = 4 and 5 - 3 = 2, swapped to 2 to 4.
    const auto locate = [&](double v) {
      const auto count = std::upper_bound(values.begin(), values.end(), static_cast<float>(v)) - values.begin();
      return down ? st.nperfiles + 1 - static_cast<int>(count) : static_cast<int>(count);
    };
    int a = locate(std::min(y1, y2)), b = locate(std::max(y1, y2));
    if (down) std::swap(a, b);
    // A lower end under the first value of a rising table counts 0 and becomes pattern 1; an upper
    // end of 0 stands for the last pattern.
    st.First_Pattern = std::max(a, 1);
    st.Last_Pattern = b <= 0 ? st.nperfiles : b;
  }
  // A band this narrow is taken as a click: the drawn range is put back and the grid is not
  // rebuilt.
  if (std::fabs(x1 - x2) <= 0.02) {
    st.Plot_XMin = drawn_left;
    st.Plot_XMax = drawn_right;
    st.First_Pattern = drawn[0];
    st.Last_Pattern = drawn[1];
  } else {
    st.First_Pattern = std::max(st.First_Pattern, 1);
    st.Last_Pattern = std::min(st.Last_Pattern, st.nperfiles);
    st.Plot_XMin = std::max(st.Plot_XMin, drawn_left);
    st.Plot_XMax = std::min(st.Plot_XMax, drawn_right);
    std::string message;
    if (Build_Multi_Grid(st, st.Plot_XMin, st.Plot_XMax, st.First_Pattern, st.Last_Pattern, message) != 0) {
      // A band with under ten points or four patterns ends here. The grid was not touched, so the
      // old range still fits it.
      show_message(message);
      st.Plot_XMin = drawn_left;
      st.Plot_XMax = drawn_right;
      st.First_Pattern = drawn[0];
      st.Last_Pattern = drawn[1];
    }
  }
  Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.First_Pattern, st.Last_Pattern);
}

// A drag turns the view, whichever button holds it: a move changes each angle by at most one
// degree, by the direction of travel and not its length, and redraws at once.
void MouseMovement_View3D(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  if (e.kind == Event_Kind::Mouse_Down) {
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    st.View3D_Drag_Held = true;
    st.View3D_Last = {e.x, e.y};
  } else if (e.kind == Event_Kind::Mouse_Up) {
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    st.View3D_Drag_Held = false;
  } else if (e.kind == Event_Kind::Mouse_Move && st.View3D_Drag_Held) {
    if (e.x > st.View3D_Last.x) {
      // The steps keep rotation within -180 to 180 and elevation within 0 to 45; at a bound the
      // step is dropped.
      if (st.View_Rotation < 180) st.View_Rotation += 1;
    } else if (st.View_Rotation > -180) {
      st.View_Rotation -= 1;
    }
    if (e.y > st.View3D_Last.y) {
      if (st.View_Elevation < 45) st.View_Elevation += 1;
    } else if (st.View_Elevation > 0) {
      st.View_Elevation -= 1;
    }
    Show_View_Angles(st);
    st.View3D_Last = {e.x, e.y};
    // The curves need the data limits passed in, while the surface has its range in the grid.
    if (st.Plot_Mode == Plot_Mode::Graph3D)
      Plot_Graph3D(st, st.nperfiles, st.Data_XMin, st.Data_XMax, st.Data_YMin, st.Data_YMax,
                   st.View_Rotation, st.View_Elevation);
    else
      Plot_Graph3D_Surface(st, st.View_Rotation, st.View_Elevation);
  }
}

}  // namespace plotter
