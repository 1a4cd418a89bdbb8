#pragma once
// The molecule block and its two readers.
//
// A block, line by line (keywords and letters in either case):
//   MOLE[X] N_Atoms Molecule_Name Coordinates_Type
//     a header is a line whose first four characters are MOLE; MOLEX opens
//     an extended block.  The name is one word (in double quotes it may hold
//     blanks); only the first letter of the type counts (C, F, S or Z).
//   Xc Yc Zc A1 A2 A3 Rot Therm          (extended blocks only)
//   six codes of Xc Yc Zc A1 A2 A3       (extended blocks only)
//     Rot E: Euler angles, anything else polar; Therm: T, L and S in its
//     first three positions announce the tensor lines that follow.
//   T11 T22 T33 T12 T13 T23, then six codes        (when announced)
//   L11 L22 L33 L12 L13 L23, then six codes        (when announced)
//   S11 S12 S13 S21 ... S33, then nine codes       (when announced)
//   N_Atoms atom lines: Label Type C1 C2 C3 N1 N2 N3 Biso Occ [VARY]
//     everything after the type optional from the right (Biso 0.5, Occ 1 by
//     default); a line ending in VARY is followed by a line of three codes
//     (C1 C2 C3) or five (and Biso, Occ).
// Lines beginning with "!" between the header and the last atom are passed
// over; text from "!" to the end of a line is dropped.  A blank line or a
// header among the atom lines ends the block too early and fails the read.
// Z-matrix torsions are brought into (-180, 180]; a Z-matrix atom must refer
// only to atoms before it (atom 2 without references refers to atom 1).
//
// Both readers clear Molecule_Error on entry and return false with its
// message set on failure; the record then holds what was read up to the
// failure and is not a molecule.
#include <iosfwd>
#include <span>
#include <string>

#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

// Reads the next block from the stream's current position; after a success
// the stream stands after the block's last line.
bool Read_Molecule_File(std::istream& in, Molecule_Type& molecule);

// Reads a block from lines[index] to lines[last] (0-based, inclusive); the
// line at `index` may be the header.  After a success `index` is the block's
// last line; after a failure the line of the failure, or last + 1 when the
// lines ran out.
bool Read_Molecule_Lines(std::span<const std::string> lines, int& index, int last,
                         Molecule_Type& molecule);

}  // namespace orbelin::molecules
