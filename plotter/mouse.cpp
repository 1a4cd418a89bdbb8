/*
 * Turns mouse events on a plotted graph into zooming and panning. Each handler is called once per
 * event and takes a drag as a press, some moves and a release, so whatever must last from one call
 * to the next is kept in the plotter state. A press switches on the reports of button releases,
 * and the release switches them off again. While a zoom drag runs, shapes are drawn in
 * exclusive-or mode, where a second identical drawing removes the first; this needs the last drawn
 * position, kept in Zoom_Current. The release then either sets new plot limits or, for a very
 * narrow rectangle, counts as a click.
 */
#include "plotter/mouse.h"

#include <cmath>
#include <string>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/graph2d.h"
#include "plotter/mouse_edit.h"
#include "plotter/plot_coordinates.h"
#include "plotter/redraw.h"
#include "plotter/reflection_labels.h"

namespace plotter {

namespace {

using guikit::Event_Kind;

constexpr double Pi = 3.141592653589793;

// The kit's buttons: 1 left, 2 right, 3 middle.
constexpr int Left = 1, Right = 2;

guikit::Point to_plot(const Plotter_State& st, double wx, double wy) {
  return Window_To_Plot(st, wx, wy);
}

// Makes drawing coordinates equal to event positions. spectral_lines changes the area and the
// units, so each rubber band sets this frame again before it draws.
void window_frame(const Plotter_State& st) {
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
}

void rubber_band(const Plotter_State& st, guikit::Point a, guikit::Point b) {
  window_frame(st);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(a.x, a.y, b.x, b.y);
}

// The spectral lines at the pointer's window x, each in its colour.
void spectral_lines(Plotter_State& st, double wx) {
  const auto& d = st.Drawn_Limits;
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Area(st.Graph_Area.x1, st.Graph_Area.y1, st.Graph_Area.x2, st.Graph_Area.y2);
  // Drawn_Limits holds x min, x max, y min, y max, while the call takes both lower ends first,
  // hence the order 0, 2, 1, 3.
  guikit::Set_Units(d[0], d[2], d[1], d[3]);
  const float x = static_cast<float>(to_plot(st, wx, 0).x);
  const Diffraction_Pattern& p = st.pattern(1);
  const float ref = p.conversion[0];
  // The first line is the pointer itself. The others are the angles at which the same lattice
  // spacing would diffract at other wavelengths, taking conversion[0] as the wavelength of the
  // plotted pattern.
  const float lines[4] = {x, Convert_2Theta_Wavelength(x, ref, p.conversion[1]),
                          Convert_2Theta_Wavelength(x, ref, p.conversion[3]),
                          Convert_2Theta_Wavelength(x, ref, 1.4763f)};
  const char* const colours[4] = {"Yellow", "Magenta", "Green", "cyan"};
  for (int k = 0; k < 4; ++k) {
    if (st.Spectral_Line_Shown[static_cast<std::size_t>(k)] != 1) continue;
    guikit::Set_Colour(guikit::Colour_Named(colours[k]));
    guikit::Draw_Line(lines[k], d[2], lines[k], d[3]);
  }
  window_frame(st);
}

bool inside_drawn(const Plotter_State& st, guikit::Point p) { return Inside_Drawn_Limits(st, p); }

void read_out(Plotter_State& st, guikit::Point p) {
  if (!inside_drawn(st, p)) {
    // MouseMovement_Zoom reads this flag on a later release, before it passes a click to the
    // calculation tool.
    st.Pointer_In_Plot = false;
    for (int f = 2; f <= 4; ++f) guikit::Status_Bar_Text(guikit::Main_Window, f, " ");
    return;
  }
  st.Pointer_In_Plot = true;
  int n = 0;
  if (st.nperfiles >= 1) {
    const Diffraction_Pattern& first = st.pattern(1);
    // Locate_Sorted counts from zero, so one is added for display. The number refers to the first
    // profile only and stays 0 when none is loaded.
    n = orbelin::math::Locate_Sorted(first.x, first.n_points, static_cast<float>(p.x)) + 1;
  }
  using orbelin::text::Write_F;
  guikit::Status_Bar_Text(guikit::Main_Window, 2, " N= " + orbelin::text::Write_I(n, 6));
  guikit::Status_Bar_Text(guikit::Main_Window, 3, " X= " + Write_F(p.x, 12, 4));
  guikit::Status_Bar_Text(guikit::Main_Window, 4, " Y= " + Write_F(p.y, 12, 1));
}

}  // namespace

float Convert_2Theta_Wavelength(float two_theta, float lambda_ref, float lambda_new) {
  // For 60 degrees and a wavelength ratio of 1.5, s is 1.5 * 0.5 = 0.75 and the result about 97.2.
  // A ratio of 3 gives s = 1.5, which has no arc-sine and is held at 90, so the result is 180.
  const double s = lambda_new / lambda_ref * std::sin(two_theta / 2.0 * Pi / 180.0);
  const double a = s > 1 ? 90.0 : s < -1 ? -90.0 : std::asin(s) * 180.0 / Pi;
  return static_cast<float>(2 * a);
}

int Find_Pointed_Pattern(Plotter_State& st, float x, float y) {
  int best = 0;
  double nearest = 1e30;
  for (int k = 1; k <= st.nperfiles; ++k) {
    const Diffraction_Pattern& p = st.pattern(k);
    if (p.x.empty() || x < p.x_min || x > p.x_max) continue;
    const int i = orbelin::math::Locate_Sorted(p.x, p.n_points, x);
    if (i < 0 || static_cast<std::size_t>(i) >= p.y.size()) continue;
    // Only the vertical distance at the one stored point located for x counts. The strict
    // comparison below lets the lower-numbered profile win a tie.
    const double distance = std::fabs(p.y[static_cast<std::size_t>(i)] - y);
    if (distance < nearest) {
      nearest = distance;
      best = k;
    }
  }
  return best;
}

void MouseMovement_Zoom(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  const guikit::Point here{e.x, e.y};
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    st.Zoom_Held = 1;
    // Both corners start at the press, so the first move has a shape of known position to remove.
    st.Zoom_Start = st.Zoom_Current = here;
    guikit::Set_Xor(true);
    if (st.Spectral_Lines_On) {
      spectral_lines(st, here.x);
    } else {
      rubber_band(st, st.Zoom_Start, st.Zoom_Current);
    }
  } else if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    if (st.Plot_Mode == Plot_Mode::Calculation) {
      st.Plot_XMin = st.Data_XMin;
      st.Plot_XMax = st.Data_XMax;
      // The full view leaves 5% of the data height free above and below: data from 0 to 1000 is
      // shown from -50 to 1050.
      const float d = 0.05f * (st.Data_YMax - st.Data_YMin);
      st.Plot_YMin = st.Data_YMin - d;
      st.Plot_YMax = st.Data_YMax + d;
      Plot_by_Mode(st);
    } else {
      Plot_ReMake(st);
    }
  } else if (e.kind == Event_Kind::Mouse_Move) {
    const guikit::Point p = to_plot(st, here.x, here.y);
    read_out(st, p);
    if (st.Zoom_Held != 1) {
      Hover_Reflections(st, static_cast<float>(p.x), static_cast<float>(p.y));
      return;
    }
    guikit::Set_Xor(true);
    if (st.Spectral_Lines_On) {
      const float x = static_cast<float>(to_plot(st, here.x, 0).x);
      // Leaving before Zoom_Current changes keeps it equal to the lines still on screen, so the
      // next removal hits them exactly.
      if (x < st.Drawn_Limits[0] || x > st.Drawn_Limits[1]) return;
      spectral_lines(st, st.Zoom_Current.x);
      spectral_lines(st, here.x);
    } else {
      // The old rectangle is removed first, with the same corners it was drawn with, and then the
      // new one is drawn.
      rubber_band(st, st.Zoom_Start, st.Zoom_Current);
      rubber_band(st, st.Zoom_Start, here);
    }
    st.Zoom_Current = here;
  } else if (e.kind == Event_Kind::Mouse_Up && e.values[0] == Left) {
    st.Zoom_Held = 0;
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    // With spectral lines on, the release only removes the lines; the plot limits stay as they
    // are.
    if (st.Spectral_Lines_On) {
      spectral_lines(st, st.Zoom_Current.x);
      guikit::Set_Xor(false);
      return;
    }
    rubber_band(st, st.Zoom_Start, st.Zoom_Current);
    guikit::Set_Xor(false);
    rubber_band(st, st.Zoom_Start, here);
    st.Zoom_Current = here;
    const guikit::Point a = to_plot(st, st.Zoom_Start.x, st.Zoom_Start.y);
    const guikit::Point b = to_plot(st, here.x, here.y);
    // Only the width in plot units decides: a tall drag no wider than 0.002 is still a click.
    if (std::fabs(a.x - b.x) > 0.002) {
      st.Plot_YMin = static_cast<float>(std::min(a.y, b.y));
      st.Plot_YMax = static_cast<float>(std::max(a.y, b.y));
      st.Plot_XMin = static_cast<float>(std::min(a.x, b.x));
      st.Plot_XMax = static_cast<float>(std::max(a.x, b.x));
      plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
      if (st.Plot_Mode == Plot_Mode::Calculation) Plot_by_Mode(st);
      return;
    }
    // A click must not change the view, so the plot limits go back to the drawn ones before
    // anything is redrawn.
    st.Plot_XMin = st.Drawn_Limits[0];
    st.Plot_XMax = st.Drawn_Limits[1];
    st.Plot_YMin = st.Drawn_Limits[2];
    st.Plot_YMax = st.Drawn_Limits[3];
    if (st.Plot_Mode == Plot_Mode::Calculation) {
      if (!st.Pointer_In_Plot) return;
      // The tool gets the press position, not the release position.
      Calculation_Tool_Click(st, static_cast<float>(a.x), static_cast<float>(a.y));
      Plot_by_Mode(st);
      return;
    }
    if (st.Plot_Mode == Plot_Mode::Single || st.Plot_Mode == Plot_Mode::Multi) {
      if (!st.prefs.live_reflections) {
        guikit::Select_Target(guikit::Main_Window);
        guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
      } else if (st.PRF_Loaded && st.Show_Reflections) {
        Log_Reflection_Labels(st, st.Hover_PRF.found);
      } else {
        plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
      }
      if (st.Plot_Mode == Plot_Mode::Multi)
        guikit::Status_Bar_Text(guikit::Main_Window, 2,
                                "Pointed Pattern " + orbelin::text::Write_I(
                                                         Find_Pointed_Pattern(st, static_cast<float>(a.x),
                                                                              static_cast<float>(a.y)),
                                                         4));
    }
  }
}

