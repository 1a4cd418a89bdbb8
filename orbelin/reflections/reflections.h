#pragma once
// orbelin/reflections in one include.  Reflections: records and lists,
// generation between limits, systematic absences and reflection conditions, the
// reciprocal asymmetric unit, propagation vectors, their reports, and the
// spherical and cubic harmonics with the spherical Bessel functions.

#include "orbelin/reflections/cubic_harmonics.h"
#include "orbelin/reflections/harmonics_tables.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/reflections/reciprocal_asu.h"
#include "orbelin/reflections/reflection_conditions.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/reflections/reflection_reports.h"
#include "orbelin/reflections/spherical_bessel.h"
#include "orbelin/reflections/spherical_harmonics.h"
