/*
 * Edits the loaded data with the mouse: it marks excluded bands, shifts or scales the selected
 * profiles, and handles clicks for the fit, peak and background tools. The drag modes read
 * st.Event_Message and keep the held flag and the start and end points in a drag record of their
 * own between events. Their moving shapes are drawn in exclusive-or mode, so a shape must be drawn
 * again from the unchanged record before its end point moves. A shift or scaling asks for
 * confirmation on release, changes the stored values and redraws the plot. Tool clicks arrive
 * through Calculation_Tool_Click in plot units and work on lists in the state.
 */
#include "plotter/mouse_edit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/patterns/pattern_operations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/excluded_regions.h"
#include "plotter/graph2d.h"
#include "plotter/plot_coordinates.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using guikit::Event_Kind;
using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

constexpr int Left = 1, Right = 2;
// Upper bounds for the three lists; the edit functions test them before they add an entry.
constexpr std::size_t Max_Fit_Peaks = 100, Max_Detected_Peaks = 200, Max_Background_Points = 300;
constexpr int Select_Excluded_Command = 40110;

void status(int part, std::string_view text) { guikit::Status_Bar_Text(guikit::Main_Window, part, text); }

// The graph area in window units.
double area_left(const Plotter_State& st) { return st.Window_Units.x2 * st.Graph_Area.x1; }
double area_right(const Plotter_State& st) { return st.Window_Units.x2 * st.Graph_Area.x2; }
double area_bottom(const Plotter_State& st) { return st.Window_Units.y2 * st.Graph_Area.y1; }
double area_top(const Plotter_State& st) { return st.Window_Units.y2 * st.Graph_Area.y2; }

void window_frame(const Plotter_State& st) {
  guikit::Select_Target(guikit::Main_Window);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
}

// The X and Y read-out of fields 3 and 4; false (fields blanked) outside the graph.
bool read_out(const Plotter_State& st, guikit::Point p) {
  if (!Inside_Drawn_Limits(st, p)) {
    status(3, " ");
    status(4, " ");
    return false;
  }
  status(3, " X= " + Write_F(p.x, 12, 4));
  status(4, " Y= " + Write_F(p.y, 12, 1));
  return true;
}

// A release handler must draw its shape a last time before calling this, because the removal works
// only while exclusive-or is still on.
void end_drag(Plotter_State::Edit_Drag& d) {
  d.held = false;
  guikit::Report_Events(Event_Kind::Mouse_Up, false);
  guikit::Set_Xor(false);
}

// The profiles of the selection, by their trimmed file names, each followed
// by a carriage return.
std::string selected_names(Plotter_State& st, const std::vector<int>& selection) {
  std::string names;
  // Entry k - 1 belongs to profile k, and only the value 1 selects it. Profiles beyond the end of
  // the vector count as not selected.
  for (int k = 1; k <= st.nperfiles && static_cast<std::size_t>(k) <= selection.size(); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1)
      names += std::string(Trim_Right(st.record(k).file_name)) + "\r";
  return names;
}

bool confirmed(std::string text) {
  // A long list of names loses its end here, but the change that follows still reaches each
  // selected profile.
  if (text.size() > 500) text.resize(500);
  guikit::Message_Box(guikit::Buttons_OK_Cancel, guikit::Icon_Question, 1, text, "Confirmation");
  return guikit::Last_Button() == guikit::Button_OK;
}

// Uses the same test as selected_names, so the profiles changed are those collected for the
// confirmation. The record is passed along with the pattern because the excluded regions are
// stored there and have to follow the data.
template <class F>
void for_selected(Plotter_State& st, const std::vector<int>& selection, F f) {
  for (int k = 1; k <= st.nperfiles && static_cast<std::size_t>(k) <= selection.size(); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1) f(st.pattern(k), st.record(k));
}

// ----------------------------------------------------------- excluded band

// The window x of a band's end for the pointer at plot x.
double band_end(const Plotter_State& st, double px, double wx) {
  // With drawn limits 10 to 100, px 5 gives the left edge, px 120 the right edge, and px -3 the
  // window position of x = 0. A negative x goes to zero even when the graph shows negative values.
  double x = wx;
  if (px < 0)
    x = Plot_X_To_Window(st, 0);
  else if (px < st.Drawn_Limits[0])
    x = area_left(st);
  if (px > st.Drawn_Limits[1]) x = area_right(st);
  return x;
}

