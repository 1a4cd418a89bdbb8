#pragma once
// Presentation graphics over the 2-D calls: axes with ticks and numbers,
// titles, data plotted as lines, markers, error bars or histograms, pie and
// polar plots, contours of a regular grid as lines or filled bands and a 3-D
// view of its surface.  Everything is drawn into the current drawing area in
// its user units with the current attributes, and recorded like any other
// drawing.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace guikit {

struct Axis_Spec {
  std::string title{};
  int ticks = 0;        // intervals between numbered ticks; 0: chosen (5 to 10 numbers)
  std::string format{};   // number format ("(F8.2)"); empty: chosen from the step
};
// Tick values from lo to hi at a round step (1, 2 or 5 times a power of ten),
// inside [lo, hi]: the largest step that gives 5 to 10 numbers (the nearest
// count when none does), or about intervals + 1 numbers when intervals is
// given.
std::vector<double> Nice_Ticks(double lo, double hi, int intervals = 0);
// The text of a tick value at the step (as many decimals as the step needs).
std::string Tick_Text(double value, double step, std::string_view format = {});

// Both axes along the left and bottom edges of the drawing area (the x axis
// at y = x_cross, when given inside the units), with ticks, numbers and
// titles outside the area.
void Chart_Axes(const Axis_Spec& x, const Axis_Spec& y);
void Chart_Axes(const Axis_Spec& x, const Axis_Spec& y, double x_cross);
// The title line above the area, centred.
void Chart_Title(std::string_view title);

void Chart_Lines(std::span<const double> x, std::span<const double> y);
void Chart_Markers(std::span<const double> x, std::span<const double> y);
void Chart_Error_Bars(std::span<const double> x, std::span<const double> y,
                      std::span<const double> error);
// Bars from the bottom of the units up to y, centred at each x, as wide as
// the spacing of the x values.
void Chart_Histogram(std::span<const double> x, std::span<const double> y);
// A pie of the values' shares filling the area, wedge i in colours[i].
void Chart_Pie(std::span<const double> values, std::span<const int> colours);
// A polar curve: radius at angle (degrees), the pole at the units' origin.
void Chart_Polar(std::span<const double> radius, std::span<const double> angle);

// A regular grid of nx by ny values, value(i, j) = values[j * nx + i], spread
// over the units from (x1, y1) to (x2, y2) of the area.
struct Grid_Data {
  std::span<const double> values;
  int nx = 0, ny = 0;
};
// Contour lines at the levels, line i in colours[i] (the current colour when
// colours is short).
void Chart_Contour(const Grid_Data& grid, std::span<const double> levels,
                   std::span<const int> colours = {});
// The pieces of contour line at one level as segments (x1, y1, x2, y2) in
// user units, for callers that draw them their own way.
std::vector<std::array<double, 4>> Contour_Segments(const Grid_Data& grid, double level);
// Filled bands: below levels[0] in colours[0], between levels[i-1] and
// levels[i] in colours[i], above the last level in colours[levels.size()].
void Chart_Filled_Contour(const Grid_Data& grid, std::span<const double> levels,
                          std::span<const int> colours);
// The grid's surface seen from elevation and rotation (degrees), its height
// scaled to `height` of the area, as a filled mesh with hidden parts
// covered; facets in `fill` with edges in the current colour.
void Chart_Surface(const Grid_Data& grid, double elevation, double rotation, double height,
                   int fill);
// The same with the facets coloured by height: the range of the values in
// equal bands, the lowest in bands[0].
void Chart_Surface(const Grid_Data& grid, double elevation, double rotation, double height,
                   std::span<const int> bands);
// The same with the facets in the bands of the levels, as the filled
// contours colour them: below levels[0] in colours[0], between levels[i-1]
// and levels[i] in colours[i], above the last level in colours[levels.size()]
// (the last colour for the bands it does not reach).
void Chart_Surface(const Grid_Data& grid, double elevation, double rotation, double height,
                   std::span<const double> levels, std::span<const int> colours);
// Curves in 3-D: curve k runs through (x[k][i], y[k][i]) at depth z[k], seen
// like a surface (x across, z into the picture, y up scaled to `height`);
// far curves are drawn first.
void Chart_Lines_3D(const std::vector<std::vector<double>>& x,
                    const std::vector<std::vector<double>>& y, std::span<const double> z,
                    double elevation, double rotation, double height);

}  // namespace guikit
