/*
 * Draws the two-dimensional graph of the loaded patterns into a bitmap and copies it to the main
 * window. Plot_ReMake derives the limits, the zone under the data and the menu state from the
 * patterns and then calls plot_graph2d, which paints from the ground up to the legend.
 * Get_Plot_Limits refits the y range to the current x range without drawing. The marker and box
 * functions draw straight on the main window with the limits kept in Plotter_State, so they belong
 * after plot_graph2d and last until the bitmap is shown again.
 */
#include "plotter/graph2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/fault.h"
#include "plotter/plot_modes.h"

namespace plotter {

namespace {

using guikit::Rgb;
using orbelin::text::Trim_Right;

// The 20 colours of the reflections of distance data.
constexpr std::array<int, 20> Distance_Colours = {
    Rgb(0, 255, 0),    Rgb(255, 0, 0),     Rgb(0, 0, 255),   Rgb(255, 255, 0), Rgb(255, 0, 255),
    Rgb(0, 255, 255),  Rgb(0, 0, 0),       Rgb(31, 131, 184), Rgb(0, 0, 191),  Rgb(234, 234, 0),
    Rgb(255, 62, 62),  Rgb(255, 0, 0),     Rgb(249, 87, 9),  Rgb(206, 86, 0),  Rgb(28, 209, 67),
    Rgb(179, 21, 0),   Rgb(7, 178, 1),     Rgb(41, 130, 0),  Rgb(75, 46, 10),  Rgb(246, 90, 1)};

// The kit's style of a preference's style number 1 to 9 (bold and italic
// of the bits bold 1, italic 2, underline 4, opaque 8).
guikit::Font_Style font_style(int style) {
  // Only the bold and italic bits are used here, so underline and opaque fall away. Style 6 gives
  // bits 3 and becomes bold italic; style 9 gives bits 5 and becomes plain bold; a number outside
  // 1 to 9 is normal.
  static constexpr std::array<int, 9> bits = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  const int b = style >= 1 && style <= 9 ? bits[static_cast<std::size_t>(style - 1)] : 0;
  const bool bold = (b & 1) != 0, italic = (b & 2) != 0;
  if (bold && italic) return guikit::Font_Style::Bold_Italic;
  if (bold) return guikit::Font_Style::Bold;
  if (italic) return guikit::Font_Style::Italic;
  return guikit::Font_Style::Normal;
}

void set_font(int font, int style, int size) { Set_Preference_Font(font, style, size); }

// The kit's marker of a marker type 2 to 8 (1 is none).
guikit::Marker marker_of(int type) {
  // Type 2 and unknown types take the filled circle. Type 1 does not get this far from
  // draw_markers, which returns first.
  switch (type) {
    case 3: return guikit::Marker::Filled_Square;
    case 4: return guikit::Marker::Filled_Triangle;
    case 5: return guikit::Marker::Filled_Diamond;
    case 6: return guikit::Marker::Star;
    case 7: return guikit::Marker::Plus;
    case 8: return guikit::Marker::Cross;
    default: return guikit::Marker::Filled_Circle;
  }
}

guikit::Line_Style line_style_of(int style) {
  // Styles 3 and 4 share one pattern, and 0 or an unknown number is solid. Negative styles mean no
  // line and are stopped in draw_line.
  switch (style) {
    case 1: return guikit::Line_Style::Dotted;
    case 2: return guikit::Line_Style::Dashed;
    case 3:
    case 4: return guikit::Line_Style::Dash_Dot;
    default: return guikit::Line_Style::Solid;
  }
}

// The drawing frame of the graph in data units.
struct Frame {
  // Each maximum must lie above its minimum, because To_Window divides by both spans; plot_graph2d
  // widens an empty range before it builds one.
  float xmin, xmax, ymin, ymax;
};

// The points of a curve to draw in the graph's frame, which the kit clips:
// for a line every point inside the x range with its neighbours outside (the
// line reaches the frame's edges, unless it is a piece of a range); for
// markers only the points inside the frame.
struct Series {
  // The two vectors grow together and have equal length, with the points in the order of the
  // pattern.
  std::vector<double> x, y;
};

// With x values 1 to 5 and a frame from 2.5 to 3.5, a line keeps 2, 3 and 4, whereas markers, or a
// line with to_edges false, keep only 3. The count n is cut to the size of x, and y_of is asked
// only for indices below that, so it has to cope with a shorter y vector itself.
template <class Y>
Series curve(const std::vector<float>& x, int n, Y&& y_of, const Frame& f, bool line, bool to_edges = true) {
  Series s;
  const int m = std::min<int>(n, static_cast<int>(x.size()));
  auto inside_x = [&](int i) {
    const double xi = x[static_cast<std::size_t>(i)];
    return std::isfinite(xi) && xi >= f.xmin && xi <= f.xmax;
  };
  for (int i = 0; i < m; ++i) {
    const bool keep =
        inside_x(i) || (line && to_edges && ((i > 0 && inside_x(i - 1)) || (i + 1 < m && inside_x(i + 1))));
    if (!keep) continue;
    const double xi = x[static_cast<std::size_t>(i)];
    const double yi = y_of(i);
    // A point with a non-finite x can still be kept as the neighbour of a point inside, so both
    // values are tested again here. The line then joins the points on either side of the dropped
    // one.
    if (!std::isfinite(xi) || !std::isfinite(yi)) continue;
    // Lines keep points above or below the frame: the clip cuts them at the edge, while dropping
    // them would join the wrong points and flatten a peak that leaves the graph.
    if (!line && (yi < f.ymin || yi > f.ymax)) continue;
    s.x.push_back(xi);
    s.y.push_back(yi);
  }
  return s;
}

void draw_markers(const Series& s, int type, int size, int colour) {
  if (type <= 1 || s.x.empty()) return;
  guikit::Set_Colour(colour);
  guikit::Set_Line_Width(1);
  guikit::Set_Marker(marker_of(type), Milli_to_Units_Double(size));
  guikit::Draw_Markers(s.x, s.y);
}

void draw_line(const Series& s, int style, int width, int colour) {
  // A negative style is the setting for no line, and a line needs two points.
  if (style < 0 || s.x.size() < 2) return;
  guikit::Set_Colour(colour);
  guikit::Set_Line_Style(line_style_of(style));
  guikit::Set_Line_Width(std::max(1, width));
  guikit::Draw_Polyline(s.x, s.y);
  // Style and width stay set in the kit, so they are put back; otherwise the next ticks or borders
  // would come out dashed or thick.
  guikit::Set_Line_Style(guikit::Line_Style::Solid);
  guikit::Set_Line_Width(1);
}

// Gives 0 for an index past the end, so a pattern without calculated values can go through the
// same code. The index must not be negative.
double pick(const std::vector<float>& v, int i) {
  return i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

// Data units to window units of the graph area.
struct To_Window {
  // Held by reference, so the state must outlive this object, and a change of the graph area or
  // window units shows at once.
  const Plotter_State& st;
  Frame f;
  // The right edge serves as the full width, so the conversions count from a left edge at 0; the
  // height is treated likewise.
  double W() const { return st.Window_Units.x2; }
  double H() const { return st.Window_Units.y2; }
  // For an area from 0.1 to 0.9, a width of 1200 and a frame from 10 to 20, the value 15 gives
  // (0.1 + 0.5 * 0.8) * 1200 = 600. Values outside the frame are not held back and land outside
  // the area.
  double x(double v) const {
    const auto& a = st.Graph_Area;
    return (a.x1 + (v - f.xmin) / (f.xmax - f.xmin) * (a.x2 - a.x1)) * W();
  }
  double y(double v) const {
    const auto& a = st.Graph_Area;
    return (a.y1 + (v - f.ymin) / (f.ymax - f.ymin) * (a.y2 - a.y1)) * H();
  }
};

// Works in window units, so set_whole_window must be in force: the ticks hang below the graph
// area, where the graph's clip would cut them.
void x_scale(const Plotter_State& st, const To_Window& tw) {
  const Scale_Style& s = st.prefs.scale_x;
  guikit::Set_Colour(s.colour);
  set_font(s.font, s.style, s.size);
  guikit::Set_Justify(guikit::Justify::Centre);
  const double base = st.Graph_Area.y1 * tw.H();
  const double tick = 0.012 * tw.H();
  const auto ticks = guikit::Nice_Ticks(tw.f.xmin, tw.f.xmax);
  // The tick distance goes along with each value to the text formatting; a single tick has no
  // distance and passes 0.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0;
  for (double t : ticks) {
    const double wx = tw.x(t);
    guikit::Draw_Line(wx, base, wx, base - tick);
    guikit::Draw_Text(wx, base - tick - 2.2 * Milli_to_Units_Double(s.size) * tw.H(),
                      guikit::Tick_Text(t, step));
  }
}

void y_scale(const Plotter_State& st, const To_Window& tw) {
  const Scale_Style& s = st.prefs.scale_y;
  guikit::Set_Colour(s.colour);
  set_font(s.font, s.style, s.size);
  guikit::Set_Justify(guikit::Justify::Right);
  const double left = st.Graph_Area.x1 * tw.W();
  const double tick = 0.008 * tw.W();
  const auto ticks = guikit::Nice_Ticks(tw.f.ymin, tw.f.ymax);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0;
  for (double t : ticks) {
    const double wy = tw.y(t);
    guikit::Draw_Line(left, wy, left - tick, wy);
    // The text ends half a tick length beyond the tick's outer end and is moved down by 0.35 of
    // the character height, so that it sits beside its tick and not above it.
    guikit::Draw_Text(left - 1.5 * tick, wy - 0.35 * Milli_to_Units_Double(s.size) * tw.H(),
                      guikit::Tick_Text(t, step));
  }
}

// A text at a justification letter's place along a horizontal band, in
// the colour and font of its style.  A text longer than the room between
// its place and the window's edges (a pattern's title of many characters)
// gets narrower characters so that it stays whole inside the window, on the
// screen and in every export.
void band_text(const Plotter_State& st, const Text_Style& style, double y, std::string_view text) {
  const double W = st.Window_Units.x2;
  const auto& a = st.Graph_Area;
  const int position = style.position;
  // Position 2 anchors at the left edge of the graph area, 4 at the right edge and any other at
  // its middle.
  const double anchor = position == 2 ? a.x1 : position == 4 ? a.x2 : 0.5 * (a.x1 + a.x2);
  const double margin = 0.01;
  // Room is a fraction of the window's width. A centred text grows both ways, so it has twice the
  // smaller side: an anchor at 0.5 gives 2 * (0.5 - 0.01) = 0.98.
  const double room = position == 2   ? 1 - anchor - margin
                      : position == 4 ? anchor - margin
                                      : 2 * (std::min(anchor, 1 - anchor) - margin);
  guikit::Set_Colour(style.colour);
  set_font(style.font, style.style, style.size);
  // Counts characters and not bytes, by passing over UTF-8 continuation bytes; a Greek theta is
  // two bytes but one character. Counting bytes would narrow such titles too early.
  std::size_t characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;
  // With a room of 0.98 and a character width of 0.014, 80 characters would need 1.12, so the
  // width becomes 0.98 / 80 = 0.01225. The test on the count also keeps an empty text from
  // dividing by zero.
  if (characters > 0 && static_cast<double>(characters) * Milli_to_Units(style.size) > room)
    guikit::Set_Font(Font_Family(style.font), font_style(style.style), room / static_cast<double>(characters), 0);
  switch (position) {
    case 2:
      guikit::Set_Justify(guikit::Justify::Left);
      guikit::Draw_Text(anchor * W, y, text);
      break;
    case 4:
      guikit::Set_Justify(guikit::Justify::Right);
      guikit::Draw_Text(anchor * W, y, text);
      break;
    default:
      guikit::Set_Justify(guikit::Justify::Centre);
      guikit::Draw_Text(anchor * W, y, text);
      break;
  }
}

// The caller sets the colour and font first and leaves out position 1, which stands for no title
// and has no place in the arithmetic below.
void y_legend(const Plotter_State& st, std::string_view text) {
  // Positions 2 to 10: top, centre or bottom, each vertical, rotated -90
  // or rotated +90.
  const int p = st.prefs.label_y.position;
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  const auto& a = st.Graph_Area;
  // Position 6 gives row 1 and turn 1, the middle rotated by -90; position 10 gives row 2 and turn
  // 2, the bottom rotated by +90.
  const int row = (p - 2) / 3, turn = (p - 2) % 3;
  const double y = row == 0 ? a.y2 * H : row == 1 ? 0.5 * (a.y1 + a.y2) * H : a.y1 * H;
  const double angle = turn == 0 ? 0 : turn == 1 ? -90 : 90;
  guikit::Set_Justify(turn == 0 ? guikit::Justify::Left : guikit::Justify::Centre, angle);
  guikit::Draw_Text(turn == 0 ? 0.01 * W : 0.04 * W, y, text);
  // The angle would otherwise stay set for texts drawn later.
  guikit::Set_Justify(guikit::Justify::Left, 0);
}

// The graph's frame: what is drawn in it is cut at its edges.
void set_graph_frame(const Plotter_State& st, const Frame& f) {
  // Area, units and clip stay in force until set_whole_window is called, so anything outside the
  // graph or given in window units needs that call first.
  guikit::Set_Area(st.Graph_Area.x1, st.Graph_Area.y1, st.Graph_Area.x2, st.Graph_Area.y2);
  guikit::Set_Units(f.xmin, f.ymin, f.xmax, f.ymax);
  guikit::Set_Clip(true);
}

// The counterpart of set_graph_frame. The clip has to go off, or titles, scales and the border's
// outer half would be cut at the graph's edges.
void set_whole_window(const Plotter_State& st) {
  guikit::Set_Clip(false);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2,
                    st.Window_Units.y2);
}

bool is_kind(const Profile_File_Record& r, std::string_view kind) { return Profile_Kind(r) == kind; }

// The tick rows of W phases in a zone of height z below the lowest data.
void tick_rows(Plotter_State& st, float zone, int phases) {
  // Without phases the earlier rows stay as they are, and the division into rows is left out.
  if (phases <= 0) return;
  // Each phase takes 8 units, 7 of tick and 1 of gap, and 20 more are spread above and below. The
  // results are heights above Diff_Baseline: a zone of 36 with 2 phases has a unit of 1 and rows
  // from 26 down to 19 and from 18 down to 11.
  st.Tick_Unit = zone / static_cast<float>(8 * phases + 20);
  // The state has rows for 16 phases at most, but the unit is still computed from the full count,
  // so with more phases the rows get thinner.
  for (int p = 1; p <= std::min(phases, 16); ++p) {
    st.Tick_Top[static_cast<std::size_t>(p - 1)] = zone - static_cast<float>(8 * p + 2) * st.Tick_Unit;
    st.Tick_Bottom[static_cast<std::size_t>(p - 1)] = zone - static_cast<float>(8 * p + 9) * st.Tick_Unit;
  }
}

}  // namespace

void Set_Preference_Font(int font, int style, int size) {
  guikit::Set_Font(Font_Family(font), font_style(style), Milli_to_Units(size),
                   Milli_to_Units_Double(size));
}

// Takes the first and last x of each pattern as its ends, so x must be in ascending order. Sets
// the data's extent and resets the plotted x range to it, which drops any zoom in x.
void Set_Data_X_Extent(Plotter_State& st) {
  const int n = st.nperfiles;
  float xlo = std::numeric_limits<float>::max(), xhi = -xlo;
  for (int i = 1; i <= n; ++i) {
    const Diffraction_Pattern& p = st.pattern(i);
    if (p.x.empty()) continue;
    xlo = std::min(xlo, p.x.front());
    // The last valid index: a count of 500 with 400 stored values gives 399, and a count of 0
    // gives 0.
    xhi = std::max(xhi, p.x[std::min(p.x.size(), static_cast<std::size_t>(std::max(1, p.n_points))) - 1]);
  }
  st.Data_XMin = xlo;
  st.Data_XMax = xhi;
  if (st.prefs.ignore_excluded_sides) {
    float ulo = std::numeric_limits<float>::max(), uhi = -ulo;
    for (int i = 1; i <= n; ++i) {
      const Diffraction_Pattern& p = st.pattern(i);
      const Profile_File_Record& r = st.record(i);
      float lo = p.x_min, hi = p.x_max;
      // Raises the lower end past regions that touch it. With data from 5 to 120 and regions 0 to
      // 10, 50 to 60 and 110 to 180, lo becomes 10 and the next loop brings hi down to 110; the
      // middle region touches neither end and changes nothing.
      for (int k = 0; k < r.nexcl; ++k)
        if (r.excl_min[static_cast<std::size_t>(k)] <= 0 || r.excl_min[static_cast<std::size_t>(k)] <= lo)
          lo = std::max(lo, r.excl_max[static_cast<std::size_t>(k)]);
      for (int k = 0; k < r.nexcl; ++k)
        if (r.excl_max[static_cast<std::size_t>(k)] >= hi) hi = std::min(hi, r.excl_min[static_cast<std::size_t>(k)]);
      ulo = std::min(ulo, lo);
      uhi = std::max(uhi, hi);
    }
    // When the regions leave nothing between the ends, the full extent found above stays.
    if (ulo < uhi) {
      st.Data_XMin = ulo;
      st.Data_XMax = uhi;
    }
  }
  st.Plot_XMin = st.Data_XMin;
  st.Plot_XMax = st.Data_XMax;
}

// Rebuilds everything after the set of patterns has changed: limits, the active profile file, the
// menus and the mode, then the drawing. Without patterns only the title screen is shown and the
// limits keep their old values.
void Plot_ReMake(Plotter_State& st) {
  const Plot_Mode mode = st.Plot_Mode;
  if (mode != Plot_Mode::None && mode != Plot_Mode::Single && mode != Plot_Mode::Multi)
    Fault("Fault /dvr_graphics/Plot_ReMake/02 mode invalid por this subroutine");
  if (st.nperfiles == 0) {
    Draw_Title_Screen(st);
    return;
  }
  guikit::Select_Window(guikit::Main_Window);
  const int n = st.nperfiles;
  Set_Data_X_Extent(st);

  float ylo = std::numeric_limits<float>::max(), yhi = -ylo;
  for (int i = 1; i <= n; ++i) {
    ylo = std::min(ylo, st.pattern(i).y_min);
    yhi = std::max(yhi, st.pattern(i).y_max);
  }
  st.Data_YMin = ylo;
  st.Data_YMax = yhi;
  const float r = yhi - ylo;
  // For data from 0 to 1000 the plot runs from -50 to 1050, the difference curve's baseline is
  // -140 and the bottom for a profile file is -200. That bottom replaces Plot_YMin below only when
  // such a file is found.
  st.Plot_YMax = yhi + 0.05f * r;
  st.Plot_YMin = ylo - 0.05f * r;
  st.First_Pattern = 1;
  st.Last_Pattern = n;
  st.Tick_Zone = 0.14f * r;
  st.Diff_Baseline = ylo - 0.14f * r;
  st.PRF_Bottom = ylo - 0.2f * r;
  guikit::Menu_Set_Enabled(cmd::Open_Prf, true);

  st.PRF_Loaded = false;
  // The first pattern of either kind becomes the active one and later ones are passed over.
  // Without a match ProfilePRFactive keeps its former value, so PRF_Loaded is the flag to ask.
  for (int i = 1; i <= n; ++i)
    if (is_kind(st.record(i), "PRF") || is_kind(st.record(i), "MONO")) {
      st.ProfilePRFactive = i;
      st.PRF_Loaded = true;
      break;
    }
  if (st.PRF_Loaded) {
    st.Plot_YMin = st.PRF_Bottom;
    st.PRF_Phase_Count = st.record(st.ProfilePRFactive).nphases;
    tick_rows(st, st.Tick_Zone, st.PRF_Phase_Count);
  }

  // The units of x can be switched only if all patterns share one scattering variable. Comparing
  // each with the first is enough, and there is a first because the empty case has returned.
  st.Mixed_Scattering_Variables = false;
  const std::string first(Trim_Right(st.pattern(1).scat_var));
  for (int i = 2; i <= n; ++i)
    if (Trim_Right(st.pattern(i).scat_var) != first) st.Mixed_Scattering_Variables = true;
  if (st.Mixed_Scattering_Variables) {
    guikit::Menu_Set_Enabled(cmd::X_2Theta, false);
    guikit::Menu_Set_Enabled(cmd::X_TOF, false);
  } else {
    guikit::Menu_Set_Enabled(cmd::X_2Theta, first == "2theta");
    guikit::Menu_Set_Enabled(cmd::X_TOF, first == "TOF");
  }

  if (n == 1) {
    Enter_Mode_Calculation(st, 0);
    Enter_Mode_Single(st);
    // Peaks, background points and generated reflections belong to the data shown before and must
    // not carry over to the new pattern.
    st.Detected_Peaks.clear();
    st.Background_Points.clear();
    st.HKLGen_Count = 0;
    // Done after the mode is entered, so that this choice is the last word on these menu entries.
    if (st.PRF_Loaded)
      for (int c : {cmd::Profile_Fitting, cmd::Fit_Enable, cmd::Fit_Disable, cmd::Background,
                    cmd::Background_Enable, cmd::Background_Disable, cmd::HKL_Gen, cmd::Spectral_Lines})
        guikit::Menu_Set_Enabled(c, false);
  } else {
    Enter_Mode_Multi(st);
  }
  plot_graph2d(st, n, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
}

namespace {

// ------------------------------------------------------------ the graph's parts

// A fresh bitmap of the main window's size, the target of the drawing.
void begin_graph_bitmap(Plotter_State& st) {
  // The old bitmap is destroyed before its handle is overwritten, where 0 means there is none. The
  // size is asked each time so that the bitmap follows the window, and all later drawing goes into
  // it until show_graph_bitmap selects the window again.
  guikit::Select_Window(guikit::Main_Window);
  if (st.Plot_Bitmap != 0) guikit::Bitmap_Destroy(st.Plot_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  st.Plot_Bitmap = guikit::Bitmap_Create(size.width, size.height);
  guikit::Select_Target(st.Plot_Bitmap);
}

// The window's background and the graph area filled in the foreground.
void draw_graph_ground(const Plotter_State& st, const To_Window& tw) {
  const Plotter_Preferences& pr = st.prefs;
  const auto& a = st.Graph_Area;
  // This has to come before any curve, since the clearing and the filled rectangle cover whatever
  // is already in the bitmap.
  set_whole_window(st);
  guikit::Set_Background(pr.graph2d_background);
  guikit::Clear_Area();
  guikit::Set_Colour(pr.graph2d_foreground);
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Draw_Rectangle(a.x1 * tw.W(), a.y1 * tw.H(), a.x2 * tw.W(), a.y2 * tw.H());
}

// The observed points of a pattern inside its excluded regions drawn again
// in the excluded colour.
void draw_excluded_regions(const Plotter_State& st, const Diffraction_Pattern& p, const Profile_File_Record& r,
                           const Profile_Style& s, bool mono, const Frame& f) {
  const Plotter_Preferences& pr = st.prefs;
  // The caller makes sure that x is not empty, as front and the last index need at least one
  // point.
  const float first = p.x.front();
  const float last = p.x[std::min(p.x.size(), static_cast<std::size_t>(std::max(1, p.n_points))) - 1];
  for (int k = 0; k < r.nexcl; ++k) {
    const float lo = r.excl_min[static_cast<std::size_t>(k)], hi = r.excl_max[static_cast<std::size_t>(k)];
    // Leaves out regions with reversed limits and those wholly outside the visible range or the
    // pattern's own data.
    if (!(lo <= hi && lo < f.xmax && hi > f.xmin && lo <= last && hi >= first)) continue;
    // The region cut to the visible part: 20 to 30 in a frame from 25 to 60 gives 25 to 30.
    const Frame band{std::max(lo, f.xmin), std::min(hi, f.xmax), f.ymin, f.ymax};
    const Series in_region = curve(p.x, p.n_points, [&](int j) { return pick(p.y, j); }, band, false);
    if (in_region.x.size() < 2) continue;
    draw_markers(in_region, s.marker_type, s.marker_size, pr.excluded_colour);
    // The points are selected again because a line also needs those above or below the frame. With
    // to_edges false the line ends at the last point inside the region and does not run on to a
    // neighbour that is not excluded.
    if (s.line_style >= 0 && !mono)
      draw_line(curve(p.x, p.n_points, [&](int j) { return pick(p.y, j); }, band, true, false), s.line_style,
                s.line_width, pr.excluded_colour);
  }
}

// Pattern i in its style: the observed markers, the error bars of a single
// crystal's data, the observed line, the calculated line when it has one and
// the excluded regions.
void draw_pattern(Plotter_State& st, int i, const Frame& f) {
  const Plotter_Preferences& pr = st.prefs;
  const Diffraction_Pattern& p = st.pattern(i);
  const Profile_File_Record& r = st.record(i);
  // The twelve styles repeat, so pattern 13 looks like pattern 1.
  const Profile_Style& s = pr.profile_styles[static_cast<std::size_t>((i - 1) % 12)];
  const bool mono = is_kind(r, "MONO");
  const Series obs = curve(p.x, p.n_points, [&](int k) { return pick(p.y, k); }, f, false);
  draw_markers(obs, s.marker_type, s.marker_size, s.marker_colour);
  if (mono && !p.sigma.empty()) {
    guikit::Set_Colour(s.line_colour);
    std::vector<double> err;
    Series bars = curve(p.x, p.n_points, [&](int k) { return pick(p.y, k); }, f, false);
    // Finds the sigma of each kept point by walking both lists in step, since curve keeps the
    // order and copies x unchanged. For x of 1, 2, 3, 4 and a frame from 2 to 3, the bars take
    // sigma entries 1 and 2, counted from 0.
    for (std::size_t k = 0, j = 0; k < p.x.size() && j < bars.x.size(); ++k)
      if (p.x[k] == bars.x[j]) {
        // The stored sigma is treated as a variance, so 4 gives a bar of 2, and a negative value
        // counts as 0 to keep the root defined.
        err.push_back(std::sqrt(std::max(0.0, pick(p.sigma, static_cast<int>(k)))));
        ++j;
      }
    guikit::Chart_Error_Bars(bars.x, bars.y, err);
  }
  if (!mono && s.line_style >= 0)
    draw_line(curve(p.x, p.n_points, [&](int k) { return pick(p.y, k); }, f, true), s.line_style, s.line_width,
              s.line_colour);
  if (st.Profile_Has_Calc[static_cast<std::size_t>(i - 1)])
    draw_line(curve(p.x, p.n_points, [&](int k) { return pick(p.ycalc, k); }, f, true), pr.ycalc_style.line_style,
              pr.ycalc_style.line_width, pr.ycalc_style.colour);
  // Comes last so that the excluded colour covers the normal markers and line.
  if (pr.show_excluded && !p.x.empty()) draw_excluded_regions(st, p, r, s, mono, f);
}

// The title above the graph: the last pattern's title up to its cell, or
// the preference's title of one or of several patterns.
void draw_graph_title(Plotter_State& st, int n, const To_Window& tw) {
  const Plotter_Preferences& pr = st.prefs;
  std::string title = st.pattern(n).title;
  // A title such as "PbSO4 CELL: 8.4" is cut to "PbSO4"; one without the word stays whole.
  if (const std::size_t cell = title.find("CELL:"); cell != std::string::npos) title.resize(cell);
  title = std::string(Trim_Right(title));
  const std::string single(Trim_Right(pr.title_single));
  // A single-pattern title of fewer than five characters in the preferences counts as not set, and
  // the pattern's own title is used.
  const std::string text =
      n == 1 ? (single.size() < 5 ? title : single) : std::string(Trim_Right(pr.title_multi));
  band_text(st, pr.title_text, (st.Graph_Area.y2 + 0.03) * tw.H(), text);
}

// The y scale's numbers below zero covered by the background, when the
// profile file hides them.
void hide_negative_scale(const Plotter_State& st, const To_Window& tw) {
  const auto& a = st.Graph_Area;
  const double h0 = tw.y(0.0);
  // Only the left margin is covered, from just below the graph's bottom to 0.9 of the height of
  // zero, which leaves the number 0 visible. If zero is at or below the bottom there is nothing to
  // hide.
  if (h0 > a.y1 * tw.H()) {
    guikit::Set_Colour(st.prefs.graph2d_background);
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Draw_Rectangle(0, 0.9 * a.y1 * tw.H(), a.x1 * tw.W(), 0.9 * h0);
  }
}

// The axis titles, taken from the first pattern's legends unless a profile
// file is on show.
void draw_axis_titles(Plotter_State& st, int n, const To_Window& tw) {
  const Plotter_Preferences& pr = st.prefs;
  if (pr.label_y.position != 1) {
    // The legend is copied into the state, so it remains the axis title for later drawings until
    // something replaces it. With a profile file the title already in the state is used.
    if (n >= 1 && !Trim_Right(st.pattern(1).y_legend).empty() && !st.PRF_Loaded)
      st.YAxis_Title = st.pattern(1).y_legend;
    guikit::Set_Colour(pr.label_y.colour);
    set_font(pr.label_y.font, pr.label_y.style, pr.label_y.size);
    y_legend(st, Trim_Right(st.YAxis_Title));
  }
  if (pr.label_x.position != 1) {
    if (n >= 1 && !Trim_Right(st.pattern(1).x_legend).empty() && !st.PRF_Loaded)
      st.XAxis_Title = st.pattern(1).x_legend;
    band_text(st, pr.label_x, (st.Graph_Area.y1 - 0.1) * tw.H(), Trim_Right(st.XAxis_Title));
  }
}

// The title, the scales and the axis titles around the graph.
void draw_graph_labels(Plotter_State& st, int n, const To_Window& tw) {
  const Plotter_Preferences& pr = st.prefs;
  set_whole_window(st);
  guikit::Set_Line_Width(1);
  if (n >= 1 && pr.title_text.position != 1) draw_graph_title(st, n, tw);
  y_scale(st, tw);
  // Must stand between the two scales: it covers numbers that y_scale has drawn, and what follows
  // is painted over the covered strip and stays visible.
  if (st.PRF_Loaded && pr.hide_negative) hide_negative_scale(st, tw);
  x_scale(st, tw);
  draw_axis_titles(st, n, tw);
}

// A tick per reflection of the profile file inside the x range, in the row
// of its phase (coloured by its code for distance data).
void draw_reflection_ticks(const Plotter_State& st, const Diffraction_Pattern& p, const Profile_File_Record& r,
                           const Frame& f) {
  const bool distance = Trim_Right(p.scat_var) == "Distance";
  for (int j = 0; j < r.nrefl; ++j) {
    const float pos = (*r.refl_pos)[static_cast<std::size_t>(j)];
    const int q = (*r.refl_phase)[static_cast<std::size_t>(j)];
    // Phases count from 1, and only those with a row filled by tick_rows can be drawn.
    if (q < 1 || q > std::min(16, r.nphases) || pos < f.xmin || pos > f.xmax) continue;
    if (distance && r.refl_code) {
      // Code 23 gives 3, the third colour. A multiple of 20 gives 0 and is raised to 1, which
      // keeps the index below from going under zero.
      const int c = std::max(1, (*r.refl_code)[static_cast<std::size_t>(j)] % 20);
      guikit::Set_Colour(Distance_Colours[static_cast<std::size_t>(c - 1)]);
    }
    // Rows are stored as heights above the baseline, so they move with it when the y range is
    // refitted.
    guikit::Draw_Line(pos, st.Diff_Baseline + st.Tick_Bottom[static_cast<std::size_t>(q - 1)], pos,
                      st.Diff_Baseline + st.Tick_Top[static_cast<std::size_t>(q - 1)]);
  }
}

// What a profile file adds to the active pattern: the calculated and the
// difference curves and the reflection ticks.
void draw_refinement(Plotter_State& st, int n, const Frame& f) {
  const Plotter_Preferences& pr = st.prefs;
  const int pa = st.ProfilePRFactive;
  // The active pattern has to be among the n drawn ones before its record is used.
  if (pa < 1) Fault("Fault /dvr_graphics/plot_graph2d/034");
  if (pa > n) Fault("Fault /dvr_graphics/plot_graph2d/035");
  const Diffraction_Pattern& p = st.pattern(pa);
  const Profile_File_Record& r = st.record(pa);
  const bool mono = is_kind(r, "MONO");
  // The labels left the whole window selected, so the graph's units and clip are set again.
  set_graph_frame(st, f);
  // Single-crystal data are separate reflections, so their curves are drawn as markers and not
  // joined by a line.
  auto calc_curve = [&](const Curve_Style& cs, auto&& y_of) {
    if (mono) {
      draw_markers(curve(p.x, p.n_points, y_of, f, false), cs.marker_type, cs.marker_size, cs.colour);
    } else {
      draw_line(curve(p.x, p.n_points, y_of, f, true), cs.line_style, cs.line_width, cs.colour);
    }
  };
  if (st.Show_Ycalc) calc_curve(pr.ycalc_style, [&](int k) { return pick(p.ycalc, k); });
  if (st.Show_Ydiff)
    calc_curve(pr.ydiff_style, [&](int k) { return st.Diff_Baseline + pick(p.y, k) - pick(p.ycalc, k); });
  guikit::Set_Colour(pr.reflections_colour);
  guikit::Set_Line_Width(pr.reflections_width);
  if (st.Show_Reflections && r.nphases > 0 && r.refl_pos && r.refl_phase) draw_reflection_ticks(st, p, r, f);
  guikit::Set_Line_Width(1);
}

// The centring target when asked for, and the graph's border.
void draw_graph_border(const Plotter_State& st, const To_Window& tw) {
  const auto& a = st.Graph_Area;
  const double W = tw.W(), H = tw.H();
  set_whole_window(st);
  if (st.Centre_Target) {
    guikit::Set_Line_Width(1);
    guikit::Set_Fill(guikit::Fill::Outline);
    guikit::Set_Colour(Rgb(0, 0, 0));
    guikit::Draw_Line(0.5 * W, a.y1 * H, 0.5 * W, a.y2 * H);
    guikit::Draw_Line(a.x1 * W, 0.5 * H, a.x2 * W, 0.5 * H);
    // These two rectangles are in fixed window units around the centre 600, 400, so unlike the
    // cross lines they do not follow the window's units.
    guikit::Draw_Rectangle(500, 320, 700, 480);
    guikit::Draw_Rectangle(400, 240, 800, 560);
  }
  guikit::Set_Line_Width(2);
  guikit::Set_Colour(Rgb(0, 0, 0));
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Line_Width(1);
}

// A line, a marker and the file name of each pattern.
void draw_legend(Plotter_State& st, int n, const To_Window& tw) {
  const Plotter_Preferences& pr = st.prefs;
  const double W = tw.W(), H = tw.H();
  set_font(pr.legend.font, pr.legend.style, pr.legend.size);
  guikit::Set_Justify(guikit::Justify::Left);
  const double x = pr.legend.position == 2 ? 0.18 * W : pr.legend.position == 3 ? 0.7 * W : 0.87 * W;
  for (int i = 1; i <= n; ++i) {
    const Profile_Style& s = pr.profile_styles[static_cast<std::size_t>((i - 1) % 12)];
    // Rows go down from 0.8 of the height in steps of 0.02, so the 32nd, the last that
    // plot_graph2d allows, is at 0.18.
    const double y = (0.8 - 0.02 * (i - 1)) * H;
    guikit::Set_Colour(s.line_colour);
    guikit::Draw_Line(x, y, x + 0.02 * W, y);
    guikit::Set_Colour(s.marker_colour);
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Set_Marker(guikit::Marker::Filled_Circle, 0.008);
    guikit::Draw_Marker(x + 0.01 * W, y);
    guikit::Set_Colour(Rgb(0, 0, 0));
    guikit::Draw_Text(x + 0.025 * W, y - 0.004 * H, st.record(i).file_name);
  }
}

// The bitmap shown in the main window.
void show_graph_bitmap(const Plotter_State& st) {
  // Drawing goes back to the window here; without it later output would still land in the bitmap.
  guikit::Select_Target(guikit::Main_Window);
  set_whole_window(st);  // mouse positions arrive in window units
  guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
}

}  // namespace

void plot_graph2d(Plotter_State& st, int n, float xmin, float xmax, float ymin, float ymax) {
  begin_graph_bitmap(st);
  // Keeps the limits as they were asked for, before an empty range is widened below.
  st.Drawn_Limits = {xmin, xmax, ymin, ymax};
  // Equal or reversed limits would make the conversion to window units divide by zero or run
  // backwards.
  if (!(xmax > xmin)) xmax = xmin + 1;
  if (!(ymax > ymin)) ymax = ymin + 1;
  const Frame f{xmin, xmax, ymin, ymax};
  const To_Window tw{st, f};
  draw_graph_ground(st, tw);
  set_graph_frame(st, f);
  // The order from here on is the layering: curves on the ground, labels around them, then the
  // profile file's curves, and the border and legend on top.
  for (int i = 1; i <= n; ++i)
    if (st.Profile_Shown[static_cast<std::size_t>(i - 1)]) draw_pattern(st, i, f);
  draw_graph_labels(st, n, tw);
  if (st.PRF_Loaded) draw_refinement(st, n, f);
  draw_graph_border(st, tw);
  if (st.prefs.legend.position != 1 && n <= 32) draw_legend(st, n, tw);
  show_graph_bitmap(st);
}

void Get_Plot_Limits(Plotter_State& st) {
  // The start values are swapped on purpose, so that any point narrows them from the wrong side.
  // If no point lies inside the x range lo stays above hi and the old y limits are kept.
  float hi = st.Data_YMin, lo = st.Data_YMax;
  for (int i = 1; i <= st.nperfiles; ++i) {
    const Diffraction_Pattern& p = st.pattern(i);
    // Uses the smallest of the count and the two vector sizes, with a negative count taken as 0.
    const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, p.n_points)),
                                                std::min(p.x.size(), p.y.size()));
    for (std::size_t k = 0; k < m; ++k)
      if (p.x[k] > st.Plot_XMin && p.x[k] < st.Plot_XMax) {
        hi = std::max(hi, p.y[k]);
        lo = std::min(lo, p.y[k]);
      }
  }
  if (!(lo < hi)) return;
  const float m = 0.05f * (hi - lo);
  st.Plot_YMax = hi + m;
  st.Plot_YMin = lo - m;
  if (!st.PRF_Loaded) return;
  const float b = lo - m;
  // Here the distances start from the plot's lower margin and not from the lowest data. For data
  // from 0 to 1000, b is -50 and the height 1100, which gives a zone of 154, a baseline of -204
  // and a bottom of -270.
  const float z = 0.14f * (st.Plot_YMax - b);
  st.Diff_Baseline = b - z;
  st.Plot_YMin = st.PRF_Bottom = b - 0.2f * (st.Plot_YMax - b);
  const int w = st.PRF_Phase_Count;
  tick_rows(st, z, w);
  // Without the difference curve its space is given back. In the same example with one phase, the
  // lower edge rises from -270 to -143.5, the foot of the tick row, or to -50 when the ticks are
  // hidden too. The rows must already be recomputed for this.
  if (!st.Show_Ydiff) {
    st.Plot_YMin = b;
    if (st.Show_Reflections && w >= 1)
      st.Plot_YMin = st.Diff_Baseline + st.Tick_Bottom[static_cast<std::size_t>(std::min(w, 16) - 1)];
  }
}

