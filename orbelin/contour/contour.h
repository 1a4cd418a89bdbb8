#pragma once
// orbelin/contour in one include.  Density maps: the map on its periodic grid,
// contour lines, iso-surfaces and the peak search.

#include "orbelin/contour/contour_lines.h"
#include "orbelin/contour/isosurface.h"
#include "orbelin/contour/peak_search.h"
#include "orbelin/contour/rho_map.h"
