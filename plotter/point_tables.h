#pragma once
// Two small operations on freshly loaded data and on the point tables of
// the mouse modes: the point arrays of a pattern fitted to its number of
// points, and the selected peaks or background points put in ascending
// abscissa.
#include <vector>

#include "guikit/graphics_types.h"
#include "plotter/state.h"

namespace plotter {

// x, y and the calculated profile, when present, resized to n_points with
// their values kept (zero behind a shorter array); the other arrays are
// left as they are.
void Trim_Pattern_Arrays(Diffraction_Pattern& pattern);

// Rows in ascending abscissa, by exchanges of rows out of order.
void Sort_Points_by_X(std::vector<Detected_Peak>& peaks);
void Sort_Points_by_X(std::vector<guikit::Point>& points);

}  // namespace plotter