void Draw_Index_Markers(Plotter_State& st, std::span<const int> reflections) {
  if (reflections.empty() || st.ProfilePRFactive < 1) return;
  const Profile_File_Record& r = st.record(st.ProfilePRFactive);
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Colour(Rgb(255, 0, 0));
  guikit::Set_Line_Width(3);
  set_graph_frame(st, {st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax});
  for (int j : reflections) {
    // Reflection numbers count from 1; numbers out of range or records without positions are
    // passed over without a message.
    if (j < 1 || j > r.nrefl || !r.refl_pos || !r.refl_phase) continue;
    const int q = (*r.refl_phase)[static_cast<std::size_t>(j - 1)];
    if (q < 1 || q > 16) continue;
    const float pos = (*r.refl_pos)[static_cast<std::size_t>(j - 1)];
    guikit::Draw_Line(pos, st.Diff_Baseline + st.Tick_Top[static_cast<std::size_t>(q - 1)], pos,
                      st.Diff_Baseline + st.Tick_Bottom[static_cast<std::size_t>(q - 1)]);
  }
  // Clip and units go back to the whole window, in which the mouse positions are expected.
  set_whole_window(st);
  guikit::Set_Line_Width(1);
}

void Draw_Point_Markers(Plotter_State& st, std::span<const int> entries) {
  if (entries.empty()) return;
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Colour(Rgb(255, 0, 255));
  guikit::Set_Line_Width(3);
  set_graph_frame(st, {st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax});
  for (int k : entries) {
    // Entries also count from 1, and stale numbers past the end of the list are skipped.
    if (k < 1 || k > static_cast<int>(st.HKLGen_Reflections.size())) continue;
    const HKLGen_Reflection& h = st.HKLGen_Reflections[static_cast<std::size_t>(k - 1)];
    // The line rises from the bottom of the plot to the reflection's height, in data units.
    guikit::Draw_Line(h.position, st.Plot_YMin, h.position, h.height);
  }
  set_whole_window(st);
  guikit::Set_Line_Width(1);
}

