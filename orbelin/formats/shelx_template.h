#pragma once
// A short SHELX instruction file written from a structure held in memory:
// title, cell and its uncertainties, the lattice code and the symmetry
// operators, the scattering types and cell contents, solution or refinement
// instructions and, for a refinement, the atoms with fixed occupancies.  The
// SHELX reader (shelx_reader.h) reads it back.
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

// job: 0 Patterson (PATT), 1 direct methods (TREF), 2 least squares (L.S.
// 10, FVAR, WGHT, FMAP and the atoms), any other value none of these.
// SFAC lists the chemical symbols of the atoms in order of first
// appearance, UNIT their contents of the cell (occupancy times the general
// multiplicity, summed), and each atom line gives its SFAC number.  A group
// whose centre of symmetry lies off the origin has no LATT code: the file
// then ends with the line " ERROR: Origin not at -1 " and Format_Error says
// so.  Clears Format_Error; a file that cannot be written is reported with
// its path.  The file is closed on return.
void Write_Shx_Template(std::string_view file_name, int job, std::string_view title,
                        float wavelength, int z, const crystal::Cell_Type& cell,
                        const symmetry::Spg_Record& spg, const crystal::Atom_List& atoms);

}  // namespace orbelin::formats
