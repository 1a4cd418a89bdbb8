#pragma once
// The space-group record in the binary map files of the suite (little-endian
// 4-byte integers, reals and logicals, blank-padded fixed-width texts, no
// record markers), and the copy of a non-conventional record into an ordinary
// one.
#include <istream>
#include <ostream>

#include "orbelin/symmetry/nonconventional_setting.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Size limits a stored record must keep.
inline constexpr int Max_Stored_Lattice = 192;    // centring vectors, null vector included
inline constexpr int Max_Stored_Operators = 192;  // stored operators

// Writes the record at the stream's position; leaves the stream after it.
// The record's arrays must hold Num_Lattice vectors and Multiplicity
// operators and texts.
void Write_Spg_Record_Bin(const Spg_Record& spg, std::ostream& out);

// Reads a record written by Write_Spg_Record_Bin; ok is false when an item
// cannot be read (the record keeps what was read before) or when a count is
// outside the record's limits (centring vectors and operators 1 to 192,
// orbits 0 to 26, position texts 0 to 48): such a file is damaged, nothing
// is allocated for it and Symm_Error says which count was wrong.
void Read_Spg_Record_Bin(Spg_Record& spg, std::istream& in, bool& ok);

// Copies a non-conventional record with integral rotations (each element
// within 0.005 of an integer) into spg; any other rotation sets Symm_Error
// ("No copy was possible for SpgN to Spg") and leaves spg reset.
void Copy_SpgN_To_Spg(const SpgN_Record& spgn, Spg_Record& spg);

}  // namespace orbelin::symmetry