// Only the x values of the drag are used; the band spans the full height of the graph.
void draw_band(const Plotter_State& st, const Plotter_State::Edit_Drag& d) {
  window_frame(st);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Set_Fill(guikit::Fill::Hatched);
  guikit::Draw_Rectangle(d.start.x, area_bottom(st), d.end.x, area_top(st));
}

// ----------------------------------------------------------- rubber arrow

void draw_arrow(const Plotter_State& st, const Plotter_State::Edit_Drag& d) {
  window_frame(st);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Draw_Arrow(d.start.x, d.start.y, d.end.x, d.end.y);
}

// The black reference line across the graph at window x (vertical) or y.
void reference_line(const Plotter_State& st, bool vertical, double at) {
  window_frame(st);
  guikit::Set_Colour(guikit::Colour_Named("Black"));
  if (vertical)
    guikit::Draw_Line(at, area_bottom(st), at, area_top(st));
  else
    guikit::Draw_Line(area_left(st), at, area_right(st), at);
}

// Calling this twice with the same record in exclusive-or mode leaves the picture as it was. The
// arrow comes first because draw_arrow also sets the window frame and the colour that the line
// needs.
void draw_scale_marker(const Plotter_State& st, const Plotter_State::Edit_Drag& d, bool in_x) {
  draw_arrow(st, d);
  if (in_x)
    guikit::Draw_Line(d.end.x, area_bottom(st), d.end.x, area_top(st));
  else
    guikit::Draw_Line(area_left(st), d.end.y, area_right(st), d.end.y);
}

