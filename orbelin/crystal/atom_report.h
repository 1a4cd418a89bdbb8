#pragma once
// The listing of an atom list: one line per atom, then, when an atom carries
// an anisotropic tensor, the tensor in its stored and converted forms and,
// with a cell, its eigen-analysis in the Cartesian frame of the cell.
#include <iosfwd>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"

namespace orbelin::crystal {

// level 0: short atom table; 1: long table with moment, charge and the
// active mark; any other: no atom table.
void Report_Atom_List(const Atom_List& atoms, int level, std::ostream& out,
                      const Cell_Type* cell = nullptr);
void Report_Atom_List(const Atom_List& atoms, int level = 0);

}  // namespace orbelin::crystal
