#pragma once
// orbelin/geometry in one include.  Structure geometry: distances and angles
// with their uncertainties, neighbour searches and tables, the neighbours of a
// whole cell, distance listings, restraints, structures carried into other
// cells, orientation angles and exports for viewers.

#include "orbelin/geometry/cell_change.h"
#include "orbelin/geometry/distance_listing.h"
#include "orbelin/geometry/exports.h"
#include "orbelin/geometry/neighbour_matrix.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/restraints.h"