// The scaling modes: in_x true for MoveMode 5 (x), false for 4 (y).
void scale_mode(Plotter_State& st, const std::vector<int>& selection, bool in_x) {
  // The mode takes two gestures. The first press and release choose the reference line and set
  // reference_chosen. The second is a drag along the scaled axis, and the ratio of its end to its
  // start is the factor. The held flag is true during both, so reference_chosen tells them apart.
  const guikit::Event& e = st.Event_Message;
  Plotter_State::Edit_Drag& d = in_x ? st.ScaleX_Drag : st.ScaleY_Drag;
  const char* axis = in_x ? "X" : "Y";
  const guikit::Point here{e.x, e.y};
  const guikit::Point p = Window_To_Plot(st, here.x, here.y);
  const bool inside = Inside_Drawn_Limits(st, p);
  // Ends the whole mode, not just one gesture. The start and end points are left untouched, and
  // the final release still reads them after this call.
  const auto reset = [&] {
    st.MoveMode = 0;
    d.reference_chosen = false;
    status(1, " ");
    end_drag(d);
  };
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    reset();
    return;
  }
  if (e.kind == Event_Kind::Mouse_Move) {
    if (read_out(st, p)) {
      status(1, std::string(d.reference_chosen ? "Select multiply factor to scaling "
                                               : "Select pivot reference point to scaling ") +
                    axis + ".");
    } else {
      status(1, "Warning, out of plotting zone.");
    }
    // The first gesture has no moving marker, so there is nothing to redraw until the factor drag.
    if (!d.held || !d.reference_chosen) return;
    draw_scale_marker(st, d, in_x);
    // The end follows the pointer along the scaled axis only.
    const auto& lim = in_x ? std::array<float, 2>{st.Plot_XMin, st.Plot_XMax}
                           : std::array<float, 2>{st.Plot_YMin, st.Plot_YMax};
    double v = in_x ? p.x : p.y;
    if (!inside) v = std::clamp(v, static_cast<double>(lim[0]), static_cast<double>(lim[1]));
    // Keeps the end on the same side of zero as the start, so the data cannot be mirrored: from a
    // start at 20, a pointer at -5 puts the end at 0. A start at or below zero is treated as
    // negative.
    if (d.reference_positive && v <= 0) {
      v = 0;
      status(1, std::string("Warning, ") + axis + " final value can't be lower that " + axis +
                    " ref selected.");
    } else if (!d.reference_positive && v >= 0) {
      v = 0;
      status(1, std::string("Warning, ") + axis + " final value can't be upper that " + axis +
                    " ref selected.");
    }
    // The other coordinate is copied from the start, which keeps the arrow parallel to the scaled
    // axis.
    if (in_x)
      d.end = {Plot_X_To_Window(st, v), d.start.y};
    else
      d.end = {d.start.x, Plot_Y_To_Window(st, v)};
    guikit::Set_Xor(true);
    draw_scale_marker(st, d, in_x);
    return;
  }
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left && inside) {
    d.start = d.end = here;
    if (!d.reference_chosen) {
      guikit::Report_Events(Event_Kind::Mouse_Up, true);
      d.held = true;
      status(1, std::string("Select multiply factor to scaling ") + axis + ".");
      return;
    }
    d.reference_positive = (in_x ? p.x : p.y) > 0;
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    d.held = true;
    // Drawn before exclusive-or is switched on, so this line stays in place while the marker moves
    // over it.
    reference_line(st, in_x, in_x ? here.x : here.y);
    guikit::Set_Xor(true);
    draw_scale_marker(st, d, in_x);
    return;
  }
  if (e.kind != Event_Kind::Mouse_Up || e.values[0] != Left || !inside || !d.held) return;
  if (!d.reference_chosen) {
    d.held = false;
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    d.end = here;
    const guikit::Point a = Window_To_Plot(st, d.start.x, d.start.y);
    const guikit::Point b = Window_To_Plot(st, d.end.x, d.end.y);
    // Press and release must agree within 0.02 plot units along the axis that is not being scaled.
    // Otherwise reference_chosen stays false and the next press starts the choice again.
    if (std::fabs(in_x ? a.y - b.y : a.x - b.x) > 0.02) {
      Error_Message_Box(std::string("Error selecting ") + axis + " ref. Try again!");
      return;
    }
    reference_line(st, in_x, in_x ? d.end.x : d.end.y);
    d.reference_chosen = true;
    return;
  }
  // The factor drag ends: the confirmation, then the change.
  draw_scale_marker(st, d, in_x);
  // The marker has to be gone by now, since this switches exclusive-or off.
  reset();
  const guikit::Point a = Window_To_Plot(st, d.start.x, d.start.y);
  const guikit::Point b = Window_To_Plot(st, d.end.x, d.end.y);
  const double from = in_x ? a.x : a.y, to = in_x ? b.x : b.y;
  if (from == 0) {
    // No factor from a start at zero.
    Error_Message_Box(std::string("Error selecting ") + axis + " ref. Try again!");
    Plot_by_Mode(st);
    return;
  }
  // The scaling is about zero, not about the reference line. A drag from 20 to 30 gives 1.5, which
  // takes the value 20 to 30 and the value 100 to 150.
  const double factor = to / from;
  const std::string text = std::string("The following profiles will be scaling at ") + axis +
                           " according\rto following equation: " +
                           std::string(Trim_Right(Scaling_Equation(axis, factor))) + "\r" +
                           selected_names(st, selection);
  if (confirmed(text)) {
    const float f = static_cast<float>(factor);
    for_selected(st, selection, [&](Diffraction_Pattern& pat, Profile_File_Record& rec) {
      // A negative point count is taken as zero, and the loop also stops at the end of the vector,
      // so the smaller of the two bounds holds.
      const std::size_t n = static_cast<std::size_t>(std::max(pat.n_points, 0));
      auto& values = in_x ? pat.x : pat.y;
      for (std::size_t i = 0; i < n && i < values.size(); ++i) values[i] *= f;
      if (in_x) {
        // The stored range must follow the values, because Find_Pointed_Pattern skips a profile
        // whose range does not cover x. The excluded regions are scaled too, so they go on
        // covering the same points.
        pat.x_min *= f;
        pat.x_max *= f;
        for (int r = 0; r < rec.nexcl; ++r) {
          rec.excl_min[static_cast<std::size_t>(r)] *= f;
          rec.excl_max[static_cast<std::size_t>(r)] *= f;
        }
      } else {
        pat.y_min *= f;
        pat.y_max *= f;
      }
    });
  }
  // Runs after a cancel as well, since the reference lines are still on the picture.
  Plot_by_Mode(st);
}

// A fixed-point number moved to the left of its field, its blanks after it.
std::string left_adjusted(double v, int width, int decimals) {
  std::string t = orbelin::text::Adjust_Left(Write_F(v, width, decimals));
  // Gives the text exactly the field width again, so 1.5 with width 12 and 4 decimals becomes
  // 1.5000 and six blanks.
  t.resize(static_cast<std::size_t>(width), ' ');
  return t;
}

}  // namespace

// The factor keeps its blanks up to 12 characters before the name is repeated, while the constant
// term is trimmed. That constant is fixed at zero, matching the plain multiplication in
// scale_mode.
std::string Scaling_Equation(const char* name, double factor) {
  return std::string(name) + "' = " + left_adjusted(factor, 12, 4) + name +
         std::string(Trim_Right(left_adjusted(0.0, 12, 4)));
}

