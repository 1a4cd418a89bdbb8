// The cross section along a line of the frame and the omega scan of the
// numor on show: their values and their plots.
#include <algorithm>
#include <cmath>

#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "orbelin/contour/rho_map.h"
#include "plotter/detector2d/detector2d.h"

namespace plotter::detector2d {

namespace {

// The first j (from 0) with axis[j] <= v <= axis[j + 1]; the last index when
// there is none.
int bracket(const std::vector<float>& axis, double v) {
  // Both ends of an interval count as inside, so a value on a shared node takes the lower
  // interval: on the axis 1, 2, 3 the value 2 gives 0. Values below the first node and above the
  // last both run through the loop and give 2. Writing the test as j + 1 < size keeps the unsigned
  // arithmetic from wrapping on an empty axis, which gives -1.
  for (std::size_t j = 0; j + 1 < axis.size(); ++j)
    if (axis[j] <= v && v <= axis[j + 1]) return static_cast<int>(j);
  return static_cast<int>(axis.size()) - 1;
}

}  // namespace

// Fills Section_Val for display kind 0 or Omega_Val for kind 1, the arrays Draw_Section reads, so
// it has to run before the drawing. For any other instrument name or kind it returns with both
// arrays as they were.
void Compute_Section(Detector2D_State& d) {
  const std::string& name = d.Instrm2D_Name;
  if (name != "Nx07" && name != "Nx08" && name != "Nx07new") return;
  if (d.Display_Kind == 0) {
    const int nc = static_cast<int>(d.Image_X.size()), nr = static_cast<int>(d.Image_Y.size());
    // The counts lie row after row, nc to a row. This test keeps the clamped lookups below inside
    // the array; when it fails, the earlier Section_Val stays.
    if (nc < 1 || nr < 1 || d.Image_Counts.size() < static_cast<std::size_t>(nc) * nr) return;
    auto count = [&](int i, int j) {  // a corner past the last cell takes the last cell
      i = std::min(i, nc - 1);
      j = std::min(j, nr - 1);
      return d.Image_Counts[static_cast<std::size_t>(j) * nc + i];
    };
    for (std::size_t k = 0; k < 50; ++k) {
      const double x = d.Section_Pts[k][0], y = d.Section_Pts[k][1];
      const int j = bracket(d.Image_X, x), m = bracket(d.Image_Y, y);
      const float t = static_cast<float>(x - std::trunc(x)), u = static_cast<float>(y - std::trunc(y));
      d.Section_Val[k] = orbelin::contour::Bilinear_Interpolation(t, u, count(j, m), count(j, m + 1),
                                                                  count(j + 1, m), count(j + 1, m + 1));
    }
  } else if (d.Display_Kind == 1) {
    // The zeros go in before the checks, so a numor out of range leaves a flat scan of N_Frames
    // zeros, and a frame count of zero or less leaves an empty one.
    d.Omega_Val.assign(static_cast<std::size_t>(std::max(d.N_Frames, 0)), 0.0);
    if (d.N_Frames < 1 || d.Current_Numor < 1 || d.Current_Numor > static_cast<int>(d.Numor_List.size()))
      return;
    // Current_Numor counts from 1, hence the shift by one.
    const auto& n = d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)];
    for (int i = 0; i < d.N_Frames; ++i) {
      // Columns are frames and the value is in row index 3. A frame without a column, or a table
      // with fewer than four rows, reads as 0.
      const double v = i < n.frame_values.cols() && n.frame_values.rows() > 3 ? n.frame_values(3, i) : 0.0;
      double& o = d.Omega_Val[static_cast<std::size_t>(i)];
      // Neither the logarithm nor the root is taken of a value of zero or less; such a frame
      // becomes 0. A value of 100 is stored as about 4.61 on scale 1, as 10 on scale 2 and as 100
      // otherwise.
      if (d.Intensity_Scale == 1)
        o = v > 0 ? std::log(v) : 0;
      else if (d.Intensity_Scale == 2)
        o = v > 0 ? std::sqrt(v) : 0;
      else
        o = v;
    }
  }
}

void Draw_Section(Plotter_State& st, Detector2D_State& d) {
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Clear_Area();
  std::vector<double> x, y;
  // These limits remain for an omega scan without values.
  double y1 = 0, y2 = 1;
  std::string title, xtitle;
  int zone = 3;
  if (d.Display_Kind == 1) {
    // An omega scan without frames shows empty axes over one frame.
    y = d.Omega_Val;
    for (std::size_t i = 0; i < y.size(); ++i) x.push_back(static_cast<double>(i + 1));
    if (!y.empty()) {
      y1 = 0.9 * *std::min_element(y.begin(), y.end());
      y2 = 1.1 * *std::max_element(y.begin(), y.end());
    }
    zone = 2;
    title = "Omega Scan";
    xtitle = "Frames";
  } else if (d.Display_Kind == 0) {
    for (std::size_t k = 0; k < 50; ++k) {
      x.push_back(d.Section_Pts[k][0]);
      y.push_back(d.Section_Val[k]);
    }
    // Zero always stays within the limits: values from 20 to 100 give an axis from 0 to 110. The
    // loop above has just added 50 points, so the iterators can be dereferenced.
    y1 = 0.9 * std::min(0.0, *std::min_element(y.begin(), y.end()));
    y2 = 1.1 * std::max(0.0, *std::max_element(y.begin(), y.end()));
    title = "Cross Section";
    xtitle = "Pixels";
  } else {
    return;
  }
  double x1 = x.empty() ? 1 : *std::min_element(x.begin(), x.end());
  double x2 = x.empty() ? 1 : *std::max_element(x.begin(), x.end());
  // The frame axis follows N_Frames, not the points collected. A single frame gives 1 to 1, which
  // the next line widens to 1 to 2.
  if (d.Display_Kind == 1) x1 = 1, x2 = std::max(d.N_Frames, 1);
  if (x2 <= x1) x2 = x1 + 1;
  // A section of nothing but zeros arrives here as 0 to 0 and is widened to 0 to 1, so the units
  // set below never span an empty range.
  if (y2 <= y1) y2 = y1 + 1;
  // z refers to the stored record, so these writes last after the drawing. The area and the limits
  // entered here must match the Set_Area and Set_Units calls below, or the record no longer
  // describes the plot on show.
  Zone_Record& z = Zone(d, zone);
  z.Reset();
  z.pairs[Zone_Record::Plot_Area_X] = {0.15, 0.9};
  z.pairs[Zone_Record::Plot_Area_Y] = {0.15, 0.9};
  z.pairs[Zone_Record::Plot_X] = {x1, x2};
  z.pairs[Zone_Record::Plot_Y] = {y1, y2};
  st.Plot_XMin = static_cast<float>(x1);
  st.Plot_XMax = static_cast<float>(x2);
  st.Plot_YMin = static_cast<float>(y1);
  st.Plot_YMax = static_cast<float>(y2);
  guikit::Set_Area(0.15, 0.15, 0.9, 0.9);
  // From here on coordinates are data values; the frame and the curve depend on these units being
  // set first.
  guikit::Set_Units(x1, y1, x2, y2);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.0133, 0.04);
  guikit::Set_Colour(guikit::Black);
  guikit::Chart_Title(title);
  guikit::Draw_Rectangle(x1, y1, x2, y2);
  guikit::Chart_Axes({xtitle}, {"Intensity"});
  if (!x.empty()) guikit::Chart_Lines(x, y);
  // Mouse positions arrive in the graphics units of the whole target.
  guikit::Set_Area(0, 0, 1, 1);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
}

}  // namespace plotter::detector2d
