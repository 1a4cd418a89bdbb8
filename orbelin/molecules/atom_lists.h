#pragma once
// Molecules handed to code that works on atom lists.
//
// Molecule_to_Atom_List: one atom record per atom of the molecule, with its
// coordinates in the description named by the first non-blank character of
// `type` (C, F, S or Z, either case; F by default), converted on a working
// copy when the molecule is stored in another one.  Conversions to or from
// fractional coordinates need the cell.  Each record takes the label, the
// type as scattering symbol and its chemical symbol, the tag, the
// coordinates with their codes, Biso and Occ with theirs; it is active,
// isotropic, of multiplicity 1 and without uncertainties.
//
// Molecular_Crystal_to_Atom_List: the crystal's free atoms as stored, then
// the atoms of each molecule placed in the crystal (In_Crystal), in
// fractional coordinates of the crystal's cell.
//
// Both leave the molecule or crystal unchanged, return false with
// Molecule_Error set on failure (an unknown description, a missing cell, a
// failing conversion) and never clear Molecule_Error.  The list is emptied
// on entry; after a failure it holds the atoms done before the failing
// molecule (none for Molecule_to_Atom_List).
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/molecules/molecular_crystal.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

bool Molecule_to_Atom_List(const Molecule_Type& molecule, crystal::Atom_List& atoms,
                           std::string_view type = "F", const crystal::Cell_Type* cell = nullptr);

bool Molecular_Crystal_to_Atom_List(const Molecular_Crystal& crystal, crystal::Atom_List& atoms);

}  // namespace orbelin::molecules