// ----------------------------------------------------------- calculation tools

void Calculation_Tool_Click(Plotter_State& st, float x, float y) {
  if (st.Calc_Tool == 1) {
    if (st.nperfiles < 1) return;
    // The first profile's axis type decides how peaks are added: 2theta measures a width, tof does
    // not, and with any other type the click does nothing. Case and trailing blanks do not matter.
    const std::string var = orbelin::text::Lower_Case(Trim_Right(st.pattern(1).scat_var));
    if (var == "2theta")
      Fit_Range_Mouse(st, x, y, false);
    else if (var == "tof")
      Fit_Range_Mouse(st, x, y, true);
  } else if (st.Calc_Tool == 2) {
    Edit_Peak_List(st, x, y, st.Peak_Insert_On, st.Peak_Delete_On);
  } else if (st.Calc_Tool == 3) {
    Edit_Background_Points(st, x, y, st.Background_Insert_On, st.Background_Delete_On);
  }
}

// The meaning of a click depends on what is already set. The first click gives the lower limit
// with its background, the second the upper limit, and each later one inside the range adds a peak
// or deletes the one already there.
void Fit_Range_Mouse(Plotter_State& st, float x, float y, bool no_width) {
  Fit_Point& low = st.Fit_Range[0];
  Fit_Point& high = st.Fit_Range[1];
  if (!low.set) {
    low = {x, y, true};
    status(1, "Select now the upper limit on background points");
    return;
  }
  if (!high.set) {
    high = {x, y, true};
    // A rejected upper limit is cleared while the lower one stays, so the next click tries the
    // upper limit again. Demanding a strictly larger x also keeps the division in the background
    // formula away from zero.
    if (x <= low.x) {
      Error_Message_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      high.set = false;
    }
    status(1, "From now, you only need add/delete peaks into the range define previously");
    return;
  }
  if (static_cast<std::size_t>(st.Fit_Peak_Count) >= Max_Fit_Peaks) {
    orbelin::messages::Info_Message_Box("The maximum number of peaks to fit was reached!");
    return;
  }
  if (x < low.x || x > high.x) return;
  // Straight line between the two limit points: from (10, 100) to (20, 200), a click at x = 15 has
  // a background of 150.
  const float bg = low.y + (x - low.x) / (high.x - low.x) * (high.y - low.y);
  float fwhm = 0;
  if (!no_width) {
    if (st.nperfiles < 1) return;
    fwhm = orbelin::patterns::Peak_FWHM(st.pattern(1), x, y, bg);
    // A negative width drops the click before the search for a peak to delete, so nothing changes.
    if (fwhm < 0) return;
  }
  // The vector is storage of at least 100 slots. Fit_Peak_Count, not the vector's size, says how
  // many are in use.
  if (st.Fit_Peaks.size() < Max_Fit_Peaks) st.Fit_Peaks.resize(Max_Fit_Peaks);
  const float tol = 0.001f * (high.x - low.x);
  for (int i = 0; i < st.Fit_Peak_Count; ++i) {
    if (std::fabs(st.Fit_Peaks[static_cast<std::size_t>(i)].position - x) > tol) continue;
    // Moves the deleted entry just behind the used ones and closes the gap in order: deleting A
    // from A, B, C leaves B, C, A, and the lower count then hides A.
    std::rotate(st.Fit_Peaks.begin() + i, st.Fit_Peaks.begin() + i + 1,
                st.Fit_Peaks.begin() + st.Fit_Peak_Count);
    --st.Fit_Peak_Count;
    status(1, "A peak was deleted");
    return;
  }
  Fit_Peak& p = st.Fit_Peaks[static_cast<std::size_t>(st.Fit_Peak_Count)];
  p.position = x;
  p.height = y;
  p.set = true;
  if (!no_width) {
    // The half-height point lies on the low-x side. With x 15, y 350, background 150 and width 0.4
    // it is at 14.8 and 250.
    p.half_x = x - fwhm / 2;
    p.half_y = bg + (y - bg) / 2;
    p.fwhm = fwhm;
    p.half_set = true;
  } else {
    // The slot may still hold the values of a deleted peak, so the flag has to be cleared
    // explicitly when no width was measured.
    p.half_set = false;
  }
  ++st.Fit_Peak_Count;
  status(1, "A peak was added");
}

