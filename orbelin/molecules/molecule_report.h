#pragma once
// The text report of one molecule: its name, description and atom count,
// its placement in the crystal when it has one (centre, orientation angles,
// T, L and S tensors with their refinement codes), the table of its atoms,
// the geometric centre of its atoms (Cartesian and fractional descriptions)
// and its orientation matrix.  Fixed columns; a lower-case Coor_Type is
// reported as its upper-case letter.
#include <iostream>

#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

void Write_Molecule_Info(const Molecule_Type& molecule, std::ostream& out = std::cout);

}  // namespace orbelin::molecules
