#pragma once
// The magnetic CIF writer: a magnetic space group and its magnetic atoms as a
// magnetic CIF text, with the tags the magnetic CIF reader reads back (the
// operators in "_space_group_symop_magn_operation" and the moments in
// "_atom_site_moment" loops), after a block of citation and property items
// holding the CIF placeholders "?" and ".".
#include <ostream>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_group.h"

namespace orbelin::magnetic {

// Writes the file on out.  The cell is written from `cell` when the group's
// cell is the magnetic cell, else from `other_cell` when given, else not at
// all.  Occupancies go back to the site occupancy of the file (x Multip /
// site multiplicity) and B to U.
void Write_Magnetic_CIF(std::ostream& out, const crystal::Cell_Type& cell,
                        const Magnetic_Space_Group_Type& group, const Magnetic_Atom_List& atoms,
                        const crystal::Cell_Type* other_cell = nullptr);

}  // namespace orbelin::magnetic