// Works only when exactly one of the two switches is on; with both or neither the click changes
// nothing. The list must stay sorted by position, because the search for neighbours relies on it.
void Edit_Peak_List(Plotter_State& st, float x, float y, bool insert, bool remove) {
  auto& peaks = st.Detected_Peaks;
  if (insert && !remove) {
    if (peaks.size() >= Max_Detected_Peaks) {
      Error_Message_Box("The limit number of peaks has been attained!");
      Plot_by_Mode(st);
      return;
    }
    // r peaks lie at or below x (the list is sorted).
    const std::size_t r = static_cast<std::size_t>(
        std::count_if(peaks.begin(), peaks.end(), [x](const Detected_Peak& p) { return p.position <= x; }));
    float background = 0;  // a first peak has no neighbour to take it from
    if (!peaks.empty()) {
      // Before the first peak or after the last, the new one takes that neighbour's background.
      // Between two it takes their plain mean whatever the distances, so 40 and 60 give 50.
      if (r == 0)
        background = peaks.front().background;
      else if (r >= peaks.size())
        background = peaks.back().background;
      else
        background = 0.5f * (peaks[r - 1].background + peaks[r].background);
    }
    peaks.push_back({x, y, background});
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Detected_Peak& a, const Detected_Peak& b) { return a.position < b.position; });
  } else if (remove && !insert) {
    // The tolerance is 1% of the plotted width, so it shrinks with zooming: 0.5 for a plot from 0
    // to 50. The first match in the sorted list is removed, which need not be the nearest.
    const float tol = 0.01f * (st.Plot_XMax - st.Plot_XMin);
    const auto it = std::find_if(peaks.begin(), peaks.end(), [&](const Detected_Peak& p) {
      return p.position > x - tol && p.position < x + tol;
    });
    if (it == peaks.end())
      Error_Message_Box("No peaks found in this position for removing");
    else
      peaks.erase(it);
  }
}

void Edit_Background_Points(Plotter_State& st, float x, float y, bool insert, bool remove) {
  auto& points = st.Background_Points;
  if (insert && !remove) {
    if (points.size() >= Max_Background_Points) {
      Error_Message_Box("The limit number of background points has been attained!");
      Plot_by_Mode(st);
      return;
    }
    points.push_back({x, y});
    std::stable_sort(points.begin(), points.end(),
                     [](const guikit::Point& a, const guikit::Point& b) { return a.x < b.x; });
  } else if (remove && !insert) {
    const double tolx = 0.01 * (st.Plot_XMax - st.Plot_XMin);
    const double toly = 0.01 * (st.Plot_YMax - st.Plot_YMin);
    // Both coordinates must match within 1% of their plotted ranges. On a plot of 50 by 1000 that
    // means less than 0.5 in x and less than 10 in y.
    const auto it = std::find_if(points.begin(), points.end(), [&](const guikit::Point& p) {
      return std::fabs(p.x - x) < tolx && std::fabs(p.y - y) < toly;
    });
    if (it == points.end())
      Error_Message_Box("No background point found in this position for removing");
    else
      points.erase(it);
  }
}

// ----------------------------------------------------------- mouse modes

void MouseMovement_SelExclReg(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  Plotter_State::Edit_Drag& d = st.Excluded_Drag;
  const guikit::Point p = Window_To_Plot(st, e.x, e.y);
  // Leaves the mode after a single band or a right press. It does not touch exclusive-or, so each
  // caller switches that off itself afterwards.
  const auto leave = [&] {
    d.held = false;
    guikit::Select_Window(guikit::Main_Window);
    guikit::Menu_Set_Enabled(Select_Excluded_Command, true);
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    st.MoveMode = 0;
  };
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    d.held = true;
    d.start.x = d.end.x = band_end(st, p.x, e.x);
    guikit::Set_Xor(true);
    draw_band(st, d);
  } else if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    leave();
    guikit::Set_Xor(false);
  } else if (e.kind == Event_Kind::Mouse_Move) {
    read_out(st, p);
    if (!d.held) return;
    guikit::Set_Xor(true);
    // Remove the old band, move its end, draw the new one; the end must not change before the
    // first call.
    draw_band(st, d);
    d.end.x = band_end(st, p.x, e.x);
    draw_band(st, d);
  } else if (e.kind == Event_Kind::Mouse_Up && e.values[0] == Left && d.held) {
    draw_band(st, d);
    leave();
    guikit::Set_Fill(guikit::Fill::Outline);
    guikit::Set_Xor(false);
    const float x1 = static_cast<float>(Window_To_Plot(st, d.start.x, 0).x);
    const float x2 = static_cast<float>(Window_To_Plot(st, d.end.x, 0).x);
    // A single profile takes the band directly into its next free slot, with the ends put in order
    // because the drag may run either way. Otherwise Add_Excluded_Region handles it, and a
    // non-zero result is reported unless its message says Cancelled.
    if (st.nperfiles == 1) {
      Profile_File_Record& rec = st.record(1);
      if (rec.nexcl < Max_Excluded_Regions) {
        rec.excl_min[static_cast<std::size_t>(rec.nexcl)] = std::min(x1, x2);
        rec.excl_max[static_cast<std::size_t>(rec.nexcl)] = std::max(x1, x2);
        ++rec.nexcl;
      } else {
        Error_Message_Box("Profile No " + std::string(Trim_Right(rec.file_name)) +
                          "has too much number of Excluded Regions");
      }
    } else {
      std::string message;
      if (Add_Excluded_Region(st, x1, x2, message) != 0 && Trim_Right(message) != "Cancelled")
        Error_Message_Box(Trim_Right(message.substr(0, 100)));
    }
    if (st.prefs.ignore_excluded_sides)
      Plot_ReMake(st);
    else
      Plot_by_Mode(st);
  }
}

