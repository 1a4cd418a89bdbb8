#pragma once
// The reader of the magnetic phase block of a structure file held in memory:
// the lines from "mag_structure" to "end_mag" into the k-vector magnetic
// symmetry and the magnetic atom list, with the magnetic S-domains and the
// Shubnikov group when asked for.
//
// Keywords are recognised at the start of a line after its blanks, in any
// case ("magmod", "mag_field", "lattice", "spherical", "magcent", "kvect",
// "magdom"/"magdomt", "irreps", "icomp", "shubnikov", "symm", "msym",
// "basr"/"basi", "matom", "skp", "chi", "bfcoef"); their values follow the
// keyword in free format.  Lines that begin with "!" or "#" are comments.
#include <iostream>
#include <ostream>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_records.h"
#include "orbelin/text/text_files.h"

namespace orbelin::magnetic {

// first_line and last_line (1-based line numbers, in and out): the range to
// search, 0 for the first and the last line of the text; on return the lines
// of "mag_structure" and "end_mag", or 0 and 0 when there is no block.  The
// outputs are reset first.  Domain lines are read only into a domain set
// given; a Shubnikov group given must be named by a "shubnikov" line.
// Spherical components of the Fourier coefficients need the cell.  The
// further lines of a "bfcoef" run are echoed to `echo` (line number, "  ->"
// and the line).  Failures are reported in Magnetic_Error; the records then
// keep what was read before the failing line.
void Read_Magnetic_Block(const text::File_Lines& lines, int& first_line, int& last_line,
                         Magnetic_K_Symmetry& symmetry, Magnetic_Atom_List& atoms,
                         Shubnikov_Group* shubnikov = nullptr, Magnetic_Domain_Set* domains = nullptr,
                         const crystal::Cell_Type* cell = nullptr, std::ostream* echo = &std::cout);

}  // namespace orbelin::magnetic