void MouseMovement_DragPlot(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  const guikit::Point p = to_plot(st, e.x, e.y);
  const bool inside = p.x > st.Plot_XMin && p.x < st.Plot_XMax && p.y > st.Plot_YMin && p.y < st.Plot_YMax;
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    if (!inside) return;
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    st.Drag_Held = true;
    st.Drag_Last = p;
  } else if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    st.MoveMode = 0;
    guikit::Busy_Cursor(false);
    guikit::Select_Window(guikit::Main_Window);
    guikit::Menu_Set_Enabled(40113, false);
    guikit::Menu_Set_Enabled(40105, true);
  } else if (e.kind == Event_Kind::Mouse_Up) {
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    st.Drag_Held = false;
  } else if (e.kind == Event_Kind::Mouse_Move) {
    if (inside && st.Drag_Held) {
      // The limits move against the pointer, so the graph moves with it. A move from x 10 to 12
      // gives gx = -1, and limits 0 to 50 become -1 to 49. Adding the same step to both ends keeps
      // the width.
      const float gx = static_cast<float>(0.5 * (st.Drag_Last.x - p.x));
      const float gy = static_cast<float>(0.5 * (st.Drag_Last.y - p.y));
      st.Plot_XMin += gx;
      st.Plot_XMax += gx;
      st.Plot_YMin += gy;
      st.Plot_YMax += gy;
      Plot_by_Mode(st);
    }
    // Also updated outside the graph and with no button held, so a drag that comes back inside
    // does not jump by the whole way travelled outside.
    st.Drag_Last = p;
  }
}

}  // namespace plotter