void MouseMovement_OffsetAlign(Plotter_State& st, const std::vector<int>& selection) {
  const guikit::Event& e = st.Event_Message;
  Plotter_State::Edit_Drag& d = st.Offset_Drag;
  const guikit::Point here{e.x, e.y};
  const guikit::Point p = Window_To_Plot(st, here.x, here.y);
  const bool inside = Inside_Drawn_Limits(st, p);
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    if (!inside) return;
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    d.held = true;
    d.start = d.end = here;
    guikit::Set_Xor(true);
    draw_arrow(st, d);
  } else if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Right) {
    st.MoveMode = 0;
    end_drag(d);
  } else if (e.kind == Event_Kind::Mouse_Move) {
    read_out(st, p);
    if (!d.held) return;
    guikit::Set_Xor(true);
    draw_arrow(st, d);
    if (inside) {
      d.end = here;
    } else {
      // Outside the graph the arrow's end is held at the nearest plot limit in each direction. The
      // release uses this stored end, not the pointer's own position.
      d.end = {Plot_X_To_Window(st, std::clamp(p.x, double(st.Plot_XMin), double(st.Plot_XMax))),
               Plot_Y_To_Window(st, std::clamp(p.y, double(st.Plot_YMin), double(st.Plot_YMax)))};
    }
    draw_arrow(st, d);
  } else if (e.kind == Event_Kind::Mouse_Up && e.values[0] == Left && d.held) {
    draw_arrow(st, d);
    st.MoveMode = 0;
    end_drag(d);
    const guikit::Point a = Window_To_Plot(st, d.start.x, d.start.y);
    const guikit::Point b = Window_To_Plot(st, d.end.x, d.end.y);
    // The arrow is the shift itself: from (10, 200) to (12.5, 150) it moves the profiles by 2.5 in
    // x and -50 in y.
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    const std::string text = "The following profiles will be shift to\rthe relative position: " +
                             std::string(Trim_Right(Write_F(dx, 8, 3))) + " , " +
                             std::string(Trim_Right(Write_F(dy, 8, 1))) + "\r" +
                             selected_names(st, selection);
    if (confirmed(text)) {
      for_selected(st, selection, [&](Diffraction_Pattern& pat, Profile_File_Record& rec) {
        for (float& v : pat.x) v += dx;
        for (float& v : pat.y) v += dy;
        // The stored ranges have to move with the points. The excluded regions have bounds in x
        // only, so just dx applies to them.
        pat.x_min += dx;
        pat.x_max += dx;
        pat.y_min += dy;
        pat.y_max += dy;
        for (int r = 0; r < rec.nexcl; ++r) {
          rec.excl_min[static_cast<std::size_t>(r)] += dx;
          rec.excl_max[static_cast<std::size_t>(r)] += dx;
        }
      });
    }
    Plot_by_Mode(st);
  }
}

void MouseMovement_ScaleX(Plotter_State& st, const std::vector<int>& selection) {
  // The flag also selects the drag record, so x and y scaling each keep their own reference state.
  scale_mode(st, selection, true);
}

void MouseMovement_ScaleY(Plotter_State& st, const std::vector<int>& selection) {
  scale_mode(st, selection, false);
}

}  // namespace plotter
