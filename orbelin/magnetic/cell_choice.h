#pragma once
// A magnetic space group turned into the k-vector magnetic symmetry record
// in a chosen cell: "mc" the magnetic cell (propagation vector zero, one
// magnetic operator per operator); "cc" the crystal (parent) cell, which
// needs the parent group and the transformation from it and fills the
// record as "mc" does but for the model name ("Using the crystal cell and
// k-ve") and the lattice letter (the parent symbol's first): the operators
// are not carried to the parent cell and the propagation vector stays 0.
#include <string_view>

#include "orbelin/magnetic/magnetic_group.h"

namespace orbelin::magnetic {

// Fills symmetry (reset first) from group by the first two characters of
// mode, any case.  Failures are reported in Magnetic_Error: mode "mc"
// without the magnetic cell; mode "cc" without a known parent group and a
// readable transformation from it.  Any other mode leaves the defaults.
void Magnetic_Spg_To_K_Symmetry(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                Magnetic_K_Symmetry& symmetry);

}  // namespace orbelin::magnetic
