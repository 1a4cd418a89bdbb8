#pragma once
// Density peaks merged with the known atoms: an atom that a peak (or one of
// its symmetry images) comes within 0.25 Angstrom of is marked with the
// peak's number in place of its chemical symbol; a peak near no atom becomes
// a new atom "Pk_n" with the chemical symbol "**".
#include <array>
#include <span>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::crystal {

// peaks[i] holds x, y, z (fractional) and the occupancy of peak i + 1; the
// first n_peaks are used.  Distances are taken to the nearest lattice image.
// An n_peaks beyond the peaks given sets Atoms_Error and leaves merged empty.
void Peaks_To_Atoms(const Cell_Type& cell, const Atom_List& atoms, int n_peaks,
                    std::span<const std::array<float, 4>> peaks,
                    const symmetry::Spg_Record& group, Atom_List& merged);

}  // namespace orbelin::crystal
