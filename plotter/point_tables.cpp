/*
 * Fits the x, y and calculated arrays of a pattern to its point count, and sorts peaks or
 * background points in place by abscissa.
 */
#include "plotter/point_tables.h"

#include <algorithm>
#include <utility>

namespace plotter {

namespace {

template <class Row, class X>
void exchange_sort(std::vector<Row>& rows, X x_of) {
  // Written as j + 1 < size() because size() - 1 would wrap round on an empty table.
  for (std::size_t j = 0; j + 1 < rows.size(); ++j)
    for (std::size_t k = j + 1; k < rows.size(); ++k)
      if (x_of(rows[j]) > x_of(rows[k])) std::swap(rows[j], rows[k]);
}

}  // namespace

void Trim_Pattern_Arrays(Diffraction_Pattern& p) {
  // A negative count is taken as 0; cast directly to size_t it would ask for a huge array.
  const auto n = static_cast<std::size_t>(std::max(p.n_points, 0));
  // An array is present when allocated or holding values.
  if (p.x_allocated || !p.x.empty()) p.x.resize(n, 0.0f);
  if (p.y_allocated || !p.y.empty()) p.y.resize(n, 0.0f);
  if (p.ycalc_allocated || !p.ycalc.empty()) p.ycalc.resize(n, 0.0f);
  p.x.shrink_to_fit();
  p.y.shrink_to_fit();
  p.ycalc.shrink_to_fit();
}

void Sort_Points_by_X(std::vector<Detected_Peak>& peaks) {
  exchange_sort(peaks, [](const Detected_Peak& p) { return p.position; });
}

void Sort_Points_by_X(std::vector<guikit::Point>& points) {
  exchange_sort(points, [](const guikit::Point& p) { return p.x; });
}

}  // namespace plotter
