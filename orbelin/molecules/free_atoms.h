#pragma once
// The free atoms of a molecular crystal from a text file: a count line
// whose first word begins with ATOM (any case) and holds one number N, then
// N atom lines "Label Symbol x y z Biso Occ [VARY]" (label cut to 6
// characters, the first 2 of the symbol kept; fewer than three coordinates
// give 0, 0, 0, Biso 0 and Occ 1 by default), each marked atom followed by a
// line of three codes (x, y, z) or five (and Biso, Occ).  Lines beginning
// with "!" among the atoms and before a code line are passed over; a blank
// line ends the atoms.
//
// Reads from the stream's current position into atoms (a record keeps the
// fields the file does not give; the array grows as needed and after a
// success holds the N atoms) and sets count to the atoms read.  Clears
// Molecule_Error on entry; on failure returns false with it set, the atoms
// read before the failure kept and counted.
#include <iosfwd>
#include <vector>

#include "orbelin/crystal/atoms.h"

namespace orbelin::molecules {

bool Read_Free_Atoms(std::istream& in, std::vector<crystal::Atom_Record>& atoms, int& count);

}  // namespace orbelin::molecules
