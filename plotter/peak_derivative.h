#pragma once
// The plotter's simple peak finder: in an abscissa zone of a pattern the
// intensities are smoothed twice by the five-point filter, differentiated
// by the five-point rule, and every downward zero crossing of the
// derivative whose five smoothed values stand clearly above their flanks is
// a peak, appended to a table of detected peaks.
#include <string>
#include <vector>

#include "plotter/state.h"

namespace plotter {

// 0 with the peaks (abscissa and raw height; no background level) appended
// to `table` (at most 200 entries); -1 with "Zone of peak detection out of
// range", "Number of points < 10" or "Max num. peaks" in `message` (the
// peaks appended before a full table stay).
int Peak_Detection_Derivative(const Diffraction_Pattern& p, float x_min, float x_max,
                              std::vector<Detected_Peak>& table, std::string& message);

}  // namespace plotter
