#pragma once
// orbelin/bondvalence in one include.  Bond valences: the parameter table, the
// working record of a structure, bond-valence sums, polyhedron distortions and
// global instability, and bond-valence maps.

#include "orbelin/bondvalence/bv_fields.h"
#include "orbelin/bondvalence/bv_map.h"
#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/bondvalence/bv_sums.h"
#include "orbelin/bondvalence/bv_table.h"