// The corner x, y is in data units and is the lower left one, while the size is in window units, 6
// per character and 20 per line. A width of 30 with 4 lines makes a box of 180 by 80 whatever the
// zoom.
void Draw_Legend_Box(Plotter_State& st, float x, float y, int width,
                     std::span<const std::string> lines) {
  const int count = static_cast<int>(lines.size());
  if (count < 1) return;
  const To_Window tw{st, {st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax}};
  const double W = tw.W(), H = tw.H();
  const double x1 = tw.x(x), y1 = tw.y(y), x2 = x1 + 6.0 * width, y2 = y1 + 20.0 * count;
  guikit::Select_Target(guikit::Main_Window);
  set_whole_window(st);
  guikit::Set_Colour(Rgb(220, 220, 220));
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Draw_Rectangle(x1, y1, x2, y2);
  guikit::Set_Colour(Rgb(0, 0, 0));
  // Black edges below and on the right with white ones on the left and above make the box look
  // raised.
  guikit::Draw_Line(x1, y1, x2, y1);
  guikit::Draw_Line(x2, y1, x2, y2);
  guikit::Set_Colour(Rgb(255, 255, 255));
  guikit::Draw_Line(x1, y1, x1, y2);
  guikit::Draw_Line(x1, y2, x2, y2);
  // From here one unit is one character column across and one text line up, so the texts can be
  // placed by their number.
  guikit::Set_Area(x1 / W, y1 / H, x2 / W, y2 / H);
  guikit::Set_Units(0, 0, width, count);
  guikit::Set_Colour(guikit::Black);
  guikit::Set_Justify(guikit::Justify::Left);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.007, 0.015);
  // The units grow upwards, so the first string is the lowest row, at 0.5, and the last is the top
  // one.
  for (int k = 1; k <= count; ++k) guikit::Draw_Text(0.5, k - 0.5, lines[static_cast<std::size_t>(k - 1)]);
  set_whole_window(st);
}

}  // namespace plotter
