/*
 * Draws the observed, calculated and difference curves of one pattern in the plot pane and lets
 * the mouse zoom into them. The limits in Plot_State tie the steps together: Plot_Ranges derives
 * them from the data, Plot_Area makes them the pane's units, and Plot_Draw paints a bitmap in the
 * same units and copies it to the pane. Plot_Refresh runs this sequence while a job is working,
 * and Plot_Event repeats parts of it on the arrays of the finished job. Whoever changes the limits
 * must recompute the margin and then call Plot_Area before Plot_Draw, or the mouse coordinates no
 * longer fit the picture.
 */
#include "engine/window/live_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/refine/agreement.h"
#include "engine/refine/background.h"
#include "engine/model/flag_codes.h"
#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::window {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_G;
using orbelin::text::Write_I;

namespace {

// A number outside the patterns falls back to 1: with NPATT 3, a Pattern_To_Plot of 0 or 5 plots
// pattern 1. Callers first check that the model has a pattern at all.
int plot_pattern(const run::Run_Context& rc) {
  const int n = rc.Model.Pattern_To_Plot;
  return n >= 1 && n <= std::max(rc.Model.NPATT, 1) ? n : 1;
}

// Integrated intensities (single crystal or an integrated pattern).
bool integrated(const run::Run_Context& rc, const model::Pattern_Record& p) {
  return rc.Model.Cry > 0 || p.Int;
}

// The points of the pattern that its arrays hold.
int point_count(const run::Run_Context& rc, int n) {
  // The result bounds the loops below: NPTS 5000 with 4000 rows gives 4000, and arrays not yet
  // allocated or without column n give 0. Only Y is checked, so TXV and YC, read with the same
  // indexes, must be at least as large.
  const model::Pattern_Record& p = rc.Model.pattern(n);
  const auto rows = static_cast<int>(rc.Arrays.Y.rows);
  if (!rc.Arrays.Y.allocated || static_cast<int>(rc.Arrays.Y.cols) < n) return 0;
  return std::clamp(p.NPTS, 0, rows);
}

// Points and patterns both count from 1 here and in the two readers below.
float x_of(const run::Run_Context& rc, int i, int n) {
  return rc.Arrays.TXV(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
}
float y_of(const run::Run_Context& rc, int i, int n) {
  return rc.Arrays.Y(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
}
float yc_of(const run::Run_Context& rc, int i, int n) {
  return rc.Arrays.YC(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
}

// The margin is 8 % of the plotted height and lays out the frame, which reaches three margins
// below Ymin and one above Ymax. For 0 to 1000 the margin is 80, the frame runs from -240 to 1080,
// and the difference curve is centred on -160, two margins down.
void set_margin(Plot_State& p) { p.Ymargin = (p.Ymax - p.Ymin) * 0.08f; }

}  // namespace

// Replaces any zoom by the full view. Integrated data take all points with a little room on both
// sides; a profile follows the plot range and the excluded regions.
void Plot_Ranges(Shell& shell, run::Run_Context& rc) {
  Plot_State& ps = shell.Plot;
  if (rc.Model.Patterns.empty()) return;  // no control file was read
  const int n = plot_pattern(rc);
  const model::Pattern_Record& p = rc.Model.pattern(n);
  const int npts = point_count(rc, n);
  if (integrated(rc, p)) {
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest(),
          ymax = std::numeric_limits<float>::lowest();
    for (int i = 1; i <= npts; ++i) {
      lo = std::min(lo, x_of(rc, i, n));
      hi = std::max(hi, x_of(rc, i, n));
      ymax = std::max(ymax, y_of(rc, i, n));
    }
    ps.Xmin = lo - 0.02f;
    ps.Xmax = hi + 0.02f;
    ps.Ymin = 0;
    ps.Ymax = std::max(-1e10f, ymax);
    set_margin(ps);
    return;
  }
  // The limits start inverted so that the first point replaces them.
  ps.Xmin = ps.Ymin = 1e10f;
  ps.Xmax = ps.Ymax = -1e10f;
  if (npts > 0) {
    std::vector<float> x(static_cast<std::size_t>(npts));
    for (int i = 1; i <= npts; ++i) x[static_cast<std::size_t>(i - 1)] = x_of(rc, i, n);
    // A plot range that is no range (both 0) plots every point.
    const bool range = p.Plot_2Th2 > p.Plot_2Th1;
    const int i1 = range ? orbelin::math::Locate_Sorted(x, npts, p.Plot_2Th1) + 1 : 1;
    const int i2 = range ? orbelin::math::Locate_Sorted(x, npts, p.Plot_2Th2) + 1 : npts;
    // The clamps keep the index within 1..npts whatever the search returned for a range that
    // reaches beyond the data.
    for (int i = std::max(i1, 1); i <= std::min(i2, npts); ++i) {
      ps.Xmin = std::min(ps.Xmin, x_of(rc, i, n));
      ps.Xmax = std::max(ps.Xmax, x_of(rc, i, n));
      ps.Ymin = std::min(ps.Ymin, y_of(rc, i, n));
    }
    // A minimum of zero or less becomes 0, while a positive one is kept: a background of 350
    // starts the plot at 350.
    if (!(ps.Ymin > 0)) ps.Ymin = 0;
    // Regions that cover an end of the data pull that end inwards. Data from 5 to 120 with regions
    // 0 to 10 and 110 to 180 give 10 to 110. A region in the middle changes nothing here and is
    // masked by Plot_Draw.
    for (const auto& [low, high] : p.Excluded) {
      if (low <= ps.Xmin) ps.Xmin = std::max(ps.Xmin, high);
      if (low <= ps.Xmax && ps.Xmax <= high) ps.Xmax = low;
    }
    // The limits found so far lie on measured points or region edges; these two lines tighten them
    // to the requested range where that is narrower.
    if (range && p.Plot_2Th1 > ps.Xmin) ps.Xmin = p.Plot_2Th1;
    if (range && p.Plot_2Th2 < ps.Xmax) ps.Xmax = p.Plot_2Th2;
    // The maximum needs its own pass because it leaves out excluded points, so that a strong peak
    // in a masked region does not flatten the rest. The minimum above does include them.
    for (int i = std::max(i1, 1); i <= std::min(i2, npts); ++i) {
      const float xi = x_of(rc, i, n);
      const bool excluded = std::any_of(p.Excluded.begin(), p.Excluded.end(), [&](const auto& r) {
        return r[0] <= xi && xi <= r[1];
      });
      if (!excluded) ps.Ymax = std::max(ps.Ymax, y_of(rc, i, n));
    }
  }
  set_margin(ps);
}

// Clears the whole pane first, which needs the full area selected, and then leaves the inner frame
// selected in data units. Mouse events rely on these units. The picture is gone afterwards, so a
// Plot_Draw has to follow.
void Plot_Area(Shell& shell) {
  const Plot_State& ps = shell.Plot;
  guikit::Select_Target(shell.Plot_Pane);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(guikit::White);
  guikit::Clear_Area();
  guikit::Set_Area(0.15, 0.15, 0.85, 0.85);
  guikit::Set_Units(ps.Xmin, ps.Ymin - 3 * ps.Ymargin, ps.Xmax, ps.Ymax + ps.Ymargin);
}

// Unlike Plot_Area this leaves the pane in units of 0 to 1, so Plot_Area must run again before
// positions can be read in data units.
void Plot_Clear(Shell& shell) {
  if (shell.Plot_Pane == 0) return;
  guikit::Select_Target(shell.Plot_Pane);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(guikit::White);
  guikit::Clear_Area();
}

// The limits are recomputed for the first plot and for a new job, but not between cycles, so the
// axes stay put while a refinement runs. With cycle 0 just the empty frame is prepared.
void Plot_Refresh(Shell& shell, run::Run_Context& rc, int cycle) {
  Plot_State& ps = shell.Plot;
  if (!ps.Plot_Ready) {
    Plot_Ranges(shell, rc);
    Plot_Area(shell);
    ps.Plot_Ready = true;
  } else if (ps.New_Job) {
    Plot_Ranges(shell, rc);
    Plot_Area(shell);
    ps.New_Job = false;
  }
  if (cycle > 0) Plot_Draw(shell, rc, cycle, false);
  // The job holds the loop: the window shows the new picture and the lines
  // written so far now.
  guikit::Update_Windows();
}

void Plot_Draw(Shell& shell, run::Run_Context& rc, int cycle, bool window_option) {
  Plot_State& ps = shell.Plot;
  if (rc.Model.Patterns.empty()) return;
  // Kept so that the redraws started by window events can show the same cycle in the label.
  ps.Last_Cycle = cycle;
  const int n = plot_pattern(rc);
  const model::Pattern_Record& p = rc.Model.pattern(n);
  const int npts = point_count(rc, n);
  const bool integ = integrated(rc, p);

  // The picture is made off-screen, in the pane's size.
  guikit::Select_Target(shell.Plot_Pane);
  // The bitmap outlives the call because Expose repaints from it, so the old one is released here,
  // just before its replacement is made.
  if (ps.Bitmap != 0) guikit::Bitmap_Destroy(ps.Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(shell.Plot_Pane);
  // A pane shrunk to nothing has size 0; the bitmap still gets at least one pixel each way.
  ps.Bitmap = guikit::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
  guikit::Select_Target(ps.Bitmap);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(guikit::White);
  guikit::Clear_Area();
  const double ybottom = ps.Ymin - 3 * ps.Ymargin, ytop = ps.Ymax + ps.Ymargin;
  guikit::Set_Area(0.15, 0.15, 0.85, 0.85);
  guikit::Set_Units(ps.Xmin, ybottom, ps.Xmax, ytop);
  guikit::Set_Line_Style(guikit::Line_Style::Solid);
  guikit::Set_Fill(guikit::Fill::Outline);
  // The curves, the ticks and the masks stay inside the frame (a zoom
  // leaves most of them outside it).
  guikit::Set_Clip(true);

  std::vector<double> x(static_cast<std::size_t>(npts)), yo(x.size()), ycalc(x.size()), diff(x.size());
  for (int i = 1; i <= npts; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    x[k] = x_of(rc, i, n);
    yo[k] = y_of(rc, i, n);
  }
  // Observed points.
  guikit::Set_Colour(guikit::Red);
  guikit::Set_Marker(guikit::Marker::Plus, 0.006);
  guikit::Draw_Markers(x, yo);
  const double b = ps.Ymin - 2 * ps.Ymargin;
  // Integrated intensities are separate reflections, so calculated values and differences are
  // drawn as markers around a base line and not as connected curves. No background is added here.
  if (integ && p.Ipr >= 0) {
    for (std::size_t k = 0; k < x.size(); ++k) {
      ycalc[k] = yc_of(rc, static_cast<int>(k) + 1, n);
      diff[k] = yo[k] - ycalc[k] + b;
    }
    guikit::Set_Colour(guikit::Black);
    guikit::Draw_Markers(x, ycalc);
    guikit::Set_Colour(guikit::Blue);
    guikit::Draw_Markers(x, diff);
    guikit::Draw_Line(ps.Xmin, b, ps.Xmax, b);
  } else {
    const bool with_background = rc.Model.Cry == model::cry::Refinement || (!integ && p.Ipr >= 0);
    for (std::size_t k = 0; k < x.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      const double bg = with_background ? refine::Background_At_Point(rc, i, n) : 0.0;
      const double yc = yc_of(rc, i, n);
      // The refresh adds the background to the calculated profile; a window
      // event draws the arrays as they are.
      ycalc[k] = window_option ? yc : yc + bg;
      diff[k] = window_option ? b + yo[k] - yc : b + yo[k] - yc - bg;
    }
    guikit::Set_Colour(guikit::Black);
    guikit::Draw_Polyline(x, ycalc);
    guikit::Set_Colour(guikit::Blue);
    guikit::Draw_Polyline(x, diff);
  }
  if (p.Ipr >= 0 || rc.Model.Cry == model::cry::Refinement) {
    // Reflection ticks: one row a phase below the observed minimum.
    const double t = ps.Ymargin / std::max(4, rc.Model.Nph + 1);
    guikit::Set_Colour(guikit::Dark_Green);
    int reflections = 0;
    // The reflections of all phases share one list, so the counts are added up; the loop is also
    // limited by the rows of the array.
    for (int k = 1; k <= rc.Model.Nph; ++k) reflections += rc.Model.phase_pattern(k, n).Reflection_Count;
    const auto rows = static_cast<int>(rc.Arrays.IREFS.rows);
    if (rc.Arrays.IREFS.allocated && rc.Arrays.REFS_allocated)
      for (int r = 1; r <= std::min(reflections, rows); ++r) {
        const auto R = static_cast<std::size_t>(r), N = static_cast<std::size_t>(n);
        // The phase number sits above the lowest 27 bits, and the integer division drops what lies
        // below: 2 * 134217728 + 5 gives phase 2. The sign plays no part in it.
        const int phase = std::abs(rc.Arrays.IREFS(R, N)) / (1 << 27);
        const double xr = rc.Arrays.REFS(R, model::Refs_Column::Position, N);
        if (xr > ps.Xmin && xr < ps.Xmax)
          guikit::Draw_Line(xr, ps.Ymin - phase * t, xr, ps.Ymin - phase * t - 2 * t);
      }
    // Excluded regions are masked.
    guikit::Set_Colour(guikit::White);
    guikit::Set_Fill(guikit::Fill::Solid);
    // The masks are painted after curves and ticks to cover them, and before the axes so that the
    // frame stays visible. A region outside the view is skipped: 0 to 10 in a view from 20 to 60
    // gives lo = 20 and hi = 10.
    for (const auto& [low, high] : p.Excluded) {
      const double lo = std::max<double>(low, ps.Xmin), hi = std::min<double>(high, ps.Xmax);
      if (lo < hi) guikit::Draw_Rectangle(lo, ybottom, hi, ytop);
    }
    guikit::Set_Fill(guikit::Fill::Outline);
  }
  // The axis numbers and titles lie outside the frame and would be cut off with clipping still on.
  guikit::Set_Clip(false);
  // Axes and titles.
  guikit::Set_Colour(guikit::Black);
  guikit::Axis_Spec ax, ay;
  if (integ && p.Ipr >= 0) {
    ax.title = "sin(Theta)/Lambda";
    ay.title = "Intensity (arb. units)";
  } else if (p.Uni == model::uni::Two_Theta) {
    ax.title = "2Theta";
    ay.title = "Intensity (arb. units)";
  } else if (p.Uni == model::uni::Time_Of_Flight) {
    ax.title = "TOF (usec)";
    ay.title = "Intensity (arb. units)";
  } else if (p.Uni == model::uni::Energy) {
    ax.title = "Energy (KeV)";
  }
  guikit::Chart_Axes(ax, ay, ybottom);
  // The label.
  const std::string file = std::string(Trim_Right(rc.Data_File[static_cast<std::size_t>(n - 1)])) +
                           std::string(Trim_Right(rc.Data_Ext[static_cast<std::size_t>(n - 1)]));
  const float chi2 = rc.State<refine::Agreement_State>().of(n).all.Chi2;
  std::string label;
  // In annealing the cycle argument counts function evaluations and gets a wider field. Otherwise
  // the temperature is put in front when the pattern has one above zero.
  if (rc.Model.Cry == model::cry::Annealing)
    label = "Function evaluations: " + Write_I(cycle, 10) + std::string(11, ' ') + file;
  else if (p.Tsamp > 1e-6f)
    label = "Temperature: " + Write_F(p.Tsamp, 8, 2) + "    Cycle:" + Write_I(cycle, 3) +
            "     Chi2:" + Write_G(chi2, 10, 3) + " " + file;
  else
    label = "Cycle:" + Write_I(cycle, 3) + "     Chi2:" + Write_G(chi2, 10, 3) + " " + file;
  if (label.size() > 120) label.resize(120);
  guikit::Chart_Title(label);
  // The picture into the pane.
  guikit::Select_Target(shell.Plot_Pane);
  guikit::Bitmap_Put(ps.Bitmap, shell.Plot_Pane);
}

// Returns true when the event was used. Nothing is handled until the job is done and its context
// is kept in Last_Job, because redrawing reads that context's arrays.
bool Plot_Event(Shell& shell, const guikit::Event& e) {
  using guikit::Event_Kind;
  Plot_State& ps = shell.Plot;
  if (shell.Plot_Pane == 0 || !shell.Job_Done || !shell.Last_Job) return false;
  run::Run_Context& rc = *shell.Last_Job;
  const bool in_plot = e.window == shell.Plot_Pane;
  switch (e.kind) {
    case Event_Kind::Mouse_Down:
      if (!in_plot) return false;
      // Button 1 starts a zoom rectangle; button 2 returns to the full view.
      if (e.values[0] == 1) {
        // Press point in the area's units (the event's are the user units
        // of the pane).
        guikit::Select_Target(shell.Plot_Pane);
        // In XOR mode drawing the same rectangle a second time restores the pixels under it. The
        // drag relies on this to move its outline without redrawing the plot.
        guikit::Set_Xor(true);
        guikit::Set_Colour(guikit::Red);
        guikit::Set_Line_Style(guikit::Line_Style::Dashed);
        guikit::Set_Fill(guikit::Fill::Outline);
        ps.Press_X = ps.Last_X = e.x;
        ps.Press_Y = ps.Last_Y = e.y;
        // This rectangle of no size is the one that the first move erases, which keeps draws and
        // erases in pairs.
        guikit::Draw_Rectangle(e.x, e.y, e.x, e.y);
        ps.Dragging = true;
      } else if (e.values[0] == 2) {
        Plot_Ranges(shell, rc);
        Plot_Area(shell);
        Plot_Draw(shell, rc, ps.Last_Cycle, true);
      }
      return true;
    case Event_Kind::Mouse_Move:
      if (!ps.Dragging) return false;
      guikit::Select_Target(shell.Plot_Pane);
      // First erases the outline at its last position and then draws it at the new one. Last_X and
      // Last_Y must be updated after both, or the next erase would miss the outline.
      guikit::Draw_Rectangle(ps.Press_X, ps.Press_Y, ps.Last_X, ps.Last_Y);
      guikit::Draw_Rectangle(ps.Press_X, ps.Press_Y, e.x, e.y);
      ps.Last_X = e.x;
      ps.Last_Y = e.y;
      return true;
    case Event_Kind::Mouse_Up: {
      if (!ps.Dragging || e.values[0] != 1) return false;
      guikit::Select_Target(shell.Plot_Pane);
      // The last outline must be erased while XOR is still on; the final one is then drawn solid
      // in normal mode.
      guikit::Draw_Rectangle(ps.Press_X, ps.Press_Y, ps.Last_X, ps.Last_Y);
      guikit::Set_Xor(false);
      guikit::Set_Line_Style(guikit::Line_Style::Solid);
      guikit::Draw_Rectangle(ps.Press_X, ps.Press_Y, e.x, e.y);
      ps.Dragging = false;
      // A move of more than a thousandth of the plot's span zooms.
      const guikit::Rect u = guikit::Units();
      // On an axis spanning 1000 units the pointer must move by more than 1. One axis is enough,
      // and a plain click leaves the limits alone.
      const double tx = 0.001 * std::fabs(u.x2 - u.x1), ty = 0.001 * std::fabs(u.y2 - u.y1);
      if (std::fabs(e.x - ps.Press_X) > tx || std::fabs(e.y - ps.Press_Y) > ty) {
        // Taking the smaller and larger coordinate lets the drag go in any direction. The margins
        // are added around the chosen box, so the frame shows 1.32 times its height.
        ps.Xmin = static_cast<float>(std::min(e.x, ps.Press_X));
        ps.Xmax = static_cast<float>(std::max(e.x, ps.Press_X));
        ps.Ymin = static_cast<float>(std::min(e.y, ps.Press_Y));
        ps.Ymax = static_cast<float>(std::max(e.y, ps.Press_Y));
        set_margin(ps);
        Plot_Area(shell);
        Plot_Draw(shell, rc, ps.Last_Cycle, true);
      }
      return true;
    }
    case Event_Kind::Expose:
      // The stored picture is copied back without computing anything again.
      if (ps.Bitmap != 0) guikit::Bitmap_Put(ps.Bitmap, shell.Plot_Pane);
      return true;
    case Event_Kind::Resize:
      // Before the first plot there are no limits to draw with. Later the limits are kept, so a
      // zoom survives, and Plot_Draw makes a bitmap of the new size.
      if (!ps.Plot_Ready) return false;
      Plot_Area(shell);
      Plot_Draw(shell, rc, ps.Last_Cycle, true);
      return true;
    default:
      return false;
  }
}

}  // namespace engine::window
