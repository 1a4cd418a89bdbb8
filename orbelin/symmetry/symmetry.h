#pragma once
// orbelin/symmetry in one include.  Space groups: the operator and the group
// record, operator texts, groups built from Hall or Hermann- Mauguin symbols,
// numbers or generators, lattices and crystal systems, point groups, positions
// and orbits, settings changes and non-conventional settings, similar groups
// and subgroups, symmetry constraints on displacement parameters, the group
// report and the binary record.

#include "orbelin/symmetry/adp_constraints.h"
#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/hm_parser.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/nonconventional_setting.h"
#include "orbelin/symmetry/operator_products.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/orbits.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/symmetry/reduced_set.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/symmetry/setting_change.h"
#include "orbelin/symmetry/setting_search.h"
#include "orbelin/symmetry/similar_groups.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/symmetry/subgroups.h"
